// A music piece: the first two bytes choose its channels and length, the rest are its comments,
// one per line, the loop tags among them. The piece is encoded by the tools' writer (the Ogg
// container and the Vorbis setup are the system decoder's to check, see fuzz/known/), then the
// stream opens it, reads its loop points and plays it through many refills on the loopback
// device, across its loop seam.
#include "fuzz_audio.h"
#include "fuzz_common.h"
#include "lib/archive_writer.h"
#include "lib/ogg_writer.h"
#include "lib/wav_writer.h"
#include "lowlv/audio/audioss_ogg.h"

#include <string>
#include <vector>

namespace {

constexpr int k_passes = 60;
constexpr long k_rate = 22050;

OggSource piece_of(FuzzBytes input)
{
    OggSource piece;
    piece.channels = input.size() > 0 ? 1 + input[0] % 2 : 2;
    piece.rate = k_rate;
    const std::uint32_t frames = 4096 + (input.size() > 1 ? input[1] % 16 : 0) * 2048u;
    piece.samples =
        wav_tone(WavFormat{static_cast<std::uint16_t>(piece.channels), k_rate, 16}, frames, 330.0);
    const std::string text(input.begin() + std::min<std::size_t>(input.size(), 2), input.end());
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        if (!line.empty() && line.find('\0') == std::string::npos) piece.comments.push_back(line);
        at = end + 1;
    }
    return piece;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_start_audio();
    const std::filesystem::path& folder = fuzz_fresh_folder();
    if (!ogg_write_file(folder / "fuzz.ogg", piece_of(FuzzBytes(data, size)))) std::abort();

    SoundStream_OggVorbis stream(g_ds);
    if (!stream.Open((fuzz_windows_folder(folder) + "fuzz.ogg").c_str(), DSBCAPS_CTRLVOLUME)) std::abort();
    stream.Play(true);
    for (int pass = 0; pass < k_passes && stream.IsPlaying(); ++pass) {
        dsound_seam_advance_ms(AUDIO_THREAD_PERIOD_MS);
        stream.Update();
        if (stream.LoopEnd() > stream.LoopStart() && stream.DecodePosition() > stream.LoopEnd())
            std::abort(); // a looping piece never decodes past its loop end
    }
    stream.Stop();
    stream.Close();
    return 0;
}
