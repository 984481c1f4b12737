// Body push-out on the physics world: actors against actors by their sides, solid map meshes and
// the bosses (their logging stand-ins), one contact a tick.
#include "doubles/boss_doubles.h"
#include "doubles/physics_world.h"
#include "doubles/play_flags_scope.h"

#include "game/g_play_state.h"
#include "game/g_tick.h"
#include "object/boss/go_boss5_local.h"
#include "object/boss/go_boss7_local.h"
#include "object/boss/go_boss8_local.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

constexpr std::int32_t k_person = 100;
constexpr float k_least = 0.025f;
constexpr std::int32_t k_action_down = 9;

class ActorPushOutTest : public PhysicsWorldTest {
protected:
    void TearDown() override
    {
        g_boss_log.clear();
        PhysicsWorldTest::TearDown();
    }

    // An actor standing at (x, 0, z) of the side its spawn type gives, its body where it stands.
    static GoActor& body(float x, float z, std::int32_t spawn_type = ACTOR_SPAWN_NEUTRAL,
                         std::int32_t cast = k_person)
    {
        GoActor& actor = add_actor({.key = 300 + g_pool_actor.count,
                                    .cast = cast,
                                    .position = {x, 0.0f, z},
                                    .spawn_type = spawn_type});
        actor.hit_shape.centre = {x, actor.hit_shape_height, z};
        return actor;
    }

    // A solid shape of radius 0.5 at (x, 0.6, z).
    static HitShape solid_at(float x, float z, std::uint32_t class_bits = HIT_OBJECT | HIT_ACTIVE)
    {
        HitShape shape{};
        shape.class_bits = class_bits;
        shape.radius = 0.5f;
        shape.centre = {x, 0.6f, z};
        return shape;
    }

    // The push-out of a whole tick: the hit-once gate of the tick before has run out.
    static void push_out(GoActor& actor)
    {
        combat_tick_hit_once_list(actor);
        actor_resolve_body_collisions(actor);
    }

    static void expect_bump(const GoActor& actor, float x, float z)
    {
        EXPECT_NEAR(actor.bump_velocity.x, x, 1e-6f);
        EXPECT_NEAR(actor.bump_velocity.z, z, 1e-6f);
    }
};

} // namespace

// Still bodies in contact still drift apart: each bump is at least 0.025, the actor away from the
// other and the other away from it, and both know they were bumped. A moving actor bumps by 0.7 of
// its speed.
TEST_F(ActorPushOutTest, TwoActorsInContactSeparate)
{
    for (const float speed : {0.0f, 0.1f}) {
        SCOPED_TRACE(speed);
        reset_world();
        GoActor& a = body(0.0f, 0.0f);
        GoActor& b = body(0.5f, 0.0f);
        a.move_speed = speed;
        push_out(a);
        const float m = std::max(0.7f * speed, k_least);
        expect_bump(a, -m, 0.0f);
        expect_bump(b, m, 0.0f);
        EXPECT_TRUE(a.event_bits & ACTOR_EVENT_BUMPED);
        EXPECT_TRUE(b.event_bits & ACTOR_EVENT_BUMPED);
        push_out(a);
        expect_bump(a, -2.0f * m, 0.0f); // once a tick
    }
}

// A downed actor is never bumped and never bumped back, whoever's step it is.
TEST_F(ActorPushOutTest, ADownedActorIsNeitherBumpedNorBumps)
{
    GoActor& downed = body(0.0f, 0.0f);
    GoActor& other = body(0.0f, 0.5f);
    downed.script.current_action = k_action_down;
    push_out(other);
    push_out(downed);
    expect_bump(downed, 0.0f, 0.0f);
    expect_bump(other, 0.0f, 2.0f * k_least);
}

// The hero's side never shoves an enemy: in either actor's step only the friend moves, away from
// the enemy.
TEST_F(ActorPushOutTest, OnlyTheFriendMovesAgainstAnEnemy)
{
    for (const bool friends_step : {true, false}) {
        SCOPED_TRACE(friends_step ? "the friend's step" : "the enemy's step");
        reset_world();
        GoActor& friend_ = body(0.0f, 0.0f, ACTOR_SPAWN_FRIEND);
        GoActor& enemy = body(-0.5f, 0.0f, ACTOR_SPAWN_ENEMY);
        push_out(friends_step ? friend_ : enemy);
        expect_bump(friend_, k_least, 0.0f);
        expect_bump(enemy, 0.0f, 0.0f);
    }
}

