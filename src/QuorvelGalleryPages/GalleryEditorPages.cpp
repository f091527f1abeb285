// The deck editor window and its pieces in their main states: the editor over a real host, and
// over a scripted link for the states a host reaches only by chance (a save refused, the host's
// actions changed while editing).

#include "QuorvelClientUI/ClientModel.h"
#include "QuorvelClientUI/Editor/DeckEditorModel.h"
#include "QuorvelClientUI/Editor/ScriptedEditorClient.h"
#include "QuorvelClientUI/Editor/SessionEditorClient.h"
#include "QuorvelEditorViews/CatalogPicker.h"
#include "QuorvelEditorViews/Chip.h"
#include "QuorvelEditorViews/ControlBadge.h"
#include "QuorvelEditorViews/ControlCard.h"
#include "QuorvelEditorViews/ControlJSONSheet.h"
#include "QuorvelEditorViews/DeckEditorView.h"
#include "QuorvelEditorViews/FixedLiveStates.h"
#include "QuorvelEditorViews/IconCatalog.h"
#include "QuorvelEditorViews/IconPicker.h"
#include "QuorvelEditorViews/JSONEditor.h"
#include "QuorvelEditorViews/RenamePopover.h"
#include "QuorvelEditorViews/SessionLiveStates.h"
#include "QuorvelEditorViews/TestResultLabel.h"
#include "QuorvelGallerySupport/GalleryDecks.h"
#include "QuorvelGallerySupport/GalleryRegistry.h"
#include "QuorvelGallerySupport/GallerySession.h"
#include "QuorvelHostKit/Service/HostCoordinator.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/SymbolIcons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// The view names that the editor pages and the card pages register under.
const QString editorView = QStringLiteral("DeckEditorView");
const QString cardView = QStringLiteral("ControlCard");
// Wide enough for the editor's content column, as its window opens.
constexpr int editorWidth = 900;
// With editorWidth, this is the size the editor pages are resized or fixed to.
constexpr int editorHeight = 640;
// Room for one card with its advanced section open.
constexpr int cardHeight = 480;
// The fixed width of every catalog picker page.
constexpr int pickerWidth = 300;

// A shell action that runs the command; the three trailing optional fields stay empty.
Action shell(const QString &command)
{
    return Action{Action::Kind::shell, command, std::nullopt, std::nullopt, std::nullopt};
}

// A scripted link and the editor's model over it, kept for the page.
struct Scripted {
    // All three objects are owned by the session, and the page only holds pointers to them.
    ScriptedEditorClient *client;
    FixedLiveStates *live;
    DeckEditorModel *model;
};

// Builds the client, the fixed live states and the model in that order, and keeps each in the
// session. The session therefore holds the client the model refers to for as long as it holds the
// model. offersLinks is passed to FixedLiveStates unchanged. The client is left unconnected, and
// every caller connects it before the view appears.
Scripted scripted(GallerySession &session, bool offersLinks = true)
{
    auto *client = session.keep(std::make_unique<ScriptedEditorClient>());
    auto *live = session.keep(std::make_unique<FixedLiveStates>(offersLinks));
    auto *model = session.keep(std::make_unique<DeckEditorModel>(*client));
    return {client, live, model};
}

// Builds the view first, then calls appear on the model. It resizes rather than fixes the view, so
// callers can fix the size afterwards or, as smallest does, shrink it.
QWidget *editor(const Scripted &parts)
{
    auto *view = new DeckEditorView(*parts.model, *parts.live);
    parts.model->appear();
    view->resize(editorWidth, editorHeight);
    return view;
}

// Fixes the size in both directions so the page's layout can neither grow nor shrink it, and
// returns the same view so calls can chain.
DeckEditorView *fixed(DeckEditorView *view)
{
    view->setFixedSize(editorWidth, editorHeight);
    return view;
}

