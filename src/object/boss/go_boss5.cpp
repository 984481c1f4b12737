// GoBoss5: the horned titan. Its set-up with the leg cylinders and wall pieces, the battle camera it
// steers, its steps on the frame (the advance gate, its own move, the weak point, the phases, the
// vortex, the rage, the legs and the push), its drawing and its end.
#include "object/boss/go_boss5_local.h"

#include "core/maths.h"
#include "core/timer.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_rules.h"
#include "game/g_scn_data.h"
#include "game/g_sound.h"
#include "game/g_tick.h"
#include "gfx/g_gfx.h"
#include "gfx/go_effect.h"
#include "object/actor/go_actor.h"
#include "object/go_mesh.h"
#include "object/xx/go_xx.h"
#include "scenegraph/renderer_camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// models[1] serves as the shadow caster in boss5_queue_draw.
const char* const boss5_model_paths[2] = {"data\\enemy\\boss5\\boss5.qmo",
                                          "data\\enemy\\boss5\\l\\boss5_l.qmo"};

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;

// The weak point's shapes; the first, 70, is also k_core_shape, the anchor in boss5_parts and the
// shape whose radius boss5_init sets to k_core_radius.
constexpr std::uint32_t k_weak_point[] = {70, 69, 71, 72, 73, 74, 75, 76, 77, 78, 79};
constexpr std::uint32_t k_core_shape = 70;
constexpr float k_core_radius = 2.1f;
// When scn_data_in_scene finds this scene, small_arena is set: extra attack, a floor at height 2
// and no push on the hero.
constexpr const char* k_small_arena = "s_55\\s_5699\\";

// The status.
constexpr float k_small_arena_atk = 30.0f;
// On Easy each retry beyond 10 lowers atk and def by 1, capped at 50 (retries 15 cut 5, retries 70
// cut 50).
constexpr std::int32_t k_easy_retries = 10;
constexpr std::int32_t k_most_cut = 50;
constexpr float k_easy_atk = 7.0f;
constexpr float k_easy_def = 4.0f;
constexpr float k_atk = 9.0f;
constexpr float k_def = 8.0f;
// Copied to the weak point when the star blade is the weapon; any other weapon gets full resist
// instead.
constexpr std::array<float, 4> k_open_resist = {0.2f, 0.3f, 0.3f, 0.0f};
// Written as the weak point's def whenever it is shielded.
constexpr float k_shielded_def = 999.0f;

// The map objects.
constexpr const char* k_leg_model = BOSS4_LEG_MODEL; // the column GoBoss4 raises, here unseen
constexpr const char* k_wall_models[2] = {"data\\map\\mapobj\\g_brek01_end\\g_brek01_end.qmo",
                                          "data\\map\\mapobj\\g_brek02_end\\g_brek02_end.qmo"};
constexpr const char* k_mesh_name = "LABEL";
constexpr std::int32_t k_cylinder = 1;
// CreateMapObject starts each object at this alpha and raises it toward 1 by k_fade_rate.
constexpr float k_fade_in = 0.01f;
constexpr float k_fade_rate = 1.0f / 30.0f;
constexpr std::array<float, 4> k_object_resist = {1.0f, 0.0f, 1.0f, 1.0f};
constexpr float k_leg_radius = 6.0f;
constexpr float k_leg_half = 7.0f;
// One resist set per leg: entry 0 for slot BOSS5_LEG_0 and entry 1 for BOSS5_LEG_3.
constexpr std::array<float, 4> k_leg_resist[2] = {{0.0f, 1.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 1.0f}};
// Walls are created here, fully transparent, with a target alpha of 0.
const D3DXVECTOR3 k_wall_rest(1000.0f, -1000.0f, 1000.0f);
constexpr float k_wall_fade = 1.0f / 90.0f;

// The camera.
constexpr std::uint32_t k_zoom_most = 92;
constexpr const char* k_mouth = "f_0006";

// The weak point is shielded through these states.
constexpr std::int32_t k_shielded_states[] = {7, 12, 14, 21, 22};
constexpr std::uint32_t k_rage_gap = 50;
// A damaging hit adds this much rage only when hit_gap exceeds k_rage_gap, and it resets hit_gap
// to 0.
constexpr std::uint32_t k_rage_per_hit = 110;

