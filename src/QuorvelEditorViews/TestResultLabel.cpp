/*
 * Shows a try's outcome through SymbolLabel: it starts blank, wraps to at most maxLines lines, and
 * takes its symbol, text and tone from TestResultText for each outcome.
 */
#include "QuorvelEditorViews/TestResultLabel.h"

#include "QuorvelEditorViews/TestResultText.h"

namespace Quorvel {

TestResultLabel::TestResultLabel(const ClientTestOutcome &outcome, QWidget *parent)
    : SymbolLabel(QString(), QString(), TextStyle::caption, StatusTone::none, parent)
{
    setObjectName(QStringLiteral("tryResult"));
    textLabel()->setWrapping(maxLines);
    setOutcome(outcome);
}

void TestResultLabel::setOutcome(const ClientTestOutcome &outcome)
{
    const TestResultText shown = TestResultText::of(outcome);
    set(shown.symbol, shown.text, shown.tone);
}

} // namespace Quorvel
