// The road pays the hero it is made for: a player who wins each stage once, in the road's order, is
// granted every foe each stage puts up, as what it turns into once struck, by the game's own reward
// rule and cast table on the demo's tables, with the coins the foes drop, levelled as the game levels
// him, and the raise each stage's win brings. Whether he keeps the combo through every blow or lets it
// lapse before each, he arrives at each stage with its row's level and within its bands, which lie
// within that level, and no raise takes away what the foes paid.
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_play_status.h"
#include "game/g_scn_data.h"
#include "lib/demo_bosses.h"
#include "lib/demo_enemies.h"
#include "lib/demo_game_data.h"
#include "lib/demo_halls.h"
#include "lib/demo_road.h"
#include "lib/demo_room.h"
#include "lib/demo_scenes.h"
#include "object/actor/actor_local.h"
#include "object/actor/go_actor.h"

#include "core/archive_fixture.h"
#include "demo_road_fixture.h"
#include "doubles/work_block_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A foe as the game makes it: its cast and its level, 0 for its table's.
struct RoadFoe {
    std::int32_t cast;
    std::int32_t level = 0;
};

std::optional<int> kind_named(const std::string& cast_name)
{
    for (const DemoEnemyKind& kind : demo_enemy_kinds())
        if (cast_name == kind.name) return kind.kind;
    return std::nullopt;
}

// The levels the duellist's think gives its fights in the two courts, and the arena each court's
// challenge lays out (GF_ARENA_SETUP), which fixes its HP.
constexpr struct {
    int scene_id;
    std::int32_t level;
    std::int32_t arena;
} k_duellist_fights[] = {{DEMO_DUEL_COURT_SCENE, 13, 1}, {DEMO_HIGH_COURT_SCENE, 42, 2}};
constexpr int k_duellist_kind = 69;

// A foe's first drop is sure; the pick-ups 78 to 89 are gold, worth their item's value.
constexpr std::int32_t k_first_gold_item = 78, k_last_gold_item = 89;
// Each blow landed adds one to the combo, the killing blow too, up to 99, and each adds a hundredth to
// a defeat's experience: a player who lets it lapse before each killing blow holds 1 then, one who
// keeps it through the road 99.
constexpr int k_combos[] = {1, 99};
constexpr float k_combo_share = 0.01f;

// The sentinel's set-up stops the drops of its fight (game flag 462) until the fight is over.
constexpr int k_no_drops_kind = 84;
// What a foe calls at its own level once it stands alone, each a foe that pays: the sentinel's
// escorts.
constexpr struct {
    int kind;
    int called[3];
} k_callers[] = {{84, {74, 73, 78}}};

// The bosses' reward rows, by arena: the last arena's masked giant in both its forms.
const struct {
    int scene_id;
    std::vector<int> rows;
} k_boss_rows[] = {
    {DEMO_BOSS1_ARENA_SCENE, {0}}, {DEMO_BOSS2_ARENA_SCENE, {1}}, {DEMO_BOSS3_ARENA_SCENE, {2}},
    {DEMO_BOSS4_ARENA_SCENE, {3}}, {DEMO_BOSS5_ARENA_SCENE, {4}}, {DEMO_BOSS8_ARENA_SCENE, {6, 7}},
};

// The Forest Road's gifts (the merchant's and the smith's on the first visit) and the gear the
// README's player buys with them.
constexpr std::int32_t k_first_gifts = 2000 + 500;
constexpr int k_bought_gear[] = {3, 9, 15};

std::int32_t level_in(int scene_id, int kind)
{
    if (kind != k_duellist_kind) return 0;
    for (const auto& court : k_duellist_fights)
        if (court.scene_id == scene_id) return court.level;
    return 0;
}

std::int32_t arena_of(int scene_id)
{
    for (const auto& court : k_duellist_fights)
        if (court.scene_id == scene_id) return court.arena;
    return 0;
}

// The gold of the coin the foe's cast drops for sure, 0 when it drops none or no gold.
std::int32_t coin_of(std::int32_t cast, const CastTraits& traits)
{
    if (!traits.drops || play_flag(GF_NO_DROPS) != 0) return 0;
    const std::int32_t item = play_level_stats_row(cast - ACTOR_CAST_ENEMY_FIRST).drop_items[0];
    return item >= k_first_gold_item && item <= k_last_gold_item ? scn_data_item(item).value : 0;
}

