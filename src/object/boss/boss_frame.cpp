// The frame every boss class runs: its set-up, its update in the common order with the class's
// steps inserted by the row's hooks, its drawing and shadow, its gauge, its defeat and its end.
#include "object/boss/boss_local.h"

#include "core/errors.h"
#include "core/maths.h"
#include "core/timer.h"
#include "game/g_achievements.h"
#include "game/g_decal.h"
#include "game/g_hud.h"
#include "game/g_play_state.h"
#include "game/g_scene_map.h"
#include "game/g_scn_data.h"
#include "game/g_settings.h"
#include "game/g_sound.h"
#include "game/g_tick.h"
#include "gfx/g_gfx.h"
#include "gfx/go_effect.h"
#include "lowlv/d3d/d3d_shader.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/boss/boss_command.h"
#include "object/go_mesh.h"
#include "object/xx/go_xx.h"
#include "scenegraph/render_target.h"
#include "scenegraph/renderer_camera.h"
#include "scenegraph/resrc_mgr.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t k_instance_flags = 13;
constexpr std::uint32_t k_body_class = HIT_ENEMY | HIT_ACTIVE;
constexpr std::uint32_t k_body_targets = HIT_PLAYER_BODY | HIT_PLAYER_ATTACK;
constexpr float k_part_radius = 0.5f;
constexpr float k_part_hp_scale = 10.0f;
constexpr float k_def_999 = 999.0f;
constexpr float k_flash_fall = 0.075f;
constexpr float k_fade_step = 0.0065f;
constexpr float k_end_battle_alpha = 0.2f;
constexpr std::int32_t k_flat_volume = 1024;
constexpr int k_row_opaque = 6;
constexpr int k_row_translucent = RQ_ROW_MESHES;
constexpr int k_decal_kind = 2;
constexpr int k_blob_batch = 3;
constexpr std::uint8_t k_blob_factor = 192;
constexpr std::uint32_t k_key0_mask = 0xFFFFFF;
constexpr std::int32_t k_ring_count = 7;
constexpr D3DCOLOR k_ring_colour = 0xC0FFFFFF;
constexpr float k_ring_size = 0.55f;
constexpr float k_ring_size_step = 0.005f;
constexpr float k_ring_radius = 0.32f;
constexpr float k_ring_speed = 0.012f;
constexpr std::uint32_t k_ring_chance = 8;
constexpr float k_burst_scale_step = 0.01f;
constexpr std::int32_t k_enemy_side = 1;
constexpr float k_cut_small = 5.0f;
constexpr float k_cut_large = 10.0f;
constexpr std::int32_t k_retries_small = 20;
constexpr std::int32_t k_retries_large = 50;
const D3DXVECTOR3 k_up(0.0f, 1.0f, 0.0f);

const BossClass& row_of(const GoBoss& boss)
{
    // Looks up the boss's class row by its class code and dereferences it without a null check, so
    // every caller needs a class code that has a row.
    return *boss_class(boss.class_code);
}

// ---- Init ---------------------------------------------------------------------------------------

void load_models(GoBoss& boss, const BossClass& row)
{
    // Loads only as many models as both the class row lists and the boss has slots for; a row with
    // more paths than slots ignores the extras.
    const std::size_t count = std::min(row.model_paths.size(), std::size(boss.models));
    for (std::size_t i = 0; i < count; ++i) {
        const char* path = row.model_paths[i];
        const ResourceHandle handle =
            ResrcMgr::Load(path, ResrcLoadParams{}, RESRC_POOL_MODEL, RESRC_KEEP_CACHED);
        const ResourceRecord* record = ResrcMgr::Get(handle);
        // A missing record, a null object or a record from another pool all count as a failed
        // load.
        if (!record || !record->object || record->pool != RESRC_POOL_MODEL) {
            // The manager's last result is reported when it is a failure code; otherwise
            // ERR_OPEN_FILE stands in, so the raised error always carries a failure code.
            const HRESULT code = FAILED(g_resrc_last_result) ? g_resrc_last_result : ERR_OPEN_FILE;
            err_raise_code(code, path, row.source, row.line);
        }
        boss.models[i] = static_cast<Model*>(record->object);
    }
    // Only the first model, the one the body binds to and draws, gets the material flag.
    if (boss.models[0]) model_set_material_flag(*boss.models[0]);
}

void make_parts(GoBoss& boss, const BossClass& row)
{
    // The parts run in slot order, so part i always belongs to part row i; a class with more part
    // rows than slots gets parts only for the first slots.
    const std::span<ObjHandle<GoXx>> slots = boss.Parts();
    const std::size_t count = std::min(row.parts.size(), slots.size());
    for (std::size_t i = 0; i < count; ++i) {
        const BossPartRow& part_row = row.parts[i];
        GoXx* part = obj_create<GoXx>(g_pool_xx);
        // The slot stays empty and the loop goes on; later code reaches parts through
        // boss_live_part, which returns null for the empty slot.
        if (!part) continue; // a full pool leaves the slot empty
        goxx_init_hit_chain({.owner_kind = row.info.owner_kind,
                             .part_index = static_cast<std::int32_t>(i),
                             .radius = k_part_radius,
                             .notify = part_row.notify,
                             .node_count = static_cast<std::uint32_t>(part_row.shapes.size())},
                            *part);
        // The part copies the boss's status, and its hp and max_hp are then multiplied by
        // k_part_hp_scale, so a boss with 300 hp gives parts 3000 hp each.
        part->status = boss.status;
        part->status.hp *= k_part_hp_scale;
        part->status.max_hp *= k_part_hp_scale;
        std::copy(part_row.resist.begin(), part_row.resist.end(), part->status.resist);
        part->attack.attack_factor = 1.0f;
        if (part_row.def_999) part->status.def = k_def_999;
        // The boss holds a reference on each part it keeps; the destructor drops that reference
        // before killing the part.
        ++part->ref_count;
        slots[i] = ObjHandle<GoXx>(part);
    }
}

