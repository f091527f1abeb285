#include "QuorvelWidgets/SymbolIcons.h"
#include "QuorvelClientUI/Editor/AddActionFlow.h"
#include "QuorvelClientUI/Editor/ValuePreset.h"
#include "QuorvelCore/Model/Deck.h"
#include "QuorvelEditorViews/IconCatalog.h"
#include "QuorvelMark/ColourContrast.h"
#include "QuorvelWidgets/DrawnSymbols.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/ReadableIconEngine.h"
#include "QuorvelWidgets/StatusColors.h"
#include "QuorvelWidgets/SymbolPicture.h"

#include "FocusMark.h"
#include "WidgetTestMain.h"

#include <QApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

using namespace Quorvel;

class SymbolIconsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void mapsSymbolsToThemeNames_data();
    void mapsSymbolsToThemeNames();
    void everyKnownSymbolDraws_data();
    void everyKnownSymbolDraws();
    void everyOfferedOrWrittenSymbolHasItsOwnIcon_data();
    void everyOfferedOrWrittenSymbolHasItsOwnIcon();
    void symbolsShowWhatTheyName_data();
    void symbolsShowWhatTheyName();
    void drawnSymbolsTakeThePalettesInk();
    void aDrawnSymbolOfNoSizeIsNoPicture();
    void tintedKindBadgesShowTheirShape_data();
    void tintedKindBadgesShowTheirShape();
    void picturesFollowThePalette_data();
    void picturesFollowThePalette();
    void iconsReadOnThePalette_data();
    void iconsReadOnThePalette();
    void anIconIsJudgedOncePerPictureAndPalette();
    void aFadedIconStillReads_data();
    void aFadedIconStillReads();
    void newIconNamesFromAHostKeepNoNewPictures();
    void circledSymbolsShowTheirCircle_data();
    void circledSymbolsShowTheirCircle();
    void statusColoursHaveADarkVariant_data();
    void statusColoursHaveADarkVariant();
    void plainLabelShowsMarkupAsText();
};

void SymbolIconsTest::initTestCase()
{
    QCOMPARE(QIcon::fallbackThemeName(), QStringLiteral("breeze"));
    QVERIFY(!QIcon::themeName().isEmpty());
}

void SymbolIconsTest::mapsSymbolsToThemeNames_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("name");
    QTest::newRow("record") << "record.circle"
                            << "media-record";
    QTest::newRow("speaker") << "speaker.wave.2"
                             << "audio-volume-high";
    QTest::newRow("computer") << "desktopcomputer"
                              << "computer";
    QTest::newRow("unknown") << "no.such.symbol"
                             << "application-x-executable";
    QTest::newRow("empty") << ""
                           << "application-x-executable";
}

void SymbolIconsTest::mapsSymbolsToThemeNames()
{
    QFETCH(QString, symbol);
    QFETCH(QString, name);
    QCOMPARE(SymbolIcons::themeName(symbol), name);
    QVERIFY(!SymbolIcons::icon(symbol).isNull());
}

void SymbolIconsTest::everyKnownSymbolDraws_data()
{
    QTest::addColumn<QString>("symbol");
    for (const char *symbol : {"circle",
                               "key",
                               "key.fill",
                               "rectangle.grid.2x2",
                               "wifi",
                               "wifi.slash",
                               "wifi.exclamationmark",
                               "network",
                               "checkmark.circle",
                               "checkmark.circle.fill",
                               "exclamationmark.triangle.fill",
                               "desktopcomputer",
                               "record.circle",
                               "speaker.wave.2",
                               "play.fill",
                               "hourglass",
                               "sun.max",
                               "lamp.desk",
                               "thermometer.medium",
                               "power.circle"})
        QTest::newRow(symbol) << QString::fromLatin1(symbol);
}

// A table entry whose theme name the installed theme lacks would draw the generic icon in
// silence: each entry must name an icon that exists.
void SymbolIconsTest::everyKnownSymbolDraws()
{
    QFETCH(QString, symbol);
    QVERIFY(SymbolIcons::knows(symbol));
    if (!DrawnSymbols::draws(symbol))
        QVERIFY2(QIcon::hasThemeIcon(SymbolIcons::themeName(symbol)),
                 qPrintable(SymbolIcons::themeName(symbol)));
    QCOMPARE(SymbolIcons::pixmap(symbol, 16).size(), QSize(16, 16));
}

