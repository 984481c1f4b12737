/*
 * Handles two subtypes. A floor shadow draws a shared shadow model each drawn frame, and the model
 * grows paler the higher a named mesh stands above the height recorded at init. An ice floor makes
 * its mesh on the first whole tick: a floor that rises, or a pillar of random size that can be
 * broken. The floor or pillar then starts to fade out on a break, a timed burst, or a boss release
 * or melt tick. effect_once lets the effect and sound play only once, and the ice object kills
 * both itself and its mesh once the mesh's alpha reaches zero.
 */
#include "core/maths.h"
#include "core/text.h"
#include "game/g_scene_map.h"
#include "game/g_sound.h"
#include "game/g_tick.h"
#include "gfx/g_gfx.h"
#include "gfx/go_effect.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/go_mesh.h"
#include "object/obj_pools.h"
#include "object/xx/xx_local.h"
#include "scenegraph/resrc_mgr.h"

#include <algorithm>
#include <numbers>

namespace {

constexpr float k_shadow_start_alpha = 1.0f;
// The alpha is 1 minus 0.1 times the height above the start, clamped between 0.4 and 0.95. A mesh
// 3 units up gives 0.7, 10 units up gives 0.4, and no height at all gives 0.95.
constexpr float k_shadow_fade_per_unit = 0.1f; // the higher the mesh above it, the paler
constexpr float k_shadow_min_alpha = 0.4f;
constexpr float k_shadow_max_alpha = 0.95f;
constexpr int k_shadow_row = 9;

// The shadow model, shared through the resource manager; a handle of another pool is no model.
Model* load_shadow_model()
{
    const ResourceHandle handle =
        ResrcMgr::Load(FLOOR_SHADOW_MODEL, ResrcLoadParams{}, RESRC_POOL_MODEL, RESRC_KEEP_CACHED);
    // goxx_release_floor_shadow gives the model back to the resource manager.
    if (resrc_handle_pool(handle) != RESRC_POOL_MODEL) return nullptr;
    const ResourceRecord* record = ResrcMgr::Get(handle);
    return record ? static_cast<Model*>(record->object) : nullptr;
}

// ---- Ice floor ---------------------------------------------------------------------------------------

constexpr std::uint32_t k_mode_burst_pillar = 1;
constexpr const char* k_pillar_model = "data\\map\\mapobj\\orm_ashi\\orm_ashi.qmo";
constexpr const char* k_floor_model = "data\\map\\mapobj\\ice_floor\\ice_floor.qmo";
constexpr const char* k_ice_node = "LABEL";
constexpr float k_pillar_hp = 10.0f;
constexpr float k_appear_alpha = 0.01f;
constexpr float k_fade_rate = 0.0333f; // a tick
constexpr std::uint32_t k_burst_tick = 180;
constexpr std::uint32_t k_melt_tick = 301;
constexpr float k_floor_rise_to = 30.0f;
constexpr float k_floor_speed = 1.0f;
constexpr std::uint32_t k_effect_played = 10;
constexpr std::int32_t k_break_effect = 70;
constexpr std::int32_t k_melt_effect = 203;
constexpr std::int32_t k_break_sound = 423;
constexpr std::int32_t k_burst_sound = 205;
constexpr std::int32_t k_shot_motion = 2;
constexpr std::int32_t k_shot_effect = 340;
constexpr float k_shot_speed = 0.125f;
constexpr float k_shot_accel = 0.0015f;
constexpr float k_effect_scale = 0.7f;

float draw_mod(std::uint32_t modulus)
{
    return static_cast<float>(math_rand_u32() % modulus);
}

// The ice mesh at the floor's position, holding its bind pose; null when the pool is full.
GoMesh* make_ice_mesh(const char* path, const D3DXVECTOR3& at, const D3DXVECTOR3& angles,
                      const D3DXVECTOR3& scale)
{
    GoMesh* mesh = obj_create<GoMesh>(g_pool_mesh);
    if (mesh == nullptr) return nullptr;
    mesh->Load(path, at, angles, scale, 0, 0, 0, k_ice_node, nullptr, nullptr);
    ModelInstance& instance = mesh->anim_instance;
    instance.flags |= 0x2;
    instance.time = 0.0f;
    instance.blend_weight = 0.0f;
    return mesh;
}

// A pillar of random size and lean that the hero can break; it grows opaque.
GoMesh* make_pillar(const D3DXVECTOR3& at)
{
    D3DXVECTOR3 scale;
    // draw_mod(40) gives 0 to 39, so each axis scale lies between 3.5 and 5.45. The yaw lies
    // between 0 and 6.19, and pitch and roll, each the difference of two draws, between -0.39 and
    // 0.39.
    scale.x = 3.5f + draw_mod(40) / 20.0f;
    scale.y = 3.5f + draw_mod(40) / 20.0f;
    scale.z = 3.5f + draw_mod(40) / 20.0f;
    const float yaw = draw_mod(620) / 100.0f;
    const float pitch = (draw_mod(40) - draw_mod(40)) / 100.0f;
    const float roll = (draw_mod(40) - draw_mod(40)) / 100.0f;
    GoMesh* mesh = make_ice_mesh(k_pillar_model, at, {pitch, yaw, roll}, scale);
    if (mesh == nullptr) return nullptr;
    // The pillar counts as broken in pillar_tick once its hp falls below 1.
    mesh->status.hp = mesh->status.max_hp = k_pillar_hp;
    // With a target of 1 and a rate of 0.0333, the climb from 0.01 to 1 takes about 30 steps of
    // the rate.
    mesh->alpha = k_appear_alpha;
    mesh->alpha_target = 1.0f;
    mesh->alpha_rate = k_fade_rate;
    mesh->SetHitShape({0.0f, 1.75f, 0.0f}, 1, 1.0f, 2.25f);
    return mesh;
}

GoMesh* make_floor(const D3DXVECTOR3& at)
{
    GoMesh* mesh = make_ice_mesh(k_floor_model, at, {}, {1.0f, 1.0f, 1.0f});
    // The floor moves toward y = 30, keeping its own x and z.
    if (mesh) mesh->SetMoveTarget({at.x, k_floor_rise_to, at.z}, k_floor_speed, k_floor_speed);
    return mesh;
}

// The mesh starts fading out; the first time, the effect plays on it and the sound at it.
void fade_out(IceFloor& ice, GoMesh& mesh, std::int32_t effect_id, std::int32_t sound)
{
    mesh.alpha_target = 0.0f;
    mesh.alpha_rate = k_fade_rate;
    // Later calls only set the fade again, so the effect and the sound play once for each ice
    // object.
    if (ice.effect_once != 0) return;
    ice.effect_once = k_effect_played;
    const D3DXVECTOR3 at = matrix_position(mesh.world);
    const D3DXVECTOR3 scale(k_effect_scale, k_effect_scale, k_effect_scale);
    GoEffect* effect = eft_spawn(effect_id, at, D3DXVECTOR3(), scale, 0, 0, nullptr, 0.0f, 1.0f, 0xFF, 0,
                                 ATTACK_ELEMENT_NONE);
    if (effect) eft_attach(nullptr, nullptr, *effect, &mesh.world, &scale, EFFECT_FOLLOW_PARENT);
    sound_play_at(sound, at.x, at.y, at.z);
}

// Four shots of the ice boss, 90 degrees apart from a random start; none without the boss.
void burst_into_shots(const D3DXVECTOR3& at)
{
    GoBase* boss = boss_live_of_class(GO_CLASS_BOSS7);
    if (boss == nullptr) return;
    // The four shots go out at the start angle and at 90, 180 and 270 degrees from it, each owned
    // by the live boss.
    const float start = math_rand_float(2.0f * std::numbers::pi_v<float>);
    for (int i = 0; i < 4; ++i) {
        const float heading = start + static_cast<float>(i) * std::numbers::pi_v<float> / 2.0f;
        ShotSpawn shot{};
        shot.owner = ObjHandle<GoBase>(boss);
        shot.motion = k_shot_motion;
        shot.effect_id = k_shot_effect;
        shot.pos = at;
        shot.dir = D3DXVECTOR3(math_cosf(heading), 0.0f, math_sinf(heading));
        shot.speed = k_shot_speed;
        shot.accel = k_shot_accel;
        goxx_spawn_shot(shot);
    }
}

void pillar_tick(IceFloor& ice, GoMesh& mesh)
{
    if (mesh.status.hp < 1.0f) fade_out(ice, mesh, k_break_effect, k_break_sound);
    // The burst happens only in burst mode, only on tick 180, and only when the effect has not
    // already played, as it would have after an earlier break.
    if (ice.params.mode != k_mode_burst_pillar || ice.ticks != k_burst_tick || ice.effect_once != 0) return;
    fade_out(ice, mesh, k_break_effect, k_burst_sound);
    burst_into_shots(ice.params.position);
}

void floor_tick(IceFloor& ice, GoMesh& mesh)
{
    const Boss7Shared* boss = boss7_shared();
    // A release flag from the boss moves ticks straight to 301, so the next line starts the melt
    // at once. The < check keeps the jump from happening again.
    if (boss && (boss->state_bits & BOSS7_ICE_RELEASE) && ice.ticks < k_melt_tick) ice.ticks = k_melt_tick;
    if (ice.ticks == k_melt_tick) fade_out(ice, mesh, k_melt_effect, k_burst_sound);
}

} // namespace

