#pragma once

#include <QString>

namespace Quorvel {

// The longest start of text whose UTF-8 form fits in maxBytes, never splitting a user-perceived
// character (a grapheme cluster). Takes time in proportion to maxBytes, however long the text: a
// peer may send a megabyte where a name of 63 bytes is due.
QString clipToUtf8Bytes(const QString &text, qsizetype maxBytes);

// The text cut to at most `limit` UTF-16 units, the last of them "…" when it was cut; a surrogate
// pair is never split. For what a peer sends that is kept whole up to a limit (a run's output, a
// state's detail, a notice).
QString clipWithEllipsis(const QString &text, qsizetype limit);

} // namespace Quorvel
