/*
 * Tests the Ogg Vorbis music stream against fake decoder libraries and a simulated sound device.
 * It covers loop-tag parsing, the exact bytes each loop seam writes into the two-half ring,
 * stopping, lost-buffer recovery, and the choice between an alternative decoder and vorbisfile.
 * The static checks pin the stream's own mirror records to the decoder library's layout.
 * MusicStreamTest binds the fake vorbisfile and builds one stream per test; Record plays it and
 * gathers the ring's halves in the order they are refilled, and expected_output rebuilds the same
 * bytes from the loop rules, frame by frame, for comparison. OggBindTest runs inside the temporary
 * folder and resets the fake decoder's recorded values before each bind.
 */
#include "lowlv/audio/audioss_ogg.h"

#include "audio_fixture.h"
#include "core/errors.h"

#include <gtest/gtest.h>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// The streams describe the decoder library's records themselves; they must match its layout.
static_assert(sizeof(OggCallbacks) == sizeof(ov_callbacks));
// Channel count and rate are read through the stream's own record, so their offsets must agree
// with the library's, and the sizes must agree so whole records line up.
static_assert(offsetof(OggInfo, channels) == offsetof(vorbis_info, channels));
static_assert(offsetof(OggInfo, rate) == offsetof(vorbis_info, rate));
static_assert(sizeof(OggInfo) == sizeof(vorbis_info));
static_assert(offsetof(OggComment, user_comments) == offsetof(vorbis_comment, user_comments));
static_assert(offsetof(OggComment, comment_lengths) == offsetof(vorbis_comment, comment_lengths));
static_assert(offsetof(OggComment, comments) == offsetof(vorbis_comment, comments));
// The library's file state is kept inside a fixed area of OGG_FILE_STATE_SIZE bytes, so it may be
// smaller than that area but never larger.
static_assert(sizeof(OggVorbis_File) <= OGG_FILE_STATE_SIZE);

namespace {

constexpr std::uint64_t k_max = STREAM_LOOP_LENGTH_MAX;

struct LoopTagCase {
    const char* comment;
    std::uint64_t start;
    std::uint64_t length;
};

TEST(OggLoopTag, ReadsEitherTagInAnyCaseAndClampsItsValue)
{
    // Each parse starts from start 3 and length 7, so an unchanged 3 or 7 shows the comment set
    // nothing: a negative or non-numeric value after a known tag gives 0, an overflowing one gives
    // k_max, and an unknown tag changes neither.
    const LoopTagCase cases[] = {
        {"LOOPSTART=44100", 44100, 7},
        {"looplength=88200", 3, 88200},
        {"LoopStart=5 LOOPLENGTH=9", 5, 7}, // both in one comment: only the start
        {"LOOPSTART= 12", 12, 7},
        {"LOOPSTART=-5", 0, 7},
        {"LOOPSTART=99999999999999999999999", k_max, 7},
        {"LOOPLENGTH=562949953421312", 3, k_max}, // 2^49
        {"TITLE=LOOP", 3, 7},
        {"LOOPSTART=abc", 0, 7},
    };
    for (const LoopTagCase& c : cases) {
        std::uint64_t start = 3, length = 7;
        ogg_parse_loop_tag(c.comment, start, length);
        EXPECT_EQ(start, c.start) << c.comment;
        EXPECT_EQ(length, c.length) << c.comment;
    }
}

// What a piece delivers to the ring, frame by frame, as the loop rules play it.
std::vector<std::uint8_t> expected_output(std::uint64_t frames, std::uint64_t loop_start,
                                          std::uint64_t loop_end, bool loops, std::size_t bytes)
{
    std::vector<std::uint8_t> out;
    std::uint64_t frame = 0;
    while (out.size() < bytes) {
        // The loop end is tested before the data end so a loop inside the data wraps; with loops
        // set, reaching the last frame wraps to loop_start too. Example: start 44100, end 132300,
        // so frame 132300 goes back to 44100.
        if (frame == loop_end || (loops && frame == frames)) frame = loop_start;
        // Past the data with no wrap, the rest of the output is silence, matching a stream that
        // stops.
        if (frame >= frames) {
            out.resize(bytes, 0);
            break;
        }
        fake_ogg::append_frames(out, frame++, 1, 2);
    }
    // Trims or pads to exactly bytes, whichever way the loop above ended.
    out.resize(bytes);
    return out;
}

class MusicStreamTest : public AudioTest {
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        // The fake vorbisfile is registered before binding so the bind finds it, and the sound
        // device is initialised before the stream is built on g_ds.
        fake_ogg::register_vorbisfile();
        ogg_bind_decoder(false);
        ASSERT_EQ(DSound::Initialize(Params()), S_OK);
        m_stream = std::make_unique<SoundStream_OggVorbis>(g_ds);
    }
    void TearDown() override
    {
        // The stream is destroyed while its decoder is still bound; only then is the decoder
        // unbound.
        m_stream.reset();
        ogg_unbind_decoder();
        AudioTest::TearDown();
    }

