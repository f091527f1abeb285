#pragma once

#include "QuorvelWidgets/TextFit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QScreen>
#include <QTextDocument>
#include <QTextItem>
#include <QToolButton>
#include <QToolTip>

#include <memory>
#include <optional>

// Finds the text a window cuts without showing that it is cut: every label and button is drawn
// alone into a device that keeps the lines of text drawn, with where they lie; a line that runs
// past its widget is cut off, and a widget that shows less than its text must end what it shows
// or hold "…" (a path keeps its file name) and give the whole text when pointed at.
namespace TextWalk {

const QString ellipsis = QStringLiteral("…");

struct DrawnLine {
    QString text;
    qreal left = 0;
    qreal right = 0;
    // Its line's height, and the colour it is drawn in (with the painter's opacity).
    qreal top = 0;
    qreal bottom = 0;
    QColor colour;
};

// A picture drawn (an icon), with where it lies and the painter's opacity it is drawn at.
struct DrawnPicture {
    QRectF area;
    QImage image;
    qreal opacity = 1;
};

// Keeps each run of text drawn, placed in the device; draws nothing else.
class DrawnTextEngine : public QPaintEngine {
public:
    DrawnTextEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
        if (state.state() & QPaintEngine::DirtyPen)
            m_colour = state.pen().color();
        if (state.state() & QPaintEngine::DirtyOpacity)
            m_opacity = state.opacity();
        if (state.state() & QPaintEngine::DirtyClipPath)
            clip(state.clipOperation(), state.clipPath());
        if (state.state() & QPaintEngine::DirtyClipRegion) {
            QPainterPath region;
            region.addRegion(state.clipRegion());
            clip(state.clipOperation(), region);
        }
        if (state.state() & QPaintEngine::DirtyClipEnabled)
            m_clipping = state.isClipEnabled();
    }
    void drawPixmap(const QRectF &area, const QPixmap &pixmap, const QRectF &source) override
    {
        pictures.append(
            {m_transform.mapRect(area), pixmap.copy(source.toRect()).toImage(), m_opacity});
    }
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF &at, const QTextItem &item) override
    {
        const QPointF left = m_transform.map(at);
        const QPointF right = m_transform.map(at + QPointF(item.width(), 0));
        const QPointF top = m_transform.map(at - QPointF(0, item.ascent()));
        const QPointF bottom = m_transform.map(at + QPointF(0, item.descent()));
        // A run the clip hides whole never shows: a field draws its text once outside its
        // selection and once, in the selection's colours, inside it. A pixel in from each edge,
        // so that a run that only touches the clip's edge counts as hidden.
        const QRectF inside = QRectF(QPointF(left.x(), top.y()), QPointF(right.x(), bottom.y()))
                                  .adjusted(1, 1, -1, -1);
        if (m_clipping && m_clip && !m_clip->intersects(inside))
            return;
        QColor colour = m_colour;
        colour.setAlphaF(float(colour.alphaF() * m_opacity));
        lines.append({item.text(), left.x(), right.x(), top.y(), bottom.y(), colour});
    }

    QList<DrawnLine> lines;
    QList<DrawnPicture> pictures;

private:
    // The clip from now on, in the device: the painter's, replaced or narrowed, or none.
    void clip(Qt::ClipOperation operation, const QPainterPath &path)
    {
        const QPainterPath placed = m_transform.map(path);
        if (operation == Qt::NoClip)
            m_clip.reset();
        else if (operation == Qt::IntersectClip && m_clip)
            m_clip = m_clip->intersected(placed);
        else
            m_clip = placed;
        m_clipping = operation != Qt::NoClip;
    }

    QTransform m_transform;
    QColor m_colour;
    qreal m_opacity = 1;
    std::optional<QPainterPath> m_clip;
    bool m_clipping = false;
};

class DrawnTextDevice : public QPaintDevice {
public:
    explicit DrawnTextDevice(QSize size) : m_size(size) {}
    QPaintEngine *paintEngine() const override { return &m_engine; }
    const QList<DrawnLine> &lines() const { return m_engine.lines; }
    const QList<DrawnPicture> &pictures() const { return m_engine.pictures; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return qRound(screen->logicalDotsPerInchX());
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return qRound(screen->logicalDotsPerInchY());
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    QSize m_size;
    mutable DrawnTextEngine m_engine;
};

// The lines of text the widget draws itself (its children left out).
inline QList<DrawnLine> drawnLines(QWidget *widget)
{
    DrawnTextDevice device(widget->size());
    widget->render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
    return device.lines();
}

// The pictures the widget draws itself.
inline QList<DrawnPicture> drawnPictures(QWidget *widget)
{
    DrawnTextDevice device(widget->size());
    widget->render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
    return device.pictures();
}

// The text a label or button holds, as read; an empty string for other widgets.
inline QString heldText(const QWidget *widget)
{
    if (const QString own = Quorvel::TextFit::ownText(widget); !own.isEmpty())
        return own;
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        QString text = button->text();
        return text.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
            .remove(u'&')
            .replace(u'\x01', u'&');
    }
    return {};
}

