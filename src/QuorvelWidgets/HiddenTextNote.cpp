#include "QuorvelWidgets/HiddenTextNote.h"

#include "QuorvelWidgets/PlainTextField.h"
#include "QuorvelWidgets/ShownText.h"

#include <QEvent>
#include <QLineEdit>
#include <QTextDocument>

namespace Quorvel {

namespace {

// The note shows a long text's start: laying out a megabyte of wrapped text would hold up the
// program for seconds, and nobody reads that much under a field.
constexpr qsizetype longestShown = 2000;

} // namespace

HiddenTextNote::HiddenTextNote(QWidget *field, Holds holds, QWidget *parent)
    : PlainLabel(QString(), TextStyle::caption, StatusTone::orange, parent), m_field(field),
      m_holds(holds)
{
    setObjectName(QStringLiteral("hiddenTextNote"));
    setWrapping();
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    field->installEventFilter(this);
}

HiddenTextNote::HiddenTextNote(QLineEdit *field, QWidget *parent, Holds holds)
    : HiddenTextNote(field, holds, parent)
{
    m_lineField = field;
    connect(field, &QLineEdit::textChanged, this, &HiddenTextNote::follow);
    follow(field->text());
}

HiddenTextNote::HiddenTextNote(PlainTextField *field, QWidget *parent)
    : HiddenTextNote(field, Holds::command, parent)
{
    // The document tells of every change, also while the field's own signals are blocked.
    connect(field->document(), &QTextDocument::contentsChanged, this,
            [this, field] { follow(field->text()); });
    follow(field->text());
}

QString HiddenTextNote::noteFor(const QString &text, Holds holds)
{
    if (!ShownText::holdsHidden(text))
        return {};
    const bool cut = text.size() > longestShown;
    // A cut between the two halves of a character would show a half of its own.
    const qsizetype kept = longestShown - (cut && text.at(longestShown - 1).isHighSurrogate());
    const QString shown = ShownText::withHiddenShown(cut ? text.left(kept) : text) +
                          (cut ? QStringLiteral("…") : QString());
    if (holds == Holds::name)
        return tr("Holds characters that don't show. It reads as: %1").arg(shown);
    return tr("Holds characters that don't show. It runs as: %1").arg(shown);
}

void HiddenTextNote::follow(const QString &text)
{
    m_followed = text;
    setText(noteFor(text, m_holds));
    showWhenDue();
}

bool HiddenTextNote::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field)
        return PlainLabel::eventFilter(watched, event);
    switch (event->type()) {
    // Sent whenever the field is shown or hidden, whether or not its window is on screen.
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        showWhenDue();
        break;
    // A one-line field tells nothing of a text set while its signals are blocked; what it shows
    // is read as it comes on screen and whenever it is drawn. The note is made after the field's
    // drawing, not in the middle of it.
    case QEvent::Show:
        if (m_lineField && m_lineField->text() != m_followed)
            follow(m_lineField->text());
        break;
    case QEvent::Paint:
        if (m_lineField && m_lineField->text() != m_followed)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_lineField)
                        follow(m_lineField->text());
                },
                Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return PlainLabel::eventFilter(watched, event);
}

void HiddenTextNote::showWhenDue()
{
    setVisible(!text().isEmpty() && !m_field->isHidden());
}

} // namespace Quorvel
