// The hoverers on the bench: kind 27's untouchable start, kept distance, height steering, attack
// and shadowless defeat; the droppers' (kinds 26 and 31) reach and their shots on a hero below;
// kind 33's auras, its dive on the harder difficulties and its waits; kind 55's sinking attack,
// turn and keep-out. A think is called by itself where a case rests on its inputs; whole ticks run
// where the case is the enemy in the world.
#include "doubles/enemy_world.h"
#include "doubles/play_flags_scope.h"

#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "gfx/go_effect.h"
#include "object/enemy/enemy_local.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
// The rows' hover block: height, rise, sink, no bob.
constexpr EnemyHoverParams k_row_hover{.hover_height = 2.0f, .rise_speed = 0.02f, .sink_speed = 0.03f};
constexpr std::int32_t k_action_dive = 300;

bool chance_passes(std::int32_t v, std::int32_t per_mille)
{
    return v % 1000 < per_mille;
}

class EnemyHovererTest : public EnemyWorldTest {
protected:
    void SetUp() override
    {
        EnemyWorldTest::SetUp();
        for (std::int32_t kind : {26, 27, 31, 33, 55})
            enemy_row(kind).hover = k_row_hover;
    }
    PlayFlagsScope m_flags;
    static void place_height(GoActor& enemy, float y) { enemy.world._42 = y; }
};

// ---- Kind 27 ---------------------------------------------------------------------------------------

// Its first 60 ticks it cannot be struck; once its first cooldown has run out it stays hittable,
// whatever cooldowns its attacks start.
TEST_F(EnemyHovererTest, Kind27CannotBeStruckForItsFirstSecond)
{
    hero_pose({.position = {0.0f, 0.0f, 0.0f}});
    GoActor& keeper = add_enemy(27, {0.0f, 0.0f, 5.0f});
    for (int tick = 1; tick <= 58; ++tick) {
        run();
        ASSERT_EQ(keeper.hit_shape.class_bits & HIT_ACTIVE, 0u) << "tick " << tick;
    }
    run(4);
    EXPECT_NE(keeper.hit_shape.class_bits & HIT_ACTIVE, 0u);
    for (int tick = 0; tick < 240; ++tick) {
        run();
        ASSERT_NE(keeper.hit_shape.class_bits & HIT_ACTIVE, 0u) << "tick " << tick;
    }
}

// Farther than its preferred distance (4 to 6) it is pushed along its facing by
// min ((h - p)^2 / 25, move factor x run factor); nearer, by -0.5 x min ((p - h)^2 / 25, move
// factor x walk factor) along -pi/2 - atan2 (z, x) of the target vector. Beyond 9 and within 1
// both minimums are the row's speeds (0.05 x 1.6 and 0.05 x 1.0). Never while it attacks.
TEST_F(EnemyHovererTest, Kind27KeepsItsDistanceThroughItsPush)
{
    const struct {
        const char* name;
        float facing, distance, offset;
        bool attacking;
        float length; // along the heading below
        bool along_facing;
    } cases[] = {
        {"far, facing the target", 0.0f, 9.0f, 0.0f, false, 0.08f, true},
        {"far, facing away", 1.0f, 12.0f, 2.0f, false, 0.08f, true},
        {"near", 0.0f, 1.0f, 0.3f, false, -0.025f, false},
        {"nearer, to the side", 2.0f, 0.5f, -1.2f, false, -0.025f, false},
        {"far while attacking", 0.0f, 9.0f, 0.0f, true, 0.0f, true},
    };
    GoActor& keeper = flyer(27);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keeper.facing = c.facing;
        target_ahead(keeper, c.distance, c.offset);
        keeper.ai.cooldown = 50; // no attack
        keeper.script.current_action = c.attacking ? ACTOR_ACTION_ATTACK : ACTOR_ACTION_WALK;
        keeper.bump_velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        think(keeper);
        const D3DXVECTOR3& to = keeper.ai.target_vector;
        const float heading = c.along_facing ? c.facing : -k_pi / 2.0f - std::atan2(to.z, to.x);
        EXPECT_NEAR(keeper.bump_velocity.x, c.length * std::cos(heading), 1e-6f);
        EXPECT_EQ(keeper.bump_velocity.y, 0.0f);
        EXPECT_NEAR(keeper.bump_velocity.z, c.length * std::sin(heading), 1e-6f);
    }
}

