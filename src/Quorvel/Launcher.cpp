#include "Quorvel/Launcher.h"

#include "Platform/Desktop/ProcessTable.h"
#include "Platform/Text/OutsideText.h"
#include "Quorvel/AppLogging.h"

#include <QCoreApplication>
#include <QTimer>

namespace Quorvel {

namespace {

// How often a copy looks again for the holder's note while it waits for it.
constexpr std::chrono::milliseconds holderPoll{20};

} // namespace

Launcher::Launcher(LaunchRequest request, std::unique_ptr<SessionPresence> presence,
                   Options options, QObject *parent)
    : QObject(parent), m_request(std::move(request)), m_options(std::move(options)),
      m_presence(std::move(presence)), m_unit(m_options.loginAgent),
      m_handover(m_unit, m_presence->names(), m_options.handover)
{
    connect(&m_handover, &AgentHandover::finished, this, &Launcher::handOverFinished);
    connect(m_presence.get(), &SessionPresence::activated, this,
            [this](const QVariantMap &data) { emit requested(requestFrom(data)); });
    connect(m_presence.get(), &SessionPresence::opened, this,
            [this](const QStringList &uris, const QVariantMap &data) {
                LaunchRequest request = requestFrom(data);
                for (const QString &uri : uris) {
                    if (const std::optional<QUrl> link = LaunchRequest::linkFrom(uri))
                        request.links.append(*link);
                }
                if (request.asksForMore())
                    emit requested(request);
            });
    connect(m_presence.get(), &SessionPresence::actionActivated, this,
            [this](const QString &action, const QVariantList &, const QVariantMap &data) {
                LaunchRequest request = requestFrom(data);
                request.showOnboarding =
                    action == QLatin1String(LaunchRequest::showOnboardingAction);
                request.showSettings = action == QLatin1String(LaunchRequest::showSettingsAction);
                request.openDeckEditor =
                    action == QLatin1String(LaunchRequest::openDeckEditorAction);
                if (request.asksForMore())
                    emit requested(request);
                else
                    qCInfo(lcApp).noquote() << "Unknown action" << OutsideText::forLog(action);
            });
    // Nobody can reach a copy whose bus is gone: neither a start of the next session (which
    // finds the home lock held) nor a script, a link or the bus's own activation.
    connect(m_presence.get(), &SessionPresence::busEnded, this, [this] {
        if (!m_runsHere)
            return;
        qCWarning(lcApp) << "The session bus is gone (its session ended); Quorvel quits, so that "
                            "the next session's start runs";
        emit sessionEnded();
    });
}

Launcher::~Launcher() = default;

LaunchRequest Launcher::requestFrom(const QVariantMap &platformData)
{
    LaunchRequest request;
    const QVariant caller =
        platformData.value(QString::fromLatin1(ApplicationCalls::callerProcessKey));
    if (caller.isValid())
        request.senderProcess = caller.toLongLong();
    // A later copy of this program (started from the same file, or from the one an update put in
    // its place while this copy runs) names the process that started it. Any other caller could
    // name an approved application's process, and so could a copy of this program whose getppid() a
    // preloaded library answers: the named process is taken only when it is the caller's parent
    // as the kernel keeps it. Otherwise the caller stays the sender, and its parents are looked
    // at from there.
    const QVariant sender =
        platformData.value(QString::fromLatin1(LaunchRequest::senderProcessKey));
    if (sender.isValid() && caller.isValid() &&
        ProcessTable::runSameProgram(QCoreApplication::applicationPid(), caller.toLongLong()) &&
        sender.toLongLong() == ProcessTable::parentOf(caller.toLongLong()))
        request.senderProcess = sender.toLongLong();
    return request;
}

void Launcher::start()
{
    // Exported before the name is ours, so that a call queued for the name while the program
    // was being started by the bus finds its object.
    m_presence->exportApplication();
    m_actions.registerOn(*m_presence);
    // Whether to give way to the login agent is known before the name is taken: once it is ours,
    // requests may arrive, and only the copy that runs (or the agent it hands them to) may get
    // them.
    m_handover.readUnit([this] { claimed(m_presence->claim()); });
}

void Launcher::claimed(InstanceClaim::Outcome outcome)
{
    if (outcome == InstanceClaim::Outcome::secondary) {
        passOnAndEnd();
        return;
    }
    if (outcome == InstanceClaim::Outcome::elsewhere) {
        passOnElsewhere();
        return;
    }
    if (outcome == InstanceClaim::Outcome::lockUnavailable) {
        const QString why = QStringLiteral("Quorvel can't tell whether it already runs for this "
                                           "home, so it doesn't start. ") +
                            m_presence->lockProblem();
        qCCritical(lcApp).noquote() << why;
        emit cannotRun(why);
        return;
    }
    // Without the name nobody could see the agent come up, so there is no hand-over.
    if (outcome == InstanceClaim::Outcome::primary && m_presence->ownsName() &&
        m_handover.shouldHandOver()) {
        m_presence->release();
        m_handover.start(m_presence->busName());
        return;
    }
    m_runsHere = true;
    emit runHere();
}

void Launcher::handOverFinished(bool handedOver)
{
    if (handedOver) {
        passOnAndEnd();
        return;
    }
    // A slow agent may have taken the name meanwhile: then it runs, and this copy passes on.
    claimed(m_presence->claim());
}

void Launcher::passOnAndEnd()
{
    m_presence->passOn(m_request.calls(), this, [this](bool passed) {
        if (!passed) {
            qCWarning(lcApp) << "Quorvel already runs but did not take this start's request";
            emit endHere(1);
            return;
        }
        qCInfo(lcApp) << "Quorvel already runs; passed this start's request to it";
        emit endHere(0);
    });
}

void Launcher::waitForHolder(std::function<void(std::optional<HomeLock::Holder>)> found)
{
    // A note left by a copy that has ended names no process, or one that is not ours.
    const auto running = [this]() -> std::optional<HomeLock::Holder> {
        const std::optional<HomeLock::Holder> holder = m_presence->holder();
        if (holder && ProcessTable::isOwnProcess(holder->pid))
            return holder;
        return std::nullopt;
    };
    if (const std::optional<HomeLock::Holder> holder = running()) {
        found(holder);
        return;
    }
    auto *poll = new QTimer(this);
    auto *deadline = new QTimer(this);
    poll->setInterval(holderPoll);
    deadline->setSingleShot(true);
    deadline->setInterval(m_options.holderWait);
    const auto finish = [poll, deadline,
                         found = std::move(found)](const std::optional<HomeLock::Holder> &holder) {
        poll->stop();
        deadline->stop();
        poll->deleteLater();
        deadline->deleteLater();
        found(holder);
    };
    connect(poll, &QTimer::timeout, this, [running, finish] {
        if (const std::optional<HomeLock::Holder> holder = running())
            finish(holder);
    });
    // One last look as the time is up.
    connect(deadline, &QTimer::timeout, this, [running, finish] { finish(running()); });
    poll->start();
    deadline->start();
}

void Launcher::passOnElsewhere()
{
    waitForHolder([this](const std::optional<HomeLock::Holder> &holder) {
        if (!holder) {
            stopElsewhere(QStringLiteral(", but it left no word of where it can be reached"));
            return;
        }
        passOnTo(*holder);
    });
}

void Launcher::stopElsewhere(const QString &why)
{
    qCWarning(lcApp).noquote() << QStringLiteral("Quorvel already runs for this home%1; this "
                                                 "start's windows and links were not passed "
                                                 "to it")
                                      .arg(why);
    emit endHere(1);
}

void Launcher::passOnTo(const HomeLock::Holder &holder)
{
    const QString process = QStringLiteral(" (process %1)").arg(holder.pid);
    if (holder.busAddress.isEmpty()) {
        stopElsewhere(process + QStringLiteral(" without a session bus"));
        return;
    }
    m_presence->passOnElsewhere(
        holder, m_request.calls(), this,
        [this, process, pid = holder.pid](const SessionPresence::PassedElsewhere &result) {
            switch (result.passed) {
            case SessionPresence::Passed::busUnreachable:
                stopElsewhere(process +
                              QStringLiteral(" on a session bus that can't be reached: ") +
                              OutsideText::forLog(result.error));
                return;
            case SessionPresence::Passed::notTaken:
                stopElsewhere(process + QStringLiteral(" on its session bus, where it did not "
                                                       "take the request"));
                return;
            case SessionPresence::Passed::yes:
                break;
            }
            qCInfo(lcApp).noquote()
                << QStringLiteral("Quorvel already runs for this home (process %1) on its "
                                  "session bus; passed this start's request to it")
                       .arg(pid);
            emit endHere(0);
        });
}

} // namespace Quorvel
