// A boss's share of a frame. Each class stands in its first arena from its demo models, made as the
// arena's script makes it (the boss command's create), in think mode with the battle flag set.
//
// One boss step: one drawn whole step of the boss alone (its update with its parts, its shadow pass
// into its render texture and its queued draw), the render queue then run on a device without a
// backend. Its floor in the same run: the same step with "RenderShadow" off (no render texture: the
// blob shadow), so that the shadow pass's share shows.
//
// The fight: the game's tick and the queue frame with the boss in its fight among 20 of the melee
// walkers round the hero, 256 effects and 2,048 particles (topped up between frames, untimed), then
// the sweep; its row without the boss gives the boss's share of the frame. A class that fires shots
// keeps its number of them in flight (topped up with the effects): GoBoss1 eight of its homing orbs.
// GoBoss2 stands with its bridge of 32 tiles, kept busy in both rows (untimed): a wave running over
// it and four of its rocks in flight. GoBoss3 is stepped in its first half, its creature kept
// standing on the floor (both bodies drawn, the creature's shadow), in its second half, the
// colossus kept turning to face the hero (state 26, its own shadow), and in its storm (state 24 at
// stage 5, its arm held out) with 36 rocks, 10 orbs and 12 fan shots kept in flight; in its fight
// the creature stands while four seeker ribbons fly, and the storm rages as in its step. GoBoss4 is
// stepped in its idle among 60 standing legs and in its breath's sweep with 60 legs sliding; its
// fight is held in its breath (past the sweep, in the push) with no legs, with 100 standing legs and
// with the same 100 of which 60 slide, a leg that slid off the floor raised again where it started.
// GoBoss5 stands in its wide arena, where its push reaches: stepped in its first phase, its legs in
// play, enraged below its limit (its aura renewed) and the hero kept before it; and in its second,
// gliding over its vortex at full scale; its fight is its second phase on Hard, its own course run,
// with eight of its homing fireballs kept in flight and its storm striking. Its lasting effects and
// its shots' bodies are listed as the fight's shot body, so that they are made.
// GoBoss7 floats in its first arena: stepped in its first phase (three bodies, 35 parts, both
// shadow passes) and in its second's attack (phase 1, sub-state 2) with a flame pass kept running;
// its fight is its first phase with a side volley of 21 emitters and four ice bolts kept in flight.
// Its flames, glows and ice bolts are listed as the titan's are.
#include "common/bench_boss.h"
#include "common/bench_enemy_world.h"
#include "common/bench_fill.h"
#include "core/maths.h"
#include "core/timer.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_scn_data.h"
#include "game/g_tick.h"
#include "gfx/go_effect.h"
#include "lib/demo_bosses.h"
#include "lowlv/d3d/d3d_core.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/boss/boss_command.h"
#include "object/boss/go_boss.h"
#include "object/boss/go_boss2_local.h"
#include "object/boss/go_boss3_local.h"
#include "object/boss/go_boss4_local.h"
#include "object/boss/go_boss5_local.h"
#include "object/boss/go_boss7_local.h"
#include "object/obj_manager.h"
#include "object/xx/go_xx.h"
#include "scenegraph/render_target.h"
#include "scenegraph/renderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

