/*
 * Checks the plain-text report that HostDiagnostics::lines builds from its public fields. The
 * report has a fixed order: name, listener, local network, connected devices, pairing code,
 * editing, keep awake and action count come first. An optional deck-problem line and a
 * recent-activity block follow. Data-driven tests pin single lines by index, so that order is part
 * of the contract. Activity entries are made with a fixed day and times, so formatted timestamps
 * can be compared as exact strings.
 */
#include "QuorvelHostKit/Service/HostDiagnostics.h"
#include "ModelBuilders.h"
#include "TestEntry.h"

#include <QTest>

using namespace Quorvel;
using namespace Quorvel::TestModel;

namespace {

// The title equals the id, and no actions are set; callers add any actions themselves.
Control control(const QString &id, ControlType type)
{
    Control result;
    result.id = id;
    result.title = id;
    result.type = type;
    return result;
}

// Only the minute varies between entries, and every entry has 30 seconds. The last field, "not
// shown", must never appear in the report.
HostActivity entry(int minute, HostActivity::Outcome outcome, const QString &summary)
{
    return HostActivity{QUuid::createUuid(),
                        QDateTime(QDate(2026, 12, 9), QTime(9, minute, 30)).toUTC(),
                        "Phone",
                        summary,
                        outcome,
                        QString("not shown")};
}

} // namespace

class HostDiagnosticsTest : public QObject {
    Q_OBJECT

private slots:
    void fullReport();
    void pairingLine_data();
    void pairingLine();
    void keepAwakeLine_data();
    void keepAwakeLine();
    void actionKinds_data();
    void actionKinds();
    void recentActivityShowsNewestThirty();
};

void HostDiagnosticsTest::fullReport()
{
    HostDiagnostics diagnostics;
    diagnostics.hostName = "Studio";
    diagnostics.listenerStatus = "listening on :4242";
    diagnostics.localNetwork = "notVisible";
    // Given out of order, yet the report lists the names sorted: Air, Den Mac, iPad.
    diagnostics.connectedClientNames = {"iPad", "Den Mac", "Air"};
    diagnostics.allowDeckEditing = true;
    diagnostics.deck = Deck{"Empty", {}};
    diagnostics.deckProblem = "deck.json isn't valid: missing \"title\"";
    diagnostics.activity = {entry(16, HostActivity::Outcome::ok, "Ran Lights"),
                            entry(15, HostActivity::Outcome::info, "Connected")};
    // Activity keeps the given order, newest first, as time, outcome, summary and device in
    // parentheses.
    const QStringList expected{
        "Name: Studio",
        "Listener: listening on :4242",
        "Local network: notVisible",
        "Connected devices: Air, Den Mac, iPad",
        "Pairing code: saved",
        "Editing from other devices: allowed",
        "Keep awake: off",
        "Actions: 0 ()",
        "Actions file problem: deck.json isn't valid: missing \"title\"",
        "Recent activity:",
        "  12/9/26 9:16:30 AM  ok  Ran Lights (Phone)",
        "  12/9/26 9:15:30 AM  info  Connected (Phone)",
    };
    // An explicit US English locale fixes the date and time format compared above.
    QCOMPARE(diagnostics.lines(QLocale(QLocale::English, QLocale::UnitedStates)), expected);

    HostDiagnostics quiet = diagnostics;
    quiet.connectedClientNames.clear();
    quiet.deckProblem.reset();
    quiet.activity.clear();
    quiet.keepsAwake = true;
    const QStringList lines = quiet.lines();
    // Eight lines: with no deck problem and no activity, the "Recent activity:" header disappears
    // along with its entries.
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines.at(3), QStringLiteral("Connected devices: none"));
    QCOMPARE(lines.at(6), QStringLiteral("Keep awake: on"));
}

void HostDiagnosticsTest::pairingLine_data()
{
    QTest::addColumn<bool>("environment");
    QTest::addColumn<QString>("line");
    // Codes are kept in this machine's keyring only: no line speaks of sharing them.
    QTest::newRow("saved") << false << "Pairing code: saved";
    // When the code comes from the environment, the line names the variable instead of saying
    // "saved".
    QTest::newRow("from the environment") << true << "Pairing code: set by QUORVEL_TOKEN";
}

