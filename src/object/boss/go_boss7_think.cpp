// GoBoss7's think: the aims and movers its phases share, phase 0 (the hover, the hands' volleys
// and strikes), phase 1 (the withdrawal, the hands' onslaught, the attacks until it is hurt enough,
// the approach and the slam), the magic drain, and what each body plays once its range has ended.
#include "object/boss/go_boss7_local.h"

#include "core/maths.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_region.h"
#include "game/g_scene.h"
#include "game/g_screen_fx.h"
#include "game/g_sound.h"
#include "game/g_tick.h"
#include "gfx/go_effect.h"
#include "object/actor/go_actor.h"
#include "object/xx/go_xx.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;

// The arena's box the hero is held in.
constexpr float k_arena_x = 8.325f;
// The box is not centred on z: x runs from -8.325 to 8.325, z from -1.325 to 11.325, and
// clamp_hero holds the hero's x and z inside it.
constexpr float k_arena_z_min = -1.325f;
constexpr float k_arena_z_max = 11.325f;

// The aims and the movers.
constexpr float k_turn_base = 0.01f;
// aim's turn rate is k_turn_base plus this per difficulty index, so 0.01, 0.02 and 0.03 for
// indices 0, 1 and 2.
constexpr float k_turn_per_difficulty = 0.01f;
// MoveMainBodyTo uses this as both the stop radius and the top speed, each scaled by the factor;
// with factor 0.1 both become 0.075.
constexpr float k_mover_radius = 0.75f;
constexpr float k_mover_base = 0.03f;
constexpr float k_mover_accel = 0.006f;
constexpr float k_camera_rate = 0.01f;
// A sentinel in k_point_regions: moving to that point forces no camera region.
constexpr std::int32_t k_keep_camera = -1;
// One region per main point, by index; the low point (5) keeps whatever region is forced.
constexpr std::int32_t k_point_regions[6] = {1, 3, 2, 0, 1, k_keep_camera};
// Points 1 and 2 stand at x -20 and +20, z 4.5, at home's height.
constexpr float k_side_point_x = 20.0f;
constexpr float k_side_point_z = 4.5f;
// Point 3 lies 30 along +z from home, point 4 1.125 above it, point 5 0.4 below it.
constexpr float k_withdraw_z = 30.0f;
constexpr float k_hover_lift = 1.125f;
constexpr float k_low_drop = -0.4f;
// Indices into main_points. side_points holds only 0-3, so MoveSideFrameTo sends 4 or 5 home.
constexpr std::uint32_t k_home = 0;
constexpr std::uint32_t k_withdrawn = 3;
constexpr std::uint32_t k_hover_point = 4;
constexpr std::uint32_t k_low_point = 5;

// Phase 0.
constexpr float k_phase1_share = 0.6666f;
constexpr float k_aim_hover = 15.0f;
constexpr float k_aim_struck = 8.0f;
constexpr float k_mover_slow = 0.1f;
constexpr std::int32_t k_chance_scale = 1000;
// chance(30) passes for 30 of the 1,000 values math_rand_mod(1000) can give.
constexpr std::int32_t k_side_chance = 30;
// Once side_attacks exceeds this, the next pick is the pointing ice, so at most four volleys or
// palms come in a row.
constexpr std::uint32_t k_most_side_attacks = 3;
constexpr std::uint32_t k_volleys = 2;
constexpr std::uint32_t k_strikes = 3;
constexpr float k_overlay = 0.8f;
constexpr float k_overlay_rate = -0.02f;
// A preset with no target; mover_to returns a copy with the target filled in, so this stays
// unchanged.
const BossMover k_gather_hands = {
    .stop_radius = 0.125f, .base_speed = 0.1f, .max_speed = 0.25f, .accel = 0.02f};
constexpr std::int32_t k_sound_hit = 211;
constexpr std::int32_t k_sound_flinch = 225;

// Phase 1.
constexpr float k_aim_phase1 = 10.0f;
// side_alpha moves by this each tick, so a fade from 0 to 1 or back takes 100 ticks.
constexpr float k_fade_step = 0.01f;
const BossMover k_return_hands = {
    .stop_radius = 0.72f, .base_speed = 0.225f, .max_speed = 0.6f, .accel = 0.1f};
