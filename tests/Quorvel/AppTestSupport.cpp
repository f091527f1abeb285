/*
 * Test helpers that write the role flags to the client settings, make a LoginAgentUnit's callback
 * calls wait for their answer, and build an AppState whose start at login goes to a
 * StandInSystemctl. TestApp builds its model, then stores any given roles, and only then creates
 * the state, so the state reads those roles.
 */
#include "AppTestSupport.h"

#include "Quorvel/AppRoles.h"
#include "QuorvelClientUI/ClientSettings.h"

#include <QTest>

#include <optional>

namespace Quorvel::AppTest {

void storeRoles(bool remote, bool hosting, bool onboarded)
{
    const auto settings = openClientSettings();
    settings->setValue(AppRoles::remoteKey, remote);
    settings->setValue(AppRoles::hostingKey, hosting);
    settings->setValue(AppRoles::onboardedKey, onboarded);
    settings->sync();
}

namespace {

// Far beyond what systemctl takes on a quiet machine; only a fault runs into it.
constexpr int answerLimitMs = 30000;

// The answer of one asynchronous call of the unit, waited for; `otherwise` when none came.
template<typename Answer, typename Call> Answer waitedFor(Call call, Answer otherwise)
{
    QObject context;
    std::optional<Answer> answer;
    call(&context, [&answer](Answer given) { answer = std::move(given); });
    // qWaitFor keeps processing events while it polls, so an answer that arrives through the event
    // loop can fill the optional before the limit runs out.
    if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, answerLimitMs))
        return otherwise;
    return *answer;
}

} // namespace

QString turned(const LoginAgentUnit &unit, bool on)
{
    return waitedFor<QString>(
        [&](QObject *context, auto done) { unit.setRegistered(on, context, done); },
        QStringLiteral("no answer"));
}

LoginAgentUnit::Status statusOf(const LoginAgentUnit &unit)
{
    // When no answer comes in time, requiresApproval is what the caller gets.
    return waitedFor<LoginAgentUnit::Status>(
        [&](QObject *context, auto done) { unit.readStatus(context, done); },
        LoginAgentUnit::Status::requiresApproval);
}

QString started(const LoginAgentUnit &unit)
{
    return waitedFor<QString>([&](QObject *context, auto done) { unit.start(context, done); },
                              QStringLiteral("no answer"));
}

AppState::Options standInOptions(ClientModel &model, const StandInSystemctl &systemctl)
{
    AppState::Options options;
    options.model = &model;
    options.loginAgent.systemctl = systemctl.path();
    options.loginAgent.unitFolder = systemctl.unitFolder();
    return options;
}

TestApp::TestApp(TestAppSetup setup)
    : model(*setup.discovery, QStringLiteral("Remote"), KeychainTokenStore(), true, setup.timings)
{
    if (setup.roles) {
        // Clearing first drops whatever an earlier test left, so only the given roles remain.
        openClientSettings()->clear();
        storeRoles(setup.roles->remote, setup.roles->hosting, setup.roles->onboarded);
    }
    AppState::Options options = standInOptions(model, systemctl);
    options.launch = std::move(setup.launch);
    // Created last, after the roles are stored and the options filled.
    state = std::make_unique<AppState>(std::move(options));
}

} // namespace Quorvel::AppTest
