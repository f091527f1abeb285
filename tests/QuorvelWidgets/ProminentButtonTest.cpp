#include "QuorvelWidgets/ProminentButton.h"
#include "QuorvelWidgets/SymbolIcons.h"

#include "QuorvelMark/ColourContrast.h"

#include "FocusMark.h"
#include "WidgetTestMain.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIconEngine>
#include <QImage>
#include <QRegularExpression>
#include <QStyle>
#include <QTest>

#include <algorithm>

using namespace Quorvel;
using FocusMark::breezePalette;

namespace {

// An icon that has no picture at any size.
class BlankIcon : public QIconEngine {
public:
    void paint(QPainter *, const QRect &, QIcon::Mode, QIcon::State) override {}
    QPixmap pixmap(const QSize &, QIcon::Mode, QIcon::State) override { return {}; }
    QIconEngine *clone() const override { return new BlankIcon; }
};

} // namespace

// An accent button shows that the keyboard is on it as clearly as any other button does, on a
// light and on a dark desktop.
class ProminentButtonTest : public QObject {
    Q_OBJECT

private slots:
    void keyboardFocusShows_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("the style's own") << QApplication::style()->standardPalette();
        QTest::newRow("Breeze light") << breezePalette(false);
        QTest::newRow("Breeze dark") << breezePalette(true);
    }

    void keyboardFocusShows()
    {
        QFETCH(QPalette, palette);
        QWidget window;
        window.setPalette(palette);
        auto *layout = new QHBoxLayout(&window);
        auto *before = new QPushButton("Cancel", &window);
        auto *prominent = new ProminentButton("Add Action", &window);
        layout->addWidget(before);
        layout->addWidget(prominent);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        before->setFocus();
        const QImage unfocused = prominent->grab().toImage();
        QTest::keyClick(&window, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), prominent);
        const QImage focused = prominent->grab().toImage();
        QCOMPARE(focused.size(), unfocused.size());

        const int marked = FocusMark::markedPixels(focused, unfocused);
        QVERIFY2(FocusMark::isSeen(marked, prominent->size() * prominent->devicePixelRatio()),
                 qPrintable(QStringLiteral("%1 pixels show the focus").arg(marked)));
    }

    // The label, and the icon beside it, read on the fill as any text must: the lettering's
    // darkest (or lightest) pixel stands at least 4.5:1 from the fill, as drawn, pressed or not.
    void letteringReadsOnTheFill_data() { keyboardFocusShows_data(); }

    void letteringReadsOnTheFill()
    {
        QFETCH(QPalette, palette);
        QWidget window;
        window.setPalette(palette);
        auto *layout = new QHBoxLayout(&window);
        QPixmap square(16, 16);
        square.fill(palette.color(QPalette::Highlight).darker(150));
        auto *labelled = new ProminentButton("WWW", &window);
        auto *pictured = new ProminentButton(QIcon(square), QString(), &window);
        layout->addWidget(labelled);
        layout->addWidget(pictured);
        window.resize(400, window.sizeHint().height());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (ProminentButton *button : {labelled, pictured}) {
            for (const bool pressed : {false, true}) {
                button->setDown(pressed);
                const QImage drawn = button->grab().toImage();
                // Clear of the frame and of the focus ring's place.
                const QRect inside = drawn.rect().adjusted(6, 6, -6, -6);
                const QColor fill(drawn.pixel(inside.topLeft()));
                qreal ink = 1;
                for (int y = inside.top(); y <= inside.bottom(); ++y) {
                    for (int x = inside.left(); x <= inside.right(); ++x)
                        ink = std::max(ink, ColourContrast::ratio(QColor(drawn.pixel(x, y)), fill));
                }
                QVERIFY2(ink >= ProminentButton::letteringContrast,
                         qPrintable(QStringLiteral("%1, pressed: %2: %3:1 on %4")
                                        .arg(button->text().isEmpty() ? "icon" : "label")
                                        .arg(pressed)
                                        .arg(ink, 0, 'f', 2)
                                        .arg(fill.name())));
            }
        }
    }

    // An icon with no picture at the button's size (a theme that lacks it), and a tinted symbol
    // of no size, draw nothing quietly: both painted on an empty pixmap and warned each time.
    void aPictureOfNothingDrawsQuietly()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        ProminentButton button(QIcon(new BlankIcon), QStringLiteral("Save"));
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QVERIFY(!button.grab().isNull());
        QVERIFY(SymbolIcons::tinted(QStringLiteral("checkmark"), 0, Qt::red).isNull());
    }
};

QUORVEL_WIDGET_TEST_MAIN(ProminentButtonTest)
#include "ProminentButtonTest.moc"
