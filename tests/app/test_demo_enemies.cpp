#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_settings.h"
#include "game/g_sound.h"
#include "gfx/go_effect.h"
#include "gfx/go_popup.h"
#include "lib/demo_game_data.h"
#include "lib/demo_room.h"
#include "lib/demo_scenes.h"
#include "lib/demo_sprites.h"
#include "object/actor/go_actor.h"
#include "object/go_script.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"
#include "platform/dinput.h"
#include "scenegraph/renderer.h"

#include "demo_play_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr std::uint32_t k_white = 0xFFFFFF;
constexpr std::uint32_t k_red = 0xFF0000;

// The first room once the camera's tour is over and the hero is free, its training enemies and
// thrown pick-ups in it.
class DemoEnemies : public DemoPlayPass {
protected:
    static bool popup_in(std::uint32_t colour)
    {
        const std::vector<GoPopup*> popups = live_objects(g_pool_popup);
        return std::any_of(popups.begin(), popups.end(),
                           [colour](const GoPopup* popup) { return popup->colour == colour; });
    }

    static std::vector<D3DXVECTOR3> drops_near(const D3DXVECTOR3& point, float reach)
    {
        std::vector<D3DXVECTOR3> found;
        goxx_for_each_live(GOXX_ITEM_DROP, [&](GoXx& drop) {
            const D3DXVECTOR3 at = matrix_position(drop.world);
            if (!(drop.flags & GO_FLAG_DEAD) && demo_flat_distance(at, point) < reach) found.push_back(at);
        });
        return found;
    }

    // The hero stood on each drop in turn for a few ticks.
    void walk_over(const std::vector<D3DXVECTOR3>& drops)
    {
        for (const D3DXVECTOR3& at : drops) {
            actor_set_position(at + D3DXVECTOR3(0.0f, 0.5f, 0.0f), hero(), hero().facing);
            for (int frame = 0; frame < 4; ++frame)
                run_frame(k_tick);
        }
    }
};

// The start throws the room's pick-ups beside the arrival; stood on, they are taken: gold,
// `dusca` and the strength bonus rise, the herb waits for a hurt hero, the power-up's ring shows.
TEST_F(DemoEnemies, TheHeroGathersThePickUpsThrownBesideTheArrival)
{
    ASSERT_NE(first_of_cast(DEMO_SLIME_CAST), nullptr) << "the training slime";
    ASSERT_NE(first_of_cast(DEMO_BAT_CAST), nullptr) << "the training bat";
    const D3DXVECTOR3 thrown(DEMO_PICKUP_POSITION[0], 0.0f, DEMO_PICKUP_POSITION[2]);
    const std::vector<D3DXVECTOR3> drops = drops_near(thrown, 4.0f);
    ASSERT_EQ(drops.size(), std::size(DEMO_PICKUP_ITEMS)) << "one drop of each";

    const std::int32_t gold = g_play_state.status.gold;
    const std::int32_t dusca = play_flag(GF_DUSCA);
    const float strength = g_play_state.atk_bonus;
    g_play_state.status.hp = hero().status.hp = g_play_state.status.max_hp - 20.0f;
    walk_over(drops);
    EXPECT_GT(g_play_state.status.gold, gold);
    EXPECT_GT(play_flag(GF_DUSCA), dusca);
    EXPECT_GT(g_play_state.atk_bonus, strength);
    EXPECT_GT(hero().status.hp, g_play_state.status.max_hp - 20.0f) << "the herb healed";
    EXPECT_TRUE(drops_near(thrown, 4.0f).empty()) << "every drop was taken";
    const std::vector<GoEffect*> effects = live_objects(g_pool_effect);
    EXPECT_TRUE(std::any_of(effects.begin(), effects.end(), [](const GoEffect* effect) {
        return effect->effect_id == 100;
    })) << "the power-up's ring about the hero";
}

