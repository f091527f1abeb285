// The deck editor at 200, 1,000, 5,000 and 11,000 actions, each figure beside its floor (the same
// work done the cheapest way, measured in the same run) and the build compared:
//  - shown: from making the editor until it is shown with the cards in sight ready; goal 150 ms;
//    floor: as many bare cards as the editor made for it (the same widgets, made at once in a
//    plain scrolled column, without the program's rules);
//  - a card reached by scroll: from the scroll bar taken to the middle of the deck until the card
//    there is ready and drawn; goal 50 ms; floor: as many bare cards as the editor made for it,
//    added to a shown plain column and scrolled to;
//  - a card reached by Tab: from Tab on a card's last stop at the foot of the view until the next
//    card's first stop holds the keys in sight; goal 50 ms; floor: the same Tab between bare cards
//    in a plain scrolled column;
//  - one character typed into the title of a card in the middle of the deck until the card shows
//    it; goal one frame, 16 ms; floor: one typed into a plain field; and no other card made again;
//  - memory: the heap the deck's data takes (the link's copy and the editor's working copy with
//    what it keeps of each row: its problems), and beside it the heap the editor's view takes
//    once shown, and after a scroll through the whole deck; goal: what is in sight plus at most
//    100 bytes a row (its place); floor: the bare cards;
//  - scrolled to the end right after opening: how often the first card in sight moves and
//    whether the last card is shown whole.
// "Ready": the card is made and shows its controls (the build before made every card at once,
// empty, and built each when it came near the view or while the editor waited: ready there is
// built).

#include "EditorBench.h"

#include "BenchSupport.h"

#include "QuorvelClientUI/Editor/DeckEditorModel.h"
#include "QuorvelClientUI/Editor/ScriptedEditorClient.h"
#include "QuorvelEditorViews/Chip.h"
#include "QuorvelEditorViews/ControlCard.h"
#include "QuorvelEditorViews/DeckEditorView.h"
#include "QuorvelEditorViews/FixedLiveStates.h"
#include "QuorvelEditorViews/RenamePopover.h"
#include "QuorvelGallerySupport/GalleryDecks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

