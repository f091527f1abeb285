/*
 * Lets layouts shrink a push button to its label's first word plus an ellipsis: the minimum hint
 * drops the rest of the label's width.
 */
#include "QuorvelWidgets/FittingButton.h"

#include <QFontMetrics>

namespace Quorvel {

FittingButton::FittingButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
}

FittingButton::FittingButton(const QIcon &icon, const QString &text, QWidget *parent)
    : QPushButton(icon, text, parent)
{
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
}

QSize FittingButton::minimumSizeHint() const
{
    QSize hint = sizeHint();
    const QString label = text().remove(u'&');
    const qsizetype space = label.indexOf(u' ');
    if (space < 0)
        return hint;
    const QFontMetrics metrics(font());
    const int cut = metrics.horizontalAdvance(label.left(space + 1) + QStringLiteral("…"));
    // A 120-pixel label whose "Save …" measures 40 asks for 80 pixels less than its size hint.
    hint.setWidth(hint.width() - qMax(0, metrics.horizontalAdvance(label) - cut));
    return hint;
}

} // namespace Quorvel
