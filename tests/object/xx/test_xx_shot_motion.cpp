// Shots in flight over the collision world: the frame every motion shares (death with the body
// effect, pause, homing, trails and dust, the turned body) and the motions' paths.
#include "doubles/play_flags_scope.h"
#include "game/g_game_flags.h"
#include "lib/packed_writer.h"
#include "lib/qmo_writer.h"
#include "lib/script_assembler.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/boss/go_boss.h"
#include "object/boss/go_boss7_local.h"
#include "object/xx/xx_local.h"
#include "scenegraph/model.h"
#include "scenegraph/renderer.h"
#include "xx_world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

constexpr std::int32_t k_plain = 5;
constexpr std::int32_t k_homing = 20;
constexpr std::int32_t k_point_trail = 73;
constexpr std::int32_t k_trail = 60;
// Every effect the motions start, lasting, so that each one made can be counted; but the salvo
// carrier's trail of every other tick, which a long flight sweeps away.
constexpr std::int32_t k_effects[] = {k_plain, k_homing, 21,  325, k_trail, k_point_trail, 2,   4,   75,
                                      110,     111,      145, 166, 168,     184,           243, 314, 335,
                                      336,     340,      342, 398};

bool dead(const GoBase& object)
{
    return (object.flags & GO_FLAG_DEAD) != 0;
}

// Counts the effects of this id that have not been flagged dead. Effects killed but not yet swept
// are left out.
std::int32_t live_effects(std::int32_t id)
{
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < g_pool_effect.count; ++i) {
        const auto* effect = static_cast<const GoEffect*>(g_pool_effect.active[i]);
        count += effect->effect_id == id && !(effect->flags & GO_FLAG_DEAD);
    }
    return count;
}

// Shots with an enemy owner at (-4, 0, -2) beside the hero; only the shots are stepped.
class ShotMotionTest : public XxWorldTest {
protected:
    // The effects are registered before the owner is placed. The hero, which these tests treat as
    // standing at (-3, 0, -6), comes from XxWorldTest.
    void SetUp() override
    {
        SetUpWorld(k_effects);
        m_owner = &physics_actor(20, {-4.0f, 0.0f, -2.0f});
        m_owner->hit_shape.class_bits = HIT_ACTIVE | HIT_ENEMY;
    }

    // The body is k_plain and the homing values stay zero, so the shot flies straight unless a
    // test sets homing_period and turn_rate.
    ShotSpawn values(std::int32_t motion, const D3DXVECTOR3& pos, const D3DXVECTOR3& dir, float speed) const
    {
        ShotSpawn spawn{};
        spawn.owner = ObjHandle<GoBase>(m_owner);
        spawn.motion = motion;
        spawn.effect_id = k_plain;
        spawn.pos = pos;
        spawn.dir = dir;
        spawn.speed = speed;
        spawn.effect_speed = 1.0f;
        return spawn;
    }

    // The shot returned may already be dead, so callers check dead() themselves.
    static GoXx& fire(const ShotSpawn& spawn)
    {
        GoXx* shot = goxx_spawn_shot(spawn);
        EXPECT_NE(shot, nullptr);
        return *shot;
    }

    // Whole ticks of the shot's own update, its effects left standing.
    static void fly(GoXx& shot, int ticks)
    {
        g_whole_tick = 1;
        for (int i = 0; i < ticks && !dead(shot); ++i)
            shot.Update();
    }

    // This hands back a mutable record so tests can set phase, pos, drop or motion values in the
    // middle of a flight.
    static ShotParams& record(GoXx& shot) { return shot.area<ShotParams>(); }
    static GoEffect* body(GoXx& shot) { return record(shot).body_effect.get(); }

    GoActor* m_owner = nullptr;
};

// Compares each component within the tolerance and labels any failure with `what`.
void expect_near(const D3DXVECTOR3& got, const D3DXVECTOR3& want, float tolerance, const char* what)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// ---- The common frame ----------------------------------------------------------------------------------

