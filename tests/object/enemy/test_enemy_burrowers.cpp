// The burrowers on the bench: kind 23's charge, its smoothed fall, the flags and shadow its
// animation sets; kind 24's cycle under the floor and up, its hop and stuck drop, the class and
// shadow its poses set, its two shots and the child it releases when felled by the third magic.
// A think is called by itself where a case rests on its inputs; whole ticks run where the case is
// the enemy in the world.
#include "doubles/enemy_world.h"

#include "gfx/effect_fixture.h"
#include "object/enemy/enemy_local.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr std::uint32_t k_kind23_hidden = 0x2080040;
constexpr std::int32_t k_rise = 300, k_peek = 301, k_sink = 302;
constexpr std::int32_t k_spit_effect = 190;

// Kind 24's poses: the peek sinks from frame 7 to 0 (mark 1 on the way) and holds there, the rise
// climbs from frame 3 (mark 1) to 7 and ends, the sink holds frame 0.
const char* const k_burrower_script = R"(action 300 1
call FUNCID_SET_ANIM 0 3
call FUNCID_MARK 1
call FUNCID_WAIT 3
call FUNCID_SET_ANIM 0 7
call FUNCID_MARK 0
call FUNCID_WAIT 3
action 301 1
call FUNCID_SET_ANIM 0 7
call FUNCID_WAIT 3
call FUNCID_SET_ANIM 0 3
call FUNCID_MARK 1
call FUNCID_WAIT 3
call FUNCID_SET_ANIM 0 0
call FUNCID_MARK 0
loop: call FUNCID_WAIT 9
SCRIPT_OP_JUMP @loop
action 302 1
call FUNCID_SET_ANIM 0 0
loop: call FUNCID_WAIT 9
SCRIPT_OP_JUMP @loop
)";

class EnemyBurrowerTest : public EnemyWorldTest {
protected:
    void SetUp() override
    {
        EnemyWorldTest::SetUp();
        if (HasFatalFailure()) return;
        use_script(k_burrower_script);
        // A body effect that lasts, so each shot lives on.
        EftEmitter lasting;
        lasting.state.life = 100000;
        eft_fixture_put(k_spit_effect, eft_fixture_single(lasting));
    }

    static void think(GoActor& enemy) { enemy_kind(enemy.kind).think(enemy); }
    static bool hittable(const GoActor& enemy) { return (enemy.hit_shape.class_bits & HIT_ACTIVE) != 0; }

    // An alert enemy of the kind on the ground at the point, started by its first think, the hero
    // at `hero`; every think case sets the target vector itself.
    GoActor& fighter(std::int32_t kind, const D3DXVECTOR3& at,
                     const D3DXVECTOR3& hero = {15.0f, 0.0f, -15.0f})
    {
        hero_pose({.position = hero});
        GoActor& enemy = add_enemy(kind, at);
        run(3);
        EXPECT_TRUE(enemy.on_ground);
        actor_ai_set_alert(enemy);
        return enemy;
    }
    // The target straight along +z at the distance.
    static void target_at(GoActor& enemy, float distance)
    {
        enemy.ai.target_vector = D3DXVECTOR3(0.0f, 0.0f, distance);
        enemy.ai.target_distance = distance;
    }
    // Under the floor with its own timer running.
    static void underground(GoActor& enemy, std::int32_t timer = 50)
    {
        enemy_set_move(enemy, ACTOR_CMD_HOLD, timer);
    }
};

// ---- Kind 23 -----------------------------------------------------------------------------------------

