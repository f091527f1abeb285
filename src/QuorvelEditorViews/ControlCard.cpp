/*
 * Builds and keeps up the card of one action row: a badge button, a title line with the live
 * state, a sentence of chips, the problems, an optional try result and advanced section, and the
 * trailing try and more buttons. The constructor lays these out once, then showInputs draws the
 * first inputs. After that, setInputs redraws only the parts whose inputs changed, and hostChanged
 * redraws everything that depends on the host. Edits from the chips, the rename popover and the
 * advanced section all go through edit, which writes the whole control to the model by row id. The
 * result label, the advanced section, the menus, the popover and the JSON sheet are made on
 * demand, and shareFill runs after each one that must take the card's fill as its window colour.
 */
#include "QuorvelEditorViews/ControlCard.h"

#include "QuorvelClientUI/Editor/DeckEditorModel.h"
#include "QuorvelEditorViews/AdvancedSection.h"
#include "QuorvelEditorViews/CardMenu.h"
#include "QuorvelEditorViews/CardProblems.h"
#include "QuorvelEditorViews/CardSentence.h"
#include "QuorvelEditorViews/CardStateLine.h"
#include "QuorvelEditorViews/Chip.h"
#include "QuorvelEditorViews/ChipPopovers.h"
#include "QuorvelEditorViews/ControlBadge.h"
#include "QuorvelEditorViews/ControlJSONSheet.h"
#include "QuorvelEditorViews/JSONEditor.h"
#include "QuorvelEditorViews/LiveStates.h"
#include "QuorvelEditorViews/Popover.h"
#include "QuorvelEditorViews/RenamePopover.h"
#include "QuorvelEditorViews/TestResultLabel.h"
#include "QuorvelEditorViews/TitleLineLayout.h"
#include "QuorvelEditorViews/TryControl.h"
#include "QuorvelWidgets/ElidedLabel.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/ReadablePalette.h"
#include "QuorvelWidgets/SymbolIcons.h"
#include "QuorvelWidgets/TextFit.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace Quorvel {

namespace {

constexpr int badgeSize = 40;
constexpr int verticalPadding = 14;
// Ties the header's constant to the two values here: 40 + 2 × 14 = 68. Changing either value stops
// the build until leastHeight matches.
static_assert(ControlCard::leastHeight == badgeSize + 2 * verticalPadding);
constexpr int cardPartSpacing = 14;
constexpr int cardHorizontalPadding = 16;
constexpr int cardColumnSpacing = 6;
constexpr int titleSpacing = 10;
constexpr int trailingSpacing = 2;
constexpr int advancedGap = 6;
constexpr qreal cardCornerRadius = 14;
// Problem look: orange at 5% inside, 55% on the border; otherwise the secondary colour at 25%.
constexpr qreal problemFillAlpha = 0.05;
constexpr qreal problemBorderAlpha = 0.55;
constexpr qreal borderAlpha = 0.25;
// The try button's icon is drawn at 16 × 16, whatever symbol refreshTryControl picks.
constexpr int trySymbolSide = 16;

// The parts of an action a card's try control tries: a switch's are offered in its try menu.
std::vector<ActionTry::Part> tryParts(ControlType type)
{
    // The order of the parts is the order of the targets handed to TryControl. A switch gets its
    // three parts: on, off and the status check.
    switch (type) {
    case ControlType::button:
        return {ActionTry::Part::action};
    case ControlType::metric:
        return {ActionTry::Part::statusCheck};
    case ControlType::toggle:
        return {ActionTry::Part::onAction, ActionTry::Part::offAction,
                ActionTry::Part::statusCheck};
    }
    // Reached only for a value outside the enum's cases; it yields no parts and so no targets.
    return {};
}

// Whether a window of the card's own (a popover, a menu) is open: popovers belong to the chip or
// badge that opened them and menus to the card, each a window of its own.
bool holdsAnOpenWindow(const QObject *object)
{
    // Walks every descendant depth first. A window counts only while it is visible, so a popover
    // or menu that has been made and hidden does not keep the card.
    for (const QObject *child : object->children()) {
        if (child->isWidgetType()) {
            const auto *widget = static_cast<const QWidget *>(child);
            if (widget->isWindow() && widget->isVisible())
                return true;
        }
        // Recursion is needed because popovers hang under chips inside the sentence, or under the
        // badge button, not directly under the card.
        if (holdsAnOpenWindow(child))
            return true;
    }
    return false;
}

} // namespace

