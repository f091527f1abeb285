#include "QuorvelWidgets/TextFit.h"

#include "QuorvelWidgets/StyleLayers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>

namespace Quorvel {

namespace {

const char *const ownTextWhole = "quorvelOwnText";
const char *const ownTextCut = "quorvelOwnTextCut";
// The lines a widget drew with drawLine() in its last painting, and whether it cut any.
const char *const drawnLines = "quorvelDrawnLines";
const char *const drawnCut = "quorvelDrawnCut";
const char *const leftOut = "quorvelTextFitLeftOut";

// A button's text as read: "&" marks the letter of its shortcut, "&&" is an "&".
QString withoutMnemonic(const QString &text)
{
    QString read;
    read.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text.at(at) == u'&' && at + 1 < text.size())
            ++at;
        read.append(text.at(at));
    }
    return read;
}

// Whether a line of the label's text is wider than the room the label gives its text.
bool labelIsCut(const QLabel *label)
{
    if (label->wordWrap() || label->text().isEmpty())
        return false;
    const int room = label->contentsRect().width() - 2 * label->margin() - qMax(label->indent(), 0);
    const QFontMetricsF metrics(label->font());
    const QStringList lines = label->text().split(u'\n');
    return std::any_of(lines.cbegin(), lines.cend(), [&metrics, room](const QString &line) {
        return metrics.horizontalAdvance(line) > room;
    });
}

// Whether a list's current text (not one typed in) is wider than the room its style leaves it:
// beside its icon, a pixel in from each side, as the style draws it.
bool comboIsCut(const QComboBox *combo)
{
    if (combo->isEditable() || combo->currentText().isEmpty())
        return false;
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.frame = combo->hasFrame();
    option.currentText = combo->currentText();
    option.currentIcon = combo->itemIcon(combo->currentIndex());
    option.iconSize = combo->iconSize();
    constexpr int iconSpacing = 4;
    int room = combo->style()
                   ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField,
                                    combo)
                   .width() -
               2;
    if (!option.currentIcon.isNull())
        room -= option.iconSize.width() + iconSpacing;
    return QFontMetricsF(combo->font()).horizontalAdvance(option.currentText) > room;
}

// The cut text at a point of the widget: its own, or that of a child under the point that leaves
// the pointer to it (a title drawn inside a button).
QString cutTextAt(const QWidget *widget, const QPoint &at)
{
    if (QString whole = TextFit::cutText(widget); !whole.isEmpty())
        return whole;
    for (const QObject *object : widget->children()) {
        const auto *child = qobject_cast<const QWidget *>(object);
        if (child && child->isVisible() && child->testAttribute(Qt::WA_TransparentForMouseEvents) &&
            child->geometry().contains(at)) {
            if (QString whole = cutTextAt(child, at - child->pos()); !whole.isEmpty())
                return whole;
        }
    }
    return {};
}

// Qt's tip (a label of its own) as wide as the screen at most and on it: Qt wraps a tip at 80
// letters' width whatever the screen, wider than an 800 px screen at a 14-point font, and a line
// kept whole (tipText) may be wider still. Wrapped to the screen's width, at spaces kept whole
// too; placed (Qt places it a few pixels from the pointer) where the screen shows it whole.
void fitTipToScreen(QLabel *tip)
{
    const QScreen *screen = tip->screen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    // What a frame round the window takes (none on most desktops), and the room left within it.
    const QSize frame = tip->frameGeometry().size() - tip->size();
    const int widest = room.width() - frame.width();
    if (tip->width() > widest) {
        if (const QString text = tip->text();
            Qt::mightBeRichText(text) && text.contains(QChar::Nbsp)) {
            QString breakable = text;
            tip->setText(breakable.replace(QChar::Nbsp, u' '));
        }
        tip->setWordWrap(true);
        tip->resize(widest, std::max(tip->heightForWidth(widest), tip->minimumSizeHint().height()));
    }
    const QSize size = tip->frameGeometry().size();
    const QPoint inside(
        std::clamp(tip->x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())),
        std::clamp(tip->y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
    if (inside != tip->pos())
        tip->move(inside);
}

bool isTip(const QObject *object)
{
    return qstrcmp(object->metaObject()->className(), "QTipLabel") == 0;
}

// The tip for a cut widget: its whole text, then its own tip where it has one.
QString wholeTip(const QWidget *widget, const QString &whole)
{
    const QString own = widget->toolTip();
    QString tip = TextFit::tipText(whole);
    if (!own.isEmpty())
        tip += Qt::mightBeRichText(own) ? own : TextFit::tipText(own);
    return tip;
}

// The widgets that drew lines with drawLine(), whose notes each painting starts anew.
QSet<const QObject *> &lineDrawers()
{
    static QSet<const QObject *> drawers;
    return drawers;
}

} // namespace

