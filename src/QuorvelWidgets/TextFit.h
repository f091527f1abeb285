#pragma once

#include <QProxyStyle>

namespace Quorvel {

// The one rule for a line of text that may not fit its place (a host name, a deck or action
// title inside a sentence, a button's label): it ends in "…" where it is cut, so that it never
// just stops mid-letter, and pointing at it shows the whole text. A button's label is cut at its
// end, so it keeps its verb ("Save to Studi…"). Installed once for the program, as the style
// every label and button draws its text through: a window needs no code of its own for it.
// Wrapped text is left to wrap. The keyboard reaches the whole text too: a cut widget that Tab
// reaches shows it in a tip. Every tip (this rule's and a widget's own) is as wide as its screen
// at most, wrapped to it, and placed where the screen shows it whole.
class TextFit : public QProxyStyle {
    Q_OBJECT

public:
    // The widest a wrapping text runs before it wraps when nothing narrows it, and the narrowest
    // it wraps at, in characters: the same for every label and check box that wraps.
    static constexpr int idealLineCharacters = 80;
    static constexpr int narrowestCharacters = 12;

    // From now on in every window of the application. Once, after the QApplication is made;
    // again does nothing.
    static void install();
    // The text that widget shows in full, where it is one of the labels or buttons this rule
    // looks after, or a widget that draws its own text, and too narrow for it; an empty string
    // otherwise.
    static QString cutText(const QWidget *widget);
    // How a widget that paints its own text draws each line of it (a title, a badge beside it):
    // on one line in rect, cut with "…" (at the end, or as mode says) where it does not fit.
    // Each line drawn is noted for the widget, those of one painting replacing the last one's,
    // so that pointing at a widget that cut any of its lines shows all of them whole.
    static void drawLine(QPainter &painter, QWidget *widget, const QRect &rect, int flags,
                         const QString &text, Qt::TextElideMode mode = Qt::ElideRight);
    // A widget that lays out its own lines (a label limited to a number of lines) says here,
    // each time it does, what its whole text is and whether it cut it.
    static void setOwnText(QWidget *widget, const QString &whole, bool cut);
    // The whole text that widget draws itself, as it last said or drew it; empty when it says
    // nothing.
    static QString ownText(const QWidget *widget);
    // The widget shows its whole text some other way (a tip of its own that holds it): what it
    // cuts brings no tip from this rule.
    static void leaveOut(QWidget *widget);
    // Text from outside as a tip: read as plain text, spaces kept, a line longer than a wrapping
    // label's wrapped to lines a screen holds (a long word broken where it must be). Qt's own
    // conversion keeps every line whole, and a failure's reason made a tip wider than the
    // screen.
    static QString tipText(const QString &plain);

    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette,
                      bool enabled, const QString &text,
                      QPalette::ColorRole textRole = QPalette::NoRole) const override;
    // A button's icon is placed beside its label as cut, not beside the whole label: the icon of
    // a button narrower than its label would otherwise lie partly outside it.
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TextFit(QStyle *base);
};

} // namespace Quorvel
