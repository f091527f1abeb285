#include "QuorvelWidgets/ReadablePalette.h"
#include "QuorvelMark/ColourContrast.h"
#include "QuorvelWidgets/LineField.h"
#include "QuorvelWidgets/PlainTextField.h"

#include "DesktopPalettes.h"
#include "WidgetTestMain.h"

#include <QApplication>
#include <QStyle>
#include <QTest>

#include <memory>

using namespace Quorvel;

namespace {

// Breeze Dark's colours over the style's own palette, as a desktop's dark scheme that names no
// placeholder colour leaves it: the placeholder is still the light palette's.
QPalette darkScheme()
{
    QPalette palette = QApplication::style()->standardPalette();
    const QColor text(0xfc, 0xfc, 0xfc);
    palette.setColor(QPalette::Window, QColor(0x20, 0x23, 0x26));
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(0x14, 0x16, 0x18));
    palette.setColor(QPalette::Text, text);
    return palette;
}

// A colour as it shows over the field: a placeholder is often the text at half opacity.
QColor over(const QColor &colour, const QColor &under)
{
    const qreal alpha = colour.alphaF();
    return QColor::fromRgbF(float(colour.redF() * alpha + under.redF() * (1 - alpha)),
                            float(colour.greenF() * alpha + under.greenF() * (1 - alpha)),
                            float(colour.blueF() * alpha + under.blueF() * (1 - alpha)));
}

} // namespace

// Placeholders stay readable under whatever palette the desktop gives, for every field of the
// program: one rule kept on the application's palette.
class ReadablePaletteTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void placeholdersStandApartFromTheirField_data();
    void placeholdersStandApartFromTheirField();
    void linksReadAsText_data();
    void linksReadAsText();
    void selectionsReadAsText_data();
    void selectionsReadAsText();
    void disabledTextReads_data();
    void disabledTextReads();

private:
    QPalette m_before;
};

void ReadablePaletteTest::initTestCase()
{
    m_before = QApplication::palette();
}

void ReadablePaletteTest::cleanupTestCase()
{
    QApplication::setPalette(m_before);
}

void ReadablePaletteTest::placeholdersStandApartFromTheirField_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<bool>("kept");
    const QPalette light = QApplication::style()->standardPalette();
    QTest::newRow("light") << light << true;
    QTest::newRow("dark, no placeholder named") << darkScheme() << false;
    QPalette black = darkScheme();
    black.setColor(QPalette::PlaceholderText, Qt::black);
    QTest::newRow("dark, black placeholder") << black << false;
    QPalette pale = light;
    pale.setColor(QPalette::PlaceholderText, QColor(0xe0, 0xe0, 0xe0));
    QTest::newRow("light, pale placeholder") << pale << false;
    QPalette readable = darkScheme();
    readable.setColor(QPalette::PlaceholderText, QColor(0xa0, 0xa0, 0xa0));
    QTest::newRow("dark, readable placeholder") << readable << true;
    // Back to light after dark: the rule follows each change.
    QTest::newRow("light again") << light << true;
}

void ReadablePaletteTest::placeholdersStandApartFromTheirField()
{
    QFETCH(QPalette, palette);
    QFETCH(bool, kept);
    QApplication::setPalette(palette);
    const QList<std::shared_ptr<QWidget>> fields{std::make_shared<LineField>(),
                                                 std::make_shared<PlainTextField>()};
    for (const std::shared_ptr<QWidget> &field : fields) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            const QPalette shown = field->palette();
            const QColor base = shown.color(group, QPalette::Base);
            const QColor placeholder = shown.color(group, QPalette::PlaceholderText);
            const qreal ratio = ColourContrast::ratio(over(placeholder, base), base);
            QVERIFY2(ratio >= ReadablePalette::placeholderContrast,
                     qPrintable(QStringLiteral("%1 on %2: %3")
                                    .arg(placeholder.name(QColor::HexArgb), base.name())
                                    .arg(ratio)));
            // Still a placeholder: fainter than what is typed.
            QVERIFY(ratio < ColourContrast::ratio(shown.color(group, QPalette::Text), base));
            if (kept)
                QCOMPARE(placeholder, palette.color(group, QPalette::PlaceholderText));
        }
    }
}

void ReadablePaletteTest::linksReadAsText_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<bool>("kept");
    QPalette light = QApplication::style()->standardPalette();
    // Breeze's link blue on its light window: 3.8:1.
    light.setColor(QPalette::Window, QColor(0xef, 0xf0, 0xf1));
    light.setColor(QPalette::Link, QColor(0x29, 0x80, 0xb9));
    QTest::newRow("light, pale link") << light << false;
    QPalette dark = darkScheme();
    QTest::newRow("dark, the light palette's blue") << dark << false;
    dark.setColor(QPalette::Link, QColor(0x5a, 0xb4, 0xff));
    QTest::newRow("dark, readable link") << dark << true;
}

