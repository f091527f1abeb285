/*
 * Checks RequestsInFlight, which counts running requests per link and refuses more than maxPerLink
 * on one link. Entering gives a ticket, and the place is held only as long as that ticket lives.
 */
#include "QuorvelHostKit/Service/RequestsInFlight.h"
#include "TestEntry.h"

#include <QTest>

#include <memory>
#include <vector>

using namespace Quorvel;

class RequestsInFlightTest : public QObject {
    Q_OBJECT

private slots:
    // Each link has its own places; a finished request frees its place.
    void capPerLink()
    {
        RequestsInFlight requests;
        const QUuid busy = QUuid::createUuid();
        const QUuid other = QUuid::createUuid();
        std::vector<RequestsInFlight::Ticket> tickets;
        // Fills the busy link's places, keeping every ticket so that none of them is freed.
        for (int i = 0; i < RequestsInFlight::maxPerLink; ++i) {
            std::optional<RequestsInFlight::Ticket> ticket = requests.enter(busy);
            QVERIFY(ticket);
            tickets.push_back(std::move(*ticket));
        }
        QCOMPARE(requests.count(busy), RequestsInFlight::maxPerLink);
        QVERIFY(!requests.enter(busy));
        // The ticket from this call is a temporary and is freed at the end of the line, so the
        // other link counts 0 just after.
        QVERIFY(requests.enter(other));
        QCOMPARE(requests.count(other), 0);

        // Dropping one ticket frees one place. The ticket from the next enter is again freed at
        // once, so clearing the rest brings the count to 0.
        tickets.pop_back();
        QCOMPARE(requests.count(busy), RequestsInFlight::maxPerLink - 1);
        QVERIFY(requests.enter(busy));
        tickets.clear();
        QCOMPARE(requests.count(busy), 0);
    }

    // A request still running when the host has gone ends without harm.
    void ticketOutlivesTheCounter()
    {
        auto requests = std::make_unique<RequestsInFlight>();
        std::optional<RequestsInFlight::Ticket> ticket = requests->enter(QUuid::createUuid());
        QVERIFY(ticket);
        // The counter goes first and the ticket after it; the test passes if dropping the ticket
        // then does not crash.
        requests.reset();
        ticket.reset();
    }
};

QUORVEL_GUILESS_TEST_MAIN(RequestsInFlightTest)
#include "RequestsInFlightTest.moc"