namespace Quorvel::Bench {

namespace {

constexpr double shownGoalMs = 150.0;
constexpr double reachedGoalMs = 50.0;
constexpr double frameGoalMs = 16.0;
// What a row not in sight may take of the view: its place (id, kind, height, top).
constexpr double rowGoalBytes = 100.0;
constexpr double bytesPerMib = 1024.0 * 1024.0;
// Steps of the scroll through the whole deck before memory is measured again.
constexpr int scrollSteps = 20;
constexpr int tabRuns = 20;

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

double mib(std::size_t bytes)
{
    return double(bytes) / bytesPerMib;
}

// A link that holds the deck, as a window opens the editor on it.
struct EditorParts {
    explicit EditorParts(const Deck &deck) { client.connectTo(QStringLiteral("Bench"), deck); }
    ScriptedEditorClient client;
    FixedLiveStates live;
};

// Whether a card shows its controls. The build before made cards empty and built them later.
template<typename Card> bool isReady(const Card *card)
{
    if constexpr (requires { card->isBuilt(); })
        return card && card->isBuilt();
    else
        return card != nullptr;
}

template<typename Card> bool allReady(const QList<Card *> &cards)
{
    return std::all_of(cards.cbegin(), cards.cend(), [](const Card *card) { return isReady(card); });
}

// The editor as a user who waits a moment sees it: the build before built every card meanwhile.
template<typename Card = ControlCard> bool settleEditor(DeckEditorView &view)
{
    settle();
    // The build before built 11,000 cards in minutes on a loaded machine.
    constexpr std::chrono::minutes longest{15};
    if constexpr (requires(Card *card) { card->isBuilt(); })
        return spinUntil([&] { return allReady(view.cards()); }, longest);
    return true;
}

// A bare card: the editor's card made at once for its row, as a plain column would hold it.
template<typename Card = ControlCard>
Card *bareCard(DeckEditorModel &model, LiveStates &live, const typename Card::Inputs &inputs,
               QWidget *parent)
{
    if constexpr (std::is_constructible_v<Card, DeckEditorModel &, LiveStates &,
                                          const typename Card::Inputs &, QWidget *>) {
        return new Card(model, live, inputs, parent);
    } else {
        auto *card = new Card(model, live, inputs.row.id, parent);
        card->setInputs(inputs);
        return card;
    }
}

QScrollArea *cardsView(const QWidget &view)
{
    return view.findChild<QScrollArea *>();
}

ControlCard *cardHolding(QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (auto *card = qobject_cast<ControlCard *>(widget))
            return card;
    }
    return nullptr;
}

// The card the view shows at a point of its viewport.
ControlCard *cardAt(QScrollArea *scroll, QPoint point)
{
    return cardHolding(scroll->viewport()->childAt(point));
}

// The first card the view shows from its top.
ControlCard *firstCardSeen(QScrollArea *scroll)
{
    const QRect seen = scroll->viewport()->rect();
    constexpr int step = 8;
    for (int y = 0; y < seen.height(); y += step) {
        if (ControlCard *card = cardAt(scroll, QPoint(seen.center().x(), y)))
            return card;
    }
    return nullptr;
}

QSet<const ControlCard *> readyCards(const DeckEditorView &view)
{
    QSet<const ControlCard *> ready;
    for (const ControlCard *card : view.cards()) {
        if (isReady(card))
            ready.insert(card);
    }
    return ready;
}

bool failed(const std::vector<qint64> &samples)
{
    return samples.empty() || std::find(samples.begin(), samples.end(), -1) != samples.end();
}

int medianCount(std::vector<int> counts)
{
    std::sort(counts.begin(), counts.end());
    return counts.empty() ? 0 : counts[counts.size() / 2];
}

// The page faults of this process so far: fresh memory is dear on a virtual machine.
long pageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

struct OpenTimes {
    qint64 shown = -1;
    // Page faults from making the editor until it is shown.
    long faults = 0;
    qint64 scrolled = -1;
    int madeToShow = 0;
    int madeToScroll = 0;
};

// Opens the editor and, right after, takes the scroll bar to the middle of the deck. Kept out of
// line, so that a profile can take one opening alone (callgrind --toggle-collect='*timeOpen*').
Q_NEVER_INLINE OpenTimes timeOpen(const Deck &deck)
{
    EditorParts parts(deck);
    const long faultsBefore = pageFaults();
    QElapsedTimer timer;
    timer.start();
    DeckEditorModel model(parts.client);
    DeckEditorView view(model, parts.live);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    settle();
    OpenTimes times;
    times.shown = timer.nsecsElapsed();
    times.faults = pageFaults() - faultsBefore;
    QScrollArea *scroll = cardsView(view);
    if (!isReady(firstCardSeen(scroll)))
        times.shown = -1;
    const QSet<const ControlCard *> before = readyCards(view);
    times.madeToShow = int(before.size());
    QScrollBar *bar = scroll->verticalScrollBar();
    timer.start();
    bar->setValue(bar->maximum() / 2);
    settle();
    times.scrolled = timer.nsecsElapsed();
    if (!isReady(cardAt(scroll, scroll->viewport()->rect().center())))
        times.scrolled = -1;
    for (const ControlCard *card : readyCards(view))
        times.madeToScroll += before.contains(card) ? 0 : 1;
    return times;
}

// The card's last stop in its window's Tab chain: its ⋮ where the Tab rule orders the chain; in a
// chain of Qt's own, whatever of the card was made last.
QWidget *lastStop(QWidget *card)
{
    QWidget *window = card->window();
    QWidget *last = nullptr;
    for (QWidget *widget = window->nextInFocusChain(); widget && widget != window;
         widget = widget->nextInFocusChain()) {
        if (card->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) &&
            widget->isVisibleTo(window) && widget->isEnabled())
            last = widget;
    }
    return last;
}

// Tab from the last stop of the card at the foot of the view, until the next card's first stop
// holds the keys in sight; each run one card further.
std::vector<qint64> tabTimes(QScrollArea *scroll, int runs)
{
    std::vector<qint64> times;
    for (int run = 0; run < runs; ++run) {
        const QRect seen = scroll->viewport()->rect();
        ControlCard *from = cardAt(scroll, QPoint(seen.center().x(), seen.bottom() - 4));
        if (!from)
            from = firstCardSeen(scroll);
        if (!from)
            return {};
        QWidget *last = lastStop(from);
        if (!last)
            return {};
        last->setFocus(Qt::TabFocusReason);
        settle();
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        const qint64 elapsed = timer.nsecsElapsed();
        QWidget *now = QApplication::focusWidget();
        ControlCard *to = cardHolding(now);
        const bool reached =
            to && to != from && isReady(to) &&
            seen.contains(QRect(now->mapTo(scroll->viewport(), QPoint(0, 0)), now->size()));
        times.push_back(reached ? elapsed : -1);
    }
    return times;
}

