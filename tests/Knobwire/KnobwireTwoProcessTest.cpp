/*
 * Runs a consumer in this process against a provider in a child process built as
 * KNOBWIRE_TEST_PROVIDER, which takes commands on its standard input and reports what happens as
 * lines on its standard output. Each test builds a Rig whose discovery and consumer use one
 * private bus. The test watches and posts notifications on a second bus, as a separate process
 * would. ProviderProcess collects the child's output so that said() can check for a report. Every
 * test uses fresh prefixes, so notifications from earlier tests never reach it.
 */
#include "KnobwireTestSupport.h"
#include "TestEntry.h"

#include "Knobwire/KnobwireConsumer.h"

#include <QProcess>
#include <QTest>

#include <memory>

using namespace Knobwire;
using namespace KnobwireTest;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString otherProcessApp = u"org.example.OtherProcess"_s;

// Short waits keep the tests quick: a provider lost without a goodbye is queried again after 50 ms
// at first.
const KnobwireConsumer::Timings twoProcessTimings{
    .controlsLimit = 1s, .firstRequery = 50ms, .longestRequery = 400ms};

} // namespace

// The provider in a process of its own, driven through its standard input and output.
class ProviderProcess {
public:
    // The child gets the notification prefix to announce under and the app name to announce as.
    // Its standard error goes straight to the test's own.
    explicit ProviderProcess(const QString &prefix)
    {
        m_process.setProgram(QStringLiteral(KNOBWIRE_TEST_PROVIDER));
        m_process.setArguments({prefix, otherProcessApp});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] {
            // A read may hold several lines or only part of one, so only whole lines are taken and
            // the rest waits for the next signal.
            while (m_process.canReadLine()) {
                output.append(QString::fromUtf8(m_process.readLine()).trimmed());
            }
        });
        m_process.start();
    }

    // Kills a child that is still running and waits for it, so no provider outlives its test.
    ~ProviderProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(waitMs);
        }
    }

    // The provider reads one command per line, so each command needs its line feed.
    void command(const QString &line) { m_process.write((line + u"\n"_s).toUtf8()); }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(waitMs);
    }
    // QProcess gives 0 here once no process is running. It is compared with the pid found in the
    // provider's announcements and goodbyes.
    qint64 pid() const { return m_process.processId(); }
    bool said(const QString &line) const { return output.contains(line); }

    QStringList output;

private:
    QProcess m_process;
};

class KnobwireTwoProcessTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void consumerUsesProviderOfOtherProcess();
    void providerStopIsGoodbye();
    void killedProviderIsQueriedAgain();
    void wrongKeyIsRefused();
    void announcedPidMustBeSenders_data();
    void announcedPidMustBeSenders();

private:
    // A consumer on its own prefix, with its changes and errors recorded.
    struct Rig {
        // Members are built in declaration order. The query log needs testCenter and the consumer
        // needs discovery, so both are declared ahead of them. Because the log subscribes before
        // the consumer exists, it also records the consumer's first query.
        Rig(QDBusConnection consumerBus, QDBusConnection testBus, const QString &prefix)
            : discovery(prefix, NotificationCenter(consumerBus)), testCenter(testBus),
              queries(testCenter, discovery.queryName()),
              consumer(u"org.example.Deck"_s, u"Deck"_s, std::nullopt, discovery, twoProcessTimings)
        {
            consumer.onChange = [this](const KnobwireConsumer::Provider &entry) {
                changes.append(entry);
            };
            consumer.onError = [this](const QString &, const QString &message) {
                errors.append(message);
            };
        }

        // The round trip makes sure the consumer's observers are registered on the bus before any
        // provider announces.
        void start()
        {
            consumer.start();
            settle(discovery.center.bus());
        }

        // True only while the consumer has an entry for the child's app and that entry is
        // connected. A remembered but lost provider counts as not connected.
        bool connected() const
        {
            const auto entry = consumer.provider(otherProcessApp);
            return entry && entry->isConnected;
        }

        Discovery discovery;
        NotificationCenter testCenter;
        NotificationLog queries;
        KnobwireConsumer consumer;
        QList<KnobwireConsumer::Provider> changes;
        QStringList errors;
    };

    // QDBusConnection has no default constructor. initTestCase replaces both of these.
    QDBusConnection m_consumerBus{QString()};
    QDBusConnection m_testBus{QString()};
};

