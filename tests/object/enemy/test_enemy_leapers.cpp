// The leapers on the bench: the duel kind 36 runs (squaring up, the leap and its steering in the
// air, the circle's range and answers, the move factor kept across an idle) and kind 56's jumps
// (gap, ledge, step, the hero's casts), take-offs, moves and running away. A think is called by
// itself where a case rests on its inputs; whole ticks run where the case is the enemy in the
// world.
#include "doubles/enemy_world.h"

#include "core/maths.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "object/enemy/enemy_local.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <span>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr std::int32_t k_hero_busy = ACTOR_ACTION_HEAVY_HURT; // neither an attack, a cast nor open
constexpr std::int32_t k_action_hop_back = 300;

using Draws = std::function<bool(std::span<const std::int32_t>)>;

bool per_mille_below(std::int32_t value, std::int32_t n)
{
    return value % 1000 < n;
}

float flat_length(const D3DXVECTOR3& v)
{
    return std::hypot(v.x, v.z);
}

float flat_distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return flat_length(a - b);
}

class EnemyLeaperTest : public EnemyWorldTest {
protected:
    void SetUp() override
    {
        EnemyWorldTest::SetUp();
        if (!HasFatalFailure()) use_script(ENEMY_WORLD_DUEL_SCRIPT);
    }
    // The hero as the thinks read it; no step runs in between.
    void hero_does(std::int32_t hero_action, float move_scale = 1.0f)
    {
        hero().script.current_action = hero_action;
        hero().script.move_scale = move_scale;
        hero().on_ground = 1;
        hero().vertical_speed = 0.0f;
    }
    static bool jumping(const GoActor& enemy) { return action(enemy) == ACTOR_ACTION_JUMP; }
};

// ---- Kind 36 and the duel --------------------------------------------------------------------------

class EnemyDuelLeaperTest : public EnemyLeaperTest {
protected:
    static EnemyDuelWords& duel_of(GoActor& leaper) { return leaper.ai.words<EnemyDuelWords>(); }
    // A kind 36 in the given phase (seen last think too), its cooldown run out, the hero along its
    // facing (+x) at the flat distance and the rise.
    GoActor& leaper_in(std::int32_t phase, float distance, float rise = 0.0f,
                       const D3DXVECTOR3& at = {0.0f, 0.0f, 10.0f})
    {
        GoActor& leaper = fighter(36, at);
        target_ahead(leaper, distance, 0.0f, rise);
        duel_of(leaper).phase = duel_of(leaper).previous_phase = phase;
        leaper.ai.cooldown = 0;
        hero_does(k_hero_busy);
        return leaper;
    }
};

