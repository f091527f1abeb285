#pragma once

#include <QList>
#include <QMap>
#include <QRandomGenerator>
#include <QString>

// Texts drawn from every class of code point (letters, marks, spaces, controls, format
// characters, separators, private use, unassigned, lone surrogates), with U+FEFF at the start, in
// the middle and at the end among them: what a reader and a writer of text must hand back
// unchanged. The same seed gives the same texts, so a failure can be run again.
namespace EveryCharacter {

inline QList<char32_t> codePointsOfEachClass(QRandomGenerator &random)
{
    QMap<int, QList<char32_t>> byClass;
    for (char32_t c = 0; c <= 0x10FFFF; ++c)
        byClass[QChar::category(c)].append(c);
    QList<char32_t> drawn;
    for (const QList<char32_t> &members : std::as_const(byClass)) {
        for (int i = 0; i < 4; ++i)
            drawn.append(members.at(random.bounded(int(members.size()))));
    }
    return drawn;
}

inline QString fromCodePoint(char32_t c)
{
    return QStringView(QChar::fromUcs4(c)).toString();
}

inline QList<QString> texts(quint32 seed = 49)
{
    QRandomGenerator random(seed);
    const QList<char32_t> pool = codePointsOfEachClass(random);
    const QString mark(QChar(0xFEFF));
    QList<QString> result;
    for (int n = 0; n < 24; ++n) {
        QString text;
        const int length = 1 + random.bounded(12);
        for (int i = 0; i < length; ++i)
            text += fromCodePoint(pool.at(random.bounded(int(pool.size()))));
        result.append(text);
    }
    result.append({mark, mark + mark, mark + QStringLiteral("App \u00e9"),
                   QStringLiteral("a") + mark + QStringLiteral("b"), QStringLiteral("end") + mark,
                   mark + QStringLiteral("x") + mark + QStringLiteral("y") + mark});
    // Every class once, whole, in one text.
    QString all;
    for (const char32_t c : pool)
        all += fromCodePoint(c);
    result.append(all);
    return result;
}

} // namespace EveryCharacter