// Put four units from the slime, the hero is noticed, approached and struck (red numbers); its
// own swings (white numbers) strike the slime down, which fades out and leaves gold for it.
TEST_F(DemoEnemies, TheSlimeStrikesTheHeroAndFallsToItsSwingsLeavingGold)
{
    GoActor* slime = first_of_cast(DEMO_SLIME_CAST);
    ASSERT_NE(slime, nullptr);
    const D3DXVECTOR3 start = actor_position(*slime);
    actor_set_position(start + D3DXVECTOR3(4.0f, 0.5f, 0.0f), hero(), hero().facing);
    const float hp = hero().status.hp;
    bool red = false;
    int frame = 0;
    for (; frame < 900 && hero().status.hp >= hp; ++frame) {
        run_frame(k_tick);
        red |= popup_in(k_red);
    }
    ASSERT_LT(hero().status.hp, hp) << "the slime never struck";
    EXPECT_LT(demo_flat_distance(actor_position(*slime), actor_position(hero())), 3.0f)
        << "it came up to the hero";
    run_frame(k_tick);
    EXPECT_TRUE(red || popup_in(k_red)) << "a red number for the blow";
    EXPECT_EQ(g_play_state.status.hp, hero().status.hp) << "the HUD's HP";

    const std::int32_t exp = g_play_state.status.exp;
    bool white = false;
    for (int swings = 0; swings < 60 && slime->status.hp >= 1.0f; ++swings) {
        g_play_state.status.hp = hero().status.hp = g_play_state.status.max_hp;
        face_from(*slime, 0.9f);
        dinput_seam_queue_keys({DIK_Z});
        for (int frame = 0; frame < 10 && slime->status.hp >= 1.0f; ++frame) {
            run_frame(k_tick);
            dinput_seam_queue_keys({});
            white |= popup_in(k_white);
        }
    }
    ASSERT_LT(slime->status.hp, 1.0f) << "the swings struck it down";
    EXPECT_TRUE(white) << "white numbers for the hero's blows";
    EXPECT_GT(g_play_state.status.exp, exp);
    // Away from what it drops, until it is gone.
    const D3DXVECTOR3 fallen = actor_position(*slime);
    actor_set_position(fallen + D3DXVECTOR3(6.0f, 0.5f, 0.0f), hero(), hero().facing);
    const std::uint32_t slime_id = slime->object_id;
    const auto slime_stays = [slime_id] {
        const std::vector<GoActor*> actors = live_objects(g_pool_actor);
        return std::any_of(actors.begin(), actors.end(),
                           [slime_id](const GoActor* actor) { return actor->object_id == slime_id; });
    };
    int ticks = 0;
    for (; ticks < 400 && slime_stays(); ++ticks)
        run_frame(k_tick);
    // The hero, as the camera's focus, is updated first: the slime's defeat begins in the blow's tick.
    EXPECT_EQ(1 + ticks, 44) << "the defeat's ticks";

    for (int wait = 0; wait < 60; ++wait)
        run_frame(k_tick);
    const std::int32_t gold = g_play_state.status.gold;
    walk_over(drops_near(fallen, 4.0f));
    EXPECT_GT(g_play_state.status.gold, gold) << "its gold was picked up";
}

// The first room's training enemies stand off while the hero looks their way from its arrival, as
// their placement and the awareness of every enemy give it: facing the south wall, they notice a
// hero behind them only within 8 units.
TEST_F(DemoEnemies, TheTrainingEnemiesStandOffUntilTheHeroComesNear)
{
    constexpr std::int32_t k_alert = 2; // the AI state of an enemy that noticed the hero
    GoActor* slime = first_of_cast(DEMO_SLIME_CAST);
    GoActor* bat = first_of_cast(DEMO_BAT_CAST);
    ASSERT_NE(slime, nullptr);
    ASSERT_NE(bat, nullptr);
    const float south = -std::numbers::pi_v<float> / 2.0f;
    actor_set_position(actor_position(hero()) + D3DXVECTOR3(0.0f, 0.5f, 0.0f), hero(), south);
    int noticed_at = -1;
    for (int frame = 0; frame < 900 && noticed_at < 0; ++frame) {
        run_unharmed(1);
        if (slime->ai.state == k_alert || bat->ai.state == k_alert) noticed_at = frame;
    }
    EXPECT_EQ(noticed_at, -1) << "noticed from the arrival";

    hold_hero_at(actor_position(*slime).x, actor_position(*slime).z + 6.0f);
    for (int frame = 0; frame < 120 && slime->ai.state != k_alert; ++frame)
        run_unharmed(1);
    EXPECT_EQ(slime->ai.state, k_alert) << "the slime notices a hero 6 units behind it";
}

