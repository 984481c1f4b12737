// GoBoss3: the colossus and the creature. Its set-up, its steps on the frame, its two bodies'
// drawing and shadows, the arm's exposure and the statue commands.
#include "object/boss/go_boss3_local.h"

#include "core/maths.h"
#include "core/timer.h"
#include "game/g_play_state.h"
#include "game/g_tick.h"
#include "gfx/g_gfx.h"
#include "gfx/go_effect.h"
#include "lowlv/d3d/d3d_shader.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/boss/boss_command.h"
#include "object/xx/go_xx.h"
#include "scenegraph/renderer_camera.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

// Runs GoBoss3's two bodies: body 0, and a second body with its own animation, shapes, matrices,
// alpha and control. boss3_init binds the second body, chains every hit shape behind the object's
// own shape and adjusts resistances by the play flags. Frame hooks advance both animations at
// rates that depend on the range, step the second body's alpha, update its pose and keep hit
// shapes following the models. Damage hooks splash the second body, move hp into the defeat state
// once, and start seekers or the phase change. Draw hooks queue both bodies and their shadows,
// drawing each with its own light direction.
const char* const boss3_model_paths[4] = {"data\\enemy\\boss3\\boss3.qmo", "data\\enemy\\boss3\\boss3s.qmo",
                                          "data\\enemy\\boss3\\l\\boss3_l.qmo",
                                          "data\\enemy\\boss3\\l\\boss3s_l.qmo"};

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;

constexpr std::uint32_t k_part0[] = {3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                     20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36,
                                     37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53};
constexpr std::uint32_t k_part1[] = {55, 54, 55, 56};
constexpr std::uint32_t k_part2[] = {58, 57, 58, 59};
constexpr std::uint32_t k_part3[] = {0, 0, 1, 2, 60};
constexpr std::uint32_t k_part4[] = {3, 3};
constexpr std::uint32_t k_part5[] = {4, 0, 1, 2, 3, 4, 5, 6};
// Indices into part_slots and boss3_parts. The weak point and the arm get def 999 at defeat, and
// only hits on part 5, the second body's row, splash.
constexpr std::size_t k_weak_point = 3;
constexpr std::size_t k_arm = 4;
constexpr std::size_t k_second_part = 5;

// The Easy retry softening starts at 10 retries, and the defence cut counts only the retries
// beyond 3.
constexpr std::int32_t k_easy_retries = 10;
constexpr float k_easy_retry_atk = 0.75f;
constexpr float k_easy_retry_def = 1.25f;
constexpr std::int32_t k_easy_retry_grace = 3;
constexpr float k_easy_atk = 8.0f;
constexpr float k_easy_def = 5.0f;
constexpr float k_plain_atk = 1.0f;
constexpr float k_plain_def = 3.0f;
constexpr float k_easy_weak_resist = 2.5f;
constexpr float k_hard_resist = 0.015f;
constexpr float k_def_999 = 999.0f;

constexpr std::int32_t k_second_first_range = 1;
const D3DXVECTOR3 k_second_start(23.935f, -5.5f, 5.0f);
constexpr float k_second_start_turn = 1.5708f;

// The advance of body 0 by its range: the stance quickens with the difficulty, the arm's ranges
// and the hold with the wounds of the second half.
constexpr std::int32_t k_stance_range = 14;
// Indexed by the difficulty clamped to 0 to 2.
constexpr float k_stance_speed[] = {1.0f, 1.25f, 1.3333f};
constexpr std::int32_t k_arm_ranges[] = {7, 9, 12, 13};
constexpr std::int32_t k_hold_range = 10;
constexpr float k_wound_gain = 0.5f;
constexpr float k_frozen_alpha = 0.2f;
constexpr std::int32_t k_second_fast_first = 1;
constexpr std::int32_t k_second_fast_last = 3;
constexpr float k_second_fast = 1.5f;

constexpr std::int32_t k_defeat_range = 1;
// Outside the defeat range, shapes with no target mask are moved here every frame.
const D3DXVECTOR3 k_parked(-2000.0f, 0.0f, 0.0f);

