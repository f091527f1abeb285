/*
 * Builds the four kinds of deck load failure through named factories over one private constructor,
 * and errorDescription turns each into the text the host shows and logs. fromRead chooses between
 * tooLarge and unreadable from a FileRead.
 */
#include "QuorvelHostKit/Service/DeckStoreLoadError.h"

namespace Quorvel::DeckStore {

LoadError::LoadError(Kind kind, QString text, QStringList problems)
    : m_kind(kind), m_text(std::move(text)), m_problems(std::move(problems))
{}

LoadError LoadError::unreadable(const QString &text)
{
    return LoadError(Kind::unreadable, text, {});
}

LoadError LoadError::tooLarge(std::optional<qint64> size, qint64 largest)
{
    // With a size known the text gives it exactly, as "deck.json is 20000000 bytes"; without one,
    // only that the file passed largest.
    const QString said = size ? QStringLiteral("deck.json is %1 bytes").arg(*size)
                              : QStringLiteral("deck.json is over %1 bytes").arg(largest);
    return LoadError(Kind::tooLarge,
                     said + QStringLiteral(", larger than any deck a device can be sent (a deck "
                                           "file holds at most %1 bytes), so it was not read. "
                                           "Remove some actions or shorten their texts.")
                                .arg(largest),
                     {});
}

LoadError LoadError::fromRead(const FileRead &read)
{
    // The size limit is checked first, so a file that grew too large is never reported as
    // unreadable.
    if (read.tooLarge())
        return tooLarge(read.size, read.largestBytes);
    return unreadable(read.problem());
}

LoadError LoadError::invalidJSON(const QString &text)
{
    return LoadError(Kind::invalidJSON, text, {});
}

LoadError LoadError::invalidDeck(const QStringList &problems)
{
    // Only problems are kept; errorDescription joins them with "; ", so two problems read "a; b".
    return LoadError(Kind::invalidDeck, {}, problems);
}

QString LoadError::errorDescription() const
{
    switch (m_kind) {
    case Kind::unreadable:
        return QStringLiteral("can't read deck.json: ") + m_text;
    case Kind::tooLarge:
        return m_text;
    case Kind::invalidJSON:
        return QStringLiteral("deck.json isn't valid: ") + m_text;
    case Kind::invalidDeck:
        return m_problems.join(QStringLiteral("; "));
    }
    // Reached only for a value outside the four kinds.
    return {};
}

} // namespace Quorvel::DeckStore
