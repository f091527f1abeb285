#include "LogCapture.h"
#include "SettingsOnDisk.h"
#include "TestEntry.h"

#include "Platform/Files/KeptAside.h"
#include "Platform/Files/SettingsFile.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

#include <sys/stat.h>

using namespace Quorvel;
using namespace Quorvel::TestFiles;

namespace {

// The settings as an earlier run left them.
const QByteArray earlierSettings = "[General]\nQuorvel.lastHostName=Studio\nkeepAwake=true\n";

QStringList keptAsideNames()
{
    return QDir(SettingsFile::folderPath())
        .entryList({QStringLiteral("Quorvel.ini.unusable-*")},
                   QDir::AllEntries | QDir::Hidden | QDir::System);
}

} // namespace

// A settings file the program can't read as it stands: far larger than any settings it writes
// (Qt would read it whole, however long that takes), without permission to read it, or not a
// file. Its settings can't be kept, but the file itself is: it is moved aside and said so, and
// never written over; the program goes on from its defaults, and what it changes is written.
class SettingsFileUnreadableTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(QDir(SettingsFile::folderPath()).removeRecursively());
        QVERIFY(QDir().mkpath(SettingsFile::folderPath()));
    }

    void unreadableFileIsKeptAsideNeverWrittenOver_data()
    {
        QTest::addColumn<QByteArray>("stored");
        // The file's mode, or 0 for a folder in its place.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("problem");
        // Lines no larger than the largest value the program writes, far more of them than any
        // settings hold.
        QByteArray huge = earlierSettings;
        const QByteArray line = "knob" + QByteArray(4000, 'x') + "=1\n";
        while (huge.size() <= 16 * 1024 * 1024)
            huge += line;
        QTest::newRow("larger than any settings")
            << huge << 0600
            << QStringLiteral("larger than 16777216 bytes (%1 bytes)").arg(huge.size());
        QTest::newRow("no permission to read it")
            << earlierSettings << 0 << QStringLiteral("Permission denied");
        QTest::newRow("a folder") << QByteArray() << -1 << QStringLiteral("a folder, not a file");
    }

    void unreadableFileIsKeptAsideNeverWrittenOver()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, mode);
        QFETCH(QString, problem);
        const QString path = SettingsFile::filePath();
        if (mode < 0) {
            QVERIFY(QDir().mkpath(path));
        } else {
            QVERIFY(writeFile(path, stored));
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        }
        const PermissionsBind permissions;
        QVERIFY(permissions.bound());

        LogCapture log;
        {
            const SettingsFile::Handle settings = SettingsFile::open();
            QCOMPARE(settings->value(QStringLiteral("Quorvel.lastHostName")), QVariant());
            settings->setValue(QStringLiteral("allowRemoteDeckEditing"), false);
        }
        const QStringList kept = keptAsideNames();
        QCOMPARE(kept.size(), 1);
        const QString keptPath = SettingsFile::folderPath() + u'/' + kept.first();
        const QRegularExpression told(
            QStringLiteral("^The settings file %1 can't be read as it stands \\(%2\\); kept it as "
                           "%3, and the settings start again from their defaults$")
                .arg(QRegularExpression::escape(path), QRegularExpression::escape(problem),
                     QRegularExpression::escape(keptPath)));
        QVERIFY2(std::any_of(log.lines().cbegin(), log.lines().cend(),
                             [&told](const QString &line) { return told.match(line).hasMatch(); }),
                 qPrintable(log.lines().join(u'\n')));

        // What was there is there still, byte for byte; the change went to a new file.
        if (mode < 0) {
            QVERIFY(QFileInfo(keptPath).isDir());
        } else {
            QCOMPARE(::chmod(QFile::encodeName(keptPath).constData(), 0600), 0);
            QCOMPARE(readFile(keptPath), stored);
        }
        QCOMPARE(settingsOnDisk(path), (QVariantMap{{QStringLiteral("allowRemoteDeckEditing"),
                                                     QStringLiteral("false")}}));

        // Told once: the new file reads as it stands.
        LogCapture later;
        QCOMPARE(SettingsFile::open()->value(QStringLiteral("allowRemoteDeckEditing")),
                 QVariant(QStringLiteral("false")));
        QVERIFY(!later.mentions(QStringLiteral("can't be read as it stands")));
        QCOMPARE(keptAsideNames().size(), 1);
    }

    // A file of ordinary size that can be read, and whose every word the writer writes back, is
    // the program's as it stands: a mark before it and two-byte line ends lose nothing, nor does
    // a setting given twice with the same value.
    void readableFileStaysInPlace_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("as the program writes it") << earlierSettings;
        QTest::newRow("a byte order mark") << "\xEF\xBB\xBF" + earlierSettings;
        QTest::newRow("line ends of two bytes")
            << QByteArray(earlierSettings).replace("\n", "\r\n");
        QTest::newRow("a setting given twice alike") << earlierSettings + "keepAwake=true\n";
        QTest::newRow("a semicolon in a quoted value") << earlierSettings + "note=\"a; b\"\n";
    }

    void readableFileStaysInPlace()
    {
        QFETCH(QByteArray, stored);
        QVERIFY(writeFile(SettingsFile::filePath(), stored));
        LogCapture log;
        QCOMPARE(SettingsFile::open()->value(QStringLiteral("Quorvel.lastHostName")),
                 QVariant(QStringLiteral("Studio")));
        QVERIFY(keptAsideNames().isEmpty());
        QCOMPARE(readFile(SettingsFile::filePath()), stored);
        QVERIFY(log.lines().isEmpty());
    }

    // A file that is not exactly the text the program writes back would lose words at its next
    // write (a comment, a line it can't read) or mean two things (a setting given twice with two
    // values, which Qt read as the last and others as the first): it is kept aside once, said
    // so and noted for the settings window, and what can be read from it takes its place.
    void aFileNotExactlySettingsTextIsKeptAsideAndWhatCanBeReadStays_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("problem");
        // What the settings read afterwards: keepAwake's value, or none.
        QTest::addColumn<QVariant>("keepAwake");
        const QVariant on(QStringLiteral("true"));
        QTest::newRow("a comment")
            << "; kept by hand\n" + earlierSettings << QStringLiteral("it holds a comment") << on;
        QTest::newRow("a note after a value")
            << QByteArray(earlierSettings).replace("keepAwake=true", "keepAwake=true ; for talks")
            << QStringLiteral("it holds a comment") << on;
        QTest::newRow("a line that is no setting")
            << earlierSettings + "remember the studio\n"
            << QStringLiteral("it holds a line that is neither a group nor") << on;
        QTest::newRow("a setting given twice with two values")
            << earlierSettings + "keepAwake=false\n"
            << QStringLiteral("the setting keepAwake is given twice") << QVariant();
        QTest::newRow("not UTF-8") << earlierSettings + "name=caf\xE9\n"
                                   << QStringLiteral("it is not UTF-8") << on;
    }

    void aFileNotExactlySettingsTextIsKeptAsideAndWhatCanBeReadStays()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, problem);
        QFETCH(QVariant, keepAwake);
        const QString path = SettingsFile::filePath();
        QVERIFY(writeFile(path, stored));
        KeptAside::instance().clear();

        LogCapture log;
        {
            const SettingsFile::Handle settings = SettingsFile::open();
            QCOMPARE(settings->value(QStringLiteral("Quorvel.lastHostName")),
                     QVariant(QStringLiteral("Studio")));
            QCOMPARE(settings->value(QStringLiteral("keepAwake")), keepAwake);
        }
        const QStringList kept = keptAsideNames();
        QCOMPARE(kept.size(), 1);
        const QString keptPath = SettingsFile::folderPath() + u'/' + kept.first();
        QCOMPARE(readFile(keptPath), stored);
        QVERIFY2(log.mentions(QStringLiteral("The settings file %1 can't be read as it stands (%2")
                                  .arg(path, problem)),
                 qPrintable(log.lines().join(u'\n')));
        QVERIFY(log.mentions(QStringLiteral("kept it as %1, and the settings it could read are "
                                            "back in its place")
                                 .arg(keptPath)));
        const std::optional<KeptAside::File> noted = KeptAside::instance().from(path);
        QVERIFY(noted.has_value());
        QCOMPARE(noted->keptAs, keptPath);

        // Told once: what took its place reads as it stands, and a change is written.
        LogCapture later;
        SettingsFile::open()->setValue(QStringLiteral("afterwards"), true);
        QVERIFY(later.lines().isEmpty());
        QCOMPARE(keptAsideNames().size(), 1);
        QCOMPARE(settingsOnDisk(path).value(QStringLiteral("Quorvel.lastHostName")),
                 QVariant(QStringLiteral("Studio")));
    }
};

QUORVEL_GUILESS_TEST_MAIN(SettingsFileUnreadableTest)
#include "SettingsFileUnreadableTest.moc"
