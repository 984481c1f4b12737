#include "core/file.h"

#include "core/errors.h"
#include "core/sys.h"
#include "core/userdir.h"
#include "platform/win_kernel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <random>
#include <string>
#include <string_view>

std::uint32_t g_file_io_throttle = 0;

namespace {

// The sibling a whole-file write goes to until it is complete: the target's name, the tag and a
// random suffix. Letters of one case only, since names are matched in any case.
constexpr char k_pending_tag[] = ".tmp~";
constexpr char k_pending_letters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::size_t k_pending_random = 6;
static_assert(File::PENDING_SIZE >= MAX_PATH + sizeof k_pending_tag + k_pending_random);
// Names already taken are passed over; this many in a row means something else is wrong.
constexpr int k_pending_tries = 100;

// One overlapped transfer; the completion routine finds the record through its first member.
struct FileRequest {
    OVERLAPPED overlapped;
    DWORD error;
    DWORD bytes;
    bool complete;
};

void file_request_done(DWORD error, DWORD bytes, OVERLAPPED* overlapped)
{
    auto* request = reinterpret_cast<FileRequest*>(overlapped);
    request->error = error == ERROR_HANDLE_EOF ? ERROR_SUCCESS : error;
    request->bytes = error == ERROR_HANDLE_EOF ? 0 : bytes;
    request->complete = true;
}

void pending_name(const char* path, char (&out)[File::PENDING_SIZE])
{
    std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof k_pending_letters - 2);
    char suffix[k_pending_random + 1] = {};
    for (std::size_t i = 0; i < k_pending_random; ++i)
        suffix[i] = k_pending_letters[pick(device)];
    std::snprintf(out, sizeof out, "%s%s%s", path, k_pending_tag, suffix);
}

// A temporary of this module's writes, or of the single fixed name earlier writes used.
bool is_pending_suffix(std::string_view suffix)
{
    return suffix.empty() ||
           (suffix.size() == k_pending_random && suffix.find_first_not_of(k_pending_letters) == suffix.npos);
}

std::uint64_t ticks_of(const FILETIME& time)
{
    return std::uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime;
}

// Only a plain file is opened (a link swapped in is not followed), and nothing is waited for.
bool is_held(const std::string& path)
{
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    bool held = !file_try_lock(handle);
    CloseHandle(handle);
    return held;
}

// A write never makes a link or anything but a plain file, so a link is always planted and goes.
// A plain file goes when it was last written before this program started and no writer holds
// it: a live write keeps its temporary locked from its making to its rename, however long its
// last sync takes, and the age keeps a temporary that was made a moment ago and is not locked yet.
bool is_stale(const WIN32_FIND_DATAA& found, std::uint64_t started, const std::string& path)
{
    if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return true;
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return false;
    return ticks_of(found.ftLastWriteTime) < started && !is_held(path);
}