void preload_sounds(const BossClass& row)
{
    // Sounds are preloaded only while sound effects play; otherwise nothing is loaded.
    if (!g_play_effect) return;
    for (std::int32_t id : row.sounds)
        sound_load_effect(id);
}

// Each shape of the chain on its point, copying the class bits and mask of `like`, linked in order.
void place_chain(BossShapes& shapes, const HitShape& like, const Model& model, float radius_factor)
{
    HitShape* previous = nullptr;
    // Shape i takes model point i's position, and its radius is the point's radius times
    // radius_factor, so a point of radius 2 with factor 0.5 gives 1.
    for (std::uint32_t i = 0; i < shapes.count; ++i) {
        HitShape& shape = *shapes.at(i);
        shape.class_bits = like.class_bits;
        shape.target_mask = like.target_mask;
        shape.cylinder = 0;
        shape.radius = model.points[i].radius * radius_factor;
        shape.centre = model.points[i].position;
        // Each shape is linked from the one before it; the last shape's next is left as the
        // builder set it.
        if (previous) previous->next = &shape;
        previous = &shape;
    }
}

// ---- Update -------------------------------------------------------------------------------------

void run(void (*hook)(GoBoss&), GoBoss& boss)
{
    if (hook) hook(boss);
}

void default_advance(GoBoss& boss)
{
    // A body without a bound instance does not advance; g_frame_step scales the animation time.
    if (boss.body.instance.model) model_anim_advance(boss.body.instance, g_frame_step);
}

void default_take_damage(GoBoss& boss, float total)
{
    // Zero or negative totals never heal the boss, they are skipped.
    if (total > 0.0f) boss.status.hp -= total;
    // An hp below 1 counts as dead throughout this file, so 0.6 left after a hit is snapped to 0.
    if (boss.status.hp >= 1.0f) return;
    boss.status.hp = 0.0f;
    // Only classes whose row asks for it also zero the hp of their live parts at death.
    if (!row_of(boss).zero_parts_at_death) return;
    for (const ObjHandle<GoXx>& slot : boss.Parts())
        if (GoXx* part = boss_live_part(slot)) part->status.hp = 0.0f;
}

void place_shape(HitShape& shape, const HitShape& from)
{
    shape.centre = from.centre;
    shape.radius = from.radius;
}

// The part on its shapes: a shape past the chain leaves what it would place where it was.
void place_part(GoXx& part, const BossPartRow& part_row, const BossShapes& shapes)
{
    if (part_row.shapes.empty()) return;
    // A negative anchor means the part sits on the first shape the row lists; for shapes {4, 5, 6}
    // and anchor -1 the part goes to shape 4.
    const std::uint32_t anchor =
        part_row.anchor < 0 ? part_row.shapes[0] : static_cast<std::uint32_t>(part_row.anchor);
    if (const HitShape* from = shapes.at(anchor)) {
        matrix_set_position(part.world, from->centre);
        place_shape(part.hit_shape, *from);
        place_shape(part.attack.shape, *from);
    }
    // Chain node n-1 follows the row's shape n, because node 0 of the row is the part's own hit
    // shape; with shapes {4, 5, 6} chain nodes 0 and 1 go to shapes 5 and 6.
    HitChain& chain = part.area<HitChain>();
    // Stops at whichever is shorter, the row's shape list or the chain's node count.
    for (std::size_t n = 1; n < part_row.shapes.size() && n < chain.node_count; ++n)
        if (const HitShape* from = shapes.at(part_row.shapes[n])) place_shape(chain.nodes[n - 1], *from);
}

float step_parts(GoBoss& boss, const BossClass& row)
{
    float total = 0.0f;
    const std::span<ObjHandle<GoXx>> slots = boss.Parts();
    const std::size_t count = std::min(row.parts.size(), slots.size());
    for (std::size_t i = 0; i < count; ++i) {
        GoXx* part = boss_live_part(slots[i]);
        if (!part) continue;
        const BossPartRow& part_row = row.parts[i];
        // Parts whose body index is past body_count are not moved, but their damage is still
        // collected below.
        if (part_row.body < boss.body_count) place_part(*part, part_row, boss.bodies[part_row.body]->shapes);
        HitChain& chain = part->area<HitChain>();
        // The damage is read and then zeroed, so each hit counts once toward the boss's total.
        const float damage = chain.damage_taken;
        chain.damage_taken = 0.0f;
        total += damage;
        // The class hook sees each live part with the damage it took this tick.
        if (row.hooks.part_step) row.hooks.part_step(boss, i, *part, damage);
    }
    return total;
}

