/*
 * Stands in for the freedesktop Secret Service on a private D-Bus daemon, so that tests can store
 * secrets through libsecret without touching a real keyring. start writes a bus configuration into
 * a temporary folder, runs dbus-daemon, connects to it under a named connection, optionally claims
 * the service name, and finally points DBUS_SESSION_BUS_ADDRESS at the new bus.
 * SecretServiceObject answers every call made below the service path and keeps the shared state:
 * the items, whether the collection exists, whether items are refused, and whether a prompt is
 * open. The outer class's methods read and set those public fields directly. A collection only
 * comes about through a prompt: CreateCollection hands back a prompt path, Prompt marks the prompt
 * open and emits askingChanged, and the test's call to answer sends Completed.
 */
#include "StandInSecretService.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>

#include <algorithm>

namespace Quorvel {

namespace {

// A secret as the Secret Service carries it, (oayays): the session it is encoded for, the
// session's parameters (none for a plain session), the value and its content type.
struct SecretValue {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

// Fields go out in the order of the (oayays) signature; a different order would give a struct
// libsecret cannot read.
QDBusArgument &operator<<(QDBusArgument &argument, const SecretValue &secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, SecretValue &secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

using Attributes = QMap<QString, QString>;
using SecretsByItem = QMap<QDBusObjectPath, SecretValue>;

} // namespace

} // namespace Quorvel

namespace Quorvel {

namespace {

// How long a private bus daemon may take to print its address.
constexpr int busStartLimitMs = 10000;
// The connection is named so that the destructor can drop it by name.
const QString connectionName = QStringLiteral("stand-in-secrets");
const QString servicePath = QStringLiteral("/org/freedesktop/secrets");
const QString defaultAlias = QStringLiteral("/org/freedesktop/secrets/aliases/default");
const QString collectionPath = QStringLiteral("/org/freedesktop/secrets/collection/login");
const QString promptPath = QStringLiteral("/org/freedesktop/secrets/prompt/p1");
const QString promptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");

// Wrapping the text as a QDBusObjectPath makes it travel as type o rather than s, which the Secret
// Service signatures require.
QVariant path(const QString &text)
{
    return QVariant::fromValue(QDBusObjectPath(text));
}

} // namespace

// What the Secret Service answers, as far as storing one item asks it (libsecret: a session,
// then the item in the default collection, creating that collection through a prompt first).
class SecretServiceObject : public QDBusVirtualObject {
public:
    explicit SecretServiceObject(StandInSecretService &owner) : m_owner(owner) {}

    QString introspect(const QString &) const override { return {}; }

    // Every message gets exactly one reply, and returning true keeps Qt from answering it a second
    // time.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        connection.send(answer(message));
        return true;
    }

