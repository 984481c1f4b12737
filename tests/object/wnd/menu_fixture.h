// The camp menu on the game tick: the test scenes and the demo's tables, sprites, sounds (the menus'
// 0-3 among them) and camp-menu images from the image writer, the game font, a user folder of the
// test's own for the save slots, and every panel in its first state. Whole ticks are stepped with
// the input record the test gives.
#pragma once

#include "core/userdir.h"
#include "demo_files.h"
#include "game/g_pointer.h"
#include "game/g_rules.h"
#include "game/g_save.h"
#include "game/g_settings.h"
#include "game/game_font_fixture.h"
#include "game/input_records.h"
#include "game/scene_fixture.h"
#include "game/sound_fixture.h"
#include "lib/demo_sprites.h"
#include "lib/save_writer.h"
#include "lib/wav_writer.h"
#include "lowlv/input/input_state.h"
#include "object/obj_manager.h"
#include "object/obj_pools.h"
#include "object/wnd/go_wndmain2.h"
#include "object/wnd/go_wndshop2.h"
#include "object/wnd/wnd_local.h"
#include "platform/impl/gdi_font_seams.h"
#include "platform/impl/host_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// A slot of a game in progress, as the game writes it.
inline std::vector<std::uint8_t> menu_slot_bytes(const SaveSlotDescription& game, const std::string& location,
                                                 std::uint32_t version = 1)
{
    return save_slot_bytes(save_play_state_image(game), {.location = location}, {}, version);
}

class MenuTest : public SceneTest {
protected:
    void SetUp() override
    {
        seam_font_use_synthetic(true);
        SceneTest::SetUp();
        if (HasFatalFailure()) return;
        game_font_start();
        mount_menus();
        sound_effects_start(m_saved_play_effect);
        m_saved_profile_here = g_user_profile_here;
        g_user_profile_here = 1;
        m_saved_file_no = g_save_file_no;
        g_save_file_no = 0;
        menu_static_init();
        input_current_record() = {};
        g_pointer_in_use = g_pointer_moved = 0;
    }
    void TearDown() override
    {
        obj_destroy_all();
        input_current_record() = {};
        g_pointer_in_use = g_pointer_moved = 0;
        g_save_file_no = m_saved_file_no;
        g_user_profile_here = m_saved_profile_here;
        sound_effects_stop(m_saved_play_effect);
        game_font_stop();
        SceneTest::TearDown();
        seam_font_use_synthetic(false);
    }

    // The scenes the menu's tests run among.
    virtual SceneSet menu_scene_set() const { return scene_test_set(); }

    // The demo's data with the test scenes and the menus' sounds, without the files named.
    void mount_menus(const std::vector<std::string>& left_out = {})
    {
        std::vector<ArchiveSource> sounds = cached_demo_sound_files();
        const WavFormat mono{1, 22050, 16};
        sounds.push_back({"data\\wave\\effect\\demo.wav", wav_build_pcm(mono, wav_tone(mono, 2205, 440.0))});
        mount(menu_scene_set(), std::move(sounds), left_out);
    }

    // The slot file in the user folder.
    std::filesystem::path slot_path(int slot) const
    {
        char name[SAVE_FILE_NAME_SIZE];
        save_file_name(slot, name);
        return m_work.path() / host_path_from_windows(sys_user_file_path(name));
    }
    void put_slot(int slot, const std::vector<std::uint8_t>& bytes) const
    {
        std::filesystem::create_directories(slot_path(slot).parent_path());
        write_host_file(slot_path(slot), std::string(bytes.begin(), bytes.end()));
    }
    std::string slot_text(int slot) const
    {
        return std::filesystem::exists(slot_path(slot)) ? read_host_file(slot_path(slot)) : std::string();
    }

    GoWndMain2& open(std::int32_t mode)
    {
        GoWndMain2* menu = obj_create<GoWndMain2>(g_pool_wndmain2);
        EXPECT_NE(menu, nullptr);
        load_or_free(*menu, [&] { menu->Open(mode); });
        return *menu;
    }
    // The camp menu on the command's page, chosen on the bar, the highlight at rest.
    GoWndMain2& open_on_command(std::int32_t command)
    {
        g_menu_last_cmd = command;
        GoWndMain2& window = open(MAIN2_MODE_CAMP);
        settle();
        press(INPUT_DECIDE);
        settle();
        return window;
    }
    // The slot list of the mode at rest: the camp menu's through its "Load".
    GoWndMain2& open_slot_list(std::int32_t mode)
    {
        if (mode == MAIN2_MODE_CAMP) return open_on_command(MENU_CMD_LOAD);
        GoWndMain2& window = open(mode);
        settle();
        return window;
    }
    // The shop of the kind as an event script opens it.
    GoWndShop2& open_shop(std::int32_t kind)
    {
        GoWndShop2* shop = obj_create<GoWndShop2>(g_pool_wndshop2);
        EXPECT_NE(shop, nullptr);
        load_or_free(*shop, [&] { shop->Open(kind); });
        g_menu_open |= MENU_OPEN_SHOP;
        return *shop;
    }
    void close_shop()
    {
        obj_destroy_all();
        g_menu_open = 0;
    }
    static GoWndMain2* menu()
    {
        return g_pool_wndmain2.count ? static_cast<GoWndMain2*>(g_pool_wndmain2.active[0]) : nullptr;
    }

    // One whole tick with the record as the poll left it.
    void tick(const InputRecord& record = {})
    {
        input_current_record() = record;
        step();
        input_current_record() = {};
    }
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            tick();
    }
    // Ticks without input until the highlight rests and the panels hear input again.
    void settle()
    {
        for (int i = 0; i < 40; ++i)
            tick();
    }
    void press(std::uint32_t button) { tick(keys(button, button)); }
    void step_x(std::int32_t step)
    {
        InputRecord record{};
        record.step_x = step;
        tick(record);
    }
    void step_y(std::int32_t step) { tick(keys(0, 0, step)); }
    // The pointer moved onto the point (plus the hot-spot offset), with the buttons pressed.
    void point(std::int32_t x, std::int32_t y, std::uint32_t pressed = 0)
    {
        g_pointer_moved = 1;
        tick(pointer_at(x + MENU_POINTER_OFFSET, y + MENU_POINTER_OFFSET, pressed));
        g_pointer_moved = 0;
    }

    // Where the menu put the system pointer during the last tick: input_set_cursor writes both
    // records, and the tick gives the current one back as the poll left it, so the other shows it.
    static InputRecord& pointer_record() { return g_input_ring.records[g_input_ring.current ^ 1]; }
    // A tick, then the sweep of the windows that died in it.
    void tick_and_sweep()
    {
        tick();
        obj_sweep_dead();
    }

    // The sounds played since the last call, in order (the audio thread is stopped, so every
    // command posted stays in the table).
    std::vector<std::int32_t> sounds()
    {
        std::vector<std::int32_t> played;
        for (const AudioCommand& command : posted_commands())
            if (command.type == AUDIO_CMD_PLAY) played.push_back(static_cast<std::int32_t>(command.target));
        const auto seen = static_cast<std::ptrdiff_t>(std::min(m_sounds_seen, played.size()));
        m_sounds_seen = played.size();
        return {played.begin() + seen, played.end()};
    }

    std::size_t m_sounds_seen = 0;
    std::uint8_t m_saved_play_effect = 0;
    std::uint8_t m_saved_profile_here = 0;
    std::uint8_t m_saved_file_no = 0;
};
