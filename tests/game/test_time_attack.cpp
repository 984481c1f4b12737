/*
 * Tests that the time-attack records (record.ta) and story times (record.ta2) survive a write and
 * a read, whether stored in the user folder or in the store's remote storage. Each test runs in a
 * fresh temporary working folder, with a store rooted in its "store" subfolder, and fills both
 * global tables with junk before anything is read. Files are built with the record_file_bytes
 * helpers, damaged on purpose, and placed locally or remotely. The tests then check the tables,
 * the bytes on disk, the kept copies and the text on the standard error. The last two suites test
 * the pure time helpers without any fixture.
 */
#include "game/g_ta.h"

#include "core/ini.h"
#include "core/userdir.h"
#include "lib/le_bytes.h"
#include "lib/ta_writer.h"
#include "platform/impl/steam_api_seams.h"
#include "platform/steam_api.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Exact byte sizes of record.ta and record.ta2 as the read checks demand; the damaged-file
// messages quote 616.
constexpr std::size_t k_records_size = 616;
constexpr std::size_t k_story_size = 88;

// Files are read back as strings, so byte vectors are turned into strings for direct comparison.
std::string as_text(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// Reads a word in host byte order; the caller must keep offset + 4 within the string, which the
// round-trip test ensures by asserting the file sizes first.
std::uint32_t u32_at(const std::string& bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Records in the user folder under a temporary working folder, and a store of their own
// whose cloud storage is off until a test switches it on.
class TimeAttack : public ::testing::Test {
protected:
    // The working folder moves into the temporary folder first, so every relative user-folder path
    // and the store folder land inside it.
    void SetUp() override
    {
        fs::current_path(m_temp.path());
        // The profile flag is global, so its old value is saved here and restored in TearDown.
        m_saved_profile_here = g_user_profile_here;
        g_user_profile_here = 1;
        seam_set_store_folder(m_temp.host("store"));
        ASSERT_TRUE(SteamAPI_Init());
        g_remote_storage = SteamRemoteStorage();
        // Junk goes in last, after the store is up, so that any default a read fails to write
        // shows as 0x5A bytes.
        FillWithJunk();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the storage pointer is dropped before the API shuts down, and
        // the store folder is reset afterwards.
        g_remote_storage = nullptr;
        SteamAPI_Shutdown();
        seam_set_store_folder("");
        g_user_profile_here = m_saved_profile_here;
    }

    // Cloud storage needs both the account switch and the app switch; without this call, writes go
    // to the user folder.
    void CloudOn()
    {
        ASSERT_TRUE(seam_set_cloud_enabled_for_account(true));
        g_remote_storage->SetCloudEnabledForApp(true);
    }
    // Values no read leaves behind, so the defaults and every copied byte show.
    static void FillWithJunk()
    {
        std::memset(&g_ta_records, 0x5A, sizeof g_ta_records);
        std::memset(&g_ta_story_times, 0x5A, sizeof g_ta_story_times);
    }
    // The user folder comes back with backslashes; they are turned into slashes and joined under
    // the temporary folder to get a host path.
    fs::path Local(const char* name) const
    {
        char folder[MAX_PATH];
        sys_user_folder(folder);
        std::string relative(folder);
        std::replace(relative.begin(), relative.end(), '\\', '/');
        return m_temp.path() / relative / name;
    }
    void PutLocal(const char* name, const std::vector<std::uint8_t>& bytes) const
    {
        fs::create_directories(Local(name).parent_path());
        write_host_file(Local(name), as_text(bytes));
    }
    // Sizes the string from GetFileSize and then reads into it; a missing file therefore gives an
    // empty string.
    static std::string Remote(const char* name)
    {
        std::string bytes(static_cast<std::size_t>(g_remote_storage->GetFileSize(name)), '\0');
        g_remote_storage->FileRead(name, bytes.data(), static_cast<std::int32_t>(bytes.size()));
        return bytes;
    }
    static void PutRemote(const char* name, const std::vector<std::uint8_t>& bytes)
    {
        ASSERT_TRUE(g_remote_storage->FileWrite(name, bytes.data(), static_cast<std::int32_t>(bytes.size())));
    }

    // The defaults a failed or missing read must leave in every entry: a zero time, both reserved
    // fields all ones, and no new-record mark.
    static void ExpectRecordDefaults()
    {
        for (const TimeAttackEntry& entry : g_ta_records.entries) {
            EXPECT_EQ(entry.best_ms, 0u);
            EXPECT_EQ(entry.reserved_word, -1);
            EXPECT_EQ(entry.reserved_byte, 0xFF);
            EXPECT_EQ(entry.new_record, 0);
        }
    }
    static void ExpectNoNewRecordFlag()
    {
        for (const TimeAttackEntry& entry : g_ta_records.entries)
            EXPECT_EQ(entry.new_record, 0);
    }

    TempFolder m_temp;
    // Declared after m_temp, so it is destroyed before the temporary folder is.
    WorkingDirectoryGuard m_working_directory;
    std::uint8_t m_saved_profile_here = 0;
};

// A time-attack table with a boss-rush time marked new and a last-stage time.
std::vector<std::uint8_t> sample_time_table()
{
    // Entry (0, 0) gets the new-record mark set to 1, so the reads can be seen to clear it.
    std::vector<std::uint8_t> table = record_time_table();
    record_put_time(table, ta_index(0, 0), 754321, 1);
    record_put_time(table, ta_index(2, 15), 61234, 0);
    return table;
}

void expect_sample_times()
{
    EXPECT_EQ(g_ta_records.entries[ta_index(0, 0)].best_ms, 754321u);
    EXPECT_EQ(g_ta_records.entries[ta_index(2, 15)].best_ms, 61234u);
    // An untouched entry must still hold its defaults, so the read copied only what the file held.
    EXPECT_EQ(g_ta_records.entries[ta_index(1, 7)].best_ms, 0u);
    EXPECT_EQ(g_ta_records.entries[ta_index(1, 7)].reserved_word, -1);
}

class TimeAttackStorage : public TimeAttack, public ::testing::WithParamInterface<bool> {
protected:
    bool RemoteCase() const { return GetParam(); }
    // The bytes as stored, checking they are where they belong and nowhere else.
    std::string Stored(const char* name) const
    {
        // The file must be in exactly one place: remote when the parameter is true, local
        // otherwise.
        EXPECT_EQ(g_remote_storage->FileExists(name), RemoteCase()) << name;
        EXPECT_EQ(fs::exists(Local(name)), !RemoteCase()) << name;
        return RemoteCase() ? Remote(name) : read_host_file(Local(name));
    }
};

TEST_P(TimeAttackStorage, BothFilesRoundTripAndKeepTheirReservedBytes)
{
    if (RemoteCase()) CloudOn();
    // With no file in either place, the read must still replace all the junk with the defaults.
    ta_read_records(); // nothing there yet
    ExpectRecordDefaults();
    for (int i = 0; i < TA_ENTRY_COUNT; ++i) {
        // Distinct times and unused_9 bytes per entry, with every second entry marked new, so a
        // shifted or dropped entry changes the memcmp.
        g_ta_records.entries[i].best_ms = 1000u + 7u * static_cast<std::uint32_t>(i);
        g_ta_records.entries[i].unused_9 = static_cast<std::uint8_t>(i);
        g_ta_records.entries[i].new_record = i % 2 ? 1 : 0;
    }
    for (int i = 0; i < TA_STORY_COUNT; ++i)
        g_ta_story_times.entries[i] = {300000u + static_cast<std::uint32_t>(i), 0xC0DE0000u + i};
    TimeAttackTable written = g_ta_records;
    const StoryTimeTable written_story = g_ta_story_times;

    ta_write_records();
    ta_write_records2();
    FillWithJunk();
    ta_read_records();
    ta_read_records2();

    // Only new_record is expected to differ after the round trip; every other byte, including
    // unused_9, must come back as written.
    for (TimeAttackEntry& entry : written.entries)
        entry.new_record = 0;
    EXPECT_EQ(std::memcmp(&g_ta_records, &written, sizeof written), 0);
    EXPECT_EQ(std::memcmp(&g_ta_story_times, &written_story, sizeof written_story), 0);

    // Stored also checks that neither file appeared in the other place.
    const std::string records = Stored("record.ta");
    const std::string story = Stored("record.ta2");
    ASSERT_EQ(records.size(), k_records_size);
    ASSERT_EQ(story.size(), k_story_size);
    // Both files share a header: a four-byte tag, a word of 13, a word below 4096, a word whose
    // 0x000F000F bits are clear, the signature at bytes 16 to 31 and a nonzero word at 32.
    for (const std::string& file : {records, story}) {
        EXPECT_EQ(file.substr(0, 4), std::string("Kro\0", 4));
        EXPECT_EQ(u32_at(file, 4), 13u);
        EXPECT_LT(u32_at(file, 8), 4096u);
        EXPECT_EQ(u32_at(file, 12) & 0x000F000Fu, 0u);
        EXPECT_EQ(file.substr(16, 16), "KRO-TIMEATTACK-1")
            << "the signature is restored before it is written";
        EXPECT_NE(u32_at(file, 32), 0u);
    }
    // Byte 40 is where the table starts; if its first word equals the first stored time, the table
    // was written in plain form.
    EXPECT_NE(u32_at(records, 40), written.entries[0].best_ms) << "the table is scrambled";
}

INSTANTIATE_TEST_SUITE_P(TimeAttack, TimeAttackStorage, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "RemoteStorage" : "UserFolder";
                         });

TEST_F(TimeAttack, ARecordFileCountsOnlyWhenWholeAndItsCrcHolds)
{
    constexpr std::uint32_t k_seed = 0x2468ACE1;
    struct Case {
        const char* name;
        std::uint32_t seed;
        std::function<void(std::vector<std::uint8_t>&)> change;
        bool read;
    };
    // Plain files (seed 0) end in zero bytes, so a zero-filled short read would pass the CRC.
    const std::vector<Case> cases = {
        {"unchanged", k_seed, [](auto&) {}, true},
        {"not scrambled", 0, [](auto&) {}, true},
        {"another magic and version", k_seed,
         [](auto& file) {
             // Changing the first two header words still reads, so the reader does not check them.
             le_patch_u32(file, 0, 0x11223344);
             le_patch_u32(file, 4, 99);
         },
         true},
        {"a byte past the record", k_seed, [](auto& file) { file.push_back(0); }, true},
        {"one table byte changed", k_seed, [](auto& file) { file.at(40 + 12 * 20 + 5) ^= 0x01; }, false},
        {"CRC changed", k_seed, [](auto& file) { file.at(37) ^= 0x80; }, false},
        {"one byte short", 0, [](auto& file) { file.pop_back(); }, false},
        {"empty", k_seed, [](auto& file) { file.clear(); }, false},
    };
    // Each case writes a fresh file, so one case's damage never carries into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> file = record_file_bytes(sample_time_table(), c.seed);
        c.change(file);
        PutLocal("record.ta", file);
        FillWithJunk();
        ta_read_records();
        if (c.read)
            expect_sample_times();
        else
            ExpectRecordDefaults();
        // The mark stored for entry (0, 0) never survives a read, whether the file was accepted or
        // refused.
        ExpectNoNewRecordFlag();
    }

    // Removing the file must also restore the defaults over the junk.
    fs::remove(Local("record.ta"));
    FillWithJunk();
    ta_read_records();
    ExpectRecordDefaults();
}

