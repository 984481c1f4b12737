/*
 * Builds the physics test world's collision as archive files and steps actors over it.
 * physics_mesh_record turns each PhysicsMesh into a model that names its sets A, B and C, plus one
 * packed collision file for each non-empty set. place_collision clears every object and hands the
 * records and files to the fixture's place_meshes, which mounts them and loads the meshes. SetUp
 * writes the scene list before reset_world, because the map-object file is written under the
 * current scene's path.
 */
#include "doubles/physics_world.h"

#include "game/g_tick.h"
#include "lib/packed_writer.h"
#include "lib/qmo_writer.h"

namespace {

constexpr const char* k_scene_path = "s_10\\s_1000\\";
constexpr const char* k_folder = "data\\map\\world\\";
// With no actors in the pool, the first actor physics_actor adds takes key 300 and the next takes
// 301, since the key adds the pool's count.
constexpr std::int32_t k_first_key = 300;

// Takes the triangles by value so their surface can be set before they join the mesh.
void append(std::vector<QcoTriangle>& to, std::vector<QcoTriangle> triangles, std::uint8_t surface)
{
    qco_set_surface(triangles, surface);
    to.insert(to.end(), triangles.begin(), triangles.end());
}

std::vector<QcoTriangle> rectangle(float x0, float x1, float y, float z0, float z1)
{
    return qco_quad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0});
}

std::vector<QcoTriangle> slope(const D3DXVECTOR3& low)
{
    return qco_ramp({low.x, low.y, low.z}, PHYSICS_SLOPE_LENGTH, PHYSICS_SLOPE_WIDTH, PHYSICS_SLOPE_HEIGHT);
}

ArchiveSource collision_file(const std::string& name, const std::vector<QcoTriangle>& triangles)
{
    return {k_folder + name + ".z", packed_build(qco_bytes(qco_image(triangles)))};
}

} // namespace

std::vector<QcoTriangle> physics_level(float x, float y, float z, float half)
{
    return rectangle(x - half, x + half, y, z - half, z + half);
}

std::vector<QcoTriangle> physics_map_triangles()
{
    constexpr float h = PHYSICS_FLOOR_HALF;
    std::vector<QcoTriangle> map;
    append(map, rectangle(-h, h, 0.0f, -h, h), PHYSICS_FLOOR_SURFACE);
    // The pit floor lies at y -5 and spans z -16 to -8, up to the floor's -z edge, with surface 0.
    append(map, rectangle(-h, h, PHYSICS_PIT_FLOOR, PHYSICS_PIT_FAR_Z, -h), 0);
    append(map,
           qco_quad({PHYSICS_WALL_X, 0.0f, 0.0f}, {PHYSICS_WALL_X, PHYSICS_WALL_TOP, 0.0f},
                    {PHYSICS_WALL_X, PHYSICS_WALL_TOP, h}, {PHYSICS_WALL_X, 0.0f, h}),
           0);
    constexpr float lo = PHYSICS_CEILING_MIN;
    constexpr float hi = PHYSICS_CEILING_MAX;
    constexpr float y = PHYSICS_CEILING_Y;
    append(map, qco_quad({lo, y, lo}, {hi, y, lo}, {hi, y, hi}, {lo, y, hi}), 0);
    append(map, slope(PHYSICS_RAMP_LOW), PHYSICS_RAMP_SURFACE);
    append(map, slope(PHYSICS_SLIPPERY_LOW), PHYSICS_SLIPPERY_SURFACE);
    return map;
}

std::vector<QcoTriangle> physics_platform_triangles()
{
    std::vector<QcoTriangle> top = physics_level(0.0f, 0.0f, 0.0f, PHYSICS_PLATFORM_HALF);
    qco_set_surface(top, PHYSICS_FLOOR_SURFACE);
    return top;
}

std::vector<QcoTriangle> physics_pool_triangles()
{
    return physics_level(PHYSICS_POOL_CENTRE.x, PHYSICS_POOL_SURFACE, PHYSICS_POOL_CENTRE.z,
                         PHYSICS_POOL_HALF);
}

