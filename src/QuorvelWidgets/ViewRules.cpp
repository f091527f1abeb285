/*
 * Runs each program-wide rule's setup in a fixed sequence and keeps no state of its own. The rules
 * whose headers say a second install does nothing (TextFit, WindowHeight) leave one instance each
 * if this is called twice.
 */
#include "QuorvelWidgets/ViewRules.h"

#include "QuorvelWidgets/ClipboardText.h"
#include "QuorvelWidgets/ContextMenuKey.h"
#include "QuorvelWidgets/FocusInSight.h"
#include "QuorvelWidgets/FocusKeeper.h"
#include "QuorvelWidgets/FocusRing.h"
#include "QuorvelWidgets/IconTheme.h"
#include "QuorvelWidgets/OpeningFocus.h"
#include "QuorvelWidgets/ReadableIndicators.h"
#include "QuorvelWidgets/ReadablePalette.h"
#include "QuorvelWidgets/TabChain.h"
#include "QuorvelWidgets/TextFit.h"
#include "QuorvelWidgets/WindowHeight.h"

namespace Quorvel::ViewRules {

void install()
{
    IconTheme::setUp();
    FocusRing::install();
    FocusKeeper::install();
    FocusInSight::install();
    OpeningFocus::install();
    ReadablePalette::install();
    TextFit::install();
    ReadableIndicators::install();
    TabChain::install();
    // WindowHeight raises a window's least height to what its height-for-width contents need at
    // its width, such as WrappingCheckBox's wrapped label.
    WindowHeight::install();
    ContextMenuKey::install();
    ClipboardText::install();
}

} // namespace Quorvel::ViewRules
