/*
 * Drives the GoBoss3 boss's attack states in its second half and checks what each tick produces:
 * the range that follows a finished one, the glows it carries, where it walks, and the shots, orbs
 * and rocks it throws. Each test builds the boss with fighter() and sets state, stage, timer and
 * counters directly. It queues the random draws the code will take with arrange_draws, runs one
 * think, frame_events or end_step hook, and reads back fields, effects, shots and sounds. Shots
 * and effects left alive would be counted by the next case, so most loops kill them before going
 * on. A parameterised suite at the end runs seven attack states on three stripped model variants.
 */
#include "core/maths.h"
#include "doubles/boss3_bench.h"
#include "doubles/boss_world.h"
#include "game/g_game_flags.h"
#include "game/g_tick.h"
#include "gfx/go_effect.h"
#include "object/actor/go_actor.h"
#include "object/boss/go_boss3_local.h"
#include "object/obj_manager.h"
#include "object/xx/go_xx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Spawn point used by fighter(). With yaw 0 the boss faces -z (heading_of gives 0 there), so
// k_home + (0, 0, -12) puts the hero straight ahead of it.
const D3DXVECTOR3 k_home(23.9f, 0.0f, 16.0f);
constexpr float k_pi = std::numbers::pi_v<float>;
constexpr float k_degree = k_pi / 180.0f;
// Registered with lasting_effect in SetUp; the tests later count them with effects_of as pod
// flashes (90), fan flashes (131), pod bodies (133), fan bodies (211), orbs (212), burst bodies
// (213) and the two glows (86, 217).
constexpr std::int32_t k_shot_bodies[] = {90, 131, 133, 211, 212, 213, 86, 217};
// Registered with add_sound in SetUp so take_sounds can report them: 141 for fans, 142 for orbs,
// 143 for bursts and 145 for pods.
constexpr std::int32_t k_vent_sounds[] = {141, 142, 143, 144, 145};

// The heading a direction points along, as the boss turns.
float heading_of(const D3DXVECTOR3& v)
{
    // Worked values: (0, 0, -1) gives -atan2(-1, 0) - pi/2 = pi/2 - pi/2 = 0, and (1, 0, 0) gives
    // -0 - pi/2 = -pi/2, which is the yaw_target the watch test expects for a hero on +x. The y
    // component is ignored.
    return -std::atan2(v.z, v.x) - k_pi / 2.0f;
}

// Signed turn from one direction's heading to another's. It is passed through math_wrap_angle
// before the tests compare it against small tolerances such as the pods' -20 to 19 degrees.
float heading_gap(const D3DXVECTOR3& from, const D3DXVECTOR3& to)
{
    return math_wrap_angle(heading_of(to) - heading_of(from));
}

// Drops the height and scales to length 1, so a bearing from a vent to the hero compares with a
// shot's heading regardless of how far the vent sits above the floor.
D3DXVECTOR3 flat_unit(const D3DXVECTOR3& v)
{
    D3DXVECTOR3 out(v.x, 0.0f, v.z);
    D3DXVec3Normalize(&out, &out);
    return out;
}

// Adds helpers that force a range, end it, move the hero or the body, and read nodes. With them a
// test can push one attack a single step at a time and inspect the result.
class GoBoss3AttacksTest : public GoBoss3Bench {
protected:
    void SetUp() override
    {
        // Calls BossWorldTest::SetUp by name. If that set-up failed fatally, the return below
        // keeps enter_arena from running.
        BossWorldTest::SetUp();
        if (HasFatalFailure()) return;
        enter_arena(GO_CLASS_BOSS3);
        for (std::int32_t effect : k_shot_bodies)
            lasting_effect(effect);
        for (std::int32_t sound : k_vent_sounds)
            add_sound(sound);
        // The hero starts 26 ahead of k_home along -z (16 minus -10), on the boss's facing line.
        hero_pose({.position = {23.9f, 0.0f, -10.0f}});
    }

    // The colossus in the second half, the creature gone.
    GoBoss3& fighter()
    {
        auto& boss = boss_as<GoBoss3>(made_boss(k_home));
        // Half HP matters for the orb volleys: some need HP below a sixth or a third of max, so at
        // half they are held back unless a case lowers HP.
        boss.status.hp = boss.status.max_hp / 2.0f;
        boss.state_second = BOSS3_SECOND_GONE;
        // The battle flag is raised before the short run, so the boss's first steps happen with
        // the battle under way.
        play_flag(GF_BATTLE) = 1;
        run_fraction(0.01f);
        // Sounds made while settling are discarded, so each test's take_sounds reports only what
        // the test itself caused.
        take_sounds();
        return boss;
    }
    static void frame_events(GoBoss3& boss) { hook(hooks().frame_events, boss); }
    // The state entered as the choice enters it, and its first tick.
    static void enter(GoBoss3& boss, std::int32_t state)
    {
        // Timer, stage and count are zeroed before think, so the state's set-up branch runs as on
        // a fresh choice. count2 and mark are not touched here; the charge test shows the state
        // code resetting them itself.
        boss.state = state;
        boss.timer = 0.0f;
        boss.stage = boss.count = 0;
        think(boss);
    }
    void hero_at(const D3DXVECTOR3& at)
    {
        // A short run after posing lets the new position take effect before the boss next thinks.
        hero_pose({.position = at});
        run_fraction(0.01f);
    }
    // Moves only the translation of the boss's world matrix; yaw and speed are left as they were.
    static void place(GoBoss3& boss, const D3DXVECTOR3& at) { matrix_set_position(boss.world, at); }
    static void play(GoBoss3& boss, std::int32_t range)
    {
        // The blending bit is cleared at once, so a later blending() check sees only a blend that
        // the code under test asked for.
        boss_start_range(boss, boss.body, range, false);
        boss.body.instance.state &= ~MODEL_STATE_BLENDING;
    }
    static void end_range(GoBoss3& boss)
    {
        // Jumps to the range's stop time and sets the ended bit. The follow-up and withdraw logic
        // read this as a finished range.
        model_anim_set_time(boss.body.instance, boss.body.instance.stop_time);
        boss.body.instance.state |= MODEL_STATE_ENDED;
    }
    static bool blending(const GoBoss3& boss)
    {
        return (boss.body.instance.state & MODEL_STATE_BLENDING) != 0;
    }
    // Each draw's value modulo its span lies in [low, high).
    using Draw = EnemyWorldDraw;
    static D3DXVECTOR3 node_at(GoBoss3& boss, const char* name)
    {
        // Reads a node of the boss's first model through boss3_node; the fan vents f_0063 and
        // f_0066 are read this way.
        return boss3_node(boss.models[0], name)->at;
    }
    // The hero's current position, taken from its world matrix.
    static D3DXVECTOR3 hero_position() { return matrix_position(g_player->world); }
    // Every shot gone with its body effect, so that the pools take the next volley.
    static void clear_shots()
    {
        // A shot with no body effect is killed alone. When there is one, the body effect is killed
        // before the shot object, and obj_sweep_dead then removes everything marked dead in one
        // pass.
        for (const EnemyWorldShot& shot : shots()) {
            if (GoEffect* body = shot.params->body_effect.get()) go_kill(*body);
            go_kill(*shot.object);
        }
        obj_sweep_dead();
    }
};

// ---- The follow-up ----------------------------------------------------------------------------------
// What follows an ended range by the state: the walk's start into the walk (the stance in the fan
// walk), the turn-in and withdraws back to the stand, the reach into the charge or the hold with
// its glow; the loops kept; and before the attacks always the stand.
TEST_F(GoBoss3AttacksTest, TheFollowUpPicksTheNextRangeByTheStateAndAttachesTheGlow)
{
    // A row reads: in state, after range ended, the body must hold range next, blended or not,
    // with glow id attached. Two examples: {23, 7, 8, false, 86} means that in the arm charge,
    // after range 7, range 8 follows unblended and a new effect 86 becomes charge_effect; {16, 5,
    // 0, true, -1} means that state 16, after 5, blends back to range 0.
    struct Case {
        std::int32_t state;
        std::int32_t ended;
        std::int32_t next;
        bool blend;
        std::int32_t glow; // -1 none
    };
    const Case cases[] = {
        {19, 3, 14, false, -1},  {21, 3, 4, false, -1},  {16, 5, 0, true, -1},    {24, 9, 0, true, -1},
        {23, 7, 8, false, 86},   {23, 12, 8, false, 86}, {24, 7, 10, false, 217}, {24, 12, 10, false, 217},
        {20, 4, 4, false, -1},   {16, 6, 6, false, -1},  {23, 8, 8, false, -1},   {24, 10, 10, false, -1},
        {20, 11, 11, false, -1}, {15, 3, 0, true, -1},   {22, 9, 0, true, -1},
    };
    GoBoss3& boss = fighter();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " after " + std::to_string(c.ended));
        boss.state = c.state;
        // Each row starts with no glow held, so one row's glow cannot affect the next.
        boss.charge_effect = {};
        // Count of that effect before the call; a row with a glow must add exactly one.
        const std::size_t glows = c.glow < 0 ? 0 : effects_of(c.glow).size();
        play(boss, c.ended);
        end_range(boss);
        // Recorded to tell a kept range from a restarted one. In rows where next equals ended,
        // such as {20, 4, 4}, the time must still be the stop time after the follow-up.
        const float ended_at = boss.body.instance.time;
        boss3_follow_up(boss);
        EXPECT_EQ(boss.body.state, c.next);
        EXPECT_EQ(blending(boss), c.blend);
        if (c.next == c.ended) {
            EXPECT_EQ(boss.body.instance.time, ended_at) << "not restarted";
        }
        if (c.glow < 0) continue;
        EXPECT_EQ(effects_of(c.glow).size(), glows + 1);
        // The effect the boss now holds must be the newest one of that id.
        EXPECT_EQ(boss.charge_effect.get(), effects_of(c.glow).back());
    }
}

