#pragma once

#include "FocusWalk.h"
#include "ReadingOrder.h"
#include "TextWalk.h"

#include "Platform/Text/OutsideText.h"
#include "QuorvelMark/ColourContrast.h"
#include "QuorvelWidgets/HiddenTextNote.h"
#include "QuorvelWidgets/PlainTextField.h"
#include "QuorvelWidgets/ShownText.h"
#include "QuorvelWidgets/SymbolPicture.h"
#include "QuorvelWidgets/WrappingCheckBox.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QStyleOptionButton>
#include <QTest>

#include <algorithm>
#include <limits>
#include <utility>

// The checks the walk over every page makes of a window, beside the cut texts (TextWalk), the
// unseen focus and the reading order (FocusWalk, ReadingOrder): how far text and icons stand out
// from what they are drawn on, markup in outside text, hidden characters in outside text shown as
// they are, a ring that goes whole round each stop,
// texts over each other, controls squashed, parts outside the window, controls only a click
// reaches, and where the keyboard is when the window opens.
namespace PageWalk {

using Quorvel::ColourContrast::ratio;

// Text needs 4.5:1; a placeholder, a disabled text and an icon 3:1.
constexpr double textContrast = 4.5;
constexpr double faintContrast = 3.0;
// Icons are square pictures of about these sides; larger pictures are artwork.
constexpr int smallestIcon = 10;
constexpr int largestIcon = 64;

// The colour counted most often.
inline QColor mostCounted(const QHash<QRgb, int> &counts)
{
    QRgb most = 0;
    int mostCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > mostCount) {
            most = it.key();
            mostCount = it.value();
        }
    }
    return QColor(most);
}

// The colour most of the area shows: what a text or an icon is drawn on.
inline QColor mostShown(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000];
    }
    return mostCounted(counts);
}

// The colour most of a band two pixels wide round the area shows: what an icon, which may fill
// most of its own area, is drawn on. Only the band inside the window's picture counts: beyond
// its edge nothing is drawn, and an icon in the window's corner would seem to sit on black.
inline QColor mostShownAround(const QImage &image, const QRect &area)
{
    constexpr int band = 2;
    const QRect ring = area.adjusted(-band, -band, band, band) & image.rect();
    QHash<QRgb, int> counts;
    for (int y = ring.top(); y <= ring.bottom(); ++y) {
        for (int x = ring.left(); x <= ring.right(); ++x) {
            if (!area.contains(x, y))
                ++counts[image.pixel(x, y) | 0xff000000];
        }
    }
    // An icon as large as the window: what it covers.
    return counts.isEmpty() ? mostShown(image, area) : mostCounted(counts);
}

// Whether a picture the widget draws is its fill rather than a mark on it: as large as the
// widget and opaque nearly throughout (but for rounded corners), as the panel a style keeps as a
// picture to draw a button with. An icon leaves clear room round its shape.
inline bool isFill(const QWidget *widget, const QRect &area, const QImage &image)
{
    constexpr double opaqueShare = 0.9;
    if (area != widget->rect())
        return false;
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    qsizetype opaque = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x)
            opaque += qAlpha(pixels.pixel(x, y)) == 255 ? 1 : 0;
    }
    return double(opaque) >= opaqueShare * double(pixels.width()) * double(pixels.height());
}

inline QColor over(const QColor &colour, const QColor &under)
{
    const float share = colour.alphaF();
    return QColor::fromRgbF(colour.redF() * share + under.redF() * (1 - share),
                            colour.greenF() * share + under.greenF() * (1 - share),
                            colour.blueF() * share + under.blueF() * (1 - share));
}

// The widgets whose own drawing the checks read: shown, and not the focus ring.
inline QList<QWidget *> shownWidgets(QWidget *window)
{
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    widgets.removeIf([window](const QWidget *widget) {
        return (widget != window && widget->isWindow()) || !widget->isVisible() ||
               widget->width() <= 0 || widget->height() <= 0 ||
               widget->objectName() == QLatin1String("quorvelFocusRing") ||
               widget->visibleRegion().isEmpty();
    });
    return widgets;
}

inline QRect inWindow(QWidget *widget, QWidget *window, const QRectF &area)
{
    return area.toAlignedRect().translated(widget->mapTo(window, QPoint(0, 0)));
}

