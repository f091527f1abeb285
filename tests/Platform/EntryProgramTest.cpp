/*
 * Checks EntryProgram::match, which takes a desktop entry and the facts about one process and
 * gives back either the matched program's file name or nothing. Each ProcessInfo holds a pid, the
 * canonical executable, the arguments, the working folder and a Flatpak application id, as the
 * process table would report them. initTestCase makes the files these facts point to and puts the
 * fixture's bin folder first on PATH. Each data row pairs one entry with one process, and the
 * single test slot compares the result with that row's expected match. No process is started here.
 */
#include "Platform/Desktop/EntryProgram.h"
#include "TestEntry.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Quorvel;

namespace {

// Only the first line differs between scripts; the rest is never run, because the processes are
// only described.
bool writeScript(const QString &path, const QByteArray &firstLine)
{
    return TestFiles::writeFile(path, firstLine + "\nimport time\ntime.sleep(300)\n", true);
}

// Resolves links and ".." the way a process's executable is reported; for a missing path it gives
// an empty string.
QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

// Sets executable and program to the same string; rows then fill in tryExecutable, argument,
// flatpakId or snapName where needed.
DesktopEntry entryRunning(const QString &program)
{
    DesktopEntry entry;
    entry.id = QStringLiteral("player.desktop");
    entry.name = QStringLiteral("Test Player");
    entry.executable = program;
    entry.program = program;
    return entry;
}

} // namespace

// Which process runs which application, from what the process table would say about it: the
// file it runs, its command line, its working folder and its sandbox.
class EntryProgramTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void matchesWhatTheProcessRuns_data();
    void matchesWhatTheProcessRuns();

private:
    QString bin(const QString &name) const { return m_dir.filePath("bin/" + name); }

    QTemporaryDir m_dir;
};

void EntryProgramTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir().mkpath(bin(QString())));
    QVERIFY(QDir().mkpath(m_dir.filePath("elsewhere")));
    QVERIFY(QFile::copy("/bin/sleep", bin("player")));
    QVERIFY(QFile::copy("/bin/sleep", m_dir.filePath("elsewhere/player")));
    // Through this link, the process's executable is the link target, so the expected match is
    // "player", not "player-link".
    QVERIFY(QFile::link(bin("player"), bin("player-link")));
    QVERIFY(writeScript(bin("test-player"), "#!/usr/bin/python3"));
    QVERIFY(writeScript(bin("env-player"), "#!/usr/bin/env python3"));
    QVERIFY(writeScript(bin("sh-player"), "#!/bin/sh -e"));
    QVERIFY(writeScript(m_dir.filePath("elsewhere/app.py"), "#!/usr/bin/python3"));
    // bin comes first, so a bare "player" or "test-player" resolves to the fixture's files, and
    // python3 is looked up in /usr/bin before /bin.
    qputenv("PATH", QFile::encodeName(bin(QString())) + ":/usr/bin:/bin");
}