TEST_F(ShotMotionTest, AShotDiesOnTheTickItsBodyEffectEndsEvenMidPhase)
{
    // Motion 3 is the bouncing ball, fired at 0.05 a tick along +x.
    GoXx& ball = fire(values(3, {-3.0f, 2.0f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.05f));
    fly(ball, 5);
    // The phase is forced to knocked, so the ball is mid-phase when its body ends.
    record(ball).phase = SHOT_BALL_KNOCKED;
    body(ball)->live_particles = 0;
    // The test expects the tick count to stay as it was because the motion does not run on the
    // tick of death.
    const std::uint32_t ticks = record(ball).ticks;
    fly(ball, 1);
    EXPECT_TRUE(dead(ball));
    EXPECT_EQ(record(ball).ticks, ticks) << "no motion on the tick it dies";
}

TEST_F(ShotMotionTest, PausedAShotNeitherMovesNorAgesAndBetweenTicksNeither)
{
    // Motion 4 at 0.1 a tick along +x.
    GoXx& shot = fire(values(4, {-3.0f, 1.0f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.1f));
    g_paused = 1;
    fly(shot, 3);
    EXPECT_EQ(record(shot).ticks, 0u);
    EXPECT_EQ(record(shot).pos, D3DXVECTOR3(-3.0f, 1.0f, -2.0f));
    g_paused = 0;
    // The game is unpaused but this is between ticks, so the update must still leave the tick
    // count at 0.
    g_whole_tick = 0;
    shot.Update();
    EXPECT_EQ(record(shot).ticks, 0u);
    fly(shot, 2);
    EXPECT_EQ(record(shot).ticks, 2u);
    // Two whole ticks at 0.1 a tick move x from -3 to -2.8.
    EXPECT_NEAR(record(shot).pos.x, -2.8f, 1e-5f);
}

TEST_F(ShotMotionTest, HomingTurnsOnTicksThatAreMultiplesOfItsPeriod)
{
    // No chosen target: a plain shot homes on the player, at (-3, 0, -6), behind it to its right.
    ShotSpawn spawn = values(4, {-3.0f, 1.0f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.0f);
    spawn.homing_period = 3;
    spawn.turn_rate = 0.1f;
    GoXx& shot = fire(spawn);
    std::vector<std::uint32_t> turned_on;
    // tick is the count before the update, so turns at indices 0, 3 and 6 mean the shot turns when
    // the count is a multiple of homing_period 3.
    for (std::uint32_t tick = 0; tick < 8; ++tick) {
        const D3DXVECTOR3 before = record(shot).dir;
        fly(shot, 1);
        if (record(shot).dir != before) turned_on.push_back(tick);
    }
    EXPECT_EQ(turned_on, (std::vector<std::uint32_t>{0, 3, 6}));
}

TEST_F(ShotMotionTest, TheHomingWindowSavesZeroesAndRestoresThePeriod)
{
    // With motion_b 3 and motion_c 6 the homing window is open from tick 3 to tick 6. Outside it
    // the period is held at 0.
    ShotSpawn spawn = values(2, {-3.0f, 1.0f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.0f);
    spawn.homing_period = 2;
    spawn.turn_rate = 0.05f;
    spawn.motion_b = 3.0f;
    spawn.motion_c = 6.0f;
    GoXx& shot = fire(spawn);
    std::vector<std::int32_t> periods;
    for (int i = 0; i < 9; ++i) {
        fly(shot, 1);
        periods.push_back(record(shot).homing_period);
    }
    // The window is read before the tick counts: ticks 0-2 closed, 3-6 open, 7 on shut for good.
    EXPECT_EQ(periods, (std::vector<std::int32_t>{0, 0, 0, 2, 2, 2, 2, 0, 0}));
    // Once the window has shut, the phase records that no period is kept, so the period is never
    // restored.
    EXPECT_EQ(record(shot).phase, SHOT_NO_KEPT_PERIOD);
}

TEST_F(ShotMotionTest, ATargetThatDiedOrWasReplacedStopsTheHomingForGood)
{
    for (bool replaced : {false, true}) {
        // The enemy at (-2, 1, -4) lies ahead of a shot flying -z from (-3, 1, -1), so it is
        // chosen at spawn.
        GoActor& enemy = physics_actor(20, {-2.0f, 1.0f, -4.0f});
        enemy.flags = 0;
        enemy.hit_shape.class_bits = HIT_ACTIVE | HIT_ENEMY;
        enemy.status.hp = 10.0f;
        ShotSpawn spawn = values(1, {-3.0f, 1.0f, -1.0f}, {0.0f, 0.0f, -1.0f}, 0.01f);
        spawn.effect_id = k_homing;
        spawn.homing_period = 1;
        spawn.turn_rate = 0.1f;
        spawn.motion_c = 100.0f;
        GoXx& shot = fire(spawn);
        ASSERT_NE(record(shot).target, nullptr);
        // Flipping the low bit makes the stored id differ from the object's id, as if its slot now
        // held another object.
        if (replaced)
            record(shot).target->id ^= 1;
        else
            enemy.status.hp = 0.0f;
        fly(shot, 2);
        EXPECT_EQ(record(shot).homing_period, 0) << replaced;
        EXPECT_EQ(record(shot).turn_rate, 0.0f) << replaced;
        EXPECT_FALSE(record(shot).target->target) << replaced;
        // The direction is expected unchanged: the target check on the first tick ends the homing
        // before any turn.
        EXPECT_EQ(record(shot).dir, D3DXVECTOR3(0.0f, 0.0f, -1.0f)) << replaced;
    }
}

TEST_F(ShotMotionTest, TrailsFollowTheirPeriodAndDustEveryOtherTickUntilStopping)
{
    // Trail period 3. With motion_d 1 the shot also throws dust.
    ShotSpawn spawn = values(4, {-3.0f, 1.0f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.01f);
    spawn.trail_effect_id = k_trail;
    spawn.trail_period = 3;
    spawn.motion_d = 1.0f;
    GoXx& shot = fire(spawn);
    const std::int32_t dust_before = g_goxx_live_count[GOXX_SPRITE_PARTICLE];
    // Over ticks 0 to 6 the trail fires on ticks 3 and 6. Dust comes on ticks 2, 4 and 6, seven
    // particles each.
    fly(shot, 7);
    EXPECT_EQ(live_effects(k_trail), 2) << "ticks 3 and 6";
    EXPECT_EQ(g_goxx_live_count[GOXX_SPRITE_PARTICLE] - dust_before, 3 * 7) << "ticks 2, 4 and 6";

    // A stop request ends both the trails and the dust and brings the speed to 0.
    body(shot)->stop_request = 1;
    const std::int32_t dust_stopped = g_goxx_live_count[GOXX_SPRITE_PARTICLE];
    fly(shot, 4);
    EXPECT_EQ(live_effects(k_trail), 2);
    EXPECT_EQ(g_goxx_live_count[GOXX_SPRITE_PARTICLE], dust_stopped);
    EXPECT_EQ(record(shot).speed, 0.0f);
}

TEST_F(ShotMotionTest, ThePointTrailIsPitchedAlongTheFlight)
{
    // Speed 0 and trail period 1, so one point trail is made on the first tick, pitched up along
    // (0.6, 0.8, 0).
    ShotSpawn spawn = values(4, {-3.0f, 1.0f, -2.0f}, D3DXVECTOR3(0.6f, 0.8f, 0.0f), 0.0f);
    spawn.trail_effect_id = k_point_trail;
    spawn.trail_period = 1;
    fly(fire(spawn), 1);
    ASSERT_EQ(live_effects(k_point_trail), 1);
    // The newest effect sits at the end of the active list.
    const auto* trail = static_cast<const GoEffect*>(g_pool_effect.active[g_pool_effect.count - 1]);
    D3DXVECTOR3 forward(0.0f, 0.0f, -1.0f);
    D3DXVECTOR3 along;
    D3DXVec3TransformNormal(&along, &forward, &trail->world);
    expect_near(along, {0.6f, 0.8f, 0.0f}, 1e-4f, "pitched and turned onto the flight");
}

TEST_F(ShotMotionTest, TheBodyTurnsAlongTheFlightButForTheGroundBodiesAndTheRing)
{
    struct Case {
        std::int32_t motion;
        bool turned;
    };
    // Motions 19, 23 and 9 keep their model unturned. Motions -1 and 40 are outside the table but
    // still turned, because the turn belongs to the common frame.
    const Case cases[] = {{0, true}, {4, true}, {-1, true}, {40, true}, {19, false}, {23, false}, {9, false}};
    for (const Case& c : cases) {
        GoXx& shot = fire(values(c.motion, {-3.0f, 1.0f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.0f));
        fly(shot, 1);
        D3DXVECTOR3 forward(0.0f, 0.0f, -1.0f);
        D3DXVECTOR3 along;
        D3DXVec3TransformNormal(&along, &forward, &shot.world);
        if (c.turned)
            expect_near(along, {1.0f, 0.0f, 0.0f}, 1e-5f, "turned");
        else
            EXPECT_NEAR(along.x, 0.0f, 1e-5f) << c.motion;
    }
}

TEST_F(ShotMotionTest, MotionsOutsideTheTableRunTheFrameAlone)
{
    // Motions outside the table get no step, so the position stays. The frame still counts ticks
    // and adds accel: 0.1 + 3 × 0.01 = 0.13.
    for (std::int32_t motion : {-1, 40, 1000}) {
        ShotSpawn spawn = values(motion, {-3.0f, 1.0f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.1f);
        spawn.accel = 0.01f;
        GoXx& shot = fire(spawn);
        fly(shot, 3);
        EXPECT_EQ(record(shot).pos, D3DXVECTOR3(-3.0f, 1.0f, -2.0f)) << motion;
        EXPECT_EQ(record(shot).ticks, 3u) << motion;
        EXPECT_NEAR(record(shot).speed, 0.13f, 1e-6f) << motion;
    }
}

TEST_F(ShotMotionTest, APausedGroundBodyStillCastsItsShadow)
{
    GoXx& pod = fire(values(9, {-3.0f, 1.0f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.0f));
    GoXx& bolt = fire(values(1, {-3.0f, 1.0f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.0f));
    // Paused on a draw frame: the pod still adds triangles to batch 3, while the bolt adds none.
    g_paused = 1;
    g_draw_frame = 1;
    const std::uint32_t before = g_tri_batches[3].count;
    bolt.Update();
    EXPECT_EQ(g_tri_batches[3].count, before);
    pod.Update();
    EXPECT_GT(g_tri_batches[3].count, before);
    // The flag is reset so that later tests do not draw.
    g_draw_frame = 0;
}

// ---- The motions ---------------------------------------------------------------------------------------

struct PathCase {
    // Each case fires one motion from pos along dir at speed, flies it for ticks whole ticks, and
    // compares the final position, phase and stop request.
    const char* name;
    std::int32_t motion;
    D3DXVECTOR3 pos;
    D3DXVECTOR3 dir;
    float speed;
    float drop = 0.0f;
    float motion_a = 0.0f;
    float motion_b = 0.0f;
    int ticks;
    D3DXVECTOR3 want_pos;
    float tolerance = 0.0f;
    std::int32_t want_phase = 0; // a motion without phases keeps its first
    bool want_stopping = false;
};

TEST_F(ShotMotionTest, PathsOfTheMotions)
{
    // The bolt cases start at x -4 moving -x at 0.2. Bouncing, it reaches the wall at x -6 after
    // 10 ticks and returns at 0.15 for 10 more, ending at -4.5. Passing through, it travels 20 ×
    // 0.2 to -8. Both waves cover 5 × 0.05 to -2.75, hovering 0.2 or hugging 2.2 over a floor at
    // 0. The splash lands, then sinks at 0.016 a tick to about -0.16.
    const PathCase cases[] = {
        // Still: 0, 16, 28, 33 keep their place.
        {.name = "stays",
         .motion = 0,
         .pos = {-3, 1, -2},
         .dir = {1, 0, 0},
         .speed = 0.1f,
         .ticks = 10,
         .want_pos = {-3, 1, -2}},
        {.name = "turret",
         .motion = 16,
         .pos = {-3, 1, -2},
         .dir = {1, 0, 0},
         .speed = 0.1f,
         .ticks = 10,
         .want_pos = {-3, 1, -2}},
        {.name = "no rule 28",
         .motion = 28,
         .pos = {-3, 1, -2},
         .dir = {1, 0, 0},
         .speed = 0.1f,
         .ticks = 10,
         .want_pos = {-3, 1, -2}},
        {.name = "no rule 33",
         .motion = 33,
         .pos = {-3, 1, -2},
         .dir = {1, 0, 0},
         .speed = 0.1f,
         .ticks = 10,
         .want_pos = {-3, 1, -2}},
        // A bolt that collides bounces off the wall at x -6 with 3/4 of its speed.
        {.name = "bolt off the wall",
         .motion = 1,
         .pos = {-4, 1, 4},
         .dir = {-1, 0, 0},
         .speed = 0.2f,
         .motion_a = 1,
         .ticks = 20,
         .want_pos = {-4.5f, 1, 4},
         .tolerance = 0.01f},
        // Without motion a the bolt passes through.
        {.name = "bolt through",
         .motion = 1,
         .pos = {-4, 1, 4},
         .dir = {-1, 0, 0},
         .speed = 0.2f,
         .ticks = 20,
         .want_pos = {-8, 1, 4},
         .tolerance = 1e-4f},
        // A bouncing ball comes to rest on the level floor.
        {.name = "ball rests",
         .motion = 3,
         .pos = {-3, 2, -2},
         .dir = {1, 0, 0},
         .speed = 0.05f,
         .drop = 0.01f,
         .ticks = 400,
         .want_pos = {0, 0.0f, -2},
         .tolerance = 3.0f,
         .want_phase = SHOT_BALL_RESTING},
        // The floor wave hovers a over the floor and sinks 10 at the wall.
        {.name = "wave hovers",
         .motion = 6,
         .pos = {-3, 0.5f, 4},
         .dir = {1, 0, 0},
         .speed = 0.05f,
         .motion_a = 0.2f,
         .ticks = 5,
         .want_pos = {-2.75f, 0.2f, 4},
         .tolerance = 1e-4f},
        // The hugging wave rises onto the floor + 2.2.
        {.name = "hugging wave",
         .motion = 7,
         .pos = {-3, 0.5f, 4},
         .dir = {1, 0, 0},
         .speed = 0.05f,
         .ticks = 5,
         .want_pos = {-2.75f, 2.2f, 4},
         .tolerance = 1e-4f,
         .want_phase = SHOT_WAVE_RUNNING},
        // The sinking splash lands, then sinks 0.016 a tick.
        {.name = "sinking",
         .motion = 15,
         .pos = {-3, 0.5f, -2},
         .dir = {0, -1, 0},
         .speed = 0.2f,
         .ticks = 12,
         .want_pos = {-3, -0.16f, -2},
         .tolerance = 0.02f,
         .want_phase = SHOT_SPLASH_SINKING,
         .want_stopping = true},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShotSpawn spawn = values(c.motion, c.pos, c.dir, c.speed);
        spawn.drop = c.drop;
        spawn.motion_a = c.motion_a;
        spawn.motion_b = c.motion_b;
        GoXx& shot = fire(spawn);
        fly(shot, c.ticks);
        ASSERT_FALSE(dead(shot));
        const D3DXVECTOR3& at = record(shot).pos;
        // Where the ball rests along x depends on its bounces, so only its height just above the
        // floor and its zero speed are checked.
        if (c.want_phase == SHOT_BALL_RESTING) {
            EXPECT_GE(at.y, 0.0f);
            EXPECT_LT(at.y, 0.1f);
            EXPECT_EQ(record(shot).speed, 0.0f);
        } else {
            expect_near(at, c.want_pos, c.tolerance, c.name);
        }
        EXPECT_EQ(record(shot).phase, c.want_phase);
        EXPECT_EQ(body(shot)->stop_request != 0, c.want_stopping);
        // Destroying every object and resetting the world between cases needs the hero and owner
        // re-made, at the spots the other tests use.
        obj_destroy_all();
        reset_world();
        m_hero = &physics_actor(ACTOR_CAST_HERO, {-3.0f, 0.0f, -6.0f}, true);
        m_owner = &physics_actor(20, {-4.0f, 0.0f, -2.0f});
    }
}

TEST_F(ShotMotionTest, TheBallBouncesThenLiesStill)
{
    // The slippery slope rises 2 over 4: its normal's y is 0.894, level enough; a steeper face never holds
    // it.
    GoXx& ball = fire(values(3, {-3.0f, 2.0f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.05f));
    ShotParams& shot = record(ball);
    // The spawn leaves drop at 0, so gravity is set on the record after firing.
    shot.drop = 0.01f;
    int bounces_before_rest = 0;
    for (int i = 0; i < 400 && shot.phase != SHOT_BALL_RESTING; ++i) {
        const float dir_y = shot.dir.y;
        fly(ball, 1);
        // A bounce counts when the vertical direction flips from falling to rising within one
        // tick.
        bounces_before_rest += dir_y < 0.0f && shot.dir.y > 0.0f;
    }
    EXPECT_EQ(shot.phase, SHOT_BALL_RESTING);
    EXPECT_GT(bounces_before_rest, 2);
    // One tick after coming to rest, the direction is expected to reset to -z.
    fly(ball, 1);
    EXPECT_EQ(shot.dir, D3DXVECTOR3(0.0f, 0.0f, -1.0f));
}

TEST_F(ShotMotionTest, TheYawWeaveAndTheSideWobbleFollowTheirTables)
{
    ShotSpawn weave = values(4, {-3.0f, 1.0f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.1f);
    weave.motion_a = 90.0f; // a quarter turn of the wave a tick
    weave.motion_b = 0.5f;
    GoXx& weaving = fire(weave);
    fly(weaving, 1);
    // Tick 0: w = 0.5 x sin 90 = 0.5 on the table, so the step is turned by that much.
    const float w = 0.5f;
    expect_near(record(weaving).pos,
                {-3.0f + 0.1f * math_table_cos(math_heading_index(w)), 1.0f,
                 -2.0f + 0.1f * math_table_sin(math_heading_index(w))},
                1e-5f, "weave tick 0");
    EXPECT_EQ(record(weaving).dir, D3DXVECTOR3(1.0f, 0.0f, 0.0f)) << "the direction itself stays";
    fly(weaving, 1);
    // Tick 1: sin 180 = 0 on the table: straight on.
    EXPECT_NEAR(record(weaving).pos.z, -2.0f + 0.1f * math_table_sin(math_heading_index(w)), 1e-5f);

    ShotSpawn wobble = values(5, {-3.0f, 1.0f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.1f);
    // motion_a is the wobble's degrees per tick and motion_b its amplitude. After two ticks the
    // record has flown straight to x -2.8, and the drawn z is -2 - 0.4 × sin 30° = -2.2.
    wobble.motion_a = 30.0f;
    wobble.motion_b = 0.4f;
    GoXx& wobbling = fire(wobble);
    fly(wobbling, 2);
    // The drawn position swings along (dir.z, 0, -dir.x) = (0, 0, -1) by b sin(30 t); the record
    // flies straight.
    EXPECT_NEAR(record(wobbling).pos.x, -2.8f, 1e-5f);
    EXPECT_NEAR(record(wobbling).pos.z, -2.0f, 1e-6f);
    EXPECT_NEAR(matrix_position(wobbling.world).z, -2.0f - 0.4f * std::sin(30.0f * 3.14159265f / 180.0f),
                1e-5f);
}

TEST_F(ShotMotionTest, AFloorWaveOverASteepFaceSinksOutOfSight)
{
    // A face rising 3 over 1 along +x from x -5: its normal's y is 0.32, a wall to the probe.
    std::vector<QcoTriangle> steep = qco_ramp({-5.0f, 0.0f, 3.0f}, 1.0f, 2.0f, 3.0f);
    // The ground mesh is kept and the steep face is added beside it.
    const PhysicsMesh meshes[] = {{"ground", physics_map_triangles()}, {"steep", steep}};
    place_collision(meshes);
    // The collision world is rebuilt, so the hero and owner are made again at their usual spots.
    m_hero = &physics_actor(ACTOR_CAST_HERO, {-3.0f, 0.0f, -6.0f}, true);
    m_owner = &physics_actor(20, {-4.0f, 0.0f, -2.0f});
    for (std::int32_t motion : {6, 7}) {
        // Both wave motions start at x -6 and move +x at 0.2. The face at x -5 lies within one
        // tick of travel.
        GoXx& wave = fire(values(motion, {-6.0f, 0.5f, 4.0f}, {1.0f, 0.0f, 0.0f}, 0.2f));
        fly(wave, 8);
        EXPECT_TRUE(body(wave)->stop_request) << motion;
        EXPECT_LT(record(wave).pos.y, -8.0f) << motion;
        // The wave stops near the face: it sinks below -8 and x stays under -4.
        EXPECT_LT(record(wave).pos.x, -4.0f) << motion << ": it stops moving";
    }
}

TEST_F(ShotMotionTest, TheFloorWaveWakesThePoolEveryFourthTick)
{
    GoXx& wave = fire(values(6, {4.0f, 1.5f, -1.5f}, {1.0f, 0.0f, 0.0f}, 0.01f));
    // motion_a is set on the record after firing, so the spawn path does not see it.
    record(wave).motion_a = 0.5f;
    fly(wave, 9);
    EXPECT_EQ(ripples(RIPPLE_WAKE), 3) << "counter 0, 4 and 8";
}

TEST_F(ShotMotionTest, TheReturningWeaponStopsWaitsAndComesBack)
{
    // With three weapons already held, a catch leaves the owner's action alone.
    m_owner->ai.shot_words.caught_weapons = 3; // no catch: the action stays
    // From the owner's spot the weapon flies +x at 0.2 for a reach of motion_a 2 units, hangs at
    // least motion_b 5 ticks, and comes back under motion_c.
    ShotSpawn spawn = values(8, {-4.0f, 1.0f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.2f);
    spawn.motion_a = 2.0f;
    spawn.motion_b = 5.0f;
    spawn.motion_c = -0.01f;
    GoXx& weapon = fire(spawn);
    ShotParams& shot = record(weapon);
    int ticks = 0;
    while (shot.phase != SHOT_WEAPON_HANGING && ticks < 100) {
        fly(weapon, 1);
        ++ticks;
    }
    ASSERT_EQ(shot.phase, SHOT_WEAPON_HANGING);
    EXPECT_NEAR(shot.pos.x, -2.0f, 0.2f) << "it stops after motion a units";
    // Hanging switches the shot's effect id to 168.
    EXPECT_EQ(shot.effect_id, 168);
    // On hanging, motion_a no longer holds the reach but a tick value that the next check compares
    // with the tick count.
    const float stopped_at = shot.motion_a;
    fly(weapon, 6);
    EXPECT_EQ(shot.phase, SHOT_WEAPON_RETURNING);
    EXPECT_GT(static_cast<float>(shot.ticks) - stopped_at, 5.0f);
    fly(weapon, 60);
    EXPECT_TRUE(body(weapon)->stop_request) << "caught back at its owner";
    // After returning, the weapon stops within 1 unit of the owner's x of -4.
    EXPECT_LT(std::fabs(shot.pos.x + 4.0f), 1.0f);
}

// Caught back, the weapon sends its owner to the catching action unless it already holds three.
TEST_F(ShotMotionTest, TheCaughtWeaponSendsItsOwnerToItsCatchUnlessThreeAreHeld)
{
    // Set 14 has a looping action 0 and a looping action 314, so the action a catch chooses stays
    // visible.
    constexpr std::int32_t k_catching_set = 14;
    add_file({actor_test_set_path(k_catching_set),
              packed_build(sasm_assemble_or_throw(
                  "images " + std::to_string(ACTOR_TEST_IMAGES) +
                  "\naction 0 1\nloop: call FUNCID_WAIT 9\nSCRIPT_OP_JUMP @loop\n"
                  "action 314 1\ncatch: call FUNCID_WAIT 9\nSCRIPT_OP_JUMP @catch\n"))});
    // Mounting makes the added script file loadable before the throwers are made.
    mount();
    for (std::int32_t held : {0, 2, 3}) {
        SCOPED_TRACE(held);
        // The key grows with the pool count, so each thrower in the loop gets its own key.
        GoActor& thrower = add_actor({.key = 600 + g_pool_actor.count,
                                      .cast = 20,
                                      .position = {-4.0f, 0.0f, -2.0f},
                                      .script_set = k_catching_set});
        thrower.ai.shot_words.caught_weapons = held;
        ShotSpawn spawn = values(8, {-4.0f, 1.0f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.2f);
        spawn.owner = ObjHandle<GoBase>(&thrower);
        spawn.motion_a = 2.0f;
        spawn.motion_b = 2.0f;
        spawn.motion_c = -0.01f;
        GoXx& weapon = fire(spawn);
        for (int i = 0; i < 120 && !body(weapon)->stop_request; ++i)
            fly(weapon, 1);
        ASSERT_TRUE(body(weapon)->stop_request);
        EXPECT_EQ(record(weapon).effect_id, 168);
        // Holding 0 or 2 sends the thrower to action 314. Holding 3 leaves it at 0.
        EXPECT_EQ(thrower.script.current_action, held < 3 ? 314 : 0);
    }
}

// The hugging wave that stops sinks out of sight once, with its sound and its end effect.
TEST_F(ShotMotionTest, TheHuggingWaveEndsOnceWhenItsBodyStops)
{
    // Motion 7 is the hugging wave, flown 2 ticks before its body is stopped.
    GoXx& wave = fire(values(7, {-3.0f, 0.5f, 4.0f}, {1.0f, 0.0f, 0.0f}, 0.05f));
    fly(wave, 2);
    const float height = record(wave).pos.y;
    body(wave)->stop_request = 1;
    fly(wave, 1);
    // The stop makes end effect 110 and sinks the wave 10 units, both on that tick.
    EXPECT_EQ(live_effects(110), 1);
    EXPECT_EQ(record(wave).phase, SHOT_WAVE_SUNK);
    EXPECT_NEAR(record(wave).pos.y, height - 10.0f, 1e-5f);
    // Three more ticks neither repeat the effect nor sink it again.
    fly(wave, 3);
    EXPECT_EQ(live_effects(110), 1);
    EXPECT_NEAR(record(wave).pos.y, height - 10.0f, 1e-5f);
}

TEST_F(ShotMotionTest, TheHealingOrbHealsItsOwnerOrThePlayerAndDies)
{
    // The owner is 5 HP short of 50, so a heal of 20 must clamp.
    m_owner->status.max_hp = 50.0f;
    m_owner->status.hp = 45.0f;
    ShotSpawn to_owner = values(17, {-4.0f, 0.2f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.0f);
    // motion_b is the heal given when the orb is at its owner's spot, (-4, 0.2, -2) beside the
    // owner at (-4, 0, -2).
    to_owner.motion_b = 20.0f;
    GoXx& orb = fire(to_owner);
    fly(orb, 1);
    EXPECT_TRUE(dead(orb));
    EXPECT_EQ(m_owner->status.hp, 50.0f) << "clamped to its maximum";

    // The same orb against an owner at 0.5 HP heals nothing.
    m_owner->status.hp = 0.5f;
    GoXx& late = fire(to_owner);
    fly(late, 1);
    EXPECT_TRUE(dead(late));
    EXPECT_EQ(m_owner->status.hp, 0.5f) << "nothing below 1 HP";

    g_play_state.status.max_hp = 100.0f;
    g_play_state.status.hp = 0.5f;
    // The hero's status mirrors the play state, which holds the player's hit points the orb
    // changes.
    m_hero->status = g_play_state.status;
    ShotSpawn to_player = values(17, {-3.0f, 0.5f, -6.0f}, {1.0f, 0.0f, 0.0f}, 0.0f);
    // motion_c is the heal given at the player's spot (-3, 0.5, -6).
    to_player.motion_c = 25.0f;
    GoXx& too_late = fire(to_player);
    fly(too_late, 1);
    EXPECT_TRUE(dead(too_late));
    EXPECT_EQ(g_play_state.status.hp, 0.5f) << "a fallen player is not healed";
    g_play_state.status.hp = 40.0f;
    m_hero->status = g_play_state.status;
    // The status recompute that follows the heal holds the hit points within the level's maximum:
    // a hundred at every level here.
    const GameInfo info = g_gameinfo;
    g_gameinfo.player_hp = {100.0f, 100.0f};
    g_play_state.base_max_hp = 100.0f;
    GoXx& heal = fire(to_player);
    fly(heal, 1);
    EXPECT_TRUE(dead(heal));
    EXPECT_GT(g_play_state.status.hp, 40.0f);
    EXPECT_EQ(m_hero->status.hp, g_play_state.status.hp);
    // The game info is put back for later tests.
    g_gameinfo = info;
}

// The glow orb sets the tint timer of an owner without an element state or of the third one, and
// the hero's when it reaches the hero instead; it dies either way.
TEST_F(ShotMotionTest, TheGlowOrbTintsItsOwnerOnlyForTheRightStateOrElseTheHero)
{
    struct Case {
        std::uint8_t element;
        bool tinted;
    };
    // Element 0xFF (none) and element 3 are tinted, while element 1 is not.
    for (const Case& c : {Case{0xFF, true}, Case{3, true}, Case{1, false}}) {
        SCOPED_TRACE(static_cast<int>(c.element));
        m_owner->status.status_element = c.element;
        m_owner->tint_timer = 0;
        ShotSpawn to_owner = values(24, {-4.0f, 0.2f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.0f);
        // motion_b is the tint time on the owner (40). For the hero, motion_c gives it (90).
        to_owner.motion_b = 40.0f;
        GoXx& orb = fire(to_owner);
        fly(orb, 1);
        EXPECT_TRUE(dead(orb));
        EXPECT_EQ(m_owner->tint_timer, c.tinted ? 40 : 0);
    }
    ShotSpawn to_hero = values(24, {-3.0f, 0.5f, -6.0f}, {1.0f, 0.0f, 0.0f}, 0.0f);
    to_hero.motion_c = 90.0f;
    GoXx& orb = fire(to_hero);
    fly(orb, 1);
    EXPECT_TRUE(dead(orb));
    EXPECT_EQ(m_hero->tint_timer, 90);
}

TEST_F(ShotMotionTest, TheClusterBombBurstsIntoSixteenFragmentsThatSplashAtThePlane)
{
    // Fired 6 up at speed 0. Within four ticks the bomb releases 16 shots and stops.
    ShotSpawn spawn = values(18, {-3.0f, 6.0f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.0f);
    spawn.motion_c = 3.0f;
    GoXx& bomb = fire(spawn);
    const std::int32_t before = g_goxx_live_count[GOXX_SHOT];
    fly(bomb, 4);
    EXPECT_EQ(g_goxx_live_count[GOXX_SHOT] - before, 16);
    EXPECT_EQ(record(bomb).speed, 0.0f);

    // A fragment falling through the plane at 4.5: the wake at most every 8 ticks, the ring only
    // when it crossed sides.
    ShotSpawn fragment = values(22, {-3.0f, 4.8f, -2.0f}, {0.0f, -1.0f, 0.0f}, 0.02f);
    GoXx& falling = fire(fragment);
    // splash_side 1 puts the fragment on the upper side, so crossing the plane counts as one ring.
    record(falling).splash_side = 1;
    const std::int32_t rings = ripples(RIPPLE_RING);
    const std::int32_t wakes = ripples(RIPPLE_WAKE);
    fly(falling, 40); // from 4.8 down through 4.15 at 0.02 a tick
    EXPECT_EQ(ripples(RIPPLE_RING) - rings, 1) << "crossed once";
    EXPECT_EQ(ripples(RIPPLE_WAKE) - wakes, 4) << "y within 0.35 for ~35 ticks: every ninth";
}

TEST_F(ShotMotionTest, TheConeHomingEndsOnceThePlayerIsFortyFiveDegreesOffTheNose)
{
    struct Case {
        D3DXVECTOR3 dir;
        bool homes;
    };
    // The player at (-3, 0, -6) from (-3, 1, -2): straight along -z.
    const Case cases[] = {{{0, 0, -1}, true}, {D3DXVECTOR3(0.5f, 0, -0.866f), true}, {{1, 0, 0}, false}};
    for (const Case& c : cases) {
        ShotSpawn spawn = values(21, {-3.0f, 1.0f, -2.0f}, c.dir, 0.0f);
        spawn.homing_period = 1;
        spawn.turn_rate = 0.01f;
        spawn.motion_c = 100.0f;
        GoXx& shot = fire(spawn);
        fly(shot, 2);
        EXPECT_EQ(record(shot).homing_period != 0, c.homes) << c.dir.x;
    }
}

TEST_F(ShotMotionTest, TheDartsFollowTheirSpeedSchedules)
{
    // Motion 25 climbs along +y under accel 0.001.
    ShotSpawn dart = values(25, {-3.0f, 1.0f, -2.0f}, {0.0f, 1.0f, 0.0f}, 0.0f);
    dart.accel = 0.001f;
    GoXx& pausing = fire(dart);
    fly(pausing, 51);
    // At tick 50 the dart sets accel to 0.0075.
    EXPECT_NEAR(record(pausing).accel, 0.0075f, 1e-7f) << "set at tick 50";
    fly(pausing, 5);
    // It then hangs at a nearly zero speed.
    EXPECT_NEAR(record(pausing).speed, 0.000002f, 1e-9f) << "hangs";
    fly(pausing, 6);
    EXPECT_NEAR(record(pausing).speed, 0.15f + 0.0125f, 1e-6f) << "released at tick 61";

    // The fading darts keep their acceleration until their tick, then lose a tenth or a twentieth
    // of it each tick.
    struct Fading {
        std::int32_t motion;
        std::uint32_t from;
        float keep;
    };
    // Motion 26 keeps its accel until tick 50, then keeps 0.9 of it a tick. Motion 27 does so from
    // tick 24, keeping 0.95. After 3 ticks motion 26's accel is 0.01 × 0.729 = 0.00729.
    for (const Fading& f : {Fading{26, 50, 0.9f}, Fading{27, 24, 0.95f}}) {
        ShotSpawn fading = values(f.motion, {-3.0f, 1.0f, -2.0f}, {0.0f, 1.0f, 0.0f}, 0.0f);
        fading.accel = 0.01f;
        GoXx& shot = fire(fading);
        fly(shot, static_cast<int>(f.from));
        EXPECT_EQ(record(shot).accel, 0.01f) << f.motion;
        fly(shot, 3);
        EXPECT_NEAR(record(shot).accel, 0.01f * f.keep * f.keep * f.keep, 1e-8f) << f.motion;
    }

    // Motion 31, the falling star, is expected by tick 301 to have stopped, made effect 314, set
    // motion_d to 1 and shaken the screen for 20 ticks.
    ShotSpawn star = values(31, {-3.0f, 1.0f, -2.0f}, {0.0f, 1.0f, 0.0f}, 0.0f);
    GoXx& falling = fire(star);
    fly(falling, 301);
    EXPECT_TRUE(body(falling)->stop_request);
    EXPECT_EQ(live_effects(314), 1);
    EXPECT_EQ(record(falling).motion_d, 1.0f);
    EXPECT_EQ(g_play_state.shake_ticks, 20);
    g_play_state.shake_ticks = 0;
    fly(falling, 1);
    EXPECT_EQ(g_play_state.shake_ticks, 0) << "once";
}

// The aiming beam follows the player until tick 30, 38 or 46 by difficulty, then holds its aim.
TEST_F(ShotMotionTest, TheAimingBeamAimsLongerOnHarderDifficulties)
{
    // The scope restores the play flags, including difficulty, when the test ends.
    const PlayFlagsScope kept_flags;
    const std::uint32_t last_aim[] = {30, 38, 46};
    for (std::int32_t difficulty = 0; difficulty < 3; ++difficulty) {
        SCOPED_TRACE(difficulty);
        play_flag(GF_DIFFICULTY) = difficulty;
        GoXx& beam = fire(values(30, {-3.0f, 1.0f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.0f));
        std::uint32_t aimed_until = 0;
        for (std::uint32_t tick = 0; tick < 60; ++tick) {
            // The hero moves 0.05 a tick along x, so the beam's direction changes on every tick it
            // still aims.
            m_hero->world._41 = -3.0f + 0.05f * static_cast<float>(tick);
            const D3DXVECTOR3 before = record(beam).dir;
            fly(beam, 1);
            // aimed_until is the number of ticks flown up to the last change: 30, 38 or 46 by
            // difficulty.
            if (record(beam).dir != before) aimed_until = tick + 1;
        }
        EXPECT_EQ(aimed_until, last_aim[difficulty]);
        EXPECT_EQ(record(beam).pos, D3DXVECTOR3(-3.0f, 1.0f, -2.0f)) << "it never moves";
    }
}

TEST_F(ShotMotionTest, TheRingThrowersVolleyOnTheirTicks)
{
    // Motion 37 makes no shots when no BOSS7 exists.
    GoXx& boss_less = fire(values(37, {-3.0f, 1.0f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.0f));
    const std::int32_t before = g_goxx_live_count[GOXX_SHOT];
    fly(boss_less, 40);
    EXPECT_EQ(g_goxx_live_count[GOXX_SHOT], before) << "nothing without the boss";

    auto* boss = static_cast<GoBoss7*>(boss_make_logging(GO_CLASS_BOSS7));
    GoXx& thrower = fire(values(37, {-3.0f, 1.0f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.0f));
    const std::int32_t start = g_goxx_live_count[GOXX_SHOT];
    // By tick 21 the thrower has chosen the boss's shared ring angle within [0, 360).
    fly(thrower, 21);
    const std::int32_t chosen = boss->shared.ring_angle;
    EXPECT_GE(chosen, 0);
    EXPECT_LT(chosen, 360);
    fly(thrower, 140);
    // The volleys come every 8 ticks from 32 to 128, which is (128 - 32) / 8 + 1 = 13 volleys of 8
    // shots. Each volley advances the shared angle by 3.
    EXPECT_EQ(g_goxx_live_count[GOXX_SHOT] - start, 8 * 13) << "ticks 32, 40 ... 128";
    EXPECT_EQ(boss->shared.ring_angle, chosen + 3 * 13);

    for (float turn : {6.0f, -6.0f}) {
        // Motions 38 and 39 turn the owner's own ring angle by +6 or -6 a volley. Two volleys in
        // 41 ticks take 10 to 22 or to -2.
        m_owner->ai.shot_words.ring_angle = 10.0f;
        GoXx& ring = fire(values(turn > 0 ? 38 : 39, {-3.0f, 1.0f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.0f));
        fly(ring, 41);
        EXPECT_EQ(m_owner->ai.shot_words.ring_angle, 10.0f + 2 * turn) << "volleys at 32 and 40";
    }
}

// ---- The mends --------------------------------------------------------------------------------------

TEST_F(ShotMotionTest, OwnersThatAreGoneAndValuesThatAreNoNumbersHarmNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (std::int32_t motion : {8, 17, 24, 29, 32, 38, 39}) {
        ShotSpawn spawn = values(motion, {-3.0f, 1.0f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.1f);
        // These motions read their owner. With the owner emptied they must fly 70 ticks without
        // touching it.
        spawn.motion_a = 1.0f;
        spawn.owner = {};
        GoXx& shot = fire(spawn);
        fly(shot, 70);
        SUCCEED() << motion; // the sanitisers watch
    }
    for (float odd : {nan, 1e30f, -1e30f}) {
        for (std::int32_t motion : {4, 5, 9, 18, 19, 20, 35}) {
            ShotSpawn spawn = values(motion, {-3.0f, 1.0f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.1f);
            // NaN and ±1e30 in every motion value, over motions that compute with them.
            spawn.motion_a = spawn.motion_b = spawn.motion_c = odd;
            fly(fire(spawn), 5);
        }
    }
}

TEST_F(ShotMotionTest, TheWeaponWithNoReachAndTheGrowingShotWithoutASteerer)
{
    // With no reach (motion_a 0) the weapon hangs on its first tick with accel 0.
    ShotSpawn weapon = values(8, {-3.0f, 1.0f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.2f);
    GoXx& at_once = fire(weapon);
    fly(at_once, 1);
    EXPECT_EQ(record(at_once).phase, SHOT_WEAPON_HANGING);
    EXPECT_EQ(record(at_once).accel, 0.0f);

    // Motion 14 without a steerer keeps its direction. motion_c grows 1/60 a tick, so 10 ticks
    // bring it to 10/60.
    ShotSpawn growing = values(14, {-3.0f, 1.0f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.1f);
    growing.motion_a = 5.0f;
    growing.motion_b = 1.0f;
    GoXx& straight = fire(growing);
    fly(straight, 10);
    EXPECT_EQ(record(straight).dir, D3DXVECTOR3(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(record(straight).motion_c, 10.0f / 60.0f, 1e-5f) << "it grows";
}

// ---- The pod and the ball ------------------------------------------------------------------------

// Cast 20 hatches as an enemy of the first level row; the rows as they were, to restore.
std::vector<EnemyInfo> hatching_cast()
{
    std::vector<EnemyInfo> rows = g_enemyinfo;
    // The table is grown to at least 32 rows. The copy taken before is what callers assign back.
    g_enemyinfo.resize(std::max<std::size_t>(g_enemyinfo.size(), 32));
    g_castinfo[20].spawn_type = ACTOR_SPAWN_ENEMY;
    g_castinfo[20].script_set = ACTOR_TEST_SCRIPT_SET;
    g_castinfo[20].cast_number = 20;
    g_castinfo[20].behaviour_kind = ACTOR_KIND_ENEMY_FIRST;
    return rows;
}

TEST_F(ShotMotionTest, APodHatchesOnItsTickOnlyWhenRestingLowAndFacesThePlayer)
{
    struct Case {
        const char* name;
        float height;
        float cast;
        bool hatches;
    };
    // The pod hatches only when it rests at height 0.05. Resting at 0.5, or having no cast (-1),
    // it does not.
    const Case cases[] = {{"resting low", 0.05f, 20.0f, true},
                          {"resting above 0.1", 0.5f, 20.0f, false},
                          {"no cast", 0.05f, -1.0f, false}};
    const std::vector<EnemyInfo> rows = hatching_cast();
    for (const Case& c : cases) {
        ShotSpawn spawn = values(9, {-3.0f, c.height, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.0f);
        // motion_a 3 is the hatching tick, within the 5 ticks flown. motion_b gives the cast.
        spawn.motion_a = 3.0f;
        spawn.motion_b = c.cast;
        GoXx& pod = fire(spawn);
        GoBase* chain = record(pod).owner.get();
        ASSERT_NE(chain, nullptr);
        const std::int32_t actors = g_pool_actor.count;
        fly(pod, 5);
        EXPECT_EQ(g_pool_actor.count - actors, c.hatches ? 1 : 0) << c.name;
        // A hatching pod takes its chain with it.
        EXPECT_EQ(dead(*chain), c.hatches) << c.name;
        if (!c.hatches) continue;
        const auto& hatched = *static_cast<GoActor*>(g_pool_actor.active[g_pool_actor.count - 1]);
        // The player stands straight along -z of the pod.
        EXPECT_NEAR(std::cos(hatched.facing), 0.0f, 1e-3f) << c.name;
        EXPECT_NEAR(std::sin(hatched.facing), -1.0f, 1e-3f) << c.name;
    }
    g_enemyinfo = rows;
}

TEST_F(ShotMotionTest, TheBallKeepsTheBossRecordAndComesBackUntilItLeavesTheBox)
{
    // Motion 36 without a BOSS7 stops its body at once and skips the rest of the frame, leaving
    // ticks at 0.
    GoXx& alone = fire(values(36, {-3.0f, 1.0f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.1f));
    fly(alone, 1);
    EXPECT_TRUE(body(alone)->stop_request) << "no boss, no ball";
    EXPECT_EQ(record(alone).ticks, 0u) << "the rest of the frame is skipped";

    auto* boss = static_cast<GoBoss7*>(boss_make_logging(GO_CLASS_BOSS7));
    // The boss is at (2, 1, -2) and the ball 1 unit short of it, flying toward it.
    matrix_set_position(boss->world, {2.0f, 1.0f, -2.0f});
    ShotSpawn spawn = values(36, {1.0f, 1.0f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.1f);
    spawn.motion_d = 1.0f; // flying toward the boss
    GoXx& ball = fire(spawn);
    fly(ball, 1);
    EXPECT_EQ(boss->shared.effect_slots[BOSS7_BALL_SLOT].get(), body(ball));
    EXPECT_EQ(boss->shared.ball_state[BOSS7_BALL_TIMER], 0u) << "returned this tick";
    EXPECT_EQ(record(ball).motion_d, 0.0f);
    EXPECT_EQ(record(ball).hit_count, 1);
    // Each return multiplies the speed by 1.15 and by the difficulty's factor, which is 0.97 at
    // difficulty 0: 0.1 × 1.15 × 0.97.
    EXPECT_NEAR(record(ball).speed, 0.1f * 1.15f * 0.97f, 1e-6f);
    EXPECT_LT(record(ball).dir.z, 0.0f) << "back toward the player";

    // Moved to x 40, the ball is out of the box. It stops and clears the boss's slot and timer.
    record(ball).pos = {40.0f, 1.0f, 0.0f};
    boss->shared.ball_state[BOSS7_BALL_TIMER] = 7;
    fly(ball, 1);
    EXPECT_TRUE(body(ball)->stop_request);
    EXPECT_FALSE(boss->shared.effect_slots[BOSS7_BALL_SLOT]);
    EXPECT_EQ(boss->shared.ball_state[BOSS7_BALL_TIMER], 0u);
}

TEST_F(ShotMotionTest, APartAnimationOnTheBossWithoutModelsChangesItsWords)
{
    auto* boss = static_cast<GoBoss7*>(boss_make_logging(GO_CLASS_BOSS7));
    // With no models on the bodies, only the words change: state, prev_state, event_frame and the
    // attack id.
    boss->bodies[1]->event_frame = 9;
    const std::uint32_t attack = boss->attack_id;
    boss->SetPartAnimation(13, 1, 1);
    EXPECT_EQ(boss->bodies[1]->state, 13);
    EXPECT_EQ(boss->bodies[1]->prev_state, 13);
    EXPECT_EQ(boss->bodies[1]->event_frame, 0);
    EXPECT_NE(boss->attack_id, attack);
    // The new attack id carries the boss's class in its top byte.
    EXPECT_EQ(boss->attack_id >> 24, GO_CLASS_BOSS7);

    const std::uint32_t renewed = boss->attack_id;
    boss->SetPartAnimation(4, 0, 3);
    // Body index 3 is out of range, so nothing changes.
    EXPECT_EQ(boss->attack_id, renewed) << "body 3 is no body";
    EXPECT_EQ(boss->bodies[0]->state, 0);
}

// ---- Bolts that strike --------------------------------------------------------------------------------

void sweep_effects(std::int32_t id)
{
    // Kills every effect of this id, then sweeps so that the pool count drops.
    for (std::int32_t i = 0; i < g_pool_effect.count; ++i) {
        auto* effect = static_cast<GoEffect*>(g_pool_effect.active[i]);
        if (effect->effect_id == id) go_kill(*effect);
    }
    obj_sweep_dead();
}

float horizontal_distance_to_hero(const D3DXVECTOR3& p)
{
    // Distance on the ground plane from the hero at (-3, *, -6).
    return std::hypot(p.x + 3.0f, p.z + 6.0f);
}

const GoEffect* newest_effect(std::int32_t id)
{
    // The search walks from the end of the active list, which holds the newest effects.
    for (std::int32_t i = g_pool_effect.count - 1; i >= 0; --i) {
        const auto* effect = static_cast<const GoEffect*>(g_pool_effect.active[i]);
        if (effect->effect_id == id) return effect;
    }
    return nullptr;
}

TEST_F(ShotMotionTest, ThePointTrailBoltLandsOnceAtHalfAUnitWithItsSplash)
{
    for (std::int32_t motion : {1, 2}) {
        SCOPED_TRACE(motion);
        // Motions 1 and 2 are fired down from 0.1 at 0.2 with a point trail. They reach the floor
        // on the first tick.
        ShotSpawn spawn = values(motion, {-3.0f, 0.1f, -2.0f}, {0.0f, -1.0f, 0.0f}, 0.2f);
        spawn.trail_effect_id = k_point_trail;
        spawn.motion_a = 1.0f;
        GoXx& bolt = fire(spawn);
        const std::int32_t splashes = live_effects(75);
        fly(bolt, 1);
        EXPECT_TRUE(body(bolt)->stop_request);
        ASSERT_EQ(live_effects(75) - splashes, 1);
        // The splash is placed at height 0.5, not where the bolt met the floor.
        EXPECT_NEAR(matrix_position(newest_effect(75)->world).y, 0.5f, 1e-6f);
        // Lying on the floor it strikes nothing more, however the step falls.
        record(bolt).drop = 1.0f;
        fly(bolt, 5);
        EXPECT_EQ(live_effects(75) - splashes, 1);
    }
}

// The magic bolts burst once their body fades, once however long it fades; the glowing bolt's
// light rides along.
TEST_F(ShotMotionTest, TheMagicBoltsBurstOnceAndTheGlowingBoltsLightFollows)
{
    struct Case {
        std::int32_t effect;
        std::int32_t burst;
    };
    // The homing body bursts as effect 2, the glowing body as effect 4.
    for (const Case& c : {Case{k_homing, 2}, Case{21, 4}}) {
        SCOPED_TRACE(c.effect);
        ShotSpawn spawn = values(1, {-3.0f, 1.0f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.1f);
        spawn.effect_id = c.effect;
        GoXx& bolt = fire(spawn);
        fly(bolt, 3);
        EXPECT_EQ(live_effects(c.burst), 0);
        body(bolt)->stop_request = 1;
        // Four ticks of fading still make a single burst.
        fly(bolt, 4);
        EXPECT_EQ(live_effects(c.burst), 1);
        if (GoXx* light = record(bolt).light.get())
            expect_near(matrix_position(light->world), record(bolt).pos, 1e-6f, "the light");
        else
            EXPECT_EQ(c.effect, k_homing) << "only the glowing bolt carries a light";
    }
}

// ---- Pods and balls struck by the hero -------------------------------------------------------------

class ShotBodyTest : public ShotMotionTest {
protected:
    // boss and its weak part. weak is null when no part could be made.
    struct GiantAtNode {
        GoBoss7* boss;
        GoXx* weak; // its weak part (part 28) standing at the node; null when the pool is full
    };
    // The giant at the ball's node with its weak part there, as the ball's exchange meets them.
    static GiantAtNode giant_at(const D3DXVECTOR3& node)
    {
        // The boss is placed at the node, and part 28 is made as a one-node chain in its slot.
        auto* boss = static_cast<GoBoss7*>(boss_make_logging(GO_CLASS_BOSS7));
        matrix_set_position(boss->world, node);
        GoXx* weak = obj_create<GoXx>(g_pool_xx);
        if (weak) {
            goxx_init_hit_chain({.owner_kind = 0, .part_index = 28, .radius = 1.0f, .node_count = 1}, *weak);
            boss->part_slots[28] = ObjHandle<GoXx>(weak);
        }
        return {boss, weak};
    }
    // The hero's swing, live, its reach round `at`.
    void swing(const D3DXVECTOR3& at, bool cylinder)
    {
        // The hero's attack is made live, after which its shape is laid over `at`. The cylinder
        // flag tells a spin from a straight thrust.
        combat_init_attack(*m_hero, 5, COMBAT_SIDE_PLAYER, 10, 0.0f, 1.0f, 1.0f, 0x4711, 0, 0,
                           ATTACK_ELEMENT_NONE);
        m_hero->attack.shape.centre = at;
        m_hero->attack.shape.cylinder = cylinder ? 1 : 0;
        m_hero->attack.shape.half_height = 1.0f;
        // Facing 0 is along +x.
        m_hero->facing = 0.0f; // along +x
    }
    // The shot's owner handle is its chain for the pod and ball motions.
    static GoXx* chain(GoXx& shot) { return static_cast<GoXx*>(record(shot).owner.get()); }
};

TEST_F(ShotBodyTest, TheHerosSwingKnocksPodsAndBallsAway)
{
    struct Case {
        const char* name;
        std::int32_t motion;
        bool cylinder;
        float blend_low, blend_high;
        int speed_low, speed_high;
    };
    // Speeds are in units a second. A pod goes 15 to 18 with a blend of 0.3 to 0.7. A ball goes 21
    // to 24 when thrust and 25 to 28 when spun, with a steeper blend.
    const Case cases[] = {
        {"pod, straight", 9, false, 0.3f, 0.7f, 15, 18},
        {"pod, spin", 9, true, 0.3f, 0.7f, 15, 18},
        {"ball, straight", 10, false, 0.25f, 0.45f, 21, 24},
        {"ball, spin", 10, true, 0.4f, 0.6f, 25, 28},
    };
    const D3DXVECTOR3 at{-3.0f, 0.05f, -2.0f}; // 4 along +z of the hero
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShotSpawn spawn = values(c.motion, at, {1.0f, 0.0f, 0.0f}, 0.0f);
        spawn.motion_b = -1.0f; // it never hatches
        GoXx& pod = fire(spawn);
        fly(pod, 1);
        // Before any swing, the pod sits still.
        EXPECT_EQ(record(pod).speed, 0.0f) << "no swing, no knock";
        swing(at + D3DXVECTOR3(0.0f, 0.3f, 0.0f), c.cylinder);
        const D3DXVECTOR3 before = record(pod).pos;
        fly(pod, 1);
        const ShotParams& shot = record(pod);
        const float speed = shot.speed * 60.0f;
        EXPECT_GE(speed, static_cast<float>(c.speed_low) - 1e-3f);
        EXPECT_LE(speed, static_cast<float>(c.speed_high) + 1e-3f);
        // The knock speed is a whole number of units a second.
        EXPECT_NEAR(speed, std::round(speed), 1e-3f);
        // The knock sets a drop of 0.68 / 60 a tick.
        EXPECT_NEAR(shot.drop, 0.0113333f, 1e-7f);
        // The swing that lands turns the hero to the pod, so its facing is away from the hero too.
        EXPECT_NEAR(shot.dir.x, 0.0f, 1e-5f);
        // blend is the share of the knock that goes upward, out of the up and away parts, since x
        // is 0.
        const float blend = shot.dir.y / (shot.dir.y + shot.dir.z);
        EXPECT_GE(blend, c.blend_low - 1e-4f);
        EXPECT_LT(blend, c.blend_high);
        if (c.motion == 9) {
            EXPECT_NE(shot.pos, before) << "the pod moves at once";
        }
        if (c.motion == 10) {
            EXPECT_EQ(shot.phase, SHOT_BALL_KNOCKED);
        }
        // The swing is ended so that the next case starts without a live attack.
        m_hero->attack.active_ticks = 0;
    }
}

// A pod dropping into the pool rings the water and bounces off the bottom at a fifth of its speed,
// three fifths on dry ground.
TEST_F(ShotBodyTest, APodInThePoolRingsTheWaterAndBouncesLow)
{
    struct Case {
        const char* name;
        D3DXVECTOR3 at;
        std::int32_t rings;
        float factor;
    };
    // Dropping at 0.8 onto dry ground gives a bounce of 0.6 × 0.8 = 0.48. In the pool it rings
    // once, makes splash 166 and bounces at 0.2 × 0.8 = 0.16.
    const Case cases[] = {{"dry", {-3.0f, 1.5f, -2.0f}, 0, 0.6f}, {"pool", {5.0f, 1.5f, -1.5f}, 1, 0.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShotSpawn spawn = values(9, c.at, {0.0f, -1.0f, 0.0f}, 0.8f);
        spawn.motion_b = -1.0f;
        GoXx& pod = fire(spawn);
        const std::int32_t rings = ripples(RIPPLE_RING);
        const std::int32_t splashes = live_effects(166);
        fly(pod, 2);
        EXPECT_EQ(ripples(RIPPLE_RING) - rings, c.rings);
        EXPECT_EQ(live_effects(166) - splashes, c.rings);
        EXPECT_EQ(record(pod).phase, c.rings == 0 ? SHOT_DRY : SHOT_WET);
        EXPECT_NEAR(record(pod).speed, 0.8f * c.factor, 1e-5f);
        EXPECT_GT(record(pod).dir.y, 0.0f) << "off the bottom";
    }
}

TEST_F(ShotBodyTest, ARollingBallHatchesOnlyUnderItsCastsLiveLimitAndRollsAwayFromFar)
{
    const std::vector<EnemyInfo> rows = hatching_cast();
    // The live limits by difficulty are 7, 11 and 15. One below the limit hatches, and at the
    // limit it does not.
    const std::int32_t limits[] = {7, 11, 15};
    for (std::int32_t difficulty = 0; difficulty < 3; ++difficulty) {
        play_flag(GF_DIFFICULTY) = difficulty;
        for (std::int32_t live : {limits[difficulty] - 1, limits[difficulty]}) {
            SCOPED_TRACE(testing::Message() << "difficulty " << difficulty << ", live " << live);
            g_castinfo[20].live_count = live;
            ShotSpawn spawn = values(10, {-3.0f, 0.05f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.0f);
            spawn.motion_a = 2.0f;
            spawn.motion_b = 20.0f;
            GoXx& ball = fire(spawn);
            // The phase is set to resting on the record, so the ball is ready to hatch without
            // first landing.
            record(ball).phase = SHOT_BALL_RESTING;
            GoXx* body = chain(ball);
            const std::int32_t actors = g_pool_actor.count;
            fly(ball, 4);
            const bool hatched = live < limits[difficulty];
            EXPECT_EQ(g_pool_actor.count - actors, hatched ? 1 : 0);
            EXPECT_EQ(dead(*body), hatched);
        }
    }
    play_flag(GF_DIFFICULTY) = 0;
    g_enemyinfo = rows;

    struct Roll {
        D3DXVECTOR3 at;
        bool rolls;
    };
    // (0, 0, 3) is the centre: 9.6 from it is the edge.
    for (const Roll& r : {Roll{{-3.0f, 0.05f, -2.0f}, false}, Roll{{0.0f, 0.05f, -6.7f}, true},
                          Roll{{-3.0f, 0.05f, -8.0f}, true}}) {
        GoXx& ball = fire(values(10, r.at, {1.0f, 0.0f, 0.0f}, 0.0f));
        record(ball).phase = SHOT_BALL_RESTING;
        // motion_b -1 keeps these balls from hatching.
        record(ball).motion_b = -1.0f;
        fly(ball, 1);
        EXPECT_EQ(record(ball).phase, r.rolls ? SHOT_BALL_KNOCKED : SHOT_BALL_RESTING) << r.at.z;
        if (!r.rolls) continue;
        // The roll sets out at 1/60 a tick, straight away from the centre.
        EXPECT_NEAR(record(ball).speed, 1.0f / 60.0f, 1e-6f);
        const D3DXVECTOR3 away = r.at - D3DXVECTOR3(0.0f, 0.0f, 3.0f);
        expect_near(record(ball).dir, away / D3DXVec3Length(&away), 1e-5f, "away from the centre");
    }
}

TEST_F(ShotBodyTest, TheHerosStrikeSendsTheBallBackAtTheBossSpeedingUp)
{
    const PlayFlagsScope kept_flags;
    auto* boss = static_cast<GoBoss7*>(boss_make_logging(GO_CLASS_BOSS7));
    matrix_set_position(boss->world, {2.0f, 1.0f, -2.0f});
    const float factor[] = {0.97f, 0.985f, 1.0f};
    for (std::int32_t difficulty = 0; difficulty < 3; ++difficulty) {
        SCOPED_TRACE(difficulty);
        play_flag(GF_DIFFICULTY) = difficulty;
        const D3DXVECTOR3 at{-3.0f, 1.0f, -5.0f};
        GoXx& ball = fire(values(36, at, {0.0f, 0.0f, -1.0f}, 0.1f));
        // A running timer shows the strike resets it.
        boss->shared.ball_state[BOSS7_BALL_TIMER] = 9;
        swing(at, false);
        fly(ball, 1);
        const ShotParams& shot = record(ball);
        EXPECT_EQ(shot.motion_d, 1.0f);
        EXPECT_EQ(shot.hit_count, 1);
        // The difficulty factors 0.97, 0.985 and 1.0 follow the same 1.15 rise as a return.
        EXPECT_NEAR(shot.speed, 0.1f * 1.15f * factor[difficulty], 1e-6f);
        EXPECT_GT(shot.dir.x, 0.0f) << "toward the boss";
        EXPECT_EQ(boss->shared.ball_state[BOSS7_BALL_TIMER], 0u);
        // The chain's radius grows by 0.125 or 0.0625 at difficulties 0 and 1, and stays 2.25 at
        // difficulty 2.
        EXPECT_EQ(chain(ball)->hit_shape.radius, 2.25f + (difficulty == 0   ? 0.125f
                                                          : difficulty == 1 ? 0.0625f
                                                                            : 0.0f));
        m_hero->attack.active_ticks = 0;
        // The ball is killed so the next difficulty starts with one ball.
        go_kill(ball);
    }
}

TEST_F(ShotBodyTest, TheTenthReturnStrikesTheWeakPartAndEndsTheExchange)
{
    const D3DXVECTOR3 node{2.0f, 1.0f, -2.0f};
    const GiantAtNode giant = giant_at(node);
    GoBoss7* boss = giant.boss;
    GoXx* weak = giant.weak;
    ASSERT_NE(weak, nullptr);
    // High HP keeps the part alive so its loss can be read.
    weak->status.hp = weak->status.max_hp = 1000.0f;
    weak->hit_shape.centre = node;
    GoEffect* glow = eft_spawn(k_plain, node, {}, {1.0f, 1.0f, 1.0f}, 0, 1, nullptr, 0.0f, 0.0f, 0, 0, 0xFF);
    ASSERT_NE(glow, nullptr);
    // A glow effect fills the boss's glow slot, which the ending is expected to stop and empty.
    boss->shared.effect_slots[BOSS7_GLOW_SLOT] = ObjHandle<GoEffect>(glow);
    boss->shared.ball_state[BOSS7_BALL_MODE] = 0;

    ShotSpawn spawn = values(36, node - D3DXVECTOR3(1.2f, 0.0f, 0.0f), {1.0f, 0.0f, 0.0f}, 0.1f);
    spawn.motion_d = 1.0f;
    GoXx& ball = fire(spawn);
    // hit_count 10 makes this arrival the tenth.
    record(ball).hit_count = 10;
    GoXx* body = chain(ball);
    // The chain's own update lays its attack over its body; the test stands in for it.
    body->attack.shape = body->hit_shape;
    body->attack.shape.next = nullptr;
    body->attack.shape.attack_id = 0x515;
    const std::int32_t lights = g_goxx_live_count[GOXX_POINT_LIGHT];
    const std::uint32_t attack = boss->attack_id;
    fly(ball, 1);
    EXPECT_EQ(body->attack.element, 3);
    EXPECT_TRUE(dead(ball));
    EXPECT_EQ(boss->bodies[0]->state, 13);
    EXPECT_NE(boss->attack_id, attack);
    EXPECT_TRUE(boss->hit_flags & boss_info(GO_CLASS_BOSS7)->hit_flag);
    EXPECT_EQ(boss->flash, 1.65f);
    EXPECT_EQ(g_play_state.shake_ticks, 20);
    // The strike sets the boss's flash, shakes the screen for 20 ticks and adds two point lights.
    EXPECT_EQ(g_goxx_live_count[GOXX_POINT_LIGHT] - lights, 2) << "the ball's glow and the flash";
    EXPECT_TRUE(glow->stop_request);
    EXPECT_FALSE(boss->shared.effect_slots[BOSS7_GLOW_SLOT]);
    EXPECT_FALSE(boss->shared.effect_slots[BOSS7_BALL_SLOT]);
    EXPECT_EQ(boss->shared.ball_state[BOSS7_BALL_TIMER], 0u);
    EXPECT_EQ(boss->shared.ball_state[BOSS7_BALL_MODE], 1u);
    EXPECT_EQ(boss->shared.ball_state[BOSS7_BALL_RETURNED], 1u);
    EXPECT_LT(weak->status.hp, 1000.0f);
    g_play_state.shake_ticks = 0;

    // Without the weak part the tenth arrival strikes nothing and the ball flies on.
    boss->part_slots[28] = {};
    GoXx& again = fire(spawn);
    record(again).hit_count = 10;
    fly(again, 1);
    EXPECT_FALSE(dead(again));
    EXPECT_EQ(g_play_state.shake_ticks, 0);
}

// The finishing blow's bonus is its own: while the weak part stands out of the body's reach the
// ball waits at the node, and the blow that lands at last takes what a blow landing at once takes.
TEST_F(ShotBodyTest, AFinishingBlowThatMissesLeavesTheBonusOfTheNextAsItWas)
{
    constexpr float k_body_atk = 65.0f; // the giant's ATK + 10, as its ball's body takes it
    constexpr int k_missed_ticks = 20;
    const D3DXVECTOR3 node{2.0f, 1.0f, -2.0f};
    GoXx* weak = giant_at(node).weak;
    ASSERT_NE(weak, nullptr);
    // The ball all but still beside the node, the body's blow laid over it.
    const auto finishing_loss = [&](int missed) {
        // Huge HP so that several blows cannot kill the part. The part starts 40 up, beyond the
        // body's reach.
        weak->status.hp = weak->status.max_hp = 100000.0f;
        weak->hit_shape.centre = node + D3DXVECTOR3(0.0f, 40.0f, 0.0f);
        ShotSpawn spawn = values(36, node - D3DXVECTOR3(1.2f, 0.0f, 0.0f), {1.0f, 0.0f, 0.0f}, 0.0001f);
        spawn.motion_d = 1.0f;
        GoXx& ball = fire(spawn);
        record(ball).hit_count = 10;
        GoXx* blow = chain(ball);
        blow->status.atk = k_body_atk;
        for (int tick = 0; tick <= missed; ++tick) {
            // On the last tick the part is moved onto the body, so that the blow lands then.
            if (tick == missed) weak->hit_shape.centre = blow->hit_shape.centre;
            blow->attack.shape = blow->hit_shape;
            blow->attack.shape.next = nullptr;
            // Each tick's blow gets a fresh attack id, so it counts as a new attack.
            blow->attack.shape.attack_id = 0x516 + static_cast<std::uint32_t>(tick);
            fly(ball, 1);
        }
        EXPECT_TRUE(dead(ball)) << "struck home after " << missed << " ticks";
        // The HP the part lost is returned.
        return weak->status.max_hp - weak->status.hp;
    };
    const float at_once = finishing_loss(0);
    const float after_waiting = finishing_loss(k_missed_ticks);
    EXPECT_GT(at_once, 1.0f);
    EXPECT_NEAR(after_waiting, at_once, 1.0f) << "the bonus counted once, not once a tick";
}

// ---- Fragments, pushes and growth ---------------------------------------------------------------------

TEST_F(ShotMotionTest, AFragmentTumblesThroughThreeBouncesThenLiesStill)
{
    // Motion 11 tumbles from 1 up at 0.05 a tick under a drop of 0.02.
    ShotSpawn spawn = values(11, {-3.0f, 1.0f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.05f);
    spawn.drop = 0.02f;
    GoXx& fragment = fire(spawn);
    const std::int32_t dust = g_goxx_live_count[GOXX_SPRITE_PARTICLE];
    std::vector<std::int32_t> phases;
    // Each phase change is recorded, up to lying still.
    for (int i = 0; i < 600 && record(fragment).phase < SHOT_TUMBLE_LYING; ++i) {
        const std::int32_t phase = record(fragment).phase;
        fly(fragment, 1);
        if (record(fragment).phase != phase) phases.push_back(record(fragment).phase);
    }
    EXPECT_EQ(phases, (std::vector<std::int32_t>{1, 2, SHOT_TUMBLE_LANDED, SHOT_TUMBLE_LYING}));
    // Each of the three bounces throws seven dust particles.
    EXPECT_EQ(g_goxx_live_count[GOXX_SPRITE_PARTICLE] - dust, 3 * 7) << "a puff a bounce";
    EXPECT_EQ(record(fragment).speed, 0.0f);
    EXPECT_EQ(record(fragment).drop, 0.0f);
    const D3DXVECTOR3 resting = record(fragment).pos;
    fly(fragment, 10);
    EXPECT_EQ(record(fragment).pos, resting);
}

TEST_F(ShotMotionTest, TheHerosSpinPushesAShotNearItAndNoFarther)
{
    struct Case {
        float distance;
        bool cylinder;
        bool active;
        float push;
    };
    // Within 2 units the push is 0.008. From there to 3.9 it is 0.02 / d, so 0.00667 at 3. At 4.5
    // there is none, and none for a thrust or an idle swing.
    const Case cases[] = {
        {1.0f, true, true, 0.008f},       {2.0f, true, true, 0.008f}, {3.0f, true, true, 0.02f / 3.0f},
        {3.9f, true, true, 0.02f / 3.9f}, {4.5f, true, true, 0.0f},   {2.0f, false, true, 0.0f},
        {2.0f, true, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.distance << (c.cylinder ? " spin" : " thrust") << (c.active ? "" : " idle"));
        m_hero->attack.active_ticks = c.active ? 5 : 0;
        m_hero->attack.shape.cylinder = c.cylinder ? 1 : 0;
        // The hero stands at (-3, 0, -6); the shot lies at rest along +x at height 0.
        GoXx& shot = fire(values(12, {-3.0f + c.distance, 0.0f, -6.0f}, {1.0f, 0.0f, 0.0f}, 0.0f));
        fly(shot, 1);
        EXPECT_NEAR(record(shot).speed, c.push, 1e-6f);
        // A push sends the shot straight away from the hero, along +x.
        if (c.push > 0.0f) expect_near(record(shot).dir, {1.0f, 0.0f, 0.0f}, 1e-5f, "away from the hero");
    }
    m_hero->attack.active_ticks = 0;
}

TEST_F(ShotMotionTest, TheGrowingWeaveGrowsNarrowsAndStopsHomingNearThePlayer)
{
    // Motion 13 weaves toward -z with motion_a 10 and motion_b 0.1, homing each tick.
    ShotSpawn spawn = values(13, {-3.0f, 1.0f, 2.0f}, {0.0f, 0.0f, -1.0f}, 0.05f);
    spawn.motion_a = 10.0f;
    spawn.motion_b = 0.1f;
    spawn.homing_period = 1;
    spawn.turn_rate = 0.01f;
    GoXx& weave = fire(spawn);
    // The stop request is cleared within one tick.
    body(weave)->stop_request = 1;
    fly(weave, 1);
    EXPECT_FALSE(body(weave)->stop_request) << "it lives until the shot ends";
    // motion_c grows 1/60 a tick, motion_a grows 0.01 and motion_b narrows by 0.0116353.
    EXPECT_NEAR(record(weave).motion_c, 1.0f / 60.0f, 1e-6f);
    EXPECT_NEAR(record(weave).motion_a, 10.01f, 1e-5f);
    EXPECT_NEAR(record(weave).motion_b, 0.1f - 0.0116353f, 1e-6f);
    fly(weave, 10);
    // motion_b narrows no further than 0.0174533, one degree in radians.
    EXPECT_NEAR(record(weave).motion_b, 0.0174533f, 1e-7f) << "never narrower";
    // 2.99 + 1/60 would pass 3, and it is capped there.
    record(weave).motion_c = 2.99f;
    fly(weave, 2);
    EXPECT_EQ(record(weave).motion_c, 3.0f) << "never larger";
    D3DXVECTOR3 side(1.0f, 0.0f, 0.0f);
    D3DXVECTOR3 scaled;
    // The world's side axis is scaled by motion_c.
    D3DXVec3TransformNormal(&scaled, &side, &weave.world);
    EXPECT_NEAR(D3DXVec3Length(&scaled), 3.0f, 1e-4f);
    EXPECT_EQ(record(weave).homing_period, 1) << "still far from the player";
    // (-3, 1, -3.5) lies sqrt(1 + 6.25) ≈ 2.69 from the player, close enough to stop the homing.
    record(weave).pos = {-3.0f, 1.0f, -3.5f}; // 2.7 from the player
    fly(weave, 1);
    EXPECT_EQ(record(weave).homing_period, 0);
}

// ---- Bombs, drops and rings -----------------------------------------------------------------------

// The body effect's particles gone, its emitter still counted live, as while it waits on a delay.
void drop_particles(GoEffect& effect)
{
    while (GoParticle* particle = go_particle_find_by_emitter(effect)) {
        go_kill(*particle);
        // Each particle is swept before the next search, so that the same killed one is not found
        // again.
        obj_sweep_dead();
    }
    // Counted live though empty, the effect keeps the bomb from dying.
    effect.live_particles = 1;
}

TEST_F(ShotMotionTest, TheLobbedBombBurstsLeavesItsGhostOrMarksTheGroundOnce)
{
    struct Case {
        const char* name;
        float kind;
        bool particle;
        std::int32_t bursts, ghosts, decals;
    };
    // Kind 1 bursts as effect 243 and stops its body. It leaves a ghost only if its body had
    // particles. Kind 2 leaves one scorch mark and keeps flying.
    const Case cases[] = {
        {"burst with a ghost", 1.0f, true, 1, 1, 0},
        {"burst, no particle no ghost", 1.0f, false, 1, 0, 0},
        {"scorch mark", 2.0f, true, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShotSpawn spawn = values(19, {-3.0f, 0.5f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.05f);
        spawn.drop = 0.2f;
        spawn.motion_a = c.kind;
        // motion_b names the effect the bomb bursts as.
        spawn.motion_b = 243.0f; // the burst
        GoXx& bomb = fire(spawn);
        if (!c.particle) drop_particles(*body(bomb));
        const std::int32_t ghosts = g_goxx_live_count[GOXX_MESH_GHOST];
        const std::int32_t decals = g_goxx_live_count[GOXX_GROUND_DECAL];
        const std::int32_t bursts = live_effects(243);
        fly(bomb, 10);
        EXPECT_EQ(live_effects(243) - bursts, c.bursts);
        EXPECT_EQ(g_goxx_live_count[GOXX_MESH_GHOST] - ghosts, c.ghosts);
        EXPECT_EQ(g_goxx_live_count[GOXX_GROUND_DECAL] - decals, c.decals);
        EXPECT_EQ(record(bomb).speed, 0.0f);
        EXPECT_EQ(body(bomb)->stop_request != 0, c.kind == 1.0f);
    }
}

TEST_F(ShotMotionTest, TheDropOnTargetWeavesOverThePlayerThenFallsAndBurstsOnce)
{
    // From 2 along +z of the player, flying at it 10 over the floor.
    ShotSpawn spawn = values(20, {-3.0f, 10.0f, -4.0f}, {0.0f, 0.0f, -1.0f}, 0.1f);
    spawn.homing_period = 1;
    spawn.turn_rate = 0.1f;
    spawn.drop = 0.5f;
    spawn.motion_c = 243.0f;
    GoXx& drop = fire(spawn);
    ShotParams& shot = record(drop);
    int ticks = 0;
    for (; ticks < 40 && shot.phase == SHOT_DROP_SEEKING; ++ticks) {
        fly(drop, 1);
        // Within 1.5 of the hero while seeking, homing is off.
        if (shot.phase == SHOT_DROP_SEEKING && horizontal_distance_to_hero(shot.pos) < 1.5f) {
            EXPECT_EQ(shot.homing_period, 0);
        }
    }
    ASSERT_EQ(shot.phase, SHOT_DROP_FALLING);
    // The drop falls within 0.5 of the hero's spot, with its speed at 0.
    EXPECT_LT(std::hypot(shot.pos.x + 3.0f, shot.pos.z + 6.0f), 0.5f);
    EXPECT_EQ(shot.speed, 0.0f);
    fly(drop, 40);
    EXPECT_TRUE(body(drop)->stop_request);
    EXPECT_EQ(live_effects(243), 1);
    // After it lands, the burst is made once and the drop stays on or above the floor.
    EXPECT_GE(shot.pos.y, 0.0f);
}

TEST_F(ShotMotionTest, TheGroundRingWaitsThenRunsAtTheGroundedPlayerAndSettlesOnIt)
{
    // 2 along +z of the player, which stands on the ground only in the second run.
    for (bool grounded : {false, true}) {
        SCOPED_TRACE(grounded);
        // on_ground decides whether the ring, after waiting, chases the hero.
        m_hero->on_ground = grounded ? 1 : 0;
        GoXx& ring = fire(values(23, {-3.0f, 1.0f, -4.0f}, {1.0f, 0.0f, 0.0f}, 0.0f));
        ShotParams& shot = record(ring);
        // For 101 ticks the ring sits at its spot held at ground height 0, not turning.
        fly(ring, 101);
        EXPECT_EQ(shot.pos, D3DXVECTOR3(-3.0f, 0.0f, -4.0f)) << "held on the ground, still";
        EXPECT_EQ(shot.motion_c, 0.0f) << "not turning";
        fly(ring, 1);
        // On tick 102 it chases a grounded hero and keeps waiting for one in the air. Either way
        // motion_a becomes 1 and motion_c becomes 10° a tick.
        EXPECT_EQ(shot.phase, grounded ? SHOT_RING_CHASING : SHOT_RING_WAITING);
        EXPECT_EQ(shot.motion_a, 1.0f);
        EXPECT_NEAR(shot.motion_c, 10.0f * 3.14159265f / 180.0f, 1e-6f);
        if (!grounded) continue;
        int ticks = 0;
        for (; ticks < 40 && shot.phase == SHOT_RING_CHASING; ++ticks)
            fly(ring, 1);
        EXPECT_EQ(shot.phase, SHOT_RING_SETTLED);
        // From 2 away it settles within 25 ticks and stops its body.
        EXPECT_LT(ticks, 25) << "it ran straight at the player";
        EXPECT_TRUE(body(ring)->stop_request);
        fly(ring, 300);
        EXPECT_EQ(shot.pos, D3DXVECTOR3(-3.0f, 0.0f, -6.0f)) << "it sits on the player";
        // Over 300 more ticks it sits on the hero and shrinks motion_a to 0.4. The world's side
        // axis is scaled to 0.4 too.
        EXPECT_NEAR(shot.motion_a, 0.4f, 1e-6f) << "shrunk to its least";
        D3DXVECTOR3 side(1.0f, 0.0f, 0.0f);
        D3DXVECTOR3 drawn;
        D3DXVec3TransformNormal(&drawn, &side, &ring.world);
        EXPECT_NEAR(D3DXVec3Length(&drawn), 0.4f, 1e-5f);
    }
}

TEST_F(ShotMotionTest, TheSalvoCarrierFiresBeamsOnlyWhileItsOwnersByteIsSetAndStopsOnItsWord)
{
    for (std::uint8_t salvo : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(salvo));
        // The random seed is reset, so both runs draw the same volleys.
        math_rand_seed();
        m_owner->ai.shot_words.salvo = salvo;
        GoXx& carrier = fire(values(29, {-3.0f, 2.0f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.0f));
        std::vector<std::int32_t> beams_at;
        for (std::uint32_t tick = 0; tick < 600; ++tick) {
            const std::int32_t shots = g_goxx_live_count[GOXX_SHOT];
            fly(carrier, 1);
            // Effect 39 is swept every tick so that the long flight does not fill the effect pool.
            sweep_effects(39);
            if (g_goxx_live_count[GOXX_SHOT] != shots) beams_at.push_back(static_cast<std::int32_t>(tick));
        }
        if (salvo == 0) {
            EXPECT_TRUE(beams_at.empty());
            continue;
        }
        ASSERT_FALSE(beams_at.empty()) << "a fifth of the volleys fire";
        for (std::int32_t tick : beams_at)
            EXPECT_TRUE(tick > 60 && tick % 30 == 0) << tick;
        const auto* beam = static_cast<GoXx*>(g_pool_xx.active[g_pool_xx.count - 1]);
        ASSERT_EQ(beam->role, GOXX_SHOT);
        // The newest shot is a beam of motion 30 with effect 184.
        EXPECT_EQ(beam->area<ShotParams>().motion, 30);
        EXPECT_EQ(beam->area<ShotParams>().effect_id, 184);
    }
    GoXx& carrier = fire(values(29, {-3.0f, 2.0f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.0f));
    fly(carrier, 3);
    EXPECT_FALSE(body(carrier)->stop_request);
    // The owner's shot_stop word stops the carrier within one tick.
    m_owner->ai.shot_words.shot_stop = 1;
    fly(carrier, 1);
    EXPECT_TRUE(body(carrier)->stop_request);
}

TEST_F(ShotMotionTest, TheMeteorFallsOverThePlayerMarksTheSpotAndLandsOnce)
{
    struct Case {
        std::int32_t owner_height;
        float height;
    };
    // drop_height 0 places the meteor 20 up. 12 places it 12 up.
    for (const Case& c : {Case{0, 20.0f}, Case{12, 12.0f}}) {
        SCOPED_TRACE(c.owner_height);
        m_owner->ai.shot_words.drop_height = c.owner_height;
        m_owner->ai.shot_words.landing_sounded = 0;
        const std::int32_t decals = g_goxx_live_count[GOXX_GROUND_DECAL];
        GoXx& meteor = fire(values(32, {0.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 0.8f));
        ShotParams& shot = record(meteor);
        fly(meteor, 1);
        // Placed at the height, then one step at half of 0.8, which is 0.4 down.
        EXPECT_NEAR(shot.pos.y, c.height - 0.4f, 1e-5f) << "placed, then a step at half speed";
        // Within 7 of the player, and a unit along the hero's attack facing (0: +x).
        EXPECT_LE(std::fabs(shot.pos.x - (-3.0f + 1.0f)), 7.0f);
        EXPECT_LE(std::fabs(shot.pos.z - (-6.0f)), 7.0f);
        // One ground decal marks the spot.
        EXPECT_EQ(g_goxx_live_count[GOXX_GROUND_DECAL] - decals, 1);
        while (shot.motion_d == 0.0f && shot.ticks < 100)
            fly(meteor, 1);
        // On landing, motion_d becomes 1, the owner's landing word is set, and the screen shakes
        // for 26 ticks.
        EXPECT_EQ(shot.motion_d, 1.0f);
        EXPECT_EQ(m_owner->ai.shot_words.landing_sounded, 1);
        EXPECT_EQ(g_play_state.shake_ticks, 26);
        g_play_state.shake_ticks = 0;
        fly(meteor, 5);
        EXPECT_EQ(g_play_state.shake_ticks, 0) << "it lands once";
        // The meteor is killed so that the next case starts without it.
        go_kill(meteor);
    }
}

// The boss's projectile ends at whatever it hits; what it leaves depends on its body and on a
// live boss.
TEST_F(ShotMotionTest, TheBossProjectileBurstsByItsBody)
{
    struct Case {
        const char* name;
        bool boss;
        std::int32_t effect;
        std::int32_t impact;
        std::int32_t floors, shots, shake;
    };
    // Ice (336) impacts as 342 and leaves an ice floor. Other bodies impact as 243. With the boss,
    // ice also throws 6 shots and shakes for 6 ticks, and heavy (325) shakes for 80.
    const Case cases[] = {
        {"ice, no boss", false, 336, 342, 1, 0, 0}, {"heavy, no boss", false, 325, 243, 0, 0, 0},
        {"other", false, k_plain, 243, 0, 0, 0},    {"ice", true, 336, 342, 1, 6, 6},
        {"heavy", true, 325, 243, 0, 0, 80},
    };
    GoBoss7* boss = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.boss && boss == nullptr) {
            boss = static_cast<GoBoss7*>(boss_make_logging(GO_CLASS_BOSS7));
            // The shared angle starts at 10. An ice impact with the boss moves it to 55.
            boss->shared.ring_angle = 10;
        }
        g_play_state.shake_ticks = 0;
        ShotSpawn spawn = values(34, {-3.0f, 0.1f, -2.0f}, {0.0f, -1.0f, 0.0f}, 0.2f);
        spawn.effect_id = c.effect;
        GoXx& shot = fire(spawn);
        const std::int32_t floors = g_goxx_live_count[GOXX_ICE_FLOOR];
        const std::int32_t shots = g_goxx_live_count[GOXX_SHOT];
        const std::int32_t impacts = live_effects(c.impact);
        fly(shot, 3);
        EXPECT_TRUE(body(shot)->stop_request);
        EXPECT_EQ(live_effects(c.impact) - impacts, 1);
        EXPECT_EQ(g_goxx_live_count[GOXX_ICE_FLOOR] - floors, c.floors);
        EXPECT_EQ(g_goxx_live_count[GOXX_SHOT] - shots, c.shots);
        EXPECT_EQ(g_play_state.shake_ticks, c.shake);
        if (c.boss && c.effect == 336) {
            EXPECT_EQ(boss->shared.ring_angle, 55);
        }
    }
    g_play_state.shake_ticks = 0;
}

TEST_F(ShotMotionTest, TheBossSeekerSteersOnNothingWithoutTheBossesModel)
{
    // Without the boss's model the seeker never turns, so it flies 3 × 0.1 to x -2.7.
    for (bool with_boss : {false, true}) {
        if (with_boss) boss_make_logging(GO_CLASS_BOSS7);
        ShotSpawn spawn = values(35, {-3.0f, 1.0f, -2.0f}, {1.0f, 0.0f, 0.0f}, 0.1f);
        spawn.homing_period = 1;
        spawn.turn_rate = 1.0f;
        spawn.motion_c = 100.0f;
        GoXx& seeker = fire(spawn);
        fly(seeker, 3);
        EXPECT_EQ(record(seeker).dir, D3DXVECTOR3(1.0f, 0.0f, 0.0f)) << with_boss;
        EXPECT_NEAR(record(seeker).pos.x, -2.7f, 1e-5f) << with_boss;
    }
}

// A body with its model plays the range from its first key to the end, cross-fading on a blend.
TEST_F(ShotMotionTest, APartAnimationOnABodyWithItsModelPlaysTheRange)
{
    Model model;
    // A two-bone skinned model is parsed, giving the instances their ranges and poses.
    ASSERT_EQ(model_parse(model, qmo_bytes(qmo_two_bone_skinned()), 0, 0), S_OK);
    auto* boss = static_cast<GoBoss7*>(boss_make_logging(GO_CLASS_BOSS7));
    for (std::int32_t body : {0, 2}) {
        SCOPED_TRACE(body);
        ModelInstance& instance = boss->bodies[body]->instance;
        model_instance_init(instance, model, MODEL_INST_RANGES | MODEL_INST_POSES);
        boss->bodies[body]->event_frame = 9;
        const std::uint32_t attack = boss->attack_id;
        // Bodies 0 and 2 each play range 1 from its start to the end, without blending.
        boss->SetPartAnimation(1, 0, body);
        EXPECT_EQ(instance.range, 1u);
        EXPECT_EQ(instance.time, static_cast<float>(model.ranges[1].start));
        EXPECT_EQ(instance.stop_time, instance.range_end) << "to the end";
        EXPECT_FALSE(instance.state & MODEL_STATE_BLENDING);
        EXPECT_EQ(boss->bodies[body]->state, 1);
        EXPECT_EQ(boss->bodies[body]->event_frame, 0);
        EXPECT_NE(boss->attack_id, attack);
        // A second call with a blend cross-fades to range 0 at weight 1.
        boss->SetPartAnimation(0, 1, body);
        EXPECT_EQ(instance.range, 0u);
        EXPECT_TRUE(instance.state & MODEL_STATE_BLENDING);
        EXPECT_EQ(instance.blend_weight, 1.0f);
        // The instance is freed and cleared before the model is freed.
        model_instance_free(instance);
        instance = {};
    }
    model_free(model);
}

// ---- The camera-facing corners of the ribbons' quads --------------------------------------------------

TEST(GoxxShaderVectors, AreTheCameraCornerRaysScaledByTheFactor)
{
    const CameraState saved = g_camera_state;
    for (std::size_t i = 0; i < 4; ++i)
        g_camera_state.corners[i] = D3DXVECTOR3(static_cast<float>(i), -0.5f, 0.25f);
    std::array<D3DXVECTOR3, 4> quad{};
    // The factor of 2 doubles each corner ray: (i, -0.5, 0.25) becomes (2i, -1, 0.5).
    goxx_scale_shader_vectors(quad, 2.0f);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(quad[i], D3DXVECTOR3(2.0f * static_cast<float>(i), -1.0f, 0.5f)) << i;
    // The camera state is put back for later tests.
    g_camera_state = saved;
}

} // namespace
