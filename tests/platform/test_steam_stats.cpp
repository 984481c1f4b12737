/*
 * Checks the stats half of the Steam interface against a store kept in a temporary folder. Each
 * test opens the store with SteamAPI_Init and works through the ISteamUserStats it hands out. It
 * then reads back the "stats" and "achievements" files, which hold one name, a tab and a value per
 * line. Restart closes and reopens the store, so later reads can only come from what was written
 * to those files. Seams make store writes fail and expose the log of calls made in the current
 * session.
 */
#include "platform/impl/steam_api_seams.h"
#include "platform/steam_api.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

class SteamStats : public ::testing::Test {
protected:
    // The store folder must be set before Open, because SteamAPI_Init is where the store finds and
    // opens it.
    void SetUp() override
    {
        seam_set_store_folder(m_temp.host("store"));
        Open();
    }
    // The write seam is switched off before the shutdown, which writes any unstored values, so a
    // test that leaves writes failing does not also break that last write; the folder is cleared
    // last so nothing later opens this temporary store.
    void TearDown() override
    {
        seam_set_store_writes_fail(false);
        SteamAPI_Shutdown();
        seam_set_store_folder("");
    }

    // Shared by SetUp, Restart and the tests that shut down by hand; m_stats always ends up
    // pointing at the interface of the newest session.
    void Open()
    {
        ASSERT_TRUE(SteamAPI_Init());
        m_stats = SteamUserStats();
        ASSERT_NE(m_stats, nullptr);
    }
    // After this, reads can only return what the closed session wrote to the files, either at
    // StoreStats or at its shutdown.
    void Restart()
    {
        SteamAPI_Shutdown();
        Open();
    }

    // Starts at -1 so that a read leaving the output untouched cannot pass for the 0 that an unset
    // name should give; the call itself must succeed.
    std::int32_t Stat(const char* name)
    {
        std::int32_t value = -1;
        EXPECT_TRUE(m_stats->GetStat(name, &value));
        return value;
    }
    // Starts at true for the same reason: a locked achievement has to be actively reported as
    // false.
    bool Unlocked(const char* name)
    {
        bool achieved = true;
        EXPECT_TRUE(m_stats->GetAchievement(name, &achieved));
        return achieved;
    }
    // The whole text of a file the store wrote, compared against the exact tab-separated lines
    // expected.
    std::string StoreFile(const char* name) { return read_host_file(m_temp.path() / "store" / name); }

    TempFolder m_temp;
    // Kept across a shutdown: AClosedStoreRefusesEveryStatsCall calls through the interface of a
    // session that is already closed.
    ISteamUserStats* m_stats = nullptr;
};

// A name never set still reads successfully, as 0 or as locked, so a game can query before
// anything is stored; a negative value round-trips as well.
TEST_F(SteamStats, NamesNeverSetReadZeroAndLockedUntilTheirFirstSet)
{
    EXPECT_EQ(Stat("Futility Stat"), 0);
    EXPECT_FALSE(Unlocked("Futility"));
    EXPECT_TRUE(m_stats->SetStat("Futility Stat", -7));
    EXPECT_TRUE(m_stats->SetAchievement("Futility"));
    EXPECT_EQ(Stat("Futility Stat"), -7);
    EXPECT_TRUE(Unlocked("Futility"));
    EXPECT_EQ(Stat("futility stat"), 0) << "names keep their case";
}

TEST_F(SteamStats, StoredAndUnstoredValuesSurviveARestart)
{
    ASSERT_TRUE(m_stats->SetStat("Maids Stat", 50));
    ASSERT_TRUE(m_stats->SetAchievement("Maids"));
    ASSERT_TRUE(m_stats->StoreStats());
    EXPECT_EQ(StoreFile("stats"), "Maids Stat\t50\n");
    EXPECT_EQ(StoreFile("achievements"), "Maids\t1\n");
    // Nothing since StoreStats has written 51 or the INT32_MIN of Deaths Stat, so both reading
    // back after Restart shows the shutdown stores them, and the lowest int32 survives the text
    // form.
    ASSERT_TRUE(m_stats->SetStat("Maids Stat", 51)); // left for the shutdown to write
    ASSERT_TRUE(m_stats->SetStat("Deaths Stat", INT32_MIN));
    Restart();
    EXPECT_EQ(Stat("Maids Stat"), 51);
    EXPECT_EQ(Stat("Deaths Stat"), INT32_MIN);
    EXPECT_TRUE(Unlocked("Maids"));
    EXPECT_FALSE(Unlocked("Futility"));
}

