#include "ModelBuilders.h"
#include "QuorvelCore/Model/CanonicalText.h"
#include "QuorvelCore/Model/ControlState.h"
#include "QuorvelCore/Model/Deck.h"
#include "QuorvelCore/Model/WireCodec.h"
#include "TestEntry.h"

#include <QFile>
#include <QJsonDocument>
#include <QtTest>

#include <cmath>
#include <limits>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's allocator, which takes malloc's place, tells what it holds.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace Quorvel;
using namespace Quorvel::TestModel;

namespace {

// "é" as one precomposed character and as "e" with a combining acute accent.
const QString precomposed = QStringLiteral("caf\u00e9");
const QString decomposed = QStringLiteral("cafe\u0301");

QJsonValue deckJson(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

Control sameTitleButton(const QString &id)
{
    return Control{id,
                   id,
                   ControlType::button,
                   std::nullopt,
                   shellAction(QStringLiteral("true")),
                   std::nullopt,
                   std::nullopt,
                   std::nullopt};
}

// Bytes the program holds from the allocator now.
qint64 bytesAllocated()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    return qint64(mallinfo2().uordblks) + qint64(mallinfo2().hblkhd);
#endif
}

// A deck of `actions` actions with an id, a title and an icon each, the most common shape, and
// the one the largest deck a message carries has (about 11,000 actions).
Deck plainDeck(int actions)
{
    Deck deck{QStringLiteral("Plain"), {}};
    for (int index = 0; index < actions; ++index) {
        Control control;
        control.id = QStringLiteral("c%1").arg(index);
        control.title = QStringLiteral("Action %1").arg(index);
        control.icon = QStringLiteral("bolt");
        deck.controls.push_back(std::move(control));
    }
    return deck;
}

} // namespace

class DeckModelTest : public QObject {
    Q_OBJECT

private slots:
    void decodesTheFixtureDeck()
    {
        QFile file(QStringLiteral(FIXTURES_DIR "/deck.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString error;
        const std::optional<Deck> deck = WireCodec::decoder().decode<Deck>(file.readAll(), &error);
        QVERIFY2(deck, qPrintable(error));
        QCOMPARE(deck->deckName, QStringLiteral("Studio Controls"));
        QCOMPARE(deck->controls.size(), std::size_t(4));
        const Control &stream = deck->controls[0];
        QCOMPARE(stream.type, ControlType::toggle);
        QVERIFY(!stream.action);
        QCOMPARE(stream.offAction->timeout, std::optional<double>(30.0));
        QCOMPARE(stream.statusCheck->type, StatusCheck::Kind::processRunning);
        QCOMPARE(deck->controls[1].action->target, QStringLiteral("/usr/bin/say"));
        QCOMPARE(deck->controls[2].statusCheck->control, std::optional<QString>("master"));
        QCOMPARE(deck->controls[3].action->type, Action::Kind::appControl);
    }

    void dropsNullAndUnknownKeysOnTheWayBack()
    {
        const std::optional<Control> control = Control::fromJson(deckJson(
            R"({"id":"m","title":"M","type":"button","icon":null,"color":"red","action":null})"));
        QVERIFY(control);
        QVERIFY(!control->icon);
        QVERIFY(!control->action);
        QCOMPARE(control->toJson().keys(), QStringList({"id", "title", "type"}));
    }

    void decodes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        const QByteArray okControl = R"({"id":"a","title":"A","type":"button"})";
        QTest::newRow("empty controls") << QByteArray(R"({"deck_name":"D","controls":[]})") << true;
        QTest::newRow("integer timeout")
            << QByteArray(R"({"deck_name":"D","controls":[{"id":"a","title":"A","type":"button",)"
                          R"("action":{"type":"shell","target":"t","timeout":30}}]})")
            << true;
        QTest::newRow("missing controls") << QByteArray(R"({"deck_name":"D"})") << false;
        QTest::newRow("null name") << QByteArray(R"({"deck_name":null,"controls":[]})") << false;
        QTest::newRow("name is a number")
            << QByteArray(R"({"deck_name":1,"controls":[]})") << false;
        QTest::newRow("controls is an object")
            << QByteArray(R"({"deck_name":"D","controls":{}})") << false;
        QTest::newRow("a control is not an object")
            << QByteArray(R"({"deck_name":"D","controls":[)" + okControl + R"(,"b"]})") << false;
        QTest::newRow("slider control type")
            << QByteArray(R"({"deck_name":"D","controls":[)" + okControl +
                          R"(,{"id":"b","title":"B","type":"slider"}]})")
            << false;
        QTest::newRow("control type in capitals")
            << QByteArray(
                   R"({"deck_name":"D","controls":[{"id":"a","title":"A","type":"Button"}]})")
            << false;
        QTest::newRow("control without type")
            << QByteArray(R"({"deck_name":"D","controls":[{"id":"a","title":"A"}]})") << false;
        QTest::newRow("timeout as text")
            << QByteArray(R"({"deck_name":"D","controls":[{"id":"a","title":"A","type":"button",)"
                          R"("action":{"type":"shell","target":"t","timeout":"30"}}]})")
            << false;
        QTest::newRow("timeout as Boolean")
            << QByteArray(R"({"deck_name":"D","controls":[{"id":"a","title":"A","type":"button",)"
                          R"("action":{"type":"shell","target":"t","timeout":true}}]})")
            << false;
        QTest::newRow("osascript action")
            << QByteArray(R"({"deck_name":"D","controls":[{"id":"a","title":"A","type":"button",)"
                          R"("action":{"type":"osascript","target":"t"}}]})")
            << false;
        QTest::newRow("icon of the wrong type")
            << QByteArray(R"({"deck_name":"D","controls":[{"id":"a","title":"A","type":"button",)"
                          R"("icon":5}]})")
            << false;
        QTest::newRow("status check without target")
            << QByteArray(R"({"deck_name":"D","controls":[{"id":"a","title":"A","type":"metric",)"
                          R"("status_check":{"type":"shell_output"}}]})")
            << false;
        QTest::newRow("not an object") << QByteArray(R"([])") << false;
    }

    void decodes()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        QString error;
        const std::optional<Deck> deck = WireCodec::decoder().decode<Deck>(json, &error);
        QCOMPARE(deck.has_value(), decodes);
        QCOMPARE(error.isEmpty(), decodes);
    }