// The shots a class keeps in flight in its fight: their number and their body effect.
struct BenchBossShots {
    std::int64_t class_code;
    int count;
    std::int32_t effect_id;
};
constexpr BenchBossShots BENCH_BOSS_SHOTS[] = {{GO_CLASS_BOSS1, 8, 107}, {GO_CLASS_BOSS5, 8, 275}};
// GoBoss2's rocks in flight, thrown from high over the bridge's middle toward its ends, and where its
// wave starts.
constexpr std::int64_t BENCH_BRIDGE_CLASS = GO_CLASS_BOSS2;
constexpr int BENCH_BRIDGE_ROCKS = 4;
constexpr std::int32_t BENCH_BRIDGE_ROCK_EFFECT = 92;
const D3DXVECTOR3 BENCH_BRIDGE_ROCK_START(60.0f, 12.0f, 0.0f);
const D3DXVECTOR3 BENCH_BRIDGE_WAVE_ORIGIN(60.0f, 2.5f, 0.0f);
// GoBoss3's creature kept standing away from the hero, the colossus in its second half kept
// turning toward the hero, and the seekers kept in flight in its fight.
constexpr std::int64_t BENCH_COLOSSUS_CLASS = GO_CLASS_BOSS3;
constexpr float BENCH_COLOSSUS_TURN = 1.5f; // off its target heading each step
constexpr int BENCH_COLOSSUS_SEEKERS = 4;
// Where GoBoss3 is measured: its first half, its second facing the hero, its storm.
constexpr std::int64_t BENCH_COLOSSUS_FIRST_HALF = 0;
constexpr std::int64_t BENCH_COLOSSUS_SECOND_HALF = 1;
constexpr std::int64_t BENCH_COLOSSUS_STORM = 2;
constexpr std::int32_t BENCH_STORM_STAGE = BOSS3_STORM_FIRST_VOLLEY + 3; // the fourth volley's
constexpr float BENCH_STORM_TIMER = 100.0f;                              // short of the stage's own volley
constexpr int BENCH_STORM_ROCKS = 36;
constexpr float BENCH_STORM_REACH = 12.0f;
constexpr int BENCH_STORM_ORBS = 10;
constexpr int BENCH_STORM_FAN_SHOTS = 12;
constexpr std::int32_t BENCH_FAN_SHOT_EFFECT = 211;
// The storm's bodies in the fight's effect list: the fan bolt, the orb, the orb's burst bolt, the rock,
// each burning out after the demo's effect time, its shot with it. A body burning without end would
// keep every burst bolt flying, and the pool they fill would leave no room for the next orbs.
struct BenchStormBody {
    std::int32_t effect_id;
    std::int32_t life;
};
constexpr BenchStormBody BENCH_STORM_BODIES[] = {
    {BENCH_FAN_SHOT_EFFECT, 240}, {212, 120}, {213, 240}, {216, 60}};
const D3DXVECTOR3 BENCH_CREATURE_PLACE(6.0f, 0.0f, 6.0f);
// GoBoss4 held in its idle or its breath (the frame kept in its sweep, or past it in its push) with
// its field of legs: a grid over the floor's middle, the lowest slots sliding.
constexpr std::int64_t BENCH_BEAST_CLASS = GO_CLASS_BOSS4;
constexpr float BENCH_BEAST_IDLE_FRAME = 10.0f;
constexpr float BENCH_BEAST_SWEEP_FRAME = 440.0f, BENCH_BEAST_PUSH_FRAME = 475.0f;
constexpr int BENCH_BEAST_TICK_LEGS = 60, BENCH_BEAST_FIGHT_LEGS = 100, BENCH_BEAST_SLIDING = 60;
constexpr int BENCH_BEAST_GRID = 10;
// GoBoss5 in its wide arena (its second), held in its first phase with the hero before it, or in its
// second gliding; its effects: the aura, the ring at its feet, the vortex, the storm's mark and bolt,
// the fireball.
constexpr std::uint32_t BENCH_TITAN_RAGE = 300;
constexpr std::uint32_t BENCH_TITAN_GLIDE_TICK = 20;
constexpr float BENCH_TITAN_VORTEX_SCALE = 7.0f;
constexpr std::int32_t BENCH_TITAN_VORTEX = 282;
constexpr std::int32_t BENCH_TITAN_EFFECTS[] = {79, 276, BENCH_TITAN_VORTEX, 76, 74, 275};
constexpr std::int32_t BENCH_HARD = 1;
const D3DXVECTOR3 BENCH_TITAN_HERO(0.0f, 0.5f, -6.0f);
// GoBoss7 in its first arena, held in its first phase or in its second's attack with a flame pass
// running; its fight's volley of emitters and ice bolts; its effects: the flames, the vents' and
// the crest's glows, the ice bolt and its trail.
constexpr std::int64_t BENCH_GIANT_CLASS = GO_CLASS_BOSS7;
constexpr int BENCH_GIANT_EMITTERS = 21;
constexpr int BENCH_GIANT_ICE_BOLTS = 4;
constexpr std::int32_t BENCH_GIANT_ICE_BOLT = 336;
constexpr std::int32_t BENCH_GIANT_EFFECTS[] = {239, 339, BOSS7_EFFECT_CREST_GLOW, BENCH_GIANT_ICE_BOLT, 343};
// The effects a class's run lists as shot bodies, so that they are made.
struct BenchClassEffects {
    std::int64_t class_code;
    std::span<const std::int32_t> ids;
};
constexpr BenchClassEffects BENCH_CLASS_EFFECTS[] = {{BENCH_TITAN_CLASS, BENCH_TITAN_EFFECTS},
                                                     {BENCH_GIANT_CLASS, BENCH_GIANT_EFFECTS}};
