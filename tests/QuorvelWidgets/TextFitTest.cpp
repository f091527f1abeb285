#include "QuorvelWidgets/TextFit.h"
#include "QuorvelWidgets/BorderlessButton.h"
#include "QuorvelWidgets/ElidedLabel.h"
#include "QuorvelWidgets/FittingButton.h"
#include "QuorvelWidgets/LinkButton.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/ProminentButton.h"
#include "QuorvelWidgets/SymbolLabel.h"

#include "TextWalk.h"
#include "WidgetTestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>

#include <functional>

using namespace Quorvel;

namespace {

const QString wideName =
    QStringLiteral("WMWMWMWM Wide Workstation WWWW MMMM Mighty Machine Room 0123456");
// Far narrower than the wide name in any font.
constexpr int narrowWidth = 180;

using Make = std::function<QWidget *(const QString &text)>;

// A widget that paints its own two lines, a title over a note, as the program's rows do.
class TwoLines : public QWidget {
public:
    TwoLines(const QString &title, const QString &note) : m_title(title), m_note(note) {}
    QSize sizeHint() const override { return {narrowWidth, 2 * fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const int line = fontMetrics().height();
        TextFit::drawLine(painter, this, QRect(0, 0, width(), line), Qt::AlignLeft, m_title);
        TextFit::drawLine(painter, this, QRect(0, line, width(), line), Qt::AlignLeft, m_note);
    }

private:
    QString m_title;
    QString m_note;
};

} // namespace

// A label's or button's text that does not fit ends in "…" where it is cut, and pointing at it
// shows the whole text; text that fits shows whole, with no tip of its own.
class TextFitTest : public QObject {
    Q_OBJECT

private slots:
    void cutTextShowsItIsCut_data()
    {
        QTest::addColumn<Make>("make");
        QTest::addColumn<QString>("text");
        const std::map<QString, Make> widgets{
            {"label", [](const QString &text) { return new PlainLabel(text, TextStyle::body); }},
            {"symbol label",
             [](const QString &text) {
                 return new SymbolLabel(QStringLiteral("checkmark.circle.fill"), text,
                                        TextStyle::body, StatusTone::green);
             }},
            {"path label",
             [](const QString &text) {
                 return new ElidedLabel(text, TextStyle::caption, StatusTone::none,
                                        Qt::ElideMiddle);
             }},
            {"button", [](const QString &text) { return new QPushButton(text); }},
            {"accent button", [](const QString &text) { return new ProminentButton(text); }},
            {"text button", [](const QString &text) { return new BorderlessButton(text); }},
            {"check box", [](const QString &text) { return new QCheckBox(text); }},
            // A list of the host's names (its shortcuts) as narrow as its place.
            {"combo box",
             [](const QString &text) {
                 auto *combo = new QComboBox;
                 combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
                 combo->addItem(text);
                 return combo;
             }},
        };
        for (const auto &[name, make] : widgets) {
            QTest::addRow("%s, cut", qPrintable(name)) << make << "Save to " + wideName;
            QTest::addRow("%s, whole", qPrintable(name)) << make << QStringLiteral("Save");
        }
        // The whole text in the tip is read as text, never as markup.
        QTest::addRow("label, cut, markup") << widgets.at("label") << "<b>Bold</b> " + wideName;
    }

    void cutTextShowsItIsCut()
    {
        QFETCH(Make, make);
        QFETCH(QString, text);
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        QWidget *shown = make(text);
        layout->addWidget(shown);
        window.setFixedWidth(narrowWidth);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QStringList faults = TextWalk::faults(&window);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        QWidget *holder = shown;
        if (auto *symbol = qobject_cast<SymbolLabel *>(shown))
            holder = symbol->textLabel();
        QString drawn;
        for (const TextWalk::DrawnLine &line : TextWalk::drawnLines(holder))
            drawn += line.text;
        if (text.size() < 10) {
            QCOMPARE(drawn, text);
            QCOMPARE(TextWalk::tipOf(holder), QString());
        } else {
            QVERIFY2(drawn.contains(TextWalk::ellipsis), qPrintable(drawn));
            QCOMPARE(TextWalk::tipOf(holder), text);
        }
    }

