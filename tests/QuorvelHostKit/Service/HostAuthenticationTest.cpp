/*
 * Tests pairing and the rules the host applies to each connection. Each test connects simulated
 * devices and completes, fails or breaks the challenge-and-hello handshake. It then checks what
 * the device received and the door's sets of connected, authenticated, pending and editor clients,
 * along with the status file and the activity log. Further tests cover the cap on paired devices,
 * state requests, messages a device must not send, the deck-editing setting and the network
 * recheck that may restart the listener.
 */
#include "HostTestSupport.h"
#include "TestEntry.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <vector>

using namespace Quorvel;
using namespace Quorvel::HostTest;

namespace {

// Every command of the switch succeeds, so its check reports it on; the lamp state tests below
// rely on that.
Deck buttonAndSwitchDeck()
{
    return Deck{QStringLiteral("Desk"),
                {shellButton(QStringLiteral("hello"), QStringLiteral("echo hi")),
                 shellToggle(QStringLiteral("lamp"), QStringLiteral("true"), QStringLiteral("true"),
                             QStringLiteral("true"))}};
}

// Returns the first error received, or a default-constructed one when there is none, so a
// comparison fails instead of reading an empty list.
Message::Error errorOf(const Device &device)
{
    const QList<Message::Error> errors = device.received<Message::Error>();
    return errors.isEmpty() ? Message::Error{} : errors.first();
}

// True once any state update received so far mentions the lamp.
bool knowsLamp(const Device &device)
{
    for (const Message::StateUpdate &update : device.received<Message::StateUpdate>()) {
        for (const ControlState &state : update.states) {
            if (state.id == QStringLiteral("lamp")) {
                return true;
            }
        }
    }
    return false;
}

// The kinds of the messages the device got, in order.
QList<Message::Kind> kinds(const Device &device)
{
    QList<Message::Kind> found;
    for (const Message &message : device.messages()) {
        found.append(message.kind());
    }
    return found;
}

} // namespace

class HostAuthenticationTest : public QObject {
    Q_OBJECT

private slots:
    void pairedDeviceGetsInfoDeckAndStates();
    void wrongProofIsRefusedAndClosed_data();
    void wrongProofIsRefusedAndClosed();
    void otherProtocolVersionIsRefused_data();
    void otherProtocolVersionIsRefused();
    void messageBeforeHelloIsRefusedAndClosed();
    void secondHelloIsRefusedAndClosed();
    void editorProofMakesLocalEditor_data();
    void editorProofMakesLocalEditor();
    void disconnectForgetsTheClient_data();
    void disconnectForgetsTheClient();
    void deviceBeyondThePairedCapIsNeverConnected();
    void requestStateAnswersOnlyTheAsker();
    void hostMessagesFromDeviceAreIgnored();
    void catalogNeedsEditingRights();
    void editingSettingTellsEachDeviceItsRights();
    void editingSettingChangedOnDiskReachesTheDevices();
    void recheckKeepsPairedDevicesConnected();
};

void HostAuthenticationTest::pairedDeviceGetsInfoDeckAndStates()
{
    TestHost host(buttonAndSwitchDeck());
    auto device = host.connect(QStringLiteral("Kitchen iPad"));
    QVERIFY(device);
    // Pairs with the host's own code, so the handshake succeeds.
    QVERIFY(device->pair(TestHost::code()));

    using Kind = Message::Kind;
    // The first four messages come in a fixed order: challenge, host info, deck and then the
    // states.
    QCOMPARE(kinds(*device).mid(0, 4),
             (QList<Kind>{Kind::challenge, Kind::hostInfo, Kind::deck, Kind::stateUpdate}));
    const HostInfo info = device->received<HostInfo>().first();
    QCOMPARE(info.hostName, host.coordinator().hostName());
    // A device without the editor key gets no editing rights while the setting is off.
    QVERIFY(!info.deckEditingAllowed);
    QCOMPARE(device->received<Deck>().first(), buttonAndSwitchDeck());

    HostCoordinator &coordinator = host.coordinator();
    QCOMPARE(coordinator.door().authenticatedClients().size(), 1);
    QVERIFY(coordinator.door().localEditors().isEmpty());
    // The challenge nonce is consumed once the hello succeeds.
    QVERIFY(coordinator.door().clients().pendingNonces().isEmpty());
    QCOMPARE(coordinator.door().connectedClientNames(),
             QStringList{QStringLiteral("Kitchen iPad")});
    // The status file on disk counts the paired client.
    QCOMPARE(statusFile().value(QStringLiteral("clients")).toInt(), 1);
    const HostActivity entry = coordinator.activityLog().entries().first();
    QCOMPARE(entry.summary, QStringLiteral("Connected"));
    QCOMPARE(entry.device, QStringLiteral("Kitchen iPad"));
    QCOMPARE(entry.outcome, HostActivity::Outcome::info);
    QVERIFY(!device->disconnected());
}

