#include "Quorvel/AgentHandover.h"

#include "Quorvel/AppLogging.h"
#include "QuorvelClientUI/ClientSettings.h"

namespace Quorvel {

AgentHandover::AgentHandover(const LoginAgentUnit &unit, BusNameWatch &names, Options options,
                             QObject *parent)
    : QObject(parent), m_unit(unit), m_names(names), m_options(std::move(options))
{
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        finish(false, QStringLiteral("the agent did not come up within %1 ms")
                          .arg(m_options.agentWait.count()));
    });
}

AgentHandover::~AgentHandover()
{
    delete m_attempt;
}

void AgentHandover::readUnit(std::function<void()> ready)
{
    if (m_options.isAgent) {
        QTimer::singleShot(0, this, std::move(ready));
        return;
    }
    m_unit.readStatus(this, [this, ready = std::move(ready)](LoginAgentUnit::Status status) {
        m_status = status;
        ready();
    });
}

bool AgentHandover::shouldHandOver()
{
    if (m_options.isAgent || m_status != LoginAgentUnit::Status::enabled)
        return false;
    const auto settings = openClientSettings();
    const QDateTime now = m_options.clock.utc();
    const QDateTime last = settings->value(lastHandoverKey).toDateTime();
    // A date in the future (a clock set back) blocks too.
    if (last.isValid() && last.secsTo(now) < guardInterval.count())
        return false;
    settings->setValue(lastHandoverKey, now);
    settings->sync();
    return true;
}

void AgentHandover::start(const QString &busName)
{
    delete m_attempt;
    m_attempt = new QObject(this);
    // Watched before the agent is started, so that its name cannot come unseen.
    m_names.whenOwned(busName, m_attempt, [this] { finish(true); });
    // systemctl ends at a deadline of its own; the agent's time runs once systemd started it.
    m_unit.start(m_attempt, [this](const QString &error) {
        if (!error.isEmpty())
            finish(false, error);
        else
            m_timeout.start(m_options.agentWait);
    });
}

void AgentHandover::finish(bool handedOver, const QString &why)
{
    if (!m_attempt)
        return;
    // This may run inside an answer that belongs to the attempt.
    m_attempt->deleteLater();
    m_attempt = nullptr;
    m_timeout.stop();
    if (handedOver)
        qCInfo(lcAppLoginItem) << "Handing over to the login agent";
    else
        qCCritical(lcAppLoginItem).noquote() << "Couldn't hand over to the login agent:" << why;
    emit finished(handedOver);
}

} // namespace Quorvel
