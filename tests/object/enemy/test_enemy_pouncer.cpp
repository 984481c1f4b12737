// The pouncing striker on the bench: the pounce near and, while the hero jumps, from afar; the jump
// it times itself, its fall half its rise with effects below it; the hop up a step. Its think is
// called by itself: each case rests on its inputs.
#include "doubles/enemy_world.h"

#include "gfx/go_effect.h"
#include "object/enemy/enemy_local.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace {

constexpr std::int32_t k_pouncer = 77;
constexpr std::int32_t k_trail = 87;
// Its pounce: the rise to mark 1, the fall at mark 2 and the landing at mark 3, each wait longer
// than a jump, so that only its own timing brings the next mark.
constexpr const char* k_pouncer_script =
    "action 7 3\ncall FUNCID_MARK 1\ncall FUNCID_WAIT 100\ncall FUNCID_MARK 2\n"
    "call FUNCID_WAIT 100\ncall FUNCID_MARK 3\ncall FUNCID_WAIT 10\n";

class EnemyPouncerTest : public EnemyWorldTest {
protected:
    void SetUp() override
    {
        EnemyWorldTest::SetUp();
        if (HasFatalFailure()) return;
        use_script(k_pouncer_script);
        lasting_effect(k_trail);
    }
    // The trail effects' heights, oldest first.
    static std::vector<float> trail_heights()
    {
        std::vector<float> heights;
        for (const GoEffect* effect : effects_of(k_trail))
            heights.push_back(effect->world._42);
        return heights;
    }
};

