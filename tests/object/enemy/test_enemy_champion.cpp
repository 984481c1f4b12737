// The lane champion and its runners on the bench: its start and its guard of
// the first ticks, its lane, its turn to the hero's side, its choice of moves
// and attacks, the jump attack with its dive and its flight, the breath, the
// strike's follow-up, the summon with its runners and their removal, and the
// gauge. A think is called by itself where a case rests on its inputs; whole
// ticks run where the case is the champion in the world.
#include "doubles/enemy_world.h"
#include "doubles/play_flags_scope.h"

#include "core/maths.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/enemy/enemy_local.h"
#include "object/obj_pools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr std::int32_t k_kind = 70;
constexpr std::int32_t k_runner_casts[] = {58, 63};
const D3DXVECTOR3 k_place{0.0f, 0.0f, -10.0f};

// Its actions, held long enough for a case; the marks each case needs it sets
// itself.
std::string champion_script()
{
    std::string text;
    for (const int id : {3, 7, 8, 300, 301, 302, 303, 304, 305})
        text += "action " + std::to_string(id) + " 3\ncall FUNCID_WAIT 200\n";
    return text;
}

bool has(const std::vector<std::int32_t>& sounds, std::int32_t id)
{
    return std::ranges::find(sounds, id) != sounds.end();
}

class EnemyLaneChampionTest : public EnemyWorldTest {
protected:
    void SetUp() override
    {
        EnemyWorldTest::SetUp();
        if (HasFatalFailure()) return;
        use_script(champion_script());
        for (std::int32_t id : {37, 56, 57, 170, 250, 304, 378})
            lasting_effect(id);
        enemy_world_record(k_runner_casts[0], 47);
        enemy_world_record(k_runner_casts[1], 52);
    }
    PlayFlagsScope m_flags;
    // The hero standing `dx` along x and `dz` along z from the point, where the
    // thinks read it.
    void hero_near(const D3DXVECTOR3& from, float dx, float dz = 0.0f)
    {
        const D3DXVECTOR3 at(from.x + dx, 0.0f, from.z + dz);
        hero_pose({.position = at});
        hero().world._41 = at.x;
        hero().world._43 = at.z;
        hero().on_ground = 1;
        hero().vertical_speed = 0.0f;
    }
    // A champion at the top of its jump attack: the attack chosen, action 3 played, falling into
    // action 300 at its mark 1.
    GoActor& at_jump_top()
    {
        GoActor& champion = choosing(3.0f);
        arrange_draws({{950, 0, 250}});
        think(champion);
        think(champion);
        champion.on_ground = 0;
        champion.vertical_speed = -0.05f;
        think(champion);
        champion.script.mark = 1;
        return champion;
    }
    // Back to its idle: the think after it faces the hero's side afresh.
    static void restart(GoActor& champion)
    {
        champion.ai.state = ACTOR_AI_IDLE;
        think(champion);
    }
    // An alert champion at the point facing along x, the hero `dx` along x; its
    // first think turned it to the hero's side, so that the next one chooses.
    GoActor& choosing(float dx, float dz = 0.0f, const D3DXVECTOR3& at = k_place)
    {
        GoActor& champion = fighter(k_kind, at, 0.0f);
        restart(champion);
        champion.facing = dx >= 0.0f ? 0.0f : k_pi;
        hero_near(position(champion), dx, dz);
        target_at(champion, std::fabs(dx));
        champion.ai.cooldown = 0;
        champion.ai.tick_counter = 100;
        champion.script.SetAction(ACTOR_ACTION_STAND);
        think(champion); // faces: within pi/16 of 0, it goes on to choose
        return champion;
    }
};

} // namespace

