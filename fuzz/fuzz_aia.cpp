// A sprite image archive (".aia", packed by the target under its slot's name), loaded as the
// game loads it on first use, once with 32-bit textures and once with 16-bit ones (whose load
// converts the palettes). Every entry's frames are looked up at directions and frames in and past
// its counts, and every frame record is decoded into a texture of the canvas, as a character
// shows it.
#include "fuzz_archive.h"
#include "fuzz_device.h"
#include "gfx/ani_dat.h"
#include "lib/aia_writer.h"
#include "lowlv/d3d/d3d_core.h"

namespace {

constexpr int k_number = 7;

void look_up_frames(const AniImageSet& set)
{
    for (std::uint32_t e = 0; e < set.header->entry_count; ++e) {
        const AniImageEntry& entry = set.entries[e];
        for (std::uint32_t direction : {0u, entry.direction_count, entry.direction_count + 1, 0xFFFFFFFFu})
            for (std::uint32_t frame : {0u, entry.frames_per_direction, 0xFFFFFFFFu})
                if (ani_dat_frame_index(set, entry.key, direction, frame) >= set.header->frame_count)
                    std::abort();
    }
}

void show_frames(const AniImageSet& set)
{
    AniFrameTexture texture{};
    const HRESULT made = ani_texture_create(texture, set.header->canvas_width, set.header->canvas_height,
                                            set.header->scale, ani_texture_format());
    if (FAILED(made)) {
        fuzz_check_failure(made);
        return;
    }
    for (std::uint32_t i = 0; i < set.header->frame_count; ++i) {
        const AniFrame& frame = set.frames[i];
        if (ani_texture_upload_frame(texture, ani_dat_palette(set, frame.palette),
                                     ani_dat_frame_rle(set, frame), frame) != S_OK)
            std::abort();
    }
    ani_texture_release(texture);
}

const FuzzSetUp k_set_up{fuzz_install_work_block};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_device();
    fuzz_install_work_block();
    const std::string stored = aia_archive_path(k_number); // fuzz_packed_source appends ".z"
    const ArchiveSource file = fuzz_packed_source(stored.substr(0, stored.size() - 2), FuzzBytes(data, size));
    if (!fuzz_mount_archive(std::span(&file, 1))) std::abort();
    const bool device_32bit = g_tex_a8r8g8b8_ok;
    for (bool textures_32bit : {true, false}) {
        g_tex_a8r8g8b8_ok = textures_32bit;
        AniImageSet set;
        const HRESULT loaded = ani_dat_load_images(set, k_number);
        if (FAILED(loaded)) {
            fuzz_check_failure(loaded);
            continue;
        }
        look_up_frames(set);
        show_frames(set);
    }
    g_tex_a8r8g8b8_ok = device_32bit;
    if (g_work_block.owner) std::abort();
    vfs_close_all();
    return 0;
}
