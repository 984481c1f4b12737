/*
 * Builds a report of item and value rows about the machine and the program. It covers time and OS,
 * processor, DirectX and display adapter, sound device, memory, the install volume, and the size,
 * date, version and MD5 of a fixed list of program files. sysinfo_add_row sends each row into a
 * list-view control when the report has one, and otherwise onto its text as "item = value" lines.
 * The dialog builds into its list at WM_INITDIALOG and builds again into text for the clipboard
 * button, both times from the sound devices passed to sysinfo_show. File facts and the processor
 * clock are cached in globals, so later builds skip the slow work.
 */
#include "config/sysinfo.h"

#include "config/app_config.h"
#include "config/cfg_resource.h"
#include "config/wnd_tp_pages.h"
#include "core/cpu.h"
#include "core/file.h"
#include "core/sys.h"
#include "platform/win_shell.h"
#include "platform/win_thread.h"
#include "platform/win_user.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

// A size of 0 marks an entry not read yet. sysinfo_add_file_info fills it once and reuses it
// afterwards; a file that cannot be opened keeps 0 and is tried again on the next build.
SysinfoFile g_sysinfo_files[SYSINFO_FILE_COUNT] = {
    {"kro_win", 0, {}, {}, {}},
    {"config", 0, {}, {}, {}},
    {"release\\programs\\ogg.dll", 0, {}, {}, {}},
    {"release\\programs\\vorbis.dll", 0, {}, {}, {}},
    {"release\\programs\\vorbisfile.dll", 0, {}, {}, {}},
    {"release\\programs\\wuvorbis.dll", 0, {}, {}, {}},
};
// Below 0 means not measured yet, 0 means no time-stamp counter, and anything else is the measured
// MHz.
double g_sysinfo_cpu_mhz = -1.0;

