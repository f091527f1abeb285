#include "QuorvelHostKit/Service/HostCoordinator.h"
#include "TestEntry.h"

#include "HostTestSupport.h"
#include "LogCapture.h"
#include "ModelBuilders.h"
#include "Platform/Files/SettingsFile.h"
#include "QuorvelCore/Model/CanonicalText.h"
#include "QuorvelCore/Model/WireCodec.h"
#include "QuorvelHostKit/Service/DeckStore.h"
#include "QuorvelHostKit/Service/HostDisplayName.h"
#include "QuorvelHostKit/Service/HostTokenStore.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <memory>

#include <cstdio>

using namespace std::chrono_literals;
using namespace Quorvel;
using namespace Quorvel::TestModel;
using Quorvel::HostTest::Device;
using Quorvel::HostTest::statusFile;
using Quorvel::TestFiles::writeByRename;

namespace {

// Far beyond what a loopback handshake takes on a quiet machine; only a fault runs into them.
constexpr auto handshakeLimit = 60s;
constexpr int waitMs = 60000;

const QString hostCode = QStringLiteral("ABCD-EFGH-JKMN-PQRS-TUVW-XYZ2");

// Quick watcher timings so that outside edits show within a fraction of a second.
const DeckWatcher::Timings quickWatcher{50ms, 200ms};

Deck buttonDeck(const QString &name, const QString &id)
{
    Control control;
    control.id = id;
    control.title = id;
    control.type = ControlType::button;
    control.action = shellAction("true");
    return Deck{name, {control}};
}

QByteArray encoded(const Deck &deck)
{
    return *WireCodec::prettyEncoder(true).encode(deck);
}

// Answers the host's name lookup only when the test says so, or never.
class HeldHostNames : public HostNameLookup {
public:
    void prettyName(QObject *context, std::function<void(QString)> answer) override
    {
        m_context = context;
        m_answer = std::move(answer);
    }
    bool asked() const { return bool(m_answer); }
    void answer(const QString &name)
    {
        if (m_context)
            std::exchange(m_answer, {})(name);
    }

private:
    QPointer<QObject> m_context;
    std::function<void(QString)> m_answer;
};

// A deck of buttons "a0", "a1"...
Deck buttonsDeck(const QString &name, int actions)
{
    Deck deck{name, {}};
    for (int i = 0; i < actions; ++i)
        deck.controls.push_back(buttonDeck(name, u'a' + QString::number(i)).controls.front());
    return deck;
}

QString settingsPath()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "Quorvel", "Quorvel").fileName();
}

} // namespace

class HostCoordinatorTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void outsideEditReachesPairedDevice();
    void invalidEditIsShownAndNotSent();
    void editThatRemovesAnActionDropsItsState();
    void deckPutInForceGrowsWithItsSize_data();
    void deckPutInForceGrowsWithItsSize();
    void ownSaveIsNotAnOutsideEdit();
    void stopEndsListenerAndKeepsActivity();
    void startSpeaksOnlyOfThisSystem();
    void listenerReportOnItsWayAtStopLeavesStopped();
    void listenerReportsShowInStatus_data();
    void listenerReportsShowInStatus();
    void editSeenAsTheHostStopsIsNotApplied();
    void unreadableDeckFileIsShownAtCreation();
    void deckFileTooLargeToSendIsRefusedUnread_data();
    void deckFileTooLargeToSendIsRefusedUnread();
    void deckEditingSettingFollowsOutsideChanges();
    void editingValueNotUnderstoodIsOffAndLeftAlone_data();
    void editingValueNotUnderstoodIsOffAndLeftAlone();
    void ownSettingsWritesAreNoOutsideEdits();
    void settingsFileThatCantBeReadWhileHostingIsKeptAsideUnread_data();
    void settingsFileThatCantBeReadWhileHostingIsKeptAsideUnread();
    void keepAwakeWhileStoppedOnlyStores();
    void rotatingTheCodeForgetsDevices();
    void activityKeepsNewestTwoHundred();
    void hostTakesItsNameWhenItComes_data();
    void hostTakesItsNameWhenItComes();

private:
    std::unique_ptr<HostCoordinator> startedCoordinator();
    // Connects a device and pairs it through its hello; what the host welcomed it with is
    // forgotten, so the device shows only what came afterwards.
    std::unique_ptr<Device> pairedDevice(HostCoordinator &coordinator);
    // The normalisations it took to put in force, the way named, a deck of `actions` buttons
    // that holds every action of the deck before it, each with a known state.
    std::optional<quint64> textsNormalisedPuttingInForce(const QString &way, int actions);

    std::unique_ptr<QTemporaryDir> m_deckDir;
    QString m_deckPath;
    // Where started coordinators advertise and look for themselves.
    Quorvel::Testing::FakeServiceNetwork m_network;
};

