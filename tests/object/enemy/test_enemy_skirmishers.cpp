// The skirmishers on the bench: kind 7's split, kind 9's jumps (gap, ledge, step, the dodge of the
// hero's bolts, the take-off and the look through the map), kind 16's counter and swat, and the
// retreat and stuck watch it shares with kind 59, over both rows. A think is called by itself
// where a case rests on its inputs; whole ticks run where the case is the enemy in the world.
#include "doubles/enemy_world.h"

#include "gfx/go_effect.h"
#include "object/enemy/enemy_local.h"
#include "object/obj_pools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;

bool chance_passes(std::int32_t v, std::int32_t per_mille)
{
    return v % 1000 < per_mille;
}

class EnemySkirmisherTest : public EnemyWorldTest {
protected:
    // The pose written into the hero now.
    void pose_hero(const HeroPose& pose)
    {
        hero_pose(pose);
        run_fraction(0.0f);
    }
    static std::vector<GoActor*> children_of(const GoActor& parent)
    {
        std::vector<GoActor*> found;
        for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
            auto* actor = static_cast<GoActor*>(g_pool_actor.active[i]);
            if (!(actor->flags & GO_FLAG_DEAD) && actor->ai.parent.get() == &parent) found.push_back(actor);
        }
        return found;
    }
};

// ---- Kind 7 ------------------------------------------------------------------------------------------

