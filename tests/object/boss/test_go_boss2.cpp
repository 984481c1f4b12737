#include "core/maths.h"
#include "doubles/boss_world.h"
#include "game/g_game_flags.h"
#include "game/g_tick.h"
#include "gfx/go_effect.h"
#include "lowlv/d3d/d3d_core.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/boss/go_boss2_local.h"
#include "object/obj_manager.h"
#include "object/xx/go_xx.h"
#include "object/xx/xx_local.h"
#include "platform/impl/d3d8_seams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

const D3DXVECTOR3 k_home(0.0f, 6.0f, 0.0f);
constexpr std::int32_t k_footstep = 118;
constexpr std::int32_t k_quake = 193;
constexpr std::int32_t k_stamp_sound = 229;

class GoBoss2Test : public BossWorldTest {
protected:
    void SetUp() override
    {
        BossWorldTest::SetUp();
        if (HasFatalFailure()) return;
        enter_arena(GO_CLASS_BOSS2);
        for (std::int32_t id : {k_quake, k_stamp_sound, 292, 113})
            add_sound(id);
        for (std::int32_t effect : {91, 94, 95})
            lasting_effect(effect);
        hero_pose({.position = {8.0f, 0.0f, 0.0f}});
    }

    static GoBoss2& make()
    {
        GoBoss* boss = make_boss(k_home);
        if (!boss) throw std::runtime_error("no GoBoss2 was made");
        return boss_as<GoBoss2>(*boss);
    }
    // The boss plays the range from its start in script mode.
    static void play(GoBoss2& boss, std::int32_t range)
    {
        command({BOSS_CMD_SCRIPT_MODE, 1});
        command({BOSS_CMD_ANIM, range, 0});
        boss_start_range(boss, boss.body, range, false);
    }
    // The hero stands at the point: the bench poses him on the next step, here a short one.
    void stand_hero(const D3DXVECTOR3& at)
    {
        hero_pose({.position = at});
        run_fraction(0.01f);
    }
    static std::int32_t count(const std::vector<std::int32_t>& sounds, std::int32_t id)
    {
        return static_cast<std::int32_t>(std::count(sounds.begin(), sounds.end(), id));
    }
    // One whole tick of the row's think (or scripted think) alone.
    static void think(GoBoss2& boss)
    {
        const BossHooks& hooks = boss_class(GO_CLASS_BOSS2)->hooks;
        g_whole_tick = 1;
        (boss.control.mode == 0 ? hooks.think : hooks.scripted)(boss);
        g_whole_tick = 0;
    }
    // The boss at the end of the range, having come from `prev`.
    static void range_ended(GoBoss2& boss, std::int32_t range, std::int32_t prev)
    {
        boss_start_range(boss, boss.body, range, false);
        boss.body.prev_state = prev;
        model_anim_set_time(boss.body.instance, boss.body.instance.stop_time);
        boss.body.instance.state = (boss.body.instance.state | MODEL_STATE_ENDED) & ~MODEL_STATE_BLENDING;
    }
    // The scripted think in place of the script's ranges.
    void second_behaviour(GoBoss2& boss)
    {
        command({BOSS_CMD_SCRIPT_MODE, 1});
        boss.mode2 = 1;
    }
    // The boss's rows fired once on the range at the frame, as a whole tick would.
    static void fire_at(GoBoss2& boss, std::int32_t range, std::int32_t frame)
    {
        boss_start_range(boss, boss.body, range, false);
        model_anim_set_time(boss.body.instance, static_cast<float>(frame));
        g_whole_tick = 1;
        boss_fire_events(boss, boss.body, boss_class(GO_CLASS_BOSS2)->events);
        g_whole_tick = 0;
    }
    static void place(GoBoss2& boss, const D3DXVECTOR3& at) { matrix_set_position(boss.world, at); }
    // No rain is drawn on the next think.
    static void no_rain(GoBoss2& boss)
    {
        boss.rain_on = 1;
        boss.rain_ticks = -100000;
    }
    // Every multi-purpose object killed and swept but the boss's parts.
    static void clear_xx(GoBoss2& boss)
    {
        const MemPoolDesc& pool = obj_pool_of_class(GO_CLASS_XX);
        for (std::int32_t i = 0; i < pool.count; ++i) {
            GoBase* object = static_cast<GoBase*>(pool.active[i]);
            const bool part = std::any_of(boss.Parts().begin(), boss.Parts().end(),
                                          [&](const ObjHandle<GoXx>& slot) { return slot.get() == object; });
            if (!part) go_kill(*object);
        }
        obj_sweep_dead();
    }
};

// ---- Init --------------------------------------------------------------------------------------------
TEST_F(GoBoss2Test, InitTakesItsRowShapesPartsAndNodes)
{
    play_flag(GF_DIFFICULTY) = 2;
    GoBoss2& boss = make();
    EXPECT_EQ(boss.body.state, 1);
    EXPECT_EQ(boss.body.prev_state, 1);
    EXPECT_EQ(boss.difficulty, 2);
    for (const ModelNode* node : {boss.foot, boss.mouth_back, boss.mouth, boss.eyes[0], boss.eyes[1]})
        EXPECT_NE(node, nullptr);

    const BossShapes& shapes = boss.body.shapes;
    ASSERT_EQ(shapes.count, DEMO_BOSS2_POINTS);
    for (std::uint32_t i = 0; i < shapes.count; ++i)
        EXPECT_FLOAT_EQ(shapes.at(i)->radius, boss.models[0]->points[i].radius * 0.66f) << i;

    struct Case {
        std::uint32_t nodes;
        std::int32_t notify;
        float def;
        std::array<float, 4> resist;
    };
    const Case cases[] = {{31, 0, BOSS_WORLD_DEF + 5.0f, {-0.5f, 0.1f, 0.0f, 0.0f}},
                          {8, 1, 999.0f, {0.0f, 0.0f, 0.0f, 0.0f}}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        GoXx* part = boss.Parts()[i].get();
        ASSERT_NE(part, nullptr);
        const HitChain& chain = part->area<HitChain>();
        EXPECT_EQ(chain.owner_kind, 1);
        EXPECT_EQ(chain.node_count, cases[i].nodes);
        EXPECT_EQ(chain.notify, cases[i].notify);
        EXPECT_EQ(part->status.def, cases[i].def);
        for (std::size_t e = 0; e < 4; ++e)
            EXPECT_EQ(part->status.resist[e], cases[i].resist[e]);
    }
    run(1);
    EXPECT_EQ(matrix_position(boss.Parts()[1].get()->world), D3DXVECTOR3(shapes.at(32)->centre))
        << "the wings' part sits on shape 32";
}

