/*
 * Runs the local deck editor against a real HostCoordinator in this process that serves a deck
 * file written to a temporary folder. LocalHost clears stored tokens and host settings, points
 * QUORVEL_DECK at the new deck file and starts the coordinator; its destructor stops the
 * coordinator and then clears the variable. Each test opens a LocalHostEditor on that coordinator
 * and waits for codeSaved. It then either drives the editor window through trying a control and
 * saving, or reads the saved code back from the keychain. The entry point first re-enters the
 * D-Bus sandbox and ends with that step's nonzero result if it fails.
 */
#include "../QuorvelClientUI/ClientTestSupport.h"
#include "../QuorvelClientUI/DBusSandboxReentry.h"

#include "ModelBuilders.h"
#include "Quorvel/LocalHostEditor.h"
#include "QuorvelClientUI/Editor/DeckEditorModel.h"
#include "QuorvelCore/Model/WireCodec.h"
#include "QuorvelEditorViews/ControlCard.h"
#include "QuorvelEditorViews/DeckEditorView.h"
#include "QuorvelEditorViews/DeckEditorWindow.h"
#include "QuorvelEditorViews/TestResultLabel.h"
#include "QuorvelHostKit/Service/HostCoordinator.h"
#include "QuorvelHostKit/Service/HostSettings.h"
#include "QuorvelHostKit/Service/HostTokenStore.h"

#include "WidgetTestMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

using namespace Quorvel;
using namespace Quorvel::TestModel;
using namespace Quorvel::ClientTest;

namespace {

// Trying this control should print "hi", which the first test checks in the card's try result.
Control localEchoButton()
{
    Control control;
    control.id = QStringLiteral("hello");
    control.title = QStringLiteral("Hello");
    control.type = ControlType::button;
    control.action = shellAction(QStringLiteral("echo hi"));
    return control;
}

// This computer's host in this process, serving a deck file of its own, with editing from other
// devices turned off.
class LocalHost {
public:
    // m_dir is declared before m_deckPath, so the temporary folder exists before its file path is
    // taken; swapping the two fields would read from an unbuilt QTemporaryDir.
    explicit LocalHost(const Deck &deck) : m_deckPath(m_dir.filePath(QStringLiteral("deck.json")))
    {
        // Starting without stored tokens or a settings file means the host begins with default
        // settings, which the first test relies on when it checks that editing from other devices
        // is off.
        QDir(HostTokenStore::folderPath()).removeRecursively();
        QFile::remove(HostSettings::filePath());
        qputenv("QUORVEL_DECK", QFile::encodeName(m_deckPath));
        const std::optional<QByteArray> bytes = WireCodec::prettyEncoder(true).encode(deck);
        QSaveFile file(m_deckPath);
        // The && chain stops at the first failing step, so m_written is true only if encoding gave
        // bytes, the file opened, some bytes were written and commit() renamed the finished file
        // into place.
        m_written =
            bytes && file.open(QIODevice::WriteOnly) && file.write(*bytes) > 0 && file.commit();
        // The coordinator starts even when writing failed; each test checks written() before
        // relying on the deck.
        m_coordinator = std::make_unique<HostCoordinator>();
        m_coordinator->start();
    }
    ~LocalHost()
    {
        m_coordinator->stop();
        qunsetenv("QUORVEL_DECK");
    }

    bool written() const { return m_written; }
    HostCoordinator &coordinator() { return *m_coordinator; }
    // Gives std::nullopt if the file cannot be opened, and otherwise whatever the decoder gives
    // for its whole contents.
    std::optional<Deck> deckOnDisk() const
    {
        QFile file(m_deckPath);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return WireCodec::decoder().decode<Deck>(file.readAll());
    }

private:
    QTemporaryDir m_dir;
    QString m_deckPath;
    bool m_written = false;
    std::unique_ptr<HostCoordinator> m_coordinator;
};

} // namespace