// How opaque the widget shows through the opacity effects of it and its parents: a widget draws
// its text in its own colours, which a faded parent shows fainter.
inline qreal shownOpacity(const QWidget *widget)
{
    qreal opacity = 1;
    for (; widget; widget = widget->parentWidget()) {
        const auto *fade = qobject_cast<const QGraphicsOpacityEffect *>(widget->graphicsEffect());
        if (fade && fade->isEnabled())
            opacity *= fade->opacity();
    }
    return opacity;
}

// Texts and icons that stand out too little from what they are drawn on, in the window as shown.
inline QStringList faintMarks(QWidget *window)
{
    const QImage shown = window->grab().toImage();
    QStringList faint;
    for (QWidget *widget : shownWidgets(window)) {
        const QRect seen = widget->visibleRegion().boundingRect();
        const QPalette &palette = widget->palette();
        for (const TextWalk::DrawnLine &line : TextWalk::drawnLines(widget)) {
            const QRectF box(QPointF(line.left, line.top), QPointF(line.right, line.bottom));
            // A run with no width (a zero-width character on its own between changes of
            // direction) puts no ink anywhere.
            if (line.text.trimmed().isEmpty() || box.width() < 1 ||
                !seen.intersects(box.toAlignedRect()))
                continue;
            const QColor under = mostShown(shown, inWindow(widget, window, box));
            QColor colour = line.colour;
            colour.setAlphaF(float(colour.alphaF() * shownOpacity(widget)));
            const QColor ink = over(colour, under);
            const bool faintOnPurpose =
                !widget->isEnabled() ||
                line.colour.rgb() == palette.color(QPalette::PlaceholderText).rgb();
            const double need = faintOnPurpose ? faintContrast : textContrast;
            if (const double contrast = ratio(ink, under); contrast < need)
                faint.append(TextWalk::describe(widget, line.text) +
                             QStringLiteral(": text %1 on %2 at %3:1")
                                 .arg(ink.name(), under.name())
                                 .arg(contrast, 0, 'f', 2));
        }
        // A bare label shows artwork (the program's mark), which has its own rule.
        if (widget->metaObject() == &QLabel::staticMetaObject)
            continue;
        for (const TextWalk::DrawnPicture &picture : TextWalk::drawnPictures(widget)) {
            const QRect area = picture.area.toAlignedRect();
            if (area.width() != area.height() || area.width() < smallestIcon ||
                area.width() > largestIcon || !seen.intersects(area) ||
                isFill(widget, area, picture.image))
                continue;
            const QColor under = mostShownAround(shown, inWindow(widget, window, area));
            // The colour most of the mark shows must stand out too, not a pixel or two: a thin
            // outline, tinted, showed mostly a pale #a9c6af (1.6:1) where its few solid pixels
            // reached 4.9:1.
            constexpr float seen = 0.25F;
            double most = 1;
            QHash<QRgb, int> shownColours;
            const QImage &image = picture.image;
            // Faded as drawn: by the painter and by the opacity effects round the widget.
            const qreal opacity = picture.opacity * shownOpacity(widget);
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    QColor pixel = image.pixelColor(x, y);
                    pixel.setAlphaF(float(pixel.alphaF() * opacity));
                    const QColor shownColour = over(pixel, under);
                    most = std::max(most, ratio(shownColour, under));
                    if (pixel.alphaF() >= seen)
                        ++shownColours[shownColour.rgb()];
                }
            }
            // Judged by its colour only where it is all one colour: a symbol filled with a tone's
            // colour, which is how it is read. A theme's picture may show most of itself faint
            // on purpose, as a fill behind a strong outline.
            const auto *symbol = qobject_cast<const Quorvel::SymbolPicture *>(widget);
            const bool tinted = symbol && Quorvel::isColourTone(symbol->tone());
            const double typical =
                shownColours.isEmpty() || !tinted ? most : ratio(mostCounted(shownColours), under);
            const QString place = QStringLiteral("%1,%2").arg(area.x()).arg(area.y());
            if (most < faintContrast)
                faint.append(FocusMark::describe(widget) +
                             QStringLiteral(": icon at %1 on %2 at %3:1")
                                 .arg(place, under.name())
                                 .arg(most, 0, 'f', 2));
            else if (typical < faintContrast)
                faint.append(FocusMark::describe(widget) +
                             QStringLiteral(": icon at %1 on %2 mostly at %3:1, at most %4:1")
                                 .arg(place, under.name())
                                 .arg(typical, 0, 'f', 2)
                                 .arg(most, 0, 'f', 2));
        }
    }
    return faint;
}

