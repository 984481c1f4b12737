// The installed DirectX level: the diagnostics provider's answer, else the system files' versions
// against the known releases.
#include "config/sysinfo.h"

#include "platform/dxdiag.h"
#include "platform/win_com.h"
#include "platform/win_shell.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace {

// Puts two 16-bit parts into one DWORD, high part first; for example version_part(4, 8) gives
// 0x00040008.
constexpr DWORD version_part(DWORD high_word, DWORD low_word)
{
    return high_word << 16 | low_word;
}

// A release recognised by a file of at least this version; `major5` is the threshold for files of
// major version 5 where the release shipped both ways (0: the one threshold holds for all).
struct FileVersion {
    // Major << 16 | minor, as sysinfo_get_file_version returns it.
    DWORD high;
    // Build << 16 | revision.
    DWORD low;
};
struct Release {
    const char* file;
    FileVersion major4;
    FileVersion major5;
    DWORD major;
    DWORD minor;
    char letter;
};
// Builds a threshold from four dotted parts. For example, at(4, 8, 1, 881) gives high 0x00040008
// and low 0x00010371.
constexpr FileVersion at(DWORD a, DWORD b, DWORD c, DWORD d)
{
    return {version_part(a, b), version_part(c, d)};
}
// Every version is at or above {0, 0}, so a row with this threshold matches whenever its file has
// a version resource. The d3d9.dll row therefore yields 9.0 from the file's presence alone.
constexpr FileVersion k_any{0, 0};
// In order: every row that matches sets the result, so the last match wins.
constexpr Release k_releases[] = {
    {"ddraw.dll", at(4, 2, 0, 95), k_any, 1, 0, ' '},
    {"ddraw.dll", at(4, 3, 0, 1096), k_any, 2, 0, ' '},
    {"ddraw.dll", at(4, 4, 0, 68), k_any, 3, 0, ' '},
    {"d3drg8x.dll", at(4, 4, 0, 70), k_any, 3, 0, 'a'},
    {"ddraw.dll", at(4, 5, 0, 155), k_any, 5, 0, ' '},
    {"ddraw.dll", at(4, 6, 0, 318), k_any, 6, 0, ' '},
    {"ddraw.dll", at(4, 6, 0, 436), k_any, 6, 1, ' '},
    {"dplayx.dll", at(4, 6, 3, 518), k_any, 6, 1, 'a'},
    {"ddraw.dll", at(4, 7, 0, 700), k_any, 7, 0, ' '},
    {"dinput.dll", at(4, 7, 0, 716), k_any, 7, 0, 'a'},
    {"ddraw.dll", at(4, 8, 0, 400), at(5, 1, 2258, 400), 8, 0, ' '},
    {"d3d8.dll", at(4, 8, 1, 881), at(5, 1, 2600, 881), 8, 1, ' '},
    {"d3d8.dll", at(4, 8, 1, 901), at(5, 1, 2600, 901), 8, 1, 'a'},
    {"mpg2splt.ax", at(6, 3, 1, 885), k_any, 8, 1, 'b'},
    {"dpnet.dll", at(4, 9, 0, 134), at(5, 2, 3677, 134), 8, 2, ' '},
    {"d3d9.dll", k_any, k_any, 9, 0, ' '},
};

// For example, d3d8.dll at 5.1.2600.881 checked against the 8.1 row has file_major 5, so the
// major5 threshold at(5, 1, 2600, 881) applies. The versions are equal and the row matches. For a
// row that shipped both ways, a file of major 6 is rejected outright.
bool release_matches(const Release& release, FileVersion version)
{
    bool two_ways = release.major5.high != 0;
    DWORD file_major = version.high >> 16;
    FileVersion threshold = release.major4;
    if (two_ways) {
        if (file_major != 4 && file_major != 5) return false;
        if (file_major == 5) threshold = release.major5;
    }
    return sysinfo_compare_version(version.low, version.high, threshold.low, threshold.high) >= 0;
}

// Releases the interface and nulls the pointer, so a pointer that was never filled is skipped.
template <class Interface> void release(Interface*& object)
{
    if (object) object->Release();
    object = nullptr;
}

// Only a VT_UI4 value counts as read. VariantClear frees whatever GetProp returned, even when the
// type did not match.
bool read_number(IDxDiagContainer& container, const WCHAR* name, DWORD& out)
{
    VARIANT value;
    VariantInit(&value);
    bool read = SUCCEEDED(container.GetProp(name, &value)) && value.vt == VT_UI4;
    if (read) out = value.ulVal;
    VariantClear(&value);
    return read;
}

// The BSTR is converted to ANSI in a 16-byte buffer and only its first character is kept. An empty
// string yields '\0', which sysinfo_get_directx_version later treats as no letter.
bool read_first_character(IDxDiagContainer& container, const WCHAR* name, char& out)
{
    VARIANT value;
    VariantInit(&value);
    char text[16] = {};
    bool read = SUCCEEDED(container.GetProp(name, &value)) && value.vt == VT_BSTR &&
                WideCharToMultiByte(CP_ACP, 0, value.bstrVal ? value.bstrVal : u"", -1, text, sizeof text,
                                    nullptr, nullptr) > 0;
    if (read) out = text[0];
    VariantClear(&value);
    return read;
}

