#include "core/sys_heap.h"

#include <malloc.h>

namespace {

constexpr int k_mib = 1024 * 1024;

} // namespace

void sys_keep_heap_warm()
{
    // The software driver allocates a frame's binned scene inside the draws and frees it at
    // present; trimmed or unmapped, every page of it faults in again the next frame.
    mallopt(M_MMAP_THRESHOLD, 32 * k_mib);
    mallopt(M_TRIM_THRESHOLD, 256 * k_mib);
    mallopt(M_TOP_PAD, 16 * k_mib);
}
