// DirectSound and the audio manager on the loopback device, started once per process without
// the audio thread: the sound targets run the thread's passes themselves and render the output.
#pragma once

#include "fuzz_common.h"
#include "lowlv/audio/audio_dsound.h"
#include "lowlv/audio/audio_mgr.h"
#include "platform/impl/dsound_seams.h"
#include "platform/impl/test_seams.h"

#include <cstdlib>
#include <cstring>
#include <string>

// The music folder is the given one (it ends with its separator).
inline void fuzz_start_audio(const std::string& music_folder = {})
{
    static bool started = [&] {
        dsound_seam_reset();
        dsound_seam_use_loopback(true);
        seam_set_clock([] { return dsound_seam_clock_ms(); });
        AudioParams params;
        params.window = reinterpret_cast<HWND>(std::uintptr_t{0x10});
        params.use_wu_vorbis = 0;
        std::strncpy(params.music_dir, music_folder.c_str(), sizeof params.music_dir - 1);
        if (DSound::Initialize(params) != S_OK || AudioMgr::Initialize(params, 0) != S_OK) std::abort();
        audio_thread_stop(INFINITE);
        return true;
    }();
    (void)started;
}
inline const FuzzSetUp g_fuzz_audio_set_up{[] { fuzz_start_audio(); }};
