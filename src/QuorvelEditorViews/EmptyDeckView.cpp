/*
 * Builds the panel shown for a deck with no actions: an icon, a title naming the host, a fixed
 * explanation, Add Action, and a card of suggested actions drawn from the host's catalog. The
 * constructor builds the fixed parts once, leaving the title, caption and ideas empty. refresh
 * hides the whole view unless the model reports an empty deck; otherwise it fills in the host's
 * name, sets whether Add is enabled and rebuilds the ideas. Every Add button calls the model's
 * startAdding: the main one with no argument, and each idea's with that idea's control as its
 * preset.
 */
#include "QuorvelEditorViews/EmptyDeckView.h"

#include "QuorvelClientUI/Editor/DeckEditorModel.h"
#include "QuorvelClientUI/Editor/DeckIdeas.h"
#include "QuorvelEditorViews/Banner.h"
#include "QuorvelEditorViews/ControlBadge.h"
#include "QuorvelWidgets/Divider.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/ProminentButton.h"
#include "QuorvelWidgets/SymbolPicture.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

constexpr int deckEmptySpacing = 22;
constexpr int emptyVertical = 30;
constexpr int introSpacing = 10;
constexpr int introIconSide = 30;
constexpr int introIconFrame = 60;
constexpr int introTextWidth = 440;
constexpr int deckIdeasSpacing = 8;
constexpr int ideasWidth = 520;
constexpr int ideaSpacing = 12;
constexpr int ideaBadgeSize = 30;

} // namespace

EmptyDeckView::EmptyDeckView(DeckEditorModel &model, QWidget *parent)
    : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("emptyDeck"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, emptyVertical, 0, emptyVertical);
    layout->setSpacing(deckEmptySpacing);
    auto *intro = new QVBoxLayout;
    intro->setSpacing(introSpacing);
    // A quietly tinted Banner serves as the square frame around the symbol.
    auto *icon = new Banner(StatusTone::secondary, Banner::quietTint, this);
    icon->setFixedSize(introIconFrame, introIconFrame);
    auto *iconLayout = new QVBoxLayout(icon);
    auto *iconLabel = new SymbolPicture(QStringLiteral("square.grid.2x2"), introIconSide, icon);
    iconLayout->addWidget(iconLabel, 0, Qt::AlignCenter);
    intro->addWidget(icon, 0, Qt::AlignHCenter);
    m_title = new PlainLabel(QString(), TextStyle::title, StatusTone::none, this);
    m_title->setAlignment(Qt::AlignHCenter);
    intro->addWidget(m_title, 0, Qt::AlignHCenter);
    auto *text = new PlainLabel(tr("Actions are the buttons, switches, and readouts that show up "
                                   "on your devices. Start with one of these, or build your own."),
                                TextStyle::body, StatusTone::secondary, this);
    text->setWrapping();
    text->setAlignment(Qt::AlignHCenter);
    // A fixed text in a centred column: its lines are known once, at its one width.
    text->setFixedWidth(introTextWidth);
    text->setMinimumHeight(text->heightForWidth(introTextWidth));
    intro->addWidget(text, 0, Qt::AlignHCenter);
    m_add = new ProminentButton(tr("Add Action"), this);
    // Not auto-default, so having the focus in a dialog does not make it the button that Enter
    // presses.
    m_add->setAutoDefault(false);
    connect(m_add, &QPushButton::clicked, this, [this] { m_model.startAdding(); });
    intro->addWidget(m_add, 0, Qt::AlignHCenter);
    layout->addLayout(intro);

    // The ideas column has a fixed width and is centred, matching the intro text above it.
    m_ideas = new QWidget(this);
    m_ideas->setFixedWidth(ideasWidth);
    auto *ideasLayout = new QVBoxLayout(m_ideas);
    ideasLayout->setContentsMargins(0, 0, 0, 0);
    ideasLayout->setSpacing(deckIdeasSpacing);
    m_ideasCaption = new PlainLabel(QString(), TextStyle::caption, StatusTone::secondary, m_ideas);
    ideasLayout->addWidget(m_ideasCaption);
    auto *card = new QFrame(m_ideas);
    card->setFrameShape(QFrame::StyledPanel);
    card->setBackgroundRole(QPalette::Base);
    card->setAutoFillBackground(true);
    // Rows and dividers go straight into this layout with no margins or spacing, so each divider
    // sits flush between two rows inside the card.
    m_ideasList = new QVBoxLayout(card);
    m_ideasList->setContentsMargins(0, 0, 0, 0);
    m_ideasList->setSpacing(0);
    ideasLayout->addWidget(card);
    layout->addWidget(m_ideas, 0, Qt::AlignHCenter);
}

