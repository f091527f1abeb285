/*
 * Builds the General tab as a scrolled form and keeps it in step with the app: each switch writes
 * its owner when toggled, and refresh() reads every owner back into the form. refresh() runs at
 * construction, on each show, and on changes to the roles, sharing, the host session's status, the
 * pairing codes' file notice or the kept-aside settings file. Switch signals are blocked while
 * refresh() sets them, so reading state back never writes it again. The sharing row, code-file
 * note and link approvals are hidden while the remote role is off.
 */
#include "QuorvelSetup/GeneralSettings.h"

#include "Platform/Files/KeptAside.h"
#include "Platform/Files/SettingsFile.h"
#include "Quorvel/AppState.h"
#include "QuorvelClientUI/ActionSharing.h"
#include "QuorvelClientUI/HostSession.h"
#include "QuorvelClientUI/PairingCodes.h"
#include "QuorvelSetup/KeptSettingsNotice.h"
#include "QuorvelSetup/LinkSettings.h"
#include "QuorvelSetup/StartAtLoginBox.h"
#include "QuorvelSetup/WelcomePage.h"
#include "QuorvelWidgets/PageScroll.h"
#include "QuorvelWidgets/PlainLabel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// The sharing switch's status line sits under its title, indented like a checkbox's text.
constexpr int statusIndent = 24;

} // namespace

// The widgets are made without a parent here; adding them to the layouts below gives each one its
// parent. The report button starts with its resting title.
GeneralSettings::GeneralSettings(AppState &app, Options options, QWidget *parent)
    : QWidget(parent), m_app(app), m_options(std::move(options)),
      m_remote(new QCheckBox(QStringLiteral("Control other computers"))),
      m_hosting(new QCheckBox(WelcomePage::hostingTitle)),
      m_setUp(new QPushButton(QStringLiteral("Set Up Quorvel…"))),
      m_startAtLogin(new StartAtLoginBox(app, QStringLiteral("Start Quorvel at login"))),
      m_sharingRow(new QWidget),
      m_sharing(new QCheckBox(QStringLiteral("Use with other apps on this computer"))),
      m_sharingStatus(new PlainLabel(QString(), TextStyle::caption, StatusTone::secondary)),
      m_codeFile(new PlainLabel(QString(), TextStyle::caption, StatusTone::secondary)),
      m_settingsFile(new PlainLabel(QString(), TextStyle::caption, StatusTone::orange)),
      m_report(new QPushButton(copyTitle))
{
    auto *form = new QWidget;
    auto *layout = new QVBoxLayout(form);
    // The settings-file warning sits first, above every group, in orange; refresh() hides it
    // unless the settings file was kept aside in this run.
    m_settingsFile->setWrapping();
    layout->addWidget(m_settingsFile);

    auto *roles = new QGroupBox(QStringLiteral("This Computer"));
    auto *rolesLayout = new QVBoxLayout(roles);
    rolesLayout->addWidget(m_remote);
    m_codeFile->setWrapping();
    // The indent lines the code-file note up under the remote checkbox's text, the same way the
    // sharing status sits under its switch.
    m_codeFile->setIndent(statusIndent);
    rolesLayout->addWidget(m_codeFile);
    rolesLayout->addWidget(m_hosting);
    auto *setUpRow = new QHBoxLayout;
    auto *setUpLabel = new PlainLabel(QStringLiteral("Choose these again and get started, step "
                                                     "by step."),
                                      TextStyle::body, StatusTone::secondary);
    setUpLabel->setWrapping();
    setUpRow->addWidget(setUpLabel, 1);
    setUpRow->addWidget(m_setUp);
    rolesLayout->addLayout(setUpRow);
    layout->addWidget(roles);

    // Untitled group. The sharing row is a widget of its own, so refresh() can hide the switch and
    // its status with one call.
    auto *login = new QGroupBox;
    auto *loginLayout = new QVBoxLayout(login);
    loginLayout->addWidget(m_startAtLogin);
    auto *sharingLayout = new QVBoxLayout(m_sharingRow);
    sharingLayout->setContentsMargins(0, 0, 0, 0);
    sharingLayout->addWidget(m_sharing);
    m_sharingStatus->setWrapping();
    m_sharingStatus->setIndent(statusIndent);
    sharingLayout->addWidget(m_sharingStatus);
    loginLayout->addWidget(m_sharingRow);
    layout->addWidget(login);

    // The approvals section exists only when approvals were passed in; otherwise m_links stays
    // null, and refresh() checks for that before hiding it.
    if (m_options.approvals) {
        m_links = new LinkSettings(*m_options.approvals);
        layout->addWidget(m_links);
    }

    auto *help = new QGroupBox(QStringLiteral("Help"));
    auto *helpLayout = new QHBoxLayout(help);
    auto *helpLabel = new PlainLabel(QStringLiteral("What Quorvel sees, to send along when asking "
                                                    "for help. Leaves out your pairing code and "
                                                    "what your actions run."),
                                     TextStyle::caption, StatusTone::secondary);
    helpLabel->setWrapping();
    helpLayout->addWidget(helpLabel, 1);
    helpLayout->addWidget(m_report);
    layout->addWidget(help);
    layout->addStretch(1);

    // The form goes inside the scroll area, and the outer layout has no margins so the scroll area
    // fills the tab.
    auto *scroll = new PageScroll(form);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // Each role switch sets its role and then applies the roles. The role's change signal leads
    // back to refresh(), which sets the box again with its signals blocked.
    connect(m_remote, &QCheckBox::toggled, this, [this](bool on) {
        m_app.roles().setRemote(on);
        m_app.applyRoles();
    });
    connect(m_hosting, &QCheckBox::toggled, this, [this](bool on) {
        m_app.roles().setHosting(on);
        m_app.applyRoles();
    });
    connect(m_setUp, &QPushButton::clicked, &app, &AppState::showOnboarding);
    connect(m_sharing, &QCheckBox::toggled, this,
            [this](bool on) { m_app.sharing().setEnabled(on); });
    // With no copyReport function the button does nothing.
    connect(m_report, &QPushButton::clicked, this, [this] {
        if (!m_options.copyReport)
            return;
        // "Copied" once the report is there, not while the keyring is still being asked.
        m_options.copyReport([shown = QPointer(this)] {
            if (shown)
                shown->showCopied();
        });
    });

    // Each of these reruns the whole refresh(), which rewrites every part, so it does not matter
    // which signal fired.
    connect(&app.roles(), &AppRoles::remoteChanged, this, &GeneralSettings::refresh);
    connect(&app.roles(), &AppRoles::hostingChanged, this, &GeneralSettings::refresh);
    connect(&app.sharing(), &ActionSharing::isEnabledChanged, this, &GeneralSettings::refresh);
    connect(&app.sharing(), &ActionSharing::usersChanged, this, &GeneralSettings::refresh);
    // A code saved or refused changes where codes are kept.
    connect(app.remoteParts().session, &HostSession::statusChanged, this,
            &GeneralSettings::refresh);
    // So does a keyring coming or going.
    connect(app.remoteParts().codes, &PairingCodes::fileNoticeChanged, this,
            &GeneralSettings::refresh);
    // The settings file may be kept aside while the window is open.
    connect(&KeptAside::instance(), &KeptAside::noted, this, &GeneralSettings::refresh);
    refresh();
}

