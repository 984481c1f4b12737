#include "platform/impl/host_folders.h"

#include "platform/impl/seams_internal.h"

#include <fcntl.h>
#include <pwd.h>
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

bool host_folder_is_private(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & 077) == 0;
}

// Through a descriptor of the folder itself, so a link swapped in after the check is never
// changed; a path descriptor, since the folder may be one its owner cannot read.
bool host_folder_make_private(const std::string& path)
{
    int fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool own = fstat(fd, &info) == 0 && info.st_uid == geteuid();
    if (!own) errno = EACCES;
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    bool made = own && ((info.st_mode & 077) == 0 || chmod(self.c_str(), info.st_mode & 0700) == 0);
    int saved_errno = errno;
    close(fd);
    errno = saved_errno;
    return made;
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
