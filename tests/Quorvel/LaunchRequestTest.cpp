#include "Quorvel/LaunchRequest.h"
#include "Quorvel/CommandLine.h"
#include "Quorvel/DesktopRegistration.h"
#include "TestEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Quorvel;

// The command line as a start reads it, and the build's own registration for links.
class LaunchRequestTest : public QObject {
    Q_OBJECT

private slots:
    void fromArguments_data();
    void fromArguments();
    void commandLine_data();
    void commandLine();
    void registrationWritesOnlyWhatChanged();
};

void LaunchRequestTest::fromArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("onboarding");
    QTest::addColumn<bool>("settings");
    QTest::addColumn<bool>("deckEditor");
    QTest::addColumn<QStringList>("links");

    QTest::newRow("nothing") << QStringList() << false << false << false << QStringList();
    QTest::newRow("onboarding") << QStringList{"--show-onboarding"} << true << false << false
                                << QStringList();
    QTest::newRow("onboarding with more is no match")
        << QStringList{"--show-onboarding=yes"} << false << false << false << QStringList();
    QTest::newRow("settings with a tab")
        << QStringList{"--settings-tab=host"} << false << true << false << QStringList();
    QTest::newRow("settings with nothing after the sign")
        << QStringList{"--settings-tab="} << false << true << false << QStringList();
    QTest::newRow("settings without the sign")
        << QStringList{"--settings-tab"} << false << false << false << QStringList();
    QTest::newRow("deck editor") << QStringList{"--open-deck-editor"} << false << false << true
                                 << QStringList();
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
    for (const QUrl &link : request.links)
        got.append(link.toString());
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
    QTest::newRow("settings with more than the word")
        << QStringList{"--settings-tabs"} << Kind::unknownOption << QString("--settings-tabs");
    QTest::newRow("first unknown option") << QStringList{"--open-deck-editor", "--bogus", "-x"}
                                          << Kind::unknownOption << QString("--bogus");
    QTest::newRow("help anywhere") << QStringList{"--bogus", "--help"} << Kind::help << QString();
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
    QTemporaryDir generated;
    QTemporaryDir icons;
    QTemporaryDir dataHome;
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    QVERIFY(
        write(generated.filePath(DesktopRegistration::desktopEntryName), "Exec=/build/quorvel %U"));
    QVERIFY(write(generated.filePath(DesktopRegistration::serviceFileName), "Exec=/build/quorvel"));
    QVERIFY(write(icons.filePath("16x16/apps/com.vantrel.quorvel.png"), "small"));
    QVERIFY(write(icons.filePath("256x256/apps/com.vantrel.quorvel.png"), "large"));

    QStringList first =
        DesktopRegistration::registerFrom(generated.path(), icons.path(), dataHome.path());
    first.sort();
    QCOMPARE(first, (QStringList{
                        dataHome.filePath("applications/com.vantrel.quorvel.desktop"),
                        dataHome.filePath("dbus-1/services/com.vantrel.quorvel.service"),
                        dataHome.filePath("icons/hicolor/16x16/apps/com.vantrel.quorvel.png"),
                        dataHome.filePath("icons/hicolor/256x256/apps/com.vantrel.quorvel.png")}));
    // Nothing new: nothing written, nothing said.
    QVERIFY(DesktopRegistration::registerFrom(generated.path(), icons.path(), dataHome.path())
                .isEmpty());

    // The build moved: the entry is written again, and only it.
    QVERIFY(write(generated.filePath(DesktopRegistration::desktopEntryName),
                  "Exec=/elsewhere/quorvel %U"));
    QCOMPARE(DesktopRegistration::registerFrom(generated.path(), icons.path(), dataHome.path()),
             QStringList{dataHome.filePath("applications/com.vantrel.quorvel.desktop")});
}

QUORVEL_GUILESS_TEST_MAIN(LaunchRequestTest)
#include "LaunchRequestTest.moc"
