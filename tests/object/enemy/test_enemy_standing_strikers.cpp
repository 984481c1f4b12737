// The standing strikers on the bench: they never walk, strike from their reach by a chance and at
// once close in, and kind 82 raises two effects at its strike. A think is called by itself where a
// case rests on its inputs; whole ticks run where the case is the striker in the world.
#include "doubles/enemy_world.h"

#include "core/maths.h"
#include "object/enemy/enemy_local.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr std::int32_t k_rising = 312;

// Each kind's reach, strike stop and least cooldown (+ a draw % 30).
struct StrikerCase {
    std::int32_t kind;
    float reach;
    std::int32_t ticks, cooldown;
};
constexpr StrikerCase k_cases[] = {{82, 7.5f, 155, 185}, {79, 5.5f, 105, 135}};

class EnemyStandingStrikerTest : public EnemyWorldTest {
protected:
    // A striker started and alert on the ground, no command running.
    GoActor& striker(std::int32_t kind)
    {
        GoActor& made = fighter(kind);
        enemy_set_move(made, ACTOR_CMD_NONE, 0);
        return made;
    }
    static std::int32_t value() { return static_cast<std::int32_t>(math_rand_u32() >> 17); }
};

// Its start turns it slowly and takes it out of the bump, its hover block copied from its row.
TEST_F(EnemyStandingStrikerTest, TheStartTurnsSlowlyAndTakesNoPush)
{
    for (const StrikerCase& c : k_cases) {
        SCOPED_TRACE(c.kind);
        enemy_row(c.kind).hover.hover_height = 0.25f;
        GoActor& made = striker(c.kind);
        EXPECT_FLOAT_EQ(made.ai.move_params.turn_rate, 0.075f);
        EXPECT_EQ(made.cast_flags & 0x2000040u, 0x2000040u);
        EXPECT_EQ(made.ai.hover_params.hover_height, 0.25f);
        clear_actors();
    }
}

// Whenever no command runs it stands for 20; within its reach a draw below 90 in 1000 strikes
// (action 7, a stop of its ticks, its cooldown + a draw % 30), a draw of 90 or more does not;
// within 0.75 it strikes without the chance; beyond its reach it draws nothing.
TEST_F(EnemyStandingStrikerTest, ItStrikesFromItsReachByItsChance)
{
    enum Roll { BELOW, ABOVE, NONE };
    for (const StrikerCase& c : k_cases) {
        const struct {
            const char* name;
            float distance;
            Roll roll;
            bool strikes;
        } rows[] = {
            {"inside the reach, the chance passing", c.reach - 0.1f, BELOW, true},
            {"inside the reach, the chance failing", c.reach - 0.1f, ABOVE, false},
            {"close, the chance failing", 0.7f, ABOVE, true},
            {"beyond the reach", c.reach + 0.1f, NONE, false},
        };
        for (const auto& r : rows) {
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", " << r.name);
            GoActor& made = striker(c.kind);
            target_at(made, r.distance, 0.3f);
            std::vector<std::int32_t> v(2);
            rand_arrange(
                [&](std::span<const std::int32_t> d) {
                    v.assign(d.begin(), d.end());
                    return r.roll == NONE || (d[0] % 1000 < 90) == (r.roll == BELOW);
                },
                2);
            think(made);
            EXPECT_EQ(action(made) == ACTOR_ACTION_ATTACK, r.strikes);
            if (r.strikes) {
                const std::int32_t cooldown_draw = r.distance < ENEMY_CLOSE_REACH ? v[0] : v[1];
                EXPECT_EQ(made.ai.move_command, ACTOR_CMD_STOP_TURN);
                EXPECT_EQ(made.ai.command_timer, c.ticks);
                EXPECT_EQ(made.ai.cooldown, c.cooldown + cooldown_draw % 30);
            } else {
                EXPECT_EQ(made.ai.move_command, ACTOR_CMD_STOP);
                EXPECT_EQ(made.ai.command_timer, 20);
            }
            if (r.roll == NONE) {
                EXPECT_EQ(value(), v[0]) << "no draw was made";
            }
            clear_actors();
        }
    }
}

