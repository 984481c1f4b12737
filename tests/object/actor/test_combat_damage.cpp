/*
 * Checks the combat formulas against fixed numbers: damage dealt to an enemy, to the player and to
 * an ally, experience and gold scaling, and the granting of rewards. Damage with a fraction is
 * rounded by a random draw, so the helpers here control that draw. q_of turns a raw draw into the
 * formula's q. arrange_next_q reseeds the generator and skips draws until the next one has a
 * chosen q. expect_rounding runs a formula once with q = k - 1 and once with q = k, or checks that
 * no draw is taken at all. The fixture clears the global play state and game info and reseeds the
 * generator before and after every test, so each case starts from the same draw sequence.
 */
#include "game/g_play_state.h"
#include "game/g_play_status.h"
#include "game/g_scn_data.h"
#include "object/actor/actor_local.h"
#include "object/object_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

// The rounding's draw: (next >> 17) x 100 / 32767.
std::int32_t q_of(std::uint32_t draw)
{
    // Shifting by 17 keeps the top 15 bits (0 to 32767), and multiplying before dividing spreads q
    // over 0 to 100. A draw whose top bits are 16384 gives 1638400 / 32767 = 50, and all ones
    // gives 100. The product stays well inside 32 bits.
    return static_cast<std::int32_t>(draw >> 17) * 100 / 32767;
}

// Seeds the generator and discards draws until the next draw's q meets the test; returns that
// draw, so a test can see whether the formula took it.
template <typename Test> std::uint32_t arrange_next_q(Test meets)
{
    // Each attempt reseeds, so skip counts draws from one fixed start; 1024 positions are tried
    // before giving up.
    for (std::uint32_t skip = 0; skip < 1024; ++skip) {
        math_rand_seed();
        math_rand_discard(skip);
        const std::uint32_t draw = math_rand_u32();
        if (!meets(q_of(draw))) continue;
        // Reading the draw consumed it, so the generator is reseeded and the same number discarded
        // again. That leaves the returned draw next in line for the formula under test.
        math_rand_seed();
        math_rand_discard(skip);
        return draw;
    }
    // The failure is non-fatal; returning 0 lets the calling test go on and fail its own
    // expectations.
    ADD_FAILURE() << "no draw of the seeded generator meets the test";
    return 0;
}

// Both sides of the rounding: q just below k rounds up, q at k keeps the floor. Without a
// threshold the raw value has no fraction and no draw may be taken.
struct Rounded {
    // An empty threshold marks a raw value that is already whole.
    std::optional<std::int32_t> threshold; // k
    std::int32_t up;
    std::int32_t down;
};

// Each run of the formula follows its own arrange_next_q, so generator state left by the first run
// cannot reach the second.
template <typename Formula> void expect_rounding(const char* name, const Rounded& expected, Formula formula)
{
    SCOPED_TRACE(name);
    if (!expected.threshold) {
        // Any q will do here, since the formula must leave the draw untouched. Its value is kept
        // only to check that it is still the next one afterwards.
        const std::uint32_t next = arrange_next_q([](std::int32_t) { return true; });
        EXPECT_EQ(formula(), expected.down);
        EXPECT_EQ(math_rand_u32(), next) << "a whole raw value takes no draw";
        return;
    }
    const std::int32_t k = *expected.threshold;
    // With k = 60, the first arranged draw has q 59 and must give the rounded-up value; the second
    // has q 60 and must give the floor.
    arrange_next_q([k](std::int32_t q) { return q == k - 1; });
    EXPECT_EQ(formula(), expected.up) << "q = k - 1";
    arrange_next_q([k](std::int32_t q) { return q == k; });
    EXPECT_EQ(formula(), expected.down) << "q = k";
}

