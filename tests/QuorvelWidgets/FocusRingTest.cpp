#include "FocusWalk.h"
#include "WidgetTestMain.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Quorvel;

// The keyboard's ring goes whole round every control, also round a list's rows, which fill the
// view they scroll in and leave no room around them (the first row's ring cut down to its bottom
// line reads as a divider), and round a control out of sight that the keyboard scrolls into view.
class FocusRingTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QApplication::setPalette(QApplication::style()->standardPalette()); }

    void ringIsWholeOnEveryRow_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void ringIsWholeOnEveryRow()
    {
        QFETCH(bool, dark);
        QApplication::setPalette(FocusMark::breezePalette(dark));
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *scroll = new QScrollArea(&window);
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        auto *rows = new QWidget;
        auto *rowsLayout = new QVBoxLayout(rows);
        rowsLayout->setContentsMargins(0, 0, 0, 0);
        rowsLayout->setSpacing(0);
        for (const char *title : {"Start Recording", "Render Mix", "Stream"}) {
            auto *row = new QPushButton(QString::fromLatin1(title), rows);
            row->setFlat(true);
            rowsLayout->addWidget(row);
        }
        scroll->setWidget(rows);
        layout->addWidget(scroll);
        window.resize(300, 200);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        const QList<QWidget *> chain = FocusMark::tabChain(&window);
        QCOMPARE(chain.size(), 3);
        for (QWidget *row : chain) {
            row->clearFocus();
            const QImage unfocused = FocusMark::around(row);
            row->setFocus(Qt::TabFocusReason);
            const QImage focused = FocusMark::around(row);
            const QStringList open = FocusMark::openSides(focused, unfocused, FocusMark::markRoom);
            QVERIFY2(open.isEmpty(),
                     qPrintable(FocusMark::describe(row) + QStringLiteral(": no ring on its ") +
                                open.join(", ")));
        }
    }

    // Cards in a view that scrolls to whichever control the keyboard reaches: each shows its
    // ring where the keyboard brought it, Tab going down the cards or Shift+Tab back up.
    void ringShowsWhereTheKeyboardScrolls_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("tab") << Qt::Key_Tab;
        QTest::newRow("shift+tab") << Qt::Key_Backtab;
    }

    void ringShowsWhereTheKeyboardScrolls()
    {
        QFETCH(Qt::Key, key);
        QApplication::setPalette(FocusMark::breezePalette(false));
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *scroll = new QScrollArea(&window);
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setWidgetResizable(true);
        auto *cards = new QWidget;
        auto *cardsLayout = new QVBoxLayout(cards);
        constexpr int cardCount = 12;
        constexpr int cardHeight = 60;
        for (int card = 0; card < cardCount; ++card) {
            auto *button = new QToolButton(cards);
            button->setAutoRaise(true);
            button->setFixedSize(cardHeight, cardHeight);
            cardsLayout->addWidget(button);
        }
        scroll->setWidget(cards);
        layout->addWidget(scroll);
        connect(qApp, &QApplication::focusChanged, scroll,
                [scroll, cards](QWidget *, QWidget *now) {
                    if (now && cards->isAncestorOf(now))
                        scroll->ensureWidgetVisible(now);
                });
        window.resize(200, 3 * cardHeight);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        const QList<QWidget *> chain = FocusMark::tabChain(&window, key);
        QCOMPARE(chain.size(), cardCount);
        const QStringList unseen = FocusMark::unseenStops(chain);
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(u'\n')));
    }
};

QUORVEL_WIDGET_TEST_MAIN(FocusRingTest)
#include "FocusRingTest.moc"
