/*
 * Checks the ShownText helpers that turn any text into what a view may show: line breaks folded
 * into spaces, a first line cut with an ellipsis, hidden characters found and written out as
 * <U+XXXX>, long text capped to a line's worth, hidden characters in JSON made into escapes, and
 * ampersands doubled for buttons. Each check is a data-driven pair: the _data slot adds rows of
 * input and expected output, and the matching slot fetches one row and compares. The slots share
 * no state and need no order among them.
 */
#include "QuorvelWidgets/ShownText.h"
#include "TestEntry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QTest>

using namespace Quorvel;

class ShownTextTest : public QObject {
    Q_OBJECT
private slots:
    void oneLineTurnsEveryBreakIntoASpace_data();
    void oneLineTurnsEveryBreakIntoASpace();
    void firstLineSaysWhenLinesAreLeftOut_data();
    void firstLineSaysWhenLinesAreLeftOut();
    void hiddenCharacters_data();
    void hiddenCharacters();
    void hiddenCharactersAreWrittenOut_data();
    void hiddenCharactersAreWrittenOut();
    void aOneLinePlaceShowsWhatALineHolds_data();
    void aOneLinePlaceShowsWhatALineHolds();
    void jsonShowsHiddenCharactersAsEscapes_data();
    void jsonShowsHiddenCharactersAsEscapes();
    void jsonShowsSlashesAsWritten();
    void aButtonShowsEveryAmpersand_data();
    void aButtonShowsEveryAmpersand();
};

void ShownTextTest::oneLineTurnsEveryBreakIntoASpace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no break") << "Studio Controls"
                              << "Studio Controls";
    QTest::newRow("line feed") << "Studio\nControls"
                               << "Studio Controls";
    // Only a carriage return followed by a line feed counts as one break, so the pair gives one
    // space.
    QTest::newRow("carriage return and line feed, one space") << "Studio\r\nControls"
                                                              << "Studio Controls";
    // A line feed then a carriage return is two breaks, so two spaces.
    QTest::newRow("line feed and carriage return, two spaces") << "a\n\rb"
                                                               << "a  b";
    QTest::newRow("lone carriage return") << "a\rb"
                                          << "a b";
    QTest::newRow("vertical tab") << "a\vb"
                                  << "a b";
    QTest::newRow("form feed") << "a\fb"
                               << "a b";
    QTest::newRow("next line") << QStringLiteral("a\u0085b") << "a b";
    QTest::newRow("line separator") << QStringLiteral("a\u2028b") << "a b";
    QTest::newRow("paragraph separator") << QStringLiteral("a\u2029b") << "a b";
    // Breaks at the ends are not trimmed: each still becomes a space, keeping the length.
    QTest::newRow("breaks at both ends stay as spaces") << "\nStudio\n"
                                                        << " Studio ";
    // A tab is not a line break, so it passes through unchanged.
    QTest::newRow("tab stays") << "a\tb"
                               << "a\tb";
    QTest::newRow("empty") << ""
                           << "";
}

void ShownTextTest::oneLineTurnsEveryBreakIntoASpace()
{
    QFETCH(QString, text);
    // QTEST compares the result against the current row's "shown" column without a QFETCH of its
    // own.
    QTEST(ShownText::oneLine(text), "shown");
}

void ShownTextTest::firstLineSaysWhenLinesAreLeftOut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one line") << "echo hi"
                              << "echo hi";
    // The ellipsis (U+2026) stands for every line left out.
    QTest::newRow("two lines") << "echo a\necho b"
                               << "echo a…";
    QTest::newRow("carriage return and line feed") << "echo a\r\necho b"
                                                   << "echo a…";
    QTest::newRow("line separator") << QStringLiteral("echo a\u2028echo b") << "echo a…";
    // A break with nothing after it leaves out no line, so no ellipsis is added.
    QTest::newRow("only an ending break") << "echo a\n"
                                          << "echo a";
    // Lines holding only spaces and tabs count as nothing left out either.
    QTest::newRow("only blank lines after") << "echo a\n  \n\t\n"
                                            << "echo a";
    // An empty first line with more after it shows as the ellipsis alone.
    QTest::newRow("empty first line") << "\necho b"
                                      << "…";
    QTest::newRow("empty") << ""
                           << "";
}

void ShownTextTest::firstLineSaysWhenLinesAreLeftOut()
{
    QFETCH(QString, text);
    QTEST(ShownText::firstLine(text), "shown");
}