// Without Easy the boss is 5 stronger; with it, on Normal only, it weakens from ten retries on,
// by at most 50, and never in a time attack.
TEST_F(GoBoss2Test, TheEasyTableFollowsTheDifficultyAndTheRetries)
{
    const BossEasyCut cases[] = {{0, 1, 0, 9, 0.0f, 0.0f},      {0, 1, 0, 10, -5.0f, -5.0f},
                                 {0, 1, 0, 60, -50.0f, -50.0f}, {0, 1, 1, 60, 0.0f, 0.0f},
                                 {1, 1, 0, 60, 0.0f, 0.0f},     {0, 0, 0, 0, 5.0f, 5.0f},
                                 {2, 0, 0, 60, 5.0f, 5.0f}};
    expect_easy_cuts(cases, make);
}

// ---- Its steps on the frame ----------------------------------------------------------------------------
// The slow count steps once every third whole step; a part's damage counts its tick.
TEST_F(GoBoss2Test, TheSlowCountAndThePartHitsCount)
{
    GoBoss2& boss = make();
    const int wanted[] = {0, 1, 1, 1, 2, 2, 2, 3};
    for (int tick = 0; tick < 8; ++tick) {
        run(1);
        EXPECT_EQ(boss.slow_count, wanted[tick]) << tick;
    }
    boss.Parts()[0].get()->area<HitChain>().damage_taken = 1.0f;
    boss.Parts()[1].get()->area<HitChain>().damage_taken = 1.0f;
    run(1);
    EXPECT_EQ(boss.part_hits, 2);
    run(3);
    EXPECT_EQ(boss.part_hits, 2) << "only ticks with damage count";
}

// ---- Frame events ---------------------------------------------------------------------------------------
// Each range's footsteps sound once on their frames; state 7's first only after a rock was picked up.
TEST_F(GoBoss2Test, FootstepsSoundOnTheirFramesOnce)
{
    struct Case {
        std::int32_t state;
        std::int32_t step_extra;
        int ticks;
        std::int32_t steps;
    };
    const Case cases[] = {{0, 0, 12, 1}, {1, 0, 22, 1}, {2, 0, 32, 2},  {7, 0, 27, 1},
                          {7, 1, 27, 2}, {8, 0, 77, 4}, {11, 0, 62, 6}, {12, 0, 82, 0}};
    GoBoss2& boss = make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        play(boss, c.state);
        boss.step_extra = c.step_extra;
        take_sounds();
        run(c.ticks);
        EXPECT_EQ(count(take_sounds(), k_footstep), c.steps);
        EXPECT_EQ(boss.step_extra, 0);
    }
}

// Seven shots on the even frames 32-44, all with the volley's values: along the head in script
// mode, mostly toward the hero in think mode, always at unit length.
TEST_F(GoBoss2Test, TheVolleyFiresSevenShotsAlongTheHeadOrTowardTheHero)
{
    hero_pose({.position = {15.0f, 0.0f, 0.0f}}); // below the boss, out of the first shots' reach
    GoBoss2& boss = make();
    for (std::int32_t mode : {1, 0}) {
        SCOPED_TRACE(mode);
        clear_xx(boss); // the first pass's shots and their dust would fill the bench's pool
        command({BOSS_CMD_SCRIPT_MODE, mode});
        command({BOSS_CMD_ANIM, 2, 0});
        boss_start_range(boss, boss.body, 2, false);
        boss.attack_step = 0;
        boss.phase = 7; // the think faces the hero through the volley
        boss.phase_timer = 1000;
        take_sounds();
        // Each shot as it leaves (the newest, one a sound), with the head's direction then.
        std::vector<std::pair<ShotSpawn, D3DXVECTOR3>> fired;
        for (int tick = 0; tick < 16; ++tick) {
            run(1);
            D3DXVECTOR3 head = matrix_position(boss.mouth->pose.world) - matrix_position(boss.mouth_back->pose.world);
            D3DXVec3Normalize(&head, &head);
            const std::vector<EnemyWorldShot> live = shots();
            const auto sounded = static_cast<std::size_t>(count(take_sounds(), 125));
            ASSERT_LE(sounded, live.size());
            for (std::size_t i = live.size() - sounded; i < live.size(); ++i)
                fired.emplace_back(static_cast<const ShotSpawn&>(*live[i].params), head);
        }
        ASSERT_EQ(fired.size(), 7u);
        EXPECT_EQ(boss.attack_step, 14);
        for (const auto& [shot, head] : fired) {
            EXPECT_EQ(shot.effect_id, 91);
            EXPECT_EQ(shot.motion, 2);
            EXPECT_EQ(shot.owner.get(), static_cast<GoBase*>(&boss));
            EXPECT_NEAR(D3DXVec3Length(&shot.dir), 1.0f, 1e-5f);
            EXPECT_NEAR(shot.speed, 0.4f, 0.001f) << "less its first tick's slowing";
            EXPECT_EQ(shot.accel, -0.0001f);
            EXPECT_EQ(shot.effect_time, 8.0f);
            EXPECT_EQ(shot.effect_speed, 1.0f);
            EXPECT_EQ(shot.trail_period, 0);
            EXPECT_EQ(shot.turn_rate, 0.0218166f);
            EXPECT_EQ(shot.motion_b, 80.0f);
            EXPECT_EQ(shot.motion_c, 300.0f);
            EXPECT_EQ(shot.motion_d, 1.0f);
            if (mode == 1)
                EXPECT_NEAR(D3DXVec3Dot(&shot.dir, &head), 1.0f, 1e-4f) << "along the head";
            else
                EXPECT_LT(D3DXVec3Dot(&shot.dir, &head), 0.99f) << "turned toward the hero below";
        }
        run(20);
        EXPECT_EQ(boss.attack_step, 14) << "one pass, seven shots";
        EXPECT_EQ(count(take_sounds(), 125), 0);
    }
}

