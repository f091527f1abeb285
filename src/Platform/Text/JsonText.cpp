#include "Platform/Text/JsonText.h"

#include <cstring>

namespace Quorvel::JsonText {

namespace {

constexpr QByteArrayView byteOrderMark("\xEF\xBB\xBF");
constexpr QByteArrayView escapedMark("\\ufeff");

// Where the next mark starts at or after from, or -1. Every message and file is looked through
// once before it is parsed, so this must cost little beside the parse: the mark's lead byte is
// found with memchr (QByteArrayView::indexOf with a three-byte needle goes a byte at a time and
// took a third of a short message's whole coding).
qsizetype indexOfMark(QByteArrayView json, qsizetype from)
{
    const char *const begin = json.data();
    const char *const end = begin + json.size();
    const char lead = byteOrderMark.front();
    for (const char *at = begin + from; at < end;) {
        const void *found = std::memchr(at, lead, size_t(end - at));
        if (!found)
            return -1;
        at = static_cast<const char *>(found);
        if (QByteArrayView(at, end).startsWith(byteOrderMark))
            return at - begin;
        ++at;
    }
    return -1;
}

// U+FEFF in UTF-8 can stand only inside a string in valid JSON (past a mark before the document),
// so writing each one as its escape gives the same values; the reader keeps an escaped one.
QByteArray withMarksEscaped(QByteArrayView json, qsizetype first, QList<qsizetype> *escapes)
{
    QByteArray escaped;
    escaped.reserve(json.size() + 8);
    qsizetype from = 0;
    for (qsizetype at = first; at >= 0; at = indexOfMark(json, from)) {
        escaped.append(json.sliced(from, at - from));
        escapes->append(escaped.size());
        escaped.append(escapedMark);
        from = at + byteOrderMark.size();
    }
    escaped.append(json.sliced(from));
    return escaped;
}

// An error's offset in the escaped text, told as the offset in the text as given.
void placeInGiven(QJsonParseError *error, const QList<qsizetype> &escapes)
{
    if (!error || error->error == QJsonParseError::NoError)
        return;
    const qsizetype growth = escapedMark.size() - byteOrderMark.size();
    int before = 0;
    for (const qsizetype at : escapes) {
        if (at >= error->offset)
            break;
        ++before;
    }
    error->offset -= int(before * growth);
}

} // namespace

QJsonDocument parse(QByteArrayView json, QJsonParseError *error)
{
    const qsizetype start = json.startsWith(byteOrderMark) ? byteOrderMark.size() : 0;
    const qsizetype first = indexOfMark(json, start);
    if (first < 0)
        return QJsonDocument::fromJson(QByteArray::fromRawData(json.data(), json.size()), error);
    QList<qsizetype> escapes;
    const QByteArray escaped = withMarksEscaped(json, first, &escapes);
    QJsonDocument document = QJsonDocument::fromJson(escaped, error);
    placeInGiven(error, escapes);
    return document;
}

} // namespace Quorvel::JsonText
