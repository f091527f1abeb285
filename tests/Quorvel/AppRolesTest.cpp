/*
 * Tests AppRoles, which holds the remote, hosting and onboarded flags and copies an earlier
 * program's settings once. Each case starts from a freshly cleared client settings store filled by
 * resetSettings. It then builds AppRoles from a home folder and an old settings file path inside a
 * QTemporaryDir. Finally it reads back both the object's flags and the raw stored values through
 * storedValue. Data-driven cases pair a _data function, which declares columns and rows, with the
 * function of the same name that fetches them; the column names given to QTEST must match the
 * declared ones.
 */
#include "Quorvel/AppRoles.h"
#include "LogCapture.h"
#include "Platform/Files/SettingsSwitch.h"
#include "QuorvelClientUI/ClientSettings.h"
#include "TestEntry.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Quorvel;

namespace {

using Stored = QMap<QString, QVariant>;

// Clears the store before writing, so no row sees keys left by an earlier row; sync flushes the
// writes so that settings opened afterwards, by AppRoles or storedValue, read them.
void resetSettings(const Stored &stored)
{
    const auto settings = openClientSettings();
    settings->clear();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        settings->setValue(it.key(), it.value());
    settings->sync();
}

// Opens new settings on each call, so the value is what the store holds now; an absent key gives
// an invalid QVariant, which several tests use to tell a missing key from a stored false.
QVariant storedValue(const QString &key)
{
    return openClientSettings()->value(key);
}

} // namespace

// The role flags and the one-time copy, in the private settings of the test's HOME.
class AppRolesTest : public QObject {
    Q_OBJECT

private slots:
    void firstRun_data();
    void firstRun();
    void settersStoreEveryAssignment();
    void migration_data();
    void migration();
    void migrationRunsOnce();
    void aValueNotUnderstoodDoesLess_data();
    void aValueNotUnderstoodDoesLess();
};

// Rows show that the old agent file alone turns hosting and onboarded on and sets wasOldHost,
// while stored roles win over it: in the third row the file exists yet hosting stays false as
// stored. With both roles stored, a missing onboarded key reads as true. A store holding only the
// remote key counts as a first run, so its stored true is not kept.
void AppRolesTest::firstRun_data()
{
    QTest::addColumn<Stored>("stored");
    QTest::addColumn<bool>("oldAgentFile");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<bool>("hosting");
    QTest::addColumn<bool>("onboarded");
    QTest::addColumn<bool>("wasOldHost");

    QTest::newRow("fresh computer") << Stored{} << false << false << false << false << false;
    QTest::newRow("earlier host installed") << Stored{} << true << false << true << true << true;
    QTest::newRow("both roles stored, onboarding absent")
        << Stored{{AppRoles::remoteKey, true}, {AppRoles::hostingKey, false}} << true << true
        << false << true << false;
    QTest::newRow("both roles stored, not onboarded") << Stored{{AppRoles::remoteKey, false},
                                                                {AppRoles::hostingKey, true},
                                                                {AppRoles::onboardedKey, false}}
                                                      << false << false << true << false << false;
    QTest::newRow("only the remote role stored is a first run")
        << Stored{{AppRoles::remoteKey, true}} << false << false << false << false << false;
}

