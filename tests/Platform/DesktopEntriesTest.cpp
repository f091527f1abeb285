/*
 * Builds a set of desktop entries and small programs in a temporary folder and in the user's
 * applications folder, then checks what DesktopEntries makes of them. initTestCase runs once
 * before every other slot and writes all the fixture files, so the slots only read them through
 * DesktopEntries::installed, find and launch. The last slot starts two long-running processes and
 * keeps them in m_running, and cleanupTestCase kills and deletes them. The expected results pin
 * down which entries are listed, how an Exec line is split, and how lookups by id or name resolve.
 */
#include "Platform/Desktop/DesktopEntries.h"
#include "Platform/Desktop/RunningApplications.h"
#include "TestEntry.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Quorvel;
using namespace Quorvel::TestFiles;

namespace {

// This is also the entry's file name, so it is the id that find reports; the "id without suffix"
// row looks it up without ".desktop".
const QString editorId = QStringLiteral("org.quorvel.FixtureEditor.desktop");

// Builds the smallest entry text under a "[Desktop Entry]" group; extra is appended as is, so each
// key in it must end with its own newline, e.g. "Hidden=true\n".
QByteArray entry(const QString &name, const QString &exec, const QByteArray &extra = {})
{
    return "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=" + exec.toUtf8() +
           "\n" + extra;
}

// Keeps the order of the list, so the comparison in listsShownEntriesOnly checks the order as well
// as the ids.
QStringList idsOf(const QList<DesktopEntry> &entries)
{
    QStringList ids;
    for (const DesktopEntry &entry : entries)
        ids.append(entry.id);
    return ids;
}

} // namespace

class DesktopEntriesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void listsShownEntriesOnly();
    void readsTheEntry();
    void readsWhatTellsItsProcesses_data();
    void readsWhatTellsItsProcesses();
    void findsByIdOrName_data();
    void findsByIdOrName();
    void launchesDetachedWithoutNamedVariables();
    void launchOfUnknownIdFails();
    void matchesRunningProcessesToEntries();

private:
    QString bin(const QString &name) const { return m_dir.filePath("bin/" + name); }

    QTemporaryDir m_dir;
    // Entries written here are expected back with their full file path, as readsTheEntry checks.
    QString m_userApplications;
    // Filled by matchesRunningProcessesToEntries; the processes have no parent and stay alive
    // until cleanupTestCase.
    QList<QProcess *> m_running;
};

void DesktopEntriesTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Only the fixture's folders are searched; the machine's own applications stay out.
    const QString systemData = m_dir.filePath("system-data");
    // This is set before any lookup, because every other slot runs after initTestCase.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(systemData));
    m_userApplications =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/applications";

    QVERIFY(QDir().mkpath(m_dir.filePath("bin")));
    // Two copies of sleep under different names give each process its own executable path: one is
    // named by an entry and the other by none.
    QVERIFY(QFile::copy("/bin/sleep", bin("fixture-editor")));
    QVERIFY(QFile::copy("/bin/sleep", bin("unlisted-tool")));
    // The script writes the environment to a .tmp file and renames it, so launched.env appears
    // whole and the launch test never reads half of it.
    QVERIFY(writeFile(bin("env-probe"),
                      "#!/bin/sh\nenv > " + QFile::encodeName(m_dir.filePath("launched.env")) +
                          ".tmp && mv " + QFile::encodeName(m_dir.filePath("launched.env")) +
                          ".tmp " + QFile::encodeName(m_dir.filePath("launched.env")) + "\n",
                      true));

    QVERIFY(writeFile(
        m_userApplications + "/" + editorId,
        entry("Fixture Editor", bin("fixture-editor") + " %F", "Icon=accessories-text-editor\n")));
    QVERIFY(writeFile(m_userApplications + "/env-probe.desktop",
                      entry("Environment Probe", bin("env-probe"))));
    // In a subfolder; the expected id joins folder and file with a dash, giving
    // "tools-nested.desktop".
    QVERIFY(
        writeFile(m_userApplications + "/tools/nested.desktop", entry("Nested Tool", "/bin/true")));
    // Hidden and NoDisplay entries are expected to be missing from installed() and from find.
    QVERIFY(writeFile(m_userApplications + "/hidden.desktop",
                      entry("Hidden App", "/bin/true", "Hidden=true\n")));
    QVERIFY(writeFile(m_userApplications + "/helper.desktop",
                      entry("Background Helper", "/bin/true", "NoDisplay=true\n")));
    // Found only through XDG_DATA_DIRS, set above to the fixture's system-data.
    QVERIFY(writeFile(systemData + "/applications/system-viewer.desktop",
                      entry("System Viewer", "/bin/true")));
    // TryExec must name an installed program, or GIO leaves the entry out.
    QVERIFY(QFile::copy("/bin/true", bin("probe-try")));
    // GIO also leaves out an entry whose Exec program is not installed.
    QVERIFY(QFile::copy("/bin/true", bin("My Player")));
    // Each Exec line has a different shape, read by the rows of readsWhatTellsItsProcesses_data.
    const QList<std::pair<QString, QByteArray>> probes{
        {"probe-plain.desktop", entry("Probe Plain", "sleep --fullscreen %U")},
        {"probe-quoted.desktop", entry("Probe Quoted", "\"" + bin("My Player") + "\" %f")},
        {"probe-env.desktop",
         entry("Probe Env", "env -u DISPLAY GDK_BACKEND=x11 -i /usr/bin/player",
               "TryExec=" + bin("probe-try").toUtf8() + "\n")},
        {"probe-flatpak.desktop",
         entry("Probe Flatpak", "/bin/true run --command=player org.example.Player",
               "X-Flatpak=org.example.Player\n")},
        {"probe-snap.desktop",
         entry("Probe Snap", "env BAMF_DESKTOP_FILE_HINT=/x.desktop /snap/bin/player %U",
               "X-SnapInstanceName=player\n")},
        {"probe-script.desktop",
         entry("Probe Script", "/usr/bin/python3 -u app.py --verbose %F", "Path=/opt/probe\n")},
    };
    for (const auto &[id, content] : probes)
        QVERIFY(writeFile(m_userApplications + "/" + id, content));
}

