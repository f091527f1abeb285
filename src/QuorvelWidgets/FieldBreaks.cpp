#include "QuorvelWidgets/FieldBreaks.h"

#include <algorithm>

namespace Quorvel::FieldBreaks {

namespace {

const QString lineFeed = QStringLiteral("\n");
const QString replacement(QChar::ReplacementCharacter);
// Qt's marks for the start and the end of a frame, which a document turns into a break.
constexpr char16_t frameStart = 0xfdd0;
constexpr char16_t frameEnd = 0xfdd1;

qsizetype storedIn(QStringView text)
{
    return std::count_if(text.cbegin(), text.cend(), isStored);
}

bool isFrameMark(QChar character)
{
    return character == frameStart || character == frameEnd;
}

// What a stored character reads as where nothing else is known: a break the field made itself,
// or a U+FFFD typed or inserted as itself.
const QString &ownReading(QChar stored)
{
    return stored == QChar::ReplacementCharacter ? replacement : lineFeed;
}

// The field's own reading of each stored character of text.
QList<QString> ownReadings(QStringView text)
{
    QList<QString> readings;
    for (const QChar character : text) {
        if (isStored(character))
            readings.append(ownReading(character));
    }
    return readings;
}

} // namespace

bool isStored(QChar character)
{
    return character == QChar::ParagraphSeparator || character == QChar::LineSeparator ||
           character == QChar::ReplacementCharacter;
}

QString forDocument(const QString &text)
{
    if (std::none_of(text.cbegin(), text.cend(), isFrameMark))
        return text;
    QString handed = text;
    std::replace_if(handed.begin(), handed.end(), isFrameMark, QChar(QChar::ReplacementCharacter));
    return handed;
}

QList<QString> of(const QString &text)
{
    QList<QString> breaks;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar character = text.at(at);
        if (character == u'\r' && at + 1 < text.size() && text.at(at + 1) == u'\n') {
            breaks.append(QStringLiteral("\r\n"));
            ++at;
        } else if (character == u'\r' || character == u'\n' || isStored(character) ||
                   isFrameMark(character)) {
            breaks.append(QString(character));
        }
    }
    return breaks;
}

QString restored(QStringView raw, const QList<QString> &breaks)
{
    return restored(raw, breaks, 0, raw.size());
}

QString restored(QStringView raw, const QList<QString> &breaks, qsizetype start, qsizetype end)
{
    start = std::clamp<qsizetype>(start, 0, raw.size());
    end = std::clamp<qsizetype>(end, start, raw.size());
    QString text;
    text.reserve(end - start);
    qsizetype next = storedIn(raw.first(start));
    for (const QChar character : raw.sliced(start, end - start)) {
        if (!isStored(character)) {
            text.append(character);
            continue;
        }
        text.append(next < breaks.size() ? breaks.at(next) : ownReading(character));
        ++next;
    }
    return text;
}

QList<QString> afterChange(const QList<QString> &breaks, const QString &raw, int position,
                           int added, const QList<QString> &inserted)
{
    const QStringView text(raw);
    const qsizetype start = std::clamp<qsizetype>(position, 0, text.size());
    const qsizetype end = std::clamp<qsizetype>(qsizetype(position) + added, start, text.size());
    const qsizetype before = storedIn(text.first(start));
    const QStringView changedText = text.sliced(start, end - start);
    const qsizetype made = storedIn(changedText);
    const qsizetype after = storedIn(text.sliced(end));
    // The change does not fit what was held: every stored character reads as the field's own.
    if (before + after > breaks.size())
        return ownReadings(text);
    QList<QString> changed;
    changed.reserve(before + made + after);
    changed.append(breaks.first(before));
    changed.append(made == inserted.size() ? inserted : ownReadings(changedText));
    changed.append(breaks.last(after));
    return changed;
}

} // namespace Quorvel::FieldBreaks
