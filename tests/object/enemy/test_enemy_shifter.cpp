// The element-shifting brute on the bench: its phase by HP, its attacks by distance, draws and
// facing, the chain of leaps by difficulty, the swings' releases, the fan's shots and the ring of
// eruptions after it, the stamp with its element, light and lines of eruptions, the slam that
// cannot be pushed, its z held at -17 and its gauge. Its think is called by itself where a case
// rests on its inputs; the z hold runs whole and fractional steps.
#include "doubles/enemy_world.h"
#include "doubles/play_flags_scope.h"

#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "object/enemy/enemy_local.h"
#include "object/xx/go_xx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr std::int32_t k_brute = 67;
constexpr std::int32_t k_eruption = 11;
constexpr std::int32_t k_eruption_sound = 267;

constexpr const char* k_brute_script = "action 300 3\ncall FUNCID_WAIT 400\n"
                                       "action 301 3\ncall FUNCID_WAIT 400\n"
                                       "action 302 3\ncall FUNCID_WAIT 400\n";

class EnemyShifterTest : public EnemyWorldTest {
protected:
    void SetUp() override
    {
        EnemyWorldTest::SetUp();
        if (HasFatalFailure()) return;
        use_script(k_brute_script);
        lasting_effect(54);
    }
    PlayFlagsScope m_flags;
    static Kind67Words& words(GoActor& made) { return made.ai.words<Kind67Words>(); }
    // Started and alert on the ground at the point, facing +x, a walk running.
    GoActor& brute(const D3DXVECTOR3& at = {0.0f, 0.0f, 10.0f})
    {
        GoActor& made = fighter(k_brute, at);
        made.ai.cooldown = 0;
        return made;
    }
    static void play(GoActor& made, std::int32_t id, std::int32_t timer)
    {
        made.script.ClearActionState();
        made.script.SetAction(id);
        made.ai.command_timer = timer;
    }
};

// Above three quarters of its HP the hero at its feet meets the strike at once; at or below, the
// slam comes first at the same draws. The choice follows the HP of every pass, so a brute healed back
// above the mark strikes again.
TEST_F(EnemyShifterTest, ItsPhaseFollowsItsHp)
{
    GoActor& made = brute();
    const struct {
        float hp;
        std::int32_t action;
    } cases[] = {{100.0f, ACTOR_ACTION_ATTACK},
                 {75.5f, ACTOR_ACTION_ATTACK},
                 {75.0f, ACTOR_ACTION_ATTACK2},
                 {20.0f, ACTOR_ACTION_ATTACK2},
                 {90.0f, ACTOR_ACTION_ATTACK}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hp);
        made.status.hp = c.hp;
        words(made).last_hp = c.hp;
        words(made).pressure = 0.0f; // no stamp due after the earlier passes' attacks
        made.ai.cooldown = 0;
        play(made, ACTOR_ACTION_STAND, 10);
        target_at(made, 1.0f);
        arrange_draws({{1000, 30, 1000}, {1000, 0, 50}}); // the late fan's chance missed, the slam's met
        think(made);
        EXPECT_EQ(action(made), c.action);
    }
}