void SymbolIconsTest::everyOfferedOrWrittenSymbolHasItsOwnIcon_data()
{
    QTest::addColumn<QString>("symbol");
    QStringList symbols = IconCatalog::symbols();
    using Intent = AddActionFlow::Intent;
    for (Intent intent :
         {Intent::appSwitch, Intent::appControl, Intent::shortcut, Intent::command, Intent::value})
        symbols.append(AddActionIntent::symbol(intent));
    for (const ValuePreset &preset :
         {ValuePreset::freeDisk(), ValuePreset::uptime(), ValuePreset::load()})
        symbols.append(preset.symbol());
    for (const Control &control : Deck::sample().controls)
        symbols.append(control.icon.value_or(QString()));
    // Written by the views, the app-control picker, the action makers and the gallery's decks.
    for (const char *symbol : {"circle",
                               "rectangle.grid.2x2",
                               "square.grid.2x2",
                               "key",
                               "lock.fill",
                               "desktopcomputer",
                               "wifi.exclamationmark",
                               "exclamationmark.triangle.fill",
                               "xmark.octagon.fill",
                               "checkmark.circle",
                               "arrow.triangle.2.circlepath",
                               "ellipsis",
                               "ellipsis.circle",
                               "pencil",
                               "plus",
                               "magnifyingglass",
                               "sparkles",
                               "switch.2",
                               "hand.tap",
                               "waveform",
                               "questionmark.circle",
                               "hourglass",
                               "dot.radiowaves.left.and.right",
                               "film",
                               "internaldrive",
                               "fan"})
        symbols.append(QString::fromLatin1(symbol));
    symbols.removeDuplicates();
    for (const QString &symbol : std::as_const(symbols))
        QTest::newRow(qPrintable(symbol)) << symbol;
}

// A symbol the table lacks, or whose icon the theme lacks, would draw as the generic icon and
// look like any other unknown action.
void SymbolIconsTest::everyOfferedOrWrittenSymbolHasItsOwnIcon()
{
    QFETCH(QString, symbol);
    QVERIFY(SymbolIcons::knows(symbol));
    const QString name = SymbolIcons::themeName(symbol);
    QVERIFY(name != QLatin1String(SymbolIcons::genericIconName));
    const QIcon icon = SymbolIcons::icon(symbol);
    QVERIFY(!icon.isNull());
    QVERIFY2(!icon.pixmap(16, 16).isNull(), qPrintable(name));
    if (name.isEmpty()) {
        QVERIFY(DrawnSymbols::draws(symbol));
        const QImage drawn = icon.pixmap(24, 24).toImage();
        int inked = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x)
                inked += qAlpha(drawn.pixel(x, y)) > 128 ? 1 : 0;
        }
        // A recognisable picture, neither empty nor a filled square.
        QVERIFY2(inked > 24 && inked < 24 * 24 / 2, qPrintable(QString::number(inked)));
    } else {
        QCOMPARE(icon.name(), name);
    }
}

// Each picture was chosen by looking at it: the theme's icon where it shows the thing the symbol
// names, a drawing where the theme has none (empty name). A near miss (an information sign for a
// light bulb, a thermometer for a fan) reads as something else on a deck.
void SymbolIconsTest::symbolsShowWhatTheyName_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("name");
    const QList<std::pair<const char *, const char *>> chosen{
        {"lightbulb", ""},
        {"fan", ""},
        {"key", ""},
        {"lamp.desk", ""},
        {"bolt.circle", ""},
        {"hammer", ""},
        {"gearshape", ""},
        {"wrench.and.screwdriver", ""},
        {"memorychip", ""},
        {"switch.2", ""},
        {"dial.medium", ""},
        {"exclamationmark.triangle", ""},
        {"exclamationmark.triangle.fill", ""},
        {"xmark.octagon.fill", ""},
        {"info.circle", ""},
        {"terminal", ""},
        {"checkmark.circle", ""},
        {"checkmark.circle.fill", ""},
        {"heart", "love"},
        {"video", "camera-video"},
        {"hand.tap", "input-touchscreen"},
        {"music.note", "music-note-16th"},
        {"music.note.list", "view-media-playlist"},
        {"antenna.radiowaves.left.and.right", "network-wireless-hotspot"},
        {"thermometer.medium", "temperature-normal"},
        {"slider.horizontal.3", "games-config-options"},
    };
    for (const auto &[symbol, name] : chosen)
        QTest::newRow(symbol) << QString::fromLatin1(symbol) << QString::fromLatin1(name);
}

