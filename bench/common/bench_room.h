// The rooms of the world and actor benchmarks: the demo room's collision as one map mesh at the
// identity, alone or with 320 props (the dense room), half of them built in place (identity) and
// half placed by a turned, scaled and moved matrix, in clumps of four between the actors' places;
// with the 80 places and 4,096 seeded sample points inside the room and short moves from them.
// The caller owns the object pools and the collision work list.
#pragma once

#include "object/go_mesh.h"
#include "object/obj_pools.h"
#include "scenegraph/model.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

constexpr std::size_t BENCH_ROOM_SAMPLES = 4096;
constexpr int BENCH_ROOM_PLACES = 80;

// Place i of the actors' grid on the floor (y 0): ten columns 2.2 apart across, eight rows 2.8
// apart; in the dense room every place is free ground for a body of radius 0.45.
D3DXVECTOR3 bench_room_place(int i);

// Capacities of the pools a benchmark's world is made with, in place of the game's (0 keeps the
// game's): a larger crowd or particle pool than a scene holds, for the frame's growth.
struct BenchPoolSizes {
    std::int32_t actors = 0;
    std::int32_t particles = 0;
    std::int32_t effects = 0;
};
// The sizes the pools are made with while it lives, the ones before put back after.
class BenchPoolSizing {
public:
    explicit BenchPoolSizing(const BenchPoolSizes& sizes);
    ~BenchPoolSizing();
    BenchPoolSizing(const BenchPoolSizing&) = delete;
    BenchPoolSizing& operator=(const BenchPoolSizing&) = delete;

private:
    BenchPoolSizes m_saved;
};

// The object pools (at the sizes in force) and the collision work list for the life of a
// benchmark's world; every object is destroyed with them.
struct BenchPools {
    BenchPools();
    ~BenchPools();
    BenchPools(const BenchPools&) = delete;
    BenchPools& operator=(const BenchPools&) = delete;
};

// Kills every object of the game-object pools and sweeps them away, with what they alone held.
void bench_kill_all(std::initializer_list<const MemPoolDesc*> pools);

class BenchRoom {
public:
    // The collision goes into each named set ("AC", "ABC"). Without the room only the props stand,
    // for a fight whose own copy of the room stands where the room's walls would cross it.
    BenchRoom(bool props, std::string_view sets = "AC", bool room = true);
    // Takes the props' shared bounds back from their meshes; the meshes stay in the pool.
    ~BenchRoom();
    BenchRoom(const BenchRoom&) = delete;
    BenchRoom& operator=(const BenchRoom&) = delete;

    // A mesh of the collision image placed at the position with a yaw and a scale; an identity
    // placement keeps the identity matrix (the geometry is in world space). Null when the pool is full.
    GoMesh* add_mesh(const std::vector<std::uint8_t>& collision, const D3DXVECTOR3& at, float yaw,
                     float scale);
    // A copy of the room's collision (no props) with its middle moved to the point and scaled, never
    // culled: a fight set at its own coordinates stands on it. Null when the pool is full.
    GoMesh* add_room_copy(const D3DXVECTOR3& at, float scale);
    // A level square of water of half side `half` round the centre at its height, in set B alone so
    // that bodies walk into it, never culled. Null when the pool is full.
    GoMesh* add_pool(const D3DXVECTOR3& centre, float half);

    const D3DXVECTOR3& point(std::size_t i) const { return m_points[i % BENCH_ROOM_SAMPLES]; }
    // A tick's move: up to 0.3 on each axis, a little downward on the whole.
    const D3DXVECTOR3& step(std::size_t i) const { return m_steps[i % BENCH_ROOM_SAMPLES]; }
    const std::vector<D3DXVECTOR3>& props() const { return m_props; }

private:
    GoMesh* place_mesh(const std::vector<std::uint8_t>& collision, std::string_view sets,
                       const D3DXVECTOR3& at, float yaw, float scale);

    Model m_bounds{}; // the props' culling radius
    std::string m_sets;
    std::vector<D3DXVECTOR3> m_props;
    std::vector<D3DXVECTOR3> m_points;
    std::vector<D3DXVECTOR3> m_steps;
};