// Within 4.5 with the cooldown out, a new move is a charge along its facing, snapped at the
// target; otherwise it stands. It never gives up, and never asks for an attack of its own.
TEST_F(EnemyBurrowerTest, Kind23ChargesANearTargetFacingItAtOnce)
{
    GoActor& enemy = fighter(23, {0.0f, 0.0f, 4.0f});
    const struct {
        float distance;
        std::int32_t cooldown;
        bool charges;
    } cases[] = {{4.4f, 0, true}, {4.6f, 0, false}, {4.0f, 5, false}, {20.0f, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        actor_ai_set_alert(enemy);
        enemy.facing = k_pi;
        enemy.ai.turn_delay = 3;
        enemy.ai.cooldown = c.cooldown;
        target_at(enemy, c.distance);
        think(enemy);
        EXPECT_EQ(enemy.ai.state, ACTOR_AI_ALERT);
        EXPECT_NE(action(enemy), ACTOR_ACTION_ATTACK);
        if (!c.charges) {
            EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_STOP);
            EXPECT_FLOAT_EQ(enemy.facing, k_pi);
            continue;
        }
        EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_RUN);
        EXPECT_EQ(enemy.ai.command_timer, 90);
        EXPECT_GE(enemy.ai.cooldown, 90);
        EXPECT_LT(enemy.ai.cooldown, 150);
        EXPECT_EQ(enemy.ai.target_mode, ACTOR_AIM_AHEAD);
        EXPECT_NEAR(enemy.facing, k_pi / 2.0f, 1e-5f);
    }
}

// While a move runs, each think in the air takes the mean of its vertical speed and the last one.
TEST_F(EnemyBurrowerTest, Kind23SmoothsItsVerticalSpeedInTheAir)
{
    GoActor& enemy = fighter(23, {0.0f, 0.0f, 4.0f});
    target_at(enemy, 10.0f);
    enemy_set_move(enemy, ACTOR_CMD_RUN, 90);
    enemy.on_ground = 0;
    const float speeds[][2] = {{-0.2f, -0.2f}, {-0.4f, -0.3f}, {-0.5f, -0.4f}};
    for (const auto& [before, after] : speeds) {
        enemy.vertical_speed = before;
        think(enemy);
        EXPECT_FLOAT_EQ(enemy.vertical_speed, after) << before;
    }
    enemy.on_ground = 1;
    enemy.vertical_speed = 0.0f;
    think(enemy);
    enemy.on_ground = 0;
    enemy.vertical_speed = -0.2f;
    think(enemy);
    EXPECT_FLOAT_EQ(enemy.vertical_speed, -0.1f) << "the last speed is taken on the ground too";
}

// Its body in the floor (mark low bits 2) or faded below half, it is neutral, unpushed and never
// surprised, unless the hero plays the action that finds it there.
TEST_F(EnemyBurrowerTest, Kind23IsNeutralWhileItsBodyIsInTheFloor)
{
    GoActor& enemy = fighter(23, {0.0f, 0.0f, 4.0f});
    const struct {
        std::int32_t mark;
        std::int32_t hero_action;
        float alpha;
        bool neutral;
    } cases[] = {
        {2, 0, 1.0f, true},
        {0x0A, 0, 1.0f, true},
        {2, PLAYER_ACTION_PLUNGE, 1.0f, false},
        {3, 0, 1.0f, false},
        {0, 0, 0.4f, true},
        {0, 0, 0.5f, false},
        {2, PLAYER_ACTION_PLUNGE, 0.4f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mark << " " << c.hero_action << " " << c.alpha);
        enemy.script.mark = c.mark;
        hero().script.current_action = c.hero_action;
        enemy.alpha = c.alpha;
        enemy_set_move(enemy, ACTOR_CMD_STOP, 10);
        think(enemy);
        EXPECT_EQ(enemy.cast_flags & k_kind23_hidden, c.neutral ? k_kind23_hidden : 0u);
    }
}

// The shadow follows the animation's mark and frame: shrinking as it sinks, growing as it rises.
TEST_F(EnemyBurrowerTest, Kind23ShadowFollowsTheMarkAndFrame)
{
    GoActor& enemy = fighter(23, {0.0f, 0.0f, 4.0f});
    const struct {
        std::int32_t mark, frame;
        float shadow;
    } cases[] = {
        {0x20, 3, 0.1f},   {0x28, 3, 0.1f},   {0x08, 0, 1.025f}, {0x08, 7, 0.125f},
        {0x18, 7, 0.125f}, {0x10, 0, 0.125f}, {0x10, 7, 1.025f}, {0x00, 3, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mark << " frame " << c.frame);
        enemy.script.mark = c.mark;
        enemy.script.frame = c.frame;
        enemy_set_move(enemy, ACTOR_CMD_STOP, 10);
        think(enemy);
        EXPECT_NEAR(enemy.shadow_size, c.shadow, 1e-6f);
    }
    enemy.ai.state = ACTOR_AI_SURPRISED;
    enemy.script.mark = 0;
    think(enemy);
    EXPECT_NEAR(enemy.shadow_size, 0.1f, 1e-6f) << "surprised, it is all in the floor";
}

