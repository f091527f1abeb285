#pragma once

#include "QuorvelMark/ColourContrast.h"

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QSize>
#include <QStringList>

#include <algorithm>

// What tests need to see whether a control shows that it has the keyboard's focus.
namespace FocusMark {

// The least contrast a focus mark needs against what it replaces to be seen (the WCAG figure for
// marks that are not text).
constexpr double visibleContrast = 3.0;

// A palette in Breeze's colours: its accent is a light blue lettered in white at only 2.4:1.
inline QPalette breezePalette(bool dark)
{
    QPalette palette;
    const QColor window = dark ? QColor(0x20, 0x23, 0x26) : QColor(0xef, 0xf0, 0xf1);
    const QColor text = dark ? QColor(0xfc, 0xfc, 0xfc) : QColor(0x23, 0x26, 0x29);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, dark ? QColor(0x14, 0x16, 0x18) : QColor(0xff, 0xff, 0xff));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, dark ? QColor(0x29, 0x2c, 0x30) : QColor(0xfc, 0xfc, 0xfc));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    palette.setColor(QPalette::HighlightedText, dark ? QColor(0xfc, 0xfc, 0xfc) : Qt::white);
    return palette;
}

// The pixels that the focus changed, and changed enough to be seen.
inline int markedPixels(const QImage &focused, const QImage &unfocused)
{
    if (focused.size() != unfocused.size())
        return 0;
    int marked = 0;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
            if (Quorvel::ColourContrast::ratio(QColor(focused.pixel(x, y)),
                                               QColor(unfocused.pixel(x, y))) >= visibleContrast)
                ++marked;
        }
    }
    return marked;
}

// The sides of a control (drawn in the middle of the pictures, room pixels in from their edges)
// that its mark leaves open: a side counts as marked when most of its middle half has a changed
// pixel within a third of the control's size of that edge, inside or outside the control.
inline QStringList openSides(const QImage &focused, const QImage &unfocused, int room)
{
    if (focused.size() != unfocused.size() || focused.isNull())
        return {QStringLiteral("all")};
    const auto changed = [&](int x, int y) {
        return Quorvel::ColourContrast::ratio(QColor(focused.pixel(x, y)),
                                              QColor(unfocused.pixel(x, y))) >= visibleContrast;
    };
    const int width = focused.width();
    const int height = focused.height();
    const int bandX = std::max(room + 1, room + (width - 2 * room) / 3);
    const int bandY = std::max(room + 1, room + (height - 2 * room) / 3);
    // Along one side: the share of its middle half with a changed pixel in the band.
    const auto covered = [&](bool horizontal, int bandStart, int bandEnd) {
        const int length = horizontal ? width : height;
        int marked = 0;
        int counted = 0;
        for (int along = length / 4; along < length * 3 / 4; ++along, ++counted) {
            for (int across = bandStart; across < bandEnd; ++across) {
                if (horizontal ? changed(along, across) : changed(across, along)) {
                    ++marked;
                    break;
                }
            }
        }
        return counted > 0 && marked * 2 >= counted;
    };
    QStringList open;
    if (!covered(true, 0, bandY))
        open.append(QStringLiteral("top"));
    if (!covered(true, height - bandY, height))
        open.append(QStringLiteral("bottom"));
    if (!covered(false, 0, bandX))
        open.append(QStringLiteral("left"));
    if (!covered(false, width - bandX, width))
        open.append(QStringLiteral("right"));
    return open;
}

// A mark is seen when it goes at least half way round the control (of size pixels).
inline bool isSeen(int marked, const QSize &size)
{
    return marked >= size.width() + size.height();
}

} // namespace FocusMark
