// A WAV effect: parsed, then loaded into a sound group from the archive as the sound table asks,
// played once on the loopback device and rendered.
#include "fuzz_archive.h"
#include "fuzz_audio.h"
#include "lowlv/audio/audio_sound.h"

namespace {

SoundGroupDef effect_def(std::uint32_t voices, std::uint32_t buffer_flags)
{
    SoundGroupDef def{};
    def.buffer_flags = buffer_flags;
    def.voice_count = voices;
    def.min_play_ms = 100;
    std::strncpy(def.wav_path, "data\\se\\fuzz.wav", sizeof def.wav_path - 1);
    def.min_distance = 2.0f;
    def.max_distance = 50.0f;
    return def;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_start_audio();
    WAVEFORMATEX format{};
    std::uint32_t offset = 0, length = 0;
    if (wav_parse(FuzzBytes(data, size), format, offset, length) && std::size_t{offset} + length > size)
        std::abort(); // an accepted data chunk must lie inside the file

    const ArchiveSource file{"data\\se\\fuzz.wav", std::vector<std::uint8_t>(data, data + size)};
    if (!fuzz_mount_archive(std::span(&file, 1))) std::abort();
    for (std::uint32_t buffer_flags : {SOUND_BUFFER_PLAIN, SOUND_BUFFER_3D}) {
        SoundGroup& group = *audio_group(0);
        const HRESULT result = audio_group_load(group, g_ds, effect_def(2, buffer_flags));
        if (FAILED(result)) {
            fuzz_check_failure(result);
            if (group.voices) std::abort(); // a failed load leaves the group without voices
            continue;
        }
        const D3DVECTOR position{1.0f, 0.0f, 2.0f};
        audio_group_play(group, false, 1024, buffer_flags == SOUND_BUFFER_3D ? &position : nullptr);
        audio_group_update(group);
        dsound_seam_render(512);
        audio_group_free(group);
    }
    vfs_close_all();
    return 0;
}
