// GoBoss7: the floating giant and its two hands. Its set-up (the Easy cut, the hands' bodies and
// chains, the sword rule, the hands' render target, the flame frames), its steps on the frame (the
// hands' advance and script, their alpha, heading and mover, the HP floor, the whole ticks' count
// and bursts), its drawing and its device objects.
#include "object/boss/go_boss7_local.h"

#include "core/maths.h"
#include "core/timer.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_rules.h"
#include "game/g_scn_data.h"
#include "game/g_tick.h"
#include "gfx/g_gfx.h"
#include "gfx/go_effect.h"
#include "object/actor/go_actor.h"
#include "object/xx/go_xx.h"
#include "scenegraph/renderer_camera.h"
#include "scenegraph/resrc_mgr.h"
#include "scenegraph/texture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

// Index 0 is the main body and 1 and 2 are the two side bodies. 4 and 5 cast the hands' shadows.
// The shadow model index comes from the class row.
const char* const boss7_model_paths[6] = {
    "data\\enemy\\boss7\\boss7.qmo",       "data\\enemy\\boss7\\boss7r.qmo",
    "data\\enemy\\boss7\\boss7l.qmo",      "data\\enemy\\boss7\\l\\boss7_l.qmo",
    "data\\enemy\\boss7\\l\\boss7r_l.qmo", "data\\enemy\\boss7\\l\\boss7l_l.qmo"};

