/*
 * A button row for one host: a computer symbol, the host's shown name, and either a spinner or a
 * status symbol, chosen by the mark. Its child widgets let the mouse through, so clicks and hover
 * reach the button itself. paintEvent tints the row only while it is hovered or pressed. setMark
 * skips a mark equal to the current one, so the constructor first sets a different kind to make
 * the initial grey circle apply.
 */
#include "QuorvelClientViews/HostRow.h"

#include "QuorvelWidgets/BusyIndicator.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/SymbolPicture.h"
#include "QuorvelWidgets/TextFit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextDocument>

namespace Quorvel {

namespace {

constexpr int hostRowIconSide = 16;
constexpr int hostRowSpinnerSide = 12;
constexpr int rowPadding = 3;

} // namespace

HostRow::HostRow(const DiscoveredHost &host, QWidget *parent)
    : QAbstractButton(parent), m_host(host),
      m_name(new PlainLabel(host.shownName(), TextStyle::body, StatusTone::none, this)),
      m_symbol(new SymbolPicture(QString(), hostRowIconSide, this)),
      m_spinner(new BusyIndicator(hostRowSpinnerSide, this))
{
    setAccessibleName(host.name);
    setCursor(Qt::PointingHandCursor);
    // Makes the widget repaint when the mouse enters or leaves, which the hover tint needs.
    setAttribute(Qt::WA_Hover);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(rowPadding, rowPadding, rowPadding, rowPadding);
    auto *computer = new SymbolPicture(QStringLiteral("desktopcomputer"), hostRowIconSide, this);
    layout->addWidget(computer);
    layout->addWidget(m_name, 1);
    layout->addWidget(m_spinner);
    layout->addWidget(m_symbol);
    // Runs after every child exists; a child added later would catch the mouse itself.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Differs from the first mark's kind, so setMark's equality check does not skip it and the
    // spinner and symbol visibility both get set.
    m_mark.kind = RemoteViewRules::HostMark::Kind::spinner;
    setMark({RemoteViewRules::HostMark::Kind::symbol,
             QStringLiteral("circle"),
             StatusTone::secondary,
             {}});
}

void HostRow::setMark(const RemoteViewRules::HostMark &mark)
{
    if (mark == m_mark) {
        return;
    }
    m_mark = mark;
    const bool spinning = mark.kind == RemoteViewRules::HostMark::Kind::spinner;
    m_spinner->setVisible(spinning);
    m_symbol->setVisible(!spinning);
    // A spinner mark leaves the hidden symbol as it was.
    if (!spinning) {
        m_symbol->set(mark.symbol, hostRowIconSide, mark.tone);
        m_symbol->setAccessibleName(mark.symbol);
    }
    // The failure text can carry the host's own words: shown as text, never as markup.
    setToolTip(mark.help.isEmpty() ? QString() : TextFit::tipText(mark.help));
}

QString HostRow::name() const
{
    return m_name->text();
}

QSize HostRow::sizeHint() const
{
    return layout()->sizeHint();
}

void HostRow::paintEvent(QPaintEvent *)
{
    // Otherwise nothing is painted and the row stays see-through over its parent.
    if (!underMouse() && !isDown()) {
        return;
    }
    QPainter painter(this);
    QColor hover = palette().color(QPalette::Highlight);
    // A pressed row gets the highlight at 0.3 alpha, a hovered one at 0.15.
    hover.setAlphaF(isDown() ? 0.3 : 0.15);
    painter.fillRect(rect(), hover);
}

} // namespace Quorvel
