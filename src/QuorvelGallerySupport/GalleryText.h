#pragma once

#include <QList>
#include <QString>

namespace Quorvel {

// The outside text a page shows (the names hosts go by, deck and action titles, what an action
// says back), in three sets: ordinary words; the longest each can be (a host's name takes 63
// bytes, and wide letters), with a value of 300 characters and a word of 200 with no break in
// it; and markup, which must show as typed.
enum class GalleryTextSet { ordinary, longest, markup };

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
};

} // namespace Quorvel
