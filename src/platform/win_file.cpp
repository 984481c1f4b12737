/*
 * Carries out the platform's file calls on the host's POSIX descriptors. CreateFileA opens a
 * regular file and stores a FileObject in the kernel handle table; it holds the descriptor, the
 * requested access and the flags. Every call that takes a file handle fetches that object back
 * with handle_get. All reads and writes go through transfer, which loops until the whole count
 * moves and fills the request record when one is given. Host errors are turned into the platform's
 * codes, with ENOENT split into file-not-found and path-not-found by looking at the parent folder.
 * Views from MapViewOfFile are recorded with their lengths in g_views under g_view_lock, which
 * UnmapViewOfFile and VirtualQuery read.
 */
#include "platform/win_file.h"

#include "platform/impl/host_folders.h"
#include "platform/impl/host_path.h"
#include "platform/impl/seams_internal.h"
#include "platform/impl/sjis.h"
#include "platform/impl/win_file_time.h"
#include "platform/impl/win_handles.h"
#include "platform/impl/win_mapping.h"
#include "platform/win_kernel.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

// Offsets given to MapViewOfFile must be multiples of this: 0x20000 passes, while 0x18000 fails
// with ERROR_MAPPED_ALIGNMENT.
constexpr std::uint64_t k_map_granularity = 0x10000;

// Owns one open descriptor and closes it in the destructor, so the descriptor lives as long as the
// last shared reference to the object. The access and flags given to CreateFileA stay fixed, and
// transfer and CreateFileMappingA check them on each call.
class FileObject : public HandleObject {
public:
    FileObject(int fd, DWORD access, DWORD flags) : fd(fd), access(access), flags(flags) {}
    ~FileObject() override { ::close(fd); }
    // Decides whether ReadFile and WriteFile require a request record, and whether transfer moves
    // the descriptor's position after a transfer at a record's offset.
    bool overlapped() const { return (flags & FILE_FLAG_OVERLAPPED) != 0; }

    const int fd;
    const DWORD access;
    const DWORD flags;
};

// Guards g_views, which maps each live view's start address to its length. munmap needs the
// length, and VirtualQuery finds the view holding an address by searching the ordered keys.
std::mutex g_view_lock;
std::map<const void*, std::size_t> g_views;

// Maps the current errno to the platform's code through win_fail. Calls that return something
// other than BOOL discard its result with the comma operator.
BOOL fail_errno()
{
    return win_fail(win_error_from_errno(errno));
}

// Joins the record's two 32-bit halves: Offset 0x10 with OffsetHigh 1 gives 0x100000010.
std::uint64_t offset_of(const OVERLAPPED& overlapped)
{
    return (std::uint64_t{overlapped.OffsetHigh} << 32) | overlapped.Offset;
}