void SymbolIconsTest::symbolsShowWhatTheyName()
{
    QFETCH(QString, symbol);
    QFETCH(QString, name);
    QCOMPARE(SymbolIcons::themeName(symbol), name);
    QCOMPARE(DrawnSymbols::draws(symbol), name.isEmpty());
}

// A drawn symbol is inked in the text colour, so it stays visible on a dark palette.
void SymbolIconsTest::picturesFollowThePalette_data()
{
    QTest::addColumn<QString>("symbol");
    // The editor's pencil and card menu, the search glass, the menu's clock and drive: the
    // theme's; the gear: drawn here; the sun: the theme's, in colours of its own; an unknown
    // symbol: the theme's generic picture, grey in both variants of the theme.
    for (const char *symbol : {"pencil", "ellipsis", "magnifyingglass", "clock", "internaldrive",
                               "gearshape", "sun.max", "no.such.symbol"})
        QTest::newRow(symbol) << QString::fromLatin1(symbol);
}

// A symbol shown on its own stands out from the window at least 3:1 (as any mark that is not text
// must), on a light and on a dark palette, and again when the palette turns from one to the other
// while it is shown.
void SymbolIconsTest::picturesFollowThePalette()
{
    QFETCH(QString, symbol);
    const QPalette before = QApplication::palette();
    const auto inkContrast = [](const QPixmap &pixmap, const QColor &window) {
        QImage shown(pixmap.size(), QImage::Format_RGB32);
        shown.fill(window);
        QPainter painter(&shown);
        painter.drawPixmap(0, 0, pixmap);
        painter.end();
        qreal most = 1;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x)
                most = std::max(most, ColourContrast::ratio(QColor(shown.pixel(x, y)), window));
        }
        return most;
    };
    QApplication::setPalette(FocusMark::breezePalette(false));
    QWidget window;
    auto *picture = new SymbolPicture(symbol, 22, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const bool dark : {false, true, false}) {
        const QPalette palette = FocusMark::breezePalette(dark);
        QApplication::setPalette(palette);
        // The window hears of the change after the application, and tells its parts.
        QTRY_COMPARE(picture->palette().color(QPalette::Window), palette.color(QPalette::Window));
        const qreal contrast = inkContrast(picture->pixmap(), palette.color(QPalette::Window));
        QVERIFY2(contrast >= 3, qPrintable(QStringLiteral("%1 on %2: %3:1")
                                               .arg(dark ? "dark" : "light",
                                                    palette.color(QPalette::Window).name())
                                               .arg(contrast, 0, 'f', 2)));
    }
    QApplication::setPalette(before);
}

namespace {

// The contrast that most of a picture's shape (its pixels at least half opaque) reaches,
// painted over a background: a dark pixel or two on a grey picture still leave it faint.
// Drawn at the opacity, with strongest its strongest pixel's contrast.
qreal shapeContrast(const QPixmap &pixmap, const QColor &background, qreal opacity = 1,
                    qreal *strongest = nullptr)
{
    const QImage drawn = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    QImage shown(pixmap.size(), QImage::Format_RGB32);
    shown.fill(background);
    QPainter painter(&shown);
    painter.setOpacity(opacity);
    painter.drawImage(0, 0, drawn);
    painter.end();
    QList<qreal> contrasts;
    qreal most = 1;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const qreal contrast = ColourContrast::ratio(QColor(shown.pixel(x, y)), background);
            most = std::max(most, contrast);
            if (qAlpha(drawn.pixel(x, y)) >= 128)
                contrasts.append(contrast);
        }
    }
    if (strongest)
        *strongest = most;
    if (contrasts.isEmpty())
        return 1;
    std::sort(contrasts.begin(), contrasts.end(), std::greater<>());
    return contrasts.at((contrasts.size() - 1) / 2);
}

} // namespace

