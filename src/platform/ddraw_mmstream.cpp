/*
 * Plays a movie file into caller-owned RGB surfaces through a multimedia-stream COM interface,
 * decoding with FFmpeg and sending any sound track to an OpenAL source borrowed from the game's
 * sound device. A caller gets an MmStream from mmstream_create_instance, calls Initialize for
 * reading, then adds the primary video stream and optionally the primary audio stream, all before
 * OpenFile, because OpenFile opens the single MovieDecoder and AddMediaStream refuses once it is
 * open. The MovieDecoder is shared by the stream, its video stream and every sample. The caller
 * gets a DdDraw from the video stream, creates a 16- or 32-bit DdSurface, wraps it in a DdSample,
 * and sets the state to run. Each Update then decodes the frame the performance clock says is due
 * and scales it into the surface, while audio packets met along the way are resampled to 16-bit
 * PCM and queued on MovieSound.
 */
#include "platform/amstream.h"
#include "platform/impl/com_classes.h"
#include "platform/impl/com_object.h"
#include "platform/impl/dsound_internal.h"
#include "platform/impl/host_path.h"
#include "platform/impl/mmstream_seams.h"
#include "platform/movie_libraries.h"
#include "platform/win_error.h"
#include "platform/win_kernel.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Identifiers compared by the QueryInterface methods and by AddMediaStream for its purposes.
const GUID CLSID_AMMultiMediaStream = {
    0x49C47CE5, 0x9BA4, 0x11D0, {0x82, 0x12, 0x00, 0xC0, 0x4F, 0xC3, 0x2C, 0x45}};
const GUID IID_IAMMultiMediaStream = {
    0xBEBE595C, 0x9A6F, 0x11D0, {0x8F, 0xDE, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0x9D}};
const GUID IID_IMultiMediaStream = {
    0xB502D1BC, 0x9A57, 0x11D0, {0x8F, 0xDE, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0x9D}};
const GUID IID_IMediaStream = {0xB502D1BD, 0x9A57, 0x11D0, {0x8F, 0xDE, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0x9D}};
const GUID IID_IDirectDrawMediaStream = {
    0xF4104FCE, 0x9A70, 0x11D0, {0x8F, 0xDE, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0x9D}};
const GUID IID_IStreamSample = {0xB502D1BE, 0x9A57, 0x11D0, {0x8F, 0xDE, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0x9D}};
const GUID IID_IDirectDrawStreamSample = {
    0xF4104FCF, 0x9A70, 0x11D0, {0x8F, 0xDE, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0x9D}};
const GUID IID_IDirectDraw = {0x6C14DB80, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID IID_IDirectDrawSurface = {
    0x6C14DB81, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID MSPID_PrimaryVideo = {
    0xA35FF56A, 0x9FDA, 0x11D0, {0x8F, 0xDF, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0x9D}};
const GUID MSPID_PrimaryAudio = {
    0xA35FF56B, 0x9FDA, 0x11D0, {0x8F, 0xDF, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0x9D}};

namespace {

// Caps both sides of surfaces and of movie pictures; the decoders also get 4096 * 4096 =
// 16,777,216 as their pixel limit.
constexpr int k_max_picture_side = 4096;
// STREAM_TIME counts 100 ns units, so at 25 frames per second one frame lasts 400,000 units.
constexpr STREAM_TIME k_stream_units_per_second = 10'000'000;
// Returned both for a missing file and when the movie libraries can't be loaded.
constexpr HRESULT k_file_not_found = make_hresult(0x80070002);
constexpr DWORD k_rgb_pixels = 0x40; // DDPF_RGB

// ---- Surfaces ----------------------------------------------------------------------------------
DDPIXELFORMAT rgb_format(DWORD bits)
{
    // 16 bits gets 5-6-5 masks; every other count, including the 24 picture_bits can report, gets
    // 8-bit red, green and blue masks with no alpha.
    if (bits == 16) return {sizeof(DDPIXELFORMAT), k_rgb_pixels, 0, 16, 0xF800, 0x07E0, 0x001F, 0};
    return {sizeof(DDPIXELFORMAT), k_rgb_pixels, 0, bits, 0xFF0000, 0x00FF00, 0x0000FF, 0};
}

// The scaler writes its rows in blocks of several pixels, so a picture whose width is no
// multiple of the block runs past the end of its last row: the surface keeps room for that.
constexpr std::size_t k_scaler_overrun = 256;

class DdSurface final : public ComObject<IDirectDrawSurface> {
public:
    // The pitch rounds each row up to a multiple of 4 bytes: width 101 at 16 bits is 202 bytes,
    // stored as 204.
    DdSurface(DWORD width, DWORD height, DWORD bits)
        : m_width(width), m_height(height), m_bits(bits), m_pitch((width * (bits / 8) + 3) & ~3u),
          m_pixels(std::size_t{m_pitch} * height + k_scaler_overrun)
    {
    }

    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        return answer(IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IDirectDrawSurface), object);
    }
    HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD, HANDLE) override
    {
        // Only whole-surface locks are offered, so a rectangle is refused, as is a missing
        // description.
        if (rect || !desc) return DDERR_INVALIDPARAMS;
        // The flag only stops a second Lock; the decoder writes through pixels() and does not
        // lock.
        if (m_locked) return DDERR_SURFACEBUSY;
        m_locked = true;
        *desc = description();
        // description() leaves lpSurface null; only Lock fills in the pixel address.
        desc->lpSurface = m_pixels.data();
        return S_OK;
    }
    HRESULT Unlock(void*) override
    {
        if (!m_locked) return DDERR_NOTLOCKED;
        m_locked = false;
        return S_OK;
    }

    DDSURFACEDESC description() const
    {
        // Height comes before width here because the initializer follows the struct's field order.
        return {sizeof(DDSURFACEDESC),
                DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT,
                m_height,
                m_width,
                static_cast<LONG>(m_pitch),
                nullptr,
                rgb_format(m_bits),
                {DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY}};
    }
    DWORD width() const { return m_width; }
    DWORD height() const { return m_height; }
    DWORD bits() const { return m_bits; }
    DWORD pitch() const { return m_pitch; }
    std::uint8_t* pixels() { return m_pixels.data(); }

private:
    DWORD m_width, m_height, m_bits, m_pitch;
    std::vector<std::uint8_t> m_pixels;
    bool m_locked = false;
};

