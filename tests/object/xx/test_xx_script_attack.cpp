// The animation scripts' attack objects over the collision world: the wave and its puffs, the
// ribbon attack in its two modes with the strands it leads, and the object that stays with its
// actor and stirs the water.
#include "game/g_game_flags.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/obj_manager.h"
#include "object/xx/xx_local.h"
#include "platform/impl/d3d8_seams.h"
#include "scenegraph/renderer_camera.h"
#include "xx_world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Effect ids the tests look for among live effects: the wave's puffs, the ribbon attack's warning
// mark and the ribbon hop's flash; k_effects hands all three to SetUpWorld.
constexpr std::int32_t k_puff = 50;
constexpr std::int32_t k_warning = 111;
constexpr std::int32_t k_hop = 110;
constexpr std::int32_t k_effects[] = {k_puff, k_warning, k_hop};

// Reads only the dead flag, so an object killed this tick still sits in its pool until
// obj_sweep_dead runs; the helpers below use this to leave such objects out.
bool dead(const GoBase& object)
{
    return (object.flags & GO_FLAG_DEAD) != 0;
}

// Walks the first count entries of the effect pool's active list and keeps those with the id and
// no dead flag, so a puff that has ended but not yet been swept is not counted.
std::vector<GoEffect*> live_effects(std::int32_t id)
{
    std::vector<GoEffect*> found;
    for (std::int32_t i = 0; i < g_pool_effect.count; ++i) {
        auto* effect = static_cast<GoEffect*>(g_pool_effect.active[i]);
        if (effect->effect_id == id && !dead(*effect)) found.push_back(effect);
    }
    return found;
}

// Applies the same dead-flag filter to one multi-purpose subtype, so ribbon segments can be
// counted before the sweep drops the dead ones.
std::vector<GoXx*> live_of(GoXxSubtype subtype)
{
    std::vector<GoXx*> found;
    goxx_for_each_live(subtype, [&](GoXx& object) {
        if (!dead(object)) found.push_back(&object);
    });
    return found;
}

// The attacks beside the hero; only the attacks are stepped.
class ScriptAttackTest : public XxWorldTest {
protected:
    void SetUp() override
    {
        SetUpWorld(k_effects);
        // Pinned to 1 so every run steps with the same frame length.
        g_frame_step = 1.0f;
    }

    // Whole ticks of the object's own update, drawn or not; false once it died.
    static bool step(GoXx& object, int ticks, bool drawn = false)
    {
        // The loop checks the dead flag before each Update, so a dead object is never updated
        // again. The draw flag is cleared afterwards, so a later call without drawn queues
        // nothing. The result is false on the tick the object dies, so in while (step(x, 1)) ++n
        // the count is the ticks survived and the fatal tick is n + 1.
        g_whole_tick = 1;
        g_draw_frame = drawn;
        for (int i = 0; i < ticks && !dead(object); ++i)
            object.Update();
        g_draw_frame = 0;
        return !dead(object);
    }

    // Whole ticks of every multi-purpose object, as the world steps them, the dead swept.
    static void run_world(int ticks)
    {
        // Each tick updates every object still alive, then sweeps the dead, so handles to objects
        // that died clear within that same tick; released ribbon segments fade out and vanish this
        // way.
        g_whole_tick = 1;
        for (int i = 0; i < ticks; ++i) {
            for (std::int32_t k = 0; k < g_pool_xx.count; ++k) {
                auto& object = *static_cast<GoXx*>(g_pool_xx.active[k]);
                if (!dead(object)) object.Update();
            }
            obj_sweep_dead();
        }
    }

    static GoXx& make() { return *obj_create<GoXx>(g_pool_xx); }

    // Turns a physics actor into a target: flags cleared, an active enemy hit sphere of radius 0.5
    // centred half a unit above its position, and 100 of 100 hp, so any damage shows as hp below
    // 100.
    GoActor& enemy(const D3DXVECTOR3& at)
    {
        GoActor& actor = physics_actor(20, at);
        actor.flags = 0;
        actor.hit_shape.class_bits = HIT_ACTIVE | HIT_ENEMY;
        actor.hit_shape.centre = at + D3DXVECTOR3(0.0f, 0.5f, 0.0f);
        actor.hit_shape.radius = 0.5f;
        actor.status.hp = 100.0f;
        actor.status.max_hp = 100.0f;
        return actor;
    }
};

