/*
 * Maps process, timer, clock, memory, heap, processor and COM calls in their Windows form onto
 * Linux and the C library. Pseudo-handles for the current process, the current thread and the
 * process heap are fixed negative values, and calls tell them apart from real handles by comparing
 * values. Test seams shared with the rest of the platform (counter, sleep, local time, physical
 * memory) replace live readings whenever they are set. Virtual blocks are tracked under a lock;
 * private heaps and the timer and COM counters are plain globals.
 */
#include "platform/win_kernel.h"

#include "platform/impl/library_internal.h"
#include "platform/impl/seams_internal.h"
#include "platform/impl/win_handles.h"
#include "platform/win_thread.h"

#include <cpuid.h>
#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Sentinel values, negative so they cannot equal a real object address; callers compare against
// them by value.
HANDLE const k_current_process = reinterpret_cast<HANDLE>(std::intptr_t{-1});
HANDLE const k_current_thread = reinterpret_cast<HANDLE>(std::intptr_t{-2});
// HeapAlloc, HeapFree and HeapDestroy rely on this value to tell the C library heap apart from a
// PrivateHeap pointer.
HANDLE const k_process_heap = reinterpret_cast<HANDLE>(std::intptr_t{-3});

// Raised by timeBeginPeriod and lowered by timeEndPeriod, never below zero; seam_timer_periods
// exposes it to check pairing.
int g_timer_periods = 0;
// When set, GetLocalTime returns this value instead of reading the system clock.
std::optional<SYSTEMTIME> g_seam_local_time;
// Starts as normal whatever the process's real nice value is, and changes only when
// SetPriorityClass succeeds.
DWORD g_priority_class = NORMAL_PRIORITY_CLASS;

std::mutex g_virtual_lock;
// Base address to mapped length, so VirtualFree can pass munmap the size that mmap was given.
std::map<void*, SIZE_T> g_virtual_blocks;

// A private heap: a list of its blocks, so destroying it frees what is left.
struct PrivateHeap {
    SIZE_T maximum;
    std::map<void*, SIZE_T> blocks;
};

std::uint64_t monotonic_ns()
{
    using namespace std::chrono;
    // Steady clock, so readings never go backwards when the wall clock is adjusted.
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

DWORD_PTR mask_from_set(const cpu_set_t& set)
{
    DWORD_PTR mask = 0;
    // Only as many processors as DWORD_PTR has bits are carried over; higher CPUs in the set are
    // dropped.
    for (unsigned cpu = 0; cpu < sizeof(DWORD_PTR) * 8; ++cpu)
        if (CPU_ISSET(cpu, &set)) mask |= DWORD_PTR{1} << cpu;
    return mask;
}

cpu_set_t set_from_mask(DWORD_PTR mask)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (unsigned cpu = 0; cpu < sizeof(DWORD_PTR) * 8; ++cpu)
        if (mask & (DWORD_PTR{1} << cpu)) CPU_SET(cpu, &set);
    return set;
}

DWORD_PTR system_affinity_mask()
{
    // Configured processors, online or not; a count that reaches the width of the mask sets every
    // bit. For example, 4 gives 0xF.
    long count = sysconf(_SC_NPROCESSORS_CONF);
    if (count >= static_cast<long>(sizeof(DWORD_PTR) * 8)) return ~DWORD_PTR{0};
    return (DWORD_PTR{1} << count) - 1;
}

int nice_of_class(DWORD priority_class)
{
    // Unknown classes and NORMAL_PRIORITY_CLASS map to nice 0; a lower nice value is a higher
    // priority.
    switch (priority_class) {
    case IDLE_PRIORITY_CLASS:
        return 19;
    case BELOW_NORMAL_PRIORITY_CLASS:
        return 5;
    case ABOVE_NORMAL_PRIORITY_CLASS:
        return -5;
    case HIGH_PRIORITY_CLASS:
        return -10;
    case REALTIME_PRIORITY_CLASS:
        return -20;
    default:
        return 0;
    }
}

