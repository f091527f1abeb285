/*
 * Defines how a Message is written to and read from its flat JSON object. kind() and both writers
 * dispatch through std::visit to overloads chosen per payload type. writeMembers is a template
 * over the target, so toJson() fills a QJsonObject while WireCodec::encode writes compact text
 * directly, with the deck streamed control by control. fromJson reads "type" first, then that
 * kind's members through one JsonReader, and gives nothing if any read failed. Equality compares
 * payloads, with text members compared through sameText.
 */
#include "QuorvelCore/Model/Message.h"

#include "QuorvelCore/Model/CanonicalText.h"
#include "QuorvelCore/Model/JsonReader.h"
#include "QuorvelCore/Model/WireCodec.h"

#include <QJsonArray>
#include <QUuid>

#include <type_traits>

namespace Quorvel {

namespace {

// A hello that states no version predates versioning.
constexpr qint64 unversionedProtocol = 1;

// One key constant per member, shared by the writers and readPayload, so each member is written
// and read under the same spelling.
const QString typeKey = QStringLiteral("type");
const QString clientNameKey = QStringLiteral("client_name");
const QString protocolVersionKey = QStringLiteral("protocol_version");
const QString authKey = QStringLiteral("auth");
const QString editorAuthKey = QStringLiteral("editor_auth");
const QString nonceKey = QStringLiteral("nonce");
const QString requestIDKey = QStringLiteral("request_id");
const QString controlIDKey = QStringLiteral("control_id");
const QString desiredStateKey = QStringLiteral("desired_state");
const QString deckKey = QStringLiteral("deck");
const QString statesKey = QStringLiteral("states");
const QString okKey = QStringLiteral("ok");
const QString outputKey = QStringLiteral("output");
const QString codeKey = QStringLiteral("code");
const QString messageKey = QStringLiteral("message");
const QString problemsKey = QStringLiteral("problems");
const QString catalogKey = QStringLiteral("catalog");
const QString actionKey = QStringLiteral("action");
const QString statusCheckKey = QStringLiteral("status_check");
const QString isOnKey = QStringLiteral("is_on");
const QString infoKey = QStringLiteral("info");

// The members are written through `json`: a QJsonObject for toJson(), or a
// WireCodec::CompactObject that writes the same object's text without building it.
template<typename Object, typename T>
void insertOptional(Object &json, const QString &key, const std::optional<T> &value)
{
    // An absent optional is left out rather than written as null; the reader treats missing and
    // null alike, so both forms read back as absent.
    if (value)
        json.insert(key, *value);
}

template<typename Object, typename T>
void insertOptionalRecord(Object &json, const QString &key, const std::optional<T> &value)
{
    // The record writes itself through its own toJson().
    if (value)
        json.insert(key, value->toJson());
}

// One kindOf per Payload alternative; std::visit in kind() needs an overload for every
// alternative, so adding an alternative without one does not compile. HostInfo, Deck and
// HostCatalog are matched as the records themselves.
Message::Kind kindOf(const Message::Hello &)
{
    return Message::Kind::hello;
}
Message::Kind kindOf(const Message::TriggerAction &)
{
    return Message::Kind::triggerAction;
}
Message::Kind kindOf(const Message::UpdateDeck &)
{
    return Message::Kind::updateDeck;
}
Message::Kind kindOf(const Message::Test &)
{
    return Message::Kind::test;
}
Message::Kind kindOf(const Message::Challenge &)
{
    return Message::Kind::challenge;
}
Message::Kind kindOf(const HostInfo &)
{
    return Message::Kind::hostInfo;
}
Message::Kind kindOf(const Deck &)
{
    return Message::Kind::deck;
}
Message::Kind kindOf(const Message::StateUpdate &)
{
    return Message::Kind::stateUpdate;
}
Message::Kind kindOf(const Message::ActionResult &)
{
    return Message::Kind::actionResult;
}
Message::Kind kindOf(const Message::DeckUpdateResult &)
{
    return Message::Kind::deckUpdateResult;
}
Message::Kind kindOf(const HostCatalog &)
{
    return Message::Kind::catalog;
}
Message::Kind kindOf(const Message::TestResult &)
{
    return Message::Kind::testResult;
}
Message::Kind kindOf(const Message::Error &)
{
    return Message::Kind::error;
}
Message::Kind kindOf(const Message::RequestState &)
{
    return Message::Kind::requestState;
}
Message::Kind kindOf(const Message::RequestCatalog &)
{
    return Message::Kind::requestCatalog;
}

template<typename Object> void writeMembers(Object &json, const Message::Hello &hello)
{
    json.insert(clientNameKey, hello.clientName);
    json.insert(protocolVersionKey, hello.protocolVersion);
    insertOptional(json, authKey, hello.auth);
    insertOptional(json, editorAuthKey, hello.editorAuth);
}

template<typename Object> void writeMembers(Object &json, const Message::TriggerAction &trigger)
{
    json.insert(requestIDKey, trigger.requestID);
    json.insert(controlIDKey, trigger.controlID);
    insertOptional(json, desiredStateKey, trigger.desiredState);
}

// A deck at the message limit makes a tree several times its text: the compact writer has it
// written one control at a time.
template<typename Object> void insertDeck(Object &json, const Deck &deck)
{
    // Chosen at compile time, so insertWritten is only required of CompactObject; the QJsonObject
    // instantiation builds the whole deck.toJson() tree instead.
    if constexpr (std::is_same_v<Object, WireCodec::CompactObject>) {
        json.insertWritten(deckKey,
                           [&deck](QByteArray &out) { return WireCodec::appendDeck(out, deck); });
    } else {
        json.insert(deckKey, deck.toJson());
    }
}

template<typename Object> void writeMembers(Object &json, const Message::UpdateDeck &update)
{
    json.insert(requestIDKey, update.requestID);
    insertDeck(json, update.deck);
}

template<typename Object> void writeMembers(Object &json, const Message::Test &test)
{
    json.insert(requestIDKey, test.requestID);
    insertOptionalRecord(json, actionKey, test.action);
    insertOptionalRecord(json, statusCheckKey, test.statusCheck);
}

template<typename Object> void writeMembers(Object &json, const Message::Challenge &challenge)
{
    json.insert(nonceKey, challenge.nonce);
}

template<typename Object> void writeMembers(Object &json, const HostInfo &info)
{
    json.insert(infoKey, info.toJson());
}

template<typename Object> void writeMembers(Object &json, const Deck &deck)
{
    insertDeck(json, deck);
}

template<typename Object> void writeMembers(Object &json, const Message::StateUpdate &update)
{
    // The states array is built as a QJsonArray for both targets; empty states are written as
    // "states": [].
    QJsonArray states;
    for (const ControlState &state : update.states)
        states.append(state.toJson());
    json.insert(statesKey, states);
}

template<typename Object> void writeMembers(Object &json, const Message::ActionResult &result)
{
    json.insert(requestIDKey, result.requestID);
    json.insert(controlIDKey, result.controlID);
    json.insert(okKey, result.ok);
    insertOptional(json, outputKey, result.output);
}

template<typename Object> void writeMembers(Object &json, const Message::DeckUpdateResult &result)
{
    json.insert(requestIDKey, result.requestID);
    json.insert(okKey, result.ok);
    // problems is written even when empty, as [], and is read back as an optional list that
    // defaults to empty.
    json.insert(problemsKey, QJsonArray::fromStringList(result.problems));
}

template<typename Object> void writeMembers(Object &json, const HostCatalog &catalog)
{
    json.insert(catalogKey, catalog.toJson());
}

template<typename Object> void writeMembers(Object &json, const Message::TestResult &result)
{
    json.insert(requestIDKey, result.requestID);
    json.insert(okKey, result.ok);
    insertOptional(json, outputKey, result.output);
    insertOptional(json, isOnKey, result.isOn);
}

template<typename Object> void writeMembers(Object &json, const Message::Error &error)
{
    json.insert(codeKey, error.code);
    json.insert(messageKey, error.message);
}

// These two kinds carry no members, so their message is only {"type": ...}.
template<typename Object> void writeMembers(Object &, const Message::RequestState &) {}
template<typename Object> void writeMembers(Object &, const Message::RequestCatalog &) {}

// Reads every member of one kind through the shared reader. After a failure it still returns a
// payload filled with defaults, which fromJson discards. Within each case, the order of reads
// decides which problem is reported when several are wrong.
Message::Payload readPayload(Message::Kind kind, JsonReader &reader)
{
    switch (kind) {
    case Message::Kind::hello: {
        Message::Hello hello;
        hello.clientName = reader.requiredString(clientNameKey);
        // An absent or null version reads as 1. For example, {"type":"hello","client_name":"x"}
        // gives protocolVersion 1, while a version given as a string fails.
        hello.protocolVersion =
            reader.optionalInteger(protocolVersionKey).value_or(unversionedProtocol);
        hello.auth = reader.optionalString(authKey);
        hello.editorAuth = reader.optionalString(editorAuthKey);
        return hello;
    }
    case Message::Kind::triggerAction: {
        Message::TriggerAction trigger;
        // request_id is optional here: when it is missing, a fresh id from newRequestID() is
        // filled in, so a result can still name the request. It is read first but assigned last.
        const std::optional<QString> requestID = reader.optionalString(requestIDKey);
        trigger.controlID = reader.requiredString(controlIDKey);
        trigger.desiredState = reader.optionalBool(desiredStateKey);
        trigger.requestID = requestID ? *requestID : Message::newRequestID();
        return trigger;
    }
    case Message::Kind::requestState:
        return Message::RequestState{};
    case Message::Kind::updateDeck: {
        Message::UpdateDeck update;
        update.requestID = reader.requiredString(requestIDKey);
        update.deck = reader.requiredRecord<Deck>(deckKey);
        return update;
    }
    case Message::Kind::deckUpdateResult: {
        Message::DeckUpdateResult result;
        result.requestID = reader.requiredString(requestIDKey);
        result.ok = reader.requiredBool(okKey);
        // problems that is missing or null gives an empty list; a value of the wrong type still
        // fails.
        result.problems = reader.optionalStringList(problemsKey).value_or(QStringList());
        return result;
    }
    case Message::Kind::requestCatalog:
        return Message::RequestCatalog{};
    case Message::Kind::catalog:
        // The record is the payload itself; a nested failure is reported under the key, as
        // "catalog: ...".
        return reader.requiredRecord<HostCatalog>(catalogKey);
    case Message::Kind::test: {
        Message::Test test;
        test.requestID = reader.requiredString(requestIDKey);
        test.action = reader.optionalRecord<Action>(actionKey);
        test.statusCheck = reader.optionalRecord<StatusCheck>(statusCheckKey);
        return test;
    }
    case Message::Kind::testResult: {
        Message::TestResult result;
        result.requestID = reader.requiredString(requestIDKey);
        result.ok = reader.requiredBool(okKey);
        result.output = reader.optionalString(outputKey);
        result.isOn = reader.optionalBool(isOnKey);
        return result;
    }
    case Message::Kind::hostInfo:
        return reader.requiredRecord<HostInfo>(infoKey);
    case Message::Kind::challenge:
        // A missing nonce yields an empty one here, but the failure is recorded and fromJson
        // returns nothing.
        return Message::Challenge{reader.requiredString(nonceKey)};
    case Message::Kind::deck:
        return reader.requiredRecord<Deck>(deckKey);
    case Message::Kind::stateUpdate:
        // Each element is read as a ControlState; a bad one fails the whole message with a path
        // such as "states[2]: ...".
        return Message::StateUpdate{reader.requiredRecordList<ControlState>(statesKey)};
    case Message::Kind::actionResult: {
        Message::ActionResult result;
        result.requestID = reader.requiredString(requestIDKey);
        result.controlID = reader.requiredString(controlIDKey);
        result.ok = reader.requiredBool(okKey);
        result.output = reader.optionalString(outputKey);
        return result;
    }
    case Message::Kind::error: {
        Message::Error error;
        error.code = reader.requiredString(codeKey);
        error.message = reader.requiredString(messageKey);
        return error;
    }
    }
    // Every Kind is handled above, and kind comes from requiredEnum, so only known values get
    // here; the return keeps a value on every path.
    Q_UNREACHABLE();
    return Message::RequestState{};
}

} // namespace

Message::Kind Message::kind() const
{
    return std::visit([](const auto &payload) { return kindOf(payload); }, m_payload);
}

QJsonObject Message::toJson() const
{
    // "type" is written from the same raw-value table that requiredEnum reads back in fromJson.
    QJsonObject json{{typeKey, rawValue(kind())}};
    std::visit([&](const auto &payload) { writeMembers(json, payload); }, m_payload);
    return json;
}

QString Message::newRequestID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

namespace WireCodec {

std::optional<QByteArray> encode(const Message &message, QString *error)
{
    // A message is written on every send; skipping the QJsonObject keeps that cheap.
    CompactObject json;
    // The same writeMembers overloads as toJson(), so both writers produce the same members.
    json.insert(typeKey, rawValue(message.kind()));
    std::visit([&](const auto &payload) { writeMembers(json, payload); }, message.payload());
    // text() gives nothing when the content cannot be written; the message is then encoded again
    // through prettyEncoder(false) only to produce an error that says where the number sits.
    if (std::optional<QByteArray> bytes = json.text())
        return bytes;
    // Only the object tells where the number that is not finite sits.
    return prettyEncoder(false).encode(message, error);
}

} // namespace WireCodec

std::optional<Message> Message::fromJson(const QJsonValue &json, QString *error)
{
    JsonReader reader(json, error);
    // The kind is read and checked first, so an unknown type stops before any member is read, with
    // an error such as: type: "x" is not a known value.
    const Kind kind = reader.requiredEnum<Kind>(typeKey);
    if (!reader.ok())
        return std::nullopt;
    Payload payload = readPayload(kind, reader);
    // Any failure inside the payload rejects the whole message; unknown members never cause one.
    if (!reader.ok())
        return std::nullopt;
    return Message(std::move(payload));
}

bool operator==(const Message &a, const Message &b)
{
    // Payloads of different alternatives are unequal; payloads of the same alternative compare
    // with that payload's operator==.
    return a.m_payload == b.m_payload;
}

bool operator==(const Message::Hello &a, const Message::Hello &b)
{
    // Text members, optional ones included, are compared through sameText rather than with ==.
    return sameText(a.clientName, b.clientName) && a.protocolVersion == b.protocolVersion &&
           sameText(a.auth, b.auth) && sameText(a.editorAuth, b.editorAuth);
}

bool operator==(const Message::TriggerAction &a, const Message::TriggerAction &b)
{
    return sameText(a.requestID, b.requestID) && sameText(a.controlID, b.controlID) &&
           a.desiredState == b.desiredState;
}

bool operator==(const Message::UpdateDeck &a, const Message::UpdateDeck &b)
{
    return sameText(a.requestID, b.requestID) && a.deck == b.deck;
}

bool operator==(const Message::Test &a, const Message::Test &b)
{
    return sameText(a.requestID, b.requestID) && a.action == b.action &&
           a.statusCheck == b.statusCheck;
}

bool operator==(const Message::Challenge &a, const Message::Challenge &b)
{
    return sameText(a.nonce, b.nonce);
}

bool operator==(const Message::StateUpdate &a, const Message::StateUpdate &b)
{
    return a.states == b.states;
}

bool operator==(const Message::ActionResult &a, const Message::ActionResult &b)
{
    return sameText(a.requestID, b.requestID) && sameText(a.controlID, b.controlID) &&
           a.ok == b.ok && sameText(a.output, b.output);
}

bool operator==(const Message::DeckUpdateResult &a, const Message::DeckUpdateResult &b)
{
    // The problems lists are compared through sameTexts, entry by entry.
    return sameText(a.requestID, b.requestID) && a.ok == b.ok && sameTexts(a.problems, b.problems);
}

bool operator==(const Message::TestResult &a, const Message::TestResult &b)
{
    return sameText(a.requestID, b.requestID) && a.ok == b.ok && sameText(a.output, b.output) &&
           a.isOn == b.isOn;
}

bool operator==(const Message::Error &a, const Message::Error &b)
{
    return sameText(a.code, b.code) && sameText(a.message, b.message);
}

} // namespace Quorvel
