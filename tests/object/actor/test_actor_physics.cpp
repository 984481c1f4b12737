// The actor physics step on the physics world: falls, landings and fall actions, walls and
// ceilings, slopes, pits, flyers, the hero's guards, riding platforms, the floor's surface and
// tint, and the rest of the step.
#include "doubles/physics_world.h"

#include "game/g_game_flags.h"
#include "game/g_tick.h"
#include "gfx/ani_dat.h"
#include "lib/script_assembler.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/actor_local.h"
#include "object/go_script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t k_person = 100; // a cast without a row of the per-cast table
constexpr float k_foot = 0.5f;         // the test record's foot height 0.425 + 0.075
constexpr float k_radius = 0.45f;      // its body radius 0.5 x 0.9

// Actions 0-3 of the jump, with marks the tests read: action 0 shows mark 10 once stepped and
// action 1 mark 11; action 3 marks 2 and then, after a wait, 3. Standing and running take over
// from the jump; action 4 outranks it.
constexpr const char* k_jump_set =
    "images 20\n"
    "action 0 2\ncall FUNCID_MARK 10\nstand: call FUNCID_WAIT 9\nSCRIPT_OP_JUMP @stand\n"
    "action 1 2\ncall FUNCID_MARK 11\nrun: call FUNCID_WAIT 9\nSCRIPT_OP_JUMP @run\n"
    "action 2 1\nidle: call FUNCID_WAIT 9\nSCRIPT_OP_JUMP @idle\n"
    "action 3 2\ncall FUNCID_MARK 2\ncall FUNCID_WAIT 5\ncall FUNCID_MARK 3\n"
    "air: call FUNCID_WAIT 9\nSCRIPT_OP_JUMP @air\n"
    "action 4 3\nbusy: call FUNCID_WAIT 9\nSCRIPT_OP_JUMP @busy\n";
constexpr std::int32_t k_jump_set_number = 30;
constexpr std::int32_t k_action_idle = 2;
constexpr std::int32_t k_action_jump = 3;
constexpr std::int32_t k_action_busy = 4;

float feet(const GoActor& actor)
{
    return actor.world._42 - actor.foot_offset;
}

void lift_to(GoActor& actor, float y)
{
    actor.world._42 = y;
    actor.on_ground = 0;
}

class ActorPhysicsTest : public PhysicsWorldTest {
protected:
    void use_jump_set()
    {
        add_file({actor_test_set_path(k_jump_set_number), packed_build(sasm_assemble_or_throw(k_jump_set))});
        mount();
    }
    static GoActor& jumper(const D3DXVECTOR3& at)
    {
        return add_actor({.key = 400 + g_pool_actor.count,
                          .cast = k_person,
                          .position = at,
                          .script_set = k_jump_set_number});
    }
};

} // namespace

// ---- Falling and landing --------------------------------------------------------------------------