// The glow rides 6.5 above the body wherever it moves, and a new glow stops the one held.
TEST_F(GoBoss3AttacksTest, TheChargeGlowRidesTheBodyAndReplacesTheHeldOne)
{
    GoBoss3& boss = fighter();
    // The storm after range 12 attaches effect 217, as the table row {24, 12, 10, false, 217}
    // shows.
    boss.state = BOSS3_STATE_ROCK_STORM;
    play(boss, 12);
    end_range(boss);
    boss3_follow_up(boss);
    GoEffect* glow = boss.charge_effect.get();
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->parent_matrix, &boss.world);
    EXPECT_EQ(glow->follow, EFFECT_FOLLOW_PARENT);
    EXPECT_FLOAT_EQ(glow->power_b, 5.0f);
    // Two positions, one of them raised. (30, 2, -5) must give a glow at (30, 8.5, -5) after
    // Update, so the offset is applied to the parent matrix on each update rather than fixed at
    // spawn.
    for (const D3DXVECTOR3& at : {D3DXVECTOR3(20.0f, 0.1f, 0.0f), D3DXVECTOR3(30.0f, 2.0f, -5.0f)}) {
        place(boss, at);
        glow->Update();
        const D3DXVECTOR3 riding = matrix_position(glow->world);
        EXPECT_NEAR(riding.x, at.x, 1e-4f);
        EXPECT_NEAR(riding.y, at.y + 6.5f, 1e-4f);
        EXPECT_NEAR(riding.z, at.z, 1e-4f);
    }
    // Still in the storm, a finished range 7 takes the row {24, 7, 10, false, 217}: a second 217
    // is made and the one held gets stop_request 1.
    play(boss, 7);
    end_range(boss);
    boss3_follow_up(boss);
    EXPECT_EQ(glow->stop_request, 1);
    EXPECT_NE(boss.charge_effect.get(), glow);
}

// ---- State 16: reposition -----------------------------------------------------------------------------
// A waypoint far enough from the old target is taken and the glide set up; when ten picks find
// none the set-up runs again on the next tick.
TEST_F(GoBoss3AttacksTest, TheRepositionPicksAFarWaypointOrRetriesNextTick)
{
    GoBoss3& boss = fighter();
    // The draws that follow have span 6. The first lands on the old target and is refused, so a
    // pick equal to move_target is drawn again.
    boss.control.move_target = D3DXVECTOR3(30.7f, 0.1f, -1.5f);
    arrange_draws({{6, 0, 1}, {6, 3, 4}}); // the old target itself, then (14.1, 0.1, -0.5)
    enter(boss, BOSS3_STATE_REPOSITION);
    EXPECT_EQ(D3DXVECTOR3(boss.control.move_target), D3DXVECTOR3(14.1f, 0.1f, -0.5f));
    EXPECT_FLOAT_EQ(boss.control.move_stop_radius, 0.2f);
    EXPECT_FLOAT_EQ(boss.speed_max, 0.4f);
    EXPECT_FLOAT_EQ(boss.turn_gain_max, 0.16f);
    EXPECT_EQ(boss.body.state, 6);
    EXPECT_TRUE(blending(boss));
    // The set-up sets the timer to 2. The lines below push it to 250 and expect it back at 2 after
    // a think, so this state does not end by time.
    EXPECT_FLOAT_EQ(boss.timer, 2.0f);
    boss.timer = 250.0f;
    think(boss);
    EXPECT_FLOAT_EQ(boss.timer, 2.0f) << "it never times out";

    // Every waypoint lies within 9 of the middle of the arena: at a difficulty of 8 none is far.
    boss.control.move_target = D3DXVECTOR3(22.4f, 0.1f, 0.0f);
    // Stop radius 0 and range 0 stand for a body not yet gliding. The unchanged values after the
    // failed pick therefore show that nothing was set up.
    boss.control.move_stop_radius = 0.0f;
    // At difficulty 8 no waypoint counts as far, so the set-up gives up for this tick.
    play_flag(GF_DIFFICULTY) = 8;
    play(boss, 0);
    enter(boss, BOSS3_STATE_REPOSITION);
    EXPECT_EQ(boss.state, BOSS3_STATE_REPOSITION);
    // The timer stays at 0, which keeps the set-up branch live for the next think, as the retry
    // below shows.
    EXPECT_FLOAT_EQ(boss.timer, 0.0f);
    EXPECT_EQ(boss.body.state, 0);
    EXPECT_EQ(D3DXVECTOR3(boss.control.move_target), D3DXVECTOR3(22.4f, 0.1f, 0.0f));
    // Back to difficulty 0 before the retry: the next think finds a far waypoint, starts range 6
    // and moves the target.
    play_flag(GF_DIFFICULTY) = 0;
    think(boss);
    EXPECT_EQ(boss.body.state, 6);
    EXPECT_NE(D3DXVECTOR3(boss.control.move_target), D3DXVECTOR3(22.4f, 0.1f, 0.0f));
}

// The glide follows the facing, sloping toward the target's height and never below it; it brakes
// within 30 ticks' travel and ends on arrival.
TEST_F(GoBoss3AttacksTest, TheRepositionGlidesDownToItsTargetBrakesAndEnds)
{
    struct Case {
        float height; // of the body above the target's 0.1
        float speed;
        float distance; // to the target, straight ahead
        float rise;     // of the step
        bool braking;
    };
    // Vertical step per unit of speed when the body is well above its target: 0.8 / sqrt(1 + 0.8²)
    // = 0.8 / 1.2806 ≈ 0.6247. This is the y of the direction (1 forward, 0.8 down) scaled to
    // length 1.
    const float slope = 0.8f / std::sqrt(1.64f);
    // Row by row: 5 above at speed 1 falls the full -0.6247; 0.3 above is held to -0.3, so the
    // body stops at the target's height; 0.05 above takes no vertical step; 2 below at speed 0.5
    // rises 0.5 × 0.6247 ≈ 0.312. At speed 0.1, 30 ticks cover 3.0, so a target 2.9 away brakes
    // and one 3.1 away does not.
    const Case cases[] = {
        {5.0f, 1.0f, 40.0f, -slope, false}, {0.3f, 1.0f, 40.0f, -0.3f, false},
        {0.05f, 1.0f, 40.0f, 0.0f, false},  {-2.0f, 0.5f, 40.0f, 0.5f * slope, false},
        {0.0f, 0.1f, 2.9f, 0.0f, true},     {0.0f, 0.1f, 3.1f, 0.0f, false},
    };
    GoBoss3& boss = fighter();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " up, " + std::to_string(c.distance) + " away");
        // The body sits straight above or below the target's line at x 25 and the target lies on
        // -z, so with yaw 0 the target is dead ahead.
        place(boss, {25.0f, 0.1f + c.height, 0.0f});
        boss.yaw = 0.0f;
        boss.state = BOSS3_STATE_REPOSITION;
        boss.timer = 5.0f;
        boss.stage = 0;
        // brake and speed_step are reset each row, so the 0.975 and 0 expected after braking come
        // from this think alone.
        boss.brake = 0.0f;
        boss.speed = c.speed;
        boss.speed_step = 0.001f;
        boss.control.move_target = D3DXVECTOR3(25.0f, 0.1f, -c.distance);
        boss.control.move_stop_radius = 0.2f;
        think(boss);
        const D3DXVECTOR3 velocity(boss.control.move_velocity);
        EXPECT_NEAR(velocity.y, c.rise, 1e-5f);
        EXPECT_LT(velocity.z, 0.0f) << "along the facing";
        EXPECT_EQ(boss.stage == 1, c.braking);
        EXPECT_FLOAT_EQ(boss.brake, c.braking ? 0.975f : 0.0f);
        EXPECT_FLOAT_EQ(boss.speed_step, c.braking ? 0.0f : 0.001f);
    }
    // A stop radius of 0 is the arrived case: the state ends and the next one is chosen, which
    // zeroes the timer.
    boss.control.move_stop_radius = 0.0f;
    think(boss);
    EXPECT_EQ(boss.timer, 0.0f) << "arrived: the next state chosen";
}

// ---- State 17: watch ----------------------------------------------------------------------------------
// Within 6 of the hero an even chance ends the watch; then a draw in 600 below the timer does.
TEST_F(GoBoss3AttacksTest, TheWatchEndsNearTheHeroByChanceOrAsTimePasses)
{
    struct Case {
        float hero_distance;
        std::vector<Draw> draws;
        bool ends;
    };
    // Rows within 6 take a draw of 100 first: a value below 50 ends the watch at once; otherwise a
    // draw of 600 ends it when below the timer. At 7 the even chance is skipped and the single
    // draw of 600 decides.
    const Case cases[] = {
        {5.0f, {{100, 0, 50}}, true},
        {5.0f, {{100, 50, 100}, {600, 0, 250}}, true},
        {5.0f, {{100, 50, 100}, {600, 250, 600}}, false},
        {7.0f, {{600, 0, 250}}, true},
        {7.0f, {{600, 250, 600}}, false},
    };
    GoBoss3& boss = fighter();
    enter(boss, BOSS3_STATE_WATCH);
    // Entering the watch puts the body on range 0.
    EXPECT_EQ(boss.body.state, 0);
    EXPECT_FLOAT_EQ(boss.turn_gain_max, 0.16f);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hero_distance) + " away");
        // The hero lies along +x from home, so its heading from the boss is -pi/2 by heading_of.
        hero_at(k_home + D3DXVECTOR3(c.hero_distance, 0.0f, 0.0f));
        boss.state = BOSS3_STATE_WATCH;
        // With the timer at 250, a second draw in [0, 250) ends the watch and one in [250, 600)
        // lets it go on.
        boss.timer = 250.0f;
        arrange_draws(c.draws);
        think(boss);
        EXPECT_EQ(boss.timer == 0.0f, c.ends) << "the next state chosen";
        EXPECT_NEAR(boss.control.yaw_target, -k_pi / 2.0f, 1e-4f) << "facing the hero";
    }
}

