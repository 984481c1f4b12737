// The first map's merchant and smith on the running demo: the hero talks to each with the action,
// takes the first visit's gift, buys from the shop and raises a piece at the blacksmith by the
// keyboard, a pad or the mouse, and each talk makes its keeper a known entry of the data browser.
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "lib/demo_game_data.h"
#include "lowlv/input/input_poll.h"
#include "object/actor/go_actor.h"
#include "object/obj_pools.h"
#include "object/object_fixture.h"
#include "object/wnd/go_wndshop2.h"
#include "platform/dinput.h"
#include "platform/impl/dinput_seams.h"

#include "scene_road_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr float k_talk_distance = 1.2f;
constexpr float k_facing_west = 3.14159265f;
constexpr std::int32_t k_merchant_gift = 2000;
constexpr std::int32_t k_smith_gift = 500, k_smith_dusca = 20;
// The first shop's second row: the first visit's gifts already hold the first row's sword.
constexpr std::int32_t k_bought_row = 1, k_bought_item = 3;
// Sword 0 is a gift already at the top level; sword 1, the grid's second column, still rises.
constexpr std::int32_t k_raised_weapon = 1;
constexpr std::int32_t k_raised_weapon_gold = 30, k_raised_weapon_dusca = 7;

// What a player does with one device: the action that talks in the field, a row of the buy list
// bought through its purchase box, a piece of the blacksmith's first row raised through its
// question, and the way out of a shop.
class Hands {
public:
    virtual ~Hands() = default;
    virtual void queue_talk() = 0;
    virtual void buy(std::int32_t row) = 0;
    virtual void raise(std::int32_t column) = 0;
    virtual void leave() = 0;
};

// The cursor stepped from the first row or cell, then decided on, and the question's first
// button, where it opens, decided on too.
class StepHands : public Hands {
public:
    void buy(std::int32_t row) override
    {
        for (std::int32_t step = 0; step < row; ++step)
            this->step(false);
        decide();
        decide();
    }
    void raise(std::int32_t column) override
    {
        for (std::int32_t step = 0; step < column; ++step)
            this->step(true);
        decide();
        decide();
    }

protected:
    virtual void step(bool right) = 0; // else down
    virtual void decide() = 0;
};

// The arrow keys, and the action key, which also decides, and the cancel key.
class KeyHands : public StepHands {
public:
    explicit KeyHands(SceneRoadPass& run) : m_run(run) {}
    void queue_talk() override
    {
        dinput_seam_queue_keys({k_key_z});
        dinput_seam_queue_keys({});
    }
    void leave() override { m_run.key(DIK_X); }

private:
    void step(bool right) override { m_run.key(right ? DIK_RIGHT : DIK_DOWN); }
    void decide() override { m_run.key(k_key_z); }
    SceneRoadPass& m_run;
};

// Steps of the pad's stick; its first button is the action and decides, the second cancels.
class PadHands : public StepHands {
public:
    explicit PadHands(SceneRoadPass& run) : m_run(run) {}
    void queue_talk() override { m_run.queue_pad_button(SCENE_ROAD_PAD_DECIDE); }
    void leave() override { m_run.pad_button(SCENE_ROAD_PAD_CANCEL); }

private:
    void step(bool right) override
    {
        m_run.pad_step(right ? SCENE_ROAD_FULL_THROW : 0, right ? 0 : SCENE_ROAD_FULL_THROW);
    }
    void decide() override { m_run.pad_button(SCENE_ROAD_PAD_DECIDE); }
    SceneRoadPass& m_run;
};

// The mouse has no action by default, so the talk is the action key. In the shop: the wheel down
// the buy list, which puts the pointer on the row's lower-right corner, and a click there; a
// pointer move onto a cell or a button and a click; the right button leaves. The pointer's hot
// spot is 16 right of and below the point it names.
class MouseHands : public Hands {
public:
    explicit MouseHands(SceneRoadPass& run) : m_run(run) {}
    void queue_talk() override
    {
        dinput_seam_queue_keys({k_key_z});
        dinput_seam_queue_keys({});
    }
    void buy(std::int32_t row) override
    {
        for (std::int32_t step = 0; step < row; ++step)
            m_run.wheel(-1.0f);
        const std::int32_t x = k_row_x, y = k_row_y + k_row_pitch * row;
        EXPECT_NEAR(input_current_record().cursor_x, x + k_row_w, 1);
        EXPECT_NEAR(input_current_record().cursor_y, y + k_row_h, 1);
        m_run.click(0);
        // The box stands 17 left of and 21 above the row; its "buy" button at (40, 70), 64 x 16.
        m_run.point_at(x - 17 + 40 + 32 + k_hot_spot, y - 21 + 70 + 8 + k_hot_spot);
        m_run.click(0);
    }
    void raise(std::int32_t column) override
    {
        const std::int32_t x = 126 + 40 * column + 27, y = 26 + 17; // the cell, 40 x 40
        m_run.point_at(x + 20 + k_hot_spot, y + 20 + k_hot_spot);
        m_run.click(0);
        // The box stands 6 left of and 18 above the cell; its "yes" button at (56, 20), 70 x 22.
        m_run.point_at(x - 6 + 56 + 35 + k_hot_spot, y - 18 + 20 + 11 + k_hot_spot);
        m_run.click(0);
    }
    void leave() override { m_run.click(1); }

private:
    static constexpr std::int32_t k_row_x = 172, k_row_y = 22, k_row_pitch = 38, k_row_w = 172, k_row_h = 32;
    static constexpr std::int32_t k_hot_spot = 16;
    SceneRoadPass& m_run;
};

