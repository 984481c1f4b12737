// The companion follower on the bench: the follow flags that keep each ally cast a person, the
// start by ally slot, the hit points kept in the play state, the follow by distance and the stand
// while the game is over. A think is called by itself where a case rests on its inputs; whole ticks
// run where the case is the follower in the world.
#include "doubles/enemy_world.h"

#include "game/g_game_flags.h"
#include "game/g_gameover.h"
#include "game/g_play_state.h"
#include "game/g_play_status.h"
#include "object/enemy/enemy_local.h"
#include "object/obj_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr std::int32_t k_follower = 72;
constexpr std::int32_t k_follower_cast = 83; // the kind's own cast, in no ally slot
constexpr std::int32_t k_stats_row = 69;     // cast 83's

class EnemyFollowerTest : public EnemyWorldTest {
protected:
    void SetUp() override
    {
        EnemyWorldTest::SetUp();
        if (HasFatalFailure()) return;
        hero_pose({.position = {0.0f, 0.0f, 0.0f}, .action = ACTOR_ACTION_WALK});
        // Cast 83's row at a level of its own, its scales plain, so its stats are no slot's.
        EnemyInfo& row = g_enemyinfo.at(k_stats_row);
        row.default_level = 20;
        row.hp_scale = row.attack_scale = row.defence_scale = 50.0f;
    }

    // A follower of the ally slot's cast (or the kind's own cast without one) made as a neutral
    // person, its follow flag set.
    static GoActor& follower(std::optional<std::int32_t> slot, const D3DXVECTOR3& at = {3.0f, 0.0f, 0.0f},
                             std::int32_t spawn_type = ACTOR_SPAWN_NEUTRAL)
    {
        if (slot) play_flag(GF_ALLY_FOLLOWS + *slot) = 1;
        return add_actor(slot ? ACTOR_ALLY_CASTS[*slot] : k_follower_cast, k_follower, at, 90, spawn_type);
    }
    // The follower started by its first think (state 2 at once).
    static GoActor& started(std::optional<std::int32_t> slot)
    {
        GoActor& made = follower(slot);
        think(made);
        EXPECT_EQ(made.ai.state, ACTOR_AI_ALERT);
        return made;
    }
    static StatusBlock level_stats()
    {
        StatusBlock status{};
        play_level_stats(k_stats_row, 0, status);
        return status;
    }
};

// Each ally cast is a person (the people's update, no think) while its own follow flag is 0, and
// thinks once it is set; the kind's own cast, in no slot, always thinks.
TEST_F(EnemyFollowerTest, EachAllyCastIsAPersonUntilItsOwnFlagIsSet)
{
    const struct {
        std::int32_t cast;
        std::optional<std::int32_t> flag_set; // GF_ALLY_FOLLOWS + this
        bool thinks;
    } cases[] = {
        {87, std::nullopt, false},
        {87, 0, true},
        {87, 1, false},
        {86, std::nullopt, false},
        {86, 1, true},
        {129, 0, false},
        {129, 2, true},
        {83, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "cast " << c.cast << ", flag " << (c.flag_set ? GF_ALLY_FOLLOWS + *c.flag_set : 0));
        for (std::int32_t slot = 0; slot < ACTOR_ALLY_COUNT; ++slot)
            play_flag(GF_ALLY_FOLLOWS + slot) = c.flag_set == slot ? 1 : 0;
        GoActor& made = add_actor(c.cast, k_follower, {3.0f, 0.0f, 0.0f}, 90, ACTOR_SPAWN_NEUTRAL);
        EXPECT_EQ(actor_kind72_npc_gate(made), !c.thinks);
        run();
        EXPECT_EQ(made.ai.state, c.thinks ? ACTOR_AI_ALERT : ACTOR_AI_INIT);
        clear_actors();
    }
}

