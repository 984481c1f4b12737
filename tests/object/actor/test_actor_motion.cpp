// The motion step, the passive update with its patrol and hover bob, the fade of a dying person
// and the landing test, on the physics world.
#include "doubles/physics_world.h"

#include "actor_cases.h"
#include "game/g_achievements.h"
#include "game/g_tick.h"
#include "gfx/effect_fixture.h"
#include "gfx/go_effect.h"
#include "lib/script_assembler.h"
#include "lowlv/input/input_state.h"
#include "object/actor/actor_local.h"
#include "object/xx/go_xx.h"
#include "platform/impl/steam_api_seams.h"
#include "platform/steam_api.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The default cast for mover(); the death-fade test sets cast 150 beside it, and that cast throws
// no blood pools or debris.
constexpr std::int32_t k_person = 100;
// mover() writes this into walk_speed once the actor has settled, so every expected distance is a
// multiple of it, e.g. a speed factor of 2 gives 0.1 a tick.
constexpr float k_walk_speed = 0.05f;
// The jump test expects vertical_speed to equal this value exactly on the take-off tick, and the
// height to rise by the same amount in that motion step.
constexpr float k_jump_speed = 0.2f; // the test record's

// Walk, run and stand move at full scale; the jump waits 4 ticks before its mark 2, then marks 3
// after 5 more.
constexpr const char* k_motion_set =
    "images 20\n"
    "action 0 1\ncall FUNCID_MOVE_SCALE 1.0\nwalk: call FUNCID_WAIT 9\n"
    "SCRIPT_OP_JUMP @walk\n"
    "action 1 1\ncall FUNCID_MOVE_SCALE 1.0\nrun: call FUNCID_WAIT 9\n"
    "SCRIPT_OP_JUMP @run\n"
    "action 2 1\ncall FUNCID_MOVE_SCALE 1.0\nidle: call FUNCID_WAIT 9\n"
    "SCRIPT_OP_JUMP @idle\n"
    "action 3 2\ncall FUNCID_WAIT 4\ncall FUNCID_MARK 2\ncall FUNCID_WAIT 5\n"
    "call FUNCID_MARK 3\ncall FUNCID_WAIT 30\n";
// SetUp registers the assembled set under actor_test_set_path of this number, and mover() binds
// each actor to it through script_set, so both places must use the same value.
constexpr std::int32_t k_motion_set_number = 31;
// Must match the first FUNCID_WAIT of action 3 in k_motion_set; the jump test asserts it against
// EvalDuration before it counts ticks.
constexpr std::int32_t k_take_off_frames = 4;

// Extends the physics world with the motion script set and fixes every step at one whole tick of
// size 1, so each call of a step function counts as a full tick.
class ActorMotionTest : public PhysicsWorldTest {
protected:
    void SetUp() override
    {
        PhysicsWorldTest::SetUp();
        // The set is assembled from the text above when the test starts; sasm_assemble_or_throw
        // throws on bad text and fails SetUp. The file has to be added before mount() runs.
        add_file(
            {actor_test_set_path(k_motion_set_number), packed_build(sasm_assemble_or_throw(k_motion_set))});
        mount();
        // The flash, blend and event-bit updates scale with these globals, so every expectation in
        // these tests assumes a whole tick of step 1.
        g_whole_tick = 1;
        g_frame_step = 1.0f;
    }

    // Keys start at 400 and grow with the actor pool's count, so actors added one after another
    // get different keys.
    static GoActor& mover(const D3DXVECTOR3& at = {0.0f, 0.0f, 0.0f}, std::int32_t cast = k_person)
    {
        GoActor& actor = add_actor({.key = 400 + g_pool_actor.count,
                                    .cast = cast,
                                    .position = at,
                                    .script_set = k_motion_set_number});
        run_physics(actor, 3); // settles on the floor
        // Set after the three settling ticks, so it replaces whatever speed add_actor gave the
        // actor before the tests read motion.
        actor.walk_speed = k_walk_speed;
        return actor;
    }

    // Whole ticks of the motion step and the physics step after it.
    static void run(GoActor& actor, int ticks)
    {
        // Motion first, physics second: the motion step sets facing and velocity, and the physics
        // step then moves the body by them.
        for (int i = 0; i < ticks; ++i) {
            actor_motion_step(actor);
            actor_physics_step(actor);
        }
    }
};

