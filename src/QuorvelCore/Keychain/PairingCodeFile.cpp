#include "QuorvelCore/Keychain/PairingCodeFile.h"

#include "Platform/Files/FileRead.h"
#include "Platform/Files/PrivateFile.h"
#include "Platform/Memory/BoundedCache.h"
#include "Platform/Text/JsonText.h"
#include "Platform/Text/OutsideText.h"
#include "QuorvelCore/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QPair>
#include <QSet>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>

namespace Quorvel {

namespace {

const QString storedCodeKey = QStringLiteral("code");
const QString labelKey = QStringLiteral("label");
// A few codes take a few hundred bytes; anything far larger is not ours and is not read whole.
constexpr qsizetype largestFileBytes = 1024 * 1024;

// What a look at the file found: what can be read from it, and why it can't be read as it
// stands (empty when it can, or when nothing is there); or a failure that may pass, which tells
// nothing of the file.
struct Contents {
    QJsonObject object;
    QString problem;
    int error = 0;
};

// The text with each comma that only a closing bracket follows (blanks aside) left out, outside
// strings: what a hand edit that took the last entry away leaves behind.
QByteArray withoutTrailingCommas(const QByteArray &text)
{
    QByteArray kept;
    kept.reserve(text.size());
    bool inString = false;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char character = text.at(at);
        if (inString) {
            kept += character;
            if (character == '\\' && at + 1 < text.size())
                kept += text.at(++at);
            else if (character == '"')
                inString = false;
            continue;
        }
        if (character == ',') {
            qsizetype next = at + 1;
            while (next < text.size() && QByteArrayView(" \t\r\n").contains(text.at(next)))
                ++next;
            if (next < text.size() && (text.at(next) == '}' || text.at(next) == ']'))
                continue;
        }
        inString = character == '"';
        kept += character;
    }
    return kept;
}

// The members of the JSON object text as written, a key given twice included, each with its
// value's text; none when the text is not an object. Only for taking a file that the strict
// reader refused apart, so that what can be read from it is not lost with what can't.
std::optional<QList<QPair<QString, QByteArray>>> membersAsWritten(QByteArrayView text)
{
    text = text.trimmed();
    if (text.size() < 2 || text.front() != '{' || text.back() != '}')
        return std::nullopt;
    QList<QPair<QString, QByteArray>> members;
    qsizetype at = 1;
    const auto skipBlanks = [&] {
        while (at < text.size() && QByteArrayView(" \t\r\n").contains(text.at(at)))
            ++at;
    };
    // The end of the value that starts at at: past its string, or where its brackets close.
    const auto valueEnd = [&]() -> qsizetype {
        int depth = 0;
        bool inString = false;
        for (qsizetype index = at; index < text.size() - 1; ++index) {
            const char character = text.at(index);
            if (inString) {
                if (character == '\\')
                    ++index;
                else if (character == '"')
                    inString = false;
                continue;
            }
            if (character == '"')
                inString = true;
            else if (character == '{' || character == '[')
                ++depth;
            else if (character == '}' || character == ']')
                --depth;
            else if (character == ',' && depth == 0)
                return index;
        }
        return text.size() - 1;
    };
    for (;;) {
        skipBlanks();
        if (at >= text.size() - 1)
            return members;
        const qsizetype keyStart = at;
        if (text.at(at) != '"')
            return std::nullopt;
        for (++at; at < text.size() && text.at(at) != '"'; ++at) {
            if (text.at(at) == '\\')
                ++at;
        }
        const QByteArray key = "[" + text.sliced(keyStart, at + 1 - keyStart).toByteArray() + "]";
        const QJsonArray decoded = QJsonDocument::fromJson(key).array();
        ++at;
        skipBlanks();
        if (decoded.size() != 1 || at >= text.size() || text.at(at) != ':')
            return std::nullopt;
        ++at;
        skipBlanks();
        const qsizetype end = valueEnd();
        members.append(
            {decoded.first().toString(), text.sliced(at, end - at).trimmed().toByteArray()});
        at = end + 1;
    }
}

// Whether the entry holds exactly one code, as the program writes it.
bool holdsExactCode(const QJsonValue &entry)
{
    const QJsonValue code = entry.toObject().value(storedCodeKey);
    return code.isString() && PairingToken::parseExact(code.toString()).has_value();
}

// What can be read from a text the strict reader refused (a comma a hand edit left, a store or an
// account given twice, as when two files were merged): every store that is an object, its blocks
// joined, every entry given once or given the same each time. An account given twice with two
// codes stands for neither: the kept file holds both, and the user enters the right one again.
QJsonObject readableStores(const QByteArray &bytes, QString *problem)
{
    const auto stores = membersAsWritten(withoutTrailingCommas(bytes));
    if (!stores) {
        if (problem->isEmpty())
            *problem = QStringLiteral("not a JSON object");
        return {};
    }
    QJsonObject object;
    QSet<QString> givenTwice;
    for (const auto &[service, storeText] : *stores) {
        const auto accounts = membersAsWritten(storeText);
        if (!accounts)
            continue;
        QJsonObject store = object.value(service).toObject();
        for (const auto &[account, entryText] : *accounts) {
            const QJsonDocument entry = JsonText::parse(entryText);
            const QString where = service + u'/' + account;
            if (givenTwice.contains(where))
                continue;
            if (store.contains(account) && store.value(account) != entry.object()) {
                store.remove(account);
                givenTwice.insert(where);
                continue;
            }
            if (entry.isObject())
                store.insert(account, entry.object());
        }
        object.insert(service, store);
    }
    return object;
}

// Why the file's text can't be read as it stands, with what can be read from it.
Contents readText(const QByteArray &bytes)
{
    JsonText::Error error;
    const QJsonDocument document = JsonText::parse(bytes, &error);
    QString problem;
    QJsonObject object;
    if (error.failed()) {
        problem = QStringLiteral("not JSON: %1 at byte %2").arg(error.reason).arg(error.offset);
        object = readableStores(bytes, &problem);
    } else if (!document.isObject()) {
        return {{}, QStringLiteral("not a JSON object"), 0};
    } else {
        object = document.object();
    }
    for (auto store = object.begin(); store != object.end();) {
        if (!store->isObject()) {
            if (problem.isEmpty())
                problem =
                    QStringLiteral("\"%1\" is not an object").arg(OutsideText::forLog(store.key()));
            store = object.erase(store);
            continue;
        }
        QJsonObject accounts = store->toObject();
        for (auto account = accounts.begin(); account != accounts.end();) {
            if (holdsExactCode(*account)) {
                ++account;
                continue;
            }
            if (problem.isEmpty())
                problem =
                    QStringLiteral("the code of \"%1\" in \"%2\" is not exactly one pairing "
                                   "code")
                        .arg(OutsideText::forLog(account.key()), OutsideText::forLog(store.key()));
            account = accounts.erase(account);
        }
        *store = accounts;
        ++store;
    }
    return {object, problem, 0};
}

Contents look(const QString &path)
{
    // The program writes a plain file here, and replaces whatever it finds: a symbolic link would
    // be read through and then left pointing at codes nobody updates.
    QString link;
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode))
        link = QStringLiteral("a symbolic link to %1").arg(QFile::symLinkTarget(path));
    const FileRead file = FileRead::read(path, largestFileBytes);
    if (!file.bytes) {
        if (file.missing() && link.isEmpty())
            return {};
        if (file.lasts() || file.missing())
            return {{},
                    link.isEmpty() ? file.problem() : link + u' ' + u'(' + file.problem() + u')',
                    0};
        return {{}, {}, file.error};
    }
    // Nothing there to lose.
    if (file.bytes->trimmed().isEmpty())
        return {{}, link, 0};
    Contents contents = readText(*file.bytes);
    if (!link.isEmpty())
        contents.problem =
            contents.problem.isEmpty() ? link : link + QStringLiteral("; ") + contents.problem;
    return contents;
}

