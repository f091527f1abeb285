/*
 * Checks how FlowRows wraps pieces into rows, how Words splits text, and which pieces
 * ActionSentence builds for each kind of control. Rows are compared as pairs of piece index and
 * leading gap, using a spacing of 4 between pieces and a line spacing of 7 between rows, along
 * with the total width and height. Words checks which split words are tight, that is, punctuation
 * that sits right against the word before it. Sentence checks each piece's text and warning flag,
 * and also that building the sentence leaves the control unchanged.
 */
#include "../QuorvelClientUI/EditorTestSupport.h"
#include "QuorvelClientUI/Editor/ValuePreset.h"
#include "QuorvelEditorViews/ActionSentence.h"
#include "QuorvelEditorViews/FlowRows.h"
#include "QuorvelEditorViews/Words.h"
#include "TestEntry.h"

#include <QTest>

#include <limits>

using namespace Quorvel;

namespace {

using Pieces = QList<FlowRows::Piece>;
// Each row as the indexes of its pieces and the leading gap of each.
using Layout = QList<QList<QPair<int, double>>>;

// By default a piece is 10 high and not tight.
FlowRows::Piece piece(double width, double height = 10, bool tight = false)
{
    return FlowRows::Piece{QSizeF(width, height), tight};
}

// Turns rows into plain (index, leading) pairs so that QCOMPARE can print and compare a whole
// layout.
Layout layoutOf(const QList<FlowRows::Row> &rows)
{
    Layout layout;
    for (const FlowRows::Row &row : rows) {
        QList<QPair<int, double>> items;
        for (const FlowRows::Placed &placed : row.items)
            items.append({placed.index, placed.leading});
        layout.append(items);
    }
    return layout;
}

// As a maximum width, infinity means nothing ever wraps.
constexpr double unbounded = std::numeric_limits<double>::infinity();

// A metric control whose status comes from a shell command's output. Leaving the interval unset
// gives "every 5 seconds" in the sentence rows.
Control readout(const QString &command, std::optional<double> interval = std::nullopt)
{
    Control control;
    control.id = QStringLiteral("r");
    control.type = ControlType::metric;
    control.statusCheck =
        StatusCheck{StatusCheck::Kind::shellOutput, command, interval, std::nullopt};
    return control;
}

// Only the names of the apps are filled in.
HostCatalog catalogWithApps(const QStringList &names)
{
    HostCatalog catalog;
    for (const QString &name : names) {
        HostCatalog::App app;
        app.name = name;
        catalog.apps.push_back(app);
    }
    return catalog;
}

} // namespace