void whole_tick_steps(GoBoss& boss, const BossClass& row)
{
    // Only body-tracked classes refresh their hit shapes, collect part damage and apply it; the
    // other steps below run for every class.
    if (row.body_tracked) {
        combat_tick_hit_once_list(boss);
        if (row.hooks.follow_points)
            row.hooks.follow_points(boss);
        else if (boss.models[0])
            boss_follow_points(boss.body.shapes, *boss.models[0]);
        const float total = step_parts(boss, row);
        if (row.hooks.take_damage)
            row.hooks.take_damage(boss, total);
        else
            default_take_damage(boss, total);
    }
    // after_damage still runs when the boss has just died, but frame events and the class's frame
    // step are skipped once hp is below 1.
    run(row.hooks.after_damage, boss);
    if (boss.status.hp < 1.0f) return;
    boss_fire_events(boss, boss.body, row.events);
    run(row.hooks.frame_events, boss);
}

void default_death(GoBoss& boss, const BossClass& row)
{
    // Explosions go off only once the defeat sequence has started fading; boss.exploded keeps the
    // per-shape burst counts between calls.
    if (boss.defeat_fading) boss_death_explosions(boss, row.explosions, boss.exploded);
}

void update_gauge(GoBoss& boss)
{
    // The HUD is updated only when hp changes, so an unchanged boss does not reset the gauge each
    // tick.
    if (boss.status.hp == boss.shown_hp) return;
    boss.shown_hp = boss.status.hp;
    hud_gauge_set(boss.object_id, HUD_GAUGE_ENEMY, boss.status.hp, boss.status.max_hp);
}

// The frame, not each class, keeps the gauge in step, so a class cannot forget it.
void follow_the_gauge(GoBoss& boss, const BossHooks& hooks)
{
    if (!g_whole_tick) return;
    // Without a shows_gauge hook, the gauge follows the boss only in mode 0, when it thinks for
    // itself rather than playing a script.
    const bool shown = hooks.shows_gauge ? hooks.shows_gauge(boss) : boss.control.mode == 0;
    if (shown) update_gauge(boss);
}

void simulate(GoBoss& boss, const BossClass& row)
{
    const BossHooks& hooks = row.hooks;
    // The order below is fixed: animation, thinking or scripting, gauge, alpha, move, turn, flash,
    // pose, then whole-tick hits and events, death and the end step; hooks slot into their places
    // or replace the defaults.
    if (hooks.advance)
        hooks.advance(boss);
    else
        default_advance(boss);
    run(hooks.before_think, boss);
    // Mode 0 runs the class's think; any other mode plays the scripted animation through the class
    // hook or the common player.
    if (boss.control.mode == 0)
        run(hooks.think, boss);
    else if (hooks.scripted)
        hooks.scripted(boss);
    else
        boss_play_scripted(boss.body, boss.control);
    follow_the_gauge(boss, hooks);
    run(hooks.after_think, boss);
    boss_step_alpha(boss.alpha, boss.control, g_frame_step);
    if (hooks.move)
        hooks.move(boss);
    else
        boss_step_move(boss.world, boss.control, g_frame_step);
    if (hooks.turn)
        hooks.turn(boss);
    else
        boss_step_turn(boss.yaw, boss.rotation, boss.control, g_frame_step);
    // The flash falls by 0.075 per frame step and stops at 0, so a flash of 1.0 lasts 14 steps of
    // 1.0.
    boss.flash = std::max(0.0f, boss.flash - k_flash_fall * g_frame_step);
    run(hooks.after_motion, boss);
    // Posing and after_pose need a bound instance; a boss without one skips both.
    if (boss.body.instance.model) {
        model_instance_update(boss.body.instance, boss.world, boss.rotation);
        run(hooks.after_pose, boss);
    }
    if (g_whole_tick) whole_tick_steps(boss, row);
    if (hooks.death)
        hooks.death(boss);
    else
        default_death(boss, row);
    run(hooks.end_step, boss);
}

// ---- Drawing ------------------------------------------------------------------------------------

std::uint32_t draw_flags(const BossClass& row)
{
    // A class has two draw flag sets and picks one by whether bump mapping is on.
    return g_dp3_bump ? row.draw_flags_bump : row.draw_flags_plain;
}

void default_draw_models(GoBoss& boss, std::uint32_t flags)
{
    // The boss is not drawn while its alpha is at or below its class's minimum, and not at all
    // without a first model.
    if (!boss.models[0] || boss.alpha <= row_of(boss).min_draw_alpha) return;
    boss_draw_model(*boss.models[0], boss.alpha, flags);
}