class DdDraw final : public ComObject<IDirectDraw> {
public:
    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        return answer(IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IDirectDraw), object);
    }
    HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** surface, IUnknown* outer) override
    {
        // Aggregation is not supported.
        if (outer) return CLASS_E_NOAGGREGATION;
        if (!desc || !surface) return DDERR_INVALIDPARAMS;
        *surface = nullptr;
        // Width, height and pixel format must all be flagged; caps and pitch are optional because
        // the surface computes its own pitch.
        constexpr DWORD needed = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        if ((desc->dwFlags & needed) != needed || desc->dwWidth == 0 || desc->dwHeight == 0 ||
            desc->dwWidth > k_max_picture_side || desc->dwHeight > k_max_picture_side)
            return DDERR_INVALIDPARAMS;
        const DDPIXELFORMAT& format = desc->ddpfPixelFormat;
        // Only RGB at 16 or 32 bits is accepted; show() picks its output format from these two.
        if (!(format.dwFlags & k_rgb_pixels) || (format.dwRGBBitCount != 16 && format.dwRGBBitCount != 32))
            return DDERR_INVALIDPIXELFORMAT;
        *surface = new DdSurface(desc->dwWidth, desc->dwHeight, format.dwRGBBitCount);
        return S_OK;
    }
};

// ---- The sound track ---------------------------------------------------------------------------
// 16-bit PCM queued on an OpenAL source of the game's newest sound device.
class MovieSound {
public:
    // When there is no device, the device is going away, or no source is free, m_source stays 0;
    // every later call then only counts dropped bytes or does nothing.
    MovieSound()
    {
        std::lock_guard lock(g_ds_mutex);
        if (g_ds_devices.empty()) return;
        m_device = g_ds_devices.back()->weak_from_this().lock(); // null while it is going away
        if (!m_device) return;
        DsGuard guard(*m_device);
        m_source = m_device->take_source();
        if (!m_source) return;
        // Detaches any buffer and sets the source to play unpositioned, unlooped, at unit gain and
        // pitch, whatever state it was handed over in.
        alSourcei(m_source, AL_BUFFER, 0);
        alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcei(m_source, AL_LOOPING, AL_FALSE);
        alSource3f(m_source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(m_source, AL_GAIN, 1.0f);
        alSourcef(m_source, AL_PITCH, 1.0f);
    }
    // Stops and detaches before collecting finished buffers, deletes every spare buffer, and only
    // then gives the source back to the device.
    ~MovieSound()
    {
        if (!m_source) return;
        DsGuard guard(*m_device);
        alSourceStop(m_source);
        alSourcei(m_source, AL_BUFFER, 0);
        reclaim();
        if (!m_spare.empty()) alDeleteBuffers(static_cast<ALsizei>(m_spare.size()), m_spare.data());
        m_device->give_source(m_source);
    }
    MovieSound(const MovieSound&) = delete;
    MovieSound& operator=(const MovieSound&) = delete;

    // Sets the format for later queue calls; without it, queue uses 2 channels at 44100 Hz.
    void set_format(std::uint32_t channels, std::uint32_t rate)
    {
        m_channels = channels;
        m_rate = rate;
    }
    // Without a source the bytes only add to m_dropped. Otherwise finished buffers are reclaimed
    // first so one is reused before a new one is generated, which keeps the buffer count near the
    // number still waiting to play.
    void queue(const std::uint8_t* bytes, std::size_t size, bool running)
    {
        if (!m_source) {
            m_dropped += size;
            return;
        }
        DsGuard guard(*m_device);
        reclaim();
        ALuint buffer = 0;
        if (!m_spare.empty()) {
            buffer = m_spare.back();
            m_spare.pop_back();
        } else {
            alGenBuffers(1, &buffer);
        }
        // One channel plays as mono; any other count plays as stereo.
        alBufferData(buffer, m_channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, bytes,
                     static_cast<ALsizei>(size), static_cast<ALsizei>(m_rate));
        alSourceQueueBuffers(m_source, 1, &buffer);
        // m_queued and m_dropped count bytes, not sample frames.
        m_queued += size;
        // Data queued while the movie is stopped waits until set_running(true) starts the source.
        if (running) play();
    }
    void set_running(bool running)
    {
        if (!m_source) return;
        DsGuard guard(*m_device);
        if (running)
            play();
        else
            alSourcePause(m_source);
    }
    MmStreamSeamSound seam() const
    {
        // playing stays false unless a source exists and OpenAL reports it as playing.
        MmStreamSeamSound out{m_source != 0, false, m_queued, m_channels, m_rate, m_dropped};
        if (m_source) {
            DsGuard guard(*m_device);
            ALint state = 0;
            alGetSourcei(m_source, AL_SOURCE_STATE, &state);
            out.playing = state == AL_PLAYING;
        }
        return out;
    }

private:
    // A source that ran dry stops; new data starts it again.
    void play()
    {
        // alSourcePlay on a playing source would restart it, so it is called only on a stopped or
        // paused source with buffers queued.
        ALint state = 0, queued = 0;
        alGetSourcei(m_source, AL_SOURCE_STATE, &state);
        alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
        if (state != AL_PLAYING && queued > 0) alSourcePlay(m_source);
    }
    void reclaim()
    {
        // Moves each buffer the source has finished from its queue into m_spare, one at a time.
        ALint processed = 0;
        alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(m_source, 1, &buffer);
            m_spare.push_back(buffer);
        }
    }