// ---- The glide's pods ---------------------------------------------------------------------------------
// In the glide each vent drops a pod at 1 in 32 a tick: a flash, a sound and a shot arcing down
// within 20 degrees of the vent, its homing turn by the difficulty. (A pod's body owns it, not the
// boss.)
TEST_F(GoBoss3AttacksTest, TheGlideDropsPodsFromBothVentsAtOneIn32)
{
    struct Case {
        std::int32_t difficulty;
        std::vector<Draw> draws;
        std::vector<const char*> vents;
        float turn;
    };
    // Row 1: a draw below 1 of 32 drops a pod from f_0009, then draws of span 40 and 100 set its
    // heading and dip, and the second vent draws 1 to 31 of 32 and misses. The heading bounds
    // below, -20 to 19 degrees, and the dip bounds, 0.40 to 1.39, are 40 and 100 steps wide. Rows
    // 2 and 3 have the first vent missing and f_0081 dropping, with a larger turn rate at
    // difficulty 2; row 4 drops nothing.
    const Case cases[] = {
        {0, {{32, 0, 1}, {40, 0, 40}, {100, 0, 100}, {32, 1, 32}}, {"f_0009"}, 0.0f},
        {1, {{32, 1, 32}, {32, 0, 1}}, {"f_0081"}, 0.0035f},
        {2, {{32, 1, 32}, {32, 0, 1}}, {"f_0081"}, 0.01048f},
        {0, {{32, 1, 32}, {32, 1, 32}}, {}, 0.0f},
    };
    GoBoss3& boss = fighter();
    // Range 6 is the glide. The last lines of the test switch to range 0 to show that no pod drops
    // there.
    play(boss, 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        play_flag(GF_DIFFICULTY) = c.difficulty;
        const std::size_t flashes = effects_of(90).size();
        arrange_draws(c.draws);
        frame_events(boss);
        const auto pods = shots();
        ASSERT_EQ(pods.size(), c.vents.size());
        EXPECT_EQ(effects_of(90).size(), flashes + c.vents.size());
        // One sound 145 for each pod dropped, none when no pod drops.
        EXPECT_EQ(take_sounds(), std::vector<std::int32_t>(c.vents.size(), 145));
        for (std::size_t i = 0; i < pods.size(); ++i) {
            const ShotParams& pod = *pods[i].params;
            const auto vent = boss3_node(boss.models[0], c.vents[i]);
            EXPECT_EQ(D3DXVECTOR3(pod.pos), vent->at);
            EXPECT_EQ(pod.motion, 9);
            EXPECT_EQ(pod.effect_id, 133);
            EXPECT_FLOAT_EQ(pod.speed, 0.1f);
            EXPECT_FLOAT_EQ(pod.accel, -0.00001f);
            EXPECT_FLOAT_EQ(pod.drop, 0.003f);
            EXPECT_FLOAT_EQ(pod.effect_time, 4.0f);
            EXPECT_FLOAT_EQ(pod.effect_speed, 8.0f);
            EXPECT_EQ(pod.homing_period, 1);
            EXPECT_FLOAT_EQ(pod.turn_rate, c.turn);
            EXPECT_EQ(pod.motion_a, -1.0f);
            EXPECT_EQ(pod.motion_b, -1.0f);
            EXPECT_EQ(pod.motion_c, 0.0f);
            const D3DXVECTOR3 dir(pod.dir);
            EXPECT_NEAR(D3DXVec3Length(&dir), 1.0f, 1e-5f);
            // Heading off the vent's forward, in radians. dip is downward rise over horizontal
            // run; a direction of (0, -0.5, -1) scaled to unit length has dip 0.5.
            const float off = heading_gap(vent->forward, dir);
            EXPECT_GE(off, -20.0f * k_degree - 1e-5f);
            EXPECT_LE(off, 19.0f * k_degree + 1e-5f);
            const float dip = -dir.y / std::hypot(dir.x, dir.z);
            EXPECT_GE(dip, 0.4f - 1e-5f);
            EXPECT_LE(dip, 1.39f + 1e-5f);
        }
        // Pods are killed after each row so shots() lists only the next row's drops.
        for (const EnemyWorldShot& shot : pods)
            go_kill(*shot.object);
    }
    play(boss, 0);
    // Both vents would drop on these draws, so the empty list shows that range 0, not chance,
    // stops the drops.
    arrange_draws({{32, 0, 1}, {32, 0, 1}});
    frame_events(boss);
    EXPECT_TRUE(shots().empty()) << "only in the glide";
}

// On Nightmare the reach adds pods over frames 332-340 on every other tick, 1 in 3 from the one
// vent and 1 in 2 from the other, without the flash.
TEST_F(GoBoss3AttacksTest, TheNightmareReachAddsPodsOverItsFrames)
{
    struct Case {
        std::int32_t difficulty;
        float frame;
        std::int32_t count2;
        std::vector<Draw> draws;
        std::size_t pods;
        std::int32_t count2_after;
    };
    // Row 1: at frame 332 with count2 1, both vents drop and count2 becomes 2. Row 2: count2 3 at
    // 340.5, the 1-in-3 vent misses and the 1-in-2 vent drops one. Row 3: count2 2 drops nothing
    // yet counts on to 3. Frames 331 and 341, and difficulty 1, leave count2 at 1 and drop
    // nothing.
    const Case cases[] = {
        {2, 332.0f, 1, {{3, 0, 1}, {40, 0, 40}, {100, 0, 100}, {2, 0, 1}}, 2, 2},
        {2, 340.5f, 3, {{3, 1, 3}, {2, 0, 1}}, 1, 4},
        {2, 336.0f, 2, {{3, 0, 1}, {2, 0, 1}}, 0, 3},
        {2, 331.0f, 1, {{3, 0, 1}, {2, 0, 1}}, 0, 1},
        {2, 341.0f, 1, {{3, 0, 1}, {2, 0, 1}}, 0, 1},
        {1, 334.0f, 1, {{3, 0, 1}, {2, 0, 1}}, 0, 1},
    };
    GoBoss3& boss = fighter();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.difficulty) + " at " + std::to_string(c.frame));
        play_flag(GF_DIFFICULTY) = c.difficulty;
        // Range 12 is the reach; the frame is then set by hand.
        play(boss, 12);
        model_anim_set_time(boss.body.instance, c.frame);
        boss.count2 = c.count2;
        const std::size_t flashes = effects_of(90).size();
        arrange_draws(c.draws);
        frame_events(boss);
        const auto pods = shots();
        EXPECT_EQ(pods.size(), c.pods);
        EXPECT_EQ(boss.count2, c.count2_after);
        // The flash count must not change: these pods come without effect 90.
        EXPECT_EQ(effects_of(90).size(), flashes);
        for (const EnemyWorldShot& shot : pods) {
            // The same turn rate as the glide's pods at difficulty 2.
            EXPECT_FLOAT_EQ(shot.params->turn_rate, 0.01048f);
            go_kill(*shot.object);
        }
    }
}

// ---- State 19: the fan walk ---------------------------------------------------------------------------
// With the hero near or the body at the back the walk draws a waypoint more than 4 away and not
// under the hero; else it stands.
TEST_F(GoBoss3AttacksTest, TheFanWalkPicksAWaypointAwayFromTheBodyAndTheHero)
{
    struct Case {
        const char* name;
        D3DXVECTOR3 body;
        D3DXVECTOR3 hero;
        std::vector<Draw> draws;
        std::int32_t mark;
    };
    // Rows: with the hero 3 away, a draw of index 0 takes (30.7, 0.1, -1.5), 8.8 from the body.
    // Body at z -3 takes index 2. Neither case holds: no draw and mark -1. Body at (17, 0.1, 5)
    // refuses index 2 at (18.4, 0.1, 6.1), about 1.78 away, and takes index 1, about 11 away. With
    // the hero standing on index 3, that point is refused and index 0 taken.
    const Case cases[] = {
        {"the hero near", {22.0f, 0.1f, 0.0f}, {22.0f, 0.0f, 3.0f}, {{4, 0, 1}}, 0},
        {"the body at the back", {22.0f, 0.1f, -3.0f}, {22.0f, 0.0f, 12.0f}, {{4, 2, 3}}, 2},
        {"neither", {22.0f, 0.1f, 0.0f}, {22.0f, 0.0f, 12.0f}, {}, -1},
        {"a point too near the body", {17.0f, 0.1f, 5.0f}, {17.0f, 0.0f, 2.0f}, {{4, 2, 3}, {4, 1, 2}}, 1},
        {"a point under the hero", {22.0f, 0.1f, -3.0f}, {14.1f, 0.0f, -0.5f}, {{4, 3, 4}, {4, 0, 1}}, 0},
    };
    // The four waypoints that the span-4 draws index; the expected target is points[mark].
    const D3DXVECTOR3 points[] = {
        {30.7f, 0.1f, -1.5f}, {27.6f, 0.1f, 8.0f}, {18.4f, 0.1f, 6.1f}, {14.1f, 0.1f, -0.5f}};
    GoBoss3& boss = fighter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hero_at(c.hero);
        place(boss, c.body);
        // Stop radius 0 before entry: a row that picks nothing keeps it at 0, the standing sign
        // checked below.
        boss.control.move_stop_radius = 0.0f;
        play(boss, 4);
        arrange_draws(c.draws);
        enter(boss, BOSS3_STATE_FAN_WALK);
        EXPECT_EQ(boss.mark, c.mark);
        if (c.mark < 0) {
            EXPECT_EQ(boss.control.move_stop_radius, 0.0f);
            continue;
        }
        EXPECT_EQ(D3DXVECTOR3(boss.control.move_target), points[c.mark]);
        EXPECT_FLOAT_EQ(boss.control.move_stop_radius, 0.2f);
        EXPECT_FLOAT_EQ(boss.speed_max, 1.0f);
        EXPECT_FLOAT_EQ(boss.speed_step, 0.001f);
    }
}