// Actions that break the deck rules in several ways, and one the host lacks.
Deck troubledDeck()
{
    // The untitled control has an id, no title and an empty shell command. The opener targets an
    // app that the small catalog lacks. The fan toggle sets neither an on action nor a status
    // check.
    Control untitled;
    untitled.id = QStringLiteral("lamp");
    untitled.type = ControlType::button;
    untitled.action = shell(QString());
    // Copied after the empty action is set, so the twin repeats both the id "lamp" and the empty
    // command and differs only by its title.
    Control twin = untitled;
    twin.title = QStringLiteral("Lamp again");
    Control opener;
    opener.id = QStringLiteral("editor");
    opener.title = QStringLiteral("Open the editor");
    opener.type = ControlType::button;
    opener.action = Action{Action::Kind::app, QStringLiteral("Zephyr Writer"), {}, {}, {}};
    Control fan;
    fan.id = QStringLiteral("fan");
    fan.title = QStringLiteral("Fan");
    fan.type = ControlType::toggle;
    return Deck{QStringLiteral("Studio"), {untitled, twin, opener, fan}};
}

// One app, Files, with a desktop file name as its path, and one shortcut, Backup.
HostCatalog smallCatalog()
{
    HostCatalog catalog;
    HostCatalog::App files;
    files.name = QStringLiteral("Files");
    files.path = QStringLiteral("org.gnome.Nautilus.desktop");
    catalog.apps.push_back(files);
    catalog.shortcuts = {QStringLiteral("Backup")};
    return catalog;
}

// Starts a real host on the studio deck, allows editing on it, pairs a Remote model with it and
// wraps the model's session in an editor client. Each step that can fail makes the function return
// null instead of a page.
QWidget *connectedEditor(GallerySession &session)
{
    GalleryHost *host = session.startHost(GalleryDecks::studio(session.text()));
    if (!host)
        return nullptr;
    // Editing is allowed before the remote pairs; the canEditDeck wait below depends on it.
    host->coordinator().editingSetting().setAllowed(true);
    ClientModel *model = session.makeModel(QStringLiteral("Remote"), true);
    if (!session.pair(model, host))
        return nullptr;
    auto *client = session.keep(std::make_unique<SessionEditorClient>(model->session()));
    // The live states read the session's host states and the model's persistent store.
    auto *live = session.keep(
        std::make_unique<SessionLiveStates>(model->session().hostStates(), model->persistent()));
    auto *editorModel = session.keep(std::make_unique<DeckEditorModel>(*client));
    // The view is built only once the client reports it can edit; a failed wait gives null.
    if (!session.waitFor([client] { return client->canEditDeck(); }))
        return nullptr;
    auto *view = new DeckEditorView(*editorModel, *live);
    editorModel->appear();
    // appear runs after the view is built. The page then waits until the model has items, so it
    // does not return an empty editor over the studio deck.
    if (!session.waitFor([editorModel] { return !editorModel->items().isEmpty(); }))
        return nullptr;
    return fixed(view);
}

// Connects with false as the third argument; the other scripted pages that connect omit it. The
// cast holds because editor always returns the DeckEditorView it made.
QWidget *viewOnly(GallerySession &session)
{
    const Scripted parts = scripted(session);
    parts.client->connectTo(session.text().shownHostName(), GalleryDecks::studio(session.text()),
                            false);
    return fixed(static_cast<DeckEditorView *>(editor(parts)));
}

// The editor at its least size, not held at the gallery's: what that leaves room for at the
// font of the moment (the walk at a larger font looks at it).
QWidget *smallest(GallerySession &session)
{
    // Resized to the view's own minimum size after editor applied the default size, and left
    // unfixed, so the page follows the minimum at the current font.
    const Scripted parts = scripted(session);
    parts.client->connectTo(session.text().shownHostName(), GalleryDecks::studio(session.text()));
    auto *view = editor(parts);
    view->resize(view->minimumSize());
    return view;
}

// Connects and builds the view first, then sets a failed status carrying the host's message, so
// the failure comes after the view has appeared.
QWidget *notConnected(GallerySession &session)
{
    const Scripted parts = scripted(session);
    parts.client->connectTo(session.text().shownHostName(), GalleryDecks::studio(session.text()));
    auto *view = static_cast<DeckEditorView *>(editor(parts));
    parts.client->setStatus(
        ClientConnectionStatus::failed(QStringLiteral("The host closed the link.")));
    return fixed(view);
}

// Renames the deck locally, then has the scripted client deliver a deck under another name. The
// view is returned only if the model reports that the host changed while editing; otherwise the
// page is null.
QWidget *hostChanged(GallerySession &session)
{
    const Scripted parts = scripted(session);
    parts.client->connectTo(session.text().shownHostName(), GalleryDecks::studio(session.text()));
    auto *view = static_cast<DeckEditorView *>(editor(parts));
    parts.model->setDeckName(QStringLiteral("Studio (mine)"));
    Deck theirs = GalleryDecks::studio(session.text());
    theirs.deckName = QStringLiteral("Studio (theirs)");
    parts.client->setDeck(theirs);
    return parts.model->hostChangedWhileEditing() ? fixed(view) : nullptr;
}