// m_tries, the widgets and the menus are all parented to the card, so they are deleted with it.
// m_badge and m_tryControl are made in the body.
ControlCard::ControlCard(DeckEditorModel &model, LiveStates &live, const Inputs &inputs,
                         QWidget *parent)
    : QFrame(parent), m_model(model), m_live(live), m_inputs(inputs),
      m_tries(new ActionTry(model.client(), this)), m_badgeButton(new QToolButton(this)),
      m_title(new ElidedLabel(QString(), TextStyle::title, StatusTone::none, Qt::ElideRight, this)),
      m_state(new PlainLabel(QString(), TextStyle::caption, StatusTone::secondary, this)),
      m_sentence(new CardSentence(this)), m_column(new QVBoxLayout),
      m_problems(new CardProblems(cardColumnSpacing, this)), m_try(new QToolButton(this)),
      m_moreButton(new QToolButton(this))
{
    setObjectName(QStringLiteral("controlCard"));
    // The control's id is read when the signal arrives, not when connecting, so a later change of
    // the row's control is honoured. An empty id means that every state may have changed.
    connect(&m_live, &LiveStates::stateChanged, this, [this](const QString &id) {
        if (id.isEmpty() || id == control().id)
            refreshHeader();
    });
    // TryControl calls this whenever it needs targets, so it always sees the current control. It
    // yields one entry per part from tryParts, and an entry is empty when ActionTry::target finds
    // no target for that part.
    m_tryControl = new TryControl(m_try, *m_tries, [this] {
        std::vector<std::optional<ActionTry::Target>> targets;
        for (ActionTry::Part part : tryParts(control().type))
            targets.push_back(ActionTry::target(control(), part));
        return targets;
    });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(cardHorizontalPadding, verticalPadding, cardHorizontalPadding,
                            verticalPadding);
    row->setSpacing(cardPartSpacing);

    m_badgeButton->setAutoRaise(true);
    m_badgeButton->setFixedSize(badgeSize, badgeSize);
    m_badgeButton->setAccessibleName(tr("Rename and change icon"));
    // Starts with no icon and the button type only until showInputs at the end of the constructor
    // calls refreshHeader. The badge ignores the mouse, so clicks on it reach the button
    // underneath.
    m_badge = new ControlBadge(std::nullopt, ControlType::button, badgeSize, m_badgeButton);
    connect(m_badgeButton, &QToolButton::clicked, this, &ControlCard::showRename);
    row->addWidget(m_badgeButton, 0, Qt::AlignTop);

    m_column->setSpacing(cardColumnSpacing);
    // The title first, the state beside it as far as it fits: a long title never widens the
    // card past the window, and a long value never squeezes the title away.
    auto *titleRow = new TitleLineLayout(titleSpacing);
    m_title->setObjectName(QStringLiteral("title"));
    // A fixed vertical policy keeps the title at its one-line height inside TitleLineLayout.
    m_title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_state->setObjectName(QStringLiteral("state"));
    m_column->addLayout(titleRow);
    titleRow->addWidget(m_title);
    titleRow->addWidget(m_state);
    m_column->addWidget(m_sentence);
    m_column->addWidget(m_problems);
    // Stretch 1 gives the column all the spare width, so the trailing buttons stay at their own
    // size.
    row->addLayout(m_column, 1);

    auto *trailing = new QHBoxLayout;
    trailing->setSpacing(trailingSpacing);
    m_try->setAutoRaise(true);
    m_try->setObjectName(QStringLiteral("try"));
    m_try->setIconSize(QSize(trySymbolSide, trySymbolSide));
    // The menu opens at the button's bottom-left corner: the point (0, height) mapped to screen
    // coordinates.
    connect(m_tryControl, &TryControl::choose, this,
            [this] { tryMenu()->popup(m_try->mapToGlobal(QPoint(0, m_try->height()))); });
    // A try starting or ending swaps the try button between hourglass and play.
    connect(m_tries, &ActionTry::changed, this, &ControlCard::refreshTryControl);
    connect(m_tries, &ActionTry::finished, this, &ControlCard::showTryResult);
    trailing->addWidget(m_try);
    m_moreButton->setAutoRaise(true);
    m_moreButton->setObjectName(QStringLiteral("more"));
    m_moreButton->setIcon(SymbolIcons::icon(QStringLiteral("ellipsis")));
    // The menus open from plain buttons: a tool button's own menu draws an indicator arrow.
    connect(m_moreButton, &QToolButton::clicked, this, [this] {
        moreMenu()->popup(m_moreButton->mapToGlobal(QPoint(0, m_moreButton->height())));
    });
    trailing->addWidget(m_moreButton);
    row->addLayout(trailing);
    row->setAlignment(trailing, Qt::AlignVCenter);

    // first is true because m_inputs was initialised from these same inputs, so the equality check
    // would otherwise skip all drawing.
    showInputs(inputs, true);
}