std::uint8_t shadow_strength(GoBoss& boss, const BossShadowRow& row, float alpha)
{
    // The row has one factor for thinking and one for scripted modes.
    const float factor = static_cast<float>(boss.control.mode == 0 ? row.alpha_think : row.alpha_script);
    // An unscaled row uses the factor directly as the strength.
    if (!row.alpha_scaled) return static_cast<std::uint8_t>(factor);
    const auto shadow_alpha = row_of(boss).hooks.shadow_alpha;
    // Without a hook the factor is scaled by alpha and clamped to a byte, so a factor of 160 at
    // alpha 0.5 gives 80.
    const float value = shadow_alpha ? shadow_alpha(boss, factor) : factor * alpha;
    return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

// An effect may follow the boss or a node of its models; the models outlive the boss in the
// cache, but nothing moves their nodes once it is gone.
void release_lent_matrices(const GoBoss& boss)
{
    eft_release_matrix(&boss.world);
    for (const Model* model : boss.models) {
        if (!model) continue;
        eft_release_matrix(&model->transform);
        for (const ModelNode& node : model->nodes)
            eft_release_matrix(&node.pose.world);
    }
}

// ---- The end of a fight -------------------------------------------------------------------------

void burst(const HitShape& shape, const BossExplosions& style)
{
    // When the class uses rings, a ring goes out whenever math_rand_mod(8) returns 0, and then no
    // particle effect is spawned for that burst.
    if (style.ring && math_rand_mod(k_ring_chance) == 0) {
        // A draw of 40 gives a ring size of 0.55 + 40 × 0.005 = 0.75.
        const float size = k_ring_size + static_cast<float>(math_rand_mod(100)) * k_ring_size_step;
        goxx_spawn_dust_ring(k_ring_count, k_ring_colour, false, shape.centre, size, k_ring_radius,
                             k_ring_speed, 0.0f, false);
        return;
    }
    // A negative effect id means the class has rings only.
    if (style.effect < 0) return;
    D3DXVECTOR3 scale;
    // Each axis draws its own scale, so bursts are not uniform: a base of 1 and a draw of 20 gives
    // 1.2 on that axis.
    scale.z = style.scale_base + static_cast<float>(math_rand_mod(50)) * k_burst_scale_step;
    scale.y = style.scale_base + static_cast<float>(math_rand_mod(50)) * k_burst_scale_step;
    scale.x = style.scale_base + static_cast<float>(math_rand_mod(50)) * k_burst_scale_step;
    // The scales are drawn even when the particle pool is full; only the spawn is skipped.
    if (!eft_particle_pool_has_room()) return;
    eft_spawn(style.effect, shape.centre, D3DXVECTOR3(), scale, 0, k_enemy_side, nullptr, 0.0f, 1.0f, 0, 0,
              ATTACK_ELEMENT_NONE);
}

} // namespace

// ---- The frame ------------------------------------------------------------------------------------

void boss_frame_init(GoBoss& boss)
{
    const BossClass& row = row_of(boss);
    // Models load first because the body, shapes, shadow and draw all read boss.models[0].
    load_models(boss, row);
    boss.alpha = 1.0f;
    // The status comes from the scene data's parameters for the row's type, then the class hook
    // adjusts it; parts made below copy the adjusted status.
    scn_data_eex_params(boss.status, row.eex_type);
    run(row.hooks.adjust_status, boss);
    if (boss.models[0]) boss_bind_body(boss.body, *boss.models[0], row.first_range);
    // Control is cleared to mode 0 with no move, turn or alpha change pending, so the boss starts
    // thinking for itself.
    boss.control = {};
    boss.body.prev_state = boss.body.state;
    // The hit-once list points into the boss's own entry array, with its full length as capacity.
    boss.hit_once = boss.hit_once_entries;
    boss.hit_once_count = static_cast<std::uint32_t>(std::size(boss.hit_once_entries));
    // The body shape's class and mask are set before the shapes are built, since place_chain
    // copies them to every shape.
    boss.hit_shape.class_bits = k_body_class;
    boss.hit_shape.target_mask = k_body_targets;
    // With shape_head the chain lives entirely in its own array; otherwise the boss's hit_shape
    // heads it.
    if (boss.models[0] && row.shape_head)
        boss_build_own_shapes(boss.body.shapes, boss.hit_shape, *boss.models[0], row.shape_radius_factor);
    else if (boss.models[0])
        boss_build_shapes(boss.body.shapes, boss.hit_shape, *boss.models[0], row.shape_radius_factor);
    make_parts(boss, row);
    boss_make_render_texture(boss);
    boss.c23_override = 0.0f;
    if (g_dp3_bump) {
        const std::array<float, 4>& c = row.bump_colour;
        // With bump mapping on, the class's colour replaces the scene's ambient light, which
        // affects everything lit after it.
        g_scene_lighting.ambient = D3DXVECTOR4(c[0], c[1], c[2], c[3]);
    }
    // The class's init runs after the common set-up, so it can read and change the models, shapes
    // and parts made above.
    run(row.hooks.init, boss);
    preload_sounds(row);
}

void GoBoss::Update()
{
    const BossClass& row = row_of(*this);
    // every_call runs even while paused, before the pause check.
    run(row.hooks.every_call, *this);
    if (!g_paused) simulate(*this, row);
    // Drawing is queued only on frames that draw, paused or not.
    if (!g_draw_frame) return;
    if (row.hooks.queue_draw)
        row.hooks.queue_draw(*this);
    else
        boss_queue_draw(*this);
}

GoBoss::~GoBoss()
{
    // Effects that follow the boss or its models' nodes are released first, while the models are
    // still held.
    release_lent_matrices(*this);
    for (Model*& model : models) {
        // Models go back to the resource manager's model pool and the slots are nulled.
        if (model) ResrcMgr::Release(RESRC_POOL_MODEL, model);
        model = nullptr;
    }
    for (ObjHandle<GoXx>& slot : parts) {
        GoXx* part = slot.get();
        if (!part) continue;
        // The reference taken in make_parts is dropped, without going below 0, before the part is
        // killed.
        if (part->ref_count > 0) --part->ref_count;
        go_kill(*part);
        slot = {};
    }
    gfx_release_render_texture(render_texture);
    // Only bodies with a bound instance free it.
    for (std::uint8_t b = 0; b < body_count; ++b)
        if (bodies[b] && bodies[b]->instance.model) model_instance_free(bodies[b]->instance);
}