// The error v = hover height - y + floor (the higher of its ground and the target's) scales the
// row's rise (v > 0) or sink (v <= 0) by max (|v|, 1); the other speed is left alone.
TEST_F(EnemyHovererTest, Kind27ClimbsAndDropsFasterTheFartherOff)
{
    constexpr float k_untouched = -1.0f;
    const struct {
        const char* name;
        float y, own_ground, target_ground;
        float rise, sink;
    } cases[] = {
        {"3 below", -1.0f, 0.0f, 0.0f, 0.06f, k_untouched},
        {"0.5 below", 1.5f, 0.0f, 0.0f, 0.02f, k_untouched},
        {"2 above", 4.0f, 0.0f, 0.0f, k_untouched, 0.06f},
        {"0.4 above", 2.4f, 0.0f, 0.0f, k_untouched, 0.03f},
        {"on the target's higher ground", 0.0f, 0.0f, 1.0f, 0.06f, k_untouched},
        {"on its own higher ground", 5.0f, 1.0f, 0.0f, k_untouched, 0.06f},
    };
    GoActor& keeper = flyer(27);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        target_ahead(keeper, 5.0f);
        keeper.ai.cooldown = 50;
        keeper.ai.hover_params.hover_height = 2.0f;
        keeper.ai.hover_params.rise_speed = keeper.ai.hover_params.sink_speed = k_untouched;
        keeper.ground_height = c.own_ground;
        keeper.ai.target_ground = c.target_ground;
        place_height(keeper, c.y);
        think(keeper);
        EXPECT_FLOAT_EQ(keeper.ai.hover_params.rise_speed, c.rise);
        EXPECT_FLOAT_EQ(keeper.ai.hover_params.sink_speed, c.sink);
    }
}