class DemoShop : public SceneRoadPass {
protected:
    static GoWndShop2* shop()
    {
        return g_pool_wndshop2.count ? static_cast<GoWndShop2*>(g_pool_wndshop2.active[0]) : nullptr;
    }

    // The hero steps before the keeper, facing it, and takes the action now and then until the
    // keeper's talk has opened its shop.
    void talk_until_the_shop_opens(Hands& hands, std::int32_t key)
    {
        const GoActor* keeper = scene_find_actor(key);
        ASSERT_NE(keeper, nullptr) << "the start script places actor " << key;
        GoActor& hero = *g_player;
        const D3DXVECTOR3 before = actor_position(*keeper) + D3DXVECTOR3(k_talk_distance, 0.0f, 0.0f);
        actor_set_position(D3DXVECTOR3(before.x, actor_position(hero).y, before.z), hero, k_facing_west);
        hero.attack_facing = k_facing_west;
        for (int frame = 0; frame < 2000 && !shop(); ++frame) {
            if (frame % 8 == 7) hands.queue_talk();
            run_frame(k_tick);
        }
        ASSERT_NE(shop(), nullptr) << "the talk of actor " << key << " opened no shop";
        settle();
    }
    void close_the_shop(Hands& hands)
    {
        hands.leave();
        for (int frame = 0; frame < 60 && shop(); ++frame)
            run_frame(k_tick);
        ASSERT_EQ(shop(), nullptr);
    }
    void play(Hands& hands);
};

} // namespace

void DemoShop::play(Hands& hands)
{
    ASSERT_NO_FATAL_FAILURE(enter_first_map());
    for (int frame = 0; frame < 120; ++frame)
        run_frame(k_tick);
    std::int32_t gold = g_play_state.status.gold;

    ASSERT_NO_FATAL_FAILURE(talk_until_the_shop_opens(hands, DEMO_MERCHANT_KEY));
    EXPECT_EQ(shop()->kind, 0);
    EXPECT_EQ(g_play_state.status.gold, gold + k_merchant_gift) << "the first visit's gift";
    EXPECT_EQ(play_flag(DEMO_MERCHANT_VISITED_FLAG), 1);
    gold = g_play_state.status.gold;
    const std::int32_t held = play_flag(GF_ITEM_COUNT + k_bought_item);
    ASSERT_LE(held, 0) << "the row is in stock";
    ASSERT_NO_FATAL_FAILURE(hands.buy(k_bought_row));
    EXPECT_EQ(play_flag(GF_ITEM_COUNT + k_bought_item), 1);
    EXPECT_LT(g_play_state.status.gold, gold);
    ASSERT_NO_FATAL_FAILURE(close_the_shop(hands));
    EXPECT_EQ(g_play_state.topics[DEMO_MERCHANT_CAST].known, 1);

    gold = g_play_state.status.gold;
    const std::int32_t dusca = play_flag(GF_DUSCA);
    const std::int32_t level = g_play_state.equip_levels[k_raised_weapon];
    ASSERT_NO_FATAL_FAILURE(talk_until_the_shop_opens(hands, DEMO_SMITH_KEY));
    EXPECT_EQ(shop()->kind, SHOP_KIND_BLACKSMITH);
    EXPECT_EQ(g_play_state.status.gold, gold + k_smith_gift);
    EXPECT_EQ(play_flag(GF_DUSCA), dusca + k_smith_dusca);
    EXPECT_EQ(play_flag(DEMO_SMITH_VISITED_FLAG), 1);
    ASSERT_NO_FATAL_FAILURE(hands.raise(k_raised_weapon));
    EXPECT_EQ(g_play_state.equip_levels[k_raised_weapon], level + 1);
    EXPECT_EQ(g_play_state.status.gold, gold + k_smith_gift - k_raised_weapon_gold);
    EXPECT_EQ(play_flag(GF_DUSCA), dusca + k_smith_dusca - k_raised_weapon_dusca);
    ASSERT_NO_FATAL_FAILURE(close_the_shop(hands));
    EXPECT_EQ(g_play_state.topics[DEMO_SMITH_CAST].known, 1);

    // A second visit gives no second gift.
    gold = g_play_state.status.gold;
    ASSERT_NO_FATAL_FAILURE(talk_until_the_shop_opens(hands, DEMO_MERCHANT_KEY));
    EXPECT_EQ(g_play_state.status.gold, gold);
}

TEST_F(DemoShop, TheMerchantSellsAndTheSmithRaisesAPiece)
{
    KeyHands hands(*this);
    play(hands);
}

TEST_F(DemoShop, APadBuysAndRaisesAPiece)
{
    ASSERT_NO_FATAL_FAILURE(attach_pad());
    PadHands hands(*this);
    play(hands);
}

TEST_F(DemoShop, TheMouseBuysAndRaisesAPiece)
{
    MouseHands hands(*this);
    play(hands);
}
