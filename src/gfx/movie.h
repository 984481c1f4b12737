// The logo and opening movies, pulled frame by frame from the multimedia streams into a
// DirectDraw surface and copied into the top-left of a power-of-two Direct3D texture.
#pragma once

#include "platform/amstream.h"
#include "platform/d3d8.h"

#include <cstdint>

struct Movie {
    IAMMultiMediaStream* stream = nullptr;
    IMediaStream* video = nullptr;
    IDirectDrawMediaStream* draw_stream = nullptr;
    IDirectDrawStreamSample* sample = nullptr;
    IDirectDrawSurface* surface = nullptr;
    STREAM_TIME time_per_frame = 0;
    std::int32_t width = 0; // the picture
    std::int32_t height = 0;
    std::int32_t texture_width = 0; // the next powers of two
    std::int32_t texture_height = 0;
    IDirect3DTexture8* texture = nullptr;
    // The texture while locked: only the picture's top-left part is ever written.
    std::uint8_t* view_pixels = nullptr;
    std::int32_t view_pitch = 0;
    std::int32_t view_width = 0;
    std::int32_t view_height = 0;
    std::int32_t source_bits = 0; // the surface's, 32 or 16
    // X8R8G8B8 when the surface has 32 bits and the device takes 32-bit textures, else R5G6B5.
    D3DFORMAT texture_format = D3DFMT_X8R8G8B8;
};

// Opens the movie file `name` (relative to the program's own folder) with its sound track when
// music is on, stopped, with a cleared texture; any failing call ends it with its code.
HRESULT movie_open(const char* name, Movie& movie);
// Releases the texture, surface, sample, DirectDraw stream, video stream and multimedia stream.
void movie_close(Movie& movie);
// While the stream runs, decodes the due frame into the surface; the end of the stream or a
// failure stops it.
void movie_check_end(Movie& movie);
// Copies the surface into the texture's top-left corner.
HRESULT movie_update_frame(Movie& movie);
// The smallest power of two not below the value; 0 for 0 and for values no power of two holds.
std::uint32_t next_pow2(std::uint32_t value);
