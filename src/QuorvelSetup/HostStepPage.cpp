/*
 * Builds the set-up's hosting step in one of two shapes, chosen by whether the app has a host when
 * the page is made. With no host, the page explains hosting and offers a start-at-login box that
 * reads from and writes to the onboarding flow. With a host, it shows the live parts: the listener
 * failure or the network status, the pairing code, start at login bound to the app, keep awake and
 * deck editing. m_running records which shape was built, and the page is not rebuilt if the host
 * starts or stops later.
 */
#include "QuorvelSetup/HostStepPage.h"

#include "Quorvel/AppState.h"
#include "QuorvelHostViews/DeckEditingView.h"
#include "QuorvelHostViews/LocalNetworkStatusView.h"
#include "QuorvelHostViews/PairingCodeView.h"
#include "QuorvelSetup/KeepAwakeSwitch.h"
#include "QuorvelSetup/ListenerFailureNotice.h"
#include "QuorvelSetup/LocalNetworkExplainer.h"
#include "QuorvelSetup/OnboardingFlow.h"
#include "QuorvelSetup/StartAtLoginBox.h"
#include "QuorvelSetup/StepHeader.h"
#include "QuorvelSetup/WelcomePage.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/WrappingCheckBox.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// Pixel gaps between the page's sections and inside the pairing box, and the box's inner padding.
constexpr int hostPageSpacing = 16;
constexpr int hostBoxSpacing = 8;
constexpr int hostBoxPadding = 6;

} // namespace

HostStepPage::HostStepPage(AppState &app, OnboardingFlow &flow, QWidget *parent)
    : QWidget(parent), m_running(app.host() != nullptr)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(hostPageSpacing);
    layout->addWidget(new StepHeader(QStringLiteral("desktopcomputer"), WelcomePage::hostingTitle));

    HostCoordinator *host = app.host();
    if (!host) {
        auto *text = new PlainLabel(QStringLiteral("Your devices find this computer on your local "
                                                   "network and ask it to run the actions you "
                                                   "set up. It only answers devices you pair with "
                                                   "its code."),
                                    TextStyle::body);
        text->setWrapping();
        layout->addWidget(text);
        layout->addWidget(
            new LocalNetworkExplainer(QStringLiteral("it's how your devices find this one")));
        // A sentence: wrapped in the fixed-size window, never cut with "…".
        m_startAtLogin = new WrappingCheckBox(
            QStringLiteral("Start Quorvel at login, so this computer is always ready"));
        // Starts from the flow's choice and writes each toggle back to the flow, not to the app.
        m_startAtLogin->setChecked(flow.startAtLogin());
        connect(m_startAtLogin, &QCheckBox::toggled, &flow, &OnboardingFlow::setStartAtLogin);
        layout->addWidget(m_startAtLogin);
        layout->addStretch(1);
        return;
    }

    // A failed listener is said as such; the network status would blame the network instead.
    m_listenerFailure = new ListenerFailureNotice(host);
    // The network view starts hidden if the listener has already failed, and follows failedChanged
    // after that. The connection's context is the view, so it ends when the view goes.
    auto *network = new LocalNetworkStatusView(&host->localNetwork());
    network->setHidden(m_listenerFailure->failed());
    connect(m_listenerFailure, &ListenerFailureNotice::failedChanged, network,
            [network, notice = m_listenerFailure] { network->setHidden(notice->failed()); });
    layout->addWidget(m_listenerFailure);
    layout->addWidget(network);

    auto *box = new QGroupBox;
    auto *boxLayout = new QVBoxLayout(box);
    // The padding and spacing are the same on all four sides of the box.
    boxLayout->setContentsMargins(hostBoxPadding, hostBoxPadding, hostBoxPadding, hostBoxPadding);
    boxLayout->setSpacing(hostBoxSpacing);
    boxLayout->addWidget(new PairingCodeView(host, &host->pairingCode()));
    auto *caption = new PlainLabel(QStringLiteral("Each device asks for this code once."),
                                   TextStyle::caption, StatusTone::secondary);
    caption->setWrapping();
    boxLayout->addWidget(caption);
    layout->addWidget(box);

    // In this branch m_startAtLogin is a StartAtLoginBox bound to the app; the no-host branch made
    // a wrapping checkbox bound to the flow. Both use the same member.
    m_startAtLogin = new StartAtLoginBox(app, QStringLiteral("Start Quorvel at login"));
    layout->addWidget(m_startAtLogin);
    m_keepAwake = new KeepAwakeSwitch(
        host, QStringLiteral("Keep this computer awake so devices can reach it (the display "
                             "still sleeps)"));
    layout->addWidget(m_keepAwake);
    layout->addWidget(new DeckEditingView(&host->editingSetting(), &host->deckInForce()));
    layout->addStretch(1);
}

} // namespace Quorvel