bool is_priority_class(DWORD priority_class)
{
    switch (priority_class) {
    case IDLE_PRIORITY_CLASS:
    case BELOW_NORMAL_PRIORITY_CLASS:
    case NORMAL_PRIORITY_CLASS:
    case ABOVE_NORMAL_PRIORITY_CLASS:
    case HIGH_PRIORITY_CLASS:
    case REALTIME_PRIORITY_CLASS:
        return true;
    default:
        return false;
    }
}

std::size_t meminfo_bytes(const char* key)
{
    // Each line is read as a name, a number of KiB and a unit; the key must include its colon,
    // e.g. "MemAvailable:". Returns 0 when the key is not found.
    std::ifstream in("/proc/meminfo");
    std::string name;
    std::size_t kib = 0;
    std::string unit;
    while (in >> name >> kib >> unit)
        if (name == key) return kib * 1024;
    return 0;
}

// One value of a processor's topology folder; -1 when the processor is absent or offline.
long topology_value(int cpu, const char* name)
{
    std::ifstream in("/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/" + name);
    long value = -1;
    // A file that is missing or unreadable leaves the stream failed, which gives -1.
    return in >> value ? value : -1;
}

// The logical processors of each core and of each package, keyed by (package, core) and package.
struct Topology {
    // Logical processors sharing both a package id and a core id are one core, so their bits are
    // ORed together.
    std::map<std::pair<long, long>, DWORD_PTR> cores;
    std::map<long, DWORD_PTR> packages;
};

Topology read_topology()
{
    constexpr int k_group_size = 64;
    Topology topology;
    // Only the first 64 processors are probed, matching one processor group of mask bits.
    for (int cpu = 0; cpu < k_group_size; ++cpu) {
        long package = topology_value(cpu, "physical_package_id");
        long core = topology_value(cpu, "core_id");
        // Offline or absent processors lack the files and are skipped.
        if (package < 0 || core < 0) continue;
        DWORD_PTR bit = DWORD_PTR{1} << cpu;
        topology.cores[{package, core}] |= bit;
        topology.packages[package] |= bit;
    }
    // Without the topology folders every online processor counts as a core of one package.
    if (topology.cores.empty()) {
        SYSTEM_INFO system{};
        GetSystemInfo(&system);
        DWORD count = std::min<DWORD>(system.dwNumberOfProcessors, k_group_size);
        for (DWORD cpu = 0; cpu < count; ++cpu) {
            topology.cores[{0, cpu}] = DWORD_PTR{1} << cpu;
            topology.packages[0] |= DWORD_PTR{1} << cpu;
        }
    }
    return topology;
}

} // namespace