// ---- Kind 24 -----------------------------------------------------------------------------------------

// In whole ticks near the hero: it peeks, rises, bites, sinks under the floor (unseen and
// unhittable), travels there and surfaces on the ground when its own timer runs out.
TEST_F(EnemyBurrowerTest, Kind24RisesBitesSinksTravelsAndSurfaces)
{
    hero_pose({.position = {0.0f, 0.0f, 7.0f}});
    GoActor& enemy = add_enemy(24, {0.0f, 0.0f, 4.0f});
    enum Stage { peeking, rising, biting, under, surfaced };
    Stage stage = peeking;
    int under_ticks = 0;
    for (int tick = 0; tick < 5000 && stage != surfaced; ++tick) {
        run();
        const std::int32_t shown = action(enemy);
        switch (stage) {
        case peeking:
            if (shown == k_rise) stage = rising;
            break;
        case rising:
            if (shown == ACTOR_ACTION_ATTACK) stage = biting;
            break;
        case biting:
            // It goes under in this think; its next shows it under the floor.
            if (enemy.ai.move_command == ACTOR_CMD_HOLD) stage = under;
            break;
        case under:
            if (enemy.ai.move_command == ACTOR_CMD_HOLD) {
                ++under_ticks;
                ASSERT_EQ(shown, k_sink);
                ASSERT_EQ(enemy.alpha, 0.0f);
                ASSERT_FALSE(hittable(enemy));
                break;
            }
            stage = surfaced;
            EXPECT_EQ(shown, k_peek);
            EXPECT_TRUE(enemy.on_ground);
            break;
        case surfaced:
            break;
        }
    }
    ASSERT_EQ(stage, surfaced);
    EXPECT_GE(under_ticks, 59);
    EXPECT_LT(under_ticks, 180);
    run();
    EXPECT_TRUE(hittable(enemy));
    EXPECT_EQ(enemy.alpha, 1.0f);
}

