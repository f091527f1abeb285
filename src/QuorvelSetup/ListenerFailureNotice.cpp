/*
 * Shows a red line with the host listener's failure and hides it while there is none. Each change
 * of the listener status calls refresh. Refresh asks the settings wording whether the status text
 * is a failure, sets or clears the line, and emits failedChanged only when the failed state flips.
 */
#include "QuorvelSetup/ListenerFailureNotice.h"

#include "QuorvelHostKit/Service/HostCoordinator.h"
#include "QuorvelSetup/HostSettingsWording.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/SymbolLabel.h"

#include <QVBoxLayout>

namespace Quorvel {

ListenerFailureNotice::ListenerFailureNotice(HostCoordinator *host, QWidget *parent)
    : QWidget(parent), m_host(host),
      m_line(new SymbolLabel(QStringLiteral("xmark.octagon.fill"), QString(), TextStyle::body,
                             StatusTone::red))
{
    m_line->textLabel()->setWrapping();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_line);
    if (host)
        connect(&host->listenerStatus(), &HostListenerStatus::changed, this,
                &ListenerFailureNotice::refresh);
    refresh();
}

QString ListenerFailureNotice::text() const
{
    return m_failed ? m_line->text() : QString();
}

void ListenerFailureNotice::refresh()
{
    // Without a host there is no error, so the notice stays hidden.
    const std::optional<QString> error =
        m_host ? HostSettingsWording::listenerFailure(m_host->listenerStatus().text())
               : std::nullopt;
    m_line->set(m_line->symbol(),
                error ? HostSettingsWording::listenerFailureText(*error) : QString(),
                StatusTone::red);
    setHidden(!error);
    // Emitting only on a flip means listeners hear when a failure starts or ends, not about every
    // status change.
    if (m_failed != error.has_value()) {
        m_failed = error.has_value();
        emit failedChanged();
    }
}

} // namespace Quorvel