// Step 10.
constexpr std::int32_t k_sweep_effect = 231;
constexpr std::int32_t k_vortex_effect = 282;
const D3DXVECTOR3 k_vortex_place(0.0f, -15.0f, 0.0f);
constexpr float k_spin_rate = 0.005f;
// Indexed by self.phase in step_rage; rage above the entry triggers rage_move.
constexpr std::uint32_t k_rage_limit[3] = {0, 400, 500};
constexpr std::int32_t k_rage_burst = 75;
constexpr float k_rage_burst_scale = 2.5f;
constexpr std::int32_t k_aura = 79;
constexpr std::uint32_t k_aura_period = 40;
constexpr float k_aura_scale = 200.0f;
// Aura scale is rage / 200 but no less than 0.35: rage 110 gives 0.55, while rage 40 gives 0.2 and
// is raised to 0.35.
constexpr float k_aura_least = 0.35f;
// In the first phase rage drops by 1 on each sixth tick.
constexpr std::uint32_t k_rage_decay_period = 6;
constexpr std::uint32_t k_grab_waits = 6;
// self.tick is reset to 0 once it passes this value, which keeps the modulo periods running.
constexpr std::uint32_t k_tick_wrap = 10000;
constexpr std::int32_t k_shatter = 278;
constexpr std::int32_t k_blast = 277;
constexpr float k_blast_lift = 2.0f;
constexpr std::int32_t k_sound_shatter = 185;
constexpr float k_break_push = 0.5f;
// After leg 3 answers a strike with a blast, further leg 3 strikes only reset its HP for this many
// calls.
constexpr std::int32_t k_leg_answer_ticks = 20;
// Compared to the squared flat distance, so a hero closer than about 2.65 is shoved away.
constexpr float k_near_sq = 7.0f;
constexpr float k_near_step = 0.25f;
constexpr float k_near_push = 0.2f;
constexpr float k_leg_reach = 6.0f;
constexpr float k_arena_reach = 20.0f;
constexpr float k_push_base = 0.07f;
// Push speed is 0.07 plus 0.01 per difficulty level, so 0.09 at difficulty 2.
constexpr float k_push_per_difficulty = 0.01f;
constexpr std::int32_t k_ring = 276;
// The ground ring is respawned every 250 ticks while the legs are active.
constexpr std::uint32_t k_ring_period = 250;
constexpr float k_ring_height = 0.1f;
constexpr float k_small_arena_floor = 2.0f;
constexpr float k_push_keep_near = 0.9f;
// The push keeps 90 percent per call near the arena centre and 10 percent outside it; 0.09 falls
// below k_push_least after about 30 calls near the centre.
constexpr float k_push_keep_far = 0.1f;
constexpr float k_push_least = 0.004f;
constexpr std::int32_t k_sound_volume = 1024;
constexpr std::int32_t k_stopped_sounds[] = {196, 195, 187};
// Where the destructor places the hero when it releases a hold.
const D3DXVECTOR3 k_hold_release(5.0f, 20.0f, 0.0f);

// The flat unit vector from the point toward the hero; zero on the point.
D3DXVECTOR3 flat_unit_to(const D3DXVECTOR3& from, const D3DXVECTOR3& to)
{
    D3DXVECTOR3 offset(to.x - from.x, 0.0f, to.z - from.z);
    D3DXVec3Normalize(&offset, &offset);
    return offset;
}

// Distance in the x-z plane; height is ignored.
float flat_distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

// take_legs_out marks an object out of play by moving its world y translation to
// BOSS5_OUT_OF_PLAY, and this test reads that mark.
bool in_play(const GoMesh& mesh)
{
    return mesh.world._42 != BOSS5_OUT_OF_PLAY;
}

void move_object(GoMesh& mesh, const D3DXVECTOR3& at)
{
    matrix_set_position(mesh.world, at);
    mesh.UpdateWorldMatrix();
}

// ---- Init -------------------------------------------------------------------------------------

void set_up_weak_point(GoBoss5& self)
{
    GoXx* part = boss_live_part(self.part_slots[0]);
    if (!part) return;
    if (play_flag(GF_WEAPON) == ITEM_STAR_BLADE) {
        std::copy(k_open_resist.begin(), k_open_resist.end(), part->status.resist);
        part->attack.attack_factor = 1.0f;
        return;
    }
    std::fill(std::begin(part->status.resist), std::end(part->status.resist), 1.0f);
    part->attack.attack_factor = 0.0f;
    part->status.def = k_shielded_def;
}