// The bat keeps to its hover height over the floor while the hero is away, and comes lower near it.
TEST_F(DemoEnemies, TheBatFliesAtItsHeightAndLowerNearTheHero)
{
    GoActor* bat = first_of_cast(DEMO_BAT_CAST);
    ASSERT_NE(bat, nullptr);
    float low = 99.0f, high = -99.0f;
    for (int frame = 0; frame < 240; ++frame) {
        run_frame(k_tick);
        if (frame >= 120) {
            low = std::min(low, bat->world._42);
            high = std::max(high, bat->world._42);
        }
    }
    // Its cast keeps it active out of view too, bobbing by its hover block's 0.1 about its height.
    EXPECT_NEAR(low, DEMO_BAT_HOVER, 0.15f);
    EXPECT_NEAR(high, DEMO_BAT_HOVER, 0.15f);

    actor_set_position(actor_position(*bat) + D3DXVECTOR3(3.0f, 0.5f, 0.0f), hero(), hero().facing);
    float near_low = 99.0f;
    for (int frame = 0; frame < 240; ++frame) {
        run_frame(k_tick);
        g_play_state.status.hp = hero().status.hp = g_play_state.status.max_hp;
        if (demo_flat_distance(actor_position(*bat), actor_position(hero())) < 4.0f)
            near_low = std::min(near_low, bat->world._42);
    }
    EXPECT_LT(near_low, DEMO_BAT_HOVER - 0.25f) << "lower near the hero";
}

// The second room: the wolf chasing the hero over the stone step climbs onto its top. Its chase
// starts before the step, facing the hero beyond it: left where it noticed the hero, the wolf goes
// round the step and fights beside it, and whether it ever hops up then turns on every bit of its
// long way there.
TEST_F(DemoEnemies, TheWolfChasingTheHeroClimbsOntoTheStep)
{
    ASSERT_NO_FATAL_FAILURE(enter_second_map());
    // The rain's drops and the turret's volley draw on the room's random numbers, as the wolf's way
    // round the step does: the chase is watched in a dry and quiet room, so that its path is the
    // same from run to run. A shot whose body effect is gone ends on its own.
    goxx_for_each_live(GOXX_SCRIPT_EFFECT, [](GoXx& rain) { go_kill(rain); });
    GoActor* turret = first_of_cast(DEMO_TURRET_CAST);
    ASSERT_NE(turret, nullptr);
    actor_kill(*turret);
    goxx_for_each_live(GOXX_SHOT, [](GoXx& shot) {
        if (GoEffect* body = shot.area<ShotParams>().body_effect.get()) go_kill(*body);
    });
    GoActor* wolf = first_of_cast(DEMO_WOLF_CAST);
    ASSERT_NE(wolf, nullptr);
    // The step hides the hero from the wolf: it is seen beside the step first, then stands beyond it.
    hold_hero_at(DEMO_WOLF_POSITION[0], DEMO_WOLF_POSITION[2] + 4.0f);
    for (int frame = 0; frame < 300 && wolf->ai.state != 2; ++frame)
        run_unharmed(1);
    ASSERT_EQ(wolf->ai.state, 2) << "the wolf noticed the hero";
    const D3DXVECTOR3 step(DEMO_STEP_POSITION[0], 0.0f, DEMO_STEP_POSITION[2]);
    D3DXVECTOR3 across = step - actor_position(*wolf);
    across.y = 0.0f;
    D3DXVec3Normalize(&across, &across);
    hold_hero_at(step.x + across.x * 3.0f, step.z + across.z * 3.0f);
    actor_set_position(step - across * 2.0f + D3DXVECTOR3(0.0f, 0.5f, 0.0f), *wolf,
                       std::atan2(across.z, across.x));
    bool on_top = false;
    for (int frame = 0; frame < 300 && !on_top; ++frame) {
        run_unharmed(1);
        const D3DXVECTOR3 at = actor_position(*wolf);
        const bool over = std::fabs(at.x - step.x) < 1.0f && std::fabs(at.z - step.z) < 1.0f;
        on_top = over && wolf->on_ground && wolf->world._42 - wolf->foot_offset > DEMO_STEP_HEIGHT - 0.05f;
    }
    EXPECT_TRUE(on_top) << "the wolf never stood on the step; it ended at " << actor_position(*wolf).x << ", "
                        << actor_position(*wolf).y << ", " << actor_position(*wolf).z << " state "
                        << wolf->ai.state;
}

