// The behaviour toolkit on the physics world: noticing the hero, the surprise, the chase round the
// wall, ledges, the way home, the speed ramp, melee attacks and a world without a hero.
#include "doubles/physics_world.h"

#include "actor_cases.h"
#include "game/g_tick.h"
#include "gfx/go_effect.h"
#include "lib/script_assembler.h"
#include "object/actor/actor_local.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Cast given to every enemy that enemy() adds, so all of them read the same cast data.
constexpr std::int32_t k_enemy = 100;
// Half a turn, used as a facing that turns an enemy to look toward -x, as in the wall case of the
// noticing test.
constexpr float k_pi = std::numbers::pi_v<float>;

// Standing, hurt (4) and the surprise (315), each waiting on.
constexpr const char* k_enemy_set = "images 20\n"
                                    "action 0 1\nwalk: call FUNCID_WAIT 9\nSCRIPT_OP_JUMP @walk\n"
                                    "action 2 1\nidle: call FUNCID_WAIT 9\nSCRIPT_OP_JUMP @idle\n"
                                    "action 4 3\nhurt: call FUNCID_WAIT 9\nSCRIPT_OP_JUMP @hurt\n"
                                    "action 315 3\nshock: call FUNCID_WAIT 9\nSCRIPT_OP_JUMP @shock\n";
// Number under which SetUp files the assembled k_enemy_set and which enemy() names as its
// script_set; the two uses must agree or the enemies find no actions.
constexpr std::int32_t k_enemy_set_number = 32;

// Physics-world fixture with the enemy script set mounted; each test builds a hero and enemies
// with the helpers below and calls the AI steps one at a time.
class ActorAiTest : public PhysicsWorldTest {
protected:
    void SetUp() override
    {
        PhysicsWorldTest::SetUp();
        // The set is added before mount() so that the mount takes it in with the world's other
        // files.
        add_file(
            {actor_test_set_path(k_enemy_set_number), packed_build(sasm_assemble_or_throw(k_enemy_set))});
        mount();
        // A frame step of exactly 1 keeps the counters and speeds the tests check in whole ticks,
        // e.g. a walk step of 0.05 shows as a velocity x of 0.05.
        g_whole_tick = 1;
        g_frame_step = 1.0f;
        // Gives every effect id an empty entry before any test runs.
        g_effect_list.assign(EFFECT_ID_COUNT, {});
    }
    void TearDown() override
    {
        // Objects go first, then the effect list, then the physics world the objects stood in.
        obj_destroy_all();
        eft_free_list();
        PhysicsWorldTest::TearDown();
    }