    // Keeps the device alive as long as the source is borrowed from it.
    std::shared_ptr<DsDevice> m_device;
    ALuint m_source = 0;
    std::vector<ALuint> m_spare;
    std::uint32_t m_channels = 2;
    std::uint32_t m_rate = 44100;
    std::uint64_t m_queued = 0;
    std::uint64_t m_dropped = 0;
};

// ---- The decoder -------------------------------------------------------------------------------
std::int64_t clock_counts()
{
    std::int64_t count = 0;
    QueryPerformanceCounter(&count);
    return count;
}

std::int64_t clock_frequency()
{
    // Starts at 1, so a failed query still leaves a nonzero divisor.
    std::int64_t frequency = 1;
    QueryPerformanceFrequency(&frequency);
    return frequency;
}

// The bits the stream reports for its picture.
DWORD picture_bits(const AVCodecParameters& codec)
{
    // Compressed video always reports 32 bits; raw video reports 16 for 15- or 16-bit samples, 24
    // for 24-bit samples and 32 for anything else.
    if (codec.codec_id != AV_CODEC_ID_RAWVIDEO) return 32;
    if (codec.bits_per_coded_sample == 15 || codec.bits_per_coded_sample == 16) return 16;
    return codec.bits_per_coded_sample == 24 ? 24 : 32;
}

void keep_log_to_errors(const MovieLibraries& av)
{
    // Lowers FFmpeg's logging to errors once per process, however many decoders are opened.
    static std::once_flag once;
    std::call_once(once, [&] { av.av_log_set_level(AV_LOG_ERROR); });
}

class MovieDecoder {
public:
    ~MovieDecoder()
    {
        // A null m_av means open never loaded the libraries, so nothing was allocated.
        if (!m_av) return;
        m_av->sws_freeContext(m_scaler);
        m_av->swr_free(&m_resampler);
        m_av->avcodec_free_context(&m_video);
        m_av->avcodec_free_context(&m_audio);
        m_av->av_frame_free(&m_frame);
        m_av->av_frame_free(&m_incoming);
        m_av->av_frame_free(&m_sound_frame);
        m_av->av_packet_free(&m_packet);
        m_av->avformat_close_input(&m_format);
    }

