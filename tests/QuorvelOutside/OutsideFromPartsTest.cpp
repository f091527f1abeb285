#include "QuorvelClientUI/ClientConnectionStatus.h"
#include "QuorvelOutside/ActionListFile.h"
#include "QuorvelOutside/ActionRunner.h"

#include "ModelBuilders.h"
#include "RemoteStandIns.h"
#include "TestEntry.h"
#include "TestFiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Quorvel;
using namespace Quorvel::RemoteStandIns;
using Quorvel::TestModel::listedHost;
using Quorvel::TestModel::shellAction;

namespace {

// Buttons "lamp" and "fan".
Deck twoButtons()
{
    // Every control runs the shell command true, so only the ids and their order matter; the
    // list-file test expects "fan" at index 1.
    Deck deck{QStringLiteral("Studio"), {}};
    for (const QString &id : {QStringLiteral("lamp"), QStringLiteral("fan")}) {
        Control control;
        control.id = id;
        control.title = id;
        control.action = shellAction(QStringLiteral("true"));
        deck.controls.push_back(control);
    }
    return deck;
}

enum class Parts { frontAndSession, sessionAlone };

} // namespace

// What reaches the host's actions from outside, built from the remote's front and session
// without its model: the answers follow the parts it has, and with one missing it neither waits
// nor writes.
class OutsideFromPartsTest : public QObject {
    Q_OBJECT
private slots:
    void theRunnerAnswersFromItsParts_data();
    void theRunnerAnswersFromItsParts();
    void theListFileListsTheFrontsActions();
};

void OutsideFromPartsTest::theRunnerAnswersFromItsParts_data()
{
    // The front's deck is never set in this test, so every row expects an error and no control.
    QTest::addColumn<Parts>("parts");
    QTest::addColumn<bool>("needsCode");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<ActionIntentError>("error");
    QTest::addColumn<QStringList>("asked");
    const QString refused = QStringLiteral("The host refused the code.");
    // A front that is not ready and a session that needs no code give notConnected, named after
    // the remembered host "Studio". The front is asked "wait" once per call.
    QTest::newRow("the remembered host away")
        << Parts::frontAndSession << false << false
        << ActionIntentError::notConnected(QStringLiteral("Studio")) << QStringList{"wait"};
    // The link can drop between the host being ready and the answer being read: no deck is then
    // no action, never an empty one run.
    QTest::newRow("ready, then the deck gone")
        << Parts::frontAndSession << false << true
        << ActionIntentError::notConnected(QStringLiteral("Studio")) << QStringList{"wait"};
    // A pending pairing wins even with a front present: the error names the listed host "Kitchen"
    // with the refusal text, and the front is asked nothing.
    QTest::newRow("the host asks for its code")
        << Parts::frontAndSession << true << false
        << ActionIntentError::notPaired(QStringLiteral("Kitchen"), refused) << QStringList();
    // With no front there is no remembered name, so the error falls back to the generic host
    // wording and nothing is asked.
    QTest::newRow("no front") << Parts::sessionAlone << false << false
                              << ActionIntentError::notConnected(
                                     QStringLiteral("your Quorvel host"))
                              << QStringList();
    QTest::newRow("no front, the host asks for its code")
        << Parts::sessionAlone << true << false
        << ActionIntentError::notPaired(QStringLiteral("Kitchen"), refused) << QStringList();
}

void OutsideFromPartsTest::theRunnerAnswersFromItsParts()
{
    QFETCH(Parts, parts);
    QFETCH(bool, needsCode);
    QFETCH(bool, ready);
    QFETCH(ActionIntentError, error);
    QFETCH(QStringList, asked);
    SessionAlone alone;
    StandInFront front;
    front.remembered = QStringLiteral("Studio");
    front.ready = ready;
    if (needsCode)
        alone.session.setStatus(ClientConnectionStatus::needsPairing(
            listedHost(QStringLiteral("Kitchen")), QStringLiteral("The host refused the code.")));
    // Passing nullptr here is how the "session alone" rows build a runner with no front.
    ActionRunner runner(parts == Parts::frontAndSession ? &front : nullptr, &alone.session);

    // Given with each callback as its receiver; it lives until both awaited answers have arrived.
    QObject caller;
    std::optional<ActionRunner::Found> found;
    runner.findAction(QStringLiteral("lamp"), &caller,
                      [&found](const ActionRunner::Found &answer) { found = answer; });
    // QTRY is used because the answer may come later from the event loop, after the runner has
    // waited on the front.
    QTRY_VERIFY(found.has_value());
    QVERIFY(!found->control);
    QCOMPARE(found->error, std::optional<ActionIntentError>(error));

    std::optional<ActionRunner::Ran> ran;
    runner.runAction(QStringLiteral("lamp"), std::nullopt, &caller,
                     [&ran](const ActionRunner::Ran &answer) { ran = answer; });
    QTRY_VERIFY(ran.has_value());
    QCOMPARE(ran->error, std::optional<ActionIntentError>(error));
    // The record holds one entry list per call, from findAction and then runAction, hence the
    // row's list twice.
    QCOMPARE(front.asked, asked + asked);
}

void OutsideFromPartsTest::theListFileListsTheFrontsActions()
{
    QTemporaryDir dir;
    SessionAlone alone;
    StandInFront front;
    front.remembered = QStringLiteral("Studio");
    front.deck = twoButtons();

    // The "Quorvel" subdirectory does not exist yet in the fresh temporary directory, so the
    // successful write below also shows that write() creates it.
    const QString path = dir.filePath(QStringLiteral("Quorvel/remote-actions.json"));
    ActionListFile file(&front, &alone.session, path);
    QVERIFY(file.write());
    const QJsonObject list = QJsonDocument::fromJson(TestFiles::readFile(path)).object();
    QCOMPARE(list[QStringLiteral("host")].toString(), QStringLiteral("Studio"));
    // The session was never connected, so the file reports the host as not connected while still
    // listing the front's deck.
    QCOMPARE(list[QStringLiteral("connected")].toBool(), false);
    const QJsonArray actions = list[QStringLiteral("actions")].toArray();
    QCOMPARE(actions.size(), 2);
    QCOMPARE(actions[1].toObject()[QStringLiteral("id")].toString(), QStringLiteral("fan"));

    // Without a front there is nothing to list: no file is written.
    const QString lackingPath = dir.filePath(QStringLiteral("lacking/remote-actions.json"));
    ActionListFile lacking(nullptr, &alone.session, lackingPath);
    // Observing is started before the write, and even then nothing is written without a front.
    lacking.startObserving();
    QVERIFY(!lacking.write());
    QVERIFY(!QFile::exists(lackingPath));
}

QUORVEL_GUILESS_TEST_MAIN(OutsideFromPartsTest)
#include "OutsideFromPartsTest.moc"