namespace {

// By primary language id (the low 10 bits of a language id).
constexpr const char* k_language_names[] = {
    "Neutral",    "Arabic",     "Bulgarian",
    "Catalan",    "Chinese",    "Czech",
    "Danish",     "German",     "Greek",
    "English",    "Spanish",    "Finnish",
    "French",     "Hebrew",     "Hungarian",
    "Icelandic",  "Italian",    "Japanese",
    "Korean",     "Dutch",      "Norwegian",
    "Polish",     "Portuguese", "",
    "Romanian",   "Russian",    "Croatian/Serbian",
    "Slovak",     "Albanian",   "Swedish",
    "Thai",       "Turkish",    "Urdu",
    "Indonesian", "Ukrainian",  "Belarusian",
    "Slovenian",  "Estonian",   "Latvian",
    "Lithuanian", "",           "Farsi",
    "Vietnamese", "Armenian",   "Azeri",
    "Basque",     "",           "Macedonian",
    "",           "",           "",
    "",           "",           "",
    "Afrikaans",  "Georgian",   "Faeroese",
    "Hindi",      "",           "",
    "",           "",           "Malay",
    "Kazak",      "",           "Swahili",
    "",           "Uzbek",      "Tatar",
    "Bengali",    "Punjabi",    "Gujarati",
    "Oriya",      "Tamil",      "Telugu",
    "Kannada",    "Malayalam",  "Assamese",
    "Marathi",    "Sanskrit",   "",
    "",           "",           "",
    "",           "",           "",
    "Konkani",    "Manipuri",   "Sindhi",
    "",           "",           "",
    "",           "",           "",
    "Kashmiri",   "Nepali",     "",
    "",           "",           "",
    "",           "",
};
// sysinfo_language_name answers "" for primary ids of 104 and above, as it does for the empty
// entries.
static_assert(std::size(k_language_names) == 104);

// By GetDriveTypeA's result.
constexpr const char* k_drive_type_names[] = {"Unknown", "No root dir", "Local removable", "Local fixed",
                                              "Network", "CD-ROM",      "Ram disk"};

// How long the time-stamp counter is sampled. sysinfo_measure_cpu_clock divides by it, and its
// first call blocks for this long.
constexpr DWORD k_clock_sleep_ms = 500;
// 64 KiB is read per step while a file is hashed.
constexpr DWORD k_read_chunk = 0x10000;

template <class... Args> std::string format(const char* pattern, Args... args)
{
    // snprintf cuts output longer than 511 characters and always terminates the text.
    char text[512];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

void add_row(SysinfoReport& report, const std::string& item, const std::string& value)
{
    sysinfo_add_row(report, item.c_str(), value.c_str());
}

std::string date_time_text(const char* pattern, const SYSTEMTIME& time)
{
    // The fields are passed as month, day, year, hour, minute, second; the pattern picks the
    // padding.
    return format(pattern, time.wMonth, time.wDay, time.wYear, time.wHour, time.wMinute, time.wSecond);
}

void add_system_rows(SysinfoReport& report)
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    add_row(report, "Time and date", date_time_text("%02d/%02d/%04d %02d:%02d:%02d", now));
    sysinfo_add_row(report, "OS.Version", g_os_text);
    // Languages whose primary id has no name in the table show an empty name after "System:" or
    // "User:".
    add_row(report, "OS.Language",
            format("System:%s User:%s", sysinfo_language_name(GetSystemDefaultLangID()),
                   sysinfo_language_name(GetUserDefaultLangID())));
}

void add_cpu_rows(SysinfoReport& report)
{
    const CpuInfo& cpu = g_cpu_info;
    sysinfo_add_row(report, "CPU.Description", cpu.name);
    sysinfo_add_row(report, "CPU.VendorId", cpu.vendor);
    add_row(report, "CPU.Signature",
            format("TypeID:%d FamilyID:%d ModelID:%d SteppingID:%d", cpu.type, cpu.family, cpu.model,
                   cpu.stepping));
    const std::pair<const char*, int> caches[] = {{"L1Data", cpu.cache_l1_data},
                                                  {"L1Inst", cpu.cache_l1_inst},
                                                  {"L1Trace", cpu.cache_trace},
                                                  {"L2", cpu.cache_l2},
                                                  {"L3", cpu.cache_l3}};
    std::string cache_text;
    for (const auto& [name, size] : caches)
        if (size != 0) cache_text += format("%s:%d ", name, size);
    add_row(report, "CPU.Cache", cache_text);
    const std::pair<const char*, bool> extensions[] = {
        {"MMX ", cpu.mmx},          {"MMX2 ", cpu.mmx2},
        {"3DNow! ", cpu.amd_3dnow}, {"Enhanced 3DNow! ", cpu.amd_3dnow_ext},
        {"SSE ", cpu.sse},          {"SSE2 ", cpu.sse2}};
    std::string extension_text;
    for (const auto& [name, present] : extensions)
        if (present) extension_text += name;
    add_row(report, "CPU.Extensions", extension_text);
    // The clock is kept in MHz, so 2400.0 shows as "2.400 GHz", and 0 (no time-stamp counter)
    // shows as "0.000 GHz".
    add_row(report, "CPU.Clock", format("%.03f GHz", sysinfo_measure_cpu_clock() / 1000.0));
    add_row(report, "CPU.ProcessorCount",
            format("Physical:%d  Logical:%d", cpu.physical_count, cpu.logical_count));
}

void add_directx_rows(SysinfoReport& report)
{
    DWORD number = 0;
    std::string version;
    sysinfo_get_directx_version(number, version);
    add_row(report, "DirectX.Version", version);
    HKEY key = nullptr;
    // When the key cannot be opened, only the version row appears.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Direct3D\\", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return;
    DWORD type = 0, value = 0, size = sizeof value;
    // The debug-runtime row is added only for an existing REG_DWORD value. Once opened, the key is
    // closed on both outcomes.
    if (RegQueryValueExA(key, "LoadDebugRuntime", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
            ERROR_SUCCESS &&
        type == REG_DWORD)
        add_row(report, "DirectX.LoadDebugRuntime", format("%d", value));
    RegCloseKey(key);
}

// Left out when the enumeration holds no adapter (Direct3D was not available).
void add_display_rows(SysinfoReport& report)
{
    const AdapterEnumeration& enumeration = g_cfg_settings.enumeration;
    std::uint32_t adapter = g_cfg_settings.renderer.adapter;
    // An index at or past adapter_count also covers an empty enumeration, whose count is 0.
    if (adapter >= enumeration.adapter_count) return;
    const D3DADAPTER_IDENTIFIER8& id = enumeration.adapters[adapter].identifier;
    auto version = static_cast<std::uint64_t>(id.DriverVersion);
    sysinfo_add_row(report, "Display Adapter.Driver", id.Driver);
    sysinfo_add_row(report, "Display Adapter.Description", id.Description);
    // The 64-bit driver version is split into four 16-bit fields from high to low:
    // 0x0006000E000A1234 prints as "6.14.10.4660".
    add_row(report, "Display Adapter.Version",
            format("%d.%d.%d.%d", int(version >> 48 & 0xFFFF), int(version >> 32 & 0xFFFF),
                   int(version >> 16 & 0xFFFF), int(version & 0xFFFF)));
    add_row(report, "Display Adapter.VendorId", format("0x%x", id.VendorId));
    add_row(report, "Display Adapter.DeviceId", format("0x%x", id.DeviceId));
    add_row(report, "Display Adapter.SubSysId", format("0x%x", id.SubSysId));
    add_row(report, "Display Adapter.Revision", format("%d", id.Revision));
    add_row(report, "Display Adapter.WHQLLevel", format("%d", id.WHQLLevel));
}

// The primary device stands first in the list: with more devices, "Device" 0 names the first
// real one. Left out when "Device" lies past the list.
void add_sound_rows(SysinfoReport& report, std::span<const SysinfoSoundDevice> devices)
{
    std::size_t index = g_cfg_settings.audio_device;
    // With devices [primary, A, B], Device 0 and Device 1 both show A, 2 shows B, and 3 shows
    // nothing. With a single device, Device 0 shows it.
    if (devices.size() > 1 && index == 0) index = 1;
    if (index >= devices.size()) return;
    add_row(report, "Sound Adapter.Driver", std::string(devices[index].module));
    add_row(report, "Sound Adapter.Description", std::string(devices[index].description));
}

void add_memory_rows(SysinfoReport& report)
{
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    using StatusEx = BOOL (*)(MEMORYSTATUSEX*);
    // The extended call is fetched from kernel32 at run time and is tried only when
    // g_os_generation is above 10.
    auto status_ex = g_os_generation > 10 ? reinterpret_cast<StatusEx>(GetProcAddress(
                                                GetModuleHandleA("kernel32.dll"), "GlobalMemoryStatusEx"))
                                          : nullptr;
    // If the lookup or the call fails, the older call fills just the two fields used below, from
    // its DWORD-sized counts.
    if (!status_ex || !status_ex(&status)) {
        MEMORYSTATUS plain{};
        plain.dwLength = sizeof plain;
        GlobalMemoryStatus(&plain);
        status.ullAvailPhys = plain.dwAvailPhys;
        status.ullTotalPhys = plain.dwTotalPhys;
    }
    constexpr double mb = 1024.0 * 1024.0;
    // Bytes are divided by 1048576; 536870912, for example, shows as "512.00 MB".
    add_row(report, "PhisicalMemory.Free", format("%.02f MB", double(status.ullAvailPhys) / mb));
    add_row(report, "PhisicalMemory.Total", format("%.02f MB", double(status.ullTotalPhys) / mb));
}

// The program's folder: its module path up to the last '\'.
std::string install_folder()
{
    char path[MAX_PATH] = {};
    // A null module names the process's own executable. The zeroed buffer makes a failed call
    // yield an empty path.
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    std::size_t slash = folder.rfind('\\');
    // A path without any backslash gives an empty folder.
    return slash == std::string::npos ? "" : folder.substr(0, slash);
}

// The mount point holding the folder, without its final '\' unless it is the root.
std::string volume_label(const std::string& folder)
{
    char volume[MAX_PATH] = {};
    // When the volume path cannot be found, the folder itself is used as the label.
    if (!GetVolumePathNameA(folder.c_str(), volume, MAX_PATH)) return folder;
    std::string label = volume;
    // Only a trailing backslash is removed: "C:\" becomes "C:" and "D:\Mount\" becomes "D:\Mount",
    // while a lone "\" is kept.
    if (label.size() > 1 && label.back() == '\\') label.pop_back();
    return label;
}

void add_install_rows(SysinfoReport& report)
{
    std::string folder = install_folder();
    sysinfo_add_row(report, "Install path", folder.c_str());
    // System error boxes, such as those for a drive without media, are off while the volume is
    // queried. The previous mode is restored at the end.
    UINT old_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    std::string label = "[" + volume_label(folder) + "]";
    ULARGE_INTEGER free{}, total{};
    // The free and total rows are left out when the space query fails. Labels read like
    // "[C:].Free".
    if (GetDiskFreeSpaceExA(folder.c_str(), &free, &total, nullptr)) {
        constexpr double gb = 1024.0 * 1024.0 * 1024.0;
        add_row(report, label + ".Free", format("%.02f GB", double(free.QuadPart) / gb));
        add_row(report, label + ".Total", format("%.02f GB", double(total.QuadPart) / gb));
    }
    UINT type = GetDriveTypeA(folder.c_str());
    // Results outside the seven names give an empty value.
    add_row(report, label + ".DriveType",
            type < std::size(k_drive_type_names) ? k_drive_type_names[type] : "");
    char file_system[MAX_PATH] = {};
    // On failure file_system stays zeroed, so the row's value is empty.
    GetVolumeInformationA(folder.c_str(), nullptr, 0, nullptr, nullptr, nullptr, file_system, MAX_PATH);
    add_row(report, label + ".FileSystem", file_system);
    SetErrorMode(old_mode);
}

// The product version of the first language and code page, "" without one.
void read_product_version(const std::string& path, char (&out)[32])
{
    out[0] = '\0';
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0) return;
    std::vector<std::uint8_t> block(size);
    if (!GetFileVersionInfoA(path.c_str(), handle, size, block.data())) return;
    void* value = nullptr;
    UINT length = 0;
    // The translation value must hold at least one language and code-page pair, two WORDs.
    if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length) || length < 4) return;
    const auto* translation = static_cast<const WORD*>(value);
    // Language 0x0409 with code page 0x04b0, for example, yields
    // "\StringFileInfo\040904b0\ProductVersion".
    std::string sub_block =
        format("\\StringFileInfo\\%04x%04x\\%s", translation[0], translation[1], "ProductVersion");
    if (!VerQueryValueA(block.data(), sub_block.c_str(), &value, &length)) return;
    // Versions longer than 31 characters are cut to fit out.
    std::snprintf(out, sizeof out, "%s", static_cast<const char*>(value));
}

