#include "QuorvelWidgets/StatusColors.h"
#include "QuorvelMark/ColourContrast.h"
#include "QuorvelWidgets/ReadablePalette.h"

#include "FocusMark.h"
#include "WidgetTestMain.h"

#include <QTest>

using namespace Quorvel;

// The colours that carry meaning, read as text wherever the views letter words or draw symbols in
// them: in Breeze's light and dark schemes, as the program keeps them (ReadablePalette).
class StatusColorsTest : public QObject {
    Q_OBJECT
private slots:
    void tonesReadAsText_data();
    void tonesReadAsText();
};

void StatusColorsTest::tonesReadAsText_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<StatusTone>("tone");
    // Whether the tone's own colour already reads, and so is kept as it is.
    QTest::addColumn<bool>("kept");
    const struct {
        const char *name;
        StatusTone tone;
        bool keptLight;
        bool keptDark;
    } tones[] = {
        {"green", StatusTone::green, false, true},
        {"orange", StatusTone::orange, false, true},
        {"red", StatusTone::red, false, true},
        {"purple", StatusTone::purple, true, true},
        {"blue", StatusTone::blue, false, true},
        {"yellow", StatusTone::yellow, false, true},
        {"gray", StatusTone::gray, false, true},
        {"secondary", StatusTone::secondary, true, true},
        {"tertiary", StatusTone::tertiary, false, true},
        // The accent is the selection's colour, made darker so the selection's text reads on it.
        {"accent", StatusTone::accent, false, false},
    };
    for (const auto &row : tones) {
        QTest::addRow("light, %s", row.name) << false << row.tone << row.keptLight;
        QTest::addRow("dark, %s", row.name) << true << row.tone << row.keptDark;
    }
}

// Each tone stands apart from the window and the fields as any text must, in its own hue, and
// only as far as it needs: where its colour already reads it is kept, otherwise it is shaded to
// just past the goal.
void StatusColorsTest::tonesReadAsText()
{
    QFETCH(bool, dark);
    QFETCH(StatusTone, tone);
    QFETCH(bool, kept);
    const QPalette palette = ReadablePalette::withReadableSelections(
        ReadablePalette::withReadableLinks(FocusMark::breezePalette(dark)));
    const QColor colour = statusColor(tone, palette);
    qreal nearest = 21;
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base}) {
        const QColor background = palette.color(role);
        const qreal ratio =
            ColourContrast::ratio(ReadablePalette::shownOver(colour, background), background);
        QVERIFY2(ratio >= ReadablePalette::textContrast,
                 qPrintable(QStringLiteral("%1 on %2 at %3:1")
                                .arg(colour.name(QColor::HexArgb), background.name())
                                .arg(ratio, 0, 'f', 2)));
        nearest = std::min(nearest, ratio);
    }
    if (isColourTone(tone)) {
        const QColor own = statusFill(tone, palette);
        QVERIFY(qAbs(colour.hslHue() - own.hslHue()) <= 2);
        if (kept)
            QCOMPARE(colour, own);
    } else {
        // Still quieter than the text itself.
        QVERIFY(colour.alphaF() < 1);
    }
    if (!kept)
        QVERIFY2(nearest < 5, qPrintable(QStringLiteral("%1 at %2:1, further than it needs")
                                             .arg(colour.name(QColor::HexArgb))
                                             .arg(nearest, 0, 'f', 2)));
}

QUORVEL_WIDGET_TEST_MAIN(StatusColorsTest)
#include "StatusColorsTest.moc"