// Against an active ally an ordinary actor is not pushed back, while the ally itself shoves only
// active allies; an ally whose flag is clear counts as ordinary.
TEST_F(ActorPushOutTest, ActiveAlliesByTheirFlags)
{
    const PlayFlagsScope kept_flags;
    for (const std::int32_t flag : {0, 1}) {
        SCOPED_TRACE(flag);
        reset_world();
        GoActor& person = body(0.0f, 0.0f);
        GoActor& ally = body(0.5f, 0.0f);
        g_ally_actors[1] = &ally;
        play_flag(GF_ALLY_FOLLOWS + 1) = flag;
        push_out(person);
        expect_bump(person, flag ? 0.0f : -k_least, 0.0f);
        expect_bump(ally, k_least, 0.0f);
        push_out(ally);
        expect_bump(person, flag ? 0.0f : -2.0f * k_least, 0.0f);
        g_ally_actors[1] = nullptr;
    }
}

// An actor touching two bodies at once is bumped by the first in the list only.
TEST_F(ActorPushOutTest, OnlyTheFirstOfTwoContactsBumps)
{
    GoActor& left = body(-0.5f, 0.0f);
    GoActor& middle = body(0.0f, 0.0f);
    GoActor& right = body(0.5f, 0.0f);
    push_out(middle);
    expect_bump(middle, k_least, 0.0f);
    expect_bump(left, -k_least, 0.0f);
    expect_bump(right, 0.0f, 0.0f);
}

// The cast flag spares its actor the push-back of casts 86, 107 and 144 only.
TEST_F(ActorPushOutTest, TheCastFlagIgnoresTheBumpOfThreeCasts)
{
    for (const std::int32_t cast : {86, 107, 144, 87}) {
        SCOPED_TRACE(cast);
        reset_world();
        GoActor& actor = body(0.0f, 0.0f);
        body(0.5f, 0.0f, ACTOR_SPAWN_NEUTRAL, cast);
        actor.cast_flags |= ACTOR_CAST_IGNORES_BUMP;
        push_out(actor);
        expect_bump(actor, cast == 87 ? -k_least : 0.0f, 0.0f);
    }
}