void HostCoordinatorTest::init()
{
    QDir(HostTokenStore::folderPath()).removeRecursively();
    QFile::remove(settingsPath());
    m_deckDir = std::make_unique<QTemporaryDir>();
    m_deckPath = m_deckDir->filePath("deck.json");
    qputenv("QUORVEL_DECK", m_deckPath.toUtf8());
    qputenv("QUORVEL_TOKEN", hostCode.toUtf8());
}

void HostCoordinatorTest::cleanup()
{
    qunsetenv("QUORVEL_DECK");
    qunsetenv("QUORVEL_TOKEN");
}

void HostCoordinatorTest::hostTakesItsNameWhenItComes_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");
    const QString known = hostDisplayName();
    QTest::newRow("before the start") << "before" << QStringLiteral("Den") << "Den";
    QTest::newRow("after the advertisement") << "after" << QStringLiteral("Den") << "Den";
    QTest::newRow("padded") << "after" << QStringLiteral("  Den\t") << "Den";
    QTest::newRow("none set") << "after" << QString() << known;
    QTest::newRow("never") << "never" << QString() << known;
}

// The name the user gave this computer is looked up without waiting: the host starts under the
// name it knows and advertises and reports the given one as soon as it comes.
void HostCoordinatorTest::hostTakesItsNameWhenItComes()
{
    QFETCH(QString, when);
    QFETCH(QString, given);
    QFETCH(QString, expected);
    HeldHostNames names;
    HostCoordinator::Options options;
    options.discovery = &m_network;
    options.hostNames = &names;
    HostCoordinator coordinator(options);
    QVERIFY(names.asked());
    QCOMPARE(coordinator.hostName(), hostDisplayName());
    if (when == QLatin1String("before"))
        names.answer(given);
    coordinator.start();
    // The host goes on without the name: it listens and advertises what it knows meanwhile.
    QTRY_VERIFY(coordinator.port().has_value());
    QTRY_COMPARE(m_network.advertised().size(), 1);
    if (when == QLatin1String("after")) {
        QCOMPARE(m_network.advertised().constFirst().name, hostDisplayName());
        names.answer(given);
    }
    QCOMPARE(coordinator.hostName(), expected);
    QTRY_COMPARE(m_network.advertised().constFirst().name, expected);
    QTRY_COMPARE(statusFile().value("host_name").toString(), expected);
    QVERIFY(coordinator.diagnosticsText().contains("Name: " + expected));
    coordinator.stop();
}

std::unique_ptr<HostCoordinator> HostCoordinatorTest::startedCoordinator()
{
    HostCoordinator::Options options;
    options.deckWatcher = quickWatcher;
    options.discovery = &m_network;
    auto coordinator = std::make_unique<HostCoordinator>(options);
    // The host's own handshake limits are for peers on a network; a sanitized build on a busy
    // machine takes longer than them to finish a loopback handshake.
    coordinator->server().transportTimeout = handshakeLimit;
    coordinator->server().handshakeTimeout = handshakeLimit;
    coordinator->start();
    return coordinator;
}

std::unique_ptr<Device> HostCoordinatorTest::pairedDevice(HostCoordinator &coordinator)
{
    [&] { QTRY_VERIFY(coordinator.port().has_value()); }();
    const PairingToken code = *PairingToken::parse(hostCode);
    auto device = std::make_unique<Device>(*coordinator.port(), code);
    const auto challenged = [&] { return !device->received<Message::Challenge>().isEmpty(); };
    [&] { QTRY_VERIFY_WITH_TIMEOUT(challenged(), waitMs); }();
    [&] { QVERIFY(device->pair(code)); }();
    device->forget();
    return device;
}

