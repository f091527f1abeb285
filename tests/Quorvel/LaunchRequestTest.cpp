/*
 * Tests how a start reads its command line and how the program keeps its desktop registration in a
 * data folder. The first two data-driven tests feed argument lists to LaunchRequest::fromArguments
 * and CommandLine::read and compare the flags, links, kind and offending option they return. The
 * registration tests build throwaway folders with QTemporaryDir, write the build's generated files
 * or a prepared registration into them, then call DesktopRegistration::registerFrom or
 * removeBuilds and check the returned paths, the files left on disk and, through LogCapture, what
 * was logged.
 */
#include "Quorvel/LaunchRequest.h"
#include "Quorvel/CommandLine.h"
#include "Quorvel/DesktopRegistration.h"
#include "TestEntry.h"

#include "LogCapture.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Quorvel;
using Quorvel::TestFiles::writeFile;

// The command line as a start reads it, and the build's own registration for links.
class LaunchRequestTest : public QObject {
    Q_OBJECT

private slots:
    void fromArguments_data();
    void fromArguments();
    void commandLine_data();
    void commandLine();
    void registrationWritesOnlyWhatChanged();
    void anInstalledProgramRemovesOnlyABuildsRegistration_data();
    void anInstalledProgramRemovesOnlyABuildsRegistration();
};

void LaunchRequestTest::fromArguments_data()
{
    // Columns: the arguments given, the three flags expected on the request, then the links
    // expected in the order the arguments held them.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("onboarding");
    QTest::addColumn<bool>("settings");
    QTest::addColumn<bool>("deckEditor");
    QTest::addColumn<QStringList>("links");

    QTest::newRow("nothing") << QStringList() << false << false << false << QStringList();
    QTest::newRow("onboarding") << QStringList{"--show-onboarding"} << true << false << false
                                << QStringList();
    // The option must match exactly: a value after it makes it no match, so showOnboarding stays
    // false.
    QTest::newRow("onboarding with more is no match")
        << QStringList{"--show-onboarding=yes"} << false << false << false << QStringList();
    QTest::newRow("settings with a tab")
        << QStringList{"--settings-tab=host"} << false << true << false << QStringList();
    // An empty value after the sign still sets showSettings; only the sign itself is required.
    QTest::newRow("settings with nothing after the sign")
        << QStringList{"--settings-tab="} << false << true << false << QStringList();
    // Without the sign the flag stays off, and commandLine_data shows this same argument is still
    // read as a plain run rather than an unknown option.
    QTest::newRow("settings without the sign")
        << QStringList{"--settings-tab"} << false << false << false << QStringList();
    QTest::newRow("deck editor") << QStringList{"--open-deck-editor"} << false << false << true
                                 << QStringList();
    // Only arguments whose scheme is quorvel, in any case, become links, and a bare "quorvel:"
    // counts; the https link and --verbose are dropped while the order of the rest is kept.
    QTest::newRow("links in order, others ignored")
        << QStringList{"quorvel://run/b", "https://example.invalid/", "--verbose",
                       "QUORVEL://run/a?state=on", "quorvel:"}
        << false << false << false
        << QStringList{"quorvel://run/b", "quorvel://run/a?state=on", "quorvel:"};
    // As the desktop passes them on: read as Qt reads any link it is given, not refused.
    QTest::newRow("a blank in an action's name")
        << QStringList{"quorvel://run/Say Hello", "quorvel://run/caf\u00e9 au lait"} << false
        << false << false
        << QStringList{"quorvel://run/Say Hello", "quorvel://run/caf\u00e9 au lait"};
    // Kept as a link that names no action, so that the user hears Quorvel doesn't know it.
    QTest::newRow("a link that does not read as one")
        << QStringList{"quorvel://exa mple/x"} << false << false << false
        << QStringList{"quorvel:%2F%2Fexa mple%2Fx"};
    // Options and a link mixed in any order set all three flags together and keep the one link.
    QTest::newRow("everything") << QStringList{"--open-deck-editor", "quorvel://run/x",
                                               "--settings-tab=updates", "--show-onboarding"}
                                << true << true << true << QStringList{"quorvel://run/x"};
}

void LaunchRequestTest::fromArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, links);
    const LaunchRequest request = LaunchRequest::fromArguments(arguments);
    QTEST(request.showOnboarding, "onboarding");
    QTEST(request.showSettings, "settings");
    QTEST(request.openDeckEditor, "deckEditor");
    QStringList got;
    // Links come back as QUrl values, so each is turned to a string for comparison.
    for (const QUrl &link : request.links)
        got.append(link.toString());
    // Sizes are checked first so the loop below never reads past the end of got.
    QCOMPARE(got.size(), links.size());
    for (int i = 0; i < links.size(); ++i)
        QCOMPARE(got.at(i).toLower(), links.at(i).toLower());
}