// The stamp's ring rides the foot at 209, the step closes at 219 with the footstep on the same
// frame, and its hum sounds on each whole tick of frames 240-270.
TEST_F(GoBoss2Test, TheStampStrikesFromTheFootAndHums)
{
    play_flag(GF_BATTLE) = 1;
    GoBoss2& boss = make();
    play(boss, 8);
    boss.attack_step = 0;
    take_sounds();
    run(5);
    EXPECT_EQ(boss.attack_step, 1);
    const std::vector<GoEffect*> rings = effects_of(95);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0]->parent_matrix, &boss.foot->pose.world);
    EXPECT_EQ(rings[0]->follow, EFFECT_FOLLOW_PARENT);
    EXPECT_EQ(count(take_sounds(), k_stamp_sound), 1);
    run(10);
    EXPECT_EQ(boss.attack_step, 2);
    EXPECT_EQ(count(take_sounds(), k_footstep), 2) << "213 and 219";
    run(70);
    EXPECT_EQ(count(take_sounds(), 247), 31);
}

// A change of the slow count lights both eyes, at the glow's size plus one, or 0.5 in state 9.
TEST_F(GoBoss2Test, TheEyesGlowOnEachSlowCountChange)
{
    struct Case {
        std::int32_t state;
        float glow;
        float scale;
    };
    const Case cases[] = {{1, 0.0f, 1.0f}, {1, 2.0f, 3.0f}, {9, 2.0f, 0.5f}};
    GoBoss2& boss = make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        play(boss, c.state);
        run(1);
        for (GoEffect* glow : effects_of(94))
            go_kill(*glow);
        obj_sweep_dead();
        boss.glow = c.glow;
        boss.glow_max = 0.0f;
        boss.slow_count = boss.slow_seen + 1;
        g_whole_tick = 1;
        boss_class(GO_CLASS_BOSS2)->hooks.frame_events(boss);
        g_whole_tick = 0;
        const std::vector<GoEffect*> glows = effects_of(94);
        ASSERT_EQ(glows.size(), 2u);
        for (GoEffect* glow : glows)
            EXPECT_EQ(glow->rotation._11, c.scale) << "the scale it rides its eye at";
        EXPECT_EQ(glows[0]->parent_matrix, &boss.eyes[0]->pose.world);
        EXPECT_EQ(glows[1]->parent_matrix, &boss.eyes[1]->pose.world);
        boss_class(GO_CLASS_BOSS2)->hooks.frame_events(boss);
        EXPECT_EQ(effects_of(94).size(), 2u) << "no change, no glow";
    }
}

// The glow rises to its peak, then falls, and all four values clear once it drops below 0.
TEST_F(GoBoss2Test, TheGlowCurveRisesFallsAndClears)
{
    GoBoss2& boss = make();
    const auto events = boss_class(GO_CLASS_BOSS2)->hooks.frame_events;
    boss.glow_max = 0.2f;
    boss.glow = 0.0f;
    boss.glow_rise = 0.09f;
    boss.glow_fall = 0.07f;
    std::vector<float> seen;
    for (int i = 0; i < 8; ++i) {
        events(boss);
        seen.push_back(boss.glow);
    }
    const std::vector<float> wanted = {0.09f, 0.18f, 0.27f, 0.2f, 0.13f, 0.06f, 0.0f, 0.0f};
    for (std::size_t i = 0; i < wanted.size(); ++i)
        EXPECT_NEAR(seen[i], wanted[i], 1e-5f) << i;
    EXPECT_EQ(boss.glow_max, 0.0f);
    EXPECT_EQ(boss.glow_rise, 0.0f);
    EXPECT_EQ(boss.glow_fall, 0.0f);
}

// A landing after a quiet tick quakes in battle, then rests 10 ticks.
TEST_F(GoBoss2Test, ALandingQuakesOnceItsRestIsOver)
{
    struct Case {
        const char* name;
        std::uint8_t battle;
        std::int32_t cooldown;
        std::int32_t latch;
        std::int32_t quakes;
    };
    const Case cases[] = {{"a fresh landing", 1, 0, 0, 1},
                          {"no battle", 0, 0, 0, 0},
                          {"resting", 1, 3, 0, 0},
                          {"landed the tick before", 1, 0, 1, 0}};
    GoBoss2& boss = make();
    const auto events = boss_class(GO_CLASS_BOSS2)->hooks.frame_events;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        play_flag(GF_BATTLE) = c.battle;
        boss.quake_cooldown = c.cooldown;
        boss.quake_latch = c.latch;
        boss.landing = 1;
        take_sounds();
        events(boss);
        EXPECT_EQ(count(take_sounds(), k_quake), c.quakes);
        EXPECT_EQ(boss.quake_cooldown, 10);
        events(boss);
        EXPECT_EQ(boss.quake_cooldown, 9) << "counted down without a landing";
    }
}

// ---- Death --------------------------------------------------------------------------------------------
// Fallen, it counts the frames it plays: 292 at 6, 113 at 9, and at 60 the story's flag and topic,
// the other foes stopped and the screen's effects cleared; no footstep sounds on the way.
TEST_F(GoBoss2Test, ItsDeathCountsFramesToItsSoundsAndItsEnd)
{
    GoBoss2& boss = make();
    play(boss, 12);
    run(1);
    g_play_state.afterimage_alpha = 0.5f;
    g_play_state.zoom_blur_rate = 0.25f;
    boss.status.hp = 0.0f;
    take_sounds();
    std::vector<std::int32_t> heard;
    for (int tick = 0; tick < 59; ++tick) {
        run(1);
        for (std::int32_t id : take_sounds())
            heard.push_back(id);
    }
    EXPECT_EQ(boss.death_frames, 59);
    EXPECT_EQ(count(heard, 292), 1);
    EXPECT_EQ(count(heard, 113), 1);
    EXPECT_EQ(count(heard, k_footstep), 0);
    EXPECT_EQ(play_flag(GF_BOSS2_DEFEATED), 0);
    run(1);
    EXPECT_EQ(play_flag(GF_BOSS2_DEFEATED), 1);
    EXPECT_EQ(g_play_state.topics[8].known, 1);
    EXPECT_EQ(g_play_state.afterimage_alpha, 0.0f);
    EXPECT_EQ(g_play_state.zoom_blur_rate, 0.0f);
    EXPECT_GT(std::count_if(std::begin(boss.exploded), std::end(boss.exploded),
                            [](std::uint8_t n) { return n > 0; }),
              0);
    EXPECT_LE(*std::max_element(std::begin(boss.exploded), std::end(boss.exploded)), 3);
}

