#include "platform/amstream.h"

#include "lib/avi_writer.h"
#include "movie_fixture.h"
#include "platform/dsound.h"
#include "platform/impl/mmstream_seams.h"
#include "platform/impl/test_seams.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr STREAM_TIME k_second = 10'000'000;

template <class Interface> void release(Interface*& object)
{
    if (object) object->Release();
    object = nullptr;
}

std::u16string wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// A multimedia stream on one file, its video stream, a surface and a sample on it.
class StreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        seam_set_counter([this] { return m_now; }, k_second);
    }
    void TearDown() override
    {
        close();
        seam_set_counter({}, 0);
        mmstream_seam_hide_libraries(false);
    }

    std::string write(const std::string& name, const AviSpec& spec)
    {
        EXPECT_TRUE(avi_write_file(m_folder.path() / name, spec));
        return m_folder.windows(name);
    }

    HRESULT open(const std::string& path, bool with_sound = false)
    {
        HRESULT result = CoCreateInstance(CLSID_AMMultiMediaStream, nullptr, CLSCTX_INPROC_SERVER,
                                          IID_IAMMultiMediaStream, reinterpret_cast<void**>(&m_stream));
        if (FAILED(result)) return result;
        EXPECT_EQ(m_stream->Initialize(STREAMTYPE_READ, 0, nullptr), S_OK);
        EXPECT_EQ(m_stream->AddMediaStream(nullptr, &MSPID_PrimaryVideo, 0, nullptr), S_OK);
        if (with_sound) {
            EXPECT_EQ(
                m_stream->AddMediaStream(nullptr, &MSPID_PrimaryAudio, AMMSF_ADDDEFAULTRENDERER, nullptr),
                S_OK);
        }
        result = m_stream->OpenFile(wide(path).c_str(), 0);
        if (FAILED(result)) return result;
        IMediaStream* video = nullptr;
        EXPECT_EQ(m_stream->GetMediaStream(MSPID_PrimaryVideo, &video), S_OK);
        EXPECT_EQ(video->QueryInterface(IID_IDirectDrawMediaStream, reinterpret_cast<void**>(&m_video)),
                  S_OK);
        video->Release();
        return S_OK;
    }

    // The stream's format, and a surface of its size at `bits` (the stream's own when 0).
    DDSURFACEDESC make_surface(DWORD bits = 0)
    {
        DDSURFACEDESC format{};
        EXPECT_EQ(m_video->GetFormat(&format, nullptr, nullptr, nullptr), S_OK);
        IDirectDraw* draw = nullptr;
        EXPECT_EQ(m_video->GetDirectDraw(&draw), S_OK);
        DDSURFACEDESC desc = format;
        if (bits) desc.ddpfPixelFormat.dwRGBBitCount = bits;
        EXPECT_EQ(draw->CreateSurface(&desc, &m_surface, nullptr), S_OK);
        draw->Release();
        EXPECT_EQ(m_video->CreateSample(m_surface, nullptr, 0, &m_sample), S_OK);
        return format;
    }

    PictureView lock()
    {
        DDSURFACEDESC desc{};
        EXPECT_EQ(m_surface->Lock(nullptr, &desc, DDLOCK_READONLY | DDLOCK_WAIT, nullptr), S_OK);
        return {static_cast<const std::uint8_t*>(desc.lpSurface), desc.lPitch,
                std::int32_t(desc.ddpfPixelFormat.dwRGBBitCount)};
    }
    void unlock() { EXPECT_EQ(m_surface->Unlock(nullptr), S_OK); }

    ::testing::AssertionResult shows(std::uint32_t width, std::uint32_t height, std::uint32_t frame,
                                     bool lossy = false)
    {
        const PictureView view = lock();
        auto result = picture_shows_frame(view, width, height, frame, lossy);
        unlock();
        return result;
    }

    void close()
    {
        release(m_sample);
        release(m_surface);
        release(m_video);
        release(m_stream);
    }

    TempFolder m_folder;
    std::int64_t m_now = 0; // the platform's clock in stream units
    IAMMultiMediaStream* m_stream = nullptr;
    IDirectDrawMediaStream* m_video = nullptr;
    IDirectDrawSurface* m_surface = nullptr;
    IDirectDrawStreamSample* m_sample = nullptr;
};