// What a foe leaves in its place once struck, at its own level: the fuse bomb sheds its shell into
// the carapace, which takes wing as the diver; the player fells the last of them, each turn taking
// one blow.
constexpr struct {
    int kind;
    int becomes;
} k_struck_turns[] = {{32, 34}, {34, 33}};

// A placed foe as the player fells it: what its turns leave, at its own level.
RoadFoe felled_form(int scene_id, int kind)
{
    RoadFoe foe{demo_cast_of(kind), level_in(scene_id, kind)};
    for (int form = kind;;) {
        const auto turn = std::ranges::find(k_struck_turns, form, [](const auto& t) { return t.kind; });
        if (turn == std::end(k_struck_turns)) return foe;
        form = turn->becomes;
        foe.cast = demo_cast_of(form);
        foe.level = demo_road_foe_level(kind).value_or(0);
    }
}

void add_called(int kind, std::vector<RoadFoe>& foes)
{
    for (const auto& caller : k_callers)
        if (caller.kind == kind)
            for (const int called : caller.called)
                foes.push_back({demo_cast_of(called), demo_road_foe_level(kind).value_or(0)});
}

// Every foe of the map at the level the stage gives it, but its standing ones, which the demo
// places first (the timed turret).
void add_placed(int scene_id, const MapSet& map, int standing, std::vector<RoadFoe>& foes)
{
    for (const MapCastDesc& cast : *map.cast) {
        const std::optional<int> kind = kind_named(cast.cast_name);
        if (!kind) continue;
        if (standing > 0) {
            --standing;
            continue;
        }
        foes.push_back(felled_form(scene_id, *kind));
    }
}

// The casts a herald's fight makes ("FUNCID_ACTOR_CREATE cast key ...").
void add_created(const DemoHallFight& fight, std::vector<RoadFoe>& foes)
{
    std::istringstream text(fight.opening);
    std::string word;
    while (text >> word) {
        if (word != "FUNCID_ACTOR_CREATE") continue;
        std::int32_t cast = 0;
        text >> cast;
        foes.push_back({cast});
        for (const DemoEnemyKind& kind : demo_enemy_kinds())
            if (demo_cast_of(kind.kind) == cast) add_called(kind.kind, foes);
    }
}

std::vector<RoadFoe> stage_foes(const DemoRoadStage& stage)
{
    std::vector<RoadFoe> foes;
    if (stage.scene_id == DEMO_FIRST_MAP_SCENE)
        add_placed(stage.scene_id, demo_room_map(demo_room_first_style()), 0, foes);
    if (stage.scene_id == DEMO_SECOND_MAP_SCENE)
        add_placed(stage.scene_id, demo_room_map(demo_room_second_style()), 0, foes);
    for (const DemoHall& hall : demo_halls()) {
        if (hall.scene_id != stage.scene_id) continue;
        add_placed(stage.scene_id, demo_hall_map(hall), stage.standing, foes);
        if (hall.fight) add_created(*hall.fight, foes);
    }
    return foes;
}

std::vector<int> boss_rows(const DemoRoadStage& stage)
{
    for (const auto& arena : k_boss_rows)
        if (arena.scene_id == stage.scene_id) return arena.rows;
    return {};
}

class DemoRoadProgress : public ArchiveTest {
protected:
    void SetUp() override
    {
        m_block.assign(std::size_t{1} << 24, 0);
        m_work_block.emplace(m_block);
        mount(demo_game_files(), {});
        scn_data_load_tables();
    }
    static void new_game()
    {
        g_play_state = {};
        g_play_state.status.level = 1;
        g_play_state.status.hp = 1.0f;
        g_play_state.recompute_bits = PLAY_RECOMPUTE_ALL;
        play_update_status();
    }
    void TearDown() override
    {
        g_play_state = {};
        scn_data_free();
        ArchiveTest::TearDown();
        m_work_block.reset();
    }