    bool Open(const std::string& name)
    {
        return m_stream->Open(m_folder.windows("release\\music\\" + name + ".ogg").c_str(),
                              AUDIO_MUSIC_BUFFER_FLAGS);
    }

    // What the ring holds in playing order: the first 32 KiB, then each half as it is refilled.
    std::vector<std::uint8_t> Record(bool loop, int refills)
    {
        // The ring is read once in full before playing, because after Play only the half being
        // left behind is read back.
        std::vector<std::uint8_t> out = ReadBuffer(m_stream->Buffer(), 0, STREAM_BUFFER_SIZE);
        m_stream->Play(loop);
        // The step cap ends the wait if the stream never moves on; a stopped stream also ends it.
        for (int done = 0, steps = 0; done < refills && m_stream->IsPlaying() && steps < 100000; ++steps) {
            std::uint32_t half = m_stream->LastHalf();
            dsound_seam_advance_ms(10);
            m_stream->Update();
            // Only when LastHalf moved on, or the stream stopped, is the half it named before the
            // update read back, since that half has just been refilled; a stop still reads it
            // once, giving the silenced half.
            if (m_stream->LastHalf() == half && m_stream->IsPlaying()) continue;
            std::vector<std::uint8_t> bytes =
                ReadBuffer(m_stream->Buffer(), half * STREAM_HALF_SIZE, STREAM_HALF_SIZE);
            out.insert(out.end(), bytes.begin(), bytes.end());
            ++done;
        }
        return out;
    }

    std::unique_ptr<SoundStream_OggVorbis> m_stream;
};

struct SeamCase {
    const char* name;
    std::uint64_t frames;
    std::vector<std::string> tags;
    bool loop_flag;
    // Bytes the fake decoder hands out per read; 4 is a single frame.
    int bytes_per_read;
    std::uint64_t loop_start, loop_end; // frames, as played
    bool loops;                         // at the end of the data
};

TEST_F(MusicStreamTest, LoopSeamsAreByteExact)
{
    // loop_end is loop_start plus LOOPLENGTH in frames, e.g. 44100 + 88200 = 132300; with no
    // length it is k_max and only the data end wraps. 20480 frames are 81920 bytes, exactly five
    // halves of 16384.
    const SeamCase cases[] = {
        {"tagged", 200000, {"LOOPSTART=44100", "LOOPLENGTH=88200"}, true, 4000, 44100, 132300, false},
        {"tags in lower case, no loop flag",
         200000,
         {"loopstart=44100", "looplength=88200"},
         false,
         4096,
         44100,
         132300,
         false},
        {"no tags, loop flag", 50000, {}, true, 1000, 0, k_max, true},
        {"no tags, ends on a half", 20480, {}, true, 4000, 0, k_max, true},
        {"loop shorter than the ring",
         30000,
         {"LOOPSTART=100", "LOOPLENGTH=1000"},
         true,
         4000,
         100,
         1100,
         false},
        {"loop start only", 30000, {"LOOPSTART=1000"}, true, 4000, 1000, k_max, true},
        {"loop of one frame", 30000, {"LOOPSTART=500", "LOOPLENGTH=1"}, true, 4000, 500, 501, false},
        {"loop of three frames read one at a time",
         30000,
         {"LOOPSTART=7", "LOOPLENGTH=3"},
         true,
         4,
         7,
         10,
         false},
        {"loop start ten frames before the end", 8200, {"LOOPSTART=8190"}, true, 4000, 8190, k_max, true},
    };
    for (const SeamCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteMusic("piece", fake_ogg::piece(c.frames, c.tags, 2, 44100, c.bytes_per_read));
        ASSERT_TRUE(Open("piece"));
        EXPECT_EQ(m_stream->LastHalf(), 0u);
        std::vector<std::uint8_t> played = Record(c.loop_flag, 40);
        // The first fill of 32768 bytes plus 40 refills of 16384: 688128 bytes.
        std::size_t size = 32768 + 40 * 16384;
        ASSERT_EQ(played.size(), size);
        std::vector<std::uint8_t> expected =
            expected_output(c.frames, c.loop_start, c.loop_end, c.loops, size);
        std::size_t first_difference =
            std::mismatch(played.begin(), played.end(), expected.begin()).first - played.begin();
        EXPECT_EQ(first_difference, size);
        EXPECT_TRUE(m_stream->IsPlaying());
        // Closed so the next case can open its own piece.
        m_stream->Close();
    }
}

