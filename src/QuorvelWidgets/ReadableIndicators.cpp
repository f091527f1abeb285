#include "QuorvelWidgets/ReadableIndicators.h"

#include "QuorvelWidgets/ReadablePalette.h"
#include "QuorvelWidgets/StyleLayers.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QStyleOption>

#include <array>

namespace Quorvel {

ReadableIndicators::ReadableIndicators(QStyle *base) : QProxyStyle(base) {}

void ReadableIndicators::install()
{
    if (!qApp || hasStyleLayer<ReadableIndicators>(QApplication::style()))
        return;
    // Over the application's style as it is, with the other rules' layers.
    QApplication::setStyle(new ReadableIndicators(QApplication::style()));
}

namespace {

// The colours a box's edge is worked out from: the group's window and field, the active ones.
struct EdgeGround {
    std::array<QRgb, 4> colours{};

    bool operator==(const EdgeGround &other) const = default;
};

size_t qHash(const EdgeGround &key, size_t seed = 0)
{
    return qHashRange(key.colours.cbegin(), key.colours.cend(), seed);
}

QColor workOutEdge(const QColor &window, const QList<QColor> &grounds)
{
    // A box lies on the window, or on the panel a style draws round a group of controls: the
    // window a shade lighter or darker (Fusion's is an eighth of the way to a light grey).
    constexpr qreal panelShade = 0.15;
    QList<QColor> backgrounds = grounds;
    for (const QColor &shade : {QColor(Qt::white), QColor(Qt::black)}) {
        QColor panel = shade;
        panel.setAlphaF(float(panelShade));
        backgrounds.append(ReadablePalette::shownOver(panel, window));
    }
    return ReadablePalette::readableOn(window, backgrounds, ReadableIndicators::edgeContrast);
}

// Edges already worked out, by the colours they were worked out from: a handful per palette the
// program shows. Beyond this many the kept ones are dropped and worked out again when drawn.
constexpr qsizetype keptEdges = 64;

} // namespace

QColor ReadableIndicators::edgeColour(const QPalette &palette, QPalette::ColorGroup group)
{
    const QList<QColor> grounds{palette.color(group, QPalette::Window),
                                palette.color(group, QPalette::Base),
                                palette.color(QPalette::Active, QPalette::Window),
                                palette.color(QPalette::Active, QPalette::Base)};
    // Worked out once per palette: finding the shade step by step against six grounds cost a box
    // three times its own painting, on every paint.
    static QHash<EdgeGround, QColor> kept;
    const EdgeGround key{
        {grounds.at(0).rgba(), grounds.at(1).rgba(), grounds.at(2).rgba(), grounds.at(3).rgba()}};
    if (const auto found = kept.constFind(key); found != kept.constEnd())
        return *found;
    const QColor edge = workOutEdge(grounds.at(0), grounds);
    if (kept.size() >= keptEdges)
        kept.clear();
    kept.insert(key, edge);
    return edge;
}

void ReadableIndicators::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                       QPainter *painter, const QWidget *widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element != PE_IndicatorCheckBox)
        return;
    const QPalette::ColorGroup group = !(option->state & State_Enabled) ? QPalette::Disabled
                                       : (option->state & State_Active) ? QPalette::Active
                                                                        : QPalette::Inactive;
    // Over the style's own edge: the outermost pixels of the box.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(edgeColour(option->palette, group), 1));
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

} // namespace Quorvel