// The second body's wounds: green pools and spatter at its nodes, unless the blow was of the two
// elements that leave none.
constexpr std::int32_t k_no_splash_elements[] = {1, 5};
// Node names run from f_0003 to f_0009.
constexpr std::int32_t k_splash_node_first = 3;
constexpr std::int32_t k_splash_node_span = 7;
constexpr std::int32_t k_splash_bursts = 3;
constexpr std::int32_t k_splash_count = 3;
constexpr D3DCOLOR k_splash_colour = 0xFF22CC44;
constexpr std::int32_t k_splash_lifetime = 300;
constexpr float k_splash_size_min = 1.2f;
constexpr float k_splash_size_max = 2.6f;
constexpr float k_splash_radius = 4.0f;
constexpr std::int32_t k_spatter = 90;
constexpr std::int32_t k_spatter_most = 10;
constexpr float k_spatter_scale = 2.0f;

// The wait state must have lasted more than 240 ticks, and at least two actors must be pooled,
// before the 20 in 100 draw.
constexpr float k_seeker_wait = 240.0f;
constexpr std::int32_t k_seeker_chance = 20;
constexpr std::int32_t k_seeker_actors = 2;

constexpr float k_view_radius_scale = 100.0f;
constexpr float k_shadow_alpha_min = 0.01f;

constexpr float k_draw_alpha_min = 0.01f;
constexpr float k_second_gone_x = -1000.0f;
// A light direction given as an angle about y and a height; light_from normalises it.
struct Boss3Light {
    float angle;
    float height;
};
constexpr Boss3Light k_main_light = {.angle = -k_pi / 2.0f, .height = 0.75f};
constexpr Boss3Light k_second_light = {.angle = 0.0785398f, .height = 1.25f};
// Which material's alpha follows which glow, and at what share.
struct Boss3Glow {
    std::size_t material;
    float share;
    bool second; // glows with the second body's glow, else with body 0's
};
constexpr Boss3Glow k_glows[] = {{.material = 7, .share = 0.75f, .second = false},
                                 {.material = 9, .share = 0.8f, .second = false},
                                 {.material = 6, .share = 0.675f, .second = true}};

constexpr BossStatue k_statue = {.mesh = "zou02", .flash = 279, .lift = 3.5f, .flash_strength = 0};

// The arm's exposure: the trunk's class bits and mask, the arm plates'.
constexpr std::uint32_t k_shut_class = HIT_ENEMY | HIT_ACTIVE;
constexpr std::uint32_t k_shut_mask = HIT_PLAYER_BODY | HIT_PLAYER_ATTACK;
constexpr std::uint32_t k_trunk_first = 4;
constexpr std::uint32_t k_trunk_last = 53;
constexpr std::uint32_t k_plates_last = 59;

void set_class(HitShape& shape, std::uint32_t class_bits, std::uint32_t mask)
{
    shape.class_bits = class_bits;
    shape.target_mask = mask;
}

float main_advance(const GoBoss3& self, float step)
{
    const std::int32_t range = self.body.state;
    const float d = static_cast<float>(play_flag(GF_DIFFICULTY));
    // wound is 1 - hp / (max_hp / 2): 0 at half hp, 1 at 0 hp, negative above half. For the arm
    // ranges at difficulty 0 and a quarter of max hp, wound 0.5 gives step * 1.25; at full hp
    // wound is -1 and they run at half speed.
    const float wound = 1.0f - self.status.hp / (self.status.max_hp / 2.0f);
    if (range == k_stance_range) {
        // Difficulty 1 gives 1.25, and any value above 2 uses 1.3333.
        const std::size_t level = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(d, 0.0f)), 0, 2);
        return step * k_stance_speed[level];
    }
    if (std::find(std::begin(k_arm_ranges), std::end(k_arm_ranges), range) != std::end(k_arm_ranges))
        return step + step * k_wound_gain * wound * (1.0f + d / 3.0f);
    // The hold range speeds up with the wound alone, ignoring difficulty.
    if (range == k_hold_range) return step + k_wound_gain * step * wound;
    return step;
}

void park_untargeted(const BossShapes& shapes)
{
    for (std::uint32_t i = 0; i < shapes.count; ++i)
        if (HitShape* shape = shapes.at(i); shape->target_mask == 0) shape->centre = k_parked;
}