// ---- The wave ------------------------------------------------------------------------------------------
WaveParams wave_along(const D3DXVECTOR3& from, float heading, GoActor& source)
{
    // Three puffs four ticks apart give the wave 3 x 4 + 1 = 13 ticks of life on the floor. Each
    // puff is checked for the value, the effect time and the source.
    WaveParams params{};
    params.position = from;
    params.speed = 0.05f;
    params.heading = heading;
    params.effect_time = 2.5f;
    params.size = 1.0f;
    params.source = ObjHandle<GoActor>(&source);
    params.puff_value = 0x1234;
    params.puff_count = 3;
    params.puff_effect_id = k_puff;
    params.puff_period = 4;
    return params;
}

TEST_F(ScriptAttackTest, AWavePuffsAtItsPeriodWithItsWordsAndScorchesOnOddCountdowns)
{
    GoXx& wave = make();
    goxx_init_script_attack_wave(wave, wave_along({-2.0f, 0.75f, -3.0f}, 0.0f, *m_hero));
    // Half a period of 4 ticks at 0.05 a tick is 0.1 along x, so the start is -1.9.
    EXPECT_NEAR(wave.world._41, -2.0f + 2 * 0.05f, 1e-6f) << "half a period ahead";
    EXPECT_NEAR(wave.world._42, 0.0f, 1e-6f) << "0.75 down";

    std::vector<int> puffed_on, scorched_on;
    // Each tick compares the live puff and ground decal counts with how many were seen so far, so
    // each new one records the tick it appeared on; the loop ends on the tick the wave dies.
    for (int tick = 1; step(wave, 1); ++tick) {
        if (std::ssize(live_effects(k_puff)) > std::ssize(puffed_on)) puffed_on.push_back(tick);
        if (g_goxx_live_count[GOXX_GROUND_DECAL] > std::ssize(scorched_on)) scorched_on.push_back(tick);
    }
    EXPECT_EQ(puffed_on, (std::vector<int>{1, 5, 9})) << "the first whole tick puffs";
    EXPECT_EQ(scorched_on, (std::vector<int>{1, 3, 5, 7, 9, 11}));
    EXPECT_EQ(wave.area<WaveAttack>().ticks_left, 0) << "3 puffs x 4 ticks + 1";
    for (const GoEffect* puff : live_effects(k_puff)) {
        EXPECT_EQ(puff->owner.get(), m_hero);
        EXPECT_EQ(puff->value, 0x1234u);
        EXPECT_EQ(puff->side, 0) << "the player's wave";
        EXPECT_EQ(puff->power_a, 2.5f) << "the effect time";
    }
}

TEST_F(ScriptAttackTest, AWaveDiesAtTheNextPuffAfterAWall)
{
    // Along -x toward the wall at x -6, which it crosses between two puffs.
    WaveParams params = wave_along({-4.4f, 0.75f, 3.0f}, 3.14159265f, *m_hero);
    // At speed 0.25 and a period of 4, puffs land a whole unit apart. A count of 100 means the
    // wall, not the count, ends the run.
    params.speed = 0.25f;
    params.puff_count = 100;
    GoXx& wave = make();
    goxx_init_script_attack_wave(wave, params);
    int lived = 0;
    while (step(wave, 1))
        ++lived;
    // Starting at -4.9 it passes -6 after its puff at -5.9; the puff of tick 9 finds the wall
    // behind it.
    EXPECT_EQ(lived + 1, 9);
    // The puffs of ticks 1, 5 and 9 are all live, so the wave still makes its ninth-tick puff on
    // the tick it dies.
    EXPECT_EQ(std::ssize(live_effects(k_puff)), 3);
}

