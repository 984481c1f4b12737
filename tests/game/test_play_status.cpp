/*
 * Tests the player's growth and the enemies' level values: experience thresholds and level-ups,
 * base values from the level curves, equipment and ring bonuses, enemy stats from table rows under
 * the mode flags, the tint channel, hit point changes and stopping enemies. Each fixture fills
 * g_gameinfo with small curves and g_enemyinfo with k_enemy_rows identical rows whose scales weigh
 * nothing, then resets every global afterwards. A level-up is driven by play_compute_exp_totals,
 * which sets the level, and then by a raised PLAY_RECOMPUTE_LEVEL_UP bit that play_update_status
 * consumes. That update also copies the record into a hero player and spawns effects and popups
 * from the object pools.
 */
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_play_status.h"
#include "game/g_scn_data.h"
#include "gfx/g_gfx.h"
#include "gfx/go_popup.h"
#include "lib/script_assembler.h"
#include "object/object_fixture.h"

#include "core/errors.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

using ::testing::StartsWith;

// The experience steps are 100, 110, 120, ...: the first n of them sum to 100n + 5n(n - 1).
constexpr float k_first_step = 100.0f;
// There are 59 steps between levels 1 and 60, so the step at level L is 100 + 590 (L - 1) / 59 =
// 100 + 10 (L - 1). The last step used, from level 59 to 60, is therefore 680, and 690 is only the
// curve's end.
constexpr float k_last_step = 690.0f;

float exp_sum(int steps)
{
    // exp_sum(n) is the experience needed to reach level n + 1. For example, exp_sum(3) = 300 + 30
    // = 330 reaches level 4.
    return 100.0f * steps + 5.0f * steps * (steps - 1);
}

constexpr int k_enemy_rows = 70;

class PlayStatusTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        reset_globals();
        // The curves carry fractions so that dropping them shows: hit points give 50 at level 1
        // and 640 at level 60, and attack gives 5 and 300.
        g_gameinfo.player_exp_step = {k_first_step, k_last_step};
        g_gameinfo.player_hp = {50.7f, 640.7f};
        g_gameinfo.player_attack = {5.5f, 300.5f};
        g_gameinfo.player_defence = {3.0f, 200.0f};
        g_gameinfo.fourth_factor = 2.0f;
        g_gameinfo.fourth_addend = 1.0f;
        g_gameinfo.enemy_hp = {100.0f, 1000.0f};
        g_gameinfo.enemy_attack = {20.0f, 200.0f};
        g_gameinfo.enemy_defence = {10.0f, 100.0f};
        g_gameinfo.enemy_exp = {5.0f, 500.0f};
        g_enemyinfo.assign(k_enemy_rows, plain_row());
        // -1 in all three slots means nothing is worn, so no equipment bonus mixes into the base
        // values.
        play_flag(GF_WEAPON) = play_flag(GF_ARMOUR) = play_flag(GF_SHIELD) = -1;
    }
    void TearDown() override
    {
        reset_globals();
        ObjectTest::TearDown();
    }

    static void reset_globals()
    {
        g_play_state = {};
        g_enemyinfo.clear();
        g_invinfo = {};
        g_gameinfo = {};
        g_player = nullptr;
    }

    // Every scale at 50 weighs its curve by 1.
    static EnemyInfo plain_row()
    {
        EnemyInfo row{};
        row.hp_scale = row.attack_scale = row.defence_scale = row.gold_scale = row.exp_scale = 50.0f;
        // Used as the level when an enemy is given level 0. With 2 per level plus 3, the luck at
        // level 60 comes to 123.
        row.default_level = 60;
        row.fourth_per_level = 2.0f;
        row.fourth_base = 3.0f;
        row.resistances[0] = 0.1f;
        row.resistances[1] = 0.2f;
        row.resistances[2] = 0.3f;
        row.resistances[3] = 0.4f;
        // Comes out in the status as table_byte.
        row.status_byte = 9;
        return row;
    }

    static GoActor& make_actor(std::int32_t cast)
    {
        // Spawned from the actor pool that the ObjectTest fixture provides; obj_destroy_all in a
        // test returns it to the pool.
        GoActor* actor = spawn(g_pool_actor);
        actor->cast = cast;
        return *actor;
    }

    // A living player at `level` with `exp` experience, asked to check for level-ups.
    static void gain_exp(std::int32_t level, float exp)
    {
        PlayState& ps = g_play_state;
        // Setting the level first gives the thresholds the check compares against. One hit point
        // keeps the player alive, because the request is dropped for a player at 0.5 or below.
        play_compute_exp_totals(level);
        ps.status.hp = 1.0f;
        ps.status.exp = exp;
        ps.recompute_bits |= PLAY_RECOMPUTE_LEVEL_UP;
        play_update_status();
    }

    static StatusBlock& status() { return g_play_state.status; }
};

TEST_F(PlayStatusTest, SetLevelStartsAtItsThreshold)
{
    struct Case {
        std::int32_t asked;
        bool alive;
        std::int32_t level;
        float exp;
        float next;
        float start;
    };
    // A dead player keeps the totals as the level was set; a living one has them replaced by the
    // level-up check, which counts one step further.
    const Case cases[] = {
        {1, false, 1, 0.0f, 0.0f, 0.0f},
        {2, false, 2, exp_sum(1), exp_sum(1), 0.0f},
        {3, false, 3, exp_sum(2), exp_sum(2), exp_sum(1)},
        {60, false, 60, exp_sum(59), 0.0f, 0.0f},
        {0, false, 1, 0.0f, 0.0f, 0.0f},
        {-7, false, 1, 0.0f, 0.0f, 0.0f},
        {61, false, 60, exp_sum(59), 0.0f, 0.0f},
        {1, true, 1, 0.0f, exp_sum(1), 0.0f},
        {3, true, 3, exp_sum(2), exp_sum(3), exp_sum(2)},
        {60, true, 60, exp_sum(59), 0.0f, 0.0f},
        {61, true, 60, exp_sum(59), 0.0f, 0.0f},
    };
    // For example, a dead player set to level 3 gets exp exp_sum(2) = 210, next 210 and start 100.
    // For a living player the check then moves them to next exp_sum(3) = 330 and start 210.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.asked << (c.alive ? " alive" : " dead"));
        status() = {};
        status().hp = c.alive ? 1.0f : 0.0f;
        play_compute_exp_totals(c.asked);
        EXPECT_EQ(status().level, c.level);
        EXPECT_EQ(status().exp, c.exp);
        EXPECT_EQ(g_play_state.next_level_exp, c.next);
        EXPECT_EQ(g_play_state.level_start_exp, c.start);
    }
}