// The range the circle keeps: nearer than 5.0 a nudge of 0.03 x the row's factor away from the
// hero (walking in place, command 32), beyond 6.0 the same toward it, none between; into the bump
// velocity. A wall within 1.8 behind sends it back to squaring up; a row's gated action skips it.
TEST_F(EnemyDuelLeaperTest, TheDuelKeepsItsRangeByNudges)
{
    constexpr std::int32_t gated_by_swing[] = {ACTOR_ACTION_ATTACK};
    constexpr float wall_z = ENEMY_ARENA_WALL_Z;
    const D3DXVECTOR3 open{0.0f, 0.0f, 10.0f};
    struct Case {
        const char* name;
        D3DXVECTOR3 at;
        float facing; // the hero along it
        float distance, rise;
        std::span<const std::int32_t> gated;
        float factor;
        std::int32_t playing;
        float nudge; // along the facing
        std::int32_t phase;
    };
    const Case cases[] = {
        {"near", open, 0.0f, 4.0f, 0.0f, {}, 1.0f, ACTOR_ACTION_STAND, -0.03f, ENEMY_DUEL_CIRCLE},
        {"near, a factor of 2",
         open,
         0.0f,
         4.0f,
         0.0f,
         {},
         2.0f,
         ACTOR_ACTION_STAND,
         -0.06f,
         ENEMY_DUEL_CIRCLE},
        {"far", open, 0.0f, 7.0f, 0.0f, {}, 1.0f, ACTOR_ACTION_STAND, 0.03f, ENEMY_DUEL_CIRCLE},
        {"in range", open, 0.0f, 5.5f, 0.0f, {}, 1.0f, ACTOR_ACTION_STAND, 0.0f, ENEMY_DUEL_CIRCLE},
        {"near, gated by a swing it plays", open, 0.0f, 4.0f, 0.0f, gated_by_swing, 1.0f, ACTOR_ACTION_ATTACK,
         0.0f, ENEMY_DUEL_CIRCLE},
        {"near, gated by a swing it does not play", open, 0.0f, 4.0f, 0.0f, gated_by_swing, 1.0f,
         ACTOR_ACTION_STAND, -0.03f, ENEMY_DUEL_CIRCLE},
        {"near, the wall 1.5 behind",
         {0.0f, 0.0f, wall_z + 1.5f},
         k_pi / 2.0f,
         4.0f,
         0.0f,
         {},
         1.0f,
         ACTOR_ACTION_STAND,
         -0.03f,
         ENEMY_DUEL_FACE},
        {"near, the wall 2.1 behind",
         {0.0f, 0.0f, wall_z + 2.1f},
         k_pi / 2.0f,
         4.0f,
         0.0f,
         {},
         1.0f,
         ACTOR_ACTION_STAND,
         -0.03f,
         ENEMY_DUEL_CIRCLE},
        {"the hero straight above",
         open,
         0.0f,
         0.0f,
         3.0f,
         {},
         1.0f,
         ACTOR_ACTION_STAND,
         0.0f,
         ENEMY_DUEL_CIRCLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& leaper = fighter(36, c.at, c.facing);
        target_ahead(leaper, c.distance, 0.0f, c.rise);
        EnemyDuelWords& words = duel_of(leaper);
        words.phase = ENEMY_DUEL_CIRCLE;
        words.phase_ticks = 5;
        leaper.script.SetAction(c.playing);
        enemy_set_move(leaper, ACTOR_CMD_STOP, 30);
        leaper.bump_velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        enemy_duel_keep_range(leaper,
                              {.leap_push = 0.8f,
                               .pass_cooldown_base = 90,
                               .pass_cooldown_span = 30,
                               .range_gated_by = c.gated,
                               .range_factor = c.factor},
                              words);
        const D3DXVECTOR3 along(std::cos(c.facing), 0.0f, std::sin(c.facing));
        EXPECT_NEAR(D3DXVec3Dot(&leaper.bump_velocity, &along), c.nudge, 1e-6f);
        EXPECT_NEAR(flat_length(leaper.bump_velocity), std::fabs(c.nudge), 1e-6f);
        const bool kept = c.playing != ACTOR_ACTION_ATTACK || c.gated.empty();
        const bool out_of_range = c.distance < 5.0f || c.distance > 6.0f;
        EXPECT_EQ(leaper.ai.move_command, kept && out_of_range ? ACTOR_CMD_WALK : ACTOR_CMD_STOP);
        EXPECT_EQ(words.phase, c.phase);
        EXPECT_EQ(words.phase_ticks, c.phase == ENEMY_DUEL_FACE ? 0u : 5u);
        clear_actors();
    }
}

// In the world the nudges carry a circling leaper out to its range from a still hero 4 away, and in
// toward it from 7 away.
TEST_F(EnemyDuelLeaperTest, TheCircleDriftsToItsRangeFromAStillHero)
{
    for (const float start : {4.0f, 7.0f}) {
        SCOPED_TRACE(start);
        const D3DXVECTOR3 at{0.0f, 0.0f, 10.0f};
        GoActor& leaper = leaper_in(ENEMY_DUEL_CIRCLE, start, 0.0f, at);
        hero_pose(
            {.position = at + D3DXVECTOR3(start, 0.0f, 0.0f), .action = k_hero_busy, .move_scale = 1.0f});
        run(12);
        EXPECT_EQ(duel_of(leaper).phase, ENEMY_DUEL_CIRCLE);
        const float now = flat_distance(position(leaper), position(hero()));
        if (start < 5.0f)
            EXPECT_GT(now, start + 0.1f);
        else
            EXPECT_LT(now, start - 0.1f);
        clear_actors();
    }
}

// It squares up (a stand of 30) until it faces the hero within pi/4; then the leap begins at once
// with the cooldown of 90-119 on Normal, 30 less a step; the leap asks for its action on its first
// tick, takes off at mark 1 (0.35 up, 0.8 along the facing) and steers while in the air; after 11
// ticks, on the ground with its leap's action over, it circles, standing at a move factor of 0 and
// answering nothing while that cooldown runs.
TEST_F(EnemyDuelLeaperTest, Kind36SquaresUpLeapsAndCircles)
{
    const struct {
        std::int32_t difficulty;
        std::int32_t least;
    } cases[] = {{0, 90}, {1, 60}, {2, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difficulty);
        play_flag(GF_DIFFICULTY) = c.difficulty;
        enemy_row(36).move.move_factor = 0.05f;
        GoActor& leaper = leaper_in(ENEMY_DUEL_FACE, 12.0f);
        EnemyDuelWords& words = duel_of(leaper);
        leaper.facing = 1.0f; // the hero 57 degrees off
        think(leaper);
        EXPECT_EQ(words.phase, ENEMY_DUEL_FACE);
        EXPECT_EQ(leaper.ai.move_command, ACTOR_CMD_STOP);
        EXPECT_EQ(leaper.ai.command_timer, 30);

        leaper.facing = 0.7f;
        rand_arrange([](std::span<const std::int32_t> v) { return v[0] % 30 == 29; }, 1);
        think(leaper);
        EXPECT_EQ(words.phase, ENEMY_DUEL_LEAP);
        EXPECT_EQ(words.phase_ticks, 0u);
        EXPECT_EQ(leaper.ai.cooldown, c.least + 29);
        EXPECT_FALSE(jumping(leaper));

        think(leaper);
        EXPECT_TRUE(jumping(leaper));
        EXPECT_FLOAT_EQ(leaper.ai.move_params.move_factor, 0.05f);

        // The take-off, the hero behind it 14 away: one steering step brakes the push by 1/16 and
        // pulls 0.05 of it toward the hero, 0.8 x (15/16 - 1/20) = 0.71 along the facing.
        leaper.facing = 0.0f;
        target_ahead(leaper, 14.0f, k_pi);
        leaper.script.mark = 1;
        leaper.push_velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        think(leaper);
        EXPECT_FALSE(leaper.on_ground);
        EXPECT_FLOAT_EQ(leaper.vertical_speed, 0.35f);
        EXPECT_NEAR(leaper.push_velocity.x, 0.71f, 1e-5f);
        EXPECT_NEAR(leaper.push_velocity.z, 0.0f, 1e-6f);

        leaper.on_ground = 1;
        leaper.script.SetAction(ACTOR_ACTION_STAND);
        leaper.script.mark = 0;
        for (int i = 0; i < 10 && words.phase_ticks < 10; ++i)
            think(leaper);
        EXPECT_EQ(words.phase, ENEMY_DUEL_LEAP) << "the tenth tick";
        think(leaper);
        EXPECT_EQ(words.phase, ENEMY_DUEL_CIRCLE);
        EXPECT_EQ(words.phase_ticks, 0u);
        think(leaper);
        EXPECT_EQ(words.phase, ENEMY_DUEL_CIRCLE);
        EXPECT_EQ(leaper.ai.move_params.move_factor, 0.0f);
        EXPECT_EQ(leaper.ai.move_command, ACTOR_CMD_STOP) << "no answer while the cooldown runs";
        clear_actors();
    }
}

// In the air, while the mark is below 2, it steers its push v by where it would land (40 v on): a
// landing within 6.0 of a hero who swings (262-265, 269, 272) or jumps (in the air rising faster
// than -0.1) turns it aside, braking by 1/8 while it closes in and speeding up by 1/8 once past
// the hero (20 |v| beyond it) or moving away; otherwise it homes in by 1/16 the other way round,
// at most 0.75. The hero at its very point counts as passed and pulls nowhere.
TEST_F(EnemyDuelLeaperTest, Kind36SteersItsLeapByWhereItWouldLand)
{
    struct Case {
        const char* name;
        float v;       // along +x
        D3DXVECTOR3 t; // the target vector
        std::int32_t hero_action;
        bool hero_in_air;
        float hero_vertical;
        float after; // v along +x
    };
    const Case cases[] = {
        {"closing on a swinging hero: brake and turn aside",
         0.2f,
         {6.0f, 0.0f, 0.0f},
         PLAYER_ACTION_AIR_COMBO_FIRST,
         false,
         0.0f,
         0.175f - 0.03f},
        {"carried past a swinging hero: speed on",
         0.15f,
         {2.0f, 0.0f, 0.0f},
         PLAYER_ACTION_AIR_COMBO_FIRST,
         false,
         0.0f,
         0.16875f - 0.0225f},
        {"moving away from a swinging hero: speed on",
         -0.05f,
         {2.0f, 0.0f, 0.0f},
         PLAYER_ACTION_AIR_COMBO_FIRST,
         false,
         0.0f,
         -0.05625f - 0.0075f},
        {"closing on a hero jumping at it", 0.2f, {6.0f, 0.0f, 0.0f}, k_hero_busy, true, 0.0f, 0.145f},
        {"closing on a hero falling fast: home in",
         0.2f,
         {6.0f, 0.0f, 0.0f},
         k_hero_busy,
         true,
         -0.2f,
         0.2125f + 0.01f},
        {"closing on a swinging hero far from the landing: home in",
         0.2f,
         {20.0f, 0.0f, 0.0f},
         PLAYER_ACTION_AIR_COMBO_FIRST,
         false,
         0.0f,
         0.2225f},
        {"carried past a still hero: brake",
         0.2f,
         {3.0f, 0.0f, 0.0f},
         k_hero_busy,
         false,
         0.0f,
         0.1875f + 0.01f},
        {"homing at most 0.75", 0.7f, {40.0f, 0.0f, 0.0f}, k_hero_busy, false, 0.0f, 0.75f},
        {"the hero at its very point", 0.2f, {0.0f, 0.0f, 0.0f}, k_hero_busy, false, 0.0f, 0.1875f},
        {"the hero straight above", 0.2f, {0.0f, 3.0f, 0.0f}, k_hero_busy, false, 0.0f, 0.1875f},
        {"standing still at the hero's point", 0.0f, {0.0f, 0.0f, 0.0f}, k_hero_busy, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& leaper = leaper_in(ENEMY_DUEL_LEAP, 10.0f);
        leaper.ai.target_vector = c.t;
        leaper.ai.target_distance = D3DXVec3Length(&c.t);
        duel_of(leaper).phase_ticks = 4;
        leaper.script.SetAction(ACTOR_ACTION_JUMP);
        leaper.script.mark = 0;
        leaper.on_ground = 0;
        leaper.push_velocity = D3DXVECTOR3(c.v, 0.0f, 0.0f);
        hero_does(c.hero_action);
        hero().on_ground = c.hero_in_air ? 0 : 1;
        hero().vertical_speed = c.hero_vertical;
        think(leaper);
        const D3DXVECTOR3& v = leaper.push_velocity;
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        EXPECT_NEAR(v.x, c.after, 1e-5f);
        EXPECT_EQ(v.z, 0.0f);

        leaper.script.mark = 2;
        const D3DXVECTOR3 landing = v;
        think(leaper);
        EXPECT_EQ(leaper.push_velocity, landing) << "no steering from the landing mark";
        clear_actors();
    }
}

// Circling with its cooldown run out it answers the hero, after keeping its range: a cast while
// level with it (|t.y| below 2.0) or the hero beyond 9.0 sends it back to squaring up; a swing
// within 6.0 a hop back at a draw of 300 or more (0.6 away turned within 0.5 rad, 0.17 up, action
// 300, cooldown 60-89 less 15 a step), else squaring up; the hero standing open (at rest, or moving
// at a scale below 0.1) at 60 in 1000, or within 0.75, a strike at a draw of 300 or more (action
// 7, cooldown 120-169 less 25 a step), else squaring up. A running cooldown holds every answer.
TEST_F(EnemyDuelLeaperTest, Kind36AnswersTheHeroWhileCircling)
{
    enum Answer { NONE, FACE, HOP, STRIKE };
    struct Case {
        const char* name;
        float distance, rise;
        std::int32_t hero_action;
        float move_scale;
        std::int32_t cooldown;
        Draws draws;
        Answer answer;
    };
    const auto first_below = [](std::int32_t n) {
        return Draws([n](std::span<const std::int32_t> v) { return per_mille_below(v[0], n); });
    };
    const auto first_not_below = [](std::int32_t n) {
        return Draws([n](std::span<const std::int32_t> v) { return !per_mille_below(v[0], n); });
    };
    const auto open_then = [](bool strikes) {
        return Draws([strikes](std::span<const std::int32_t> v) {
            return per_mille_below(v[0], 60) && per_mille_below(v[1], 300) != strikes;
        });
    };
    const Case cases[] = {
        {"a cast level with it", 5.5f, 1.0f, PLAYER_ACTION_CAST_0, 1.0f, 0, nullptr, FACE},
        {"a charged cast level with it", 5.5f, -1.0f, PLAYER_ACTION_CHARGED_CAST_0, 1.0f, 0, nullptr, FACE},
        {"a cast from 2.5 above", 5.5f, 2.5f, PLAYER_ACTION_CAST_0, 1.0f, 0, first_not_below(60), NONE},
        {"the hero beyond 9.0", 9.5f, 0.0f, k_hero_busy, 1.0f, 0, nullptr, FACE},
        {"the hero beyond 9.0, 2.5 above", 9.5f, 2.5f, k_hero_busy, 1.0f, 0, nullptr, NONE},
        {"a swing within 6.0, a draw of 300", 5.5f, 0.0f, PLAYER_ACTION_SWING_FIRST, 1.0f, 0,
         first_not_below(300), HOP},
        {"a swing within 6.0, a draw below 300", 5.5f, 0.0f, PLAYER_ACTION_SWING_FIRST, 1.0f, 0,
         first_below(300), FACE},
        {"a swing at 6.5", 6.5f, 0.0f, PLAYER_ACTION_SWING_FIRST, 1.0f, 0, first_not_below(60), NONE},
        {"the hero standing, the draws", 5.5f, 0.0f, ACTOR_ACTION_STAND, 1.0f, 0, open_then(true), STRIKE},
        {"the hero standing, a second draw below 300", 5.5f, 0.0f, ACTOR_ACTION_STAND, 1.0f, 0,
         open_then(false), FACE},
        {"the hero standing, a first draw of 60", 5.5f, 0.0f, ACTOR_ACTION_STAND, 1.0f, 0,
         first_not_below(60), NONE},
        {"the hero moving at a scale of 0.05", 5.5f, 0.0f, k_hero_busy, 0.05f, 0, open_then(true), STRIKE},
        {"the hero busy, within 0.75", 0.5f, 0.0f, k_hero_busy, 1.0f, 0,
         [](std::span<const std::int32_t> v) { return !per_mille_below(v[1], 300); }, STRIKE},
        {"the hero standing, the cooldown running", 5.5f, 0.0f, ACTOR_ACTION_STAND, 1.0f, 5, open_then(true),
         NONE},
    };
    play_flag(GF_DIFFICULTY) = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& leaper = leaper_in(ENEMY_DUEL_CIRCLE, c.distance, c.rise);
        EnemyDuelWords& words = duel_of(leaper);
        words.phase_ticks = 5;
        leaper.ai.cooldown = c.cooldown;
        leaper.script.SetAction(ACTOR_ACTION_STAND);
        hero_does(c.hero_action, c.move_scale);
        leaper.push_velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        if (c.draws) rand_arrange(c.draws, 2);
        think(leaper);
        EXPECT_EQ(words.phase, c.answer == FACE ? ENEMY_DUEL_FACE : ENEMY_DUEL_CIRCLE);
        EXPECT_EQ(action(leaper), c.answer == HOP      ? k_action_hop_back
                                  : c.answer == STRIKE ? ACTOR_ACTION_ATTACK
                                                       : ACTOR_ACTION_STAND);
        if (c.answer == NONE || c.answer == FACE) {
            EXPECT_EQ(leaper.ai.cooldown, c.cooldown);
        }
        if (c.answer == HOP) {
            EXPECT_NEAR(flat_length(leaper.push_velocity), 0.6f, 1e-5f);
            const float off =
                math_angle_diff(math_atan2f(leaper.push_velocity.z, leaper.push_velocity.x), k_pi);
            EXPECT_LE(std::fabs(off), 0.5f);
            EXPECT_FLOAT_EQ(leaper.vertical_speed, 0.17f);
            EXPECT_FALSE(leaper.on_ground);
            EXPECT_GE(leaper.ai.cooldown, 45);
            EXPECT_LE(leaper.ai.cooldown, 74);
        } else {
            EXPECT_EQ(leaper.push_velocity, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        }
        if (c.answer == STRIKE) {
            EXPECT_GE(leaper.ai.cooldown, 95);
            EXPECT_LE(leaper.ai.cooldown, 144);
        }
        clear_actors();
    }
}

// An idle leaper goes back to squaring up; the move factor of its row stays the one it walks with,
// even when it went idle from the circle, which stands at a move factor of 0.
TEST_F(EnemyDuelLeaperTest, Kind36KeepsItsMoveFactorAcrossAnIdle)
{
    enemy_row(36).move.move_factor = 0.05f;
    GoActor& leaper = leaper_in(ENEMY_DUEL_CIRCLE, 5.5f);
    think(leaper);
    ASSERT_EQ(leaper.ai.move_params.move_factor, 0.0f);
    actor_ai_set_idle(leaper);
    think(leaper);
    EXPECT_EQ(duel_of(leaper).phase, ENEMY_DUEL_FACE);
    EXPECT_EQ(duel_of(leaper).previous_phase, ENEMY_DUEL_FACE);
    actor_ai_set_alert(leaper);
    think(leaper);
    EXPECT_FLOAT_EQ(leaper.ai.move_params.move_factor, 0.05f);
}

// In the world: turned away from a still hero it squares up, leaps at it and lands nearer, then
// circles it.
TEST_F(EnemyDuelLeaperTest, Kind36LeapsAtAStillHeroAndCirclesIt)
{
    const D3DXVECTOR3 at{0.0f, 0.0f, 10.0f};
    const D3DXVECTOR3 hero_at{10.0f, 0.0f, 10.0f};
    GoActor& leaper = leaper_in(ENEMY_DUEL_FACE, 10.0f, 0.0f, at);
    leaper.facing = k_pi / 2.0f;
    hero_pose({.position = hero_at, .action = k_hero_busy, .move_scale = 1.0f});
    bool leapt = false, airborne = false;
    int tick = 0;
    for (; tick < 300 && duel_of(leaper).phase != ENEMY_DUEL_CIRCLE; ++tick) {
        run();
        leapt = leapt || jumping(leaper);
        airborne = airborne || !leaper.on_ground;
    }
    EXPECT_TRUE(leapt);
    EXPECT_TRUE(airborne);
    EXPECT_EQ(duel_of(leaper).phase, ENEMY_DUEL_CIRCLE) << "after " << tick << " ticks";
    EXPECT_TRUE(leaper.on_ground);
    EXPECT_LT(flat_distance(position(leaper), hero_at), 7.0f);
}

// ---- Kind 56 ---------------------------------------------------------------------------------------

class EnemyGapJumperTest : public EnemyLeaperTest {
protected:
    static Kind56Words& words_of(GoActor& jumper) { return jumper.ai.words<Kind56Words>(); }
};

// A cast at it cuts its swing short for the jump at once; a step ahead waits for the swing's end.
TEST_F(EnemyGapJumperTest, Kind56DodgesACastMidSwing)
{
    const struct {
        const char* name;
        D3DXVECTOR3 at;
        std::int32_t hero_action;
        std::int32_t after;
    } cases[] = {
        {"a cast", {0.0f, 0.0f, 10.0f}, PLAYER_ACTION_CAST_0, ACTOR_ACTION_JUMP},
        {"a step", {ENEMY_ARENA_STEP.x - 1.5f, 0.0f, 0.0f}, k_hero_busy, ACTOR_ACTION_ATTACK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& jumper = fighter(56, c.at, 0.0f);
        target_ahead(jumper, 9.0f, k_pi / 2.0f);
        hero_does(c.hero_action);
        jumper.script.SetAction(ACTOR_ACTION_ATTACK);
        think(jumper);
        EXPECT_EQ(action(jumper), c.after);
        clear_actors();
    }
}

// Its fresh move (the command run out): a run at the hero for 20-39, or a stand of 30-59 at 70 in
// 1000 beyond 9.0 or, that failing, at 900 in 1000 nearer than 8.0; after a stand within 6.0, on
// the ground at 400 in 1000, a leap backward (stop for 30, action 3, jump mode 1), else a run away
// for 20-39.
TEST_F(EnemyGapJumperTest, Kind56ChoosesItsMove)
{
    enum Move { RUN_TO, STAND, LEAP_BACK, RUN_AWAY };
    struct Case {
        const char* name;
        float distance;
        bool on_ground;
        Draws draws; // the timer, the 70, the 900, the stand, the 400
        Move move;
    };
    const auto draws = [](bool far_stand, bool near_stand, bool leap) {
        return Draws([=](std::span<const std::int32_t> v) {
            return per_mille_below(v[1], 70) == far_stand && per_mille_below(v[2], 900) == near_stand &&
                   per_mille_below(v[4], 400) == leap;
        });
    };
    const Case cases[] = {
        {"far, the 70", 10.0f, true, draws(true, true, true), STAND},
        {"far, not the 70", 10.0f, true, draws(false, true, true), RUN_TO},
        {"at 7.0, the 900", 7.0f, true, draws(false, true, true), STAND},
        {"at 7.0, not the 900", 7.0f, true, draws(false, false, true), RUN_TO},
        {"at 5.0, the 400", 5.0f, true, draws(false, true, true), LEAP_BACK},
        {"at 5.0, not the 400", 5.0f, true, draws(false, true, false), RUN_AWAY},
        {"at 5.0 in the air, the 400", 5.0f, false, draws(false, true, true), RUN_AWAY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& jumper = fighter(56, {0.0f, 0.0f, 10.0f});
        target_at(jumper, c.distance, k_pi / 2.0f); // turned off the hero: no swing
        hero_does(k_hero_busy);
        enemy_set_move(jumper, ACTOR_CMD_NONE, 0);
        jumper.ai.target_mode = ACTOR_AIM_AT_TARGET;
        jumper.on_ground = c.on_ground ? 1 : 0;
        rand_arrange(c.draws, 5);
        think(jumper);
        const ActorAi& ai = jumper.ai;
        EXPECT_EQ(ai.target_mode, c.move == RUN_AWAY ? ACTOR_AIM_AWAY : ACTOR_AIM_TARGET);
        switch (c.move) {
        case RUN_TO:
        case RUN_AWAY:
            EXPECT_EQ(ai.move_command, ACTOR_CMD_RUN_TO);
            EXPECT_GE(ai.command_timer, 20);
            EXPECT_LE(ai.command_timer, 39);
            break;
        case STAND:
            EXPECT_EQ(ai.move_command, ACTOR_CMD_STOP);
            EXPECT_GE(ai.command_timer, 30);
            EXPECT_LE(ai.command_timer, 59);
            break;
        case LEAP_BACK:
            EXPECT_EQ(ai.move_command, ACTOR_CMD_STOP_TURN);
            EXPECT_EQ(ai.command_timer, 30);
            EXPECT_TRUE(jumping(jumper));
            EXPECT_EQ(words_of(jumper).jump_mode, 1);
            break;
        }
        clear_actors();
    }
}

// Crouched it turns but stays put. At mark 1 on the ground it takes off 0.33 up: forward with a
// push of 0.15 along its facing, held through the air; backward (jump mode 1, then 2) with a push
// of 0.6 away from the hero turned up to a radian either way, at half the height, turning freely.
// Landed, a backward jump is over (mode 0).
TEST_F(EnemyGapJumperTest, Kind56TakesOffForwardOrBackward)
{
    EnemyInfo& row = enemy_row(56);
    row.move.turn_rate = 0.2f;
    row.move.move_factor = 0.04f;
    for (const std::int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        for (int leap = 0; leap < 4; ++leap) {
            GoActor& jumper = fighter(56, {0.0f, 0.0f, 10.0f}, 0.5f);
            target_ahead(jumper, 9.0f, 0.3f);
            hero_does(k_hero_busy);
            Kind56Words& words = words_of(jumper);
            jumper.script.RequestAction(ACTOR_ACTION_JUMP, false);
            words.jump_mode = mode;
            jumper.script.mark = 0;
            think(jumper);
            EXPECT_EQ(jumper.ai.move_params.move_factor, 0.0f);
            EXPECT_FLOAT_EQ(jumper.ai.move_params.turn_rate, 0.2f);
            ASSERT_TRUE(jumper.on_ground);

            jumper.facing = 0.6f; // turned since the crouch
            jumper.script.mark = 1;
            jumper.push_velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
            think(jumper);
            EXPECT_FALSE(jumper.on_ground);
            const D3DXVECTOR3 push = jumper.push_velocity;
            if (mode == 0) {
                EXPECT_FLOAT_EQ(jumper.vertical_speed, 0.33f);
                EXPECT_FLOAT_EQ(jumper.facing, 0.5f) << "the crouch's facing";
                EXPECT_NEAR(push.x, 0.15f * std::cos(0.5f), 1e-6f);
                EXPECT_NEAR(push.z, 0.15f * std::sin(0.5f), 1e-6f);
                EXPECT_EQ(words.jump_mode, 0);
            } else {
                EXPECT_FLOAT_EQ(jumper.vertical_speed, 0.165f);
                EXPECT_NEAR(flat_length(push), 0.6f, 1e-5f);
                const float away = 0.8f + k_pi; // from the hero
                EXPECT_LE(std::fabs(math_angle_diff(math_atan2f(push.z, push.x), away)), 1.0f);
                EXPECT_EQ(words.jump_mode, 2);
            }

            jumper.facing = 0.7f; // in the air
            think(jumper);
            if (mode == 0) {
                EXPECT_FLOAT_EQ(jumper.facing, 0.5f) << "held through the air";
                EXPECT_EQ(jumper.ai.move_params.turn_rate, 0.0f);
                EXPECT_FLOAT_EQ(jumper.ai.move_params.move_factor, 0.04f);
            } else {
                EXPECT_FLOAT_EQ(jumper.facing, 0.7f);
                EXPECT_FLOAT_EQ(jumper.ai.move_params.turn_rate, 0.2f) << "it turns on";
                EXPECT_EQ(jumper.ai.move_params.move_factor, 0.0f);
            }
            jumper.on_ground = 1;
            jumper.script.mark = 2;
            think(jumper);
            EXPECT_EQ(words.jump_mode, 0);
            EXPECT_FLOAT_EQ(jumper.vertical_speed, mode == 0 ? 0.33f : 0.165f) << "one take-off";
            clear_actors();
        }
    }
}

// Running away (target mode 3) it runs at 1.2 x its run factor, back to it in other modes; while
// it runs without moving 0.1 from where the last think left it, the third such think turns it back
// to the hero (mode 0). Running freely it never does.
TEST_F(EnemyGapJumperTest, Kind56RunsAwayUntilItIsHeldUp)
{
    const struct {
        const char* name;
        float step; // along x between thinks
        int turned_on;
    } cases[] = {{"held up", 0.0f, 3}, {"crawling", 0.05f, 3}, {"running freely", 0.2f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        enemy_row(56).move.run_speed = 0.5f;
        GoActor& jumper = fighter(56, {0.0f, 0.0f, 10.0f});
        target_at(jumper, 10.0f, k_pi / 2.0f);
        hero_does(k_hero_busy);
        think(jumper); // the kept point where it stands
        jumper.ai.target_mode = ACTOR_AIM_AWAY;
        jumper.script.SetAction(ACTOR_ACTION_RUN);
        int turned = 0;
        for (int t = 1; t <= 8 && turned == 0; ++t) {
            jumper.world._41 += c.step;
            think(jumper);
            if (jumper.ai.target_mode != ACTOR_AIM_AWAY)
                turned = t;
            else
                EXPECT_FLOAT_EQ(jumper.ai.move_params.run_speed, 0.6f);
        }
        EXPECT_EQ(turned, c.turned_on);
        if (turned != 0) {
            think(jumper);
            EXPECT_FLOAT_EQ(jumper.ai.move_params.run_speed, 0.5f);
        }
        clear_actors();
    }
}

} // namespace
