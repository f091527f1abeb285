#pragma once

#include <QColor>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <array>
#include <memory>

// The palettes the program gets from the desktops it is tried on, every group as Qt builds it:
// Fusion's own on a desktop that names none; Breeze Dark's colours as Qt's KDE theme reads them
// from kdeglobals (disabled colours worked out from the button's); and qt6ct's "darker" scheme,
// which names its disabled colours itself. A palette set with setColor() alone gives its disabled
// text the colour of enabled text, and hides what the desktops get wrong.
namespace DesktopPalettes {

// The colours of one group, in the order of QPalette::ColorRole (NoRole left out):
// WindowText, Button, Light, Midlight, Dark, Mid, Text, BrightText, ButtonText, Base, Window,
// Shadow, Highlight, HighlightedText, Link, LinkVisited, AlternateBase, ToolTipBase,
// ToolTipText, PlaceholderText.
using Group = std::array<QRgb, 20>;

inline QPalette fromGroups(const Group &active, const Group &inactive, const Group &disabled)
{
    QPalette palette;
    const std::array<std::pair<QPalette::ColorGroup, const Group *>, 3> groups{
        {{QPalette::Active, &active},
         {QPalette::Inactive, &inactive},
         {QPalette::Disabled, &disabled}}};
    for (const auto &[group, colours] : groups) {
        int index = 0;
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            if (role == QPalette::NoRole)
                continue;
            palette.setColor(group, QPalette::ColorRole(role),
                             QColor::fromRgba(colours->at(index)));
            ++index;
        }
    }
    return palette;
}

// Fusion's palette, which a desktop without a theme of Qt's (a bare X11 session, the offscreen
// platform) gives: disabled text #bebebe on a #efefef window.
inline QPalette light()
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
    return fusion->standardPalette();
}

// Breeze Dark's colours as Qt's KDE theme reads them: disabled text #626c76 on the window's
// #2a2e32 and the button's #31363b, and no placeholder colour of its own (the light palette's
// half-black).
inline QPalette breezeDark()
{
    const Group active{0xfffcfcfc, 0xff31363b, 0xff181b1d, 0xff25292c, 0xff626c76,
                       0xff41484e, 0xfffcfcfc, 0xffffffff, 0xfffcfcfc, 0xff1b1e20,
                       0xff2a2e32, 0xff767676, 0xff3daee9, 0xfffcfcfc, 0xff1d99f3,
                       0xff9b59b6, 0xff232629, 0xff31363b, 0xfffcfcfc, 0x80000000};
    const Group disabled{0xff626c76, 0xff31363b, 0xff181b1d, 0xff25292c, 0xff626c76,
                         0xff41484e, 0xff626c76, 0xffffffff, 0xff626c76, 0xff31363b,
                         0xff31363b, 0xffb1b1b1, 0xff41484e, 0xff25292c, 0xff1d99f3,
                         0xff9b59b6, 0xff232629, 0xff31363b, 0xfffcfcfc, 0x80000000};
    return fromGroups(active, active, disabled);
}

// qt6ct's "darker" scheme: disabled text #808080 on a #3d3d3d field and a #424245 button.
inline QPalette qt6ctDarker()
{
    const Group active{0xffffffff, 0xff424245, 0xff979797, 0xff5e5c5b, 0xff302f2e,
                       0xff4a4947, 0xffffffff, 0xffffffff, 0xffffffff, 0xff3d3d3d,
                       0xff222020, 0xffe7e4e0, 0xff12608a, 0xfff9f9f9, 0xff0986d3,
                       0xffa70b06, 0xff5c5b5a, 0xff3f3f36, 0xffffffff, 0x80ffffff};
    const Group disabled{0xff808080, 0xff424245, 0xff979797, 0xff5e5c5b, 0xff302f2e,
                         0xff4a4947, 0xff808080, 0xffffffff, 0xff808080, 0xff3d3d3d,
                         0xff222020, 0xffe7e4e0, 0xff12608a, 0xff808080, 0xff0986d3,
                         0xffa70b06, 0xff5c5b5a, 0xff3f3f36, 0xffffffff, 0x80ffffff};
    return fromGroups(active, active, disabled);
}

} // namespace DesktopPalettes
