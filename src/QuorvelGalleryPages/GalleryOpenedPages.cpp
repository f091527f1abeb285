// Windows the deck editor opens over itself, as the user opens them: the popover behind each kind
// of chip, the rename popover from a card's menu and the add-action sheet from the editor at its
// smallest, each a window of its own, over a scripted link to a host named in the page's words;
// the note a field shows over the popover after a paste it turned away, and the one under a
// number field when a save came while it held no number yet.

#include "QuorvelClientUI/Editor/ActionMakers.h"
#include "QuorvelClientUI/Editor/AppControlBinding.h"
#include "QuorvelClientUI/Editor/DeckEditorModel.h"
#include "QuorvelClientUI/Editor/ScriptedEditorClient.h"
#include "QuorvelEditorViews/AddActionSheet.h"
#include "QuorvelEditorViews/AdvancedSection.h"
#include "QuorvelEditorViews/CardList.h"
#include "QuorvelEditorViews/Chip.h"
#include "QuorvelEditorViews/ControlCard.h"
#include "QuorvelEditorViews/DeckEditorView.h"
#include "QuorvelEditorViews/FixedLiveStates.h"
#include "QuorvelEditorViews/Popover.h"
#include "QuorvelGallerySupport/GalleryDecks.h"
#include "QuorvelGallerySupport/GalleryRegistry.h"
#include "QuorvelGallerySupport/GallerySession.h"
#include "QuorvelWidgets/FieldNote.h"
#include "QuorvelWidgets/PlainTextField.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace Quorvel {