// Every test starts with one attacker of ATK 100 and one target with no status element. Equipment
// rates and the enemy damage factor are 1, and the experience bases are 1.5 and 1.1, which the
// experience cases assume.
class CombatDamage : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        // The globals are cleared before the defaults below are written, so nothing from an
        // earlier test survives; TearDown clears them again.
        reset_globals();
        m_attacker = spawn(g_pool_actor);
        m_target = spawn(g_pool_actor);
        m_attacker->status.atk = 100.0f;
        m_target->status.status_element = STATUS_ELEMENT_NONE;
        g_play_state.equip_bonus.exp_rate = 1.0f;
        g_play_state.equip_bonus.gold_rate = 1.0f;
        g_play_state.enemy_damage_factor = 1.0f;
        g_gameinfo.exp_divisor_base = 1.5f;
        g_gameinfo.exp_bonus_base = 1.1f;
    }
    void TearDown() override
    {
        reset_globals();
        ObjectTest::TearDown();
    }
    static void reset_globals()
    {
        // Value-initialising both structs clears flags, ailment bits, recompute bits and counters.
        // The reseed gives every test the same sequence of draws.
        g_play_state = {};
        g_gameinfo = {};
        g_player = nullptr;
        math_rand_seed();
    }
    // The hero, whose status element a timed element state sets.
    GoActor& hero()
    {
        // Each call spawns a new actor and makes it g_player, so the player test calls it once,
        // before its loop.
        g_player = spawn(g_pool_actor);
        g_player->status.status_element = STATUS_ELEMENT_NONE;
        return *g_player;
    }
    static void set_difficulty(std::int32_t difficulty, float factor)
    {
        // Writes the difficulty flag and the enemy damage factor together. The cases pair
        // difficulty 1 with 1.5 and difficulty 2 with 2.0.
        play_flag(GF_DIFFICULTY) = difficulty;
        g_play_state.enemy_damage_factor = factor;
    }

    GoActor* m_attacker = nullptr;
    GoActor* m_target = nullptr;
};

} // namespace

// Each case name gives the raw damage. For example, the plain case has raw 55.61 and k 60, so a
// draw with q 59 yields 56 and q 60 yields 55. The ATK 0 cases rest on the one-point minimum or
// its absence, and they take no draw.
TEST_F(CombatDamage, ToEnemyFollowsTheFormulaTheElementAndTheMinimums)
{
    const struct {
        const char* name;
        float atk;
        float def;
        std::uint8_t element;
        int resist_slot;
        float resistance;
        bool weakened;
        float minimum;
        std::uint8_t no_minimum;
        Rounded expected;
    } cases[] = {
        {"ATK 0 gets the one-point minimum", 0, 50, ATTACK_ELEMENT_NONE, 0, 0, false, 0, 0, {{}, 1, 1}},
        {"DEF 999 takes no one-point minimum", 0, 999, ATTACK_ELEMENT_NONE, 0, 0, false, 0, 0, {{}, 0, 0}},
        {"full resistance to the element", 0, 50, 3, 3, 1.0f, false, 0, 0, {{}, 0, 0}},
        {"the no-minimum byte", 0, 50, ATTACK_ELEMENT_NONE, 0, 0, false, 0, 1, {{}, 0, 0}},
        {"an ATK below 0 is 0 in the power", -10, 0, ATTACK_ELEMENT_NONE, 0, 0, false, 0, 0, {{}, 1, 1}},
        {"plain, raw 55.61", 100, 50, 3, 3, 0, false, 0, 0, {60, 56, 55}},
        {"the weakened hero's A is 95, raw 49.35", 100, 50, 3, 3, 0, true, 0, 0, {34, 50, 49}},
        {"charged element 5 against resistance 1 of 0.5", 100, 50, 5, 1, 0.5f, false, 0, 0, {80, 28, 27}},
        {"no resistance for no element", 100, 50, ATTACK_ELEMENT_NONE, 3, 0.5f, false, 0, 0, {60, 56, 55}},
        {"raw 10.94 raised to the minimum 12", 100, 100, 3, 3, 0, false, 12, 0, {{}, 12, 12}},
        {"the no-minimum byte keeps raw 10.94", 100, 100, 3, 3, 0, false, 12, 1, {93, 11, 10}},
    };
    for (const auto& c : cases) {
        m_attacker->status.atk = c.atk;
        // Clearing the whole status block drops the resistance written by the previous case, so
        // only this case's slot holds a value.
        m_target->status = {};
        m_target->status.def = c.def;
        m_target->status.resist[c.resist_slot] = c.resistance;
        m_target->status.no_minimum = c.no_minimum;
        // Weakness is a play-state ailment bit, not a field of the attacker; the weakened case
        // puts A at 95 instead of 100.
        g_play_state.ailment_bits = c.weakened ? PLAYER_AILMENT_WEAK : 0;
        expect_rounding(c.name, c.expected, [&] {
            // The fourth argument is 0 in every case; the fifth is the case's minimum.
            return combat_damage_to_enemy(*m_attacker, *m_target, c.element, 0.0f, c.minimum);
        });
    }
}

