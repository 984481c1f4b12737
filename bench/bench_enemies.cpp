// The enemies' share of a tick: 80 enemies, taken in turn from every kind that thinks, alert
// round a hero held in the middle of the room 2 to 12 units away, after 120 warm-up ticks. A row runs every
// enemy's whole update on whole ticks, not drawn: the think, the awareness step, the walk mode and motion,
// physics, push-out, the attack application and the environment step. Its floor in the same run: the same 80
// on the people's road (passive update, physics, push-out, environment). In the demo room and in the dense
// room. The enemies are set up from a plain cast record without animation, so their attacks are asked for but
// never armed, and the hero is kept out of reach of hits by its invulnerability.
//
// One kind's share: the same 80 all of one kind, so that a think that is dear (one that probes
// the map every tick, or scans the particles) shows by itself against the people's road.
//
// The batch's full frame: the game's tick with those 80 enemies round the hero, the shared mix of
// 512 multi-purpose objects, the full effect and particle pools (256 and 2,048), and the render
// queue run on a device without a backend, then the sweep; between frames (untimed) the pools are
// topped up as a busy scene keeps them. Rows leave out the enemies, the objects or the effects, so
// that each one's share is the full frame less its row. The full frame also runs on the OpenGL
// backend of an offscreen window, presented as the game presents it, for the driver's share.
//
// The batch's final mix, every kind once: the same full frame with 80 enemies, one of each kind
// 3-84 but the burrower's segments, so that every family, the one-of-a-kind mid-bosses and the
// companion stand in it; plain, or each animated with its kind's demo script set, so that its
// script-timed attacks, marks and shots run as in a fight. Its floor is the batch's row without
// enemies in the same invocation.
//
// Beside that animated crowd in the dense room: a boss of each class fighting in front of the hero,
// made as its arena's script makes it, in think mode with the battle flag set; and the frame's
// growth, the crowd of 10, 40 and 160 (every kind in turn, the actor pool sized for them) and the
// particle pool of 512 to 8,192 (the effect pool grown with it past the game's 2,048 and 256, so that
// the effects fill it).
//
// An arena's frame: the same full frame with one fight at its own coordinates, on a copy of the
// room's collision placed there, the held hero in the middle of it and 20 enemies of those kinds
// round it. The fights: the arena champion, enraged for good, landing from a leap every 60 ticks so
// that its rings of 16 shots are in flight; the three-member group in its ring phase, a ring of 45
// shots from above the arena's centre every 60 ticks, with the second member's fans of eight homing
// shots thrown every 30; the court's mid-boss in its fight, its aura burning and its touch armed
// every tick; the mirror sorcerer below half its HP, striking on its ring with its five images; the
// segmented burrower in its pit, raging out of the sand with its nine segments in tow (its and their
// touch attacks and sparks) for the first 120 of every 600 frames and calm after, breathing its
// bolts and charging with its sparks; the element-shifting brute in its hall, standing its ground,
// throwing its fan every 300 ticks (and the ring of eruption tasks after it) and stamping after
// every fourth attack (its light and lines of eruption tasks); the barrage guardian at its home, its
// script's three burst signals raised in turn and one of its meteors, side shots and sweep's lines
// every 100 ticks; the arena duellist in its first arena, its walls on, vanishing and firing its fan
// every few seconds; the guarded sentinel with its escorts felled, cycling its five patterns; the
// lane champion below half its HP in its lane, with its demo actions, flying and summoning runners.
// The mid-bosses' shot bodies and effects burn out after three seconds, and their shots reach the
// held hero, made whole between frames. The most shots of each body and event tasks in flight at
// once, and the fight's effects and particles, are reported beside its figure.
#include "common/bench_boss.h"
#include "common/bench_enemy_world.h"
#include "common/bench_engine.h"
#include "common/bench_fill.h"
#include "common/bench_room.h"
#include "core/timer.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_play_status.h"
#include "game/g_scn_data.h"
#include "game/g_tick.h"
#include "lowlv/d3d/d3d_core.h"
#include "object/actor/go_actor.h"
#include "object/enemy/enemy_local.h"
#include "object/obj_manager.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"
#include "platform/impl/d3d8_seams.h"
#include "platform/impl/d3d8_state.h"
#include "scenegraph/renderer.h"
#include "scenegraph/renderer_camera.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

// The bodies of the shots those kinds fire: flames, mines, drops and dropped shots, the twin
// shooter's and the cannon's bolts, the archer's arrows and the wraith's orbs. Without animation no
// mark is set, so only the flames and the mines fly.
constexpr std::int32_t ENEMY_SHOT_EFFECTS[] = {170, 307, 319, 199, 168, 205, 192};

enum Road { ROAD_TEMPLATE, ROAD_PEOPLE };

// The live multi-purpose objects that pass the test.
double live_objects_where(bool (*passes)(const GoXx& object))
{
    int count = 0;
    for (std::int32_t i = 0; i < g_pool_xx.count; ++i) {
        const auto* object = static_cast<const GoXx*>(g_pool_xx.active[i]);
        count += !(object->flags & GO_FLAG_DEAD) && passes(*object);
    }
    return count;
}

// The live shots the enemies fired.
double enemy_shots()
{
    return live_objects_where([](const GoXx& object) {
        return object.role == GOXX_SHOT &&
               std::ranges::find(ENEMY_SHOT_EFFECTS, object.area<ShotParams>().effect_id) !=
                   std::end(ENEMY_SHOT_EFFECTS);
    });
}

// The live pools on the floor: the crawler's slime among them.
double floor_pools()
{
    return live_objects_where([](const GoXx& object) { return object.role == GOXX_GROUND_DECAL; });
}

