#include "Quorvel/AgentHandover.h"
#include "Platform/Session/SessionBusNameWatch.h"
#include "QuorvelClientUI/ClientSettings.h"
#include "TestEntry.h"

#include "AppTestSupport.h"
#include "StandInSystemctl.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(std::optional<int>)

using namespace Quorvel;
using namespace Quorvel::AppTest;

namespace {

const QString handoverBusName = QStringLiteral("com.vantrel.quorvel");
const QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
// Long enough for a real agent to come up; the tests that reach it wait for a signal.
constexpr std::chrono::milliseconds handoverAgentWait{10000};
// For the agent that never comes up: the whole wait runs out.
constexpr std::chrono::milliseconds shortHandoverWait{300};

QString agentCommand()
{
    return QStringLiteral("/usr/bin/python3 -m dbusmock --session -t %1/application_template.py")
        .arg(QStringLiteral(QUORVEL_APP_TEST_DIR));
}

} // namespace

// The hand-over to the login agent through a stand-in systemctl, with the clock injected, on the
// private session bus of the D-Bus sandbox; a real dbusmock process stands in for the agent.
class AgentHandoverTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void decision_data();
    void decision();
    void startsTheAgentAndWaitsForIt();
    void anAgentThatNeverComesUpKeepsThisCopy();
    void aStartThatFailsKeepsThisCopy();
    void systemdIsNotWaitedFor_data();
    void systemdIsNotWaitedFor();
    void aHandoverThatGoesHearsNothing();

private:
    LoginAgentUnit::Options unitOptions(const StandInSystemctl &systemctl) const
    {
        LoginAgentUnit::Options options;
        options.systemctl = systemctl.path();
        options.unitFolder = systemctl.unitFolder();
        return options;
    }
};

void AgentHandoverTest::init()
{
    openClientSettings()->clear();
    // An agent of an earlier test function was killed; the bus lets its name go shortly after.
    QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(handoverBusName));
}

void AgentHandoverTest::decision_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("isAgent");
    // Seconds from the last hand-over to now; none when there was none.
    QTest::addColumn<std::optional<int>>("sinceLast");
    QTest::addColumn<bool>("handsOver");

    QTest::newRow("enabled, first time") << "enabled" << false << std::optional<int>() << true;
    QTest::newRow("within the guard") << "enabled" << false << std::optional<int>(30) << false;
    QTest::newRow("just inside the guard") << "enabled" << false << std::optional<int>(59) << false;
    QTest::newRow("guard over") << "enabled" << false << std::optional<int>(60) << true;
    QTest::newRow("long ago") << "enabled" << false << std::optional<int>(86400) << true;
    QTest::newRow("date in the future") << "enabled" << false << std::optional<int>(-3600) << false;
    QTest::newRow("this is the agent") << "enabled" << true << std::optional<int>() << false;
    QTest::newRow("start at login off") << "disabled" << false << std::optional<int>() << false;
    QTest::newRow("no unit") << "" << false << std::optional<int>() << false;
}

void AgentHandoverTest::decision()
{
    QFETCH(QString, state);
    QFETCH(bool, isAgent);
    QFETCH(std::optional<int>, sinceLast);
    QFETCH(bool, handsOver);
    StandInSystemctl systemctl;
    systemctl.setState(state);
    if (sinceLast)
        openClientSettings()->setValue(AgentHandover::lastHandoverKey, now.addSecs(-*sinceLast));
    const QVariant before = openClientSettings()->value(AgentHandover::lastHandoverKey);

    const LoginAgentUnit unit(unitOptions(systemctl));
    SessionBusNameWatch names;
    AgentHandover handover(unit, names, {{.utc = [] { return now; }}, handoverAgentWait, isAgent});
    bool read = false;
    handover.readUnit([&read] { read = true; });
    QTRY_VERIFY(read);
    QCOMPARE(handover.shouldHandOver(), handsOver);

    const QVariant after = openClientSettings()->value(AgentHandover::lastHandoverKey);
    if (handsOver)
        QCOMPARE(after.toDateTime(), now);
    else
        QCOMPARE(after, before);
    // Deciding starts nothing.
    QVERIFY(!systemctl.calls().join(u'\n').contains(QStringLiteral("start")));
}

void AgentHandoverTest::startsTheAgentAndWaitsForIt()
{
    StandInSystemctl systemctl;
    systemctl.setState(QStringLiteral("enabled"));
    systemctl.setAgent(agentCommand());
    const LoginAgentUnit unit(unitOptions(systemctl));
    QVERIFY(turned(unit, true).isEmpty());
    SessionBusNameWatch names;
    AgentHandover handover(unit, names, {{.utc = [] { return now; }}, handoverAgentWait, false});
    QSignalSpy finished(&handover, &AgentHandover::finished);

    QTest::ignoreMessage(QtInfoMsg, "Handing over to the login agent");
    handover.start(handoverBusName);
    QVERIFY(finished.wait(int(handoverAgentWait.count())) || !finished.isEmpty());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(handoverBusName));
}

