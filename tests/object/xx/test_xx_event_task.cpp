/*
 * Tests the event tasks, which are pool objects of type GoXx set up by goxx_init_event_task with a
 * sub-kind and a position, then driven only through Update. EventTaskTest builds a script world
 * with a player, lasting effects and eex rows, and saves the globals that the tasks write. Its
 * helpers must be called in order: task() creates and initialises a task, then run() sets
 * g_whole_tick and g_paused and updates it until it dies or the tick count runs out.
 * StoryClearTest runs the story clear (sub-kind 6) against an achievement store, a temporary
 * working folder and, when a test creates them, the leaderboards.
 */
#include "core/userdir.h"
#include "doubles/world_fixture.h"
#include "game/achv_fixture.h"
#include "game/g_game_flags.h"
#include "game/g_hud.h"
#include "game/g_leaderboards.h"
#include "game/g_play_status.h"
#include "game/g_region.h"
#include "game/g_settings.h"
#include "game/g_ta.h"
#include "gfx/effect_fixture.h"
#include "gfx/eft_new.h"
#include "object/xx/xx_local.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The effect ids that the chase (sub-kind 0), its falling hazards and the striking effect
// (sub-kind 11) spawn, and the actor cast that sub-kinds 4 and 5 make land or fly.
constexpr std::int32_t k_chase_effect = 369;
constexpr std::int32_t k_hazard_effect = 286;
constexpr std::int32_t k_strike_effect = 120;
constexpr std::int32_t k_flying_cast = 74;

// An emitter with a life of 1000, so that a spawned effect is still alive after the 400-tick runs
// below.
EftFile lasting_effect()
{
    EftEmitter emitter;
    emitter.state.life = 1000;
    return eft_fixture_single(emitter);
}

// Walks the active part of the effect pool in pool order and keeps the live effects with this id.
// The hazard test compares the count before and after each tick, and takes back() as the newest
// hazard.
std::vector<GoEffect*> effects_of(std::int32_t id)
{
    std::vector<GoEffect*> found;
    for (std::int32_t i = 0; i < g_pool_effect.count; ++i) {
        auto* effect = static_cast<GoEffect*>(g_pool_effect.active[i]);
        if (effect->effect_id == id && !(effect->flags & GO_FLAG_DEAD)) found.push_back(effect);
    }
    return found;
}

bool dead(const GoBase& object)
{
    return (object.flags & GO_FLAG_DEAD) != 0;
}

// Tasks in a world whose effects last, with a player at 100 hit points of 200 and the eex rows the
// striking effect and the battle's reward read.
class EventTaskTest : public ScriptWorldTest {
protected:
    void SetUp() override
    {
        ScriptWorldTest::SetUp();
        g_effect_list.assign(EFFECT_ID_COUNT, {});
        for (std::int32_t id : {k_chase_effect, k_hazard_effect, k_strike_effect})
            eft_fixture_put(id, lasting_effect());
        g_eexinfo.assign(10, EexInfo{});
        // Row 9's attack of 40 is what the striking effect carries on normal; on easy the test
        // expects 35 instead.
        g_eexinfo[9].attack = 40.0f;
        g_eexinfo[9].level = 1;
        g_eexinfo[5].exp_scale = 50.0f;
        g_eexinfo[5].level = 1;
        // Together with row 5's exp_scale, these values feed the reward that
        // combat_scaled_exp(100, 1, level) gives when a battle is won.
        g_gameinfo.enemy_exp = {100.0f, 1280.0f};
        StatusBlock& status = g_play_state.status;
        status.level = PLAY_LEVEL_MAX; // no level-ups
        // The chained assignment puts all three maximums at 200, so the player at 100 starts at
        // half health.
        g_play_state.max_hp_bonus = g_play_state.base_max_hp = status.max_hp = 200.0f;
        status.hp = 100.0f;
        m_player = &add_actor({.key = 300, .cast = ACTOR_CAST_HERO, .player = true});
        // The actor takes a copy of the play status as it stands after the lines above.
        m_player->status = status;
        // These flags and the love value are written by sub-kinds 13, 14 and 16 and by the story
        // clear, so they are restored in TearDown for later tests.
        m_saved_ini = {g_game_first_play, g_game_clear_flag, g_game_clear_flag_nightmare,
                       g_game_clear_flag_easy};
        m_saved_love = g_gubb_love;
    }
    void TearDown() override
    {
        obj_destroy_all();
        eft_free_list();
        g_eexinfo.clear();
        g_gameinfo = {};
        g_paused = 0;
        g_game_first_play = m_saved_ini[0];
        g_game_clear_flag = m_saved_ini[1];
        g_game_clear_flag_nightmare = m_saved_ini[2];
        g_game_clear_flag_easy = m_saved_ini[3];
        g_gubb_love = m_saved_love;
        ScriptWorldTest::TearDown();
        // Live counts are reset after the base teardown has destroyed the world.
        std::ranges::fill(g_goxx_live_count, 0);
    }

