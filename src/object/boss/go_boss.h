// The bosses: one object each, made and driven by the event scripts through the control block.
#pragma once

#include "object/go_base.h"
#include "object/obj_pools.h"
#include "scenegraph/model.h"
#include "scenegraph/render_target.h"

#include <cstdint>
#include <span>

class GoXx;

// What the event scripts ask of a boss; the boss reads it every step. Zeroed at the boss's set-up.
struct BossControl {
    std::int32_t mode;       // 0: the boss thinks for itself; else the script drives it
    std::int32_t anim;       // the animation range the script wants played
    std::int32_t anim_blend; // cross-fade from the current pose
    std::int32_t anim_first; // offsets into the range
    std::int32_t anim_last;  // -1: the range's end
    float alpha_rate;        // per tick; 1.0 or more sets the alpha at once
    float alpha_target;
    D3DVECTOR move_target;
    D3DVECTOR move_velocity; // per tick
    float move_stop_radius;  // a move runs while non-zero; 0 once arrived
    float yaw_target;        // radians
    float turn_speed;        // radians per tick
    float value_f;           // free for the class
    std::int32_t value_i;    // free for the class
};
static_assert(sizeof(BossControl) == 72);
static_assert(offsetof(BossControl, move_target) == 28);
static_assert(offsetof(BossControl, move_stop_radius) == 52);
static_assert(offsetof(BossControl, value_i) == 68);

// What every boss holds for the script waits: its control block and its model's animation,
// whose range-ended flag tells a scripted animation has played out.
class GoBoss : public GoBase {
public:
    BossControl control{};
    ModelInstance anim_instance{};
    float flash = 0.0f; // the hit flash's strength: a damaging hit on a part sets it

protected:
    explicit GoBoss(std::uint8_t class_code);
};

// Every boss's render texture: 512 x 512, seeing 16 x 16 units from 0.01 to 128 deep. Whatever
// the record still holds is released first; a failure leaves it empty and returns its result.
HRESULT boss_create_render_texture(RenderTexture& target);

// Every boss but GoBoss7 draws through one render texture of its own, which lives in the
// device's default pool: a device reset releases it and makes it again, and the boss's end
// releases it.
class GoBossWithTarget : public GoBoss {
public:
    ~GoBossWithTarget() override;
    void ReleaseDeviceObjects();

    RenderTexture render_texture{};

protected:
    using GoBoss::GoBoss;
};

// The part slots of a boss hold its hit chains; an empty slot or a swept chain is no part.
class GoBoss1 : public GoBossWithTarget {
public:
    GoBoss1() : GoBossWithTarget(GO_CLASS_BOSS1) {}
    ObjHandle<GoXx> part_slots[6];
};

class GoBoss2 : public GoBossWithTarget {
public:
    GoBoss2() : GoBossWithTarget(GO_CLASS_BOSS2) {}
    ObjHandle<GoXx> part_slots[2];
};

class GoBoss3 : public GoBossWithTarget {
public:
    GoBoss3() : GoBossWithTarget(GO_CLASS_BOSS3) {}
    BossControl second_control{}; // the second body's
    ObjHandle<GoXx> part_slots[6];
};

class GoBoss4 : public GoBossWithTarget {
public:
    GoBoss4() : GoBossWithTarget(GO_CLASS_BOSS4) {}
    ObjHandle<GoXx> part_slots[9];
};

// Its battle's camera: the camera regions copy these into region 0 every tick.
class GoBoss5 : public GoBossWithTarget {
public:
    GoBoss5() : GoBossWithTarget(GO_CLASS_BOSS5) {}
    D3DVECTOR camera_eye{};
    D3DVECTOR camera_target{};
    float camera_distance = 0.0f;
    float camera_pitch = 0.0f;
    float camera_view_angle = 0.0f;
    // Its parts; a slot holding a live object is occupied, and each occupied slot makes the body
    // solid once more to the actors' push-out.
    ObjHandle<GoXx> part_slots[4];
};

// Two render targets: the first is drawn by GFX_RENDER_TEXTURE_BATCH like every boss's, the
// second by GFX_SECOND_RENDER_TEXTURE_BATCH.
class GoBoss7 : public GoBoss {
public:
    GoBoss7() : GoBoss(GO_CLASS_BOSS7) {}
    ~GoBoss7() override;
    // Makes both targets; each one made becomes its batch's texture. The second's result.
    HRESULT CreateRenderTargets();
    void ReleaseDeviceObjects();

    BossControl body_controls[2] = {}; // its other bodies'
    RenderTexture render_targets[2] = {};
    HitShape part_shapes[3] = {}; // its bodies, solid to the actors' push-out
    ObjHandle<GoXx> part_slots[35];
    std::uint32_t hit_flags = 0; // 0x2: a part was hit this tick
    // The frames of its emitters' sprites; null until the textures are loaded.
    IDirect3DTexture8* emitter_frames[16] = {};
    std::uint32_t state_bits = 0; // BOSS7_ICE_FLOOR_END: its ice floors melt
};
constexpr std::uint32_t BOSS7_PART_HIT = 0x2;
constexpr std::uint32_t BOSS7_ICE_FLOOR_END = 0x2;

class GoBoss8 : public GoBossWithTarget {
public:
    GoBoss8() : GoBossWithTarget(GO_CLASS_BOSS8) {}
    std::int32_t solid = 0; // non-zero: its body pushes the actors out
    ObjHandle<GoXx> part_slots[1];
};

// The first boss of the pool that is not dead, or null.
template <typename Boss> Boss* boss_first_live(const MemPool<Boss>& pool)
{
    for (std::int32_t i = 0; i < pool.count; ++i) {
        auto* boss = static_cast<Boss*>(pool.active[i]);
        if (!(boss->flags & GO_FLAG_DEAD)) return boss;
    }
    return nullptr;
}
// The first live boss of a boss class code; null for another code or when none lives.
GoBoss* boss_first_live_of(std::uint8_t class_code);
// The part slots of the first live boss of the class; empty when none lives or for another code.
std::span<ObjHandle<GoXx>> boss_part_slots(std::uint8_t class_code);
