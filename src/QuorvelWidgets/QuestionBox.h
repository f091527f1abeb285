#pragma once

#include <QMessageBox>

namespace Quorvel::QuestionBox {

// An alert that asks a question whose words may hold outside text (a host's name, an action's
// title): every text of it, the informative one too, reads as typed, never as markup, and wraps,
// breaking a word too long for a line, so that the whole of it shows. Not yet shown.
QMessageBox *make(QMessageBox::Icon icon, const QString &title, const QString &text,
                  const QString &informativeText, QWidget *parent = nullptr);

} // namespace Quorvel::QuestionBox
