#include "object/boss/go_boss.h"

#include "gfx/g_gfx.h"
#include "scenegraph/renderer.h"

GoBoss::GoBoss(std::uint8_t class_code) : GoBase(go_next_object_id(class_code), class_code) {}

namespace {

// Calls `visit` with the pool of the boss class code; nothing for any other code.
template <typename Visit> void with_boss_pool(std::uint8_t class_code, Visit visit)
{
    switch (class_code) {
    case GO_CLASS_BOSS1:
        return visit(g_pool_boss1);
    case GO_CLASS_BOSS2:
        return visit(g_pool_boss2);
    case GO_CLASS_BOSS3:
        return visit(g_pool_boss3);
    case GO_CLASS_BOSS4:
        return visit(g_pool_boss4);
    case GO_CLASS_BOSS5:
        return visit(g_pool_boss5);
    case GO_CLASS_BOSS7:
        return visit(g_pool_boss7);
    case GO_CLASS_BOSS8:
        return visit(g_pool_boss8);
    default:
        return;
    }
}

} // namespace

GoBoss* boss_first_live_of(std::uint8_t class_code)
{
    GoBoss* found = nullptr;
    with_boss_pool(class_code, [&](const auto& pool) { found = boss_first_live(pool); });
    return found;
}

std::span<ObjHandle<GoXx>> boss_part_slots(std::uint8_t class_code)
{
    std::span<ObjHandle<GoXx>> slots;
    with_boss_pool(class_code, [&](const auto& pool) {
        if (auto* boss = boss_first_live(pool)) slots = boss->part_slots;
    });
    return slots;
}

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

void GoBoss7::SetPartAnimation(std::int32_t range, std::int32_t blend, std::int32_t body)
{
    if (body < 0 || body > 2) return;
    body_animation[body] = range;
    requested_animation[body] = range;
    ModelInstance& instance = body == 0 ? anim_instance : side_instances[body - 1];
    if (instance.model != nullptr)
        model_anim_play(instance, static_cast<std::uint32_t>(range), blend != 0, 0, MODEL_END_OFFSET_NONE);
    attack_id = go_next_object_id(GO_CLASS_BOSS7);
    event_frame[body] = 0;
}

void GoBoss7::ReleaseDeviceObjects()
{
    for (RenderTexture& target : render_targets)
        gfx_release_render_texture(target);
}
