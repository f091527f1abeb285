/*
 * Builds the texts a test host sends to flood a remote, one host message kind and shape at a time.
 * hostMessage chooses by shape. atTheLimit fills each message up to the link's largest size less
 * an envelope, and varies it with the message number so that no two repeat. smallest sends the
 * same minimal message every time, and the nested shape splices a deep array member into that
 * minimal message. The greeting info, deck and states are what a flood's host opens with, and the
 * smallest host_info, deck and state update reuse them. Kinds only remotes send yield an empty
 * text.
 */
#include "RemoteFloods.h"

#include "QuorvelCore/Link/LinkParameters.h"
#include "QuorvelCore/Link/LinkTransport.h"
#include "QuorvelCore/Model/WireCodec.h"

#include <QDateTime>

namespace Quorvel::ClientTest::Floods {

namespace {

constexpr int greetingActions = 20;
// Room left in a message at the limit for its type and the members around the long one.
constexpr qsizetype envelope = 1024;
// Every long text below is sized from this value, which leaves envelope bytes for the members
// around it within LinkParameters::maxMessageSize.
constexpr qsizetype limitText = LinkParameters::maxMessageSize - envelope;
// An id no request of the remote ever has.
const QString strangerRequest = QStringLiteral("00000000-0000-0000-0000-0000000000F1");
// States for this many ids no deck holds, new in every message: about a message's worth.
constexpr int unknownStates = 12000;
// Decks of few actions whose texts are long and new in every message: how many actions, and the
// length of each title and icon name.
constexpr int longTitledActions = 20;
constexpr qsizetype longTitle = 32 * 1024;
constexpr qsizetype longIcon = 16 * 1024;
constexpr int longestTitledActions = 15;
constexpr qsizetype longestTitle = 64 * 1024;

QString text(const Message &message)
{
    // An encoding that fails gives an empty text rather than no value, so every caller gets a
    // QString.
    return encodeForLink(message).value_or(QString());
}

// A text of `length` characters that starts with the message's number, so that no two are alike.
QString filled(qint64 index, qsizetype length)
{
    // For example filled(7, 10) gives "7 " followed by eight 'x'. A length shorter than the prefix
    // gives the prefix alone, which is longer than asked, because the padding count is clamped at
    // 0.
    const QString start = QStringLiteral("%1 ").arg(index);
    return start + QString(std::max<qsizetype>(0, length - start.size()), u'x');
}

Control actionOf(int index)
{
    Control control;
    control.id = QStringLiteral("c%1").arg(index);
    control.title = QStringLiteral("Action %1").arg(index);
    // Types cycle with the index through the first three ControlType values: action 4 has type 1,
    // action 5 type 2.
    control.type = ControlType(index % 3);
    control.icon = QStringLiteral("bolt");
    return control;
}

qsizetype deckSize(int actions)
{
    Deck deck{QStringLiteral("Flood"), {}};
    for (int index = 0; index < actions; ++index)
        deck.controls.push_back(actionOf(index));
    return WireCodec::encode(Message(deck))->size();
}

// The most actions one message carries, about 11,000.
const Deck &largestDeck()
{
    // Built once on first use and kept for the process, because sizing it encodes several large
    // decks.
    static const Deck largest = [] {
        constexpr int sample = 1000;
        const qsizetype one = deckSize(sample), two = deckSize(2 * sample);
        // Extrapolates linearly from the two samples. If 1000 actions encode to 100,000
        // characters, 2000 to 200,000, and the limit is 1,000,000, the estimate is 2000 + 800,000
        // × 1000 / 100,000 = 10,000 actions.
        int actions = 2 * sample + int((limitText - two) * sample / (two - one));
        // The estimate can overshoot, so it steps down 100 actions at a time until the encoded
        // deck fits.
        while (deckSize(actions) > limitText)
            actions -= sample / 10;
        Deck deck{QStringLiteral("Flood"), {}};
        for (int index = 0; index < actions; ++index)
            deck.controls.push_back(actionOf(index));
        return deck;
    }();
    return largest;
}

// A deck of `actions` actions whose titles (and icon names, unless `iconLength` is 0) are texts of
// the lengths given, new in the message `index`.
Deck longTitles(qint64 index, int actions, qsizetype titleLength, qsizetype iconLength)
{
    Deck deck{QStringLiteral("Flood"), {}};
    for (int action = 0; action < actions; ++action) {
        Control control = actionOf(action);
        control.title = filled(index, titleLength);
        if (iconLength > 0)
            control.icon = filled(index + action, iconLength);
        deck.controls.push_back(control);
    }
    return deck;
}

ControlState stateOf(const QString &id, const std::optional<QString> &detail)
{
    return ControlState{id, true, detail, false, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)};
}

QString atTheLimit(Message::Kind kind, qint64 index)
{
    switch (kind) {
    case Message::Kind::hostInfo:
        // Two halves of limitText, both starting with the message number, so each host_info at the
        // limit differs from the one before.
        return text(Message(HostInfo{filled(index, limitText / 2), filled(index, limitText / 2),
                                     false}));
    case Message::Kind::catalog: {
        HostCatalog catalog;
        // Sixteen apps with two texts of limitText / 32 each add up to about the limit. Only the
        // first text carries the message number; the second carries the app's.
        for (int app = 0; app < 16; ++app)
            catalog.apps.push_back(HostCatalog::App{filled(index, limitText / 32),
                                                    filled(app, limitText / 32), std::nullopt});
        return text(Message(catalog));
    }
    case Message::Kind::challenge:
        return text(Message(Message::Challenge{filled(index, limitText)}));
    case Message::Kind::deck: {
        // In turn: the most actions; 20 actions with new 32 KiB titles and 16 KiB icon names; 15
        // actions with new 64 KiB titles. Each of them new in every message.
        switch (index % 3) {
        case 0: {
            Deck deck = largestDeck();
            // The cached deck is copied and its first title set to "Round <index>". Consecutive
            // largest decks therefore differ, and a receiver can tell which one arrived last.
            deck.controls.front().title = QStringLiteral("Round %1").arg(index);
            return text(Message(deck));
        }
        case 1:
            return text(Message(longTitles(index, longTitledActions, longTitle, longIcon)));
        default:
            return text(Message(longTitles(index, longestTitledActions, longestTitle, 0)));
        }
    }
    case Message::Kind::stateUpdate: {
        // Every other message ids no deck holds, the others the deck's own with long new details.
        std::vector<ControlState> states;
        // Message 4 sends 12,000 states for ids "g4-0" to "g4-11999", none of which a deck action
        // has. Message 5 sends one state per greeting action, each detail limitText / 20 long.
        if (index % 2 == 0) {
            for (int state = 0; state < unknownStates; ++state)
                states.push_back(stateOf(QStringLiteral("g%1-%2").arg(index).arg(state),
                                         std::nullopt));
        } else {
            for (const Control &action : greetingDeck().controls)
                states.push_back(stateOf(action.id, filled(index, limitText / greetingActions)));
        }
        return text(Message(Message::StateUpdate{states}));
    }
    case Message::Kind::actionResult:
        // Answers a request id the remote never made, with a text as long as the limit.
        return text(Message(Message::ActionResult{strangerRequest, QStringLiteral("c0"), true,
                                                  filled(index, limitText)}));
    case Message::Kind::deckUpdateResult: {
        QStringList problems;
        for (int problem = 0; problem < 64; ++problem)
            problems.append(filled(index, limitText / 64));
        return text(Message(Message::DeckUpdateResult{strangerRequest, false, problems}));
    }
    case Message::Kind::testResult:
        return text(Message(
            Message::TestResult{strangerRequest, true, filled(index, limitText), std::nullopt}));
    case Message::Kind::error:
        return text(Message(Message::Error{QStringLiteral("flood"), filled(index, limitText)}));
    // Remote-only kinds have no host message, so they fall through to an empty text.
    case Message::Kind::hello:
    case Message::Kind::triggerAction:
    case Message::Kind::requestState:
    case Message::Kind::updateDeck:
    case Message::Kind::test:
    case Message::Kind::requestCatalog:
        break;
    }
    return QString();
}

QString smallest(Message::Kind kind)
{
    switch (kind) {
    case Message::Kind::hostInfo:
        return text(Message(greetingInfo()));
    case Message::Kind::catalog:
        return text(Message(HostCatalog{}));
    case Message::Kind::challenge:
        return text(Message(Message::Challenge{QStringLiteral("0123456789abcdef")}));
    case Message::Kind::deck:
        return text(Message(greetingDeck()));
    case Message::Kind::stateUpdate:
        // A single-state update holding only the first greeting state.
        return text(Message(Message::StateUpdate{{greetingStates().front()}}));
    case Message::Kind::actionResult:
        return text(Message(
            Message::ActionResult{strangerRequest, QStringLiteral("c0"), true, std::nullopt}));
    case Message::Kind::deckUpdateResult:
        return text(Message(Message::DeckUpdateResult{strangerRequest, true, {}}));
    case Message::Kind::testResult:
        return text(
            Message(Message::TestResult{strangerRequest, true, std::nullopt, std::nullopt}));
    case Message::Kind::error:
        return text(Message(Message::Error{QStringLiteral("flood"), QStringLiteral("flood")}));
    case Message::Kind::hello:
    case Message::Kind::triggerAction:
    case Message::Kind::requestState:
    case Message::Kind::updateDeck:
    case Message::Kind::test:
    case Message::Kind::requestCatalog:
        break;
    }
    return QString();
}

} // namespace