void DesktopEntriesTest::cleanupTestCase()
{
    // Kill before waiting: each process sleeps 300 seconds and would otherwise hold the run.
    for (QProcess *process : std::as_const(m_running)) {
        process->kill();
        process->waitForFinished();
        delete process;
    }
}

void DesktopEntriesTest::listsShownEntriesOnly()
{
    // The expected ids are in ascending order and leave out hidden.desktop and helper.desktop.
    QCOMPARE(
        idsOf(DesktopEntries::installed()),
        (QStringList{"env-probe.desktop", editorId, "probe-env.desktop", "probe-flatpak.desktop",
                     "probe-plain.desktop", "probe-quoted.desktop", "probe-script.desktop",
                     "probe-snap.desktop", "system-viewer.desktop", "tools-nested.desktop"}));
}

void DesktopEntriesTest::readsTheEntry()
{
    const auto found = DesktopEntries::find(editorId);
    QVERIFY(found);
    // The field code "%F" is dropped, so both the executable and the program are the bare path;
    // the last three fields are expected empty for this entry.
    QCOMPARE(*found, (DesktopEntry{editorId, "Fixture Editor", m_userApplications + "/" + editorId,
                                   bin("fixture-editor"), "accessories-text-editor",
                                   bin("fixture-editor"), QString(), QString(), QString()}));
}

void DesktopEntriesTest::readsWhatTellsItsProcesses_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("tryExecutable");
    QTest::addColumn<QString>("flatpakId");
    QTest::addColumn<QString>("snapName");
    QTest::addColumn<QString>("argument");
    // "--fullscreen" and "%U" give no argument, and the program stays the bare word "sleep"
    // without being looked up on PATH.
    QTest::newRow("plain") << "probe-plain.desktop"
                           << "sleep" << QString() << QString() << QString() << QString();
    QTest::newRow("quoted path") << "probe-quoted.desktop" << bin("My Player") << QString()
                                 << QString() << QString() << QString();
    // The env options ("-u DISPLAY" with its value, "-i") and the assignment are passed over,
    // leaving "/usr/bin/player" as the program.
    QTest::newRow("env with settings and TryExec")
        << "probe-env.desktop"
        << "/usr/bin/player" << bin("probe-try") << QString() << QString() << QString();
    // Here the argument is "run", the first word after the program that is neither an option nor a
    // field code.
    QTest::newRow("flatpak") << "probe-flatpak.desktop"
                             << "/bin/true" << QString() << "org.example.Player" << QString()
                             << "run";
    QTest::newRow("snap") << "probe-snap.desktop"
                          << "/snap/bin/player" << QString() << QString() << "player" << QString();
    // "-u" is passed over and "app.py" is joined to the entry's Path folder, giving
    // "/opt/probe/app.py".
    QTest::newRow("interpreter and its script in the entry's folder")
        << "probe-script.desktop"
        << "/usr/bin/python3" << QString() << QString() << QString() << "/opt/probe/app.py";
}

