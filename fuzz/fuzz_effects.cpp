// The effect data: the first byte chooses which of the four list files or the demo's ".ef2" files
// the rest of the bytes are (packed by the target); the others are the demo's. The lists and
// effect files are loaded as the game's start loads them, with their textures and meshes, then
// every loaded id (the first few) is started in the fuzz room and the world ticks and draws its
// particles and their children. A list's fault is its fatal list error; an ".ef2" whose counts
// need more than the file holds leaves its id empty.
#include "fuzz_world.h"
#include "game/g_image_table.h"
#include "gfx/go_effect.h"
#include "lib/effect_writer.h"
#include "lib/packed_writer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int k_ticks = 30;
constexpr int k_spawned_max = 6;

// The demo's effect data as the archive holds it, with file `chosen` made of the bytes: 0-3 the
// texture, mesh and two effect lists, then the ".ef2" files in the data set's order.
const EftDataSet& demo_data()
{
    static const EftDataSet data = demo_effect_data();
    return data;
}

const std::vector<ArchiveSource>& demo_files()
{
    static const std::vector<ArchiveSource> files = demo_effect_files();
    return files;
}

const FuzzSetUp k_set_up{[] {
    demo_data();
    demo_files();
}};

std::vector<ArchiveSource> effect_files(std::size_t chosen, FuzzBytes bytes)
{
    std::vector<std::string> paths = {eft_path("efttex.dat.z"), eft_path("eftmesh.dat.z"),
                                      eft_path("eftlist.dat.z"), eft_path("eftlist2.dat.z")};
    for (const auto& [name, file] : demo_data().files)
        paths.push_back(eft_ef2_path(name));
    const std::string& fuzzed = paths[chosen % paths.size()];
    std::vector<ArchiveSource> files = demo_files();
    for (ArchiveSource& file : files)
        if (file.path == fuzzed) file.bytes = packed_build(bytes);
    return files;
}

// What the loader promises the particles: every table they index is bounded.
void check_loaded_entries()
{
    for (const EffectListEntry& entry : g_effect_list) {
        const std::size_t emitters = entry.defs.size();
        if (entry.states.size() != emitters) std::abort();
        for (const EffectStart& start : entry.starts)
            if (start.emitter < 0 || static_cast<std::size_t>(start.emitter) >= emitters) std::abort();
        for (const EffectEmitterDef& def : entry.defs) {
            if (def.frame_count < 0 || def.frame_count > EFFECT_FRAMES) std::abort();
            if (def.ring_segments < 0 || def.ring_segments > EFFECT_RING_SEGMENTS_MAX) std::abort();
            for (std::int8_t child : def.children)
                if (child != EFFECT_NO_CHILD && (child < 0 || static_cast<std::size_t>(child) >= emitters))
                    std::abort();
            for (const EffectCurve& curve : def.curves)
                if (curve.key_count < 1 || curve.key_count > EFFECT_CURVE_KEYS) std::abort();
        }
    }
}

void start_loaded_effects()
{
    int spawned = 0;
    for (std::size_t id = 0; id < g_effect_list.size() && spawned < k_spawned_max; ++id) {
        if (g_effect_list[id].defs.empty()) continue;
        const D3DXVECTOR3 at(static_cast<float>(spawned) - 2.0f, 0.5f, 3.0f);
        eft_spawn(static_cast<std::int32_t>(id), at, D3DXVECTOR3(0.0f, 0.3f * spawned, 0.0f),
                  D3DXVECTOR3(1.0f, 1.0f, 1.0f), spawned == 1, spawned % 2, nullptr, 1.0f, 1.0f, 0, 0,
                  ATTACK_ELEMENT_NONE);
        ++spawned;
    }
}

// The image table's effect names and the effect meshes are the game's globals: cleared for the
// next input.
void release_effect_data()
{
    hud_release_textures();
    eft_release_meshes();
    std::memset(g_texture_names, 0, sizeof g_texture_names);
    std::memset(g_effect_mesh_names, 0, sizeof g_effect_mesh_names);
    eft_free_list();
}

class EffectWorld : public FuzzWorld {
public:
    void Run(std::size_t chosen, FuzzBytes bytes)
    {
        Open(effect_files(chosen, bytes));
        eft_free_list();
        fuzz_guard([&] {
            eft_load_textures();
            hud_load_textures();
            eft_load_meshes();
            eft_load_list();
            check_loaded_entries();
            start_loaded_effects();
            Ticks(k_ticks);
        });
        obj_destroy_all();
        release_effect_data();
        Close();
    }
};

const FuzzSetUp g_set_up{fuzz_prepare_room<EffectWorld>};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    fuzz_room<EffectWorld>().Run(data[0], FuzzBytes(data + 1, size - 1));
    return 0;
}
