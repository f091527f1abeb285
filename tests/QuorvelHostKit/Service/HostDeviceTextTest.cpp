/*
 * Checks that text arriving from devices or from the deck file (device names, deck and control
 * titles, request ids) is clipped and cleaned before the host stores or logs it. Each test builds
 * a TestHost around a one-button deck, pairs a simulated device and drives it with messages. It
 * then checks the host's recorded state and the lines a LogCapture collected. The device name, the
 * deck and control titles, and request ids each get their own test.
 */
#include "HostTestSupport.h"
#include "LogCapture.h"
#include "TestEntry.h"

#include "QuorvelCore/Link/DeviceText.h"

#include <QStringList>
#include <QTest>

using namespace Quorvel;
using namespace Quorvel::HostTest;

namespace {

// A deck named Desk with one shell button whose id is "hello"; the tests trigger that button by
// its id.
Deck oneButtonDeck()
{
    return Deck{QStringLiteral("Desk"),
                {shellButton(QStringLiteral("hello"), QStringLiteral("echo hi"))}};
}

} // namespace

class HostDeviceTextTest : public QObject {
    Q_OBJECT

private slots:
    // A name made to forge a log line is clipped and cleaned before anything keeps it, and its
    // log line stays one line.
    void forgedNameIsClippedAndEscaped()
    {
        TestHost host(oneButtonDeck());
        QVERIFY(host.isListening());
        // A newline followed by a real-looking log line, plus 100 padding characters, so the name
        // both breaks lines and runs past the length limit.
        const QString forged =
            u"Phone\nClient 'Admin Laptop' authenticated"_qs + QString(100, u'x');
        const QString kept = DeviceText::deviceName(forged);
        // The kept name is exactly maxNameCharacters long, so an over-long name is cut to the
        // limit rather than refused.
        QCOMPARE(kept.size(), DeviceText::maxNameCharacters);
        QVERIFY(!kept.contains(u'\n'));

        // The capture starts before pairing so it records the line written when the device
        // authenticates.
        LogCapture log;
        auto device = host.pairedDevice(forged);
        QVERIFY(device);

        // Both the connected-client list and the newest activity entry hold the cleaned name,
        // never the forged one.
        QCOMPARE(host.coordinator().door().connectedClientNames(), QStringList{kept});
        QCOMPARE(host.coordinator().activityLog().entries().first().device, kept);
        const QStringList authenticated = log.lines().filter(u"authenticated"_qs);
        // Exactly one line mentions authentication, and it quotes the kept name, so the forged
        // text can't pose as a second client.
        QCOMPARE(authenticated, QStringList{u"Client '"_qs + kept + u"' authenticated"_qs});
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(u'\n'), qPrintable(line));
    }

    // Deck and action titles come from devices and from the deck file: none of them starts a
    // line of its own, reorders what a reader sees, or floods the log.
    void titlesStayOnTheirLogLine_data()
    {
        QTest::addColumn<QString>("text");
        // Each row breaks a log line in its own way: LF, CR, U+2028, a right-to-left override,
        // markup, or sheer size.
        QTest::newRow("line break") << u"Desk\nClient 'Admin Laptop' authenticated"_qs;
        QTest::newRow("carriage return") << u"Desk\rSaved deck 'Other'"_qs;
        QTest::newRow("line separator") << QString::fromUtf16(u"Desk\u2028Loaded deck 'x'");
        QTest::newRow("direction override") << QString::fromUtf16(u"Desk \u202Enosj.kced");
        QTest::newRow("markup") << u"<b>Desk</b> &amp; <script>x</script>"_qs;
        QTest::newRow("300 KB") << QString(300 * 1024, u'd');
    }

    void titlesStayOnTheirLogLine()
    {
        QFETCH(QString, text);
        LogCapture log;
        Deck deck = oneButtonDeck();
        // The same text becomes both the deck name and the button title, so both routes into the
        // log carry it.
        deck.deckName = text;
        deck.controls[0].title = text;
        TestHost host(deck);
        // Deck editing is turned on so the UpdateDeck request below is accepted.
        TestHost::writeEditingSetting(true);
        auto device = host.pairedDevice();
        QVERIFY(device);
        device->send(Message(
            Message::TriggerAction{QStringLiteral("r1"), QStringLiteral("hello"), std::nullopt}));
        QVERIFY(device->waitForResult(QStringLiteral("r1")));
        deck.controls[0].id = QStringLiteral("hello2");
        device->send(Message(Message::UpdateDeck{QStringLiteral("u1"), deck}));
        const auto saved = device->waitForMessage<Message::DeckUpdateResult>();
        QVERIFY(saved && saved->ok);

        const QStringList lines = log.lines();
        // The expected load, save and result lines must exist first, so the checks below can't
        // pass on an empty log.
        for (const char *said : {"Loaded deck '", "Saved deck '", " → ok"})
            QVERIFY2(!lines.filter(QString::fromUtf8(said)).isEmpty(), said);
        for (const QString &line : lines) {
            for (const char16_t unsafe : {u'\n', u'\r', u'\u2028', u'\u202E'})
                QVERIFY2(!line.contains(QChar(unsafe)), qPrintable(line.left(200)));
            // The 300 KB row shows that long titles are cut well below 1000 characters per line.
            QVERIFY2(line.size() < 1000, qPrintable(line.left(200)));
        }
    }

    // A request with an over-long id gets no answer, not even an error echoing it; the link
    // stays and the next good request is served.
    void overlongIdIsDroppedAndTheLinkStays()
    {
        TestHost host(oneButtonDeck());
        QVERIFY(host.isListening());
        auto device = host.pairedDevice();
        QVERIFY(device);
        // Counts are taken after pairing, so the comparisons below see only replies to the two
        // requests sent next.
        const qsizetype before = device->messages().size();
        const qsizetype statesBefore = device->received<Message::StateUpdate>().size();

        // The warning gives the id's length rather than the id itself; the test fails if this
        // warning never appears.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"with an id of 200 characters"_qs));
        device->send(Message(
            Message::TriggerAction{QString(200, u'r'), QStringLiteral("hello"), std::nullopt}));
        // The StateUpdate answering this request marks the point by which any reply to the long-id
        // request would have arrived.
        device->send(Message(Message::RequestState{}));

        QVERIFY(device->waitForMessage<Message::StateUpdate>({}, statesBefore));
        // Exactly one new message, the StateUpdate, so nothing at all answered the long id.
        QCOMPARE(device->messages().size(), before + 1);
        QVERIFY(device->received<Message::ActionResult>().isEmpty());
        QVERIFY(device->received<Message::Error>().isEmpty());
        QVERIFY(!device->disconnected());

        // An id of exactly maxIdLength is still served, so the limit includes that length.
        device->send(Message(Message::TriggerAction{QString(DeviceText::maxIdLength, u'r'),
                                                    QStringLiteral("hello"), std::nullopt}));
        QVERIFY(device->waitForResult(QString(DeviceText::maxIdLength, u'r')));
    }
};

QUORVEL_GUILESS_TEST_MAIN(HostDeviceTextTest)
#include "HostDeviceTextTest.moc"