void set_up_map_objects(GoBoss5& self)
{
    for (std::size_t leg = 0; leg < 2; ++leg) {
        const std::size_t slot = leg == 0 ? BOSS5_LEG_0 : BOSS5_LEG_3;
        // Scale 0 collapses the matrix diagonal, so the legs are unseen; their cylinder hit shapes
        // still stand.
        self.CreateMapObject(slot, k_leg_model, D3DXVECTOR3(), 0.0f);
        GoMesh* mesh = boss5_object(self, slot);
        if (!mesh) continue;
        // Its columns would meet the world's queries through a matrix that has no inverse.
        mesh->has_collision_a = mesh->has_collision_b = mesh->has_collision_c = 0;
        mesh->SetHitShape(D3DXVECTOR3(), k_cylinder, k_leg_radius, k_leg_half);
        std::copy(k_leg_resist[leg].begin(), k_leg_resist[leg].end(), mesh->status.resist);
        // HP 1 replaces CreateMapObject's 0, so struck only fires once damage brings a leg back to
        // exactly 0.
        mesh->status.hp = 1.0f;
    }
    for (std::size_t wall = 0; wall < 2; ++wall) {
        const std::size_t slot = wall == 0 ? BOSS5_WALL_1 : BOSS5_WALL_2;
        self.CreateMapObject(slot, k_wall_models[wall], k_wall_rest, 1.0f);
        GoMesh* mesh = boss5_object(self, slot);
        if (!mesh) continue;
        // The walls get a zero-size cylinder and full resist, so they are visual only.
        mesh->SetHitShape(D3DXVECTOR3(), k_cylinder, 0.0f, 0.0f);
        std::fill(std::begin(mesh->status.resist), std::end(mesh->status.resist), 1.0f);
        mesh->alpha = mesh->alpha_target = 0.0f;
        mesh->alpha_rate = k_wall_fade;
    }
}

// ---- The camera -------------------------------------------------------------------------------

void hold_camera(GoBoss5& self)
{
    BossCamera& camera = self.camera;
    camera.eye = {0.0f, 2.0f, 0.0f};
    if (const auto mouth = boss5_node(self, k_mouth)) self.cam_aim = *mouth + D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    const D3DXVECTOR3 target = D3DXVECTOR3(camera.target) * 0.95f + self.cam_aim * 0.05f;
    camera.target = target;
    camera.distance = 20.0f;
    camera.pitch = 5.0f * MATH_DEGREE;
    camera.view_angle = 35.0f * MATH_DEGREE;
}

void battle_camera(GoBoss5& self, const D3DXVECTOR3& hero)
{
    BossCamera& camera = self.camera;
    const D3DXVECTOR3 at = boss5_position(self);
    const float d = flat_distance(at, hero);
    // cam_zoom climbs to 92 during CHARGE and otherwise falls back toward 0.
    if (self.body.state == BOSS5_STATE_CHARGE && self.cam_zoom < k_zoom_most)
        ++self.cam_zoom;
    else if (self.cam_zoom > 0)
        --self.cam_zoom;
    self.cam_aim = D3DXVECTOR3(at.x, (40.0f - d) / 10.0f, at.z);
    const float zoom = static_cast<float>(self.cam_zoom);
    // cam_zoom weights the old target: at 0 the target snaps to cam_aim, and at 92 it moves 8
    // percent per call.
    camera.target = (D3DXVECTOR3(camera.target) * zoom + self.cam_aim * (100.0f - zoom)) / 100.0f;
    camera.eye = {hero.x, -d / 30.0f, hero.z};
    // Example at flat distance 10: the second phase uses distance 25, pitch 19 degrees and view 38
    // degrees; the first phase uses distance 28, pitch 20 degrees and view 35 degrees.
    if (self.phase == BOSS5_PHASE_SECOND) {
        camera.distance = 25.0f;
        camera.pitch = (0.4f * d + 15.0f) * MATH_DEGREE;
        camera.view_angle = (0.3f * d + 35.0f) * MATH_DEGREE;
        return;
    }
    camera.distance = 0.1f * d + 27.0f;
    camera.pitch = (0.6f * d + 14.0f) * MATH_DEGREE;
    camera.view_angle = 35.0f * MATH_DEGREE;
}

void request_camera(GoBoss5& self)
{
    // Once the defeat flag is set, the renderer's camera is not updated either.
    if (play_flag(GF_BOSS5_DEFEATED) == 1) return;
    if (const auto hero = boss5_hero()) {
        if (self.pattern == BOSS5_PATTERN_HOLD)
            hold_camera(self);
        else
            battle_camera(self, *hero);
    }
    renderer_update_camera();
}

// ---- Step 10 ----------------------------------------------------------------------------------

void start_phase(GoBoss5& self)
{
    if (self.phase != BOSS5_PHASE_NOT_BEGUN) return;
    self.phase = BOSS5_PHASE_FIRST;
    self.stage = self.wait_loops = self.state_tick = 0;
    self.pattern = self.next_pattern = BOSS5_PATTERN_IDLE;
    self.next_state = BOSS5_STATE_FADE_IN;
    boss5_start(self, BOSS5_STATE_ROAR, true);
    self.anim_frozen = 0;
}

