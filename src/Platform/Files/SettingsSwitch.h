#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include <optional>

// A switch in the settings file: on or off. A user or a script may write anything there by hand,
// and Qt's own reading takes every text but "", "0" and "false" as on, so "off", "no" or "maybe"
// turned a permission on. Here only a value meant as one of the two counts as it; any other
// counts as the switch's default, or as off for a switch that grants something, and the log says
// which value was not understood. Reading never writes: the value stays as the user left it.
namespace Quorvel::SettingsSwitch {

// What the stored value means: a Bool as it is; "true" or "1" (any letter case) or the number 1
// as on; "false" or "0" or the number 0 as off; nothing for anything else.
std::optional<bool> parse(const QVariant &value);

// The switch under key: whenAbsent when the key is absent, and when its value is not understood
// (logged).
bool read(const QSettings &settings, const QString &key, bool whenAbsent);
// The same for a switch that grants something (another device's editing, hosting, other apps'
// use of the actions): a value not understood counts as off, whatever the default.
bool readPermission(const QSettings &settings, const QString &key, bool whenAbsent);

// Logs that the value stored under name was not understood and what it counts as. Told once for
// each name and value, so that a switch read on every status write does not flood the log; a
// value understood in between lets the same wrong value be told again.
void tellNotUnderstood(const QString &name, const QVariant &value, bool countsAs);

} // namespace Quorvel::SettingsSwitch