// Where a check box draws its box: as the style places it in the box's whole height, or beside
// the first line of a label that wraps.
inline QRect boxOf(const QCheckBox *box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    int height = box->height();
    if (qobject_cast<const Quorvel::WrappingCheckBox *>(box))
        height = std::min(
            height, std::max(box->fontMetrics().height(),
                             box->style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, box)));
    option.rect = QRect(0, 0, box->width(), height);
    return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
}

// Whether most of each side of the box's edge (its outermost two pixels, along the middle half of
// the side) stands out from what lies round the box.
inline double weakestSide(const QImage &shown, const QRect &box, const QColor &around)
{
    const auto standing = [&](int x, int y) {
        return shown.rect().contains(x, y) ? ratio(QColor(shown.pixel(x, y)), around) : 1.0;
    };
    // Along each side, the strongest of the two outermost pixels; of each side, the contrast
    // that most of its middle half reaches.
    double weakest = std::numeric_limits<double>::max();
    const auto side = [&](bool horizontal, int at, int inward) {
        const int from = horizontal ? box.left() + box.width() / 4 : box.top() + box.height() / 4;
        const int to = horizontal ? box.right() - box.width() / 4 : box.bottom() - box.height() / 4;
        QList<double> along;
        for (int step = from; step <= to; ++step) {
            const double outer = horizontal ? standing(step, at) : standing(at, step);
            const double inner =
                horizontal ? standing(step, at + inward) : standing(at + inward, step);
            along.append(std::max(outer, inner));
        }
        if (along.isEmpty())
            return;
        std::sort(along.begin(), along.end());
        weakest = std::min(weakest, along.at(along.size() / 2));
    };
    side(true, box.top(), 1);
    side(true, box.bottom(), -1);
    side(false, box.left(), 1);
    side(false, box.right(), -1);
    return weakest;
}

// Check boxes (the switches) whose box stands out too little from what it lies on, checked or
// not: an unchecked switch is its edge alone.
inline QStringList faintBoxes(QWidget *window)
{
    const QImage shown = window->grab().toImage();
    QStringList faint;
    for (QWidget *widget : shownWidgets(window)) {
        const auto *box = qobject_cast<const QCheckBox *>(widget);
        if (!box)
            continue;
        const QRect area = inWindow(widget, window, boxOf(box));
        const QColor around = mostShownAround(shown, area);
        if (const double edge = weakestSide(shown, area, around); edge < faintContrast)
            faint.append(
                FocusMark::describe(widget) +
                QStringLiteral(": %1 box's edge on %2 at %3:1")
                    .arg(box->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked"),
                         around.name())
                    .arg(edge, 0, 'f', 2));
    }
    return faint;
}

// Widgets whose text shows markup as formatting: the typed "<b>B</b>&amp;<i>i</i>" read as "B&i";
// or shows less of it than was typed: a button or a menu's item takes "&a" for the mark of its
// shortcut, drawing "<b>B</b>amp;<i>i</i>".
inline QStringList markupShown(QWidget *window)
{
    const QString typed = QStringLiteral("<b>B</b>&amp;<i>i</i>");
    QStringList found;
    for (QWidget *widget : shownWidgets(window)) {
        QString drawn;
        for (const TextWalk::DrawnLine &line : TextWalk::drawnLines(widget))
            drawn += line.text;
        drawn.removeIf([](QChar character) { return character.isSpace(); });
        if (drawn.contains(QStringLiteral("B&i")))
            found.append(TextWalk::describe(widget, drawn));
        else if (drawn.contains(QStringLiteral("<b>B</b>")) && !drawn.contains(typed))
            found.append(TextWalk::describe(widget, drawn) + QStringLiteral(": not all of it"));
    }
    return found;
}

