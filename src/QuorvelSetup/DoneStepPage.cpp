/*
 * Builds the set-up's closing page from top to bottom: a header, then the mark tile beside the
 * text about where Quorvel lives. A this-computer block follows only while a host exists, and a
 * button for the connected host's actions only when the remote role is on and that host allows
 * editing. A stretch keeps the run-again caption at the bottom. The app's state is read once, in
 * the constructor, so a host that starts later adds no editor button to a page already built.
 */
#include "QuorvelSetup/DoneStepPage.h"

#include "Quorvel/AppState.h"
#include "QuorvelClientUI/HostSession.h"
#include "QuorvelSetup/LocalEditorButton.h"
#include "QuorvelSetup/MarkTile.h"
#include "QuorvelSetup/StepHeader.h"
#include "QuorvelWidgets/FittingButton.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/ShownText.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// Gaps in pixels: between the page's sections, between the mark and its text, inside the
// next-steps block, and above the editor button.
constexpr int donePageSpacing = 18;
constexpr int doneRowSpacing = 10;
constexpr int nextSpacing = 6;
constexpr int buttonGap = 4;

} // namespace

// Static so the wording can be checked without a window; with a tray the text is one short line,
// without one it says how to get a tray on GNOME.
QString DoneStepPage::whereText(bool trayAvailable)
{
    if (trayAvailable) {
        return QStringLiteral("Quorvel lives in the system tray. Click its icon to run actions "
                              "and change settings.");
    }
    return QStringLiteral("Your desktop shows no system tray, so Quorvel's window opens each "
                          "time you launch Quorvel. On GNOME, install the AppIndicator extension "
                          "(package gnome-shell-extension-appindicator) and turn it on in "
                          "Extensions to keep Quorvel in the tray.");
}

// m_where is made in the initializer list from the static text, so the instance whereText() reads
// back exactly what the page shows.
DoneStepPage::DoneStepPage(AppState &app, bool trayAvailable, QWidget *parent)
    : QWidget(parent), m_where(new PlainLabel(whereText(trayAvailable), TextStyle::body))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(donePageSpacing);
    layout->addWidget(
        new StepHeader(QStringLiteral("checkmark.seal"), QStringLiteral("You're all set")));

    auto *where = new QHBoxLayout;
    where->setSpacing(doneRowSpacing);
    auto *mark = new MarkTile;
    mark->setObjectName(QStringLiteral("markTile"));
    where->addWidget(mark, 0, Qt::AlignTop);
    // Wrapping with stretch 1 lets the text take the row's spare width, while the mark keeps its
    // size, pinned to the top.
    m_where->setWrapping();
    where->addWidget(m_where, 1);
    layout->addLayout(where);

    // Only a running host gets the local editor block; otherwise m_localEditor stays null and
    // localEditor() returns null.
    if (HostCoordinator *host = app.host()) {
        auto *next = new QVBoxLayout;
        next->setSpacing(nextSpacing);
        next->addWidget(new PlainLabel(QStringLiteral("Next, choose what this computer can do."),
                                       TextStyle::headline));
        auto *hint = new PlainLabel(QStringLiteral("Add actions like “Lock screen,” “Run a "
                                                   "shortcut” or “Open an app” for your devices "
                                                   "to use."),
                                    TextStyle::body, StatusTone::secondary);
        hint->setWrapping();
        next->addWidget(hint);
        next->addSpacing(buttonGap);
        m_localEditor = new LocalEditorButton(app, host);
        next->addWidget(m_localEditor);
        layout->addLayout(next);
    }

    const HostSession &session = *app.remoteParts().session;
    // All three must hold: the remote role is on, the host lets this client edit its deck, and the
    // connection is up. The status's host() is read only inside the branch, after the connected
    // check.
    if (app.roles().remote() && session.canEditDeck() &&
        session.status().kind() == ClientConnectionStatus::Kind::connected) {
        m_remoteEditor = new FittingButton(
            ShownText::forButton(QStringLiteral("Edit ") + session.status().host()->shownName() +
                                 QStringLiteral("'s Actions…")));
        // Not auto-default, so Enter pressed elsewhere in the set-up window does not press this
        // button.
        m_remoteEditor->setAutoDefault(false);
        connect(m_remoteEditor, &QPushButton::clicked, &app, &AppState::openDeckEditor);
        // The trailing stretch keeps the button at its fitted width and on the left, instead of
        // spanning the page.
        auto *row = new QHBoxLayout;
        row->addWidget(m_remoteEditor);
        row->addStretch(1);
        layout->addLayout(row);
    }

    // Whichever optional blocks were added above, this stretch pushes the closing caption to the
    // bottom of the page.
    layout->addStretch(1);
    layout->addWidget(new PlainLabel(QStringLiteral("You can run this setup again from Settings: "
                                                    "Set Up Quorvel…"),
                                     TextStyle::caption, StatusTone::secondary));
}

QString DoneStepPage::whereText() const
{
    return m_where->text();
}

} // namespace Quorvel