void EntryProgramTest::matchesWhatTheProcessRuns_data()
{
    QTest::addColumn<DesktopEntry>("entry");
    QTest::addColumn<ProcessInfo>("process");
    // An empty optional means no match; otherwise it holds the matched file's name.
    QTest::addColumn<std::optional<QString>>("match");

    const QString player = canonical(bin("player"));
    const QString python = canonical("/usr/bin/python3");
    const QString envPython = canonical(QStandardPaths::findExecutable("python3"));
    const QString shell = canonical("/bin/sh");
    const QString sleep = canonical("/bin/sleep");
    const QString script = bin("test-player");
    const auto none = std::optional<QString>();

    QTest::newRow("binary by path")
        << entryRunning(bin("player")) << ProcessInfo{1, player, {"player", "300"}, "/", ""}
        << std::optional<QString>("player");
    // Matched by the executable alone; the arguments here say nothing.
    QTest::newRow("binary found on PATH")
        << entryRunning("player") << ProcessInfo{1, player, {"whatever"}, "/", ""}
        << std::optional<QString>("player");
    QTest::newRow("binary through a link")
        << entryRunning(bin("player-link")) << ProcessInfo{1, player, {"player-link"}, "/", ""}
        << std::optional<QString>("player");
    // The executable decides: a process that only names the program in its arguments is not a
    // match.
    QTest::newRow("only calls itself by the program's path")
        << entryRunning(bin("player")) << ProcessInfo{1, sleep, {bin("player"), "300"}, "/", ""}
        << none;
    QTest::newRow("only calls itself by the program's name")
        << entryRunning("player") << ProcessInfo{1, sleep, {"player"}, "/", ""} << none;
    // The same file name in another folder is a different program.
    QTest::newRow("another program of the same file name")
        << entryRunning("player")
        << ProcessInfo{1, canonical(m_dir.filePath("elsewhere/player")), {"player"}, "/", ""}
        << none;
    QTest::newRow("no executable known")
        << entryRunning("player") << ProcessInfo{1, "", {"player"}, "/", ""} << none;

    // For a script, the process runs its interpreter and the script must be the first argument
    // after it.
    QTest::newRow("script by its interpreter")
        << entryRunning("test-player")
        << ProcessInfo{1, python, {"/usr/bin/python3", script}, "/", ""}
        << std::optional<QString>("test-player");
    QTest::newRow("script after interpreter options")
        << entryRunning(script) << ProcessInfo{1, python, {"python3", "-u", script}, "/", ""}
        << std::optional<QString>("test-player");
    // A relative script name is resolved against the process's working folder, here bin.
    QTest::newRow("script named relative to the working folder")
        << entryRunning(script)
        << ProcessInfo{1, python, {"python3", "test-player"}, bin(QString()), ""}
        << std::optional<QString>("test-player");
    QTest::newRow("interpreter running another script")
        << entryRunning(script) << ProcessInfo{1, python, {"python3", bin("env-player")}, "/", ""}
        << none;
    QTest::newRow("script path given to another program")
        << entryRunning(script) << ProcessInfo{1, sleep, {"python3", script}, "/", ""} << none;
    // With no interpreter before it, the script's name alone does not match.
    QTest::newRow("script that only names itself")
        << entryRunning(script) << ProcessInfo{1, python, {script}, "/", ""} << none;
    // An "env python3" first line is resolved through PATH, so the interpreter is envPython.
    QTest::newRow("script through env")
        << entryRunning(bin("env-player"))
        << ProcessInfo{1, envPython, {"python3", bin("env-player")}, "/", ""}
        << std::optional<QString>("env-player");
    QTest::newRow("script with an interpreter option")
        << entryRunning(bin("sh-player"))
        << ProcessInfo{1, shell, {"/bin/sh", "-e", bin("sh-player")}, "/", ""}
        << std::optional<QString>("sh-player");

    // The entry's program is not installed anywhere, so the match goes through the TryExec file.
    DesktopEntry tried = entryRunning("not-installed-anywhere");
    tried.tryExecutable = bin("player");
    QTest::newRow("TryExec's program")
        << tried << ProcessInfo{1, player, {"x"}, "/", ""} << std::optional<QString>("player");

    // An Exec line that gives its interpreter a script: "python3 -u SCRIPT %U".
    const QString appScript = canonical(m_dir.filePath("elsewhere/app.py"));
    DesktopEntry interpreted = entryRunning("python3");
    interpreted.argument = m_dir.filePath("elsewhere/app.py");
    interpreted.tryExecutable = QStringLiteral("python3");
    // The match reports the script's file name, not the interpreter's.
    QTest::newRow("interpreter's entry by its script")
        << interpreted << ProcessInfo{1, envPython, {"python3", "-u", appScript}, "/", ""}
        << std::optional<QString>("app.py");
    QTest::newRow("interpreter's entry by its script relative to the working folder")
        << interpreted
        << ProcessInfo{1, envPython, {"python3", "app.py"}, m_dir.filePath("elsewhere"), ""}
        << std::optional<QString>("app.py");
    QTest::newRow("interpreter's entry, another script")
        << interpreted << ProcessInfo{1, envPython, {"python3", bin("test-player")}, "/", ""}
        << none;
    QTest::newRow("interpreter's entry, the interpreter alone")
        << interpreted << ProcessInfo{1, envPython, {"python3"}, "/", ""} << none;
    // Only the first script argument counts, so appScript after another script does not match.
    QTest::newRow("interpreter's entry, its script given after another")
        << interpreted
        << ProcessInfo{1, envPython, {"python3", bin("test-player"), appScript}, "/", ""} << none;
    DesktopEntry module = entryRunning("python3");
    module.argument = QStringLiteral("http.server");
    // An argument that is no file is compared as a word after the interpreter's options, and the
    // match then reports the interpreter's own file name.
    QTest::newRow("interpreter's entry with a word that is no file")
        << module << ProcessInfo{1, envPython, {"python3", "-m", "http.server"}, "/", ""}
        << std::optional<QString>(fileName(envPython));
    QTest::newRow("interpreter's entry with a word that is no file, another word")
        << module << ProcessInfo{1, envPython, {"python3", "-m", "venv"}, "/", ""} << none;

    DesktopEntry flatpak = entryRunning("/bin/sleep");
    flatpak.flatpakId = QStringLiteral("org.example.Player");
    // A Flatpak entry matches by sandbox id; the launcher below runs the entry's program outside
    // the sandbox and still does not match.
    QTest::newRow("Flatpak application's sandbox")
        << flatpak << ProcessInfo{1, "/app/bin/player", {"player"}, "/", "org.example.Player"}
        << std::optional<QString>("player");
    QTest::newRow("another Flatpak application")
        << flatpak << ProcessInfo{1, "/app/bin/player", {"player"}, "/", "org.example.Other"}
        << none;
    QTest::newRow("Flatpak launcher outside the sandbox")
        << flatpak << ProcessInfo{1, sleep, {"sleep"}, "/", ""} << none;

    DesktopEntry snap = entryRunning("env");
    snap.snapName = QStringLiteral("player");
    // A snap entry matches executables under /snap/<snapName>/; "player-pro" shows the name is
    // compared as a whole folder, not as a prefix.
    QTest::newRow("snap's own files")
        << snap << ProcessInfo{1, "/snap/player/12/usr/lib/player", {"player"}, "/", ""}
        << std::optional<QString>("player");
    QTest::newRow("another snap with a longer name")
        << snap << ProcessInfo{1, "/snap/player-pro/3/usr/lib/player", {"player"}, "/", ""} << none;
}

void EntryProgramTest::matchesWhatTheProcessRuns()
{
    QFETCH(DesktopEntry, entry);
    QFETCH(ProcessInfo, process);
    QFETCH(std::optional<QString>, match);
    QCOMPARE(EntryProgram(entry).match(process), match);
}

QUORVEL_GUILESS_TEST_MAIN(EntryProgramTest)
#include "EntryProgramTest.moc"
