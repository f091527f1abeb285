#include "QuorvelWidgets/FocusKeeper.h"

#include "WidgetTestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace Quorvel;

namespace {

enum class Kind { pushButton, checkBox, toolButton };

// A window of rows as the tray's menu has them: a control before, the control that turns busy,
// and the next row, whose press would run another action. Taller than its view when scrolled,
// the busy control the last row in sight.
struct Rows {
    std::unique_ptr<QWidget> window;
    QPushButton *before = nullptr;
    QAbstractButton *control = nullptr;
    QPushButton *next = nullptr;
    QScrollArea *scroll = nullptr;

    Rows(Kind kind, bool scrolled, Qt::WindowType type)
    {
        window = std::make_unique<QWidget>(nullptr, type);
        auto *outer = new QVBoxLayout(window.get());
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        before = new QPushButton(QStringLiteral("Start Recording"), content);
        switch (kind) {
        case Kind::pushButton:
            control = new QPushButton(QStringLiteral("Render Mix"), content);
            break;
        case Kind::checkBox:
            control = new QCheckBox(QStringLiteral("Stream"), content);
            break;
        case Kind::toolButton:
            control = new QToolButton(content);
            control->setText(QStringLiteral("Try"));
            control->setFocusPolicy(Qt::StrongFocus);
            break;
        }
        next = new QPushButton(QStringLiteral("Shut Down"), content);
        layout->addWidget(before);
        layout->addWidget(control);
        layout->addWidget(next);
        if (scrolled) {
            // The next row lies below what the view shows.
            next->setMinimumHeight(200);
            scroll = new QScrollArea(window.get());
            scroll->setWidgetResizable(true);
            scroll->setFocusPolicy(Qt::NoFocus);
            scroll->setWidget(content);
            outer->addWidget(scroll);
        } else {
            content->setParent(window.get());
            outer->addWidget(content);
        }
        window->resize(240, 160);
    }

    bool show()
    {
        window->show();
        QApplication::setActiveWindow(window.get());
        return QTest::qWaitForWindowActive(window.get());
    }

    // The control reached by Tab, as the keyboard reaches a row.
    bool tabToControl()
    {
        before->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        return QApplication::focusWidget() == control;
    }
};

QWidget *shownRing(QWidget *window)
{
    auto *ring = window->findChild<QWidget *>(QStringLiteral("quorvelFocusRing"));
    return ring && ring->isVisible() ? ring : nullptr;
}

} // namespace

// A control the program disables while it has the keyboard (an action's row turning busy as
// Space runs it) keeps the keys: Qt handed them to the next row, and the next Space ran another
// action. The rule is installed for the whole program; each kind of control, in a plain window,
// a scrolled view and a popup, is disabled as it holds the focus.
class FocusKeeperTest : public QObject {
    Q_OBJECT

private slots:

