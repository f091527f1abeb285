#pragma once

#include "Platform/Desktop/TrayHost.h"

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>

namespace Quorvel {

// Whether the desktop has a system tray, and when one starts: a host of status items (the
// TrayHost it is given: Plasma, GNOME's AppIndicator extension), or on X11 an owner of
// the XEmbed tray's selection _NET_SYSTEM_TRAY_S<screen> (tint2, Xfce's panel). A program started
// at login may be up before its panel is.
//
// Qt asks the bus for a StatusNotifierWatcher once per process and keeps the answer: asked before
// the panel is up, every later tray icon of the process takes the XEmbed path, which a
// StatusNotifierItem-only desktop does not show. So nothing may ask Qt about the tray (neither
// QSystemTrayIcon::isSystemTrayAvailable() nor a QSystemTrayIcon) before this says there is one.
class TrayWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit TrayWatch(TrayHost &host, QObject *parent = nullptr);
    ~TrayWatch() override;

    // A tray is there now.
    bool available() const;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    // A tray started: the first one, or the same panel again.
    void trayStarted();

private:
    void watchXEmbed();
    bool xembedOwned() const;

    TrayHost &m_host;
    // The X11 connection and atoms, when the program runs under X11.
    void *m_xcb = nullptr;
    std::uint32_t m_selection = 0;
    std::uint32_t m_manager = 0;
};

} // namespace Quorvel
