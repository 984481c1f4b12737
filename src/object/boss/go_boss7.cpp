#include "object/boss/boss_local.h"

#include "gfx/g_gfx.h"

GoBoss7::GoBoss7() : GoBoss(GO_CLASS_BOSS7, part_slots)
{
    bodies[1] = &sides[0];
    bodies[2] = &sides[1];
    body_count = 3;
}

GoBoss7::~GoBoss7()
{
    gfx_release_render_texture(side_target);
}

void GoBoss7::VisitSolidShapes(BossShapeVisit visit, void* user) const
{
    for (std::uint8_t b = 0; b < body_count; ++b) {
        const BossShapes& shapes = bodies[b]->shapes;
        for (std::uint32_t i = 0; i < shapes.count; ++i)
            visit(*shapes.at(i), user);
    }
}

void GoBoss7::ReleaseDeviceObjects()
{
    gfx_release_render_texture(render_texture);
    gfx_release_render_texture(side_target);
}

void GoBoss7::RestoreDeviceObjects()
{
    CreateRenderTargets();
}

HRESULT GoBoss7::CreateRenderTargets()
{
    boss_make_render_texture(*this);
    const HRESULT hr = boss_create_render_texture(side_target);
    if (SUCCEEDED(hr)) g_tri_batches[GFX_SECOND_RENDER_TEXTURE_BATCH].texture = side_target.texture;
    return hr;
}

void GoBoss7::SetPartAnimation(std::int32_t range, std::int32_t blend, std::int32_t b)
{
    if (b < 0 || b > 2) return;
    BossBody& part = *bodies[b];
    part.state = range;
    part.prev_state = range;
    if (part.instance.model != nullptr)
        model_anim_play(part.instance, static_cast<std::uint32_t>(range), blend != 0, 0,
                        MODEL_END_OFFSET_NONE);
    attack_id = go_next_object_id(GO_CLASS_BOSS7);
    attack.shape.attack_id = attack_id;
    part.event_frame = 0;
}
