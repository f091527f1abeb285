#include "../QuorvelClientUI/EditorFixture.h"
#include "../QuorvelClientUI/EditorTestSupport.h"

#include "QuorvelClientUI/Editor/DeckEditorModel.h"
#include "QuorvelClientUI/Editor/ScriptedEditorClient.h"
#include "QuorvelEditorViews/AdvancedSection.h"
#include "QuorvelEditorViews/AppControlPicker.h"
#include "QuorvelEditorViews/Banner.h"
#include "QuorvelEditorViews/Chip.h"
#include "QuorvelEditorViews/ControlBadge.h"
#include "QuorvelEditorViews/ControlCard.h"
#include "QuorvelEditorViews/DeckEditorView.h"
#include "QuorvelEditorViews/FixedLiveStates.h"
#include "QuorvelEditorViews/Popover.h"
#include "QuorvelEditorViews/TestResultLabel.h"
#include "QuorvelEditorViews/WordLabel.h"
#include "QuorvelMark/ColourContrast.h"
#include "QuorvelWidgets/ElidedLabel.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/ProminentButton.h"
#include "QuorvelWidgets/StatusColors.h"

#include "WidgetTestMain.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "FocusMark.h"

using namespace Quorvel;
using namespace Quorvel::EditorTest;

namespace {

// An editor over a scripted link, shown as a window.
struct LooksEditor {
    explicit LooksEditor(const Deck &deck = threeActions())
        : live(true), model(client), view(model, live)
    {
        client.connectTo(QStringLiteral("Studio"), deck, true);
        view.show();
    }

    ScriptedEditorClient client;
    FixedLiveStates live;
    DeckEditorModel model;
    DeckEditorView view;
};

int channelDistance(const QColor &a, const QColor &b)
{
    return std::max(
        {qAbs(a.red() - b.red()), qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue())});
}

// The colour over base at alpha, as the painter blends it.
QColor blended(const QColor &base, const QColor &over, qreal alpha)
{
    const auto mix = [alpha](int b, int o) { return qRound(b * (1 - alpha) + o * alpha); };
    return QColor(mix(base.red(), over.red()), mix(base.green(), over.green()),
                  mix(base.blue(), over.blue()));
}

// Resizes a shown widget and lets its layouts, and the heights that follow from widths, settle.
void resizeWidth(QWidget &widget, int width)
{
    widget.resize(width, widget.height());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

QString geometryText(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// Whether the widget's rectangle shows ink: a pixel of the window's text colour, more or less.
bool showsInk(QWidget &window, const QRect &rect)
{
    const QImage drawn = window.grab().toImage();
    const QColor background = window.palette().color(QPalette::Window);
    // Far enough from the background that only drawn text reaches it, not a tint.
    constexpr int inkDistance = 96;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (drawn.rect().contains(x, y) &&
                channelDistance(drawn.pixelColor(x, y), background) > inkDistance)
                return true;
        }
    }
    return false;
}

// The colour of a symbol's strongest pixel: the one furthest from the corner's.
QColor strongestInk(QWidget &symbol)
{
    const QImage drawn = symbol.grab().toImage();
    const QColor background = drawn.pixelColor(0, 0);
    QColor strongest = background;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor pixel = drawn.pixelColor(x, y);
            if (channelDistance(pixel, background) > channelDistance(strongest, background))
                strongest = pixel;
        }
    }
    return strongest;
}

// A column "dark" with a row for each kind of palette.
void lightAndDark()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// The desktop's palette, light or dark, for as long as it lives; the standard one afterwards.
struct DesktopPalette {
    explicit DesktopPalette(bool dark) { QApplication::setPalette(FocusMark::breezePalette(dark)); }
    ~DesktopPalette() { QApplication::setPalette(QApplication::style()->standardPalette()); }
    DesktopPalette(const DesktopPalette &) = delete;
    DesktopPalette &operator=(const DesktopPalette &) = delete;
};

} // namespace

