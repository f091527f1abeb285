#pragma once

#include <QString>

#include <optional>

namespace Quorvel {

// One running copy of the program per home, whatever session buses the copies have: two logins,
// or a copy started without the session's bus, would otherwise both host from one deck and write
// one code file. The copy that runs holds an exclusive lock (flock) on a file in the program's
// data folder for its whole run. The kernel drops the lock when the holder ends, however it ends,
// so a crash never leaves a lock behind, and the lock file holds nothing, so it needs no room on
// a full disk once it is there. Beside it the holder leaves a note saying where a later copy
// reaches it (its process and its session bus).
class HomeLock {
public:
    enum class Outcome {
        // This copy holds the lock.
        held,
        // Another copy holds it.
        heldElsewhere,
        // The lock file could not be made or locked (error() and problem() say why): whether
        // another copy runs can't be told.
        unavailable,
    };

    // What the copy that holds the lock says of itself.
    struct Holder {
        qint64 pid = 0;
        // Where its org.freedesktop.Application object can be called; empty without a bus.
        QString busAddress;
        friend bool operator==(const Holder &, const Holder &) = default;
    };

    static constexpr char lockFileName[] = "running.lock";
    static constexpr char holderFileName[] = "running.json";
    // Far larger than any note the program writes; a larger file is not one of its notes.
    static constexpr qint64 largestHolderNote = 4096;

    // folder: the program's data folder, made (0700) when missing.
    explicit HomeLock(QString folder);
    ~HomeLock();
    HomeLock(const HomeLock &) = delete;
    HomeLock &operator=(const HomeLock &) = delete;

    // Tries once, without waiting.
    Outcome lock();
    // Removes this copy's note and gives the lock up. Nothing when it is not held.
    void unlock();
    bool isHeld() const { return m_descriptor >= 0; }
    // The errno of the last unavailable outcome; EINVAL when something other than a file is at
    // the lock's path.
    int error() const { return m_error; }
    // Why the lock could not be taken and what the user can do about it, in a sentence or two
    // for the log and a notice: "A folder is at ~/.local/share/Quorvel/running.lock, where
    // Quorvel keeps its lock. Move it away, then start Quorvel again."
    QString problem() const;
    QString lockPath() const;

    // Leaves the note for later copies; 0 or the errno of the failed write.
    int writeHolder(const Holder &holder) const;
    // The note the holder left; none when there is none, or it can't be read, is too large or is
    // not a note of the program's.
    std::optional<Holder> readHolder() const;

private:
    QString holderPath() const;

    QString m_folder;
    int m_descriptor = -1;
    int m_error = 0;
};

} // namespace Quorvel
