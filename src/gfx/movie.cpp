/*
 * Plays a movie file through DirectShow's multimedia streams into a Direct3D texture. movie_open
 * builds, in order, the multimedia stream, the video stream, its DirectDraw stream, a
 * system-memory surface with its sample, and a cleared texture. movie_check_end decodes each due
 * frame into the surface while the stream runs and stops the stream at its end. movie_update_frame
 * then copies the surface into the texture's top-left corner, converting 32-bit pixels to 565 when
 * the texture needs it. movie_close releases every interface, and movie_open calls it first, so
 * one Movie can be reopened.
 */
#include "gfx/movie.h"

#include "core/image.h"
#include "core/text.h"
#include "game/g_settings.h"
#include "lowlv/d3d/d3d_core.h"
#include "platform/win_file.h"
#include "platform/win_shell.h"

#include <cstring>
#include <string>

namespace {

template <class Interface> void release(Interface*& object)
{
    // The pointer is nulled as well, so closing twice, or closing a never-opened Movie, releases
    // nothing twice.
    if (object) object->Release();
    object = nullptr;
}

// The program's folder (up to its last backslash) followed by the name, in UTF-16.
HRESULT movie_path(const char* name, std::u16string& wide)
{
    char program[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
    // A length of MAX_PATH means the name was cut off, so it fails too.
    if (length == 0 || length >= MAX_PATH) return E_FAIL;
    const char* last = sys_find_last_char(program, '\\');
    // Without a backslash the name is used alone.
    const std::string path =
        std::string(program, last ? static_cast<std::size_t>(last + 1 - program) : 0) + name;
    // With -1 the count includes the terminator, so the second call writes the terminated path
    // into a string of exactly that size.
    const int size = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    if (size <= 0) return E_FAIL;
    wide.assign(static_cast<std::size_t>(size), u'\0');
    return MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), size) > 0 ? S_OK : E_FAIL;
}

HRESULT create_stream(Movie& movie)
{
    HRESULT result = CoCreateInstance(CLSID_AMMultiMediaStream, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IAMMultiMediaStream, reinterpret_cast<void**>(&movie.stream));
    if (FAILED(result)) return result;
    result = movie.stream->Initialize(STREAMTYPE_READ, 0, nullptr);
    if (FAILED(result)) return result;
    result = movie.stream->AddMediaStream(nullptr, &MSPID_PrimaryVideo, 0, nullptr);
    // Without background music the stream carries video only, and the video stream's result is
    // returned.
    if (FAILED(result) || !g_play_bgm) return result;
    // The default renderer plays the sound track itself; only the video passes through this code.
    return movie.stream->AddMediaStream(nullptr, &MSPID_PrimaryAudio, AMMSF_ADDDEFAULTRENDERER, nullptr);
}

HRESULT open_video(const char* name, Movie& movie)
{
    std::u16string path;
    HRESULT result = movie_path(name, path);
    if (FAILED(result)) return result;
    result = movie.stream->OpenFile(path.c_str(), 0);
    if (FAILED(result)) return result;
    result = movie.stream->GetMediaStream(MSPID_PrimaryVideo, &movie.video);
    if (FAILED(result)) return result;
    result =
        movie.video->QueryInterface(IID_IDirectDrawMediaStream, reinterpret_cast<void**>(&movie.draw_stream));
    if (FAILED(result)) return result;
    return movie.draw_stream->GetTimePerFrame(&movie.time_per_frame);
}

// 24 bits are taken as 32, and a 16-bit back buffer makes every surface 16-bit.
DWORD surface_bits(DWORD stream_bits)
{
    // Against a 565 back buffer every movie surface is 16-bit, and create_texture then pairs it
    // with an R5G6B5 texture.
    if (g_device_settings.present.BackBufferFormat == D3DFMT_R5G6B5) return 16;
    return stream_bits == 24 ? 32 : stream_bits;
}

HRESULT create_surface(Movie& movie)
{
    DDSURFACEDESC format{};
    format.dwSize = sizeof format;
    HRESULT result = movie.draw_stream->GetFormat(&format, nullptr, nullptr, nullptr);
    if (FAILED(result)) return result;
    IDirectDraw* draw = nullptr;
    result = movie.draw_stream->GetDirectDraw(&draw);
    if (FAILED(result)) return result;
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = format.dwWidth;
    desc.dwHeight = format.dwHeight;
    // A system-memory surface lets movie_update_frame lock and read it with the CPU. The pixel
    // format follows the stream except for its bit count.
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    desc.ddpfPixelFormat = format.ddpfPixelFormat;
    desc.ddpfPixelFormat.dwRGBBitCount = surface_bits(format.ddpfPixelFormat.dwRGBBitCount);
    result = draw->CreateSurface(&desc, &movie.surface, nullptr);
    // The DirectDraw object is released whether or not the surface was made.
    draw->Release();
    if (FAILED(result)) return result;
    movie.width = static_cast<std::int32_t>(format.dwWidth);
    movie.height = static_cast<std::int32_t>(format.dwHeight);
    // source_bits records the depth actually chosen, 16 or 32, which copy_surface branches on.
    movie.source_bits = static_cast<std::int32_t>(desc.ddpfPixelFormat.dwRGBBitCount);
    return S_OK;
}

