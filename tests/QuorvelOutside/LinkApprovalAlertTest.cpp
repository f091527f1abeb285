/*
 * Drives the link handler end to end with the real approval alert. AlertedLinks wires a loopback
 * session's runner, the stored approvals, a notice recorder and the alert into one LinkHandler. A
 * spy on shown hands each displayed QMessageBox to the test, which clicks buttons found by their
 * visible text. The test then reads the session's trigger count and the stored approvals to see
 * what the answer did.
 */
#include "QuorvelOutside/LinkApprovalAlert.h"
#include "QuorvelOutside/LinkApprovals.h"

#include "OutsideTestSupport.h"
#include "TextWalk.h"
#include "WidgetTestMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace Quorvel;
using namespace Quorvel::OutsideTest;

namespace {

// The sender's display name is markup, so a test can tell whether it is shown as literal text or
// rendered bold.
const LinkSender markedUpEditor{QStringLiteral("org.example.Editor.desktop"),
                                QStringLiteral("<b>Ed</b>")};

// Keeps each posted title instead of showing a notice, so a test can check that no notice was
// posted; the body is ignored.
class NoNotices : public LinkNotices {
public:
    void postNotice(const QString &title, const QString &) override { titles.append(title); }
    QStringList titles;
};

// Matches the button's text exactly and returns null when no button has that text.
QAbstractButton *buttonCalled(QMessageBox *alert, const QString &text)
{
    for (QAbstractButton *button : alert->buttons()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// A handler whose questions are real alerts, over a host on loopback.
struct AlertedLinks {
    // Members are built in declaration order, so the session, approvals, notices and alert exist
    // before the handler takes their addresses. The spy is declared last and watches the alert.
    AlertedLinks() : handler(&session.runner, &approvals, &notices, &alerts) {}

    Session session;
    LinkApprovals approvals;
    NoNotices notices;
    LinkApprovalAlert alerts;
    LinkHandler handler;
    QSignalSpy shown{&alerts, &LinkApprovalAlert::shown};
};

} // namespace

// The approval alert as the user meets it: a real dialog in front of a real link, answered by
// its buttons.
class LinkApprovalAlertTest : public QObject {
    Q_OBJECT

private slots:
    // Clearing the settings before each slot stops an approval stored by one test from skipping
    // the alert in the next.
    void init() { openClientSettings()->clear(); }

    void answeringAllowRunsAndIsRemembered()
    {
        AlertedLinks links;
        QVERIFY(links.session.connect());

        links.handler.handleLink(QUrl("quorvel://run/lamp"), markedUpEditor);
        QTRY_COMPARE(links.shown.size(), 1);
        // The first argument of shown is the alert itself.
        auto *alert = links.shown.at(0).at(0).value<QMessageBox *>();
        QVERIFY(alert->isVisible());
        QCOMPARE(alert->text(), QStringLiteral("Let <b>Ed</b> run your actions?"));
        // Plain text on every label keeps the sender's markup from being rendered.
        for (QLabel *label : alert->findChildren<QLabel *>())
            QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(buttonCalled(alert, "Don't Allow"));
        buttonCalled(alert, "Allow")->click();

        // Allow both runs the action and stores true for the sender's application id.
        QTRY_COMPARE(links.session.triggerCount(), 1);
        QCOMPARE(links.approvals.decision(markedUpEditor.appID), std::optional<bool>(true));
        // The same link again runs at once from the stored answer: the trigger count rises while
        // shown stays at one.
        links.handler.handleLink(QUrl("quorvel://run/lamp"), markedUpEditor);
        QTRY_COMPARE(links.session.triggerCount(), 2);
        QCOMPARE(links.shown.size(), 1);
        QVERIFY(links.notices.titles.isEmpty());
    }

    void answeringDontRunRunsNothing()
    {
        AlertedLinks links;
        QVERIFY(links.session.connect());

        // With no sender, the alert offers Don't Run in place of Don't Allow, and answering it
        // stores nothing.
        links.handler.handleLink(QUrl("quorvel://off/fan"), std::nullopt);
        QTRY_COMPARE(links.shown.size(), 1);
        auto *alert = links.shown.at(0).at(0).value<QMessageBox *>();
        // Waiting on destroyed shows that the alert deletes itself once answered.
        QSignalSpy closed(alert, &QObject::destroyed);
        buttonCalled(alert, "Don't Run")->click();
        QVERIFY(closed.wait());
        QCOMPARE(links.session.triggerCount(), 0);
        QVERIFY(links.approvals.entries().isEmpty());
    }

    // A security question: the action's title and the host's name show whole, however long and
    // however they break, and read as typed.
    void alertShowsTheWholeTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addRow("long title")
            << QStringLiteral("WWWWMMMM Failing Action With A Very Long Title For The Studio W");
        QTest::addRow("word of 200 letters") << QStringLiteral("WM").repeated(100);
        QTest::addRow("markup") << QStringLiteral("<b>B</b>&amp;<i>i</i>");
    }

    void alertShowsTheWholeTitle()
    {
        QFETCH(QString, title);
        // A long host name with no spaces, ending in a digit, checks wrapping of unbroken text
        // next to each title.
        const QString host = QStringLiteral("WWWWMMMM") + QStringLiteral("WM").repeated(27) + u'0';
        // Each title is checked once with a named sender and once without, since both forms of the
        // question are built.
        for (const std::optional<LinkSender> &sender :
             {std::optional<LinkSender>(markedUpEditor), std::optional<LinkSender>()}) {
            const ApprovalQuestion question{sender, title, host};
            // build is called directly, with no handler, and the unique_ptr owns the alert.
            const std::unique_ptr<QMessageBox> alert(LinkApprovalAlert::build(question));
            alert->show();
            QVERIFY(QTest::qWaitForWindowExposed(alert.get()));
            QCOMPARE(alert->text(), question.message());
            QCOMPARE(alert->informativeText(), question.informativeText());
            for (QLabel *label : alert->findChildren<QLabel *>()) {
                QCOMPARE(label->textFormat(), Qt::PlainText);
                // Each visible label must lie fully inside the alert, so no part of the title or
                // host is clipped; hidden labels are skipped.
                if (label->isVisible())
                    QVERIFY2(alert->rect().contains(
                                 QRect(label->mapTo(alert.get(), QPoint()), label->size())),
                             qPrintable(label->text()));
            }
            // Any fault that TextWalk reports fails the test, with the faults joined into the
            // message.
            const QStringList faults = TextWalk::faults(alert.get());
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        }
    }

    // Links opened without end by a program the desktop doesn't name: one alert on screen, never
    // one on top of another taking the keys, and the next only once the first is answered.
    void aFloodShowsOneAlertAtATime()
    {
        AlertedLinks links;
        QVERIFY(links.session.connect());
        // Counts visible top-level message boxes; each bool adds 0 or 1.
        const auto alertsOnScreen = [] {
            qsizetype count = 0;
            for (QWidget *window : QApplication::topLevelWidgets())
                count += qobject_cast<QMessageBox *>(window) && window->isVisible();
            return count;
        };

        // 300 links from an unnamed sender, alternating between two actions.
        for (int i = 0; i < 300; ++i) {
            const QString action = i % 2 ? QStringLiteral("lamp") : QStringLiteral("fan");
            links.handler.handleLink(QUrl("quorvel://run/" + action), std::nullopt);
        }
        QTRY_COMPARE(links.shown.size(), 1);
        // QTRY waits until the handler settles; the expected count comes from the handler's two
        // limits, not from the 300 links opened.
        QTRY_COMPARE(links.handler.linksUnderWay(),
                     2 * LinkHandler::maxLinksUnderWay / LinkHandler::maxOpenQuestions);
        QCOMPARE(links.shown.size(), 1);
        QCOMPARE(alertsOnScreen(), 1);

        auto *first = links.shown.at(0).at(0).value<QMessageBox *>();
        QSignalSpy closed(first, &QObject::destroyed);
        // Only after the first alert is destroyed does the second appear, and there is still just
        // one on screen.
        buttonCalled(first, "Don't Run")->click();
        QVERIFY(closed.wait());
        QTRY_COMPARE(links.shown.size(), 2);
        QCOMPARE(alertsOnScreen(), 1);
        buttonCalled(links.shown.at(1).at(0).value<QMessageBox *>(), "Don't Run")->click();
        QTRY_COMPARE(links.handler.linksUnderWay(), 0);
        QTRY_COMPARE(alertsOnScreen(), 0);
        // The whole flood shows only two alerts, and Don't Run on both leaves nothing triggered
        // and nothing under way.
        QCOMPARE(links.shown.size(), 2);
        QCOMPARE(links.session.triggerCount(), 0);
    }

    // The alert is a window of its own: answered after its handler went, it changes nothing.
    void anAnswerAfterTheHandlerWentIsDropped()
    {
        // Built by hand instead of with AlertedLinks, so the handler can be destroyed on its own
        // while its alert stays open.
        Session session;
        QVERIFY(session.connect());
        LinkApprovals approvals;
        NoNotices notices;
        LinkApprovalAlert alerts;
        auto handler =
            std::make_unique<LinkHandler>(&session.runner, &approvals, &notices, &alerts);
        QSignalSpy shown(&alerts, &LinkApprovalAlert::shown);

        handler->handleLink(QUrl("quorvel://run/lamp"), markedUpEditor);
        QTRY_COMPARE(shown.size(), 1);
        auto *alert = shown.at(0).at(0).value<QMessageBox *>();
        QSignalSpy closed(alert, &QObject::destroyed);
        // The handler is gone before the click; the answer must then neither trigger the action
        // nor store an approval.
        handler.reset();
        buttonCalled(alert, "Allow")->click();
        QVERIFY(closed.wait());
        QCOMPARE(session.triggerCount(), 0);
        QVERIFY(approvals.entries().isEmpty());
    }
};

QUORVEL_WIDGET_TEST_MAIN(LinkApprovalAlertTest)
#include "LinkApprovalAlertTest.moc"