qint64 timeTyping(QLineEdit *field, const std::function<bool()> &shown)
{
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(field, Qt::Key_A);
    settle();
    const qint64 elapsed = timer.nsecsElapsed();
    return shown() ? elapsed : -1;
}

// Typing into the title of the card in the middle of the view, each character until the card
// shows it; remade counts the other cards whose chips were made again.
std::vector<qint64> typingTimes(DeckEditorView &view, int runs, int *remade)
{
    QScrollArea *scroll = cardsView(view);
    QScrollBar *bar = scroll->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    settle();
    ControlCard *typedInto = cardAt(scroll, scroll->viewport()->rect().center());
    if (!typedInto)
        return {};
    // Cards far from the view may go meanwhile (the keys leave the cards for the popover): those
    // are not made again.
    QList<QPointer<ControlCard>> cards;
    std::vector<QList<Chip *>> chipsBefore;
    for (ControlCard *card : view.cards()) {
        cards.append(card);
        chipsBefore.push_back(card->chips());
    }
    typedInto->showRename();
    settle();
    auto *rename = typedInto->renamePopover()
                       ? typedInto->renamePopover()->findChild<RenamePopover *>()
                       : nullptr;
    if (!rename)
        return {};
    std::vector<qint64> times;
    for (int run = 0; run < runs; ++run) {
        const QString expected = typedInto->titleText() + QLatin1Char('a');
        times.push_back(
            timeTyping(rename->nameField(), [&] { return typedInto->titleText() == expected; }));
    }
    *remade = 0;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        ControlCard *card = cards.at(i);
        if (card && card != typedInto && card->chips() != chipsBefore.at(size_t(i)))
            ++*remade;
    }
    typedInto->renamePopover()->close();
    settle();
    return times;
}

// Tab, typing and memory in one editor, waited for as a user who waits a moment sees it.
struct SteadyFigures {
    std::vector<qint64> tab;
    std::vector<qint64> typing;
    int remade = 0;
    double deckData = -1;
    double view = -1;
    double viewScrolled = -1;
};