// The character at `at` of text and the offset after it; a lone half of a surrogate pair as
// itself.
inline std::pair<char32_t, qsizetype> characterAt(const QString &text, qsizetype at)
{
    const QChar unit = text.at(at);
    if (unit.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(unit, text.at(at + 1)), at + 2};
    return {unit.unicode(), at + 1};
}

// Whether text holds any of the characters, each whole (a lone half only when it is lone).
inline bool holdsAny(const QString &text, const QList<char32_t> &characters)
{
    for (qsizetype at = 0; at < text.size();) {
        const auto [character, next] = characterAt(text, at);
        if (characters.contains(character))
            return true;
        at = next;
    }
    return false;
}

// The field a widget is, or is the viewport of, where the user edits text: there the text stays
// as it is, with a note under it that names what it hides.
inline QWidget *editableField(QWidget *widget)
{
    for (QWidget *field : {widget, widget->parentWidget()}) {
        if (const auto *line = qobject_cast<QLineEdit *>(field); line && !line->isReadOnly())
            return field;
        if (const auto *plain = qobject_cast<QPlainTextEdit *>(field);
            plain && !plain->isReadOnly() && (field == widget || plain->viewport() == widget))
            return field;
    }
    return nullptr;
}

inline QString fieldText(const QWidget *field)
{
    if (const auto *plain = qobject_cast<const Quorvel::PlainTextField *>(field))
        return plain->text();
    if (const auto *other = qobject_cast<const QPlainTextEdit *>(field))
        return other->toPlainText();
    return static_cast<const QLineEdit *>(field)->text();
}

// Outside text holding characters that don't show (hidden, one of each class) shown as it is,
// where the one rule writes them out: a widget that draws one of them (a noncharacter that breaks
// the line, an override that reverses what follows, a lone half drawn as "?"), a window's title
// that holds one, and a field that holds one (a field keeps its text as typed) with no note
// shown that names them all.
inline QStringList hiddenShown(QWidget *window, const QList<char32_t> &hidden)
{
    QStringList found;
    if (holdsAny(window->windowTitle(), hidden))
        found.append(QStringLiteral("the window's title \"%1\"")
                         .arg(Quorvel::OutsideText::forLog(window->windowTitle())));
    QStringList notes;
    for (QWidget *widget : shownWidgets(window)) {
        if (const auto *note = qobject_cast<Quorvel::HiddenTextNote *>(widget))
            notes.append(note->text());
    }
    QSet<QWidget *> fields;
    for (QWidget *widget : shownWidgets(window)) {
        if (QWidget *field = editableField(widget)) {
            if (fields.contains(field))
                continue;
            fields.insert(field);
            const QString text = fieldText(field);
            if (!holdsAny(text, hidden))
                continue;
            const QString named = Quorvel::ShownText::withHiddenShown(text).left(200);
            if (std::none_of(notes.cbegin(), notes.cend(),
                             [&named](const QString &note) { return note.contains(named); }))
                found.append(TextWalk::describe(field, Quorvel::OutsideText::forLog(text)) +
                             QStringLiteral(": holds hidden characters with no note naming them"));
            continue;
        }
        QString drawn;
        for (const TextWalk::DrawnLine &line : TextWalk::drawnLines(widget))
            drawn += line.text;
        if (holdsAny(drawn, hidden))
            found.append(TextWalk::describe(widget, Quorvel::OutsideText::forLog(drawn)) +
                         QStringLiteral(": draws hidden characters as they are"));
    }
    return found;
}

// Widgets that hold why something failed (reason, as the host's program said it) and show less
// of it: the reason is read whole, whatever the title beside it.
inline QStringList cutReasons(QWidget *window, const QString &reason)
{
    const auto letters = [](QString text) {
        text.removeIf([](QChar character) { return character.isSpace(); });
        return text;
    };
    const QString wanted = letters(reason);
    QStringList found;
    if (wanted.isEmpty())
        return found;
    for (QWidget *widget : shownWidgets(window)) {
        if (!letters(TextWalk::heldText(widget)).contains(wanted))
            continue;
        QString drawn;
        for (const TextWalk::DrawnLine &line : TextWalk::drawnLines(widget))
            drawn += line.text;
        if (!letters(drawn).contains(wanted))
            found.append(TextWalk::describe(widget, TextWalk::heldText(widget)) +
                         QStringLiteral(": shows \"%1\" of the reason").arg(drawn));
    }
    return found;
}