// Its start: row 67's blocks, DEF + 4 and ATK + 7 unless Easy. No blow finds it
// on AI ticks 0-8; from tick 9 it is hittable. It is never surprised (flag
// 0x80000) except when dazed (AI state 3).
TEST_F(EnemyLaneChampionTest, StartsGuardedForItsFirstTicks)
{
    for (const bool easy : {false, true}) {
        SCOPED_TRACE(easy);
        play_flag(GF_EASY) = easy;
        GoActor& champion = add_enemy(k_kind, k_place);
        const float def = champion.status.def, atk = champion.status.atk;
        think(champion);
        EXPECT_FLOAT_EQ(champion.status.def, def + (easy ? 0.0f : 4.0f));
        EXPECT_FLOAT_EQ(champion.status.atk, atk + (easy ? 0.0f : 7.0f));
        EXPECT_NE(champion.cast_flags & ACTOR_CAST_UNTARGETABLE, 0u);
        for (std::int32_t tick : {0, 8, 9}) {
            champion.ai.tick_counter = tick;
            enemy_set_hittable(champion, tick != 9);
            think(champion);
            EXPECT_EQ((champion.hit_shape.class_bits & HIT_ACTIVE) != 0, tick == 9) << tick;
        }
        champion.ai.state = ACTOR_AI_SURPRISED;
        champion.cast_flags &= ~ACTOR_CAST_UNTARGETABLE;
        champion.ai.cooldown = 5;
        think(champion);
        EXPECT_EQ(champion.cast_flags & ACTOR_CAST_UNTARGETABLE, 0u);
        clear_actors();
    }
}

// Its z is held at -8 or below on every step, whole or fractional.
TEST_F(EnemyLaneChampionTest, KeepsToItsLane)
{
    GoActor& champion = alert_enemy(k_kind, k_place);
    for (const bool fraction : {false, true}) {
        SCOPED_TRACE(fraction);
        champion.world._43 = -5.0f;
        if (fraction)
            run_fraction(0.5f);
        else
            run();
        EXPECT_LE(position(champion).z, -8.0f);
    }
}

// Facing, it turns toward 0 with the hero on the +x side and toward pi with it
// on the -x side, at four times its turn rate, and chooses once within pi/16 of
// it.
TEST_F(EnemyLaneChampionTest, TurnsToTheHerosSide)
{
    const struct {
        float dx, dz, facing, side;
    } cases[] = {{5.0f, 4.0f, 0.5f, 0.0f}, {-5.0f, 4.0f, 2.5f, k_pi}, {-5.0f, -1.0f, -2.5f, k_pi}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dx << ", " << c.dz);
        GoActor& champion = fighter(k_kind, k_place, c.facing);
        restart(champion);
        champion.facing = c.facing;
        hero_near(position(champion), c.dx, c.dz);
        champion.ai.turn_delay = 0;
        const float rate = champion.ai.move_params.turn_rate;
        const float before = std::fabs(math_angle_diff(champion.facing, c.side));
        think(champion);
        const float after = std::fabs(math_angle_diff(champion.facing, c.side));
        EXPECT_LT(after, before);
        EXPECT_LE(after, std::max(0.0f, before - 4.0f * rate) + 0.05f) << "at four times its turn rate";
        EXPECT_EQ(champion.ai.move_command, ACTOR_CMD_STOP_TURN);
        EXPECT_EQ(champion.ai.target_mode, ACTOR_AIM_AHEAD);
        clear_actors();
    }
}

// In whole ticks the stop it holds while it turns leaves a turn delay every
// tick; its turn to the hero's side comes all the same.
TEST_F(EnemyLaneChampionTest, TurnsToTheHerosSideWhileItStands)
{
    GoActor& champion = fighter(k_kind, k_place, 0.0f);
    restart(champion);
    hero_near(position(champion), -5.0f);
    const auto off_side = [&] { return std::fabs(math_angle_diff(champion.facing, k_pi)) >= k_pi / 16.0f; };
    EXPECT_LT(run_while(off_side, 30), 30) << "still facing " << champion.facing;
}

// Choosing, it stops within 6 and runs beyond 6, but once stopped only
// beyond 7.
TEST_F(EnemyLaneChampionTest, StopsNearAndRunsFar)
{
    const struct {
        float distance;
        bool stopped;
        std::int32_t command;
    } cases[] = {{6.5f, false, ACTOR_CMD_RUN},
                 {6.5f, true, ACTOR_CMD_STOP_TURN},
                 {7.5f, true, ACTOR_CMD_RUN},
                 {8.0f, false, ACTOR_CMD_RUN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.distance << (c.stopped ? " stopped" : " running"));
        GoActor& champion = choosing(c.distance);
        champion.ai.move_command = c.stopped ? ACTOR_CMD_STOP_TURN : ACTOR_CMD_RUN;
        think(champion);
        EXPECT_EQ(champion.ai.move_command, c.command);
        EXPECT_EQ(champion.facing, 0.0f) << "along the lane";
        clear_actors();
    }
}

