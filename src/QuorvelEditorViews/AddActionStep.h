#pragma once

#include <QPointer>
#include <QWidget>

class QFrame;
class QVBoxLayout;

namespace Quorvel {

class AddActionFlow;
class PlainLabel;

// One step of the add-action sheet, built for the flow as it stands, and built again when the
// flow moves to another step or kind; refresh() follows the flow's other changes.
class AddActionStep : public QWidget {
    Q_OBJECT

public:
    AddActionStep(AddActionFlow &flow, QWidget *parent);

    // Shows what the flow holds now.
    virtual void refresh() = 0;
    // Where typing goes when the step shows, set as the step is built; none for a step without
    // one.
    QWidget *firstField() const { return m_firstField; }

protected:
    AddActionFlow &flow() const { return m_flow; }
    void setFirstField(QWidget *field) { m_firstField = field; }
    // The step's column, its title (in the title font, bold) at the top.
    QVBoxLayout *titledColumn(const QString &title, int spacing);

    // Parts several steps use.
    // A column of widgets without margins.
    static QVBoxLayout *column(QWidget *widget, int spacing);
    // The framed card beside a step's picker.
    static QFrame *detailCard(QWidget *parent);
    // One line of a detail card: a secondary label, then the value in medium weight.
    static PlainLabel *detailRow(QFrame *card, const QString &label);
    // The description and the name read a little larger than body text.
    static void enlarge(QWidget *widget);

    // Space between a step's parts.
    static constexpr int detailSpacing = 12;
    // Space between the parts of the first step and of the review.
    static constexpr int intentSpacing = 14;
    // Space between a step's picker and its card.
    static constexpr int paneSpacing = 18;
    // A picker beside a card.
    static constexpr int pickerWidth = 290;
    static constexpr int pickerListHeight = 260;

private:
    AddActionFlow &m_flow;
    QPointer<QWidget> m_firstField;
};

} // namespace Quorvel