// The walk turns into the stance when the body stands or brakes and turns slowly, and back when
// it walks on or turns fast.
TEST_F(GoBoss3AttacksTest, TheFanWalkSwitchesBetweenWalkAndStanceByMoveAndTurn)
{
    struct Case {
        std::int32_t range;
        float stop_radius;
        float brake;
        float turn_off; // the hero's bearing off the facing
        std::int32_t next;
    };
    // Rows: on walk range 4, standing, or moving with brake 0.95, while turning 0 gives the stance
    // 14; moving without brake, or a turn of 0.5, stays on 4. On 14, moving or turning returns to
    // 4, and braking keeps 14. Range 3, the walk's start, is left alone.
    const Case cases[] = {
        {4, 0.0f, 0.0f, 0.0f, 14},   {4, 0.3f, 0.95f, 0.0f, 14}, {4, 0.3f, 0.0f, 0.0f, 4},
        {4, 0.0f, 0.0f, 0.5f, 4},    {14, 0.3f, 0.0f, 0.0f, 4},  {14, 0.0f, 0.0f, 0.5f, 4},
        {14, 0.3f, 0.95f, 0.0f, 14}, {3, 0.0f, 0.0f, 0.0f, 3},
    };
    GoBoss3& boss = fighter();
    // The hero is far and straight ahead, so any turn comes from the yaw each row sets.
    hero_at(k_home + D3DXVECTOR3(0.0f, 0.0f, -12.0f)); // far, straight ahead
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.range) + " " + std::to_string(c.stop_radius) + " " +
                     std::to_string(c.brake) + " " + std::to_string(c.turn_off));
        play(boss, c.range);
        boss.state = BOSS3_STATE_FAN_WALK;
        boss.timer = 5.0f;
        boss.stage = 0;
        // mark -1: no waypoint is held, so the switch is decided by the values set here.
        boss.mark = -1;
        boss.yaw = c.turn_off;
        boss.turn_gain = 0.1f; // a turn of 0.5 at 0.05 a tick
        boss.control.move_stop_radius = c.stop_radius;
        boss.brake = c.brake;
        think(boss);
        EXPECT_EQ(boss.body.state, c.next);
    }
}

// The stance fires its fans when `count` meets the difficulty's phase, only while standing with
// a slow turn; `count` counts the ticks in the stance alone.
TEST_F(GoBoss3AttacksTest, TheFansFireOnTheirCountsByDifficultyOnlyInTheStance)
{
    struct Case {
        std::int32_t difficulty;
        std::uint8_t easy;
        std::vector<std::int32_t> counts;
    };
    // The ticks at which volleys come, with count starting at 0 and ending at 45 after 45 stance
    // ticks. The gaps are 30 on easy, 22 on difficulty 0, 17 on 1 and 12 on 2, starting at 10, 10,
    // 8 and 6.
    const Case cases[] = {
        {0, 1, {10, 40}},
        {0, 0, {10, 32}},
        {1, 0, {8, 25, 42}},
        {2, 0, {6, 18, 30, 42}},
    };
    GoBoss3& boss = fighter();
    hero_at(k_home + D3DXVECTOR3(0.0f, 0.0f, -12.0f));
    boss.state = BOSS3_STATE_FAN_WALK;
    // Standing still and not turning, the conditions under which the stance fires.
    boss.control.move_stop_radius = 0.0f;
    boss.control.turn_speed = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.difficulty) + (c.easy ? " easy" : ""));
        play_flag(GF_DIFFICULTY) = c.difficulty;
        play_flag(GF_EASY) = c.easy;
        play(boss, 14);
        // Each row's count starts at 0, so the firing ticks line up with the counts listed.
        boss.count = 0;
        std::vector<std::int32_t> fired;
        for (std::int32_t tick = 0; tick < 45; ++tick) {
            frame_events(boss);
            const auto shots = boss_shots(boss);
            if (shots.empty()) continue;
            fired.push_back(tick);
            EXPECT_EQ(shots.size(), 4u);
            // A volley's effect_time is -10 on easy and -5 otherwise.
            EXPECT_FLOAT_EQ(shots[0].params->effect_time, c.easy ? -10.0f : -5.0f);
            EXPECT_EQ(take_sounds(), std::vector<std::int32_t>{141});
            for (const EnemyWorldShot& shot : shots)
                go_kill(*shot.object);
        }
        EXPECT_EQ(fired, c.counts);
        EXPECT_EQ(boss.count, 45);
    }
    play_flag(GF_DIFFICULTY) = 0;
    play_flag(GF_EASY) = 0;
    struct Quiet {
        const char* name;
        std::int32_t range;
        float stop_radius;
        float turn_speed;
        std::int32_t count_after;
    };
    // Count 10 is a firing count on difficulty 0 without easy, so an empty volley here comes from
    // the walk, the movement or the turn and not from the count. Walking also leaves count at 10,
    // while the stance rows raise it to 11. 0.03491 is about 2 degrees a tick.
    const Quiet quiet[] = {
        {"walking", 4, 0.0f, 0.0f, 10},
        {"moving in the stance", 14, 0.3f, 0.0f, 11},
        {"turning fast", 14, 0.0f, 0.03491f, 11},
    };
    for (const Quiet& q : quiet) {
        SCOPED_TRACE(q.name);
        play(boss, q.range);
        boss.count = 10;
        // No braking, so the moving row is moving rather than slowing to a stop.
        boss.brake = 0.0f;
        boss.control.move_stop_radius = q.stop_radius;
        boss.control.turn_speed = q.turn_speed;
        frame_events(boss);
        EXPECT_TRUE(boss_shots(boss).empty());
        EXPECT_EQ(boss.count, q.count_after);
    }
}

// Each vent's first shot heads for the hero swayed by the offset, its second 30 degrees outward;
// the muzzle flashes turn along the vents.
TEST_F(GoBoss3AttacksTest, TheFansAimAtTheHeroWithTheirSwayAndSpread)
{
    struct Case {
        std::int32_t difficulty;
        std::int32_t count;
        float sway;
    };
    // Each row pairs a difficulty with a count at which the stance fires and the sway expected
    // there. Count 93 is a firing count on difficulty 1 (8 + 5 × 17) and gives the opposite sway
    // to 25.
    const Case cases[] = {{0, 10, 0.0f}, {1, 25, 0.0769398f}, {1, 93, -0.0769398f}, {2, 18, 0.1234117f}};
    // Four hero bearings from home: ahead, to +x, to -x, and far ahead slightly to +x. The sway
    // must hold for each.
    const D3DXVECTOR3 bearings[] = {
        {0.0f, 0.0f, -12.0f}, {12.0f, 0.0f, -3.0f}, {-12.0f, 0.0f, 0.0f}, {3.0f, 0.0f, -20.0f}};
    GoBoss3& boss = fighter();
    boss.state = BOSS3_STATE_FAN_WALK;
    boss.control.move_stop_radius = 0.0f;
    boss.control.turn_speed = 0.0f;
    play(boss, 14);
    for (const Case& c : cases)
        for (const D3DXVECTOR3& bearing : bearings) {
            SCOPED_TRACE(std::to_string(c.count) + " at " + std::to_string(bearing.x) + ", " +
                         std::to_string(bearing.z));
            play_flag(GF_DIFFICULTY) = c.difficulty;
            hero_at(k_home + bearing);
            boss.count = c.count;
            const std::size_t flashes = effects_of(131).size();
            frame_events(boss);
            const auto shots = boss_shots(boss);
            ASSERT_EQ(shots.size(), 4u);
            EXPECT_EQ(effects_of(131).size(), flashes + 2);
            const char* vents[] = {"f_0063", "f_0066"};
            for (std::size_t v = 0; v < 2; ++v) {
                const ShotParams& first = *shots[2 * v].params;
                const ShotParams& second = *shots[2 * v + 1].params;
                const D3DXVECTOR3 vent = node_at(boss, vents[v]);
                EXPECT_EQ(D3DXVECTOR3(first.pos), vent);
                // First shot: the gap from the flat bearing vent-to-hero to the shot's heading
                // equals the row's sway.
                EXPECT_NEAR(heading_gap(flat_unit(hero_position() - vent), first.dir), c.sway, 1e-4f);
                // Second shot against the first: the sway plus 0.5236 (30 degrees), negative for
                // f_0063 and positive for f_0066.
                EXPECT_NEAR(heading_gap(first.dir, second.dir), c.sway + (v == 0 ? -0.5236f : 0.5236f),
                            1e-4f);
                EXPECT_EQ(first.motion, 2);
                EXPECT_EQ(first.effect_id, 211);
                EXPECT_FLOAT_EQ(first.speed, 0.18f);
                EXPECT_FLOAT_EQ(first.accel, 0.001f);
                EXPECT_FLOAT_EQ(first.effect_speed, 1.0f);
                EXPECT_EQ(first.homing_period, 1);
                EXPECT_FLOAT_EQ(first.turn_rate, 0.001f);
                EXPECT_EQ(first.motion_b, 3.0f);
                EXPECT_EQ(first.motion_c, 240.0f);
            }
            // The newest fan flash is turned to the boss's yaw.
            EXPECT_NEAR(yaw_of(*effects_of(131).back()), boss.yaw, 1e-4f);
            for (const EnemyWorldShot& shot : shots)
                go_kill(*shot.object);
        }
}