// Struck after a loss of 10 since its start, or standing ready with 20 HP, it splits one time in
// ten: a child of its cast on its spot with half its HP, its class and mask, starting afresh; the
// parent pays max (20, HP / 2). Neither falls below 1.0 by it. One chance per struck reaction until
// the recovered mark; none at 24 live actors.
TEST_F(EnemySkirmisherTest, Kind07SplitsWhenStruckHardOrStandingStrong)
{
    struct Case {
        const char* name;
        float hp;
        std::vector<std::int32_t> marks_before; // thought with a failing chance first
        std::int32_t mark;
        bool standing;
        std::int32_t live; // actors filled up to
        bool chance;
        bool splits;
        float parent_hp, child_hp;
    };
    const Case cases[] = {
        {"struck after a loss of 10", 90.0f, {}, 9, false, 0, true, true, 45.0f, 45.0f},
        {"struck after a loss of 9.9", 90.1f, {}, 9, false, 0, true, false, 90.1f, 0.0f},
        {"struck again before the recovered mark", 80.0f, {9}, 9, false, 0, true, false, 80.0f, 0.0f},
        {"struck again after the recovered mark", 80.0f, {9, 10}, 9, false, 0, true, true, 40.0f, 40.0f},
        {"the chance failing", 80.0f, {}, 9, false, 0, false, false, 80.0f, 0.0f},
        {"24 live actors", 80.0f, {}, 9, false, 24, true, false, 80.0f, 0.0f},
        {"23 live actors", 80.0f, {}, 9, false, 23, true, true, 40.0f, 40.0f},
        {"standing at HP 20", 20.0f, {}, 0, true, 0, true, true, 1.1f, 10.0f},
        {"standing at HP 15", 15.0f, {}, 0, true, 0, true, false, 15.0f, 0.0f},
        {"struck at HP 15", 15.0f, {}, 9, false, 0, true, true, 1.1f, 7.5f},
        {"struck at HP 21", 21.0f, {}, 9, false, 0, true, true, 1.0f, 10.5f},
        {"struck at HP 1.5", 1.5f, {}, 9, false, 0, true, true, 1.1f, 1.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& slime = fighter(7);
        target_ahead(slime, 9.0f);              // out of reach: no attack draws
        slime.hit_shape.class_bits = HIT_ENEMY; // not hittable: the child takes this as it is
        slime.hit_shape.target_mask = 0x03;
        slime.status.hp = c.hp;
        for (const std::int32_t mark : c.marks_before) {
            slime.script.mark = mark;
            rand_arrange(first_value([](std::int32_t v) { return !chance_passes(v, 100); }), 1);
            think(slime);
        }
        if (c.standing) enemy_set_move(slime, ACTOR_CMD_STOP, 40);
        fill_actors(c.live);
        slime.script.mark = c.mark;
        if (c.chance)
            rand_arrange(first_value([](std::int32_t v) { return chance_passes(v, 100); }), 1);
        else
            rand_arrange(first_value([](std::int32_t v) { return !chance_passes(v, 100); }), 1);
        think(slime);
        if (c.standing) {
            EXPECT_EQ(slime.ai.cooldown, 40) << "one chance a stand";
        }
        EXPECT_FLOAT_EQ(slime.status.hp, c.parent_hp);
        const std::vector<GoActor*> children = children_of(slime);
        ASSERT_EQ(children.size(), c.splits ? 1u : 0u);
        if (c.splits) {
            const GoActor& child = *children[0];
            EXPECT_EQ(child.cast, enemy_world_cast(7));
            EXPECT_EQ(child.kind, 7);
            EXPECT_EQ(child.ai.state, ACTOR_AI_INIT);
            EXPECT_EQ(child.hit_shape.class_bits, HIT_ENEMY);
            EXPECT_EQ(child.hit_shape.target_mask, 0x03u);
            EXPECT_FLOAT_EQ(child.status.hp, c.child_hp);
            EXPECT_EQ(position(child).x, position(slime).x);
            EXPECT_EQ(position(child).z, position(slime).z);
        }
        clear_actors();
    }
}

// In the world: its hurt action's marks (struck, then recovered) give each reaction one chance, so
// a splitter struck over and over splits now and then but never twice in one reaction, and its
// children start and think as splitters.
TEST_F(EnemySkirmisherTest, Kind07StruckOverAndOverSplitsAtMostOncePerReaction)
{
    use_script(
        "action 4 5\ncall FUNCID_MARK 9\ncall FUNCID_WAIT 10\ncall FUNCID_MARK 10\ncall FUNCID_WAIT 10\n");
    GoActor& slime = add_enemy(7, {0.0f, 0.0f, 10.0f}); // idle: the hero stands far away
    hero_pose({.position = {15.0f, 0.0f, -15.0f}});
    run(3);
    int reactions_with_a_split = 0;
    std::size_t children = 0;
    for (int reaction = 0; reaction < 60 && slime.status.hp >= 2.0f; ++reaction) {
        slime.status.hp -= 1.0f; // a loss that counts from its start
        slime.script.RequestAction(ACTOR_ACTION_HURT, false);
        run(25);
        const std::size_t now = children_of(slime).size();
        ASSERT_LE(now, children + 1) << "reaction " << reaction;
        if (now > children) ++reactions_with_a_split;
        children = now;
    }
    EXPECT_GE(reactions_with_a_split, 1);
    for (const GoActor* child : children_of(slime)) {
        EXPECT_EQ(child->kind, 7);
        EXPECT_NE(child->ai.state, ACTOR_AI_INIT) << "started";
        EXPECT_GE(child->status.hp, 1.0f);
    }
    EXPECT_GE(slime.status.hp, 1.0f);
}

// ---- Kind 9 ------------------------------------------------------------------------------------------

// Crouched (mark 0) it stands and turns; at mark 1 on the ground it takes off 0.3 up with a push of
// 0.15 along the facing it jumped with, held, with its speed back and no turning, until the jump
// ends.
TEST_F(EnemySkirmisherTest, Kind09TakesOffAtMarkOneAlongItsKeptFacing)
{
    EnemyInfo& row = enemy_row(9);
    row.move.turn_rate = 0.2f;
    row.move.move_factor = 0.04f;
    GoActor& jumper = fighter(9, {0.0f, 0.0f, 10.0f}, 0.5f);
    target_ahead(jumper, 9.0f);
    jumper.script.RequestAction(ACTOR_ACTION_JUMP, false);
    jumper.script.mark = 0;
    think(jumper);
    EXPECT_EQ(jumper.ai.move_params.move_factor, 0.0f);
    EXPECT_FLOAT_EQ(jumper.ai.move_params.turn_rate, 0.2f);
    EXPECT_TRUE(jumper.on_ground);

    jumper.facing = 1.0f; // turned since: the kept facing is the crouch's
    jumper.script.mark = 1;
    jumper.push_velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const float height = position(jumper).y;
    think(jumper);
    EXPECT_FALSE(jumper.on_ground);
    EXPECT_EQ(jumper.vertical_speed, 0.3f);
    EXPECT_FLOAT_EQ(position(jumper).y, height + 0.3f);
    EXPECT_FLOAT_EQ(jumper.facing, 0.5f);
    EXPECT_NEAR(jumper.push_velocity.x, 0.15f * std::cos(0.5f), 1e-6f);
    EXPECT_NEAR(jumper.push_velocity.z, 0.15f * std::sin(0.5f), 1e-6f);
    EXPECT_FLOAT_EQ(jumper.ai.move_params.move_factor, 0.04f);
    EXPECT_EQ(jumper.ai.move_params.turn_rate, 0.0f);

    jumper.facing = 2.0f;
    jumper.script.mark = 2;
    think(jumper);
    EXPECT_FLOAT_EQ(jumper.facing, 0.5f) << "held through the air";
    EXPECT_EQ(jumper.vertical_speed, 0.3f) << "one take-off";

    jumper.script.SetAction(ACTOR_ACTION_STAND);
    jumper.facing = 2.0f;
    think(jumper);
    EXPECT_FLOAT_EQ(jumper.ai.move_params.turn_rate, 0.2f);
    EXPECT_FLOAT_EQ(jumper.facing, 2.0f);
}

// Every 600th tick it looks at its target through the map: behind the wall the target is lost and
// it goes idle; on other ticks, or in clear sight, it fights on.
TEST_F(EnemySkirmisherTest, Kind09LosesATargetBehindAWallOnlyEvery600Ticks)
{
    struct Case {
        const char* name;
        std::int32_t tick_counter;
        bool behind_the_wall;
        bool idle;
    };
    const Case cases[] = {
        {"tick 600, behind the wall", 600, true, true},
        {"tick 1200, behind the wall", 1200, true, true},
        {"tick 599, behind the wall", 599, true, false},
        {"tick 600, in clear sight", 600, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Facing the wall from 2 in front of it, the target 4 on: behind it, or beside the wall.
        GoActor& jumper =
            fighter(9, {c.behind_the_wall ? 0.0f : 8.0f, 0.0f, ENEMY_ARENA_WALL_Z + 2.0f}, -k_pi / 2.0f);
        target_ahead(jumper, 4.0f);
        jumper.ai.cooldown = 10; // no attack
        jumper.ai.tick_counter = c.tick_counter;
        think(jumper);
        EXPECT_EQ(jumper.ai.state, c.idle ? ACTOR_AI_IDLE : ACTOR_AI_ALERT);
        clear_actors();
    }
}

// ---- Kind 16 -----------------------------------------------------------------------------------------

// The numbers of the retreat's two rows: the counter-fighter (16) and the swordsman (59).
struct RetreatRow {
    std::int32_t kind;
    float within, ends_beyond;
    std::int32_t timer_span, cooldown_span;
    bool discards_draw;
    int stuck_most;
};
constexpr RetreatRow k_retreat_rows[] = {{16, 3.0f, 5.0f, 60, 90, true, 3},
                                         {59, 3.5f, 6.0f, 30, 60, false, 2}};

class EnemyCounterFighterTest : public EnemySkirmisherTest {
protected:
    static constexpr float k_turn = 0.05f;
    static constexpr float k_run = 1.6f;
    // A fighter of the kind (the counter-fighter unless named) at (0, 0, 10), its row turning 0.05
    // and running 1.6 x. Its watch ran while it stood idle, so it walks until any detour that
    // started there is over.
    GoActor& counter_fighter(float facing = 0.0f, std::int32_t kind = 16)
    {
        EnemyInfo& row = enemy_row(kind);
        row.move.turn_rate = k_turn;
        row.move.run_speed = k_run;
        GoActor& enemy = fighter(kind, {0.0f, 0.0f, 10.0f}, facing);
        target_ahead(enemy, 9.0f, 1.0f);
        for (int i = 0; i < 25; ++i)
            walk_and_think(enemy);
        enemy.world._41 = 0.0f;
        enemy.facing = facing;
        EXPECT_EQ(enemy.ai.target_mode, ACTOR_AIM_TARGET);
        return enemy;
    }
    // A think after a move of 0.1 along x, as the tick between thinks would make: never stuck.
    static void walk_and_think(GoActor& enemy)
    {
        enemy.world._41 += 0.1f;
        think(enemy);
    }
    static void expect_retreat(const GoActor& enemy, const RetreatRow& row)
    {
        EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_RUN);
        EXPECT_GE(enemy.ai.command_timer, 15);
        EXPECT_LT(enemy.ai.command_timer, 15 + row.timer_span);
        EXPECT_EQ(enemy.ai.target_mode, ACTOR_AIM_AWAY);
        EXPECT_FLOAT_EQ(enemy.ai.move_params.turn_rate, 2.0f * k_turn);
        EXPECT_FLOAT_EQ(enemy.ai.move_params.run_speed, 1.5f * k_run);
    }
};

// Nearer than the row's reach it backs away at twice its turn and 1.5 x its run; beyond the row's
// end, or when the retreat's time is up, it stands 30-89 ticks at its own values again (the
// counter-fighter after one draw it drops).
TEST_F(EnemyCounterFighterTest, BacksAwayFromACloseHeroAndStandsOnceClear)
{
    struct Case {
        const char* name;
        float beyond_end;   // the distance off the row's end
        std::int32_t timer; // of the retreat, when the end is tested
        bool ends;
    };
    const Case cases[] = {
        {"0.1 beyond the end", 0.1f, 20, true},
        {"0.1 short of the end", -0.1f, 20, false},
        {"the time up", -1.0f, 0, true},
    };
    for (const RetreatRow& row : k_retreat_rows) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "kind " << row.kind << ", " << c.name);
            GoActor& enemy = counter_fighter(1.0f, row.kind); // never facing the target: no attack
            target_ahead(enemy, row.within - 0.1f, 1.0f);
            think(enemy);
            expect_retreat(enemy, row);

            target_ahead(enemy, row.ends_beyond + c.beyond_end, 1.0f);
            enemy.ai.command_timer = c.timer;
            std::int32_t stand = 0;
            const std::size_t taken = row.discards_draw ? 1 : 0;
            rand_arrange(
                [&stand, taken](std::span<const std::int32_t> v) {
                    stand = 30 + v[taken] % 60;
                    return v[0] % 60 != v[1] % 60; // the other draw would give another stand
                },
                2);
            walk_and_think(enemy);
            if (c.ends) {
                EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_STOP);
                EXPECT_EQ(enemy.ai.command_timer, stand);
                EXPECT_FLOAT_EQ(enemy.ai.move_params.turn_rate, k_turn);
                EXPECT_FLOAT_EQ(enemy.ai.move_params.run_speed, k_run);
            } else {
                EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_RUN);
                EXPECT_EQ(enemy.ai.target_mode, ACTOR_AIM_AWAY);
            }
            clear_actors();
        }
    }
}

