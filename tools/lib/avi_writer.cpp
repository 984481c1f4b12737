/*
 * Builds a whole AVI file in memory from an AviSpec: a test pattern is drawn per frame and either
 * packed as an uncompressed DIB or encoded as Motion-JPEG, and an optional 16-bit PCM tone is cut
 * into one piece per frame. avi_build interleaves each frame with its sound piece in the movi list
 * while recording idx1 entries, then writes the header list, which needs the largest frame and the
 * sound byte total. An invalid spec or an encoder failure yields an empty result, which
 * avi_write_file treats as failure.
 */
#include "lib/avi_writer.h"

#include "lib/archive_writer.h"
#include "lib/le_bytes.h"
#include "lib/wav_writer.h"

#include "platform/movie_libraries.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace {

constexpr std::uint32_t k_avif_has_index = 0x10;
// Every index entry carries this keyframe flag: DIB and Motion-JPEG frames stand alone, and PCM
// pieces need no predecessor.
constexpr std::uint32_t k_index_keyframe = 0x10;
constexpr std::uint32_t k_bitmap_header_size = 40;
constexpr std::array<std::uint32_t, 8> k_bars = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00,
                                                 0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};

// Copies exactly four characters, so the code must have at least four.
void put_fourcc(std::vector<std::uint8_t>& out, std::string_view code)
{
    out.insert(out.end(), code.begin(), code.begin() + 4);
}

std::uint32_t fourcc(std::string_view code)
{
    return std::uint32_t(std::uint8_t(code[0])) | std::uint32_t(std::uint8_t(code[1])) << 8 |
           std::uint32_t(std::uint8_t(code[2])) << 16 | std::uint32_t(std::uint8_t(code[3])) << 24;
}

// A chunk: its code, its size and its data padded to an even length.
void put_chunk(std::vector<std::uint8_t>& out, std::string_view code, const std::vector<std::uint8_t>& data)
{
    put_fourcc(out, code);
    // The size excludes the pad byte: 3 data bytes give size 3 but 12 bytes in all.
    le_put_u32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2) out.push_back(0);
}

void put_list(std::vector<std::uint8_t>& out, std::string_view type, const std::vector<std::uint8_t>& body)
{
    put_fourcc(out, "LIST");
    // The size counts the type code and the body, not the LIST code and size field themselves.
    le_put_u32(out, static_cast<std::uint32_t>(body.size() + 4));
    put_fourcc(out, type);
    out.insert(out.end(), body.begin(), body.end());
}

std::uint32_t bits_of(AviVideo video)
{
    switch (video) {
    case AviVideo::Rgb16:
        return 16;
    case AviVideo::Rgb32:
        return 32;
    case AviVideo::Rgb24:
    case AviVideo::Mjpeg:
        break;
    }
    return 24;
}

// ---- Frames ------------------------------------------------------------------------------------
// libswscale reads its source rows in blocks of several pixels, past the end of the last row of
// a picture whose width is no multiple of the block: the picture keeps room for that.
constexpr std::size_t k_scaler_overread = 256;

// Top-down rows of B, G, R, X, and the scaler's room behind them.
std::vector<std::uint8_t> pattern_bgrx(const AviSpec& spec, std::uint32_t frame)
{
    // Rows are width * 4 bytes with no padding, the pitch the encoder's scaler is given; the extra
    // bytes stay zero.
    std::vector<std::uint8_t> out(std::size_t{spec.width} * spec.height * 4 + k_scaler_overread);
    for (std::uint32_t y = 0; y < spec.height; ++y)
        for (std::uint32_t x = 0; x < spec.width; ++x) {
            const std::uint32_t rgb = avi_pattern_pixel(spec.width, frame, x, y);
            std::uint8_t* pixel = &out[(std::size_t{y} * spec.width + x) * 4];
            pixel[0] = std::uint8_t(rgb);
            pixel[1] = std::uint8_t(rgb >> 8);
            pixel[2] = std::uint8_t(rgb >> 16);
            pixel[3] = 0;
        }
    return out;
}