void SymbolIconsTest::iconsReadOnThePalette_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<QString>("symbol");
    // Not the Breeze colours: a light scheme with a mid-grey window, on which the theme's grey
    // pictures fade as they do on Breeze Dark's.
    QPalette grey;
    grey.setColor(QPalette::Window, QColor(0x8a, 0x8a, 0x8a));
    grey.setColor(QPalette::Base, QColor(0x9a, 0x9a, 0x9a));
    grey.setColor(QPalette::Button, QColor(0x8a, 0x8a, 0x8a));
    grey.setColor(QPalette::WindowText, Qt::black);
    grey.setColor(QPalette::Text, Qt::black);
    grey.setColor(QPalette::ButtonText, Qt::black);
    const QList<std::pair<const char *, QPalette>> palettes{
        {"light", FocusMark::breezePalette(false)},
        {"dark", FocusMark::breezePalette(true)},
        {"grey", grey}};
    // A drawn symbol, the theme's one-colour pictures, the theme's pictures in colours of its
    // own (a yellow sun, a grey globe, cloud, film and television) and its generic picture for a
    // symbol it lacks (grey in both variants of the theme).
    for (const auto &[name, palette] : palettes) {
        for (const char *symbol : {"fan", "pencil", "record.circle", "sun.max", "globe", "cloud",
                                   "film", "tv", "no.such.symbol"})
            QTest::addRow("%s %s", name, symbol) << palette << QString::fromLatin1(symbol);
    }
}

// An icon as a button or a list shows it (the QIcon, in the normal and the active mode) stands
// out at least 3:1 from each colour the palette puts behind icons, most of its shape and not
// only its strongest pixel, whatever colours the theme drew it in.
void SymbolIconsTest::iconsReadOnThePalette()
{
    QFETCH(QPalette, palette);
    QFETCH(QString, symbol);
    const QPalette before = QApplication::palette();
    QApplication::setPalette(palette);
    constexpr int side = 16;
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Active}) {
        const QPixmap drawn = SymbolIcons::icon(symbol).pixmap(QSize(side, side), mode);
        QVERIFY(!drawn.isNull());
        for (const QPalette::ColorRole role :
             {QPalette::Window, QPalette::Base, QPalette::Button}) {
            const QColor background = palette.color(role);
            const qreal contrast = shapeContrast(drawn, background);
            QVERIFY2(contrast >= 3, qPrintable(QStringLiteral("mode %1 on %2: %3:1")
                                                   .arg(int(mode))
                                                   .arg(background.name())
                                                   .arg(contrast, 0, 'f', 2)));
        }
    }
    QApplication::setPalette(before);
}

void SymbolIconsTest::aFadedIconStillReads_data()
{
    iconsReadOnThePalette_data();
}

// A busy or unavailable row fades its icon (the menu's rows): at half opacity a dark icon read
// at 2.98:1 on a light window. Faded as far as it still reads, most of its shape and its
// strongest pixel stand 3:1 from the window, and an icon with room to spare shows dimmed.
void SymbolIconsTest::aFadedIconStillReads()
{
    QFETCH(QPalette, palette);
    QFETCH(QString, symbol);
    const QPalette before = QApplication::palette();
    QApplication::setPalette(palette);
    const QPixmap drawn = SymbolIcons::pixmap(symbol, 16);
    const QColor window = palette.color(QPalette::Window);
    const qreal opacity = ReadableIconEngine::fadedOpacity(drawn, window);
    qreal strongest = 1;
    const qreal shape = shapeContrast(drawn, window, opacity, &strongest);
    const QString shown = QStringLiteral("at %1 on %2: mostly %3:1, at most %4:1")
                              .arg(opacity)
                              .arg(window.name())
                              .arg(shape, 0, 'f', 2)
                              .arg(strongest, 0, 'f', 2);
    QVERIFY2(shape >= 3 && strongest >= 3, qPrintable(shown));
    if (shapeContrast(drawn, window) >= 6)
        QVERIFY2(opacity < 1, qPrintable(shown));
    QVERIFY(opacity >= ReadableIconEngine::leastFade);
    QApplication::setPalette(before);
}

