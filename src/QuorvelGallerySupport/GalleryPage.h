#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace Quorvel {

class GallerySession;

// Which run of the gallery draws a page: the discovery service running (inside the mDNS
// sandbox) or absent; pages that do not care are drawn in the run without it.
enum class GalleryPass { withoutDiscovery, withDiscovery };

// One picture: a view in one state, written to <view>-<state>.png.
struct GalleryPage {
    QString view;
    QString state;
    GalleryPass pass = GalleryPass::withoutDiscovery;
    // Makes the view in its state, waiting on the session for models and hosts to get there.
    // Returns null when the state could not be reached; the run then fails.
    std::function<QWidget *(GallerySession &)> make;
    // Pages with a lower phase are drawn first: those that must meet no host at all.
    int phase = 0;
    // What happens once the made window is shown, where the state is about parts that come then
    // (a deck that arrives while the window is open, a popover opened from it). Returns the window
    // the page is about: the shown one or one opened over it (which its parent keeps); null when
    // the state was not reached.
    std::function<QWidget *(GallerySession &, QWidget *shown)> then = nullptr;

    QString fileName() const { return view + QLatin1Char('-') + state + QStringLiteral(".png"); }
};

} // namespace Quorvel
