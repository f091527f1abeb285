/*
 * Tests that the fake service network reports publishing, browsing and resolving in the order and
 * wording the tests expect of the system. The table-driven test feeds word steps to a Fixture. The
 * Fixture holds two publishers and one browser on one network, turns each step into a call on them
 * or on the network, and then drains posted events so each queued report lands in one shared log
 * in arrival order. The whole log is then compared with the row's expected list. The remaining
 * tests use QSignalSpy to wait for a browser's failure on a bad type and for a resolver's finished
 * signal, which carries a service once it is published and nothing at its time-out while the
 * daemon is off.
 */
#include "FakeServiceNetwork.h"
#include "Platform/Discovery/ServiceBrowser.h"
#include "Platform/Discovery/ServicePublisher.h"
#include "Platform/Discovery/ServiceResolver.h"
#include "TestEntry.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <map>
#include <memory>

using namespace std::chrono_literals;
using namespace Quorvel;
using Quorvel::Testing::FakeServiceNetwork;

namespace {

// The type for every publisher and browser in the fixture and for the resolver tests, so each
// published service is one the browser and resolvers look for.
const QString type = QStringLiteral("_quorvel._tcp");
constexpr quint16 port = 4711;
// Every report of the fake network is one queued call, and a report may post one more: a few
// rounds deliver everything a step caused.
constexpr int deliveryRounds = 4;
// Far beyond any answer of the in-process network; only a failing test waits this long.
constexpr int networkWaitMilliseconds = 5000;

// Renders a TXT record as key=value pairs joined by commas, in the record's iteration order, so a
// log line reads like "found Studio v=2"; an absent record gives "(no txt)" instead, which keeps
// it apart from an empty record's empty text.
QString txtText(const std::optional<TxtRecord> &txt)
{
    if (!txt) {
        return QStringLiteral("(no txt)");
    }
    QStringList pairs;
    for (auto it = txt->cbegin(); it != txt->cend(); ++it) {
        pairs.append(it.key() + QLatin1Char('=') + it.value());
    }
    return pairs.join(QLatin1Char(','));
}

// Two publishers (A, B) and one browser on one network, every report written to one log.
class Fixture {
public:
    // Every publisher and the browser get owner as parent and as connection context, so they and
    // their connections last as long as the fixture. Each publisher lambda prefixes its report
    // with the label, so both publishers share one log and stay apart.
    Fixture()
    {
        for (const QString &label : {QStringLiteral("A"), QStringLiteral("B")}) {
            ServicePublisher *publisher = network.makePublisher(&owner);
            publishers[label] = publisher;
            QObject::connect(
                publisher, &ServicePublisher::established, &owner,
                [this, label](const QString &name) { log.append(label + " established " + name); });
            QObject::connect(
                publisher, &ServicePublisher::failed, &owner,
                [this, label](const QString &reason) { log.append(label + " failed " + reason); });
        }
        browser = network.makeBrowser(type, &owner);
        QObject::connect(browser, &ServiceBrowser::ready, &owner, [this] { log.append("ready"); });
        QObject::connect(
            browser, &ServiceBrowser::serviceFound, &owner, [this](const BrowsedService &service) {
                log.append("found " + service.instance.name + ' ' + txtText(service.txt));
            });
        QObject::connect(
            browser, &ServiceBrowser::serviceRemoved, &owner,
            [this](const ServiceInstance &instance) { log.append("removed " + instance.name); });
        QObject::connect(browser, &ServiceBrowser::unreachable, &owner,
                         [this](const QString &reason) { log.append("unreachable " + reason); });
        QObject::connect(browser, &ServiceBrowser::failed, &owner,
                         [this](const QString &reason) { log.append("failed " + reason); });
        QObject::connect(browser, &ServiceBrowser::clientFailed, &owner,
                         [this](const QString &reason) { log.append("clientFailed " + reason); });
    }

