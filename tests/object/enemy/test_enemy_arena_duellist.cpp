// The arena duellist on the bench: its gate and start, its defeat, its arenas'
// walls, its reactions to blows and its timed aims, its two ladders of attacks,
// its vanish with the goal search, the fan and the fades, and its gauge. A
// think is called by itself where a case rests on its inputs; whole ticks run
// where the case is the duellist in the world.
#include "doubles/enemy_world.h"
#include "doubles/play_flags_scope.h"

#include "core/maths.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_play_status.h"
#include "object/enemy/enemy_local.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr std::int32_t k_kind = 69;
constexpr std::int32_t k_stats_type = 66;

// Every action it requests, held long enough for a case; the vanish sets its
// mark at once and runs at the full pace.
std::string duellist_script()
{
    std::string text;
    for (const int id : {3, 6, 7, 8, 11, 300, 301, 302, 303, 304, 305, 306, 308, 311, 314})
        text += "action " + std::to_string(id) + " 3\ncall FUNCID_WAIT 200\n";
    return text + "action 313 3\ncall FUNCID_MOVE_SCALE 1.0\ncall FUNCID_MARK "
                  "1\ncall FUNCID_WAIT 200\n";
}

// The expected move: the action playing, the command and its timer, the
// cooldown.
struct Move {
    std::int32_t action, command, ticks, cooldown;
};

class EnemyDuellistTest : public EnemyWorldTest {
protected:
    void SetUp() override
    {
        EnemyWorldTest::SetUp();
        if (HasFatalFailure()) return;
        use_script(duellist_script());
        for (std::int32_t id : {11, 34, 38})
            lasting_effect(id);
        play_flag(GF_SEALED_FOES_OPEN) = 1;
        play_flag(GF_ARENA_SETUP) = 1;
    }
    PlayFlagsScope m_flags;
    // A duellist of the layout past its warm-up, standing in full view and at
    // full HP, a walk running (so that no move is chosen), the hero `distance`
    // along +x, its facing `offset` off.
    GoActor& duellist(std::int32_t layout, float distance = 8.0f, float offset = 0.0f)
    {
        play_flag(GF_ARENA_SETUP) = layout;
        GoActor& enemy = fighter(k_kind);
        enemy.ai.tick_counter = 100;
        enemy.alpha = 1.0f;
        enemy.ai.cooldown = 0;
        enemy.script.SetAction(ACTOR_ACTION_STAND);
        target_at(enemy, distance, offset);
        hero_at(enemy, distance);
        return enemy;
    }
    // The hero where the target vector says.
    void hero_at(const GoActor& enemy, float distance)
    {
        const D3DXVECTOR3 at = position(enemy) + D3DXVECTOR3(distance, 0.0f, 0.0f);
        hero_pose({.position = {at.x, 0.0f, at.z}});
        hero().world._41 = at.x;
        hero().world._43 = at.z;
    }
    static void expect_move(const GoActor& enemy, const Move& m)
    {
        EXPECT_EQ(action(enemy), m.action);
        EXPECT_EQ(enemy.ai.move_command, m.command);
        EXPECT_EQ(enemy.ai.command_timer, m.ticks);
        EXPECT_EQ(enemy.ai.cooldown, m.cooldown);
    }
    static void half_hp(GoActor& enemy, bool below)
    {
        enemy.status.max_hp = 1000.0f;
        enemy.status.hp = below ? 400.0f : 600.0f;
    }
};

} // namespace

// With flag 96 clear it is a person: its think never runs and the update goes
// on as the people's. Opened, its first think gives the level stats of row 66
// at level 13 (first arena) or 42 (second), a fighter's body (class 0x88, mask
// 0x2f), the flag word 0x1180000, row 66's movement block and no hover block,
// and leaves it alert.
TEST_F(EnemyDuellistTest, StaysAPersonUntilItsFightOpensThenStartsByItsArena)
{
    play_flag(GF_SEALED_FOES_OPEN) = 0;
    GoActor& person = add_enemy(k_kind, {0.0f, 0.0f, 10.0f});
    run(20);
    EXPECT_EQ(person.ai.state, ACTOR_AI_INIT);
    EXPECT_EQ(person.ai.tick_counter, 0);
    clear_actors();

    play_flag(GF_SEALED_FOES_OPEN) = 1;
    EnemyInfo& row = enemy_row(k_kind);
    ASSERT_EQ(&row, &g_enemyinfo.at(66));
    row.move.turn_rate = 0.3f;
    row.hover.hover_height = 2.5f;
    const struct {
        std::int32_t layout, level;
    } cases[] = {{0, 13}, {1, 13}, {2, 42}, {3, 42}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        play_flag(GF_ARENA_SETUP) = c.layout;
        GoActor& enemy = add_enemy(k_kind, {0.0f, 0.0f, 10.0f});
        think(enemy);
        StatusBlock expected{};
        play_level_stats(k_stats_type, c.level, expected);
        EXPECT_EQ(enemy.status.level, c.level);
        EXPECT_FLOAT_EQ(enemy.status.max_hp, expected.max_hp);
        EXPECT_FLOAT_EQ(enemy.status.atk, expected.atk);
        EXPECT_EQ(enemy.hit_shape.class_bits, 0x88u);
        EXPECT_EQ(enemy.hit_shape.target_mask, 0x2fu);
        EXPECT_EQ(enemy.cast_flags, 0x1180000u);
        EXPECT_FLOAT_EQ(enemy.ai.move_params.turn_rate, 0.3f);
        EXPECT_EQ(enemy.ai.hover_params.hover_height, 0.0f);
        EXPECT_EQ(enemy.ai.state, ACTOR_AI_ALERT);
        clear_actors();
    }
}