TEST_F(GoBoss2Test, ATimeAttackDeathOnlyEndsTheBattle)
{
    play_flag(GF_TIME_ATTACK) = 1;
    play_flag(GF_BATTLE) = 1;
    GoBoss2& boss = make();
    play(boss, 12);
    run(1);
    boss.status.hp = 0.0f;
    run(70);
    EXPECT_EQ(play_flag(GF_BATTLE), 0);
    EXPECT_EQ(play_flag(GF_BOSS2_DEFEATED), 0);
}

// ---- The update ------------------------------------------------------------------------------------------
// While it thinks the hero stays on the bridge's band; in script mode he walks where he likes.
TEST_F(GoBoss2Test, TheHeroIsKeptOnTheBridgesBandOnlyInThinkMode)
{
    struct Case {
        std::int32_t mode;
        float z;
        float kept;
    };
    const Case cases[] = {{0, 4.0f, 1.325f}, {0, -9.0f, -1.325f}, {0, 1.0f, 1.0f}, {1, 4.0f, 4.0f}};
    make();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.z));
        command({BOSS_CMD_SCRIPT_MODE, c.mode});
        hero_pose({.position = {8.0f, 0.0f, c.z}});
        run_fraction(0.5f);
        EXPECT_EQ(actor_position(hero()).z, c.kept);
    }
}

// In script mode the boss plays the script's range until the second behaviour is asked for; then
// its scripted think takes over.
TEST_F(GoBoss2Test, ScriptModePlaysTheScriptsRangeUntilTheSecondBehaviour)
{
    GoBoss2& boss = make();
    command({BOSS_CMD_SCRIPT_MODE, 1});
    command({BOSS_CMD_ANIM, 4, 0});
    run(1);
    EXPECT_EQ(boss.body.state, 4);
    EXPECT_EQ(boss.phase, 0) << "no think ran";
    boss.mode2 = 1;
    run(1);
    EXPECT_EQ(boss.phase, 5) << "the scripted think's start flies";
    EXPECT_EQ(boss.body.state, 10);
    EXPECT_EQ(boss.phase_timer, 59);
}

// The flight over its cases: it converges on its target and arrives; the ramp turns it from its
// facing toward the target; the hold delays the speed-up; braking slows it near the target and
// gives the move up after 121 whole ticks.
TEST_F(GoBoss2Test, TheFlightSteersRampsHoldsBrakesAndArrives)
{
    GoBoss2& boss = make();
    command({BOSS_CMD_SCRIPT_MODE, 1}); // no think changes the flight
    const auto fly = [&](const D3DXVECTOR3& target, float speed, float ramp) {
        boss.control.move_target = target;
        boss.control.move_stop_radius = 0.5f;
        boss.speed = speed;
        boss.steer_ramp = ramp;
        boss.speed_max = 0.0f;
        boss.speed_accel = 0.0f;
        boss.hold_ticks = 0;
        boss.brake = 0.0f;
        boss.brake_ticks = 0;
        boss.turn_factor = 0.1f;
    };

    place(boss, {0.0f, 6.0f, 0.0f});
    boss.yaw = 0.0f; // facing -z
    fly({10.0f, 8.0f, 0.0f}, 0.4f, 0.0f);
    run(1);
    EXPECT_FLOAT_EQ(boss.steer_ramp, 0.025f);
    const D3DXVECTOR3 first = matrix_position(boss.world);
    EXPECT_LT(first.z, -0.3f) << "a fresh ramp flies along the facing";
    EXPECT_GT(first.y, 6.0f) << "with the target's rise";
    const int ticks = run_while([&] { return boss.control.move_stop_radius != 0.0f; }, 400);
    EXPECT_LT(ticks, 400);
    D3DXVECTOR3 left = D3DXVECTOR3(10.0f, 8.0f, 0.0f) - matrix_position(boss.world);
    EXPECT_LE(D3DXVec3Length(&left), 0.5f) << "arrived";

    struct RampCase {
        float ramp;
        float next;
    };
    for (const RampCase& c : {RampCase{0.5f, 0.525f}, RampCase{0.99f, 1.015f}, RampCase{1.2f, 1.0f},
                              RampCase{-0.5f, 1.0f}}) {
        SCOPED_TRACE(c.ramp);
        place(boss, {0.0f, 6.0f, 0.0f});
        fly({40.0f, 6.0f, 0.0f}, 0.1f, c.ramp);
        run(1);
        EXPECT_FLOAT_EQ(boss.steer_ramp, c.next);
    }

    place(boss, {0.0f, 6.0f, 0.0f});
    fly({40.0f, 6.0f, 0.0f}, 0.1f, 1.0f);
    boss.speed_max = 0.5f;
    boss.speed_accel = 0.05f;
    boss.hold_ticks = 2;
    run(2);
    EXPECT_EQ(boss.speed, 0.1f) << "held";
    EXPECT_EQ(boss.hold_ticks, 0u);
    run(1);
    EXPECT_FLOAT_EQ(boss.speed, 0.15f);
    run(20);
    EXPECT_GE(boss.speed, 0.5f - 1e-4f);
    EXPECT_LT(boss.speed, 0.55f) << "no step past its most";

    place(boss, {0.0f, 6.0f, 0.0f});
    fly({60.0f, 6.0f, 0.0f}, 0.02f, 1.0f);
    boss.brake = 0.5f;
    run(3);
    EXPECT_EQ(boss.speed, 0.02f) << "far from the target: no braking";
    EXPECT_EQ(boss.brake_ticks, 3) << "but the ticks count";
    place(boss, {52.0f, 6.0f, 0.0f});
    run(1);
    EXPECT_FLOAT_EQ(boss.speed, 0.01f) << "within 20 radii, not below 0.01";
    place(boss, {0.0f, 6.0f, 0.0f});
    run(116);
    EXPECT_NE(boss.control.move_stop_radius, 0.0f);
    EXPECT_EQ(boss.brake_ticks, 120);
    run(1);
    EXPECT_EQ(boss.control.move_stop_radius, 0.0f) << "given up at 121";
    EXPECT_EQ(boss.brake, 0.0f);
    EXPECT_EQ(boss.brake_ticks, 0);
}