bool is_folder(const char* path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

File::~File()
{
    if (m_target[0] && std::uncaught_exceptions() > m_exceptions_at_open) m_write_failed = true;
    Close();
}

HRESULT File::Open(const char* path, DWORD access, DWORD share, DWORD disposition, DWORD flags)
{
    if (g_os_generation >= OS_GENERATION_NT5) flags |= FILE_FLAG_OVERLAPPED;
    HANDLE handle = CreateFileA(path, access, share, nullptr, disposition, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return ERR_OPEN_FILE;
    m_handle = handle;
    m_flags = flags;
    m_position = 0;
    m_size = 0;
    return S_OK;
}

// The temporary is locked from its making to its rename, so that a start's clean-up, of this
// program or another, knows the write is alive however long it takes.
HRESULT File::OpenPending(const char* path, DWORD flags)
{
    for (int tries = 0; tries < k_pending_tries; ++tries) {
        pending_name(path, m_pending);
        HRESULT result = Open(m_pending, GENERIC_WRITE, 0, CREATE_NEW, flags);
        if (FAILED(result) && GetLastError() == ERROR_FILE_EXISTS) continue;
        if (FAILED(result) || file_lock(m_handle)) return result;
        CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
        DeleteFileA(m_pending);
        return ERR_OPEN_FILE;
    }
    return ERR_OPEN_FILE;
}

HRESULT File::OpenWrite(const char* path, DWORD flags)
{
    Close();
    if (std::strlen(path) >= MAX_PATH || is_folder(path)) return ERR_OPEN_FILE;
    HRESULT result = OpenPending(path, flags);
    if (FAILED(result)) {
        path_create_dirs(path, true);
        result = OpenPending(path, flags);
    }
    if (FAILED(result)) return result;
    std::snprintf(m_target, sizeof m_target, "%s", path);
    m_write_failed = false;
    m_exceptions_at_open = std::uncaught_exceptions();
    return S_OK;
}

HRESULT File::OpenRead(const char* path, DWORD flags)
{
    Close();
    HRESULT result = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, flags);
    if (SUCCEEDED(result) && IsOverlapped()) m_size = GetFileSize(m_handle, nullptr);
    return result;
}

HRESULT File::OpenUpdate(const char* path, DWORD flags)
{
    Close();
    return Open(path, GENERIC_WRITE, 0, OPEN_EXISTING, flags);
}

// The old file is replaced only by a complete, flushed new one; anything less is dropped.
HRESULT File::CommitWhole()
{
    bool complete = !m_write_failed && FlushFileBuffers(m_handle) &&
                    MoveFileExA(m_pending, m_target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!complete) DeleteFileA(m_pending);
    CloseHandle(m_handle);
    return complete ? S_OK : ERR_WRITE_FILE;
}

HRESULT File::Close()
{
    if (!IsOpen()) return S_OK;
    HRESULT result = S_OK;
    if (m_target[0])
        result = CommitWhole();
    else
        CloseHandle(m_handle);
    m_handle = INVALID_HANDLE_VALUE;
    m_flags = 0;
    m_position = 0;
    m_size = 0;
    m_target[0] = '\0';
    m_write_failed = false;
    return result;
}

HRESULT File::Seek(LONG distance, DWORD method)
{
    if (!IsOverlapped())
        return SetFilePointer(m_handle, distance, nullptr, method) == INVALID_SET_FILE_POINTER ? ERR_SEEK_FILE
                                                                                               : S_OK;
    switch (method) {
    case FILE_BEGIN:
        m_position = static_cast<std::uint32_t>(distance);
        return S_OK;
    case FILE_CURRENT:
        m_position += static_cast<std::uint32_t>(distance);
        return S_OK;
    case FILE_END: {
        DWORD size = GetFileSize(m_handle, nullptr);
        if (size == INVALID_FILE_SIZE) return ERR_SEEK_FILE;
        m_position = size - static_cast<std::uint32_t>(distance);
        return S_OK;
    }
    default:
        return ERR_SEEK_FILE;
    }
}

HRESULT File::Transfer(void* buffer, DWORD count, DWORD* done, bool writing)
{
    if (done) *done = 0;
    if (count == 0) return S_OK;
    DWORD bytes = 0;
    HRESULT result = file_transfer(m_handle, m_flags, m_position, buffer, count, writing, bytes);
    if (done) *done = bytes;
    // The overlapped path keeps its own position and relies on its wait instead of the pause.
    if (IsOverlapped())
        m_position += bytes;
    else if (SUCCEEDED(result))
        file_io_throttle(g_file_io_throttle, bytes);
    return result;
}

HRESULT File::Read(void* buffer, DWORD count, DWORD* done)
{
    if (IsOverlapped()) count = m_position < m_size ? std::min<DWORD>(count, m_size - m_position) : 0;
    return Transfer(buffer, count, done, false);
}

HRESULT File::Write(const void* buffer, DWORD count, DWORD* done)
{
    HRESULT result = Transfer(const_cast<void*>(buffer), count, done, true);
    // A whole-file write with a gap in it must never replace the old file.
    if (FAILED(result)) m_write_failed = true;
    return result;
}

HRESULT File::Flush()
{
    if (!IsOpen() || !FlushFileBuffers(m_handle)) return E_FAIL;
    return S_OK;
}

// Reads and writes share their shape; `writing` picks the calls and the failure code.
HRESULT file_transfer(HANDLE handle, DWORD flags, std::uint32_t offset, void* buffer, DWORD count,
                      bool writing, DWORD& done)
{
    const HRESULT failure = writing ? ERR_WRITE_FILE : ERR_READ_FILE;
    done = 0;
    if (!(flags & FILE_FLAG_OVERLAPPED)) {
        BOOL ok = writing ? WriteFile(handle, buffer, count, &done, nullptr)
                          : ReadFile(handle, buffer, count, &done, nullptr);
        return ok ? S_OK : failure;
    }
    FileRequest request{};
    request.overlapped.Offset = offset;
    BOOL started = writing ? WriteFileEx(handle, buffer, count, &request.overlapped, file_request_done)
                           : ReadFileEx(handle, buffer, count, &request.overlapped, file_request_done);
    if (!started) return failure;
    while (!request.complete)
        SleepEx(INFINITE, TRUE);
    done = request.bytes;
    return request.error == ERROR_SUCCESS ? S_OK : failure;
}

void file_io_throttle(std::uint32_t& counter, std::uint32_t bytes)
{
    counter += bytes;
    if (counter <= FILE_IO_THROTTLE_LIMIT) return;
    SleepEx(1, TRUE);
    counter = 0;
}

bool file_lock(HANDLE handle)
{
    OVERLAPPED whole{};
    return LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole);
}

bool file_try_lock(HANDLE handle)
{
    OVERLAPPED whole{};
    return LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                      &whole);
}

void file_remove_leftovers(const char* folder, std::span<const char* const> names)
{
    FILETIME created{}, unused{};
    if (!GetProcessTimes(GetCurrentProcess(), &created, &unused, &unused, &unused)) return;
    const std::uint64_t started = ticks_of(created);
    for (const char* name : names) {
        std::string pattern = std::string(folder) + name + k_pending_tag + "*";
        WIN32_FIND_DATAA found{};
        HANDLE search = FindFirstFileA(pattern.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) continue;
        do {
            std::string_view entry = found.cFileName;
            std::size_t tag = entry.rfind(k_pending_tag);
            std::string path = std::string(folder) + found.cFileName;
            if (tag != std::string_view::npos &&
                is_pending_suffix(entry.substr(tag + sizeof k_pending_tag - 1)) &&
                is_stale(found, started, path))
                DeleteFileA(path.c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
}

std::string file_unwritten_text(const char* path, HRESULT result)
{
    char text[128];
    err_hresult_text(result, nullptr, text, sizeof text);
    return host_display_path(path) + ": not written: " + text;
}

void file_report_unwritten(const char* path, HRESULT result)
{
    std::fprintf(stderr, "%s\n", file_unwritten_text(path, result).c_str());
}

HRESULT file_read_whole(const char* path, std::vector<std::uint8_t>& out)
{
    out.clear();
    File file;
    if (FAILED(file.OpenRead(path, FILE_FLAG_SEQUENTIAL_SCAN))) return ERR_OPEN_FILE;
    if (FAILED(file_read_to_end(file, out))) {
        out.clear();
        return ERR_READ_FILE;
    }
    return S_OK;
}
