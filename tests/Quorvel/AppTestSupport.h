#pragma once

#include "Platform/Discovery/ServiceDiscovery.h"
#include "Quorvel/AppState.h"
#include "QuorvelClientUI/ClientModel.h"

#include "StandInSystemctl.h"

#include <memory>
#include <optional>

namespace Quorvel::AppTest {

// Stores the roles in the client settings as a set-up would leave them, written through at once
// so that a program started next reads them.
void storeRoles(bool remote, bool hosting, bool onboarded = true);

// Turns the unit on or off and waits for systemd's answer: the reason of a failure, empty when
// it worked.
QString turned(const LoginAgentUnit &unit, bool on);
// What systemd says of the unit, waited for.
LoginAgentUnit::Status statusOf(const LoginAgentUnit &unit);
// Starts the agent and waits for systemd's answer: the reason of a failure, empty when it worked.
QString started(const LoginAgentUnit &unit);

// The options of an application state over the test's client model, whose start at login goes
// to the stand-in systemctl.
AppState::Options standInOptions(ClientModel &model, const StandInSystemctl &systemctl);

struct Roles {
    bool remote = false;
    bool hosting = false;
    bool onboarded = true;
};

// How a test's application starts: roles, when given, are stored in cleared settings before the
// state reads them; without, the settings stay as the test left them.
struct TestAppSetup {
    LaunchRequest launch = {};
    ClientTimings timings = {};
    ServiceDiscovery *discovery = &systemServiceDiscovery();
    std::optional<Roles> roles = std::nullopt;
};

// An application state over a real client model, in the test's private settings, keyring and
// session bus, its start at login going to the stand-in systemctl. A test that needs more of the
// program derives from it and adds those parts.
struct TestApp {
    explicit TestApp(TestAppSetup setup = {});

    StandInSystemctl systemctl;
    ClientModel model;
    std::unique_ptr<AppState> state;
};

} // namespace Quorvel::AppTest