int writeObject(const QString &path, const QJsonObject &object)
{
    if (const int error = PrivateFile::makeFolder(QFileInfo(path).path()))
        return error;
    return PrivateFile::replace(path, QJsonDocument(object).toJson(QJsonDocument::Indented));
}

// A file that stays as it is though it can't be read as it stands (it could not be moved aside,
// or what could be read from it could not be written in its place) is met again by every read
// (the remote looks for a code every few seconds while it asks): it is told once for each cause,
// and again after the file was read as it stands.
class Told {
public:
    static bool first(const QString &path, const QString &cause)
    {
        const QMutexLocker lock(&mutex());
        if (const QString *told = causes().find(path); told && *told == cause)
            return false;
        causes().insert(path, cause, keptBytes(cause));
        return true;
    }
    static void forget(const QString &path)
    {
        const QMutexLocker lock(&mutex());
        causes().remove(path);
    }

private:
    static QMutex &mutex()
    {
        static QMutex instance;
        return instance;
    }
    // Keyed by the file's path, with what was told of it: a few, but a cause may quote the file.
    static BoundedCache<QString, QString> &causes()
    {
        static BoundedCache<QString, QString> instance(toldBudget);
        return instance;
    }
    static constexpr qsizetype toldBudget = 256 * 1024;
};

// The file's object for a read or a change. A file that can't be read as it stands is moved
// aside first, and what could be read from it takes its place. object holds what could be read
// (for a read) whenever anything could; error is not 0 when the file could not be brought to a
// state a change can be written over (it then stays as it is).
struct Loaded {
    std::optional<QJsonObject> object;
    int error = 0;
};

