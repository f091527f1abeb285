/*
 * Shows a symbol as a label's pixmap and draws it again on each palette change. A colour tone
 * fills the shape with that tone's colour, and any other tone shows the shared kept pixmap.
 */
#include "QuorvelWidgets/SymbolPicture.h"

#include "QuorvelWidgets/SymbolIcons.h"

#include <QEvent>

namespace Quorvel {

SymbolPicture::SymbolPicture(const QString &symbol, int side, QWidget *parent) : QLabel(parent)
{
    set(symbol, side);
}

void SymbolPicture::set(const QString &symbol, int side, StatusTone tone)
{
    m_symbol = symbol;
    m_side = side;
    m_tone = tone;
    draw();
}

void SymbolPicture::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        draw();
}

void SymbolPicture::draw()
{
    // The colour comes from the current palette, so a tinted mark also follows a change of scheme.
    setPixmap(isColourTone(m_tone)
                  ? SymbolIcons::tinted(m_symbol, m_side, statusColor(m_tone, palette()))
                  : SymbolIcons::pixmap(m_symbol, m_side));
}

} // namespace Quorvel
