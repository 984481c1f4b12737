// Every boss class made from eex rows whose every float is hostile (NaN, an infinity, a huge or a
// negative value), as the table's load leaves them: the boss fights on the bench without a
// sanitizer's report, stands until it is hurt, and falls once its hit points are brought below 1.
#include "doubles/boss_world.h"
#include "game/g_play_state.h"
#include "game/g_scn_data.h"
#include "game/g_status_block.h"
#include "object/actor/go_actor.h"
#include "object/boss/go_boss.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

const D3DXVECTOR3 k_home(0.0f, 0.0f, 4.0f);
constexpr int k_fight_ticks = 120;
constexpr int k_fall_ticks = 1200;
constexpr std::int32_t k_gold = 100; // the gold keeps its own rule: a plain amount shows the payment

const float k_hostile[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), 1.0e30f, -5.0f};

std::vector<std::uint8_t> makeable_classes()
{
    std::vector<std::uint8_t> codes;
    for (const BossClass& row : boss_game_classes())
        if (row.make) codes.push_back(row.info.class_code);
    return codes;
}

class BossHostileRows : public BossWorldTest, public testing::WithParamInterface<std::uint8_t> {
protected:
    // Every eex row filled with the value, then made finite as the load makes it.
    static void fill_rows(float value)
    {
        for (int type = 0; type < static_cast<int>(BOSS_WORLD_EEX_ROWS); ++type) {
            EexInfo& row = boss_world_eex(type);
            row.max_hp = row.attack = row.defence = row.fourth = row.exp_scale = value;
            scn_data_make_finite(row);
            row.gold = static_cast<float>(k_gold);
        }
    }
    // Whether the boss's fall began, however its class shows it: the defeat's fade or its end, the
    // reward paid, the death's bursts, or the boss gone.
    static bool fell(const GoBoss& boss, std::int32_t gold_before)
    {
        return boss.defeat_fading != 0 || boss.defeat_done != 0 || g_play_state.status.gold != gold_before ||
               std::ranges::any_of(boss.exploded, [](std::uint8_t count) { return count != 0; }) ||
               (boss.flags & GO_FLAG_DEAD) != 0;
    }
    // Ticks with the hero kept whole, so that a boss's huge attack cannot end the fight on its side.
    void run_unharmed(int ticks)
    {
        for (int n = 0; n < ticks; ++n) {
            g_play_state.status.hp = g_play_state.status.max_hp;
            run();
        }
    }
};

TEST_P(BossHostileRows, FightsSoundlyAndFallsBelowOneHitPoint)
{
    enter_arena(GetParam());
    const PlayState before = g_play_state; // a defeat writes its story, which a second boss reads
    for (const float value : k_hostile) {
        SCOPED_TRACE("every float " + std::to_string(value));
        g_play_state = before;
        fill_rows(value);
        const std::int32_t gold_before = g_play_state.status.gold;
        GoBoss& boss = made_boss(k_home);
        run_unharmed(k_fight_ticks);
        EXPECT_TRUE(std::isfinite(boss.status.hp));
        EXPECT_GE(boss.status.hp, 1.0f) << "it stands until it is hurt";
        EXPECT_FALSE(fell(boss, gold_before));
        const std::int32_t damage = combat_damage_to_enemy(hero(), boss, ATTACK_ELEMENT_NONE, 0.0f, 0.0f);
        EXPECT_GE(damage, 0);
        combat_damage_to_player(boss, 0.0f);

        boss.status.hp = 0.5f;
        int ticks = 0;
        for (; ticks < k_fall_ticks && !fell(boss, gold_before); ++ticks)
            run_unharmed(1);
        EXPECT_LT(ticks, k_fall_ticks) << "it falls";
        remove_boss(boss);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryClass, BossHostileRows, testing::ValuesIn(makeable_classes()),
                         [](const testing::TestParamInfo<std::uint8_t>& info) {
                             return "Class" + std::to_string(info.param);
                         });

} // namespace