void take_legs_out(GoBoss5& self)
{
    for (const std::size_t slot : {BOSS5_LEG_0, BOSS5_LEG_3})
        if (GoMesh* leg = boss5_object(self, slot)) {
            const D3DXVECTOR3 at = matrix_position(leg->world);
            move_object(*leg, {at.x, BOSS5_OUT_OF_PLAY, at.z});
        }
}

// Fires once, when the first phase drops below half HP: roar, then CHARGE, with the legs taken out
// and deactivated, the sweep and grab effects stopped and rage cleared.
void second_phase(GoBoss5& self)
{
    if (self.phase != BOSS5_PHASE_FIRST || self.status.hp >= self.status.max_hp / 2.0f) return;
    self.stage = self.wait_loops = self.state_tick = self.storm_tick = 0;
    boss5_stop_effect(self, BOSS5_SWEEP, k_sweep_effect);
    self.pattern = BOSS5_PATTERN_IDLE;
    self.next_pattern = BOSS5_PATTERN_CHARGE;
    self.next_state = BOSS5_STATE_CHARGE;
    boss5_start(self, BOSS5_STATE_ROAR, true);
    self.anim_frozen = 0;
    take_legs_out(self);
    boss5_stop_effect(self, BOSS5_GRAB);
    self.legs_active = 0;
    self.phase = BOSS5_PHASE_SECOND;
    self.rage = 0;
}

// Only turns a vortex already in its slot, and does nothing if none is there; the spin grows by
// 0.005 per call.
void turn_vortex(GoBoss5& self)
{
    if (self.phase != BOSS5_PHASE_SECOND || self.status.hp <= 1.0f) return;
    GoEffect* vortex = boss5_effect(self, BOSS5_VORTEX, k_vortex_effect);
    if (!vortex) return;
    const float s = self.effect_scale;
    eft_set_transform(*vortex, {s, s, s}, {0.0f, self.spin, 0.0f}, k_vortex_place);
    self.spin += k_spin_rate;
}

// Fired when rage exceeds the phase's limit: the first phase roars back to idle with FADE_IN
// queued, while the second goes straight into GRAB with 6 wait loops; rage is then cleared.
void rage_move(GoBoss5& self)
{
    if (const auto mouth = boss5_node(self, k_mouth))
        boss5_spawn(self, k_rage_burst, *mouth - D3DXVECTOR3(0.0f, 1.0f, 0.0f), 0.0f, 1.0f, {},
                    {k_rage_burst_scale, k_rage_burst_scale, k_rage_burst_scale});
    boss5_stop_effect(self, BOSS5_SWEEP, k_sweep_effect);
    self.stage = self.state_tick = 0;
    std::int32_t state = BOSS5_STATE_ROAR;
    if (self.phase == BOSS5_PHASE_FIRST) {
        self.wait_loops = 0;
        self.pattern = self.next_pattern = BOSS5_PATTERN_IDLE;
        self.next_state = BOSS5_STATE_FADE_IN;
    } else {
        self.pattern = self.next_pattern = BOSS5_PATTERN_GRAB;
        self.wait_loops = k_grab_waits;
        state = self.next_state = BOSS5_STATE_GRAB;
    }
    boss5_start(self, state, true);
    self.anim_frozen = 0;
    self.rage = 0;
}

void keep_aura(GoBoss5& self)
{
    const auto mouth = boss5_node(self, k_mouth);
    // A fresh aura is spawned every 40 ticks; between spawns the existing one is reattached and
    // rescaled.
    if (self.tick % k_aura_period == 0 && mouth)
        self.effects[BOSS5_AURA] = ObjHandle<GoEffect>(boss5_spawn(self, k_aura, *mouth, 0.0f, 1.0f));
    GoEffect* aura = boss5_effect(self, BOSS5_AURA, k_aura);
    const D3DXMATRIX* node = self.models[0] ? model_find_node_matrix(*self.models[0], k_mouth) : nullptr;
    if (aura && node) {
        const float s = std::max(static_cast<float>(self.rage) / k_aura_scale, k_aura_least);
        const D3DXVECTOR3 offset, rotation(0.0f, k_pi, 0.0f), scale(s, s, s);
        eft_attach(&offset, &rotation, *aura, node, &scale, EFFECT_FOLLOW_PARENT);
    }
}

void step_rage(GoBoss5& self)
{
    if (self.rage == 0 || self.phase == BOSS5_PHASE_NOT_BEGUN) return;
    // step_rage has already returned for NOT_BEGUN, so only a begun phase reaches this index.
    if (self.rage > k_rage_limit[self.phase]) {
        rage_move(self);
        return;
    }
    keep_aura(self);
    if (self.phase == BOSS5_PHASE_FIRST && self.tick % k_rage_decay_period == 0) --self.rage;
}