// Near the hero it picks its move: within 5 the jump attack below X (250 above
// half HP, else 500), the hop below X + 200, unless a wall stands within 8
// along x; else (and between 5 and 6 at a chance of 350) the attack by the
// distance and the hero's air state. The move shows on the next think by what
// it starts.
TEST_F(EnemyLaneChampionTest, PicksItsMoveByDistanceAndTheHerosAir)
{
    enum Move { JUMP_ATTACK, HOP, STRIKE, BREATH, LEAP, SUMMON, RUN, NONE };
    struct Case {
        const char* name;
        float dx, dz;
        bool below_half;
        int air; // 0 ground, 1 rising, 2 hanging, 3 falling
        bool wall;
        std::vector<EnemyWorldDraw> draws;
        Move move;
    };
    const Case cases[] = {
        {"jump attack", 3.0f, 0.0f, false, 0, false, {{950, 0, 250}}, JUMP_ATTACK},
        {"jump attack below half", 3.0f, 0.0f, true, 0, false, {{1200, 250, 500}}, JUMP_ATTACK},
        {"hop", 3.0f, 0.0f, false, 0, false, {{950, 250, 450}}, HOP},
        {"a wall: no jump attack", 3.0f, 0.0f, false, 0, true, {{950, 0, 250}, {2, 1, 2}}, STRIKE},
        {"a wall: no hop", 3.0f, 0.0f, false, 0, true, {{950, 250, 450}, {2, 0, 1}}, BREATH},
        {"D 4.5: strike", 4.5f, 0.0f, false, 0, false, {{950, 450, 950}, {300, 0, 100}}, STRIKE},
        {"D 4.5: breath", 4.5f, 0.0f, false, 0, false, {{950, 450, 950}, {300, 100, 200}}, BREATH},
        {"D 4.5: leap", 4.5f, 0.0f, false, 0, false, {{950, 450, 950}, {300, 200, 300}}, LEAP},
        {"D 4.5 below half: summon",
         4.5f,
         0.0f,
         true,
         0,
         false,
         {{1200, 700, 1200}, {375, 300, 375}},
         SUMMON},
        {"D 5.5: leap at 350", 5.5f, 0.0f, false, 0, false, {{1000, 0, 350}, {300, 200, 300}}, LEAP},
        {"D 5.5: no chance", 5.5f, 0.0f, false, 0, false, {{1000, 350, 1000}}, NONE},
        {"rising, dz 0: strike", 3.0f, 0.0f, false, 1, false, {{950, 450, 950}, {200, 0, 100}}, STRIKE},
        {"rising, dz 0: breath", 3.0f, 0.0f, false, 1, false, {{950, 450, 950}, {200, 100, 200}}, BREATH},
        {"rising, dz 3: run", 2.0f, 3.0f, false, 1, false, {{950, 450, 950}}, RUN},
        {"rising, dz 2: leap", 3.0f, 2.0f, false, 1, false, {{950, 450, 950}}, LEAP},
        {"hanging, dz 3: leap", 2.0f, 3.0f, false, 2, false, {{950, 450, 950}}, LEAP},
        {"hanging, dz 0: leap on 100", 3.0f, 0.0f, false, 2, false, {{950, 450, 950}, {150, 100, 150}}, LEAP},
        {"hanging, dz 0: breath", 3.0f, 0.0f, false, 2, false, {{950, 450, 950}, {150, 0, 100}}, BREATH},
        {"falling: strike on an odd draw", 3.0f, 0.0f, false, 3, false, {{950, 450, 950}, {2, 1, 2}}, STRIKE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bench's steep face rises across the lane 5.6 to 6.4 beyond (6, 0,
        // -12).
        GoActor& champion = choosing(c.dx, c.dz, c.wall ? D3DXVECTOR3(6.0f, 0.0f, -12.0f) : k_place);
        if (c.below_half) champion.status.hp = 0.4f * champion.status.max_hp;
        if (c.air != 0) {
            hero().on_ground = 0;
            hero().vertical_speed = c.air == 1 ? 0.1f : c.air == 2 ? 0.0f : -0.1f;
        }
        champion.ai.move_command = ACTOR_CMD_RUN;
        arrange_draws(c.draws);
        think(champion);
        const std::int32_t timer = champion.ai.command_timer;
        think(champion);
        switch (c.move) {
        case JUMP_ATTACK:
            EXPECT_EQ(action(champion), ACTOR_ACTION_JUMP);
            EXPECT_EQ(champion.ai.command_timer, 60);
            EXPECT_NE(champion.script.switches[ANI_SWITCH_JUMPED], 0);
            break;
        case HOP:
            EXPECT_EQ(action(champion), ACTOR_ACTION_JUMP);
            EXPECT_EQ(champion.ai.command_timer, timer);
            break;
        case STRIKE:
            EXPECT_EQ(action(champion), ACTOR_ACTION_ATTACK);
            break;
        case BREATH:
            EXPECT_EQ(action(champion), ACTOR_ACTION_ATTACK2);
            break;
        case LEAP:
            EXPECT_EQ(action(champion), 301);
            break;
        case SUMMON:
            EXPECT_EQ(action(champion), 305);
            break;
        case RUN:
            EXPECT_EQ(action(champion), ACTOR_ACTION_STAND);
            EXPECT_EQ(champion.ai.move_command, ACTOR_CMD_RUN);
            break;
        case NONE:
            EXPECT_EQ(action(champion), ACTOR_ACTION_STAND);
            EXPECT_EQ(champion.ai.move_command, ACTOR_CMD_STOP_TURN);
            EXPECT_EQ(champion.ai.cooldown, 10);
            break;
        }
        clear_actors();
    }
}

// The jump attack at the top of its jump (action 300 at mark 1): above half HP
// the dive (action 302, launched at 0.3) on a draw below 750 with the hero
// ahead; below half one time in four the flight (action 304) with its velocity
// set up from its run speed, at an elevation of 0.685..0.885.
TEST_F(EnemyLaneChampionTest, DivesOrFliesFromTheTopOfItsJump)
{
    const struct {
        const char* name;
        bool below_half;
        std::vector<EnemyWorldDraw> draws;
        std::int32_t then;
    } cases[] = {
        {"the dive", false, {{1000, 0, 750}}, 302},
        {"below half, the dive", true, {{1000, 250, 1000}, {1000, 0, 750}}, 302},
        {"below half, the flight", true, {{1000, 0, 250}}, 304},
        {"a fall to try again", false, {{1000, 750, 1000}}, 300},
    };
    for (const std::int32_t d : {0, 2}) {
        play_flag(GF_DIFFICULTY) = d;
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << ", d " << d);
            GoActor& champion = at_jump_top();
            ASSERT_EQ(action(champion), 300);
            EXPECT_EQ(champion.script.stop_mark, 2);
            if (c.below_half) champion.status.hp = 0.4f * champion.status.max_hp;
            const float y = position(champion).y;
            arrange_draws(c.draws);
            think(champion);
            EXPECT_EQ(action(champion), c.then);
            EXPECT_FLOAT_EQ(champion.vertical_speed, 0.3f) << "launched";
            EXPECT_FLOAT_EQ(position(champion).y, y + 0.3f);
            clear_actors();
        }
    }
}

