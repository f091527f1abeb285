/*
 * Tests DeckEditorModel, the editor's working copy of a host's deck, against a
 * ScriptedEditorClient that plays the host. The test sets the deck, status, host info and catalog
 * on the client, answers saves by hand and reads back the decks sent. The Editor fixture connects
 * a client and shows the model. The edits and hostChanges tables name changes that several
 * data-driven tests apply. The tests cover several areas: counts of unsaved changes, removals and
 * problems; when saving is allowed; how a save's answer and the host's deck move the baseline; the
 * conflict banner and its choices; and the JSON sheet.
 */
#include "EditorFixture.h"
#include "EditorTestSupport.h"
#include "TestEntry.h"

#include "QuorvelClientUI/ClientModel.h"
#include "QuorvelClientUI/Editor/DeckEditorModel.h"
#include "QuorvelClientUI/Editor/ScriptedEditorClient.h"
#include "QuorvelCore/Model/WireCodec.h"

#include <QHash>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace Quorvel;
using namespace Quorvel::EditorTest;
using SaveMessage = DeckEditorModel::SaveMessage;

namespace {

const QString hostName = QStringLiteral("Studio Host");

// An editor shown on a client connected to a host that holds deck.
struct Editor {
    // Connects first and only then calls appear, the call at which the model first loads the deck.
    // editingAllowed goes into the host info the client reports.
    explicit Editor(const Deck &deck = threeActions(), bool editingAllowed = true)
    {
        client.connectTo(hostName, deck, editingAllowed);
        model.appear();
    }

    const EditableControl &row(int index) const { return model.items().at(index); }
    // Edits go through setControl with the row's uuid, as a view would, rather than changing the
    // row in place.
    void retitle(int index, const QString &title)
    {
        Control control = row(index).control;
        control.title = title;
        model.setControl(row(index).id, control);
    }
    void changeID(int index, const QString &id)
    {
        Control control = row(index).control;
        control.id = id;
        model.setControl(row(index).id, control);
    }
    // Asks for everything the editor's views show, as they do at each change: what the model
    // keeps of it must follow every later change.
    void askEverything() const
    {
        model.unsavedChangeCount();
        model.workingCopy().removedCount();
        model.problemCount();
        model.canSave();
    }
    QStringList rowActionIDs() const
    {
        QStringList ids;
        for (const EditableControl &item : model.items())
            ids.append(item.control.id);
        return ids;
    }

    ScriptedEditorClient client;
    // Declared after client so that the client already exists when the model is built from it:
    // members are built in declaration order.
    DeckEditorModel model{client};
};

using Edit = std::function<void(Editor &)>;

// The edits of the count table, by name.
const QHash<QString, Edit> &edits()
{
    // Built once and shared by every test. Each lambda works only on the Editor it is given.
    static const QHash<QString, Edit> table{
        {"nothing", [](Editor &) {}},
        {"retitle", [](Editor &e) { e.retitle(0, "Desk Lamp"); }},
        {"retitle and back",
         [](Editor &e) {
             // Retitled and back: the row matches its original again, so no change is left.
             e.retitle(0, "Desk Lamp");
             e.retitle(0, "Lamp");
         }},
        {"change id", [](Editor &e) { e.changeID(0, "desk_lamp"); }},
        {"remove loaded", [](Editor &e) { e.model.removeItem(e.row(1).id); }},
        {"remove all",
         [](Editor &e) {
             // Always removes the current first row, since each removal moves the rest up, until
             // none remain.
             while (!e.model.items().isEmpty())
                 e.model.removeItem(e.row(0).id);
         }},
        {"append", [](Editor &e) { e.model.appendItem(threeActions().controls[0]); }},
        {"append then remove",
         [](Editor &e) {
             // The copy gets a new id so it clashes with nothing. It becomes row 3 behind the
             // three loaded rows and is removed again, leaving nothing to count.
             Control copy = threeActions().controls[0];
             copy.id = "lamp_2";
             e.model.appendItem(copy);
             e.model.removeItem(e.row(3).id);
         }},
        {"duplicate", [](Editor &e) { e.model.duplicateItem(e.row(0).id); }},
        {"rename deck", [](Editor &e) { e.model.setDeckName("Studio "); }},
        {"blank title", [](Editor &e) { e.model.setDeckName(" \t "); }},
        {"untitled action", [](Editor &e) { e.retitle(2, ""); }},
        {"move down", [](Editor &e) { e.model.moveItem(e.row(0).id, +1); }},
        {"move down and back",
         [](Editor &e) {
             const QUuid id = e.row(0).id;
             e.model.moveItem(id, +1);
             e.model.moveItem(id, -1);
         }},
        {"move past the ends",
         [](Editor &e) {
             // Row 0 moved up and row 2 moved down both run off an end; the order must stay as it
             // was.
             e.model.moveItem(e.row(0).id, -1);
             e.model.moveItem(e.row(2).id, +1);
         }},
        {"unknown row", [](Editor &e) { e.model.removeItem(QUuid::createUuid()); }},
        {"an id shared",
         [](Editor &e) {
             // Row 1 takes the lamp's id. Asking everything afterwards makes the model work out,
             // and keep, its counts for the clash.
             e.changeID(1, "lamp");
             e.askEverything();
         }},
        {"an id shared no more",
         [](Editor &e) {
             e.changeID(1, "lamp");
             e.askEverything();
             // fan_2 is free, so the clash ends and the kept counts must drop it.
             e.changeID(1, "fan_2");
         }},
        {"saved, then edited",
         [](Editor &e) {
             e.retitle(0, "Desk Lamp");
             // The save sends the draft; an empty answer is a success. Only the later retitle of
             // row 1 is then unsaved.
             e.model.save();
             e.askEverything();
             e.client.answerUpdate({});
             e.askEverything();
             e.retitle(1, "Ceiling Fan");
         }},
        {"kept mine",
         [](Editor &e) {
             e.retitle(0, "Desk Lamp");
             e.askEverything();
             // The host's deck changes under an unsaved edit, which raises the banner. keepMine
             // then measures the draft against the host's deck.
             e.client.setDeck(withTitle(threeActions(), 1, "Ceiling Fan"));
             e.askEverything();
             e.model.keepMine();
         }},
        {"the host took the draft",
         [](Editor &e) {
             e.retitle(0, "Desk Lamp");
             e.askEverything();
             // The host now holds exactly the draft, so nothing is left unsaved.
             e.client.setDeck(e.model.draftDeck());
         }},
        {"same title, other Unicode form",
         [](Editor &e) {
             // Loads a deck whose first title has the composed é, then types the decomposed form.
             e.model.loadDeck(withTitle(threeActions(), 0, QStringLiteral("Caf\u00E9")));
             e.retitle(0, QStringLiteral("Cafe\u0301"));
         }},
    };
    return table;
}

// Changes of one row's id that touch another's problems, and of what the host offers; each
// after the problems were last asked for.
const QHash<QString, Edit> &hostChanges()
{
    // Changes that alter one row's problems by way of another row or of the host; used only by
    // rowProblemsFollowEveryChange.
    static const QHash<QString, Edit> table{
        {"another row takes the lamp's id", [](Editor &e) { e.changeID(1, "lamp"); }},
        {"the lamp's id shared no more",
         [](Editor &e) {
             e.changeID(1, "lamp");
             // Problems are asked for between the two changes, so the ones kept for the clash must
             // be refreshed again when it ends.
             e.model.rowProblems();
             e.changeID(1, "fan");
         }},
        {"the host stops offering the app",
         [](Editor &e) {
             // The studio catalog without Rhythmbox, the app that the lamp opens in
             // rowProblemsFollowEveryChange.
             HostCatalog catalog = ::EditorTest::studioCatalog();
             std::erase_if(catalog.apps, [](const HostCatalog::App &app) {
                 return app.name == QLatin1String("Rhythmbox");
             });
             e.client.setCatalog(catalog);
         }},
        {"the catalog goes", [](Editor &e) { e.client.setCatalog(std::nullopt); }},
        {"the host's info changes",
         [](Editor &e) {
             // Same host name, a new version, editing still allowed.
             e.client.setHostInfo(HostInfo{hostName, "1.1", true});
         }},
    };
    return table;
}

} // namespace