// The start: the stats of cast 83's row at its level, then the slot's attack, defence and speed
// factor; the neutral class, its mask, its cast flags, standing idle, alert and engaged.
TEST_F(EnemyFollowerTest, TheStartGivesEachSlotItsStatsAndTheNeutralClass)
{
    const StatusBlock level = level_stats();
    const float row_speed = enemy_row(k_follower).move.move_factor;
    const struct {
        std::optional<std::int32_t> slot;
        float atk, def, speed_factor;
    } cases[] = {
        {0, 150.0f, 120.0f, 1.0f},
        {1, 80.0f, 60.0f, 0.8f},
        {2, 60.0f, 60.0f, 0.9f},
        {std::nullopt, level.atk, level.def, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot ? ACTOR_ALLY_CASTS[*c.slot] : k_follower_cast);
        play_flag(GF_ALLY_ENGAGED) = 0;
        GoActor& made = started(c.slot);
        EXPECT_EQ(made.status.atk, c.atk);
        EXPECT_EQ(made.status.def, c.def);
        EXPECT_EQ(made.status.max_hp, level.max_hp);
        EXPECT_EQ(made.status.level, level.level);
        EXPECT_FLOAT_EQ(made.ai.move_params.move_factor, row_speed * c.speed_factor);
        EXPECT_EQ(made.hit_shape.class_bits, 0x84u);
        EXPECT_EQ(made.hit_shape.target_mask, 0x3fu);
        EXPECT_EQ(made.cast_flags, 0x110u);
        EXPECT_EQ(made.ai.idle_mode, 2);
        EXPECT_EQ(play_flag(GF_ALLY_ENGAGED), 1);
        clear_actors();
        g_play_state.companion_hp = 0.0f;
    }
}

// The hit points live in the play state: none stored, it starts whole and stores them; a follower
// hurt and gone leaves its HP to the next, of another slot; a stored value that is no follower's
// HP (too large, NaN, below 1) gives way to a whole one.
TEST_F(EnemyFollowerTest, ItsHitPointsCarryOverInThePlayState)
{
    const float max_hp = level_stats().max_hp;
    ASSERT_GT(max_hp, 40.0f);
    const struct {
        const char* name;
        float stored;
        float starts;
    } cases[] = {
        {"none stored", 0.0f, max_hp},
        {"below 1", 0.5f, max_hp},
        {"larger than its maximum", 1e6f, max_hp},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), max_hp},
        {"infinite", std::numeric_limits<float>::infinity(), max_hp},
        {"a follower's", 40.0f, 40.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_play_state.companion_hp = c.stored;
        GoActor& made = started(1);
        EXPECT_EQ(made.status.hp, c.starts);
        EXPECT_EQ(g_play_state.companion_hp, c.starts);
        clear_actors();
    }

    g_play_state.companion_hp = 0.0f;
    GoActor& first = started(0);
    first.status.hp = 40.0f;
    think(first);
    EXPECT_EQ(g_play_state.companion_hp, 40.0f) << "every think stores its HP";
    clear_actors();
    EXPECT_EQ(started(2).status.hp, 40.0f) << "the next follower, of another slot, starts hurt";
}

// It follows a step at a time: it stands within 1.2, walks within 1.5 and runs farther, engaged;
// beyond 15 it idles and is no longer engaged. Its target is the hero, whatever it was.
TEST_F(EnemyFollowerTest, ItStandsWalksOrRunsByTheHerosDistance)
{
    const struct {
        float distance;
        std::int32_t command;
        bool engaged;
    } cases[] = {
        {1.1f, ACTOR_CMD_STOP, true},
        {1.3f, ACTOR_CMD_WALK_TO, true},
        {2.0f, ACTOR_CMD_RUN_TO, true},
        {15.1f, ACTOR_CMD_NONE, false},
    };
    GoActor& made = started(1);
    GoActor& other = add_enemy(3, {-5.0f, 0.0f, 5.0f});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        made.ai.state = ACTOR_AI_ALERT;
        made.ai.target_actor = ObjHandle<GoActor>(&other);
        enemy_set_move(made, ACTOR_CMD_NONE, 0);
        target_at(made, c.distance);
        think(made);
        EXPECT_EQ(made.ai.target_actor.get(), &hero());
        EXPECT_EQ(made.ai.state, c.engaged ? ACTOR_AI_ALERT : ACTOR_AI_IDLE);
        EXPECT_EQ(play_flag(GF_ALLY_ENGAGED), c.engaged ? 1 : 0);
        if (c.engaged) {
            EXPECT_EQ(made.ai.move_command, c.command);
            EXPECT_EQ(made.ai.command_timer, 1);
        }
    }
    made.ai.state = ACTOR_AI_IDLE;
    play_flag(GF_ALLY_ENGAGED) = 1;
    think(made);
    EXPECT_EQ(play_flag(GF_ALLY_ENGAGED), 0) << "idling it is not engaged";
}