// Effect 277 at the boss raised by 2, turned toward the hero.
void leg_blast(GoBoss5& self, const D3DXVECTOR3& hero)
{
    const D3DXVECTOR3 at = boss5_position(self);
    const float heading = -k_pi / 2.0f - math_atan2f(hero.z - at.z, hero.x - at.x);
    boss5_spawn(self, k_blast, at + D3DXVECTOR3(0.0f, k_blast_lift, 0.0f), 0.0f, 1.0f, {0.0f, heading, 0.0f});
}

// Legs go out of play and inactive, the shatter effect, sound and flash play, and then the blast
// and a 0.5 shove toward the hero follow if there is one; the hero's velocity is only changed
// outside the small arena.
void break_legs(GoBoss5& self)
{
    take_legs_out(self);
    boss5_stop_effect(self, BOSS5_GROUND);
    self.legs_active = 0;
    const D3DXVECTOR3 at = boss5_position(self);
    boss5_spawn(self, k_shatter, at, 0.0f, 1.0f);
    sound_play(k_sound_shatter, k_sound_volume);
    boss5_flash(1.0f);
    const auto hero = boss5_hero();
    if (!hero) return;
    leg_blast(self, *hero);
    self.push = flat_unit_to(at, *hero) * k_break_push;
    if (!self.small_arena) g_player->push_velocity += self.push;
}

void set_legs_hp(GoBoss5& self, float hp)
{
    for (const std::size_t slot : {BOSS5_LEG_0, BOSS5_LEG_3})
        if (GoMesh* leg = boss5_object(self, slot)) leg->status.hp = hp;
}

bool struck(const GoMesh* leg, const GoBoss5& self)
{
    return leg && leg->status.hp == 0.0f && in_play(*leg) && self.legs_active == 1;
}

// In the small arena a leg 0 strike sets leg 3's HP to 0, so unless the legs broke the leg 3
// branch below also fires in the same call.
void step_legs(GoBoss5& self)
{
    if (struck(boss5_object(self, BOSS5_LEG_0), self)) {
        // The legs break only with the star blade and outside ROAR; otherwise the strike just
        // resets the HP.
        if (play_flag(GF_WEAPON) == ITEM_STAR_BLADE && self.body.state != BOSS5_STATE_ROAR) break_legs(self);
        set_legs_hp(self, 1.0f);
        if (self.small_arena)
            if (GoMesh* leg = boss5_object(self, BOSS5_LEG_3)) leg->status.hp = 0.0f;
    }
    if (struck(boss5_object(self, BOSS5_LEG_3), self)) {
        if (self.leg_cooldown == 0) {
            self.leg_cooldown = k_leg_answer_ticks;
            if (const auto hero = boss5_hero()) leg_blast(self, *hero);
        }
        set_legs_hp(self, 1.0f);
    }
    // The cooldown counts down once per call, whether or not either leg was struck.
    if (self.leg_cooldown > 0) --self.leg_cooldown;
}

void step_push(GoBoss5& self)
{
    const auto hero = boss5_hero();
    if (!hero) return;
    const D3DXVECTOR3 at = boss5_position(self);
    const D3DXVECTOR3 unit = flat_unit_to(at, *hero);
    const float dx = hero->x - at.x;
    const float dz = hero->z - at.z;
    const float d_sq = dx * dx + dz * dz;
    // The close-range shove works even with the legs inactive: the hero is moved 0.25 outward and
    // given push velocity.
    if (d_sq < k_near_sq) {
        matrix_set_position(g_player->world, *hero + unit * k_near_step);
        g_player->push_velocity += unit * k_near_push;
        return;
    }
    if (self.legs_active != 1) return;
    if (std::sqrt(d_sq) < k_leg_reach)
        g_player->push_velocity += unit * k_near_push;
    else if (D3DXVec3Length(&*hero) < k_arena_reach && !self.small_arena)
        self.push =
            unit * (k_push_base + k_push_per_difficulty * static_cast<float>(play_flag(GF_DIFFICULTY)));
    // The ring spawn sits after the legs_active check, so rings only appear while the legs are
    // active.
    if (self.tick % k_ring_period != 0) return;
    const float height = self.small_arena ? k_small_arena_floor + k_ring_height : k_ring_height;
    self.effects[BOSS5_GROUND] =
        ObjHandle<GoEffect>(boss5_spawn(self, k_ring, {at.x, height, at.z}, 0.0f, 1.0f));
}