// A records file that is there but damaged is renamed beside itself before anything can write over
// it, and one line on the standard error names both files and says why; the game goes on with the
// defaults. A second damaged file takes the next name, and the first keep stays as it was.
TEST_F(TimeAttack, ADamagedFileIsKeptBesideItAndSaidOnce)
{
    // why is the exact phrase the reader prints for each kind of damage; the two short cases give
    // the byte count found against 616.
    const struct {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> change;
        const char* why;
    } cases[] = {
        {"one table byte changed", [](auto& file) { file.at(40 + 12 * 20 + 5) ^= 0x01; },
         "fails its CRC check"},
        {"one byte short", [](auto& file) { file.pop_back(); }, "holds 615 bytes, not 616"},
        {"empty", [](auto& file) { file.clear(); }, "holds 0 bytes, not 616"},
    };
    const fs::path records = Local("record.ta");
    std::vector<std::string> kept;
    // The same record.ta is damaged again on each pass, so the kept copies pile up in order.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> file = record_file_bytes(sample_time_table(), 0x2468ACE1);
        c.change(file);
        PutLocal("record.ta", file);
        testing::internal::CaptureStderr();
        ta_read_records();
        const std::string told = testing::internal::GetCapturedStderr();
        ExpectRecordDefaults();
        kept.push_back(as_text(file));

        // The suffix counts the copies kept so far: the first damaged file becomes ".damaged-1"
        // and the second ".damaged-2".
        const std::string keep = records.string() + ".damaged-" + std::to_string(kept.size());
        EXPECT_EQ(told, "the records file \"" + records.string() + "\" " + c.why + ": kept as \"" + keep +
                            "\"; the records start from their defaults\n");
        // The write replaces the damaged file with a whole one, while every earlier kept copy
        // still holds its own damaged bytes.
        ta_write_records(); // as the next stage's end does
        EXPECT_EQ(read_host_file(records).size(), k_records_size);
        for (std::size_t n = 0; n < kept.size(); ++n)
            EXPECT_EQ(read_host_file(records.string() + ".damaged-" + std::to_string(n + 1)), kept[n]) << n;
    }
}