// Element 200 lies past the charged elements. Slot 3 is fully resistant, yet the expectations
// match the plain, unresisted case (k 60, 56 or 55), so no slot is read.
TEST_F(CombatDamage, ToEnemyReadsNoResistanceForAnElementPastTheCharged)
{
    m_target->status.def = 50.0f;
    m_target->status.resist[3] = 1.0f;
    expect_rounding("element 200", {60, 56, 55},
                    [&] { return combat_damage_to_enemy(*m_attacker, *m_target, 200, 0.0f, 0.0f); });
}

// Defence comes from g_play_state.status, and the timed element state is set on the hero spawned
// before the loop.
TEST_F(CombatDamage, ToPlayerHasSoftFloorsAndTheDifficultyTerms)
{
    const struct {
        const char* name;
        float def;
        bool weakened;
        bool element_state;
        std::int32_t difficulty;
        float factor;
        bool easy;
        bool inferno;
        Rounded expected;
    } cases[] = {
        {"DEF 100, raw 10.94", 100, false, false, 0, 1.0f, false, false, {93, 11, 10}},
        {"DEF 110, first soft floor 2.503", 110, false, false, 0, 1.0f, false, false, {50, 3, 2}},
        {"DEF 115 weakened to 110", 115, true, false, 0, 1.0f, false, false, {50, 3, 2}},
        {"Hard, factor 1.5", 110, false, false, 1, 1.5f, false, false, {50, 5, 4}},
        {"Nightmare, factor 2.0", 110, false, false, 2, 2.0f, false, false, {50, 7, 5}},
        {"DEF 115, both floors 0.885", 115, false, false, 0, 1.0f, false, false, {88, 1, 0}},
        {"DEF 115 on Hard", 115, false, false, 1, 1.5f, false, false, {88, 2, 1}},
        {"DEF 200 held at 0.5", 200, false, false, 0, 1.0f, false, false, {50, 1, 0}},
        {"DEF 200 on Easy", 200, false, false, 0, 1.0f, true, false, {50, 0, 0}},
        {"DEF 200 on Inferno", 200, false, false, 0, 1.0f, false, true, {50, 1, 0}},
        {"a timed element state rounds 0.5", 50, false, true, 0, 1.0f, false, false, {50, 1, 0}},
        {"a timed element state on Hard", 50, false, true, 1, 1.5f, false, false, {50, 2, 1}},
    };
    GoActor& player = hero();
    for (const auto& c : cases) {
        // DEF 110 gives 3 or 2 on Normal, 5 or 4 with factor 1.5 and 7 or 5 with factor 2.0, all
        // with k 50. At DEF 200, Easy takes even the rounded-up value down to 0, while Inferno
        // keeps 1 or 0.
        g_play_state.status.def = c.def;
        g_play_state.ailment_bits = c.weakened ? PLAYER_AILMENT_WEAK : 0;
        player.status.status_element = c.element_state ? 1 : STATUS_ELEMENT_NONE;
        set_difficulty(c.difficulty, c.factor);
        // Easy and Inferno are written in every case, so a previous case's flag never carries
        // over.
        play_flag(GF_EASY) = c.easy;
        play_flag(GF_INFERNO) = c.inferno;
        expect_rounding(c.name, c.expected, [&] { return combat_damage_to_player(*m_attacker, 0.0f); });
    }
}

