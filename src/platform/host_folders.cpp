#include "platform/impl/host_folders.h"

#include "platform/impl/seams_internal.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

std::string parent_of(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// A path descriptor cannot be changed through itself; its name in /proc can.
bool chmod_by_descriptor(int fd, mode_t mode)
{
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    return chmod(self.c_str(), mode) == 0;
}

} // namespace

std::optional<std::string> host_home_folder()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home);
    if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_dir) return std::string(entry->pw_dir);
    return std::nullopt;
}

std::optional<std::string> host_xdg_folder(const char* variable, const char* below_home)
{
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return std::string(value);
    auto home = host_home_folder();
    if (!home) return std::nullopt;
    return *home + below_home;
}

std::optional<std::string> host_data_home()
{
    return host_xdg_folder("XDG_DATA_HOME", "/.local/share");
}

// Through the link, if it is one: what decides is the folder that entries are made in.
bool host_folder_is_private(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & 077) == 0;
}

// Through a descriptor of the folder itself, so a link swapped in after the check is never
// changed; a path descriptor, since the folder may be one its owner cannot read. The player's own
// link (saves moved to another disk) is followed, but only to a folder that is theirs and that
// nobody else may write: another user could otherwise swap what it holds.
bool host_folder_make_private(const std::string& path)
{
    struct stat link {};
    if (lstat(path.c_str(), &link) != 0) return false;
    const bool through_link = S_ISLNK(link.st_mode);
    if (through_link && link.st_uid != geteuid()) {
        errno = EACCES;
        return false;
    }
    int fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC | (through_link ? 0 : O_NOFOLLOW));
    if (fd < 0) return false;
    struct stat info {};
    bool own = fstat(fd, &info) == 0 && info.st_uid == geteuid() && !(through_link && (info.st_mode & 022));
    if (!own) errno = EACCES;
    bool made = own && ((info.st_mode & 077) == 0 || chmod_by_descriptor(fd, info.st_mode & 0700));
    int saved_errno = errno;
    close(fd);
    errno = saved_errno;
    return made;
}

bool host_make_private_folder(const std::string& path)
{
    if (mkdir(path.c_str(), 0700) == 0) return true;
    struct stat info {};
    if (errno != EEXIST || stat(path.c_str(), &info) != 0) return false;
    if (!S_ISDIR(info.st_mode)) errno = ENOTDIR;
    return S_ISDIR(info.st_mode);
}

mode_t host_new_entry_mode(const std::string& path, bool folder)
{
    if (host_folder_is_private(parent_of(path))) return folder ? 0700 : 0600;
    return folder ? 0777 : 0666;
}

void host_sync_folder_of(const std::string& path)
{
    std::string folder = parent_of(path);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = fd >= 0 && fsync(fd) == 0;
    if (fd >= 0) close(fd);
    if (g_seam_folder_synced) g_seam_folder_synced(folder, synced);
}

int host_open_regular(const std::string& path, int flags, mode_t mode)
{
    int fd = open(path.c_str(), flags | O_NONBLOCK, mode);
    if (fd < 0) {
        if (errno == ENXIO) errno = EACCES;
        return -1;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

bool host_lock_new_file(int fd)
{
    int result;
    while ((result = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    return result == 0;
}

bool host_sync_file(int fd)
{
    if (g_seam_file_sync) g_seam_file_sync();
    return fsync(fd) == 0;
}

bool host_file_is_held(int folder_fd, const char* name)
{
    int fd = openat(folder_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool held = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) != 0 &&
                errno == EWOULDBLOCK;
    close(fd);
    return held;
}
