#include "QuorvelGallerySupport/GalleryRegistry.h"
#include "QuorvelGallerySupport/GallerySession.h"
#include "QuorvelWidgets/ShownText.h"

#include "DesktopPalettes.h"
#include "PageWalk.h"
#include "SettleLayouts.h"
#include "WidgetTestMain.h"

#include <QApplication>
#include <QPointer>
#include <QSet>
#include <QStyle>
#include <QTest>

#include <memory>
#include <vector>

using namespace Quorvel;

namespace {

// The pages of this run: of the gallery's pass the environment names (QUORVEL_GALLERY_PASS,
// "discovery" inside the mDNS sandbox), and of those the shard it names (QUORVEL_WALK_SHARD,
// "i/n": every n-th page from the i-th), so that a long walk runs as a few tests side by side.
QList<GalleryPage> pagesOfThisRun()
{
    const GalleryPass pass = qgetenv("QUORVEL_GALLERY_PASS") == "discovery"
                                 ? GalleryPass::withDiscovery
                                 : GalleryPass::withoutDiscovery;
    const QList<QByteArray> shard = qgetenv("QUORVEL_WALK_SHARD").split('/');
    const int index = shard.size() == 2 ? shard.at(0).toInt() : 0;
    const int count = shard.size() == 2 ? std::max(1, shard.at(1).toInt()) : 1;
    QList<GalleryPage> pages;
    int seen = 0;
    for (const GalleryPage &page : GalleryRegistry::pages()) {
        if (page.pass != pass)
            continue;
        if (seen++ % count == index)
            pages.append(page);
    }
    return pages;
}

// A fault that the walk finds and that is being mended elsewhere: the page, the text set and
// the check it fails, with what is wrong.
struct KnownFault {
    const char *page;
    const char *textSet;
    const char *check;
    const char *fault;
};

// Tagged with the item of the list of faults being mended that it is, or "not in a list" for
// what the walk found beyond that list; each row names the first fault the check reported.
const std::vector<KnownFault> knownFaults{
    // Not in a list: found once the walk drew in the palettes desktops give (Fusion's light one,
    // Breeze Dark's colours as Qt's KDE theme reads them).
    {"ControlCard-button", "ordinary dark", "contrast",
     "not in a list: a chip's words in the accent on Breeze Dark's window read at 4.26:1, and the "
     "card's \"Edit This Action as JSON…\" link at 4.49:1"},
    {"ControlCard-switch", "ordinary dark", "contrast",
     "not in a list: a chip's words in the accent on Breeze Dark's window read at 4.26:1"},
    {"ControlCard-readout", "ordinary dark", "contrast",
     "not in a list: the card's \"Edit This Action as JSON…\" link reads at 4.49:1 on its fill"},
    {"DeckEditorView-hidden-characters", "ordinary dark", "contrast",
     "not in a list: a chip's words in the accent on Breeze Dark's window read at 4.26:1"},
    {"AddActionSheet-app-switch", "ordinary light", "contrast",
     "not in a list: an app's own icon on a picked row, which the style tints in the selection's "
     "colour, reads at 1.3:1"},
    {"AddActionSheet-app-switch", "ordinary dark", "contrast",
     "not in a list: an app's own icon on a picked row, which the style tints in the selection's "
     "colour, reads at 1.8:1"},
    {"ActionPopover-open-app", "ordinary light", "contrast",
     "not in a list: an app's own icon on a picked row, which the style tints in the selection's "
     "colour, reads at 1.3:1"},
    {"ActionPopover-open-app", "ordinary dark", "contrast",
     "not in a list: an app's own icon on a picked row, which the style tints in the selection's "
     "colour, reads at 1.8:1"},
    // Not in a list: found once a symbol in a tone's colour was read by the colour most of it
    // shows; the theme's thin strokes, filled with the accent, show mostly their pale edges.
    {"AddActionSheet-app-control", "ordinary light", "contrast",
     "not in a list: a usable control's symbol in the accent reads mostly at 2.1:1 on white"},
    {"AddActionSheet-app-control", "ordinary dark", "contrast",
     "not in a list: a usable control's symbol in the accent reads mostly at 2.4:1 on the field"},
    {"MetricSourcePopover-preset", "ordinary light", "contrast",
     "not in a list: a symbol in the accent reads mostly at 2.6:1 on white"},
    {"MetricSourcePopover-preset", "ordinary dark", "contrast",
     "not in a list: a symbol in the accent reads mostly at 3.0:1 on the field"},
};

// Pages whose state runs out while they are walked (a slow action's busy row ends after two
// seconds, and the rows move as it does): their focus ring is not measured, as its pictures
// would depend on when the walk reaches each stop.
const QStringList unsteadyPages{QStringLiteral("ClientRootView-busy-rows")};

// Pages whose state is a step the user takes in an open window and that ends as its field loses
// the keys (a rename): how the window opens is walked on the window's own pages, as this state
// is never what a window opens in.
const QStringList stepsInAWindow{QStringLiteral("DeckEditorView-renaming-hidden-characters")};

// The point size of the font the pages are drawn in (QUORVEL_WALK_POINTS), or 0 for the
// platform's own. A walk at a desktop's larger font (14 points) checks only what depends on the
// size of the text: what is cut, squeezed, over each other or outside its window, as the window
// opens and at its smallest.
int walkPoints()
{
    return qEnvironmentVariableIntValue("QUORVEL_WALK_POINTS");
}

const char *knownFault(const QString &page, const QString &textSet, const QString &check)
{
    for (const KnownFault &known : knownFaults) {
        if (page == QLatin1String(known.page) && textSet == QLatin1String(known.textSet) &&
            check == QLatin1String(known.check))
            return known.fault;
    }
    return nullptr;
}

} // namespace