namespace {

// The studio's actions and a button that presses another app's control: a chip of every kind.
Deck everyChip(const GalleryText &text)
{
    Deck deck = GalleryDecks::studio(text);
    Control mute = appSwitchControl(QStringLiteral("Mute"), std::nullopt, {});
    mute.id = QStringLiteral("mute-player");
    useAppControl(mute, QStringLiteral("a.b.Player"), QStringLiteral("mute"), ControlType::toggle);
    deck.controls.push_back(mute);
    return deck;
}

HostCatalog playerCatalog()
{
    HostCatalog::AppControls player;
    player.app = QStringLiteral("a.b.Player");
    player.name = QStringLiteral("Player Pro");
    player.isRunning = true;
    player.controls = {HostCatalog::AppControls::Item{
        QStringLiteral("mute"), QStringLiteral("Mute"), QStringLiteral("toggle"),
        QStringLiteral("Sound"), false, std::nullopt, true}};
    HostCatalog catalog;
    catalog.appControls = {player};
    return catalog;
}

// The editor at its smallest, its cards made.
QWidget *editor(GallerySession &session)
{
    auto *client = session.keep(std::make_unique<ScriptedEditorClient>());
    client->connectTo(session.text().shownHostName(), everyChip(session.text()));
    client->setCatalog(playerCatalog());
    auto *live = session.keep(std::make_unique<FixedLiveStates>(true));
    auto *model = session.keep(std::make_unique<DeckEditorModel>(*client));
    auto *view = new DeckEditorView(*model, *live);
    model->appear();
    view->resize(DeckEditorView::minimumWidth, DeckEditorView::minimumHeight);
    return view;
}

// The editor shown active, with its cards: a window activated after a popover opened would
// close the popover.
DeckEditorView *activeEditor(GallerySession &session, QWidget *shown)
{
    auto *view = static_cast<DeckEditorView *>(shown);
    QApplication::setActiveWindow(view);
    if (!session.waitFor([view] { return view->isActiveWindow() && !view->cards().isEmpty(); }))
        return nullptr;
    QCoreApplication::processEvents();
    return view;
}

// Opens the chips one by one until one opens a popover of the class named.
std::function<QWidget *(GallerySession &, QWidget *)> chipPopover(const char *content)
{
    return [content](GallerySession &session, QWidget *shown) -> QWidget * {
        DeckEditorView *view = activeEditor(session, shown);
        const QList<EditableControl> rows = view ? view->model().items() : QList<EditableControl>();
        for (const EditableControl &row : rows) {
            // Cards are made near the view: each is brought into it in turn.
            ControlCard *card = view->cardList()->reveal(row.id);
            for (Chip *chip : card ? card->chips() : QList<Chip *>()) {
                if (!chip->hasContent() || !chip->isEditable())
                    continue;
                chip->click();
                Popover *popover = chip->popover();
                if (popover && popover->content()->inherits(content))
                    return popover;
                // Gone, and the editor active again, before the next opens: an activation
                // that came after it would close it.
                chip->closePopover();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                if (!activeEditor(session, shown))
                    return nullptr;
            }
        }
        return nullptr;
    };
}

QWidget *renamePopover(GallerySession &session, QWidget *shown)
{
    DeckEditorView *view = activeEditor(session, shown);
    if (!view)
        return nullptr;
    view->cards().constFirst()->showRename();
    return view->cards().constFirst()->renamePopover();
}

QWidget *addActionSheet(GallerySession &session, QWidget *shown)
{
    DeckEditorView *view = activeEditor(session, shown);
    auto *add = view ? view->findChild<QPushButton *>(QStringLiteral("addAction")) : nullptr;
    if (!add || !session.waitFor([add] { return add->isEnabled(); }))
        return nullptr;
    add->click();
    return view->findChild<AddActionSheet *>();
}

// The note under the action popover's command field once a paste too long for it was turned
// away: a window of its own, over the popover.
QWidget *pasteTurnedAway(GallerySession &session, QWidget *shown)
{
    auto *popover = chipPopover("Quorvel::ActionPopover")(session, shown);
    auto *field = popover ? popover->findChild<PlainTextField *>() : nullptr;
    if (!field)
        return nullptr;
    QGuiApplication::clipboard()->setText(QString(PlainTextField::maximumBytes + 1, u'x'));
    field->setFocus();
    field->moveCursor(QTextCursor::End);
    field->paste();
    FieldNote *note = field->findChild<FieldNote *>();
    if (note)
        note->keep();
    return note;
}

// The note under "Give up after" once a save was asked for while it held "1e", a number not
// typed whole: a window of its own, over the editor.
QWidget *saveRefused(GallerySession &session, QWidget *shown)
{
    DeckEditorView *view = activeEditor(session, shown);
    if (!view)
        return nullptr;
    ControlCard *card = view->cards().constFirst();
    card->toggleAdvanced();
    QLineEdit *field = card->advancedSection() ? card->advancedSection()->giveUpField() : nullptr;
    if (!field)
        return nullptr;
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("1e"));
    if (!session.waitFor([view] { return view->saveButton()->isEnabled(); }))
        return nullptr;
    // Pressed as Ctrl+S would, the field keeping the keys.
    view->saveButton()->click();
    FieldNote *note = field->findChild<FieldNote *>();
    if (note)
        note->keep();
    return note;
}

GalleryPage opened(const char *view, const char *state,
                   std::function<QWidget *(GallerySession &, QWidget *)> open)
{
    return {QString::fromLatin1(view),
            QString::fromLatin1(state),
            GalleryPass::withoutDiscovery,
            editor,
            0,
            std::move(open)};
}

const GalleryRegistry::Registration pages{
    opened("TypePopover", "opened", chipPopover("Quorvel::TypePopover")),
    opened("ActionPopover", "opened", chipPopover("Quorvel::ActionPopover")),
    opened("StatusPopover", "opened", chipPopover("Quorvel::StatusPopover")),
    opened("MetricSourcePopover", "opened", chipPopover("Quorvel::MetricSourcePopover")),
    opened("IntervalPopover", "opened", chipPopover("Quorvel::IntervalPopover")),
    opened("AppControlPopover", "opened", chipPopover("Quorvel::AppControlPopover")),
    opened("RenamePopover", "opened", renamePopover),
    opened("AddActionSheet", "opened-from-editor", addActionSheet),
    opened("FieldNote", "paste-turned-away", pasteTurnedAway),
    opened("FieldNote", "save-refused", saveRefused),
};

} // namespace

} // namespace Quorvel
