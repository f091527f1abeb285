/*
 * Exercises discovery over the D-Bus session bus through two separate connections, one posting and
 * one observing, so each signal crosses the bus with a distinct sender name. A Discovery joins a
 * prefix to the announce, goodbye and query names, and a NotificationCenter posts a name with an
 * optional text payload as a signal. An ObserverBag registers handlers that receive the payload
 * and the sender's unique name, and stops them on removeAll or destruction. Each test observes,
 * calls settle on the observing connection, then posts and polls with a timeout for the
 * deliveries.
 */
#include "Knobwire/Discovery.h"
#include "Knobwire/Announcement.h"
#include "Knobwire/ObserverBag.h"
#include "KnobwireTestSupport.h"
#include "TestEntry.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTest>
#include <QThread>

#include <memory>

using namespace Knobwire;
using namespace KnobwireTest;
using namespace Qt::StringLiterals;

namespace {

// One delivery: the optional text payload and the sender's unique bus name.
struct Received {
    std::optional<QString> object;
    QString sender;
};

// Records what one observer receives.
struct Recorder {
    QList<Received> received;

    // The handler captures this, so the Recorder must still exist whenever a delivery can reach
    // it.
    NotificationCenter::Handler handler()
    {
        return [this](const std::optional<QString> &object, const QString &sender) {
            received.append({object, sender});
        };
    }
};

} // namespace

class DiscoveryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void namesFollowPrefix();
    void announceReachesOtherConnection();
    void goodbyeAndQueryReachOtherConnection();
    void malformedAnnouncementIsIgnored();
    void otherPrefixDoesNotArrive();
    void receivesFromAnyPath();
    void removeAllStopsDelivery();
    void removeAllInsideHandlerIsSafe();
    void bagMayBeDestroyedOnAnotherThread();
    void refusesNameWithoutMember();

private:
    // These hold connections created with an empty name only until initTestCase assigns the real
    // ones.
    QDBusConnection m_provider{QString()};
    QDBusConnection m_consumer{QString()};
};

void DiscoveryTest::initTestCase()
{
    // Two named connections to the same bus get different unique names, which lets tests tell the
    // sender apart from the receiver.
    m_provider = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"provider"_s);
    m_consumer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"consumer"_s);
    // Without a session bus every later test would fail, so the message names the cause.
    QVERIFY2(m_provider.isConnected(), "needs a D-Bus session bus");
    QVERIFY(m_consumer.isConnected());
    QVERIFY(m_provider.baseService() != m_consumer.baseService());
}

// Each name is the prefix, a dot and the member, both for the default prefix and for any other.
void DiscoveryTest::namesFollowPrefix()
{
    const Discovery standard;
    QCOMPARE(standard.prefix, u"dev.knobwire"_s);
    QCOMPARE(standard.announceName(), u"dev.knobwire.announce"_s);
    QCOMPARE(standard.goodbyeName(), u"dev.knobwire.goodbye"_s);
    QCOMPARE(standard.queryName(), u"dev.knobwire.query"_s);
    QCOMPARE(Discovery(u"dev.other"_s).queryName(), u"dev.other.query"_s);
}

void DiscoveryTest::announceReachesOtherConnection()
{
    const Discovery provider(Discovery::defaultPrefix, NotificationCenter(m_provider));
    const Discovery consumer(Discovery::defaultPrefix, NotificationCenter(m_consumer));
    ObserverBag bag(consumer.center);
    Recorder announces;
    bag.observe(consumer.announceName(), announces.handler());
    settle(m_consumer);

    // The values are only carried through json() and fromJson and compared, not interpreted.
    const Announcement announcement{
        u"com.example.app"_s, u"Example"_s, 5000, 3, u"0123456789abcdef0123456789abcdef"_s, 1234};
    QVERIFY(provider.center.post(provider.announceName(), announcement.json()));
    // Delivery is asynchronous, so the check polls until the count reaches 1 or waitMs runs out.
    QTRY_COMPARE_WITH_TIMEOUT(announces.received.size(), 1, waitMs);
    const Received first = announces.received.first();
    QCOMPARE(first.sender, m_provider.baseService());
    QVERIFY(first.object);
    QCOMPARE(Announcement::fromJson(*first.object), announcement);
}

