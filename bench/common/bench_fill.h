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

// The game's walk of one pool: an object made in the walk waits, a dead one is skipped.
void bench_walk(const MemPoolDesc& pool);
// The walk of the pool's objects of one subtype alone.
void bench_walk_subtype(GoXxSubtype subtype);