// Every page of the gallery (every view in each of its main states), drawn with ordinary words,
// with outside text as long as it comes and with markup in outside text, in the light and dark
// palettes desktops give, is checked for what a user would stumble on: texts cut without "…" or
// without their whole text to point at (or with a tip wider than the screen), texts squeezed to
// nothing, a failure's reason cut, texts over each other, squashed controls and parts outside the
// window at its smallest, text (disabled text too), icons and switches' boxes too faint on what
// they are drawn on, markup in outside text read as formatting, stops the keyboard reaches
// without a whole ring, Tab against the reading order, a stop whose keys go elsewhere when it is
// disabled, controls a click focuses and Tab does not, and a window that opens (or opens again)
// with the keyboard on a control the space bar would press. A page whose state comes once it is
// shown (parts that arrive later, a popover opened over it) is walked in that state. A page added
// to the gallery is walked with no code of its own.
class GalleryWalkTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Quorvel"));
        QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
        if (const int points = walkPoints(); points > 0) {
            QFont font = QApplication::font();
            font.setPointSize(points);
            QApplication::setFont(font);
        }
    }
    void cleanup() { QApplication::setPalette(QApplication::style()->standardPalette()); }

    void everyPageReads_data()
    {
        QTest::addColumn<int>("pageIndex");
        QTest::addColumn<int>("textSet");
        QTest::addColumn<bool>("dark");
        const QList<GalleryPage> pages = pagesOfThisRun();
        for (int i = 0; i < pages.size(); ++i) {
            const QByteArray name =
                (pages.at(i).view + QLatin1Char('-') + pages.at(i).state).toUtf8();
            QTest::addRow("%s, ordinary, light", name.constData())
                << i << int(GalleryTextSet::ordinary) << false;
            if (walkPoints() > 0) {
                QTest::addRow("%s, long, light", name.constData())
                    << i << int(GalleryTextSet::longest) << false;
                continue;
            }
            QTest::addRow("%s, ordinary, dark", name.constData())
                << i << int(GalleryTextSet::ordinary) << true;
            for (const GalleryTextSet set :
                 {GalleryTextSet::longest, GalleryTextSet::markup, GalleryTextSet::hidden})
                QTest::addRow("%s, %s, light", name.constData(),
                              qPrintable(GalleryText::nameOf(set)))
                    << i << int(set) << false;
        }
    }

    // The page is made in the palette it is checked in, as the program makes its windows in the
    // desktop's palette.
    void everyPageReads()
    {
        QFETCH(int, pageIndex);
        QFETCH(int, textSet);
        QFETCH(bool, dark);
        const GalleryPage page = pagesOfThisRun().at(pageIndex);
        const auto set = GalleryTextSet(textSet);
        const QString pageName = page.view + QLatin1Char('-') + page.state;
        // A page that shows no outside text looks the same with every set of words.
        if (set != GalleryTextSet::ordinary && !m_readsText.contains(pageName))
            QSKIP("The page shows no outside text");

        // The palettes desktops give, with their disabled colours.
        QApplication::setPalette(dark ? DesktopPalettes::breezeDark() : DesktopPalettes::light());
        GallerySession session(set);
        std::unique_ptr<QWidget> window(page.make(session));
        QVERIFY2(window, "The page's state was not reached");
        if (session.textWasRead())
            m_readsText.insert(pageName);
        // Shown on the (offscreen) screen, also a page the gallery lays out unseen first.
        window->hide();
        window->setAttribute(Qt::WA_DontShowOnScreen, false);
        window->adjustSize();
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), GallerySession::defaultLimitMs));
        QVERIFY2(settleLayouts(), "The layouts never settle");
        // The window the page is about: the shown one, or one that opened over it.
        QPointer<QWidget> walked = window.get();
        if (page.then) {
            walked = page.then(session, window.get());
            QVERIFY2(walked, "The page's state was not reached once shown");
            QVERIFY2(settleLayouts(), "The layouts never settle");
            QVERIFY2(walked, "The window closed before it was walked");
        }
        const QPointer<QWidget> openedOn = QApplication::focusWidget();

        const bool sizesOnly = walkPoints() > 0;
        const QString setName =
            GalleryText::nameOf(set) + (dark ? QStringLiteral(" dark") : QStringLiteral(" light")) +
            (sizesOnly ? QStringLiteral(" %1 pt").arg(walkPoints()) : QString());
        // A known fault that does not show this time passes, with a line saying so: some pages
        // reach a state that shows it only on some runs (a search that has not yet taken long),
        // and a fault mended elsewhere should leave the table without failing the walk.
        const auto check = [&](const QString &name, const QStringList &faults) {
            const char *known = knownFault(pageName, setName, name);
            if (known && faults.isEmpty()) {
                qInfo("Known fault not shown here, take it off the table once it is mended: %s",
                      known);
                return;
            }
            if (known)
                QEXPECT_FAIL("", known, Continue);
            QVERIFY2(faults.isEmpty(), qPrintable(name + QStringLiteral(":\n  ") +
                                                  faults.join(QStringLiteral("\n  "))));
        };

        if (set == GalleryTextSet::ordinary && !sizesOnly) {
            check(QStringLiteral("contrast"),
                  PageWalk::faintMarks(walked.get()) + PageWalk::faintBoxes(walked.get()));
            if (!unsteadyPages.contains(pageName))
                check(QStringLiteral("focus"), PageWalk::openRings(walked.get()));
        }
        QVERIFY2(walked, "The window closed while it was walked");
        if (dark)
            return;
        check(QStringLiteral("text fit"), TextWalk::faults(walked.get()));
        // The reason as the one rule shows it, its hidden characters written out.
        check(QStringLiteral("reason"),
              PageWalk::cutReasons(walked.get(),
                                   ShownText::withHiddenShown(GalleryText::of(set).failureReason)));
        check(QStringLiteral("overlap"), PageWalk::textsOverEachOther(walked.get()));
        if (set == GalleryTextSet::markup)
            check(QStringLiteral("markup"), PageWalk::markupShown(walked.get()));
        // Every class of character that does not show as itself, in outside text: none drawn as it
        // is, nor in a window's title, nor in a field with no note naming it.
        if (set == GalleryTextSet::hidden)
            check(QStringLiteral("hidden"),
                  PageWalk::hiddenShown(walked.get(), GalleryText::hiddenCharacters()));
        if (set == GalleryTextSet::ordinary && !sizesOnly) {
            check(QStringLiteral("reading order"),
                  FocusMark::stepsAgainstReading(walked.get(), false) +
                      FocusMark::stepsAgainstReading(walked.get(), true));
            if (!unsteadyPages.contains(pageName))
                check(QStringLiteral("busy keys"), PageWalk::busyKeyFaults(walked.get()));
            QVERIFY2(walked, "The window closed while it was walked");
        }
        // At its smallest.
        walked->resize(walked->minimumSize().expandedTo(walked->minimumSizeHint()));
        QVERIFY(settleLayouts());
        check(QStringLiteral("smallest"), PageWalk::cramped(walked.get()));
        if (set == GalleryTextSet::ordinary && !sizesOnly) {
            check(QStringLiteral("click focus"), PageWalk::clickOnly(walked.get()));
            QVERIFY2(walked, "The window closed while it was walked");
            if (!stepsInAWindow.contains(pageName))
                check(QStringLiteral("opening"),
                      PageWalk::openingFaults(walked.get(), openedOn, walked == window.get()));
        }
        window.reset();
        session.endPage();
    }

private:
    QSet<QString> m_readsText;
};

QUORVEL_WIDGET_TEST_MAIN(GalleryWalkTest)
#include "GalleryWalkTest.moc"