// Texts of different widgets drawn over each other.
inline QStringList textsOverEachOther(QWidget *window)
{
    struct Box {
        QWidget *widget;
        QString text;
        QRect area;
    };
    QList<Box> boxes;
    for (QWidget *widget : shownWidgets(window)) {
        const QRect seen = widget->visibleRegion().boundingRect();
        for (const TextWalk::DrawnLine &line : TextWalk::drawnLines(widget)) {
            const QRect area =
                QRectF(QPointF(line.left, line.top), QPointF(line.right, line.bottom))
                    .toAlignedRect()
                    .adjusted(1, 1, -1, -1) &
                seen;
            if (!line.text.trimmed().isEmpty() && !area.isEmpty())
                boxes.append(
                    {widget, line.text, area.translated(widget->mapTo(window, QPoint(0, 0)))});
        }
    }
    QStringList found;
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        for (qsizetype j = i + 1; j < boxes.size(); ++j) {
            const Box &one = boxes.at(i);
            const Box &other = boxes.at(j);
            if (one.widget == other.widget || one.widget->isAncestorOf(other.widget) ||
                other.widget->isAncestorOf(one.widget) || !one.area.intersects(other.area))
                continue;
            found.append(QStringLiteral("\"%1\" over \"%2\"").arg(one.text, other.text));
        }
    }
    return found;
}

// Controls given less room than they need, boxes that cannot grow to the lines their text wraps
// to, parts of the window that lie outside it (a part in a scrolled view may lie outside the
// view: the view scrolls to it), and a page wider than a view that does not scroll sideways (cut
// at the right; Tab scrolled it sideways to what lay beyond).
inline QStringList cramped(QWidget *window)
{
    QStringList found;
    for (QWidget *widget : shownWidgets(window)) {
        if (const auto *area = qobject_cast<QAbstractScrollArea *>(widget);
            area && area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) {
            for (const QWidget *page : area->viewport()->findChildren<QWidget *>(
                     QString(), Qt::FindDirectChildrenOnly)) {
                if (page->isVisible() && page->width() > area->viewport()->width())
                    found.append(FocusMark::describe(widget) +
                                 QStringLiteral(": a page %1 px wide in a view of %2 px that "
                                                "does not scroll sideways")
                                     .arg(page->width())
                                     .arg(area->viewport()->width()));
            }
        }
        if (widget == window)
            continue;
        const bool control = qobject_cast<QAbstractButton *>(widget) ||
                             qobject_cast<QLineEdit *>(widget) || qobject_cast<QComboBox *>(widget);
        const QSize needs = widget->minimumSizeHint();
        if (control && needs.isValid() &&
            (widget->width() < needs.width() || widget->height() < needs.height()))
            found.append(FocusMark::describe(widget) + QStringLiteral(": %1×%2, needs %3×%4")
                                                           .arg(widget->width())
                                                           .arg(widget->height())
                                                           .arg(needs.width())
                                                           .arg(needs.height()));
        // A box as tall as its hint whose text wraps: its hint wraps the text at the width the
        // box would like, so at a narrower width, or in a larger font than the walk's, the lines
        // it takes are cut at the top and bottom.
        if (widget->hasHeightForWidth() &&
            !(widget->sizePolicy().verticalPolicy() & QSizePolicy::GrowFlag))
            found.append(FocusMark::describe(widget) +
                         QStringLiteral(": keeps its height while its text wraps"));
        bool scrolled = false;
        for (QWidget *parent = widget->parentWidget(); parent && parent != window;
             parent = parent->parentWidget()) {
            if (qobject_cast<QAbstractScrollArea *>(parent))
                scrolled = true;
        }
        const QRect place(widget->mapTo(window, QPoint(0, 0)), widget->size());
        if (!scrolled && !window->rect().contains(place))
            found.append(FocusMark::describe(widget) +
                         QStringLiteral(": outside the window (%1,%2 %3×%4 in %5×%6)")
                             .arg(place.x())
                             .arg(place.y())
                             .arg(place.width())
                             .arg(place.height())
                             .arg(window->width())
                             .arg(window->height()));
    }
    return found;
}

