// What a careless system or another user leaves where a program expects one of its files: a
// FIFO, a socket, a folder or a device node; a bound on how long a step may take, kept in a
// child process, so a step that hangs on one of them fails the test instead of hanging the suite;
// a second local user to try the player's files as; and the umask a careless system sets.
#pragma once

#include <grp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

enum class Planted { fifo, socket, folder, device };
inline constexpr Planted k_planted_kinds[] = {Planted::fifo, Planted::socket, Planted::folder,
                                              Planted::device};

inline const char* planted_name(Planted kind)
{
    switch (kind) {
    case Planted::fifo:
        return "FIFO";
    case Planted::socket:
        return "socket";
    case Planted::folder:
        return "folder";
    case Planted::device:
        return "device";
    }
    return "?";
}

// False when it could not be made. Without the right to make a device node, a link to one
// stands in: what opens it meets the device all the same.
inline bool plant(const std::filesystem::path& path, Planted kind)
{
    switch (kind) {
    case Planted::fifo:
        return mkfifo(path.c_str(), 0666) == 0;
    case Planted::socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.string().size() >= sizeof address.sun_path) return false;
        std::strcpy(address.sun_path, path.c_str());
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0) close(fd);
        return bound;
    }
    case Planted::folder:
        return std::filesystem::create_directory(path);
    case Planted::device:
        return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 ||
               symlink("/dev/null", path.c_str()) == 0;
    }
    return false;
}

// Runs the step in a child process: true when it answered true within the time.
template <typename Step> bool finishes_within(Step step, std::chrono::seconds patience)
{
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) _exit(step() ? 0 : 1);
    auto until = std::chrono::steady_clock::now() + patience;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A second local user: an id of its own, which the kernel's access checks treat as a user like any
// other. Only root can become it.
inline constexpr uid_t k_other_user = 64123;

// Runs the step in a child process as the second user: true when it answered true.
template <typename Step> bool as_other_user(Step step)
{
    return finishes_within(
        [&] {
            return setgroups(0, nullptr) == 0 && setgid(k_other_user) == 0 && setuid(k_other_user) == 0 &&
                   step();
        },
        std::chrono::seconds(60));
}

// The process's umask while it lives (programs started meanwhile inherit it).
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : m_saved(umask(mask)) {}
    ~UmaskScope() { umask(m_saved); }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t m_saved;
};
