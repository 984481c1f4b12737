/*
 * Connects the boss class rows to the rest of the game. It finds a class's row and info by class
 * code or by hit-chain owner kind, and finds the first live boss in a class's pool. It walks the
 * live bosses' solid shapes and parts for other systems, and turns a struck part into a flash, a
 * hit flag and, when blood is enabled, pools of blood. It also creates the boss's shadow render
 * texture, releases it when the device is lost and recreates it on restore, handing the new
 * texture to the render-texture triangle batch.
 */
#include "object/boss/boss_local.h"

#include "game/g_settings.h"
#include "gfx/g_gfx.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/xx/go_xx.h"
#include "scenegraph/renderer.h"

#include <algorithm>
#include <cmath>

namespace {

// The flash value set on the boss when one of its parts is struck.
constexpr float k_struck_flash = 1.65f;
constexpr std::uint8_t k_bloody_pools = 2; // "BloodyEffectLevel" from which parts bleed
constexpr float k_blood_shift = 0.5f;      // toward the boss

// The part's pools lie at the table's height, half a unit from the part toward its boss; a part
// on the boss's spot bleeds where it is.
void bleed(const GoBase& part, const GoBoss& boss, const BossInfo& owner)
{
    constexpr std::int32_t k_pools = 5;
    constexpr std::int32_t k_lifetime_spread = 24;
    constexpr float k_size_min = 0.85f;
    constexpr float k_size_max = 2.8f;
    constexpr float k_radius = 2.8f;
    // Starts from the part's translation row of its world matrix.
    D3DXVECTOR3 point(part.world._41, part.world._42, part.world._43);
    const float dx = boss.world._41 - point.x;
    const float dz = boss.world._43 - point.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    // A part at the boss's x and z has zero length, so the shift is skipped instead of dividing by
    // zero. For example, with the boss 4 units along x, the point moves 0.5 in x.
    if (length > 0.0f) {
        point.x += dx * k_blood_shift / length;
        point.z += dz * k_blood_shift / length;
    }
    // The height comes from the class's `blood_height`, not from the part.
    point.y = owner.blood_height;
    goxx_spawn_blood_pools(k_pools, owner.blood_colour, k_lifetime_spread, k_size_min, k_size_max, point,
                           k_radius, false, false);
}

} // namespace

// Index 0 is always `first`. When the chain lies wholly in its own buffer, `first` is `further[0]`
// and indices map directly. Otherwise `further` starts at shape 1: with `count` 5, index 3 gives
// `further[2]`.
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

// Walks the pool's active entries in order and returns the first without `GO_FLAG_DEAD`. Returns
// null when the pool is empty or every entry is dead.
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

void boss_visit_solid_shapes(BossShapeVisit visit, void* user)
{
    boss_for_each_live([&](const GoBoss& boss) { boss.VisitSolidShapes(visit, user); });
}

void boss_visit_parts(void (*visit)(GoBase& part, void* user), void* user)
{
    boss_for_each_live([&](const GoBoss& boss) {
        for (const ObjHandle<GoXx>& slot : boss.Parts())
            if (GoXx* part = slot.get()) visit(*part, user);
    });
}

void boss_visit_homing_parts(void (*visit)(const GoBase& boss, GoXx& part, void* user), void* user)
{
    boss_for_each_live([&](const GoBoss& boss) {
        const std::span<ObjHandle<GoXx>> slots = boss.Parts();
        // The homing count is capped by the boss's slot count, so a class with fewer slots visits
        // only those it has.
        const std::size_t homing = std::min(boss_info(boss.class_code)->homing_parts, slots.size());
        for (std::size_t i = 0; i < homing; ++i)
            if (GoXx* part = slots[i].get()) visit(boss, *part, user);
    });
}

GoBase* boss_live_of_class(std::uint8_t class_code)
{
    return boss_first_live_of(class_code);
}

void boss_show_struck(GoBase& boss)
{
    auto& struck = static_cast<GoBoss&>(boss);
    struck.flash = k_struck_flash;
    // ORs in the class's hit flag, so earlier flags are kept.
    struck.hit_flags |= boss_info(struck.class_code)->hit_flag;
}

bool boss_part_struck(const GoBase& part, std::int32_t owner_kind, std::int32_t damage)
{
    const BossInfo* owner = boss_info_of_owner(owner_kind);
    // Returns false only for an owner kind that no installed row holds. A known owner returns true
    // even when no boss is live or the damage is 0, in which case nothing is shown.
    if (owner == nullptr) return false;
    GoBoss* boss = boss_first_live_of(owner->class_code);
    if (boss && damage > 0) {
        boss_show_struck(*boss);
        // Blood appears only for classes with a non-zero blood colour and when the blood effect
        // level is at least 2.
        if (owner->blood_colour != 0 && g_bloody_effect_level >= k_bloody_pools) bleed(part, *boss, *owner);
    }
    return true;
}

HRESULT boss_create_render_texture(RenderTexture& target)
{
    constexpr UINT k_size = 512;
    constexpr float k_view = 16.0f;
    constexpr float k_near = 0.01f;
    constexpr float k_far = 128.0f;
    // Releases any texture already held before creating a new one.
    gfx_release_render_texture(target);
    return renderer_create_render_texture(target, k_size, k_size, k_view, k_view, k_near, k_far);
}

HRESULT boss_make_render_texture(GoBoss& boss)
{
    const HRESULT hr = boss_create_render_texture(boss.render_texture);
    // The batch gets the new texture only when creation succeeded; on failure it keeps its
    // previous texture.
    if (SUCCEEDED(hr)) g_tri_batches[GFX_RENDER_TEXTURE_BATCH].texture = boss.render_texture.texture;
    return hr;
}