// The stream reports 16 bits for 15- and 16-bit RGB, 24 for 24-bit RGB and 32 for all else, and
// every kind decodes into 32- and 16-bit (R5G6B5) surfaces.
TEST_F(StreamTest, EveryKindOfMovieDecodesIntoBothSurfaceDepths)
{
    struct Case {
        AviVideo video;
        DWORD reported;
        bool lossy;
    };
    for (const Case& c : {Case{AviVideo::Rgb16, 16, false}, Case{AviVideo::Rgb24, 24, false},
                          Case{AviVideo::Rgb32, 32, false}, Case{AviVideo::Mjpeg, 32, true}}) {
        for (const DWORD bits : {32u, 16u}) {
            SCOPED_TRACE(testing::Message() << "source " << c.reported << ", surface " << bits);
            m_now = 0;
            ASSERT_EQ(open(write("a.avi", {.width = 96, .height = 40, .frames = 3, .video = c.video})), S_OK);
            const DDSURFACEDESC format = make_surface(bits);
            EXPECT_EQ(format.dwWidth, 96u);
            EXPECT_EQ(format.dwHeight, 40u);
            EXPECT_EQ(format.ddpfPixelFormat.dwRGBBitCount, c.reported);
            ASSERT_EQ(m_stream->SetState(STREAMSTATE_RUN), S_OK);
            for (std::uint32_t n = 0; n < 3; ++n) {
                m_now = n * k_second / 15;
                ASSERT_EQ(m_sample->Update(0, nullptr, nullptr, 0), S_OK);
                EXPECT_EQ(m_sample->CompletionStatus(COMPSTAT_WAIT, INFINITE), S_OK);
                EXPECT_TRUE(shows(96, 40, n, c.lossy));
            }
            close();
        }
    }
}

// Frame n is due at n x time per frame; a caller late by several frames gets the due one (the
// frames between are decoded and dropped); after the last frame the surface keeps it.
TEST_F(StreamTest, UpdatesFollowTheClockFromTheRunningStart)
{
    ASSERT_EQ(open(write("clock.avi", {.width = 64, .height = 16, .frames = 10, .rate = 10})), S_OK);
    make_surface();
    STREAM_TIME per_frame = 0;
    ASSERT_EQ(m_video->GetTimePerFrame(&per_frame), S_OK);
    EXPECT_EQ(per_frame, k_second / 10);
    EXPECT_EQ(m_sample->Update(0, nullptr, nullptr, 0), MS_E_NOTRUNNING);

    m_now = 5 * k_second; // the clock starts when the stream is set running
    ASSERT_EQ(m_stream->SetState(STREAMSTATE_RUN), S_OK);
    STREAM_STATE state = STREAMSTATE_STOP;
    EXPECT_EQ(m_stream->GetState(&state), S_OK);
    EXPECT_EQ(state, STREAMSTATE_RUN);
    ASSERT_EQ(m_sample->Update(0, nullptr, nullptr, 0), S_OK);
    EXPECT_TRUE(shows(64, 16, 0));
    m_now += per_frame;
    ASSERT_EQ(m_sample->Update(0, nullptr, nullptr, 0), S_OK);
    EXPECT_TRUE(shows(64, 16, 1));
    EXPECT_EQ(mmstream_seam_frames_decoded(m_stream), 2);

    m_now += 4 * per_frame + per_frame / 2; // late: frame 5 is due
    ASSERT_EQ(m_sample->Update(0, nullptr, nullptr, 0), S_OK);
    EXPECT_TRUE(shows(64, 16, 5));
    EXPECT_EQ(mmstream_seam_frames_decoded(m_stream), 6);

    m_now += 20 * per_frame;
    ASSERT_EQ(m_sample->Update(0, nullptr, nullptr, 0), S_OK);
    EXPECT_TRUE(shows(64, 16, 9));
    EXPECT_EQ(m_sample->Update(0, nullptr, nullptr, 0), MS_S_ENDOFSTREAM);
    EXPECT_EQ(m_sample->Update(0, nullptr, nullptr, 0), MS_S_ENDOFSTREAM);
    EXPECT_TRUE(shows(64, 16, 9));
}

