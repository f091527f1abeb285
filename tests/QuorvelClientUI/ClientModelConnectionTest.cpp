/*
 * Drives ClientModel against a real TestHost on loopback and the keyring of the D-Bus sandbox. It
 * covers pairing, refused hellos, reconnecting, forgetting codes, the remembered host, leaving the
 * own host out, and search timing. init clears the client settings and the deck cache file, so
 * each test starts with no preferred host and no cached deck. Because the model works through the
 * event loop, positive checks poll with QTRY. Checks that something does not happen use qWaitFor
 * over a short window and expect it to time out. fakeHost gives hosts that are only listed, and
 * StatusLog records every status for tests that look at the whole history.
 */
#include "ClientTestSupport.h"
#include "QuorvelClientUI/DeckCache.h"
#include "TestEntry.h"

#include <QFile>
#include <QSignalSpy>

using namespace Quorvel;
using namespace Quorvel::ClientTest;
using Status = ClientModel::ConnectionStatus;

namespace {

// The id is the name plus the service suffix, so two fake hosts with different names are always
// distinct entries. Protocol version 2 matches the one the model sends in its hello.
DiscoveredHost fakeHost(const QString &name, std::optional<QString> hostID)
{
    DiscoveredHost host;
    host.name = name;
    host.id = name + "._quorvel._tcp.local.";
    // Nothing listens there: these hosts are only listed, never reached.
    host.endpoint = HostPortEndpoint{"127.0.0.1", 9};
    host.protocolVersion = 2;
    host.hostID = hostID;
    return host;
}

// A fresh upper-case UUID without braces, so each fake host gets its own host ID.
QString newID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Records every status the model goes through.
struct StatusLog {
    // The model is the context object, so the connection lasts as long as the model. Each
    // statusChanged appends the model's current status.
    explicit StatusLog(ClientModel &model)
    {
        QObject::connect(&model.session(), &HostSession::statusChanged, &model,
                         [this, &model] { statuses.append(model.session().status()); });
    }
    // True when any status recorded so far has the given kind.
    bool any(Status::Kind kind) const
    {
        return std::any_of(statuses.cbegin(), statuses.cend(),
                           [kind](const Status &s) { return s.kind() == kind; });
    }
    // Statuses in the order they were emitted.
    QList<Status> statuses;
};

} // namespace

// Finding and choosing hosts, connecting, pairing and reconnecting, against a real host link on
// loopback and the real keyring of the D-Bus sandbox.
class ClientModelConnectionTest : public QObject {
    Q_OBJECT

private slots:
    // Clearing the settings removes the preferred host and the last host name, and removing the
    // cache file removes the cached deck, which later tests compare against.
    void init()
    {
        openClientSettings()->clear();
        QFile::remove(DeckCache::defaultPath());
    }