TEST_F(PlayStatusTest, ExperienceRaisesTheLevel)
{
    struct Case {
        std::int32_t level;
        float exp;
        std::int32_t reached;
        float next;
        float start;
    };
    // exp_sum(1) - 1 = 99 stays at level 1. exp_sum(3) = 330 from level 1 climbs three levels in
    // one update. At level 60 both thresholds read 0, however much experience is held.
    const Case cases[] = {
        {1, exp_sum(1) - 1.0f, 1, exp_sum(1), 0.0f},
        {1, exp_sum(1), 2, exp_sum(2), exp_sum(1)},
        {1, exp_sum(3), 4, exp_sum(4), exp_sum(3)},
        {1, exp_sum(4) - 0.5f, 4, exp_sum(4), exp_sum(3)},
        {59, exp_sum(59), 60, 0.0f, 0.0f},
        {40, 1.0e9f, 60, 0.0f, 0.0f},
        {60, 1.0e9f, 60, 0.0f, 0.0f},
        // A slot can hold any level: one outside the table counts as the nearest.
        {-2'000'000'000, exp_sum(1) - 1.0f, 1, exp_sum(1), 0.0f},
        {1000, 0.0f, 60, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " exp " << c.exp);
        gain_exp(c.level, c.exp);
        EXPECT_EQ(status().level, c.reached);
        EXPECT_EQ(g_play_state.next_level_exp, c.next);
        EXPECT_EQ(g_play_state.level_start_exp, c.start);
        // Each update clears the request bit, whatever the outcome.
        EXPECT_EQ(g_play_state.recompute_bits & PLAY_RECOMPUTE_LEVEL_UP, 0u);
    }
}

TEST_F(PlayStatusTest, LevelUpsRaiseTheBaseValuesAndRefillHitPoints)
{
    // Level 4's maximum is 50.7 + 590 x 3 / 59 = 80.7, with its fraction dropped.
    gain_exp(1, exp_sum(3));

    EXPECT_EQ(status().level, 4);
    // The growth of the maximum alone would leave 1 + 30 of 80 hit points.
    EXPECT_EQ(status().max_hp, 80.0f);
    EXPECT_EQ(status().hp, status().max_hp);
}

// Every level gained starts effect 99 on the player, following its position (follow mode 2, no
// offset), in row 9 while the player is in water; without a player or with the particle pool full
// none starts and the levels are gained all the same.
TEST_F(PlayStatusTest, EachLevelGainedStartsTheLevelUpEffectOnThePlayer)
{
    const struct {
        const char* what;
        bool player;
        std::uint8_t submerged;
        bool particles_full;
        std::int32_t effects;
        std::uint8_t row;
    } cases[] = {
        {"on land", true, 0, false, 3, EFFECT_ROW},
        {"in water", true, 1, false, 3, EFFECT_ROW_IN_WATER},
        {"particle pool full", true, 0, true, 0, 0},
        {"no player", false, 0, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GoActor* player = nullptr;
        if (c.player) {
            player = &make_actor(ACTOR_CAST_HERO);
            player->submerged = c.submerged;
            player->world._41 = 7.0f;
        }
        g_player = player;
        if (c.particles_full) {
            // obj_create returns null once the pool is full, so this loop only uses up every
            // particle slot.
            while (obj_create<GoParticle>(g_pool_particle)) {
            }
        }
        gain_exp(1, exp_sum(3));
        EXPECT_EQ(status().level, 4);
        // Levels 1 to 4 are three levels gained, so three effects are expected whenever any start.
        // ASSERT stops the case before active is indexed past the count.
        ASSERT_EQ(g_pool_effect.count, c.effects);
        for (std::int32_t i = 0; i < c.effects; ++i) {
            const auto& effect = *static_cast<GoEffect*>(g_pool_effect.active[i]);
            EXPECT_EQ(effect.effect_id, 99);
            EXPECT_EQ(effect.parent_matrix, &player->world);
            EXPECT_EQ(effect.follow, EFFECT_FOLLOW_PARENT_POSITION);
            EXPECT_EQ(effect.render_row, c.row);
        }
        g_player = nullptr;
        // Empties every pool, the filler particles included, before the next case.
        obj_destroy_all();
    }
}

// Every level gained shows "Level Up" over the player, half a unit above its position, in green
// and without a target; with the popup pool full none shows and the effects still start.
TEST_F(PlayStatusTest, EachLevelGainedShowsALevelUpPopupOverThePlayer)
{
    for (const bool popups_full : {false, true}) {
        SCOPED_TRACE(popups_full ? "popup pool full" : "popups free");
        GoActor& player = make_actor(ACTOR_CAST_HERO);
        D3DXMatrixTranslation(&player.world, 3.0f, 2.0f, -4.0f);
        g_player = &player;
        std::int32_t filler = 0;
        if (popups_full) {
            // filler counts the popups taken, and that is the whole count the full pool must still
            // hold afterwards.
            while (obj_create<GoPopup>(g_pool_popup))
                ++filler;
        }
        gain_exp(1, exp_sum(3));
        EXPECT_EQ(status().level, 4);
        EXPECT_EQ(g_pool_effect.count, 3);
        ASSERT_EQ(g_pool_popup.count, popups_full ? filler : 3);
        for (std::int32_t i = 0; i < 3 && !popups_full; ++i) {
            const auto& popup = *static_cast<GoPopup*>(g_pool_popup.active[i]);
            EXPECT_STREQ(popup.text, "Level Up");
            EXPECT_EQ(popup.colour, 0xFF00u);
            EXPECT_EQ(popup.target.get(), nullptr);
            // The translation placed the player at (3, 2, -4), and the popup sits 0.5 higher in y.
            EXPECT_EQ(popup.world._41, 3.0f);
            EXPECT_EQ(popup.world._42, 2.5f);
            EXPECT_EQ(popup.world._43, -4.0f);
        }
        g_player = nullptr;
        obj_destroy_all();
    }
}

TEST_F(PlayStatusTest, WithoutALevelUpHitPointsOnlyGrowWithTheBase)
{
    // At level 1 the threshold is exp_sum(1) = 100. Experience of 99 falls one short, so only the
    // base recompute has an effect.
    play_compute_exp_totals(1);
    status().hp = 10.0f;
    status().exp = exp_sum(1) - 1.0f;
    g_play_state.recompute_bits |= PLAY_RECOMPUTE_LEVEL_UP | PLAY_RECOMPUTE_BASE;
    play_update_status();

    EXPECT_EQ(status().level, 1);
    EXPECT_EQ(status().hp, 10.0f);

    // Raising the level adds to hp exactly what the maximum gains, 640 - 50 = 590, without
    // refilling it.
    play_compute_exp_totals(60);
    EXPECT_EQ(status().hp, 10.0f + (640.0f - 50.0f));
}

TEST_F(PlayStatusTest, DeadPlayerLevelsUpOnlyWhenAskedAgainWhileAlive)
{
    play_compute_exp_totals(1);
    status().hp = 0.5f;
    status().exp = exp_sum(2);
    g_play_state.recompute_bits |= PLAY_RECOMPUTE_LEVEL_UP;
    // With 0.5 hit points the request is cleared and no level is gained.
    play_update_status();
    EXPECT_EQ(status().level, 1);
    EXPECT_EQ(g_play_state.recompute_bits & PLAY_RECOMPUTE_LEVEL_UP, 0u);

    status().hp = 5.0f;
    // Without the bit, an update does nothing, even though the player is now alive and holds
    // enough experience.
    play_update_status();
    EXPECT_EQ(status().level, 1);

    g_play_state.recompute_bits |= PLAY_RECOMPUTE_LEVEL_UP;
    play_update_status();
    // exp_sum(2) = 210 reaches level 3: two levels and a refill.
    EXPECT_EQ(status().level, 3);
    EXPECT_EQ(status().hp, status().max_hp);
}

TEST_F(PlayStatusTest, BaseValuesFollowTheLevelCurves)
{
    struct Case {
        std::int32_t level;
        float max_hp;
        float atk;
        float def;
    };
    // The curves' fractions are dropped before the bonuses are added.
    const Case cases[] = {
        {1, 50.0f + 20.0f, 5.0f + 4.0f, 3.0f + 6.0f},
        {60, 640.0f + 20.0f, 300.0f + 4.0f, 200.0f + 6.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        g_play_state = {};
        play_flag(GF_WEAPON) = play_flag(GF_ARMOUR) = play_flag(GF_SHIELD) = -1;
        g_play_state.max_hp_bonus = 20.0f;
        g_play_state.atk_bonus = 4.0f;
        g_play_state.def_bonus = 6.0f;
        // The record's factor 1.5 times the game data's 2.0, plus its addend 1.0, gives
        // base_fourth 4, which also comes out as luck.
        g_play_state.fourth_factor = 1.5f;
        // Magic points above the 3000 maximum are cut down to it.
        status().mp = 5000.0f;
        play_compute_exp_totals(c.level);

        const PlayState& ps = g_play_state;
        EXPECT_EQ(ps.base_max_hp, c.max_hp);
        EXPECT_EQ(ps.base_max_mp, 3000.0f);
        EXPECT_EQ(ps.base_atk, c.atk);
        EXPECT_EQ(ps.base_def, c.def);
        EXPECT_EQ(ps.base_fourth, 1.5f * 2.0f + 1.0f);
        EXPECT_EQ(status().max_hp, c.max_hp);
        EXPECT_EQ(status().max_mp, 3000.0f);
        EXPECT_EQ(status().mp, 3000.0f);
        EXPECT_EQ(status().atk, c.atk);
        EXPECT_EQ(status().def, c.def);
        EXPECT_EQ(status().luck, 4.0f);
        EXPECT_EQ(ps.equip_bonus.unit, 1.0f);
    }
}

class EquipBonusTest : public PlayStatusTest {
protected:
    void SetUp() override
    {
        PlayStatusTest::SetUp();
        g_invinfo[2].power = 7;  // a weapon
        g_invinfo[12].power = 5; // armour
        g_invinfo[6].power = 3;  // a shield
        // Item levels are indexed by item id: weapon 2 at level 2, armour 12 at level 1 and shield
        // 6 at level 4.
        m_levels[2] = 2;
        m_levels[12] = 1;
        m_levels[6] = 4;
        reset_status();
    }

    void reset_status()
    {
        m_status = {};
        m_status.max_hp = 500.0f;
        m_status.max_mp = 3000.0f;
        m_status.atk = 10.0f;
        m_status.def = 10.0f;
        m_status.luck = 1.0f;
    }

    // Works on the fixture's own levels, bonus and status rather than the play record, while the
    // worn ids and ring slots still come from the game flags and g_play_state.
    void apply() { play_equip_bonus(m_levels, m_bonus, m_status); }

    std::int32_t m_levels[PLAY_EQUIP_LEVELS] = {};
    StatusBlock m_status{};
    EquipBonus m_bonus{};
};

TEST_F(EquipBonusTest, WornItemsAddTheirLevelsAndPower)
{
    struct Case {
        std::int32_t weapon;
        std::int32_t armour;
        std::int32_t shield;
        float atk_bonus;
        float def_bonus;
    };
    // The weapon adds twice its level plus its power to attack, 2 x 2 + 7 = 11. Armour and shield
    // each add level plus power to defence, 1 + 5 and 4 + 3.
    const Case cases[] = {
        {-1, -1, -1, 0.0f, 0.0f},
        {2, -1, -1, 2 * 2 + 7, 0.0f},
        {2, 12, -1, 2 * 2 + 7, 1 + 5},
        {2, 12, 6, 2 * 2 + 7, (1 + 5) + (4 + 3)},
        {-1, 12, 6, 0.0f, (1 + 5) + (4 + 3)},
        // Scripts may write any id; one outside the equipment adds nothing.
        {40, 18, -5, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.weapon << ' ' << c.armour << ' ' << c.shield);
        reset_status();
        play_flag(GF_WEAPON) = c.weapon;
        play_flag(GF_ARMOUR) = c.armour;
        play_flag(GF_SHIELD) = c.shield;
        m_bonus.third_bonus = 99.0f; // the bonus record starts afresh
        apply();
        EXPECT_EQ(m_bonus.atk_bonus, c.atk_bonus);
        EXPECT_EQ(m_bonus.def_bonus, c.def_bonus);
        EXPECT_EQ(m_bonus.third_bonus, 0.0f);
        EXPECT_EQ(m_status.atk, 10.0f + c.atk_bonus);
        EXPECT_EQ(m_status.def, 10.0f + c.def_bonus);
        EXPECT_EQ(m_status.luck, 1.0f);
        EXPECT_EQ(m_bonus.unit, 1.0f);
        EXPECT_EQ(m_bonus.gold_rate, 1.0f);
        EXPECT_EQ(m_bonus.exp_rate, 1.0f);
        EXPECT_EQ(m_bonus.third_rate, 1.0f);
        EXPECT_EQ(m_bonus.charge_rate, 1.0f);
    }
}

// A slot may bring any level; the bonus is counted as it stands, without wrapping around.
TEST_F(EquipBonusTest, LevelsOfAnySizeCountWithoutWrapping)
{
    play_flag(GF_WEAPON) = 2;
    for (const std::int32_t level :
         {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()}) {
        SCOPED_TRACE(level);
        reset_status();
        m_levels[2] = level;
        apply();
        // At the int32 extremes, 2 x level would wrap in integer arithmetic. The expectation is
        // the float product, which a wrapped result would not match.
        EXPECT_EQ(m_bonus.atk_bonus, 2.0f * static_cast<float>(level) + 7.0f);
    }
}

TEST_F(EquipBonusTest, RingsCountOnlyInTheSlotsInUse)
{
    struct Case {
        std::int32_t slots[PLAY_RING_SLOTS];
        std::int32_t in_use;
        std::uint32_t bits;
    };
    // Ids 17, 24 and -1 set no bit, and each other listed ring sets its own bit. Rings in slots
    // past the in-use count add nothing.
    const Case cases[] = {
        {{19, 22, 18}, 0, 0},
        {{19, 22, 18}, 1, 0x2000},
        {{19, 22, 18}, 2, 0x2000 | 0x8000},
        {{19, 22, 18}, 3, 0x2000 | 0x8000 | 0x100},
        {{20, 21, 23}, 3, 0x4000 | 0x400 | 0x1000},
        {{-1, 17, 24}, 3, 0},
        // More slots than there are count as all three; fewer than none as none.
        {{19, 22, 18}, 7, 0x2000 | 0x8000 | 0x100},
        {{19, 22, 18}, -2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.slots[0] << ' ' << c.slots[1] << ' ' << c.slots[2] << " in use " << c.in_use);
        std::memcpy(g_play_state.ring_slots, c.slots, sizeof c.slots);
        play_flag(GF_RING_SLOTS) = c.in_use;
        apply();
        EXPECT_EQ(m_bonus.accessory_bits, c.bits);
    }
}

TEST_F(EquipBonusTest, MaximaAreCut)
{
    struct Case {
        float max_hp;
        float max_mp;
        float kept_hp;
        float kept_mp;
    };
    // The caps are 999 hit points and 3000 magic points; values at a cap pass unchanged.
    const Case cases[] = {
        {800.0f, 2000.0f, 800.0f, 2000.0f},
        {999.0f, 3000.0f, 999.0f, 3000.0f},
        {1200.0f, 5000.0f, 999.0f, 3000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.max_hp << ' ' << c.max_mp);
        m_status.max_hp = c.max_hp;
        m_status.max_mp = c.max_mp;
        apply();
        EXPECT_EQ(m_status.max_hp, c.kept_hp);
        EXPECT_EQ(m_status.max_mp, c.kept_mp);
    }
}

TEST_F(EquipBonusTest, RecomputeKeepsHitPointsWithinTheCutMaximum)
{
    // A bonus of 1000 pushes the level-30 maximum past the 999 cap.
    g_play_state.max_hp_bonus = 1000.0f;
    status().hp = 1.0f;
    play_compute_exp_totals(30);
    // Hit points above the maximum are brought down to the capped 999 by the equipment recompute.
    status().hp = 1500.0f;
    g_play_state.recompute_bits |= PLAY_RECOMPUTE_EQUIP;
    play_update_status();

    EXPECT_EQ(status().max_hp, 999.0f);
    EXPECT_EQ(status().hp, 999.0f);
}

TEST_F(EquipBonusTest, PreviewUsesOtherLevelsAndLeavesThePlayStateAlone)
{
    play_flag(GF_WEAPON) = 2;
    // The record's level for item 2 is 0 while m_levels holds 2, so a bonus of 11 shows that the
    // preview read m_levels.
    g_play_state.equip_levels[2] = 0;
    play_compute_exp_totals(60);
    PlayState before;
    std::memcpy(&before, &g_play_state, sizeof before);

    StatusBlock preview{};
    EquipBonus bonus{};
    play_equip_stats(preview, m_levels, bonus);

    EXPECT_EQ(bonus.atk_bonus, 2 * 2 + 7);
    EXPECT_EQ(preview.atk, g_play_state.base_atk + 2 * 2 + 7);
    EXPECT_EQ(preview.max_hp, g_play_state.base_max_hp);
    EXPECT_EQ(preview.hp, status().hp);
    EXPECT_EQ(preview.level, 60);
    EXPECT_EQ(std::memcmp(&before, &g_play_state, sizeof before), 0);
}

class LevelStatsTest : public PlayStatusTest {
protected:
    StatusBlock apply(std::int32_t type, std::int32_t level)
    {
        // Each call spawns a fresh actor and returns a copy of its status, so no two cases share
        // an actor.
        GoActor& actor = make_actor(20);
        play_apply_level_stats(type, actor, level);
        return actor.status;
    }

    // An enemy starts with full hit points.
    static void expect_combat_values(const StatusBlock& s, float max_hp, float atk, float def)
    {
        EXPECT_EQ(s.max_hp, max_hp);
        EXPECT_EQ(s.hp, max_hp);
        EXPECT_EQ(s.atk, atk);
        EXPECT_EQ(s.def, def);
    }
};

TEST_F(LevelStatsTest, ScalesWeighTheLevelCurves)
{
    struct Case {
        float hp_scale;
        float attack_scale;
        float defence_scale;
        float exp_scale;
        std::int32_t level;
        std::int32_t stored_level;
        float max_hp;
        float atk;
        float def;
        float exp;
    };
    // A scale s multiplies its curve by 2^((s - 50) / 20): 70 doubles it, 90 quadruples it, 30
    // halves it and 60 gives 2^0.5. Level 0 takes the row's default level of 60.
    const Case cases[] = {
        {50, 50, 50, 50, 1, 1, 100, 20, 10, 5},
        {50, 50, 50, 50, 60, 60, 1000, 200, 100, 500},
        {70, 90, 30, 70, 60, 60, 2000, 800, 50, 1000},
        {60, 50, 50, 50, 1, 1, 141, 20, 10, 5}, // 2^0.5 x 100, its fraction dropped
        {50, 50, 50, 50, 0, 60, 1000, 200, 100, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "scales " << c.hp_scale << ' ' << c.attack_scale << " level " << c.level);
        EnemyInfo& row = g_enemyinfo[10];
        row.hp_scale = c.hp_scale;
        row.attack_scale = c.attack_scale;
        row.defence_scale = c.defence_scale;
        row.exp_scale = c.exp_scale;
        const StatusBlock s = apply(10, c.level);
        EXPECT_EQ(s.level, c.stored_level);
        expect_combat_values(s, c.max_hp, c.atk, c.def);
        EXPECT_EQ(s.exp, c.exp);
        EXPECT_EQ(s.luck, c.stored_level * 2.0f + 3.0f);
        EXPECT_EQ(s.resist[0], 0.1f);
        EXPECT_EQ(s.resist[3], 0.4f);
        EXPECT_EQ(s.table_byte, 9);
    }
}

TEST_F(LevelStatsTest, GoldGrowsByPowersOfFiveThenLinearly)
{
    struct Case {
        std::int32_t level;
        float gold_scale;
        std::int32_t gold;
    };
    // Levels 1 and 14 give 4, level 15 gives 20 and level 30 gives 100, five times more per
    // fifteen levels. From level 31 each level adds 10, so level 60 gives 400. Scale 70 doubles
    // 100 to 200, and scale 30 halves 110 to 55.
    const Case cases[] = {
        {1, 50, 4},    {14, 50, 4},   {15, 50, 20},  {30, 50, 100},
        {31, 50, 110}, {60, 50, 400}, {30, 70, 200}, {31, 30, 55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " scale " << c.gold_scale);
        g_enemyinfo[10].gold_scale = c.gold_scale;
        EXPECT_EQ(apply(10, c.level).gold, c.gold);
    }
}

// Values no real table holds: the linear gold of the highest level needs more than 32 bits, and
// a gold scale past the float range or not a number has no integer; each ends at the edge of the
// range (NaN at 0), as the effect table's gold does. The sanitised build fails on any of them
// computed in 32 bits or converted unchecked.
TEST_F(LevelStatsTest, HostileRowsSaturateTheGold)
{
    constexpr std::int32_t k_most = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t k_least = std::numeric_limits<std::int32_t>::min();
    const float k_nan = std::numeric_limits<float>::quiet_NaN();
    const float k_inf = std::numeric_limits<float>::infinity();
    const struct {
        std::int32_t default_level;
        float gold_scale;
        std::int32_t level;
        std::int32_t gold;
    } cases[] = {
        {k_most, 50, k_most, k_most}, {k_least, 50, k_least, 0},  {31, 1e30f, 31, k_most},
        {31, k_nan, 31, 0},           {1, 1e30f, 1, k_most},      {31, -1e30f, 31, 0},
        {31, k_inf, 31, k_most},      {k_most, k_nan, k_most, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.default_level << " scale " << c.gold_scale);
        g_enemyinfo[10].default_level = c.default_level;
        g_enemyinfo[10].gold_scale = c.gold_scale;
        // Level 0 makes the row's default_level the level, so the extreme levels come in through
        // default_level.
        const StatusBlock s = apply(10, 0);
        EXPECT_EQ(s.level, c.level);
        EXPECT_EQ(s.gold, c.gold);
    }
}

TEST_F(LevelStatsTest, HighTypesShareTheRowsAfterTheFirstTwo)
{
    g_enemyinfo[2].hp_scale = 70.0f;
    g_enemyinfo[3].attack_scale = 70.0f;

    // Only rows 2 and 3 carry a 70 scale, so the doubled values show that types 84 and 85 read
    // those rows.
    EXPECT_EQ(apply(84, 60).max_hp, 2000.0f);
    EXPECT_EQ(apply(85, 60).atk, 400.0f);
}

TEST_F(LevelStatsTest, TypesOutsideTheTableAreRefused)
{
    char expected[RUNTIME_ERROR_SIZE];
    err_hresult_text(ERR_OVERFLOW, SCN_ENEMYINFO_PATH, expected, sizeof expected);
    // All three types lie outside the table, and the actor's values must be left as they were.
    for (const std::int32_t type : {k_enemy_rows, k_enemy_rows + 82, -1}) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        GoActor& actor = make_actor(20);
        actor.status.max_hp = 12.0f;
        std::string text = "no error";
        // The refusal is a thrown RuntimeError whose text begins with the overflow message for the
        // enemy table's path, followed by a newline.
        try {
            play_apply_level_stats(type, actor, 60);
        } catch (const RuntimeError& error) {
            text = error.text;
        }
        EXPECT_THAT(text, StartsWith(std::string(expected) + "\n"));
        EXPECT_EQ(actor.status.max_hp, 12.0f);
    }
}

TEST_F(LevelStatsTest, FixedValuesAreLeftAlone)
{
    GoActor& actor = make_actor(20);
    actor.extra_flags = ACTOR_EXTRA_FIXED_VALUES;
    actor.status.max_hp = 12.0f;
    actor.status.level = 3;

    play_apply_level_stats(10, actor, 60);
    play_apply_level_stats(k_enemy_rows, actor, 60); // not even looked up

    EXPECT_EQ(actor.status.max_hp, 12.0f);
    EXPECT_EQ(actor.status.level, 3);
}

TEST_F(LevelStatsTest, StatusAloneMatchesAnActorsValues)
{
    struct Case {
        const char* name;
        std::int32_t difficulty, easy;
    };
    const Case levels[] = {{"Normal", 0, 0}, {"Hard", 1, 0}, {"Easy", 0, 1}};
    g_enemyinfo[5].hp_scale = 65.0f;
    g_enemyinfo[5].gold_scale = 40.0f;
    for (const Case& c : levels)
        for (const auto& [type, level] : {std::pair{5, 31}, std::pair{61, 0}, std::pair{86, 12}}) {
            SCOPED_TRACE(testing::Message() << c.name << " type " << type << " level " << level);
            play_flag(GF_DIFFICULTY) = c.difficulty;
            play_flag(GF_EASY) = c.easy;
            StatusBlock alone{};
            play_level_stats(type, level, alone);
            const StatusBlock on_actor = apply(type, level);
            EXPECT_EQ(alone.max_hp, on_actor.max_hp);
            EXPECT_EQ(alone.atk, on_actor.atk);
            EXPECT_EQ(alone.def, on_actor.def);
            EXPECT_EQ(alone.exp, on_actor.exp);
            EXPECT_EQ(alone.gold, on_actor.gold);
            EXPECT_EQ(alone.level, on_actor.level);
        }
}

TEST_F(LevelStatsTest, TunedTypesHaveFixedAdjustments)
{
    struct Case {
        std::int32_t type;
        std::int32_t arena;
        float max_hp;
        float atk;
        float def;
    };
    // Against the plain level-60 values of 1000, 200 and 100, each listed type has its own fixed
    // change. Type 66 changes again only at arena setup 2.
    const Case cases[] = {
        {56, 0, 1000, 200, 100}, {57, 0, 1000, 200, 97},  {58, 0, 1000, 200, 97},  {59, 0, 1000, 200, 97},
        {60, 0, 1000, 200, 100}, {64, 0, 1000, 199, 100}, {65, 0, 3300, 200, 95},  {66, 0, 700, 203, 104},
        {66, 1, 700, 203, 104},  {66, 2, 3500, 200, 95},  {67, 0, 1000, 200, 100}, {68, 0, 4000, 198, 95},
        {69, 0, 1000, 200, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " arena " << c.arena);
        play_flag(GF_ARENA_SETUP) = c.arena;
        expect_combat_values(apply(c.type, 60), c.max_hp, c.atk, c.def);
    }
}

TEST_F(LevelStatsTest, HarderModesRaiseHitPoints)
{
    struct Case {
        std::int32_t difficulty;
        std::int32_t battle;
        std::int32_t type;
        float max_hp;
        float atk;
        float def;
    };
    // Difficulty 1 gives 1.25 times the hit points and difficulty 2 gives 1.5 times. With the
    // battle flag, type 48 also gains 5 attack and 5 defence; type 47 and difficulty 0 do not.
    // Type 65's tuned 3300 becomes 4125, so difficulty scales the value after the type's change.
    const Case cases[] = {
        {0, 1, 48, 1000, 200, 100}, {1, 0, 10, 1250, 200, 100}, {2, 0, 10, 1500, 200, 100},
        {1, 0, 48, 1250, 200, 100}, {1, 1, 48, 1250, 205, 105}, {2, 1, 48, 1500, 205, 105},
        {1, 1, 47, 1250, 200, 100}, {1, 0, 65, 4125, 200, 95},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "difficulty " << c.difficulty << " battle " << c.battle << " type " << c.type);
        play_flag(GF_DIFFICULTY) = c.difficulty;
        play_flag(GF_BATTLE) = c.battle;
        expect_combat_values(apply(c.type, 60), c.max_hp, c.atk, c.def);
    }
}

TEST_F(LevelStatsTest, EasyWeakensEnemiesAndTunedTypesMoreWithRetries)
{
    struct Case {
        std::int32_t type;
        std::int32_t arena;
        std::int32_t retries;
        std::int32_t time_attack;
        float atk;
        float def;
        float first_resist;
    };
    // Easy takes 10 from the attack and defence of type 10, whatever the retries. Type 60 loses 5
    // at 20 retries and 10 at 50, unless time attack is on. Types 61 to 63 also drop the first
    // resistance to -0.5.
    const Case cases[] = {
        {10, 0, 0, 0, 190, 90, 0.1f},   {10, 0, 50, 0, 190, 90, 0.1f},    {60, 0, 0, 0, 200, 100, 0.1f},
        {61, 0, 0, 0, 200, 87, -0.5f},  {62, 0, 0, 0, 200, 87.5f, -0.5f}, {63, 0, 0, 0, 200, 87.5f, -0.5f},
        {64, 0, 0, 0, 199, 91, 0.1f},   {66, 0, 0, 0, 203, 104, 0.1f},    {66, 1, 0, 0, 198, 99, 0.1f},
        {66, 2, 0, 0, 195, 90, 0.1f},   {60, 0, 19, 0, 200, 100, 0.1f},   {60, 0, 20, 0, 195, 95, 0.1f},
        {60, 0, 49, 0, 195, 95, 0.1f},  {60, 0, 50, 0, 190, 90, 0.1f},    {60, 0, 50, 1, 200, 100, 0.1f},
        {61, 0, 20, 0, 195, 82, -0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " arena " << c.arena << " retries "
                                        << c.retries << " time attack " << c.time_attack);
        play_flag(GF_EASY) = 1;
        play_flag(GF_ARENA_SETUP) = c.arena;
        play_flag(GF_RETRY_COUNT) = c.retries;
        play_flag(GF_TIME_ATTACK) = c.time_attack;
        const StatusBlock s = apply(c.type, 60);
        EXPECT_EQ(s.atk, c.atk);
        EXPECT_EQ(s.def, c.def);
        EXPECT_EQ(s.resist[0], c.first_resist);
    }
}

TEST_F(LevelStatsTest, VeryEasyCutsHitPointsLast)
{
    struct Case {
        std::int32_t difficulty;
        std::int32_t type;
        float max_hp;
    };
    // Very easy takes a quarter off after difficulty: 1250 x 0.75 = 937.5, and type 68's 4000
    // becomes 3000.
    const Case cases[] = {{0, 10, 750}, {1, 10, 937.5f}, {0, 68, 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "difficulty " << c.difficulty << " type " << c.type);
        play_flag(GF_VERY_EASY) = 1;
        play_flag(GF_DIFFICULTY) = c.difficulty;
        const StatusBlock s = apply(c.type, 60);
        EXPECT_EQ(s.max_hp, c.max_hp);
        EXPECT_EQ(s.hp, c.max_hp);
    }
}

TEST(TintChannel, WeakensTheChosenElementOrClearsAll)
{
    struct Case {
        int channel;
        std::uint8_t element;
        float resist[4];
    };
    // Channels 0 to 3 set that element, giving it -0.05 resistance and the others 1. Any other
    // channel clears the element and sets all four resistances to 0.
    const Case cases[] = {
        {-1, STATUS_ELEMENT_NONE, {0, 0, 0, 0}},
        {0, 0, {-0.05f, 1, 1, 1}},
        {2, 2, {1, 1, -0.05f, 1}},
        {3, 3, {1, 1, 1, -0.05f}},
        {4, STATUS_ELEMENT_NONE, {0, 0, 0, 0}},
        {-2, STATUS_ELEMENT_NONE, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel);
        StatusBlock record{};
        // Starting every resistance at 7 shows that each one is rewritten.
        std::fill(std::begin(record.resist), std::end(record.resist), 7.0f);
        record.status_element = 42;
        gfx_set_tint_channel(record, c.channel);
        EXPECT_EQ(record.status_element, c.element);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(record.resist[i], c.resist[i]) << "element " << i;
    }
}

TEST_F(PlayStatusTest, AddingHitPointsClampsAndMirrorsIntoThePlayer)
{
    struct Case {
        float hp;
        float delta;
        float result;
        bool changed;
        std::int32_t damage_taken;
    };
    // hp is clamped to 0..max_hp, and the call returns whether it changed. Any negative delta
    // counts one damage taken, even at 0 hit points; a delta of 0 counts nothing.
    const Case cases[] = {
        {100, 5, 100, false, 0}, {50, 10, 60, true, 0}, {50, 9999, 100, true, 0}, {50, -10, 40, true, 1},
        {5, -10, 0, true, 1},    {0, -10, 0, false, 1}, {0, 0, 0, false, 0},
    };
    GoActor& player = make_actor(ACTOR_CAST_HERO);
    g_player = &player;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hp " << c.hp << " delta " << c.delta);
        play_flag(GF_DAMAGE_TAKEN) = 0;
        status().max_hp = 100.0f;
        status().hp = c.hp;
        // 777 shows that the player's copy is written only when hp changed.
        player.status.hp = 777.0f;
        EXPECT_EQ(player_add_hp(c.delta), c.changed);
        EXPECT_EQ(status().hp, c.result);
        EXPECT_EQ(player.status.hp, c.changed ? c.result : 777.0f);
        EXPECT_EQ(play_flag(GF_DAMAGE_TAKEN), c.damage_taken);
    }
}