BOOL GetLogicalProcessorInformation(SYSTEM_LOGICAL_PROCESSOR_INFORMATION* buffer, DWORD* length)
{
    if (!length) return win_fail(ERROR_INVALID_PARAMETER);
    const Topology topology = read_topology();
    std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> entries;
    // A core whose mask has more than one bit, e.g. CPUs 0 and 4 giving 0x11, is flagged
    // LTP_PC_SMT.
    auto add = [&entries](DWORD_PTR mask, LOGICAL_PROCESSOR_RELATIONSHIP relationship) {
        SYSTEM_LOGICAL_PROCESSOR_INFORMATION& entry = entries.emplace_back();
        entry.ProcessorMask = mask;
        entry.Relationship = relationship;
        if (relationship == RelationProcessorCore)
            entry.ProcessorCore.Flags = std::popcount(mask) > 1 ? LTP_PC_SMT : 0;
    };
    // All cores come first, then all packages, each in the map's key order.
    for (const auto& [core, mask] : topology.cores)
        add(mask, RelationProcessorCore);
    for (const auto& [package, mask] : topology.packages)
        add(mask, RelationProcessorPackage);
    const DWORD needed = static_cast<DWORD>(entries.size() * sizeof entries[0]);
    // A null buffer works as a size query: *length is set to the bytes needed in both outcomes.
    if (!buffer || *length < needed) {
        *length = needed;
        return win_fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::copy(entries.begin(), entries.end(), buffer);
    *length = needed;
    return TRUE;
}

BOOL GetVersionExA(OSVERSIONINFOEXA* info)
{
    // The caller must set dwOSVersionInfoSize to the full extended size; the record is then
    // zeroed, so unset fields read as 0.
    if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOEXA)) return FALSE;
    *info = OSVERSIONINFOEXA{};
    info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
    info->dwMajorVersion = 6;
    info->dwMinorVersion = 1;
    info->dwBuildNumber = 7601;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    info->wProductType = VER_NT_WORKSTATION;
    utsname name{};
    // Each part is cut to 60 characters, so the text (at most 122 bytes with its terminator)
    // always fits the 128-byte field.
    if (uname(&name) == 0)
        std::snprintf(info->szCSDVersion, sizeof info->szCSDVersion, "%.60s %.60s", name.sysname,
                      name.release);
    return TRUE;
}

DWORD timeGetTime()
{
    if (g_seam_counter) {
        std::int64_t count = g_seam_counter(), rate = g_seam_counter_frequency;
        // Whole seconds and the remainder are scaled apart, so the count is never multiplied by
        // 1000 before dividing. For example, count 2500 at rate 1000 gives 2000 + 500 = 2500 ms.
        // The DWORD result wraps as the platform's does.
        return static_cast<DWORD>(count / rate * 1000 + count % rate * 1000 / rate);
    }
    return static_cast<DWORD>(monotonic_ns() / 1000000);
}

UINT timeGetDevCaps(TIMECAPS* caps, UINT size)
{
    if (!caps || size < sizeof(TIMECAPS)) return TIMERR_NOCANDO;
    caps->wPeriodMin = 1;
    caps->wPeriodMax = 1000000;
    return TIMERR_NOERROR;
}

// Linux timers already have sub-millisecond resolution; the count keeps begin and end paired.
UINT timeBeginPeriod(UINT period)
{
    // A period of 0 is refused, and it also leaves the count unchanged.
    if (period == 0) return TIMERR_NOCANDO;
    ++g_timer_periods;
    return TIMERR_NOERROR;
}

UINT timeEndPeriod(UINT period)
{
    if (period == 0 || g_timer_periods == 0) return TIMERR_NOCANDO;
    --g_timer_periods;
    return TIMERR_NOERROR;
}

int seam_timer_periods()
{
    return g_timer_periods;
}

void GetLocalTime(SYSTEMTIME* time)
{
    if (!time) return;
    if (g_seam_local_time) {
        *time = *g_seam_local_time;
        return;
    }
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // Taken from the same reading as the seconds, so the milliseconds always belong to the second
    // reported.
    const auto milliseconds = duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    const auto word = [](auto value) { return static_cast<WORD>(value); };
    time->wYear = word(local.tm_year + 1900);
    time->wMonth = word(local.tm_mon + 1);
    time->wDayOfWeek = word(local.tm_wday);
    time->wDay = word(local.tm_mday);
    time->wHour = word(local.tm_hour);
    time->wMinute = word(local.tm_min);
    time->wSecond = word(std::min(local.tm_sec, 59)); // the platform's clock knows no leap second
    time->wMilliseconds = word(milliseconds);
}

void seam_set_local_time(const SYSTEMTIME* time)
{
    // A null pointer clears the override and returns to the live clock.
    g_seam_local_time = time ? std::optional(*time) : std::nullopt;
}

BOOL QueryPerformanceCounter(std::int64_t* count)
{
    if (!count) return FALSE;
    *count = g_seam_counter ? g_seam_counter() : static_cast<std::int64_t>(monotonic_ns());
    return TRUE;
}

