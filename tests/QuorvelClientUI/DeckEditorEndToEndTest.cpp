// The deck editor against a real host in a process of its own, serving a deck file: what a save
// leaves in the file, the file changing underneath the editor, and the host turning editing off.

#include "DBusSandboxReentry.h"
#include "EditorFixture.h"
#include "RunnerHost.h"
#include "RunnerSession.h"

#include <QCoreApplication>

using namespace Quorvel;
using namespace Quorvel::ClientTest;
using namespace Quorvel::EditorTest;

namespace {

// Upper bound for each wait on the host process, taken from the host fixture.
constexpr int hostLimitMs = RunnerHost::limitMs;

} // namespace

class DeckEditorEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    // Client settings are cleared before each test so nothing kept by an earlier session carries
    // into the next.
    void init() { openClientSettings()->clear(); }

    void aSaveWritesTheDraftWithOneHistoryCopy()
    {
        // A separate host process serving the three-action deck. The session must connect and load
        // it before any edit is made.
        RunnerHost runner(threeActions());
        RunnerSession session;
        QVERIFY(session.open(runner));
        session.retitle(0, "Desk Lamp");
        // Three kinds of edit: a retitle, a move and a deck rename. The draft is taken before
        // saving so the file can be compared with exactly what was sent.
        session.editor.moveItem(session.editor.items().at(0).id, +1);
        session.editor.setDeckName("Studio 2");
        const Deck draft = session.editor.draftDeck();
        session.editor.save();
        QTRY_VERIFY_WITH_TIMEOUT(session.editor.saveMessage().has_value(), hostLimitMs);
        QVERIFY(session.editor.saveMessage()->ok);
        QCOMPARE(runner.readDeck(), std::optional(draft));
        // One save leaves exactly one history copy beside the deck file.
        QCOMPARE(runner.historyCopies(), 1);
        // The session's deck follows only when the host reports the new deck, hence the waiting
        // compare.
        QTRY_COMPARE_WITH_TIMEOUT(session.model.session().deck(), std::optional(draft),
                                  hostLimitMs);
        QCOMPARE(session.editor.unsavedChangeCount(), 0);
        QVERIFY(!session.editor.hostChangedWhileEditing());
    }

    void anOutsideWriteWhileEditingIsAChoice()
    {
        RunnerHost runner(threeActions());
        RunnerSession session;
        QVERIFY(session.open(runner));

        // Load Theirs takes the file as it is now.
        session.retitle(0, "Desk Lamp");
        // The file is written from outside while an edit is unsaved. The banner must come up,
        // block saving and leave the editor's title as typed.
        const Deck theirs = withTitle(threeActions(), 1, "Ceiling Fan");
        QVERIFY(runner.writeDeck(theirs));
        QTRY_VERIFY_WITH_TIMEOUT(session.editor.hostChangedWhileEditing(), hostLimitMs);
        QVERIFY(!session.editor.canSave());
        QCOMPARE(session.editor.items().at(0).control.title, QString("Desk Lamp"));
        // Reloading replaces the draft with the file's deck, dropping "Desk Lamp".
        session.editor.reloadFromHost();
        QCOMPARE(session.editor.draftDeck(), theirs);
        QCOMPARE(session.editor.draftDeck(), runner.readDeck());

        // Keep Mine, then Save: the file holds ours.
        session.retitle(0, "Reading Lamp");
        QVERIFY(runner.writeDeck(withTitle(theirs, 2, "Heat")));
        QTRY_VERIFY_WITH_TIMEOUT(session.editor.hostChangedWhileEditing(), hostLimitMs);
        // keepMine clears the banner and allows saving again; after the save, the file must hold
        // the draft.
        session.editor.keepMine();
        QVERIFY(session.editor.canSave());
        const Deck ours = session.editor.draftDeck();
        session.editor.save();
        QTRY_VERIFY_WITH_TIMEOUT(session.editor.saveMessage().has_value(), hostLimitMs);
        QVERIFY(session.editor.saveMessage()->ok);
        QCOMPARE(runner.readDeck(), std::optional(ours));
    }

    void editingTurnedOffBeforeTheSaveShowsTheRefusal()
    {
        RunnerHost runner(threeActions());
        RunnerSession session;
        QVERIFY(session.open(runner));
        session.retitle(0, "Desk Lamp");
        // The host stops allowing edits, but the client has not heard yet, so canSave is still
        // true and the save goes out only to be refused.
        runner.turnEditingOff();
        QVERIFY(session.editor.canSave());
        session.editor.save();
        QTRY_VERIFY_WITH_TIMEOUT(session.editor.saveMessage().has_value(), hostLimitMs);
        QVERIFY(!session.editor.saveMessage()->ok);
        // The refusal names the host setting that must be changed to allow editing.
        QVERIFY(session.editor.saveMessage()->text.contains("allowRemoteDeckEditing=true"));
        // The refused save leaves the file as it was, and the local edit stays.
        QCOMPARE(runner.readDeck(), std::optional(threeActions()));
        QCOMPARE(session.editor.items().at(0).control.title, QString("Desk Lamp"));
        // Once the host's new state reaches the session, editing is off there and saving stays
        // blocked.
        QTRY_VERIFY_WITH_TIMEOUT(!session.model.session().canEditDeck(), hostLimitMs);
        QVERIFY(!session.editor.canSave());
    }
};

static int runDeckEditorEndToEndTest(int argc, char *argv[])
{
    // Runs the test again inside the D-Bus sandbox first. A nonzero result is a failed re-run and
    // becomes the exit code; zero means the test is already where it can run.
    if (const int failed = Quorvel::ClientTest::reenterDBusSandbox())
        return failed;
    QCoreApplication app(argc, argv);
    DeckEditorEndToEndTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
// Registers the test with its own entry function instead of the GUI-less main, so that the sandbox
// step runs before the application exists.
QUORVEL_TEST_ENTRY(DeckEditorEndToEndTest, runDeckEditorEndToEndTest)

#include "DeckEditorEndToEndTest.moc"
