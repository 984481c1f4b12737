/*
 * Tests the achievement rules against the platform's stats store as the AchievementStore fixture
 * provides it, judging each rule by the exact run of store calls it makes. rule_cases builds a
 * table of Case rows, each giving a store preset, a setup of the play state, the event to run, the
 * calls expected in order, and the achievements and game flags expected afterwards.
 * EveryRuleMakesItsCallsInOrder runs every row from a zeroed play state. unlock_alone and
 * raise_then assemble the common call runs: an unlock followed by the Overachiever recount, and a
 * counted stat's read, raise and unlock. Further tests check the names, that an unlock survives a
 * platform restart, that every rule does nothing without the platform, and that an index outside
 * the table is ignored.
 */
#include "game/g_achievements.h"

#include "achv_fixture.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Milliseconds in an hour, for the play-time and fast-clear rules, which take their times in ms.
constexpr std::uint64_t k_hour_ms = 3600000;
// The stat that holds the count of unlocked achievements; the presets below keep it equal to the
// size of the unlocked list they start with.
const std::string k_overachiever_stat = "Overachiever Stat";

// Marks every people topic known; achv_update_collections counts these into Social Butterfly Stat,
// which the table's row raises from 31 to 32.
void know_people()
{
    know_topics(ACHV_PEOPLE_TOPICS);
}

// Marks every enemy topic known; the Beast Master row raises its stat from 63 to 64 with them.
void know_enemies()
{
    know_topics(ACHV_ENEMY_TOPICS);
}

// The first 18 items owned at upgrade level 2, but for `short_of` of them left at level 1.
void forge_items(int short_of)
{
    // Owning is the item's flag at GF_ITEM_COUNT + index, and forged means upgrade level 2. With
    // short_of = 1, item 0 stays at level 1, so 17 of the 18 count.
    for (int item = 0; item < 18; ++item) {
        play_flag(GF_ITEM_COUNT + item) = 1;
        // The items below short_of are the ones left at level 1, so short_of = 0 forges all 18.
        g_play_state.equip_levels[item] = item < short_of ? 1 : 2;
    }
}

// A counted achievement's unlock from locked: asked, set, recounted with it alone unlocked.
StoreCalls unlock_alone(int index)
{
    // The first get is the rule asking whether it is already unlocked. recount_calls takes the
    // unlocked list after the set and the Overachiever stat's value before it, which is 0 for a
    // preset with nothing unlocked.
    StoreCalls calls{get_achievement(index, false), set_achievement(index)};
    append(calls, recount_calls({index}, 0));
    return calls;
}

// A stat raised from `before` to `after`, then the rule's unlock when `unlocks`.
StoreCalls raise_then(int index, const std::string& stat, std::int32_t before, std::int32_t after,
                      bool unlocks)
{
    // The stat is written only when it grows: raise_then(22, forgery, 17, 17, false) expects the
    // read alone. On an unlock the achievement is asked a second time, because unlock_alone begins
    // with its own get.
    StoreCalls calls{get_achievement(index, false), get_stat(stat, before)};
    if (after > before) calls.push_back(set_stat(stat, after));
    if (unlocks) append(calls, unlock_alone(index));
    return calls;
}

// One row of the rule table: preset is the store's stats and unlocked list before the event, setup
// fills the zeroed play state, calls is the whole expected log, and flags_after pairs game flags
// with the values they must hold.
struct Case {
    const char* name;
    StorePreset preset;
    std::function<void()> setup; // the play state before the event
    std::function<void()> event;
    StoreCalls calls;
    std::vector<int> unlocked_after;
    std::vector<std::pair<int, std::int32_t>> flags_after;
};

