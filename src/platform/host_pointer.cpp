// Kept apart from the rest of the window layer: the X11 headers' names (Window, Bool, None)
// collide with the stand-in's.
#include "platform/impl/host_pointer.h"

#include <SDL.h>
#include <SDL_syswm.h>

bool host_left_button_held([[maybe_unused]] SDL_Window* host)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(host, &info) && info.subsystem == SDL_SYSWM_X11) {
        ::Window root = 0, child = 0;
        int root_x = 0, root_y = 0, x = 0, y = 0;
        unsigned int mask = 0;
        if (XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child, &root_x, &root_y, &x, &y,
                          &mask))
            return (mask & Button1Mask) != 0;
    }
#endif
    return true;
}
