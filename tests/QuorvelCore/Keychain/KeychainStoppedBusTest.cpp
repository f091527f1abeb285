#include "QuorvelCore/Keychain/KeychainTokenStore.h"
#include "TestEntry.h"

#include "Platform/Session/DesktopKeyring.h"
#include "Platform/Session/KeyringPromptWatch.h"

#include "StandInSecretService.h"
#include "StoppedBus.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using namespace Quorvel;

namespace {

// A request that returns later than this held the event loop for the bus.
constexpr qint64 atOnceMs = 1000;
// How long the loop is watched turning while the bus daemon is stopped, and the longest pause
// between two of its timer's shots that still counts as turning (far above the timer's interval,
// for a busy machine).
constexpr int turnsWatched = 20;
constexpr std::chrono::milliseconds tick{10};
constexpr qint64 longestPauseMs = 500;
// The store's time-out: long enough that the bus is resumed first.
constexpr std::chrono::milliseconds longTimeout{20000};
// Short, so that a bus that stays stopped makes the request give up.
constexpr std::chrono::milliseconds pastTimeout{300};
constexpr int resumedLimitMs = 20000;

// The longest pause between the shots of a timer that fires every tick.
class LoopWatch {
public:
    LoopWatch()
    {
        m_timer.setInterval(tick);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            m_longestPause = std::max(m_longestPause, m_sinceLast.restart());
            ++m_turns;
        });
        m_sinceLast.start();
        m_timer.start();
    }
    int turns() const { return m_turns; }
    qint64 longestPause() const { return m_longestPause; }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    qint64 m_longestPause = 0;
    int m_turns = 0;
};

enum class Request { read, save, remove, lastAnswer, promptWatch };

} // namespace

// The session bus daemon stops answering (flooded by another program, here stopped): whether
// there is a keyring is asked of it without waiting, so no keyring request, nor what the notice
// about the code file asks, holds the event loop. Once the daemon answers again each request
// goes on to its right result; one it did not answer in time fails as a keyring that did not
// answer does. And the last answer known follows a keyring that comes and goes.
class KeychainStoppedBusTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_keyring.start()); }
    void init()
    {
        m_keyring.reset();
        m_keyring.makeCollection();
    }
    void noRequestWaitsForAStoppedBus_data();
    void noRequestWaitsForAStoppedBus();
    void aBusStoppedPastTheTimeOutFailsTheRequest();
    void aRemoveAnsweredLateStillRemoves();
    void theLastAnswerFollowsTheKeyring();

private:
    StandInSecretService m_keyring;
};

void KeychainStoppedBusTest::noRequestWaitsForAStoppedBus_data()
{
    QTest::addColumn<Request>("request");
    QTest::newRow("read") << Request::read;
    QTest::newRow("save") << Request::save;
    QTest::newRow("remove") << Request::remove;
    QTest::newRow("the notice's last answer") << Request::lastAnswer;
    // Made for each save, once the bus said there is a keyring: the bus may stop meanwhile.
    QTest::newRow("the watch for a dismissed question") << Request::promptWatch;
}

void KeychainStoppedBusTest::noRequestWaitsForAStoppedBus()
{
    QFETCH(Request, request);
    const KeychainTokenStore store(KeychainTokenStore::defaultService, longTimeout);
    const QString account = QStringLiteral("studio-id");
    const PairingToken kept = PairingToken::generate();
    const PairingToken entered = PairingToken::generate();
    QObject context;
    std::optional<KeychainTokenStore::SaveResult> saved;
    store.save(kept, account, QString(), &context,
               [&saved](const KeychainTokenStore::SaveResult &result) { saved = result; });
    QTRY_VERIFY_WITH_TIMEOUT(saved.has_value(), resumedLimitMs);
    QCOMPARE(saved->place, KeychainTokenStore::SaveResult::Place::keyring);
    saved.reset();
    QTRY_VERIFY(KeychainTokenStore::keepsCodesInFile() == std::optional<bool>(false));

    std::optional<std::optional<PairingToken>> read;
    bool removed = false;
    StoppedBus bus(m_keyring.busProcess());
    LoopWatch loop;
    QElapsedTimer asking;
    asking.start();
    switch (request) {
    case Request::read:
        store.read(account, &context,
                   [&read](std::optional<PairingToken> code) { read = std::move(code); });
        break;
    case Request::save:
        store.save(entered, account, QString(), &context,
                   [&saved](const KeychainTokenStore::SaveResult &result) { saved = result; });
        break;
    case Request::remove:
        store.remove(account, &context, [&removed] { removed = true; });
        break;
    case Request::lastAnswer:
        QVERIFY(KeychainTokenStore::keepsCodesInFile() == std::optional<bool>(false));
        break;
    case Request::promptWatch:
        delete sessionKeyring().watchPrompts(&context);
        break;
    }
    const qint64 took = asking.elapsed();
    QVERIFY2(took < atOnceMs, qPrintable(QStringLiteral("the request took %1 ms").arg(took)));
    QTRY_VERIFY_WITH_TIMEOUT(loop.turns() >= turnsWatched, resumedLimitMs);
    QVERIFY2(loop.longestPause() < longestPauseMs,
             qPrintable(QStringLiteral("the loop stood %1 ms").arg(loop.longestPause())));
    // Nothing can have answered while the bus was stopped.
    QVERIFY(!read && !saved && !removed);

    bus.resume();
    switch (request) {
    case Request::read:
        QTRY_VERIFY_WITH_TIMEOUT(read.has_value(), resumedLimitMs);
        QCOMPARE(*read, std::optional(kept));
        break;
    case Request::save:
        QTRY_VERIFY_WITH_TIMEOUT(saved.has_value(), resumedLimitMs);
        QCOMPARE(saved->place, KeychainTokenStore::SaveResult::Place::keyring);
        QCOMPARE(m_keyring.storedItems(), 1);
        break;
    case Request::remove:
        QTRY_VERIFY_WITH_TIMEOUT(removed, resumedLimitMs);
        QCOMPARE(m_keyring.storedItems(), 0);
        break;
    case Request::lastAnswer:
    case Request::promptWatch:
        break;
    }
    if (request != Request::save)
        return;
    read.reset();
    store.read(account, &context,
               [&read](std::optional<PairingToken> code) { read = std::move(code); });
    QTRY_VERIFY_WITH_TIMEOUT(read.has_value(), resumedLimitMs);
    QCOMPARE(*read, std::optional(entered));
}

