// The short soaks of every test run: 4,000 frames (two cycles of the story road and more) for each
// of a few seeds, each seed a test of its own so that ctest runs them side by side, on SDL's dummy
// video driver (the device then works on its state alone, without OpenGL). The long runs are
// bench/soak's.
#include "soak_run.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

constexpr int k_frames = 4000;

class SoakSeed : public Soak, public ::testing::WithParamInterface<std::uint32_t> {};

} // namespace

TEST_P(SoakSeed, TheGameRunsFlatThroughScenesSavesLoadsAndAMachineThatMisbehaves)
{
    const std::uint32_t seed = GetParam();
    const SoakFigures figures = run(k_frames, seed);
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