    // An idle enemy standing at the point, facing the heading.
    static GoActor& enemy(const D3DXVECTOR3& at, float facing = 0.0f)
    {
        // The key grows with the pool count, so enemies added in one test get different keys.
        GoActor& actor = add_actor({.key = 400 + g_pool_actor.count,
                                    .cast = k_enemy,
                                    .position = at,
                                    .script_set = k_enemy_set_number});
        // Three physics ticks let the actor settle on the floor before its AI is reset.
        run_physics(actor, 3);
        actor_ai_reset(actor);
        actor.facing = facing;
        // Matching previous_state to state keeps the first awareness call from taking it as a
        // change of state, which would look the way home as
        // ABlockedWayHomeMakesThePositionTheNewHome shows.
        actor.ai.previous_state = actor.ai.state;
        // The walking tests read the 0.05 back as one step's speed at factor 1: a velocity x of
        // 0.05 and a walk_speed of 1.0 * 0.05.
        actor.ai.move_params = {0.1f, 0.05f, 1.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        return actor;
    }
    static GoActor& hero(const D3DXVECTOR3& at)
    {
        // Settled like an enemy and given 10 HP.
        GoActor& actor = physics_actor(ACTOR_CAST_HERO, at, true);
        run_physics(actor, 3);
        actor.status.hp = 10.0f;
        return actor;
    }
    // Keeps x and z and puts in the given height, so the hero can be moved without leaving the
    // height it settled at.
    static D3DXVECTOR3 level(const D3DXVECTOR3& at, float y) { return {at.x, y, at.z}; }
};

// ---- Noticing ------------------------------------------------------------------------------------------

// In front within 10 and 45 degrees, all round within 8, or when hit; never through a wall.
TEST_F(ActorAiTest, AnIdleEnemyNoticesTheHeroInFrontWithin10AllRoundWithin8OrWhenHit)
{
    struct Case {
        const char* name;
        D3DXVECTOR3 enemy_at;
        float facing;
        D3DXVECTOR3 hero_at;
        std::uint32_t event_bits;
        bool alerted;
    };
    // Facing 0 looks along +x. In the "60 degrees aside" case the hero is off by (4.5, 7.794):
    // sqrt(20.25 + 60.75) = 9 at atan(7.794 / 4.5) = 60 degrees, so it is within 10 but outside
    // the 45-degree cone, and beyond 8.
    const Case cases[] = {
        {"in front at 9", {-4.0f, 0.0f, -3.0f}, 0.0f, {5.0f, 0.0f, -3.0f}, 0, true},
        {"at 9, 60 degrees aside",
         {-3.0f, 0.0f, -3.0f},
         0.0f,
         {-3.0f + 4.5f, 0.0f, -3.0f + 7.794f},
         0,
         false},
        {"in front at 11", {-5.0f, 0.0f, -3.0f}, 0.0f, {6.0f, 0.0f, -3.0f}, 0, false},
        {"behind at 7", {4.0f, 0.0f, -3.0f}, 0.0f, {-3.0f, 0.0f, -3.0f}, 0, true},
        {"behind at 9", {5.0f, 0.0f, -3.0f}, 0.0f, {-4.0f, 0.0f, -3.0f}, 0, false},
        {"behind at 9 but hit", {5.0f, 0.0f, -3.0f}, 0.0f, {-4.0f, 0.0f, -3.0f}, ACTOR_EVENT_WAS_HIT, true},
        {"in front behind the wall", {-4.0f, 0.0f, 4.0f}, k_pi, {-7.5f, 0.0f, 4.0f}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only this case's hero and enemy may stand in the world, so the enemy can pick no other
        // target.
        remove_actors();
        hero(c.hero_at);
        GoActor& actor = enemy(c.enemy_at, c.facing);
        actor.event_bits = c.event_bits;
        actor_ai_awareness(actor);
        // 2 is the alerted state and 1 the idle one that enemy() leaves.
        EXPECT_EQ(actor.ai.state, c.alerted ? 2 : 1);
    }
}

// ---- The surprise ---------------------------------------------------------------------------------------

TEST_F(ActorAiTest, TheSurpriseFires31Or61TimesInAHundredAndNeverForTheUnsurprisable)
{
    struct Case {
        const char* name;
        std::uint32_t trigger;
        std::uint32_t cast_flags;
        // Counts out of the 10,000 tries below.
        int low, high; // of 10,000
    };
    // 31 and 61 in a hundred come to 3,100 and 6,100 in 10,000; the bounds leave 200 either side
    // for the random draws. The untargetable flag must hold it at exactly zero.
    const Case cases[] = {
        {"weak trigger", ACTOR_EVENT_SURPRISE_A, 0, 2900, 3300},
        {"strong trigger", ACTOR_EVENT_SURPRISE_B, 0, 5900, 6300},
        {"never surprised", ACTOR_EVENT_SURPRISE_B, ACTOR_CAST_UNTARGETABLE, 0, 0},
    };
    hero({0.0f, 0.0f, 2.0f});
    GoActor& actor = enemy({0.0f, 0.0f, 0.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        actor.cast_flags = c.cast_flags;
        int surprised = 0;
        for (int i = 0; i < 10000; ++i) {
            // Each try restarts from alert with no surprise pending, so every call is a fresh draw
            // and none is held up by an earlier surprise.
            actor.ai.state = actor.ai.previous_state = 2;
            actor.ai.surprised = 0;
            actor.event_bits = c.trigger;
            actor_ai_awareness(actor);
            surprised += actor.ai.state == ACTOR_AI_SURPRISED;
        }
        EXPECT_GE(surprised, c.low);
        EXPECT_LE(surprised, c.high);
    }
}

// The surprise turns on the hurt action 4 of k_enemy_set once the stand is over.
TEST_F(ActorAiTest, ASurprisedEnemyStands99TicksInItsSurpriseThenFights)
{
    hero({0.0f, 0.0f, 3.0f});
    GoActor& actor = enemy({0.0f, 0.0f, 0.0f});
    // With no cast flags the enemy is not untargetable, so the surprise can fire.
    actor.cast_flags = 0;
    actor.ai.state = actor.ai.previous_state = 2;
    actor.event_bits = ACTOR_EVENT_SURPRISE_A;
    // At about 31 in a hundred, 100 attempts almost surely give one surprise; the ASSERT stops the
    // test if none came.
    for (int attempt = 0; attempt < 100 && actor.ai.state != ACTOR_AI_SURPRISED; ++attempt)
        actor_ai_awareness(actor);
    ASSERT_EQ(actor.ai.state, ACTOR_AI_SURPRISED);
    EXPECT_EQ(actor.script.current_action, 315);
    EXPECT_EQ(actor.ai.surprise_mark, 1);
    // Cleared so that no new surprise can be drawn while the stand runs.
    actor.event_bits = 0;
    // The velocity is pushed each tick to show the stand zeroes it. Ticks 1 to 98 here plus the
    // one that fired make 99, and the call after them ends the stand.
    for (int tick = 1; tick < 99; ++tick) {
        set_velocity(actor, D3DXVECTOR3(0.1f, 0.0f, 0.1f));
        actor_ai_awareness(actor);
        ASSERT_EQ(actor.ai.state, ACTOR_AI_SURPRISED) << tick;
        EXPECT_EQ(actor.script.current_action, 315);
        EXPECT_EQ(velocity(actor).x, 0.0f);
    }
    actor_ai_awareness(actor);
    EXPECT_EQ(actor.ai.state, ACTOR_AI_ALERT);
    EXPECT_EQ(actor.script.current_action, 4);
    EXPECT_EQ(actor.ai.surprised, 0);
    EXPECT_EQ(actor.ai.surprise_mark, 0);
}

// ---- The chase ---------------------------------------------------------------------------------------

// The hero goes round the wall's end out of sight: the chaser keeps the corner where it was last
// seen and up to 4 points, and loses it on the fifth blocked look; a clear look starts afresh.
TEST_F(ActorAiTest, AChaseRoundTheWallFollowsUpTo4PointsThenGivesUp)
{
    // Hero and chaser both at x -4 and 5 apart, with a clear line; a height allowance of 10 keeps
    // height out of the way.
    GoActor& target = hero({-4.0f, 0.0f, 7.0f});
    GoActor& actor = enemy({-4.0f, 0.0f, 2.0f});
    const float h = 10.0f;
    EXPECT_TRUE(actor_ai_track_target(actor, target, h));
    EXPECT_EQ(actor.ai.remembered_count, 0u);
    const D3DXVECTOR3 corner = actor_position(target);
    // A clear look remembers the hero's spot as the corner, with no points counted yet.
    EXPECT_EQ(actor.ai.remembered_points[0], corner);

    // Moves the hero to (-7.5, 4), behind the wall's end, at its settled height.
    matrix_set_position(target.world, level({-7.5f, 0.0f, 4.0f}, target.world._42));
    for (std::uint32_t count = 1; count <= 4; ++count) {
        EXPECT_TRUE(actor_ai_track_target(actor, target, h));
        EXPECT_EQ(actor.ai.remembered_count, count);
    }
    EXPECT_EQ(actor.ai.remembered_points[0], corner);
    // The fifth blocked look gives up and drops every point.
    EXPECT_FALSE(actor_ai_track_target(actor, target, h));
    EXPECT_EQ(actor.ai.remembered_count, 0u);

    // Seen again from the chaser itself: the points are dropped.
    actor_ai_track_target(actor, target, h);
    // One blocked look again gives a single point to drop.
    ASSERT_EQ(actor.ai.remembered_count, 1u);
    // Back at (-4, 6), 4 from the chaser in a straight line.
    matrix_set_position(target.world, level({-4.0f, 0.0f, 6.0f}, target.world._42));
    EXPECT_TRUE(actor_ai_track_target(actor, target, h));
    EXPECT_EQ(actor.ai.remembered_count, 0u);
    // Too high above it to follow.
    target.world._42 += 1.0f;
    // Raised by 1 against an allowance of 0.5, the hero is too high to follow even when seen.
    EXPECT_FALSE(actor_ai_track_target(actor, target, 0.5f));
}

// The oldest corner, once reached, gives way to the next.
TEST_F(ActorAiTest, AReachedCornerIsDropped)
{
    GoActor& target = hero({-7.5f, 0.0f, 4.0f});
    GoActor& actor = enemy({-4.0f, 0.0f, 2.0f});
    // Two corners, the first 1 unit off the chaser so it counts as reached, the second at (-4,
    // 0.5, 9).
    actor.ai.remembered_count = 2;
    actor.ai.remembered_points[0] = actor_position(actor) + D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    actor.ai.remembered_points[1] = D3DXVECTOR3(-4.0f, 0.5f, 9.0f);
    EXPECT_TRUE(actor_ai_track_target(actor, target, 10.0f));
    EXPECT_EQ(actor.ai.remembered_count, 2u); // a new corner counted, the reached one dropped
    // The second corner has moved to the front.
    EXPECT_EQ(actor.ai.remembered_points[0], D3DXVECTOR3(-4.0f, 0.5f, 9.0f));
}

// ---- Walking ---------------------------------------------------------------------------------------------

TEST_F(ActorAiTest, AWalkerStopsAtALedgeOnlyOnProbeTicksAndUnlessItIgnoresLedges)
{
    struct Case {
        const char* name;
        D3DXVECTOR3 at;
        std::int32_t state_counter;
        std::uint32_t cast_flags;
        bool stops;
    };
    // The floor ends just past x 7.5, and facing 0 walks toward +x, off it. A state_counter of 3
    // falls between probes.
    const Case cases[] = {
        {"at the floor's edge", {7.5f, 0.0f, 0.0f}, 0, 0, true},
        {"at the edge between probes", {7.5f, 0.0f, 0.0f}, 3, 0, false},
        {"at the edge, ignoring ledges", {7.5f, 0.0f, 0.0f}, 0, ACTOR_CAST_IGNORES_LEDGES, false},
        {"mid-floor", {0.0f, 0.0f, 0.0f}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remove_actors();
        hero({-5.0f, 0.0f, -5.0f});
        GoActor& actor = enemy(c.at);
        actor.cast_flags = c.cast_flags;
        actor.ai.state_counter = c.state_counter;
        // walk_mode 1 means walking; a stop sets it to 0 along with the velocity.
        actor.ai.target_distance = 5.0f;
        actor.ai.walk_mode = 1;
        EXPECT_EQ(actor_ledge_ahead(actor, actor_position(actor)), c.stops);
        actor_walk_forward(actor, true, false);
        EXPECT_EQ(actor.ai.walk_mode, c.stops ? 0 : 1);
        // A walker that goes on gets the 0.05 of move_params at facing 0, all of it along x.
        EXPECT_FLOAT_EQ(velocity(actor).x, c.stops ? 0.0f : 0.05f);
    }
}

// The factor moves by the ramp toward the limit; the ramp itself follows the increase or decrease.
TEST_F(ActorAiTest, TheWalkFactorRampsTowardTheSpeedLimit)
{
    struct Case {
        const char* name;
        float limit;
        float speed;
        float ramp_after;
    };
    // From a factor of 1 and a ramp of 0.1: a limit of 0.5 gives 0.9, still above it, so the ramp
    // shrinks by 0.02 to 0.08; 0.95 is passed on the way to 0.9, so the ramp stays; 2.0 gives 1.1,
    // still below, so the ramp grows by 0.03; 1.05 is passed by 1.1. A limit of 0 leaves the
    // factor at 1.
    const Case cases[] = {
        {"no limit", 0.0f, 1.0f * 0.05f, 0.1f},
        {"limit below, still above after the ramp", 0.5f, 0.9f * 0.05f, 0.1f - 0.02f},
        {"limit below, reached", 0.95f, 0.9f * 0.05f, 0.1f},
        {"limit above, still below", 2.0f, 1.1f * 0.05f, 0.1f + 0.03f},
        {"limit above, passed", 1.05f, 1.1f * 0.05f, 0.1f},
    };
    hero({-5.0f, 0.0f, -5.0f});
    GoActor& actor = enemy({0.0f, 0.0f, 0.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ramp and its two steps are set again before each case, because the previous case
        // changed them.
        actor.ai.move_params.speed_trim = 0.1f;
        actor.ai.move_params.trim_down = 0.02f;
        actor.ai.move_params.trim_up = 0.03f;
        actor.ai.speed_limit = c.limit;
        actor_walk_forward(actor, true, false);
        EXPECT_FLOAT_EQ(actor.walk_speed, c.speed);
        EXPECT_FLOAT_EQ(actor.move_speed, c.speed);
        EXPECT_FLOAT_EQ(actor.ai.move_params.speed_trim, c.ramp_after);
    }
}

// ---- States and the way home
// -------------------------------------------------------------------------------

TEST_F(ActorAiTest, TheAlertLockKeepsAnEnemyFromAlerting)
{
    GoActor& actor = enemy({0.0f, 0.0f, 0.0f});
    // While the lock is up, the call leaves both the state and the cooldown as they were.
    actor.ai.alert_lock = 5;
    actor.ai.cooldown = 7;
    actor_ai_set_alert(actor);
    EXPECT_EQ(actor.ai.state, ACTOR_AI_IDLE);
    EXPECT_EQ(actor.ai.cooldown, 7);
    actor.ai.alert_lock = 0;
    actor_ai_set_alert(actor);
    EXPECT_EQ(actor.ai.state, ACTOR_AI_ALERT);
    // Going alert zeroes the cooldown.
    EXPECT_EQ(actor.ai.cooldown, 0);
}

// A change of state looks twice the way home along set A: blocked, here becomes home and the alert
// lock is quartered.
TEST_F(ActorAiTest, ABlockedWayHomeMakesThePositionTheNewHome)
{
    struct Case {
        const char* name;
        D3DXVECTOR3 home;
        bool blocked;
    };
    // The enemy stands at (-4, 4). The clear home lies 2 toward +x; the blocked one lies 3 toward
    // -x, past the wall at x -7.5 that hid the hero.
    const Case cases[] = {
        {"clear", {-2.0f, 0.5f, 4.0f}, false},
        {"behind the wall", {-7.0f, 0.5f, 4.0f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remove_actors();
        GoActor& actor = enemy({-4.0f, 0.0f, 4.0f});
        actor.home_point = c.home;
        actor.ai.alert_lock = 40;
        // enemy() left previous_state at idle, so this awareness call sees a change of state.
        actor.ai.state = ACTOR_AI_ALERT;
        actor_ai_awareness(actor);
        const D3DXVECTOR3 home = c.blocked ? actor_position(actor) : c.home;
        EXPECT_EQ(actor.home_point, home);
        EXPECT_EQ(actor.ai.ai_home, home);
        // Blocked: 40 / 4 = 10, less the tick's 1 gives 9; clear: 40 - 1 = 39.
        EXPECT_EQ(actor.ai.alert_lock, c.blocked ? 9 : 39); // quartered, then the tick's count
        EXPECT_EQ(actor.ai.previous_state, 2);
    }
}

TEST_F(ActorAiTest, ResetKeepsTheParentAndTheSpawnedFlagAndWandersRoundTheOrigin)
{
    // Added first, so the enemy's key is smaller.
    GoActor& parent = enemy({1.0f, 0.0f, 1.0f});
    GoActor& actor = enemy({0.0f, 0.0f, 0.0f});
    actor.ai.parent = ObjHandle<GoActor>(&parent);
    actor.ai.spawned = 1;
    actor.ai.state = 5;
    actor.ai.tick_counter = 9;
    actor.cast_flags = 0;
    // -1 shows the reset puts the active ticks back to 0.
    actor.attack.active_ticks = -1;
    actor_ai_reset(actor);
    EXPECT_EQ(actor.ai.parent.get(), &parent);
    EXPECT_EQ(actor.ai.spawned, 1);
    EXPECT_EQ(actor.ai.state, ACTOR_AI_IDLE);
    EXPECT_EQ(actor.ai.tick_counter, 0);
    EXPECT_EQ(actor.attack.active_ticks, 0);
    EXPECT_EQ(actor.ai.ai_home, actor.home_point);
    // With cast_flags 0 before the reset, the reset leaves exactly ACTOR_CAST_WANDERS.
    EXPECT_EQ(actor.cast_flags, ACTOR_CAST_WANDERS);
    // An enemy reset at the origin gets the waypoints (-3, -3) and (3, 3), 3 either side of it in
    // x and z.
    EXPECT_EQ((std::vector<float>{actor.waypoints[0].x, actor.waypoints[0].z, actor.waypoints[1].x,
                                  actor.waypoints[1].z}),
              (std::vector<float>{-3.0f, -3.0f, 3.0f, 3.0f}));
    EXPECT_EQ(actor.turn_target_speed_factor, 0.0f);
}

// ---- Attacks and jumps
// --------------------------------------------------------------------------------------

TEST_F(ActorAiTest, AStartedAttackIsAnEnemyAttackOfTwoTicksWithANewId)
{
    GoActor& actor = enemy({0.0f, 0.0f, 0.0f});
    // Takes one id from the counter that the actors share, so the attack's id must be the next
    // one.
    const std::uint32_t before = go_next_object_id(GO_CLASS_ACTOR);
    // The 3.7 comes back as a hold of 3; the 0.8 becomes the shape's radius, and the last three
    // are the orbit's height, radius and angle.
    actor_start_attack(actor, 1, 3.7f, 0.5f, 1.5f, 0.8f, 0.6f, 1.1f, 0.25f);
    const AttackDesc& attack = actor.attack;
    EXPECT_EQ(actor.attack_id, before + 1);
    EXPECT_EQ(attack.shape.attack_id, actor.attack_id);
    EXPECT_EQ(attack.active_ticks, 2);
    EXPECT_EQ(attack.shape.class_bits, ATTACK_ENEMY_CLASS);
    EXPECT_EQ(attack.shape.hold, 3);
    EXPECT_EQ(attack.shape.radius, 0.8f);
    EXPECT_EQ(attack.strength, 1);
    EXPECT_EQ(attack.attack_bonus, 0.5f);
    EXPECT_EQ(attack.attack_factor, 1.5f);
    EXPECT_EQ(attack.element, ATTACK_ELEMENT_NONE);
    EXPECT_EQ(attack.ailments, 0);
    EXPECT_EQ((std::vector<float>{attack.orbit_height, attack.orbit_radius, attack.orbit_angle}),
              (std::vector<float>{0.6f, 1.1f, 0.25f}));
}

// The jump is the script's take-off with the step that raises dust; only from the ground.
TEST_F(ActorAiTest, AJumpTakesOffFromTheGroundAtTheGivenOrTheCastsSpeed)
{
    GoActor& actor = enemy({0.0f, 0.0f, 0.0f});
    const float y = actor.world._42;
    actor_jump(actor, 0.0f);
    // A take-off speed of 0 picks the cast's jump_speed, and the first step of the rise is applied
    // at once.
    EXPECT_EQ(actor.vertical_speed, actor.jump_speed);
    EXPECT_FLOAT_EQ(actor.world._42, y + actor.jump_speed);
    EXPECT_EQ(actor.on_ground, 0);
    EXPECT_EQ(actor.script.switches[ANI_SWITCH_JUMPED], 1);
    EXPECT_EQ(actor.walk_flags & ACTOR_WALK_STEPPED, ACTOR_WALK_STEPPED);
    // In the air the call does nothing, so the speed stays the cast's.
    actor_jump(actor, 0.5f);
    EXPECT_EQ(actor.vertical_speed, actor.jump_speed);
    actor.on_ground = 1;
    actor_jump(actor, 0.5f);
    // Back on the ground, the given speed of 0.5 is used instead of the cast's.
    EXPECT_EQ(actor.vertical_speed, 0.5f);
}

// ---- Without a hero
// ------------------------------------------------------------------------------------------

TEST_F(ActorAiTest, WithoutAHeroEveryOperationRunsWithoutATarget)
{
    GoActor& actor = enemy({0.0f, 0.0f, 0.0f});
    // No hero was added, so there is no player to target.
    ASSERT_EQ(g_player, nullptr);
    actor.flying = 1;
    actor.ai.hover_params.hover_height = 1.0f;
    actor.ai.hover_params.rise_speed = 0.1f;
    // A marker vector that a call would change if it aimed at a target.
    actor.ai.target_vector = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
    for (std::int32_t state : {1, 2, 3}) {
        SCOPED_TRACE(state);
        actor.ai.state = state;
        // With surprised already set, state 3's stand is over, so awareness passes it back to
        // alert (2); the hit and surprise bits below must not alert the idle state 1.
        actor.ai.surprised = state == ACTOR_AI_SURPRISED ? 1 : 0; // its stand is over
        actor.event_bits = ACTOR_EVENT_WAS_HIT | ACTOR_EVENT_SURPRISE_B;
        const std::int32_t ticks = actor.ai.tick_counter;
        actor_ai_awareness(actor);
        EXPECT_EQ(actor.ai.tick_counter, ticks + 1);
        EXPECT_EQ(actor.ai.target_vector, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(actor.ai.state, state == 3 ? 2 : state);
    }
    const float y = actor.world._42;
    actor.ai.state = ACTOR_AI_ALERT;
    actor_ai_hover(actor);
    // Hovering rises by its rise speed of 0.1 toward the hover height above its own ground.
    EXPECT_FLOAT_EQ(actor.world._42, y + 0.1f); // toward its own ground + 1
    actor_ai_idle(actor);
    // Each move command must run without a target.
    for (std::int32_t command : {1, 2, 16, 32, 1024, 2048})
        actor_ai_apply_move(command, actor);
    actor_apply_walk_mode(actor);
    EXPECT_EQ(actor_ai_target(actor), nullptr);
}

} // namespace