BOOL QueryPerformanceFrequency(std::int64_t* frequency)
{
    if (!frequency) return FALSE;
    *frequency = g_seam_counter ? g_seam_counter_frequency : 1000000000;
    return TRUE;
}

void Sleep(DWORD milliseconds)
{
    SleepEx(milliseconds, FALSE);
}

// Nothing in this program queues work to a sleeping thread, so an alertable sleep
// never returns early: completions of file I/O arrive before their calls return.
DWORD SleepEx(DWORD milliseconds, BOOL)
{
    // A zero delay only gives up the rest of the time slice.
    if (milliseconds == 0)
        std::this_thread::yield();
    else if (g_seam_sleep)
        g_seam_sleep(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return 0;
}

HMODULE GetModuleHandleA(const char* name)
{
    // Its address is a non-null value that stays the same for every call, which serves as the
    // handle of the program itself.
    static int module_anchor;
    if (name) {
        HMODULE module = library_module_handle(name);
        if (!module) SetLastError(ERROR_MOD_NOT_FOUND);
        return module;
    }
    return reinterpret_cast<HMODULE>(&module_anchor);
}

HANDLE GetCurrentProcess()
{
    return k_current_process;
}
HANDLE GetCurrentThread()
{
    return k_current_thread;
}
DWORD GetCurrentThreadId()
{
    // The kernel's thread id, distinct for each thread, unlike the pthread_t value.
    return static_cast<DWORD>(syscall(SYS_gettid));
}

// Files and mappings live in the handle table; the kernel's other handles are plain values.
BOOL CloseHandle(HANDLE handle)
{
    if (handle_in_table(handle)) return handle_close(handle) ? TRUE : FALSE;
    // Pseudo-handles and other plain values close without effect; only null and
    // INVALID_HANDLE_VALUE fail.
    if (handle && handle != INVALID_HANDLE_VALUE) return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

// Raising priority needs privileges on Linux; like the platform when it cannot grant a class
// fully, the call succeeds and the process keeps the best it may have.
BOOL SetPriorityClass(HANDLE process, DWORD priority_class)
{
    if (process != k_current_process || !is_priority_class(priority_class)) return FALSE;
    // Failing to lower priority (a nice value at or above the current one) fails the call; failing
    // to raise it succeeds. For example, at nice 0, HIGH asks for -10, and without privilege the
    // call still returns TRUE and records HIGH.
    if (setpriority(PRIO_PROCESS, 0, nice_of_class(priority_class)) != 0 &&
        nice_of_class(priority_class) >= getpriority(PRIO_PROCESS, 0))
        return FALSE;
    g_priority_class = priority_class;
    return TRUE;
}

DWORD GetPriorityClass(HANDLE process)
{
    return process == k_current_process ? g_priority_class : 0;
}

BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR* process_mask, DWORD_PTR* system_mask)
{
    if (process != k_current_process || !process_mask || !system_mask) return FALSE;
    cpu_set_t set;
    // Given the process id, sched_getaffinity reads the set of the thread whose id equals it, the
    // main thread.
    if (sched_getaffinity(getpid(), sizeof set, &set) != 0) return FALSE;
    *process_mask = mask_from_set(set);
    *system_mask = system_affinity_mask();
    return TRUE;
}

BOOL SetProcessAffinityMask(HANDLE process, DWORD_PTR mask)
{
    // Bits beyond the configured processors are refused: with 4 processors the system mask is 0xF,
    // so 0x10 fails.
    if (process != k_current_process || mask == 0 || (mask & ~system_affinity_mask())) return FALSE;
    cpu_set_t set = set_from_mask(mask);
    return sched_setaffinity(getpid(), sizeof set, &set) == 0 ? TRUE : FALSE;
}

DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask)
{
    pthread_t posix_id;
    // The handle must resolve to a POSIX thread through thread_posix_id; 0 also means failure,
    // since no valid previous mask is empty.
    if (mask == 0 || !thread_posix_id(thread, &posix_id)) return 0;
    cpu_set_t old_set;
    if (pthread_getaffinity_np(posix_id, sizeof old_set, &old_set) != 0) return 0;
    cpu_set_t set = set_from_mask(mask);
    if (pthread_setaffinity_np(posix_id, sizeof set, &set) != 0) return 0;
    // Returns the previous mask, as the platform does.
    return mask_from_set(old_set);
}