std::vector<Case> rule_cases()
{
    // achievement_range is inclusive at both ends: all holds the 33 indices 0 to 32, as the row
    // with all 33 unlocked relies on.
    const std::vector<int> all = achievement_range(0, 32);
    std::vector<int> all_but_5_and_32 = achievement_range(0, 31);
    // Position 5 holds index 5 because the range starts at 0, so erasing it leaves 31 indices.
    all_but_5_and_32.erase(all_but_5_and_32.begin() + 5);
    std::vector<int> all_but_32 = achievement_range(0, 31);
    // Indices 0 to 30 plus Overachiever's 32 are what the store holds after 32 is unlocked over a
    // preset of 0 to 30.
    std::vector<int> thirty_one_and_32 = achievement_range(0, 30);
    thirty_one_and_32.push_back(32);
    std::vector<Case> cases;

    // achv_unlock and achv_recount
    {
        // Index 5 is already unlocked, so the get answers true and nothing is set, yet the recount
        // still runs with the stat at 1.
        StoreCalls calls{get_achievement(5, true)};
        append(calls, recount_calls({5}, 1));
        cases.push_back({"an unlocked achievement still recounts and stores",
                         {{{k_overachiever_stat, 1}}, {5}},
                         {},
                         [] { achv_unlock(5); },
                         calls,
                         {5},
                         {}});
    }
    {
        // With 0 to 30 unlocked and 32 set directly, the recount sees 32 unlocked, but 32 is among
        // them, so no nested unlock of it is made.
        StoreCalls calls{get_achievement(32, false), set_achievement(32)};
        append(calls, recount_calls(thirty_one_and_32, 31));
        cases.push_back({"unlocking Overachiever directly does not try it again",
                         {{{k_overachiever_stat, 31}}, achievement_range(0, 30)},
                         {},
                         [] { achv_unlock(32); },
                         calls,
                         thirty_one_and_32,
                         {}});
    }
    {
        // With everything unlocked and the stat at 33, there is a single recount and no nested
        // unlock.
        StoreCalls calls{get_achievement(5, true)};
        append(calls, recount_calls(all, 33));
        cases.push_back({"with all 33 unlocked another unlock stores once and ends",
                         {{{k_overachiever_stat, 33}}, all},
                         {},
                         [] { achv_unlock(5); },
                         calls,
                         all,
                         {}});
    }
    {
        // Unlocking 5 over 31 others makes 32 unlocked (0 to 31), which starts a nested unlock of
        // 32 from inside the recount. The expected log is the outer recount, then the nested get,
        // set and full recount over all 33 with the stat at 32, then the outer store last.
        StoreCalls calls{get_achievement(5, false), set_achievement(5)};
        StoreCalls first_count = recount_calls(all_but_32, 31);
        first_count.pop_back(); // its store follows the nested unlock
        append(calls, first_count);
        append(calls, {get_achievement(32, false), set_achievement(32)});
        append(calls, recount_calls(all, 32));
        calls.push_back(store_stats());
        cases.push_back({"the 32nd unlock unlocks Overachiever once",
                         {{{k_overachiever_stat, 31}}, all_but_5_and_32},
                         {},
                         [] { achv_unlock(5); },
                         calls,
                         all,
                         {}});
    }

    // The tracking words
    const std::string kid_tracking = "That's the Last Time, Kid Tracking";
    const std::string kid_stat = "That's the Last Time, Kid Stat";
    // The tracking word keeps one bit per case: track n sets bit n - 1 for n from 1 to 6, and the
    // stat is recounted as the number of set bits among the low six. Word 5 has bits 0 and 2, so
    // track 0 leaves the word alone while the stat goes from 1 to 2.
    cases.push_back({"track 0 sets no bit and still counts the six",
                     {{{kid_tracking, 5}, {kid_stat, 1}}, {}},
                     {},
                     [] { achv_track_last_time_kid(0); },
                     {get_achievement(14, false), get_stat(kid_tracking, 5), get_stat(kid_stat, 1),
                      set_stat(kid_stat, 2)},
                     {},
                     {}});
    // Track 3 is bit 2, which word 5 already has; the count is still 2, equal to the stat, so
    // neither the word nor the stat is written.
    cases.push_back({"a bit already in the word is not set again",
                     {{{kid_tracking, 5}, {kid_stat, 2}}, {}},
                     {},
                     [] { achv_track_last_time_kid(3); },
                     {get_achievement(14, false), get_stat(kid_tracking, 5), get_stat(kid_stat, 2)},
                     {},
                     {}});
    // Bit 6 (0x40) lies outside the six counted bits, so the count is 0, equal to the unset stat,
    // and track 7 writes nothing.
    cases.push_back({"track 7 sets no bit",
                     {{{kid_tracking, 0x40}}, {}},
                     {},
                     [] { achv_track_last_time_kid(7); },
                     {get_achievement(14, false), get_stat(kid_tracking, 0x40), get_stat(kid_stat, 0)},
                     {},
                     {}});
    {
        const std::string tracking = "Forever Alone Tracking";
        const std::string stat = "Forever Alone Stat";
        // Track 6 sets bit 5, so 0x1F becomes 0x3F with all six bits set, and the stat goes from 5
        // to 6. The unlock is then a set_achievement alone, because the get already came first.
        StoreCalls calls{get_achievement(13, false), get_stat(tracking, 0x1F), set_stat(tracking, 0x3F),
                         get_stat(stat, 5),          set_stat(stat, 6),        set_achievement(13)};
        append(calls, recount_calls({13}, 0));
        cases.push_back({"the sixth bit unlocks Forever Alone",
                         {{{tracking, 0x1F}, {stat, 5}}, {}},
                         {},
                         [] { achv_track_forever_alone(6); },
                         calls,
                         {13},
                         {}});
    }
    // When the tracking achievement is already unlocked, the rule stops at its first get and the
    // word is not read.
    cases.push_back({"an unlocked tracking achievement asks nothing more",
                     {{{kid_tracking, 0}}, {14}},
                     {},
                     [] { achv_track_last_time_kid(1); },
                     {get_achievement(14, true)},
                     {14},
                     {}});

    // The counted defeats
    const std::string exterminator = "The Exterminator Stat";
    // The count is read, raised by one and written; at 200 the rule also reports progress against
    // 2000.
    cases.push_back({"the 200th defeat shows progress 200/2000",
                     {{{exterminator, 199}}, {}},
                     {},
                     [] { achv_count_exterminator(); },
                     {get_achievement(27, false), get_stat(exterminator, 199), set_stat(exterminator, 200),
                      progress(27, 200, 2000)},
                     {},
                     {}});
    // The unlock comes at 1500, below the 2000 that the progress call names, and that defeat
    // reports no progress.
    cases.push_back({"the 1500th defeat unlocks The Exterminator without progress",
                     {{{exterminator, 1499}}, {}},
                     {},
                     [] { achv_count_exterminator(); },
                     [&] {
                         StoreCalls calls{get_achievement(27, false), get_stat(exterminator, 1499),
                                          set_stat(exterminator, 1500)};
                         append(calls, unlock_alone(27));
                         return calls;
                     }(),
                     {27},
                     {}});
    // Reaching 2000 itself also unlocks while the achievement is still locked, again with no
    // progress call.
    cases.push_back({"the 2000th defeat shows no progress",
                     {{{exterminator, 1999}}, {}},
                     {},
                     [] { achv_count_exterminator(); },
                     [&] {
                         StoreCalls calls{get_achievement(27, false), get_stat(exterminator, 1999),
                                          set_stat(exterminator, 2000)};
                         append(calls, unlock_alone(27));
                         return calls;
                     }(),
                     {27},
                     {}});
    // Once the achievement is unlocked the rule stops after its get, so no stat is read or
    // written.
    cases.push_back({"an unlocked Exterminator counts no more",
                     {{{exterminator, 1500}}, {27}},
                     {},
                     [] { achv_count_exterminator(); },
                     {get_achievement(27, true)},
                     {27},
                     {}});
    const std::string maids = "28 Maids Later Stat";
    // Maids report progress at 50 against 500, yet the unlock comes only at 1000, and 500 itself
    // reports none.
    cases.push_back(
        {"the 50th maid shows progress 50/500",
         {{{maids, 49}}, {}},
         {},
         [] { achv_count_maids(); },
         {get_achievement(28, false), get_stat(maids, 49), set_stat(maids, 50), progress(28, 50, 500)},
         {},
         {}});
    cases.push_back({"the 500th maid shows none",
                     {{{maids, 499}}, {}},
                     {},
                     [] { achv_count_maids(); },
                     {get_achievement(28, false), get_stat(maids, 499), set_stat(maids, 500)},
                     {},
                     {}});
    // At 1000 the read, raise and write are followed by unlock_alone's second get, its set and its
    // recount.
    cases.push_back(
        {"the 1000th maid unlocks",
         {{{maids, 999}}, {}},
         {},
         [] { achv_count_maids(); },
         [&] {
             StoreCalls calls{get_achievement(28, false), get_stat(maids, 999), set_stat(maids, 1000)};
             append(calls, unlock_alone(28));
             return calls;
         }(),
         {28},
         {}});
    const std::string futility = "Master of Futility Stat";
    // The 50th futile defeat unlocks directly, with no progress call on that defeat.
    cases.push_back(
        {"the 50th futile defeat unlocks",
         {{{futility, 49}}, {}},
         {},
         [] { achv_count_futility(); },
         [&] {
             StoreCalls calls{get_achievement(26, false), get_stat(futility, 49), set_stat(futility, 50)};
             append(calls, unlock_alone(26));
             return calls;
         }(),
         {26},
         {}});
    // A stat already at INT32_MAX is not wrapped: the rule writes INT32_MAX back even though the
    // value is unchanged, and the unlock follows.
    cases.push_back({"a count at the stat's maximum stays there",
                     {{{futility, INT32_MAX}}, {}},
                     {},
                     [] { achv_count_futility(); },
                     [&] {
                         StoreCalls calls{get_achievement(26, false), get_stat(futility, INT32_MAX),
                                          set_stat(futility, INT32_MAX)};
                         append(calls, unlock_alone(26));
                         return calls;
                     }(),
                     {26},
                     {}});

    // Showoff's window
    const std::string showoff = "Showoff Stat";
    // The first defeat writes a count of 1 and the start time, with 601 play frames becoming 10016
    // ms; the stat at 3 is only read.
    cases.push_back({"the first defeat opens the window at the play time in ms",
                     {{{showoff, 3}}, {}},
                     [] { play_flag(GF_PLAY_FRAMES) = 601; },
                     [] { achv_count_showoff(); },
                     {get_achievement(15, false), get_stat(showoff, 3)},
                     {},
                     {{GF_SHOWOFF_COUNT, 1}, {GF_SHOWOFF_START, 10016}}});
    // A window opened at 9000 ms is still open at 600 frames. The count goes from 4 to 5, the stat
    // follows from 4 to 5, Showoff unlocks, and the start is left unchanged.
    cases.push_back({"the fifth defeat in the window unlocks Showoff",
                     {{{showoff, 4}}, {}},
                     [] {
                         play_flag(GF_SHOWOFF_COUNT) = 4;
                         play_flag(GF_SHOWOFF_START) = 9000;
                         play_flag(GF_PLAY_FRAMES) = 600;
                     },
                     [] { achv_count_showoff(); },
                     raise_then(15, showoff, 4, 5, true),
                     {15},
                     {{GF_SHOWOFF_COUNT, 5}, {GF_SHOWOFF_START, 9000}}});
    // The window count saturates at INT32_MAX, and the stat is raised to that count.
    cases.push_back({"a window's count at its largest stays there",
                     {{{showoff, 4}}, {}},
                     [] {
                         play_flag(GF_SHOWOFF_COUNT) = INT32_MAX;
                         play_flag(GF_SHOWOFF_START) = 9000;
                     },
                     [] { achv_count_showoff(); },
                     raise_then(15, showoff, 4, INT32_MAX, true),
                     {15},
                     {{GF_SHOWOFF_COUNT, INT32_MAX}, {GF_SHOWOFF_START, 9000}}});

    // Deaths in boss battles
    const std::string faq = "Consult an FAQ Already Stat";
    // Outside a battle the rule stops after its get, and the boss-death flag stays at 9.
    cases.push_back({"a death outside a boss battle does not count",
                     {{{faq, 9}}, {}},
                     [] { play_flag(GF_BOSS_DEATHS) = 9; },
                     [] { achv_count_faq(); },
                     {get_achievement(16, false)},
                     {},
                     {{GF_BOSS_DEATHS, 9}}});
    // In battle the game's death flag and the stat both go from 9 to 10, and the tenth death
    // unlocks.
    cases.push_back({"the tenth death in boss battles unlocks",
                     {{{faq, 9}}, {}},
                     [] {
                         play_flag(GF_BATTLE) = 1;
                         play_flag(GF_BOSS_DEATHS) = 9;
                     },
                     [] { achv_count_faq(); },
                     raise_then(16, faq, 9, 10, true),
                     {16},
                     {{GF_BOSS_DEATHS, 10}}});
    // A death flag at INT32_MAX stays there, and the stat is raised to it from 9.
    cases.push_back({"a death count at its largest stays there",
                     {{{faq, 9}}, {}},
                     [] {
                         play_flag(GF_BATTLE) = 1;
                         play_flag(GF_BOSS_DEATHS) = INT32_MAX;
                     },
                     [] { achv_count_faq(); },
                     raise_then(16, faq, 9, INT32_MAX, true),
                     {16},
                     {{GF_BOSS_DEATHS, INT32_MAX}}});

    // Jewels, forgery, levels, play time
    const std::string bedazzled = "Bedazzled Stat";
    // Each jewel level counts at most 3, so 5, 4 and 2 give 3 + 3 + 2 = 8, which is written to the
    // stat from 0 without an unlock.
    cases.push_back({"jewels capped at 3 summing to 8 do not unlock",
                     {},
                     [] {
                         play_flag(GF_MAGIC_LEVEL_0) = 5;
                         play_flag(GF_MAGIC_LEVEL_1) = 4;
                         play_flag(GF_MAGIC_LEVEL_2) = 2;
                     },
                     [] { achv_update_bedazzled(); },
                     raise_then(17, bedazzled, 0, 8, false),
                     {},
                     {}});
    // Levels 3, 3 and 7 give 3 + 3 + 3 = 9, above 8, so Bedazzled unlocks.
    cases.push_back({"jewels above 8 unlock Bedazzled",
                     {},
                     [] {
                         play_flag(GF_MAGIC_LEVEL_0) = 3;
                         play_flag(GF_MAGIC_LEVEL_1) = 3;
                         play_flag(GF_MAGIC_LEVEL_2) = 7;
                     },
                     [] { achv_update_bedazzled(); },
                     raise_then(17, bedazzled, 0, 9, true),
                     {17},
                     {}});
    const std::string forgery = "A Talent For Forgery Stat";
    // forge_items(1) leaves 17 forged and the stat is already at 17, so it is only read.
    cases.push_back({"17 forged items do not unlock",
                     {{{forgery, 17}}, {}},
                     [] { forge_items(1); },
                     [] { achv_update_forgery(); },
                     raise_then(22, forgery, 17, 17, false),
                     {},
                     {}});
    // Clearing flag 4 after forging all 18 leaves 17 counted, written from 0.
    cases.push_back({"an item not owned does not count",
                     {},
                     [] {
                         forge_items(0);
                         play_flag(4) = 0;
                     },
                     [] { achv_update_forgery(); },
                     raise_then(22, forgery, 0, 17, false),
                     {},
                     {}});
    {
        // All 18 forged lift the stat from 3 straight to 18. The unlock follows without a second
        // get, unlike the rows built by raise_then.
        StoreCalls calls{get_achievement(22, false), get_stat(forgery, 3), set_stat(forgery, 18),
                         set_achievement(22)};
        append(calls, recount_calls({22}, 0));
        cases.push_back({"18 forged items unlock A Talent For Forgery",
                         {{{forgery, 3}}, {}},
                         [] { forge_items(0); },
                         [] { achv_update_forgery(); },
                         calls,
                         {22},
                         {}});
    }
    const std::string stop_now = "You Can Stop Now Stat";
    // The stat is set to the level given, here from 12 to 59; the unlock needs 60.
    cases.push_back({"level 59 raises the stat only",
                     {{{stop_now, 12}}, {}},
                     {},
                     [] { achv_count_stop_now(59); },
                     raise_then(18, stop_now, 12, 59, false),
                     {},
                     {}});
    cases.push_back({"level 60 unlocks",
                     {{{stop_now, 59}}, {}},
                     {},
                     [] { achv_count_stop_now(60); },
                     raise_then(18, stop_now, 59, 60, true),
                     {18},
                     {}});
    const std::string wanderer = "Wanderer From Ek Stat";
    // Twenty hours less a minute counts as 19 whole hours, which is written from 0 without an
    // unlock.
    cases.push_back({"19 hours and 59 minutes of play count 19",
                     {},
                     {},
                     [] { achv_update_play_time(20 * k_hour_ms - 60000); },
                     raise_then(21, wanderer, 0, 19, false),
                     {},
                     {}});
    // At exactly 20 hours the stat reaches 20 and Wanderer From Ek unlocks.
    cases.push_back({"20 hours of play unlock Wanderer From Ek",
                     {{{wanderer, 19}}, {}},
                     {},
                     [] { achv_update_play_time(20 * k_hour_ms); },
                     raise_then(21, wanderer, 19, 20, true),
                     {21},
                     {}});
    {
        // Five hours less 1 ms is under the limit. The rule asks once itself, then unlock_alone
        // asks again before setting, so the log holds two gets of index 20.
        StoreCalls calls{get_achievement(20, false)};
        append(calls, unlock_alone(20));
        cases.push_back({"a clear under 5 hours unlocks Never Smelled the Roses",
                         {},
                         {},
                         [] { achv_check_fast_clear(5 * k_hour_ms - 1); },
                         calls,
                         {20},
                         {}});
    }
    // Exactly 5 hours is not under the limit, so the log holds only the get.
    cases.push_back({"a clear of 5 hours does not",
                     {},
                     {},
                     [] { achv_check_fast_clear(5 * k_hour_ms); },
                     {get_achievement(20, false)},
                     {},
                     {}});

    // The topic collections
    const std::string people = "Social Butterfly Stat";
    const std::string enemies = "Beast Master Stat";
    {
        // Knowing all people lifts the stat from 31 to 32 and unlocks 0 with its recount. Enemies
        // are then asked and read, still at 0, and a store_stats closes the event.
        StoreCalls calls{get_achievement(0, false), get_stat(people, 31), set_stat(people, 32),
                         set_achievement(0)};
        append(calls, recount_calls({0}, 0));
        append(calls, {get_achievement(1, false), get_stat(enemies, 0), store_stats()});
        cases.push_back({"all people known unlock Social Butterfly and store",
                         {{{people, 31}}, {}},
                         know_people,
                         achv_update_collections,
                         calls,
                         {0},
                         {}});
    }
    {
        // Social Butterfly is already unlocked, so it is asked and skipped. Enemies go from 63 to
        // 64 and unlock 1; the recount over {0, 1} from a stat of 1 stores once, and the closing
        // store_stats makes the second store.
        StoreCalls calls{get_achievement(0, true), get_achievement(1, false), get_stat(enemies, 63),
                         set_stat(enemies, 64), set_achievement(1)};
        append(calls, recount_calls({0, 1}, 1));
        calls.push_back(store_stats());
        cases.push_back({"all enemies known unlock Beast Master and store twice",
                         {{{enemies, 63}, {k_overachiever_stat, 1}}, {0}},
                         know_enemies,
                         achv_update_collections,
                         calls,
                         {0, 1},
                         {}});
    }
    // Topic 86 alone known counts 1, the value already stored, so neither stat is written and no
    // store follows.
    cases.push_back(
        {"collections that raise nothing store nothing",
         {{{people, 1}}, {}},
         [] { g_play_state.topics[86].known = 1; },
         achv_update_collections,
         {get_achievement(0, false), get_stat(people, 1), get_achievement(1, false), get_stat(enemies, 0)},
         {},
         {}});
    return cases;
}

} // namespace