constexpr std::array<float, 4> k_hands_open = {0.9f, 0.9f, 0.9f, 0.9f};
constexpr std::array<float, 4> k_none = {0.0f, 0.0f, 0.0f, 0.0f};
constexpr std::array<float, 4> k_all = {1.0f, 1.0f, 1.0f, 1.0f};
// Only this set makes the core's resist[1] exactly 1.0, which phase0_struck tests to know the
// guard from the arms' end still holds.
constexpr std::array<float, 4> k_core_guarded = {1.0f, 1.0f, 1.0f, 0.5f};
// DrainMagic also steps state_timer once drain passes 109, so the onslaught ends on about the
// 181st tick after the palms go up, not the 251st.
constexpr std::uint32_t k_onslaught_ticks = 250;
// chance(999) fails for only one value in 1,000, so a still, hovering body winds up almost at
// once.
constexpr std::int32_t k_flame_chance = 999;
constexpr float k_attack_region_rate = 0.025f;
constexpr float k_leave_rate = 0.02f;
constexpr float k_approach_rate = 0.03f;
// Phase 1 attacks only while HP is above this; at or below it, the approach and the slam go to the
// final phase.
constexpr float k_hp_floor = 1000.0f;
// The dive starts once the approach mover stops, or after this many ticks of second_timer if it
// has not.
constexpr std::uint32_t k_approach_wait = 60;
const BossMover k_approach = {.stop_radius = 0.25f, .base_speed = 0.02f, .max_speed = 0.5f, .accel = 0.004f};
// The shifts are added to boss7_position at the moment each mover is set, not to home.
const D3DXVECTOR3 k_approach_shift(0.0f, 0.0f, 10.0f);
const BossMover k_dive = {.stop_radius = 0.625f, .base_speed = 0.05f, .max_speed = 1.25f, .accel = 0.01f};
const D3DXVECTOR3 k_dive_shift(0.0f, 0.5f, -21.65f);
const BossMover k_lift = {.stop_radius = 0.125f, .base_speed = 0.01f, .max_speed = 0.25f, .accel = 0.002f};
const D3DXVECTOR3 k_lift_shift(0.0f, 0.0f, 5.0f);
// The slam window is this plus the difficulty's slam_extra: 340, 320 and 300 ticks for the three
// rows.
constexpr std::uint32_t k_slam_base = 300;
// A slam flinch can start only on ticks 130 up to the window's last tick.
constexpr std::uint32_t k_flinch_after = 129;
constexpr std::uint32_t k_slam_tail = 60;
constexpr std::int32_t k_sound_slam_flinch = 226;
constexpr std::int32_t k_leave_region = 1;
constexpr std::int32_t k_approach_region = 8;

// The drain.
constexpr std::uint32_t k_drain_from = 109;
constexpr float k_drain_base = 5.0f;
// Each draining tick takes 2 × (5 + this) magic: 14, 18 or 22 for levels 0, 1 and 2.
constexpr float k_drain_by_level[3] = {2.0f, 4.0f, 6.0f};

// The chain.
constexpr std::uint32_t k_most_loops = 5;
// A hand keeps replaying the aim hold until holds reaches this plus extra_hold.
constexpr std::uint32_t k_hold_base = 40;
constexpr float k_awake_rate = 0.005f;
constexpr const char* k_crest_node = "f_0031";
constexpr const char* k_core_node = "f_0113";

const Boss7Difficulty& by_difficulty()
{
    return k_boss7_difficulty[scene_difficulty_index()];
}

bool chance(std::int32_t in_thousand)
{
    return math_rand_mod(k_chance_scale) < in_thousand;
}

void sound_at_boss(const GoBoss7& boss, std::int32_t id)
{
    const D3DXVECTOR3 at = boss7_position(boss);
    sound_play_at(id, at.x, at.y, at.z);
}

// The mover is taken by value, so the preset passed in is never changed.
BossMover mover_to(BossMover mover, const D3DXVECTOR3& target)
{
    mover.target = target;
    return mover;
}

bool sides_play(const GoBoss7& boss, std::int32_t range)
{
    return boss.sides[0].state == range && boss.sides[1].state == range;
}

bool below_two_thirds(const GoBoss7& boss)
{
    return boss.status.hp < k_phase1_share * boss.status.max_hp;
}

// The yaw that faces the direction, in the bodies' convention (0 faces -z).
float yaw_toward(const D3DXVECTOR3& direction)
{
    // For direction (0, 0, -100) atan2 gives -π/2, so the yaw is 0; +x gives -π/2.
    return math_wrap_angle(-k_pi / 2.0f - math_atan2f(direction.z, direction.x));
}

// The block's heading turned toward the hero (mode 0) or toward -z (mode 1); without a hero in
// mode 0 the block keeps its words.
void aim(float yaw, const D3DXVECTOR3& from, BossControl& control, std::int32_t mode, float factor)
{
    // Mode 1's target, straight down -z; its length does not matter to the angle.
    D3DXVECTOR3 direction(0.0f, 0.0f, -100.0f);
    if (mode == 0) {
        if (!g_player) return;
        direction = matrix_position(g_player->world) - from;
    }
    const float target = yaw_toward(direction);
    control.yaw_target = target;
    // Already on target: turn_speed is left as it was.
    if (target == yaw) return;
    const float rate = k_turn_base + k_turn_per_difficulty * static_cast<float>(scene_difficulty_index());
    // The speed grows with the angle still to turn; 1 radian off at difficulty 1 with factor 10
    // gives 1 × 0.02 × 10 = 0.2.
    control.turn_speed = std::fabs(math_angle_diff(yaw, target)) * rate * factor;
}

void set_points(GoBoss7& boss)
{
    // The points come from home once, at the first move; a later home does not change them.
    if (boss.points_set) return;
    const D3DXVECTOR3 h = boss.home;
    const D3DXVECTOR3 points[6] = {h,
                                   {-k_side_point_x, h.y, k_side_point_z},
                                   {k_side_point_x, h.y, k_side_point_z},
                                   h + D3DXVECTOR3(0.0f, 0.0f, k_withdraw_z),
                                   h + D3DXVECTOR3(0.0f, k_hover_lift, 0.0f),
                                   h + D3DXVECTOR3(0.0f, k_low_drop, 0.0f)};
    std::copy(std::begin(points), std::end(points), boss.main_points);
    // The hands' four points are the same as body 0's first four.
    std::copy_n(std::begin(points), std::size(boss.side_points), boss.side_points);
    boss.points_set = 1;
}

