// The drawn mark, active and dimmed, at each size the tray asks for.

#include "QuorvelGallerySupport/GalleryRegistry.h"
#include "QuorvelMark/QuorvelMark.h"

#include <QLabel>

namespace Quorvel {

namespace {

// Wraps the mark's image for one state and side in a centred label fixed to a side-by-side square,
// so the page is exactly the icon's size.
QWidget *markAt(bool dimmed, int side)
{
    auto *label = new QLabel;
    label->setPixmap(QPixmap::fromImage(QuorvelMark::image(dimmed, side)));
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(side, side);
    return label;
}

struct MarkPages {
    MarkPages()
    {
        // Registers one page for each state and each size; dimmed at side 32 is named "dimmed-32".
        for (const bool dimmed : {false, true}) {
            for (const int side : QuorvelMark::iconSizes) {
                GalleryRegistry::add(
                    {QStringLiteral("QuorvelMark"),
                     QStringLiteral("%1-%2").arg(dimmed ? "dimmed" : "active").arg(side),
                     GalleryPass::withoutDiscovery,
                     [dimmed, side](GallerySession &) { return markAt(dimmed, side); }});
            }
        }
    }
};

// Its constructor runs during static initialization, so the pages are registered before main
// starts.
const MarkPages pages;

} // namespace

} // namespace Quorvel