// The editor's colours and emphasis: badges, banners, result lines, the leading buttons and the
// help of the card's menu.
class EditorLooksTest : public QObject {
    Q_OBJECT

private slots:
    void badgeSymbolIsInItsTypesColour_data()
    {
        QTest::addColumn<ControlType>("type");
        QTest::addColumn<StatusTone>("tone");
        QTest::newRow("button") << ControlType::button << StatusTone::purple;
        QTest::newRow("switch") << ControlType::toggle << StatusTone::blue;
        QTest::newRow("readout") << ControlType::metric << StatusTone::orange;
    }
    void badgeSymbolIsInItsTypesColour()
    {
        QFETCH(ControlType, type);
        QFETCH(StatusTone, tone);
        constexpr int size = 60;
        ControlBadge badge(QStringLiteral("speaker.wave.2"), type, size);
        const QImage drawn = badge.grab().toImage();
        const QColor background = drawn.pixelColor(size / 2, 2);
        // The symbol's strongest pixel: the one furthest from the badge's tint.
        QColor strongest = background;
        for (int y = size / 4; y < size * 3 / 4; ++y) {
            for (int x = size / 4; x < size * 3 / 4; ++x) {
                const QColor pixel = drawn.pixelColor(x, y);
                if (channelDistance(pixel, background) > channelDistance(strongest, background))
                    strongest = pixel;
            }
        }
        const QColor expected = statusColor(tone, badge.palette());
        QVERIFY2(channelDistance(strongest, expected) < 40,
                 qPrintable(strongest.name() + " for " + expected.name()));
    }

    void badgeSymbolReadsOnItsTint_data()
    {
        QTest::addColumn<ControlType>("type");
        QTest::addColumn<bool>("dark");
        // What the badge sits on: the window, or a card the style fills in a colour of its own
        // (a focused one, under a dark palette, in a mix of the accent and the button).
        QTest::addColumn<QColor>("under");
        // A filled drawing, and a theme's thin outline drawn smaller than its design, whose
        // strongest pixel is never quite opaque.
        QTest::addColumn<QString>("symbol");
        for (const bool dark : {false, true}) {
            const QColor window = FocusMark::breezePalette(dark).color(QPalette::Window);
            const QColor card = dark ? QColor(0x40, 0x4d, 0x5b) : QColor(0xd6, 0xe9, 0xf5);
            const char *scheme = dark ? "dark" : "light";
            for (const auto &[name, type] : {std::pair{"button", ControlType::button},
                                             std::pair{"switch", ControlType::toggle},
                                             std::pair{"readout", ControlType::metric}}) {
                for (const char *symbol : {"fan", "power.circle"}) {
                    QTest::addRow("%s %s %s on the window", name, symbol, scheme)
                        << type << dark << window << QString::fromLatin1(symbol);
                    QTest::addRow("%s %s %s on a card", name, symbol, scheme)
                        << type << dark << card << QString::fromLatin1(symbol);
                }
            }
        }
    }
    // The symbol stands out from the tint around it at least 3:1, as any mark that is not text.
    void badgeSymbolReadsOnItsTint()
    {
        QFETCH(ControlType, type);
        QFETCH(bool, dark);
        QFETCH(QColor, under);
        QFETCH(QString, symbol);
        constexpr int size = 36;
        // The card's fill stands in its base colour; the badge keeps the window's.
        QPalette palette = FocusMark::breezePalette(dark);
        palette.setColor(QPalette::Base, under);
        QWidget card;
        card.setPalette(palette);
        card.setBackgroundRole(QPalette::Base);
        card.setAutoFillBackground(true);
        card.resize(size, size);
        new ControlBadge(symbol, type, size, &card);
        const QImage drawn = card.grab().toImage();
        // The tint, beside the symbol in the badge's middle.
        const QColor tint = drawn.pixelColor(size / 2, 3);
        qreal strongest = 1;
        for (int y = size / 4; y < size * 3 / 4; ++y) {
            for (int x = size / 4; x < size * 3 / 4; ++x)
                strongest =
                    std::max(strongest, ColourContrast::ratio(drawn.pixelColor(x, y), tint));
        }
        QVERIFY2(strongest >= 3, qPrintable(QStringLiteral("%1:1 on %2 over %3")
                                                .arg(strongest, 0, 'f', 2)
                                                .arg(tint.name(), under.name())));
    }

