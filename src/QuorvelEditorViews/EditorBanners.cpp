/*
 * Builds the three banners once, in a column at the cards' width and margins, and leaves it to
 * refresh() to decide which of them show and what they say, from the model's client. Load Theirs
 * and Keep Mine call the model directly. Try Again calls a callback that the owner hands in
 * through offerPairingRetry, which refreshes at once so the button appears or hides. Copy Command
 * puts the editing command on the clipboard. The whole part hides when none of its banners shows.
 */
#include "QuorvelEditorViews/EditorBanners.h"

#include "QuorvelClientUI/Editor/DeckEditorModel.h"
#include "QuorvelEditorViews/Banner.h"
#include "QuorvelEditorViews/CardList.h"
#include "QuorvelEditorViews/EditorScreenText.h"
#include "QuorvelWidgets/LinkButton.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/ShownText.h"
#include "QuorvelWidgets/SymbolLabel.h"
#include "QuorvelWidgets/SymbolPicture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

constexpr int bannerPadding = 14;
constexpr int hostChangedPadding = 12;
constexpr int bannerTextSpacing = 6;
constexpr int lockSpacing = 12;
constexpr int buttonSpacing = 10;
constexpr int lockSide = 16;
// The host-changed banner's tint: yellow at 15%.
constexpr qreal changedTint = 0.15;

} // namespace

EditorBanners::EditorBanners(DeckEditorModel &model, QWidget *parent)
    : QWidget(parent), m_model(model)
{
    // In the cards' column, at its width.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto *column = new QWidget(this);
    // The column never grows past the cards' widest width, so a banner's edges line up with the
    // cards below it.
    column->setMaximumWidth(CardList::contentMaxWidth);
    auto *layout = new QVBoxLayout(column);
    // Sides and top as in the cards' content, with no bottom margin, so the gap under the banners
    // is the card list's own.
    layout->setContentsMargins(CardList::contentHorizontal, CardList::contentVertical,
                               CardList::contentHorizontal, 0);
    layout->setSpacing(CardList::contentSpacing);
    layout->addWidget(m_editingOff = makeEditingOff());
    layout->addWidget(m_notConnected = makeNotConnected());
    layout->addWidget(m_hostChanged = makeHostChanged());
    row->addWidget(column, 1);
}

Banner *EditorBanners::makeEditingOff()
{
    auto *banner = new Banner(StatusTone::secondary, Banner::quietTint, this);
    banner->setObjectName(QStringLiteral("editingOffBanner"));
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(bannerPadding, bannerPadding, bannerPadding, bannerPadding);
    row->setSpacing(lockSpacing);
    auto *lock = new SymbolPicture(QStringLiteral("lock.fill"), lockSide, banner);
    // Held at the top so the lock stays beside the title when the text under it wraps to several
    // lines.
    row->addWidget(lock, 0, Qt::AlignTop);
    auto *text = new QVBoxLayout;
    text->setSpacing(bannerTextSpacing);
    m_editingOffTitle = new PlainLabel(QString(), TextStyle::callout, StatusTone::none, banner);
    QFont semibold = m_editingOffTitle->font();
    semibold.setWeight(QFont::DemiBold);
    m_editingOffTitle->setFont(semibold);
    m_editingOffText = new PlainLabel(QString(), TextStyle::callout, StatusTone::secondary, banner);
    m_editingOffText->setWrapping();
    m_copyCommand = new LinkButton(QString(), banner);
    m_copyCommand->setObjectName(QStringLiteral("copyCommand"));
    connect(m_copyCommand, &QPushButton::clicked, this, &EditorBanners::copyEditingCommand);
    text->addWidget(m_editingOffTitle);
    text->addWidget(m_editingOffText);
    text->addWidget(m_copyCommand, 0, Qt::AlignLeft);
    row->addLayout(text, 1);
    return banner;
}

Banner *EditorBanners::makeNotConnected()
{
    auto *banner = new Banner(StatusTone::secondary, Banner::quietTint, this);
    banner->setObjectName(QStringLiteral("notConnectedBanner"));
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(bannerPadding, bannerPadding, bannerPadding, bannerPadding);
    row->setSpacing(buttonSpacing);
    m_notConnectedText = new SymbolLabel(QStringLiteral("wifi.slash"), QString(),
                                         TextStyle::callout, StatusTone::none, banner);
    m_notConnectedText->textLabel()->setWrapping();
    row->addWidget(m_notConnectedText, 1);
    m_retry = new QPushButton(tr("Try Again"), banner);
    m_retry->setObjectName(QStringLiteral("retryPairing"));
    m_retry->setAutoDefault(false);
    // The button exists before any callback is given, so an empty callback is checked here;
    // refresh also keeps the button hidden until one is set.
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_onRetry)
            m_onRetry();
    });
    row->addWidget(m_retry, 0, Qt::AlignTop);
    return banner;
}

