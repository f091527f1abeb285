#pragma once

#include "QuorvelCore/Link/ListenerState.h"

#include <QObject>
#include <QString>

#include <optional>

namespace Quorvel {

// What the listener is doing, as the views, the diagnostics and the status file tell it:
// "starting", "listening on :PORT", "failed: why" or "stopped". Notifies only when it changes.
class HostListenerStatus : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY changed)

public:
    using QObject::QObject;

    const QString &text() const { return m_text; }
    void set(const QString &text);
    // The server's report of its listener, listening on port once ready.
    void take(const ListenerState &state, std::optional<quint16> port);

signals:
    void changed();

private:
    QString m_text = QStringLiteral("starting");
};

} // namespace Quorvel