// A DIB: bottom-up rows padded to four bytes.
std::vector<std::uint8_t> pack_dib(const AviSpec& spec, const std::vector<std::uint8_t>& bgrx)
{
    const std::uint32_t bytes = bits_of(spec.video) / 8;
    // Rows round up to four bytes: width 5 at 24 bits needs 15 bytes, stored in 16.
    const std::size_t stride = (std::size_t{spec.width} * bytes + 3) & ~std::size_t{3};
    std::vector<std::uint8_t> out(stride * spec.height);
    for (std::uint32_t y = 0; y < spec.height; ++y) {
        // Source row y lands at height - 1 - y, giving the bottom-up order that the positive
        // height in the bitmap header declares.
        std::uint8_t* row = &out[stride * (spec.height - 1 - y)];
        for (std::uint32_t x = 0; x < spec.width; ++x) {
            const std::uint8_t* pixel = &bgrx[(std::size_t{y} * spec.width + x) * 4];
            if (bytes == 2) {
                // Keeps the top five bits of R, G and B in 5-5-5 order with bit 15 clear; B 0xFF,
                // G 0, R 0x80 gives 16 << 10 | 31 = 0x401F.
                const std::uint16_t value =
                    std::uint16_t((pixel[2] >> 3) << 10 | (pixel[1] >> 3) << 5 | (pixel[0] >> 3));
                row[x * 2] = std::uint8_t(value);
                row[x * 2 + 1] = std::uint8_t(value >> 8);
            } else {
                std::copy(pixel, pixel + bytes, row + std::size_t{x} * bytes);
            }
        }
    }
    return out;
}

// Motion-JPEG through libavcodec's encoder, from full-range 4:2:0.
class JpegEncoder {
public:
    ~JpegEncoder()
    {
        // Nothing was allocated without the libraries, and the free calls need them.
        if (!m_av) return;
        m_av->sws_freeContext(m_scaler);
        m_av->av_packet_free(&m_packet);
        m_av->av_frame_free(&m_frame);
        m_av->avcodec_free_context(&m_codec);
    }
    bool open(std::uint32_t width, std::uint32_t height)
    {
        if (!(m_av = movie_libraries())) return false;
        m_av->av_log_set_level(AV_LOG_ERROR);
        const AVCodec* encoder = m_av->avcodec_find_encoder(AV_CODEC_ID_MJPEG);
        if (!encoder || !(m_codec = m_av->avcodec_alloc_context3(encoder))) return false;
        m_codec->width = int(width);
        m_codec->height = int(height);
        // The full-range JPEG 4:2:0 layout, matching the scaler's target below.
        m_codec->pix_fmt = AV_PIX_FMT_YUVJ420P;
        m_codec->time_base = {1, 25};
        // A fixed quantizer instead of a bit rate: global_quality holds quantizer 2 in lambda
        // units.
        m_codec->flags |= AV_CODEC_FLAG_QSCALE;
        m_codec->global_quality = FF_QP2LAMBDA * 2;
        if (m_av->avcodec_open2(m_codec, encoder, nullptr) < 0) return false;
        m_frame = m_av->av_frame_alloc();
        m_packet = m_av->av_packet_alloc();
        if (!m_frame || !m_packet) return false;
        // Format and size must be set before av_frame_get_buffer, which allocates the planes from
        // them.
        m_frame->format = m_codec->pix_fmt;
        m_frame->width = m_codec->width;
        m_frame->height = m_codec->height;
        // Same size in and out, so this only converts BGR0, the pattern's byte order, to YUV;
        // point sampling suffices.
        m_scaler = m_av->sws_getContext(int(width), int(height), AV_PIX_FMT_BGR0, int(width), int(height),
                                        AV_PIX_FMT_YUVJ420P, SWS_POINT, nullptr, nullptr, nullptr);
        return m_scaler && m_av->av_frame_get_buffer(m_frame, 0) >= 0;
    }
    std::optional<std::vector<std::uint8_t>> encode(const std::vector<std::uint8_t>& bgrx,
                                                    std::int64_t number)
    {
        // The encoder may still reference the previous frame's buffer, so the frame is made
        // writable before the scaler overwrites it.
        if (m_av->av_frame_make_writable(m_frame) < 0) return std::nullopt;
        const std::uint8_t* planes[1] = {bgrx.data()};
        const int pitches[1] = {m_codec->width * 4};
        m_av->sws_scale(m_scaler, planes, pitches, 0, m_codec->height, m_frame->data, m_frame->linesize);
        m_frame->pts = number;
        // One frame in, one packet out: a failed send, or a receive that gives no packet for this
        // frame, fails the whole build.
        if (m_av->avcodec_send_frame(m_codec, m_frame) < 0 ||
            m_av->avcodec_receive_packet(m_codec, m_packet) < 0)
            return std::nullopt;
        std::vector<std::uint8_t> out(m_packet->data, m_packet->data + m_packet->size);
        m_av->av_packet_unref(m_packet);
        return out;
    }

private:
    const MovieLibraries* m_av = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_scaler = nullptr;
};

