// The screenshot hand-over: a block in the named shared memory, as the game leaves it, written as
// a PNG file relative to the current folder, and the done flag set whatever came of it.
#include "config/cfg_handover.h"

#include "core/handover.h"
#include "platform/impl/host_path.h"
#include "platform/win_file.h"
#include "platform/win_kernel.h"

#include "config_fixture.h"
#include "lib/screenshot_share_writer.h"
#include "png_read_back.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

// Six pixels for a 3 by 2 image; the first test reads each as 0xRRGGBB by shifting out 16, 8 and 0
// bits, so 0x102030 becomes the bytes 0x10, 0x20, 0x30.
const std::uint32_t k_pixels[] = {0xFF0000, 0x00FF00, 0x0000FF, 0x102030, 0xFFFFFF, 0x000000};

// Each test runs with a fresh temporary folder as the current folder, so the header's relative
// name lands inside it. The named mapping lives as long as m_mapping_guard holds it.
class ScreenshotHandover : public ::testing::Test {
protected:
    // cfg_save_shared_screenshot resolves the header's name against the current folder, so the
    // folder has to be set before any test calls it.
    void SetUp() override { SetCurrentDirectoryA(m_folder.windows("").c_str()); }
    // Dropping the guard unmaps the view and closes the handle, so no mapping under
    // SCREENSHOT_SHARE_NAME outlives the test.
    void TearDown() override { m_mapping_guard.reset(); }

    // The block in a fresh mapping of exactly its size; returns the view to read the flag from.
    ScreenshotShareHeader* Share(const std::vector<std::uint8_t>& block)
    {
        // The mapping is backed by the paging file and is exactly block.size() bytes, so the end
        // of the view is the end of the block. The "height past the view" case depends on that.
        HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                            DWORD(block.size()), SCREENSHOT_SHARE_NAME);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_NE(mapping, nullptr);
        // A size of 0 maps the whole object, which here is the whole block.
        void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
        std::memcpy(view, block.data(), block.size());
        // Assigning a new guard releases the previous one only after the new mapping exists; the
        // case loop in RefusedHeaders resets the guard itself for that reason.
        m_mapping_guard = std::make_shared<MappingGuard>(mapping, view);
        // The header sits at the start of the view; the tests read its done flag after the call to
        // see what the program left there.
        return static_cast<ScreenshotShareHeader*>(view);
    }
    bool Written(const char* relative) const { return std::filesystem::exists(m_folder.path() / relative); }
    // Counts regular files at any depth, so a PNG written into a "screenshot" sub-folder counts
    // and a bare folder does not.
    std::size_t FilesWritten() const
    {
        std::size_t count = 0;
        for (auto& entry : std::filesystem::recursive_directory_iterator(m_folder.path()))
            count += entry.is_regular_file();
        return count;
    }

    // Owns one view and its mapping handle; destruction unmaps the view first and then closes the
    // handle.
    struct MappingGuard {
        MappingGuard(HANDLE mapping, void* view) : mapping(mapping), view(view) {}
        ~MappingGuard()
        {
            UnmapViewOfFile(view);
            CloseHandle(mapping);
        }
        HANDLE mapping;
        void* view;
    };
    TempFolder m_folder;
    RuntimeFolder m_runtime;
    WorkingDirectoryGuard m_working;
    // Null until Share runs, and again after a reset.
    std::shared_ptr<MappingGuard> m_mapping_guard;
};

// A well-formed 3 by 2 job must give S_OK, set done to 1 and leave an 8-bit RGB PNG whose bytes
// match k_pixels in row order.
TEST_F(ScreenshotHandover, ValidJobWritesTheRgbFileAndSetsDone)
{
    auto* header =
        Share(screenshot_share_block(screenshot_share_header(3, 2, "screenshot\\img00.png"), 3, k_pixels));
    EXPECT_EQ(cfg_save_shared_screenshot(), S_OK);
    EXPECT_EQ(header->done, 1u);
    const auto path = m_folder.path() / "screenshot" / "img00.png";
    ASSERT_TRUE(std::filesystem::exists(path));

    ReadBack back = read_with_libpng(path.string());
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.width, 3u);
    EXPECT_EQ(back.height, 2u);
    EXPECT_EQ(back.bit_depth, 8);
    EXPECT_EQ(back.color_type, PNG_COLOR_TYPE_RGB);
    // 3 by 2 pixels at 3 bytes each gives 18 bytes; the alpha-free RGB layout is what the colour
    // type check above requires.
    ASSERT_EQ(back.rows.size(), 18u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(back.rows[i * 3], k_pixels[i] >> 16 & 0xFF) << i;
        EXPECT_EQ(back.rows[i * 3 + 1], k_pixels[i] >> 8 & 0xFF) << i;
        EXPECT_EQ(back.rows[i * 3 + 2], k_pixels[i] & 0xFF) << i;
    }
}

// With no mapping under the share name, nothing is read, so the call fails and no file appears.
TEST_F(ScreenshotHandover, NoWaitingScreenshotDoesNothing)
{
    EXPECT_EQ(cfg_save_shared_screenshot(), E_FAIL);
    EXPECT_EQ(FilesWritten(), 0u);
}

