/*
 * Tests saving a deck from a DeckEditorModel to a TestHost reached over a real loopback link. Each
 * slot builds a fresh SaveSession and sets host flags such as refuseDeckUpdates, silent or
 * holdReplies before opening, so the host answers the save in one chosen way. The session then
 * connects, edits through the editor and calls save(). It waits with QTRY_ on the editor's save
 * message or the session's deck, then checks saving(), canSave() and the unsaved change count.
 * updatesReceived() counts the UpdateDeck messages the host got, which tells whether a save
 * actually left the client.
 */
#include "ClientTestSupport.h"
#include "EditorFixture.h"
#include "TestEntry.h"

#include "QuorvelClientUI/Editor/DeckEditorModel.h"
#include "QuorvelClientUI/Editor/SessionEditorClient.h"
#include "QuorvelCore/Link/LinkParameters.h"
#include "QuorvelCore/Model/WireCodec.h"

#include <QLocale>

using namespace Quorvel;
using namespace Quorvel::ClientTest;
using namespace Quorvel::EditorTest;
using SaveMessage = DeckEditorModel::SaveMessage;

namespace {

// Long enough for a deck update on loopback; the test that waits it out sets it.
constexpr auto unansweredUpdateTimeout = 150ms;

// An editor on a real client model connected to a small host of its own on loopback.
struct SaveSession {
    // The host starts out serving threeActions() under a unique name; callers may pass their own
    // timings, as the unanswered-save slot does to shorten deckUpdateTimeout.
    explicit SaveSession(ClientTimings timings = fastTimings())
        : host(firstCode(), threeActions(), uniqueHostName()),
          model("Remote", KeychainTokenStore(), false, timings)
    {}

    bool connectTo(TestHost &target)
    {
        // The host's code is stored under its ID before connecting; if the host fails to start or
        // the code can't be stored, this returns false without trying to connect.
        if (!target.start() || !Keyring().save(firstCode(), target.hostID()))
            return false;
        model.connectTo(target.listing());
        // Returns false if the session is not connected within answerLimitMs.
        return QTest::qWaitFor([this] { return model.session().isConnected(); }, answerLimitMs);
    }
    bool open()
    {
        if (!connectTo(host))
            return false;
        // Opening counts only if the editor holds a deck once it has appeared.
        editor.appear();
        return editor.hasDeck();
    }

    void retitle(int index, const QString &title)
    {
        // Copies the control at index, changes only its title and writes it back by id, so the
        // tests see one unsaved change per retitled action.
        Control control = editor.items().at(index).control;
        control.title = title;
        editor.setControl(editor.items().at(index).id, control);
    }
    int updatesReceived() const
    {
        // Only UpdateDeck messages count; the host's other received messages are ignored.
        return int(std::count_if(host.received.cbegin(), host.received.cend(),
                                 [](const Message &m) { return m.as<Message::UpdateDeck>(); }));
    }

    TestHost host;
    ClientModel model;
    // Members are built in declaration order, so the client wraps the model's session and the
    // editor wraps the client only after both exist.
    SessionEditorClient client{model.session()};
    DeckEditorModel editor{client};
};

} // namespace

// Saving the working copy to a host over a real link on loopback, with the host's answers, its
// silence and its changes.
class DeckEditorSaveTest : public QObject {
    Q_OBJECT

private slots:
    // Clears stored client settings so each slot starts from the same state.
    void init() { openClientSettings()->clear(); }

    void aSavedDeckBecomesTheHostsAndItsEchoChangesNothing()
    {
        SaveSession session;
        QVERIFY(session.open());
        session.retitle(0, "Desk Lamp");
        // Moves the third action up by one, so the saved deck differs in order as well as in a
        // title.
        session.editor.moveItem(session.editor.items().at(2).id, -1);
        const Deck draft = session.editor.draftDeck();
        session.editor.save();
        QTRY_COMPARE(session.editor.saveMessage(),
                     std::optional(SaveMessage{true, "Saved to " + session.host.info.hostName}));
        QTRY_COMPARE(session.model.session().deck(), std::optional(draft));
        QCOMPARE(session.editor.unsavedChangeCount(), 0);
        QVERIFY(!session.editor.hostChangedWhileEditing());
        QVERIFY(!session.editor.canSave());
    }

