#include "QuorvelEditorViews/ControlCard.h"

#include "QuorvelClientUI/ActionLink.h"
#include "QuorvelClientUI/Editor/DeckEditorModel.h"
#include "QuorvelEditorViews/AdvancedSection.h"
#include "QuorvelEditorViews/CardStateLine.h"
#include "QuorvelEditorViews/Chip.h"
#include "QuorvelEditorViews/ChipPopovers.h"
#include "QuorvelEditorViews/ControlBadge.h"
#include "QuorvelEditorViews/ControlJSONSheet.h"
#include "QuorvelEditorViews/FlowLayout.h"
#include "QuorvelEditorViews/JSONEditor.h"
#include "QuorvelEditorViews/LiveStates.h"
#include "QuorvelEditorViews/Popover.h"
#include "QuorvelEditorViews/RenamePopover.h"
#include "QuorvelEditorViews/TestResultLabel.h"
#include "QuorvelEditorViews/TitleLineLayout.h"
#include "QuorvelEditorViews/TryControl.h"
#include "QuorvelEditorViews/Words.h"
#include "QuorvelWidgets/ElidedLabel.h"
#include "QuorvelWidgets/FirstTabStop.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/ReadablePalette.h"
#include "QuorvelWidgets/SymbolIcons.h"
#include "QuorvelWidgets/SymbolLabel.h"
#include "QuorvelWidgets/TabChain.h"
#include "QuorvelWidgets/TextFit.h"

#include <QClipboard>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace Quorvel {

namespace {

constexpr int cardPartSpacing = 14;
constexpr int cardHorizontalPadding = 16;
constexpr int cardColumnSpacing = 6;
constexpr int titleSpacing = 10;
constexpr int trailingSpacing = 2;
constexpr int sentenceSpacing = 4;
constexpr int sentenceLineSpacing = 7;
constexpr int advancedGap = 6;
constexpr qreal cardCornerRadius = 14;
// Problem look: orange at 5% inside, 55% on the border; otherwise the secondary colour at 25%.
constexpr qreal problemFillAlpha = 0.05;
constexpr qreal problemBorderAlpha = 0.55;
constexpr qreal borderAlpha = 0.25;
constexpr int trySymbolSide = 16;

// The last control inside within that Tab reaches, in the order of its window's Tab chain.
QWidget *lastTabStop(QWidget *within)
{
    QWidget *window = within->window();
    QWidget *last = nullptr;
    for (QWidget *widget = window->nextInFocusChain(); widget && widget != window;
         widget = widget->nextInFocusChain()) {
        if (within->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) &&
            widget->isVisibleTo(window) && widget->isEnabled())
            last = widget;
    }
    return last;
}

// The sentence's box. Its flow layout wraps to its width, but it tells the boxes around it only a
// minimum height, set whenever its width changes: a column of many cards asking every sentence
// for its height at each width on every pass is what makes a large deck slow to show.
class SentenceBox : public QWidget {
public:
    using QWidget::QWidget;
    bool hasHeightForWidth() const override { return false; }
};

} // namespace

ControlCard::ControlCard(DeckEditorModel &model, LiveStates &live, const QUuid &rowID,
                         QWidget *parent, Building building)
    : QFrame(parent), m_model(model), m_live(live), m_rowID(rowID),
      m_tries(new ActionTry(model.client(), this))
{
    setObjectName(QStringLiteral("controlCard"));
    connect(&m_live, &LiveStates::stateChanged, this, [this](const QString &id) {
        if (m_built && (id.isEmpty() || id == control().id))
            refreshHeader();
    });
    if (building == Building::atOnce) {
        build();
        return;
    }
    // Until it is built the card keeps a card's room, and takes the focus only to hand it on to
    // its first control (or its last, reached backwards) once it has them.
    m_waiting = true;
    setMinimumHeight(leastHeight);
    setFocusPolicy(Qt::TabFocus);
}

