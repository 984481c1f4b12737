// The game from its start on the demo data, with the start-up's request of the logo scene still
// pending as the main loop's first frame finds it, and the road from the title into the maps.
#pragma once

#include "app/app_window.h"
#include "core/maths.h"
#include "game/g_gameover.h"
#include "game/g_play_state.h"
#include "game/g_save.h"
#include "game/g_scene.h"
#include "lib/demo_scenes.h"
#include "lib/save_writer.h"
#include "lowlv/d3d/d3d_core.h"
#include "lowlv/d3d/renderer_frame.h"
#include "lowlv/input/input_device.h"
#include "lowlv/input/input_poll.h"
#include "lowlv/input/input_state.h"
#include "object/actor/go_actor.h"
#include "object/go_script.h"
#include "object/obj_pools.h"
#include "object/wnd/go_wnddemo.h"
#include "object/wnd/go_wnddialog.h"
#include "object/wnd/go_wndtext.h"
#include "platform/dinput.h"
#include "platform/impl/d3d8_seams.h"
#include "platform/impl/dinput_seams.h"
#include "platform/impl/window_seams.h"

#include "app_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

// Headings the hero walks along (radians, x toward z).
inline constexpr float SCENE_ROAD_EAST = 0.0f, SCENE_ROAD_NORTH = std::numbers::pi_v<float> / 2,
                       SCENE_ROAD_WEST = std::numbers::pi_v<float>,
                       SCENE_ROAD_SOUTH = -std::numbers::pi_v<float> / 2;
// A pad's full throw of the stick, and its buttons as the default assignments give them.
inline constexpr LONG SCENE_ROAD_FULL_THROW = 1024;
inline constexpr int SCENE_ROAD_PAD_DECIDE = 0, SCENE_ROAD_PAD_CANCEL = 1, SCENE_ROAD_PAD_MENU = 9;

// Every slot of the first page of the user's folder holds a game in the first room.
inline void write_first_slot_page(const GameUser& user)
{
    for (int slot = 0; slot < 8; ++slot) {
        char name[SAVE_FILE_NAME_SIZE];
        save_file_name(slot, name);
        const std::vector<std::uint8_t> bytes =
            save_slot_bytes(save_play_state_image({.level = slot + 1, .scene_id = DEMO_FIRST_MAP_SCENE}), {});
        const std::filesystem::path path = user.user_folder() / name;
        std::filesystem::create_directories(path.parent_path());
        write_host_file(path, std::string(bytes.begin(), bytes.end()));
    }
}

class SceneRoadPass : public FramePass {
public:
    // Frames for a window's deaf ticks, or its highlight's travel, and some more.
    void settle()
    {
        for (int frame = 0; frame < 16; ++frame)
            run_frame(k_tick);
    }
    // A key down for one poll, then the frames settled.
    void key(BYTE code)
    {
        dinput_seam_queue_keys({code});
        dinput_seam_queue_keys({});
        settle();
    }
    // The system pointer put on a point of the 640 x 480 screen, as a hand on the mouse moves it.
    void point_at(std::int32_t x, std::int32_t y)
    {
        input_set_cursor(x, y);
        settle();
    }
    // The mouse's wheel turned by notches, up for positive ones, through the window's messages.
    void wheel(float notches)
    {
        seam_host_mouse_wheel(g_hwnd, notches);
        run_pass(k_tick); // the pass takes the window's messages
        settle();
    }
    static void queue_click(int button)
    {
        DIMOUSESTATE down{};
        down.rgbButtons[button] = 0x80;
        dinput_seam_queue_mouse(down);
        dinput_seam_queue_mouse(DIMOUSESTATE{});
    }
    void click(int button)
    {
        queue_click(button);
        settle();
    }

    // A pad there from the start, as the game finds one at start-up.
    void attach_pad()
    {
        m_pad = dinput_seam_attach_pad({});
        input_create_devices(INPUT_DEVICE_GAME_CONTROLLER, g_hwnd, {DISCL_FOREGROUND, g_input_force_table});
        ASSERT_NE(g_input_controller, nullptr);
        ASSERT_EQ(g_input_game_pad, 1);
        queue_pad(0, 0, -1);
    }
    void queue_pad(LONG x, LONG y, int button) const
    {
        DIJOYSTATE state{};
        state.lX = x;
        state.lY = y;
        for (DWORD& pov : state.rgdwPOV)
            pov = 0xFFFFFFFF;
        if (button >= 0) state.rgbButtons[button] = 0x80;
        dinput_seam_queue_pad(m_pad, state);
    }
    void queue_pad_button(int button) const
    {
        queue_pad(0, 0, button);
        queue_pad(0, 0, -1);
    }
    void pad_button(int button)
    {
        queue_pad_button(button);
        settle();
    }
    // One step of the stick, thrown and let go.
    void pad_step(LONG x, LONG y)
    {
        queue_pad(x, y, -1);
        queue_pad(0, 0, -1);
        settle();
    }

protected:
    using FramePass::FramePass;

