// Full pools for the frame benchmarks: the effects and particles of a busy scene, and the
// multi-purpose objects by a table of subtypes. The caller owns the object pools, the device and
// the map meshes the fills need (a floor for the effects' ground lights, the room's collision for
// the decals and sparks).
#pragma once

#include "core/sys.h"
#include "lib/archive_writer.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"
#include "scenegraph/model.h"
#include "scenegraph/render_target.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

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
    // The shots' body under the id as well, so that shots of that body fly: burning without end
    // (its shot lives until it strikes), or burnt out after `life` ticks as the game's burn out
    // with their effect time, its shot with it.
    void add_shot_body(std::int32_t id, std::int32_t life = 0);

private:
    IDirect3DTexture8* m_texture = nullptr;
    Model m_mesh{};
    std::uint32_t m_spawned = 0;
};

// The files the mix's loading objects open, beside the shaders: the ice floor's and the ice
// pillar's models, the floor shadow's, the map meshes the node sprites, the floor shadows and the
// mirror floor look for by name, and the sprites' script set with its image archive.
std::vector<ArchiveSource> bench_goxx_files();
// The sprites' script set among those files: one standing action, so that an actor made at run
// time from a record of that set binds and animates.
inline constexpr std::int32_t BENCH_SPRITE_SCRIPT_SET = 12;

// What the mix's loading objects need while a scene lives, made on the mounted files of
// `bench_goxx_files` and a started device: a work block for the packed files, the resource manager
// with the model loader, the render textures on ("RenderShadow", as a player's settings have it),
// the named meshes (a platform with a node, the mirror mesh) and four
// actors standing at the first places for the seekers, attacks and swirls to follow (while the
// actor pool has room). A file that cannot be loaded leaves ok() false and says why.
class BenchGoxxScene {
public:
    BenchGoxxScene();
    ~BenchGoxxScene();
    BenchGoxxScene(const BenchGoxxScene&) = delete;
    BenchGoxxScene& operator=(const BenchGoxxScene&) = delete;

    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }

private:
    std::vector<std::uint8_t> m_block = std::vector<std::uint8_t>(1 << 20);
    WorkBlock m_saved_block{};
    RenderTextureOptions m_saved_options{};
    std::string m_error;
};

// Shot i of the benchmarks' mixed flight, from place i along its own heading: bouncing balls (3),
// floor waves (6, 7), homing bolts (2 with the homing magic's body, which picks the nearest enemy
// ahead; 21 on the player), weaves (4, 13) and bouncing fragments with the water check (22), each
// with an endless body effect of the bench's effects (made by `BenchEffects`).
ShotSpawn bench_shot_spawn(std::int32_t i);

// One run of the mix's spawner of the subtype for place i (one object, or a burst of particles);
// false when it can make no more.
bool bench_goxx_spawn(GoXxSubtype subtype, std::int32_t i);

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
// Shots of the mixed flight; waves, ground ribbon sweeps with their strands and swirls of the
// actors in the pool; seeker ribbons flying at the hero (without one, at those actors); free and node-riding
// animated sprites; ice pillars and floors rising (these load their files: a `BenchGoxxScene` must stand).
void bench_goxx_fill(std::span<const BenchGoxxRow> rows);
// Frees the slots of the pool by killing filling particles, and then the bursts' particles and the
// sparks, so that what the next frame spawns (a ring of shots) finds room in a full pool.
void bench_goxx_make_room(std::int32_t slots);

// The frame benchmarks' mix of a busy scene: every subtype's share of a full pool of 512, sprite
// particles filling the rest.
inline constexpr BenchGoxxRow BENCH_GOXX_MIX[] = {
    {GOXX_BURST_PARTICLE, 72},
    {GOXX_STREAK_SPARK, 80},
    {GOXX_GROUND_DECAL, 120},
    {GOXX_SCRIPT_EFFECT, 1},
    {GOXX_SCRIPT_FOG, 1},
    {GOXX_SCRIPT_MOTES, 1},
    {GOXX_MOVER, 8},
    {GOXX_RIPPLE_LINE, 1},
    {GOXX_RIPPLE_FIELD, 1},
    {GOXX_LENS_FLARE, 2},
    {GOXX_GLOW_SPRITE, 4},
    {GOXX_EMITTER, 8},
    {GOXX_HIT_CHAIN, 8},
    {GOXX_ACTOR_LIGHT, 1},
    {GOXX_EVENT_TASK, 2},
    {GOXX_FLOOR_SHADOW, 4},
    {GOXX_MIRROR_FLOOR, 1},
    {GOXX_MESH_GHOST, 16},
    {GOXX_AIR_TRAIL, 2},
    {GOXX_NODE_TRAIL, 1},
    {GOXX_POINT_LIGHT, 4},
    {GOXX_PICTURE, 2},
    {GOXX_PICTURE_OVERLAY, 1},
    {GOXX_SAVE_POINT, 1},
    {GOXX_FALLING_BLOB, 4},
    {GOXX_ITEM_DROP, 48},
    // The shots and their family, the objects that load files and the rest of the weather.
    {GOXX_SHOT, 48},
    {GOXX_SCRIPT_ATTACK_WAVE, 4},
    {GOXX_SCRIPT_ATTACK_RIBBONS, 4},
    {GOXX_RIBBON_SEGMENT, 8},
    {GOXX_SCRIPT_ATTACK_ATTACHED, 4},
    {GOXX_SEEKER_RIBBON, 4},
    {GOXX_ANIM_SPRITE, 2},
    {GOXX_NODE_SPRITE, 2},
    {GOXX_ICE_FLOOR, 2},
    {GOXX_SCRIPT_CLOUD, 1},
    {GOXX_SCRIPT_FLAKES, 1},
};

// The game's walk of one pool: an object made in the walk waits, a dead one is skipped.
void bench_walk(const MemPoolDesc& pool);
// The walk of the pool's objects of one subtype alone.
void bench_walk_subtype(GoXxSubtype subtype);