// Left running away with no retreat of its own, it takes its target again and stands; while a
// retreat runs, any mode but a detour becomes running away.
TEST_F(EnemyCounterFighterTest, RunningAwayBelongsToTheRetreatAlone)
{
    for (const RetreatRow& row : k_retreat_rows) {
        SCOPED_TRACE(row.kind);
        GoActor& enemy = counter_fighter(1.0f, row.kind);
        target_ahead(enemy, 8.0f, 1.0f);
        enemy.ai.target_mode = ACTOR_AIM_AWAY;
        enemy.ai.move_params.turn_rate = 1.0f;
        walk_and_think(enemy);
        EXPECT_EQ(enemy.ai.target_mode, ACTOR_AIM_TARGET);
        EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_STOP);
        EXPECT_FLOAT_EQ(enemy.ai.move_params.turn_rate, k_turn);

        target_ahead(enemy, row.within - 0.1f, 1.0f);
        walk_and_think(enemy);
        expect_retreat(enemy, row);
        for (const std::int32_t mode : {ACTOR_AIM_TARGET, ACTOR_AIM_AT_TARGET, ACTOR_AIM_SET_POINT}) {
            enemy.ai.target_mode = mode;
            walk_and_think(enemy);
            EXPECT_EQ(enemy.ai.target_mode, mode == ACTOR_AIM_SET_POINT ? mode : ACTOR_AIM_AWAY) << mode;
        }
        clear_actors();
    }
}