// Posting without an object delivers std::nullopt. Each observer gets only its own member, so the
// goodbye does not reach the announce observer.
void DiscoveryTest::goodbyeAndQueryReachOtherConnection()
{
    const Discovery provider(Discovery::defaultPrefix, NotificationCenter(m_provider));
    const Discovery consumer(Discovery::defaultPrefix, NotificationCenter(m_consumer));
    ObserverBag providerBag(provider.center);
    ObserverBag consumerBag(consumer.center);
    Recorder queries;
    Recorder goodbyes;
    Recorder announces;
    providerBag.observe(provider.queryName(), queries.handler());
    consumerBag.observe(consumer.goodbyeName(), goodbyes.handler());
    consumerBag.observe(consumer.announceName(), announces.handler());
    settle(m_provider);
    settle(m_consumer);

    QVERIFY(consumer.center.post(consumer.queryName()));
    QTRY_COMPARE_WITH_TIMEOUT(queries.received.size(), 1, waitMs);
    QCOMPARE(queries.received.first().object, std::nullopt);
    QCOMPARE(queries.received.first().sender, m_consumer.baseService());

    QVERIFY(provider.center.post(provider.goodbyeName(), u"{\"app\":\"x\"}"_s));
    QTRY_COMPARE_WITH_TIMEOUT(goodbyes.received.size(), 1, waitMs);
    QCOMPARE(goodbyes.received.first().object, u"{\"app\":\"x\"}"_s);
    QCOMPARE(announces.received.size(), 0);
}

// Five signals reach the handler, but only the last parses: an integer argument, two texts,
// cut-off JSON and a 100000-character text are all delivered and then refused by
// Announcement::fromJson.
void DiscoveryTest::malformedAnnouncementIsIgnored()
{
    const Discovery consumer(Discovery::defaultPrefix, NotificationCenter(m_consumer));
    ObserverBag bag(consumer.center);
    QList<Announcement> accepted;
    int deliveries = 0;
    bag.observe(
        consumer.announceName(), [&](const std::optional<QString> &object, const QString &) {
            ++deliveries;
            if (object) {
                if (std::optional<Announcement> announcement = Announcement::fromJson(*object)) {
                    accepted.append(*announcement);
                }
            }
        });
    settle(m_consumer);

    // Built by hand with the path, interface and member that the announce observer receives, but
    // with arguments post never sends.
    QDBusMessage wrongType =
        QDBusMessage::createSignal(u"/dev/knobwire"_s, u"dev.knobwire"_s, u"announce"_s);
    wrongType << 42;
    QVERIFY(m_provider.send(wrongType));
    QDBusMessage twoTexts =
        QDBusMessage::createSignal(u"/dev/knobwire"_s, u"dev.knobwire"_s, u"announce"_s);
    twoTexts << u"{}"_s << u"{}"_s;
    QVERIFY(m_provider.send(twoTexts));
    const NotificationCenter center(m_provider);
    QVERIFY(center.post(u"dev.knobwire.announce"_s, u"{\"app\":\"a\",\"port\":80"_s));
    QVERIFY(center.post(u"dev.knobwire.announce"_s, QString(100000, u'x')));
    const Announcement valid{u"a"_s, u"A"_s, 4000, 3, u"0123456789abcdef"_s, std::nullopt};
    QVERIFY(center.post(u"dev.knobwire.announce"_s, valid.json()));

    // Waiting for all five deliveries before checking accepted ensures every invalid signal has
    // been handled.
    QTRY_COMPARE_WITH_TIMEOUT(deliveries, 5, waitMs);
    QCOMPARE(accepted, QList<Announcement>{valid});
}

// The name dev.knobwire.other.announce has interface dev.knobwire.other, so it must not match the
// dev.knobwire announce observer even though its text starts the same way.
void DiscoveryTest::otherPrefixDoesNotArrive()
{
    const Discovery other(u"dev.knobwire.other"_s, NotificationCenter(m_provider));
    const Discovery consumer(Discovery::defaultPrefix, NotificationCenter(m_consumer));
    ObserverBag bag(consumer.center);
    Recorder announces;
    bag.observe(consumer.announceName(), announces.handler());
    Recorder others;
    bag.observe(u"dev.knobwire.other.announce"_s, others.handler());
    settle(m_consumer);

    QVERIFY(other.center.post(other.announceName(), u"{}"_s));
    QTRY_COMPARE_WITH_TIMEOUT(others.received.size(), 1, waitMs);
    QCOMPARE(announces.received.size(), 0);
}

