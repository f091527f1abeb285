#include "QuorvelWidgets/ReadableIndicators.h"

#include "QuorvelWidgets/ReadablePalette.h"
#include "QuorvelWidgets/StyleLayers.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>

namespace Quorvel {

ReadableIndicators::ReadableIndicators(QStyle *base) : QProxyStyle(base) {}

void ReadableIndicators::install()
{
    if (!qApp || hasStyleLayer<ReadableIndicators>(QApplication::style()))
        return;
    // Over the application's style as it is, with the other rules' layers.
    QApplication::setStyle(new ReadableIndicators(QApplication::style()));
}

QColor ReadableIndicators::edgeColour(const QPalette &palette, QPalette::ColorGroup group)
{
    // A box lies on the window, or on the panel a style draws round a group of controls: the
    // window a shade lighter or darker (Fusion's is an eighth of the way to a light grey).
    constexpr qreal panelShade = 0.15;
    const QColor window = palette.color(group, QPalette::Window);
    QList<QColor> backgrounds{window, palette.color(group, QPalette::Base),
                              palette.color(QPalette::Active, QPalette::Window),
                              palette.color(QPalette::Active, QPalette::Base)};
    for (const QColor &shade : {QColor(Qt::white), QColor(Qt::black)}) {
        QColor panel = shade;
        panel.setAlphaF(float(panelShade));
        backgrounds.append(ReadablePalette::shownOver(panel, window));
    }
    return ReadablePalette::readableOn(window, backgrounds, edgeContrast);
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