    // The parameters reach the init unchanged; sub-kind 11 uses them as the striking effect's
    // position.
    static GoXx& task(std::int32_t sub_kind, const D3DXVECTOR3& parameters = {})
    {
        GoXx* object = obj_create<GoXx>(g_pool_xx);
        EXPECT_NE(object, nullptr);
        goxx_init_event_task(*object, sub_kind, parameters);
        return *object;
    }

    // Whole, unpaused ticks until the task ends or the count is run.
    static void run(GoXx& object, int ticks = 1)
    {
        // Both globals are set on every call, so a test that left them paused or on a part tick
        // still gets a full tick. The loop stops at death, so a dead task is never updated again.
        g_whole_tick = 1;
        g_paused = 0;
        for (int i = 0; i < ticks && !dead(object); ++i)
            object.Update();
    }

    GoActor* m_player = nullptr;
    std::array<std::uint8_t, 4> m_saved_ini{};
    std::int32_t m_saved_love = 0;
};

// ---- The one-shot sub-kinds ---------------------------------------------------------------------------

struct OneShotCase {
    // The case's sub-kind and label. arrange runs before the task is created, check_unchanged runs
    // after the two ticks that must not act, and check_done runs after the first whole, unpaused
    // tick.
    std::int32_t sub_kind;
    const char* what;
    std::function<void()> arrange;
    std::function<void()> check_unchanged;
    std::function<void()> check_done;
};