void SymbolIconsTest::drawnSymbolsTakeThePalettesInk()
{
    const QPalette before = QGuiApplication::palette();
    for (const QColor ink : {QColor(Qt::black), QColor(Qt::white)}) {
        QPalette palette = before;
        palette.setColor(QPalette::WindowText, ink);
        QGuiApplication::setPalette(palette);
        const QImage drawn = SymbolIcons::icon(QStringLiteral("fan"))
                                 .pixmap(24, 24)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
        // The hub, where the blades meet, is solid ink.
        QCOMPARE(QColor::fromRgba(drawn.pixel(12, 12)), ink);
    }
    QGuiApplication::setPalette(before);
}

// Asked for a picture of no size (as a widget laid out to nothing asks), a drawn symbol gives an
// empty one quietly; it painted on a pixmap that can't be painted and warned each time.
void SymbolIconsTest::aDrawnSymbolOfNoSizeIsNoPicture()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    for (const QSize size : {QSize(0, 0), QSize(0, 16), QSize(16, 0)})
        QVERIFY(SymbolIcons::icon(QStringLiteral("fan")).pixmap(size).isNull());
}

void SymbolIconsTest::tintedKindBadgesShowTheirShape_data()
{
    QTest::addColumn<QString>("symbol");
    for (const AddActionFlow::Intent intent : AddActionFlow::allIntents) {
        const QString symbol = AddActionIntent::symbol(intent);
        QTest::newRow(qPrintable(symbol)) << symbol;
    }
}

// The badge of each kind of action is its symbol tinted in the kind's colour: the tint keeps the
// symbol's shape, not the square that a full-colour app icon fills.
void SymbolIconsTest::tintedKindBadgesShowTheirShape()
{
    QFETCH(QString, symbol);
    constexpr int side = 24;
    const QImage tinted = SymbolIcons::tinted(symbol, side, QColor(0x8e, 0x44, 0xad))
                              .toImage()
                              .convertToFormat(QImage::Format_ARGB32);
    int inked = 0;
    for (int y = 0; y < tinted.height(); ++y) {
        for (int x = 0; x < tinted.width(); ++x)
            inked += qAlpha(tinted.pixel(x, y)) > 128 ? 1 : 0;
    }
    QVERIFY2(inked > side && inked < side * side / 2, qPrintable(QString::number(inked)));
}

// Painted again and again (a grid of icons redrawn as it scrolls), an icon is judged once for
// the palette it is drawn on; on another palette once more, and then no more.
void SymbolIconsTest::anIconIsJudgedOncePerPictureAndPalette()
{
    const QPalette before = QApplication::palette();
    constexpr int side = 16;
    constexpr int paints = 20;
    const QIcon icon = SymbolIcons::icon(QStringLiteral("speaker.wave.2"));
    QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
    const auto paintMany = [&] {
        for (int i = 0; i < paints; ++i) {
            QPainter painter(&canvas);
            icon.paint(&painter, canvas.rect());
            painter.end();
            icon.pixmap(QSize(side, side));
        }
    };
    for (const bool dark : {false, true}) {
        QApplication::setPalette(FocusMark::breezePalette(dark));
        QPainter first(&canvas);
        icon.paint(&first, canvas.rect());
        first.end();
        const qsizetype once = ReadableIconEngine::judgementsMade();
        paintMany();
        QCOMPARE(ReadableIconEngine::judgementsMade(), once);
    }
    QApplication::setPalette(before);
}

// A host that sent a deck of new 32 KiB icon names every 200 ms grew the remote by 6 MB a second:
// the pictures were kept under the names asked for, never dropped.
void SymbolIconsTest::newIconNamesFromAHostKeepNoNewPictures()
{
    // A size no other case draws at.
    constexpr int side = 23;
    SymbolIcons::pixmap(QStringLiteral("no.such.symbol"), side);
    const qsizetype before = SymbolIcons::keptPictureBytes();
    for (int index = 0; index < 200; ++index) {
        const QString name = QStringLiteral("%1-").arg(index) + QString(32 * 1024, u'x');
        QVERIFY(!SymbolIcons::pixmap(name, side).isNull());
    }
    QCOMPARE(SymbolIcons::keptPictureBytes(), before);
    // The pictures of known symbols are kept as before.
    SymbolIcons::pixmap(QStringLiteral("fan"), side);
    QVERIFY(SymbolIcons::keptPictureBytes() > before);
}