void LaunchRequestTest::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Kind>("kind");
    QTest::addColumn<QString>("option");

    using Kind = CommandLine::Kind;
    QTest::newRow("nothing") << QStringList() << Kind::run << QString();
    QTest::newRow("every option of the program")
        << QStringList{"--show-onboarding", "--settings-tab=host", "--open-deck-editor",
                       "quorvel://run/x"}
        << Kind::run << QString();
    // Opens nothing, and the start goes on.
    QTest::newRow("settings without the sign")
        << QStringList{"--settings-tab"} << Kind::run << QString();
    // "--settings-tabs" is a different word, not a longer value, so it is unknown and reported as
    // typed.
    QTest::newRow("settings with more than the word")
        << QStringList{"--settings-tabs"} << Kind::unknownOption << QString("--settings-tabs");
    // Only the first unknown option is reported: "--bogus" is named and "-x" after it is not.
    QTest::newRow("first unknown option") << QStringList{"--open-deck-editor", "--bogus", "-x"}
                                          << Kind::unknownOption << QString("--bogus");
    // Help wins even when an unknown option comes before it.
    QTest::newRow("help anywhere") << QStringList{"--bogus", "--help"} << Kind::help << QString();
    // With --version first the result is version, though --help follows.
    QTest::newRow("version") << QStringList{"--version", "--help"} << Kind::version << QString();
}

void LaunchRequestTest::commandLine()
{
    QFETCH(QStringList, arguments);
    const CommandLine read = CommandLine::read(arguments);
    QTEST(read.kind, "kind");
    QTEST(read.option, "option");
}

void LaunchRequestTest::registrationWritesOnlyWhatChanged()
{
    // generated stands for the build's output and dataHome for the user's data folder; both are
    // deleted when the test ends.
    QTemporaryDir generated;
    QTemporaryDir dataHome;
    QVERIFY(writeFile(generated.filePath(DesktopRegistration::desktopEntryName),
                      "Exec=/build/quorvel %U"));
    QVERIFY(
        writeFile(generated.filePath(DesktopRegistration::serviceFileName), "Exec=/build/quorvel"));

    // The returned list is sorted before comparing, so the order registerFrom writes in does not
    // matter.
    QStringList first = DesktopRegistration::registerFrom(generated.path(), dataHome.path());
    first.sort();
    // The first call writes both files, under applications and dbus-1/services of the data folder.
    QCOMPARE(first,
             (QStringList{dataHome.filePath("applications/com.vantrel.quorvel.desktop"),
                          dataHome.filePath("dbus-1/services/com.vantrel.quorvel.service")}));
    // Nothing new: nothing written, nothing said.
    QVERIFY(DesktopRegistration::registerFrom(generated.path(), dataHome.path()).isEmpty());

    // The build moved: the entry is written again, and only it.
    QVERIFY(writeFile(generated.filePath(DesktopRegistration::desktopEntryName),
                      "Exec=/elsewhere/quorvel %U"));
    // Only the changed desktop entry is returned; the unchanged service file is not written again.
    QCOMPARE(DesktopRegistration::registerFrom(generated.path(), dataHome.path()),
             QStringList{dataHome.filePath("applications/com.vantrel.quorvel.desktop")});
}