void HostCoordinatorTest::outsideEditReachesPairedDevice()
{
    const Deck first = buttonDeck("First", "one");
    QVERIFY(writeByRename(m_deckPath, encoded(first)));
    auto coordinator = startedCoordinator();
    QCOMPARE(coordinator->deckInForce().deck(), first);
    QTRY_VERIFY(coordinator->listenerStatus().text().startsWith("listening on :"));
    QCOMPARE(coordinator->listenerStatus().text(),
             QStringLiteral("listening on :%1").arg(*coordinator->port()));
    QTRY_COMPARE(statusFile().value("listener").toString(), coordinator->listenerStatus().text());
    QCOMPARE(statusFile().value("port").toInt(), int(*coordinator->port()));
    QVERIFY(!statusFile().contains("deck_problem"));
    // The sandbox's own mDNS daemon lets the host see its advertisement.
    QTRY_COMPARE_WITH_TIMEOUT(coordinator->localNetwork().status(),
                              LocalNetworkMonitor::Status::discoverable, 10000);
    QTRY_COMPARE(statusFile().value("local_network").toString(), QStringLiteral("discoverable"));

    auto device = pairedDevice(*coordinator);
    QVERIFY(!device->disconnected());
    // The device's pairing has its own entries; the edit adds one.
    const qsizetype pairingEntries = coordinator->activityLog().entries().size();
    const Deck second = buttonDeck("Second", "two");
    QSignalSpy deckChanges(&coordinator->deckInForce(), &HostDeckInForce::deckChanged);
    QVERIFY(writeByRename(m_deckPath, encoded(second)));

    QTRY_COMPARE(device->received<Deck>(), QList<Deck>{second});
    QTRY_VERIFY(!device->received<Message::StateUpdate>().isEmpty());
    QCOMPARE(coordinator->deckInForce().deck(), second);
    QCOMPARE(deckChanges.count(), 1);
    QCOMPARE(coordinator->activityLog().entries().size(), pairingEntries + 1);
    QCOMPARE(coordinator->activityLog().entries().first().summary,
             QStringLiteral("The actions file was edited"));
    QCOMPARE(coordinator->activityLog().entries().first().outcome, HostActivity::Outcome::ok);
    QCOMPARE(coordinator->activityLog().entries().first().device, QStringLiteral("This Computer"));
    QVERIFY(coordinator->diagnosticsText().contains("Listener: " +
                                                    coordinator->listenerStatus().text()));
}

void HostCoordinatorTest::invalidEditIsShownAndNotSent()
{
    QVERIFY(writeByRename(m_deckPath, encoded(buttonDeck("First", "one"))));
    auto coordinator = startedCoordinator();
    auto device = pairedDevice(*coordinator);

    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Ignoring invalid deck.json: .*"));
    QVERIFY(writeByRename(m_deckPath, R"({"deck_name": "Broken"})"));
    QTRY_VERIFY(coordinator->deckInForce().problem().has_value());
    const QString problem = *coordinator->deckInForce().problem();
    QCOMPARE(problem, QStringLiteral("deck.json isn't valid: missing \"controls\""));
    QCOMPARE(coordinator->deckInForce().deck(), buttonDeck("First", "one"));
    const HostActivity entry = coordinator->activityLog().entries().first();
    QCOMPARE(entry.summary, QStringLiteral("The actions file was edited, but not applied"));
    QCOMPARE(entry.outcome, HostActivity::Outcome::failed);
    QCOMPARE(entry.detail, problem);
    QCOMPARE(statusFile().value("deck_problem").toString(), problem);
    QVERIFY(coordinator->diagnosticsText().contains("Actions file problem: " + problem));

    // The next valid edit is the first deck the device receives, and it clears the problem.
    const Deck fixed = buttonDeck("Fixed", "two");
    QVERIFY(writeByRename(m_deckPath, encoded(fixed)));
    QTRY_COMPARE(device->received<Deck>(), QList<Deck>{fixed});
    QVERIFY(!coordinator->deckInForce().problem().has_value());
    QTRY_VERIFY(!statusFile().contains("deck_problem"));
}

void HostCoordinatorTest::editThatRemovesAnActionDropsItsState()
{
    Deck deck = buttonDeck("Lamps", "kept");
    Control lamp;
    lamp.id = "lamp";
    lamp.title = "Lamp";
    lamp.type = ControlType::toggle;
    lamp.onAction = shellAction("true");
    lamp.offAction = lamp.onAction;
    lamp.statusCheck =
        StatusCheck{StatusCheck::Kind::shellExitCode, "true", std::nullopt, std::nullopt};
    deck.controls.push_back(lamp);
    QVERIFY(writeByRename(m_deckPath, encoded(deck)));
    auto coordinator = startedCoordinator();
    QTRY_VERIFY(coordinator->deckInForce().latestStates().contains("lamp"));
    QCOMPARE(coordinator->deckInForce().latestStates().value("lamp").isOn,
             std::optional<bool>(true));

    QVERIFY(writeByRename(m_deckPath, encoded(buttonDeck("Lamps", "kept"))));
    QTRY_COMPARE(coordinator->deckInForce().deck().controls.size(), size_t(1));
    QVERIFY(!coordinator->deckInForce().latestStates().contains("lamp"));
}