// A bus that stays stopped past the store's time-out: the read finds no code in the keyring and
// takes the file's, the save fails as with a keyring that did not answer.
void KeychainStoppedBusTest::aBusStoppedPastTheTimeOutFailsTheRequest()
{
    const KeychainTokenStore store(KeychainTokenStore::defaultService, pastTimeout);
    const QString account = QStringLiteral("attic-id");
    const PairingToken inFile = PairingToken::generate();
    QCOMPARE(store.codeFile().write(store.service(), account, inFile, QString()), 0);
    QObject context;
    std::optional<std::optional<PairingToken>> read;
    std::optional<KeychainTokenStore::SaveResult> saved;
    StoppedBus bus(m_keyring.busProcess());
    QTest::ignoreMessage(QtWarningMsg, "Keychain read timed out in local");
    QTest::ignoreMessage(QtCriticalMsg, "Keychain save timed out in local");
    store.read(account, &context,
               [&read](std::optional<PairingToken> code) { read = std::move(code); });
    store.save(PairingToken::generate(), QStringLiteral("cellar-id"), QString(), &context,
               [&saved](const KeychainTokenStore::SaveResult &result) { saved = result; });
    QTRY_VERIFY_WITH_TIMEOUT(read.has_value() && saved.has_value(), resumedLimitMs);
    QCOMPARE(*read, std::optional(inFile));
    QCOMPARE(*saved, (KeychainTokenStore::SaveResult{KeychainTokenStore::SaveResult::Place::nowhere,
                                                     KeychainTokenStore::notInTimeText}));
    bus.resume();
    QVERIFY(QFile::remove(store.codeFile().path()));
}

// A remove whose bus answers only after the store's time-out: the caller is told at the
// time-out, and the item still goes once the bus answers, before a read asked after the remove
// looks for it. A code forgotten while the bus was slow came back: the remove gave up at the
// time-out, and the lookup asked a moment later, still in its own time, found the code.
void KeychainStoppedBusTest::aRemoveAnsweredLateStillRemoves()
{
    const KeychainTokenStore quick(KeychainTokenStore::defaultService, pastTimeout);
    const KeychainTokenStore patient(KeychainTokenStore::defaultService, longTimeout);
    const QString account = QStringLiteral("garden-id");
    QObject context;
    std::optional<KeychainTokenStore::SaveResult> saved;
    patient.save(PairingToken::generate(), account, QString(), &context,
                 [&saved](const KeychainTokenStore::SaveResult &result) { saved = result; });
    QTRY_VERIFY_WITH_TIMEOUT(saved.has_value(), resumedLimitMs);
    QCOMPARE(saved->place, KeychainTokenStore::SaveResult::Place::keyring);

    StoppedBus bus(m_keyring.busProcess());
    bool removed = false;
    quick.remove(account, &context, [&removed] { removed = true; });
    QTRY_VERIFY_WITH_TIMEOUT(removed, resumedLimitMs);
    std::optional<std::optional<PairingToken>> read;
    patient.read(account, &context,
                 [&read](std::optional<PairingToken> code) { read = std::move(code); });
    bus.resume();
    QTRY_VERIFY_WITH_TIMEOUT(read.has_value(), resumedLimitMs);
    QCOMPARE(*read, std::nullopt);
    QCOMPARE(m_keyring.storedItems(), 0);
}

// A keyring installed or ended while the program runs: the last answer follows it, each change
// told, and a request asks anew.
void KeychainStoppedBusTest::theLastAnswerFollowsTheKeyring()
{
    QObject follower;
    int changes = 0;
    KeychainTokenStore::followKeyring(&follower, [&changes] { ++changes; });
    QTRY_COMPARE(KeychainTokenStore::keepsCodesInFile(), std::optional<bool>(false));

    QVERIFY(m_keyring.setServing(StandInSecretService::Serving::nothing));
    QTRY_COMPARE(KeychainTokenStore::keepsCodesInFile(), std::optional<bool>(true));
    QCOMPARE(changes, 1);
    const KeychainTokenStore store;
    const PairingToken code = PairingToken::generate();
    QObject context;
    std::optional<KeychainTokenStore::SaveResult> saved;
    QTest::ignoreMessage(QtInfoMsg,
                         QRegularExpression("^No keyring on this desktop; the code is kept"));
    store.save(code, QStringLiteral("porch-id"), QString(), &context,
               [&saved](const KeychainTokenStore::SaveResult &result) { saved = result; });
    QTRY_VERIFY_WITH_TIMEOUT(saved.has_value(), resumedLimitMs);
    QCOMPARE(saved->place, KeychainTokenStore::SaveResult::Place::file);

    QVERIFY(m_keyring.setServing(StandInSecretService::Serving::keyring));
    QTRY_COMPARE(KeychainTokenStore::keepsCodesInFile(), std::optional<bool>(false));
    QCOMPARE(changes, 2);
    QVERIFY(QFile::remove(store.codeFile().path()));
}

QUORVEL_GUILESS_TEST_MAIN(KeychainStoppedBusTest)
#include "KeychainStoppedBusTest.moc"
