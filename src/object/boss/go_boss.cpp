#include "object/boss/boss_local.h"

#include "gfx/g_gfx.h"
#include "lowlv/d3d/renderer_frame.h"
#include "scenegraph/renderer.h"

HitShape* BossShapes::at(std::uint32_t index) const
{
    if (index >= count) return nullptr;
    if (index == 0) return first;
    const bool own_first = further && first == &further[0];
    return &further[own_first ? index : index - 1];
}

GoBoss::GoBoss(std::uint8_t class_code, std::span<ObjHandle<GoXx>> part_slots)
    : GoBase(go_next_object_id(class_code), class_code), parts(part_slots)
{
}

void GoBoss::VisitSolidShapes(BossShapeVisit visit, void* user) const
{
    visit(hit_shape, user);
}

void GoBoss::ReleaseDeviceObjects()
{
    gfx_release_render_texture(render_texture);
}

void GoBoss::RestoreDeviceObjects()
{
    boss_make_render_texture(*this);
}

const BossInfo* boss_info(std::uint8_t class_code)
{
    const BossClass* row = boss_class(class_code);
    return row ? &row->info : nullptr;
}

const BossInfo* boss_info_of_owner(std::int32_t owner_kind)
{
    for (const BossClass& row : boss_classes())
        if (row.info.owner_kind == owner_kind) return &row.info;
    return nullptr;
}

GoBoss* boss_first_live(const MemPoolDesc& pool)
{
    for (std::int32_t i = 0; i < pool.count; ++i) {
        auto* boss = static_cast<GoBoss*>(static_cast<GoBase*>(pool.active[i]));
        if (!(boss->flags & GO_FLAG_DEAD)) return boss;
    }
    return nullptr;
}

GoBoss* boss_first_live_of(std::uint8_t class_code)
{
    const BossClass* row = boss_class(class_code);
    return row ? boss_first_live(*row->pool.pool) : nullptr;
}

BossSeekers boss_seekers()
{
    for (const BossClass& row : boss_classes()) {
        if (row.seeker_tally == nullptr) continue;
        if (GoBoss* boss = boss_first_live(*row.pool.pool)) return {boss, row.seeker_tally(*boss)};
    }
    return {};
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

HRESULT boss_make_render_texture(GoBoss& boss)
{
    const HRESULT hr = boss_create_render_texture(boss.render_texture);
    if (SUCCEEDED(hr)) g_tri_batches[GFX_RENDER_TEXTURE_BATCH].texture = boss.render_texture.texture;
    return hr;
}