QString shapeName(Shape shape)
{
    switch (shape) {
    case Shape::atTheLimit:
        return QStringLiteral("at the limit");
    case Shape::rapid:
        return QStringLiteral("10,000 a second");
    case Shape::nested:
        return QStringLiteral("nested");
    }
    return QString();
}

std::vector<Row> table()
{
    std::vector<Row> rows;
    // Host kinds come first, in hostKinds order, then the local entries; each row sets exactly one
    // of its two members.
    for (const Message::Kind kind : hostKinds)
        rows.push_back(Row{kind, std::nullopt});
    for (const LocalEntry entry : localEntries)
        rows.push_back(Row{std::nullopt, entry});
    return rows;
}

QString rowName(const Row &row)
{
    if (row.hostKind)
        return rawValue(*row.hostKind);
    // Reached only for a row without a host kind, which must then carry a local entry, since it is
    // dereferenced unchecked.
    switch (*row.localEntry) {
    case LocalEntry::link:
        return QStringLiteral("link");
    case LocalEntry::busCall:
        return QStringLiteral("bus call");
    case LocalEntry::appControl:
        return QStringLiteral("app control");
    }
    return QString();
}

HostInfo greetingInfo()
{
    return HostInfo{QStringLiteral("Hostile"), QStringLiteral("1.0"), false};
}