    // What the foe's defeat pays by the game's cast table, with the combo the hero holds when it
    // falls: a mid-boss pays no gold, some casts no experience, the ring-bound ones nothing to a
    // hero without his ring.
    static StatusBlock paid(StatusBlock foe, const CastTraits& traits, int combo, bool ringed)
    {
        const bool bound = traits.needs_ring && !ringed;
        foe.exp =
            traits.gives_exp && !bound ? foe.exp * (1.0f + k_combo_share * static_cast<float>(combo)) : 0.0f;
        if (!traits.pays_gold || bound) foe.gold = 0;
        return foe;
    }
    static void win(const StatusBlock& foe)
    {
        combat_grant_rewards(foe);
        // A hero who won stands: the level-up runs only for the living.
        g_play_state.status.hp = std::max(g_play_state.status.hp, 1.0f);
    }
    // The stage's foes felled one after another, each at the combo; the coins they drop picked up.
    static void win_foes(const DemoRoadStage& stage, int combo)
    {
        play_flag(GF_ARENA_SETUP) = arena_of(stage.scene_id);
        play_flag(GF_NO_DROPS) = 0;
        for (const RoadFoe& foe : stage_foes(stage)) {
            if (foe.cast == demo_cast_of(k_no_drops_kind)) play_flag(GF_NO_DROPS) = 1;
            StatusBlock status{};
            play_level_stats(foe.cast - ACTOR_CAST_ENEMY_FIRST, foe.level, status);
            const CastTraits& traits = cast_traits(foe.cast);
            win(paid(status, traits, combo, stage.hero.ring >= 0));
            player_add_gold(coin_of(foe.cast, traits));
        }
    }
    static void win_stage(const DemoRoadStage& stage, int combo)
    {
        demo_road_wear(stage.hero, g_play_state);
        g_play_state.recompute_bits = PLAY_RECOMPUTE_ALL;
        play_update_status();
        win_foes(stage, combo);
        for (const int row : boss_rows(stage)) {
            StatusBlock status{};
            scn_data_eex_params(status, row);
            win(status);
        }
        if (stage.scene_id == DEMO_FIRST_MAP_SCENE) {
            player_add_gold(k_first_gifts);
            for (const int item : k_bought_gear)
                player_add_gold(-scn_data_item(item).price);
        }
    }
    // The win's raise, as its script gives it: it never takes away what the fight paid.
    static void raise(const DemoRoadStage& stage)
    {
        const std::optional<std::int32_t> level = demo_road_win_level(stage.scene_id);
        if (!level) return;
        const float earned = g_play_state.status.exp;
        EXPECT_LT(g_play_state.status.level, *level) << stage.name << ": its foes pay past the raise";
        play_compute_exp_totals(*level);
        EXPECT_GE(g_play_state.status.exp, earned)
            << stage.name << ": the raise takes away what the fight paid";
    }

    std::vector<std::uint8_t> m_block;
    std::optional<WorkBlockScope> m_work_block;
};

TEST_F(DemoRoadProgress, EachStageIsMetWithTheHeroTheStagesBeforeItMake)
{
    for (const int combo : k_combos) {
        new_game();
        for (const DemoRoadStage& stage : demo_road()) {
            const StatusBlock& hero = g_play_state.status;
            const auto exp = static_cast<std::int32_t>(hero.exp);
            SCOPED_TRACE(std::string(stage.name) + ", combo " + std::to_string(combo));
            EXPECT_EQ(hero.level, stage.hero.level);
            // The last level keeps no thresholds: there the level alone bounds the band. A band is of
            // whole points, as the hero's experience is shown: a level set by the raise starts at
            // its threshold, shown without its fraction.
            const auto level_start = static_cast<std::int32_t>(g_play_state.level_start_exp);
            const bool within_level =
                hero.level == PLAY_LEVEL_MAX ||
                (stage.exp.min >= level_start && stage.exp.max < g_play_state.next_level_exp);
            EXPECT_TRUE(within_level)
                << "the band of experience " << stage.exp.min << "-" << stage.exp.max << " outside level "
                << hero.level << "'s " << g_play_state.level_start_exp << "-" << g_play_state.next_level_exp;
            EXPECT_TRUE(exp >= stage.exp.min && exp <= stage.exp.max)
                << exp << " experience, not " << stage.exp.min << "-" << stage.exp.max;
            EXPECT_TRUE(hero.gold >= stage.gold.min && hero.gold <= stage.gold.max)
                << hero.gold << " gold, not " << stage.gold.min << "-" << stage.gold.max;
            win_stage(stage, combo);
            raise(stage);
        }
    }
}

} // namespace
