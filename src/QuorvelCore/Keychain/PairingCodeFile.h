#pragma once

#include "QuorvelCore/Model/PairingToken.h"

#include <QString>

#include <optional>

namespace Quorvel {

// Pairing codes kept in a private file of the user's data folder, for a desktop with no Secret
// Service: without one a remote could not keep any code and so could never pair. The file holds
// one JSON object per store (its service), mapping each account to its code and label, and is
// the user's alone (0600 in a 0700 folder), written in one step as every file of the program is.
// Operations block the caller for the file work only.
class PairingCodeFile {
public:
    static inline const QString fileName = QStringLiteral("pairing-codes");

    // The file in the "Quorvel" folder of the user's data folder.
    static QString defaultPath();

    explicit PairingCodeFile(QString path = defaultPath());

    const QString &path() const { return m_path; }

    // The code of service and account; none when the file, the entry or a valid code is missing.
    std::optional<PairingToken> read(const QString &service, const QString &account) const;
    // Puts the code and its label under service and account, keeping every other entry; 0 when
    // the file holds them, else the errno of the failure.
    int write(const QString &service, const QString &account, const PairingToken &code,
              const QString &label) const;
    // Takes the entry away; a missing file or entry is no failure (0).
    int remove(const QString &service, const QString &account) const;

private:
    QString m_path;
};

} // namespace Quorvel