void ShownTextTest::hiddenCharacters_data()
{
    QTest::addColumn<uint>("character");
    QTest::addColumn<bool>("hidden");
    // Rows are kept as tuples so that one loop below adds each name, code point and expectation;
    // the names are string literals, which newRow can take.
    const QList<std::tuple<const char *, uint, bool>> rows{
        {"left-to-right embedding", 0x202A, true},
        {"right-to-left embedding", 0x202B, true},
        {"pop directional formatting", 0x202C, true},
        {"left-to-right override", 0x202D, true},
        {"right-to-left override", 0x202E, true},
        {"left-to-right isolate", 0x2066, true},
        {"right-to-left isolate", 0x2067, true},
        {"first strong isolate", 0x2068, true},
        {"pop directional isolate", 0x2069, true},
        {"left-to-right mark", 0x200E, true},
        {"right-to-left mark", 0x200F, true},
        {"Arabic letter mark", 0x061C, true},
        {"zero-width space", 0x200B, true},
        {"zero-width non-joiner", 0x200C, true},
        {"zero-width joiner", 0x200D, true},
        {"word joiner", 0x2060, true},
        {"byte order mark", 0xFEFF, true},
        {"soft hyphen", 0x00AD, true},
        {"tag letter", 0xE0041, true},
        {"escape", 0x1B, true},
        {"null", 0x00, true},
        {"carriage return", 0x0D, true},
        {"delete", 0x7F, true},
        {"next line", 0x85, true},
        {"line separator", 0x2028, true},
        {"paragraph separator", 0x2029, true},
        {"tab", 0x09, false},
        {"line feed", 0x0A, false},
        {"space", 0x20, false},
        // A space other than U+0020 passes for one, yet a shell reads the words around it as one.
        {"no-break space", 0xA0, true},
        {"narrow no-break space", 0x202F, true},
        {"ideographic space", 0x3000, true},
        // Qt's text documents take U+FDD0 and U+FDD1 for frame marks and break the line there.
        {"noncharacter, Qt's frame start", 0xFDD0, true},
        {"noncharacter, Qt's frame end", 0xFDD1, true},
        {"last noncharacter of the block", 0xFDEF, true},
        {"noncharacter at the first plane's end", 0xFFFE, true},
        {"noncharacter at the last plane's end", 0x10FFFF, true},
        {"noncharacter beyond the first plane", 0x1FFFE, true},
        {"lone high half", 0xD800, true},
        {"lone low half", 0xDFFF, true},
        // Drawn as nothing without being format characters.
        {"Hangul filler", 0x3164, true},
        {"Hangul choseong filler", 0x115F, true},
        {"halfwidth Hangul filler", 0xFFA0, true},
        {"combining grapheme joiner", 0x034F, true},
        {"Khmer inherent vowel", 0x17B4, true},
        {"kept for more format characters", 0xFFF0, true},
        {"unassigned in the tag block", 0xE0000, true},
        {"variation selector beyond the first plane", 0xE0100, false},
        {"Mongolian variation selector", 0x180B, false},
        {"replacement character", 0xFFFD, false},
        {"private use", 0xE000, false},
        {"letter", 'e', false},
        {"Hebrew letter", 0x05D0, false},
        {"Arabic letter", 0x0627, false},
        {"combining acute accent", 0x0301, false},
        {"variation selector", 0xFE0F, false},
        {"emoji", 0x1F600, false},
    };
    for (const auto &[name, character, hidden] : rows)
        QTest::newRow(name) << character << hidden;
}

void ShownTextTest::hiddenCharacters()
{
    QFETCH(uint, character);
    QFETCH(bool, hidden);
    // Judged first on the bare code point, then inside a command line.
    QCOMPARE(ShownText::isHidden(char32_t(character)), hidden);
    // QChar::fromUcs4 gives one UTF-16 unit in the first plane and a surrogate pair beyond it, so
    // holdsHidden must read a pair as one character, as the tag letter and emoji rows need.
    const QString text = QStringLiteral("echo ") +
                         QStringView(QChar::fromUcs4(char32_t(character))).toString() +
                         QStringLiteral("x");
    QCOMPARE(ShownText::holdsHidden(text), hidden);
}

