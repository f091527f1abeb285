/*
 * Turns the listener's reports into the status text, notifying only when the text differs.
 */
#include "QuorvelHostKit/Service/HostListenerStatus.h"

#include "QuorvelCore/ObservedField.h"

namespace Quorvel {

void HostListenerStatus::set(const QString &text)
{
    assignObserved(this, m_text, text, &HostListenerStatus::changed);
}

void HostListenerStatus::take(const ListenerState &state, std::optional<quint16> port)
{
    switch (state.kind) {
    case ListenerState::Kind::ready:
        set(QStringLiteral("listening on :") + QString::number(port.value_or(0)));
        break;
    case ListenerState::Kind::failed:
        set(QStringLiteral("failed: ") + state.error);
        break;
    }
}

} // namespace Quorvel