    void pairsWithTheRightCodeAndShowsTheDeck()
    {
        TestHost host(firstCode(), sampleDeck(), uniqueHostName());
        // checkedAt is fixed so that the state the model receives can be compared exactly with
        // this one.
        ControlState fan;
        fan.id = "fan";
        fan.isOn = true;
        fan.checkedAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
        host.states = {fan};
        QVERIFY(host.start());
        ClientModel model("Remote", KeychainTokenStore(), true, fastTimings());

        model.connectTo(host.listing());
        // With no code stored, connecting stops at needsPairing without opening a link: the host
        // counts no connection, and the pairing watch starts waiting for a code.
        QTRY_COMPARE(model.session().status(), Status::needsPairing(host.listing(), std::nullopt));
        QVERIFY(model.pairingWatch().isActive());
        QCOMPARE(host.connectionCount, 0);

        // A badly formed code is refused at once. The status keeps the same host and now carries
        // the reason.
        QVERIFY(!model.submitPairingCode("ABC-123", host.listing()));
        QCOMPARE(model.session().status(),
                 Status::needsPairing(host.listing(), QString("That doesn't look like a pairing "
                                                              "code.")));

        // The code is typed in lower case and still accepted, so the case of typed letters doesn't
        // matter.
        QVERIFY(model.submitPairingCode(firstCode().displayText().toLower(), host.listing()));
        QTRY_COMPARE(model.session().status(), Status::connected(host.listing()));
        // The host's messages are taken in one after another, each as it is decoded: the deck
        // and the states may come a moment after the connection is made.
        QTRY_COMPARE(model.session().deck(), std::optional<Deck>(sampleDeck()));
        QCOMPARE(model.session().facts().hostInfo(), std::optional<HostInfo>(host.info));
        QTRY_COMPARE(model.session().hostStates().state("fan"), std::optional<ControlState>(fan));
        QVERIFY(model.session().facts().tlsSummary().has_value());
        QVERIFY(!model.pairingWatch().isActive());
        QVERIFY(model.session().canEditDeck());
        // After connecting, the host's name is remembered, the settings hold the name and the host
        // ID as preferred key, the deck is cached, and the keyring keeps the code under the host
        // ID.
        QCOMPARE(model.rememberedHostName(), std::optional<QString>(host.info.hostName));
        // The name and the deck are written at the next turns of the event loop, the deck aside.
        QTRY_COMPARE(openClientSettings()->value(ClientModel::lastHostNameKey).toString(),
                     host.info.hostName);
        QCOMPARE(openClientSettings()->value(ClientModel::preferredHostKeySetting).toString(),
                 host.hostID());
        QTRY_COMPARE(DeckCache().deck(), std::optional<Deck>(sampleDeck()));
        QCOMPARE(Keyring().read(host.hostID()), std::optional<PairingToken>(firstCode()));

        // The first message the host receives is the hello. With no editor key set it carries no
        // editor proof.
        const Message::Hello hello = *host.received.front().as<Message::Hello>();
        QCOMPARE(hello.clientName, "Remote");
        QCOMPARE(hello.protocolVersion, 2);
        QCOMPARE(hello.editorAuth, std::nullopt);
    }

    // The Keychain answers a save later; a host picked meanwhile is the user's newer choice and
    // must not be replaced by a connection to the host whose code was typed.
    void hostPickedWhileTheTypedCodeIsSavedStaysChosen()
    {
        TestHost typedFor(firstCode(), sampleDeck(), uniqueHostName());
        QVERIFY(typedFor.start());
        ClientModel model("Remote", KeychainTokenStore(), true, fastTimings());
        const DiscoveredHost picked = fakeHost(uniqueHostName() + " picked", newID());

        // The code is accepted while it is still being saved, and the connectTo that follows comes
        // before the save finishes. For 300 ms after that the typed-for host must see no
        // connection, and the status must stay on the picked host.
        QVERIFY(model.submitPairingCode(firstCode().displayText(), typedFor.listing()));
        model.connectTo(picked);
        QTRY_COMPARE(model.session().status(), Status::needsPairing(picked, std::nullopt));
        QTRY_COMPARE(Keyring().read(typedFor.hostID()), std::optional<PairingToken>(firstCode()));
        QVERIFY(!QTest::qWaitFor(
            [&] {
                return typedFor.connectionCount > 0 ||
                       model.session().status() != Status::needsPairing(picked, std::nullopt);
            },
            300));
    }

    // A view that retries the host its status names hands in a reference into the status, which
    // connecting replaces at once.
    void connectingToTheHostTheStatusNames()
    {
        ClientModel model("Remote", KeychainTokenStore(), true, fastTimings());
        const DiscoveredHost waiting = fakeHost(uniqueHostName(), newID());
        model.connectTo(waiting);
        QTRY_COMPARE(model.session().status(), Status::needsPairing(waiting, std::nullopt));

        // The host is passed as a reference into the current status. The model must copy it before
        // connecting replaces the status, or the preferred key and the new status would come from
        // a status that no longer exists.
        model.connectTo(*model.session().status().host());
        QCOMPARE(model.preferredHostKey(), waiting.hostID);
        QTRY_COMPARE(model.session().status(), Status::needsPairing(waiting, std::nullopt));
    }

