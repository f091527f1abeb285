#include "QuorvelClientUI/Views/PairingView.h"
#include "Widgets/FocusRing.h"
#include "Widgets/IconTheme.h"
#include "Widgets/OpeningFocus.h"
#include "Widgets/TabChain.h"

#include "FocusWalk.h"
#include "ReadingOrder.h"
#include "WindowScenes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTest>

using namespace WindowScenes;

// Whatever the keyboard is on shows it, in each of the program's own windows: every stop of the
// Tab chain of the set-up window's steps, the settings window's tabs, the menu (with its pairing
// view) and the alerts, on a light and on a dark desktop; and Tab goes through each of them in
// reading order. Each opens, every time, with nothing focused but a code to type, and Tab reaches
// every control that a click focuses.
class WindowFocusTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        IconTheme::setUp();
        FocusRing::install();
        OpeningFocus::install();
        TabChain::install();
    }
    void cleanup() { QApplication::setPalette(QApplication::style()->standardPalette()); }

    void everyTabStopShowsTheFocus_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("dark");
        for (const auto &[screen, recipe] : recipes()) {
            for (const bool dark : {false, true}) {
                QTest::addRow("%s, %s", qPrintable(screen), dark ? "dark" : "light")
                    << screen << dark;
            }
        }
    }

    void everyTabStopShowsTheFocus()
    {
        QFETCH(QString, screen);
        QFETCH(bool, dark);
        QApplication::setPalette(FocusMark::breezePalette(dark));
        Scene scene;
        QVERIFY(show(scene, screen));
        QWidget *window = scene.window.get();

        const QList<QWidget *> chain = FocusMark::tabChain(window);
        QVERIFY(chain.size() > 1);
        const QStringList holding = FocusMark::scrollViewStops(chain);
        QVERIFY2(holding.isEmpty(),
                 qPrintable(QStringLiteral("A stop of its own: ") + holding.join(", ")));
        const QStringList unseen = FocusMark::unseenStops(chain);
        QVERIFY2(unseen.isEmpty(),
                 qPrintable(QStringLiteral("Focus not seen on: ") + unseen.join(", ")));
    }

    // Each time a window opens (the menu as the tray's popup too), the window itself holds the
    // keys, or the code field where a code is asked for: the space bar presses nothing until the
    // user moves with Tab, even after they had walked to a control the last time it was open.
    void opensEachTimeWithNothingFocused_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("popup");
        for (const auto &[screen, recipe] : recipes()) {
            QTest::addRow("%s", qPrintable(screen)) << screen << false;
            if (screen.startsWith(QStringLiteral("menu")))
                QTest::addRow("%s, popup", qPrintable(screen)) << screen << true;
        }
    }

    void opensEachTimeWithNothingFocused()
    {
        QFETCH(QString, screen);
        QFETCH(bool, popup);
        Scene scene;
        QVERIFY(show(scene, screen));
        QWidget *window = scene.window.get();
        const auto open = [window, popup] {
            if (popup)
                window->setWindowFlags(Qt::Popup);
            window->show();
            QApplication::setActiveWindow(window);
            // The turn after the show too: a dialog moves the focus to its button then.
            QCoreApplication::processEvents();
            return QTest::qWaitForWindowActive(window);
        };
        window->hide();
        QVERIFY(open());
        QVERIFY2(holdsNothingPressable(window),
                 qPrintable(FocusMark::describe(QApplication::focusWidget())));

        for (int stop = 0; stop < 2; ++stop)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != window);
        window->hide();
        QVERIFY(open());
        QVERIFY2(holdsNothingPressable(window),
                 qPrintable(FocusMark::describe(QApplication::focusWidget())));
        QVERIFY(!window->testAttribute(Qt::WA_KeyboardFocusChange));

        int presses = 0;
        for (const QAbstractButton *button : window->findChildren<QAbstractButton *>())
            connect(button, &QAbstractButton::pressed, this, [&presses] { ++presses; });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(presses, 0);
        QVERIFY(window->isVisible());
    }

    // A control that the mouse can focus (a field to select and copy from), Tab reaches too.
    // Text shown in a label, even one whose words the mouse can select, is no control.
    void tabReachesWhatAClickFocuses_data()
    {
        QTest::addColumn<QString>("screen");
        for (const auto &[screen, recipe] : recipes())
            QTest::addRow("%s", qPrintable(screen)) << screen;
    }

    void tabReachesWhatAClickFocuses()
    {
        QFETCH(QString, screen);
        Scene scene;
        QVERIFY(show(scene, screen));
        QStringList clickOnly;
        for (QWidget *widget : scene.window->findChildren<QWidget *>()) {
            const Qt::FocusPolicy policy = widget->focusPolicy();
            if (widget->isVisible() && !qobject_cast<QLabel *>(widget) &&
                (policy & Qt::ClickFocus) && !(policy & Qt::TabFocus))
                clickOnly.append(FocusMark::describe(widget));
        }
        QVERIFY2(clickOnly.isEmpty(), qPrintable(clickOnly.join(QStringLiteral(", "))));
    }

    // From the window itself, Tab goes through its controls in the order they are read: down,
    // and along each line from the left; Shift+Tab goes back up.
    void tabGoesInReadingOrder_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("backwards");
        for (const auto &[screen, recipe] : recipes()) {
            for (const bool backwards : {false, true}) {
                QTest::addRow("%s, %s", qPrintable(screen), backwards ? "shift+tab" : "tab")
                    << screen << backwards;
            }
        }
    }

    void tabGoesInReadingOrder()
    {
        QFETCH(QString, screen);
        QFETCH(bool, backwards);
        Scene scene;
        QVERIFY(show(scene, screen));
        const QStringList against = FocusMark::stepsAgainstReading(scene.window.get(), backwards);
        QVERIFY2(against.isEmpty(),
                 qPrintable(QStringLiteral("Against the reading order: ") + against.join(", ")));
    }

private:
    // The window holds the keys itself, or a pairing view's code field does.
    static bool holdsNothingPressable(QWidget *window)
    {
        QWidget *focused = QApplication::focusWidget();
        return focused == window || (qobject_cast<QLineEdit *>(focused) &&
                                     qobject_cast<PairingView *>(focused->parentWidget()));
    }
};

QTEST_MAIN(WindowFocusTest)
#include "WindowFocusTest.moc"