// A fall to try again runs its jump's action on to the landing's mark; should
// that action end before it lands, there is no mark left to run to, and it lands
// in the action it plays instead of looping through it until the script's guard
// ends the game.
TEST_F(EnemyLaneChampionTest, LandsFromAFallWhoseActionHasEnded)
{
    GoActor& champion = at_jump_top();
    arrange_draws({{1000, 750, 1000}});
    think(champion); // the fall to try again
    champion.vertical_speed = -0.05f;
    champion.script.mark = 2;
    think(champion); // falling, on to the landing's mark
    ASSERT_EQ(champion.script.stop_mark, 3);
    champion.script.SetAction(ACTOR_ACTION_STAND); // the jump's action ends, as its script goes on
    champion.script.ClearActionState();
    champion.on_ground = 1;
    EXPECT_NO_THROW(think(champion));
    EXPECT_EQ(action(champion), ACTOR_ACTION_STAND);
}

// The flight in the world: it rises and bounces off x 22.5 and y 7.5 (and 10
// right of the camera's target) with sound 402 each time, then ends in the dive
// with five times its x velocity pushed.
TEST_F(EnemyLaneChampionTest, FliesBouncingThenDives)
{
    GoActor& champion = at_jump_top();
    champion.ai.move_params.run_speed = 2.0f;
    champion.ai.move_params.move_factor = 0.1f;
    champion.status.hp = 0.4f * champion.status.max_hp;
    arrange_draws({{1000, 0, 250}});
    think(champion);
    ASSERT_EQ(action(champion), 304);
    champion.script.mark = 1;
    view_from({0.0f, 20.0f, 20.0f}, {0.0f, 0.0f, 0.0f});
    take_sounds();
    std::int32_t bounces = 0;
    float most_x = 0.0f, most_y = 0.0f;
    for (int i = 0; i < 120 && action(champion) == 304; ++i) {
        champion.ai.command_timer = 100; // the flight lasts
        run();
        champion.script.mark = 2;
        most_x = std::max(most_x, position(champion).x);
        most_y = std::max(most_y, position(champion).y);
        for (std::int32_t id : take_sounds())
            bounces += id == 402;
    }
    EXPECT_GT(bounces, 0);
    EXPECT_LE(most_x, 10.5f) << "10 right of the camera's target";
    EXPECT_LE(most_y, 8.0f);
    EXPECT_FALSE(effects_of(250).empty());

    champion.ai.command_timer = 2;
    const float push = champion.push_velocity.x;
    think(champion);
    EXPECT_EQ(action(champion), 302);
    EXPECT_NE(champion.push_velocity.x, push);
    EXPECT_EQ(champion.flying, 0);
}