TEST_F(PlayStatusTest, AddingHitPointsWorksWithoutAPlayer)
{
    status().max_hp = 100.0f;
    status().hp = 50.0f;

    // Without g_player the record still changes and the damage is still counted.
    EXPECT_TRUE(player_add_hp(-20.0f));
    EXPECT_EQ(status().hp, 30.0f);
    EXPECT_EQ(play_flag(GF_DAMAGE_TAKEN), 1);
}

TEST_F(PlayStatusTest, StatusReachesOnlyAHeroPlayer)
{
    struct Case {
        bool player;
        std::int32_t cast;
        bool copied;
    };
    // With another cast or no g_player, the PLAY_RECOMPUTE_TO_PLAYER bit stays set and the actor's
    // status keeps its zeros.
    const Case cases[] = {{true, ACTOR_CAST_HERO, true}, {true, 5, false}, {false, ACTOR_CAST_HERO, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.player ? "player" : "no player") << " cast " << c.cast);
        GoActor& actor = make_actor(c.cast);
        g_player = c.player ? &actor : nullptr;
        actor.status = {};
        gain_exp(1, exp_sum(2));

        const bool equal = std::memcmp(&actor.status, &status(), sizeof actor.status) == 0;
        EXPECT_EQ(equal, c.copied);
        EXPECT_EQ((g_play_state.recompute_bits & PLAY_RECOMPUTE_TO_PLAYER) == 0, c.copied);
        if (c.copied) {
            EXPECT_EQ(actor.status.level, 3);
            EXPECT_EQ(actor.status.hp, actor.status.max_hp);
        }
    }
}