void second_wounds(GoBoss3& self)
{
    // One to three pool bursts, each at a newly drawn node; a node missing from model 1 skips that
    // burst.
    const std::int32_t bursts = 1 + math_rand_mod(k_splash_bursts);
    for (std::int32_t b = 0; b < bursts; ++b)
        if (const auto at = boss3_second_node(self))
            goxx_spawn_blood_pools(k_splash_count, k_splash_colour, k_splash_lifetime, k_splash_size_min,
                                   k_splash_size_max, *at, k_splash_radius, false, true);
    // Zero to nine spatters, each jittered by -1 to 0.99 in x and z and by 0 to 1.49 upward.
    const std::int32_t spatters = math_rand_mod(k_spatter_most);
    for (std::int32_t e = 0; e < spatters; ++e) {
        const auto at = boss3_second_node(self);
        D3DXVECTOR3 jitter;
        jitter.x = static_cast<float>(math_rand_mod(200) - 100) / 100.0f;
        jitter.y = static_cast<float>(math_rand_mod(150)) / 100.0f;
        jitter.z = static_cast<float>(math_rand_mod(200) - 100) / 100.0f;
        if (at)
            boss3_effect(self, k_spatter, *at + jitter,
                         {.scale = D3DXVECTOR3(k_spatter_scale, k_spatter_scale, k_spatter_scale)});
    }
}

void light_from(const Boss3Light& light)
{
    // Overwrites the scene's light direction; boss3_draw_models saves and restores it around its
    // calls.
    D3DXVECTOR3 dir(std::cos(light.angle), light.height, std::sin(light.angle));
    D3DXVec3Normalize(&dir, &dir);
    g_scene_lighting.light_direction = D3DXVECTOR4(dir.x, dir.y, dir.z, 0.0f);
}

void set_glows(const GoBoss3& self, Model& model)
{
    // Materials past the end of the model's list are skipped. For example, material 7 takes 0.75
    // of glow_main.
    for (const Boss3Glow& glow : k_glows)
        if (glow.material < model.materials.size())
            model.materials[glow.material].alpha =
                (glow.second ? self.glow_second : self.glow_main) * glow.share;
}

void shadow_of(GoBoss3& self, std::uint8_t model, BossBody& body, const D3DXMATRIX& world,
               const D3DXMATRIX& rotation, float alpha)
{
    // Draws one caster using the given shadow model, placed at the body's x and z on y 0, with the
    // class's shadow settings.
    const BossCaster caster{self.models[model], &body, &world, &rotation};
    const D3DXVECTOR3 at = matrix_position(world);
    boss_shadow_pass(self, self.render_texture, {&caster, 1}, D3DXVECTOR3(at.x, 0.0f, at.z),
                     boss_class(GO_CLASS_BOSS3)->shadow, alpha, GFX_RENDER_TEXTURE_BATCH);
}

bool in_view(const Model* model, const D3DXVECTOR3& position)
{
    // A null model counts as out of view; otherwise the bounds sphere is tested with its radius
    // scaled by 100.
    if (!model) return false;
    const ModelBounds bounds = model_bounds(*model);
    return gfx_sphere_in_view(position + bounds.centre, bounds.radius * k_view_radius_scale);
}

} // namespace

// Rows 0 to 4 belong to body 0 and row 5 to the second body. Rows 0 to 2 set notify, and every
// body-0 row sets def_999.
const BossPartRow boss3_parts[6] = {
    {.body = 0, .shapes = k_part0, .notify = 1, .def_999 = true, .resist = {0.5f, 0.5f, 0.5f, 0.0f}},
    {.body = 0, .shapes = k_part1, .notify = 1, .def_999 = true, .resist = {0.0f, 0.0f, 0.0f, 0.0f}},
    {.body = 0, .shapes = k_part2, .notify = 1, .def_999 = true, .resist = {0.0f, 0.0f, 0.0f, 0.0f}},
    {.body = 0, .shapes = k_part3, .def_999 = true, .resist = {0.75f, 0.8f, 0.8f, 0.75f}},
    {.body = 0, .shapes = k_part4, .def_999 = true, .resist = {0.0f, 0.2f, 0.4f, 0.0f}},
    {.body = 1, .shapes = k_part5, .resist = {0.0f, 0.0f, 0.0f, 0.0f}},
};

std::optional<D3DXVECTOR3> boss3_second_node(const GoBoss3& boss)
{
    char name[16];
    // Draws a random node from f_0003 to f_0009 of model 1; when that node is missing the caller
    // gets no position.
    std::snprintf(name, sizeof(name), "f_%04d", k_splash_node_first + math_rand_mod(k_splash_node_span));
    const auto node = boss3_node(boss.models[1], name);
    if (!node) return std::nullopt;
    return node->at;
}