bool ControlCard::keepsState() const
{
    const QWidget *focused = QApplication::focusWidget();
    // isHidden rather than isVisible: an opened advanced section still counts while the card
    // itself is hidden or off screen. m_jsonSheet is a QPointer, so it turns null once the
    // self-deleting sheet closes.
    return (focused && isAncestorOf(focused)) || m_tries->isBusy() || m_tries->result() ||
           (m_advanced && !m_advanced->isHidden()) || m_jsonSheet || holdsAnOpenWindow(this);
}

void ControlCard::setInputs(const Inputs &inputs)
{
    showInputs(inputs, false);
}

void ControlCard::showInputs(const Inputs &inputs, bool first)
{
    // Nothing to do when the inputs are equal. The comparison includes row.id, so inputs that
    // differ only by id still pass and redraw.
    if (!first && inputs == m_inputs)
        return;
    const bool controlChanged = first || inputs.row.control != m_inputs.row.control;
    const bool editableChanged = first || inputs.editable != m_inputs.editable;
    const bool problemsChanged = first || inputs.problems != m_inputs.problems;
    // The card keeps its own row id whatever the inputs carry. For example, inputs naming another
    // row leave rowID() unchanged, so edits still go to the card's row.
    const QUuid rowID = m_inputs.row.id;
    m_inputs = inputs;
    m_inputs.row.id = rowID;
    // The header is redrawn on every change that got past the check, since its title, icon and
    // state line come from the row.
    refreshHeader();
    // The chips depend on the control and on whether they may be edited, so only those two changes
    // rebuild the sentence.
    if (controlChanged || editableChanged)
        rebuildSentence();
    if (problemsChanged) {
        // The fill first: the problems take their colours against it.
        shareFill();
        m_problems->setProblems(m_inputs.problems);
        update();
    }
    // A hidden section is left alone: toggleAdvanced hands it the current control when it next
    // opens.
    if (controlChanged && m_advanced && !m_advanced->isHidden())
        m_advanced->showControl(control());
    m_badgeButton->setToolTip(inputs.editable ? tr("Rename and change icon") : QString());
    m_moreButton->setEnabled(inputs.editable);
    // The name uses the raw title, which is empty for an untitled action.
    m_moreButton->setAccessibleName(tr("More for %1").arg(control().title));
    refreshTryControl();
}

// The sentence's pieces come from the client's catalog and host info, so a host change rebuilds
// them even when the row is unchanged.
void ControlCard::hostChanged()
{
    rebuildSentence();
    refreshHeader();
    refreshTryControl();
}

QString ControlCard::titleText() const
{
    return m_title->text();
}

QString ControlCard::stateText() const
{
    return m_state->text();
}

QList<Chip *> ControlCard::chips() const
{
    return m_sentence->chips();
}

QStringList ControlCard::sentenceTexts() const
{
    return m_sentence->texts();
}

void ControlCard::refreshHeader()
{
    m_badge->set(control().icon, control().type);
    const bool untitled = control().title.isEmpty();
    m_title->setText(untitled ? tr("Untitled") : control().title);
    applyTone(m_title, untitled ? StatusTone::secondary : StatusTone::none);
    // The live state may be empty when the host reports none for this id; CardStateLine gets it as
    // it is.
    m_state->setText(CardStateLine::text(m_inputs.row, m_live.state(control().id)));
}