// The hero's own DEF of 999 is ignored; the result equals the player table's DEF 110 case.
TEST_F(CombatDamage, ToPlayerReadsThePlayStatesDefenceNotTheActors)
{
    hero().status.def = 999.0f;
    g_play_state.status.def = 110.0f;
    expect_rounding("play state DEF 110", {50, 3, 2},
                    [&] { return combat_damage_to_player(*m_attacker, 0.0f); });
}

// These cases need no Rounded, because k is 0 throughout, so q 0 and q 99 must both give the
// listed whole number.
TEST_F(CombatDamage, ToAllyHasNoSoftFloorsAndNoEasyOrInfernoTerm)
{
    const struct {
        const char* name;
        float def;
        float minimum;
        std::int32_t difficulty;
        float factor;
        bool easy_and_inferno;
        std::int32_t expected;
    } cases[] = {
        {"DEF 110, raw 2.005", 110, 0, 0, 1.0f, false, 2},
        {"Hard", 110, 0, 1, 1.5f, false, 4},
        {"Easy and Inferno change nothing", 110, 0, 0, 1.0f, true, 2},
        {"DEF 200 clamps at 0", 200, 0, 0, 1.0f, false, 0},
        {"the minimum", 200, 3, 0, 1.0f, false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_target->status.def = c.def;
        set_difficulty(c.difficulty, c.factor);
        play_flag(GF_EASY) = play_flag(GF_INFERNO) = c.easy_and_inferno;
        // k = 0 never rounds up, whatever the draw; the draw is taken all the same when there is a
        // fraction.
        for (const std::int32_t q : {0, 99}) {
            const std::uint32_t next = arrange_next_q([q](std::int32_t drawn) { return drawn == q; });
            EXPECT_EQ(combat_damage_to_ally(*m_attacker, *m_target, 0.0f, c.minimum), c.expected);
            // Only the DEF 110 cases have a fraction (raw 2.005), so only they must use up the
            // draw; the clamped and minimum cases are not checked for one.
            if (c.def == 110) {
                EXPECT_NE(math_rand_u32(), next) << "the draw was taken";
            }
        }
    }
}

// The third argument is 10, so enemy level 5 is five below and 15 five above. The results are
// whole numbers: 100 / 1.5^5 = 13.17 gives 13, 100 / 1.75^5 = 6.09 gives 6, and 100 x 1.1^3 =
// 133.1 gives 133. Very Easy doubles and overrides Easy's 1.1, and 0.2 is raised to 1.
TEST_F(CombatDamage, ExperienceScalesByLevelDifficultyAndEase)
{
    const struct {
        const char* name;
        float exp;
        std::int32_t enemy_level;
        std::int32_t difficulty;
        bool easy;
        bool very_easy;
        float divisor_base;
        float expected;
    } cases[] = {
        {"five below on Hard: 100 / 1.75^5", 100, 5, 1, false, false, 1.5f, 6},
        {"five below on Nightmare: 100 / 2^5", 100, 5, 2, false, false, 1.5f, 3},
        {"five below on Normal: 100 / 1.5^5", 100, 5, 0, false, false, 1.5f, 13},
        {"five above: 100 x 1.1^3", 100, 15, 0, false, false, 1.5f, 133},
        {"six above: capped at three", 100, 16, 0, false, false, 1.5f, 133},
        {"Easy", 100, 10, 0, true, false, 1.5f, 110},
        {"Very Easy", 100, 10, 0, false, true, 1.5f, 200},
        {"Easy and Very Easy", 100, 10, 0, true, true, 1.5f, 200},
        {"below 1 still 1", 0.2f, 10, 0, false, false, 1.5f, 1},
        {"a Normal divisor base of 0 leaves v", 100, 5, 0, false, false, 0.0f, 100},
        {"a difficulty past the table reads Nightmare's", 100, 5, 7, false, false, 1.5f, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every flag and base the formula reads is rewritten per case, because the fixture clears
        // them only between tests.
        play_flag(GF_DIFFICULTY) = c.difficulty;
        play_flag(GF_EASY) = c.easy;
        play_flag(GF_VERY_EASY) = c.very_easy;
        g_gameinfo.exp_divisor_base = c.divisor_base;
        EXPECT_EQ(combat_scaled_exp(c.exp, c.enemy_level, 10), c.expected);
    }
}

// A rate of 1.5 turns 100 into 150. With both factors at 1e30, the product saturates at the
// largest int32, compared as a float. A level gap of about two thousand million still gives 100 x
// 1.1^3.
TEST_F(CombatDamage, ExperienceTakesTheEquipmentsRateAndSaturates)
{
    g_play_state.equip_bonus.exp_rate = 1.5f;
    EXPECT_EQ(combat_scaled_exp(100.0f, 10, 10), 150.0f);
    g_play_state.equip_bonus.exp_rate = 1e30f;
    EXPECT_EQ(combat_scaled_exp(1e30f, 10, 10), 2147483647.0f);
    EXPECT_FLOAT_EQ(combat_level_factor(100.0f, 1, 2000000000), 133.1f) << "the bonus stops at three levels";
}

TEST_F(CombatDamage, GoldScalesByTheRateAndEase)
{
    const struct {
        const char* name;
        std::int32_t gold;
        float rate;
        bool easy;
        bool very_easy;
        std::int32_t expected;
    } cases[] = {
        {"plain", 10, 1.0f, false, false, 10},
        {"Easy", 10, 1.0f, true, false, 12},
        {"Very Easy", 10, 1.0f, false, true, 20},
        {"both", 10, 1.0f, true, true, 20},
        {"the rate, floored", 10, 1.55f, false, false, 15},
        {"saturated", 2000000000, 4.0f, false, false, 2147483647},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_play_state.equip_bonus.gold_rate = c.rate;
        play_flag(GF_EASY) = c.easy;
        play_flag(GF_VERY_EASY) = c.very_easy;
        EXPECT_EQ(combat_scaled_gold(c.gold), c.expected);
    }
}

// The step table is computed for level 1 first. The reward of 100 takes the player's 50 to 150,
// enough for level 2, and combat_grant_rewards raises the level itself instead of leaving a
// pending recompute bit. Gold goes from 5 to 15.
TEST_F(CombatDamage, RewardsRaiseTheLevelAtOnceThenTheGold)
{
    PlayState& ps = g_play_state;
    g_gameinfo.player_exp_step = {100.0f, 100.0f};
    play_compute_exp_totals(1);
    ps.status.hp = 1.0f;
    ps.status.exp = 50.0f;
    ps.status.gold = 5;
    StatusBlock defeated{};
    defeated.exp = 100.0f;
    defeated.level = 1;
    defeated.gold = 10;
    combat_grant_rewards(defeated);
    EXPECT_EQ(ps.status.exp, 150.0f);
    EXPECT_EQ(ps.status.level, 2) << "the level-up ran at once";
    EXPECT_EQ(ps.recompute_bits & PLAY_RECOMPUTE_LEVEL_UP, 0u);
    EXPECT_EQ(ps.status.gold, 15);
}

// With time attack on, experience, gold and recompute bits stay as they were. With it off, gold of
// 999999 stays put, and a reward of 0 experience sets no bits.
TEST_F(CombatDamage, RewardsGrantNothingInTimeAttackAndStopAtTheGoldCap)
{
    PlayState& ps = g_play_state;
    StatusBlock defeated{};
    defeated.exp = 100.0f;
    defeated.gold = 10;
    play_flag(GF_TIME_ATTACK) = 1;
    combat_grant_rewards(defeated);
    EXPECT_EQ(ps.status.exp, 0.0f);
    EXPECT_EQ(ps.status.gold, 0);
    EXPECT_EQ(ps.recompute_bits, 0u);

    play_flag(GF_TIME_ATTACK) = 0;
    ps.status.gold = 999999;
    defeated.exp = 0.0f;
    combat_grant_rewards(defeated);
    EXPECT_EQ(ps.status.gold, 999999);
    EXPECT_EQ(ps.recompute_bits, 0u) << "no experience asks for no level-up";
    EXPECT_FALSE(player_add_gold(10)) << "gold at the cap reports no change";
}
