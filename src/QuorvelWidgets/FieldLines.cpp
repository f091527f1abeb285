#include "QuorvelWidgets/FieldLines.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace Quorvel {

FieldLines::FieldLines(QPlainTextEdit *field, int least, int most)
    : QObject(field), m_field(field), m_least(std::max(least, 1)), m_most(std::max(most, least))
{
    field->installEventFilter(this);
    connect(field->document()->documentLayout(),
            &QAbstractTextDocumentLayout::documentSizeChanged, this, &FieldLines::fit);
    fit();
}

void FieldLines::keep(QPlainTextEdit *field, int least, int most)
{
    new FieldLines(field, least, most);
}

int FieldLines::heightFor(const QPlainTextEdit *field, int lines)
{
    // A line as the document lays it out: the font's line spacing, in whole pixels. The field
    // shows every line while they fit above the document's margin at the top and at the
    // bottom, and a pixel more (as QPlainTextEdit counts the lines it shows).
    const int line = int(std::ceil(QFontMetricsF(field->font()).lineSpacing()));
    const int document = int(std::ceil(2 * field->document()->documentMargin())) + 1;
    const QMargins margins = field->contentsMargins();
    return lines * line + document + margins.top() + margins.bottom();
}

int FieldLines::linesOf(const QPlainTextEdit *field)
{
    int lines = 0;
    for (QTextBlock block = field->document()->firstBlock(); block.isValid();
         block = block.next()) {
        // A block not laid out yet (a field not shown) counts as the one line it has at least.
        const QTextLayout *layout = block.layout();
        lines += layout && layout->lineCount() > 0 ? layout->lineCount() : 1;
    }
    return lines;
}

bool FieldLines::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field &&
        (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
         event->type() == QEvent::Show))
        fit();
    return QObject::eventFilter(watched, event);
}

void FieldLines::fit()
{
    const int wrapped = linesOf(m_field);
    // No scroll bar while every line shows: one that came and went would change the width the
    // text wraps at, and with it the lines, the height and the bar again.
    m_field->setVerticalScrollBarPolicy(wrapped > m_most ? Qt::ScrollBarAsNeeded
                                                         : Qt::ScrollBarAlwaysOff);
    const int lines = std::clamp(wrapped, m_least, m_most);
    const int height = heightFor(m_field, lines);
    if (m_field->minimumHeight() != height || m_field->maximumHeight() != height)
        m_field->setFixedHeight(height);
}

} // namespace Quorvel