    // The browser and the connection notify every assignment, also of none; the status only a
    // real change.
    void browserAndConnectionAlwaysNotify()
    {
        // Neither browsing nor connecting has started, yet stop and disconnect each notify once.
        // The status does not change, so it sends nothing.
        ClientModel model("Remote", KeychainTokenStore(), false, fastTimings());
        QSignalSpy browsing(&model.finder(), &HostFinder::browsingChanged);
        QSignalSpy connection(&model.session(), &HostSession::connectionChanged);
        QSignalSpy status(&model.session(), &HostSession::statusChanged);
        model.stop();
        model.disconnectFromHost();
        QCOMPARE(browsing.size(), 1);
        QCOMPARE(connection.size(), 1);
        QCOMPARE(status.size(), 0);
    }

    void helloCarriesTheEditorProofWhenAnEditorKeyIsSet()
    {
        TestHost host(firstCode(), sampleDeck(), uniqueHostName());
        QVERIFY(host.start());
        // The pairing code is stored beforehand and a second code is set as the editor key. The
        // hello carries both proofs, and they differ.
        QVERIFY(Keyring().save(firstCode(), host.hostID()));
        ClientModel model("Editor", KeychainTokenStore(), false, fastTimings());
        model.session().facts().setEditorKey(secondCode());
        model.connectTo(host.listing());
        QTRY_VERIFY(model.session().isConnected());
        const Message::Hello hello = *host.received.front().as<Message::Hello>();
        QVERIFY(hello.auth && hello.editorAuth);
        QVERIFY(*hello.auth != *hello.editorAuth);
        // This model neither caches the deck nor writes a preferred host.
        QVERIFY(DeckCache().deck() == std::nullopt);
        QVERIFY(!openClientSettings()->contains(ClientModel::preferredHostKeySetting));
    }

    // The TLS handshake proved the code the link was opened with; the hello must prove the same
    // code even when the Keychain has changed meanwhile.
    void helloProvesTheCodeTheLinkWasOpenedWith()
    {
        TestHost host(firstCode(), sampleDeck(), uniqueHostName());
        // Holding the challenges leaves a gap between the TLS handshake and the hello. During it
        // the test stores a different code; after release the link still connects, and the host
        // authenticates exactly once.
        host.holdChallenges = true;
        QVERIFY(host.start());
        Keyring keyring;
        QVERIFY(keyring.save(firstCode(), host.hostID()));
        ClientModel model("Remote", KeychainTokenStore(), true, fastTimings());
        model.connectTo(host.listing());
        QTRY_VERIFY(model.session().facts().tlsSummary().has_value());

        QVERIFY(keyring.save(secondCode(), host.hostID()));
        host.releaseChallenges();
        QTRY_VERIFY(model.session().isConnected());
        QCOMPARE(host.authenticated.size(), 1);
    }

    void wrongCodeAtHelloAsksForTheCodeAndWaitsForADifferentOne()
    {
        TestHost host(firstCode(), sampleDeck(), uniqueHostName());
        // A refusal as unauthorized with this reason is read as a wrong code: the model asks for a
        // code and names the host twice in its text.
        host.refuseHelloAsUnauthorized = "pairing code is missing or wrong";
        QVERIFY(host.start());
        Keyring keyring;
        QVERIFY(keyring.save(firstCode(), host.hostID()));
        ClientModel model("Remote", KeychainTokenStore(), true, fastTimings());
        model.finder().receiveHosts({host.listing()});

        const QString name = host.listing().name;
        QTRY_COMPARE(model.session().status(),
                     Status::needsPairing(host.listing(),
                                          name +
                                              " didn't accept the code. Check it in Quorvel's "
                                              "settings on " +
                                              name + " (This Computer → Pairing)."));
        QVERIFY(model.pairingWatch().isActive());
        // The watch reads the same, refused code again and again without reconnecting.
        QVERIFY(!QTest::qWaitFor([&] { return host.connectionCount > 1; }, 400));
        QCOMPARE(model.session().status().kind(), Status::Kind::needsPairing);

        // Once the host accepts hellos again with a new code and that code is saved, the watch
        // picks it up and connects without any call from the test.
        host.refuseHelloAsUnauthorized.reset();
        host.rotateCode(secondCode());
        QVERIFY(keyring.save(secondCode(), host.hostID()));
        QTRY_VERIFY(model.session().isConnected());
    }