// Felled, it stays standing at 1 HP in action 11, its battle over and its fight
// closed.
TEST_F(EnemyDuellistTest, StaysStandingWhenFelled)
{
    play_flag(GF_BATTLE) = 1;
    GoActor& enemy = alert_enemy(k_kind, {0.0f, 0.0f, 10.0f});
    run(2);
    enemy.status.hp = 0.5f;
    run(3);
    EXPECT_FALSE(enemy.flags & GO_FLAG_DEAD);
    EXPECT_EQ(enemy.status.hp, 1.0f);
    EXPECT_EQ(action(enemy), ACTOR_ACTION_HEAVY_HURT);
    EXPECT_EQ(play_flag(GF_SEALED_FOES_OPEN), 0);
    EXPECT_EQ(play_flag(GF_BATTLE), 0);
}

// While the battle runs the walls hold it and the hero, on whole ticks and on
// fractional steps: layout 1 at x 30.675 and above and z 13.062 and below,
// layout 2 within z 16.225..33.775; layouts 0 and 3, and no battle, hold
// nothing.
TEST_F(EnemyDuellistTest, ItsArenasWallsHoldItAndTheHero)
{
    struct Case {
        std::int32_t layout, battle;
        D3DXVECTOR3 from; // its own place and the hero's, beyond the walls
        D3DXVECTOR3 hero;
        D3DXVECTOR3 held; // where it is held, and the hero beside
        D3DXVECTOR3 hero_held;
    };
    const Case cases[] = {
        {1,
         1,
         {30.0f, 0.0f, 13.5f},
         {29.0f, 0.0f, 13.8f},
         {30.675f, 0.0f, 13.062f},
         {30.675f, 0.0f, 13.062f}},
        {2, 1, {0.0f, 0.0f, 15.0f}, {2.0f, 0.0f, 35.0f}, {0.0f, 0.0f, 16.225f}, {2.0f, 0.0f, 33.775f}},
        {0, 1, {30.0f, 0.0f, 13.5f}, {29.0f, 0.0f, 13.8f}, {30.0f, 0.0f, 13.5f}, {29.0f, 0.0f, 13.8f}},
        {3, 1, {0.0f, 0.0f, 15.0f}, {2.0f, 0.0f, 35.0f}, {0.0f, 0.0f, 15.0f}, {2.0f, 0.0f, 35.0f}},
        {1, 0, {30.0f, 0.0f, 13.5f}, {29.0f, 0.0f, 13.8f}, {30.0f, 0.0f, 13.5f}, {29.0f, 0.0f, 13.8f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "layout " << c.layout << ", battle " << c.battle);
        play_flag(GF_ARENA_SETUP) = c.layout;
        play_flag(GF_BATTLE) = c.battle;
        GoActor& enemy = add_enemy(k_kind, c.from);
        run(2);
        for (const bool fraction : {false, true}) {
            SCOPED_TRACE(fraction);
            enemy.world._41 = c.from.x;
            enemy.world._43 = c.from.z;
            hero_pose({.position = c.hero});
            if (fraction)
                run_fraction(0.5f);
            else
                run();
            EXPECT_NEAR(position(enemy).x, c.held.x, 0.02f);
            EXPECT_NEAR(position(enemy).z, c.held.z, 0.02f);
            EXPECT_NEAR(position(hero()).x, c.hero_held.x, 1e-4f);
            EXPECT_NEAR(position(hero()).z, c.hero_held.z, 1e-4f);
        }
        clear_actors();
    }
}

// The seventh damaging hit: at half HP or more the guard (action 6, command 2
// for 60); below, the vanish at once. Six hits do neither.
TEST_F(EnemyDuellistTest, AnswersTheSeventhHitWithItsGuardOrItsVanish)
{
    for (const bool below : {false, true}) {
        SCOPED_TRACE(below);
        GoActor& enemy = duellist(1, 8.0f);
        half_hp(enemy, below);
        enemy.ai.cooldown = 5;
        for (int hit = 1; hit <= 7; ++hit) {
            SCOPED_TRACE(hit);
            enemy.event_bits = ACTOR_EVENT_HIT_BURST | ACTOR_EVENT_WAS_HIT;
            arrange_draws({{1000, 300, 1000}, {1000, 300, 1000}});
            think(enemy);
            if (hit < 7) {
                EXPECT_EQ(action(enemy), ACTOR_ACTION_STAND);
                enemy_set_move(enemy, ACTOR_CMD_RUN_TO, 10);
            }
        }
        if (below) {
            EXPECT_EQ(action(enemy), 313);
        } else {
            EXPECT_EQ(action(enemy), ACTOR_ACTION_GUARD);
            EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_STOP);
            EXPECT_EQ(enemy.ai.command_timer, 60);
        }
        clear_actors();
    }
}

