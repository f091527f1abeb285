#pragma once

#include <QProxyStyle>

namespace Quorvel {

// Whether style, or a style it is a layer over, is of the type: the program-wide rules that draw
// through the application's style each add a layer (a proxy) over it, once.
template<typename Style> bool hasStyleLayer(const QStyle *style)
{
    while (style) {
        if (qobject_cast<const Style *>(style))
            return true;
        const auto *layer = qobject_cast<const QProxyStyle *>(style);
        style = layer ? layer->baseStyle() : nullptr;
    }
    return false;
}

} // namespace Quorvel