    void otherRefusalOfTheHelloReconnectsInsteadOfAskingForACode()
    {
        TestHost host(firstCode(), sampleDeck(), uniqueHostName());
        // An unauthorized refusal for any other reason leads to reconnecting. The log shows
        // failures but never a request for a code, and at least two connections prove the retry.
        host.refuseHelloAsUnauthorized = "handshake timed out";
        QVERIFY(host.start());
        QVERIFY(Keyring().save(firstCode(), host.hostID()));
        ClientModel model("Remote", KeychainTokenStore(), true, fastTimings());
        StatusLog log(model);
        model.finder().receiveHosts({host.listing()});

        QTRY_VERIFY(host.connectionCount >= 2);
        QVERIFY(log.any(Status::Kind::failed));
        QVERIFY(!log.any(Status::Kind::needsPairing));

        host.refuseHelloAsUnauthorized.reset();
        QTRY_VERIFY(model.session().isConnected());
        QVERIFY(!log.any(Status::Kind::needsPairing));
    }

    void reconnectsAfterTheHostRestarts()
    {
        TestHost host(firstCode(), sampleDeck(), uniqueHostName());
        QVERIFY(host.start());
        QVERIFY(Keyring().save(firstCode(), host.hostID()));
        ClientModel model("Remote", KeychainTokenStore(), true, fastTimings());
        model.finder().receiveHosts({host.listing()});
        QTRY_VERIFY(model.session().isConnected());

        host.stop();
        QTRY_COMPARE(model.session().status().kind(), Status::Kind::failed);
        QVERIFY(model.marks().pendingControls().isEmpty());
        QVERIFY(host.start());
        QTRY_VERIFY(model.session().isConnected());
        QCOMPARE(model.session().deck(), std::optional<Deck>(sampleDeck()));
    }

    void closedLinkOfAnUnlistedHostWaitsForTheNextList()
    {
        // This host was connected to directly and was never listed. After a restart the model
        // stays on a failed "disconnected" status and makes no new connection for 300 ms; only
        // listing the host resumes it.
        TestHost host(firstCode(), sampleDeck(), uniqueHostName());
        QVERIFY(host.start());
        QVERIFY(Keyring().save(firstCode(), host.hostID()));
        ClientModel model("Remote", KeychainTokenStore(), true, fastTimings());
        model.connectTo(host.listing());
        QTRY_VERIFY(model.session().isConnected());

        host.stop();
        QVERIFY(host.start());
        QTRY_COMPARE(model.session().status(), Status::failed("disconnected"));
        QVERIFY(!QTest::qWaitFor([&] { return host.connectionCount > 1; }, 300));

        model.finder().receiveHosts({host.listing()});
        QTRY_VERIFY(model.session().isConnected());
    }

    void rotatedCodeAsksAgainAndTheWatchPicksUpTheNewCode()
    {
        TestHost host(firstCode(), sampleDeck(), uniqueHostName());
        QVERIFY(host.start());
        Keyring keyring;
        QVERIFY(keyring.save(firstCode(), host.hostID()));
        ClientModel model("Remote", KeychainTokenStore(), true, fastTimings());
        model.finder().receiveHosts({host.listing()});
        QTRY_VERIFY(model.session().isConnected());

        // The rotation makes the link log a failed handshake; declaring it as expected keeps the
        // test from reporting that warning.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("failed handshake"));
        host.rotateCode(secondCode());
        const QString name = host.listing().name;
        QTRY_COMPARE(
            model.session().status(),
            Status::needsPairing(host.listing(),
                                 name + " has a different pairing code. Enter the current one."));
        // Automatic reconnecting is off while the code is wrong.
        QVERIFY(!model.session().autoReconnect());
        // The refused code stays, unused, until a new code takes its place: the watch looks past
        // it, and the remote keeps asking.
        const int connectionsThen = host.connectionCount;
        QVERIFY(!QTest::qWaitFor([&] { return host.connectionCount > connectionsThen; }, 300));
        QCOMPARE(keyring.read(host.hostID()), std::optional(firstCode()));

        // Saving the new code is enough: the watch sees the change and the model connects again.
        QVERIFY(keyring.save(secondCode(), host.hostID()));
        QTRY_VERIFY(model.session().isConnected());
    }

