/*
 * Writes out each NUL and each lone UTF-16 half of an outgoing text as "<U+XXXX>", drops the one
 * leading U+FEFF that delivery loses, and puts written-out characters back. names passes a held id
 * through outgoing then delivered, so it takes the same way a listed id takes to a caller and
 * back, before the canonical comparison.
 */
#include "QuorvelOutside/BusText.h"

#include "QuorvelCore/Model/CanonicalText.h"

#include <QRegularExpression>

#include <algorithm>

namespace Quorvel::BusText {

namespace {

constexpr char16_t byteOrderMark = u'\uFEFF';
constexpr int hexadecimal = 16;
// Digits of a written-out character, as U+ numbers are written.
constexpr int codeDigits = 4;

QString writtenOut(char16_t unit)
{
    // The unit 0xD800 becomes "<U+D800>" and 0 becomes "<U+0000>", padded to four digits.
    return QStringLiteral("<U+%1>").arg(QString::number(unit, hexadecimal).toUpper(), codeDigits,
                                        QLatin1Char('0'));
}

} // namespace

QString outgoing(const QString &text)
{
    const auto carried = [](QChar unit) { return unit.unicode() != 0 && !unit.isSurrogate(); };
    // Most texts go as they are, without a copy.
    if (std::all_of(text.cbegin(), text.cend(), carried))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        // A high half followed by a low half is a whole character and goes as it is; only a half
        // without its partner is written out.
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += unit;
            out += text.at(++i);
        } else if (unit.unicode() == 0 || unit.isSurrogate()) {
            out += writtenOut(unit.unicode());
        } else {
            out += unit;
        }
    }
    return out;
}

QString delivered(const QString &text)
{
    return text.startsWith(QChar(byteOrderMark)) ? text.mid(1) : text;
}

bool names(const QString &heldID, const QString &received)
{
    return sameText(delivered(outgoing(heldID)), received);
}

QString meant(const QString &received)
{
    // Only what outgoing writes out is put back: U+0000 and the halves D800 to DFFF. Each match
    // shrinks to one unit, and the next search starts just past it.
    static const QRegularExpression written(QStringLiteral("<U\\+(0000|D[89A-F][0-9A-F]{2})>"));
    QString text = received.left(longestSentID + 1);
    for (auto match = written.match(text); match.hasMatch();
         match = written.match(text, match.capturedStart() + 1)) {
        text.replace(match.capturedStart(), match.capturedLength(),
                     QChar(char16_t(match.captured(1).toUShort(nullptr, hexadecimal))));
    }
    return text;
}

} // namespace Quorvel::BusText
