#include "Platform/Text/OutsideText.h"

#include <QTextBoundaryFinder>

namespace Quorvel::OutsideText {

namespace {

// U+FDD0 to U+FDEF, and the last two code points of every plane: kept out of text for good.
bool isNoncharacter(char32_t c)
{
    constexpr char32_t lastOfPlane = 0xFFFE;
    return (c >= 0xFDD0 && c <= 0xFDEF) || ((c & lastOfPlane) == lastOfPlane && c <= 0x10FFFF);
}

// Characters drawn as nothing that are not format characters. Variation selectors (U+180B to
// U+180D, U+180F, U+FE00 to U+FE0F, U+E0100 to U+E01EF) are left out: they choose how the
// character before them is drawn, and most emoji carry one.
bool isDrawnAsNothing(char32_t c)
{
    switch (c) {
    case 0x034F: // combining grapheme joiner
    case 0x115F: // Hangul choseong filler
    case 0x1160: // Hangul jungseong filler
    case 0x17B4: // Khmer vowel inherent AQ
    case 0x17B5: // Khmer vowel inherent AA
    case 0x2065: // kept for another invisible operator
    case 0x3164: // Hangul filler
    case 0xFFA0: // halfwidth Hangul filler
        return true;
    default:
        break;
    }
    // Kept for more format characters: before the interlinear annotations, and the tag block
    // beyond its tags and the variation selectors.
    return (c >= 0xFFF0 && c <= 0xFFF8) ||
           (c >= 0xE0000 && c <= 0xE0FFF && !(c >= 0xE0100 && c <= 0xE01EF));
}

// Characters that would let outside text break a line, or reorder what a reader sees around it.
// Qt's text documents break a line at U+FDD0 and U+FDD1, their frame marks; the other
// noncharacters go with them.
bool isUnsafe(char32_t c)
{
    if (isNoncharacter(c))
        return true;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    // A lone half of a surrogate pair, which no encoding can write.
    case QChar::Other_Surrogate:
        return true;
    default:
        break;
    }
    // Direction embeddings, overrides and isolates.
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The position, at most `limit`, that does not split a surrogate pair.
qsizetype codePointBoundary(const QString &text, qsizetype limit)
{
    if (limit < text.size() && limit > 0 && text.at(limit).isLowSurrogate())
        return limit - 1;
    return std::min(limit, text.size());
}

// The code point at `i`, a lone surrogate as itself.
char32_t codePointAt(const QString &text, qsizetype i, qsizetype end)
{
    const QChar first = text.at(i);
    if (first.isHighSurrogate() && i + 1 < end && text.at(i + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(first, text.at(i + 1));
    return first.unicode();
}

// A hidden character is written with at least this many hexadecimal digits, as U+ numbers are.
constexpr int shortestCode = 4;
constexpr int hexadecimal = 16;

QString escaped(char32_t c)
{
    switch (c) {
    case U'\n':
        return QStringLiteral("\\n");
    case U'\r':
        return QStringLiteral("\\r");
    case U'\t':
        return QStringLiteral("\\t");
    default:
        return QStringLiteral("\\u{%1}").arg(
            QString::number(quint32(c), 16).toUpper().rightJustified(4, u'0'));
    }
}

} // namespace

bool isLineBreak(char32_t character)
{
    switch (character) {
    case U'\n':
    case U'\r':
    case U'\v':
    case U'\f':
    case U'\u0085':
    case U'\u2028':
    case U'\u2029':
        return true;
    default:
        return false;
    }
}

QString oneLine(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar character = text.at(at);
        if (!isLineBreak(character.unicode())) {
            shown.append(character);
            continue;
        }
        if (character == u'\r' && at + 1 < text.size() && text.at(at + 1) == u'\n')
            ++at;
        shown.append(u' ');
    }
    return shown;
}

QString oneLineShown(const QString &text)
{
    return withHiddenShown(oneLine(text));
}

bool isHidden(char32_t character)
{
    if (character == U'\t' || character == U'\n')
        return false;
    if (isNoncharacter(character) || isDrawnAsNothing(character))
        return true;
    switch (QChar::category(character)) {
    case QChar::Other_Format:
    case QChar::Other_Control:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    // A lone half of a surrogate pair, which the program reads as itself.
    case QChar::Other_Surrogate:
        return true;
    case QChar::Separator_Space:
        return character != U' ';
    default:
        return false;
    }
}

bool holdsHidden(const QString &text)
{
    for (qsizetype i = 0; i < text.size();) {
        const char32_t c = codePointAt(text, i, text.size());
        if (isHidden(c))
            return true;
        i += QChar::requiresSurrogates(c) ? 2 : 1;
    }
    return false;
}

QString withHiddenShown(const QString &text)
{
    if (!holdsHidden(text))
        return text;
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const char32_t c = codePointAt(text, i, text.size());
        const qsizetype width = QChar::requiresSurrogates(c) ? 2 : 1;
        if (isHidden(c))
            shown += QStringLiteral("<U+%1>").arg(QString::number(uint(c), hexadecimal).toUpper(),
                                                  shortestCode, QLatin1Char('0'));
        else
            shown += QStringView(text).sliced(i, width);
        i += width;
    }
    return shown;
}

QString forShowing(const QString &text)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    qsizetype lastStart = 0;
    for (qsizetype characters = 0; characters < maxShownCharacters; ++characters) {
        const qsizetype next = graphemes.toNextBoundary();
        if (next < 0 || next > maxShownUnits)
            break;
        lastStart = end;
        end = next;
    }
    // A cut text ends in "…", in the place of its last character kept, so a reader sees that
    // there is more. One character longer than the whole allowance is cut between its code
    // points.
    const bool cut = end < text.size();
    if (cut)
        end = end == 0 ? codePointBoundary(text, maxShownUnits - 1) : lastStart;

    QString clipped;
    clipped.reserve(end);
    for (qsizetype i = 0; i < end;) {
        const char32_t c = codePointAt(text, i, end);
        const qsizetype width = QChar::requiresSurrogates(c) ? 2 : 1;
        if (isUnsafe(c))
            clipped += QChar::ReplacementCharacter;
        else
            clipped += text.mid(i, width);
        i += width;
    }
    if (cut)
        clipped += QStringLiteral("…");
    return clipped;
}

QString forLog(const QString &text)
{
    const qsizetype end = codePointBoundary(text, maxLogLength);
    QString result;
    result.reserve(end + end / 4);
    for (qsizetype i = 0; i < end;) {
        const char32_t c = codePointAt(text, i, end);
        const qsizetype width = QChar::requiresSurrogates(c) ? 2 : 1;
        if (c == U'\\')
            result += QStringLiteral("\\\\");
        else if (isUnsafe(c) || isHidden(c))
            result += escaped(c);
        else
            result += text.mid(i, width);
        i += width;
    }
    if (end < text.size())
        result += QStringLiteral("… (%1 characters)").arg(text.size());
    return result;
}

} // namespace Quorvel::OutsideText
