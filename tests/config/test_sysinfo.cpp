// The system report: its rows over scripted machine facts, the programs' files read once per run
// with their RFC 1321 digests, the dialog's list and the clipboard's text, and the DirectX level
// from the diagnostics provider or from the system files' versions.
#include "config/sysinfo.h"

#include "config/app_config.h"
#include "config/cfg_resource.h"
#include "core/cpu.h"
#include "core/sys.h"
#include "lib/archive_writer.h"
#include "platform/impl/dxdiag_seams.h"
#include "platform/impl/test_seams.h"
#include "platform/win_thread.h"
#include "platform/win_user.h"
#include "platform/window_test_support.h"
#include "settings_dialog.h"
#include "temp_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs one init, one update and one final over the whole text and returns the 16-byte digest as
// hex. This is the one-piece path that the other MD5 test compares against.
std::string md5_of(std::string_view text)
{
    Md5Context context;
    md5_init(context);
    md5_update(context, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    std::uint8_t digest[16];
    md5_final(context, digest);
    return md5_hex(digest);
}

TEST(Md5, MatchesTheTestSuiteOfRfc1321)
{
    // The eight-tens case is 80 bytes long, more than one 64-byte block, so the update has to
    // carry over a block boundary.
    const std::string eight_tens = [] {
        std::string text;
        for (int i = 0; i < 8; ++i)
            text += "1234567890";
        return text;
    }();
    const std::pair<std::string, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {eight_tens, "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : cases)
        EXPECT_EQ(md5_of(text), digest) << '"' << text << '"';
}

TEST(Md5, PiecesOfAnySizeGiveTheDigestOfTheWhole)
{
    std::vector<std::uint8_t> bytes(1000);
    // The bytes follow i * 13 + 1 modulo 256, so the 1000 bytes are neither all equal nor a simple
    // run.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i * 13 + 1);
    std::string whole = md5_of(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // Piece sizes 55, 56, 63, 64 and 65 fall on either side of the 56-byte padding limit and the
    // 64-byte block size. Sizes 1 and 999 test the smallest and largest splits.
    for (std::size_t piece : {1u, 55u, 56u, 63u, 64u, 65u, 128u, 999u}) {
        Md5Context context;
        md5_init(context);
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            md5_update(context, std::span(bytes).subspan(at, std::min(piece, bytes.size() - at)));
        std::uint8_t digest[16];
        md5_final(context, digest);
        EXPECT_EQ(md5_hex(digest), whole) << "pieces of " << piece;
    }
}

TEST(SysinfoLanguage, NamesByThePrimaryLanguageOfTheTable)
{
    // The name depends on the low part of the id, so 0x0409 and 0x0809 both read English. The ids
    // the table does not name give an empty string rather than null, since EXPECT_STREQ is
    // compared against "".
    const std::pair<LANGID, const char*> cases[] = {
        {0x0409, "English"}, {0x0809, "English"},   {0x0411, "Japanese"},
        {0x0400, "Neutral"}, {0x0417, ""},          {0x041A, "Croatian/Serbian"},
        {0x0461, "Nepali"},  {0x0467, ""},          {0x0468, ""},
        {0x03FF, ""},        {0x0436, "Afrikaans"}, {0x0457, "Konkani"},
    };
    for (const auto& [id, name] : cases)
        EXPECT_STREQ(sysinfo_language_name(id), name) << std::hex << id;
}

// ---- DirectX version ----------------------------------------------------------------------------

class DirectXVersionTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The provider and file-version seams are shared, so each test puts them back and the next
        // one starts from the default 8.1 provider.
        dxdiag_seam_reset();
        seam_clear_file_versions();
    }
};

std::pair<DWORD, std::string> directx_version()
{
    // The number and text start from values the call must overwrite, so a call that returns S_OK
    // but leaves an output untouched shows up as 0xDEAD or "stale".
    DWORD number = 0xDEAD;
    std::string text = "stale";
    EXPECT_EQ(sysinfo_get_directx_version(number, text), S_OK);
    return {number, text};
}

TEST_F(DirectXVersionTest, TheProviderReportsThePlatformLayersLevel)
{
    // The number packs major << 16 | minor << 8 | letter, with a = 1, b = 2 and so on. For
    // example, 9, 0, "c" becomes 0x090003 and "9.0c".
    EXPECT_EQ(directx_version(), (std::pair<DWORD, std::string>{0x080100, "8.1"}));
    dxdiag_seam_set_version(9, 0, "c");
    EXPECT_EQ(directx_version(), (std::pair<DWORD, std::string>{0x090003, "9.0c"}));
    dxdiag_seam_set_version(9, 0, "C");
    EXPECT_EQ(directx_version(), (std::pair<DWORD, std::string>{0x090003, "9.0c"})) << "made lower case";
    seam_set_file_version("d3d9.dll", 0x00050003, 0x0A280000, "");
    // d3d9.dll on its own would give 9.0, but the provider's 7.0 is reported instead.
    dxdiag_seam_set_version(7, 0, "");
    EXPECT_EQ(directx_version(), (std::pair<DWORD, std::string>{0x070000, "7.0"}))
        << "the provider wins over the files";
}

TEST_F(DirectXVersionTest, WithoutAProviderTheLastMatchingReleaseOfTheFilesWins)
{
    struct Given {
        const char* file;
        DWORD ms;
        DWORD ls;
    };
    struct Case {
        std::vector<Given> files;
        DWORD number;
        const char* text;
    };
    const Case cases[] = {
        {{}, 0, "0.0"},
        {{{"d3d9.dll", 0x00050003, 0x0A280000}}, 0x090000, "9.0"},
        {{{"ddraw.dll", 0x00040007, 0x000002BC}, {"dinput.dll", 0x00040007, 0x000002CC}}, 0x070001, "7.0a"},
        {{{"ddraw.dll", 0x00040007, 0x000002BC}, {"dinput.dll", 0x00040007, 0x000002CB}}, 0x070000, "7.0"},
        {{{"ddraw.dll", 0x00050001, 0x08D20190}}, 0x080000, "8.0"},
        {{{"ddraw.dll", 0x00050001, 0x08D2018F}}, 0x070000, "7.0"},
        {{{"ddraw.dll", 0x00040008, 0x00000190}}, 0x080000, "8.0"},
        {{{"ddraw.dll", 0x00040002, 0x0000005E}}, 0, "0.0"},
        {{{"ddraw.dll", 0x00040004, 0x00000044}, {"d3drg8x.dll", 0x00040004, 0x00000046}}, 0x030001, "3.0a"},
        {{{"ddraw.dll", 0x00050001, 0x08D20190}, {"d3d8.dll", 0x00050001, 0x0A280385}}, 0x080101, "8.1a"},
        {{{"d3d8.dll", 0x00050001, 0x0A280371}, {"mpg2splt.ax", 0x00060003, 0x00010375}}, 0x080102, "8.1b"},
        {{{"dpnet.dll", 0x00050002, 0x0E5D0086}}, 0x080200, "8.2"},
        {{{"dpnet.dll", 0x00060000, 0x0E5D0086}}, 0, "0.0"},
        {{{"dpnet.dll", 0x00050002, 0x0E5D0086}, {"ddraw.dll", 0x00040007, 0x000002BC}}, 0x080200, "8.2"},
    };
    // With the provider unregistered, only the scripted file versions decide the level.
    dxdiag_seam_unregister(true);
    for (const Case& c : cases) {
        // The versions are cleared before each case, so files from one case cannot leak into the
        // next.
        seam_clear_file_versions();
        for (const Given& file : c.files)
            seam_set_file_version(file.file, file.ms, file.ls, "");
        auto [number, text] = directx_version();
        EXPECT_EQ(number, c.number) << c.text;
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(DirectXVersionTest, FileVersionsComeFromTheVersionResource)
{
    DWORD high = 0, low = 0;
    EXPECT_EQ(sysinfo_get_file_version(nullptr, &high, &low), E_INVALIDARG);
    EXPECT_EQ(sysinfo_get_file_version("\\x\\ddraw.dll", nullptr, &low), E_INVALIDARG);
    // No version has been scripted yet for ddraw.dll, so the lookup fails with E_FAIL even though
    // both outputs are valid.
    EXPECT_EQ(sysinfo_get_file_version("\\x\\ddraw.dll", &high, &low), E_FAIL) << "no version resource";
    seam_set_file_version("ddraw.dll", 0x00040007, 0x000002BC, "4.07");
    // The version is scripted under the bare name "ddraw.dll", yet the lookup by the full path
    // succeeds, so the match is by file name whatever the folder.
    EXPECT_EQ(sysinfo_get_file_version("\\x\\ddraw.dll", &high, &low), S_OK);
    EXPECT_EQ(high, 0x00040007u);
    EXPECT_EQ(low, 0x000002BCu);
}

TEST(SysinfoCompareVersion, HighPartsFirstThenLowParts)
{
    struct Case {
        DWORD low, high, reference_low, reference_high;
        int result;
    };
    const Case cases[] = {
        {5, 0x00040007, 5, 0x00040007, 0},          {4, 0x00040007, 5, 0x00040007, -1},
        {6, 0x00040007, 5, 0x00040007, 1},          {0xFFFFFFFF, 0x00040006, 0, 0x00040007, -1},
        {0, 0x00040008, 0xFFFFFFFF, 0x00040007, 1}, {0x80000000, 0x80000000, 0x7FFFFFFF, 0x80000000, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sysinfo_compare_version(c.low, c.high, c.reference_low, c.reference_high), c.result)
            << std::hex << c.high << "." << c.low;
}

// ---- The report -------------------------------------------------------------------------------

// The rows of the report's text form: item and value of each line.
std::vector<std::pair<std::string, std::string>> rows_of(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // A line without " = " keeps the whole line as its item with an empty value, so every line
        // counts as one row.
        std::size_t equals = line.find(" = ");
        rows.emplace_back(line.substr(0, equals), equals == std::string::npos ? "" : line.substr(equals + 3));
    }
    return rows;
}

std::string value_of(const std::string& text, const std::string& item)
{
    for (const auto& [name, value] : rows_of(text))
        if (name == item) return value;
    return "<none>";
}

// The SYSTEMTIME fields are in order year, month, day of week, day, hour, minute, second and
// milliseconds. The report shows month, day, year and time, which gives "03/04/2025 05:06:07"; the
// day-of-week value 2 does not appear.
constexpr SYSTEMTIME k_now{2025, 3, 2, 4, 5, 6, 7, 0};

// A machine of scripted facts with the two programs in a program folder of the test's own;
// everything is put back when the test ends.
class ReportTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        seam_set_local_time(&k_now);
        seam_set_language_ids(0x0409, 0x0411);
        // The first value is the total, 2048u << 20 bytes, which shows as 2048.00 MB. The second
        // is the free amount: 12939428 / 1048576 ≈ 12.34 MB.
        seam_set_memory_status(2048u << 20, 12939428);
        // The sleep is recorded rather than waited out, along with the thread priority at that
        // moment, so a test can check both the duration and the priority the report raised.
        seam_set_sleep([this](DWORD milliseconds) {
            m_sleeps.push_back(milliseconds);
            m_priority_while_sleeping = GetThreadPriority(GetCurrentThread());
        });
        // The program's own path points at "config" in the test's folder. The install path row is
        // that folder, and the two files written next are the ones the report reads.
        seam_set_module_path(m_program.host("config"));
        put("kro_win", "kro_win program");
        put("config", "config program");
        g_os_generation = 11;
        std::strcpy(g_os_text, "Microsoft Windows 7 Linux 6.1");
        g_cpu_info = scripted_cpu();
        g_cfg_settings.enumeration.adapter_count = 1;
        g_cfg_settings.renderer.adapter = 0;
        D3DADAPTER_IDENTIFIER8& id = g_cfg_settings.enumeration.adapters[0].identifier;
        std::strcpy(id.Driver, "mesa");
        std::strcpy(id.Description, "llvmpipe");
        // Each part of the driver version takes 16 bits, so 6, 14, 10 and 9012 print as
        // "6.14.10.9012".
        id.DriverVersion = std::int64_t(6) << 48 | std::int64_t(14) << 32 | 10 << 16 | 9012;
        id.VendorId = 0x10de;
        id.DeviceId = 0x2184;
        id.SubSysId = 0x13a110de;
        id.Revision = 161;
        id.WHQLLevel = 1;
        // Device 2 of k_devices is the USB Headset, which is the sound row the first report test
        // expects.
        g_cfg_settings.audio_device = 2;
        // Facts cached by an earlier test's run would otherwise fill this test's report.
        forget_run();
    }

    void TearDown() override
    {
        forget_run();
        g_cpu_info = m_cpu;
        g_os_generation = m_os_generation;
        // snprintf with "%s" copies the saved text back without writing past the end of g_os_text.
        std::snprintf(g_os_text, sizeof g_os_text, "%s", m_os_text.c_str());
        g_cfg_settings = *m_settings;
        seam_set_module_path("");
        seam_set_sleep(nullptr);
        // The report leaves the thread at below-normal priority, so the priority is reset here
        // before the next test.
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
        seam_set_memory_status(0, 0);
        seam_set_language_ids(0, 0);
        seam_set_local_time(nullptr);
        seam_clear_file_versions();
        WindowTest::TearDown();
    }

    static CpuInfo scripted_cpu()
    {
        CpuInfo cpu{};
        std::strcpy(cpu.name, "Kro Test CPU @ 3.00GHz");
        std::strcpy(cpu.vendor, "GenuineIntel");
        cpu.family = 6;
        cpu.model = 158;
        cpu.stepping = 10;
        cpu.cache_l1_data = 32;
        cpu.cache_l2 = 1024;
        cpu.mmx = cpu.sse = cpu.sse2 = 1;
        cpu.physical_count = 4;
        cpu.logical_count = 8;
        return cpu;
    }

    // Files are read once per run and the clock measured once: a test starts a new run.
    static void forget_run()
    {
        for (SysinfoFile& file : g_sysinfo_files)
            file.size = 0;
        g_sysinfo_cpu_mhz = -1.0;
    }

    void put(const std::string& name, const std::string& text)
    {
        ASSERT_TRUE(
            tools_write_file(m_program.path() / name, std::vector<std::uint8_t>(text.begin(), text.end())));
    }

    // The report without the drives' free space, which is read anew each time: other programs
    // fill the disk meanwhile.
    static std::string steady(const std::string& text)
    {
        // Only the volume's Free row is hidden. Its item ends in "].Free", which
        // PhisicalMemory.Free does not, so the memory row is still compared.
        return std::regex_replace(text, std::regex(R"((\]\.Free = )[^\n]*)"), "$1...");
    }

    std::string report_text(std::span<const SysinfoSoundDevice> devices = k_devices)
    {
        SysinfoReport report;
        sysinfo_build_report(report, devices);
        // The row count the report gives must equal its number of lines in text form.
        EXPECT_EQ(report.rows, int(rows_of(report.text).size()));
        return report.text;
    }

    static constexpr SysinfoSoundDevice k_devices[] = {
        {"", "Primary Sound Driver"}, {"OpenAL Soft", "Built-in Audio"}, {"OpenAL Soft", "USB Headset"}};

    TempFolder m_program;
    std::vector<DWORD> m_sleeps;
    int m_priority_while_sleeping = THREAD_PRIORITY_ERROR_RETURN;

private:
    // These are initialized when the fixture is built, before SetUp overwrites the globals, so
    // they hold the values that TearDown restores.
    CpuInfo m_cpu = g_cpu_info;
    int m_os_generation = g_os_generation;
    std::string m_os_text = g_os_text;
    std::unique_ptr<ConfigSettings> m_settings = std::make_unique<ConfigSettings>(g_cfg_settings);
};

TEST_F(ReportTest, RowsComeInOrderWithTheirTexts)
{
    std::string text = report_text();
    std::vector<std::string> items;
    for (const auto& [item, value] : rows_of(text))
        items.push_back(item);
    // By the expected order, items[25] is the volume's ".Total" row. Its bracketed prefix gives
    // the volume name, which is unknown until the test runs.
    std::string volume = items[25].substr(0, items[25].find(']') + 1);
    ASSERT_EQ(volume.front(), '[');
    const std::vector<std::string> expected_items = {"Time and date",
                                                     "OS.Version",
                                                     "OS.Language",
                                                     "CPU.Description",
                                                     "CPU.VendorId",
                                                     "CPU.Signature",
                                                     "CPU.Cache",
                                                     "CPU.Extensions",
                                                     "CPU.Clock",
                                                     "CPU.ProcessorCount",
                                                     "DirectX.Version",
                                                     "Display Adapter.Driver",
                                                     "Display Adapter.Description",
                                                     "Display Adapter.Version",
                                                     "Display Adapter.VendorId",
                                                     "Display Adapter.DeviceId",
                                                     "Display Adapter.SubSysId",
                                                     "Display Adapter.Revision",
                                                     "Display Adapter.WHQLLevel",
                                                     "Sound Adapter.Driver",
                                                     "Sound Adapter.Description",
                                                     "PhisicalMemory.Free",
                                                     "PhisicalMemory.Total",
                                                     "Install path",
                                                     volume + ".Free",
                                                     volume + ".Total",
                                                     volume + ".DriveType",
                                                     volume + ".FileSystem",
                                                     "[kro_win].Date",
                                                     "[kro_win].Size",
                                                     "[kro_win].ProductVersion",
                                                     "[kro_win].MD5",
                                                     "[config].Date",
                                                     "[config].Size",
                                                     "[config].ProductVersion",
                                                     "[config].MD5"};
    EXPECT_EQ(items, expected_items) << "the four libraries are no files of the install: no rows";

    const std::pair<const char*, std::string> values[] = {
        {"Time and date", "03/04/2025 05:06:07"},
        {"OS.Version", "Microsoft Windows 7 Linux 6.1"},
        {"OS.Language", "System:English User:Japanese"},
        {"CPU.Description", "Kro Test CPU @ 3.00GHz"},
        {"CPU.VendorId", "GenuineIntel"},
        {"CPU.Signature", "TypeID:0 FamilyID:6 ModelID:158 SteppingID:10"},
        {"CPU.Cache", "L1Data:32 L2:1024 "},
        {"CPU.Extensions", "MMX SSE SSE2 "},
        {"CPU.Clock", "0.000 GHz"},
        {"CPU.ProcessorCount", "Physical:4  Logical:8"},
        {"DirectX.Version", "8.1"},
        {"Display Adapter.Driver", "mesa"},
        {"Display Adapter.Description", "llvmpipe"},
        {"Display Adapter.Version", "6.14.10.9012"},
        {"Display Adapter.VendorId", "0x10de"},
        {"Display Adapter.DeviceId", "0x2184"},
        {"Display Adapter.SubSysId", "0x13a110de"},
        {"Display Adapter.Revision", "161"},
        {"Display Adapter.WHQLLevel", "1"},
        {"Sound Adapter.Driver", "OpenAL Soft"},
        {"Sound Adapter.Description", "USB Headset"},
        {"PhisicalMemory.Free", "12.34 MB"},
        {"PhisicalMemory.Total", "2048.00 MB"},
        {"Install path", m_program.windows()},
        {"[kro_win].Size", "15 bytes"},
        {"[kro_win].ProductVersion", ""},
        {"[kro_win].MD5", "67f443759d7f2bc8af5cc02ce3f2e9b6"},
        {"[config].Size", "14 bytes"},
        {"[config].MD5", "7788e71a6275c98e016fa33a27f19104"},
    };
    for (const auto& [item, value] : values)
        EXPECT_EQ(value_of(text, item), value) << item;
    EXPECT_TRUE(std::regex_match(value_of(text, volume + ".Free"), std::regex(R"(\d+\.\d\d GB)")));
    EXPECT_TRUE(std::regex_match(value_of(text, volume + ".Total"), std::regex(R"(\d+\.\d\d GB)")));
    EXPECT_NE(value_of(text, volume + ".FileSystem"), "");
    EXPECT_TRUE(value_of(text, volume + ".DriveType") == "Local fixed" ||
                value_of(text, volume + ".DriveType") == "Ram disk");
}

TEST_F(ReportTest, AFilesDateSizeVersionAndDigestAreItsOwn)
{
    std::vector<std::uint8_t> megabyte(1 << 20);
    for (std::size_t i = 0; i < megabyte.size(); ++i)
        megabyte[i] = std::uint8_t(i * 31 + 7);
    ASSERT_TRUE(tools_write_file(m_program.path() / "kro_win", megabyte));
    // Noon in UTC is the same day in almost every zone.
    std::tm noon{};
    noon.tm_year = 2024 - 1900;
    noon.tm_mon = 5;
    noon.tm_mday = 15;
    noon.tm_hour = 12;
    // Both the access time and the modification time are set to the same whole second, so the
    // report's seconds are 00.
    const timespec times[2] = {{timegm(&noon), 0}, {timegm(&noon), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, m_program.host("kro_win").c_str(), times, 0), 0);
    seam_set_file_version("kro_win", 0x00010002, 0x00030004, "1.2.3.4");
    std::string text = report_text();
    EXPECT_EQ(value_of(text, "[kro_win].MD5"), "3f2c8bd9cfde6550fdff4b36617c3261");
    EXPECT_EQ(value_of(text, "[kro_win].Size"), "1048576 bytes");
    EXPECT_EQ(value_of(text, "[kro_win].ProductVersion"), "1.2.3.4");
    // The date part is fixed, while the hour and minute may follow the local zone of the machine
    // running the test.
    EXPECT_TRUE(std::regex_match(value_of(text, "[kro_win].Date"), std::regex(R"(6/15/2024 \d\d:\d\d:00)")))
        << value_of(text, "[kro_win].Date");
}

TEST_F(ReportTest, MissingAdaptersAndDevicesLeaveTheirRowsOut)
{
    const auto without_adapter_rows = [](const std::string& text, const char* prefix) {
        return text.find(prefix) == std::string::npos;
    };
    g_cfg_settings.enumeration.adapter_count = 0;
    // With no display adapter and an empty device list, both groups of rows drop out, yet the file
    // rows that follow are still written.
    std::string text = report_text({});
    EXPECT_TRUE(without_adapter_rows(text, "Display Adapter.")) << text;
    EXPECT_TRUE(without_adapter_rows(text, "Sound Adapter.")) << text;
    EXPECT_NE(value_of(text, "[config].MD5"), "<none>") << "the report goes on";

    g_cfg_settings.audio_device = 3;
    EXPECT_TRUE(without_adapter_rows(report_text(), "Sound Adapter.")) << "Device past the list";

    struct Case {
        std::uint32_t device;
        std::size_t count;
        const char* description;
    };
    // Device 0 shows entry 1 when the list has more than one entry and entry 0 when it has only
    // one. Device 1 also shows entry 1, and device 3 of three shows nothing.
    const Case cases[] = {{0, 3, "Built-in Audio"}, {0, 1, "Primary Sound Driver"}, {1, 3, "Built-in Audio"}};
    for (const Case& c : cases) {
        g_cfg_settings.audio_device = c.device;
        EXPECT_EQ(value_of(report_text(std::span(k_devices).first(c.count)), "Sound Adapter.Description"),
                  c.description)
            << "Device " << c.device << " of " << c.count;
    }
}

TEST_F(ReportTest, TheClockIsMeasuredOnceAndFilesAreReadOncePerRun)
{
    // With tsc set, building the report measures the clock by sleeping once for 500 ms at
    // above-normal priority.
    g_cpu_info.tsc = 1;
    std::string first = steady(report_text());
    EXPECT_EQ(m_sleeps, std::vector<DWORD>{500});
    EXPECT_EQ(m_priority_while_sleeping, THREAD_PRIORITY_ABOVE_NORMAL) << "raised while the report is built";
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_BELOW_NORMAL) << "lowered after it";
    // The file changes, but no new run has started, so the second report must still show the old
    // digest and size.
    put("kro_win", "changed");
    EXPECT_EQ(steady(report_text()), first) << "the second report reuses the clock and the files' facts";
    EXPECT_EQ(m_sleeps, std::vector<DWORD>{500});

    std::filesystem::remove(m_program.path() / "config");
    // After forget_run, kro_win is read anew and now holds "changed", while the removed config
    // gets no rows at all.
    forget_run();
    std::string next = report_text();
    EXPECT_EQ(value_of(next, "[kro_win].MD5"), "8977dfac2f8e04cb96e66882235f5aba");
    EXPECT_EQ(value_of(next, "[config].Size"), "<none>") << "a missing file gives no rows";
}