void ControlCard::build()
{
    if (m_built)
        return;
    m_built = true;
    if (std::exchange(m_waiting, false)) {
        setFocusPolicy(Qt::NoFocus);
        setMinimumHeight(0);
    }
    m_badgeButton = new QToolButton(this);
    m_title = new ElidedLabel(QString(), TextStyle::title, StatusTone::none, Qt::ElideRight, this);
    m_state = new PlainLabel(QString(), TextStyle::caption, StatusTone::secondary, this);
    m_sentence = new SentenceBox(this);
    m_sentenceLayout = new FlowLayout(sentenceSpacing, sentenceLineSpacing, m_sentence);
    m_problems = new QWidget(this);
    m_try = new QToolButton(this);
    m_tryControl = new TryControl(m_try, *m_tries, [this] {
        std::vector<std::optional<ActionTry::Target>> targets;
        for (ActionTry::Part part : tryParts())
            targets.push_back(ActionTry::target(control(), part));
        return targets;
    });
    m_moreButton = new QToolButton(this);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(cardHorizontalPadding, verticalPadding, cardHorizontalPadding,
                            verticalPadding);
    row->setSpacing(cardPartSpacing);

    m_badgeButton->setAutoRaise(true);
    m_badgeButton->setFixedSize(badgeSize, badgeSize);
    m_badgeButton->setAccessibleName(tr("Rename and change icon"));
    m_badge = new ControlBadge(std::nullopt, ControlType::button, badgeSize, m_badgeButton);
    connect(m_badgeButton, &QToolButton::clicked, this, &ControlCard::showRename);
    row->addWidget(m_badgeButton, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    m_column = column;
    column->setSpacing(cardColumnSpacing);
    // The title first, the state beside it as far as it fits: a long title never widens the
    // card past the window, and a long value never squeezes the title away.
    auto *titleRow = new TitleLineLayout(titleSpacing);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_state->setObjectName(QStringLiteral("state"));
    column->addLayout(titleRow);
    titleRow->addWidget(m_title);
    titleRow->addWidget(m_state);
    m_sentence->setObjectName(QStringLiteral("sentence"));
    applyTextStyle(m_sentence, TextStyle::large);
    m_sentence->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    column->addWidget(m_sentence);
    m_problemsLayout = new QVBoxLayout(m_problems);
    m_problemsLayout->setContentsMargins(0, 0, 0, 0);
    m_problemsLayout->setSpacing(cardColumnSpacing);
    m_problems->hide();
    column->addWidget(m_problems);
    row->addLayout(column, 1);

    auto *trailing = new QHBoxLayout;
    trailing->setSpacing(trailingSpacing);
    m_try->setAutoRaise(true);
    m_try->setObjectName(QStringLiteral("try"));
    m_try->setIconSize(QSize(trySymbolSide, trySymbolSide));
    connect(m_tryControl, &TryControl::choose, this,
            [this] { tryMenu()->popup(m_try->mapToGlobal(QPoint(0, m_try->height()))); });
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

    m_sentence->installEventFilter(this);
    if (m_hasInputs)
        showInputs(m_inputs);
    // Widgets made inside a shown card wait to be shown until the events waiting are handled:
    // a card built as it comes into sight shows its controls in the same frame, and they come
    // into the window's Tab chain where the card's layouts put them before any key goes on.
    if (isVisible()) {
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide))
                child->show();
        }
        TabChain::followLayouts(this);
    }
}

void ControlCard::setPlaceholderHeight(int height)
{
    if (m_waiting)
        setMinimumHeight(height);
}

void ControlCard::focusInEvent(QFocusEvent *event)
{
    QFrame::focusInEvent(event);
    if (m_built)
        return;
    build();
    const bool backwards = event->reason() == Qt::BacktabFocusReason;
    if (QWidget *stop = backwards ? lastTabStop(this) : firstTabStop(this))
        stop->setFocus(event->reason());
}