void ShownTextTest::hiddenCharactersAreWrittenOut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nothing hidden") << "echo evil"
                                    << "echo evil";
    // Written out, the override no longer reverses what follows, so the text reads in the order it
    // is stored.
    QTest::newRow("override reads in stored order")
        << QStringLiteral("echo \u202Elive\u202C") << "echo <U+202E>live<U+202C>";
    QTest::newRow("isolate") << QStringLiteral("a\u2067b\u2069") << "a<U+2067>b<U+2069>";
    QTest::newRow("zero-width space in a word")
        << QStringLiteral("r\u200Bm -rf") << "r<U+200B>m -rf";
    // Code points past U+FFFF get five hex digits, so the form is not fixed at four.
    QTest::newRow("tag beyond the first plane") << QStringLiteral("a\U000E0041") << "a<U+E0041>";
    // The escape shows as <U+001B>: at least four digits, zero-padded.
    QTest::newRow("escape") << QStringLiteral("printf '\u001B[2J'") << "printf '<U+001B>[2J'";
    QTest::newRow("noncharacters")
        << QStringLiteral(": ab\uFDD0cd\u202Eef\uFFFE") << ": ab<U+FDD0>cd<U+202E>ef<U+FFFE>";
    QTest::newRow("noncharacter beyond the first plane")
        << QStringLiteral("a\U0001FFFFb") << "a<U+1FFFF>b";
    // Unpaired surrogate halves are written out one by one, each under its own code unit.
    QTest::newRow("lone halves, each as itself")
        << QStringLiteral("Read") + QChar(0xD800) + QStringLiteral("out") + QChar(0xDC00)
        << "Read<U+D800>out<U+DC00>";
    // A valid pair stays as one visible emoji while the Hangul filler after it is written out.
    QTest::newRow("a pair is one character")
        << QStringLiteral("a\U0001F600\u3164") << QStringLiteral("a\U0001F600<U+3164>");
    // The carriage return is written out but the line feed is kept, so the text still breaks where
    // it did.
    QTest::newRow("carriage return") << "ls\r\n"
                                     << "ls<U+000D>\n";
    QTest::newRow("lines and tabs stay") << "a\n\tb"
                                         << "a\n\tb";
    QTest::newRow("other scripts stay") << QStringLiteral("echo \u05E9\u05DC\u05D5\u05DD")
                                        << QStringLiteral("echo \u05E9\u05DC\u05D5\u05DD");
    QTest::newRow("emoji stays") << QStringLiteral("say \U0001F600")
                                 << QStringLiteral("say \U0001F600");
}

void ShownTextTest::hiddenCharactersAreWrittenOut()
{
    QFETCH(QString, text);
    QTEST(ShownText::withHiddenShown(text), "shown");
}

// A host may send a title of a megabyte: a row measured and elided it whole at every layout and
// paint, a second a row. A one-line place gets the start a line holds.
void ShownTextTest::aOneLinePlaceShowsWhatALineHolds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // Exactly longestOneLine characters, the most a one-line place holds.
    const QString line(ShownText::longestOneLine, u'a');
    const QChar ellipsis(0x2026);
    QTest::newRow("a line's worth stays") << line << line;
    // Longer text keeps longestOneLine - 1 characters plus the ellipsis, so the result is still
    // longestOneLine long.
    QTest::newRow("a megabyte") << QString(1024 * 1024, u'a') << line.chopped(1) + ellipsis;
    // The emoji takes two UTF-16 units at positions longestOneLine - 2 and - 1; cutting after
    // longestOneLine - 1 units would split it, so the cut falls before it.
    QTest::newRow("no pair split at the cut")
        << line.left(ShownText::longestOneLine - 2) + QStringLiteral("😀") + line
        << line.left(ShownText::longestOneLine - 2) + ellipsis;
    // Each written-out zero-width space is eight characters, so longestOneLine / 8 of them fill
    // the line and one character is dropped for the ellipsis: the cap applies to the written-out
    // text, not to the input.
    QTest::newRow("hidden characters written out within the line")
        << QString(ShownText::longestOneLine, QChar(0x200B))
        << QStringLiteral("<U+200B>").repeated(ShownText::longestOneLine / 8).chopped(1) +
               ellipsis;
}

void ShownTextTest::aOneLinePlaceShowsWhatALineHolds()
{
    QFETCH(QString, text);
    QTEST(ShownText::oneLineShown(text), "shown");
}

