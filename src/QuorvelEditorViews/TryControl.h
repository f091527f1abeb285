#pragma once

#include "QuorvelClientUI/Editor/ActionTry.h"

#include <QObject>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;

namespace Quorvel {

// The button that starts a try, kept in step with the try: enabled while one of its targets may be
// tried now; a press tries its only target, or asks which when it has several.
//
// Qt sends the focus of a button it disables to the next widget, so a try started from the
// keyboard would leave the user on whatever follows it. The button lets go of the focus while
// the try runs and takes it back when the try ends, unless the user has put it somewhere else.
class TryControl : public QObject {
    Q_OBJECT

public:
    using Targets = std::function<std::vector<std::optional<ActionTry::Target>>()>;

    // Belongs to the button.
    TryControl(QAbstractButton *button, ActionTry &model, Targets targets);

    // The targets may have changed.
    void refresh();

signals:
    // Pressed while it has several targets: the view asks which one.
    void choose();

private:
    void press();

    QAbstractButton *m_button;
    ActionTry &m_model;
    Targets m_targets;
    bool m_givesFocusBack = false;
};

} // namespace Quorvel