namespace {

// When this scene path is loaded, the second-arena rules apply: the hands are hidden and their
// shapes parked.
constexpr const char* k_second_arena = "s_62\\s_6298\\";
// On Easy, atk and def each drop by 10 + the retry cut, and max HP drops by the cut times 100.
// Example: a cut of 2 lowers atk by 12 and max HP by 200.
constexpr float k_easy_cut = 10.0f;
constexpr float k_hp_per_cut = 100.0f;
constexpr float k_armoured_def = 999.0f;
constexpr float k_gem_def = 100.0f;
constexpr float k_hand_def = 30.0f;
// While the phase is below 3 and hp_floor is set, damage cannot take HP below 1000.
constexpr float k_hp_floor = 1000.0f;
constexpr std::uint32_t k_floor_phases = 3;
// Bodies animate only while the giant's alpha is above this value.
constexpr float k_advance_alpha = 0.8f;
constexpr std::uint32_t k_parked_flags = 0x100; // dropped in the second arena
// Hand shapes are moved to this point in the second arena, so nothing reaches them.
const D3DXVECTOR3 k_parked(99999.0f, 99999.0f, 99999.0f);
// The hands' shadow is centred 1.5 further along z than the hands.
constexpr float k_side_shadow_back = 1.5f;
constexpr BossShadowRow k_side_shadow = {
    .view_distance = 30.0f, .size = 18.0f, .height = 0.1f, .alpha_think = 88, .alpha_script = 88};
// %03d pads the index to three digits, so frame 7 reads 007.
constexpr const char* k_flame_frame = "data\\image\\flame\\flame%03d.dds";
constexpr std::uint32_t k_flame_mips = 1;
// Each array is copied whole into a part's four resist entries.
constexpr std::array<float, 4> k_gem_resist = {1.0f, 0.0f, 1.0f, 1.0f};
constexpr std::array<float, 4> k_core_resist = {1.0f, 1.0f, 1.0f, 0.5f};
// The most shape indices any single part may list.
constexpr std::size_t k_longest_run = 10;

// Each part's shape indices: its head point, then the rest of its run ascending.
struct PartShapes {
    std::array<std::uint32_t, k_longest_run> ids{};
    std::size_t count = 0;
};
// Built at compile time. The head comes first, then first..last in ascending order without the
// head and skip. Example: head 5, first 3, last 7, skip 6 gives 5, 3, 4, 7.
constexpr auto k_part_shapes = [] {
    std::array<PartShapes, std::size(k_boss7_parts)> lists{};
    for (std::size_t i = 0; i < lists.size(); ++i) {
        const Boss7PartRun& run = k_boss7_parts[i];
        PartShapes& list = lists[i];
        list.ids[list.count++] = run.head;
        for (std::uint32_t p = run.first; p <= run.last; ++p)
            if (p != run.head && static_cast<std::int32_t>(p) != run.skip) list.ids[list.count++] = p;
    }
    return lists;
}();

constexpr std::array<float, 4> resist_of(std::size_t part)
{
    // The gem and the core get their own resist rows; every other part gets all 1.
    if (part == BOSS7_GEM_PART) return k_gem_resist;
    if (part == BOSS7_CORE_PART) return k_core_resist;
    return {1.0f, 1.0f, 1.0f, 1.0f};
}

template <std::size_t... I>
constexpr std::array<BossPartRow, sizeof...(I)> part_rows(std::index_sequence<I...>)
{
    // Each row's shapes span points into k_part_shapes, which has static storage, so the span
    // stays valid.
    return {BossPartRow{.body = k_boss7_parts[I].body,
                        .shapes = {k_part_shapes[I].ids.data(), k_part_shapes[I].count},
                        .notify = k_boss7_parts[I].notify,
                        .resist = resist_of(I)}...};
}

// Only the Star Blade, or a time attack, lets a blow through; the gem and the hands are harder.
void apply_sword_rule(GoBoss7& self)
{
    // When armoured, every live part's def is set to 999. Otherwise the gem gains 100 def, the
    // hands gain 30 and the other parts are unchanged.
    const bool armoured = play_flag(GF_TIME_ATTACK) == 0 && play_flag(GF_WEAPON) != ITEM_STAR_BLADE;
    for (std::size_t i = 0; i < std::size(self.part_slots); ++i) {
        GoXx* part = boss_live_part(self.part_slots[i]);
        if (!part) continue;
        if (armoured)
            part->status.def = k_armoured_def;
        else if (i == BOSS7_GEM_PART)
            part->status.def += k_gem_def;
        else if (i >= BOSS7_FIRST_HAND_PART && i <= BOSS7_LAST_HAND_PART)
            part->status.def += k_hand_def;
    }
}

HRESULT make_side_target(GoBoss7& self)
{
    const HRESULT hr = boss_create_render_texture(self.side_target);
    // The second render-texture batch gets the texture only when creation succeeded; the HRESULT
    // is passed back either way.
    if (SUCCEEDED(hr)) g_tri_batches[GFX_SECOND_RENDER_TEXTURE_BATCH].texture = self.side_target.texture;
    return hr;
}

void load_flame_frames(GoBoss7& self)
{
    for (std::size_t k = 0; k < BOSS7_FLAME_FRAMES; ++k) {
        char path[64];
        std::snprintf(path, sizeof path, k_flame_frame, static_cast<int>(k));
        // Frames are cached here and released, then nulled, in the destructor.
        self.shared.emitter_frames[k] =
            tex_load_by_name(path, k_flame_mips, D3DFMT_A4R4G4B4, RESRC_KEEP_CACHED, nullptr);
    }
}

// The lookup only reads the model.
const D3DXMATRIX* node_matrix(const Model* model, std::string_view name)
{
    // A null model yields a null matrix, which the callers treat as a missing node.
    return model ? model_find_node_matrix(const_cast<Model&>(*model), name) : nullptr;
}

void draw_sides(GoBoss& boss, std::uint32_t flags)
{
    GoBoss7& self = boss_as<GoBoss7>(boss);
    // Draws bodies 1 and 2 at the shared side_alpha; a missing model is skipped.
    for (Model* model : {self.models[1], self.models[2]})
        if (model) boss_draw_model(*model, self.side_alpha, flags);
}

} // namespace

// The count 35 indexes both k_boss7_parts and k_part_shapes, so it must equal their length.
const std::array<BossPartRow, 35> boss7_parts = part_rows(std::make_index_sequence<35>());