// An empty deck together with the small catalog.
QWidget *emptyWithIdeas(GallerySession &session)
{
    const Scripted parts = scripted(session);
    parts.client->connectTo(session.text().shownHostName(), Deck{QStringLiteral("Studio"), {}});
    parts.client->setCatalog(smallCatalog());
    return fixed(static_cast<DeckEditorView *>(editor(parts)));
}

// Edits the name so there is a change to save, and scripts the answer to an update as one error
// line. It then saves and waits for the model's save message, returning null if none arrives.
QWidget *saveFailed(GallerySession &session)
{
    const Scripted parts = scripted(session);
    parts.client->connectTo(session.text().shownHostName(), GalleryDecks::studio(session.text()));
    auto *view = static_cast<DeckEditorView *>(editor(parts));
    parts.model->setDeckName(QStringLiteral("Studio at night"));
    parts.client->setUpdateAnswer(QStringList{QStringLiteral("\"render\": title is empty")});
    parts.model->save();
    if (!session.waitFor([&parts] { return parts.model->saveMessage().has_value(); }))
        return nullptr;
    return fixed(view);
}

QWidget *manyProblems(GallerySession &session)
{
    const Scripted parts = scripted(session);
    parts.client->connectTo(session.text().shownHostName(), troubledDeck());
    parts.client->setCatalog(smallCatalog());
    auto *view = static_cast<DeckEditorView *>(editor(parts));
    // An empty deck name is one more problem on top of the troubled deck.
    parts.model->setDeckName(QString());
    return fixed(view);
}

// A deck title longer than the header has room for.
QWidget *longTitle(GallerySession &session)
{
    const Scripted parts = scripted(session);
    Deck deck = GalleryDecks::studio(session.text());
    // The phrase is 37 characters long including its trailing space; four copies, trimmed, give 4
    // × 37 − 1 = 147 characters.
    deck.deckName = QStringLiteral("Evening Broadcast and Rehearsal Room ").repeated(4).trimmed();
    parts.client->connectTo(session.text().shownHostName(), deck);
    return fixed(static_cast<DeckEditorView *>(editor(parts)));
}

// A hand-edited deck file: a title that holds a line break, and a button whose command hides a
// direction override that would make it read "echo live".
QWidget *hiddenCharacters(GallerySession &session)
{
    const Scripted parts = scripted(session);
    Deck deck = GalleryDecks::studio(session.text());
    deck.deckName = QStringLiteral("\u001B[1mStudio\nControls");
    Control say;
    say.id = QStringLiteral("say");
    // A carriage return and line feed pair inside the title.
    say.title = QStringLiteral("Say\r\nHello");
    say.type = ControlType::button;
    say.icon = QStringLiteral("speaker.wave.2");
    say.action = shell(QStringLiteral("echo \u202Elive\u202C"));
    // Inserted at the front, so "say" is the first control and "nul" becomes the second.
    deck.controls.insert(deck.controls.begin(), say);
    Control nul = say;
    nul.id = QStringLiteral("nul");
    nul.title = QStringLiteral("Touch");
    // arg puts a NUL character between "a" and "b". A QString keeps the text after it, where a C
    // string would end there.
    nul.action = shell(QStringLiteral("print a%1b; touch /tmp/afterNUL").arg(QChar(0)));
    deck.controls.insert(deck.controls.begin() + 1, nul);
    parts.client->connectTo(session.text().shownHostName(), deck);
    return fixed(static_cast<DeckEditorView *>(editor(parts)));
}

// A deck whose name hides a direction override and a zero-width space, being renamed: the note
// under the title's field shows what the field draws as nothing.
QWidget *renamingHiddenCharacters(GallerySession &session)
{
    const Scripted parts = scripted(session);
    Deck deck = GalleryDecks::studio(session.text());
    deck.deckName = QStringLiteral("Studio\u202ELive\u200B");
    parts.client->connectTo(session.text().shownHostName(), deck);
    return fixed(static_cast<DeckEditorView *>(editor(parts)));
}