    void aBusyControlKeepsTheKeys_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("scrolled");
        QTest::addColumn<Qt::WindowType>("type");
        QTest::newRow("button") << Kind::pushButton << false << Qt::Window;
        QTest::newRow("switch") << Kind::checkBox << false << Qt::Window;
        QTest::newRow("tool button") << Kind::toolButton << false << Qt::Window;
        QTest::newRow("button, scrolled") << Kind::pushButton << true << Qt::Window;
        QTest::newRow("switch, in a popup") << Kind::checkBox << false << Qt::Popup;
        QTest::newRow("button, scrolled, in a popup") << Kind::pushButton << true << Qt::Popup;
    }

    // Disabled, the control keeps its ring and no key reaches another control; enabled again, it
    // has the keys back, ringed.
    void aBusyControlKeepsTheKeys()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, scrolled);
        QFETCH(Qt::WindowType, type);
        Rows rows(kind, scrolled, type);
        QVERIFY(rows.show());
        QVERIFY(rows.tabToControl());
        const int scrolledTo = rows.scroll ? rows.scroll->verticalScrollBar()->value() : 0;
        QSignalSpy nextPressed(rows.next, &QAbstractButton::pressed);
        QSignalSpy beforePressed(rows.before, &QAbstractButton::pressed);

        rows.control->setEnabled(false);
        // No control has the keys: what has them is no stop of the chain.
        QWidget *keys = QApplication::focusWidget();
        QVERIFY(keys && keys->window() == rows.window.get());
        QVERIFY(!(keys->focusPolicy() & Qt::TabFocus));
        QCOMPARE(FocusKeeper::heldFor(rows.window.get()), rows.control);
        QTest::keyClick(keys, Qt::Key_Space);
        QTest::keyClick(keys, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(nextPressed.count(), 0);
        QCOMPARE(beforePressed.count(), 0);
        // Still in sight where it was, ringed.
        if (rows.scroll)
            QCOMPARE(rows.scroll->verticalScrollBar()->value(), scrolledTo);
        QTRY_VERIFY(shownRing(rows.window.get()));
        const QRect control(rows.control->mapTo(rows.window.get(), QPoint(0, 0)),
                            rows.control->size());
        QVERIFY(shownRing(rows.window.get())->geometry().contains(control.center()));

        rows.control->setEnabled(true);
        QCOMPARE(QApplication::focusWidget(), rows.control);
        QCOMPARE(FocusKeeper::heldFor(rows.window.get()), nullptr);
        QTRY_VERIFY(shownRing(rows.window.get()));
    }

    void tabGoesOnFromTheBusyControl_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::newRow("tab") << true;
        QTest::newRow("shift+tab") << false;
    }

    // The keys move on from where the busy control is, not from the window's start.
    void tabGoesOnFromTheBusyControl()
    {
        QFETCH(bool, forward);
        Rows rows(Kind::pushButton, false, Qt::Window);
        QVERIFY(rows.show());
        QVERIFY(rows.tabToControl());
        rows.control->setEnabled(false);
        QTest::keyClick(QApplication::focusWidget(), forward ? Qt::Key_Tab : Qt::Key_Backtab,
                        forward ? Qt::NoModifier : Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(),
                 forward ? static_cast<QWidget *>(rows.next) : rows.before);
        // Moved on, the keys stay where the user took them.
        rows.control->setEnabled(true);
        QCOMPARE(QApplication::focusWidget(),
                 forward ? static_cast<QWidget *>(rows.next) : rows.before);
    }

    void theHoldEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("a click elsewhere") << QStringLiteral("click");
        QTest::newRow("the program focuses a control") << QStringLiteral("focus");
        QTest::newRow("the control goes") << QStringLiteral("hide");
        QTest::newRow("the window closes") << QStringLiteral("close");
    }

    // Once the user or the program has put the keys elsewhere, or the control or its window has
    // gone, the control enabled again takes nothing.
    void theHoldEnds()
    {
        QFETCH(QString, how);
        Rows rows(Kind::pushButton, false, Qt::Window);
        QVERIFY(rows.show());
        QVERIFY(rows.tabToControl());
        rows.control->setEnabled(false);
        QWidget *expected = QApplication::focusWidget();
        if (how == QLatin1String("click")) {
            QTest::mouseClick(rows.next, Qt::LeftButton);
            expected = rows.next;
        } else if (how == QLatin1String("focus")) {
            rows.before->setFocus(Qt::OtherFocusReason);
            expected = rows.before;
        } else if (how == QLatin1String("hide")) {
            rows.control->hide();
            rows.control->setEnabled(true);
            rows.control->show();
        } else {
            rows.window->hide();
            QCOMPARE(FocusKeeper::heldFor(rows.window.get()), nullptr);
            QVERIFY(rows.show());
            expected = QApplication::focusWidget();
        }
        QCOMPARE(FocusKeeper::heldFor(rows.window.get()), nullptr);
        rows.control->setEnabled(true);
        QCOMPARE(QApplication::focusWidget(), expected);
    }
};

QUORVEL_WIDGET_TEST_MAIN(FocusKeeperTest)
#include "FocusKeeperTest.moc"
