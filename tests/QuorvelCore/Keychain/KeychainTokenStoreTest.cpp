/*
 * Tests KeychainTokenStore against the desktop keyring: per-account round trips, replacement of a
 * saved code, separation of services and accounts, parsing of items written in other forms,
 * removal of missing accounts, falling back to codes kept in the code file, and dropping answers
 * whose context is gone. Each test wraps a store in KeychainWaiter, which turns the store's
 * callback requests into calls that wait on the event loop. writeRawItem goes around the store
 * with a QKeychain job so that items can be planted in exactly the bytes a read must then parse.
 */
#include "KeychainTestSupport.h"
#include "TestEntry.h"

#include "QuorvelCore/Keychain/KeychainTokenStore.h"

#include <QTest>
#include <qt6keychain/keychain.h>

#include <memory>

using namespace Quorvel;

namespace {

using ItemAnswer = std::optional<std::optional<PairingToken>>;
// An answer that holds no code (as opposed to no answer at all).
const ItemAnswer noCode{std::in_place};

// Only for literals known to be valid codes: value() throws std::bad_optional_access if the text
// does not parse.
PairingToken codeOf(const QString &text)
{
    return PairingToken::parse(text).value();
}

// Writes an item as another program (or an older build) might have left it, bypassing the store.
bool writeRawItem(const QString &service, const QString &account, const QByteArray &bytes,
                  bool asText)
{
    // setTextData stores the bytes as UTF-8 text and setBinaryData stores them as they are, so a
    // row can choose which form the store's read has to handle.
    auto *job = new QKeychain::WritePasswordJob(service);
    job->setKey(account);
    if (asText) {
        job->setTextData(QString::fromUtf8(bytes));
    } else {
        job->setBinaryData(bytes);
    }
    bool done = false;
    bool ok = false;
    // The lambda takes the result only from the job that finished; ok stays false until then.
    QObject::connect(job, &QKeychain::Job::finished, [&](QKeychain::Job *finished) {
        ok = finished->error() == QKeychain::NoError;
        done = true;
    });
    job->start();
    // False either when no answer came within answerLimitMs or when the job reported an error; ok
    // is read only after the wait ends.
    return QTest::qWaitFor([&done] { return done; }, KeychainWaiter::answerLimitMs) && ok;
}

} // namespace

class KeychainTokenStoreTest : public QObject {
    Q_OBJECT

private slots:
    void savesReadsAndRemovesPerAccount_data()
    {
        QTest::addColumn<QString>("account");
        // The rows cover an id, a name with a space, and a non-ASCII name, so account keys must
        // pass through unchanged.
        QTest::newRow("host id") << QStringLiteral("3F2A7C1E-9B4D-4E6A-8C2B-5D1F0A9E7B3C");
        QTest::newRow("host name") << QStringLiteral("Studio Mac");
        QTest::newRow("non-ASCII name") << QStringLiteral("Büro — Café ☕");
    }

    void savesReadsAndRemovesPerAccount()
    {
        QFETCH(QString, account);
        KeychainWaiter keychain{KeychainTokenStore()};
        const PairingToken code = PairingToken::generate();

        QCOMPARE(keychain.save(code, account), std::optional<bool>(true));
        QCOMPARE(keychain.read(account), ItemAnswer(code));
        QVERIFY(keychain.remove(account));
        // After a remove the read still answers, but with noCode, an answer holding no code, which
        // differs from the outer nullopt of no answer at all.
        QCOMPARE(keychain.read(account), noCode);
    }

    void secondStoreReadsWhatFirstSaved()
    {
        const PairingToken code = PairingToken::generate();
        KeychainWaiter first{KeychainTokenStore()};
        QCOMPARE(first.save(code, QStringLiteral("shared-host")), std::optional<bool>(true));

        // One store is default-constructed and the other is given defaultService; the code is
        // found only because both name the same keyring service and the item lives in the keyring,
        // not in the store object.
        KeychainWaiter second{KeychainTokenStore(KeychainTokenStore::defaultService)};
        QCOMPARE(second.read(QStringLiteral("shared-host")), ItemAnswer(code));
    }

    void savingAgainReplacesTheCode()
    {
        KeychainWaiter keychain{KeychainTokenStore()};
        const PairingToken older = PairingToken::generate();
        const PairingToken newer = PairingToken::generate();

        QCOMPARE(keychain.save(older, QStringLiteral("host")), std::optional<bool>(true));
        QCOMPARE(keychain.save(newer, QStringLiteral("host")), std::optional<bool>(true));
        QCOMPARE(keychain.read(QStringLiteral("host")), ItemAnswer(newer));
    }

    void accountsAndServicesAreSeparate()
    {
        KeychainWaiter pairing{KeychainTokenStore(KeychainTokenStore::defaultService)};
        KeychainWaiter editor{KeychainTokenStore(KeychainTokenStore::localEditorService)};
        const PairingToken first = PairingToken::generate();
        const PairingToken second = PairingToken::generate();
        const PairingToken editorCode = PairingToken::generate();

        QCOMPARE(pairing.save(first, QStringLiteral("alpha")), std::optional<bool>(true));
        QCOMPARE(pairing.save(second, QStringLiteral("beta")), std::optional<bool>(true));
        // The same account "alpha" under the editor's service is a separate item, so removing the
        // pairing one below must leave the editor's code in place.
        QCOMPARE(editor.save(editorCode, QStringLiteral("alpha")), std::optional<bool>(true));

        QCOMPARE(pairing.read(QStringLiteral("alpha")), ItemAnswer(first));
        QCOMPARE(pairing.read(QStringLiteral("beta")), ItemAnswer(second));
        QCOMPARE(editor.read(QStringLiteral("alpha")), ItemAnswer(editorCode));

        QVERIFY(pairing.remove(QStringLiteral("alpha")));
        QCOMPARE(pairing.read(QStringLiteral("alpha")), noCode);
        QCOMPARE(pairing.read(QStringLiteral("beta")), ItemAnswer(second));
        QCOMPARE(editor.read(QStringLiteral("alpha")), ItemAnswer(editorCode));
    }