// The attacks in the order of each phase, while neither swing plays: the strike within 4.0 (at
// once within 1.5), the fan within 15.0 facing within pi/8 while its cooldown is 0, the slam within
// 10.0; in phase 1 the fan (its cooldown 170-194), the slam, the leap within 8.0 while none rests,
// then the strike. Each adds a pressure.
TEST_F(EnemyShifterTest, ItChoosesItsAttackByPhaseDistanceDrawsAndFacing)
{
    const struct {
        const char* name;
        float hp, distance, facing_off, fan_cooldown;
        std::vector<EnemyWorldDraw> draws;
        std::int32_t action, command, ticks, cooldown_low, cooldown_high;
    } cases[] = {
        {"the strike close by",
         100.0f,
         1.0f,
         0.0f,
         0.0f,
         {},
         ACTOR_ACTION_ATTACK,
         ACTOR_CMD_STOP,
         60,
         70,
         79},
        {"the strike by its draw",
         100.0f,
         3.0f,
         0.0f,
         0.0f,
         {{1000, 0, 50}},
         ACTOR_ACTION_ATTACK,
         ACTOR_CMD_STOP,
         60,
         70,
         79},
        {"the fan", 100.0f, 12.0f, 0.0f, 0.0f, {{1000, 0, 30}}, 301, ACTOR_CMD_STOP_TURN, 170, 180, 189},
        {"no fan facing past pi/8",
         100.0f,
         12.0f,
         0.5f,
         0.0f,
         {{1000, 0, 30}},
         ACTOR_ACTION_STAND,
         0,
         0,
         0,
         0},
        {"the slam",
         100.0f,
         8.0f,
         0.0f,
         5.0f,
         {{1000, 0, 50}},
         ACTOR_ACTION_ATTACK2,
         ACTOR_CMD_STOP,
         200,
         210,
         219},
        {"the late fan", 50.0f, 12.0f, 0.0f, 0.0f, {{1000, 0, 30}}, 301, ACTOR_CMD_STOP_TURN, 170, 170, 194},
        {"the leap",
         50.0f,
         7.0f,
         0.0f,
         5.0f,
         {{1000, 50, 1000}, {1000, 0, 45}},
         302,
         ACTOR_CMD_STOP,
         220,
         230,
         239},
        {"the late strike",
         50.0f,
         3.0f,
         0.0f,
         5.0f,
         {{1000, 50, 1000}, {1000, 45, 1000}, {1000, 0, 50}},
         ACTOR_ACTION_ATTACK,
         ACTOR_CMD_STOP,
         60,
         70,
         79},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& made = brute();
        made.status.hp = c.hp;
        words(made).last_hp = c.hp;
        words(made).fan_cooldown = c.fan_cooldown;
        play(made, ACTOR_ACTION_STAND, 10);
        target_at(made, c.distance, c.facing_off);
        if (!c.draws.empty()) arrange_draws(c.draws);
        think(made);
        EXPECT_EQ(action(made), c.action);
        const bool started = c.action != ACTOR_ACTION_STAND;
        EXPECT_EQ(words(made).pressure, started ? 1.0f : 0.0f);
        if (started) {
            EXPECT_EQ(made.ai.move_command, c.command);
            EXPECT_EQ(made.ai.command_timer, c.ticks);
            EXPECT_GE(made.ai.cooldown, c.cooldown_low);
            EXPECT_LE(made.ai.cooldown, c.cooldown_high);
        }
        if (c.action == 301) {
            EXPECT_EQ(words(made).fan_cooldown, 299.0f) << "300, counted in the same pass";
        }
        if (c.action == 302) {
            EXPECT_EQ(made.script.locals[15], 0);
            EXPECT_EQ(words(made).leap_count, 1u);
        }
        clear_actors();
    }
}

// A fresh brute already in phase 1 leaps on its first fighting pass: its leap cooldown, at 0 from
// the start, stays 0 rather than wrapping round.
TEST_F(EnemyShifterTest, AFreshBruteInPhaseOneLeaps)
{
    GoActor& made = add_enemy(k_brute, {0.0f, 0.0f, 10.0f});
    made.status.hp = 50.0f;
    think(made);
    EXPECT_EQ(words(made).leap_cooldown, 0u);
    made.on_ground = 1;
    words(made).fan_cooldown = 5.0f;
    target_at(made, 7.0f);
    arrange_draws({{20, 0, 20}, {1000, 50, 1000}, {1000, 0, 45}});
    think(made);
    EXPECT_EQ(words(made).leap_cooldown, 0u);
    EXPECT_EQ(action(made), 302);
}

