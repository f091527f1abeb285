#include "../QuorvelClientUI/EditorFixture.h"

#include "QuorvelClientUI/Editor/DeckEditorModel.h"
#include "QuorvelClientUI/Editor/ScriptedEditorClient.h"
#include "QuorvelEditorViews/ControlCard.h"
#include "QuorvelEditorViews/DeckEditorView.h"
#include "QuorvelEditorViews/FixedLiveStates.h"
#include "QuorvelWidgets/ElidedLabel.h"
#include "QuorvelWidgets/IconTheme.h"

#include "WidgetTestMain.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace Quorvel;
using namespace Quorvel::EditorTest;

namespace {

constexpr int deckSize = 90;

// Many actions of every kind, some with a command long enough to take a second line or a third:
// cards whose heights differ from those of their kind made before them.
Deck unevenActions()
{
    Deck deck = mixedActions(deckSize);
    for (size_t index = 3; index < deck.controls.size(); index += 7) {
        Control &control = deck.controls[index];
        Action longer;
        longer.target = QStringLiteral("notify-send 'a command long enough to wrap' ")
                            .repeated(int(index % 3) + 1);
        if (control.type == ControlType::toggle)
            control.onAction = longer;
        else if (control.type == ControlType::button)
            control.action = longer;
    }
    return deck;
}

struct ViewportEditor {
    explicit ViewportEditor(const Deck &deck = unevenActions())
        : model(client), view(model, live)
    {
        view.resize(DeckEditorView::minimumWidth, DeckEditorView::minimumHeight);
        client.connectTo(QStringLiteral("Studio"), deck, true);
        view.show();
    }
    QScrollArea *scroll() const { return view.findChild<QScrollArea *>(); }
    QScrollBar *bar() const { return scroll()->verticalScrollBar(); }
    // Lets the view take what waits: layouts, cards made, the Tab rule's turn.
    static void settle()
    {
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    // Where a widget is seen in the scrolled view.
    QRect seen(const QWidget *widget) const
    {
        return {widget->mapTo(scroll()->viewport(), QPoint(0, 0)), widget->size()};
    }
    // The first card in sight, and how far its top is from the view's top.
    std::pair<ControlCard *, int> firstSeen() const
    {
        for (ControlCard *card : view.cards()) {
            const QRect place = seen(card);
            if (place.bottom() >= 0)
                return {card, place.top()};
        }
        return {nullptr, 0};
    }

    ScriptedEditorClient client;
    FixedLiveStates live;
    DeckEditorModel model;
    DeckEditorView view;
};

// Calls check each time the window is about to be drawn: what the user sees, frame by frame.
class FrameWatch : public QObject {
public:
    FrameWatch(QWidget *window, std::function<void()> check)
        : m_window(window), m_check(std::move(check))
    {
        window->installEventFilter(this);
    }
    int frames() const { return m_frames; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::UpdateRequest) {
            ++m_frames;
            m_check();
        }
        return false;
    }

private:
    QWidget *m_window;
    std::function<void()> m_check;
    int m_frames = 0;
};

} // namespace