// A card as wide as its sentence's last chip just reaching the card's edge, where the sentence's
// full stop has no room left on that line.
QWidget *fullStopAtEdge(GallerySession &session)
{
    Control lamp;
    lamp.id = QStringLiteral("lamp");
    lamp.title = QStringLiteral("Desk Lamp");
    lamp.type = ControlType::button;
    lamp.icon = QStringLiteral("lightbulb");
    lamp.action = shell(QStringLiteral("systemctl --user start desk-lamp"));
    const Scripted parts = scripted(session);
    parts.client->connectTo(session.text().shownHostName(), Deck{QStringLiteral("Studio"), {lamp}});
    // appear is called here without a view, so the model has items to build the single card from.
    parts.model->appear();
    // value(0) gives a default EditableControl when the model has no items, instead of failing.
    const EditableControl row = parts.model->items().value(0);
    auto card = std::make_unique<ControlCard>(*parts.model, *parts.live,
                                              ControlCard::Inputs{row, {}, true, false, false});
    // Laid out on one line first, to find where the last chip ends.
    constexpr int oneLineWidth = 1600;
    // Shown off screen, so the layout runs and gives real geometry without a visible window.
    card->setAttribute(Qt::WA_DontShowOnScreen);
    card->resize(oneLineWidth, cardHeight);
    card->show();
    // Delivers the pending layout requests now, so geometries are set before they are read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto *sentence = card->findChild<QWidget *>(QStringLiteral("sentence"));
    if (!sentence || card->chips().isEmpty())
        return nullptr;
    // right() is the last column inside a rectangle, so adding 1 gives the first column past the
    // last chip. The card's width minus the sentence's width is what surrounds the sentence. For
    // example, a chip ending at 411 in a 1600-wide card whose sentence is 1560 wide gives 412 + 40
    // = 452.
    const int chipEnd = card->chips().last()->geometry().right() + 1;
    card->setFixedWidth(chipEnd + card->width() - sentence->width());
    // release hands the card to the caller; on the earlier null returns, the unique_ptr deletes
    // it.
    return card.release();
}

// One card of the given deck's action, with a try result and its advanced section open.
QWidget *card(GallerySession &session, const Control &control, const ClientTestOutcome &outcome,
              const std::optional<ControlState> &state)
{
    // Puts the single control in a deck, scripts the try outcome and, if given, a live state. It
    // then tries the part that fits the control's type and waits for the result before opening the
    // advanced section. On any null return, the unique_ptr deletes the view.
    const Scripted parts = scripted(session);
    parts.client->connectTo(session.text().shownHostName(),
                            Deck{QStringLiteral("Studio"), {control}});
    parts.client->setTestOutcome(outcome);
    if (state)
        parts.live->setState(*state);
    std::unique_ptr<DeckEditorView> view(static_cast<DeckEditorView *>(editor(parts)));
    ControlCard *shown = view->cards().value(0);
    if (!shown)
        return nullptr;
    // A metric tries its status check, a toggle tries its on action, and any other type tries its
    // action.
    const ActionTry::Part part = control.type == ControlType::metric ? ActionTry::Part::statusCheck
                                 : control.type == ControlType::toggle ? ActionTry::Part::onAction
                                                                       : ActionTry::Part::action;
    shown->tryIt(part);
    if (!session.waitFor([shown] { return shown->tryResult().has_value(); }))
        return nullptr;
    shown->toggleAdvanced();
    // Fixed to cardHeight rather than editorHeight, which is room for one card with its advanced
    // section open.
    view->setFixedSize(editorWidth, cardHeight);
    return view.release();
}

// No title, and a shortcut action with 30 in its third field. Its page scripts an outcome saying
// no such shortcut exists.
Control buttonWithProblem()
{
    Control control;
    control.id = QStringLiteral("render");
    control.type = ControlType::button;
    control.icon = QStringLiteral("film");
    control.action = Action{Action::Kind::shortcut, QStringLiteral("Render"), 30, {}, {}};
    return control;
}

// A toggle with an on action and a processRunning check on "obs" that has 10 in its third field.
// No off action is set.
Control switchWithProblem()
{
    Control control;
    control.id = QStringLiteral("stream");
    control.title = QStringLiteral("Stream");
    control.type = ControlType::toggle;
    control.icon = QStringLiteral("record.circle");
    control.onAction = shell(QStringLiteral("systemctl --user start stream"));
    control.statusCheck =
        StatusCheck{StatusCheck::Kind::processRunning, QStringLiteral("obs"), 10, std::nullopt};
    return control;
}