// After the first leap the chain turns on the hero at once and leaps again whenever no leap plays,
// the script's local 15 at 1: three leaps in all on Normal, four on Hard, five on Nightmare; then
// the leaps rest for 600 passes.
TEST_F(EnemyShifterTest, TheLeapsChainByDifficulty)
{
    for (std::int32_t d = 0; d < 3; ++d) {
        SCOPED_TRACE(d);
        play_flag(GF_DIFFICULTY) = d;
        GoActor& made = brute();
        hero_pose({.position = {0.0f, 0.0f, 14.0f}});
        run();
        made.ai.state = ACTOR_AI_IDLE; // no attack choice: the chain alone
        words(made).leap_count = 1;
        int leaps = 1;
        for (int pass = 0; pass < 10 && words(made).leap_count != 0; ++pass) {
            play(made, ACTOR_ACTION_STAND, 0);
            made.facing = 0.0f;
            think(made);
            ASSERT_EQ(action(made), 302);
            ++leaps;
            EXPECT_EQ(made.script.locals[15], 1);
            const D3DXVECTOR3 to_hero = position(hero()) - position(made);
            EXPECT_NEAR(made.facing, std::atan2(to_hero.z, to_hero.x), 1e-3f) << "on the hero";
            EXPECT_EQ(made.attack_facing, made.facing);
            EXPECT_EQ(made.ai.move_command, ACTOR_CMD_STOP_TURN);
            EXPECT_EQ(made.ai.command_timer, 220);
            think(made);
            EXPECT_EQ(action(made), 302) << "none while one plays";
        }
        EXPECT_EQ(leaps, 3 + d);
        EXPECT_EQ(words(made).leap_count, 0u);
        EXPECT_EQ(words(made).leap_cooldown, 599u) << "600, then the next pass";
        clear_actors();
    }
}

// The swings' stops give way to a turning stop at their command timers 42, 152 and 184.
TEST_F(EnemyShifterTest, TheSwingsReleaseTheirStopAtTheirTimers)
{
    const struct {
        std::int32_t action, timer, command;
    } cases[] = {{ACTOR_ACTION_ATTACK, 42, ACTOR_CMD_STOP_TURN},
                 {ACTOR_ACTION_ATTACK, 43, ACTOR_CMD_STOP},
                 {ACTOR_ACTION_ATTACK2, 152, ACTOR_CMD_STOP_TURN},
                 {302, 184, ACTOR_CMD_STOP_TURN},
                 {302, 42, ACTOR_CMD_STOP}};
    GoActor& made = brute();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.action << " at " << c.timer);
        play(made, c.action, c.timer);
        made.ai.move_command = ACTOR_CMD_STOP;
        made.ai.cooldown = 50;
        think(made);
        EXPECT_EQ(made.ai.move_command, c.command);
    }
}

// At the fan's timer 124, once per action: six homing shots (2, 54) at the table's angles behind it
// and heights, their accelerations 0.003 + 0.0006 i, trail periods 6-9; the ring follows on its
// first tick: 10 eruption tasks (5 on Easy) 1.0 below their points where a floor lies below, none
// past the floor's edge; the hero hears sound 267 on ring ticks from 20 divisible by 3; at 50 it ends.
TEST_F(EnemyShifterTest, TheFanThrowsItsShotsAndTheRingErupts)
{
    const float angles[] = {150.0f, 170.0f, 130.0f, 190.0f, 210.0f, 230.0f};
    const float heights[] = {3.0f, 3.5f, 2.5f, 3.5f, 3.0f, 2.0f};
    const struct {
        const char* name;
        bool easy;
        float x, distance;
        std::size_t tasks;
    } cases[] = {{"in the middle", false, 0.0f, 5.0f, 10},
                 {"on Easy", true, 0.0f, 5.0f, 5},
                 {"by the floor's edge", false, 16.0f, 10.0f, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        play_flag(GF_EASY) = c.easy ? 1 : 0;
        GoActor& made = brute({c.x, 0.0f, 0.0f});
        made.attack_facing = made.facing = 0.0f;
        made.ai.cooldown = 50;
        play(made, 301, 125);
        think(made);
        EXPECT_TRUE(shots().empty());
        made.ai.command_timer = 124;
        target_at(made, c.distance);
        think(made);
        const std::vector<EnemyWorldShot> fired = shots();
        ASSERT_EQ(fired.size(), 6u);
        const D3DXVECTOR3 at = position(made);
        for (std::size_t i = 0; i < 6; ++i) {
            const ShotParams& shot = *fired[i].params;
            const float a = angles[i] * k_pi / 180.0f;
            EXPECT_EQ(shot.motion, 2);
            EXPECT_EQ(shot.effect_id, 54);
            EXPECT_NEAR(shot.pos.x, at.x + 0.5f * std::cos(a), 1e-4f);
            EXPECT_NEAR(shot.pos.y, at.y + heights[i], 1e-4f);
            EXPECT_NEAR(shot.accel, 0.003f + 0.0006f * static_cast<float>(i), 1e-7f);
            EXPECT_GE(shot.trail_period, 6);
            EXPECT_LE(shot.trail_period, 9);
            EXPECT_EQ(shot.trail_effect_id, 39);
            EXPECT_EQ(shot.homing_period, 1);
            EXPECT_EQ(shot.motion_b, 12.0f);
            EXPECT_EQ(shot.motion_c, 66.0f);
        }
        EXPECT_EQ(words(made).ring_timer, 1u);
        think(made);
        EXPECT_EQ(shots().size(), 6u) << "once per action";
        const std::vector<EnemyWorldTask> tasks_made = tasks(k_eruption);
        EXPECT_EQ(tasks_made.size(), c.tasks);
        for (const EnemyWorldTask& task : tasks_made) {
            EXPECT_NEAR(task.point.y, at.y - 1.25f, 1e-4f);
            EXPECT_LE(task.point.x, ENEMY_ARENA_HALF);
            EXPECT_NEAR(std::hypot(task.point.x - at.x, task.point.z - at.z), 0.6f * c.distance, 1e-2f);
        }
        take_sounds();
        std::vector<std::uint32_t> heard;
        while (words(made).ring_timer != 0) {
            const std::uint32_t tick = words(made).ring_timer;
            think(made);
            const std::vector<std::int32_t> sounds = take_sounds();
            if (std::ranges::find(sounds, k_eruption_sound) != sounds.end()) heard.push_back(tick);
            ASSERT_LE(tick, 50u);
        }
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.front(), 21u);
        EXPECT_EQ(heard.back(), 48u);
        EXPECT_EQ(heard.size(), 10u);
        EXPECT_EQ(words(made).eruption_radius, 0.0f);
        clear_actors_and_objects();
    }
}