// In the world it catches up with a hero 8 away and stands beside it.
TEST_F(EnemyFollowerTest, ItCatchesUpWithTheHeroAndStandsBesideIt)
{
    const D3DXVECTOR3 hero_at(0.0f, 0.0f, 4.0f); // clear of the step and the block
    hero_pose({.position = hero_at, .action = ACTOR_ACTION_WALK});
    GoActor& made = follower(1, hero_at + D3DXVECTOR3(8.0f, 0.0f, 0.0f));
    const auto apart = [&] { return std::hypot(position(made).x - hero_at.x, position(made).z - hero_at.z); };
    run_while([&] { return apart() > 1.2f; }, 600);
    EXPECT_LT(apart(), 1.5f);
    EXPECT_EQ(made.ai.state, ACTOR_AI_ALERT);
    run(60);
    EXPECT_LT(apart(), 1.5f) << "it stays beside the hero";
    EXPECT_EQ(hero_hp(), ENEMY_WORLD_HERO_HP);
}

// While the game is over it stands: turn delay 1, no walk, no speed, no horizontal velocity, and
// nothing else of its think; stunned, not even that.
TEST_F(EnemyFollowerTest, ItStandsWhileTheGameIsOverUnlessStunned)
{
    for (const bool stunned : {false, true}) {
        SCOPED_TRACE(stunned ? "stunned" : "not stunned");
        GoActor& made = started(1);
        made.ai.turn_delay = 0;
        made.ai.walk_mode = 2;
        made.walk_speed = 0.3f;
        go_set_velocity(made, {0.2f, -0.1f, 0.2f});
        made.stun = stunned ? 5 : 0;
        made.status.hp = 30.0f;
        g_game_over = 1;
        think(made);
        g_game_over = 0;
        EXPECT_EQ(made.ai.turn_delay, stunned ? 0 : 1);
        EXPECT_EQ(made.ai.walk_mode, stunned ? 2 : 0);
        EXPECT_EQ(made.walk_speed, stunned ? 0.3f : 0.0f);
        EXPECT_EQ(go_velocity(made),
                  stunned ? D3DXVECTOR3(0.2f, -0.1f, 0.2f) : D3DXVECTOR3(0.0f, -0.1f, 0.0f));
        EXPECT_NE(g_play_state.companion_hp, 30.0f) << "the think went no further";
        clear_actors();
    }
}

// A follower set up as an enemy leaves the live enemies as it leaves their class, so the count is
// as before it was made; one set up as a person leaves the count alone.
TEST_F(EnemyFollowerTest, AFollowerSetUpAsAnEnemyLeavesTheLiveEnemies)
{
    add_enemy(3, {-5.0f, 0.0f, 5.0f});
    const std::int32_t before = play_flag(GF_LIVE_ENEMIES);
    ASSERT_EQ(before, 1);
    for (const std::int32_t spawn_type : {ACTOR_SPAWN_ENEMY, ACTOR_SPAWN_NEUTRAL}) {
        SCOPED_TRACE(spawn_type);
        GoActor& made = follower(std::nullopt, {3.0f, 0.0f, 0.0f}, spawn_type);
        think(made);
        EXPECT_EQ(play_flag(GF_LIVE_ENEMIES), before);
        actor_kill(made);
        obj_sweep_dead();
        EXPECT_EQ(play_flag(GF_LIVE_ENEMIES), before);
    }
}

} // namespace
