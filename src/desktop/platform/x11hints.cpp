#include "x11hints.h"

#include <QGuiApplication>
#include <QWidget>

#ifdef ZECHBOLD_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace zb::desktop {

#ifdef ZECHBOLD_HAVE_XCB
namespace {

xcb_atom_t atomNamed(xcb_connection_t *connection, const char *name)
{
    const auto cookie
        = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

void keepOutOfTaskBar(QWidget &window)
{
    // Only the xcb platform talks to a window manager; the offscreen one
    // may still answer as an X11 application, without a connection.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    // Set before the window is mapped; Qt keeps states it finds there when
    // it adds its own.
    const xcb_atom_t states[] = { atomNamed(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
        atomNamed(connection, "_NET_WM_STATE_SKIP_PAGER") };
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
        static_cast<xcb_window_t>(window.winId()), atomNamed(connection, "_NET_WM_STATE"),
        XCB_ATOM_ATOM, 32, 2, states);
    xcb_flush(connection);
}
#else
void keepOutOfTaskBar(QWidget &)
{ }
#endif

} // namespace zb::desktop
