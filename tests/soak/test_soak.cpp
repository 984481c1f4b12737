// The short soaks of every test run: 4,000 frames (cycles through the places and more) for each of
// two seeds, each seed a test of its own so that ctest runs them side by side, on SDL's dummy video
// driver (the device then works on its state alone, without OpenGL); each seed goes through its own
// half of the places. The long runs through all of them are bench/soak's.
#include "soak_run.h"

#include "lib/demo_bosses.h"
#include "lib/demo_halls.h"
#include "lib/demo_scenes.h"
#include "lib/demo_time_attack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>

namespace {

constexpr int k_frames = 4000;

class SoakSeed : public Soak, public ::testing::WithParamInterface<std::uint32_t> {};

} // namespace

TEST_P(SoakSeed, TheGameRunsFlatThroughScenesSavesLoadsAndAMachineThatMisbehaves)
{
    const std::uint32_t seed = GetParam();
    const SoakFigures figures = run(k_frames, seed, soak_half(seed));
    std::cout << soak_report(figures);
    ASSERT_FALSE(HasFatalFailure()) << "seed " << seed;
    EXPECT_EQ(figures.frames, k_frames);
    soak_expect_flat(figures);
    EXPECT_GT(figures.saves, 0);
    EXPECT_GT(figures.loads, 0);
    EXPECT_GT(figures.attacks, 0) << "the hero fought";
    shut_down_and_check_settings();
}

// The ctest names in tests/soak/CMakeLists.txt follow these seeds.
INSTANTIATE_TEST_SUITE_P(Seed, SoakSeed, ::testing::Values(1u, 2u));

// The two seeds' halves share no place and together hold every place the demo's tables make but
// the title and the two maps, which begin every cycle: each hall, the boss hall, each boss's scene,
// and each arena of the time attack, entered as its stage.
TEST(SoakPlaces, TheTwoSeedsHalvesAreDisjointAndTogetherHoldEveryPlace)
{
    std::map<std::int32_t, bool> both; // scene, entered as a time-attack stage
    for (const std::uint32_t seed : {1u, 2u})
        for (const SoakPlace& place : soak_half(seed))
            EXPECT_TRUE(both.emplace(place.scene, place.time_attack).second)
                << "scene " << place.scene << " twice";
    EXPECT_EQ(both.size(), soak_places().size());
    EXPECT_LE(std::max(soak_half(1).size(), soak_half(2).size()) -
                  std::min(soak_half(1).size(), soak_half(2).size()),
              1u);

    std::vector<std::pair<std::int32_t, bool>> wanted = {{DEMO_BOSS_HALL_SCENE, false}};
    for (const DemoHall& hall : demo_halls())
        wanted.emplace_back(hall.scene_id, false);
    for (const DemoTimeAttackStage& stage : demo_time_attack_stages())
        wanted.emplace_back(stage.id, true);
    for (const DemoBossScene& boss : demo_boss_scenes())
        wanted.emplace_back(boss.id, demo_time_attack_stage(boss.id) != nullptr);
    for (const auto& [scene, time_attack] : wanted) {
        SCOPED_TRACE(scene);
        const auto found = both.find(scene);
        ASSERT_NE(found, both.end());
        EXPECT_EQ(found->second, time_attack);
    }
}

// An entry's pools are compared with those of the scene's first entry in the same state only: the
// hero brought in by an exit's arrival (or a retry's, or a load's) may stand at a door whose script
// greets him with a popup on the first tick, where the scene's own start does not. Every entry
// after the first in a state is compared, and a difference names the state and the pools.
TEST(SoakEntries, AnEntryIsComparedWithTheFirstMadeInTheSameState)
{
    const SoakEntryState plain{.scene = 30};
    SoakEntryState by_door = plain;
    by_door.arrival = {.position = {4.0f, 0.0f, -2.5f}, .facing = 1.5f, .entry_value = 1};
    std::snprintf(by_door.arrival.tag, sizeof by_door.arrival.tag, "from_hall");
    SoakEntryState under_menu = plain;
    under_menu.camp_menu = true;
    const std::vector<std::int32_t> pools = {3, 1, 0, 2}, one_popup_more = {3, 1, 1, 2};

    const struct {
        SoakEntryState state;
        std::vector<std::int32_t> pools;
        bool compared;
        bool differs;
    } entries[] = {
        {plain, pools, false, false},
        {by_door, one_popup_more, false, false}, // a state's first entry is kept
        {plain, pools, true, false},
        {by_door, one_popup_more, true, false},
        {under_menu, one_popup_more, false, false},
        {plain, one_popup_more, true, true}, // one object more than the state's first entry
        {by_door, pools, true, true},
        {under_menu, one_popup_more, true, false},
    };
    SoakEntryBook book;
    int n = 0;
    for (const auto& entry : entries) {
        SCOPED_TRACE("entry " + std::to_string(n++));
        const SoakEntryCheck check = book.enter(entry.state, entry.pools);
        EXPECT_EQ(check.compared, entry.compared);
        EXPECT_EQ(!check.difference.empty(), entry.differs) << check.difference;
        if (!entry.differs) continue;
        for (const char* told : {"scene 30", "pool 2 ("})
            EXPECT_NE(check.difference.find(told), std::string::npos) << check.difference;
    }
}