    // One step: "A publish Studio v=2", "A stop", "browse", "daemon off", "daemon on",
    // "take Studio", "client fails", "browsers fail".
    void run(const QString &step)
    {
        // words.value() gives an empty string past the end, so a one-word step like "browse"
        // matches neither "publish" nor "stop" and reaches the later checks.
        const QStringList words = step.split(QLatin1Char(' '));
        if (words.value(1) == "publish") {
            // "v=2" splits into {"v", "2"} and becomes the service's single TXT pair; without '='
            // the value is empty.
            const QStringList pair = words.value(3).split(QLatin1Char('='));
            // The service is named by the third word; std::map::at throws for a label other than A
            // or B.
            publishers.at(words.at(0))
                ->publish({words.at(2), type, {}, port, {{pair.value(0), pair.value(1)}}});
        } else if (words.value(1) == "stop") {
            publishers.at(words.at(0))->stop();
        } else if (step == "browse") {
            browser->start();
        } else if (step == "daemon off" || step == "daemon on") {
            network.setDaemonRunning(step == "daemon on");
        } else if (words.value(0) == "take") {
            // The rest of the step is joined back with spaces, so "take Studio #2" takes the name
            // "Studio #2".
            network.takeName(words.mid(1).join(QLatin1Char(' ')));
        } else if (step == "client fails") {
            network.setClientFailure(QStringLiteral("no bus"));
        } else if (step == "browsers fail") {
            network.failBrowsers(QStringLiteral("refused"));
        } else {
            // QFAIL returns from run, so an unknown step skips delivery and fails the row.
            QFAIL(qPrintable("unknown step " + step));
        }
        // A report may post another when it is handled, so one pass could leave reports unlogged;
        // four passes deliver the chain a step starts.
        for (int round = 0; round < deliveryRounds; ++round) {
            QCoreApplication::sendPostedEvents();
        }
    }

    // Declared before owner, so it is destroyed after it: the publishers and browser that owner
    // holds go before the network that made them.
    FakeServiceNetwork network;
    QObject owner;
    std::map<QString, ServicePublisher *> publishers;
    ServiceBrowser *browser = nullptr;
    QStringList log;
};

} // namespace

class FakeServiceNetworkTest : public QObject {
    Q_OBJECT

private slots:
    void reportsAsTheSystemWould_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");