// A script set of the assembler's making, addressed in place as the loader addresses its file.
class AssembledScriptSet {
public:
    // The builder's bytes are copied into m_bytes, and set's pointers address that buffer, so set
    // is valid only while this object lives.
    explicit AssembledScriptSet(const ScriptSetBuilder& builder) : m_bytes(builder.bytes())
    {
        set.header = reinterpret_cast<const AniScriptHeader*>(m_bytes.data());
        set.actions = reinterpret_cast<const AniAction*>(m_bytes.data() + sizeof(AniScriptHeader));
        // The layout is the header, then action_count AniAction entries, then code words to the
        // end. The remaining bytes divided by 4, rounded down, give the word count.
        const std::size_t code_start = sizeof(AniScriptHeader) + set.header->action_count * sizeof(AniAction);
        set.code = reinterpret_cast<const std::uint32_t*>(m_bytes.data() + code_start);
        set.code_words = static_cast<std::uint32_t>((m_bytes.size() - code_start) / sizeof(std::uint32_t));
    }

    AniScriptSet set;

private:
    std::vector<std::uint8_t> m_bytes;
};

// Stand (action 0) and the defeat (action 5), which outranks it.
ScriptSetBuilder stand_and_defeat()
{
    ScriptSetBuilder builder;
    builder.action(0, 0).call("FUNCID_WAIT", {10});
    builder.action(ACTOR_ACTION_DEFEAT, 10).call("FUNCID_WAIT", {60});
    return builder;
}

