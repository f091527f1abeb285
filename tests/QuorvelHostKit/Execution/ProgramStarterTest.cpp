#include "QuorvelHostKit/Execution/ProgramStarter.h"
#include "QuorvelHostKit/Execution/CheckQueue.h"
#include "TestEntry.h"

#include <QTest>
#include <QTimer>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <unistd.h>

using namespace Quorvel;
using namespace std::chrono_literals;

namespace {

const QByteArray held = "held";
const QByteArray missing = "missing";

// Stands in for the launch of a program, on the starter's thread: it records the programs in
// the order they were launched, fails "missing" as exec fails a missing program, and holds
// "held" until the test lets it go (or, should nothing ever let it go, 20 seconds have passed).
class Launches {
public:
    ProgramStarter::Launch launch()
    {
        return [this](ProgramLaunch &launch) { return take(launch); };
    }

    void letGo()
    {
        {
            const std::lock_guard lock(m_lock);
            m_letGo = true;
        }
        m_changed.notify_all();
    }

    QList<QByteArray> launched()
    {
        const std::lock_guard lock(m_lock);
        return m_launched;
    }

    // Whether "held" was let go by the test while it waited, rather than by the end of its wait.
    bool heldWasLetGo()
    {
        const std::lock_guard lock(m_lock);
        return m_heldWasLetGo;
    }

private:
    LaunchedProgram take(ProgramLaunch &launch)
    {
        const QByteArray program = launch.arguments.value(0);
        std::unique_lock lock(m_lock);
        m_launched.append(program);
        if (program == held)
            m_heldWasLetGo = m_changed.wait_for(lock, 20s, [this] { return m_letGo; });
        if (program == missing)
            return {.error = ENOENT};
        return {.pid = pid_t(m_launched.size())};
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    QList<QByteArray> m_launched;
    bool m_letGo = false;
    bool m_heldWasLetGo = false;
};

// A pipe whose writing ends a launch is given; its reading end tells when those are closed.
class Outputs {
public:
    Outputs()
    {
        for (std::array<int, 2> &pipe : m_pipes)
            QVERIFY(::pipe2(pipe.data(), O_CLOEXEC | O_NONBLOCK) == 0);
    }
    ~Outputs()
    {
        for (const std::array<int, 2> &pipe : m_pipes)
            ::close(pipe[0]);
    }
    Outputs(const Outputs &) = delete;
    Outputs &operator=(const Outputs &) = delete;

    ProgramLaunch launchOf(const QByteArray &program) const
    {
        return {{program}, nullptr, m_pipes[0][1], m_pipes[1][1]};
    }

    // Whether every writing end handed to the launch has been closed.
    bool closed() const
    {
        for (const std::array<int, 2> &pipe : m_pipes) {
            char byte = 0;
            if (::read(pipe[0], &byte, 1) != 0)
                return false;
        }
        return true;
    }

private:
    std::array<std::array<int, 2>, 2> m_pipes{};
};

// The outcome each launch was told, by program.
using Told = QMap<QByteArray, LaunchedProgram>;

ProgramStarter::Started record(Told &told, const QByteArray &program)
{
    return [&told, program](LaunchedProgram outcome) { told.insert(program, outcome); };
}

} // namespace

class ProgramStarterTest : public QObject {
    Q_OBJECT

private slots:
    // The loop that asks for a launch goes on while the program is being started: a timer of
    // the loop's is what lets the launch finish. The outcome comes from the loop, never from
    // within the request.
    void theLoopRunsWhileAProgramStarts()
    {
        Launches launches;
        ProgramStarter starter(launches.launch());
        Outputs outputs;
        Told told;
        QVERIFY(starter.start(outputs.launchOf(held), record(told, held)) != 0);
        QVERIFY(told.isEmpty());
        QTimer::singleShot(0, this, [&launches] { launches.letGo(); });

        QTRY_VERIFY(told.contains(held));
        QVERIFY(launches.heldWasLetGo());
        QCOMPARE(told.value(held).error, 0);
        QVERIFY(outputs.closed());
    }

    // While one program is being started, more are asked for: those asked for as background
    // (the status checks) start after every other, each group in the order it was asked.
    void runsStartBeforeBackgroundStarts_data()
    {
        QTest::addColumn<QByteArrayList>("asked");
        QTest::addColumn<QByteArrayList>("launched");
        // A name starting with "check" is asked for as background.
        QTest::newRow("runs alone") << QByteArrayList{"run 1", "run 2", "run 3"}
                                    << QByteArrayList{"run 1", "run 2", "run 3"};
        QTest::newRow("checks alone")
            << QByteArrayList{"check 1", "check 2"} << QByteArrayList{"check 1", "check 2"};
        QTest::newRow("a run after a burst of checks")
            << QByteArrayList{"check 1", "check 2", "check 3", "run 1"}
            << QByteArrayList{"run 1", "check 1", "check 2", "check 3"};
        QTest::newRow("interleaved") << QByteArrayList{"check 1", "run 1", "check 2", "run 2"}
                                     << QByteArrayList{"run 1", "run 2", "check 1", "check 2"};
    }