TEST_F(EventTaskTest, OneShotKindsActOnTheirFirstWholeTickOnlyAndEnd)
{
    PlayState& ps = g_play_state;
    const OneShotCase cases[] = {
        {1, "boost gauge full", [&] { ps.boost_gauge = 10.0f; }, [&] { EXPECT_EQ(ps.boost_gauge, 10.0f); },
         [&] { EXPECT_EQ(ps.boost_gauge, 30000.0f); }},
        {2, "magic full", [&] { ps.status.max_mp = 3000.0f, ps.status.mp = 12.0f; },
         [&] { EXPECT_EQ(ps.status.mp, 12.0f); }, [&] { EXPECT_EQ(ps.status.mp, 3000.0f); }},
        {4, "cast 74 lands",
         [&] {
             // Both actors fly, but only cast 74 must land; cast 20 is the control.
             add_actor({.key = 301, .cast = k_flying_cast}).flying = 1;
             add_actor({.key = 302, .cast = 20}).flying = 1;
         },
         [&] { EXPECT_EQ(scene_find_actor(301)->flying, 1); },
         [&] {
             EXPECT_EQ(scene_find_actor(301)->flying, 0);
             EXPECT_EQ(scene_find_actor(302)->flying, 1) << "another cast keeps flying";
         }},
        {5, "cast 74 flies", [&] { add_actor({.key = 301, .cast = k_flying_cast}); },
         [&] { EXPECT_EQ(scene_find_actor(301)->flying, 0); },
         [&] { EXPECT_EQ(scene_find_actor(301)->flying, 1); }},
        {8, "power-ups cleared", [&] { ps.boost_gauge = 500.0f; }, [&] { EXPECT_EQ(ps.boost_gauge, 500.0f); },
         [&] { EXPECT_EQ(ps.boost_gauge, 0.0f); }},
        {9, "enemy gauge hidden", [&] { hud_gauge_set(77, HUD_GAUGE_ENEMY, 5.0f, 10.0f); },
         [&] { EXPECT_EQ(g_hud_gauges[HUD_GAUGE_ENEMY].owner, 77u); },
         [&] { EXPECT_EQ(g_hud_gauges[HUD_GAUGE_ENEMY].owner, 0u); }},
        {10, "ring slots emptied", [&] { std::ranges::fill(ps.ring_slots, 19); },
         [&] { EXPECT_EQ(ps.ring_slots[2], 19); },
         [&] { EXPECT_THAT(ps.ring_slots, ::testing::Each(PLAY_SLOT_EMPTY)); }},
        {13, "nightmare cleared", [&] { g_game_clear_flag_nightmare = 0; },
         [&] { EXPECT_EQ(g_game_clear_flag_nightmare, 0); },
         [&] { EXPECT_EQ(g_game_clear_flag_nightmare, 1); }},
        {14, "first play", [&] { g_game_first_play = 0; }, [&] { EXPECT_EQ(g_game_first_play, 0); },
         [&] { EXPECT_EQ(g_game_first_play, 1); }},
        {16, "outfit unlocked", [&] { g_gubb_love = 0; }, [&] { EXPECT_EQ(g_gubb_love, 0); },
         [&] { EXPECT_EQ(g_gubb_love, GUBB_LOVE_UNLOCKED); }},
        {16, "no outfit after a clear bonus",
         [&] {
             // The same sub-kind 16, but with a clear bonus already used, must leave the outfit
             // locked.
             g_gubb_love = 0;
             play_flag(GF_CLEAR_BONUS_USED) = 1;
         },
         [&] { EXPECT_EQ(g_gubb_love, 0); }, [&] { EXPECT_EQ(g_gubb_love, 0); }},
    };
    for (const OneShotCase& c : cases) {
        SCOPED_TRACE(c.what);
        // obj_destroy_all also removes the player, so each case clears the bonus flag and adds the
        // player again before arranging.
        obj_destroy_all();
        play_flag(GF_CLEAR_BONUS_USED) = 0;
        m_player = &add_actor({.key = 300, .cast = ACTOR_CAST_HERO, .player = true});
        c.arrange();
        GoXx& object = task(c.sub_kind);
        // First a whole tick while paused, then an unpaused part tick. Neither may act or end the
        // task.
        g_paused = 1;
        g_whole_tick = 1;
        object.Update();
        g_paused = 0;
        g_whole_tick = 0;
        object.Update();
        c.check_unchanged();
        EXPECT_FALSE(dead(object));
        run(object);
        c.check_done();
        EXPECT_TRUE(dead(object));
        // Once the task has ended, its hit shape is inactive and its tick counter is back at 0.
        EXPECT_EQ(object.hit_shape.class_bits & HIT_ACTIVE, 0u);
        EXPECT_EQ(object.area<EventTask>().ticks, 0u);
    }
}

TEST_F(EventTaskTest, StoppingEveryEffectSparesTheNewAndTheDead)
{
    GoEffect* live = eft_spawn(k_chase_effect, {}, {}, {1, 1, 1}, 0, 0, nullptr, 0.0f, 1.0f, 0, 0, 0xFF);
    GoEffect* fresh = eft_spawn(k_chase_effect, {}, {}, {1, 1, 1}, 0, 0, nullptr, 0.0f, 1.0f, 0, 0, 0xFF);
    ASSERT_NE(live, nullptr);
    ASSERT_NE(fresh, nullptr);
    // Clearing live's flags leaves only fresh with the flags it was spawned with. Sub-kind 3 must
    // then request a stop from live alone.
    live->flags = 0;
    run(task(3));
    EXPECT_EQ(live->stop_request, 1);
    EXPECT_EQ(fresh->stop_request, 0);
}

