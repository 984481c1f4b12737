// The first map's merchant and smith on the running demo: the hero talks to each with the action
// key, takes the first visit's gift, buys from the shop and raises a piece at the blacksmith by
// the keyboard, and each talk makes its keeper a known entry of the data browser.
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_rules.h"
#include "lib/demo_game_data.h"
#include "object/actor/go_actor.h"
#include "object/obj_pools.h"
#include "object/object_fixture.h"
#include "object/wnd/go_wndshop2.h"
#include "platform/dinput.h"
#include "platform/impl/dinput_seams.h"

#include "scene_road_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

constexpr float k_talk_distance = 1.2f;
constexpr float k_facing_west = 3.14159265f;
constexpr int k_settle_frames = 16; // the deaf ticks and the highlight's travel, and some more
constexpr std::int32_t k_merchant_gift = 2000;
constexpr std::int32_t k_smith_gift = 500, k_smith_dusca = 20;
// Sword 0 is a gift already at the top level; sword 1, the grid's second column, still rises.
constexpr std::int32_t k_raised_weapon = 1;
constexpr std::int32_t k_raised_weapon_gold = 30, k_raised_weapon_dusca = 7;

class DemoShop : public SceneRoadPass {
protected:
    void settle()
    {
        for (int frame = 0; frame < k_settle_frames; ++frame)
            run_frame(k_tick);
    }
    void key(BYTE code)
    {
        dinput_seam_queue_keys({code});
        dinput_seam_queue_keys({});
        settle();
    }
    static GoWndShop2* shop()
    {
        return g_pool_wndshop2.count ? static_cast<GoWndShop2*>(g_pool_wndshop2.active[0]) : nullptr;
    }

    // The hero steps before the keeper, facing it, and presses the action key now and then until
    // the keeper's talk has opened its shop.
    void talk_until_the_shop_opens(std::int32_t key)
    {
        const GoActor* keeper = scene_find_actor(key);
        ASSERT_NE(keeper, nullptr) << "the start script places actor " << key;
        GoActor& hero = *g_player;
        const D3DXVECTOR3 before = actor_position(*keeper) + D3DXVECTOR3(k_talk_distance, 0.0f, 0.0f);
        actor_set_position(D3DXVECTOR3(before.x, actor_position(hero).y, before.z), hero, k_facing_west);
        hero.attack_facing = k_facing_west;
        for (int frame = 0; frame < 2000 && !shop(); ++frame) {
            if (frame % 8 == 7) {
                dinput_seam_queue_keys({k_key_z});
                dinput_seam_queue_keys({});
            }
            run_frame(k_tick);
        }
        ASSERT_NE(shop(), nullptr) << "the talk of actor " << key << " opened no shop";
        settle();
    }
    void close_the_shop()
    {
        key(DIK_X);
        for (int frame = 0; frame < 60 && shop(); ++frame)
            run_frame(k_tick);
        ASSERT_EQ(shop(), nullptr);
    }
};

TEST_F(DemoShop, TheMerchantSellsAndTheSmithRaisesAPiece)
{
    ASSERT_NO_FATAL_FAILURE(enter_first_map());
    for (int frame = 0; frame < 120; ++frame)
        run_frame(k_tick);
    std::int32_t gold = g_play_state.status.gold;

    ASSERT_NO_FATAL_FAILURE(talk_until_the_shop_opens(DEMO_MERCHANT_KEY));
    EXPECT_EQ(shop()->kind, 0);
    EXPECT_EQ(g_play_state.status.gold, gold + k_merchant_gift) << "the first visit's gift";
    EXPECT_EQ(g_play_state.game_flags[DEMO_MERCHANT_VISITED_FLAG], 1);
    gold = g_play_state.status.gold;
    std::int32_t held[GAME_FLAG_COUNT];
    std::copy(std::begin(g_play_state.game_flags), std::end(g_play_state.game_flags), held);
    key(DIK_DOWN); // the second row: the first visit's gifts already hold the first row's sword
    key(k_key_z);
    key(k_key_z); // "buy"
    std::int32_t bought = -1;
    for (std::int32_t item = 0; item < DEMO_ITEM_COUNT; ++item)
        if (g_play_state.game_flags[item] != held[item]) bought = item;
    ASSERT_GE(bought, 0) << "an item was bought";
    EXPECT_LT(g_play_state.status.gold, gold);
    ASSERT_NO_FATAL_FAILURE(close_the_shop());
    EXPECT_EQ(g_play_state.topics[DEMO_MERCHANT_CAST].known, 1);

    gold = g_play_state.status.gold;
    const std::int32_t dusca = g_play_state.game_flags[GF_DUSCA];
    const std::int32_t level = g_play_state.equip_levels[k_raised_weapon];
    ASSERT_NO_FATAL_FAILURE(talk_until_the_shop_opens(DEMO_SMITH_KEY));
    EXPECT_EQ(shop()->kind, SHOP_KIND_BLACKSMITH);
    EXPECT_EQ(g_play_state.status.gold, gold + k_smith_gift);
    EXPECT_EQ(g_play_state.game_flags[GF_DUSCA], dusca + k_smith_dusca);
    EXPECT_EQ(g_play_state.game_flags[DEMO_SMITH_VISITED_FLAG], 1);
    key(DIK_RIGHT);
    key(k_key_z);
    key(k_key_z); // "yes"
    EXPECT_EQ(g_play_state.equip_levels[k_raised_weapon], level + 1);
    EXPECT_EQ(g_play_state.status.gold, gold + k_smith_gift - k_raised_weapon_gold);
    EXPECT_EQ(g_play_state.game_flags[GF_DUSCA], dusca + k_smith_dusca - k_raised_weapon_dusca);
    ASSERT_NO_FATAL_FAILURE(close_the_shop());
    EXPECT_EQ(g_play_state.topics[DEMO_SMITH_CAST].known, 1);

    // A second visit gives no second gift.
    gold = g_play_state.status.gold;
    ASSERT_NO_FATAL_FAILURE(talk_until_the_shop_opens(DEMO_MERCHANT_KEY));
    EXPECT_EQ(g_play_state.status.gold, gold);
}

} // namespace