// ---- Turn targets -----------------------------------------------------------------------------------

TEST_F(ActorMotionTest, TurnTargetASteersUntilArrivalThenFacesTheAttackFacing)
{
    // Both A-target tests begin at the origin.
    GoActor& actor = mover();
    actor.attack_facing = 1.0f;
    // Element 0 is x and element 1 is z, as the hypot check below shows. The point lies 5 away, so
    // at 0.05 a tick the walk takes about 100 ticks.
    actor.turn_target_a_point[0] = 3.0f;
    actor.turn_target_a_point[1] = 4.0f;
    actor.turn_target_a_radius_sq = 0.25f;
    actor.turn_target_speed_factor = 1.0f;
    actor_motion_step(actor);
    // Facing is atan2(z, x): here atan2(4, 3), about 0.927, pointing from the origin toward (3,
    // 4).
    EXPECT_FLOAT_EQ(actor.facing, std::atan2(4.0f, 3.0f));
    EXPECT_EQ(actor.control_input.move_flag, 1);
    EXPECT_EQ(actor.turn_target_a_radius_sq, 0.25f);

    // Arrival clears the squared radius, and 400 ticks bounds the loop in case that never happens.
    for (int i = 0; i < 400 && actor.turn_target_a_radius_sq != 0.0f; ++i)
        run(actor, 1);
    ASSERT_EQ(actor.turn_target_a_radius_sq, 0.0f);
    const D3DXVECTOR3 at = actor_position(actor);
    // A radius of 0.5 (its square is 0.25), plus at most one tick's walk of overshoot.
    EXPECT_LT(std::hypot(at.x - 3.0f, at.z - 4.0f), 0.5f + k_walk_speed);
    EXPECT_EQ(actor.facing, actor.attack_facing);
}

// A flyer climbs toward a higher target B along the pitch: its vertical speed is the vertical
// share of the walk, the level share drives x and z.
TEST_F(ActorMotionTest, TurnTargetBGivesAFlyerThePitchToAHigherPoint)
{
    // Offset (4, 3, 0): pitch = atan2(3, 4), so sin is 0.6 and cos is 0.8. With v = 0.05 × 2 =
    // 0.1, y gets 0.06 and x gets 0.08, while facing stays 0 along +x.
    GoActor& actor = mover();
    actor.flying = 1;
    const D3DXVECTOR3 at = actor_position(actor);
    actor.turn_target_b_point = at + D3DXVECTOR3(4.0f, 3.0f, 0.0f);
    actor.turn_target_b_radius_sq = 0.25f;
    actor.turn_target_speed_factor = 2.0f;
    actor.control_input.held = INPUT_WALK;
    actor_motion_step(actor);
    const float pitch = std::atan2(3.0f, 4.0f);
    const float v = k_walk_speed * 2.0f;
    EXPECT_FLOAT_EQ(actor.facing, 0.0f);
    EXPECT_NEAR(actor.vertical_speed, std::sin(pitch) * v, 1e-6f);
    EXPECT_NEAR(velocity(actor).y, std::sin(pitch) * v, 1e-6f);
    EXPECT_NEAR(velocity(actor).x, std::cos(pitch) * v, 1e-6f);

    // With the target at its own position the actor is already inside the radius, so one step
    // clears target B.
    actor.turn_target_b_point = at;
    actor_motion_step(actor);
    EXPECT_EQ(actor.turn_target_b_radius_sq, 0.0f);
}

// ---- Jumps ------------------------------------------------------------------------------------------