    // The host refuses with two problems; the editor is expected to turn each into a readable
    // sentence, join them in the host's order, and keep the edit so it can be saved again.
    void aRefusalShowsEveryProblemInTheHostsOrder()
    {
        SaveSession session;
        session.host.refuseDeckUpdates =
            QStringList{"\"fan\": title is empty", "\"lamp\": action target is empty"};
        QVERIFY(session.open());
        session.retitle(0, "Desk Lamp");
        session.editor.save();
        QTRY_VERIFY(session.editor.saveMessage().has_value());
        QCOMPARE(session.editor.saveMessage(),
                 std::optional(SaveMessage{
                     false, "\"fan\": Give it a name. \"lamp\": Choose what pressing it does."}));
        QCOMPARE(session.editor.unsavedChangeCount(), 1);
        QVERIFY(session.editor.canSave());
    }

    void aHostThatNeverAnswersEndsTheSave()
    {
        ClientTimings timings = fastTimings();
        // The timeout is shortened so the wait for "No answer" stays within the QTRY_ limit.
        timings.deckUpdateTimeout = unansweredUpdateTimeout;
        SaveSession session(timings);
        session.host.silent = true;
        QVERIFY(session.open());
        session.retitle(0, "Desk Lamp");
        session.editor.save();
        // saving() is already true right after save(), before the host could have answered.
        QVERIFY(session.editor.saving());
        QTRY_COMPARE(session.editor.saveMessage(),
                     std::optional(SaveMessage{false, "No answer from the host."}));
        QVERIFY(!session.editor.saving());
        QCOMPARE(session.editor.items().at(0).control.title, QString("Desk Lamp"));
        QVERIFY(session.editor.canSave());
    }

    // One byte past what the link carries: the link would never send it and the host would never
    // answer, so the editor says so at once and keeps the working copy.
    void actionsTooLargeToSendAreRefusedAtOnce()
    {
        SaveSession session;
        QVERIFY(session.open());
        const auto messageSize = [&session] {
            const Message update(
                Message::UpdateDeck{Message::newRequestID(), session.editor.draftDeck()});
            return WireCodec::encode(update)->size();
        };
        // An empty title first, so messageSize() measures the update without it; for example, a
        // limit of 1000 and a base of 200 give a title of 801 characters and 1001 bytes.
        session.retitle(0, QString());
        const qint64 over = LinkParameters::maxMessageSize + 1 - messageSize();
        session.retitle(0, QString(over, u'x'));
        // Holds only if each 'x' adds exactly one byte to the encoded update.
        QCOMPARE(messageSize(), LinkParameters::maxMessageSize + 1);
        QVERIFY(session.editor.canSave());
        session.editor.save();
        // Well within the minute the session waits for a host's answer.
        QTRY_VERIFY(session.editor.saveMessage());
        const SaveMessage message = *session.editor.saveMessage();
        QVERIFY(!message.ok);
        // Both sizes are formatted with the current locale, so the digit grouping matches the
        // editor's text.
        QVERIFY2(
            message.text.startsWith("These actions are too large to send") &&
                message.text.contains(QLocale().toString(LinkParameters::maxMessageSize + 1)) &&
                message.text.contains(QLocale().toString(LinkParameters::maxMessageSize)),
            qPrintable(message.text));
        QVERIFY(!session.editor.saving());
        QCOMPARE(session.editor.items().at(0).control.title.size(), over);
        QCOMPARE(session.editor.unsavedChangeCount(), 1);
        QVERIFY(session.editor.canSave());
        // Nothing reached the host, and the link stayed up.
        QCOMPARE(session.updatesReceived(), 0);
        QVERIFY(session.model.session().isConnected());
    }