void KnobwireTwoProcessTest::initTestCase()
{
    // Two connections of their own, so notifications between the test and the consumer cross the
    // bus as they would between processes.
    m_consumerBus = privateBus(u"consumer"_s);
    m_testBus = privateBus(u"tester"_s);
    // Fails with a hint when no session bus can be reached, since nothing here works without one.
    QVERIFY2(m_consumerBus.isConnected(), "needs a D-Bus session bus");
    QVERIFY(m_testBus.isConnected());
}

void KnobwireTwoProcessTest::consumerUsesProviderOfOtherProcess()
{
    Rig rig(m_consumerBus, m_testBus, freshPrefix());
    rig.start();
    ProviderProcess provider(rig.discovery.prefix);
    // The child is started after the consumer, so the consumer finds it either from the child's
    // announcement or from a query.
    QTRY_VERIFY_WITH_TIMEOUT(rig.connected(), waitMs);
    const KnobwireConsumer::Provider entry = *rig.consumer.provider(otherProcessApp);
    QCOMPARE(entry.name, u"Test provider"_s);
    QCOMPARE(entry.version, u"1.0"_s);
    QCOMPARE(entry.controls.size(), 3);
    QCOMPARE(entry.control(u"vol"_s)->value, 0.5);
    // The provider reports how many consumers it has. This waits until it has counted this one.
    QTRY_VERIFY_WITH_TIMEOUT(provider.said(u"consumers 1"_s), waitMs);

    // The provider applies the turn; its echo brings the new value back.
    QVERIFY(rig.consumer.turn(otherProcessApp, u"vol"_s, 0.25));
    QTRY_COMPARE_WITH_TIMEOUT(rig.consumer.provider(otherProcessApp)->control(u"vol"_s)->value,
                              0.25, waitMs);
    QVERIFY(provider.said(u"turn vol 0.25"_s));
    QVERIFY(rig.consumer.turn(otherProcessApp, u"st"_s, -2));
    QVERIFY(rig.consumer.tap(otherProcessApp, u"tg"_s));
    QTRY_VERIFY_WITH_TIMEOUT(provider.said(u"press tg 0"_s), waitMs);
    // Taken from the relative turn onward, the output must hold exactly these three lines in this
    // order. The tap reaches the provider as a press followed by a release.
    QCOMPARE(provider.output.mid(provider.output.indexOf(u"turn st -2"_s)),
             (QStringList{u"turn st -2"_s, u"press tg 1"_s, u"press tg 0"_s}));

    // A change the provider makes on its own is pushed.
    provider.command(u"update tg on"_s);
    QTRY_COMPARE_WITH_TIMEOUT(rig.consumer.provider(otherProcessApp)->control(u"tg"_s)->on, true,
                              waitMs);
    // The pushed change must also have been reported through onChange, not only stored.
    QCOMPARE(rig.changes.last().control(u"tg"_s)->on, true);
}

void KnobwireTwoProcessTest::providerStopIsGoodbye()
{
    Rig rig(m_consumerBus, m_testBus, freshPrefix());
    rig.start();
    ProviderProcess provider(rig.discovery.prefix);
    QTRY_VERIFY_WITH_TIMEOUT(rig.connected(), waitMs);
    // Subscribed on the test's bus only after the connection exists, so the goodbye is the only
    // notification it can log.
    NotificationLog goodbyes(rig.testCenter, rig.discovery.goodbyeName());

    provider.command(u"stop"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.connected(), waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(goodbyes.texts.size(), 1, waitMs);
    QCOMPARE(goodbyes.announcement(0)->app, otherProcessApp);
    // The goodbye must carry the pid of the child process itself.
    QCOMPARE(goodbyes.announcement(0)->pid, provider.pid());
    const KnobwireConsumer::Provider remembered = *rig.consumer.provider(otherProcessApp);
    QVERIFY(!remembered.isConnected);
    // A disconnected entry keeps its controls but no longer has their values.
    QVERIFY(!remembered.control(u"vol"_s)->value);
    QCOMPARE(rig.changes.last(), remembered);
    // The provider side must also notice that its consumer has left.
    QTRY_VERIFY_WITH_TIMEOUT(provider.said(u"consumers 0"_s), waitMs);
}

void KnobwireTwoProcessTest::killedProviderIsQueriedAgain()
{
    Rig rig(m_consumerBus, m_testBus, freshPrefix());
    rig.start();
    auto provider = std::make_unique<ProviderProcess>(rig.discovery.prefix);
    QTRY_VERIFY_WITH_TIMEOUT(rig.connected(), waitMs);
    // The count before the loss, so that exactly one new query can be waited for.
    const qsizetype queries = rig.queries.texts.size();

    // Killed, it says no goodbye: the consumer remembers it and asks again after a wait that
    // grows with every loss.
    provider->kill();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.connected(), waitMs);
    // Timed from when the loss is seen, which can only be later than the loss itself. An elapsed
    // time of at least 50 ms therefore shows the consumer really waited.
    QElapsedTimer sinceLoss;
    sinceLoss.start();
    // The first requery is due after 50 ms, yet the delay reported is already doubled to 100 ms,
    // ready for the next loss.
    QCOMPARE(rig.consumer.requeryDelay(), 2 * twoProcessTimings.firstRequery);
    QTRY_COMPARE_WITH_TIMEOUT(rig.queries.texts.size(), queries + 1, waitMs);
    QVERIFY(sinceLoss.elapsed() >= twoProcessTimings.firstRequery.count());

    // A new start of the provider is found and the wait starts over.
    provider = std::make_unique<ProviderProcess>(rig.discovery.prefix);
    QTRY_VERIFY_WITH_TIMEOUT(rig.connected(), waitMs);
    // Reconnecting resets the delay to its first value.
    QCOMPARE(rig.consumer.requeryDelay(), twoProcessTimings.firstRequery);
}