// ---- Bodies -------------------------------------------------------------------------------------

void boss_bind_body(BossBody& body, Model& model, std::int32_t first_range)
{
    model_instance_init(body.instance, model, k_instance_flags);
    // The first range starts unblended from its start, with no end offset.
    model_anim_play(body.instance, static_cast<std::uint32_t>(first_range), false, 0, MODEL_END_OFFSET_NONE);
    body.state = first_range;
    // Resetting event_frame to 0 lets events on frame 0 of the new range fire, since
    // boss_fire_events skips only a frame equal to event_frame.
    body.event_frame = 0;
}

void boss_build_shapes(BossShapes& shapes, HitShape& first, const Model& model, float radius_factor)
{
    const std::size_t count = model.points.size();
    // The caller's shape heads the chain and the array holds only the remaining count - 1, so a
    // model with a single point gets no array.
    shapes.first = &first;
    shapes.count = static_cast<std::uint32_t>(count);
    shapes.further.reset(count > 1 ? new HitShape[count - 1]{} : nullptr);
    // Cleared because place_chain never writes the last shape's next, and a single-shape chain
    // ends at first.
    first.next = nullptr;
    place_chain(shapes, first, model, radius_factor);
}

void boss_build_own_shapes(BossShapes& shapes, const HitShape& like, const Model& model, float radius_factor)
{
    const std::size_t count = model.points.size();
    // Every shape is in the array and first points at its start; a model with no points leaves
    // first null and count 0.
    shapes.further.reset(count > 0 ? new HitShape[count]{} : nullptr);
    shapes.first = shapes.further.get();
    shapes.count = static_cast<std::uint32_t>(count);
    place_chain(shapes, like, model, radius_factor);
}

void boss_start_range(GoBoss& boss, BossBody& body, std::int32_t range, bool blend)
{
    if (body.instance.model)
        model_anim_play(body.instance, static_cast<std::uint32_t>(range), blend, 0, MODEL_END_OFFSET_NONE);
    body.state = range;
    // Each range started here takes a fresh attack id for the boss and its attack shape.
    boss.attack_id = go_next_object_id(boss.class_code);
    boss.attack.shape.attack_id = boss.attack_id;
    // Cleared so events of the new range can fire from frame 0.
    body.event_frame = 0;
}

void boss_play_scripted(BossBody& body, const BossControl& control)
{
    // The scripted range starts only when it differs from the body's state, so a running range is
    // not restarted every tick.
    if (control.anim == body.state) return;
    if (body.instance.model)
        model_anim_play(body.instance, static_cast<std::uint32_t>(control.anim), control.anim_blend != 0,
                        static_cast<std::uint32_t>(control.anim_first),
                        static_cast<std::uint32_t>(control.anim_last));
    body.state = control.anim;
}

bool boss_range_ended(const BossBody& body)
{
    // Without a bound instance a range never counts as ended.
    return body.instance.model && (body.instance.state & MODEL_STATE_ENDED) != 0;
}

std::int32_t boss_frame_of(const BossBody& body)
{
    // The frame is the floor of the instance time, so 12.7 gives 12.
    return static_cast<std::int32_t>(std::floor(body.instance.time));
}

const BossChainStep* boss_chain_next(std::span<const BossChainStep> rows, std::int32_t prev_state)
{
    // The first row whose from matches wins; null when none does.
    for (const BossChainStep& step : rows)
        if (step.from == prev_state) return &step;
    return nullptr;
}

void boss_step_alpha(float& alpha, const BossControl& control, float step)
{
    // A rate of 1 or more jumps straight to the target, 0 holds, and any other rate approaches by
    // rate times step, so 0.02 at step 1 moves alpha by at most 0.02.
    if (control.alpha_rate >= 1.0f)
        alpha = control.alpha_target;
    else if (control.alpha_rate != 0.0f)
        math_approach(alpha, control.alpha_target, control.alpha_rate * step);
}

void boss_step_move(D3DXMATRIX& world, BossControl& control, float step)
{
    // A stop radius of 0 means no move is running.
    if (control.move_stop_radius == 0.0f) return;
    const D3DXVECTOR3 velocity(control.move_velocity);
    const D3DXVECTOR3 position = matrix_position(world) + velocity * step;
    matrix_set_position(world, position);
    const D3DXVECTOR3 to_target = D3DXVECTOR3(control.move_target) - position;
    // The move ends once the boss is within the stop radius; with radius 2 a squared distance of 3
    // is within 4 and stops it, clearing the radius that the move test waits on.
    if (D3DXVec3LengthSq(&to_target) <= control.move_stop_radius * control.move_stop_radius)
        control.move_stop_radius = 0.0f;
}

