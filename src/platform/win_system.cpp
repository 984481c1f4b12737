// System facts for the settings program's report: the system folder, the languages, the drives
// and their file systems, the error mode and the time-stamp counter.
#include "platform/impl/host_path.h"
#include "platform/impl/seams_internal.h"
#include "platform/impl/test_seams.h"
#include "platform/impl/win_handles.h"
#include "platform/win_kernel.h"

#include <sys/statvfs.h>
#include <x86intrin.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

constexpr LANGID k_english = 0x0409;
std::atomic<LANGID> g_system_language{0}; // 0: from the locale
std::atomic<LANGID> g_user_language{0};
// Only stored and swapped by SetErrorMode; nothing here reads it.
std::atomic<UINT> g_error_mode{0};

// Languages by their ISO 639-1 code and primary language id; each takes the default sublanguage.
struct Language {
    const char* code;
    WORD primary;
};
// Searched in order by language_of_locale. "nb" and "no" share a primary id, so both locale codes
// give the same LANGID.
constexpr Language k_languages[] = {
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06}, {"de", 0x07},
    {"el", 0x08}, {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C}, {"he", 0x0D}, {"hu", 0x0E},
    {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12}, {"nl", 0x13}, {"nb", 0x14}, {"no", 0x14},
    {"pl", 0x15}, {"pt", 0x16}, {"ro", 0x18}, {"ru", 0x19}, {"hr", 0x1A}, {"sk", 0x1B}, {"sq", 0x1C},
    {"sv", 0x1D}, {"th", 0x1E}, {"tr", 0x1F}, {"id", 0x21}, {"uk", 0x22}, {"vi", 0x2A},
};

// The locale the messages follow: LC_ALL, LC_MESSAGES, then LANG.
LANGID language_of_locale()
{
    const char* locale = nullptr;
    // The first variable that is set and not empty wins, even when a later one names a known
    // language.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value) {
            locale = value;
            break;
        }
    if (!locale) return k_english;
    // Keeps the part before the first '_', '.' or '@': "de_DE.UTF-8" gives "de", and a bare "ja"
    // stays "ja".
    std::string code(locale, std::strcspn(locale, "_.@"));
    for (const Language& language : k_languages)
        if (code == language.code) return static_cast<LANGID>(0x0400 | language.primary);
    return k_english; // "C", "POSIX" and languages without an id
}

struct Mount {
    std::string point;
    std::string type;
};

// The mount holding the host path: the longest mount point that is a folder above it.
std::optional<Mount> mount_of(const std::string& host)
{
    char resolved[PATH_MAX];
    // Links and "." parts are resolved first, so the string compare below can match the kernel's
    // mount points. A path that does not exist has no mount.
    if (!realpath(host.c_str(), resolved)) return std::nullopt;
    std::string path = resolved;
    std::ifstream mounts("/proc/self/mounts");
    std::optional<Mount> best;
    for (std::string line; std::getline(mounts, line);) {
        std::istringstream fields(line);
        std::string device, point, type;
        fields >> device >> point >> type;
        // A point counts only on a whole folder boundary: for /home/a/b, /home matches but /ho
        // does not, since the next character is 'm'. The index is in range because an equal prefix
        // with an unequal path means the path is longer.
        bool above = path == point || point == "/" ||
                     (path.compare(0, point.size(), point) == 0 && path[point.size()] == '/');
        // With >=, a later line for the same point replaces an earlier one, so the last mount
        // stacked on a folder is the one reported.
        if (above && (!best || point.size() >= best->point.size())) best = Mount{point, type};
    }
    return best;
}

std::optional<Mount> mount_of_folder(const char* folder)
{
    if (!folder) return std::nullopt;
    return mount_of(host_path_from_windows(folder));
}

} // namespace

UINT GetSystemDirectoryA(char* buffer, UINT size)
{
    // Mapped once. When the host folder has no Windows form, the name is empty.
    static const std::string folder = host_path_to_windows("/usr/lib/x86_64-linux-gnu").value_or("");
    // A buffer that is too small, or none, returns the size needed with the terminator, n + 1 for
    // a name of n characters. Otherwise the length n of the copied name is returned.
    if (!buffer || size <= folder.size()) return static_cast<UINT>(folder.size() + 1);
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    return static_cast<UINT>(folder.size());
}