// Within 0.75 it strikes at once, within 6.5 with a chance of 90 in 1000, facing the target within
// pi/4: action 7, the stop for 60 ticks, cooldown 105 + a draw % 180. Otherwise a run-out cooldown
// becomes 6.
TEST_F(EnemyHovererTest, Kind27StrikesWithinItsReach)
{
    const struct {
        const char* name;
        float distance, offset;
        bool chance;
        bool strikes;
    } cases[] = {
        {"at 5 with the chance", 5.0f, 0.0f, true, true},
        {"at 5 without", 5.0f, 0.0f, false, false},
        {"at 6.4 with the chance", 6.4f, 0.0f, true, true},
        {"at 6.6 with the chance", 6.6f, 0.0f, true, false},
        {"at 0.5 without the chance", 0.5f, 0.0f, false, true},
        {"at 5 facing away", 5.0f, 1.0f, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& keeper = flyer(27, {0.0f, 0.0f, 10.0f});
        target_ahead(keeper, c.distance, c.offset);
        keeper.ai.cooldown = 0;
        keeper.script.current_action = ACTOR_ACTION_WALK;
        rand_arrange([&](std::span<const std::int32_t> v) { return chance_passes(v[0], 90) == c.chance; }, 1);
        think(keeper);
        if (c.strikes) {
            EXPECT_EQ(action(keeper), ACTOR_ACTION_ATTACK);
            EXPECT_EQ(keeper.ai.move_command, ACTOR_CMD_STOP_TURN);
            EXPECT_EQ(keeper.ai.command_timer, 60);
            EXPECT_GE(keeper.ai.cooldown, 105);
            EXPECT_LE(keeper.ai.cooldown, 284);
        } else {
            EXPECT_NE(action(keeper), ACTOR_ACTION_ATTACK);
            EXPECT_EQ(keeper.ai.cooldown, 6);
        }
        go_kill(keeper);
    }
}

// Defeated, it casts no shadow on any tick of its defeat.
TEST_F(EnemyHovererTest, Kind27FallsWithoutAShadow)
{
    GoActor& keeper = flyer(27);
    keeper.status.hp = 0.0f;
    for (int tick = 0; tick < 5; ++tick) {
        keeper.cast_flags &= ~ACTOR_CAST_NO_SHADOW;
        run();
        ASSERT_NE(keeper.cast_flags & ACTOR_CAST_NO_SHADOW, 0u) << "tick " << tick;
    }
}

// ---- Kinds 26 and 31 -------------------------------------------------------------------------------

// The droppers: kind 26 (its rises and sinks 0.025 and twice its row's, its reach measured from the
// floor its hover step keeps, rising within 6) and kind 31 (0.035 and 0.02, from the hero's ground,
// rising within 7).
struct Dropper {
    std::int32_t kind;
    float rise, sink;
};
constexpr Dropper k_droppers[] = {{26, 0.025f, 2.0f * k_row_hover.sink_speed}, {31, 0.035f, 0.02f}};

// Each strikes only at a hero below it (the normalised target vector's y at -0.1 or less), at once
// within 0.75 and by a chance of 120 in 1000 within 6; hanging more than 6.6 above the ground it
// measures from, or with the hero more than 1.0 above it, the hero counts as 10000 farther. It
// rises to 3.5 for a hero within its rising reach, else floats at 1.0; while the attack's stop runs
// it neither rises nor sinks.
TEST_F(EnemyHovererTest, DroppersStrikeOnlyAtAHeroBelowTheirReach)
{
    const struct {
        const char* name;
        D3DXVECTOR3 to;
        float y, floor, hero_ground;
        bool strikes[2]; // kinds 26, 31
        float height[2];
    } cases[] = {
        {"below and close", {0.5f, -1.0f, 0.0f}, 1.0f, 0.0f, 0.0f, {true, true}, {3.5f, 3.5f}},
        {"below at 4", {4.0f, -1.0f, 0.0f}, 1.0f, 0.0f, 0.0f, {true, true}, {3.5f, 3.5f}},
        {"below at 6.5", {6.5f, -1.5f, 0.0f}, 1.0f, 0.0f, 0.0f, {false, false}, {1.0f, 3.5f}},
        {"below at 8", {8.0f, -1.5f, 0.0f}, 1.0f, 0.0f, 0.0f, {false, false}, {1.0f, 1.0f}},
        {"level and close", {0.5f, 0.0f, 0.0f}, 1.0f, 0.0f, 0.0f, {false, false}, {3.5f, 3.5f}},
        {"barely below, at 4", {4.0f, -0.3f, 0.0f}, 1.0f, 0.0f, 0.0f, {false, false}, {3.5f, 3.5f}},
        {"0.9 above", {0.5f, 0.9f, 0.0f}, 1.0f, 0.0f, 0.0f, {false, false}, {3.5f, 3.5f}},
        {"1.1 above", {0.5f, 1.1f, 0.0f}, 1.0f, 0.0f, 0.0f, {false, false}, {1.0f, 1.0f}},
        {"hanging 6.7 over both grounds",
         {0.5f, -6.7f, 0.0f},
         6.7f,
         0.0f,
         0.0f,
         {false, false},
         {1.0f, 1.0f}},
        {"hanging 6.5 over both grounds", {0.5f, -6.5f, 0.0f}, 6.5f, 0.0f, 0.0f, {true, true}, {3.5f, 3.5f}},
        {"6.7 over the hero's ground, 3 over its floor",
         {0.5f, -6.7f, 0.0f},
         6.7f,
         3.7f,
         0.0f,
         {true, false},
         {3.5f, 1.0f}},
        {"6.7 over its floor, 3 over the hero's ground",
         {0.5f, -3.0f, 0.0f},
         6.7f,
         0.0f,
         3.7f,
         {false, true},
         {1.0f, 3.5f}},
    };
    for (std::size_t k = 0; k < std::size(k_droppers); ++k) {
        const Dropper& kind = k_droppers[k];
        SCOPED_TRACE(kind.kind);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            GoActor& dropper = flyer(kind.kind);
            dropper.ai.target_vector = c.to;
            dropper.ai.target_distance = D3DXVec3Length(&c.to);
            dropper.ai.hover_floor = c.floor;
            dropper.ai.target_ground = c.hero_ground;
            dropper.ai.cooldown = 0;
            dropper.on_ground = 1;
            place_height(dropper, c.y);
            // The height choice takes the first draw unless its timer runs, in which case that draw
            // is the attack's: one in [100, 120) serves either way, and the next passes.
            rand_arrange(
                [](std::span<const std::int32_t> v) {
                    return v[0] % 1000 >= 100 && chance_passes(v[0], 120) && chance_passes(v[1], 120);
                },
                2);
            think(dropper);
            EXPECT_EQ(action(dropper) == ACTOR_ACTION_ATTACK, c.strikes[k]);
            if (c.strikes[k]) {
                EXPECT_EQ(dropper.ai.command_timer, 60);
                EXPECT_GE(dropper.ai.cooldown, 100);
                EXPECT_LT(dropper.ai.cooldown, 180);
            }
            EXPECT_EQ(dropper.ai.hover_params.hover_height, c.height[k]);
            const float climb = c.strikes[k] ? 0.0f : 1.0f;
            EXPECT_FLOAT_EQ(dropper.ai.hover_params.rise_speed, kind.rise * climb);
            EXPECT_FLOAT_EQ(dropper.ai.hover_params.sink_speed, kind.sink * climb);
            go_kill(dropper);
        }
    }
}

