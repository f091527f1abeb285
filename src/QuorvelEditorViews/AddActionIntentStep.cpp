/*
 * Builds the sheet's first step: a two-column grid of push-button tiles, one for each kind in
 * AddActionIntent::all, and below it a row of idea buttons made from the flow's ideas and host
 * name. A tile calls flow().chooseIntent and an idea button calls flow().chooseIdea. Each tile
 * registers a refresher closure at construction. refresh() runs all of them to update subtitles
 * and heights, then compares the ideas and host name with the pair last shown and rebuilds the
 * ideas row only when they differ.
 */
#include "QuorvelEditorViews/AddActionIntentStep.h"

#include "QuorvelClientUI/Editor/AddActionFlow.h"
#include "QuorvelEditorViews/ControlBadge.h"
#include "QuorvelEditorViews/RetiredWidget.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/ShownText.h"
#include "QuorvelWidgets/SymbolIcons.h"

#include <QGridLayout>
#include <QPushButton>

namespace Quorvel {

namespace {

constexpr int tileGridSpacing = 12;
constexpr int tilePadding = 14;
constexpr int tileMinHeight = 86;
constexpr int tileBadgeSize = 36;
constexpr int tileTextSpacing = 3;
constexpr int ideasSpacing = 8;

} // namespace

AddActionIntentStep::AddActionIntentStep(AddActionFlow &flow, QWidget *parent)
    : AddActionStep(flow, parent)
{
    QVBoxLayout *layout = titledColumn(tr("What should this action do?"), intentSpacing);
    auto *grid = new QGridLayout;
    grid->setSpacing(tileGridSpacing);
    int index = 0;
    for (const AddActionIntent::Kind intent : AddActionIntent::all) {
        QWidget *card = tile(intent);
        // Two columns filled row by row: the tile at index 3 lands in row 1, column 1, and index 4
        // starts row 2.
        grid->addWidget(card, index / 2, index % 2);
        // The first tile in AddActionIntent::all gets the step's first field.
        if (index == 0)
            setFirstField(card);
        ++index;
    }
    layout->addLayout(grid);
    // The ideas come from what the host offers, so they are made again whenever that changes.
    m_ideasHolder = new QWidget(this);
    // Gives the holder a zero-spaced column layout. refresh() later adds the ideas row through
    // m_ideasHolder->layout(), so that layout must exist before the first refresh.
    column(m_ideasHolder, 0);
    layout->addWidget(m_ideasHolder);
    layout->addStretch(1);
}

QWidget *AddActionIntentStep::tile(AddActionIntent::Kind intent)
{
    auto *card = new QPushButton(this);
    card->setObjectName(AddActionIntent::rawValue(intent));
    card->setAccessibleName(AddActionIntent::title(intent));
    // Keeps a focused tile from becoming the dialog's default button, which Enter would press.
    card->setAutoDefault(false);
    card->setMinimumHeight(tileMinHeight);
    // As tall as its title and description wrap to at its width: a push button's own policy
    // keeps it at the height of its label, and a long description was cut mid-line.
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(tilePadding, tilePadding, tilePadding, tilePadding);
    row->setSpacing(detailSpacing);
    row->addWidget(new ControlBadge(AddActionIntent::symbol(intent),
                                    AddActionIntent::badgeType(intent), tileBadgeSize, card),
                   0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(tileTextSpacing);
    auto *title =
        new PlainLabel(AddActionIntent::title(intent), TextStyle::body, StatusTone::none, card);
    title->setObjectName(QStringLiteral("title"));
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    // At a large font the title takes two lines rather than being cut ("Turn an app on and…")
    // above an empty second line.
    title->setWrapping();
    auto *subtitle =
        new PlainLabel(flow().subtitle(intent), TextStyle::caption, StatusTone::secondary, card);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    subtitle->setWrapping();
    // The subtitle comes from the flow and can change after construction. New text can wrap to a
    // different number of lines, so the minimum height is worked out again each time the text
    // changes.
    m_tileRefreshers.push_back([this, subtitle, intent, card, row] {
        subtitle->setText(flow().subtitle(intent));
        card->setMinimumHeight(std::max(tileMinHeight, row->sizeHint().height()));
    });
    texts->addWidget(title);
    texts->addWidget(subtitle);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    // Every label and badge inside the tile lets mouse events through, so a click anywhere on the
    // tile reaches the QPushButton and fires clicked.
    for (QWidget *child : card->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The tile grows past the floor when its wrapped texts need more room. A layout hint of 110
    // gives a minimum of 110; a hint of 70 keeps it at 86.
    card->setMinimumHeight(std::max(tileMinHeight, row->sizeHint().height()));
    // The lambda runs in the flow's context, with &flow() as the context object, and captures the
    // kind by value for its tile.
    connect(card, &QPushButton::clicked, &flow(), [this, intent] { flow().chooseIntent(intent); });
    return card;
}

void AddActionIntentStep::refresh()
{
    for (const std::function<void()> &refresher : m_tileRefreshers)
        refresher();
    // The pair is compared whole, so a change of host name alone also rebuilds the row, because
    // the row's caption names the host.
    std::pair<std::vector<DeckIdeas::Idea>, QString> current{flow().ideas(), flow().hostName()};
    // m_shownIdeas starts empty, and an empty optional never equals a pair, so the first refresh
    // always builds the row.
    if (m_shownIdeas == current)
        return;
    m_shownIdeas = current;
    // The old row is found by its "ideas" object name among the holder's direct children only, so
    // nested widgets with that name are never taken.
    retireWidget(
        m_ideasHolder->findChild<QWidget *>(QStringLiteral("ideas"), Qt::FindDirectChildrenOnly));
    // With no ideas the holder is hidden, so it takes no room under the grid.
    m_ideasHolder->setVisible(!current.first.empty());
    if (!current.first.empty())
        m_ideasHolder->layout()->addWidget(ideasRow(current.first, m_ideasHolder));
}

QWidget *AddActionIntentStep::ideasRow(const std::vector<DeckIdeas::Idea> &ideas, QWidget *parent)
{
    auto *ideasBox = new QWidget(parent);
    ideasBox->setObjectName(QStringLiteral("ideas"));
    QVBoxLayout *ideasLayout = column(ideasBox, ideasSpacing);
    ideasLayout->addWidget(new PlainLabel(tr("Ideas from what's on %1").arg(flow().hostName()),
                                          TextStyle::caption, StatusTone::secondary, ideasBox));
    auto *row = new QHBoxLayout;
    row->setSpacing(ideasSpacing);
    for (const DeckIdeas::Idea &idea : ideas) {
        auto *button = new QPushButton(
            SymbolIcons::icon(idea.control.icon.value_or(QStringLiteral("sparkles"))),
            ShownText::forButton(idea.label), ideasBox);
        button->setObjectName(QStringLiteral("idea"));
        button->setProperty("ideaID", idea.id);
        button->setAutoDefault(false);
        // The idea is captured by value. The button keeps its own copy even after refresh replaces
        // m_shownIdeas with a new vector.
        connect(button, &QPushButton::clicked, &flow(), [this, idea] { flow().chooseIdea(idea); });
        row->addWidget(button);
    }
    // The stretch keeps the idea buttons packed to the left rather than spread across the row.
    row->addStretch(1);
    ideasLayout->addLayout(row);
    return ideasBox;
}

} // namespace Quorvel