void start_body(GoBoss7& boss, std::int32_t range, bool blend)
{
    boss.SetPartAnimation(range, blend ? 1 : 0, 0);
}

// Runs on every battle step, whole tick or not. Only x and z are clamped, and last_safe_position
// follows them, so a fall guard puts the hero back inside the box.
void clamp_hero()
{
    if (!g_player) return;
    D3DXVECTOR3 at = matrix_position(g_player->world);
    at.x = std::clamp(at.x, -k_arena_x, k_arena_x);
    at.z = std::clamp(at.z, k_arena_z_min, k_arena_z_max);
    matrix_set_position(g_player->world, at);
    g_player->last_safe_position.x = at.x;
    g_player->last_safe_position.z = at.z;
}

// The core's glow keeps the giant's heading while it follows the core.
void turn_core_glow(GoBoss7& boss)
{
    // Both the glow and the model's core node must exist; otherwise nothing is attached this tick.
    GoEffect* glow = boss.shared.effect_slots[BOSS7_GLOW_SLOT].get();
    const D3DXMATRIX* node = boss.models[0] ? model_find_node_matrix(*boss.models[0], k_core_node) : nullptr;
    if (!glow || !node) return;
    const D3DXVECTOR3 zero;
    const D3DXVECTOR3 turn(0.0f, boss.yaw, 0.0f);
    const D3DXVECTOR3 scaling(1.0f, 1.0f, 1.0f);
    eft_attach(&zero, &turn, *glow, node, &scaling, EFFECT_FOLLOW_PARENT_POSITION);
}

// ---- Phase 0 ---------------------------------------------------------------------------------------

void enter_phase1(GoBoss7& boss)
{
    // Entering phase 1 sets the afterimage, folds and then rests the hands, opens the vents, drops
    // the crest glow, gathers the hands at the body and turns the HP floor on.
    g_play_state.afterimage_alpha = k_overlay;
    g_play_state.afterimage_rate = k_overlay_rate;
    boss.FoldSideBodies();
    boss.ResetSideBodies();
    start_body(boss, BOSS7_BODY_VENTS, true);
    boss.StartSides(BOSS7_HANDS_REST);
    boss.phase = BOSS7_PHASE_SECOND;
    boss.sub_state = BOSS7_SECOND_WITHDRAW;
    boss.state_timer = 0;
    boss_stop_effect(boss.shared.effect_slots[BOSS7_CREST_SLOT]);
    boss.side_mover = mover_to(k_gather_hands, boss7_position(boss));
    boss.hp_floor = 1;
}

// The hands' next attack from the hover: a volley, open palms or, after a few, the pointing ice.
void choose_side_attack(GoBoss7& boss)
{
    // r is 0-5: 0-1 a volley, 2-4 open palms, 5 the pointing ice. On Normal the first attack after
    // a reset turns a volley into palms.
    std::int32_t r = math_rand_mod(6);
    if (scene_difficulty_index() == 0 && boss.side_attacks == 0 && r <= 1) r = 2;
    if (boss.side_attacks > k_most_side_attacks || r == 5) {
        boss.StartSides(BOSS7_HANDS_POINT);
        boss.side_attacks = 0;
        return;
    }
    boss.StartSides(r <= 1 ? BOSS7_HANDS_VOLLEY : BOSS7_HANDS_OPEN_PALMS);
    ++boss.side_attacks;
}

void phase0_hover(GoBoss7& boss)
{
    // The hover point is set only when it is not already the target, so a running move is not
    // restarted.
    if (boss.main_mover_index != k_hover_point) boss.MoveMainBodyTo(k_hover_point, k_mover_slow);
    boss.AimMainBody(0, k_aim_hover);
    boss.AimSideFrame(0, k_aim_hover);
    if (below_two_thirds(boss)) {
        enter_phase1(boss);
        return;
    }
    // A hover becomes the arms' range; when that ends, the chain goes to the glow hover and guards
    // the core.
    if (boss.body.state == BOSS7_BODY_HOVER) start_body(boss, BOSS7_BODY_ARMS, true);
    // Only a part hit during the glow hover knocks the body into the struck state.
    if (boss.body.state == BOSS7_BODY_GLOW_HOVER && boss.PartHit()) {
        start_body(boss, BOSS7_BODY_STRUCK, true);
        boss.StartSides(BOSS7_HANDS_RECOIL);
        boss.sub_state = BOSS7_FIRST_STRUCK;
        if (boss.main_mover_index != k_low_point) {
            boss.MoveMainBodyTo(k_low_point, k_mover_slow);
            boss.MoveSideFrameTo(k_home);
            return;
        }
        camera_set_shake(16, 0.25f, 0.25f, 0.15f);
        boss.hit_flags = 0;
        boss.side_attacks = 0;
        boss_stop_effect(boss.shared.effect_slots[BOSS7_CREST_SLOT]);
        sound_at_boss(boss, k_sound_hit);
    }
    // The hands may attack only from the glow hover, with both hands resting, at 3 per cent a
    // tick.
    if (boss.body.state == BOSS7_BODY_GLOW_HOVER && sides_play(boss, BOSS7_HANDS_REST) &&
        chance(k_side_chance))
        choose_side_attack(boss);
}