// In the world: over a hero on the floor each strikes and, while its attack's mark is 1, drops a
// shot each think, every one of them falling.
TEST_F(EnemyHovererTest, DroppersDropShotsOnAHeroBelow)
{
    lasting_effect(199);
    hero_pose({.position = {0.0f, 0.0f, 0.0f}});
    for (const Dropper& kind : k_droppers) {
        SCOPED_TRACE(kind.kind);
        GoActor& dropper = add_enemy(kind.kind, {2.0f, 0.0f, 0.0f}, 180);
        run(3);
        actor_ai_set_alert(dropper);
        for (int tick = 0; tick < 600 && shots().empty(); ++tick)
            run();
        const auto fired = shots();
        ASSERT_FALSE(fired.empty());
        for (const EnemyWorldShot& shot : fired) {
            const ShotParams& params = *shot.params;
            EXPECT_EQ(params.owner.get(), &dropper);
            EXPECT_EQ(params.effect_id, 199);
            EXPECT_LE(params.dir.y, -0.09f);
        }
        for (const EnemyWorldShot& shot : fired)
            go_kill(*shot.object);
        go_kill(dropper);
        obj_sweep_dead();
    }
}

// ---- Kind 33 ---------------------------------------------------------------------------------------

// By its action, on the tick counter: 207 every 10 in actions 7 and 300 and 208 every 30 in 0 and
// 1, both attached; 305 every 50 in the others, not attached; none in action 8.
TEST_F(EnemyHovererTest, Kind33WearsTheAuraOfWhatItDoes)
{
    const struct {
        std::int32_t action, tick;
        std::int32_t effect; // 0: none
        bool attached;
    } cases[] = {
        {ACTOR_ACTION_ATTACK, 20, 207, true}, {k_action_dive, 10, 207, true},
        {ACTOR_ACTION_ATTACK, 15, 0, false},  {ACTOR_ACTION_WALK, 30, 208, true},
        {ACTOR_ACTION_RUN, 60, 208, true},    {ACTOR_ACTION_WALK, 50, 0, false},
        {ACTOR_ACTION_STAND, 50, 305, false}, {ACTOR_ACTION_STAND, 30, 0, false},
        {ACTOR_ACTION_ATTACK2, 50, 0, false}, {ACTOR_ACTION_ATTACK2, 30, 0, false},
    };
    GoActor& diver = flyer(33);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << c.action << ", tick " << c.tick);
        target_ahead(diver, 9.0f);
        diver.ai.cooldown = 50;
        diver.ai.tick_counter = c.tick;
        diver.script.current_action = c.action;
        const std::size_t before[] = {effects_of(207).size(), effects_of(208).size(), effects_of(305).size()};
        think(diver);
        const std::size_t after[] = {effects_of(207).size(), effects_of(208).size(), effects_of(305).size()};
        const std::int32_t ids[] = {207, 208, 305};
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(after[i] - before[i], ids[i] == c.effect ? 1u : 0u) << "effect " << ids[i];
        if (c.effect != 0) {
            const GoEffect* made = effects_of(c.effect).back();
            EXPECT_EQ(made->parent_matrix, c.attached ? &diver.world : nullptr);
        }
    }
}

