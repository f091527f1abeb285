/*
 * Checks which step the host takes when it re-checks after a switch, by attempt number and count
 * of connected devices. In the rows, attempts 4, 8 and 12 restart the listener when no device is
 * connected. Every other attempt, and any of these with a device connected, only advertises again.
 */
#include "QuorvelHostKit/Service/RecheckStep.h"
#include "TestEntry.h"

#include <QTest>

using namespace Quorvel;

class RecheckStepTest : public QObject {
    Q_OBJECT

private slots:
    void step_data();
    void step();
};

void RecheckStepTest::step_data()
{
    QTest::addColumn<qint64>("attempt");
    QTest::addColumn<qsizetype>("devices");
    QTest::addColumn<RecheckStep>("expected");
    const auto readvertise = RecheckStep::readvertise;
    const auto restart = RecheckStep::restartListener;
    // Attempts that are not multiples of four, with no device, only advertise again.
    for (qint64 attempt : {1, 2, 3, 5, 6, 7}) {
        QTest::addRow("attempt %lld advertises again", attempt)
            << attempt << qsizetype(0) << readvertise;
    }
    for (qint64 attempt : {4, 8, 12}) {
        QTest::addRow("attempt %lld restarts", attempt) << attempt << qsizetype(0) << restart;
        // A connected device keeps the listener: even a restart attempt only advertises again.
        QTest::addRow("attempt %lld with a device connected advertises again", attempt)
            << attempt << qsizetype(1) << readvertise;
    }
}

void RecheckStepTest::step()
{
    QFETCH(qint64, attempt);
    QFETCH(qsizetype, devices);
    QFETCH(RecheckStep, expected);
    QCOMPARE(recheckStep(attempt, devices), expected);
}

QUORVEL_GUILESS_TEST_MAIN(RecheckStepTest)
#include "RecheckStepTest.moc"
