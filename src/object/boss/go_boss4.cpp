// GoBoss4: the sea-beast. Its set-up, its steps on the frame (the opening burst, the emergence,
// its own boss tick, the neck and head following the hero, the node walk over the legs), its
// defeat's whitening and fade, and its drawing, which ends the renderer's pre-pass.
#include "object/boss/go_boss4_local.h"

#include "core/maths.h"
#include "core/timer.h"
#include "game/g_play_state.h"
#include "game/g_screen_fx.h"
#include "game/g_sound.h"
#include "game/g_tick.h"
#include "gfx/go_effect.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/xx/go_xx.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Runs the sea-beast boss through each frame. boss4_init and boss4_adjust_status prepare it.
// boss4_scripted turns the one-frame burst and emerge modes into the leg ring and the rising.
// boss4_after_motion then runs, in order, the rise, the slow boss tick, the whitening and fade,
// the neck and head turn, and the legs. The tick's tick_now, boss_tick and defeat_timer are shared
// with the damage and death hooks, which pace the puffs, explosions and defeat sounds by them.
// Hits go through boss4_part_step and boss4_take_damage, and both ignore hurt while the body waits
// or grabs. Drawing and the shadow scale their alpha by rise.
const char* const boss4_model_paths[2] = {"data\\enemy\\boss4\\boss4.qmo",
                                          "data\\enemy\\boss4\\l\\boss4_l.qmo"};

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;

// Each part row's list of hit-shape indices. boss4_after_damage skips the first entry of each list
// and walks only the rest.
constexpr std::uint32_t k_part0[] = {1, 0};
constexpr std::uint32_t k_part1[] = {7, 2, 3, 4, 5, 6, 8, 9};
constexpr std::uint32_t k_part2[] = {10, 11, 12, 13, 14, 15, 16};
constexpr std::uint32_t k_part3[] = {17, 18, 19, 20, 21, 22, 23};
constexpr std::uint32_t k_part4[] = {24, 25, 26};
constexpr std::uint32_t k_part5[] = {27, 28, 29};
constexpr std::uint32_t k_part6[] = {42, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 43};
constexpr std::uint32_t k_part7[] = {45, 44, 46, 47, 48, 49, 50, 51, 52};
constexpr std::uint32_t k_part8[] = {54, 53, 55, 56, 57, 58, 59, 60, 61};
// Four resist values per part row. boss4_parts gives these to five of its rows, and k_sac goes to
// the two sac rows.
constexpr std::array<float, 4> k_armour = {99.0f, 999.0f, 0.0f, 0.0f};
constexpr std::array<float, 4> k_sac = {999.0f, 999.0f, 0.9f, 999.0f};
// Indices into boss4_parts and part_slots. boss4_part_step compares its index argument with these.
constexpr std::size_t k_head_part = 1;
constexpr std::size_t k_right_sac = 7;
constexpr std::size_t k_left_sac = 8;
constexpr std::array<float, 4> k_easy_head = {0.0f, 999.0f, 0.0f, 0.0f};

// Values of control.mode. The two modes at 100 and up each last one frame: boss4_scripted acts on
// them and then sets k_mode_scripted.
constexpr std::int32_t k_mode_think = 0;
constexpr std::int32_t k_mode_scripted = 1;
constexpr std::int32_t k_mode_emerge = 100;
constexpr std::int32_t k_mode_burst = 101;

constexpr float k_def_cut = 5.0f;
constexpr std::int32_t k_easy_retries = 10;
constexpr std::int32_t k_retry_grace = 5;
constexpr float k_retry_floor = -50.0f;
constexpr float k_easy_atk = 20.0f;
constexpr float k_easy_def = 5.0f;
constexpr float k_nightmare_atk = 5.0f;
constexpr std::int32_t k_nightmare = 2;

// The neck and head rest angles. boss4_init starts both current and target angles here, so the
// first turn does not snap.
constexpr float k_rest_neck = -k_pi / 2.0f;
constexpr float k_rest_head = -2.1991148f;

constexpr float k_advance_alpha = 0.7f;
constexpr float k_advance_rise = 0.9f;

// The opening burst: a ring of legs round the boss under a glow.
constexpr std::int32_t k_burst_legs = 30;
constexpr float k_burst_step = 0.19625f;
constexpr float k_burst_radius = 5.0f;
constexpr std::int32_t k_burst_radius_spread = 5;
constexpr std::int32_t k_burst_jitter = 20;
constexpr float k_burst_leg_size = 0.8f;
constexpr std::int32_t k_burst_glow = 84;
constexpr float k_leg_floor = 10.0f;