// The stamp: by a pressure of 4 when ready, or by a loss above 20 % of its HP even mid-strike. It
// plays action 300, tints itself with the next element (its own resistance -0.05, the others 1.0),
// lights a flash of the element's colour and starts the lines.
TEST_F(EnemyShifterTest, PressureOrALossBringsTheStamp)
{
    const struct {
        const char* name;
        float pressure, loss;
        std::int32_t playing;
        std::int32_t cooldown;
        bool stamps;
    } cases[] = {
        {"pressure 4", 4.0f, 0.0f, ACTOR_ACTION_STAND, 0, true},
        {"pressure 3", 3.0f, 0.0f, ACTOR_ACTION_STAND, 0, false},
        {"pressure 4 mid-strike", 4.0f, 0.0f, ACTOR_ACTION_ATTACK, 0, false},
        {"pressure 4 cooling", 4.0f, 0.0f, ACTOR_ACTION_STAND, 20, false},
        {"a loss of 21 mid-strike", 0.0f, 21.0f, ACTOR_ACTION_ATTACK, 20, true},
        {"a loss of 20", 0.0f, 20.0f, ACTOR_ACTION_STAND, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& made = brute();
        made.ai.state = ACTOR_AI_IDLE; // no attack choice
        words(made).pressure = c.pressure;
        words(made).damage_since = c.loss;
        play(made, c.playing, 30);
        made.ai.cooldown = c.cooldown;
        think(made);
        EXPECT_EQ(action(made) == 300, c.stamps);
        EXPECT_EQ(lights().size(), c.stamps ? 1u : 0u);
        if (c.stamps) {
            EXPECT_EQ(made.ai.move_command, ACTOR_CMD_STOP_TURN);
            EXPECT_EQ(made.ai.command_timer, 110);
            EXPECT_EQ(words(made).pressure, 0.0f);
            EXPECT_EQ(words(made).damage_since, 0.0f);
            EXPECT_EQ(words(made).quake_timer, 2u) << "started and counted in the same pass";
        }
        clear_actors_and_objects();
    }
}

// A hero at its feet, who would draw its strike at once on every ready pass, does not keep the
// stamp away: with its fourth attack behind it, the brute stamps rather than strike again, and
// fights on after the stamp.
TEST_F(EnemyShifterTest, AHeroAtItsFeetDoesNotKeepTheStampAway)
{
    GoActor& made = brute();
    play(made, ACTOR_ACTION_STAND, 10);
    target_at(made, 1.0f, 0.0f);
    words(made).pressure = 3.0f;
    think(made);
    ASSERT_EQ(action(made), ACTOR_ACTION_ATTACK) << "the fourth attack";
    play(made, ACTOR_ACTION_STAND, 10);
    made.ai.cooldown = 0;
    think(made);
    EXPECT_EQ(action(made), 300) << "the stamp, not a fifth strike";
    EXPECT_EQ(words(made).pressure, 0.0f);
    play(made, ACTOR_ACTION_STAND, 10);
    made.ai.cooldown = 0;
    think(made);
    EXPECT_EQ(action(made), ACTOR_ACTION_ATTACK) << "the strike again";
}

// Each stamp selects the next element: 0, 1, 2, 3 and 0 again, the tint byte and the resistances
// with it, and a flash of its colour: black, the colour, black over 60 and 60 ticks in slot 1.
TEST_F(EnemyShifterTest, EachStampMovesTheWeaknessToTheNextElement)
{
    const float colours[4][3] = {
        {0.0f, 0.3f, 0.4f}, {0.6f, 0.0f, 0.0f}, {0.35f, 0.35f, 0.0f}, {0.4f, 0.4f, 0.4f}};
    GoActor& made = brute();
    made.ai.state = ACTOR_AI_IDLE;
    for (std::uint32_t stamp = 0; stamp < 5; ++stamp) {
        const std::uint32_t element = stamp % 4;
        SCOPED_TRACE(stamp);
        play(made, ACTOR_ACTION_STAND, 0);
        made.ai.cooldown = 0;
        words(made).pressure = 4.0f;
        think(made);
        ASSERT_EQ(action(made), 300);
        EXPECT_EQ(made.status.status_element, element);
        for (std::uint32_t e = 0; e < 4; ++e)
            EXPECT_EQ(made.status.resist[e], e == element ? -0.05f : 1.0f);
        const std::vector<EnemyWorldLight> flashes = lights();
        ASSERT_FALSE(flashes.empty());
        const LightParams& light = flashes.back().params;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(light.colour[0][i], 0.0f);
            EXPECT_EQ(light.colour[1][i], colours[element][i]);
            EXPECT_EQ(light.colour[2][i], 0.0f);
        }
        EXPECT_EQ(light.range[1], 12.0f);
        EXPECT_EQ(light.attenuation[0], 4.0f);
        EXPECT_EQ(light.phase_ticks[0], 60);
        EXPECT_EQ(light.phase_ticks[1], 60);
        EXPECT_EQ(light.slot, 1);
        EXPECT_EQ(light.loop, 0);
    }
}

