/*
 * Starts real processes of this user with QProcess and checks what ProcessTable reports about
 * them: executable, arguments, working folder and Flatpak application id, whether two processes
 * run the same program, and whether terminate stops one. Each started process is kept in
 * m_processes and killed and deleted by cleanup after every test function, so a failed check
 * leaves no sleeper running. processWithId finds one process in what ownProcesses returns, and
 * copyWithLibraries builds a chroot in which a process looks like a Flatpak sandbox.
 */
#include "Platform/Desktop/ProcessTable.h"
#include "TestEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

using namespace Quorvel;

namespace {

// Scans ownProcesses for the pid; the result is nullopt when no process of this user has it, such
// as one that has ended.
std::optional<ProcessInfo> processWithId(qint64 pid)
{
    for (const ProcessInfo &process : ProcessTable::ownProcesses()) {
        if (process.pid == pid)
            return process;
    }
    return std::nullopt;
}

// Copies a program and the libraries it loads into root, at the same paths, so that it runs
// with root as its file system root.
bool copyWithLibraries(const QString &program, const QString &root)
{
    // ldd lists the libraries the program loads; a nonzero exit, as for a file that is not a
    // dynamic executable, makes the copy fail.
    QProcess ldd;
    ldd.start("/usr/bin/ldd", {program});
    if (!ldd.waitForFinished() || ldd.exitCode() != 0)
        return false;
    // Captures an absolute path followed by its load address, which takes the "name => /path
    // (0x…)" lines and the loader's own line, and skips entries with no path on disk.
    static const QRegularExpression library(R"((/\S+) \(0x)");
    QStringList files{program};
    for (auto it = library.globalMatch(QString::fromLocal8Bit(ldd.readAllStandardOutput()));
         it.hasNext();)
        files.append(it.next().captured(1));
    // QFile::copy refuses to overwrite, so copying twice into the same root returns false.
    for (const QString &file : files) {
        const QString copy = root + file;
        if (!QDir().mkpath(QFileInfo(copy).path()) || !QFile::copy(file, copy))
            return false;
    }
    return true;
}

} // namespace

// What the process table reads about real processes of this user.
class ProcessTableTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cleanup();
    void describesARealProcess();
    void tellsWhetherTwoRunTheSameProgram_data();
    void tellsWhetherTwoRunTheSameProgram();
    void sandboxTellsItsFlatpakApplication();
    void terminatesOnlyWhatRuns();

private:
    // Returns null when the program could not start; the QProcess is already listed in m_processes
    // by then, so cleanup still deletes it.
    QProcess *start(const QString &program, const QStringList &arguments,
                    const QString &folder = QString());

    QTemporaryDir m_dir;
    QList<QProcess *> m_processes;
};

QProcess *ProcessTableTest::start(const QString &program, const QStringList &arguments,
                                  const QString &folder)
{
    auto *process = new QProcess;
    m_processes.append(process);
    if (!folder.isEmpty())
        process->setWorkingDirectory(folder);
    process->start(program, arguments);
    return process->waitForStarted() ? process : nullptr;
}

void ProcessTableTest::cleanup()
{
    // Each process is killed and waited for before its QProcess is deleted, so none outlives the
    // test function.
    for (QProcess *process : std::as_const(m_processes)) {
        process->kill();
        process->waitForFinished();
        delete process;
    }
    m_processes.clear();
}

void ProcessTableTest::describesARealProcess()
{
    // The sleeper runs for 300 seconds, far longer than the test, and cleanup kills it.
    QProcess *sleeper = start("/bin/sleep", {"300"}, m_dir.path());
    QVERIFY(sleeper);
    const std::optional<ProcessInfo> found = processWithId(sleeper->processId());
    QVERIFY(found);
    // Paths are compared in canonical form, since /bin or the temporary folder may be reached
    // through a symbolic link while the table is expected to give the resolved path.
    QCOMPARE(found->executablePath, QFileInfo("/bin/sleep").canonicalFilePath());
    // The arguments begin with the program as it was started, then its own arguments.
    QCOMPARE(found->arguments, (QStringList{"/bin/sleep", "300"}));
    QCOMPARE(found->workingFolder, QFileInfo(m_dir.path()).canonicalFilePath());
    QCOMPARE(found->flatpakId, QString());
    QVERIFY(ProcessTable::isOwnProcess(sleeper->processId()));
}

