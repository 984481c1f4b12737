/*
 * Maps opaque HANDLE values to shared HandleObject entries in one process-wide table guarded by a
 * mutex, and keeps a per-thread last-error code with an errno translation. handle_add stores an
 * object in the lowest free slot and encodes the slot number as a handle. handle_lookup and
 * handle_close decode it back with slot_of before taking the lock. Closing only empties the slot,
 * so a caller that already copied the shared pointer keeps the object alive.
 */
#include "platform/impl/win_handles.h"

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <vector>

namespace {

// Table handles are small multiples of four, as the platform's are; real addresses never
// fall this low, so the kernel's other handles (heaps, pseudo handles) cannot collide.
constexpr std::uintptr_t k_first_handle = 0x1000;
// Handle = 0x1000 + slot * 4: slot 2 gives 0x1008, and 0x1002 is rejected as misaligned.
constexpr std::uintptr_t k_handle_step = 4;
// With 0x3C00 slots the highest handle is 0x1000 + 0x3BFF * 4 = 0xFFFC.
constexpr std::size_t k_table_capacity = 0x3C00;

// Per thread, so a failure on one thread never overwrites another thread's code.
thread_local DWORD t_last_error = ERROR_SUCCESS;

std::mutex g_handle_lock;
std::vector<std::shared_ptr<HandleObject>> g_handles;

bool slot_of(HANDLE handle, std::size_t& slot)
{
    auto value = reinterpret_cast<std::uintptr_t>(handle);
    if (value < k_first_handle || (value - k_first_handle) % k_handle_step) return false;
    slot = (value - k_first_handle) / k_handle_step;
    return slot < k_table_capacity;
}

} // namespace

DWORD GetLastError()
{
    return t_last_error;
}
void SetLastError(DWORD code)
{
    t_last_error = code;
}

// Unlisted errno values become ERROR_INVALID_PARAMETER; zero maps to success.
DWORD win_error_from_errno(int error)
{
    switch (error) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ELOOP:
        return ERROR_ACCESS_DENIED;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    default:
        return ERROR_INVALID_PARAMETER;
    }
}

HANDLE handle_add(std::shared_ptr<HandleObject> object)
{
    std::lock_guard lock(g_handle_lock);
    std::size_t slot = 0;
    // Takes the lowest emptied slot, so the values of closed handles are handed out again.
    while (slot < g_handles.size() && g_handles[slot])
        ++slot;
    // The vector never grows past k_table_capacity, so a full table ends the scan exactly here.
    if (slot == k_table_capacity) {
        SetLastError(ERROR_TOO_MANY_OPEN_FILES);
        return nullptr;
    }
    if (slot == g_handles.size()) g_handles.emplace_back();
    g_handles[slot] = std::move(object);
    return reinterpret_cast<HANDLE>(k_first_handle + slot * k_handle_step);
}

std::shared_ptr<HandleObject> handle_lookup(HANDLE handle)
{
    std::size_t slot = 0;
    if (!slot_of(handle, slot)) return nullptr;
    std::lock_guard lock(g_handle_lock);
    return slot < g_handles.size() ? g_handles[slot] : nullptr;
}

// Checks only that the value decodes to a slot in range, not that the slot holds an object.
bool handle_in_table(HANDLE handle)
{
    std::size_t slot = 0;
    return slot_of(handle, slot);
}

bool handle_close(HANDLE handle)
{
    std::shared_ptr<HandleObject> object;
    std::size_t slot = 0;
    if (slot_of(handle, slot)) {
        std::lock_guard lock(g_handle_lock);
        if (slot < g_handles.size()) object = std::move(g_handles[slot]);
    }
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return true; // the object goes with the last reference, outside the lock
}

int handle_live_count()
{
    std::lock_guard lock(g_handle_lock);
    int count = 0;
    for (const auto& object : g_handles)
        count += object != nullptr;
    return count;
}