// Linux has no working-set quota to set; the sizes are a hint the platform may ignore as well.
BOOL SetProcessWorkingSetSize(HANDLE process, SIZE_T minimum, SIZE_T maximum)
{
    return process == k_current_process && minimum <= maximum ? TRUE : FALSE;
}

void GetSystemInfo(SYSTEM_INFO* info)
{
    // info must not be null. Fields other than the page size and processor count are left as the
    // caller set them.
    info->dwPageSize = static_cast<DWORD>(sysconf(_SC_PAGESIZE));
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    info->dwNumberOfProcessors = online > 0 ? static_cast<DWORD>(online) : 1;
}

void* VirtualAlloc(void* address, SIZE_T size, DWORD allocation_type, DWORD protect)
{
    // Only a fresh reservation lets the system choose the address, with read-write protection
    // requested; without MEM_COMMIT the pages are mapped inaccessible.
    if (address || size == 0 || !(allocation_type & MEM_RESERVE) || protect != PAGE_READWRITE) return nullptr;
    int prot = (allocation_type & MEM_COMMIT) ? PROT_READ | PROT_WRITE : PROT_NONE;
    void* block = mmap(nullptr, size, prot, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return nullptr;
    std::lock_guard lock(g_virtual_lock);
    g_virtual_blocks[block] = size;
    return block;
}

BOOL VirtualFree(void* address, SIZE_T size, DWORD free_type)
{
    // Only the release of a whole block is accepted: a size of 0 and the exact base address that
    // VirtualAlloc returned.
    if (free_type != MEM_RELEASE || size != 0) return FALSE;
    std::lock_guard lock(g_virtual_lock);
    auto it = g_virtual_blocks.find(address);
    if (it == g_virtual_blocks.end()) return FALSE;
    munmap(it->first, it->second);
    g_virtual_blocks.erase(it);
    return TRUE;
}

void GlobalMemoryStatus(MEMORYSTATUS* status)
{
    *status = MEMORYSTATUS{};
    status->dwLength = sizeof(MEMORYSTATUS);
    if (g_seam_total_phys) {
        status->dwTotalPhys = g_seam_total_phys;
        status->dwAvailPhys = g_seam_avail_phys;
    } else {
        struct sysinfo info {};
        sysinfo(&info);
        status->dwTotalPhys = static_cast<SIZE_T>(info.totalram) * info.mem_unit;
        // MemAvailable counts reclaimable cache as available, unlike sysinfo's freeram.
        status->dwAvailPhys = meminfo_bytes("MemAvailable:");
        status->dwTotalPageFile = static_cast<SIZE_T>(info.totalswap) * info.mem_unit;
        status->dwAvailPageFile = static_cast<SIZE_T>(info.freeswap) * info.mem_unit;
    }
    if (status->dwTotalPhys)
        status->dwMemoryLoad = static_cast<DWORD>(100 - status->dwAvailPhys * 100 / status->dwTotalPhys);
    // The 47-bit user address space of x86-64 Linux, reported as fully available.
    status->dwTotalVirtual = SIZE_T{1} << 47;
    status->dwAvailVirtual = status->dwTotalVirtual;
}

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status)
{
    // The caller must set dwLength first, as on the platform.
    if (!status || status->dwLength != sizeof(MEMORYSTATUSEX)) return win_fail(ERROR_INVALID_PARAMETER);
    MEMORYSTATUS plain{};
    GlobalMemoryStatus(&plain);
    *status = {sizeof(MEMORYSTATUSEX), plain.dwMemoryLoad,    plain.dwTotalPhys,
               plain.dwAvailPhys,      plain.dwTotalPageFile, plain.dwAvailPageFile,
               plain.dwTotalVirtual,   plain.dwAvailVirtual,  0};
    return TRUE;
}