// The wolf strikes back at its first flinch only, a blow round its body that lands while it still
// shows the flinch; at its later flinches it only reels. Each swing is met from before it.
TEST_F(DemoEnemies, TheWolfStrikesBackAtItsFirstFlinchOnly)
{
    ASSERT_NO_FATAL_FAILURE(enter_second_map());
    GoActor* wolf = first_of_cast(DEMO_WOLF_CAST);
    ASSERT_NE(wolf, nullptr);
    std::vector<bool> struck_back;
    for (int swing = 0; swing < 40 && struck_back.size() < 3 && wolf->status.hp >= 1.0f; ++swing) {
        face_from(*wolf, 0.9f);
        dinput_seam_queue_keys({DIK_Z});
        bool flinched = false, struck = false;
        for (int frame = 0; frame < 30; ++frame) {
            keep_hero_whole();
            const float hp = hero().status.hp;
            run_frame(k_tick);
            dinput_seam_queue_keys({});
            const bool flinching = wolf->script.current_action == ACTOR_ACTION_HURT;
            flinched |= flinching;
            struck |= flinching && hero().status.hp < hp;
        }
        if (flinched) struck_back.push_back(struck);
    }
    EXPECT_EQ(struck_back, (std::vector<bool>{true, false, false}));
}

// The toad, running at the hero beside its two slimes, hops, and its hop is heard.
TEST_F(DemoEnemies, TheToadHopsAtTheHero)
{
    ASSERT_NO_FATAL_FAILURE(enter_second_map());
    GoActor* toad = first_of_cast(DEMO_TOAD_CAST);
    ASSERT_NE(toad, nullptr);
    // The in-process game runs with effects off; here the hop is heard.
    g_play_effect = 1;
    hold_hero_at(DEMO_TOAD_POSITION[0], DEMO_TOAD_POSITION[2] + 6.0f);
    bool hopped = false;
    for (int frame = 0; frame < 1200 && !hopped; ++frame) {
        run_unharmed(1);
        hopped = !toad->on_ground && toad->vertical_speed > 0.0f;
    }
    EXPECT_TRUE(hopped) << "the toad never hopped";
    EXPECT_TRUE(sound_played(DEMO_HOP_SOUND));
    g_play_effect = 0;
}

// The golem hops back, away from the hero, when the hero runs round it aslant within six units.
TEST_F(DemoEnemies, TheGolemHopsBackFromAHeroCirclingIt)
{
    ASSERT_NO_FATAL_FAILURE(enter_second_map());
    GoActor* golem = first_of_cast(DEMO_GOLEM_CAST);
    ASSERT_NE(golem, nullptr);
    hold_hero_at(DEMO_GOLEM_POSITION[0] - 3.0f, DEMO_GOLEM_POSITION[2] + 3.0f);
    const std::vector<BYTE> legs[] = {
        {DIK_UP, DIK_RIGHT}, {DIK_RIGHT, DIK_DOWN}, {DIK_DOWN, DIK_LEFT}, {DIK_LEFT, DIK_UP}};
    bool hopped_back = false;
    for (int lap = 0; lap < 12 && !hopped_back; ++lap)
        for (const std::vector<BYTE>& keys : legs) {
            dinput_seam_queue_keys(keys);
            for (int frame = 0; frame < 20 && !hopped_back; ++frame) {
                run_unharmed(1);
                const D3DXVECTOR3 away = actor_position(*golem) - actor_position(hero());
                const D3DXVECTOR3 push = golem->push_velocity;
                hopped_back |= !golem->on_ground &&
                               demo_flat_distance(actor_position(*golem), actor_position(hero())) < 7.0f &&
                               push.x * away.x + push.z * away.z > 0.0f && std::hypot(push.x, push.z) > 0.2f;
            }
        }
    dinput_seam_queue_keys({});
    EXPECT_TRUE(hopped_back) << "the golem never hopped back";
}

} // namespace
