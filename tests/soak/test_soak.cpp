// The short soak of every test run: one seed, 5,000 frames, on SDL's dummy video driver (the
// device then works on its state alone, without OpenGL).
#include "soak_run.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

constexpr int k_frames = 5000;
constexpr std::uint32_t k_seed = 1;

} // namespace

TEST_F(Soak, TheGameRunsFlatThroughScenesSavesLoadsAndAMachineThatMisbehaves)
{
    const SoakFigures figures = run(k_frames, k_seed);
    std::cout << soak_report(figures);
    ASSERT_FALSE(HasFatalFailure()) << "seed " << k_seed;
    EXPECT_EQ(figures.frames, k_frames);
    soak_expect_flat(figures);
    EXPECT_GT(figures.saves, 0);
    EXPECT_GT(figures.loads, 0);
    shut_down_and_check_settings();
}
