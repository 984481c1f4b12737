// An X server of a test's own (Xvfb, no window manager), for tests that run a helper on a real X
// display, and a window manager that decorates windows, for tests that run under one.
#pragma once

#include "temp_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

// An X server of its own without a window manager, for as long as the object lives.
class XServer {
public:
    XServer()
    {
        int ready[2];
        if (pipe(ready) != 0) return;
        std::string ready_fd = std::to_string(ready[1]);
        const char* argv[] = {"Xvfb",      "-displayfd", ready_fd.c_str(), "-screen", "0", "1280x1024x24",
                              "-nolisten", "tcp",        nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, ready[0]);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        m_spawn_error = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        // The server writes its display number once it takes connections; nothing when it fails.
        char digit;
        while (m_spawn_error == 0 && read(ready[0], &digit, 1) == 1 && digit != '\n')
            m_display += digit;
        close(ready[0]);
    }
    ~XServer()
    {
        if (m_spawn_error != 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool installed() const { return m_spawn_error != ENOENT; }
    std::string display() const { return m_display.empty() ? "" : ":" + m_display; }

private:
    pid_t m_pid = 0;
    int m_spawn_error = ENOENT;
    std::string m_display;
};

// openbox on the display, framing and decorating every window mapped there, for as long as the
// object lives. It is ready once it has taken the screen over: it then runs the start-up command,
// which leaves a mark in a folder of the test's own.
class WindowManager {
public:
    explicit WindowManager(const std::string& display)
    {
        const std::filesystem::path ready = m_folder.path() / "ready";
        const std::string startup = "touch " + ready.string();
        const char* argv[] = {"openbox", "--sm-disable", "--startup", startup.c_str(), nullptr};
        std::vector<std::string> variables;
        for (char** variable = environ; *variable; ++variable)
            if (std::string_view(*variable).substr(0, 8) != "DISPLAY=") variables.emplace_back(*variable);
        variables.push_back("DISPLAY=" + display);
        std::vector<char*> env;
        for (std::string& variable : variables)
            env.push_back(variable.data());
        env.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        m_spawn_error =
            posix_spawnp(&m_pid, "openbox", &actions, nullptr, const_cast<char**>(argv), env.data());
        posix_spawn_file_actions_destroy(&actions);
        // A generous wait: a loaded machine starts it slowly, and a manager that never gets ready
        // fails the test rather than hanging it.
        for (int wait = 0; wait < 1000 && m_spawn_error == 0 && !std::filesystem::exists(ready); ++wait)
            usleep(20000);
        m_ready = m_spawn_error == 0 && std::filesystem::exists(ready);
    }
    ~WindowManager()
    {
        if (m_spawn_error != 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool installed() const { return m_spawn_error != ENOENT; }
    bool ready() const { return m_ready; }

private:
    TempFolder m_folder;
    pid_t m_pid = 0;
    int m_spawn_error = ENOENT;
    bool m_ready = false;
};
