/*
 * Installs the tab chain once, then builds a window with a top field and a footer of two buttons,
 * and applies one row's change to it. A change may add a page, replace it, add a field, insert a
 * part or enable a button's focus later. After posted events are delivered, the chain's object
 * names must match the expected order. Walking it backwards with Backtab must give the same order.
 * A window marked to be left alone must keep Qt's own order, in which widgets added later come
 * after the footer.
 */
#include "Widgets/TabChain.h"

#include "FocusWalk.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

using namespace Quorvel;

namespace {

// A window as the program's windows are: a part above, its content made later, and a footer
// with two buttons, made first.
struct Window {
    // Owns every widget in the test; `top` and `content` stay reachable so each row's change can
    // add into them after the window is shown.
    QWidget window;
    QWidget *top = nullptr;
    QVBoxLayout *content = nullptr;

    // The footer's buttons exist before anything goes into `content`. Qt's creation order would
    // therefore put any later page after them, which is what the expected orders with pages before
    // "back" rule out.
    Window()
    {
        auto *layout = new QVBoxLayout(&window);
        top = new QWidget;
        auto *topLayout = new QVBoxLayout(top);
        topLayout->addWidget(named(new QLineEdit, "top field"));
        layout->addWidget(top);
        content = new QVBoxLayout;
        layout->addLayout(content);
        auto *footer = new QHBoxLayout;
        footer->addWidget(named(new QPushButton("Back"), "back"));
        footer->addStretch(1);
        footer->addWidget(named(new QPushButton("Continue"), "continue"));
        layout->addLayout(footer);
    }

    // Returns the same widget, so it can be wrapped inline inside `addWidget`; the object name is
    // what the expected lists compare against.
    static QWidget *named(QWidget *widget, const char *name)
    {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    }
};

// A part made with two buttons side by side.
QWidget *pair(const char *left, const char *right)
{
    auto *part = new QWidget;
    auto *layout = new QHBoxLayout(part);
    // Each button is named by its own text, so "one" and "two" appear under those names in the
    // expected orders.
    layout->addWidget(Window::named(new QPushButton(left), left));
    layout->addWidget(Window::named(new QPushButton(right), right));
    return part;
}

// A widget with no object name shows up as an empty string, so any unexpected control makes the
// comparison fail visibly.
QStringList names(const QList<QWidget *> &chain)
{
    QStringList found;
    for (const QWidget *widget : chain)
        found.append(widget->objectName());
    return found;
}

} // namespace

// Every window, with no code of its own, is gone through by Tab as its layouts show it,
// whatever comes into it later and wherever; a window left alone keeps Qt's order.
class TabChainTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TabChain::install(); }

    void tabFollowsTheLayouts_data()
    {
        QTest::addColumn<std::function<void(Window &)>>("change");
        QTest::addColumn<QStringList>("order");
        const QStringList still{"top field", "back", "continue"};
        QTest::newRow("nothing") << std::function<void(Window &)>([](Window &) {}) << still;
        QTest::newRow("a page made after the footer")
            << std::function<void(Window &)>(
                   [](Window &made) { made.content->addWidget(pair("one", "two")); })
            << QStringList{"top field", "one", "two", "back", "continue"};
        // Delivering posted events lets the first page be taken into the window before it is
        // deleted. The row then expects nothing of it left in the order, and its replacement
        // placed where the page sits in the layout.
        QTest::newRow("a page made again") << std::function<void(Window &)>([](Window &made) {
            auto *first = pair("old one", "old two");
            made.content->addWidget(first);
            QCoreApplication::sendPostedEvents();
            delete first;
            made.content->addWidget(pair("one", "two"));
        }) << QStringList{"top field", "one", "two", "back", "continue"};
        QTest::newRow("a field added inside the top part")
            << std::function<void(Window &)>([](Window &made) {
                   made.top->layout()->addWidget(Window::named(new QLineEdit, "second field"));
               })
            << QStringList{"top field", "second field", "back", "continue"};
        QTest::newRow("a part put above everything")
            << std::function<void(Window &)>([](Window &made) {
                   static_cast<QVBoxLayout *>(made.window.layout())
                       ->insertWidget(0, pair("first", "second"));
               })
            << QStringList{"first", "second", "top field", "back", "continue"};
        // The button joins the chain only after its page was already handled, and it must still
        // land in its layout place rather than at the end.
        QTest::newRow("a button that takes the focus only later")
            << std::function<void(Window &)>([](Window &made) {
                   QWidget *part = pair("one", "two");
                   part->findChild<QWidget *>("one")->setFocusPolicy(Qt::NoFocus);
                   made.content->addWidget(part);
                   QCoreApplication::sendPostedEvents();
                   part->findChild<QWidget *>("one")->setFocusPolicy(Qt::StrongFocus);
               })
            << QStringList{"top field", "one", "two", "back", "continue"};
        // No events run between these additions, so the part, a field added into the part and a
        // field in the top part must all be placed from a single pass.
        QTest::newRow("a part, and a field inside it, in one pass")
            << std::function<void(Window &)>([](Window &made) {
                   QWidget *part = pair("one", "two");
                   made.content->addWidget(part);
                   part->layout()->addWidget(Window::named(new QLineEdit, "three"));
                   made.top->layout()->addWidget(Window::named(new QLineEdit, "second field"));
               })
            << QStringList{"top field", "second field", "one", "two", "three", "back", "continue"};
    }

    void tabFollowsTheLayouts()
    {
        QFETCH(std::function<void(Window &)>, change);
        QFETCH(QStringList, order);
        Window made;
        made.window.show();
        QApplication::setActiveWindow(&made.window);
        QVERIFY(QTest::qWaitForWindowActive(&made.window));
        change(made);
        // Delivers posted events, such as layout requests, and then processes the rest, so that
        // everything triggered by the change has run before the chain is read.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();

        // Clears focus so the read and the walk do not start from a widget the change happened to
        // focus.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        QCOMPARE(names(FocusMark::tabChain(&made.window)), order);
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        QStringList backwards;
        // With no focus, the first Backtab is sent to the window and is expected to land on the
        // last widget. Prepending each step rebuilds the forward order: for three widgets,
        // continue, back and top field become "top field, back, continue".
        for (int step = 0; step < order.size(); ++step) {
            QWidget *from = QApplication::focusWidget();
            QTest::keyClick(from ? from : &made.window, Qt::Key_Backtab);
            backwards.prepend(QApplication::focusWidget()->objectName());
        }
        QCOMPARE(backwards, order);
    }

    void aWindowLeftAloneKeepsQtsOrder()
    {
        Window made;
        // Marked before the window is shown and before the page is added.
        TabChain::leaveAlone(&made.window);
        made.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&made.window));
        // Added after the footer was made, so under Qt's creation order "one" and "two" come after
        // "continue".
        made.content->addWidget(pair("one", "two"));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        QCOMPARE(names(FocusMark::tabChain(&made.window)),
                 (QStringList{"top field", "back", "continue", "one", "two"}));
    }
};

QTEST_MAIN(TabChainTest)
#include "TabChainTest.moc"