// The breath: action 8 for 110 - 15d ticks; its sparks (effect 170) every 4 AI
// ticks in the action's first four frames and every 16 after; at mark 1 the
// flames on its matrix, one, two or three by difficulty, and the mark moves on
// to 2.
TEST_F(EnemyLaneChampionTest, BreathesSparksAndFlames)
{
    for (const std::int32_t d : {0, 1, 2}) {
        SCOPED_TRACE(d);
        play_flag(GF_DIFFICULTY) = d;
        GoActor& champion = choosing(3.0f);
        hero().on_ground = 1;
        arrange_draws({{950, 450, 950}, {2, 0, 1}});
        think(champion);
        think(champion);
        ASSERT_EQ(action(champion), ACTOR_ACTION_ATTACK2);
        EXPECT_EQ(champion.ai.command_timer, 110 - 15 * d);
        const struct {
            std::int32_t frame, tick;
            bool spark;
        } sparks[] = {{0, 104, true}, {3, 105, false}, {4, 108, false}, {5, 112, true}, {6, 116, false}};
        for (const auto& s : sparks) {
            SCOPED_TRACE(::testing::Message() << "frame " << s.frame << ", tick " << s.tick);
            const std::size_t before = effects_of(170).size();
            champion.script.frame = s.frame;
            champion.ai.tick_counter = s.tick;
            think(champion);
            EXPECT_EQ(effects_of(170).size(), before + (s.spark ? 1 : 0));
        }
        champion.script.mark = 1;
        const std::size_t flames = effects_of(56).size();
        think(champion);
        EXPECT_EQ(champion.script.mark, 2);
        EXPECT_EQ(effects_of(56).size() - flames, static_cast<std::size_t>(d + 1));
        clear_actors_and_objects();
    }
}

