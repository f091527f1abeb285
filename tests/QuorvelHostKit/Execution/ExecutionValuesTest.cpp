/*
 * Checks the small value types used when running actions, one data-driven slot each. The slots
 * cover how ExecutionResult sums up an exit code and its output, how ExecutionError describes
 * time-outs and launch failures, and how timer seconds are clamped and turned into milliseconds.
 * The remaining two check that ExitGate keeps only the first outcome it is given, and how a level
 * is printed as a percent. Every slot compares the type's answer with the expected column of its
 * row.
 */
#include "QuorvelHostKit/Execution/ExecutionError.h"
#include "QuorvelHostKit/Execution/ExecutionResult.h"
#include "QuorvelHostKit/Execution/ExitGate.h"
#include "QuorvelHostKit/Execution/PercentText.h"
#include "QuorvelHostKit/Execution/TimerLimits.h"
#include "TestEntry.h"

#include <QTest>

#include <limits>

using namespace Quorvel;

class ExecutionValuesTest : public QObject {
    Q_OBJECT

private slots:
    void summary_data();
    void summary();
    void errorDescription_data();
    void errorDescription();
    void timerValuesAreClamped_data();
    void timerValuesAreClamped();
    void gateKeepsFirstOutcome_data();
    void gateKeepsFirstOutcome();
    void percentText_data();
    void percentText();
};

void ExecutionValuesTest::summary_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QString>("summary");
    // Output on success is returned without its trailing line feed.
    QTest::newRow("output without its line feed") << 0 << "hi\n"
                                                  << ""
                                                  << "hi";
    QTest::newRow("nothing printed") << 0 << ""
                                     << ""
                                     << "ok";
    // Whitespace-only output on success gives ok, and error text is ignored when the exit code is
    // 0.
    QTest::newRow("only blanks printed") << 0 << " \n\t"
                                         << "warning"
                                         << "ok";
    // A failure with nothing printed reports its exit code.
    QTest::newRow("failure without text") << 3 << ""
                                          << ""
                                          << "exit 3";
    // On failure, blank error text falls back to the output, trimmed at both ends.
    QTest::newRow("failure with output only") << 1 << "  partial\n"
                                              << "\n"
                                              << "partial";
    // On failure, error text takes precedence over output and is trimmed at both ends.
    QTest::newRow("failure with error text") << 1 << "output"
                                             << " no such file\n"
                                             << "no such file";
    // Exit code 9 is treated like any other non-zero code.
    QTest::newRow("killed") << 9 << ""
                            << ""
                            << "exit 9";
}

void ExecutionValuesTest::summary()
{
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(QString, summary);
    const ExecutionResult result{exitCode, out, err};
    QCOMPARE(result.summary(), summary);
    // ok() is true exactly when the exit code is 0.
    QCOMPARE(result.ok(), exitCode == 0);
}

void ExecutionValuesTest::errorDescription_data()
{
    QTest::addColumn<ExecutionError>("error");
    QTest::addColumn<QString>("description");
    QTest::newRow("whole seconds") << ExecutionError::timedOut(60) << "timed out after 60s";
    QTest::newRow("half a second") << ExecutionError::timedOut(0.5) << "timed out after 0s";
    QTest::newRow("truncated, not rounded")
        << ExecutionError::timedOut(14.99) << "timed out after 14s";
    QTest::newRow("a day") << ExecutionError::timedOut(86400) << "timed out after 86400s";
    // -0.5 gives 0 rather than -1, so the seconds are cut toward zero, not floored.
    QTest::newRow("just below zero") << ExecutionError::timedOut(-0.5) << "timed out after 0s";
    QTest::newRow("launch") << ExecutionError::launchFailed("No such file or directory")
                            << "launch failed: No such file or directory";
}

void ExecutionValuesTest::errorDescription()
{
    QFETCH(ExecutionError, error);
    QFETCH(QString, description);
    QCOMPARE(error.description(), description);
}

void ExecutionValuesTest::timerValuesAreClamped_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("clamped");
    QTest::addColumn<int>("milliseconds");
    // One day, 86400 s, is the ceiling for clamped seconds.
    constexpr double day = 86400;
    QTest::newRow("ordinary") << 5.0 << 5.0 << 5000;
    // 0.0004 s is 0.4 ms, which rounds up to 1 ms, so a positive wait never becomes 0.
    QTest::newRow("fraction rounds up") << 0.0004 << 0.0004 << 1;
    QTest::newRow("zero") << 0.0 << 0.0 << 0;
    QTest::newRow("negative") << -3.0 << 0.0 << 0;
    // Negative values and NaN both clamp to 0.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0 << 0;
    QTest::newRow("a day") << day << day << 86400000;
    // 3e6 s would be 3e9 ms, beyond int's maximum of about 2.1e9, but the one-day cap applies
    // first, and 86,400,000 ms fits in an int.
    QTest::newRow("beyond int milliseconds") << 3e6 << day << 86400000;
    QTest::newRow("huge") << 1e300 << day << 86400000;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << day << 86400000;
}

void ExecutionValuesTest::timerValuesAreClamped()
{
    QFETCH(double, seconds);
    QFETCH(double, clamped);
    QFETCH(int, milliseconds);
    QCOMPARE(clampedTimerSeconds(seconds), clamped);
    QCOMPARE(timerMilliseconds(seconds), milliseconds);
}

void ExecutionValuesTest::gateKeepsFirstOutcome_data()
{
    QTest::addColumn<ExitGate::Outcome>("first");
    QTest::addColumn<ExitGate::Outcome>("second");
    QTest::newRow("exit, then time-out")
        << ExitGate::Outcome::exited << ExitGate::Outcome::timedOut;
    QTest::newRow("time-out, then exit")
        << ExitGate::Outcome::timedOut << ExitGate::Outcome::exited;
}

void ExecutionValuesTest::gateKeepsFirstOutcome()
{
    QFETCH(ExitGate::Outcome, first);
    QFETCH(ExitGate::Outcome, second);
    // A fresh gate has no outcome; the first resolve returns true and records it, and every later
    // resolve returns false, even one repeating the first, leaving the outcome unchanged.
    ExitGate gate;
    QCOMPARE(gate.outcome(), std::nullopt);
    QVERIFY(gate.resolve(first));
    QVERIFY(!gate.resolve(second));
    QVERIFY(!gate.resolve(first));
    QCOMPARE(gate.outcome(), first);
}

void ExecutionValuesTest::percentText_data()
{
    QTest::addColumn<double>("level");
    QTest::addColumn<QString>("text");
    QTest::newRow("half") << 0.5 << "50%";
    // 0.125 is 12.5%, which rounds away from zero to 13.
    QTest::newRow("half a percent rounds away from zero") << 0.125 << "13%";
    QTest::newRow("a third") << 0.333 << "33%";
    QTest::newRow("full") << 1.0 << "100%";
    // -0.001 is -0.1%, which rounds to 0 and prints without a minus sign.
    QTest::newRow("tiny negative is no negative zero") << -0.001 << "0%";
    // 1e20 is 1e22 percent, printed as full digits rather than in exponent form.
    QTest::newRow("beyond any integer") << 1e20 << "10000000000000000000000%";
}

void ExecutionValuesTest::percentText()
{
    QFETCH(double, level);
    QFETCH(QString, text);
    QCOMPARE(Quorvel::percentText(level), text);
}

QUORVEL_APPLESS_TEST_MAIN(ExecutionValuesTest)
#include "ExecutionValuesTest.moc"
