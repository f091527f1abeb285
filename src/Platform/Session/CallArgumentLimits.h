#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

namespace Quorvel {

// What a local program may hand this one in one call on the session bus, by member: how long a
// text of its arguments may be (each text argument, and each text of a list) and how many texts
// a list may hold. A call beyond them means nothing this program has (no id, link or title is
// that long), and is refused with its own error before a handler reads an argument: checking
// costs a look at each argument's length, whatever the argument holds.
//
// Every entry of an interface goes through its one table (one row per member that takes texts),
// so that a member added later has its limit beside the others'.
class CallArgumentLimits {
public:
    // The error a refused call is answered with: its D-Bus name and the text to show.
    struct Refusal {
        QString errorName;
        QString text;
    };
    struct Limit {
        QString member;
        // The longest text an argument, or a text of a list argument, may be.
        qsizetype longestText = 0;
        Refusal tooLong;
        // The most texts a list argument may hold.
        qsizetype mostTexts = 1;
        Refusal tooMany;
    };

    explicit CallArgumentLimits(QList<Limit> limits);

    // Why a call of member with arguments is refused, or none; a member without a row, and
    // arguments that are not texts (nor lists of texts), are not limited here.
    std::optional<Refusal> refusal(const QString &member, const QVariantList &arguments) const;

    const QList<Limit> &limits() const { return m_limits; }

private:
    QList<Limit> m_limits;
};

} // namespace Quorvel