// The summon in the world: below half HP from afar it poses (305), and during
// its phases 60-179 a runner comes every 7-19 phases at x 23.5 (or -23.5 from
// the -x side), y 0..1.5, z -10..-8, of cast 58 or 63 at its level: kind 70 in
// AI state 4 with DEF 999, fading in from alpha 0. The runners run the lane and
// fade out past x 21.5, and the summon's sound 288 plays.
TEST_F(EnemyLaneChampionTest, SummonsRunnersThatCrossTheLane)
{
    enemy_row(k_kind).move.move_factor = 0.2f; // runners that cross the lane in 150 ticks
    GoActor& champion = choosing(4.5f);
    champion.status.hp = 0.4f * champion.status.max_hp;
    champion.status.level = 9;
    arrange_draws({{1200, 700, 1200}, {375, 300, 375}});
    think(champion);
    hero_near(position(champion), 4.5f, 20.0f); // out of the runners' way
    take_sounds();
    std::vector<GoActor*> seen;
    bool sounded = false;
    for (int i = 0; i < 200; ++i) {
        champion.status.hp = 0.4f * champion.status.max_hp;
        run();
        sounded = sounded || has(take_sounds(), 288);
        for (const std::int32_t cast : k_runner_casts)
            for (GoActor* runner : actors_of_cast(cast))
                if (std::ranges::find(seen, runner) == seen.end()) {
                    seen.push_back(runner);
                    SCOPED_TRACE(seen.size());
                    EXPECT_NEAR(std::fabs(position(*runner).x), 23.5f, 0.3f);
                    EXPECT_GE(position(*runner).z, -10.0f);
                    EXPECT_LE(position(*runner).z, -8.0f);
                    EXPECT_EQ(runner->kind, k_kind);
                    EXPECT_EQ(runner->ai.state, ACTOR_AI_CHILD);
                    EXPECT_EQ(runner->status.def, 999.0f);
                    EXPECT_EQ(runner->status.level, 9);
                    EXPECT_LT(runner->alpha, 0.2f);
                }
    }
    EXPECT_GE(seen.size(), 5u);
    EXPECT_LE(seen.size(), 18u);
    EXPECT_TRUE(sounded);
    EXPECT_FALSE(effects_of(304).empty());
    EXPECT_EQ(gauge().owner, champion.object_id) << "the gauge never shows a runner";

    // Runners that reached the far end fade out and are gone.
    run(400);
    for (const std::int32_t cast : k_runner_casts)
        EXPECT_TRUE(actors_of_cast(cast).empty());
}

// Its defeat removes every live runner and an ordinary actor of casts 58 and 63
// at once; with the pool full no runner and no effect 304 is made.
TEST_F(EnemyLaneChampionTest, ItsDefeatRemovesTheRunners)
{
    GoActor& champion = alert_enemy(k_kind, k_place);
    add_enemy(47, {5.0f, 0.0f, -12.0f});
    add_enemy(52, {-5.0f, 0.0f, -12.0f});
    add_enemy(3, {5.0f, 0.0f, 5.0f});
    run();
    champion.status.hp = 0.5f;
    run();
    EXPECT_TRUE(actors_of_cast(k_runner_casts[0]).empty());
    EXPECT_TRUE(actors_of_cast(k_runner_casts[1]).empty());
    EXPECT_EQ(actors_of_cast(enemy_world_cast(3)).size(), 1u) << "another cast stays";
    clear_actors_and_objects();

    GoActor& summoning = choosing(4.5f);
    summoning.status.hp = 0.4f * summoning.status.max_hp;
    arrange_draws({{1200, 700, 1200}, {375, 300, 375}});
    think(summoning);
    fill_actors(g_pool_actor.capacity);
    for (int i = 0; i < 120; ++i)
        think(summoning);
    EXPECT_TRUE(actors_of_cast(k_runner_casts[0]).empty());
    EXPECT_TRUE(actors_of_cast(k_runner_casts[1]).empty());
    EXPECT_TRUE(effects_of(304).empty());
}