// The melee walkers the fight's enemies are taken from in turn.
constexpr std::int32_t FIGHT_WALKERS[] = {3, 5, 10, 18, 21};
constexpr int FIGHT_ENEMIES = 20;
// The engine on the class's files, the room with the hero and the enemies of the kinds, the
// scene's loaders and the class's arena; a failure skips the run.
class BossArena {
public:
    BossArena(benchmark::State& state, std::uint8_t class_code, bool shadow,
              std::span<const std::int32_t> kinds = {}, int enemies = 0)
        : m_engine(state, false, bench_boss_files(class_code)), m_saved_options(g_render_texture_options)
    {
        if (!m_engine.ok()) return;
        m_world.emplace(state, false, kinds, enemies);
        if (!m_world->ok()) return;
        m_scene.emplace();
        if (!m_scene->ok()) {
            state.SkipWithError(m_scene->error().c_str());
            return;
        }
        g_render_texture_options.render_shadow = shadow;
        bench_enter_boss_arena(class_code);
        // A blow that slips past the hero's invulnerability in a long fight stands it up at 1 HP,
        // as the game's no-death flag does, instead of ending the run on its defeat.
        play_flag(GF_NO_DEATH) = 1;
        m_class = class_code;
        m_ok = true;
    }
    ~BossArena()
    {
        if (GoBoss* boss = boss_first_live_of(m_class)) go_kill(*boss);
        obj_sweep_dead();
        play_flag(GF_BATTLE) = play_flag(GF_NO_DEATH) = 0;
        g_render_texture_options = m_saved_options;
        m_scene.reset();
        m_world.reset();
        scn_data_free();
    }
    BossArena(const BossArena&) = delete;
    BossArena& operator=(const BossArena&) = delete;

    bool ok() const { return m_ok; }
    void keep_hero_unharmed() { m_world->keep_hero_unharmed(); }

private:
    FrameEngine m_engine;
    RenderTextureOptions m_saved_options;
    std::optional<EnemyWorld> m_world;
    std::optional<BenchGoxxScene> m_scene;
    std::uint8_t m_class = 0;
    bool m_ok = false;
};

// The boss's live shots topped up to the class's number: homing orbs from above its head, flying
// toward the hero as its own.
void top_up_shots(GoBoss& boss, std::int64_t class_code)
{
    const auto row =
        std::find_if(std::begin(BENCH_BOSS_SHOTS), std::end(BENCH_BOSS_SHOTS),
                     [&](const BenchBossShots& shots) { return shots.class_code == class_code; });
    if (row == std::end(BENCH_BOSS_SHOTS)) return;
    int live = 0;
    goxx_for_each_live(GOXX_SHOT, [&](GoXx& shot) {
        live += !(shot.flags & GO_FLAG_DEAD) && shot.area<ShotParams>().owner.get() == &boss ? 1 : 0;
    });
    for (; live < row->count; ++live)
        goxx_spawn_shot({.owner = ObjHandle<GoBase>(&boss),
                         .motion = 2,
                         .effect_id = row->effect_id,
                         .pos = matrix_position(boss.world) + D3DXVECTOR3(0.0f, 4.5f, 0.0f),
                         .dir = D3DXVECTOR3(0.0f, 0.0f, -1.0f),
                         .speed = 0.3f,
                         .accel = 0.01f,
                         .effect_speed = 1.1f,
                         .trail_effect_id = 39,
                         .trail_period = 1,
                         .homing_period = 1,
                         .turn_rate = 0.05f,
                         .motion_c = 16.0f});
}

// GoBoss2's bridge kept busy: a wave running over its tiles and its rocks in flight, topped up to
// their number; nothing for another class.
void top_up_bridge(GoBoss& boss, std::int64_t class_code)
{
    if (class_code != BENCH_BRIDGE_CLASS) return;
    auto& bridge = boss_as<GoBoss2>(boss);
    if (bridge.wave_front == 0.0f) boss2_start_wave(bridge, BENCH_BRIDGE_WAVE_ORIGIN, 1);
    const auto flying = std::count_if(std::begin(bridge.projectiles), std::end(bridge.projectiles),
                                      [](const Boss2Projectile& rock) { return rock.active && !rock.held; });
    for (auto rock = flying; rock < BENCH_BRIDGE_ROCKS; ++rock) {
        const float toward = rock % 2 == 0 ? -1.0f : 1.0f;
        boss2_spawn_projectile(bridge, BENCH_BRIDGE_ROCK_EFFECT, BENCH_BRIDGE_ROCK_START,
                               D3DXVECTOR3(toward, -0.1f, 0.0f), false);
    }
}

