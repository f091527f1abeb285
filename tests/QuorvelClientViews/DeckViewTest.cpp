#include "QuorvelClientViews/DeckView.h"
#include "QuorvelClientViews/ControlRow.h"

#include "WidgetTestMain.h"

#include <QApplication>
#include <QHash>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>

using namespace Quorvel;

namespace {

// Actions "a0", "a1", … of every type in turn.
Deck deckOf(int actions, std::optional<ControlType> only = std::nullopt)
{
    Deck deck{QStringLiteral("Long"), {}};
    for (int index = 0; index < actions; ++index) {
        Control control;
        control.id = QStringLiteral("a%1").arg(index);
        control.title = QStringLiteral("Action %1").arg(index);
        control.type = only.value_or(ControlType(index % 3));
        deck.controls.push_back(control);
    }
    return deck;
}

// The deck view of a window a few rows tall, showing the decks it is given.
struct Shown {
    explicit Shown(int height = 240)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(view);
        window.resize(300, height);
        window.show();
        static_cast<void>(QTest::qWaitForWindowExposed(&window));
    }

    // Shows the deck once the layout took it in, as the event loop's next pass does.
    void show(const Deck &deck)
    {
        m_places.clear();
        for (std::size_t index = 0; index < deck.controls.size(); ++index)
            m_places.insert(deck.controls[index].id, int(index));
        view->showDeck(deck);
        QCoreApplication::processEvents();
    }

    QScrollBar *bar() const { return view->findChild<QScrollArea *>()->verticalScrollBar(); }
    QWidget *viewport() const { return view->findChild<QScrollArea *>()->viewport(); }
    int indexOf(const ControlRow *row) const { return m_places.value(row->control().id); }

    // Every row in view is made; none is made more than a view's height away, but the one the
    // keys are in.
    QString faults() const
    {
        const QList<ControlRow *> rows = view->rows();
        if (rows.isEmpty())
            return view->rowCount() ? QStringLiteral("no row made") : QString();
        const int height = viewport()->height();
        QStringList found;
        for (int at = 1; at < rows.size(); ++at) {
            if (indexOf(rows.at(at)) != indexOf(rows.at(at - 1)) + 1 &&
                !rows.at(at)->isAncestorOf(QApplication::focusWidget()) &&
                !rows.at(at - 1)->isAncestorOf(QApplication::focusWidget()))
                found << QStringLiteral("a gap after %1").arg(rows.at(at - 1)->control().id);
        }
        for (const ControlRow *row : rows) {
            const int top = row->mapTo(viewport(), QPoint()).y();
            if ((top > 2 * height || top + row->height() < -height) &&
                !row->isAncestorOf(QApplication::focusWidget()))
                found << QStringLiteral("%1 made at %2").arg(row->control().id).arg(top);
        }
        const ControlRow *first = rows.front();
        if (indexOf(first) > 0 && first->mapTo(viewport(), QPoint()).y() > 0)
            found << QStringLiteral("%1 shown, the row above not made").arg(first->control().id);
        const ControlRow *last = rows.back();
        if (indexOf(last) < view->rowCount() - 1 &&
            last->mapTo(viewport(), QPoint(0, last->height())).y() < height)
            found << QStringLiteral("%1 shown, the row below not made").arg(last->control().id);
        return found.join(u'\n');
    }

    QWidget window;
    DeckView *view = new DeckView(ActionParts{});

private:
    QHash<QString, int> m_places;
};

} // namespace

// A deck as long as one message allows, in a view a few rows tall: rows are made for what shows
// and a little around it, as it scrolls, and a new deck keeps the rows of what it did not change.
class DeckViewTest : public QObject {
    Q_OBJECT

private slots:

    void rowsOutOfViewAreNotMade()
    {
        Shown shown;
        shown.show(deckOf(10000));
        QCOMPARE(shown.view->rowCount(), 10000);
        QVERIFY2(shown.faults().isEmpty(), qPrintable(shown.faults()));
        QVERIFY(shown.view->rows().size() < 100);
        // The scroll range is every row's.
        const int rowHeight = shown.view->rows().front()->height();
        QVERIFY(shown.bar()->maximum() > 10000 * rowHeight);
    }

    void scrollingMakesTheRowsComingIntoView()
    {
        Shown shown;
        shown.show(deckOf(10000));
        QPushButton *first = shown.view->row("a0")->pressButton();
        first->setFocus();
        for (const int value : {shown.bar()->maximum() / 2, shown.bar()->maximum() / 2 + 100,
                                shown.bar()->maximum() - 7, shown.bar()->maximum()}) {
            shown.bar()->setValue(value);
            QVERIFY2(shown.faults().isEmpty(), qPrintable(shown.faults()));
        }
        QVERIFY(shown.view->row("a9999"));
        QVERIFY(shown.view->rows().size() < 100);
        // The keys stay where they were.
        QCOMPARE(QApplication::focusWidget(), first);
        QVERIFY(!shown.view->row("a1"));
        shown.bar()->setValue(0);
        QVERIFY2(shown.faults().isEmpty(), qPrintable(shown.faults()));
    }

