/*
 * Runs AvahiPublisher, AvahiBrowser and AvahiResolver against the Avahi daemon of the mDNS
 * sandbox, using a private service type, with the sandbox macros called in init and cleanup around
 * each test. The services a test publishes are observed through the browser's serviceFound,
 * serviceRemoved, ready, failed, clientFailed and unreachable signals and the resolver's finished
 * signal, all caught with QSignalSpy and waited on with wide limits. The helpers at the top build
 * the published description, wait for one publication to be established, run a single resolution,
 * and fold browser reports into the set of names currently seen. Some tests stop and restart the
 * daemon or the system bus to check how failures are told apart and recovered from.
 */
#include "MdnsSandbox.h"
#include "Platform/Avahi/AvahiBrowser.h"
#include "Platform/Avahi/AvahiPublisher.h"
#include "Platform/Avahi/AvahiResolver.h"
#include "TestEntry.h"

#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <optional>

using namespace std::chrono_literals;
using Quorvel::AvahiBrowser;
using Quorvel::AvahiPublisher;
using Quorvel::AvahiResolver;
using Quorvel::BrowsedService;
using Quorvel::ResolvedService;
using Quorvel::ServiceDescription;
using Quorvel::ServiceInstance;

namespace {

// A private type, so the browsers only see what these tests publish.
const QString testType = QStringLiteral("_quorveltest._tcp");
// Long enough for the daemon's probing (about a second) and a daemon restart.
constexpr int waitMilliseconds = 15000;

// Every description carries the same two TXT entries, v=2 and id=a=b. The second keeps an '='
// inside its value, and the first test checks that it comes back as "a=b" under the key "id".
ServiceDescription service(const QString &name, quint16 port)
{
    return ServiceDescription{name, testType, {}, port, {{"v", "2"}, {"id", "a=b"}}};
}

// Publishes `name` of the test type at `port`; false when the daemon never established it.
bool publishAndWait(AvahiPublisher &publisher, const QString &name, quint16 port)
{
    // The spy is made before publish(), so an establishment reported at once is not missed.
    QSignalSpy established(&publisher, &AvahiPublisher::established);
    publisher.publish(service(name, port));
    return established.wait(waitMilliseconds);
}

// One resolution; false when it never reported or reported more than once.
bool resolveOnce(const QString &name, std::chrono::milliseconds timeout,
                 std::optional<ResolvedService> &result)
{
    // A fresh resolver for each call, so finished counts only this resolution.
    AvahiResolver resolver;
    QSignalSpy finished(&resolver, &AvahiResolver::finished);
    resolver.start(name, testType, {}, timeout);
    // Waits up to waitMilliseconds for the first report, then requires exactly one; a second
    // report already delivered by then makes the helper return false.
    if (!finished.wait(waitMilliseconds) || finished.count() != 1) {
        return false;
    }
    // An empty optional means the name did not resolve before the resolver's own time-out.
    result = finished.first().first().value<std::optional<ResolvedService>>();
    return true;
}

// The services a browser has reported and not yet removed, by name.
QMap<QString, BrowsedService> collect(const QSignalSpy &found, const QSignalSpy *removed = nullptr)
{
    QMap<QString, BrowsedService> services;
    // A later report for the same name replaces the earlier one, so the map holds the newest
    // BrowsedService for each name.
    for (const auto &arguments : found) {
        const auto service = arguments.first().value<BrowsedService>();
        services.insert(service.instance.name, service);
    }
    // Removals are applied after all finds. A name that was found, removed and found again
    // therefore still counts as gone.
    for (const auto &arguments :
         removed ? QList<QList<QVariant>>(*removed) : QList<QList<QVariant>>{}) {
        services.remove(arguments.first().value<ServiceInstance>().name);
    }
    return services;
}

} // namespace

class AvahiServicesTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QUORVEL_REQUIRE_MDNS_SANDBOX(); }

    void cleanup() { QUORVEL_RESTORE_MDNS_DAEMONS(); }

    void publishedServiceIsBrowsedWithItsTxtAndResolved()
    {
        AvahiPublisher publisher;
        // The first argument of established is the name the service was published under.
        QSignalSpy established(&publisher, &AvahiPublisher::established);
        publisher.publish(service(QStringLiteral("Studio"), 4711));
        QVERIFY(established.wait(waitMilliseconds));
        QCOMPARE(established.first().first().toString(), QStringLiteral("Studio"));

        AvahiBrowser browser(testType);
        QSignalSpy found(&browser, &AvahiBrowser::serviceFound);
        QSignalSpy ready(&browser, &AvahiBrowser::ready);
        browser.start();
        // collect is rebuilt on each QTRY retry, so it includes finds that arrived during the
        // wait.
        QTRY_VERIFY_WITH_TIMEOUT(collect(found).contains(QStringLiteral("Studio")),
                                 waitMilliseconds);
        const BrowsedService browsed = collect(found).value(QStringLiteral("Studio"));
        QCOMPARE(browsed.instance.type, testType);
        // txt is optional on a browsed service; this service's entries must have arrived with it.
        QVERIFY(browsed.txt.has_value());
        QCOMPARE(browsed.txt->value("v"), QStringLiteral("2"));
        QCOMPARE(browsed.txt->value("id"), QStringLiteral("a=b"));
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, waitMilliseconds);

        std::optional<ResolvedService> resolved;
        QVERIFY(resolveOnce(QStringLiteral("Studio"), 5s, resolved));
        QVERIFY(resolved.has_value());
        QCOMPARE(resolved->port, quint16(4711));
        QCOMPARE(resolved->address, QStringLiteral("127.0.0.1"));
        QVERIFY(resolved->hostName.endsWith(QStringLiteral(".local")));
        QCOMPARE(resolved->txt.value("v"), QStringLiteral("2"));
    }

    // Ready means everything the daemon knew at the start has been told, TXT records included:
    // the host takes a browse that is ready without its own advertisement for one that cannot
    // see it.
    void readyComesAfterEveryServiceKnownAtTheStart()
    {
        AvahiPublisher first;
        AvahiPublisher second;
        // Both services are established before the browser starts, so the daemon already knows
        // them when browsing begins.
        QVERIFY(publishAndWait(first, QStringLiteral("Early"), 4721));
        QVERIFY(publishAndWait(second, QStringLiteral("Earlier"), 4722));

        AvahiBrowser browser(testType);
        QSignalSpy found(&browser, &AvahiBrowser::serviceFound);
        QSignalSpy ready(&browser, &AvahiBrowser::ready);
        QStringList toldWhenReady;
        // The snapshot is taken inside the ready handler, before any later find. QMap keys come
        // sorted, and "Earlier" precedes "Early" because 'i' sorts before 'y'.
        connect(&browser, &AvahiBrowser::ready, this,
                [&] { toldWhenReady = collect(found).keys(); });
        browser.start();
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, waitMilliseconds);
        QCOMPARE(toldWhenReady, (QStringList{QStringLiteral("Earlier"), QStringLiteral("Early")}));
        QVERIFY(collect(found).value(QStringLiteral("Early")).txt.has_value());
    }

    void unknownNameResolvesToNothingAfterTheTimeOut()
    {
        std::optional<ResolvedService> resolved;
        // 300 ms is the resolver's own time-out; resolveOnce still waits up to waitMilliseconds
        // for the single report.
        QVERIFY(resolveOnce(QStringLiteral("Nobody Here"), 300ms, resolved));
        QVERIFY(!resolved.has_value());
    }

    void resolverReportsExactlyOnce()
    {
        AvahiPublisher publisher;
        QVERIFY(publishAndWait(publisher, QStringLiteral("Once"), 4712));

        AvahiResolver resolver;
        QSignalSpy finished(&resolver, &AvahiResolver::finished);
        resolver.start(QStringLiteral("Once"), testType, {}, 200ms);
        // Checks that start() did not emit finished before returning.
        QVERIFY(finished.isEmpty());
        QVERIFY(finished.wait(waitMilliseconds));
        // Past the time-out no second result follows.
        QTest::qWait(300);
        QCOMPARE(finished.count(), 1);
    }

    void stoppedServiceIsRemovedFromTheBrowser()
    {
        AvahiPublisher publisher;
        QVERIFY(publishAndWait(publisher, QStringLiteral("Leaving"), 4713));

        AvahiBrowser browser(testType);
        QSignalSpy found(&browser, &AvahiBrowser::serviceFound);
        QSignalSpy removed(&browser, &AvahiBrowser::serviceRemoved);
        browser.start();
        // With removals folded in, the result is the current set, so the name is present only
        // while it is found and not withdrawn.
        QTRY_VERIFY_WITH_TIMEOUT(collect(found, &removed).contains(QStringLiteral("Leaving")),
                                 waitMilliseconds);
        // stop() withdraws the advertisement while the publisher object still lives.
        publisher.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!collect(found, &removed).contains(QStringLiteral("Leaving")),
                                 waitMilliseconds);
    }

    void destroyedPublisherWithdrawsItsService()
    {
        AvahiBrowser browser(testType);
        QSignalSpy found(&browser, &AvahiBrowser::serviceFound);
        QSignalSpy removed(&browser, &AvahiBrowser::serviceRemoved);
        // Started first, so the browser sees both the arrival and the withdrawal.
        browser.start();
        {
            // The publisher lives only inside this block, so its destruction is what must withdraw
            // the service.
            AvahiPublisher publisher;
            QVERIFY(publishAndWait(publisher, QStringLiteral("Brief"), 4714));
            QTRY_VERIFY_WITH_TIMEOUT(collect(found, &removed).contains(QStringLiteral("Brief")),
                                     waitMilliseconds);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!collect(found, &removed).contains(QStringLiteral("Brief")),
                                 waitMilliseconds);
    }

    void takenNameIsAdvertisedUnderTheNextAlternative()
    {
        AvahiPublisher first;
        QVERIFY(publishAndWait(first, QStringLiteral("Twin"), 4715));

        AvahiPublisher second;
        QSignalSpy secondEstablished(&second, &AvahiPublisher::established);
        // Same name and a different port on a second publisher: it is established under the
        // alternative "Twin #2", which both established and currentName() report.
        second.publish(service(QStringLiteral("Twin"), 4716));
        QVERIFY(secondEstablished.wait(waitMilliseconds));
        QCOMPARE(secondEstablished.first().first().toString(), QStringLiteral("Twin #2"));
        QCOMPARE(second.currentName(), QStringLiteral("Twin #2"));

        std::optional<ResolvedService> resolved;
        // Resolving the alternative reaches the second publisher's port, 4716, not the first
        // one's.
        QVERIFY(resolveOnce(QStringLiteral("Twin #2"), 5s, resolved));
        QVERIFY(resolved.has_value());
        QCOMPARE(resolved->port, quint16(4716));
    }

    void republishKeepsTheServiceAdvertised()
    {
        AvahiPublisher publisher;
        QSignalSpy established(&publisher, &AvahiPublisher::established);
        QSignalSpy failed(&publisher, &AvahiPublisher::failed);
        publisher.publish(service(QStringLiteral("Again"), 4717));
        QVERIFY(established.wait(waitMilliseconds));
        // republish() must lead to a second establishment under the same name, with no failure in
        // between.
        publisher.republish();
        QTRY_COMPARE_WITH_TIMEOUT(established.count(), 2, waitMilliseconds);
        QCOMPARE(established.last().first().toString(), QStringLiteral("Again"));
        QCOMPARE(failed.count(), 0);
        std::optional<ResolvedService> resolved;
        QVERIFY(resolveOnce(QStringLiteral("Again"), 5s, resolved));
        QVERIFY(resolved.has_value());
    }

    void invalidServiceFails()
    {
        AvahiPublisher publisher;
        QSignalSpy failed(&publisher, &AvahiPublisher::failed);
        publisher.publish(
            ServiceDescription{QStringLiteral("Bad"), QStringLiteral("not a type"), {}, 4718, {}});
        QVERIFY(failed.wait(waitMilliseconds));
        QVERIFY(!failed.first().first().toString().isEmpty());
    }

    void daemonRestartIsReportedAndRecovered()
    {
        AvahiPublisher publisher;
        QSignalSpy established(&publisher, &AvahiPublisher::established);
        QSignalSpy publishFailed(&publisher, &AvahiPublisher::failed);
        publisher.publish(service(QStringLiteral("Phoenix"), 4719));
        QVERIFY(established.wait(waitMilliseconds));

        AvahiBrowser browser(testType);
        QSignalSpy found(&browser, &AvahiBrowser::serviceFound);
        QSignalSpy ready(&browser, &AvahiBrowser::ready);
        QSignalSpy unreachable(&browser, &AvahiBrowser::unreachable);
        QSignalSpy browseFailed(&browser, &AvahiBrowser::failed);
        browser.start();
        QTRY_VERIFY_WITH_TIMEOUT(collect(found).contains(QStringLiteral("Phoenix")),
                                 waitMilliseconds);

        // Losing the daemon is reported once by the browser as unreachable and once by the
        // publisher as failed.
        QVERIFY(Quorvel::Testing::stopAvahiDaemon());
        QTRY_COMPARE_WITH_TIMEOUT(unreachable.count(), 1, waitMilliseconds);
        QTRY_COMPARE_WITH_TIMEOUT(publishFailed.count(), 1, waitMilliseconds);

        // Without a daemon a resolution ends with nothing at its time-out.
        std::optional<ResolvedService> resolved;
        QVERIFY(resolveOnce(QStringLiteral("Phoenix"), 200ms, resolved));
        QVERIFY(!resolved.has_value());

        // Cleared so the check after the restart counts only finds made after it.
        found.clear();
        QVERIFY(Quorvel::Testing::startAvahiDaemon());
        // After the restart the publisher is established again without a new publish() call, and
        // the browser finds the service and reports ready at least once more.
        QTRY_COMPARE_WITH_TIMEOUT(established.count(), 2, waitMilliseconds);
        QTRY_VERIFY_WITH_TIMEOUT(collect(found).contains(QStringLiteral("Phoenix")),
                                 waitMilliseconds);
        QTRY_VERIFY_WITH_TIMEOUT(ready.count() >= 2, waitMilliseconds);
        // The daemon's absence showed up as unreachable, never as a browse failure.
        QCOMPARE(browseFailed.count(), 0);
    }

    // A refused browse leaves the client working (browsing again on it fails the same way); a
    // client that cannot reach the daemon at all is reported as such.
    void failuresAreToldApart_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("withoutSystemBus");
        // Selects which spy must count: clientFailed when the client itself fails, failed when
        // only the browse is refused.
        QTest::addColumn<bool>("clientFails");

        QTest::newRow("invalid type") << QStringLiteral("not a type") << false << false;
        QTest::newRow("no system bus") << testType << true << true;
    }

    void failuresAreToldApart()
    {
        QFETCH(QString, type);
        QFETCH(bool, withoutSystemBus);
        QFETCH(bool, clientFails);
        if (withoutSystemBus) {
            // The system bus is stopped before the browser is made, so its client cannot reach the
            // daemon.
            QVERIFY(Quorvel::Testing::stopSystemBus());
        }
        AvahiBrowser browser(type);
        QSignalSpy failed(&browser, &AvahiBrowser::failed);
        QSignalSpy clientFailed(&browser, &AvahiBrowser::clientFailed);
        QSignalSpy unreachable(&browser, &AvahiBrowser::unreachable);
        QSignalSpy &expected = clientFails ? clientFailed : failed;
        QSignalSpy &other = clientFails ? failed : clientFailed;
        // start() runs twice on the same browser; each attempt must add one report of the expected
        // kind and none of the other.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            browser.start();
            QTRY_COMPARE_WITH_TIMEOUT(expected.count(), attempt, waitMilliseconds);
        }
        QCOMPARE(other.count(), 0);
        QCOMPARE(unreachable.count(), 0);
    }

    void browsingWithoutDaemonWaitsForIt()
    {
        // Started with the daemon down, the browser reports unreachable and no ready. It becomes
        // ready once the daemon is back, without a second start().
        QVERIFY(Quorvel::Testing::stopAvahiDaemon());
        AvahiBrowser browser(testType);
        QSignalSpy ready(&browser, &AvahiBrowser::ready);
        QSignalSpy unreachable(&browser, &AvahiBrowser::unreachable);
        browser.start();
        QTRY_COMPARE_WITH_TIMEOUT(unreachable.count(), 1, waitMilliseconds);
        QCOMPARE(ready.count(), 0);
        QVERIFY(Quorvel::Testing::startAvahiDaemon());
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, waitMilliseconds);
    }
};

QUORVEL_GUILESS_TEST_MAIN(AvahiServicesTest)
#include "AvahiServicesTest.moc"