TEST_F(SteamStats, ResetClearsStatsAndOnlyWhenAskedAchievementsAtOnce)
{
    ASSERT_TRUE(m_stats->SetStat("Futility Stat", 3));
    ASSERT_TRUE(m_stats->SetAchievement("Futility"));
    ASSERT_TRUE(m_stats->StoreStats());

    // ResetAllStats(false) zeroes the stats at once and, as the Restart shows, in the file too,
    // while the achievement stays unlocked; only the true form locks achievements, again across a
    // Restart.
    EXPECT_TRUE(m_stats->ResetAllStats(false));
    EXPECT_EQ(Stat("Futility Stat"), 0);
    EXPECT_TRUE(Unlocked("Futility"));
    Restart();
    EXPECT_EQ(Stat("Futility Stat"), 0) << "the file went with the memory";
    EXPECT_TRUE(Unlocked("Futility"));

    EXPECT_TRUE(m_stats->ResetAllStats(true));
    EXPECT_FALSE(Unlocked("Futility"));
    Restart();
    EXPECT_FALSE(Unlocked("Futility"));
}

TEST_F(SteamStats, LinesThatCannotBeReadAreSkipped)
{
    // Closed first so that the hand-written files are read by the next Open. The lines are: a good
    // one, no tab, an empty name, a word, trailing junk, one past INT32_MAX, a blank line and a
    // final line without a newline.
    SteamAPI_Shutdown();
    write_host_file(m_temp.path() / "store" / "stats", "Good\t12\n"
                                                       "no tab here\n"
                                                       "\t5\n"
                                                       "Word\ttwelve\n"
                                                       "Trailing\t7x\n"
                                                       "Huge\t2147483648\n"
                                                       "\n"
                                                       "Last\t-3");
    write_host_file(m_temp.path() / "store" / "achievements", "Two\t2\nOne\t1\nZero\t0\nMinus\t-1\n");
    Open();
    EXPECT_EQ(Stat("Good"), 12);
    EXPECT_EQ(Stat("Last"), -3) << "a last line without its end still reads";
    for (const char* name : {"no tab here", "Word", "Trailing", "Huge"})
        EXPECT_EQ(Stat(name), 0) << name;
    // In the achievements file only 1 unlocks, while 0, 2 and -1 all read as locked.
    EXPECT_TRUE(Unlocked("One"));
    for (const char* name : {"Two", "Zero", "Minus"})
        EXPECT_FALSE(Unlocked(name)) << name;
    // Storing rewrites both files from what was loaded: unreadable stat lines are gone, and of the
    // achievements only One and Zero are kept, Zero as 0, while Two and Minus are dropped.
    ASSERT_TRUE(m_stats->StoreStats());
    EXPECT_EQ(StoreFile("stats"), "Good\t12\nLast\t-3\n");
    EXPECT_EQ(StoreFile("achievements"), "One\t1\nZero\t0\n");
}

TEST_F(SteamStats, AFailingStoreWriteKeepsThePreviousFiles)
{
    ASSERT_TRUE(m_stats->SetStat("Showoff Stat", 1));
    ASSERT_TRUE(m_stats->StoreStats());
    // From here on every store write fails, including the one the Restart's shutdown makes.
    seam_set_store_writes_fail(true);
    ASSERT_TRUE(m_stats->SetStat("Showoff Stat", 2));
    ASSERT_TRUE(m_stats->SetAchievement("Showoff"));
    // The failed store and shutdown leave the earlier files in place, so Restart reads 1 and a
    // locked Showoff, and no temporary is left in tmp.
    EXPECT_FALSE(m_stats->StoreStats());
    Restart(); // the shutdown's write fails too
    EXPECT_EQ(Stat("Showoff Stat"), 1);
    EXPECT_FALSE(Unlocked("Showoff"));
    EXPECT_EQ(folder_names(m_temp.path() / "store" / "tmp"), std::vector<std::string>{});
}

TEST_F(SteamStats, NoticesShowEachUnlockOnceAndProgressOfLockedOnly)
{
    // Progress on a locked achievement prints and succeeds, the unlock prints once, and progress
    // on an unlocked achievement returns false and prints nothing, so exactly two lines are
    // captured.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(m_stats->IndicateAchievementProgress("Exterminator", 200, 2000));
    EXPECT_TRUE(m_stats->SetAchievement("Exterminator"));
    EXPECT_TRUE(m_stats->SetAchievement("Exterminator")); // already unlocked: no second notice
    EXPECT_FALSE(m_stats->IndicateAchievementProgress("Exterminator", 400, 2000));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Achievement progress: Exterminator 200/2000\n"
                                                      "Achievement unlocked: Exterminator\n");
}

TEST_F(SteamStats, CallLogKeepsOperationsNamesAndValuesInOrder)
{
    std::int32_t value = 0;
    bool achieved = false;
    m_stats->SetStat("Maids Stat", 49);
    m_stats->GetStat("Maids Stat", &value);
    m_stats->GetAchievement("Maids", &achieved);
    m_stats->IndicateAchievementProgress("Maids", 50, 500);
    m_stats->SetAchievement("Maids");
    m_stats->GetAchievement("Maids", &achieved);
    m_stats->StoreStats();
    m_stats->ResetAllStats(true);
    m_stats->RequestCurrentStats();
    // A get logs the value it handed back, achievements log 0 or 1, progress logs both numbers,
    // StoreStats and RequestCurrentStats log an empty name, and ResetAllStats logs its flag.
    const std::vector<StoreStatsCall> expected = {
        {"SetStat", "Maids Stat", 49},  {"GetStat", "Maids Stat", 49},
        {"GetAchievement", "Maids", 0}, {"IndicateAchievementProgress", "Maids", 50, 500},
        {"SetAchievement", "Maids", 1}, {"GetAchievement", "Maids", 1},
        {"StoreStats", "", 0},          {"ResetAllStats", "", 1},
        {"RequestCurrentStats", "", 0},
    };
    EXPECT_EQ(seam_stats_call_log(), expected);
    Restart();
    EXPECT_TRUE(seam_stats_call_log().empty()) << "each opening starts a new log";
}