// The emergence and its roar.
constexpr float k_rise_rate = 0.0075f;
constexpr std::int32_t k_shake_ticks = 120;
constexpr float k_shake_y = 0.4f;
constexpr std::int32_t k_sound_emerge = 161;
constexpr std::int32_t k_sound_risen = 162;
constexpr std::int32_t k_spray = 85;
constexpr float k_spray_scale = 1.2f;
constexpr float k_roar_afterimage = 0.4f;
constexpr float k_roar_afterimage_rate = -0.001f;

// The boss tick and the defeat's clock.
constexpr float k_tick_restart = -1.0f;
constexpr std::int32_t k_defeat_timer_first = 2;
constexpr std::int32_t k_defeat_timer_last = 199;
constexpr float k_whiten_rate = 0.003f;
constexpr std::int32_t k_fade_after = 80;
constexpr float k_fade_rate = 0.007f;

// The neck and head follow the hero in idle and through the reach.
constexpr const char* k_neck_node = "f_0008";
constexpr const char* k_head_node = "f_0012";
constexpr const char* k_base_node = "f_0004";
constexpr std::int32_t k_reach_track_frame = 397;
constexpr float k_reach_track_hp = 0.75f;
constexpr float k_neck_turn = 0.02f;
constexpr float k_head_turn = 0.04f;
constexpr float k_head_lift = 3.0f;
constexpr float k_reach_head_y = 1.0f;
constexpr float k_head_tilt = 0.3926991f;

// The parts and the node walk.
constexpr std::uint32_t k_puff_period = 12;
constexpr std::int32_t k_puff_until = 60;
constexpr std::int32_t k_puff = 229;
constexpr float k_puff_knockback = 3.0f;

// The defeat's bursts and sounds.
constexpr std::uint32_t k_burst_period = 5;
constexpr std::int32_t k_bursts_until = 110;
struct DefeatSound {
    std::int32_t at;
    std::int32_t sound;
};
constexpr DefeatSound k_defeat_sounds[] = {{.at = 6, .sound = 292}, {.at = 9, .sound = 113}};
constexpr std::int32_t k_flat_volume = 1024;

constexpr float k_shadow_ground = 20.0f;
constexpr float k_shadow_span = 10.0f;

// True while the body is in the wait or grab state. Both sac staggers and hp loss are skipped in
// those states.
bool hurt_untouchable(const GoBoss4& self)
{
    return self.body.state == BOSS4_STATE_WAIT || self.body.state == BOSS4_STATE_GRAB;
}

// Spawns the ring of legs at floor height around the boss. Each leg's radius is 5 plus
// math_rand_mod(5), and its x and z each get a tenth of math_rand_mod(20) added. The glow handle
// is kept so emerge can stop it. Clearing burst_pending makes a second burst-mode frame spawn
// nothing.
void burst(GoBoss4& self)
{
    const D3DXVECTOR3 at = boss4_position(self);
    for (std::int32_t i = 0; i < k_burst_legs; ++i) {
        const float a = k_burst_step * static_cast<float>(i);
        const float radius = k_burst_radius + static_cast<float>(math_rand_mod(k_burst_radius_spread));
        const float jz = static_cast<float>(math_rand_mod(k_burst_jitter)) / 10.0f;
        const float jx = static_cast<float>(math_rand_mod(k_burst_jitter)) / 10.0f;
        self.SpawnMapObject(0, at.x + std::cos(a) * radius + jx, k_leg_floor,
                            at.z + std::sin(a) * radius + jz, k_burst_leg_size, 0);
    }
    self.burst_effect = ObjHandle<GoEffect>(boss4_effect(self, k_burst_glow, at, 3.0f));
    self.burst_pending = 0;
}

// Raises rise by 0.0075 per frame step, so at step 1.0 it takes about 134 frames to go from 0 to
// 1. On the frame it reaches 1 it clamps, stops rising, stops any still-live burst glow with the
// risen sound, sprays, sets the afterimage and shakes the camera. It then starts the breath state
// and matches control.anim to it.
void emerge(GoBoss4& self)
{
    if (!self.rising) return;
    self.rise += k_rise_rate * g_frame_step;
    if (self.rise < 1.0f) return;
    self.rise = 1.0f;
    self.rising = 0;
    const D3DXVECTOR3 at = boss4_position(self);
    if (GoEffect* glow = self.burst_effect.get()) {
        boss4_sound_at(k_sound_risen, at);
        glow->stop_request = 1;
        self.burst_effect = {};
    }
    boss4_effect(self, k_spray, at, 3.0f, {k_spray_scale, k_spray_scale, k_spray_scale});
    g_play_state.afterimage_alpha = k_roar_afterimage;
    g_play_state.afterimage_rate = k_roar_afterimage_rate;
    camera_set_shake(k_shake_ticks, 0.0f, k_shake_y, 0.0f);
    self.StartState(BOSS4_STATE_BREATH);
    self.control.anim = BOSS4_STATE_BREATH;
}