std::optional<std::vector<std::vector<std::uint8_t>>> video_chunks(const AviSpec& spec)
{
    std::vector<std::vector<std::uint8_t>> frames;
    JpegEncoder encoder;
    if (spec.video == AviVideo::Mjpeg && !encoder.open(spec.width, spec.height)) return std::nullopt;
    for (std::uint32_t n = 0; n < spec.frames; ++n) {
        const std::vector<std::uint8_t> bgrx = pattern_bgrx(spec, n);
        if (spec.video != AviVideo::Mjpeg) {
            frames.push_back(pack_dib(spec, bgrx));
            continue;
        }
        auto jpeg = encoder.encode(bgrx, n);
        if (!jpeg) return std::nullopt;
        frames.push_back(std::move(*jpeg));
    }
    return frames;
}

// The tone cut into one piece per frame, the last piece taking what is left.
std::vector<std::vector<std::uint8_t>> sound_chunks(const AviSpec& spec)
{
    std::vector<std::vector<std::uint8_t>> pieces(spec.frames);
    // Without sound every piece stays empty, and avi_build then writes no audio chunks.
    if (!spec.sound_rate) return pieces;
    const WavFormat format{spec.sound_channels, spec.sound_rate, 16};
    // Sample frames covering the video's length: 25 frames at rate 25, scale 1 and 22050 Hz give
    // 25 * 1 * 22050 / 25 = 22050.
    const std::uint64_t total = std::uint64_t{spec.frames} * spec.scale * spec.sound_rate / spec.rate;
    const std::vector<std::uint8_t> samples = wav_tone(format, std::uint32_t(total), spec.tone_hz);
    const std::size_t block = std::size_t{2} * spec.sound_channels;
    for (std::uint32_t n = 0; n < spec.frames; ++n) {
        // Piece n spans n * total / frames to (n + 1) * total / frames; with 22050 and 25 each
        // piece is 882 samples, and uneven totals make pieces differ by at most one.
        const std::uint64_t from = std::uint64_t{n} * total / spec.frames;
        const std::uint64_t to = std::uint64_t{n + 1} * total / spec.frames;
        pieces[n].assign(samples.begin() + std::ptrdiff_t(from * block),
                         samples.begin() + std::ptrdiff_t(to * block));
    }
    return pieces;
}

// ---- Headers -----------------------------------------------------------------------------------
std::vector<std::uint8_t> main_header(const AviSpec& spec, std::uint32_t largest)
{
    std::vector<std::uint8_t> out;
    // Microseconds per frame: scale 1 and rate 25 give 40000.
    le_put_u32(out, std::uint32_t(std::uint64_t{1'000'000} * spec.scale / spec.rate));
    // Maximum bytes per second estimated from the largest frame: 1000 bytes at 25 frames per
    // second gives 25000.
    le_put_u32(out, largest * spec.rate / spec.scale);
    le_put_u32(out, 0);
    le_put_u32(out, k_avif_has_index);
    le_put_u32(out, spec.frames);
    le_put_u32(out, 0);
    le_put_u32(out, spec.sound_rate ? 2 : 1);
    le_put_u32(out, largest);
    le_put_u32(out, spec.width);
    le_put_u32(out, spec.height);
    le_put_zeros(out, 16);
    return out;
}