Loaded load(const QString &path)
{
    const Contents contents = look(path);
    if (contents.error)
        return {std::nullopt, contents.error};
    if (contents.problem.isEmpty()) {
        Told::forget(path);
        return {contents.object, 0};
    }
    int failure = 0;
    const std::optional<QString> keptAs = PrivateFile::moveAside(path, &failure);
    if (!keptAs) {
        if (Told::first(path, contents.problem + u'\n' + PrivateFile::errorText(failure)))
            qCCritical(lcKeychain).noquote()
                << QStringLiteral("The code file %1 can't be read as it stands (%2) and could not "
                                  "be moved aside (%3); it stays as it is")
                       .arg(path, contents.problem, PrivateFile::errorText(failure));
        return {contents.object, failure};
    }
    if (contents.object.isEmpty()) {
        qCWarning(lcKeychain).noquote()
            << QStringLiteral("The code file %1 can't be read as it stands (%2); kept it as %3")
                   .arg(path, contents.problem, *keptAs);
        return {contents.object, 0};
    }
    if (const int written = writeObject(path, contents.object)) {
        // The file kept aside is the only copy of what could be read from it: back it goes. The
        // codes read from it still serve this read.
        const int back = PrivateFile::moveBack(*keptAs, path);
        if (Told::first(path, contents.problem + u'\n' + PrivateFile::errorText(written))) {
            qCCritical(lcKeychain).noquote()
                << (back == 0
                        ? QStringLiteral("The code file %1 can't be read as it stands (%2), and "
                                         "what could be read from it could not be written in its "
                                         "place (%3): it stays as it is, and its codes that could "
                                         "be read are used")
                              .arg(path, contents.problem, PrivateFile::errorText(written))
                        : QStringLiteral("The code file %1 can't be read as it stands (%2); it is "
                                         "kept as %3, and neither what could be read from it (%4) "
                                         "nor the file itself (%5) could take its place again")
                              .arg(path, contents.problem, *keptAs, PrivateFile::errorText(written),
                                   PrivateFile::errorText(back)));
        }
        return {contents.object, written};
    }
    qCWarning(lcKeychain).noquote()
        << QStringLiteral("The code file %1 can't be read as it stands (%2); kept it as %3, and "
                          "what could be read from it is back in its place")
               .arg(path, contents.problem, *keptAs);
    return {contents.object, 0};
}

qsizetype codesIn(const QJsonObject &object)
{
    qsizetype codes = 0;
    for (auto store = object.constBegin(); store != object.constEnd(); ++store)
        codes += store->toObject().size();
    return codes;
}

} // namespace

QString PairingCodeFile::defaultPath()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/Quorvel/") + fileName;
}

PairingCodeFile::PairingCodeFile(QString path) : m_path(std::move(path)) {}

QString PairingCodeFile::shownPath(const QString &path)
{
    const QString home = QDir::homePath();
    return path.startsWith(home + u'/') ? u'~' + path.mid(home.size()) : path;
}

std::optional<PairingToken> PairingCodeFile::read(const QString &service,
                                                  const QString &account) const
{
    if (m_path.isEmpty())
        return std::nullopt;
    const Loaded loaded = load(m_path);
    if (!loaded.object)
        return std::nullopt;
    const QJsonObject entry = loaded.object->value(service).toObject().value(account).toObject();
    return PairingToken::parseExact(entry.value(storedCodeKey).toString());
}

int PairingCodeFile::write(const QString &service, const QString &account, const PairingToken &code,
                           const QString &label) const
{
    if (m_path.isEmpty())
        return ENOENT;
    Loaded loaded = load(m_path);
    if (loaded.error)
        return loaded.error;
    std::optional<QJsonObject> &object = loaded.object;
    QJsonObject accounts = object->value(service).toObject();
    accounts.insert(account, QJsonObject{{storedCodeKey, code.normalized()}, {labelKey, label}});
    object->insert(service, accounts);
    return writeObject(m_path, *object);
}

int PairingCodeFile::remove(const QString &service, const QString &account) const
{
    if (m_path.isEmpty())
        return 0;
    Loaded loaded = load(m_path);
    if (loaded.error)
        return loaded.error;
    std::optional<QJsonObject> &object = loaded.object;
    QJsonObject accounts = object->value(service).toObject();
    if (!accounts.contains(account))
        return 0;
    accounts.remove(account);
    object->insert(service, accounts);
    return writeObject(m_path, *object);
}

bool PairingCodeFile::holdsCodes(const QString &service) const
{
    return !m_path.isEmpty() && !look(m_path).object.value(service).toObject().isEmpty();
}

std::optional<QString> PairingCodeFile::keptAside() const
{
    if (m_path.isEmpty())
        return std::nullopt;
    const QFileInfo file(m_path);
    const QStringList kept =
        QDir(file.path())
            .entryList({file.fileName() + QStringLiteral(".unusable-*")},
                       QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
    if (kept.isEmpty())
        return std::nullopt;
    return file.path() + u'/' + kept.last();
}

PairingCodeFile::Kept PairingCodeFile::reading(const QString &keptPath)
{
    const Contents contents = look(keptPath);
    return {contents.problem, codesIn(contents.object)};
}

} // namespace Quorvel
