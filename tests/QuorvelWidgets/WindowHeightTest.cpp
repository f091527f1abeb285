#include "QuorvelWidgets/LineField.h"
#include "QuorvelWidgets/PlainLabel.h"

#include "WidgetTestMain.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace Quorvel;

namespace {

const QString longName =
    QStringLiteral("WWWWMMMM Wide Workstation WWWW MMMM Mighty Machine Room WMWMWMW");

// A pairing view's shape: a title and an instruction that wrap, a field and a button.
struct HeightWindow {
    QWidget widget;
    PlainLabel *title =
        new PlainLabel(QStringLiteral("Pair with ") + longName, TextStyle::headline);
    PlainLabel *instruction = new PlainLabel(
        QStringLiteral("Enter the pairing code shown in the settings of ") + longName + u'.',
        TextStyle::caption);
    LineField *field = new LineField;
    QPushButton *pair = new QPushButton(QStringLiteral("Pair"));

    HeightWindow()
    {
        auto *layout = new QVBoxLayout(&widget);
        title->setWrapping();
        instruction->setWrapping();
        for (QWidget *part : {static_cast<QWidget *>(title), static_cast<QWidget *>(instruction),
                              static_cast<QWidget *>(field), static_cast<QWidget *>(pair)})
            layout->addWidget(part);
    }

    // The parts that are squashed below what they need, named.
    QStringList squashed() const
    {
        QStringList found;
        for (const PlainLabel *label : {title, instruction}) {
            if (label->height() < label->heightForWidth(label->width()))
                found.append(label->text());
        }
        for (const QWidget *control :
             {static_cast<const QWidget *>(field), static_cast<const QWidget *>(pair)}) {
            if (control->height() < control->minimumSizeHint().height())
                found.append(control->metaObject()->className());
        }
        return found;
    }
};

} // namespace

// A window made as small as it goes is still as tall as its wrapped texts need at that width, so
// that its fields and buttons keep their height; also when a text grows while it is that small,
// and a least height of the window's own stays.
class WindowHeightTest : public QObject {
    Q_OBJECT

private slots:
    void smallestWindowSquashesNothing_data()
    {
        QTest::addColumn<bool>("textGrows");
        QTest::newRow("as made") << false;
        QTest::newRow("a text grew while shown") << true;
    }

    void smallestWindowSquashesNothing()
    {
        QFETCH(bool, textGrows);
        HeightWindow window;
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        const auto smallest = [&window] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            window.widget.resize(
                window.widget.minimumSize().expandedTo(window.widget.minimumSizeHint()));
        };
        smallest();
        if (textGrows) {
            QTRY_VERIFY2(window.squashed().isEmpty(), qPrintable(window.squashed().join(u'\n')));
            window.instruction->setText(window.instruction->text() + u' ' + longName.repeated(3));
        }
        QTRY_VERIFY2(window.squashed().isEmpty(), qPrintable(window.squashed().join(u'\n')));
        smallest();
        QTRY_VERIFY2(window.squashed().isEmpty(), qPrintable(window.squashed().join(u'\n')));
    }

    // A window of a set width, narrower than its texts would like, laid out at its hint: the hint
    // wraps them at the width they would like, onto fewer lines than they take at the window's.
    void setWidthWindowSquashesNothing()
    {
        HeightWindow window;
        window.widget.setFixedWidth(window.widget.sizeHint().width() / 2);
        window.widget.adjustSize();
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        QTRY_VERIFY2(window.squashed().isEmpty(), qPrintable(window.squashed().join(u'\n')));
    }

    // A least height the window asks for itself stays its least.
    void ownHeightStays()
    {
        HeightWindow window;
        constexpr int ownHeight = 600;
        window.widget.setMinimumHeight(ownHeight);
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        window.widget.resize(window.widget.minimumSizeHint().width(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(window.widget.minimumHeight(), ownHeight);
        QVERIFY(window.squashed().isEmpty());
    }
};

QUORVEL_WIDGET_TEST_MAIN(WindowHeightTest)
#include "WindowHeightTest.moc"