void HostAuthenticationTest::wrongProofIsRefusedAndClosed_data()
{
    QTest::addColumn<bool>("withProof");
    QTest::newRow("wrong proof") << true;
    QTest::newRow("no proof") << false;
}

void HostAuthenticationTest::wrongProofIsRefusedAndClosed()
{
    QFETCH(bool, withProof);
    TestHost host(buttonAndSwitchDeck());
    auto device = host.connect();
    QVERIFY(device);
    const std::optional<QString> nonce = device->waitForChallenge();
    QVERIFY(nonce);
    // A newly generated token's proof over the same nonce stands in for a wrong code.
    const PairingToken otherCode = PairingToken::generate();
    QTest::ignoreMessage(QtInfoMsg, "Rejected client 'Phone': bad or missing pairing response");
    device->hello(withProof ? std::optional(otherCode.proof(*nonce)) : std::nullopt);

    QVERIFY(waitFor([&] { return device->disconnected(); }));
    QCOMPARE(errorOf(*device),
             (Message::Error{Message::ErrorCode::unauthorized,
                             QStringLiteral("pairing code is missing or wrong")}));
    QVERIFY(device->received<HostInfo>().isEmpty());
    QVERIFY(device->received<Deck>().isEmpty());
    const HostActivity entry = host.coordinator().activityLog().entries().first();
    QCOMPARE(entry.summary, QStringLiteral("Refused: wrong or missing pairing code"));
    QCOMPARE(entry.outcome, HostActivity::Outcome::failed);
    // The pending nonce is dropped once the refused connection has closed, which happens after the
    // error is sent.
    QVERIFY(waitFor([&] { return host.coordinator().door().clients().pendingNonces().isEmpty(); }));
    QVERIFY(host.coordinator().door().authenticatedClients().isEmpty());
}

void HostAuthenticationTest::otherProtocolVersionIsRefused_data()
{
    QTest::addColumn<qint64>("version");
    QTest::newRow("older") << qint64(1);
    QTest::newRow("newer") << qint64(3);
}

void HostAuthenticationTest::otherProtocolVersionIsRefused()
{
    QFETCH(qint64, version);
    TestHost host(buttonAndSwitchDeck());
    auto device = host.connect();
    QVERIFY(device);
    const std::optional<QString> nonce = device->waitForChallenge();
    QVERIFY(nonce);
    // The proof is correct and only the protocol version is wrong; the rows use the versions on
    // either side of the host's version 2.
    device->hello(TestHost::code().proof(*nonce), std::nullopt, version);

    QVERIFY(waitFor([&] { return device->disconnected(); }));
    QCOMPARE(errorOf(*device),
             (Message::Error{Message::ErrorCode::versionMismatch,
                             QStringLiteral("host speaks v2, client sent v%1").arg(version)}));
    const HostActivity entry = host.coordinator().activityLog().entries().first();
    QCOMPARE(entry.summary, QStringLiteral("Refused: a different version of Quorvel"));
    QCOMPARE(entry.detail,
             QStringLiteral("This host speaks version 2, the device version %1.").arg(version));
    QVERIFY(host.coordinator().door().authenticatedClients().isEmpty());
}

void HostAuthenticationTest::messageBeforeHelloIsRefusedAndClosed()
{
    TestHost host(buttonAndSwitchDeck());
    auto device = host.connect();
    QVERIFY(device);
    QVERIFY(device->waitForChallenge());
    QTest::ignoreMessage(QtInfoMsg, "Dropping message from unauthenticated client");
    // A trigger sent before any hello is refused, the connection is closed, and the action never
    // runs.
    device->send(Message(
        Message::TriggerAction{QStringLiteral("r1"), QStringLiteral("hello"), std::nullopt}));

    QVERIFY(waitFor([&] { return device->disconnected(); }));
    QCOMPARE(errorOf(*device), (Message::Error{Message::ErrorCode::unauthorized,
                                               QStringLiteral("pair this device first")}));
    QVERIFY(device->received<Message::ActionResult>().isEmpty());
    QVERIFY(host.coordinator().activityLog().lastLog().isEmpty());
}