// Runs on every boss5_after_damage call, whatever control.mode is, and moves the hero's world
// position directly by the decaying push.
void apply_push(GoBoss5& self)
{
    const auto hero = boss5_hero();
    if (self.small_arena || !hero || g_play_state.status.hp < 1.0f) return;
    self.push *= D3DXVec3Length(&*hero) < k_arena_reach ? k_push_keep_near : k_push_keep_far;
    if (D3DXVec3Length(&self.push) > k_push_least) matrix_set_position(g_player->world, *hero + self.push);
}

} // namespace

// The single part row: the weak point shapes anchored at k_core_shape with notify on.
const BossPartRow boss5_parts[1] = {{.shapes = k_weak_point, .anchor = k_core_shape, .notify = 1}};

// ---- The object -----------------------------------------------------------------------------------

GoBoss5::~GoBoss5()
{
    // A hero held when the boss is destroyed is released and placed at k_hold_release.
    if (pattern == BOSS5_PATTERN_HOLD && g_player) {
        player_set_held(*g_player, false);
        actor_set_position(k_hold_release, *g_player, 0.0f);
    }
    KillMapObjects();
    for (const std::int32_t sound : k_stopped_sounds)
        sound_stop(sound, 0);
}

void GoBoss5::VisitSolidShapes(BossShapeVisit visit, void* user) const
{
    for (const ObjHandle<GoXx>& slot : part_slots) {
        const GoXx* part = slot.get();
        // visit receives the boss's own hit_shape once for each live part slot.
        if (part && !(part->flags & GO_FLAG_DEAD)) visit(hit_shape, user);
    }
}

void GoBoss5::CreateMapObject(std::size_t slot, const char* path, const D3DXVECTOR3& at, float scale)
{
    // Any old object in the slot is killed first; if the pool gives no mesh, the slot stays empty.
    if (GoMesh* old = objects[slot].get()) go_kill(*old);
    objects[slot] = {};
    GoMesh* mesh = obj_create<GoMesh>(g_pool_mesh);
    if (!mesh) return;
    load_or_free(*mesh, [&] {
        mesh->Load(path, at, D3DXVECTOR3(), D3DXVECTOR3(1.0f, 1.0f, 1.0f), 0, 0, 0, k_mesh_name, nullptr,
                   nullptr);
    });
    boss_mesh_still_material(*mesh);
    // Writing scale onto the diagonal replaces any rotation there.
    mesh->world._11 = mesh->world._22 = mesh->world._33 = scale;
    mesh->UpdateWorldMatrix();
    StatusBlock& status = mesh->status;
    status.atk = 1.0f;
    status.def = 0.0f;
    mesh->alpha = k_fade_in;
    mesh->alpha_target = 1.0f;
    mesh->alpha_rate = k_fade_rate;
    mesh->spin_speeds = D3DXVECTOR3();
    mesh->SetHitShape(D3DXVECTOR3(), k_cylinder, 1.0f, 4.0f);
    std::copy(k_object_resist.begin(), k_object_resist.end(), status.resist);
    status.no_minimum = 0;
    status.max_hp = 1.0f;
    // HP 0 out of max 1; callers that watch for strikes set HP to 1 afterwards.
    status.hp = 0.0f;
    objects[slot] = ObjHandle<GoMesh>(mesh);
}

void GoBoss5::KillMapObjects()
{
    for (ObjHandle<GoMesh>& slot : objects) {
        if (GoMesh* mesh = slot.get()) go_kill(*mesh);
        slot = {};
    }
}

void GoBoss5::FacePlayer(float factor)
{
    const auto hero = boss5_hero();
    if (!hero) return;
    const D3DXVECTOR3 at = boss5_position(*this);
    // The same heading formula as the aim: 0 when the hero lies toward -z.
    control.yaw_target = -k_pi / 2.0f - math_atan2f(hero->z - at.z, hero->x - at.x);
    if (control.yaw_target != yaw)
        control.turn_speed = std::fabs(math_angle_diff(control.yaw_target, yaw)) * 0.01f * factor;
}

// ---- Helpers ----------------------------------------------------------------------------------

GoEffect* boss5_effect(const GoBoss5& boss, std::size_t slot, std::int32_t id)
{
    GoEffect* effect = boss.effects[slot].get();
    // Null unless the slot holds a live effect with this id.
    if (!effect || (effect->flags & GO_FLAG_DEAD) || effect->effect_id != id) return nullptr;
    return effect;
}

void boss5_stop_effect(GoBoss5& boss, std::size_t slot, std::int32_t id)
{
    GoEffect* effect = boss.effects[slot].get();
    // A negative id stops whatever live effect is in the slot.
    if (!effect || (effect->flags & GO_FLAG_DEAD) || (id >= 0 && effect->effect_id != id)) return;
    effect->stop_request = 1;
}

