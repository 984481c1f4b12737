// A small collision world for actors, loaded as a scene's map loads its meshes: a floor with open
// edges (nothing below beyond them) and a pit 5 below, a wall, a low ceiling, a ramp and a
// slippery slope in the map mesh, a platform mesh that a test moves or spins as the tick does,
// and a pool of water, whose set B makes the scene's water mode 1. Actors are set up on it and stepped by
// their physics step alone.
#pragma once

#include "doubles/world_fixture.h"
#include "lib/qco_writer.h"
#include "object/actor/go_actor.h"
#include "object/go_mesh.h"

#include <span>
#include <string>
#include <vector>

// The map's floor: y 0 over x and z in -8..8, surface 1, edges open on every side but the pit's.
constexpr float PHYSICS_FLOOR_HALF = 8.0f;
constexpr std::uint8_t PHYSICS_FLOOR_SURFACE = 1;
// The pit beyond the floor's -z edge: its floor 5 below, z -16..-8.
constexpr float PHYSICS_PIT_FLOOR = -5.0f;
constexpr float PHYSICS_PIT_FAR_Z = -16.0f;
// The wall: the plane x = -6 from the floor up to 4, z 0..8, facing +x.
constexpr float PHYSICS_WALL_X = -6.0f;
constexpr float PHYSICS_WALL_TOP = 4.0f;
// The low ceiling: y 2 over x and z in 2..6, facing down.
constexpr float PHYSICS_CEILING_Y = 2.0f;
constexpr float PHYSICS_CEILING_MIN = 2.0f;
constexpr float PHYSICS_CEILING_MAX = 6.0f;
// Two slopes rising 2 along +x over 4, 2 deep along +z: the ramp (surface 6) from x 2 and the
// slippery slope (surface 10) from x -6, both at z -6..-4.
constexpr float PHYSICS_SLOPE_LENGTH = 4.0f;
constexpr float PHYSICS_SLOPE_HEIGHT = 2.0f;
constexpr float PHYSICS_SLOPE_WIDTH = 2.0f;
inline const D3DXVECTOR3 PHYSICS_RAMP_LOW{2.0f, 0.0f, -6.0f};
inline const D3DXVECTOR3 PHYSICS_SLIPPERY_LOW{-6.0f, 0.0f, -6.0f};
constexpr std::uint8_t PHYSICS_RAMP_SURFACE = 6;
constexpr std::uint8_t PHYSICS_SLIPPERY_SURFACE = 10;
// The platform: a level square of 3 x 3 at its mesh's position, (0, 1, 4) as placed.
inline const D3DXVECTOR3 PHYSICS_PLATFORM_AT{0.0f, 1.0f, 4.0f};
constexpr float PHYSICS_PLATFORM_HALF = 1.5f;

// The pool: a level water surface (set B) of 3 x 3 at y 1 over the floor, round (5, -1.5), and
// no set C, so that actors walk into it.
inline const D3DXVECTOR3 PHYSICS_POOL_CENTRE{5.0f, 0.0f, -1.5f};
constexpr float PHYSICS_POOL_HALF = 1.5f;
constexpr float PHYSICS_POOL_SURFACE = 1.0f;

// A map mesh of its own collision at a position: set C (none when empty), set A the same
// triangles unless given apart, and set B when given.
struct PhysicsMesh {
    std::string name{};
    std::vector<QcoTriangle> triangles{};
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    std::vector<QcoTriangle> set_a{};
    std::vector<QcoTriangle> set_b{};
};

// The map-object record of the mesh, its model and collision files added to `files`.
MapObjectDesc physics_mesh_record(const PhysicsMesh& mesh, std::vector<ArchiveSource>& files);

// A level square of half size `half` round (x, z) at height y, facing up, two triangles.
std::vector<QcoTriangle> physics_level(float x, float y, float z, float half);
// The map mesh's triangles and the platform's, as the world places them.
std::vector<QcoTriangle> physics_map_triangles();
std::vector<QcoTriangle> physics_platform_triangles();
std::vector<QcoTriangle> physics_pool_triangles();

class PhysicsWorldTest : public ScriptWorldTest {
protected:
    void SetUp() override;

    // The meshes in place of the world's, in this order in the mesh list.
    void place_collision(std::span<const PhysicsMesh> meshes);
    // The world's own meshes again, every other object gone.
    void reset_world();
    static GoMesh& mesh(std::int32_t index);
    static GoMesh& platform() { return mesh(1); }
    static GoMesh& pool() { return mesh(2); }

    // An actor of the cast placed at the point (set up as kind 1, or as the player).
    static GoActor& physics_actor(std::int32_t cast, const D3DXVECTOR3& at, bool player = false);
    // Whole ticks of the actor's physics step alone.
    static void run_physics(GoActor& actor, int ticks = 1);
    // Whole ticks of the meshes' mover, then of the actor's physics, as the tick orders them.
    static void ride(GoActor& actor, int ticks);
    static D3DXVECTOR3 velocity(const GoActor& actor);
    static void set_velocity(GoActor& actor, const D3DXVECTOR3& velocity);
};
