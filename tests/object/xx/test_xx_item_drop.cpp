#include "core/maths.h"
#include "core/timer.h"
#include "game/g_play_state.h"
#include "game/g_settings.h"
#include "game/g_tick.h"
#include "game/test_hit_fixture.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/go_script.h"
#include "object/xx/xx_local.h"
#include "scenegraph/queued_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// Drops thrown over the world fixture's floor, one step of a chosen kind at a time.
class ItemDropTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        ASSERT_TRUE(rq_create_rows(RQ_GAME_ROWS));
        math_rand_seed();
        m_bloody = g_bloody_effect_level;
        g_play_state = {};
        std::fill(std::begin(g_event_lock_count), std::end(g_event_lock_count), 0);
        step(true, false);
    }
    void TearDown() override
    {
        WorldTest::TearDown();
        rq_free_rows();
        std::fill(std::begin(g_goxx_live_count), std::end(g_goxx_live_count), 0);
        std::fill(std::begin(g_event_lock_count), std::end(g_event_lock_count), 0);
        g_bloody_effect_level = m_bloody;
        g_play_state = {};
        g_paused = 0;
        step(false, false);
        math_rand_seed();
    }

    // A debris piece of 1.0 falling straight from the point, living 100 ticks.
    static DropParams piece_at(const D3DXVECTOR3& point, float vertical_speed = 0.0f)
    {
        DropParams params{};
        params.texture = DROP_TEXTURES_DEBRIS + 1;
        params.material = DROP_MATERIAL;
        params.colour = DROP_COLOUR;
        params.item_id = 1;
        params.position = point;
        params.vertical_speed = vertical_speed;
        params.size = 1.0f;
        params.lifetime = 100.0f;
        return params;
    }

    static DropParams pickup_at(const D3DXVECTOR3& point)
    {
        DropParams params = piece_at(point);
        params.texture = DROP_TEXTURES_PICKUP + 78;
        params.item_id = 78;
        params.flags = DROP_PICKUP;
        params.lifetime = 690.0f;
        return params;
    }

    static GoXx& make(const DropParams& params)
    {
        GoXx* object = obj_create<GoXx>(g_pool_xx);
        EXPECT_NE(object, nullptr);
        goxx_init_item_drop(*object, params);
        return *object;
    }

    static void tick(GoXx& drop, int count = 1)
    {
        for (int i = 0; i < count && !(drop.flags & GO_FLAG_DEAD); ++i)
            drop.Update();
    }

    static const ItemDrop& record(const GoXx& drop) { return drop.area<ItemDrop>(); }
    static float height(const GoXx& drop) { return matrix_position(drop.world).y; }
    static float fall(const GoXx& drop) { return go_velocity(drop).y; }
    static std::int32_t in_flight() { return g_event_lock_count[EVENT_LOCK_COUNTED]; }

    std::uint8_t m_bloody = 0;
};

} // namespace

// The set-up turns the heading through the table into the velocity (a flutter piece drifts at
// 0.35 of it), and only a drop at rest starts landed.
TEST_F(ItemDropTest, TheSetUpThrowsAlongTheHeadingAndCountsTheFlight)
{
    struct Case {
        std::uint8_t motion;
        std::uint8_t flags;
        float drift;
        bool landed;
    };
    const Case cases[] = {
        {DROP_MOTION_BALLISTIC, 0, 1.0f, false},
        {DROP_MOTION_FLUTTER, 0, 0.35f, false},
        {DROP_MOTION_BALLISTIC, DROP_AT_REST, 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.motion) * 100 + c.flags);
        obj_destroy_all();
        DropParams params = piece_at({1.0f, 2.0f, 3.0f}, 0.05f);
        params.motion = c.motion;
        params.flags = c.flags;
        params.heading = 1.58f; // step 64: along +z
        params.speed = 0.04f;
        GoXx& drop = make(params);
        EXPECT_NEAR(go_velocity(drop).x, 0.0f, 1e-6f);
        EXPECT_FLOAT_EQ(go_velocity(drop).z, 0.04f * c.drift);
        EXPECT_FLOAT_EQ(fall(drop), 0.05f);
        EXPECT_EQ(record(drop).landed != 0, c.landed);
        EXPECT_EQ(in_flight(), c.landed ? 0 : 1);
        EXPECT_FLOAT_EQ(record(drop).half_extent, 0.315f);
        obj_destroy_all();
        EXPECT_EQ(in_flight(), 0) << "a deleted drop gives its flight back once";
    }
}