std::optional<quint64> HostCoordinatorTest::textsNormalisedPuttingInForce(const QString &way,
                                                                          int actions)
{
    const Deck before = buttonsDeck("Before", actions);
    if (!writeByRename(m_deckPath, encoded(before)))
        return std::nullopt;
    HostTest::TestHost::writeEditingSetting(true);
    auto coordinator = startedCoordinator();
    std::unique_ptr<Device> device;
    if (way == "device") {
        device = pairedDevice(*coordinator);
        if (QTest::currentTestFailed())
            return std::nullopt;
    }
    QList<ControlState> states;
    for (const Control &control : before.controls)
        states.append(ControlState{control.id, true, std::nullopt, false, {}});
    HostDeckInForce &inForce = coordinator->deckInForce();
    inForce.takeStates(states);
    // The same actions under another name.
    const Deck after{QStringLiteral("After"), before.controls};
    QSignalSpy applied(&inForce, &HostDeckInForce::applied);
    const quint64 start = canonicalTextsMade();
    if (way == "device")
        device->send(Message(Message::UpdateDeck{QStringLiteral("save"), after}));
    else
        inForce.takeFileEdit(encoded(after));
    if (!HostTest::waitFor([&applied] { return applied.count() == 1; }))
        return std::nullopt;
    const quint64 made = canonicalTextsMade() - start;
    if (inForce.latestStates().size() != actions || inForce.deck().deckName != after.deckName)
        return std::nullopt;
    return made;
}

void HostCoordinatorTest::deckPutInForceGrowsWithItsSize_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("an edit of the deck file") << "file";
    QTest::newRow("a deck saved by a device") << "device";
}

// Every state of a kept action stays; looking each up normalised both ids of every comparison,
// which made a deck of 7,000 actions hold the host for seconds. Counted, not timed: twice the
// actions take at most about twice the normalisations.
void HostCoordinatorTest::deckPutInForceGrowsWithItsSize()
{
    QFETCH(QString, way);
    constexpr int fewer = 300;
    const std::optional<quint64> small = textsNormalisedPuttingInForce(way, fewer);
    QVERIFY(small && *small > 0);
    init();
    const std::optional<quint64> large = textsNormalisedPuttingInForce(way, 2 * fewer);
    QVERIFY(large);
    QVERIFY2(double(*large) <= 2.2 * double(*small),
             qPrintable(QStringLiteral("%1 actions: %2 normalisations, %3 actions: %4")
                            .arg(fewer)
                            .arg(*small)
                            .arg(2 * fewer)
                            .arg(*large)));
}

void HostCoordinatorTest::ownSaveIsNotAnOutsideEdit()
{
    QVERIFY(writeByRename(m_deckPath, encoded(buttonDeck("First", "one"))));
    auto coordinator = startedCoordinator();
    QSignalSpy checks(coordinator->deckFile().watcher(), &DeckWatcher::checked);
    const Deck saved = buttonDeck("Saved", "two");
    QString error;
    const auto bytes = coordinator->deckFile().save(saved, "Phone", &error);
    QVERIFY2(bytes, qPrintable(error));
    QFile file(m_deckPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), *bytes);
    QCOMPARE(QDir(DeckStore::historyFolderPath()).entryList(QDir::Files).size(), 1);
    // The folder event's check and two polls have all read the saved bytes by now.
    QTRY_VERIFY(checks.count() >= 3);
    QVERIFY(coordinator->activityLog().entries().isEmpty());
    QCOMPARE(coordinator->deckInForce().deck(), buttonDeck("First", "one"));
}

void HostCoordinatorTest::stopEndsListenerAndKeepsActivity()
{
    auto coordinator = startedCoordinator();
    // Its pairing is the one entry of the activity.
    auto device = pairedDevice(*coordinator);
    QVERIFY(coordinator->deckFile().watcher());
    QVERIFY(coordinator->localNetwork().monitor());

    coordinator->stop();
    QVERIFY(!coordinator->running());
    QVERIFY(!coordinator->deckFile().watcher());
    QVERIFY(!coordinator->localNetwork().monitor());
    QCOMPARE(coordinator->listenerStatus().text(), QStringLiteral("stopped"));
    QCOMPARE(statusFile().value("listener").toString(), QStringLiteral("stopped"));
    QCOMPARE(coordinator->activityLog().entries().size(), 1);
    QTRY_VERIFY(device->disconnected());
    QVERIFY(QFile::exists(m_deckPath));
}

