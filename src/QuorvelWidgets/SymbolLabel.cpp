/*
 * Builds a row of a symbol picture beside plain text, the picture held at the top and the text
 * taking any spare width. set() refreshes both together, tone included, and sizes the picture to
 * the text's font.
 */
#include "QuorvelWidgets/SymbolLabel.h"

#include <QFontMetrics>
#include <QHBoxLayout>

namespace Quorvel {

namespace {

// Space between the picture and the text.
constexpr int iconSpacing = 6;

} // namespace

SymbolLabel::SymbolLabel(const QString &symbol, const QString &text, TextStyle style,
                         StatusTone tone, QWidget *parent)
    : QWidget(parent), m_icon(new SymbolPicture(symbol, 0, this)),
      m_text(new PlainLabel(text, style, tone, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(iconSpacing);
    layout->addWidget(m_icon, 0, Qt::AlignTop);
    layout->addWidget(m_text, 1);
    set(symbol, text, tone);
}

void SymbolLabel::set(const QString &symbol, const QString &text, StatusTone tone)
{
    m_symbol = symbol;
    m_tone = tone;
    // The picture is made with side 0 and sized here, square to one line of text: a font whose
    // line is 18 px high gives an 18 by 18 picture.
    const int side = QFontMetrics(m_text->font()).height();
    m_icon->set(symbol, side, tone);
    m_icon->setFixedSize(side, side);
    m_icon->setAccessibleName(symbol);
    m_text->setText(text);
    applyTone(m_text, tone);
}

} // namespace Quorvel