    // The random stream the run plays. The game's start-up draws follow the start clock, as a
    // player's start does: KRO_ROAD_STREAM=n starts the clock n milliseconds later, so a script can
    // play one run on several streams; unset, the one stream of the default run. Before SetUp.
    void pick_stream()
    {
        if (const char* stream = std::getenv("KRO_ROAD_STREAM"))
            m_counter += std::atoll(stream) * k_counts_per_second / 1000;
    }

    void SetUp() override
    {
        FramePass::SetUp();
        g_scene_pending = SCENE_PENDING_CLEAR | SCENE_PENDING_ENTER;
    }
    void TearDown() override
    {
        if (m_unrasterised && g_d3d_device) d3d8_seam_set_backend_aside(*g_d3d_device, false);
        FramePass::TearDown();
    }

    // From here on the frames are handed to the device, checked and counted, but neither rasterised
    // nor cleared in memory: for a run whose player reads what the renderer is handed and the
    // camera, not the pixels. Rasterising and clearing cost most of such a run's time.
    void play_unrasterised()
    {
        d3d8_seam_set_backend_aside(*g_d3d_device, true);
        d3d8_seam_skip_memory_clears(true);
        m_unrasterised = true;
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

    // Runs frames until the title's menu takes keys (its title shown, the keys let go), at most 600.
    void run_until_title_menu_takes_keys()
    {
        for (int frame = 0; frame < 600; ++frame) {
            const GoWndDialog* shown = title_menu();
            if (shown && shown->title_shown && shown->armed) return;
            run_frame(k_tick);
        }
    }
    // Waits for the title's menu, steps its cursor down with the Down key (or the pad's stick)
    // until the row under it reads `text`, and decides there with the action key (or the pad's
    // decide button), as a player does: a row that a clear or the store's overlay adds moves no
    // caller. Fails when the menu does not come, the row is not offered or the choice is not taken
    // within `frames`.
    void choose_title_row(const char* text, bool by_pad = false, int frames = 600)
    {
        for (int frame = 0; frame < frames; ++frame) {
            const GoWndDialog* menu = title_menu();
            if (!menu || !menu->title_shown || !menu->armed) {
                run_frame(k_tick);
                continue;
            }
            ASSERT_TRUE(offers_row(*menu, text)) << "the menu has no row \"" << text << "\"";
            const bool there = std::strcmp(menu->items[menu->cursor].label, text) == 0;
            if (by_pad) {
                queue_pad(0, there ? 0 : SCENE_ROAD_FULL_THROW, there ? SCENE_ROAD_PAD_DECIDE : -1);
                queue_pad(0, 0, -1);
            } else {
                dinput_seam_queue_keys({there ? k_key_z : DIK_DOWN});
                dinput_seam_queue_keys({});
            }
            run_frame(k_tick);
            run_frame(k_tick);
            if (there) {
                // A decided menu fades out and is swept.
                ASSERT_TRUE(!pool_holds(g_pool_wnddialog, menu) || menu->decided) << text << " was not taken";
                return;
            }
        }
        FAIL() << "the title's row \"" << text << "\" was not chosen within " << frames << " frames";
    }

    // Runs frames, the hero kept whole, until it stands on the ground with no event running: at
    // least 90, so that what a scene's start sets in motion has settled.
    void wait_until_free()
    {
        for (int frame = 0; frame < 300; ++frame) {
            keep_hero_whole();
            run_frame(k_tick);
            if (frame > 90 && g_player && !script_event_running() && g_player->on_ground) return;
        }
        FAIL() << "the hero was not free";
    }

    static void keep_hero_whole()
    {
        if (g_player) g_play_state.status.hp = g_player->status.hp = g_play_state.status.max_hp;
    }

    // Frames until the message window stands fully shown with the text on its page; whether it did.
    bool message_window_shows(const char* text, int frames)
    {
        for (int frame = 0; frame < frames; ++frame) {
            run_frame(k_tick);
            for (std::int32_t i = 0; i < g_pool_wndtext.count; ++i) {
                const auto& window = *static_cast<const GoWndText*>(g_pool_wndtext.active[i]);
                if (window.alpha >= 1.0f && std::strstr(window.page, text)) return true;
            }
        }
        return false;
    }

    // The message windows on the screen read and put away with decide, one press each, as a player
    // does before the fight's first blow; frames run until none is left.
    void put_messages_away()
    {
        for (int press = 0; press < 8 && g_pool_wndtext.count > 0; ++press) {
            key(k_key_z);
            for (int frame = 0; frame < 60 && g_pool_wndtext.count > 0; ++frame)
                run_frame(k_tick);
        }
    }

    // The hero felled where it stands and the game over's "Retry" chosen once its choice shows;
    // frames run until the scene it restarts is entered.
    void fall_and_retry()
    {
        g_play_state.status.hp = g_player->status.hp = 0.0f;
        for (int frame = 0; frame < 300 && !g_game_over; ++frame)
            run_frame(k_tick);
        ASSERT_EQ(g_game_over, 1);
        settle(); // the choice fades in
        key(k_key_z);
        for (int frame = 0; frame < 400 && g_game_over; ++frame)
            run_frame(k_tick);
        ASSERT_EQ(g_game_over, 0) << "the retry entered no scene";
    }

    // Enters the scene as a scene change does, and waits for the hero to be free in it.
    void enter(std::int32_t scene_id)
    {
        ASSERT_EQ(scene_request_change(scene_id, true), 0);
        ASSERT_TRUE(run_until_scene(scene_id, 300));
        ASSERT_NO_FATAL_FAILURE(wait_until_free());
    }

    // The arrow key that walks the hero closest to the facing (radians, x toward z), by the
    // camera's heading: the keys steer by the screen.
    static BYTE key_toward(float facing)
    {
        const struct {
            BYTE key;
            float screen;
        } keys[] = {{DIK_RIGHT, 0.0f},
                    {DIK_UP, std::numbers::pi_v<float> / 2},
                    {DIK_LEFT, std::numbers::pi_v<float>},
                    {DIK_DOWN, -std::numbers::pi_v<float> / 2}};
        BYTE best = DIK_UP;
        float best_off = 10.0f;
        for (const auto& key : keys) {
            const float off = std::fabs(
                std::remainder(key.screen - g_camera_heading - facing, 2 * std::numbers::pi_v<float>));
            if (off < best_off) {
                best_off = off;
                best = key.key;
            }
        }
        return best;
    }

    // The arrow keys whose stick heading, seen from the camera's heading, lies nearest the world
    // heading: one of eight, so within 22.5 degrees of it.
    static std::vector<BYTE> keys_toward(float world_heading)
    {
        const struct {
            float angle; // as the input record gives the keys
            std::vector<BYTE> keys;
        } arrows[] = {
            {0.0f, {DIK_RIGHT}},
            {std::numbers::pi_v<float> / 4, {DIK_UP, DIK_RIGHT}},
            {std::numbers::pi_v<float> / 2, {DIK_UP}},
            {3 * std::numbers::pi_v<float> / 4, {DIK_UP, DIK_LEFT}},
            {std::numbers::pi_v<float>, {DIK_LEFT}},
            {-3 * std::numbers::pi_v<float> / 4, {DIK_DOWN, DIK_LEFT}},
            {-std::numbers::pi_v<float> / 2, {DIK_DOWN}},
            {-std::numbers::pi_v<float> / 4, {DIK_DOWN, DIK_RIGHT}},
        };
        const auto off = [&](float angle) {
            return std::fabs(math_angle_diff(angle - g_camera_heading, world_heading));
        };
        return std::min_element(std::begin(arrows), std::end(arrows),
                                [&](const auto& a, const auto& b) { return off(a.angle) < off(b.angle); })
            ->keys;
    }

    // The hero stood at the point, a unit before a doorway or a gate, walked out through it until
    // the scene is entered.
    void walk_into(const D3DXVECTOR3& from, float facing, std::int32_t scene_id)
    {
        actor_set_position(from, *g_player, facing);
        run_frame(k_tick);
        const BYTE key = key_toward(facing);
        for (int frame = 0; frame < 300 && !(g_play_state.scene_id == scene_id && g_scene_pending == 0);
             ++frame) {
            keep_hero_whole();
            dinput_seam_queue_keys({key});
            run_frame(k_tick);
        }
        dinput_seam_queue_keys({});
        ASSERT_EQ(g_play_state.scene_id, scene_id)
            << "through the way out at (" << from.x << ", " << from.z << ")";
    }
    // As walk_into, then waits for the hero to be free in the scene.
    void walk_through(const D3DXVECTOR3& from, float facing, std::int32_t scene_id)
    {
        ASSERT_NO_FATAL_FAILURE(walk_into(from, facing, scene_id));
        ASSERT_NO_FATAL_FAILURE(wait_until_free());
    }

    // From the start to the first map through the title's "New Game" and "Normal".
    void enter_first_map()
    {
        ASSERT_TRUE(run_until_scene(DEMO_TITLE_SCENE, 3));
        ASSERT_NO_FATAL_FAILURE(choose_title_row("New Game"));
        ASSERT_NO_FATAL_FAILURE(choose_title_row("Normal"));
        ASSERT_TRUE(run_until_scene(DEMO_FIRST_MAP_SCENE, 300));
    }

    // The title's open menu: the dialog that has not been decided yet.
    static const GoWndDialog* title_menu()
    {
        for (std::int32_t i = 0; i < g_pool_wnddialog.count; ++i) {
            const auto* dialog =
                static_cast<const GoWndDialog*>(static_cast<const GoBase*>(g_pool_wnddialog.active[i]));
            if (!dialog->decided) return dialog;
        }
        return nullptr;
    }

private:
    static bool offers_row(const GoWndDialog& menu, const char* text)
    {
        for (std::int32_t row = 1; row < menu.count; ++row)
            if (std::strcmp(menu.items[row].label, text) == 0) return true;
        return false;
    }
    static bool pool_holds(const MemPoolDesc& pool, const GoBase* object)
    {
        for (std::int32_t i = 0; i < pool.count; ++i)
            if (pool.active[i] == object) return true;
        return false;
    }

    int m_pad = -1;
    bool m_unrasterised = false;
};