// Blows on its guard (struck, not damaged, while action 6 plays) add 3 to the
// command timer; the one that makes more than 2 - d of them brings the counter
// (302 in the first arena, 304 in the second; command 1 for 136, cooldown 147 -
// 5d), or below half HP on an even draw the vanish.
TEST_F(EnemyDuellistTest, CountersBlowsOnItsGuard)
{
    struct Case {
        std::int32_t layout, d;
        bool below;
        std::int32_t draw_odd; // -1: no draw made
        std::int32_t answer;
    };
    const Case cases[] = {{1, 0, false, -1, 302},
                          {1, 1, false, -1, 302},
                          {2, 2, false, -1, 304},
                          {1, 0, true, 1, 302},
                          {2, 1, true, 0, 313}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "layout " << c.layout << ", d " << c.d << ", below " << c.below);
        play_flag(GF_DIFFICULTY) = c.d;
        GoActor& enemy = duellist(c.layout, 8.0f);
        half_hp(enemy, c.below);
        enemy.ai.cooldown = 5;
        enemy.script.SetAction(ACTOR_ACTION_GUARD);
        enemy_set_move(enemy, ACTOR_CMD_STOP, 40);
        const int blows = 3 - c.d;
        for (int blow = 1; blow <= blows; ++blow) {
            SCOPED_TRACE(blow);
            enemy.event_bits = ACTOR_EVENT_WAS_HIT;
            const std::int32_t timer = enemy.ai.command_timer;
            std::vector<EnemyWorldDraw> draws{{1000, 300, 1000}};
            if (blow == blows && c.draw_odd >= 0)
                draws.insert(draws.begin(), {2, c.draw_odd, c.draw_odd + 1});
            draws.push_back({1000, 300, 1000});
            arrange_draws(draws);
            think(enemy);
            if (blow < blows) {
                EXPECT_EQ(action(enemy), ACTOR_ACTION_GUARD);
                EXPECT_EQ(enemy.ai.command_timer, timer + 3);
            }
        }
        EXPECT_EQ(action(enemy), c.answer);
        if (c.answer != 313) {
            EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_STOP_TURN);
            EXPECT_EQ(enemy.ai.command_timer, 136);
            EXPECT_EQ(enemy.ai.cooldown, 147 - 5 * c.d);
        }
        clear_actors();
    }
}

// Its specials turn it on the hero at fixed command timers: in the first arena
// action 311 at 126 (command 2 and the thrust, action 300) and action 300 at
// 100 (command 1); in the second action 305 at 118 (command 2) and at 110
// (command 1, no turn). A timer off by one does nothing.
TEST_F(EnemyDuellistTest, AimsAtItsSpecialsTimers)
{
    struct Case {
        std::int32_t layout, playing, timer;
        bool turns;
        std::int32_t command, then_playing;
    };
    const Case cases[] = {
        {1, 311, 126, true, ACTOR_CMD_STOP, 300},       {1, 311, 125, false, ACTOR_CMD_RUN_TO, 311},
        {1, 300, 100, true, ACTOR_CMD_STOP_TURN, 300},  {2, 305, 118, true, ACTOR_CMD_STOP, 305},
        {2, 305, 110, false, ACTOR_CMD_STOP_TURN, 305}, {2, 311, 126, false, ACTOR_CMD_RUN_TO, 311},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "layout " << c.layout << ", action " << c.playing << " at " << c.timer);
        GoActor& enemy = duellist(c.layout, 8.0f);
        enemy.ai.cooldown = 5;
        enemy.script.SetAction(c.playing);
        enemy_set_move(enemy, ACTOR_CMD_RUN_TO, c.timer);
        enemy.facing = enemy.attack_facing = 2.0f;
        hero_at(enemy, 0.0f);
        hero().world._43 += 5.0f; // due +z
        arrange_draws({{1000, 300, 1000}});
        think(enemy);
        EXPECT_EQ(action(enemy), c.then_playing);
        EXPECT_EQ(enemy.ai.move_command, c.command);
        EXPECT_NEAR(enemy.facing, c.turns ? k_pi / 2.0f : 2.0f, 1e-4f);
        EXPECT_NEAR(enemy.attack_facing, c.turns ? k_pi / 2.0f : 2.0f, 1e-4f);
        clear_actors();
    }
}

