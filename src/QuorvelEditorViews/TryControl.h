#pragma once

#include "QuorvelClientUI/Editor/ActionTry.h"

#include <QObject>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;

namespace Quorvel {

// The button that starts a try, kept in step with the try: enabled while one of its targets may be
// tried now; a press tries its only target, or asks which when it has several. Disabled while
// its try runs, it keeps the keys and its ring (the program's FocusKeeper).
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
};

} // namespace Quorvel
