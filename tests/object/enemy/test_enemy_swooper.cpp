// The two-mode swooper on the bench: its own walk values, the take-off after a strike, the landing
// in the air where a walker would give up, the fan of its sweep, its strike's effect and slowed turn,
// and the flourish after take-off and sweep. Its think is called by itself: each case rests on its
// inputs.
#include "doubles/enemy_world.h"

#include "gfx/go_effect.h"
#include "object/enemy/enemy_local.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <numbers>
#include <optional>
#include <vector>

namespace {

constexpr std::int32_t k_swooper = 75;
constexpr std::int32_t k_flourish = 300;
constexpr std::int32_t k_take_off = 301;
constexpr std::int32_t k_land = 302;
constexpr std::int32_t k_fan = 321;
constexpr std::int32_t k_strike_effect = 320;
constexpr const char* k_swooper_script = "action 300 4\ncall FUNCID_WAIT 10\n"
                                         "action 301 3\ncall FUNCID_MARK 1\ncall FUNCID_WAIT 20\n"
                                         "action 302 3\ncall FUNCID_WAIT 20\n";
constexpr float k_fan_degrees[] = {80.0f, 70.0f, 50.0f, 30.0f, 10.0f, -10.0f, -30.0f, -50.0f, -70.0f, -80.0f};

class EnemySwooperTest : public EnemyWorldTest {
protected:
    void SetUp() override
    {
        EnemyWorldTest::SetUp();
        if (HasFatalFailure()) return;
        use_script(k_swooper_script);
    }
    // A swooper on the ground, its cooldown run out.
    GoActor& swooper()
    {
        GoActor& made = fighter(k_swooper);
        made.ai.cooldown = 0;
        return made;
    }
    // Its strike started with a passing chance at 5 away, then the strike over.
    static void strike(GoActor& made)
    {
        target_at(made, 5.0f);
        made.ai.cooldown = 0;
        rand_arrange([](std::span<const std::int32_t> d) { return d[0] % 1000 < 90; }, 1);
        think(made);
        ASSERT_EQ(action(made), ACTOR_ACTION_ATTACK);
        made.script.SetAction(ACTOR_ACTION_STAND);
    }
    // Struck, then taken off with the hero at 9.5.
    static void take_off(GoActor& made)
    {
        strike(made);
        target_at(made, 9.5f);
        think(made);
        ASSERT_EQ(action(made), k_take_off);
        made.script.SetAction(ACTOR_ACTION_STAND);
        made.ai.cooldown = 0;
    }
};

// State 0 takes its own walk values over its row's and keeps out of pushes and surprises.
TEST_F(EnemySwooperTest, ItsStartSetsItsOwnWalk)
{
    EnemyInfo& row = enemy_row(k_swooper);
    row.move = {0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f};
    row.hover = {0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f};
    const GoActor& made = swooper();
    const EnemyMoveParams& move = made.ai.move_params;
    EXPECT_FLOAT_EQ(move.move_factor, 0.1f);
    EXPECT_FLOAT_EQ(move.run_speed, 2.0f);
    EXPECT_FLOAT_EQ(move.turn_rate, 0.05f);
    EXPECT_FLOAT_EQ(move.walk_speed, 1.0f);
    const EnemyHoverParams& hover = made.ai.hover_params;
    EXPECT_FLOAT_EQ(hover.hover_height, 0.5f);
    EXPECT_FLOAT_EQ(hover.rise_speed, 0.1f);
    EXPECT_FLOAT_EQ(hover.sink_speed, 0.1f);
    EXPECT_EQ(made.cast_flags & 0x2080040u, 0x2080040u);
}

// It takes off (action 301, a stop of 90, a cooldown of 100-119) only once it has struck, with the
// hero 9 or more away and its strike over.
TEST_F(EnemySwooperTest, ItTakesOffOnlyAfterAStrikeWithTheHeroAway)
{
    const struct {
        const char* name;
        bool struck;
        float distance;
        bool striking;
        bool takes_off;
    } cases[] = {
        {"struck, the hero at 9.5", true, 9.5f, false, true},
        {"never struck, the hero at 9.5", false, 9.5f, false, false},
        {"struck, the hero at 8.5", true, 8.5f, false, false},
        {"struck, its strike still playing", true, 9.5f, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& made = swooper();
        if (c.struck) strike(made);
        if (c.striking) made.script.SetAction(ACTOR_ACTION_ATTACK);
        made.ai.cooldown = 1000; // no strike at 8.5
        target_at(made, c.distance);
        std::vector<std::int32_t> v;
        rand_arrange(
            [&](std::span<const std::int32_t> d) {
                v.assign(d.begin(), d.end());
                return true;
            },
            1);
        think(made);
        EXPECT_EQ(action(made) == k_take_off, c.takes_off);
        if (c.takes_off) {
            EXPECT_EQ(made.ai.move_command, ACTOR_CMD_STOP_TURN);
            EXPECT_EQ(made.ai.command_timer, 90);
            EXPECT_EQ(made.ai.cooldown, 100 + v[0] % 20);
        }
        clear_actors();
    }
}

// On the ground a hero beyond 15 makes it idle; in the air it lands there instead (action 302), and
// back on the ground it idles again.
TEST_F(EnemySwooperTest, BeyondFifteenItLandsFromTheAirInsteadOfIdling)
{
    GoActor& walker = swooper();
    target_at(walker, 16.0f);
    think(walker);
    EXPECT_EQ(walker.ai.state, ACTOR_AI_IDLE);
    clear_actors();

    GoActor& made = swooper();
    take_off(made);
    target_at(made, 16.0f);
    think(made);
    EXPECT_EQ(made.ai.state, ACTOR_AI_ALERT);
    EXPECT_EQ(action(made), k_land);
    EXPECT_EQ(made.ai.command_timer, 90);
    made.script.SetAction(ACTOR_ACTION_STAND);
    think(made);
    EXPECT_EQ(made.ai.state, ACTOR_AI_IDLE);
}

// Each mark 1 of its sweep adds one effect 321 to the fan, on its matrix at (0, 1.5, -2.2), tilted
// by -0.3 and turned by the table's angle in turn; the tenth and any later at -80 degrees.
TEST_F(EnemySwooperTest, EachMarkOfItsSweepAddsOneEffectToTheFan)
{
    lasting_effect(k_fan);
    GoActor& made = swooper();
    made.ai.cooldown = 1000;
    target_at(made, 7.0f);
    made.script.SetAction(ACTOR_ACTION_ATTACK2);
    for (int i = 0; i < 11; ++i) {
        made.script.mark = 1;
        think(made);
        EXPECT_EQ(made.script.mark, 2);
    }
    const std::vector<GoEffect*> fan = effects_of(k_fan);
    ASSERT_EQ(fan.size(), 11u);
    for (std::size_t i = 0; i < fan.size(); ++i) {
        SCOPED_TRACE(i);
        const float degrees = k_fan_degrees[std::min<std::size_t>(i, 9)];
        D3DXMATRIX offset, turn;
        D3DXMatrixTranslation(&offset, 0.0f, 1.5f, -2.2f);
        D3DXMatrixRotationYawPitchRoll(&turn, degrees * std::numbers::pi_v<float> / 180.0f, -0.3f, 0.0f);
        const D3DXMATRIX expected = offset * turn;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                EXPECT_NEAR(fan[i]->rotation.m[row][column], expected.m[row][column], 1e-5f);
        EXPECT_EQ(fan[i]->parent_matrix, &made.world);
    }
}

// The flourish (action 300) follows mark 1 of the take-off and mark 3 of the sweep, no other mark.
TEST_F(EnemySwooperTest, TheFlourishFollowsTheTakeOffAndTheSweep)
{
    const struct {
        std::int32_t action, mark;
        bool flourishes;
    } cases[] = {
        {k_take_off, 1, true},           {ACTOR_ACTION_ATTACK2, 3, true},
        {k_take_off, 2, false},          {ACTOR_ACTION_ATTACK2, 2, false},
        {ACTOR_ACTION_ATTACK, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << c.action << ", mark " << c.mark);
        GoActor& made = swooper();
        made.ai.cooldown = 1000;
        target_at(made, 7.0f);
        made.script.SetAction(c.action);
        made.script.mark = c.mark;
        think(made);
        EXPECT_EQ(action(made) == k_flourish, c.flourishes);
        clear_actors();
    }
}

// Mark 1 of its strike starts effect 320 on its matrix and becomes 2; mark 3 stands it; while the
// mark is set it turns at 0.45 of its base rate, and at its base without the mark.
TEST_F(EnemySwooperTest, ItsStrikeRaisesAnEffectAndSlowsItsTurn)
{
    lasting_effect(k_strike_effect);
    GoActor& made = swooper();
    made.ai.cooldown = 1000;
    target_at(made, 7.0f);
    made.script.SetAction(ACTOR_ACTION_ATTACK);
    const struct {
        std::int32_t mark, then_mark;
        float turn_rate;
        std::size_t effects;
        std::optional<std::int32_t> command;
    } steps[] = {
        {0, 0, 0.05f, 0, std::nullopt},
        {1, 2, 0.0225f, 1, std::nullopt},
        {2, 2, 0.0225f, 1, std::nullopt},
        {3, 3, 0.0225f, 1, ACTOR_CMD_STOP},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.mark);
        made.script.mark = s.mark;
        enemy_set_move(made, ACTOR_CMD_STOP_TURN, 50);
        think(made);
        EXPECT_EQ(made.script.mark, s.then_mark);
        EXPECT_FLOAT_EQ(made.ai.move_params.turn_rate, s.turn_rate);
        ASSERT_EQ(effects_of(k_strike_effect).size(), s.effects);
        if (s.effects != 0) {
            EXPECT_EQ(effects_of(k_strike_effect)[0]->parent_matrix, &made.world);
        }
        EXPECT_EQ(made.ai.move_command, s.command.value_or(ACTOR_CMD_STOP_TURN));
    }
    made.script.SetAction(ACTOR_ACTION_STAND);
    think(made);
    EXPECT_FLOAT_EQ(made.ai.move_params.turn_rate, 0.05f);
}

} // namespace