// Whether one of the bench's floors beyond the main floor's edge lies below the point.
bool over_an_outer_floor(float x, float z)
{
    const EnemyArenaStrip floors[] = {ENEMY_ARENA_POST_FLOORS[0],
                                      ENEMY_ARENA_POST_FLOORS[1],
                                      ENEMY_ARENA_EAST_FLOOR,
                                      ENEMY_ARENA_EAST_STRIP,
                                      ENEMY_ARENA_NORTH_FLOOR,
                                      ENEMY_ARENA_COURT_FLOOR,
                                      ENEMY_ARENA_LANE[0],
                                      ENEMY_ARENA_LANE[1],
                                      ENEMY_ARENA_PIT,
                                      {ENEMY_ARENA_FAR_FLOOR, ENEMY_ARENA_FAR_FLOOR_END,
                                       -ENEMY_ARENA_FAR_FLOOR_HALF_Z, ENEMY_ARENA_FAR_FLOOR_HALF_Z}};
    return std::ranges::any_of(floors, [&](const EnemyArenaStrip& floor) {
        return x > floor.x0 && x < floor.x1 && z > floor.z0 && z < floor.z1;
    });
}

// The lines after a stamp: every sixth tick a step further out (1, or 3 on Easy), four ways at
// right angles from the stamp's facing, tasks at the points where a floor lies below; they end at 91.
// Facing aslant (145 degrees), the lines leave the floor where their points pass its edges at 20,
// and meet the bench's other floors beyond it.
TEST_F(EnemyShifterTest, TheStampsLinesRunOutwardEverySixthTick)
{
    for (const bool is_easy : {false, true}) {
        SCOPED_TRACE(is_easy);
        play_flag(GF_EASY) = is_easy ? 1 : 0;
        GoActor& made = brute({0.0f, 0.0f, 0.0f});
        made.ai.state = ACTOR_AI_IDLE;
        const float facing = 145.0f * k_pi / 180.0f;
        made.facing = facing;
        words(made).pressure = 4.0f;
        play(made, ACTOR_ACTION_STAND, 0);
        think(made);
        ASSERT_EQ(words(made).quake_timer, 2u);
        const float step = is_easy ? 3.0f : 1.0f;
        std::size_t seen = 0;
        int steps = 0;
        while (words(made).quake_timer != 0) {
            const std::uint32_t tick = words(made).quake_timer;
            think(made);
            const std::vector<EnemyWorldTask> made_tasks = tasks(k_eruption);
            if (tick % 6 != 0) {
                EXPECT_EQ(made_tasks.size(), seen) << tick;
                continue;
            }
            ++steps;
            const float radius = step * static_cast<float>(tick / 6);
            std::size_t expected = 0;
            for (int quarter = 1; quarter <= 4; ++quarter) {
                const float way = facing + static_cast<float>(quarter) * k_pi / 2.0f;
                const float x = position(made).x + radius * std::cos(way);
                const float z = position(made).z + radius * std::sin(way);
                expected += (std::fabs(x) < ENEMY_ARENA_HALF && std::fabs(z) < ENEMY_ARENA_HALF) ||
                            over_an_outer_floor(x, z);
            }
            ASSERT_EQ(made_tasks.size() - seen, expected) << tick;
            for (std::size_t i = seen; i < made_tasks.size(); ++i) {
                const D3DXVECTOR3& p = made_tasks[i].point;
                EXPECT_NEAR(std::hypot(p.x - position(made).x, p.z - position(made).z), radius, 1e-3f);
                EXPECT_NEAR(p.y, position(made).y - 0.25f, 1e-4f);
            }
            seen = made_tasks.size();
            ASSERT_LE(tick, 91u);
        }
        EXPECT_EQ(steps, 15) << "a step at each sixth tick of 91";
        EXPECT_EQ(words(made).eruption_radius, 0.0f);
        clear_actors_and_objects();
    }
}