struct StreamHeader {
    std::string_view type;
    std::uint32_t handler;
    std::uint32_t scale;
    std::uint32_t rate;
    std::uint32_t length;
    std::uint32_t buffer_size;
    std::uint32_t sample_size;
    std::uint16_t right, bottom;
};

std::vector<std::uint8_t> stream_header(const StreamHeader& header)
{
    std::vector<std::uint8_t> out;
    put_fourcc(out, header.type);
    le_put_u32(out, header.handler);
    le_put_u32(out, 0); // flags
    le_put_u32(out, 0); // priority, language
    le_put_u32(out, 0); // initial frames
    le_put_u32(out, header.scale);
    le_put_u32(out, header.rate);
    le_put_u32(out, 0); // start
    le_put_u32(out, header.length);
    le_put_u32(out, header.buffer_size);
    le_put_u32(out, 0xFFFFFFFF); // quality: the default
    le_put_u32(out, header.sample_size);
    le_put_u16(out, 0);
    le_put_u16(out, 0);
    le_put_u16(out, header.right);
    le_put_u16(out, header.bottom);
    return out;
}

std::vector<std::uint8_t> video_list(const AviSpec& spec, std::uint32_t largest)
{
    const bool jpeg = spec.video == AviVideo::Mjpeg;
    std::vector<std::uint8_t> format;
    // A BITMAPINFOHEADER: size, width, positive height, one plane, bit count, compression (none
    // for a DIB) and image size, then resolution and palette counts left zero.
    le_put_u32(format, k_bitmap_header_size);
    le_put_i32(format, std::int32_t(spec.width));
    le_put_i32(format, std::int32_t(spec.height));
    le_put_u16(format, 1);
    le_put_u16(format, std::uint16_t(bits_of(spec.video)));
    le_put_u32(format, jpeg ? fourcc("MJPG") : 0);
    le_put_u32(format, largest);
    le_put_zeros(format, 16);
    std::vector<std::uint8_t> body;
    // Rate over scale is the frame rate, and the length is the frame count.
    put_chunk(body, "strh",
              stream_header({"vids", jpeg ? fourcc("MJPG") : 0, spec.scale, spec.rate, spec.frames, largest,
                             0, std::uint16_t(spec.width), std::uint16_t(spec.height)}));
    put_chunk(body, "strf", format);
    std::vector<std::uint8_t> out;
    put_list(out, "strl", body);
    return out;
}

std::vector<std::uint8_t> sound_list(const AviSpec& spec, std::uint32_t total_bytes)
{
    const std::uint16_t block = std::uint16_t(2 * spec.sound_channels);
    std::vector<std::uint8_t> format;
    le_put_u16(format, WAV_FORMAT_PCM);
    le_put_u16(format, spec.sound_channels);
    le_put_u32(format, spec.sound_rate);
    // Bytes per second: 22050 Hz stereo has a 4-byte block, giving 88200.
    le_put_u32(format, spec.sound_rate * block);
    le_put_u16(format, block);
    le_put_u16(format, 16);
    le_put_u16(format, 0);
    std::vector<std::uint8_t> body;
    // Scale is the block and rate the bytes per second, so one stream unit is one sample frame and
    // the length is the total bytes divided by the block.
    put_chunk(body, "strh",
              stream_header({"auds", 0, block, spec.sound_rate * block, total_bytes / block, total_bytes,
                             block, 0, 0}));
    put_chunk(body, "strf", format);
    std::vector<std::uint8_t> out;
    put_list(out, "strl", body);
    return out;
}

struct IndexEntry {
    std::string_view code;
    std::uint32_t offset; // from the "movi" code
    std::uint32_t size;
};

} // namespace

