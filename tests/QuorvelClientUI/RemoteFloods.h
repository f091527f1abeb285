#pragma once

#include "QuorvelCore/Model/Deck.h"
#include "QuorvelCore/Model/Message.h"

#include <QString>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

// The one table of what reaches a remote from outside, walked by the remote attack bench (every
// kind at full length and rate against the real program) and by RemoteFloodsTest (each kind at
// small counts against the client model): every message kind a host sends, named by its type as
// on the wire, and every local entry other programs on the computer use. A new message kind
// fails to compile until it has its row here (or is named as one only remotes send), and is then
// flooded by both.
namespace Quorvel::ClientTest::Floods {

// How a flood sends its kind.
enum class Shape {
    // Each message as large as the link (or the entry) takes, and new in every message.
    atTheLimit,
    // The smallest message, the same every time, up to 10,000 a second.
    rapid,
    // A message nested 100,000 levels deep in a member nobody reads (about 200 KB).
    nested,
};
inline constexpr std::array allShapes{Shape::atTheLimit, Shape::rapid, Shape::nested};
QString shapeName(Shape shape);

// What other programs on this computer send the remote.
enum class LocalEntry {
    // quorvel:// links through the application's Open call.
    link,
    // The actions interface for scripts (com.vantrel.quorvel.Actions).
    busCall,
    // The app-control protocol's notifications (queries and announcements).
    appControl,
};

// One row: a host's message kind, or a local entry.
struct Row {
    std::optional<Message::Kind> hostKind;
    std::optional<LocalEntry> localEntry;
};

// The kinds a host sends, each a row of the table.
inline constexpr std::array hostKinds{
    Message::Kind::hostInfo,    Message::Kind::catalog,          Message::Kind::challenge,
    Message::Kind::deck,        Message::Kind::stateUpdate,      Message::Kind::actionResult,
    Message::Kind::deckUpdateResult, Message::Kind::testResult,  Message::Kind::error,
};
// The kinds only a remote sends: a host's message of one of them is dropped unread.
inline constexpr std::array remoteKinds{
    Message::Kind::hello,      Message::Kind::triggerAction, Message::Kind::requestState,
    Message::Kind::updateDeck, Message::Kind::test,          Message::Kind::requestCatalog,
};
inline constexpr std::array localEntries{LocalEntry::link, LocalEntry::busCall,
                                         LocalEntry::appControl};

// Every kind the codec knows is either flooded or sent by remotes alone, and none is both.
consteval bool namesEveryKind()
{
    for (const auto &[kind, name] : RawEnumTraits<Message::Kind>::cases) {
        const bool host = std::find(hostKinds.begin(), hostKinds.end(), kind) != hostKinds.end();
        const bool remote =
            std::find(remoteKinds.begin(), remoteKinds.end(), kind) != remoteKinds.end();
        if (host == remote)
            return false;
    }
    return hostKinds.size() + remoteKinds.size() == RawEnumTraits<Message::Kind>::cases.size();
}
static_assert(namesEveryKind(), "every message kind is flooded as a host's, or named as a kind "
                                "only remotes send (RemoteFloods.h)");

// The whole table: the host's kinds, then the local entries.
std::vector<Row> table();
// The row's name: the type as on the wire, or the entry's.
QString rowName(const Row &row);

// The host info a flood's host greets with; the smallest host_info of a flood is the same.
HostInfo greetingInfo();
// The deck a flood's host greets with: 20 actions of every type, ids "c0" to "c19".
Deck greetingDeck();
// The states that follow it.
std::vector<ControlState> greetingStates();

// The text of the flood's message number `index` (from 0) of a host's kind in a shape.
QString hostMessage(Message::Kind kind, Shape shape, qint64 index);
// A flood of messages of the kind in the shape that changes nothing the remote keeps on disk:
// a file written for it is a fault. The others change the remote's deck or states (written
// coalesced), or its host's name once (written once).
bool changesNothingOnDisk(Message::Kind kind, Shape shape);

// The text of a message nested `levels` deep: `message` with a member holding arrays in arrays.
QString nestedInside(const QString &message, int levels);
// Levels of a nested message.
inline constexpr int nestingLevels = 100000;

} // namespace Quorvel::ClientTest::Floods