void phase0_struck(GoBoss7& boss)
{
    boss.AimMainBody(1, k_aim_struck);
    boss.AimSideFrame(1, k_aim_struck);
    // Back to the hover sub-state, where phase0_hover enters phase 1 on its next tick.
    if (below_two_thirds(boss)) {
        boss.sub_state = BOSS7_FIRST_HOVER;
        return;
    }
    // A hit flinches the body unblended unless it is venting or flinching already.
    if (boss.PartHit() && boss.body.state != BOSS7_BODY_VENTS && boss.body.state != BOSS7_BODY_FLINCH) {
        start_body(boss, BOSS7_BODY_FLINCH, false);
        sound_at_boss(boss, k_sound_flinch);
    }
    // The core and the hands act only while the body hovers or flinches.
    if (boss.body.state != BOSS7_BODY_HOVER && boss.body.state != BOSS7_BODY_FLINCH) return;
    // The core is opened once, when it still carries the guarded resistances.
    if (GoXx* core = boss_live_part(boss.part_slots[BOSS7_CORE_PART]); core && core->status.resist[1] == 1.0f)
        boss7_set_resist(boss, BOSS7_CORE_PART, BOSS7_CORE_PART, k_none);
    // Resting hands rise to aim; an aim that ends replays itself in chain_side until a strike is
    // chosen here.
    if (sides_play(boss, BOSS7_HANDS_REST)) {
        boss.StartSides(BOSS7_HANDS_RISE_TO_AIM);
        return;
    }
    if (!sides_play(boss, BOSS7_HANDS_AIM)) return;
    // volleys counts the rounds started from the aim; after two the hands fold and the hover takes
    // over again.
    if (boss.volleys[0] >= k_volleys || boss.volleys[1] >= k_volleys) {
        boss.FoldSideBodies();
        boss.sub_state = BOSS7_FIRST_HOVER;
        return;
    }
    if (!chance(k_side_chance)) return;
    // One of three values gives the double slam; otherwise each hand starts three aimed strikes
    // after the first.
    if (math_rand_mod(3) == 2) {
        boss.StartSides(BOSS7_HANDS_DOUBLE_SLAM);
    } else {
        // repeats and holds reset so after_strike counts each hand's strikes and holds from the
        // start.
        std::fill(std::begin(boss.repeats), std::end(boss.repeats), k_strikes);
        std::fill(std::begin(boss.holds), std::end(boss.holds), 0u);
        boss.StartSides(BOSS7_HANDS_FIRST_STRIKE);
    }
    ++boss.volleys[0];
    ++boss.volleys[1];
}

// ---- Phase 1 ---------------------------------------------------------------------------------------

void withdraw(GoBoss7& boss)
{
    // Both movers are sent to the withdrawn point once; body 0's move with factor 1 also forces
    // region 0.
    if (boss.main_mover_index != k_withdrawn) {
        boss.MoveMainBodyTo(k_withdrawn, 1.0f);
        boss.MoveSideFrameTo(k_withdrawn);
    }
    // Nothing else happens until both movers have stopped.
    if (boss.main_mover.stop_radius != 0.0f || boss.side_mover.stop_radius != 0.0f) return;
    // The hands fade in after the move; state_timer counts those ticks but is cleared at the end.
    if (boss.side_alpha < 1.0f) {
        boss.side_alpha = std::min(1.0f, boss.side_alpha + k_fade_step);
        ++boss.state_timer;
        return;
    }
    boss.damage_since = 0.0f;
    // The hands come back home with a faster preset, the floor is lifted, and the hands take 0.9
    // resistances for the onslaught.
    boss.side_mover = mover_to(k_return_hands, boss.home);
    boss.hp_floor = 0;
    boss7_set_resist(boss, BOSS7_FIRST_HAND_PART, BOSS7_LAST_HAND_PART, k_hands_open);
    boss.state_timer = 0;
    boss.sub_state = BOSS7_SECOND_ONSLAUGHT;
}

void onslaught(GoBoss7& boss)
{
    // The onslaught begins once the hands have arrived: drain set to 1 starts its count and the
    // palms rise.
    if (boss.side_mover.stop_radius == 0.0f && boss.drain == 0) {
        boss.StartSides(BOSS7_HANDS_PALMS_UP);
        boss.drain = 1;
        boss.state_timer = 0;
        sound_at_boss(boss, BOSS7_SOUND_ONSLAUGHT);
        camera_set_shake(400, 0.1f, 0.1f, 0.1f);
        return;
    }
    // Until the palms rise, each tick only waits for the hands.
    if (boss.drain == 0) return;
    if (boss.state_timer > k_onslaught_ticks) {
        boss.StartSides(BOSS7_HANDS_THROW);
        boss.MoveMainBodyTo(k_home, 1.0f);
        boss.sub_state = BOSS7_SECOND_ATTACK;
        boss.state_timer = 0;
        // The hands' resistances go back to none as the attacks begin.
        boss7_set_resist(boss, BOSS7_FIRST_HAND_PART, BOSS7_LAST_HAND_PART, k_none);
    }
    ++boss.state_timer;
    ++boss.drain;
}