bool ControlCard::eventFilter(QObject *watched, QEvent *event)
{
    // Measured again whenever its pieces change, not only its width: a rebuilt sentence's new
    // pieces show only after the rebuild (the flow counts hidden pieces as nothing), and their
    // showing asks the layout again.
    if (watched == m_sentence &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        fitSentence();
    return QFrame::eventFilter(watched, event);
}

void ControlCard::fitSentence()
{
    const int height = m_sentenceLayout->heightForWidth(m_sentence->width());
    if (m_sentence->minimumHeight() != height)
        m_sentence->setMinimumHeight(height);
}

void ControlCard::setInputs(const Inputs &inputs)
{
    if (m_built) {
        showInputs(inputs);
        return;
    }
    // The frame shows the problem look before the card is built.
    const bool lookChanged = !m_hasInputs || inputs.problems.isEmpty() != !hasProblemLook();
    m_inputs = inputs;
    m_hasInputs = true;
    if (lookChanged)
        update();
}

void ControlCard::showInputs(const Inputs &inputs)
{
    if (m_shown && inputs == m_inputs)
        return;
    const bool first = !m_shown;
    const bool controlChanged = first || inputs.row.control != m_inputs.row.control;
    const bool editableChanged = first || inputs.editable != m_inputs.editable;
    const bool problemsChanged = first || inputs.problems != m_inputs.problems;
    m_inputs = inputs;
    m_shown = true;
    refreshHeader();
    if (controlChanged || editableChanged)
        rebuildSentence();
    if (problemsChanged) {
        // The fill first: the problems take their colours against it.
        shareFill();
        rebuildProblems();
        update();
    }
    if (controlChanged && m_showAdvanced)
        m_advanced->showControl(control());
    m_badgeButton->setToolTip(inputs.editable ? tr("Rename and change icon") : QString());
    m_moreButton->setEnabled(inputs.editable);
    m_moreButton->setAccessibleName(tr("More for %1").arg(control().title));
    refreshTryControl();
}

void ControlCard::hostChanged()
{
    if (!m_built)
        return;
    rebuildSentence();
    refreshHeader();
    refreshTryControl();
}

QString ControlCard::titleText()
{
    build();
    return m_title->text();
}

QString ControlCard::stateText()
{
    build();
    return m_state->text();
}

QList<Chip *> ControlCard::chips()
{
    build();
    return m_sentence->findChildren<Chip *>(Qt::FindDirectChildrenOnly);
}

QToolButton *ControlCard::tryButton()
{
    build();
    return m_try;
}

QToolButton *ControlCard::moreButton()
{
    build();
    return m_moreButton;
}

QToolButton *ControlCard::badgeButton()
{
    build();
    return m_badgeButton;
}

QStringList ControlCard::sentenceTexts()
{
    build();
    QStringList texts;
    for (const ActionSentence::Piece &piece : m_pieces)
        texts.append(piece.text);
    return texts;
}

void ControlCard::refreshHeader()
{
    m_badge->set(control().icon, control().type);
    const bool untitled = control().title.isEmpty();
    m_title->setText(untitled ? tr("Untitled") : control().title);
    applyTone(m_title, untitled ? StatusTone::secondary : StatusTone::none);
    m_state->setText(CardStateLine::text(m_inputs.row, m_live.state(control().id)));
}

void ControlCard::rebuildSentence()
{
    const DeckEditorClient &client = m_model.client();
    const QList<ActionSentence::Piece> pieces =
        ActionSentence::pieces(control(), client.catalog(), client.hostInfo());
    const QList<Chip *> shown = m_sentence->findChildren<Chip *>(Qt::FindDirectChildrenOnly);
    const bool sameChips = std::all_of(shown.cbegin(), shown.cend(), [this](const Chip *chip) {
        return chip->isEditable() == m_inputs.editable;
    });
    // The leading pieces of the same shape are kept, their chips given the new words in place,
    // so that an open popover stays open: the type's chip leads every sentence, and its choice
    // changes only what follows it.
    qsizetype kept = 0;
    int keptItems = 0;
    if (sameChips) {
        qsizetype chipIndex = 0;
        while (kept < pieces.size() && kept < m_pieces.size()) {
            const ActionSentence::Piece &now = pieces.at(kept);
            const ActionSentence::Piece &before = m_pieces.at(kept);
            if (now.part != before.part || (!now.part && now.text != before.text))
                break;
            if (now.part)
                shown.at(chipIndex++)->setLabel(now.text, now.warning);
            keptItems += now.part ? 1 : int(Words::split(now.text).size());
            ++kept;
        }
    }
    m_sentenceLayout->truncate(keptItems);
    for (const ActionSentence::Piece &piece : pieces.sliced(kept)) {
        if (!piece.part) {
            Words::addTo(m_sentenceLayout, piece.text, m_sentence);
            continue;
        }
        auto *chip = new Chip(piece.text, m_inputs.editable, piece.warning, m_sentence);
        const QPointer<ControlCard> card(this);
        ChipPopovers::attach(chip, *piece.part,
                             {[card] { return card ? card->control() : Control(); },
                              [card](const Control &changed) {
                                  if (card)
                                      card->edit(changed);
                              }},
                             m_model.client());
        m_sentenceLayout->addWidget(chip, false);
    }
    m_pieces = pieces;
    fitSentence();
}

void ControlCard::rebuildProblems()
{
    while (QLayoutItem *item = m_problemsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString &problem : m_inputs.problems) {
        auto *label = new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), problem,
                                      TextStyle::caption, StatusTone::orange, m_problems);
        label->setObjectName(QStringLiteral("problem"));
        label->textLabel()->setWrapping();
        m_problemsLayout->addWidget(label);
    }
    m_problems->setVisible(!m_inputs.problems.isEmpty());
}

