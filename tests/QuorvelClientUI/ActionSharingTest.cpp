/*
 * Runs action sharing end to end: a TestHost serves the sample deck, a ClientModel connects to it,
 * ActionSharing offers its controls through Knobwire discovery on a prefix fresh to each test, and
 * a KnobwireConsumer on its own session-bus connection finds the provider, reads states and
 * presses controls. Presses come back to the host as TriggerAction messages, which
 * Sharing::triggers picks out of what the host received. Tests connect before they share, where
 * they connect at all, and wait with QTRY macros, since discovery and the bus answer later.
 */
#include "QuorvelClientUI/ActionSharing.h"
#include "QuorvelClientUI/DeckCache.h"
#include "TestEntry.h"

#include "ClientTestSupport.h"

#include "Knobwire/KnobwireConsumer.h"

#include <QDBusConnection>
#include <QFile>

using namespace Quorvel;
using namespace Quorvel::ClientTest;

namespace {

// The name the provider is offered under; every consumer lookup below uses it.
const QString app = ActionSharing::defaultApp;

// Notification names no other test function uses, so nothing late from an earlier one arrives.
QString freshPrefix()
{
    // Counts across calls, so each call in the run gets a new number and so a new prefix.
    static int run = 0;
    return QStringLiteral("dev.knobwiretest.sharing%1").arg(++run);
}

// A consumer on a bus connection of its own, as another application would have one.
std::unique_ptr<Knobwire::KnobwireConsumer> makeConsumer(const QString &prefix)
{
    // QDBusConnection::connectToBus hands back the already open connection when a name is reused,
    // so every consumer needs a new name to get a connection of its own.
    static int connection = 0;
    const QDBusConnection bus = QDBusConnection::connectToBus(
        QDBusConnection::SessionBus, QStringLiteral("consumer%1").arg(++connection));
    auto consumer = std::make_unique<Knobwire::KnobwireConsumer>(
        "dev.test.zephlor", "Zephlor", std::nullopt,
        Knobwire::Discovery(prefix, Knobwire::NotificationCenter(bus)));
    consumer->start();
    return consumer;
}

// The detail follows the on state, and checkedAt is a fixed time so every run sends the same
// state.
ControlState sharedState(const QString &id, bool isOn)
{
    ControlState result;
    result.id = id;
    result.isOn = isOn;
    result.detail = isOn ? "running" : "stopped";
    result.checkedAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    return result;
}

// A remote connected to a host of its own, its actions offered on a private prefix.
struct Sharing {
    Sharing()
        : host(firstCode(), sampleDeck(), uniqueHostName()),
          model("Remote", KeychainTokenStore(), true, fastTimings()), prefix(freshPrefix())
    {
        // The fan starts on, which decides the desired state its press asks for in the first test.
        host.states = {sharedState("fan", true)};
    }

    // Fails early when the host won't start or the keyring won't store the code for the host's id;
    // otherwise it connects to the host's listing and waits up to answerLimitMs for the session.
    bool connect()
    {
        if (!host.start() || !Keyring().save(firstCode(), host.hostID()))
            return false;
        model.connectTo(host.listing());
        return QTest::qWaitFor([this] { return model.session().isConnected(); }, answerLimitMs);
    }

    // Each call makes a new ActionSharing on the same model and prefix, so it reads the stored
    // sharing choice as it stands at that moment.
    std::unique_ptr<ActionSharing> share()
    {
        return std::make_unique<ActionSharing>(model, Knobwire::Discovery(prefix));
    }

    // Keeps only the trigger messages, in the order the host received them.
    std::vector<Message::TriggerAction> triggers() const
    {
        std::vector<Message::TriggerAction> result;
        for (const Message &message : host.received) {
            if (const auto *trigger = message.as<Message::TriggerAction>())
                result.push_back(*trigger);
        }
        return result;
    }

    TestHost host;
    ClientModel model;
    QString prefix;
};

// True only once the provider has been found, is connected and lists exactly count controls.
bool connectedWithControls(const Knobwire::KnobwireConsumer &consumer, qsizetype count)
{
    const auto provider = consumer.provider(app);
    return provider && provider->isConnected && provider->controls.size() == count;
}

} // namespace