// One side attack of phase 1 by r: the camera region it forces and what each hand plays.
struct SideChoice {
    std::int32_t region;
    std::int32_t right;
    std::int32_t left;
};
// r 0-2 force region 7 for the pounding or the wrist charge; r 3-5 force region 1. Only row 5
// gives the hands different ranges.
constexpr SideChoice k_phase1_choices[6] = {
    {.region = 7, .right = BOSS7_HANDS_POUNDING, .left = BOSS7_HANDS_POUNDING},
    {.region = 7, .right = BOSS7_HANDS_POUNDING, .left = BOSS7_HANDS_POUNDING},
    {.region = 7, .right = BOSS7_HANDS_WRIST_CHARGE, .left = BOSS7_HANDS_WRIST_CHARGE},
    {.region = 1, .right = BOSS7_HANDS_POINT, .left = BOSS7_HANDS_POINT},
    {.region = 1, .right = BOSS7_HANDS_OPEN_PALMS, .left = BOSS7_HANDS_OPEN_PALMS},
    {.region = 1, .right = BOSS7_HANDS_VOLLEY, .left = BOSS7_HANDS_OPEN_PALMS}};

void phase1_side_attack(GoBoss7& boss)
{
    std::int32_t r = math_rand_mod(6);
    // On Normal a 5 is drawn again from 0-4, so the mixed row never comes there.
    if (scene_difficulty_index() == 0 && r == 5) r = math_rand_mod(5);
    const SideChoice& choice = k_phase1_choices[r];
    region_camera_force(choice.region, k_attack_region_rate);
    if (choice.right == choice.left) {
        boss.StartSides(choice.right);
        return;
    }
    // Unswapped, body 1 plays the row's right range and body 2 its left.
    const bool swapped = math_rand_mod(2) == 1;
    boss.SetPartAnimation(swapped ? choice.left : choice.right, 1, 1);
    boss.SetPartAnimation(swapped ? choice.right : choice.left, 1, 2);
}

void attack_until_hurt(GoBoss7& boss)
{
    // Attacks go on while damage_since stays under the row's damage (300, 450 or 600) and HP is
    // above 1,000.
    if (boss.damage_since < by_difficulty().damage && boss.status.hp > k_hp_floor) {
        ++boss.drain;
        // Set on every attacking tick, so a flame pass that ends is asked to run again.
        boss.flame.repeat = 1;
        // The wind-up starts only from a hover with body 0's mover stopped.
        if (boss.body.state == BOSS7_BODY_HOVER && boss.main_mover.stop_radius == 0.0f &&
            chance(k_flame_chance))
            start_body(boss, BOSS7_BODY_FLAME_WIND_UP, true);
        if (sides_play(boss, BOSS7_HANDS_REST) && chance(k_side_chance)) phase1_side_attack(boss);
        return;
    }
    boss.sub_state = BOSS7_SECOND_APPROACH;
    boss.drain = 0;
    boss.FoldSideBodies();
    boss.StartSides(BOSS7_HANDS_SINK);
    boss.MoveSideFrameTo(k_withdrawn);
    // With no flames running the body settles; otherwise the pass is recalled, and after_flames
    // picks the settle once the flames are off.
    if (boss.flame.state == BOSS7_FLAMES_OFF)
        start_body(boss, BOSS7_BODY_SETTLE, true);
    else
        boss7_recall_flames(boss);
    region_camera_force(k_leave_region, k_leave_rate);
    boss.state_timer = 0;
    boss.hp_floor = 1;
}

void fade_and_approach(GoBoss7& boss)
{
    // The hands fade out before the approach begins.
    if (boss.side_alpha > 0.0f) {
        boss.side_alpha = std::max(0.0f, boss.side_alpha - k_fade_step);
        return;
    }
    const D3DXVECTOR3 at = boss7_position(boss);
    // At state_timer 0 the step waits for a hover, then either enters the final phase at 1,000 HP
    // or less, or starts the approach 10 along +z from where the body is.
    if (boss.state_timer == 0) {
        boss.side_alpha = 0.0f;
        if (boss.body.state != BOSS7_BODY_HOVER) return;
        if (boss.status.hp <= k_hp_floor) {
            boss.EnterFinalPhase();
            return;
        }
        region_camera_force(k_approach_region, k_approach_rate);
        boss.state_timer = 1;
        boss.main_mover = mover_to(k_approach, at + k_approach_shift);
        return;
    }
    ++boss.second_timer;
    // The dive starts when the approach mover stops or second_timer passes 60, whichever comes
    // first.
    if (boss.main_mover.stop_radius != 0.0f && boss.second_timer <= k_approach_wait) return;
    start_body(boss, BOSS7_BODY_SLAM, true);
    // The dive aims 0.5 up and 21.65 toward -z from where the body stands on that tick.
    boss.main_mover = mover_to(k_dive, at + k_dive_shift);
    boss.sub_state = BOSS7_SECOND_SLAM;
    boss.state_timer = 0;
    boss.second_timer = 0;
}