// Whole ticks of the 80 enemies of the kinds in turn, on the road.
void time_ticks(benchmark::State& state, std::span<const std::int32_t> kinds, Road road, bool dense)
{
    EnemyWorld world(state, dense, kinds);
    if (!world.ok()) return;
    if (road == ROAD_PEOPLE) world.take_the_peoples_road();
    for (auto _ : state)
        world.tick();
    state.counters["per_enemy"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * BENCH_ENEMIES,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["shots"] = enemy_shots();
    state.counters["pools"] = floor_pools();
}

// Arguments: the road (0 the enemies' update, 1 the people's), the room (1 dense).
void BM_EnemyTick(benchmark::State& state)
{
    time_ticks(state, BENCH_ENEMY_KINDS, static_cast<Road>(state.range(0)), state.range(1) != 0);
}
BENCHMARK(BM_EnemyTick)
    ->ArgNames({"people", "dense"})
    ->ArgsProduct({{ROAD_TEMPLATE, ROAD_PEOPLE}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The one-of-a-kind fighters, out of the mix, each 80 of its kind in a row of its own: the
// mid-bosses (the burrower's heads find the actor pool full and make no segments), the duellist (its
// sealed fight open, no arena's walls), the lane champion and the sentinel (it waits for the field
// to clear).
constexpr std::int64_t SOLO_KINDS[] = {64, 67, 68, 69, 70, 84};

// Arguments: the kind of all 80, the road (0 the enemies' update, 1 the people's), the room (1 dense).
// The sealed fights are open, which only the sealed kinds read; the battle and the no-drops flag a
// sentinel sets are cleared after the row.
void BM_EnemyKindTick(benchmark::State& state)
{
    const std::int32_t kind[] = {static_cast<std::int32_t>(state.range(0))};
    play_flag(GF_SEALED_FOES_OPEN) = 1;
    time_ticks(state, kind, static_cast<Road>(state.range(1)), state.range(2) != 0);
    play_flag(GF_SEALED_FOES_OPEN) = play_flag(GF_BATTLE) = play_flag(GF_NO_DROPS) = 0;
}
BENCHMARK(BM_EnemyKindTick)
    ->ArgNames({"kind", "people", "dense"})
    ->ArgsProduct({{std::begin(BENCH_ENEMY_KINDS), std::end(BENCH_ENEMY_KINDS)},
                   {ROAD_TEMPLATE, ROAD_PEOPLE},
                   {0, 1}})
    ->ArgsProduct({{std::begin(SOLO_KINDS), std::end(SOLO_KINDS)}, {ROAD_TEMPLATE, ROAD_PEOPLE}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// ---- The batch's full frame ---------------------------------------------------------------------

enum FrameRow { FRAME_FULL, FRAME_NO_ENEMIES, FRAME_NO_OBJECTS, FRAME_NO_EFFECTS };

// The enemies of a frame: the batch's mix of the kinds in turn, or every kind once, plain or each
// animated with its kind's demo script set.
enum FrameMix { MIX_BATCH, MIX_EVERY_KIND, MIX_EVERY_KIND_ANIMATED };

// One of each kind 3-84 but the burrower's segments, which its head makes (with the pool full of
// the 80 it makes none, as in a full scene): every family, the one-of-a-kind mid-bosses and the
// companion among them.
constexpr auto EVERY_KIND_ONCE = [] {
    std::array<std::int32_t, BENCH_ENEMIES> kinds{};
    std::size_t next = 0;
    for (std::int32_t kind = ACTOR_KIND_ENEMY_FIRST; kind < ACTOR_KIND_COUNT; ++kind)
        if (kind != 65 && kind != 66) kinds[next++] = kind;
    return kinds;
}();
static_assert(ACTOR_KIND_COUNT - ACTOR_KIND_ENEMY_FIRST - 2 == BENCH_ENEMIES);

// One enemy of the every-kind mix: the pointer the world holds, and where it was made, so that it
// is made again there once it left the pool.
struct MixedEnemy {
    GoActor* held;
    ObjHandle<GoActor> actor;
    std::int32_t kind;
    D3DXVECTOR3 place;
    float facing;
};

// The every-kind mix held as a full scene between frames: the sealed fights open and no duellist's
// walls; the battle a sentinel opens in the warm-up cleared, so the battle-gated clamps stay off;
// an enemy that left the pool (the fuse bomb's blast) made again; the hero, which the arena kinds
// hold and armed frames wear down, put back at the room's middle, whole.
class KindMixKeeper {
public:
    explicit KindMixKeeper(EnemyWorld& world) : m_world(world)
    {
        play_flag(GF_BATTLE) = 0;
        for (GoActor* enemy : world.enemies)
            m_enemies.push_back(
                {enemy, ObjHandle<GoActor>(enemy), enemy->kind, actor_position(*enemy), enemy->facing});
    }
    KindMixKeeper(const KindMixKeeper&) = delete;
    KindMixKeeper& operator=(const KindMixKeeper&) = delete;
    // The world is left holding only live enemies, which it removes itself.
    ~KindMixKeeper()
    {
        for (const MixedEnemy& mixed : m_enemies)
            if (!mixed.actor) std::erase(m_world.enemies, mixed.held);
        play_flag(GF_SEALED_FOES_OPEN) = play_flag(GF_BATTLE) = play_flag(GF_NO_DROPS) = 0;
    }

    static void open_fights()
    {
        play_flag(GF_SEALED_FOES_OPEN) = 1;
        play_flag(GF_ARENA_SETUP) = 0;
    }

    void restore()
    {
        // Every gone one's pointer first: a slot it left may hold one made again.
        for (const MixedEnemy& mixed : m_enemies)
            if (!mixed.actor) std::erase(m_world.enemies, mixed.held);
        for (MixedEnemy& mixed : m_enemies) {
            if (mixed.actor) continue;
            mixed.held = m_world.add_enemy(mixed.kind, mixed.place, mixed.facing);
            mixed.actor = ObjHandle<GoActor>(mixed.held);
        }
        actor_set_position(BENCH_ROOM_MIDDLE, *g_player, 0.0f);
        m_world.keep_hero_unharmed();
    }

private:
    EnemyWorld& m_world;
    std::vector<MixedEnemy> m_enemies;
};

// The held hero's record is the play state's, as the game keeps it: a defeat's experience (the
// mix's script attacks fell enemies near the room's middle) copies that record onto the hero, and
// the bench's empty one would leave it without HP, and every enemy would give up its fight. At the
// top level no level-up reckons it again from the bench's flat curves. The record before is put
// back after.
class HeroRecord {
public:
    explicit HeroRecord(GoActor& hero)
        : m_saved(g_play_state.status), m_saved_base(g_play_state.base_max_hp),
          m_saved_curve(g_gameinfo.player_hp)
    {
        hero.status.level = PLAY_LEVEL_MAX;
        g_play_state.status = hero.status;
        // Its status reckoned again (its regeneration asks for it) keeps its maximum.
        g_play_state.base_max_hp = hero.status.max_hp;
        g_gameinfo.player_hp = {hero.status.max_hp, hero.status.max_hp};
    }
    ~HeroRecord()
    {
        g_play_state.status = m_saved;
        g_play_state.base_max_hp = m_saved_base;
        g_gameinfo.player_hp = m_saved_curve;
    }
    HeroRecord(const HeroRecord&) = delete;
    HeroRecord& operator=(const HeroRecord&) = delete;

private:
    StatusBlock m_saved;
    decltype(g_play_state.base_max_hp) m_saved_base;
    decltype(g_gameinfo.player_hp) m_saved_curve;
};

// The game's particle and effect pools: the effects that fill a larger particle pool grow with it.
constexpr std::int32_t FRAME_PARTICLES = 2048;
constexpr std::int32_t FRAME_EFFECTS = 256;
constexpr std::int32_t FRAME_PARTICLES_AN_EFFECT = FRAME_PARTICLES / FRAME_EFFECTS;

// A boss of the class fighting beside the crowd, made in its arena once the crowd stands, killed and
// its arena's scene data freed at the end.
class CrowdBoss {
public:
    explicit CrowdBoss(std::uint8_t class_code)
    {
        bench_enter_boss_arena(class_code);
        m_boss = bench_make_boss(class_code);
    }
    ~CrowdBoss()
    {
        if (m_boss) go_kill(*m_boss);
        obj_sweep_dead();
        play_flag(GF_BATTLE) = 0;
        scn_data_free();
    }
    CrowdBoss(const CrowdBoss&) = delete;
    CrowdBoss& operator=(const CrowdBoss&) = delete;

    bool made() const { return m_boss != nullptr; }

private:
    GoBoss* m_boss = nullptr;
};

// The engine's files of a row: the demo's script sets when animated, and the boss's files.
std::vector<ArchiveSource> frame_files(bool animated, std::uint8_t boss_class)
{
    std::vector<ArchiveSource> files = animated ? bench_demo_enemy_files() : std::vector<ArchiveSource>{};
    if (boss_class != 0)
        for (ArchiveSource& file : bench_boss_files(boss_class))
            files.push_back(std::move(file));
    return files;
}

// Arguments: the row (what is left out), the room (1 dense), the device (1 OpenGL), the enemies'
// mix, how many enemies (the actor pool sized for them), the particle pool's size, the class of a
// boss fighting beside them (0 none).
void BM_FullFrame(benchmark::State& state)
{
    const auto row = static_cast<FrameRow>(state.range(0));
    const bool gl = state.range(2) != 0;
    const auto mix = static_cast<FrameMix>(state.range(3));
    const auto enemies = static_cast<int>(state.range(4));
    const auto boss_class = static_cast<std::uint8_t>(state.range(6));
    const bool animated = mix == MIX_EVERY_KIND_ANIMATED;
    const auto particles = static_cast<std::int32_t>(state.range(5));
    const BenchPoolSizing sizing({.actors = std::max(enemies, BENCH_ENEMIES),
                                  .particles = particles,
                                  .effects = std::max(particles / FRAME_PARTICLES_AN_EFFECT, FRAME_EFFECTS)});
    FrameEngine engine(state, gl, frame_files(animated, boss_class));
    if (!engine.ok()) return;
    math_rand_seed();
    if (mix != MIX_BATCH) KindMixKeeper::open_fights();
    const std::span<const std::int32_t> kinds = row == FRAME_NO_ENEMIES ? std::span<const std::int32_t>()
                                                : mix == MIX_BATCH
                                                    ? std::span<const std::int32_t>(BENCH_ENEMY_KINDS)
                                                    : std::span<const std::int32_t>(EVERY_KIND_ONCE);
    std::optional<EnemyWorld> world(std::in_place, state, state.range(1) != 0, kinds, enemies, nullptr,
                                    animated);
    std::optional<BenchEffects> effects(std::in_place);
    if (!world->ok()) return;
    const HeroRecord record(*g_player);
    std::optional<KindMixKeeper> keeper;
    if (mix != MIX_BATCH) keeper.emplace(*world);
    std::optional<BenchGoxxScene> scene(std::in_place);
    if (!scene->ok()) state.SkipWithError(scene->error().c_str());
    std::optional<CrowdBoss> boss;
    if (boss_class != 0 && !boss.emplace(boss_class).made()) state.SkipWithError("the boss was not made");
    if (row != FRAME_NO_EFFECTS) effects->populate();
    // The driver makes its programs in the first frame, untimed.
    if (gl && scene->ok()) bench_run_frame(true);
    for (auto _ : state) {
        state.PauseTiming();
        if (keeper) keeper->restore();
        if (row != FRAME_NO_OBJECTS) bench_goxx_fill(BENCH_GOXX_MIX);
        if (row != FRAME_NO_EFFECTS) effects->fill();
        state.ResumeTiming();
        bench_run_frame(gl);
    }
    // The batch's held hero is never hit: a frame that hurt it would time the road of its defeat.
    if (g_player && g_player->status.hp < 1.0f)
        state.SkipWithError("the hero has no HP");
    else if (!keeper && g_player && g_player->status.hp != g_player->status.max_hp)
        state.SkipWithError("the hero was hit");
    state.counters["actors"] = static_cast<double>(g_pool_actor.count);
    state.counters["objects"] = static_cast<double>(g_pool_xx.count);
    state.counters["shots"] = enemy_shots();
    state.counters["all_shots"] =
        live_objects_where([](const GoXx& object) { return object.role == GOXX_SHOT; });
    state.counters["pools"] = floor_pools();
    state.counters["effects"] = static_cast<double>(g_pool_effect.count);
    state.counters["particles"] = static_cast<double>(g_pool_particle.count);
    g_tick_index = 0;
    g_whole_tick = g_draw_frame = g_tick_active = 0;
    boss.reset();
    scene.reset();
    effects.reset();
    keeper.reset();
    world.reset();
}
// The every-kind animated frame in the dense room, with a boss of each class beside the crowd, and
// its growth: the crowd from 10 to 160, the particle pool from 512 to 8,192.
void full_frame_crowd_rows(benchmark::internal::Benchmark* bench)
{
    const auto crowd = [&](std::int64_t enemies, std::int64_t particles, std::int64_t boss) {
        bench->Args({FRAME_FULL, 1, 0, MIX_EVERY_KIND_ANIMATED, enemies, particles, boss});
    };
    for (const std::int64_t class_code : BENCH_BOSS_CLASSES)
        crowd(BENCH_ENEMIES, FRAME_PARTICLES, class_code);
    for (const std::int64_t enemies : {10, 40, 160})
        crowd(enemies, FRAME_PARTICLES, 0);
    for (const std::int64_t particles : {512, 1024, 4096, 8192})
        crowd(BENCH_ENEMIES, particles, 0);
}
BENCHMARK(BM_FullFrame)
    ->ArgNames({"without", "dense", "gl", "mix", "enemies", "particles", "boss"})
    ->ArgsProduct({{FRAME_FULL, FRAME_NO_ENEMIES, FRAME_NO_OBJECTS, FRAME_NO_EFFECTS},
                   {0, 1},
                   {0},
                   {MIX_BATCH},
                   {BENCH_ENEMIES},
                   {FRAME_PARTICLES},
                   {0}})
    // The every-kind mix's floor without enemies is the batch's row of the same invocation.
    ->ArgsProduct({{FRAME_FULL, FRAME_NO_OBJECTS, FRAME_NO_EFFECTS},
                   {0, 1},
                   {0},
                   {MIX_EVERY_KIND, MIX_EVERY_KIND_ANIMATED},
                   {BENCH_ENEMIES},
                   {FRAME_PARTICLES},
                   {0}})
    ->Apply(full_frame_crowd_rows)
    ->Unit(benchmark::kMicrosecond);
// The driver draws on threads of its own: the frame is timed by the clock.
BENCHMARK(BM_FullFrame)
    ->ArgNames({"without", "dense", "gl", "mix", "enemies", "particles", "boss"})
    ->ArgsProduct({{FRAME_FULL}, {0, 1}, {1}, {MIX_BATCH}, {BENCH_ENEMIES}, {FRAME_PARTICLES}, {0}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// ---- An arena's frame --------------------------------------------------------------------------

enum ArenaFight {
    ARENA_CHAMPION,
    ARENA_GROUP,
    ARENA_COURT,
    ARENA_MIRROR,
    ARENA_PIT,
    ARENA_STAMP,
    ARENA_BULWARK,
    ARENA_DUEL,
    ARENA_SENTINEL,
    ARENA_LANE,
};

constexpr int ARENA_ENEMIES = 20;
constexpr std::int32_t CHAMPION_RING_SHOT = 11;
constexpr int CHAMPION_LANDING_TICKS = 60;
constexpr std::int32_t CHAMPION_RING_SIZE = 16; // enraged
constexpr float CHAMPION_TOSS = 0.2f;
constexpr float CHAMPION_LASTING_RAGE_HP = 999.0f; // below 1000 it stays enraged
constexpr float MIDBOSS_HP = 1000.0f;
constexpr float MIRROR_HP = 450.0f; // below half: five images a split
constexpr std::uint32_t MIRROR_IMAGES = 5;
constexpr std::int32_t MIDBOSS_FADE_ENDS = 43;      // the split's fade out at its end
constexpr std::uint32_t STRIKE_RENEWED_AFTER = 150; // strike ticks: the strike is started over
constexpr std::uint32_t STRIKE_RENEWED_AT = 11;     // past its action's request
constexpr std::int32_t MIDBOSS_AURA = 104, MIDBOSS_BURST = 300;
constexpr std::int32_t GROUP_RING_SHOT = 253, GROUP_FAN_SHOT = 171, GROUP_FAN_TRAIL = 40;
constexpr std::int32_t GROUP_RING_SIZE = 45, GROUP_FAN_SIZE = 8;
constexpr std::int32_t GROUP_RING_TICKS = 300;     // the ring phase's count
constexpr std::int32_t GROUP_FIRST_RING = 61;      // a ring in the first frame
constexpr std::int32_t GROUP_TURN_TAKEN = 5;       // past every member's slot
constexpr std::int32_t GROUP_HELD_COOLDOWN = 1000; // no turn is handed on
constexpr std::int32_t GROUP_FAN_ACTION = 308, GROUP_FAN_AT = 170, GROUP_FAN_TICKS = 30;
constexpr std::int32_t GROUP_READY_TICKS = 30;

// The live shots of the body.
int live_shots(std::int32_t body)
{
    int count = 0;
    for (std::int32_t i = 0; i < g_pool_xx.count; ++i) {
        const auto* object = static_cast<const GoXx*>(g_pool_xx.active[i]);
        count += !(object->flags & GO_FLAG_DEAD) && object->role == GOXX_SHOT &&
                 object->area<ShotParams>().effect_id == body;
    }
    return count;
}

// The live event tasks.
int live_tasks()
{
    int count = 0;
    goxx_for_each_live(GOXX_EVENT_TASK, [&](GoXx&) { ++count; });
    return count;
}

// The live images round the sorcerer.
std::vector<GoActor*> images_of(const GoActor& sorcerer)
{
    std::vector<GoActor*> found;
    for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
        auto* actor = static_cast<GoActor*>(g_pool_actor.active[i]);
        if (!(actor->flags & GO_FLAG_DEAD) && actor->ai.parent.get() == &sorcerer) found.push_back(actor);
    }
    return found;
}

// A strike near its end started over, so that the fight stays in it.
void renew_strike(MidbossWords& words, std::int32_t strike_step)
{
    if (words.step == strike_step && words.strike_counter > STRIKE_RENEWED_AFTER)
        words.strike_counter = STRIKE_RENEWED_AT;
}

// The champion, enraged for good: it is hurt below its lasting rage and woken after its start
// opened the battle. Without animation it never leaps by itself: it is tossed up in its leap's
// action every 60 ticks, and while it is in the air the pools keep room for the ring its landing
// throws and the shots' bodies.
void champion_start(GoActor& champion)
{
    champion.status.hp = CHAMPION_LASTING_RAGE_HP;
    actor_ai_set_alert(champion);
}

void champion_between(GoActor& champion, int frame, BenchEffects& effects)
{
    if (frame % CHAMPION_LANDING_TICKS == 0) {
        champion.script.current_action = ACTOR_ACTION_JUMP;
        champion.on_ground = 0;
        champion.vertical_speed = CHAMPION_TOSS;
    }
    if (champion.on_ground)
        effects.fill();
    else
        bench_goxx_make_room(2 * CHAMPION_RING_SIZE); // with the other spawns of its frames
}

const char* champion_fault(GoActor&)
{
    return play_flag(GF_ENRAGED) == 0 ? "the champion calmed down" : nullptr;
}

// The group's members, A (the row's own), B and C, read from A's links.
std::array<GoActor*, 3> group_of(GoActor& lead)
{
    const TrioWords& words = lead.ai.words<TrioWords>();
    return {words.links[0].get(), words.links[1].get(), words.links[2].get()};
}

// The members linked to each other as the lead's choice links them, ready, in a turns pattern that
// has handed every turn on, and the ring phase started.
void group_start(GoActor& lead)
{
    std::array<GoActor*, 3> members{};
    for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
        auto* actor = static_cast<GoActor*>(g_pool_actor.active[i]);
        const std::int32_t member = actor->cast - lead.cast; // the members' casts follow A's
        if (member >= 0 && member < 3) members[static_cast<std::size_t>(member)] = actor;
    }
    for (GoActor* member : members) {
        if (member == nullptr) return;
        std::ranges::transform(members, member->ai.words<TrioWords>().links,
                               [](GoActor* other) { return ObjHandle<GoActor>(other); });
        member->ai.tick_counter = GROUP_READY_TICKS;
    }
    trio_counter_store({.pattern = TRIO_TURNS_1, .count = GROUP_FIRST_RING, .phase = TRIO_PHASE_RINGS});
}

// The turns held where they are and the ring phase kept running; every 30 ticks from the first B
// is set at the point of its turn action where it throws its fan. The object pool keeps room for a
// ring and a fan; the effect pool is not topped up, as the shots' bodies and the fans' trails keep
// it busy.
void group_between(GoActor& lead, int frame, BenchEffects&)
{
    const std::array<GoActor*, 3> members = group_of(lead);
    for (GoActor* member : members) {
        if (member == nullptr) continue;
        member->ai.words<TrioWords>().turn = GROUP_TURN_TAKEN;
        member->ai.cooldown = GROUP_HELD_COOLDOWN;
    }
    TrioCounter counter = trio_counter();
    counter.pattern = TRIO_TURNS_1;
    counter.phase = TRIO_PHASE_RINGS;
    if (counter.count < 2) counter.count = GROUP_RING_TICKS;
    trio_counter_store(counter);
    if (GoActor* second = members[1]; second != nullptr && frame % GROUP_FAN_TICKS == 1) {
        second->script.current_action = GROUP_FAN_ACTION;
        second->ai.move_command = ACTOR_CMD_STOP;
        second->ai.command_timer = GROUP_FAN_AT;
    }
    bench_goxx_make_room(2 * (GROUP_RING_SIZE + GROUP_FAN_SIZE));
}

const char* group_fault(GoActor& lead)
{
    const std::array<GoActor*, 3> members = group_of(lead);
    if (std::ranges::any_of(members, [](const GoActor* member) { return member == nullptr; }))
        return "the group is not whole";
    if (trio_counter().pattern != TRIO_TURNS_1) return "the group left its turns";
    return live_shots(GROUP_RING_SHOT) == 0 || live_shots(GROUP_FAN_SHOT) == 0
               ? "the group's shots are not in flight"
               : nullptr;
}

// The court's mid-boss, whole, kept in its fight: its cycle's attack count held below its end,
// so its aura burns on and it touches every tick.
void court_start(GoActor& court)
{
    court.status.max_hp = court.status.hp = MIDBOSS_HP;
    court.alpha = 1.0f;
}

void court_between(GoActor& court, int, BenchEffects& effects)
{
    court.ai.words<MidbossWords>().attack_count = 0;
    effects.fill();
}

const char* court_fault(GoActor& court)
{
    const MidbossWords& words = court.ai.words<MidbossWords>();
    return words.step != MIDBOSS_FIGHT || words.aura.get() == nullptr ? "the court's mid-boss left its fight"
                                                                      : nullptr;
}

// The sorcerer below half its HP, split at once onto its ring with five images (made from its
// record, which takes the sprites' set to bind, and left without HP by the bench's flat level
// stats: they get the mid-boss's); it and its images strike on, each strike started over before
// its end.
void mirror_start(GoActor& sorcerer)
{
    g_castinfo[static_cast<std::size_t>(sorcerer.cast)].script_set = BENCH_SPRITE_SCRIPT_SET;
    sorcerer.status.max_hp = MIDBOSS_HP;
    sorcerer.status.hp = MIRROR_HP;
    MidbossWords& words = sorcerer.ai.words<MidbossWords>();
    words.step = MIDBOSS_FADE_OUT_TO_SPLIT;
    words.fade_counter = MIDBOSS_FADE_ENDS;
    actor_kind71_think(sorcerer);
    for (GoActor* image : images_of(sorcerer))
        image->status.max_hp = image->status.hp = MIDBOSS_HP;
}

void mirror_between(GoActor& sorcerer, int, BenchEffects& effects)
{
    renew_strike(sorcerer.ai.words<MidbossWords>(), MIDBOSS_STRIKE);
    for (GoActor* image : images_of(sorcerer))
        renew_strike(image->ai.words<MidbossWords>(), SORCERER_IMAGE_STRIKE);
    effects.fill();
}

const char* mirror_fault(GoActor& sorcerer)
{
    return images_of(sorcerer).size() != MIRROR_IMAGES ? "the sorcerer has not five images" : nullptr;
}

// ---- The mid-bosses' fights

constexpr std::int32_t BURROWER_HEAD = 64, BURROWER_BODY = 65, BURROWER_TAIL = 66;
constexpr std::uint32_t BURROWER_SURFACING_TICK = 180;       // the burrow's tick at which it bursts out
constexpr float BURROWER_HOVER = 4.0f, SEGMENT_HOVER = 1.0f; // the demo rows' heights
constexpr float SEGMENT_HP_SCALE = 100.0f;
constexpr int PIT_CYCLE = 600;               // frames of one rage and the calm after it
constexpr std::uint32_t PIT_RAGE_ENDS = 120; // the cycle's frame at which the rage runs out
constexpr std::int32_t BURROWER_LEAVING[] = {BURROWER_DIVE, BURROWER_CHOOSE_POINT, BURROWER_TRAVEL};
constexpr std::int32_t BURROWER_SPARKS = 142, BURROWER_SAND = 141, BURROWER_PUFF = 140;
constexpr std::int32_t BURROWER_BOLT = 367, BURROWER_HEAVY_BOLT = 251;
constexpr std::int32_t BRUTE_FAN_SHOT = 54, BRUTE_TRAIL = 39, BRUTE_ERUPTION = 120;
constexpr int BRUTE_FAN_TICKS = 300, BRUTE_FIRST_FAN = 30; // its fan's cooldown
constexpr std::int32_t BRUTE_FAN_ACTION = 301, BRUTE_FAN_LENGTH = 170, BRUTE_FAN_SPAN = 10;
constexpr std::int32_t BRUTE_FAN_AT = 124; // its command timer as it throws
constexpr float BRUTE_FAN_COOLDOWN = 300.0f;
constexpr std::int32_t GUARDIAN_EMBER = 370, GUARDIAN_METEOR = 44, GUARDIAN_PILLAR = 35,
                       GUARDIAN_SIDE_SHOT = 46;
constexpr int GUARDIAN_SIGNAL_TICKS = 90;        // one of its three signals raised this often
constexpr std::size_t GUARDIAN_FIRST_SIGNAL = 8; // script locals 8, 9 and 10
constexpr std::size_t GUARDIAN_SIGNALS = 3;
constexpr int GUARDIAN_BARRAGE_TICKS = 100;       // one of its barrages set off this often
constexpr std::int32_t GUARDIAN_SPAN = 25;        // of its barrages' cooldowns
constexpr std::uint32_t GUARDIAN_SWEEP_FROM = 90; // the sweep's tick of its first line

// The object pool left room for what a mid-boss throws in a frame: its sparks, bolts, fans and
// barrages are objects, which a full pool would refuse. The particle pool is not topped up: a shot's
// body needs particles, and one started into a full pool dies at once; the bodies, the sparks and
// the trails keep it busy.
constexpr std::int32_t MIDBOSS_SHOT_ROOM = 32;
// The bodies and effects of a mid-boss's fight burn out after three seconds, as the game's do with
// their effect time: burning without end, those that come to rest (the bolt at the burrower's mouth,
// the guardian's pillars and its embers on the floor) and the rage's sparks would take every free
// effect, and the fight's later volleys would find none for their bodies.
constexpr std::int32_t MIDBOSS_BODY_TICKS = 180;

void keep_midboss_pools()
{
    bench_goxx_make_room(MIDBOSS_SHOT_ROOM);
}

// A mid-boss that lost the held hero from sight (in the dense room behind the props) woken, as
// its start wakes it, or it would stand idle for the rest of the row.
void keep_alert(GoActor& boss)
{
    if (boss.ai.state == ACTOR_AI_IDLE) actor_ai_set_alert(boss);
}

const char* fallen(const GoActor& boss, const char* fault)
{
    return (boss.flags & GO_FLAG_DEAD) || boss.status.hp < 1.0f ? fault : nullptr;
}

// The burrower's rows hover as the demo's do, so that the head keeps its own heights.
void hover_rows()
{
    g_enemyinfo[static_cast<std::size_t>(BURROWER_HEAD - 3)].hover.hover_height = BURROWER_HOVER;
    for (const std::int32_t kind : {BURROWER_BODY, BURROWER_TAIL})
        g_enemyinfo[static_cast<std::size_t>(kind - 3)].hover.hover_height = SEGMENT_HOVER;
}

// Before the head's first think: its segments' casts are theirs, made from their records (which
// take the sprites' set to bind), as the world sets a cast's kind only as it adds an enemy of it;
// their rows and the enemies' HP curve give them HP, without which they would fall as they are made.
void pit_prepare()
{
    for (const std::int32_t kind : {BURROWER_BODY, BURROWER_TAIL}) {
        CastInfo& record = g_castinfo[static_cast<std::size_t>(enemy_cast_of(kind))];
        record.behaviour_kind = kind;
        record.script_set = BENCH_SPRITE_SCRIPT_SET;
        g_enemyinfo[static_cast<std::size_t>(kind - 3)].hp_scale = SEGMENT_HP_SCALE;
    }
    g_gameinfo.enemy_hp = {MIDBOSS_HP, MIDBOSS_HP};
    hover_rows();
}

// Buried by its first think, it bursts out raging in the bench's first frame.
void pit_start(GoActor& head)
{
    head.status.max_hp = head.status.hp = MIDBOSS_HP;
    head.ai.words<Kind64Words>().step_ticks = BURROWER_SURFACING_TICK;
}

// The segments kept whole; in each cycle the rage kept up to its end (and started again, without
// the dive that would take hundreds of frames), then the calm roam's bolts and charges, drawn as
// it draws them: its rests after the rage and between its attacks cut short, so that enough of
// them come in the frames of a row, and its attack count held below its dive.
void pit_between(GoActor& head, int frame, BenchEffects&)
{
    keep_alert(head);
    Kind64Words& words = head.ai.words<Kind64Words>();
    const auto at = static_cast<std::uint32_t>(frame % PIT_CYCLE);
    if (at < PIT_RAGE_ENDS && (words.rage_timer != 0 || at == 0))
        words.rage_timer = PIT_RAGE_ENDS - at;
    else if (at > PIT_RAGE_ENDS && !enemy_action_playing(head, ACTOR_ACTION_ATTACK) &&
             !enemy_action_playing(head, ACTOR_ACTION_ATTACK2))
        head.ai.cooldown = 0;
    words.attack_count = 0;
    for (std::int32_t slot = 0; slot < g_burrower_count; ++slot)
        if (GoActor* segment = g_burrower_segments[static_cast<std::size_t>(slot)].get())
            segment->status.max_hp = segment->status.hp = MIDBOSS_HP;
    keep_midboss_pools();
}

const char* pit_fault(GoActor& head)
{
    if (g_burrower_head.get() != &head || g_burrower_count != static_cast<std::int32_t>(BURROWER_SEGMENTS))
        return "the burrower has not its nine segments";
    return std::ranges::find(BURROWER_LEAVING, head.ai.words<Kind64Words>().step) !=
                   std::end(BURROWER_LEAVING)
               ? "the burrower left its fight to dive"
               : fallen(head, "the burrower fell");
}

void brute_start(GoActor& brute)
{
    brute.status.max_hp = brute.status.hp = MIDBOSS_HP;
}

// It stands its ground: a run at the hero held in the middle would bring it within its strike's
// reach, where the strike starts whenever it is ready and so the stamp never finds it ready. Its
// fan is thrown as often as its cooldown lets it, set at the point of its wind-up where it throws,
// and counts toward its stamp as its own does.
void brute_between(GoActor& brute, int frame, BenchEffects&)
{
    keep_alert(brute);
    if (brute.ai.move_command == ACTOR_CMD_RUN_TO) brute.ai.move_command = ACTOR_CMD_STOP_TURN;
    if (frame % BRUTE_FAN_TICKS == BRUTE_FIRST_FAN) {
        enemy_start_attack(brute, BRUTE_FAN_ACTION, BRUTE_FAN_LENGTH, BRUTE_FAN_SPAN);
        brute.ai.command_timer = BRUTE_FAN_AT;
        Kind67Words& words = brute.ai.words<Kind67Words>();
        words.fan_fired = 0;
        words.fan_cooldown = BRUTE_FAN_COOLDOWN;
        words.pressure += 1.0f;
    }
    keep_midboss_pools();
}

const char* brute_fault(GoActor& brute)
{
    return fallen(brute, "the brute fell");
}

void guardian_start(GoActor& guardian)
{
    guardian.status.max_hp = guardian.status.hp = MIDBOSS_HP;
}

// One of its barrages: its action, its length and its command timer as it throws.
struct GuardianBarrage {
    std::int32_t action;
    std::int32_t ticks;
    std::int32_t at;
};
constexpr std::int32_t GUARDIAN_SWEEP = 300, GUARDIAN_SIDE_SHOTS = 301;
constexpr std::int32_t GUARDIAN_SWEEP_TICKS = 270;
constexpr GuardianBarrage GUARDIAN_BARRAGES[] = {
    {ACTOR_ACTION_ATTACK2, 110, 30}, // the meteors
    {GUARDIAN_SIDE_SHOTS, 146, 76},
    // At its first line.
    {GUARDIAN_SWEEP, GUARDIAN_SWEEP_TICKS,
     GUARDIAN_SWEEP_TICKS - static_cast<std::int32_t>(GUARDIAN_SWEEP_FROM - 1)},
};

// Its script's signals raised in turn, as its actions raise them, and its barrages set off in turn,
// each at the point of its action where it throws (the sweep's count started over, which only the
// sweep reads).
void guardian_between(GoActor& guardian, int frame, BenchEffects&)
{
    if (frame % GUARDIAN_SIGNAL_TICKS == 0)
        guardian.script.locals[GUARDIAN_FIRST_SIGNAL +
                               static_cast<std::size_t>(frame / GUARDIAN_SIGNAL_TICKS) % GUARDIAN_SIGNALS] =
            1;
    keep_alert(guardian);
    if (frame % GUARDIAN_BARRAGE_TICKS == 0) {
        const GuardianBarrage& barrage =
            GUARDIAN_BARRAGES[static_cast<std::size_t>(frame / GUARDIAN_BARRAGE_TICKS - 1) %
                              std::size(GUARDIAN_BARRAGES)];
        enemy_start_attack(guardian, barrage.action, barrage.ticks, GUARDIAN_SPAN);
        guardian.ai.command_timer = barrage.at;
        actor_kind68_set_sweep(guardian, GUARDIAN_SWEEP_FROM - 1);
    }
    keep_midboss_pools();
}

const char* guardian_fault(GoActor& guardian)
{
    return fallen(guardian, "the guardian fell");
}

// ---- The last arena fights

constexpr std::int32_t DUELLIST = 69, LANE_CHAMPION = 70, SENTINEL = 84;
constexpr float LANE_CHAMPION_HP = 400.0f; // of MIDBOSS_HP: below half, it flies and summons
constexpr float DUELLIST_HURT_HP = 400.0f; // of MIDBOSS_HP: below half, it vanishes
constexpr int DUELLIST_VANISH_EVERY = 180, DUELLIST_HURT_FRAMES = 12;
constexpr std::int32_t DUELLIST_FAN_SHOT = 34; // of the first arena
constexpr std::int32_t DUELLIST_VANISH = 313;
constexpr std::int32_t DUELLIST_ROOM = 3; // slots kept free for a fan
constexpr std::int32_t SENTINEL_ESCORTS[] = {74, 73, 78};
constexpr float SENTINEL_OPEN_DEF = 300.0f; // in its patterns
constexpr std::int32_t SENTINEL_VOLLEY = 109, SENTINEL_THROWER = 246, SENTINEL_THROWN = 398,
                       SENTINEL_AIMED = 91, SENTINEL_POD = 133;
constexpr std::int32_t SENTINEL_ROOM = 24; // slots kept free for a step of its shots
const D3DXVECTOR3 DUELLIST_STAND_OFF(3.0f, 0.0f, -6.0f);

// The duellist in its first arena, standing off beyond the reach of its vanish's distance test:
// without animation it does not walk in. For twelve frames every three seconds it is below half its
// HP, so that its roll comes up while it runs at the hero and it vanishes, fires its fan and fades
// back in; whole again, it fights on. Its vanish fades on its action's mark, raised here while the
// action plays. The object pool keeps room for a fan; the effect pool is not topped up, so that the
// fan's bodies find room.
void duel_start(GoActor& duellist)
{
    duellist.status.max_hp = duellist.status.hp = MIDBOSS_HP;
}

void duel_between(GoActor& duellist, int frame, BenchEffects&)
{
    if (duellist.script.current_action == DUELLIST_VANISH) duellist.script.mark = 1;
    duellist.status.hp = frame % DUELLIST_VANISH_EVERY < DUELLIST_HURT_FRAMES ? DUELLIST_HURT_HP : MIDBOSS_HP;
    bench_goxx_make_room(DUELLIST_ROOM);
}

const char* duel_fault(GoActor& duellist)
{
    if (duellist.ai.state != ACTOR_AI_ALERT) return "the duellist left its fight";
    return play_flag(GF_ARENA_SETUP) != 1 ? "the duellist's walls are down" : nullptr;
}

// Its escorts' casts are theirs, as the world sets a cast's kind only as it adds an enemy of it.
void sentinel_prepare()
{
    for (const std::int32_t kind : SENTINEL_ESCORTS)
        g_castinfo[static_cast<std::size_t>(enemy_cast_of(kind))].behaviour_kind = kind;
}

// The field read as clear, it calls its escorts; they are felled at once and the field reads clear
// again, so it lowers its guard and cycles its patterns once it has landed. Between frames the
// object pool keeps room for a step of its shots; the effect pool is not topped up, so that their
// bodies find room.
void sentinel_start(GoActor& sentinel)
{
    sentinel.status.max_hp = sentinel.status.hp = MIDBOSS_HP;
    std::int32_t& live = play_flag(GF_LIVE_ENEMIES);
    live = 1;
    actor_kind84_think(sentinel);
    for (GoActor* escort : images_of(sentinel))
        actor_kill(*escort);
    live = 1;
    actor_kind84_think(sentinel);
}

void sentinel_between(GoActor&, int, BenchEffects&)
{
    bench_goxx_make_room(SENTINEL_ROOM);
}

const char* sentinel_fault(GoActor& sentinel)
{
    return sentinel.status.def != SENTINEL_OPEN_DEF ? "the sentinel is not in its patterns" : nullptr;
}

// The lane champion below half its HP, playing its demo actions (its moves run on its marks and
// frames): it hops, leaps, breathes, dives and flies, and from afar summons runners that cross the
// lane. The effect pool is not topped up, so that its sparks, flames, streak and the runners' portals
// and trails find room.
void lane_start(GoActor& champion)
{
    champion.status.max_hp = MIDBOSS_HP;
    champion.status.hp = LANE_CHAMPION_HP;
}

void lane_between(GoActor&, int, BenchEffects&) {}

const char* lane_fault(GoActor& champion)
{
    const std::int32_t state = champion.ai.state;
    return state != ACTOR_AI_ALERT && state != ACTOR_AI_SURPRISED ? "the champion left its fight" : nullptr;
}

// One of a fight's own enemies: its kind, where it stands from the fight's centre and its facing.
struct ArenaPlace {
    std::int32_t kind;
    D3DXVECTOR3 offset;
    float facing;
};

// A fight: where it stands, its own enemies (the first is the one the hooks are given) and the
// flags that open its fight, the bodies it loads and the shots of them that must fly, what the
// bench does to it after its first tick and between frames, what would make the row time
// something else, and what it sets up before the first tick.
struct ArenaRow {
    BenchFight fight;
    std::span<const ArenaPlace> actors;
    std::span<const int> flags; // set to 1 for the fight
    std::span<const std::int32_t> bodies;
    std::span<const std::int32_t> shots; // the most of each in flight at once is reported
    void (*start)(GoActor& boss);
    void (*between)(GoActor& boss, int frame, BenchEffects& effects);
    const char* (*fault)(GoActor& boss);
    void (*prepare)() = nullptr; // before its own enemies are made
    bool animated = false;       // its own enemies play their kinds' demo script sets
    std::int32_t body_ticks = 0; // of its bodies' burning; 0 without end
    // Its shots reach the held hero, whose invulnerability a knock-down cuts short: it is made
    // whole again between frames, and what the last frame did to it is not a fault.
    bool hero_struck = false;
};
constexpr float ARENA_FACING_WEST = 3.1415927f;
const ArenaPlace CHAMPION_PLACE[] = {{83, D3DXVECTOR3(3.0f, 0.0f, 0.0f), ARENA_FACING_WEST}};
// At their gathering points round the arena's centre.
const ArenaPlace GROUP_PLACES[] = {{60, D3DXVECTOR3(0.229f, 0.0f, 7.074f), ARENA_FACING_WEST},
                                   {61, D3DXVECTOR3(-6.54f, 0.0f, -3.453f), ARENA_FACING_WEST},
                                   {62, D3DXVECTOR3(6.52f, 0.0f, -3.453f), ARENA_FACING_WEST}};
const ArenaPlace COURT_PLACE[] = {{63, D3DXVECTOR3(2.0f, 0.0f, 1.0f), ARENA_FACING_WEST}};
const ArenaPlace MIRROR_PLACE[] = {{71, D3DXVECTOR3(3.0f, 0.0f, 0.0f), ARENA_FACING_WEST}};
constexpr std::span<const int> CHAMPION_FLAGS{}; // its start opens the battle
constexpr int GROUP_FLAGS[] = {GF_BATTLE};
constexpr int SEALED_FLAGS[] = {GF_SEALED_FOES_OPEN, GF_BATTLE};
constexpr std::int32_t CHAMPION_BODIES[] = {CHAMPION_RING_SHOT};
constexpr std::int32_t GROUP_BODIES[] = {GROUP_RING_SHOT, GROUP_FAN_SHOT, GROUP_FAN_TRAIL};
constexpr std::int32_t GROUP_SHOTS[] = {GROUP_RING_SHOT, GROUP_FAN_SHOT};
constexpr std::int32_t MIDBOSS_BODIES[] = {MIDBOSS_AURA, MIDBOSS_BURST};
// The mid-bosses at their halls' points: the burrower at its pit's middle (it goes to its emergence
// point), the brute and the guardian where their heralds make them, the guardian's fight held
// between it and its hall's middle.
const ArenaPlace PIT_PLACE[] = {{BURROWER_HEAD, D3DXVECTOR3(0.0f, 0.0f, 0.0f), ARENA_FACING_WEST}};
const ArenaPlace STAMP_PLACE[] = {{67, D3DXVECTOR3(0.0f, 0.0f, -7.0f), ARENA_FACING_WEST}};
const ArenaPlace BULWARK_PLACE[] = {{68, D3DXVECTOR3(0.0f, 0.0f, -3.0f), ARENA_FACING_WEST}};
constexpr int BATTLE_FLAGS[] = {GF_BATTLE};
// The Duel Court's duellist where the hall places it, its fight open in the first arena (layout 1);
// the sentinel where its hall's "watch" makes it, which opens its own battle.
const ArenaPlace DUEL_PLACE[] = {{DUELLIST, DUELLIST_STAND_OFF, ARENA_FACING_WEST}};
// The champion in the lane of the bench's tests, 6 from the hero along it.
const ArenaPlace LANE_PLACE[] = {{LANE_CHAMPION, D3DXVECTOR3(6.0f, 0.0f, 0.0f), ARENA_FACING_WEST}};
const ArenaPlace SENTINEL_PLACE[] = {{SENTINEL, D3DXVECTOR3(0.0f, 0.0f, -6.0f), ARENA_FACING_WEST}};
constexpr int DUEL_FLAGS[] = {GF_SEALED_FOES_OPEN, GF_BATTLE, GF_ARENA_SETUP};
constexpr std::int32_t DUEL_SHOTS[] = {DUELLIST_FAN_SHOT};
constexpr std::int32_t SENTINEL_BODIES[] = {SENTINEL_VOLLEY, SENTINEL_THROWER, SENTINEL_THROWN,
                                            SENTINEL_AIMED, SENTINEL_POD};
constexpr std::int32_t SENTINEL_SHOTS[] = {SENTINEL_VOLLEY, SENTINEL_THROWER, SENTINEL_AIMED, SENTINEL_POD};
constexpr std::int32_t PIT_BODIES[] = {BURROWER_SPARKS, BURROWER_SAND, BURROWER_PUFF, BURROWER_BOLT,
                                       BURROWER_HEAVY_BOLT};
constexpr std::int32_t PIT_SHOTS[] = {BURROWER_SPARKS, BURROWER_BOLT, BURROWER_HEAVY_BOLT};
constexpr std::int32_t STAMP_BODIES[] = {BRUTE_FAN_SHOT, BRUTE_TRAIL, BRUTE_ERUPTION};
constexpr std::int32_t STAMP_SHOTS[] = {BRUTE_FAN_SHOT};
constexpr std::int32_t BULWARK_BODIES[] = {GUARDIAN_EMBER, GUARDIAN_METEOR, GUARDIAN_PILLAR,
                                           GUARDIAN_SIDE_SHOT};
constexpr std::int32_t BULWARK_SHOTS[] = {GUARDIAN_EMBER, GUARDIAN_METEOR, GUARDIAN_PILLAR,
                                          GUARDIAN_SIDE_SHOT};
const ArenaRow ARENA_FIGHTS[] = {
    {{D3DXVECTOR3(47.095f, 0.0f, -0.3125f), 1.25f},
     CHAMPION_PLACE,
     CHAMPION_FLAGS,
     CHAMPION_BODIES,
     CHAMPION_BODIES,
     champion_start,
     champion_between,
     champion_fault},
    {{D3DXVECTOR3(38.663f, 0.0f, -1.755f), 1.25f},
     GROUP_PLACES,
     GROUP_FLAGS,
     GROUP_BODIES,
     GROUP_SHOTS,
     group_start,
     group_between,
     group_fault},
    {{D3DXVECTOR3(2.0f, 0.0f, 3.0f), 1.0f},
     COURT_PLACE,
     SEALED_FLAGS,
     MIDBOSS_BODIES,
     {},
     court_start,
     court_between,
     court_fault},
    {{D3DXVECTOR3(0.0f, 0.0f, 68.0f), 1.25f},
     MIRROR_PLACE,
     SEALED_FLAGS,
     MIDBOSS_BODIES,
     {},
     mirror_start,
     mirror_between,
     mirror_fault},
    {{D3DXVECTOR3(-36.0f, -3.6f, -20.0f), 1.0f},
     PIT_PLACE,
     BATTLE_FLAGS,
     PIT_BODIES,
     PIT_SHOTS,
     pit_start,
     pit_between,
     pit_fault,
     pit_prepare,
     true,
     MIDBOSS_BODY_TICKS,
     true},
    {{D3DXVECTOR3(0.0f, 0.0f, -7.0f), 1.0f},
     STAMP_PLACE,
     BATTLE_FLAGS,
     STAMP_BODIES,
     STAMP_SHOTS,
     brute_start,
     brute_between,
     brute_fault,
     nullptr,
     true,
     MIDBOSS_BODY_TICKS,
     true},
    {{D3DXVECTOR3(0.0f, 0.0f, -3.0f), 1.0f},
     BULWARK_PLACE,
     BATTLE_FLAGS,
     BULWARK_BODIES,
     BULWARK_SHOTS,
     guardian_start,
     guardian_between,
     guardian_fault,
     nullptr,
     true,
     MIDBOSS_BODY_TICKS,
     true},
    {{D3DXVECTOR3(43.0f, 0.0f, 3.0f), 1.0f},
     DUEL_PLACE,
     DUEL_FLAGS,
     DUEL_SHOTS,
     DUEL_SHOTS,
     duel_start,
     duel_between,
     duel_fault},
    {{D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0f},
     SENTINEL_PLACE,
     {},
     SENTINEL_BODIES,
     SENTINEL_SHOTS,
     sentinel_start,
     sentinel_between,
     sentinel_fault,
     sentinel_prepare},
    // The lane runs from x -24 to 24 on a copy of the room at 2.25 times its size; the runners start
    // at x 23.5, where the room at the origin would wall them in.
    {{D3DXVECTOR3(0.0f, 0.0f, -12.0f), 2.25f, true},
     LANE_PLACE,
     {},
     {},
     {},
     lane_start,
     lane_between,
     lane_fault,
     nullptr,
     true},
};

void set_flags(std::span<const int> flags, std::int32_t value)
{
    for (const int flag : flags)
        play_flag(flag) = value;
}

// Arguments: the fight, the room (1 dense).
void BM_ArenaFrame(benchmark::State& state)
{
    const ArenaRow& row = ARENA_FIGHTS[state.range(0)];
    const BenchFight& fight = row.fight;
    const std::vector<ArchiveSource> sets =
        row.animated ? bench_demo_enemy_files() : std::vector<ArchiveSource>{};
    FrameEngine engine(state, false, sets);
    if (!engine.ok()) return;
    math_rand_seed();
    std::optional<EnemyWorld> world(std::in_place, state, state.range(1) != 0,
                                    std::span<const std::int32_t>(BENCH_ENEMY_KINDS), ARENA_ENEMIES, &fight);
    std::optional<BenchEffects> effects(std::in_place);
    if (!world->ok()) return;
    for (const std::int32_t body : row.bodies)
        effects->add_shot_body(body, row.body_ticks);
    set_flags(row.flags, 1);
    const HeroRecord record(*g_player);
    // Its rows set before its own enemies are made from them: a flyer's row makes it fly.
    if (row.prepare) row.prepare();
    GoActor* boss = nullptr;
    for (const ArenaPlace& place : row.actors) {
        GoActor* made = world->add_enemy(place.kind, fight.centre + place.offset, place.facing, row.animated);
        if (!made) {
            state.SkipWithError("the actor pool is full");
            return;
        }
        if (!boss) boss = made;
    }
    renderer_set_camera(fight.centre + BENCH_VIEW_EYE, fight.centre + BENCH_ROOM_MIDDLE);
    renderer_update_camera();
    std::optional<BenchGoxxScene> scene(std::in_place);
    if (!scene->ok()) state.SkipWithError(scene->error().c_str());
    effects->populate();
    world->tick();
    row.start(*boss);
    int frame = 0;
    std::vector<int> most_shots(row.shots.size(), 0);
    int most_tasks = 0;
    std::int32_t most_actors = 0;
    for (auto _ : state) {
        state.PauseTiming();
        most_actors = std::max(most_actors, g_pool_actor.count);
        for (std::size_t i = 0; i < row.shots.size(); ++i)
            most_shots[i] = std::max(most_shots[i], live_shots(row.shots[i]));
        most_tasks = std::max(most_tasks, live_tasks());
        bench_goxx_fill(BENCH_GOXX_MIX);
        row.between(*boss, ++frame, *effects);
        if (row.hero_struck) world->keep_hero_unharmed();
        state.ResumeTiming();
        bench_run_frame(false);
    }
    for (std::size_t i = 0; i < row.shots.size(); ++i)
        most_shots[i] = std::max(most_shots[i], live_shots(row.shots[i]));
    most_tasks = std::max(most_tasks, live_tasks());
    if (!row.hero_struck && g_player && g_player->status.hp < 1.0f)
        state.SkipWithError("the hero has no HP");
    else if (!row.hero_struck && g_player && g_player->status.hp != g_player->status.max_hp)
        state.SkipWithError("the hero was hit");
    if (const char* fault = row.fault(*boss)) state.SkipWithError(fault);
    state.counters["actors"] = static_cast<double>(g_pool_actor.count);
    state.counters["actors_most"] = static_cast<double>(most_actors); // at once: runners, images
    state.counters["objects"] = static_cast<double>(g_pool_xx.count);
    for (std::size_t i = 0; i < row.shots.size(); ++i) // the most in flight at once
        state.counters["shots_" + std::to_string(row.shots[i])] = most_shots[i];
    state.counters["effects"] = static_cast<double>(g_pool_effect.count);
    state.counters["particles"] = static_cast<double>(g_pool_particle.count);
    state.counters["tasks"] = most_tasks; // the most at once
    set_flags(row.flags, 0);
    play_flag(GF_BATTLE) = play_flag(GF_ENRAGED) = 0;
    play_flag(GF_TRIO_COUNTER) = play_flag(GF_NO_DROPS) = 0;
    g_gameinfo.enemy_hp = g_gameinfo.player_hp = {};
    g_tick_index = 0;
    g_whole_tick = g_draw_frame = g_tick_active = 0;
    scene.reset();
    effects.reset();
    world.reset();
}
BENCHMARK(BM_ArenaFrame)
    ->ArgNames({"fight", "dense"})
    ->ArgsProduct({{ARENA_CHAMPION, ARENA_GROUP, ARENA_COURT, ARENA_MIRROR, ARENA_PIT, ARENA_STAMP,
                    ARENA_BULWARK, ARENA_DUEL, ARENA_SENTINEL, ARENA_LANE},
                   {0, 1}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