// Paces the slow boss tick by frame time. After a tick the accumulator restarts at -1 and must
// pass 1, so at step 1.0 it goes -1, 0, 1, 2 and ticks every third frame. tick_now is 1 only on
// the ticking frame, and boss4_after_damage and boss4_death read it. The defeat timer only moves
// while it is between 2 and 199, so it stops at 200 and never starts from 0 or 1 here.
void count_boss_tick(GoBoss4& self)
{
    self.tick_accum += g_frame_step;
    if (self.tick_accum <= 1.0f) {
        self.tick_now = 0;
        return;
    }
    self.tick_accum = k_tick_restart;
    ++self.boss_tick;
    if (self.stagger_cooldown > 0) --self.stagger_cooldown;
    if (self.defeat_timer >= k_defeat_timer_first && self.defeat_timer <= k_defeat_timer_last)
        ++self.defeat_timer;
    self.tick_now = 1;
}

void whiten_and_fade(GoBoss4& self)
{
    if (self.status.hp >= 1.0f) return;
    self.c23_override = std::min(1.0f, self.c23_override + k_whiten_rate * g_frame_step);
    if (self.defeat_timer <= k_fade_after || self.alpha <= 0.0f) return;
    self.alpha = std::max(0.0f, self.alpha - k_fade_rate * g_frame_step);
    if (self.alpha == 0.0f) boss_release_gauge(self);
}

// The reach keeps tracking before frame 397, or while hp is above 75% of max_hp. For example, with
// max_hp 1000 and hp 700, tracking stops at frame 397. Idle tracks only in think mode, and nothing
// tracks without a player.
bool tracks_hero(const GoBoss4& self)
{
    if (!g_player) return false;
    const std::int32_t state = self.body.state;
    const bool reaching =
        state == BOSS4_STATE_REACH && (boss_frame_of(self.body) < k_reach_track_frame ||
                                       self.status.hp > k_reach_track_hp * self.status.max_hp);
    return reaching || (state == BOSS4_STATE_IDLE && self.control.mode == k_mode_think);
}

// The override on the node of both models, each only where it has the node.
void override_node(GoBoss4& self, const char* name, const D3DXQUATERNION& turn)
{
    for (Model* model : {self.models[0], self.models[1]}) {
        if (!model) continue;
        if (ModelNode* node = model_find_node(*model, name)) {
            node->extra_rotation = turn;
            node->extra_weight = 1.0f;
        }
    }
}

// Each node eases toward its target by at most 0.02 (neck) or 0.04 (head) radians per frame step.
// Clamping the hero's z to at most the node's z minus 1 keeps the aim on the node's lower-z side
// even when the hero is behind it. At the neck's rest angle of -π/2, the roll is π + π/2 + π/2 =
// 2π, one full turn. A missing node leaves that joint unchanged.
void turn_neck_and_head(GoBoss4& self)
{
    const bool tracked = tracks_hero(self);
    const D3DXVECTOR3 hero = g_player ? matrix_position(g_player->world) : D3DXVECTOR3();
    if (const auto neck = boss4_node(self, k_neck_node)) {
        const D3DXVECTOR3 n = *neck;
        if (tracked) {
            self.look_target = hero;
            const float tz = std::min(hero.z, n.z - 1.0f);
            self.neck_target = math_atan2f(tz - n.z, hero.x - n.x);
        } else {
            self.neck_target = k_rest_neck;
        }
        self.neck_angle = math_turn_toward(k_neck_turn * g_frame_step, self.neck_angle, self.neck_target);
        D3DXQUATERNION turn;
        D3DXQuaternionRotationYawPitchRoll(&turn, 0.0f, 0.0f,
                                           math_wrap_angle(k_pi - self.neck_angle + k_pi / 2.0f));
        override_node(self, k_neck_node, turn);
    }
    if (const auto head = boss4_node(self, k_head_node)) {
        const D3DXVECTOR3 n = *head;
        if (tracked) {
            const float tz = std::min(hero.z, n.z - 1.0f);
            // In the reach the head aims at a fixed height of 1. Otherwise it aims at the hero's
            // height, capped at 3 above the head node.
            const float ty = self.body.state == BOSS4_STATE_REACH ? k_reach_head_y - n.y
                                                                  : std::min(hero.y, n.y + k_head_lift) - n.y;
            self.head_target = math_atan2f(ty, tz - n.z);
        } else {
            self.head_target = k_rest_head;
        }
        self.head_angle = math_turn_toward(k_head_turn * g_frame_step, self.head_angle, self.head_target);
        D3DXQUATERNION turn;
        D3DXQuaternionRotationYawPitchRoll(
            &turn, 0.0f, math_wrap_angle(k_pi - self.head_angle + k_pi / 2.0f - k_head_tilt), 0.0f);
        override_node(self, k_head_node, turn);
    }
}