void boss_step_turn(float& yaw, D3DXMATRIX& rotation, const BossControl& control, float step)
{
    // Nothing happens once the yaw equals its target exactly.
    if (yaw == control.yaw_target) return;
    yaw = math_turn_toward(control.turn_speed * step, yaw, control.yaw_target);
    // D3DXMatrixRotationY rebuilds the whole matrix, so the translation row is saved here and
    // written back after.
    const D3DXVECTOR3 velocity = D3DXVECTOR3(rotation._41, rotation._42, rotation._43);
    D3DXMatrixRotationY(&rotation, yaw);
    rotation._41 = velocity.x;
    rotation._42 = velocity.y;
    rotation._43 = velocity.z;
}

void boss_follow_points(BossShapes& shapes, Model& model)
{
    model_update_points(model);
    // Only as many shapes follow as both the chain and the model's refreshed points have.
    const std::uint32_t count = std::min(shapes.count, static_cast<std::uint32_t>(model.points.size()));
    for (std::uint32_t i = 0; i < count; ++i)
        shapes.at(i)->centre = model.points[i].position;
}

void boss_pose_like(Model& other, const BossBody& body, const D3DXMATRIX& world, const D3DXMATRIX& rotation)
{
    const ModelInstance& instance = body.instance;
    const float start = instance.range_start;
    // The range's length counts both end frames and is at least 1, so a range from 10 to 29 gives
    // 20.
    const float length = std::max(instance.range_end - start + 1.0f, 1.0f);
    model_apply_animation(other, static_cast<std::uint32_t>(length), static_cast<std::uint32_t>(start),
                          instance.time, 0.0f, world, rotation);
}

void boss_mesh_still_material(GoMesh& mesh)
{
    std::vector<ModelMaterial>& materials = mesh.anim_instance.materials;
    if (materials.empty()) return;
    ModelMaterial& first = materials.front();
    // Only the first material is touched; its UV animation bit is set with its value and first
    // channel base at 0.
    first.bits |= MODEL_MAT_UV_ANIM;
    first.values[0] = 0.0f;
    first.channels[0].base = 0.0f;
}

void boss_fire_events(GoBoss& boss, BossBody& body, std::span<const BossFrameEvent> rows)
{
    // Events fire only on whole ticks.
    if (!g_whole_tick || rows.empty()) return;
    const std::int32_t frame = boss_frame_of(body);
    // A frame that already fired an event is skipped, so a frame held over several ticks fires
    // once.
    if (frame == body.event_frame) return;
    bool fired = false;
    for (const BossFrameEvent& row : rows) {
        // A negative last_state makes the row cover a single state; otherwise any state from state
        // to last_state inclusive matches.
        const std::int32_t last = row.last_state < 0 ? row.state : row.last_state;
        if (body.state < row.state || body.state > last || row.frame != frame) continue;
        if (row.action) row.action(boss, body);
        if (row.sound >= 0) sound_play(row.sound, k_flat_volume);
        fired = true;
    }
    // event_frame moves only when something fired, so all rows matching one frame fire together.
    if (fired) body.event_frame = frame;
}

// ---- Drawing --------------------------------------------------------------------------------------

void boss_queue_item(GoBoss& boss, RqCallback callback, const D3DXVECTOR3& at, float alpha,
                     std::optional<std::int32_t> key1)
{
    // Only a fully opaque boss goes to the opaque row, and not while a prepass is requested.
    const bool opaque = alpha == 1.0f && !g_play_state.prepass_request;
    auto* item = reinterpret_cast<RqCallbackItem*>(
        rq_alloc(opaque ? k_row_opaque : k_row_translucent, RQ_TYPE_CALLBACK, RQ_SIZE_CALLBACK));
    if (!item) return;
    const D3DXVECTOR3 to_eye = at - D3DXVECTOR3(g_camera_state.eye);
    // key0 is the next serial cut to its low 24 bits.
    item->header.key0 = rq_next_serial() & k_key0_mask;
    // A given key1 replaces the depth key taken from the squared distance to the eye.
    item->header.key1 = key1 ? *key1 : rq_depth_key(D3DXVec3LengthSq(&to_eye));
    item->callback = callback;
    item->user = &boss;
}

void boss_shadow_pass(GoBoss& boss, const RenderTexture& target, std::span<const BossCaster> casters,
                      const D3DXVECTOR3& centre, const BossShadowRow& row, float alpha, int batch)
{
    // A render texture that can be set gets the casters drawn into it and a decal whose alpha byte
    // is the shadow strength; otherwise the simpler blob below is used.
    if (SUCCEEDED(renderer_set_render_texture(target))) {
        for (const BossCaster& caster : casters) {
            if (!caster.model) continue;
            // Each caster's model is posed like its body before it is drawn into the texture.
            boss_pose_like(*caster.model, *caster.body, *caster.world, *caster.rotation);
            renderer_draw_model_with_view(centre, target.projection, *caster.model, row.view_distance);
        }
        renderer_restore_target();
        // The strength goes into the top byte, the alpha of a D3DCOLOR, with black colour.
        const std::uint32_t packed = static_cast<std::uint32_t>(shadow_strength(boss, row, alpha)) << 24;
        decal_draw(centre, k_decal_kind, batch, packed, row.size, row.height, k_up, false);
        return;
    }
    // A row with no blob size draws no shadow when the texture path fails.
    if (row.blob_size <= 0.0f) return;
    // The blob uses a fixed alpha of 192.
    const std::uint32_t blob = static_cast<std::uint32_t>(k_blob_factor) << 24;
    const D3DXVECTOR3 at(centre.x, centre.y + row.blob_lift, centre.z);
    decal_draw(at, k_decal_kind, k_blob_batch, blob, row.blob_size, row.height, k_up, row.blob_quad_only);
}