    void runsStartBeforeBackgroundStarts()
    {
        QFETCH(QByteArrayList, asked);
        QFETCH(QByteArrayList, launched);
        Launches launches;
        ProgramStarter starter(launches.launch());
        std::vector<std::unique_ptr<Outputs>> outputs;
        Told told;
        outputs.push_back(std::make_unique<Outputs>());
        starter.start(outputs.back()->launchOf(held), record(told, held));
        QTRY_COMPARE(launches.launched(), QByteArrayList{held});
        for (const QByteArray &program : asked) {
            outputs.push_back(std::make_unique<Outputs>());
            std::optional<ProgramStarter::Background> background;
            if (program.startsWith("check"))
                background.emplace();
            starter.start(outputs.back()->launchOf(program), record(told, program));
        }
        launches.letGo();

        QTRY_COMPARE(told.size(), asked.size() + 1);
        QCOMPARE(launches.launched(), QByteArrayList{held} + launched);
        for (const std::unique_ptr<Outputs> &each : outputs)
            QVERIFY(each->closed());
    }

    // A status check that falls due asks for its program from the check queue, as background: a
    // run asked for after it still starts first.
    void checksFromTheQueueStartInTheBackground()
    {
        Launches launches;
        ProgramStarter starter(launches.launch());
        std::array<Outputs, 3> outputs;
        Told told;
        starter.start(outputs[0].launchOf(held), record(told, held));
        QTRY_COMPARE(launches.launched(), QByteArrayList{held});
        CheckQueue queue;
        bool checkAsked = false;
        queue.enqueue(this, [&] {
            starter.start(outputs[1].launchOf("check"), record(told, "check"));
            checkAsked = true;
        });
        QTRY_VERIFY(checkAsked);
        starter.start(outputs[2].launchOf("run"), record(told, "run"));
        launches.letGo();

        QTRY_COMPARE(told.size(), 3);
        QCOMPARE(launches.launched(), (QByteArrayList{held, "run", "check"}));
    }

    // A launch given up while it waits never starts and is never told; its descriptors are
    // closed. One under way or done can no longer be given up: it is told as usual.
    void givesUpOnlyAWaitingLaunch()
    {
        Launches launches;
        ProgramStarter starter(launches.launch());
        Outputs heldOutputs;
        Outputs waitingOutputs;
        Outputs laterOutputs;
        Told told;
        const ProgramStarter::Id underWay =
            starter.start(heldOutputs.launchOf(held), record(told, held));
        QTRY_COMPARE(launches.launched(), QByteArrayList{held});
        const ProgramStarter::Id waiting =
            starter.start(waitingOutputs.launchOf("waiting"), record(told, "waiting"));
        const ProgramStarter::Id later =
            starter.start(laterOutputs.launchOf("later"), record(told, "later"));

        QVERIFY(starter.cancel(waiting));
        QVERIFY(waitingOutputs.closed());
        QVERIFY(!starter.cancel(underWay));
        launches.letGo();
        QTRY_COMPARE(told.keys(), (QByteArrayList{"held", "later"}));
        QVERIFY(!starter.cancel(later));
        QCOMPARE(launches.launched(), (QByteArrayList{"held", "later"}));
    }

    // A launch that fails is told why, with no program.
    void aFailedLaunchIsToldWhy()
    {
        Launches launches;
        ProgramStarter starter(launches.launch());
        Outputs outputs;
        Told told;
        starter.start(outputs.launchOf(missing), record(told, missing));
        QTRY_VERIFY(told.contains(missing));
        QCOMPARE(told.value(missing).error, ENOENT);
        QCOMPARE(told.value(missing).pid, pid_t(0));
        QVERIFY(outputs.closed());
    }

    // At the end, with no loop to turn: every launch is told before settle returns, the one
    // under way with its program (it was waited for), the rest given up unless their turn came
    // while the one under way was let go; every descriptor is closed.
    void theEndTellsEveryLaunch()
    {
        Launches launches;
        ProgramStarter starter(launches.launch());
        std::vector<std::unique_ptr<Outputs>> outputs;
        Told told;
        const QByteArrayList programs{held, "waiting 1", "waiting 2"};
        for (const QByteArray &program : programs) {
            outputs.push_back(std::make_unique<Outputs>());
            starter.start(outputs.back()->launchOf(program), record(told, program));
            if (program == held)
                QTRY_COMPARE(launches.launched(), QByteArrayList{held});
        }
        // Only the end is left to let the launch under way go.
        std::thread letGo([&launches] { launches.letGo(); });
        starter.settle();
        letGo.join();

        QCOMPARE(told.keys(), (QByteArrayList{held, "waiting 1", "waiting 2"}));
        QCOMPARE(told.value(held).error, 0);
        const QByteArrayList launched = launches.launched();
        for (const QByteArray &program : {QByteArray("waiting 1"), QByteArray("waiting 2")})
            QCOMPARE(told.value(program).error, launched.contains(program) ? 0 : ECANCELED);
        for (const std::unique_ptr<Outputs> &each : outputs)
            QVERIFY(each->closed());
    }
};

QUORVEL_GUILESS_TEST_MAIN(ProgramStarterTest)
#include "ProgramStarterTest.moc"
