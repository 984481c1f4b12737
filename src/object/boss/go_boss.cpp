#include "object/boss/go_boss.h"

#include "gfx/g_gfx.h"
#include "scenegraph/renderer.h"

GoBoss::GoBoss(std::uint8_t class_code) : GoBase(go_next_object_id(class_code), class_code) {}

HRESULT boss_create_render_texture(RenderTexture& target)
{
    constexpr UINT k_size = 512;
    constexpr float k_view = 16.0f;
    constexpr float k_near = 0.01f;
    constexpr float k_far = 128.0f;
    gfx_release_render_texture(target);
    return renderer_create_render_texture(target, k_size, k_size, k_view, k_view, k_near, k_far);
}

GoBossWithTarget::~GoBossWithTarget()
{
    ReleaseDeviceObjects();
}

void GoBossWithTarget::ReleaseDeviceObjects()
{
    gfx_release_render_texture(render_texture);
}

GoBoss7::~GoBoss7()
{
    ReleaseDeviceObjects();
}

HRESULT GoBoss7::CreateRenderTargets()
{
    constexpr int k_batches[] = {GFX_RENDER_TEXTURE_BATCH, GFX_SECOND_RENDER_TEXTURE_BATCH};
    HRESULT hr = S_OK;
    for (int i = 0; i < 2; ++i) {
        hr = boss_create_render_texture(render_targets[i]);
        if (SUCCEEDED(hr)) g_tri_batches[k_batches[i]].texture = render_targets[i].texture;
    }
    return hr;
}

void GoBoss7::ReleaseDeviceObjects()
{
    for (RenderTexture& target : render_targets)
        gfx_release_render_texture(target);
}