TextFit::TextFit(QStyle *base) : QProxyStyle(base) {}

void TextFit::install()
{
    if (hasStyleLayer<TextFit>(QApplication::style()))
        return;
    auto *style = new TextFit(QStyleFactory::create(QApplication::style()->name()));
    QApplication::setStyle(style);
    qApp->installEventFilter(style);
}

QString TextFit::cutText(const QWidget *widget)
{
    if (widget->property(leftOut).toBool())
        return {};
    // A label that lays out its own lines (one limited to a number of lines) says so itself, and
    // a widget that paints its text drew it here.
    if (widget->property(ownTextCut).toBool() || widget->property(drawnCut).toBool())
        return ownText(widget);
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return labelIsCut(label) ? label->text() : QString();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        // Narrower than it asks to be, the button has less room for its label than the label
        // takes.
        const bool cut = !button->text().isEmpty() && button->width() < button->sizeHint().width();
        return cut ? withoutMnemonic(button->text()) : QString();
    }
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return comboIsCut(combo) ? combo->currentText() : QString();
    return {};
}

void TextFit::setOwnText(QWidget *widget, const QString &whole, bool cut)
{
    widget->setProperty(ownTextWhole, whole);
    widget->setProperty(ownTextCut, cut);
}

QString TextFit::ownText(const QWidget *widget)
{
    if (const QVariant own = widget->property(ownTextWhole); own.isValid())
        return own.toString();
    return widget->property(drawnLines).toStringList().join(u'\n');
}

void TextFit::drawLine(QPainter &painter, QWidget *widget, const QRect &rect, int flags,
                       const QString &text, Qt::TextElideMode mode)
{
    // Measured in whole pixels, as the widgets' size hints are: a widget given the room it asked
    // for shows its text whole.
    const QFontMetrics metrics(painter.font(), painter.device());
    const QString shown = metrics.horizontalAdvance(text) <= rect.width()
                              ? text
                              : metrics.elidedText(text, mode, qMax(rect.width(), 0));
    if (!lineDrawers().contains(widget)) {
        lineDrawers().insert(widget);
        QObject::connect(widget, &QObject::destroyed,
                         [](QObject *gone) { lineDrawers().remove(gone); });
    }
    widget->setProperty(drawnLines, widget->property(drawnLines).toStringList() << text);
    if (shown != text)
        widget->setProperty(drawnCut, true);
    painter.drawText(rect, flags | Qt::TextSingleLine, shown);
}

void TextFit::leaveOut(QWidget *widget)
{
    widget->setProperty(leftOut, true);
}