// The editor of this computer's own deck against the real host: it connects over 127.0.0.1 with
// the editor key, so it may try and save while editing from other devices is off.
class LocalEditorRealHostTest : public QObject {
    Q_OBJECT

private slots:
    // The ordering matters here: the spy is set up before the first open, and the try button is
    // pressed only once the client can edit the deck.
    void triesAndSavesThroughLoopback()
    {
        LocalHost host(Deck{QStringLiteral("Desk"), {localEchoButton()}});
        QVERIFY(host.written());
        HostCoordinator &coordinator = host.coordinator();
        QVERIFY(!coordinator.editingSetting().allowed());
        LocalHostEditor editor(KeychainTokenStore(KeychainTokenStore::localEditorService),
                               fastTimings());
        // Not listening yet: nothing opens, and the reason is the listener's.
        if (!coordinator.port()) {
            bool shown = false;
            // With no port, open() fails at once and never calls the show callback.
            QVERIFY(!editor.open(coordinator, [&shown] { shown = true; }));
            QVERIFY(!shown);
            QCOMPARE(LocalHostEditor::unavailableReason(coordinator),
                     std::optional(coordinator.listenerStatus().text()));
        }
        // Once the listener has a port, the editor has no reason left to be unavailable.
        QTRY_VERIFY_WITH_TIMEOUT(coordinator.port().has_value(), answerLimitMs);
        QCOMPARE(LocalHostEditor::unavailableReason(coordinator), std::optional<QString>());

        std::unique_ptr<DeckEditorWindow> window;
        // The spy is created before open() so that it catches the first codeSaved emission, whose
        // argument tells whether saving the code succeeded.
        QSignalSpy saved(&editor, &LocalHostEditor::codeSaved);
        QVERIFY(editor.open(coordinator, [&] {
            window = std::make_unique<DeckEditorWindow>(
                editor.model().session(), DeckEditorWindow::Links::notOffered,
                LocalHostEditor::windowID, LocalHostEditor::windowTitle());
            window->present();
        }));
        // window is set only by the callback, so this checks that open() called it before
        // returning.
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Edit This Computer's Actions"));
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, answerLimitMs);
        QVERIFY(saved.first().at(0).toBool());
        QTRY_VERIFY_WITH_TIMEOUT(editor.model().session().isConnected(), answerLimitMs);
        DeckEditorView *view = window->view();
        QTRY_COMPARE_WITH_TIMEOUT(view->cards().size(), 1, answerLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(window->editorModel()->client().canEditDeck(), answerLimitMs);

        ControlCard *card = view->cards().first();
        QVERIFY(card->tryButton()->isEnabled());
        QSignalSpy tried(card, &ControlCard::tried);
        QTest::mouseClick(card->tryButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(tried.count(), 1, answerLimitMs);
        QCOMPARE(card->tryResult()->kind(), ClientTestOutcome::Kind::action);
        QVERIFY(card->tryResult()->ok());
        // trimmed() drops the line break that echo adds after "hi".
        QCOMPARE(card->tryResult()->text().trimmed(), QStringLiteral("hi"));
        QCOMPARE(card->findChild<TestResultLabel *>()->text().trimmed(), QStringLiteral("hi"));

        // A second open neither makes a second connection nor waits for one.
        QVERIFY(editor.open(coordinator, {}));
        // Even though it makes no new connection, a second open() still emits codeSaved, so the
        // spy's count goes from 1 to 2.
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 2, answerLimitMs);
        QVERIFY(editor.model().session().isConnected());

        // Renaming the deck is what turns on the save button, and the new name is what the host
        // should write to disk.
        window->editorModel()->setDeckName(QStringLiteral("Desk at home"));
        QVERIFY(view->saveButton()->isEnabled());
        QTest::mouseClick(view->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(window->editorModel()->saveMessage().has_value(), answerLimitMs);
        QVERIFY(window->editorModel()->saveMessage()->ok);
        // Waits on the file itself, because the host's write can finish after the save message
        // comes back.
        QTRY_COMPARE_WITH_TIMEOUT(host.deckOnDisk()->deckName, QStringLiteral("Desk at home"),
                                  answerLimitMs);
        // The window is destroyed before the model stops. At scope end the editor is destroyed
        // before host, so the coordinator stops last.
        window.reset();
        editor.model().stop();
    }

    // A keyring that answers after the store's time-out (a busy desktop, a keyring still
    // starting) still saves the code: the editor waits for that answer instead of taking the
    // save for failed.
    void aKeyringSlowerThanTheTimeOutIsWaitedFor()
    {
        LocalHost host(Deck{QStringLiteral("Desk"), {localEchoButton()}});
        QVERIFY(host.written());
        HostCoordinator &coordinator = host.coordinator();
        QTRY_VERIFY_WITH_TIMEOUT(coordinator.port().has_value(), answerLimitMs);
        // No keyring answers before a time-out of zero has run out.
        LocalHostEditor editor(KeychainTokenStore(KeychainTokenStore::localEditorService,
                                                  std::chrono::milliseconds(0)),
                               fastTimings());
        QSignalSpy saved(&editor, &LocalHostEditor::codeSaved);
        // The test fails if this info message is not logged, which shows the save took the waiting
        // path.
        QTest::ignoreMessage(QtInfoMsg, "Keychain save waits for the keyring in local");

        QVERIFY(editor.open(coordinator, {}));
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, answerLimitMs);
        QVERIFY(saved.first().at(0).toBool());
        // The outer optional becomes set once the read callback runs, and the inner one holds the
        // read result, so "no answer yet" is kept apart from "no code stored".
        std::optional<std::optional<PairingToken>> stored;
        QObject context;
        // A second store with the default time-out reads the code back, showing the late answer
        // was actually stored.
        KeychainTokenStore(KeychainTokenStore::localEditorService)
            .read(coordinator.hostID(), &context,
                  [&stored](std::optional<PairingToken> code) { stored = code; });
        QTRY_VERIFY_WITH_TIMEOUT(stored.has_value(), answerLimitMs);
        QCOMPARE(*stored, std::optional(coordinator.pairingCode().token()));
        editor.model().stop();
    }
};

// Any nonzero result from the sandbox step becomes the process exit code, and no tests run in that
// case.
static int runLocalEditorRealHostTest(int argc, char *argv[])
{
    if (const int failed = Quorvel::ClientTest::reenterDBusSandbox())
        return failed;
    return Quorvel::Testing::widgetTestMain<LocalEditorRealHostTest>(argc, argv);
}
QUORVEL_TEST_ENTRY(LocalEditorRealHostTest, runLocalEditorRealHostTest)

#include "LocalEditorRealHostTest.moc"
