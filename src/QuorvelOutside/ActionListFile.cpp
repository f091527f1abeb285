#include "QuorvelOutside/ActionListFile.h"

#include "Platform/Files/FileRead.h"
#include "Platform/Files/PrivateFile.h"
#include "Platform/Text/JsonLeadingArray.h"
#include "QuorvelClientUI/ActionLink.h"
#include "QuorvelClientUI/HostSession.h"
#include "QuorvelClientUI/HostStates.h"
#include "QuorvelClientUI/RemoteFront.h"
#include "QuorvelOutside/OutsideLogging.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QStandardPaths>

namespace Quorvel {

namespace {

const QString actionsKey = QStringLiteral("actions");
const QString updatedKey = QStringLiteral("updated");
// The list of the largest deck a host can send takes a few MiB.
constexpr qsizetype largestList = 16 * 1024 * 1024;

QString linkText(const QString &id, ActionLink::Verb verb)
{
    return ActionLink{verb, id}.url().toString(QUrl::FullyEncoded);
}

// What a list is known by between writes: a digest of it, not the list. A deck at the message
// limit lists in a tree of about 5 MB, which was kept for as long as the file listed it, and
// twice during each write.
QByteArray digestOf(const QJsonObject &list)
{
    return QCryptographicHash::hash(QJsonDocument(list).toJson(QJsonDocument::Compact),
                                    QCryptographicHash::Sha256);
}

// The digest of what a file found at the start lists, without its time. The program's own file,
// never larger than a deck's list: one that is, or that does not read as a list, is written anew.
std::optional<QByteArray> listedIn(const QString &path)
{
    const FileRead found = FileRead::read(path, largestList);
    if (!found.bytes)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*found.bytes);
    if (!document.isObject())
        return std::nullopt;
    QJsonObject list = document.object();
    list.remove(updatedKey);
    return digestOf(list);
}

} // namespace

QString ActionListFile::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Quorvel/remote-actions.json");
}

// What the file lists, without its time: the file as it was found at the start, then as it was
// last written. Only the writes read and change it, and they never run at once.
struct ActionListFile::Listed {
    bool looked = false;
    std::optional<QByteArray> list;
    // What the write under way puts in the file, which it lists once the write has succeeded.
    std::optional<QByteArray> writing;
};

ActionListFile::ActionListFile(RemoteFront *front, HostSession *session, QString path,
                               std::chrono::milliseconds interval, PendingWrite::Timings retry,
                               QObject *parent)
    : QObject(parent), m_front(front), m_session(session), m_path(std::move(path)),
      m_file(PendingWrite::Folder::make, retry), m_coalesced([this] { writeAside(); }, interval),
      m_listed(std::make_shared<Listed>())
{
    connect(&m_file, &AsideWrite::written, this, [this](int error) { settle(error); });
}

ActionListFile::~ActionListFile()
{
    // A change that waits for its interval is written before the write aside ends with this.
    m_coalesced.flush();
}

void ActionListFile::startObserving()
{
    if (!hasParts())
        return;
    for (auto signal : {&HostSession::deckChanged, &HostSession::statusChanged})
        connect(m_session, signal, this, &ActionListFile::scheduleWrite);
    connect(&m_session->facts(), &HostFacts::hostInfoChanged, this, &ActionListFile::scheduleWrite);
    connect(m_front, &RemoteFront::rememberedHostNameChanged, this, &ActionListFile::scheduleWrite);
    connect(&m_session->hostStates(), &HostStates::statesChanged, this,
            &ActionListFile::scheduleWrite);
    scheduleWrite();
}

void ActionListFile::scheduleWrite()
{
    m_coalesced.changed();
}

bool ActionListFile::isConnected() const
{
    return m_session && m_session->isConnected() && m_session->deck().has_value();
}

void ActionListFile::writeAside()
{
    if (hasParts())
        m_file.write(m_path, contents(isConnected()));
}

bool ActionListFile::write()
{
    return writeNow(isConnected());
}

bool ActionListFile::writeFinal()
{
    return writeNow(false);
}

bool ActionListFile::writeNow(bool connected)
{
    m_coalesced.cancel();
    if (!hasParts())
        return false;
    if (settle(m_file.writeHere(m_path, contents(connected))))
        return true;
    // Tried again aside until it succeeds, and once more at the end when it has not by then.
    m_file.write(m_path, contents(connected));
    return false;
}

