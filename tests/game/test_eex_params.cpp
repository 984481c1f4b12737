#include "game/g_scn_data.h"

#include "core/archive_fixture.h"
#include "core/sys.h"
#include "doubles/work_block_scope.h"
#include "game/g_play_state.h"
#include "game/g_status_block.h"
#include "lib/packed_writer.h"
#include "lib/table_writer.h"
#include "thrown_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace {

constexpr float k_nan = std::numeric_limits<float>::quiet_NaN();
constexpr std::int32_t k_int_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t k_int_min = std::numeric_limits<std::int32_t>::min();

// Types 0-6 share their combat values so the difficulty's changes show alone; 7 and the rest
// try the experience curve and the gold.
const EexRecord k_plain = {100.0f, 20.0f, 10.0f, 3.0f, 55.9f, 50.0f, 1};
const std::vector<EexRecord> k_rows = {
    k_plain,
    k_plain,
    k_plain,
    k_plain,
    k_plain,
    k_plain,
    k_plain,
    {200.0f, 30.0f, 12.0f, 4.0f, 70.0f, 70.0f, 60}, // 7: scale 70, the last level
    {1.0f, 1.0f, 1.0f, 0.0f, 3.0e9f, 40.0f, 30},    // 8: scale 40, halfway
    {1.0f, 1.0f, 1.0f, 0.0f, -3.0e9f, 50.0f, 1},    // 9
    {1.0f, 1.0f, 1.0f, 0.0f, k_nan, 50.0f, 1},      // 10
    {1.0f, 1.0f, 1.0f, 0.0f, -7.9f, 50.0f, 1},      // 11
};
constexpr float k_inf = std::numeric_limits<float>::infinity();
// Hostile values, each written into every float of one cast row, one eex row and one enemy row,
// with what the load keeps of it: for hit points, a combat value (or any float of a cast row) and a
// scale.
struct Hostile {
    float value;
    float hp, combat, scale;
};
const Hostile k_hostile[] = {
    {k_nan, 1.0f, 0.0f, 0.0f},
    {k_inf, SCN_VALUE_LIMIT, SCN_VALUE_LIMIT, SCN_SCALE_LIMIT},
    {-k_inf, 1.0f, -SCN_VALUE_LIMIT, -SCN_SCALE_LIMIT},
    {1.0e30f, SCN_VALUE_LIMIT, SCN_VALUE_LIMIT, SCN_SCALE_LIMIT},
    {-5.0f, 1.0f, -5.0f, -5.0f},
    {120.5f, 120.5f, 120.5f, 120.5f},
};

const int k_type_count = static_cast<int>(k_rows.size() + std::size(k_hostile));

EexRecord hostile_eex(float value)
{
    return {value, value, value, value, value, value, 7};
}

CastRecord hostile_cast(float value)
{
    const float v = value;
    return {.name = "CAST_HOSTILE",
            .hit_radius = v,
            .body_radius = v,
            .foot_height = v,
            .shadow_size = v,
            .view_radius = v,
            .hover_height = v,
            .walk_speed = v,
            .second_speed = v,
            .jump_speed = v,
            .hit_height = v,
            .hit_half_height = v,
            .hit_points = 30};
}

std::vector<float> cast_floats(const CastInfo& row)
{
    return {row.hit_radius,  row.body_radius,  row.foot_height,    row.shadow_size,
            row.view_radius, row.hover_height, row.walk_speed,     row.second_speed,
            row.jump_speed,  row.hit_height,   row.hit_half_height};
}

EnemyRecord hostile_enemy(float value)
{
    EnemyRecord row;
    row.fourth_per_level = row.fourth_base = value;
    for (std::span<float> part : {std::span<float>(row.resistances), std::span<float>(row.drop_chances)})
        std::ranges::fill(part, value);
    const float v = value;
    row.move = {v, v, v, v, v, v, v, v};
    row.hover = {v, v, v, v, v, v};
    row.hp_scale = row.attack_scale = row.defence_scale = row.gold_scale = row.exp_scale = value;
    return row;
}

