/*
 * Tracks the sheets over the deck editor; each add request gets a fresh id, so two requests with
 * the same preset still compare unequal.
 */
#include "QuorvelClientUI/Editor/DeckEditorSheets.h"

#include <algorithm>

namespace Quorvel {

void DeckEditorSheets::startAdding(const std::optional<Control> &preset)
{
    m_addRequest = AddRequest{QUuid::createUuid(), preset};
    emit changed();
}

void DeckEditorSheets::finishAdding()
{
    m_addRequest.reset();
    emit changed();
}

bool DeckEditorSheets::setDeckJSONShown(bool shown)
{
    if (m_showDeckJSON == shown)
        return false;
    m_showDeckJSON = shown;
    if (shown)
        sheetOpened();
    else
        sheetClosed();
    emit changed();
    return true;
}

void DeckEditorSheets::sheetOpened()
{
    ++m_openSheets;
}

void DeckEditorSheets::sheetClosed()
{
    // Held at zero, so a close without a matching open cannot make editsRows() wrong.
    m_openSheets = std::max(0, m_openSheets - 1);
}

} // namespace Quorvel