// The host's actions offered to a real consumer on the private session bus, whose presses run
// the actions on a real host link.
class ActionSharingTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Clearing the settings and the deck cache keeps a stored choice or a cached deck from one
        // test out of the next.
        openClientSettings()->clear();
        QFile::remove(DeckCache::defaultPath());
    }

    void consumerSeesOneControlPerActionAndItsPressRunsTheAction()
    {
        Sharing sharing;
        QVERIFY(sharing.connect());
        const auto offered = sharing.share();
        QVERIFY(offered->isEnabled());
        const auto consumer = makeConsumer(sharing.prefix);
        QTRY_VERIFY(connectedWithControls(*consumer, 3));
        QTRY_COMPARE(offered->users(), QStringList{"Zephlor"});
        QCOMPARE(offered->statusText(), "In use by Zephlor.");

        const Knobwire::Control fan = *consumer->provider(app)->control("fan");
        QCOMPARE(fan.on, std::optional<bool>(true));
        QCOMPARE(fan.text, std::optional<QString>("running"));
        QCOMPARE(fan.group, std::optional<QString>("Studio"));

        // Only the call with true reaches the host: after both calls there is one trigger, for the
        // lamp, with no desired state.
        QVERIFY(consumer->press(app, "lamp", true));
        QVERIFY(consumer->press(app, "lamp", false));
        QTRY_COMPARE(sharing.triggers().size(), size_t(1));
        QCOMPARE(sharing.triggers().at(0).controlID, "lamp");
        QCOMPARE(sharing.triggers().at(0).desiredState, std::nullopt);
        // The notice names the control by its title from the deck.
        QTRY_COMPARE(sharing.model.marks().lastNotice(), std::optional<QString>("Desk Lamp: done"));

        // A switch that is on is turned off; a readout has nothing to run.
        QVERIFY(consumer->press(app, "fan", true));
        // The fan was reported on, so its press asks for off.
        QTRY_COMPARE(sharing.triggers().size(), size_t(2));
        QCOMPARE(sharing.triggers().at(1).desiredState, std::optional<bool>(false));
        consumer->press(app, "temp", true);
        // The lamp press arriving as the third trigger shows the press on temp sent nothing.
        QVERIFY(consumer->press(app, "lamp", true));
        QTRY_COMPARE(sharing.triggers().size(), size_t(3));
        QCOMPARE(sharing.triggers().at(2).controlID, "lamp");
    }

    // With no reported state, a switch's press asks for on.
    void switchWithoutAKnownStateIsTurnedOn()
    {
        Sharing sharing;
        sharing.host.states.clear();
        QVERIFY(sharing.connect());
        const auto offered = sharing.share();
        const auto consumer = makeConsumer(sharing.prefix);
        QTRY_VERIFY(connectedWithControls(*consumer, 3));
        QVERIFY(consumer->press(app, "fan", true));
        QTRY_COMPARE(sharing.triggers().size(), size_t(1));
        QCOMPARE(sharing.triggers().at(0).desiredState, std::optional<bool>(true));
    }

    void droppedLinkKeepsTheControlsAndSaysTheHostIsNotConnected()
    {
        Sharing sharing;
        QVERIFY(sharing.connect());
        const auto offered = sharing.share();
        const auto consumer = makeConsumer(sharing.prefix);
        QTRY_VERIFY(connectedWithControls(*consumer, 3));

        // Once the host stops, every control stays listed but its text says the host isn't
        // connected, and the switch reads as off.
        sharing.host.stop();
        const QString text = sharing.host.info.hostName + " isn't connected";
        QTRY_COMPARE(consumer->provider(app)->control("lamp")->text, std::optional<QString>(text));
        QTRY_COMPARE(consumer->provider(app)->control("fan")->on, std::optional<bool>(false));
        QCOMPARE(consumer->provider(app)->control("temp")->text, std::optional<QString>(text));
        QCOMPARE(consumer->provider(app)->controls.size(), 3);

        // Presses while the host is away go nowhere.
        QVERIFY(consumer->press(app, "lamp", true));
        // Waits 200 ms and expects no notice to appear.
        QVERIFY(
            !QTest::qWaitFor([&] { return sharing.model.marks().lastNotice().has_value(); }, 200));
    }

    void changedDeckReplacesTheControls()
    {
        Sharing sharing;
        QVERIFY(sharing.connect());
        const auto offered = sharing.share();
        const auto consumer = makeConsumer(sharing.prefix);
        QTRY_VERIFY(connectedWithControls(*consumer, 3));

        // The lamp is the deck's first control, so renaming it and broadcasting the deck must
        // reach the consumer as a new name.
        Deck renamed = sampleDeck();
        renamed.controls[0].title = "Reading Lamp";
        sharing.host.broadcast(Message(renamed));
        QTRY_COMPARE(consumer->provider(app)->control("lamp")->name, "Reading Lamp");
    }

    void turningSharingOffAndOnMakesANewProvider()
    {
        Sharing sharing;
        QVERIFY(sharing.connect());
        const auto offered = sharing.share();
        const auto consumer = makeConsumer(sharing.prefix);
        QTRY_VERIFY(connectedWithControls(*consumer, 3));
        QTRY_COMPARE(offered->users().size(), 1);

        // Turning sharing off drops the provider and its users, stores false and disconnects the
        // consumer; turning it on stores true and offers the three controls again.
        offered->setEnabled(false);
        QCOMPARE(offered->provider(), nullptr);
        QVERIFY(offered->users().isEmpty());
        QCOMPARE(offered->statusText(), "Your actions aren't offered to other apps.");
        QCOMPARE(openClientSettings()->value(ActionSharing::shareActionsKey).toBool(), false);
        QTRY_VERIFY(!consumer->provider(app)->isConnected);

        offered->setEnabled(true);
        QVERIFY(offered->provider());
        QCOMPARE(openClientSettings()->value(ActionSharing::shareActionsKey).toBool(), true);
        QTRY_VERIFY(connectedWithControls(*consumer, 3));
    }

    void storedChoiceIsKept()
    {
        Sharing sharing;
        // No connect here: only the stored value decides whether sharing starts on.
        openClientSettings()->setValue(ActionSharing::shareActionsKey, false);
        const auto hidden = sharing.share();
        QVERIFY(!hidden->isEnabled());
        QCOMPARE(hidden->provider(), nullptr);

        // Sharing lets other programs run the host's actions: a value that is not understood
        // keeps them hidden, and stays as it was.
        openClientSettings()->setValue(ActionSharing::shareActionsKey, "maybe");
        const auto unsure = sharing.share();
        QVERIFY(!unsure->isEnabled());
        QCOMPARE(unsure->provider(), nullptr);
        QCOMPARE(openClientSettings()->value(ActionSharing::shareActionsKey).toString(), "maybe");

        // Never chosen: offered.
        openClientSettings()->remove(ActionSharing::shareActionsKey);
        const auto offered = sharing.share();
        QVERIFY(offered->isEnabled());
        QVERIFY(offered->provider());
        // Neither a live nor a cached deck: nothing to offer.
        QVERIFY(offered->provider()->controls().isEmpty());
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in this .cpp file.
QUORVEL_GUILESS_TEST_MAIN(ActionSharingTest)
#include "ActionSharingTest.moc"