// A retreat comes again only once the retreat cooldown (30 + a draw % the row's span thinks) has
// run out, and a cooldown that never ran stays run out: a hero coming close after a while is
// backed away from at once.
TEST_F(EnemyCounterFighterTest, RetreatsAgainOnlyOnceItsRetreatCooldownRanOut)
{
    for (const RetreatRow& row : k_retreat_rows) {
        SCOPED_TRACE(row.kind);
        GoActor& enemy = counter_fighter(1.0f, row.kind);
        target_ahead(enemy, 8.0f, 1.0f);
        for (int i = 0; i < 5; ++i)
            walk_and_think(enemy);
        target_ahead(enemy, row.within - 0.1f, 1.0f);
        const std::int32_t span = row.cooldown_span;
        rand_arrange([span](std::span<const std::int32_t> v) { return v[1] % span == 7; }, 2); // 37
        walk_and_think(enemy);
        expect_retreat(enemy, row);

        int thinks = 0;
        do {
            enemy.ai.command_timer = 0; // each retreat ends as it starts, so a new one shows
            ++thinks;
            walk_and_think(enemy);
        } while (enemy.ai.move_command != ACTOR_CMD_RUN && thinks < 200);
        EXPECT_EQ(thinks, 37);
        expect_retreat(enemy, row);
        clear_actors();
    }
}