// Size, time, version and digest of one file; false when it cannot be opened.
bool read_file_facts(const std::string& folder, SysinfoFile& entry)
{
    std::string path = folder + "\\" + entry.name;
    File file;
    // Only the open can make this return false. A failed read just ends the loop, so size and
    // digest cover the bytes read before it.
    if (FAILED(file.OpenRead(path.c_str(), 0))) return false;
    file_get_local_time(file, entry.time);
    read_product_version(path, entry.product_version);
    Md5Context md5;
    md5_init(md5);
    std::vector<std::uint8_t> chunk(k_read_chunk);
    std::uint64_t size = 0;
    DWORD done = 0;
    // The loop stops on a read error or on a read of 0 bytes, which is the end of the file.
    while (SUCCEEDED(file.Read(chunk.data(), k_read_chunk, &done)) && done > 0) {
        md5_update(md5, std::span(chunk.data(), done));
        size += done;
    }
    md5_final(md5, entry.md5);
    // A file that really is empty keeps size 0 and is therefore read again on every build.
    entry.size = size;
    return true;
}

std::span<const SysinfoSoundDevice> devices_of(HWND dialog)
{
    // GWLP_USERDATA holds the address of sysinfo_show's span parameter, stored by on_init.
    // DialogBoxParamA returns only when the modal dialog ends, so the span outlives every message.
    const auto* devices = reinterpret_cast<const std::span<const SysinfoSoundDevice>*>(
        GetWindowLongPtrA(dialog, GWLP_USERDATA));
    // Until WM_INITDIALOG stores the pointer, the user data is 0 and the device list is empty.
    return devices ? *devices : std::span<const SysinfoSoundDevice>{};
}