// The first run finds no records and says nothing; neither does a sound file.
TEST_F(TimeAttack, AMissingOrSoundFileSaysNothing)
{
    testing::internal::CaptureStderr();
    ta_read_records();
    ta_read_records2();
    ta_write_records();
    ta_read_records();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Only the one written file is there: no record.ta2 was written and nothing was kept as
    // damaged.
    EXPECT_EQ(folder_names(Local("record.ta").parent_path()), std::vector<std::string>{"record.ta"});
}

TEST_F(TimeAttack, StoryDefaultsClearTheTimesAndKeepTheSecondWords)
{
    // Two words for each story entry, time first; the second words are made distinct so they can
    // be told apart from their defaults.
    std::array<std::uint32_t, 12> words{};
    for (std::size_t i = 0; i < RECORD_STORY_ENTRY_COUNT; ++i) {
        words[2 * i] = 500000u + static_cast<std::uint32_t>(i);
        words[2 * i + 1] = 0xBEEF00u + static_cast<std::uint32_t>(i);
    }
    std::vector<std::uint8_t> file = record_file_bytes(record_story_table(words), 0x13572468);
    PutLocal("record.ta2", file);
    ta_read_records2();
    for (std::size_t i = 0; i < RECORD_STORY_ENTRY_COUNT; ++i) {
        EXPECT_EQ(g_ta_story_times.entries[i].best_ms, words[2 * i]);
        EXPECT_EQ(g_ta_story_times.entries[i].kept, words[2 * i + 1]);
    }

    // Flipping a bit in the last byte makes the story file fail its check.
    file.at(k_story_size - 1) ^= 0x10;
    PutLocal("record.ta2", file);
    // These in-memory second words must survive the refused read, while the times go back to zero.
    for (std::size_t i = 0; i < RECORD_STORY_ENTRY_COUNT; ++i)
        g_ta_story_times.entries[i] = {1234, 0x700u + static_cast<std::uint32_t>(i)};
    ta_read_records2();
    for (std::size_t i = 0; i < RECORD_STORY_ENTRY_COUNT; ++i) {
        EXPECT_EQ(g_ta_story_times.entries[i].best_ms, 0u);
        EXPECT_EQ(g_ta_story_times.entries[i].kept, 0x700u + i);
    }
}