        // Publishing before browsing: the existing service is reported as found before ready.
        QTest::newRow("seen when browsing starts")
            << QStringList{"A publish Studio v=2", "browse"}
            << QStringList{"A established Studio", "found Studio v=2", "ready"};
        QTest::newRow("seen while browsing")
            << QStringList{"browse", "A publish Studio v=2"}
            << QStringList{"ready", "A established Studio", "found Studio v=2"};
        QTest::newRow("removed") << QStringList{"browse", "A publish Studio v=2", "A stop"}
                                 << QStringList{"ready", "A established Studio", "found Studio v=2",
                                                "removed Studio"};
        QTest::newRow("updated TXT")
            << QStringList{"browse", "A publish Studio v=2", "A publish Studio v=3"}
            << QStringList{"ready", "A established Studio", "found Studio v=2", "found Studio v=3"};
        // A name held elsewhere makes the publisher settle on the next free form, "Studio #2", and
        // the browser sees that name.
        QTest::newRow("name held by another machine")
            << QStringList{"take Studio", "browse", "A publish Studio v=2"}
            << QStringList{"ready", "A established Studio #2", "found Studio #2 v=2"};
        QTest::newRow("two publishers, one name")
            << QStringList{"A publish Studio v=2", "B publish Studio v=2", "browse"}
            << QStringList{"A established Studio", "B established Studio #2", "found Studio v=2",
                           "found Studio #2 v=2", "ready"};
        // With "Studio" and "Studio #2" both taken, the count goes on to #3.
        QTest::newRow("collision counts on")
            << QStringList{"take Studio", "take Studio #2", "A publish Studio v=2"}
            << QStringList{"A established Studio #3"};
        // After the daemon returns, the publisher re-establishes and the browser finds the service
        // and is ready again, without another publish or browse step.
        QTest::newRow("daemon gone and back")
            << QStringList{"browse", "A publish Studio v=2", "daemon off", "daemon on"}
            << QStringList{"ready",
                           "A established Studio",
                           "found Studio v=2",
                           "A failed Daemon not running",
                           "unreachable Daemon not running",
                           "A established Studio",
                           "found Studio v=2",
                           "ready"};
        QTest::newRow("published while the daemon is gone")
            << QStringList{"daemon off", "A publish Studio v=2", "browse", "daemon on"}
            << QStringList{"A failed Daemon not running", "unreachable Daemon not running",
                           "A established Studio", "found Studio v=2", "ready"};
        // A stop while the daemon is away is kept: on its return nothing is republished, so only
        // ready follows.
        QTest::newRow("stopped while the daemon is gone stays away")
            << QStringList{"A publish Studio v=2", "daemon off", "A stop", "browse", "daemon on"}
            << QStringList{"A established Studio", "A failed Daemon not running",
                           "unreachable Daemon not running", "ready"};
        // With the client failing before anything starts, both report the reason and the browser
        // never reports ready.
        QTest::newRow("client cannot reach the daemon")
            << QStringList{"client fails", "A publish Studio v=2", "browse"}
            << QStringList{"A failed no bus", "clientFailed no bus"};
        QTest::newRow("client fails while browsing")
            << QStringList{"A publish Studio v=2", "browse", "client fails"}
            << QStringList{"A established Studio", "found Studio v=2", "ready",
                           "clientFailed no bus", "A failed no bus"};
        QTest::newRow("browse refused")
            << QStringList{"browse", "A publish Studio v=2", "browsers fail"}
            << QStringList{"ready", "A established Studio", "found Studio v=2", "failed refused"};
        // A second browse after a refusal reports the existing service again, then ready.
        QTest::newRow("browse again after a refusal")
            << QStringList{"A publish Studio v=2", "browse", "browsers fail", "browse"}
            << QStringList{"A established Studio", "found Studio v=2", "ready",
                           "failed refused",       "found Studio v=2", "ready"};
    }

    void reportsAsTheSystemWould()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        // A new Fixture per row, so no network state or log carries over between rows.
        Fixture fixture;
        for (const QString &step : steps) {
            fixture.run(step);
        }
        QCOMPARE(fixture.log, expected);
    }

    void browsingAnInvalidTypeFails()
    {
        FakeServiceNetwork network;
        // Made without a parent, so the unique_ptr is its only owner; the type string is not of
        // the accepted form.
        std::unique_ptr<ServiceBrowser> browser(network.makeBrowser("not a type", nullptr));
        QSignalSpy failed(browser.get(), &ServiceBrowser::failed);
        browser->start();
        // wait() runs the event loop until the signal comes or the limit passes.
        QVERIFY(failed.wait(networkWaitMilliseconds));
        QCOMPARE(failed.at(0).at(0).toString(), FakeServiceNetwork::invalidType);
    }

    void resolverAnswersOncePublished()
    {
        FakeServiceNetwork network;
        std::unique_ptr<ServiceResolver> resolver(network.makeResolver(nullptr));
        QSignalSpy finished(resolver.get(), &ServiceResolver::finished);
        // Started before any such service exists; after one delivery pass there is still no
        // answer, so the resolver waits for a publication rather than reporting nothing.
        resolver->start(QStringLiteral("Studio"), type, {}, 10s);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(finished.size(), 0);

        std::unique_ptr<ServicePublisher> publisher(network.makePublisher(nullptr));
        // Publishing the name is what makes the pending resolver answer, with the fake's host name
        // and address, the published port and its TXT.
        publisher->publish({QStringLiteral("Studio"), type, {}, port, {{"id", "H1"}}});
        QVERIFY(finished.wait(networkWaitMilliseconds));
        const auto result = finished.at(0).at(0).value<std::optional<ResolvedService>>();
        QCOMPARE(
            result,
            std::optional<ResolvedService>(ResolvedService{
                FakeServiceNetwork::hostName, FakeServiceNetwork::address, port, {{"id", "H1"}}}));
    }

    void resolverGivesNothingAtItsTimeOutWhileTheDaemonIsGone()
    {
        FakeServiceNetwork network;
        std::unique_ptr<ServicePublisher> publisher(network.makePublisher(nullptr));
        publisher->publish({QStringLiteral("Studio"), type, {}, port, {}});
        // The service is published first, then the daemon stops, so the resolver starts against an
        // absent daemon.
        network.setDaemonRunning(false);
        std::unique_ptr<ServiceResolver> resolver(network.makeResolver(nullptr));
        QSignalSpy finished(resolver.get(), &ServiceResolver::finished);
        // The 50 ms time-out lies well inside the spy's wait, so the empty answer is expected
        // before that wait ends.
        resolver->start(QStringLiteral("Studio"), type, {}, 50ms);
        QVERIFY(finished.wait(networkWaitMilliseconds));
        // Exactly one finished signal, carrying an empty optional rather than the published
        // service.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).value<std::optional<ResolvedService>>(),
                 std::optional<ResolvedService>());
    }
};

QUORVEL_GUILESS_TEST_MAIN(FakeServiceNetworkTest)
#include "FakeServiceNetworkTest.moc"
