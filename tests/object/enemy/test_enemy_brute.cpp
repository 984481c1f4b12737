// The waking brute on the bench: no attack before its wake-up reaches its mark, the wake-up skipped
// once awake and played again after an idle; its attacks by distance, facing and draws; the charge's
// repeats at their thresholds; the leap's take-off and landing; a child made in AI state 4. Its
// think is called by itself: each case rests on its inputs.
#include "doubles/enemy_world.h"

#include "object/enemy/enemy_local.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr std::int32_t k_brute = 78;
constexpr std::int32_t k_landing_effect = 249;
constexpr std::int32_t k_landing_sound = 277;
// Its run holds a wake-up of 90 ticks before mark 1; the charge marks 1 and 2; the leap takes off
// at mark 1 and lands at mark 3.
constexpr const char* k_brute_script =
    "action 1 1\ncall FUNCID_MOVE_SCALE 1.0\ncall FUNCID_WAIT 90\ncall FUNCID_MARK 1\n"
    "loop: call FUNCID_WAIT 9\nSCRIPT_OP_JUMP @loop\n"
    "action 3 2\ncall FUNCID_MARK 1\ncall FUNCID_WAIT 10\ncall FUNCID_MARK 3\ncall FUNCID_WAIT 30\n"
    "action 7 3\ncall FUNCID_MARK 1\ncall FUNCID_WAIT 10\ncall FUNCID_MARK 2\ncall FUNCID_WAIT 20\n"
    "action 301 3\ncall FUNCID_WAIT 40\n"
    "action 302 3\ncall FUNCID_WAIT 40\n";

class EnemyBruteTest : public EnemyWorldTest {
protected:
    void SetUp() override
    {
        EnemyWorldTest::SetUp();
        if (HasFatalFailure()) return;
        use_script(k_brute_script);
        lasting_effect(k_landing_effect);
    }
    // Its run at mark 1 seen by a think, the target out of every reach: it is awake, standing.
    GoActor& awake_brute()
    {
        GoActor& made = fighter(k_brute);
        wake_up(made);
        play(made, ACTOR_ACTION_STAND);
        return made;
    }
    static void wake_up(GoActor& made)
    {
        target_at(made, 14.0f);
        play(made, ACTOR_ACTION_RUN);
        made.script.RunUntilMark(&made, 1);
        think(made);
    }
    // The draws arranged, their values kept.
    static std::vector<std::int32_t> arrange(const std::vector<EnemyWorldDraw>& draws)
    {
        std::vector<std::int32_t> values;
        rand_arrange(
            [&](std::span<const std::int32_t> d) {
                for (std::size_t i = 0; i < draws.size(); ++i)
                    if (d[i] % draws[i].span < draws[i].low || d[i] % draws[i].span >= draws[i].high)
                        return false;
                values.assign(d.begin(), d.end());
                return true;
            },
            static_cast<int>(draws.size()) + 1);
        return values;
    }
    // The action started afresh, its mark 0, as a request starts it.
    static void play(GoActor& made, std::int32_t id)
    {
        made.script.ClearActionState();
        made.script.SetAction(id);
    }
    static bool attacking(const GoActor& made)
    {
        constexpr std::int32_t attacks[] = {ACTOR_ACTION_ATTACK, 301, 302, ACTOR_ACTION_JUMP};
        return std::ranges::find(attacks, action(made)) != std::end(attacks);
    }
};

// Asleep it does not attack, whatever the draws; its run reaching mark 1 wakes it, and the next
// chance charges. Awake, a new run skips its wake-up at once; an idle puts it to sleep again, and
// its next run plays the wake-up.
TEST_F(EnemyBruteTest, ItFightsOnlyOnceItsWakeUpHasReachedItsMark)
{
    GoActor& made = fighter(k_brute);
    for (int i = 0; i < 3; ++i) {
        made.ai.cooldown = 0;
        target_at(made, 8.0f);
        arrange({{1000, 0, 100}});
        think(made);
        EXPECT_FALSE(attacking(made)) << "asleep, try " << i;
    }
    wake_up(made);
    made.ai.cooldown = 0;
    target_at(made, 8.0f);
    arrange({{1000, 0, 100}});
    think(made);
    EXPECT_EQ(action(made), ACTOR_ACTION_ATTACK);

    play(made, ACTOR_ACTION_RUN);
    target_at(made, 14.0f);
    think(made);
    EXPECT_EQ(made.script.mark, 1) << "awake, the run skips its wake-up";

    play(made, ACTOR_ACTION_STAND);
    actor_ai_set_idle(made);
    think(made);
    actor_ai_set_alert(made);
    play(made, ACTOR_ACTION_RUN);
    target_at(made, 14.0f);
    think(made);
    EXPECT_EQ(made.script.mark, 0) << "after an idle the wake-up plays again";
}