// ---- State 21: the sweep walk -------------------------------------------------------------------------
// The sweep's pairs at their counts with their angles, the same on every difficulty whatever the
// steps a tick; it ends at 140.
TEST_F(GoBoss3AttacksTest, TheSweepFiresItsPairsAtTheirCountsOnEveryDifficulty)
{
    const std::vector<float> angles = {-7, 0, 7, 14, 63, 56, 49, 42, 7, 0, -6, 3, 10, 17, 24, 31};
    struct Case {
        std::int32_t difficulty;
        int ticks;
    };
    // Ticks until the sweep leaves stage 2: 140, 93 and 70. The same sixteen pairs come in fewer
    // ticks as difficulty rises.
    const Case cases[] = {{0, 140}, {1, 93}, {2, 70}};
    GoBoss3& boss = fighter();
    hero_at(k_home + D3DXVECTOR3(0.0f, 0.0f, -12.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        play_flag(GF_DIFFICULTY) = c.difficulty;
        play(boss, 4);
        boss.state = BOSS3_STATE_SWEEP_WALK;
        boss.yaw = 0.0f;
        boss.mark = -1;
        boss.control.move_stop_radius = 0.0f;
        // Stage 2 is the sweep after aiming, as the "sweep: aimed" row of the next test shows.
        boss.stage = 2;
        boss.count = 0;
        int ticks = 0;
        std::vector<float> fired;
        // The 200-tick bound stops the loop if the sweep never leaves stage 2.
        while (boss.stage == 2 && ticks < 200) {
            // The timer is held at 20 each tick, far below the 280 that the next test shows being
            // cut back to 271.
            boss.timer = 20.0f;
            think(boss);
            ++ticks;
            const auto shots = boss_shots(boss);
            // Shots are read in pairs, f_0063 first and f_0066 second.
            for (std::size_t i = 0; i + 1 < shots.size(); i += 2) {
                const D3DXVECTOR3 left_forward = boss3_node(boss.models[0], "f_0063")->forward;
                const D3DXVECTOR3 right_forward = boss3_node(boss.models[0], "f_0066")->forward;
                const float left = heading_gap(left_forward, shots[i].params->dir) / k_degree;
                const float right = heading_gap(right_forward, shots[i + 1].params->dir) / k_degree;
                EXPECT_NEAR(left, -right, 1e-3f);
                fired.push_back(std::round(right));
                EXPECT_EQ(shots[i].params->homing_period, 0);
                EXPECT_FLOAT_EQ(shots[i].params->speed, 0.1f);
                EXPECT_FLOAT_EQ(shots[i].params->effect_time, 2.0f);
            }
            for (const EnemyWorldShot& shot : shots)
                go_kill(*shot.object);
        }
        EXPECT_EQ(fired, angles);
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(boss.stage, 0);
    }
}

// The stages of both walks: the watch's stop by time or chance, the sweep's aim, the cap on the
// timer and the end once the range has ended.
TEST_F(GoBoss3AttacksTest, TheWalksChangeStageByTimeAndChanceAndEndWithTheRange)
{
    struct Case {
        const char* name;
        std::int32_t state;
        std::int32_t stage;
        float timer;
        float yaw; // off the hero: the sweep does not aim
        std::vector<Draw> draws;
        bool ended;
        std::int32_t stage_after; // -1: the state finished
        float timer_after;
    };
    // Fan rows: at stage 0, a timer of 181, or a draw below 5 of 100 at 121, moves to stage 1 with
    // timer 91; a miss adds 0.3; stage 1 adds 1 until the range ends and then the state finishes.
    // Sweep rows: stage 0 moves on at 61 or by chance at 56; facing the hero at 20 goes to stage
    // 2; stage 2 cuts 280 to 271; an ended range finishes.
    const Case cases[] = {
        {"fan: the watch by time", 19, 0, 181.0f, 0.0f, {{100, 5, 100}}, false, 1, 91.0f},
        {"fan: the watch by chance", 19, 0, 121.0f, 0.0f, {{100, 0, 5}}, false, 1, 91.0f},
        {"fan: the watch goes on", 19, 0, 121.0f, 0.0f, {{100, 5, 100}}, false, 0, 121.3f},
        {"fan: waits for the range", 19, 1, 121.0f, 0.0f, {}, false, 1, 122.0f},
        {"fan: the end", 19, 1, 121.0f, 0.0f, {}, true, -1, 0.0f},
        {"sweep: the watch by time", 21, 0, 61.0f, 1.0f, {{100, 5, 100}}, false, 1, 91.0f},
        {"sweep: the watch by chance", 21, 0, 56.0f, 1.0f, {{100, 0, 5}}, false, 1, 91.0f},
        {"sweep: aimed", 21, 0, 20.0f, 0.0f, {}, false, 2, 20.3f},
        {"sweep: the cap", 21, 2, 280.0f, 0.0f, {}, false, 2, 271.0f},
        {"sweep: the end", 21, 1, 121.0f, 0.0f, {}, true, -1, 0.0f},
    };
    GoBoss3& boss = fighter();
    hero_at(k_home + D3DXVECTOR3(0.0f, 0.0f, -12.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        play(boss, 4);
        if (c.ended) end_range(boss);
        boss.state = c.state;
        boss.stage = c.stage;
        boss.timer = c.timer;
        // count is set to 100 so its reset to 0 on entering stage 1 shows.
        boss.count = 100;
        boss.mark = -1;
        boss.yaw = c.yaw;
        // A turn gain of 0 keeps the yaw where the row put it during this think.
        boss.turn_gain = 0.0f;
        boss.control.move_stop_radius = 0.0f;
        arrange_draws(c.draws);
        think(boss);
        if (c.stage_after < 0) {
            EXPECT_EQ(boss.timer, 0.0f) << "the next state chosen";
            continue;
        }
        EXPECT_EQ(boss.state, c.state);
        EXPECT_EQ(boss.stage, c.stage_after);
        EXPECT_NEAR(boss.timer, c.timer_after, 1e-3f);
        if (c.stage_after == 1) {
            EXPECT_EQ(boss.count, 0);
        }
    }
}

// ---- State 20: the orbs -------------------------------------------------------------------------------
// The volleys come by the timer at their stages, some only below a sixth or a third of max HP; each
// throws an orb from each vent with its flash and one sound.
TEST_F(GoBoss3AttacksTest, TheOrbVolleysComeByStageTimerAndWounds)
{
    struct Case {
        std::int32_t stage;
        float timer;
        float hp_share;
        std::size_t orbs;
        std::int32_t stage_after;
    };
    // Volley timers are 35.5, 55.5, 75.5, 95.5 and 115.5. Stages 1 and 3 throw only below a sixth
    // of max HP (0.16 < 0.1667 < 0.17) and stage 4 only below a third (0.33 < 0.333 < 0.34).
    // Stages 5 and 6 throw nothing at 0.1. The stage moves on whether or not the orbs come.
    const Case cases[] = {
        {0, 35.5f, 0.5f, 2, 1},   {0, 34.5f, 0.5f, 0, 0},  {1, 55.5f, 0.5f, 0, 2},  {1, 55.5f, 0.16f, 2, 2},
        {2, 75.5f, 0.5f, 2, 3},   {3, 95.5f, 0.17f, 0, 4}, {3, 95.5f, 0.16f, 2, 4}, {4, 115.5f, 0.34f, 0, 5},
        {4, 115.5f, 0.33f, 2, 5}, {5, 135.5f, 0.1f, 0, 6}, {6, 175.5f, 0.1f, 0, 7},
    };
    GoBoss3& boss = fighter();
    play(boss, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stage) + " at " + std::to_string(c.timer) + ", HP " +
                     std::to_string(c.hp_share));
        // A timer of 0 marks a free slot, so zeroing them lets each row throw.
        for (float& timer : boss.orb_timer)
            timer = 0.0f;
        boss.state = BOSS3_STATE_ORBS;
        boss.stage = c.stage;
        boss.timer = c.timer;
        boss.status.hp = boss.status.max_hp * c.hp_share;
        const std::size_t orbs = effects_of(212).size();
        think(boss);
        EXPECT_EQ(effects_of(212).size(), orbs + c.orbs);
        EXPECT_EQ(boss.stage, c.stage_after);
        EXPECT_EQ(take_sounds(), c.orbs ? std::vector<std::int32_t>{142} : std::vector<std::int32_t>{});
        if (c.orbs == 0) continue;
        // The volley's two orbs take slots 0 and 1, each with a life of 105.
        EXPECT_FLOAT_EQ(boss.orb_timer[0], 105.0f);
        EXPECT_FLOAT_EQ(boss.orb_timer[1], 105.0f);
        // An orb's velocity is the vent's forward scaled to 0.05; only x and z are compared.
        const D3DXVECTOR3 forward = boss3_node(boss.models[0], "f_0063")->forward * 0.05f;
        EXPECT_NEAR(boss.orb_velocity[0].x, forward.x, 1e-6f);
        EXPECT_NEAR(boss.orb_velocity[0].z, forward.z, 1e-6f);
        const GoEffect& orb = *boss.orbs[0].get();
        EXPECT_FLOAT_EQ(orb.power_a, 10.0f);
        EXPECT_FLOAT_EQ(orb.power_b, 9.0f);
        EXPECT_EQ(orb.strength, 2);
    }
    boss.state = BOSS3_STATE_ORBS;
    boss.stage = 7;
    // Stage 7 has nothing left to throw: the timer is cut to 171 and the state waits for its range
    // to end.
    boss.timer = 250.0f;
    think(boss);
    EXPECT_EQ(boss.state, BOSS3_STATE_ORBS);
    EXPECT_FLOAT_EQ(boss.timer, 171.0f) << "held until the range ends";
    end_range(boss);
    think(boss);
    EXPECT_EQ(boss.timer, 0.0f) << "the next state chosen";
}