// A link (a label's, a link button's) reads as text on the window and in a field, in any scheme,
// in the link's own hue.
void ReadablePaletteTest::linksReadAsText()
{
    QFETCH(QPalette, palette);
    QFETCH(bool, kept);
    QApplication::setPalette(palette);
    QWidget widget;
    const QPalette shown = widget.palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (const QPalette::ColorRole role : {QPalette::Link, QPalette::LinkVisited}) {
            const QColor link = shown.color(group, role);
            for (const QPalette::ColorRole under : {QPalette::Window, QPalette::Base}) {
                const qreal ratio = ColourContrast::ratio(link, shown.color(group, under));
                QVERIFY2(ratio >= ReadablePalette::linkContrast,
                         qPrintable(QStringLiteral("%1 on %2: %3")
                                        .arg(link.name(), shown.color(group, under).name())
                                        .arg(ratio)));
            }
            const QColor given = palette.color(group, role);
            if (kept)
                QCOMPARE(link, given);
            else
                QVERIFY(qAbs(link.hslHue() - given.hslHue()) <= 2);
        }
    }
}

void ReadablePaletteTest::selectionsReadAsText_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<bool>("kept");
    // Breeze's selection: its light blue lettered in white, at 2.4:1 in either scheme.
    const QColor breezeBlue(0x3d, 0xae, 0xe9);
    QPalette light = QApplication::style()->standardPalette();
    light.setColor(QPalette::Highlight, breezeBlue);
    light.setColor(QPalette::HighlightedText, Qt::white);
    QTest::newRow("light, Breeze's blue") << light << false;
    QPalette dark = darkScheme();
    dark.setColor(QPalette::Highlight, breezeBlue);
    dark.setColor(QPalette::HighlightedText, QColor(0xfc, 0xfc, 0xfc));
    QTest::newRow("dark, Breeze's blue") << dark << false;
    QPalette lettered = dark;
    lettered.setColor(QPalette::HighlightedText, Qt::black);
    QTest::newRow("dark, lettered in black") << lettered << true;
    QPalette deep = light;
    deep.setColor(QPalette::Highlight, QColor(0x1d, 0x5f, 0x8f));
    QTest::newRow("light, deep blue") << deep << true;
}

// A selection (a picked row, selected words in a field, a prominent button) letters its text
// readably on it, in the selection's own hue.
void ReadablePaletteTest::selectionsReadAsText()
{
    QFETCH(QPalette, palette);
    QFETCH(bool, kept);
    QApplication::setPalette(palette);
    QWidget widget;
    const QPalette shown = widget.palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor selection = shown.color(group, QPalette::Highlight);
        const QColor text = shown.color(group, QPalette::HighlightedText);
        const qreal ratio = ColourContrast::ratio(text, selection);
        QVERIFY2(ratio >= ReadablePalette::textContrast,
                 qPrintable(
                     QStringLiteral("%1 on %2: %3").arg(text.name(), selection.name()).arg(ratio)));
        const QColor given = palette.color(group, QPalette::Highlight);
        QCOMPARE(text, palette.color(group, QPalette::HighlightedText));
        if (kept)
            QCOMPARE(selection, given);
        else
            QVERIFY(qAbs(selection.hslHue() - given.hslHue()) <= 2);
    }
}

void ReadablePaletteTest::disabledTextReads_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<bool>("kept");
    QTest::newRow("light, Fusion's #bebebe") << DesktopPalettes::light() << false;
    QTest::newRow("Breeze Dark's colours, #626c76") << DesktopPalettes::breezeDark() << false;
    QTest::newRow("qt6ct's darker, #808080") << DesktopPalettes::qt6ctDarker() << false;
    QPalette readable = DesktopPalettes::light();
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        readable.setColor(QPalette::Disabled, role, QColor(0x70, 0x70, 0x70));
    QTest::newRow("light, readable grey") << readable << true;
}

// Disabled text (a label's, a field's, a button's and a field's hint) reads at 3:1 on everything
// a disabled control lies on: its own disabled colours and the enabled window round it. It stays
// fainter than the text that can be acted on.
void ReadablePaletteTest::disabledTextReads()
{
    QFETCH(QPalette, palette);
    QFETCH(bool, kept);
    QApplication::setPalette(palette);
    QWidget widget;
    const QPalette shown = widget.palette();
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText}) {
        const QColor text = shown.color(QPalette::Disabled, role);
        for (const QPalette::ColorGroup group : {QPalette::Disabled, QPalette::Active}) {
            for (const QPalette::ColorRole under :
                 {QPalette::Window, QPalette::Base, QPalette::Button}) {
                const QColor background = shown.color(group, under);
                const qreal ratio = ColourContrast::ratio(over(text, background), background);
                QVERIFY2(ratio >= ReadablePalette::disabledContrast,
                         qPrintable(QStringLiteral("%1 on %2: %3")
                                        .arg(text.name(QColor::HexArgb), background.name())
                                        .arg(ratio)));
            }
        }
        const QColor window = shown.color(QPalette::Active, QPalette::Window);
        QVERIFY(ColourContrast::ratio(over(text, window), window) <
                ColourContrast::ratio(shown.color(QPalette::Active, QPalette::WindowText), window));
        if (kept)
            QCOMPARE(text, palette.color(QPalette::Disabled, role));
    }
}

QUORVEL_WIDGET_TEST_MAIN(ReadablePaletteTest)
#include "ReadablePaletteTest.moc"
