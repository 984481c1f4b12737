// Full pools for the frame benchmarks: the effects and particles of a busy scene, and the
// multi-purpose objects by a table of subtypes. The caller owns the object pools, the device and
// the map meshes the fills need (a floor for the effects' ground lights, the room's collision for
// the decals and sparks).
#pragma once

#include "object/obj_pools.h"
#include "object/xx/go_xx.h"
#include "scenegraph/model.h"

#include <cstdint>
#include <span>

// The effects' files, their one texture and effect mesh, for the life of a benchmark's scene.
class BenchEffects {
public:
    BenchEffects();
    ~BenchEffects();
    BenchEffects(const BenchEffects&) = delete;
    BenchEffects& operator=(const BenchEffects&) = delete;

    // Torches (camera-facing, culled, with a ground light and sparks as children, a quarter of them
    // out of view), turning rings, animated effect meshes and dark spots on a grid over the floor.
    void populate();
    // Short-lived plain quads until the particle pool is full, as a busy scene keeps it.
    void fill();

private:
    IDirect3DTexture8* m_texture = nullptr;
    Model m_mesh{};
    std::uint32_t m_spawned = 0;
};

// `count` objects of the subtype; sprite particles (dust rings) fill the pool's remainder.
struct BenchGoxxRow {
    GoXxSubtype subtype;
    std::int32_t count;
};

// Tops the multi-purpose objects up to the rows' counts, and the pool up to its capacity with
// sprite particles: burst particles, streak sparks that probe the floor they fall on, and lasting
// decals on the ground under the actors' places (floor, ramp and ledge), sized so that all of
// them fit their batches every frame; the event scripts' weather, paths, ripple emitters, lens
// flares and glow sprites; pick-ups without expiry, every second one thrown, the others at rest.
// Other subtypes' rows are their issues' to add.
void bench_goxx_fill(std::span<const BenchGoxxRow> rows);

// The frame benchmarks' mix of a busy scene: every subtype's share of a full pool of 512, sprite
// particles filling the rest.
inline constexpr BenchGoxxRow BENCH_GOXX_MIX[] = {
    {GOXX_BURST_PARTICLE, 72}, {GOXX_STREAK_SPARK, 80}, {GOXX_GROUND_DECAL, 120},  {GOXX_SCRIPT_EFFECT, 1},
    {GOXX_SCRIPT_FOG, 1},      {GOXX_SCRIPT_MOTES, 1},  {GOXX_MOVER, 8},           {GOXX_RIPPLE_LINE, 1},
    {GOXX_RIPPLE_FIELD, 1},    {GOXX_LENS_FLARE, 2},    {GOXX_GLOW_SPRITE, 4},     {GOXX_EMITTER, 8},
    {GOXX_HIT_CHAIN, 8},       {GOXX_ACTOR_LIGHT, 1},   {GOXX_EVENT_TASK, 2},      {GOXX_FLOOR_SHADOW, 4},
    {GOXX_MIRROR_FLOOR, 1},    {GOXX_MESH_GHOST, 16},   {GOXX_AIR_TRAIL, 2},       {GOXX_NODE_TRAIL, 1},
    {GOXX_POINT_LIGHT, 4},     {GOXX_PICTURE, 2},       {GOXX_PICTURE_OVERLAY, 1}, {GOXX_SAVE_POINT, 1},
    {GOXX_FALLING_BLOB, 4},    {GOXX_ITEM_DROP, 48},
};

// The game's walk of one pool: an object made in the walk waits, a dead one is skipped.
void bench_walk(const MemPoolDesc& pool);
// The walk of the pool's objects of one subtype alone.
void bench_walk_subtype(GoXxSubtype subtype);