// Ten orbs in flight leave the next one unthrown, the flashes and the sound kept.
TEST_F(GoBoss3AttacksTest, TenOrbsInFlightLeaveTheNextUnthrown)
{
    GoBoss3& boss = fighter();
    // Slots 0 to 8 are busy and slot 9 is free. One orb is made and takes slot 9, while both
    // flashes still come.
    for (float& timer : boss.orb_timer)
        timer = 50.0f;
    boss.orb_timer[9] = 0.0f;
    play(boss, 4);
    boss.state = BOSS3_STATE_ORBS;
    boss.timer = 35.5f;
    const std::size_t flashes = effects_of(131).size();
    think(boss);
    EXPECT_EQ(effects_of(212).size(), 1u);
    EXPECT_EQ(effects_of(131).size(), flashes + 2);
    EXPECT_FLOAT_EQ(boss.orb_timer[9], 105.0f);
}

// On Normal an orb flies straight, sinking toward the floor; on Hard it turns toward the hero 2
// degrees a tick, or speeds up 1.5% a tick once it heads for him.
TEST_F(GoBoss3AttacksTest, TheOrbsFlyStraightOnNormalAndHomeOnHard)
{
    struct Case {
        std::int32_t difficulty;
        D3DXVECTOR3 hero; // from the orb
        float turn;       // of the velocity's heading a tick
        float speed_up;
    };
    // At difficulty 0 the heading is unchanged. At 1 it turns 0.03491 (2 degrees) toward the hero,
    // negative for +x and positive for -x. At 2, with the hero dead ahead, the speed grows by
    // 1.015.
    const Case cases[] = {
        {0, {10.0f, 0.0f, 0.0f}, 0.0f, 1.0f},
        {1, {10.0f, 0.0f, 0.0f}, -0.03491f, 1.0f},
        {1, {-10.0f, 0.0f, 0.0f}, 0.03491f, 1.0f},
        {2, {0.0f, 0.0f, -10.0f}, 0.0f, 1.015f},
    };
    GoBoss3& boss = fighter();
    const D3DXVECTOR3 start(22.0f, 3.0f, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        play_flag(GF_DIFFICULTY) = c.difficulty;
        hero_at(start + c.hero);
        GoEffect* orb = boss3_effect(boss, 212, start);
        ASSERT_NE(orb, nullptr);
        // An orb is installed in slot 0 by hand, with a life of 50 and moving 0.05 a tick along
        // -z.
        boss.orbs[0] = ObjHandle<GoEffect>(orb);
        boss.orb_timer[0] = 50.0f;
        const D3DXVECTOR3 velocity(0.0f, 0.0f, -0.05f);
        boss.orb_velocity[0] = velocity;
        // A tick step of 1 makes end_step move the orb one full tick.
        boss.tick_step = 1.0f;
        hook(hooks().end_step, boss);
        const D3DXVECTOR3 at = matrix_position(orb->world);
        // After the step: z from 0 to -0.05, y from 3 to 2.98 and the life from 50 to 49.
        EXPECT_NEAR(at.z, -0.05f, 1e-6f);
        EXPECT_NEAR(at.y, 2.98f, 1e-6f) << "sinking";
        EXPECT_NEAR(heading_gap(velocity, boss.orb_velocity[0]), c.turn, 1e-5f);
        EXPECT_NEAR(D3DXVec3Length(&boss.orb_velocity[0]), 0.05f * c.speed_up, 1e-6f);
        EXPECT_FLOAT_EQ(boss.orb_timer[0], 49.0f);
        go_kill(*orb);
    }
}

// An orb bursts at its end into six shots 60 degrees apart, their speed, acceleration and turn by
// the difficulty; an orb whose effect has ended is freed without a burst.
TEST_F(GoBoss3AttacksTest, AnOrbBurstsIntoSixShotsOrVanishesWithItsEffect)
{
    struct Case {
        std::int32_t difficulty;
        float speed;
        float accel;
        float turn;
    };
    // Speed falls and both acceleration and turn rate rise with difficulty: 0.15, 0.07 and 0.035
    // for speed; 0.001, 0.002 and 0.004 for acceleration.
    const Case cases[] = {
        {0, 0.15f, 0.001f, 0.0f}, {1, 0.07f, 0.002f, 0.01964f}, {2, 0.035f, 0.004f, 0.02618f}};
    GoBoss3& boss = fighter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        play_flag(GF_DIFFICULTY) = c.difficulty;
        GoEffect* orb = boss3_effect(boss, 212, {22.0f, 3.0f, 0.0f});
        boss.orbs[3] = ObjHandle<GoEffect>(orb);
        // A life of 0.5 runs out in this step after the orb has moved once, which puts the burst
        // at z -0.05.
        boss.orb_timer[3] = 0.5f;
        boss.orb_velocity[3] = D3DXVECTOR3(0.0f, 0.0f, -0.05f);
        hook(hooks().end_step, boss);
        EXPECT_EQ(boss.orb_timer[3], 0.0f);
        const auto burst = shots();
        ASSERT_EQ(burst.size(), 6u);
        EXPECT_EQ(take_sounds(), std::vector<std::int32_t>{143});
        for (std::size_t i = 0; i < burst.size(); ++i) {
            const ShotParams& shot = *burst[i].params;
            EXPECT_NEAR(shot.pos.z, -0.05f, 1e-5f);
            EXPECT_EQ(shot.motion, 26);
            EXPECT_EQ(shot.effect_id, 213);
            EXPECT_FLOAT_EQ(shot.speed, c.speed);
            EXPECT_FLOAT_EQ(shot.accel, c.accel);
            EXPECT_FLOAT_EQ(shot.turn_rate, c.turn);
            EXPECT_FLOAT_EQ(shot.effect_time, 5.0f);
            EXPECT_EQ(shot.homing_period, 1);
            EXPECT_EQ(shot.dir.y, 0.0f);
            const ShotParams& next = *burst[(i + 1) % 6].params;
            // Neighbours in the list are 60 degrees apart; (i + 1) % 6 pairs the last shot with
            // the first.
            EXPECT_NEAR(std::fabs(heading_gap(shot.dir, next.dir)), k_pi / 3.0f, 1e-4f);
        }
        // Shots and their bodies are cleared, then the orb is killed, so the next row counts from
        // zero.
        clear_shots();
        go_kill(*orb);
    }
    GoEffect* orb = boss3_effect(boss, 212, {22.0f, 3.0f, 0.0f});
    boss.orbs[3] = ObjHandle<GoEffect>(orb);
    boss.orb_timer[3] = 0.5f;
    // The orb is killed and swept before the step, so its slot is freed with no burst and no
    // shots.
    go_kill(*orb);
    obj_sweep_dead();
    hook(hooks().end_step, boss);
    EXPECT_EQ(boss.orb_timer[3], 0.0f);
    EXPECT_TRUE(shots().empty());
}

// Over steps of 0.7 and 0.3 a slot's timer never lingers below the free window.
TEST_F(GoBoss3AttacksTest, FreedSlotsReturnToTheFreeWindowOverFractionalSteps)
{
    GoBoss3& boss = fighter();
    GoEffect* orb = boss3_effect(boss, 212, {22.0f, 3.0f, 0.0f});
    boss.orbs[0] = ObjHandle<GoEffect>(orb);
    // Orb and rock slots start at 1.0; the rock is placed 5 above the floor.
    boss.orb_timer[0] = 1.0f;
    boss.rock_timer[0] = 1.0f;
    boss.rock_pos[0] = D3DXVECTOR3(22.0f, 5.0f, 0.0f);
    // 1.0 - 0.7 = 0.3; another 0.7 would reach -0.4. After the last 0.3 step both timers must be
    // exactly 0.
    for (const float step : {0.7f, 0.7f, 0.3f}) {
        g_frame_step = step;
        g_whole_tick = 0;
        hooks().end_step(boss);
    }
    // The global step is put back to a whole tick for whatever runs later.
    g_frame_step = 1.0f;
    EXPECT_EQ(boss.orb_timer[0], 0.0f);
    EXPECT_EQ(boss.rock_timer[0], 0.0f);
}

// ---- State 23: the arm charge -------------------------------------------------------------------------
// The wind-up flares once past frame 135, then the arm reaches out with its sound.
TEST_F(GoBoss3AttacksTest, TheChargeWindsUpFlaresOnceAndReachesOut)
{
    // The flare effect and the two charge sounds are registered for this test alone.
    lasting_effect(127);
    for (std::int32_t sound : {128, 130})
        add_sound(sound);
    GoBoss3& boss = fighter();
    // count and count2 start at 5 so their reset to 0 on entry shows.
    boss.count = boss.count2 = 5;
    enter(boss, BOSS3_STATE_ARM_CHARGE);
    EXPECT_EQ(boss.body.state, 2);
    EXPECT_FALSE(blending(boss));
    EXPECT_EQ(boss.count, 0);
    EXPECT_EQ(boss.count2, 0);
    EXPECT_EQ(boss.mark, 0);
    // Three frames past 135 are run, yet only one flare may appear.
    for (const float frame : {135.0f, 136.0f, 137.0f}) {
        model_anim_set_time(boss.body.instance, frame);
        think(boss);
    }
    const auto flares = effects_of(127);
    ASSERT_EQ(flares.size(), 1u);
    const D3DXVECTOR3 flare = matrix_position(flares[0]->world);
    // The flare sits 6.5 above the body, the same height as the charge glow.
    EXPECT_NEAR(flare.y, matrix_position(boss.world).y + 6.5f, 1e-4f);
    EXPECT_FLOAT_EQ(scale_of(*flares[0]), 1.5f);
    EXPECT_EQ(take_sounds(), std::vector<std::int32_t>{128});
    // With the wind-up range ended and timer 10.5, the next think reaches out.
    boss.timer = 10.5f;
    end_range(boss);
    // Both are set to 1 so the zeroing on reaching out is visible.
    boss.speed = boss.turn_gain = 1.0f;
    think(boss);
    EXPECT_EQ(boss.stage, BOSS3_REACH_OUT);
    EXPECT_EQ(boss.body.state, 7);
    EXPECT_EQ(boss.speed, 0.0f);
    EXPECT_EQ(boss.turn_gain, 0.0f);
    EXPECT_EQ(take_sounds(), std::vector<std::int32_t>{130});
}