// The game tables loaded from files the table writer made: no items, the enemies' experience
// reward running from 100 at level 1 to 1280 at the last level, the eex rows above, and a cast, an
// eex and an enemy row for each hostile value.
class EexParams : public ArchiveTest {
protected:
    void SetUp() override
    {
        m_block.assign(1 << 16, 0);
        m_work_block.emplace(m_block);
        GameRecord game;
        game.enemy_exp = {100.0f, 1280.0f};
        std::vector<EexRecord> eex_rows = k_rows;
        std::vector<EnemyRecord> enemy_rows;
        std::vector<CastRecord> cast_rows;
        for (const Hostile& hostile : k_hostile) {
            cast_rows.push_back(hostile_cast(hostile.value));
            eex_rows.push_back(hostile_eex(hostile.value));
            enemy_rows.push_back(hostile_enemy(hostile.value));
        }
        const std::vector<ArchiveSource> files = {
            {SCN_CASTINFO_PATH, packed_build(cast_table_build(cast_rows))},
            {SCN_ENEMYINFO_PATH, packed_build(enemy_table_build(enemy_rows))},
            {SCN_INVINFO_PATH, packed_build(item_table_build({}))},
            {SCN_GAMEINFO_PATH, packed_build(game_table_build(game))},
            {SCN_EEX_PATH, packed_build(eex_table_build(eex_rows))},
        };
        mount(files, {});
        scn_data_load_tables();
        g_play_state = {};
    }
    void TearDown() override
    {
        g_play_state = {};
        scn_data_free();
        ArchiveTest::TearDown();
        m_work_block.reset();
    }

    static void set_difficulty(std::int32_t difficulty, bool very_easy)
    {
        play_flag(GF_DIFFICULTY) = difficulty;
        play_flag(GF_VERY_EASY) = very_easy;
    }

    // A block whose every written field shows when it was left alone.
    static StatusBlock params_of(int type)
    {
        StatusBlock status{};
        status.max_hp = status.hp = status.atk = status.def = status.luck = status.exp = -99.0f;
        status.gold = status.level = -99;
        status.max_mp = 7.0f;
        scn_data_eex_params(status, type);
        return status;
    }

    std::vector<std::uint8_t> m_block;
    std::optional<WorkBlockScope> m_work_block;
};

} // namespace

// Normal difficulty takes the record as it is: hit points full, gold truncated, the experience
// reward of the record's level weighed by 2^((scale - 50) / 20) and floored; nothing else changes.
TEST_F(EexParams, TheRecordGivesTheBaseValuesExperienceAndGold)
{
    const struct {
        int type;
        float max_hp, atk, def, luck, exp;
        std::int32_t gold, level;
    } cases[] = {
        {0, 100.0f, 20.0f, 10.0f, 3.0f, 100.0f, 55, 1},     // level 1, scale 50: the curve's start
        {7, 200.0f, 30.0f, 12.0f, 4.0f, 2560.0f, 70, 60},   // level 60, scale 70: twice its end
        {8, 1.0f, 1.0f, 1.0f, 0.0f, 480.0f, k_int_max, 30}, // 680 / sqrt(2) = 480.8; gold stops at the top
        {9, 1.0f, 1.0f, 1.0f, 0.0f, 100.0f, k_int_min, 1},  // ... and at the bottom
        {10, 1.0f, 1.0f, 1.0f, 0.0f, 100.0f, 0, 1},         // NaN gold is none
        {11, 1.0f, 1.0f, 1.0f, 0.0f, 100.0f, -7, 1},        // truncated toward zero
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const StatusBlock status = params_of(c.type);
        EXPECT_EQ(status.max_hp, c.max_hp);
        EXPECT_EQ(status.hp, c.max_hp);
        EXPECT_EQ(status.atk, c.atk);
        EXPECT_EQ(status.def, c.def);
        EXPECT_EQ(status.luck, c.luck);
        EXPECT_EQ(status.exp, c.exp);
        EXPECT_EQ(status.gold, c.gold);
        EXPECT_EQ(status.level, c.level);
        EXPECT_EQ(status.max_mp, 7.0f) << "not a field of the record";
    }
}