QString TextFit::tipText(const QString &plain)
{
    // Lines as long as a wrapping label's fit on any screen and stay whole, as Qt keeps them: a
    // tip that may wrap is laid out narrower than its text, a title broken over four lines.
    constexpr int wholeLine = 80;
    const QStringList lines = plain.split(u'\n');
    if (std::all_of(lines.cbegin(), lines.cend(),
                    [](const QString &line) { return line.size() <= wholeLine; }))
        return Qt::convertFromPlainText(plain);
    // A run of letters this long gets a place to break (a zero-width space) before its next
    // letter: a tip wraps at spaces only.
    constexpr int longestRun = 40;
    QString rich = QStringLiteral("<p>");
    int run = 0;
    bool afterSpace = false;
    for (const QChar character : plain) {
        if (character == u'\n') {
            rich += QStringLiteral("<br>");
            run = 0;
            afterSpace = false;
            continue;
        }
        if (character.isSpace()) {
            // The first space of a run is where a line may break; the rest are kept as they are.
            rich += afterSpace ? QString(QChar::Nbsp) : QStringLiteral(" ");
            run = 0;
            afterSpace = true;
            continue;
        }
        afterSpace = false;
        if (++run > longestRun && !character.isLowSurrogate() && !character.isMark()) {
            rich += QChar(0x200B);
            run = 1;
        }
        if (character == u'<')
            rich += QStringLiteral("&lt;");
        else if (character == u'>')
            rich += QStringLiteral("&gt;");
        else if (character == u'&')
            rich += QStringLiteral("&amp;");
        else
            rich += character;
    }
    return rich + QStringLiteral("</p>");
}

void TextFit::drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette,
                           bool enabled, const QString &text, QPalette::ColorRole textRole) const
{
    // Text that wraps, or that its caller lets run past its place, is drawn as asked.
    if ((flags & (Qt::TextWordWrap | Qt::TextDontClip)) || rect.width() <= 0) {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
        return;
    }
    const QFontMetricsF metrics(painter->font(), painter->device());
    QStringList lines = text.split(u'\n');
    for (QString &line : lines)
        line = metrics.elidedText(line, Qt::ElideRight, rect.width(), flags & Qt::TextShowMnemonic);
    QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, lines.join(u'\n'), textRole);
}

void TextFit::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                          const QWidget *widget) const
{
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    if (element != CE_PushButtonLabel || !button || button->icon.isNull() ||
        button->text.isEmpty()) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The space the common style puts between a button's icon and its label.
    constexpr int iconSpacing = 4;
    const int room = button->rect.width() - button->iconSize.width() - iconSpacing;
    QStyleOptionButton cut = *button;
    cut.text = button->fontMetrics.elidedText(button->text, Qt::ElideRight, qMax(room, 0),
                                              Qt::TextShowMnemonic);
    QProxyStyle::drawControl(element, &cut, painter, widget);
}

bool TextFit::eventFilter(QObject *watched, QEvent *event)
{
    // A tip fits its screen as it shows, and when it is shown again with another text or place.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Resize ||
         event->type() == QEvent::Move) &&
        watched->isWidgetType() && isTip(watched) && static_cast<QWidget *>(watched)->isVisible())
        fitTipToScreen(static_cast<QLabel *>(watched));
    // A painting draws its lines anew.
    if (event->type() == QEvent::Paint && lineDrawers().contains(watched)) {
        watched->setProperty(drawnLines, QVariant());
        watched->setProperty(drawnCut, QVariant());
    }
    if (event->type() == QEvent::KeyRelease && watched->isWidgetType()) {
        // Reached by Tab, a cut text shows whole just under its widget, once the key is up: a
        // tip goes at any key.
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && !key->isAutoRepeat()) {
            QMetaObject::invokeMethod(
                this,
                [reached = QPointer<QWidget>(QApplication::focusWidget())] {
                    if (!reached || reached != QApplication::focusWidget())
                        return;
                    if (const QString whole = cutText(reached); !whole.isEmpty())
                        QToolTip::showText(reached->mapToGlobal(QPoint(0, reached->height())),
                                           wholeTip(reached, whole), reached);
                },
                Qt::QueuedConnection);
        }
        return QProxyStyle::eventFilter(watched, event);
    }
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
        return QProxyStyle::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QString whole = cutTextAt(widget, help->pos());
    if (whole.isEmpty())
        return QProxyStyle::eventFilter(watched, event);
    // The text comes from outside (a host's name, a title): a tip would read it as markup when
    // it can. The widget's own tip, where it has one, follows it.
    QToolTip::showText(help->globalPos(), wholeTip(widget, whole), widget);
    return true;
}

} // namespace Quorvel
