// A compiled animation script set (".aso", packed by the target as set 10) beside a valid image
// archive 20: loaded through the file loader, then bound as a character binds it, every action
// (the first 16) started and stepped for some ticks without an owner, its duration evaluated and
// its frame decoded. A script that never ends is no finding: the interpreter stops it with its
// error, as it stops a runaway Step.
#include "fuzz_archive.h"
#include "fuzz_device.h"
#include "game/g_play_state.h"
#include "gfx/ani_dat.h"
#include "gfx/ani_script.h"
#include "lib/aia_writer.h"
#include "lowlv/d3d/d3d_core.h"
#include "lowlv/d3d/renderer_frame.h"

namespace {

constexpr int k_set = 10;
constexpr const char* k_set_path = "data\\ani\\c_010.aso";
constexpr int k_images = 20;
constexpr std::uint32_t k_actions_run = 16;
constexpr int k_ticks = 24;

const std::vector<std::uint8_t>& image_archive()
{
    static const std::vector<std::uint8_t> packed = [] {
        AiaFrame frame;
        frame.pixels = {0, 0xFF102030, 0xFF405060, 0};
        AiaArchive archive{2, 2, 1.0f, false, {}};
        archive.entries.push_back(AiaEntry{0, 2, 2, {frame, frame, frame, frame}});
        archive.entries.push_back(AiaEntry{1, 1, 1, {frame}});
        return aia_packed(archive);
    }();
    return packed;
}

void run_actions(AniScript& script)
{
    const AniScriptSet& set = *script.set;
    const std::uint32_t count = std::min(set.header->action_count, k_actions_run);
    for (std::uint32_t a = 0; a < count; ++a) {
        fuzz_guard([&] {
            script.SetAction(set.actions[a].id);
            for (int tick = 0; tick < k_ticks; ++tick) {
                script.Step(nullptr);
                script.UpdateTextures();
            }
        });
        fuzz_guard([&] { script.EvalDuration(); });
    }
}

const FuzzSetUp k_set_up{[] {
    fuzz_install_work_block();
    image_archive();
}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_device();
    fuzz_install_work_block();
    const ArchiveSource files[] = {fuzz_packed_source(k_set_path, FuzzBytes(data, size)),
                                   {aia_archive_path(k_images), image_archive()}};
    if (!fuzz_mount_archive(files)) std::abort();
    g_camera_heading = 0.0f;

    AniScriptSet slot;
    const HRESULT loaded = ani_dat_load_script_file(k_set_path, slot);
    if (FAILED(loaded)) fuzz_check_failure(loaded);

    AniScript script{};
    fuzz_guard([&] {
        const HRESULT bound = script.Bind(k_set);
        if (FAILED(bound)) {
            fuzz_check_failure(bound);
            return;
        }
        run_actions(script);
    });
    script.ReleaseTextures();
    ani_dat_release_script_sets();
    ani_dat_release_all_images();
    g_play_state = {};
    if (g_work_block.owner) std::abort();
    vfs_close_all();
    return 0;
}
