#include "KeychainTestSupport.h"
#include "TestEntry.h"

#include "QuorvelCore/Keychain/KeychainTokenStore.h"

#include "SmallDiskFiller.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

using namespace Quorvel;

namespace {

using Place = KeychainTokenStore::SaveResult::Place;

QString keyringFile()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/keyrings/login.keyring");
}

} // namespace

// A real keyring whose disk is full fails on its own, without asking anyone: that is an error,
// not the user's no. The code goes to the file as it would with no keyring, and the result says
// why; where the file can't take it either, the result names both places and both reasons.
class KeychainFullDiskTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("QUORVEL_SMALL_DISK"), "runs in the small-disk sandbox");
        QTRY_COMPARE(KeychainTokenStore::keepsCodesInFile(), std::optional<bool>(false));
        QVERIFY(QDir().mkpath(QFileInfo(KeychainTokenStore().codeFile().path()).path()));
        // The keyring rewrites its whole file for each item: grown past a page, it needs more
        // room than the code file does.
        KeychainWaiter keychain{KeychainTokenStore()};
        for (int i = 0; QFileInfo(keyringFile()).size() <= 2 * SmallDiskFiller::pageBytes; ++i) {
            QVERIFY(i < 100);
            QCOMPARE(keychain.save(PairingToken::generate(), QStringLiteral("grow %1").arg(i)),
                     std::optional<bool>(true));
        }
    }

    void aKeyringThatFailsLeavesTheCodeToTheFile_data()
    {
        QTest::addColumn<int>("pagesLeft");
        QTest::addColumn<Place>("place");
        QTest::addColumn<QString>("problem");
        QTest::newRow("room for the file")
            << 1 << Place::file
            << "^The keyring couldn't save the code \\(.+\\), so Quorvel keeps it in a file only "
               "you can read: ~/\\.local/share/Quorvel/pairing-codes$";
        QTest::newRow("no room at all")
            << 0 << Place::nowhere
            << "^Couldn't save the code to the keyring \\(.+\\) nor to ~/\\.local/share/Quorvel/"
               "pairing-codes: No space left on device\\.$";
    }

    void aKeyringThatFailsLeavesTheCodeToTheFile()
    {
        QFETCH(int, pagesLeft);
        QFETCH(Place, place);
        QFETCH(QString, problem);
        const KeychainTokenStore store;
        KeychainWaiter keychain{store};
        const QString account = QStringLiteral("studio-id");
        const PairingToken code = PairingToken::generate();
        std::optional<KeychainTokenStore::SaveResult> saved;
        {
            const SmallDiskFiller filler(pagesLeft);
            QVERIFY(filler.filled());
            QTest::ignoreMessage(QtCriticalMsg,
                                 QRegularExpression("^Keychain save failed in local"));
            QTest::ignoreMessage(place == Place::file ? QtWarningMsg : QtCriticalMsg,
                                 QRegularExpression("^The keyring failed \\(.+\\)"));
            saved = keychain.saveResult(code, account);
        }
        QVERIFY(saved.has_value());
        QCOMPARE(saved->place, place);
        QVERIFY2(QRegularExpression(problem).match(saved->problem).hasMatch(),
                 qPrintable(saved->problem));
        QCOMPARE(store.codeFile().read(store.service(), account),
                 place == Place::file ? std::optional(code) : std::nullopt);
        // The keyring holds nothing: the code is found in the file, or nowhere.
        QCOMPARE(keychain.read(account), place == Place::file
                                             ? std::optional<std::optional<PairingToken>>(code)
                                             : KeychainWaiter::noCode);
        QVERIFY(keychain.remove(account));
    }
};

QUORVEL_GUILESS_TEST_MAIN(KeychainFullDiskTest)
#include "KeychainFullDiskTest.moc"