// The colossus in its second half: its phase change over, the creature gone; nothing for another
// class.
void enter_second_half(GoBoss& boss, std::int64_t class_code)
{
    if (class_code != BENCH_COLOSSUS_CLASS) return;
    auto& colossus = boss_as<GoBoss3>(boss);
    colossus.status.hp = colossus.status.max_hp / 2.0f;
    boss3_phase_change(colossus);
    colossus.state_second = BOSS3_SECOND_GONE;
    colossus.alpha_second = 0.0f;
    colossus.second_on_floor = 0;
}

// The colossus's live fan shots.
int fan_shots_of(const GoBoss& boss)
{
    int live = 0;
    goxx_for_each_live(GOXX_SHOT, [&](GoXx& shot) {
        const ShotParams& params = shot.area<ShotParams>();
        live += !(shot.flags & GO_FLAG_DEAD) && params.owner.get() == &boss &&
                        params.effect_id == BENCH_FAN_SHOT_EFFECT
                    ? 1
                    : 0;
    });
    return live;
}

std::int32_t busy_slots(std::span<const float> timers)
{
    return static_cast<std::int32_t>(
        std::count_if(timers.begin(), timers.end(), [](float timer) { return timer > 0.0f; }));
}

// The storm's rocks, orbs and fan shots topped up to their numbers, each thrown as the colossus
// throws it; its arm held out at the stage short of the stage's own volley.
void hold_storm(GoBoss3& colossus)
{
    colossus.state = BOSS3_STATE_ROCK_STORM;
    colossus.stage = BENCH_STORM_STAGE;
    colossus.timer = BENCH_STORM_TIMER;
    if (colossus.body.state != BOSS3_RANGE_ARM_HELD)
        boss_start_range(colossus, colossus.body, BOSS3_RANGE_ARM_HELD, false);
    boss3_throw_rocks(colossus, BENCH_STORM_ROCKS - busy_slots(colossus.rock_timer), BENCH_STORM_REACH);
    for (int volley = 0; volley < BENCH_STORM_ORBS / 2 && busy_slots(colossus.orb_timer) < BENCH_STORM_ORBS;
         ++volley)
        boss3_orb_volley(colossus);
    for (int fan = 0; fan < BENCH_STORM_FAN_SHOTS / 4 && fan_shots_of(colossus) < BENCH_STORM_FAN_SHOTS;
         ++fan)
        boss3_fire_fans(colossus);
}

// What the storm had in flight after the last step.
void count_storm(benchmark::State& state, const GoBoss& boss)
{
    const auto& colossus = static_cast<const GoBoss3&>(boss);
    state.counters["rocks"] = busy_slots(colossus.rock_timer);
    state.counters["orbs"] = busy_slots(colossus.orb_timer);
    state.counters["fan_shots"] = fan_shots_of(colossus);
}

// The storm's count, and its row's error when it ended with no orb in flight: its effects crowded
// out, it no longer measures the storm.
void count_storm_or_say_it_starved(benchmark::State& state, const GoBoss& boss)
{
    count_storm(state, boss);
    if (state.counters["orbs"] == 0.0) state.SkipWithError("the storm ended with no orb in flight");
}

// GoBoss3 held where its row measures it: in the first half its creature standing on the floor
// (its stand begun afresh), in the second the colossus facing the hero from a heading off target,
// or raging in its storm; nothing for another class.
void hold_colossus(GoBoss& boss, std::int64_t class_code, std::int64_t phase)
{
    if (class_code != BENCH_COLOSSUS_CLASS) return;
    auto& colossus = boss_as<GoBoss3>(boss);
    if (phase == BENCH_COLOSSUS_STORM) {
        hold_storm(colossus);
    } else if (phase == BENCH_COLOSSUS_SECOND_HALF) {
        colossus.state = BOSS3_STATE_FACE;
        colossus.timer = 1.0f;
        colossus.yaw = math_wrap_angle(colossus.control.yaw_target + BENCH_COLOSSUS_TURN);
    } else {
        colossus.state_second = BOSS3_SECOND_STAND;
        colossus.timer_second = 1.0f;
        matrix_set_position(colossus.world_second, BENCH_CREATURE_PLACE);
    }
}