// The first attack whose test passes, ready and awake: the charge between 5.5 and 12.5 (both open)
// facing within pi/2 (action 7, a stand of 185, the cooldown 245-304); the throw and the blow within
// 7 while it runs at the hero, facing within pi/4, each on a roll of its own (a stop of 95 or 225);
// the leap within 9 at 20 in 1000 (a stop of 165). The close attacks' cooldown: their stop + 30-89.
TEST_F(EnemyBruteTest, ItChoosesItsAttackByDistanceFacingAndDraws)
{
    const struct {
        const char* name;
        float distance, facing_off;
        std::int32_t command, cooldown;
        std::vector<EnemyWorldDraw> draws;
        std::int32_t action; // -1 none
        std::int32_t stop_command, ticks, cooldown_base;
        std::size_t cooldown_draw; // the draw of the cooldown's remainder
    } cases[] = {
        {"a charge facing 1.5 off",
         8.0f,
         1.5f,
         ACTOR_CMD_RUN_TO,
         0,
         {{1000, 0, 100}},
         ACTOR_ACTION_ATTACK,
         ACTOR_CMD_STOP,
         185,
         245,
         1},
        {"no charge at 5.5", 5.5f, 0.0f, ACTOR_CMD_STOP, 0, {{1000, 20, 1000}}, -1, 0, 0, 0, 0},
        {"no charge at 12.5", 12.5f, 0.0f, ACTOR_CMD_RUN_TO, 0, {}, -1, 0, 0, 0, 0},
        {"no charge facing 1.6 off",
         8.0f,
         1.6f,
         ACTOR_CMD_RUN_TO,
         0,
         {{1000, 0, 100}, {1000, 20, 1000}},
         -1,
         0,
         0,
         0,
         0},
        {"the throw",
         6.0f,
         0.5f,
         ACTOR_CMD_RUN_TO,
         0,
         {{1000, 100, 1000}, {1000, 0, 100}},
         301,
         ACTOR_CMD_STOP_TURN,
         95,
         125,
         2},
        {"the blow on a second roll",
         6.9f,
         0.0f,
         ACTOR_CMD_RUN_TO,
         0,
         {{1000, 100, 1000}, {1000, 100, 1000}, {1000, 0, 100}},
         302,
         ACTOR_CMD_STOP_TURN,
         225,
         255,
         3},
        {"no close blow while it stands",
         6.0f,
         0.0f,
         ACTOR_CMD_STOP,
         0,
         {{1000, 100, 1000}, {1000, 20, 1000}},
         -1,
         0,
         0,
         0,
         0},
        {"the leap",
         8.9f,
         3.0f,
         ACTOR_CMD_RUN_TO,
         0,
         {{1000, 0, 1000}, {1000, 0, 20}},
         ACTOR_ACTION_JUMP,
         ACTOR_CMD_STOP_TURN,
         165,
         195,
         2},
        {"no leap at 9", 9.0f, 3.0f, ACTOR_CMD_RUN_TO, 0, {{1000, 0, 1000}, {1000, 0, 20}}, -1, 0, 0, 0, 0},
        {"the cooldown running", 8.0f, 0.0f, ACTOR_CMD_RUN_TO, 1, {{1000, 0, 100}}, -1, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& made = awake_brute();
        made.ai.cooldown = c.cooldown;
        enemy_set_move(made, c.command, 10);
        target_at(made, c.distance, c.facing_off);
        const std::vector<std::int32_t> v = arrange(c.draws);
        think(made);
        if (c.action < 0) {
            EXPECT_FALSE(attacking(made));
        } else {
            EXPECT_EQ(action(made), c.action);
            EXPECT_EQ(made.ai.move_command, c.stop_command);
            EXPECT_EQ(made.ai.command_timer, c.ticks);
            EXPECT_EQ(made.ai.cooldown, c.cooldown_base + v[c.cooldown_draw] % 60);
        }
        clear_actors();
    }
}

// At mark 2 of its charge it strikes again while a per-mille draw exceeds 300 x the repeats so far:
// action 7 afresh run to mark 1, a stand of 185, a cooldown of 245-304; a fifth never comes.
TEST_F(EnemyBruteTest, ItsChargeRepeatsWhileADrawExceeds300TimesTheRepeats)
{
    for (std::int32_t repeats = 0; repeats <= 4; ++repeats) {
        SCOPED_TRACE(repeats);
        GoActor& made = awake_brute();
        made.ai.cooldown = 1000;
        play(made, ACTOR_ACTION_ATTACK);
        const auto at_mark_2 = [&] {
            made.script.RunUntilMark(&made, 2);
            ASSERT_EQ(made.script.mark, 2);
            made.ai.command_timer = 7;
        };
        for (std::int32_t i = 0; i < repeats; ++i) {
            at_mark_2();
            arrange({{1000, 990, 1000}});
            think(made);
            ASSERT_EQ(made.script.mark, 1);
        }
        const std::int32_t threshold = 300 * repeats;
        at_mark_2();
        // The draw at the threshold itself (exactly 300 is not among the arrangeable draws: one just
        // below it; a fifth repeat: the highest draws); a draw of 0 is too rare to arrange, so the
        // first repeat's lower edge goes untested.
        if (threshold > 0) {
            const EnemyWorldDraw at_threshold = threshold >= 999 ? EnemyWorldDraw{1000, 990, 1000}
                                                : threshold == 300
                                                    ? EnemyWorldDraw{1000, 291, 301}
                                                    : EnemyWorldDraw{1000, threshold, threshold + 1};
            arrange({at_threshold});
            think(made);
            EXPECT_EQ(made.script.mark, 2) << "no repeat at or below the threshold";
            EXPECT_EQ(made.ai.command_timer, 7);
        }
        if (threshold >= 999) continue;
        const std::vector<std::int32_t> v = arrange({{1000, threshold + 1, threshold + 11}});
        think(made);
        EXPECT_EQ(action(made), ACTOR_ACTION_ATTACK);
        EXPECT_EQ(made.script.mark, 1);
        EXPECT_EQ(made.ai.move_command, ACTOR_CMD_STOP);
        EXPECT_EQ(made.ai.command_timer, 185);
        EXPECT_EQ(made.ai.cooldown, 245 + v[1] % 60);
        clear_actors();
    }
}

// Its own leap takes off at mark 1 on the ground at 0.4; a jump action it did not start takes
// nothing off. At mark 3 it lands: the mark becomes 4, effect 249, a shake of 20 ticks at (0.2, 0.2,
// 0) and sound 277.
TEST_F(EnemyBruteTest, ItsLeapTakesOffAtMark1AndLandsWithAShakeAtMark3)
{
    GoActor& made = awake_brute();
    made.ai.cooldown = 0;
    target_at(made, 8.9f, 3.0f);
    arrange({{1000, 0, 1000}, {1000, 0, 20}});
    think(made);
    ASSERT_EQ(action(made), ACTOR_ACTION_JUMP);
    made.script.RunUntilMark(&made, 1);
    think(made);
    EXPECT_FALSE(made.on_ground);
    EXPECT_FLOAT_EQ(made.vertical_speed, 0.4f);

    made.script.RunUntilMark(&made, 3);
    take_sounds();
    const std::size_t effects = effects_of(k_landing_effect).size();
    think(made);
    EXPECT_EQ(made.script.mark, 4);
    EXPECT_EQ(effects_of(k_landing_effect).size(), effects + 1);
    const EnemyWorldShake s = shake();
    EXPECT_EQ(s.ticks, 20);
    EXPECT_FLOAT_EQ(s.amplitude[0], 0.2f);
    EXPECT_FLOAT_EQ(s.amplitude[1], 0.2f);
    EXPECT_FLOAT_EQ(s.amplitude[2], 0.0f);
    const std::vector<std::int32_t> sounds = take_sounds();
    EXPECT_NE(std::ranges::find(sounds, k_landing_sound), sounds.end());

    clear_actors();
    GoActor& other = awake_brute();
    other.ai.cooldown = 1000;
    play(other, ACTOR_ACTION_JUMP);
    other.script.RunUntilMark(&other, 1);
    think(other);
    EXPECT_TRUE(other.on_ground) << "a jump it did not start";
}

// A child made in AI state 4 is alert and always active after its first think.
TEST_F(EnemyBruteTest, AChildWakesAlertAndAlwaysActive)
{
    GoActor& parent = add_enemy(k_brute, {0.0f, 0.0f, 10.0f});
    GoActor* child = actor_spawn_child(parent, enemy_world_cast(k_brute), {2.0f, 0.0f, 0.0f}, 1, 0);
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->ai.state, ACTOR_AI_CHILD);
    child->cast_flags &= ~ACTOR_CAST_ALWAYS_ACTIVE;
    think(*child);
    EXPECT_EQ(child->ai.state, ACTOR_AI_ALERT);
    EXPECT_NE(child->cast_flags & ACTOR_CAST_ALWAYS_ACTIVE, 0u);
}

} // namespace