void goxx_init_floor_shadow(GoXx& object, const char* mesh_name)
{
    goxx_set_subtype(object, GOXX_FLOOR_SHADOW);
    FloorShadow& shadow = object.area<FloorShadow>();
    shadow.model = load_shadow_model();
    shadow.alpha = k_shadow_start_alpha;
    sys_copy_string(shadow.mesh_name, mesh_name, sizeof shadow.mesh_name);
    // Found by the whole name: a cut one could name another mesh.
    if (const GoMesh* mesh = scene_find_mesh(mesh_name)) shadow.position = matrix_position(mesh->world);
}

void goxx_update_floor_shadow(GoXx& object)
{
    FloorShadow& shadow = object.area<FloorShadow>();
    if (!g_draw_frame || shadow.model == nullptr) return;
    float alpha = k_shadow_max_alpha;
    // With the mesh gone, the alpha stays at 0.95.
    if (const GoMesh* mesh = scene_find_mesh(shadow.mesh_name))
        alpha = 1.0f - (mesh->world._42 - shadow.position.y) * k_shadow_fade_per_unit;
    shadow.alpha = std::clamp(alpha, k_shadow_min_alpha, k_shadow_max_alpha);
    // The draw callback reads this same object's FloorShadow, so it draws with the alpha just
    // worked out.
    goxx_queue_draw(object, k_shadow_row, 0, 0, goxx_draw_floor_shadow);
}

