// State of the test seams that the stand-ins consult.
#pragma once

#include "platform/impl/test_seams.h"

// The fake clock of seam_set_counter, read with the frequency below; empty means the real clock.
extern std::function<std::int64_t()> g_seam_counter;
extern std::int64_t g_seam_counter_frequency;
extern std::function<void(DWORD)> g_seam_sleep;
extern std::function<void(const std::string&, bool)> g_seam_folder_synced;
extern std::function<void()> g_seam_file_sync;
extern std::string g_seam_module_path;
// A from-port of 0 means connections are not redirected.
extern std::uint16_t g_seam_port_from;
extern std::uint16_t g_seam_port_to;
// Both 0 means GlobalMemoryStatus reports the real figures.
extern SIZE_T g_seam_total_phys;
extern SIZE_T g_seam_avail_phys;