GoMesh* boss5_object(const GoBoss5& boss, std::size_t slot)
{
    GoMesh* mesh = boss.objects[slot].get();
    return mesh && !(mesh->flags & GO_FLAG_DEAD) ? mesh : nullptr;
}

GoEffect* boss5_spawn(GoBoss5& boss, std::int32_t id, const D3DXVECTOR3& at, float power_a, float power_b,
                      const D3DXVECTOR3& rotation, const D3DXVECTOR3& scale)
{
    // Every effect is spawned on the enemy side, carrying the boss's status and the two powers.
    return eft_spawn(id, at, rotation, scale, 0, COMBAT_SIDE_ENEMY, &boss.status, power_a, power_b, 0, 0,
                     ATTACK_ELEMENT_NONE);
}

std::optional<D3DXVECTOR3> boss5_node(const GoBoss5& boss, std::string_view name)
{
    if (!boss.models[0]) return std::nullopt;
    const D3DXMATRIX* node = model_find_node_matrix(*boss.models[0], name);
    if (!node) return std::nullopt;
    return matrix_position(*node);
}

std::optional<D3DXVECTOR3> boss5_hero()
{
    if (!g_player) return std::nullopt;
    return matrix_position(g_player->world);
}

float boss5_heavy_power()
{
    // The star blade cuts the heavy attack's power from 250 to 25.
    return play_flag(GF_WEAPON) == ITEM_STAR_BLADE ? 25.0f : 250.0f;
}

// turn is called once to set the attached effect's yaw and must not be null; the result is null if
// the model, node or spawn is missing.
GoEffect* boss5_effect_on_node(GoBoss5& boss, std::int32_t id, std::string_view node, float power_a,
                               float power_b, float (*turn)())
{
    if (!boss.models[0]) return nullptr;
    const D3DXMATRIX* matrix = model_find_node_matrix(*boss.models[0], node);
    if (!matrix) return nullptr;
    GoEffect* effect = boss5_spawn(boss, id, matrix_position(*matrix), power_a, power_b);
    if (!effect) return nullptr;
    const D3DXVECTOR3 offset, rotation(0.0f, turn(), 0.0f);
    eft_attach(&offset, &rotation, *effect, matrix, nullptr, EFFECT_FOLLOW_PARENT);
    return effect;
}

D3DXVECTOR3 boss5_position(const GoBoss5& boss)
{
    return matrix_position(boss.world);
}

void boss5_flash(float strength)
{
    g_play_state.flash_strength = strength;
    g_play_state.flash_rate = -0.01f;
}

void boss5_place(GoBoss5& boss, const D3DXVECTOR3& at)
{
    matrix_set_position(boss.world, at);
}

void boss5_start(GoBoss5& boss, std::int32_t state, bool blend)
{
    boss_start_range(boss, boss.body, state, blend);
}

// ---- Hooks ------------------------------------------------------------------------------------

void boss5_adjust_status(GoBoss& boss)
{
    GoBoss5& self = boss_as<GoBoss5>(boss);
    StatusBlock& status = self.status;
    // The small-arena flag is set here, before init, and then read by the push, drawing and legs.
    self.small_arena = scn_data_in_scene(k_small_arena) ? 1 : 0;
    if (self.small_arena) status.atk += k_small_arena_atk;
    // The full bonus applies unless difficulty is 0 and the Easy flag is 1.
    if (play_flag(GF_DIFFICULTY) != 0 || play_flag(GF_EASY) != 1) {
        status.atk += k_atk;
        status.def += k_def;
        return;
    }
    const std::int32_t retries = play_flag(GF_RETRY_COUNT);
    if (play_flag(GF_TIME_ATTACK) == 0 && retries > k_easy_retries) {
        // Example: 12 retries outside time attack cut 2, so the net change is atk +5 and def +2.
        const auto cut = static_cast<float>(std::min(retries - k_easy_retries, k_most_cut));
        status.atk -= cut;
        status.def -= cut;
    }
    status.atk += k_easy_atk;
    status.def += k_easy_def;
}

void boss5_init(GoBoss& boss)
{
    GoBoss5& self = boss_as<GoBoss5>(boss);
    if (HitShape* core = self.body.shapes.at(k_core_shape)) core->radius = k_core_radius;
    set_up_weak_point(self);
    // Neither a next state nor a next pattern is queued until start_phase sets them.
    self.next_state = self.next_pattern = BOSS5_NONE;
    self.legs_active = 1;
    self.effect_scale = 1.0f;
    set_up_map_objects(self);
    request_camera(self);
}

