// The note under a field stays while the user reads and goes once the user goes on.

#include "QuorvelWidgets/FieldNote.h"

#include "WidgetTestMain.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace Quorvel;

class FieldNoteTest : public QObject {
    Q_OBJECT

private slots:
    void goesOnceTheUserGoesOn_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("stays");
        QTest::newRow("nothing") << "nothing" << true;
        QTest::newRow("Ctrl pressed alone") << "ctrl" << true;
        QTest::newRow("the pointer moves onto it") << "pointer" << true;
        QTest::newRow("a key typed") << "key" << false;
        QTest::newRow("a click elsewhere") << "click" << false;
        QTest::newRow("the field loses the keys") << "focus" << false;
        QTest::newRow("the window moves") << "move" << false;
        QTest::newRow("the window is hidden") << "hide" << false;
        QTest::newRow("another note") << "note" << false;
    }

    void goesOnceTheUserGoesOn()
    {
        QFETCH(QString, then);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *field = new QLineEdit(&window);
        auto *other = new QPushButton(QStringLiteral("Other"), &window);
        layout->addWidget(field);
        layout->addWidget(other);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        const QString text = QStringLiteral("Only the first 10 characters fit in this field.");
        QPointer<FieldNote> note =
            FieldNote::show(field, field->mapToGlobal(QPoint(0, field->height())), text);
        QVERIFY(note);
        QCOMPARE(FieldNote::shownText(), text);
        // Just below the field (the platform may set a window off by its frame), and the keys
        // stay in it.
        const int below = field->mapToGlobal(QPoint(0, field->height())).y();
        QVERIFY2(note->geometry().top() >= below && note->geometry().top() <= below + 4,
                 qPrintable(QString::number(note->geometry().top() - below)));
        QVERIFY(field->hasFocus());

        if (then == "ctrl") {
            QTest::keyPress(field, Qt::Key_Control);
            QTest::keyRelease(field, Qt::Key_Control);
        } else if (then == "pointer") {
            QTest::mouseMove(note, note->rect().center());
        } else if (then == "key") {
            QTest::keyClick(field, Qt::Key_A);
        } else if (then == "click") {
            QTest::mouseClick(other, Qt::LeftButton);
        } else if (then == "focus") {
            other->setFocus();
        } else if (then == "move") {
            window.move(window.pos() + QPoint(30, 30));
        } else if (then == "hide") {
            window.hide();
        } else if (then == "note") {
            FieldNote::show(other, other->mapToGlobal(QPoint(0, other->height())),
                            QStringLiteral("Another"));
            QCOMPARE(FieldNote::shownText(), QStringLiteral("Another"));
            QVERIFY(!note || !note->isVisible());
            return;
        }
        QFETCH(bool, stays);
        if (stays) {
            QCOMPARE(FieldNote::shownText(), text);
            QVERIFY(note->isVisible());
        } else {
            QTRY_VERIFY(FieldNote::shownText().isEmpty());
            QTRY_VERIFY(!note);
        }
        FieldNote::dismiss();
    }

    // A note that runs past the screen's right edge is moved left onto it; one with no room
    // below goes above the line it is about.
    void staysOnTheScreen()
    {
        QWidget window;
        auto *field = new QLineEdit(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect room = field->screen()->availableGeometry();
        FieldNote *note = FieldNote::show(field, room.bottomRight() - QPoint(5, 5),
                                          QStringLiteral("Not pasted: it is too long."));
        QVERIFY(note);
        // Above the line it is about, and on the screen (where a platform draws a frame round
        // every window, as the offscreen one does, the frame aside).
        const QRect placed(note->pos(), note->size());
        QVERIFY(placed.bottom() < room.bottom() - 5);
        QVERIFY(room.contains(placed));
        FieldNote::dismiss();
    }

    // The note goes with its field.
    void goesWithItsField()
    {
        auto field = std::make_unique<QLineEdit>();
        field->show();
        QVERIFY(QTest::qWaitForWindowExposed(field.get()));
        QPointer<FieldNote> note =
            FieldNote::show(field.get(), QPoint(10, 10), QStringLiteral("x"));
        QVERIFY(note);
        field.reset();
        QVERIFY(!note);
        QVERIFY(FieldNote::shownText().isEmpty());
    }
};

QUORVEL_WIDGET_TEST_MAIN(FieldNoteTest)
#include "FieldNoteTest.moc"
