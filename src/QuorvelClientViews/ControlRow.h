#pragma once

#include "QuorvelClientUI/ActionParts.h"
#include "QuorvelCore/Model/Control.h"

#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QPushButton;

namespace Quorvel {

class ControlRowLabel;
class ElidedLabel;

// One action of the connected host: a button to press, a switch to flip or a readout to read.
// A switch always shows what the host last reported: a click sends the request and the switch
// goes straight back to the reported position until the host's state update moves it.
class ControlRow : public QWidget {
    Q_OBJECT
public:
    // A row without the states shows none.
    ControlRow(const Control &control, ActionParts parts, QWidget *parent = nullptr);

    const Control &control() const { return m_control; }
    // Shows the control's current state and whether its run waits.
    void refresh();

    // For tests: the parts a user acts on or reads.
    QPushButton *pressButton() const { return m_button; }
    QCheckBox *switchBox() const { return m_switch; }
    // The badge under a switch's title.
    QString badgeText() const;
    QString readout() const;
    QString title() const;
    QString iconSymbol() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ControlRowLabel *makeLabel(QWidget *parent);

    Control m_control;
    ActionParts m_parts;
    QPushButton *m_button = nullptr;
    QCheckBox *m_switch = nullptr;
    ControlRowLabel *m_label = nullptr;
    ElidedLabel *m_readout = nullptr;
};

} // namespace Quorvel
