// Seams through which tests inspect the multimedia-stream stand-in. Game code never calls these.
#pragma once

#include "platform/amstream.h"

#include <cstdint>

// The sound track of a multimedia stream as OpenAL holds it.
struct MmStreamSeamSound {
    bool has_source;             // the track plays on a source of the game's sound device
    bool playing;                // the OpenAL source is playing
    std::uint64_t queued_bytes;  // 16-bit PCM handed to OpenAL so far
    std::uint32_t channels;      // 1 or 2
    std::uint32_t rate;          // samples per second
    std::uint64_t dropped_bytes; // decoded without a device to play them on
};
// False when the object is not a stream of the stand-in.
bool mmstream_seam_sound(IMultiMediaStream* stream, MmStreamSeamSound* out);

// How many video frames the stream has decoded (shown or dropped) since it was opened.
std::int64_t mmstream_seam_frames_decoded(IMultiMediaStream* stream);

// While set, FFmpeg's libraries count as missing from the machine (platform/movie_libraries.h).
void mmstream_seam_hide_libraries(bool hidden);