// In the second arena, action 303 at command timer 25 throws the ring: sound
// 245 and eight shots (1, 11) 45 degrees apart from its attack facing on, their
// speeds and accelerations by difficulty, a trail 38 every 9 ticks.
TEST_F(EnemyDuellistTest, ThrowsItsRingOfEightInTheSecondArena)
{
    const float speeds[] = {0.2f, 0.225f, 0.25f};
    const float accels[] = {0.002f, 0.00225f, 0.0025f};
    for (const std::int32_t d : {0, 1, 2}) {
        SCOPED_TRACE(d);
        play_flag(GF_DIFFICULTY) = d;
        GoActor& enemy = duellist(2, 8.0f);
        enemy.ai.cooldown = 5;
        enemy.script.SetAction(303);
        enemy_set_move(enemy, ACTOR_CMD_STOP_TURN, 25);
        enemy.attack_facing = 0.3f;
        take_sounds();
        arrange_draws({{1000, 300, 1000}});
        think(enemy);
        EXPECT_EQ(take_sounds(), std::vector<std::int32_t>{245});
        const std::vector<EnemyWorldShot> ring = shots();
        ASSERT_EQ(ring.size(), 8u);
        for (std::size_t k = 0; k < ring.size(); ++k) {
            const ShotParams& shot = *ring[k].params;
            const float angle = 0.3f + static_cast<float>(k + 1) * k_pi / 4.0f;
            EXPECT_EQ(shot.motion, 1);
            EXPECT_EQ(shot.effect_id, 11);
            EXPECT_NEAR(shot.dir.x, std::cos(angle), 1e-5f);
            EXPECT_NEAR(shot.dir.z, std::sin(angle), 1e-5f);
            EXPECT_FLOAT_EQ(shot.speed, speeds[d]);
            EXPECT_FLOAT_EQ(shot.accel, accels[d]);
            EXPECT_EQ(shot.trail_effect_id, 38);
            EXPECT_EQ(shot.trail_period, 9);
            EXPECT_EQ(shot.homing_period, 0);
        }
        clear_actors_and_objects();
    }
}

// A rung of an arena's ladder: the duellist of the arena `distance` from the hero, `offset` off
// facing it, playing an action with its cooldown and AI tick, thinks once over the draws; then the
// move, its cooldown `cooldown - cooldown_per_d` x the difficulty.
struct Rung {
    std::int32_t arena;
    const char* name;
    float distance;
    float offset = 0.0f;
    std::int32_t playing = ACTOR_ACTION_STAND;
    std::int32_t cooldown_before = 0;
    std::int32_t ticks = 100;
    std::vector<EnemyWorldDraw> draws;
    std::int32_t action, command, command_ticks;
    std::int32_t cooldown = 0, cooldown_per_d = 0;
};

const EnemyWorldDraw k_miss{1000, 300, 1000};

