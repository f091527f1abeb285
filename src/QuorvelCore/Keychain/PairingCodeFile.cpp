#include "QuorvelCore/Keychain/PairingCodeFile.h"

#include "Platform/Files/FileRead.h"
#include "Platform/Files/PrivateFile.h"
#include "Platform/Text/OutsideText.h"
#include "QuorvelCore/Logging.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <cerrno>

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

// Failures that stay until someone changes the file: the file can't be read as it is.
bool lasts(int error)
{
    return error == EACCES || error == EPERM || error == EISDIR || error == ELOOP || error == EFBIG;
}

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

Contents look(const QString &path)
{
    const FileRead file = FileRead::read(path, largestFileBytes);
    if (!file.bytes) {
        if (file.error == ENOENT)
            return {};
        if (file.error == EFBIG)
            return {{}, QStringLiteral("larger than %1 bytes").arg(largestFileBytes), 0};
        if (lasts(file.error))
            return {{}, PrivateFile::errorText(file.error), 0};
        return {{}, {}, file.error};
    }
    // Nothing there to lose.
    if (file.bytes->trimmed().isEmpty())
        return {};
    QJsonParseError parsed{};
    QJsonDocument document = QJsonDocument::fromJson(*file.bytes, &parsed);
    QString problem;
    if (parsed.error != QJsonParseError::NoError) {
        problem =
            QStringLiteral("not JSON: %1 at byte %2").arg(parsed.errorString()).arg(parsed.offset);
        document = QJsonDocument::fromJson(withoutTrailingCommas(*file.bytes));
    }
    if (!document.isObject())
        return {{}, problem.isEmpty() ? QStringLiteral("not a JSON object") : problem, 0};
    QJsonObject object = document.object();
    for (auto store = object.begin(); store != object.end();) {
        if (store->isObject()) {
            ++store;
            continue;
        }
        if (problem.isEmpty())
            problem =
                QStringLiteral("\"%1\" is not an object").arg(OutsideText::forLog(store.key()));
        store = object.erase(store);
    }
    return {object, problem, 0};
}

int writeObject(const QString &path, const QJsonObject &object)
{
    if (const int error = PrivateFile::makeFolder(QFileInfo(path).path()))
        return error;
    return PrivateFile::replace(path, QJsonDocument(object).toJson(QJsonDocument::Indented));
}

// The file's object, for a read or a change: a file that can't be read as it stands is moved
// aside first, and what could be read from it takes its place. None, with the errno in error,
// when nothing is known of the file or it could not be moved aside; it then stays as it is.
std::optional<QJsonObject> load(const QString &path, int *error)
{
    const Contents contents = look(path);
    if (contents.error) {
        *error = contents.error;
        return std::nullopt;
    }
    if (contents.problem.isEmpty())
        return contents.object;
    int failure = 0;
    const std::optional<QString> keptAs = PrivateFile::moveAside(path, &failure);
    if (!keptAs) {
        qCCritical(lcKeychain,
                   "The code file %s can't be read as it stands (%s) and could not be moved "
                   "aside (%s); it stays as it is",
                   qUtf8Printable(path), qUtf8Printable(contents.problem),
                   qUtf8Printable(PrivateFile::errorText(failure)));
        *error = failure;
        return std::nullopt;
    }
    if (contents.object.isEmpty()) {
        qCWarning(lcKeychain, "The code file %s can't be read as it stands (%s); kept it as %s",
                  qUtf8Printable(path), qUtf8Printable(contents.problem), qUtf8Printable(*keptAs));
        return contents.object;
    }
    if (const int written = writeObject(path, contents.object)) {
        // The file kept aside is the only copy of what could be read from it: back it goes.
        if (const int back = PrivateFile::moveBack(*keptAs, path))
            qCCritical(lcKeychain,
                       "The code file %s can't be read as it stands (%s); it is kept as %s, and "
                       "neither what could be read from it (%s) nor the file itself (%s) could "
                       "take its place again",
                       qUtf8Printable(path), qUtf8Printable(contents.problem),
                       qUtf8Printable(*keptAs), qUtf8Printable(PrivateFile::errorText(written)),
                       qUtf8Printable(PrivateFile::errorText(back)));
        *error = written;
        return std::nullopt;
    }
    qCWarning(lcKeychain,
              "The code file %s can't be read as it stands (%s); kept it as %s, and what could "
              "be read from it is back in its place",
              qUtf8Printable(path), qUtf8Printable(contents.problem), qUtf8Printable(*keptAs));
    return contents.object;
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
    int error = 0;
    const std::optional<QJsonObject> object = load(m_path, &error);
    if (!object)
        return std::nullopt;
    const QJsonObject entry = object->value(service).toObject().value(account).toObject();
    return PairingToken::parse(entry.value(storedCodeKey).toString());
}

int PairingCodeFile::write(const QString &service, const QString &account, const PairingToken &code,
                           const QString &label) const
{
    if (m_path.isEmpty())
        return ENOENT;
    int error = 0;
    std::optional<QJsonObject> object = load(m_path, &error);
    if (!object)
        return error;
    QJsonObject accounts = object->value(service).toObject();
    accounts.insert(account, QJsonObject{{storedCodeKey, code.normalized()}, {labelKey, label}});
    object->insert(service, accounts);
    return writeObject(m_path, *object);
}

int PairingCodeFile::remove(const QString &service, const QString &account) const
{
    if (m_path.isEmpty())
        return 0;
    int error = 0;
    std::optional<QJsonObject> object = load(m_path, &error);
    if (!object)
        return error;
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

} // namespace Quorvel