void boss_queue_draw(GoBoss& boss)
{
    Model* model = boss.models[0];
    if (!model) return;
    const BossClass& row = row_of(boss);
    const D3DXVECTOR3 position = matrix_position(boss.world);
    const ModelBounds bounds = model_bounds(*model);
    // A model with zero bound radius is never culled; otherwise the boss is skipped when its
    // bounding sphere is out of view, shadow included.
    if (bounds.radius > 0.0f && !gfx_sphere_in_view(position + bounds.centre, bounds.radius)) return;
    // The shadow below is queued even when the boss is fully faded.
    if (boss.alpha > 0.0f) boss_queue_item(boss, boss_draw, position, boss.alpha);
    const BossCaster caster{boss.models[row.shadow_model], &boss.body, &boss.world, &boss.rotation};
    const D3DXVECTOR3 centre =
        row.shadow.place_y ? D3DXVECTOR3(position.x, *row.shadow.place_y, position.z) : position;
    boss_shadow_pass(boss, boss.render_texture, {&caster, 1}, centre, row.shadow, boss.alpha,
                     GFX_RENDER_TEXTURE_BATCH);
}

void boss_draw(RenderQueueItem*, void* user)
{
    auto& boss = *static_cast<GoBoss*>(user);
    const auto draw = row_of(boss).hooks.draw_models;
    // A class's draw hook replaces only the model draw; the flash and constant handling around it
    // stay common.
    boss_draw_flashed(boss, draw ? draw : default_draw_models);
}

void boss_draw_flashed(GoBoss& boss, void (*draw)(GoBoss& boss, std::uint32_t flags))
{
    const bool flashed = boss.flash != 0.0f;
    const bool overridden = boss.c23_override != 0.0f;
    // The flash and the override both go to vertex shader constant 23; with both set, the override
    // is written last.
    if (flashed) renderer_set_vs_constant23(boss.flash);
    if (overridden) renderer_set_vs_constant23_uniform(boss.c23_override);
    draw(boss, draw_flags(row_of(boss)));
    // The constant is reset to 0 after drawing, so other draws do not inherit the flash.
    if (flashed || overridden) renderer_set_vs_constant23(0.0f);
}

void boss_draw_model(Model& model, float alpha, std::uint32_t flags)
{
    // A model without nodes is not drawn.
    if (model.nodes.empty()) return;
    model.fade = alpha;
    model_draw_node_tree(model, &model.nodes.front(), flags);
    model_draw_end(model);
    model.fade = 1.0f; // the next user of the shared model starts unfaded
}

// ---- The end of a fight -------------------------------------------------------------------------------

void boss_death_explosions(GoBoss& boss, const BossExplosions& style, std::span<std::uint8_t> counts)
{
    const std::uint32_t limit =
        std::min<std::uint32_t>(style.limit, static_cast<std::uint32_t>(counts.size()));
    for (std::uint8_t b = 0; b < boss.body_count; ++b) {
        const BossShapes& shapes = boss.bodies[b]->shapes;
        const std::uint32_t count = std::min(shapes.count, limit);
        for (std::uint32_t i = 0; i < count; ++i) {
            // Shapes that reached the style's cap burst no more, and each other shape bursts on a
            // one-in-chance draw.
            if (counts[i] >= style.cap) continue;
            if (math_rand_mod(static_cast<std::int32_t>(style.chance)) != 0) continue;
            burst(*shapes.at(i), style);
            ++counts[i];
        }
    }
}

float boss_retry_cut()
{
    // Time attack never shortens; otherwise 20 to 49 retries give 5 and 50 or more give 10, so 30
    // retries give 5.
    if (play_flag(GF_TIME_ATTACK) != 0) return 0.0f;
    if (play_flag(GF_RETRY_COUNT) >= k_retries_large) return k_cut_large;
    if (play_flag(GF_RETRY_COUNT) >= k_retries_small) return k_cut_small;
    return 0.0f;
}

void boss_release_gauge(const GoBoss& boss)
{
    HudGauge& gauge = g_hud_gauges[HUD_GAUGE_ENEMY];
    // The gauge is cleared only if this boss still owns it.
    if (gauge.owner == boss.object_id) gauge.owner = 0;
}

void boss_defeat_sequence(GoBoss& boss, std::int32_t defeat_range, std::span<const BossFrameEvent> sounds)
{
    // The sequence runs on whole ticks once hp is below 1.
    if (!g_whole_tick || boss.status.hp >= 1.0f) return;
    play_flag(GF_TA_CLOCK_STARTED) = 0;
    BossBody& body = boss.body;
    // The first call starts the defeat range blended, disarms the parts' chains and grants the
    // rewards; later calls find the range running and skip this, so rewards are granted once.
    if (body.state != defeat_range) {
        for (const ObjHandle<GoXx>& slot : boss.Parts())
            if (GoXx* part = boss_live_part(slot)) part->area<HitChain>().attack_switch = 0;
        boss_start_range(boss, body, defeat_range, true);
        combat_grant_rewards(boss.status);
        return;
    }
    boss_fire_events(boss, body, sounds);
    // Without a model, fading starts at once.
    if (boss_range_ended(body) || !body.instance.model) boss.defeat_fading = 1;
    if (!boss.defeat_fading) return;
    // Alpha falls 0.0065 per call, so from 1.0 it reaches 0.2 after 124 calls and 0 after 154.
    boss.alpha -= k_fade_step;
    // The battle ends once alpha is at or below 0.2; boss_end_battle is called again on each later
    // call, and defeat_done keeps its work to one run.
    if (boss.alpha <= k_end_battle_alpha) boss_end_battle(boss);
    if (boss.alpha <= 0.0f) {
        boss.alpha = 0.0f;
        boss_release_gauge(boss);
    }
}