// The tip shown now: Qt's label for it.
inline QWidget *shownTip()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("qtooltip_label") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// The tip that pointing at the middle of the widget shows, asked of whatever takes the pointer
// there; and whether it was wider than the screen it showed on.
inline QString tipOf(QWidget *widget, bool *tooWide = nullptr)
{
    QWidget *window = widget->window();
    const QPoint at = widget->mapTo(window, widget->rect().center());
    QWidget *under = window->childAt(at);
    if (!under)
        under = window;
    QHelpEvent event(QEvent::ToolTip, under->mapFrom(window, at), window->mapToGlobal(at));
    QApplication::sendEvent(under, &event);
    const QString tip = QToolTip::text();
    if (tooWide) {
        const QWidget *label = shownTip();
        const QScreen *screen = label ? label->screen() : nullptr;
        *tooWide = screen && label->width() > screen->availableGeometry().width();
    }
    QToolTip::hideText();
    // As the tip reads: a rich one as its text.
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument read;
    read.setHtml(tip);
    // Less the places a long word may break at, which only the tip's lines show.
    return read.toPlainText().remove(QChar(0x200B));
}

inline QString describe(const QWidget *widget, const QString &text)
{
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text);
}

// What is wrong with the text the widget shows, or nothing.
inline QString fault(QWidget *widget)
{
    // A field scrolls its text inside itself: it runs out of sight on purpose.
    if (qobject_cast<const QLineEdit *>(widget) ||
        qobject_cast<const QAbstractScrollArea *>(widget->parentWidget()))
        return {};
    // Drawn first: a widget that draws its own text says what it is as it draws it.
    const QList<DrawnLine> lines = drawnLines(widget);
    const QString held = heldText(widget);
    // Where the widget can be seen: inside itself and every parent (a piece of a sentence
    // placed past the edge of its card is cut off by the card).
    const QRect seen = widget->visibleRegion().boundingRect();
    if (seen.isEmpty())
        return {};
    QString drawn;
    for (const DrawnLine &line : lines) {
        // Half a pixel for rounding.
        if (line.left < seen.left() - 0.5 || line.right > seen.right() + 1.5)
            return describe(widget, held) +
                   QStringLiteral(": \"%1\" runs out of it (%2 to %3 of %4)")
                       .arg(line.text)
                       .arg(line.left)
                       .arg(line.right)
                       .arg(seen.width());
        // A line past its widget's top or bottom is cut however wide the widget is: a wrapped
        // label given fewer lines' height than its text takes, as in a box that keeps its own
        // height.
        if (!line.text.trimmed().isEmpty() && (line.top < -1 || line.bottom > widget->height() + 1))
            return describe(widget, held) +
                   QStringLiteral(": \"%1\" is cut at its %2 (%3 to %4 of %5)")
                       .arg(line.text,
                            line.top < -1 ? QStringLiteral("top") : QStringLiteral("bottom"))
                       .arg(line.top)
                       .arg(line.bottom)
                       .arg(widget->height());
        drawn += line.text;
    }
    if (held.isEmpty()) {
        // Text of its own, cut, with nothing said of it.
        if (drawn.contains(ellipsis) && tipOf(widget).isEmpty())
            return describe(widget, drawn) + QStringLiteral(": cut, with no tip");
        return {};
    }
    // Wrapped text is drawn line by line, without the spaces and breaks it wraps at; a widget
    // that draws its own text may draw more beside it (a switch's state under its title).
    const auto letters = [](QString text) {
        text.removeIf([](QChar character) { return character.isSpace(); });
        return text;
    };
    if (drawn.isEmpty() || letters(drawn).contains(letters(held)))
        return {};
    if (!drawn.contains(ellipsis))
        return describe(widget, held) + QStringLiteral(": shows \"%1\"").arg(drawn);
    bool tooWide = false;
    if (const QString tip = tipOf(widget, &tooWide); !tip.contains(held))
        return describe(widget, held) + QStringLiteral(": cut, and its tip is \"%1\"").arg(tip);
    if (tooWide)
        return describe(widget, held) +
               QStringLiteral(": cut, and its tip is wider than the screen");
    return {};
}

// Fewer letters than this of a text show a widget squeezed to nothing.
constexpr int leastLetters = 2;

// What is wrong with a widget squeezed narrower than a few of its letters and "…" (a title beside
// a long value, given nothing), or nothing. A text as short as that is left to its widget.
inline QString squeezed(QWidget *widget)
{
    if (qobject_cast<const QLineEdit *>(widget))
        return {};
    // A tool button showing its icon alone keeps its text for those who can't see it.
    if (const auto *tool = qobject_cast<const QToolButton *>(widget);
        tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
        return {};
    const QString held = heldText(widget).trimmed();
    if (held.size() <= leastLetters)
        return {};
    const QFontMetrics metrics = widget->fontMetrics();
    const int least = std::min(metrics.horizontalAdvance(held),
                               metrics.horizontalAdvance(held.left(leastLetters) + ellipsis));
    if (widget->width() >= least)
        return {};
    return describe(widget, held) + QStringLiteral(": squeezed to %1 pixels, where \"%2\" takes %3")
                                        .arg(widget->width())
                                        .arg(held.left(leastLetters) + ellipsis)
                                        .arg(least);
}

// Every fault of the labels and buttons the window shows.
inline QStringList faults(QWidget *window)
{
    QStringList found;
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *widget : std::as_const(widgets)) {
        if (!widget->isVisible())
            continue;
        if (const QString problem = squeezed(widget); !problem.isEmpty()) {
            found.append(problem);
            continue;
        }
        if (widget->width() <= 0)
            continue;
        if (const QString problem = fault(widget); !problem.isEmpty())
            found.append(problem);
    }
    return found;
}

} // namespace TextWalk