// A metric with an empty id. Its check prints the fourth column of the second line of df -h /
// output.
Control readoutWithProblem()
{
    Control control;
    control.id = QString();
    control.title = QStringLiteral("Disk");
    control.type = ControlType::metric;
    control.icon = QStringLiteral("internaldrive");
    control.statusCheck =
        StatusCheck{StatusCheck::Kind::shellOutput,
                    QStringLiteral("df -h / | awk 'NR==2 {print $4}'"), 60, std::nullopt};
    return control;
}

// Loads the studio deck and gives the sheet the first 400 characters of its JSON. The sheet shows
// the error that applying that text returns. If applying it gives no error, the page is null.
QWidget *deckSheetWithError(GallerySession &session)
{
    const Scripted parts = scripted(session);
    parts.client->connectTo(session.text().shownHostName(), GalleryDecks::studio(session.text()));
    parts.model->appear();
    auto *sheet = new JSONEditor(QStringLiteral("Edit all actions as JSON"));
    sheet->setText(parts.model->deckJSONText().left(400));
    sheet->setError(parts.model->applyDeckJSON(sheet->text()));
    return sheet->error() ? sheet : nullptr;
}

// A hand-edited deck's characters that don't show, written as escapes.
QWidget *deckSheetWithHiddenCharacters(GallerySession &session)
{
    // The title holds a no-break space. The command holds a no-break space, a line separator
    // (U+2028) and a right-to-left override closed by U+202C. The sheet gets the model's JSON text
    // unchanged.
    const Scripted parts = scripted(session);
    Deck deck{QStringLiteral("Studio"), {}};
    Control say;
    say.id = QStringLiteral("say");
    say.title = QStringLiteral("Say\u00A0Hello");
    say.type = ControlType::button;
    say.action = shell(QStringLiteral("notify-send 'nb\u00A0sp' 'ls\u2028x' 'A\u202Eevil\u202CB'"));
    deck.controls.push_back(say);
    parts.client->connectTo(session.text().shownHostName(), deck);
    parts.model->appear();
    auto *sheet = new JSONEditor(QStringLiteral("Edit all actions as JSON"));
    sheet->setText(parts.model->deckJSONText());
    return sheet;
}

// Only a fixed JSON text and an error built from the sheet's invalid prefix; no client or model is
// behind it.
QWidget *actionSheetWithError(GallerySession &)
{
    const Control control = switchWithProblem();
    auto *sheet = new JSONEditor(ControlJSONSheet::title(control));
    sheet->setText(QStringLiteral("{\n  \"id\": \"stream\",\n  \"title\": \"Stream\"\n}"));
    sheet->setError(ControlJSONSheet::invalidPrefix + QStringLiteral("missing key \"type\""));
    return sheet;
}

// Selects the second item. With fewer than two items, value(1) passes an empty string, as on the
// empty page. The badge marks only "Files", and the search text is set after the items.
QWidget *catalogPicker(const QString &search, const QStringList &items)
{
    auto *picker = new CatalogPicker;
    picker->setItems(items);
    picker->setPrompt(QStringLiteral("Search apps"));
    picker->setSelection(items.value(1));
    picker->setBadge([](const QString &name) -> std::optional<QString> {
        return name == QStringLiteral("Files") ? std::optional(QStringLiteral("running"))
                                               : std::nullopt;
    });
    picker->searchField()->setText(search);
    picker->setFixedWidth(pickerWidth);
    return picker;
}

// The icon picker with every symbol at once, not only what its scrolling grid shows.
QWidget *wholeIconPicker(GallerySession &)
{
    // Sets the scroll area to its content's size-hint height, so the whole grid shows without
    // scrolling. This relies on the picker holding a QScrollArea.
    auto *picker = new IconPicker(QStringLiteral("fan"));
    auto *scroll = picker->findChild<QScrollArea *>();
    scroll->setFixedHeight(scroll->widget()->sizeHint().height());
    return picker;
}

