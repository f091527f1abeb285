/*
 * Runs KeychainTokenStore on a bus started by StandInSecretService with nothing served, so saves
 * go to the code file. Two stores with different service names keep separate entries for the same
 * account. The checks cover the file's path, its owner-only permissions and its folder's, each
 * entry's label, and that removing one entry leaves the other.
 */
#include "KeychainTestSupport.h"
#include "TestEntry.h"

#include "QuorvelCore/Keychain/KeychainTokenStore.h"

#include "StandInSecretService.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <sys/stat.h>

using namespace Quorvel;

// A session bus with no Secret Service on it and none it could start, as in a minimal
// window-manager session: codes go to the private file in the data folder, labelled like the
// keyring's items, and come back from there; the file is the user's alone.
class KeychainNoKeyringTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_bus.start(StandInSecretService::Serving::nothing));
        // keepsCodesInFile gives an optional, and the check is repeated until it holds true.
        QTRY_COMPARE(KeychainTokenStore::keepsCodesInFile(), std::optional<bool>(true));
    }

    void codesLiveInAPrivateFile()
    {
        const KeychainTokenStore store;
        KeychainWaiter keychain{store};
        const PairingToken studio = PairingToken::generate();
        const PairingToken attic = PairingToken::generate();
        // Each save into the file logs this info line once, so a matching ignoreMessage comes
        // before each save.
        QTest::ignoreMessage(QtInfoMsg,
                             QRegularExpression("^No keyring on this desktop; the code is kept"));
        QCOMPARE(keychain.save(studio, QStringLiteral("studio-id")), std::optional<bool>(true));
        const KeychainTokenStore editor(KeychainTokenStore::localEditorService);
        QObject context;
        std::optional<bool> saved;
        QTest::ignoreMessage(QtInfoMsg,
                             QRegularExpression("^No keyring on this desktop; the code is kept"));
        // The asynchronous save reports through its callback, which runs only while the context is
        // alive. The third argument becomes the entry's label in the file.
        editor.save(
            attic, QStringLiteral("studio-id"), QStringLiteral("Quorvel: the editor"), &context,
            [&saved](const KeychainTokenStore::SaveResult &answer) { saved = answer.saved(); });
        QTRY_COMPARE(saved, std::optional<bool>(true));

        // Each store finds its own code, in a file in the data folder's Quorvel folder.
        QCOMPARE(keychain.read(QStringLiteral("studio-id")), std::optional(std::optional(studio)));
        // Reads through the editor store to show that its service name keys a separate entry.
        QCOMPARE(KeychainWaiter(editor).read(QStringLiteral("studio-id")),
                 std::optional(std::optional(attic)));
        const QFileInfo file(store.codeFile().path());
        QCOMPARE(file.absoluteFilePath(),
                 qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Quorvel/pairing-codes"));
        // stat gives the raw mode bits: masked with 0777, the file must be 0600 and its folder
        // 0700.
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(file.filePath()).constData(), &status), 0);
        QCOMPARE(status.st_mode & 0777, mode_t(0600));
        QCOMPARE(::stat(QFile::encodeName(file.path()).constData(), &status), 0);
        QCOMPARE(status.st_mode & 0777, mode_t(0700));
        QFile reading(file.filePath());
        QVERIFY(reading.open(QIODevice::ReadOnly));
        // The file is a JSON object keyed by service name, then by account. Each entry is an
        // object that carries a "label" field.
        const QJsonObject entry = QJsonDocument::fromJson(reading.readAll())
                                      .object()
                                      .value(KeychainTokenStore::localEditorService)
                                      .toObject()
                                      .value(QStringLiteral("studio-id"))
                                      .toObject();
        QCOMPARE(entry.value(QStringLiteral("label")).toString(),
                 QStringLiteral("Quorvel: the editor"));

        // Forgetting one leaves the other.
        QVERIFY(keychain.remove(QStringLiteral("studio-id")));
        QCOMPARE(keychain.read(QStringLiteral("studio-id")), KeychainWaiter::noCode);
        // Removing studio-id from the default service leaves the editor service's entry for the
        // same account in place.
        QCOMPARE(KeychainWaiter(editor).read(QStringLiteral("studio-id")),
                 std::optional(std::optional(attic)));
    }

private:
    StandInSecretService m_bus;
};

QUORVEL_GUILESS_TEST_MAIN(KeychainNoKeyringTest)
#include "KeychainNoKeyringTest.moc"