    void aLinkThatDropsDuringTheSaveEndsIt()
    {
        SaveSession session;
        session.host.silent = true;
        QVERIFY(session.open());
        session.retitle(0, "Desk Lamp");
        session.editor.save();
        // The host must have the update before it stops, so the drop happens mid-save.
        QTRY_COMPARE(session.updatesReceived(), 1);
        session.host.stop();
        QTRY_COMPARE(session.editor.saveMessage(),
                     std::optional(SaveMessage{false, "No answer from the host."}));
        QVERIFY(!session.editor.saving());
        QCOMPARE(session.editor.unsavedChangeCount(), 1);
        // With the host gone there is nothing to save to, though the change is kept.
        QVERIFY(!session.editor.canSave());
    }

    void anEditDuringAHeldSaveIsKept()
    {
        SaveSession session;
        session.host.holdReplies = true;
        QVERIFY(session.open());
        session.retitle(0, "Desk Lamp");
        session.editor.save();
        // Read after save() but before the second edit, so this is the deck that was sent.
        const Deck sent = session.editor.draftDeck();
        QTRY_COMPARE(session.updatesReceived(), 1);
        session.retitle(1, "Ceiling Fan");
        // Replies are released only after the second edit, so the save completes while a newer
        // edit exists.
        session.host.releaseReplies();
        QTRY_VERIFY(!session.editor.saving());
        QCOMPARE(session.editor.saveMessage()->ok, true);
        QTRY_COMPARE(session.model.session().deck(), std::optional(sent));
        // The baseline becomes the sent deck, not the newer draft, leaving the later title as the
        // one unsaved change.
        QCOMPARE(session.editor.workingCopy().baseline(), std::optional(sent));
        QCOMPARE(session.editor.items().at(1).control.title, QString("Ceiling Fan"));
        QCOMPARE(session.editor.unsavedChangeCount(), 1);
        QVERIFY(!session.editor.hostChangedWhileEditing());
        QVERIFY(session.editor.canSave());
    }

    // The office host uses the same code, so connectTo() can reach it after the first host.
    void switchingHostsNeverSavesOneHostsActionsOnAnother()
    {
        SaveSession session;
        TestHost office(firstCode(), threeActions("Office"), uniqueHostName() + " Office");
        office.info.hostName = "Office";
        QVERIFY(session.open());
        session.retitle(0, "Desk Lamp");

        QVERIFY(session.connectTo(office));
        QTRY_COMPARE(session.model.session().deck(), std::optional(threeActions("Office")));
        QCOMPARE(session.editor.items().at(0).control.title, QString("Desk Lamp"));
        QVERIFY(session.editor.isFromOtherHost());
        // After the switch the edits belong to the first host, so they can't be saved, not even
        // after keepMine().
        QVERIFY(!session.editor.canSave());
        session.editor.keepMine();
        session.editor.save();
        QVERIFY(!session.editor.saving());

        session.editor.reloadFromHost();
        // Reloading replaces the draft with the office host's deck, and only then does a save go
        // through.
        QCOMPARE(session.editor.draftDeck(), threeActions("Office"));
        session.retitle(1, "Office Fan");
        session.editor.save();
        QTRY_COMPARE(session.editor.saveMessage(),
                     std::optional(SaveMessage{true, "Saved to Office"}));
        const auto updates = [](const TestHost &host) {
            return std::count_if(host.received.cbegin(), host.received.cend(),
                                 [](const Message &m) { return m.as<Message::UpdateDeck>(); });
        };
        QCOMPARE(updates(office), 1);
        QCOMPARE(updates(session.host), 0);
    }
};

// Runs the slots without a GUI.
QUORVEL_GUILESS_TEST_MAIN(DeckEditorSaveTest)
#include "DeckEditorSaveTest.moc"
