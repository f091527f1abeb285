#include "Platform/Text/TextClip.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace Quorvel {

namespace {

// Units after the last place a cut may fall that decide whether it is a boundary: the next
// character, a surrogate pair at most, with room to spare.
constexpr qsizetype lookAhead = 8;

} // namespace

QString clipToUtf8Bytes(const QString &text, qsizetype maxBytes)
{
    // Every unit takes at least one byte, so no cut falls beyond maxBytes units: only that start
    // of the text is looked at.
    const QString start = text.left(maxBytes + lookAhead);
    // Cut only between user-perceived characters, so that no half of a flag, an emoji sequence
    // or a letter with its accents is left at the end.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, start);
    qsizetype end = 0;
    qsizetype bytes = 0;
    while (graphemes.toNextBoundary() != -1) {
        const qsizetype next = graphemes.position();
        bytes += QStringView(start).mid(end, next - end).toUtf8().size();
        if (bytes > maxBytes)
            break;
        end = next;
    }
    return text.left(end);
}

QString clipWithEllipsis(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype kept = limit - 1;
    if (kept > 0 && text.at(kept - 1).isHighSurrogate())
        --kept;
    return text.left(std::max<qsizetype>(kept, 0)) + QChar(0x2026);
}

} // namespace Quorvel
