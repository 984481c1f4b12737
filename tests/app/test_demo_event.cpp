#include "game/g_play_state.h"
#include "game/g_scene.h"
#include "game/g_settings.h"
#include "lib/demo_effects.h"
#include "lib/demo_game_data.h"
#include "object/object_fixture.h"
#include "object/wnd/go_wndmain2.h"
#include "object/xx/go_xx.h"

#include "scene_road_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr float k_talk_distance = 1.2f;
constexpr float k_facing_west = 3.14159265f;
constexpr std::int32_t k_page_browser_tabs = 18, k_page_gallery = 22;
constexpr int k_browser_command = 4; // the bar's fifth icon; the bar opens on the first
constexpr int k_gallery_tab = 2;

// What the elder's event showed on its way, as the pools held it frame by frame.
struct EventSeen {
    bool greeting_page = false; // the elder's name over its words, with its face
    bool answer_page = false;   // the hero's name over the answer
    bool choice = false;        // the title and two entries
    bool message_box = false;
    bool picture = false;
    bool popup = false;
    bool emotion = false;
    bool effect_on_elder = false;
    bool light = false;
};

// The first map's event on the running game: the hero talks to the elder with the action key,
// and presses it now and then to turn the pages, take the first choice and close the message box.
class DemoEvent : public SceneRoadPass {
protected:
    static bool page_holds(const GoWndText& window, const char* name, const char* words)
    {
        return std::strstr(window.page, name) != nullptr && std::strstr(window.page, words) != nullptr;
    }

    static void look(EventSeen& seen)
    {
        for (GoBase* object : pool_objects(g_pool_wndtext)) {
            const auto& window = *static_cast<GoWndText*>(object);
            seen.greeting_page |=
                page_holds(window, DEMO_SPEAKER_NAME, "forest road") && window.face_set == 2;
            seen.answer_page |= page_holds(window, g_player_given_name, "listens") && window.face_set == -1;
        }
        for (GoBase* object : pool_objects(g_pool_wnddialog)) {
            const auto& dialog = *static_cast<GoWndDialog*>(object);
            seen.message_box |= dialog.message_box != 0;
            seen.choice |= dialog.message_box == 0 && dialog.count == 3;
        }
        for (GoBase* object : pool_objects(g_pool_xx)) {
            seen.picture |= object->role == GOXX_PICTURE;
            seen.light |= object->role == GOXX_POINT_LIGHT;
        }
        for (GoBase* object : pool_objects(g_pool_effect)) {
            const auto& effect = *static_cast<GoEffect*>(object);
            seen.effect_on_elder |= effect.effect_id == DEMO_EFFECT_RING && effect.owner.get() != nullptr;
        }
        seen.popup |= !pool_objects(g_pool_popup).empty();
        seen.emotion |= !pool_objects(g_pool_emotion).empty();
    }

    // Presses and releases the action key.
    static void press_action()
    {
        dinput_seam_queue_keys({k_key_z});
        dinput_seam_queue_keys({});
    }

    // The hero steps before the elder, facing it, and talks with the action key, pressing it now
    // and then until the event has run to its end.
    void talk_with_the_elder(EventSeen& seen)
    {
        const GoActor* elder = scene_find_actor(DEMO_SPEAKER_CAST);
        ASSERT_NE(elder, nullptr) << "the start script places the elder";
        GoActor& hero = *g_player;
        const D3DXVECTOR3 before_elder = actor_position(*elder) + D3DXVECTOR3(k_talk_distance, 0.0f, 0.0f);
        actor_set_position(D3DXVECTOR3(before_elder.x, actor_position(hero).y, before_elder.z), hero,
                           k_facing_west);
        hero.attack_facing = k_facing_west;
        bool started = false, ended = false;
        for (int frame = 0; frame < 3000 && !ended; ++frame) {
            if (frame % 8 == 7) press_action();
            run_frame(k_tick);
            look(seen);
            const bool running = script_find_running("talk") != nullptr;
            started |= running;
            ended = started && !running;
        }
        ASSERT_TRUE(ended) << "the event ran to its end";
    }
};

