#include "QuorvelCore/Model/CanonicalText.h"

#include <QHash>

#include <algorithm>

namespace Quorvel {

namespace {

// Texts made canonical on this thread, those canonical as they stand included: the count follows
// the work of looking ids up whatever their characters.
thread_local quint64 texts = 0;

// Below the combining marks (U+0300 on) every character is its own NFC form, and no two compose:
// a text of those alone is canonical as it stands. Ids, titles and commands mostly are, and a deck
// of eleven thousand actions compares its ids at every key typed.
constexpr char16_t firstCombining = 0x300;

bool isCanonicalAsItStands(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() < firstCombining; });
}

} // namespace

QString canonicalText(const QString &text)
{
    ++texts;
    if (isCanonicalAsItStands(text))
        return text;
    return text.normalized(QString::NormalizationForm_C);
}

quint64 canonicalTextsMade()
{
    return texts;
}

bool sameText(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    if (isCanonicalAsItStands(a) && isCanonicalAsItStands(b)) {
        texts += 2;
        return false;
    }
    return canonicalText(a) == canonicalText(b);
}

bool sameText(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || sameText(*a, *b);
}

bool sameTexts(const QStringList &a, const QStringList &b)
{
    return a.size() == b.size() &&
           std::equal(a.cbegin(), a.cend(), b.cbegin(),
                      [](const QString &x, const QString &y) { return sameText(x, y); });
}

size_t canonicalHash(const QString &text, size_t seed)
{
    return qHash(canonicalText(text), seed);
}

} // namespace Quorvel