// The first arena's ladder over the distance, the action playing, the cooldown, the facing and the
// draws: the lunge (row 1) beside a chain row in one think; the close strike or lunge while it runs;
// the near strike; the feint; the dash's two lengths; nothing facing away or with the cooldown
// running; nothing at all before the 60th AI tick. The second arena's, every attack counted toward
// the rush: the counter strike (row 1); the close strike or counter strike while it runs; the near
// strike; the ring throw or the feint by the draw's parity; the far lunge.
const Rung k_ladders[] = {
    {.arena = 1,
     .name = "the lunge, then the dash",
     .distance = 4.5f,
     .draws = {{1000, 0, 6}, k_miss, {3, 0, 1}},
     .action = 301,
     .command = ACTOR_CMD_STOP,
     .command_ticks = 18,
     .cooldown = 26,
     .cooldown_per_d = 3},
    {.arena = 1,
     .name = "the lunge alone",
     .distance = 4.5f,
     .cooldown_before = 5,
     .draws = {{1000, 0, 6}},
     .action = 3,
     .command = ACTOR_CMD_STOP_TURN,
     .command_ticks = 18,
     .cooldown = 5},
    {.arena = 1,
     .name = "close while running: the strike",
     .distance = 1.0f,
     .playing = ACTOR_ACTION_RUN,
     .draws = {k_miss, {10, 0, 8}},
     .action = 7,
     .command = ACTOR_CMD_STOP,
     .command_ticks = 110,
     .cooldown = 128,
     .cooldown_per_d = 5},
    {.arena = 1,
     .name = "close while running: the lunge",
     .distance = 1.0f,
     .playing = ACTOR_ACTION_RUN,
     .draws = {k_miss, {10, 8, 10}},
     .action = 3,
     .command = ACTOR_CMD_STOP_TURN,
     .command_ticks = 28},
    {.arena = 1,
     .name = "near: the strike",
     .distance = 2.0f,
     .draws = {k_miss},
     .action = 7,
     .command = ACTOR_CMD_STOP,
     .command_ticks = 110,
     .cooldown = 128,
     .cooldown_per_d = 5},
    {.arena = 1,
     .name = "near while striking: the feint",
     .distance = 2.0f,
     .playing = 7,
     .draws = {k_miss, {1000, 0, 120}},
     .action = 311,
     .command = ACTOR_CMD_STOP_TURN,
     .command_ticks = 156,
     .cooldown = 176,
     .cooldown_per_d = 5},
    {.arena = 1,
     .name = "far: the long dash",
     .distance = 5.0f,
     .draws = {k_miss, k_miss, {3, 0, 1}},
     .action = 301,
     .command = ACTOR_CMD_STOP,
     .command_ticks = 18,
     .cooldown = 26,
     .cooldown_per_d = 3},
    {.arena = 1,
     .name = "far: the short dash",
     .distance = 5.0f,
     .draws = {k_miss, k_miss, {3, 1, 3}},
     .action = 301,
     .command = ACTOR_CMD_STOP,
     .command_ticks = 14,
     .cooldown = 22,
     .cooldown_per_d = 3},
    {.arena = 1,
     .name = "far, facing away",
     .distance = 5.0f,
     .offset = 2.0f,
     .draws = {k_miss, k_miss},
     .action = ACTOR_ACTION_STAND,
     .command = ACTOR_CMD_RUN_TO,
     .command_ticks = 10},
    {.arena = 1,
     .name = "the cooldown running",
     .distance = 2.0f,
     .cooldown_before = 5,
     .draws = {k_miss},
     .action = ACTOR_ACTION_STAND,
     .command = ACTOR_CMD_RUN_TO,
     .command_ticks = 10,
     .cooldown = 5},
    {.arena = 1,
     .name = "before the 60th tick",
     .distance = 1.0f,
     .playing = ACTOR_ACTION_RUN,
     .ticks = 59,
     .draws = {{1000, 0, 6}},
     .action = ACTOR_ACTION_RUN,
     .command = ACTOR_CMD_RUN_TO,
     .command_ticks = 10},

    {.arena = 2,
     .name = "the counter strike",
     .distance = 4.5f,
     .draws = {{1000, 0, 24}},
     .action = 302,
     .command = ACTOR_CMD_STOP_TURN,
     .command_ticks = 60,
     .cooldown = 78,
     .cooldown_per_d = 5},
    {.arena = 2,
     .name = "close while running: the strike",
     .distance = 1.0f,
     .playing = ACTOR_ACTION_RUN,
     .draws = {k_miss, {1000, 0, 750}},
     .action = 7,
     .command = ACTOR_CMD_STOP,
     .command_ticks = 110,
     .cooldown = 128,
     .cooldown_per_d = 5},
    {.arena = 2,
     .name = "close while running: the counter",
     .distance = 1.0f,
     .playing = ACTOR_ACTION_RUN,
     .draws = {k_miss, {1000, 750, 1000}},
     .action = 302,
     .command = ACTOR_CMD_STOP_TURN,
     .command_ticks = 60,
     .cooldown = 78,
     .cooldown_per_d = 5},
    {.arena = 2,
     .name = "near: the strike",
     .distance = 2.0f,
     .draws = {k_miss},
     .action = 7,
     .command = ACTOR_CMD_STOP,
     .command_ticks = 110,
     .cooldown = 128,
     .cooldown_per_d = 5},
    {.arena = 2,
     .name = "near while countering: nothing near",
     .distance = 2.0f,
     .playing = 302,
     .draws = {k_miss, k_miss},
     .action = 302,
     .command = ACTOR_CMD_RUN_TO,
     .command_ticks = 10},
    {.arena = 2,
     .name = "mid: the ring throw",
     .distance = 5.0f,
     .draws = {k_miss, {1000, 0, 120}, {2, 0, 1}},
     .action = 303,
     .command = ACTOR_CMD_STOP_TURN,
     .command_ticks = 60,
     .cooldown = 78,
     .cooldown_per_d = 5},
    {.arena = 2,
     .name = "mid: the feint",
     .distance = 5.0f,
     .draws = {k_miss, {1000, 0, 120}, {2, 1, 2}},
     .action = 311,
     .command = ACTOR_CMD_STOP,
     .command_ticks = 70,
     .cooldown = 88,
     .cooldown_per_d = 5},
    {.arena = 2,
     .name = "far: the lunge",
     .distance = 5.0f,
     .draws = {k_miss, k_miss, {1000, 0, 120}},
     .action = 306,
     .command = ACTOR_CMD_STOP_TURN,
     .command_ticks = 30,
     .cooldown = 48,
     .cooldown_per_d = 5},
};