    // A code kept in the file while this desktop had no keyring: the notice says where it is.
    // Pairing again puts the code in the keyring and takes the old one out of the file, and the
    // notice goes with the file's last code.
    void aCodeLeftInTheFileIsToldUntilThePairingMovesIt()
    {
        TestHost host(firstCode(), sampleDeck(), uniqueHostName());
        QVERIFY(host.start());
        const KeychainTokenStore tokens;
        // The code file starts empty, then holds the second code for this host; the test expects
        // write to return 0.
        QFile::remove(tokens.codeFile().path());
        QCOMPARE(tokens.codeFile().write(tokens.service(), host.hostID(), secondCode(),
                                         QStringLiteral("Quorvel: the old code")),
                 0);
        ClientModel model("Remote", tokens, true, fastTimings());
        // Said once the bus has said there is a keyring.
        QTRY_COMPARE(model.codes().fileNotice(),
                     QStringLiteral("Quorvel keeps pairing codes in the keyring. Codes it couldn't "
                                    "put there are in a file only you can read: "
                                    "~/.local/share/Quorvel/pairing-codes"));

        // Pairing with the first code stores it in the keyring and removes the old one from the
        // file. With no codes left in the file, the notice is gone.
        QVERIFY(model.submitPairingCode(firstCode().displayText(), host.listing()));
        QTRY_VERIFY(model.session().isConnected());
        QCOMPARE(tokens.codeFile().read(tokens.service(), host.hostID()), std::nullopt);
        QCOMPARE(Keyring().read(host.hostID()), std::optional(firstCode()));
        QCOMPARE(model.codes().fileNotice(), std::nullopt);
    }

    // The code of host A forgotten, and unpaired host B chosen: B is the host waited for, so
    // after a restart the texts name B, and A's last actions are no longer shown in its place.
    void theHostChosenLastIsTheOneTheTextsName()
    {
        // The block ends the first model's life, so the later model starts only from what was
        // stored: settings, the deck cache and the keyring.
        TestHost a(firstCode(), sampleDeck(), uniqueHostName() + " A");
        QVERIFY(a.start());
        QVERIFY(Keyring().save(firstCode(), a.hostID()));
        const DiscoveredHost b = fakeHost(uniqueHostName() + " B", newID());
        {
            ClientModel model("Remote", KeychainTokenStore(), true, fastTimings());
            model.connectTo(a.listing());
            QTRY_VERIFY(model.session().isConnected());
            QCOMPARE(model.rememberedHostName(), std::optional(a.info.hostName));
            QTRY_VERIFY(DeckCache().deck().has_value());
            // Forgetting A's code returns the model to idle before B is chosen, so B becomes the
            // host that is waited for.
            model.forgetPairingCode(a.listing());
            QTRY_COMPARE(model.session().status(), Status::idle());
            model.connectTo(b);
            QTRY_COMPARE(model.session().status(), Status::needsPairing(b, std::nullopt));
        }
        // Although only A is listed, the later model keeps waiting for B. B's name is the
        // remembered one, and A's cached deck is deleted and not shown.
        ClientModel later("Remote", KeychainTokenStore(), true, fastTimings());
        later.finder().receiveHosts({a.listing()});
        QCOMPARE(later.preferredHostKey(), b.hostID);
        QVERIFY(later.isWaitingForRememberedHost());
        QCOMPARE(later.rememberedHostName(), std::optional(b.name));
        QCOMPARE(DeckCache().deck(), std::nullopt);
        QVERIFY(!QFile::exists(DeckCache::defaultPath()));
        QCOMPARE(later.visibleDeck(), std::nullopt);
    }

