/*
 * A rounded box with a faint fill, holding a network symbol beside a headline and a sentence about
 * what local-network discovery needs. The caller's reason is set into the middle of the sentence.
 * The static headline and sentence give the same texts without building the widget.
 */
#include "QuorvelSetup/LocalNetworkExplainer.h"

#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/StatusColors.h"
#include "QuorvelWidgets/SymbolIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

constexpr qreal explainerCornerRadius = 10;
constexpr int explainerPadding = 12;
constexpr int explainerRowSpacing = 10;
constexpr int explainerLineSpacing = 4;
constexpr int symbolSide = 22;
// A faint fill that sets the box apart without drawing the eye.
constexpr qreal fillOpacity = 0.12;

} // namespace

LocalNetworkExplainer::LocalNetworkExplainer(const QString &reason, QWidget *parent)
    : QWidget(parent), m_headline(new PlainLabel(headline(), TextStyle::headline)),
      m_sentence(new PlainLabel(sentence(reason), TextStyle::callout, StatusTone::secondary))
{
    m_headline->setWrapping();
    m_sentence->setWrapping();
    auto *symbol = new QLabel;
    // The symbol is tinted once, from the palette at construction, so a later palette change
    // leaves it in the old colour.
    symbol->setPixmap(SymbolIcons::tinted(QStringLiteral("network"), symbolSide,
                                          statusColor(StatusTone::secondary, palette())));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(explainerPadding, explainerPadding, explainerPadding, explainerPadding);
    row->setSpacing(explainerRowSpacing);
    // Aligned to the top, the symbol stays beside the headline when a wrapped sentence makes the
    // row taller.
    row->addWidget(symbol, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(explainerLineSpacing);
    lines->addWidget(m_headline);
    lines->addWidget(m_sentence);
    // Stretch 1 gives the text column all the spare width while the symbol keeps its size.
    row->addLayout(lines, 1);
}

QString LocalNetworkExplainer::headline()
{
    return QStringLiteral("Quorvel needs the local network's discovery service");
}

QString LocalNetworkExplainer::sentence(const QString &reason)
{
    // The reason brings no full stop of its own because the next literal begins with one: a reason
    // of "it isn't running" reads "…firewall: it isn't running. Quorvel only…".
    return QStringLiteral("Keep avahi-daemon running and let mDNS (UDP port 5353) through your "
                          "firewall: ") +
           reason +
           QStringLiteral(". Quorvel only talks to devices on your own network, with no Quorvel "
                          "accounts or servers in between.");
}

void LocalNetworkExplainer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The fill is read from the palette at each paint, so unlike the symbol it follows a palette
    // change; with no pen the box has no outline.
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(fillOpacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), explainerCornerRadius, explainerCornerRadius);
}

} // namespace Quorvel