// The stops of the Tab chain that show no focus, or whose ring leaves a side open, and scroll
// views that are a stop of their own.
inline QStringList openRings(QWidget *window)
{
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    const QList<QWidget *> chain = FocusMark::tabChain(window);
    QStringList found = FocusMark::scrollViewStops(chain);
    const QList<QPointer<QWidget>> stops(chain.cbegin(), chain.cend());
    for (const QPointer<QWidget> &stop : stops) {
        if (!stop)
            continue;
        const QString name = FocusMark::describe(stop);
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        const FocusMark::StopPictures pictures = FocusMark::picturesOf(stop);
        if (!stop)
            continue;
        if (!pictures.problem.isEmpty()) {
            found.append(name + QStringLiteral(": ") + pictures.problem);
            continue;
        }
        const int marked = FocusMark::markedPixels(pictures.focused, pictures.unfocused);
        if (!FocusMark::isSeen(marked, stop->size() * stop->devicePixelRatio())) {
            found.append(name + QStringLiteral(": focus not seen (%1 pixels)").arg(marked));
            continue;
        }
        const QStringList open =
            FocusMark::openSides(pictures.focused, pictures.unfocused, FocusMark::markRoom);
        if (!open.isEmpty())
            found.append(name + QStringLiteral(": ring open at its ") +
                         open.join(QStringLiteral(", ")));
    }
    return found;
}

// Stops whose keys go to another control when the program disables them while they have the
// focus (an action's row turning busy as Space runs it), or that a key then still acts on: Qt
// hands the focus on to the next stop, where the next Space pressed it. Each stop is reached by
// Tab, disabled, pressed with Space, and enabled again, when the keys must be back on it.
inline QStringList busyKeyFaults(QWidget *window)
{
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    const QList<QWidget *> chain = FocusMark::tabChain(window);
    const QList<QPointer<QWidget>> stops(chain.cbegin(), chain.cend());
    QStringList found;
    for (const QPointer<QWidget> &stop : stops) {
        if (!stop || !window->isVisible() || !stop->isVisible() || !stop->isEnabled())
            continue;
        const QString name = FocusMark::describe(stop);
        window->setAttribute(Qt::WA_KeyboardFocusChange);
        stop->setFocus(Qt::TabFocusReason);
        if (QApplication::focusWidget() != stop)
            continue;
        int acted = 0;
        QList<QMetaObject::Connection> counted;
        for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            counted.append(
                QObject::connect(button, &QAbstractButton::pressed, [&acted] { ++acted; }));
            counted.append(
                QObject::connect(button, &QAbstractButton::toggled, [&acted] { ++acted; }));
        }
        stop->setEnabled(false);
        // Where the keys are now: on another control (a stop of the chain), or kept.
        QWidget *keys = QApplication::focusWidget();
        if (keys && keys != stop && (keys->focusPolicy() & Qt::TabFocus))
            found.append(name + QStringLiteral(": disabled, its keys went to ") +
                         FocusMark::describe(keys));
        QTest::keyClick(keys ? keys : window, Qt::Key_Space);
        for (const QMetaObject::Connection &connection : std::as_const(counted))
            QObject::disconnect(connection);
        if (acted > 0)
            found.append(name + QStringLiteral(": disabled, Space still pressed a control"));
        if (!stop || !window->isVisible())
            break;
        stop->setEnabled(true);
        if (QApplication::focusWidget() != stop)
            found.append(name + QStringLiteral(": enabled again, the keys are on ") +
                         FocusMark::describe(QApplication::focusWidget()));
    }
    return found;
}

// Whether the widget is a choice of an exclusive group, which Tab reaches as one stop (its
// chosen button) and the arrows move in.
inline bool inExclusiveGroup(const QWidget *widget)
{
    const auto *button = qobject_cast<const QAbstractButton *>(widget);
    return button && button->isCheckable() &&
           (button->autoExclusive() || (button->group() && button->group()->exclusive()));
}

// Controls a click focuses that Tab does not reach (a field to select and copy from is reached
// by Tab too). Text in a label, even one whose words the mouse can select, is no control.
inline QStringList clickOnly(QWidget *window)
{
    QStringList found;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        const Qt::FocusPolicy policy = widget->focusPolicy();
        if (widget->isVisible() && !qobject_cast<QLabel *>(widget) && !inExclusiveGroup(widget) &&
            (policy & Qt::ClickFocus) && !(policy & Qt::TabFocus))
            found.append(FocusMark::describe(widget));
    }
    return found;
}