void HostAuthenticationTest::secondHelloIsRefusedAndClosed()
{
    TestHost host(buttonAndSwitchDeck());
    auto device = host.pairedDevice();
    QVERIFY(device);
    // Reuses the nonce from the first handshake; the repeated hello gets the same pairing error,
    // and the already paired connection is dropped as well.
    const QString nonce = device->received<Message::Challenge>().first().nonce;
    device->hello(TestHost::code().proof(nonce));

    QVERIFY(waitFor([&] { return device->disconnected(); }));
    QCOMPARE(errorOf(*device).message, QStringLiteral("pairing code is missing or wrong"));
    QVERIFY(waitFor([&] { return host.coordinator().door().authenticatedClients().isEmpty(); }));
    QVERIFY(host.coordinator().door().connectedClients().isEmpty());
}

void HostAuthenticationTest::editorProofMakesLocalEditor_data()
{
    QTest::addColumn<bool>("rightKey");
    QTest::newRow("editor key") << true;
    QTest::newRow("wrong editor key") << false;
}

void HostAuthenticationTest::editorProofMakesLocalEditor()
{
    QFETCH(bool, rightKey);
    TestHost host(buttonAndSwitchDeck());
    auto device = host.connect();
    QVERIFY(device);
    const std::optional<QString> nonce = device->waitForChallenge();
    QVERIFY(nonce);
    const PairingToken editorKey =
        rightKey ? host.coordinator().door().editorKey() : PairingToken::generate();
    // The second proof, made with the editor key over the same nonce, decides whether the device
    // becomes a local editor.
    device->hello(TestHost::code().proof(*nonce), editorKey.proof(*nonce));

    const std::optional<HostInfo> info = device->waitForMessage<HostInfo>();
    QVERIFY(info);
    QCOMPARE(info->deckEditingAllowed, rightKey);
    // A wrong editor key still pairs the device, only without editing rights and without any
    // error.
    QCOMPARE(host.coordinator().door().localEditors().size(), rightKey ? 1 : 0);
    QCOMPARE(host.coordinator().door().authenticatedClients().size(), 1);
    // Editor rights come from the key alone and leave the global editing setting off.
    QVERIFY(!host.coordinator().editingSetting().allowed());
    QVERIFY(device->received<Message::Error>().isEmpty());
}

void HostAuthenticationTest::disconnectForgetsTheClient_data()
{
    QTest::addColumn<bool>("hostStops");
    QTest::newRow("the devices go") << false;
    // Quit: the server dropped its connections without a word to the door, and the status file
    // said `clients: 1` beside `listener: stopped`.
    QTest::newRow("the host stops") << true;
}

void HostAuthenticationTest::disconnectForgetsTheClient()
{
    QFETCH(bool, hostStops);
    TestHost host(buttonAndSwitchDeck());
    // Passing true pairs this device as a local editor, while "Waiting" stays unpaired and keeps
    // one pending nonce.
    auto device = host.pairedDevice(QStringLiteral("Phone"), true);
    QVERIFY(device);
    auto waiting = host.connect(QStringLiteral("Waiting"));
    QVERIFY(waiting && waiting->waitForChallenge());
    HostCoordinator &coordinator = host.coordinator();
    QCOMPARE(coordinator.door().localEditors().size(), 1);
    QCOMPARE(coordinator.door().clients().pendingNonces().size(), 1);
    QCOMPARE(statusFile().value(QStringLiteral("clients")).toInt(), 1);

    if (hostStops) {
        coordinator.stop();
        QCOMPARE(statusFile().value(QStringLiteral("listener")).toString(),
                 QStringLiteral("stopped"));
    } else {
        device.reset();
        waiting.reset();
    }
    // Whether the devices leave or the host stops, all four client sets must end up empty.
    QVERIFY(waitFor([&] {
        return coordinator.door().connectedClients().isEmpty() &&
               coordinator.door().authenticatedClients().isEmpty() &&
               coordinator.door().localEditors().isEmpty() &&
               coordinator.door().clients().pendingNonces().isEmpty();
    }));
    QVERIFY(waitFor([] { return statusFile().value(QStringLiteral("clients")).toInt() == 0; }));
}

