#include "QuorvelCore/Keychain/KeychainTokenStore.h"
#include "TestEntry.h"

#include "StandInSecretService.h"

#include <QSignalSpy>
#include <QTest>

using namespace Quorvel;

namespace {

// Short, so that the keyring's question outlasts it at once.
constexpr std::chrono::milliseconds shortPromptTimeout{200};
// Far beyond it: a save that has not answered by then never will.
constexpr int answerLimitMs = 20000;

} // namespace

// Saving into a keyring that first asks the user a question (a password for a new default
// keyring): the store waits for the answer however long it takes, and fails only when the
// question is dismissed; a keyring that fails afterwards leaves the code to the file.
class KeychainPromptTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_keyring.start()); }
    void init() { m_keyring.reset(); }
    void saveWaitsForTheKeyringsQuestion_data();
    void saveWaitsForTheKeyringsQuestion();
    void withoutAWaitTheTimeOutStillFails();

private:
    StandInSecretService m_keyring;
};

void KeychainPromptTest::saveWaitsForTheKeyringsQuestion_data()
{
    using Place = KeychainTokenStore::SaveResult::Place;
    QTest::addColumn<bool>("dismissed");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<Place>("place");
    QTest::addColumn<QString>("problem");
    QTest::newRow("answered late") << false << false << Place::keyring << QString();
    // After this row the job that libsecret never finishes is out of QtKeychain's one-at-a-time
    // queue: the next row's save runs at all.
    QTest::newRow("dismissed") << true << false << Place::nowhere
                               << KeychainTokenStore::dismissedText;
    // The user answered; the keyring then failed on its own, which is no answer of the user's:
    // the code is kept as with no keyring, and the result says why.
    QTest::newRow("failing after the answer")
        << false << true << Place::file
        << "^The keyring couldn't save the code \\(.*The keyring refused the item\\), so Quorvel "
           "keeps it in a file only you can read: ~/.local/share/Quorvel/pairing-codes$";
}

void KeychainPromptTest::saveWaitsForTheKeyringsQuestion()
{
    QFETCH(bool, dismissed);
    QFETCH(bool, refused);
    QFETCH(KeychainTokenStore::SaveResult::Place, place);
    QFETCH(QString, problem);
    m_keyring.setRefusesItems(refused);
    const KeychainTokenStore store(KeychainTokenStore::defaultService, shortPromptTimeout);
    QObject context;
    std::optional<KeychainTokenStore::SaveResult> saved;
    int waits = 0;
    const PairingToken code = PairingToken::generate();
    QTest::ignoreMessage(QtInfoMsg, "Keychain save waits for the keyring in local");
    store.save(
        code, QStringLiteral("host"), QString(), &context,
        [&saved](const KeychainTokenStore::SaveResult &answer) { saved = answer; },
        [&waits] { ++waits; });

    QTRY_VERIFY_WITH_TIMEOUT(m_keyring.asking(), answerLimitMs);
    QTRY_COMPARE_WITH_TIMEOUT(waits, 1, answerLimitMs);
    QVERIFY(!saved.has_value());

    const int storedBefore = m_keyring.storedItems();
    if (dismissed || refused)
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Keychain save failed in local"));
    if (refused)
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression("^The keyring failed \\(.*\\); the code is kept in "));
    m_keyring.answer(dismissed);
    QTRY_VERIFY_WITH_TIMEOUT(saved.has_value(), answerLimitMs);
    QCOMPARE(saved->place, place);
    QVERIFY2(
        QRegularExpression(problem.startsWith(u'^') ? problem : QRegularExpression::escape(problem))
            .match(saved->problem)
            .hasMatch(),
        qPrintable(saved->problem));
    using Place = KeychainTokenStore::SaveResult::Place;
    QCOMPARE(m_keyring.storedItems() - storedBefore, place == Place::keyring ? 1 : 0);
    QCOMPARE(store.codeFile().read(store.service(), QStringLiteral("host")),
             place == Place::file ? std::optional(code) : std::nullopt);
    QCOMPARE(waits, 1);
}

void KeychainPromptTest::withoutAWaitTheTimeOutStillFails()
{
    // The host's own saves keep the plain time-out.
    const KeychainTokenStore store(KeychainTokenStore::defaultService, shortPromptTimeout);
    QObject context;
    std::optional<KeychainTokenStore::SaveResult> saved;
    QTest::ignoreMessage(QtCriticalMsg, "Keychain save timed out in local");
    store.save(PairingToken::generate(), QStringLiteral("host"), QString(), &context,
               [&saved](const KeychainTokenStore::SaveResult &answer) { saved = answer; });
    QTRY_VERIFY_WITH_TIMEOUT(saved.has_value(), answerLimitMs);
    QCOMPARE(saved->place, KeychainTokenStore::SaveResult::Place::nowhere);
    QCOMPARE(saved->problem,
             QStringLiteral("Couldn't save the code to the keyring: it didn't answer in time."));
    // The question goes on without us: answer it, so it is not left open.
    QTRY_VERIFY_WITH_TIMEOUT(m_keyring.asking(), answerLimitMs);
    m_keyring.answer(false);
}

QUORVEL_GUILESS_TEST_MAIN(KeychainPromptTest)
#include "KeychainPromptTest.moc"
