/*
 * Collects pages into one function-local static list as each area's static Registration adds them,
 * and hands out a copy sorted by phase.
 */
#include "QuorvelGallerySupport/GalleryRegistry.h"

#include <algorithm>

namespace Quorvel {

GalleryRegistry::Registration::Registration(std::initializer_list<GalleryPage> pages)
{
    for (const GalleryPage &page : pages)
        add(page);
}

void GalleryRegistry::add(const GalleryPage &page)
{
    all().append(page);
}

QList<GalleryPage> GalleryRegistry::pages()
{
    QList<GalleryPage> ordered = all();
    // The sort is stable, so within a phase pages keep the order they were added in: phases added
    // as 1, 0, 1 come out as 0, then the two 1s in their original order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const GalleryPage &a, const GalleryPage &b) { return a.phase < b.phase; });
    return ordered;
}

QList<GalleryPage> &GalleryRegistry::all()
{
    // Made on first use: registrations run during static initialisation, in any order.
    static QList<GalleryPage> pages;
    return pages;
}

} // namespace Quorvel