// Observers match on interface and member only, so a signal from an unrelated object path still
// arrives.
void DiscoveryTest::receivesFromAnyPath()
{
    ObserverBag bag{NotificationCenter(m_consumer)};
    Recorder queries;
    bag.observe(u"dev.knobwire.query"_s, queries.handler());
    settle(m_consumer);
    QVERIFY(m_provider.send(
        QDBusMessage::createSignal(u"/some/other/path"_s, u"dev.knobwire"_s, u"query"_s)));
    QTRY_COMPARE_WITH_TIMEOUT(queries.received.size(), 1, waitMs);
}

// removeAll may be called twice. The later witness bag shows the second query was delivered, so
// the unchanged count for queries shows the removal took effect rather than the signal still being
// on its way.
void DiscoveryTest::removeAllStopsDelivery()
{
    const NotificationCenter provider(m_provider);
    ObserverBag bag{NotificationCenter(m_consumer)};
    Recorder queries;
    Recorder later;
    bag.observe(u"dev.knobwire.query"_s, queries.handler());
    settle(m_consumer);
    QVERIFY(provider.post(u"dev.knobwire.query"_s));
    QTRY_COMPARE_WITH_TIMEOUT(queries.received.size(), 1, waitMs);

    bag.removeAll();
    bag.removeAll();
    // A second bag on the same bus shows when the next query has been delivered.
    ObserverBag witness{NotificationCenter(m_consumer)};
    witness.observe(u"dev.knobwire.query"_s, later.handler());
    settle(m_consumer);
    QVERIFY(provider.post(u"dev.knobwire.query"_s));
    QTRY_COMPARE_WITH_TIMEOUT(later.received.size(), 1, waitMs);
    QCOMPARE(queries.received.size(), 1);
}

// The handler calls removeAll and then destroys its own bag while running. Both queries are posted
// before either is handled, so the second is already queued when the bag goes, and deliveries must
// stay 1.
void DiscoveryTest::removeAllInsideHandlerIsSafe()
{
    const NotificationCenter provider(m_provider);
    auto bag = std::make_unique<ObserverBag>(NotificationCenter(m_consumer));
    int deliveries = 0;
    bag->observe(u"dev.knobwire.query"_s, [&](const std::optional<QString> &, const QString &) {
        ++deliveries;
        bag->removeAll();
        bag.reset();
    });
    settle(m_consumer);
    QVERIFY(provider.post(u"dev.knobwire.query"_s));
    QVERIFY(provider.post(u"dev.knobwire.query"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!bag, waitMs);
    // The second query, already on its way, must find nobody.
    Recorder witness;
    ObserverBag witnessBag{NotificationCenter(m_consumer)};
    witnessBag.observe(u"dev.knobwire.query"_s, witness.handler());
    settle(m_consumer);
    QVERIFY(provider.post(u"dev.knobwire.query"_s));
    QTRY_COMPARE_WITH_TIMEOUT(witness.received.size(), 1, waitMs);
    QCOMPARE(deliveries, 1);
}

// The bag is created on the test thread and destroyed on another thread, and afterwards its
// handler must receive nothing.
void DiscoveryTest::bagMayBeDestroyedOnAnotherThread()
{
    auto bag = std::make_unique<ObserverBag>(NotificationCenter(m_consumer));
    Recorder queries;
    bag->observe(u"dev.knobwire.query"_s, queries.handler());
    settle(m_consumer);
    std::unique_ptr<QThread> remover(QThread::create([&] { bag.reset(); }));
    remover->start();
    QVERIFY(remover->wait(waitMs));
    QVERIFY(!bag);

    Recorder witness;
    ObserverBag witnessBag{NotificationCenter(m_consumer)};
    witnessBag.observe(u"dev.knobwire.query"_s, witness.handler());
    settle(m_consumer);
    QVERIFY(NotificationCenter(m_provider).post(u"dev.knobwire.query"_s));
    QTRY_COMPARE_WITH_TIMEOUT(witness.received.size(), 1, waitMs);
    QCOMPARE(queries.received.size(), 0);
}

// post returns false for a name with no dot or with nothing after the last dot. Observing such a
// name and then removing it must not fail.
void DiscoveryTest::refusesNameWithoutMember()
{
    const NotificationCenter center(m_provider);
    QVERIFY(!center.post(u"nodots"_s));
    QVERIFY(!center.post(u"dev.knobwire."_s));
    ObserverBag bag(center);
    Recorder nothing;
    bag.observe(u"nodots"_s, nothing.handler());
    bag.removeAll();
}

QUORVEL_GUILESS_TEST_MAIN(DiscoveryTest)
#include "DiscoveryTest.moc"