// A fresh brute struck for 21 % of its HP at once stamps: its first pass counted no loss of its
// whole HP, so the real loss alone brings the stamp.
TEST_F(EnemyShifterTest, AFreshBruteStruckHardStamps)
{
    GoActor& made = add_enemy(k_brute, {0.0f, 0.0f, 10.0f});
    think(made);
    EXPECT_EQ(words(made).damage_since, 0.0f);
    made.on_ground = 1;
    made.status.hp -= 21.0f;
    target_at(made, 30.0f);
    think(made);
    EXPECT_EQ(words(made).damage_since, 21.0f);
    think(made);
    EXPECT_EQ(action(made), 300);
}

// While the slam plays it cannot be pushed (both bits set), and they are cleared once it ends.
TEST_F(EnemyShifterTest, TheSlamCannotBePushed)
{
    constexpr std::uint32_t k_still = ACTOR_CAST_NEUTRAL | ACTOR_CAST_IGNORES_BUMP;
    GoActor& made = brute();
    made.ai.cooldown = 50;
    play(made, ACTOR_ACTION_ATTACK2, 100);
    think(made);
    EXPECT_EQ(made.cast_flags & k_still, k_still);
    play(made, ACTOR_ACTION_STAND, 0);
    think(made);
    EXPECT_EQ(made.cast_flags & k_still, 0u);
}

// Whole ticks and fractional steps both hold it at z -17 and beyond.
TEST_F(EnemyShifterTest, ItKeepsToZMinus17OnEveryStep)
{
    GoActor& made = brute({10.0f, 0.0f, -16.0f});
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole);
        made.world._43 = made.hit_shape.centre.z = -18.5f;
        if (whole)
            run();
        else
            run_fraction(0.5f);
        EXPECT_GE(position(made).z, -17.0f);
    }
}

// Its HP goes to the boss gauge whenever it changes.
TEST_F(EnemyShifterTest, ItShowsItsHpOnTheGauge)
{
    GoActor& made = brute();
    made.status.hp = 64.0f;
    target_at(made, 30.0f);
    think(made);
    EXPECT_EQ(gauge().owner, made.object_id);
    EXPECT_EQ(gauge().target, 64.0f);
}

} // namespace
