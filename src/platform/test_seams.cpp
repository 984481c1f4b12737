/*
 * Keeps the overrides that tests install for the platform layer: a counter and its frequency,
 * sleep, folder and file sync hooks, the module path, a local port redirect and memory figures,
 * plus an opt-in log of lines. Each setter only stores its value in a global for other platform
 * code to read. Only log clearing and adding take the mutex.
 */
#include "platform/impl/test_seams.h"

#include "platform/impl/seams_internal.h"

#include <mutex>

std::function<std::int64_t()> g_seam_counter;
std::int64_t g_seam_counter_frequency = 0;
std::function<void(DWORD)> g_seam_sleep;
std::function<void(const std::string&, bool)> g_seam_folder_synced;
std::function<void()> g_seam_file_sync;
std::string g_seam_module_path;
std::uint16_t g_seam_port_from = 0;
std::uint16_t g_seam_port_to = 0;
SIZE_T g_seam_total_phys = 0;
SIZE_T g_seam_avail_phys = 0;

static bool g_log_on = false;
static std::vector<std::string> g_log;
static std::mutex g_log_lock;

void seam_set_counter(std::function<std::int64_t()> counter, std::int64_t frequency)
{
    // The frequency is zeroed whenever the counter is cleared, so the pair is always set or
    // cleared together.
    g_seam_counter_frequency = counter ? frequency : 0;
    g_seam_counter = std::move(counter);
}

void seam_set_clock(std::function<DWORD()> clock)
{
    if (!clock) {
        seam_set_counter(nullptr, 0);
        return;
    }
    // A millisecond clock becomes a counter at frequency 1000: a reading of 2500 means 2.5
    // seconds.
    seam_set_counter([clock = std::move(clock)] { return std::int64_t{clock()}; }, 1000);
}

void seam_set_sleep(std::function<void(DWORD)> sleep)
{
    g_seam_sleep = std::move(sleep);
}

void seam_on_folder_sync(std::function<void(const std::string& folder, bool synced)> look)
{
    g_seam_folder_synced = std::move(look);
}

void seam_on_file_sync(std::function<void()> inside)
{
    g_seam_file_sync = std::move(inside);
}

void seam_set_module_path(const std::string& host_path)
{
    g_seam_module_path = host_path;
}

void seam_redirect_local_port(std::uint16_t from, std::uint16_t to)
{
    g_seam_port_from = from;
    // A from port of 0 clears the redirect and forces the target to 0 too.
    g_seam_port_to = from ? to : 0;
}

void seam_set_memory_status(SIZE_T total_phys, SIZE_T avail_phys)
{
    g_seam_total_phys = total_phys;
    g_seam_avail_phys = avail_phys;
}

void seam_log_enable(bool on)
{
    g_log_on = on;
}

const std::vector<std::string>& seam_log()
{
    return g_log;
}

void seam_log_clear()
{
    std::lock_guard lock(g_log_lock);
    g_log.clear();
}

void seam_log_add(std::string line)
{
    // While the log is off, lines are dropped rather than kept for later.
    if (!g_log_on) return;
    std::lock_guard lock(g_log_lock);
    g_log.push_back(std::move(line));
}