// Under the floor it heads for the hero (its ring offset not yet drawn) and hops over a block
// ahead, the higher with the chance; not in the air, and not on open floor.
TEST_F(EnemyBurrowerTest, Kind24HopsUnderTheFloorOverABlockAhead)
{
    const struct {
        const char* name;
        D3DXVECTOR3 at;
        bool in_air;
        bool high_draw;
        float hop; // 0: none
    } cases[] = {
        {"at the block", {-8.5f, 0.0f, 0.0f}, false, false, 0.3f},
        {"at the block, the chance", {-8.5f, 0.0f, 0.0f}, false, true, 0.4f},
        {"in the air", {-8.5f, 0.0f, 0.0f}, true, true, 0.0f},
        {"open floor", {-12.0f, 0.0f, -4.0f}, false, true, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& enemy = fighter(24, c.at, {0.0f, 0.0f, c.at.z});
        underground(enemy);
        if (c.in_air) enemy.on_ground = 0;
        enemy.vertical_speed = 0.0f;
        rand_arrange([&](std::span<const std::int32_t> v) { return (v[0] % 1000 < 300) == c.high_draw; }, 1);
        think(enemy);
        EXPECT_NEAR(enemy.facing, 0.0f, 1e-5f) << "toward the hero";
        EXPECT_FLOAT_EQ(enemy.vertical_speed, c.hop);
        EXPECT_EQ(enemy.ai.walk_mode, 2);
        go_kill(enemy);
    }
}

// Hung in the air under the floor, it drops 1.0 after three thinks without a change of height.
TEST_F(EnemyBurrowerTest, Kind24DropsWhenStuckInTheAir)
{
    for (const bool on_ground : {false, true}) {
        SCOPED_TRACE(on_ground);
        GoActor& enemy = fighter(24, {10.0f, 0.0f, 10.0f});
        underground(enemy);
        enemy.world._42 = 3.0f;
        enemy.on_ground = on_ground ? 1 : 0;
        think(enemy); // the height taken
        for (int stuck = 1; stuck <= 2; ++stuck) {
            think(enemy);
            EXPECT_EQ(enemy.world._42, 3.0f) << stuck;
        }
        think(enemy);
        EXPECT_EQ(enemy.world._42, on_ground ? 3.0f : 2.0f);
        go_kill(enemy);
    }
}

// In its poses 300-302 the shadow grows with the frame and mark 1 shows it as neutral (class bit
// 0x4 in place of 0x8); the rise drops its bump immunity. Any other action shows the whole shadow
// and an enemy.
TEST_F(EnemyBurrowerTest, Kind24PosesSetItsClassAndShadow)
{
    GoActor& enemy = fighter(24, {10.0f, 0.0f, 10.0f});
    enemy.ai.state = ACTOR_AI_SURPRISED; // no state work of its own
    enemy.script.SetAction(ACTOR_ACTION_STAND);
    think(enemy);
    const float base = enemy.shadow_size;
    ASSERT_GT(base, 0.0f);
    const struct {
        std::int32_t action, mark, frame;
        bool neutral;
        float shadow; // x the base
        bool bumped;
    } cases[] = {
        {k_peek, 1, 3, true, 3.0f / 7.0f, false},
        {k_peek, 0, 7, false, 1.0f, false},
        {k_rise, 1, 0, true, 0.0f, true},
        {k_sink, 1, 7, true, 1.0f, false},
        {ACTOR_ACTION_ATTACK2, 1, 3, false, 1.0f, false},
        {ACTOR_ACTION_STAND, 0, 3, false, 1.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.action << " mark " << c.mark);
        enemy.script.SetAction(c.action);
        enemy.script.mark = c.mark;
        enemy.script.frame = c.frame;
        think(enemy);
        EXPECT_EQ(enemy.hit_shape.class_bits & (HIT_NEUTRAL | HIT_ENEMY),
                  c.neutral ? HIT_NEUTRAL : HIT_ENEMY);
        EXPECT_NEAR(enemy.shadow_size, c.shadow * base, 1e-6f);
        EXPECT_EQ((enemy.cast_flags & ACTOR_CAST_IGNORES_BUMP) == 0, c.bumped);
    }
}

// At mark 1 of its attack it spits two shots from 1.0 below it, spread about its facing, once per
// attack; each shot's own body effect takes its drawn size and keeps it as the shot flies.
TEST_F(EnemyBurrowerTest, Kind24SpitsTwoShotsEachOfItsOwnSize)
{
    GoActor& enemy = fighter(24, {10.0f, 0.0f, 10.0f});
    enemy.ai.state = ACTOR_AI_SURPRISED;
    enemy.facing = 0.3f;
    enemy.script.SetAction(ACTOR_ACTION_ATTACK);
    enemy.script.mark = 1;
    const D3DXVECTOR3 at = position(enemy);
    math_rand_seed();
    think(enemy);

    math_rand_seed();
    float turns[2], sizes[2];
    for (int i = 0; i < 2; ++i) {
        turns[i] = math_rand_range(-0.57f, 0.57f) * (static_cast<float>(i) + 0.2f);
        sizes[i] = math_rand_range(1.0f, 2.0f);
    }
    std::vector<EnemyWorldShot> fired = shots();
    ASSERT_EQ(fired.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const ShotParams& shot = *fired[static_cast<std::size_t>(i)].params;
        EXPECT_EQ(shot.effect_id, k_spit_effect);
        EXPECT_EQ(shot.motion, 2);
        EXPECT_NEAR(shot.pos.y, at.y - 1.0f, 1e-5f);
        EXPECT_FLOAT_EQ(shot.pos.x, at.x);
        EXPECT_FLOAT_EQ(shot.pos.z, at.z);
        EXPECT_NEAR(std::atan2(shot.dir.z, shot.dir.x), 0.3f + turns[i], 1e-5f);
        const GoEffect* body = shot.body_effect.get();
        ASSERT_NE(body, nullptr);
        EXPECT_FLOAT_EQ(body->scale.x, sizes[i]);
        EXPECT_FLOAT_EQ(body->rotation._11, sizes[i]) << "in the base it follows its shot with";
        EXPECT_EQ(body->parent_matrix, &fired[static_cast<std::size_t>(i)].object->world);
    }
    EXPECT_NE(sizes[0], sizes[1]);

    think(enemy);
    EXPECT_EQ(shots().size(), 2u) << "once per attack";
    run();
    fired = shots();
    ASSERT_EQ(fired.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const GoXx& object = *fired[static_cast<std::size_t>(i)].object;
        const GoEffect* body = fired[static_cast<std::size_t>(i)].params->body_effect.get();
        ASSERT_NE(body, nullptr);
        const D3DXVECTOR3 axis(body->world._11, body->world._12, body->world._13);
        EXPECT_NEAR(D3DXVec3Length(&axis), sizes[i], 1e-4f) << "its size kept a tick later";
        EXPECT_NEAR(body->world._41, object.world._41, 1e-4f);
        EXPECT_NEAR(body->world._42, object.world._42, 1e-4f);
        EXPECT_NEAR(body->world._43, object.world._43, 1e-4f);
    }
}

// With no room for a shot nothing is made and nothing is scaled, not even another shot of the same
// effect fired from the same spot; the sizes are drawn all the same.
TEST_F(EnemyBurrowerTest, Kind24WithAFullShotPoolScalesNothing)
{
    GoActor& enemy = fighter(24, {10.0f, 0.0f, 10.0f});
    enemy.ai.state = ACTOR_AI_SURPRISED;
    enemy.facing = 0.0f;
    const D3DXVECTOR3 at = position(enemy);
    ShotSpawn other{};
    other.motion = 2;
    other.effect_id = k_spit_effect;
    other.pos = D3DXVECTOR3(at.x, at.y - 1.0f, at.z);
    other.dir = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    other.speed = 0.001f;
    ASSERT_NE(goxx_spawn_shot(other), nullptr);
    while (obj_create<GoXx>(g_pool_xx) != nullptr) {
    }
    enemy.script.SetAction(ACTOR_ACTION_ATTACK);
    enemy.script.mark = 1;
    math_rand_seed();
    think(enemy);
    const std::uint32_t next = math_rand_u32();

    const std::vector<EnemyWorldShot> fired = shots();
    ASSERT_EQ(fired.size(), 1u);
    const GoEffect* body = fired[0].params->body_effect.get();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->scale.x, 1.0f);
    EXPECT_EQ(body->rotation._11, 1.0f);
    math_rand_seed();
    math_rand_discard(4);
    EXPECT_EQ(next, math_rand_u32()) << "two turns and two sizes drawn";
}

