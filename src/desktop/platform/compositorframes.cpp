#include "compositorframes.h"

#include <QGuiApplication>

#include <optional>

#ifdef ZECHBOLD_HAVE_WAYLAND
#include <wayland-client.h>

#include <cstring>
#endif

namespace zb::desktop {

namespace {

std::optional<bool> &answer()
{
    static std::optional<bool> drawn;
    return drawn;
}

#ifdef ZECHBOLD_HAVE_WAYLAND
// Whether the compositor announces the interface through which a program
// asks it to draw the frame. Asked on a short connection of its own, which
// leaves Qt's untouched; an answer takes one round trip.
bool compositorOffersDecorations()
{
    // Qt is connected already. A compositor that handed the game a socket
    // of its own (WAYLAND_SOCKET, which Qt has taken) may have no name to
    // reach it by: then the game's title bar is the one that is right.
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return false;
    bool offered = false;
    static const wl_registry_listener listener {
        [](void *data, wl_registry *, uint32_t, const char *interface, uint32_t) {
            if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0)
                *static_cast<bool *>(data) = true;
        },
        [](void *, wl_registry *, uint32_t) {},
    };
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &offered);
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return offered;
}
#endif

} // namespace

bool compositorDrawsTitleBars()
{
    if (!answer()) {
        const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
#ifdef ZECHBOLD_HAVE_WAYLAND
        answer() = !wayland || compositorOffersDecorations();
#else
        // Unasked, the game's own title bar is the one that is right
        // everywhere.
        answer() = !wayland;
#endif
    }
    return *answer();
}

void assumeCompositorDrawsTitleBars(bool draws)
{
    answer() = draws;
}

} // namespace zb::desktop
