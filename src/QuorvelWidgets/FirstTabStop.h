#pragma once

class QWidget;

namespace Quorvel {

// The first control inside within that Tab reaches, in the order of its window's Tab chain;
// none when it holds no shown, enabled control that takes the focus by Tab.
QWidget *firstTabStop(QWidget *within);

} // namespace Quorvel