void slam_window(GoBoss7& boss)
{
    // HP is checked before the window counts, so a slam that drops HP to 1,000 ends on the next
    // tick.
    if (boss.status.hp <= k_hp_floor) {
        boss.EnterFinalPhase();
        return;
    }
    const std::uint32_t window = k_slam_base + by_difficulty().slam_extra;
    // Counted before use, so the first tick of the slam is t = 1.
    const std::uint32_t t = ++boss.state_timer;
    if (t > k_flinch_after && t < window && boss.PartHit() && boss.body.state != BOSS7_BODY_SLAM_FLINCH) {
        start_body(boss, BOSS7_BODY_SLAM_FLINCH, false);
        sound_at_boss(boss, k_sound_slam_flinch);
    }
    // As the window closes the body lifts 5 along +z; the rise back starts after window + 60, tick
    // 401 on Normal.
    if (t == window) boss.main_mover = mover_to(k_lift, boss7_position(boss) + k_lift_shift);
    if (t <= window + k_slam_tail) return;
    boss.state_timer = 0;
    if (boss.status.hp <= k_hp_floor) {
        boss.EnterFinalPhase();
        return;
    }
    start_body(boss, BOSS7_BODY_RISE_BACK, true);
    boss.sub_state = BOSS7_SECOND_RISE_BACK;
}

void phase1(GoBoss7& boss)
{
    boss.DrainMagic();
    // Only the withdraw, the onslaught and the attacks turn toward -z; the approach and the slam
    // keep their heading.
    if (boss.sub_state <= BOSS7_SECOND_ATTACK) {
        boss.AimMainBody(1, k_aim_phase1);
        boss.AimSideFrame(1, k_aim_phase1);
    }
    switch (boss.sub_state) {
    case BOSS7_SECOND_WITHDRAW:
        withdraw(boss);
        return;
    case BOSS7_SECOND_ONSLAUGHT:
        onslaught(boss);
        return;
    case BOSS7_SECOND_ATTACK:
        attack_until_hurt(boss);
        return;
    case BOSS7_SECOND_APPROACH:
        fade_and_approach(boss);
        return;
    case BOSS7_SECOND_SLAM:
        slam_window(boss);
        return;
    // The rise-back sub-state lands here too, so after one tick of it phase 1 starts again from
    // the withdraw.
    default:
        boss.state_timer = 0;
        boss.sub_state = BOSS7_SECOND_WITHDRAW;
        boss.StartSides(BOSS7_HANDS_REST);
    }
}

// ---- The chain ---------------------------------------------------------------------------------------

struct Next {
    std::int32_t range;
    bool blend;
};

// What body 0 plays after the ended range, and what else that brings.
struct MainChainRow {
    std::int32_t ended;
    std::int32_t next;
    bool blend;
    void (*also)(GoBoss7& boss);
    // When set, it gives the next range and blend; `also` still runs afterward.
    Next (*pick)(GoBoss7& boss); // in place of `next` and `blend`
};

void camera_and_wake(GoBoss7& boss)
{
    region_camera_force(1, k_awake_rate);
    sound_at_boss(boss, BOSS7_SOUND_AWAKE);
}

void new_crest_glow(GoBoss7& boss)
{
    ObjHandle<GoEffect>& slot = boss.shared.effect_slots[BOSS7_CREST_SLOT];
    boss_stop_effect(slot);
    slot = ObjHandle<GoEffect>(
        boss7_effect_on_node(boss, boss.models[0], k_crest_node, BOSS7_EFFECT_CREST_GLOW, 0.0f, 0, true));
}

void start_flames(GoBoss7& boss)
{
    boss.flame.state = BOSS7_FLAMES_STARTING;
}

void reset_loops(GoBoss7& boss)
{
    boss.loops6 = 0;
}

void guard_core(GoBoss7& boss)
{
    boss7_set_resist(boss, BOSS7_CORE_PART, BOSS7_CORE_PART, k_core_guarded);
}

// The vents open: the core and the hands open to the sword, the gem closes to magic.
void open_after_vents(GoBoss7& boss)
{
    boss7_set_resist(boss, BOSS7_CORE_PART, BOSS7_CORE_PART, k_none);
    boss7_set_resist(boss, BOSS7_GEM_PART, BOSS7_GEM_PART, k_all);
    boss7_set_resist(boss, BOSS7_FIRST_HAND_PART, BOSS7_LAST_HAND_PART, k_none);
}

void open_core(GoBoss7& boss)
{
    boss7_set_resist(boss, BOSS7_CORE_PART, BOSS7_CORE_PART, k_none);
}

// loops6 is cleared when the slam or its flinch ends, so the rest replays five times before the
// hover.
Next after_slam_rest(GoBoss7& boss)
{
    if (boss.loops6 < k_most_loops) {
        ++boss.loops6;
        return {BOSS7_BODY_SLAM_REST, false};
    }
    boss.loops6 = 0;
    return {BOSS7_BODY_HOVER, true};
}

// The flames replay while their sequence runs; once it is off the body settles.
Next after_flames(GoBoss7& boss)
{
    return {boss.flame.state == BOSS7_FLAMES_OFF ? BOSS7_BODY_SETTLE : BOSS7_BODY_FLAMES, false};
}

