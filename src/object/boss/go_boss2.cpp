// GoBoss2: the winged giant over its bridge. Its set-up, its steps on the frame, its frame events
// (footsteps, the volley, the stamp, the eyes' glow and the landing quake) and its death.
#include "object/boss/go_boss2_local.h"

#include "core/errors.h"
#include "core/maths.h"
#include "core/timer.h"
#include "game/g_play_state.h"
#include "game/g_sound.h"
#include "game/g_tick.h"
#include "gfx/go_effect.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/go_mesh.h"
#include "object/xx/go_xx.h"

#include <algorithm>

const char* const boss2_model_paths[2] = {"data\\enemy\\boss2\\boss2.qmo",
                                          "data\\enemy\\boss2\\l\\boss2_l.qmo"};

namespace {

// The wings' part has its first node on shape 32, the one shape below 39 no other node follows.
constexpr std::uint32_t k_part0[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                     16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
// The part's first entry is 32, listed ahead of 31 and 33 to 38.
constexpr std::uint32_t k_part1[] = {32, 31, 33, 34, 35, 36, 37, 38};

constexpr std::int32_t k_easy_retries = 10;
constexpr float k_easy_most = -50.0f;
// Added to atk and def when the Easy flag is clear.
constexpr float k_hard_raise = 5.0f;

constexpr std::int32_t k_footstep_sound = 118;
constexpr std::int32_t k_volley_sound = 125;
constexpr std::int32_t k_stamp_sound = 229;
constexpr std::int32_t k_stamp_hum = 247;
constexpr std::int32_t k_quake_sound = 193;
constexpr std::int32_t k_quake_rest = 10;
constexpr std::int32_t k_death_first_sound = 292;
constexpr std::int32_t k_death_second_sound = 113;
constexpr std::int32_t k_death_first_frames = 6;
constexpr std::int32_t k_death_second_frames = 9;
constexpr std::int32_t k_death_end_frames = 60;

constexpr std::int32_t k_volley_state = 2;
constexpr std::int32_t k_volley_first = 32;
constexpr std::int32_t k_volley_last = 44;
constexpr std::int32_t k_run_state = 8;
constexpr std::int32_t k_flare_state = 9;
constexpr std::int32_t k_stamp_strike = 209;
constexpr std::int32_t k_stamp_settle = 219;
constexpr std::int32_t k_stamp_hum_first = 240;
constexpr std::int32_t k_stamp_hum_last = 270;
// body.state values during which shake counts calls toward a landing.
constexpr std::int32_t k_shake_states[] = {0, 8, 9, 10};
constexpr std::int32_t k_shake_period = 4;

const ShotSpawn k_volley_shot = {.motion = 2,
                                 .effect_id = 91,
                                 .speed = 0.4f,
                                 .accel = -0.0001f,
                                 .drop = 0.0f,
                                 .effect_time = 8.0f,
                                 .effect_speed = 1.0f,
                                 .trail_effect_id = -1,
                                 .trail_period = 0,
                                 .homing_period = 1,
                                 .turn_rate = 0.0218166f,
                                 .motion_a = 0.0f,
                                 .motion_b = 80.0f,
                                 .motion_c = 300.0f,
                                 .motion_d = 1.0f};
// Weight of the hero direction in the blend: 0.7 toward the hero plus 0.3 along the mouth's line,
// renormalised.
constexpr float k_volley_aim = 0.7f; // toward the hero, the rest along the head

// An effect riding a node: the stamp's shock ring and the eyes' glow.
struct NodeEffect {
    std::int32_t effect;
    float power;
    float knockback;
};
constexpr NodeEffect k_stamp_ring = {.effect = 95, .power = 20.0f, .knockback = 3.0f};
constexpr NodeEffect k_eye_glow = {.effect = 94, .power = 0.0f, .knockback = 1.0f};
constexpr std::uint8_t k_strength = 2;
constexpr std::int32_t k_enemy_side = 1;
constexpr float k_flare_glow = 0.5f;

constexpr std::int32_t k_flat_volume = 1024;

// The rocks: picked up over a mark near the hero, thrown along the aim taken then; or thrown from
// afar straight at the hero.
constexpr std::int32_t k_pick_up_state = 3;
constexpr std::int32_t k_pick_up_frame = 75;
constexpr std::int32_t k_throw_state = 7;
constexpr std::int32_t k_throw_frame = 197;
constexpr std::int32_t k_far_throw_phase = 6;
constexpr float k_aim_spread = 2.5f;
constexpr std::int32_t k_mark_lifetime = 200;
constexpr float k_mark_size = 3.0f;
constexpr std::int32_t k_held_rock = 96;
constexpr std::int32_t k_thrown_rock = 92;
constexpr std::int32_t k_far_rock = 98;
constexpr float k_throw_speed = 3.0f;
// Compared with the boss's own world y, not the hero's.
constexpr float k_high_hover = 6.0f; // from this height the far throw aims at the hero's height
constexpr float k_high_aim = 3.0f;
constexpr std::int32_t k_pick_up_sound = 140;
constexpr std::int32_t k_far_throw_sound = 123;
constexpr std::int32_t k_throw_sound = 239;

D3DXVECTOR3 node_position(const ModelNode& node)
{
    return matrix_position(node.pose.world);
}

void play_at(std::int32_t sound, const D3DXVECTOR3& at)
{
    sound_play_at(sound, at.x, at.y, at.z);
}

void attach_to_node(GoBoss& boss, const ModelNode* node, const NodeEffect& what, float scale)
{
    // A null node, as find_nodes leaves for a missing name, spawns nothing.
    if (!node) return;
    const D3DXVECTOR3 size(scale, scale, scale);
    GoEffect* effect =
        eft_spawn(what.effect, node_position(*node), D3DXVECTOR3(), size, 0, k_enemy_side, &boss.status,
                  what.power, what.knockback, k_strength, 0, ATTACK_ELEMENT_NONE);
    // Attached to the node's world matrix so the effect follows the node as it moves rather than
    // staying where it was spawned.
    if (effect) eft_attach(nullptr, nullptr, *effect, &node->pose.world, &size, EFFECT_FOLLOW_PARENT);
}

// ---- The event rows' actions ----------------------------------------------------------------------
void footstep(GoBoss& boss, BossBody&)
{
    play_at(k_footstep_sound, matrix_position(boss.world));
    // Every footstep flags a landing, which landing_quake reads and clears at the end of the same
    // boss2_frame_events pass.
    boss_as<GoBoss2>(boss).landing = 1;
}

void extra_footstep(GoBoss& boss, BossBody& body)
{
    GoBoss2& self = boss_as<GoBoss2>(boss);
    // Fires only after pick_up set step_extra, and clears it, so the frame 188 row of state 7 adds
    // one footstep per pick-up at most.
    if (!self.step_extra) return;
    self.step_extra = 0;
    footstep(boss, body);
}

// Seven shots a pass, one each on the even frames: in script mode along the head, else mostly
// toward the hero.
void volley(GoBoss& boss, BossBody& body)
{
    GoBoss2& self = boss_as<GoBoss2>(boss);
    // Each of the seven rows calls this, but only the row whose frame equals attack_step + 32
    // fires: 32 at step 0, then 34 at step 2, up to 44 at step 12.
    if (boss_frame_of(body) != self.attack_step + k_volley_first) return;
    // Advanced before the node check, so the sequence keeps moving even when a mouth node is
    // missing and no shot is spawned.
    self.attack_step += 2;
    if (!self.mouth || !self.mouth_back) return;
    const D3DXVECTOR3 from = node_position(*self.mouth);
    D3DXVECTOR3 dir = boss2_unit(from - node_position(*self.mouth_back));
    // Only when the boss thinks for itself (control.mode 0) is the hero blended in; under a script
    // the shot goes straight along the mouth's line.
    if (boss.control.mode == 0 && g_player)
        dir = boss2_unit(k_volley_aim * boss2_unit(actor_position(*g_player) - from) +
                         (1.0f - k_volley_aim) * dir);
    play_at(k_volley_sound, from);
    ShotSpawn shot = k_volley_shot;
    shot.owner = ObjHandle<GoBase>(&boss);
    shot.pos = from;
    shot.dir = dir;
    goxx_spawn_shot(shot);
}

// The rock is taken up over a mark near the hero, where it will land when thrown.
void pick_up(GoBoss& boss, BossBody&)
{
    GoBoss2& self = boss_as<GoBoss2>(boss);
    // attack_step 0 is required and set to 1 here, so a repeated call for the same range does
    // nothing, and held_throw later needs that 1.
    if (self.attack_step != 0 || !g_player || !self.mouth) return;
    self.step_extra = 1;
    self.attack_step = 1;
    const D3DXVECTOR3 hero = actor_position(*g_player);
    const float dx = math_rand_range(-k_aim_spread, k_aim_spread);
    const float dz = math_rand_range(-k_aim_spread, k_aim_spread);
    // The aim point lies up to 2.5 units off the hero in x and z, while the decal is placed at the
    // hero's own position.
    const D3DXVECTOR3 aim = hero + D3DXVECTOR3(dx, 0.0f, dz);
    const D3DXVECTOR3 hand = node_position(*self.mouth);
    // Taken from the mouth node now and stored, so the throw follows this line even if the hero
    // moves before it.
    self.throw_dir = boss2_unit(aim - hand);
    self.aim_locked = 1;
    goxx_spawn_decal_kind9(hero, k_mark_lifetime, k_mark_size);
    boss2_spawn_projectile(self, k_held_rock, hand, D3DXVECTOR3(), true);
    self.landing = 1;
    sound_play(k_pick_up_sound, k_flat_volume);
}

void set_pattern(GoBoss2& boss)
{
    boss.pattern = 1 + math_rand_mod(2);
}

// From afar the rock flies at the hero's feet, or at his height when the boss hovers high.
void far_throw(GoBoss2& boss)
{
    if (boss.attack_step != 0 || !g_player || !boss.mouth) return;
    const D3DXVECTOR3 hand = node_position(*boss.mouth);
    play_at(k_far_throw_sound, hand);
    D3DXVECTOR3 point = actor_position(*g_player);
    // The hero's x and z are kept but the height is replaced: 3 when the boss is at y 6 or higher,
    // else 0.
    point.y = matrix_position(boss.world).y >= k_high_hover ? k_high_aim : 0.0f;
    boss2_spawn_projectile(boss, k_far_rock, hand, boss2_unit(point - hand) * k_throw_speed, false);
    // The far throw changes the pattern only at difficulty 2 or more; held_throw does so at any
    // difficulty other than 0.
    if (boss.difficulty >= 2) set_pattern(boss);
    boss.landing = 1;
    sound_play(k_stamp_sound, k_flat_volume);
}

// The held rock goes along the direction taken at the pick-up; its slot is freed first.
void held_throw(GoBoss2& boss)
{
    // Needs the 1 left by pick_up; without a pick-up in this pass nothing is thrown, and the step
    // moves to 2 so it throws once.
    if (boss.attack_step != 1) return;
    boss.attack_step = 2;
    // The held rock's slot is freed before the thrown one is spawned, so both are never in the
    // table together.
    boss2_free_held_projectiles(boss);
    if (boss.mouth)
        boss2_spawn_projectile(boss, k_thrown_rock, node_position(*boss.mouth), boss.throw_dir * k_throw_speed,
                               false);
    if (boss.difficulty != 0) set_pattern(boss);
    boss.landing = 1;
    sound_play(k_throw_sound, k_flat_volume);
}

void throw_rock(GoBoss& boss, BossBody&)
{
    GoBoss2& self = boss_as<GoBoss2>(boss);
    // Phase 6 takes the far throw, any other phase the throw of a held rock.
    if (self.phase == k_far_throw_phase)
        far_throw(self);
    else
        held_throw(self);
}

void stamp_strike(GoBoss& boss, BossBody&)
{
    GoBoss2& self = boss_as<GoBoss2>(boss);
    if (self.attack_step != 0) return;
    self.attack_step = 1;
    // The ring is skipped when the particle pool is full; the sound and the step change still
    // happen.
    if (eft_particle_pool_has_room()) attach_to_node(boss, self.foot, k_stamp_ring, 1.0f);
    sound_play(k_stamp_sound, k_flat_volume);
    // Restarts shake's count so its fourth-call landings are counted from the strike.
    self.shake_count = 0;
}

void stamp_settle(GoBoss& boss, BossBody&)
{
    GoBoss2& self = boss_as<GoBoss2>(boss);
    // Only from 1, so a strike that was skipped leaves the step alone.
    if (self.attack_step == 1) self.attack_step = 2;
}

// ---- The frame events' own steps ------------------------------------------------------------------
void stamp_hum(GoBoss2& boss, std::int32_t frame)
{
    // Called on every boss2_frame_events pass, so the hum plays on each pass while state 8 is
    // between frames 240 and 270 inclusive.
    if (boss.body.state == k_run_state && frame >= k_stamp_hum_first && frame <= k_stamp_hum_last)
        play_at(k_stamp_hum, matrix_position(boss.world));
}

void shake(GoBoss2& boss)
{
    if (std::find(std::begin(k_shake_states), std::end(k_shake_states), boss.body.state) ==
        std::end(k_shake_states))
        return;
    // In the listed states every fourth call flags a landing; landing_quake's cooldown decides
    // whether that landing is heard.
    if (++boss.shake_count % k_shake_period == 0) boss.landing = 1;
}

void eye_glow(GoBoss2& boss)
{
    // Runs only when boss2_after_think has advanced slow_count since the last glow, so the eyes
    // are refreshed at that slower rate, not every frame.
    if (boss.slow_count == boss.slow_seen) return;
    boss.slow_seen = boss.slow_count;
    // Flare state uses a fixed 0.5; otherwise the size is glow + 1, so glow 0.4 gives 1.4.
    const float scale = boss.body.state == k_flare_state ? k_flare_glow : boss.glow + 1.0f;
    for (const ModelNode* eye : boss.eyes)
        attach_to_node(boss, eye, k_eye_glow, scale);
}

void glow_curve(GoBoss2& boss)
{
    // A non-positive glow_max means no glow curve is running. Example: max 1 and rise 0.3 give
    // 0.3, 0.6, 0.9, then 1.2 raises the max to 1.2 and ends the rise; glow_fall then lowers it
    // until it passes 0 and everything resets.
    if (boss.glow_max <= 0.0f) return;
    if (boss.glow_rise > 0.0f) {
        boss.glow += boss.glow_rise;
        if (boss.glow > boss.glow_max) {
            boss.glow_max = boss.glow;
            boss.glow_rise = 0.0f;
        }
    } else if (boss.glow_fall > 0.0f) {
        boss.glow -= boss.glow_fall;
        if (boss.glow < 0.0f) boss.glow = boss.glow_max = boss.glow_rise = boss.glow_fall = 0.0f;
    } else {
        boss.glow = boss.glow_max = 0.0f;
    }
}

// A landing after a tick without one shakes the arena, unless one did moments before.
void landing_quake(GoBoss2& boss)
{
    // A quake needs all of: the battle flag, a landing this pass, none on the previous pass, and
    // the cooldown at zero.
    if (play_flag(GF_BATTLE) != 0 && boss.landing && !boss.quake_latch && boss.quake_cooldown == 0)
        play_at(k_quake_sound, matrix_position(boss.world));
    // Each landing resets the cooldown to 10, so it needs ten passes without landings to reach
    // zero; shake's landings every fourth pass keep it from doing so, and only the first of them
    // can quake.
    if (boss.landing)
        boss.quake_cooldown = k_quake_rest;
    else if (boss.quake_cooldown > 0)
        --boss.quake_cooldown;
    boss.quake_latch = boss.landing;
    boss.landing = 0;
}

void find_nodes(GoBoss2& boss)
{
    Model* model = boss.models[0];
    if (!model) return;
    // Null for a missing name; pick_up, far_throw and held_throw skip their spawns without mouth,
    // and volley without either mouth node.
    boss.foot = model_find_node(*model, "f_0000");
    boss.mouth_back = model_find_node(*model, "f_0011");
    boss.mouth = model_find_node(*model, "f_0012");
    boss.eyes[0] = model_find_node(*model, "f_0074");
    boss.eyes[1] = model_find_node(*model, "f_0075");
}

// Tiles left from an earlier boss are killed; the tables start empty.
void drop_floor(GoBoss2& boss)
{
    boss2_drop_tiles(boss);
    // Entries are reset by value here; releasing what a held projectile owns is left to
    // boss2_release_projectiles in the destructor.
    std::fill(std::begin(boss.projectiles), std::end(boss.projectiles), Boss2Projectile{});
    boss.mode2 = 0;
    boss.wave_front = 0.0f;
}

constexpr BossFrameEvent step_row(std::int32_t state, std::int32_t frame)
{
    return {.state = state, .frame = frame, .action = footstep};
}

constexpr BossFrameEvent volley_row(std::int32_t frame)
{
    return {.state = k_volley_state, .frame = frame, .action = volley};
}

} // namespace

const BossPartRow boss2_parts[2] = {
    {.shapes = k_part0, .resist = {-0.5f, 0.1f, 0.0f, 0.0f}},
    {.shapes = k_part1, .notify = 1, .def_999 = true, .resist = {0.0f, 0.0f, 0.0f, 0.0f}},
};

// Twenty-four plain footsteps, one conditional footstep, seven volley rows and four attack rows.
const BossFrameEvent boss2_events[36] = {
    step_row(0, 1),
    step_row(1, 12),
    step_row(2, 33),
    step_row(2, 43),
    step_row(3, 64),
    step_row(3, 74),
    step_row(4, 95),
    step_row(4, 105),
    step_row(5, 126),
    step_row(5, 136),
    step_row(6, 165),
    {.state = 7, .frame = 188, .action = extra_footstep},
    step_row(7, 198),
    step_row(8, 213),
    step_row(8, 219),
    step_row(8, 225),
    step_row(8, 233),
    step_row(9, 291),
    step_row(10, 301),
    step_row(11, 312),
    step_row(11, 322),
    step_row(11, 332),
    step_row(11, 342),
    step_row(11, 352),
    step_row(11, 362),
    volley_row(32),
    volley_row(34),
    volley_row(36),
    volley_row(38),
    volley_row(40),
    volley_row(42),
    volley_row(k_volley_last),
    {.state = k_pick_up_state, .frame = k_pick_up_frame, .action = pick_up},
    {.state = k_throw_state, .frame = k_throw_frame, .action = throw_rock},
    {.state = k_run_state, .frame = k_stamp_strike, .action = stamp_strike},
    {.state = k_run_state, .frame = k_stamp_settle, .action = stamp_settle},
};

D3DXVECTOR3 boss2_unit(const D3DXVECTOR3& v)
{
    Vec3 out;
    vec3_normalize(out, vec3_from_d3dx(v));
    return vec3_to_d3dx(out);
}

GoBoss2::~GoBoss2()
{
    // Projectile resources are released when the boss object is destroyed, not at its defeat.
    boss2_release_projectiles(*this);
}

// Easy lightens the Normal fight only after ten retries, by one more for each; without Easy the
// boss is a little stronger.
void boss2_adjust_status(GoBoss& boss)
{
    float change = 0.0f;
    if (play_flag(GF_EASY) == 0)
        change = k_hard_raise;
    else if (play_flag(GF_DIFFICULTY) == 0 && play_flag(GF_TIME_ATTACK) == 0 &&
             play_flag(GF_RETRY_COUNT) >= k_easy_retries)
        change = std::max(k_hard_raise - static_cast<float>(play_flag(GF_RETRY_COUNT)), k_easy_most);
    boss.status.atk += change;
    boss.status.def += change;
}

void boss2_init(GoBoss& boss)
{
    GoBoss2& self = boss_as<GoBoss2>(boss);
    // Read once at set-up; far_throw and held_throw compare against this copy, so a flag change
    // mid-fight does not reach them.
    self.difficulty = play_flag(GF_DIFFICULTY);
    self.part_hits = 0;
    self.death_frames = 0;
    self.tick_acc = 0.0f;
    self.slow_count = 0;
    self.pattern = 0;
    self.rain_on = 0;
    self.side = 0;
    boss2_copy_runs(self);
    find_nodes(self);
    // Old tiles and projectiles are cleared before the new floor is built.
    drop_floor(self);
    boss2_build_floor(self);
}

void boss2_after_think(GoBoss& boss)
{
    GoBoss2& self = boss_as<GoBoss2>(boss);
    self.tick_acc += g_frame_step;
    // Resetting to -1 rather than 0 makes the counts sparse: at a step of 1.0 the first count
    // comes on the second tick and then one on every third tick after.
    if (self.tick_acc > 1.0f) {
        ++self.slow_count;
        self.tick_acc = -1.0f;
    }
    boss2_update_projectiles(self);
    boss2_update_floor(self);
}

void boss2_part_step(GoBoss& boss, std::size_t, GoXx&, float damage)
{
    // Only damaging hits are counted.
    if (damage > 0.0f) ++boss_as<GoBoss2>(boss).part_hits;
}

void boss2_frame_events(GoBoss& boss)
{
    GoBoss2& self = boss_as<GoBoss2>(boss);
    stamp_hum(self, boss_frame_of(boss.body));
    shake(self);
    eye_glow(self);
    glow_curve(self);
    landing_quake(self);
}

void boss2_death(GoBoss& boss)
{
    if (boss.status.hp >= 1.0f) return;
    GoBoss2& self = boss_as<GoBoss2>(boss);
    // Counts distinct animation frames rather than ticks, using last_frame recorded by
    // boss2_end_step; a frame held over several ticks counts once.
    if (boss_frame_of(boss.body) != self.last_frame) {
        ++self.death_frames;
        if (self.death_frames == k_death_first_frames) sound_play(k_death_first_sound, k_flat_volume);
        if (self.death_frames == k_death_second_frames) sound_play(k_death_second_sound, k_flat_volume);
        // The battle ends on the 60th counted frame after death, the sounds having played on the
        // 6th and 9th.
        if (self.death_frames == k_death_end_frames) boss_end_battle(boss);
    }
    // Runs on every call once hp is under 1, whether or not the frame changed.
    boss_death_explosions(boss, boss_class(boss.class_code)->explosions, boss.exploded);
}

void boss2_end_step(GoBoss& boss)
{
    // Must run after boss2_death in the same step so the next step's comparison sees this frame.
    boss_as<GoBoss2>(boss).last_frame = boss_frame_of(boss.body);
}

// The story's defeat stops the arena's other foes and clears the screen's effects.
void boss2_defeat_extras(GoBoss&)
{
    play_stop_enemies();
    PlayState& play = g_play_state;
    // Both alpha and rate are zeroed, so each screen effect stops at once instead of fading out.
    play.afterimage_alpha = play.afterimage_rate = 0.0f;
    play.zoom_blur_alpha = play.zoom_blur_rate = 0.0f;
    play.fire_blur_alpha = play.fire_blur_rate = 0.0f;
}
