// Measures the remote's views in one run, each figure beside its baseline:
//  1. the menu (ClientRootView) built and shown for a model that holds a 500-action deck, until
//     it is laid out and painted, beside building and showing 500 plain labels in a scroll area
//     of the menu's size (what any list of that size costs in Qt); goal: at most 50 ms; and the
//     same for 10,000 actions (as many as one message carries), beside 10,000 plain labels;
//     goal: at most 250 ms;
//  2. a state_update that changes all 500 states, from the host's send until the model holds
//     them and the shown view has redrawn, beside the same update with no view (link and model
//     alone); the views' share (the difference) has the goal of one frame, 16 ms;
//  3. how many rows are made again when one state changes (goal: none);
//  4. opening the deck editor on 200, 500 and 1,000 actions until it is shown, beside showing
//     as many plain labels in a scroll area of the editor's size; goal: at most 150 ms; and until
//     every card is built and usable, which the editor does while it waits for the user; goal:
//     within 1 s, and the same again with the window left out of the program's Tab rule, to show
//     that rule's share;
//  5. typing one character into a card's title in the middle of each of those decks until every
//     view shows it, beside typing one into a plain field; goal: one frame, 16 ms, whatever the
//     deck's size, with no other card made again; and, scrolled to the end right after the
//     editor opens, how often the scroll range and the first card in sight move while the rest
//     is built (goal: never) and whether the last card is in sight at the end;
//  6. adding, duplicating, removing and moving a card of the 200-action editor until it shows
//     the change, each beside the same change to 200 plain labels; goal: 50 ms each;
//  7. pasting 1 MiB into the command box and into the JSON view until they show it, beside a
//     plain QPlainTextEdit taking the same paste; goal: at most 3 times the plain field; the
//     same for 1 MiB of one run with nowhere to break a line (a pasted blob), which the plain
//     field lays out in about a minute; and a paste of 10 MiB, more than the host takes in one
//     message, turned away;
//  8. painting the icon picker (the rename popover's grid of every symbol) once it has shown,
//     beside the same grid of the theme's plain pictures, and one theme icon drawn again at 16
//     and 64 px beside the theme's plain icon; goal: at most twice the plain (the pictures are
//     judged for contrast once, not on every paint);
//  9. the Tab rule putting in order a part of three buttons that got its third, in windows of
//     200, 2,000 and 10,000 widgets; goal: the cost of the part's own widgets, the same in every
//     window (the largest at most twice the smallest);
// 10. a check box (a switch) painted, unchecked and checked, beside the same box painted by the
//     same style without the program's rules; goal: at most twice (the edge's colour is worked
//     out once per palette, not on every paint).
// The views are built with the program-wide rules installed as the program installs them.
// Release build, offscreen platform; the model pairs through a private keyring, so the program
// runs itself again under scripts/sandbox-dbus.sh.
// Each figure is printed beside its floor and, when the ui_bench of the build to compare is named,
// beside the same figure as that build measured it (it runs first, in the same sandbox).
// Usage: ui_bench [runs] [all | menu | editor | scale | tab-chain | check-box]
//        [ui_bench to compare]
// (menu: the remote's figures alone, 1 to 3; check-box: the check box's figure alone; editor: only
// the figures of the deck editor at its sizes, which need no host and take at most 7 runs; scale:
// the editor's and the menu's figures at every size; tab-chain: the Tab rule's figures alone)

#include "BenchSupport.h"
#include "TestHost.h"

#include "QuorvelClientUI/ClientModel.h"
#include "QuorvelClientUI/Editor/DeckEditorModel.h"
#include "QuorvelClientUI/Editor/ScriptedEditorClient.h"
#include "QuorvelClientViews/ClientRootView.h"
#include "QuorvelClientViews/ControlRow.h"
#include "QuorvelCore/Link/LinkParameters.h"
#include "QuorvelEditorViews/Chip.h"
#include "QuorvelEditorViews/ControlCard.h"
#include "QuorvelEditorViews/DeckEditorView.h"
#include "QuorvelEditorViews/FixedLiveStates.h"
#include "QuorvelEditorViews/IconPicker.h"
#include "QuorvelEditorViews/JSONEditor.h"
#include "QuorvelEditorViews/RenamePopover.h"
#include "QuorvelGallerySupport/GalleryDecks.h"
#include "QuorvelWidgets/DrawnSymbols.h"
#include "QuorvelWidgets/PlainTextField.h"
#include "QuorvelWidgets/ReadableIndicators.h"
#include "QuorvelWidgets/SymbolIcons.h"
#include "QuorvelWidgets/TabChain.h"
#include "QuorvelWidgets/ViewRules.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Quorvel;
using namespace Quorvel::Bench;
using namespace std::chrono_literals;

