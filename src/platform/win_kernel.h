// Kernel, multimedia-timer and COM services of the platform, as the game calls them.
// Backed by POSIX: see win_kernel.cpp for how each maps onto Linux.
#pragma once

#include "platform/win_types.h"

// Version record. The stand-in reports an NT 6.1 workstation on every host so behaviour
// never depends on the kernel release; the kernel's name and release fill the service-pack text.
constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
constexpr BYTE VER_NT_WORKSTATION = 1;
constexpr BYTE VER_NT_DOMAIN_CONTROLLER = 2;
constexpr BYTE VER_NT_SERVER = 3;
constexpr WORD VER_SUITE_PERSONAL = 0x200;

struct OSVERSIONINFOEXA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
BOOL GetVersionExA(OSVERSIONINFOEXA* info);

// Clocks and the multimedia timer.
struct TIMECAPS {
    UINT wPeriodMin;
    UINT wPeriodMax;
};
constexpr UINT TIMERR_NOERROR = 0;
constexpr UINT TIMERR_NOCANDO = 97;
DWORD timeGetTime();
UINT timeGetDevCaps(TIMECAPS* caps, UINT size);
UINT timeBeginPeriod(UINT period);
UINT timeEndPeriod(UINT period);
// Multimedia timer events: the callback runs on a thread of the stand-in, due on timeGetTime
// and waiting through Sleep (so the clock and sleep seams drive it).
using LPTIMECALLBACK = void (*)(UINT id, UINT message, DWORD_PTR user, DWORD_PTR reserved1,
                                DWORD_PTR reserved2);
constexpr UINT TIME_ONESHOT = 0x0000;
constexpr UINT TIME_PERIODIC = 0x0001;
constexpr UINT MMSYSERR_INVALPARAM = 11;
// The event's id, or 0 for a null callback or a delay of 0.
UINT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags);
// Returns once a running callback has ended (from inside the callback it does not wait for
// itself); MMSYSERR_INVALPARAM for an unknown event.
UINT timeKillEvent(UINT id);
BOOL QueryPerformanceCounter(std::int64_t* count);
BOOL QueryPerformanceFrequency(std::int64_t* frequency);
void Sleep(DWORD milliseconds);
DWORD SleepEx(DWORD milliseconds, BOOL alertable);

// The wall clock in the local time zone; the day of the week counts from Sunday = 0.
struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth; // 1-12
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
void GetLocalTime(SYSTEMTIME* time);

// Modules, processes and threads.
HMODULE GetModuleHandleA(const char* name);
HANDLE GetCurrentProcess();
HANDLE GetCurrentThread();
DWORD GetCurrentThreadId();
BOOL CloseHandle(HANDLE handle);

constexpr DWORD NORMAL_PRIORITY_CLASS = 0x20;
constexpr DWORD IDLE_PRIORITY_CLASS = 0x40;
constexpr DWORD HIGH_PRIORITY_CLASS = 0x80;
constexpr DWORD REALTIME_PRIORITY_CLASS = 0x100;
constexpr DWORD BELOW_NORMAL_PRIORITY_CLASS = 0x4000;
constexpr DWORD ABOVE_NORMAL_PRIORITY_CLASS = 0x8000;
BOOL SetPriorityClass(HANDLE process, DWORD priority_class);
DWORD GetPriorityClass(HANDLE process);
BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR* process_mask, DWORD_PTR* system_mask);
BOOL SetProcessAffinityMask(HANDLE process, DWORD_PTR mask);
DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask);
BOOL SetProcessWorkingSetSize(HANDLE process, SIZE_T minimum, SIZE_T maximum);

struct SYSTEM_INFO {
    DWORD dwPageSize;
    DWORD dwNumberOfProcessors;
};
void GetSystemInfo(SYSTEM_INFO* info);

// The processor topology: one entry per core (its logical processors as mask bits) and one per
// package. Logical processors beyond the first 64 are not reported (one processor group).
enum LOGICAL_PROCESSOR_RELATIONSHIP {
    RelationProcessorCore = 0,
    RelationNumaNode = 1,
    RelationCache = 2,
    RelationProcessorPackage = 3,
};
constexpr BYTE LTP_PC_SMT = 0x1; // the core runs more than one logical processor
struct SYSTEM_LOGICAL_PROCESSOR_INFORMATION {
    DWORD_PTR ProcessorMask;
    LOGICAL_PROCESSOR_RELATIONSHIP Relationship;
    union {
        struct {
            BYTE Flags;
        } ProcessorCore;
        std::uint64_t Reserved[2];
    };
};
// FALSE with ERROR_INSUFFICIENT_BUFFER and the size needed in *length when the buffer is short.
BOOL GetLogicalProcessorInformation(SYSTEM_LOGICAL_PROCESSOR_INFORMATION* buffer, DWORD* length);

// Virtual memory and heaps.
constexpr DWORD MEM_COMMIT = 0x1000;
constexpr DWORD MEM_RESERVE = 0x2000;
constexpr DWORD MEM_RELEASE = 0x8000;
constexpr DWORD PAGE_READWRITE = 0x04;
void* VirtualAlloc(void* address, SIZE_T size, DWORD allocation_type, DWORD protect);
BOOL VirtualFree(void* address, SIZE_T size, DWORD free_type);