// Centred across the screen, at two thirds of the height the dialog leaves free.
void place_dialog(HWND dialog)
{
    RECT rect{};
    GetWindowRect(dialog, &rect);
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    // A 1024 x 768 screen and a 600 x 400 dialog give x = 212 and y = 368 x 2 / 3 = 245.
    int y = (GetSystemMetrics(SM_CYSCREEN) - height) * 2 / 3;
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

struct ReportColumn {
    const char* title;
    int width;
};
// These widths become the columns' minimum widths in pixels after widen_column.
constexpr ReportColumn k_report_columns[] = {{"Item", 160}, {"Value", 360}};

void add_column(HWND list, int index, const ReportColumn& column)
{
    LVCOLUMNA added{};
    added.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    added.cx = column.width;
    added.pszText = const_cast<char*>(column.title);
    added.iSubItem = index;
    SendMessageA(list, LVM_INSERTCOLUMNA, WPARAM(index), reinterpret_cast<LPARAM>(&added));
}

// A column is widened to its widest text, so that no item or value is cut; the list scrolls
// sideways where the two no longer fit its width.
void widen_column(HWND list, int index, const ReportColumn& column)
{
    SendMessageA(list, LVM_SETCOLUMNWIDTH, WPARAM(index), LVSCW_AUTOSIZE);
    // Autosizing may shrink a column below its declared width, and then the declared width is
    // restored: values no wider than 200 pixels still get 360.
    if (SendMessageA(list, LVM_GETCOLUMNWIDTH, WPARAM(index), 0) < column.width)
        SendMessageA(list, LVM_SETCOLUMNWIDTH, WPARAM(index), column.width);
}

// The text on the clipboard as CF_TEXT, in a block the clipboard takes.
void copy_to_clipboard(const std::string& text)
{
    // The block holds one byte more than the text, for the terminating zero.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.size() + 1);
    if (!block) return;
    void* memory = GlobalLock(block);
    if (!memory) {
        GlobalFree(block);
        return;
    }
    std::memcpy(memory, text.c_str(), text.size() + 1);
    // The block is unlocked before the clipboard takes it.
    GlobalUnlock(block);
    if (!OpenClipboard(nullptr)) {
        GlobalFree(block);
        return;
    }
    EmptyClipboard();
    // On success the clipboard owns the block, so it is freed here only when the handover is
    // refused.
    if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
    CloseClipboard();
}

void on_init(HWND dialog, LPARAM devices)
{
    // This is stored first because devices_of reads it for the report below.
    SetWindowLongPtrA(dialog, GWLP_USERDATA, devices);
    place_dialog(dialog);
    HWND list = GetDlgItem(dialog, CFG_SYSINFO_LIST);
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    for (int i = 0; i < int(std::size(k_report_columns)); ++i)
        add_column(list, i, k_report_columns[i]);
    SysinfoReport report;
    report.list = list;
    // Rows go in only after the columns exist, and the columns are widened only afterwards, since
    // autosizing measures the inserted text.
    sysinfo_build_report(report, devices_of(dialog));
    for (int i = 0; i < int(std::size(k_report_columns)); ++i)
        widen_column(list, i, k_report_columns[i]);
}

} // namespace