TEST_F(PlayStatusTest, LevelUpHealWaitsWhileThePlayerIsDefeated)
{
    AssembledScriptSet script_set(stand_and_defeat());
    struct Case {
        const char* what;
        bool player;
        std::int32_t action;
        bool healed;
    };
    const Case cases[] = {
        {"a standing player", true, 0, true},
        {"a player in its defeat action", true, ACTOR_ACTION_DEFEAT, false},
        {"no player", false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoActor& player = make_actor(ACTOR_CAST_HERO);
        player.script.set = &script_set.set;
        player.script.current_action = c.action;
        g_player = c.player ? &player : nullptr;
        // Levels 1 to 4 raise the maximum from 50 to 80. In the defeat action only the refill is
        // withheld, the levels are still gained, and the action number is left as set.
        gain_exp(1, exp_sum(3));

        EXPECT_EQ(status().level, 4);
        // The growth of the maximum alone leaves 1 + 30 of 80 hit points.
        EXPECT_EQ(status().hp, c.healed ? 80.0f : 31.0f);
        EXPECT_EQ(player.script.current_action, c.action);
    }
}

// Only living, unexempt enemies other than the player fall, and one already falling is not
// started again.
TEST_F(PlayStatusTest, StoppingEnemiesDefeatsTheLivingOnes)
{
    AssembledScriptSet script_set(stand_and_defeat());
    struct Case {
        const char* what;
        bool player;
        std::uint32_t class_bits;
        std::uint8_t status_bits;
        float hp;
        std::int32_t action;
        bool stopped;
        bool started;
    };
    // Class bits 0x88 and 0x08 are stopped, while 0x84 and 0x81 are not. The hit point threshold
    // is inclusive: 1.0 falls and 0.99 does not.
    const Case cases[] = {
        {"an enemy", false, 0x88, 0, 20.0f, 0, true, true},
        {"an enemy at exactly 1 hit point", false, 0x88, 0x7F, 1.0f, 0, true, true},
        {"an enemy already in its defeat action", false, 0x88, 0, 20.0f, ACTOR_ACTION_DEFEAT, true, false},
        {"an unhittable enemy", false, 0x08, 0, 20.0f, 0, true, true},
        {"the player, even with the enemy bit", true, 0x88, 0, 20.0f, 0, false, false},
        {"an exempt enemy", false, 0x88, ACTOR_STATUS_EXEMPT, 20.0f, 0, false, false},
        {"an enemy below 1 hit point", false, 0x88, 0, 0.99f, 0, false, false},
        {"a neutral actor", false, 0x84, 0, 20.0f, 0, false, false},
        {"a companion", false, 0x81, 0, 20.0f, 0, false, false},
    };
    std::vector<GoActor*> actors;
    for (const Case& c : cases) {
        GoActor& actor = make_actor(20);
        actor.hit_shape.class_bits = c.class_bits;
        actor.status_bits = c.status_bits;
        actor.status.hp = c.hp;
        actor.script.set = &script_set.set;
        actor.script.current_action = c.action;
        // previous_action 77 and pc 3 show whether the defeat action was started. Starting it
        // moves the old action into previous_action and sets pc to 0.
        actor.script.previous_action = 77;
        actor.script.pc = 3;
        if (c.player) g_player = &actor;
        actors.push_back(&actor);
    }
    // One call handles every actor spawned above, and each case is checked afterwards in spawn
    // order.
    play_stop_enemies();

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const AniScript& script = actors[i]->script;
        // A stopped actor's hp is set to 0, even when its defeat action was already running.
        EXPECT_EQ(actors[i]->status.hp, c.stopped ? 0.0f : c.hp);
        EXPECT_EQ(script.current_action, c.started ? ACTOR_ACTION_DEFEAT : c.action);
        EXPECT_EQ(script.previous_action, c.started ? c.action : 77);
        EXPECT_EQ(script.pc, c.started ? 0u : 3u);
    }
}

} // namespace
