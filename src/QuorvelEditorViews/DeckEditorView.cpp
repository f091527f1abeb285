#include "QuorvelEditorViews/DeckEditorView.h"

#include "QuorvelClientUI/Editor/DeckEditorModel.h"
#include "QuorvelEditorViews/AddActionPresenter.h"
#include "QuorvelEditorViews/CardList.h"
#include "QuorvelEditorViews/ChromeIcon.h"
#include "QuorvelEditorViews/DeckTitleButton.h"
#include "QuorvelEditorViews/EditorBanners.h"
#include "QuorvelEditorViews/EditorScreenText.h"
#include "QuorvelEditorViews/EmptyDeckView.h"
#include "QuorvelEditorViews/JSONEditor.h"
#include "QuorvelWidgets/Divider.h"
#include "QuorvelWidgets/HiddenTextNote.h"
#include "QuorvelWidgets/LineField.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/ProminentButton.h"
#include "QuorvelWidgets/ShownText.h"
#include "QuorvelWidgets/SymbolIcons.h"
#include "QuorvelWidgets/SymbolLabel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

constexpr int headerSpacing = 12;
constexpr int footerSpacing = 10;
constexpr int barHorizontal = 20;
constexpr int barVertical = 12;
constexpr int messageLines = 2;

} // namespace

DeckEditorView::DeckEditorView(DeckEditorModel &model, LiveStates &live, QWidget *parent)
    : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("deckEditor"));
    setMinimumSize(minimumWidth, minimumHeight);
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(makeHeader());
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
    connect(presenter, &AddActionPresenter::added, m_cards, &CardList::showAdded,
            Qt::QueuedConnection);
    outer->addWidget(new Divider(this));
    outer->addWidget(makeFooter());

    // Rows that change are told of by both signals: the second draws them.
    connect(&m_model, &DeckEditorModel::changed, this, &DeckEditorView::refresh);
    DeckEditorClient &client = m_model.client();
    for (auto signal : {&DeckEditorClient::catalogChanged, &DeckEditorClient::hostInfoChanged,
                        &DeckEditorClient::statusChanged})
        connect(&client, signal, this, &DeckEditorView::refresh);
    refresh();
}

