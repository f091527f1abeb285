#pragma once

#include <QList>
#include <QString>

namespace Quorvel {

// The outside text a page shows (the names hosts go by, deck and action titles, what an action
// says back), in four sets: ordinary words; the longest each can be (a host's name takes 63
// bytes, and wide letters), with a value of 300 characters and a word of 200 with no break in
// it; markup, which must show as typed; and words around every class of character that does not
// show as itself (hiddenCharacters()), which must show written out.
enum class GalleryTextSet { ordinary, longest, markup, hidden };

struct GalleryText {
    QString hostName;
    QString deckName;
    QString actionTitle;
    // What a readout reads and what trying an action prints.
    QString readoutValue;
    QString appName;
    QString tryResult;
    // Why an action failed, as the host's program says it.
    QString failureReason;

    // The host's name where a page names it itself (with no host to ask).
    QString shownHostName() const
    {
        return hostName.isEmpty() ? QStringLiteral("Studio") : hostName;
    }

    static GalleryText of(GalleryTextSet set);
    static QList<GalleryTextSet> sets();
    static QString nameOf(GalleryTextSet set);
    // The markup set's text, as typed; shown as markup it would read "B&i".
    static QString markup();
    // One character of each class the hidden set holds: noncharacters (U+FDD0, which Qt's text
    // documents take for a frame mark, and U+FFFE), lone halves of a surrogate pair (a high and a
    // low one), a direction override and its pop, zero-width characters (a space, a joiner),
    // NUL, other controls (bell, escape), a line separator, a Hangul filler, drawn as nothing,
    // and a space other than U+0020. Titles hold them all; what comes as a C string of UTF-8 (a
    // host's name from the network, an app's name, what a command prints) can't hold NUL or a
    // lone half, and goes without them.
    static QList<char32_t> hiddenCharacters();
};

} // namespace Quorvel
