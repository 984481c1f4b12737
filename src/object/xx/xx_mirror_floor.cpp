#include "gfx/g_gfx.h"
#include "object/xx/xx_local.h"

void goxx_init_mirror_floor(GoXx& object)
{
    goxx_set_subtype(object, GOXX_MIRROR_FLOOR);
    object.area<MirrorFloor>().reference_height = MIRROR_FLOOR_NO_HEIGHT;
    goxx_create_mirror_target(object);
}

HRESULT goxx_create_mirror_target(GoXx& object)
{
    constexpr UINT k_size = 64;
    constexpr float k_view = 2.5f;
    constexpr float k_near = 0.01f;
    constexpr float k_far = 128.0f;
    goxx_release_mirror_floor(object);
    RenderTexture& target = object.area<MirrorFloor>().target;
    const HRESULT hr = renderer_create_render_texture(target, k_size, k_size, k_view, k_view, k_near, k_far);
    if (SUCCEEDED(hr)) g_mirror_texture = target.texture;
    return hr;
}

void goxx_release_mirror_floor(GoXx& object)
{
    RenderTexture& target = object.area<MirrorFloor>().target;
    // The mirror texture never outlives the floor that published it.
    if (target.texture && g_mirror_texture == target.texture) g_mirror_texture = nullptr;
    gfx_release_render_texture(target);
}

const RenderTexture& goxx_mirror_target(const GoXx& object)
{
    return object.area<MirrorFloor>().target;
}