    // The file's primary video stream, checked before anything of its size exists, and its
    // sound track when `with_sound`.
    HRESULT open(const std::string& host_path, bool with_sound)
    {
        // Once m_format is set, even by an open that failed later, every further open is refused.
        if (m_format) return E_UNEXPECTED;
        // Without FFmpeg on the machine no movie can be read: the movie counts as missing.
        if (!m_av && !(m_av = movie_libraries())) return k_file_not_found;
        keep_log_to_errors(*m_av);
        const int opened = m_av->avformat_open_input(&m_format, host_path.c_str(), nullptr, nullptr);
        // Only a missing file maps to file-not-found; any other open failure counts as a bad
        // format.
        if (opened == AVERROR(ENOENT)) return k_file_not_found;
        if (opened < 0) return VFW_E_INVALID_FILE_FORMAT;
        m_video_index = first_stream(AVMEDIA_TYPE_VIDEO);
        if (m_video_index < 0) return VFW_E_UNSUPPORTED_STREAM;
        const AVCodecParameters& codec = *m_format->streams[m_video_index]->codecpar;
        if (codec.width <= 0 || codec.height <= 0 || codec.width > k_max_picture_side ||
            codec.height > k_max_picture_side)
            return VFW_E_UNSUPPORTED_STREAM;
        // The size comes from the header before avformat_find_stream_info reads and decodes
        // packets.
        m_width = static_cast<DWORD>(codec.width);
        m_height = static_cast<DWORD>(codec.height);
        m_bits = picture_bits(codec);
        if (m_av->avformat_find_stream_info(m_format, nullptr) < 0) return VFW_E_INVALID_FILE_FORMAT;
        if (!open_decoder(m_video_index, &m_video)) return VFW_E_NO_DECOMPRESSOR;
        // 25/1 gives 400,000 units per frame; 30000/1001 gives 333,667 after rounding.
        m_time_per_frame = frame_time(*m_format->streams[m_video_index]);
        if (m_time_per_frame <= 0) return VFW_E_UNSUPPORTED_STREAM;
        m_packet = m_av->av_packet_alloc();
        m_frame = m_av->av_frame_alloc();
        m_incoming = m_av->av_frame_alloc();
        if (!m_packet || !m_frame || !m_incoming) return E_OUTOFMEMORY;
        // A sound track that can't be set up leaves the movie silent but still opens it.
        if (with_sound) open_sound();
        return S_OK;
    }
    bool opened() const { return m_video != nullptr; }

    void set_running(bool running)
    {
        // On restart, m_start is moved back so the clock resumes at m_next_frame rather than
        // jumping ahead by the paused time: at 25 frames per second with frame 50 next, m_start
        // becomes now minus two seconds of counts.
        if (running && !m_running) m_start = clock_counts() - counts_of(m_next_frame * m_time_per_frame);
        m_running = running;
        if (m_sound) m_sound->set_running(running);
    }
    bool running() const { return m_running; }

    // Decodes the due frame into the surface.
    HRESULT update(DdSurface& surface)
    {
        if (!m_running) return MS_E_NOTRUNNING;
        if (m_ended) return MS_S_ENDOFSTREAM;
        // Waits for the frame after the one shown, then takes the later of that and the clock's
        // frame. A late caller therefore skips frames: 1.2 s after the start at 25 frames per
        // second, due is 30.
        wait_for_frame(m_next_frame);
        const std::int64_t due = std::max(m_next_frame, due_frame());
        bool decoded = false;
        // m_decoded counts pictures, so the loop stops once picture number due is in m_frame: with
        // due 30 and 25 decoded it decodes six more, leaving m_decoded at 31.
        while (m_decoded <= due && decode_frame())
            decoded = true;
        // Only a call that decodes nothing ends the stream. A stream that runs out partway still
        // shows its last picture and reports the end on the next call; from then on every update
        // returns the end without decoding.
        if (!decoded) {
            m_ended = true;
            return MS_S_ENDOFSTREAM;
        }
        // The next frame is the one after the picture just shown.
        m_next_frame = m_decoded;
        return show(surface);
    }

    DWORD width() const { return m_width; }
    DWORD height() const { return m_height; }
    DWORD bits() const { return m_bits; }
    STREAM_TIME time_per_frame() const { return m_time_per_frame; }
    std::int64_t frames_decoded() const { return m_decoded; }
    MmStreamSeamSound sound_seam() const
    {
        return m_sound ? m_sound->seam() : MmStreamSeamSound{false, false, 0, 0, 0, 0};
    }

private:
    int first_stream(AVMediaType type) const
    {
        // Returns the lowest index of a stream of that type, or -1 when there is none.
        for (unsigned i = 0; i < m_format->nb_streams; ++i)
            if (m_format->streams[i]->codecpar->codec_type == type) return static_cast<int>(i);
        return -1;
    }

