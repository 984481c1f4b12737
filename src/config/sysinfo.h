// The system report (dialog 118): items and values that describe the machine, its DirectX level,
// the display and sound adapters, memory, the install folder's file system and the programs' own
// files with their MD5 digests, for support requests. The dialog lists them; "Send to Clipboard"
// puts the same rows on the clipboard as "item = value" lines.
#pragma once

#include "platform/win_dialog.h"
#include "platform/win_kernel.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class File;

// A sound output device as the report names it: its driver module and its description.
struct SysinfoSoundDevice {
    std::string_view module;
    std::string_view description;
};

// The Sound page's device list (config/wnd_tp_pages.h) as the report names it, in its order.
std::vector<SysinfoSoundDevice> sysinfo_sound_devices();
// Opens the report modally over `owner`. `sound_devices` is the Sound page's device list in its
// order, which the audio "Device" indexes. Returns the value the dialog ended with.
INT_PTR sysinfo_show(HWND owner, std::span<const SysinfoSoundDevice> sound_devices);
// The dialog's procedure; WM_INITDIALOG's parameter points at a std::span of SysinfoSoundDevice
// that lives as long as the dialog.
INT_PTR sysinfo_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Where the rows go: the list view's next row, or the text as "item = value\n".
struct SysinfoReport {
    HWND list = nullptr; // null: into the text
    std::string text;
    int rows = 0;
};
// One row; a null item or value is the empty text.
void sysinfo_add_row(SysinfoReport& report, const char* item, const char* value);
// Every row in order, with the thread's priority raised while it runs and lowered after.
void sysinfo_build_report(SysinfoReport& report, std::span<const SysinfoSoundDevice> sound_devices);
// The file table's rows; each file is read once per run (the first time it opens).
void sysinfo_add_file_info(SysinfoReport& report);
// The time-stamp counter's rate in MHz, measured across a 500 ms sleep the first time and kept for
// the run; 0 without a counter.
double sysinfo_measure_cpu_clock();
// The last-write time of an open file as local calendar time; false (the time all zero) when
// unavailable.
bool file_get_local_time(const File& file, SYSTEMTIME& time);

// The name of a language id's primary language ("" for ids without one).
const char* sysinfo_language_name(LANGID language);

// ---- The file table -------------------------------------------------------------------------------
// A file of the install folder as the report last read it.
struct SysinfoFile {
    const char* name;   // relative to the install folder
    std::uint64_t size; // 0: not read yet
    std::uint8_t md5[16];
    SYSTEMTIME time;          // last write, local
    char product_version[32]; // "" without a version resource
};
constexpr int SYSINFO_FILE_COUNT = 6;
extern SysinfoFile g_sysinfo_files[SYSINFO_FILE_COUNT];
// The CPU clock of the run in MHz; negative until measured.
extern double g_sysinfo_cpu_mhz;

// ---- MD5 (RFC 1321) -------------------------------------------------------------------------------
struct Md5Context {
    std::uint32_t state[4];
    std::uint64_t bit_count;
    std::uint8_t buffer[64];
};
void md5_init(Md5Context& context);
// One 64-byte block into the state.
void md5_transform(std::uint32_t state[4], const std::uint8_t block[64]);
void md5_update(Md5Context& context, std::span<const std::uint8_t> bytes);
// Pads, takes the length and gives the 16-byte digest.
void md5_final(Md5Context& context, std::uint8_t digest[16]);
// The digest as 32 lower-case hexadecimal digits.
std::string md5_hex(const std::uint8_t digest[16]);

// ---- DirectX version --------------------------------------------------------------------------------
// The installed DirectX level: major << 16 | minor << 8 | n (n 1..26 for a letter a..z, else 0)
// and "%d.%d" or "%d.%d%c". From the diagnostics provider, else from the system files' versions.
HRESULT sysinfo_get_directx_version(DWORD& number, std::string& text);
// The diagnostics provider's "DxDiag_SystemInfo"; succeeds only when all three values were read.
// The letter is the provider's first character (' ' for none).
HRESULT sysinfo_dx_version_from_dxdiag(DWORD& major, DWORD& minor, char& letter);
// The release table over the system folder's files: the last matching row wins; 0.0 without any.
HRESULT sysinfo_dx_version_from_files(DWORD& major, DWORD& minor, char& letter);
// The file version of a version resource: high part major << 16 | minor, low part build << 16 |
// revision. E_INVALIDARG for a missing argument, E_FAIL when the file has none.
HRESULT sysinfo_get_file_version(const char* file, DWORD* high, DWORD* low);
// -1, 0 or 1 as (high, low) is below, equal to or above (reference_high, reference_low).
int sysinfo_compare_version(DWORD low, DWORD high, DWORD reference_low, DWORD reference_high);