void HostCoordinatorTest::startSpeaksOnlyOfThisSystem()
{
    LogCapture log;
    auto coordinator = startedCoordinator();
    QTRY_VERIFY(coordinator->port().has_value());
    coordinator->rotatePairingCode();
    for (const QString &line : log.lines())
        QVERIFY2(!line.contains(QStringLiteral("iCloud")), qPrintable(line));
    // Readers of the status file still find both keys, with the only value they have here.
    QTRY_COMPARE(statusFile().value("pairing_in_keychain_group"), QJsonValue(false));
    QCOMPARE(statusFile().value("icloud_signed_in"), QJsonValue(false));
}

void HostCoordinatorTest::listenerReportOnItsWayAtStopLeavesStopped()
{
    auto coordinator = startedCoordinator();
    QTRY_VERIFY(coordinator->listenerStatus().text().startsWith("listening on :"));

    // The listener tells its state just before hosting is turned off; the coordinator hears of
    // it only afterwards.
    coordinator->server().onStateChanged(ListenerState::ready());
    coordinator->stop();
    QCoreApplication::sendPostedEvents(coordinator.get(), QEvent::MetaCall);
    QCOMPARE(coordinator->listenerStatus().text(), QStringLiteral("stopped"));
    QCOMPARE(statusFile().value("listener").toString(), QStringLiteral("stopped"));
}

void HostCoordinatorTest::listenerReportsShowInStatus_data()
{
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("status");
    // "%1" stands for the listener's port.
    QTest::newRow("ready") << true << QString() << "listening on :%1";
    QTest::newRow("failed") << false << "Address in use"
                            << "failed: Address in use";
}

void HostCoordinatorTest::listenerReportsShowInStatus()
{
    QFETCH(bool, ready);
    QFETCH(QString, error);
    QFETCH(QString, status);
    auto coordinator = startedCoordinator();
    QTRY_VERIFY(coordinator->listenerStatus().text().startsWith("listening on :"));
    QFile::remove(HostTokenStore::folderPath() + "/status.json");

    coordinator->server().onStateChanged(ready ? ListenerState::ready()
                                               : ListenerState::failed(error));
    const QString expected = status.contains("%1") ? status.arg(*coordinator->port()) : status;
    // Written even when the text stays as it was.
    QTRY_COMPARE(statusFile().value("listener").toString(), expected);
    QCOMPARE(coordinator->listenerStatus().text(), expected);
}

void HostCoordinatorTest::editSeenAsTheHostStopsIsNotApplied()
{
    const Deck first = buttonDeck("First", "one");
    QVERIFY(writeByRename(m_deckPath, encoded(first)));
    auto coordinator = startedCoordinator();
    HostCoordinator *host = coordinator.get();
    // Nothing checks the file between this edit and the connection below, so the first check
    // that ends after it is the one that reports the edit; hosting is turned off right then.
    QVERIFY(writeByRename(m_deckPath, encoded(buttonDeck("Second", "two"))));
    QObject::connect(coordinator->deckFile().watcher(), &DeckWatcher::checked, host, [host] {
        if (host->running()) {
            host->stop();
        }
    });
    QTRY_VERIFY(!coordinator->running());
    QCoreApplication::sendPostedEvents(host, QEvent::MetaCall);

    QCOMPARE(coordinator->deckInForce().deck(), first);
    QVERIFY(coordinator->activityLog().entries().isEmpty());
}

void HostCoordinatorTest::unreadableDeckFileIsShownAtCreation()
{
    QVERIFY(QDir().mkpath(m_deckPath));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("can't read deck.json: .*"));
    HostCoordinator coordinator;
    QCOMPARE(coordinator.deckInForce().deck(), Deck::sample());
    QVERIFY(coordinator.deckInForce().problem().has_value());
    QVERIFY(coordinator.deckInForce().problem()->startsWith("can't read deck.json: "));
    QVERIFY(coordinator.diagnosticsText().contains("Actions file problem: " +
                                                   *coordinator.deckInForce().problem()));
    QVERIFY(QFileInfo(m_deckPath).isDir());
}

void HostCoordinatorTest::deckFileTooLargeToSendIsRefusedUnread_data()
{
    QTest::addColumn<bool>("atStart");
    QTest::newRow("there at the start") << true;
    QTest::newRow("put there while hosting") << false;
}

