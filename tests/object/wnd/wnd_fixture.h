// Windows on the game tick's device, with the game font made from the synthetic font (single-byte
// glyphs advance 10 pixels, lines are 20 high), the sound table holding the windows' sounds 0, 1,
// 3 and 12 over the loopback audio device, scene 0's folder holding the event scripts that
// choices start (each yields for ever), the frame clock fixed and the input clear.
#pragma once

#include "core/timer.h"
#include "demo_files.h"
#include "doubles/work_block_scope.h"
#include "game/g_image_table.h"
#include "game/g_pointer.h"
#include "game/g_scn_data.h"
#include "game/g_sound.h"
#include "game/game_font_fixture.h"
#include "game/input_records.h"
#include "game/sound_fixture.h"
#include "game/tick_fixture.h"
#include "lib/archive_writer.h"
#include "lib/packed_writer.h"
#include "lib/script_assembler.h"
#include "lib/sound_table_writer.h"
#include "lib/table_writer.h"
#include "lib/wav_writer.h"
#include "lowlv/audio/audio_fixture.h"
#include "object/go_script.h"
#include "object/wnd/go_wnddialog.h"
#include "platform/impl/d3d8_seams.h"
#include "platform/impl/gdi_font_seams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

constexpr DWORD WND_TEST_NOW_MS = 1'000'000;
constexpr std::int32_t WND_SOUND_DECIDE = 0;
constexpr std::int32_t WND_SOUND_CANCEL = 1;
constexpr std::int32_t WND_SOUND_CURSOR = 3;
constexpr std::int32_t WND_SOUND_TYPEWRITER = 12;
constexpr const char* WND_TEST_SCENE = "s_00\\s_0000\\";
constexpr const char* WND_TEST_SCRIPTS[] = {"ev_two", "ev_back"};

// Writes and mounts the renderer's shaders, the windows' sounds (and a suite's more) and a
// suite's own files as the archive in `folder`.
inline void wnd_mount_archive(std::unique_ptr<TempFolder>& folder, std::vector<ArchiveSource> files,
                              std::initializer_list<std::uint32_t> more_sounds = {})
{
    folder = std::make_unique<TempFolder>();
    for (ArchiveSource& shader : cached_demo_shader_files())
        files.push_back(std::move(shader));
    const WavFormat mono{1, 22050, 16};
    SoundTableWriter table;
    for (std::uint32_t id : {WND_SOUND_DECIDE, WND_SOUND_CANCEL, WND_SOUND_CURSOR, WND_SOUND_TYPEWRITER})
        table.Effect({.id = id, .name = "tick"});
    for (std::uint32_t id : more_sounds)
        table.Effect({.id = id, .name = "tick"});
    files.push_back({SOUND_EFFECT_TABLE_PATH, table.Bytes()});
    files.push_back({"data\\wave\\effect\\tick.wav", wav_build_pcm(mono, wav_tone(mono, 220, 440.0))});
    const SceneListRecord scenes[] = {{.path = WND_TEST_SCENE}};
    files.push_back({SCN_SCENE_LIST_PATH, packed_build(scene_list_build(scenes))});
    const std::vector<std::uint8_t> script =
        packed_build(sasm_assemble_or_throw("action 0\nloop: call FUNCID_YIELD\nSCRIPT_OP_JUMP @loop\n"));
    for (const char* name : WND_TEST_SCRIPTS)
        files.push_back({std::string("data\\map\\") + WND_TEST_SCENE + name + ".xso.z", script});
    ASSERT_TRUE(archive_write_set(folder->path(), files, {}));
    vfs::Startup((folder->windows() + "\\").c_str());
}

// Plain 16 x 16 textures standing in for image-table entries while a test draws windows.
class WndImages {
public:
    void Make(std::initializer_list<int> images)
    {
        for (int image : images) {
            ASSERT_EQ(
                g_d3d_device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_images[image]),
                D3D_OK);
            g_texture_handles[image] = m_images[image];
        }
    }
    void Release()
    {
        for (int image = 0; image < IMAGE_TABLE_SIZE; ++image) {
            if (!m_images[image]) continue;
            g_texture_handles[image] = nullptr;
            m_images[image]->Release();
            m_images[image] = nullptr;
        }
    }
    IDirect3DTexture8* operator[](int image) const { return m_images[image]; }

private:
    IDirect3DTexture8* m_images[IMAGE_TABLE_SIZE] = {};
};

// The draws of one window's draw callback alone.
inline const std::vector<D3D8DrawRecord>& wnd_draws(void (*draw)(RenderQueueItem*, void*), void* window)
{
    d3d8_seam_log_draws(false);
    d3d8_seam_log_draws(true);
    EXPECT_EQ(g_d3d_device->BeginScene(), D3D_OK);
    draw(nullptr, window);
    g_d3d_device->EndScene();
    return d3d8_seam_draws();
}

class WndTest : public TickTest {
protected:
    static void SetUpTestSuite() { wnd_mount_archive(s_folder, {}); }

    void SetUp() override
    {
        seam_font_use_synthetic(true);
        TickTest::SetUp();
        script_install_commands(); // for the scripts that choices start
        seam_set_clock([] { return WND_TEST_NOW_MS; });
        timer_frame();
        game_font_start();
        if (HasFatalFailure()) return;
        sound_effects_start(m_saved_play_effect);
        m_work_block.emplace(m_block);
        scn_data_load_scene_list();
        g_input_ring = {};
        g_pointer_in_use = g_pointer_moved = 0;
        g_last_dialog_label[0] = '\0';
        g_draw_frame = 0;
    }

    void TearDown() override
    {
        obj_destroy_all();
        m_work_block.reset();
        scn_data_free();
        sound_effects_stop(m_saved_play_effect);
        game_font_stop();
        g_input_ring = {};
        g_pointer_in_use = g_pointer_moved = 0;
        TickTest::TearDown();
        seam_font_use_synthetic(false);
    }

    // The sounds played since the last call, in order; the audio thread then takes them.
    static std::vector<std::int32_t> sounds()
    {
        std::vector<std::int32_t> played;
        for (const AudioCommand& command : posted_commands()) {
            EXPECT_EQ(command.type, AUDIO_CMD_PLAY);
            EXPECT_EQ(command.param2, 1024);
            played.push_back(static_cast<std::int32_t>(command.target));
        }
        dsound_seam_advance_ms(AUDIO_THREAD_PERIOD_MS);
        audio_thread_pass();
        return played;
    }

    std::uint8_t m_saved_play_effect = 0;

private:
    std::vector<std::uint8_t> m_block = std::vector<std::uint8_t>(1 << 20); // the unpacking's
    std::optional<WorkBlockScope> m_work_block;
};