// GoBoss3's seekers kept in flight, topped up to their number from above the colossus.
void top_up_seekers(GoBoss& boss, std::int64_t class_code)
{
    if (class_code != BENCH_COLOSSUS_CLASS) return;
    const std::int32_t flying = g_goxx_live_count[GOXX_SEEKER_RIBBON];
    if (flying < BENCH_COLOSSUS_SEEKERS)
        goxx_spawn_seekers(BENCH_COLOSSUS_SEEKERS - flying, &boss,
                           matrix_position(boss.world) + D3DXVECTOR3(0.0f, 8.0f, 0.0f));
}

// Where GoBoss4's leg k stands: a grid of 10 by 10 over the floor's middle.
D3DXVECTOR3 beast_leg_start(int k)
{
    return {28.6f + 1.4f * static_cast<float>(k % BENCH_BEAST_GRID), 10.0f,
            17.0f + 2.5f * static_cast<float>(k / BENCH_BEAST_GRID)};
}

// GoBoss4 held in its state at the frame, its legs topped up to their number in the lowest slots
// (raised in slot order, so a leg that slid off the floor comes back where it started), the first
// `sliding` of them swept; nothing for another class.
struct BeastHold {
    std::int32_t state;
    float frame;
    int legs, sliding;
};
void hold_beast(GoBoss& boss, std::int64_t class_code, const BeastHold& hold)
{
    if (class_code != BENCH_BEAST_CLASS) return;
    auto& beast = boss_as<GoBoss4>(boss);
    if (beast.body.state != hold.state) {
        beast.StartState(hold.state);
        beast.control.anim = hold.state;
    }
    model_anim_set_time(beast.body.instance, hold.frame);
    for (int k = 0; k < hold.legs; ++k) {
        Boss4Leg& leg = beast.legs[k];
        if (leg.mesh.get()) continue;
        const D3DXVECTOR3 at = beast_leg_start(k);
        if (beast.SpawnMapObject(0, at.x, at.y, at.z, 1.0f, 0) && k < hold.sliding)
            leg.state = BOSS4_LEG_SWEPT;
    }
}

// The hold of a tick row: the idle among standing legs, or the breath's sweep with them sliding.
BeastHold beast_tick_hold(bool breath)
{
    if (breath)
        return {BOSS4_STATE_BREATH, BENCH_BEAST_SWEEP_FRAME, BENCH_BEAST_TICK_LEGS, BENCH_BEAST_TICK_LEGS};
    return {BOSS4_STATE_IDLE, BENCH_BEAST_IDLE_FRAME, BENCH_BEAST_TICK_LEGS, 0};
}

// The hold of a fight row by its legs: 0 none, 1 all standing, 2 some sliding.
BeastHold beast_fight_hold(std::int64_t legs)
{
    const int count = legs == 0 ? 0 : BENCH_BEAST_FIGHT_LEGS;
    return {BOSS4_STATE_BREATH, BENCH_BEAST_PUSH_FRAME, count, legs == 2 ? BENCH_BEAST_SLIDING : 0};
}

// The class's effects listed for its run; none for a class without a row.
const BenchClassEffects* class_effects(std::int64_t class_code)
{
    const auto row =
        std::find_if(std::begin(BENCH_CLASS_EFFECTS), std::end(BENCH_CLASS_EFFECTS),
                     [&](const BenchClassEffects& listed) { return listed.class_code == class_code; });
    return row == std::end(BENCH_CLASS_EFFECTS) ? nullptr : row;
}

void list_class_effects(BenchEffects& effects, std::int64_t class_code)
{
    if (const BenchClassEffects* row = class_effects(class_code))
        for (const std::int32_t id : row->ids)
            effects.add_shot_body(id);
}

// GoBoss5 begun in its phase: its first with the legs in play, or its second, which its next whole
// tick enters from the first below half its HP; nothing for another class.
void begin_titan(GoBoss& boss, std::int64_t class_code, std::int64_t phase)
{
    if (class_code != BENCH_TITAN_CLASS) return;
    auto& titan = boss_as<GoBoss5>(boss);
    titan.phase = BOSS5_PHASE_FIRST;
    if (phase != 0) titan.status.hp = titan.status.max_hp / 2.0f - 1.0f;
}