// Where the user scrolls or tabs to in a large deck's editor, the view stays, frame after frame,
// while the cards coming near the view are made and take heights of their own.
class EditorViewportTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { IconTheme::setUp(); }

    void theViewStaysWhereTheUserWent_data()
    {
        QTest::addColumn<QString>("aim");
        QTest::newRow("scrolled to the end") << QStringLiteral("end");
        QTest::newRow("scrolled to the middle") << QStringLiteral("middle");
        QTest::newRow("shift+tab to the last card") << QStringLiteral("backtab");
    }

    void theViewStaysWhereTheUserWent()
    {
        QFETCH(QString, aim);
        ViewportEditor editor;
        QApplication::setActiveWindow(&editor.view);
        QVERIFY(QTest::qWaitForWindowActive(&editor.view));
        QScrollBar *bar = editor.bar();
        ControlCard *last = editor.view.card(editor.model.items().last().id);
        QVERIFY(last);
        // The first frame after the aim shows where the user went.
        std::optional<std::pair<ControlCard *, int>> shown;
        QStringList moves;
        FrameWatch watch(&editor.view, [&] {
            const QRect viewport = editor.scroll()->viewport()->rect();
            if (aim == QLatin1String("end")) {
                const QRect place = editor.seen(last);
                if (place.bottom() > viewport.bottom() || place.top() < 0)
                    moves.append(QStringLiteral("last card at %1").arg(place.top()));
            } else if (aim == QLatin1String("backtab")) {
                QWidget *focused = QApplication::focusWidget();
                if (!viewport.contains(editor.seen(focused)))
                    moves.append(QStringLiteral("focus out of sight"));
            }
            const auto now = editor.firstSeen();
            if (shown && now != *shown)
                moves.append(QStringLiteral("first card seen moved to %1 at %2")
                                 .arg(now.first->titleText())
                                 .arg(now.second));
            shown = now;
        });
        if (aim == QLatin1String("end")) {
            bar->setValue(bar->maximum());
        } else if (aim == QLatin1String("middle")) {
            bar->setValue(bar->maximum() / 2);
        } else {
            QTest::keyClick(&editor.view, Qt::Key_Backtab);
            QCOMPARE(QApplication::focusWidget(), last->moreButton());
        }
        shown.reset();
        QTRY_VERIFY(watch.frames() > 0);
        ViewportEditor::settle();
        QCOMPARE(moves.join(u'\n'), QString());
    }

    // Scrolling up from the middle, a line at a time, comes onto cards not made yet, each taking
    // a height of its own: the card the user looked at moves by the line scrolled, no more.
    void scrollingUpMovesByWhatWasScrolled()
    {
        ViewportEditor editor;
        QVERIFY(QTest::qWaitForWindowExposed(&editor.view));
        QScrollBar *bar = editor.bar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum() / 2);
        ViewportEditor::settle();
        constexpr int line = 40;
        QStringList moves;
        for (int step = 0; step < 30 && bar->value() > line; ++step) {
            const auto [card, top] = editor.firstSeen();
            QVERIFY(card);
            const QPointer<ControlCard> watched(card);
            bar->setValue(bar->value() - line);
            ViewportEditor::settle();
            QVERIFY(watched);
            const int now = editor.seen(watched).top();
            if (now != top + line)
                moves.append(QStringLiteral("%1: %2 to %3")
                                 .arg(watched->titleText())
                                 .arg(top)
                                 .arg(now));
        }
        QCOMPARE(moves.join(u'\n'), QString());
    }

    // The thumb dragged to the middle goes where the pointer takes it while the cards there are
    // made; let go, the view stays where it was left when a card then changes size, wherever
    // those made meanwhile took other heights than their places had.
    void theViewStaysWhereTheThumbWasLeft()
    {
        ViewportEditor editor;
        QVERIFY(QTest::qWaitForWindowExposed(&editor.view));
        QScrollBar *bar = editor.bar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setSliderDown(true);
        for (int step = 1; step <= 4; ++step) {
            bar->setValue(bar->maximum() * step / 8);
            ViewportEditor::settle();
        }
        bar->setSliderDown(false);
        ViewportEditor::settle();
        const auto [card, top] = editor.firstSeen();
        QVERIFY(card);
        const QList<ControlCard *> cards = editor.view.cards();
        ControlCard *below = cards.value(cards.indexOf(card) + 1);
        QVERIFY(below);
        below->toggleAdvanced();
        ViewportEditor::settle();
        QCOMPARE(editor.firstSeen().first, card);
        QCOMPARE(editor.seen(card).top(), top);
    }

    // At the window's smallest, with a title longer than a card and a readout showing a long
    // value, every card fits the view's width: nothing scrolls sideways, every ▶ and ⋮ is in
    // sight, a title cut ends in "…", and the readout's title shows beside its value.
    void cardsFitTheSmallestWindow()
    {
        Deck deck = threeActions();
        deck.controls[0].title = QStringLiteral("Start the evening recording session in the big "
                                                "studio room now");
        ViewportEditor editor(deck);
        editor.live.setState(ControlState{QStringLiteral("temp"), std::nullopt,
                                          QStringLiteral("load average: 0.52 ").repeated(16), false,
                                          QDateTime::currentDateTimeUtc()});
        QVERIFY(QTest::qWaitForWindowExposed(&editor.view));
        QScrollArea *scroll = editor.scroll();
        QTRY_COMPARE(editor.view.card(editor.model.items().at(2).id)->stateText().isEmpty(),
                     false);
        QCoreApplication::processEvents();
        QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
        const QRect seen = scroll->viewport()->rect();
        for (ControlCard *card : editor.view.cards()) {
            for (const QToolButton *button : {card->tryButton(), card->moreButton()})
                QVERIFY2(seen.contains(editor.seen(button)), qPrintable(card->titleText()));
        }
        const auto shownTitle = [&editor](int index) {
            return editor.view.card(editor.model.items().at(index).id)
                ->findChild<ElidedLabel *>("title")
                ->shownText();
        };
        QVERIFY(shownTitle(0).endsWith(u'\u2026'));
        QVERIFY(shownTitle(0).size() > 10);
        QCOMPARE(shownTitle(2), QStringLiteral("Temperature"));
    }
};

QUORVEL_WIDGET_TEST_MAIN(EditorViewportTest)
#include "EditorViewportTest.moc"
