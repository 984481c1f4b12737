// A movie opened as the logo and opening are opened, then played frame by frame into its
// texture until it ends or for at most 64 frames. The first byte chooses: bit 0 clear, the rest
// is the file as stored; bit 0 set, the next six bytes choose a movie the tools' writer builds
// (size, frames, rate, coding, sound track) and the bytes after them are laid over the file
// behind its first chunk header, where the lists and frames lie. Bit 1 is music (the sound
// track is added and decoded), bit 2 a 16-bit back buffer. FFmpeg decodes: the stand-in's
// size and stream checks before it are what this target holds to account.
#include "fuzz_common.h"
#include "fuzz_device.h"
#include "game/g_settings.h"
#include "gfx/movie.h"
#include "lib/archive_writer.h"
#include "lib/avi_writer.h"
#include "platform/dsound.h"
#include "platform/impl/test_seams.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::size_t k_spec_bytes = 6;
constexpr std::size_t k_first_chunk_header = 12; // "RIFF", the size, "AVI "
constexpr std::int64_t k_frame_bound = 64;
constexpr std::int64_t k_counts_per_second = 10'000'000; // the clock counts stream units

std::int64_t g_now = 0;

// A device for the sound track, as the game has one when the movie plays; it lives as long as the
// process.
IDirectSound8* g_sound = nullptr;
const FuzzSetUp k_set_up{[] {
    if (DirectSoundCreate8(nullptr, &g_sound, nullptr) != DS_OK) std::abort();
}};

AviSpec spec_of(FuzzBytes bytes)
{
    static constexpr AviVideo k_videos[] = {AviVideo::Rgb16, AviVideo::Rgb24, AviVideo::Rgb32,
                                            AviVideo::Mjpeg};
    static constexpr std::uint32_t k_sound_rates[] = {0, 8000, 11025, 22050};
    AviSpec spec;
    spec.width = 1u + bytes[0] % 64;
    spec.height = 1u + bytes[1] % 64;
    spec.frames = 1u + bytes[2] % 8;
    spec.rate = 1u + bytes[3] % 60;
    spec.video = k_videos[bytes[4] & 3];
    spec.sound_rate = k_sound_rates[(bytes[4] >> 2) & 3];
    spec.sound_channels = static_cast<std::uint16_t>(1 + ((bytes[4] >> 4) & 1));
    spec.truncate_to = bytes[5] & 0x80 ? std::size_t{bytes[5] & 0x7Fu} << 4 : 0;
    return spec;
}

// The writer's movie with the bytes laid over it from behind the first chunk header on.
std::vector<std::uint8_t> built_movie(FuzzBytes bytes)
{
    if (bytes.size() < k_spec_bytes) return {};
    std::vector<std::uint8_t> file = avi_build(spec_of(bytes.first(k_spec_bytes)));
    const FuzzBytes over = bytes.subspan(k_spec_bytes);
    for (std::size_t i = 0; i < over.size() && k_first_chunk_header + i < file.size(); ++i)
        file[k_first_chunk_header + i] ^= over[i];
    return file;
}

// The movie's name as the game gives it: relative to the program's folder.
std::string movie_name(const std::filesystem::path& file)
{
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    std::string name = std::filesystem::relative(file, program).string();
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

bool stopped(const Movie& movie)
{
    STREAM_STATE state = STREAMSTATE_RUN;
    movie.stream->GetState(&state);
    return state == STREAMSTATE_STOP;
}

void play(Movie& movie)
{
    if (movie.stream->SetState(STREAMSTATE_RUN) != S_OK) std::abort();
    for (std::int64_t frame = 0; frame < k_frame_bound && !stopped(movie); ++frame) {
        g_now = frame * movie.time_per_frame;
        movie_check_end(movie);
        const HRESULT updated = movie_update_frame(movie);
        if (FAILED(updated)) fuzz_check_failure(updated);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    fuzz_device();
    seam_set_counter([] { return g_now; }, k_counts_per_second);
    g_now = 0;
    const FuzzBytes bytes(data + 1, size - 1);
    const std::vector<std::uint8_t> built = data[0] & 1 ? built_movie(bytes) : std::vector<std::uint8_t>();
    const std::filesystem::path file = fuzz_fresh_folder() / "movie.avi";
    if (!tools_write_file(file, data[0] & 1 ? FuzzBytes(built) : bytes)) std::abort();
    g_play_bgm = (data[0] >> 1) & 1;
    g_device_settings.present.BackBufferFormat = data[0] & 4 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;

    Movie movie;
    const HRESULT opened = movie_open(movie_name(file).c_str(), movie);
    if (SUCCEEDED(opened))
        play(movie);
    else
        fuzz_check_failure(opened);
    movie_close(movie);
    g_play_bgm = 0;
    g_device_settings.present.BackBufferFormat = D3DFMT_X8R8G8B8;
    seam_set_counter({}, 0);
    return 0;
}