void AppRolesTest::firstRun()
{
    QFETCH(Stored, stored);
    QFETCH(bool, oldAgentFile);
    resetSettings(stored);
    // The temporary folder stands in as the home folder; the agent file is created empty, since
    // only its presence varies between rows.
    QTemporaryDir home;
    if (oldAgentFile) {
        const QString path = home.filePath(AppRoles::oldAgentFile);
        // QFile::open does not create folders, so the file's parent folders are made first.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    // none.ini is never created, so no earlier settings can be copied in these rows.
    const AppRoles roles({home.path(), home.filePath(QStringLiteral("none.ini"))});

    QTEST(roles.remote(), "remote");
    QTEST(roles.hosting(), "hosting");
    QTEST(roles.onboarded(), "onboarded");
    QTEST(roles.wasOldHost(), "wasOldHost");
    // Every flag is stored afterwards, as it reads.
    QCOMPARE(SettingsSwitch::parse(storedValue(AppRoles::remoteKey)), roles.remote());
    QCOMPARE(SettingsSwitch::parse(storedValue(AppRoles::hostingKey)), roles.hosting());
    QCOMPARE(SettingsSwitch::parse(storedValue(AppRoles::onboardedKey)), roles.onboarded());
    // Checks the onboarded key was really written even when false, which the parse comparison
    // alone would not show.
    QVERIFY(storedValue(AppRoles::onboardedKey).isValid());

    // A second start keeps what the first one decided, and is no first run.
    const AppRoles again({home.path(), home.filePath(QStringLiteral("none.ini"))});
    QCOMPARE(again.remote(), roles.remote());
    QCOMPARE(again.hosting(), roles.hosting());
    QCOMPARE(again.onboarded(), roles.onboarded());
    // Even with the old agent file still in place, the second start reads the stored flags and so
    // reports no earlier host.
    QVERIFY(!again.wasOldHost());
}

// Signals fire only on a real change: setRemote(true) over a stored false emits once,
// setHosting(false) over a stored false emits nothing, yet both write the store.
void AppRolesTest::settersStoreEveryAssignment()
{
    resetSettings({{AppRoles::remoteKey, false}, {AppRoles::hostingKey, false}});
    AppRoles roles;
    QSignalSpy remoteSpy(&roles, &AppRoles::remoteChanged);
    QSignalSpy hostingSpy(&roles, &AppRoles::hostingChanged);

    roles.setRemote(true);
    roles.setHosting(false);
    QCOMPARE(remoteSpy.size(), 1);
    QCOMPARE(hostingSpy.size(), 0);
    QCOMPARE(SettingsSwitch::parse(storedValue(AppRoles::remoteKey)), true);

    // An unchanged value is still written: a value removed meanwhile comes back.
    openClientSettings()->remove(AppRoles::hostingKey);
    roles.setHosting(false);
    QVERIFY(storedValue(AppRoles::hostingKey).isValid());
    QCOMPARE(hostingSpy.size(), 0);
}

// Columns: the current store, the old settings file's contents, and the stored values expected
// afterwards, where an invalid QVariant means the key must stay absent. Values are compared as
// strings, so a copied bool true reads back as "true".
void AppRolesTest::migration_data()
{
    QTest::addColumn<Stored>("stored");
    QTest::addColumn<Stored>("old");
    QTest::addColumn<Stored>("expected");

    const QString editing = QStringLiteral("allowRemoteDeckEditing");
    const QString providers = QStringLiteral("knobwireProviders");
    const QString providersJson = QStringLiteral("[{\"app\":\"dev.test\"}]");

    QTest::newRow("no earlier settings")
        << Stored{} << Stored{} << Stored{{editing, QVariant()}, {providers, QVariant()}};
    QTest::newRow("both copied") << Stored{} << Stored{{editing, true}, {providers, providersJson}}
                                 << Stored{{editing, QStringLiteral("true")},
                                           {providers, providersJson}};
    QTest::newRow("a value set here stays")
        << Stored{{editing, false}} << Stored{{editing, true}, {providers, providersJson}}
        << Stored{{editing, QStringLiteral("false")}, {providers, providersJson}};
    QTest::newRow("other keys are not copied")
        << Stored{} << Stored{{QStringLiteral("keepAwake"), true}}
        << Stored{{QStringLiteral("keepAwake"), QVariant()}};
}

void AppRolesTest::migration()
{
    QFETCH(Stored, stored);
    QFETCH(Stored, old);
    QFETCH(Stored, expected);
    resetSettings(stored);
    QTemporaryDir folder;
    const QString oldPath = folder.filePath(QStringLiteral("old.ini"));
    // An empty map leaves the old file uncreated, so the first row covers a start with no earlier
    // settings at all.
    if (!old.isEmpty()) {
        QSettings oldSettings(oldPath, QSettings::IniFormat);
        for (auto it = old.cbegin(); it != old.cend(); ++it)
            oldSettings.setValue(it.key(), it.value());
    }

    const AppRoles roles({folder.path(), oldPath});

    // The copy is marked done even when there was nothing to copy.
    QCOMPARE(SettingsSwitch::parse(storedValue(AppRoles::migratedKey)), true);
    // Comparing strings covers copied values and absent ones, whose string is empty; the next loop
    // then checks that absent keys are truly absent and not stored as empty strings.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(storedValue(it.key()).toString(), it.value().toString());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (!it.value().isValid())
            QVERIFY2(!storedValue(it.key()).isValid(), qPrintable(it.key()));
    }
}

