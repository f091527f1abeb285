#include "QuorvelClientUI/ClientModel.h"
#include "QuorvelClientViews/ClientRootView.h"
#include "QuorvelClientViews/PairingView.h"

#include "StandInSecretService.h"

#include "ClientTestSupport.h"
#include "LogCapture.h"
#include "ModelBuilders.h"
#include "SmallDiskFiller.h"
#include "TestFiles.h"
#include "WidgetTestMain.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

using namespace Quorvel;
using Status = ClientModel::ConnectionStatus;

namespace {

constexpr int noKeyringAnswerLimitMs = 30000;

DiscoveredHost keyringlessStudio()
{
    return TestModel::unreachableStudio();
}

QString codeFolder()
{
    return QFileInfo(PairingCodeFile::defaultPath()).path();
}

QJsonObject entryOf(const QString &account)
{
    QFile file(PairingCodeFile::defaultPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll())
        .object()
        .value(KeychainTokenStore::defaultService)
        .toObject()
        .value(account)
        .toObject();
}

} // namespace

// A desktop whose session bus has no Secret Service, and none it could start: the pairing step
// says where the code will be kept, and the code the user enters is kept there and used.
class ClientModelNoKeyringTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("QUORVEL_SMALL_DISK"), "runs in the small-disk sandbox");
        QVERIFY(m_bus.start(StandInSecretService::Serving::nothing));
    }
    void init()
    {
        QVERIFY(QDir(codeFolder()).removeRecursively());
        QVERIFY(QDir().mkpath(codeFolder()));
    }
    void enteredCodeIsKeptInTheFileAndUsed();
    void aCodeThatCouldNotBeSavedSaysWhereAndWhy();
    void aFileItCannotReadIsToldWhereCodesAreEntered_data();
    void aFileItCannotReadIsToldWhereCodesAreEntered();
    void aFileItCannotReadOnAFullDiskStillServesItsCodes();
    void aCodeTheHostRefusedStaysUntilANewOneIsSaved();

private:
    StandInSecretService m_bus;
};

void ClientModelNoKeyringTest::enteredCodeIsKeptInTheFileAndUsed()
{
    ClientModel model(QStringLiteral("Remote"), KeychainTokenStore(), false);
    QList<Status> statuses;
    connect(&model.session(), &HostSession::statusChanged, &model,
            [&statuses, &model] { statuses.append(model.session().status()); });
    const DiscoveredHost host = keyringlessStudio();
    ClientRootView root(model.parts());
    PairingView *const pairing = root.pairingView();
    pairing->setHost(host, std::nullopt);
    // Said once the bus has said there is no keyring: the shown step follows the answer.
    QTRY_COMPARE(pairing->codeFileText(),
                 QStringLiteral("This desktop has no keyring (no Secret Service), so Quorvel keeps "
                                "pairing codes in a file only you can read: ~/.local/share/Quorvel/"
                                "pairing-codes"));

    const PairingToken code = PairingToken::generate();
    pairing->field()->setText(code.displayText());
    pairing->submit();
    QTRY_VERIFY_WITH_TIMEOUT(statuses.contains(Status::connecting(host)), noKeyringAnswerLimitMs);
    QVERIFY(!statuses.contains(Status::needsPairing(host, PairingCodes::keyringRefusedText)));
    const QJsonObject entry = entryOf(*host.hostID);
    QCOMPARE(entry.value(QStringLiteral("code")).toString(), code.normalized());
    QCOMPARE(entry.value(QStringLiteral("label")).toString(), QStringLiteral("Quorvel: Studio"));
    model.disconnectFromHost();
}