void HostAuthenticationTest::deviceBeyondThePairedCapIsNeverConnected()
{
    TestHost host(buttonAndSwitchDeck());
    HostCoordinator &coordinator = host.coordinator();
    // The most devices the host ever counted as connected, however briefly.
    qsizetype mostConnected = 0;
    // Records the largest connected count seen on every change, so even a brief count over the cap
    // would show up.
    QObject::connect(&coordinator.door(), &HostDoor::connectedClientsChanged, &coordinator, [&] {
        mostConnected = std::max(mostConnected, coordinator.door().connectedClients().size());
    });
    std::vector<std::unique_ptr<Device>> devices;
    // Fills every paired slot; the expected log text below assumes the cap is 64.
    for (int i = 0; i < HostServer::maxPairedLinks; ++i) {
        devices.push_back(host.pairedDevice(QStringLiteral("Device %1").arg(i)));
        QVERIFY(devices.back());
    }

    auto extra = host.connect(QStringLiteral("Extra"));
    QVERIFY(extra);
    const std::optional<QString> nonce = extra->waitForChallenge();
    QVERIFY(nonce);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral(
                             "Refusing client .*: 64 paired devices are already connected")));
    // The extra device's proof is correct, and it is still refused only because the cap is
    // reached.
    extra->hello(TestHost::code().proof(*nonce));
    QVERIFY(waitFor([&] { return extra->disconnected(); }));
    QCOMPARE(errorOf(*extra), (Message::Error{Message::ErrorCode::unauthorized,
                                              QStringLiteral("too many devices are connected")}));
    QVERIFY(extra->received<HostInfo>().isEmpty());
    QVERIFY(waitFor([&] { return coordinator.door().clients().pendingNonces().isEmpty(); }));
    // The count never rose past the cap, even for a moment.
    QCOMPARE(mostConnected, HostServer::maxPairedLinks);
    QCOMPARE(coordinator.door().authenticatedClients().size(), HostServer::maxPairedLinks);
    QCOMPARE(coordinator.door().connectedClientNames().size(), HostServer::maxPairedLinks);
    QVERIFY(!coordinator.door().connectedClientNames().contains(QStringLiteral("Extra")));
    QCOMPARE(statusFile().value(QStringLiteral("clients")).toInt(), HostServer::maxPairedLinks);
    // The refused device left no activity entry under its name.
    for (const HostActivity &entry : coordinator.activityLog().entries())
        QVERIFY2(entry.device != QStringLiteral("Extra"), qPrintable(entry.summary));

    // A paired device leaving makes room for the next one.
    devices.front().reset();
    QVERIFY(waitFor([&] {
        return coordinator.door().authenticatedClients().size() == HostServer::maxPairedLinks - 1;
    }));
    auto next = host.pairedDevice(QStringLiteral("Next"));
    QVERIFY(next);
    QVERIFY(next->received<Message::Error>().isEmpty());
    QVERIFY(coordinator.door().connectedClientNames().contains(QStringLiteral("Next")));
    QCOMPARE(coordinator.activityLog().entries().first().device, QStringLiteral("Next"));
    QCOMPARE(coordinator.activityLog().entries().first().summary, QStringLiteral("Connected"));
    // After the replacement the status file reports the full cap again.
    QCOMPARE(statusFile().value(QStringLiteral("clients")).toInt(), HostServer::maxPairedLinks);
}