void ControlCard::refreshTryControl()
{
    if (!m_built)
        return;
    const DeckEditorClient &client = m_model.client();
    const QString host = client.hostName();
    const ControlType type = control().type;
    QString symbol = m_tries->isBusy() ? QStringLiteral("hourglass") : QStringLiteral("play.fill");
    QString help = tr("Try it on %1").arg(host);
    if (type == ControlType::metric) {
        symbol = QStringLiteral("arrow.clockwise");
        help = tr("Check the value now");
    }
    m_try->setIcon(SymbolIcons::icon(symbol));
    m_try->setProperty("symbol", symbol);
    m_try->setToolTip(TextFit::tipText(help)); // the host's name is outside text
    m_try->setAccessibleName(help);
    m_tryControl->refresh();
}

std::vector<ActionTry::Part> ControlCard::tryParts() const
{
    switch (control().type) {
    case ControlType::button:
        return {ActionTry::Part::action};
    case ControlType::metric:
        return {ActionTry::Part::statusCheck};
    case ControlType::toggle:
        return {ActionTry::Part::onAction, ActionTry::Part::offAction,
                ActionTry::Part::statusCheck};
    }
    return {};
}

QMenu *ControlCard::moreMenu()
{
    build();
    if (!m_more) {
        m_more = new QMenu(this);
        m_more->setToolTipsVisible(true);
        connect(m_more, &QMenu::aboutToShow, this, &ControlCard::buildMenu);
    }
    return m_more;
}

QMenu *ControlCard::tryMenu()
{
    build();
    if (!m_tryMenu) {
        m_tryMenu = new QMenu(this);
        const std::pair<QString, ActionTry::Part> entries[] = {
            {tr("Try Turning On"), ActionTry::Part::onAction},
            {tr("Try Turning Off"), ActionTry::Part::offAction},
            {tr("Check Whether It's On"), ActionTry::Part::statusCheck}};
        for (const auto &[text, entryPart] : entries) {
            const ActionTry::Part part = entryPart;
            QAction *entry = m_tryMenu->addAction(text, this, [this, part] { tryIt(part); });
            connect(m_tryMenu, &QMenu::aboutToShow, entry, [this, entry, part] {
                entry->setEnabled(m_tries->mayTry(ActionTry::target(control(), part)));
            });
        }
    }
    return m_tryMenu;
}

void ControlCard::buildMenu()
{
    m_more->clear();
    m_more->addAction(tr("Rename and Change Icon\u2026"), this, &ControlCard::showRename);
    const QUuid rowID = m_rowID;
    DeckEditorModel *model = &m_model;
    m_more->addAction(tr("Duplicate"), this, [model, rowID] { model->duplicateItem(rowID); });
    const QList<ActionLink::Offer> links = ActionLink::links(control());
    if (m_live.offersLinks() && !links.isEmpty()) {
        QMenu *copy = m_more->addMenu(tr("Copy Link"));
        // The help belongs to the menu's item, where the pointer rests before the submenu opens.
        copy->menuAction()->setToolTip(
            tr("A link that runs this action, for launchers and other apps"));
        for (const ActionLink::Offer &offer : links) {
            copy->addAction(offer.title, this, [this, offer] {
                ActionLink link = offer.link;
                link.action = control().id;
                QGuiApplication::clipboard()->setText(link.url().toString(QUrl::FullyEncoded));
            });
        }
    }
    m_more->addSeparator();
    QAction *up =
        m_more->addAction(tr("Move Up"), this, [model, rowID] { model->moveItem(rowID, -1); });
    up->setEnabled(m_inputs.canMoveUp);
    QAction *down =
        m_more->addAction(tr("Move Down"), this, [model, rowID] { model->moveItem(rowID, 1); });
    down->setEnabled(m_inputs.canMoveDown);
    m_more->addSeparator();
    m_more->addAction(m_showAdvanced ? tr("Hide Advanced") : tr("Advanced\u2026"), this,
                      &ControlCard::toggleAdvanced);
    m_more->addAction(tr("Edit as JSON\u2026"), this, &ControlCard::showJSON);
    m_more->addSeparator();
    m_more->addAction(tr("Remove Action"), this, [model, rowID] { model->removeItem(rowID); });
}