bool ActionListFile::settle(int result)
{
    if (result == AsideWrite::nothingWritten)
        return true;
    if (result != 0) {
        // Said once per reason: the list is written again at every change of the deck.
        if (m_lastError != result)
            qCWarning(lcOutside).noquote()
                << "Could not write" << m_path << ":" << PrivateFile::errorText(result);
        m_lastError = result;
        return false;
    }
    m_lastError = 0;
    m_listed->list = std::exchange(m_listed->writing, std::nullopt);
    ++m_writeCount;
    return true;
}

ActionListFile::Shown ActionListFile::shown(bool connected) const
{
    Shown shown{m_front->sharedVisibleDeck(),
                connected ? m_session->hostStates().all() : HostStates::Table(),
                m_front->rememberedHostName(), connected};
    if (const std::optional<HostInfo> &info = m_session->facts().hostInfo())
        shown.host = info->hostName;
    return shown;
}

AsideWrite::Contents ActionListFile::contents(bool connected) const
{
    // Made into the file aside while the next deck may come. The write keeps what it was asked
    // for until it is done (tried again after a failure) and lets go of it on the loop: the deck
    // it may be the last to hold is then freed on the pool, as every holder lets go of it.
    Shown shown = this->shown(connected);
    shown.deck =
        SharedDeck(shown.deck.get(), [deck = shown.deck](const std::optional<Deck> *) mutable {
            releaseAside(std::move(deck));
        });
    return [shown = std::move(shown), path = m_path, listed = m_listed,
            failedBefore = m_lastError != 0]() -> std::optional<QByteArray> {
        Listing listing =
            ActionListFile::listing(shown, QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
        if (!listed->looked) {
            listed->looked = true;
            listed->list = listedIn(path);
        }
        // A write whose end was not taken in (it failed, or it was under way when a write here
        // dropped it) may have left the file either way: it is written whatever it lists.
        if (listed->writing)
            listed->list.reset();
        // Nothing the file lists changed: it is not written again, and tells the time it last
        // did.
        if (!failedBefore && listed->list == listing.digest)
            return std::nullopt;
        listed->writing = std::move(listing.digest);
        return std::move(listing.text);
    };
}

ActionListFile::Listing ActionListFile::listing(const Shown &shown, const QString &updated)
{
    QJsonObject others;
    if (shown.host)
        others.insert(QStringLiteral("host"), *shown.host);
    others.insert(QStringLiteral("connected"), shown.connected);
    QCryptographicHash digest(QCryptographicHash::Sha256);
    // The list is known by the same bytes digestOf() hashes of the file read back.
    JsonLeadingArray known(actionsKey, others, QJsonDocument::Compact,
                           [&digest](QByteArrayView piece) { digest.addData(piece); });
    others.insert(updatedKey, updated);
    Listing listing;
    // "actions" sorts before the other keys. Qt's writer keeps keys sorted and writes "/" as it
    // is.
    JsonLeadingArray text(actionsKey, others, QJsonDocument::Indented,
                          [&listing](QByteArrayView piece) { listing.text.append(piece); });
    if (const std::optional<Deck> &deck = *shown.deck) {
        for (const Control &control : deck->controls) {
            const auto state = shown.states.constFind(control.id);
            const QJsonObject listed =
                entry(control, state == shown.states.cend() ? std::nullopt
                                                            : std::optional<ControlState>(*state));
            known.append(listed);
            text.append(listed);
        }
    }
    known.finish();
    text.finish();
    listing.digest = digest.result();
    return listing;
}

QJsonObject ActionListFile::entry(const Control &control, const std::optional<ControlState> &state)
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), control.id);
    object.insert(QStringLiteral("title"), control.title);
    if (control.icon)
        object.insert(QStringLiteral("icon"), *control.icon);
    if (state && state->detail)
        object.insert(QStringLiteral("value"), *state->detail);
    QJsonObject links;
    switch (control.type) {
    case ControlType::button:
        object.insert(QStringLiteral("kind"), QStringLiteral("button"));
        links.insert(QStringLiteral("run"), linkText(control.id, ActionLink::Verb::run));
        break;
    case ControlType::toggle:
        object.insert(QStringLiteral("kind"), QStringLiteral("switch"));
        if (state && state->isOn)
            object.insert(QStringLiteral("on"), *state->isOn);
        links.insert(QStringLiteral("on"), linkText(control.id, ActionLink::Verb::on));
        links.insert(QStringLiteral("off"), linkText(control.id, ActionLink::Verb::off));
        links.insert(QStringLiteral("flip"), linkText(control.id, ActionLink::Verb::run));
        break;
    case ControlType::metric:
        object.insert(QStringLiteral("kind"), QStringLiteral("readout"));
        break;
    }
    object.insert(QStringLiteral("links"), links);
    return object;
}

} // namespace Quorvel
