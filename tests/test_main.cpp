// The entry of every test program: tests never need a desktop and never see the real home.
// The surroundings are set here, before any test runs, so programs the tests start inherit them.
#include "test_surroundings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

extern "C" const char* __lsan_default_options()
{
    return KRO_LSAN_OPTIONS;
}

int main(int argc, char** argv)
{
    set_test_surroundings(KRO_TEST_HOME, "offscreen");
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