// Within 5.15 it pounces when ready and facing the hero, without a chance; beyond it only while the
// hero jumps (its action 3), at 80 in 1000 and facing it, a failed roll or facing holding it 3
// ticks. The pounce: action 7, a stop of 120, a cooldown of 190-309.
TEST_F(EnemyPouncerTest, ItPouncesNearOrWhileTheHeroJumps)
{
    enum Roll { BELOW, ABOVE, NONE };
    const struct {
        const char* name;
        float distance, facing_off;
        std::int32_t hero_action;
        Roll roll;
        bool pounces;
        std::int32_t held; // the cooldown left when it does not pounce
    } cases[] = {
        {"near, facing", 5.1f, 0.0f, ACTOR_ACTION_WALK, NONE, true, 0},
        {"near, facing away", 5.1f, 1.0f, ACTOR_ACTION_WALK, NONE, false, 0},
        {"far, the hero walking", 5.2f, 0.0f, ACTOR_ACTION_WALK, NONE, false, 0},
        {"far, the hero jumping", 5.2f, 0.0f, ACTOR_ACTION_JUMP, BELOW, true, 0},
        {"far, the hero jumping, the roll failing", 5.2f, 0.0f, ACTOR_ACTION_JUMP, ABOVE, false, 3},
        {"far, the hero jumping, facing away", 5.2f, 1.0f, ACTOR_ACTION_JUMP, BELOW, false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& made = fighter(k_pouncer);
        made.ai.cooldown = 0;
        target_at(made, c.distance, c.facing_off);
        hero().script.current_action = c.hero_action;
        std::vector<std::int32_t> v;
        rand_arrange(
            [&](std::span<const std::int32_t> d) {
                v.assign(d.begin(), d.end());
                return c.roll == NONE || (d[0] % 1000 < 80) == (c.roll == BELOW);
            },
            2);
        think(made);
        EXPECT_EQ(action(made) == ACTOR_ACTION_ATTACK, c.pounces);
        if (c.pounces) {
            EXPECT_EQ(made.ai.command_timer, 120);
            EXPECT_EQ(made.ai.cooldown, 190 + (c.roll == NONE ? v[0] : v[1]) % 120);
        } else {
            EXPECT_EQ(made.ai.cooldown, c.held);
        }
        clear_actors();
    }
}

// It holds its jump at the fall's mark until it falls, then runs to it and holds at the landing's
// mark until it lands; the fall is timed at half the rise, and effects 87 appear 5 below it on AI
// ticks divisible by 12 in the rise (past frame 2) and in the timed fall only.
TEST_F(EnemyPouncerTest, ItTimesItsFallAtHalfItsRise)
{
    const struct {
        std::int32_t rise;                     // ticks
        std::vector<std::int32_t> fall_trails; // AI ticks of the fall's effects
    } cases[] = {{20, {120}}, {40, {120, 132}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rise);
        const std::size_t before = effects_of(k_trail).size();
        GoActor& made = fighter(k_pouncer);
        made.ai.cooldown = 1000;
        target_at(made, 10.0f);
        made.script.SetAction(ACTOR_ACTION_ATTACK);
        const std::int32_t fall_start = 114;
        std::int32_t& ticks = made.ai.tick_counter;
        ticks = fall_start - c.rise;
        think(made);
        EXPECT_EQ(made.script.stop_mark, 2);
        made.on_ground = 0;
        made.vertical_speed = 0.1f;
        for (std::int32_t tick = ticks + 1; tick < fall_start; ++tick) {
            ticks = tick;
            made.script.frame = tick < 100 ? 3 : 2;
            think(made);
        }
        EXPECT_EQ(made.script.mark, 0);
        const std::size_t rise_trails = effects_of(k_trail).size() - before;
        EXPECT_EQ(rise_trails, c.rise == 20 ? 1u : 2u) << "96, and 84 in the longer rise";
        ticks = fall_start;
        made.vertical_speed = -0.01f;
        made.script.frame = 0;
        think(made);
        EXPECT_EQ(made.script.mark, 2);
        EXPECT_EQ(made.script.stop_mark, 3);
        std::vector<std::int32_t> fall_trails;
        for (std::int32_t tick = fall_start + 1; tick <= fall_start + 40; ++tick) {
            ticks = tick;
            const std::size_t seen = effects_of(k_trail).size();
            think(made);
            if (effects_of(k_trail).size() > seen) fall_trails.push_back(tick);
        }
        EXPECT_EQ(fall_trails, c.fall_trails);
        EXPECT_EQ(made.script.mark, 2);
        for (const float height : trail_heights())
            EXPECT_NEAR(height, position(made).y - 5.0f, 1e-4f);
        made.on_ground = 1;
        think(made);
        EXPECT_EQ(made.script.mark, 3);
        EXPECT_EQ(made.script.stop_mark, -1);
        made.script.SetAction(ACTOR_ACTION_STAND);
        made.script.stop_mark = 2;
        think(made);
        EXPECT_EQ(made.script.stop_mark, -1) << "the pounce over, its phase starts again";
        clear_actors();
    }
}

// Facing a step ahead on the ground it hops off the ground at 0.175 up; facing away it does not.
TEST_F(EnemyPouncerTest, ItHopsUpAStepAhead)
{
    for (const float facing : {0.0f, std::numbers::pi_v<float>}) {
        SCOPED_TRACE(facing);
        GoActor& made = fighter(k_pouncer);
        made.ai.cooldown = 1000;
        // Moved before the step facing away, standing there until it has settled on the floor.
        const D3DXVECTOR3 before_step = ENEMY_ARENA_STEP - D3DXVECTOR3(1.5f, 0.0f, 0.0f);
        actor_set_position(before_step + D3DXVECTOR3(0.0f, made.foot_offset, 0.0f), made,
                           std::numbers::pi_v<float>);
        enemy_set_move(made, ACTOR_CMD_STOP, 100);
        made.ai.turn_delay = 100;
        run(10);
        ASSERT_TRUE(made.on_ground);
        target_at(made, 10.0f, facing);
        const float y = position(made).y;
        think(made);
        EXPECT_EQ(made.on_ground == 0, facing == 0.0f);
        if (facing == 0.0f) {
            EXPECT_FLOAT_EQ(made.vertical_speed, 0.175f);
            EXPECT_NEAR(position(made).y, y + 0.175f, 1e-5f);
        }
        clear_actors();
    }
}

} // namespace
