/*
 * Tests for movie playback. A fixture writes a generated AVI through ProgramFolderMovies and opens
 * it into m_movie. A fake counter installed with seam_set_counter returns m_now, so a test chooses
 * which frame is due by setting that field. Each test starts the stream with run(), then steps
 * frames with play_frame, which checks for the end before decoding into the texture. texture_shows
 * then reads the texels back. Globals that tests change (g_play_bgm, the back buffer format, the
 * 32-bit texture switch) are put back in TearDown or at the end of the test, so the next test sees
 * the defaults.
 */
#include "gfx/movie.h"

#include "game/g_settings.h"
#include "lowlv/d3d/d3d_core.h"
#include "movie_fixture.h"
#include "platform/dsound.h"
#include "platform/impl/d3d8_seams.h"
#include "platform/impl/mmstream_seams.h"
#include "platform/impl/test_seams.h"
#include "scenegraph/texture_device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// At 15 frames per second one frame is 10,000,000 / 15 = 666,666.67 units, which is why the first
// test checks time_per_frame only to within 1.
constexpr std::int64_t k_second = 10'000'000; // the test clock counts stream units

class MovieTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda reads m_now on every call, so changing the field moves the clock without
        // reinstalling the counter.
        seam_set_counter([this] { return m_now; }, k_second);
        g_play_bgm = 0;
    }
    void TearDown() override
    {
        // This also runs after tests that already called movie_close themselves, so closing an
        // already closed movie has to do nothing.
        movie_close(m_movie);
        // The counter is removed so that no later test calls a lambda that still points at this
        // fixture.
        seam_set_counter({}, 0);
        g_play_bgm = 0;
        // The format test changes this field at the top of each of its cases.
        g_device_settings.present.BackBufferFormat = D3DFMT_X8R8G8B8;
    }

    HRESULT open(const std::string& file, const AviSpec& spec)
    {
        // write returns a temporary string whose buffer stays valid until movie_open returns at
        // the end of this full expression.
        return movie_open(m_movies.write(file, spec).c_str(), m_movie);
    }

    // A failed ASSERT here only returns from run; the test that called it keeps going.
    void run() { ASSERT_EQ(m_movie.stream->SetState(STREAMSTATE_RUN), S_OK); }
    // The frame due at `frame` x the time per frame, into the texture.
    void play_frame(std::int64_t frame)
    {
        // For example, frame 2 at 15 fps gives 2 x 666,666 = 1,333,332. movie_check_end runs
        // before the update, so the update due after the last frame is the one that stops the
        // stream.
        m_now = frame * m_movie.time_per_frame;
        movie_check_end(m_movie);
        EXPECT_EQ(movie_update_frame(m_movie), S_OK);
    }
    bool stopped() const
    {
        // The state starts as RUN, so a GetState call that fails reads as not stopped.
        STREAM_STATE state = STREAMSTATE_RUN;
        m_movie.stream->GetState(&state);
        return state == STREAMSTATE_STOP;
    }

    // The texture's texels; the picture checked against the frame, the rest against zero.
    ::testing::AssertionResult texture_shows(std::uint32_t frame, bool lossy = false)
    {
        D3DLOCKED_RECT locked{};
        if (m_movie.texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK)
            return ::testing::AssertionFailure() << "the texture cannot be locked";
        // 16 bits per texel for R5G6B5 and 32 bits for every other format.
        const PictureView view{static_cast<const std::uint8_t*>(locked.pBits), locked.Pitch,
                               m_movie.texture_format == D3DFMT_R5G6B5 ? 16 : 32};
        auto result = picture_shows_frame(view, std::uint32_t(m_movie.width), std::uint32_t(m_movie.height),
                                          frame, lossy);
        // The whole texture is scanned only when the picture matched. The inner break ends one
        // row, and the outer loop then stops because result has become a failure.
        for (std::int32_t y = 0; result && y < m_movie.texture_height; ++y)
            for (std::int32_t x = 0; x < m_movie.texture_width; ++x)
                if ((x >= m_movie.width || y >= m_movie.height) &&
                    view.raw(std::uint32_t(x), std::uint32_t(y)) != 0) {
                    result = ::testing::AssertionFailure()
                             << "texel (" << x << ", " << y << ") outside the picture is set";
                    break;
                }
        m_movie.texture->UnlockRect(0);
        return result;
    }

    TextureDevice m_device;
    ProgramFolderMovies m_movies;
    std::int64_t m_now = 0;
    Movie m_movie;
};

