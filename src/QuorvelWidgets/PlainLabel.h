#pragma once

#include "QuorvelWidgets/StatusColors.h"
#include "QuorvelWidgets/TextStyle.h"

#include <QLabel>

namespace Quorvel {

// A label that never reads its text as markup: host names, titles and messages come from outside
// and must show exactly as sent.
class PlainLabel : public QLabel {
    Q_OBJECT
public:
    explicit PlainLabel(QWidget *parent = nullptr);
    PlainLabel(const QString &text, TextStyle style, StatusTone tone = StatusTone::none,
               QWidget *parent = nullptr);

    // Wraps over as many lines as needed, or at most maxLines (0: no limit): then only whole
    // lines show, the last of them ending in "…" when text is left out, and pointing at the label
    // shows the whole text. A word too long for a line (a host's name with no space) is broken
    // where the line ends, so a wrapping label never asks for the width of its longest word.
    void setWrapping(int maxLines = 0);
    // While its line limit cuts the text, the label is a stop of the Tab chain, where the
    // keyboard finds the whole text (TextFit shows it as the label takes the focus): for text
    // that must be read whole, the reason a run failed.
    void setReachableWhenCut(bool reachable);

    // These stand in for QLabel's, which would show or give the shortened text: the label keeps
    // the whole text and shows what fits the line limit at its width.
    void setText(const QString &text);
    QString text() const { return m_text; }
    // The text as shown at the current width.
    QString shownText() const { return QLabel::text(); }

    // At most maxLines lines of text (0: no limit) as a label wraps it at width, the last one
    // ending in "…" when some of the text does not fit. The text as it was when it fits and no
    // word is broken; otherwise each line ends in a line break.
    static QString limitedText(const QString &text, const QFont &font, int width, int maxLines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void applyLineLimit();
    // Room around the text: margins and indent.
    int extraWidth() const;
    // The part of the whole text that the selection in the shown text stands for: a selection
    // that reaches the "…" goes on to the end.
    QString selectedWholeText() const;
    void copyWholeSelection() const;

    QString m_text;
    int m_maxLines = 0;
    bool m_reachableWhenCut = false;
};

} // namespace Quorvel
