#include "QuorvelWidgets/FieldNote.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QStyleOptionFrame>
#include <QStylePainter>
#include <QTimer>
#include <QToolTip>

namespace Quorvel {

namespace {

// As long as Qt gives a tip of the same length: ten seconds and a little more for each letter.
int readingTimeMs(const QString &text)
{
    return 10000 + 40 * int(qMin<qsizetype>(text.size(), 1000));
}

bool isModifier(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta
           || key == Qt::Key_Alt || key == Qt::Key_AltGr || key == Qt::Key_CapsLock
           || key == Qt::Key_NumLock || key == Qt::Key_ScrollLock || key == Qt::Key_Super_L
           || key == Qt::Key_Super_R;
}

} // namespace

FieldNote::FieldNote(QWidget *field, const QString &text)
    : QLabel(field, Qt::ToolTip | Qt::BypassGraphicsProxyWidget), m_field(field),
      m_readingTime(new QTimer(this))
{
    setObjectName(QStringLiteral("fieldNote"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setPalette(QToolTip::palette());
    setFont(QToolTip::font());
    setMargin(1 + style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, this));
    setTextFormat(Qt::PlainText);
    setText(text);
    setWordWrap(true);
    // On one line where it fits; never wider than the field's window, and never so narrow that
    // a sentence stands in a column.
    const int widest = qMax(field->window()->width(), fontMetrics().averageCharWidth() * 40);
    const int oneLine = fontMetrics().horizontalAdvance(text) + 2 * margin() + 2 * frameWidth();
    const int width = qMin(oneLine + 1, widest);
    resize(width, heightForWidth(width));
    m_readingTime->setSingleShot(true);
    connect(m_readingTime, &QTimer::timeout, this, &QWidget::close);
    m_readingTime->start(readingTimeMs(text));
    qApp->installEventFilter(this);
}

FieldNote *FieldNote::show(QWidget *field, const QPoint &at, const QString &text)
{
    dismiss();
    if (!field || text.isEmpty())
        return nullptr;
    s_shown = new FieldNote(field, text);
    s_shown->place(at);
    s_shown->QLabel::show();
    return s_shown;
}

void FieldNote::keep()
{
    m_readingTime->stop();
    qApp->removeEventFilter(this);
}

QString FieldNote::shownText()
{
    return s_shown && s_shown->isVisible() ? s_shown->text() : QString();
}

void FieldNote::dismiss()
{
    if (s_shown) {
        // Gone at once: a second note may take its place in the same moment.
        s_shown->hide();
        s_shown->deleteLater();
        s_shown = nullptr;
    }
}

void FieldNote::place(const QPoint &at)
{
    QScreen *screen = m_field->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect(at, size());
    QPoint corner = at;
    if (corner.x() + width() > room.right() + 1)
        corner.setX(room.right() + 1 - width());
    // No room below: above the line it is about instead.
    if (corner.y() + height() > room.bottom() + 1)
        corner.setY(at.y() - height() - m_field->fontMetrics().height() - 4);
    corner.setX(qMax(corner.x(), room.left()));
    corner.setY(qMax(corner.y(), room.top()));
    move(corner);
}

bool FieldNote::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (!isModifier(static_cast<QKeyEvent *>(event)->key()))
            dismiss();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        dismiss();
        break;
    case QEvent::FocusOut:
        if (watched == m_field)
            dismiss();
        break;
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        if (m_field && watched == m_field->window())
            dismiss();
        break;
    default:
        break;
    }
    return false;
}

void FieldNote::paintEvent(QPaintEvent *event)
{
    // The panel every tip of this desktop's style is drawn on.
    {
        QStylePainter painter(this);
        QStyleOptionFrame panel;
        panel.initFrom(this);
        painter.drawPrimitive(QStyle::PE_PanelTipLabel, panel);
    }
    QLabel::paintEvent(event);
}

} // namespace Quorvel
