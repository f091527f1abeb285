/*
 * Checks how the host keeps its pairing code and host id on disk, each test in a fresh data home
 * of its own. Every test goes through the small wrappers below, which call the store as the host
 * does and leave nothing waiting afterwards. The code can come from the environment or from its
 * file, and is made and saved when there is neither. The tests check that a file that is there but
 * cannot be used is moved aside under a name of its own, with its bytes or folder kept, and that
 * each new file is readable by its owner only.
 */
#include "QuorvelHostKit/Service/HostTokenStore.h"
#include "TestEntry.h"

#include "Platform/Files/KeptAside.h"
#include "Platform/Files/PendingWrite.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>
#include <sys/stat.h>

using namespace Quorvel;
using namespace Quorvel::TestFiles;

namespace {

// The code every valid spelling in these tests must normalize to, whether it comes from the
// environment or from the file.
const QString sampleCode = QStringLiteral("ABCDEFGHJKMNPQRSTUVWXYZ2");
// A UUID's canonical text: 32 hexadecimal digits and four dashes.
constexpr qsizetype uuidTextLength = 36;

// The store's calls as the host makes them: each file through a pending write that makes its
// folder, here with nothing left waiting after the call.
PairingToken loadOrCreate()
{
    // A fresh pending write per call, so nothing from one call is still waiting when the next
    // reads the folder.
    PendingWrite tokenFile(PendingWrite::Folder::make, {});
    return HostTokenStore::loadOrCreate(tokenFile);
}

PairingToken createAndSave()
{
    PendingWrite tokenFile(PendingWrite::Folder::make, {});
    return HostTokenStore::createAndSave(tokenFile);
}

QString hostID()
{
    PendingWrite idFile(PendingWrite::Folder::make, {});
    return HostTokenStore::hostID(idFile);
}

mode_t permissionsOf(const QString &path)
{
    // Masks to the permission bits, set-id and sticky bits included, so 0600 means exactly that. A
    // path that cannot be stat'ed gives mode_t(-1), which never equals a real mode, so a missing
    // file fails the check instead of passing it.
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777)
                                                                   : mode_t(-1);
}

QStringList folderEntries()
{
    // Hidden and system entries are listed too, so dot-named leftovers and special files show up
    // in the checks.
    return QDir(HostTokenStore::folderPath())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                   QDir::Name);
}

// A file that now holds a fresh code of the generated length, readable by its owner only.
void verifyFreshCodeFile(const PairingToken &code)
{
    // Checks the length, the exact bytes (the normalized code, no line end), the owner-only mode,
    // and that no entry named like .pairing-token- stays in the folder.
    const QString path = HostTokenStore::tokenFilePath();
    QCOMPARE(code.normalized().size(), PairingToken::length);
    QCOMPARE(readFile(path), code.normalized().toUtf8());
    QCOMPARE(permissionsOf(path), mode_t(0600));
    for (const QString &entry : folderEntries()) {
        QVERIFY2(!entry.startsWith(QStringLiteral(".pairing-token-")), qPrintable(entry));
    }
}

} // namespace

class HostTokenStoreTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Each test gets its own data home: XDG_DATA_HOME points into a new temporary folder. The
        // check below shows the store's folder then resolves to Quorvel inside it. The environment
        // key is cleared so that no code from outside fixes the result.
        m_data = std::make_unique<QTemporaryDir>();
        QVERIFY(m_data->isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data->path()));
        qunsetenv(HostTokenStore::environmentKey);
        QCOMPARE(HostTokenStore::folderPath(), m_data->filePath(QStringLiteral("Quorvel")));
    }

    // Clears the key again so a value one test set cannot reach the next.
    void cleanup() { qunsetenv(HostTokenStore::environmentKey); }

    void environmentFixesTheCode()
    {
        // Lower case with dashes still normalizes to sampleCode. A code from the environment is
        // never written, so the file stays absent.
        qputenv(HostTokenStore::environmentKey, "abcd-efgh-jkmn-pqrs-tuvw-xyz2");
        QCOMPARE(loadOrCreate().normalized(), sampleCode);
        QVERIFY(HostTokenStore::isSetByEnvironment());
        QVERIFY(!QFileInfo::exists(HostTokenStore::tokenFilePath()));
    }

    void invalidEnvironmentIsIgnored_data()
    {
        // Both rows fail the code check: nothing at all, and a code shorter than the generated
        // length.
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("fifteen symbols") << QByteArray("ABCDEFGHJKMNPQR");
    }

    void invalidEnvironmentIsIgnored()
    {
        QFETCH(QByteArray, value);
        qputenv(HostTokenStore::environmentKey, value);
        QVERIFY(writeFile(HostTokenStore::tokenFilePath(), sampleCode.toUtf8()));

        // QTest fails the test if this exact critical message never comes, so the rejection must
        // be logged. The code then comes from the file, and the environment is not reported as its
        // source.
        QTest::ignoreMessage(QtCriticalMsg,
                             "QUORVEL_TOKEN is not a valid pairing code; ignoring it");
        QCOMPARE(loadOrCreate().normalized(), sampleCode);
        QVERIFY(!HostTokenStore::isSetByEnvironment());
    }

    void codeFileIsReadAsItStands_data()
    {
        // Each row spells sampleCode another way: dashes, lower case, a trailing line end, or
        // leading bytes and a blank before it with CR LF after.
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("plain") << sampleCode.toUtf8();
        QTest::newRow("display form") << QByteArray("ABCD-EFGH-JKMN-PQRS-TUVW-XYZ2");
        QTest::newRow("lower case with newline") << QByteArray("abcdefghjkmnpqrstuvwxyz2\n");
        QTest::newRow("an editor's mark and line end")
            << QByteArray("\xEF\xBB\xBF ABCD-EFGH-JKMN-PQRS-TUVW-XYZ2\r\n");
    }

    void codeFileIsReadAsItStands()
    {
        QFETCH(QByteArray, stored);
        const QString path = HostTokenStore::tokenFilePath();
        QVERIFY(writeFile(path, stored));

        // The file is read but never rewritten: its bytes stay as stored, and it is the only entry
        // in the folder, so nothing was kept aside.
        QCOMPARE(loadOrCreate().normalized(), sampleCode);
        QCOMPARE(readFile(path), stored);
        QCOMPARE(folderEntries(), QStringList{HostTokenStore::tokenFileName});
    }

    void missingFileGetsANewCode()
    {
        // Nothing exists yet, not even the folder: the pending write must make it. The second call
        // must read back the same code, not make another.
        QVERIFY(!QFileInfo::exists(HostTokenStore::folderPath()));
        const PairingToken code = loadOrCreate();
        verifyFreshCodeFile(code);
        QCOMPARE(loadOrCreate(), code);
    }

    // An unreadable or invalid file may be the only copy of a code the user's devices know: it
    // is kept under a name of its own, never overwritten.
    void unusableFileIsKeptAside_data()
    {
        // The asFolder rows put a directory at the code file's path in place of a file.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("asFolder");
        QTest::newRow("fifteen symbols") << QByteArray("ABCDEFGHJKMNPQR") << false;
        QTest::newRow("not UTF-8") << QByteArray("ABCDEFGHJKMNPQRS\xff\xfe") << false;
        QTest::newRow("far too large") << QByteArray(1024 * 1024, 'A') << false;
        QTest::newRow("unreadable (a folder)") << QByteArray() << true;
        // Before, every symbol of the alphabet in the file was kept: a note's letters joined the
        // code, the host ran with another code, and every paired remote was refused.
        QTest::newRow("a note after the code")
            << QByteArray("PPPP-QQQQ-RRRR-SSSS-TTTT-UUUU   # studio mac mini\n") << false;
        QTest::newRow("a note on a line of its own")
            << QByteArray("# studio\nABCD-EFGH-JKMN-PQRS-TUVW-XYZ2\n") << false;
        QTest::newRow("two codes")
            << QByteArray("ABCDEFGHJKMNPQRSTUVWXYZ2\nABCDEFGHJKMNPQRSTUVWXYZ3") << false;
        QTest::newRow("a space inside") << QByteArray("ABCD EFGH JKMN PQRS TUVW XYZ2") << false;
    }

    void unusableFileIsKeptAside()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, asFolder);
        const QString path = HostTokenStore::tokenFilePath();
        if (asFolder) {
            QVERIFY(QDir().mkpath(path));
        } else {
            QVERIFY(writeFile(path, stored));
        }

        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Pairing token file .* is "
                                                               "unusable \\(.*\\); kept it as ")));
        // Empties the shared record of kept-aside files first, so the lookup below sees only what
        // this call recorded.
        KeptAside::instance().clear();
        const PairingToken code = loadOrCreate();
        verifyFreshCodeFile(code);
        // Told where the user acts: the host's pairing code block reads this.
        const std::optional<KeptAside::File> told = KeptAside::instance().from(path);
        QVERIFY(told.has_value());

        // The kept copy's name starts with pairing-token.unusable-; exactly one must exist, it
        // must be the path the record gives, and it must hold the stored bytes unchanged, or still
        // be a folder.
        const QStringList kept = QDir(HostTokenStore::folderPath())
                                     .entryList({QStringLiteral("pairing-token.unusable-*")},
                                                QDir::AllEntries | QDir::NoDotAndDotDot);
        QCOMPARE(kept.size(), 1);
        const QString keptPath = HostTokenStore::folderPath() + QLatin1Char('/') + kept.first();
        QCOMPARE(told->keptAs, keptPath);
        if (asFolder) {
            QVERIFY(QFileInfo(keptPath).isDir());
        } else {
            QCOMPARE(readFile(keptPath), stored);
        }
    }

    // Nobody writes to a named pipe left at the path: reading it must not hold the start.
    void aNamedPipeIsKeptAsideWithoutWaiting()
    {
        const QString path = HostTokenStore::tokenFilePath();
        QVERIFY(QDir().mkpath(HostTokenStore::folderPath()));
        // A FIFO with no writer: opening it for reading could block. loadOrCreate must return and
        // keep it aside instead.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Pairing token file .* is "
                                                               "unusable \\(.*\\); kept it as ")));
        const PairingToken code = loadOrCreate();
        verifyFreshCodeFile(code);
        // QDir::System is needed here: on Unix, Qt lists FIFOs only under that filter.
        const QStringList kept =
            QDir(HostTokenStore::folderPath())
                .entryList({QStringLiteral("pairing-token.unusable-*")}, QDir::System);
        QCOMPARE(kept.size(), 1);
    }

    void secondUnusableFileDoesNotReplaceTheFirst()
    {
        const QString path = HostTokenStore::tokenFilePath();
        // Two warnings are expected, one per unusable file, and both are registered before either
        // call.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unusable")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unusable")));
        QVERIFY(writeFile(path, "first"));
        loadOrCreate();
        QVERIFY(writeFile(path, "second"));
        loadOrCreate();

        QStringList keptContents;
        const QDir folder(HostTokenStore::folderPath());
        for (const QString &name : folder.entryList({QStringLiteral("pairing-token.unusable-*")})) {
            keptContents << QString::fromUtf8(readFile(folder.filePath(name)));
        }
        // Sorted, because the kept files are listed by name, not by what they hold.
        keptContents.sort();
        QCOMPARE(keptContents, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    }

    void createAndSaveReplacesTheCode()
    {
        // A valid code is already on disk: createAndSave must replace it, and later loads must
        // return the new one.
        QVERIFY(writeFile(HostTokenStore::tokenFilePath(), sampleCode.toUtf8()));
        QTest::ignoreMessage(
            QtInfoMsg, qPrintable("Wrote new pairing token to " + HostTokenStore::tokenFilePath()));
        const PairingToken code = createAndSave();
        QVERIFY(code.normalized() != sampleCode);
        verifyFreshCodeFile(code);
        QCOMPARE(loadOrCreate(), code);
    }

    void failedSaveStillGivesACode()
    {
        // A file where the folder should be: the folder cannot be made, whoever runs the test.
        QVERIFY(writeFile(HostTokenStore::folderPath(), "not a folder"));
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("^Could not save pairing token: ")));
        // Saving fails and is logged as critical, yet a code of full length still comes back, and
        // the blocking file is left as it was.
        const PairingToken code = createAndSave();
        QCOMPARE(code.normalized().size(), PairingToken::length);
        QCOMPARE(readFile(HostTokenStore::folderPath()), QByteArray("not a folder"));
    }

    void hostIDIsKeptInItsFile_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("expected");
        // A valid stored id is given back trimmed and in upper case. The file keeps its bytes, and
        // even the nil UUID is accepted as it stands.
        QTest::newRow("canonical") << QByteArray("3F2A7C1E-9B4D-4E6A-8C2B-5D1F0A9E7B3C")
                                   << QStringLiteral("3F2A7C1E-9B4D-4E6A-8C2B-5D1F0A9E7B3C");
        QTest::newRow("lower case with blanks")
            << QByteArray(" 3f2a7c1e-9b4d-4e6a-8c2b-5d1f0a9e7b3c\n")
            << QStringLiteral("3F2A7C1E-9B4D-4E6A-8C2B-5D1F0A9E7B3C");
        QTest::newRow("nil UUID") << QByteArray("00000000-0000-0000-0000-000000000000")
                                  << QStringLiteral("00000000-0000-0000-0000-000000000000");
    }

    void hostIDIsKeptInItsFile()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, expected);
        const QString path = HostTokenStore::folderPath() + QStringLiteral("/host-id");
        QVERIFY(writeFile(path, stored));

        QCOMPARE(hostID(), expected);
        QCOMPARE(readFile(path), stored);
    }

    // Remotes keep the host's code under its id: an id file that is there but unusable is kept
    // aside like the code file, and a new id takes its place.
    void hostIDIsMadeWhenMissingOrUnusable_data()
    {
        // An empty optional means no file is written: with asFolder, a folder is put at the path;
        // without it, nothing is there.
        QTest::addColumn<std::optional<QByteArray>>("stored");
        QTest::addColumn<bool>("asFolder");
        QTest::newRow("missing") << std::optional<QByteArray>() << false;
        QTest::newRow("not a UUID") << std::optional<QByteArray>("my-host") << false;
        // Braced text counts as unusable, though QUuid could parse it: only the bare canonical
        // form is accepted.
        QTest::newRow("braced UUID")
            << std::optional<QByteArray>("{3f2a7c1e-9b4d-4e6a-8c2b-5d1f0a9e7b3c}") << false;
        QTest::newRow("not UTF-8")
            << std::optional<QByteArray>("3F2A7C1E-9B4D-4E6A-8C2B-5D1F0A9E7B3\xff") << false;
        QTest::newRow("far too large")
            << std::optional<QByteArray>(QByteArray(1024 * 1024, 'A')) << false;
        QTest::newRow("unreadable (a folder)") << std::optional<QByteArray>() << true;
    }

    void hostIDIsMadeWhenMissingOrUnusable()
    {
        QFETCH(std::optional<QByteArray>, stored);
        QFETCH(bool, asFolder);
        const QString path = HostTokenStore::folderPath() + QStringLiteral("/host-id");
        if (stored) {
            QVERIFY(writeFile(path, *stored));
        }
        if (asFolder) {
            QVERIFY(QDir().mkpath(path));
        }
        // A warning is expected only when something was at the path; a missing file is not
        // reported.
        if (stored || asFolder) {
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral(
                                     "^Host id file .* is unusable \\(.*\\); kept it as ")));
        }

        // The new id is 36 characters long, upper case, and a non-null UUID. It is written to the
        // file exactly, and a second call returns it again.
        const QString id = hostID();
        QCOMPARE(id.size(), uuidTextLength);
        QCOMPARE(id, id.toUpper());
        QVERIFY(!QUuid::fromString(id).isNull());
        QCOMPARE(readFile(path), id.toUtf8());
        QCOMPARE(hostID(), id);

        const QStringList kept = QDir(HostTokenStore::folderPath())
                                     .entryList({QStringLiteral("host-id.unusable-*")},
                                                QDir::AllEntries | QDir::NoDotAndDotDot);
        QCOMPARE(kept.size(), stored || asFolder ? 1 : 0);
        if (stored) {
            QCOMPARE(readFile(HostTokenStore::folderPath() + u'/' + kept.first()), *stored);
        }
        if (asFolder) {
            QVERIFY(QFileInfo(HostTokenStore::folderPath() + u'/' + kept.first()).isDir());
        }
    }

private:
    std::unique_ptr<QTemporaryDir> m_data;
};

QUORVEL_GUILESS_TEST_MAIN(HostTokenStoreTest)
#include "HostTokenStoreTest.moc"