void AppRolesTest::migrationRunsOnce()
{
    // The first start has no old file, yet it marks the copy as done, so a value written to the
    // old file afterwards is not copied by the second start.
    resetSettings({});
    QTemporaryDir folder;
    const QString oldPath = folder.filePath(QStringLiteral("old.ini"));
    const AppRoles first({folder.path(), oldPath});

    // The earlier program's settings appear (or change) after the first start: nothing is
    // copied any more.
    {
        QSettings oldSettings(oldPath, QSettings::IniFormat);
        oldSettings.setValue(QStringLiteral("allowRemoteDeckEditing"), true);
    }
    const AppRoles second({folder.path(), oldPath});
    QVERIFY(!storedValue(QStringLiteral("allowRemoteDeckEditing")).isValid());
}

void AppRolesTest::aValueNotUnderstoodDoesLess_data()
{
    // Columns: the key, a string value the row treats as not understood, and the text the log must
    // show after ": Quorvel ".
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("doing");
    QTest::newRow("remote") << AppRoles::remoteKey << QStringLiteral("yes")
                            << QStringLiteral("doesn't control other computers");
    QTest::newRow("hosting") << AppRoles::hostingKey << QStringLiteral("on")
                             << QStringLiteral("doesn't let paired devices run");
    QTest::newRow("set-up done") << AppRoles::onboardedKey << QStringLiteral("maybe")
                                 << QStringLiteral("doesn't open its set-up at start");
    // Before, "yes" counted as off: the earlier settings were copied again and the value was
    // written over with true.
    QTest::newRow("copied once") << AppRoles::migratedKey << QStringLiteral("yes")
                                 << QStringLiteral("doesn't copy the earlier host program's");
}

// A switch whose value is not understood counts as the choice that does less, the log says what
// the program does, and the value stays as the user left it.
void AppRolesTest::aValueNotUnderstoodDoesLess()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, doing);
    // Every flag starts at a readable value with the set-up and the copy done; the row then
    // overwrites one key with its unreadable string.
    Stored stored{{AppRoles::remoteKey, false},
                  {AppRoles::hostingKey, false},
                  {AppRoles::onboardedKey, true},
                  {AppRoles::migratedKey, true}};
    stored.insert(key, value);
    resetSettings(stored);
    QTemporaryDir folder;
    const QString oldPath = folder.filePath(QStringLiteral("old.ini"));
    {
        // The old file holds a key so that a repeated copy would show up in the store.
        QSettings oldSettings(oldPath, QSettings::IniFormat);
        oldSettings.setValue(QStringLiteral("allowRemoteDeckEditing"), true);
    }

    LogCapture log;
    const AppRoles roles({folder.path(), oldPath});
    QVERIFY(!roles.remote());
    QVERIFY(!roles.hosting());
    QVERIFY(roles.onboarded());
    // The key stays absent, so an unreadable copy marker is taken as done and the copy does not
    // run again.
    QVERIFY(!storedValue(QStringLiteral("allowRemoteDeckEditing")).isValid());
    // The unreadable string is left exactly as stored, not rewritten with a parsed value.
    QCOMPARE(storedValue(key).toString(), value);
    // On failure, the message prints every captured log line.
    QVERIFY2(log.mentions(QStringLiteral(": Quorvel ") + doing),
             qPrintable(log.lines().join(u'\n')));
}

QUORVEL_GUILESS_TEST_MAIN(AppRolesTest)
#include "AppRolesTest.moc"