// True if any of the part's hit-once entries still has ticks left. boss4_part_step uses this to
// request a head flinch.
bool live_hit_once(const GoXx& part)
{
    for (std::uint32_t i = 0; i < part.hit_once_count; ++i)
        if (part.hit_once[i].ticks_left > 0) return true;
    return false;
}

} // namespace

// One row per part slot, in the order of part_slots. Index 1 is the head, and 7 and 8 are the
// right and left sacs that boss4_part_step checks.
const BossPartRow boss4_parts[9] = {
    {.shapes = k_part0, .notify = 1, .def_999 = true, .resist = {99.1f, 999.0f, 0.0f, 0.0f}},
    {.shapes = k_part1, .notify = 0, .resist = {0.9f, 999.0f, 0.0f, 0.0f}},
    {.shapes = k_part2, .notify = 1, .def_999 = true, .resist = k_armour},
    {.shapes = k_part3, .notify = 1, .def_999 = true, .resist = k_armour},
    {.shapes = k_part4, .notify = 1, .def_999 = true, .resist = k_armour},
    {.shapes = k_part5, .notify = 1, .def_999 = true, .resist = k_armour},
    {.shapes = k_part6, .notify = 1, .def_999 = true, .resist = k_armour},
    {.shapes = k_part7, .notify = 0, .resist = k_sac},
    {.shapes = k_part8, .notify = 0, .resist = k_sac},
};

// Kills the legs first, then releases each anchor matrix handed to effects and each leg's base
// matrix.
GoBoss4::~GoBoss4()
{
    KillLegs();
    eft_release_matrix(&effect_anchor);
    for (const D3DXMATRIX& anchor : cluster_anchor)
        eft_release_matrix(&anchor);
    for (const Boss4Leg& leg : legs)
        eft_release_matrix(&leg.base);
}

// Resets event_count so each state's counted series starts from step 0. prev_state is set to the
// new state, so it reads as already seen.
void GoBoss4::StartState(std::int32_t state)
{
    boss_start_range(*this, body, state, false);
    event_count = 0;
    body.prev_state = state;
}

// Spawns the effect on the enemy side with the boss's status block and no element. The return can
// be null, and callers check it.
GoEffect* boss4_effect(GoBoss4& boss, std::int32_t id, const D3DXVECTOR3& at, float knockback,
                       const D3DXVECTOR3& scale, const D3DXVECTOR3& rotation)
{
    return eft_spawn(id, at, rotation, scale, 0, COMBAT_SIDE_ENEMY, &boss.status, 0.0f, knockback, 0, 0,
                     ATTACK_ELEMENT_NONE);
}

// Spawns at the origin, then attaches the effect with zero offset and uniform scale so it follows
// parent. parent is passed by address, so it must outlive the effect; member anchors and model
// node matrices are used. Returns null when the spawn fails.
GoEffect* boss4_effect_on(GoBoss4& boss, std::int32_t id, const D3DXMATRIX& parent, float knockback,
                          float scale)
{
    GoEffect* effect = boss4_effect(boss, id, D3DXVECTOR3(), knockback);
    if (!effect) return nullptr;
    const D3DXVECTOR3 zero;
    const D3DXVECTOR3 scaling(scale, scale, scale);
    eft_attach(&zero, &zero, *effect, &parent, &scaling, EFFECT_FOLLOW_PARENT);
    return effect;
}

