#include "HostTestSupport.h"
#include "LogCapture.h"
#include "SmallDiskFiller.h"
#include "TestEntry.h"

#include "QuorvelHostKit/Service/DeckStore.h"
#include "QuorvelHostKit/Service/DeckWatcher.h"
#include "QuorvelHostKit/Service/HostStatusFile.h"
#include "QuorvelHostKit/Service/HostTokenStore.h"

#include <QDir>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>

using namespace Quorvel;
using namespace Quorvel::HostTest;
using namespace std::chrono_literals;

namespace {

QString folderFile(const char *name)
{
    return HostTokenStore::folderPath() + u'/' + QLatin1String(name);
}

bool writeStatus(const QByteArray &bytes)
{
    QFile file(folderFile(HostStatusFile::fileName));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// The host's files whose writes a full disk refused catch up once there is room: the code and id
// the running host uses are the ones stored, and the status file tells the running state.
class HostFilesFullDiskTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("QUORVEL_SMALL_DISK"), "runs in the small-disk sandbox");
        QVERIFY(m_deckDir.isValid());
        const QString deckPath = m_deckDir.filePath(QStringLiteral("deck.json"));
        QVERIFY(writeDeckFile(deckPath, Deck{QStringLiteral("Desk"), {}}));
        qputenv("QUORVEL_DECK", QFile::encodeName(deckPath));
        qunsetenv(HostTokenStore::environmentKey);
    }

    void init()
    {
        QDir(HostTokenStore::folderPath()).removeRecursively();
        QVERIFY(QDir().mkpath(HostTokenStore::folderPath()));
    }

    // A first start on a full disk: nothing can be stored, and the status file of the last run
    // says stopped. Once there is room, every file follows without waiting for a change, and
    // the next start pairs with the same code under the same id.
    void aFirstStartOnAFullDiskCatchesUp()
    {
        QVERIFY(writeStatus(R"({"listener": "stopped"})"));
        std::optional<SmallDiskFiller> filler(std::in_place, 0);
        QVERIFY(filler->filled());
        auto host = startHost();
        QVERIFY(waitFor([&] { return host->port().has_value(); }));
        QVERIFY(!QFile::exists(HostTokenStore::tokenFilePath()));
        QVERIFY(!QFile::exists(folderFile(HostTokenStore::hostIDFileName)));
        QCOMPARE(statusFile().value("listener").toString(), QStringLiteral("stopped"));
        QVERIFY(!host->pairingCode().saved());

        filler.reset();
        const QString listening = QStringLiteral("listening on :%1").arg(*host->port());
        QTRY_COMPARE_WITH_TIMEOUT(readFile(HostTokenStore::tokenFilePath()),
                                  host->pairingCode().token().normalized().toUtf8(),
                                  waitMilliseconds);
        QTRY_COMPARE_WITH_TIMEOUT(readFile(folderFile(HostTokenStore::hostIDFileName)),
                                  host->hostID().toUtf8(), waitMilliseconds);
        QTRY_COMPARE_WITH_TIMEOUT(statusFile().value("listener").toString(), listening,
                                  waitMilliseconds);
        QCOMPARE(statusFile().value("port").toInt(), int(*host->port()));
        QVERIFY(host->pairingCode().saved());

        const PairingToken code = host->pairingCode().token();
        const QString id = host->hostID();
        host.reset();
        const auto next = startHost();
        QCOMPARE(next->pairingCode().token(), code);
        QCOMPARE(next->hostID(), id);
    }

    // A new code made while the disk is full is stored once there is room.
    void aNewCodeOnAFullDiskCatchesUp()
    {
        auto host = startHost();
        QVERIFY(waitFor([&] { return host->port().has_value(); }));
        const QByteArray before = readFile(HostTokenStore::tokenFilePath());
        QCOMPARE(before, host->pairingCode().token().normalized().toUtf8());

        std::optional<SmallDiskFiller> filler(std::in_place, 0);
        QVERIFY(filler->filled());
        QVERIFY(!host->rotatePairingCode());
        QVERIFY(!host->pairingCode().saved());
        QCOMPARE(readFile(HostTokenStore::tokenFilePath()), before);

        filler.reset();
        QTRY_COMPARE_WITH_TIMEOUT(readFile(HostTokenStore::tokenFilePath()),
                                  host->pairingCode().token().normalized().toUtf8(),
                                  waitMilliseconds);
        QVERIFY(host->pairingCode().saved());
    }

    // A host stopped while the disk is full can't write "stopped": the status file must not go
    // on saying that it listens, for a script or the next start's report would believe it, also
    // after the program is gone. Once there is room, the running program writes "stopped".
    void aHostStoppedOnAFullDiskClaimsNoListener()
    {
        auto host = startHost();
        QVERIFY(waitFor([&] { return host->port().has_value(); }));
        QTRY_COMPARE_WITH_TIMEOUT(statusFile().value("listener").toString(),
                                  QStringLiteral("listening on :%1").arg(*host->port()),
                                  waitMilliseconds);

        std::optional<SmallDiskFiller> filler(std::in_place, 0);
        QVERIFY(filler->filled());
        LogCapture log;
        host->stop();
        QVERIFY(!QFile::exists(folderFile(HostStatusFile::fileName)));
        QVERIFY2(log.mentions(QStringLiteral("Removed ") + folderFile(HostStatusFile::fileName)),
                 qPrintable(log.lines().join(u'\n')));

        filler.reset();
        QTRY_COMPARE_WITH_TIMEOUT(statusFile().value("listener").toString(),
                                  QStringLiteral("stopped"), waitMilliseconds);
    }

    // A first start on a full disk serves the sample deck from memory. Once there is room, the
    // running host writes it, and its own write is no outside edit of the deck.
    void aFirstStartOnAFullDiskWritesTheSampleDeck()
    {
        const QByteArray deckPath = qgetenv("QUORVEL_DECK");
        const auto restoreDeck = qScopeGuard([&] { qputenv("QUORVEL_DECK", deckPath); });
        const QString samplePath = m_deckDir.filePath(QStringLiteral("first/deck.json"));
        qputenv("QUORVEL_DECK", QFile::encodeName(samplePath));
        std::optional<SmallDiskFiller> filler(std::in_place, 0);
        QVERIFY(filler->filled());
        LogCapture log;
        auto host = startHost();
        QVERIFY(waitFor([&] { return host->deckFile().watcher() != nullptr; }));
        QCOMPARE(host->deckInForce().deck(), Deck::sample());
        QVERIFY(!host->deckInForce().problem());
        QVERIFY2(log.mentions(QStringLiteral("Could not write sample deck")),
                 qPrintable(log.lines().join(u'\n')));
        QVERIFY(!QFile::exists(samplePath));

        QSignalSpy checked(host->deckFile().watcher(), &DeckWatcher::checked);
        filler.reset();
        QTRY_COMPARE_WITH_TIMEOUT(readFile(samplePath), DeckStore::sampleDeckBytes(),
                                  waitMilliseconds);
        // Two checks after the write, and the turn of the event loop each change takes.
        const qsizetype checksBefore = checked.size();
        QTRY_VERIFY_WITH_TIMEOUT(checked.size() >= checksBefore + 2, waitMilliseconds);
        QCoreApplication::processEvents();
        QVERIFY2(!log.mentions(QStringLiteral("changed on disk")) &&
                     !log.mentions(QStringLiteral("Reloaded deck from disk")),
                 qPrintable(log.lines().join(u'\n')));
        QVERIFY(std::none_of(host->activityLog().entries().cbegin(),
                             host->activityLog().entries().cend(), [](const HostActivity &entry) {
                                 return entry.summary.startsWith(
                                     QStringLiteral("The actions file"));
                             }));
        QCOMPARE(host->deckInForce().deck(), Deck::sample());
    }

private:
    std::unique_ptr<HostCoordinator> startHost()
    {
        HostCoordinator::Options options;
        options.discovery = &m_network;
        // Quick retries, so that the test need not wait the real half seconds.
        options.fileRetry = {10ms, 100ms};
        options.deckWatcher = {10ms, 50ms};
        auto host = std::make_unique<HostCoordinator>(options);
        host->start();
        return host;
    }

    QTemporaryDir m_deckDir;
    Testing::FakeServiceNetwork m_network;
};

QUORVEL_GUILESS_TEST_MAIN(HostFilesFullDiskTest)
#include "HostFilesFullDiskTest.moc"