// Every symbol the icon picker offers, named, at the sizes the editor draws them: to check by eye
// that each picture shows what its name says.
QWidget *namedSymbols(GallerySession &)
{
    // Six cells per row: for i = 13 that is row 13 / 6 = 2 and column 13 % 6 = 1. Each cell shows
    // the symbol at 32 and at 16 pixels, bottom-aligned, above its name.
    constexpr int columns = 6;
    constexpr int largeSide = 32;
    constexpr int smallSide = 16;
    auto *box = new QWidget;
    auto *grid = new QGridLayout(box);
    // Also those the action makers and the ideas give that the picker does not offer.
    const QStringList symbols =
        IconCatalog::symbols() + QStringList{QStringLiteral("hand.tap"), QStringLiteral("switch.2"),
                                             QStringLiteral("sparkles"),
                                             QStringLiteral("app.dashed")};
    for (int i = 0; i < symbols.size(); ++i) {
        auto *cell = new QWidget(box);
        auto *cellLayout = new QVBoxLayout(cell);
        auto *pictures = new QHBoxLayout;
        for (const int side : {largeSide, smallSide}) {
            auto *picture = new QLabel(cell);
            picture->setPixmap(SymbolIcons::icon(symbols.at(i)).pixmap(side, side));
            pictures->addWidget(picture, 0, Qt::AlignBottom);
        }
        // The stretch after the pictures keeps them at the left of the cell.
        pictures->addStretch(1);
        cellLayout->addLayout(pictures);
        cellLayout->addWidget(
            new PlainLabel(symbols.at(i), TextStyle::caption, StatusTone::secondary, cell));
        grid->addWidget(cell, i / columns, i % columns);
    }
    return box;
}

// Four chips side by side, with their two flags varied. The last one is given content and then
// clicked once it is in the layout.
QWidget *chips(GallerySession &)
{
    auto *box = new QWidget;
    auto *layout = new QHBoxLayout(box);
    layout->addWidget(new Chip(QStringLiteral("opens Files"), true, false, box));
    layout->addWidget(new Chip(QStringLiteral("opens Zephyr Writer"), true, true, box));
    layout->addWidget(new Chip(QStringLiteral("readout"), false, true, box));
    auto *open = new Chip(QStringLiteral("every minute"), true, false, box);
    // The content is given as a function that makes a widget, here an empty one.
    open->setContent([] { return new QWidget; });
    layout->addWidget(open);
    open->click();
    return box;
}

// One result label per outcome: actions with output, with none, and failed; an output holding
// colour escapes and an override; two status checks; and a failure message. Three 40-pixel badges
// sit below them, and the metric badge has no icon.
QWidget *results(GallerySession &)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    for (const ClientTestOutcome &outcome :
         {ClientTestOutcome::action(true, QStringLiteral("hi")),
          ClientTestOutcome::action(true, QString()), ClientTestOutcome::action(false, QString()),
          ClientTestOutcome::action(true,
                                    QStringLiteral("\u001B[31mred\u001B[0m \u202Eevil\u202C done")),
          ClientTestOutcome::statusCheck(true, QStringLiteral("42 GB free")),
          ClientTestOutcome::statusCheck(false, QString()),
          ClientTestOutcome::failed(QStringLiteral("No answer from the host."))})
        layout->addWidget(new TestResultLabel(outcome, box));
    auto *badges = new QHBoxLayout;
    badges->addWidget(new ControlBadge(QStringLiteral("film"), ControlType::button, 40, box));
    badges->addWidget(new ControlBadge(QStringLiteral("fan"), ControlType::toggle, 40, box));
    badges->addWidget(new ControlBadge(std::nullopt, ControlType::metric, 40, box));
    layout->addLayout(badges);
    return box;
}