// A game that runs for hours calls the stats every few frames: the log keeps the latest calls and
// stays bounded.
TEST_F(SteamStats, CallLogOfALongSessionKeepsTheLatestCallsOnly)
{
    std::int32_t value = 0;
    // Three times the limit makes the log drop old entries more than once, and GetStat then
    // returns the last value set, 3 * limit - 1.
    for (std::int32_t n = 0; n < 3 * static_cast<std::int32_t>(STORE_STATS_LOG_LIMIT); ++n)
        m_stats->SetStat("Play Time", n);
    m_stats->GetStat("Play Time", &value);
    const std::vector<StoreStatsCall>& log = seam_stats_call_log();
    EXPECT_LE(log.size(), STORE_STATS_LOG_LIMIT);
    ASSERT_GE(log.size(), STORE_STATS_LOG_LIMIT / 2);
    EXPECT_EQ(log.back(), (StoreStatsCall{"GetStat", "Play Time", value}));
    const StoreStatsCall& before_last = log[log.size() - 2];
    EXPECT_EQ(before_last, (StoreStatsCall{"SetStat", "Play Time", value}));
    // Going back from the end, each entry is one SetStat earlier: with a log of 100 entries and a
    // value of 299, the front would be SetStat 201, since 299 - 100 + 2 = 201.
    EXPECT_EQ(log.front().value, value - static_cast<std::int64_t>(log.size()) + 2)
        << "in order, none skipped";
}

TEST_F(SteamStats, FailingCallsLeaveNothingYetInTheirOutputs)
{
    ASSERT_TRUE(m_stats->SetStat("Kept", 9));
    ASSERT_TRUE(m_stats->SetAchievement("Kept"));
    struct Case {
        const char* what;
        const char* name;
    };
    // A null name, an empty name, and a name with a tab, which could not be written as one
    // name-tab-value line.
    const Case cases[] = {{"no name", nullptr}, {"empty name", ""}, {"tab in the name", "Ke\tpt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Outputs start set, so the checks show that a refused get clears them to 0 and false
        // instead of leaving them as they were.
        std::int32_t value = 9;
        bool achieved = true;
        EXPECT_FALSE(m_stats->GetStat(c.name, &value));
        EXPECT_EQ(value, 0);
        EXPECT_FALSE(m_stats->GetAchievement(c.name, &achieved));
        EXPECT_FALSE(achieved);
        EXPECT_FALSE(m_stats->SetStat(c.name, 1));
        EXPECT_FALSE(m_stats->SetAchievement(c.name));
        EXPECT_FALSE(m_stats->IndicateAchievementProgress(c.name, 1, 2));
    }
    // A null output is refused even for a name that exists.
    EXPECT_FALSE(m_stats->GetStat("Kept", nullptr));
    EXPECT_FALSE(m_stats->GetAchievement("Kept", nullptr));
    ASSERT_TRUE(m_stats->StoreStats());
    EXPECT_EQ(StoreFile("stats"), "Kept\t9\n") << "refused names never reach the files";
}

TEST_F(SteamStats, AClosedStoreRefusesEveryStatsCall)
{
    ASSERT_TRUE(m_stats->SetStat("Kept", 9));
    ASSERT_TRUE(m_stats->SetAchievement("Kept"));
    // After this SteamUserStats gives null, yet the pointer kept in m_stats stays callable, and
    // each call through it fails with cleared outputs.
    SteamAPI_Shutdown();
    EXPECT_EQ(SteamUserStats(), nullptr);
    // The interface a caller kept from before the shutdown is the only way left to reach it.
    std::int32_t value = 9;
    bool achieved = true;
    EXPECT_FALSE(m_stats->GetStat("Kept", &value));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(m_stats->GetAchievement("Kept", &achieved));
    EXPECT_FALSE(achieved);
    EXPECT_FALSE(m_stats->SetStat("Kept", 1));
    EXPECT_FALSE(m_stats->SetAchievement("Other"));
    EXPECT_FALSE(m_stats->IndicateAchievementProgress("Other", 1, 2));
    EXPECT_FALSE(m_stats->StoreStats());
    EXPECT_FALSE(m_stats->ResetAllStats(true));
    // Kept was only set and never stored, so reading it here shows the shutdown wrote it, while
    // Other, refused while the store was closed, stays locked.
    Open();
    EXPECT_EQ(Stat("Kept"), 9) << "the shutdown stored what was unstored";
    EXPECT_TRUE(Unlocked("Kept"));
    EXPECT_FALSE(Unlocked("Other"));
}

} // namespace