// A file cut off in the middle of a frame plays its whole frames and then ends.
TEST_F(StreamTest, ATruncatedMovieEndsEarlyWithoutHarm)
{
    const std::size_t frame_bytes = 64 * 16 * 4;
    const std::string path =
        write("cut.avi", {.width = 64, .height = 16, .frames = 10, .truncate_to = 1024 + frame_bytes * 3});
    ASSERT_EQ(open(path), S_OK);
    make_surface();
    ASSERT_EQ(m_stream->SetState(STREAMSTATE_RUN), S_OK);
    std::uint32_t shown = 0;
    for (int n = 0; n < 12; ++n) {
        m_now = n * k_second / 15;
        if (m_sample->Update(0, nullptr, nullptr, 0) != S_OK) break;
        EXPECT_TRUE(shows(64, 16, shown));
        ++shown;
    }
    EXPECT_GE(shown, 2u);
    EXPECT_LT(shown, 10u);
    EXPECT_EQ(m_sample->Update(0, nullptr, nullptr, 0), MS_S_ENDOFSTREAM);
}

// Files are found through the program's path mapping and recognised by their content.
TEST_F(StreamTest, FilesAreFoundAnyCaseAndRecognisedByContent)
{
    write("Movies/Logo.DT", {.width = 32, .height = 8, .frames = 1});
    EXPECT_EQ(open(m_folder.windows("MOVIES\\logo.dt")), S_OK);
    close();

    EXPECT_EQ(open(m_folder.windows("missing.avi")), make_hresult(0x80070002));
    close();
    std::ofstream(m_folder.path() / "text.avi") << "not a movie at all, just words";
    EXPECT_TRUE(FAILED(open(m_folder.windows("text.avi"))));
    close();

    struct Case {
        std::int32_t width, height;
    };
    for (const Case& c : {Case{0, 16}, Case{16, 0}, Case{4097, 16}, Case{16, 4097}, Case{100000, 100000}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const std::vector<std::uint8_t> bytes = avi_with_header_size(c.width, c.height);
        std::ofstream(m_folder.path() / "size.avi", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        EXPECT_TRUE(FAILED(open(m_folder.windows("size.avi"))));
        close();
    }
}

// On a machine without FFmpeg's libraries a movie that is there reads as a missing one, which the
// game passes over as it passes over a movie it does not find.
TEST_F(StreamTest, WithoutTheMovieLibrariesAMovieReadsAsMissing)
{
    const std::string movie = write("logo.avi", {.width = 32, .height = 8, .frames = 1});
    mmstream_seam_hide_libraries(true);
    EXPECT_EQ(open(movie), make_hresult(0x80070002));
    close();
    mmstream_seam_hide_libraries(false);
    EXPECT_EQ(open(movie), S_OK);
}

// The objects the game is given follow the platform's rules.
TEST_F(StreamTest, CallsOutsideTheirOrderFail)
{
    IAMMultiMediaStream* stream = nullptr;
    EXPECT_EQ(CoCreateInstance(IID_IDirectDraw, nullptr, CLSCTX_INPROC_SERVER, IID_IAMMultiMediaStream,
                               reinterpret_cast<void**>(&stream)),
              REGDB_E_CLASSNOTREG);
    ASSERT_EQ(CoCreateInstance(CLSID_AMMultiMediaStream, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IAMMultiMediaStream, reinterpret_cast<void**>(&stream)),
              S_OK);
    EXPECT_EQ(stream->AddMediaStream(nullptr, &MSPID_PrimaryVideo, 0, nullptr), E_UNEXPECTED);
    EXPECT_EQ(stream->Initialize(STREAMTYPE_READ, 0, nullptr), S_OK);
    EXPECT_EQ(stream->SetState(STREAMSTATE_RUN), E_UNEXPECTED);
    IMediaStream* video = nullptr;
    EXPECT_EQ(stream->GetMediaStream(MSPID_PrimaryVideo, &video), MS_E_NOSTREAM);
    EXPECT_EQ(stream->AddMediaStream(nullptr, &MSPID_PrimaryVideo, 0, nullptr), S_OK);
    EXPECT_EQ(stream->AddMediaStream(nullptr, &MSPID_PrimaryVideo, 0, nullptr), MS_E_PURPOSEID);
    stream->Release();

    ASSERT_EQ(open(write("b.avi", {.width = 32, .height = 8, .frames = 1})), S_OK);
    make_surface();
    DDSURFACEDESC desc{};
    ASSERT_EQ(m_surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), S_OK);
    EXPECT_EQ(m_surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(m_surface->Unlock(nullptr), S_OK);
    EXPECT_EQ(m_surface->Unlock(nullptr), DDERR_NOTLOCKED);
    // The sample keeps the surface alive after the game let go of it.
    release(m_surface);
    ASSERT_EQ(m_stream->SetState(STREAMSTATE_RUN), S_OK);
    EXPECT_EQ(m_sample->Update(0, nullptr, nullptr, 0), S_OK);
}

// With the audio stream added the sound track is queued on the game's sound device (the null
// device here), at full volume on a source of its own; without it nothing of it is decoded.
TEST_F(StreamTest, TheSoundTrackPlaysOnTheGameSoundDevice)
{
    IDirectSound8* sound = nullptr;
    ASSERT_EQ(DirectSoundCreate8(nullptr, &sound, nullptr), DS_OK);
    const std::string path =
        write("tone.avi", {.width = 32, .height = 8, .frames = 15, .sound_rate = 22050, .sound_channels = 1});
    for (const bool with_sound : {false, true}) {
        SCOPED_TRACE(with_sound);
        ASSERT_EQ(open(path, with_sound), S_OK);
        make_surface();
        ASSERT_EQ(m_stream->SetState(STREAMSTATE_RUN), S_OK);
        for (int n = 0; n < 15; ++n) {
            m_now = n * k_second / 15;
            ASSERT_EQ(m_sample->Update(0, nullptr, nullptr, 0), S_OK);
        }
        MmStreamSeamSound track{};
        ASSERT_TRUE(mmstream_seam_sound(m_stream, &track));
        EXPECT_EQ(track.has_source, with_sound);
        EXPECT_EQ(track.dropped_bytes, 0u);
        if (with_sound) {
            EXPECT_EQ(track.channels, 1u);
            EXPECT_EQ(track.rate, 22050u);
            // All but the last frame's share of the second of tone has been demuxed and queued.
            EXPECT_GE(track.queued_bytes, 22050u * 2 * 13 / 15);
            EXPECT_LE(track.queued_bytes, 22050u * 2);
        } else {
            EXPECT_EQ(track.queued_bytes, 0u);
        }
        close();
    }
    sound->Release();

    // Without a sound device the track is decoded and dropped.
    ASSERT_EQ(open(path, true), S_OK);
    make_surface();
    ASSERT_EQ(m_stream->SetState(STREAMSTATE_RUN), S_OK);
    m_now = k_second;
    ASSERT_EQ(m_sample->Update(0, nullptr, nullptr, 0), S_OK);
    MmStreamSeamSound track{};
    ASSERT_TRUE(mmstream_seam_sound(m_stream, &track));
    EXPECT_FALSE(track.has_source);
    EXPECT_GT(track.dropped_bytes, 0u);
}

} // namespace