TEST_F(EventTaskTest, KindsOutsideTheTableWaitAndCount)
{
    // -1 and 17 lie outside the sub-kind table. Such a task neither acts nor ends; it only counts
    // ticks, 3 after 3 runs.
    for (std::int32_t sub_kind : {-1, 17}) {
        GoXx& object = task(sub_kind);
        run(object, 3);
        EXPECT_FALSE(dead(object)) << sub_kind;
        EXPECT_EQ(object.area<EventTask>().ticks, 3u) << sub_kind;
    }
}

TEST_F(EventTaskTest, TheCompanionRestoredIsTheSecondAllyElseTheThird)
{
    struct Case {
        const char* what;
        bool second, third;
        float expected;
    };
    // When the second ally is present, its maximum of 80 becomes companion_hp and only it is
    // healed. Otherwise the third ally's 60 is used. With neither, companion_hp becomes 0 and both
    // allies stay at 1.
    const Case cases[] = {{"second ally", true, true, 80.0f},
                          {"only the third", false, true, 60.0f},
                          {"none", false, false, 0.0f}};
    GoActor& second = add_actor({.key = 301, .cast = 20});
    GoActor& third = add_actor({.key = 302, .cast = 21});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The values are reset on each pass, because the previous case healed one of the allies.
        g_play_state.companion_hp = 5.0f;
        second.status.max_hp = 80.0f;
        third.status.max_hp = 60.0f;
        second.status.hp = third.status.hp = 1.0f;
        g_ally_actors[1] = c.second ? &second : nullptr;
        g_ally_actors[2] = c.third ? &third : nullptr;
        run(task(7));
        EXPECT_EQ(g_play_state.companion_hp, c.expected);
        EXPECT_EQ(second.status.hp, c.second ? 80.0f : 1.0f);
        EXPECT_EQ(third.status.hp, !c.second && c.third ? 60.0f : 1.0f);
    }
    // The ally pointers refer to actors of this world, so they are cleared before the world goes
    // away.
    g_ally_actors[1] = g_ally_actors[2] = nullptr;
}

// ---- The chase ------------------------------------------------------------------------------------------

TEST_F(EventTaskTest, TheChaseFollowsThePlayerWithoutOvershootAndEndsOnItsFlag)
{
    // The player stands to the right of the chase's start at x = -161.924, and difficulty 1 is
    // set.
    matrix_set_position(m_player->world, {-150.0f, 0.0f, 0.0f});
    play_flag(GF_DIFFICULTY) = 1;
    GoXx& object = task(0);
    run(object);
    // While the chase runs, the region camera is forced to index 2 at rate 0.01, and the chase
    // effect rides on the task's world matrix.
    EXPECT_EQ(g_region_camera.forced_index, 2);
    EXPECT_FLOAT_EQ(g_region_camera.forced_rate, 0.01f);
    ASSERT_EQ(effects_of(k_chase_effect).size(), 1u);
    GoEffect& effect = *effects_of(k_chase_effect)[0];
    EXPECT_EQ(effect.parent_matrix, &object.world);
    // One tick moves the task 0.1025 toward the player, from -161.924 to -161.8215, at a fixed y
    // of -3.5 and z of -35.86.
    EXPECT_FLOAT_EQ(object.world._41, -161.924f + 0.1025f);
    EXPECT_EQ(object.world._42, -3.5f);
    EXPECT_EQ(object.world._43, -35.86f);
    // 200 steps of 0.1025 cover 20.5, more than the gap of 11.924. The task must end exactly on
    // -150, not beyond it.
    run(object, 200);
    EXPECT_EQ(object.world._41, -150.0f) << "stops on the player";
    // A gap of 0.05 is smaller than one step, so the task lands exactly on the player.
    matrix_set_position(m_player->world, {-150.05f, 0.0f, 0.0f});
    run(object);
    EXPECT_FLOAT_EQ(object.world._41, -150.05f);

    // The end flag kills the task, puts the camera back to index 0 at rate 0.02 and asks the
    // effect to stop.
    play_flag(GF_CHASE_END) = 1;
    run(object);
    EXPECT_TRUE(dead(object));
    EXPECT_EQ(g_region_camera.forced_index, 0);
    EXPECT_FLOAT_EQ(g_region_camera.forced_rate, 0.02f);
    EXPECT_EQ(effect.stop_request, 1);
}

