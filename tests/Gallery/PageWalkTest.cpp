#include "PageWalk.h"

#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/ReadableIndicators.h"
#include "QuorvelWidgets/SymbolIcons.h"
#include "QuorvelWidgets/SymbolPicture.h"
#include "QuorvelWidgets/TabChain.h"

#include "WidgetTestMain.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Draws one picture over its whole area, as a label or a badge draws its icon, at the painter's
// opacity (a row fades a disabled row's icon so).
class Picture : public QWidget {
public:
    Picture(const QColor &ink, int side, QWidget *parent, qreal opacity = 1)
        : QWidget(parent), m_drawn(side, side), m_opacity(opacity)
    {
        // An icon's shape: ink inside a clear edge.
        m_drawn.fill(Qt::transparent);
        QPainter painter(&m_drawn);
        painter.fillRect(m_drawn.rect().adjusted(2, 2, -2, -2), ink);
        painter.end();
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setOpacity(m_opacity);
        painter.drawPixmap(0, 0, m_drawn);
    }

private:
    QPixmap m_drawn;
    qreal m_opacity;
};

// A card's shape: a block on the left (a sentence over two lines, a link under it) and, centred
// beside it, a column of two buttons, which sits higher than the block's last lines. The stops
// are made in the order of the chain, which is the order Tab takes.
class Columns : public QWidget {
public:
    explicit Columns(const QStringList &chain)
    {
        // Its order is the one planted: the program's Tab rule would put it right.
        Quorvel::TabChain::leaveAlone(this);
        QHash<QString, QPushButton *> stops;
        for (const QString &name : chain)
            stops.insert(name, new QPushButton(name, this));
        auto *row = new QHBoxLayout(this);
        auto *block = new QVBoxLayout;
        auto *firstLine = new QHBoxLayout;
        firstLine->addWidget(stops.value(QStringLiteral("a")));
        firstLine->addWidget(stops.value(QStringLiteral("b")));
        firstLine->addStretch(1);
        block->addLayout(firstLine);
        auto *secondLine = new QHBoxLayout;
        secondLine->addWidget(stops.value(QStringLiteral("c")));
        secondLine->addStretch(1);
        block->addLayout(secondLine);
        block->addWidget(stops.value(QStringLiteral("link")), 0, Qt::AlignLeft);
        row->addLayout(block, 1);
        auto *beside = new QHBoxLayout;
        beside->addWidget(stops.value(QStringLiteral("try")));
        beside->addWidget(stops.value(QStringLiteral("more")));
        row->addLayout(beside);
        row->setAlignment(beside, Qt::AlignVCenter);
        resize(400, 140);
    }
};

} // namespace

using namespace Quorvel;

class PageWalkTest : public QObject {
    Q_OBJECT

private slots:
    void iconsAreMeasuredOnWhatTheySitOn_data();
    void iconsAreMeasuredOnWhatTheySitOn();
    void aButtonsPanelIsNoIcon();
    void aColumnBesideABlockIsReadAfterIt_data();
    void aColumnBesideABlockIsReadAfterIt();
    void linesCutAtTopOrBottomAreFound_data();
    void linesCutAtTopOrBottomAreFound();
    void boxesThatKeepTheirHeightOverWrappedTextAreFound_data();
    void boxesThatKeepTheirHeightOverWrappedTextAreFound();
    void aTintedSymbolIsReadByTheColourMostOfItShows_data();
    void aTintedSymbolIsReadByTheColourMostOfItShows();
    void faintBoxesAreFound_data();
    void faintBoxesAreFound();
};

void PageWalkTest::iconsAreMeasuredOnWhatTheySitOn_data()
{
    QTest::addColumn<QColor>("ink");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<qreal>("opacity");
    QTest::addColumn<QString>("fault");
    const QColor dark(0x23, 0x26, 0x29);
    const QColor faint(0xc8, 0xc8, 0xc8);
    // The window's corner: the band round the icon runs past the window's edge, where nothing is
    // drawn; the icon sits on the window all the same.
    QTest::newRow("readable, in the corner") << dark << QPoint(0, 0) << 1.0 << QString();
    QTest::newRow("faint, in the corner")
        << faint << QPoint(0, 0) << 1.0 << QStringLiteral("icon at 0,0 on #eff0f1 at 1.47:1");
    QTest::newRow("readable, inside") << dark << QPoint(20, 10) << 1.0 << QString();
    QTest::newRow("faint, inside")
        << faint << QPoint(20, 10) << 1.0 << QStringLiteral("icon at 0,0 on #eff0f1 at 1.47:1");
    // Faded by the painter, as drawn: a disabled row's icon at half opacity read at 2.98:1
    // where the walk measured the picture as if opaque.
    QTest::newRow("readable ink, faded") << dark << QPoint(20, 10) << 0.4
                                         << QStringLiteral("icon at 0,0 on #eff0f1 at 2.32:1");
    QTest::newRow("readable ink, faded a little") << dark << QPoint(20, 10) << 0.6 << QString();
}