TEST_F(EnemyDuellistTest, ClimbsEachArenasLadder)
{
    for (const std::int32_t d : {0, 2}) {
        play_flag(GF_DIFFICULTY) = d;
        for (const Rung& c : k_ladders) {
            SCOPED_TRACE(::testing::Message() << "arena " << c.arena << ": " << c.name << ", d " << d);
            GoActor& enemy = duellist(c.arena, c.distance, c.offset);
            enemy.script.SetAction(c.playing);
            enemy.ai.cooldown = c.cooldown_before;
            enemy.ai.tick_counter = c.ticks;
            arrange_draws(c.draws);
            think(enemy);
            expect_move(enemy, {c.action, c.command, c.command_ticks, c.cooldown - c.cooldown_per_d * d});
            clear_actors();
        }
    }
}

// In the second arena five far chances are taken: two lunges and three counted; then, nearer than
// 4.25, the rush (305, command 2 for 156, cooldown 174 on every setting).
TEST_F(EnemyDuellistTest, RushesAfterFiveAttacksInTheSecondArena)
{
    GoActor& enemy = duellist(2, 5.0f);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        enemy.script.SetAction(ACTOR_ACTION_STAND);
        enemy.ai.cooldown = 0;
        enemy_set_move(enemy, ACTOR_CMD_RUN_TO, 10);
        arrange_draws({k_miss, k_miss, {1000, 0, 120}});
        think(enemy);
        EXPECT_EQ(action(enemy), i < 2 ? 306 : ACTOR_ACTION_STAND);
    }
    target_at(enemy, 3.5f);
    enemy.script.SetAction(ACTOR_ACTION_STAND);
    enemy.ai.cooldown = 0;
    enemy_set_move(enemy, ACTOR_CMD_RUN_TO, 10);
    arrange_draws({k_miss, k_miss, {1000, 0, 120}});
    think(enemy);
    expect_move(enemy, {305, ACTOR_CMD_STOP, 156, 174});
}

// While its strike plays it turns at 0.2, 0.4 or 0.6 of its turn rate by
// difficulty, else at the whole rate.
TEST_F(EnemyDuellistTest, TurnsSlowlyWhileItStrikes)
{
    for (const std::int32_t d : {0, 1, 2}) {
        SCOPED_TRACE(d);
        play_flag(GF_DIFFICULTY) = d;
        GoActor& enemy = duellist(1, 8.0f);
        enemy.ai.cooldown = 5;
        const float base = enemy.ai.move_params.turn_rate;
        enemy.script.SetAction(ACTOR_ACTION_ATTACK);
        arrange_draws({{1000, 300, 1000}});
        think(enemy);
        EXPECT_FLOAT_EQ(enemy.ai.move_params.turn_rate, base * (0.2f + 0.2f * static_cast<float>(d)));
        enemy.script.SetAction(ACTOR_ACTION_STAND);
        arrange_draws({{1000, 300, 1000}});
        think(enemy);
        EXPECT_FLOAT_EQ(enemy.ai.move_params.turn_rate, base);
        clear_actors();
    }
}