void boss5_every_call(GoBoss& boss)
{
    request_camera(boss_as<GoBoss5>(boss));
}

void boss5_advance(GoBoss& boss)
{
    GoBoss5& self = boss_as<GoBoss5>(boss);
    // The animation stays still while anim_frozen is 1.
    if (self.anim_frozen != 1 && self.body.instance.model)
        model_anim_advance(self.body.instance, g_frame_step);
}

// Unlike the frame's move, the boss never passes its target: the last step lands on it.
void boss5_move(GoBoss& boss)
{
    GoBoss5& self = boss_as<GoBoss5>(boss);
    BossControl& control = self.control;
    // A zero stop radius disables the move entirely.
    if (control.move_stop_radius == 0.0f) return;
    const D3DXVECTOR3 shift = D3DXVECTOR3(control.move_velocity) * (g_frame_step * self.speed_factor);
    const D3DXVECTOR3 at = boss5_position(self);
    const D3DXVECTOR3 to_target = D3DXVECTOR3(control.move_target) - at;
    const float distance_sq = D3DXVec3LengthSq(&to_target);
    // Within the radius the move is cleared for later calls, but this call still moves.
    if (distance_sq <= control.move_stop_radius * control.move_stop_radius) control.move_stop_radius = 0.0f;
    // Example: a 0.5 step toward a target 0.3 away places the boss exactly on the target.
    if (D3DXVec3LengthSq(&shift) < distance_sq)
        boss5_place(self, at + shift);
    else
        boss5_place(self, D3DXVECTOR3(control.move_target));
}

void boss5_part_step(GoBoss& boss, std::size_t index, GoXx& part, float damage)
{
    GoBoss5& self = boss_as<GoBoss5>(boss);
    if (index != 0) return;
    const bool shielded_state = std::find(std::begin(k_shielded_states), std::end(k_shielded_states),
                                          self.body.state) != std::end(k_shielded_states);
    // The weak point is open only while the boss is fully visible, outside the shielded states and
    // with the legs inactive.
    const bool open = self.alpha == 1.0f && !shielded_state && self.legs_active == 0;
    part.status.def = open ? self.status.def : k_shielded_def;
    part.area<HitChain>().notify = open ? 0 : 1;
    if (damage > 0.0f && self.hit_gap > k_rage_gap) {
        self.rage += k_rage_per_hit;
        self.hit_gap = 0;
    }
}

void boss5_after_damage(GoBoss& boss)
{
    GoBoss5& self = boss_as<GoBoss5>(boss);
    // Below 1 HP nothing runs, not even the push.
    if (self.status.hp < 1.0f) return;
    if (self.control.mode == 0) {
        // Once the defeat has begun (its HP held at 1) no phase or rage may overwrite it.
        if (!self.defeat_begun) {
            start_phase(self);
            second_phase(self);
        }
        turn_vortex(self);
        if (!self.defeat_begun) step_rage(self);
        // The tick advances only in mode 0, so every tick period counts mode-0 calls.
        if (++self.tick > k_tick_wrap) self.tick = 0;
        step_legs(self);
        step_push(self);
    }
    apply_push(self);
}

void boss5_queue_draw(GoBoss& boss)
{
    GoBoss5& self = boss_as<GoBoss5>(boss);
    Model* model = self.models[0];
    if (!model) return;
    const D3DXVECTOR3 at = boss5_position(self);
    const ModelBounds bounds = model_bounds(*model);
    // Culled when the model's bounding sphere is out of view; a zero radius skips the test.
    if (bounds.radius > 0.0f && !gfx_sphere_in_view(at + bounds.centre, bounds.radius)) return;
    if (self.alpha > 0.0f)
        boss_queue_item(self, boss_draw, at, self.alpha,
                        self.alpha == 1.0f ? std::nullopt : std::optional<std::int32_t>(0));
    const BossCaster caster{self.models[1], &self.body, &self.world, &self.rotation};
    BossShadowRow row = boss_class(GO_CLASS_BOSS5)->shadow;
    // The shadow lies on the floor height, 2 in the small arena and 0 otherwise.
    const float floor = self.small_arena ? k_small_arena_floor : 0.0f;
    row.height = floor;
    boss_shadow_pass(self, self.render_texture, {&caster, 1}, {at.x, floor, at.z}, row, self.alpha,
                     GFX_RENDER_TEXTURE_BATCH);
}

const BossCamera* boss5_camera()
{
    if (g_pool_boss5.count == 0) return nullptr;
    // The camera of the first active GoBoss5, or null when none is active.
    return &static_cast<const GoBoss5*>(g_pool_boss5.active[0])->camera;
}