    bool open_decoder(int index, AVCodecContext** context) const
    {
        const AVCodecParameters* codec = m_format->streams[index]->codecpar;
        const AVCodec* decoder = m_av->avcodec_find_decoder(codec->codec_id);
        if (!decoder) return false;
        *context = m_av->avcodec_alloc_context3(decoder);
        if (!*context) return false;
        (*context)->thread_count = 1;
        // A picture whose data claims more than the header allowed is refused before it is allocated.
        (*context)->max_pixels = std::int64_t{k_max_picture_side} * k_max_picture_side;
        if (m_av->avcodec_parameters_to_context(*context, codec) < 0 ||
            m_av->avcodec_open2(*context, decoder, nullptr) < 0) {
            // A failed setup frees the context and leaves *context null.
            m_av->avcodec_free_context(context);
            return false;
        }
        return true;
    }

    STREAM_TIME frame_time(const AVStream& stream) const
    {
        // Prefers the average frame rate and falls back to the stream's base rate; open rejects
        // the 0 returned when neither is positive.
        AVRational rate = stream.avg_frame_rate.num > 0 ? stream.avg_frame_rate : stream.r_frame_rate;
        if (rate.num <= 0 || rate.den <= 0) return 0;
        return m_av->av_rescale(k_stream_units_per_second, rate.den, rate.num);
    }

    // A sound track without a decoder or a sample format leaves the movie silent.
    void open_sound()
    {
        m_audio_index = first_stream(AVMEDIA_TYPE_AUDIO);
        if (m_audio_index < 0 || !open_decoder(m_audio_index, &m_audio)) return;
        // More than two channels are mixed down to stereo by the resampler; only the channel count
        // and sample format change, never the rate.
        const int channels = std::min(m_audio->ch_layout.nb_channels, 2);
        if (channels <= 0 || m_audio->sample_rate <= 0) return;
        AVChannelLayout layout{};
        m_av->av_channel_layout_default(&layout, channels);
        if (m_av->swr_alloc_set_opts2(&m_resampler, &layout, AV_SAMPLE_FMT_S16, m_audio->sample_rate,
                                      &m_audio->ch_layout, m_audio->sample_fmt, m_audio->sample_rate, 0,
                                      nullptr) < 0 ||
            m_av->swr_init(m_resampler) < 0) {
            m_av->swr_free(&m_resampler);
            return;
        }
        // Kept so resampler_takes can check every later frame against the input the resampler was
        // set up for.
        m_sound_channels = static_cast<std::uint32_t>(channels);
        m_sound_input_channels = m_audio->ch_layout.nb_channels;
        m_sound_format = m_audio->sample_fmt;
        m_sound_rate = m_audio->sample_rate;
        m_sound_frame = m_av->av_frame_alloc();
        if (!m_sound_frame) return;
        // Created only once the resampler and sample frame exist; m_sound being null keeps
        // decode_frame from sending any audio packets to the audio decoder.
        m_sound = std::make_unique<MovieSound>();
        m_sound->set_format(static_cast<std::uint32_t>(channels),
                            static_cast<std::uint32_t>(m_audio->sample_rate));
    }

    std::int64_t counts_of(STREAM_TIME time) const
    {
        // Converts stream units to clock counts: at 3,579,545 counts per second, one 400,000-unit
        // frame is 143,182 counts.
        return m_av->av_rescale(time, m_frequency, k_stream_units_per_second);
    }
    std::int64_t due_frame() const
    {
        const std::int64_t elapsed = clock_counts() - m_start;
        // Elapsed counts become stream units and are divided by the frame time, truncating:
        // 12,000,000 units at 400,000 per frame is frame 30. Any time before m_start counts as
        // frame 0.
        return elapsed <= 0
                   ? 0
                   : m_av->av_rescale(elapsed, k_stream_units_per_second, m_frequency) / m_time_per_frame;
    }
    // Sleeps until frame n is due, never longer than one frame time.
    void wait_for_frame(std::int64_t n) const
    {
        const std::int64_t due = m_start + counts_of(n * m_time_per_frame);
        // Counts 1 ms sleeps, not elapsed time: a 400,000-unit frame allows 41, and the +1 keeps
        // at least one sleep for frames shorter than 1 ms.
        const std::int64_t limit_ms = m_time_per_frame / 10'000 + 1;
        for (std::int64_t slept = 0; clock_counts() < due && slept < limit_ms; ++slept)
            SleepEx(1, FALSE);
    }

