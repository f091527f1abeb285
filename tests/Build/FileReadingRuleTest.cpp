#include "TestEntry.h"
#include "TestFiles.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Every file the program reads goes through Platform's bounded reader (Platform/Files/FileRead),
// which needs a limit and refuses anything but a regular file before it opens it, and every
// settings file through Platform/Files/SettingsFile. A file read another way (a QFile, a QSettings
// of its own, a stream, a descriptor opened for reading) was where a watcher read the settings
// file with no limit and a link to /dev/zero held the program for minutes: the rule was kept
// where it was tried and not where the same file was read again. This test finds such a read
// anywhere in src/ outside Platform/Files.
class FileReadingRuleTest : public QObject {
    Q_OBJECT

private slots:
    void everyReadGoesThroughTheBoundedReader();
    void aReadAnotherWayIsFound_data();
    void aReadAnotherWayIsFound();
};

using Quorvel::TestFiles::codeOf;
using Quorvel::TestFiles::sourcesUnder;
using Quorvel::TestFiles::writeFile;

namespace {

// The ways a source could read a file without the bounded reader.
const QList<QPair<QRegularExpression, QString>> &otherReads()
{
    static const QList<QPair<QRegularExpression, QString>> ways = {
        {QRegularExpression(QStringLiteral(R"(\bQFile\s+\w+\s*[({;])")), QStringLiteral("a QFile")},
        {QRegularExpression(QStringLiteral(R"(\bnew\s+QFile\b|\bQFile\s*[({])")),
         QStringLiteral("a QFile")},
        {QRegularExpression(QStringLiteral(R"(\bQSaveFile\b)")), QStringLiteral("a QSaveFile")},
        {QRegularExpression(QStringLiteral(R"(\bQSettings\s+\w+\s*[({]|\bnew\s+QSettings\b)")),
         QStringLiteral("a QSettings of its own")},
        {QRegularExpression(QStringLiteral(R"(\b(?:std::)?[io]?fstream\b|\bfopen\s*\()")),
         QStringLiteral("a C or C++ stream")},
        {QRegularExpression(QStringLiteral(R"(::open(?:at)?\s*\([^;]*O_RD(?:ONLY|WR))")),
         QStringLiteral("a descriptor opened for reading")},
        {QRegularExpression(QStringLiteral(R"(\bQImageReader\b|\bQTextStream\s+\w+\s*\(\s*&)")),
         QStringLiteral("a reader of a device")},
    };
    return ways;
}

// Sources allowed a way above, each for a reason that is no read of a file's bytes.
const QMap<QString, QString> &allowed()
{
    static const QMap<QString, QString> reasons = {
        // The lock is taken on a descriptor; the file holds nothing and is never read.
        {QStringLiteral("Platform/Session/HomeLock.cpp"),
         QStringLiteral("a descriptor opened for reading")},
        // The child's standard input, the null device, is never read by the program.
        {QStringLiteral("QuorvelHostKit/Execution/ProgramLaunch.cpp"),
         QStringLiteral("a descriptor opened for reading")},
    };
    return reasons;
}

// Each read of a file under sources (the src/ folder) that does not go through the bounded
// reader, as "path:line: what"; Platform/Files itself, which holds the reader and the settings'
// own format, is left out.
QStringList readsAnotherWay(const QString &sources)
{
    QStringList found;
    for (const QString &path : sourcesUnder(sources)) {
        if (path.startsWith(QLatin1String("Platform/Files/")))
            continue;
        const std::optional<QString> code = codeOf(sources, path);
        if (!code) {
            found.append(path + QStringLiteral(": unreadable"));
            continue;
        }
        const QString &text = *code;
        for (const auto &[pattern, what] : otherReads()) {
            if (allowed().value(path) == what)
                continue;
            for (auto match = pattern.globalMatch(text); match.hasNext();) {
                const qsizetype at = match.next().capturedStart();
                const qsizetype line = text.left(at).count(u'\n') + 1;
                found.append(QStringLiteral("%1:%2: %3").arg(path).arg(line).arg(what));
            }
        }
    }
    found.sort();
    return found;
}

} // namespace

void FileReadingRuleTest::everyReadGoesThroughTheBoundedReader()
{
    const QString sources = qEnvironmentVariable("QUORVEL_SOURCE_DIR") + QStringLiteral("/src");
    QVERIFY(QDir(sources).exists(QStringLiteral("Platform/Files/FileRead.h")));
    const QStringList found = readsAnotherWay(sources);
    QVERIFY2(found.isEmpty(),
             qPrintable(QStringLiteral("Read these through Platform/Files/FileRead (with the "
                                       "largest size the file may have), or the settings "
                                       "through SettingsFile:\n") +
                        found.join(u'\n')));
}

void FileReadingRuleTest::aReadAnotherWayIsFound_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QStringList>("found");
    const QString watcher = QStringLiteral("QuorvelHostKit/Service/SettingsWatcher.cpp");
    QTest::newRow("a QFile read whole")
        << watcher
        << QByteArray(
               "void f()\n{\n    QFile file(path);\n    file.open(QIODevice::ReadOnly);\n}\n")
        << QStringList{watcher + QStringLiteral(":3: a QFile")};
    QTest::newRow("a QFile made on the spot")
        << watcher << QByteArray("auto bytes = QFile(path).readAll();\n")
        << QStringList{watcher + QStringLiteral(":1: a QFile")};
    QTest::newRow("settings of a path of its own")
        << watcher << QByteArray("\n    const QSettings old(path, QSettings::IniFormat);\n")
        << QStringList{watcher + QStringLiteral(":2: a QSettings of its own")};
    QTest::newRow("a stream") << watcher << QByteArray("std::ifstream in(path);\n")
                              << QStringList{watcher + QStringLiteral(":1: a C or C++ stream")};
    QTest::newRow("a descriptor opened for reading")
        << watcher << QByteArray("const int fd = ::open(name.constData(), O_RDONLY);\n")
        << QStringList{watcher + QStringLiteral(":1: a descriptor opened for reading")};
    QTest::newRow("the bounded reader")
        << watcher << QByteArray("FileRead::read(path, largestBytes);\n") << QStringList();
    QTest::newRow("QFile's names and removal")
        << watcher << QByteArray("QFile::encodeName(path); QFile::remove(path);\n")
        << QStringList();
    QTest::newRow("named in a comment")
        << watcher << QByteArray("// not QFile file(path) here\n/* nor\nQFile f(p); */\n")
        << QStringList();
    QTest::newRow("below a comment of several lines")
        << watcher << QByteArray("/* one\ntwo */\nQFile file(path);\n")
        << QStringList{watcher + QStringLiteral(":3: a QFile")};
    QTest::newRow("inside Platform/Files") << QStringLiteral("Platform/Files/Reader.cpp")
                                           << QByteArray("QFile file(path);\n") << QStringList();
    QTest::newRow("the lock's descriptor, and only that")
        << QStringLiteral("Platform/Session/HomeLock.cpp")
        << QByteArray("::open(lock, O_RDWR | O_CREAT);\nQFile note(path);\n")
        << QStringList{QStringLiteral("Platform/Session/HomeLock.cpp:2: a QFile")};
}

void FileReadingRuleTest::aReadAnotherWayIsFound()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, source);
    QFETCH(QStringList, found);
    QTemporaryDir sources;
    QVERIFY(sources.isValid());
    QVERIFY(writeFile(sources.filePath(path), source));
    QCOMPARE(readsAnotherWay(sources.path()), found);
}

QUORVEL_GUILESS_TEST_MAIN(FileReadingRuleTest)
#include "FileReadingRuleTest.moc"
