/*
 * Tests for collecting item drops that lie at rest beside the hero. SetUp gives the play state 100
 * HP of 100, the top level and a gold rate of 1.5. It also sets the inventory values for ids 78
 * and 30, and place_hero copies the play status onto a fresh hero at the origin. drop_at builds an
 * aged pick-up, and one Update decides whether it is taken, which the tests read from its dead
 * flag. Each test then counts the effects and popups that Update left in their pools. TearDown
 * restores the inventory table and the tick globals.
 */
#include "doubles/play_flags_scope.h"
#include "object/actor/actor_setup_fixture.h"

#include "core/timer.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_play_status.h"
#include "game/g_scn_data.h"
#include "game/g_tick.h"
#include "gfx/go_effect.h"
#include "gfx/go_locus_sword.h"
#include "gfx/go_popup.h"
#include "object/xx/xx_local.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>

namespace {

constexpr float k_max_hp = 100.0f;
// Gold value 50 times the 1.5 rate gives the 75 that the gold case and its popup expect.
constexpr std::int32_t k_gold_value = 50;
constexpr std::int32_t k_dusca_value = 7;

// The hero at the origin with 100 HP of 100 and a gold factor of 1.5; a pick-up at rest lies
// beside it, old enough to be collected on its next whole tick.
class ItemPickupTest : public ActorSetupTest {
protected:
    void SetUp() override
    {
        ActorSetupTest::SetUp();
        // Saves whole-tick, draw and paused in that order; TearDown reads them back by the same
        // index.
        m_saved = {g_whole_tick, g_draw_frame, g_paused};
        g_whole_tick = 1;
        g_draw_frame = 0;
        g_paused = 0;
        g_frame_step = 1.0f;
        // Copies the whole inventory table, so TearDown can undo the value changes for ids 78 and
        // 30.
        m_items = g_invinfo;
        g_invinfo[78].value = k_gold_value;
        g_invinfo[30].value = k_dusca_value;
        PlayState& ps = g_play_state;
        ps.status.level = PLAY_LEVEL_MAX;
        ps.max_hp_bonus = ps.base_max_hp = ps.status.max_hp = k_max_hp;
        ps.status.hp = k_max_hp;
        ps.equip_bonus.gold_rate = 1.5f;
        place_hero();
    }
    void TearDown() override
    {
        g_invinfo = m_items;
        g_whole_tick = m_saved[0];
        g_draw_frame = m_saved[1];
        g_paused = m_saved[2];
        ActorSetupTest::TearDown();
        std::fill(std::begin(g_goxx_live_count), std::end(g_goxx_live_count), 0);
    }

    // A world of the hero alone, at the origin with the play state's status.
    void place_hero()
    {
        obj_destroy_all();
        g_player = &set_up(ACTOR_CAST_HERO, ACTOR_SPAWN_FRIEND, ACTOR_KEY_PLAYER);
        D3DXMatrixIdentity(&g_player->world);
        // The hero takes its status from the play state, so HP set on the play state before this
        // call reaches the actor too.
        g_player->status = g_play_state.status;
    }

    static GoXx& drop_at(std::int32_t id, const D3DXVECTOR3& point)
    {
        GoXx* object = obj_create<GoXx>(g_pool_xx);
        EXPECT_NE(object, nullptr);
        DropParams params{};
        params.texture = DROP_TEXTURES_PICKUP + id;
        params.item_id = id;
        params.flags = DROP_PICKUP | DROP_AT_REST | DROP_GROUND_C;
        params.position = point;
        params.size = 0.9f;
        params.lifetime = 690.0f;
        goxx_init_item_drop(*object, params);
        // At age 50 the drop is collected on its next whole tick; the "too young" case sets 49 and
        // the drop stays.
        object->area<ItemDrop>().age = 50.0f;
        return *object;
    }

    static bool taken(const GoXx& drop) { return (drop.flags & GO_FLAG_DEAD) != 0; }

    // Scans the effect pool's active entries and counts those with the given effect id.
    static std::int32_t effects_of(std::int32_t id)
    {
        std::int32_t count = 0;
        for (std::int32_t i = 0; i < g_pool_effect.count; ++i)
            count += static_cast<GoEffect*>(g_pool_effect.active[i])->effect_id == id;
        return count;
    }