// A 320 x 240 movie gets a 512 x 256 texture: each frame lands in the top-left, the rest stays zero.
TEST_F(MovieTest, APictureFillsTheTopLeftOfItsPowerOfTwoTexture)
{
    // The pitch padding is taken off again at the end of the test.
    d3d8_seam_pad_texture_pitch(12); // the copies step by the texture's own pitch
    ASSERT_EQ(open("logo.avi", {.width = 320, .height = 240, .frames = 3}), S_OK);
    EXPECT_EQ(m_movie.width, 320);
    EXPECT_EQ(m_movie.height, 240);
    // The texture is sized to the next power of two in each direction: 320 becomes 512 and 240
    // becomes 256.
    EXPECT_EQ(m_movie.texture_width, 512);
    EXPECT_EQ(m_movie.texture_height, 256);
    EXPECT_NEAR(m_movie.time_per_frame, k_second / 15, 1); // rounded to whole stream units
    EXPECT_EQ(m_movie.texture_format, D3DFMT_X8R8G8B8);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(m_movie.texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(m_movie.texture->GetLevelCount(), 1u);
    // movie_open leaves the stream stopped, so nothing plays until run() is called.
    EXPECT_TRUE(stopped());
    run();
    for (std::uint32_t n = 0; n < 3; ++n) {
        play_frame(n);
        EXPECT_TRUE(texture_shows(n));
    }
    d3d8_seam_pad_texture_pitch(0);
}

// The surface depth follows the stream and the back buffer, the texture format the surface and
// the 32-bit texture switch; each of the three copies gives the picture.
TEST_F(MovieTest, SurfaceAndTextureFollowTheBackBufferAndTheTextureSwitch)
{
    struct Case {
        const char* name;
        AviVideo video;
        D3DFORMAT back_buffer;
        bool x8r8g8b8_ok;
        std::int32_t surface_bits;
        D3DFORMAT texture;
        bool lossy;
    };
    // In the third case the surface is 32-bit, but with 32-bit textures switched off the copy
    // converts to R5G6B5. Motion-JPEG is compared loosely because its frames are lossy.
    const Case cases[] = {
        {"24-bit movie, 32-bit copy", AviVideo::Rgb24, D3DFMT_X8R8G8B8, true, 32, D3DFMT_X8R8G8B8, false},
        {"16-bit back buffer, 16-bit copy", AviVideo::Rgb32, D3DFMT_R5G6B5, false, 16, D3DFMT_R5G6B5, false},
        {"no 32-bit textures, 565 conversion", AviVideo::Rgb32, D3DFMT_X8R8G8B8, false, 32, D3DFMT_R5G6B5,
         false},
        {"16-bit movie, 16-bit copy", AviVideo::Rgb16, D3DFMT_X8R8G8B8, true, 16, D3DFMT_R5G6B5, false},
        {"Motion-JPEG named .dt", AviVideo::Mjpeg, D3DFMT_X8R8G8B8, true, 32, D3DFMT_X8R8G8B8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_device_settings.present.BackBufferFormat = c.back_buffer;
        g_tex_x8r8g8b8_ok = c.x8r8g8b8_ok;
        m_now = 0;
        // An 80 x 48 movie gets a 128 x 64 texture.
        ASSERT_EQ(open("movie.dt", {.width = 80, .height = 48, .frames = 2, .video = c.video}), S_OK);
        EXPECT_EQ(m_movie.source_bits, c.surface_bits);
        EXPECT_EQ(m_movie.texture_format, c.texture);
        EXPECT_EQ(m_movie.texture_width, 128);
        EXPECT_EQ(m_movie.texture_height, 64);
        run();
        for (std::uint32_t n = 0; n < 2; ++n) {
            play_frame(n);
            EXPECT_TRUE(texture_shows(n, c.lossy));
        }
        // The movie is closed after each case so the next open starts empty; TearDown closes the
        // last one again.
        movie_close(m_movie);
    }
    // The texture switch is turned back on for the tests that follow.
    g_tex_x8r8g8b8_ok = true;
}

// The update after the last frame stops the stream; the texture keeps the last picture, and a
// stopped stream is not updated again.
TEST_F(MovieTest, TheEndOfTheStreamStopsIt)
{
    ASSERT_EQ(open("short.avi", {.width = 32, .height = 16, .frames = 3}), S_OK);
    run();
    for (std::uint32_t n = 0; n < 3; ++n) {
        play_frame(n);
        EXPECT_FALSE(stopped());
    }
    // At frame 3 the three-frame stream has nothing left, so movie_check_end stops it and the
    // texture keeps frame 2.
    play_frame(3);
    EXPECT_TRUE(stopped());
    EXPECT_TRUE(texture_shows(2));
    play_frame(4);
    // The update at frame 4 sees a stopped stream and decodes nothing, so the count stays at 3.
    EXPECT_EQ(mmstream_seam_frames_decoded(m_movie.stream), 3);
}

// A file cut off after a few frames plays those and stops.
TEST_F(MovieTest, ATruncatedMovieStopsEarly)
{
    // The file is cut to 1024 + 8192 = 9216 bytes. The test accepts anywhere from 3 to 11 frames
    // before the stream stops.
    ASSERT_EQ(
        open("cut.avi", {.width = 32, .height = 16, .frames = 12, .truncate_to = 1024 + 32 * 16 * 4 * 4}),
        S_OK);
    run();
    std::int64_t frame = 0;
    // When the loop ends, frame holds the number of updates made before the stream was seen
    // stopped.
    for (; frame < 12 && !stopped(); ++frame)
        play_frame(frame);
    EXPECT_GE(frame, 3);
    EXPECT_LT(frame, 12);
}

// The sound track plays only with music on.
TEST_F(MovieTest, MusicDecidesWhetherTheSoundTrackIsAdded)
{
    IDirectSound8* sound = nullptr;
    ASSERT_EQ(DirectSoundCreate8(nullptr, &sound, nullptr), DS_OK);
    const AviSpec spec{.width = 32, .height = 16, .frames = 6, .sound_rate = 11025};
    // Music off first, then on. Each pass opens, plays six frames and closes.
    for (const std::uint8_t music : {0, 1}) {
        SCOPED_TRACE(int(music));
        g_play_bgm = music;
        m_now = 0;
        ASSERT_EQ(open("tone.avi", spec), S_OK);
        run();
        for (std::int64_t n = 0; n < 6; ++n)
            play_frame(n);
        MmStreamSeamSound track{};
        ASSERT_TRUE(mmstream_seam_sound(m_movie.stream, &track));
        // With music off the stream has no sound source and queues nothing. In both passes no
        // audio is dropped.
        EXPECT_EQ(track.has_source, music == 1);
        EXPECT_EQ(track.queued_bytes > 0, music == 1);
        EXPECT_EQ(track.dropped_bytes, 0u);
        movie_close(m_movie);
    }
    sound->Release();
}

// Whatever cannot be played fails the open with a code; the movie then holds nothing to draw.
TEST_F(MovieTest, UnplayableFilesFailTheOpen)
{
    // Every failure in this test is expected to return a failing HRESULT rather than crash.
    EXPECT_TRUE(FAILED(movie_open(m_movies.name("missing.avi").c_str(), m_movie)));
    m_movies.write_bytes("words.avi",
                         {'R', 'I', 'F', 'F', 'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'v', 'i', 'e'});
    EXPECT_TRUE(FAILED(movie_open(m_movies.name("words.avi").c_str(), m_movie)));
    struct Case {
        std::int32_t width, height;
    };
    // The cases are a zero width, one over 4096 in either direction, and 2^20 squared.
    for (const Case& c : {Case{0, 16}, Case{4097, 16}, Case{16, 4097}, Case{1 << 20, 1 << 20}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        m_movies.write_bytes("size.avi", avi_with_header_size(c.width, c.height));
        EXPECT_TRUE(FAILED(movie_open(m_movies.name("size.avi").c_str(), m_movie)));
        EXPECT_EQ(m_movie.texture, nullptr);
    }
    movie_close(m_movie);
    EXPECT_EQ(m_movie.stream, nullptr);
    // A closed movie can still be updated, which returns S_OK, and checked for its end.
    EXPECT_EQ(movie_update_frame(m_movie), S_OK);
    movie_check_end(m_movie);
}

TEST(NextPow2, SizesTextures)
{
    struct Case {
        std::uint32_t value, power;
    };
    // Exact powers of two map to themselves. 0 maps to 0, and 0x80000001 has no 32-bit power of
    // two at or above it, so it also gives 0.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{3, 4}, Case{320, 512}, Case{512, 512},
                          Case{4096, 4096}, Case{0x80000001u, 0}})
        EXPECT_EQ(next_pow2(c.value), c.power) << c.value;
}

} // namespace
