/*
 * Finds the row for the called member and checks each text or text-list argument against it in
 * order, so the first argument that breaks a limit decides which of the row's errors comes back.
 */
#include "Platform/Session/CallArgumentLimits.h"

#include <QStringList>

#include <algorithm>

namespace Quorvel {

CallArgumentLimits::CallArgumentLimits(QList<Limit> limits) : m_limits(std::move(limits)) {}

std::optional<CallArgumentLimits::Refusal>
CallArgumentLimits::refusal(const QString &member, const QVariantList &arguments) const
{
    // First row whose member matches; a later row with the same member is never consulted.
    const auto row = std::find_if(m_limits.cbegin(), m_limits.cend(),
                                  [&member](const Limit &limit) { return limit.member == member; });
    if (row == m_limits.cend())
        return std::nullopt;
    // Strictly longer: a text of exactly longestText QString units passes.
    const auto tooLong = [&row](const QString &text) { return text.size() > row->longestText; };
    for (const QVariant &argument : arguments) {
        // Only the type is asked: the value is shared, not converted.
        if (argument.metaType() == QMetaType::fromType<QString>()) {
            if (tooLong(*static_cast<const QString *>(argument.constData())))
                return row->tooLong;
        } else if (argument.metaType() == QMetaType::fromType<QStringList>()) {
            const auto &texts = *static_cast<const QStringList *>(argument.constData());
            // The count is checked before the lengths. With mostTexts 2, the list ["a","b","c"]
            // gets tooMany, even when one of its texts is also too long.
            if (texts.size() > row->mostTexts)
                return row->tooMany;
            if (std::any_of(texts.cbegin(), texts.cend(), tooLong))
                return row->tooLong;
        }
    }
    return std::nullopt;
}

} // namespace Quorvel