SteadyFigures steadyFigures(const Deck &deck, int runs)
{
    SteadyFigures figures;
    malloc_trim(0);
    const std::size_t start = heapInUse();
    EditorParts parts(deck);
    DeckEditorModel model(parts.client);
    model.appear();
    // What the working copy keeps of its own: every row's problems and the counts.
    model.rowProblems();
    model.unsavedChangeCount();
    const std::size_t withModel = heapInUse();
    DeckEditorView view(model, parts.live);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    QApplication::setActiveWindow(&view);
    if (!settleEditor(view) || !spinUntil([&] { return view.isActiveWindow(); }))
        return figures;
    const std::size_t shown = heapInUse();
    QScrollArea *scroll = cardsView(view);
    figures.tab = tabTimes(scroll, tabRuns);
    figures.typing = typingTimes(view, runs, &figures.remade);
    QScrollBar *bar = scroll->verticalScrollBar();
    for (int step = 0; step <= scrollSteps; ++step) {
        bar->setValue(bar->maximum() * step / scrollSteps);
        settle();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    const std::size_t scrolled = heapInUse();
    figures.deckData = mib(withModel - start);
    figures.view = mib(shown - withModel);
    figures.viewScrolled = mib(scrolled - withModel);
    return figures;
}

// Scrolled to the end right after the editor opens: how often the first card in sight moved
// until the view settled, and whether the last card is shown whole.
struct ScrollWatch {
    int firstCardChanges = 0;
    bool lastShown = false;
};

ScrollWatch watchScrollToEnd(const Deck &deck)
{
    EditorParts parts(deck);
    DeckEditorModel model(parts.client);
    DeckEditorView view(model, parts.live);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(DeckEditorView::minimumWidth, DeckEditorView::minimumHeight);
    view.show();
    settle();
    QScrollArea *scroll = cardsView(view);
    QScrollBar *bar = scroll->verticalScrollBar();
    bar->setValue(bar->maximum());
    settle();
    ScrollWatch watch;
    const ControlCard *first = firstCardSeen(scroll);
    const QPointer<const ControlCard> watched(first);
    const int top = first ? first->mapTo(scroll->viewport(), QPoint(0, 0)).y() : 0;
    settleEditor(view);
    settle();
    if (!watched || firstCardSeen(scroll) != first ||
        first->mapTo(scroll->viewport(), QPoint(0, 0)).y() != top)
        ++watch.firstCardChanges;
    const QList<ControlCard *> cards = view.cards();
    const ControlCard *last = cards.isEmpty() ? nullptr : cards.back();
    watch.lastShown = last && last->visibleRegion().boundingRect().height() == last->height();
    return watch;
}

// Everything measured of the editor on one deck.
struct SizeFigures {
    int size = 0;
    std::vector<qint64> shown, scrolled;
    std::vector<int> faults;
    int madeToShow = 0, madeToScroll = 0;
    SteadyFigures steady;
    ScrollWatch watch;
};

// The floors' own process: this program without the program's rules.
QByteArray runFloors(const QString &program, int runs, const std::vector<SizeFigures> &sizes)
{
    // The build compared prints its own figures; its floors are not read.
    if (qEnvironmentVariableIsSet("QUORVEL_UI_BENCH_COMPARED"))
        return {};
    QStringList arguments{QString::number(runs), QStringLiteral("editor-floors")};
    for (const SizeFigures &figures : sizes)
        arguments.append(QStringLiteral("%1:%2:%3")
                             .arg(figures.size)
                             .arg(figures.madeToShow)
                             .arg(figures.madeToScroll));
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    process.waitForFinished(-1);
    return process.readAllStandardOutput();
}

std::string label(int size, const char *what)
{
    return QStringLiteral("editor %1: %2").arg(size).arg(QLatin1String(what)).toStdString();
}

// A figure of the editor on size actions beside its floor, the build compared and its goal.
void reportEditor(const QByteArray &compared, int size, const char *what, double value,
                  const char *unit, const std::string &floorName, double floor, const char *goal,
                  bool met, int decimals = 2)
{
    const std::string name = label(size, what);
    const std::optional<double> before =
        compared.isEmpty() ? std::nullopt
                           : figureIn(compared, QByteArray::fromStdString(name));
    printFigure({name, value, unit, floorName, floor, before, goal, met, decimals});
}

std::optional<double> floorOf(const QByteArray &floors, int size, const char *what)
{
    return figureIn(floors, QStringLiteral("floor %1 %2").arg(size).arg(QLatin1String(what)).toUtf8());
}

// The median of samples in milliseconds; -1 when any sample failed (the figure is then
// MISSED).
double medianOrFailed(const std::vector<qint64> &samples)
{
    return failed(samples) ? -1 : median(samples);
}

// Prints the figures of one size beside their floors, the build compared and their goals; false
// when a card was not shown. smallest: the first size measured and its view's memory, which the
// memory of the others is set against.
bool printSize(const SizeFigures &figures, const QByteArray &floors, const QByteArray &compared,
               int runs, double plainMs, const std::optional<std::pair<int, double>> &smallest)
{
    const int size = figures.size;
    const SteadyFigures &steady = figures.steady;
    std::printf("ui_bench: deck editor on %d actions, %d runs (Tab %d), medians\n", size, runs,
                tabRuns);
    const auto floorName = [](int cards, const char *what) {
        return QStringLiteral("%1 bare cards %2").arg(cards).arg(QLatin1String(what)).toStdString();
    };
    const auto within = [](double ms, double goal) { return ms >= 0 && ms <= goal; };
    const double shownMs = medianOrFailed(figures.shown);
    reportEditor(compared, size, "shown", shownMs, "ms", floorName(figures.madeToShow, "shown"),
                 floorOf(floors, size, "shown").value_or(-1), "<= 150 ms",
                 within(shownMs, shownGoalMs));
    const double scrolledMs = medianOrFailed(figures.scrolled);
    reportEditor(compared, size, "a card reached by scroll", scrolledMs, "ms",
                 floorName(figures.madeToScroll, "made, scrolled to"),
                 floorOf(floors, size, "scrolled").value_or(-1), "<= 50 ms",
                 within(scrolledMs, reachedGoalMs));
    const double tabMs = medianOrFailed(steady.tab);
    reportEditor(compared, size, "a card reached by Tab", tabMs, "ms", "Tab between bare cards",
                 floorOf(floors, size, "tab").value_or(-1), "<= 50 ms",
                 within(tabMs, reachedGoalMs));
    const double typingMs = medianOrFailed(steady.typing);
    reportEditor(compared, size, "one character typed", typingMs, "ms", "one typed into a field",
                 plainMs, "<= 16 ms", within(typingMs, frameGoalMs));
    reportEditor(compared, size, "other cards made again while typing", steady.remade, "cards",
                 "", 0, "0", steady.remade == 0, 0);
    // The most of the openings: the first in a process takes fresh pages, later ones reuse those
    // the one before freed.
    const int faults = figures.faults.empty()
                           ? 0
                           : *std::max_element(figures.faults.begin(), figures.faults.end());
    reportEditor(compared, size, "page faults until shown (most)", faults, "faults",
                 "", 0, "", true, 0);
    reportEditor(compared, size, "the deck's data (link and working copy)", steady.deckData,
                 "MiB", "", 0, "", true);
    // What each row beyond the smallest deck's adds to the view, in bytes.
    const double perRow = !smallest || size == smallest->first || steady.view < 0
                              ? 0
                              : (steady.view - smallest->second) * bytesPerMib /
                                    double(size - smallest->first);
    const std::string viewGoal = QStringLiteral("<= +%1 B/row").arg(rowGoalBytes).toStdString();
    reportEditor(compared, size, "the view's memory, shown", steady.view, "MiB",
                 floorName(figures.madeToShow, "made"),
                 floorOf(floors, size, "heap").value_or(-1), viewGoal.c_str(),
                 steady.view >= 0 && perRow <= rowGoalBytes);
    reportEditor(compared, size, "the view's memory, scrolled through", steady.viewScrolled,
                 "MiB", "", 0, "", true);
    reportEditor(compared, size, "  of which per row beyond the smallest deck", perRow, "B", "",
                 0, viewGoal.c_str(), perRow <= rowGoalBytes, 0);
    reportEditor(compared, size, "scrolled to the end: first card seen moved",
                 figures.watch.firstCardChanges, "times", "", 0, "0",
                 figures.watch.firstCardChanges == 0, 0);
    reportEditor(compared, size, "scrolled to the end: last card not shown",
                 figures.watch.lastShown ? 0 : 1, "cards", "", 0, "0", figures.watch.lastShown, 0);
    std::fflush(stdout);
    const bool shown = shownMs >= 0 && scrolledMs >= 0 && tabMs >= 0 && typingMs >= 0;
    if (!shown)
        std::fprintf(stderr, "ui_bench: the editor on %d actions did not show a card\n", size);
    return shown;
}

} // namespace

