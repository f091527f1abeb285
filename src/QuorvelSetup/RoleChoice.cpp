#include "QuorvelSetup/RoleChoice.h"

#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/StatusColors.h"
#include "QuorvelWidgets/SymbolIcons.h"
#include "QuorvelWidgets/SymbolLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

constexpr qreal roleCornerRadius = 10;
constexpr int rolePadding = 12;
constexpr int roleRowSpacing = 12;
constexpr int roleLineSpacing = 4;
// The mark is drawn at the title 2 size.
constexpr int roleMarkSide = 22;
// The outline: strong and accent-coloured when ticked, faint when not.
constexpr qreal onStroke = 2;
constexpr qreal offStroke = 1;
constexpr qreal offStrokeOpacity = 0.3;

} // namespace

RoleChoice::RoleChoice(const QString &symbol, const QString &title, const QString &detail,
                       QWidget *parent)
    : QAbstractButton(parent), m_mark(new QLabel),
      m_title(new SymbolLabel(symbol, title, TextStyle::headline)),
      m_detail(new PlainLabel(detail, TextStyle::callout, StatusTone::secondary))
{
    setCheckable(true);
    // A button is as tall as its hint, which wraps the detail at the width it would like; the card
    // takes the height its lines need at the width it gets, as a larger font wraps them onto more.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAccessibleName(title);
    setAccessibleDescription(detail);
    setCursor(Qt::PointingHandCursor);
    m_detail->setWrapping();
    m_title->textLabel()->setWrapping();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(rolePadding, rolePadding, rolePadding, rolePadding);
    row->setSpacing(roleRowSpacing);
    row->addWidget(m_mark, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(roleLineSpacing);
    lines->addWidget(m_title);
    lines->addWidget(m_detail);
    row->addLayout(lines, 1);
    // Clicks on the texts belong to the card.
    for (QWidget *child : {static_cast<QWidget *>(m_mark), static_cast<QWidget *>(m_title),
                           static_cast<QWidget *>(m_detail)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(this, &QAbstractButton::toggled, this, &RoleChoice::refreshMark);
    refreshMark();
}

QString RoleChoice::markSymbol() const
{
    return isChecked() ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle");
}

QString RoleChoice::title() const
{
    return m_title->text();
}

QString RoleChoice::detail() const
{
    return m_detail->text();
}

QSize RoleChoice::sizeHint() const
{
    return layout()->sizeHint();
}

QSize RoleChoice::minimumSizeHint() const
{
    return layout()->minimumSize();
}

void RoleChoice::refreshMark()
{
    const QColor colour = isChecked() ? palette().color(QPalette::Highlight)
                                      : statusColor(StatusTone::secondary, palette());
    m_mark->setPixmap(SymbolIcons::tinted(markSymbol(), roleMarkSide, colour));
    update();
}

void RoleChoice::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour = statusColor(StatusTone::secondary, palette());
    qreal width = offStroke;
    if (isChecked()) {
        colour = palette().color(QPalette::Highlight);
        width = onStroke;
    } else {
        colour.setAlphaF(offStrokeOpacity);
    }
    painter.setPen(QPen(colour, width));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = width / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), roleCornerRadius,
                            roleCornerRadius);
}

} // namespace Quorvel
