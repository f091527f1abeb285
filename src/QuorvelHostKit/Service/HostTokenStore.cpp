#include "QuorvelHostKit/Service/HostTokenStore.h"

#include "Platform/Files/FileRead.h"
#include "Platform/Files/KeptAside.h"
#include "Platform/Files/PendingWrite.h"
#include "Platform/Files/PrivateFile.h"
#include "QuorvelHostKit/HostKitLogging.h"

#include <QStandardPaths>
#include <QStringDecoder>
#include <QUuid>

#include <cerrno>

namespace Quorvel::HostTokenStore {

namespace {

// Both files hold a few dozen bytes; anything far larger is not ours and is not read whole.
constexpr qsizetype largestFileBytes = 64 * 1024;
// Length of a UUID's canonical text, 8-4-4-4-12 hexadecimal digits.
constexpr qsizetype uuidTextLength = 36;

QString canonicalUuid(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

// The file's text: UTF-8 throughout, a byte order mark before it passed over (an editor may
// write one), none for anything else.
std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

// What the code file holds: nothing yet, a code, or something that is not usable as one.
struct TokenFile {
    bool missing = false;
    std::optional<PairingToken> code;
    QString problem;
};

TokenFile readTokenFile(const QString &path)
{
    const FileRead file = FileRead::read(path, largestFileBytes);
    if (!file.bytes) {
        if (file.missing()) {
            return {true, std::nullopt, {}};
        }
        return {false, std::nullopt, file.problem()};
    }
    const std::optional<QString> text = strictUtf8(*file.bytes);
    if (!text) {
        return {false, std::nullopt, QStringLiteral("not UTF-8 text")};
    }
    // Exactly a code: the symbols of a note beside it would join it, and devices paired with
    // the code in the file would be refused.
    std::optional<PairingToken> code = PairingToken::parseExact(*text);
    if (!code) {
        return {false, std::nullopt, QStringLiteral("not exactly one pairing code")};
    }
    return {false, std::move(code), {}};
}

} // namespace

QString folderPath()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) {
        return {};
    }
    return data + QStringLiteral("/Quorvel");
}

QString tokenFilePath()
{
    const QString folder = folderPath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QLatin1String(tokenFileName);
}

QString hostIDFilePath()
{
    const QString folder = folderPath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QLatin1String(hostIDFileName);
}

PairingToken loadOrCreate(PendingWrite &tokenFile)
{
    if (qEnvironmentVariableIsSet(environmentKey)) {
        if (std::optional<PairingToken> code =
                PairingToken::parse(qEnvironmentVariable(environmentKey))) {
            return *code;
        }
        qCCritical(lcHostTokenStore, "QUORVEL_TOKEN is not a valid pairing code; ignoring it");
    }

    const QString path = tokenFilePath();
    if (path.isEmpty()) {
        qCCritical(lcHostTokenStore, "Could not save pairing token: the user has no data folder");
        return PairingToken::generate();
    }
    const TokenFile file = readTokenFile(path);
    if (file.code) {
        return *file.code;
    }
    if (!file.missing) {
        const std::optional<QString> keptAs = PrivateFile::moveAside(path);
        if (!keptAs) {
            // Replacing the file would destroy it; this run pairs with a code kept in memory.
            qCCritical(lcHostTokenStore,
                       "Pairing token file %s is unusable (%s) and could not be moved aside; "
                       "using a new code for this run only",
                       qUtf8Printable(path), qUtf8Printable(file.problem));
            return PairingToken::generate();
        }
        qCWarning(lcHostTokenStore,
                  "Pairing token file %s is unusable (%s); kept it as %s, and made a new code",
                  qUtf8Printable(path), qUtf8Printable(file.problem), qUtf8Printable(*keptAs));
        KeptAside::instance().note(path, *keptAs, file.problem);
    }
    return createAndSave(tokenFile);
}

PairingToken createAndSave(PendingWrite &tokenFile, bool *saved)
{
    if (saved) {
        *saved = false;
    }
    const PairingToken code = PairingToken::generate();
    const QString folder = folderPath();
    if (folder.isEmpty()) {
        qCCritical(lcHostTokenStore, "Could not save pairing token: the user has no data folder");
        return code;
    }
    const QString path = tokenFilePath();
    const QByteArray bytes = code.normalized().toUtf8();
    if (const int error = PrivateFile::makeFolder(folder)) {
        qCCritical(lcHostTokenStore, "Could not save pairing token: %s",
                   qUtf8Printable(QStringLiteral("cannot create folder %1: %2")
                                      .arg(folder, PrivateFile::errorText(error))));
        // It makes the folder again at each attempt.
        tokenFile.write(path, bytes);
        return code;
    }
    // The code is the secret from which the link's key is derived: the file is the user's alone.
    if (const int error = tokenFile.write(path, bytes)) {
        qCCritical(lcHostTokenStore, "Could not save pairing token: %s",
                   qUtf8Printable(PrivateFile::errorText(error)));
        return code;
    }
    qCInfo(lcHostTokenStore, "Wrote new pairing token to %s", qUtf8Printable(path));
    if (saved) {
        *saved = true;
    }
    return code;
}

QString hostID(PendingWrite &idFile)
{
    const QString folder = folderPath();
    const QString id = canonicalUuid(QUuid::createUuid());
    if (folder.isEmpty()) {
        return id;
    }
    const QString path = hostIDFilePath();
    const FileRead file = FileRead::read(path, largestFileBytes);
    QString problem;
    if (!file.bytes) {
        problem = file.missing() ? QString() : file.problem();
    } else if (const std::optional<QString> text = strictUtf8(*file.bytes)) {
        const QString trimmed = text->trimmed();
        const QUuid uuid = QUuid::fromString(trimmed);
        // fromString gives the nil UUID for text it cannot parse, so the nil UUID itself, a
        // valid id, is told apart by its text.
        const bool parsed =
            !uuid.isNull() || trimmed.compare(canonicalUuid(QUuid()), Qt::CaseInsensitive) == 0;
        if (trimmed.size() == uuidTextLength && parsed) {
            return canonicalUuid(uuid);
        }
        problem = QStringLiteral("no valid host id");
    } else {
        problem = QStringLiteral("not UTF-8 text");
    }
    if (!problem.isEmpty()) {
        // Remotes keep their codes for this host under its id: the old id may be what brings
        // them back once the file is mended, so it is kept, never overwritten.
        const std::optional<QString> keptAs = PrivateFile::moveAside(path);
        if (!keptAs) {
            qCCritical(lcHostTokenStore,
                       "Host id file %s is unusable (%s) and could not be moved aside; using a "
                       "new id for this run only",
                       qUtf8Printable(path), qUtf8Printable(problem));
            return id;
        }
        qCWarning(lcHostTokenStore, "Host id file %s is unusable (%s); kept it as %s",
                  qUtf8Printable(path), qUtf8Printable(problem), qUtf8Printable(*keptAs));
        KeptAside::instance().note(path, *keptAs, problem);
    }
    // A failed write waits in idFile; the id of this run is the one to keep.
    idFile.write(path, id.toUtf8());
    return id;
}

bool isSetByEnvironment()
{
    return qEnvironmentVariableIsSet(environmentKey) &&
           PairingToken::parse(qEnvironmentVariable(environmentKey)).has_value();
}

} // namespace Quorvel::HostTokenStore