TEST_F(ActorMotionTest, AJumpWaitsTheScriptsTakeOffFramesThenRisesAtTheJumpSpeed)
{
    // Tick 1 switches to action 3 with jump_phase and move_mode 0. Ticks 2 to 4 keep vertical
    // speed 0, and tick 5 takes off.
    GoActor& actor = mover();
    // Read before any request, while the actor runs its initial action.
    ASSERT_EQ(actor.script.EvalDuration(), k_take_off_frames);
    const float y0 = actor.world._42;
    // Every jump test sets switch 1 before pressing INPUT_JUMP.
    actor.script.switches[1] = 1;
    actor.control_input.pressed = INPUT_JUMP;
    actor_motion_step(actor);
    // Cleared after the first step so the later steps don't request the jump again.
    actor.control_input.pressed = 0;
    EXPECT_EQ(actor.script.current_action, 3);
    EXPECT_EQ(actor.jump_phase, 0);
    EXPECT_EQ(actor.move_mode, 0);
    for (int tick = 2; tick <= k_take_off_frames; ++tick) {
        actor_motion_step(actor);
        EXPECT_EQ(actor.vertical_speed, 0.0f) << tick;
    }
    // The take-off tick: the motion step alone, with no physics step, raises the height by the
    // jump speed and sets jump_phase 1 and the stepped bit.
    actor_motion_step(actor);
    EXPECT_EQ(actor.vertical_speed, k_jump_speed);
    EXPECT_FLOAT_EQ(actor.world._42, y0 + k_jump_speed);
    EXPECT_EQ(actor.jump_phase, 1);
    EXPECT_EQ(actor.walk_flags & ACTOR_WALK_STEPPED, ACTOR_WALK_STEPPED);
}

// In the air a request stands only over a landing spot, and then takes off at once; without one,
// or on the ground mid-jump, it is dropped.
TEST_F(ActorMotionTest, AJumpInTheAirTakesOffAtOnceOverALandingSpot)
{
    // Both cases are in the air. A lift of 0.1 above the last safe position counts as over a
    // landing spot, while 2.0 does not, so that request is dropped.
    struct Case {
        const char* name;
        float lift; // above the last safe position
        bool on_ground;
        bool takes_off;
    };
    const Case cases[] = {
        {"near the last safe position", 0.1f, false, true},
        {"high above it", 2.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remove_actors();
        GoActor& actor = mover();
        actor.world._42 = actor.last_safe_position.y + c.lift;
        actor.on_ground = c.on_ground ? 1 : 0;
        // A small upward speed keeps the actor airborne while the step runs.
        actor.vertical_speed = 0.01f;
        actor.script.switches[1] = 1;
        actor.control_input.pressed = INPUT_JUMP;
        const float y0 = actor.world._42;
        actor_motion_step(actor);
        // A take-off must both set the speed and move the actor within this same step.
        EXPECT_EQ(actor.vertical_speed == k_jump_speed, c.takes_off);
        EXPECT_EQ(actor.world._42 == y0 + k_jump_speed, c.takes_off);
    }
}

// reach = 0.7 × 0.45 = 0.315. In "level" the offset is 0.2835, inside reach. In "height" it is
// 0.189, counted double as 0.378, outside reach. The last three cases stand 2.0 away, beyond
// reach, so only the falling margin can land them: 0.39 while falling lands, the same while rising
// does not, and 0.02 does not while submerged.
TEST_F(ActorMotionTest, TheLandingTestCountsHeightDoubleAndTheFallingMargin)
{
    struct Case {
        const char* name;
        D3DXVECTOR3 offset; // from the last safe position
        float ground_below_feet;
        float vertical_speed;
        bool submerged;
        bool lands;
    };
    constexpr float reach = 0.7f * 0.45f; // the test body radius 0.45
    const Case cases[] = {
        {"level within reach", {reach * 0.9f, 0.0f, 0.0f}, 3.0f, 0.1f, false, true},
        {"height counted double", {0.0f, reach * 0.6f, 0.0f}, 3.0f, 0.1f, false, false},
        {"falling within the margin", {2.0f, 0.0f, 0.0f}, 0.39f, -0.1f, false, true},
        {"rising within the margin", {2.0f, 0.0f, 0.0f}, 0.39f, 0.1f, false, false},
        {"falling submerged beyond its margin", {2.0f, 0.0f, 0.0f}, 0.02f, -0.1f, true, false},
    };
    // A single actor serves every case, because each case sets position, ground, speed and
    // submersion again.
    GoActor& actor = mover();
    const D3DXVECTOR3 safe = actor.last_safe_position;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        matrix_set_position(actor.world, safe + c.offset);
        // Chosen so that feet minus ground equals ground_below_feet.
        actor.ground_height = actor.world._42 - actor.foot_offset - c.ground_below_feet;
        actor.vertical_speed = c.vertical_speed;
        actor.submerged = c.submerged ? 1 : 0;
        EXPECT_EQ(actor_check_landing(actor), c.lands);
    }
}