// Felled with the third magic's bit (or the other bit it answers to) it releases one child of the
// kind-27 cast, starting afresh and unhittable, once; without either bit none.
TEST_F(EnemyBurrowerTest, Kind24ReleasesAChildWhenFelledByTheThirdMagic)
{
    enemy_world_record(enemy_cast_of(27), 27);
    const struct {
        std::uint32_t bits;
        int children;
    } cases[] = {{ACTOR_EVENT_MAGIC_FIRST << 2, 1}, {0x1000, 1}, {ACTOR_EVENT_MAGIC_FIRST << 1, 0}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        GoActor& enemy = fighter(24, {10.0f, 0.0f, 10.0f});
        enemy.status.hp = 0.5f;
        enemy.event_bits = c.bits;
        const EnemyKind& row = enemy_kind(24);
        ASSERT_NE(row.defeat, nullptr);
        row.defeat(enemy);
        enemy.event_bits = c.bits;
        row.defeat(enemy);
        std::vector<const GoActor*> children;
        for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
            const auto* actor = static_cast<const GoActor*>(g_pool_actor.active[i]);
            if (actor->kind == 27 && !(actor->flags & GO_FLAG_DEAD)) children.push_back(actor);
        }
        ASSERT_EQ(static_cast<int>(children.size()), c.children);
        for (const GoActor* child : children) {
            EXPECT_EQ(child->ai.state, ACTOR_AI_INIT);
            EXPECT_EQ(child->hit_shape.class_bits & HIT_ACTIVE, 0u);
            EXPECT_EQ(child->ai.parent.get(), &enemy);
        }
        for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
            auto* actor = static_cast<GoActor*>(g_pool_actor.active[i]);
            if (actor != &hero()) go_kill(*actor);
        }
        run();
    }
}

} // namespace