bool showSettled(DeckEditorView &view)
{
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    return settleEditor(view);
}

bool editorFigures(int runs, const QByteArray &compared, const QString &floorsProgram)
{
    std::vector<qint64> plainTyping;
    {
        QLineEdit plain;
        plain.setAttribute(Qt::WA_DontShowOnScreen);
        plain.show();
        for (int run = 0; run < runs; ++run) {
            const qsizetype before = plain.text().size();
            plainTyping.push_back(
                timeTyping(&plain, [&] { return plain.text().size() == before + 1; }));
        }
    }
    if (failed(plainTyping))
        return false;
    // QUORVEL_UI_EDITOR_SIZES (sizes separated by spaces) measures only those, as when one size
    // is profiled.
    std::vector<int> chosen(std::begin(editorSizes), std::end(editorSizes));
    if (const QString only = qEnvironmentVariable("QUORVEL_UI_EDITOR_SIZES"); !only.isEmpty()) {
        chosen.clear();
        for (const QString &size : only.split(u' ', Qt::SkipEmptyParts))
            chosen.push_back(size.toInt());
    }
    const double plainMs = median(plainTyping);
    std::optional<std::pair<int, double>> smallest;
    bool allShown = true;
    for (const int size : chosen) {
        const Deck deck = GalleryDecks::large(size);
        SizeFigures figures;
        figures.size = size;
        std::vector<int> madeToShow, madeToScroll;
        for (int run = 0; run < runs; ++run) {
            const OpenTimes times = timeOpen(deck);
            figures.shown.push_back(times.shown);
            figures.scrolled.push_back(times.scrolled);
            madeToShow.push_back(times.madeToShow);
            madeToScroll.push_back(times.madeToScroll);
            figures.faults.push_back(int(times.faults));
        }
        figures.madeToShow = medianCount(madeToShow);
        figures.madeToScroll = medianCount(madeToScroll);
        figures.steady = steadyFigures(deck, runs);
        figures.watch = watchScrollToEnd(deck);
        // The floors of this size's figures first, then its figures: a size that fails leaves
        // those before it printed.
        const QByteArray floors = runFloors(floorsProgram, runs, {figures});
        if (!smallest && figures.steady.view >= 0)
            smallest = std::pair(size, figures.steady.view);
        allShown = printSize(figures, floors, compared, runs, plainMs, smallest) && allShown;
    }
    return allShown;
}

