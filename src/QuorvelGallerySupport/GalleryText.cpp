#include "QuorvelGallerySupport/GalleryText.h"

namespace Quorvel {

namespace {

// 63 characters of the widest letters.
const QString wideName =
    QStringLiteral("WWWWMMMM Wide Workstation WWWW MMMM Mighty Machine Room WMWMWMW");
const QString wideTitle =
    QStringLiteral("WMWM Switch On Every Lamp In The Mighty Machine Room And Hall M");
const QString wideDeck =
    QStringLiteral("MMMM Everything In The Whole Wide Studio And The Workshop WMWMW");
constexpr int valueLength = 300;
constexpr int wordLength = 200;

} // namespace

GalleryText GalleryText::of(GalleryTextSet set)
{
    switch (set) {
    case GalleryTextSet::longest:
        return {wideName,
                wideDeck,
                wideTitle,
                QStringLiteral("MW").repeated(valueLength / 2),
                QStringLiteral("WMWM Mighty Media Workstation Player And Recorder For The Halls"),
                QStringLiteral("done: ") + QStringLiteral("W").repeated(wordLength),
                QStringLiteral("WMWM the Mighty Machine Room renderer stopped after writing 3 of "
                               "12 stems: the scratch disk is full, free some space")};
    case GalleryTextSet::markup:
        return {markup(), markup(), markup(), markup(), markup(), markup(), markup()};
    case GalleryTextSet::ordinary:
        break;
    }
    // The host goes by this machine's own name.
    return {QString(),
            QStringLiteral("Studio"),
            QStringLiteral("Start Recording"),
            QStringLiteral("3 days, 4 hours"),
            QStringLiteral("Zephyr Writer"),
            QStringLiteral("hi"),
            QStringLiteral("the renderer stopped after writing 3 of 12 stems because the scratch "
                           "disk is full; free some space and try again.")};
}

QList<GalleryTextSet> GalleryText::sets()
{
    return {GalleryTextSet::ordinary, GalleryTextSet::longest, GalleryTextSet::markup};
}

QString GalleryText::nameOf(GalleryTextSet set)
{
    switch (set) {
    case GalleryTextSet::longest:
        return QStringLiteral("long");
    case GalleryTextSet::markup:
        return QStringLiteral("markup");
    case GalleryTextSet::ordinary:
        break;
    }
    return QStringLiteral("ordinary");
}

QString GalleryText::markup()
{
    return QStringLiteral("<b>B</b>&amp;<i>i</i>");
}

} // namespace Quorvel