void SymbolIconsTest::circledSymbolsShowTheirCircle_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QList<QPoint>>("inked");
    QTest::addColumn<QList<QPoint>>("clear");
    // Points of the 24 by 24 picture: the circle's top, what the circle holds, the room between.
    QTest::newRow("info") << "info.circle" << QList<QPoint>{{12, 2}, {12, 14}, {12, 7}}
                          << QList<QPoint>{{7, 12}, {17, 12}, {12, 12 - 10 + 3}};
    QTest::newRow("check") << "checkmark.circle" << QList<QPoint>{{12, 2}, {10, 15}}
                           << QList<QPoint>{{12, 5}, {6, 17}};
    // A circle's outline, and the filled disc: "on" and "off" told apart by their shape too.
    QTest::newRow("circle") << "circle" << QList<QPoint>{{12, 2}, {2, 12}}
                            << QList<QPoint>{{12, 12}, {8, 8}};
    QTest::newRow("filled circle") << "circle.fill" << QList<QPoint>{{12, 12}, {12, 3}, {6, 9}}
                                   << QList<QPoint>{{0, 0}, {23, 23}};
    // Filled, with the check cut out so that a tint leaves it readable.
    QTest::newRow("filled check") << "checkmark.circle.fill" << QList<QPoint>{{12, 3}, {12, 20}}
                                  << QList<QPoint>{{10, 15}, {0, 0}};
}

// A symbol in a circle shows the circle, and the theme's picture for it (a speech bubble, a
// bare check mark, a ring round a half-clear disc for both the circle and the filled one) does
// not.
void SymbolIconsTest::circledSymbolsShowTheirCircle()
{
    QFETCH(QString, symbol);
    QFETCH(QList<QPoint>, inked);
    QFETCH(QList<QPoint>, clear);
    QVERIFY(DrawnSymbols::draws(symbol));
    const QImage drawn =
        SymbolIcons::icon(symbol).pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
    for (const QPoint &point : std::as_const(inked))
        QVERIFY2(qAlpha(drawn.pixel(point)) > 128,
                 qPrintable(QStringLiteral("%1,%2 is clear").arg(point.x()).arg(point.y())));
    for (const QPoint &point : std::as_const(clear))
        QVERIFY2(qAlpha(drawn.pixel(point)) < 128,
                 qPrintable(QStringLiteral("%1,%2 is inked").arg(point.x()).arg(point.y())));
}

void SymbolIconsTest::statusColoursHaveADarkVariant_data()
{
    QTest::addColumn<StatusTone>("tone");
    QTest::newRow("green") << StatusTone::green;
    QTest::newRow("orange") << StatusTone::orange;
    QTest::newRow("red") << StatusTone::red;
    QTest::newRow("purple") << StatusTone::purple;
    QTest::newRow("blue") << StatusTone::blue;
    QTest::newRow("yellow") << StatusTone::yellow;
}

void SymbolIconsTest::statusColoursHaveADarkVariant()
{
    QFETCH(StatusTone, tone);
    QPalette light;
    light.setColor(QPalette::Window, Qt::white);
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    QVERIFY(!isDarkPalette(light));
    QVERIFY(isDarkPalette(dark));
    // On a dark window the colour is lighter, so it stays readable.
    QVERIFY(statusColor(tone, dark).lightness() > statusColor(tone, light).lightness());
}

void SymbolIconsTest::plainLabelShowsMarkupAsText()
{
    PlainLabel label(QStringLiteral("<b>Lamp</b>"), TextStyle::body);
    QCOMPARE(label.textFormat(), Qt::PlainText);
    QCOMPARE(label.text(), QStringLiteral("<b>Lamp</b>"));
}

QUORVEL_WIDGET_TEST_MAIN(SymbolIconsTest)
#include "SymbolIconsTest.moc"