GoBoss7::GoBoss7() : GoBoss(GO_CLASS_BOSS7, part_slots)
{
    // Bodies 1 and 2 point at this object's own side bodies, making three bodies in all.
    bodies[1] = &sides[0];
    bodies[2] = &sides[1];
    body_count = 3;
    D3DXMatrixIdentity(&side_world);
    D3DXMatrixIdentity(&side_rotation);
}

GoBoss7::~GoBoss7()
{
    // The hands die with this class's members, before the frame's end frees the bodies.
    for (BossBody& side : sides)
        if (side.instance.model) model_instance_free(side.instance);
    // After the side instances are freed, body_count goes back to 1.
    body_count = 1;
    gfx_release_render_texture(side_target);
    for (IDirect3DTexture8*& frame : shared.emitter_frames) {
        if (frame) ResrcMgr::Release(RESRC_POOL_TEXTURE, frame);
        frame = nullptr;
    }
}

void GoBoss7::VisitSolidShapes(BossShapeVisit visit, void* user) const
{
    // The push-out walks a chain whole from the shape it is given: handing it every link as well
    // would test each chain's tail again once per link before it, and find nothing new.
    for (std::uint8_t b = 0; b < body_count; ++b)
        if (const HitShape* head = bodies[b]->shapes.at(0)) visit(*head, user);
}

// Releases both targets; RestoreDeviceObjects makes both again.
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
    // Only the side target's HRESULT is returned.
    return make_side_target(*this);
}

void GoBoss7::SetPartAnimation(std::int32_t range, std::int32_t blend, std::int32_t b)
{
    // b selects body 0, 1 or 2; any other value changes nothing.
    if (b < 0 || b > 2) return;
    BossBody& part = *bodies[b];
    part.state = range;
    part.prev_state = range;
    if (part.instance.model != nullptr)
        model_anim_play(part.instance, static_cast<std::uint32_t>(range), blend != 0, 0,
                        MODEL_END_OFFSET_NONE);
    // Each call takes a fresh attack id and copies it into the attack shape, so the new range's
    // hits count as a new attack. event_frame is also reset.
    attack_id = go_next_object_id(GO_CLASS_BOSS7);
    attack.shape.attack_id = attack_id;
    part.event_frame = 0;
}

// ---- Shared by its files ------------------------------------------------------------------------

void boss7_mover_step(BossMover& mover, D3DXVECTOR3& point, float step)
{
    // A stop radius of 0 marks the mover as idle.
    if (mover.stop_radius == 0.0f) return;
    const D3DXVECTOR3 to = mover.target - point;
    const float d = D3DXVec3LengthSq(&to);
    const D3DXVECTOR3 direction = d > 0.0f ? to / std::sqrt(d) : D3DXVECTOR3();
    // Extra speed grows by accel on each step while the total speed is below max. Example: base
    // 0.1, accel 0.05 and max 0.2 give speeds of 0.15 and then 0.2.
    if (mover.base_speed + mover.extra_speed < mover.max_speed) mover.extra_speed += mover.accel;
    point += direction * (mover.base_speed + mover.extra_speed) * step;
    // The stop test uses the distance before this step's move, so the mover stops one step after
    // coming within the radius.
    if (d <= mover.stop_radius * mover.stop_radius) mover.stop_radius = 0.0f;
}

void boss7_set_resist(GoBoss7& boss, std::size_t first, std::size_t last, const std::array<float, 4>& resist)
{
    // The range is inclusive and clamped to the slot count; dead parts are skipped.
    for (std::size_t i = first; i <= last && i < std::size(boss.part_slots); ++i)
        if (GoXx* part = boss_live_part(boss.part_slots[i]))
            std::copy(resist.begin(), resist.end(), part->status.resist);
}