// A hero casting a bolt face to face within 60 degrees either way is answered with a swing and a
// snap toward it at 5 x the turn, the turn delay as it was; not with its back to it, not while it
// does not cast, not from the air.
TEST_F(EnemyCounterFighterTest, CountersABoltCastFaceToFace)
{
    const float degree = k_pi / 180.0f;
    struct Case {
        const char* name;
        float own_off;  // its facing off the heading to the hero
        float hero_off; // the hero's facing off the heading to it
        std::int32_t hero_action;
        bool airborne;
        bool strikes;
    };
    const Case cases[] = {
        {"both 50 degrees off", 50.0f * degree, -50.0f * degree, PLAYER_ACTION_CAST_0, false, true},
        {"a charged cast", 0.0f, 0.0f, PLAYER_ACTION_CHARGED_CAST_0, false, true},
        {"itself 65 degrees off", 65.0f * degree, 0.0f, PLAYER_ACTION_CAST_0, false, false},
        {"the hero 65 degrees off", 0.0f, 65.0f * degree, PLAYER_ACTION_CAST_0, false, false},
        {"the hero's back to it", 0.0f, k_pi, PLAYER_ACTION_CAST_0, false, false},
        {"the hero not casting", 0.0f, 0.0f, 0, false, false},
        {"in the air", 0.0f, 0.0f, PLAYER_ACTION_CAST_0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& enemy = counter_fighter();
        // The hero 6 along +x (out of its reach), facing back along -x when not off.
        pose_hero({.position = {15.0f, 0.0f, -15.0f}, .facing = k_pi + c.hero_off, .action = c.hero_action});
        enemy.ai.target_vector = D3DXVECTOR3(6.0f, 0.0f, 0.0f);
        enemy.ai.target_distance = 6.0f;
        enemy.facing = c.own_off;
        enemy.ai.turn_delay = 4;
        if (c.airborne) enemy.on_ground = 0;
        think(enemy);
        EXPECT_EQ(action(enemy) == ACTOR_ACTION_ATTACK, c.strikes);
        if (c.strikes) {
            EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_STOP_TURN);
            EXPECT_GE(enemy.ai.command_timer, 45);
            EXPECT_LT(enemy.ai.command_timer, 75);
            EXPECT_GE(enemy.ai.cooldown, enemy.ai.command_timer);
            EXPECT_LT(enemy.ai.cooldown, enemy.ai.command_timer + 30);
            EXPECT_NEAR(enemy.facing, std::max(0.0f, c.own_off - 5.0f * k_turn), 1e-5f);
        } else {
            EXPECT_FLOAT_EQ(enemy.facing, c.own_off);
        }
        EXPECT_EQ(enemy.ai.turn_delay, 4);
        clear_actors();
    }
}

