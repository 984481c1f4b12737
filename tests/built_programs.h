// The game and the settings program as this build made them, for tests that install and run them.
// Their paths are the build tree's, so only the test program's entry (test_main.cpp) is compiled
// with them: every other source stays the same in every work tree and comes from the compiler cache.
#pragma once

const char* built_game_program();
const char* built_config_program();