TEST_F(EventTaskTest, HazardsFallFromTick105AtMostEveryFifteenTicks)
{
    matrix_set_position(m_player->world, {-160.0f, 0.0f, 0.0f});
    GoXx& object = task(0);
    std::vector<std::uint32_t> hazard_ticks;
    // A tick is recorded when the hazard count grows during it. From 105 up to 399 the multiples
    // of 15 are 105, 120, …, 390, which gives 20 chances. Fewer than 20 hazards means some chances
    // drop nothing.
    for (std::uint32_t tick = 0; tick < 400; ++tick) {
        const std::size_t before = effects_of(k_hazard_effect).size();
        run(object);
        if (effects_of(k_hazard_effect).size() > before) hazard_ticks.push_back(tick);
    }
    ASSERT_FALSE(hazard_ticks.empty());
    EXPECT_GE(hazard_ticks.front(), 105u);
    for (std::uint32_t tick : hazard_ticks)
        EXPECT_EQ(tick % 15, 0u) << tick;
    EXPECT_LT(hazard_ticks.size(), 20u) << "about three in four of the 20 chances";
    const GoEffect& hazard = *effects_of(k_hazard_effect).back();
    // The newest hazard lands near the player minus 4.5 on x, from -166 up to just under -163.1,
    // at y -2.5 and z between -38 and -34, on side 1.
    const float x = hazard.draw_matrix->_41, z = hazard.draw_matrix->_43;
    EXPECT_GE(x, -160.0f - 4.5f - 1.5f);
    EXPECT_LT(x, -160.0f - 4.5f + 1.4f);
    EXPECT_EQ(hazard.draw_matrix->_42, -2.5f);
    EXPECT_GE(z, -38.0f);
    EXPECT_LT(z, -34.0f);
    EXPECT_EQ(hazard.side, 1);
}

TEST_F(EventTaskTest, TheChaseStandsWithoutAPlayerOrWithoutItsEffect)
{
    // With no player the chase neither moves from its start nor drops hazards, even past tick 105.
    g_player = nullptr;
    GoXx& alone = task(0);
    run(alone, 150);
    EXPECT_FALSE(dead(alone));
    EXPECT_FLOAT_EQ(alone.world._41, -161.924f);
    EXPECT_TRUE(effects_of(k_hazard_effect).empty());

    obj_destroy_all();
    m_player = &add_actor({.key = 300, .cast = ACTOR_CAST_HERO, .player = true});
    // The effect pool is filled until creation fails, so the chase cannot spawn its effect. It
    // still stays alive and unmoved.
    while (obj_create<GoEffect>(g_pool_effect) != nullptr) {
    }
    GoXx& bare = task(0);
    run(bare, 150);
    EXPECT_FALSE(dead(bare));
    EXPECT_FLOAT_EQ(bare.world._41, -161.924f);
}

// ---- The striking effect, the healing loop and the battle won --------------------------------------------

TEST_F(EventTaskTest, TheStrikingEffectCarriesTheTasksStatusAndEndsOnTick120)
{
    for (const bool easy : {false, true}) {
        SCOPED_TRACE(easy);
        obj_destroy_all();
        // Each pass starts a fresh world, so the single strike effect found belongs to this pass.
        play_flag(GF_EASY) = easy;
        GoXx& object = task(11, {1.0f, 2.0f, 3.0f});
        run(object);
        ASSERT_EQ(effects_of(k_strike_effect).size(), 1u);
        GoEffect& effect = *effects_of(k_strike_effect)[0];
        EXPECT_EQ(effect.status.atk, easy ? 35.0f : 40.0f);
        EXPECT_EQ(object.status.atk, effect.status.atk);
        EXPECT_EQ(effect.side, 1);
        EXPECT_EQ(matrix_position(*effect.draw_matrix), D3DXVECTOR3(1.0f, 2.0f, 3.0f));
        // After 120 updates the task is still alive and its effect still running. The 121st update
        // ends the task and stops the effect.
        run(object, 119);
        EXPECT_FALSE(dead(object));
        EXPECT_EQ(effect.stop_request, 0);
        run(object);
        EXPECT_TRUE(dead(object));
        EXPECT_EQ(effect.stop_request, 1);
    }
    // With the pool full no strike effect exists, and the task still ends on its 121st update.
    while (obj_create<GoEffect>(g_pool_effect) != nullptr) {
    }
    GoXx& bare = task(11);
    run(bare, 120);
    EXPECT_FALSE(dead(bare));
    run(bare);
    EXPECT_TRUE(dead(bare)) << "no effect to stop, the same end";
}

