/*
 * Wraps the symbol table so an unknown symbol yields a null icon.
 */
#include "QuorvelEditorViews/ChromeIcon.h"

#include "QuorvelWidgets/SymbolIcons.h"

namespace Quorvel {

QIcon chromeIcon(const QString &symbol)
{
    return SymbolIcons::knows(symbol) ? SymbolIcons::icon(symbol) : QIcon();
}

} // namespace Quorvel