// Below half HP, walking toward the hero beyond 3.5 at full alpha, a roll below
// 250 starts the vanish: action 313 at once, the goal 95 % of the way to the
// hero on a draw below 20 (its y 0), turned on it. A roll of 250, half HP, or a
// hero within 3.5 leave it fighting.
TEST_F(EnemyDuellistTest, VanishesBelowHalfHp)
{
    const EnemyWorldDraw miss{1000, 300, 1000};
    struct Case {
        const char* name;
        bool below;
        float distance;
        std::vector<EnemyWorldDraw> draws;
        bool vanishes;
    };
    const Case cases[] = {
        {"below half, a roll below 250", true, 8.0f, {miss, {1000, 0, 250}, {100, 0, 20}}, true},
        {"below half, a roll of 250", true, 8.0f, {miss, {1000, 250, 260}}, false},
        {"half HP", false, 8.0f, {miss}, false},
        {"the hero within 3.5", true, 3.5f, {miss}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& enemy = duellist(1, c.distance);
        half_hp(enemy, c.below);
        enemy.ai.cooldown = 5;
        enemy.script.SetAction(ACTOR_ACTION_RUN);
        const D3DXVECTOR3 at = position(enemy);
        arrange_draws(c.draws);
        think(enemy);
        EXPECT_EQ(action(enemy) == 313, c.vanishes);
        if (c.vanishes) {
            const D3DXVECTOR3 goal = enemy.ai.set_point;
            EXPECT_NEAR(goal.x, at.x + 0.95f * c.distance, 1e-3f);
            EXPECT_NEAR(goal.z, at.z, 1e-3f);
            EXPECT_EQ(goal.y, 0.0f);
            EXPECT_NEAR(enemy.facing, 0.0f, 1e-4f);
        }
        clear_actors();
    }
}

// Its first run tick fires the fan from 0.5 below its position at the hero: one
// shot on Normal and Hard, three at 0, +22.5 and -22.5 degrees on Nightmare;
// body 34 at 0.25 in the first arena, 11 at the table's speed in the second;
// homing every tick at one degree.
TEST_F(EnemyDuellistTest, FiresItsFanAsTheRunBegins)
{
    const float speeds[] = {0.24f, 0.245f, 0.25f};
    for (const std::int32_t layout : {1, 2}) {
        for (const std::int32_t d : {0, 1, 2}) {
            SCOPED_TRACE(::testing::Message() << "layout " << layout << ", d " << d);
            play_flag(GF_DIFFICULTY) = d;
            GoActor& enemy = duellist(layout, 8.0f);
            half_hp(enemy, true);
            enemy.ai.cooldown = 5;
            enemy.event_bits = 0;
            for (int hit = 0; hit < 7; ++hit) {
                enemy.event_bits = ACTOR_EVENT_HIT_BURST;
                arrange_draws({{1000, 300, 1000}, {1000, 300, 1000}});
                think(enemy);
            }
            ASSERT_EQ(action(enemy), 313);
            enemy.event_bits = 0;
            const D3DXVECTOR3 at = position(enemy);
            const float heading = enemy_heading_to(enemy, position(hero()));
            think(enemy);
            const std::vector<EnemyWorldShot> fan = shots();
            const std::size_t count = d == 2 ? 3 : 1;
            ASSERT_EQ(fan.size(), count);
            const float offsets[] = {0.0f, 22.5f, -22.5f};
            for (std::size_t i = 0; i < count; ++i) {
                const ShotParams& shot = *fan[i].params;
                const float angle = heading + offsets[i] * 0.017453292f;
                EXPECT_EQ(shot.motion, 2);
                EXPECT_EQ(shot.effect_id, layout == 1 ? 34 : 11);
                EXPECT_FLOAT_EQ(shot.speed, layout == 1 ? 0.25f : speeds[d]);
                EXPECT_NEAR(shot.dir.x, std::cos(angle), 1e-5f);
                EXPECT_NEAR(shot.dir.z, std::sin(angle), 1e-5f);
                EXPECT_FLOAT_EQ(shot.pos.y, at.y - 0.5f);
                EXPECT_EQ(shot.homing_period, 1);
                EXPECT_FLOAT_EQ(shot.turn_rate, 0.017453292f);
                EXPECT_FLOAT_EQ(shot.motion_c, 12.0f);
            }
            clear_actors_and_objects();
        }
    }
}

// The run in the world: it fades out by 25 a think while its vanish's mark is
// set, runs toward its goal raising dust, and ends there with action 314 (turn
// delay 9, command 0x800 for one tick, target mode 0); back in its fight it
// fades in by 25 a think to full alpha.
TEST_F(EnemyDuellistTest, RunsFadedToItsGoalAndFadesBackIn)
{
    GoActor& enemy = duellist(1, 10.0f);
    half_hp(enemy, true);
    enemy.ai.cooldown = 5;
    enemy.script.SetAction(ACTOR_ACTION_RUN);
    arrange_draws({{1000, 300, 1000}, {1000, 0, 250}, {100, 0, 20}});
    think(enemy);
    ASSERT_EQ(action(enemy), 313);
    const D3DXVECTOR3 goal = enemy.ai.set_point;
    const float start = std::hypot(goal.x - position(enemy).x, goal.z - position(enemy).z);
    const int ran = run_while([&] { return action(enemy) == 313; }, 60);
    EXPECT_LT(ran, 60);
    EXPECT_EQ(action(enemy), 314);
    EXPECT_EQ(enemy.ai.turn_delay, 8) << "9, one taken by the awareness";
    EXPECT_EQ(enemy.ai.target_mode, ACTOR_AIM_TARGET);
    EXPECT_LT(enemy.alpha, 0.5f);
    const float left = std::hypot(goal.x - position(enemy).x, goal.z - position(enemy).z);
    EXPECT_LT(left, start - 1.0f) << "it ran toward the goal";

    // Back in the fight the fade comes back.
    const float faded = enemy.alpha;
    run(3);
    EXPECT_GT(enemy.alpha, faded);
    run(12);
    EXPECT_EQ(enemy.alpha, 1.0f);
}

// The run's end by its three tests, a think by itself: within 0.4 of the goal;
// vanish ticks at a threshold of 20 + a draw % 40; standing where it stood the
// think before. Otherwise it runs on (turn delay 1, target mode 4, command
// 0x800 for one tick) with the dust bit.
TEST_F(EnemyDuellistTest, EndsItsRunAtTheGoalByTimeOrStandingStill)
{
    struct Case {
        const char* name;
        float goal_off;
        std::int32_t threshold_draw; // % 40
        bool moved;
        bool ends;
    };
    const Case cases[] = {{"running on", 5.0f, 39, true, false},
                          {"within 0.4", 0.39f, 39, true, true},
                          {"at its threshold", 5.0f, 0, true, true},
                          {"standing still", 5.0f, 39, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& enemy = duellist(1, 8.0f);
        half_hp(enemy, true);
        enemy.ai.cooldown = 5;
        enemy.script.SetAction(ACTOR_ACTION_RUN);
        arrange_draws({{1000, 300, 1000}, {1000, 0, 250}, {100, 0, 20}});
        think(enemy);
        ASSERT_EQ(action(enemy), 313);
        // Nineteen run ticks so far, the goal kept 5 ahead: the fan's tick and
        // eighteen more.
        for (int i = 0; i < 19; ++i) {
            enemy.world._41 += 0.001f;
            enemy.ai.set_point = position(enemy) + D3DXVECTOR3(5.0f, 0.0f, 0.0f);
            think(enemy);
            ASSERT_EQ(action(enemy), 313) << i;
        }
        if (c.moved) enemy.world._41 += 0.001f;
        enemy.ai.set_point = position(enemy) + D3DXVECTOR3(c.goal_off, 0.0f, 0.0f);
        enemy.walk_flags = 0;
        arrange_draws({{40, c.threshold_draw, c.threshold_draw + 1}});
        think(enemy);
        EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_RUN);
        EXPECT_EQ(enemy.ai.command_timer, 1);
        if (c.ends) {
            EXPECT_EQ(action(enemy), 314);
            EXPECT_EQ(enemy.ai.turn_delay, 9);
        } else {
            EXPECT_EQ(action(enemy), 313);
            EXPECT_EQ(enemy.ai.turn_delay, 1);
            EXPECT_EQ(enemy.ai.target_mode, ACTOR_AIM_SET_POINT);
            EXPECT_NE(enemy.walk_flags & ACTOR_WALK_STEPPED, 0u);
        }
        clear_actors_and_objects();
    }
}

// Over a void with no hero the goal search takes its random steps, finds no
// ground below any of them and ends after 32: the vanish goes on from the last
// one, at height 0.
TEST_F(EnemyDuellistTest, EndsItsGoalSearchOverAVoid)
{
    GoActor& enemy = duellist(1, 8.0f);
    half_hp(enemy, true);
    enemy.ai.cooldown = 5;
    enemy.ai.set_point = D3DXVECTOR3(500.0f, 3.0f, 500.0f);
    GoActor* kept = g_player;
    g_player = nullptr;
    for (int hit = 0; hit < 7; ++hit) {
        enemy.event_bits = ACTOR_EVENT_HIT_BURST;
        if (hit < 6) arrange_draws({{1000, 300, 1000}, {1000, 300, 1000}});
        think(enemy);
    }
    g_player = kept;
    ASSERT_EQ(action(enemy), 313);
    const D3DXVECTOR3 goal = enemy.ai.set_point;
    EXPECT_EQ(goal.y, 0.0f);
    EXPECT_LE(std::fabs(goal.x - 500.0f), 32 * 3.5f);
    EXPECT_LE(std::fabs(goal.z - 500.0f), 32 * 3.5f);
    EXPECT_GT(std::fabs(goal.x - 500.0f) + std::fabs(goal.z - 500.0f), 0.0f) << "it stepped";
}

// Its HP goes to the enemy gauge whenever it changes, but not while it is
// stunned.
TEST_F(EnemyDuellistTest, ShowsItsHpButNotWhileStunned)
{
    GoActor& enemy = duellist(1, 8.0f);
    enemy.ai.cooldown = 5;
    arrange_draws({{1000, 300, 1000}});
    think(enemy);
    EXPECT_EQ(gauge().owner, enemy.object_id);
    enemy.status.hp -= 10.0f;
    enemy.stun = 5;
    think(enemy);
    EXPECT_FLOAT_EQ(gauge().target, enemy.status.hp + 10.0f);
    enemy.stun = 0;
    arrange_draws({{1000, 300, 1000}});
    think(enemy);
    EXPECT_FLOAT_EQ(gauge().target, enemy.status.hp);
}
