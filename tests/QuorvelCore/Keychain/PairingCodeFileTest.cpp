#include "QuorvelCore/Keychain/PairingCodeFile.h"
#include "TestEntry.h"

#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Quorvel;
using namespace Quorvel::TestFiles;

namespace {

const QString service = QStringLiteral("com.vantrel.quorvel.pairing");
const PairingToken studio = *PairingToken::parse(QStringLiteral("ABCDEFGHJKMNPQRSTUVWXYZ2"));
const PairingToken attic = *PairingToken::parse(QStringLiteral("23456789ABCDEFGHJKMNPQRS"));
const PairingToken kitchen = *PairingToken::parse(QStringLiteral("ZYXWVUTSRQPNMKJHGFEDCBA9"));

// Two hosts' codes as the program writes them, then as a hand edit that took a third entry away
// leaves them: one comma too many.
const QByteArray twoCodes =
    "{\n"
    "    \"com.vantrel.quorvel.pairing\": {\n"
    "        \"studio-id\": {\"code\": \"ABCDEFGHJKMNPQRSTUVWXYZ2\", \"label\": \"Quorvel: Studio, "
    "{the} big one\"},\n"
    "        \"attic-id\": {\"code\": \"23456789ABCDEFGHJKMNPQRS\", \"label\": \"Quorvel: Attic "
    "\\\"2,]\\\"\"}\n"
    "    }\n"
    "}\n";
const QByteArray twoCodesAndAComma =
    QByteArray(twoCodes).insert(twoCodes.indexOf("\"}\n    }") + 2, ',');

QString dataFolder()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Quorvel");
}

// What a file at path holds under service, account by account.
QMap<QString, QString> codesIn(const QString &path)
{
    QMap<QString, QString> codes;
    const QJsonObject accounts =
        QJsonDocument::fromJson(readFile(path)).object().value(service).toObject();
    for (auto it = accounts.begin(); it != accounts.end(); ++it)
        codes.insert(it.key(), it->toObject().value(QStringLiteral("code")).toString());
    return codes;
}

QStringList keptAsideNames()
{
    return QDir(dataFolder())
        .entryList({QStringLiteral("pairing-codes.unusable-*")},
                   QDir::AllEntries | QDir::Hidden | QDir::System);
}

} // namespace

// The file of codes of a desktop with no keyring, as a hand edit, a permission, another program
// or a mishap leaves it: what the program can't read as it stands is kept aside for the user,
// never written over, and the codes it can read stay in use.
class PairingCodeFileTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(QDir(dataFolder()).removeRecursively());
        QVERIFY(QDir().mkpath(dataFolder()));
    }

    void unreadableFileIsKeptAsideAndWhatCanBeReadStays_data();
    void unreadableFileIsKeptAsideAndWhatCanBeReadStays();
    void aReadAloneKeepsItAsideToo();
    void filesKeptAsideNeverReplaceEachOther();
    void anEmptyFileHoldsNothingToKeep();
    void lookingDoesNotMoveAnything();
};