TEST_F(TimeAttack, ARemoteFileOfAnotherSizeIsDeletedThereAndTheDefaultsUsed)
{
    CloudOn();
    std::vector<std::uint8_t> good = record_file_bytes(sample_time_table(), 0x2468ACE1);
    // A remote copy takes precedence, so this good local file must come through unchanged.
    PutLocal("record.ta", good); // not consulted while the remote copy exists
    std::vector<std::uint8_t> short_copy(good.begin(), good.end() - 1);
    PutRemote("record.ta", short_copy);
    testing::internal::CaptureStderr();
    ta_read_records();
    const std::string told = testing::internal::GetCapturedStderr();
    ExpectRecordDefaults();
    // A remote file of the wrong size is deleted from the store, after a copy is kept in the user
    // folder.
    EXPECT_FALSE(g_remote_storage->FileExists("record.ta"));
    EXPECT_EQ(read_host_file(Local("record.ta")), as_text(good));
    const std::string keep = Local("record.ta").string() + ".damaged-1";
    EXPECT_EQ(read_host_file(keep), as_text(short_copy)) << "the copy is kept in the user folder first";
    EXPECT_EQ(told, "the cloud records file \"record.ta\" holds 615 bytes, not 616: kept as \"" + keep +
                        "\"; the records start from their defaults\n");

    // record.ta2 is checked against its own size, so a 616-byte file is refused and deleted as
    // well.
    PutRemote("record.ta2", good); // the other file's size
    ta_read_records2();
    EXPECT_EQ(g_ta_story_times.entries[0].best_ms, 0u);
    EXPECT_FALSE(g_remote_storage->FileExists("record.ta2"));
}

// A cloud copy that fails its check stays there until the next write replaces it; its copy in the
// user folder outlives that.
TEST_F(TimeAttack, ADamagedRemoteCopyIsCopiedIntoTheUserFolder)
{
    CloudOn();
    std::vector<std::uint8_t> damaged = record_file_bytes(sample_time_table(), 0x2468ACE1);
    // The size is right, so this fails only the CRC check; such a copy stays in the store.
    damaged.at(100) ^= 0x04;
    PutRemote("record.ta", damaged);
    testing::internal::CaptureStderr();
    ta_read_records();
    const std::string told = testing::internal::GetCapturedStderr();
    ExpectRecordDefaults();
    const std::string keep = Local("record.ta").string() + ".damaged-1";
    EXPECT_NE(told.find("the cloud records file \"record.ta\" fails its CRC check: kept as \"" + keep),
              std::string::npos)
        << told;
    ta_write_records();
    // The next write replaces the damaged remote copy, and the copy kept in the user folder stays
    // as it was.
    EXPECT_NE(Remote("record.ta"), as_text(damaged));
    EXPECT_EQ(read_host_file(keep), as_text(damaged));
}