namespace {

constexpr int deckSize = 500;
constexpr int largestDeckSize = 10000;
constexpr double largestDeckGoalMs = 250.0;
constexpr int editorDeckSize = 200;
constexpr int editorDeckSizes[] = {200, 500, 1000};
constexpr double editorOpenGoalMs = 150.0;
constexpr double editorWholeGoalMs = 1000.0;
constexpr int defaultRuns = 20;
// The editor on 1,000 actions takes seconds to build whole before this round.
constexpr int editorRuns = 7;
constexpr double deckGoalMs = 50.0;
constexpr double frameGoalMs = 16.0;
constexpr double cardChangeGoalMs = 50.0;
constexpr double pasteGoalTimes = 3.0;
constexpr double iconPaintGoalTimes = 2.0;
constexpr double checkBoxPaintGoalTimes = 2.0;
constexpr qsizetype bigPasteBytes = 10 * LinkParameters::maxMessageSize;
constexpr char insideVariable[] = "QUORVEL_UI_BENCH_INSIDE";

// Lets the shown widget take its pending layout and paint events.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Every state of the deck, all of them different from the round before.
std::vector<ControlState> statesForRound(const Deck &deck, int round)
{
    std::vector<ControlState> states;
    // Whole seconds, as the wire carries them, so the state read back compares equal.
    const QDateTime now =
        QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + round, Qt::UTC);
    for (const Control &control : deck.controls) {
        states.push_back(
            ControlState{control.id, round % 2 == 0, QStringLiteral("%1").arg(round), false, now});
    }
    return states;
}

// Seconds from sending one full state_update until the model holds its last state and the
// views watching it have drawn.
qint64 timeStateUpdate(ClientTest::TestHost &host, ClientModel &model, const Deck &deck, int round)
{
    const std::vector<ControlState> states = statesForRound(deck, round);
    const ControlState last = states.back();
    QElapsedTimer timer;
    timer.start();
    host.broadcast(Message(Message::StateUpdate{states}));
    if (!spinUntil([&] { return model.session().hostStates().state(last.id) == last; }))
        return -1;
    settle();
    return timer.nsecsElapsed();
}

// N plain labels in a scroll area of the given size, shown as the views are: what any list of
// that size costs in Qt.
qint64 timePlainLabels(int count, QSize size)
{
    QElapsedTimer timer;
    timer.start();
    QScrollArea area;
    area.setAttribute(Qt::WA_DontShowOnScreen);
    area.setWidgetResizable(true);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    for (int i = 0; i < count; ++i)
        layout->addWidget(new QLabel(QStringLiteral("Action %1").arg(i)));
    area.setWidget(content);
    area.resize(size);
    area.show();
    settle();
    return timer.nsecsElapsed();
}

// The menu built and shown for the model; size is what it was shown at.
qint64 timeRootView(ClientModel &model, QSize *size)
{
    QElapsedTimer timer;
    timer.start();
    ClientRootView view(&model);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    settle();
    const qint64 elapsed = timer.nsecsElapsed();
    *size = view.size();
    model.stop();
    return elapsed;
}

// What the ui_bench of the build compared printed, when one was named.
QByteArray &comparedOutput()
{
    static QByteArray output;
    return output;
}

// The same figure as the build compared printed it under beforeLabel; none without a label.
std::optional<double> before(const char *beforeLabel)
{
    return beforeLabel ? figureIn(comparedOutput(), beforeLabel) : std::nullopt;
}

// A figure beside its baseline and against its goal; a figure with no goal of its own (an empty
// goal) only shows where the time goes. beforeLabel: how the build compared names the same
// figure, if it has it.
void report(const char *what, double measured, const char *baselineName, double baseline,
            const char *goal, bool met, const char *beforeLabel = nullptr)
{
    printFigure({what, measured, "ms", baselineName, baseline, before(beforeLabel), goal, met});
}

// A count against its goal of none.
void reportCount(const char *what, int count, const char *unit, const char *beforeLabel = nullptr)
{
    printFigure({what, double(count), unit, "", 0, before(beforeLabel), "0", count == 0, 0});
}

// The deck editor over a link that holds the deck, as a window opens it.
struct EditorUnderTest {
    explicit EditorUnderTest(const Deck &deck) { client.connectTo(QStringLiteral("Bench"), deck); }
    ScriptedEditorClient client;
    FixedLiveStates live;
};

bool allCardsBuilt(const DeckEditorView &view)
{
    const QList<ControlCard *> cards = view.cards();
    return std::all_of(cards.cbegin(), cards.cend(),
                       [](const ControlCard *card) { return card->isBuilt(); });
}

// Shows the editor and waits until it has built every card, as a user who waits a moment sees
// it; the figures of changes to it start from there.
bool showWhole(DeckEditorView &view)
{
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    settle();
    return spinUntil([&] { return allCardsBuilt(view); });
}

struct OpenTimes {
    qint64 shown = -1;
    qint64 whole = -1;
    // The size the window was shown at, which its plain labels are shown at too.
    QSize size;
};

// Until the editor is shown with the cards in sight, and until every card is built. With
// tabRule false the window is left out of the program's Tab rule, which shows what the rule's
// ordering of each card built costs.
OpenTimes timeEditorOpen(const Deck &deck, bool tabRule = true)
{
    EditorUnderTest parts(deck);
    QElapsedTimer timer;
    timer.start();
    DeckEditorModel model(parts.client);
    DeckEditorView view(model, parts.live);
    if (!tabRule)
        TabChain::leaveAlone(&view);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    settle();
    OpenTimes times;
    times.shown = timer.nsecsElapsed();
    times.size = view.size();
    const QList<ControlCard *> cards = view.cards();
    const bool inSightBuilt = !cards.isEmpty() && cards.front()->isBuilt();
    if (size_t(cards.size()) != deck.controls.size() || !inSightBuilt)
        times.shown = -1;
    if (spinUntil([&] { return allCardsBuilt(view); }))
        times.whole = timer.nsecsElapsed();
    return times;
}

