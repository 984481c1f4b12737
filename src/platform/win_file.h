// File services of the platform, as the game calls them. Paths are the program's own:
// Shift-JIS, '\' or '/', any case; platform/impl/host_path.h maps them onto the disk. Handles
// come from the kernel's handle table and are closed with CloseHandle.
#pragma once

#include "platform/win_error.h"
#include "platform/win_kernel.h" // PAGE_READWRITE
#include "platform/win_types.h"

#include <string>

constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;

constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_DEVICE = 0x40; // neither a file nor a folder: a FIFO, socket or device
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400; // a symbolic link
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000;
constexpr DWORD FILE_FLAG_RANDOM_ACCESS = 0x10000000;
constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000;
constexpr DWORD FILE_FLAG_OPEN_REPARSE_POINT = 0x00200000; // a link at the name is not followed

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

constexpr DWORD MAXDWORD = 0xFFFFFFFF;
constexpr DWORD LOCKFILE_FAIL_IMMEDIATELY = 0x1;
constexpr DWORD LOCKFILE_EXCLUSIVE_LOCK = 0x2;

// The request record of an overlapped transfer: the file offset goes in, the status
// (Internal) and the byte count (InternalHigh) come out.
struct OVERLAPPED {
    std::uintptr_t Internal;
    std::uintptr_t InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};
using LPOVERLAPPED_COMPLETION_ROUTINE = void (*)(DWORD error, DWORD bytes, OVERLAPPED* overlapped);

// Share modes are accepted and not enforced: the host has no mandatory file locks. CREATE_NEW and
// CREATE_ALWAYS never write through a symbolic link: one at the name fails the call (CREATE_NEW
// with ERROR_FILE_EXISTS, CREATE_ALWAYS with ERROR_ACCESS_DENIED) and its target stays as it was;
// with FILE_FLAG_OPEN_REPARSE_POINT no disposition follows one (ERROR_ACCESS_DENIED). Only
// regular files open: a FIFO, socket or device fails with ERROR_ACCESS_DENIED at once, never
// waiting for a peer. A file made in a folder that is the user's alone (as the private folders
// of folder_make_private are) is the user's alone too, as the platform's inherited access lists
// make it; folders made there likewise.
HANDLE CreateFileA(const char* path, DWORD access, DWORD share, void* security, DWORD disposition,
                   DWORD flags, HANDLE template_file);

// On a handle opened with FILE_FLAG_OVERLAPPED the record is required and gives the offset;
// the transfer completes before the call returns.
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* done, OVERLAPPED* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* done, OVERLAPPED* overlapped);

// Overlapped transfers at the record's offset. The transfer completes and its routine runs
// before the call returns, so a caller that waits alertably only while its request is still
// pending never waits. A read at or past the end delivers ERROR_HANDLE_EOF with 0 bytes.
BOOL ReadFileEx(HANDLE file, void* buffer, DWORD count, OVERLAPPED* overlapped,
                LPOVERLAPPED_COMPLETION_ROUTINE routine);
BOOL WriteFileEx(HANDLE file, const void* buffer, DWORD count, OVERLAPPED* overlapped,
                 LPOVERLAPPED_COMPLETION_ROUTINE routine);

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distance_high, DWORD method);
DWORD GetFileSize(HANDLE file, DWORD* size_high);
BOOL FlushFileBuffers(HANDLE file);

// Locks are advisory on the host and cover the whole file whatever range is asked; they last until
// the handle that took them is closed. A lock another handle holds makes the call wait, or with
// LOCKFILE_FAIL_IMMEDIATELY fail at once with ERROR_LOCK_VIOLATION. The record is not used.
BOOL LockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD bytes_low, DWORD bytes_high,
                OVERLAPPED* overlapped);

BOOL CreateDirectoryA(const char* path, void* security);
// Stands in for the access list of a folder the program keeps to the user alone (the user's
// own profile folders on the platform): an existing folder that the running user owns is narrowed
// so nobody else may reach it. The user's own link is followed to a folder of theirs that nobody
// else may write. A file, a folder of another owner, another's link or a link to a folder others
// may write fails with ERROR_ACCESS_DENIED and stays as it was; a missing one with the path's error.
BOOL folder_make_private(const char* path);
// Stands in for CreateDirectoryA with an access list for the running user alone: the folder is
// made so that nobody else may reach it, whatever the umask. An existing folder (or the user's
// link to one) is left as it is and counts as made.
BOOL folder_create_private(const char* path);
// Stands in for the owner of a file's security descriptor: TRUE when the open file belongs to
// the running user.
BOOL file_is_owned_by_user(HANDLE file);
BOOL DeleteFileA(const char* path);
// The destination is matched case-insensitively like any path, so an existing file is
// replaced under its own name rather than joined by a second spelling. With
// MOVEFILE_WRITE_THROUGH the call returns once the move is on the disk, as far as the host lets
// the folder be flushed: a folder that cannot be read to flush it does not undo a move that was made.
BOOL MoveFileExA(const char* existing, const char* destination, DWORD flags);
DWORD GetFileAttributesA(const char* path);