TEST_F(TimeAttack, WithoutARemoteCopyTheUserFolderIsRead)
{
    CloudOn();
    PutLocal("record.ta", record_file_bytes(sample_time_table(), 0x2468ACE1));
    ta_read_records();
    expect_sample_times();
}

// The player is not told; the standard error names the file and the failure.
TEST_F(TimeAttack, AFailedWriteLeavesTheGoodFileAndTellsOnlyTheStandardError)
{
    ta_read_records();
    g_ta_records.entries[3].best_ms = 4321;
    ta_write_records();
    const std::string good = read_host_file(Local("record.ta"));
    ASSERT_EQ(good.size(), k_records_size);

    g_ta_records.entries[3].best_ms = 1111;
    // Writes past 100 bytes fail because of the file-size limit; SIGXFSZ is ignored so the process
    // survives and the write fails instead.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    auto saved_handler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &small);
    testing::internal::CaptureStderr();
    ta_write_records();
    const std::string told = testing::internal::GetCapturedStderr();
    // The limit and the signal handler are restored before the checks, so a failing check does not
    // leave later tests unable to write.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, saved_handler);
    EXPECT_NE(told.find("record.ta: not written: Couldn't write file."), std::string::npos) << told;

    EXPECT_EQ(read_host_file(Local("record.ta")), good);
    // The failed write leaves no partial or temporary file beside the good one.
    EXPECT_EQ(folder_names(Local("record.ta").parent_path()), std::vector<std::string>{"record.ta"});
    FillWithJunk();
    ta_read_records();
    // The good file still reads back with the earlier time, 4321, not the 1111 that was never
    // written.
    EXPECT_EQ(g_ta_records.entries[3].best_ms, 4321u);
}

TEST_F(TimeAttack, AWriteWhoseFolderCannotBeMadeWritesNothing)
{
    // A plain file named "user" stands where the folder must be made, so making the folder fails.
    write_host_file(m_temp.path() / "user", "a file where the folder belongs");
    ta_read_records2();
    testing::internal::CaptureStderr();
    ta_write_records2();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("record.ta2: not written:"), std::string::npos);
    // Nothing new appears in the temporary folder: only the store and the blocking file.
    EXPECT_EQ(folder_names(m_temp.path()), (std::vector<std::string>{"store", "user"}));
}

TEST(TimeAttackTime, AStageTimeIsItsFramesInMillisecondsWithoutOverflow)
{
    // Frames at 60 a second: 60 frames give 1000 ms, 1 frame gives 16 (rounded down from 16.67),
    // and 257,698,037 frames give 4,294,967,283. One frame more would come to 4,294,967,300, which
    // does not fit in 32 bits, so it and every larger count clamp to 0xFFFFFFFF.
    const struct {
        std::uint64_t frames;
        std::uint32_t ms;
    } cases[] = {{0, 0},
                 {1, 16},
                 {59, 983},
                 {60, 1000},
                 {5'000'000, 83'333'333},
                 {257'698'037, 4'294'967'283u},
                 {257'698'038, 0xFFFFFFFFu},
                 {1ull << 30, 0xFFFFFFFFu},
                 {~0ull, 0xFFFFFFFFu}};
    for (const auto& c : cases)
        EXPECT_EQ(ta_stage_time_ms(c.frames), c.ms) << c.frames;
}

TEST(TimeAttackTime, ATimeIsKeptWhenThereIsNoneYetOrItIsSmaller)
{
    // A best of 0 means no time yet, so any time is kept, even 0. An equal or slower time is
    // refused, and best keeps its old value.
    const struct {
        std::uint32_t best;
        std::uint32_t time;
        bool kept;
        std::uint32_t after;
    } cases[] = {{0, 5000, true, 5000},
                 {6000, 5000, true, 5000},
                 {5000, 5000, false, 5000},
                 {4000, 5000, false, 4000},
                 {0, 0, true, 0}};
    for (const auto& c : cases) {
        std::uint32_t best = c.best;
        EXPECT_EQ(ta_keep_time(best, c.time), c.kept) << c.best << " " << c.time;
        EXPECT_EQ(best, c.after);
    }
}

} // namespace
