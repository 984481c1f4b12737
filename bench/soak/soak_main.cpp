// The long soak, run by hand: `soak [frames] [seed]` (100,000 frames and seed 1 by default) runs
// the game on the demo data through the OpenGL backend (SDL's offscreen driver) through every place
// of the demo, and prints the seed, the frames per second, the places visited and the heap and
// resident set at start, peak and end.
#include "soak_run.h"

#include "test_surroundings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

extern "C" const char* __lsan_default_options()
{
    return KRO_LSAN_OPTIONS;
}

namespace {

int g_frames = 100'000;
std::uint32_t g_seed = 1;

} // namespace

TEST_F(Soak, LongRun)
{
    std::cout << "soak: seed " << g_seed << ", " << g_frames << " frames" << std::endl;
    const SoakFigures figures = run(g_frames, g_seed, soak_places());
    std::cout << soak_report(figures);
    ASSERT_FALSE(HasFatalFailure()) << "seed " << g_seed;
    soak_expect_flat(figures);
    shut_down_and_check_settings();
}

int main(int argc, char** argv)
{
    set_test_surroundings(KRO_TEST_HOME, "offscreen");
    testing::InitGoogleMock(&argc, argv);
    if (argc > 1) g_frames = std::atoi(argv[1]);
    if (argc > 2) g_seed = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
    return RUN_ALL_TESTS();
}