// The names the store knows them by, where quotes and punctuation are easy to get wrong; the
// rule table below checks the others through the calls.
TEST(AchievementNames, AreThePlatformsNamesInIndexOrder)
{
    const struct {
        int index;
        const char* name;
    } cases[] = {
        {ACHV_SOCIAL_BUTTERFLY, "Social Butterfly"},
        {ACHV_BRAM_THE_YELLOW, "More Like \"Bram the Yellow\"!"},
        {ACHV_SUBORDINATE_CRAWL, "More Like \"Subordinate Crawl\"!"},
        {ACHV_LAST_TIME_KID, "That's the Last Time, Kid"},
        {ACHV_OBLIVIOUS_OR_INSENSITIVE, "Oblivious or Insensitive?"},
        {ACHV_MAIDS_LATER, "28 Maids Later"},
        {ACHV_OVERACHIEVER, "Overachiever"},
        {-1, ""},
        {ACHV_COUNT, ""},
    };
    // Index -1 and ACHV_COUNT lie outside the table and must give an empty name; the index is
    // streamed so that a failing row names itself.
    for (const auto& c : cases)
        EXPECT_STREQ(achv_name(c.index), c.name) << c.index;
}

// Each event over a preset store: the platform calls in their order, then the achievements
// unlocked and the game's own counters.
TEST_F(AchievementStore, EveryRuleMakesItsCallsInOrder)
{
    // Each row starts from its preset store and a zeroed play state, so no row sees counters or
    // flags that an earlier row left behind.
    for (const Case& c : rule_cases()) {
        SCOPED_TRACE(c.name);
        Preset(c.preset);
        g_play_state = {};
        if (c.setup) c.setup();
        c.event();
        // The whole call log must match, order included, so an extra get or a missing store fails
        // the row.
        EXPECT_EQ(seam_stats_call_log(), c.calls);
        EXPECT_EQ(UnlockedList(), c.unlocked_after);
        for (const auto& [index, value] : c.flags_after)
            EXPECT_EQ(play_flag(index), value) << "game flag " << index;
    }
}

