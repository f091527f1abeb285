#pragma once

#include <QLabel>
#include <QPointer>

class QTimer;

namespace Quorvel {

// A short note on what a field just did with the user's input (a paste turned away or cut
// short), in a small window of its own just below where the user types. Qt's tool tip would not
// do: it goes as soon as the pointer leaves the field for it, so a note that came up under a
// pointer resting on the field was gone before anyone could read it. This one stays until the
// user goes on: a key pressed or a click anywhere, the field losing the keys or changing, its
// window hidden or moved; at the latest once the time to read it is over.
//
// One note shows at a time, as with tips; it belongs to its field and goes with it.
class FieldNote : public QLabel {
    Q_OBJECT
public:
    // Shows text for field with its top left at the global point at (kept on the field's screen),
    // in place of any note shown. Returns the note; null when there is nothing to show.
    static FieldNote *show(QWidget *field, const QPoint &at, const QString &text);
    // The text of the note on screen; empty when none shows.
    static QString shownText();
    // Takes the note shown down.
    static void dismiss();

    // Keeps this note up whatever the user does, until dismiss(): for drawing it, where the
    // drawing itself moves the keys and clicks.
    void keep();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    FieldNote(QWidget *field, const QString &text);
    void place(const QPoint &at);

    static inline QPointer<FieldNote> s_shown;
    QPointer<QWidget> m_field;
    QTimer *m_readingTime;
};

} // namespace Quorvel