void DesktopEntriesTest::readsWhatTellsItsProcesses()
{
    QFETCH(QString, id);
    QFETCH(QString, program);
    QFETCH(QString, tryExecutable);
    QFETCH(QString, flatpakId);
    QFETCH(QString, snapName);
    QFETCH(QString, argument);
    const auto found = DesktopEntries::find(id);
    QVERIFY(found);
    QCOMPARE(found->program, program);
    QCOMPARE(found->tryExecutable, tryExecutable);
    QCOMPARE(found->flatpakId, flatpakId);
    QCOMPARE(found->snapName, snapName);
    QCOMPARE(found->argument, argument);
}

void DesktopEntriesTest::findsByIdOrName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("id");
    QTest::newRow("id") << editorId << editorId;
    // Lookup also accepts the id without ".desktop", and a name in any case.
    QTest::newRow("id without suffix") << "org.quorvel.FixtureEditor" << editorId;
    QTest::newRow("name") << "Fixture Editor" << editorId;
    QTest::newRow("name in other case") << "fixture EDITOR" << editorId;
    QTest::newRow("entry in a subfolder") << "Nested Tool"
                                          << "tools-nested.desktop";
    QTest::newRow("system folder") << "system-viewer"
                                   << "system-viewer.desktop";
    // An empty string stands for "not found" in the rows below.
    QTest::newRow("unknown") << "Nonexistent" << QString();
    QTest::newRow("hidden") << "Hidden App" << QString();
    QTest::newRow("not for display") << "helper.desktop" << QString();
}

void DesktopEntriesTest::findsByIdOrName()
{
    QFETCH(QString, name);
    QFETCH(QString, id);
    const auto found = DesktopEntries::find(name);
    // An absent result becomes an empty string, so rows that expect no entry compare equal.
    QCOMPARE(found ? found->id : QString(), id);
}

void DesktopEntriesTest::launchesDetachedWithoutNamedVariables()
{
    // The variable named in launch's list must be missing from the launched program's environment,
    // while QUORVEL_FIXTURE_MARK must still reach it; both are unset right after the call, so the
    // program keeps the environment it had when it was launched.
    qputenv("QUORVEL_TOKEN", "secret");
    qputenv("QUORVEL_FIXTURE_MARK", "passed");
    QString error;
    const bool launched = DesktopEntries::launch("env-probe.desktop", {"QUORVEL_TOKEN"}, &error);
    qunsetenv("QUORVEL_TOKEN");
    qunsetenv("QUORVEL_FIXTURE_MARK");
    QVERIFY2(launched, qPrintable(error));

    QFile environment(m_dir.filePath("launched.env"));
    // launch returns before the script has run, so the file is polled for.
    QTRY_VERIFY(environment.exists());
    QVERIFY(environment.open(QIODevice::ReadOnly));
    const QByteArray lines = environment.readAll();
    QVERIFY(lines.contains("QUORVEL_FIXTURE_MARK=passed\n"));
    QVERIFY(!lines.contains("QUORVEL_TOKEN"));
}

void DesktopEntriesTest::launchOfUnknownIdFails()
{
    QString error;
    QVERIFY(!DesktopEntries::launch("no-such-app.desktop", {}, &error));
    QVERIFY(!error.isEmpty());
}

void DesktopEntriesTest::matchesRunningProcessesToEntries()
{
    // Argument "300" keeps both sleep copies alive while the list is taken.
    for (const QString &program : {bin("fixture-editor"), bin("unlisted-tool")}) {
        auto *process = new QProcess;
        process->start(program, {"300"});
        QVERIFY(process->waitForStarted());
        m_running.append(process);
    }
    const qint64 editorPid = m_running[0]->processId();
    const qint64 unlistedPid = m_running[1]->processId();

    const QList<RunningApplication> running =
        RunningApplications::list(DesktopEntries::installed());

    // The expected record holds the entry's name, the program's file name, the entry id and the
    // pid; unlisted-tool has no entry, so its pid must not appear at all.
    QVERIFY(running.contains(
        (RunningApplication{"Fixture Editor", "fixture-editor", editorId, editorPid})));
    for (const RunningApplication &application : running)
        QVERIFY(application.pid != unlistedPid);
}

QUORVEL_GUILESS_TEST_MAIN(DesktopEntriesTest)
#include "DesktopEntriesTest.moc"
