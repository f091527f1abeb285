#pragma once

#include "Platform/Files/FileRead.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace Quorvel::DeckStore {

// Why deck bytes were not taken; its description is what the host shows and logs for a bad
// deck file.
class LoadError {
public:
    enum class Kind { unreadable, tooLarge, invalidJSON, invalidDeck };

    // The file exists but could not be read; text is the system's reason.
    static LoadError unreadable(const QString &text);
    // The file is larger than any deck that can reach a device, and was not read: size is its
    // size in bytes when the system told it (none when it grew past largest while it was read).
    static LoadError tooLarge(std::optional<qint64> size, qint64 largest);
    // Why a read of the deck file found nothing it could take: too large, or unreadable with the
    // reader's words.
    static LoadError fromRead(const FileRead &read);
    // The bytes do not decode as a deck; text says what and where.
    static LoadError invalidJSON(const QString &text);
    // The deck decodes but breaks the deck rules; problems in the rules' order.
    static LoadError invalidDeck(const QStringList &problems);

    Kind kind() const { return m_kind; }
    const QString &text() const { return m_text; }
    const QStringList &problems() const { return m_problems; }

    QString errorDescription() const;

    friend bool operator==(const LoadError &, const LoadError &) = default;

private:
    LoadError(Kind kind, QString text, QStringList problems);

    Kind m_kind;
    QString m_text;
    QStringList m_problems;
};

} // namespace Quorvel::DeckStore