void boss_end_battle(GoBoss& boss)
{
    // In time attack the battle flag is cleared on each call and nothing else is recorded.
    if (play_flag(GF_TIME_ATTACK) != 0) {
        play_flag(GF_BATTLE) = 0;
        return;
    }
    // While the player's hp is below 1 nothing is recorded and defeat_done stays clear, so a later
    // call can still record the win.
    if (boss.defeat_done || g_play_state.status.hp < 1.0f) return;
    boss.defeat_done = 1;
    const BossClass& row = row_of(boss);
    // A negative story flag or topic is skipped.
    if (row.story_flag >= 0) play_flag(row.story_flag) = 1;
    if (row.topic >= 0) g_play_state.topics[row.topic].known = 1;
    achv_update_collections();
    // Without a defeat_extras hook the player's power-ups are cleared.
    if (row.hooks.defeat_extras)
        row.hooks.defeat_extras(boss);
    else
        player_powerups_clear();
}

bool boss_strike_player(GoBoss& boss, const BossBlow& blow)
{
    if (!g_player) return false;
    // The attack and atk are saved and restored after the try, so the blow changes them only for
    // this one hit.
    const AttackDesc saved_attack = boss.attack;
    const float saved_atk = boss.status.atk;
    // Without a centre the blow lands at the boss's position.
    const D3DXVECTOR3 centre = blow.centre ? *blow.centre : matrix_position(boss.world);
    boss.attack.shape.centre = centre;
    boss.attack.shape.attack_id = boss.attack_id;
    boss.attack.shape.hold = blow.hold;
    boss.attack.attack_bonus = blow.bonus;
    boss.attack.attack_factor = blow.factor;
    boss.attack.strength = blow.strength;
    boss.attack.element = blow.element;
    boss.status.atk += blow.raise;
    const bool landed = combat_try_hit_player_side(*g_player, boss, true);
    boss.attack = saved_attack;
    boss.status.atk = saved_atk;
    return landed;
}

bool boss_statue_command(GoBoss& boss, const BossWords& in, const BossStatue& statue)
{
    // Returns false for codes other than 126 and 127, so the caller can try its other handlers.
    const std::int32_t code = in.i(0);
    if (code != BOSS_CMD_STATUE_MOVE && code != BOSS_CMD_STATUE_PLACE) return false;
    GoMesh* mesh = scene_find_mesh(statue.mesh);
    // A statue command is taken as handled even when the scene has no such mesh.
    if (!mesh) return true;
    D3DXVECTOR3 at = matrix_position(boss.world);
    if (code == BOSS_CMD_STATUE_MOVE) {
        // The mover steps toward the words every tick: a word past the floats' range would carry
        // the statue off to no place.
        mesh->SetMoveTarget(D3DXVECTOR3(at.x, scn_data_finite(in.f(1)), at.z), scn_data_finite(in.f(2)),
                            scn_data_finite(in.f(3)));
        return true;
    }
    // Command 127 puts the statue at the boss's position, raised by its lift, and spawns its flash
    // there.
    at.y += statue.lift;
    matrix_set_position(mesh->world, at);
    mesh->UpdateWorldMatrix();
    eft_spawn(statue.flash, at, D3DXVECTOR3(), D3DXVECTOR3(1.0f, 1.0f, 1.0f), 0, COMBAT_SIDE_PLAYER,
              &boss.status, 0.0f, 1.0f, statue.flash_strength, 0, ATTACK_ELEMENT_NONE);
    return true;
}

GoXx* boss_live_part(const ObjHandle<GoXx>& slot)
{
    GoXx* part = slot.get();
    // An empty slot and a dead part both give null.
    return part && !(part->flags & GO_FLAG_DEAD) ? part : nullptr;
}

void boss_stop_effect(ObjHandle<GoEffect>& handle)
{
    // The effect is asked to stop, and the handle is cleared in both cases.
    if (GoEffect* effect = handle.get()) effect->stop_request = 1;
    handle = {};
}

void boss_set_part_class(GoXx& part, std::uint32_t class_bits, std::uint32_t mask)
{
    part.hit_shape.class_bits = class_bits;
    part.hit_shape.target_mask = mask;
    const HitChain& chain = part.area<HitChain>();
    if (!chain.nodes) return;
    // Chain node n-1 pairs with the part's own shape at n 0, as in place_part, so node_count - 1
    // nodes are set.
    for (std::uint32_t n = 1; n < chain.node_count; ++n) {
        chain.nodes[n - 1].class_bits = class_bits;
        chain.nodes[n - 1].target_mask = mask;
    }
}