// The collected damage that fells the boss on a whole tick leaves its frame events unfired and
// starts its death on the same tick.
TEST_F(GoBoss2Test, AFellingTickFiresNoEventAndStartsTheDeath)
{
    hero_pose({.position = {40.0f, 0.0f, 0.0f}});
    GoBoss2& boss = make();
    command({BOSS_CMD_SCRIPT_MODE, 1});
    boss_start_range(boss, boss.body, 2, false);
    command({BOSS_CMD_ANIM, 2, 0});
    model_anim_set_time(boss.body.instance, 31.5f); // the next whole tick reaches the first shot
    boss.Parts()[0].get()->area<HitChain>().damage_taken = boss.status.hp + 1.0f;
    const std::size_t before = shots().size();
    take_sounds();
    run(1);
    EXPECT_LT(boss.status.hp, 1.0f);
    EXPECT_EQ(shots().size(), before);
    EXPECT_EQ(count(take_sounds(), k_footstep), 0);
    EXPECT_EQ(boss.death_frames, 1) << "the death step ran";
}

// ---- Rocks ------------------------------------------------------------------------------------------------
// The pick-up marks the ground at the hero and takes the throw's direction toward a point near him;
// without the hero it does nothing.
TEST_F(GoBoss2Test, ThePickUpMarksTheHeroAndAimsTheThrowNearHim)
{
    add_sound(140);
    GoBoss2& boss = make();
    command({BOSS_CMD_SCRIPT_MODE, 1});
    stand_hero({6.0f, 0.0f, 1.0f});
    take_sounds();
    const std::size_t decals_before = live_of(GOXX_GROUND_DECAL).size();
    fire_at(boss, 3, 75);
    EXPECT_EQ(boss.attack_step, 1);
    EXPECT_EQ(boss.step_extra, 1);
    EXPECT_EQ(boss.aim_locked, 1);
    EXPECT_EQ(count(take_sounds(), 140), 1);
    EXPECT_EQ(live_of(GOXX_GROUND_DECAL).size(), decals_before + 1) << "the mark";
    const D3DXVECTOR3 hand = matrix_position(boss.mouth->pose.world);
    EXPECT_NEAR(D3DXVec3Length(&boss.throw_dir), 1.0f, 1e-5f);
    // Along the direction the throw crosses the ground within 2.5 of the hero each way.
    const float along = -hand.y / boss.throw_dir.y;
    const D3DXVECTOR3 ground = hand + boss.throw_dir * along;
    EXPECT_LE(std::fabs(ground.x - 6.0f), 2.5f);
    EXPECT_LE(std::fabs(ground.z - 1.0f), 2.5f);

    fire_at(boss, 3, 75);
    EXPECT_EQ(count(take_sounds(), 140), 0) << "one rock at a time";

    GoActor* hero = g_player;
    g_player = nullptr;
    boss.attack_step = 0;
    fire_at(boss, 3, 75);
    g_player = hero;
    EXPECT_EQ(boss.attack_step, 0) << "no hero, no rock";
    EXPECT_EQ(count(take_sounds(), 140), 0);
}

// Frame 197 of state 7 throws from afar in phase 6, else the rock held; the harder levels set the
// wave's sparing pattern.
TEST_F(GoBoss2Test, TheThrowsFollowThePhaseTheRockAndTheLevel)
{
    for (std::int32_t id : {123, 239})
        add_sound(id);
    struct Case {
        const char* name;
        std::int32_t phase;
        std::int32_t step;
        std::int32_t difficulty;
        std::int32_t sound; // -1: no throw
        bool pattern;
    };
    const Case cases[] = {{"from afar, Normal", 6, 0, 0, 123, false},
                          {"from afar, Hard", 6, 0, 1, 123, false},
                          {"from afar, Nightmare", 6, 0, 2, 123, true},
                          {"from afar after a pick-up", 6, 1, 2, -1, false},
                          {"the held rock, Normal", 8, 1, 0, 239, false},
                          {"the held rock, Hard", 8, 1, 1, 239, true},
                          {"nothing held", 8, 0, 2, -1, false}};
    GoBoss2& boss = make();
    command({BOSS_CMD_SCRIPT_MODE, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boss.phase = c.phase;
        boss.attack_step = c.step;
        boss.difficulty = c.difficulty;
        boss.pattern = 0;
        take_sounds();
        fire_at(boss, 7, 197);
        const std::vector<std::int32_t> heard = take_sounds();
        for (std::int32_t id : {123, 239})
            EXPECT_EQ(count(heard, id), id == c.sound ? 1 : 0) << id;
        EXPECT_EQ(count(heard, k_stamp_sound), c.sound == 123 ? 1 : 0);
        if (c.pattern)
            EXPECT_TRUE(boss.pattern == 1 || boss.pattern == 2);
        else
            EXPECT_EQ(boss.pattern, 0);
        if (c.sound == 239) {
            EXPECT_EQ(boss.attack_step, 2);
        }
    }
}

// The rows fire once per range start: a range started again fires again.
TEST_F(GoBoss2Test, ARestartedRangeFiresItsRowsAgain)
{
    GoBoss2& boss = make();
    command({BOSS_CMD_SCRIPT_MODE, 1});
    boss.phase = 6;
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        add_sound(123);
        command({BOSS_CMD_ANIM, 7, 0});
        boss_start_range(boss, boss.body, 7, false);
        take_sounds();
        run(25);
        const std::vector<std::int32_t> heard = take_sounds();
        EXPECT_EQ(count(heard, 123), 1) << "the far throw once a pass";
        EXPECT_EQ(count(heard, k_footstep), 1) << "198 alone: no rock was picked up";
    }
}

// ---- The think --------------------------------------------------------------------------------------------
TEST_F(GoBoss2Test, AFreshBossFacesTheHeroInStateOneForSixtyTicks)
{
    GoBoss2& boss = make();
    no_rain(boss);
    think(boss);
    EXPECT_EQ(boss.body.state, 1);
    EXPECT_EQ(boss.phase, 1);
    EXPECT_EQ(boss.phase_timer, 59);
}