// What the user sees after scrolling to the end right after the editor opens, until every card
// is built: how often the view moved under them, and whether the last card is in sight.
struct ScrollWatch {
    int rangeChanges = 0;
    int firstCardChanges = 0;
    bool lastShown = false;
};

ScrollWatch watchScrollToEnd(const Deck &deck)
{
    EditorUnderTest parts(deck);
    DeckEditorModel model(parts.client);
    DeckEditorView view(model, parts.live);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(DeckEditorView::minimumWidth, DeckEditorView::minimumHeight);
    view.show();
    settle();
    auto *scroll = view.findChild<QScrollArea *>();
    QScrollBar *bar = scroll->verticalScrollBar();
    bar->setValue(bar->maximum());
    settle();
    const QList<ControlCard *> cards = view.cards();
    const auto firstSeen = [&] {
        for (ControlCard *card : cards) {
            if (card->mapTo(scroll->viewport(), QPoint(0, card->height())).y() > 0)
                return card;
        }
        return static_cast<ControlCard *>(nullptr);
    };
    ScrollWatch watch;
    int range = bar->maximum();
    ControlCard *first = firstSeen();
    spinUntil([&] {
        if (bar->maximum() != range) {
            range = bar->maximum();
            ++watch.rangeChanges;
        }
        if (ControlCard *now = firstSeen(); now != first) {
            first = now;
            ++watch.firstCardChanges;
        }
        return allCardsBuilt(view);
    });
    settle();
    ControlCard *last = cards.back();
    watch.lastShown = last->visibleRegion().boundingRect().height() == last->height();
    return watch;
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

bool failed(const std::vector<qint64> &samples)
{
    return samples.empty() || std::find(samples.begin(), samples.end(), -1) != samples.end();
}

// Typing into a card's title in the middle of the deck, each character until every view shows
// it; remade counts the other cards whose chips were made again.
std::vector<qint64> cardTypingTimes(const Deck &deck, int runs, int *remade = nullptr)
{
    EditorUnderTest parts(deck);
    DeckEditorModel model(parts.client);
    DeckEditorView view(model, parts.live);
    if (!showWhole(view))
        return {};
    const QList<ControlCard *> cards = view.cards();
    std::vector<QList<Chip *>> chipsBefore;
    for (ControlCard *card : cards)
        chipsBefore.push_back(card->chips());
    ControlCard *typedInto = cards.value(cards.size() / 2);
    if (!typedInto)
        return {};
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
    if (remade) {
        *remade = view.cards() == cards ? 0 : 1;
        for (qsizetype i = 0; i < cards.size(); ++i) {
            if (cards.at(i) != typedInto && cards.at(i)->chips() != chipsBefore.at(size_t(i)))
                ++*remade;
        }
    }
    return times;
}

bool editorFigures(int runs)
{
    std::vector<qint64> plainTyping;
    QLineEdit plain;
    plain.setAttribute(Qt::WA_DontShowOnScreen);
    plain.show();
    for (int run = 0; run < runs; ++run) {
        const qsizetype before = plain.text().size();
        plainTyping.push_back(
            timeTyping(&plain, [&] { return plain.text().size() == before + 1; }));
    }
    if (failed(plainTyping))
        return false;
    for (const int size : editorDeckSizes) {
        const Deck deck = GalleryDecks::large(size);
        std::vector<qint64> openTimes;
        std::vector<qint64> wholeTimes;
        std::vector<qint64> wholeWithoutTabRule;
        std::vector<qint64> labelTimes;
        for (int run = 0; run < runs; ++run) {
            const OpenTimes times = timeEditorOpen(deck);
            openTimes.push_back(times.shown);
            wholeTimes.push_back(times.whole);
            labelTimes.push_back(timePlainLabels(size, times.size));
            wholeWithoutTabRule.push_back(timeEditorOpen(deck, false).whole);
        }
        int remade = 0;
        const std::vector<qint64> cardTyping = cardTypingTimes(deck, runs, &remade);
        const ScrollWatch watch = watchScrollToEnd(deck);
        for (const std::vector<qint64> *samples :
             std::initializer_list<const std::vector<qint64> *>{
                 &openTimes, &wholeTimes, &wholeWithoutTabRule, &cardTyping}) {
            if (failed(*samples))
                return false;
        }
        const double openMs = median(openTimes);
        const double wholeMs = median(wholeTimes);
        const double typingMs = median(cardTyping);
        const double labelsMs = median(labelTimes);
        const QByteArray labels =
            QStringLiteral("%1 plain labels in a scroll area").arg(size).toUtf8();
        // The build compared measured the editor on 200 actions only.
        const bool hasBefore = size == editorDeckSize;
        const auto named = [hasBefore](const char *label) { return hasBefore ? label : nullptr; };
        std::printf("ui_bench: deck editor on %d actions, %d runs, medians\n", size, runs);
        report("deck editor built and shown", openMs, labels.constData(), labelsMs, "<= 150 ms",
               openMs <= editorOpenGoalMs, named("deck editor built and shown"));
        report("  every card usable (built)", wholeMs, labels.constData(), labelsMs, "<= 1000 ms",
               wholeMs <= editorWholeGoalMs, named("every card built, the rest while idle"));
        report("  the same, window outside the Tab rule", median(wholeWithoutTabRule),
               labels.constData(), labelsMs, "", true);
        report("one character typed into a card's title", typingMs, "one typed into a field",
               median(plainTyping), "<= 16 ms", typingMs <= frameGoalMs,
               named("one character typed into a card's title"));
        reportCount("other cards made again while typing", remade, "cards",
                    named("other cards made again while typing"));
        reportCount("scrolled to the end: scroll range moved", watch.rangeChanges, "times");
        reportCount("scrolled to the end: first card seen moved", watch.firstCardChanges, "times");
        reportCount("scrolled to the end: last card not shown", watch.lastShown ? 0 : 1, "cards");
        std::fflush(stdout);
    }
    return true;
}

// The rules main.cpp installs for the whole program before any window is made.
void installProgramRules()
{
    ViewRules::install();
}

qint64 timeSettled(const std::function<void()> &change, const std::function<bool()> &shown)
{
    QElapsedTimer timer;
    timer.start();
    change();
    settle();
    const qint64 elapsed = timer.nsecsElapsed();
    return shown() ? elapsed : -1;
}

// The four changes to a list of 200, as a card list and as plain labels take them.
struct CardChanges {
    std::vector<qint64> add, duplicate, remove, move;
};

CardChanges plainLabelChanges(int runs)
{
    QWidget box;
    box.setAttribute(Qt::WA_DontShowOnScreen);
    auto *layout = new QVBoxLayout(&box);
    for (int i = 0; i < editorDeckSize; ++i)
        layout->addWidget(new QLabel(QStringLiteral("Action %1").arg(i)));
    box.show();
    settle();
    CardChanges times;
    const auto count = [layout](int expected) {
        return [=] { return layout->count() == expected; };
    };
    for (int run = 0; run < runs; ++run) {
        times.add.push_back(
            timeSettled([&] { layout->addWidget(new QLabel(QStringLiteral("Added"))); },
                        count(editorDeckSize + 1)));
        times.duplicate.push_back(timeSettled(
            [&] { layout->insertWidget(editorDeckSize / 2, new QLabel(QStringLiteral("Copy"))); },
            count(editorDeckSize + 2)));
        times.move.push_back(timeSettled(
            [&] {
                QWidget *moved = layout->itemAt(editorDeckSize / 2)->widget();
                layout->removeWidget(moved);
                layout->insertWidget(editorDeckSize / 2 + 1, moved);
            },
            count(editorDeckSize + 2)));
        for (int last = 0; last < 2; ++last) {
            times.remove.push_back(
                timeSettled([&] { delete layout->itemAt(layout->count() - 1)->widget(); },
                            count(editorDeckSize + 1 - last)));
        }
    }
    return times;
}

CardChanges editorCardChanges(const Deck &deck, int runs)
{
    EditorUnderTest parts(deck);
    DeckEditorModel model(parts.client);
    DeckEditorView view(model, parts.live);
    CardChanges times;
    if (!showWhole(view))
        return times;
    const auto count = [&view](int expected) {
        return [&view, expected] { return view.cards().size() == expected; };
    };
    for (int run = 0; run < runs; ++run) {
        Control added = deck.controls.front();
        added.id = QStringLiteral("added-%1").arg(run);
        times.add.push_back(
            timeSettled([&] { model.appendItem(added); }, count(editorDeckSize + 1)));
        times.duplicate.push_back(
            timeSettled([&] { model.duplicateItem(model.items().at(editorDeckSize / 2).id); },
                        count(editorDeckSize + 2)));
        const QUuid moved = model.items().at(editorDeckSize / 2).id;
        times.move.push_back(timeSettled([&] { model.moveItem(moved, 1); },
                                         [&] {
                                             return model.items().at(editorDeckSize / 2 + 1).id ==
                                                        moved &&
                                                    view.cards().size() == editorDeckSize + 2;
                                         }));
        for (int last = 0; last < 2; ++last) {
            times.remove.push_back(timeSettled([&] { model.removeItem(model.items().back().id); },
                                               count(editorDeckSize + 1 - last)));
        }
    }
    return times;
}

bool cardChangeFigures(int runs)
{
    const Deck deck = GalleryDecks::large(editorDeckSize);
    const CardChanges plain = plainLabelChanges(runs);
    const CardChanges cards = editorCardChanges(deck, runs);
    const std::vector<std::pair<const char *, const std::vector<qint64> CardChanges::*>> kinds{
        {"a card added", &CardChanges::add},
        {"a card duplicated", &CardChanges::duplicate},
        {"a card removed", &CardChanges::remove},
        {"a card moved down one place", &CardChanges::move}};
    for (const auto &[name, samples] : kinds) {
        if ((cards.*samples).empty() || failed(cards.*samples) || failed(plain.*samples))
            return false;
    }
    std::printf("ui_bench: changes to the deck editor on %d actions, %d runs, medians\n",
                editorDeckSize, runs);
    for (const auto &[name, samples] : kinds) {
        const double ms = median(cards.*samples);
        report(name, ms, "same to 200 plain labels", median(plain.*samples), "<= 50 ms",
               ms <= cardChangeGoalMs, name);
    }
    std::fflush(stdout);
    return true;
}

// Lines as a long script or log would have them, UTF-8 bytes in all.
QString pastedText(qsizetype bytes)
{
    const QString line =
        QStringLiteral("echo 'line of a long pasted script, 64 characters in all' #\n");
    QString text;
    text.reserve(bytes);
    while (text.size() + line.size() <= bytes)
        text += line;
    text += QString(bytes - text.size(), QLatin1Char('x'));
    return text;
}

// Seconds from Ctrl+V until the field holds the paste and is drawn.
qint64 timePaste(QPlainTextEdit *field, qsizetype expectedSize)
{
    field->setFocus();
    return timeSettled(
        [field] { QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier); },
        [field, expectedSize] { return field->document()->characterCount() - 1 == expectedSize; });
}