    void versionRefusalStopsReconnecting()
    {
        TestHost host(firstCode(), sampleDeck(), uniqueHostName());
        // A version refusal ends in a failed status with the version text, sets the refusal flag
        // and stops retries for 300 ms. An explicit connectTo clears the flag at once and connects
        // after the host stops refusing.
        host.refuseVersion = true;
        QVERIFY(host.start());
        QVERIFY(Keyring().save(firstCode(), host.hostID()));
        ClientModel model("Remote", KeychainTokenStore(), true, fastTimings());
        model.finder().receiveHosts({host.listing()});

        const QString text = host.listing().name +
                             " runs a different version of Quorvel. Update both to the "
                             "latest version.";
        QTRY_COMPARE(model.session().status(), Status::failed(text));
        QVERIFY(model.session().facts().refusedForVersion());
        QVERIFY(!QTest::qWaitFor([&] { return host.connectionCount > 1; }, 300));
        QCOMPARE(model.session().status(), Status::failed(text));

        host.refuseVersion = false;
        model.connectTo(host.listing());
        QVERIFY(!model.session().facts().refusedForVersion());
        QTRY_VERIFY(model.session().isConnected());
    }

    void codeStoredUnderTheNameMovesToTheHostID()
    {
        TestHost host(firstCode(), sampleDeck(), uniqueHostName());
        QVERIFY(host.start());
        Keyring keyring;
        // The code is stored under the host's listed name. After connecting it is found again,
        // moved to the host ID and removed under the name.
        QVERIFY(keyring.save(firstCode(), host.listing().name));
        ClientModel model("Remote", KeychainTokenStore(), true, fastTimings());
        model.connectTo(host.listing());
        QTRY_VERIFY(model.session().isConnected());
        QTRY_COMPARE(keyring.read(host.listing().name), std::nullopt);
        QCOMPARE(keyring.read(host.hostID()), std::optional<PairingToken>(firstCode()));
    }

    void forgettingTheCodeDisconnects()
    {
        TestHost host(firstCode(), sampleDeck(), uniqueHostName());
        QVERIFY(host.start());
        Keyring keyring;
        QVERIFY(keyring.save(firstCode(), host.hostID()));
        ClientModel model("Remote", KeychainTokenStore(), true, fastTimings());
        model.connectTo(host.listing());
        QTRY_VERIFY(model.session().isConnected());

        // Forgetting the code disconnects to idle and clears the deck, the host info and the
        // keyring entry.
        model.forgetPairingCode(host.listing());
        QTRY_COMPARE(model.session().status(), Status::idle());
        QCOMPARE(model.session().deck(), std::nullopt);
        QCOMPARE(model.session().facts().hostInfo(), std::nullopt);
        QCOMPARE(keyring.read(host.hostID()), std::nullopt);
    }

    void aNewConnectionSupersedesTheOldOne()
    {
        TestHost first(firstCode(), sampleDeck("First"), uniqueHostName() + " 1");
        TestHost second(secondCode(), sampleDeck("Second"), uniqueHostName() + " 2");
        // The first host holds at the challenge while the second connects. Releasing the first
        // must not bring its deck in, so deckChanged fires once, for "Second".
        first.holdChallenges = true;
        QVERIFY(first.start());
        QVERIFY(second.start());
        Keyring keyring;
        QVERIFY(keyring.save(firstCode(), first.hostID()));
        QVERIFY(keyring.save(secondCode(), second.hostID()));
        ClientModel model("Remote", KeychainTokenStore(), true, fastTimings());
        QSignalSpy decks(&model.session(), &HostSession::deckChanged);

        model.connectTo(first.listing());
        QTRY_VERIFY(model.session().facts().tlsSummary().has_value());
        model.connectTo(second.listing());
        QTRY_VERIFY(model.session().isConnected());
        QCOMPARE(model.session().status(), Status::connected(second.listing()));
        QCOMPARE(model.session().deck()->deckName, "Second");
        first.releaseChallenges();
        QVERIFY(
            !QTest::qWaitFor([&] { return model.session().deck()->deckName != "Second"; }, 200));
        QCOMPARE(decks.size(), 1);
    }