GoEffect* boss7_effect(GoBoss7& boss, std::int32_t id, const D3DXVECTOR3& at, float bonus,
                       std::uint8_t strength)
{
    // Spawned on the enemy side with the boss's status as its source, unscaled and with no
    // element.
    return eft_spawn(id, at, D3DXVECTOR3(), D3DXVECTOR3(1.0f, 1.0f, 1.0f), 0, COMBAT_SIDE_ENEMY, &boss.status,
                     bonus, 1.0f, strength, 0, ATTACK_ELEMENT_NONE);
}

GoEffect* boss7_effect_on_node(GoBoss7& boss, const Model* model, std::string_view node, std::int32_t id,
                               float bonus, std::uint8_t strength, bool full_matrix)
{
    // Returns null when the node is missing or the spawn fails.
    const D3DXMATRIX* matrix = node_matrix(model, node);
    if (!matrix) return nullptr;
    GoEffect* effect = boss7_effect(boss, id, D3DXVECTOR3(), bonus, strength);
    if (!effect) return nullptr;
    const D3DXVECTOR3 zero;
    const D3DXVECTOR3 scaling(1.0f, 1.0f, 1.0f);
    // With full_matrix the effect follows the node's whole matrix; otherwise it follows only its
    // position.
    eft_attach(&zero, &zero, *effect, matrix, &scaling,
               full_matrix ? EFFECT_FOLLOW_PARENT : EFFECT_FOLLOW_PARENT_POSITION);
    return effect;
}

std::optional<D3DXVECTOR3> boss7_node_of(const Model* model, std::string_view name)
{
    const D3DXMATRIX* matrix = node_matrix(model, name);
    if (!matrix) return std::nullopt;
    return matrix_position(*matrix);
}

D3DXVECTOR3 boss7_position(const GoBoss7& boss)
{
    return matrix_position(boss.world);
}

// ---- Set-up ---------------------------------------------------------------------------------------

void boss7_adjust_status(GoBoss& boss)
{
    // These cuts apply only on Easy.
    if (play_flag(GF_EASY) == 0) return;
    StatusBlock& status = boss.status;
    const float cut = boss_retry_cut();
    status.atk -= k_easy_cut + cut;
    status.def -= k_easy_cut + cut;
    // Atk and def are always cut on Easy; HP is cut only when the retry cut is nonzero.
    if (cut == 0.0f) return;
    // A boss made below 1 HP would start in its defeat.
    status.max_hp = std::max(1.0f, status.max_hp - cut * k_hp_per_cut);
    status.hp = status.max_hp;
}

void boss7_init(GoBoss& boss)
{
    GoBoss7& self = boss_as<GoBoss7>(boss);
    self.second_arena = scn_data_in_scene(k_second_arena) ? 1 : 0;
    self.side_alpha = 1.0f;
    // Each side body is bound to models 1 and 2 and given shapes built from its model. A missing
    // model leaves its control cleared and nothing more.
    for (std::size_t i = 0; i < 2; ++i) {
        self.body_controls[i] = {};
        Model* model = self.models[i + 1];
        if (!model) continue;
        boss_bind_body(self.sides[i], *model, 0);
        self.sides[i].prev_state = 0;
        boss_build_own_shapes(self.sides[i].shapes, self.hit_shape, *model, 1.0f);
    }
    apply_sword_rule(self);
    make_side_target(self);
    load_flame_frames(self);
    // The hands start at the main body's world matrix with no turn.
    self.side_world = self.world;
    D3DXMatrixIdentity(&self.side_rotation);
}

void boss7_placed(GoBoss& boss)
{
    GoBoss7& self = boss_as<GoBoss7>(boss);
    // The hands' mover and the home point both start at the placed position.
    self.home = self.side_position = boss7_position(self);
}

// ---- The update -----------------------------------------------------------------------------------