    void readsIntegersAsDoubles()
    {
        const std::optional<Action> action =
            Action::fromJson(deckJson(R"({"type":"shell","target":"t","timeout":30})"));
        QVERIFY(action);
        QCOMPARE(*action->timeout, 30.0);
    }

    void decodesStates_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("without is_on")
            << QByteArray(R"({"id":"a","is_busy":false,"checked_at":"2026-12-09T08:02:50Z"})")
            << true;
        QTest::newRow("without is_busy")
            << QByteArray(R"({"id":"a","checked_at":"2026-12-09T08:02:50Z"})") << false;
        QTest::newRow("is_busy as a number")
            << QByteArray(R"({"id":"a","is_busy":0,"checked_at":"2026-12-09T08:02:50Z"})") << false;
        QTest::newRow("without checked_at") << QByteArray(R"({"id":"a","is_busy":false})") << false;
        QTest::newRow("checked_at as a number")
            << QByteArray(R"({"id":"a","is_busy":false,"checked_at":1765267370})") << false;
        QTest::newRow("checked_at with a fraction")
            << QByteArray(R"({"id":"a","is_busy":false,"checked_at":"2026-12-09T08:02:50.5Z"})")
            << false;
    }

    void decodesStates()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        const std::optional<ControlState> state = ControlState::fromJson(deckJson(json));
        QCOMPARE(state.has_value(), decodes);
        if (state)
            QVERIFY(!state->isOn);
    }

    void comparesTextsByCanonicalEquivalence()
    {
        QVERIFY(precomposed != decomposed);
        Control a = sameTitleButton(precomposed);
        Control b = sameTitleButton(decomposed);
        QVERIFY(a == b);
        b.title = QStringLiteral("other");
        QVERIFY(!(a == b));
        QVERIFY((Deck{precomposed, {}} == Deck{decomposed, {}}));
    }

    // Texts of characters below the combining marks are compared as they stand, without
    // normalising: that holds only if each such text is its own canonical form, which this checks
    // against Qt's normalisation for every character and every pair of them.
    void textsBelowTheCombiningMarksAreTheirOwnCanonicalForm()
    {
        constexpr char16_t firstCombining = 0x300;
        QStringList changed;
        QString text(2, Qt::Uninitialized);
        for (char16_t first = 0; first < firstCombining; ++first) {
            text[0] = QChar(first);
            for (char16_t second = 0; second < firstCombining; ++second) {
                text[1] = QChar(second);
                if (text.normalized(QString::NormalizationForm_C) != text)
                    changed.append(QStringLiteral("U+%1 U+%2").arg(int(first), 4, 16).arg(
                        int(second), 4, 16));
            }
        }
        QCOMPARE(changed, QStringList());
        QCOMPARE(canonicalText(decomposed), precomposed);
        QVERIFY(sameText(decomposed, precomposed));
        QVERIFY(!sameText(QStringLiteral("caf\u00e9"), QStringLiteral("cafe")));
    }

    void comparesOptionalFieldsAndNumbers()
    {
        Control a = sameTitleButton(QStringLiteral("x"));
        Control b = a;
        b.action->timeout = 30;
        QVERIFY(!(a == b));
        a.action->timeout = 30.0;
        QVERIFY(a == b);
        a.action->timeout = 0.0;
        b.action->timeout = -0.0;
        QVERIFY(a == b);
        a.action->timeout = std::numeric_limits<double>::quiet_NaN();
        QVERIFY(!(a == a));
    }

    // A control's actions and check are copied with it, compare by value and read as
    // std::optional's do, set or not.
    void actionsAreValuesOfTheirControl_data()
    {
        QTest::addColumn<bool>("withAction");
        QTest::newRow("a button with its action") << true;
        QTest::newRow("a readout without one") << false;
    }

    void actionsAreValuesOfTheirControl()
    {
        QFETCH(bool, withAction);
        Control original = sameTitleButton(QStringLiteral("x"));
        if (!withAction)
            original.action = std::nullopt;
        Control copy = original;
        QVERIFY(copy == original);
        QCOMPARE(copy.action.has_value(), withAction);
        QCOMPARE(std::optional<Action>(copy.action), std::optional<Action>(original.action));

        // A change to the copy is the copy's alone.
        copy.action = shellAction(QStringLiteral("false"));
        QVERIFY(!(copy == original));
        QCOMPARE(original.action.has_value(), withAction);
        if (withAction)
            QCOMPARE(original.action->target, QStringLiteral("true"));
        original = copy;
        copy.action->target = QStringLiteral("changed");
        QCOMPARE(original.action->target, QStringLiteral("false"));

        // Taken back out: none again, and equal to a control that never had one.
        copy.action.reset();
        Control never = sameTitleButton(QStringLiteral("x"));
        never.action = std::nullopt;
        QVERIFY(copy == never);
        QVERIFY(copy.action == std::nullopt);
        QCOMPARE(copy.action.value_or(shellAction(QStringLiteral("fallback"))).target,
                 QStringLiteral("fallback"));
    }

    // Decks are held whole by several owners at once while a host sends them (the one decoded,
    // the one shown, the ones kept in files): a deck at the message limit must take little room
    // once decoded. With each control's three actions and check held in place it took 6.9 MB,
    // though most controls have one of them, and the largest deck none.
    void aDeckAtTheMessageLimitTakesLittleRoom()
    {
        constexpr int largest = 11000;
        const QByteArray text = WireCodec::prettyEncoder(false).encode(plainDeck(largest)).value();
        const qint64 before = bytesAllocated();
        const std::optional<Deck> decoded = WireCodec::decoder().decode<Deck>(text);
        const qint64 taken = bytesAllocated() - before;
        QVERIFY(decoded);
        QCOMPARE(decoded->controls.size(), size_t(largest));
        constexpr qint64 mostTaken = 4 * 1024 * 1024;
        QVERIFY2(taken <= mostTaken, qPrintable(QStringLiteral("%1 bytes").arg(taken)));
    }

    void findsTheFirstControlById()
    {
        Control first = sameTitleButton(QStringLiteral("a"));
        first.title = QStringLiteral("first");
        Control second = sameTitleButton(QStringLiteral("a"));
        second.title = QStringLiteral("second");
        const Deck deck{QStringLiteral("D"), {sameTitleButton(decomposed), first, second}};
        QCOMPARE(deck.control(QStringLiteral("a"))->title, QStringLiteral("first"));
        QVERIFY(deck.control(precomposed));
        QVERIFY(!deck.control(QStringLiteral("a ")));
        QVERIFY(!deck.control(QStringLiteral("A")));
    }

    void listsCasesInOrder()
    {
        QCOMPARE(allCases<ControlType>(),
                 (std::array{ControlType::button, ControlType::toggle, ControlType::metric}));
        QCOMPARE(rawValue(Action::Kind::appControl), QStringLiteral("app_control"));
        QCOMPARE(rawValue(StatusCheck::Kind::shellExitCode), QStringLiteral("shell_exit_code"));
        QCOMPARE(fromRawValue<StatusCheck::Kind>(QStringLiteral("process_running")),
                 std::optional(StatusCheck::Kind::processRunning));
        QVERIFY(!fromRawValue<ControlType>(QStringLiteral(" toggle")));
    }

    void roundTripsEveryRecord()
    {
        const Deck sample = Deck::sample();
        QCOMPARE(Deck::fromJson(sample.toJson()), std::optional(sample));
        const ControlState state{QStringLiteral("a"), false, decomposed, true,
                                 QDateTime(QDate(2026, 12, 9), QTime(8, 2, 50), Qt::UTC)};
        QCOMPARE(ControlState::fromJson(state.toJson()), std::optional(state));
    }
};

QUORVEL_GUILESS_TEST_MAIN(DeckModelTest)
#include "DeckModelTest.moc"
