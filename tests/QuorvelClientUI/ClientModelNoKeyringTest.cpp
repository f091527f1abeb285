#include "QuorvelClientUI/ClientModel.h"
#include "QuorvelClientUI/Views/ClientRootView.h"
#include "QuorvelClientUI/Views/PairingView.h"

#include "StandInSecretService.h"

#include "ModelBuilders.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>

using namespace Quorvel;
using Status = ClientModel::ConnectionStatus;

namespace {

constexpr int answerLimitMs = 30000;

DiscoveredHost studio()
{
    return TestModel::unreachableStudio();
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
    void initTestCase() { QVERIFY(m_bus.start(StandInSecretService::Serving::nothing)); }
    void enteredCodeIsKeptInTheFileAndUsed();

private:
    StandInSecretService m_bus;
};

void ClientModelNoKeyringTest::enteredCodeIsKeptInTheFileAndUsed()
{
    ClientModel model(QStringLiteral("Remote"), KeychainTokenStore(), false);
    QList<Status> statuses;
    connect(&model, &ClientModel::statusChanged, &model,
            [&statuses, &model] { statuses.append(model.status()); });
    const DiscoveredHost host = studio();
    ClientRootView root(&model);
    PairingView *const pairing = root.pairingView();
    pairing->setHost(host, std::nullopt);
    QCOMPARE(pairing->codeFileText(),
             QStringLiteral("This desktop has no keyring (no Secret Service), so Quorvel keeps "
                            "pairing codes in a file only you can read: ~/.local/share/Quorvel/"
                            "pairing-codes"));

    const PairingToken code = PairingToken::generate();
    pairing->field()->setText(code.displayText());
    pairing->submit();
    QTRY_VERIFY_WITH_TIMEOUT(statuses.contains(Status::connecting(host)), answerLimitMs);
    QVERIFY(!statuses.contains(Status::needsPairing(host, ClientModel::keyringRefusedText)));
    const QJsonObject entry = entryOf(*host.hostID);
    QCOMPARE(entry.value(QStringLiteral("code")).toString(), code.normalized());
    QCOMPARE(entry.value(QStringLiteral("label")).toString(), QStringLiteral("Quorvel: Studio"));
    model.disconnectFromHost();
}

QTEST_MAIN(ClientModelNoKeyringTest)
#include "ClientModelNoKeyringTest.moc"