// Hard and Nightmare raise the hit points of every type and the combat values of types 0, 4 and
// 6; Very Easy then takes a quarter of the hit points away. Hit points start full.
TEST_F(EexParams, DifficultyAndVeryEasyChangeHitPointsAndCombatValuesByType)
{
    const struct {
        int type;
        std::int32_t difficulty;
        bool very_easy;
        float max_hp, atk, def;
    } cases[] = {
        {0, 0, false, 100.0f, 20.0f, 10.0f}, {4, 0, false, 100.0f, 20.0f, 10.0f},
        {0, 1, false, 150.0f, 25.0f, 10.0f}, {0, 2, false, 200.0f, 25.0f, 10.0f},
        {4, 1, false, 125.0f, 23.0f, 9.0f},  {4, 2, false, 150.0f, 23.0f, 9.0f},
        {6, 1, false, 125.0f, 25.0f, 10.0f}, {6, 2, false, 150.0f, 25.0f, 10.0f},
        {5, 1, false, 125.0f, 20.0f, 10.0f}, {5, 2, false, 150.0f, 20.0f, 10.0f},
        {1, 1, false, 125.0f, 20.0f, 10.0f}, {3, 0, true, 75.0f, 20.0f, 10.0f},
        {0, 2, true, 150.0f, 25.0f, 10.0f},  {4, 1, true, 93.75f, 23.0f, 9.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "type " << c.type << " difficulty " << c.difficulty << " very easy " << c.very_easy);
        set_difficulty(c.difficulty, c.very_easy);
        const StatusBlock status = params_of(c.type);
        EXPECT_EQ(status.max_hp, c.max_hp);
        EXPECT_EQ(status.hp, c.max_hp);
        EXPECT_EQ(status.atk, c.atk);
        EXPECT_EQ(status.def, c.def);
        EXPECT_EQ(status.exp, 100.0f) << "the reward does not change";
    }
}

// Every float of a cast, eex or enemy row comes out of the load finite: NaN as 0, the rest stopped
// at the limits, the scales at theirs, and an eex row's hit points at least 1; what lies within
// stays as written. The gold keeps its own rule.
TEST_F(EexParams, HostileRowsLoadFiniteAndSaturated)
{
    for (std::size_t n = 0; n < std::size(k_hostile); ++n) {
        const Hostile& hostile = k_hostile[n];
        SCOPED_TRACE(hostile.value);
        const EexInfo& eex = g_eexinfo.at(k_rows.size() + n);
        EXPECT_EQ(eex.max_hp, hostile.hp);
        for (float value : {eex.attack, eex.defence, eex.fourth})
            EXPECT_EQ(value, hostile.combat);
        EXPECT_EQ(eex.exp_scale, hostile.scale);
        EXPECT_EQ(eex.level, 7);

        const CastInfo& cast = scn_data_cast(static_cast<int>(n));
        EXPECT_THAT(cast_floats(cast), ::testing::Each(hostile.combat));
        EXPECT_EQ(cast.hit_points, 30);

        const EnemyInfo& enemy = scn_data_enemy(static_cast<int>(n));
        std::vector<float> combat = {enemy.fourth_per_level, enemy.fourth_base};
        for (std::span<const float> part :
             {std::span<const float>(enemy.resistances), std::span<const float>(enemy.drop_chances)})
            combat.insert(combat.end(), part.begin(), part.end());
        const auto gather = [&combat](float value) {
            combat.push_back(value);
            return value;
        };
        scn_data_map_floats(enemy.move, gather);
        scn_data_map_floats(enemy.hover, gather);
        EXPECT_THAT(combat, ::testing::Each(hostile.combat));
        EXPECT_THAT((std::vector<float>{enemy.hp_scale, enemy.attack_scale, enemy.defence_scale,
                                        enemy.gold_scale, enemy.exp_scale}),
                    ::testing::Each(hostile.scale));
    }
}

// A type outside the loaded rows is a fatal overflow naming the eex table, and the block is left
// as it was.
TEST_F(EexParams, ATypeOutsideTheRowsThrowsNamingTheTable)
{
    for (int type : {k_type_count, k_type_count + 1, -1, std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(type);
        StatusBlock status{};
        status.max_hp = 42.0f;
        EXPECT_THAT(thrown_text([&] { scn_data_eex_params(status, type); }),
                    ::testing::StartsWith("Overflow.(80ff0004h)\r\n->data\\misc\\eex.dat.z\n"));
        EXPECT_EQ(status.max_hp, 42.0f);
    }
    StatusBlock last{};
    scn_data_eex_params(last, k_type_count - 1);
    EXPECT_EQ(last.level, 7);
}