    void ownHostIsLeftOut()
    {
        ClientModel model("Remote", KeychainTokenStore(), true, fastTimings());
        const QString ownID = newID();
        const DiscoveredHost a = fakeHost("A", newID());
        const DiscoveredHost own = fakeHost("Own", ownID);
        const DiscoveredHost plain = fakeHost("Plain", std::nullopt);
        // The excluded ID filters hosts but not foundHosts, and a host with no ID is always kept.
        // Setting the same exclusion twice signals only once, and clearing it lists every found
        // host again.
        model.finder().setExcludedHostID(ownID);
        model.finder().receiveHosts({a, own, plain});
        QCOMPARE(model.finder().foundHosts(), QList<DiscoveredHost>({a, own, plain}));
        QCOMPARE(model.finder().hosts(), QList<DiscoveredHost>({a, plain}));

        QSignalSpy changes(&model.finder(), &HostFinder::hostsChanged);
        model.finder().setExcludedHostID(a.hostID);
        QCOMPARE(model.finder().hosts(), QList<DiscoveredHost>({own, plain}));
        model.finder().setExcludedHostID(a.hostID);
        QCOMPARE(changes.size(), 1);
        model.finder().setExcludedHostID(std::nullopt);
        QCOMPARE(model.finder().hosts(), model.finder().foundHosts());
    }

    void firstListedHostIsChosenWithoutAPreferredOne()
    {
        ClientModel model("Remote", KeychainTokenStore(), true, fastTimings());
        const DiscoveredHost a = fakeHost(uniqueHostName() + " A", newID());
        const DiscoveredHost b = fakeHost(uniqueHostName() + " B", newID());
        // With no preferred host, the first listed host is chosen and becomes the preferred one.
        model.finder().receiveHosts({a, b});
        QTRY_COMPARE(model.session().status(), Status::needsPairing(a, std::nullopt));
        QCOMPARE(model.preferredHostKey(), a.hostID);
    }

    void preferredHostThatIsNotListedIsWaitedFor()
    {
        // "ELSEWHERE" matches none of the listed IDs, so the model reports the preferred host as
        // missing and stays idle without a single status change. The host that then arrives has
        // that name and no ID, and it is taken as the preferred one.
        openClientSettings()->setValue(ClientModel::preferredHostKeySetting, "ELSEWHERE");
        ClientModel model("Remote", KeychainTokenStore(), true, fastTimings());
        QSignalSpy statuses(&model.session(), &HostSession::statusChanged);
        model.finder().receiveHosts({fakeHost("A", newID()), fakeHost("B", std::nullopt)});
        QVERIFY(model.preferredHostIsMissing());
        QVERIFY(!QTest::qWaitFor([&] { return !statuses.isEmpty(); }, 200));
        QCOMPARE(model.session().status(), Status::idle());

        const DiscoveredHost usual = fakeHost("ELSEWHERE", std::nullopt);
        model.finder().receiveHosts({usual});
        QVERIFY(!model.preferredHostIsMissing());
        QTRY_COMPARE(model.session().status(), Status::needsPairing(usual, std::nullopt));
    }

    void searchTakingLongIsToldAndClearedByAHost()
    {
        // start begins browsing. The search is not called long at first, becomes long after a
        // short wait under the fast timings, and finding a host clears that at once. stop ends
        // browsing.
        ClientModel model("Remote", KeychainTokenStore(), false, fastTimings());
        model.start();
        QVERIFY(model.finder().isBrowsing());
        QVERIFY(!model.finder().searchIsTakingLong());
        QTRY_VERIFY(model.finder().searchIsTakingLong());
        model.finder().receiveHosts({fakeHost("A", newID())});
        QVERIFY(!model.finder().searchIsTakingLong());
        model.stop();
        QVERIFY(!model.finder().isBrowsing());
    }
};

QUORVEL_GUILESS_TEST_MAIN(ClientModelConnectionTest)
#include "ClientModelConnectionTest.moc"
