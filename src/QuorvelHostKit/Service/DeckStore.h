#pragma once

#include "Platform/Files/PendingWrite.h"
#include "Platform/Files/PrivateFolder.h"
#include "QuorvelCore/Model/Deck.h"
#include "QuorvelHostKit/Service/DeckStoreLoadError.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The host's deck in one JSON file, with copies of earlier versions in a history folder. No
// state of its own: every call works out the locations again and touches the files directly.
namespace Quorvel::DeckStore {

// Copies kept in the history folder; the ones made earliest are removed after each successful
// save.
inline constexpr int historyCopiesKept = 20;
// Characters of the device name kept in a history copy's name.
inline constexpr int historyDeviceCharacters = 40;
// UTF-8 bytes of them at most, whole characters only: a character may carry any number of marks,
// and the name, its number and its temporary file's longer name must fit a file system's limit.
inline constexpr int historyDeviceBytes = 160;

// The largest deck file that is read. The largest deck a device can be sent takes 1 MiB as a
// message; written out with its indentation it takes a few times that at most. A larger file is
// turned away by its size before a byte of it is read: a deck file of 222 MB read and decoded
// whole held the program for a minute and a half and 4 GB.
inline constexpr qsizetype largestFileBytes = 16 * 1024 * 1024;

// The deck file: QUORVEL_DECK when it is set ("~" expanded, relative paths against the working
// folder), else "Quorvel/deck.json" in the user's data folder.
QUrl deckFileURL();
// The deck file where QUORVEL_DECK is not set: "Quorvel/deck.json" in the user's data folder.
QString defaultDeckFilePath();
// Where earlier versions go; always in the data folder, wherever QUORVEL_DECK points.
QString historyFolderPath();

// The deck to put in force at start. Falls back to the sample deck whenever the file cannot be
// used; only a file that does not exist is replaced by the sample on disk, made through
// sampleFile (which makes the folder, see PendingWrite::Folder): a sample that could not be
// written waits there until it can, and never replaces a file that appeared meanwhile. When the
// file exists but cannot be read, or decodes but is too large to reach a device, problem (if
// given) receives the reason the user should see, and so does a file over largestFileBytes, which
// is not read; a file that does not decode is only logged.
Deck load(PendingWrite &sampleFile, QString *problem = nullptr);
// The bytes load writes for the sample deck.
QByteArray sampleDeckBytes();

// Decodes and checks deck bytes that changed on disk; touches no file. Its size as a message is
// checked by encoding it as one: message, when given, receives that encoding (encodeForLink's
// text) of a deck that parses.
std::optional<Deck> parse(const QByteArray &bytes, LoadError *error = nullptr,
                          QString *message = nullptr);

// Writes the deck for a device, after copying the file as it was into the history. Returns the
// bytes written, which the deck watcher must be told about; on failure error holds the reason, the
// previous file is untouched and the copy made for this save is taken back. A deck is never
// replaced without a copy of it: a copy that can't be written (no room) is made as a second name
// of the file as it was (linkHistoryCopy), also when the copy took the room the deck needed; when
// neither can be made (the history folder read-only, anything but a real folder at its path,
// whose link is never followed) the save fails with why. A file that exists but cannot be read is
// never replaced: the save fails with "can't read deck.json: " and the reason, and so is one over
// largestFileBytes, which is not read (with the reason LoadError::tooLarge gives). Older copies are
// pruned only once the file is written. now is the clock, in the time zone the copy's name is
// written in.
std::optional<QByteArray> save(const Deck &deck, const QString &device, QString *error = nullptr,
                               const QDateTime &now = QDateTime::currentDateTime());
// The same with the deck's file bytes made already (fileBytes), as for a deck checked aside.
std::optional<QByteArray> save(const Deck &deck, const QByteArray &encoded, const QString &device,
                               QString *error = nullptr,
                               const QDateTime &now = QDateTime::currentDateTime());
// The bytes save writes for deck, or none with why.
std::optional<QByteArray> fileBytes(const Deck &deck, QString *error = nullptr);

// Copies previous into the history folder, held open as history, under a name made from now (in
// its time zone) and the device. The copy's modification time says when it was made: now, or
// just after the newest copy when that is later (a clock or time zone set back). Returns the
// copy's name, or nothing with error holding why it could not be made (a full disk, no real
// folder at the history folder's path).
std::optional<QString> saveHistoryCopy(const PrivateFolder &history, const QByteArray &previous,
                                       const QString &device, QString *error = nullptr,
                                       const QDateTime &now = QDateTime::currentDateTime());

// The same copy made without writing a byte: the deck file at deckPath gets a second name in the
// history (PrivateFolder::link), which the save's new deck file leaves as it was.
std::optional<QString> linkHistoryCopy(const PrivateFolder &history, const QString &deckPath,
                                       const QString &device, QString *error = nullptr,
                                       const QDateTime &now = QDateTime::currentDateTime());

// Removes the history copies made earliest (by modification time, then by name) until
// historyCopiesKept are left. Only files named as saveHistoryCopy names them count and are ever
// removed; whatever else is in the folder stays.
void pruneHistory(const PrivateFolder &history);

// "deck-" + now's time stamp (in its time zone) + "-before-" + device part + ".json", the base
// name of a copy.
QString historyCopyName(const QDateTime &now, const QString &device);
// Whether name is one saveHistoryCopy gives a copy (the ones pruneHistory counts).
bool isHistoryCopyName(const QString &name);

// The text of a decoding failure as the decoder reported it ("controls[2]: title: missing"),
// reworded to name the key and where it sits (missing "title" at controls.[2]).
QString describe(const QString &decoderError);
// " at " + the path's pieces joined by "." (indices as "[n]"), or nothing for an empty path.
QString codingPathText(const QStringList &codingPath);

// The problem of a deck too large to travel to devices in one message, or none; message, when
// given, receives the encoding of a deck that fits.
std::optional<QString> deckMessageProblem(const Deck &deck, QString *message = nullptr);

} // namespace Quorvel::DeckStore