// A deck file far larger than any deck a device can be sent is turned away by its size, at the
// start and when it replaces the deck while hosting: the host says why, keeps its deck and
// never reads the file.
void HostCoordinatorTest::deckFileTooLargeToSendIsRefusedUnread()
{
    QFETCH(bool, atStart);
    constexpr qint64 size = 232794560;
    const QString expected =
        "deck.json is 232794560 bytes, larger than any deck a device can be sent (a deck file "
        "holds at most 16777216 bytes), so it was not read. Remove some actions or shorten "
        "their texts.";
    const Deck first = buttonDeck("First", "one");
    // Made beside the deck file and renamed over it, so that no check sees it half made.
    const QString beside = m_deckDir->filePath("huge");
    QVERIFY(TestFiles::writeSparseFile(beside, size));
    QVERIFY(writeByRename(m_deckPath, encoded(first)));
    const auto putInPlace = [&] {
        return ::rename(QFile::encodeName(beside).constData(),
                        QFile::encodeName(m_deckPath).constData()) == 0;
    };
    if (atStart)
        QVERIFY(putInPlace());
    const qint64 readBefore = TestFiles::bytesReadByThisProcess();

    LogCapture log;
    auto coordinator = startedCoordinator();
    QTRY_VERIFY(coordinator->port().has_value());
    if (!atStart) {
        QCOMPARE(coordinator->deckInForce().deck(), first);
        QVERIFY(putInPlace());
    }
    QTRY_COMPARE(coordinator->deckInForce().problem(), std::optional<QString>(expected));
    QCOMPARE(coordinator->deckInForce().deck(), atStart ? Deck::sample() : first);
    QTRY_COMPARE(statusFile().value("deck_problem").toString(), expected);
    if (atStart) {
        // The start told it; the watcher, which finds the same file, tells nothing more.
        QSignalSpy checks(coordinator->deckFile().watcher(), &DeckWatcher::checked);
        QTRY_VERIFY(checks.count() >= 2);
        QVERIFY(coordinator->activityLog().entries().isEmpty());
    } else {
        const HostActivity entry = coordinator->activityLog().entries().first();
        QCOMPARE(entry.summary, QStringLiteral("The actions file was edited, but not applied"));
        QCOMPARE(entry.detail, expected);
    }
    QCOMPARE(log.lines().filter(u"232794560"_qs).size(), 1);
    QVERIFY(TestFiles::bytesReadByThisProcess() - readBefore < size / 4);
    QCOMPARE(QFileInfo(m_deckPath).size(), size);
}

void HostCoordinatorTest::deckEditingSettingFollowsOutsideChanges()
{
    auto coordinator = startedCoordinator();
    QVERIFY(!coordinator->editingSetting().allowed());
    QSignalSpy changes(&coordinator->editingSetting(), &HostEditingSetting::allowedChanged);

    coordinator->editingSetting().setAllowed(true);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(
        QSettings(settingsPath(), QSettings::IniFormat).value("allowRemoteDeckEditing").toBool(),
        true);
    QCOMPARE(statusFile().value("deck_editing_allowed").toBool(), true);
    QCOMPARE(coordinator->hostInfo(QUuid::createUuid()).deckEditingAllowed, true);

    // Assigning the same value notifies no one but still writes the status file.
    QFile::remove(HostTokenStore::folderPath() + "/status.json");
    coordinator->editingSetting().setAllowed(true);
    QCOMPARE(changes.count(), 1);
    QVERIFY(statusFile().contains("deck_editing_allowed"));

    {
        QSettings outside(settingsPath(), QSettings::IniFormat);
        outside.setValue("allowRemoteDeckEditing", false);
    }
    coordinator->writeStatusFile();
    QCOMPARE(statusFile().value("deck_editing_allowed").toBool(), false);
    QVERIFY(coordinator->editingSetting().allowed());
    coordinator->editingSetting().reload();
    QVERIFY(!coordinator->editingSetting().allowed());
    QCOMPARE(changes.count(), 2);
    coordinator->editingSetting().reload();
    QCOMPARE(changes.count(), 2);
}

void HostCoordinatorTest::editingValueNotUnderstoodIsOffAndLeftAlone_data()
{
    QTest::addColumn<bool>("allowedBefore");
    QTest::addColumn<QByteArray>("value");
    // Qt's own reading took each of these as true.
    QTest::newRow("off, while off") << false << QByteArray("off");
    QTest::newRow("no, while off") << false << QByteArray("no");
    QTest::newRow("maybe, while allowed") << true << QByteArray("maybe");
}

