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
#include <iostream>
#include <map>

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