QWidget *DeckEditorView::makeHeader()
{
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("editorHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(barHorizontal, barVertical, barHorizontal, barVertical);
    row->setSpacing(headerSpacing);
    auto *titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(1);
    m_titleStack = new QStackedWidget(header);
    m_titleButton = new DeckTitleButton(header);
    m_titleButton->setObjectName(QStringLiteral("titleButton"));
    connect(m_titleButton, &QPushButton::clicked, this, &DeckEditorView::beginEditingName);
    m_titleField = new LineField(header);
    m_titleField->setFrame(false);
    m_titleField->setPlaceholderText(tr("Title"));
    m_titleField->setObjectName(QStringLiteral("titleField"));
    applyTextStyle(m_titleField, TextStyle::title);
    connect(m_titleField, &QLineEdit::textEdited, &m_model, &DeckEditorModel::setDeckName);
    connect(m_titleField, &QLineEdit::returnPressed, this, &DeckEditorView::endEditingName);
    connect(m_titleField, &QLineEdit::editingFinished, this, &DeckEditorView::endEditingName);
    m_titleStack->addWidget(m_titleButton);
    m_titleStack->addWidget(m_titleField);
    m_titleStack->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    titleBlock->addWidget(m_titleStack, 0, Qt::AlignLeft);
    // While the title is edited: the field keeps the name as typed, the note shows what it hides.
    titleBlock->addWidget(new HiddenTextNote(m_titleField, header, HiddenTextNote::Holds::name));
    m_subtitle = new PlainLabel(QString(), TextStyle::caption, StatusTone::secondary, header);
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    titleBlock->addWidget(m_subtitle);
    row->addLayout(titleBlock);
    row->addStretch(1);

    m_add = new ProminentButton(chromeIcon(QStringLiteral("plus")), tr("Add Action"), header);
    m_add->setObjectName(QStringLiteral("addAction"));
    m_add->setAutoDefault(false);
    // Its words are the program's own and short: the deck's title beside it gives way ("+ Add …"
    // read beside a long title).
    m_add->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_add, &QPushButton::clicked, this, [this] { m_model.startAdding(); });
    row->addWidget(m_add);

    m_moreButton = new QToolButton(header);
    m_moreButton->setObjectName(QStringLiteral("editorMore"));
    m_moreButton->setIcon(SymbolIcons::icon(QStringLiteral("ellipsis.circle")));
    m_moreButton->setAccessibleName(tr("More"));
    m_moreButton->setAutoRaise(true);
    m_more = new QMenu(m_moreButton);
    connect(m_moreButton, &QToolButton::clicked, this, [this] {
        m_more->popup(m_moreButton->mapToGlobal(QPoint(0, m_moreButton->height())));
    });
    // The title takes no focus and shows no ring, as a title: the keyboard renames the deck
    // from here, or with its key anywhere in the window.
    m_renameAction = m_more->addAction(tr("Rename\u2026"), this, &DeckEditorView::renameByKeys);
    m_renameAction->setObjectName(QStringLiteral("renameDeck"));
    m_renameAction->setShortcut(Qt::Key_F2);
    m_renameAction->setShortcutContext(Qt::WindowShortcut);
    addAction(m_renameAction);
    m_jsonAction = m_more->addAction(tr("Edit All Actions as JSON\u2026"), &m_model,
                                     &DeckEditorModel::beginDeckJSON);
    m_reloadAction = m_more->addAction(QString(), &m_model, &DeckEditorModel::reloadFromHost);
    m_refreshAction = m_more->addAction(QString(), &m_model, &DeckEditorModel::requestCatalog);
    row->addWidget(m_moreButton);
    return header;
}

QWidget *DeckEditorView::makeFooter()
{
    auto *footer = new QWidget(this);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(barHorizontal, barVertical, barHorizontal, barVertical);
    row->setSpacing(footerSpacing);
    m_message =
        new SymbolLabel(QString(), QString(), TextStyle::callout, StatusTone::green, footer);
    m_message->setObjectName(QStringLiteral("saveMessage"));
    m_message->textLabel()->setWrapping(messageLines);
    m_summary = new PlainLabel(QString(), TextStyle::callout, StatusTone::secondary, footer);
    m_summary->setObjectName(QStringLiteral("summary"));
    row->addWidget(m_message, 1);
    row->addWidget(m_summary, 1);
    m_discard = new QPushButton(tr("Discard"), footer);
    m_discard->setAutoDefault(false);
    connect(m_discard, &QPushButton::clicked, &m_model, &DeckEditorModel::discardChanges);
    row->addWidget(m_discard);
    m_save = new ProminentButton(QString(), footer);
    m_save->setObjectName(QStringLiteral("save"));
    m_save->setAutoDefault(false);
    row->addWidget(m_save);
    m_saveAction = new QAction(this);
    m_saveAction->setShortcut(QKeySequence::Save);
    m_saveAction->setShortcutContext(Qt::WindowShortcut);
    addAction(m_saveAction);
    const auto save = [this] {
        if (m_model.canSave())
            m_model.save();
    };
    connect(m_saveAction, &QAction::triggered, this, save);
    connect(m_save, &QPushButton::clicked, this, save);
    return footer;
}

bool DeckEditorView::editable() const
{
    return m_model.client().canEditDeck();
}

QString DeckEditorView::titleText() const
{
    return m_titleButton->title();
}

void DeckEditorView::offerPairingRetry(std::function<void()> retry)
{
    m_banners->offerPairingRetry(std::move(retry));
}

QString DeckEditorView::subtitleText() const
{
    return m_subtitle->text();
}

QString DeckEditorView::footerText() const
{
    return m_message->isVisibleTo(this) ? m_message->text() : m_summary->text();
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
    return m_emptyDeck->isVisibleTo(this);
}