void PairingCodeFileTest::unreadableFileIsKeptAsideAndWhatCanBeReadStays_data()
{
    QTest::addColumn<QByteArray>("stored");
    // The file's mode; -1 for a folder in its place, -2 for a link to a file elsewhere.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QStringList>("stillPaired");

    const QStringList both{QStringLiteral("attic-id"), QStringLiteral("studio-id")};
    QTest::newRow("a comma a hand edit left") << twoCodesAndAComma << 0600 << "not JSON" << both;
    QTest::newRow("a comma after the last store")
        << QByteArray(twoCodes).insert(twoCodes.lastIndexOf('}'), ',') << 0600 << "not JSON"
        << both;
    QTest::newRow("another store that is no object")
        << QByteArray(twoCodes).insert(1, "\"com.vantrel.quorvel.local-editor\": \"Studio\",")
        << 0600 << "\"com.vantrel.quorvel.local-editor\" is not an object" << both;
    QTest::newRow("not JSON") << QByteArray("studio ABCDEFGHJKMNPQRSTUVWXYZ2\n") << 0600
                              << "not JSON" << QStringList();
    QTest::newRow("a list") << QByteArray("[]") << 0600 << "not a JSON object" << QStringList();
    QTest::newRow("no permission to read it")
        << twoCodes << 0 << "Permission denied" << QStringList();
    QTest::newRow("larger than any file of codes")
        << twoCodes + QByteArray(1024 * 1024, ' ') << 0600 << "larger than 1048576 bytes"
        << QStringList();
    QTest::newRow("a folder") << QByteArray() << -1 << "a folder, not a file" << QStringList();
    // Readers disagree on a key given twice (Qt's kept the last store alone, so the host whose
    // code was in the first was "not paired", and the next write dropped it): both blocks of a
    // store count, and an account given twice with two codes counts as neither.
    const QByteArray studioEntry =
        "\"studio-id\": {\"code\": \"ABCDEFGHJKMNPQRSTUVWXYZ2\", \"label\": \"Studio\"}";
    const QByteArray atticEntry =
        "\"attic-id\": {\"code\": \"23456789ABCDEFGHJKMNPQRS\", \"label\": \"Attic\"}";
    const QByteArray otherStudio =
        "\"studio-id\": {\"code\": \"ZYXWVUTSRQPNMKJHGFEDCBA9\", \"label\": \"Studio\"}";
    const QByteArray store = "\"com.vantrel.quorvel.pairing\": ";
    QTest::newRow("a store given twice, as two merged files")
        << "{" + store + "{" + studioEntry + "},\n" + store + "{" + atticEntry + "}}" << 0600
        << "not JSON: the key \"com.vantrel.quorvel.pairing\" is given twice" << both;
    QTest::newRow("an account given twice with two codes")
        << "{" + store + "{" + studioEntry + ", " + atticEntry + ", " + otherStudio + "}}" << 0600
        << "not JSON: the key \"studio-id\" is given twice"
        << QStringList{QStringLiteral("attic-id")};
    QTest::newRow("an account given twice with one code")
        << "{" + store + "{" + studioEntry + ", " + atticEntry + ", " + studioEntry + "}}" << 0600
        << "not JSON: the key \"studio-id\" is given twice" << both;
    // A code is exactly a code: the note's letters would have joined it.
    QTest::newRow("a note after a code")
        << QByteArray(twoCodes).replace("WXYZ2\"", "WXYZ2  # studio mac mini\"") << 0600
        << "the code of \"studio-id\" in \"com.vantrel.quorvel.pairing\" is not exactly one "
           "pairing code"
        << QStringList{QStringLiteral("attic-id")};
    // Read through and then replaced by a plain file, the link's target kept the old codes, and
    // nothing said so.
    QTest::newRow("a link to a file elsewhere") << twoCodes << -2 << "a symbolic link to" << both;
}

// Saving a code is what the program does first with the file (this computer's editor saves one
// at start): before the fix a file it could not read was replaced by one holding the new code
// alone.
void PairingCodeFileTest::unreadableFileIsKeptAsideAndWhatCanBeReadStays()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, mode);
    QFETCH(QString, problem);
    QFETCH(QStringList, stillPaired);
    const PairingCodeFile file;
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("codes"));
    if (mode == -2) {
        QVERIFY(writeFile(target, stored));
        QVERIFY(QFile::link(target, file.path()));
    } else if (mode < 0) {
        QVERIFY(QDir().mkpath(file.path()));
    } else {
        QVERIFY(writeFile(file.path(), stored));
        QCOMPARE(::chmod(QFile::encodeName(file.path()).constData(), mode_t(mode)), 0);
    }
    const PermissionsBind permissions;
    QVERIFY(permissions.bound());

    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression("^The code file " + QRegularExpression::escape(file.path()) +
                           " can't be read as it stands \\(" + QRegularExpression::escape(problem) +
                           ".*\\); kept it as .*"));
    QCOMPARE(file.write(service, QStringLiteral("kitchen-id"), kitchen, QStringLiteral("Kitchen")),
             0);

    QMap<QString, QString> expected{{QStringLiteral("kitchen-id"), kitchen.normalized()}};
    for (const QString &account : stillPaired)
        expected.insert(account, account == QLatin1String("studio-id") ? studio.normalized()
                                                                       : attic.normalized());
    QCOMPARE(codesIn(file.path()), expected);
    for (const QString &account : stillPaired)
        QVERIFY(file.read(service, account).has_value());
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(file.path()).constData(), &status), 0);
    QCOMPARE(status.st_mode & 0777, mode_t(0600));

    // What was there is kept byte for byte, under a name of the program's own, and told.
    const QStringList kept = keptAsideNames();
    QCOMPARE(kept.size(), 1);
    const QString keptPath = dataFolder() + u'/' + kept.first();
    QCOMPARE(file.keptAside(), std::optional(keptPath));
    if (mode == -2) {
        QCOMPARE(QFileInfo(keptPath).symLinkTarget(), target);
        QCOMPARE(readFile(target), stored);
        QVERIFY(!QFileInfo(file.path()).isSymLink());
    } else if (mode < 0) {
        QVERIFY(QFileInfo(keptPath).isDir());
    } else {
        QCOMPARE(::chmod(QFile::encodeName(keptPath).constData(), 0600), 0);
        QCOMPARE(readFile(keptPath), stored);
    }
}

