/*
 * Turns a try's outcome into what a result label shows, chosen by the outcome's kind. The host's
 * text is first rewritten with hidden characters made visible, and every case uses that rewritten
 * text. An action succeeds or fails, a status check reports on, off or no answer, and a failed try
 * or any other kind falls through to a red mark.
 */
#include "QuorvelEditorViews/TestResultText.h"

#include "QuorvelWidgets/ShownText.h"

#include <QCoreApplication>
#include <QStringList>

namespace Quorvel {

TestResultText TestResultText::of(const ClientTestOutcome &outcome)
{
    // What the host's programs wrote, with escapes and direction overrides written out.
    const QString text = ShownText::withHiddenShown(outcome.text());
    switch (outcome.kind()) {
    case ClientTestOutcome::Kind::action:
        if (outcome.ok())
            return {QStringLiteral("checkmark.circle.fill"),
                    text.isEmpty() ? QCoreApplication::translate("TestResult", "Done") : text,
                    StatusTone::green};
        return {QStringLiteral("xmark.octagon.fill"),
                text.isEmpty() ? QCoreApplication::translate("TestResult", "It didn't work") : text,
                StatusTone::red};
    // "On" or "Off" appears only when the host answered, then the text, joined with ": ": on with
    // text "pid 42" reads "On: pid 42" with a filled green circle; no answer and no text gives an
    // empty text, a hollow circle and the secondary tone.
    case ClientTestOutcome::Kind::statusCheck: {
        QStringList parts;
        if (outcome.isOn())
            parts.append(*outcome.isOn() ? QCoreApplication::translate("TestResult", "On")
                                         : QCoreApplication::translate("TestResult", "Off"));
        if (!text.isEmpty())
            parts.append(text);
        const bool on = outcome.isOn().value_or(false);
        return {on ? QStringLiteral("circle.fill") : QStringLiteral("circle"),
                parts.join(QStringLiteral(": ")), on ? StatusTone::green : StatusTone::secondary};
    }
    case ClientTestOutcome::Kind::failed:
        break;
    }
    // Failed tries show the bare text, which may be empty, with the red mark.
    return {QStringLiteral("xmark.octagon.fill"), text, StatusTone::red};
}

} // namespace Quorvel
