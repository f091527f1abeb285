/*
 * The placeholder that host tabs show while this computer doesn't host. Its "Turn On" button sets
 * the hosting role and applies the roles at once.
 */
#include "QuorvelSetup/NotHosting.h"

#include "Quorvel/AppState.h"

#include <QPushButton>

namespace Quorvel {

NotHosting::NotHosting(AppState &app, QWidget *parent)
    : EmptyState(QStringLiteral("desktopcomputer"), titleText,
                 QStringLiteral("Turn on “Let your devices control this computer” to run actions "
                                "here from your other devices."),
                 parent),
      m_turnOn(new QPushButton(QStringLiteral("Turn On")))
{
    addControl(m_turnOn);
    // app is the connection's context, so the lambda, which holds app by reference, is
    // disconnected if app is destroyed.
    connect(m_turnOn, &QPushButton::clicked, &app, [&app] {
        app.roles().setHosting(true);
        app.applyRoles();
    });
}

} // namespace Quorvel
