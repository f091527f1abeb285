/*
 * Turns a symbol name into a picture by trying three sources in turn: a theme icon that the table
 * names, a drawing from DrawnSymbols, then the generic theme icon. Theme icons are wrapped in
 * ReadableIconEngine, while drawings are returned as DrawnSymbols makes them. pixmap renders
 * through icon and keeps each result in one cache for the whole process, keyed by what changes the
 * picture rather than by the name asked for. tinted recolours such a picture, and themeName and
 * knows answer from the same table and DrawnSymbols.
 */
#include "QuorvelWidgets/SymbolIcons.h"

#include "Platform/Memory/BoundedCache.h"
#include "QuorvelWidgets/DrawnSymbols.h"
#include "QuorvelWidgets/ReadableIconEngine.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPalette>

namespace Quorvel::SymbolIcons {

namespace {

// Pictures kept once drawn: every symbol of the table at the sizes and palettes of the moment
// takes a few hundred KiB.
constexpr qsizetype keptPicturesBudget = 4 * 1024 * 1024;

// The bytes the picture takes at its pixel depth, charged against the cache's budget: a 32 by 32
// picture at depth 32 counts 32 × 32 × 32 / 8 = 4096. The width is widened to qsizetype before
// multiplying, so the product of a large picture does not overflow int.
qsizetype pictureBytes(const QPixmap &picture)
{
    return qsizetype(picture.width()) * picture.height() * picture.depth() / 8;
}

// One cache for the program, made on first use with keptPicturesBudget. pixmap fills it and
// keptPictureBytes reads its total.
BoundedCache<QString, QPixmap> &keptPictures()
{
    static BoundedCache<QString, QPixmap> kept(keptPicturesBudget);
    return kept;
}

// Symbol names as hosts and decks ask for them, mapped to theme icon names and built once on first
// use. Lookups are exact and case-sensitive. Several symbols share one theme name (both circular
// arrows give view-refresh), yet each still gets its own entry in pixmap's cache.
const QHash<QString, QString> &table()
{
    static const QHash<QString, QString> names{
        // Symbols of the views.
        {QStringLiteral("circle.dashed"), QStringLiteral("draw-circle")},
        {QStringLiteral("rectangle.grid.2x2"), QStringLiteral("view-grid")},
        {QStringLiteral("square.grid.2x2"), QStringLiteral("view-grid")},
        {QStringLiteral("desktopcomputer"), QStringLiteral("computer")},
        {QStringLiteral("server.rack"), QStringLiteral("network-server")},
        {QStringLiteral("network"), QStringLiteral("network-wired")},
        {QStringLiteral("checkmark.seal"), QStringLiteral("dialog-ok-apply")},
        {QStringLiteral("arrow.clockwise"), QStringLiteral("view-refresh")},
        {QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("view-refresh")},
        {QStringLiteral("hourglass"), QStringLiteral("chronometer")},
        {QStringLiteral("ellipsis"), QStringLiteral("overflow-menu")},
        {QStringLiteral("ellipsis.circle"), QStringLiteral("overflow-menu")},
        {QStringLiteral("lock.fill"), QStringLiteral("system-lock-screen")},
        {QStringLiteral("icloud"), QStringLiteral("cloud-upload")},
        {QStringLiteral("pencil"), QStringLiteral("document-edit")},
        {QStringLiteral("plus"), QStringLiteral("list-add")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("edit-find")},
        {QStringLiteral("questionmark.circle"), QStringLiteral("dialog-question")},
        {QStringLiteral("sparkles"), QStringLiteral("tools-wizard")},
        // Symbols that decks use.
        {QStringLiteral("record.circle"), QStringLiteral("media-record")},
        {QStringLiteral("speaker.wave.2"), QStringLiteral("audio-volume-high")},
        {QStringLiteral("play.fill"), QStringLiteral("media-playback-start")},
        {QStringLiteral("play.circle"), QStringLiteral("media-playback-start")},
        {QStringLiteral("play.square"), QStringLiteral("media-playback-start")},
        {QStringLiteral("stop.circle"), QStringLiteral("media-playback-stop")},
        {QStringLiteral("music.note"), QStringLiteral("music-note-16th")},
        {QStringLiteral("music.note.list"), QStringLiteral("view-media-playlist")},
        {QStringLiteral("power.circle"), QStringLiteral("system-shutdown")},
        {QStringLiteral("hand.tap"), QStringLiteral("input-touchscreen")},
        {QStringLiteral("slider.horizontal.3"), QStringLiteral("games-config-options")},
        {QStringLiteral("gauge.with.dots.needle.50percent"), QStringLiteral("speedometer")},
        {QStringLiteral("thermometer.medium"), QStringLiteral("temperature-normal")},
        {QStringLiteral("sun.max"), QStringLiteral("weather-clear")},
        {QStringLiteral("antenna.radiowaves.left.and.right"),
         QStringLiteral("network-wireless-hotspot")},
        {QStringLiteral("dot.radiowaves.left.and.right"),
         QStringLiteral("network-wireless-hotspot")},
        {QStringLiteral("list.bullet.rectangle"), QStringLiteral("view-list-details")},
        {QStringLiteral("app.dashed"), QStringLiteral("application-x-executable")},
        {QStringLiteral("timer"), QStringLiteral("chronometer")},
        {QStringLiteral("mic"), QStringLiteral("audio-input-microphone")},
        {QStringLiteral("video"), QStringLiteral("camera-video")},
        {QStringLiteral("display"), QStringLiteral("video-display")},
        {QStringLiteral("globe"), QStringLiteral("globe")},
        {QStringLiteral("bell"), QStringLiteral("notifications")},
        {QStringLiteral("clock"), QStringLiteral("clock")},
        {QStringLiteral("calendar"), QStringLiteral("view-calendar")},
        {QStringLiteral("star"), QStringLiteral("star-shape")},
        {QStringLiteral("envelope"), QStringLiteral("mail-message")},
        {QStringLiteral("hifispeaker"), QStringLiteral("speaker")},
        {QStringLiteral("headphones"), QStringLiteral("audio-headphones")},
        {QStringLiteral("radio"), QStringLiteral("audio-radio")},
        {QStringLiteral("waveform"), QStringLiteral("view-media-visualization")},
        {QStringLiteral("tv"), QStringLiteral("video-television")},
        {QStringLiteral("laptopcomputer"), QStringLiteral("computer-laptop")},
        {QStringLiteral("externaldrive"), QStringLiteral("drive-removable-media")},
        {QStringLiteral("internaldrive"), QStringLiteral("drive-harddisk")},
        {QStringLiteral("cpu"), QStringLiteral("cpu")},
        {QStringLiteral("house"), QStringLiteral("go-home")},
        {QStringLiteral("lock"), QStringLiteral("object-locked")},
        {QStringLiteral("camera"), QStringLiteral("camera-photo")},
        {QStringLiteral("film"), QStringLiteral("video-x-generic")},
        {QStringLiteral("gamecontroller"), QStringLiteral("input-gaming")},
        {QStringLiteral("moon"), QStringLiteral("weather-clear-night")},
        {QStringLiteral("cloud"), QStringLiteral("weather-overcast")},
        {QStringLiteral("folder"), QStringLiteral("folder")},
        {QStringLiteral("doc"), QStringLiteral("text-x-generic")},
        {QStringLiteral("trash"), QStringLiteral("user-trash")},
        {QStringLiteral("heart"), QStringLiteral("love")},
        {QStringLiteral("power"), QStringLiteral("system-shutdown")},
        {QStringLiteral("poweroff"), QStringLiteral("system-shutdown")},
    };
    return names;
}

} // namespace

// A name only DrawnSymbols draws has no theme name and gives a null QString; a name known to
// neither gives genericIconName.
QString themeName(const QString &symbol)
{
    if (const auto found = table().constFind(symbol); found != table().cend())
        return *found;
    return DrawnSymbols::draws(symbol) ? QString() : QLatin1String(genericIconName);
}

// pixmap folds every name this rejects into the one generic key.
bool knows(const QString &symbol)
{
    return table().contains(symbol) || DrawnSymbols::draws(symbol);
}

QIcon icon(const QString &symbol)
{
    // Every picture from the theme passes through the one rule that keeps it readable on the
    // palette; the drawings here are inked in the palette's text colour already.
    const auto readable = [](const QIcon &themed) { return QIcon(new ReadableIconEngine(themed)); };
    // A table entry whose theme lacks that icon falls through. A symbol that is also drawn is then
    // drawn here; one that is only in the table ends on the generic icon.
    if (const auto found = table().constFind(symbol); found != table().cend()) {
        if (QIcon themed = QIcon::fromTheme(*found); !themed.isNull())
            return readable(themed);
    }
    if (DrawnSymbols::draws(symbol))
        return DrawnSymbols::icon(symbol);
    return readable(QIcon::fromTheme(QLatin1String(genericIconName)));
}

QPixmap pixmap(const QString &symbol, int side)
{
    // Kept by the picture drawn, not by the name asked for: a host names its actions' icons, and
    // every name this table and the drawings don't know draws the same generic picture. The same
    // picture looks different in another theme or, drawn here or kept readable, in another ink or
    // on another window.
    BoundedCache<QString, QPixmap> &made = keptPictures();
    // The application's palette, not a widget's. After a palette change the keys differ, so old
    // pictures are not returned for the new colours.
    const QPalette palette = QGuiApplication::palette();
    // The fields are joined with "|": the symbol, or genericIconName when unknown, then the side,
    // the icon theme, and the text and window colours as #AARRGGBB. Two names that neither the
    // table nor DrawnSymbols knows, both asked for at side 16 under one theme and palette, build
    // the same key and share one picture.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(knows(symbol) ? symbol : QLatin1String(genericIconName),
                                 QString::number(side), QIcon::themeName(),
                                 palette.color(QPalette::WindowText).name(QColor::HexArgb),
                                 palette.color(QPalette::Window).name(QColor::HexArgb));
    // A hit returns the kept picture without drawing again.
    if (const QPixmap *found = made.find(key))
        return *found;
    // On a miss the icon is rendered at side × side, and the cache is charged for the picture
    // actually drawn, which may be smaller than asked.
    const QPixmap drawn = icon(symbol).pixmap(side, side);
    made.insert(key, drawn, pictureBytes(drawn));
    return drawn;
}

qsizetype keptPictureBytes()
{
    // The total of the bytes that pixmap charged for the pictures the cache holds.
    return keptPictures().bytesKept();
}

QPixmap tinted(const QString &symbol, int side, const QColor &colour)
{
    // The warning and error signs are drawn here with their marks cut out, so they take the tint.
    QPixmap shape = pixmap(symbol, side);
    // A null picture is returned as it is, since a painter cannot open on it.
    if (shape.isNull())
        return shape;
    // Painting detaches this copy from the one pixmap keeps, so the cache holds on to the untinted
    // picture.
    QPainter painter(&shape);
    // SourceIn keeps each pixel's alpha and replaces its colour. The shape and its soft edges take
    // the colour, while transparent parts, the cut-out marks among them, stay clear.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(shape.rect(), colour);
    // The painter is ended before the pixmap is returned, so the caller gets the finished fill.
    painter.end();
    return shape;
}

} // namespace Quorvel::SymbolIcons