// Stats the rules set reach the store's files with the recount's StoreStats.
TEST_F(AchievementStore, AnUnlockIsStoredAtOnce)
{
    // Forty-nine futile defeats are stored, so one more unlocks. Shutting the platform down and
    // starting it again means the checks below see only what reached the store's files.
    Preset({{{"Master of Futility Stat", 49}}, {}});
    achv_count_futility();
    SteamAPI_Shutdown();
    ASSERT_TRUE(SteamAPI_Init());
    EXPECT_TRUE(Unlocked(ACHV_MASTER_OF_FUTILITY));
    EXPECT_EQ(Stat("Master of Futility Stat"), 50);
    // The recount's count of the one unlocked achievement is stored along with the rest.
    EXPECT_EQ(Stat("Overachiever Stat"), 1);
}

// Without the platform no rule calls through, and the game's own counters stay as they were.
TEST_F(AchievementStore, WithoutThePlatformEveryRuleDoesNothing)
{
    // With the platform shut down, SteamUserStats returns null, the state every rule must stop at.
    SteamAPI_Shutdown();
    ASSERT_EQ(SteamUserStats(), nullptr);
    // Each flag set here is one some rule would read or advance with the platform present: topics,
    // forged items, a boss-death count one short of ten, a Showoff window and capped jewels.
    know_people();
    know_enemies();
    forge_items(0);
    play_flag(GF_BATTLE) = 1;
    play_flag(GF_BOSS_DEATHS) = 9;
    play_flag(GF_SHOWOFF_COUNT) = 4;
    play_flag(GF_PLAY_FRAMES) = 700;
    play_flag(GF_MAGIC_LEVEL_0) = play_flag(GF_MAGIC_LEVEL_1) = play_flag(GF_MAGIC_LEVEL_2) = 3;
    // A byte copy of the play state, compared whole after every rule has run.
    const PlayState before = g_play_state;
    const std::function<void()> rules[] = {
        [] { achv_unlock(ACHV_GODS_BEATER); },
        [] { achv_recount(false); },
        achv_update_collections,
        [] { achv_update_play_time(30 * k_hour_ms); },
        [] { achv_check_fast_clear(0); },
        [] { achv_track_last_time_kid(1); },
        [] { achv_track_forever_alone(2); },
        achv_count_futility,
        achv_count_showoff,
        achv_count_exterminator,
        achv_count_maids,
        [] { achv_count_stop_now(60); },
        achv_count_faq,
        achv_update_bedazzled,
        achv_update_forgery,
    };
    for (const auto& rule : rules)
        rule();
    // The memcmp covers the whole PlayState, so no counter, window or flag may change, the
    // boss-death and Showoff flags included.
    EXPECT_EQ(std::memcmp(&before, &g_play_state, sizeof before), 0);

    // Restarting the platform shows that nothing reached the store either.
    ASSERT_TRUE(SteamAPI_Init());
    EXPECT_TRUE(UnlockedList().empty());
    EXPECT_EQ(Stat("Showoff Stat"), 0);
    EXPECT_EQ(Stat("Overachiever Stat"), 0);
}

// An index outside the table names no achievement: nothing is asked or set.
TEST_F(AchievementStore, AnUnlockOutsideTheTableDoesNothing)
{
    // The values -1, ACHV_COUNT and 1000 each lie outside the table; the empty call log shows that
    // not even the get is made.
    for (int index : {-1, ACHV_COUNT, 1000})
        achv_unlock(index);
    EXPECT_TRUE(seam_stats_call_log().empty());
}
