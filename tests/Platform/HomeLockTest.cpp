#include "Platform/Session/HomeLock.h"
#include "TestEntry.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <cerrno>

using namespace Quorvel;
using namespace Quorvel::TestFiles;

// The lock that keeps one copy per home, against another process that holds it as the kernel
// sees it (util-linux's flock takes the same lock), and against what can't be locked at all.
class HomeLockTest : public QObject {
    Q_OBJECT

private slots:
    void anotherProcessHoldsItUntilItEnds();
    void whatCanNotBeLockedIsUnavailable_data();
    void whatCanNotBeLockedIsUnavailable();
    void theNoteGoesWithTheLock();
};

void HomeLockTest::anotherProcessHoldsItUntilItEnds()
{
    QTemporaryDir home;
    HomeLock lock(home.filePath(QStringLiteral("Quorvel")));
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("Quorvel"))));
    QProcess holder;
    // The holder is flock itself (no fork): the shell and then the sleep take its place.
    holder.start(QStringLiteral("flock"),
                 {QStringLiteral("--exclusive"), QStringLiteral("--no-fork"), lock.lockPath(),
                  QStringLiteral("sh"), QStringLiteral("-c"),
                  QStringLiteral("echo locked; exec sleep 600")});
    QVERIFY(holder.waitForReadyRead(30000));
    QCOMPARE(lock.lock(), HomeLock::Outcome::heldElsewhere);
    QVERIFY(!lock.isHeld());

    // However the holder ends, even killed, the kernel lets the lock go: nothing is left stale.
    holder.kill();
    QVERIFY(holder.waitForFinished(30000));
    QCOMPARE(lock.lock(), HomeLock::Outcome::held);
    QVERIFY(lock.isHeld());

    // A lock held here is held for every other taker, in this process too.
    HomeLock second(home.filePath(QStringLiteral("Quorvel")));
    QCOMPARE(second.lock(), HomeLock::Outcome::heldElsewhere);
    lock.unlock();
    QCOMPARE(second.lock(), HomeLock::Outcome::held);
}

void HomeLockTest::whatCanNotBeLockedIsUnavailable_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<int>("error");
    // What the user is told: why, and what to do.
    QTest::addColumn<QString>("problem");
    QTest::newRow("a link at the lock's path")
        << QStringLiteral("link") << ELOOP << QStringLiteral("A symbolic link is at ");
    QTest::newRow("a file at the folder's path")
        << QStringLiteral("file") << ENOTDIR << QStringLiteral(" is not a folder. Move what is");
    QTest::newRow("a folder at the lock's path")
        << QStringLiteral("folder") << EISDIR << QStringLiteral("A folder is at ");
    QTest::newRow("a lock file nobody may open")
        << QStringLiteral("mode 000") << EACCES << QStringLiteral("Quorvel may not open its lock");
    QTest::newRow("a named pipe at the lock's path")
        << QStringLiteral("pipe") << EINVAL << QStringLiteral("Something that is not a file");
}

void HomeLockTest::whatCanNotBeLockedIsUnavailable()
{
    QFETCH(QString, shape);
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("Quorvel"));
    const QString lockPath = folder + u'/' + QLatin1String(HomeLock::lockFileName);
    if (shape == QLatin1String("link")) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::link(home.filePath(QStringLiteral("elsewhere")), lockPath));
    } else if (shape == QLatin1String("file")) {
        QVERIFY(writeFile(folder, "not a folder"));
    } else if (shape == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(lockPath));
    } else if (shape == QLatin1String("pipe")) {
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(::mkfifo(QFile::encodeName(lockPath).constData(), 0600), 0);
    } else {
        QVERIFY(writeFile(lockPath, QByteArray()));
        QVERIFY(QFile::setPermissions(lockPath, {}));
    }
    const PermissionsBind permissions;
    QVERIFY(permissions.bound());
    HomeLock lock(folder);
    QCOMPARE(lock.lock(), HomeLock::Outcome::unavailable);
    QTEST(lock.error(), "error");
    QFETCH(QString, problem);
    QVERIFY2(lock.problem().contains(problem), qPrintable(lock.problem()));
    QVERIFY2(lock.problem().endsWith(QStringLiteral(", then start Quorvel again.")),
             qPrintable(lock.problem()));
    // Nothing was made where the link points.
    QVERIFY(!QFile::exists(home.filePath(QStringLiteral("elsewhere"))));
}

void HomeLockTest::theNoteGoesWithTheLock()
{
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("Quorvel"));
    HomeLock lock(folder);
    QCOMPARE(lock.lock(), HomeLock::Outcome::held);
    const HomeLock::Holder holder{4242, QStringLiteral("unix:path=/run/user/1000/bus")};
    QCOMPARE(lock.writeHolder(holder), 0);
    QCOMPARE(HomeLock(folder).readHolder(), std::optional(holder));
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    const QFile::Permissions mode =
        QFile::permissions(folder + u'/' + QLatin1String(HomeLock::holderFileName));
    QVERIFY(mode.testFlags(QFile::ReadOwner | QFile::WriteOwner) && !(mode & others));
    lock.unlock();
    QCOMPARE(HomeLock(folder).readHolder(), std::nullopt);
    QVERIFY(QFile::exists(lock.lockPath()));
}

QUORVEL_GUILESS_TEST_MAIN(HomeLockTest)
#include "HomeLockTest.moc"