std::vector<std::string> list_rows(HWND list)
{
    std::vector<std::string> rows;
    LRESULT count = SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
    for (LRESULT row = 0; row < count; ++row) {
        char item[256] = {}, value[256] = {};
        // Only iSubItem, pszText and cchTextMax matter to LVM_GETITEMTEXTA. Sub-item 0 is the item
        // column and sub-item 1 the value column.
        LVITEMA first{0, 0, 0, 0, 0, item, sizeof item, 0, 0, 0};
        LVITEMA second{0, 0, 1, 0, 0, value, sizeof value, 0, 0, 0};
        SendMessageA(list, LVM_GETITEMTEXTA, WPARAM(row), reinterpret_cast<LPARAM>(&first));
        SendMessageA(list, LVM_GETITEMTEXTA, WPARAM(row), reinterpret_cast<LPARAM>(&second));
        // The columns are joined with " = ", so the list's rows take the same form as the report's
        // text lines.
        rows.push_back(std::string(item) + " = " + value);
    }
    return rows;
}

std::string clipboard_text()
{
    if (!OpenClipboard(nullptr)) return "<not open>";
    std::string text;
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
        // The text is copied into the string while the block is still locked, before GlobalUnlock.
        text = static_cast<const char*>(GlobalLock(block));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

// Where the report stands and what it shows, seen from inside its loop.
struct ReportSeen {
    RECT placed{};
    std::vector<std::string> listed;
    // This starts true, so if the probe never runs, the test's check that the owner was disabled
    // fails.
    bool owner_enabled = true;
};

ReportSeen look_at(HWND report, HWND owner)
{
    ReportSeen seen;
    GetWindowRect(report, &seen.placed);
    seen.listed = list_rows(GetDlgItem(report, CFG_SYSINFO_LIST));
    seen.owner_enabled = IsWindowEnabled(owner);
    return seen;
}

void expect_placed(const RECT& placed)
{
    int width = placed.right - placed.left, height = placed.bottom - placed.top;
    EXPECT_GT(width, 520) << "both columns show";
    EXPECT_EQ(placed.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    // The report is centered across the screen and placed two thirds of the way down the free
    // height. For example, a 400-pixel report on a 1080-pixel screen has its top at (1080 - 400) *
    // 2 / 3 = 453.
    EXPECT_EQ(placed.top, (GetSystemMetrics(SM_CYSCREEN) - height) * 2 / 3);
}

TEST_F(ReportTest, TheDialogListsTheRowsAndSendsTheSameTextToTheClipboardTwice)
{
    cfg_register_resources();
    ReportSeen seen;
    std::string first, second;
    HWND owner = nullptr;
    ModalProbe probe("#32770", "System Information", [&](HWND report) {
        seen = look_at(report, owner);
        SendMessageA(report, WM_COMMAND, CFG_SYSINFO_CLIPBOARD, 0);
        first = clipboard_text();
        // The program file changes between the two copies, so an equal second copy shows that the
        // files were not read again.
        put("config", "changed");
        SendMessageA(report, WM_COMMAND, CFG_SYSINFO_CLIPBOARD, 0);
        second = clipboard_text();
        SendMessageA(report, WM_COMMAND, CFG_SYSINFO_EXIT, 0);
    });
    // The lambda captures owner by reference, and the owner is set before sysinfo_show opens the
    // report, so look_at sees the window that was disabled.
    owner = probe.window();
    EXPECT_EQ(sysinfo_show(owner, k_devices), CFG_SYSINFO_EXIT);

    EXPECT_FALSE(seen.owner_enabled) << "modal";
    EXPECT_TRUE(IsWindowEnabled(owner));
    expect_placed(seen.placed);
    ASSERT_FALSE(seen.listed.empty());
    std::string lines;
    for (const std::string& row : seen.listed)
        lines += row + "\n";
    EXPECT_EQ(steady(first), steady(lines)) << "the list's rows are the clipboard's lines";
    EXPECT_EQ(steady(second), steady(first)) << "the files are not read again";
    EXPECT_EQ(value_of(first, "Sound Adapter.Description"), "USB Headset");
}

TEST_F(ReportTest, TheDialogEndsWithTheCommandThatClosedIt)
{
    cfg_register_resources();
    for (int command : {IDOK, IDCANCEL, CFG_SYSINFO_EXIT}) {
        // Each command gets a fresh probe, and sysinfo_show must return that same command
        // whichever of the three closed the report.
        ModalProbe probe("#32770", "System Information",
                         [&](HWND report) { SendMessageA(report, WM_COMMAND, WPARAM(command), 0); });
        EXPECT_EQ(sysinfo_show(probe.window(), {}), command);
    }
}

// The Graphics page's "System Info" over the program run in process.
class SystemInfoButton : public SettingsDialogTest {};

TEST_F(SystemInfoButton, OpensTheReportOverThePageWithTheSoundPagesDevice)
{
    dsound_seam_set_output_devices({"Card A", "Card B"});
    // Device 2 over the two scripted output devices is shown as "Card B" in the report's sound
    // row.
    WriteGameIni({"[audio]", "Device=2"});
    OpenSettings();
    HWND page = Page(CFG_PAGE_GRAPHICS);
    ASSERT_NE(page, nullptr);
    ReportSeen seen;
    ModalProbe probe("#32770", "System Information", [&](HWND report) {
        seen = look_at(report, Dialog());
        SendMessageA(report, WM_COMMAND, CFG_SYSINFO_EXIT, 0);
    });
    Click(page, CFG_GFX_SYSTEM_INFO);

    EXPECT_FALSE(seen.owner_enabled) << "modal over the whole settings dialog holding the page";
    EXPECT_TRUE(IsWindowEnabled(Dialog()));
    expect_placed(seen.placed);
    std::string lines;
    for (const std::string& row : seen.listed)
        lines += row + "\n";
    EXPECT_EQ(value_of(lines, "Sound Adapter.Description"), "Card B");
    // No provider or file version is scripted here, so the report shows the default provider's
    // level, 8.1.
    EXPECT_EQ(value_of(lines, "DirectX.Version"), "8.1");
    EXPECT_EQ(FindWindowA("#32770", "System Information"), nullptr) << "closed";
}

} // namespace
