#pragma once

#include <QObject>

class QPlainTextEdit;

namespace Quorvel {

// Keeps a multi-line field as tall as the lines its text wraps into, from `least` lines up to
// `most`, each whole, its frame included: past `most` it scrolls. The height follows the text,
// the field's width and its font. A field given a height of so many font lines cut the last of
// them (the frame and the document's margins took part of it) and showed a scroll bar for text
// that would have fitted.
class FieldLines : public QObject {
    Q_OBJECT
public:
    static void keep(QPlainTextEdit *field, int least, int most);

    // The height that shows `lines` whole lines of the field's text.
    static int heightFor(const QPlainTextEdit *field, int lines);
    // The lines the field's text wraps into at its width.
    static int linesOf(const QPlainTextEdit *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FieldLines(QPlainTextEdit *field, int least, int most);
    void fit();

    QPlainTextEdit *m_field;
    int m_least;
    int m_most;
};

} // namespace Quorvel