    // The banner about the host's change is yellow at 15 %, over the window.
    void hostChangedBannerIsYellow()
    {
        LooksEditor editor;
        Control lamp = editor.model.items().at(0).control;
        lamp.title = QStringLiteral("Desk Lamp");
        editor.model.setControl(editor.model.items().at(0).id, lamp);
        editor.client.setDeck(withTitle(threeActions(), 1, QStringLiteral("Ceiling Fan")));
        auto *banner = editor.view.findChild<Banner *>(QStringLiteral("hostChangedBanner"));
        QVERIFY(banner);
        QTRY_VERIFY(banner->isVisible());
        const QImage drawn =
            editor.view.grab(QRect(banner->mapTo(&editor.view, QPoint(0, 0)), banner->size()))
                .toImage();
        const QColor fill = drawn.pixelColor(drawn.width() / 2, 2);
        // Over the window it sits on: the banner's own window colour is its fill.
        const QPalette palette = editor.view.palette();
        const QColor expected =
            blended(palette.color(QPalette::Window), statusFill(StatusTone::yellow, palette), 0.15);
        QVERIFY2(channelDistance(fill, expected) <= 3,
                 qPrintable(fill.name() + " for " + expected.name()));
    }

    void resultLineTakesEachOutcomesColour_data()
    {
        QTest::addColumn<ClientTestOutcome>("before");
        QTest::addColumn<ClientTestOutcome>("after");
        QTest::addColumn<StatusTone>("tone");
        const ClientTestOutcome value = ClientTestOutcome::statusCheck(std::nullopt, "71G");
        QTest::newRow("empty failure, then a value")
            << ClientTestOutcome::failed(QString()) << value << StatusTone::secondary;
        QTest::newRow("failure, then off")
            << ClientTestOutcome::failed("No answer from the host.")
            << ClientTestOutcome::statusCheck(false, "0.09") << StatusTone::secondary;
        QTest::newRow("value, then failure")
            << value << ClientTestOutcome::failed("nope") << StatusTone::red;
        QTest::newRow("value, then on")
            << value << ClientTestOutcome::statusCheck(true, "50%") << StatusTone::green;
    }
    // A readout's value reads in the secondary colour, whatever the line showed before.
    void resultLineTakesEachOutcomesColour()
    {
        QFETCH(ClientTestOutcome, before);
        QFETCH(ClientTestOutcome, after);
        QFETCH(StatusTone, tone);
        QWidget card;
        TestResultLabel result(before, &card);
        result.setOutcome(after);
        QCOMPARE(result.textLabel()->palette().color(QPalette::WindowText),
                 statusColor(tone, card.palette()));
    }

    // Add Action and Save lead the window: they carry its accent while they can be pressed.
    void addActionAndSaveAreProminent()
    {
        LooksEditor editor;
        Control lamp = editor.model.items().at(0).control;
        lamp.title = QStringLiteral("Desk Lamp");
        editor.model.setControl(editor.model.items().at(0).id, lamp);
        const QPalette window = editor.view.palette();
        // The button paints the accent itself, as dark as its lettering needs to read.
        const QColor accent = window.color(QPalette::Active, QPalette::Highlight);
        for (QPushButton *button : {editor.view.addButton(), editor.view.saveButton()}) {
            QVERIFY(button->isEnabled());
            QVERIFY(qobject_cast<ProminentButton *>(button));
            const ProminentButton::Colours colours = ProminentButton::colours(button->palette());
            QVERIFY(qAbs(colours.fill.hsvHue() - accent.hsvHue()) <= 2);
            QCOMPARE(colours.lettering, window.color(QPalette::Active, QPalette::HighlightedText));
        }
    }