void PageWalkTest::iconsAreMeasuredOnWhatTheySitOn()
{
    QFETCH(QColor, ink);
    QFETCH(QPoint, at);
    QFETCH(qreal, opacity);
    QFETCH(QString, fault);
    QWidget window;
    window.setPalette(FocusMark::breezePalette(false));
    window.setAutoFillBackground(true);
    window.resize(80, 40);
    auto *picture = new Picture(ink, 16, &window, opacity);
    picture->move(at);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QStringList faults = PageWalk::faintMarks(&window);
    if (fault.isEmpty()) {
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    } else {
        QCOMPARE(faults.size(), 1);
        QVERIFY2(faults.first().endsWith(fault), qPrintable(faults.first()));
    }
}

// The style draws a pressed or checked tool button's panel from a picture it keeps, as large as
// the button: the button's fill, not an icon on it. The icon on it is measured on it.
void PageWalkTest::aButtonsPanelIsNoIcon()
{
    QApplication::setPalette(FocusMark::breezePalette(false));
    QWidget window;
    window.setAutoFillBackground(true);
    window.resize(80, 40);
    auto *cell = new QToolButton(&window);
    cell->setAutoRaise(true);
    cell->setCheckable(true);
    cell->setChecked(true);
    cell->setFixedSize(32, 32);
    cell->setIcon(Quorvel::SymbolIcons::icon(QStringLiteral("fan")));
    cell->setIconSize(QSize(16, 16));
    cell->move(4, 4);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QStringList faults = PageWalk::faintMarks(&window);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // The icon on the panel is still measured: faint ink on it is found.
    QPalette faint = QApplication::palette();
    faint.setColor(QPalette::WindowText, QColor(0xd0, 0xd0, 0xd0));
    QApplication::setPalette(faint);
    cell->update();
    QVERIFY(!PageWalk::faintMarks(&window).isEmpty());
    QApplication::setPalette(QApplication::style()->standardPalette());
}

void PageWalkTest::aColumnBesideABlockIsReadAfterIt_data()
{
    QTest::addColumn<QString>("chain");
    QTest::addColumn<bool>("reads");
    QTest::newRow("the block, then the column beside it")
        << QStringLiteral("a b c link try more") << true;
    QTest::newRow("into the column in the middle of the block")
        << QStringLiteral("a b try more c link") << false;
    QTest::newRow("right to left on a line") << QStringLiteral("b a c link try more") << false;
    QTest::newRow("up the block") << QStringLiteral("a b link c try more") << false;
    QTest::newRow("the column, then the block") << QStringLiteral("try more a b c link") << false;
    QTest::newRow("right to left in the column") << QStringLiteral("a b c link more try") << false;
}

void PageWalkTest::aColumnBesideABlockIsReadAfterIt()
{
    QFETCH(QString, chain);
    QFETCH(bool, reads);
    Columns window(chain.split(QLatin1Char(' ')));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto stop = [&](const QString &name) {
        for (const auto *button : window.findChildren<QPushButton *>())
            if (button->text() == name)
                return FocusMark::onScreen(button);
        return QRect();
    };
    // The column sits higher than the block's last line: read by place alone, the step from the
    // link to it goes up.
    QVERIFY(stop(QStringLiteral("try")).y() < stop(QStringLiteral("link")).y());
    QVERIFY(stop(QStringLiteral("try")).bottom() > stop(QStringLiteral("a")).bottom());
    const QStringList against = FocusMark::stepsAgainstReading(&window, false) +
                                FocusMark::stepsAgainstReading(&window, true);
    QVERIFY2(against.isEmpty() == reads, qPrintable(against.join(QLatin1Char('\n'))));
}

void PageWalkTest::linesCutAtTopOrBottomAreFound_data()
{
    QTest::addColumn<bool>("cut");
    QTest::newRow("room for every line") << false;
    QTest::newRow("half a line short") << true;
}