void HostDiagnosticsTest::pairingLine()
{
    QFETCH(bool, environment);
    QFETCH(QString, line);
    HostDiagnostics diagnostics;
    diagnostics.pairingSetByEnvironment = environment;
    QCOMPARE(diagnostics.lines().at(4), line);
}

void HostDiagnosticsTest::keepAwakeLine_data()
{
    QTest::addColumn<bool>("keepsAwake");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("line");
    QTest::newRow("off") << false << QString() << "Keep awake: off";
    // A detail is shown only while keep-awake is on; when off, any leftover detail is dropped.
    QTest::newRow("off, a stale detail is not shown") << false << "lock held by logind"
                                                      << "Keep awake: off";
    QTest::newRow("on, nothing more known") << true << QString() << "Keep awake: on";
    QTest::newRow("on and held") << true << "lock held by logind, GNOME session"
                                 << "Keep awake: on (lock held by logind, GNOME session)";
    QTest::newRow("on without a lock") << true << "no lock held: logind: no system bus"
                                       << "Keep awake: on (no lock held: logind: no system bus)";
}

void HostDiagnosticsTest::keepAwakeLine()
{
    QFETCH(bool, keepsAwake);
    QFETCH(QString, detail);
    QFETCH(QString, line);
    HostDiagnostics diagnostics;
    diagnostics.keepsAwake = keepsAwake;
    diagnostics.keepAwakeDetail = detail;
    QCOMPARE(diagnostics.lines().at(6), line);
}

void HostDiagnosticsTest::actionKinds_data()
{
    QTest::addColumn<Deck>("deck");
    QTest::addColumn<QString>("kinds");

    // A toggle adds both its on and off actions, and the button adds one app action, so the kinds
    // read "app ×1, shell ×2".
    Control lamp = control("lamp", ControlType::toggle);
    lamp.onAction = shellAction("lamp on");
    lamp.offAction = shellAction("lamp off");
    Control open = control("open", ControlType::button);
    open.action = actionOf(Action::Kind::app, "org.gnome.Calculator");
    QTest::newRow("switch and app button") << Deck{"D", {lamp, open}} << "app ×1, shell ×2";
    // Metric controls carry no actions, so the kinds are empty, giving "Actions: 2 ()".
    QTest::newRow("two readouts")
        << Deck{"D", {control("a", ControlType::metric), control("b", ControlType::metric)}} << "";
}

void HostDiagnosticsTest::actionKinds()
{
    QFETCH(Deck, deck);
    QFETCH(QString, kinds);
    HostDiagnostics diagnostics;
    diagnostics.deck = deck;
    // The leading count is the number of controls (2), not the number of actions (3).
    QCOMPARE(diagnostics.lines().at(7),
             QStringLiteral("Actions: %1 (%2)").arg(deck.controls.size()).arg(kinds));
}

void HostDiagnosticsTest::recentActivityShowsNewestThirty()
{
    HostDiagnostics diagnostics;
    // 45 entries with minutes 59 down to 15, appended newest first. Only the first
    // recentActivityLines of them, entries 0 to 29, should be listed.
    for (int i = 0; i < 45; ++i) {
        diagnostics.activity.append(
            entry(59 - i, HostActivity::Outcome::failed, QStringLiteral("entry %1").arg(i)));
    }
    const QStringList lines = diagnostics.lines();
    const qsizetype header = lines.indexOf("Recent activity:");
    // A header index above 0 means the header was found and is not the first line.
    QVERIFY(header > 0);
    QCOMPARE(lines.size() - header - 1, HostDiagnostics::recentActivityLines);
    QVERIFY(lines.at(header + 1).endsWith("failed  entry 0 (Phone)"));
    QVERIFY(lines.last().endsWith("entry 29 (Phone)"));
    // The report never includes an entry's last field.
    QVERIFY(!lines.join('\n').contains("not shown"));
}

QUORVEL_GUILESS_TEST_MAIN(HostDiagnosticsTest)
#include "HostDiagnosticsTest.moc"