TEST_F(EventTaskTest, TheHealingLoopHealsOneATickWhileThereIsALivingPlayer)
{
    StatusBlock& status = g_play_state.status;
    // Three ticks of one point each bring hp from 197 to 200, with the HP gauge owned by the
    // player. The fourth tick finds hp full and ends the task.
    status.hp = 197.0f;
    GoXx& object = task(12);
    run(object, 3);
    EXPECT_EQ(status.hp, 200.0f);
    EXPECT_EQ(g_hud_gauges[HUD_GAUGE_HP].owner, m_player->object_id);
    EXPECT_FALSE(dead(object));
    run(object);
    EXPECT_TRUE(dead(object)) << "full: the last heal ends it";
    EXPECT_EQ(status.hp, 200.0f);

    // At 0.5 hp no healing happens. Without g_player, 50 hp is not healed either, and the task
    // keeps waiting instead of ending.
    status.hp = 0.5f;
    GoXx& waiting = task(12);
    run(waiting, 5);
    EXPECT_EQ(status.hp, 0.5f);
    g_player = nullptr;
    status.hp = 50.0f;
    run(waiting, 5);
    EXPECT_EQ(status.hp, 50.0f);
    EXPECT_FALSE(dead(waiting));
}

TEST_F(EventTaskTest, TheBattleWonRewardsOnlyWithoutLivingEnemies)
{
    PlayState& ps = g_play_state;
    // The expected reward is computed by the same function the task is checked against, and it
    // must be positive for the comparison to mean anything.
    const float reward = combat_scaled_exp(100.0f, 1, ps.status.level);
    ASSERT_GT(reward, 0.0f);
    // With 0 living enemies the reward is added; with 2 it is not. In both cases the battle flags,
    // the enemy gauge and the boost gauge are cleared.
    for (const std::int32_t living : {0, 2}) {
        SCOPED_TRACE(living);
        ps.status.exp = 1000.0f;
        play_flag(GF_LIVE_ENEMIES) = living;
        play_flag(GF_BATTLE) = play_flag(GF_SEALED_FOES_OPEN) = 1;
        ps.boost_gauge = 400.0f;
        hud_gauge_set(55, HUD_GAUGE_ENEMY, 5.0f, 10.0f);
        GoXx& object = task(15);
        run(object);
        EXPECT_TRUE(dead(object));
        EXPECT_EQ(ps.status.exp, living ? 1000.0f : 1000.0f + reward);
        EXPECT_EQ(play_flag(GF_BATTLE), 0);
        EXPECT_EQ(play_flag(GF_SEALED_FOES_OPEN), 0);
        EXPECT_EQ(g_hud_gauges[HUD_GAUGE_ENEMY].owner, 0u);
        EXPECT_EQ(ps.boost_gauge, 0.0f);
    }
}

// ---- The story clear ----------------------------------------------------------------------------------