    // A label that wraps breaks a word too long for a line (a host's name with no space, a
    // result of one long word) rather than asking for its width or drawing it past its edge, and
    // one limited to a number of lines shows the whole text when pointed at.
    void wrappedTextFits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLines");
        const QString unbroken = QString(wideName).remove(u' ');
        const QString failure = "Mount Backup Disk failed: backup disk not found on " + wideName +
                                QStringLiteral(" Might be unplugged.").repeated(15);
        QTest::addRow("name with no space") << "Pair with " + unbroken << 0;
        QTest::addRow("word of 200 letters") << QStringLiteral("WM").repeated(100) << 0;
        QTest::addRow("two lines, cut") << failure << 2;
        QTest::addRow("two lines, word of 200 letters") << QStringLiteral("MW").repeated(100) << 2;
        QTest::addRow("two lines, markup") << "<b>B</b>&amp;<i>i</i> " + failure << 2;
    }

    void wrappedTextFits()
    {
        QFETCH(QString, text);
        QFETCH(int, maxLines);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *label = new PlainLabel(text, TextStyle::body);
        label->setWrapping(maxLines);
        layout->addWidget(label);
        QVERIFY2(window.minimumSizeHint().width() <= narrowWidth,
                 qPrintable(QString::number(window.minimumSizeHint().width())));
        window.setFixedWidth(narrowWidth);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(label->height() >= label->heightForWidth(label->width()));

        const QStringList faults = TextWalk::faults(&window);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        const QString shown = label->shownText();
        const QStringList lines = shown.split(u'\n');
        for (const QString &line : lines)
            QVERIFY2(label->fontMetrics().horizontalAdvance(line) <= label->width(),
                     qPrintable(line));
        if (maxLines > 0)
            QVERIFY(lines.size() <= maxLines);
        if (shown.endsWith(TextWalk::ellipsis))
            QCOMPARE(TextWalk::tipOf(label), text);
    }

    // A footer's two-line message beside a button that names a host: at the editor's width the
    // button gives way with "…" before the message is crushed to a few letters.
    void messageBesideAHostsButton()
    {
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        auto *message = new PlainLabel("Saved to " + wideName, TextStyle::callout);
        message->setWrapping(2);
        layout->addWidget(message, 1);
        layout->addWidget(new QPushButton(QStringLiteral("Discard")));
        auto *save = new ProminentButton("Save to " + wideName);
        layout->addWidget(save);
        constexpr int editorWidth = 720;
        QVERIFY2(window.minimumSizeHint().width() <= editorWidth,
                 qPrintable(QString::number(window.minimumSizeHint().width())));
        window.setFixedWidth(editorWidth);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(message->width() >= message->minimumSizeHint().width());
        QVERIFY2(message->shownText().startsWith(QStringLiteral("Saved to")),
                 qPrintable(message->shownText()));
        const QStringList faults = TextWalk::faults(&window);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // A button narrower than its icon and label cuts the label and keeps the icon inside itself.
    void iconStaysInsideACutButton_data()
    {
        QTest::addColumn<Make>("make");
        QPixmap plus(16, 16);
        plus.fill(Qt::black);
        const QIcon icon(plus);
        QTest::newRow("button") << Make(
            [icon](const QString &text) { return new QPushButton(icon, text); });
        QTest::newRow("accent button")
            << Make([icon](const QString &text) { return new ProminentButton(icon, text); });
    }

    void iconStaysInsideACutButton()
    {
        QFETCH(Make, make);
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        QWidget *button = make("Add " + wideName);
        layout->addWidget(button);
        window.setFixedWidth(narrowWidth);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QList<TextWalk::DrawnPicture> pictures = TextWalk::drawnPictures(button);
        QVERIFY(!pictures.isEmpty());
        for (const TextWalk::DrawnPicture &picture : pictures)
            QVERIFY2(QRectF(button->rect()).contains(picture.area),
                     qPrintable(QStringLiteral("icon at %1,%2 in a button %3 wide")
                                    .arg(picture.area.x())
                                    .arg(picture.area.y())
                                    .arg(button->width())));
        QString drawn;
        for (const TextWalk::DrawnLine &line : TextWalk::drawnLines(button))
            drawn += line.text;
        QVERIFY2(drawn.startsWith(QStringLiteral("Add ")) && drawn.endsWith(TextWalk::ellipsis),
                 qPrintable(drawn));
    }

    // A widget that paints its own lines cuts each with "…" where it does not fit, and pointing
    // at it shows them all whole, whichever it cut; one that shows its whole text some other way
    // leaves the rule out and gets no tip from it.
    void paintedLinesShowWhatTheyCut_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("leftOut");
        QTest::newRow("title cut") << wideName << QStringLiteral("running") << false;
        QTest::newRow("note cut") << QStringLiteral("Lamp") << "on " + wideName << false;
        QTest::newRow("both whole") << QStringLiteral("Lamp") << QStringLiteral("on") << false;
        QTest::newRow("left out") << wideName << QStringLiteral("running") << true;
    }