    void aNewDeckRemakesOnlyTheRowsItChanged_data()
    {
        QTest::addColumn<Deck>("changed");
        // The actions whose rows were made before the change and are made again.
        QTest::addColumn<QStringList>("remade");
        const Deck deck = deckOf(200);
        QTest::newRow("the same deck") << deck << QStringList();
        Deck retitled = deck;
        retitled.controls[2].title = QStringLiteral("Renamed");
        QTest::newRow("a title") << retitled << QStringList{"a2"};
        Deck retyped = deck;
        retyped.controls[1].type = ControlType::metric;
        QTest::newRow("a type") << retyped << QStringList{"a1"};
        Deck removed = deck;
        removed.controls.erase(removed.controls.begin() + 3);
        QTest::newRow("one removed") << removed << QStringList();
        Deck added = deck;
        Control extra = added.controls[0];
        extra.id = QStringLiteral("a999");
        added.controls.insert(added.controls.begin() + 1, extra);
        QTest::newRow("one added") << added << QStringList();
        Deck moved = deck;
        std::rotate(moved.controls.begin(), moved.controls.begin() + 1, moved.controls.end());
        QTest::newRow("the first moved to the end") << moved << QStringList();
    }

    void aNewDeckRemakesOnlyTheRowsItChanged()
    {
        QFETCH(Deck, changed);
        QFETCH(QStringList, remade);
        Shown shown;
        shown.show(deckOf(200));
        QHash<QString, ControlRow *> before;
        for (ControlRow *row : shown.view->rows())
            before.insert(row->control().id, row);
        shown.show(changed);
        QVERIFY2(shown.faults().isEmpty(), qPrintable(shown.faults()));
        QStringList madeAgain;
        for (const ControlRow *row : shown.view->rows()) {
            const QString id = row->control().id;
            QCOMPARE(row->control(), *changed.control(id));
            if (before.contains(id) && before.value(id) != row)
                madeAgain << id;
        }
        QCOMPARE(madeAgain, remade);
    }

    // A deck the session holds is shown as it is, not copied: a deck at the message limit took
    // tens of milliseconds to copy. The same deck again, shared or not, changes nothing; the deck
    // shown before a new one is let go of, freed on the thread pool once no one holds it.
    void aSharedDeckIsShownWithoutACopy()
    {
        Shown shown;
        SharedDeck first = std::make_shared<const std::optional<Deck>>(deckOf(1000));
        shown.view->showDeck(first);
        QCoreApplication::processEvents();
        QCOMPARE(shown.view->shownDeck(), first);
        const int made = shown.view->rowsMade();
        shown.view->showDeck(deckOf(1000));
        shown.view->showDeck(std::make_shared<const std::optional<Deck>>(deckOf(1000)));
        QCOMPARE(shown.view->shownDeck(), first);
        QCOMPARE(shown.view->rowsMade(), made);

        const std::weak_ptr<const std::optional<Deck>> replaced = first;
        const SharedDeck second = std::make_shared<const std::optional<Deck>>(deckOf(999));
        shown.view->showDeck(second);
        QCOMPARE(shown.view->shownDeck(), second);
        QCOMPARE(shown.view->rowCount(), 999);
        QVERIFY(!replaced.expired());
        first.reset();
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(replaced.expired());
    }

    // A press greys its row until its run ends; the link ending ends every run at once, and
    // each row can be pressed again. The row stayed grey: the view took the end of them all for
    // a change it had drawn already, and the same deck over the next link drew nothing anew.
    void theEndOfEveryRunFreesEveryRow()
    {
        HostStates states;
        RunMarks marks;
        DeckView view(ActionParts{&states, nullptr, &marks});
        view.showDeck(deckOf(3, ControlType::button));
        QPushButton *pressed = view.row(QStringLiteral("a0"))->pressButton();
        marks.insertPending(QStringLiteral("a0"));
        QVERIFY(!pressed->isEnabled());
        marks.clearPending();
        QVERIFY(pressed->isEnabled());
    }

    void tabReachesTheRowsOutOfView_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::newRow("Tab") << true;
        QTest::newRow("Shift+Tab") << false;
    }

    // Tab goes on from the last row in view to the next, which scrolls into view.
    void tabReachesTheRowsOutOfView()
    {
        QFETCH(bool, forward);
        constexpr int actions = 400;
        constexpr int steps = 60;
        Shown shown;
        shown.show(deckOf(actions, ControlType::button));
        QApplication::setActiveWindow(&shown.window);
        QVERIFY(QTest::qWaitForWindowActive(&shown.window));
        if (!forward)
            shown.bar()->setValue(shown.bar()->maximum());
        const int start = forward ? 0 : actions - 1;
        shown.view->row(QStringLiteral("a%1").arg(start))->pressButton()->setFocus();
        for (int step = 0; step < steps; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                            forward ? Qt::NoModifier : Qt::ShiftModifier);
            // A person's next key comes after the event loop took this one in.
            QCoreApplication::processEvents();
        }
        const int expected = forward ? start + steps : start - steps;
        const ControlRow *reached = shown.view->row(QStringLiteral("a%1").arg(expected));
        QVERIFY(reached);
        QCOMPARE(QApplication::focusWidget(), reached->pressButton());
        const QRect inView(reached->mapTo(shown.viewport(), QPoint()), reached->size());
        QVERIFY(shown.viewport()->rect().contains(inView));
        QVERIFY2(shown.faults().isEmpty(), qPrintable(shown.faults()));
    }
};

QUORVEL_WIDGET_TEST_MAIN(DeckViewTest)
#include "DeckViewTest.moc"
