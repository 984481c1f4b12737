// What an actor shows besides its frames: its colour blends, its emotion icons and the hero's
// image set.
#include "core/timer.h"
#include "game/g_game_flags.h"
#include "game/g_tick.h"
#include "gfx/go_emotion.h"
#include "object/actor/actor_setup_fixture.h"
#include "object/actor/go_actor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ActorExpressionTest : public ActorSetupTest {
protected:
    void TearDown() override
    {
        g_whole_tick = g_draw_frame = g_paused = 0;
        g_frame_step = 1.0f;
        ActorSetupTest::TearDown();
    }

    // One logic step of the actor's update.
    static void step(GoActor& actor, float length, bool whole, bool paused = false)
    {
        g_frame_step = length;
        g_whole_tick = whole;
        g_paused = paused;
        actor.Update();
    }
};

struct BlendState {
    float progress;
    float rate;
    std::int32_t repeats;
};

void expect_blend(const ActorColourBlend& blend, const BlendState& want)
{
    EXPECT_FLOAT_EQ(blend.progress, want.progress);
    EXPECT_EQ(blend.rate, want.rate);
    EXPECT_EQ(blend.repeats, want.repeats);
}

// Blend A at rate 0.4 held 2 whole ticks: it reaches 1 on the third step, stays there through a
// half step and two whole ticks, then ends; blend B runs beside it at its own pace.
TEST_F(ActorExpressionTest, ColourBlendsRiseHoldAndEnd)
{
    GoActor& actor = set_up(20, 0);
    actor_set_color_blend_a(actor, {1.0f, 0.5f, 0.25f}, {0.0f, 0.0f, 0.0f}, 0.4f, 2);
    actor_set_color_blend_b(actor, {1.0f, 1.0f, 1.0f}, {0.5f, 0.5f, 0.5f}, 0.25f, 0);
    const struct {
        float length;
        bool whole;
        BlendState a;
        BlendState b;
    } steps[] = {
        {1.0f, true, {0.4f, 0.4f, 2}, {0.25f, 0.25f, 0}}, {1.0f, true, {0.8f, 0.4f, 2}, {0.5f, 0.25f, 0}},
        {1.0f, true, {1.0f, 0.4f, 1}, {0.75f, 0.25f, 0}}, {0.5f, false, {1.0f, 0.4f, 1}, {0.875f, 0.25f, 0}},
        {0.5f, true, {1.0f, 0.4f, 0}, {0.0f, 0.0f, 0}},   {1.0f, true, {0.0f, 0.0f, 0}, {0.0f, 0.0f, 0}},
    };
    int n = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(n++);
        step(actor, s.length, s.whole);
        expect_blend(actor.colour_blend_a, s.a);
        expect_blend(actor.colour_blend_b, s.b);
    }
    // Ended, the blend is idle: its colours are cleared on the next step.
    EXPECT_EQ(actor.colour_blend_a.to[0], 1.0f);
    step(actor, 1.0f, true);
    EXPECT_EQ(actor.colour_blend_a.to[0], 0.0f);
    EXPECT_EQ(actor.colour_blend_a.to[1], 0.0f);
}