// Every body stands still while the giant is faint, the hands too.
void boss7_advance(GoBoss& boss)
{
    // The main body's animation advances only above 0.8 alpha.
    if (boss.alpha > k_advance_alpha && boss.body.instance.model)
        model_anim_advance(boss.body.instance, g_frame_step);
}

void boss7_think(GoBoss& boss)
{
    boss_as<GoBoss7>(boss).Think();
}

void boss7_after_think(GoBoss& boss)
{
    GoBoss7& self = boss_as<GoBoss7>(boss);
    for (std::size_t i = 0; i < 2; ++i) {
        BossBody& side = self.sides[i];
        // The hands use the main body's alpha for the same threshold. When control.mode is not 0
        // they also follow their own scripted controls.
        if (self.alpha > k_advance_alpha && side.instance.model)
            model_anim_advance(side.instance, g_frame_step);
        if (self.control.mode != 0) boss_play_scripted(side, self.body_controls[i]);
    }
}

void boss7_after_motion(GoBoss& boss)
{
    GoBoss7& self = boss_as<GoBoss7>(boss);
    // Control 0 alone drives the alpha and turn shared by both hands.
    const BossControl& hands = self.body_controls[0];
    boss_step_alpha(self.side_alpha, hands, g_frame_step);
    boss_step_turn(self.side_yaw, self.side_rotation, hands, g_frame_step);
    D3DXVECTOR3 position = boss7_position(self);
    // The main mover moves the world position. The side mover moves side_position, which
    // after_pose writes into side_world.
    boss7_mover_step(self.main_mover, position, g_frame_step);
    matrix_set_position(self.world, position);
    boss7_mover_step(self.side_mover, self.side_position, g_frame_step);
}

void boss7_after_pose(GoBoss& boss)
{
    GoBoss7& self = boss_as<GoBoss7>(boss);
    // Both hands are posed from the one shared side_world and side_rotation; the flames move after
    // the pose.
    matrix_set_position(self.side_world, self.side_position);
    for (BossBody& side : self.sides)
        if (side.instance.model) model_instance_update(side.instance, self.side_world, self.side_rotation);
    boss7_move_flames(self);
}

void boss7_follow_points(GoBoss& boss)
{
    GoBoss7& self = boss_as<GoBoss7>(boss);
    for (std::uint8_t b = 0; b < self.body_count; ++b)
        if (self.models[b]) boss_follow_points(self.bodies[b]->shapes, *self.models[b]);
    // Outside the second arena the hands' shapes keep the points they just followed.
    if (!self.second_arena) return;
    for (const BossBody& side : self.sides)
        for (std::uint32_t i = 0; i < side.shapes.count; ++i)
            side.shapes.at(i)->centre = k_parked;
}

void boss7_take_damage(GoBoss& boss, float total)
{
    GoBoss7& self = boss_as<GoBoss7>(boss);
    // Damage that is zero, negative or ignored changes nothing. Otherwise it adds to damage_since
    // as well as taking HP.
    if (total <= 0.0f || self.damage_ignored) return;
    self.damage_since += total;
    self.status.hp -= total;
    if (self.status.hp < 1.0f) self.status.hp = 0.0f;
}

void boss7_after_damage(GoBoss& boss)
{
    GoBoss7& self = boss_as<GoBoss7>(boss);
    // Applied after damage, so a blow can only take HP down to 1000 while the floor holds.
    if (self.phase < k_floor_phases && self.hp_floor && self.status.hp < k_hp_floor)
        self.status.hp = k_hp_floor;
}

void boss7_death(GoBoss& boss)
{
    if (!g_whole_tick) return;
    // tick_count counts whole ticks only. The explosions need both HP below 1 and defeat_fading.
    ++boss.tick_count;
    if (boss.status.hp < 1.0f && boss.defeat_fading)
        boss_death_explosions(boss, boss_class(GO_CLASS_BOSS7)->explosions, boss.exploded);
}

void boss7_end_step(GoBoss& boss)
{
    // hit_flags is cleared once per whole tick.
    if (g_whole_tick) boss.hit_flags = 0;
}

