#include "QuorvelWidgets/PlainLabel.h"

#include "QuorvelWidgets/ClipboardText.h"
#include "QuorvelWidgets/TextFit.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QTextLayout>

namespace Quorvel {

namespace {

const QString ellipsis = QStringLiteral("…");

QString withoutTrailingSpace(QString line)
{
    while (!line.isEmpty() && line.back().isSpace())
        line.chop(1);
    return line;
}

struct Wrapped {
    QStringList lines;
    // Text is left out past the last line.
    bool cut = false;
    // A word too long for a line goes on over the next.
    bool wordBroken = false;
};

// The lines a label wraps the text into at width, at most maxLines of them (0: no limit).
Wrapped wrap(const QString &text, const QFont &font, int width, int maxLines)
{
    Wrapped wrapped;
    QTextOption option;
    // As a word-wrapping label breaks its lines, and inside a word that is too long for one.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QStringList paragraphs = text.split(u'\n');
    const auto full = [&wrapped, maxLines] {
        return maxLines > 0 && wrapped.lines.size() == maxLines;
    };
    for (qsizetype index = 0; index < paragraphs.size() && !wrapped.cut; ++index) {
        const QString &paragraph = paragraphs.at(index);
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            if (full()) {
                wrapped.cut = true;
                break;
            }
            line.setLineWidth(width);
            const qsizetype end = line.textStart() + line.textLength();
            if (end > 0 && end < paragraph.size() && !paragraph.at(end - 1).isSpace() &&
                !paragraph.at(end).isSpace())
                wrapped.wordBroken = true;
            wrapped.lines.append(paragraph.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
        if (full() && index + 1 < paragraphs.size())
            wrapped.cut = true;
    }
    return wrapped;
}

} // namespace

PlainLabel::PlainLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

PlainLabel::PlainLabel(const QString &text, TextStyle style, StatusTone tone, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    applyTextStyle(this, style);
    applyTone(this, tone);
    setText(text);
}

void PlainLabel::setWrapping(int maxLines)
{
    setWordWrap(true);
    m_maxLines = maxLines;
    applyLineLimit();
}

void PlainLabel::setReachableWhenCut(bool reachable)
{
    m_reachableWhenCut = reachable;
    applyLineLimit();
}

void PlainLabel::setText(const QString &text)
{
    m_text = text;
    if (wordWrap()) {
        applyLineLimit();
        updateGeometry();
    } else {
        QLabel::setText(text);
    }
}

QString PlainLabel::limitedText(const QString &text, const QFont &font, int width, int maxLines)
{
    const Wrapped wrapped = wrap(text, font, width, maxLines);
    if (!wrapped.cut && !wrapped.wordBroken)
        return text;
    QStringList lines = wrapped.lines;
    if (wrapped.cut) {
        const QFontMetrics metrics(font);
        QString last = withoutTrailingSpace(lines.last());
        while (!last.isEmpty() && metrics.horizontalAdvance(last + ellipsis) > width)
            last = withoutTrailingSpace(last.chopped(1));
        lines.last() = last + ellipsis;
    }
    for (QString &line : lines)
        line = withoutTrailingSpace(line);
    return lines.join(u'\n');
}

QSize PlainLabel::sizeHint() const
{
    if (!wordWrap() || m_text.isEmpty())
        return QLabel::sizeHint();
    // From the whole text (what shows depends on the width the label had), as wide as its
    // longest line up to the width a label wraps at when nothing limits it.
    const QFontMetrics metrics = fontMetrics();
    int longestLine = 0;
    for (const QString &line : m_text.split(u'\n'))
        longestLine = qMax(longestLine, metrics.horizontalAdvance(line));
    const int width =
        qMin(longestLine, metrics.averageCharWidth() * TextFit::idealLineCharacters) + extraWidth();
    return {width, heightForWidth(width)};
}

QSize PlainLabel::minimumSizeHint() const
{
    QSize hint = QLabel::minimumSizeHint();
    if (!wordWrap())
        return hint;
    // Taken from the whole text, not from what shows at the current width: a label cut to a few
    // letters would otherwise ask for no more than those.
    const QFontMetrics metrics = fontMetrics();
    int longestWord = 0;
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    for (const QString &word : m_text.split(spaces))
        longestWord = qMax(longestWord, metrics.horizontalAdvance(word));
    hint.setWidth(qMin(longestWord, metrics.averageCharWidth() * TextFit::narrowestCharacters) +
                  extraWidth());
    return hint;
}

int PlainLabel::heightForWidth(int width) const
{
    if (!wordWrap() || m_text.isEmpty())
        return QLabel::heightForWidth(width);
    const int room = qMax(width - extraWidth(), 1);
    const QString shown = limitedText(m_text, font(), room, m_maxLines);
    const QRect bounds = fontMetrics().boundingRect(QRect(0, 0, room, QWIDGETSIZE_MAX),
                                                    Qt::TextWordWrap | Qt::AlignLeft, shown);
    const QMargins margins = contentsMargins();
    return bounds.height() + margins.top() + margins.bottom() + 2 * margin();
}

void PlainLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    applyLineLimit();
}

void PlainLabel::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy) && hasSelectedText()) {
        copyWholeSelection();
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

void PlainLabel::contextMenuEvent(QContextMenuEvent *event)
{
    if (!(textInteractionFlags() & Qt::TextSelectableByMouse)) {
        QLabel::contextMenuEvent(event);
        return;
    }
    // Answered through its actions, with no event loop of its own: the label may go while the
    // menu is open (a page made again), and the menu goes with it.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *copy = menu->addAction(QStringLiteral("Copy"), this, &PlainLabel::copyWholeSelection);
    copy->setEnabled(hasSelectedText());
    menu->addAction(QStringLiteral("Select All"), this,
                    [this] { setSelection(0, int(QLabel::text().size())); });
    menu->popup(event->globalPos());
}

void PlainLabel::applyLineLimit()
{
    if (!wordWrap())
        return;
    const int room = width() - extraWidth();
    const QString shown = room > 0 ? limitedText(m_text, font(), room, m_maxLines) : m_text;
    const bool cut = room > 0 && wrap(m_text, font(), room, m_maxLines).cut;
    TextFit::setOwnText(this, m_text, cut);
    if (shown != QLabel::text())
        QLabel::setText(shown);
    if (m_reachableWhenCut)
        setFocusPolicy(cut ? Qt::TabFocus : Qt::NoFocus);
}

int PlainLabel::extraWidth() const
{
    const QMargins margins = contentsMargins();
    return margins.left() + margins.right() + 2 * margin() + qMax(indent(), 0);
}

QString PlainLabel::selectedWholeText() const
{
    const QString shown = QLabel::text();
    const int start = selectionStart();
    if (start < 0)
        return {};
    // Where each character of the shown text comes from in the whole text: a break where the
    // label wrapped stands for the spaces it took the place of, and the "…" for the rest.
    QList<qsizetype> from(shown.size() + 1);
    qsizetype whole = 0;
    for (qsizetype at = 0; at < shown.size(); ++at) {
        from[at] = whole;
        const QChar character = shown.at(at);
        if (whole < m_text.size() && m_text.at(whole) == character) {
            ++whole;
        } else if (character == u'\n') {
            while (whole < m_text.size() && m_text.at(whole).isSpace() && m_text.at(whole) != u'\n')
                ++whole;
        } else {
            whole = m_text.size();
        }
    }
    from[shown.size()] = whole;
    const qsizetype end = qMin(start + selectedText().size(), shown.size());
    return m_text.mid(from[start], from[end] - from[start]);
}

void PlainLabel::copyWholeSelection() const
{
    if (const QString selected = selectedWholeText(); !selected.isEmpty())
        ClipboardText::copy(selected);
}

} // namespace Quorvel