// GoBoss5 held where its tick row measures it: in its first phase enraged below its limit with the
// hero before it, inside the push; in its second gliding early in its pattern over its vortex at
// full scale, set back at its place; nothing for another class.
void hold_titan(GoBoss& boss, std::int64_t class_code, std::int64_t phase)
{
    if (class_code != BENCH_TITAN_CLASS) return;
    auto& titan = boss_as<GoBoss5>(boss);
    if (g_player) actor_set_position(BENCH_TITAN_HERO, *g_player, g_player->facing);
    if (phase == 0) {
        titan.rage = BENCH_TITAN_RAGE;
        return;
    }
    titan.pattern = BOSS5_PATTERN_GLIDE;
    titan.state_tick = BENCH_TITAN_GLIDE_TICK;
    titan.effect_scale = BENCH_TITAN_VORTEX_SCALE;
    boss5_place(titan, BENCH_BOSS_PLACE);
    if (!boss5_effect(titan, BOSS5_VORTEX, BENCH_TITAN_VORTEX))
        titan.effects[BOSS5_VORTEX] =
            ObjHandle<GoEffect>(boss5_spawn(titan, BENCH_TITAN_VORTEX, {}, 0.0f, 1.0f));
}

// Where GoBoss5 stood after the last step: its phase, its legs in play, its vortex made, its live
// shots; nothing for another class.
void count_titan(benchmark::State& state, const GoBoss& boss, std::int64_t class_code)
{
    if (class_code != BENCH_TITAN_CLASS) return;
    const auto& titan = static_cast<const GoBoss5&>(boss);
    state.counters["phase"] = titan.phase;
    state.counters["legs"] = titan.legs_active;
    state.counters["vortex"] = boss5_effect(titan, BOSS5_VORTEX, BENCH_TITAN_VORTEX) ? 1 : 0;
    int shots = 0;
    goxx_for_each_live(GOXX_SHOT, [&](GoXx& shot) {
        shots += !(shot.flags & GO_FLAG_DEAD) && shot.area<ShotParams>().owner.get() == &boss ? 1 : 0;
    });
    state.counters["shots"] = shots;
}

// GoBoss7 held where its tick row measures it: in phase 1's attack (sub-state 2, undamaged) with a
// flame pass running, a new one started once the last has ended; nothing in its first phase or for
// another class.
void hold_giant(GoBoss& boss, std::int64_t class_code, std::int64_t phase)
{
    if (class_code != BENCH_GIANT_CLASS || phase == 0) return;
    auto& giant = boss_as<GoBoss7>(boss);
    giant.phase = BOSS7_PHASE_SECOND;
    giant.sub_state = BOSS7_SECOND_ATTACK;
    giant.damage_since = 0.0f;
    if (giant.flame.state == BOSS7_FLAMES_OFF) giant.flame.state = BOSS7_FLAMES_STARTING;
}

// The live emitters, and the live shots of the boss.
std::pair<int, int> giant_volley(const GoBoss& boss)
{
    int emitters = 0, bolts = 0;
    goxx_for_each_live(GOXX_EMITTER,
                       [&](GoXx& emitter) { emitters += !(emitter.flags & GO_FLAG_DEAD) ? 1 : 0; });
    goxx_for_each_live(GOXX_SHOT, [&](GoXx& shot) {
        bolts += !(shot.flags & GO_FLAG_DEAD) && shot.area<ShotParams>().owner.get() == &boss ? 1 : 0;
    });
    return {emitters, bolts};
}

// GoBoss7's side volley and ice bolts kept in flight: emitters spinning out from the right hand's
// rest toward -z and bolts from its fingertips at the hero, topped up to their numbers; nothing for
// another class.
void top_up_giant(GoBoss& boss, std::int64_t class_code)
{
    if (class_code != BENCH_GIANT_CLASS) return;
    auto [emitters, bolts] = giant_volley(boss);
    const D3DXVECTOR3 hand = matrix_position(boss.world) + D3DXVECTOR3(-5.0f, 3.0f, -3.0f);
    for (; emitters < BENCH_GIANT_EMITTERS; ++emitters) {
        GoXx* emitter = obj_create<GoXx>(g_pool_xx);
        if (!emitter) break;
        goxx_init_emitter({.position = hand,
                           .heading = -1.2f + 0.1f * static_cast<float>(emitters),
                           .speed = 0.3f,
                           .vertical_speed = -0.06f,
                           .spin = 0.3f * static_cast<float>(emitters),
                           .spin_rate = emitters % 2 == 0 ? 0.03f : -0.03f,
                           .radius = 1.25f,
                           .attack_id = boss.attack_id},
                          *emitter);
    }
    const D3DXVECTOR3 aim = g_player ? actor_position(*g_player) : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    for (; bolts < BENCH_GIANT_ICE_BOLTS; ++bolts) {
        D3DXVECTOR3 dir = aim - hand;
        D3DXVec3Normalize(&dir, &dir);
        boss7_shot(boss_as<GoBoss7>(boss), boss7_ice_bolt(hand, dir));
    }
}

