#include "QuorvelHostKit/Service/HostActivityLog.h"
#include "QuorvelHostKit/Service/HostFront.h"
#include "QuorvelHostKit/Service/HostPairingCode.h"
#include "QuorvelHostKit/Service/HostParts.h"
#include "QuorvelHostViews/HostMenuView.h"
#include "QuorvelHostViews/PairingCodeView.h"

#include "WidgetTestMain.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Quorvel;

namespace {

// The front, standing in for the coordinator: it keeps what the views asked of it, and renews
// the code it is given as the coordinator does.
class StandInHostFront : public HostFront {
public:
    explicit StandInHostFront(HostPairingCode *code) : m_code(code) {}

    void stop() override { asked << QStringLiteral("stop"); }
    bool rotatePairingCode() override
    {
        asked << QStringLiteral("new code");
        return m_code ? m_code->renew() : false;
    }

    QStringList asked;

private:
    HostPairingCode *m_code;
};

enum class HostAct { quit, newCode };

} // namespace

// The host's panel built from its parts, without the coordinator: what a user does reaches the
// front, and the panel follows the parts it has and shows nothing of those it lacks.
class HostViewsFromPartsTest : public QObject {
    Q_OBJECT
private slots:
    void whatTheUserDoesReachesTheFront_data();
    void whatTheUserDoesReachesTheFront();
    void thePanelFollowsThePartsItHas();
};

void HostViewsFromPartsTest::whatTheUserDoesReachesTheFront_data()
{
    QTest::addColumn<HostAct>("act");
    QTest::addColumn<QStringList>("asked");
    QTest::newRow("quit") << HostAct::quit << QStringList{"stop"};
    QTest::newRow("a new code") << HostAct::newCode << QStringList{"new code"};
}

void HostViewsFromPartsTest::whatTheUserDoesReachesTheFront()
{
    QFETCH(HostAct, act);
    QFETCH(QStringList, asked);
    HostPairingCode code{PendingWrite::Timings{}};
    StandInHostFront front(&code);
    HostParts parts;
    parts.front = &front;
    parts.pairingCode = &code;
    HostMenuView panel(parts, true);
    QSignalSpy quit(&panel, &HostMenuView::quitRequested);
    const PairingToken before = code.token();
    switch (act) {
    case HostAct::quit:
        panel.quitButton()->click();
        QCOMPARE(quit.size(), 1);
        break;
    case HostAct::newCode:
        panel.pairingCodeView()->askToRotate();
        panel.pairingCodeView()->rotate();
        // The code the front put in force shows at once, through the part.
        QVERIFY(code.token() != before);
        QCOMPARE(panel.pairingCodeView()->shownCode(), code.token().displayText());
        QCOMPARE(quit.size(), 0);
        break;
    }
    QCOMPARE(front.asked, asked);
}

void HostViewsFromPartsTest::thePanelFollowsThePartsItHas()
{
    HostActivityLog activity;
    HostParts parts;
    parts.activity = &activity;
    HostMenuView panel(parts, true);
    QVERIFY(panel.rows().isEmpty());
    QCOMPARE(panel.clientCountText(), QString());
    QCOMPARE(panel.pairingCodeView()->shownCode(), QString());
    QVERIFY(!panel.showsLastLog());

    activity.setLastLog(QStringLiteral("Ran Lights"));
    QVERIFY(panel.showsLastLog());

    // Quit with no front to stop: the window around it still ends.
    QSignalSpy quit(&panel, &HostMenuView::quitRequested);
    panel.quitButton()->click();
    QCOMPARE(quit.size(), 1);
}

QUORVEL_WIDGET_TEST_MAIN(HostViewsFromPartsTest)
#include "HostViewsFromPartsTest.moc"