void EmptyDeckView::refresh()
{
    // Before the host's deck arrives nothing is known of its actions: neither list nor emptiness.
    const bool empty = m_model.showsEmptyDeck();
    setVisible(empty);
    if (!empty)
        return;
    // The host's name goes into both the title and the caption, so both follow a rename of the
    // host on the next refresh.
    const QString host = m_model.client().hostName();
    m_title->setText(tr("%1 doesn't have any actions yet").arg(host));
    // Add stays visible but is disabled while the deck cannot be edited; the ideas' Add buttons
    // follow the same rule in makeIdeas.
    m_add->setEnabled(m_model.client().canEditDeck());
    m_ideasCaption->setText(tr("Suggested from what's on %1").arg(host));
    // The ideas are rebuilt on every refresh while the deck is empty, so they follow changes in
    // the host's catalog.
    makeIdeas();
}

void EmptyDeckView::makeIdeas()
{
    // deleteLater keeps an old row alive until control returns to the event loop, so a rebuild
    // started while one of its Add buttons is still handling a click does not destroy that button
    // underneath it. hide makes the row disappear at once.
    while (QLayoutItem *item = m_ideasList->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const bool editable = m_model.client().canEditDeck();
    const std::vector<DeckIdeas::Idea> ideas = DeckIdeas::ideas(m_model.client().catalog(), {});
    // With no ideas, the caption and the card are hidden together.
    m_ideas->setVisible(!ideas.empty());
    for (size_t i = 0; i < ideas.size(); ++i) {
        const DeckIdeas::Idea &idea = ideas.at(i);
        // The row has no parent yet; adding it to m_ideasList makes it a child of the card.
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(ideaSpacing, ideaSpacing, ideaSpacing, ideaSpacing);
        layout->setSpacing(ideaSpacing);
        layout->addWidget(
            new ControlBadge(idea.control.icon, idea.control.type, ideaBadgeSize, row));
        auto *label = new PlainLabel(idea.label, TextStyle::body, StatusTone::none, row);
        QFont medium = label->font();
        medium.setWeight(QFont::Medium);
        label->setFont(medium);
        layout->addWidget(label, 1);
        auto *add = new QPushButton(tr("Add"), row);
        add->setObjectName(QStringLiteral("addIdea"));
        add->setAutoDefault(false);
        add->setEnabled(editable);
        // The control is copied into the lambda, so the button keeps its preset after the ideas
        // vector goes away.
        const Control preset = idea.control;
        connect(add, &QPushButton::clicked, this, [this, preset] { m_model.startAdding(preset); });
        layout->addWidget(add);
        m_ideasList->addWidget(row);
        // Dividers go only between rows: three ideas give two dividers.
        if (i + 1 < ideas.size())
            m_ideasList->addWidget(new Divider(m_ideas));
    }
}

QList<QPushButton *> EmptyDeckView::ideaButtons() const
{
    // Finds every descendant named "addIdea". The main Add Action button is never among them: it
    // has no such name and sits outside m_ideas.
    return m_ideas->findChildren<QPushButton *>(QStringLiteral("addIdea"));
}

} // namespace Quorvel
