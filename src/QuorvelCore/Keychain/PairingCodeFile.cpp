#include "QuorvelCore/Keychain/PairingCodeFile.h"

#include "Platform/Files/PrivateFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <cerrno>

namespace Quorvel {

namespace {

const QString codeKey = QStringLiteral("code");
const QString labelKey = QStringLiteral("label");
// A few codes take a few hundred bytes; anything far larger is not ours and is not read whole.
constexpr qint64 largestFileBytes = 1024 * 1024;

// The file's object; an unreadable or foreign file reads as empty (and a write replaces it).
QJsonObject readObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > largestFileBytes)
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

int writeObject(const QString &path, const QJsonObject &object)
{
    if (const int error = PrivateFile::makeFolder(QFileInfo(path).path()))
        return error;
    return PrivateFile::replace(path, QJsonDocument(object).toJson(QJsonDocument::Indented));
}

} // namespace

QString PairingCodeFile::defaultPath()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/Quorvel/") + fileName;
}

PairingCodeFile::PairingCodeFile(QString path) : m_path(std::move(path)) {}

std::optional<PairingToken> PairingCodeFile::read(const QString &service,
                                                  const QString &account) const
{
    if (m_path.isEmpty())
        return std::nullopt;
    const QJsonObject entry =
        readObject(m_path).value(service).toObject().value(account).toObject();
    return PairingToken::parse(entry.value(codeKey).toString());
}

int PairingCodeFile::write(const QString &service, const QString &account, const PairingToken &code,
                           const QString &label) const
{
    if (m_path.isEmpty())
        return ENOENT;
    QJsonObject object = readObject(m_path);
    QJsonObject accounts = object.value(service).toObject();
    accounts.insert(account, QJsonObject{{codeKey, code.normalized()}, {labelKey, label}});
    object.insert(service, accounts);
    return writeObject(m_path, object);
}

int PairingCodeFile::remove(const QString &service, const QString &account) const
{
    if (m_path.isEmpty())
        return 0;
    QJsonObject object = readObject(m_path);
    QJsonObject accounts = object.value(service).toObject();
    if (!accounts.contains(account))
        return 0;
    accounts.remove(account);
    object.insert(service, accounts);
    return writeObject(m_path, object);
}

} // namespace Quorvel
