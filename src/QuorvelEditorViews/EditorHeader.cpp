/*
 * Builds the editor's header row: a title block at the left, then a stretch, then Add Action and
 * the ⋯ menu. The title is a stack of two pages, the title button and a line field;
 * beginEditingName turns to the field, and Return or the end of editing turn back to the button,
 * returning focus to where it was if the rename came by keys. Each keystroke goes straight to the
 * model's setDeckName, so the model holds the name as it is typed. refresh() reads the model and
 * its client for the title, subtitle, menu labels and which controls are enabled.
 */
#include "QuorvelEditorViews/EditorHeader.h"

#include "QuorvelClientUI/Editor/DeckEditorModel.h"
#include "QuorvelEditorViews/ChromeIcon.h"
#include "QuorvelEditorViews/DeckTitleButton.h"
#include "QuorvelEditorViews/EditorScreenText.h"
#include "QuorvelWidgets/HiddenTextNote.h"
#include "QuorvelWidgets/LineField.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/ProminentButton.h"
#include "QuorvelWidgets/ShownText.h"
#include "QuorvelWidgets/SymbolIcons.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

constexpr int headerSpacing = 12;
constexpr int headerHorizontal = 20;
constexpr int headerVertical = 12;

} // namespace

EditorHeader::EditorHeader(DeckEditorModel &model, QWidget *parent)
    : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("editorHeader"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(headerHorizontal, headerVertical, headerHorizontal, headerVertical);
    row->setSpacing(headerSpacing);
    makeTitle();
    auto *titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(1);
    titleBlock->addWidget(m_titleStack, 0, Qt::AlignLeft);
    // While the title is edited: the field keeps the name as typed, the note shows what it hides.
    titleBlock->addWidget(new HiddenTextNote(m_titleField, this, HiddenTextNote::Holds::name));
    titleBlock->addWidget(m_subtitle);
    row->addLayout(titleBlock);
    row->addStretch(1);

    m_add = new ProminentButton(chromeIcon(QStringLiteral("plus")), tr("Add Action"), this);
    m_add->setObjectName(QStringLiteral("addAction"));
    m_add->setAutoDefault(false);
    // Its words are the program's own and short: the deck's title beside it gives way ("+ Add …"
    // read beside a long title).
    m_add->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_add, &QPushButton::clicked, this, [this] { m_model.startAdding(); });
    row->addWidget(m_add);
    makeMenu();
    row->addWidget(m_moreButton);
}

EditorHeader::~EditorHeader()
{
    // Children are destroyed after this body has run; cutting the field's signals first keeps an
    // editingFinished sent during that teardown from calling endEditingName on a header already
    // half gone.
    m_titleField->disconnect(this);
}

void EditorHeader::makeTitle()
{
    m_titleStack = new QStackedWidget(this);
    m_titleButton = new DeckTitleButton(this);
    m_titleButton->setObjectName(QStringLiteral("titleButton"));
    connect(m_titleButton, &QPushButton::clicked, this, &EditorHeader::beginEditingName);
    m_titleField = new LineField(this);
    m_titleField->setFrame(false);
    m_titleField->setPlaceholderText(tr("Title"));
    m_titleField->setObjectName(QStringLiteral("titleField"));
    applyTextStyle(m_titleField, TextStyle::title);
    // textEdited fires only for the user's typing, so the setText calls in refresh and
    // beginEditingName never write back to the model.
    connect(m_titleField, &QLineEdit::textEdited, &m_model, &DeckEditorModel::setDeckName);
    // Return is followed by editingFinished; the second call finds the stack already back on the
    // button and returns at once.
    connect(m_titleField, &QLineEdit::returnPressed, this, &EditorHeader::endEditingName);
    connect(m_titleField, &QLineEdit::editingFinished, this, &EditorHeader::endEditingName);
    m_titleStack->addWidget(m_titleButton);
    m_titleStack->addWidget(m_titleField);
    m_titleStack->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_subtitle = new PlainLabel(QString(), TextStyle::caption, StatusTone::secondary, this);
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
}

