#include "KeychainTestSupport.h"
#include "TestEntry.h"

#include "QuorvelCore/Keychain/KeychainTokenStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Quorvel;

namespace {

// Long enough that an answer within the test's wait can only come from the failure itself.
constexpr std::chrono::milliseconds patientTimeout{60000};

} // namespace

// No session bus at all: every request answers at once rather than waiting for its time-out.
class KeychainNoBusTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        qputenv("DBUS_SESSION_BUS_ADDRESS",
                QByteArray("unix:path=") + m_folder.filePath("no-bus").toUtf8());
        // Without a display, D-Bus cannot autolaunch a bus of its own either.
        qunsetenv("DISPLAY");
    }

    void readGivesNoCode()
    {
        KeychainWaiter keychain{
            KeychainTokenStore(KeychainTokenStore::defaultService, patientTimeout)};
        const auto answer = keychain.read(QStringLiteral("host"));
        QVERIFY(answer.has_value());
        QVERIFY(!answer->has_value());
    }

    // Without a bus there is no keyring either: the code is kept in the private file, read back
    // from there, and removed from there.
    void codeGoesToTheFile()
    {
        const KeychainTokenStore store(KeychainTokenStore::defaultService, patientTimeout);
        KeychainWaiter keychain{store};
        const PairingToken code = PairingToken::generate();
        QCOMPARE(keychain.save(code, QStringLiteral("host")), std::optional<bool>(true));
        QVERIFY(QFile::exists(store.codeFile().path()));
        QCOMPARE(keychain.read(QStringLiteral("host")), std::optional(std::optional(code)));

        QVERIFY(keychain.remove(QStringLiteral("host")));
        QCOMPARE(keychain.read(QStringLiteral("host")), KeychainWaiter::noCode);
    }

    void removeStillAnswers()
    {
        KeychainWaiter keychain{
            KeychainTokenStore(KeychainTokenStore::defaultService, patientTimeout)};
        QVERIFY(keychain.remove(QStringLiteral("host")));
    }

private:
    QTemporaryDir m_folder;
};

QUORVEL_GUILESS_TEST_MAIN(KeychainNoBusTest)
#include "KeychainNoBusTest.moc"