void ControlCard::showRename()
{
    if (!m_inputs.editable || m_renamePopover)
        return;
    build();
    auto *content = new RenamePopover(control().title, control().icon.value_or(QString()));
    connect(content, &RenamePopover::titleEdited, this, [this](const QString &title) {
        Control changed = control();
        changed.title = title;
        edit(changed);
    });
    connect(content, &RenamePopover::iconPicked, this, [this](const QString &icon) {
        Control changed = control();
        changed.icon = icon;
        edit(changed);
    });
    m_renamePopover = new Popover(m_badgeButton, content);
    m_renamePopover->showBy(Popover::Side::trailing);
}

void ControlCard::toggleAdvanced()
{
    build();
    m_showAdvanced = !m_showAdvanced;
    if (!m_advanced) {
        // Made on first use: most cards never open it, and a large deck shows many cards.
        m_advanced = new AdvancedSection(this);
        m_column->addSpacing(advancedGap);
        m_column->addWidget(m_advanced);
        connect(m_advanced, &AdvancedSection::edited, this, &ControlCard::edit);
        connect(m_advanced, &AdvancedSection::editAsJSON, this, &ControlCard::showJSON);
        shareFill();
    }
    if (m_showAdvanced)
        m_advanced->showControl(control());
    m_advanced->setVisible(m_showAdvanced);
}

void ControlCard::showJSON()
{
    if (m_jsonSheet)
        return;
    m_jsonSheet = ControlJSONSheet::open(m_model, m_rowID, control(), window());
}

QColor ControlCard::fill() const
{
    const QPalette &pal = palette();
    return hasProblemLook()
               ? ReadablePalette::withAlpha(statusFill(StatusTone::orange, pal), problemFillAlpha)
               : pal.color(QPalette::Base);
}

void ControlCard::shareFill()
{
    // What the card holds sees its fill as its window, so that what chooses its colours against
    // the window (the chips' words, a try's result, the link, the focus ring) chooses them
    // against the card.
    QPalette own;
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        own.setColor(group, QPalette::Window,
                     ReadablePalette::shownOver(fill(), palette().color(group, QPalette::Window)));
    for (QWidget *part :
         std::initializer_list<QWidget *>{m_sentence, m_problems, m_result, m_advanced}) {
        if (part)
            part->setPalette(own);
    }
}

void ControlCard::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        shareFill();
}

void ControlCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    const bool problem = hasProblemLook();
    const QColor orange = statusColor(StatusTone::orange, pal);
    const QColor fill = this->fill();
    const QColor border =
        problem ? ReadablePalette::withAlpha(orange, problemBorderAlpha)
                : ReadablePalette::withAlpha(statusColor(StatusTone::secondary, pal), borderAlpha);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cardCornerRadius,
                         cardCornerRadius);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(border, 1));
    painter.drawPath(shape);
}

void ControlCard::edit(const Control &changed)
{
    m_model.setControl(m_rowID, changed);
}

void ControlCard::tryIt(ActionTry::Part part)
{
    m_tries->run(ActionTry::target(control(), part));
}

void ControlCard::showTryResult()
{
    const std::optional<ClientTestOutcome> &outcome = m_tries->result();
    if (!outcome)
        return;
    build();
    if (!m_result) {
        m_result = new TestResultLabel(*outcome, this);
        m_column->insertWidget(m_column->indexOf(m_problems) + 1, m_result);
        shareFill();
    }
    m_result->setOutcome(*outcome);
    m_result->show();
    emit tried();
}

} // namespace Quorvel