// A full disk: the pairing step names the file the code was to go to and why it is not there,
// not the keyring this desktop doesn't have, and gives the code back to its field.
void ClientModelNoKeyringTest::aCodeThatCouldNotBeSavedSaysWhereAndWhy()
{
    ClientModel model(QStringLiteral("Remote"), KeychainTokenStore(), false);
    const DiscoveredHost host = keyringlessStudio();
    ClientRootView root(model.parts());
    PairingView *const pairing = root.pairingView();
    pairing->setHost(host, std::nullopt);
    const PairingToken code = PairingToken::generate();
    const QString reason = QStringLiteral("Couldn't save the code to ~/.local/share/Quorvel/"
                                          "pairing-codes: No space left on device.");
    {
        const SmallDiskFiller filler(0);
        QVERIFY(filler.filled());
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression("^No keyring on this desktop, and the code file "
                                                ".* failed: No space left on device$"));
        pairing->field()->setText(code.displayText());
        pairing->submit();
        QTRY_COMPARE_WITH_TIMEOUT(model.session().status(), Status::needsPairing(host, reason),
                                  noKeyringAnswerLimitMs);
    }
    QCOMPARE(pairing->reasonText(), reason);
    QCOMPARE(pairing->field()->text(), code.displayText());
    QCOMPARE(entryOf(*host.hostID), QJsonObject());

    // With room again, Pair saves it.
    pairing->submit();
    QTRY_COMPARE_WITH_TIMEOUT(entryOf(*host.hostID).value(QStringLiteral("code")).toString(),
                              code.normalized(), noKeyringAnswerLimitMs);
    model.disconnectFromHost();
}

void ClientModelNoKeyringTest::aFileItCannotReadIsToldWhereCodesAreEntered_data()
{
    QTest::addColumn<bool>("readable");
    QTest::newRow("a comma a hand edit left") << true;
    // Before, the notice said "The codes it could read are still in use" here too.
    QTest::newRow("no code it can read") << false;
}

// A file the program can't read as it stands, as a hand edit leaves it: the codes in it still
// connect, the file is kept aside for the user, and the pairing step says so, and whether any
// code could be read from it.
void ClientModelNoKeyringTest::aFileItCannotReadIsToldWhereCodesAreEntered()
{
    QFETCH(bool, readable);
    ClientTest::TestHost host(ClientTest::firstCode(), ClientTest::sampleDeck(),
                              ClientTest::uniqueHostName());
    QVERIFY(host.start());
    const QByteArray stored =
        readable ? "{\"" + KeychainTokenStore::defaultService.toUtf8() + "\": {\"" +
                       host.hostID().toUtf8() + "\": {\"code\": \"" +
                       ClientTest::firstCode().normalized().toUtf8() +
                       "\", \"label\": \"Quorvel: Studio\"},}}"
                 : "Studio: " + ClientTest::firstCode().normalized().toUtf8() + "\n";
    QVERIFY(TestFiles::writeFile(PairingCodeFile::defaultPath(), stored));
    ClientModel model(QStringLiteral("Remote"), KeychainTokenStore(), false,
                      ClientTest::fastTimings());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("can't be read as it stands"));
    model.connectTo(host.listing());
    if (readable)
        QTRY_VERIFY_WITH_TIMEOUT(model.session().isConnected(), noKeyringAnswerLimitMs);
    else
        QTRY_COMPARE_WITH_TIMEOUT(model.session().status().kind(), Status::Kind::needsPairing,
                                  noKeyringAnswerLimitMs);

    const QStringList kept =
        QDir(codeFolder()).entryList({QStringLiteral("pairing-codes.unusable-*")});
    QCOMPARE(kept.size(), 1);
    QCOMPARE(TestFiles::readFile(codeFolder() + u'/' + kept.first()), stored);
    ClientRootView root(model.parts());
    root.pairingView()->setHost(keyringlessStudio(), std::nullopt);
    const QString text = root.pairingView()->codeFileText();
    const QString start = QStringLiteral(
        "This desktop has no keyring (no Secret Service), so Quorvel keeps pairing codes in a file "
        "only you can read: ~/.local/share/Quorvel/pairing-codes\nQuorvel couldn't read its "
        "earlier "
        "code file as it was (not JSON: ");
    const QString end =
        QStringLiteral(") and kept it as ~/.local/share/Quorvel/") + kept.first() +
        (readable ? QStringLiteral(". The codes it could read are still in use; enter any other "
                                   "again.")
                  : QStringLiteral(". It could read no code from it: enter the codes of your "
                                   "hosts again."));
    QVERIFY2(text.startsWith(start) && text.endsWith(end), qPrintable(text));
    model.disconnectFromHost();
}

