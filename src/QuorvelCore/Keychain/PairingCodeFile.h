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
//
// A file that is there but can't be read as it stands (no permission to read it, something
// other than a file, a symbolic link, larger than any file of codes, not strict JSON (a key given
// twice, as when two files are merged, a trailing comma), a store in it that is not an object,
// or a code that is not exactly one code) is never replaced: the first operation that meets it
// moves it aside (PrivateFile's moveAside, so it stays for the user beside the new one), says so
// in the log once, and puts back what could be read from it (every store that is an object, the
// blocks of a store given twice joined; every exact code, but an account given twice with two
// codes). When what could be read can't be written (a full disk), the file is moved back and
// stays as it is, reads use what could be read, writes fail, and the log says so. A failure
// that may pass (an I/O error, no descriptors left) leaves the file where it is: reads find no
// code and writes fail.
class PairingCodeFile {
public:
    static inline const QString fileName = QStringLiteral("pairing-codes");

    // The file in the "Quorvel" folder of the user's data folder.
    static QString defaultPath();

    explicit PairingCodeFile(QString path = defaultPath());

    const QString &path() const { return m_path; }
    // The path as a person reads it: the home folder written "~".
    static QString shownPath(const QString &path);

    // The code of service and account; none when the file, the entry or a valid code is missing.
    std::optional<PairingToken> read(const QString &service, const QString &account) const;
    // Puts the code and its label under service and account, keeping every other entry; 0 when
    // the file holds them, else the errno of the failure.
    int write(const QString &service, const QString &account, const PairingToken &code,
              const QString &label) const;
    // Takes the entry away; a missing file or entry is no failure (0).
    int remove(const QString &service, const QString &account) const;
    // Whether the file holds an entry of service; a file that can't be read holds none. Looks
    // only: nothing is moved.
    bool holdsCodes(const QString &service) const;
    // The newest of the files that were moved aside from this path because they couldn't be
    // read as they stood, while any is still there.
    std::optional<QString> keptAside() const;

    // What a file kept aside holds as the program reads it.
    struct Kept {
        // Why it could not be read as it stood.
        QString problem;
        // The codes that could be read from it.
        qsizetype codes = 0;
    };
    static Kept reading(const QString &keptPath);

private:
    QString m_path;
};

} // namespace Quorvel
