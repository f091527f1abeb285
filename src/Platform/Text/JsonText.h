#pragma once

#include <QByteArrayView>
#include <QJsonDocument>
#include <QJsonParseError>

// The one way the program reads JSON text (deck files, link and app-control messages, the JSON
// views, stored lists), so that every string comes back with every character it was written with.
namespace Quorvel::JsonText {

// The document in `json`, as QJsonDocument::fromJson reads it, except that a U+FEFF inside a
// string is kept: Qt's reader drops one at the start of a string (a title "\uFEFFApp" would come
// back as "App", and the next save would change an action nobody edited). A byte order mark before
// the document is still passed over.
QJsonDocument parse(QByteArrayView json, QJsonParseError *error = nullptr);

} // namespace Quorvel::JsonText