std::vector<SysinfoSoundDevice> sysinfo_sound_devices()
{
    std::vector<SysinfoSoundDevice> devices;
    // One entry per device, in the order of g_sound_devices.
    for (const SoundDevice& device : g_sound_devices)
        devices.push_back({device.module, device.description});
    return devices;
}

INT_PTR sysinfo_show(HWND owner, std::span<const SysinfoSoundDevice> sound_devices)
{
    return DialogBoxParamA(nullptr, MAKEINTRESOURCEA(CFG_SYSINFO_DIALOG), owner, sysinfo_dialog_proc,
                           reinterpret_cast<LPARAM>(&sound_devices));
}

INT_PTR sysinfo_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_INITDIALOG) {
        on_init(dialog, lparam);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    switch (LOWORD(wparam)) {
    case IDOK:
    case IDCANCEL:
    case CFG_SYSINFO_EXIT:
        // The dialog's result is the id of the command that closed it.
        EndDialog(dialog, LOWORD(wparam));
        return TRUE;
    case CFG_SYSINFO_CLIPBOARD: {
        // A report without a list collects text, so this second build fills report.text. The
        // cached file facts and clock make it quicker than the first build.
        SysinfoReport report;
        sysinfo_build_report(report, devices_of(dialog));
        copy_to_clipboard(report.text);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

void sysinfo_add_row(SysinfoReport& report, const char* item, const char* value)
{
    // A null item or value is shown as an empty string.
    item = item ? item : "";
    value = value ? value : "";
    if (report.list) {
        // Each row is inserted at position rows, so rows keep the order they were added in. The
        // index the insert returns addresses the row's Value text.
        LVITEMA row{LVIF_TEXT, report.rows, 0, 0, 0, const_cast<char*>(item), 0, 0, 0, 0};
        LRESULT index = SendMessageA(report.list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&row));
        LVITEMA second{LVIF_TEXT, 0, 1, 0, 0, const_cast<char*>(value), 0, 0, 0, 0};
        SendMessageA(report.list, LVM_SETITEMTEXTA, WPARAM(index), reinterpret_cast<LPARAM>(&second));
    } else {
        report.text += item;
        report.text += " = ";
        report.text += value;
        report.text += '\n';
    }
    // rows counts in both modes.
    ++report.rows;
}

void sysinfo_build_report(SysinfoReport& report, std::span<const SysinfoSoundDevice> sound_devices)
{
    // The thread runs above normal priority while the report is built, clock sampling included. It
    // ends at below normal, whatever its priority was before.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
    add_system_rows(report);
    add_cpu_rows(report);
    add_directx_rows(report);
    add_display_rows(report);
    add_sound_rows(report, sound_devices);
    add_memory_rows(report);
    add_install_rows(report);
    sysinfo_add_file_info(report);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

void sysinfo_add_file_info(SysinfoReport& report)
{
    std::string folder = install_folder();
    for (SysinfoFile& entry : g_sysinfo_files) {
        // Entries already read are reused and unread ones are read now; ones that fail to open are
        // left out of the report.
        if (entry.size == 0 && !read_file_facts(folder, entry)) continue;
        std::string name = entry.name;
        // Unlike the "Time and date" row, day and month here are not zero-padded.
        add_row(report, "[" + name + "].Date", date_time_text("%d/%d/%d %02d:%02d:%02d", entry.time));
        add_row(report, "[" + name + "].Size", format("%" PRIu64 " bytes", entry.size));
        add_row(report, "[" + name + "].ProductVersion", entry.product_version);
        add_row(report, "[" + name + "].MD5", md5_hex(entry.md5));
    }
}

double sysinfo_measure_cpu_clock()
{
    // Only the first call measures; afterwards the stored result is returned, 0 included.
    if (g_sysinfo_cpu_mhz >= 0.0) return g_sysinfo_cpu_mhz;
    g_sysinfo_cpu_mhz = 0.0;
    if (!g_cpu_info.tsc) return g_sysinfo_cpu_mhz;
    std::uint64_t start = cpu_read_tsc();
    Sleep(k_clock_sleep_ms);
    std::uint64_t end = cpu_read_tsc();
    // Ticks per millisecond divided by 1000 give ticks per microsecond, which is MHz:
    // 1,200,000,000 ticks in 500 ms yield 1.2e9 / 500 / 1000 = 2400.
    g_sysinfo_cpu_mhz = double(end - start) / k_clock_sleep_ms / 1000.0;
    return g_sysinfo_cpu_mhz;
}

bool file_get_local_time(const File& file, SYSTEMTIME& time)
{
    FILETIME utc{}, local{};
    // The third time is the last write time, converted to local time before it is split into
    // fields.
    if (GetFileTime(file.Handle(), nullptr, nullptr, &utc) && FileTimeToLocalFileTime(&utc, &local) &&
        FileTimeToSystemTime(&local, &time))
        return true;
    // On any failure the time is zeroed, so the date row then shows zeros.
    time = SYSTEMTIME{};
    return false;
}

const char* sysinfo_language_name(LANGID language)
{
    // Only the primary id counts: 0x0409 gives 9, "English", and so does 0x0809.
    std::size_t primary = language & 0x3FF;
    return primary < std::size(k_language_names) ? k_language_names[primary] : "";
}

// ---- MD5 (RFC 1321) ---------------------------------------------------------------------------

namespace {

// Per round: the shifts of its four steps; per step: the integer part of 2^32 x |sin(i + 1)|.
constexpr int k_md5_shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
constexpr std::uint32_t k_md5_sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

std::uint32_t rotate_left(std::uint32_t value, int shift)
{
    // The shifts used are 4 to 23, so neither shift count reaches 32.
    return value << shift | value >> (32 - shift);
}

} // namespace

void md5_init(Md5Context& context)
{
    // The four words are MD5's standard starting state; the bit count and the buffer start empty.
    context = Md5Context{{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}, 0, {}};
}

void md5_transform(std::uint32_t state[4], const std::uint8_t block[64])
{
    std::uint32_t words[16];
    // Each 32-bit word takes its bytes low first: bytes 01 02 03 04 give 0x04030201.
    for (int i = 0; i < 16; ++i)
        words[i] = std::uint32_t(block[i * 4]) | std::uint32_t(block[i * 4 + 1]) << 8 |
                   std::uint32_t(block[i * 4 + 2]) << 16 | std::uint32_t(block[i * 4 + 3]) << 24;
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int step = 0; step < 64; ++step) {
        int round = step / 16;
        std::uint32_t mixed;
        int word;
        switch (round) {
        case 0:
            mixed = (b & c) | (~b & d);
            word = step;
            break;
        case 1:
            mixed = (b & d) | (c & ~d);
            // From step 16 the words run 1, 6, 11, ...: (5 x 16 + 1) % 16 = 1.
            word = (5 * step + 1) % 16;
            break;
        case 2:
            mixed = b ^ c ^ d;
            // From step 32 the words run 5, 8, 11, ...: (3 x 32 + 5) % 16 = 5.
            word = (3 * step + 5) % 16;
            break;
        default:
            mixed = c ^ (b | ~d);
            // From step 48 the words run 0, 7, 14, ...
            word = (7 * step) % 16;
            break;
        }
        std::uint32_t next =
            b + rotate_left(a + mixed + k_md5_sines[step] + words[word], k_md5_shifts[round][step % 4]);
        // The registers rotate, so each step's result becomes b and the old d moves into a.
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // The block's result is added to the state, not stored over it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void md5_update(Md5Context& context, std::span<const std::uint8_t> bytes)
{
    // The bytes already waiting in the buffer are taken from the count before it grows; 130 bytes
    // fed so far leave 2 waiting.
    std::size_t held = context.bit_count / 8 % 64;
    context.bit_count += std::uint64_t(bytes.size()) * 8;
    std::size_t i = 0;
    // With 60 bytes waiting and 10 new, 4 complete the buffer and are transformed, no full block
    // follows, and the other 6 start a fresh buffer at offset 0.
    if (held + bytes.size() >= 64) {
        i = 64 - held;
        std::memcpy(context.buffer + held, bytes.data(), i);
        md5_transform(context.state, context.buffer);
        // Full blocks are hashed straight from the input, without copying.
        for (; i + 64 <= bytes.size(); i += 64)
            md5_transform(context.state, bytes.data() + i);
        held = 0;
    }
    if (i < bytes.size()) std::memcpy(context.buffer + held, bytes.data() + i, bytes.size() - i);
}

void md5_final(Md5Context& context, std::uint8_t digest[16])
{
    // The length is taken before padding, since the padding's own updates raise bit_count.
    std::uint8_t length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = std::uint8_t(context.bit_count >> (8 * i));
    // A one bit, zeros up to 56 bytes into the last block, then the message's length in bits.
    std::size_t held = context.bit_count / 8 % 64;
    // With 55 bytes waiting the pad is 1 byte, with 56 it is 64, and with 60 it is 60. The total
    // always lands 56 bytes past a block boundary, and pad stays between 1 and 64, within the
    // padding array.
    std::size_t pad = held < 56 ? 56 - held : 120 - held;
    std::uint8_t padding[64] = {0x80};
    md5_update(context, std::span(padding, pad));
    // These 8 bytes complete the last block, which md5_update transforms.
    md5_update(context, length);
    for (int i = 0; i < 16; ++i)
        digest[i] = std::uint8_t(context.state[i / 4] >> (8 * (i % 4)));
}

std::string md5_hex(const std::uint8_t digest[16])
{
    static constexpr char k_digits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 16; ++i) {
        // The high nibble comes first, so 0x3a becomes "3a"; 16 bytes give 32 characters.
        text += k_digits[digest[i] >> 4];
        text += k_digits[digest[i] & 0xF];
    }
    return text;
}
