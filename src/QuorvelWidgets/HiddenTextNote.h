#pragma once

#include "QuorvelWidgets/PlainLabel.h"

#include <QLineEdit>
#include <QPointer>

namespace Quorvel {

class PlainTextField;

// The line under a command's (or a name's) field that shows the text as it runs (or reads) when
// it holds characters that don't show (direction overrides, zero-width characters, controls): a
// field draws them as nothing, or lets them reorder what is around them, so "evil" could read
// "live". Hidden while the field's text holds none, and while the field itself is hidden (a
// title's field that shows only while the title is edited). The field keeps its text as typed.
// It follows the field's text however it is set: also a text set with the field's signals
// blocked (a popover that fills its field from the action without taking that for an edit),
// which it reads as the field comes on screen or is drawn again.
class HiddenTextNote : public PlainLabel {
    Q_OBJECT
public:
    // What the field holds: a command runs, a name reads.
    enum class Holds { command, name };

    // The parent is needed: a note shown without one would be a window of its own.
    explicit HiddenTextNote(QLineEdit *field, QWidget *parent, Holds holds = Holds::command);
    explicit HiddenTextNote(PlainTextField *field, QWidget *parent);

    // What the note says for a field's text; empty when the text holds nothing hidden.
    static QString noteFor(const QString &text, Holds holds = Holds::command);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    HiddenTextNote(QWidget *field, Holds holds, QWidget *parent);
    void follow(const QString &text);
    void showWhenDue();

    QWidget *m_field;
    QPointer<QLineEdit> m_lineField;
    Holds m_holds;
    // The field's text the note was last made from.
    QString m_followed;
};

} // namespace Quorvel
