/*
 * Builds the This Computer tab and rebuilds it whole each time the app's host changes. The old
 * content is taken out and deleted later, every pointer to its parts is cleared, and either the
 * not-hosting placeholder or a scrolled form bound to the current host takes its place. m_host is
 * a QPointer, so the click handler and refreshConnected() see null once the coordinator is gone.
 * The connected line follows the host door's signal; the saved-in path is read once per rebuild,
 * while Show in Files reads the deck file's place again on each click.
 */
#include "QuorvelSetup/HostSettings.h"

#include "Quorvel/AppState.h"
#include "QuorvelHostKit/Service/HostCoordinator.h"
#include "QuorvelHostViews/DeckEditingView.h"
#include "QuorvelHostViews/PairingCodeView.h"
#include "QuorvelSetup/HostSettingsWording.h"
#include "QuorvelSetup/KeepAwakeSwitch.h"
#include "QuorvelSetup/ListenerFailureNotice.h"
#include "QuorvelSetup/LocalEditorButton.h"
#include "QuorvelSetup/NotHosting.h"
#include "QuorvelWidgets/ElidedField.h"
#include "QuorvelWidgets/PageScroll.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/TextFit.h"

#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// The connected devices take at most two lines.
constexpr int connectedLines = 2;

} // namespace

// The outer layout holds only m_content. rebuild() fills it here and again on each hostChanged.
HostSettings::HostSettings(AppState &app, ShowInFiles showInFiles, QWidget *parent)
    : QWidget(parent), m_app(app), m_showInFilesAction(std::move(showInFiles)),
      m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(&app, &AppState::hostChanged, this, &HostSettings::rebuild);
    rebuild();
}

QString HostSettings::connectedText() const
{
    return m_connected ? m_connected->text() : QString();
}

QString HostSettings::savedInText() const
{
    return m_savedIn ? m_savedIn->fullText() : QString();
}

void HostSettings::rebuild()
{
    // The old content is hidden at once and deleted after control returns to the event loop.
    if (m_content) {
        m_layout->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    // Every part pointer is cleared first, so while not hosting the accessors return null instead
    // of pointing into the old form.
    m_notHosting = nullptr;
    m_connected = nullptr;
    m_keepAwake = nullptr;
    m_listenerFailure = nullptr;
    m_localEditor = nullptr;
    m_savedIn = nullptr;
    m_showInFiles = nullptr;
    m_host = m_app.host();
    // With no host the tab shows only the placeholder; every form accessor stays null.
    if (!m_host) {
        m_notHosting = new NotHosting(m_app);
        m_content = m_notHosting;
        m_layout->addWidget(m_content);
        return;
    }
    HostCoordinator *host = m_host;

    auto *form = new QWidget;
    auto *layout = new QVBoxLayout(form);

    m_listenerFailure = new ListenerFailureNotice(host);
    layout->addWidget(m_listenerFailure);

    auto *status = new QGroupBox(QStringLiteral("Status"));
    auto *statusLayout = new QFormLayout(status);
    m_connected = new PlainLabel(QString(), TextStyle::body, StatusTone::secondary);
    // The names wrap onto at most connectedLines (two) lines.
    m_connected->setWrapping(connectedLines);
    statusLayout->addRow(QStringLiteral("Connected"), m_connected);
    layout->addWidget(status);
    connect(&host->door(), &HostDoor::connectedClientsChanged, this,
            &HostSettings::refreshConnected);
    // Fills the line now; after this, the door's signal keeps it current.
    refreshConnected();

    auto *awake = new QGroupBox;
    auto *awakeLayout = new QVBoxLayout(awake);
    m_keepAwake = new KeepAwakeSwitch(host, QStringLiteral("Keep this computer awake"));
    awakeLayout->addWidget(m_keepAwake);
    auto *awakeFooter = new PlainLabel(QStringLiteral("A sleeping computer can't run actions. This "
                                                      "stops it sleeping by itself; the display "
                                                      "still turns off, and closing a laptop's "
                                                      "lid still puts it to sleep."),
                                       TextStyle::caption, StatusTone::secondary);
    awakeFooter->setWrapping();
    awakeLayout->addWidget(awakeFooter);
    layout->addWidget(awake);

    auto *pairing = new QGroupBox(QStringLiteral("Pairing"));
    auto *pairingLayout = new QVBoxLayout(pairing);
    pairingLayout->addWidget(new PairingCodeView(host, &host->pairingCode()));
    layout->addWidget(pairing);

    auto *actions = new QGroupBox(QStringLiteral("Actions"));
    auto *actionsLayout = new QVBoxLayout(actions);
    m_localEditor = new LocalEditorButton(m_app, host);
    actionsLayout->addWidget(m_localEditor);
    actionsLayout->addWidget(new DeckEditingView(&host->editingSetting(), &host->deckInForce()));
    auto *savedRow = new QHBoxLayout;
    savedRow->addWidget(new PlainLabel(QStringLiteral("Saved in"), TextStyle::body));
    // The path is shown home-relative and cut in the middle, so both its start and the file name
    // stay visible; the tooltip holds the full path.
    m_savedIn = new ElidedField(
        HostSettingsWording::savedInText(HostDeckFile::url().toLocalFile(), QDir::homePath()),
        TextStyle::body, StatusTone::secondary, Qt::ElideMiddle);
    m_savedIn->setToolTip(TextFit::tipText(HostDeckFile::url().toLocalFile()));
    savedRow->addWidget(m_savedIn, 1);
    m_showInFiles = new QPushButton(QStringLiteral("Show in Files"));
    connect(m_showInFiles, &QPushButton::clicked, this, [this] {
        // Read again: the deck file's place is the host's to know.
        if (m_host && m_showInFilesAction)
            m_showInFilesAction(HostDeckFile::url().toLocalFile());
    });
    savedRow->addWidget(m_showInFiles);
    actionsLayout->addLayout(savedRow);
    layout->addWidget(actions);
    layout->addStretch(1);

    auto *scroll = new PageScroll(form);
    m_content = scroll;
    m_layout->addWidget(m_content);
}

// Does nothing after the host is gone or while no form exists. For example, names {"Phone",
// "Tablet"} show "Phone, Tablet", and an empty list shows "No devices".
void HostSettings::refreshConnected()
{
    if (m_host && m_connected)
        m_connected->setText(
            HostSettingsWording::connectedText(m_host->door().connectedClientNames()));
}

} // namespace Quorvel