// The hand beyond 6 (5 in the storm) opens the trunk and gives the arm the boss's DEF; back within,
// the arm takes 999 and the trunk shuts.
TEST_F(GoBoss3AttacksTest, TheArmIsExposedWhileTheHandIsOut)
{
    struct Case {
        std::int32_t state;
        std::int32_t count;
        float hand; // the hand's flat distance from the body
        std::int32_t count_after;
    };
    // In the charge the limit lies between 5.5 and 6.5, in the storm between 4.5 and 5.5. Rows 3
    // and 4 start in the state they should keep, so nothing changes for them.
    const Case cases[] = {
        {BOSS3_STATE_ARM_CHARGE, 0, 6.5f, 1}, {BOSS3_STATE_ARM_CHARGE, 1, 5.5f, 0},
        {BOSS3_STATE_ARM_CHARGE, 0, 5.5f, 0}, {BOSS3_STATE_ARM_CHARGE, 1, 6.5f, 1},
        {BOSS3_STATE_ROCK_STORM, 0, 5.5f, 1}, {BOSS3_STATE_ROCK_STORM, 1, 4.5f, 0},
    };
    GoBoss3& boss = fighter();
    play(boss, 0);
    // The hand node's matrix is edited directly: its x is set to the body's plus the row's
    // distance and its z to the body's.
    auto* hand = const_cast<D3DXMATRIX*>(model_find_node_matrix(*boss.models[0], "f_0023"));
    ASSERT_NE(hand, nullptr);
    GoXx& arm = *boss.part_slots[4].get();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " " + std::to_string(c.hand));
        boss.state = c.state;
        boss.stage = 3;
        boss.timer = 5.0f;
        boss.count = c.count;
        // The starting exposure and the arm's DEF agree with count, as after an earlier switch.
        boss.SetArmExposed(c.count == 1);
        arm.status.def = c.count == 1 ? boss.status.def : 999.0f;
        const D3DXVECTOR3 at = matrix_position(boss.world);
        hand->_41 = at.x + c.hand;
        hand->_43 = at.z;
        think(boss);
        EXPECT_EQ(boss.count, c.count_after);
        EXPECT_EQ(arm.status.def, c.count_after == 1 ? boss.status.def : 999.0f);
        // Shape 4 has HIT_ACTIVE cleared while the hand is out and set while it is back.
        EXPECT_EQ(boss.body.shapes.at(4)->class_bits,
                  c.count_after == 1 ? HIT_ENEMY : (HIT_ENEMY | HIT_ACTIVE));
    }
}

// In the charge a blow lands from the fist's glow every 10 ticks when the hero is within 7.5 of
// it, with the attack values raised for it and put back after; the body creeps at its difficulty.
TEST_F(GoBoss3AttacksTest, TheChargeStrikesEveryTenTicksWithinReachAndCreeps)
{
    add_sound(148);
    GoBoss3& boss = fighter();
    boss.state = BOSS3_STATE_ARM_CHARGE;
    play(boss, 7);
    end_range(boss);
    boss3_follow_up(boss);
    // Range 8 follows the ended reach in the charge, as in the follow-up table.
    ASSERT_EQ(boss.body.state, 8);
    ASSERT_NE(boss.charge_effect.get(), nullptr);
    boss.stage = BOSS3_REACH_OUT;
    boss.timer = 40.0f;
    boss.count2 = 0;
    boss.yaw = 0.0f;
    // Update puts the glow 6.5 above the body before the first distance check.
    boss.charge_effect.get()->Update();
    const float atk = boss.status.atk;
    const AttackDesc attack = boss.attack;
    // sqrt(3.3² + 6.5²) = sqrt(10.89 + 42.25) ≈ 7.29, inside 7.5.
    const D3DXVECTOR3 near = k_home + D3DXVECTOR3(0.0f, 0.0f, -3.3f); // 7.29 from the glow
    std::vector<int> struck;
    for (int tick = 0; tick < 21; ++tick) {
        // HP is reset and hurt_timer cleared on each tick, so a blow on any tick shows as HP below
        // 1000.
        hero_pose({.position = near, .hp = 1000.0f});
        hero().ai.words<PlayerControl>().hurt_timer = 0;
        g_play_state.status.hp = 1000.0f;
        run();
        if (hero_hp() < 1000.0f) struck.push_back(tick);
        // The raised attack values must be back after each run.
        EXPECT_EQ(boss.status.atk, atk);
        EXPECT_EQ(boss.attack.attack_factor, attack.attack_factor);
        EXPECT_EQ(boss.attack.strength, attack.strength);
    }
    // Over 21 ticks the multiples of 10 are 0, 10 and 20; at least two of them must strike.
    EXPECT_GE(struck.size(), 2u);
    for (const int tick : struck)
        EXPECT_EQ(tick % 10, 0) << "struck at " << tick;
    EXPECT_EQ(take_sounds(), std::vector<std::int32_t>{148});

    boss.count2 = 31;
    // Posed from the body's current position, since it may have crept: sqrt(4² + 6.5²) =
    // sqrt(58.25) ≈ 7.63, past 7.5, so no tick may strike.
    for (int tick = 0; tick < 10; ++tick) { // 4 ahead: 7.6 from the glow
        hero_pose({.position = matrix_position(boss.world) + D3DXVECTOR3(0.0f, 0.0f, -4.0f), .hp = 1000.0f});
        hero().ai.words<PlayerControl>().hurt_timer = 0;
        g_play_state.status.hp = 1000.0f;
        run();
        EXPECT_EQ(hero_hp(), 1000.0f);
    }

    struct Creep {
        std::int32_t difficulty;
        float stop, speed_step, speed_max, gain;
    };
    // Per difficulty: stop radius, speed step, speed cap and turn gain cap set by the creep.
    const Creep creeps[] = {
        {0, 0.2f, 0.005f, 0.04f, 0.005f}, {1, 0.6f, 0.0075f, 0.13f, 0.02f}, {2, 0.8f, 0.0075f, 0.27f, 0.04f}};
    for (const Creep& c : creeps) {
        SCOPED_TRACE(c.difficulty);
        play_flag(GF_DIFFICULTY) = c.difficulty;
        // With speed 0.1 and yaw 0, the move target is placed 0.1 ahead along -z.
        boss.speed = 0.1f;
        think(boss);
        EXPECT_FLOAT_EQ(boss.control.move_stop_radius, c.stop);
        EXPECT_FLOAT_EQ(boss.speed_step, c.speed_step);
        EXPECT_FLOAT_EQ(boss.speed_max, c.speed_max);
        EXPECT_FLOAT_EQ(boss.turn_gain_max, c.gain);
        const D3DXVECTOR3 ahead = D3DXVECTOR3(boss.control.move_target) - matrix_position(boss.world);
        EXPECT_NEAR(ahead.z, -0.1f, 1e-5f);
    }
}

// A glow asked to stop while the arm is out is replaced.
TEST_F(GoBoss3AttacksTest, TheChargeRenewsItsGlowWhileTheArmIsOut)
{
    GoBoss3& boss = fighter();
    boss.state = BOSS3_STATE_ARM_CHARGE;
    play(boss, 8);
    boss.stage = BOSS3_REACH_OUT;
    boss.timer = 40.0f;
    // count2 is 1, the arm-out value the exposure test uses.
    boss.count2 = 1;
    boss3_follow_up(boss); // not ended: nothing
    play(boss, 7);
    end_range(boss);
    boss3_follow_up(boss);
    GoEffect* first = boss.charge_effect.get();
    // The stop request is set by hand, as if the glow were ending.
    first->stop_request = 1;
    think(boss);
    GoEffect* second = boss.charge_effect.get();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // The replacement is a new effect 86, the charge glow.
    EXPECT_EQ(effects_of(86).back(), second);
}

// ---- State 24: the rock storm -------------------------------------------------------------------------
// The back's glow fades in over frames 330-350 of the reach, holds, and fades out over 390-410 of
// the withdraw.
TEST_F(GoBoss3AttacksTest, TheStormsGlowFadesOverItsFrames)
{
    struct Case {
        std::int32_t range;
        float frame;
        float main;
        float second;
    };
    // At frame 340, halfway through each fade, the values are 0.25 and 0.75 rather than 0.5, so
    // the fade is not linear in the frame. Range 10 at 315 holds 0 and 1.
    const Case cases[] = {
        {12, 330.0f, 1.0f, 0.0f}, {12, 340.0f, 0.25f, 0.75f}, {12, 350.0f, 0.0f, 1.0f},
        {10, 315.0f, 0.0f, 1.0f}, {13, 390.0f, 0.0f, 1.0f},   {13, 400.0f, 0.75f, 0.25f},
        {13, 410.0f, 1.0f, 0.0f},
    };
    GoBoss3& boss = fighter();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.range) + " at " + std::to_string(c.frame));
        play(boss, c.range);
        model_anim_set_time(boss.body.instance, c.frame);
        boss.state = BOSS3_STATE_ROCK_STORM;
        boss.stage = 3;
        boss.timer = 60.0f;
        // Both values are preset to 0.5, so each row shows that both are written.
        boss.glow_main = boss.glow_second = 0.5f;
        think(boss);
        EXPECT_FLOAT_EQ(boss.glow_main, c.main);
        EXPECT_FLOAT_EQ(boss.glow_second, c.second);
    }
}