// Where GoBoss7 stood after the last step: its phase and sub-state, its flame pass's state, the live
// emitters and its live shots; nothing for another class.
void count_giant(benchmark::State& state, const GoBoss& boss, std::int64_t class_code)
{
    if (class_code != BENCH_GIANT_CLASS) return;
    const auto& giant = static_cast<const GoBoss7&>(boss);
    state.counters["phase"] = giant.phase;
    state.counters["sub_state"] = giant.sub_state;
    state.counters["flames"] = giant.flame.state;
    const auto [emitters, bolts] = giant_volley(boss);
    state.counters["emitters"] = emitters;
    state.counters["shots"] = bolts;
}

// One drawn whole step of the boss alone in a frame begun as the tick begins it, its queue drawn.
void boss_step(GoBoss& boss)
{
    g_whole_tick = 1;
    g_draw_frame = 1;
    g_frame_step = 1.0f;
    g_d3d_device->BeginScene();
    renderer_reset_frame_state();
    renderer_begin_frame(D3DCLEAR_ZBUFFER);
    boss.Update();
    renderer_draw_frame();
    g_d3d_device->EndScene();
}

// The boss's step alone runs no effect, so the effects it starts (its orbs, rocks and dust) would
// never end and would soon fill the pool, leaving none for its next throws: between steps they and
// their particles run as the game's tick runs them, and those that ended are swept.
void run_effects()
{
    bench_walk(g_pool_effect);
    bench_walk(g_pool_particle);
    obj_sweep_dead();
}

// Arguments: the class, the shadow (1 "RenderShadow" on, 0 off: the floor), the phase (GoBoss3's
// first half 0, second half 1, storm 2; GoBoss4 idle 0, in its breath 1; GoBoss5 its first phase 0,
// its second 1; GoBoss7 its first phase 0, phase 1's attack with a flame pass 1; 0 for the others).
void BM_BossTick(benchmark::State& state)
{
    const auto class_code = static_cast<std::uint8_t>(state.range(0));
    const std::int64_t phase = state.range(2);
    BossArena arena(state, class_code, state.range(1) != 0);
    if (!arena.ok()) return;
    GoBoss* boss = bench_make_boss(class_code);
    if (!boss) {
        state.SkipWithError("the boss was not made");
        return;
    }
    if (phase != BENCH_COLOSSUS_FIRST_HALF) enter_second_half(*boss, class_code);
    std::optional<BenchEffects> effects;
    if (class_effects(class_code)) list_class_effects(effects.emplace(), class_code);
    begin_titan(*boss, class_code, phase);
    const bool held = class_code == BENCH_BRIDGE_CLASS || class_code == BENCH_COLOSSUS_CLASS ||
                      class_code == BENCH_BEAST_CLASS || class_code == BENCH_TITAN_CLASS ||
                      class_code == BENCH_GIANT_CLASS;
    for (auto _ : state) {
        if (held) {
            state.PauseTiming();
            run_effects();
            top_up_bridge(*boss, class_code);
            hold_colossus(*boss, class_code, phase);
            hold_beast(*boss, class_code, beast_tick_hold(phase != 0));
            hold_titan(*boss, class_code, phase);
            hold_giant(*boss, class_code, phase);
            state.ResumeTiming();
        }
        boss_step(*boss);
    }
    if (class_code == BENCH_COLOSSUS_CLASS && phase == BENCH_COLOSSUS_STORM) count_storm(state, *boss);
    count_titan(state, *boss, class_code);
    count_giant(state, *boss, class_code);
    g_whole_tick = g_draw_frame = 0;
}
// The phases a class is measured in: GoBoss3's three, GoBoss4's, GoBoss5's and GoBoss7's two, one
// for the others.
std::int64_t last_phase(std::int64_t class_code)
{
    if (class_code == BENCH_COLOSSUS_CLASS) return BENCH_COLOSSUS_STORM;
    return class_code == BENCH_BEAST_CLASS || class_code == BENCH_TITAN_CLASS ||
                   class_code == BENCH_GIANT_CLASS
               ? 1
               : 0;
}
// Every class with the shadow on and off, in each of its phases.
void boss_tick_rows(benchmark::internal::Benchmark* bench)
{
    for (const std::int64_t class_code : BENCH_BOSS_CLASSES)
        for (const std::int64_t shadow : {1, 0})
            for (std::int64_t phase = 0; phase <= last_phase(class_code); ++phase)
                bench->Args({class_code, shadow, phase});
}
BENCHMARK(BM_BossTick)
    ->ArgNames({"class", "shadow", "phase"})
    ->Apply(boss_tick_rows)
    ->Unit(benchmark::kMicrosecond);