    // The next picture in m_frame; false at the end of the stream (or where a truncated file
    // stops). Sound packets met on the way go to the sound track.
    bool decode_frame()
    {
        for (;;) {
            // A failed receive empties its frame, so the shown picture stays in its own.
            const int received = m_av->avcodec_receive_frame(m_video, m_incoming);
            if (received == 0) {
                // av_frame_move_ref needs a clean destination, so the old picture is released
                // first.
                m_av->av_frame_unref(m_frame);
                m_av->av_frame_move_ref(m_frame, m_incoming);
                ++m_decoded;
                return true;
            }
            // EAGAIN means the decoder wants input. Any other result, including its end after the
            // final flush, ends decoding, and once drained there is no more input to give.
            if (received != AVERROR(EAGAIN) || m_drained) return false;
            if (m_av->av_read_frame(m_format, m_packet) < 0) {
                // A null packet flushes the decoder, so the pictures it still holds come out on
                // the next turns of the loop.
                m_av->avcodec_send_packet(m_video, nullptr);
                m_drained = true;
                continue;
            }
            // Packets of other streams, and audio with no sound track, are only released;
            // m_audio_index of -1 never matches a packet.
            if (m_packet->stream_index == m_video_index)
                m_av->avcodec_send_packet(m_video, m_packet);
            else if (m_packet->stream_index == m_audio_index && m_sound)
                decode_sound();
            // The decoders keep their own reference to the packet's data, so the packet can be
            // released for the next read.
            m_av->av_packet_unref(m_packet);
        }
    }

    void decode_sound()
    {
        // A packet the audio decoder refuses is skipped.
        if (m_av->avcodec_send_packet(m_audio, m_packet) < 0) return;
        AVFrame* samples = m_sound_frame;
        while (m_av->avcodec_receive_frame(m_audio, samples) == 0) {
            if (!resampler_takes(*samples)) {
                m_av->av_frame_unref(samples);
                continue;
            }
            // Sizes the buffer for the most samples this frame can yield, counting what the
            // resampler still holds; a stereo 16-bit sample frame takes 4 bytes.
            const int capacity = m_av->swr_get_out_samples(m_resampler, samples->nb_samples);
            const std::size_t frame_bytes = std::size_t{2} * sound_channels();
            m_pcm.resize(static_cast<std::size_t>(std::max(capacity, 0)) * frame_bytes);
            std::uint8_t* out = m_pcm.data();
            const int converted = m_av->swr_convert(m_resampler, &out, capacity,
                                                    const_cast<const std::uint8_t**>(samples->extended_data),
                                                    samples->nb_samples);
            if (converted > 0)
                m_sound->queue(m_pcm.data(), static_cast<std::size_t>(converted) * frame_bytes, m_running);
            m_av->av_frame_unref(samples);
        }
    }
    std::uint32_t sound_channels() const { return m_sound_channels; }
    // The resampler converts what the track started with; a stream can change its channels,
    // sample format or rate in the middle, and such samples would be converted wrongly and
    // overrun the buffer sized for the start's channels, so they are left out.
    bool resampler_takes(const AVFrame& samples) const
    {
        return samples.format == m_sound_format && samples.sample_rate == m_sound_rate &&
               samples.ch_layout.nb_channels == m_sound_input_channels;
    }

    HRESULT show(DdSurface& surface)
    {
        // RGB565 matches the 16-bit masks. BGR0 stores blue, green, red and a pad byte, which read
        // as a little-endian 32-bit word match the 8-bit masks.
        const AVPixelFormat target = surface.bits() == 16 ? AV_PIX_FMT_RGB565LE : AV_PIX_FMT_BGR0;
        // The cached context is reused while the picture and surface keep their sizes and formats.
        // Point sampling scales the picture to the surface's size, which may differ from the
        // movie's.
        m_scaler = m_av->sws_getCachedContext(
            m_scaler, m_frame->width, m_frame->height, static_cast<AVPixelFormat>(m_frame->format),
            static_cast<int>(surface.width()), static_cast<int>(surface.height()), target, SWS_POINT, nullptr,
            nullptr, nullptr);
        if (!m_scaler) return VFW_E_UNSUPPORTED_STREAM;
        // Both targets are packed formats, so only the first plane and its pitch are used.
        std::uint8_t* planes[4] = {surface.pixels(), nullptr, nullptr, nullptr};
        const int pitches[4] = {static_cast<int>(surface.pitch()), 0, 0, 0};
        m_av->sws_scale(m_scaler, m_frame->data, m_frame->linesize, 0, m_frame->height, planes, pitches);
        return S_OK;
    }