TEST_F(ActorExpressionTest, AnIdleBlendClearsBothColours)
{
    GoActor& actor = set_up(20, 0);
    actor_set_color_blend_b(actor, {1.0f, 0.5f, 0.25f}, {0.75f, 0.5f, 0.25f}, 0.0f, 5);
    actor.colour_blend_b.progress = 0.5f;
    step(actor, 1.0f, false);
    const ActorColourBlend& b = actor.colour_blend_b;
    EXPECT_EQ(std::vector<float>(b.from, b.from + 3), (std::vector<float>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(std::vector<float>(b.to, b.to + 3), (std::vector<float>{0.0f, 0.0f, 0.0f}));
    expect_blend(b, {0.0f, 0.0f, 0});
}

TEST_F(ActorExpressionTest, APausedWorldHoldsTheBlends)
{
    GoActor& actor = set_up(20, 0);
    actor_set_color_blend_a(actor, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, 0.5f, 0);
    step(actor, 1.0f, true, true);
    expect_blend(actor.colour_blend_a, {0.0f, 0.5f, 0});
}

std::vector<GoEmotion*> live_icons()
{
    std::vector<GoEmotion*> icons;
    for (std::int32_t i = 0; i < g_pool_emotion.count; ++i) {
        auto* icon = static_cast<GoEmotion*>(g_pool_emotion.active[i]);
        if (!(icon->flags & GO_FLAG_DEAD)) icons.push_back(icon);
    }
    return icons;
}

// A new icon ends the owner's earlier one at its next whole tick and leaves other owners' alone.
TEST_F(ActorExpressionTest, AnEmotionReplacesTheOwnersEarlierOne)
{
    GoActor& owner = set_up(20, 0);
    GoActor& other = set_up(20, 0, 301);
    GoEmotion* others = actor_spawn_emotion(other, 1, 0.0f);
    GoEmotion* first = actor_spawn_emotion(owner, 0, 0.0f);
    GoEmotion* second = actor_spawn_emotion(owner, 3, 0.5f);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->object_id >> 24, GO_CLASS_EMOTION);
    EXPECT_EQ(second->owner.get(), &owner);
    EXPECT_EQ(second->kind, 3u);
    EXPECT_EQ(second->height_offset, 0.5f);
    EXPECT_EQ(first->tick_counter, first->FullDuration());
    EXPECT_EQ(others->tick_counter, 0u);

    g_whole_tick = 1;
    for (GoEmotion* icon : live_icons()) {
        icon->flags &= ~GO_FLAG_NEW;
        icon->Update();
    }
    EXPECT_EQ(live_icons(), (std::vector<GoEmotion*>{others, second}));
}

TEST_F(ActorExpressionTest, AFullIconPoolGivesNull)
{
    GoActor& owner = set_up(20, 0);
    while (obj_create<GoEmotion>(g_pool_emotion)) {
    }
    EXPECT_EQ(actor_spawn_emotion(owner, 0, 0.0f), nullptr);
}

// The look by equipment set, with and without the hero's powers; a hero in a swing keeps the
// images it swings with until its next plain action.
TEST_F(ActorExpressionTest, TheHerosImageSetFollowsItsEquipment)
{
    const struct {
        const char* name;
        std::int32_t set;
        std::int32_t weapon;
        std::int32_t powerless;
        std::int32_t action;
        std::int32_t header;  // the script set's archive after
        std::int32_t running; // the running script's
    } cases[] = {
        {"set 0", 0, 5, 0, 0, 14, 14},
        {"set 4", 4, 5, 0, 1, 11, 11},
        {"set 5", 5, 5, 0, 0, 12, 12},
        {"set 3 without a weapon", 3, -1, 0, 0, 8, 8},
        {"set 0 powerless", 0, 5, 1, 0, 13, 13},
        {"set 2 in a swing", 2, 5, 0, PLAYER_ACTION_SWING_FIRST, 16, ACTOR_TEST_IMAGES},
        {"set 6 is no set", 6, 5, 0, 0, ACTOR_TEST_IMAGES, ACTOR_TEST_IMAGES},
        {"set -1 is no set", -1, 5, 0, 0, ACTOR_TEST_IMAGES, ACTOR_TEST_IMAGES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ani_dat_release_script_sets();
        GoActor& hero = set_up(ACTOR_CAST_HERO, 0, ACTOR_KEY_PLAYER);
        hero.script.current_action = c.action;
        play_flag(GF_EQUIP_SET) = c.set;
        play_flag(GF_WEAPON) = c.weapon;
        play_flag(GF_POWERLESS) = c.powerless;
        player_select_image_set(hero);
        EXPECT_EQ(g_ani_script_sets[ACTOR_TEST_SCRIPT_SET].header->image_archive, std::uint32_t(c.header));
        EXPECT_EQ(hero.script.image_archive, c.running);
        obj_destroy_all();
    }
}

} // namespace
