#pragma once

#include <QList>
#include <QPlainTextEdit>

namespace Quorvel {

// The one multi-line text field of every window (commands, scripts, JSON). It takes pastes and
// drops only from a source that offers at least one format: on X11 an empty clipboard (nothing
// copied since login, or the program that copied has quit) still hands Qt a source, with no
// formats, and Qt 6.4 reads the first of its formats without looking, which ends the program.
// Tab and Shift+Tab leave it, as they leave a one-line field.
//
// Its text is read and set with text() and setText(): what was set comes back character for
// character where nobody edited it. Qt's toPlainText() turns no-break spaces into spaces and
// every kind of line break into a line feed, so a command that was only looked at came back
// changed. Qt's frame marks (U+FDD0, U+FDD1), which its document would draw as line breaks, show
// as U+FFFD (FieldBreaks), and the note under a command's field names them. A copy (or a drag) of a
// selection holds the same characters, and a paste (or a drop) puts in the text as it was copied,
// its own line breaks included: what is copied out and pasted back changes nothing. Qt's own copy
// went through toPlainText() too.
//
// Its text never grows past maximumBytes by a paste or a drop: one that would is turned away at
// once, saying so at the cursor, and what the field held stays as it was.
class PlainTextField : public QPlainTextEdit {
    Q_OBJECT
public:
    // The most the field's text may hold, in the UTF-8 bytes it is sent as: what the host takes
    // in one message. A bigger text could never be saved, and laying it out would hold up the
    // whole program, the host's side included, for as long as it takes.
    static constexpr qsizetype maximumBytes = 1048576;

    // The longest run of characters without a space that is wrapped at word boundaries; a text
    // holding a longer one is wrapped anywhere. Qt looks for a word boundary from the run's
    // start for every line it lays out: one run of a million characters (a pasted blob) took a
    // minute, and again at every resize, holding up the whole program with its host.
    static constexpr qsizetype longestWrappedRun = 1000;

    // The bytes text takes as QString::toUtf8() writes it (a lone surrogate as one "?"), counted
    // without writing them: a copy of a 10 MiB paste, in fresh pages, cost the check tens of
    // milliseconds.
    static qsizetype utf8Size(QStringView text);

    explicit PlainTextField(QWidget *parent = nullptr);
    explicit PlainTextField(const QString &text, QWidget *parent = nullptr);

    // The text as it stands: the characters set, with the user's edits; a line break typed or
    // pasted is a line feed.
    QString text() const;
    void setText(const QString &text);

protected:
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void noteChange(int position, int removed, int added);
    // Whether the text would stay within maximumBytes with pasted in place of the selection.
    bool takes(const QString &pasted) const;
    void sayTooLong(qsizetype bytes);
    // Wraps anywhere while text holds a run longer than longestWrappedRun, else at word
    // boundaries as before.
    void wrapFor(QStringView text);

    // What stood in the text for each break and U+FFFD the document holds (see FieldBreaks).
    QList<QString> m_breaks;
    // The document's raw text and breaks when the text was last set: edits undone back to it read
    // as what was set.
    QString m_setRaw;
    QList<QString> m_setBreaks;
    // The breaks of the text a paste or a drop is putting in, until the document tells of the
    // change (a drop tells only once Qt's own step around it is done).
    QList<QString> m_inserted;
    bool m_setting = false;
};

} // namespace Quorvel
