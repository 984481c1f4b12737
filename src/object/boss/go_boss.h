// The bosses as the other families see them: the control block the event scripts drive, the
// bodies, the walk over the seven classes, and the record of a class that the camera reads. What
// the shots, the floors and the chains ask of the bosses is asked in go_xx.h and answered by them.
// Each class's own fields live in the family (go_bossN_local.h).
#pragma once

#include "object/actor/go_actor.h"
#include "object/go_base.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"
#include "scenegraph/model.h"
#include "scenegraph/render_target.h"

#include <cstdint>
#include <memory>
#include <span>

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

// A body's chain of hit shapes: the first where the chain starts (the object's own shape, one of
// the class's, or the first of its own buffer), the others in a buffer of the chain's own, linked
// in order.
struct BossShapes {
    HitShape* first = nullptr;
    std::unique_ptr<HitShape[]> further; // shapes 1 to count - 1, or all when `first` is its first
    std::uint32_t count = 0;

    // The shape of the index, or null past the chain.
    HitShape* at(std::uint32_t index) const;
};

// One animated body: its drawn model's instance, the range playing and its frame events' place.
struct BossBody {
    ModelInstance instance{};
    std::int32_t state = 0; // the range playing; for the one-body classes also the think state
    std::int32_t prev_state = 0;
    std::int32_t event_frame = 0;
    BossShapes shapes;
};

// The most shape indices a class bursts in its defeat.
constexpr std::size_t BOSS_EXPLODE_SLOTS = 90;

class GoBoss : public GoBase {
public:
    ~GoBoss() override;

    // The frame every class runs, its own steps inserted by its row's hooks.
    void Update() final;

    // The part slots: a slot holding no live object is no part.
    std::span<ObjHandle<GoXx>> Parts() const { return parts; }
    // The shapes the actors' push-out meets; the object's own shape by default.
    virtual void VisitSolidShapes(BossShapeVisit visit, void* user) const;
    // The boss's render targets, which live in the device's default pool.
    virtual void ReleaseDeviceObjects();
    virtual void RestoreDeviceObjects();

    BossControl control{};
    BossBody body;                                   // body 0
    BossBody* bodies[3] = {&body, nullptr, nullptr}; // the animated bodies, body_count of them
    std::uint8_t body_count = 1;
    Model* models[6] = {}; // null until loaded; model 0 is drawn
    float alpha = 0.0f;
    float yaw = 0.0f;
    float flash = 0.0f; // the hit flash's strength: a damaging hit on a part sets it
    float shown_hp = 0.0f;
    float c23_override = 0.0f; // non-zero: the draw's constant 23 on every channel
    std::uint32_t attack_id = 0;
    std::uint32_t tick_count = 0; // counted by the classes that need it
    std::uint32_t hit_flags = 0;  // the class's hit flag: one of its parts was hit this tick
    std::int32_t cooldown = 0;
    HitOnceEntry hit_once_entries[10] = {};
    std::uint8_t defeat_fading = 0;
    std::uint8_t defeat_done = 0;
    std::uint8_t battle_started = 0;
    std::uint8_t exploded[BOSS_EXPLODE_SLOTS] = {}; // bursts per shape index
    RenderTexture render_texture{};

protected:
    GoBoss(std::uint8_t class_code, std::span<ObjHandle<GoXx>> part_slots);

    std::span<ObjHandle<GoXx>> parts;
};

// What other families ask of a boss class, one row per class.
struct BossInfo {
    std::uint8_t class_code = 0;
    std::int32_t owner_kind = 0;  // of its hit chains
    std::size_t homing_parts = 0; // the parts a homing shot looks at
    D3DCOLOR blood_colour = 0;    // 0: the boss does not bleed
    float blood_height = 0.0f;    // where its blood pools lie
    std::uint32_t hit_flag = 0;   // set in `hit_flags` when a hit on a part damages
};

// The row of a boss class code, or of the owner kind of a boss's hit chains; null for another.
const BossInfo* boss_info(std::uint8_t class_code);
const BossInfo* boss_info_of_owner(std::int32_t owner_kind);

// The seven classes' pools in class order (GoBoss1, 2, 3, 4, 5, 7, 8): what the walks below walk.
std::span<MemPoolDesc* const> boss_pools();
// The first boss of a boss pool that is not dead, or null.
GoBoss* boss_first_live(const MemPoolDesc& pool);

// Every boss in the pools, dead or not, in class order; a boss the visit makes is not visited.
template <typename Visit> void boss_for_each(Visit visit)
{
    for (MemPoolDesc* pool : boss_pools()) {
        const std::int32_t count = pool->count;
        for (std::int32_t i = 0; i < count; ++i)
            visit(*static_cast<GoBoss*>(static_cast<GoBase*>(pool->active[i])));
    }
}
// The first live boss of each class, in class order.
template <typename Visit> void boss_for_each_live(Visit visit)
{
    for (MemPoolDesc* pool : boss_pools())
        if (GoBoss* boss = boss_first_live(*pool)) visit(*boss);
}
// The first live boss of a boss class code; null for another code or when none lives.
GoBoss* boss_first_live_of(std::uint8_t class_code);

// Every boss's render texture: 512 x 512, seeing 16 x 16 units from 0.01 to 128 deep. Whatever
// the record still holds is released first; a failure leaves it empty and returns its result.
HRESULT boss_create_render_texture(RenderTexture& target);
// The boss's render texture made again; on success its texture is GFX_RENDER_TEXTURE_BATCH's.
HRESULT boss_make_render_texture(GoBoss& boss);

// ---- What the camera reads ----------------------------------------------------------------------
// GoBoss5's battle camera: the camera regions copy it into region 0 every tick.
struct BossCamera {
    D3DVECTOR eye{};
    D3DVECTOR target{};
    float distance = 0.0f;
    float pitch = 0.0f;
    float view_angle = 0.0f;
};
// The camera of the first entry of GoBoss5's pool, dead or not; null when the pool is empty.
const BossCamera* boss5_camera();
