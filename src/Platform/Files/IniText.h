#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSettings>

// A whole settings file in the text of Qt's INI format, both ways. Keys directly at the top go
// under "[General]"; a key "group/name" goes under "[group]" as "name", deeper levels kept in the
// key ("a/b/c" is "b\c" under "[a]"). Groups are written in order of their names, keys in order
// within them, a blank line between groups.
namespace Quorvel::IniText {

QByteArray write(const QSettings::SettingsMap &settings);
// Reads what it can, as Qt's INI reader does: a line it does not understand is passed over, and
// a key given twice keeps its last value. Lines run to the end of the line outside quotes, or
// to a ";" that starts a comment.
QSettings::SettingsMap read(QByteArrayView text);

// What keeps a text from being one the program reads and writes back without losing a word.
struct Check {
    // The first thing found that the program would lose or misread by reading the text and
    // writing it back (a comment or a line that is neither a group nor a setting, which the
    // writer leaves out; a setting given twice with two values, of which readers keep different
    // ones; bytes that are not UTF-8), in words for the log; empty when there is none. A byte
    // order mark, line ends of two bytes and a setting given twice with the same value lose
    // nothing.
    QString problem;
    // The settings given twice with different values: neither value can be trusted.
    QStringList keysGivenTwice;
};
Check check(QByteArrayView text);

} // namespace Quorvel::IniText