// Looks only in the first model. Returns nullopt when that model or the named node is missing,
// otherwise the node's world position.
std::optional<D3DXVECTOR3> boss4_node(const GoBoss4& boss, std::string_view name)
{
    if (!boss.models[0]) return std::nullopt;
    const ModelNode* node = model_find_node(*boss.models[0], name);
    if (!node) return std::nullopt;
    return matrix_position(node->pose.world);
}

void boss4_sound_at(std::int32_t sound, const D3DXVECTOR3& at)
{
    sound_play_at(sound, at.x, at.y, at.z);
}

D3DXVECTOR3 boss4_position(const GoBoss4& boss)
{
    return matrix_position(boss.world);
}

// Defence always drops by 5. On the easy path with the easy flag at 1, no time attack and 10 or
// more retries, atk and def each get max(5 - retries, -50) added. At 12 retries that is -7, and
// from 55 retries on it is -50. Any nonzero easy flag takes a further 20 atk and 5 def, and
// difficulty 2 adds 5 atk.
void boss4_adjust_status(GoBoss& boss)
{
    GoBoss4& self = boss_as<GoBoss4>(boss);
    StatusBlock& status = self.status;
    status.def -= k_def_cut;
    const std::int32_t retries = play_flag(GF_RETRY_COUNT);
    if (play_flag(GF_DIFFICULTY) == 0 && play_flag(GF_EASY) == 1 && play_flag(GF_TIME_ATTACK) == 0 &&
        retries >= k_easy_retries) {
        const float cut = std::max(static_cast<float>(k_retry_grace - retries), k_retry_floor);
        status.atk += cut;
        status.def += cut;
    }
    if (play_flag(GF_EASY) != 0) {
        status.atk -= k_easy_atk;
        status.def -= k_easy_def;
    }
    if (play_flag(GF_DIFFICULTY) == k_nightmare) status.atk += k_nightmare_atk;
    self.difficulty = play_flag(GF_DIFFICULTY);
}

// With the easy flag set, the head's resist values are replaced by k_easy_head, if the head part
// is live. The burst_pending and rise_reset flags arm the one-time burst and the later forced
// rise.
void boss4_init(GoBoss& boss)
{
    GoBoss4& self = boss_as<GoBoss4>(boss);
    self.neck_angle = self.neck_target = k_rest_neck;
    self.head_angle = self.head_target = k_rest_head;
    if (play_flag(GF_EASY) != 0)
        if (GoXx* head = boss_live_part(self.part_slots[k_head_part]))
            std::copy(k_easy_head.begin(), k_easy_head.end(), head->status.resist);
    self.KillLegs();
    self.burst_pending = 1;
    self.rise_reset = 1;
}

// The animation advances only when the boss is shown (alpha above 0.7 or defeat started) and
// moving (think mode, rise above 0.9, or a state other than idle). So during scripted idle before
// it has risen, the pose stays frozen.
void boss4_advance(GoBoss& boss)
{
    GoBoss4& self = boss_as<GoBoss4>(boss);
    if (!self.body.instance.model) return;
    const bool shown = self.alpha > k_advance_alpha || self.defeat_timer != 0;
    const bool moving = self.control.mode == k_mode_think || self.rise > k_advance_rise ||
                        self.body.state != BOSS4_STATE_IDLE;
    if (shown && moving) model_anim_advance(self.body.instance, g_frame_step);
}

void boss4_scripted(GoBoss& boss)
{
    GoBoss4& self = boss_as<GoBoss4>(boss);
    switch (self.control.mode) {
    case k_mode_burst:
        if (self.burst_pending) burst(self);
        self.control.mode = k_mode_scripted;
        return;
    case k_mode_emerge:
        camera_set_shake(k_shake_ticks, 0.0f, k_shake_y, 0.0f);
        boss4_sound_at(k_sound_emerge, boss4_position(self));
        self.rising = 1;
        self.control.mode = k_mode_scripted;
        return;
    default:
        boss_play_scripted(self.body, self.control);
    }
}

// On the first frame in think mode with rise_reset set, the boss is forced fully risen and any
// rising stops. It is drawn whole even if the emergence never finished.
void boss4_after_think(GoBoss& boss)
{
    GoBoss4& self = boss_as<GoBoss4>(boss);
    if (!self.rise_reset || self.control.mode != k_mode_think) return;
    self.rising = 0;
    self.rise = 1.0f;
    self.rise_reset = 0;
}

// tick_now is set by count_boss_tick and read by the damage and death hooks.
void boss4_after_motion(GoBoss& boss)
{
    GoBoss4& self = boss_as<GoBoss4>(boss);
    emerge(self);
    boss4_carry_hero(self);
    count_boss_tick(self);
    whiten_and_fade(self);
    turn_neck_and_head(self);
    self.UpdateLegs();
}