// The three drops of a run start 0, 2 and 4 whole ticks apart; a part step or a paused tick
// does not count the delay down.
TEST_F(ItemDropTest, ARunOfDropsAppearsOneEveryTwoTicks)
{
    const D3DXVECTOR3 point(0.0f, 5.0f, 0.0f);
    goxx_drop_items_short(0, point, std::vector<std::int32_t>{1}, 3, false, false, false);
    const std::vector<GoXx*> drops = xx_objects_of(GOXX_ITEM_DROP);
    ASSERT_EQ(drops.size(), 3u);
    const auto moving = [&] {
        std::vector<bool> moved;
        for (GoXx* drop : drops)
            moved.push_back(matrix_position(drop->world) != point);
        return moved;
    };
    step(false, false, 0.5f);
    for (GoXx* drop : drops)
        drop->Update();
    g_paused = 1;
    step(true, false);
    for (GoXx* drop : drops)
        drop->Update();
    g_paused = 0;
    EXPECT_EQ(moving(), (std::vector<bool>{true, false, false}));
    const std::vector<std::vector<bool>> expected = {{true, false, false},
                                                     {true, false, false},
                                                     {true, true, false},
                                                     {true, true, false},
                                                     {true, true, true}};
    for (const std::vector<bool>& after : expected) {
        for (GoXx* drop : drops)
            drop->Update();
        EXPECT_EQ(moving(), after);
    }
}

// Dropped onto the floor a pick-up bounces, lands (giving its flight back), rests where it lay,
// fades over its last 35 ticks and dies at 690; one without expiry stays unfaded.
TEST_F(ItemDropTest, APickUpLandsRestsFadesAndDiesAtItsLifetime)
{
    for (bool no_expiry : {false, true}) {
        SCOPED_TRACE(no_expiry);
        add_mesh(floor_at(0.0f), "AC");
        DropParams params = pickup_at({0.0f, 1.0f, 0.0f});
        params.flags |= DROP_GROUND_C | (no_expiry ? DROP_NO_EXPIRY : 0);
        GoXx& drop = make(params);
        int ticks = 0;
        while (!record(drop).landed && ticks < 300) {
            tick(drop);
            ++ticks;
        }
        ASSERT_TRUE(record(drop).landed);
        EXPECT_EQ(in_flight(), 0);
        EXPECT_GE(height(drop), 0.0f);
        EXPECT_LT(height(drop), 0.1f);
        EXPECT_TRUE(record(drop).shadow_hit);
        EXPECT_NEAR(record(drop).shadow_height, 0.02f, 1e-5f);
        const D3DXVECTOR3 rest = matrix_position(drop.world);
        tick(drop, 654 - ticks);
        EXPECT_EQ(matrix_position(drop.world), rest);
        step(true, true);
        const auto alpha_after = [&](int count) {
            tick(drop, count);
            return record(drop).colour >> 24;
        };
        EXPECT_EQ(alpha_after(1), 255u) << "age 655";
        EXPECT_EQ(alpha_after(1), no_expiry ? 255u : 248u) << "age 656: 34 / 35";
        EXPECT_EQ(alpha_after(33), no_expiry ? 255u : 7u) << "age 689";
        tick(drop);
        EXPECT_EQ((drop.flags & GO_FLAG_DEAD) != 0, !no_expiry) << "age 690";
        tick(drop, 1000);
        EXPECT_EQ((drop.flags & GO_FLAG_DEAD) != 0, !no_expiry);
        step(true, false);
        obj_destroy_all();
    }
}

// A drop that never expires and has nothing under it falls until it is past the shadow ray's reach,
// then dies and gives its flight back; a floor far below, within reach, still catches one.
TEST_F(ItemDropTest, ADropWithNothingUnderItDiesOnceItFallsPastAnyGround)
{
    for (const bool floor : {false, true}) {
        SCOPED_TRACE(floor);
        if (floor) add_mesh(floor_at(-400.0f), "AC");
        DropParams params = pickup_at({0.0f, 1.0f, 0.0f});
        params.flags |= DROP_GROUND_C | DROP_NO_EXPIRY;
        GoXx& drop = make(params);
        float lowest = height(drop);
        for (int ticks = 0; ticks < 5000 && !(drop.flags & GO_FLAG_DEAD) && !record(drop).landed; ++ticks) {
            tick(drop);
            lowest = std::min(lowest, height(drop));
        }
        EXPECT_EQ((drop.flags & GO_FLAG_DEAD) != 0, !floor);
        EXPECT_EQ(record(drop).landed != 0, floor);
        if (!floor) {
            EXPECT_LT(lowest, 1.0f - 510.0f) << "not before it is out of the ray's reach";
        }
        obj_sweep_dead();
        EXPECT_EQ(in_flight(), 0);
        obj_destroy_all();
    }
}

