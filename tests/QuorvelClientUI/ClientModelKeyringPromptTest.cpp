#include "QuorvelClientUI/ClientModel.h"
#include "QuorvelClientUI/HostCodeLookup.h"
#include "QuorvelClientViews/ClientRootView.h"
#include "QuorvelClientViews/PairingView.h"

#include "StandInSecretService.h"

#include "ModelBuilders.h"
#include "WidgetTestMain.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>

using namespace Quorvel;
using Status = ClientModel::ConnectionStatus;

namespace {

// The keyring's question outlasts any time-out, since only the test answers it; the code read
// back once it is saved must not, so the store keeps the program's own time-out.
constexpr std::chrono::milliseconds keyringTimeout = KeychainTokenStore::defaultTimeout;
// Far beyond it: a step that has not happened by then never will.
constexpr int promptAnswerLimitMs = 30000;

DiscoveredHost promptStudio()
{
    return TestModel::unreachableStudio();
}

} // namespace

// A code entered while the keyring asks the user a question first (a password for a new
// keyring): from the moment Pair is pressed the pairing view says it waits for the keyring, then
// the remote connects once the question is answered, or says the code was not saved when the
// question is dismissed.
class ClientModelKeyringPromptTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_keyring.start()); }
    void init() { m_keyring.reset(); }
    void enteredCodeWaitsForTheKeyring_data();
    void enteredCodeWaitsForTheKeyring();
    void aCodeMovedToTheHostsIDIsLabelled();

private:
    StandInSecretService m_keyring;
};

void ClientModelKeyringPromptTest::enteredCodeWaitsForTheKeyring_data()
{
    QTest::addColumn<bool>("dismissed");
    QTest::newRow("answered") << false;
    QTest::newRow("dismissed") << true;
}

void ClientModelKeyringPromptTest::enteredCodeWaitsForTheKeyring()
{
    QFETCH(bool, dismissed);
    ClientModel model(QStringLiteral("Remote"),
                      KeychainTokenStore(KeychainTokenStore::defaultService, keyringTimeout),
                      false);
    // Every status the model passes through: connecting lasts only until nothing answers on the
    // host's port, so it is looked for among them rather than caught as the current one.
    QList<Status> statuses;
    connect(&model.session(), &HostSession::statusChanged, &model,
            [&statuses, &model] { statuses.append(model.session().status()); });
    const DiscoveredHost host = promptStudio();
    ClientRootView root(model.parts());
    PairingView *const pairing = root.pairingView();
    pairing->setHost(host, std::nullopt);
    const QString typed = PairingToken::generate().displayText();
    pairing->field()->setText(typed);
    pairing->submit();

    // The code has left the field: the view says where it went at once, not only once the
    // keyring has been slow for a while, and it says so for as long as the question is open.
    const Status waiting = Status::needsPairing(host, PairingCodes::keyringWaitText);
    QCOMPARE(model.session().status(), waiting);
    QVERIFY(pairing->field()->text().isEmpty());
    QCOMPARE(pairing->reasonText(), PairingCodes::keyringWaitText);
    QTRY_VERIFY_WITH_TIMEOUT(m_keyring.asking(), promptAnswerLimitMs);
    QCOMPARE(model.session().status(), waiting);
    QCOMPARE(pairing->reasonText(), PairingCodes::keyringWaitText);

    if (dismissed)
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Keychain save failed in local"));
    m_keyring.answer(dismissed);
    if (dismissed) {
        QTRY_COMPARE_WITH_TIMEOUT(
            model.session().status(),
            Status::needsPairing(host, QStringLiteral("Couldn't save the code to the keyring: its "
                                                      "question was dismissed.")),
            promptAnswerLimitMs);
        QVERIFY(!statuses.contains(Status::connecting(host)));
        // The code is back in the field, selected, for Pair to be pressed again; the keyring
        // said no, so it went nowhere else either.
        QCOMPARE(pairing->field()->text(), typed);
        QCOMPARE(pairing->field()->selectedText(), typed);
        QVERIFY(!QFile::exists(PairingCodeFile::defaultPath()));
    } else {
        // Connecting means the code saved after the answer was read back for the host.
        QTRY_VERIFY_WITH_TIMEOUT(statuses.contains(Status::connecting(host)), promptAnswerLimitMs);
        QCOMPARE(m_keyring.storedItems(), 1);
        // A keyring manager tells which host the code is for.
        QCOMPARE(m_keyring.labels(), QStringList{QStringLiteral("Quorvel: Studio")});
    }
    model.disconnectFromHost();
}

// A code an earlier version kept under the host's name moves to the host's id, labelled there as
// a typed code is.
void ClientModelKeyringPromptTest::aCodeMovedToTheHostsIDIsLabelled()
{
    const KeychainTokenStore store(KeychainTokenStore::defaultService, keyringTimeout);
    const DiscoveredHost host = promptStudio();
    const PairingToken code = PairingToken::generate();
    QObject context;
    std::optional<bool> saved;
    store.save(
        code, host.name, QString(), &context,
        [&saved](const KeychainTokenStore::SaveResult &answer) { saved = answer.saved(); }, [] {});
    QTRY_VERIFY_WITH_TIMEOUT(m_keyring.asking(), promptAnswerLimitMs);
    m_keyring.answer(false);
    QTRY_COMPARE_WITH_TIMEOUT(saved, std::optional<bool>(true), promptAnswerLimitMs);

    std::optional<std::optional<PairingToken>> found;
    lookUpHostCode(store, host, &context,
                   [&found](std::optional<PairingToken> answer) { found = answer; });
    QTRY_COMPARE_WITH_TIMEOUT(found, std::optional(std::optional(code)), promptAnswerLimitMs);
    // Moved: the name's item goes once the id's is saved and labelled.
    QTRY_COMPARE_WITH_TIMEOUT(m_keyring.labels(), QStringList{QStringLiteral("Quorvel: Studio")},
                              promptAnswerLimitMs);
}

QUORVEL_WIDGET_TEST_MAIN(ClientModelKeyringPromptTest)
#include "ClientModelKeyringPromptTest.moc"
