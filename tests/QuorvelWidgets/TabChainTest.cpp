/*
 * Checks that a window's Tab order follows the visual order of its layouts, however and whenever
 * widgets are added to it. Each test builds a Window, which holds a top part with one field, a
 * content layout that is filled later and a footer with two buttons. It changes the window,
 * flushes posted and pending events, clears the focus, and then compares the object names in
 * FocusMark::tabChain with an expected list. The data-driven test also walks Backtab from no focus
 * and checks that the names it reaches give the same order. The other tests cover focus proxies, a
 * window rebuilt at the same address, and TabChain::leaveAlone.
 */
#include "QuorvelWidgets/TabChain.h"

#include "FocusWalk.h"
#include "WidgetTestMain.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <cstddef>
#include <functional>
#include <new>

using namespace Quorvel;

namespace {

// A window as the program's windows are: a part above, its content made later, and a footer
// with two buttons, made first.
struct Window {
    QWidget window;
    // Holds the single "top field" line edit; rows add fields to its layout, and the proxy test
    // makes it or its field a focus holder.
    QWidget *top = nullptr;
    // Empty at construction and placed above the footer, but widgets put into it are created after
    // the footer buttons, so Qt's default creation-order chain would put them last.
    QVBoxLayout *content = nullptr;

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

    // Names are what names() compares, so every widget a test expects must pass through here; it
    // returns the same pointer so it can be nested inside addWidget.
    static QWidget *named(QWidget *widget, const char *name)
    {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    }
};

// A part made with two buttons side by side.
QWidget *pair(const char *left, const char *right)
{
    // Each button's label doubles as its object name, so pair("one", "two") yields the chain names
    // "one" and "two".
    auto *part = new QWidget;
    auto *layout = new QHBoxLayout(part);
    layout->addWidget(Window::named(new QPushButton(left), left));
    layout->addWidget(Window::named(new QPushButton(right), right));
    return part;
}

// Keeps the chain's order; an unnamed widget contributes an empty string, which makes the
// comparison fail.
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
    void tabFollowsTheLayouts_data()
    {
        // A row is a change applied to the shown, active window, together with the Tab order
        // expected once events are flushed.
        QTest::addColumn<std::function<void(Window &)>>("change");
        QTest::addColumn<QStringList>("order");
        // An unchanged window reads top to bottom, then left to right along the footer; the
        // stretch between the buttons has no effect on the order.
        const QStringList still{"top field", "back", "continue"};
        QTest::newRow("nothing") << std::function<void(Window &)>([](Window &) {}) << still;
        QTest::newRow("a page made after the footer")
            << std::function<void(Window &)>(
                   [](Window &made) { made.content->addWidget(pair("one", "two")); })
            << QStringList{"top field", "one", "two", "back", "continue"};
        QTest::newRow("a page made again") << std::function<void(Window &)>([](Window &made) {
            auto *first = pair("old one", "old two");
            made.content->addWidget(first);
            // Flushing lets the first page be handled while it exists; after it is deleted, the
            // row expects no trace of it and expects its replacement to be ordered.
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
                   // The cast is needed because layout() returns a QLayout; index 0 puts the part
                   // above top, so its buttons lead the chain even though they were made last.
                   static_cast<QVBoxLayout *>(made.window.layout())
                       ->insertWidget(0, pair("first", "second"));
               })
            << QStringList{"first", "second", "top field", "back", "continue"};
        QTest::newRow("a button that takes the focus only later")
            << std::function<void(Window &)>([](Window &made) {
                   QWidget *part = pair("one", "two");
                   // "one" is outside the chain when the part is first flushed; once it gains
                   // StrongFocus, it is still expected in its layout place before "two".
                   part->findChild<QWidget *>("one")->setFocusPolicy(Qt::NoFocus);
                   made.content->addWidget(part);
                   QCoreApplication::sendPostedEvents();
                   part->findChild<QWidget *>("one")->setFocusPolicy(Qt::StrongFocus);
               })
            << QStringList{"top field", "one", "two", "back", "continue"};
        QTest::newRow("a scrolled part made after the footer")
            << std::function<void(Window &)>([](Window &made) {
                   auto *scroll = new QScrollArea;
                   // As the program's scroll views whose content takes the keys.
                   scroll->setFocusPolicy(Qt::NoFocus);
                   // The buttons in the viewport are expected in the chain, but the NoFocus scroll
                   // area itself is not.
                   scroll->setWidget(pair("one", "two"));
                   made.content->addWidget(scroll);
               })
            << QStringList{"top field", "one", "two", "back", "continue"};
        QTest::newRow("controls outside any layout, one made later")
            << std::function<void(Window &)>([](Window &made) {
                   auto *part = new QWidget;
                   made.content->addWidget(part);
                   // These buttons have no layout, so their order comes from position: "one" at y
                   // 0 sits above "two" at y 40.
                   auto *first = Window::named(new QPushButton("one", part), "one");
                   first->move(0, 0);
                   QCoreApplication::sendPostedEvents();
                   made.top->layout()->addWidget(Window::named(new QLineEdit, "second field"));
                   QCoreApplication::sendPostedEvents();
                   // "two" is made after the second field has been flushed, and it is shown
                   // explicitly because a child added to an already visible parent stays hidden
                   // until shown.
                   QWidget *second = Window::named(new QPushButton("two", part), "two");
                   second->move(0, 40);
                   second->show();
               })
            << QStringList{"top field", "second field", "one", "two", "back", "continue"};
        QTest::newRow("a part, and a field inside it, in one pass")
            << std::function<void(Window &)>([](Window &made) {
                   // With no flush between the steps, the part, its third field and the top field
                   // must all be ordered together.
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
        // Activation is awaited so that the key clicks and focus changes below reach this window.
        QApplication::setActiveWindow(&made.window);
        QVERIFY(QTest::qWaitForWindowActive(&made.window));
        change(made);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();

        // With no focus widget, neither the chain read nor the first Backtab depends on where the
        // focus happened to land.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        QCOMPARE(names(FocusMark::tabChain(&made.window)), order);
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        QStringList backwards;
        for (int step = 0; step < order.size(); ++step) {
            QWidget *from = QApplication::focusWidget();
            // The first Backtab goes to the window and lands on the last control; prepending each
            // step rebuilds the forward order over order.size() steps.
            QTest::keyClick(from ? from : &made.window, Qt::Key_Backtab);
            backwards.prepend(QApplication::focusWidget()->objectName());
        }
        QCOMPARE(backwards, order);
    }

    // Putting the chain in order lets each control take the Tab focus for a moment; Qt hands a
    // widget's policy on to its focus proxy, and the set-up window's code field, its window's
    // proxy, was left with the window's: it took no more clicks.
    void aFocusProxyKeepsItsOwnPolicy_data()
    {
        QTest::addColumn<bool>("ofTheWindow");
        QTest::newRow("the window's proxy") << true;
        QTest::newRow("a part's proxy") << false;
    }

    void aFocusProxyKeepsItsOwnPolicy()
    {
        QFETCH(bool, ofTheWindow);
        Window made;
        auto *field = made.top->findChild<QLineEdit *>();
        (ofTheWindow ? &made.window : made.top)->setFocusProxy(field);
        made.window.show();
        QApplication::setActiveWindow(&made.window);
        QVERIFY(QTest::qWaitForWindowActive(&made.window));
        // What comes in is put in order: the window, or the part with the proxy.
        if (ofTheWindow)
            made.content->addWidget(pair("one", "two"));
        else
            made.top->layout()->addWidget(Window::named(new QPushButton("three"), "three"));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();

        // A QLineEdit starts with StrongFocus; ordering the chain must leave the proxy's own
        // policy as it was.
        QCOMPARE(field->focusPolicy(), Qt::StrongFocus);
        made.window.findChild<QWidget *>("back")->setFocus();
        // The focus is moved to "back" first, so the click only passes if the field's policy still
        // accepts click focus.
        QTest::mouseClick(field, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), field);
    }

    // A window that got a part and went before the rule's turn, and a new one made where it was
    // (a window on the stack of a function called again): the new window's part was taken for
    // the gone one's, and never put in order.
    void aWindowMadeWhereAGoneOneWasIsPutInOrder()
    {
        // Raw aligned storage lets the second Window be constructed at exactly the address of the
        // first.
        alignas(Window) std::byte place[sizeof(Window)];
        auto *gone = new (place) Window;
        gone->window.show();
        gone->content->addWidget(pair("old one", "old two"));
        // The first window is destroyed before any flush, so whatever was queued for it is still
        // pending when the new window is made.
        gone->~Window();

        auto *made = new (place) Window;
        // Placement new on stack storage gets no automatic destructor; the guard runs it on every
        // return, including a failed QCOMPARE.
        const auto end = qScopeGuard([made] { made->~Window(); });
        made->window.show();
        made->content->addWidget(pair("one", "two"));
        QVERIFY(QTest::qWaitForWindowExposed(&made->window));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        QCOMPARE(names(FocusMark::tabChain(&made->window)),
                 (QStringList{"top field", "one", "two", "back", "continue"}));
    }

    void aWindowLeftAloneKeepsQtsOrder()
    {
        Window made;
        // Called before show and before content is added; the expected list is plain creation
        // order, with the new pair after the footer.
        TabChain::leaveAlone(&made.window);
        made.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&made.window));
        made.content->addWidget(pair("one", "two"));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        QCOMPARE(names(FocusMark::tabChain(&made.window)),
                 (QStringList{"top field", "back", "continue", "one", "two"}));
    }
};

QUORVEL_WIDGET_TEST_MAIN(TabChainTest)
#include "TabChainTest.moc"
