// The world of the enemy and boss benchmarks: 80 enemies (or as many as asked) of the kinds in
// turn, alert round a hero held in the middle of the demo room or the dense one, after 120 warm-up
// ticks. The enemies are set up from a plain cast record without animation, so their attacks are
// asked for but never armed, and the hero is kept out of reach of hits by its invulnerability.
//
// The full frame's engine: the device, its renderer, the shaders and the files the mix loads, for
// the life of a row, and one frame run as the main loop runs it.
#pragma once

#include "common/bench_actor_world.h"
#include "common/bench_room.h"
#include "lib/archive_writer.h"
#include "object/actor/go_actor.h"
#include "platform/win_types.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

inline constexpr int BENCH_ENEMIES = 80;
// Every kind that thinks: the melee walkers, the phantom and the blinker; the shooters, the layers
// and the hoverers; the circling flyers and dive bombers; the turrets and shooters, the touch bodies,
// the walking strikers, the transforming walker and the wall bouncer (the fuse bomb stays out: its
// blast would thin the crowd within a few hundred ticks); the duelists, the posted guards (each
// scanning the pool for its rank every think) and the reviving walker and wraith; the blink leapers
// and the action reader (its arena champion is one of a kind in a scene and stays out); the
// two-mode swooper, the hazard caller, the pouncer, the standing strikers, the thief and the waking
// brute.
// clang-format off
inline constexpr std::int32_t BENCH_ENEMY_KINDS[] = {3,  5,  10, 18, 21, 7,  9,  16, 8,  12, 20, 4,  11, 14,
                                                     23, 24, 54, 13, 15, 19, 22, 25, 26, 27, 31, 33, 55, 6,
                                                     17, 28, 40, 53, 57, 29, 49, 58, 30, 38, 39, 41, 45, 46,
                                                     47, 50, 52, 34, 48, 35, 37, 42, 59, 51, 43, 44, 36, 56,
                                                     73, 81, 74, 75, 76, 77, 79, 80, 82, 78};
// clang-format on
inline const D3DXVECTOR3 BENCH_ROOM_MIDDLE(0.0f, 0.5f, 0.0f);
inline const D3DXVECTOR3 BENCH_VIEW_EYE(0.0f, 14.0f, -24.0f);

// A fight set at its own coordinates: the room's collision copied to its centre at its scale, the
// held hero at its centre and the enemies round it.
struct BenchFight {
    D3DXVECTOR3 centre;
    float scale;
    bool room_left_out = false; // the room at the origin, whose walls would cross the fight's copy
};

class EnemyWorld {
public:
    // The enemies are of the kinds in turn; without kinds the world holds the hero alone. A world
    // that cannot be set up skips the benchmark with the reason. Without a fight the hero stands
    // at the room's middle. Animated, each enemy of a kind the demo writes is bound to that kind's
    // demo script set (the engine's files hold them: bench_demo_enemy_files).
    EnemyWorld(benchmark::State& state, bool dense, std::span<const std::int32_t> kinds = BENCH_ENEMY_KINDS,
               int count = BENCH_ENEMIES, const BenchFight* fight = nullptr, bool animated = false);
    ~EnemyWorld();
    EnemyWorld(const EnemyWorld&) = delete;
    EnemyWorld& operator=(const EnemyWorld&) = delete;

    bool ok() const { return m_ok; }
    // One whole tick of every enemy's update, not drawn.
    void tick();
    void keep_hero_unharmed() { m_hero.keep_unharmed(); }
    // Every enemy on the people's road from now on.
    void take_the_peoples_road();
    // One more enemy of the kind at its cast, dropped onto the point, facing the angle, animated as
    // the world's enemies are or, asked, by itself; null when the actor pool is full.
    GoActor* add_enemy(std::int32_t kind, const D3DXVECTOR3& at, float facing, bool animated = false);

    std::vector<GoActor*> enemies;

private:
    void make_enemies(std::span<const std::int32_t> kinds, int count);

    D3DXVECTOR3 m_centre; // of the hero and the enemies round it
    bool m_animated = false;
    BenchPools m_pools;
    BenchRoom m_room;
    BenchHero m_hero;
    bool m_ok = false;
};

// The script sets of the demo's enemy kinds, each the demo's actions of its kind over a plain image
// archive of its own, for the engine's files.
std::vector<ArchiveSource> bench_demo_enemy_files();

// The device on the OpenGL backend, or without one (a window handle no window layer knows), where
// the stand-in's memory clears, which the game's device does on the GPU and which would be most of
// the draw step, are skipped; the archive holds the shaders, the mix's files (bench_goxx_files) and
// the extra files; the camera looks at the room's middle from BENCH_VIEW_EYE; eex rows 0-9 are
// plain (the striking tasks of the mix take their status from row 9).
class FrameEngine {
public:
    FrameEngine(benchmark::State& state, bool gl, std::span<const ArchiveSource> extra_files = {});
    ~FrameEngine();
    FrameEngine(const FrameEngine&) = delete;
    FrameEngine& operator=(const FrameEngine&) = delete;

    bool ok() const { return m_ok; }

private:
    std::filesystem::path m_folder;
    HWND m_window = nullptr;
    bool m_ok = false;
};

// One frame of one step, as the main loop runs it: the game's tick, the queue drawn, the sweep; a
// real backend's frame is presented.
void bench_run_frame(bool present);