TEST_F(DemoEvent, TheElderSpeaksAsksGivesShowsLightsAndBlesses)
{
    ASSERT_NO_FATAL_FAILURE(enter_first_map());
    const GoActor* elder = scene_find_actor(DEMO_SPEAKER_CAST);
    ASSERT_NE(elder, nullptr) << "the start script places the elder";
    EXPECT_EQ(elder->cast, DEMO_SPEAKER_CAST);
    for (int frame = 0; frame < 120; ++frame)
        run_frame(k_tick);
    EXPECT_EQ(script_find_running("talk"), nullptr) << "the elder waits to be talked to";

    g_play_state.status.mp = 1.0f;
    g_play_state.boost_gauge = 0.0f;
    EventSeen seen;
    ASSERT_NO_FATAL_FAILURE(talk_with_the_elder(seen));
    EXPECT_EQ(g_play_state.topics[DEMO_SPEAKER_CAST].known, 1) << "the elder was talked to";
    EXPECT_TRUE(seen.greeting_page);
    EXPECT_TRUE(seen.answer_page);
    EXPECT_TRUE(seen.choice);
    EXPECT_TRUE(seen.message_box);
    EXPECT_TRUE(seen.picture);
    EXPECT_TRUE(seen.popup);
    EXPECT_TRUE(seen.emotion);
    EXPECT_TRUE(seen.effect_on_elder);
    EXPECT_TRUE(seen.light);
    EXPECT_EQ(play_flag(DEMO_CHOICE_FLAG), 1) << "the first entry, the cursor's start";
    // The herb's icon over the pillar sinks for 12 ticks after the event, counted as a drop in flight.
    for (int frame = 0; frame < 13; ++frame)
        run_frame(k_tick);
    for (std::int32_t count : g_event_lock_count)
        EXPECT_EQ(count, 0) << "the event's lock is released";
    EXPECT_EQ(g_play_state.boost_gauge, 30000.0f) << "the blessing";
    EXPECT_EQ(g_play_state.status.mp, g_play_state.status.max_mp);
    EXPECT_EQ(g_goxx_live_count[GOXX_EVENT_TASK], 0) << "both blessing tasks are swept";

    // The event's last window went with it, so the keys reach the hero again.
    GoActor& hero = *g_player;
    const D3DXVECTOR3 after_event = actor_position(hero);
    dinput_seam_queue_keys({DIK_UP});
    for (int frame = 0; frame < 30; ++frame)
        run_frame(k_tick);
    dinput_seam_queue_keys({});
    const D3DXVECTOR3 walked = actor_position(hero) - after_event;
    EXPECT_GT(D3DXVec3Length(&walked), 0.3f) << "the hero walks after the event";
}

// The elder's talk unlocks the gallery's fourth picture: the camp menu's gallery, which opens on
// its first picture, then shows it (Right to its tab, then Z), while the fifth stays locked and
// shows nothing.
TEST_F(DemoEvent, TheElderUnlocksAGalleryPicture)
{
    ASSERT_NO_FATAL_FAILURE(enter_first_map());
    for (int frame = 0; frame < 120; ++frame)
        run_frame(k_tick);
    const std::uint8_t(&gallery)[PLAY_GALLERY_COUNT] = g_play_state.gallery;
    EXPECT_EQ(gallery[DEMO_ELDER_GALLERY_PICTURE], 0);
    EventSeen seen;
    ASSERT_NO_FATAL_FAILURE(talk_with_the_elder(seen));
    EXPECT_EQ(gallery[DEMO_ELDER_GALLERY_PICTURE], 1);
    EXPECT_EQ(gallery[DEMO_ELDER_GALLERY_PICTURE + 1], 0);
    settle(); // the event's lock goes with the herb's icon

    key(DIK_ESCAPE);
    const GoWndMain2* menu =
        g_pool_wndmain2.count ? static_cast<GoWndMain2*>(g_pool_wndmain2.active[0]) : nullptr;
    ASSERT_NE(menu, nullptr) << "the camp menu opens after the talk";
    for (int step = 0; step < k_browser_command; ++step)
        key(DIK_RIGHT);
    key(k_key_z);
    ASSERT_EQ(menu->page, k_page_browser_tabs);
    for (int step = 0; step < k_gallery_tab; ++step)
        key(DIK_DOWN);
    key(k_key_z);
    ASSERT_EQ(menu->page, k_page_gallery);
    EXPECT_EQ(menu_gallery_shown(), 0);
    EXPECT_NE(menu_gallery_texture(), nullptr) << "the first picture shows on opening";

    for (const std::int32_t picture : {DEMO_ELDER_GALLERY_PICTURE, DEMO_ELDER_GALLERY_PICTURE + 1}) {
        SCOPED_TRACE(picture);
        for (int step = 0; step < PLAY_GALLERY_COUNT && menu_gallery_cursor() != picture; ++step)
            key(DIK_RIGHT);
        ASSERT_EQ(menu_gallery_cursor(), picture);
        key(k_key_z);
        EXPECT_EQ(menu_gallery_shown(), picture);
        EXPECT_EQ(menu_gallery_texture() != nullptr, picture == DEMO_ELDER_GALLERY_PICTURE);
    }
}

} // namespace