TEST_F(ScriptAttackTest, OverWaterAWaveRunsShorterAndSinksSlower)
{
    struct Case {
        const char* what;
        D3DXVECTOR3 from;
        int ticks;
    };
    // 3 x 4 + 1 ticks on the floor; over the pool every tick costs 3.
    const Case cases[] = {{"floor", {-2.0f, 1.75f, -3.0f}, 13}, {"pool", {5.0f, 1.75f, -1.5f}, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WaveParams params = wave_along(c.from, 0.0f, *m_hero);
        params.speed = 0.01f;
        GoXx& wave = make();
        goxx_init_script_attack_wave(wave, params);
        int ticks = 0;
        while (step(wave, 1))
            ++ticks;
        // On the floor the 13 ticks run down one a tick. Over the pool 13 drops by 3 to 10, 7, 4
        // and 1, and the fifth tick ends it.
        EXPECT_EQ(ticks + 1, c.ticks);
    }
    GoXx& wave = make();
    // 1.3 high: 0.3 over the pool's surface, 1.3 over the floor under it.
    goxx_init_script_attack_wave(wave, wave_along({5.0f, 2.05f, -1.5f}, 0.0f, *m_hero));
    // One tick is enough for the vertical speed to show which surface the wave measured against.
    step(wave, 1);
    EXPECT_EQ(wave.area<WaveAttack>().vertical_speed, -0.125f) << "falling over the pool";
}

TEST_F(ScriptAttackTest, TheFireWavesLightFollowsItAndAnEndedLightIsLeftAlone)
{
    // Casting action 2 gives the wave a light; the same wave made under action 0 below gets none.
    m_hero->script.current_action = PLAYER_ACTION_CAST_2;
    GoXx& wave = make();
    goxx_init_script_attack_wave(wave, wave_along({-2.0f, 0.75f, -3.0f}, 0.0f, *m_hero));
    GoXx* light = wave.area<WaveAttack>().light.get();
    ASSERT_NE(light, nullptr);
    const PointLightState& keys = light->area<PointLightState>();
    // The light's two phases, 3 ticks and 13 - 3, add up to the wave's 13-tick life.
    EXPECT_EQ(keys.params.phase_ticks[0], 3);
    EXPECT_EQ(keys.params.phase_ticks[1], 13 - 3);
    EXPECT_EQ(keys.params.colour[1][0], 1.0f);
    // After three drawn ticks the light sits at the wave's position.
    step(wave, 3, true);
    EXPECT_EQ(matrix_position(light->world), matrix_position(wave.world));

    // Killing and sweeping the light empties the wave's handle to it; the wave then lives two more
    // ticks without it.
    go_kill(*light);
    obj_sweep_dead();
    EXPECT_FALSE(wave.area<WaveAttack>().light);
    EXPECT_TRUE(step(wave, 2, true));

    m_hero->script.current_action = 0;
    GoXx& plain = make();
    goxx_init_script_attack_wave(plain, wave_along({-2.0f, 0.75f, -3.0f}, 0.0f, *m_hero));
    EXPECT_FALSE(plain.area<WaveAttack>().light);
}

TEST_F(ScriptAttackTest, AnEndlessPuffCountIsHeldToTheLongestRun)
{
    WaveParams params = wave_along({-2.0f, 0.75f, -3.0f}, 0.0f, *m_hero);
    // Count and period are both at their largest. Their product does not fit, so ticks_left is
    // held to the largest int32 instead.
    params.puff_count = 0xFFFFFFFFu;
    params.puff_period = 0xFFFFFFFFu;
    GoXx& wave = make();
    goxx_init_script_attack_wave(wave, params);
    EXPECT_EQ(wave.area<WaveAttack>().ticks_left, std::numeric_limits<std::int32_t>::max());
    EXPECT_TRUE(step(wave, 3));
    // Three steps take the puff countdown to INT32_MAX - 2, so the held value counts down like any
    // other.
    EXPECT_EQ(wave.area<WaveAttack>().puff_countdown, std::numeric_limits<std::int32_t>::max() - 2);
}

// ---- The ribbon attack -----------------------------------------------------------------------------
RibbonAttackParams ribbons_at(const D3DXVECTOR3& at, GoBase& source)
{
    // One ribbon unless a test asks for more.
    RibbonAttackParams params{};
    params.position = at;
    params.source = ObjHandle<GoBase>(&source);
    params.attack_id = 0x01000077;
    params.ribbon_count = 1;
    return params;
}

TEST_F(ScriptAttackTest, AGroundSweepHitsAnEnemyAheadOnceAndEndsAfter19Ticks)
{
    // Three enemies on the line z 2: 2 units ahead of the sweep's start at x -3, 6 units ahead,
    // and 2 units behind.
    GoActor& ahead = enemy({-1.0f, 0.0f, 2.0f});
    GoActor& far = enemy({3.0f, 0.0f, 2.0f});
    GoActor& behind = enemy({-5.0f, 0.0f, 2.0f});
    RibbonAttackParams params = ribbons_at({-3.0f, 0.0f, 2.0f}, *m_hero);
    params.ground = 1;
    GoXx& sweep = make();
    // In ground mode init returns false, yet it still lays two ribbon segments and sets
    // attack_bonus to -2.
    EXPECT_FALSE(goxx_init_script_attack_ribbons(sweep, params)) << "no ribbon to turn toward";
    EXPECT_EQ(std::ssize(live_of(GOXX_RIBBON_SEGMENT)), 2);
    EXPECT_EQ(sweep.attack.attack_bonus, -2.0f);

    std::vector<float> ahead_hp;
    int lived = 0;
    // The ahead enemy's hp is recorded after each tick the sweep survives; if every entry equals
    // the final hp, all of its damage came in the first tick.
    while (step(sweep, 1)) {
        ahead_hp.push_back(ahead.status.hp);
        ++lived;
    }
    EXPECT_EQ(lived + 1, 19);
    EXPECT_LT(ahead.status.hp, 100.0f);
    EXPECT_EQ(std::ranges::count(ahead_hp, ahead.status.hp), std::ssize(ahead_hp))
        << "struck on its first tick only";
    EXPECT_EQ(far.status.hp, 100.0f) << "6 away";
    EXPECT_EQ(behind.status.hp, 100.0f);
}

TEST_F(ScriptAttackTest, TargetRibbonsAimAtTheLanePointsWithAWarningMark)
{
    struct Case {
        std::int32_t count;
        std::int32_t single;
        std::int32_t lane;
        std::uint32_t ribbons;
        float lane_x;
    };
    // A count of 0 still makes one ribbon, 21 is held to 20, single makes one out of 5, and 3
    // makes 3. Lane 0 puts the first point near x 0, lane 1 near x 3, and lanes 4 and 9 both near
    // x -6.
    const Case cases[] = {{0, 0, 0, 1, 0.0f}, {21, 0, 1, 20, 3.0f}, {5, 1, 4, 1, -6.0f}, {3, 0, 9, 3, -6.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "count " << c.count << " single " << c.single << " lane " << c.lane);
        // The warning count before the call, since each call must add exactly one warning mark.
        const std::ptrdiff_t warnings = std::ssize(live_effects(k_warning));
        RibbonAttackParams params = ribbons_at({0.0f, 1.0f, 0.0f}, *m_hero);
        params.ribbon_count = c.count;
        params.single = c.single;
        params.lane = c.lane;
        GoXx& attack = make();
        EXPECT_TRUE(goxx_init_script_attack_ribbons(attack, params));
        const RibbonAttack& state = attack.area<RibbonAttack>();
        ASSERT_EQ(state.target_count, c.ribbons);
        const RibbonTarget& target = state.targets[0];
        EXPECT_NEAR(target.point.x, c.lane_x, 0.5f);
        EXPECT_EQ(target.point.y, 0.1f);
        EXPECT_NEAR(target.point.z, -6.0f, 0.25f);
        EXPECT_EQ(target.object.get(), m_hero);
        EXPECT_EQ(std::ssize(live_effects(k_warning)), warnings + 1);
        // Each segment handle is held once by the attack: ref_count 1 and held set.
        for (const ObjHandle<GoXx>& held : state.segments) {
            ASSERT_TRUE(held);
            EXPECT_EQ(held.get()->ref_count, 1u);
            EXPECT_EQ(held.get()->area<RibbonSegment>().held, 1);
        }
    }
}

TEST_F(ScriptAttackTest, RibbonsHopWithAFlashOnlyWhileTheirBossLives)
{
    for (bool boss : {false, true}) {
        SCOPED_TRACE(boss ? "a live boss" : "no boss");
        // The world is rebuilt for each case so a boss from the first run cannot carry into the
        // second; the hero stands on the line z -6 of the target point.
        reset_world();
        m_hero = &physics_actor(ACTOR_CAST_HERO, {-3.0f, 0.0f, -6.0f}, true);
        if (boss) boss_make_logging(GO_CLASS_BOSS1);
        GoXx& attack = make();
        goxx_init_script_attack_ribbons(attack, ribbons_at({0.0f, 0.1f, -6.0f}, *m_hero));
        const RibbonAttack& state = attack.area<RibbonAttack>();
        const D3DXVECTOR3 point = state.targets[0].point;
        int ticks = 0;
        // Steps until the attack moves from its first target to its second, or it dies, or 20
        // ticks pass, so a missed hop fails instead of looping.
        while (state.target_index == 0 && ticks < 20 && step(attack, 1))
            ++ticks;
        EXPECT_EQ(state.target_index, 1u);
        EXPECT_EQ(matrix_position(attack.world), point) << "it jumps onto the point";
        // A hop leaves the point's use_counter at 5, and the flash appears only when a boss was
        // made.
        EXPECT_EQ(state.targets[0].use_counter, 5);
        EXPECT_EQ(std::ssize(live_effects(k_hop)), boss ? 1 : 0);
    }
}

TEST_F(ScriptAttackTest, WhenThePlayerFallsTheStrikeEndsAndLetsItsRibbonsFade)
{
    GoXx& attack = make();
    RibbonAttackParams params = ribbons_at({8.0f, 1.0f, 6.0f}, *m_hero);
    params.ribbon_count = 3;
    goxx_init_script_attack_ribbons(attack, params);
    // Copies of the handles outlive the attack, so they can show the segments' state after the
    // attack is gone.
    const ObjHandle<GoXx> first = attack.area<RibbonAttack>().segments[0];
    const ObjHandle<GoXx> second = attack.area<RibbonAttack>().segments[1];
    // Three ticks leave the head point shown and the fourth point still hidden.
    EXPECT_TRUE(step(attack, 3));
    EXPECT_EQ(first.get()->area<RibbonSegment>().points[0].hidden, 0) << "the head follows the attack";
    EXPECT_EQ(first.get()->area<RibbonSegment>().points[3].hidden, 1);

    // With the hero's hp at 0 the attack ends within two ticks and hands its segments off: unheld,
    // ref_count 0 and life set to 12.
    m_hero->status.hp = 0.0f;
    step(attack, 2);
    EXPECT_TRUE(dead(attack));
    for (const ObjHandle<GoXx>& held : {first, second}) {
        ASSERT_TRUE(held);
        EXPECT_EQ(held.get()->ref_count, 0u);
        EXPECT_EQ(held.get()->area<RibbonSegment>().held, 0);
        EXPECT_EQ(held.get()->area<RibbonSegment>().life, 12);
    }
    // Thirteen world ticks outlast the 12 of life, and the sweep after each tick removes the faded
    // segments, emptying both handles.
    run_world(13);
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
}

TEST_F(ScriptAttackTest, AnAttackDeletedMidFlightLetsGoOfItsRibbons)
{
    // Killing and sweeping the attack here releases its segment just as an ended strike does.
    GoXx& attack = make();
    goxx_init_script_attack_ribbons(attack, ribbons_at({8.0f, 1.0f, 6.0f}, *m_hero));
    const ObjHandle<GoXx> held = attack.area<RibbonAttack>().segments[0];
    step(attack, 2);
    go_kill(attack);
    obj_sweep_dead();
    ASSERT_TRUE(held);
    EXPECT_EQ(held.get()->ref_count, 0u);
    EXPECT_EQ(held.get()->area<RibbonSegment>().held, 0);
    run_world(13);
    EXPECT_FALSE(held) << "faded out and swept";
}

TEST_F(ScriptAttackTest, WithoutAPlayerAStrikeHasNoTargetAndEndsAfterItsDelay)
{
    reset_world();
    // With no player and an enemy as caster, init returns false and makes no warning mark, yet the
    // attack waits out its start delay of 3 ticks and dies on the fourth.
    g_player = nullptr;
    GoActor& caster = enemy({0.0f, 0.0f, 0.0f});
    RibbonAttackParams params = ribbons_at({0.0f, 1.0f, 0.0f}, caster);
    params.start_delay = 3;
    GoXx& attack = make();
    EXPECT_FALSE(goxx_init_script_attack_ribbons(attack, params));
    EXPECT_TRUE(live_effects(k_warning).empty());
    EXPECT_TRUE(step(attack, 3)) << "the delay";
    EXPECT_FALSE(step(attack, 1));
    for (GoXx* segment : live_of(GOXX_RIBBON_SEGMENT))
        EXPECT_EQ(segment->area<RibbonSegment>().held, 0);
}

// ---- The ribbon segment ------------------------------------------------------------------------------
RibbonSegmentParams strand(std::uint32_t points, bool held)
{
    // A straight strand 6 units along x at height 1, narrowing from 0.25 to 0.05, with 30 ticks of
    // life and 5-point branches.
    RibbonSegmentParams params{};
    params.start = {0.0f, 1.0f, 0.0f};
    params.end = {6.0f, 1.0f, 0.0f};
    params.start_width = 0.25f;
    params.end_width = 0.05f;
    params.point_count = points;
    params.life = 30;
    params.width_scale = 1.0f;
    params.branch_point_count = 5;
    params.held = held;
    return params;
}

TEST_F(ScriptAttackTest, ASegmentLaysItsPointsFromStartToEnd)
{
    struct Case {
        std::uint32_t asked;
        std::uint32_t made;
        bool held;
    };
    // A request for 1 point gives 2, 500 is held to 64, and the other counts stay as asked; only
    // the held cases must have every point hidden.
    const Case cases[] = {{12, 12, false}, {1, 2, false}, {500, 64, true}, {25, 25, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        GoXx& object = make();
        goxx_init_ribbon_segment(strand(c.asked, c.held), object);
        const RibbonSegment& segment = object.area<RibbonSegment>();
        ASSERT_EQ(segment.point_count, c.made);
        const RibbonPoint& first = segment.points[0];
        const RibbonPoint& last = segment.points[c.made - 1];
        EXPECT_EQ(first.position, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
        EXPECT_EQ(last.position, D3DXVECTOR3(6.0f, 1.0f, 0.0f));
        EXPECT_EQ(first.width, 0.25f);
        EXPECT_EQ(last.width, 0.05f);
        for (std::uint32_t i = 1; i + 1 < c.made; ++i) {
            const RibbonPoint& p = segment.points[i];
            // Where point i would sit on the straight line; for 12 points, point 3 lies at 6 x 3 /
            // 11, about 1.64.
            const float along = 6.0f * static_cast<float>(i) / static_cast<float>(c.made - 1);
            // The jitter of 0.35 is smoothed with the neighbours' (of the same size) and the line's.
            EXPECT_NEAR(p.position.x, along, 0.35f + 6.0f / static_cast<float>(c.made - 1));
            EXPECT_NEAR(p.position.y, 1.0f, 0.35f);
            // Every inner point gets a drift of length 0.01.
            EXPECT_NEAR(D3DXVec3Length(&p.drift), 0.01f, 1e-6f);
        }
        for (std::uint32_t i = 0; i < c.made; ++i)
            EXPECT_EQ(segment.points[i].hidden, c.held ? 1 : 0) << i;
    }
}

TEST_F(ScriptAttackTest, ASegmentSmoothsEachInnerPointWithItsNeighbours)
{
    // Two inner points: each is 0.2 x (2 prev + itself + 2 next) of the laid points, so the mean
    // pull toward the straight line shows as the jitter shrinking.
    float spread_smoothed = 0.0f;
    // Fifty three-point strands give a spread of random jitters; the middle point's largest
    // distance from height 1 must stay within a fifth of 0.35 and be above zero.
    for (int run = 0; run < 50; ++run) {
        GoXx& object = make();
        goxx_init_ribbon_segment(strand(3, false), object);
        const RibbonPoint& middle = object.area<RibbonSegment>().points[1];
        // Its neighbours are the fixed ends: the point keeps a fifth of its jitter.
        spread_smoothed = std::max(spread_smoothed, std::fabs(middle.position.y - 1.0f));
        // Along x the middle point also stays within that fifth of 3, the midpoint of the ends.
        EXPECT_NEAR(middle.position.x, 3.0f, 0.35f * 0.2f + 1e-5f);
    }
    EXPECT_LE(spread_smoothed, 0.35f * 0.2f + 1e-5f);
    EXPECT_GT(spread_smoothed, 0.0f);
}

TEST_F(ScriptAttackTest, ASegmentBranchesEveryThirdTickWhileItsCountLastsAndScrolls)
{
    // Two branches allowed, plus the water flag that each branch's first point is checked to
    // carry.
    RibbonSegmentParams params = strand(12, false);
    params.branch_count = 2;
    params.water = 1;
    GoXx& object = make();
    goxx_init_ribbon_segment(params, object);
    std::vector<int> grew_on;
    for (int tick = 1; tick <= 10; ++tick) {
        const std::ptrdiff_t before = std::ssize(live_of(GOXX_RIBBON_SEGMENT));
        step(object, 1);
        if (std::ssize(live_of(GOXX_RIBBON_SEGMENT)) > before) grew_on.push_back(tick);
    }
    // Branches grow on ticks 3 and 6; with the count of 2 spent, tick 9 grows none.
    EXPECT_EQ(grew_on, (std::vector<int>{3, 6}));
    for (GoXx* child : live_of(GOXX_RIBBON_SEGMENT)) {
        if (child == &object) continue;
        const RibbonSegment& branch = child->area<RibbonSegment>();
        EXPECT_EQ(branch.point_count, 5u);
        EXPECT_EQ(branch.branch_count, 0) << "a branch grows no branches";
        EXPECT_EQ(branch.points[0].water, 1);
        EXPECT_EQ(branch.points[0].width, 0.125f);
    }
    // Ten ticks scroll the texture by -0.015 each, to -0.15, and take life from 30 to 20.
    EXPECT_NEAR(object.area<RibbonSegment>().texture_offset, -0.15f, 1e-5f);
    EXPECT_EQ(object.area<RibbonSegment>().life, 20);
}

TEST_F(ScriptAttackTest, PushingAPointShiftsTheOthersTowardTheTailKeepingTheWidths)
{
    GoXx& object = make();
    // A held strand of four, so every point starts hidden and the pushed head is the only one
    // shown.
    goxx_init_ribbon_segment(strand(4, true), object);
    RibbonSegment& segment = object.area<RibbonSegment>();
    const RibbonPoint before[4] = {segment.points[0], segment.points[1], segment.points[2],
                                   segment.points[3]};
    // The push writes the new point at index 0 with its water flag. Each older position, hidden
    // flag and water flag moves down one index and the last is dropped, but each index keeps its
    // own width.
    goxx_trail_push_point(segment, {9.0f, 9.0f, 9.0f}, 1);
    EXPECT_EQ(segment.points[0].position, D3DXVECTOR3(9.0f, 9.0f, 9.0f));
    EXPECT_EQ(segment.points[0].hidden, 0);
    EXPECT_EQ(segment.points[0].water, 1);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(segment.points[i].position, before[i - 1].position) << i;
        EXPECT_EQ(segment.points[i].hidden, 1) << i;
        EXPECT_EQ(segment.points[i].water, 0) << i;
        EXPECT_EQ(segment.points[i].width, before[i].width) << i;
    }
}

TEST_F(ScriptAttackTest, WetAndDryPairsGoToTheirOwnRows)
{
    GoXx& object = make();
    goxx_init_ribbon_segment(strand(6, false), object);
    // Row 6 takes wet pairs and row 11 dry ones; the rows are cleared before each drawn step, so
    // only that step's queued items count.
    const auto used = [](int row) { return g_rq_rows[row].used; };
    rq_clear_rows();
    step(object, 1, true);
    EXPECT_EQ(used(6), 0u) << "no wet point";
    EXPECT_GT(used(11), 0u);

    // Pushing a wet point at the head gives the strand a wet pair, so both rows fill.
    goxx_trail_push_point(object.area<RibbonSegment>(), {0.0f, 1.0f, 0.0f}, 1);
    rq_clear_rows();
    step(object, 1, true);
    EXPECT_GT(used(6), 0u);
    EXPECT_GT(used(11), 0u);
}

// The pairs' quads as the draw leaves them in the world-quad buffer; none when nothing was drawn.
std::vector<QuadVertex> drawn_quads(GoXx& segment, bool wet)
{
    // Switching logging off and on starts an empty draw log; the vertices are then copied from
    // stream 0 of the last draw, from its base vertex on.
    d3d8_seam_log_draws(false);
    d3d8_seam_log_draws(true);
    EXPECT_EQ(g_d3d_device->BeginScene(), D3D_OK);
    (wet ? goxx_draw_ribbon_segment_wet : goxx_draw_ribbon_segment)(nullptr, &segment);
    g_d3d_device->EndScene();
    const std::vector<D3D8DrawRecord>& draws = d3d8_seam_draws();
    if (draws.empty()) return {};
    const D3D8DrawRecord& draw = draws.back();
    std::vector<QuadVertex> vertices(draw.call.vertex_count);
    std::memcpy(vertices.data(),
                d3d8_buffer_data(*draw.state.streams[0].buffer) + draw.state.base_vertex * sizeof(QuadVertex),
                vertices.size() * sizeof(QuadVertex));
    return vertices;
}

TEST_F(ScriptAttackTest, EachShownPairIsACameraFacingQuadReachingATenthBeyond)
{
    // The camera stands 10 units down -z at height 1 looking at the origin, so the quads face it
    // in the xy plane.
    renderer_set_camera({0.0f, 1.0f, -10.0f}, {0.0f, 1.0f, 0.0f});
    renderer_update_camera();
    GoXx& object = make();
    goxx_init_ribbon_segment(strand(3, false), object);
    RibbonSegment& segment = object.area<RibbonSegment>();
    const float widths[] = {0.5f, 0.3f, 0.1f};
    for (int i = 0; i < 3; ++i) {
        // Points at x 0, 2 and 4 on height 1. Each width is a half-height, so the first point
        // spans y 0.5 to 1.5.
        segment.points[i].position = {2.0f * static_cast<float>(i), 1.0f, 0.0f};
        segment.points[i].width = widths[i];
    }
    // With point 1 hidden, only the pair from point 0 to point 1 is drawn. Its far edge reaches a
    // tenth of the 2-unit gap beyond, to x 2.2, at point 1's width of 0.3.
    segment.points[1].hidden = 1;
    segment.texture_offset = -0.25f;

    std::vector<QuadVertex> quad = drawn_quads(object, false);
    ASSERT_EQ(quad.size(), 4u) << "the hidden point's pair is left out";
    const D3DXVECTOR3 want[] = {
        {0.0f, 1.5f, 0.0f}, {0.0f, 0.5f, 0.0f}, {2.2f, 1.3f, 0.0f}, {2.2f, 0.7f, 0.0f}};
    // u runs from the texture offset -0.25 to one unit further, and v alternates 0 and 1 between
    // the two edges.
    const float want_u[] = {-0.25f, -0.25f, 0.75f, 0.75f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(quad[k].x, want[k].x, 1e-4f) << k;
        EXPECT_NEAR(quad[k].y, want[k].y, 1e-4f) << k;
        EXPECT_NEAR(quad[k].z, want[k].z, 1e-4f) << k;
        EXPECT_EQ(quad[k].u, want_u[k]) << k;
        EXPECT_EQ(quad[k].v, static_cast<float>(k & 1)) << k;
        EXPECT_EQ(quad[k].diffuse, 0xFFFFFFFFu) << k;
    }

    segment.points[0].water = 1;
    // With a life of 6 the alpha is 6 x 21 = 126, or 0x7E, and the colour channels drop to 0x7F.
    segment.life = 6;
    EXPECT_TRUE(drawn_quads(object, false).empty()) << "the wet pair is the under-water item's";
    quad = drawn_quads(object, true);
    ASSERT_EQ(quad.size(), 4u);
    EXPECT_EQ(quad[0].diffuse, 0x7E7F7F7Fu) << "darker, fading at 21 a tick of life";
}

// ---- The attached object -----------------------------------------------------------------------------
TEST_F(ScriptAttackTest, TheAttachedObjectLivesByItsActionAndItsLightEndsFirst)
{
    struct Case {
        std::int32_t action;
        int lifetime;
        bool light;
    };
    // Under action 0 the object lives 37 ticks with no light; under casting action 1 it lives 110
    // and brings a light that ends after 65.
    const Case cases[] = {{0, 37, false}, {PLAYER_ACTION_CAST_1, 110, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        m_hero->script.current_action = c.action;
        GoXx& attached = make();
        goxx_init_script_attack_attached(attached, {ObjHandle<GoActor>(m_hero)});
        const ObjHandle<GoXx> light = attached.area<AttachedAttack>().light;
        EXPECT_EQ(bool(light), c.light);
        int lived = 0;
        while (!dead(attached)) {
            run_world(1);
            ++lived;
            // By tick 66 the light's handle is empty while the object still lives.
            if (lived == 66 && c.light) {
                EXPECT_FALSE(light) << "the light's 65 ticks are over";
                EXPECT_FALSE(dead(attached));
            }
        }
        EXPECT_EQ(lived, c.lifetime + 2) << "it dies on the tick after its lifetime is passed";
    }
}

TEST_F(ScriptAttackTest, TheAttachedObjectFollowsFromItsSeventhTickAndStirsOnlyDeepWater)
{
    struct Case {
        const char* what;
        float y;
        std::uint8_t submerged;
        bool ripples;
    };
    // Only the deep, submerged case stirs; being submerged at a shallow height, or deep but not
    // submerged, makes no ripples.
    const Case cases[] = {{"deep in the pool", -0.5f, 1, true},
                          {"shallow", 0.2f, 1, false},
                          {"not submerged", -0.5f, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_world();
        GoActor& swimmer = enemy({5.0f, 0.0f, -1.5f});
        swimmer.world._42 = c.y;
        swimmer.submerged = c.submerged;
        GoXx& attached = make();
        goxx_init_script_attack_attached(attached, {ObjHandle<GoActor>(&swimmer)});
        // Moving the actor half a unit after init shows when following begins: x stays at 5 for
        // six ticks and reaches 5.5 on the seventh.
        swimmer.world._41 = 5.5f;
        step(attached, 6);
        EXPECT_EQ(attached.world._41, 5.0f) << "not before the seventh tick";
        EXPECT_EQ(ripples(RIPPLE_RING), c.ripples ? 1 : 0) << "the first tick stirs";
        step(attached, 1);
        EXPECT_EQ(attached.world._41, 5.5f);
        // After nine ticks in all, the rings of ticks 1 and 9 make 2, with a wake for each.
        step(attached, 2);
        EXPECT_EQ(ripples(RIPPLE_RING), c.ripples ? 2 : 0) << "every eighth tick";
        EXPECT_EQ(ripples(RIPPLE_WAKE), c.ripples ? 2 : 0);
    }
}

} // namespace