// Searched in order by the ended range; a range not listed, such as the hover or the defeat,
// replays itself unblended.
constexpr MainChainRow k_main_chain[] = {
    {.ended = BOSS7_BODY_DORMANT,
     .next = BOSS7_BODY_WAKING,
     .blend = false,
     .also = camera_and_wake,
     .pick = nullptr},
    {.ended = BOSS7_BODY_WAKING,
     .next = BOSS7_BODY_GLOW_HOVER,
     .blend = false,
     .also = new_crest_glow,
     .pick = nullptr},
    {.ended = BOSS7_BODY_FLAME_WIND_UP,
     .next = BOSS7_BODY_FLAMES,
     .blend = false,
     .also = start_flames,
     .pick = nullptr},
    {.ended = BOSS7_BODY_SETTLE, .next = BOSS7_BODY_HOVER, .blend = false, .also = nullptr, .pick = nullptr},
    {.ended = BOSS7_BODY_SLAM,
     .next = BOSS7_BODY_SLAM_REST,
     .blend = false,
     .also = reset_loops,
     .pick = nullptr},
    {.ended = BOSS7_BODY_SLAM_FLINCH,
     .next = BOSS7_BODY_SLAM_REST,
     .blend = false,
     .also = reset_loops,
     .pick = nullptr},
    {.ended = BOSS7_BODY_SLAM_REST, .next = 0, .blend = false, .also = nullptr, .pick = after_slam_rest},
    {.ended = BOSS7_BODY_RISE_BACK,
     .next = BOSS7_BODY_HOVER,
     .blend = true,
     .also = nullptr,
     .pick = nullptr},
    {.ended = BOSS7_BODY_BALL_STRUCK,
     .next = BOSS7_BODY_HOVER,
     .blend = true,
     .also = nullptr,
     .pick = nullptr},
    {.ended = BOSS7_BODY_FLINCH, .next = BOSS7_BODY_HOVER, .blend = true, .also = nullptr, .pick = nullptr},
    {.ended = BOSS7_BODY_ARMS,
     .next = BOSS7_BODY_GLOW_HOVER,
     .blend = false,
     .also = guard_core,
     .pick = nullptr},
    {.ended = BOSS7_BODY_VENTS,
     .next = BOSS7_BODY_HOVER,
     .blend = false,
     .also = open_after_vents,
     .pick = nullptr},
    {.ended = BOSS7_BODY_FLAMES, .next = 0, .blend = false, .also = nullptr, .pick = after_flames},
    {.ended = BOSS7_BODY_STRUCK, .next = BOSS7_BODY_HOVER, .blend = true, .also = open_core, .pick = nullptr},
};

void chain_main(GoBoss7& boss)
{
    if (!boss_range_ended(boss.body)) return;
    // prev_state holds the range that just ended.
    const std::int32_t ended = boss.body.prev_state;
    for (const MainChainRow& row : k_main_chain) {
        if (row.ended != ended) continue;
        const Next next = row.pick ? row.pick(boss) : Next{row.next, row.blend};
        if (row.also) row.also(boss);
        start_body(boss, next.range, next.blend);
        return;
    }
    // An unlisted range loops without a blend.
    start_body(boss, ended, false);
}

// An aim or strike ended: the aim holds a while, then the next strike or the return.
std::int32_t after_strike(GoBoss7& boss, std::size_t i)
{
    // With extra_hold 0 a hand plays the hold 39 times between strikes. The first strike plus
    // three aimed ones use up repeats, then the hand returns.
    ++boss.holds[i];
    if (boss.holds[i] < k_hold_base + boss.extra_hold) return BOSS7_HANDS_AIM_HOLD;
    boss.holds[i] = 0;
    if (boss.repeats[i] == 0) return BOSS7_HANDS_RETURN;
    --boss.repeats[i];
    return boss.PickAimAnimation();
}

void chain_side(GoBoss7& boss, std::size_t i)
{
    BossBody& side = boss.sides[i];
    if (!boss_range_ended(side)) return;
    const std::int32_t ended = side.prev_state;
    const std::int32_t body = static_cast<std::int32_t>(i) + 1;
    if (ended == BOSS7_HANDS_SINK) {
        side.event_frame = 0; // held: its frames may fire again, under the same attack id
        return;
    }
    // These ranges lead to the aim, unblended, so the aim repeats until phase0_struck picks an
    // attack.
    if (ended == BOSS7_HANDS_RISE_TO_AIM || ended == BOSS7_HANDS_AIM || ended == BOSS7_HANDS_RETURN ||
        ended == BOSS7_HANDS_DOUBLE_SLAM) {
        boss.SetPartAnimation(BOSS7_HANDS_AIM, 0, body);
        return;
    }
    if ((ended >= BOSS7_HANDS_FIRST_STRIKE && ended <= BOSS7_HANDS_LAST_STRIKE) ||
        ended == BOSS7_HANDS_AIM_HOLD) {
        boss.SetPartAnimation(after_strike(boss, i), 0, body);
        return;
    }
    // Every other ended range rests the hand; only the palms-up and the recoil blend into the
    // rest.
    const bool blend = ended == BOSS7_HANDS_PALMS_UP || ended == BOSS7_HANDS_RECOIL;
    boss.SetPartAnimation(BOSS7_HANDS_REST, blend ? 1 : 0, body);
}

} // namespace