// The volleys throw 12, 24 and 36 rocks by stage and timer, each landing on a flat floor near the
// ring of its reach round the body; with every slot busy none is thrown.
TEST_F(GoBoss3AttacksTest, TheStormThrowsRingsOfRocksByStage)
{
    add_sound(146);
    struct Case {
        std::int32_t stage;
        float timer;
        std::size_t rocks;
        float reach;
    };
    // The six volleys come at timers 51, 86, 121, 171, 206 and 241, throwing 12, 24 and 36 rocks
    // twice over, with rings of 9, 12 and 15. At 50 the first volley does not come yet.
    const Case cases[] = {
        {BOSS3_STORM_FIRST_VOLLEY, 51.0f, 12, 9.0f},       {BOSS3_STORM_FIRST_VOLLEY + 1, 86.0f, 24, 12.0f},
        {BOSS3_STORM_FIRST_VOLLEY + 2, 121.0f, 36, 15.0f}, {BOSS3_STORM_FIRST_VOLLEY + 3, 171.0f, 12, 9.0f},
        {BOSS3_STORM_FIRST_VOLLEY + 4, 206.0f, 24, 12.0f}, {BOSS3_STORM_FIRST_VOLLEY + 5, 241.0f, 36, 15.0f},
        {BOSS3_STORM_FIRST_VOLLEY, 50.0f, 0, 0.0f}};
    lasting_effect(216);
    GoBoss3& boss = fighter();
    play(boss, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stage) + " at " + std::to_string(c.timer));
        // All rock slots are freed, so each row can throw its full count.
        for (float& timer : boss.rock_timer)
            timer = 0.0f;
        boss.state = BOSS3_STATE_ROCK_STORM;
        boss.stage = c.stage;
        boss.timer = c.timer;
        think(boss);
        const auto shots = boss_shots(boss);
        ASSERT_EQ(shots.size(), c.rocks);
        EXPECT_EQ(boss.stage, c.stage + (c.rocks ? 1 : 0));
        EXPECT_EQ(take_sounds(), c.rocks ? std::vector<std::int32_t>{146} : std::vector<std::int32_t>{});
        const D3DXVECTOR3 body = matrix_position(boss.world);
        for (std::size_t i = 0; i < shots.size(); ++i) {
            const ShotParams& rock = *shots[i].params;
            EXPECT_EQ(rock.effect_id, 216);
            EXPECT_FLOAT_EQ(rock.speed, 0.4f);
            EXPECT_FLOAT_EQ(rock.effect_time, 10.0f);
            EXPECT_FLOAT_EQ(rock.effect_speed, 5.0f);
            // Each rock's slot records its spawn position with a life of 45.
            EXPECT_EQ(boss.rock_pos[i], D3DXVECTOR3(rock.pos));
            EXPECT_FLOAT_EQ(boss.rock_timer[i], 45.0f);
            // Where the rock's line meets y = 0: for pos.y 10 and dir.y -0.5, the factor is 20
            // along dir.
            const D3DXVECTOR3 land =
                D3DXVECTOR3(rock.pos) + D3DXVECTOR3(rock.dir) * (-rock.pos.y / rock.dir.y);
            EXPECT_NEAR(std::hypot(land.x - body.x, land.z - body.z), c.reach, 0.5f);
        }
        clear_shots();
    }
    // With every slot busy at 10, the volley throws nothing, yet the stage still moves on.
    for (float& timer : boss.rock_timer)
        timer = 10.0f;
    boss.stage = BOSS3_STORM_FIRST_VOLLEY;
    boss.timer = 51.0f;
    think(boss);
    EXPECT_TRUE(boss_shots(boss).empty());
    EXPECT_EQ(boss.stage, BOSS3_STORM_FIRST_VOLLEY + 1);
}

// A rock coming down inside the floor's rectangle leaves dust and a sound; outside it only frees
// its slot.
TEST_F(GoBoss3AttacksTest, RocksLeaveDustOnlyInsideTheFloor)
{
    lasting_effect(218);
    add_sound(147);
    struct Case {
        D3DXVECTOR3 at;
        bool dust;
    };
    // The cases sit just inside and outside the floor: x 33.9 against 34.1, z 9.4 against 9.6 and
    // -10.6, and x 12.4 against 20.
    const Case cases[] = {{{20.0f, 0.1f, 0.0f}, true},    {{12.4f, 0.1f, 0.0f}, false},
                          {{33.9f, 0.1f, 9.4f}, true},    {{20.0f, 0.1f, 9.6f}, false},
                          {{20.0f, 0.1f, -10.6f}, false}, {{34.1f, 0.1f, 0.0f}, false}};
    GoBoss3& boss = fighter();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x) + ", " + std::to_string(c.at.z));
        const std::size_t dust = effects_of(218).size();
        // Slot 5 is 0.1 above the floor and falling 0.4 a step, so it lands in this step and its
        // slot is freed.
        boss.rock_timer[5] = 20.0f;
        boss.rock_pos[5] = c.at;
        boss.rock_velocity[5] = D3DXVECTOR3(0.0f, -0.4f, 0.0f);
        hook(hooks().end_step, boss);
        EXPECT_EQ(boss.rock_timer[5], 0.0f);
        EXPECT_EQ(effects_of(218).size(), dust + (c.dust ? 1 : 0));
        EXPECT_EQ(take_sounds(), c.dust ? std::vector<std::int32_t>{147} : std::vector<std::int32_t>{});
        if (c.dust) {
            // Dust appears at y 0.01.
            EXPECT_NEAR(matrix_position(effects_of(218).back()->world).y, 0.01f, 1e-6f);
        }
    }
}

// ---- The ends of the arm charge and the rock storm ---------------------------------------------------
// Once its last stage is out and the range ended the attack withdraws and drops its glow; the
// withdraw's end stands the body again, blended, with the glow back on the eyes and its sound.
TEST_F(GoBoss3AttacksTest, TheAttacksWithdrawAndEnd)
{
    struct Case {
        const char* name;
        std::int32_t state;
        std::int32_t reach; // the range whose end lights the glow
        std::int32_t stage; // the last stage before the withdraw
        float withdraw_at;
        std::int32_t withdraw;
        float end_at;
        std::int32_t sound;
    };
    // Per attack: the reach range whose end lights the glow, the last stage before the withdraw,
    // the timers at which it withdraws and ends, the withdraw range and the end sound.
    const Case cases[] = {
        {.name = "the arm charge",
         .state = BOSS3_STATE_ARM_CHARGE,
         .reach = 7,
         .stage = BOSS3_REACH_OUT,
         .withdraw_at = 136.0f,
         .withdraw = 9,
         .end_at = 136.0f,
         .sound = 132},
        {.name = "the rock storm",
         .state = BOSS3_STATE_ROCK_STORM,
         .reach = 12,
         .stage = BOSS3_STORM_VOLLEYS_DONE,
         .withdraw_at = 270.0f,
         .withdraw = 13,
         .end_at = 255.0f,
         .sound = 133},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row registers its own end sound before the boss is built.
        add_sound(c.sound);
        GoBoss3& boss = fighter();
        boss.state = c.state;
        boss.count2 = 1;
        play(boss, c.reach);
        end_range(boss);
        boss3_follow_up(boss);
        GoEffect* glow = boss.charge_effect.get();
        ASSERT_NE(glow, nullptr);
        boss.stage = c.stage;
        // The range is ended again after the stage is set, so the withdraw follows this think.
        boss.timer = c.withdraw_at;
        end_range(boss);
        think(boss);
        EXPECT_EQ(boss.stage, c.stage + 1);
        EXPECT_EQ(boss.body.state, c.withdraw);
        EXPECT_EQ(glow->stop_request, 1);
        // The handle is emptied along with the stop request.
        EXPECT_EQ(boss.charge_effect.get(), nullptr);

        // The withdraw range is ended at the row's end time; the state must finish in this think.
        boss.timer = c.end_at;
        end_range(boss);
        think(boss);
        EXPECT_EQ(boss.timer, 0.0f) << "the next state chosen";
        EXPECT_EQ(boss.glow_main, 1.0f);
        EXPECT_EQ(boss.glow_second, 0.0f);
        EXPECT_EQ(boss.body.state, 0);
        EXPECT_TRUE(blending(boss));
        EXPECT_EQ(take_sounds(), std::vector<std::int32_t>{c.sound});
        // The boss is removed so the next row's fighter() builds a fresh one.
        remove_boss(boss);
    }
}

// ---- Poor models --------------------------------------------------------------------------------------
class GoBoss3PoorModelsTest : public BossWorldTest, public testing::WithParamInterface<BossModelVariant> {
protected:
    // Uses BossWorldTest directly, with the model variant taken from the test parameter.
    void SetUp() override
    {
        BossWorldTest::SetUp();
        if (HasFatalFailure()) return;
        enter_arena(GO_CLASS_BOSS3, 0, GetParam());
        // The hero stands 12 ahead of k_home along -z.
        hero_pose({.position = {23.9f, 0.0f, 4.0f}});
    }
};

// Every attack state runs its course on models without the nodes, points or ranges it reads.
TEST_P(GoBoss3PoorModelsTest, EveryAttackRunsWithoutAFault)
{
    play_flag(GF_DIFFICULTY) = 2;
    play_flag(GF_BATTLE) = 1;
    // No-death flag on and HP at a fifth of max, so the HP check below tests that the boss
    // survives to the end of each run.
    play_flag(GF_NO_DEATH) = 1;
    auto& boss = boss_as<GoBoss3>(made_boss(k_home));
    boss.status.hp = boss.status.max_hp * 0.2f;
    boss.state_second = BOSS3_SECOND_GONE;
    // These are the state numbers the attack sections above cover.
    for (const std::int32_t state : {16, 17, 19, 20, 21, 23, 24}) {
        SCOPED_TRACE(state);
        boss.state = state;
        boss.timer = 0.0f;
        boss.stage = boss.count = 0;
        // 300 ticks per state, each starting from a zeroed timer, stage and count.
        run(300);
        EXPECT_GE(boss.status.hp, 1.0f);
    }
}

// Three variants: too few points, no nodes and no ranges.
INSTANTIATE_TEST_SUITE_P(Models, GoBoss3PoorModelsTest,
                         testing::Values(BossModelVariant::few_points, BossModelVariant::no_nodes,
                                         BossModelVariant::no_ranges));

} // namespace
