// The demo played through its menus with the platform's devices: the save point's save screen
// writes a slot, and the camp menu's "Load" brings it back.
#include "game/g_fade.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_save.h"
#include "game/g_settings.h"
#include "object/actor/go_actor.h"
#include "object/go_script.h"
#include "object/obj_pools.h"
#include "object/wnd/go_wndmain2.h"
#include "object/object_fixture.h"
#include "object/xx/go_xx.h"
#include "platform/dinput.h"
#include "platform/impl/dinput_seams.h"

#include "scene_road_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int k_settle_frames = 16; // the deaf ticks, or the highlight's travel, and some more
constexpr float k_save_point_stand_height = 1.0f;

class DemoMenus : public SceneRoadPass {
protected:
    // Into the first map, its opening event over and the hero free.
    void enter_free_map()
    {
        ASSERT_NO_FATAL_FAILURE(enter_first_map());
        for (int frame = 0; frame < 600 && script_event_running(); ++frame)
            run_frame(k_tick);
        ASSERT_FALSE(script_event_running());
    }
    // The hero on the room's save point at the height its visit rule takes for standing on it
    // (1.0 above the point), until its visit flag is up.
    void stand_on_save_point()
    {
        const std::vector<GoXx*> points = xx_objects_of(GOXX_SAVE_POINT);
        ASSERT_EQ(points.size(), 1u);
        const GoXx& point = *points[0];
        ASSERT_NE(g_player, nullptr);
        m_save_point = D3DXVECTOR3(point.world._41, point.world._42 + k_save_point_stand_height, point.world._43);
        for (int frame = 0; frame < 60 && g_play_state.game_flags[GF_ON_SAVE_POINT] == 0; ++frame) {
            actor_set_position(m_save_point, *g_player, 0.0f);
            g_player->world._41 = m_save_point.x; // as the point reads it before the hero moves
            g_player->world._42 = m_save_point.y;
            g_player->world._43 = m_save_point.z;
            run_frame(k_tick);
        }
        ASSERT_EQ(g_play_state.game_flags[GF_ON_SAVE_POINT], 1);
    }
    // The hero a few steps off the save point.
    void step_off_save_point()
    {
        actor_set_position(m_save_point + D3DXVECTOR3(3.0f, 0.0f, 0.0f), *g_player, 0.0f);
        run_frame(k_tick);
    }
    // Frames until the load's fade has entered the slot's scene; the hero stands where it saved.
    void expect_loaded_at_save_point(std::int32_t scene)
    {
        for (int frame = 0; frame < 300 && g_fade.pending_scene != 0; ++frame)
            run_frame(k_tick);
        ASSERT_TRUE(run_until_scene(scene, 300));
        ASSERT_NE(g_player, nullptr);
        const D3DXVECTOR3 off = actor_position(*g_player) - m_save_point;
        EXPECT_LT(off.x * off.x + off.z * off.z, 1.0f) << "where the slot was saved";
    }
    // The key down for one poll and up again, then frames for the menu to take it and settle.
    void key(BYTE code)
    {
        dinput_seam_queue_keys({code});
        dinput_seam_queue_keys({});
        for (int frame = 0; frame < k_settle_frames; ++frame)
            run_frame(k_tick);
    }
    static const GoWndMain2* menu()
    {
        return g_pool_wndmain2.count ? static_cast<const GoWndMain2*>(g_pool_wndmain2.active[0]) : nullptr;
    }
    static std::int32_t slot_level(const char* name)
    {
        SaveSummary summary;
        return save_read_header(name, summary) == 1 ? summary.level : -1;
    }

    D3DXVECTOR3 m_save_point{};
};

// By keyboard: decide on the save point opens the save screen, Down and decide write slot 1, Esc
// closes it; Esc opens the camp menu, Right, Right and decide open "Load" on slot 1, decide asks,
// Left to "yes" and decide load it: the room is entered again from the slot.
TEST_F(DemoMenus, TheKeyboardSavesAtTheSavePointAndLoadsFromTheCampMenu)
{
    ASSERT_NO_FATAL_FAILURE(enter_free_map());
    g_play_state.status.level = 23;
    ASSERT_NO_FATAL_FAILURE(stand_on_save_point());

    key(k_key_z);
    ASSERT_NE(menu(), nullptr) << "the save point's script opens the save screen";
    EXPECT_EQ(menu()->mode, MAIN2_MODE_SAVE);
    key(DIK_DOWN);
    key(k_key_z);
    EXPECT_EQ(slot_level("kro_01.nacci"), 23);
    EXPECT_EQ(g_save_file_no, 1);
    key(DIK_ESCAPE);
    ASSERT_EQ(menu(), nullptr);

    g_play_state.status.level = 5;
    step_off_save_point();
    key(DIK_ESCAPE);
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(menu()->mode, MAIN2_MODE_CAMP);
    key(DIK_RIGHT);
    key(DIK_RIGHT);
    key(k_key_z);
    EXPECT_EQ(menu()->page, 6) << "Load";
    key(k_key_z);
    EXPECT_EQ(menu()->page, 7) << "the slot the save wrote is chosen";
    key(DIK_LEFT);
    key(k_key_z);
    EXPECT_STREQ(g_fade.arrival.tag, "load");
    EXPECT_EQ(menu(), nullptr) << "the press that loaded reaches no save point's script";
    ASSERT_NO_FATAL_FAILURE(expect_loaded_at_save_point(DEMO_FIRST_MAP_SCENE));
    EXPECT_EQ(g_play_state.status.level, 23);
}

} // namespace
