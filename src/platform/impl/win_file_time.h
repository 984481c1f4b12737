// File times (100-ns steps since 1601-01-01) from the host's, shared by the file sources.
#pragma once

#include "platform/win_file.h"

#include <ctime>

constexpr std::uint64_t FILE_TIME_SECONDS_1601_TO_1970 = 11644473600ull;

FILETIME file_time_of(const struct timespec& time);
// The time as one count of 100-ns steps, for comparing.
inline std::uint64_t file_time_ticks(const FILETIME& time)
{
    return std::uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime;
}
