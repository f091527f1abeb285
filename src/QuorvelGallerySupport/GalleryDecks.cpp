/*
 * Builds the sample decks the gallery's hosts serve, using small makers that fill in a Control's
 * fields. studio mixes buttons, switches, readouts and a title written as markup, with its slow
 * button and switch ids taken from the header so that pages can find them. large repeats the three
 * kinds in turn for a given count. Every action and check is a plain shell command such as true,
 * false, echo or sleep 2.
 */
#include "QuorvelGallerySupport/GalleryDecks.h"

namespace Quorvel::GalleryDecks {

namespace {

// Kinds in turn in the large deck.
constexpr int kindsInTurn = 3;
// The slow button's action, long enough for its row to show it busy.
const QString slowCommand = QStringLiteral("sleep 2");

Action shell(const QString &command)
{
    // Only the kind and the command are set; the three optional fields are left empty.
    return Action{Action::Kind::shell, command, std::nullopt, std::nullopt, std::nullopt};
}

Control control(const QString &id, const QString &title, ControlType type,
                const std::optional<QString> &icon)
{
    // Any field not set here keeps Control's default.
    Control made;
    made.id = id;
    made.title = title;
    made.type = type;
    made.icon = icon;
    return made;
}

Control button(const QString &id, const QString &title, const QString &command,
               const std::optional<QString> &icon)
{
    Control made = control(id, title, ControlType::button, icon);
    made.action = shell(command);
    return made;
}

Control toggle(const QString &id, const QString &title, StatusCheck::Kind kind,
               const QString &check, const std::optional<QString> &icon)
{
    Control made = control(id, title, ControlType::toggle, icon);
    // Both actions run true, so turning the switch changes nothing on the machine, and its shown
    // state comes only from the status check.
    made.onAction = shell(QStringLiteral("true"));
    made.offAction = shell(QStringLiteral("true"));
    made.statusCheck = StatusCheck{kind, check, std::nullopt, std::nullopt};
    return made;
}

Control readout(const QString &id, const QString &title, StatusCheck::Kind kind,
                const QString &check, const std::optional<QString> &icon)
{
    Control made = control(id, title, ControlType::metric, icon);
    made.statusCheck = StatusCheck{kind, check, std::nullopt, std::nullopt};
    return made;
}

} // namespace

// Wraps the text in single quotes and replaces each quote inside with '\'' (close the quote, add
// an escaped quote, reopen). For example, it's becomes 'it'\''s'.
QString shellQuoted(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
           QLatin1Char('\'');
}

Deck studio(const GalleryText &text)
{
    using Kind = StatusCheck::Kind;
    Deck deck;
    deck.deckName = text.deckName;
    // The two exit-code switches read from true and false, while the lamp's check reads the output
    // of echo. The uptime readout prints the text set's value through printf '%s' with the value
    // quoted, so quotes, markup or percent signs in it reach the output unchanged.
    deck.controls = {
        button(QStringLiteral("record"), text.actionTitle, QStringLiteral("true"),
               QStringLiteral("record.circle")),
        button(QLatin1String(slowButtonID), QStringLiteral("Render Mix"), slowCommand,
               QStringLiteral("hourglass")),
        toggle(QLatin1String(onSwitchID), QStringLiteral("Stream"), Kind::shellExitCode,
               QStringLiteral("true"), QStringLiteral("dot.radiowaves.left.and.right")),
        toggle(QLatin1String(offSwitchID), QStringLiteral("Speakers"), Kind::shellExitCode,
               QStringLiteral("false"), QStringLiteral("speaker.wave.2")),
        toggle(QLatin1String(unknownSwitchID), QStringLiteral("Desk Lamp"), Kind::shellOutput,
               QStringLiteral("echo standby"), std::nullopt),
        readout(QStringLiteral("uptime"), QStringLiteral("Uptime"), Kind::shellOutput,
                QStringLiteral("printf '%s' ") + shellQuoted(text.readoutValue),
                QStringLiteral("clock")),
        readout(QStringLiteral("disk"), QStringLiteral("Free Disk"), Kind::shellExitCode,
                QStringLiteral("true"), QStringLiteral("gauge.with.dots.needle.50percent")),
        button(QStringLiteral("markup"), QStringLiteral("<b>Bold</b> & <i>plain</i>"),
               QStringLiteral("true"), QStringLiteral("no.such.symbol")),
    };
    return deck;
}

Deck large(int count)
{
    Deck deck;
    deck.deckName = QStringLiteral("Large");
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("c%1").arg(i);
        const QString title = QStringLiteral("Action %1").arg(i);
        // The kinds go by i % 3: a count of 5 gives c0 as a button, c1 as a switch, c2 as a
        // readout, c3 as a button and c4 as a switch. A count of 0 or less gives an empty deck
        // named Large.
        switch (i % kindsInTurn) {
        case 0:
            deck.controls.push_back(
                button(id, title, QStringLiteral("true"), QStringLiteral("play.fill")));
            break;
        case 1:
            deck.controls.push_back(toggle(id, title, StatusCheck::Kind::shellExitCode,
                                           QStringLiteral("true"), QStringLiteral("power.circle")));
            break;
        default:
            deck.controls.push_back(readout(id, title, StatusCheck::Kind::shellOutput,
                                            QStringLiteral("echo 1"), QStringLiteral("clock")));
            break;
        }
    }
    return deck;
}

} // namespace Quorvel::GalleryDecks