// A loop of a few samples is decoded once a refill and repeated, not sought thousands of times.
TEST_F(MusicStreamTest, ShortLoopsCostOneSeekARefill)
{
    WriteMusic("piece", fake_ogg::piece(30000, {"LOOPSTART=500", "LOOPLENGTH=1"}, 2, 44100, 4000));
    ASSERT_TRUE(Open("piece"));
    const int before = fake_ogg::g_seeks;
    ASSERT_EQ(Record(true, 40).size(), 32768u + 40 * 16384);
    EXPECT_LE(fake_ogg::g_seeks - before, 2 * 42); // the ring's first fill is two, then one a refill
}

TEST_F(MusicStreamTest, PieceWithoutLoopEndsInSilenceAndStops)
{
    WriteMusic("piece", fake_ogg::piece(50000));
    ASSERT_TRUE(Open("piece"));
    std::vector<std::uint8_t> played = Record(false, 40);
    // 200000 bytes of music, the rest of that half zero, then the silenced half that stopped it.
    std::size_t halves = (200000 + 16383) / 16384 + 1;
    // 50000 frames of 4 bytes are 200000 bytes: 13 halves hold them, the last partly zero, and one
    // silenced half follows, giving 14 halves or 229376 bytes, first fill included.
    ASSERT_EQ(played.size(), 16384 * halves);
    EXPECT_EQ(played, expected_output(50000, 0, k_max, false, played.size()));
    EXPECT_FALSE(m_stream->IsPlaying());
    EXPECT_FALSE(Playing(m_stream->Buffer()));
    // Stopping leaves the buffer halted and at the lowest volume.
    EXPECT_EQ(Volume(m_stream->Buffer()), DSBVOLUME_MIN);
}

TEST_F(MusicStreamTest, HugeLoopTagsAreClamped)
{
    WriteMusic("piece", fake_ogg::piece(1000, {"LOOPSTART=562949953421300", "LOOPLENGTH=562949953421312"}));
    ASSERT_TRUE(Open("piece"));
    // Positions are bytes, four to a frame; start plus length runs past k_max frames, so the end
    // is clamped there while the start, below it, is kept.
    EXPECT_EQ(m_stream->LoopStart(), 562949953421300ull * 4);
    EXPECT_EQ(m_stream->LoopEnd(), k_max * 4);
}

TEST_F(MusicStreamTest, OpenFailsForMissingOrUndecodableFiles)
{
    EXPECT_FALSE(Open("missing"));
    EXPECT_FALSE(m_stream->IsOpen());
    WriteMusic("text", std::string("not a piece of music"));
    EXPECT_FALSE(Open("text"));
    EXPECT_FALSE(m_stream->IsOpen());
    WriteMusic("piece", fake_ogg::piece(1000));
    // A stream with no sound device fails even on a decodable file.
    SoundStream_OggVorbis without_sound(nullptr);
    EXPECT_FALSE(
        without_sound.Open(m_folder.windows("release\\music\\piece.ogg").c_str(), AUDIO_MUSIC_BUFFER_FLAGS));
}

TEST_F(MusicStreamTest, MusicFolderIsFoundWhateverItsCase)
{
    // The folder and file names differ in case from the name asked for, yet the lookup still finds
    // them.
    std::filesystem::rename(m_folder.path() / "release" / "music", m_folder.path() / "release" / "Music");
    write_host_file(m_folder.path() / "release" / "Music" / "Piece.OGG", fake_ogg::piece(1000));
    EXPECT_TRUE(Open("piece"));
}

