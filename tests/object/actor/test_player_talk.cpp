// The hero's talk search on the physics world: people and talkable map objects in front of the
// hero, nearest first, the first start deciding.
#include "doubles/physics_world.h"

#include "core/text.h"
#include "game/g_play_state.h"
#include "lib/script_assembler.h"
#include "object/actor/actor_local.h"
#include "object/go_script.h"
#include "object/obj_pools.h"
#include "object/wnd/go_wnddialog.h"
#include "object/wnd/go_wndtext.h"
#include "platform/impl/steam_api_seams.h"
#include "platform/steam_api.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The cast a person gets unless the case names another; the nearest-wins test gives its two people
// 101 and 102 so each has its own entry in g_play_state.topics.
constexpr std::int32_t k_person = 100;
// SetUp writes the near and far scripts into the mounted data; the missing name never gets a file,
// so a talk that names it has nothing to start.
constexpr const char* k_near_script = "talk_near";
constexpr const char* k_far_script = "talk_far";
constexpr const char* k_missing_script = "talk_missing";

// Each case starts with the hero at the origin, settled by three physics steps and facing along
// +x, with both talk scripts mounted and the Steam seam running on a temporary store folder.
class PlayerTalkTest : public PhysicsWorldTest {
protected:
    void SetUp() override
    {
        PhysicsWorldTest::SetUp();
        // Both scripts are the same endless yield-and-jump loop, so a script that was started
        // stays in the script pool for started() to find.
        for (const char* name : {k_near_script, k_far_script})
            add_file({script_path(name), packed_build(sasm_assemble_or_throw(
                                             "action 0\nidle: SCRIPT_OP_YIELD\nSCRIPT_OP_JUMP @idle\n"))});
        // Mounted only after both scripts are added.
        mount();
        // The store folder is set before SteamAPI_Init and cleared in TearDown after the shutdown;
        // the stats call log that the nearest-wins test reads comes from this seam.
        seam_set_store_folder(m_store.host("store"));
        ASSERT_TRUE(SteamAPI_Init());
        m_hero = &physics_actor(ACTOR_CAST_HERO, {0.0f, 0.0f, 0.0f}, true);
        // Three physics steps let the hero settle before the offsets are taken from its position.
        run_physics(*m_hero, 3);
        // With facing 0, +x is in front and -x is behind, which is how the cases place their
        // people.
        m_hero->attack_facing = 0.0f;
    }
    void TearDown() override
    {
        // Objects go first, then Steam and the seam folder; the event locks are zeroed because the
        // event case raises one.
        obj_destroy_all();
        SteamAPI_Shutdown();
        seam_set_store_folder("");
        for (std::int32_t& count : g_event_lock_count)
            count = 0;
        PhysicsWorldTest::TearDown();
    }

    static std::string script_path(const char* name)
    {
        // For k_near_script this gives "data\map\" followed by the current scene's path,
        // "talk_near" and ".xso.z".
        return std::string("data\\map\\") + scn_data_scene(g_play_state.scene_id).path + name + ".xso.z";
    }

    // A neutral person at the point from the hero, with a talk script.
    GoActor& person(const D3DXVECTOR3& offset, const char* script, std::int32_t cast = k_person)
    {
        // 400 plus the live actor count gives each person a key that differs from the others alive
        // in the case.
        GoActor& actor = add_actor({.key = 400 + g_pool_actor.count,
                                    .cast = cast,
                                    .position = actor_position(*m_hero) + offset,
                                    .spawn_type = ACTOR_SPAWN_NEUTRAL});
        // The "%s" copy truncates a name longer than the buffer and keeps it terminated.
        std::snprintf(actor.talk_script, sizeof actor.talk_script, "%s", script);
        // Set after add_actor so the search sees the person as the tick would.
        actor.flags = 0; // as the tick leaves a new object before its first update
        return actor;
    }

    // Whether a script of the name was started this case (a talk script may end at once).
    static bool started(const char* name)
    {
        // Searches the active scripts by name, so it reports only scripts still in the pool; the
        // looping scripts stay there.
        for (std::int32_t i = 0; i < g_pool_script.count; ++i)
            if (sys_names_equal(static_cast<GoScript*>(g_pool_script.active[i])->name, name)) return true;
        return false;
    }

    // Removes the scripts, windows and people of a case; the hero and the meshes stay.
    void end_case()
    {
        // Lifts the event lock the "during an event" case raises, or every later case would be
        // blocked.
        g_event_lock_count[1] = 0;
        // Scripts, message windows and dialogs are killed first, so no window from one case blocks
        // the search in the next.
        for (MemPoolDesc* pool :
             {static_cast<MemPoolDesc*>(&g_pool_script), static_cast<MemPoolDesc*>(&g_pool_wndtext),
              static_cast<MemPoolDesc*>(&g_pool_wnddialog)})
            for (std::int32_t i = 0; i < pool->count; ++i)
                go_kill(*static_cast<GoBase*>(pool->active[i]));
        // Every actor but the hero goes, so the next case searches only its own person.
        for (std::int32_t i = 0; i < g_pool_actor.count; ++i)
            if (g_pool_actor.active[i] != m_hero) go_kill(*static_cast<GoBase*>(g_pool_actor.active[i]));
        // Clears the killed objects out before the next case adds its person.
        obj_sweep_dead();
    }

    GoActor* m_hero = nullptr;
    TempFolder m_store;
};