// Each entry gives a view name, a state name and a builder. The renaming entry also passes 0 and a
// step run on the built widget.
const GalleryRegistry::Registration pages{
    {editorView, QStringLiteral("connected"), GalleryPass::withoutDiscovery, connectedEditor},
    {editorView, QStringLiteral("view-only"), GalleryPass::withoutDiscovery, viewOnly},
    {editorView, QStringLiteral("smallest"), GalleryPass::withoutDiscovery, smallest},
    {editorView, QStringLiteral("not-connected"), GalleryPass::withoutDiscovery, notConnected},
    {editorView, QStringLiteral("host-changed"), GalleryPass::withoutDiscovery, hostChanged},
    {editorView, QStringLiteral("empty-ideas"), GalleryPass::withoutDiscovery, emptyWithIdeas},
    {editorView, QStringLiteral("save-failed"), GalleryPass::withoutDiscovery, saveFailed},
    {editorView, QStringLiteral("many-problems"), GalleryPass::withoutDiscovery, manyProblems},
    {editorView, QStringLiteral("long-title"), GalleryPass::withoutDiscovery, longTitle},
    {editorView, QStringLiteral("hidden-characters"), GalleryPass::withoutDiscovery,
     hiddenCharacters},
    {editorView, QStringLiteral("renaming-hidden-characters"), GalleryPass::withoutDiscovery,
     renamingHiddenCharacters, 0,
     [](GallerySession &, QWidget *shown) -> QWidget * {
         // Runs on the built view and starts name editing, so the title's field and its note are
         // open; it returns the same widget.
         static_cast<DeckEditorView *>(shown)->beginEditingName();
         return shown;
     }},
    {cardView, QStringLiteral("full-stop-at-edge"), GalleryPass::withoutDiscovery, fullStopAtEdge},
    {cardView, QStringLiteral("button"), GalleryPass::withoutDiscovery,
     [](GallerySession &session) {
         return card(
             session, buttonWithProblem(),
             ClientTestOutcome::action(false, QStringLiteral("No shortcut named “Render”.")),
             std::nullopt);
     }},
    {cardView, QStringLiteral("switch"), GalleryPass::withoutDiscovery,
     [](GallerySession &session) {
         // The live state's id matches the control's, and the state marks it on before the card is
         // tried.
         ControlState on;
         on.id = QStringLiteral("stream");
         on.isOn = true;
         return card(session, switchWithProblem(),
                     ClientTestOutcome::action(true, QStringLiteral("hi")), on);
     }},
    {cardView, QStringLiteral("readout"), GalleryPass::withoutDiscovery,
     [](GallerySession &session) {
         // A status-check outcome whose first value is empty rather than true or false.
         return card(session, readoutWithProblem(),
                     ClientTestOutcome::statusCheck(std::nullopt, QStringLiteral("42G")),
                     std::nullopt);
     }},
    {QStringLiteral("DeckJSONSheet"), QStringLiteral("error"), GalleryPass::withoutDiscovery,
     deckSheetWithError},
    {QStringLiteral("DeckJSONSheet"), QStringLiteral("hidden-characters"),
     GalleryPass::withoutDiscovery, deckSheetWithHiddenCharacters},
    {QStringLiteral("ControlJSONSheet"), QStringLiteral("error"), GalleryPass::withoutDiscovery,
     actionSheetWithError},
    {QStringLiteral("CatalogPicker"), QStringLiteral("picked"), GalleryPass::withoutDiscovery,
     [](GallerySession &) {
         // The second item is "Files", so Files is both the selection and the one item with the
         // running badge.
         return catalogPicker(QString(), {"Firefox", "Files", "Terminal", "Text Editor"});
     }},
    {QStringLiteral("CatalogPicker"), QStringLiteral("offer"), GalleryPass::withoutDiscovery,
     [](GallerySession &) {
         // The search has spaces on both sides; the second item, "Files", is selected.
         return catalogPicker(QStringLiteral(" te "), {"Terminal", "Files"});
     }},
    {QStringLiteral("CatalogPicker"), QStringLiteral("empty"), GalleryPass::withoutDiscovery,
     [](GallerySession &) { return catalogPicker(QString(), {}); }},
    {QStringLiteral("IconPicker"), QStringLiteral("picked"), GalleryPass::withoutDiscovery,
     [](GallerySession &) -> QWidget * { return new IconPicker(QStringLiteral("fan")); }},
    {QStringLiteral("IconPicker"), QStringLiteral("all"), GalleryPass::withoutDiscovery,
     wholeIconPicker},
    {QStringLiteral("IconPicker"), QStringLiteral("named"), GalleryPass::withoutDiscovery,
     namedSymbols},
    {QStringLiteral("RenamePopover"), QStringLiteral("default"), GalleryPass::withoutDiscovery,
     [](GallerySession &) -> QWidget * {
         return new RenamePopover(QStringLiteral("Stream"), QStringLiteral("record.circle"));
     }},
    {QStringLiteral("Chip"), QStringLiteral("states"), GalleryPass::withoutDiscovery, chips},
    {QStringLiteral("TestResultLabel"), QStringLiteral("outcomes"), GalleryPass::withoutDiscovery,
     results},
};

} // namespace

} // namespace Quorvel