Deck greetingDeck()
{
    Deck deck{QStringLiteral("Flood"), {}};
    for (int index = 0; index < greetingActions; ++index)
        deck.controls.push_back(actionOf(index));
    return deck;
}

std::vector<ControlState> greetingStates()
{
    std::vector<ControlState> states;
    for (const Control &action : greetingDeck().controls)
        states.push_back(stateOf(action.id, QStringLiteral("21")));
    return states;
}

QString hostMessage(Message::Kind kind, Shape shape, qint64 index)
{
    switch (shape) {
    case Shape::atTheLimit:
        return atTheLimit(kind, index);
    case Shape::rapid:
        return smallest(kind);
    case Shape::nested:
        // With nestingLevels at 100,000, the added member alone is about 200,000 characters around
        // a small message.
        return nestedInside(smallest(kind), nestingLevels);
    }
    return QString();
}

bool changesNothingOnDisk(Message::Kind kind, Shape shape)
{
    // Rapid and nested floods repeat or wrap the smallest message, which for host_info, deck and
    // state_update matches the greeting, so they report true. At the limit, only deck,
    // state_update and host_info floods change disk.
    if (shape != Shape::atTheLimit)
        return true;
    return kind != Message::Kind::deck && kind != Message::Kind::stateUpdate &&
           kind != Message::Kind::hostInfo;
}

QString nestedInside(const QString &message, int levels)
{
    // For example {"a":1} with levels 2 becomes {"a":1,"nest":[[]]}: the text is cut before its
    // last '}', and the member and a new '}' are appended. A text with no '}' is kept whole, since
    // left(-1) returns the entire string.
    QString nest = QStringLiteral(",\"nest\":");
    // Reserves the eight-character prefix, both bracket runs and the closing brace up front, so
    // appending 200,000 brackets does not regrow the string.
    nest.reserve(nest.size() + 2 * levels + 1);
    nest += QString(levels, u'[');
    nest += QString(levels, u']');
    return message.left(message.lastIndexOf(u'}')) + nest + QStringLiteral("}");
}

} // namespace Quorvel::ClientTest::Floods
