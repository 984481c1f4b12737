// Keys pressed through an X server's test extension, as the keyboard of a player at that server
// would press them, into the window of this process's game. Kept apart from the tests that use it:
// the X11 headers' names (None, Bool, Status) would clash with theirs.
#pragma once

#include "platform/win_types.h"

#include <memory>

class XTestKeys {
public:
    // Connects to the server of DISPLAY and gives the keyboard focus to the game's window.
    explicit XTestKeys(HWND game_window);
    ~XTestKeys();
    XTestKeys(const XTestKeys&) = delete;
    XTestKeys& operator=(const XTestKeys&) = delete;

    // Whether the server took the connection, has the test extension and the window is there.
    bool ready() const;
    // A key by its X key name ("Down", "Escape", "z"), down or up, sent at once. After the
    // constructor, one thread at a time uses the connection.
    void key(const char* name, bool down);

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};