// Many live drops thin the debris probes: above 12 a piece probes every second whole tick, above 20
// every third; its segment then spans the skipped ticks, so it still meets the floor, only later.
// A pick-up is never thinned.
TEST_F(ItemDropTest, ProbesThinOutAmongManyDrops)
{
    struct Case {
        int others;
        bool pickup;
        int bounce_tick; // the whole tick after which it rises
    };
    // The live count takes the drop itself in: 12 others make 13 live.
    const Case cases[] = {{0, false, 2},  {11, false, 2}, {12, false, 3},
                          {19, false, 3}, {20, false, 4}, {20, true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.others << " others, pick-up " << c.pickup);
        add_mesh(floor_at(0.0f), "AC");
        for (int i = 0; i < c.others; ++i) {
            DropParams idle = piece_at({50.0f, 50.0f, 50.0f});
            idle.start_delay = 255;
            make(idle);
        }
        DropParams params = c.pickup ? pickup_at({0.0f, 0.25f, 0.0f}) : piece_at({0.0f, 0.25f, 0.0f});
        params.vertical_speed = -0.3f;
        GoXx& drop = make(params);
        int rose_after = 0;
        for (int t = 1; t <= 5 && rose_after == 0; ++t) {
            tick(drop);
            if (fall(drop) > 0.0f) rose_after = t;
        }
        EXPECT_EQ(rose_after, c.bounce_tick);
        obj_destroy_all();
    }
}

// Falling into water (water mode 1) a drop makes one ring, keeps a fifth of its drift and sinks
// at 0.03 a tick; it is queued in row 6 with the water bits and drawn at half brightness.
TEST_F(ItemDropTest, ADropIntoWaterRipplesSinksAndDrawsInRowSix)
{
    g_play_state.water_mode = 1;
    add_mesh(floor_at(0.0f), "B");
    add_mesh(floor_at(-20.0f), "A");
    DropParams params = piece_at({0.0f, 0.5f, 0.0f}, -0.2f);
    params.speed = 0.1f; // along +x
    GoXx& drop = make(params);
    for (int t = 0; t < 10 && !record(drop).in_water; ++t)
        tick(drop);
    ASSERT_TRUE(record(drop).in_water);
    EXPECT_EQ(g_pool_ripple.count, 1);
    EXPECT_FLOAT_EQ(fall(drop), -0.03f);
    EXPECT_FLOAT_EQ(go_velocity(drop).x, 0.02f);
    const float before = height(drop);
    tick(drop, 10);
    EXPECT_EQ(g_pool_ripple.count, 1);
    EXPECT_FLOAT_EQ(fall(drop), -0.03f);
    EXPECT_NEAR(height(drop), before - 0.3f, 1e-4f);

    step(true, true);
    tick(drop);
    EXPECT_TRUE(queued_items<RqCallbackItem>(11, RQ_TYPE_CALLBACK).empty());
    const auto items = queued_items<RqCallbackItem>(6, RQ_TYPE_CALLBACK);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->callback, goxx_draw_item_drop);
    EXPECT_EQ(record(drop).material, DROP_MATERIAL | 0x4810u);
    EXPECT_TRUE(queued_items<RqCallbackItem>(8, RQ_TYPE_CALLBACK).empty()) << "no shadow in water";
}

// A drop with a blood colour leaves a decal at its bounces after its eighth tick, two at most, and
// none below "BloodyEffectLevel" 2 or for a flutter piece.
TEST_F(ItemDropTest, BouncesLeaveTwoDecalsAtMost)
{
    struct Case {
        std::uint8_t bloody;
        std::uint8_t motion;
        std::uint8_t decals;
    };
    const Case cases[] = {
        {2, DROP_MOTION_BALLISTIC, 2}, {1, DROP_MOTION_BALLISTIC, 0}, {2, DROP_MOTION_FLUTTER, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << int(c.bloody) << " motion " << int(c.motion));
        g_bloody_effect_level = c.bloody;
        add_mesh(floor_at(0.0f), "A");
        DropParams params = piece_at({0.0f, 0.6f, 0.0f}, 0.1f);
        params.decal_colour = 0xFF550A00;
        params.motion = c.motion;
        params.flags = DROP_NO_EXPIRY;
        GoXx& drop = make(params);
        int bounces = 0;
        for (int t = 0; t < 400 && !record(drop).landed; ++t) {
            const bool falling = fall(drop) < 0.0f;
            tick(drop);
            bounces += falling && fall(drop) >= 0.0f;
        }
        if (c.motion == DROP_MOTION_BALLISTIC) {
            EXPECT_GT(bounces, 2);
        }
        EXPECT_EQ(record(drop).decal_count, c.decals);
        EXPECT_EQ(xx_objects_of(GOXX_GROUND_DECAL).size(), c.decals);
        obj_destroy_all();
    }
}