// When a phase's time is up the table picks the next, drawing only where a choice is made.
TEST_F(GoBoss2Test, ThePhaseTableChoosesTheNextPhaseByPlaceDrawAndHits)
{
    using Draw = bool (*)(std::int32_t);
    struct Case {
        const char* name;
        std::int32_t phase;
        D3DXVECTOR3 at;
        Draw draw; // null: no draw arranged
        std::int32_t part_hits;
        std::int32_t state;
        std::int32_t next;
        std::int32_t timer;
    };
    const Draw low50 = [](std::int32_t r) { return r % 50 < 25; };
    const Draw high50 = [](std::int32_t r) { return r % 50 >= 25; };
    const Draw high100 = [](std::int32_t r) { return r % 100 >= 80; };
    const Draw low100 = [](std::int32_t r) { return r % 100 < 80; };
    const Case cases[] = {
        {"middle, off the band: the rock", 1, {60.0f, 8.0f, 6.0f}, low50, 0, 3, 8, 1119},
        {"middle, off the band: the volley", 1, {61.0f, 8.0f, -5.0f}, high50, 0, 2, 7, 99},
        {"off the middle: the far throw", 1, {57.0f, 8.0f, 6.0f}, nullptr, 0, 7, 6, 1119},
        {"on the band: the far throw", 1, {60.0f, 8.0f, 4.0f}, nullptr, 0, 7, 6, 1119},
        {"wind-up, the draw: one flight", 2, {60.0f, 8.0f, 0.0f}, high100, 10, 10, 5, 998},
        {"wind-up, few hits: one flight", 2, {60.0f, 8.0f, 0.0f}, low100, 4, 10, 5, 998},
        {"wind-up, many hits: the runs", 2, {60.0f, 8.0f, 0.0f}, low100, 5, 10, 9, 998},
        {"wind-up south: the runs", 2, {60.0f, 8.0f, -6.0f}, nullptr, 0, 10, 9, 998},
        {"after a flight", 5, {60.0f, 8.0f, 0.0f}, nullptr, 0, 9, 1, 59},
        {"after a phase 3", 3, {60.0f, 8.0f, 0.0f}, nullptr, 0, 9, 1, 59},
        {"after the far throw", 6, {60.0f, 8.0f, 0.0f}, nullptr, 0, 1, 2, 99},
        {"after the volley", 7, {60.0f, 8.0f, 0.0f}, nullptr, 0, 1, 2, 99},
        {"after the rock", 8, {60.0f, 8.0f, 0.0f}, nullptr, 0, 1, 2, 99},
        {"after the runs", 9, {60.0f, 8.0f, 0.0f}, nullptr, 0, 1, 2, 29},
        {"any other", 11, {60.0f, 8.0f, 0.0f}, nullptr, 0, 1, 1, 59},
    };
    GoBoss2& boss = make();
    stand_hero({60.0f, 0.0f, 0.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place(boss, c.at);
        no_rain(boss);
        boss_start_range(boss, boss.body, 4, false);
        boss.phase = c.phase;
        boss.phase_timer = 0;
        boss.part_hits = c.part_hits;
        boss.aim_locked = 1;
        boss.runs_left = 0;
        boss.control.move_stop_radius = 0.0f;
        if (c.draw) rand_arrange(first_value(c.draw), 1);
        think(boss);
        EXPECT_EQ(boss.body.state, c.state);
        EXPECT_EQ(boss.body.prev_state, 4);
        EXPECT_EQ(boss.phase, c.next);
        EXPECT_EQ(boss.phase_timer, c.timer);
        if ((c.phase >= 3 && c.phase <= 9) || c.state == 3) {
            EXPECT_EQ(boss.aim_locked, 0);
        }
        if (c.phase == 2) {
            EXPECT_EQ(boss.runs_left, c.next == 9 ? 5 : 1);
            EXPECT_EQ(boss.part_hits, c.next == 9 ? 0 : c.part_hits);
            EXPECT_EQ(boss.glow_max, 4.0f);
            EXPECT_EQ(boss.speed_max, 0.7f);
        }
    }
}

// Phase 5 never flies to the point it flew to last; above Normal its points are 0, 4, 5 and 6.
TEST_F(GoBoss2Test, TheSingleFlightNeverPicksItsLastPointAgain)
{
    GoBoss2& boss = make();
    for (std::int32_t difficulty : {0, 1}) {
        SCOPED_TRACE(difficulty);
        boss.difficulty = difficulty;
        const std::set<std::int32_t> allowed =
            difficulty == 0 ? std::set<std::int32_t>{0, 1, 2, 3} : std::set<std::int32_t>{0, 4, 5, 6};
        std::set<std::int32_t> seen;
        for (int flight = 0; flight < 40; ++flight) {
            const std::int32_t last = boss.last_pick;
            no_rain(boss);
            boss.phase = 5;
            boss.phase_timer = 100;
            boss.runs_left = 1;
            boss.run_steps = 0;
            boss.control.move_stop_radius = 0.0f;
            think(boss);
            EXPECT_NE(boss.last_pick, last);
            EXPECT_TRUE(allowed.count(boss.last_pick)) << boss.last_pick;
            seen.insert(boss.last_pick);
            EXPECT_EQ(boss.control.move_stop_radius, 0.5f);
            EXPECT_EQ(boss.brake, 0.9f);
            EXPECT_EQ(boss.speed, 0.4f);
        }
        EXPECT_EQ(seen, allowed);
    }
    no_rain(boss);
    boss.control.move_stop_radius = 0.0f;
    think(boss);
    EXPECT_EQ(boss.phase, 1) << "the flight over, the phase ends";
}

// The first flight of the runs picks the run by the hero's side of the bridge (which a broken tile
// turns round), the boss's z and the level.
TEST_F(GoBoss2Test, TheRunIsChosenBySideZBrokenTileAndLevel)
{
    struct Case {
        const char* name;
        float hero_x;
        float boss_z;
        bool broken;
        std::int32_t difficulty;
        std::int32_t side;
        std::set<std::int32_t> runs;
    };
    const Case cases[] = {
        {"west hero", 50.0f, 0.0f, false, 0, 1, {0, 1, 2}},
        {"hero at the middle", 60.0f, 0.0f, false, 0, 1, {0, 1, 2}},
        {"east hero", 70.0f, 0.0f, false, 0, 0, {4, 5, 6}},
        {"west hero, broken tile", 50.0f, 0.0f, true, 0, 0, {4, 5, 6}},
        {"middle hero, broken tile", 60.0f, 0.0f, true, 0, 1, {0, 1, 2}},
        {"south, side 1, Normal", 50.0f, -6.0f, false, 0, 1, {2}},
        {"south, side 1, Hard", 50.0f, -6.0f, false, 1, 1, {2, 3}},
        {"south, side 0, Normal", 70.0f, -6.0f, false, 0, 0, {6}},
        {"south, side 0, Hard", 70.0f, -6.0f, false, 1, 0, {6, 7}},
    };
    GoBoss2& boss = make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stand_hero({c.hero_x, 0.0f, 0.0f});
        boss.tile_count = c.broken ? 1 : 0;
        boss.tiles[0] = {}; // no mesh: a broken tile
        boss.difficulty = c.difficulty;
        boss2_copy_runs(boss);
        std::set<std::int32_t> seen;
        for (int choice = 0; choice < 30; ++choice) {
            place(boss, {60.0f, 8.0f, c.boss_z});
            no_rain(boss);
            boss.phase = 9;
            boss.phase_timer = 100;
            boss.runs_left = 5;
            boss.run_steps = 0;
            boss.control.move_stop_radius = 0.0f;
            think(boss);
            EXPECT_EQ(boss.side, c.side);
            const std::int32_t run = (boss.waypoint - 1) / 5;
            EXPECT_EQ((boss.waypoint - 1) % 5, 0);
            seen.insert(run);
            EXPECT_EQ(D3DXVECTOR3(boss.control.move_target), boss.runs[boss.waypoint - 1]);
        }
        EXPECT_EQ(seen, c.runs);
    }
    boss2_copy_runs(boss);
}