qint64 timePlainPaste(qsizetype bytes)
{
    QPlainTextEdit field;
    field.setAttribute(Qt::WA_DontShowOnScreen);
    field.resize(520, 320);
    field.show();
    settle();
    return timePaste(&field, bytes);
}

// The command box of a card's action, opened from its chip as the user opens it.
QPlainTextEdit *openCommandBox(DeckEditorView &view)
{
    for (ControlCard *card : view.cards()) {
        for (Chip *chip : card->chips()) {
            if (!chip->hasContent())
                continue;
            chip->click();
            settle();
            if (chip->popover()) {
                if (auto *box =
                        chip->popover()->findChild<QPlainTextEdit *>(QStringLiteral("code")))
                    return box;
            }
            chip->closePopover();
            settle();
        }
    }
    return nullptr;
}

// Seconds for a paste into a card's command box; expectedSize < 0 for one that the box turns
// away, which turnedAway then says it did.
qint64 timeCommandBoxPaste(const Deck &deck, qsizetype expectedSize, bool *turnedAway = nullptr)
{
    EditorUnderTest parts(deck);
    DeckEditorModel model(parts.client);
    DeckEditorView view(model, parts.live);
    if (!showWhole(view))
        return -1;
    QPlainTextEdit *box = openCommandBox(view);
    if (!box)
        return -1;
    box->selectAll();
    const QString before = box->toPlainText();
    if (expectedSize >= 0)
        return timePaste(box, expectedSize);
    box->setFocus();
    const qint64 elapsed = timeSettled(
        [box] { QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier); }, [] { return true; });
    *turnedAway = box->toPlainText() == before;
    return elapsed;
}