void AgentHandoverTest::anAgentThatNeverComesUpKeepsThisCopy()
{
    StandInSystemctl systemctl;
    systemctl.setState(QStringLiteral("enabled"));
    const LoginAgentUnit unit(unitOptions(systemctl));
    QVERIFY(turned(unit, true).isEmpty());
    SessionBusNameWatch names;
    AgentHandover handover(unit, names, {{.utc = [] { return now; }}, shortHandoverWait, false});
    QSignalSpy finished(&handover, &AgentHandover::finished);

    QTest::ignoreMessage(QtCriticalMsg,
                         "Couldn't hand over to the login agent: the agent did not come up within "
                         "300 ms");
    handover.start(handoverBusName);
    QVERIFY(finished.wait());
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(systemctl.calls().contains("start " + QString::fromLatin1(LoginAgentUnit::unitName)));
}

void AgentHandoverTest::aStartThatFailsKeepsThisCopy()
{
    StandInSystemctl systemctl;
    systemctl.setState(QStringLiteral("enabled"));
    systemctl.failStart();
    const LoginAgentUnit unit(unitOptions(systemctl));
    QVERIFY(turned(unit, true).isEmpty());
    SessionBusNameWatch names;
    AgentHandover handover(unit, names, {{.utc = [] { return now; }}, handoverAgentWait, false});
    QSignalSpy finished(&handover, &AgentHandover::finished);

    QTest::ignoreMessage(QtCriticalMsg, "Couldn't hand over to the login agent: Job for "
                                        "com.vantrel.quorvel.agent.service failed.");
    handover.start(handoverBusName);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
}

void AgentHandoverTest::systemdIsNotWaitedFor_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("answers");
    // For the status: whether this copy then hands over. For the start: what it logs.
    QTest::addColumn<QString>("expected");
    const QString unit = QString::fromLatin1(LoginAgentUnit::unitName);
    QTest::newRow("status, late") << "status" << true << "hands over";
    QTest::newRow("status, never") << "status" << false << "stays";
    QTest::newRow("start, late") << "start" << true << "Handing over to the login agent";
    QTest::newRow("start, never") << "start" << false
                                  << "Couldn't hand over to the login agent: systemctl --user "
                                     "start " +
                                         unit + " did not finish in time";
}

// A user manager that answers late or never holds nothing up: the event loop goes on while this
// copy asks whether to hand over and while it starts the agent; a late answer is taken, one that
// never comes ends at systemctl's deadline as a copy that does not hand over, or that stays.
void AgentHandoverTest::systemdIsNotWaitedFor()
{
    QFETCH(QString, step);
    QFETCH(bool, answers);
    QFETCH(QString, expected);
    StandInSystemctl systemctl;
    systemctl.setState(QStringLiteral("enabled"));
    systemctl.setAgent(agentCommand());
    QVERIFY(turned(LoginAgentUnit(unitOptions(systemctl)), true).isEmpty());
    LoginAgentUnit::Options options = unitOptions(systemctl);
    // Long enough for a late answer on a busy machine; never waited out by a late one.
    options.commandTimeout = answers ? std::chrono::milliseconds(60000) : shortHandoverWait;
    const LoginAgentUnit unit(options);
    SessionBusNameWatch names;
    AgentHandover handover(unit, names, {{.utc = [] { return now; }}, handoverAgentWait, false});
    QSignalSpy finished(&handover, &AgentHandover::finished);
    systemctl.hold();
    const int callsBefore = int(systemctl.calls().size());

    bool read = false;
    if (step == QLatin1String("status")) {
        handover.readUnit([&read] { read = true; });
    } else {
        QTest::ignoreMessage(answers ? QtInfoMsg : QtCriticalMsg, qPrintable(expected));
        handover.start(handoverBusName);
    }
    if (answers) {
        // Asked and waiting: the loop goes round meanwhile.
        QTRY_COMPARE(int(systemctl.calls().size()), callsBefore + 1);
        QVERIFY(!read);
        QVERIFY(finished.isEmpty());
        systemctl.release();
    }
    if (step == QLatin1String("status")) {
        QTRY_VERIFY(read);
        QCOMPARE(handover.shouldHandOver() ? QStringLiteral("hands over") : QStringLiteral("stays"),
                 expected);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, int(handoverAgentWait.count()));
        QCOMPARE(finished.first().first().toBool(), answers);
    }
    systemctl.release();
}

// A copy that goes while systemd has not answered yet is told nothing later.
void AgentHandoverTest::aHandoverThatGoesHearsNothing()
{
    StandInSystemctl systemctl;
    systemctl.setState(QStringLiteral("enabled"));
    const LoginAgentUnit unit(unitOptions(systemctl));
    QVERIFY(turned(unit, true).isEmpty());
    SessionBusNameWatch names;
    systemctl.hold();
    const int callsBefore = int(systemctl.calls().size());
    {
        AgentHandover handover(unit, names,
                               {{.utc = [] { return now; }}, shortHandoverWait, false});
        handover.readUnit([] { QFAIL("answered after it went"); });
        handover.start(handoverBusName);
        QTRY_COMPARE(int(systemctl.calls().size()), callsBefore + 2);
    }
    systemctl.release();
    // What was queued for it is dropped with it.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

QUORVEL_GUILESS_TEST_MAIN(AgentHandoverTest)
#include "AgentHandoverTest.moc"
