#include "Quorvel/AppMenu.h"

#include "Platform/Text/OutsideText.h"
#include "Quorvel/AppLogging.h"
#include "Quorvel/AppMenuSections.h"
#include "Quorvel/AppState.h"
#include "Quorvel/ThisComputerSummary.h"
#include "QuorvelClientUI/HostSession.h"
#include "QuorvelClientViews/ClientRootView.h"
#include "QuorvelClientViews/DeckView.h"
#include "QuorvelWidgets/Divider.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/TextStyle.h"
#include "QuorvelWidgets/WindowPlacement.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <limits>

namespace Quorvel {

namespace {

constexpr int sectionInset = 12;
constexpr int footerSpacing = 6;
// However short the screen, this much of the actions stays in view.
constexpr int shortestActionList = 96;

// The menu's parts above its footer. As tall as they are at their width; they scroll only where
// the menu is held shorter than they are (by the screen, or on Wayland by the height the window
// opened at) and the actions have given up what they can.
class PartsScroll : public QScrollArea {
public:
    explicit PartsScroll(QWidget *parts)
    {
        setWidget(parts);
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // What it holds takes the keys; the scroll view itself would be a stop showing nothing.
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        parts->installEventFilter(this);
    }
    // Its parts' height at the menu's width, as its wish; a least height of nothing, so that
    // the menu may be held shorter. Not a height for a width: a layout takes that for the least
    // height too.
    QSize sizeHint() const override
    {
        // The menu's width, which its font sets.
        const int width = parentWidget() ? parentWidget()->width() : AppMenu::designWidth;
        const int height = widget()->heightForWidth(width);
        return {width, height >= 0 ? height : widget()->sizeHint().height()};
    }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The parts' height is this view's: the menu's layout, which keeps the last answer,
        // asks again, and the menu fits again, when theirs changes.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

} // namespace

int AppMenu::widthFor(const QFont &font)
{
    return widthForFont(designWidth, font);
}

AppMenu::AppMenu(AppState &app, QWidget *parent) : QWidget(parent), m_app(app)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_parts = new QWidget;
    auto *partsLayout = new QVBoxLayout(m_parts);
    partsLayout->setContentsMargins(0, 0, 0, 0);
    partsLayout->setSpacing(0);
    m_remoteDivider = new Divider;
    partsLayout->addWidget(m_remoteDivider);

    m_hostSection = new QWidget;
    auto *hostLayout = new QVBoxLayout(m_hostSection);
    hostLayout->setContentsMargins(sectionInset, sectionInset, sectionInset, sectionInset);
    partsLayout->addWidget(m_hostSection);
    m_hostDivider = new Divider;
    partsLayout->addWidget(m_hostDivider);
    partsLayout->addStretch(1);
    m_scroll = new PartsScroll(m_parts);
    layout->addWidget(m_scroll);
    fitWidth();

    auto *footer = new QWidget;
    applyTextStyle(footer, TextStyle::callout);
    auto *footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(sectionInset, sectionInset, sectionInset, sectionInset);
    footerLayout->setSpacing(footerSpacing);
    m_offLabel =
        new PlainLabel(AppMenuSections::offLine, TextStyle::callout, StatusTone::secondary);
    m_offLabel->setWrapping();
    footerLayout->addWidget(m_offLabel);

    auto *buttons = new QHBoxLayout;
    m_settings = new QPushButton(AppMenuSections::settingsText);
    m_settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    connect(m_settings, &QPushButton::clicked, &m_app, &AppState::showSettings);
    m_quit = new QPushButton(AppMenuSections::quitText);
    m_quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(m_quit, &QPushButton::clicked, &m_app, &AppState::requestQuit);
    buttons->addWidget(m_settings);
    buttons->addStretch(1);
    buttons->addWidget(m_quit);
    footerLayout->addLayout(buttons);
    layout->addWidget(footer);