// A missing file and a missing folder on its way fail differently on the platform.
DWORD missing_error(const std::string& host)
{
    // For "/a/b.txt" the parent is "/a". A path with no slash, or only a leading one, has no
    // parent to check, so it counts as a missing file.
    std::size_t slash = host.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return ERROR_FILE_NOT_FOUND;
    struct stat info {};
    // If the parent exists and is a folder, only the last part is missing. If the parent is absent
    // or is not a folder, the path itself is broken.
    return stat(host.substr(0, slash).c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? ERROR_FILE_NOT_FOUND
                                                                                    : ERROR_PATH_NOT_FOUND;
}

BOOL fail_path(const std::string& host)
{
    // Only ENOENT is refined; every other errno goes through the generic mapping.
    return errno == ENOENT ? win_fail(missing_error(host)) : fail_errno();
}

int open_flags(DWORD access, DWORD disposition)
{
    // O_CLOEXEC keeps the descriptor from passing into programs started with exec.
    int flags = O_CLOEXEC;
    // Neither GENERIC flag set means read-only, the same as GENERIC_READ alone.
    if ((access & GENERIC_READ) && (access & GENERIC_WRITE))
        flags |= O_RDWR;
    else if (access & GENERIC_WRITE)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    // The disposition adds creation and truncation. A result of -1 marks an unknown disposition,
    // or TRUNCATE_EXISTING without write access; CreateFileA rejects either as
    // ERROR_INVALID_PARAMETER before touching the disk.
    switch (disposition) {
    // With O_CREAT|O_EXCL, open fails with EEXIST on any existing entry at the name, a link
    // included.
    case CREATE_NEW:
        return flags | O_CREAT | O_EXCL | O_NOFOLLOW;
    case CREATE_ALWAYS:
        // O_NOFOLLOW here makes open fail with ELOOP on a link at the name instead of truncating
        // its target.
        return flags | O_CREAT | O_TRUNC | O_NOFOLLOW;
    case OPEN_EXISTING:
        return flags;
    case OPEN_ALWAYS:
        // OPEN_ALWAYS follows a link at the name unless FILE_FLAG_OPEN_REPARSE_POINT adds
        // O_NOFOLLOW.
        return flags | O_CREAT;
    case TRUNCATE_EXISTING:
        return (access & GENERIC_WRITE) ? flags | O_TRUNC : -1;
    default:
        return -1;
    }
}

// Whole transfers: the host may move fewer bytes per call than asked.
ssize_t transfer_at(int fd, void* buffer, std::size_t count, off_t offset, bool writing)
{
    // A negative offset uses read/write at the descriptor's position. Otherwise pread/pwrite run
    // at offset+moved and leave the position alone. Count 100 served as 60 bytes and then 0
    // returns 60.
    std::size_t moved = 0;
    while (moved < count) {
        auto* at = static_cast<char*>(buffer) + moved;
        ssize_t n = writing ? (offset < 0 ? ::write(fd, at, count - moved)
                                          : ::pwrite(fd, at, count - moved, offset + moved))
                            : (offset < 0 ? ::read(fd, at, count - moved)
                                          : ::pread(fd, at, count - moved, offset + moved));
        // An interrupted call has moved nothing and is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        // An error after some bytes moved reports the partial count, and errno still holds the
        // error for the caller.
        if (n < 0) return moved > 0 ? static_cast<ssize_t>(moved) : -1;
        // A zero return means end of file on a read, so the loop stops short.
        if (n == 0) break;
        moved += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(moved);
}

// One synchronous transfer of ReadFile or WriteFile. With a request record the offset is the
// record's; on a plain handle the file pointer then stands after the transfer, as it does there.
BOOL transfer(HANDLE file, void* buffer, DWORD count, DWORD* done, OVERLAPPED* overlapped, bool writing)
{
    // Cleared first so every failure path below reports 0 bytes.
    if (done) *done = 0;
    auto object = handle_get<FileObject>(file);
    if (!object) return FALSE;
    if (!(object->access & (writing ? GENERIC_WRITE : GENERIC_READ))) return win_fail(ERROR_ACCESS_DENIED);
    // An overlapped handle keeps no usable position, so the offset must come from a record.
    if (object->overlapped() && !overlapped) return win_fail(ERROR_INVALID_PARAMETER);
    // -1 tells transfer_at to use the descriptor's position.
    off_t offset = overlapped ? static_cast<off_t>(offset_of(*overlapped)) : -1;
    int saved_errno = 0;
    ssize_t moved = transfer_at(object->fd, buffer, count, offset, writing);
    // errno is saved right after a short transfer, before lseek and the later calls can change it;
    // it is only used on the failure branch below.
    if (moved < static_cast<ssize_t>(count)) saved_errno = errno;
    DWORD bytes = moved > 0 ? static_cast<DWORD>(moved) : 0;
    if (done) *done = bytes;
    if (overlapped) {
        overlapped->InternalHigh = bytes;
        // A plain handle given a record ends with its position after the range moved: offset 4096
        // and 512 bytes leave it at 4608.
        if (!object->overlapped()) lseek(object->fd, offset + bytes, SEEK_SET);
    }
    // A write that fell short with no host error (a zero return) is reported as ENOSPC. A short
    // read without error is a success with fewer bytes.
    if (moved < 0 || (writing && bytes < count)) {
        errno = saved_errno ? saved_errno : ENOSPC;
        if (overlapped) overlapped->Internal = win_error_from_errno(errno);
        return fail_errno();
    }
    // 0 bytes read for a nonzero request means the offset is at or past the end.
    bool end_of_file = !writing && bytes == 0 && count > 0;
    if (overlapped) overlapped->Internal = end_of_file ? ERROR_HANDLE_EOF : ERROR_SUCCESS;
    // Only overlapped handles fail at end of file. A plain handle returns TRUE with *done 0, which
    // is how its callers see the end.
    if (end_of_file && object->overlapped()) return win_fail(ERROR_HANDLE_EOF);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL transfer_ex(HANDLE file, void* buffer, DWORD count, OVERLAPPED* overlapped,
                 LPOVERLAPPED_COMPLETION_ROUTINE routine, bool writing)
{
    // Runs the transfer at once, then calls the routine on the calling thread with the record's
    // status and count before returning.
    if (!overlapped || !routine) return win_fail(ERROR_INVALID_PARAMETER);
    auto object = handle_get<FileObject>(file);
    if (!object) return FALSE;
    // Checked here as well as in transfer, because transfer accepts a record on a plain handle and
    // these calls must not.
    if (!object->overlapped()) return win_fail(ERROR_INVALID_PARAMETER);
    DWORD done = 0;
    // End of file is not a failure here: the routine gets ERROR_HANDLE_EOF in Internal with 0
    // bytes, and the call returns TRUE. Any other failure returns FALSE without calling the
    // routine.
    if (!transfer(file, buffer, count, &done, overlapped, writing) && GetLastError() != ERROR_HANDLE_EOF)
        return FALSE;
    routine(static_cast<DWORD>(overlapped->Internal), done, overlapped);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// A final separator would lead through a link at the name.
std::string folder_host_path(const char* path)
{
    std::string host = host_path_from_windows(path);
    // "/a/b/" becomes "/a/b", while a lone "/" is kept.
    while (host.size() > 1 && host.back() == '/')
        host.pop_back();
    return host;
}

DWORD attributes_of(const struct stat& info)
{
    // Only the owner's write bit decides READONLY: a regular file with mode 0444 reads
    // FILE_ATTRIBUTE_READONLY, and one with 0644 reads FILE_ATTRIBUTE_NORMAL.
    if (S_ISDIR(info.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    if (!S_ISREG(info.st_mode)) return FILE_ATTRIBUTE_DEVICE;
    return (info.st_mode & S_IWUSR) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

} // namespace

HANDLE CreateFileA(const char* path, DWORD access, DWORD, void*, DWORD disposition, DWORD flags, HANDLE)
{
    int open_mode = open_flags(access, disposition);
    if (!path || !*path || open_mode < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // This adds O_NOFOLLOW to every disposition, so a link at the name makes the open fail.
    if (flags & FILE_FLAG_OPEN_REPARSE_POINT) open_mode |= O_NOFOLLOW;
    std::string host = host_path_from_windows(path);
    struct stat before {};
    // Sampled before the open because CREATE_ALWAYS and OPEN_ALWAYS report ERROR_ALREADY_EXISTS on
    // success. stat follows links, so a dangling link counts as absent.
    bool existed = stat(host.c_str(), &before) == 0;
    // host_new_entry_mode supplies the permission bits for a file this open creates.
    int fd = host_open_regular(host, open_mode, host_new_entry_mode(host, false));
    if (fd < 0) {
        // ELOOP comes from O_NOFOLLOW meeting a link; both it and EACCES surface as
        // ERROR_ACCESS_DENIED.
        if (errno == EEXIST)
            SetLastError(ERROR_FILE_EXISTS);
        else if (errno == EACCES || errno == ELOOP)
            SetLastError(ERROR_ACCESS_DENIED);
        else
            fail_path(host);
        return INVALID_HANDLE_VALUE;
    }
    // These are access hints only; a failing posix_fadvise is ignored.
    if (flags & FILE_FLAG_SEQUENTIAL_SCAN) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    if (flags & FILE_FLAG_RANDOM_ACCESS) posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    HANDLE handle = handle_add(std::make_shared<FileObject>(fd, access, flags));
    if (!handle) return INVALID_HANDLE_VALUE; // the object closed the descriptor
    bool reports_existing = disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
    SetLastError(reports_existing && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* done, OVERLAPPED* overlapped)
{
    return transfer(file, buffer, count, done, overlapped, false);
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* done, OVERLAPPED* overlapped)
{
    return transfer(file, const_cast<void*>(buffer), count, done, overlapped, true);
}

BOOL ReadFileEx(HANDLE file, void* buffer, DWORD count, OVERLAPPED* overlapped,
                LPOVERLAPPED_COMPLETION_ROUTINE routine)
{
    return transfer_ex(file, buffer, count, overlapped, routine, false);
}

BOOL WriteFileEx(HANDLE file, const void* buffer, DWORD count, OVERLAPPED* overlapped,
                 LPOVERLAPPED_COMPLETION_ROUTINE routine)
{
    return transfer_ex(file, const_cast<void*>(buffer), count, overlapped, routine, true);
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distance_high, DWORD method)
{
    auto object = handle_get<FileObject>(file);
    if (!object) return INVALID_SET_FILE_POINTER;
    // Without distance_high, the move is the sign-extended 32-bit distance. With it, the two
    // halves form one signed 64-bit move: high -1 and low -10 give -10.
    std::int64_t move = distance_high
                            ? static_cast<std::int64_t>((std::uint64_t(std::uint32_t(*distance_high)) << 32) |
                                                        std::uint32_t(distance))
                            : distance;
    std::int64_t base = 0;
    struct stat info {};
    switch (method) {
    case FILE_BEGIN:
        break;
    case FILE_CURRENT:
        base = lseek(object->fd, 0, SEEK_CUR);
        if (base < 0) return fail_errno(), INVALID_SET_FILE_POINTER;
        break;
    case FILE_END:
        if (fstat(object->fd, &info) != 0) return fail_errno(), INVALID_SET_FILE_POINTER;
        base = info.st_size;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    std::int64_t target = base + move;
    // A 32-bit result may not be 0xFFFFFFFF, since that equals INVALID_SET_FILE_POINTER. A
    // negative target fails before the descriptor moves.
    if (target < 0 || (!distance_high && target > 0xFFFFFFFE)) {
        SetLastError(target < 0 ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (lseek(object->fd, target, SEEK_SET) < 0) return fail_errno(), INVALID_SET_FILE_POINTER;
    // The new position's high half goes back through distance_high.
    if (distance_high) *distance_high = static_cast<LONG>(target >> 32);
    // Success is set explicitly, so a caller with distance_high can tell a low half of 0xFFFFFFFF
    // from a failure.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(target);
}

DWORD GetFileSize(HANDLE file, DWORD* size_high)
{
    auto object = handle_get<FileObject>(file);
    if (!object) return INVALID_FILE_SIZE;
    struct stat info {};
    if (fstat(object->fd, &info) != 0) return fail_errno(), INVALID_FILE_SIZE;
    auto size = static_cast<std::uint64_t>(info.st_size);
    // 0x123456789 bytes returns 0x23456789 with *size_high 1; without size_high, the high half is
    // dropped.
    if (size_high) *size_high = static_cast<DWORD>(size >> 32);
    // Cleared so a size whose low half is 0xFFFFFFFF can be told from INVALID_FILE_SIZE.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

BOOL FlushFileBuffers(HANDLE file)
{
    auto object = handle_get<FileObject>(file);
    if (!object) return FALSE;
    // A handle without write access is refused before any sync.
    if (!(object->access & GENERIC_WRITE)) return win_fail(ERROR_ACCESS_DENIED);
    return host_sync_file(object->fd) ? TRUE : fail_errno();
}

BOOL LockFileEx(HANDLE file, DWORD flags, DWORD, DWORD, DWORD, OVERLAPPED*)
{
    auto object = handle_get<FileObject>(file);
    if (!object) return FALSE;
    int operation = (flags & LOCKFILE_EXCLUSIVE_LOCK) ? LOCK_EX : LOCK_SH;
    if (flags & LOCKFILE_FAIL_IMMEDIATELY) operation |= LOCK_NB;
    int result;
    // flock is repeated while a signal interrupts the wait.
    while ((result = flock(object->fd, operation)) != 0 && errno == EINTR) {
    }
    if (result == 0) return TRUE;
    return errno == EWOULDBLOCK ? win_fail(ERROR_LOCK_VIOLATION) : fail_errno();
}

BOOL CreateDirectoryA(const char* path, void*)
{
    if (!path || !*path) return win_fail(ERROR_PATH_NOT_FOUND);
    std::string host = host_path_from_windows(path);
    if (mkdir(host.c_str(), host_new_entry_mode(host, true)) == 0) return TRUE;
    // ENOENT means a parent folder is missing; an existing name goes through the generic mapping.
    return errno == ENOENT ? win_fail(ERROR_PATH_NOT_FOUND) : fail_errno();
}

BOOL DeleteFileA(const char* path)
{
    if (!path || !*path) return win_fail(ERROR_PATH_NOT_FOUND);
    std::string host = host_path_from_windows(path);
    struct stat info {};
    // lstat lets a link to a folder be deleted as a file, while a real folder is refused.
    if (lstat(host.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return win_fail(ERROR_ACCESS_DENIED);
    return unlink(host.c_str()) == 0 ? TRUE : fail_path(host);
}

BOOL MoveFileExA(const char* existing, const char* destination, DWORD flags)
{
    if (!existing || !destination) return win_fail(ERROR_INVALID_PARAMETER);
    std::string from = host_path_from_windows(existing);
    std::string to = host_path_from_windows(destination);
    struct stat info {};
    // lstat checks the source itself, so a link is moved rather than its target.
    if (lstat(from.c_str(), &info) != 0) return fail_path(from);
    // An existing folder at the destination is refused with ERROR_ACCESS_DENIED even when
    // replacing is allowed. An existing file is refused only without MOVEFILE_REPLACE_EXISTING.
    if (lstat(to.c_str(), &info) == 0 && (S_ISDIR(info.st_mode) || !(flags & MOVEFILE_REPLACE_EXISTING)))
        return win_fail(S_ISDIR(info.st_mode) ? ERROR_ACCESS_DENIED : ERROR_ALREADY_EXISTS);
    // RENAME_NOREPLACE repeats the check atomically, so a file made at the destination between the
    // lstat and the rename is not overwritten.
    unsigned rename_flags = (flags & MOVEFILE_REPLACE_EXISTING) ? 0 : RENAME_NOREPLACE;
    // The source was just found, so a missing entry is blamed on the destination's path.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), rename_flags) != 0)
        return errno == ENOENT ? win_fail(missing_error(to)) : fail_errno();
    // The move is done once renamed: a folder that cannot be opened to sync it (one the user may
    // write but not read) leaves it to the host's own flush rather than undo it.
    if (flags & MOVEFILE_WRITE_THROUGH) host_sync_folder_of(to);
    return TRUE;
}

BOOL folder_make_private(const char* path)
{
    if (!path || !*path) return win_fail(ERROR_PATH_NOT_FOUND);
    std::string host = folder_host_path(path);
    if (host_folder_make_private(host)) return TRUE;
    // Every failure but a missing path becomes ERROR_ACCESS_DENIED.
    return errno == ENOENT ? fail_path(host) : win_fail(ERROR_ACCESS_DENIED);
}

BOOL folder_create_private(const char* path)
{
    if (!path || !*path) return win_fail(ERROR_PATH_NOT_FOUND);
    std::string host = folder_host_path(path);
    if (host_make_private_folder(host)) return TRUE;
    // ENOENT means a parent folder is missing.
    return errno == ENOENT ? win_fail(ERROR_PATH_NOT_FOUND) : fail_errno();
}

BOOL file_is_owned_by_user(HANDLE file)
{
    auto object = handle_get<FileObject>(file);
    if (!object) return FALSE;
    struct stat info {};
    if (fstat(object->fd, &info) != 0) return fail_errno();
    // The comparison uses the effective user id, the one whose rights apply when files are opened
    // and created.
    return info.st_uid == geteuid() ? TRUE : win_fail(ERROR_ACCESS_DENIED);
}

DWORD GetFileAttributesA(const char* path)
{
    if (!path || !*path) return win_fail(ERROR_PATH_NOT_FOUND), INVALID_FILE_ATTRIBUTES;
    std::string host = host_path_from_windows(path);
    struct stat info {};
    // stat follows links, so a link reports its target's attributes and a dangling link fails as
    // missing.
    if (stat(host.c_str(), &info) != 0) return fail_path(host), INVALID_FILE_ATTRIBUTES;
    return attributes_of(info);
}

namespace {

// Copies a host path in the program's form; the platform's rules for a short buffer differ
// per call, so the caller decides what to report then.
bool windows_form(const std::string& host, std::string& out)
{
    auto converted = host_path_to_windows(host);
    if (!converted) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return false;
    }
    out = std::move(*converted);
    return true;
}

} // namespace

DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size)
{
    if (module && module != GetModuleHandleA(nullptr)) return win_fail(ERROR_MOD_NOT_FOUND), 0;
    // When set, g_seam_module_path takes the place of the running executable's path from
    // /proc/self/exe.
    std::string host = g_seam_module_path;
    if (host.empty()) {
        char own[4096];
        ssize_t length = readlink("/proc/self/exe", own, sizeof own - 1);
        if (length < 0) return fail_errno(), 0;
        // readlink does not terminate the text, so the length it returns bounds the copy.
        host.assign(own, static_cast<std::size_t>(length));
    }
    std::string path;
    if (!windows_form(host, path)) return 0;
    // A zero size writes nothing and asks for a larger buffer.
    if (size == 0) return win_fail(ERROR_INSUFFICIENT_BUFFER), 0;
    // A short buffer gets the path cut to size - 1 characters plus the terminator, and the call
    // returns size: a 10-character path in an 8-byte buffer copies 7 characters and returns 8.
    if (path.size() >= size) {
        std::memcpy(buffer, path.data(), size - 1);
        buffer[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}

DWORD GetCurrentDirectoryA(DWORD size, char* buffer)
{
    char host[4096];
    if (!getcwd(host, sizeof host)) return fail_errno(), 0;
    std::string path;
    if (!windows_form(host, path)) return 0;
    // When the buffer is null or too small, the return counts the terminator, as the size needed;
    // on success it does not. A 4-character path returns 5 for size 4 and 4 for size 5.
    if (!buffer || path.size() >= size) return static_cast<DWORD>(path.size() + 1);
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

std::string host_display_path(const char* path)
{
    std::string host = host_path_from_windows(path ? path : "");
    // A relative result is joined to the working folder, and an empty one becomes that folder with
    // a trailing '/'. If getcwd fails, the relative path stays as it is.
    if (!host.starts_with('/')) {
        char folder[4096];
        if (getcwd(folder, sizeof folder)) host = std::string(folder) + (host.empty() ? "/" : "/" + host);
    }
    // A text the program cannot hold stays as the host spells it rather than lose the name.
    std::optional<std::string> own = utf8_to_sjis(host);
    return own ? *own : host;
}

BOOL SetCurrentDirectoryA(const char* path)
{
    if (!path || !*path) return win_fail(ERROR_INVALID_PARAMETER);
    std::string host = host_path_from_windows(path);
    return chdir(host.c_str()) == 0 ? TRUE : fail_path(host);
}

// For a file mapping, this closes the duplicate descriptor made in CreateFileMappingA, so the
// mapping outlives the file's handle.
MappingObject::~MappingObject()
{
    ::close(fd);
}

// Mappings of files are read-only; INVALID_HANDLE_VALUE asks for memory instead of a file.
HANDLE CreateFileMappingA(HANDLE file, void*, DWORD protect, DWORD maximum_size_high, DWORD maximum_size_low,
                          const char* name)
{
    // Memory mappings are passed on whole, with the joined 64-bit size and the name.
    if (file == INVALID_HANDLE_VALUE)
        return shared_memory_create(protect, (std::uint64_t{maximum_size_high} << 32) | maximum_size_low,
                                    name);
    if (protect != PAGE_READONLY || name) return win_fail(ERROR_INVALID_PARAMETER), nullptr;
    auto object = handle_get<FileObject>(file);
    if (!object) return nullptr;
    if (!(object->access & GENERIC_READ)) return win_fail(ERROR_ACCESS_DENIED), nullptr;
    struct stat info {};
    if (fstat(object->fd, &info) != 0) return fail_errno(), nullptr;
    auto file_size = static_cast<std::uint64_t>(info.st_size);
    std::uint64_t size = (std::uint64_t{maximum_size_high} << 32) | maximum_size_low;
    // A zero maximum size means the whole file. For a 5000-byte file, size 0 gives 5000, size 4096
    // gives the first 4096, and size 6000 fails.
    if (size == 0) size = file_size;
    if (size == 0) return win_fail(ERROR_FILE_INVALID), nullptr;
    // A read-only mapping cannot grow the file.
    if (size > file_size) return win_fail(ERROR_NOT_ENOUGH_MEMORY), nullptr;
    // Duplicated so the mapping keeps the file open after its handle is closed; the copy shares
    // the open file description and its access mode.
    int fd = fcntl(object->fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return fail_errno(), nullptr;
    HANDLE handle = handle_add(std::make_shared<MappingObject>(fd, size, false));
    if (handle) SetLastError(ERROR_SUCCESS);
    return handle;
}

void* MapViewOfFile(HANDLE mapping, DWORD access, DWORD offset_high, DWORD offset_low, SIZE_T bytes)
{
    auto object = handle_get<MappingObject>(mapping);
    if (!object) return nullptr;
    // FILE_MAP_ALL_ACCESS holds FILE_MAP_WRITE, which on its own also gives read access.
    const bool write = (access & FILE_MAP_WRITE) != 0;
    // Any access value without FILE_MAP_WRITE must be exactly FILE_MAP_READ.
    if (!write && access != FILE_MAP_READ) return win_fail(ERROR_INVALID_PARAMETER), nullptr;
    if (write && !object->writable) return win_fail(ERROR_ACCESS_DENIED), nullptr;
    std::uint64_t offset = (std::uint64_t{offset_high} << 32) | offset_low;
    // For a mapping of 0x30000 bytes: offset 0x10000 with bytes 0 maps 0x20000, offset 0x30000
    // fails, and 0x28000 bytes from 0x10000 would overrun and fail.
    if (offset % k_map_granularity) return win_fail(ERROR_MAPPED_ALIGNMENT), nullptr;
    if (offset >= object->size) return win_fail(ERROR_ACCESS_DENIED), nullptr;
    if (bytes == 0) bytes = static_cast<SIZE_T>(object->size - offset);
    if (bytes > object->size - offset) return win_fail(ERROR_ACCESS_DENIED), nullptr;
    // MAP_SHARED lets writes through a write view reach the mapped object and every other view of
    // it.
    void* view = mmap(nullptr, bytes, write ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, object->fd,
                      static_cast<off_t>(offset));
    if (view == MAP_FAILED) return fail_errno(), nullptr;
    std::lock_guard lock(g_view_lock);
    // Recorded only after mmap succeeds, so the table holds live views alone.
    g_views[view] = bytes;
    return view;
}

BOOL UnmapViewOfFile(const void* view)
{
    std::lock_guard lock(g_view_lock);
    auto it = g_views.find(view);
    // Only a start address from MapViewOfFile unmaps. An address inside a view, or one already
    // unmapped, fails.
    if (it == g_views.end()) return win_fail(ERROR_INVALID_ADDRESS);
    munmap(const_cast<void*>(it->first), it->second);
    g_views.erase(it);
    return TRUE;
}

SIZE_T VirtualQuery(const void* address, MEMORY_BASIC_INFORMATION* info, SIZE_T size)
{
    if (!info || size < sizeof *info) return win_fail(ERROR_INSUFFICIENT_BUFFER), 0;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::lock_guard lock(g_view_lock);
    // upper_bound finds the first view starting after the address, and the one before it is the
    // only view that could hold it. Views at 0x1000 and 0x9000 with address 0x5000 pick the first.
    auto it = g_views.upper_bound(address);
    if (it == g_views.begin()) return win_fail(ERROR_INVALID_PARAMETER), 0;
    --it;
    const auto start = reinterpret_cast<std::uintptr_t>(it->first);
    // mmap hands out whole pages: the view's last page is readable to its end.
    const std::uintptr_t end = start + (it->second + page - 1) / page * page;
    if (at >= end) return win_fail(ERROR_INVALID_PARAMETER), 0;
    // With 4096-byte pages, a 0x2800-byte view at 0x10000 ends at 0x13000. Address 0x12345 then
    // gives base 0x12000 and RegionSize 0x1000.
    const std::uintptr_t base = at - (at - start) % page;
    *info = MEMORY_BASIC_INFORMATION{};
    info->BaseAddress = reinterpret_cast<void*>(base);
    info->AllocationBase = const_cast<void*>(it->first);
    info->RegionSize = end - base;
    info->State = MEM_COMMIT;
    info->Type = MEM_MAPPED;
    return sizeof *info;
}

// ---- File times ---------------------------------------------------------------------------------

namespace {

constexpr std::int64_t k_ticks_per_second = 10000000;

struct timespec now_realtime()
{
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

// Taken during static initialisation, before main runs, as the process's start time.
const struct timespec g_process_loaded = now_realtime();

// The 64-bit tick count is read as signed, so a time with the top bit set becomes negative.
std::int64_t ticks_of(const FILETIME& time)
{
    return static_cast<std::int64_t>(std::uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime);
}

// The inverse split, low half first to match FILETIME's field order.
FILETIME file_time_of_ticks(std::int64_t ticks)
{
    auto value = static_cast<std::uint64_t>(ticks);
    return {static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

} // namespace

BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* last_access, FILETIME* last_write)
{
    auto object = handle_get<FileObject>(file);
    if (!object) return win_fail(ERROR_INVALID_HANDLE);
    struct stat info {};
    if (fstat(object->fd, &info) != 0) return fail_errno();
    if (creation) *creation = file_time_of(info.st_ctim);
    if (last_access) *last_access = file_time_of(info.st_atim);
    if (last_write) *last_write = file_time_of(info.st_mtim);
    return TRUE;
}

BOOL GetProcessTimes(HANDLE process, FILETIME* creation, FILETIME* exit_time, FILETIME* kernel_time,
                     FILETIME* user_time)
{
    if (process != GetCurrentProcess()) return win_fail(ERROR_INVALID_HANDLE);
    if (creation) *creation = file_time_of(g_process_loaded);
    // Null pointers are skipped; each one given is zeroed.
    for (FILETIME* unkept : {exit_time, kernel_time, user_time})
        if (unkept) *unkept = FILETIME{};
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local)
{
    if (!utc || !local) return win_fail(ERROR_INVALID_PARAMETER);
    std::int64_t ticks = ticks_of(*utc);
    // Whole seconds since 1970 are needed to ask localtime_r for the offset in force at that
    // instant, so summer and winter times each convert with their own.
    auto seconds = static_cast<std::time_t>(ticks / k_ticks_per_second -
                                            static_cast<std::int64_t>(FILE_TIME_SECONDS_1601_TO_1970));
    struct tm parts {};
    if (!localtime_r(&seconds, &parts)) return win_fail(ERROR_INVALID_PARAMETER);
    *local = file_time_of_ticks(ticks + parts.tm_gmtoff * k_ticks_per_second);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* time, SYSTEMTIME* system)
{
    // A set top bit would make ticks_of negative, so such times are refused before conversion.
    if (!time || !system || (time->dwHighDateTime & 0x80000000u)) return win_fail(ERROR_INVALID_PARAMETER);
    std::int64_t ticks = ticks_of(*time);
    auto seconds = static_cast<std::time_t>(ticks / k_ticks_per_second -
                                            static_cast<std::int64_t>(FILE_TIME_SECONDS_1601_TO_1970));
    struct tm parts {};
    if (!gmtime_r(&seconds, &parts)) return win_fail(ERROR_INVALID_PARAMETER);
    *system = {
        static_cast<WORD>(parts.tm_year + 1900), static_cast<WORD>(parts.tm_mon + 1),
        static_cast<WORD>(parts.tm_wday),        static_cast<WORD>(parts.tm_mday),
        static_cast<WORD>(parts.tm_hour),        static_cast<WORD>(parts.tm_min),
        static_cast<WORD>(parts.tm_sec),         static_cast<WORD>(ticks % k_ticks_per_second / 10000)};
    return TRUE;
}
