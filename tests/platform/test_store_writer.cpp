/*
 * Checks that the tools' store writer and the Steam API layer agree on one on-disk store. The
 * StoreWriter fixture points the store seam at a temporary folder, and Open() must run after
 * anything is written there, because SteamAPI_Init reads the folder at that point. Each test
 * writes or seeds a store image, then reads it back through ISteamUserStats: stats and
 * achievements directly, boards through Find and Download. The listing tests go the other way and
 * render a store folder as text, whether the tools or the API wrote it. TearDown shuts the API
 * down and clears the folder seam, so no test sees another's store.
 */
#include "lib/store_writer.h"

#include "platform/impl/steam_api_seams.h"
#include "platform/steam_api.h"

#include "steam_delivery.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A store folder written by the tools, opened by the store.
class StoreWriter : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Shut down before clearing the folder, so nothing the API still holds is written after
        // the seam stops pointing at the temporary folder.
        SteamAPI_Shutdown();
        seam_set_store_folder("");
    }

    void Open()
    {
        // The seam has to point at the folder before SteamAPI_Init, since the API takes its store
        // from it when it starts.
        seam_set_store_folder(m_temp.host("store"));
        ASSERT_TRUE(SteamAPI_Init());
        m_stats = SteamUserStats();
    }
    SteamLeaderboard_t Find(const char* name)
    {
        // deliver waits for the call's result record; a board that is missing fails the test here,
        // and the handle returned is then not usable.
        auto found = deliver<LeaderboardFindResult_t>(m_stats->FindLeaderboard(name));
        EXPECT_EQ(found.record.m_bLeaderboardFound, 1);
        return found.record.m_hSteamLeaderboard;
    }
    // Every entry of a board, best first, with its first detail word.
    std::vector<StoreBoardRow> Download(const char* name)
    {
        // Global ranks 1 to 100 cover every board these tests write, so the rows are the whole
        // board.
        auto downloaded = deliver<LeaderboardScoresDownloaded_t>(
            m_stats->DownloadLeaderboardEntries(Find(name), k_ELeaderboardDataRequestGlobal, 1, 100));
        std::vector<StoreBoardRow> rows;
        for (int i = 0; i < downloaded.record.m_cEntryCount; ++i) {
            LeaderboardEntry_t entry{};
            // -1 is left in place when an entry has no detail, so a missing word shows up as a
            // difference; only one word is asked for, so a second detail word is never read.
            std::int32_t detail = -1;
            EXPECT_TRUE(m_stats->GetDownloadedLeaderboardEntry(downloaded.record.m_hSteamLeaderboardEntries,
                                                               i, &entry, &detail, 1));
            // Ranks have to run 1, 2, 3 in order; this is what makes the rows "best first".
            EXPECT_EQ(entry.m_nGlobalRank, i + 1);
            // The name is left empty because the download gives none; same_rows does not compare
            // it.
            rows.push_back({entry.m_steamIDUser.ConvertToUint64(), entry.m_nScore, {detail}, {}});
        }
        return rows;
    }

    TempFolder m_temp;
    ISteamUserStats* m_stats = nullptr;
};

// Compares user, score and details in order and ignores the name, so expected rows may carry any
// name.
bool same_rows(const std::vector<StoreBoardRow>& a, const std::vector<StoreBoardRow>& b)
{
    return std::ranges::equal(a, b, [](const StoreBoardRow& x, const StoreBoardRow& y) {
        return x.user == y.user && x.score == y.score && x.details == y.details;
    });
}

TEST_F(StoreWriter, TheStoreReadsWhatTheWriterWrote)
{
    // Users made from small numbers, kept apart from the local player so their rows stay separate
    // from its own.
    const std::uint64_t ann = store_other_user(11);
    const std::uint64_t bo = store_other_user(12);
    const std::uint64_t cy = store_other_user(13);
    StoreImage image;
    image.stats = {{"Maids Stat", 50}, {"Deaths Stat", -3}};
    image.achievements = {{"Maids", 1}, {"Futility", 0}};
    // The second field picks the sort order: false gives the lowest score first (the listing calls
    // it ascending), true gives the highest first. Rows go in unsorted to show that the writer or
    // the store does the sorting.
    image.boards = {
        {"Story Mode - Normal",
         false,
         {{ann, 9000, {1}, "Ann"}, {bo, 7000, {2}, "Bo"}, {cy, 8000, {3}, "Cy"}}},
        {"Highest First", true, {{ann, 5, {4}, ""}, {bo, 50, {5, 6}, ""}}},
    };
    ASSERT_TRUE(store_write(m_temp.path() / "store", image));
    Open();

    std::int32_t value = 0;
    ASSERT_TRUE(m_stats->GetStat("Maids Stat", &value));
    EXPECT_EQ(value, 50);
    ASSERT_TRUE(m_stats->GetStat("Deaths Stat", &value));
    EXPECT_EQ(value, -3);
    bool achieved = false;
    ASSERT_TRUE(m_stats->GetAchievement("Maids", &achieved));
    EXPECT_TRUE(achieved);
    ASSERT_TRUE(m_stats->GetAchievement("Futility", &achieved));
    EXPECT_FALSE(achieved);

    // Lowest first: 7000, 8000, 9000. This holds even though the image listed 9000 first.
    EXPECT_TRUE(same_rows(Download("Story Mode - Normal"),
                          {{bo, 7000, {2}, {}}, {cy, 8000, {3}, {}}, {ann, 9000, {1}, {}}}));
    // Highest first puts 50 ahead of 5, and of the details {5, 6} only the first word comes back.
    EXPECT_TRUE(same_rows(Download("Highest First"), {{bo, 50, {5}, {}}, {ann, 5, {4}, {}}}));
    EXPECT_EQ(m_stats->GetLeaderboardEntryCount(Find("Story Mode - Normal")), 3);
}

