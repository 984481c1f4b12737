// The game from its start on the demo data, with the start-up's request of the logo scene still
// pending as the main loop's first frame finds it, and the road from the title into the maps.
#pragma once

#include "game/g_play_state.h"
#include "game/g_scene.h"
#include "lib/demo_scenes.h"
#include "object/obj_pools.h"
#include "object/wnd/go_wnddemo.h"
#include "object/wnd/go_wnddialog.h"
#include "platform/impl/dinput_seams.h"

#include "app_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

class SceneRoadPass : public FramePass {
protected:
    void SetUp() override
    {
        FramePass::SetUp();
        g_scene_pending = SCENE_PENDING_CLEAR | SCENE_PENDING_ENTER;
    }

    // Runs frames of one tick each until the scene is entered; false when it is not within
    // `frames`.
    bool run_until_scene(std::int32_t scene_id, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            run_frame(k_tick);
            if (g_play_state.scene_id == scene_id && g_scene_pending == 0) return true;
        }
        return false;
    }

    // Frames of one tick each until the map asks for another scene, at most `frames`, turning an
    // event's pages with the action key every eighth frame; `seen` looks after each frame.
    template <typename Seen> void run_until_scene_request(int frames, Seen seen)
    {
        for (int frame = 0; frame < frames && g_play_state.requested_scene_id == 0; ++frame) {
            if (frame % 8 == 7) {
                dinput_seam_queue_keys({k_key_z});
                dinput_seam_queue_keys({});
            }
            run_frame(k_tick);
            seen(frame);
        }
    }

    // Picks a row of the title's menu by its text, as a player does: once the menu is open, Down
    // until the cursor is on the row, then the action key.
    void choose_title_row(const char* text)
    {
        constexpr int k_frames_per_key = 8;
        const auto run_frames = [this](int frames) {
            for (int frame = 0; frame < frames; ++frame)
                run_frame(k_tick);
        };
        for (int frame = 0; frame < 300 && g_pool_wnddialog.count == 0; ++frame)
            run_frame(k_tick);
        ASSERT_EQ(g_pool_wnddialog.count, 1) << "the title's menu";
        auto& menu = *static_cast<GoWndDialog*>(g_pool_wnddialog.active[0]);
        std::int32_t row = 1;
        while (row < menu.count && std::strcmp(menu.items[row].label, text) != 0)
            ++row;
        ASSERT_LT(row, menu.count) << text;
        for (std::int32_t step = 0; step < menu.count && menu.cursor != row; ++step) {
            dinput_seam_queue_keys({DIK_DOWN});
            dinput_seam_queue_keys({});
            run_frames(k_frames_per_key);
        }
        ASSERT_EQ(menu.cursor, row) << text;
        dinput_seam_queue_keys({k_key_z});
        dinput_seam_queue_keys({});
        run_frames(k_frames_per_key);
    }

    // From the start to the first map, as the title's "Normal" entry leads there.
    void enter_first_map()
    {
        ASSERT_TRUE(run_until_scene(DEMO_TITLE_SCENE, 3));
        title_start_game();
        ASSERT_TRUE(run_until_scene(DEMO_FIRST_MAP_SCENE, 300));
    }
};
