// The entry of every test program: tests never need a desktop and never see the real home.
// The surroundings are set here, before any test runs, so programs the tests start inherit them.
#include "built_programs.h"
#include "test_surroundings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// The video driver of the program's tests: offscreen, so the OpenGL backend draws, unless the
// program asks for the dummy driver, on which the device works on its state alone.
#ifndef KRO_TEST_VIDEO_DRIVER
#define KRO_TEST_VIDEO_DRIVER "offscreen"
#endif

#ifdef KRO_WIN_PATH
const char* built_game_program()
{
    return KRO_WIN_PATH;
}
#endif
#ifdef KRO_CONFIG_PATH
const char* built_config_program()
{
    return KRO_CONFIG_PATH;
}
#endif

extern "C" const char* __lsan_default_options()
{
    return KRO_LSAN_OPTIONS;
}

int main(int argc, char** argv)
{
    set_test_surroundings(KRO_TEST_HOME, KRO_TEST_VIDEO_DRIVER);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
