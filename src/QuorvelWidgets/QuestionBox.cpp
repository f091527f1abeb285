#include "QuorvelWidgets/QuestionBox.h"

#include "QuorvelWidgets/PlainLabel.h"

#include <QLayout>

namespace Quorvel::QuestionBox {

namespace {

// As wide as a question's text asks to be, at most: beyond it the text wraps.
constexpr int widestText = 420;

// The box's own label, shown instead as a label that reads no markup and breaks a word too long
// for a line (the box's would run past its edge). The box keeps its own label, hidden, so that
// what it is asked for its text stays the same.
void showPlainly(QMessageBox *box, const char *name)
{
    auto *own = box->findChild<QLabel *>(QLatin1String(name));
    if (!own || own->text().isEmpty())
        return;
    auto *shown = new PlainLabel(box);
    shown->setObjectName(QLatin1String(name) + QStringLiteral("_shown"));
    shown->setWrapping();
    shown->setText(own->text());
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    shown->setMinimumWidth(qMin(shown->sizeHint().width(), widestText));
    delete box->layout()->replaceWidget(own, shown);
    own->hide();
}

} // namespace

QMessageBox *make(QMessageBox::Icon icon, const QString &title, const QString &text,
                  const QString &informativeText, QWidget *parent)
{
    auto *box = new QMessageBox(parent);
    box->setWindowTitle(title);
    box->setIcon(icon);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setInformativeText(informativeText);
    // The informative text has no format of its own: it would be read as markup whenever a
    // name in it looks like some.
    for (QLabel *label : box->findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    showPlainly(box, "qt_msgbox_label");
    showPlainly(box, "qt_msgbox_informativelabel");
    return box;
}

} // namespace Quorvel::QuestionBox