    connect(&m_app.roles(), &AppRoles::remoteChanged, this, &AppMenu::refresh);
    connect(&m_app.roles(), &AppRoles::hostingChanged, this, &AppMenu::refresh);
    connect(&m_app, &AppState::hostChanged, this, &AppMenu::rebuildHostSection);
    connect(m_app.remoteParts().session, &HostSession::deckChanged, this, &AppMenu::noteDeck);
    rebuildHostSection();
}

AppMenu::~AppMenu() = default;

void AppMenu::rebuildHostSection()
{
    delete m_summary.data();
    if (HostCoordinator *host = m_app.host()) {
        m_summary = new ThisComputerSummary(m_app, *host);
        m_hostSection->layout()->addWidget(m_summary);
    }
    refresh();
}

void AppMenu::noteDeck()
{
    // Each time a host's deck arrives, not at every change of it: how long a start or a
    // reconnection takes to show the actions can be read from the log.
    const std::optional<Deck> &deck = m_app.remoteParts().session->deck();
    const bool shown = m_app.roles().remote() && deck.has_value();
    if (shown && !m_showsDeck)
        qCDebug(lcApp) << "The menu shows the deck of" << OutsideText::forLog(deck->deckName);
    m_showsDeck = shown;
}

void AppMenu::refresh()
{
    const AppMenuSections sections = AppMenuSections::forRoles(
        m_app.roles().remote(), m_app.roles().hosting(), m_app.host() != nullptr);
    if (sections.remote && !m_remote) {
        m_remote = new ClientRootView(m_app.remoteParts(), [this] { m_app.openDeckEditor(); });
        // The view takes the menu's width, less what the parts' scroll bar takes when it
        // shows: room left beside it was blank.
        auto *remoteBox = new QWidget;
        auto *remoteLayout = new QHBoxLayout(remoteBox);
        remoteLayout->setContentsMargins(0, 0, 0, 0);
        remoteLayout->setSpacing(0);
        remoteLayout->addWidget(m_remote);
        static_cast<QVBoxLayout *>(m_parts->layout())->insertWidget(0, remoteBox);
    }
    if (m_remote)
        m_remote->parentWidget()->setVisible(sections.remote);
    m_remoteDivider->setVisible(sections.remote);
    m_hostSection->setVisible(sections.hostSummary);
    m_hostDivider->setVisible(sections.hostSummary);
    m_offLabel->setVisible(sections.offText);
    fitToContent();
}

bool AppMenu::event(QEvent *event)
{
    // Where the compositor places windows (Wayland), the program never learns where the window
    // went, and a window that grows is not moved back into view: it grows downwards from where
    // it was put. The menu window therefore opens as tall as the screen lets it, which the
    // compositor can place only whole, at the top of the screen, and takes the height of what
    // it shows once placed: from there, it may grow up to that height whenever what it shows
    // changes, and stays whole. A popup (the tray's) is placed by its anchor and keeps the
    // height it opened at.
    if (event->type() == QEvent::Show && isWindow() && !canPlaceWindows()) {
        m_heldHeight = 0;
        m_opening = windowType() == Qt::Window;
        if (m_opening && windowHandle())
            windowHandle()->installEventFilter(this);
        else
            m_heldHeight = height();
        fitToContent();
    }
    if (event->type() == QEvent::Hide) {
        m_heldHeight = 0;
        m_opening = false;
    }
    // The layout has settled by now (it reacts to the request first): a label that got its
    // text, a notice or a deck that arrived after the menu was shown makes the window fit again.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest)
        fitToContent();
    return handled;
}

bool AppMenu::eventFilter(QObject *watched, QEvent *event)
{
    // The first frame, as tall as the screen, has gone to the compositor, which places the
    // window when it gets it; the next frame already has the height of what the menu shows.
    if (m_opening && watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed()) {
        QMetaObject::invokeMethod(this, &AppMenu::placed, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void AppMenu::placed()
{
    if (!m_opening || !isVisible())
        return;
    m_opening = false;
    windowHandle()->removeEventFilter(this);
    m_heldHeight = std::min(height(), screenLimit());
    fitToContent();
}

int AppMenu::screenLimit() const
{
    const int frame = isVisible() ? frameGeometry().height() - height() : 0;
    const QScreen *where = screen();
    return where ? where->availableGeometry().height() - frame : std::numeric_limits<int>::max();
}

void AppMenu::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        fitWidth();
        fitToContent();
    }
}

void AppMenu::fitWidth()
{
    setFixedWidth(widthFor(font()));
    m_scroll->updateGeometry();
}

void AppMenu::keyPressEvent(QKeyEvent *event)
{
    // Every row and button of the menu acts on Return as on the space bar: the menu is no
    // dialog, whose default button would take Return, and Qt's buttons take only the space bar
    // outside one. A key held down presses once, as the space bar does.
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    auto *button = qobject_cast<QAbstractButton *>(focusWidget());
    if (returnKey && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && button &&
        isAncestorOf(button) && button->isEnabled()) {
        if (!event->isAutoRepeat())
            button->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AppMenu::fitToContent()
{
    if (!isWindow())
        return;
    QLayout *box = layout();
    box->activate();
    int content = box->hasHeightForWidth() ? box->totalHeightForWidth(width())
                                           : box->totalSizeHint().height();
    int limit = screenLimit();
    if (m_heldHeight > 0)
        limit = std::min(limit, m_heldHeight);
    // The actions give up what the screen lacks, at once: the menu is fitted before it shows,
    // and on Wayland it may grow no further once shown.
    if (DeckView *deck = m_remote ? m_remote->shownDeckView() : nullptr;
        deck && deck->isVisibleTo(this)) {
        const int others = content - deck->sizeHint().height();
        const int allowed = limit - others;
        const int whole = deck->contentHeight();
        const int shown = allowed >= whole ? whole : std::max(allowed, shortestActionList);
        deck->setHeightLimit(allowed >= whole ? QWIDGETSIZE_MAX : shown);
        content = others + shown;
    }
    // The parts scroll only where the window is held shorter than they are: a bar shown while
    // the window caught up took its width from them, they wrapped onto more lines at the
    // narrower width, and the bar stayed over a window tall enough for them at the full width.
    m_scroll->setVerticalScrollBarPolicy(content > limit ? Qt::ScrollBarAsNeeded
                                                         : Qt::ScrollBarAlwaysOff);
    // Opening where the compositor places it: as tall as it may ever be (above).
    if (m_opening)
        content = limit;
    resize(width(), std::min(std::max(content, box->totalMinimumSize().height()), limit));
}

} // namespace Quorvel