    // Treats the last active entry as the newest popup, which is why the tests read it right after
    // each Update.
    static const GoPopup* last_popup()
    {
        if (g_pool_popup.count == 0) return nullptr;
        return static_cast<GoPopup*>(g_pool_popup.active[g_pool_popup.count - 1]);
    }

private:
    std::array<std::uint8_t, 3> m_saved{};
    std::array<InvInfo, SCN_ITEM_CAPACITY> m_items{};
};

} // namespace

// Every kind of pick-up, taken or refused by the rule of its ids; a refused one stays lying.
TEST_F(ItemPickupTest, EachKindOfPickUpIsTakenOrRefusedByItsRule)
{
    struct Case {
        const char* name;
        std::int32_t id;
        std::function<void()> before;
        bool taken;
        std::function<void()> after;
    };
    PlayState& ps = g_play_state;
    // A restorative is taken only when the hero holds one and is hurt. Item 40 caps at 9, and a
    // count of -1 counts as never owned, becoming 1. Item 60 still takes one at 2, while 61 is
    // refused at 3.
    const Case cases[] = {
        {"gold times the factor", 78, [] {}, true, [&] { EXPECT_EQ(ps.status.gold, 75); }},
        {"gold at the cap", 78, [&] { ps.status.gold = 999999; }, false,
         [&] { EXPECT_EQ(ps.status.gold, 999999); }},
        {"a restorative while hurt", 24,
         [&] {
             play_flag(GF_ITEM_COUNT + 24) = 1;
             ps.status.hp = g_player->status.hp = 40.0f;
         },
         true, [] {}},
        {"a restorative at full HP", 24, [] { play_flag(GF_ITEM_COUNT + 24) = 1; }, false, [] {}},
        {"a restorative never held", 24, [&] { ps.status.hp = g_player->status.hp = 40.0f; }, false, [] {}},
        {"dusca", 30, [] {}, true, [] { EXPECT_EQ(play_flag(GF_DUSCA), k_dusca_value); }},
        {"dusca at the cap", 30, [] { play_flag(GF_DUSCA) = 9999; }, false, [] {}},
        {"strength 1.0", 34, [] {}, true, [&] { EXPECT_FLOAT_EQ(ps.atk_bonus, 0.5f); }},
        {"strength 2.0", 35, [] {}, true, [&] { EXPECT_FLOAT_EQ(ps.atk_bonus, 1.0f); }},
        {"defence 2.0", 37, [] {}, true, [&] { EXPECT_FLOAT_EQ(ps.def_bonus, 0.6f); }},
        {"magic 1.0", 38, [] {}, true, [&] { EXPECT_FLOAT_EQ(ps.mp_factor, 1.2f); }},
        {"magic 2.0", 39, [] {}, true, [&] { EXPECT_FLOAT_EQ(ps.mp_factor, 1.4f); }},
        {"an item never owned", 40, [] { play_flag(GF_ITEM_COUNT + 40) = -1; }, true,
         [] { EXPECT_EQ(play_flag(GF_ITEM_COUNT + 40), 1); }},
        {"an item below the cap", 40, [] { play_flag(GF_ITEM_COUNT + 40) = 8; }, true,
         [] { EXPECT_EQ(play_flag(GF_ITEM_COUNT + 40), 9); }},
        {"an item at the cap", 40, [] { play_flag(GF_ITEM_COUNT + 40) = 9; }, false,
         [] { EXPECT_EQ(play_flag(GF_ITEM_COUNT + 40), 9); }},
        {"item 60 below its cap", 60, [] { play_flag(GF_ITEM_COUNT + 60) = 2; }, true,
         [] { EXPECT_EQ(play_flag(GF_ITEM_COUNT + 60), 3); }},
        {"item 61 at its cap", 61, [] { play_flag(GF_ITEM_COUNT + 61) = 3; }, false,
         [] { EXPECT_EQ(play_flag(GF_ITEM_COUNT + 61), 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlayFlagsScope kept_flags;
        // The play state is reset before place_hero copies it, so each case starts from 0 gold, no
        // bonuses and full HP.
        ps.status.gold = 0;
        ps.atk_bonus = ps.def_bonus = ps.mp_factor = 0.0f;
        ps.status.hp = k_max_hp;
        place_hero();
        c.before();
        GoXx& drop = drop_at(c.id, {1.0f, 0.0f, 0.0f});
        drop.Update();
        EXPECT_EQ(taken(drop), c.taken);
        // Effect 164 appears once for a taken drop and never for a refused one.
        EXPECT_EQ(effects_of(164), c.taken ? 1 : 0);
        c.after();
    }
}

// Gold and dusca show their amounts over the drop; a power-up names itself over the hero and
// follows it, with effect 100 on the hero.
TEST_F(ItemPickupTest, PickUpsShowTheirPopups)
{
    const D3DXVECTOR3 at(1.0f, 0.0f, 0.0f);
    drop_at(78, at).Update();
    const GoPopup* gold = last_popup();
    ASSERT_NE(gold, nullptr);
    EXPECT_STREQ(gold->text, "75");
    // Only the low 24 bits are compared, so the popup's alpha plays no part.
    EXPECT_EQ(gold->colour & 0xFFFFFF, 0xFFFF80u);
    EXPECT_FLOAT_EQ(gold->world._42, 0.5f);

    drop_at(30, at).Update();
    ASSERT_NE(last_popup(), gold);
    EXPECT_STREQ(last_popup()->text, "7");
    EXPECT_EQ(last_popup()->colour & 0xFFFFFF, 0xCDACD0u);

    drop_at(36, at).Update();
    const GoPopup* power = last_popup();
    EXPECT_STREQ(power->text, "def +");
    EXPECT_EQ(power->colour & 0xFFFFFF, 0x6060FFu);
    // The power-up popup targets the hero itself, unlike gold and dusca, whose popups sit over the
    // drop.
    EXPECT_EQ(power->target.get(), g_player);
    EXPECT_EQ(effects_of(100), 1);
}

// The hero collects within 1.8 (its height difference counting two thirds); its sword trail's tip
// collects within 0.45; a drop is not collected before its 51st tick or without a hero.
TEST_F(ItemPickupTest, TheHeroOrItsTrailTipCollects)
{
    struct Case {
        const char* name;
        D3DXVECTOR3 drop;
        float age;
        bool trail;
        bool hero;
        bool taken;
    };
    // The reach is 1.8: 1.79 is taken and 1.81 is not. A height of 2.6 counted at two thirds is
    // about 1.73, so it is taken. The trail tip at (5, 1, 0) takes a drop 0.2 away and refuses one
    // 0.5 away, both far past the hero's own reach.
    const Case cases[] = {
        {"just within reach", {1.79f, 0.0f, 0.0f}, 50.0f, false, true, true},
        {"just out of reach", {1.81f, 0.0f, 0.0f}, 50.0f, false, true, false},
        {"above, counted at two thirds", {0.0f, 2.6f, 0.0f}, 50.0f, false, true, true},
        {"too young", {1.0f, 0.0f, 0.0f}, 49.0f, false, true, false},
        {"without a hero", {1.0f, 0.0f, 0.0f}, 50.0f, false, false, false},
        {"at the trail's tip", {5.2f, 1.0f, 0.0f}, 50.0f, true, true, true},
        {"past the trail's tip", {5.5f, 1.0f, 0.0f}, 50.0f, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place_hero();
        if (c.trail) {
            auto* trail = obj_create<GoLocusSword>(g_pool_locus_sword);
            ASSERT_NE(trail, nullptr);
            trail->owner = ObjHandle<GoActor>(g_player);
            ++g_player->ref_count;
            // The trail's second hit shape is the one placed as its tip.
            trail->hit_shapes[1].centre = {5.0f, 1.0f, 0.0f};
        }
        // A count of 0 keeps item 40 under its cap, so only reach, age or a missing hero can
        // refuse it.
        play_flag(GF_ITEM_COUNT + 40) = 0;
        GoXx& drop = drop_at(40, c.drop);
        drop.area<ItemDrop>().age = c.age;
        // The hero is removed after the drop exists, so only the collection step runs without one.
        if (!c.hero) g_player = nullptr;
        drop.Update();
        EXPECT_EQ(taken(drop), c.taken);
    }
}
