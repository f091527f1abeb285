#pragma once

#include <QByteArrayView>
#include <QJsonDocument>
#include <QString>

// The one way the program reads JSON text (deck files, code files, link and app-control messages,
// the JSON views, stored lists), so that every string comes back with every character it was
// written with, and a text that readers could take in two ways is not taken at all.
namespace Quorvel::JsonText {

// Why a text was not read, and where.
struct Error {
    // The byte of the text as given where the fault was found; -1 when the text was read.
    qsizetype offset = -1;
    // What is wrong ("garbage at the end of the document", "the key "a" is given twice").
    QString reason;

    bool failed() const { return offset >= 0; }
    // "not valid JSON at offset N: " and the reason.
    QString text() const;
};

// How a key given twice in one object is taken.
enum class RepeatedKeys {
    // As a fault: the text is not read. For every text but the link's own messages.
    refused,
    // As Qt's reader takes it, the last value counting. For the messages between two copies of
    // the program alone: no other reader reads them and their writer never repeats a key, and
    // looking for repeated keys costs a fifth of a message's read.
    lastCounts,
};

// The document in `json`, as QJsonDocument::fromJson reads it, with two differences:
// - A U+FEFF inside a string is kept: Qt's reader drops one at the start of a string (a title
//   "\uFEFFApp" would come back as "App", and the next save would change an action nobody
//   edited). A byte order mark before the document is still passed over.
// - An object that names a key twice is refused (unless keys says otherwise). Qt's reader keeps
//   the last value and others
//   keep the first: a file two copies were merged into, or a hand edit that added a key again,
//   would mean one thing here and another elsewhere, and the next write would drop the other
//   value silently.
// Text after the document is refused, as Qt refuses it.
QJsonDocument parse(QByteArrayView json, Error *error = nullptr,
                    RepeatedKeys keys = RepeatedKeys::refused);

} // namespace Quorvel::JsonText