void goxx_draw_floor_shadow(RenderQueueItem*, void* user)
{
    FloorShadow& shadow = static_cast<GoXx*>(user)->area<FloorShadow>();
    Model& model = *shadow.model;
    // A model with no nodes draws nothing.
    if (model.nodes.empty()) return;
    shader_set_common_constants();
    // The model is authored where it lies.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    model_apply_animation(model, 1, 0, 0.0f, 0.0f, identity, identity);
    model.fade = shadow.alpha;
    model_draw_node_tree(model, &model.nodes.front(), MODEL_DRAW_PLAIN);
    model_draw_end(model);
    // The common vertex-shader constants are set again after the model has drawn.
    gfx_set_common_vs_constants();
}

void goxx_release_floor_shadow(GoXx& object)
{
    FloorShadow& shadow = object.area<FloorShadow>();
    // The model is set to null after release, so a second release does nothing.
    if (shadow.model == nullptr) return;
    ResrcMgr::Release(RESRC_POOL_MODEL, shadow.model);
    shadow.model = nullptr;
}

void goxx_init_ice_floor(GoXx& object, const IceFloorParams& params)
{
    goxx_set_subtype(object, GOXX_ICE_FLOOR);
    object.area<IceFloor>() = IceFloor{.params = params, .mesh = {}, .effect_once = 0, .ticks = 0};
}

void goxx_update_ice_floor(GoXx& object)
{
    if (g_paused || !g_whole_tick) return;
    IceFloor& ice = object.area<IceFloor>();
    const bool floor = ice.params.mode == ICE_FLOOR_MODE_FLOOR;
    // Only the first whole tick makes a mesh: the floor in floor mode, a pillar for the lower
    // modes, and none for modes above floor mode.
    if (ice.ticks == 0 && ice.params.mode <= ICE_FLOOR_MODE_FLOOR)
        ice.mesh =
            ObjHandle<GoMesh>(floor ? make_floor(ice.params.position) : make_pillar(ice.params.position));
    GoMesh* mesh = ice.mesh.get();
    // A full mesh pool, a mode that makes no mesh, or a mesh that has gone ends the ice object.
    if (mesh == nullptr) {
        go_kill(object);
        return;
    }
    if (floor)
        floor_tick(ice, *mesh);
    else
        pillar_tick(ice, *mesh);
    // A fully faded mesh is killed together with the ice object.
    if (mesh->alpha <= 0.0f) {
        go_kill(*mesh);
        go_kill(object);
        return;
    }
    ++ice.ticks;
}
