#include "QuorvelWidgets/ShownText.h"

#include "Platform/Text/OutsideText.h"
#include "Platform/Text/TextClip.h"

#include <QChar>

#include <utility>

namespace Quorvel::ShownText {

namespace {

const QChar ellipsis(0x2026);
// A hidden character is written with at least this many hexadecimal digits, as U+ numbers are.
constexpr int shortestCode = 4;
constexpr int hexadecimal = 16;

// The character that starts at an offset and the offset after it. A lone surrogate stands for
// itself.
std::pair<char32_t, qsizetype> characterAt(const QString &text, qsizetype at)
{
    const QChar first = text.at(at);
    if (first.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(first, text.at(at + 1)), at + 2};
    return {first.unicode(), at + 1};
}

} // namespace

bool isLineBreak(char32_t character)
{
    return OutsideText::isLineBreak(character);
}

QString oneLine(const QString &text)
{
    return OutsideText::oneLine(text);
}

QString firstLine(const QString &text)
{
    qsizetype end = 0;
    while (end < text.size() && !isLineBreak(text.at(end).unicode()))
        ++end;
    const QString first = text.left(end);
    const QString rest = text.mid(end);
    return rest.trimmed().isEmpty() ? first : first + ellipsis;
}

bool isHidden(char32_t character)
{
    return OutsideText::isHidden(character);
}

bool holdsHidden(const QString &text)
{
    return OutsideText::holdsHidden(text);
}

QString withHiddenShown(const QString &text)
{
    return OutsideText::withHiddenShown(text);
}

QString oneLineShown(const QString &text)
{
    // Only the start that a line can show is measured and drawn: a host may send a title of a
    // megabyte, and a row measured and elided it whole at every layout and paint.
    if (text.size() <= longestOneLine)
        return clipWithEllipsis(OutsideText::oneLineShown(text), longestOneLine);
    return clipWithEllipsis(OutsideText::oneLineShown(clipWithEllipsis(text, longestOneLine)),
                            longestOneLine);
}

QString jsonWithHiddenEscaped(const QString &json)
{
    QString shown;
    shown.reserve(json.size());
    bool inString = false;
    for (qsizetype at = 0; at < json.size();) {
        const auto [character, next] = characterAt(json, at);
        const QStringView written = QStringView(json).sliced(at, next - at);
        if (inString && character == U'\\' && next < json.size()) {
            // An escape already there, with the character it escapes (a quote among them); an
            // escaped "/" (the program's files and link write every one so) reads as itself.
            if (json.at(at + 1) == u'/')
                shown += u'/';
            else
                shown += QStringView(json).sliced(at, 2);
            at += 2;
            continue;
        }
        if (character == U'"')
            inString = !inString;
        if (!inString || !isHidden(character)) {
            shown += written;
        } else {
            // A character beyond U+FFFF is escaped as its two halves, as JSON writes it.
            for (const QChar half : written)
                shown += QStringLiteral("\\u%1").arg(half.unicode(), shortestCode, hexadecimal,
                                                     QLatin1Char('0'));
        }
        at = next;
    }
    return shown;
}

QString forButton(const QString &label)
{
    QString shown = label;
    return shown.replace(u'&', QStringLiteral("&&"));
}

} // namespace Quorvel::ShownText
