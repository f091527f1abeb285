/*
 * Supplies sample text for a gallery's pages in four sets, each filling every field of
 * GalleryText. of() picks the set: the longest set builds wide strings and unbroken runs of
 * letters from the length constants, the markup set puts one markup string in every field, and the
 * hidden set wraps ordinary words around the hidden characters through around(). sets() gives the
 * order the sets are gone through, and nameOf() a short name for each.
 */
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
// Repeating "MW" valueLength / 2 times makes the readout value 150 × 2 = 300 characters.
constexpr int valueLength = 300;
// The try result is "done: " followed by this many W with no break: 6 + 200 = 206 characters.
constexpr int wordLength = 200;

// The hidden characters in turn, a lone high half never just before a lone low one (the two would
// make a pair).
const QList<char32_t> hidden{0xFDD0, 0xFFFE, 0xD800, 0x202E, 0x200B, 0x200D, 0x0000,
                             0x0007, 0x001B, 0x2028, 0x3164, 0x3000, 0xDC00, 0x202C};

bool carriedAsUtf8(char32_t character)
{
    // NUL and either half of a surrogate pair are left out, so 11 of the 14 hidden characters
    // remain.
    return character != 0 && !QChar::isSurrogate(character);
}

// The words with every hidden character between them, or those a C string of UTF-8 carries.
QString around(const QString &first, const QString &second, bool asUtf8 = false)
{
    QString text = first;
    for (const char32_t character : hidden) {
        // With asUtf8 false none is skipped, so all 14 sit between the two words in the list's
        // order.
        if (!asUtf8 || carriedAsUtf8(character))
            text += QChar(char16_t(character));
    }
    return text + second;
}

} // namespace

GalleryText GalleryText::of(GalleryTextSet set)
{
    switch (set) {
    case GalleryTextSet::longest:
        // The braces fill the fields in declaration order: host, deck, action title, readout
        // value, app name, try result, failure reason.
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
    case GalleryTextSet::hidden:
        // Only the deck name and the action title keep NUL and the lone halves; every other field
        // takes the UTF-8 form.
        return {around(QStringLiteral("Stu"), QStringLiteral("dio"), true),
                around(QStringLiteral("Stu"), QStringLiteral("dio")),
                around(QStringLiteral("Start "), QStringLiteral("Recording")),
                around(QStringLiteral("3 days, "), QStringLiteral("4 hours"), true),
                around(QStringLiteral("Zephyr "), QStringLiteral("Writer"), true),
                around(QStringLiteral("h"), QStringLiteral("i"), true),
                around(QStringLiteral("the renderer stopped "),
                       QStringLiteral("after writing 3 of 12 stems"), true)};
    // Ordinary breaks out to the shared return below, which also takes any value no case names.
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
    return {GalleryTextSet::ordinary, GalleryTextSet::longest, GalleryTextSet::markup,
            GalleryTextSet::hidden};
}

QString GalleryText::nameOf(GalleryTextSet set)
{
    switch (set) {
    case GalleryTextSet::longest:
        return QStringLiteral("long");
    case GalleryTextSet::markup:
        return QStringLiteral("markup");
    case GalleryTextSet::hidden:
        return QStringLiteral("hidden");
    case GalleryTextSet::ordinary:
        break;
    }
    // The longest set is named "long" rather than after its enumerator; ordinary and any unnamed
    // value give "ordinary".
    return QStringLiteral("ordinary");
}

QString GalleryText::markup()
{
    return QStringLiteral("<b>B</b>&amp;<i>i</i>");
}

QList<char32_t> GalleryText::hiddenCharacters()
{
    return hidden;
}

} // namespace Quorvel