// A hand edit the host does not understand grants nothing, and the host leaves it in the file.
void HostCoordinatorTest::editingValueNotUnderstoodIsOffAndLeftAlone()
{
    QFETCH(bool, allowedBefore);
    QFETCH(QByteArray, value);
    auto coordinator = startedCoordinator();
    coordinator->editingSetting().setAllowed(allowedBefore);
    QSignalSpy changes(&coordinator->editingSetting(), &HostEditingSetting::allowedChanged);

    const QByteArray text = "[General]\nallowRemoteDeckEditing=" + value + "\n";
    QVERIFY(writeByRename(settingsPath(), text));
    LogCapture log;
    coordinator->editingSetting().reload();
    QVERIFY(!coordinator->editingSetting().allowed());
    QCOMPARE(changes.count(), allowedBefore ? 1 : 0);
    QVERIFY(!coordinator->hostInfo(QUuid::createUuid()).deckEditingAllowed);
    QCOMPARE(statusFile().value("deck_editing_allowed").toBool(), false);
    QVERIFY(log.mentions("allowRemoteDeckEditing holds \"" + QString::fromLatin1(value) + '"'));
    coordinator->editingSetting().reload();
    QCOMPARE(TestFiles::readFile(settingsPath()), text);
}

// The program writes its settings file for many reasons while it hosts (the remote's roles and
// deck, approvals, its own switches); none of those is an edit from outside, and the watcher of
// the file says nothing of them. An edit from outside is still seen.
void HostCoordinatorTest::ownSettingsWritesAreNoOutsideEdits()
{
    QVERIFY(!QFile::exists(settingsPath()));
    LogCapture log;
    auto coordinator = startedCoordinator();
    QTRY_VERIFY(coordinator->port().has_value());
    QSignalSpy checks(coordinator->editingSetting().watcher(), &DeckWatcher::checked);
    SettingsFile::open()->setValue("Quorvel.remote.example", "a value of the remote's");
    coordinator->editingSetting().setAllowed(false);
    QTRY_VERIFY(checks.count() >= 3);
    QVERIFY2(!log.mentions("Quorvel.ini changed on disk"), qPrintable(log.lines().join('\n')));

    {
        QSettings outside(settingsPath(), QSettings::IniFormat);
        outside.setValue("allowRemoteDeckEditing", true);
    }
    QTRY_VERIFY(coordinator->editingSetting().allowed());
    QCOMPARE(log.lines().filter("Quorvel.ini changed on disk").size(), 1);
}

void HostCoordinatorTest::settingsFileThatCantBeReadWhileHostingIsKeptAsideUnread_data()
{
    QTest::addColumn<QString>("form");
    // Before, the watcher of the editing setting read the file with no limit at every change
    // and poll: a link to /dev/zero held the program for minutes and took gigabytes.
    QTest::newRow("a link to a device") << QStringLiteral("device");
    QTest::newRow("a sparse file of 2 GiB") << QStringLiteral("huge");
    QTest::newRow("a named pipe with a writer") << QStringLiteral("pipe");
}

