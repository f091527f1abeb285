/*
 * Installs the focus ring once for the whole test. For a light and a dark palette, it then builds
 * a scroll area holding three flat buttons packed edge to edge. It focuses each button in turn
 * with the Tab reason. Images taken around the button before and after focus are compared, and any
 * side whose pixels did not change is reported as having no ring.
 */
#include "Widgets/FocusRing.h"

#include "FocusWalk.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

using namespace Quorvel;

// The keyboard's ring goes whole round every control, also round a list's rows, which fill the
// view they scroll in and leave no room around them (the first row's ring cut down to its bottom
// line reads as a divider).
class FocusRingTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before any test function, so every window this test makes already has the ring
    // installed.
    void initTestCase() { FocusRing::install(); }
    // Puts back the style's standard palette after each row, so the dark palette does not carry
    // into later rows.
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
        // Keeps the scroll area out of the tab chain, so the chain holds only the three rows, as
        // the count of 3 below expects.
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        auto *rows = new QWidget;
        auto *rowsLayout = new QVBoxLayout(rows);
        // With no margins and no spacing, the rows touch each other and the view's edges, which
        // leaves the ring no room outside a row.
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
            // The unfocused image is the baseline: the ring is whatever differs from it once the
            // row has focus.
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
};

QTEST_MAIN(FocusRingTest)
#include "FocusRingTest.moc"