struct MEMORYSTATUS {
    DWORD dwLength;
    DWORD dwMemoryLoad;
    SIZE_T dwTotalPhys;
    SIZE_T dwAvailPhys;
    SIZE_T dwTotalPageFile;
    SIZE_T dwAvailPageFile;
    SIZE_T dwTotalVirtual;
    SIZE_T dwAvailVirtual;
};
void GlobalMemoryStatus(MEMORYSTATUS* status);
struct MEMORYSTATUSEX {
    DWORD dwLength; // sizeof(MEMORYSTATUSEX)
    DWORD dwMemoryLoad;
    std::uint64_t ullTotalPhys;
    std::uint64_t ullAvailPhys;
    std::uint64_t ullTotalPageFile;
    std::uint64_t ullAvailPageFile;
    std::uint64_t ullTotalVirtual;
    std::uint64_t ullAvailVirtual;
    std::uint64_t ullAvailExtendedVirtual;
};
static_assert(sizeof(MEMORYSTATUSEX) == 64);
// What GlobalMemoryStatus reports, in 64 bits; FALSE with ERROR_INVALID_PARAMETER for a wrong
// dwLength. Also an export of the built-in "kernel32.dll".
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status);

constexpr DWORD HEAP_NO_SERIALIZE = 0x1;
HANDLE GetProcessHeap();
SIZE_T HeapCompact(HANDLE heap, DWORD flags);
HANDLE HeapCreate(DWORD options, SIZE_T initial_size, SIZE_T maximum_size);
void* HeapAlloc(HANDLE heap, DWORD flags, SIZE_T size);
BOOL HeapFree(HANDLE heap, DWORD flags, void* block);
BOOL HeapDestroy(HANDLE heap);

// COM start-up.
HRESULT CoInitialize(void* reserved);
void CoUninitialize();

// The processor's CPUID instruction: false when the processor has none.
bool cpuid_available();
void cpuid_query(std::uint32_t leaf, std::uint32_t registers[4]);
// The processor's time-stamp counter: 0 where there is none.
std::uint64_t cpu_read_tsc();

// ---- System facts ----------------------------------------------------------------------------
// The host's library folder (/usr/lib/x86_64-linux-gnu) in the program's form: its length, or the
// size needed (terminator included) when the buffer is too small.
UINT GetSystemDirectoryA(char* buffer, UINT size);

// From the locale the messages follow (LC_ALL, LC_MESSAGES, LANG): "ja" 0x0411; "en", "C" or
// none 0x0409; other languages their primary id with the default sublanguage.
using LANGID = WORD;
LANGID GetSystemDefaultLangID();
LANGID GetUserDefaultLangID();

constexpr UINT SEM_FAILCRITICALERRORS = 0x0001;
constexpr UINT SEM_NOGPFAULTERRORBOX = 0x0002;
constexpr UINT SEM_NOOPENFILEERRORBOX = 0x8000;
// Kept and returned: the host shows no error boxes of its own.
UINT SetErrorMode(UINT mode);

union ULARGE_INTEGER {
    std::uint64_t QuadPart;
};
// The file system holding the folder (any folder, not only a drive's root): the bytes free to the
// caller, in all, and free in all.
BOOL GetDiskFreeSpaceExA(const char* folder, ULARGE_INTEGER* free_to_caller, ULARGE_INTEGER* total,
                         ULARGE_INTEGER* free_total);
constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;
constexpr UINT DRIVE_RAMDISK = 6;
// From the type of the mount holding the folder: network file systems DRIVE_REMOTE, iso9660 and
// udf DRIVE_CDROM, tmpfs and ramfs DRIVE_RAMDISK, else DRIVE_FIXED; a missing folder
// DRIVE_NO_ROOT_DIR.
UINT GetDriveTypeA(const char* folder);
// The mount point of the file system holding the path, in the program's form with its final '\'
// ("\" for the root): FALSE with ERROR_PATH_NOT_FOUND for a missing path,
// ERROR_FILENAME_EXCED_RANGE when the buffer is too small.
BOOL GetVolumePathNameA(const char* path, char* volume, DWORD size);
// The mount's file-system type as the file system's name; no volume name or serial number.
BOOL GetVolumeInformationA(const char* folder, char* volume_name, DWORD volume_name_size, DWORD* serial,
                           DWORD* max_component, DWORD* flags, char* file_system, DWORD file_system_size);

// ---- Global memory -------------------------------------------------------------------------
using HGLOBAL = HANDLE;
constexpr DWORD ERROR_NOT_LOCKED = 158;
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_DDESHARE = 0x2000;
// A block of the size (zeroed with GMEM_ZEROINIT); null with ERROR_NOT_ENOUGH_MEMORY.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T size);
// The block's memory; each lock is counted. Null with ERROR_INVALID_HANDLE for an unknown block.
void* GlobalLock(HGLOBAL block);
// FALSE once the last lock is gone (with ERROR_SUCCESS) or when the block was not locked
// (ERROR_NOT_LOCKED).
BOOL GlobalUnlock(HGLOBAL block);
SIZE_T GlobalSize(HGLOBAL block);
// Null when freed; the block itself for an unknown block or one the clipboard holds.
HGLOBAL GlobalFree(HGLOBAL block);
