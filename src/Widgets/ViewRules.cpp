/*
 * Sets up all of the program's view rules in one call: the icon theme is set up first, then each
 * rule's install() is called in a fixed sequence.
 */
#include "Widgets/ViewRules.h"

#include "Widgets/ContextMenuKey.h"
#include "Widgets/FocusInSight.h"
#include "Widgets/FocusKeeper.h"
#include "Widgets/FocusRing.h"
#include "Widgets/IconTheme.h"
#include "Widgets/OpeningFocus.h"
#include "Widgets/ReadableIndicators.h"
#include "Widgets/ReadablePalette.h"
#include "Widgets/TabChain.h"
#include "Widgets/TextFit.h"
#include "Widgets/WindowHeight.h"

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
    // TabChain::install() makes its application-wide filter only when qApp has no TabChain child
    // yet, so calling it again adds no second one.
    TabChain::install();
    WindowHeight::install();
    ContextMenuKey::install();
}

} // namespace Quorvel::ViewRules