    const MovieLibraries* m_av = nullptr;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_video = nullptr;
    AVCodecContext* m_audio = nullptr;
    SwsContext* m_scaler = nullptr;
    SwrContext* m_resampler = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr; // the last picture decoded
    // Receives each new picture, so a failed receive never clears the shown one.
    AVFrame* m_incoming = nullptr;
    AVFrame* m_sound_frame = nullptr;
    int m_video_index = -1;
    int m_audio_index = -1;
    // What the resampler was set up for.
    int m_sound_input_channels = 0;
    int m_sound_format = AV_SAMPLE_FMT_NONE;
    int m_sound_rate = 0;
    std::uint32_t m_sound_channels = 0;
    DWORD m_width = 0, m_height = 0, m_bits = 0;
    STREAM_TIME m_time_per_frame = 0;
    std::unique_ptr<MovieSound> m_sound;
    std::vector<std::uint8_t> m_pcm;
    // Read once when the decoder is made; counts_of and due_frame both use it.
    const std::int64_t m_frequency = clock_frequency();
    std::int64_t m_start = 0;      // the clock's count at frame 0
    std::int64_t m_next_frame = 0; // the first frame not yet shown
    std::int64_t m_decoded = 0;    // frames decoded so far
    bool m_running = false;
    bool m_drained = false; // the demuxer is at its end
    // Set when update decodes no picture; it is never cleared.
    bool m_ended = false;
};

// ---- The streams -------------------------------------------------------------------------------
class DdSample final : public ComObject<IDirectDrawStreamSample> {
public:
    // The sample keeps the decoder alive after the stream is released, and holds a surface
    // reference that its destructor gives back.
    DdSample(std::shared_ptr<MovieDecoder> decoder, DdSurface* surface)
        : m_decoder(std::move(decoder)), m_surface(surface)
    {
        m_surface->AddRef();
    }
    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        return answer(IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IStreamSample) ||
                          IsEqualGUID(iid, IID_IDirectDrawStreamSample),
                      object);
    }
    HRESULT Update(DWORD, HANDLE event, void* apc, DWORD_PTR) override
    {
        // Only synchronous updates are offered: an event or APC is refused, and the flags are
        // ignored.
        if (event || apc) return E_INVALIDARG;
        m_last = m_decoder->update(*m_surface);
        return m_last;
    }
    // Reports the last Update's result, or S_OK before the first.
    HRESULT CompletionStatus(DWORD, DWORD) override { return m_last; }

private:
    // Private, so a sample is destroyed only through Release.
    ~DdSample() override { m_surface->Release(); }

    std::shared_ptr<MovieDecoder> m_decoder;
    DdSurface* m_surface;
    HRESULT m_last = S_OK;
};

class MmVideoStream final : public ComObject<IDirectDrawMediaStream> {
public:
    explicit MmVideoStream(std::shared_ptr<MovieDecoder> decoder) : m_decoder(std::move(decoder)) {}

    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        return answer(IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IMediaStream) ||
                          IsEqualGUID(iid, IID_IDirectDrawMediaStream),
                      object);
    }
    HRESULT GetFormat(DDSURFACEDESC* current, void** palette, DDSURFACEDESC* desired, DWORD* flags) override
    {
        // Reports the movie's own size and bits with a pitch of 0 and never a palette.
        if (!m_decoder->opened()) return MS_E_NOSTREAM;
        const DDSURFACEDESC format{sizeof(DDSURFACEDESC),
                                   DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT,
                                   m_decoder->height(),
                                   m_decoder->width(),
                                   0,
                                   nullptr,
                                   rgb_format(m_decoder->bits()),
                                   {DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY}};
        if (current) *current = format;
        if (desired) *desired = format;
        if (palette) *palette = nullptr;
        if (flags) *flags = 0;
        return S_OK;
    }
    HRESULT GetDirectDraw(IDirectDraw** draw) override
    {
        // Each call makes a new DdDraw; they share no state.
        if (!draw) return E_INVALIDARG;
        *draw = new DdDraw;
        return S_OK;
    }
    HRESULT CreateSample(IDirectDrawSurface* surface, const RECT* rect, DWORD,
                         IDirectDrawStreamSample** sample) override
    {
        if (!sample) return E_INVALIDARG;
        *sample = nullptr;
        // Only surfaces made by DdDraw can be decoded into; any other surface is refused.
        auto* ours = dynamic_cast<DdSurface*>(surface);
        if (!ours || !m_decoder->opened()) return E_INVALIDARG;
        // A rectangle must be null or cover the whole surface exactly.
        if (rect && (rect->left != 0 || rect->top != 0 || rect->right != LONG(ours->width()) ||
                     rect->bottom != LONG(ours->height())))
            return E_INVALIDARG;
        *sample = new DdSample(m_decoder, ours);
        return S_OK;
    }
    HRESULT GetTimePerFrame(STREAM_TIME* time) override
    {
        if (!time) return E_INVALIDARG;
        if (!m_decoder->opened()) return MS_E_NOSTREAM;
        *time = m_decoder->time_per_frame();
        return S_OK;
    }

private:
    std::shared_ptr<MovieDecoder> m_decoder;
};

