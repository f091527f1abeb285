#include "Quorvel/EditorWindows.h"
#include "QuorvelClientViews/PairingView.h"
#include "QuorvelEditorViews/Banner.h"
#include "QuorvelEditorViews/DeckEditorView.h"
#include "QuorvelEditorViews/DeckEditorWindow.h"
#include "QuorvelEditorViews/EditorBanners.h"
#include "QuorvelHostKit/Service/HostCoordinator.h"
#include "QuorvelSetup/OnboardingWindow.h"
#include "QuorvelSetup/RemoteStepPage.h"
#include "QuorvelSetup/RoleChoice.h"
#include "QuorvelSetup/WelcomePage.h"

#include "SetupFixture.h"
#include "StandInSecretService.h"

#include "ModelBuilders.h"
#include "WidgetTestMain.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Quorvel;
using namespace Quorvel::SetupTest;
using Status = ClientConnectionStatus;

namespace {

// The keyring's question outlasts any time-out, since only the test answers it.
constexpr int answerLimitMs = 30000;

DiscoveredHost studio()
{
    return TestModel::unreachableStudio();
}

PairingView *pairingOf(const OnboardingWindow &window)
{
    const auto *page = qobject_cast<RemoteStepPage *>(window.page());
    return page ? page->pairingView() : nullptr;
}

} // namespace

// The set-up's pairing step and this computer's own editor while the keyring asks the user a
// question first (a password for a new keyring): each says why it waits, says so when the
// question is dismissed, and takes the code again, which then connects once it is answered.
class SetupKeyringPromptTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_keyring.start()); }
    void init();
    void pairingStepSaysWhatTheKeyringDoes();
    void thisComputersEditorSaysTheKeyringRefused();

private:
    StandInSecretService m_keyring;
};

void SetupKeyringPromptTest::init()
{
    m_keyring.reset();
    openClientSettings()->clear();
    storeRoles(false, false, false);
}

void SetupKeyringPromptTest::pairingStepSaysWhatTheKeyringDoes()
{
    SetupApp app;
    QList<Status> statuses;
    connect(&app.model.session(), &HostSession::statusChanged, this,
            [&statuses, &app] { statuses.append(app.model.session().status()); });
    OnboardingWindow window(*app.state, {});
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window, answerLimitMs));
    qobject_cast<WelcomePage *>(window.page())->remoteChoice()->click();
    window.primaryButton()->click();
    window.primaryButton()->click();
    const DiscoveredHost host = studio();
    app.model.connectTo(host);
    QTRY_VERIFY_WITH_TIMEOUT(pairingOf(window), answerLimitMs);

    const auto enterCode = [&window] {
        QLineEdit *field = pairingOf(window)->field();
        field->setText(PairingToken::generate().displayText());
        QTest::keyClick(field, Qt::Key_Return);
    };
    enterCode();
    QCOMPARE(pairingOf(window)->reasonText(), PairingCodes::keyringWaitText);
    QTRY_VERIFY_WITH_TIMEOUT(m_keyring.asking(), answerLimitMs);
    QCOMPARE(pairingOf(window)->reasonText(), PairingCodes::keyringWaitText);

    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Keychain save failed in local"));
    m_keyring.answer(true);
    QTRY_COMPARE_WITH_TIMEOUT(app.model.session().status(),
                              Status::needsPairing(host, PairingCodes::keyringRefusedText),
                              answerLimitMs);
    QCOMPARE(pairingOf(window)->reasonText(), PairingCodes::keyringRefusedText);

    // Trying again asks the keyring again; answered, the code is saved and used.
    enterCode();
    QCOMPARE(pairingOf(window)->reasonText(), PairingCodes::keyringWaitText);
    QTRY_VERIFY_WITH_TIMEOUT(m_keyring.asking(), answerLimitMs);
    m_keyring.answer(false);
    QTRY_VERIFY_WITH_TIMEOUT(statuses.contains(Status::connecting(host)), answerLimitMs);
    QCOMPARE(m_keyring.storedItems(), 1);
    app.model.disconnectFromHost();
}

// Its first-use question dismissed, the keyring has no code for the editor to connect with: the
// editor says so, not only that the host needs pairing, and "Try Again" saves the code again.
void SetupKeyringPromptTest::thisComputersEditorSaysTheKeyringRefused()
{
    storeRoles(false, true);
    SetupApp app;
    EditorWindows editors(*app.state);
    HostCoordinator *host = app.state->host();
    QVERIFY(host);
    QTRY_VERIFY_WITH_TIMEOUT(host->port().value_or(0) != 0, answerLimitMs);
    app.state->openLocalEditor();
    auto *window =
        qobject_cast<DeckEditorWindow *>(app.state->windows().window(WindowTable::localEditor));
    QVERIFY(window);
    DeckEditorView *view = window->view();
    ClientModel &model = editors.localEditor().model();

    // While the keyring's question waits, the editor says so, by the host's name, and says
    // nothing of the host's actions, which it hasn't seen yet.
    const QString waiting = QStringLiteral("Not connected to ") + host->hostName() +
                            QStringLiteral(". ") + PairingCodes::keyringWaitText;
    QCOMPARE(view->banners()->notConnectedText(), waiting);
    QTRY_VERIFY_WITH_TIMEOUT(m_keyring.asking(), answerLimitMs);
    QCOMPARE(view->banners()->notConnectedText(), waiting);
    QVERIFY(!view->isShowingEmptyDeck());
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Keychain save failed in local"));
    m_keyring.answer(true);
    QTRY_COMPARE_WITH_TIMEOUT(model.session().status().reason(),
                              std::optional(PairingCodes::keyringRefusedText), answerLimitMs);
    QCOMPARE(view->banners()->notConnectedText(), QStringLiteral("Not connected to ") + host->hostName() +
                                           QStringLiteral(". ") + PairingCodes::keyringRefusedText);
    QVERIFY(view->banners()->retryButton()->isVisible());

    // The refusal goes as the new wait starts.
    view->banners()->retryButton()->click();
    QCOMPARE(view->banners()->notConnectedText(), waiting);
    QTRY_VERIFY_WITH_TIMEOUT(m_keyring.asking(), answerLimitMs);
    m_keyring.answer(false);
    QTRY_VERIFY_WITH_TIMEOUT(model.session().isConnected(), answerLimitMs);
    QVERIFY(view->banners()->notConnected()->isHidden());
}

QUORVEL_WIDGET_TEST_MAIN(SetupKeyringPromptTest)
#include "SetupKeyringPromptTest.moc"
