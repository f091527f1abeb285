#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include <optional>

// A switch in the settings file: on or off. A user or a script may write anything there by hand,
// and Qt's own reading takes every text but "", "0" and "false" as on, so "off", "no" or "maybe"
// turned a permission on. Here only a value meant as one of the two counts as it; any other
// counts as the choice that does less (no permission, no checks, no migration, no window nobody
// asked for), whatever the switch's default, and the log says which value was not understood and
// what the program does. Reading never writes: the value stays as the user left it.
namespace Quorvel::SettingsSwitch {

// One switch of the program, as every place that reads it reads it.
struct Switch {
    QString key;
    // What the switch is when the key is absent.
    bool whenAbsent = false;
    // The choice that does less: what a value not understood counts as.
    bool doesLess = false;
    // What the program does when the switch is on and when it is off, after "Quorvel ", for
    // the log ("checks for updates on its own", "doesn't check for updates on its own").
    QString whenOn;
    QString whenOff;

    QString doing(bool on) const { return on ? whenOn : whenOff; }
};

// What the stored value means: a Bool as it is; "true" or "1" (any letter case) or the number 1
// as on; "false" or "0" or the number 0 as off; nothing for anything else.
std::optional<bool> parse(const QVariant &value);

// The switch: whenAbsent when its key is absent, doesLess when its value is not understood
// (logged once).
bool read(const QSettings &settings, const Switch &which);

// Logs that the value stored under name was not understood and what the program does with it
// instead (after "Quorvel "). Told once for each name and value, so that a switch read on every
// status write does not flood the log; a value understood in between lets the same wrong value
// be told again.
void tellNotUnderstood(const QString &name, const QVariant &value, const QString &doing);

} // namespace Quorvel::SettingsSwitch