void HostAuthenticationTest::requestStateAnswersOnlyTheAsker()
{
    TestHost host(buttonAndSwitchDeck());
    auto asker = host.pairedDevice(QStringLiteral("Asker"));
    auto other = host.pairedDevice(QStringLiteral("Other"));
    QVERIFY(asker && other);
    // The switch's first poll has told everyone its state; from here on states stay put.
    QVERIFY(waitFor([&] { return knowsLamp(*asker) && knowsLamp(*other); }));
    const qsizetype askerBefore = asker->received<Message::StateUpdate>().size();
    const qsizetype otherBefore = other->received<Message::StateUpdate>().size();

    asker->send(Message(Message::RequestState{}));
    // Waits for a state update beyond the askerBefore updates the asker already holds.
    const auto answer = asker->waitForMessage<Message::StateUpdate>({}, askerBefore);
    QVERIFY(answer);
    // The button has no state to report, so the answer holds only the lamp.
    QCOMPARE(answer->states.size(), size_t(1));
    QCOMPARE(answer->states.front().id, QStringLiteral("lamp"));
    QCOMPARE(answer->states.front().isOn, std::optional<bool>(true));
    // A request of the other device is answered after anything sent for the asker's.
    other->send(Message(Message::RequestState{}));
    QVERIFY(other->waitForMessage<Message::StateUpdate>({}, otherBefore));
    // Exactly one new update for the other device shows that the asker's answer was not sent to
    // it.
    QCOMPARE(other->received<Message::StateUpdate>().size(), otherBefore + 1);
}

void HostAuthenticationTest::hostMessagesFromDeviceAreIgnored()
{
    TestHost host(buttonAndSwitchDeck());
    auto device = host.pairedDevice();
    QVERIFY(device);
    const size_t before = device->messages().size();
    // The deck file's bytes are kept to show later that nothing touched it.
    const QByteArray deckBytes = readFile(host.deckPath());

    // These three messages are ones only a host sends; the device sends them to check that the
    // host ignores them.
    device->send(Message(Deck{QStringLiteral("Hijack"), {}}));
    device->send(Message(Message::Error{QStringLiteral("boom"), QStringLiteral("boom")}));
    device->send(Message(Message::ActionResult{"r", "hello", true, QStringLiteral("fake")}));
    device->send(Message(
        Message::TriggerAction{QStringLiteral("r2"), QStringLiteral("hello"), std::nullopt}));

    // Only the run of the last message is answered; the others get no reply at all.
    QVERIFY(device->waitForResult(QStringLiteral("r2")));
    // Everything after the snapshot is a state update or the single answer to r2.
    for (size_t i = before; i < device->messages().size(); ++i) {
        const Message::Kind kind = device->messages().at(i).kind();
        QVERIFY(kind == Message::Kind::stateUpdate || kind == Message::Kind::actionResult);
    }
    QCOMPARE(device->received<Message::ActionResult>().size(), 1);
    QVERIFY(!device->disconnected());
    // The deck is unchanged both in memory and on disk.
    QCOMPARE(host.coordinator().deckInForce().deck(), buttonAndSwitchDeck());
    QCOMPARE(readFile(host.deckPath()), deckBytes);
}

void HostAuthenticationTest::catalogNeedsEditingRights()
{
    TestHost host(buttonAndSwitchDeck());
    auto device = host.pairedDevice();
    auto editor = host.pairedDevice(QStringLiteral("This computer"), true);
    QVERIFY(device && editor);

    // A plain device is refused the catalog while editing is off, but it stays connected.
    device->send(Message(Message::RequestCatalog{}));
    const auto refusal = device->waitForMessage<Message::Error>();
    QVERIFY(refusal);
    QCOMPARE(refusal->code, Message::ErrorCode::deckEditingDisabled);
    QCOMPARE(refusal->message,
             QStringLiteral("Editing actions from other devices is turned off on %1.")
                 .arg(host.coordinator().hostName()));
    QVERIFY(!device->disconnected());

    // The local editor gets the catalog even with the setting off.
    editor->send(Message(Message::RequestCatalog{}));
    QVERIFY(editor->waitForMessage<HostCatalog>());

    // A change of the setting made outside counts at the next request.
    TestHost::writeEditingSetting(true);
    device->send(Message(Message::RequestCatalog{}));
    QVERIFY(device->waitForMessage<HostCatalog>());
    QVERIFY(host.coordinator().editingSetting().allowed());
    // Still one error in total: the request made after the setting changed was served.
    QCOMPARE(device->received<Message::Error>().size(), 1);
}