void KnobwireTwoProcessTest::wrongKeyIsRefused()
{
    // The provider announces under its own prefix, which the consumer does not hear; the test
    // passes its port on with another key.
    Rig rig(m_consumerBus, m_testBus, freshPrefix());
    const QString providerPrefix = freshPrefix();
    // The consumer's discovery listens under a different prefix, so only the test hears this
    // announcement.
    NotificationLog announces(rig.testCenter, providerPrefix + u".announce"_s);
    ProviderProcess provider(providerPrefix);
    QTRY_COMPARE_WITH_TIMEOUT(announces.texts.size(), 1, waitMs);
    Announcement forged = *announces.announcement(0);
    forged.key = makeKey();
    // The pid is set to this process, which is the one that actually posts the copy. The pid check
    // passes, so the refusal can only come from the key.
    forged.pid = FakeProvider::currentPid();
    rig.start();
    rig.testCenter.post(rig.discovery.announceName(), forged.json());
    // The consumer connects, sends its hello with the forged key and reports the provider's
    // refusal through onError.
    QTRY_COMPARE_WITH_TIMEOUT(
        rig.errors, QStringList{u"hello needs the \"key\" from the announcement"_s}, waitMs);
    QVERIFY(!rig.consumer.provider(otherProcessApp));
    // The provider never counted the refused consumer.
    QVERIFY(!provider.said(u"consumers 1"_s));
}

void KnobwireTwoProcessTest::announcedPidMustBeSenders_data()
{
    // In the first row the relayed pid is this process, which really posts the notification. In
    // the second it stays the child's pid: a live process, but not the sender.
    QTest::addColumn<bool>("senderPid");
    QTest::newRow("pid of the sending process") << true;
    QTest::newRow("pid of another live process") << false;
}

void KnobwireTwoProcessTest::announcedPidMustBeSenders()
{
    QFETCH(bool, senderPid);
    // The test relays the provider's true announcement; only the announced pid differs.
    Rig rig(m_consumerBus, m_testBus, freshPrefix());
    const QString providerPrefix = freshPrefix();
    NotificationLog announces(rig.testCenter, providerPrefix + u".announce"_s);
    ProviderProcess provider(providerPrefix);
    QTRY_COMPARE_WITH_TIMEOUT(announces.texts.size(), 1, waitMs);
    Announcement relayed = *announces.announcement(0);
    QCOMPARE(relayed.pid, provider.pid());
    if (senderPid) {
        relayed.pid = FakeProvider::currentPid();
    }
    rig.start();
    rig.testCenter.post(rig.discovery.announceName(), relayed.json());

    // Announcements are handled in order: once the next one has been linked, the relayed one
    // has been handled.
    FakeProvider marker;
    rig.testCenter.post(rig.discovery.announceName(),
                        marker.announcement(u"org.example.Marker"_s).json());
    // Once the marker has been connected to, the relayed announcement has already been accepted or
    // refused.
    QTRY_VERIFY_WITH_TIMEOUT(!marker.peers.empty(), waitMs);
    if (senderPid) {
        QTRY_VERIFY_WITH_TIMEOUT(rig.connected(), waitMs);
    } else {
        // A pid that is not the sender's is ignored: no entry is made and the provider sees no
        // consumer.
        QVERIFY(!rig.consumer.provider(otherProcessApp));
        QVERIFY(!provider.said(u"consumers 1"_s));
    }
}

QUORVEL_GUILESS_TEST_MAIN(KnobwireTwoProcessTest)
#include "KnobwireTwoProcessTest.moc"