// Shows "Copied" for copiedFor (2000 ms by default), then sets the resting title back. The timer
// takes this as its context, so it is dropped if the tab is destroyed first.
void GeneralSettings::showCopied()
{
    m_report->setText(copiedTitle);
    QTimer::singleShot(m_options.copiedFor, this, [this] { m_report->setText(copyTitle); });
}

QString GeneralSettings::sharingStatus() const
{
    return m_sharingStatus->text();
}

QString GeneralSettings::codeFileText() const
{
    // Read as empty while hidden, so a caller sees what the reader sees; a hidden label may still
    // hold older text.
    return m_codeFile->isHidden() ? QString() : m_codeFile->text();
}

QString GeneralSettings::settingsFileText() const
{
    return m_settingsFile->isHidden() ? QString() : m_settingsFile->text();
}

void GeneralSettings::showEvent(QShowEvent *event)
{
    // The base class handles the event first; then the tab is read again, because where codes are
    // kept can change while the tab is hidden.
    QWidget::showEvent(event);
    refresh();
}

bool GeneralSettings::showsRemoteParts() const
{
    return m_app.roles().remote();
}

void GeneralSettings::refresh()
{
    // Without the blockers, setChecked would emit toggled, write the same value back through the
    // roles and apply them again.
    const QSignalBlocker remoteBlocker(m_remote);
    const QSignalBlocker hostingBlocker(m_hosting);
    const QSignalBlocker sharingBlocker(m_sharing);
    m_remote->setChecked(m_app.roles().remote());
    m_hosting->setChecked(m_app.roles().hosting());
    m_sharing->setChecked(m_app.sharing().isEnabled());
    m_sharingStatus->setText(m_app.sharing().statusText());
    const bool remote = m_app.roles().remote();
    // The sharing switch and its status exist only for the remote role, so the whole row goes with
    // it.
    m_sharingRow->setHidden(!remote);
    const std::optional<QString> codeFile = m_app.remoteParts().codes->fileNotice();
    m_codeFile->setText(codeFile.value_or(QString()));
    // The code-file note shows only when the remote role is on and the codes hold a notice; no
    // notice clears the text and hides the label.
    m_codeFile->setHidden(!remote || !codeFile);
    if (m_links)
        m_links->setHidden(!remote);
    // The warning text comes from KeptAside's record for the settings file's path; when the notice
    // gives none, the warning is hidden.
    const std::optional<QString> settingsFile =
        KeptSettingsNotice::text(KeptAside::instance().from(SettingsFile::filePath()));
    m_settingsFile->setText(settingsFile.value_or(QString()));
    m_settingsFile->setHidden(!settingsFile);
}

} // namespace Quorvel