void HostAuthenticationTest::editingSettingTellsEachDeviceItsRights()
{
    TestHost host(buttonAndSwitchDeck());
    auto device = host.pairedDevice();
    auto editor = host.pairedDevice(QStringLiteral("This computer"), true);
    auto waiting = host.connect(QStringLiteral("Waiting"));
    QVERIFY(device && editor && waiting && waiting->waitForChallenge());
    HostCoordinator &coordinator = host.coordinator();

    // The same value again still tells every paired device.
    coordinator.editingSetting().setAllowed(false);
    // The second HostInfo is the one sent for this change; the first came at pairing.
    QVERIFY(waitFor([&] { return device->received<HostInfo>().size() == 2; }));
    QVERIFY(!device->received<HostInfo>().last().deckEditingAllowed);
    QVERIFY(waitFor([&] { return editor->received<HostInfo>().size() == 2; }));
    // The editor is still told it may edit, since its right comes from the editor key.
    QVERIFY(editor->received<HostInfo>().last().deckEditingAllowed);

    coordinator.editingSetting().setAllowed(true);
    QVERIFY(waitFor([&] { return device->received<HostInfo>().size() == 3; }));
    QVERIFY(device->received<HostInfo>().last().deckEditingAllowed);
    // A device that has not paired hears nothing; its next message is its refusal.
    waiting->send(Message(Message::RequestState{}));
    QVERIFY(waitFor([&] { return waiting->disconnected(); }));
    QVERIFY(waiting->received<HostInfo>().isEmpty());
}

// A user who turns remote editing on in the settings file (as the view-only banner's command does)
// finds the open editor editable without reconnecting: the host notices the file as it notices its
// deck file, and tells the connected devices their new rights.
void HostAuthenticationTest::editingSettingChangedOnDiskReachesTheDevices()
{
    TestHost host(buttonAndSwitchDeck());
    auto device = host.pairedDevice();
    QVERIFY(device);
    QVERIFY(!host.coordinator().editingSetting().allowed());
    // Checks only the latest HostInfo the device received.
    const auto toldAllowed = [&device](bool allowed) {
        const QList<HostInfo> told = device->received<HostInfo>();
        return !told.isEmpty() && told.last().deckEditingAllowed == allowed;
    };
    QVERIFY(toldAllowed(false));
    TestHost::writeEditingSetting(true);
    QVERIFY(waitFor([&] { return toldAllowed(true); }));
    QVERIFY(host.coordinator().editingSetting().allowed());
    TestHost::writeEditingSetting(false);
    QVERIFY(waitFor([&] { return toldAllowed(false); }));
    QVERIFY(!host.coordinator().editingSetting().allowed());
}

void HostAuthenticationTest::recheckKeepsPairedDevicesConnected()
{
    TestHost host(buttonAndSwitchDeck());
    auto device = host.pairedDevice();
    QVERIFY(device);
    HostCoordinator &coordinator = host.coordinator();
    // The port is kept so the end of the test can confirm a restart binds the same port again.
    const quint16 port = *coordinator.port();
    LocalNetworkMonitor *monitor = coordinator.localNetwork().monitor();
    QVERIFY(monitor);

    // A restart is due, but a paired device evidently reaches the host: advertise again only.
    QTest::ignoreMessage(QtInfoMsg,
                         QRegularExpression("advertising again instead of restarting the "
                                            "listener.*\\(attempt 4\\)"));
    // Emitting the signal directly simulates the monitor asking for a recheck at attempt 4.
    emit monitor->recheckDue(4);
    const qsizetype before = device->received<Message::StateUpdate>().size();
    // A served state request proves the paired connection survived the recheck.
    device->send(Message(Message::RequestState{}));
    QVERIFY(device->waitForMessage<Message::StateUpdate>({}, before));
    QVERIFY(!device->disconnected());
    QCOMPARE(coordinator.door().authenticatedClients().size(), 1);

    // Without paired devices the listener is made anew, which drops waiting connections.
    device.reset();
    QVERIFY(waitFor([&] { return coordinator.door().authenticatedClients().isEmpty(); }));
    auto waiting = host.connect();
    QVERIFY(waiting && waiting->waitForChallenge());
    QTest::ignoreMessage(QtInfoMsg, "Still not discoverable; restarting listener (attempt 8)");
    // With only an unpaired connection waiting, the attempt-8 recheck restarts the listener,
    // closing that connection.
    emit monitor->recheckDue(8);
    QVERIFY(waitFor([&] { return waiting->disconnected(); }));
    QVERIFY(
        waitFor([&] { return coordinator.listenerStatus().text().startsWith("listening on :"); }));
    // The restarted listener uses the same port as before.
    QCOMPARE(*coordinator.port(), port);
}

QUORVEL_GUILESS_TEST_MAIN(HostAuthenticationTest)
#include "HostAuthenticationTest.moc"