    QDBusMessage answer(const QDBusMessage &message)
    {
        const QString member = message.member();
        if (member == QLatin1String("GetAll"))
            return message.createReply(QVariant(QVariantMap()));
        // For both Get and Set of org.freedesktop.DBus.Properties, argument 0 is the interface and
        // argument 1 is the property name.
        if (member == QLatin1String("Set") || member == QLatin1String("Get"))
            return labelProperty(message);
        if (member == QLatin1String("Delete")) {
            items.removeIf(
                [&message](const Item &item) { return item.path.path() == message.path(); });
            // "/" as the prompt path tells the client that no prompt is needed.
            return message.createReply(path(QStringLiteral("/")));
        }
        if (member == QLatin1String("OpenSession")) {
            // Only the plain algorithm is accepted, so secrets travel unencrypted and their
            // parameters stay empty.
            if (message.arguments().value(0).toString() != QLatin1String("plain"))
                return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error."
                                                               "NotSupported"),
                                                QStringLiteral("Only plain sessions"));
            return message.createReply(
                {QVariant::fromValue(QDBusVariant(QString())),
                 path(QStringLiteral("/org/freedesktop/secrets/session/s1"))});
        }
        // "/" reports that there is no default collection, which sends libsecret on to create one.
        if (member == QLatin1String("ReadAlias"))
            return message.createReply(
                path(collectionExists ? collectionPath : QStringLiteral("/")));
        // An item matches when each wanted attribute equals its own, so an empty query matches
        // every item; the second list, of locked items, is always empty.
        if (member == QLatin1String("SearchItems")) {
            // Every item here is unlocked.
            const auto wanted = qdbus_cast<Attributes>(message.arguments().value(0));
            QList<QDBusObjectPath> found;
            for (const Item &item : items) {
                if (std::all_of(wanted.keyValueBegin(), wanted.keyValueEnd(), [&item](auto pair) {
                        return item.attributes.value(pair.first) == pair.second;
                    }))
                    found.append(item.path);
            }
            return message.createReply(
                {QVariant::fromValue(found), QVariant::fromValue(QList<QDBusObjectPath>())});
        }
        // Paths that name no stored item are left out of the map, and a path asked for twice
        // appears only once.
        if (member == QLatin1String("GetSecrets")) {
            const auto wanted = qdbus_cast<QList<QDBusObjectPath>>(message.arguments().value(0));
            SecretsByItem secrets;
            for (const Item &item : items) {
                if (wanted.contains(item.path))
                    secrets.insert(item.path, item.secret);
            }
            return message.createReply(QVariant::fromValue(secrets));
        }
        // The collection is never made here: "/" together with a prompt path obliges the client to
        // call Prompt.
        if (member == QLatin1String("CreateCollection"))
            return message.createReply({path(QStringLiteral("/")), path(promptPath)});
        // The prompt only opens here; nothing completes until the test calls answer.
        if (member == QLatin1String("Prompt")) {
            asking = true;
            emit m_owner.askingChanged();
            return message.createReply();
        }
        if (member == QLatin1String("CreateItem")) {
            // The collection is checked before refusal, so a refusing keyring without a collection
            // still reports NoSuchObject.
            if (!collectionExists)
                return message.createErrorReply(
                    QStringLiteral("org.freedesktop.Secret.Error.NoSuchObject"),
                    QStringLiteral("No such collection"));
            if (refusesItems)
                return message.createErrorReply(
                    QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                    QStringLiteral("The keyring refused the item"));
            return message.createReply(
                {QVariant::fromValue(store(message)), path(QStringLiteral("/"))});
        }
        // Calls not listed are logged and still get an error reply, so the client does not wait
        // for an answer.
        qWarning("StandInSecretService: no answer for %s on %s", qUtf8Printable(member),
                 qUtf8Printable(message.path()));
        return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                        member);
    }

    // An item's Label property, read or written.
    QDBusMessage labelProperty(const QDBusMessage &message)
    {
        const auto found = std::find_if(items.begin(), items.end(), [&message](const Item &item) {
            return item.path.path() == message.path();
        });
        // Only the Label property of an existing item is served; any other case gets
        // UnknownProperty naming the path.
        if (found == items.end() ||
            message.arguments().value(1).toString() != QLatin1String("Label"))
            return message.createErrorReply(
                QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"), message.path());
        if (message.member() == QLatin1String("Get"))
            return message.createReply(QVariant::fromValue(QDBusVariant(found->label)));
        // Argument 2 arrives wrapped as a variant inside a variant, so it is unwrapped once before
        // being read as text.
        found->label = qdbus_cast<QDBusVariant>(message.arguments().value(2)).variant().toString();
        return message.createReply();
    }

    // CreateItem's item, replacing one with the same attributes as libsecret asks.
    QDBusObjectPath store(const QDBusMessage &message)
    {
        // Argument 0 is the a{sv} property map, with the attributes nested in it as a string map;
        // argument 1 is the secret struct.
        const auto properties = qdbus_cast<QVariantMap>(message.arguments().value(0));
        const auto attributes = qdbus_cast<Attributes>(
            properties.value(QStringLiteral("org.freedesktop.Secret.Item.Attributes")));
        const QString label =
            properties.value(QStringLiteral("org.freedesktop.Secret.Item.Label")).toString();
        const auto secret = qdbus_cast<SecretValue>(message.arguments().value(1));
        // The whole attribute map must be equal. The first item that matches keeps its path and
        // its place in the list.
        for (Item &item : items) {
            if (item.attributes == attributes) {
                item.secret = secret;
                item.label = label;
                return item.path;
            }
        }
        // For example, the first two new items get .../collection/login/1 and /2; if /1 is
        // deleted, the next new item gets /3.
        ++itemsMade;
        items.append(
            {QDBusObjectPath(collectionPath + QStringLiteral("/") + QString::number(itemsMade)),
             attributes, secret, label});
        return items.last().path;
    }

    struct Item {
        QDBusObjectPath path;
        Attributes attributes;
        SecretValue secret;
        QString label;
    };

    StandInSecretService &m_owner;
    // True from a Prompt call until the test calls answer.
    bool asking = false;
    bool collectionExists = false;
    bool refusesItems = false;
    QList<Item> items;
    // Item paths are never reused, as the keyring's are not.
    int itemsMade = 0;
};