void LaunchRequestTest::anInstalledProgramRemovesOnlyABuildsRegistration_data()
{
    // What the data folder holds (nothing where empty), what goes and what the log says.
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QByteArray>("service");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QStringList>("builds");
    QTest::addColumn<QString>("logged");

    // The X-Quorvel-Build key in the main group is what marks a file as a build's; its value is
    // the build folder reported in builds.
    const QByteArray buildEntry = "[Desktop Entry]\nType=Application\nExec=/b/src/Quorvel/quorvel "
                                  "%U\nMimeType=x-scheme-handler/quorvel;\nX-Quorvel-Build=/b\n";
    const QByteArray buildService = "[D-BUS Service]\nName=com.vantrel.quorvel\n"
                                    "Exec=/b/src/Quorvel/quorvel\nX-Quorvel-Build=/b\n";
    const QString entry = "applications/com.vantrel.quorvel.desktop";
    const QString service = "dbus-1/services/com.vantrel.quorvel.service";

    // The entry is expected before the service in paths, and the key's value "/b" is reported once
    // though both files name it.
    QTest::newRow("a build's pair") << buildEntry << buildService << QStringList{entry, service}
                                    << QStringList{"/b"} << QString();
    // CRLF line ends and blanks around the sign and value are trimmed, so the build reads as
    // "/gone"; an empty service column means no service file is written.
    QTest::newRow("a build's entry alone, blanks round the sign")
        << QByteArray("[Desktop Entry]\r\nExec=/gone/quorvel %U\r\n X-Quorvel-Build = /gone \r\n")
        << QByteArray() << QStringList{entry} << QStringList{"/gone"} << QString();
    // Two different builds are both reported, in file order.
    QTest::newRow("two builds")
        << buildEntry << QByteArray("[D-BUS Service]\nExec=/c/quorvel\nX-Quorvel-Build=/c\n")
        << QStringList{entry, service} << QStringList{"/b", "/c"} << QString();
    // No build key and a program that exists, so nothing is removed and nothing is logged.
    QTest::newRow("the user's own entry")
        << QByteArray("[Desktop Entry]\nExec=/bin/sh -c 'quorvel %U'\n") << QByteArray()
        << QStringList() << QStringList() << QString();
    // The key counts only in the file's main group: under another group or in a comment line it is
    // ignored.
    QTest::newRow("the key in another group")
        << QByteArray("[Desktop Entry]\nExec=/bin/sh\n[Desktop Action x]\nX-Quorvel-Build=/b\n")
        << QByteArray("# X-Quorvel-Build=/b\n[D-BUS Service]\nExec=/bin/sh\n") << QStringList()
        << QStringList() << QString();
    // With no key, a pair whose program is missing is taken as an earlier build's and removed;
    // builds then reports the program's folder.
    QTest::newRow("an earlier build's pair, naming no build, its program gone")
        << QByteArray("[Desktop Entry]\nExec=/old/src/Quorvel/quorvel %U\n")
        << QByteArray("[D-BUS Service]\nName=com.vantrel.quorvel\nExec=/old/src/Quorvel/quorvel\n")
        << QStringList{entry, service} << QStringList{"/old/src/Quorvel"} << QString();
    QTest::newRow("naming no build, a quorvel that is there")
        << QByteArray("[Desktop Entry]\nExec=/bin/sh %U\n")
        << QByteArray("[D-BUS Service]\nExec=@there@/quorvel\n") << QStringList()
        << QStringList() << QString();
    // A quoted Exec path with a blank in it: the file stays, but the log names the missing
    // program.
    QTest::newRow("one that names no build, whose program is gone")
        << QByteArray() << QByteArray("[D-BUS Service]\nExec=\"/gone/quor vel\"\n")
        << QStringList() << QStringList() << QString("starts /gone/quor vel which is not there");
    // 70 KiB of padding after a valid build entry makes the file too large to read, so it stays
    // and the log says so.
    QTest::newRow("larger than any registration")
        << buildEntry + QByteArray(70 * 1024, '#') << QByteArray() << QStringList()
        << QStringList() << QString("Could not read");
    QTest::newRow("nothing registered") << QByteArray() << QByteArray() << QStringList()
                                        << QStringList() << QString();
}

// An installed program takes over from a build: it removes what a build registered, named so or
// starting a quorvel that is gone, and nothing else.
void LaunchRequestTest::anInstalledProgramRemovesOnlyABuildsRegistration()
{
    QFETCH(QByteArray, entry);
    QFETCH(QByteArray, service);
    QFETCH(QStringList, removed);
    QFETCH(QStringList, builds);
    QFETCH(QString, logged);
    QTemporaryDir dataHome;
    // "@there@" is a folder that holds a program named quorvel.
    QVERIFY(writeFile(dataHome.filePath("there/quorvel"), "#!/bin/sh\n"));
    // The placeholder becomes the real folder written above, so Exec points at a file that exists.
    entry.replace("@there@", dataHome.filePath("there").toUtf8());
    service.replace("@there@", dataHome.filePath("there").toUtf8());
    const QString entryPath = dataHome.filePath("applications/com.vantrel.quorvel.desktop");
    const QString servicePath = dataHome.filePath("dbus-1/services/com.vantrel.quorvel.service");
    // An empty column means that file is never created.
    if (!entry.isEmpty())
        QVERIFY(writeFile(entryPath, entry));
    if (!service.isEmpty())
        QVERIFY(writeFile(servicePath, service));

    LogCapture log;
    const DesktopRegistration::Removed result = DesktopRegistration::removeBuilds(dataHome.path());
    QStringList expected;
    for (const QString &name : std::as_const(removed))
        expected.append(dataHome.filePath(name));
    // paths must match the removed column exactly, order included.
    QCOMPARE(result.paths, expected);
    QCOMPARE(result.builds, builds);
    // A file survives only if it was written and was not removed.
    QCOMPARE(QFile::exists(entryPath), !entry.isEmpty() && !expected.contains(entryPath));
    QCOMPARE(QFile::exists(servicePath), !service.isEmpty() && !expected.contains(servicePath));
    // An empty logged column requires that nothing at all was logged.
    if (logged.isEmpty())
        QVERIFY2(log.lines().isEmpty(), qPrintable(log.lines().join(u'\n')));
    else
        QVERIFY2(log.mentions(logged), qPrintable(log.lines().join(u'\n')));
    // Done once: a second start finds nothing more to remove.
    QVERIFY(DesktopRegistration::removeBuilds(dataHome.path()).paths.isEmpty());
}

QUORVEL_GUILESS_TEST_MAIN(LaunchRequestTest)
#include "LaunchRequestTest.moc"