// The second flight of the runs speeds up from a crawl, plays state 8 and lights the boss red; the
// last flight brakes; the runs over, the phase ends.
TEST_F(GoBoss2Test, TheRunsSecondFlightSpeedsUpAndGlowsRed)
{
    for (std::int32_t difficulty : {0, 1}) {
        SCOPED_TRACE(difficulty);
        GoBoss2& boss = make();
        stand_hero({50.0f, 0.0f, 0.0f});
        boss.difficulty = difficulty;
        place(boss, {60.0f, 8.0f, 0.0f});
        boss.phase = 9;
        boss.phase_timer = 999;
        boss.runs_left = 5;
        boss.speed_accel = 0.01f;
        const auto next_flight = [&] {
            no_rain(boss);
            boss.control.move_stop_radius = 0.0f;
            think(boss);
        };
        next_flight();
        EXPECT_EQ(boss.speed, 0.4f);
        EXPECT_EQ(boss.turn_factor, 0.05f);
        EXPECT_EQ(boss.brake, 0.0f);
        const D3DXVECTOR3 to = D3DXVECTOR3(boss.control.move_target) - matrix_position(boss.world);
        D3DXVECTOR3 push = boss.control.move_velocity;
        EXPECT_NEAR(D3DXVec3Length(&push), 0.2f, 1e-5f) << "half the speed";
        EXPECT_NEAR(D3DXVec3Dot(&push, &to), 0.2f * D3DXVec3Length(&to), 1e-3f);
        const std::size_t lights = live_of(GOXX_POINT_LIGHT).size();
        next_flight();
        EXPECT_EQ(boss.body.state, 8);
        EXPECT_EQ(boss.speed, 0.02f);
        EXPECT_FLOAT_EQ(boss.speed_accel, 0.015f);
        EXPECT_EQ(boss.speed_max, 0.5f);
        EXPECT_EQ(boss.hold_ticks, 100u);
        ASSERT_EQ(live_of(GOXX_POINT_LIGHT).size(), lights + 1);
        const PointLightState& light = live_of(GOXX_POINT_LIGHT).back()->area<PointLightState>();
        EXPECT_EQ(light.params.colour[1][0], 0.8f);
        EXPECT_EQ(light.params.phase_ticks[0], 160);
        EXPECT_EQ(light.params.phase_ticks[1], 80);
        EXPECT_EQ(light.params.slot, 1);
        if (difficulty == 0)
            EXPECT_EQ(boss.pattern, 0);
        else
            EXPECT_TRUE(boss.pattern == 1 || boss.pattern == 2);
        next_flight();
        next_flight();
        next_flight();
        EXPECT_EQ(boss.runs_left, 0);
        EXPECT_EQ(boss.brake, 0.9f) << "the last flight brakes";
        EXPECT_EQ(boss.run_steps, 5);
        next_flight();
        EXPECT_EQ(boss.phase, 2) << "the runs over";
        remove_boss(boss);
    }
}

// At a range's end the follow-up plays (the others play again), started without a blend; state
// 7's end closes its phase.
TEST_F(GoBoss2Test, AtARangesEndTheFollowUpPlaysAndStateSevensEndClosesThePhase)
{
    struct Case {
        std::int32_t state;
        std::int32_t phase;
        std::int32_t next;
        std::int32_t next_phase;
    };
    const Case cases[] = {{3, 7, 7, 7}, {8, 7, 0, 7}, {10, 7, 0, 7}, {9, 7, 1, 7}, {2, 7, 2, 7}, {7, 8, 1, 2}};
    GoBoss2& boss = make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        no_rain(boss);
        range_ended(boss, c.state, 5);
        boss.phase = c.phase;
        boss.phase_timer = 50;
        const std::int32_t attack = boss.attack_id;
        think(boss);
        EXPECT_EQ(boss.body.state, c.next);
        EXPECT_EQ(boss.phase, c.next_phase);
        EXPECT_NE(boss.attack_id, attack);
        if (c.state != 7) {
            EXPECT_EQ(boss.body.prev_state, c.next);
            EXPECT_EQ(boss.phase_timer, 49);
            EXPECT_EQ(boss.body.instance.state & MODEL_STATE_BLENDING, 0u) << "no blend";
        }
    }
}

// A rain of rocks starts on 2 draws in 100 at one of three places along the bridge and stops after
// 60 ticks.
TEST_F(GoBoss2Test, TheRockRainFallsAtOneOfThreePlacesAndStops)
{
    for (std::int32_t effect : {59, 286})
        lasting_effect(effect);
    GoBoss2& boss = make();
    boss.phase_timer = 500;
    boss.phase = 7;
    rand_arrange([](std::span<const std::int32_t> r) { return r[0] % 100 >= 2; }, 1);
    think(boss);
    EXPECT_EQ(boss.rain_on, 0);
    EXPECT_TRUE(effects_of(59).empty());
    const float xs[] = {60.0f, 48.0f, 72.0f};
    for (std::int32_t place_index = 0; place_index < 3; ++place_index) {
        SCOPED_TRACE(place_index);
        for (GoEffect* effect : effects_of(59))
            go_kill(*effect);
        for (GoEffect* effect : effects_of(286))
            go_kill(*effect);
        obj_sweep_dead();
        boss.rain_on = 0;
        static std::int32_t s_wanted;
        s_wanted = place_index;
        rand_arrange([](std::span<const std::int32_t> r) { return r[0] % 100 < 2 && r[1] % 3 == s_wanted; }, 2);
        think(boss);
        EXPECT_EQ(boss.rain_on, 1);
        const std::vector<GoEffect*> rocks = effects_of(59);
        ASSERT_EQ(rocks.size(), 2u);
        EXPECT_EQ(matrix_position(rocks[0]->world), D3DXVECTOR3(xs[place_index], 3.7f, 6.0f));
        EXPECT_EQ(matrix_position(rocks[1]->world), D3DXVECTOR3(xs[place_index], 3.7f, -6.0f));
        const std::vector<GoEffect*> sheets = effects_of(286);
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_EQ(matrix_position(sheets[0]->world), D3DXVECTOR3(xs[place_index], 3.7f, 0.0f));
        EXPECT_EQ(sheets[0]->side, 1);
    }
    for (int tick = 0; tick < 60; ++tick)
        think(boss);
    EXPECT_EQ(boss.rain_on, 1);
    think(boss);
    EXPECT_EQ(boss.rain_on, 0) << "over above 60";
}