// The sentence's wrapping, its words and the pieces each kind of action reads as.
class SentenceLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void rows_data()
    {
        QTest::addColumn<Pieces>("pieces");
        QTest::addColumn<double>("maxWidth");
        QTest::addColumn<Layout>("expected");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");

        // With no pieces there is still one empty row, and its width and height are 0.
        QTest::newRow("none") << Pieces{} << 100.0 << Layout{{}} << 0.0 << 0.0;
        // The width is 30 + 4 + 30 + 4 + 30 = 98.
        QTest::newRow("fits on one line") << Pieces{piece(30), piece(30), piece(30)} << 100.0
                                          << Layout{{{0, 0}, {1, 4}, {2, 4}}} << 98.0 << 10.0;
        // 50 + 4 + 50 = 104 passes 100, so the second piece wraps. The new row is 50 + 4 + 20 = 74
        // wide, and the height is 10 + 7 + 10 = 27.
        QTest::newRow("wraps when the next passes the width")
            << Pieces{piece(50), piece(50), piece(20)} << 100.0
            << Layout{{{0, 0}}, {{1, 0}, {2, 4}}} << 74.0 << 27.0;
        QTest::newRow("exactly the width stays")
            << Pieces{piece(48), piece(48)} << 100.0 << Layout{{{0, 0}, {1, 4}}} << 100.0 << 10.0;
        // A tight piece's leading is -1. Here 60 + 4 + 36 - 1 + 5 = 104 passes 100, so the 36 and
        // its tight piece move down together, and the width stays at the first row's 60.
        QTest::newRow("a tight piece wraps with the piece before it")
            << Pieces{piece(60), piece(36), piece(5, 10, true)} << 100.0
            << Layout{{{0, 0}}, {{1, 0}, {2, -1}}} << 60.0 << 27.0;
        // 60 + 4 + 30 - 1 + 5 - 1 + 3 = 100 exactly, so everything stays on one line.
        QTest::newRow("a piece and its tight pieces that just fit stay")
            << Pieces{piece(60), piece(30), piece(5, 10, true), piece(3, 10, true)} << 100.0
            << Layout{{{0, 0}, {1, 4}, {2, -1}, {3, -1}}} << 100.0 << 10.0;
        QTest::newRow("one pixel more wraps them all")
            << Pieces{piece(60), piece(31), piece(5, 10, true), piece(3, 10, true)} << 100.0
            << Layout{{{0, 0}}, {{1, 0}, {2, -1}, {3, -1}}} << 60.0 << 27.0;
        // 98 - 1 + 5 = 102 goes past 100, yet the tight piece stays on the first line, and the
        // width shows the overflow.
        QTest::newRow("a tight piece never starts a line, even past the width")
            << Pieces{piece(98), piece(5, 10, true), piece(20)} << 100.0
            << Layout{{{0, 0}, {1, -1}}, {{2, 0}}} << 102.0 << 27.0;
        // A tight piece at the start of a line gets a leading of 0 rather than -1, so the width is
        // 5 + 4 + 20 = 29.
        QTest::newRow("a tight first piece gets no gap")
            << Pieces{piece(5, 10, true), piece(20)} << 100.0 << Layout{{{0, 0}, {1, 4}}} << 29.0
            << 10.0;
        // Three rows of height 10 give 10 + 7 + 10 + 7 + 10 = 44. The 150 piece sets the width.
        QTest::newRow("a piece wider than the width has its own line")
            << Pieces{piece(10), piece(150), piece(10)} << 100.0
            << Layout{{{0, 0}}, {{1, 0}}, {{2, 0}}} << 150.0 << 44.0;
        // 300 + 4 + 300 = 604 on one line.
        QTest::newRow("no width: one line") << Pieces{piece(300), piece(300)} << unbounded
                                            << Layout{{{0, 0}, {1, 4}}} << 604.0 << 10.0;
        // The first row is 64 wide and 20 high, and the second is 80 wide and 12 high, so the
        // height is 20 + 7 + 12 = 39 and the width is 80.
        QTest::newRow("the tallest piece sets a line's height")
            << Pieces{piece(30, 10), piece(30, 20), piece(80, 12)} << 100.0
            << Layout{{{0, 0}, {1, 4}}, {{2, 0}}} << 80.0 << 39.0;
    }
    void rows()
    {
        QFETCH(Pieces, pieces);
        QFETCH(double, maxWidth);
        QFETCH(Layout, expected);
        QFETCH(double, width);
        QFETCH(double, height);
        constexpr double spacing = 4;
        constexpr double lineSpacing = 7;
        const auto rows = FlowRows::rows(pieces, maxWidth, spacing);
        QCOMPARE(layoutOf(rows), expected);
        QCOMPARE(FlowRows::width(rows), width);
        QCOMPARE(FlowRows::height(rows, lineSpacing), height);
    }

    void words_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QList<bool>>("tight");
        QTest::newRow("empty") << QString() << QStringList{} << QList<bool>{};
        QTest::newRow("spaces only") << QStringLiteral("   ") << QStringList{} << QList<bool>{};
        // Commas and semicolons come out as tight words of their own.
        QTest::newRow("punctuation words")
            << QStringLiteral(" , and ; so") << QStringList{",", "and", ";", "so"}
            << QList<bool>{true, false, true, false};
        // ".)" is not tight, while "..." is.
        QTest::newRow("a parenthesis is not punctuation here")
            << QStringLiteral(".) ...") << QStringList{".)", "..."} << QList<bool>{false, true};
        // Only spaces split words, so tabs and line breaks stay inside them.
        QTest::newRow("tabs and line breaks stay inside")
            << QStringLiteral("a\tb c\nd") << QStringList{"a\tb", "c\nd"}
            << QList<bool>{false, false};
    }
    void words()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QFETCH(QList<bool>, tight);
        QStringList texts;
        QList<bool> tights;
        for (const Words::Word &word : Words::split(text)) {
            texts.append(word.text);
            tights.append(word.tight);
        }
        QCOMPARE(texts, words);
        QCOMPARE(tights, tight);
    }

    void sentence_data()
    {
        QTest::addColumn<Control>("control");
        QTest::addColumn<std::optional<HostCatalog>>("catalog");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<bool>>("warnings");

        Control button;
        button.type = ControlType::button;
        // A button with no action reads "does nothing yet".
        QTest::newRow("new button")
            << button << std::optional<HostCatalog>()
            << QStringList{"A", "button", ". Pressing it", "does nothing yet", "."}
            << QList<bool>{false, false, false, false, false};
        Control toggle;
        toggle.type = ControlType::toggle;
        QTest::newRow("new switch") << toggle << std::optional<HostCatalog>()
                                    << QStringList{"A",
                                                   "switch",
                                                   ". Turning it on",
                                                   "does nothing yet",
                                                   ". Turning it off",
                                                   "does nothing yet",
                                                   ". It shows on while",
                                                   "an app is running",
                                                   "."}
                                    << QList<bool>(9, false);
        Control opener = button;
        Action app;
        app.type = Action::Kind::app;
        app.target = QStringLiteral("Zephyr");
        opener.action = app;
        // The warning is set only on the piece naming an app that is missing from the catalog.
        QTest::newRow("an app the host lacks warns")
            << opener << std::optional(catalogWithApps({"Files"}))
            << QStringList{"A", "button", ". Pressing it", "opens Zephyr", "."}
            << QList<bool>{false, false, false, true, false};
        QTest::newRow("no catalog, no warning")
            << opener << std::optional<HostCatalog>()
            << QStringList{"A", "button", ". Pressing it", "opens Zephyr", "."}
            << QList<bool>(5, false);
        QTest::newRow("uptime preset without host info")
            << readout(ValuePreset::uptime().command()) << std::optional<HostCatalog>()
            << QStringList{"A",
                           "readout",
                           ". It shows",
                           "how long the host has been up",
                           ", refreshed",
                           "every 5 seconds",
                           "."}
            << QList<bool>(7, false);
        // The two lines, 20 + 1 + 21 = 42 characters in all, are shown whole with the line break
        // read as a space. An interval of 60 reads "every minute".
        QTest::newRow("two-line command, 42 characters whole")
            << readout(QStringLiteral("echo aaaaaaaaaaaaaaa\necho bbbbbbbbbbbbbbbb"), 60)
            << std::optional<HostCatalog>()
            << QStringList{"A",
                           "readout",
                           ". It shows",
                           "the output of echo aaaaaaaaaaaaaaa echo bbbbbbbbbbbbbbbb",
                           ", refreshed",
                           "every minute",
                           "."}
            << QList<bool>(7, false);
        // 43 characters are cut to 40 plus an ellipsis.
        QTest::newRow("43 characters are cut")
            << readout(QString(43, QChar(u'x'))) << std::optional<HostCatalog>()
            << QStringList{"A",
                           "readout",
                           ". It shows",
                           "the output of " + QString(40, QChar(u'x')) + QStringLiteral("\u2026"),
                           ", refreshed",
                           "every 5 seconds",
                           "."}
            << QList<bool>(7, false);
        // A command of only whitespace reads "nothing yet".
        QTest::newRow("blank command")
            << readout(QStringLiteral("  \n")) << std::optional<HostCatalog>()
            << QStringList{"A",           "readout",         ". It shows", "nothing yet",
                           ", refreshed", "every 5 seconds", "."}
            << QList<bool>(7, false);
        Control appSwitch;
        appSwitch.type = ControlType::toggle;
        appSwitch.onAction = Action::appControl(QStringLiteral("org.example.Player"),
                                                QStringLiteral("mute"), AppControlValue::on());
        appSwitch.offAction = Action::appControl(QStringLiteral("org.example.Player"),
                                                 QStringLiteral("mute"), AppControlValue::off());
        appSwitch.statusCheck =
            StatusCheck{StatusCheck::Kind::appControl, QStringLiteral("org.example.Player"),
                        std::nullopt, QStringLiteral("mute")};
        // A switch driven by another app's control reads as one short sentence and shows only the
        // last dot-separated part of the app's id.
        QTest::newRow("another app's control")
            << appSwitch << std::optional<HostCatalog>()
            << QStringList{"A", "switch", "for", "mute in Player", "."} << QList<bool>(5, false);
    }
    void sentence()
    {
        QFETCH(Control, control);
        QFETCH(std::optional<HostCatalog>, catalog);
        QFETCH(QStringList, texts);
        QFETCH(QList<bool>, warnings);
        // The copy is taken before the pieces are built and compared with the control afterwards.
        const Control before = control;
        QStringList shownTexts;
        QList<bool> shownWarnings;
        for (const ActionSentence::Piece &piece :
             ActionSentence::pieces(control, catalog, std::nullopt)) {
            shownTexts.append(piece.text);
            shownWarnings.append(piece.warning);
        }
        QCOMPARE(shownTexts, texts);
        QCOMPARE(shownWarnings, warnings);
        // Reading the sentence stores no default.
        QCOMPARE(control, before);
    }
};

QUORVEL_GUILESS_TEST_MAIN(SentenceLayoutTest)
#include "SentenceLayoutTest.moc"