// A file broken by hand on a full disk: it can't be kept aside with what could be read from it
// in its place, so it stays as it is, byte for byte; its codes still connect, and the log says
// why, once. Before, the read found no code and nothing was logged.
void ClientModelNoKeyringTest::aFileItCannotReadOnAFullDiskStillServesItsCodes()
{
    ClientTest::TestHost host(ClientTest::firstCode(), ClientTest::sampleDeck(),
                              ClientTest::uniqueHostName());
    QVERIFY(host.start());
    const QByteArray stored = "{\"" + KeychainTokenStore::defaultService.toUtf8() + "\": {\"" +
                              host.hostID().toUtf8() + "\": {\"code\": \"" +
                              ClientTest::firstCode().normalized().toUtf8() +
                              "\", \"label\": \"Quorvel: Studio\"},}}";
    QVERIFY(TestFiles::writeFile(PairingCodeFile::defaultPath(), stored));
    ClientModel model(QStringLiteral("Remote"), KeychainTokenStore(), false,
                      ClientTest::fastTimings());
    const SmallDiskFiller filler(0);
    QVERIFY(filler.filled());
    LogCapture log;
    for (int attempt = 0; attempt < 2; ++attempt) {
        model.connectTo(host.listing());
        QTRY_VERIFY_WITH_TIMEOUT(model.session().isConnected(), noKeyringAnswerLimitMs);
        model.disconnectFromHost();
    }
    QCOMPARE(TestFiles::readFile(PairingCodeFile::defaultPath()), stored);
    QVERIFY(QDir(codeFolder()).entryList({QStringLiteral("pairing-codes.unusable-*")}).isEmpty());
    QCOMPARE(log.lines()
                 .filter(QStringLiteral("could not be written in its place (No space left on "
                                        "device): it stays as it is"))
                 .size(),
             1);
}

// The host holds another code now: the code it refused stays, unused, until a new code for it is
// saved, so that a host whose old code comes back (a code file mended, a backup put back) is
// reached again without asking. Before, the refused code was removed at once.
void ClientModelNoKeyringTest::aCodeTheHostRefusedStaysUntilANewOneIsSaved()
{
    ClientTest::TestHost host(ClientTest::secondCode(), ClientTest::sampleDeck(),
                              ClientTest::uniqueHostName());
    QVERIFY(host.start());
    const KeychainTokenStore tokens;
    QCOMPARE(tokens.codeFile().write(tokens.service(), host.hostID(), ClientTest::firstCode(),
                                     QStringLiteral("Quorvel: Studio")),
             0);
    QCOMPARE(tokens.codeFile().write(tokens.service(), QStringLiteral("attic-id"),
                                     ClientTest::firstCode(), QStringLiteral("Quorvel: Attic")),
             0);
    const auto refusedThenKept = [&] {
        ClientModel model(QStringLiteral("Remote"), tokens, false, ClientTest::fastTimings());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("failed handshake"));
        model.connectTo(host.listing());
        QTRY_COMPARE_WITH_TIMEOUT(
            model.session().status(),
            Status::needsPairing(host.listing(), host.listing().name +
                                                     " has a different pairing code. Enter the "
                                                     "current one."),
            noKeyringAnswerLimitMs);
        QCOMPARE(entryOf(host.hostID()).value(QStringLiteral("code")).toString(),
                 ClientTest::firstCode().normalized());
        model.disconnectFromHost();
    };
    refusedThenKept();

    // The host's code file put back from a backup: the next start connects with the kept code.
    host.rotateCode(ClientTest::firstCode());
    {
        ClientModel model(QStringLiteral("Remote"), tokens, false, ClientTest::fastTimings());
        model.connectTo(host.listing());
        QTRY_VERIFY_WITH_TIMEOUT(model.session().isConnected(), noKeyringAnswerLimitMs);
        model.disconnectFromHost();
    }

    // The host's new code entered: it takes the refused one's place, and only its.
    host.rotateCode(ClientTest::secondCode());
    refusedThenKept();
    ClientModel model(QStringLiteral("Remote"), tokens, false, ClientTest::fastTimings());
    QVERIFY(model.submitPairingCode(ClientTest::secondCode().displayText(), host.listing()));
    QTRY_VERIFY_WITH_TIMEOUT(model.session().isConnected(), noKeyringAnswerLimitMs);
    QCOMPARE(entryOf(host.hostID()).value(QStringLiteral("code")).toString(),
             ClientTest::secondCode().normalized());
    QCOMPARE(entryOf(QStringLiteral("attic-id")).value(QStringLiteral("code")).toString(),
             ClientTest::firstCode().normalized());
    model.disconnectFromHost();
}

QUORVEL_WIDGET_TEST_MAIN(ClientModelNoKeyringTest)
#include "ClientModelNoKeyringTest.moc"