// Arguments: the class, the boss (1 in its fight, 0 the row without it), what it is held in
// (GoBoss3's first half 0, its storm 2; GoBoss4's legs: 0 none, 1 100 standing, 2 100 of which 60
// slide; 0 for the others, GoBoss5's its second phase on Hard).
void BM_BossFight(benchmark::State& state)
{
    const auto class_code = static_cast<std::uint8_t>(state.range(0));
    const std::int64_t held = state.range(2);
    const bool storm = class_code == BENCH_COLOSSUS_CLASS && held == BENCH_COLOSSUS_STORM;
    math_rand_seed();
    BossArena arena(state, class_code, true, FIGHT_WALKERS, FIGHT_ENEMIES);
    if (!arena.ok()) return;
    GoBoss* boss = state.range(1) != 0 ? bench_make_boss(class_code) : nullptr;
    if (state.range(1) != 0 && !boss) {
        state.SkipWithError("the boss was not made");
        return;
    }
    if (boss && storm) enter_second_half(*boss, class_code);
    if (class_code == BENCH_TITAN_CLASS) play_flag(GF_DIFFICULTY) = BENCH_HARD;
    if (boss) begin_titan(*boss, class_code, 1);
    std::optional<BenchEffects> effects(std::in_place);
    effects->populate();
    if (boss && storm)
        for (const BenchStormBody& body : BENCH_STORM_BODIES)
            effects->add_shot_body(body.effect_id, body.life);
    list_class_effects(*effects, class_code);
    for (auto _ : state) {
        state.PauseTiming();
        arena.keep_hero_unharmed();
        if (boss) hold_colossus(*boss, class_code, held); // the storm's effects before the filler's
        // The shots' bodies before the filler's too: a full particle pool would let no body start.
        if (boss) top_up_shots(*boss, class_code);
        if (boss) top_up_giant(*boss, class_code);
        effects->fill();
        if (boss) {
            top_up_bridge(*boss, class_code);
            if (held == BENCH_COLOSSUS_FIRST_HALF) top_up_seekers(*boss, class_code);
            hold_beast(*boss, class_code, beast_fight_hold(held));
        }
        state.ResumeTiming();
        bench_run_frame(false);
    }
    state.counters["actors"] = static_cast<double>(g_pool_actor.count);
    state.counters["effects"] = static_cast<double>(g_pool_effect.count);
    state.counters["particles"] = static_cast<double>(g_pool_particle.count);
    if (boss && storm) count_storm_or_say_it_starved(state, *boss);
    if (boss) count_titan(state, *boss, class_code);
    if (boss) count_giant(state, *boss, class_code);
    g_tick_index = 0;
    g_whole_tick = g_draw_frame = g_tick_active = 0;
    play_flag(GF_DIFFICULTY) = 0;
    effects.reset();
}
// Every class with and without its boss; GoBoss3 also in its storm, GoBoss4 also with its two
// fields of legs.
void boss_fight_rows(benchmark::internal::Benchmark* bench)
{
    for (const std::int64_t class_code : BENCH_BOSS_CLASSES)
        for (const std::int64_t with_boss : {1, 0}) {
            bench->Args({class_code, with_boss, 0});
            if (with_boss == 0) continue;
            if (class_code == BENCH_COLOSSUS_CLASS)
                bench->Args({class_code, with_boss, BENCH_COLOSSUS_STORM});
            if (class_code == BENCH_BEAST_CLASS)
                for (const std::int64_t legs : {1, 2})
                    bench->Args({class_code, with_boss, legs});
        }
}
BENCHMARK(BM_BossFight)
    ->ArgNames({"class", "boss", "held"})
    ->Apply(boss_fight_rows)
    ->Unit(benchmark::kMicrosecond);

} // namespace