LANGID GetSystemDefaultLangID()
{
    LANGID seamed = g_system_language;
    return seamed ? seamed : language_of_locale();
}

LANGID GetUserDefaultLangID()
{
    LANGID seamed = g_user_language;
    return seamed ? seamed : language_of_locale();
}

UINT SetErrorMode(UINT mode)
{
    return g_error_mode.exchange(mode);
}

BOOL GetDiskFreeSpaceExA(const char* folder, ULARGE_INTEGER* free_to_caller, ULARGE_INTEGER* total,
                         ULARGE_INTEGER* free_total)
{
    struct statvfs info {};
    // A null folder means the current folder.
    std::string host = host_path_from_windows(folder ? folder : ".");
    if (statvfs(host.c_str(), &info) != 0) return win_fail(ERROR_PATH_NOT_FOUND);
    // Computed in 64 bits: 1000 available blocks of 4096 bytes give 4096000 bytes.
    if (free_to_caller) free_to_caller->QuadPart = std::uint64_t{info.f_bavail} * info.f_frsize;
    if (total) total->QuadPart = std::uint64_t{info.f_blocks} * info.f_frsize;
    if (free_total) free_total->QuadPart = std::uint64_t{info.f_bfree} * info.f_frsize;
    return TRUE;
}

UINT GetDriveTypeA(const char* folder)
{
    auto mount = mount_of_folder(folder);
    // Both a path that cannot be mapped and one that does not exist end here.
    if (!mount) return DRIVE_NO_ROOT_DIR;
    const std::string& type = mount->type;
    // The drive type follows only from the mount's file system type; any type not listed counts as
    // fixed.
    for (const char* network : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "9p", "afs", "ceph", "fuse.sshfs"})
        if (type == network) return DRIVE_REMOTE;
    if (type == "iso9660" || type == "udf") return DRIVE_CDROM;
    if (type == "tmpfs" || type == "ramfs") return DRIVE_RAMDISK;
    return DRIVE_FIXED;
}

BOOL GetVolumePathNameA(const char* path, char* volume, DWORD size)
{
    auto mount = mount_of_folder(path);
    if (!mount) return win_fail(ERROR_PATH_NOT_FOUND);
    std::optional<std::string> point = host_path_to_windows(mount->point);
    if (!point) return win_fail(ERROR_PATH_NOT_FOUND);
    // Adds the trailing backslash, which the size check below must also leave room for.
    if (point->empty() || point->back() != '\\') *point += '\\';
    // Needs room for the path with its backslash and its terminator; nothing is written when it
    // does not fit.
    if (!volume || size <= point->size()) return win_fail(ERROR_FILENAME_EXCED_RANGE);
    std::memcpy(volume, point->c_str(), point->size() + 1);
    return TRUE;
}

BOOL GetVolumeInformationA(const char* folder, char* volume_name, DWORD volume_name_size, DWORD* serial,
                           DWORD* max_component, DWORD* flags, char* file_system, DWORD file_system_size)
{
    auto mount = mount_of_folder(folder);
    if (!mount) return win_fail(ERROR_PATH_NOT_FOUND);
    // Checked before anything is written, so a file system buffer that is too small leaves every
    // output untouched.
    if (file_system && file_system_size <= mount->type.size()) return win_fail(ERROR_INSUFFICIENT_BUFFER);
    // No volume label is reported: the name is emptied when there is room for the terminator.
    if (volume_name && volume_name_size) *volume_name = '\0';
    if (serial) *serial = 0;
    // The serial and flags are always zero, and the component limit is a fixed 255.
    if (max_component) *max_component = 255;
    if (flags) *flags = 0;
    if (file_system) std::memcpy(file_system, mount->type.c_str(), mount->type.size() + 1);
    return TRUE;
}

std::uint64_t cpu_read_tsc()
{
    // Zero where cpuid is unavailable.
    return cpuid_available() ? __rdtsc() : 0;
}

void seam_set_language_ids(LANGID system, LANGID user)
{
    // A zero for either id makes that query follow the locale again.
    g_system_language = system;
    g_user_language = user;
}