Banner *EditorBanners::makeHostChanged()
{
    auto *banner = new Banner(StatusTone::yellow, changedTint, this);
    banner->setObjectName(QStringLiteral("hostChangedBanner"));
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(hostChangedPadding, hostChangedPadding, hostChangedPadding,
                            hostChangedPadding);
    row->setSpacing(buttonSpacing);
    m_hostChangedText = new SymbolLabel(QStringLiteral("arrow.triangle.2.circlepath"), QString(),
                                        TextStyle::callout, StatusTone::none, banner);
    m_hostChangedText->textLabel()->setWrapping();
    row->addWidget(m_hostChangedText, 1);
    auto *theirs = new QPushButton(tr("Load Theirs"), banner);
    theirs->setObjectName(QStringLiteral("loadTheirs"));
    auto *mine = new QPushButton(tr("Keep Mine"), banner);
    mine->setObjectName(QStringLiteral("keepMine"));
    theirs->setAutoDefault(false);
    mine->setAutoDefault(false);
    connect(theirs, &QPushButton::clicked, &m_model, &DeckEditorModel::reloadFromHost);
    connect(mine, &QPushButton::clicked, &m_model, &DeckEditorModel::keepMine);
    row->addWidget(theirs);
    row->addWidget(mine);
    return banner;
}

void EditorBanners::refresh()
{
    const DeckEditorClient &client = m_model.client();
    const QString host = client.hostName();
    const ClientConnectionStatus status = client.status();
    const bool connected = status.kind() == ClientConnectionStatus::Kind::connected;
    const std::optional<HostInfo> info = client.hostInfo();
    // Shown only while connected and after the host's info has arrived saying editing is off; with
    // no info yet, nothing is claimed.
    m_editingOff->setVisible(connected && info && !info->deckEditingAllowed);
    // The texts are set even while their banner is hidden, so they are current the moment it
    // shows.
    m_editingOffTitle->setText(tr("Editing is turned off on %1").arg(host));
    m_editingOffText->setText(
        tr("You can see how each action works, but changes can't be saved. To edit from this "
           "computer, open Quorvel on %1 and turn on \u201CAllow editing actions from other "
           "devices\u201D.")
            .arg(host));
    m_copyCommand->setText(
        ShownText::forButton(tr("Copy the Command to Run in a Terminal on %1").arg(host)));
    // Every status other than connected shows this banner, needs-pairing included.
    m_notConnected->setVisible(!connected);
    const bool pairing = status.kind() == ClientConnectionStatus::Kind::needsPairing;
    // With needs-pairing and a reason, the text is "Not connected to <name>. <reason>", the name
    // taken from the status's host when it has one, else the client's host name; any other status
    // or a missing reason gives the generic line.
    m_notConnectedText->set(
        QStringLiteral("wifi.slash"),
        pairing && status.reason()
            ? tr("Not connected to %1. %2")
                  .arg(status.host() ? status.host()->shownName() : host, *status.reason())
            : tr("Not connected to a host. Changes can't be tried or saved until it's back."),
        StatusTone::none);
    // Try Again only while pairing is asked for, and only once a callback has been given.
    m_retry->setVisible(pairing && m_onRetry);
    m_hostChanged->setVisible(m_model.hostChangedWhileEditing());
    // isHidden reads each banner's own flag; isVisible would be false while this part itself is
    // hidden, so a hidden part could never show again.
    setVisible(!m_editingOff->isHidden() || !m_notConnected->isHidden() ||
               m_model.hostChangedWhileEditing());
    m_hostChangedText->set(QStringLiteral("arrow.triangle.2.circlepath"),
                           tr("The actions changed on %1 while you were editing.").arg(host),
                           StatusTone::none);
}

void EditorBanners::offerPairingRetry(std::function<void()> retry)
{
    // Refreshes at once, since whether Try Again shows depends on the callback.
    m_onRetry = std::move(retry);
    refresh();
}

QString EditorBanners::notConnectedText() const
{
    return m_notConnectedText->text();
}

void EditorBanners::copyEditingCommand()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(EditorScreenText::editingCommand());
}

} // namespace Quorvel