// The JSON views: what can't be seen, or would reorder what is around it, inside a string is an
// escape, and the text still reads as the same value.
void ShownTextTest::jsonShowsHiddenCharactersAsEscapes_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "Say Hello"
                           << "Say Hello";
    QTest::newRow("no-break space") << QStringLiteral("Say\u00A0Hello") << "Say\\u00a0Hello";
    QTest::newRow("narrow no-break space") << QStringLiteral("9\u202Fam") << "9\\u202fam";
    QTest::newRow("line separator") << QStringLiteral("ls\u2028x") << "ls\\u2028x";
    QTest::newRow("paragraph separator") << QStringLiteral("a\u2029b") << "a\\u2029b";
    QTest::newRow("override reads in stored order")
        << QStringLiteral("A\u202Eevil\u202CB") << "A\\u202eevil\\u202cB";
    QTest::newRow("isolate and mark")
        << QStringLiteral("\u2067a\u2069\u200F") << "\\u2067a\\u2069\\u200f";
    QTest::newRow("zero-width characters")
        << QStringLiteral("r\u200Bm\u200D\uFEFF") << "r\\u200bm\\u200d\\ufeff";
    QTest::newRow("soft hyphen") << QStringLiteral("a\u00ADb") << "a\\u00adb";
    QTest::newRow("delete and next line")
        << QStringLiteral("a\u007Fb\u0085c") << "a\\u007fb\\u0085c";
    QTest::newRow("tag beyond the first plane")
        << QStringLiteral("a\U000E0041") << "a\\udb40\\udc41";
    QTest::newRow("noncharacters") << QStringLiteral("ab\uFDD0cd\uFFFE") << "ab\\ufdd0cd\\ufffe";
    QTest::newRow("Hangul filler") << QStringLiteral("a\u3164b") << "a\\u3164b";
    QTest::newRow("controls keep the writer's escapes")
        << QStringLiteral("a\u001B[0m\tb\r\n") << "a\\u001b[0m\\tb\\r\\n";
    // An escaped backslash right before a hidden character must not be taken for the start of an
    // escape.
    QTest::newRow("quotes and backslashes")
        << QStringLiteral("say \"\u00A0\" \\\u00A0") << "say \\\"\\u00a0\\\" \\\\\\u00a0";
    QTest::newRow("other scripts and emoji stay")
        << QStringLiteral("\u05E9\u05DC\u05D5\u05DD \U0001F600")
        << QStringLiteral("\u05E9\u05DC\u05D5\u05DD \U0001F600");
}

void ShownTextTest::jsonShowsHiddenCharactersAsEscapes()
{
    QFETCH(QString, value);
    QFETCH(QString, shown);
    // The value is both key and member value, so escaping is checked in both places; Indented
    // output gives the fixed four-space layout expected below.
    const QString json = QString::fromUtf8(
        QJsonDocument(QJsonObject{{value, value}}).toJson(QJsonDocument::Indented));
    const QString escaped = ShownText::jsonWithHiddenEscaped(json);
    QCOMPARE(escaped, QStringLiteral("{\n    \"%1\": \"%1\"\n}\n").arg(shown));
    // After escaping, nothing hidden is left in the text.
    QVERIFY(!ShownText::holdsHidden(escaped));
    QJsonParseError error;
    // Parsing the escaped text back must give the same object: the escapes change only how it
    // looks.
    const QJsonDocument read = QJsonDocument::fromJson(escaped.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(read.object(), (QJsonObject{{value, value}}));
}

// The files and the link escape every "/"; a JSON view shows a path as a person writes it, and
// an escaped backslash before it stays one.
void ShownTextTest::jsonShowsSlashesAsWritten()
{
    // Raw string: "\/" is an escaped slash, "\\\/x" an escaped backslash then an escaped slash,
    // and the last "\\" an escaped backslash before the closing quote.
    const QString json = QStringLiteral(R"({"a\/b": "\/usr\/bin \\\/x \\"})");
    // Slashes lose their escape, while both escaped backslashes stay, so the final quote still
    // closes the string.
    QCOMPARE(ShownText::jsonWithHiddenEscaped(json),
             QStringLiteral(R"({"a/b": "/usr/bin \\/x \\"})"));
    // Parsed, the two texts hold the same document.
    QCOMPARE(QJsonDocument::fromJson(ShownText::jsonWithHiddenEscaped(json).toUtf8()),
             QJsonDocument::fromJson(json.toUtf8()));
}

void ShownTextTest::aButtonShowsEveryAmpersand_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("in a word") << "AT&T";
    // An HTML entity stays literal text; only its ampersand is doubled.
    QTest::newRow("an escape, as typed") << "<b>B</b>&amp;<i>i</i>";
    // Each ampersand of a doubled pair is doubled again, giving four.
    QTest::newRow("doubled") << "Rock && Roll";
    QTest::newRow("at the end") << "Studio &";
    QTest::newRow("none") << "Studio";
}

// Outside text on a button marks no shortcut letter, and reads as it was written once the
// button has taken its marks out.
void ShownTextTest::aButtonShowsEveryAmpersand()
{
    QFETCH(QString, name);
    const QString label = ShownText::forButton(QStringLiteral("Save to ") + name);
    // QKeySequence::mnemonic finds a shortcut only at a lone ampersand, so an empty result shows
    // every ampersand was doubled.
    QVERIFY(QKeySequence::mnemonic(label).isEmpty());
    QString read = label;
    // Undoing the doubling must give back the input, so the helper changed nothing else.
    read.replace(QStringLiteral("&&"), QStringLiteral("&"));
    QCOMPARE(read, QStringLiteral("Save to ") + name);
}

// These helpers need no widgets, so the test runs without a widget application.
QUORVEL_APPLESS_TEST_MAIN(ShownTextTest)
#include "ShownTextTest.moc"
