/*
 * Turns the host's deck and live states into the controls offered to other applications. It also
 * tells whether two such lists differ beyond their live values, and words the offline text and the
 * sharing line. offeredControls walks the deck's actions in order, skips empty or repeated ids,
 * and hands the list to Knobwire::sanitize.
 */
#include "QuorvelClientUI/SharedControls.h"

#include "Knobwire/Clip.h"
#include "Knobwire/Limits.h"
#include "Knobwire/Sanitize.h"

#include <QSet>

namespace Quorvel {

QString notConnectedText(const std::optional<QString> &hostName)
{
    return hostName.value_or(QStringLiteral("The host")) + QStringLiteral(" isn't connected");
}

QList<Knobwire::Control> offeredControls(const std::optional<Deck> &deck,
                                         const QHash<QString, ControlState> &states, bool connected,
                                         const std::optional<QString> &hostName)
{
    QList<Knobwire::Control> result;
    if (!deck)
        return result;
    const QString offline = notConnectedText(hostName);
    // Made only as far as the provider keeps them: a deck at the message limit made 15,000
    // controls at every state a host sent, to keep 512.
    QSet<QString> ids;
    for (const Control &action : deck->controls) {
        // It stops at the provider's limit rather than building every control only for sanitize to
        // drop the rest.
        if (result.size() >= Knobwire::Limits::maxControls)
            break;
        // Uniqueness is judged on the id clipped to maxName. Two long ids that share their first
        // maxName characters keep only the first. States are still looked up by the full id.
        const QString id = Knobwire::clip(action.id, Knobwire::Limits::maxName);
        if (id.isEmpty() || ids.contains(id))
            continue;
        ids.insert(id);
        const auto state = states.constFind(action.id);
        const bool hasState = state != states.cend();
        std::optional<QString> text;
        std::optional<bool> on;
        Knobwire::Control::Kind kind = Knobwire::Control::Kind::button;
        bool readOnly = false;
        switch (action.type) {
        case ControlType::button:
            // A button shows no state: its only text is the offline line.
            if (!connected)
                text = offline;
            break;
        case ControlType::toggle:
            kind = Knobwire::Control::Kind::toggle;
            // While connected, the text is the state's detail, or none when no state arrived.
            // Offline, the text is the offline line, and the toggle is on only when connected and
            // its state says so.
            text = connected ? (hasState ? state->detail : std::nullopt) : offline;
            on = connected && hasState && state->isOn.value_or(false);
            break;
        case ControlType::metric:
            kind = Knobwire::Control::Kind::level;
            readOnly = true;
            text = connected ? (hasState ? state->detail : std::nullopt) : offline;
            break;
        }
        result.append(Knobwire::Control(action.id, action.title, kind, std::nullopt, text, on,
                                        deck->deckName, std::nullopt, readOnly));
    }
    // Sanitised here so the list matches what the provider keeps, and so a comparison with
    // sameShape sees the same controls.
    return Knobwire::sanitize(result);
}

bool sameShape(const QList<Knobwire::Control> &a, const QList<Knobwire::Control> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).remembered() != b.at(i).remembered())
            return false;
    }
    return true;
}

QString sharingStatusText(bool enabled, const QStringList &users, const QLocale &locale)
{
    if (!enabled)
        return QStringLiteral("Your actions aren't offered to other apps.");
    if (users.isEmpty())
        return QStringLiteral("Offered to other apps on this computer, while they're running.");
    return QStringLiteral("In use by ") + locale.createSeparatedList(users) + QStringLiteral(".");
}

} // namespace Quorvel