TEST_F(MusicStreamTest, LostBufferIsRestoredOnceThenTheStreamGivesUp)
{
    WriteMusic("piece", fake_ogg::piece(200000));
    ASSERT_TRUE(Open("piece"));
    m_stream->Play(true);
    // One lost Lock is recovered: playback goes on and one 16384-byte refill has been decoded past
    // the first 32768.
    dsound_seam_fail("Lock", DSERR_BUFFERLOST, 1);
    while (m_stream->LastHalf() == 0) {
        dsound_seam_advance_ms(10);
        m_stream->Update();
    }
    EXPECT_TRUE(m_stream->IsPlaying());
    EXPECT_EQ(m_stream->DecodePosition(), 32768u + 16384u);

    // Two losses in a row make the stream give up: it stops, silences the buffer and reports
    // itself not busy.
    dsound_seam_fail("Lock", DSERR_BUFFERLOST, 2);
    for (int i = 0; i < 20 && m_stream->IsPlaying(); ++i) {
        dsound_seam_advance_ms(10);
        m_stream->Update();
    }
    EXPECT_FALSE(m_stream->IsPlaying());
    EXPECT_EQ(Volume(m_stream->Buffer()), DSBVOLUME_MIN);
    EXPECT_FALSE(m_stream->IsBusy());
}

class OggBindTest : public AudioTest {
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        // Binding changes the working directory, so the tests start inside the temporary folder
        // and check it is back afterwards.
        std::filesystem::current_path(m_folder.path());
        // -1 marks the CPU type as never set; 900 bytes of alternative state is under the 960-byte
        // limit the fallback cases probe.
        fake_ogg::g_cpu_type_set = -1;
        fake_ogg::g_alt_state_size = 900;
        fake_ogg::g_directory_at_bind.clear();
    }
    void TearDown() override
    {
        ogg_unbind_decoder();
        AudioTest::TearDown();
    }

    WorkingDirectoryGuard m_cwd;
};

TEST_F(OggBindTest, AlternativeDecoderIsTriedFirstInTheProgramsFolder)
{
    std::filesystem::create_directories(m_folder.path() / "release" / "programs");
    fake_ogg::register_wuvorbis(true);
    fake_ogg::register_vorbisfile();
    ogg_bind_decoder(true);
    EXPECT_TRUE(ogg_alternative_in_use());
    EXPECT_EQ(fake_ogg::g_cpu_type_set, 7);
    // The alternative is bound from inside release\programs, and the working directory is put back
    // afterwards.
    EXPECT_EQ(std::filesystem::path(fake_ogg::g_directory_at_bind),
              std::filesystem::canonical(m_folder.path() / "release" / "programs"));
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(m_folder.path()));

    // The streams decode through it, in its own state area.
    ASSERT_EQ(DSound::Initialize(Params()), S_OK);
    WriteMusic("piece", fake_ogg::piece(1000, {"LOOPSTART=10"}));
    SoundStream_OggVorbis stream(g_ds);
    ASSERT_TRUE(stream.Open("release\\music\\piece.ogg", AUDIO_MUSIC_BUFFER_FLAGS));
    // LOOPSTART=10 frames at 4 bytes each is 40.
    EXPECT_EQ(stream.LoopStart(), 40u);
}

struct AltCase {
    const char* name;
    bool registered, complete;
    int state_size;
    int result;
};

TEST_F(OggBindTest, AlternativeDecoderFailuresFallBackToVorbisfile)
{
    const AltCase cases[] = {
        {"absent", false, true, 900, OGG_BIND_NO_DLL},
        {"an export missing", true, false, 900, OGG_BIND_NO_EXPORT},
        {"state of 961 bytes", true, true, 961, OGG_BIND_STATE_TOO_LARGE},
        {"state of 960 bytes", true, true, 960, OGG_BIND_OK},
    };
    fake_ogg::register_vorbisfile();
    for (const AltCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no alternative registered, so one case's registration does not
        // carry into the next.
        library_unregister_builtin(OGG_ALT_DECODER_DLL);
        if (c.registered) fake_ogg::register_wuvorbis(c.complete);
        fake_ogg::g_alt_state_size = c.state_size;
        // A direct bind reports why the alternative failed; 960 bytes is the largest state
        // accepted.
        EXPECT_EQ(ogg_bind_wuvorbis(), c.result);
        EXPECT_EQ(ogg_decoder_bound(), c.result == OGG_BIND_OK);
        ogg_unbind_decoder();
        // The full bind always ends bound, using the alternative only when the direct bind
        // succeeded.
        ogg_bind_decoder(true);
        EXPECT_TRUE(ogg_decoder_bound());
        EXPECT_EQ(ogg_alternative_in_use(), c.result == OGG_BIND_OK);
        ogg_unbind_decoder();
    }
}