// The dive, thinks by themselves: at its mark with its rise spent it drops (0.2 down); below y 2.0
// its touch attack is armed every think; landing, it plays 303 with a shake of 20 ticks at (0.2,
// 0.2, 0), sound 396 and effect 378. On the ground after a plain dive it waits to rise (command
// 45 - 15d + a draw % 30); after a flight it lies dazed instead: AI state 3, action 315, the daze's
// effect 37, open to surprise.
TEST_F(EnemyLaneChampionTest, LandsFromItsDiveAndLiesDazedAfterAFlight)
{
    for (const bool flew : {false, true}) {
        SCOPED_TRACE(flew);
        GoActor& champion = at_jump_top();
        if (flew) {
            champion.status.hp = 0.4f * champion.status.max_hp;
            arrange_draws({{1000, 0, 250}});
            think(champion);
            ASSERT_EQ(action(champion), 304);
            champion.ai.command_timer = 2;
        } else {
            arrange_draws({{1000, 0, 750}});
        }
        think(champion);
        ASSERT_EQ(action(champion), 302);

        champion.world._42 = 5.0f;
        champion.vertical_speed = 0.0f;
        champion.on_ground = 0;
        champion.script.mark = 1;
        think(champion);
        EXPECT_FLOAT_EQ(champion.vertical_speed, -0.2f);
        EXPECT_EQ(champion.attack.active_ticks, 0) << "not armed above y 2.0";
        EXPECT_EQ(champion.ai.move_command, flew ? ACTOR_CMD_STOP_TURN : ACTOR_CMD_RUN);

        champion.world._42 = 1.5f;
        think(champion);
        EXPECT_GT(champion.attack.active_ticks, 0);

        take_sounds();
        const std::size_t bursts = effects_of(378).size();
        champion.on_ground = 1;
        think(champion);
        EXPECT_EQ(action(champion), 303);
        EXPECT_EQ(shake().ticks, 20);
        EXPECT_FLOAT_EQ(shake().amplitude[0], 0.2f);
        EXPECT_FLOAT_EQ(shake().amplitude[1], 0.2f);
        EXPECT_FLOAT_EQ(shake().amplitude[2], 0.0f);
        EXPECT_TRUE(has(take_sounds(), 396));
        EXPECT_EQ(effects_of(378).size(), bursts + 1);

        const std::size_t stars = effects_of(37).size();
        arrange_draws({{30, 10, 11}, {30, 20, 21}});
        think(champion);
        if (flew) {
            EXPECT_EQ(champion.ai.state, ACTOR_AI_SURPRISED);
            EXPECT_EQ(action(champion), ACTOR_ACTION_SURPRISE);
            EXPECT_EQ(champion.ai.command_timer, 75 + 10);
            EXPECT_EQ(champion.ai.cooldown, 75 + 10 + 75 + 20);
            EXPECT_EQ(champion.cast_flags & ACTOR_CAST_UNTARGETABLE, 0u);
            EXPECT_EQ(effects_of(37).size(), stars + 1);
        } else {
            EXPECT_EQ(champion.ai.state, ACTOR_AI_ALERT);
            EXPECT_EQ(champion.ai.command_timer, 45 + 10);
            EXPECT_EQ(champion.ai.cooldown, 45 + 20);
        }
        clear_actors_and_objects();
    }
}

// The leap (action 301): at mark 2 it takes off at 0.25 and, in the air, eases its vertical speed
// toward the one remembered and sets the z of its carry 0.5 toward a hero more than 0.75 off its z.
TEST_F(EnemyLaneChampionTest, LeapsTowardTheHerosZ)
{
    GoActor& champion = choosing(4.5f, 3.0f); // 5.4 away: a chance of 350, then the far pick
    arrange_draws({{1000, 0, 350}, {300, 200, 300}});
    think(champion);
    think(champion);
    ASSERT_EQ(action(champion), 301);
    champion.script.mark = 2;
    think(champion);
    EXPECT_EQ(champion.script.mark, 3);
    EXPECT_FLOAT_EQ(champion.vertical_speed, 0.25f);
    champion.on_ground = 0;
    champion.vertical_speed = 0.05f;
    think(champion);
    EXPECT_FLOAT_EQ(champion.vertical_speed, 0.05f + (0.25f - 0.05f) * 0.25f);
    EXPECT_FLOAT_EQ(champion.carry_velocity.z, 0.5f);
}