// The struct and the map types must be registered before any call is answered; qdbus_cast and
// fromValue depend on it.
StandInSecretService::StandInSecretService() : m_object(new SecretServiceObject(*this))
{
    qDBusRegisterMetaType<SecretValue>();
    qDBusRegisterMetaType<SecretsByItem>();
}

// The connection is closed before the daemon is killed, and waiting afterwards means the daemon
// has exited before the folder goes.
StandInSecretService::~StandInSecretService()
{
    QDBusConnection::disconnectFromBus(connectionName);
    m_bus.kill();
    m_bus.waitForFinished();
}

bool StandInSecretService::start(Serving serving)
{
    // Any failing step returns false and leaves DBUS_SESSION_BUS_ADDRESS unchanged.
    if (!m_folder.isValid())
        return false;
    const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The daemon is configured as a session bus on a Unix socket inside the folder, with a policy
    // that lets any client send to, eavesdrop on and own any name.
    file.write(QStringLiteral(
                   "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                   "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/"
                   "busconfig.dtd\">\n<busconfig><type>session</type>"
                   "<listen>unix:path=%1</listen><policy context=\"default\">"
                   "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                   "<allow own=\"*\"/></policy></busconfig>\n")
                   .arg(m_folder.filePath(QStringLiteral("bus")))
                   .toUtf8());
    file.close();
    // With --nofork the daemon stays this process's child, so kill can reach it; --print-address
    // makes its first line of output the bus address.
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                 QStringLiteral("--config-file=") + config});
    if (!m_bus.waitForReadyRead(busStartLimitMs))
        return false;
    const QString address = QString::fromUtf8(m_bus.readLine()).trimmed();
    m_connection = QDBusConnection::connectToBus(address, connectionName);
    if (!m_connection.isConnected())
        return false;
    // Serving::nothing leaves the bus running with no owner of the service name, so clients find
    // no Secret Service.
    if (serving == Serving::keyring && !setServing(serving))
        return false;
    // The environment variable is set only once the bus is fully up; libsecret connections made
    // after this point reach this bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    return true;
}

bool StandInSecretService::setServing(Serving serving)
{
    const QString name = QStringLiteral("org.freedesktop.secrets");
    // Giving up the name leaves the object registered, so a later call to serve the keyring again
    // only reclaims the name.
    if (serving == Serving::nothing)
        return m_connection.unregisterService(name);
    if (!m_objectRegistered)
        m_objectRegistered = m_connection.registerVirtualObject(servicePath, m_object.get(),
                                                                QDBusConnection::SubPath);
    return m_objectRegistered && m_connection.registerService(name);
}

// The open prompt and the item counter are kept, so item paths keep counting up across resets.
void StandInSecretService::reset()
{
    m_object->collectionExists = false;
    m_object->refusesItems = false;
    m_object->items.clear();
}

void StandInSecretService::makeCollection()
{
    m_object->collectionExists = true;
}

bool StandInSecretService::asking() const
{
    return m_object->asking;
}

void StandInSecretService::answer(bool dismissed)
{
    m_object->asking = false;
    // A dismissed prompt leaves the client with no collection, so a following CreateItem fails
    // with NoSuchObject.
    m_object->collectionExists = !dismissed;
    QDBusMessage completed =
        QDBusMessage::createSignal(promptPath, promptInterface, QStringLiteral("Completed"));
    // The new collection's path, or, dismissed, an empty text (libsecret 0.20 then never
    // finishes the save: the harder case for the store).
    completed << dismissed
              << QVariant::fromValue(
                     QDBusVariant(dismissed ? QVariant(QString()) : path(collectionPath)));
    // The Completed signal (bv) is sent from the prompt path, where libsecret listens for it; only
    // after that is the test told that the prompt has closed.
    m_connection.send(completed);
    emit askingChanged();
}

void StandInSecretService::setRefusesItems(bool refuses)
{
    m_object->refusesItems = refuses;
}

int StandInSecretService::storedItems() const
{
    return static_cast<int>(m_object->items.size());
}

QStringList StandInSecretService::labels() const
{
    // Labels come in storage order; a replaced item keeps its original position.
    QStringList labels;
    for (const auto &item : m_object->items)
        labels.append(item.label);
    return labels;
}

} // namespace Quorvel