// The working copy against a scripted client: counts, saving, and the host's deck changing.
class DeckEditorModelTest : public QObject {
    Q_OBJECT

private slots:
    // Each row names an edit from the table and gives four expected values: unsaved changes,
    // removed loaded rows, problem count and whether saving is allowed.
    void countsChangesAgainstTheLoadedDeck_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("unsaved");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("problems");
        QTest::addColumn<bool>("canSave");
        QTest::newRow("fresh load") << "nothing" << 0 << 0 << 0 << false;
        QTest::newRow("one action retitled") << "retitle" << 1 << 0 << 0 << true;
        QTest::newRow("edited back") << "retitle and back" << 0 << 0 << 0 << false;
        QTest::newRow("id changed counts once") << "change id" << 1 << 0 << 0 << true;
        // Removing a loaded action counts once as unsaved and once as removed.
        QTest::newRow("loaded action removed") << "remove loaded" << 1 << 1 << 0 << true;
        // Removing all three counts 3 and 3, yet saving the empty result is not allowed.
        QTest::newRow("every action removed") << "remove all" << 3 << 3 << 0 << false;
        // The appended copy keeps the id "lamp", so it and the lamp share it: two problems, and
        // saving is blocked.
        QTest::newRow("added action") << "append" << 1 << 0 << 2 << false;
        QTest::newRow("added then removed") << "append then remove" << 0 << 0 << 0 << false;
        // A duplicate gets an id of its own (see duplicatesGetACopyTitleAndAFreeID), so it is one
        // change and no problem.
        QTest::newRow("duplicated action") << "duplicate" << 1 << 0 << 0 << true;
        QTest::newRow("title with trailing space") << "rename deck" << 1 << 0 << 0 << true;
        // A blank deck title is a change and blocks saving, yet it is not counted among the
        // problems.
        QTest::newRow("blank title") << "blank title" << 1 << 0 << 0 << false;
        // An untitled action is one problem and blocks saving.
        QTest::newRow("action without a title") << "untitled action" << 1 << 0 << 1 << false;
        QTest::newRow("order changed") << "move down" << 1 << 0 << 0 << true;
        QTest::newRow("order changed back") << "move down and back" << 0 << 0 << 0 << false;
        QTest::newRow("moves past either end") << "move past the ends" << 0 << 0 << 0 << false;
        QTest::newRow("a row that is gone") << "unknown row" << 0 << 0 << 0 << false;
        QTest::newRow("an id another row has") << "an id shared" << 1 << 0 << 2 << false;
        QTest::newRow("an id shared no more") << "an id shared no more" << 1 << 0 << 0 << true;
        QTest::newRow("saved, then edited") << "saved, then edited" << 1 << 0 << 0 << true;
        // The lamp, and the fan that a save would turn back.
        QTest::newRow("kept mine over the host's") << "kept mine" << 2 << 0 << 0 << true;
        QTest::newRow("the host holds the draft") << "the host took the draft" << 0 << 0 << 0
                                                  << false;
        // Saved as typed, so it is a change, though the deck rules take it for the same title.
        QTest::newRow("title in another Unicode form")
            << "same title, other Unicode form" << 1 << 0 << 0 << true;
    }
    void countsChangesAgainstTheLoadedDeck()
    {
        QFETCH(QString, edit);
        QFETCH(int, unsaved);
        QFETCH(int, removed);
        QFETCH(int, problems);
        QFETCH(bool, canSave);
        // The same whether the counts were worked out before the edit (and kept) or not.
        for (const bool askedBefore : {false, true}) {
            Editor editor;
            if (askedBefore)
                editor.askEverything();
            // Every name used in the rows must be in the table: QHash::value gives an empty
            // std::function for a missing key.
            edits().value(edit)(editor);
            QCOMPARE(editor.model.unsavedChangeCount(), unsaved);
            QCOMPARE(editor.model.workingCopy().removedCount(), removed);
            QCOMPARE(editor.model.problemCount(), problems);
            QCOMPARE(editor.model.canSave(), canSave);
        }
    }

    // Each state alters one condition after a retitle that is always unsaved. Only the first state
    // leaves every condition met.
    void saveNeedsEveryCondition_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("canSave");
        QTest::newRow("connected and editing allowed") << "ready" << true;
        QTest::newRow("editing off") << "editing off" << false;
        QTest::newRow("disconnected") << "idle" << false;
        QTest::newRow("a save under way") << "saving" << false;
        QTest::newRow("host changed meanwhile") << "host changed" << false;
        QTest::newRow("deck of another host") << "other host" << false;
    }
    void saveNeedsEveryCondition()
    {
        QFETCH(QString, state);
        QFETCH(bool, canSave);
        Editor editor;
        editor.retitle(0, "Desk Lamp");
        if (state == "editing off")
            editor.client.setHostInfo(HostInfo{hostName, "1.0", false});
        if (state == "idle")
            editor.client.setStatus(ClientConnectionStatus::idle());
        if (state == "saving")
            editor.model.save();
        if (state == "host changed")
            editor.client.setDeck(withTitle(threeActions(), 1, "Ceiling Fan"));
        if (state == "other host")
            editor.client.connectTo("Other Host", threeActions("Other"));
        QCOMPARE(editor.model.canSave(), canSave);
        // A blocked save sends nothing; an allowed one sends exactly one deck.
        const size_t sentBefore = editor.client.sentDecks().size();
        editor.model.save();
        QCOMPARE(editor.client.sentDecks().size(), sentBefore + (canSave ? 1 : 0));
    }

    void draftKeepsTheTitleAsTypedAndTheRowOrder()
    {
        Editor editor;
        // The deck name is kept as typed, spaces and newline included. It needs only something
        // other than whitespace to raise no problem.
        editor.model.setDeckName(" Studio\n");
        // Row 2 (temp) moved up one gives lamp, temp, fan, and the draft's controls follow the
        // rows' order.
        editor.model.moveItem(editor.row(2).id, -1);
        const Deck draft = editor.model.draftDeck();
        QCOMPARE(draft.deckName, QString(" Studio\n"));
        QCOMPARE(editor.rowActionIDs(), (QStringList{"lamp", "temp", "fan"}));
        QCOMPARE(draft.controls.size(), size_t(3));
        QCOMPARE(draft.controls[1].id, QString("temp"));
        QVERIFY(editor.model.deckNameProblems().isEmpty());
        editor.model.setDeckName("\t ");
        QCOMPARE(editor.model.deckNameProblems(), QStringList{"Give these actions a title."});
    }

    void loadingGivesFreshRowsEqualToTheirOriginals()
    {
        Editor editor;
        QCOMPARE(editor.model.items().size(), 3);
        // Every loaded row has a non-null uuid and an original equal to its control.
        for (const EditableControl &row : editor.model.items()) {
            QVERIFY(!row.id.isNull());
            QVERIFY(row.original);
            QCOMPARE(*row.original, row.control);
        }
        const QUuid firstID = editor.row(0).id;
        // Loading again, even the same deck, gives new uuids, and the baseline becomes the loaded
        // deck.
        editor.model.loadDeck(threeActions());
        QVERIFY(editor.row(0).id != firstID);
        QCOMPARE(editor.model.workingCopy().baseline(), std::optional(threeActions()));
    }

    void duplicatesGetACopyTitleAndAFreeID_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("titles");
        // Each duplicate goes right after its source, so the second lands at index 1, above the
        // first. A titled row's copies are called "Lamp copy" with ids lamp_copy, then
        // lamp_copy_2. An untitled row's copies keep the empty title, and their ids number the
        // source's id from 2.
        QTest::newRow("titled") << "Lamp" << QStringList{"lamp", "lamp_copy_2", "lamp_copy", "fan"}
                                << QStringList{"Lamp", "Lamp copy", "Lamp copy", "Fan"};
        QTest::newRow("untitled") << "" << QStringList{"lamp", "lamp_3", "lamp_2", "fan"}
                                  << QStringList{"", "", "", "Fan"};
    }
    void duplicatesGetACopyTitleAndAFreeID()
    {
        QFETCH(QString, title);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, titles);
        Editor editor;
        editor.retitle(0, title);
        editor.model.duplicateItem(editor.row(0).id);
        editor.model.duplicateItem(editor.row(0).id);
        QCOMPARE(editor.rowActionIDs().mid(0, 4), ids);
        QStringList shown;
        for (int index = 0; index < 4; ++index)
            shown.append(editor.row(index).control.title);
        QCOMPARE(shown, titles);
        // Duplicates have no original, so they count as new rows.
        QVERIFY(!editor.row(1).original);
        QVERIFY(!editor.row(2).original);
    }

    void anotherRowWithTheSameIDIsAProblemOfBoth()
    {
        Editor editor;
        editor.changeID(1, "lamp");
        // Both rows sharing an id count, so one clash makes two problems.
        QCOMPARE(editor.model.problemCount(), 2);
        QVERIFY(editor.model.actionProblems(editor.row(0).control)
                    .contains("Another action uses the same ID. Change one in Advanced."));
        QVERIFY(!editor.model.canSave());
        editor.changeID(1, "fan");
        QCOMPARE(editor.model.problemCount(), 0);
    }

    // The problems each card shows are kept from one key to the next, and still follow every
    // edit of any row and every change of what the host offers: they are always those worked out
    // afresh.
    void rowProblemsFollowEveryChange_data()
    {
        QTest::addColumn<QString>("change");
        // Every named change from both tables becomes a row. The lookup below tries edits first,
        // so names must not repeat between the tables.
        for (auto it = edits().cbegin(); it != edits().cend(); ++it)
            QTest::newRow(qPrintable(it.key())) << it.key();
        for (auto it = hostChanges().cbegin(); it != hostChanges().cend(); ++it)
            QTest::newRow(qPrintable(it.key())) << it.key();
    }

    void rowProblemsFollowEveryChange()
    {
        QFETCH(QString, change);
        Editor editor;
        // The catalog is set first so that the lamp's app is one the host lists.
        editor.client.setCatalog(::EditorTest::studioCatalog());
        // The lamp opens an app that the host has now.
        Control lamp = editor.row(0).control;
        lamp.action = ::EditorTest::action(Action::Kind::app, "Rhythmbox");
        editor.model.setControl(editor.row(0).id, lamp);
        // Asked once before the change, so the model holds kept problems that the change must
        // bring up to date.
        editor.model.rowProblems();
        (edits().contains(change) ? edits() : hostChanges()).value(change)(editor);
        // The expectation is each row's problems worked out on their own. problemCount must equal
        // the number of rows with any problem, not the total of problems.
        QList<QStringList> afresh;
        for (const EditableControl &row : editor.model.items())
            afresh.append(editor.model.actionProblems(row.control));
        QCOMPARE(editor.model.rowProblems(), afresh);
        const auto withProblems = std::count_if(afresh.cbegin(), afresh.cend(),
                                                [](const QStringList &p) { return !p.isEmpty(); });
        QCOMPARE(editor.model.problemCount(), int(withProblems));
    }

    void hostChangesFollowTheRules()
    {
        Editor editor;
        // Counts rowsChanged to show that a deck equal to the loaded one leaves the rows alone.
        QSignalSpy rows(&editor.model, &DeckEditorModel::rowsChanged);
        const Deck theirs = withTitle(threeActions(), 1, "Ceiling Fan");

        // The same deck again changes nothing.
        editor.client.setDeck(threeActions());
        QCOMPARE(rows.count(), 0);
        // A different deck with nothing unsaved loads silently.
        editor.client.setDeck(theirs);
        QCOMPARE(editor.model.workingCopy().baseline(), std::optional(theirs));
        QCOMPARE(editor.row(1).control.title, QString("Ceiling Fan"));
        QVERIFY(!editor.model.hostChangedWhileEditing());
        // With unsaved changes it only raises the banner.
        editor.retitle(0, "Desk Lamp");
        // The host returns to the first deck while an edit is unsaved. The baseline stays theirs
        // and the edit survives; only the banner is raised.
        editor.client.setDeck(threeActions());
        QVERIFY(editor.model.hostChangedWhileEditing());
        QCOMPARE(editor.model.workingCopy().baseline(), std::optional(theirs));
        QCOMPARE(editor.row(0).control.title, QString("Desk Lamp"));
        // No deck at all is no change.
        editor.client.setDeck(std::nullopt);
        QCOMPARE(editor.row(0).control.title, QString("Desk Lamp"));
    }

    void silentReloadClearsTheSaveMessage()
    {
        Editor editor;
        // The client will answer the next save with a single refusal, "nope".
        editor.client.setUpdateAnswer(QStringList{"nope"});
        editor.retitle(0, "Desk Lamp");
        editor.model.save();
        QTRY_COMPARE(editor.model.saveMessage(), std::optional(SaveMessage{false, "nope"}));
        // Discarding clears the refusal. With nothing unsaved, the next host deck then loads
        // without a banner.
        editor.model.discardChanges();
        QCOMPARE(editor.model.saveMessage(), std::nullopt);
        editor.client.setDeck(withTitle(threeActions(), 0, "Other"));
        QCOMPARE(editor.row(0).control.title, QString("Other"));
    }

    void aSavedMessageGivesWayAtTheFirstEdit_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("saved");
        // Each edit is tried once after a successful save and once after a refused one.
        for (const char *edit : {"retitle", "change id", "remove loaded", "append", "duplicate",
                                 "rename deck", "move down"}) {
            QTest::addRow("saved, %s", edit) << QString(edit) << true;
            QTest::addRow("refused, %s", edit) << QString(edit) << false;
        }
    }
    // "Saved to" is no longer true once the copy changes again; a refusal's reason stays in
    // view while the user mends the actions.
    void aSavedMessageGivesWayAtTheFirstEdit()
    {
        QFETCH(QString, edit);
        QFETCH(bool, saved);
        Editor editor;
        // Row 2 is retitled for the save, so the edits on other rows afterwards are changes on top
        // of it.
        editor.retitle(2, "Outside");
        editor.model.save();
        // An empty list answers the waiting save as a success; any text is a refusal.
        QVERIFY(editor.client.answerUpdate(saved ? QStringList{} : QStringList{"nope"}));
        const SaveMessage message =
            saved ? SaveMessage{true, "Saved to " + hostName} : SaveMessage{false, "nope"};
        QCOMPARE(editor.model.saveMessage(), std::optional(message));
        edits().value(edit)(editor);
        // Each chosen edit leaves something unsaved, so the check below follows a real change.
        QVERIFY(editor.model.unsavedChangeCount() > 0);
        QCOMPARE(editor.model.saveMessage(), saved ? std::nullopt : std::optional(message));
    }

    void applyingJSONEndsASavedMessage()
    {
        Editor editor;
        editor.retitle(0, "Desk Lamp");
        editor.model.save();
        QVERIFY(editor.client.answerUpdate({}));
        QVERIFY(editor.model.saveMessage());
        // applyDeckJSON gives an error text only on failure, hence the negation. The change it
        // makes ends the "Saved to" message.
        QVERIFY(!editor.model.applyDeckJSON(QString::fromUtf8(
            *WireCodec::prettyEncoder(true).encode(withTitle(threeActions(), 1, "Ceiling Fan")))));
        QCOMPARE(editor.model.saveMessage(), std::nullopt);
    }

    // Discard throws the edits away for what the host holds now, not for the deck the edits
    // started from: that one is gone from the host, so showing it again would bring back a stale
    // copy under a banner with nothing left to choose.
    void discardDuringAConflictShowsTheHostsDeck()
    {
        Editor editor;
        editor.retitle(0, "Desk Lamp");
        const Deck theirs = withTitle(threeActions(), 1, "Ceiling Fan");
        editor.client.setDeck(theirs);
        QVERIFY(editor.model.hostChangedWhileEditing());
        // The spy shows that discarding announces the change.
        QSignalSpy changed(&editor.model, &DeckEditorModel::changed);
        editor.model.discardChanges();
        QCOMPARE(editor.model.draftDeck(), theirs);
        QCOMPARE(editor.model.workingCopy().baseline(), std::optional(theirs));
        QCOMPARE(editor.model.unsavedChangeCount(), 0);
        QVERIFY(!editor.model.hostChangedWhileEditing());
        QVERIFY(!editor.model.canSave());
        QVERIFY(changed.count() > 0);
    }

    void savingTakesTheSentDeckAsBaseline()
    {
        Editor editor;
        editor.retitle(0, "Desk Lamp");
        editor.model.save();
        // saving stays true until the client answers, and canSave stays false meanwhile.
        QVERIFY(editor.model.saving());
        QVERIFY(!editor.model.canSave());
        // The deck sent is exactly the draft.
        QCOMPARE(editor.client.sentDecks().back(), editor.model.draftDeck());
        QVERIFY(editor.client.answerUpdate({}));
        QVERIFY(!editor.model.saving());
        QCOMPARE(editor.model.saveMessage(),
                 std::optional(SaveMessage{true, "Saved to " + hostName}));
        QCOMPARE(editor.model.unsavedChangeCount(), 0);
        QVERIFY(!editor.model.canSave());
        // After success the sent deck is the baseline, which is why the next discard returns to
        // "Desk Lamp".
        QCOMPARE(editor.model.workingCopy().baseline(),
                 std::optional(editor.client.sentDecks().back()));
        // Discard goes back to what was saved, not to what was loaded before.
        editor.retitle(0, "Other");
        editor.model.discardChanges();
        QCOMPARE(editor.row(0).control.title, QString("Desk Lamp"));
    }

    // An unchanged row's original is the baseline's own action, not a copy of it, after a load,
    // edits of other rows, a save the host took and the host taking the draft; an edited row
    // keeps what it was loaded as, and a save sends exactly the edits.
    void unchangedRowsShareTheBaselinesActions()
    {
        Editor editor;
        // Compares addresses: a row's original must be the very action at the same index in the
        // baseline's controls, not an equal copy.
        const auto originalIsTheBaselines = [&editor](int index) {
            const std::optional<Deck> &baseline = editor.model.workingCopy().baseline();
            const EditableControl &row = editor.row(index);
            return baseline && row.original &&
                   &*row.original == &baseline->controls.at(size_t(index));
        };
        // The row must also hold an identical control, so it is both unchanged and sharing.
        const auto sharesTheBaseline = [&](int index) {
            return originalIsTheBaselines(index) &&
                   EditableControl::identical(*editor.row(index).original,
                                              editor.row(index).control);
        };
        for (int index = 0; index < 3; ++index)
            QVERIFY(sharesTheBaseline(index));
        editor.retitle(1, "Ceiling Fan");
        // The edited row keeps what it was loaded as, and the baseline stays the loaded deck.
        QCOMPARE(editor.row(1).original->title, QString("Fan"));
        QCOMPARE(editor.model.workingCopy().baseline(), std::optional(threeActions()));
        QVERIFY(sharesTheBaseline(0));
        QVERIFY(sharesTheBaseline(2));

        editor.model.save();
        // Only the fan's new title differs in what is sent.
        QCOMPARE(editor.client.sentDecks().back(), withTitle(threeActions(), 1, "Ceiling Fan"));
        QVERIFY(editor.client.answerUpdate({}));
        QCOMPARE(editor.model.unsavedChangeCount(), 0);
        for (int index = 0; index < 3; ++index)
            QVERIFY(sharesTheBaseline(index));

        editor.retitle(2, "Room Temperature");
        QCOMPARE(editor.model.unsavedChangeCount(), 1);
        // The host takes the draft, which becomes the baseline; every row then shares it again.
        editor.client.setDeck(editor.model.draftDeck());
        QCOMPARE(editor.model.unsavedChangeCount(), 0);
        for (int index = 0; index < 3; ++index)
            QVERIFY(sharesTheBaseline(index));
        // Discard now gives the host's deck, with both retitles in it.
        editor.model.discardChanges();
        QCOMPARE(editor.model.draftDeck(),
                 withTitle(withTitle(threeActions(), 1, "Ceiling Fan"), 2, "Room Temperature"));

        // Keep Mine: the host's deck is the baseline, every loaded row's original its action.
        editor.retitle(0, "Reading Lamp");
        // The host's deck changes row 2's title while row 0 is edited, which raises the banner.
        editor.client.setDeck(withTitle(*editor.model.workingCopy().baseline(), 2, "Heat"));
        QVERIFY(editor.model.hostChangedWhileEditing());
        editor.model.keepMine();
        for (int index = 0; index < 3; ++index)
            QVERIFY(originalIsTheBaselines(index));
        // Row 0 keeps the original it was loaded with, while untouched row 2 now has the host's
        // "Heat". That makes 2 unsaved: the lamp, and row 2's "Room Temperature", which a save
        // would put back over "Heat".
        QCOMPARE(editor.row(0).original->title, QString("Lamp"));
        QCOMPARE(editor.row(2).original->title, QString("Heat"));
        QCOMPARE(editor.model.unsavedChangeCount(), 2);
    }

    // A row first checked while it differs from what it was loaded as (a sheet blanked its title)
    // is checked as what it holds: typing the title back leaves no problem behind.
    void aRowFirstCheckedEditedIsCheckedAsItIs()
    {
        Editor editor;
        // The sheet's text with the lamp's title emptied is applied, so row 0 is first checked
        // while blank.
        editor.model.beginDeckJSON();
        QString text = editor.model.deckJSONText();
        QCOMPARE(editor.model.applyDeckJSON(text.replace("\"Lamp\"", "\"\"")), std::nullopt);
        QVERIFY(!editor.model.rowProblems().at(0).isEmpty());
        QCOMPARE(editor.model.problemCount(), 1);
        // Setting the loaded lamp back must clear that problem, even though the row was first
        // checked while blank.
        editor.model.setControl(editor.row(0).id, threeActions().controls.front());
        QCOMPARE(editor.model.rowProblems().at(0), QStringList());
        QCOMPARE(editor.model.problemCount(), 0);
        // Another edit gives something to save, and nothing else blocks it.
        editor.retitle(1, "Ceiling Fan");
        QVERIFY(editor.model.canSave());
    }

    void refusalsAreRewordedAndJoinedInOrder()
    {
        Editor editor;
        editor.retitle(0, "Desk Lamp");
        editor.model.save();
        // Two refusal lines from the host. Each is reworded for the user, and they are joined with
        // a space in the order given.
        QVERIFY(editor.client.answerUpdate(
            {"\"lamp\": on_action target is empty", "\"fan\": title is empty"}));
        QCOMPARE(editor.model.saveMessage(),
                 std::optional(SaveMessage{false, "\"lamp\": Choose what turning it on does. "
                                                  "\"fan\": Give it a name."}));
        // A refused save leaves the edit unsaved and saving allowed again.
        QCOMPARE(editor.model.unsavedChangeCount(), 1);
        QVERIFY(editor.model.canSave());
    }

    // Edits made while the host considers a save are not wiped by its success.
    void editsDuringASaveSurviveItsSuccess()
    {
        Editor editor;
        editor.retitle(0, "Desk Lamp");
        editor.model.save();
        // Kept to compare with the baseline once the save succeeds.
        const Deck sent = editor.client.sentDecks().back();
        editor.retitle(1, "Ceiling Fan");
        editor.model.appendItem(withTitle(threeActions(), 0, "New").controls[0]);
        // The appended copy of the lamp is row 3. Its id is changed so it no longer shares the
        // lamp's.
        editor.changeID(3, "new_lamp");
        editor.model.setDeckName("Studio 2");
        editor.retitle(0, "Reading Lamp");
        QVERIFY(editor.client.answerUpdate({}));

        // The baseline becomes the sent deck. Row 0's original is therefore "Desk Lamp" from the
        // save, while row 1's is still "Fan", since the save did not include that edit.
        QCOMPARE(editor.model.workingCopy().baseline(), std::optional(sent));
        QCOMPARE(editor.model.deckName(), QString("Studio 2"));
        QCOMPARE(editor.row(0).control.title, QString("Reading Lamp"));
        QCOMPARE(editor.row(0).original->title, QString("Desk Lamp"));
        QCOMPARE(editor.row(1).control.title, QString("Ceiling Fan"));
        QCOMPARE(editor.row(1).original->title, QString("Fan"));
        QVERIFY(!editor.row(3).original);
        // The lamp, the fan, the new action and the title.
        QCOMPARE(editor.model.unsavedChangeCount(), 4);
        QVERIFY(editor.model.canSave());
    }

    void theHostsDeckTakenDuringASaveCountsAgainstTheSavedOne()
    {
        Editor editor;
        editor.retitle(0, "Desk Lamp");
        editor.model.save();
        const Deck theirs = withTitle(threeActions(), 1, "Ceiling Fan");
        // The host's deck arrives and is taken during the save; the save's success then makes the
        // sent deck the baseline.
        editor.client.setDeck(theirs);
        editor.model.reloadFromHost();
        QVERIFY(editor.client.answerUpdate({}));
        QCOMPARE(editor.model.workingCopy().baseline(),
                 std::optional(editor.client.sentDecks().back()));
        // The lamp and the fan as the host had them differ from the saved ones.
        QCOMPARE(editor.model.unsavedChangeCount(), 2);
        QCOMPARE(editor.row(0).original->title, QString("Desk Lamp"));
    }

    void editsDuringASaveSurviveItsFailure()
    {
        Editor editor;
        editor.retitle(0, "Desk Lamp");
        editor.model.save();
        editor.retitle(1, "Ceiling Fan");
        // Any message is a refusal. The baseline stays the deck loaded, and both edits remain
        // unsaved.
        QVERIFY(editor.client.answerUpdate({"The host refused the changes."}));
        QCOMPARE(editor.row(0).control.title, QString("Desk Lamp"));
        QCOMPARE(editor.row(1).control.title, QString("Ceiling Fan"));
        QCOMPARE(editor.model.workingCopy().baseline(), std::optional(threeActions()));
        QCOMPARE(editor.model.unsavedChangeCount(), 2);
    }

    // While the banner shows, saving would overwrite the host's newer deck without a choice.
    void theBannerBlocksSaving()
    {
        Editor editor;
        editor.retitle(0, "Desk Lamp");
        editor.client.setDeck(withTitle(threeActions(), 1, "Ceiling Fan"));
        QVERIFY(editor.model.hostChangedWhileEditing());
        QVERIFY(!editor.model.canSave());
        editor.model.save();
        QVERIFY(editor.client.sentDecks().empty());
    }

    void aHostChangeNotYetSeenStopsTheSave()
    {
        Editor editor;
        editor.retitle(0, "Desk Lamp");
        // The host's deck changes without the model being told, so canSave still looks true.
        editor.client.replaceDeckQuietly(withTitle(threeActions(), 1, "Ceiling Fan"));
        QVERIFY(editor.model.canSave());
        editor.model.save();
        QVERIFY(editor.client.sentDecks().empty());
        // The save finds the change itself: it raises the banner instead of sending.
        QVERIFY(editor.model.hostChangedWhileEditing());
        QVERIFY(!editor.model.saving());
    }

    // After Keep Mine the count measures against what the host holds now.
    void keepMineMeasuresAgainstTheHostsDeck()
    {
        Editor editor;
        editor.retitle(0, "Desk Lamp");
        const Deck theirs = withTitle(threeActions(), 1, "Ceiling Fan");
        editor.client.setDeck(theirs);
        editor.model.keepMine();
        QVERIFY(!editor.model.hostChangedWhileEditing());
        QCOMPARE(editor.model.workingCopy().baseline(), std::optional(theirs));
        // The fan's original becomes the host's "Ceiling Fan", so the draft's "Fan" counts as a
        // change.
        QVERIFY(editor.row(1).original);
        QCOMPARE(*editor.row(1).original, theirs.controls[1]);
        // The lamp, and the fan that a save would turn back.
        QCOMPARE(editor.model.unsavedChangeCount(), 2);
        QVERIFY(editor.model.canSave());
        editor.model.discardChanges();
        QCOMPARE(editor.model.draftDeck(), theirs);
    }

    void keepMineMatchesLoadedActionsByID()
    {
        Editor editor;
        editor.changeID(0, "desk_lamp");
        Deck theirs = threeActions();
        // The host's deck has temp first and lamp last, without the fan. Rows are matched by the
        // id they were loaded with, not by position: row 0, renamed desk_lamp, still finds lamp,
        // and the fan's row finds nothing.
        std::swap(theirs.controls[0], theirs.controls[2]);
        theirs.controls.erase(theirs.controls.begin() + 1);
        editor.client.setDeck(theirs);
        editor.model.keepMine();
        QCOMPARE(editor.row(0).original->id, QString("lamp"));
        QVERIFY(!editor.row(1).original);
        QCOMPARE(editor.row(2).original->id, QString("temp"));
    }

    // A deck from another host never counts as a change of this one.
    void anotherHostsDeckIsOfferedNotMerged()
    {
        Editor editor;
        editor.retitle(0, "Desk Lamp");
        const Deck other = threeActions("Office");
        // Disconnects, drops the deck, then connects to another host. Its deck must not be taken
        // as a change of this one.
        editor.client.setStatus(ClientConnectionStatus::idle());
        editor.client.setDeck(std::nullopt);
        editor.client.connectTo("Office Host", other);

        QVERIFY(!editor.model.hostChangedWhileEditing());
        QCOMPARE(editor.row(0).control.title, QString("Desk Lamp"));
        QCOMPARE(editor.model.workingCopy().baseline(), std::optional(threeActions()));
        QVERIFY(!editor.model.canSave());
        QVERIFY(editor.model.isFromOtherHost());
        // keepMine does not adopt the other host's deck as baseline, and saving stays blocked.
        editor.model.keepMine();
        QCOMPARE(editor.model.workingCopy().baseline(), std::optional(threeActions()));
        QVERIFY(!editor.model.canSave());

        // reloadFromHost is the one way to take the other host's deck.
        editor.model.reloadFromHost();
        QVERIFY(!editor.model.isFromOtherHost());
        QCOMPARE(editor.model.draftDeck(), other);
    }

    void anotherHostsDeckLoadsWhenNothingIsUnsaved()
    {
        Editor editor;
        // With nothing unsaved, the other host's deck simply loads.
        editor.client.connectTo("Office Host", threeActions("Office"));
        QVERIFY(!editor.model.isFromOtherHost());
        QCOMPARE(editor.model.deckName(), QString("Office"));
    }

    // A save that got no answer may have been taken; its deck arriving later says so.
    void aSaveThatGotNoAnswerIsRecognisedWhenItsDeckArrives()
    {
        Editor editor;
        editor.retitle(0, "Desk Lamp");
        editor.model.save();
        const Deck sent = editor.client.sentDecks().back();
        // The save ends with the client's no-answer text, which shows as a failure.
        QVERIFY(editor.client.answerUpdate({HostRequests::noAnswerFromTheHost}));
        QCOMPARE(editor.model.saveMessage(),
                 std::optional(SaveMessage{false, HostRequests::noAnswerFromTheHost}));
        editor.retitle(1, "Ceiling Fan");

        // The sent deck arriving is recognised as the save taken. The baseline becomes it, the
        // message turns to "Saved to", and only the later fan edit stays unsaved.
        editor.client.setDeck(sent);
        QVERIFY(!editor.model.hostChangedWhileEditing());
        QCOMPARE(editor.model.workingCopy().baseline(), std::optional(sent));
        QCOMPARE(editor.model.unsavedChangeCount(), 1);
        QCOMPARE(editor.model.saveMessage(),
                 std::optional(SaveMessage{true, "Saved to " + hostName}));
    }

    void aHostDeckEqualToTheDraftLoadsSilently()
    {
        Editor editor;
        editor.retitle(0, "Desk Lamp");
        const QUuid rowID = editor.row(0).id;
        // The host's deck equals the draft, so it loads without a banner and the row keeps its
        // uuid.
        editor.client.setDeck(editor.model.draftDeck());
        QVERIFY(!editor.model.hostChangedWhileEditing());
        QCOMPARE(editor.model.unsavedChangeCount(), 0);
        QCOMPARE(editor.row(0).id, rowID);
    }

    // A kept window shown again does not replace what the user was editing.
    void onlyTheFirstShowLoads()
    {
        Editor editor;
        editor.retitle(0, "Desk Lamp");
        // A second appear does not reload, so the edit stays.
        editor.model.appear();
        QCOMPARE(editor.row(0).control.title, QString("Desk Lamp"));
        // The quiet change is noticed at the next appear: the banner shows, but the rows are not
        // replaced.
        editor.client.replaceDeckQuietly(withTitle(threeActions(), 1, "Ceiling Fan"));
        editor.model.appear();
        QVERIFY(editor.model.hostChangedWhileEditing());
        QCOMPARE(editor.row(0).control.title, QString("Desk Lamp"));
    }

    // A sheet works on the rows; a host change never replaces them underneath it.
    void aHostChangeWhileASheetIsOpenIsAConflict()
    {
        Editor editor;
        // The sheet's text is taken before the host changes, and the rows keep their uuids through
        // the change.
        editor.model.beginDeckJSON();
        QString text = editor.model.deckJSONText();
        const QUuid rowID = editor.row(0).id;
        const Deck theirs = withTitle(threeActions(), 1, "Ceiling Fan");
        editor.client.setDeck(theirs);
        QVERIFY(editor.model.hostChangedWhileEditing());
        QCOMPARE(editor.row(0).id, rowID);
        // Applying the sheet works on the rows, not on the host's deck, so row 1 is still "Fan".
        // The banner keeps saving blocked.
        QCOMPARE(editor.model.applyDeckJSON(text.replace("\"Lamp\"", "\"Desk Lamp\"")),
                 std::nullopt);
        // A successful apply closes the sheet.
        QVERIFY(!editor.model.showDeckJSON());
        QCOMPARE(editor.row(0).control.title, QString("Desk Lamp"));
        QCOMPARE(editor.row(1).control.title, QString("Fan"));
        QVERIFY(!editor.model.canSave());

        Editor another;
        // Any open sheet holds the host's deck back. Closing the sheet does not load it;
        // reloadFromHost does.
        another.model.sheets().sheetOpened();
        another.client.setDeck(theirs);
        QVERIFY(another.model.hostChangedWhileEditing());
        another.model.sheets().sheetClosed();
        another.model.reloadFromHost();
        QCOMPARE(another.model.draftDeck(), theirs);
    }

    // Nothing is known to be empty until the host's deck has arrived.
    void noDeckYetIsNotAnEmptyDeck()
    {
        ScriptedEditorClient client;
        DeckEditorModel model(client);
        model.appear();
        // Before a deck arrives, there is no deck, and an empty one is not shown.
        QVERIFY(!model.hasDeck());
        QVERIFY(!model.showsEmptyDeck());
        client.connectTo(hostName, Deck{"Empty", {}});
        QVERIFY(model.hasDeck());
        QVERIFY(model.showsEmptyDeck());
        QCOMPARE(model.deckName(), QString("Empty"));
    }

    void asksForTheCatalogOnShowAndWhenEditingIsAllowed()
    {
        ScriptedEditorClient client;
        // No request is made before the model is shown or while editing is off. Once shown, each
        // turn to editing allowed asks once, a version change alone does not, and each further
        // appear asks again.
        client.connectTo(hostName, threeActions(), false);
        DeckEditorModel model(client);
        client.setHostInfo(HostInfo{hostName, "1.0", true});
        QCOMPARE(client.catalogRequests(), 0);
        client.setHostInfo(HostInfo{hostName, "1.0", false});
        model.appear();
        QCOMPARE(client.catalogRequests(), 0);
        client.setHostInfo(HostInfo{hostName, "1.0", true});
        QCOMPARE(client.catalogRequests(), 1);
        client.setHostInfo(HostInfo{hostName, "1.1", true});
        QCOMPARE(client.catalogRequests(), 1);
        model.appear();
        QCOMPARE(client.catalogRequests(), 2);
    }

    // An app that starts or stops offering controls changes what the host's catalog lists of
    // them; the editor asks again once it has been shown, while it may edit.
    void asksForTheCatalogWhenAppControlProvidersComeAndGo()
    {
        ScriptedEditorClient client;
        client.connectTo(hostName, threeActions(), true);
        DeckEditorModel model(client);
        // Nothing is asked before the first appear.
        model.appControlProvidersChanged();
        QCOMPARE(client.catalogRequests(), 0);
        model.appear();
        QCOMPARE(client.catalogRequests(), 1);
        model.appControlProvidersChanged();
        QCOMPARE(client.catalogRequests(), 2);
        client.setHostInfo(HostInfo{hostName, "1.0", false});
        // With editing off, a change of providers asks nothing.
        model.appControlProvidersChanged();
        QCOMPARE(client.catalogRequests(), 2);
    }

    void discardAndReloadWithoutADeckDoNothing()
    {
        ScriptedEditorClient client;
        DeckEditorModel model(client);
        model.appear();
        // With no deck, discard and reload leave the appended row in place.
        model.appendItem(threeActions().controls[0]);
        model.discardChanges();
        model.reloadFromHost();
        QCOMPARE(model.items().size(), 1);
    }

    void addRequestsCarryAFreshIDAndThePreset()
    {
        Editor editor;
        // An add request without a preset.
        editor.model.startAdding();
        const auto first = editor.model.sheets().addRequest();
        QVERIFY(first && !first->preset);
        editor.model.startAdding(threeActions().controls[1]);
        // A second startAdding replaces the request with a fresh id and carries the preset.
        QVERIFY(editor.model.sheets().addRequest()->id != first->id);
        QCOMPARE(editor.model.sheets().addRequest()->preset,
                 std::optional(threeActions().controls[1]));
        // finishAdding clears the request.
        editor.model.sheets().finishAdding();
        QVERIFY(!editor.model.sheets().addRequest());
    }

    void deckJSONIsPrettyAndKeySorted()
    {
        ScriptedEditorClient client;
        client.connectTo(hostName, Deck{"Empty", {}});
        DeckEditorModel model(client);
        model.appear();
        const QString text = model.deckJSONText();
        // Keys come sorted, so "controls" precedes "deck_name", and the newlines show that the
        // text is pretty-printed.
        QVERIFY(text.indexOf("\"controls\"") < text.indexOf("\"deck_name\""));
        QVERIFY(text.contains('\n'));
        // simplified collapses the layout's whitespace so the content can be compared.
        QCOMPARE(text.simplified(), QString("{ \"controls\": [ ], \"deck_name\": \"Empty\" }"));
    }

    void applyingJSONMatchesOriginalsByID_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("unsaved");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QList<bool>>("hasOriginal");
        // JSON rows are matched to loaded actions by id. A left-out action counts as removed. A
        // changed id makes a new row and a removal, 2 unsaved in all. A title change is one
        // change.
        QTest::newRow("unchanged") << "none" << 0 << 0 << QList<bool>{true, true, true};
        QTest::newRow("one action left out") << "leave out" << 1 << 1 << QList<bool>{true, true};
        QTest::newRow("an id changed") << "change id" << 2 << 1 << QList<bool>{true, false, true};
        QTest::newRow("a title changed")
            << "change title" << 1 << 0 << QList<bool>{true, true, true};
        // No actions at all counts every loaded action as removed.
        QTest::newRow("no actions") << "no actions" << 3 << 3 << QList<bool>{};
    }
    void applyingJSONMatchesOriginalsByID()
    {
        QFETCH(QString, change);
        QFETCH(int, unsaved);
        QFETCH(int, removed);
        QFETCH(QList<bool>, hasOriginal);
        Editor editor;
        const QUuid firstRow = editor.row(0).id;
        editor.model.beginDeckJSON();
        Deck typed = threeActions();
        if (change == "leave out")
            typed.controls.erase(typed.controls.begin() + 1);
        if (change == "change id")
            typed.controls[1].id = "ceiling_fan";
        if (change == "change title")
            typed = withTitle(typed, 2, "Heat");
        if (change == "no actions")
            typed.controls.clear();
        const QString text = QString::fromUtf8(*WireCodec::prettyEncoder(true).encode(typed));
        QCOMPARE(editor.model.applyDeckJSON(text), std::nullopt);
        QCOMPARE(editor.model.draftDeck(), typed);
        QCOMPARE(editor.model.unsavedChangeCount(), unsaved);
        QCOMPARE(editor.model.workingCopy().removedCount(), removed);
        QList<bool> originals;
        for (const EditableControl &row : editor.model.items())
            originals.append(row.original.has_value());
        QCOMPARE(originals, hasOriginal);
        // Applying always builds fresh rows, so the first row's uuid changes.
        if (!editor.model.items().isEmpty())
            QVERIFY(editor.row(0).id != firstRow);
    }

    void applyingJSONKeepsNewActionsNew()
    {
        Editor editor;
        editor.changeID(0, "desk_lamp");
        editor.model.appendItem(withTitle(threeActions(), 0, "Spare").controls[0]);
        editor.changeID(3, "spare");
        // Applies the model's own text unchanged, without opening the sheet first.
        QCOMPARE(editor.model.applyDeckJSON(editor.model.deckJSONText()), std::nullopt);
        // The renamed lamp is new and its loaded action is missing; the spare stays new.
        QVERIFY(!editor.row(0).original);
        QVERIFY(!editor.row(3).original);
        QCOMPARE(editor.model.workingCopy().removedCount(), 1);
        // Three unsaved: the renamed lamp, the loaded lamp now missing, and the spare.
        QCOMPARE(editor.model.unsavedChangeCount(), 3);
    }

    void invalidJSONChangesNothing_data()
    {
        QTest::addColumn<QString>("text");
        // Cut-off text, a single action instead of a deck, an action with a number for its id, and
        // nothing at all.
        QTest::newRow("not JSON") << "{\"deck_name\": ";
        QTest::newRow("one action")
            << "{\"id\": \"lamp\", \"title\": \"Lamp\", \"type\": \"button\"}";
        QTest::newRow("bad action") << "{\"deck_name\": \"S\", \"controls\": [{\"id\": 1}]}";
        QTest::newRow("empty") << "";
    }
    void invalidJSONChangesNothing()
    {
        QFETCH(QString, text);
        Editor editor;
        editor.model.beginDeckJSON();
        const QList<EditableControl> before = editor.model.items();
        const std::optional<QString> error = editor.model.applyDeckJSON(text);
        QVERIFY(error);
        // The error starts with the fixed prefix and carries a reason after it.
        QVERIFY(error->startsWith("That isn't a valid set of actions: "));
        QVERIFY(error->size() > QString("That isn't a valid set of actions: ").size());
        QCOMPARE(editor.model.items(), before);
        // A failed apply leaves the sheet open, with the rows as they were, until it is cancelled.
        QVERIFY(editor.model.showDeckJSON());
        editor.model.cancelDeckJSON();
        QVERIFY(!editor.model.showDeckJSON());
    }
};

QUORVEL_GUILESS_TEST_MAIN(DeckEditorModelTest)
#include "DeckEditorModelTest.moc"
