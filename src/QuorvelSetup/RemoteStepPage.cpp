/*
 * Builds the remote-role page once, from the app's state at the moment it is made, and never
 * follows later changes. With the role off it explains how hosts are found and returns early; with
 * it on it reads the host session's connection status and fills one group box with the pairing
 * view, a "Connected to" line with its deck sentence, or the host list. Which of these was chosen
 * is readable through the accessors, and the others stay null or empty.
 */
#include "QuorvelSetup/RemoteStepPage.h"

#include "Quorvel/AppState.h"
#include "QuorvelClientUI/HostSession.h"
#include "QuorvelClientViews/HostListView.h"
#include "QuorvelClientViews/PairingView.h"
#include "QuorvelSetup/LocalNetworkExplainer.h"
#include "QuorvelSetup/StepHeader.h"
#include "QuorvelSetup/WelcomePage.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/SymbolLabel.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

constexpr int remotePageSpacing = 16;
constexpr int remoteBoxSpacing = 10;
constexpr int remoteBoxPadding = 6;

} // namespace

// An absent count gives no sentence, zero and one have their own wording, and any other count is
// put into the plural: 3 gives "Its 3 actions are in the Quorvel menu."
std::optional<QString> RemoteStepPage::deckSentence(std::optional<int> actionCount)
{
    if (!actionCount)
        return std::nullopt;
    if (*actionCount == 0)
        return QStringLiteral("It has no actions yet.");
    if (*actionCount == 1)
        return QStringLiteral("Its 1 action is in the Quorvel menu.");
    return QStringLiteral("Its %1 actions are in the Quorvel menu.").arg(*actionCount);
}

RemoteStepPage::RemoteStepPage(AppState &app, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(remotePageSpacing);
    layout->addWidget(
        new StepHeader(QStringLiteral("dot.radiowaves.left.and.right"), WelcomePage::remoteTitle));

    // Returning here leaves m_pairing, m_connected and m_deckLine at null and empty.
    if (!app.roles().remote()) {
        auto *text = new PlainLabel(QStringLiteral("Quorvel looks for computers on your local "
                                                   "network that are set up to be controlled, "
                                                   "and shows their actions in the system tray. "
                                                   "Each one asks for its pairing code the first "
                                                   "time."),
                                    TextStyle::body);
        text->setWrapping();
        layout->addWidget(text);
        layout->addWidget(
            new LocalNetworkExplainer(QStringLiteral("it's how Quorvel finds your other "
                                                     "computers")));
        layout->addStretch(1);
        return;
    }

    // The session is dereferenced without a check, so the remote parts must hold a session
    // whenever the remote role is on.
    const RemoteParts remote = app.remoteParts();
    const HostSession &session = *remote.session;
    auto *box = new QGroupBox;
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(remoteBoxPadding, remoteBoxPadding, remoteBoxPadding,
                                  remoteBoxPadding);
    boxLayout->setSpacing(remoteBoxSpacing);
    const ClientConnectionStatus &status = session.status();
    // Exactly one branch runs, so at most one of m_pairing and m_connected is set.
    switch (status.kind()) {
    case ClientConnectionStatus::Kind::needsPairing:
        m_pairing = new PairingView(remote.front, remote.session, remote.codes);
        boxLayout->addWidget(m_pairing);
        break;
    case ClientConnectionStatus::Kind::connected: {
        // While connected, status.host() is dereferenced without a check.
        m_connected = new SymbolLabel(QStringLiteral("checkmark.circle.fill"),
                                      QStringLiteral("Connected to ") + status.host()->shownName(),
                                      TextStyle::body, StatusTone::green);
        boxLayout->addWidget(m_connected);
        // With no deck the sentence is absent, so no caption is added and m_deckLine stays empty.
        // A deck with 1 control gives "Its 1 action is in the Quorvel menu."
        const std::optional<QString> line =
            deckSentence(session.deck() ? std::optional<int>(int(session.deck()->controls.size()))
                                        : std::nullopt);
        if (line) {
            m_deckLine = *line;
            boxLayout->addWidget(new PlainLabel(*line, TextStyle::caption, StatusTone::secondary));
        }
        break;
    }
    // Connecting, failed and idle all show the host list, so the user can still pick a host in
    // those states.
    case ClientConnectionStatus::Kind::connecting:
    case ClientConnectionStatus::Kind::failed:
    case ClientConnectionStatus::Kind::idle:
        boxLayout->addWidget(new HostListView(remote));
        break;
    }
    layout->addWidget(box);
    auto *hint = new PlainLabel(QStringLiteral("Don't see your computer? Install Quorvel on it and "
                                               "choose “Let your devices control this computer.” "
                                               "You can also skip this and pick a host from the "
                                               "menu later."),
                                TextStyle::caption, StatusTone::secondary);
    hint->setWrapping();
    layout->addWidget(hint);
    // The stretch takes the spare height, so the content stays at the top of the fixed-size
    // window.
    layout->addStretch(1);
}

} // namespace Quorvel
