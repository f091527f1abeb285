#include "LogCapture.h"
#include "SettingsOnDisk.h"
#include "TestEntry.h"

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
            << huge << 0600 << QStringLiteral("larger than 16777216 bytes");
        QTest::newRow("no permission to read it")
            << earlierSettings << 0 << QStringLiteral("Permission denied");
        QTest::newRow("a folder") << QByteArray() << -1 << QStringLiteral("not a file");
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

    // A file of ordinary size that can be read is the program's, whatever it holds.
    void readableFileStaysInPlace()
    {
        QVERIFY(writeFile(SettingsFile::filePath(), earlierSettings));
        QCOMPARE(SettingsFile::open()->value(QStringLiteral("Quorvel.lastHostName")),
                 QVariant(QStringLiteral("Studio")));
        QVERIFY(keptAsideNames().isEmpty());
    }
};

QUORVEL_GUILESS_TEST_MAIN(SettingsFileUnreadableTest)
#include "SettingsFileUnreadableTest.moc"
