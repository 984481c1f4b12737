// The map files of a scene: the first byte chooses which of the seven kinds (".sob", ".sef",
// ".sfo", ".scm", ".sen", ".sct", ".sbe") the rest of the bytes are, packed by the target into the
// fuzz room's scene folder. The file is opened and checked as the loaders open it, then loaded by
// the loader of its script command (40-46) into the room, whose models, sky, effects, scenes and
// casts its records may name, and the world ticks over what was loaded. The room goes after each
// input.
#include "fuzz_world.h"
#include "game/g_scene_map.h"
#include "lib/map_writer.h"
#include "lib/packed_writer.h"
#include "lib/sky_writer.h"
#include "scenegraph/data_file.h"

#include <array>

namespace {

constexpr const char* k_stem = "fuzz";
constexpr int k_ticks = 8;

struct MapKind {
    const char* extension;
    std::uint32_t magic;
    std::uint32_t record_size;
    HRESULT (*load)(const char* stem);
};

constexpr std::array<MapKind, 7> k_kinds = {{
    {MAP_EXT_OBJECTS, map_magic("SOB"), sizeof(MapObjectRecord), &scene_load_objects},
    {MAP_EXT_EFFECTS, map_magic("SEF"), sizeof(MapEffectRecord), &scene_load_effects},
    {MAP_EXT_FOG, map_magic("SFO"), sizeof(MapFogRecord), &scene_load_fog},
    {MAP_EXT_CAMERAS, map_magic("SCM"), sizeof(MapCameraRecord), &scene_load_cameras},
    {MAP_EXT_EXITS, map_magic("SEN"), sizeof(MapExitRecord), &scene_load_exits},
    {MAP_EXT_CAST, map_magic("SCT"), sizeof(MapCastRecord), &scene_load_cast},
    {MAP_EXT_SBE, map_magic("SBZ"), sizeof(MapSbzRecord), &scene_load_sbe},
}};

// The models and the sky a ".sob" may name, beside the room's own box.
std::vector<ArchiveSource> map_models()
{
    std::vector<ArchiveSource> files = fuzz_world_sky_faces();
    SkyFile sky;
    sky.textures = {FUZZ_WORLD_SKY_FACES[0], FUZZ_WORLD_SKY_FACES[1], "", "absent.dds"};
    files.push_back(sky_archive_file(sky_file_path(FUZZ_WORLD_SKY_OBJECT), sky));
    files.push_back(world_model_file(MAP_SAVE_POINT_MODEL, qmo_box(0.5f)));
    return files;
}

class MapWorld : public FuzzWorld {
public:
    void Run(const MapKind& kind, FuzzBytes bytes)
    {
        const std::string scene = FUZZ_WORLD_SCENE_PATH;
        std::vector<ArchiveSource> files = map_models();
        files.push_back(map_file(scene, k_stem, kind.extension, bytes));
        Open(std::move(files));
        fuzz_guard([&] {
            DataFile file;
            MapFileHeader header;
            const std::string path = map_file_path(scene, k_stem, kind.extension);
            const std::span<const std::uint8_t> records =
                scene_open_map_file(file, path.c_str(), header, kind.magic, kind.record_size, false);
            if (records.size() != std::size_t{header.count} * kind.record_size) std::abort();
        });
        fuzz_guard([&] {
            const HRESULT loaded = kind.load(k_stem);
            if (FAILED(loaded)) fuzz_check_failure(loaded);
            Ticks(k_ticks);
        });
        Close();
    }
};

const FuzzSetUp g_set_up{fuzz_prepare_room<MapWorld>};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    fuzz_room<MapWorld>().Run(k_kinds[data[0] % k_kinds.size()], FuzzBytes(data + 1, size - 1));
    return 0;
}