    // A popover hung from near the screen's bottom opens upward enough to be seen whole, and
    // keeps to the screen when its content grows while it is open.
    void popoverStaysOnTheScreen()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget window;
        window.setGeometry(area.left() + 20, area.bottom() - 80, 300, 60);
        auto *anchor = new QPushButton(QStringLiteral("Icon"), &window);
        anchor->setGeometry(10, 20, 80, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *content = new QWidget;
        content->setFixedSize(200, 120);
        auto *popover = new Popover(anchor, content);
        popover->showBy(Popover::Side::trailing);
        const auto where = [popover, &area] {
            return QStringLiteral("%1,%2 %3x%4 in %5,%6 %7x%8")
                .arg(popover->x())
                .arg(popover->y())
                .arg(popover->width())
                .arg(popover->height())
                .arg(area.x())
                .arg(area.y())
                .arg(area.width())
                .arg(area.height());
        };
        QVERIFY2(area.contains(popover->geometry()), qPrintable(where()));
        content->setFixedSize(200, 300);
        QTRY_VERIFY(popover->height() >= 300);
        QVERIFY2(area.contains(popover->geometry()), qPrintable(where()));
        popover->close();
    }

    void linkButtonsReadAsLinks_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("button");
        for (const bool dark : {false, true}) {
            for (const char *button : {"copyCommand", "editAsJSON"})
                QTest::addRow("%s, %s", dark ? "dark" : "light", button)
                    << dark << QString::fromLatin1(button);
        }
    }
    // The editing-off banner's command and the advanced section's JSON are links: the label in the
    // link colour, reading as text on what it is drawn on (the banner's tint included), with no
    // button's frame around it.
    void linkButtonsReadAsLinks()
    {
        QFETCH(bool, dark);
        QFETCH(QString, button);
        const QPalette before = QApplication::palette();
        QPalette palette = FocusMark::breezePalette(dark);
        // Breeze's own link colours, which read at under 4.5:1 on their windows.
        palette.setColor(QPalette::Link,
                         dark ? QColor(0x1d, 0x99, 0xf3) : QColor(0x29, 0x80, 0xb9));
        QApplication::setPalette(palette);
        LooksEditor editor;
        editor.client.connectTo(QStringLiteral("Studio"), threeActions(), false);
        AdvancedSection section;
        section.show();
        QWidget *window = button == QLatin1String("copyCommand")
                              ? static_cast<QWidget *>(&editor.view)
                              : &section;
        auto *link = window->findChild<QPushButton *>(button);
        QVERIFY(link);
        QTRY_VERIFY(link->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QImage drawn =
            window->grab(QRect(link->mapTo(window, QPoint(0, 0)), link->size())).toImage();
        const QColor under = drawn.pixelColor(0, drawn.height() / 2);
        QColor ink = under;
        int frame = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor pixel = drawn.pixelColor(x, y);
                if (ColourContrast::ratio(pixel, under) > ColourContrast::ratio(ink, under))
                    ink = pixel;
                const bool edge =
                    x == 0 || y == 0 || x == drawn.width() - 1 || y == drawn.height() - 1;
                if (edge && channelDistance(pixel, under) > 8)
                    ++frame;
            }
        }
        QApplication::setPalette(before);
        const qreal contrast = ColourContrast::ratio(ink, under);
        QVERIFY2(
            contrast >= 4.5,
            qPrintable(QStringLiteral("%1 on %2: %3").arg(ink.name(), under.name()).arg(contrast)));
        // Blue as the link colour, not the button text's near-black or near-white.
        QVERIFY2(ink.blue() - ink.red() > 60, qPrintable(ink.name()));
        QCOMPARE(frame, 0);
    }

    // A popover whose content shrinks while it is open (a long result replaced by a short one)
    // takes the content's new height, with a fixed width as without: its heading stays at its top.
    void popoverShrinksWithItsContent_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("content's own width") << 0;
        QTest::newRow("fixed width") << 260;
    }
    void popoverShrinksWithItsContent()
    {
        QFETCH(int, width);
        QWidget window;
        auto *anchor = new QPushButton(QStringLiteral("Status"), &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new QLabel(QStringLiteral("Status")));
        auto *result = new QLabel(QStringLiteral("Couldn't read the value. ").repeated(8));
        result->setWordWrap(true);
        column->addWidget(result);
        auto *popover = new Popover(anchor, content, width);
        popover->showBy(Popover::Side::below);
        QVERIFY(QTest::qWaitForWindowExposed(popover));
        const int tall = popover->height();
        result->setText(QStringLiteral("On"));
        QTRY_VERIFY2(popover->height() < tall, qPrintable(QString::number(popover->height())));
        const int needed = popover->layout()->hasHeightForWidth()
                               ? popover->layout()->totalHeightForWidth(popover->width())
                               : popover->layout()->totalSizeHint().height();
        QCOMPARE(popover->height(), needed);
        popover->close();
    }

    // The help of Copy Link shows on its item in the card's menu, before the submenu opens.
    void copyLinkHelpIsOnItsMenuItem()
    {
        LooksEditor editor;
        ControlCard *card = editor.view.cards().at(0);
        emit card->moreMenu()->aboutToShow();
        QVERIFY(card->moreMenu()->toolTipsVisible());
        QAction *copy = nullptr;
        for (QAction *action : card->moreMenu()->actions()) {
            if (action->text() == QStringLiteral("Copy Link"))
                copy = action;
        }
        QVERIFY(copy && copy->menu());
        QCOMPARE(copy->toolTip(),
                 QStringLiteral("A link that runs this action, for launchers and other apps"));
    }

    void appControlPickerMarksWhatCanBeUsed_data() { lightAndDark(); }
    // The app-control picker: each group's heading is semibold; a control the action can use
    // shows its symbol in the accent colour, one it can't is not marked so; an application's name
    // is in medium weight, a control's in the body's.
    void appControlPickerMarksWhatCanBeUsed()
    {
        QFETCH(bool, dark);
        const DesktopPalette desktop(dark);
        HostCatalog::AppControls player;
        player.app = QStringLiteral("a.b.Player");
        player.name = QStringLiteral("Player Pro");
        player.isRunning = true;
        const QString playback = QStringLiteral("Playback");
        player.controls = {
            {"mute", "Mute", "toggle", playback, false, std::nullopt, false},
            {"peak", "Peak", "meter", playback, true, std::nullopt, std::nullopt},
            {"skip", "Skip", "button", std::nullopt, false, std::nullopt, std::nullopt}};
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *picker = new AppControlPicker({ControlType::toggle, ControlType::button}, 250);
        layout->addWidget(picker);
        picker->setProviders({player});
        picker->setChoice(player.app, QString());
        window.resize(600, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QList<PlainLabel *> headings =
            picker->findChildren<PlainLabel *>(QStringLiteral("groupHeading"));
        QCOMPARE(headings.size(), 1);
        QCOMPARE(headings.first()->text(), playback);
        QCOMPARE(headings.first()->font().weight(), QFont::DemiBold);

        const QList<QToolButton *> items = picker->itemRows();
        QCOMPARE(items.size(), 3);
        for (QToolButton *item : items) {
            auto *symbol = item->findChild<QLabel *>(QStringLiteral("symbol"));
            QVERIFY(symbol);
            const QColor accent = statusColor(StatusTone::accent, symbol->palette());
            const QColor ink = strongestInk(*symbol);
            const bool usable = item->objectName() != QLatin1String("peak");
            QCOMPARE(item->isEnabled(), usable);
            QVERIFY2((channelDistance(ink, accent) < 40) == usable,
                     qPrintable(item->objectName() + ": " + ink.name() + " beside the accent " +
                                accent.name()));
            auto *title = item->findChild<PlainLabel *>(QStringLiteral("rowTitle"));
            QVERIFY(title);
            QCOMPARE(title->font().weight(), QFont::Normal);
        }
        const QList<QToolButton *> apps = picker->appRows();
        QCOMPARE(apps.size(), 1);
        QCOMPARE(apps.first()->findChild<PlainLabel *>(QStringLiteral("rowTitle"))->font().weight(),
                 QFont::Medium);
    }

    void appControlPickersEmptyStateIsTinted_data() { lightAndDark(); }
    // With no application offering controls, the picker says so in a rounded box tinted with the
    // secondary colour at 8 %, its title in medium weight, at least as tall as the picker.
    void appControlPickersEmptyStateIsTinted()
    {
        QFETCH(bool, dark);
        const DesktopPalette desktop(dark);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(20, 20, 20, 20);
        constexpr int height = 180;
        auto *picker = new AppControlPicker({ControlType::toggle}, height);
        picker->setHostName(QStringLiteral("Studio"));
        layout->addWidget(picker);
        window.resize(480, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto *title = picker->findChild<PlainLabel *>(QStringLiteral("emptyTitle"));
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("No apps on Studio offer their controls yet."));
        QCOMPARE(title->font().weight(), QFont::Medium);
        auto *box = picker->findChild<QWidget *>(QStringLiteral("emptyState"));
        QVERIFY(box);
        QVERIFY(box->isAncestorOf(title));
        QVERIFY(box->height() >= height);
        QCOMPARE(box->width(), picker->width());
        const QImage drawn =
            window.grab(QRect(box->mapTo(&window, QPoint(0, 0)), box->size())).toImage();
        const QPalette palette = window.palette();
        const QColor windowColour = palette.color(QPalette::Window);
        const QColor fill = drawn.pixelColor(drawn.width() / 2, 2);
        const QColor expected =
            blended(windowColour, statusFill(StatusTone::secondary, palette), 0.08);
        QVERIFY2(channelDistance(fill, expected) <= 3,
                 qPrintable(fill.name() + " for " + expected.name()));
        QVERIFY(channelDistance(fill, windowColour) > 0);
        // Rounded: its corner is the window's.
        QVERIFY2(channelDistance(drawn.pixelColor(0, 0), windowColour) <= 1,
                 qPrintable(drawn.pixelColor(0, 0).name()));
    }

    // Card widths around the one where the sentence's last chip just reaches the card's edge,
    // in pixels from it.
    void fullStopStaysWithTheLastChip_data()
    {
        QTest::addColumn<int>("offset");
        for (int offset = -3; offset <= 8; ++offset)
            QTest::addRow("%+d", offset) << offset;
    }
    // The sentence's full stop is drawn against its last chip, on that chip's line and inside
    // the card, whatever the card's width: it wraps with the chip rather than hang past the edge.
    void fullStopStaysWithTheLastChip()
    {
        QFETCH(int, offset);
        LooksEditor editor;
        const EditableControl row = editor.model.items().at(0);
        ControlCard card(editor.model, editor.live, ControlCard::Inputs{row, {}, true, false, false});
        card.resize(card.width(), card.sizeHint().height() * 2);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        auto *sentence = card.findChild<QWidget *>(QStringLiteral("sentence"));
        QVERIFY(sentence);
        Chip *last = card.chips().last();
        WordLabel *stop = sentence->findChildren<WordLabel *>().last();
        QCOMPARE(stop->text(), QStringLiteral("."));

        // Wide enough for one line: where the last chip ends then, and the card's room beside
        // the sentence.
        constexpr int roomy = 1600;
        resizeWidth(card, roomy);
        QVERIFY(qAbs(last->geometry().center().y() - stop->geometry().center().y()) <= 1);
        const int chipEnd = last->geometry().right() + 1;
        const int beside = card.width() - sentence->width();

        resizeWidth(card, chipEnd + offset + beside);
        QCOMPARE(sentence->width(), chipEnd + offset);
        const QRect chip = last->geometry();
        const QRect dot = stop->geometry();
        const QString where = geometryText(dot) + " after the chip " + geometryText(chip) + " in " +
                              geometryText(sentence->rect());
        QVERIFY2(stop->isVisible(), qPrintable(where));
        QVERIFY2(sentence->rect().contains(dot), qPrintable(where));
        QVERIFY2(card.rect().contains(QRect(stop->mapTo(&card, QPoint()), dot.size())),
                 qPrintable(where));
        QVERIFY2(stop->visibleRegion() == QRegion(stop->rect()), qPrintable(where));
        QVERIFY2(qAbs(dot.center().y() - chip.center().y()) <= 1, qPrintable(where));
        QCOMPARE(dot.left(), chip.right());
        QVERIFY2(showsInk(card, QRect(stop->mapTo(&card, QPoint()), dot.size())),
                 qPrintable(where));
        for (QWidget *piece : sentence->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            QVERIFY2(sentence->rect().contains(piece->geometry()),
                     qPrintable(geometryText(piece->geometry()) + " of " + piece->accessibleName() +
                                " in " + geometryText(sentence->rect())));
    }

    // Editor widths, from the narrowest window up.
    void longTitleEndsInEllipsisAndKeepsThePencil_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrowest") << int(DeckEditorView::minimumWidth);
        QTest::newRow("as the window opens") << 900;
        QTest::newRow("wide") << 1280;
    }
    // A title longer than the header has room for is cut at its end with "…"; its start shows,
    // and the pencil stays right after it, in the header and in sight.
    void longTitleEndsInEllipsisAndKeepsThePencil()
    {
        QFETCH(int, width);
        const QString title = QStringLiteral("Evening Broadcast and Rehearsal Room ").repeated(8);
        LooksEditor editor(threeActions(title));
        QVERIFY(QTest::qWaitForWindowExposed(&editor.view));
        resizeWidth(editor.view, width);
        QCOMPARE(editor.view.width(), width);
        QCOMPARE(editor.view.titleText(), title);

        auto *header = editor.view.findChild<QWidget *>(QStringLiteral("editorHeader"));
        QVERIFY(header);
        auto *label = editor.view.findChild<ElidedLabel *>(QStringLiteral("deckTitle"));
        auto *pencil = editor.view.findChild<QLabel *>(QStringLiteral("pencil"));
        QVERIFY(label);
        QVERIFY(pencil);
        const QString shown = label->shownText();
        QVERIFY2(shown.endsWith(QStringLiteral("\u2026")), qPrintable(shown));
        QVERIFY2(shown.size() > 1 && title.startsWith(shown.chopped(1)), qPrintable(shown));
        QCOMPARE(
            label->mapTo(header, QPoint()).x(),
            header->findChild<QWidget *>(QStringLiteral("subtitle"))->mapTo(header, QPoint()).x());

        const QRect pencilInHeader(pencil->mapTo(header, QPoint()), pencil->size());
        const QRect addInHeader = editor.view.addButton()->geometry();
        const QString where = geometryText(pencilInHeader) + " in " + geometryText(header->rect()) +
                              ", Add Action at " + geometryText(addInHeader);
        QVERIFY2(pencil->isVisible(), qPrintable(where));
        QVERIFY2(header->rect().contains(pencilInHeader), qPrintable(where));
        QVERIFY2(pencil->visibleRegion() == QRegion(pencil->rect()), qPrintable(where));
        QVERIFY2(pencilInHeader.right() < addInHeader.left(), qPrintable(where));
        QVERIFY2(
            showsInk(editor.view, QRect(pencil->mapTo(&editor.view, QPoint()), pencil->size())),
            qPrintable(where));
    }
};

QUORVEL_WIDGET_TEST_MAIN(EditorLooksTest)
#include "EditorLooksTest.moc"