// Only people in front of the hero within their reach count; events, message windows and dialogs
// block the search.
TEST_F(PlayerTalkTest, NoTalkBehindTooFarOrWhileSomethingElseRuns)
{
    struct Case {
        const char* name;
        D3DXVECTOR3 offset;
        std::function<void()> before;
        bool talks;
    };
    // The 70-degree cases sit on either side of that bound: (0.6, 0, 1.2) is atan(1.2 / 0.6),
    // about 63 degrees off the facing, and (0.3, 0, 1.2) is atan(1.2 / 0.3), about 76. "too far"
    // stands 2.45 ahead, 0.05 past the sum it is built from.
    const Case cases[] = {
        {"in front", {1.5f, 0.0f, 0.0f}, [] {}, true},
        {"beyond 70 degrees", {0.3f, 0.0f, 1.2f}, [] {}, false},
        {"within 70 degrees", {0.6f, 0.0f, 1.2f}, [] {}, true},
        {"behind", {-1.0f, 0.0f, 0.0f}, [] {}, false},
        {"too far", {0.5f + 0.4f + 1.5f + 0.05f, 0.0f, 0.0f}, [] {}, false},
        {"during an event", {1.5f, 0.0f, 0.0f}, [] { g_event_lock_count[1] = 1; }, false},
        {"under a message window",
         {1.5f, 0.0f, 0.0f},
         [] { ASSERT_NE(obj_create<GoWndText>(g_pool_wndtext), nullptr); },
         false},
        {"under a dialog",
         {1.5f, 0.0f, 0.0f},
         [] { ASSERT_NE(obj_create<GoWndDialog>(g_pool_wnddialog), nullptr); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        person(c.offset, k_near_script);
        // Runs after the person is added, so the blocker exists when player_try_talk runs.
        c.before();
        EXPECT_EQ(player_try_talk(*m_hero), c.talks);
        EXPECT_EQ(started(k_near_script), c.talks);
        end_case();
    }
}

TEST_F(PlayerTalkTest, TheNearestWinsAndIsMadeKnownWithItsPushesCleared)
{
    // The far person is 1.8 straight ahead; the near one is at (1.2, 0, 0.3), about 1.24 away and
    // still within 70 degrees, so distance alone decides.
    GoActor& far = person({1.8f, 0.0f, 0.0f}, k_far_script, 101);
    GoActor& near = person({1.2f, 0.0f, 0.3f}, k_near_script, 102);
    // The near person's pushes, and the hero's push and surprise below, are set to nonzero values
    // so the checks that follow show the talk clearing them.
    near.push_velocity = D3DXVECTOR3(0.1f, 0.0f, 0.0f);
    near.timed_push_counter = 5;
    m_hero->push_velocity = D3DXVECTOR3(0.0f, 0.0f, 0.2f);
    m_hero->ai.state = ACTOR_AI_SURPRISED;
    m_hero->ai.surprised = m_hero->ai.surprise_mark = 1;
    // An empty log beforehand means any entry afterwards comes from the talk.
    ASSERT_TRUE(seam_stats_call_log().empty());

    EXPECT_TRUE(player_try_talk(*m_hero));
    EXPECT_TRUE(started(k_near_script));
    EXPECT_FALSE(started(k_far_script));
    EXPECT_EQ(near.push_velocity, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(near.timed_push_counter, 0);
    // Topics are indexed by cast, so 102 is the near person's entry and 101 the far one's.
    EXPECT_EQ(g_play_state.topics[102].known, 1);
    EXPECT_EQ(g_play_state.topics[101].known, 0);
    EXPECT_FALSE(seam_stats_call_log().empty()); // the collections were recounted
    EXPECT_EQ(m_hero->push_velocity, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ((std::vector<int>{m_hero->ai.state, m_hero->ai.surprised, m_hero->ai.surprise_mark}),
              (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(far.push_velocity, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
}

// A start that fails ends the search: the farther person is never tried.
TEST_F(PlayerTalkTest, AFailedStartEndsTheSearch)
{
    person({1.8f, 0.0f, 0.0f}, k_far_script);
    // The nearer candidate is tried first, and its start fails for lack of a script file.
    GoActor& near = person({1.2f, 0.0f, 0.0f}, k_missing_script);
    EXPECT_FALSE(player_try_talk(*m_hero));
    EXPECT_FALSE(started(k_far_script));
    // A failed start also leaves the person's topic unknown.
    EXPECT_EQ(g_play_state.topics[near.cast].known, 0);
}

TEST_F(PlayerTalkTest, AKindOneMeshWithATalkScriptAtTheRightHeightIsACandidate)
{
    struct Case {
        const char* name;
        float below_hero;
        std::int32_t kind;
        const char* script;
        bool talks;
    };
    const Case cases[] = {
        {"1.0 below", 1.0f, 1, k_near_script, true},
        {"0.3 too high", 0.7f, 1, k_near_script, false},
        {"another kind", 1.0f, 0, k_near_script, false},
        {"no talk script", 1.0f, 1, "", false},
    };
    // One platform mesh serves every case; each case moves it and rewrites its kind and script.
    GoMesh& object = platform();
    object.flags = 0; // as the tick leaves a new object before its first update
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const D3DXVECTOR3 hero = actor_position(*m_hero);
        // The mesh stands 1.0 ahead along the facing, below_hero under the hero's position; 0.7
        // below is the "0.3 too high" case.
        matrix_set_position(object.world, {hero.x + 1.0f, hero.y - c.below_hero, hero.z});
        object.kind = c.kind;
        std::snprintf(object.talk_script, sizeof object.talk_script, "%s", c.script);
        EXPECT_EQ(player_try_talk(*m_hero), c.talks);
        EXPECT_EQ(started(k_near_script), c.talks);
        end_case();
    }
}

} // namespace