qint64 timeJSONViewPaste(qsizetype bytes)
{
    JSONEditor sheet(QStringLiteral("Edit all actions as JSON"));
    sheet.setAttribute(Qt::WA_DontShowOnScreen);
    sheet.setText(QStringLiteral("[]"));
    sheet.show();
    settle();
    sheet.textEdit()->selectAll();
    return timePaste(sheet.textEdit(), bytes);
}

bool pasteFigures(int runs)
{
    const qsizetype bytes = LinkParameters::maxMessageSize;
    const QString text = pastedText(bytes);
    QGuiApplication::clipboard()->setText(text);
    const Deck deck = GalleryDecks::large(editorDeckSize);
    std::vector<qint64> plain, command, json;
    for (int run = 0; run < runs; ++run) {
        plain.push_back(timePlainPaste(text.size()));
        command.push_back(timeCommandBoxPaste(deck, text.size()));
        json.push_back(timeJSONViewPaste(text.size()));
    }
    QGuiApplication::clipboard()->setText(pastedText(bigPasteBytes));
    // Once: a field that takes it rather than turning it away takes a minute.
    bool turnedAway = false;
    std::vector<qint64> plainBig{timePlainPaste(bigPasteBytes)};
    std::vector<qint64> refused{timeCommandBoxPaste(deck, -1, &turnedAway)};
    // One run with nowhere to break a line; once, as the plain field takes a minute.
    const QString run(bytes, QLatin1Char('x'));
    QGuiApplication::clipboard()->setText(run);
    std::vector<qint64> plainRun{timePlainPaste(run.size())};
    std::vector<qint64> commandRun{timeCommandBoxPaste(deck, run.size())};
    for (const std::vector<qint64> *samples :
         {&plain, &command, &json, &plainBig, &refused, &plainRun, &commandRun}) {
        if (failed(*samples))
            return false;
    }
    const double plainMs = median(plain);
    std::printf("ui_bench: pastes into multi-line fields, %d runs, medians\n", runs);
    for (const auto &[name, samples] : std::vector<std::pair<const char *, std::vector<qint64> *>>{
             {"1 MiB pasted into the command box", &command},
             {"1 MiB pasted into the JSON view", &json}}) {
        const double ms = median(*samples);
        report(name, ms, "same into a QPlainTextEdit", plainMs, "<= 3x",
               ms <= pasteGoalTimes * plainMs, name);
    }
    report("1 MiB of one run into the command box, once", median(commandRun),
           "same into a QPlainTextEdit", median(plainRun), "<= 3x",
           median(commandRun) <= pasteGoalTimes * median(plainRun),
           "1 MiB of one run into the command box, once");
    report(turnedAway ? "10 MiB pasted into the command box, refused"
                      : "10 MiB pasted into the command box, TAKEN",
           median(refused), "same into a QPlainTextEdit", median(plainBig), "refused at once",
           turnedAway && median(refused) <= frameGoalMs, "10 MiB pasted into the command box");
    std::fflush(stdout);
    return true;
}