    void paintedLinesShowWhatTheyCut()
    {
        QFETCH(QString, title);
        QFETCH(QString, note);
        QFETCH(bool, leftOut);
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        auto *lines = new TwoLines(title, note);
        if (leftOut)
            TextFit::leaveOut(lines);
        layout->addWidget(lines);
        window.setFixedWidth(narrowWidth);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QStringList drawn;
        for (const TextWalk::DrawnLine &line : TextWalk::drawnLines(lines))
            drawn.append(line.text);
        QCOMPARE(drawn.size(), 2);
        const bool cut = title.size() > 10 || note.size() > 10;
        QCOMPARE(drawn.join(QString()).contains(TextWalk::ellipsis), cut);
        if (!leftOut) {
            const QStringList faults = TextWalk::faults(&window);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        }
        const QString tip = TextWalk::tipOf(lines);
        if (cut && !leftOut)
            QCOMPARE(tip, title + u'\n' + note);
        else
            QCOMPARE(tip, QString());
    }

    // Cut at its end, a button's label keeps its verb; a button that may name something from
    // outside asks for no more than its verb and "…", so a window too narrow for the whole name
    // gives it all the room it asks for.
    void buttonKeepsItsVerb_data()
    {
        QTest::addColumn<Make>("make");
        QTest::newRow("accent button")
            << Make([](const QString &text) { return new ProminentButton(text); });
        QTest::newRow("link") << Make([](const QString &text) { return new LinkButton(text); });
        QTest::newRow("button") << Make(
            [](const QString &text) { return new FittingButton(text); });
    }

    void buttonKeepsItsVerb()
    {
        QFETCH(Make, make);
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        QWidget *button = make("Save to " + wideName);
        layout->addWidget(button);
        QVERIFY2(window.minimumSizeHint().width() <= narrowWidth,
                 qPrintable(QString::number(window.minimumSizeHint().width())));
        window.setFixedWidth(narrowWidth);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QString drawn;
        for (const TextWalk::DrawnLine &line : TextWalk::drawnLines(button))
            drawn += line.text;
        QVERIFY2(drawn.startsWith(QStringLiteral("Save to ")) && drawn.endsWith(TextWalk::ellipsis),
                 qPrintable(drawn));
        QVERIFY(button->width() >= button->minimumSizeHint().width());
        QCOMPARE(TextWalk::tipOf(button), "Save to " + wideName);
    }

    // A field whose words are all selected shows them only in the selection's colours: the run
    // it draws in its own colour lies wholly outside the clip, under the selection, and what
    // reads the drawn text (the walk's contrast) must not take it as shown.
    void selectedWordsShowOnlyInTheSelectionsColours()
    {
        QWidget window;
        QPalette palette = window.palette();
        palette.setColor(QPalette::Text, Qt::black);
        palette.setColor(QPalette::HighlightedText, Qt::white);
        window.setPalette(palette);
        auto *layout = new QHBoxLayout(&window);
        auto *field = new QLineEdit(QStringLiteral("Morning"));
        layout->addWidget(field);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        field->selectAll();
        const QList<TextWalk::DrawnLine> lines = TextWalk::drawnLines(field);
        QVERIFY(!lines.isEmpty());
        for (const TextWalk::DrawnLine &line : lines)
            QCOMPARE(line.colour, QColor(Qt::white));
    }

