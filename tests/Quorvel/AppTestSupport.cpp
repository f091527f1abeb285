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

QString turned(const LoginAgentUnit &unit, bool on)
{
    // Far beyond what systemctl takes on a quiet machine; only a fault runs into it.
    constexpr int answerLimitMs = 30000;
    QObject context;
    std::optional<QString> error;
    unit.setRegistered(on, &context, [&error](const QString &reason) { error = reason; });
    if (!QTest::qWaitFor([&error] { return error.has_value(); }, answerLimitMs))
        return QStringLiteral("no answer");
    return *error;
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
        openClientSettings()->clear();
        storeRoles(setup.roles->remote, setup.roles->hosting, setup.roles->onboarded);
    }
    AppState::Options options = standInOptions(model, systemctl);
    options.launch = std::move(setup.launch);
    state = std::make_unique<AppState>(std::move(options));
}

} // namespace Quorvel::AppTest