void GoBoss7::Think()
{
    // The battle flag is read once and serves both the think and the clamp.
    const bool battle = play_flag(GF_BATTLE) != 0;
    if (g_whole_tick) {
        // The defeat runs before the battle check and without ChainAnimations from here.
        if (status.hp < 1.0f) {
            boss7_defeat(*this);
        } else if (battle) {
            if (phase == BOSS7_PHASE_FIRST && sub_state == BOSS7_FIRST_HOVER)
                phase0_hover(*this);
            else if (phase == BOSS7_PHASE_FIRST)
                phase0_struck(*this);
            else if (phase == BOSS7_PHASE_SECOND)
                phase1(*this);
            else if (phase == BOSS7_PHASE_FINAL)
                boss7_final_phase(*this);
            ChainAnimations();
        }
        // The core glow is turned on every whole tick, in battle or not.
        turn_core_glow(*this);
    }
    if (battle) clamp_hero();
}

void GoBoss7::AimMainBody(std::int32_t mode, float factor)
{
    aim(yaw, boss7_position(*this), control, mode, factor);
}

void GoBoss7::AimSideFrame(std::int32_t mode, float factor)
{
    aim(side_yaw, side_position, body_controls[0], mode, factor);
}

void GoBoss7::MoveMainBodyTo(std::uint32_t index, float factor)
{
    set_points(*this);
    // An index past the six points falls back to home.
    if (index >= std::size(main_points)) index = 0;
    // The top speed equals the stop radius, both 0.75 × factor; factor 1 gives 0.75.
    main_mover = {.target = main_points[index],
                  .stop_radius = k_mover_radius * factor,
                  .base_speed = k_mover_base * factor,
                  .max_speed = k_mover_radius * factor,
                  .accel = k_mover_accel * factor};
    main_mover_index = index;
    if (k_point_regions[index] != k_keep_camera) region_camera_force(k_point_regions[index], k_camera_rate);
}

// Only the first four points are the hands': another index goes home.
void GoBoss7::MoveSideFrameTo(std::uint32_t index)
{
    set_points(*this);
    if (index >= std::size(side_points)) index = 0;
    side_mover = {.target = side_points[index],
                  .stop_radius = k_mover_radius,
                  .base_speed = k_mover_base,
                  .max_speed = k_mover_radius,
                  .accel = k_mover_accel};
    side_mover_index = index;
}

void GoBoss7::EnterFinalPhase()
{
    // The hover starts blended only if the body is not hovering already.
    if (body.state != BOSS7_BODY_HOVER) start_body(*this, BOSS7_BODY_HOVER, true);
    phase = BOSS7_PHASE_FINAL;
    sub_state = BOSS7_FINAL_RETURN;
    state_timer = 0;
    second_timer = 0;
    hp_floor = 1;
}

void GoBoss7::FoldSideBodies()
{
    for (std::int32_t i = 0; i < 2; ++i)
        if (sides[i].state != BOSS7_HANDS_FOLD) SetPartAnimation(BOSS7_HANDS_FOLD, 1, i + 1);
    std::fill(std::begin(repeats), std::end(repeats), 0u);
    std::fill(std::begin(holds), std::end(holds), 0u);
    std::fill(std::begin(volleys), std::end(volleys), 0u);
}

void GoBoss7::ResetSideBodies()
{
    for (std::int32_t i = 0; i < 2; ++i)
        if (sides[i].state != BOSS7_HANDS_REST) SetPartAnimation(BOSS7_HANDS_REST, 1, i + 1);
}

std::int32_t GoBoss7::PickAimAnimation() const
{
    if (!g_player) return BOSS7_HANDS_STRIKE_MIDDLE;
    // By x offset d: 7 or more far right, above 3.5 near right, -7 or less far left, below -3.5
    // near left, else middle; d = 5 gives the near right strike.
    const float d = matrix_position(g_player->world).x - boss7_position(*this).x;
    if (d >= 7.0f) return BOSS7_HANDS_STRIKE_FAR_RIGHT;
    if (d > 3.5f) return BOSS7_HANDS_STRIKE_NEAR_RIGHT;
    if (d <= -7.0f) return BOSS7_HANDS_STRIKE_FAR_LEFT;
    if (d < -3.5f) return BOSS7_HANDS_STRIKE_NEAR_LEFT;
    return BOSS7_HANDS_STRIKE_MIDDLE;
}

void GoBoss7::ChainAnimations()
{
    chain_main(*this);
    // Body 0 chains first, then hand 1, then hand 2.
    chain_side(*this, 0);
    chain_side(*this, 1);
}

void GoBoss7::StartSides(std::int32_t range)
{
    SetPartAnimation(range, 1, 1);
    SetPartAnimation(range, 1, 2);
}

void GoBoss7::DrainMagic()
{
    if (drain <= k_drain_from) return;
    // This step of state_timer is what makes phase 1's onslaught count twice a tick once the drain
    // runs.
    ++state_timer;
    g_play_state.magic_charge = 0.0f;
    g_play_state.charge_level = 0;
    // The magic level is clamped to 0-2 to index the table; magic never drops below 0.
    const std::int32_t level = std::clamp(player_magic_level(), 0, 2);
    float& mp = g_play_state.status.mp;
    mp = std::max(0.0f, mp - 2.0f * (k_drain_base + k_drain_by_level[level]));
}
