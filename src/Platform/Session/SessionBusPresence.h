#pragma once

#include "Platform/Session/ApplicationService.h"
#include "Platform/Session/InstanceClaim.h"
#include "Platform/Session/SessionBusNameWatch.h"
#include "Platform/Session/SessionPresence.h"

#include <QDBusConnection>

namespace Quorvel {

// SessionPresence on a D-Bus connection: ApplicationService exported there, InstanceClaim with the
// home lock, a SessionBusNameWatch, ApplicationForwarder for passing requests on, and for the lock
// holder on another bus a connection of its own to that bus, where the name's owner is asked
// for its process first.
class SessionBusPresence : public SessionPresence {
    Q_OBJECT

public:
    struct Options {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QString busName;
        // The program's data folder, where the home lock lives.
        QString homeFolder;
        // Where bus is reached, for the lock's note; empty means the session bus's address.
        QString busAddress;
    };

    explicit SessionBusPresence(Options options, QObject *parent = nullptr);
    ~SessionBusPresence() override;

    QString busName() const override { return m_options.busName; }
    void exportApplication() override;
    bool exportObject(const QString &path, QObject *object) override;
    InstanceClaim::Outcome claim() override { return m_claim.claim(); }
    void release() override { m_claim.release(); }
    bool ownsName() const override { return m_claim.ownsName(); }
    std::optional<HomeLock::Holder> holder() const override { return m_claim.holder(); }
    QString lockProblem() const override { return m_claim.lockProblem(); }
    BusNameWatch &names() override { return m_names; }
    void passOn(const ApplicationCalls &calls, QObject *context,
                std::function<void(bool)> done) override;
    void passOnElsewhere(const HomeLock::Holder &holder, const ApplicationCalls &calls,
                         QObject *context, std::function<void(PassedElsewhere)> done) override;

private slots:
    void disconnected();

private:
    Options m_options;
    ApplicationService m_service;
    InstanceClaim m_claim;
    SessionBusNameWatch m_names;
};

} // namespace Quorvel
