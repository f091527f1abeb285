/*
 * Detects an XEmbed system tray under X11, alongside the given TrayHost. `watchXEmbed` runs once
 * from the constructor: it resolves the per-screen tray selection atom and the MANAGER atom, makes
 * sure the root window reports structure changes, and installs this object as a native event
 * filter. After that, `xembedOwned` asks the X server who owns the selection, and
 * `nativeEventFilter` emits `trayStarted` for each MANAGER message naming it. `m_xcb` stays null
 * when any step fails, which turns the XEmbed half off and keeps the destructor from removing a
 * filter that was never installed.
 */
#include "Quorvel/TrayWatch.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace Quorvel {

namespace {

// Casts the stored `void *` connection back to its xcb type.
xcb_connection_t *x11(void *connection)
{
    return static_cast<xcb_connection_t *>(connection);
}

// Because `only_if_exists` is 0, the server creates the atom if it does not exist. XCB_ATOM_NONE
// comes back only when no reply arrives. Replies are malloc'd by xcb, hence `free`.
xcb_atom_t atom(xcb_connection_t *connection, const QByteArray &name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, 0, uint16_t(name.size()), name.data()),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The X screen the program runs on, as DISPLAY names it (":1.0"; ":1" is screen 0).
int screenNumber()
{
    const QString display = qEnvironmentVariable("DISPLAY");
    const qsizetype colon = display.lastIndexOf(u':');
    const qsizetype dot = display.lastIndexOf(u'.');
    // A dot counts only after the last colon. ":1.2" gives 2, while ":1" and "host.lan:1" give 0.
    return dot > colon ? display.mid(dot + 1).toInt() : 0;
}

} // namespace

TrayWatch::TrayWatch(TrayHost &host, QObject *parent) : QObject(parent), m_host(host)
{
    connect(&m_host, &TrayHost::hostStarted, this, &TrayWatch::trayStarted);
    watchXEmbed();
}

TrayWatch::~TrayWatch()
{
    if (m_xcb)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TrayWatch::available() const
{
    return m_host.hasHost() || xembedOwned();
}

void TrayWatch::watchXEmbed()
{
    // Only the X11 platform: the offscreen one answers for X11 too, without a connection.
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = native ? native->connection() : nullptr;
    if (!connection)
        return;
    // For screen 0 the selection name becomes "_NET_SYSTEM_TRAY_S0".
    m_selection = atom(connection, "_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber()));
    m_manager = atom(connection, "MANAGER");
    if (m_selection == XCB_ATOM_NONE || m_manager == XCB_ATOM_NONE)
        return;
    m_xcb = connection;
    // A tray that takes the selection says so to every client listening for structure changes
    // on the root window (the MANAGER message); Qt listens already, and this makes sure of it.
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Walks to the numbered screen, but stops at the last one so an out-of-range number never runs
    // the iterator past the list.
    for (int index = screenNumber(); index > 0 && screens.rem > 1; --index)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, root),
                                        nullptr),
        &std::free);
    // Each client has its own event mask on a window, and changing it replaces the whole mask. So
    // this ORs in the structure bit, keeping the bits already set, and writes only when the bit is
    // missing.
    if (attributes && !(attributes->your_event_mask & XCB_EVENT_MASK_STRUCTURE_NOTIFY)) {
        const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
}

bool TrayWatch::xembedOwned() const
{
    if (!m_xcb)
        return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
        xcb_get_selection_owner_reply(x11(m_xcb), xcb_get_selection_owner(x11(m_xcb), m_selection),
                                      nullptr),
        &std::free);
    return reply && reply->owner != XCB_WINDOW_NONE;
}

bool TrayWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // Clearing the high bit lets events sent through SendEvent, which is how a tray announces
    // itself, match the client-message type.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *client = static_cast<const xcb_client_message_event_t *>(message);
    // In a MANAGER message, `data32[1]` carries the selection atom, so trays on other screens or
    // for other selections are ignored.
    if (client->type == m_manager && client->format == 32 && client->data.data32[1] == m_selection)
        emit trayStarted();
    // Returns false so Qt still handles every event itself.
    return false;
}

} // namespace Quorvel
