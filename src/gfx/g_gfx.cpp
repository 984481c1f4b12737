/*
 * Connects game state to the renderer. Two hooks upload camera constants around the triangle
 * batches, and the sword-trail curves are loaded once. On device restore each triangle batch first
 * gets its image-table texture. Then, only while the object pools exist, the bosses' and mirror
 * floors' render textures are rebuilt, and each successful mirror floor points the render-texture
 * batch at its target. Releasing a render texture first hands any batch using it back its table
 * image, so no batch keeps a dead pointer.
 */
#include "gfx/g_gfx.h"

#include "core/errors.h"
#include "game/g_image_table.h"
#include "game/g_status_block.h"
#include "lowlv/d3d/d3d_state.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/boss/go_boss.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"
#include "scenegraph/render_target.h"
#include "scenegraph/renderer.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

void gfx_set_common_vs_constants()
{
    renderer_set_identity_world_constants(g_camera_state.view_proj_t, g_camera_state.proj_t);
}

void shader_set_common_constants()
{
    renderer_set_identity_world_constants(g_camera_state.biased_view_proj_t, g_camera_state.biased_proj_t);
}

void gfx_install_renderer_hooks()
{
    // The order matters: the biased upload happens before the batches, and the plain camera upload
    // afterwards restores the constants that later drawing expects.
    g_renderer_before_batches = shader_set_common_constants;
    g_renderer_after_batches = gfx_set_common_vs_constants;
}

TrailCurve g_sword_trail_curves[SWORD_TRAIL_CURVES];

void gfx_load_sword_trails()
{
    constexpr const char* k_source = "g_gfx";
    constexpr unsigned k_line = 36;
    for (int n = 0; n < SWORD_TRAIL_CURVES; ++n) {
        char path[64];
        std::snprintf(path, sizeof path, "data\\effect\\sword%d.sl2", n);
        const HRESULT result = renderer_trail_load(g_sword_trail_curves[n], path);
        // The source and line passed are fixed, so every load failure reports the same location
        // and only the path tells the curves apart.
        if (FAILED(result)) err_raise_code(result, path, k_source, k_line);
    }
}

bool gfx_dynvb_write(UINT count, DynamicBuffer& buffer, const void* vertices, UINT& start)
{
    return renderer_vb_upload(count, buffer, vertices, start);
}

namespace {

constexpr int k_shadow = 14; // shadow0.dds
constexpr int k_light = IMAGE_TABLE_LIGHT0;
constexpr int k_batch_images[TRI_BATCH_COUNT] = {30, 31, 32, k_shadow, k_shadow, 33,
                                                 34, 35, 36, k_light,  k_shadow};

IDirect3DTexture8* batch_image(int batch)
{
    // There is no bounds check; `batch` must be 0 to TRI_BATCH_COUNT-1, the size of
    // k_batch_images.
    return g_texture_handles[k_batch_images[batch]];
}

void draw_in_render_texture_batch(const RenderTexture& target)
{
    g_tri_batches[GFX_RENDER_TEXTURE_BATCH].texture = target.texture;
}

void restore_render_targets()
{
    boss_for_each([](GoBoss& boss) { boss.RestoreDeviceObjects(); });
    goxx_for_each_live(GOXX_MIRROR_FLOOR, [](GoXx& floor) {
        if (SUCCEEDED(goxx_create_mirror_target(floor)))
            draw_in_render_texture_batch(goxx_mirror_target(floor));
    });
}

} // namespace

void gfx_restore_device_objects()
{
    for (int batch = 0; batch < TRI_BATCH_COUNT; ++batch)
        g_tri_batches[batch].texture = batch_image(batch);
    // Batch textures are reset even before the pools exist; render targets are only rebuilt once
    // there are objects to own them.
    if (g_pools_ready) restore_render_targets();
}

void gfx_release_device_objects()
{
    if (!g_pools_ready) return;
    boss_for_each([](GoBoss& boss) { boss.ReleaseDeviceObjects(); });
    goxx_for_each_live(GOXX_MIRROR_FLOOR, goxx_release_mirror_floor);
}

void gfx_release_render_texture(RenderTexture& target)
{
    // A null texture skips the scan; otherwise it would match batches whose image entry is also
    // null.
    if (target.texture)
        for (int batch = 0; batch < TRI_BATCH_COUNT; ++batch)
            if (g_tri_batches[batch].texture == target.texture)
                g_tri_batches[batch].texture = batch_image(batch);
    renderer_release_render_texture(target);
}

void gfx_set_point_light(int slot, const D3DXVECTOR3& position, const D3DXVECTOR4& color, float first_range,
                         float second_range)
{
    // A bad slot, such as -1 or RENDERER_POINT_LIGHTS itself, is ignored without any error.
    if (slot < 0 || slot >= RENDERER_POINT_LIGHTS) return;
    PointLight& light = g_frame_effects.point_lights[slot];
    light.position = position;
    light.color = color;
    light.params[0] = first_range;
    light.params[1] = second_range;
}

void gfx_set_tint_channel(StatusBlock& record, int channel)
{
    constexpr int k_no_channel = -1;
    constexpr int k_channels = 4;
    constexpr float k_weak_channel = -0.05f;
    if (channel < k_no_channel || channel >= k_channels) channel = k_no_channel;
    // The uint8_t cast stores -1 as 255. For example, channel 2 gives resist[2] = -0.05 and 1.0
    // elsewhere, while channel 7 is clamped to -1 and zeroes every resistance.
    record.status_element = static_cast<std::uint8_t>(channel);
    if (channel == k_no_channel) {
        std::fill(std::begin(record.resist), std::end(record.resist), 0.0f);
        return;
    }
    std::fill(std::begin(record.resist), std::end(record.resist), 1.0f);
    record.resist[channel] = k_weak_channel;
}
