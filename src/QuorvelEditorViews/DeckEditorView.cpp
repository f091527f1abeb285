/*
 * Assembles the deck editor from top to bottom: header, divider, banners, the card list with its
 * empty-deck view, divider, footer. Most accessors pass straight through to those parts. A model
 * change, or a change of the client's catalog, host info or status, calls refresh. refresh redraws
 * the header, banners, empty view and footer, and then opens the whole-deck JSON sheet if the
 * model asks for it.
 */
#include "QuorvelEditorViews/DeckEditorView.h"

#include "QuorvelClientUI/Editor/DeckEditorModel.h"
#include "QuorvelEditorViews/AddActionPresenter.h"
#include "QuorvelEditorViews/CardList.h"
#include "QuorvelEditorViews/EditorBanners.h"
#include "QuorvelEditorViews/EditorFooter.h"
#include "QuorvelEditorViews/EditorHeader.h"
#include "QuorvelEditorViews/EmptyDeckView.h"
#include "QuorvelEditorViews/JSONEditor.h"
#include "QuorvelWidgets/Divider.h"

#include <QVBoxLayout>

namespace Quorvel {

DeckEditorView::DeckEditorView(DeckEditorModel &model, LiveStates &live, QWidget *parent)
    : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("deckEditor"));
    setMinimumSize(minimumWidth, minimumHeight);
    // The view fills its own background with the Window role, so none of the parent shows through
    // between its parts.
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_header = new EditorHeader(m_model, this);
    outer->addWidget(m_header);
    outer->addWidget(new Divider(this));
    // The banners stay above the scrolled cards: each says why something can't be done (saved,
    // edited, tried), and that must stay in sight however far the cards are scrolled.
    m_banners = new EditorBanners(m_model, this);
    outer->addWidget(m_banners);
    m_emptyDeck = new EmptyDeckView(m_model, this);
    // Made before this view ties itself to the model: the cards follow a change first.
    m_cards = new CardList(m_model, live, m_emptyDeck, this);
    outer->addWidget(m_cards, 1);
    auto *presenter = new AddActionPresenter(m_model, this);
    // Queued, so the card list handles the new action once control returns to the event loop,
    // after every direct receiver has handled the model's change.
    connect(presenter, &AddActionPresenter::added, m_cards, &CardList::showAdded,
            Qt::QueuedConnection);
    outer->addWidget(new Divider(this));
    m_footer = new EditorFooter(m_model, this);
    outer->addWidget(m_footer);

    // Rows that change are told of by both signals: the second draws them.
    connect(&m_model, &DeckEditorModel::changed, this, &DeckEditorView::refresh);
    DeckEditorClient &client = m_model.client();
    // These three client signals all feed the same refresh.
    for (auto signal : {&DeckEditorClient::catalogChanged, &DeckEditorClient::hostInfoChanged,
                        &DeckEditorClient::statusChanged})
        connect(&client, signal, this, &DeckEditorView::refresh);
    // The first refresh draws the parts without waiting for a signal.
    refresh();
}

QString DeckEditorView::titleText() const
{
    return m_header->titleText();
}

QString DeckEditorView::subtitleText() const
{
    return m_header->subtitleText();
}

QString DeckEditorView::footerText() const
{
    return m_footer->text();
}

QPushButton *DeckEditorView::saveButton() const
{
    return m_footer->saveButton();
}

QPushButton *DeckEditorView::discardButton() const
{
    return m_footer->discardButton();
}

QPushButton *DeckEditorView::addButton() const
{
    return m_header->addButton();
}

QAction *DeckEditorView::saveAction() const
{
    return m_footer->saveAction();
}

QAction *DeckEditorView::renameAction() const
{
    return m_header->renameAction();
}

QMenu *DeckEditorView::moreMenu() const
{
    return m_header->moreMenu();
}

QLineEdit *DeckEditorView::titleField() const
{
    return m_header->titleField();
}

DeckTitleButton *DeckEditorView::titleButton() const
{
    return m_header->titleButton();
}

void DeckEditorView::offerPairingRetry(std::function<void()> retry)
{
    m_banners->offerPairingRetry(std::move(retry));
}

QList<ControlCard *> DeckEditorView::cards() const
{
    return m_cards->cards();
}

ControlCard *DeckEditorView::card(const QUuid &rowID) const
{
    return m_cards->card(rowID);
}

bool DeckEditorView::isShowingEmptyDeck() const
{
    // Visibility relative to this view, so the answer holds even while the view itself is not
    // shown.
    return m_emptyDeck->isVisibleTo(this);
}

QList<QPushButton *> DeckEditorView::ideaButtons() const
{
    return m_emptyDeck->ideaButtons();
}

void DeckEditorView::beginEditingName()
{
    m_header->beginEditingName();
}

void DeckEditorView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The model is told each time the view is shown, not only the first time.
    m_model.appear();
}

void DeckEditorView::refresh()
{
    m_header->refresh();
    m_banners->refresh();
    m_emptyDeck->refresh();
    m_footer->refresh();
    // The sheet check runs last, after the other parts show the model's current state.
    refreshSheet();
}

void DeckEditorView::refreshSheet()
{
    // Opens only when the model asks and no sheet is already recorded in m_deckSheet, so repeated
    // refreshes never stack sheets.
    if (!m_model.showDeckJSON() || m_deckSheet)
        return;
    auto *sheet = new JSONEditor(tr("Edit all actions as JSON"), this);
    sheet->setObjectName(QStringLiteral("deckJSONSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setText(m_model.deckJSONText());
    sheet->setApply([this, sheet] {
        // On success the sheet closes; on failure the error stays shown with the text, so it can
        // be corrected.
        const std::optional<QString> error = m_model.applyDeckJSON(sheet->text());
        sheet->setError(error);
        if (!error)
            sheet->accept();
    });
    // Dismissing the sheet tells the model, so it can drop its request to show the deck JSON.
    connect(sheet, &JSONEditor::rejected, &m_model, &DeckEditorModel::cancelDeckJSON);
    m_deckSheet = sheet;
    sheet->open();
}

} // namespace Quorvel