// A flutter piece falls no faster than 0.026 a tick and sways sideways as it turns.
TEST_F(ItemDropTest, AFlutterPieceFallsSlowlyAndSways)
{
    DropParams params = piece_at({0.0f, 50.0f, 0.0f});
    params.motion = DROP_MOTION_FLUTTER;
    params.spin_speed = 0.45f;
    params.texture = DROP_TEXTURES_DEBRIS + 18;
    GoXx& drop = make(params);
    tick(drop, 20);
    EXPECT_FLOAT_EQ(fall(drop), -0.026f);
    const D3DXVECTOR3 at = matrix_position(drop.world);
    EXPECT_GT(std::abs(at.x) + std::abs(at.z), 0.01f);
    EXPECT_GT(at.y, 50.0f - 20 * 0.026f - 1e-3f);
}

// The event icon rises to 0.55 above its point and stays while an event runs; once the event is
// over it sinks for 12 ticks and dies. Without the hold it dies after 210 ticks.
TEST_F(ItemDropTest, TheHoverIconHoldsOverAnEventThenSinksForTwelveTicks)
{
    const D3DXVECTOR3 point(1.0f, 0.0f, 1.0f);
    g_event_lock_count[EVENT_LOCK_EVENT] = 1;
    goxx_drop_item_at(40, true, point);
    goxx_drop_item_at(40, false, point + D3DXVECTOR3(4.0f, 0.0f, 0.0f));
    const std::vector<GoXx*> icons = xx_objects_of(GOXX_ITEM_DROP);
    ASSERT_EQ(icons.size(), 2u);
    GoXx& held = *icons[0];
    GoXx& timed = *icons[1];
    tick(held, 90);
    EXPECT_NEAR(height(held), 0.3f + 0.55f, 1e-5f);
    tick(held, 300);
    EXPECT_FALSE(held.flags & GO_FLAG_DEAD);
    EXPECT_NEAR(height(held), 0.85f, 0.1f + 1e-5f) << "bobbing about its height";
    g_event_lock_count[EVENT_LOCK_EVENT] = 0;
    tick(held, 11);
    EXPECT_FALSE(held.flags & GO_FLAG_DEAD);
    tick(held);
    EXPECT_TRUE(held.flags & GO_FLAG_DEAD);

    tick(timed, 209);
    EXPECT_FALSE(timed.flags & GO_FLAG_DEAD);
    tick(timed);
    EXPECT_TRUE(timed.flags & GO_FLAG_DEAD);
}

// On a drawn step a drop queues its sprite in row 11 and, over ground, its shadow in row 8, both
// keyed by one draw serial that grows per drop; the shadow is fainter the higher the drop.
TEST_F(ItemDropTest, TheDrawQueuesTheSpriteAndItsShadow)
{
    add_mesh(floor_at(0.0f), "A");
    DropParams low = piece_at({0.0f, 0.5f, 0.0f});
    low.flags = DROP_AT_REST;
    GoXx& a = make(low);
    DropParams high = piece_at({2.0f, 2.0f, 0.0f});
    high.flags = DROP_AT_REST;
    GoXx& b = make(high);
    for (GoXx* drop : {&a, &b}) {
        drop->area<ItemDrop>().shadow_hit = 1;
        drop->area<ItemDrop>().shadow_height = 0.02f;
    }
    step(true, true);
    tick(a);
    tick(b);
    const auto sprites = queued_items<RqCallbackItem>(11, RQ_TYPE_CALLBACK);
    const auto shadows = queued_items<RqCallbackItem>(8, RQ_TYPE_CALLBACK);
    ASSERT_EQ(sprites.size(), 2u);
    ASSERT_EQ(shadows.size(), 2u);
    EXPECT_EQ(sprites[1]->header.key0, sprites[0]->header.key0 + 1);
    EXPECT_EQ(shadows[0]->header.key0, sprites[0]->header.key0);
    EXPECT_EQ(shadows[0]->callback, goxx_draw_item_drop_shadow);
    EXPECT_EQ(sprites[0]->user, &a);
    // 0.4 - 0.48 x 0.14 = 0.333; 0.4 - 1.98 x 0.14 = 0.123
    EXPECT_EQ(record(a).shadow_colour, 85u << 24);
    EXPECT_EQ(record(b).shadow_colour, 31u << 24);
    EXPECT_EQ(record(a).colour, 0xFFFFFFFFu);
}