namespace {

// K bare cards of a deck of the same kinds, in a plain scrolled column of the editor's size.
struct BareColumn {
    explicit BareColumn(int cards)
        : parts(GalleryDecks::large(cards)), model(parts.client), content(new QWidget),
          layout(new QVBoxLayout(content))
    {
        model.appear();
        area.setAttribute(Qt::WA_DontShowOnScreen);
        area.setWidgetResizable(true);
        area.resize(DeckEditorView::minimumWidth, DeckEditorView::minimumHeight);
    }

    void add(int first, int count)
    {
        const QList<EditableControl> &rows = model.items();
        for (int index = first; index < first + count && index < rows.size(); ++index) {
            layout->addWidget(bareCard(model, parts.live,
                                       ControlCard::Inputs{rows.at(index), {}, true, index > 0,
                                                           index < rows.size() - 1},
                                       content));
        }
    }

    EditorParts parts;
    DeckEditorModel model;
    QScrollArea area;
    QWidget *content;
    QVBoxLayout *layout;
};

qint64 timeBareShown(int cards)
{
    QElapsedTimer timer;
    timer.start();
    BareColumn column(cards);
    column.add(0, cards);
    column.area.setWidget(column.content);
    column.area.show();
    settle();
    return timer.nsecsElapsed();
}

qint64 timeBareScrolled(int shown, int added)
{
    BareColumn column(shown + added);
    column.add(0, shown);
    column.area.setWidget(column.content);
    column.area.show();
    settle();
    QElapsedTimer timer;
    timer.start();
    column.add(shown, added);
    settle();
    QScrollBar *bar = column.area.verticalScrollBar();
    bar->setValue(bar->maximum());
    settle();
    return timer.nsecsElapsed();
}

std::vector<qint64> bareTabTimes(int cards, int runs)
{
    BareColumn column(cards + runs + 2);
    column.add(0, cards + runs + 2);
    column.area.setWidget(column.content);
    column.area.show();
    QApplication::setActiveWindow(&column.area);
    settle();
    if (!spinUntil([&] { return column.area.isActiveWindow(); }))
        return {};
    return tabTimes(&column.area, runs);
}

double bareHeap(int cards)
{
    malloc_trim(0);
    BareColumn column(cards);
    column.area.setWidget(column.content);
    column.area.show();
    settle();
    const std::size_t before = heapInUse();
    column.add(0, cards);
    settle();
    return mib(heapInUse() - before);
}

} // namespace

int editorFloors(int runs, const QStringList &counts)
{
    for (const QString &count : counts) {
        const QStringList parts = count.split(u':');
        if (parts.size() != 3)
            return 2;
        const int size = parts.at(0).toInt();
        const int shown = std::max(1, parts.at(1).toInt());
        const int scrolled = std::max(1, parts.at(2).toInt());
        std::vector<qint64> shownTimes, scrolledTimes;
        for (int run = 0; run < runs; ++run) {
            shownTimes.push_back(timeBareShown(shown));
            scrolledTimes.push_back(timeBareScrolled(shown, scrolled));
        }
        const std::vector<qint64> tab = bareTabTimes(shown, tabRuns);
        if (failed(tab))
            return 1;
        std::printf("floor %d shown %.3f\n", size, median(shownTimes));
        std::printf("floor %d scrolled %.3f\n", size, median(scrolledTimes));
        std::printf("floor %d tab %.3f\n", size, median(tab));
        std::printf("floor %d heap %.3f\n", size, bareHeap(shown));
        std::fflush(stdout);
    }
    return 0;
}

} // namespace Quorvel::Bench