// ---- Drawing --------------------------------------------------------------------------------------

void boss7_queue_draw(GoBoss& boss)
{
    GoBoss7& self = boss_as<GoBoss7>(boss);
    Model* model = self.models[0];
    if (!model) return;
    const D3DXVECTOR3 position = boss7_position(self);
    const ModelBounds bounds = model_bounds(*model);
    // The main model's bounding sphere culls all drawing, including the hands and both shadows. A
    // radius of 0 skips the cull.
    if (bounds.radius > 0.0f && !gfx_sphere_in_view(position + bounds.centre, bounds.radius)) return;
    if (self.alpha > 0.0f) boss_queue_item(self, boss_draw, position, self.alpha);
    if (self.side_alpha > 0.0f) boss_queue_item(self, boss7_draw_sides, self.side_position, self.side_alpha);
    const BossClass& row = *boss_class(GO_CLASS_BOSS7);
    const BossCaster body{self.models[row.shadow_model], &self.body, &self.world, &self.rotation};
    // The main shadow sits on the ground under the boss and goes to the first render texture.
    boss_shadow_pass(self, self.render_texture, {&body, 1}, D3DXVECTOR3(position.x, 0.0f, position.z),
                     row.shadow, self.alpha, GFX_RENDER_TEXTURE_BATCH);
    const BossCaster hands[] = {{self.models[4], &self.sides[0], &self.side_world, &self.side_rotation},
                                {self.models[5], &self.sides[1], &self.side_world, &self.side_rotation}};
    const D3DXVECTOR3 centre(self.side_position.x, 0.0f, self.side_position.z + k_side_shadow_back);
    // The hands' shadow uses its own target and batch, faded by side_alpha.
    boss_shadow_pass(self, self.side_target, hands, centre, k_side_shadow, self.side_alpha,
                     GFX_SECOND_RENDER_TEXTURE_BATCH);
}

void boss7_draw_models(GoBoss& boss, std::uint32_t flags)
{
    GoBoss7& self = boss_as<GoBoss7>(boss);
    // In the second arena the parked bits are cleared from the main body's draw flags.
    if (self.second_arena) flags &= ~k_parked_flags;
    if (self.models[0] && self.alpha > 0.0f) boss_draw_model(*self.models[0], self.alpha, flags);
}

void boss7_draw_sides(RenderQueueItem*, void* user)
{
    GoBoss7& self = boss_as<GoBoss7>(*static_cast<GoBoss*>(user));
    // The hands are never drawn in the second arena.
    if (!self.second_arena) boss_draw_flashed(self, draw_sides);
}

Boss7Shared* boss7_shared()
{
    // These free functions act on the first live boss of this class and do nothing, or return
    // empty, when there is none.
    GoBoss* boss = boss_first_live_of(GO_CLASS_BOSS7);
    return boss ? &boss_as<GoBoss7>(*boss).shared : nullptr;
}

GoXx* boss7_part(std::size_t slot)
{
    const GoBoss* boss = boss_first_live_of(GO_CLASS_BOSS7);
    return boss && slot < boss->Parts().size() ? boss->Parts()[slot].get() : nullptr;
}

void boss7_set_part_animation(std::int32_t range, std::int32_t blend, std::int32_t body)
{
    if (GoBoss* boss = boss_first_live_of(GO_CLASS_BOSS7))
        boss_as<GoBoss7>(*boss).SetPartAnimation(range, blend, body);
}

std::optional<D3DXVECTOR3> boss7_node(std::int32_t model, std::string_view name)
{
    const GoBoss* boss = boss_first_live_of(GO_CLASS_BOSS7);
    // A model index outside the model array gives no position.
    if (!boss || model < 0 || model >= static_cast<std::int32_t>(std::size(boss->models)))
        return std::nullopt;
    return boss7_node_of(boss->models[model], name);
}