    void readsStoredText_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("asText");
        QTest::addColumn<std::optional<PairingToken>>("expected");

        // The first two rows normalize to this 24-symbol code: the dashes of the display form,
        // lower case and a trailing newline are all accepted.
        const PairingToken code = codeOf(QStringLiteral("ABCDEFGHJKMNPQRSTUVWXYZ2"));
        QTest::newRow("display form")
            << QByteArray("ABCD-EFGH-JKMN-PQRS-TUVW-XYZ2") << true << std::optional(code);
        QTest::newRow("lower case with newline")
            << QByteArray("abcdefghjkmnpqrstuvwxyz2\n") << true << std::optional(code);
        // Sixteen symbols still parse as a code of their own, while fifteen and an empty item give
        // a read that answers with no code.
        QTest::newRow("sixteen symbols")
            << QByteArray("ABCDEFGHJKMNPQRS") << true << std::optional(codeOf("ABCDEFGHJKMNPQRS"));
        QTest::newRow("fifteen symbols")
            << QByteArray("ABCDEFGHJKMNPQR") << true << std::optional<PairingToken>();
        QTest::newRow("empty") << QByteArray() << true << std::optional<PairingToken>();
        QTest::newRow("binary code bytes")
            << QByteArray("ABCDEFGHJKMNPQRSTUVWXYZ2") << false << std::optional(code);
        // Binary bytes are taken as a code when they are valid UTF-8; the 0xff 0xfe bytes here
        // make the read answer with no code.
        QTest::newRow("not UTF-8") << QByteArray("ABCDEFGHJKMNPQRS\xff\xfeTUVWXYZ2") << false
                                   << std::optional<PairingToken>();
    }

    void readsStoredText()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, asText);
        QFETCH(std::optional<PairingToken>, expected);
        // Each row writes its own item, for example "raw-empty", so no row reads what another row
        // planted.
        const QString account = QStringLiteral("raw-%1").arg(QTest::currentDataTag());
        QVERIFY(writeRawItem(KeychainTokenStore::defaultService, account, stored, asText));

        KeychainWaiter keychain{KeychainTokenStore()};
        QCOMPARE(keychain.read(account), ItemAnswer(expected));
    }

    void removingAMissingAccountIsSilent()
    {
        KeychainWaiter keychain{KeychainTokenStore()};
        QVERIFY(keychain.remove(QStringLiteral("never-saved")));
        QCOMPARE(keychain.read(QStringLiteral("never-saved")), noCode);
    }

    // A code kept in the file while this desktop had no keyring is still found once it has one;
    // the keyring's own item, once there, comes first. Saving goes to the keyring, and the old
    // code leaves the file: it can't connect any more, and a file must not keep it.
    void readsTheKeyringFirstAndThenTheFile()
    {
        const KeychainTokenStore store;
        const QString account = QStringLiteral("kept in the file");
        const QString other = QStringLiteral("another host kept in the file");
        KeychainWaiter keychain{store};
        const PairingToken fromFile = PairingToken::generate();
        const PairingToken otherFromFile = PairingToken::generate();
        // Each write of the code file is expected to return 0, the value these tests treat as
        // success.
        QCOMPARE(store.codeFile().write(store.service(), account, fromFile,
                                        QStringLiteral("Quorvel: Studio")),
                 0);
        QCOMPARE(store.codeFile().write(store.service(), other, otherFromFile,
                                        QStringLiteral("Quorvel: Attic")),
                 0);
        QCOMPARE(keychain.read(account), ItemAnswer(fromFile));

        const PairingToken fromKeyring = PairingToken::generate();
        // The save lands in the keyring with empty text, and, as the next checks show, takes this
        // account's entry out of the file while the other account's entry stays.
        QCOMPARE(keychain.saveResult(fromKeyring, account),
                 std::optional(KeychainTokenStore::SaveResult{
                     KeychainTokenStore::SaveResult::Place::keyring, {}}));
        QCOMPARE(keychain.read(account), ItemAnswer(fromKeyring));
        QCOMPARE(store.codeFile().read(store.service(), account), std::nullopt);
        QCOMPARE(store.codeFile().read(store.service(), other), otherFromFile);

        QVERIFY(keychain.remove(account));
        QCOMPARE(keychain.read(account), noCode);
    }

    void noAnswerReachesAContextThatIsGone()
    {
        const KeychainTokenStore store;
        KeychainWaiter keychain{store};
        QCOMPARE(keychain.save(PairingToken::generate(), QStringLiteral("host")),
                 std::optional<bool>(true));

        bool lateAnswer = false;
        auto context = std::make_unique<QObject>();
        // The context is destroyed before the event loop can deliver this answer, so the callback
        // must never run.
        store.read(QStringLiteral("host"), context.get(),
                   [&lateAnswer](std::optional<PairingToken>) { lateAnswer = true; });
        context.reset();
        // Requests are served in order, so once this one is answered the first has finished too.
        QVERIFY(keychain.read(QStringLiteral("host")).has_value());
        // Checked only after the second read has answered, since requests are served in order.
        QVERIFY(!lateAnswer);
    }
};

QUORVEL_GUILESS_TEST_MAIN(KeychainTokenStoreTest)
#include "KeychainTokenStoreTest.moc"