TEST_F(StoreWriter, SeedGivesTheGamesBoardsOtherPlayersAndKeepsBoardsThatExist)
{
    // Returns the names of the boards it created. Running it again on the same folder gives none.
    const auto seeded = store_seed(m_temp.path() / "store");
    ASSERT_TRUE(seeded);
    EXPECT_EQ(*seeded, (std::vector<std::string>{"Story Mode - Normal", "Time Attack - Normal - Brisanne",
                                                 "Boss Rush - Normal", "Time Attack - Normal - Pomrel 1"}));
    Open();
    for (const StoreBoardImage& board : store_seed_boards()) {
        SCOPED_TRACE(board.name);
        std::vector<StoreBoardRow> rows = Download(board.name.c_str());
        // Every seeded board carries at least three other players, so a player's score has
        // company.
        ASSERT_GE(rows.size(), 3u);
        EXPECT_TRUE(same_rows(rows, board.rows)) << "the seed is written best first";
    }

    // The player's own time joins the seeded ones, and a second seeding leaves it there.
    const std::int32_t detail = 0;
    // KeepBest with 1,500,000 ranks second on the seeded ascending board, which puts the upload
    // between seeded times.
    auto uploaded = deliver<LeaderboardScoreUploaded_t>(m_stats->UploadLeaderboardScore(
        Find("Boss Rush - Normal"), k_ELeaderboardUploadScoreMethodKeepBest, 1'500'000, &detail, 1));
    EXPECT_EQ(uploaded.record.m_nGlobalRankNew, 2);
    // Seeding a folder whose boards already exist creates nothing and reports an empty list.
    EXPECT_EQ(store_seed(m_temp.path() / "store"), std::vector<std::string>{});
    // Four rows: three seeded and one uploaded. The uploaded row survived the second seed.
    EXPECT_EQ(m_stats->GetLeaderboardEntryCount(Find("Boss Rush - Normal")), 4);
}

TEST_F(StoreWriter, ListingShowsValuesAndBoardsInRankOrder)
{
    StoreImage image;
    image.stats = {{"Maids Stat", 50}};
    image.achievements = {{"Maids", 1}, {"Futility", 0}};
    image.boards = {{"Boss Rush - Hard",
                     false,
                     {{store_other_user(2), 3'723'456, {0}, "Bo"}, {store_other_user(1), 61'000, {}, ""}}}};
    const std::filesystem::path store = m_temp.path() / "store";
    ASSERT_TRUE(store_write(store, image));
    // Overwrites the writer's stats file with one good line and one line it cannot parse; the
    // listing names the bad line by number and keeps going.
    write_host_file(store / "stats", "Maids Stat\t50\nno value\n");
    // A file in boards that lacks the board format is reported by name, not skipped without a
    // word.
    write_host_file(store / "boards" / "zz", "KRB1");

    // Ascending puts 61000 first. Times are shown both as ms and as h:mm:ss.mmm, for example
    // 3723456 ms = 1 h 2 min 3.456 s gives 1:02:03.456. A row with no name shows "(no name)".
    EXPECT_EQ(store_listing(store),
              "stats:\n"
              "  Maids Stat = 50\n"
              "  line 2 cannot be read\n"
              "achievements:\n"
              "  Maids: unlocked\n"
              "  Futility: locked\n"
              "boards:\n"
              "  \"Boss Rush - Hard\": ascending, 2 entries\n"
              "      1.       61000 ms  0:01:01.000     user 0110000000000001  (no name)\n"
              "      2.     3723456 ms  1:02:03.456     user 0110000000000002  Bo\n"
              "  file zz is no board\n");
    // A folder that does not exist lists "none" for each of the three sections, with no error.
    EXPECT_EQ(store_listing(m_temp.path() / "nothing"), "stats: none\nachievements: none\nboards: none\n");
}

TEST_F(StoreWriter, ListingReadsWhatTheStoreWrote)
{
    Open();
    ASSERT_TRUE(m_stats->SetStat("Futility Stat", 7));
    ASSERT_TRUE(m_stats->SetAchievement("Futility"));
    // StoreStats writes the stat and the achievement to the folder, and the listing below reads
    // them from there.
    ASSERT_TRUE(m_stats->StoreStats());
    const std::int32_t detail = 0;
    deliver<LeaderboardScoreUploaded_t>(m_stats->UploadLeaderboardScore(
        Find("Story Mode - Easy"), k_ELeaderboardUploadScoreMethodKeepBest, 42'000, &detail, 1));

    const std::string listing = store_listing(m_temp.path() / "store");
    EXPECT_NE(listing.find("stats:\n  Futility Stat = 7\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("achievements:\n  Futility: unlocked\n"), std::string::npos) << listing;
    // A board with one entry is listed as "1 entry", in the singular.
    EXPECT_NE(listing.find("\"Story Mode - Easy\": ascending, 1 entry\n      1.       42000 ms  0:00:42.000"),
              std::string::npos)
        << listing;
}

} // namespace