// A box that keeps its own height, with a wrapped label inside: a little shorter than its lines
// take, the label draws every line, centred, the first past its top and the last past its bottom,
// though each fits its width.
void PageWalkTest::linesCutAtTopOrBottomAreFound()
{
    QFETCH(bool, cut);
    QWidget window;
    auto *box = new QWidget(&window);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new Quorvel::PlainLabel(QStringLiteral("one two three four five six seven eight"),
                                          Quorvel::TextStyle::body);
    label->setWrapping();
    layout->addWidget(label);
    const QFontMetrics metrics = label->fontMetrics();
    const int width = metrics.horizontalAdvance(QStringLiteral("three four"));
    const int needs = label->heightForWidth(width);
    box->setFixedSize(width, needs - (cut ? metrics.lineSpacing() / 2 : 0));
    window.resize(box->size());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QStringList faults = TextWalk::faults(&window);
    if (cut) {
        QCOMPARE(faults.size(), 1);
        QVERIFY2(faults.first().contains(QStringLiteral("is cut at its top")),
                 qPrintable(faults.first()));
    } else {
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
}

void PageWalkTest::boxesThatKeepTheirHeightOverWrappedTextAreFound_data()
{
    QTest::addColumn<bool>("button");
    QTest::newRow("a box that grows") << false;
    // A button is as tall as its hint, which wraps its text at the width the button would like.
    QTest::newRow("a button") << true;
}

// A card with a wrapped text inside: a button keeps its hint's height, which may hold the text at
// the walk's font and width and cut it in a larger one, where the walk sees no line cut; the box's
// own rule is what tells.
void PageWalkTest::boxesThatKeepTheirHeightOverWrappedTextAreFound()
{
    QFETCH(bool, button);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    QWidget *card = button ? new QPushButton : new QWidget;
    auto *inside = new QVBoxLayout(card);
    auto *label = new Quorvel::PlainLabel(QStringLiteral("one two three four five six seven eight"),
                                          Quorvel::TextStyle::body);
    label->setWrapping();
    inside->addWidget(label);
    layout->addWidget(card);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QStringList faults = PageWalk::cramped(&window);
    if (button) {
        QCOMPARE(faults.size(), 1);
        QVERIFY2(faults.first().endsWith(QStringLiteral("keeps its height while its text wraps")),
                 qPrintable(faults.first()));
    } else {
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
}

void PageWalkTest::aTintedSymbolIsReadByTheColourMostOfItShows_data()
{
    QTest::addColumn<StatusTone>("tone");
    QTest::addColumn<bool>("found");
    QTest::newRow("a symbol in a tone's colour") << StatusTone::green << true;
    QTest::newRow("a theme's picture, a faint fill behind a strong outline")
        << StatusTone::none << false;
}

// A thin tinted outline shows mostly its pale edges, though a few pixels are solid: a symbol
// filled with a tone's colour is read by the colour most of it shows. A theme's picture may be
// mostly a faint fill on purpose, and is read by its strongest pixels.
void PageWalkTest::aTintedSymbolIsReadByTheColourMostOfItShows()
{
    QFETCH(StatusTone, tone);
    QFETCH(bool, found);
    QWidget window;
    window.setPalette(FocusMark::breezePalette(false));
    window.setAutoFillBackground(true);
    window.resize(80, 40);
    constexpr int side = 16;
    auto *symbol = new SymbolPicture(QStringLiteral("circle"), side, &window);
    symbol->set(QStringLiteral("circle"), side, tone);
    // Mostly green at a third of its strength, with a short solid stroke.
    QPixmap drawn(side, side);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    QColor pale(0x1e, 0x7a, 0x32);
    pale.setAlphaF(0.35F);
    painter.fillRect(2, 2, 12, 12, pale);
    painter.fillRect(2, 2, 12, 1, QColor(0x1e, 0x7a, 0x32));
    painter.end();
    symbol->setPixmap(drawn);
    symbol->move(10, 10);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QStringList faults = PageWalk::faintMarks(&window);
    QCOMPARE(!faults.isEmpty(), found);
    if (found)
        QVERIFY2(faults.first().contains(QStringLiteral("mostly at")), qPrintable(faults.first()));
}

void PageWalkTest::faintBoxesAreFound_data()
{
    QTest::addColumn<bool>("styleOwnEdge");
    QTest::addColumn<bool>("found");
    QTest::newRow("Fusion's own edge, a shade of the window") << true << true;
    QTest::newRow("the program's style") << false << false;
}

// A check box's box is found faint where its edge stands out too little from the window, and
// not where the program's style edges it.
void PageWalkTest::faintBoxesAreFound()
{
    QFETCH(bool, styleOwnEdge);
    QFETCH(bool, found);
    // As the program draws its boxes; a box with a style of its own is drawn by that style.
    ReadableIndicators::install();
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
    QWidget window;
    window.setPalette(FocusMark::breezePalette(false));
    window.setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(&window);
    auto *box = new QCheckBox(QStringLiteral("Keep this computer awake"), &window);
    if (styleOwnEdge)
        box->setStyle(fusion.get());
    layout->addWidget(box);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QStringList faults = PageWalk::faintBoxes(&window);
    QVERIFY2(faults.isEmpty() != found, qPrintable(faults.join(u'\n')));
}

QUORVEL_WIDGET_TEST_MAIN(PageWalkTest)
#include "PageWalkTest.moc"