// ---- Steering, pushes and turning -------------------------------------------------------------------

TEST_F(ActorMotionTest, ExternalMotionNeverExceedsTheLimitAndDecays)
{
    // The push and bump velocities add up, and their sum is capped at 0.36 in x: 5.0 or 2.0 alone
    // give 0.36, while 0.2 + 0.1 gives 0.3. A neutral cast takes only the bump, and a neutral that
    // also ignores bumps takes neither.
    struct Case {
        const char* name;
        D3DXVECTOR3 push;
        D3DXVECTOR3 bump;
        std::uint32_t cast_flags;
        float moved; // x of the velocity
    };
    const Case cases[] = {
        {"small push", {0.1f, 0.0f, 0.0f}, {}, 0, 0.1f},
        {"large push", {5.0f, 0.0f, 0.0f}, {}, 0, 0.36f},
        {"large bump", {}, {2.0f, 0.0f, 0.0f}, 0, 0.36f},
        {"push and bump", {0.2f, 0.0f, 0.0f}, {0.1f, 0.0f, 0.0f}, 0, 0.3f},
        {"a neutral takes the bump only", {0.2f, 0.0f, 0.0f}, {0.1f, 0.0f, 0.0f}, ACTOR_CAST_NEUTRAL, 0.1f},
        {"a neutral that ignores bumps takes nothing",
         {0.2f, 0.0f, 0.0f},
         {0.1f, 0.0f, 0.0f},
         ACTOR_CAST_NEUTRAL | ACTOR_CAST_IGNORES_BUMP,
         0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remove_actors();
        GoActor& actor = mover();
        actor.cast_flags = c.cast_flags;
        actor.push_velocity = c.push;
        actor.bump_velocity = c.bump;
        actor_motion_step(actor);
        EXPECT_NEAR(velocity(actor).x, c.moved, 1e-6f);
        // Without any external motion both rest at once.
        const float kept = c.moved == 0.0f ? 0.0f : 1.0f;
        // After the step, the push keeps 1 − 0.135 × 0.95 ≈ 0.872 of itself and the bump keeps 1 −
        // 0.135 × 5 = 0.325 of itself.
        EXPECT_NEAR(actor.push_velocity.x, kept * c.push.x * (1.0f - 0.135f * 0.95f), 1e-6f);
        EXPECT_NEAR(actor.bump_velocity.x, kept * c.bump.x * (1.0f - 0.135f * 5.0f), 1e-6f);
    }
}

// A lone 0.01 push is zeroed at once, but with timed_push_counter at 3 it survives the step.
TEST_F(ActorMotionTest, AnActorThatFindsNoPushRestsItsPushesAndBumps)
{
    GoActor& actor = mover();
    actor.push_velocity = D3DXVECTOR3(0.01f, 0.0f, 0.0f);
    actor_motion_step(actor);
    EXPECT_EQ(actor.push_velocity, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    actor.push_velocity = D3DXVECTOR3(0.01f, 0.0f, 0.0f);
    actor.timed_push_counter = 3;
    actor_motion_step(actor);
    EXPECT_NE(actor.push_velocity, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
}

// On the slippery floor the velocity keeps 95 % of the old one; the slide lasts 60 ticks after it.
TEST_F(ActorMotionTest, SlidingKeepsMostOfTheOldVelocityAndOutlastsTheFloor)
{
    // On the slippery surface the slide timer is set to 60, and velocity becomes 0.95 × 0.2 = 0.19
    // with no input.
    GoActor& actor = mover();
    set_velocity(actor, D3DXVECTOR3(0.2f, 0.0f, 0.0f));
    actor.standing_surface = ACTOR_SURFACE_SLIPPERY;
    actor_motion_step(actor);
    EXPECT_EQ(actor.slide_timer, 60);
    // move_speed_x carries the same decayed value as the velocity.
    EXPECT_NEAR(velocity(actor).x, 0.95f * 0.2f, 1e-6f);
    EXPECT_NEAR(actor.move_speed_x, 0.95f * 0.2f, 1e-6f);

    actor.standing_surface = PHYSICS_FLOOR_SURFACE;
    const float before = velocity(actor).x;
    actor_motion_step(actor);
    EXPECT_EQ(actor.slide_timer, 59);
    EXPECT_NEAR(velocity(actor).x, 0.95f * before, 1e-6f);

    // Once the timer is zero, nothing carries the old velocity over, so x drops to 0 in one step.
    actor.slide_timer = 0;
    actor_motion_step(actor);
    EXPECT_EQ(velocity(actor).x, 0.0f);
}

TEST_F(ActorMotionTest, TheAttackFacingTurnsByTheWalkOrRunRateTimesTheTurnFactor)
{
    // Facing 2.5 against attack facing 0 leaves a gap larger than any step here, so one step moves
    // the attack facing by exactly the rate: 0.18 walking, 0.35 running, and 0.70 at twice the
    // factor. Holding nothing counts as running.
    struct Case {
        const char* name;
        std::uint32_t held;
        float turn_factor;
        float step;
    };
    const Case cases[] = {
        {"walking", INPUT_WALK, 1.0f, 0.18f},
        {"running", 0, 1.0f, 0.35f},
        {"running at twice the factor", 0, 2.0f, 0.70f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remove_actors();
        GoActor& actor = mover();
        actor.attack_facing = 0.0f;
        actor.facing = 2.5f;
        actor.turn_factor = c.turn_factor;
        actor.control_input.move_flag = 1;
        actor.control_input.held = c.held;
        actor_motion_step(actor);
        EXPECT_NEAR(actor.attack_facing, c.step, 1e-3f);
    }
}

// Face mode 0 wants the facing itself, the hero's too; mode 3 the fixed angle; modes 1 and 2 the
// face target, an actor's position copied into the point.
TEST_F(ActorMotionTest, FaceModesChooseTheHeadingTheAttackFacingTurnsTo)
{
    // The hero is set as g_player for the face-mode checks.
    GoActor& hero = mover({0.0f, 0.0f, 0.0f}, ACTOR_CAST_HERO);
    g_player = &hero;
    // A non-zero camera heading shows that mode 0 ignores it: the attack facing goes to the
    // facing, 0.1.
    g_camera_heading = 1.0f;
    hero.facing = 0.1f;
    actor_motion_step(hero);
    EXPECT_NEAR(hero.attack_facing, 0.1f, 1e-3f);

    // The other actor stands 3 along +z, at heading π/2. Starting 0.05 short, the attack facing
    // reaches it within one turn step.
    GoActor& other = mover({0.0f, 0.0f, 3.0f});
    hero.face_mode = ACTOR_FACE_ACTOR;
    hero.face_target_actor = ObjHandle<GoActor>(&other);
    hero.attack_facing = std::numbers::pi_v<float> / 2.0f - 0.05f;
    actor_motion_step(hero);
    EXPECT_NEAR(hero.attack_facing, std::numbers::pi_v<float> / 2.0f, 1e-3f);
    // Element 1 of the point holds the target's z (_43), which matches the x/z layout of the
    // turn-target points.
    EXPECT_EQ(hero.face_target_point[1], other.world._43);

    hero.face_mode = ACTOR_FACE_ANGLE;
    // 0.1 is under one turn step, so the fixed angle is reached in one step.
    hero.fixed_face_angle = hero.attack_facing - 0.1f;
    actor_motion_step(hero);
    EXPECT_NEAR(hero.attack_facing, hero.fixed_face_angle, 1e-3f);
    // The camera heading is a global, so it is reset for later tests.
    g_camera_heading = 0.0f;
}

// ---- The achievement spot ----------------------------------------------------------------------------

TEST_F(ActorMotionTest, Cast86UnlocksItsAchievementOnlyInsideTheSpot)
{
    // Stats are stored in a temporary folder through the seam and reset before each case.
    TempFolder store;
    seam_set_store_folder(store.host("store"));
    // ASSERT ends the test here if the init fails.
    ASSERT_TRUE(SteamAPI_Init());
    struct Case {
        const char* name;
        std::int32_t scene;
        D3DXVECTOR3 safe;
        bool unlocks;
    };
    const Case cases[] = {
        {"inside scene 36's spot", 36, {33.5f, 0.0f, -21.5f}, true},
        {"beside it", 36, {34.5f, 0.0f, -21.5f}, false},
        {"inside scene 46's spot", 46, {-13.5f, 0.0f, 28.5f}, true},
        {"the first spot in the other scene", 46, {33.5f, 0.0f, -21.5f}, false},
    };
    GoActor& actor = mover({0.0f, 0.0f, 0.0f}, 86);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset so that an unlock in one case doesn't show in the next.
        ASSERT_TRUE(SteamUserStats()->ResetAllStats(true));
        g_play_state.scene_id = c.scene;
        // The check reads last_safe_position, not the current position. One unit off in x already
        // misses, and scene 46 does not accept scene 36's point.
        actor.last_safe_position = c.safe;
        actor_motion_step(actor);
        bool achieved = false;
        EXPECT_TRUE(SteamUserStats()->GetAchievement(achv_name(ACHV_LEGACY_PERVERT), &achieved));
        EXPECT_EQ(achieved, c.unlocks);
    }
    // The shutdown and the cleared store folder keep later tests off this folder.
    SteamAPI_Shutdown();
    seam_set_store_folder("");
}

// ---- The passive update ------------------------------------------------------------------------------

TEST_F(ActorMotionTest, APersonStaysPutWithWanderMode1OrWithoutTheWanderFlag)
{
    // Each case gives the actor waypoints and a speed factor, so a patrol could run; the check is
    // that wander mode 1, or a missing wander flag, keeps the timer at 0 and the actor still.
    struct Case {
        const char* name;
        std::int32_t wander_mode;
        bool wanders_flag;
    };
    const Case cases[] = {{"wander mode 1", 1, true}, {"no wander flag", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remove_actors();
        GoActor& actor = mover();
        actor.waypoints[0] = D3DXVECTOR3(-3.0f, 0.0f, -3.0f);
        actor.waypoints[1] = D3DXVECTOR3(3.0f, 0.0f, 3.0f);
        actor.turn_target_speed_factor = 1.0f;
        actor.wander_mode = c.wander_mode;
        // Clears only the wander flag and keeps the cast's other flags.
        if (!c.wanders_flag) actor.cast_flags &= ~ACTOR_CAST_WANDERS;
        const D3DXVECTOR3 at = actor_position(actor);
        // Passive update and physics together, one tick each.
        for (int i = 0; i < 400; ++i) {
            actor_update_passive(actor);
            actor_physics_step(actor);
        }
        EXPECT_EQ(actor.wander_timer, 0);
        EXPECT_EQ(actor.control_input.move_flag, 0);
        const D3DXVECTOR3 moved = actor_position(actor) - at;
        EXPECT_LT(D3DXVec3Length(&moved), 1e-3f);
    }
}

// A patrol rests and walks in halves of 90-217 ticks; a walking half heads for a point between
// the two waypoints at the speed factor x 0.035 and ends on arrival.
TEST_F(ActorMotionTest, APatrolAlternatesRestingAndWalkingBetweenItsWaypoints)
{
    // Starting at toggle 1 with the timer at 0, the first update begins a new half.
    GoActor& actor = mover();
    actor.waypoints[0] = D3DXVECTOR3(-4.0f, 0.0f, 1.0f);
    actor.waypoints[1] = D3DXVECTOR3(4.0f, 0.0f, 3.0f);
    actor.turn_target_speed_factor = 2.0f;
    actor.wander_toggle = 1;
    actor.wander_timer = 0;
    int resting_halves = 0;
    int walking_halves = 0;
    // A half ends when the toggle changes. Halves last at most 217 ticks, so 3000 ticks leave room
    // for well over three walking and three resting halves.
    for (int tick = 0; tick < 3000; ++tick) {
        const std::int32_t toggle = actor.wander_toggle;
        actor_update_passive(actor);
        actor_physics_step(actor);
        // An unchanged toggle means the half continues; during a resting half the move flag must
        // stay 0.
        if (actor.wander_toggle == toggle) {
            if (actor.wander_toggle == 0) {
                EXPECT_EQ(actor.control_input.move_flag, 0);
            }
            continue;
        }
        // A new timer in 90 to 217 is drawn at each change.
        EXPECT_GE(actor.wander_timer, 90);
        EXPECT_LE(actor.wander_timer, 217);
        if (actor.wander_toggle == 1) {
            ++walking_halves;
            const D3DXVECTOR3& t = actor.wander_target;
            EXPECT_TRUE(t.x >= -4.0f && t.x < 4.0f && t.z >= 1.0f && t.z < 3.0f);
        } else {
            ++resting_halves;
        }
    }
    // At least three of each shows that the two kinds of half alternate repeatedly.
    EXPECT_GE(walking_halves, 3);
    EXPECT_GE(resting_halves, 3);

    // Mid-walk: heading for the target at its pace.
    actor.wander_toggle = 1;
    // A target 2 along +z sets facing π/2, and walk_speed becomes 2 × 0.035 = 0.07.
    actor.wander_target = actor_position(actor) + D3DXVECTOR3(0.0f, 0.0f, 2.0f);
    actor.wander_timer = 50;
    actor_update_passive(actor);
    EXPECT_FLOAT_EQ(actor.walk_speed, 2.0f * 0.035f);
    EXPECT_NEAR(actor.facing, std::numbers::pi_v<float> / 2.0f, 1e-5f);
    EXPECT_EQ(actor.control_input.move_flag, 1);
}

// The people's update runs the patrol: a person walks toward its points and rests between.
TEST_F(ActorMotionTest, APatrollingPersonWalksInThePeoplesUpdate)
{
    // actor_kind01_update moves the actor by itself, with no separate physics call.
    GoActor& actor = mover();
    actor.kind = ACTOR_KIND_DEFAULT;
    actor.waypoints[0] = D3DXVECTOR3(-5.0f, 0.0f, 6.0f);
    actor.waypoints[1] = D3DXVECTOR3(-4.0f, 0.0f, 7.0f);
    actor.turn_target_speed_factor = 1.0f;
    actor.wander_toggle = 0; // the first half walks
    const D3DXVECTOR3 start = actor_position(actor);
    float farthest = 0.0f;
    for (int tick = 0; tick < 400; ++tick) {
        // Records the farthest distance from the start the actor ever reached.
        actor_kind01_update(actor);
        const D3DXVECTOR3 moved = actor_position(actor) - start;
        farthest = std::max(farthest, D3DXVec3Length(&moved));
    }
    // The waypoints lie about 7.8 from the origin, so passing 5 shows it walked toward them. The
    // final box is the waypoint square padded by 0.5.
    EXPECT_GT(farthest, 5.0f);
    const D3DXVECTOR3 at = actor_position(actor);
    EXPECT_TRUE(at.x >= -5.5f && at.x <= -3.5f && at.z >= 5.5f && at.z <= 7.5f);
}

TEST_F(ActorMotionTest, TheHoverBobClimbsTowardTheHoverHeightAndBobsTheSprite)
{
    struct Case {
        const char* name;
        float above_wanted;
        bool with_target;
        float moved;
    };
    const Case cases[] = {
        {"far above sinks", 1.0f, true, -0.016f},
        {"far below climbs faster", -1.0f, true, 0.016f * 2.1f},
        {"within the slack stays", 0.3f, true, 0.0f},
        {"without a walk target stays", 1.0f, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remove_actors();
        GoActor& actor = mover();
        actor.flying = 1;
        actor.hover_height = 1.0f;
        actor.hover_phase = 0.5f;
        actor.turn_target_a_radius_sq = c.with_target ? 1.0f : 0.0f;
        // The wanted height is hover height above the ground, plus the foot offset.
        const float wanted = actor.hover_height + actor.ground_height + actor.foot_offset;
        actor.world._42 = wanted + c.above_wanted;
        actor_hover_bob(actor);
        // Only the change made by this one call is measured.
        EXPECT_NEAR(actor.world._42 - (wanted + c.above_wanted), c.moved, 1e-6f);
        EXPECT_FLOAT_EQ(actor.draw_height_offset, std::sin(0.5f) * 0.15f);
        // Each call advances the phase by 0.065, and the draw offset takes sin of the phase before
        // that advance, times 0.15.
        EXPECT_FLOAT_EQ(actor.hover_phase, 0.5f + 0.065f);
    }
}

// ---- The death fade ------------------------------------------------------------------------------------

class ActorDeathFadeTest : public ActorMotionTest {
protected:
    // Sizes the effect list to all ids. Only ids 154 and 151 get an entry, a single emitter with
    // life 100.
    void SetUp() override
    {
        ActorMotionTest::SetUp();
        // assign replaces any entries left by earlier tests.
        g_effect_list.assign(EFFECT_ID_COUNT, {});
        EftEmitter lasting;
        lasting.state.life = 100;
        for (int id : {154, 151})
            eft_fixture_put(id, eft_fixture_single(lasting));
    }
    // Objects are destroyed before the effect list is freed, and both happen before the base
    // TearDown.
    void TearDown() override
    {
        obj_destroy_all();
        eft_free_list();
        ActorMotionTest::TearDown();
    }
};

// The first tick sets the counter to 1 and flash to 1.65, zeroes velocity and the move flag, and
// adds two effects. Cast 100 throws 5 ground decals and 10 item drops; cast 150 throws none.
TEST_F(ActorDeathFadeTest, TheFirstTickBurstsAndThrowsBloodAndDebrisExceptForBloodlessCasts)
{
    struct Case {
        std::int32_t cast;
        std::int32_t pools;
        std::int32_t debris;
    };
    // remove_actors runs before each case, so each case gets a fresh actor.
    for (const Case& c : {Case{k_person, 5, 10}, Case{150, 0, 0}}) {
        SCOPED_TRACE(c.cast);
        remove_actors();
        GoActor& actor = mover({1.0f, 0.0f, 1.0f}, c.cast);
        set_velocity(actor, D3DXVECTOR3(0.1f, 0.0f, 0.1f));
        actor.control_input.move_flag = 1;
        // Effects are counted relative to before, since earlier cases may have added some.
        const std::int32_t effects = g_pool_effect.count;
        actor_death_fade(actor);
        EXPECT_EQ(actor.defeat_counter, 1);
        EXPECT_FLOAT_EQ(actor.flash, 1.65f);
        EXPECT_EQ(velocity(actor).x, 0.0f);
        EXPECT_EQ(actor.control_input.move_flag, 0);
        EXPECT_EQ(g_pool_effect.count - effects, 2);
        EXPECT_EQ(g_goxx_live_count[GOXX_ITEM_DROP], c.debris);
        std::int32_t decals = 0;
        // Ground decals are counted by scanning every live GoXx for the decal role.
        for (std::int32_t i = 0; i < g_pool_xx.count; ++i)
            decals += static_cast<GoXx*>(g_pool_xx.active[i])->role == GOXX_GROUND_DECAL;
        EXPECT_EQ(decals, c.pools);
    }
}

// Counters 2-42 fade the alpha from 243 down to 3; the tick that reaches 43 removes the person.
TEST_F(ActorDeathFadeTest, APersonFadesOverFortyOneTicksAndIsRemovedAtCounter43)
{
    // HP 0 starts the fade on the first update. From then on the alpha byte is 255 − 6 × counter:
    // counter 2 gives 243 and 42 gives 3.
    GoActor& actor = mover();
    actor.kind = ACTOR_KIND_DEFAULT;
    actor.status.hp = 0.0f;
    actor_kind01_update(actor);
    ASSERT_EQ(actor.defeat_counter, 1);
    // Up to counter 42 the actor keeps fading and is not yet marked dead.
    for (std::int32_t counter = 2; counter <= 42; ++counter) {
        actor_kind01_update(actor);
        ASSERT_EQ(actor.defeat_counter, counter);
        // The colour keeps white RGB under the fading alpha byte, and the float alpha is that byte
        // / 255.
        const std::uint32_t alpha = static_cast<std::uint32_t>(255 - 6 * counter);
        EXPECT_EQ(actor.colour, alpha << 24 | 0xFFFFFF);
        EXPECT_FLOAT_EQ(actor.alpha, static_cast<float>(alpha) / 255.0f);
        EXPECT_EQ(actor.flags & GO_FLAG_DEAD, 0);
    }
    EXPECT_EQ(actor.colour >> 24, 3u);
    actor_kind01_update(actor);
    // The update that would reach 43 sets the counter to 256 and marks the object dead.
    EXPECT_EQ(actor.defeat_counter, 256);
    EXPECT_NE(actor.flags & GO_FLAG_DEAD, 0);
}

} // namespace
