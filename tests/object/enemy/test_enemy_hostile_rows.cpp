// Every enemy kind made from an enemy row whose every float is hostile (NaN, an infinity, a huge
// or a negative value), as the table's load leaves it, its status taken from the row and the level
// curves: it fights the hero on the bench, trades blows with it without a sanitizer's report, and
// falls once its hit points are brought below 1.
#include "doubles/enemy_world.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_play_status.h"
#include "game/g_scn_data.h"
#include "game/g_status_block.h"
#include "lib/demo_enemies.h"
#include "object/actor/go_actor.h"
#include "object/obj_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int k_fight_ticks = 120;
constexpr int k_fall_ticks = 600;
constexpr std::size_t k_eex_rows = 13;

const float k_hostile[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), 1.0e30f, -5.0f};

std::vector<std::int32_t> enemy_kinds()
{
    std::vector<std::int32_t> kinds;
    for (std::int32_t kind = ACTOR_KIND_ENEMY_FIRST; kind < ACTOR_KIND_COUNT; ++kind)
        kinds.push_back(kind);
    return kinds;
}

// Gone, dead, or in its defeat.
bool fell(const GoActor* enemy)
{
    return !enemy || (enemy->flags & GO_FLAG_DEAD) || enemy->defeat_counter > 0;
}

bool finite_status(const StatusBlock& status)
{
    return std::isfinite(status.hp) && std::isfinite(status.max_hp) && std::isfinite(status.atk) &&
           std::isfinite(status.def) && std::isfinite(status.luck) && std::isfinite(status.exp);
}

class EnemyHostileRows : public EnemyWorldTest, public testing::WithParamInterface<std::int32_t> {
protected:
    void SetUp() override
    {
        EnemyWorldTest::SetUp();
        if (HasFatalFailure()) return;
        use_demo_scripts();
        for (const std::int32_t body : {11, 34, 54, 91, 109, 133, 136, 246, 370})
            lasting_effect(body);
        g_eexinfo.assign(k_eex_rows,
                         EexInfo{.max_hp = 100.0f, .attack = 20.0f, .defence = 10.0f, .level = 1});
        m_rows = g_enemyinfo;
        play_flag(GF_SEALED_FOES_OPEN) = 1; // the sealed foes can be hurt
    }
    void TearDown() override
    {
        g_eexinfo.clear();
        EnemyWorldTest::TearDown();
    }

    // Every float of every enemy row set to the value, then made finite as the load makes them.
    void fill_rows(float value)
    {
        g_enemyinfo = m_rows;
        for (EnemyInfo& row : g_enemyinfo) {
            row.fourth_per_level = row.fourth_base = value;
            std::ranges::fill(row.resistances, value);
            std::ranges::fill(row.drop_chances, value);
            row.move = scn_data_map_floats(row.move, [value](float) { return value; });
            row.hover = scn_data_map_floats(row.hover, [value](float) { return value; });
            row.hp_scale = row.attack_scale = row.defence_scale = row.gold_scale = row.exp_scale = value;
            scn_data_make_finite(row);
        }
    }

    std::vector<EnemyInfo> m_rows;
};

TEST_P(EnemyHostileRows, FightsSoundlyAndFallsBelowOneHitPoint)
{
    const std::int32_t kind = GetParam();
    for (const float value : k_hostile) {
        SCOPED_TRACE("every float " + std::to_string(value));
        fill_rows(value);
        const D3DXVECTOR3 place(0.0f, 0.0f, 4.0f);
        hero_path([place](std::int32_t tick) {
            return HeroPose{.position = place + D3DXVECTOR3(0.0f, 0.0f, -1.5f),
                            .facing = 0.0f,
                            .action = tick % 40 < 20 ? PLAYER_ACTION_CAST_0 : ACTOR_ACTION_RUN,
                            .hp = ENEMY_WORLD_HERO_HP};
        });
        GoActor& made = add_enemy(kind, place);
        // The bench fixes the hit points and attack; the row's own come back here.
        play_level_stats(made.cast - ACTOR_CAST_ENEMY_FIRST, made.status.level, made.status);
        const ObjHandle<GoActor> enemy(&made);
        for (int tick = 0; tick < k_fight_ticks && enemy.get(); ++tick) {
            run();
            if (tick % 4 == 0) obj_sweep_dead();
            if (GoActor* alive = enemy.get()) {
                ASSERT_TRUE(finite_status(alive->status)) << "at tick " << tick;
                combat_damage_to_enemy(hero(), *alive, ATTACK_ELEMENT_NONE, 0.0f, 0.0f);
                combat_damage_to_player(*alive, 0.0f);
            }
        }
        if (GoActor* alive = enemy.get()) alive->status.hp = 0.5f;
        int ticks = 0;
        for (; ticks < k_fall_ticks && !fell(enemy.get()); ++ticks)
            run();
        EXPECT_LT(ticks, k_fall_ticks) << "it falls";
        clear_actors_and_objects();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, EnemyHostileRows, testing::ValuesIn(enemy_kinds()),
                         [](const testing::TestParamInfo<std::int32_t>& info) {
                             return "Kind" + std::to_string(info.param);
                         });

} // namespace
