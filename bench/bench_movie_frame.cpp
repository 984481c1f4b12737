// One frame of a 640 x 480 movie: the sample update (decoding the due frame and converting it into
// the surface) and the copy into the texture, on a device without a backend. The 32-bit path keeps
// X8R8G8B8 throughout; the 16-bit path decodes into an R5G6B5 surface for a 16-bit back buffer.
#include "common/bench_engine.h"
#include "game/g_settings.h"
#include "gfx/movie.h"
#include "lib/avi_writer.h"
#include "lowlv/d3d/d3d_core.h"
#include "platform/impl/test_seams.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

constexpr std::int64_t k_second = 10'000'000;
constexpr std::uint32_t k_frames = 60;

std::int64_t g_now = 0;

// The movie goes beside the program, where movies are opened from.
std::filesystem::path movie_folder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() /
           ("bench_movie_" + std::to_string(getpid()));
}

void movie_frame(benchmark::State& state, D3DFORMAT back_buffer)
{
    const std::filesystem::path folder = movie_folder();
    if (!avi_write_file(folder / "movie.avi",
                        {.width = 640, .height = 480, .frames = k_frames, .video = AviVideo::Rgb24}))
        return state.SkipWithError("cannot write the movie");
    const std::string name = folder.filename().string() + "\\movie.avi";
    std::filesystem::path shaders = bench_mount_shaders("kro_bench_movie_");
    if (!bench_begin_state_only(shaders)) return state.SkipWithError("no device");
    g_device_settings.present.BackBufferFormat = back_buffer;
    g_tex_x8r8g8b8_ok = back_buffer == D3DFMT_X8R8G8B8;
    g_play_bgm = 0;
    seam_set_counter([] { return g_now; }, k_second);

    Movie movie;
    std::int64_t frame = k_frames;
    for (auto _ : state) {
        if (frame == k_frames) {
            state.PauseTiming();
            g_now = 0;
            frame = 0;
            if (FAILED(movie_open(name.c_str(), movie))) break;
            movie.stream->SetState(STREAMSTATE_RUN);
            state.ResumeTiming();
        }
        g_now = frame++ * movie.time_per_frame;
        movie_check_end(movie);
        movie_update_frame(movie);
    }
    if (!movie.texture) state.SkipWithError("the movie did not open");
    state.counters["surface bits"] = movie.source_bits;

    movie_close(movie);
    seam_set_counter({}, 0);
    bench_end_state_only(shaders);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace

static void BM_MovieFrame32(benchmark::State& state)
{
    movie_frame(state, D3DFMT_X8R8G8B8);
}
BENCHMARK(BM_MovieFrame32)->Unit(benchmark::kMicrosecond);

static void BM_MovieFrame16(benchmark::State& state)
{
    movie_frame(state, D3DFMT_R5G6B5);
}
BENCHMARK(BM_MovieFrame16)->Unit(benchmark::kMicrosecond);
