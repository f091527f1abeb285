/*
 * Checks that run.sh and test.sh pass the job count the environment asks for to cmake and ctest.
 * Each row copies the project's shell scripts into a temporary tree, swaps setup.sh and the built
 * program for scripts that do nothing, and puts recording cmake and ctest first on PATH, so that
 * each call the scripts make becomes one line in a log. The value after each --parallel is then
 * read back and compared with the expected jobs.
 */
#include "TestEntry.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// The scripts that build the program, run in a copy of the scripts folder with stand-ins for
// setup, CMake, CTest and the built program, so that only what they ask of the build shows.
class BuildScriptsTest : public QObject {
    Q_OBJECT

private slots:
    void parallelismFollowsTheEnvironment_data();
    void parallelismFollowsTheEnvironment();
};

namespace {

// Far beyond what the scripts take with every tool a stand-in.
constexpr int scriptLimitMs = 30000;

bool writeScript(const QString &path, const QByteArray &text)
{
    return Quorvel::TestFiles::writeFile(path, text, true);
}

// A tool that writes its name and arguments, one call a line, to the log.
QByteArray recordingTool(const QString &name, const QString &log)
{
    // The log is appended to, so each call adds a line: cmake run with "--build dir --parallel 3"
    // logs "cmake --build dir --parallel 3", and $* joins the arguments with single spaces.
    return QStringLiteral("#!/bin/sh\necho \"%1 $*\" >> \"%2\"\n").arg(name, log).toUtf8();
}

} // namespace

void BuildScriptsTest::parallelismFollowsTheEnvironment_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("projectJobs");
    QTest::addColumn<QString>("cmakeLevel");
    QTest::addColumn<QString>("jobs");
    // The count expected when neither variable is set, worked out in the test's own process and
    // compared as text.
    const QString everyProcessor = QString::number(QThread::idealThreadCount());
    for (const char *script : {"run.sh", "test.sh"}) {
        // Columns run script, QUORVEL_JOBS, CMAKE_BUILD_PARALLEL_LEVEL, expected jobs; a null
        // QString leaves that variable unset.
        QTest::addRow("%s: CMake's variable", script) << script << QString() << "3"
                                                      << "3";
        QTest::addRow("%s: the project's variable", script) << script << "5" << QString() << "5";
        QTest::addRow("%s: the project's variable wins", script) << script << "5"
                                                                 << "3"
                                                                 << "5";
        QTest::addRow("%s: neither", script) << script << QString() << QString() << everyProcessor;
    }
}

void BuildScriptsTest::parallelismFollowsTheEnvironment()
{
    QFETCH(QString, script);
    QFETCH(QString, projectJobs);
    QFETCH(QString, cmakeLevel);
    QFETCH(QString, jobs);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir tree(root.path());
    const QString source = qEnvironmentVariable("QUORVEL_SOURCE_DIR") + QStringLiteral("/scripts");
    QVERIFY(tree.mkpath(QStringLiteral("scripts")) && tree.mkpath(QStringLiteral("tools")) &&
            tree.mkpath(QStringLiteral("build/release/src/Quorvel")) &&
            tree.mkpath(QStringLiteral("build/test")));
    for (const QString &name : QDir(source).entryList({QStringLiteral("*.sh")}, QDir::Files))
        QVERIFY(QFile::copy(source + u'/' + name, tree.filePath("scripts/" + name)));
    const QString log = tree.filePath(QStringLiteral("calls"));
    // The copied setup.sh is replaced by one that only starts the shell, so none of setup's work
    // runs.
    QVERIFY(QFile::remove(tree.filePath(QStringLiteral("scripts/setup.sh"))));
    QVERIFY(writeScript(tree.filePath(QStringLiteral("scripts/setup.sh")), "#!/bin/sh\n"));
    QVERIFY(writeScript(tree.filePath(QStringLiteral("tools/cmake")), recordingTool("cmake", log)));
    QVERIFY(writeScript(tree.filePath(QStringLiteral("tools/ctest")), recordingTool("ctest", log)));
    // The recording cmake builds nothing, so the file a release build would leave is written here.
    QVERIFY(writeScript(tree.filePath(QStringLiteral("build/release/src/Quorvel/quorvel")),
                        "#!/bin/sh\n"));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The tools folder goes first so that cmake and ctest resolve to the recording scripts.
    environment.insert(QStringLiteral("PATH"), tree.filePath(QStringLiteral("tools")) + u':' +
                                                   environment.value(QStringLiteral("PATH")));
    // Both are removed first so the caller's own values never reach a row; isNull, not isEmpty,
    // decides, so an empty column would still set the variable.
    environment.remove(QStringLiteral("QUORVEL_JOBS"));
    environment.remove(QStringLiteral("CMAKE_BUILD_PARALLEL_LEVEL"));
    if (!projectJobs.isNull())
        environment.insert(QStringLiteral("QUORVEL_JOBS"), projectJobs);
    if (!cmakeLevel.isNull())
        environment.insert(QStringLiteral("CMAKE_BUILD_PARALLEL_LEVEL"), cmakeLevel);
    QProcess run;
    run.setProcessEnvironment(environment);
    run.start(QStringLiteral("bash"), {tree.filePath("scripts/" + script)});
    QVERIFY(run.waitForFinished(scriptLimitMs));
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0,
             run.readAllStandardError().constData());

    QFile calls(log);
    QVERIFY(calls.open(QIODevice::ReadOnly));
    // SkipEmptyParts drops the empty piece after the last line feed.
    const QStringList lines = QString::fromUtf8(calls.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QStringList parallel;
    for (const QString &line : lines) {
        const QStringList words = line.split(u' ');
        // For "cmake --build dir --parallel 3", at is 3 and "cmake 3" is kept; a line without
        // --parallel, or ending with it, adds nothing.
        const qsizetype at = words.indexOf(QStringLiteral("--parallel"));
        if (at >= 0 && at + 1 < words.size())
            parallel << words.first() + u' ' + words.at(at + 1);
    }
    // Every build (and the tests, where the script runs them) takes the jobs asked for.
    QStringList expected{QStringLiteral("cmake ") + jobs};
    // QCOMPARE checks count and order too: one cmake build, then ctest for test.sh, so an extra
    // build or an unlisted call with --parallel fails.
    if (script == QLatin1String("test.sh"))
        expected << QStringLiteral("ctest ") + jobs;
    QCOMPARE(parallel, expected);
}

QUORVEL_GUILESS_TEST_MAIN(BuildScriptsTest)
#include "BuildScriptsTest.moc"