GoBoss3::~GoBoss3()
{
    // The second body dies with this class's members, before the frame's end frees the bodies.
    if (second.instance.model) model_instance_free(second.instance);
    body_count = 1;
}

void GoBoss3::SetArmExposed(bool exposed)
{
    // When exposed, the trunk (shapes 4 to 53 and part slot 0) keeps only the enemy bit and is hit
    // by the player's body only, while the plates (shapes 54 to 59, slots 1 and 2) get no class or
    // mask. When shut, all of them take the enemy and active bits against the player's body and
    // attacks.
    const std::uint32_t open_class = exposed ? HIT_ENEMY : k_shut_class;
    const std::uint32_t open_mask = exposed ? HIT_PLAYER_BODY : k_shut_mask;
    const std::uint32_t plate_class = exposed ? 0 : k_shut_class;
    const std::uint32_t plate_mask = exposed ? 0 : k_shut_mask;
    for (std::uint32_t i = k_trunk_first; i <= k_plates_last; ++i)
        if (HitShape* shape = body.shapes.at(i))
            set_class(*shape, i <= k_trunk_last ? open_class : plate_class,
                      i <= k_trunk_last ? open_mask : plate_mask);
    for (std::size_t i = 0; i < 3; ++i)
        if (GoXx* part = boss_live_part(part_slots[i]))
            boss_set_part_class(*part, i == 0 ? open_class : plate_class, i == 0 ? open_mask : plate_mask);
}

bool GoBoss3::SecondFacesPlayer() const
{
    if (!g_player) return false;
    // An error squared below 1.71 means the second body's yaw, after wrapping, is within about
    // 1.31 radians of the heading to the hero.
    const float error = math_wrap_angle(
        yaw_second - boss3_heading_to(matrix_position(world_second), matrix_position(g_player->world)));
    return error * error < 1.71f;
}

void boss3_adjust_status(GoBoss& boss)
{
    StatusBlock& status = boss.status;
    // Outside Easy, 1 is added to attack and 3 to defence. Easy takes off 8 and 5, and more from
    // 10 retries on when not in time attack and at difficulty 0. At exactly 10 retries, attack
    // drops by 7.5 + 8 and defence by 8.75 + 5.
    if (play_flag(GF_EASY) == 0) {
        status.atk += k_plain_atk;
        status.def += k_plain_def;
        return;
    }
    const std::int32_t retries = play_flag(GF_RETRY_COUNT);
    if (play_flag(GF_TIME_ATTACK) == 0 && play_flag(GF_DIFFICULTY) == 0 && retries >= k_easy_retries) {
        status.atk -= static_cast<float>(retries) * k_easy_retry_atk;
        status.def -= static_cast<float>(retries - k_easy_retry_grace) * k_easy_retry_def;
    }
    status.atk -= k_easy_atk;
    status.def -= k_easy_def;
}

void boss3_init(GoBoss& boss)
{
    GoBoss3& self = boss_as<GoBoss3>(boss);
    // The second body exists only when model 1 is loaded. Its head shape copies the object's class
    // and mask before its shapes are built from the model.
    if (Model* second = self.models[1]) {
        model_set_material_flag(*second);
        boss_bind_body(self.second, *second, k_second_first_range);
        self.second.prev_state = self.second.state;
        set_class(self.second_head, self.hit_shape.class_bits, self.hit_shape.target_mask);
        boss_build_shapes(self.second.shapes, self.second_head, *second, 1.0f);
    }
    self.anim_started_second = 0;
    self.second_control = {};
    // One chain behind the object's own shape: body 0's, then the second body's.
    HitShape* tail = &self.hit_shape;
    // Each non-empty set is hung off the previous tail, so an empty body-0 set puts the second
    // body's shapes directly behind hit_shape.
    for (const BossShapes* shapes : {&self.body.shapes, &self.second.shapes}) {
        if (shapes->count == 0) continue;
        tail->next = shapes->first;
        tail = shapes->at(shapes->count - 1);
    }
    // Easy lowers every resistance of the weak point by 2.5; harder levels raise the first three
    // resistances of every live part by 0.015.
    if (play_flag(GF_EASY) != 0)
        if (GoXx* weak = boss_live_part(self.part_slots[k_weak_point]))
            for (float& resist : weak->status.resist)
                resist -= k_easy_weak_resist;
    if (play_flag(GF_DIFFICULTY) > 0)
        for (const ObjHandle<GoXx>& slot : self.part_slots)
            if (GoXx* part = boss_live_part(slot))
                for (int i = 0; i < 3; ++i)
                    part->status.resist[i] += k_hard_resist;
    // The second body starts underground at a fixed spot, turned about a quarter turn.
    D3DXMatrixTranslation(&self.world_second, k_second_start.x, k_second_start.y, k_second_start.z);
    D3DXMatrixRotationY(&self.rot_second, k_second_start_turn);
    self.yaw_second = 0.0f;
    self.state_second = BOSS3_SECOND_UNDERGROUND;
    self.rage = 1.0f;
    self.glow_main = 1.0f;
    self.alpha_second = 1.0f;
}