// A runner, thinks by itself: it fades in by 0.05 a think from alpha 0 and then runs the lane; on
// Hard and Nightmare, on the ground and short of the lane's end, at 30 in 1000 it hops (0.2, and on
// Nightmare on an odd draw 0.3); on Normal it never does.
TEST_F(EnemyLaneChampionTest, ARunnerHopsOnTheHarderSettings)
{
    const struct {
        std::int32_t d;
        std::vector<EnemyWorldDraw> draws;
        float hop; // 0: none
    } cases[] = {{0, {{1000, 0, 30}}, 0.0f},
                 {1, {{1000, 0, 30}}, 0.2f},
                 {1, {{1000, 30, 1000}}, 0.0f},
                 {2, {{1000, 0, 30}, {2, 1, 2}}, 0.3f},
                 {2, {{1000, 0, 30}, {2, 0, 1}}, 0.2f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "d " << c.d << ", hop " << c.hop);
        play_flag(GF_DIFFICULTY) = c.d;
        GoActor& champion = choosing(4.5f);
        champion.status.hp = 0.4f * champion.status.max_hp;
        arrange_draws({{1200, 700, 1200}, {375, 300, 375}});
        think(champion);
        std::vector<GoActor*> runners;
        for (int i = 0; i < 80 && runners.empty(); ++i) {
            think(champion);
            for (const std::int32_t cast : k_runner_casts)
                for (GoActor* runner : actors_of_cast(cast))
                    runners.push_back(runner);
        }
        ASSERT_EQ(runners.size(), 1u);
        GoActor& runner = *runners[0];
        EXPECT_EQ(runner.alpha, 0.0f);
        for (int i = 0; i < 20; ++i)
            think(runner);
        EXPECT_EQ(runner.alpha, 1.0f);
        runner.on_ground = 1;
        runner.vertical_speed = 0.0f;
        arrange_draws(c.draws);
        think(runner);
        if (c.hop == 0.0f) {
            EXPECT_EQ(runner.vertical_speed, 0.0f);
        } else {
            EXPECT_FLOAT_EQ(runner.vertical_speed, c.hop);
        }
        clear_actors_and_objects();
    }
}

// The strike's end (its command timer at 2): a leap after it on a draw % 3 of 0 with the hero
// within 45 degrees of its facing, else back to facing the hero. The run along the lane: on toward
// a hero ahead, back to facing at a wall within 3 along x or with the hero behind beyond 7.
TEST_F(EnemyLaneChampionTest, FollowsItsStrikeAndEndsItsRun)
{
    enum Then { LEAP, FACE, RUNS };
    const struct {
        const char* name;
        bool run; // else the strike
        D3DXVECTOR3 at;
        float hero_dx;       // for the second think
        float target_offset; // of the target vector from the facing
        std::vector<EnemyWorldDraw> draws;
        Then then;
    } cases[] = {
        {"the strike, a draw of 0", false, k_place, 3.0f, 0.0f, {{3, 0, 1}}, LEAP},
        {"the strike, a draw of 1", false, k_place, 3.0f, 0.0f, {{3, 1, 2}}, FACE},
        {"the strike, the hero aside", false, k_place, 3.0f, 1.0f, {}, FACE},
        {"the run, the hero ahead", true, k_place, 2.0f, 0.0f, {}, RUNS},
        {"the run, a wall ahead", true, {9.5f, 0.0f, -12.0f}, 2.0f, 0.0f, {}, FACE},
        {"the run, the hero far behind", true, k_place, -8.0f, 0.0f, {}, FACE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& champion = choosing(c.run ? 2.0f : 3.0f, c.run ? 3.0f : 0.0f, c.at);
        if (c.run) {
            hero().on_ground = 0;
            hero().vertical_speed = 0.1f;
            arrange_draws({{950, 450, 950}});
        } else {
            arrange_draws({{950, 450, 950}, {2, 1, 2}});
        }
        think(champion); // chooses
        think(champion); // the strike starts, or the run's first think
        if (!c.run) {
            ASSERT_EQ(action(champion), ACTOR_ACTION_ATTACK);
            champion.ai.command_timer = 2;
            target_ahead(champion, 3.0f, c.target_offset);
        } else {
            ASSERT_EQ(champion.ai.move_command, ACTOR_CMD_RUN);
            hero_near(position(champion), c.hero_dx, 0.0f);
        }
        if (!c.draws.empty()) arrange_draws(c.draws);
        think(champion);
        think(champion); // what follows shows
        switch (c.then) {
        case LEAP:
            EXPECT_EQ(action(champion), 301);
            break;
        case FACE:
            EXPECT_EQ(champion.ai.move_command, ACTOR_CMD_STOP_TURN);
            EXPECT_NE(action(champion), 301);
            break;
        case RUNS:
            EXPECT_EQ(champion.ai.move_command, ACTOR_CMD_RUN);
            break;
        }
        clear_actors();
    }
}
