#include "QuorvelClientUI/HostFinder.h"
#include "QuorvelClientUI/HostSession.h"
#include "QuorvelClientUI/RemoteFront.h"
#include "QuorvelClientUI/RemoteParts.h"
#include "QuorvelClientUI/RunMarks.h"
#include "QuorvelClientViews/ClientRootView.h"
#include "QuorvelClientViews/ConnectionStatusLabel.h"
#include "QuorvelClientViews/HostListView.h"
#include "QuorvelClientViews/HostRow.h"
#include "QuorvelClientViews/NotConnectedView.h"
#include "QuorvelClientViews/PairingView.h"

#include "FakeServiceNetwork.h"
#include "ModelBuilders.h"
#include "RemoteStandIns.h"
#include "WidgetTestMain.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Quorvel;
using namespace Quorvel::RemoteStandIns;
using Quorvel::TestModel::listedHost;

namespace {

// Six dashed groups of four; the malformed act types only the first two groups, so the pairing
// view must refuse it.
const QString wellFormedCode = QStringLiteral("ABCD-EFGH-JKLM-NPQR-STUV-WXYZ");

// Each act chooses which view the switch builds and what is done to it; the first two share a host
// list and the next two share a pairing view.
enum class Act { chooseHost, forgetCode, typeCode, typeMalformedCode, showSurface };

} // namespace

// The remote's views built from its parts, without the model: what a user does reaches the
// front with the host it was done to, and a view lacking parts follows those it has.
class ViewsFromPartsTest : public QObject {
    Q_OBJECT
private slots:
    void whatTheUserDoesReachesTheFront_data();
    void whatTheUserDoesReachesTheFront();
    void theSurfaceFollowsASessionAlone();
};

void ViewsFromPartsTest::whatTheUserDoesReachesTheFront_data()
{
    // The expected requests name Kitchen, the second host received; an empty list means nothing at
    // all may reach the front.
    QTest::addColumn<Act>("act");
    QTest::addColumn<QStringList>("asked");
    QTest::newRow("a host chosen") << Act::chooseHost << QStringList{"connect to Kitchen"};
    QTest::newRow("a code forgotten") << Act::forgetCode << QStringList{"forget Kitchen"};
    QTest::newRow("a code typed") << Act::typeCode
                                  << QStringList{
                                         QStringLiteral("code %1 for Kitchen").arg(wellFormedCode)};
    QTest::newRow("no code typed") << Act::typeMalformedCode << QStringList();
    QTest::newRow("the surface shown") << Act::showSurface << QStringList{"start"};
}

void ViewsFromPartsTest::whatTheUserDoesReachesTheFront()
{
    QFETCH(Act, act);
    QFETCH(QStringList, asked);
    SessionAlone alone;
    StandInFront front;
    // Finder, session and marks all come from the same SessionAlone, so the acts and the checks
    // see one shared state; the fifth part stays null in every row.
    const RemoteParts parts{&front, &alone.finder, &alone.session, &alone.marks, nullptr};
    // The hosts arrive before any view is built, so the list view has its two rows when it is
    // made; the test takes row 1 as Kitchen.
    alone.finder.receiveHosts(
        {listedHost(QStringLiteral("Studio")), listedHost(QStringLiteral("Kitchen"))});
    switch (act) {
    case Act::chooseHost:
    case Act::forgetCode: {
        HostListView list(parts);
        QCOMPARE(list.rows().size(), 2);
        HostRow *kitchen = list.rows().at(1);
        if (act == Act::chooseHost)
            kitchen->click();
        else
            list.forget(kitchen);
        break;
    }
    case Act::typeCode:
    case Act::typeMalformedCode: {
        // Only the front and session are given; the title check below shows the view took up a
        // status set after it was built.
        PairingView pairing(&front, &alone.session, nullptr);
        alone.session.setStatus(ClientConnectionStatus::needsPairing(
            listedHost(QStringLiteral("Kitchen")), std::nullopt));
        QCOMPARE(pairing.titleText(), QStringLiteral("Pair with Kitchen"));
        QTest::keyClicks(pairing.field(),
                         act == Act::typeCode ? wellFormedCode : QStringLiteral("ABCD-EFGH"));
        // With the short code the front must record nothing, which the empty row of expected
        // requests checks.
        pairing.submit();
        break;
    }
    case Act::showSurface: {
        ClientRootView root(parts);
        // Lets show() run without a window appearing; showing the root is the act expected to ask
        // the front to start.
        root.setAttribute(Qt::WA_DontShowOnScreen);
        root.show();
        break;
    }
    }
    // Comparing the whole list also proves that no other request, such as a start from a list
    // view, was made.
    QCOMPARE(front.asked, asked);
}

void ViewsFromPartsTest::theSurfaceFollowsASessionAlone()
{
    SessionAlone alone;
    // Only the session is given: no front, finder or marks, so the root must manage with status
    // changes alone.
    ClientRootView root(RemoteParts{nullptr, nullptr, &alone.session, nullptr, nullptr});
    root.setAttribute(Qt::WA_DontShowOnScreen);
    root.show();
    using Main = RemoteViewRules::RootParts::Main;
    QCOMPARE(root.parts().main, Main::notConnected);

    // A needs-pairing status with a reason switches the root to its pairing part and feeds the
    // title, the reason and the status label.
    alone.session.setStatus(ClientConnectionStatus::needsPairing(
        listedHost(QStringLiteral("Kitchen")), QStringLiteral("The host refused the code.")));
    QCOMPARE(root.parts().main, Main::pairing);
    QCOMPARE(root.pairingView()->titleText(), QStringLiteral("Pair with Kitchen"));
    QCOMPARE(root.pairingView()->reasonText(), QStringLiteral("The host refused the code."));
    QCOMPARE(root.statusLabel()->line().text, QStringLiteral("Pair with Kitchen"));
    // Typed with no front to take it: nothing happens, the code stays.
    QTest::keyClicks(root.pairingView()->field(), wellFormedCode);
    root.pairingView()->submit();
    // With no front to take the submit, the typed code is not cleared.
    QCOMPARE(root.pairingView()->field()->text(), wellFormedCode);

    // A failure returns the root to not-connected; its message shows in the status label while the
    // notice stays empty.
    alone.session.setStatus(ClientConnectionStatus::failed(QStringLiteral("No route.")));
    QCOMPARE(root.parts().main, Main::notConnected);
    QCOMPARE(root.statusLabel()->line().text, QStringLiteral("No route."));
    QCOMPARE(root.noticeText(), QString());
}

QUORVEL_WIDGET_TEST_MAIN(ViewsFromPartsTest)
#include "ViewsFromPartsTest.moc"