void boss3_script_command(GoBoss& boss, std::uint32_t count, std::span<const ScriptWord> words)
{
    if (!boss_statue_command(boss, BossWords{count, words}, k_statue))
        boss_control_command(boss, count, boss.control, words);
}

void boss3_advance(GoBoss& boss)
{
    GoBoss3& self = boss_as<GoBoss3>(boss);
    const float step = g_frame_step;
    // Body 0 animates only above alpha 0.2. Before the phase state it advances one frame and then
    // stops, because frozen_once stays set.
    if (self.alpha > k_frozen_alpha && (self.state >= BOSS3_STATE_PHASE || !self.frozen_once) &&
        self.body.instance.model) {
        model_anim_advance(self.body.instance, main_advance(self, step));
        if (self.state < BOSS3_STATE_PHASE) self.frozen_once = 1;
    }
    if (self.state_second == BOSS3_SECOND_GONE || !self.second.instance.model) return;
    const std::int32_t range = self.second.state;
    // The second body's ranges 1 to 3 play 1.5 times as fast.
    const bool fast = range >= k_second_fast_first && range <= k_second_fast_last;
    model_anim_advance(self.second.instance, fast ? step * k_second_fast : step);
}

void boss3_before_think(GoBoss& boss)
{
    GoBoss3& self = boss_as<GoBoss3>(boss);
    // Frame steps are summed, and on each whole tick the sum becomes tick_step and the total
    // restarts from 0.
    self.step_accum += g_frame_step;
    if (!g_whole_tick) return;
    self.tick_step = self.step_accum;
    self.step_accum = 0.0f;
}

void boss3_scripted(GoBoss& boss)
{
    GoBoss3& self = boss_as<GoBoss3>(boss);
    // The scripted jump runs on whole ticks in control mode 2; each body then plays its scripted
    // ranges with its own control.
    if (g_whole_tick && self.control.mode == 2) boss3_scripted_jump(self);
    boss_play_scripted(self.body, self.control);
    boss_play_scripted(self.second, self.second_control);
}

void boss3_after_motion(GoBoss& boss)
{
    GoBoss3& self = boss_as<GoBoss3>(boss);
    // alpha_second is stepped each frame by second_control's settings.
    boss_step_alpha(self.alpha_second, self.second_control, g_frame_step);
}

void boss3_after_pose(GoBoss& boss)
{
    GoBoss3& self = boss_as<GoBoss3>(boss);
    if (self.second.instance.model)
        model_instance_update(self.second.instance, self.world_second, self.rot_second);
}

void boss3_follow_points(GoBoss& boss)
{
    GoBoss3& self = boss_as<GoBoss3>(boss);
    if (self.models[0]) boss_follow_points(self.body.shapes, *self.models[0]);
    if (self.models[1]) boss_follow_points(self.second.shapes, *self.models[1]);
    // Outside the defeat range, shapes with no target mask are moved far away after following the
    // models; in the defeat range they stay where the models put them.
    if (self.body.state == k_defeat_range) return;
    park_untargeted(self.body.shapes);
    park_untargeted(self.second.shapes);
}

void boss3_part_step(GoBoss& boss, std::size_t index, GoXx&, float damage)
{
    GoBoss3& self = boss_as<GoBoss3>(boss);
    // Only a damaging hit on part 5 splashes, and only with a hero and model 1 present; blows of
    // element 1 or 5 leave no splash.
    if (index != k_second_part || damage <= 0.0f || !g_player || !self.models[1]) return;
    const std::int32_t element = g_player->attack.element;
    if (std::find(std::begin(k_no_splash_elements), std::end(k_no_splash_elements), element) !=
        std::end(k_no_splash_elements))
        return;
    second_wounds(self);
}

