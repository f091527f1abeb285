#include "WidgetTestMain.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Quorvel;

namespace {

constexpr int rowCount = 12;

// A window whose rows scroll in a view shorter than they are, with a button after the view, as
// Settings at its smallest; inner, the rows' view lies in another view that scrolls too.
struct ScrolledRows {
    QWidget window;
    QScrollArea *outer = nullptr;
    QScrollArea *inner = nullptr;
    QList<QPushButton *> rows;
    QPushButton *after = nullptr;

    explicit ScrolledRows(bool nested)
    {
        auto *layout = new QVBoxLayout(&window);
        auto *content = new QWidget;
        auto *rowsLayout = new QVBoxLayout(content);
        for (int i = 0; i < rowCount; ++i) {
            rows.append(new QPushButton(QStringLiteral("Row %1").arg(i), content));
            rowsLayout->addWidget(rows.last());
        }
        outer = new QScrollArea(&window);
        outer->setWidgetResizable(true);
        outer->setFocusPolicy(Qt::NoFocus);
        if (nested) {
            auto *page = new QWidget;
            auto *pageLayout = new QVBoxLayout(page);
            pageLayout->addSpacing(300);
            inner = new QScrollArea(page);
            inner->setWidgetResizable(true);
            inner->setFocusPolicy(Qt::NoFocus);
            inner->setFixedHeight(120);
            inner->setWidget(content);
            pageLayout->addWidget(inner);
            outer->setWidget(page);
        } else {
            outer->setWidget(content);
        }
        layout->addWidget(outer);
        after = new QPushButton(QStringLiteral("Copy Diagnostic Report"), &window);
        layout->addWidget(after);
        window.resize(260, 200);
    }

    bool show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }

    // Whether every view that holds the widget shows it whole.
    static bool inSight(const QWidget *widget)
    {
        for (const QWidget *parent = widget->parentWidget(); parent && !parent->isWindow();
             parent = parent->parentWidget()) {
            const auto *area = qobject_cast<const QScrollArea *>(parent);
            if (!area)
                continue;
            const QRect place(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
            if (!area->viewport()->rect().contains(place))
                return false;
        }
        return true;
    }
};

} // namespace

// The control the keyboard is on is always in sight, in every scrolled view, however it got
// there: Qt scrolls only for Tab moving within one view.
class FocusInSightTest : public QObject {
    Q_OBJECT

private slots:

    void theFocusedControlIsScrolledIntoSight_data()
    {
        QTest::addColumn<bool>("nested");
        QTest::addColumn<QString>("how");
        for (const bool nested : {false, true}) {
            const char *views = nested ? "a view in a view" : "one view";
            QTest::addRow("%s, Tab round from the last control", views)
                << nested << QStringLiteral("tab round");
            QTest::addRow("%s, Shift+Tab round from the first control", views)
                << nested << QStringLiteral("backtab round");
            QTest::addRow("%s, focused by the program", views) << nested << QStringLiteral("set");
        }
    }

    void theFocusedControlIsScrolledIntoSight()
    {
        QFETCH(bool, nested);
        QFETCH(QString, how);
        ScrolledRows rows(nested);
        QVERIFY(rows.show());
        QPushButton *target = nullptr;
        if (how == QLatin1String("tab round")) {
            // The view scrolled to its end; the keys go round from the button after it.
            rows.rows.last()->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(ScrolledRows::inSight(rows.rows.last()));
            rows.after->setFocus(Qt::TabFocusReason);
            QTest::keyClick(rows.after, Qt::Key_Tab);
            target = rows.rows.first();
        } else if (how == QLatin1String("backtab round")) {
            rows.rows.first()->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(ScrolledRows::inSight(rows.rows.first()));
            QTest::keyClick(rows.rows.first(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), rows.after);
            QTest::keyClick(rows.after, Qt::Key_Backtab, Qt::ShiftModifier);
            target = rows.rows.last();
        } else {
            target = rows.rows.at(rowCount - 2);
            target->setFocus(Qt::OtherFocusReason);
        }
        QCOMPARE(QApplication::focusWidget(), target);
        QTRY_VERIFY2(ScrolledRows::inSight(target), qPrintable(target->text()));
    }

    // Only as far as it takes: a control already in sight leaves the view where it is.
    void aControlInSightLeavesTheViewAlone()
    {
        ScrolledRows rows(false);
        QVERIFY(rows.show());
        QScrollBar *bar = rows.outer->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum() / 2);
        QPushButton *shown = nullptr;
        for (QPushButton *row : std::as_const(rows.rows)) {
            if (ScrolledRows::inSight(row) &&
                row->mapTo(rows.outer->viewport(), QPoint(0, 0)).y() > 20) {
                shown = row;
                break;
            }
        }
        QVERIFY(shown);
        const int before = bar->value();
        shown->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), before);
    }
};

QUORVEL_WIDGET_TEST_MAIN(FocusInSightTest)
#include "FocusInSightTest.moc"