// Host paths reach the program in the same form (backslashes, Shift-JIS); a path that
// Shift-JIS cannot express fails with ERROR_NO_UNICODE_TRANSLATION.
// Only the program's own module (null or GetModuleHandleA(nullptr)) has a file name here.
DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size);
DWORD GetCurrentDirectoryA(DWORD size, char* buffer);
BOOL SetCurrentDirectoryA(const char* path);
// Stands in for the path as the system's own file windows show it to the user: the host path a
// program path is mapped onto, as the user writes it in a shell: absolute, with '/', each part
// in the case found on the disk, in the program's encoding ("user\bob\" in /opt/kro reads
// "/opt/kro/user/bob/"). Messages name files and folders this way.
std::string host_display_path(const char* path);

// Folder listings. The pattern's last part is matched without regard to ASCII case, '*' any
// run of characters and '?' one ("*" and "*.*" list everything). "." and ".." come first, then
// the folder's entries sorted by name without regard to ASCII case, as the platform's own file
// system lists them. A symbolic link is marked FILE_ATTRIBUTE_REPARSE_POINT, with
// FILE_ATTRIBUTE_DIRECTORY when it leads to a folder; size and time are its target's. A FIFO,
// socket or device (or a link to one) is marked FILE_ATTRIBUTE_DEVICE.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime; // 100-ns steps since 1601-01-01
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    char cFileName[MAX_PATH];
    char cAlternateFileName[14];
};
// INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND when nothing matches, ERROR_PATH_NOT_FOUND when
// the folder is missing.
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data);
// FALSE with ERROR_NO_MORE_FILES after the last entry.
BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE find);

// Memory-mapped files (read-only views of a whole file or of a range of it) and shared memory.
constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD FILE_MAP_WRITE = 0x2; // reading included
constexpr DWORD FILE_MAP_READ = 0x4;
constexpr DWORD FILE_MAP_ALL_ACCESS = 0xF001F;
// A file's mapping is PAGE_READONLY without a name. An empty file cannot be mapped
// (ERROR_FILE_INVALID). The mapping stays valid after the file's handle is closed.
// On INVALID_HANDLE_VALUE the mapping is memory of the given size (not 0), PAGE_READONLY or
// PAGE_READWRITE. A named one is shared by every process of the user that runs with the same
// runtime folder, and nobody else: when a live one of that name exists, its handle is returned
// with ERROR_ALREADY_EXISTS and its own size; one left by a process that ended is replaced; one
// that is not the user's alone (another owner, or group or other access) is never used: the
// name counts as taken by another kind of object (ERROR_INVALID_HANDLE), also for
// OpenFileMappingA. The
// name goes when the creating handle is closed; views mapped anywhere stay valid until unmapped.
HANDLE CreateFileMappingA(HANDLE file, void* security, DWORD protect, DWORD maximum_size_high,
                          DWORD maximum_size_low, const char* name);
// A live named memory mapping; access FILE_MAP_READ allows only read views. A missing name fails
// with ERROR_FILE_NOT_FOUND.
HANDLE OpenFileMappingA(DWORD access, BOOL inherit_handle, const char* name);
// bytes 0 maps from the offset to the end of the mapping; a view never reaches past it
// (ERROR_ACCESS_DENIED). Write views need a writable mapping.
void* MapViewOfFile(HANDLE mapping, DWORD access, DWORD offset_high, DWORD offset_low, SIZE_T bytes);
BOOL UnmapViewOfFile(const void* view);

struct MEMORY_BASIC_INFORMATION {
    void* BaseAddress;    // the page that holds the address
    void* AllocationBase; // the view's start
    DWORD AllocationProtect;
    SIZE_T RegionSize; // from BaseAddress to the end of the view's last page
    DWORD State;
    DWORD Protect;
    DWORD Type;
};
constexpr DWORD MEM_MAPPED = 0x40000;
// An address inside a view of MapViewOfFile: the size of `info` written (the protection fields
// are not reported); 0 with ERROR_INVALID_PARAMETER for any other address.
SIZE_T VirtualQuery(const void* address, MEMORY_BASIC_INFORMATION* info, SIZE_T size);

// ---- File times ----------------------------------------------------------------------------------
struct SYSTEMTIME;
// The file's times: the host keeps no creation time, so the creation time is the last status
// change.
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* last_access, FILETIME* last_write);
// The current process's creation time, taken as the program was loaded; the other times are
// not kept (0). Another process fails with ERROR_INVALID_HANDLE.
BOOL GetProcessTimes(HANDLE process, FILETIME* creation, FILETIME* exit_time, FILETIME* kernel_time,
                     FILETIME* user_time);
// From UTC to the local time zone of that moment.
BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local);
// FALSE with ERROR_INVALID_PARAMETER for times past the year 30827.
BOOL FileTimeToSystemTime(const FILETIME* time, SYSTEMTIME* system);