void boss3_take_damage(GoBoss& boss, float total)
{
    GoBoss3& self = boss_as<GoBoss3>(boss);
    // Totals of zero or less leave hp unchanged. Below 1 hp the boss enters defeat once: hp is set
    // to 0, every motion and turn setting is zeroed, and the weak point and arm get defence 999.
    // The state check stops later hits from repeating this.
    if (total > 0.0f) self.status.hp -= total;
    if (self.status.hp >= 1.0f || self.state == BOSS3_STATE_DEFEAT) return;
    self.status.hp = 0.0f;
    self.control.move_stop_radius = 0.0f;
    self.speed_max = self.speed_step = 0.0f;
    self.count = self.stage = self.brake_ticks = 0;
    self.brake = self.turn_gain = self.turn_gain_max = self.turn_gain_step = 0.0f;
    self.timer = 0.0f;
    self.state = BOSS3_STATE_DEFEAT;
    for (std::size_t i : {k_weak_point, k_arm})
        if (GoXx* part = boss_live_part(self.part_slots[i])) part->status.def = k_def_999;
}

void boss3_after_damage(GoBoss& boss)
{
    GoBoss3& self = boss_as<GoBoss3>(boss);
    // Seekers and the phase change start here only before the phase state.
    if (self.state >= BOSS3_STATE_PHASE) return;
    if (self.state == BOSS3_STATE_WAIT && self.timer > k_seeker_wait &&
        g_pool_actor.count >= k_seeker_actors && math_rand_mod(100) < k_seeker_chance) {
        self.state = BOSS3_STATE_SEEKERS;
        self.timer = 0.0f;
    }
    // At or below half hp, every call goes on to boss3_phase_change.
    if (self.status.hp <= self.status.max_hp / 2.0f) boss3_phase_change(self);
}

void boss3_queue_draw(GoBoss& boss)
{
    GoBoss3& self = boss_as<GoBoss3>(boss);
    const D3DXVECTOR3 position = matrix_position(self.world);
    // Both models are tested at body 0's position; if either is out of view, nothing is queued,
    // shadows included.
    if (!in_view(self.models[0], position) || !in_view(self.models[1], position)) return;
    if (self.alpha > 0.0f) boss_queue_item(self, boss_draw, position, self.alpha);
    // Body 0 casts its own shadow once it leaves the back of the arena.
    if (self.alpha >= k_shadow_alpha_min && self.state >= BOSS3_STATE_DESCEND)
        shadow_of(self, 2, self.body, self.world, self.rotation, self.alpha);
    // The second body's shadow uses model 3 and needs an alpha of at least 0.01 and the body
    // standing on the floor.
    if (self.alpha_second >= k_shadow_alpha_min && self.second_on_floor)
        shadow_of(self, 3, self.second, self.world_second, self.rot_second, self.alpha_second);
}

void boss3_draw_models(GoBoss& boss, std::uint32_t flags)
{
    GoBoss3& self = boss_as<GoBoss3>(boss);
    // The light direction is saved so that the per-body lights set by light_from do not carry over
    // into later draws.
    const D3DXVECTOR4 saved = g_scene_lighting.light_direction;
    const bool flashed = self.flash != 0.0f;
    if (self.models[0] && self.alpha >= k_draw_alpha_min) {
        light_from(k_main_light);
        set_glows(self, *self.models[0]);
        boss_draw_model(*self.models[0], self.alpha, flags);
        // While a flash is on, constant 23 is set to 0 after each body is drawn.
        if (flashed) renderer_set_vs_constant23(0.0f);
    }
    if (self.models[1] && self.alpha_second >= k_draw_alpha_min &&
        matrix_position(self.world_second).x >= k_second_gone_x) {
        light_from(k_second_light);
        boss_draw_model(*self.models[1], self.alpha_second, flags);
        if (flashed) renderer_set_vs_constant23(0.0f);
    }
    g_scene_lighting.light_direction = saved;
}

void boss3_defeat_extras(GoBoss&)
{
    play_stop_enemies();
    player_powerups_clear();
}

std::int32_t* boss3_seeker_tally(GoBoss& boss)
{
    return &boss_as<GoBoss3>(boss).seeker_tally;
}