// A fall never steps more than 0.65 down and keeps no speed below -0.5 after gravity; in water the
// step's vertical speed stays within -0.05..0.1 whichever way the actor moves.
TEST_F(ActorPhysicsTest, FallsAndRisesStayWithinTheirLimits)
{
    struct Case {
        const char* what;
        bool submerged;
        float start_speed;
        float lowest_step_speed, highest_step_speed;
    };
    const Case cases[] = {
        {"a fall from 5 above", false, 0.0f, -0.65f, 0.0f},
        {"a fast fall", false, -0.5f, -0.65f, 0.0f},
        {"a submerged rise", true, 0.3f, -0.05f, 0.1f},
        {"a submerged fall", true, -0.4f, -0.05f, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoActor& actor = physics_actor(k_person, {0.0f, 0.0f, -2.0f});
        lift_to(actor, 5.0f + k_foot);
        actor.submerged = c.submerged;
        actor.vertical_speed = c.start_speed;
        for (int tick = 0; tick < 400 && !(actor.event_bits & ACTOR_EVENT_LANDED); ++tick) {
            const float before = actor.world._42;
            run_physics(actor);
            EXPECT_GE(actor.world._42 - before, -0.65f - 1e-6f);
            EXPECT_GE(velocity(actor).y, c.lowest_step_speed);
            EXPECT_LE(velocity(actor).y, c.highest_step_speed);
            EXPECT_GE(actor.vertical_speed, -0.5f);
        }
        EXPECT_TRUE(actor.event_bits & ACTOR_EVENT_LANDED);
        EXPECT_EQ(actor.on_ground, 1);
    }
}

// Standing still on flat ground holds the actor at ground + foot offset, on the ground.
TEST_F(ActorPhysicsTest, AStandingActorStaysPut)
{
    GoActor& actor = physics_actor(k_person, {1.0f, 0.0f, -2.0f});
    for (int tick = 0; tick < 600; ++tick) {
        run_physics(actor);
        ASSERT_NEAR(actor.world._42, k_foot, 1e-5f) << "tick " << tick;
        ASSERT_EQ(actor.on_ground, 1);
    }
    EXPECT_EQ(actor.world._41, 1.0f);
    EXPECT_EQ(actor.world._43, -2.0f);
}

// A landing sets the landed bit and ends the ride; in the jump action past its take-off, the move
// mode picks the landing: a walk stands, a run runs on at once, anything else plays the jump's
// landing to mark 3.
TEST_F(ActorPhysicsTest, ALandingEndsTheJumpByTheMoveMode)
{
    use_jump_set();
    struct Case {
        const char* what;
        std::int32_t action, jump_phase, move_mode;
        std::int32_t landed_action, mark, landed_phase;
    };
    const Case cases[] = {
        {"a walk", k_action_jump, 1, 1, 0, 0, 1},
        {"a run", k_action_jump, 2, 2, 1, 11, 2},
        {"in the air", k_action_jump, 1, 3, k_action_jump, 3, 3},
        {"standing", k_action_jump, 2, 0, k_action_jump, 3, 3},
        {"before take-off", k_action_jump, 0, 1, k_action_jump, 0, 0},
        {"another action", k_action_idle, 2, 1, k_action_idle, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoActor& actor = jumper({0.0f, 0.0f, -2.0f});
        actor.script.RequestAction(c.action, false);
        actor.jump_phase = c.jump_phase;
        actor.move_mode = c.move_mode;
        actor.carry_flag = 1;
        lift_to(actor, k_foot + 0.2f);
        run_physics(actor);
        EXPECT_EQ(actor.on_ground, 1);
        EXPECT_EQ(actor.event_bits, ACTOR_EVENT_LANDED);
        EXPECT_EQ(actor.carry_flag, 0);
        EXPECT_EQ(actor.script.current_action, c.landed_action);
        EXPECT_EQ(actor.script.mark, c.mark);
        EXPECT_EQ(actor.jump_phase, c.landed_phase);
    }
}

// More than 3.0 above the ground a fall starts the jump action held at mark 2 until the landing,
// unless the script jumped itself or a higher-priority action runs.
TEST_F(ActorPhysicsTest, AHighFallStartsTheFallAction)
{
    use_jump_set();
    struct Case {
        const char* what;
        float height;
        std::function<void(GoActor&)> prepare;
        bool falls;
    };
    const Case cases[] = {
        {"5 above", 5.0f, [](GoActor&) {}, true},
        {"2.5 above", 2.5f, [](GoActor&) {}, false},
        {"after a jump", 5.0f, [](GoActor& a) { a.script.switches[ANI_SWITCH_JUMPED] = 1; }, false},
        {"in a higher action", 5.0f, [](GoActor& a) { a.script.RequestAction(k_action_busy, false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoActor& actor = jumper({0.0f, 0.0f, -2.0f});
        c.prepare(actor);
        const std::int32_t action = actor.script.current_action;
        lift_to(actor, c.height + k_foot);
        run_physics(actor);
        EXPECT_EQ(actor.on_ground, 0);
        if (!c.falls) {
            EXPECT_EQ(actor.script.current_action, action);
            continue;
        }
        EXPECT_EQ(actor.script.current_action, k_action_jump);
        EXPECT_EQ(actor.script.mark, 2);
        EXPECT_EQ(actor.script.stop_mark, 3);
        EXPECT_EQ(actor.script.follow_up, k_action_jump);
        EXPECT_EQ(actor.jump_phase, 2);
        EXPECT_EQ(actor.move_mode, 3);
        // The landing of that fall plays the rest of the jump.
        run_physics(actor, 120);
        EXPECT_EQ(actor.on_ground, 1);
        EXPECT_EQ(actor.script.mark, 3);
        EXPECT_EQ(actor.jump_phase, 3);
    }
}

// ---- Walls, ceilings, slopes and pits -----------------------------------------------------------

// Walking into the wall stops the body at its radius from it, straight on or sliding along it;
// no step carries the body farther than its move and the two 1 % nudges.
TEST_F(ActorPhysicsTest, AWallStopsTheBodyAtItsRadius)
{
    const D3DXVECTOR3 walks[] = {{-0.1f, 0.0f, 0.0f}, {-0.1f, 0.0f, 0.05f}};
    for (const D3DXVECTOR3& walk : walks) {
        GoActor& actor = physics_actor(k_person, {-4.0f, 0.0f, 3.0f});
        for (int tick = 0; tick < 40; ++tick) {
            const D3DXVECTOR3 before = actor_position(actor);
            set_velocity(actor, walk);
            run_physics(actor);
            const D3DXVECTOR3 moved = actor_position(actor) - before;
            ASSERT_LE(D3DXVec3Length(&moved), 1.02f * D3DXVec3Length(&walk) + 1e-5f) << "tick " << tick;
        }
        EXPECT_NEAR(actor.world._41, PHYSICS_WALL_X + k_radius, 0.01f);
        EXPECT_GE(actor.world._41, PHYSICS_WALL_X + k_radius - 1e-3f);
        EXPECT_GT(actor.world._43, walk.z > 0.0f ? 4.5f : 2.9f);
    }
}

// A rise that brings the head within 1.05 radii of the ceiling loses both vertical speeds; out
// from under it, or with the probe off, it keeps them.
TEST_F(ActorPhysicsTest, ARiseUnderTheCeilingStops)
{
    struct Case {
        const char* what;
        float x, z;
        std::uint32_t flags;
        bool stopped;
    };
    const Case cases[] = {
        {"under the ceiling", 4.0f, 4.0f, 0, true},
        {"in the open", 0.0f, -2.0f, 0, false},
        {"without the ceiling probe", 4.0f, 4.0f, ACTOR_CAST_NO_CEILING_PROBE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoActor& actor = physics_actor(k_person, {c.x, 0.0f, c.z});
        actor.cast_flags |= c.flags;
        lift_to(actor, PHYSICS_CEILING_Y - k_radius);
        actor.vertical_speed = actor.previous_vertical_speed = 0.05f;
        run_physics(actor);
        EXPECT_EQ(actor.previous_vertical_speed, c.stopped ? 0.0f : 0.05f);
        EXPECT_FLOAT_EQ(actor.vertical_speed, (c.stopped ? 0.0f : 0.05f) - ACTOR_GRAVITY);
    }
}

// Without collision the actor walks through the wall and is lifted to its ground height.
TEST_F(ActorPhysicsTest, NoCollisionWalksThroughTheWall)
{
    GoActor& actor = physics_actor(k_person, {-4.0f, 0.0f, 3.0f});
    actor.cast_flags |= ACTOR_CAST_NO_COLLISION;
    actor.world._42 = -1.0f;
    run_physics(actor);
    EXPECT_GE(actor.world._42, 0.0f);
    for (int tick = 0; tick < 40; ++tick) {
        set_velocity(actor, {-0.1f, 0.0f, 0.0f});
        run_physics(actor);
    }
    EXPECT_NEAR(actor.world._41, -8.0f, 1e-4f);
    EXPECT_NEAR(actor.world._42, k_foot, 1e-4f);
    EXPECT_EQ(actor.on_ground, 1);
}

// A speed that would carry the actor past every finite point, or a sweep's sums past every finite
// number (a damaged table's huge movement values), leaves it where it stood and at rest, with
// collision or without, where it would have carried it on to infinity and NaN.
TEST_F(ActorPhysicsTest, ARunawaySpeedLeavesTheActorWhereItStood)
{
    for (const float speed : {std::numeric_limits<float>::infinity(), 3.0e38f})
        for (const bool through : {false, true}) {
            SCOPED_TRACE(testing::Message() << speed << (through ? " without collision" : " with collision"));
            GoActor& actor = physics_actor(k_person, {1.0f, 0.0f, -2.0f});
            if (through) actor.cast_flags |= ACTOR_CAST_NO_COLLISION;
            run_physics(actor);
            const D3DXVECTOR3 stood = matrix_position(actor.world);
            for (int tick = 0; tick < 3; ++tick) {
                set_velocity(actor, {speed, 0.0f, -speed});
                run_physics(actor);
            }
            EXPECT_EQ(matrix_position(actor.world), stood);
            EXPECT_EQ(velocity(actor), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        }
}

// The slippery slope pushes an actor standing on it down the slope, by 0.02 a tick of its
// turned-down normal; the no-slide flag spares it, and the hero only while it also wears the
// no-sliding accessory.
TEST_F(ActorPhysicsTest, TheSlipperySlopePushesDownItsSlope)
{
    struct Case {
        const char* what;
        std::int32_t cast;
        std::uint32_t flags, accessories;
        bool pushed;
    };
    const Case cases[] = {
        {"a person", k_person, 0, 0, true},
        {"a person with the no-slide flag", k_person, ACTOR_CAST_NO_SLIDE, 0, false},
        {"the hero", ACTOR_CAST_HERO, 0, 0, true},
        {"the hero with the flag alone", ACTOR_CAST_HERO, ACTOR_CAST_NO_SLIDE, 0, true},
        {"the hero with the accessory alone", ACTOR_CAST_HERO, 0, 0x4000, true},
        {"the hero with both", ACTOR_CAST_HERO, ACTOR_CAST_NO_SLIDE, 0x4000, false},
    };
    // The slope rises 2 over 4 along +x: its normal (-1, 2, 0) / sqrt(5), turned down.
    const float s = 1.0f / std::sqrt(5.0f);
    const D3DXVECTOR3 push(-0.02f * s, 0.02f * (-2.0f * s + (1.0f + 2.0f * s) * 0.1f), 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_play_state.equip_bonus.accessory_bits = c.accessories;
        GoActor& actor = physics_actor(c.cast, {-4.0f, 1.0f, -5.0f}, c.cast == ACTOR_CAST_HERO);
        ASSERT_FLOAT_EQ(actor.ground_height, 1.0f);
        actor.cast_flags |= c.flags;
        run_physics(actor);
        const D3DXVECTOR3 expected = c.pushed ? push : D3DXVECTOR3();
        EXPECT_NEAR(actor.push_velocity.x, expected.x, 1e-6f);
        EXPECT_NEAR(actor.push_velocity.y, expected.y, 1e-6f);
        EXPECT_NEAR(actor.push_velocity.z, 0.0f, 1e-6f);
    }
}

// Walking off the floor's edge into the pit falls onto the pit's floor.
TEST_F(ActorPhysicsTest, AWalkIntoThePitLandsOnItsFloor)
{
    GoActor& actor = physics_actor(k_person, {0.0f, 0.0f, -7.0f});
    for (int tick = 0; tick < 120; ++tick) {
        set_velocity(actor, {0.0f, 0.0f, tick < 20 ? -0.1f : 0.0f});
        run_physics(actor);
    }
    EXPECT_EQ(actor.ground_height, PHYSICS_PIT_FLOOR);
    EXPECT_EQ(actor.on_ground, 1);
    EXPECT_NEAR(feet(actor), PHYSICS_PIT_FLOOR, 0.01f);
}

// A flyer's rise decays by a tenth a tick; it neither falls nor leaves the ground state while the
// probe finds a floor below it.
TEST_F(ActorPhysicsTest, AFlyerHoldsItsHeightAndStaysOnGround)
{
    GoActor& actor = physics_actor(k_person, {0.0f, 0.0f, -2.0f});
    actor.flying = 1;
    lift_to(actor, 3.0f);
    actor.vertical_speed = 0.2f;
    run_physics(actor);
    EXPECT_FLOAT_EQ(actor.vertical_speed, 0.18f);
    EXPECT_EQ(actor.on_ground, 1);
    actor.vertical_speed = actor.previous_vertical_speed = 0.0f;
    const float height = actor.world._42;
    run_physics(actor, 60);
    EXPECT_EQ(actor.world._42, height);
    EXPECT_EQ(actor.on_ground, 1);
}

// ---- The hero ---------------------------------------------------------------------------------------

// Walking past the floor's open edge returns the hero to its last safe x and z; during an event
// it walks on.
TEST_F(ActorPhysicsTest, TheHeroIsKeptOnTheFloorOutsideEvents)
{
    for (const bool event : {false, true}) {
        SCOPED_TRACE(event ? "in an event" : "outside events");
        g_event_lock_count[EVENT_LOCK_EVENT_NO_AI] = event ? 1 : 0;
        GoActor& hero = physics_actor(ACTOR_CAST_HERO, {7.0f, 0.0f, 0.0f}, true);
        for (int tick = 0; tick < 40; ++tick) {
            set_velocity(hero, {0.1f, 0.0f, 0.0f});
            run_physics(hero);
        }
        if (event) {
            EXPECT_GT(hero.world._41, 10.0f);
        } else {
            EXPECT_EQ(hero.world._41, hero.last_safe_position.x);
            EXPECT_EQ(hero.world._43, hero.last_safe_position.z);
            EXPECT_LT(hero.world._41, PHYSICS_FLOOR_HALF + 0.2f);
        }
    }
}

// A hero placed where the probe finds no floor keeps its place: the placement is its safe point.
TEST_F(ActorPhysicsTest, AHeroPlacedBeyondTheEdgeStaysWhereItWasPlaced)
{
    const D3DXVECTOR3 beyond(PHYSICS_FLOOR_HALF + 2.0f, 0.0f, 0.0f);
    GoActor& hero = physics_actor(ACTOR_CAST_HERO, beyond, true);
    const D3DXVECTOR3 placed = actor_position(hero);
    run_physics(hero, 60);
    EXPECT_EQ(hero.world._41, placed.x);
    EXPECT_EQ(hero.world._43, placed.z);
    EXPECT_NEAR(hero.world._42, placed.y, 1e-5f);
}

// A hero in the air over nothing, at its last safe x and z (the point where a jump left the
// floor), bounces: it takes the whole safe position, its horizontal velocity turns back while
// the counter is 1-2 and stops from 3 on, and the counter ends at 21.
TEST_F(ActorPhysicsTest, TheHeroBouncesBackFromTheEdge)
{
    GoActor& hero = physics_actor(ACTOR_CAST_HERO, {7.0f, 0.0f, 0.0f}, true);
    const D3DXVECTOR3 safe(9.0f, 6.0f, 0.0f);
    hero.last_safe_position = safe;
    matrix_set_position(hero.world, safe + D3DXVECTOR3(0.0f, 0.5f, 0.0f));
    hero.on_ground = 0;
    const D3DXVECTOR3 walk(0.1f, 0.0f, 0.05f);
    for (int tick = 1; tick <= 21; ++tick) {
        SCOPED_TRACE(tick);
        // Still over nothing at 21, a hero at its safe x and z would bounce again at once.
        if (tick == 21) hero.last_safe_position.x += 1.0f;
        set_velocity(hero, walk);
        run_physics(hero);
        if (tick == 1) {
            EXPECT_EQ(actor_position(hero), safe);
        }
        EXPECT_EQ(hero.fall_guard_counter, tick <= 20 ? tick : 0);
        const float turn = tick <= 2 ? -1.0f : 0.0f;
        EXPECT_EQ(velocity(hero).x, turn * walk.x);
        EXPECT_EQ(velocity(hero).z, turn * walk.z);
        EXPECT_EQ(hero.world._41, hero.last_safe_position.x);
        EXPECT_EQ(hero.world._43, safe.z);
        EXPECT_EQ(hero.on_ground, 0);
    }
}

// Outside a boss battle a hero in the air rises at most 0.344264 a step and no more than 5.2
// above its last safe height; in a battle neither limit holds.
TEST_F(ActorPhysicsTest, TheHerosRiseIsLimitedOutsideBattles)
{
    // The step of a rise at speed v from rest in the air: half of 0.5 (v + 4.905 v |v|), and 1 %
    // more for each of the wall sweep's two nudges, which turn about the vertical.
    const auto rise = [](float v) { return 1.02f * 0.5f * 0.5f * (v + 0.5f * 9.81f * v * v); };
    struct Case {
        const char* what;
        float start, speed;
        bool battle;
        float end;
    };
    const Case cases[] = {
        {"a fast rise", 1.0f, 1.0f, false, 1.0f + 0.344264f},
        {"a fast rise in a battle", 1.0f, 1.0f, true, 1.0f + rise(1.0f)},
        {"a slow rise", 1.0f, 0.1f, false, 1.0f + rise(0.1f)},
        {"high above the safe point", 5.68f, 0.1f, false, k_foot + 5.2f},
        {"high in a battle", 5.68f, 0.1f, true, 5.68f + rise(0.1f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        play_flag(GF_BATTLE) = c.battle;
        GoActor& hero = physics_actor(ACTOR_CAST_HERO, {0.0f, 0.0f, -2.0f}, true);
        hero.last_safe_position = actor_position(hero);
        lift_to(hero, c.start);
        hero.vertical_speed = c.speed;
        run_physics(hero);
        EXPECT_NEAR(hero.world._42, c.end, 1e-5f);
    }
}

// ---- Riding ----------------------------------------------------------------------------------------

// A rider's feet stay on the platform's top while it rises and sinks.
TEST_F(ActorPhysicsTest, ARiderStaysOnAMovingPlatform)
{
    GoActor& rider = physics_actor(k_person, {0.5f, PHYSICS_PLATFORM_AT.y, 4.5f});
    ASSERT_FLOAT_EQ(rider.ground_height, PHYSICS_PLATFORM_AT.y);
    const D3DXVECTOR3 high = PHYSICS_PLATFORM_AT + D3DXVECTOR3(0.0f, 3.0f, 0.0f);
    for (const D3DXVECTOR3& target : {high, PHYSICS_PLATFORM_AT}) {
        platform().SetMoveTarget(target, 0.0f, 0.05f);
        ride(rider, 1);
        for (int tick = 0; tick < 50; ++tick) {
            ride(rider, 1);
            ASSERT_NEAR(feet(rider), platform().world._42, 0.05f) << "tick " << tick;
            ASSERT_EQ(rider.on_ground, 1);
        }
    }
}

// A rider off the centre of a spinning platform turns with it about the platform's centre.
TEST_F(ActorPhysicsTest, ARiderTurnsWithASpinningPlatform)
{
    GoActor& rider = physics_actor(k_person, {1.0f, PHYSICS_PLATFORM_AT.y, 4.0f});
    const D3DXVECTOR3 local = actor_position(rider) - PHYSICS_PLATFORM_AT;
    platform().spin_speeds = D3DXVECTOR3(0.0f, 2.0f, 0.0f);
    for (int tick = 1; tick <= 90; ++tick) {
        ride(rider, 1);
        D3DXVECTOR3 carried;
        D3DXVec3TransformCoord(&carried, &local, &platform().combined);
        ASSERT_NEAR(rider.world._41, carried.x, 0.05f) << "tick " << tick;
        ASSERT_NEAR(rider.world._43, carried.z, 0.05f) << "tick " << tick;
    }
    EXPECT_NEAR(rider.world._41, -1.0f, 0.05f);
    EXPECT_NEAR(rider.world._43, 4.0f, 0.05f);
}

// ---- The floor ---------------------------------------------------------------------------------------

// The floor's surface byte is the standing surface within 1.6 of the floor (above 14 it reads 0);
// farther up only the probe's surface takes it.
TEST_F(ActorPhysicsTest, TheFloorGivesItsSurfaceWithinReach)
{
    struct Case {
        std::uint8_t byte, surface;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {10, 10}, {14, 14}, {15, 0}};
    std::vector<QcoTriangle> tiles;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::vector<QcoTriangle> tile = physics_level(4.0f * float(i), 0.0f, 0.0f, 1.0f);
        qco_set_surface(tile, cases[i].byte);
        tiles.insert(tiles.end(), tile.begin(), tile.end());
    }
    const PhysicsMesh world[] = {{"tiles", tiles}};
    place_collision(world);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(int(cases[i].byte));
        for (const float height : {0.0f, 3.0f}) {
            GoActor& actor = physics_actor(k_person, {4.0f * float(i), 0.0f, 0.0f});
            lift_to(actor, height + k_foot);
            actor.standing_surface = 7;
            run_physics(actor);
            EXPECT_EQ(actor.probe_surface, cases[i].surface);
            EXPECT_EQ(actor.standing_surface, height == 0.0f ? cases[i].surface : 7);
        }
    }
}

// The floor's tint is its corner colours (R5G6B5 around 0x8410) interpolated at the point under
// the actor and truncated toward zero; the writer's default triangle (surface 0, the neutral
// colour) and a floor without set A give none.
TEST_F(ActorPhysicsTest, TheFloorsCornerColoursGiveTheTint)
{
    struct Case {
        const char* what;
        std::uint16_t a, b, c;
        float x, z; // within the triangle a (0, 0, 0), b (0, 0, 4), c (4, 0, 0)
        std::vector<int> tint;
    };
    const Case cases[] = {
        {"the writer's default", 0x8410, 0x8410, 0x8410, 1.0f, 1.0f, {0, 0, 0}},
        {"white", 0xFFFF, 0xFFFF, 0xFFFF, 1.0f, 1.0f, {120, 124, 120}},
        {"black", 0x0000, 0x0000, 0x0000, 1.0f, 1.0f, {-128, -128, -128}},
        // u 0.25 toward b, v 0.325 toward c: -128 + 0.25 x 248 + 0.325 x 128 = -24.4 for red.
        {"mixed", 0x0000, 0xFFFF, 0x8410, 1.3f, 1.0f, {-24, -23, -24}},
    };
    std::vector<PhysicsMesh> meshes;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const float x0 = 10.0f * float(i);
        QcoTriangle triangle{{x0, 0.0f, 0.0f}, {x0, 0.0f, 4.0f}, {x0 + 4.0f, 0.0f, 0.0f}};
        if (c.a != QCO_NEUTRAL_COLOUR || c.b != QCO_NEUTRAL_COLOUR)
            qco_put_colours(triangle.attributes, c.a, c.b, c.c);
        meshes.push_back({"tint" + std::to_string(i), {triangle}});
    }
    // Set C alone under this one: set A lies far away.
    meshes.push_back(
        {"plain", physics_level(-10.0f, 0.0f, 0.0f, 2.0f), {}, physics_level(-10.0f, 0.0f, 50.0f, 1.0f)});
    qco_set_colours(meshes.back().triangles, 0xFFFF, 0xFFFF, 0xFFFF);
    place_collision(meshes);
    const auto tint = [](const GoActor& actor) {
        return std::vector<int>(std::begin(actor.floor_tint), std::end(actor.floor_tint));
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        GoActor& actor = physics_actor(k_person, {10.0f * float(i) + c.x, 0.0f, c.z});
        actor.standing_surface = 7;
        run_physics(actor);
        EXPECT_EQ(tint(actor), c.tint);
        EXPECT_EQ(actor.standing_surface, 0);
    }
    GoActor& plain = physics_actor(k_person, {-10.0f, 0.0f, 0.0f});
    plain.floor_tint[0] = plain.floor_tint[1] = plain.floor_tint[2] = 5;
    run_physics(plain);
    EXPECT_EQ(plain.on_ground, 1);
    EXPECT_EQ(tint(plain), (std::vector<int>{0, 0, 0}));
}

// ---- The rest of the step ----------------------------------------------------------------------------

// The flash fades by 0.075 a tick to 0; the camera height eases a 0.15 of the way to ground +
// foot offset; a colour blend advances; all in proportion to the step.
TEST_F(ActorPhysicsTest, FlashCameraHeightAndBlendsFollowTheStep)
{
    GoActor& actor = physics_actor(k_person, {0.0f, 0.0f, -2.0f});
    actor.flash = 0.2f;
    actor.camera_height = 0.0f;
    actor_set_color_blend_a(actor, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, 0.1f, 0);
    g_whole_tick = 0;
    g_frame_step = 0.5f;
    actor_physics_step(actor);
    EXPECT_FLOAT_EQ(actor.flash, 0.2f - 0.0375f);
    EXPECT_FLOAT_EQ(actor.camera_height, k_foot * 0.075f);
    EXPECT_FLOAT_EQ(actor.colour_blend_a.progress, 0.05f);
    run_physics(actor, 3);
    EXPECT_EQ(actor.flash, 0.0f);
}

// Event bits last a tick: a whole tick clears them, a fractional step keeps them, and the landed
// bit of the step is added either way.
TEST_F(ActorPhysicsTest, EventBitsLastUntilTheNextWholeTick)
{
    struct Case {
        const char* what;
        bool whole, lands;
        std::uint32_t bits;
    };
    constexpr std::uint32_t k_hit = ACTOR_EVENT_WAS_HIT | ACTOR_EVENT_HIT_BURST;
    const Case cases[] = {
        {"a whole tick", true, false, 0},
        {"a fractional step", false, false, k_hit},
        {"a landing on a whole tick", true, true, ACTOR_EVENT_LANDED},
        {"a landing on a fractional step", false, true, k_hit | ACTOR_EVENT_LANDED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoActor& actor = physics_actor(k_person, {0.0f, 0.0f, -2.0f});
        if (c.lands) lift_to(actor, k_foot + 0.1f);
        actor.event_bits = k_hit;
        g_whole_tick = c.whole;
        g_frame_step = c.whole ? 1.0f : 0.5f;
        actor_physics_step(actor);
        EXPECT_EQ(actor.event_bits, c.bits);
    }
}

// The priority of the running action, 0 for an action its set lacks and for an unbound script.
TEST_F(ActorPhysicsTest, TheCurrentActionsPriority)
{
    use_jump_set();
    GoActor& actor = jumper({0.0f, 0.0f, -2.0f});
    actor.script.RequestAction(k_action_jump, false);
    EXPECT_EQ(actor_current_action_priority(actor.script), 2u);
    actor.script.current_action = 77;
    EXPECT_EQ(actor_current_action_priority(actor.script), 0u);
    const AniScript unbound{};
    EXPECT_EQ(actor_current_action_priority(unbound), 0u);
}

// With no swing the hero jumps again only once he falls, a little under two jumps' rise. Swings lift
// him, the more the faster they may follow each other, and a swing that keeps him from jumping
// longer lowers the rise.
TEST(ActorHighestRise, SwingsLiftTheTwoJumpsAsFastAsTheHandsAndTheScriptLetThem)
{
    constexpr float k_take_off = 0.25f;
    static constexpr AirPace k_pace{
        .gap = 8, .length = 16, .take_off = 3, .repeat = 7, .presses = 5, .window = 60};
    const auto with = [](auto change) {
        AirPace pace = k_pace;
        change(pace);
        return pace;
    };
    const float two_jumps = 2.0f * actor_jump_rise(k_take_off);
    const float unswung = actor_highest_rise(k_take_off, with([](AirPace& p) { p.presses = 0; }));
    EXPECT_LT(unswung, two_jumps);
    EXPECT_GT(unswung, two_jumps - 0.1f);
    const struct {
        const char* name;
        AirPace lower, higher;
    } cases[] = {
        {"no swing, five a second", with([](AirPace& p) { p.presses = 0; }), k_pace},
        {"a longer swing", with([](AirPace& p) { p.gap = 16, p.length = 24; }), k_pace},
        {"hands slower to press again", with([](AirPace& p) { p.repeat = 30; }), k_pace},
        {"a swing that holds off the air jump longer", with([](AirPace& p) { p.length = 60; }), k_pace},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(actor_highest_rise(k_take_off, c.lower) + 0.1f, actor_highest_rise(k_take_off, c.higher));
    }
}

// A swing high enough over the floor to start a fall gives way to it and the combo begins anew, so
// the swings lift a hero whose jump tops out under that height far more over his two jumps than one
// whose jump climbs past it.
TEST(ActorHighestRise, SwingsLiftLittleOnceAFallCutsThemShort)
{
    constexpr AirPace k_pace{.gap = 8, .length = 16, .take_off = 3, .repeat = 7, .presses = 5, .window = 60};
    const auto lifted = [&](float take_off) {
        return actor_highest_rise(take_off, k_pace) - 2.0f * actor_jump_rise(take_off);
    };
    ASSERT_LT(actor_jump_rise(0.25f), 3.0f);
    ASSERT_GT(actor_jump_rise(0.3f), 3.0f);
    EXPECT_GT(lifted(0.25f), lifted(0.3f) + 0.5f);
}
