/*
 * Builds a card's menu anew each time it is about to open, from the inputs the card holds then.
 * Entries that change the deck call the model with the row's id taken at that moment. Entries
 * about the card's own view call the card. Link entries read the control's id only when chosen.
 * The card is the menu's parent, so the menu goes when the card does.
 */
#include "QuorvelEditorViews/CardMenu.h"

#include "QuorvelClientUI/ActionLink.h"
#include "QuorvelClientUI/Editor/DeckEditorModel.h"
#include "QuorvelEditorViews/AdvancedSection.h"
#include "QuorvelEditorViews/ControlCard.h"
#include "QuorvelEditorViews/LiveStates.h"

#include <QClipboard>
#include <QGuiApplication>

namespace Quorvel {

CardMenu::CardMenu(ControlCard *card, DeckEditorModel &model, LiveStates &live)
    : QMenu(card), m_card(card), m_model(model), m_live(live)
{
    setToolTipsVisible(true);
    // Filled on each opening, so the enabled moves and the Advanced label follow what the card
    // shows at that moment.
    connect(this, &QMenu::aboutToShow, this, &CardMenu::fill);
}

void CardMenu::fill()
{
    // Drops the entries of the last opening; without it each opening would add a second set.
    clear();
    const ControlCard::Inputs &shown = m_card->inputs();
    ControlCard *card = m_card;
    addAction(tr("Rename and Change Icon\u2026"), card, &ControlCard::showRename);
    const QUuid rowID = shown.row.id;
    DeckEditorModel *model = &m_model;
    // The row is named by id, not index, so the model finds it wherever it is when the entry is
    // chosen.
    addAction(tr("Duplicate"), this, [model, rowID] { model->duplicateItem(rowID); });
    const QList<ActionLink::Offer> links = ActionLink::links(shown.row.control);
    // The submenu comes only when links are offered at all and this control has at least one.
    if (m_live.offersLinks() && !links.isEmpty()) {
        QMenu *copy = addMenu(tr("Copy Link"));
        // The help belongs to the menu's item, where the pointer rests before the submenu opens.
        copy->menuAction()->setToolTip(
            tr("A link that runs this action, for launchers and other apps"));
        for (const ActionLink::Offer &offer : links) {
            copy->addAction(offer.title, this, [card, offer] {
                ActionLink link = offer.link;
                // The id is read when the entry is chosen, so the link names the control the card
                // holds then, not at fill time.
                link.action = card->inputs().row.control.id;
                QGuiApplication::clipboard()->setText(link.url().toString(QUrl::FullyEncoded));
            });
        }
    }
    addSeparator();
    QAction *up = addAction(tr("Move Up"), this, [model, rowID] { model->moveItem(rowID, -1); });
    up->setEnabled(shown.canMoveUp);
    QAction *down =
        addAction(tr("Move Down"), this, [model, rowID] { model->moveItem(rowID, 1); });
    down->setEnabled(shown.canMoveDown);
    addSeparator();
    // A card with no advanced section yet, or one hidden within the card, gets "Advanced…".
    const bool advancedShown =
        card->advancedSection() && card->advancedSection()->isVisibleTo(card);
    addAction(advancedShown ? tr("Hide Advanced") : tr("Advanced\u2026"), card,
              &ControlCard::toggleAdvanced);
    addAction(tr("Edit as JSON\u2026"), card, &ControlCard::showJSON);
    addSeparator();
    addAction(tr("Remove Action"), this, [model, rowID] { model->removeItem(rowID); });
}

} // namespace Quorvel