TEST_F(OggBindTest, NoDecoderIsFatalAndPutsTheDirectoryBack)
{
    std::filesystem::create_directories(m_folder.path() / "release" / "programs");
    fake_ogg::register_broken_vorbisfile();
    std::string text;
    try {
        ogg_bind_decoder(true);
    } catch (const RuntimeError& error) {
        text = error.text;
    }
    // rfind at position 0 is a prefix test: the message must start with this text.
    EXPECT_EQ(text.rfind("failed: load vorvisfile.dll\n", 0), 0u) << text;
    EXPECT_FALSE(ogg_decoder_bound());
    // The working directory is restored even when binding throws.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(m_folder.path()));
}

TEST_F(OggBindTest, SystemVorbisfileBindsWithoutAProgramsFolder)
{
    // Nothing is registered and no programs folder exists here, yet the bind succeeds without the
    // alternative.
    ogg_bind_decoder(true);
    EXPECT_TRUE(ogg_decoder_bound());
    EXPECT_FALSE(ogg_alternative_in_use());
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(m_folder.path()));
}

// Correlation of two runs of 16-bit samples, 1 for the same shape.
double correlation(const std::uint8_t* a, const std::uint8_t* b, std::size_t samples)
{
    // Samples are little-endian 16-bit. The result is the cosine of the angle between the two
    // runs, 0 when either is silent, so loudness does not matter.
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < samples; ++i) {
        double x = static_cast<std::int16_t>(a[2 * i] | (a[2 * i + 1] << 8));
        double y = static_cast<std::int16_t>(b[2 * i] | (b[2 * i + 1] << 8));
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

TEST_F(AudioTest, RealOggPieceStreamsThroughTheSystemDecoderAndLoops)
{
    WavFormat format{2, 44100, 16};
    OggSource source;
    // 66150 frames of a 441 Hz tone; the tags give start 22050 and end 22050 + 33075 = 55125
    // frames, 4 bytes each in the stream's positions.
    source.samples = wav_tone(format, 66150, 441.0);
    source.comments = {"loopstart=22050", "LOOPLENGTH=33075"};
    WriteMusic("tone", source);
    AudioParams params = Params();
    params.use_wu_vorbis = 1; // absent here: the fall-back runs
    Start(params);
    EXPECT_FALSE(ogg_alternative_in_use());

    audio_music_play("tone", 1);
    SoundStream_OggVorbis* stream = audio_stream(1);
    ASSERT_TRUE(stream->IsOpen());
    EXPECT_EQ(stream->LoopStart(), 22050u * 4);
    EXPECT_EQ(stream->LoopEnd(), 55125u * 4);
    // Only the ring's first fill, 32768 bytes, is decoded at open.
    EXPECT_EQ(stream->DecodePosition(), 32768u);
    std::vector<std::uint8_t> ring = ReadBuffer(stream->Buffer(), 0, STREAM_BUFFER_SIZE);
    // 16384 samples are the whole 32768-byte ring; the decoded tone is compared by shape, since a
    // lossy codec does not return the exact samples.
    EXPECT_GT(correlation(ring.data(), source.samples.data(), 16384), 0.95);

    Pass();
    ASSERT_TRUE(stream->IsPlaying());
    std::uint64_t highest = 0;
    bool wrapped = false;
    // A drop in DecodePosition means decoding jumped back to the loop start; the highest position
    // seen must not pass the loop end.
    for (int i = 0; i < 400 && !wrapped; ++i) {
        std::uint64_t before = stream->DecodePosition();
        Pass();
        highest = std::max(highest, stream->DecodePosition());
        wrapped = stream->DecodePosition() < before;
    }
    EXPECT_TRUE(wrapped);
    EXPECT_LE(highest, stream->LoopEnd());
    EXPECT_TRUE(stream->IsPlaying());
}

} // namespace
