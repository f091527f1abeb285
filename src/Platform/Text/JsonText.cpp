#include "Platform/Text/JsonText.h"

#include "Platform/Text/OutsideText.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonParseError>
#include <QList>
#include <QSet>

#include <algorithm>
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

// An offset in the escaped text, told as the offset in the text as given.
qsizetype offsetInGiven(qsizetype offset, const QList<qsizetype> &escapes)
{
    const qsizetype growth = escapedMark.size() - byteOrderMark.size();
    qsizetype before = 0;
    for (const qsizetype at : escapes) {
        if (at >= offset)
            break;
        ++before;
    }
    return offset - before * growth;
}

// The end of the string whose opening quote is at quote: its closing quote, or end.
const char *endOfString(const char *quote, const char *end)
{
    for (const char *at = quote + 1; at < end; ++at) {
        const void *found = std::memchr(at, '"', size_t(end - at));
        if (!found)
            return end;
        at = static_cast<const char *>(found);
        // A quote after an odd number of backslashes is part of the string.
        const char *backslashes = at;
        while (backslashes > quote + 1 && backslashes[-1] == '\\')
            --backslashes;
        if ((at - backslashes) % 2 == 0)
            return at;
    }
    return end;
}

// The members the text writes: every ":" outside strings stands for one. Only strings and the
// structure are walked over, with memchr and a count the compiler makes wide, so that a message
// costs little more than Qt's own parse.
qsizetype membersWritten(QByteArrayView json)
{
    const char *at = json.data();
    const char *const end = at + json.size();
    qsizetype colons = 0;
    while (at < end) {
        const void *found = std::memchr(at, '"', size_t(end - at));
        const char *quote = found ? static_cast<const char *>(found) : end;
        colons += std::count(at, quote, ':');
        if (quote == end)
            break;
        at = endOfString(quote, end) + 1;
    }
    return colons;
}

qsizetype membersRead(const QJsonArray &array);

qsizetype membersRead(const QJsonObject &object)
{
    qsizetype count = object.size();
    for (auto member = object.constBegin(); member != object.constEnd(); ++member) {
        if (member->isObject())
            count += membersRead(member->toObject());
        else if (member->isArray())
            count += membersRead(member->toArray());
    }
    return count;
}

qsizetype membersRead(const QJsonArray &array)
{
    qsizetype count = 0;
    for (auto element = array.constBegin(); element != array.constEnd(); ++element) {
        if (element->isObject())
            count += membersRead(element->toObject());
        else if (element->isArray())
            count += membersRead(element->toArray());
    }
    return count;
}

// The first key that an object of the text names twice, spelt as written, and where its second
// naming starts; only looked for once the counts have shown that there is one. A key written
// once plainly and once with escapes is not found here, and the fault is then placed at the
// document's start.
Error firstKeyGivenTwice(QByteArrayView json)
{
    struct Level {
        bool object = false;
        bool expectsKey = false;
        QSet<QByteArrayView> keys;
    };
    QList<Level> levels;
    const char *const begin = json.data();
    const char *const end = begin + json.size();
    for (const char *at = begin; at < end; ++at) {
        switch (*at) {
        case '"': {
            const char *close = endOfString(at, end);
            if (!levels.isEmpty() && levels.last().object && levels.last().expectsKey) {
                const QByteArrayView key(at + 1, close);
                if (levels.last().keys.contains(key)) {
                    return {at - begin,
                            QStringLiteral("the key \"%1\" is given twice in one object")
                                .arg(OutsideText::forLog(QString::fromUtf8(key)))};
                }
                levels.last().keys.insert(key);
            }
            at = close;
            break;
        }
        case '{':
            levels.append({true, true, {}});
            break;
        case '[':
            levels.append({false, false, {}});
            break;
        case '}':
        case ']':
            if (!levels.isEmpty())
                levels.removeLast();
            break;
        case ',':
            if (!levels.isEmpty() && levels.last().object)
                levels.last().expectsKey = true;
            break;
        case ':':
            if (!levels.isEmpty() && levels.last().object)
                levels.last().expectsKey = false;
            break;
        default:
            break;
        }
    }
    return {0, QStringLiteral("a key is given twice in one object")};
}

QJsonDocument failedParse(Error *error, Error found)
{
    if (error)
        *error = std::move(found);
    return {};
}

} // namespace

QString Error::text() const
{
    return QStringLiteral("not valid JSON at offset %1: %2").arg(offset).arg(reason);
}

QJsonDocument parse(QByteArrayView json, Error *error, RepeatedKeys keys)
{
    if (error)
        *error = {};
    const qsizetype start = json.startsWith(byteOrderMark) ? byteOrderMark.size() : 0;
    const qsizetype first = indexOfMark(json, start);
    QList<qsizetype> escapes;
    const QByteArray text = first < 0 ? QByteArray::fromRawData(json.data(), json.size())
                                      : withMarksEscaped(json, first, &escapes);
    QJsonParseError parseError;
    QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return failedParse(error,
                           {offsetInGiven(parseError.offset, escapes), parseError.errorString()});
    if (keys == RepeatedKeys::lastCounts)
        return document;
    const qsizetype read =
        document.isObject() ? membersRead(document.object()) : membersRead(document.array());
    if (read != membersWritten(json))
        return failedParse(error, firstKeyGivenTwice(json));
    return document;
}

} // namespace Quorvel::JsonText
