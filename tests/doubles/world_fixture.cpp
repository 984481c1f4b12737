/*
 * Helpers the world fixture builds its archive and actors with: model and map-object files packed
 * as the game reads them, the full archive list in which a test's files take precedence, and actor
 * creation.
 */
#include "doubles/world_fixture.h"

#include "demo_files.h"
#include "lib/demo_writer.h"
#include "lib/packed_writer.h"
#include "lib/qco_writer.h"
#include "lowlv/d3d/d3d_shader.h"
#include "object/actor/go_actor.h"

#include <algorithm>

namespace {

constexpr std::int32_t WORLD_ACTOR_KIND = 1;

} // namespace

ArchiveSource world_model_file(const std::string& path, const QmoImage& image)
{
    return {path + ".z", packed_build(qmo_bytes(image))};
}

std::vector<ArchiveSource> world_map_mesh_files(std::vector<MapObjectDesc> records)
{
    for (MapObjectDesc& record : records)
        if (record.model_path.empty()) record.model_path = WORLD_MESH_MODEL;
    // This reads the current scene's path, so set_scenes must run first.
    MapSet map{.scene_path = scn_data_scene(g_play_state.scene_id).path, .stem = WORLD_MAP_STEM};
    map.objects = std::move(records);
    std::vector<ArchiveSource> files;
    map_set_archive_files(map, files);
    return files;
}

std::vector<const ArchiveSource*> world_archive_files(std::span<const ArchiveSource> test_files,
                                                      std::span<const ArchiveSource* const> shared_files)
{
    // The shaders and the actors' files are made once: every mount writes the same ones.
    static const std::vector<ArchiveSource> shaders = cached_demo_shader_files();
    static const std::vector<ArchiveSource> actor_files = actor_test_files();
    // The returned pointers point into test_files and shared_files, so both must outlive the list.
    std::vector<const ArchiveSource*> files;
    for (const ArchiveSource& shader : shaders)
        files.push_back(&shader);
    // Matches by path only. A test file with the same path drops the actor or shared file, and the
    // test's own copy is added last.
    const auto test_has = [&](const ArchiveSource& other) {
        return std::ranges::any_of(test_files, [&](const ArchiveSource& file) { return file.path == other.path; });
    };
    for (const ArchiveSource& actor_file : actor_files)
        if (!test_has(actor_file)) files.push_back(&actor_file);
    for (const ArchiveSource* shared : shared_files)
        if (!test_has(*shared)) files.push_back(shared);
    for (const ArchiveSource& file : test_files)
        files.push_back(&file);
    return files;
}

GoActor& world_add_actor(const WorldActor& desc)
{
    GoActor* actor = obj_create<GoActor>(g_pool_actor);
    EXPECT_NE(actor, nullptr);
    // Every actor set up here gets kind 1; spawn type, script set and cast come from desc.
    actor_setup(*actor, desc.key, WORLD_ACTOR_KIND, desc.spawn_type, desc.script_set, desc.cast);
    actor_set_position(desc.position, *actor, 0.0f);
    if (desc.player) g_player = g_camera_focus = actor;
    return *actor;
}
