#include "QuorvelWidgets/PlainTextField.h"

#include "QuorvelWidgets/ClipboardText.h"
#include "QuorvelWidgets/FieldBreaks.h"
#include "QuorvelWidgets/FieldNote.h"

#include <QLocale>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>

namespace Quorvel {

PlainTextField::PlainTextField(QWidget *parent) : QPlainTextEdit(parent)
{
    // Tab moves on to the next control as it does from every other field; a tab character comes
    // in only by paste.
    setTabChangesFocus(true);
    // Every change comes with its place, a text set through Qt's own setPlainText() too (read
    // with line feeds).
    connect(document(), &QTextDocument::contentsChange, this, &PlainTextField::noteChange);
}

PlainTextField::PlainTextField(const QString &text, QWidget *parent) : PlainTextField(parent)
{
    setText(text);
}

QString PlainTextField::text() const
{
    return FieldBreaks::restored(document()->toRawText(), m_breaks);
}

void PlainTextField::setText(const QString &text)
{
    wrapFor(text);
    {
        const QScopedValueRollback setting(m_setting, true);
        // Known before the document changes: its textChanged already reads the new text.
        m_breaks = FieldBreaks::of(text);
        setPlainText(FieldBreaks::forDocument(text));
    }
    m_setRaw = document()->toRawText();
    m_setBreaks = m_breaks;
}

void PlainTextField::noteChange(int position, int /*removed*/, int added)
{
    const QList<QString> inserted = std::exchange(m_inserted, {});
    if (m_setting)
        return;
    const QString raw = document()->toRawText();
    wrapFor(raw);
    const bool pasted = !inserted.isEmpty();
    if (!document()->isUndoRedoEnabled()) {
        // Qt's own setPlainText(), which sets with undo turned off: nothing set before comes back.
        m_setRaw.clear();
        m_setBreaks.clear();
    } else if (raw == m_setRaw && !pasted) {
        // An undo back to what was set. A paste that reads the same may bring other breaks.
        m_breaks = m_setBreaks;
        return;
    }
    m_breaks = FieldBreaks::afterChange(m_breaks, raw, position, added, inserted);
}

QMimeData *PlainTextField::createMimeDataFromSelection() const
{
    const QTextCursor selection = textCursor();
    auto *copied = new QMimeData;
    // As the clipboard carries it (a lone half as U+FFFD): copies, cuts, X11's selection and drags
    // all come here.
    copied->setText(ClipboardText::carried(FieldBreaks::restored(
        document()->toRawText(), m_breaks, selection.selectionStart(), selection.selectionEnd())));
    return copied;
}

void PlainTextField::insertFromMimeData(const QMimeData *source)
{
    // A drag without formats is already turned away (Qt's canInsertFromMimeData is false for it),
    // but a paste asks nothing first: Ctrl+V (and a middle click, with X11's selection) hands the
    // clipboard's source straight here.
    if (!source || source->formats().isEmpty())
        return;
    // Measured before Qt lays anything out: a text too big to send is turned away in a moment,
    // not after the seconds its layout would take.
    const QString pasted = source->hasText() ? source->text() : QString();
    if (!takes(pasted)) {
        sayTooLong(utf8Size(pasted));
        return;
    }
    // Chosen before Qt lays the paste out: the pasted text alone decides, as a run it brings
    // is laid out as soon as it comes in.
    if (wordWrapMode() != QTextOption::WrapAnywhere)
        wrapFor(pasted);
    if (pasted.isEmpty())
        return;
    // The text as it was copied and nothing else: Qt reads a source that offers Markdown first
    // as Markdown, even in a plain field, and reads every pasted break as a line feed.
    m_inserted = FieldBreaks::of(pasted);
    insertPlainText(FieldBreaks::forDocument(pasted));
    ensureCursorVisible();
}

bool PlainTextField::takes(const QString &pasted) const
{
    // No UTF-16 unit takes more than three UTF-8 bytes: a text of a third of the limit fits
    // without being counted.
    const qsizetype held = document()->characterCount() - 1;
    const qsizetype selected = textCursor().selectionEnd() - textCursor().selectionStart();
    if (held - selected + pasted.size() <= maximumBytes / 3)
        return true;
    const qsizetype heldBytes = utf8Size(text());
    // Qt gives a selection's line breaks as U+2029 (three bytes); each is counted as the least
    // a break is written as, one byte, so the count never makes room that is not there.
    const QString selection = textCursor().selectedText();
    const qsizetype selectedBytes =
        utf8Size(selection) - 2 * selection.count(QChar::ParagraphSeparator);
    return heldBytes - selectedBytes + utf8Size(pasted) <= maximumBytes;
}

qsizetype PlainTextField::utf8Size(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            bytes += 1;
        } else if (unit < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
                   text[i + 1].isLowSurrogate()) {
            bytes += 4;
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            bytes += 1;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

namespace {

// Whether text holds more than longest characters in a row with nowhere to break a line.
bool holdsRunLongerThan(QStringView text, qsizetype longest)
{
    qsizetype run = 0;
    for (const QChar c : text) {
        const bool breaks =
            c.isSpace() && c != QChar(0x00A0) && c != QChar(0x2007) && c != QChar(0x202F);
        run = breaks ? 0 : run + 1;
        if (run > longest)
            return true;
    }
    return false;
}

// A size reads as one word: "1.00 MiB" is not wrapped between its number and its unit.
QString unbroken(QString size)
{
    return size.replace(u' ', QChar(0x00A0));
}

} // namespace

void PlainTextField::sayTooLong(qsizetype bytes)
{
    const QLocale locale;
    QString pasted = unbroken(locale.formattedDataSize(bytes));
    QString most = unbroken(locale.formattedDataSize(maximumBytes));
    // Just past the limit, both read "1.00 MiB": then in bytes, which tell them apart.
    if (pasted == most) {
        pasted = unbroken(tr("%L1 bytes").arg(bytes));
        most = unbroken(tr("%L1 bytes").arg(maximumBytes));
    }
    // A paste that fits on its own is too long only beside what the field already holds.
    const QString note =
        bytes > maximumBytes
            ? tr("Not pasted: %1 is too long for this field, which holds at most %2. What was "
                 "here is kept.")
                  .arg(pasted, most)
            : tr("Not pasted: with what is already here, this field would hold more than %1. "
                 "What was here is kept.")
                  .arg(most);
    // Just below the line being typed at.
    FieldNote::show(this, viewport()->mapToGlobal(cursorRect().bottomLeft() + QPoint(0, 2)), note);
}

void PlainTextField::wrapFor(QStringView text)
{
    const QTextOption::WrapMode mode = holdsRunLongerThan(text, longestWrappedRun)
                                           ? QTextOption::WrapAnywhere
                                           : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (wordWrapMode() != mode)
        setWordWrapMode(mode);
}

} // namespace Quorvel
