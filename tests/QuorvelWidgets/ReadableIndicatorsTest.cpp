#include "QuorvelWidgets/WrappingCheckBox.h"

#include "DesktopPalettes.h"
#include "PageWalk.h"
#include "WidgetTestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Quorvel;

// A switch (a check box) stands out from the window it lies on in every palette, checked or not,
// enabled or not: an unchecked switch is its box's edge alone, which the styles draw in a shade
// of the window (1.2:1 in Breeze Dark's colours, 1.9:1 on Fusion's light window).
class ReadableIndicatorsTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QApplication::setPalette(QApplication::style()->standardPalette()); }

    void everyBoxStandsOut_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<bool>("wrapping");
        const QList<std::pair<const char *, QPalette>> palettes{
            {"light", DesktopPalettes::light()},
            {"Breeze Dark's colours", DesktopPalettes::breezeDark()},
            {"qt6ct's darker", DesktopPalettes::qt6ctDarker()}};
        for (const auto &[name, palette] : palettes) {
            QTest::addRow("%s, one line", name) << palette << false;
            QTest::addRow("%s, a wrapped sentence", name) << palette << true;
        }
    }

    void everyBoxStandsOut()
    {
        QFETCH(QPalette, palette);
        QFETCH(bool, wrapping);
        QApplication::setPalette(palette);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        const auto make = [&](const QString &text) -> QCheckBox * {
            auto *box =
                wrapping ? new WrappingCheckBox(text, &window) : new QCheckBox(text, &window);
            layout->addWidget(box);
            return box;
        };
        make(QStringLiteral("Keep this computer awake"));
        make(QStringLiteral("Start Quorvel at login"))->setChecked(true);
        make(QStringLiteral("Allow editing actions from other devices"))->setEnabled(false);
        QCheckBox *checkedOff = make(QStringLiteral("Check for updates"));
        checkedOff->setChecked(true);
        checkedOff->setEnabled(false);
        window.resize(wrapping ? 160 : 320, window.sizeHint().height() * 2);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QStringList faint = PageWalk::faintBoxes(&window);
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(u'\n')));
    }
};

QUORVEL_WIDGET_TEST_MAIN(ReadableIndicatorsTest)
#include "ReadableIndicatorsTest.moc"
