// What the running game shows: the live objects of a pool, its effects and sounds, and patches of
// the presented frame read back around world points, compared with and without what a test draws
// there.
#pragma once

#include "app_fixture.h"
#include "core/mempool.h"
#include "game/g_sound.h"
#include "gfx/go_effect.h"
#include "lib/map_writer.h"
#include "lowlv/audio/audio_sound.h"
#include "lowlv/d3d/d3d_core.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/go_base.h"
#include "object/obj_pools.h"
#include "platform/impl/d3d8_gl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

template <typename T> inline std::vector<T*> live_objects(const MemPool<T>& pool)
{
    std::vector<T*> objects;
    for (std::int32_t i = 0; i < pool.count; ++i) {
        auto* object = static_cast<T*>(pool.active[i]);
        if (!(object->flags & GO_FLAG_DEAD)) objects.push_back(object);
    }
    return objects;
}

// An effect of the id stands with particles of its own.
inline bool effect_shows(std::int32_t id)
{
    const std::vector<GoEffect*> effects = live_objects(g_pool_effect);
    return std::any_of(effects.begin(), effects.end(), [id](const GoEffect* effect) {
        return effect->effect_id == id && effect->live_particles > 0;
    });
}

// Whether the sound has been asked to play: with effects on, its first play loads it, or marks it
// as failed where the process has no sound device.
inline bool sound_played(std::int32_t id)
{
    return (g_sound_table[id].flags & (SOUND_GROUP_LOADED | SOUND_GROUP_FAILED)) != 0;
}

// A patch of the presented frame around the screen point of a world position.
struct Patch {
    const char* what;
    MapVec at;
    std::vector<DWORD> pixels{};
};

inline constexpr int k_patch_half = 28;
inline constexpr int k_patch_step = 4;

inline void read_patch(Patch& patch)
{
    RECT client{};
    ASSERT_TRUE(GetClientRect(g_hwnd, &client));
    const D3DXVECTOR3 world(patch.at[0], patch.at[1], patch.at[2]);
    D3DXVECTOR3 screen;
    D3DXVec3TransformCoord(&screen, &world, &g_camera_state.screen);
    // Off the window every pixel reads as nothing, and two such patches never differ.
    ASSERT_TRUE(screen.x - k_patch_half >= 0 && screen.x + k_patch_half < client.right &&
                screen.y - k_patch_half >= 0 && screen.y + k_patch_half < client.bottom && screen.z < 1.0f)
        << patch.what << " lies off the window, at " << screen.x << ", " << screen.y;
    patch.pixels.clear();
    for (int dy = -k_patch_half; dy <= k_patch_half; dy += k_patch_step)
        for (int dx = -k_patch_half; dx <= k_patch_half; dx += k_patch_step) {
            // The window's rows count from its bottom.
            const int x = static_cast<int>(screen.x) + dx;
            const int y = client.bottom - 1 - (static_cast<int>(screen.y) + dy);
            patch.pixels.push_back(d3d8_gl_seam_window_pixel(*g_d3d_device, x, y).value_or(0));
        }
}

inline int channel(DWORD pixel, int shift)
{
    return static_cast<int>(pixel >> shift & 0xFF);
}

struct PatchChange {
    int changed = 0;  // pixels that differ by more than a step of any channel
    int red_gain = 0; // summed over the patch
    int blue_gain = 0;
};

inline PatchChange change_between(const Patch& with, const Patch& without)
{
    PatchChange change;
    for (std::size_t i = 0; i < with.pixels.size(); ++i) {
        const DWORD a = with.pixels[i], b = without.pixels[i];
        int largest = 0;
        for (int shift : {0, 8, 16})
            largest = std::max(largest, std::abs(channel(a, shift) - channel(b, shift)));
        change.changed += largest > 24;
        change.red_gain += channel(a, 16) - channel(b, 16);
        change.blue_gain += channel(a, 0) - channel(b, 0);
    }
    return change;
}
