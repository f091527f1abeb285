/*
 * Shows a small spinner and a caption beside it, kept in the middle by a stretch on each side.
 * setText and text pass straight through to the label.
 */
#include "QuorvelClientViews/BusyLine.h"

#include "QuorvelWidgets/BusyIndicator.h"
#include "QuorvelWidgets/PlainLabel.h"

#include <QHBoxLayout>

namespace Quorvel {

namespace {

constexpr int busySpinnerSide = 12;

} // namespace

BusyLine::BusyLine(const QString &text, QWidget *parent)
    : QWidget(parent), m_text(new PlainLabel(text, TextStyle::caption, StatusTone::secondary, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(new BusyIndicator(busySpinnerSide, this));
    layout->addWidget(m_text);
    layout->addStretch();
}

void BusyLine::setText(const QString &text)
{
    m_text->setText(text);
}

QString BusyLine::text() const
{
    return m_text->text();
}

} // namespace Quorvel