void PhysicsWorldTest::SetUp()
{
    ScriptWorldTest::SetUp();
    const SceneListRecord scenes[] = {{.path = k_scene_path}};
    set_scenes(scenes, 0);
    reset_world();
}

void PhysicsWorldTest::reset_world()
{
    // This order fixes the mesh-list indices that platform() and pool() read: ground 0, platform
    // 1, pool 2. The pool has no triangles, so it gets no set C.
    const PhysicsMesh world[] = {
        {"ground", physics_map_triangles()},
        {"platform", physics_platform_triangles(), PHYSICS_PLATFORM_AT},
        {.name = "pool", .set_a = physics_pool_triangles(), .set_b = physics_pool_triangles()},
    };
    place_collision(world);
}

MapObjectDesc physics_mesh_record(const PhysicsMesh& mesh, std::vector<ArchiveSource>& files)
{
    const std::string model_path = k_folder + mesh.name + ".qmo";
    const std::string set_a = mesh.name + "_a";
    // An empty set names no file. For "pool" this gives pool_a and pool_b but no pool_c; for
    // "ground" it gives ground_a and ground_c from the same triangles, and no ground_b.
    const std::string set_b = mesh.set_b.empty() ? std::string() : mesh.name + "_b";
    const std::string set_c = mesh.triangles.empty() ? std::string() : mesh.name + "_c";
    // Bounds as large as the collision, so that no query culls the mesh by its model.
    QmoImage model = qmo_box(2.0f * PHYSICS_FLOOR_HALF);
    qmo_set_collision_names(model, set_a, set_b, set_c);
    files.push_back(world_model_file(model_path, model));
    files.push_back(collision_file(set_a, mesh.set_a.empty() ? mesh.triangles : mesh.set_a));
    if (!set_b.empty()) files.push_back(collision_file(set_b, mesh.set_b));
    if (!set_c.empty()) files.push_back(collision_file(set_c, mesh.triangles));
    return {.model_path = model_path,
            .position = {mesh.position.x, mesh.position.y, mesh.position.z},
            .name = mesh.name};
}

void PhysicsWorldTest::place_collision(std::span<const PhysicsMesh> meshes)
{
    // Every object goes first, so the new meshes start the mesh list at index 0.
    obj_destroy_all();
    std::vector<MapObjectDesc> records;
    std::vector<ArchiveSource> models;
    for (const PhysicsMesh& mesh : meshes)
        records.push_back(physics_mesh_record(mesh, models));
    place_meshes(std::move(records), std::move(models));
}

GoMesh& PhysicsWorldTest::mesh(std::int32_t index)
{
    // Nothing checks the bounds, so index must be below g_pool_mesh.count.
    return *static_cast<GoMesh*>(g_pool_mesh.active[index]);
}

GoActor& PhysicsWorldTest::physics_actor(std::int32_t cast, const D3DXVECTOR3& at, bool player)
{
    return add_actor(
        {.key = k_first_key + g_pool_actor.count, .cast = cast, .position = at, .player = player});
}

void PhysicsWorldTest::run_physics(GoActor& actor, int ticks)
{
    // With a whole tick at frame step 1, each call is one full tick of physics.
    g_whole_tick = 1;
    g_frame_step = 1.0f;
    for (int i = 0; i < ticks; ++i)
        actor_physics_step(actor);
}

void PhysicsWorldTest::ride(GoActor& actor, int ticks)
{
    g_whole_tick = 1;
    g_frame_step = 1.0f;
    for (int i = 0; i < ticks; ++i) {
        // Every mesh's mover runs before the actor's step, so the actor meets the platform where
        // this tick left it.
        for (std::int32_t m = 0; m < g_pool_mesh.count; ++m)
            game_step_mesh_move(mesh(m));
        actor_physics_step(actor);
    }
}

D3DXVECTOR3 PhysicsWorldTest::velocity(const GoActor& actor)
{
    return go_velocity(actor);
}

void PhysicsWorldTest::set_velocity(GoActor& actor, const D3DXVECTOR3& velocity)
{
    go_set_velocity(actor, velocity);
}
