// A sky file (".sbx", packed by the target) named by a sky object of the fuzz room's map, whose
// folder holds the six faces: the sky is loaded as the map's loader makes it, then updated on a
// whole, drawn tick and drawn with its two cloud layers, and drawn again as the six faces of a
// box, as the sky command sets them.
#include "fuzz_world.h"
#include "game/g_scene_map.h"
#include "lib/packed_writer.h"
#include "lib/sky_writer.h"
#include "object/go_skybox.h"

#include <cstring>

namespace {

MapObjectRecord sky_record()
{
    MapObjectRecord record{};
    std::strcpy(record.model_path, FUZZ_WORLD_SKY_OBJECT);
    record.kind = 2;
    return record;
}

void update_and_draw(GoSkyBox& sky)
{
    g_whole_tick = g_draw_frame = 1;
    if (g_d3d_device->BeginScene() != D3D_OK) std::abort();
    sky.Update();
    sky.SetLayers(SKYBOX_LAYERS, 1, SKYBOX_DEFAULT_SPEEDS);
    sky.Draw();
    g_d3d_device->EndScene();
}

class SkyWorld : public FuzzWorld {
public:
    void Run(FuzzBytes bytes)
    {
        std::vector<ArchiveSource> files = fuzz_world_sky_faces();
        files.push_back({sky_file_path(FUZZ_WORLD_SKY_OBJECT) + ".z", packed_build(bytes)});
        Open(std::move(files));
        fuzz_guard([] {
            GoSkyBox* sky = obj_create<GoSkyBox>(g_pool_skybox);
            if (!sky) std::abort();
            try {
                sky->Load(sky_record());
            } catch (...) {
                sky->DeletingDestructor();
                throw;
            }
            update_and_draw(*sky);
        });
        Close();
    }
};

const FuzzSetUp g_set_up{fuzz_prepare_room<SkyWorld>};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_room<SkyWorld>().Run(FuzzBytes(data, size));
    return 0;
}