HRESULT create_texture(Movie& movie)
{
    // Example: a 640 × 480 picture gets a 1024 × 512 texture.
    movie.texture_width = static_cast<std::int32_t>(next_pow2(static_cast<std::uint32_t>(movie.width)));
    movie.texture_height = static_cast<std::int32_t>(next_pow2(static_cast<std::uint32_t>(movie.height)));
    movie.texture_format = movie.source_bits == 32 && g_tex_x8r8g8b8_ok ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
    HRESULT result = d3d_create_texture(UINT(movie.texture_width), UINT(movie.texture_height), 1, 0,
                                        movie.texture_format, D3DPOOL_MANAGED, &movie.texture);
    if (FAILED(result)) return result;
    D3DLOCKED_RECT locked{};
    result = movie.texture->LockRect(0, &locked, nullptr, 0);
    if (FAILED(result)) return result;
    // Bytes per texel follow the format. Each row is cleared across the full texture width, with
    // the pitch only stepping between rows, so the area outside the picture stays black.
    const std::size_t row_bytes =
        std::size_t(movie.texture_width) * (movie.texture_format == D3DFMT_R5G6B5 ? 2 : 4);
    for (std::int32_t y = 0; y < movie.texture_height; ++y)
        std::memset(static_cast<std::uint8_t*>(locked.pBits) + std::ptrdiff_t{y} * locked.Pitch, 0,
                    row_bytes);
    return movie.texture->UnlockRect(0);
}

// An image over pixels that belong to someone else.
template <class Image>
void view(Image& image, void* pixels, std::int32_t pitch, std::int32_t width, std::int32_t height)
{
    image.pixels = static_cast<std::uint8_t*>(pixels);
    image.pitch = pitch;
    image.width = width;
    image.height = height;
}

void copy_surface(Movie& movie, const DDSURFACEDESC& source)
{
    const auto width = static_cast<std::int32_t>(source.dwWidth);
    const auto height = static_cast<std::int32_t>(source.dwHeight);
    // A 16-bit surface always came with an R5G6B5 texture, so its pixels are copied as they are.
    if (movie.source_bits == 16) {
        Image16 from, to;
        view(from, source.lpSurface, source.lPitch, width, height);
        view(to, movie.view_pixels, movie.view_pitch, movie.view_width, movie.view_height);
        image_blit16(to, from);
        return;
    }
    Image32 from;
    view(from, source.lpSurface, source.lPitch, width, height);
    // A 32-bit surface is converted into a 565 texture; otherwise it is copied straight into the
    // 32-bit texture.
    if (movie.texture_format == D3DFMT_R5G6B5) {
        Image16 to;
        view(to, movie.view_pixels, movie.view_pitch, movie.view_width, movie.view_height);
        image_convert32_to_565(from, to);
        return;
    }
    Image32 to;
    view(to, movie.view_pixels, movie.view_pitch, movie.view_width, movie.view_height);
    image_blit32(to, from, nullptr);
}

} // namespace

HRESULT movie_open(const char* name, Movie& movie)
{
    // An early failure returns at once, leaving what was already made for the next movie_close to
    // release.
    movie_close(movie);
    HRESULT result = create_stream(movie);
    if (FAILED(result)) return result;
    result = open_video(name, movie);
    if (FAILED(result)) return result;
    result = create_surface(movie);
    if (FAILED(result)) return result;
    result = movie.draw_stream->CreateSample(movie.surface, nullptr, 0, &movie.sample);
    if (FAILED(result)) return result;
    return create_texture(movie);
}

void movie_close(Movie& movie)
{
    release(movie.texture);
    release(movie.surface);
    release(movie.sample);
    release(movie.draw_stream);
    release(movie.video);
    release(movie.stream);
}

void movie_check_end(Movie& movie)
{
    // There is nothing to pull before an open or after a close.
    if (!movie.sample || !movie.stream) return;
    STREAM_STATE state = STREAMSTATE_STOP;
    movie.stream->GetState(&state);
    // Only a running stream is pulled; this code never starts it.
    if (state != STREAMSTATE_RUN) return;
    const HRESULT result = movie.sample->Update(0, nullptr, nullptr, 0);
    // MS_S_ENDOFSTREAM is a success code, so the end is tested apart from FAILED. Otherwise the
    // sample's completion is awaited without a time limit.
    if (FAILED(result) || result == MS_S_ENDOFSTREAM)
        movie.stream->SetState(STREAMSTATE_STOP);
    else
        movie.sample->CompletionStatus(COMPSTAT_WAIT, INFINITE);
}

HRESULT movie_update_frame(Movie& movie)
{
    // Without a texture nothing is copied and success is returned.
    if (!movie.texture) return S_OK;
    D3DLOCKED_RECT locked{};
    HRESULT result = movie.texture->LockRect(0, &locked, nullptr, 0);
    if (FAILED(result)) return result;
    movie.view_pixels = static_cast<std::uint8_t*>(locked.pBits);
    movie.view_pitch = locked.Pitch;
    movie.view_width = movie.width;
    movie.view_height = movie.height;
    DDSURFACEDESC source{};
    source.dwSize = sizeof source;
    // The surface lock's result is what the call returns, while the texture is unlocked either
    // way.
    result = movie.surface ? movie.surface->Lock(nullptr, &source, DDLOCK_READONLY | DDLOCK_WAIT, nullptr)
                           : E_FAIL;
    if (SUCCEEDED(result)) {
        copy_surface(movie, source);
        movie.surface->Unlock(nullptr);
    }
    movie.texture->UnlockRect(0);
    // view_pixels points into the texture only while it is locked.
    movie.view_pixels = nullptr;
    return result;
}

std::uint32_t next_pow2(std::uint32_t value)
{
    // Values above 2^31 would need 2^32, which does not fit in 32 bits.
    if (value == 0 || value > (1u << 31)) return 0;
    std::uint32_t power = 1;
    // Example: 480 gives 512, and 512 stays 512.
    while (power < value)
        power <<= 1;
    return power;
}