// Initialize must come before GetRootContainer. The child container is released before the root.
HRESULT read_system_info(IDxDiagProvider& provider, DWORD& major, DWORD& minor, char& letter)
{
    DXDIAG_INIT_PARAMS parameters{sizeof parameters, DXDIAG_DX9_SDK_VERSION, FALSE, nullptr};
    IDxDiagContainer* root = nullptr;
    IDxDiagContainer* system_info = nullptr;
    HRESULT result = provider.Initialize(&parameters);
    if (SUCCEEDED(result)) result = provider.GetRootContainer(&root);
    if (SUCCEEDED(result)) result = root->GetChildContainer(u"DxDiag_SystemInfo", &system_info);
    if (SUCCEEDED(result)) {
        bool all = read_number(*system_info, u"dwDirectXVersionMajor", major);
        // The read comes before "&& all", so each of the three reads runs even after an earlier
        // one fails.
        all = read_number(*system_info, u"dwDirectXVersionMinor", minor) && all;
        all = read_first_character(*system_info, u"szDirectXVersionLetter", letter) && all;
        result = all ? S_OK : E_FAIL;
    }
    release(system_info);
    release(root);
    return result;
}

} // namespace

// For example, the provider gives 8, 1 and 'B'. The letter lowers to 'b', number becomes 8 << 16 |
// 1 << 8 | 2 = 0x00080102, and text becomes "8.1b".
HRESULT sysinfo_get_directx_version(DWORD& number, std::string& text)
{
    number = 0;
    text.clear();
    DWORD major = 0, minor = 0;
    char letter = ' ';
    // sysinfo_dx_version_from_files returns S_OK on every path. When the provider fails, the file
    // result is used instead, which is 0.0 when no row matches.
    if (FAILED(sysinfo_dx_version_from_dxdiag(major, minor, letter)) &&
        FAILED(sysinfo_dx_version_from_files(major, minor, letter)))
        return E_FAIL;
    letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    bool lettered = letter >= 'a' && letter <= 'z';
    number = major << 16 | minor << 8 | (lettered ? DWORD(letter - 'a' + 1) : 0);
    char formatted[300];
    if (lettered)
        std::snprintf(formatted, sizeof formatted, "%d.%d%c", int(major), int(minor), letter);
    else
        std::snprintf(formatted, sizeof formatted, "%d.%d", int(major), int(minor));
    text = formatted;
    return S_OK;
}

HRESULT sysinfo_dx_version_from_dxdiag(DWORD& major, DWORD& minor, char& letter)
{
    // CoUninitialize runs only when CoInitialize succeeded, so each call is balanced on this
    // thread.
    bool com_started = SUCCEEDED(CoInitialize(nullptr));
    IDxDiagProvider* provider = nullptr;
    HRESULT result = CoCreateInstance(CLSID_DxDiagProvider, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IDxDiagProvider, reinterpret_cast<void**>(&provider));
    if (SUCCEEDED(result)) result = read_system_info(*provider, major, minor, letter);
    release(provider);
    if (com_started) CoUninitialize();
    return result;
}

HRESULT sysinfo_dx_version_from_files(DWORD& major, DWORD& minor, char& letter)
{
    major = 0;
    minor = 0;
    letter = ' ';
    char folder[MAX_PATH] = {};
    UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    // When the system folder is unavailable or its path does not fit, the result stays 0.0 and
    // still reports success.
    if (length == 0 || length >= MAX_PATH) return S_OK;
    // Every row is tried, and each match overwrites the earlier one, so the table's order decides
    // the result.
    for (const Release& row : k_releases) {
        std::string path = std::string(folder) + "\\" + row.file;
        FileVersion version{};
        if (FAILED(sysinfo_get_file_version(path.c_str(), &version.high, &version.low))) continue;
        if (!release_matches(row, version)) continue;
        major = row.major;
        minor = row.minor;
        letter = row.letter;
    }
    return S_OK;
}

HRESULT sysinfo_get_file_version(const char* file, DWORD* high, DWORD* low)
{
    if (!file || !high || !low) return E_INVALIDARG;
    DWORD handle = 0;
    // The first call gives the block size and a handle that GetFileVersionInfoA takes back.
    DWORD size = GetFileVersionInfoSizeA(file, &handle);
    if (size == 0) return E_FAIL;
    std::vector<std::uint8_t> block;
    try {
        block.resize(size);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    void* value = nullptr;
    UINT length = 0;
    // The root path "\\" gives the fixed file information. The length check rejects a block too
    // short to hold it.
    if (!GetFileVersionInfoA(file, handle, size, block.data()) ||
        !VerQueryValueA(block.data(), "\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO))
        return E_FAIL;
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    *high = fixed->dwFileVersionMS;
    *low = fixed->dwFileVersionLS;
    return S_OK;
}

int sysinfo_compare_version(DWORD low, DWORD high, DWORD reference_low, DWORD reference_high)
{
    if (high != reference_high) return high < reference_high ? -1 : 1;
    if (low != reference_low) return low < reference_low ? -1 : 1;
    return 0;
}