// The settings file replaced by something that can't be read as it stands while the host runs
// (renamed over it, as `ln -sf /dev/zero Quorvel.ini.t && mv -T Quorvel.ini.t Quorvel.ini`
// does): it is never read, it is kept aside once and said so, editing counts as off, and the
// host goes on answering.
void HostCoordinatorTest::settingsFileThatCantBeReadWhileHostingIsKeptAsideUnread()
{
    QFETCH(QString, form);
    if (form == QLatin1String("device") && ::geteuid() != 0)
        QSKIP("devices are made by root alone");
    auto coordinator = startedCoordinator();
    QTRY_VERIFY(coordinator->port().has_value());
    // The deck's first checks, which read the list of running programs, are in before what the
    // host reads is counted.
    const Deck &deck = coordinator->deckInForce().deck();
    const auto checked = std::count_if(deck.controls.cbegin(), deck.controls.cend(),
                                       [](const Control &control) { return control.statusCheck; });
    QTRY_COMPARE_WITH_TIMEOUT(coordinator->deckInForce().latestStates().size(), checked, 30000);
    coordinator->editingSetting().setAllowed(true);
    QSignalSpy checks(coordinator->editingSetting().watcher(), &DeckWatcher::checked);

    QTemporaryDir elsewhere;
    const QString beside = settingsPath() + QStringLiteral(".t");
    const QByteArray besideName = QFile::encodeName(beside);
    int writer = -1;
    if (form == QLatin1String("device")) {
        const QString device = elsewhere.filePath(QStringLiteral("zero"));
        QVERIFY(TestFiles::makeZeroDevice(device));
        QVERIFY(QFile::link(device, beside));
    } else if (form == QLatin1String("huge")) {
        QVERIFY(TestFiles::writeSparseFile(beside, qint64(2) << 30));
    } else {
        QCOMPARE(::mkfifo(besideName.constData(), 0600), 0);
        writer = ::open(besideName.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(writer >= 0);
        const QByteArray bytes(4096, 'x');
        QCOMPARE(::write(writer, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    }
    const auto keptAside = [] {
        return QDir(QFileInfo(settingsPath()).path())
            .entryList({QStringLiteral("Quorvel.ini.unusable-*")},
                       QDir::AllEntries | QDir::System | QDir::Hidden);
    };
    const QStringList keptBefore = keptAside();
    LogCapture log;
    const qint64 readBefore = TestFiles::bytesReadByThisProcess();
    QCOMPARE(::rename(besideName.constData(), QFile::encodeName(settingsPath()).constData()), 0);

    QTRY_VERIFY(!coordinator->editingSetting().allowed());
    const int checksThen = int(checks.count());
    QTRY_VERIFY(checks.count() >= checksThen + 2);
    QVERIFY(TestFiles::bytesReadByThisProcess() - readBefore < 1024 * 1024);
    // Kept aside and told once, whichever reader met it first: the settings or their watcher
    // (which only notes, in a line of its own, that the file changed into what it can't take).
    QCOMPARE(log.lines().filter(QStringLiteral("can't be read as it stands (")).size(), 1);
    QStringList kept = keptAside();
    for (const QString &earlier : keptBefore)
        kept.removeOne(earlier);
    QCOMPARE(kept.size(), 1);
    const QFileInfo keptFile(QFileInfo(settingsPath()).path() + u'/' + kept.first());
    QCOMPARE(keptFile.isSymLink(), form == QLatin1String("device"));
    if (form == QLatin1String("huge"))
        QCOMPARE(keptFile.size(), qint64(2) << 30);
    QVERIFY(!coordinator->hostInfo(QUuid::createUuid()).deckEditingAllowed);
    QCOMPARE(statusFile().value("deck_editing_allowed").toBool(), false);
    if (writer >= 0)
        ::close(writer);
}

void HostCoordinatorTest::keepAwakeWhileStoppedOnlyStores()
{
    HostCoordinator coordinator;
    QSignalSpy changes(&coordinator.keepAwake(), &HostKeepAwake::wantedChanged);
    coordinator.keepAwake().setWanted(true);
    QVERIFY(coordinator.keepAwake().wanted());
    QCOMPARE(changes.count(), 1);
    QCOMPARE(QSettings(settingsPath(), QSettings::IniFormat).value("keepAwake").toBool(), true);
    HostCoordinator next;
    QVERIFY(next.keepAwake().wanted());
    QVERIFY(next.diagnosticsText().contains("Keep awake: on"));
}

void HostCoordinatorTest::rotatingTheCodeForgetsDevices()
{
    qunsetenv("QUORVEL_TOKEN");
    auto coordinator = startedCoordinator();
    QTRY_VERIFY(coordinator->port().has_value());
    const quint16 port = *coordinator->port();
    const PairingToken oldCode = coordinator->pairingCode().token();
    auto device = std::make_unique<Device>(port, oldCode);
    QTRY_COMPARE(coordinator->door().clients().pendingNonces().size(), 1);

    coordinator->rotatePairingCode();
    // Listening again at once, where devices know to find the host, whatever status checks it
    // is starting meanwhile.
    QCOMPARE(coordinator->port(), std::optional(port));
    QVERIFY(coordinator->door().clients().pendingNonces().isEmpty());
    QVERIFY(coordinator->door().connectedClients().isEmpty());
    QVERIFY(!(coordinator->pairingCode().token() == oldCode));
    QCOMPARE(coordinator->activityLog().entries().first().summary,
             QStringLiteral("Made a new pairing code; devices pair again"));
    QCOMPARE(coordinator->activityLog().entries().first().outcome, HostActivity::Outcome::info);
    QTRY_VERIFY(device->disconnected());
    QTRY_VERIFY(coordinator->listenerStatus().text().startsWith("listening on :"));

    // Only the new code opens the link now.
    Device fresh(port, coordinator->pairingCode().token());
    QTRY_VERIFY(!fresh.received<Message::Challenge>().isEmpty());
}

void HostCoordinatorTest::activityKeepsNewestTwoHundred()
{
    HostCoordinator coordinator;
    for (int i = 0; i < HostActivityLog::maxEntries + 1; ++i) {
        coordinator.activityLog().add(
            HostActivity::make("Phone", QString::number(i), HostActivity::Outcome::ok));
    }
    QCOMPARE(coordinator.activityLog().entries().size(), HostActivityLog::maxEntries);
    QCOMPARE(coordinator.activityLog().entries().first().summary, QStringLiteral("200"));
    QCOMPARE(coordinator.activityLog().entries().last().summary, QStringLiteral("1"));
}

QUORVEL_GUILESS_TEST_MAIN(HostCoordinatorTest)
#include "HostCoordinatorTest.moc"