HANDLE GetProcessHeap()
{
    return k_process_heap;
}

// The C library's heap is the process heap: trimming returns its free pages to the system.
SIZE_T HeapCompact(HANDLE heap, DWORD)
{
    // Private heaps return 0 and nothing is trimmed.
    if (heap != k_process_heap) return 0;
    seam_log_add("HeapCompact");
    malloc_trim(0);
    return 1;
}

HANDLE HeapCreate(DWORD, SIZE_T initial_size, SIZE_T maximum_size)
{
    seam_log_add("HeapCreate " + std::to_string(initial_size));
    // The handle is the PrivateHeap pointer itself, owned until HeapDestroy; a maximum of 0 means
    // no limit.
    return new PrivateHeap{maximum_size, {}};
}

void* HeapAlloc(HANDLE heap, DWORD, SIZE_T size)
{
    if (!heap) return nullptr;
    // A size of 0 still allocates one byte, so each call returns a distinct pointer that HeapFree
    // can look up.
    if (heap == k_process_heap) return std::malloc(size ? size : 1);
    auto* private_heap = static_cast<PrivateHeap*>(heap);
    SIZE_T used = 0;
    // The used size is summed from every live block on each call, counting requested sizes. For
    // example, a maximum of 1000 with 900 used refuses a request for 200.
    for (const auto& block : private_heap->blocks)
        used += block.second;
    if (private_heap->maximum && used + size > private_heap->maximum) return nullptr;
    void* block = std::malloc(size ? size : 1);
    if (block) private_heap->blocks[block] = size;
    return block;
}

BOOL HeapFree(HANDLE heap, DWORD, void* block)
{
    if (!heap) return FALSE;
    if (heap == k_process_heap) {
        std::free(block);
        return TRUE;
    }
    auto* private_heap = static_cast<PrivateHeap*>(heap);
    // A block this heap did not hand out is refused and left alone.
    if (private_heap->blocks.erase(block) == 0) return FALSE;
    std::free(block);
    return TRUE;
}

BOOL HeapDestroy(HANDLE heap)
{
    if (!heap || heap == k_process_heap) return FALSE;
    auto* private_heap = static_cast<PrivateHeap*>(heap);
    // Blocks not yet freed are released here, so their pointers become invalid.
    for (const auto& block : private_heap->blocks)
        std::free(block.first);
    delete private_heap;
    return TRUE;
}

// Nothing here needs an apartment; the counter pairs start-up with shutdown as COM does.
static int g_com_users = 0;

HRESULT CoInitialize(void*)
{
    // The first caller gets S_OK and nested calls get S_FALSE, each still to be paired with
    // CoUninitialize.
    return g_com_users++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    if (g_com_users > 0) --g_com_users;
}

bool cpuid_available()
{
    // Every x86-64 processor has the instruction; the flags-register test is what the C
    // library's helper performs on 32-bit builds.
    unsigned eax, ebx, ecx, edx;
    // __get_cpuid checks the leaf against the highest supported leaf first, so zero means no
    // answer for leaf 0.
    return __get_cpuid(0, &eax, &ebx, &ecx, &edx) != 0;
}

void cpuid_query(std::uint32_t leaf, std::uint32_t registers[4])
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Sub-leaf 0 is always used; the registers are returned in the order eax, ebx, ecx, edx.
    __cpuid_count(leaf, 0, eax, ebx, ecx, edx);
    registers[0] = eax;
    registers[1] = ebx;
    registers[2] = ecx;
    registers[3] = edx;
}