// The clear against a store of its own, the records file in the user folder of a temporary
// working folder, and the leaderboards when a test makes them.
class StoryClearTest : public AchievementStore {
protected:
    void SetUp() override
    {
        AchievementStore::SetUp();
        // The working folder moves into the temporary folder, so the records file lands under its
        // user folder, where RecordsWritten looks.
        m_saved_cwd = std::filesystem::current_path();
        std::filesystem::current_path(m_temp.path());
        m_saved_here = g_user_profile_here;
        g_user_profile_here = 1;
        m_saved_ini = {g_game_first_play, g_game_clear_flag, g_game_clear_flag_nightmare,
                       g_game_clear_flag_easy};
        // All four flags start at 0, so each test sees only what the clear writes.
        g_game_first_play = g_game_clear_flag = g_game_clear_flag_nightmare = g_game_clear_flag_easy = 0;
        g_ta_story_times = {};
        Preset({});
    }
    void TearDown() override
    {
        g_leaderboards.reset();
        g_game_first_play = m_saved_ini[0];
        g_game_clear_flag = m_saved_ini[1];
        g_game_clear_flag_nightmare = m_saved_ini[2];
        g_game_clear_flag_easy = m_saved_ini[3];
        g_user_profile_here = m_saved_here;
        std::filesystem::current_path(m_saved_cwd);
        g_ta_story_times = {};
        AchievementStore::TearDown();
    }

    // One story clear by a task that lives on the stack: the clear needs no pool.
    static void clear()
    {
        // One whole, unpaused tick is enough for sub-kind 6 to finish the clear and die.
        GoXx object;
        goxx_init_event_task(object, 6, {});
        g_whole_tick = 1;
        g_paused = 0;
        object.Update();
        EXPECT_TRUE(dead(object));
        g_whole_tick = 0;
    }

    bool RecordsWritten() const { return std::filesystem::exists(m_temp.path() / "user"); }

    std::filesystem::path m_saved_cwd;
    std::uint8_t m_saved_here = 0;
    std::array<std::uint8_t, 4> m_saved_ini{};
};

