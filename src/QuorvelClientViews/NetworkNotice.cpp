/*
 * A notice of a symbol label above a wrapped secondary caption, stacked with the caller's spacing
 * and no margins. set() replaces both texts at once, and title() and message() read them back.
 */
#include "QuorvelClientViews/NetworkNotice.h"

#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/SymbolLabel.h"

#include <QVBoxLayout>

namespace Quorvel {

NetworkNotice::NetworkNotice(int spacing, QWidget *parent)
    : QWidget(parent), m_title(new SymbolLabel({}, {}, TextStyle::callout, StatusTone::none, this)),
      m_message(new PlainLabel({}, TextStyle::caption, StatusTone::secondary, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(m_title);
    layout->addWidget(m_message);
    // Long advice breaks into lines instead of widening the list.
    m_message->setWrapping();
}

void NetworkNotice::set(const QString &symbol, const QString &title, StatusTone tone,
                        const QString &message)
{
    m_title->set(symbol, title, tone);
    m_message->setText(message);
}

QString NetworkNotice::title() const
{
    return m_title->text();
}

QString NetworkNotice::message() const
{
    return m_message->text();
}

} // namespace Quorvel