// In the world a hero just beyond its reach is never struck, and it never comes nearer.
TEST_F(EnemyStandingStrikerTest, AHeroBeyondItsReachIsNeverApproachedNorStruck)
{
    for (const StrikerCase& c : k_cases) {
        SCOPED_TRACE(c.kind);
        GoActor& made = striker(c.kind);
        hero_pose({.position = position(made) + D3DXVECTOR3(c.reach + 0.1f, 0.0f, 0.0f),
                   .action = ACTOR_ACTION_WALK});
        run(30); // what was left of its idle wander ends
        const D3DXVECTOR3 at = position(made);
        bool struck = false;
        for (int tick = 0; tick < 600; ++tick) {
            run();
            struck = struck || action(made) == ACTOR_ACTION_ATTACK;
        }
        EXPECT_EQ(made.ai.state, ACTOR_AI_ALERT);
        EXPECT_FALSE(struck);
        EXPECT_NEAR(position(made).x, at.x, 1e-3f);
        EXPECT_NEAR(position(made).z, at.z, 1e-3f);
        EXPECT_EQ(hero_hp(), ENEMY_WORLD_HERO_HP);
        clear_actors();
    }
}

// At mark 1 of its strike kind 82 raises two effects 312 of power 1.25: the first square across its
// attack facing, the second up to 0.5 off it, each of a size in [0.8, 1.5), drawn in that order
// (the angle, then the sizes); the mark becomes 2, so once a strike. Kind 79 raises none.
TEST_F(EnemyStandingStrikerTest, Kind82RaisesTwoEffectsAtItsStrike)
{
    lasting_effect(k_rising);
    for (const StrikerCase& c : k_cases) {
        SCOPED_TRACE(c.kind);
        const std::size_t before = effects_of(k_rising).size();
        GoActor& made = striker(c.kind);
        enemy_set_move(made, ACTOR_CMD_STOP_TURN, 100);
        target_at(made, 10.0f);
        made.attack_facing = 0.4f;
        made.script.SetAction(ACTOR_ACTION_ATTACK);
        made.script.mark = 1;
        math_rand_seed();
        const float turn = math_rand_range(-0.5f, 0.5f);
        const float first_size = math_rand_range(0.8f, 1.5f);
        const float second_size = math_rand_range(0.8f, 1.5f);
        math_rand_seed();
        think(made);
        std::vector<GoEffect*> raised = effects_of(k_rising);
        raised.erase(raised.begin(), raised.begin() + static_cast<std::ptrdiff_t>(before));
        if (c.kind == 79) {
            EXPECT_TRUE(raised.empty());
            clear_actors();
            continue;
        }
        ASSERT_EQ(raised.size(), 2u);
        EXPECT_EQ(made.script.mark, 2);
        const float across = -k_pi / 2.0f - 0.4f;
        EXPECT_NEAR(math_angle_diff(yaw_of(*raised[0]), across), 0.0f, 1e-4f);
        EXPECT_NEAR(math_angle_diff(yaw_of(*raised[1]), across + turn), 0.0f, 1e-4f);
        EXPECT_NEAR(scale_of(*raised[0]), first_size, 1e-5f);
        EXPECT_NEAR(scale_of(*raised[1]), second_size, 1e-5f);
        for (const GoEffect* effect : raised) {
            EXPECT_EQ(effect->power_b, 1.25f);
            EXPECT_GE(scale_of(*effect), 0.8f);
            EXPECT_LT(scale_of(*effect), 1.5f);
        }
        think(made);
        EXPECT_EQ(effects_of(k_rising).size(), before + 2) << "once a strike";
        clear_actors();
    }
}

} // namespace