void ControlCard::rebuildSentence()
{
    const DeckEditorClient &client = m_model.client();
    // The binding holds the card by QPointer. A chip popover that outlives the card then reads a
    // default Control and drops its edits instead of touching a deleted card.
    const QPointer<ControlCard> card(this);
    const EditBinding<Control> binding{[card] { return card ? card->control() : Control(); },
                                       [card](const Control &changed) {
                                           if (card)
                                               card->edit(changed);
                                       }};
    m_sentence->setPieces(
        ActionSentence::pieces(control(), client.catalog(), client.hostInfo()), m_inputs.editable,
        [this, binding](Chip *chip, ActionSentence::Part part) {
            ChipPopovers::attach(chip, part, binding, m_model.client());
        });
}

void ControlCard::refreshTryControl()
{
    const DeckEditorClient &client = m_model.client();
    const QString host = client.hostName();
    const ControlType type = control().type;
    // While a try runs the symbol is an hourglass. A metric always shows the refresh symbol and
    // its own help, busy or not.
    QString symbol = m_tries->isBusy() ? QStringLiteral("hourglass") : QStringLiteral("play.fill");
    QString help = tr("Try it on %1").arg(host);
    if (type == ControlType::metric) {
        symbol = QStringLiteral("arrow.clockwise");
        help = tr("Check the value now");
    }
    m_try->setIcon(SymbolIcons::icon(symbol));
    // The chosen symbol is kept as a property so it can be read back from the button.
    m_try->setProperty("symbol", symbol);
    m_try->setToolTip(TextFit::tipText(help)); // the host's name is outside text
    m_try->setAccessibleName(help);
    // TryControl is refreshed last, after the button's icon and texts are set.
    m_tryControl->refresh();
}

QMenu *ControlCard::moreMenu()
{
    // Made once and parented to the card, so holdsAnOpenWindow finds it while it is open.
    if (!m_more)
        m_more = new CardMenu(this, m_model, m_live);
    return m_more;
}

QMenu *ControlCard::tryMenu()
{
    if (!m_tryMenu) {
        m_tryMenu = new QMenu(this);
        const std::pair<QString, ActionTry::Part> entries[] = {
            {tr("Try Turning On"), ActionTry::Part::onAction},
            {tr("Try Turning Off"), ActionTry::Part::offAction},
            {tr("Check Whether It's On"), ActionTry::Part::statusCheck}};
        for (const auto &[text, entryPart] : entries) {
            // Copied into a plain variable so the lambdas capture a value rather than a structured
            // binding.
            const ActionTry::Part part = entryPart;
            QAction *entry = m_tryMenu->addAction(text, this, [this, part] { tryIt(part); });
            // Each entry is re-enabled every time the menu is about to show, so it follows the
            // current control and whatever ActionTry now allows.
            connect(m_tryMenu, &QMenu::aboutToShow, entry, [this, entry, part] {
                entry->setEnabled(m_tries->mayTry(ActionTry::target(control(), part)));
            });
        }
    }
    return m_tryMenu;
}

void ControlCard::showRename()
{
    // Does nothing on a read-only card, or while the QPointer still points at a rename popover.
    if (!m_inputs.editable || m_renamePopover)
        return;
    auto *content = new RenamePopover(control().title, control().icon.value_or(QString()));
    connect(content, &RenamePopover::titleEdited, this, [this](const QString &title) {
        // Each edit copies the current control and changes one field, so a title edit and an icon
        // pick never undo each other.
        Control changed = control();
        changed.title = title;
        edit(changed);
    });
    connect(content, &RenamePopover::iconPicked, this, [this](const QString &icon) {
        Control changed = control();
        changed.icon = icon;
        edit(changed);
    });
    // Anchored to the badge button, so the popover is a descendant of the card and counts in
    // keepsState.
    m_renamePopover = new Popover(m_badgeButton, content);
    m_renamePopover->showBy(Popover::Side::trailing);
}