QList<QPushButton *> DeckEditorView::ideaButtons() const
{
    return m_emptyDeck->ideaButtons();
}

DeckEditorView::~DeckEditorView()
{
    m_titleField->disconnect(this);
}

void DeckEditorView::beginEditingName()
{
    if (!editable())
        return;
    m_titleField->setText(m_model.deckName());
    m_titleStack->setCurrentWidget(m_titleField);
    m_titleField->setFocus();
}

void DeckEditorView::renameByKeys()
{
    m_focusBeforeRename = focusWidget();
    beginEditingName();
}

void DeckEditorView::endEditingName()
{
    if (m_titleStack->currentWidget() != m_titleField)
        return;
    // Back where the keys were before the rename, not on whatever follows the hidden field.
    const bool hadFocus = m_titleField->hasFocus();
    m_titleStack->setCurrentWidget(m_titleButton);
    if (hadFocus && m_focusBeforeRename && m_focusBeforeRename->isVisible())
        m_focusBeforeRename->setFocus(Qt::OtherFocusReason);
    m_focusBeforeRename = nullptr;
    refresh();
}

void DeckEditorView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model.appear();
}

void DeckEditorView::refresh()
{
    const DeckEditorClient &client = m_model.client();
    const QString host = client.hostName();
    const bool canEdit = editable();
    const ClientConnectionStatus status = client.status();

    const QString name = m_model.deckName();
    m_titleButton->setTitle(name.isEmpty() ? tr("Untitled") : name, canEdit);
    m_titleButton->setToolTip(canEdit ? tr("Change the title your devices show") : QString());
    if (m_titleStack->currentWidget() == m_titleField && !m_titleField->hasFocus() &&
        m_titleField->text() != name)
        m_titleField->setText(name);
    m_subtitle->setText(
        EditorScreenText::subtitle(status, host, int(m_model.items().size()), canEdit));
    m_add->setEnabled(canEdit);
    m_renameAction->setEnabled(canEdit);
    m_jsonAction->setEnabled(canEdit);
    m_reloadAction->setText(ShownText::forButton(tr("Reload from %1").arg(host)));
    m_refreshAction->setText(ShownText::forButton(tr("Refresh %1's Apps and Shortcuts").arg(host)));
    m_refreshAction->setEnabled(canEdit);

    m_banners->refresh();
    m_emptyDeck->refresh();

    const auto &message = m_model.saveMessage();
    m_message->setVisible(message.has_value());
    m_summary->setVisible(!message);
    if (message)
        m_message->set(message->ok ? QStringLiteral("checkmark.circle.fill")
                                   : QStringLiteral("xmark.octagon.fill"),
                       message->text, message->ok ? StatusTone::green : StatusTone::red);
    else
        m_summary->setText(EditorScreenText::summary(
            m_model.unsavedChangeCount(), m_model.problemCount(), m_model.deckNameProblems(), host,
            m_model.hostChangedWhileEditing()));
    m_discard->setEnabled(m_model.unsavedChangeCount() > 0 && !m_model.saving());
    m_save->setText(ShownText::forButton(EditorScreenText::saveLabel(m_model.saving(), host)));
    const bool canSave = m_model.canSave();
    m_save->setEnabled(canSave);
    m_saveAction->setEnabled(canSave);
    refreshSheet();
}

void DeckEditorView::refreshSheet()
{
    if (!m_model.showDeckJSON() || m_deckSheet)
        return;
    auto *sheet = new JSONEditor(tr("Edit all actions as JSON"), this);
    sheet->setObjectName(QStringLiteral("deckJSONSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setText(m_model.deckJSONText());
    sheet->setApply([this, sheet] {
        const std::optional<QString> error = m_model.applyDeckJSON(sheet->text());
        sheet->setError(error);
        if (!error)
            sheet->accept();
    });
    connect(sheet, &JSONEditor::rejected, &m_model, &DeckEditorModel::cancelDeckJSON);
    m_deckSheet = sheet;
    sheet->open();
}

} // namespace Quorvel
