/*
 * A sunken horizontal line that separates parts of a view.
 */
#include "QuorvelWidgets/Divider.h"

namespace Quorvel {

Divider::Divider(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::HLine);
    setFrameShadow(QFrame::Sunken);
}

} // namespace Quorvel