    void theWholeTextIsReachedAndFitsTheScreen_data()
    {
        QTest::addColumn<QString>("whole");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("oneLine");
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("a title, pointed at") << wideName << 0 << true << false;
        QTest::newRow("a title, reached by Tab") << wideName << 0 << true << true;
        const QString reason =
            QStringLiteral(
                "the renderer wrote 3 of 12 stems and stopped: the scratch disk is full; ")
                .repeated(8) +
            QStringLiteral("W").repeated(200);
        QTest::newRow("a failure's reason, pointed at") << reason << 0 << false << false;
        QTest::newRow("a failure's reason, reached by Tab") << reason << 0 << false << true;
        // At a desktop's larger font a line kept whole ran wider than the (offscreen, 800 px)
        // screen: the editor's subtitle with a wide host name, at 14 points; it wraps instead.
        const QString subtitle = QStringLiteral("on %1 · 12 actions").arg(wideName);
        QTest::newRow("a subtitle, 14 points, pointed at") << subtitle << 14 << false << false;
        QTest::newRow("a subtitle, 14 points, reached by Tab") << subtitle << 14 << false << true;
        QTest::newRow("a failure's reason, 14 points") << reason << 14 << false << false;
        QTest::newRow("a title, 24 points") << wideName << 24 << false << false;
    }

    // A cut text's whole text shows in a tip when the pointer rests on it or Tab reaches it; a
    // line up to a wrapping label's length stays whole in it, a longer one (a failure's reason,
    // a word of 200 letters) or one a larger font makes wider than the screen wraps to lines the
    // screen holds.
    void theWholeTextIsReachedAndFitsTheScreen()
    {
        QFETCH(QString, whole);
        QFETCH(int, points);
        QFETCH(bool, oneLine);
        QFETCH(bool, byKeys);
        const QFont font = QApplication::font();
        const auto restore = qScopeGuard([&font] { QApplication::setFont(font); });
        if (points > 0) {
            QFont larger = font;
            larger.setPointSize(points);
            QApplication::setFont(larger);
        }
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *before = new QPushButton(QStringLiteral("Start"), &window);
        auto *cut = new QPushButton(whole, &window);
        cut->setMinimumWidth(narrowWidth);
        cut->setMaximumWidth(narrowWidth);
        layout->addWidget(before);
        layout->addWidget(cut);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        if (byKeys) {
            before->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(before, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), cut);
        } else {
            QHelpEvent point(QEvent::ToolTip, cut->rect().center(),
                             cut->mapToGlobal(cut->rect().center()));
            QApplication::sendEvent(cut, &point);
        }
        QTRY_VERIFY(TextWalk::shownTip());
        auto *tip = qobject_cast<QLabel *>(TextWalk::shownTip());
        QVERIFY(tip);
        const QRect screen = tip->screen()->availableGeometry();
        const QRect shown = tip->frameGeometry();
        QVERIFY2(screen.contains(shown), qPrintable(QStringLiteral("%1,%2 %3×%4 on %5×%6")
                                                        .arg(shown.x())
                                                        .arg(shown.y())
                                                        .arg(shown.width())
                                                        .arg(shown.height())
                                                        .arg(screen.width())
                                                        .arg(screen.height())));
        // Tall enough for every line at its width.
        QVERIFY(tip->height() >= tip->heightForWidth(tip->width()) || !tip->wordWrap());
        QCOMPARE(tip->height() < 2 * tip->fontMetrics().height(), oneLine);
        QString read = QToolTip::text();
        QTextDocument document;
        document.setHtml(read);
        read = document.toPlainText().remove(QChar(0x200B));
        QVERIFY2(read.contains(whole), qPrintable(read));
        QToolTip::hideText();
    }
};

QUORVEL_WIDGET_TEST_MAIN(TextFitTest)
#include "TextFitTest.moc"