// A sac stagger is requested only on positive damage, outside wait and grab, and only when no
// stagger is already pending. A request of 1 means the right sac and 2 the left.
void boss4_part_step(GoBoss& boss, std::size_t index, GoXx& part, float damage)
{
    GoBoss4& self = boss_as<GoBoss4>(boss);
    if ((index == k_right_sac || index == k_left_sac) && damage > 0.0f && !hurt_untouchable(self) &&
        self.stagger_request == 0)
        self.stagger_request = index == k_right_sac ? 1 : 2;
    if (index == k_head_part && live_hit_once(part)) self.flinch_request = 1;
}

// Any hp below 1 is set to 0, even on a frame with no damage, so the defeat checks elsewhere test
// hp < 1.
void boss4_take_damage(GoBoss& boss, float total)
{
    GoBoss4& self = boss_as<GoBoss4>(boss);
    if (total > 0.0f && !hurt_untouchable(self)) self.status.hp -= total;
    if (self.status.hp < 1.0f) self.status.hp = 0.0f;
}

// The body's further nodes, counted over the part rows, crush the legs round them and now and
// then puff; a node past the chain still counts.
void boss4_after_damage(GoBoss& boss)
{
    GoBoss4& self = boss_as<GoBoss4>(boss);
    std::uint32_t k = 0;
    for (const BossPartRow& row : boss4_parts)
        for (std::size_t n = 1; n < row.shapes.size(); ++n, ++k) {
            const HitShape* shape = self.body.shapes.at(row.shapes[n]);
            if (!shape) continue;
            self.BreakLegsNear(shape->centre, shape->radius);
            // On a tick, a shape is a candidate only when boss_tick % 12 equals k % 12, so about
            // one in twelve shapes is tried per tick. Puffs stop once defeat_timer reaches 60.
            if (!self.tick_now || self.boss_tick % k_puff_period != k % k_puff_period ||
                self.defeat_timer >= k_puff_until)
                continue;
            if (math_rand_mod(10) < 5 && eft_particle_pool_has_room()) {
                const float scale = 2.0f * shape->radius;
                boss4_effect(self, k_puff, shape->centre, k_puff_knockback, {scale, scale, scale});
            }
        }
}

void boss4_death(GoBoss& boss)
{
    GoBoss4& self = boss_as<GoBoss4>(boss);
    if (self.status.hp >= 1.0f) return;
    // During defeat, explosions fire on every fifth boss tick while defeat_timer is from 2 to 109.
    if (self.tick_now && self.boss_tick % k_burst_period == 0 && self.defeat_timer > 1 &&
        self.defeat_timer < k_bursts_until)
        boss_death_explosions(self, boss_class(GO_CLASS_BOSS4)->explosions, self.exploded);
    for (const DefeatSound& sound : k_defeat_sounds)
        if (self.defeat_timer == sound.at) {
            // defeat_timer waits on each value for several frames between ticks. Stepping it past
            // the sound's value plays each defeat sound once.
            self.defeat_timer = sound.at + 1;
            sound_play(sound.sound, k_flat_volume);
        }
}

void boss4_end_step(GoBoss& boss)
{
    // Set on every frame: 1 only in scripted mode, otherwise 0.
    g_play_state.prepass_request = boss.control.mode == k_mode_scripted ? 1 : 0;
}

float boss4_shadow_alpha(GoBoss& boss, float factor)
{
    GoBoss4& self = boss_as<GoBoss4>(boss);
    float height = 1.0f;
    if (const auto base = boss4_node(self, k_base_node))
        height = std::clamp((k_shadow_ground - base->y) / k_shadow_span, 0.0f, 1.0f);
    return factor * self.rise * self.alpha * height;
}

// The boss's item ends the renderer's pre-pass: drawn then, it draws nothing.
void boss4_draw_models(GoBoss& boss, std::uint32_t flags)
{
    GoBoss4& self = boss_as<GoBoss4>(boss);
    if (g_frame_effects.prepass_active) {
        g_frame_effects.prepass_active = false;
        return;
    }
    // Draws only the first model, and only once rise is above 0, with its alpha scaled by rise.
    if (self.rise > 0.0f && self.models[0]) boss_draw_model(*self.models[0], self.alpha * self.rise, flags);
}

void boss4_defeat_extras(GoBoss& boss)
{
    boss_release_gauge(boss);
    player_powerups_clear();
}
