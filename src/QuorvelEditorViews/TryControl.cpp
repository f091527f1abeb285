/*
 * Keeps a try button in step with ActionTry: after each change of the model it is enabled when the
 * model may try any of the current targets. A click runs the only target directly, or emits choose
 * when there are several.
 */
#include "QuorvelEditorViews/TryControl.h"

#include <QAbstractButton>

#include <algorithm>

namespace Quorvel {

TryControl::TryControl(QAbstractButton *button, ActionTry &model, Targets targets)
    : QObject(button), m_button(button), m_model(model), m_targets(std::move(targets))
{
    connect(m_button, &QAbstractButton::clicked, this, &TryControl::press);
    connect(&m_model, &ActionTry::changed, this, &TryControl::refresh);
    refresh();
}

void TryControl::refresh()
{
    const auto targets = m_targets();
    // An empty target list leaves the button disabled.
    const bool enabled = std::any_of(targets.cbegin(), targets.cend(),
                                     [this](const auto &target) { return m_model.mayTry(target); });
    m_button->setEnabled(enabled);
}

void TryControl::press()
{
    const auto targets = m_targets();
    // With no targets a press does nothing.
    if (targets.size() == 1)
        m_model.run(targets.front());
    else if (!targets.empty())
        emit choose();
}

} // namespace Quorvel
