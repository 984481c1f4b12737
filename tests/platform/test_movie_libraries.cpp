// FFmpeg's libraries come with the first movie, not with the program: a process that never opens
// or writes a movie never maps them.
#include "platform/movie_libraries.h"

#include "self_helper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr const char* k_job = "KRO_MOVIE_LIBRARIES_JOB";
constexpr const char* k_libraries[] = {"libavformat.so", "libavcodec.so", "libavutil.so", "libswscale.so",
                                       "libswresample.so"};

// Whether this process maps a shared object whose file name begins with `name`.
bool maps_library(const std::string& name)
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("/" + name) != std::string::npos) return true;
    return false;
}

// The helper's side: none of the libraries at its start; with the job "load", all of them once
// the movie calls were asked for.
TEST(MovieLibrariesHelper, DISABLED_Map)
{
    for (const char* library : k_libraries)
        EXPECT_FALSE(maps_library(library)) << library;
    const char* job = std::getenv(k_job);
    if (!job || std::string(job) != "load") return;
    ASSERT_NE(movie_libraries(), nullptr);
    for (const char* library : k_libraries)
        EXPECT_TRUE(maps_library(library)) << library;
}

TEST(MovieLibraries, AreMappedOnlyOnceAMovieNeedsThem)
{
    for (const char* job : {"none", "load"}) {
        SCOPED_TRACE(job);
        EXPECT_EQ(self_helper_wait(self_helper_start("MovieLibrariesHelper.DISABLED_Map", {{k_job, job}})),
                  0);
    }
}

} // namespace