// The scripted think: no rain, its own phase ends and range ends, the flight to point 0 and the
// hover over the hero.
TEST_F(GoBoss2Test, TheScriptedThinkTakesItsOwnPaths)
{
    struct Case {
        const char* name;
        std::int32_t phase;
        std::int32_t state;
        std::int32_t next;
        std::int32_t timer;
    };
    const Case cases[] = {{"facing", 1, 1, 1, 39},   {"wind-up", 2, 10, 2, 39}, {"flight", 5, 2, 7, 99},
                          {"far throw", 6, 1, 2, 99}, {"runs", 9, 1, 2, 29},     {"start", 0, 10, 5, 59}};
    GoBoss2& boss = make();
    second_behaviour(boss);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boss.rain_on = 0;
        boss.phase = c.phase;
        boss.phase_timer = 0;
        rand_arrange([](std::span<const std::int32_t> r) { return r[0] % 100 < 2; }, 1);
        think(boss);
        EXPECT_EQ(boss.rain_on, 0) << "no rain";
        EXPECT_EQ(boss.body.state, c.state);
        EXPECT_EQ(boss.phase, c.next);
        EXPECT_EQ(boss.phase_timer, c.timer);
        if (c.phase == 5) {
            EXPECT_EQ(boss.body.prev_state, 9);
        }
    }

    boss.phase = 5;
    boss.phase_timer = 100;
    boss.runs_left = 1;
    boss.last_pick = 0;
    boss.control.move_stop_radius = 0.0f;
    think(boss);
    EXPECT_EQ(D3DXVECTOR3(boss.control.move_target), D3DXVECTOR3(60.0f, 8.5f, 10.0f)) << "always point 0";

    stand_hero({50.0f, 0.0f, 1.0f});
    boss.phase = 8;
    place(boss, {40.0f, 9.0f, 0.0f});
    boss.control.move_stop_radius = 0.0f;
    think(boss);
    EXPECT_EQ(D3DXVECTOR3(boss.control.move_target), D3DXVECTOR3(50.0f, 6.5f, 1.0f));
    EXPECT_EQ(boss.control.move_stop_radius, 0.625f);
    EXPECT_EQ(boss.speed, 0.08f);
    place(boss, {50.5f, 6.5f, 1.0f});
    boss.control.move_stop_radius = 0.0f;
    think(boss);
    EXPECT_EQ(boss.control.move_stop_radius, 0.0f) << "already over the hero";

    struct RangeCase {
        std::int32_t state;
        std::int32_t next;
    };
    for (const RangeCase& c : {RangeCase{3, 3}, RangeCase{8, 0}, RangeCase{9, 1}, RangeCase{10, 0}}) {
        SCOPED_TRACE(c.state);
        boss.phase = 7;
        boss.phase_timer = 50;
        range_ended(boss, c.state, 5);
        think(boss);
        EXPECT_EQ(boss.body.state, c.next);
    }
}

// Felled, the boss stops the time-attack clock, fades through its control block, plays its defeat
// once and marks its fading at the defeat's end; the think fades slower than the scripted one,
// which leaves the alpha as it is.
TEST_F(GoBoss2Test, TheDefeatStartsTheFadeAndTheDefeatRange)
{
    struct Case {
        std::int32_t mode;
        float rate;
        float floored;
    };
    for (const Case& c : {Case{0, 0.0031f, 0.0f}, Case{1, 0.01f, -0.2f}}) {
        SCOPED_TRACE(c.mode);
        play_flag(GF_TA_CLOCK_STARTED) = 1;
        GoBoss2& boss = make();
        if (c.mode == 1) second_behaviour(boss);
        boss.status.hp = 0.0f;
        boss.alpha = -0.2f;
        think(boss);
        EXPECT_EQ(play_flag(GF_TA_CLOCK_STARTED), 0);
        EXPECT_EQ(boss.control.alpha_target, 0.0f);
        EXPECT_EQ(boss.control.alpha_rate, c.rate);
        EXPECT_EQ(boss.alpha, c.floored);
        EXPECT_EQ(boss.body.state, 12);
        for (const ObjHandle<GoXx>& slot : boss.Parts())
            EXPECT_EQ(slot.get()->area<HitChain>().attack_switch, 0);
        const std::int32_t attack = boss.attack_id;
        think(boss);
        EXPECT_EQ(boss.attack_id, attack) << "entered once";
        EXPECT_EQ(boss.defeat_fading, 0);
        range_ended(boss, 12, 12);
        think(boss);
        EXPECT_EQ(boss.defeat_fading, 1);
        remove_boss(boss);
    }
}

// ---- Drawing ------------------------------------------------------------------------------------------------
// The model shows only above alpha 0.12.
TEST_F(GoBoss2Test, ItIsDrawnOnlyAboveAFaintAlpha)
{
    GoBoss2& boss = make();
    const auto draws = [&](float alpha) {
        boss.alpha = alpha;
        d3d8_seam_log_draws(false);
        d3d8_seam_log_draws(true);
        g_d3d_device->BeginScene();
        boss_draw(nullptr, &boss);
        g_d3d_device->EndScene();
        const std::size_t count = d3d8_seam_draws().size();
        d3d8_seam_log_draws(false);
        return count;
    };
    EXPECT_EQ(draws(0.12f), 0u);
    EXPECT_GT(draws(0.13f), 0u);
}

} // namespace
