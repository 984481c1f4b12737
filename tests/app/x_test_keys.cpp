/*
 * Opens a connection to the X display named by the environment, checks for the XTest extension,
 * finds the game window's X11 id through SDL, waits for it to be mapped and gives it focus. ready
 * turns true only when every constructor step succeeds; key then fakes presses by keysym name on
 * that connection.
 */
#include "x_test_keys.h"

#include "platform/impl/win_window_sdl.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

struct XTestKeys::Connection {
    Display* display = nullptr;
    bool ready = false;
};

XTestKeys::XTestKeys(HWND game_window) : m_connection(std::make_unique<Connection>())
{
    Connection& c = *m_connection;
    c.display = XOpenDisplay(nullptr);
    if (!c.display) return;
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(c.display, &event_base, &error_base, &major, &minor)) return;
    SDL_Window* host = window_sdl(game_window);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!host || !SDL_GetWindowWMInfo(host, &info) || info.subsystem != SDL_SYSWM_X11) return;
    // The focus goes only to a window the server shows.
    const Window window = info.info.x11.window;
    XWindowAttributes attributes{};
    // Polls up to 500 times, 10 ms apart, so about five seconds.
    for (int wait = 0; wait < 500; ++wait) {
        if (XGetWindowAttributes(c.display, window, &attributes) && attributes.map_state == IsViewable) break;
        usleep(10000);
    }
    if (attributes.map_state != IsViewable) return;
    XSetInputFocus(c.display, window, RevertToParent, CurrentTime);
    // XSync waits for the server to handle the focus request before ready is set.
    XSync(c.display, False);
    c.ready = true;
}

XTestKeys::~XTestKeys()
{
    // The display can be open even when a later constructor check failed, so it is closed whenever
    // set.
    if (m_connection->display) XCloseDisplay(m_connection->display);
}

bool XTestKeys::ready() const
{
    return m_connection->ready;
}

void XTestKeys::key(const char* name, bool down)
{
    Display* display = m_connection->display;
    // The name becomes a keysym, then the keycode this server's keyboard map gives it.
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(name));
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    // XFlush sends the queued event without waiting for a reply.
    XFlush(display);
}