class MmStream final : public ComObject<IAMMultiMediaStream> {
public:
    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        return answer(IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IMultiMediaStream) ||
                          IsEqualGUID(iid, IID_IAMMultiMediaStream),
                      object);
    }
    HRESULT Initialize(STREAM_TYPE type, DWORD, void* filter_graph) override
    {
        // Only reading is supported, and only without an outside filter graph; Initialize can
        // succeed only once.
        if (type != STREAMTYPE_READ || filter_graph) return E_NOTIMPL;
        if (m_initialized) return E_UNEXPECTED;
        m_initialized = true;
        return S_OK;
    }
    HRESULT AddMediaStream(IUnknown* stream_object, const GUID* purpose, DWORD flags,
                           IMediaStream** stream) override
    {
        // Streams can only be added after Initialize and before OpenFile.
        if (!m_initialized || m_decoder->opened()) return E_UNEXPECTED;
        if (stream_object || !purpose) return E_NOTIMPL;
        if (stream) *stream = nullptr;
        if (IsEqualGUID(*purpose, MSPID_PrimaryVideo)) {
            // Only one video stream is allowed; the caller gets its own reference while m_video
            // keeps one.
            if (m_video) return MS_E_PURPOSEID;
            m_video = new MmVideoStream(m_decoder);
            if (stream) {
                m_video->AddRef();
                *stream = m_video;
            }
            return S_OK;
        }
        // The sound track goes to the default renderer only; no stream object stands for it.
        if (IsEqualGUID(*purpose, MSPID_PrimaryAudio) && (flags & AMMSF_ADDDEFAULTRENDERER)) {
            // A second audio request is refused.
            if (m_with_sound) return MS_E_PURPOSEID;
            m_with_sound = true;
            return S_OK;
        }
        // Any other purpose, and audio without the default renderer, is not supported.
        return E_NOTIMPL;
    }
    HRESULT OpenFile(const WCHAR* file, DWORD) override
    {
        if (!m_initialized) return E_UNEXPECTED;
        if (!file) return E_INVALIDARG;
        // A length of -1 makes the size include the terminating null; the second call fills the
        // string, which is then cut at the first null.
        const int size = WideCharToMultiByte(CP_ACP, 0, file, -1, nullptr, 0, nullptr, nullptr);
        // A path that can't be converted is reported as a missing file.
        if (size <= 0) return k_file_not_found;
        std::string path(static_cast<std::size_t>(size), '\0');
        WideCharToMultiByte(CP_ACP, 0, file, -1, path.data(), size, nullptr, nullptr);
        path.resize(std::strlen(path.c_str()));
        // m_with_sound is read here, so audio must be added before OpenFile.
        return m_decoder->open(host_path_from_windows(path), m_with_sound);
    }
    HRESULT GetMediaStream(const GUID& purpose, IMediaStream** stream) override
    {
        if (!stream) return E_INVALIDARG;
        *stream = nullptr;
        if (!IsEqualGUID(purpose, MSPID_PrimaryVideo) || !m_video) return MS_E_NOSTREAM;
        m_video->AddRef();
        *stream = m_video;
        return S_OK;
    }
    HRESULT GetState(STREAM_STATE* state) override
    {
        if (!state) return E_INVALIDARG;
        *state = m_decoder->running() ? STREAMSTATE_RUN : STREAMSTATE_STOP;
        return S_OK;
    }
    HRESULT SetState(STREAM_STATE state) override
    {
        if (!m_decoder->opened()) return E_UNEXPECTED;
        // Any state other than run pauses the movie and its sound.
        m_decoder->set_running(state == STREAMSTATE_RUN);
        return S_OK;
    }

    // Lets the seam functions read the decoder.
    const MovieDecoder& decoder() const { return *m_decoder; }

private:
    ~MmStream() override
    {
        if (m_video) m_video->Release();
    }

    // Made with the stream and shared with its video stream and every sample.
    std::shared_ptr<MovieDecoder> m_decoder = std::make_shared<MovieDecoder>();
    MmVideoStream* m_video = nullptr;
    bool m_initialized = false;
    bool m_with_sound = false;
};

} // namespace

HRESULT mmstream_create_instance(const GUID& iid, void** object)
{
    // QueryInterface hands out the interface, and Release then drops the creation's own reference,
    // so the object lives as long as what the caller was given.
    auto* stream = new MmStream;
    const HRESULT result = stream->QueryInterface(iid, object);
    stream->Release();
    return result;
}

bool mmstream_seam_sound(IMultiMediaStream* stream, MmStreamSeamSound* out)
{
    // Works only on streams made here; a foreign stream or a null out gives false.
    const auto* ours = dynamic_cast<const MmStream*>(stream);
    if (!ours || !out) return false;
    *out = ours->decoder().sound_seam();
    return true;
}

std::int64_t mmstream_seam_frames_decoded(IMultiMediaStream* stream)
{
    const auto* ours = dynamic_cast<const MmStream*>(stream);
    // A foreign stream counts as 0 frames.
    return ours ? ours->decoder().frames_decoded() : 0;
}
