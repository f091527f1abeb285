/*
 * Draws an application's icon in a square of fixed size, looked up once when the widget is made;
 * when the app cannot be found, a dashed symbol is drawn smaller and in its disabled look.
 */
#include "QuorvelEditorViews/AppIcon.h"

#include "QuorvelEditorViews/AppIconLookup.h"
#include "QuorvelWidgets/SymbolIcons.h"

#include <QPainter>

namespace Quorvel {

AppIcon::AppIcon(const QString &name, const std::optional<QString> &appID, int size,
                 QWidget *parent)
    : QWidget(parent), m_size(size)
{
    const std::optional<QIcon> found = AppIconLookup::shared().icon(name, appID);
    m_placeholder = !found;
    m_icon = found ? *found : SymbolIcons::icon(QStringLiteral("app.dashed"));
    setFixedSize(size, size);
    setAccessibleName(name);
}

void AppIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // For a size of 32 the placeholder side is qRound(25.6) = 26, drawn at (32 - 26) / 2 = 3 from
    // the top-left.
    const int side = m_placeholder ? qRound(m_size * placeholderScale) : m_size;
    const QRect target((m_size - side) / 2, (m_size - side) / 2, side, side);
    m_icon.paint(&painter, target, Qt::AlignCenter,
                 m_placeholder ? QIcon::Disabled : QIcon::Normal);
}

} // namespace Quorvel