void ControlCard::toggleAdvanced()
{
    // Worked out before the section exists: with no section yet, show is true.
    const bool show = !m_advanced || m_advanced->isHidden();
    if (!m_advanced) {
        // Made on first use: most cards never open it, and a large deck shows many cards.
        m_advanced = new AdvancedSection(this);
        // The gap is added once, together with the section, so repeated toggles never stack
        // spacing.
        m_column->addSpacing(advancedGap);
        m_column->addWidget(m_advanced);
        connect(m_advanced, &AdvancedSection::edited, this, &ControlCard::edit);
        connect(m_advanced, &AdvancedSection::editAsJSON, this, &ControlCard::showJSON);
        // The new section must take the card's fill as its window colour.
        shareFill();
    }
    // Handed the current control only when opening, so a section that was closed meanwhile shows
    // the latest values.
    if (show)
        m_advanced->showControl(control());
    m_advanced->setVisible(show);
}

void ControlCard::showJSON()
{
    // One sheet per card at a time.
    if (m_jsonSheet)
        return;
    // The sheet is parented to the card's window, so it sits over the whole editor window rather
    // than over the card.
    m_jsonSheet = ControlJSONSheet::open(m_model, rowID(), control(), window());
}

QColor ControlCard::fill() const
{
    const QPalette &pal = palette();
    // A card with problems is filled with the orange status fill at 5% opacity; otherwise it uses
    // the palette's Base colour.
    return !m_inputs.problems.isEmpty()
               ? ReadablePalette::withAlpha(statusFill(StatusTone::orange, pal), problemFillAlpha)
               : pal.color(QPalette::Base);
}

void ControlCard::shareFill()
{
    // What the card holds sees its fill as its window, so that what chooses its colours against
    // the window (the chips' words, a try's result, the link, the focus ring) chooses them
    // against the card.
    QPalette own;
    // For each colour group, the fill is composited over that group's window colour to give an
    // opaque colour. For example, a 5% orange fill over a white window comes out almost white with
    // a trace of orange.
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        own.setColor(group, QPalette::Window,
                     ReadablePalette::shownOver(fill(), palette().color(group, QPalette::Window)));
    // The result and the advanced section exist only once made, hence the null check. Only the
    // Window role is set, so the other roles still come from the parent.
    for (QWidget *part :
         std::initializer_list<QWidget *>{m_sentence, m_problems, m_result, m_advanced}) {
        if (part)
            part->setPalette(own);
    }
}

void ControlCard::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    // A palette change alters the window colour the fill is composited over, so the shared colour
    // is worked out again.
    if (event->type() == QEvent::PaletteChange)
        shareFill();
}

void ControlCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    const bool problem = !m_inputs.problems.isEmpty();
    const QColor orange = statusColor(StatusTone::orange, pal);
    const QColor fill = this->fill();
    const QColor border =
        problem ? ReadablePalette::withAlpha(orange, problemBorderAlpha)
                : ReadablePalette::withAlpha(statusColor(StatusTone::secondary, pal), borderAlpha);
    QPainterPath shape;
    // Inset by half a pixel so the 1-pixel border lies on pixel centres and is not clipped at the
    // widget's edges.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cardCornerRadius,
                         cardCornerRadius);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(border, 1));
    // The border is stroked after the fill so the fill does not cover it.
    painter.drawPath(shape);
}

void ControlCard::edit(const Control &changed)
{
    // The whole control is written for the card's row id, never for a position in the list.
    m_model.setControl(rowID(), changed);
}

void ControlCard::tryIt(ActionTry::Part part)
{
    m_tries->run(ActionTry::target(control(), part));
}

void ControlCard::showTryResult()
{
    // A try that finished without a result leaves the card as it is.
    const std::optional<ClientTestOutcome> &outcome = m_tries->result();
    if (!outcome)
        return;
    if (!m_result) {
        m_result = new TestResultLabel(*outcome, this);
        // Placed directly below the problems, above the advanced section if one was added.
        m_column->insertWidget(m_column->indexOf(m_problems) + 1, m_result);
        // The new label must choose its colours against the card's fill.
        shareFill();
    }
    // Also run on the first result, so every outcome, first or later, takes the same path.
    m_result->setOutcome(*outcome);
    m_result->show();
    // Emitted only once the result is on screen.
    emit tried();
}

} // namespace Quorvel