void EditorHeader::makeMenu()
{
    m_moreButton = new QToolButton(this);
    m_moreButton->setObjectName(QStringLiteral("editorMore"));
    m_moreButton->setIcon(SymbolIcons::icon(QStringLiteral("ellipsis.circle")));
    m_moreButton->setAccessibleName(tr("More"));
    m_moreButton->setAutoRaise(true);
    m_more = new QMenu(m_moreButton);
    connect(m_moreButton, &QToolButton::clicked, this, [this] {
        // Opens the menu just below the button's bottom-left corner.
        m_more->popup(m_moreButton->mapToGlobal(QPoint(0, m_moreButton->height())));
    });
    // The title takes no focus and shows no ring, as a title: the keyboard renames the deck
    // from here, or with its key anywhere in the window.
    m_renameAction = m_more->addAction(tr("Rename\u2026"), this, &EditorHeader::renameByKeys);
    m_renameAction->setObjectName(QStringLiteral("renameDeck"));
    m_renameAction->setShortcut(Qt::Key_F2);
    m_renameAction->setShortcutContext(Qt::WindowShortcut);
    // Added to the header as well as the menu, so F2 works anywhere in the window without the menu
    // being opened.
    addAction(m_renameAction);
    m_jsonAction = m_more->addAction(tr("Edit All Actions as JSON\u2026"), &m_model,
                                     &DeckEditorModel::beginDeckJSON);
    m_reloadAction = m_more->addAction(QString(), &m_model, &DeckEditorModel::reloadFromHost);
    m_refreshAction = m_more->addAction(QString(), &m_model, &DeckEditorModel::requestCatalog);
}

void EditorHeader::refresh()
{
    const DeckEditorClient &client = m_model.client();
    const QString host = client.hostName();
    const bool canEdit = editable();
    const QString name = m_model.deckName();
    // An empty name shows as "Untitled"; the pencil shows only when the deck can be edited.
    m_titleButton->setTitle(name.isEmpty() ? tr("Untitled") : name, canEdit);
    m_titleButton->setToolTip(canEdit ? tr("Change the title your devices show") : QString());
    // A field that is shown but has lost focus follows the model's name; while it has focus, what
    // the user is typing is left alone.
    if (m_titleStack->currentWidget() == m_titleField && !m_titleField->hasFocus() &&
        m_titleField->text() != name)
        m_titleField->setText(name);
    m_subtitle->setText(
        EditorScreenText::subtitle(client.status(), host, int(m_model.items().size()), canEdit));
    m_add->setEnabled(canEdit);
    m_renameAction->setEnabled(canEdit);
    m_jsonAction->setEnabled(canEdit);
    m_reloadAction->setText(ShownText::forButton(tr("Reload from %1").arg(host)));
    m_refreshAction->setText(ShownText::forButton(tr("Refresh %1's Apps and Shortcuts").arg(host)));
    // Reload stays enabled either way; the other actions follow canEdit.
    m_refreshAction->setEnabled(canEdit);
}

bool EditorHeader::editable() const
{
    return m_model.client().canEditDeck();
}

QString EditorHeader::titleText() const
{
    return m_titleButton->title();
}

QString EditorHeader::subtitleText() const
{
    return m_subtitle->text();
}

void EditorHeader::beginEditingName()
{
    // Clicks and F2 do nothing while the host doesn't allow editing.
    if (!editable())
        return;
    // The field starts from the model's name each time, not from what it held before.
    m_titleField->setText(m_model.deckName());
    m_titleStack->setCurrentWidget(m_titleField);
    m_titleField->setFocus();
}

void EditorHeader::renameByKeys()
{
    // Only a rename by keys records where focus was; a click on the title leaves it empty, so
    // focus is not moved back afterwards.
    m_focusBeforeRename = window()->focusWidget();
    beginEditingName();
}

void EditorHeader::endEditingName()
{
    if (m_titleStack->currentWidget() != m_titleField)
        return;
    // Back where the keys were before the rename, not on whatever follows the hidden field.
    const bool hadFocus = m_titleField->hasFocus();
    m_titleStack->setCurrentWidget(m_titleButton);
    if (hadFocus && m_focusBeforeRename && m_focusBeforeRename->isVisible())
        m_focusBeforeRename->setFocus(Qt::OtherFocusReason);
    // Cleared so that a later rename started by a click doesn't reuse an old place.
    m_focusBeforeRename = nullptr;
    // Puts the name just typed onto the title button.
    refresh();
}

} // namespace Quorvel
