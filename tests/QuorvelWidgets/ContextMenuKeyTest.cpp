/*
 * Checks that Shift+F10 raises a context menu request for the focused widget. The first test
 * builds a button row that holds a child button, focuses one of them, presses F10 with each
 * modifier set, and counts the row's customContextMenuRequested signals with a spy. The second
 * test opens a line edit's built-in menu and compares where it appears with the text cursor.
 */
#include "QuorvelWidgets/ContextMenuKey.h"

#include "WidgetTestMain.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

// Shift+F10 asks whatever holds the keys for its context menu, as the Menu key does, in every
// window; other keys and widgets that offer no menu are left alone.
class ContextMenuKeyTest : public QObject {
    Q_OBJECT

private slots:
    void asksForTheMenuOfWhatHasTheKeys_data();
    void asksForTheMenuOfWhatHasTheKeys();
    void aFieldOpensItsOwnMenu();
};

void ContextMenuKeyTest::asksForTheMenuOfWhatHasTheKeys_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<bool>("asked");
    QTest::newRow("Shift+F10") << int(Qt::ShiftModifier) << false << true;
    // The part keeps the default policy, so its request must travel up to the row, whose custom
    // policy turns it into the signal the spy counts.
    QTest::newRow("Shift+F10 in a part of it") << int(Qt::ShiftModifier) << true << true;
    // Plain F10 and Ctrl+Shift+F10 expect no request, so extra or missing modifiers must not count
    // as Shift+F10.
    QTest::newRow("F10") << int(Qt::NoModifier) << false << false;
    QTest::newRow("Ctrl+Shift+F10")
        << int(Qt::ShiftModifier | Qt::ControlModifier) << false << false;
}

void ContextMenuKeyTest::asksForTheMenuOfWhatHasTheKeys()
{
    QFETCH(int, modifiers);
    QFETCH(bool, inside);
    QFETCH(bool, asked);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *row = new QPushButton(QStringLiteral("Studio"));
    // With CustomContextMenu, the row emits customContextMenuRequested instead of showing a menu,
    // which gives the spy something to count.
    row->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *rowLayout = new QVBoxLayout(row);
    auto *part = new QPushButton(QStringLiteral("part"));
    rowLayout->addWidget(part);
    layout->addWidget(row);
    QSignalSpy requests(row, &QWidget::customContextMenuRequested);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget *focused = inside ? part : row;
    focused->setFocus(Qt::TabFocusReason);

    QTest::keyClick(focused, Qt::Key_F10, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(requests.size(), asked ? 1 : 0);
    // The signal's point is in the row's own coordinates, and it must fall inside the row even
    // when the part had the focus.
    if (asked)
        QVERIFY(row->rect().contains(requests.at(0).at(0).toPoint()));
}

// A field's own menu (cut, copy, paste) opens at its text cursor.
void ContextMenuKeyTest::aFieldOpensItsOwnMenu()
{
    QLineEdit field(QStringLiteral("some text"));
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    field.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&field, Qt::Key_F10, Qt::ShiftModifier);
    // The wait retries because the popup may open only on a later turn of the event loop.
    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    QWidget *const menu = QApplication::activePopupWidget();
    const QRect cursor = field.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // The menu's top-left corner must sit at the centre of the cursor rectangle, mapped to global
    // coordinates.
    QCOMPARE(menu->pos(), field.mapToGlobal(cursor.center()));
    menu->close();
}

QUORVEL_WIDGET_TEST_MAIN(ContextMenuKeyTest)
#include "ContextMenuKeyTest.moc"