// A solid mesh stops the push at once and bumps by 1.05 of the move speed, its direction from the
// 256-step table; a shape that is not active, or whose class the actor's mask leaves out, is not
// there.
TEST_F(ActorPushOutTest, SolidMeshesStopThePushAndBumpAway)
{
    struct Case {
        const char* name;
        std::uint32_t class_bits;
        bool bumps;
    };
    const Case cases[] = {
        {"an active object", HIT_OBJECT | HIT_ACTIVE, true},
        {"not active", HIT_OBJECT, false},
        {"outside the mask", 0x40 | HIT_ACTIVE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_world();
        GoActor& actor = body(0.0f, 0.0f);
        actor.move_speed = 0.1f;
        actor.push_velocity = {0.3f, 0.1f, -0.2f};
        platform().hit_shape = solid_at(0.0f, 0.5f, c.class_bits);
        push_out(actor);
        const float m = 1.05f * 0.1f;
        const int step = math_heading_index(std::atan2(0.5f, 0.0f));
        expect_bump(actor, c.bumps ? -m * math_table_cos(step) : 0.0f,
                    c.bumps ? -m * math_table_sin(step) : 0.0f);
        EXPECT_EQ(actor.push_velocity,
                  c.bumps ? D3DXVECTOR3(0.0f, 0.1f, 0.0f) : D3DXVECTOR3(0.3f, 0.1f, -0.2f));
    }
}

// The push-out reads the meshes' bodies from a list kept between changes: a body that comes on
// after an earlier push-out counts from then on, and a killed mesh's body no longer counts.
TEST_F(ActorPushOutTest, AMeshBodyCountsFromWhenItComesOnUntilTheMeshIsKilled)
{
    GoActor& actor = body(0.0f, 0.0f);
    actor.move_speed = 0.1f;
    push_out(actor);
    expect_bump(actor, 0.0f, 0.0f);

    platform().SetHitShape(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 0, 0.5f, 0.0f);
    platform().hit_shape.centre = {0.0f, 0.6f, 0.5f};
    push_out(actor);
    const float m = 1.05f * 0.1f;
    const int step = math_heading_index(std::atan2(0.5f, 0.0f));
    expect_bump(actor, -m * math_table_cos(step), -m * math_table_sin(step));

    go_kill(platform());
    actor.bump_velocity = {};
    push_out(actor);
    expect_bump(actor, 0.0f, 0.0f);
}

// The bosses' bodies: GoBoss5's once for each occupied part slot (the gate lets one through),
// GoBoss7's three bodies' chains and not its own shape, GoBoss8's only while it is solid.
TEST_F(ActorPushOutTest, BossesPushByTheirParts)
{
    struct Case {
        const char* name;
        std::uint8_t boss;
        int slots_or_solid;
        bool bumps;
    };
    const Case cases[] = {
        {"boss 1's body", GO_CLASS_BOSS1, 0, true},       {"boss 5 without parts", GO_CLASS_BOSS5, 0, false},
        {"boss 5 with two", GO_CLASS_BOSS5, 2, true},     {"boss 5 with four", GO_CLASS_BOSS5, 4, true},
        {"boss 7's side chain", GO_CLASS_BOSS7, 1, true}, {"boss 7's body alone", GO_CLASS_BOSS7, 0, false},
        {"boss 8 not solid", GO_CLASS_BOSS8, 0, false},   {"boss 8 solid", GO_CLASS_BOSS8, 1, true},
    };
    HitShape side_shape{}; // body 2's chain
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_world();
        GoActor& actor = body(0.0f, 0.0f);
        GoBoss* boss = boss_make_logging(c.boss);
        ASSERT_NE(boss, nullptr);
        boss->hit_shape = solid_at(-0.5f, 0.0f);
        if (c.boss == GO_CLASS_BOSS5) {
            auto& five = static_cast<GoBoss5&>(*boss);
            for (int i = 0; i < c.slots_or_solid; ++i) {
                GoXx* part = obj_create<GoXx>(g_pool_xx);
                goxx_set_subtype(*part, GOXX_HIT_CHAIN);
                five.part_slots[i] = ObjHandle<GoXx>(part);
            }
        } else if (c.boss == GO_CLASS_BOSS7) {
            auto& seven = static_cast<GoBoss7&>(*boss);
            side_shape = solid_at(-0.5f, 0.0f, c.slots_or_solid ? HIT_OBJECT | HIT_ACTIVE : 0);
            seven.bodies[2]->shapes.first = &side_shape;
            seven.bodies[2]->shapes.count = 1;
        } else if (c.boss == GO_CLASS_BOSS8) {
            static_cast<GoBoss8&>(*boss).solid = c.slots_or_solid;
        }
        push_out(actor);
        const int step = math_heading_index(std::atan2(0.0f, -0.5f)); // the table's step toward the boss
        expect_bump(actor, c.bumps ? -k_least * math_table_cos(step) : 0.0f,
                    c.bumps ? -k_least * math_table_sin(step) : 0.0f);
    }
}

// The updates push out after physics on whole ticks: the hero and two people in a row are bumped
// apart, the hero by its own update too.
TEST_F(ActorPushOutTest, TheUpdatesPushOutOnWholeTicks)
{
    GoActor& hero = add_actor({.key = ACTOR_KEY_PLAYER,
                               .cast = ACTOR_CAST_HERO,
                               .position = {-0.5f, 0.0f, 0.0f},
                               .player = true,
                               .spawn_type = ACTOR_SPAWN_FRIEND});
    hero.kind = ACTOR_KIND_PLAYER;
    GoActor& a = body(0.0f, 0.0f);
    GoActor& b = body(0.5f, 0.0f);
    g_whole_tick = 1;
    g_frame_step = 1.0f;
    a.Update();
    b.Update();
    const float hero_bumped_by_a = hero.bump_velocity.x;
    hero.Update();
    EXPECT_LT(a.bump_velocity.x, 0.0f);
    EXPECT_GT(b.bump_velocity.x, 0.0f);
    EXPECT_LT(hero_bumped_by_a, 0.0f);
    // Its control lets the bump decay first (x 1 - 5 x 0.135) before its own push-out adds to it.
    EXPECT_LT(hero.bump_velocity.x, hero_bumped_by_a * (1.0f - 5.0f * 0.135f)) << "and by its own step";
    EXPECT_TRUE(hero.event_bits & ACTOR_EVENT_BUMPED);

    g_whole_tick = 0;
    const D3DXVECTOR3 before = b.bump_velocity;
    b.Update();
    EXPECT_EQ(b.bump_velocity, before) << "not on a fractional step";
    g_whole_tick = 1;
}