// It dives only on Hard and Nightmare: within 7.5, ready, facing the target, by a chance of 70 in
// 1000: action 300, the run for 90 ticks aimed ahead, cooldown 120 + a draw % 90, and the descent
// at once (hover 1.5, six times its sink, twice its run factor).
TEST_F(EnemyHovererTest, Kind33DivesOnlyOnTheHarderDifficulties)
{
    use_script("action 300 3\nloop: call FUNCID_WAIT 9\nSCRIPT_OP_JUMP @loop\n");
    const struct {
        const char* name;
        std::int32_t difficulty;
        float distance;
        bool chance;
        bool dives;
    } cases[] = {
        {"Normal", 0, 5.0f, true, false},
        {"Hard", 1, 5.0f, true, true},
        {"Nightmare", 2, 5.0f, true, true},
        {"Hard at 7.6", 1, 7.6f, true, false},
        {"Hard without the chance", 1, 5.0f, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        play_flag(GF_DIFFICULTY) = c.difficulty;
        GoActor& diver = flyer(33);
        target_ahead(diver, c.distance);
        diver.ai.cooldown = 0;
        diver.on_ground = 1;
        diver.ai.tick_counter = 1; // no aura
        rand_arrange([&](std::span<const std::int32_t> v) { return chance_passes(v[0], 70) == c.chance; }, 1);
        think(diver);
        ASSERT_EQ(action(diver) == k_action_dive, c.dives);
        if (c.dives) {
            EXPECT_EQ(diver.ai.move_command, ACTOR_CMD_RUN);
            EXPECT_EQ(diver.ai.target_mode, ACTOR_AIM_AHEAD);
            EXPECT_EQ(diver.ai.command_timer, 90);
            EXPECT_GE(diver.ai.cooldown, 120);
            EXPECT_LE(diver.ai.cooldown, 209);
            EXPECT_EQ(diver.ai.hover_params.hover_height, 1.5f);
            EXPECT_FLOAT_EQ(diver.ai.hover_params.sink_speed, 6.0f * k_row_hover.sink_speed);
            EXPECT_FLOAT_EQ(diver.ai.move_params.run_speed, 2.0f * 1.6f);
        } else {
            EXPECT_EQ(diver.ai.hover_params.hover_height, 5.5f);
        }
        go_kill(diver);
    }
}

// On Nightmare in the world: it dives from 5.5 to 1.5 over its floor, strikes near the hero with
// action 7, and climbs back to its height, where its saved flight is its own again.
TEST_F(EnemyHovererTest, Kind33DivesOntoTheHeroAndClimbsBack)
{
    use_script("action 300 2\nloop: call FUNCID_WAIT 9\nSCRIPT_OP_JUMP @loop\n");
    enemy_row(33).hover = k_row_hover;
    enemy_row(33).hover.rise_speed = enemy_row(33).hover.sink_speed = 0.1f;
    play_flag(GF_DIFFICULTY) = 2;
    hero_pose({.position = {0.0f, 0.0f, 0.0f}});
    GoActor& diver = add_enemy(33, {4.0f, 0.0f, 0.0f}, 180);
    run(80); // up to its height
    EXPECT_NEAR(position(diver).y, 5.5f, 0.2f);
    int tick = 0;
    while (tick < 1200 && action(diver) != k_action_dive) {
        run();
        ++tick;
    }
    ASSERT_EQ(action(diver), k_action_dive);
    float lowest = position(diver).y;
    while (tick < 1400 && action(diver) != ACTOR_ACTION_ATTACK) {
        run();
        ++tick;
        lowest = std::min(lowest, position(diver).y);
    }
    ASSERT_EQ(action(diver), ACTOR_ACTION_ATTACK);
    EXPECT_LT(lowest, 2.5f);
    EXPECT_GE(lowest, 1.5f - 0.01f);
    run(ENEMY_WORLD_ATTACK_TICKS + 60);
    EXPECT_NEAR(position(diver).y, 5.5f, 0.2f);
    EXPECT_EQ(diver.ai.hover_params.hover_height, 5.5f);
    EXPECT_FLOAT_EQ(diver.ai.hover_params.rise_speed, 0.1f);
    EXPECT_FLOAT_EQ(diver.ai.move_params.run_speed, 1.6f);
}

// Struck in its descent, it gives the dive up: back at its height, a short cooldown and its
// command ending at once.
TEST_F(EnemyHovererTest, Kind33StruckGivesTheDiveUp)
{
    use_script("action 300 3\nloop: call FUNCID_WAIT 9\nSCRIPT_OP_JUMP @loop\n");
    play_flag(GF_DIFFICULTY) = 1;
    GoActor& diver = flyer(33);
    target_ahead(diver, 5.0f);
    diver.ai.cooldown = 0;
    diver.on_ground = 1;
    diver.ai.tick_counter = 1;
    rand_arrange([](std::span<const std::int32_t> v) { return chance_passes(v[0], 70); }, 1);
    think(diver);
    ASSERT_EQ(diver.ai.hover_params.hover_height, 1.5f);
    diver.script.current_action = ACTOR_ACTION_HURT;
    target_ahead(diver, 20.0f); // out of reach, so nothing restarts it
    think(diver);
    EXPECT_EQ(diver.ai.hover_params.hover_height, 5.5f);
    EXPECT_EQ(diver.ai.target_mode, ACTOR_AIM_TARGET);
    EXPECT_EQ(diver.ai.cooldown, 10);
    EXPECT_EQ(diver.ai.command_timer, 1);
}

// Left in state 4 by a transforming enemy, it waits while action 8 plays, then starts afresh.
TEST_F(EnemyHovererTest, Kind33LeftBehindWaitsForTheTransformation)
{
    GoActor& diver = flyer(33);
    diver.ai.state = ACTOR_AI_CHILD;
    diver.script.current_action = ACTOR_ACTION_ATTACK2;
    diver.ai.tick_counter = 1;
    think(diver);
    EXPECT_EQ(diver.ai.state, ACTOR_AI_CHILD);
    diver.script.current_action = ACTOR_ACTION_STAND;
    think(diver);
    EXPECT_EQ(diver.ai.state, ACTOR_AI_INIT);
    think(diver);
    EXPECT_EQ(diver.ai.state, ACTOR_AI_IDLE);
    EXPECT_EQ(diver.ai.hover_params.hover_height, 5.5f);
}

// ---- Kind 55 ---------------------------------------------------------------------------------------

// Through its attack it stands for 6 counts, then holds; from count 14 it sinks 0.15 a count from
// 2.5 and never below 0. The height stays after the attack until the next attack's count 14.
TEST_F(EnemyHovererTest, Kind55SinksOntoItsTargetAsItsAttackLasts)
{
    GoActor& pouncer = flyer(55);
    target_ahead(pouncer, 9.0f);
    int count = 0; // of the attack's thinks
    const auto attack_until = [&](int last) {
        while (count < last) {
            ++count;
            pouncer.script.current_action = ACTOR_ACTION_ATTACK;
            pouncer.ai.cooldown = 20;
            think(pouncer);
            EXPECT_EQ(pouncer.ai.move_command, count < 7 ? ACTOR_CMD_STOP : ACTOR_CMD_STOP_TURN) << count;
        }
    };
    const struct {
        int count;
        float height;
    } profile[] = {{13, 2.5f}, {14, 2.5f}, {24, 1.0f}, {30, 0.1f}, {31, 0.0f}, {40, 0.0f}};
    for (const auto& p : profile) {
        attack_until(p.count);
        EXPECT_NEAR(pouncer.ai.hover_params.hover_height, p.height, 1e-5f) << "count " << p.count;
    }
    pouncer.script.current_action = ACTOR_ACTION_STAND;
    enemy_set_move(pouncer, ACTOR_CMD_RUN_TO, 10);
    think(pouncer);
    EXPECT_EQ(pouncer.ai.hover_params.hover_height, 0.0f);
    count = 0;
    attack_until(13);
    EXPECT_EQ(pouncer.ai.hover_params.hover_height, 0.0f) << "kept until count 14";
    attack_until(14);
    EXPECT_EQ(pouncer.ai.hover_params.hover_height, 2.5f);
}

TEST_F(EnemyHovererTest, Kind55TurnsFasterStanding)
{
    const struct {
        std::int32_t command;
        float factor;
    } cases[] = {{ACTOR_CMD_STOP, 2.5f}, {ACTOR_CMD_RUN_TO, 1.0f}, {ACTOR_CMD_STOP_TURN, 1.0f}};
    GoActor& pouncer = flyer(55);
    const float base = pouncer.ai.move_params.turn_rate;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        target_ahead(pouncer, 9.0f);
        pouncer.ai.cooldown = 20;
        enemy_set_move(pouncer, c.command, 10);
        think(pouncer);
        EXPECT_FLOAT_EQ(pouncer.ai.move_params.turn_rate, c.factor * base);
    }
}

// It keeps the place it started at as its kept point: steered into an exit, it stays out.
TEST_F(EnemyHovererTest, Kind55SteeredIntoAnExitStaysOut)
{
    place_exit({0.0f, 0.0f, 5.0f}, {2.0f, 10.0f, 2.0f});
    hero_pose({.position = {0.0f, 0.0f, 10.0f}});
    GoActor& pouncer = add_enemy(55, {0.0f, 0.0f, 2.0f}, 90);
    run(2);
    actor_ai_set_alert(pouncer);
    for (int tick = 0; tick < 60; ++tick) {
        pouncer.ai.cooldown = 20;
        enemy_set_move(pouncer, ACTOR_CMD_RUN, 10);
        run();
        ASSERT_LT(position(pouncer).z, 3.0f + 0.2f) << tick;
    }
    EXPECT_GT(position(pouncer).z, 2.7f) << "it pressed on to the edge";
}

} // namespace