// The remote reads a code before it saves any: the first read already keeps the file aside, and
// the codes it could read are in use from then on.
void PairingCodeFileTest::aReadAloneKeepsItAsideToo()
{
    const PairingCodeFile file;
    QVERIFY(writeFile(file.path(), twoCodesAndAComma));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^The code file .* can't be read as it stands \\(not "
                                            "JSON.*\\); kept it as .*, and what could be read "
                                            "from it is back in its place$"));
    QCOMPARE(file.read(service, QStringLiteral("studio-id")), std::optional(studio));
    QCOMPARE(file.read(service, QStringLiteral("attic-id")), std::optional(attic));
    QCOMPARE(codesIn(file.path()).size(), 2);
    QCOMPARE(keptAsideNames().size(), 1);
    QCOMPARE(readFile(*file.keptAside()), twoCodesAndAComma);
}

void PairingCodeFileTest::filesKeptAsideNeverReplaceEachOther()
{
    const PairingCodeFile file;
    QStringList planted;
    for (const char *text : {"first", "second", "third"}) {
        QVERIFY(writeFile(file.path(), text));
        planted.append(QString::fromLatin1(text));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("can't be read as it stands"));
        QCOMPARE(file.remove(service, QStringLiteral("studio-id")), 0);
        QVERIFY(!QFileInfo::exists(file.path()));
    }
    QStringList kept;
    for (const QString &name : keptAsideNames())
        kept.append(QString::fromLatin1(readFile(dataFolder() + u'/' + name)));
    kept.sort();
    planted.sort();
    QCOMPARE(kept, planted);
}

void PairingCodeFileTest::anEmptyFileHoldsNothingToKeep()
{
    const PairingCodeFile file;
    QVERIFY(writeFile(file.path(), " \n"));
    QCOMPARE(file.write(service, QStringLiteral("studio-id"), studio, QStringLiteral("Studio")), 0);
    QCOMPARE(file.read(service, QStringLiteral("studio-id")), std::optional(studio));
    QVERIFY(keptAsideNames().isEmpty());
    QCOMPARE(file.keptAside(), std::nullopt);
}

// Views ask whether codes are in the file each time they are drawn: asking moves nothing.
void PairingCodeFileTest::lookingDoesNotMoveAnything()
{
    const PairingCodeFile file;
    QVERIFY(!file.holdsCodes(service));
    QVERIFY(writeFile(file.path(), twoCodesAndAComma));
    QVERIFY(file.holdsCodes(service));
    QVERIFY(!file.holdsCodes(QStringLiteral("com.vantrel.quorvel.local-editor")));
    QCOMPARE(readFile(file.path()), twoCodesAndAComma);
    QVERIFY(keptAsideNames().isEmpty());
}

QUORVEL_GUILESS_TEST_MAIN(PairingCodeFileTest)
#include "PairingCodeFileTest.moc"
