// Memory mappings without a file: POSIX shared memory. A named one lives under a host name of the
// user and the runtime folder (runtime_shared_memory_name); its creator holds a shared lock on it
// for as long as its handle is open, so an object whose creator has ended is recognised as left
// over. Creating, opening and removing names go one at a time under the runtime folder's guard.
#include "platform/impl/runtime_dir.h"
#include "platform/impl/win_mapping.h"
#include "platform/win_file.h"
#include "platform/win_kernel.h"
#include "platform/win_sync.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

namespace {

// A named mapping this process created: the name goes with it.
class CreatedMapping : public MappingObject {
public:
    CreatedMapping(int fd, std::uint64_t size, bool writable, std::string host_name, std::string guard_path)
        : MappingObject(fd, size, writable), m_host_name(std::move(host_name)),
          m_guard_path(std::move(guard_path))
    {
    }
    ~CreatedMapping() override
    {
        RuntimeGuard guard(m_guard_path);
        shm_unlink(m_host_name.c_str());
    }

private:
    std::string m_host_name;
    std::string m_guard_path;
};

HANDLE fail_errno()
{
    return win_fail(win_error_from_errno(errno), HANDLE{});
}

HANDLE add_handle(std::shared_ptr<MappingObject> object, DWORD last_error)
{
    HANDLE handle = handle_add(std::move(object));
    if (handle) SetLastError(last_error);
    return handle;
}

std::uint64_t size_of(int fd)
{
    struct stat info {};
    return fstat(fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

// The memory is committed at once, as the platform commits a mapping's pages when it is
// created: a view can then never fault for want of space.
bool commit(int fd, std::uint64_t size)
{
    if (size > static_cast<std::uint64_t>(INT64_MAX) || ftruncate(fd, static_cast<off_t>(size)) != 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    if (int error = posix_fallocate(fd, 0, static_cast<off_t>(size))) {
        SetLastError(error == ENOSPC ? ERROR_NOT_ENOUGH_MEMORY : win_error_from_errno(error));
        return false;
    }
    return true;
}

// The host name of a mapping name; empty (last error set) when it has none.
std::string host_name_of(const char* name)
{
    if (std::strlen(name) >= MAX_PATH) return win_fail(ERROR_FILENAME_EXCED_RANGE, std::string());
    std::string host = runtime_shared_memory_name(name);
    if (host.empty()) SetLastError(win_error_from_errno(errno));
    return host;
}

std::string guard_path()
{
    return runtime_object_path("guard", "mapping");
}

// What open_live gives for an object under the name that is not this user's alone.
constexpr int k_foreign = -2;

// Anyone may put an object under a name in the host's shared folder first: only one that this
// user owns and nobody else can reach was made by a process of ours.
bool private_to_user(int fd)
{
    struct stat info {};
    return fstat(fd, &info) == 0 && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

// The name is taken as by an object of another kind, and fails the same way.
HANDLE fail_foreign()
{
    return win_fail(ERROR_INVALID_HANDLE, HANDLE{});
}

// The live object of the host name, opened; -1 with errno ENOENT when there is none, k_foreign
// when the object is not ours. One whose creator has ended is removed on the way. Called under
// the guard.
int open_live(const std::string& host, bool writable)
{
    int fd = shm_open(host.c_str(), writable ? O_RDWR : O_RDONLY, 0);
    if (fd < 0) return -1;
    if (!private_to_user(fd)) {
        ::close(fd);
        return k_foreign;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        shm_unlink(host.c_str());
        ::close(fd);
        errno = ENOENT;
        return -1;
    }
    return fd;
}

HANDLE create_unnamed(std::uint64_t size, bool writable)
{
    int fd = memfd_create("kro.mapping", MFD_CLOEXEC);
    if (fd < 0) return fail_errno();
    if (!commit(fd, size)) {
        ::close(fd);
        return nullptr;
    }
    return add_handle(std::make_shared<MappingObject>(fd, size, writable), ERROR_SUCCESS);
}

HANDLE create_named(std::uint64_t size, bool writable, const char* name)
{
    std::string host = host_name_of(name);
    if (host.empty()) return nullptr;
    std::string guard_file = guard_path();
    RuntimeGuard guard(guard_file);
    if (!guard.held()) return fail_errno();
    int live = open_live(host, writable);
    if (live >= 0)
        return add_handle(std::make_shared<MappingObject>(live, size_of(live), writable),
                          ERROR_ALREADY_EXISTS);
    if (live == k_foreign) return fail_foreign();
    if (errno != ENOENT) return fail_errno();

    int fd = shm_open(host.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return fail_errno();
    if (!commit(fd, size)) {
        shm_unlink(host.c_str());
        ::close(fd);
        return nullptr;
    }
    flock(fd, LOCK_SH);
    return add_handle(std::make_shared<CreatedMapping>(fd, size, writable, host, guard_file), ERROR_SUCCESS);
}

} // namespace

HANDLE shared_memory_create(DWORD protect, std::uint64_t size, const char* name)
{
    if ((protect != PAGE_READONLY && protect != PAGE_READWRITE) || size == 0)
        return win_fail(ERROR_INVALID_PARAMETER, HANDLE{});
    const bool writable = protect == PAGE_READWRITE;
    return name ? create_named(size, writable, name) : create_unnamed(size, writable);
}

HANDLE OpenFileMappingA(DWORD access, BOOL inherit_handle, const char* name)
{
    if (inherit_handle) return win_fail(ERROR_NOT_SUPPORTED, HANDLE{});
    if (!name) return win_fail(ERROR_INVALID_PARAMETER, HANDLE{});
    std::string host = host_name_of(name);
    if (host.empty()) return nullptr;
    RuntimeGuard guard(guard_path());
    if (!guard.held()) return fail_errno();
    const bool writable = (access & FILE_MAP_WRITE) != 0;
    int fd = open_live(host, writable);
    if (fd == k_foreign) return fail_foreign();
    if (fd < 0) return fail_errno();
    return add_handle(std::make_shared<MappingObject>(fd, size_of(fd), writable), ERROR_SUCCESS);
}
