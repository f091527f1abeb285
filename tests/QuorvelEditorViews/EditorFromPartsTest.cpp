/*
 * Builds a DeckEditorWindow from a SessionAlone's session alone, with links not offered, and shows
 * it off screen. It then reads the not-connected banner text as the session's status changes. With
 * no host, the text is generic. A pairing refusal names the host and its message, and a plain
 * failure returns to the generic text.
 */
#include "QuorvelClientUI/ClientConnectionStatus.h"
#include "QuorvelEditorViews/DeckEditorView.h"
#include "QuorvelEditorViews/DeckEditorWindow.h"
#include "QuorvelEditorViews/EditorBanners.h"

#include "ModelBuilders.h"
#include "RemoteStandIns.h"
#include "WidgetTestMain.h"

#include <QTest>

using namespace Quorvel;
using namespace Quorvel::RemoteStandIns;
using Quorvel::TestModel::listedHost;

// The deck editor's window built from a session alone, without the remote's model: what it says
// of the link follows the session.
class EditorFromPartsTest : public QObject {
    Q_OBJECT
private slots:
    void theWindowFollowsASessionAlone();
};

void EditorFromPartsTest::theWindowFollowsASessionAlone()
{
    SessionAlone alone;
    DeckEditorWindow window(alone.session, DeckEditorWindow::Links::notOffered,
                            QStringLiteral("EditorFromPartsTest"), QStringLiteral("Edit Actions"));
    // Lets show() run its layout and events without putting a window on the screen.
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    const EditorBanners *banners = window.view()->banners();
    const QString away =
        QStringLiteral("Not connected to a host. Changes can't be tried or saved until it's back.");
    QCOMPARE(banners->notConnectedText(), away);

    // A status naming a listed host: the banner names it and appends the status's own message.
    alone.session.setStatus(ClientConnectionStatus::needsPairing(
        listedHost(QStringLiteral("Kitchen")), QStringLiteral("The host refused the code.")));
    // Retries until the banner has followed the new status, rather than reading it right after the
    // call.
    QTRY_COMPARE(banners->notConnectedText(),
                 QStringLiteral("Not connected to Kitchen. The host refused the code."));

    // A failure with no host returns to the generic text; its message "No route." does not appear.
    alone.session.setStatus(ClientConnectionStatus::failed(QStringLiteral("No route.")));
    QTRY_COMPARE(banners->notConnectedText(), away);
}

QUORVEL_WIDGET_TEST_MAIN(EditorFromPartsTest)
#include "EditorFromPartsTest.moc"