// Milliseconds of each of the picker's paints, drawn whole as the screen shows it, after a first
// paint that fetched every picture.
std::vector<qint64> timeIconPaints(IconPicker &picker, int runs)
{
    picker.setAttribute(Qt::WA_DontShowOnScreen);
    picker.show();
    settle();
    picker.grab();
    std::vector<qint64> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        picker.grab();
        times.push_back(timer.nsecsElapsed());
    }
    return times;
}

// Microseconds for drawing an icon again at side pixels, its picture fetched and drawn as a
// button draws its icon; the median of many draws.
double iconDrawMicroseconds(const QIcon &icon, int side)
{
    constexpr int draws = 200;
    QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
    std::vector<qint64> times;
    for (int draw = 0; draw < draws; ++draw) {
        QElapsedTimer timer;
        timer.start();
        QPainter painter(&canvas);
        icon.paint(&painter, canvas.rect());
        painter.end();
        times.push_back(timer.nsecsElapsed());
    }
    constexpr double microsecondsPerMillisecond = 1000.0;
    return median(times) * microsecondsPerMillisecond;
}

// Microseconds for painting a check box whole (box and label) as its window paints it; the
// median of many paints.
double checkBoxPaintMicroseconds(QCheckBox &box)
{
    constexpr int paints = 400;
    QImage canvas(box.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<qint64> times;
    for (int paint = 0; paint < paints; ++paint) {
        canvas.fill(Qt::transparent);
        QElapsedTimer timer;
        timer.start();
        box.render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
        times.push_back(timer.nsecsElapsed());
    }
    constexpr double microsecondsPerMillisecond = 1000.0;
    return median(times) * microsecondsPerMillisecond;
}

// A switch painted through the program's styles, beside the same box painted by a fresh copy of
// the style they are layers over, which no rule of the program reaches (the style beneath the
// layers would not do: each layer makes itself the proxy its base draws the box's parts through).
bool checkBoxFigures()
{
    const QStyle *innermost = QApplication::style();
    bool ruled = false;
    while (const auto *layer = qobject_cast<const QProxyStyle *>(innermost)) {
        ruled = ruled || qobject_cast<const ReadableIndicators *>(layer);
        innermost = layer->baseStyle();
    }
    const std::unique_ptr<QStyle> bare(QStyleFactory::create(innermost->name()));
    if (!ruled || !bare)
        return false;
    std::printf("ui_bench: a check box painted, medians of 400 paints\n");
    for (const bool checked : {false, true}) {
        QCheckBox withRules(QStringLiteral("Keep this computer awake"));
        QCheckBox plain(withRules.text());
        plain.setStyle(bare.get());
        for (QCheckBox *box : {&withRules, &plain}) {
            box->setChecked(checked);
            box->resize(box->sizeHint());
        }
        const double ruledUs = checkBoxPaintMicroseconds(withRules);
        const double plainUs = checkBoxPaintMicroseconds(plain);
        const std::string name = checked ? "a checked box painted" : "an unchecked box painted";
        printFigure({name, ruledUs, "us", "the same style without the program's rules", plainUs,
                     before(name.c_str()), "<= 2x", ruledUs <= checkBoxPaintGoalTimes * plainUs});
    }
    return true;
}

bool iconPickerFigures(int runs)
{
    IconPicker readable(QStringLiteral("star"));
    // The same grid with the theme's own pictures, which no rule looks at.
    IconPicker plain(QStringLiteral("star"));
    for (QToolButton *cell : plain.cells()) {
        const QString theme = SymbolIcons::themeName(cell->objectName());
        cell->setIcon(theme.isEmpty() ? DrawnSymbols::icon(cell->objectName())
                                      : QIcon::fromTheme(theme));
    }
    const std::vector<qint64> readableTimes = timeIconPaints(readable, runs);
    const std::vector<qint64> plainTimes = timeIconPaints(plain, runs);
    if (readable.cells().isEmpty())
        return false;
    const double readableMs = median(readableTimes);
    const double plainMs = median(plainTimes);
    std::printf("ui_bench: the icon picker, %lld symbols, %d runs, medians\n",
                static_cast<long long>(readable.cells().size()), runs);
    report("the icon picker painted", readableMs, "same grid of plain pictures", plainMs, "<= 2x",
           readableMs <= iconPaintGoalTimes * plainMs);
    // One theme picture drawn again and again, through the rule and plain.
    const QString symbol = QStringLiteral("speaker.wave.2");
    for (const int side : {16, 64}) {
        const double readableUs = iconDrawMicroseconds(SymbolIcons::icon(symbol), side);
        const double plainUs =
            iconDrawMicroseconds(QIcon::fromTheme(SymbolIcons::themeName(symbol)), side);
        printFigure({QStringLiteral("an icon drawn again at %1 px").arg(side).toStdString(),
                     readableUs, "us", "the theme's icon, plain", plainUs, std::nullopt, "<= 2x",
                     readableUs <= iconPaintGoalTimes * plainUs});
    }
    std::fflush(stdout);
    return true;
}

// A shown window of about `size` widgets, rows of a label and a field as a long form has, with a
// part of two buttons halfway down. Each run a third button comes into the part (Qt puts it at
// the end of the window's chain) and the part is put in order, as the rule does once the events
// waiting are handled: timed alone, in microseconds. The rule's own pass then finds it in order.
std::vector<qint64> timeTabChainPart(int size, qsizetype *widgets)
{
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    auto *layout = new QVBoxLayout(&window);
    auto *part = new QWidget;
    auto *partLayout = new QHBoxLayout(part);
    partLayout->addWidget(new QPushButton(QStringLiteral("One")));
    auto *two = new QPushButton(QStringLiteral("Two"));
    partLayout->addWidget(two);
    constexpr int widgetsARow = 3;
    for (int row = 0; row < size / widgetsARow; ++row) {
        if (row == size / widgetsARow / 2)
            layout->addWidget(part);
        auto *line = new QWidget;
        auto *lineLayout = new QHBoxLayout(line);
        lineLayout->addWidget(new QLabel(QStringLiteral("Field %1").arg(row)));
        lineLayout->addWidget(new QLineEdit);
        layout->addWidget(line);
    }
    window.show();
    settle();
    *widgets = window.findChildren<QWidget *>().size();
    std::vector<qint64> times;
    constexpr int runs = 200;
    for (int run = 0; run < runs; ++run) {
        auto *third = new QPushButton(QStringLiteral("Three"));
        partLayout->addWidget(third);
        QElapsedTimer timer;
        timer.start();
        TabChain::followLayouts(part);
        times.push_back(timer.nsecsElapsed());
        if (two->nextInFocusChain() != third)
            times.back() = -1;
        settle();
        delete third;
    }
    return times;
}

bool tabChainFigures()
{
    constexpr int sizes[] = {200, 2000, 10000};
    constexpr double microsecondsPerMillisecond = 1000.0;
    std::printf("ui_bench: the Tab rule ordering a part of 3 buttons, medians of 200\n");
    double smallest = 0;
    for (const int size : sizes) {
        qsizetype widgets = 0;
        const std::vector<qint64> times = timeTabChainPart(size, &widgets);
        if (std::find(times.begin(), times.end(), -1) != times.end())
            return false;
        const double us = median(times) * microsecondsPerMillisecond;
        if (smallest == 0)
            smallest = us;
        printFigure(
            {QStringLiteral("part of 3 in a window of %1 widgets").arg(widgets).toStdString(), us,
             "us", "in the smallest window", smallest, std::nullopt, "<= 2x", us <= 2 * smallest});
    }
    std::fflush(stdout);
    return true;
}

int reenterSandbox(int argc, char *argv[])
{
    if (std::getenv(insideVariable))
        return 0;
    const char *source = std::getenv("QUORVEL_SOURCE_DIR");
    const std::string script =
        std::string(source ? source : QUORVEL_SOURCE_DIR_DEFAULT) + "/scripts/sandbox-dbus.sh";
    ::setenv(insideVariable, "1", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // As root, a network namespace of its own with loopback only, so the test host is never
    // advertised beyond this machine; the keyring sandbox runs inside it.
    std::vector<const char *> arguments;
    if (::geteuid() == 0) {
        arguments = {"unshare",
                     "--net",
                     "--mount",
                     "--fork",
                     "--propagation",
                     "private",
                     "sh",
                     "-c",
                     "ip link set lo up && mount -t tmpfs none /run && exec \"$0\" \"$@\""};
    }
    arguments.push_back(script.c_str());
    for (int i = 0; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    ::execvp(arguments.front(), const_cast<char *const *>(arguments.data()));
    std::fprintf(stderr, "ui_bench: cannot run %s\n", arguments.front());
    return 127;
}

} // namespace

// The gallery's large deck without the actions' commands, which the menu does not show: 10,000
// actions fit in one message so.
Deck leanDeck(int actions)
{
    Deck deck = GalleryDecks::large(actions);
    for (Control &control : deck.controls) {
        control.action.reset();
        control.onAction.reset();
        control.offAction.reset();
        control.statusCheck.reset();
    }
    return deck;
}

// A model paired with a host of its own that serves the deck.
struct PairedModel {
    explicit PairedModel(const Deck &deck) : host(ClientTest::firstCode(), deck) {}

    bool connect()
    {
        if (!host.start())
            return false;
        model.submitPairingCode(ClientTest::firstCode().displayText(), host.listing());
        return spinUntil(
            [&] { return model.session().isConnected() && model.session().deck().has_value(); });
    }

    ClientTest::TestHost host;
    ClientModel model{QStringLiteral("Bench"), KeychainTokenStore(), false};
};

// The menu on a deck at the message's limit, beside as many plain labels.
bool largestMenuFigure(int runs)
{
    PairedModel paired(leanDeck(largestDeckSize));
    if (!paired.connect()) {
        std::fprintf(stderr, "ui_bench: the model did not connect to the largest deck\n");
        return false;
    }
    std::vector<qint64> rootTimes;
    std::vector<qint64> labelTimes;
    for (int run = 0; run < runs; ++run) {
        QSize size;
        rootTimes.push_back(timeRootView(paired.model, &size));
        labelTimes.push_back(timePlainLabels(largestDeckSize, size));
    }
    const double rootMs = median(rootTimes);
    report("menu on 10,000 actions shown", rootMs, "10,000 plain labels in a scroll area",
           median(labelTimes), "<= 250 ms", rootMs <= largestDeckGoalMs);
    return true;
}

// The menu, its state changes and its rows, on the 500-action deck, then on the largest.
bool remoteFigures(int runs)
{
    const Deck deck = GalleryDecks::large(deckSize);
    PairedModel paired(deck);
    if (!paired.connect()) {
        std::fprintf(stderr, "ui_bench: the model did not connect\n");
        return false;
    }
    ClientTest::TestHost &host = paired.host;
    ClientModel &model = paired.model;

    std::vector<qint64> rootTimes;
    std::vector<qint64> labelTimes;
    for (int run = 0; run < runs; ++run) {
        QSize size;
        rootTimes.push_back(timeRootView(model, &size));
        labelTimes.push_back(timePlainLabels(deckSize, size));
    }

    int round = 0;
    std::vector<qint64> modelOnly;
    for (int run = 0; run < runs; ++run)
        modelOnly.push_back(timeStateUpdate(host, model, deck, ++round));
    std::vector<qint64> withView;
    {
        ClientRootView view(&model);
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
        settle();
        for (int run = 0; run < runs; ++run)
            withView.push_back(timeStateUpdate(host, model, deck, ++round));

        // One state changes: the rows stay the same widgets.
        const QList<ControlRow *> rowsBefore = view.findChildren<ControlRow *>();
        std::vector<ControlState> one{statesForRound(deck, ++round).front()};
        host.broadcast(Message(Message::StateUpdate{one}));
        spinUntil(
            [&] { return model.session().hostStates().state(one.front().id) == one.front(); });
        settle();
        const QList<ControlRow *> rowsAfter = view.findChildren<ControlRow *>();
        const auto rebuilt =
            std::count_if(rowsAfter.cbegin(), rowsAfter.cend(),
                          [&](ControlRow *row) { return !rowsBefore.contains(row); });
        for (const std::vector<qint64> *samples : {&modelOnly, &withView}) {
            if (std::find(samples->begin(), samples->end(), -1) != samples->end()) {
                std::fprintf(stderr, "ui_bench: a state update did not arrive\n");
                return false;
            }
        }
        const double rootMs = median(rootTimes);
        const double modelMs = median(modelOnly);
        const double viewMs = median(withView);
        std::printf("ui_bench: %d actions, %d runs, medians\n", deckSize, runs);
        report("menu on 500 actions shown", rootMs, "500 plain labels in a scroll area",
               median(labelTimes), "<= 50 ms", rootMs <= deckGoalMs,
               "ClientRootView built and shown");
        report("500 state changes shown (link+model+views)", viewMs, "same update, no view",
               modelMs, "", true, "500 state changes shown (link+model+views)");
        report("  of which the views", viewMs - modelMs, "", 0.0, "<= 16 ms",
               viewMs - modelMs <= frameGoalMs, "of which the views");
        reportCount("rows made again for one state change", int(rebuilt), "rows",
                    "rows made again for one state change");
    }
    return largestMenuFigure(std::min(runs, 5));
}

int main(int argc, char *argv[])
{
    if (const int status = reenterSandbox(argc, argv))
        return status;
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QCoreApplication::setApplicationName(QStringLiteral("QuorvelUiBench"));
    installProgramRules();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultRuns;
    const QByteArray mode = argc > 2 ? QByteArray(argv[2]) : QByteArray("all");
    if (argc > 3) {
        comparedOutput() = runCompared(QString::fromLocal8Bit(argv[3]),
                                       {QString::number(runs), QString::fromLatin1(mode)});
    }
    const bool editorOnly = mode == "editor";
    if (mode == "menu")
        return remoteFigures(runs) ? 0 : 1;
    if (mode == "scale") {
        // The figures of the editor and the menu at their sizes, and nothing else.
        if (!editorFigures(std::min(runs, editorRuns))) {
            std::fprintf(stderr, "ui_bench: the deck editor did not show its actions\n");
            return 1;
        }
        return remoteFigures(runs) ? 0 : 1;
    }
    if (!tabChainFigures()) {
        std::fprintf(stderr, "ui_bench: the Tab rule left a part out of order\n");
        return 1;
    }
    if (mode == "tab-chain")
        return 0;
    if (!checkBoxFigures()) {
        std::fprintf(stderr, "ui_bench: the program's styles have no rule for a check box\n");
        return 1;
    }
    if (mode == "check-box")
        return 0;

    // The editor needs no link: its figures come first, away from the host's traffic.
    if (!editorFigures(std::min(runs, editorRuns))) {
        std::fprintf(stderr, "ui_bench: the deck editor did not show its actions\n");
        return 1;
    }
    if (editorOnly)
        return 0;
    if (!cardChangeFigures(runs)) {
        std::fprintf(stderr, "ui_bench: the deck editor did not show a change of its cards\n");
        return 1;
    }
    if (!iconPickerFigures(runs)) {
        std::fprintf(stderr, "ui_bench: the icon picker showed no symbols\n");
        return 1;
    }
    if (!pasteFigures(std::min(runs, 5))) {
        std::fprintf(stderr, "ui_bench: a paste did not reach its field\n");
        return 1;
    }

    return remoteFigures(runs) ? 0 : 1;
}