inline bool isTextField(const QWidget *widget)
{
    const auto *line = qobject_cast<const QLineEdit *>(widget);
    const auto *plain = qobject_cast<const QPlainTextEdit *>(widget);
    return (line && !line->isReadOnly()) || (plain && !plain->isReadOnly());
}

// The first stop of the window's Tab chain where text is typed, if it has one.
inline QWidget *firstTextStop(QWidget *window)
{
    for (QWidget *widget = window->nextInFocusChain(); widget && widget != window;
         widget = widget->nextInFocusChain()) {
        if (isTextField(widget) && widget->isVisibleTo(window) && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus))
            return widget;
    }
    return nullptr;
}

// What is wrong with where the keyboard was when the window opened: a window holds it itself,
// so that the space bar presses nothing until the user moves with Tab, or gives it to a field
// where text is typed (a code to type, the search of a list); a popup that edits a text opens
// on its first field, so that the first keys typed land there.
inline QString openingFault(QWidget *window, QWidget *focused)
{
    // A note over a field never takes the keyboard: it stays where the user was typing.
    if (window->windowType() == Qt::ToolTip)
        return {};
    const bool popup = window->windowType() == Qt::Popup;
    QWidget *field = popup ? firstTextStop(window) : nullptr;
    const bool right = popup ? focused == (field ? field : window)
                             : focused == window || (focused && window->isAncestorOf(focused) &&
                                                     isTextField(focused));
    return right ? QString() : QStringLiteral("opens on ") + FocusMark::describe(focused);
}

// Shows the window again as the user opens it, active, with what follows its showing handled (a
// dialog moves the focus to its button the turn after).
inline bool openAgain(QWidget *window)
{
    window->hide();
    window->show();
    QApplication::setActiveWindow(window);
    QCoreApplication::processEvents();
    // Offscreen, activation takes a pass of the event loop; the ceiling is for a busy machine.
    const bool active = QTest::qWaitForWindowActive(window, 30000);
    QCoreApplication::processEvents();
    return active;
}

// Where the keyboard is when the window opens (openedOn, as it opened for the walk), and when it
// opens again (reopen: a window the user opens and closes; a popup opened over another goes when
// hidden): each time where it first opened, with no ring left from the last time, even after the
// user had walked on with Tab; and the space bar then presses nothing.
inline QStringList openingFaults(QWidget *window, QWidget *openedOn, bool reopen)
{
    if (const QString fault = openingFault(window, openedOn); !fault.isEmpty())
        return {fault};
    QStringList found;
    if (reopen) {
        const auto again = [window, openedOn, &found](const QString &when) {
            if (!openAgain(window)) {
                found.append(when + QStringLiteral(": not active"));
                return false;
            }
            if (QApplication::focusWidget() != openedOn)
                found.append(when + QStringLiteral(": opens on ") +
                             FocusMark::describe(QApplication::focusWidget()));
            if (window->testAttribute(Qt::WA_KeyboardFocusChange))
                found.append(when + QStringLiteral(": the ring shows before a key is pressed"));
            return found.isEmpty();
        };
        if (!again(QStringLiteral("opened again")))
            return found;
        // The user walks on before closing it.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window,
                        Qt::Key_Tab);
        if (!again(QStringLiteral("opened again after Tab")))
            return found;
    } else if (openedOn) {
        openedOn->setFocus(Qt::OtherFocusReason);
    }
    int presses = 0;
    QList<QMetaObject::Connection> counted;
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>())
        counted.append(
            QObject::connect(button, &QAbstractButton::pressed, [&presses] { ++presses; }));
    QWidget *keys = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keyClick(keys, Qt::Key_Space);
    for (const QMetaObject::Connection &connection : std::as_const(counted))
        QObject::disconnect(connection);
    if (presses > 0)
        found.append(QStringLiteral("the space bar pressed a button"));
    if (!window->isVisible())
        found.append(QStringLiteral("the space bar closed it"));
    return found;
}

} // namespace PageWalk
