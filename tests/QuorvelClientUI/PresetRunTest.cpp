/*
 * Runs the ready-made readouts through the host's SystemExecutor as shell-output checks, blocking
 * until each finishes. It then matches the text each one returns against the form its title
 * promises: a size with a unit, a duration in words, or a number.
 */
#include "QuorvelClientUI/Editor/ValuePreset.h"
#include "TestEntry.h"

#include "QuorvelHostKit/Execution/SystemExecutor.h"

#include <QRegularExpression>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace Quorvel;

// The ready-made readouts run for real on this computer, the way the host runs a readout's
// check, and read as their titles promise.
class PresetRunTest : public QObject {
    Q_OBJECT

private:
    static QString reading(const ValuePreset &preset)
    {
        SystemExecutor executor;
        // The last field is left empty; the command and interval come from the preset.
        const StatusCheck check{StatusCheck::Kind::shellOutput, preset.command(), preset.interval(),
                                std::nullopt};
        // waitFor runs the event loop until the coroutine completes, so the test reads a finished
        // outcome.
        const StatusOutcome outcome = QCoro::waitFor(executor.status(check));
        // A missing detail becomes empty text, which every check below rejects.
        return outcome.detail.value_or(QString());
    }

private slots:
    void freeDiskEndsInASizeUnit()
    {
        const QString free = reading(ValuePreset::freeDisk());
        // Anchored at both ends: "42G" or "3,5T" match, while "42 G" or "42GB" do not.
        static const QRegularExpression size(QStringLiteral(R"(\A\d+([.,]\d+)?[KMGTPEZY]\z)"));
        QVERIFY2(size.match(free).hasMatch(), qPrintable(free));
    }

    void uptimeIsADurationOnly()
    {
        const QString up = reading(ValuePreset::uptime());
        QVERIFY2(!up.isEmpty(), "no output");
        QVERIFY2(!up.contains(QStringLiteral("user")), qPrintable(up));
        QVERIFY2(!up.startsWith(QStringLiteral("up")), qPrintable(up));
        static const QRegularExpression duration(
            QStringLiteral(R"(\A\d+ (minute|hour|day|week|year)s?(, \d+ \w+)*\z)"));
        QVERIFY2(duration.match(up).hasMatch(), qPrintable(up));
    }

    void loadIsANumber()
    {
        const QString load = reading(ValuePreset::load());
        bool isNumber = false;
        // Such as "0.52"; a negative load fails.
        const double value = load.toDouble(&isNumber);
        QVERIFY2(isNumber, qPrintable(load));
        QVERIFY(value >= 0);
    }
};

QUORVEL_GUILESS_TEST_MAIN(PresetRunTest)
#include "PresetRunTest.moc"