// Mid-swing, in frames 3-6, it knocks a homing bolt 2.0 ahead of it out of the air.
TEST_F(EnemyCounterFighterTest, SwatsABoltAheadInTheSwingsMiddleFrames)
{
    const struct {
        std::int32_t frame;
        bool ends;
    } cases[] = {{2, false}, {3, true}, {6, true}, {7, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        GoActor& enemy = counter_fighter(k_pi / 2.0f);
        target_ahead(enemy, 9.0f);
        enemy.script.RequestAction(ACTOR_ACTION_ATTACK, false);
        enemy.script.frame = c.frame;
        GoParticle& bolt = add_bolt(position(enemy) + D3DXVECTOR3(0.0f, 0.0f, 2.0f));
        think(enemy);
        EXPECT_EQ(bolt.effect.get()->stop_request, c.ends ? 1 : 0);
        clear_actors();
    }
}

// Walking but not moving, its stuck count reaches the row's most on as many thinks and it detours
// 30 units off, 1.2 rad to the side a coin picks, for 20 thinks; moving as a tick moves it, it
// never does.
TEST_F(EnemyCounterFighterTest, DetoursOnlyWhenItHasNotMovedForItsRowsThinks)
{
    struct Case {
        const char* name;
        bool coin;
        float side; // of the turn
    };
    const Case cases[] = {{"coin 1", true, 1.0f}, {"coin 0", false, -1.0f}};
    for (const RetreatRow& row : k_retreat_rows) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "kind " << row.kind << ", " << c.name);
            GoActor& enemy = counter_fighter(-k_pi / 2.0f, row.kind);
            target_ahead(enemy, 7.0f);
            enemy.ai.cooldown = 0;
            enemy.ai.move_vector = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
            enemy_set_move(enemy, ACTOR_CMD_RUN, 100);
            for (int i = 0; i < 10; ++i) {
                walk_and_think(enemy);
                ASSERT_EQ(enemy.ai.target_mode, ACTOR_AIM_TARGET) << "moving, think " << i;
            }
            for (int i = 1; i < row.stuck_most; ++i)
                think(enemy);
            ASSERT_EQ(enemy.ai.target_mode, ACTOR_AIM_TARGET) << "a think short in place";
            const bool coin = c.coin;
            rand_arrange([coin](std::span<const std::int32_t> v) { return ((v[0] & 1) != 0) == coin; }, 1);
            think(enemy);
            ASSERT_EQ(enemy.ai.target_mode, ACTOR_AIM_SET_POINT);
            const D3DXVECTOR3 way =
                30.0f * D3DXVECTOR3(-c.side * std::sin(1.2f), 0.0f, -std::cos(1.2f)); // (0, 0, -1) turned
            EXPECT_NEAR(enemy.ai.set_point.x, position(enemy).x + way.x, 1e-3f);
            EXPECT_NEAR(enemy.ai.set_point.z, position(enemy).z + way.z, 1e-3f);

            int detour_thinks = 1;
            while (enemy.ai.target_mode == ACTOR_AIM_SET_POINT && detour_thinks < 40) {
                walk_and_think(enemy);
                ++detour_thinks;
            }
            EXPECT_EQ(detour_thinks, 20);
            EXPECT_EQ(enemy.ai.target_mode, ACTOR_AIM_TARGET);
            clear_actors();
        }
    }
}

// In the world: running freely across the floor at the hero it never takes a detour. (Standing
// with no command counts as stuck, so a detour its start began runs out first.)
TEST_F(EnemyCounterFighterTest, RunningFreelyAtTheHeroItNeverDetours)
{
    for (const RetreatRow& row : k_retreat_rows) {
        SCOPED_TRACE(row.kind);
        hero_pose({.position = {0.0f, 0.0f, 4.0f}});
        GoActor& enemy = add_enemy(row.kind, {-14.0f, 0.0f, 4.0f}, 90);
        run();
        actor_ai_set_alert(enemy);
        run(2);
        run_while([&enemy] { return enemy.ai.target_mode == ACTOR_AIM_SET_POINT; }, 25);
        int tick = 0;
        for (; tick < 600 && enemy_distance(enemy) > row.within + 0.5f; ++tick) {
            run();
            ASSERT_NE(enemy.ai.target_mode, ACTOR_AIM_SET_POINT) << "tick " << tick;
        }
        EXPECT_LE(enemy_distance(enemy), row.within + 0.5f) << "it came up to the hero";
        clear_actors();
    }
}

} // namespace