// Each case breaks one rule of an otherwise valid header. Every case must give E_FAIL, still set
// done to 1 so the game stops waiting, and write no file.
TEST_F(ScreenshotHandover, RefusedHeadersWriteNothingButSetDone)
{
    struct Case {
        const char* what;
        ShareHeaderFields header;
    };
    // Builds the valid 3 by 2 header and then applies one change to it, so each case differs from
    // a good job in one field only.
    auto with = [](auto change) {
        ShareHeaderFields header = screenshot_share_header(3, 2, "screenshot\\img00.png");
        change(header);
        return header;
    };
    // For example, "pitch below width x 4": a width of 3 needs 12 bytes per row, and a pitch of 8
    // falls short of that. The name cases cover a rooted path, a climb out of the folder, a climb
    // through a sub-folder and a drive prefix.
    const Case cases[] = {
        {"width 0", with([](ShareHeaderFields& h) { h.width = 0; })},
        {"width 100000", with([](ShareHeaderFields& h) { h.width = 100000; })},
        {"pitch below width x 4", with([](ShareHeaderFields& h) { h.pitch = 8; })},
        {"height past the view", with([](ShareHeaderFields& h) { h.height = 100000; })},
        {"no terminator", with([](ShareHeaderFields& h) { h.name.fill('a'); })},
        {"rooted", screenshot_share_header(3, 2, "\\tmp\\x.png")},
        {"up and out", screenshot_share_header(3, 2, "..\\x.png")},
        {"up inside", screenshot_share_header(3, 2, "screenshot\\..\\..\\x.png")},
        {"drive", screenshot_share_header(3, 2, "C:x.png")},
    };
    for (const Case& c : cases) {
        auto* header = Share(screenshot_share_block(c.header, 3, k_pixels));
        EXPECT_EQ(cfg_save_shared_screenshot(), E_FAIL) << c.what;
        EXPECT_EQ(header->done, 1u) << c.what;
        EXPECT_EQ(FilesWritten(), 0u) << c.what;
        // The mapping is closed before the next case, so that case's Share creates a fresh object
        // holding its own block and does not find this one still open under the same name.
        m_mapping_guard.reset();
    }
}

// A folder named img00.png stands where the PNG would go, so the write cannot succeed. Only a
// failing HRESULT is required, but done must still be set.
TEST_F(ScreenshotHandover, UnwritableFileStillSetsDone)
{
    // create_directories returns true only when it created the folder, which confirms that the
    // obstacle is in place.
    ASSERT_TRUE(std::filesystem::create_directories(m_folder.path() / "screenshot" / "img00.png"));
    auto* header =
        Share(screenshot_share_block(screenshot_share_header(3, 2, "screenshot\\img00.png"), 3, k_pixels));
    EXPECT_TRUE(FAILED(cfg_save_shared_screenshot()));
    EXPECT_EQ(header->done, 1u);
}

} // namespace

namespace {

// Runs with a temporary program folder, holding a "screenshot" sub-folder, as the current folder;
// the user folder comes from UserFolderTest.
class SettingsLeftovers : public UserFolderTest {
protected:
    void SetUp() override
    {
        UserFolderTest::SetUp();
        SetCurrentDirectoryA(m_program.windows("").c_str());
        std::filesystem::create_directories(m_program.path() / "screenshot");
    }
    // m_back was captured when the fixture was constructed, before SetUp changed the folder, so
    // this restores the folder the test started in.
    void TearDown() override { std::filesystem::current_path(m_back); }

    // A write of an earlier run, as a kill left it.
    static void PlantStale(const std::filesystem::path& path)
    {
        // The file is backdated by one hour so that it counts as older than the program's start. A
        // file written just now, like img08 below, must survive.
        write_host_file(path, "half");
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() -
                                                   std::chrono::hours(1));
    }

    std::filesystem::path m_back = std::filesystem::current_path();
    TempFolder m_program;
};

} // namespace

// A kill inside a PNG write or a settings write leaves a temporary; the next start of the
// settings program removes those of its own files, and only those: key files' also in the
// folders below the user folder that the key-file walk reads.
TEST_F(SettingsLeftovers, TheStartRemovesTheStaleTemporariesOfItsOwnFiles)
{
    const std::filesystem::path shots = m_program.path() / "screenshot";
    const std::filesystem::path keys = UserHost() / "keys" / "pads";
    std::filesystem::create_directories(keys);
    // The settings program's own temporaries: config.ini and kro_win.ini in the user folder, and
    // key files both at the top and two levels down.
    const char* user_stale[] = {"config.ini.tmp~ABC123", "kro_win.ini.tmp~XYZ789", "key_00.ky.tmp~K3Y000",
                                "keys/pads/pad.ky.tmp~P4D000"};
    // These are kept: the temporary of a file that is not the program's own, the real config.ini,
    // and a config.ini temporary below the user folder, where only key-file temporaries belong to
    // the program.
    const char* user_kept[] = {"kro_00.nacci.tmp~AAAAAA", "config.ini", "keys/pads/config.ini.tmp~ABC123"};
    for (const char* name : user_stale)
        PlantStale(UserHost() / name);
    for (const char* name : user_kept)
        PlantStale(UserHost() / name);
    // A stale PNG temporary in "screenshot" goes; the .txt temporary next to it is not the
    // program's own and stays.
    PlantStale(shots / "img07.png.tmp~Q1W2E3");
    PlantStale(shots / "notes.txt.tmp~Q1W2E3");
    // This one is written with the current time, so it is younger than the start and must be kept
    // even though its name matches.
    write_host_file(shots / "img08.png.tmp~NEW000", "a write that began after the start");

    cfg_remove_leftovers();
    EXPECT_EQ(folder_names(UserHost()),
              (std::vector<std::string>{"config.ini", "keys", "kro_00.nacci.tmp~AAAAAA"}));
    EXPECT_EQ(folder_names(keys), std::vector<std::string>{"config.ini.tmp~ABC123"});
    EXPECT_EQ(folder_names(shots),
              (std::vector<std::string>{"img08.png.tmp~NEW000", "notes.txt.tmp~Q1W2E3"}));
}