std::uint32_t avi_pattern_pixel(std::uint32_t width, std::uint32_t frame, std::uint32_t x, std::uint32_t y)
{
    // The top-left strip of AVI_CELLS cells shows the frame number in binary, most significant bit
    // leftmost, white for a set bit.
    if (y < AVI_CELL && x < AVI_CELL * AVI_CELLS) {
        const std::uint32_t bit = AVI_CELLS - 1 - x / AVI_CELL;
        return (frame >> bit) & 1 ? 0xFFFFFF : 0x000000;
    }
    // The rest is eight vertical bars: at width 80, x = 10 gives 10 * 8 / 80 = 1 and x = 79 gives
    // 7; the min caps the bar index and max(width, 1) keeps a zero width from dividing by zero.
    const std::uint32_t bar = std::min<std::uint32_t>(x * std::uint32_t(k_bars.size()) / std::max(width, 1u),
                                                      std::uint32_t(k_bars.size() - 1));
    return k_bars[bar];
}

std::vector<std::uint8_t> avi_build(const AviSpec& spec)
{
    // A zero rate, scale or size would divide by zero or give no frames, so these return an empty
    // file.
    if (spec.frames == 0 || spec.width == 0 || spec.height == 0 || spec.rate == 0 || spec.scale == 0)
        return {};
    const auto frames = video_chunks(spec);
    if (!frames) return {};
    const std::vector<std::vector<std::uint8_t>> sound = sound_chunks(spec);
    const std::string_view video_code = spec.video == AviVideo::Mjpeg ? "00dc" : "00db";

    std::vector<std::uint8_t> movi;
    put_fourcc(movi, "movi");
    std::vector<IndexEntry> index;
    std::uint32_t largest = 0, sound_bytes = 0;
    for (std::uint32_t n = 0; n < spec.frames; ++n) {
        // Recorded before the chunk is appended, so the offset is where its code starts, counted
        // from the movi code.
        index.push_back({video_code, std::uint32_t(movi.size()), std::uint32_t((*frames)[n].size())});
        put_chunk(movi, video_code, (*frames)[n]);
        largest = std::max(largest, std::uint32_t((*frames)[n].size()));
        if (sound[n].empty()) continue;
        index.push_back({"01wb", std::uint32_t(movi.size()), std::uint32_t(sound[n].size())});
        put_chunk(movi, "01wb", sound[n]);
        sound_bytes += std::uint32_t(sound[n].size());
    }

    // Headers are written after movi because they need the largest frame and the sound byte total.
    std::vector<std::uint8_t> header;
    put_chunk(header, "avih", main_header(spec, largest));
    const std::vector<std::uint8_t> video = video_list(spec, largest);
    header.insert(header.end(), video.begin(), video.end());
    if (spec.sound_rate) {
        const std::vector<std::uint8_t> track = sound_list(spec, sound_bytes);
        header.insert(header.end(), track.begin(), track.end());
    }
    std::vector<std::uint8_t> entries;
    for (const IndexEntry& entry : index) {
        put_fourcc(entries, entry.code);
        le_put_u32(entries, k_index_keyframe);
        le_put_u32(entries, entry.offset);
        le_put_u32(entries, entry.size);
    }

    std::vector<std::uint8_t> body;
    put_fourcc(body, "AVI ");
    put_list(body, "hdrl", header);
    // The movi list is written by hand since the buffer already begins with its type code; its
    // size is the whole buffer, as put_list's body plus four would count it.
    put_fourcc(body, "LIST");
    le_put_u32(body, std::uint32_t(movi.size()));
    body.insert(body.end(), movi.begin(), movi.end());
    put_chunk(body, "idx1", entries);
    std::vector<std::uint8_t> out;
    put_fourcc(out, "RIFF");
    le_put_u32(out, std::uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    // A nonzero truncate_to below the length cuts the file short; zero or a larger value keeps it
    // whole.
    if (spec.truncate_to && spec.truncate_to < out.size()) out.resize(spec.truncate_to);
    return out;
}

bool avi_write_file(const std::filesystem::path& path, const AviSpec& spec)
{
    const std::vector<std::uint8_t> bytes = avi_build(spec);
    // An empty build means an invalid spec or an encoder failure; no file is written then.
    return !bytes.empty() && tools_write_file(path, bytes);
}