void ProcessTableTest::tellsWhetherTwoRunTheSameProgram_data()
{
    // What happens to the program's file: before the second process starts from it, or after.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("same");

    // A copy run from one path counts as the same program whether its file stays, is replaced by
    // another copy or is removed; the same bytes run from /bin/sleep do not.
    QTest::newRow("one file") << QString() << QString() << true;
    // An update: the first process runs from a file that is gone, the second from the new one.
    QTest::newRow("replaced between the starts") << "replace" << QString() << true;
    QTest::newRow("removed while both run") << QString() << "remove" << true;
    QTest::newRow("another program") << "start another" << QString() << false;
}

void ProcessTableTest::tellsWhetherTwoRunTheSameProgram()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, same);
    const QString program = m_dir.filePath("program");
    // An earlier row leaves the copy behind, and QFile::copy won't overwrite it.
    QFile::remove(program);
    QVERIFY(QFile::copy("/bin/sleep", program));
    QProcess *first = start(program, {"300"});
    QVERIFY(first);
    if (before == "replace") {
        QVERIFY(QFile::remove(program));
        QVERIFY(QFile::copy("/bin/sleep", program));
    }
    QProcess *second = start(before == "start another" ? "/bin/sleep" : program, {"300"});
    QVERIFY(second);
    if (after == "remove")
        QVERIFY(QFile::remove(program));

    // Asked both ways round, so the answer must not depend on which process comes first.
    QCOMPARE(ProcessTable::runSameProgram(first->processId(), second->processId()), same);
    QCOMPARE(ProcessTable::runSameProgram(second->processId(), first->processId()), same);
    // A process that has ended runs nothing.
    QVERIFY(!ProcessTable::runSameProgram(first->processId(), 4194305));
}

// A Flatpak sandbox is a process with a root of its own holding /.flatpak-info; a chroot with
// that file stands in for one.
void ProcessTableTest::sandboxTellsItsFlatpakApplication()
{
    if (::geteuid() != 0)
        QSKIP("Changing a process's root needs root");
    const QString root = m_dir.filePath("sandbox");
    QVERIFY(copyWithLibraries("/usr/bin/sleep", root));
    QFile info(root + "/.flatpak-info");
    QVERIFY(info.open(QIODevice::WriteOnly));
    // The [Application] and [Instance] groups name different ids; the expected id is the one under
    // [Application].
    info.write("[Application]\nname=org.example.Player\nruntime=runtime/org.example.Platform\n\n"
               "[Instance]\nname=org.example.Other\n");
    info.close();

    // chroot changes its root and then runs sleep in the same process, so this pid becomes the
    // sandboxed sleeper.
    QProcess *sandboxed = start("/usr/sbin/chroot", {root, "/usr/bin/sleep", "300"});
    QVERIFY(sandboxed);
    // Retried until chroot has started sleep, whose path is seen from outside, under root;
    // value_or keeps the check from failing while the pid is absent from the list.
    QTRY_VERIFY(processWithId(sandboxed->processId()).value_or(ProcessInfo()).executablePath ==
                root + "/usr/bin/sleep");
    QCOMPARE(processWithId(sandboxed->processId())->flatpakId,
             QStringLiteral("org.example.Player"));
}

void ProcessTableTest::terminatesOnlyWhatRuns()
{
    QProcess *sleeper = start("/bin/sleep", {"300"});
    QVERIFY(sleeper);
    const qint64 pid = sleeper->processId();
    QString error;
    // A successful terminate leaves error empty.
    QVERIFY(ProcessTable::terminate(pid, &error));
    QVERIFY(error.isEmpty());
    QVERIFY(sleeper->waitForFinished());
    QCOMPARE(sleeper->exitCode(), SIGTERM);

    // Once the process has ended, its pid is no longer this user's, and terminating it fails
    // without an error message; pid 0 is refused too, which for kill(2) would mean the whole
    // process group.
    QVERIFY(!ProcessTable::isOwnProcess(pid));
    QVERIFY(!ProcessTable::terminate(pid, &error));
    QVERIFY(error.isEmpty());
    QVERIFY(!ProcessTable::terminate(0, &error));
}

QUORVEL_GUILESS_TEST_MAIN(ProcessTableTest)
#include "ProcessTableTest.moc"