TEST_F(StoryClearTest, TheDifficultyChoosesTheCategoryTheAchievementAndTheFlags)
{
    struct Case {
        const char* what;
        std::int32_t easy, very_easy, difficulty, inferno;
        int category, achievement;
        std::uint8_t clear_flag, easy_flag;
    };
    // The difficulty maps to a flag of difficulty + 1, and achievements 4 to 9 follow the
    // category. Difficulty 3 sets no achievement and no clear flag, and its time goes to category
    // 0, like very easy. For example, hard gives category 3, achievement 7 and clear flag 2.
    const Case cases[] = {
        {"very easy", 1, 1, 0, 0, 0, 4, 0, 0},     {"easy", 1, 0, 0, 0, 1, 5, 0, 1},
        {"normal", 0, 0, 0, 0, 2, 6, 1, 0},        {"hard", 0, 0, 1, 0, 3, 7, 2, 0},
        {"nightmare", 0, 0, 2, 0, 4, 8, 3, 0},     {"nightmare inferno", 0, 0, 2, 1, 5, 9, 3, 0},
        {"difficulty 3", 0, 0, 3, 0, 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Preset({});
        g_game_first_play = g_game_clear_flag = g_game_clear_flag_easy = 0;
        g_ta_story_times = {};
        play_flag(GF_EASY) = c.easy;
        play_flag(GF_VERY_EASY) = c.very_easy;
        play_flag(GF_DIFFICULTY) = c.difficulty;
        play_flag(GF_INFERNO) = c.inferno;
        // At 60 frames a second, 6,480,000 frames is 108,000 s, which is the 108,000,000 ms
        // expected below.
        play_flag(GF_PLAY_FRAMES) = 60 * 60 * 60 * 30; // 30 hours: no fast-clear achievement
        clear();
        EXPECT_EQ(g_game_first_play, 1);
        EXPECT_EQ(g_game_clear_flag, c.clear_flag);
        EXPECT_EQ(g_game_clear_flag_easy, c.easy_flag);
        const std::vector<int> expected =
            c.achievement < 0 ? std::vector<int>{} : std::vector<int>{c.achievement};
        EXPECT_EQ(UnlockedList(), expected);
        for (int category = 0; category < TA_STORY_COUNT; ++category)
            EXPECT_EQ(g_ta_story_times.entries[category].best_ms, category == c.category ? 108'000'000u : 0u)
                << category;
    }
}

TEST_F(StoryClearTest, TheClearFlagOnlyRisesButIsResetFromFour)
{
    struct Case {
        std::uint8_t stored;
        std::int32_t difficulty;
        std::uint8_t after;
    };
    // Below 4 the stored flag only rises: 0 with difficulty 2 becomes 3, while 3 with difficulty 0
    // stays 3. A stored 4 or more becomes 0 whatever the difficulty.
    const Case cases[] = {{3, 0, 3}, {2, 1, 2}, {0, 2, 3}, {4, 0, 0}, {9, 2, 0}, {5, 3, 0}};
    for (const Case& c : cases) {
        g_game_clear_flag = c.stored;
        play_flag(GF_DIFFICULTY) = c.difficulty;
        clear();
        EXPECT_EQ(g_game_clear_flag, c.after) << int{c.stored} << " " << c.difficulty;
    }
}

TEST_F(StoryClearTest, ABestTimeIsReplacedOnlyByASmallerOneAndHeldAtItsLimit)
{
    struct Case {
        std::uint32_t best;
        std::int32_t frames;
        std::uint32_t after;
    };
    // 600 frames is 10,000 ms. A stored 0 or a larger best is replaced, and a smaller one is kept.
    // 1 << 30 frames overflow 32 bits as milliseconds, so the best is held at 0xFFFFFFFF.
    const Case cases[] = {{0, 600, 10'000},
                          {20'000, 600, 10'000},
                          {5'000, 600, 5'000},
                          {0, 1 << 30, 0xFFFFFFFFu},
                          {1'000, 1 << 30, 1'000}};
    for (const Case& c : cases) {
        // With no difficulty flags set the clear counts as normal, so its time goes to category 2.
        g_ta_story_times.entries[2].best_ms = c.best;
        play_flag(GF_PLAY_FRAMES) = c.frames;
        clear();
        EXPECT_EQ(g_ta_story_times.entries[2].best_ms, c.after) << c.best << " " << c.frames;
    }
    EXPECT_TRUE(RecordsWritten());
}

TEST_F(StoryClearTest, AClearBonusKeepsTheAchievementAndFlagsButRecordsNothing)
{
    // The bonus still sets the flags and unlocks achievement 6, but it writes no best time and no
    // records file.
    play_flag(GF_CLEAR_BONUS_USED) = 1;
    play_flag(GF_PLAY_FRAMES) = 600;
    clear();
    EXPECT_EQ(g_game_first_play, 1);
    EXPECT_EQ(g_game_clear_flag, 1);
    EXPECT_EQ(UnlockedList(), std::vector<int>{6});
    EXPECT_EQ(g_ta_story_times.entries[2].best_ms, 0u);
    EXPECT_FALSE(RecordsWritten());
}

TEST_F(StoryClearTest, TheTimeIsUploadedWhenTheBoardsExistHeldToTheScoresRange)
{
    play_flag(GF_PLAY_FRAMES) = 600;
    clear(); // without the boards: nothing to upload to
    // Board results arrive only through SteamAPI_RunCallbacks, so own_score pumps them after each
    // upload and after the download of the entries around the user.
    g_leaderboards = std::make_unique<CSteamLeaderboards>();
    g_leaderboards->FindStageBoard("Story");
    SteamAPI_RunCallbacks();
    const auto own_score = [] {
        SteamAPI_RunCallbacks();
        EXPECT_EQ(g_leaderboards->m_operation, LEADERBOARD_OP_NEW_BEST);
        EXPECT_TRUE(g_leaderboards->DownloadEntries(k_ELeaderboardDataRequestGlobalAroundUser, 0));
        SteamAPI_RunCallbacks();
        EXPECT_EQ(g_leaderboards->m_downloaded_count, 1);
        return g_leaderboards->m_rows[0].score;
    };
    play_flag(GF_PLAY_FRAMES) = 1 << 30;
    clear();
    // A time of 1 << 30 frames reaches the board held at INT32_MAX. The later 10,000 ms then
    // replaces it as a new best.
    EXPECT_EQ(own_score(), INT32_MAX);
    play_flag(GF_PLAY_FRAMES) = 600;
    clear();
    EXPECT_EQ(own_score(), 10'000);
}

} // namespace
