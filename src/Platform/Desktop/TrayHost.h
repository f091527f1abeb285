#pragma once

#include <QObject>

namespace Quorvel {

// Whether the desktop's tray of status items (StatusNotifierItem: Plasma, GNOME's AppIndicator
// extension) has a host that shows them, and when one starts. The X11 tray of embedded windows
// is the window system's business and is watched above Platform.
class TrayHost : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // A host shows status items now.
    virtual bool hasHost() const = 0;

signals:
    // A host started: the first one, or the same panel again.
    void hostStarted();
};

} // namespace Quorvel
