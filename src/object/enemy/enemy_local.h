// The enemy family's own header: the helpers every think is written with, and each family
// file's thinks, hooks and kind words under the file's heading. Only the family includes it.
#pragma once

#include "object/enemy/enemy.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <span>

class GoEffect;
class GoXx;
struct HitSegment;
struct ShotSpawn;

// ---- The template (enemy_update.cpp) ------------------------------------------------------------
// The view test of the idle enemies: within the radius of the camera's eye, or inside its cone
// widened by the radius's angle at that distance. A camera without a view direction sees all.
bool actor_is_in_view(const D3DXVECTOR3& position, float radius);
// The defeat of a whole tick: the defeat sequence, then the animation script's step.
void enemy_defeat_step(GoActor& actor);

// AI state 0 of every think: the AI block reset, then enemy_copy_blocks.
void enemy_ai_start(GoActor& actor);
// The kind's row's movement block (and, when the row copies hover, its hover block) copied into
// the AI block, a value that is not finite as 0; the AI state and the kind's words stay.
void enemy_copy_blocks(GoActor& actor);

// The hover block alone copied again from the kind's row, as the start copies it.
void enemy_copy_hover(GoActor& actor);

// ---- The shared helpers (enemy_toolkit.cpp) -----------------------------------------------------
// One draw of the generator, 0-32767; every call takes a new draw.
std::int32_t enemy_value();
// A chance of n in 1000.
bool enemy_per_mille(std::int32_t n);
// base + a draw % span ticks; a span of 0 is the fixed base and makes no draw.
std::int32_t enemy_duration(std::int32_t base, std::int32_t span);

// The target actor while it lives, else the hero, else null.
const GoActor* enemy_target(const GoActor& actor);
// The distance the awareness step measured to the target; infinite without a target.
float enemy_distance(const GoActor& actor);
// The facing is within `limit` radians of the heading of the target vector.
bool enemy_facing_within(const GoActor& actor, float limit);
// The cooldown has run out and the actor stands on the ground.
bool enemy_ready(const GoActor& actor);

void enemy_set_move(GoActor& actor, std::int32_t command, std::int32_t ticks);
// The attack's action requested, the stop command for `ticks` and a cooldown of `ticks` + a draw
// % `cooldown_span`; a request refused for its priority still sets both.
void enemy_start_attack(GoActor& actor, std::int32_t action, std::int32_t ticks, std::int32_t cooldown_span);
// Leaves the ground at the vertical speed, lifted by it at once.
void enemy_hop(GoActor& actor, float speed);
// Keeps the actor out of the exits' regions: inside one, it keeps its new x, else its new z, else
// goes back to the kept point; then the kept point is the position.
void enemy_keep_out(GoActor& actor, D3DXVECTOR3& kept);
// Turn delay 1, walk mode 0, no walk speed and no horizontal velocity: it stands where it is.
void enemy_stand_still(GoActor& actor);
// The HUD's enemy gauge shows the actor's HP whenever it differs from the last shown.
void enemy_show_gauge(GoActor& actor, float& last_shown);
// The same for a value and maximum of the caller's (a body of several actors), under the actor's id.
void enemy_show_gauge(GoActor& actor, float& last_shown, float value, float max);
// The HP lost since the last shown, then the gauge shown. A last shown of 0 is the AI reset's, not
// a fight's: a fresh enemy's first pass counts no loss.
float enemy_gauge_loss(GoActor& actor, float& last_shown);
// A fight's walls; a side with no wall is infinite.
struct EnemyArena {
    float x_min = -std::numeric_limits<float>::infinity();
    float x_max = std::numeric_limits<float>::infinity();
    float z_min = -std::numeric_limits<float>::infinity();
    float z_max = std::numeric_limits<float>::infinity();
};
// While a boss battle runs, the hero (when there is one) and then the actor are held inside the
// walls, their hit shapes with them.
void enemy_hold_in_arena(GoActor& actor, const EnemyArena& arena);

// ---- Think conventions (enemy_toolkit.cpp) -------------------------------------------------------
constexpr float ENEMY_CLOSE_REACH = 0.75f;      // an attack within it needs no chance
constexpr float ENEMY_GIVE_UP_DISTANCE = 15.0f; // beyond it an alert enemy goes idle
constexpr float ENEMY_FACING_45 = std::numbers::pi_v<float> / 4.0f;
constexpr float ENEMY_FACING_60 = std::numbers::pi_v<float> / 3.0f;

// The cast of a kind's actors: kind + 11 for 3-72, + 93 for 73-83, 123 for 84.
constexpr std::int32_t enemy_cast_of(std::int32_t kind)
{
    return kind >= 84 ? 123 : kind >= 73 ? kind + 93 : kind + 11;
}

// A walk choice: the command for base + a draw % span ticks; then with the stand chance, beyond
// the distance, a stand of stand base + a draw % stand span.
struct EnemyWalk {
    std::int32_t command = ACTOR_CMD_RUN_TO;
    std::int32_t base = 30, span = 30;
    std::int32_t stand_chance = 70; // per mille
    float stand_beyond = 5.0f;
    std::int32_t stand_base = 30, stand_span = 30;
};
// Nothing while a command runs; true when it chose (the command was 0), so that a kind can tell
// the stand from the walk by the command it left.
bool enemy_choose_walk(GoActor& actor, const EnemyWalk& walk);

// An attack by the family pattern: at once within the close reach, with the chance within the
// reach, when ready and facing the target within the limit (the chance drawn first, or with
// `facing_first` the facing tested first, so that no draw is made while it fails). With a second
// swing, a draw below `second_below` per mille plays it for its own ticks. The stop lasts ticks +
// a draw % ticks span, the cooldown that + cooldown extra + a draw % cooldown span.
struct EnemyMelee {
    float reach = 0.0f;
    std::int32_t chance = 0; // per mille
    std::int32_t ticks = 0;
    std::int32_t ticks_span = 0;
    std::int32_t cooldown_extra = 0;
    std::int32_t cooldown_span = 0;
    float facing_limit = ENEMY_FACING_45;
    float close = ENEMY_CLOSE_REACH;
    std::int32_t action = ACTOR_ACTION_ATTACK;
    std::int32_t second_action = ACTOR_ACTION_ATTACK2;
    std::int32_t second_ticks = 0;
    std::int32_t second_below = 0; // per mille; 0: no second swing
    bool facing_first = false;
    std::int32_t command = ACTOR_CMD_STOP_TURN; // the stop's move command for its ticks
};
enum EnemyMeleeResult {
    ENEMY_MELEE_NONE, // beyond the reach, or a swing already playing
    ENEMY_MELEE_HELD, // a branch applied and nothing started
    ENEMY_MELEE_STARTED,
};
EnemyMeleeResult enemy_melee_attack(GoActor& actor, const EnemyMelee& melee);
EnemyMeleeResult enemy_melee_attack(GoActor& actor, const EnemyMelee& melee, float distance);
// Beyond ENEMY_GIVE_UP_DISTANCE the actor goes idle; true then.
bool enemy_give_up(GoActor& actor);
// AI states 0 and 1 of every think: state 0 starts the AI (then `on_start`, the kind's own start
// values), state 1 idles. True unless the actor is alert, so that a think reads
// `if (actor.stun != 0 || enemy_start_or_idle (actor)) return;` and then only its own.
bool enemy_start_or_idle(GoActor& actor, void (*on_start)(GoActor& actor) = nullptr);
// A step ahead (actor_probe_step_ahead) while on the ground: a hop at the speed.
void enemy_step_hop(GoActor& actor, float height, float extra, float speed);
bool enemy_action_playing(const GoActor& actor, std::int32_t action);
// The hero's hits find the actor (or pass through it).
void enemy_set_hittable(GoActor& actor, bool hittable);
// Its position + its velocity.
D3DXVECTOR3 enemy_next_position(const GoActor& actor);

// The live actors as the pool counts them (dead ones not yet swept count), for the kinds' limits.
std::int32_t enemy_live_actors();
// A segment from the start along the delta, tested against the map meshes of set C (the `_a`
// form: set A). True on a hit; the record holds where.
bool enemy_segment_hit(const D3DXVECTOR3& start, const D3DXVECTOR3& delta, HitSegment& record);
bool enemy_segment_hit_a(const D3DXVECTOR3& start, const D3DXVECTOR3& delta, HitSegment& record);
// The horizontal length of the target vector, by the table square root.
float enemy_flat_distance(const GoActor& actor);
// The target lies below: the target vector, normalised, points down by 0.1 or more.
bool enemy_target_below(const GoActor& actor);
// A slow shot dropped from the actor toward its target and never upward: the target vector with
// its y at most -0.1, normalised. Null when none was made.
GoXx* enemy_drop_shot(GoActor& actor);
// A hoverer's choice of height: a running timer counts down; at 0, a chance of 100 in 1000 draws
// `high` (0 or 1) anew and restarts the timer at 60-179.
void enemy_height_choice(std::int32_t& timer, std::int32_t& high);

// ---- The droppers, kinds 26 and 31 (enemy_toolkit.cpp) -------------------------------------------
// They hang at one of two heights and drop slow shots on a target below them.
constexpr float enemy_dropper_height(bool high)
{
    return high ? 3.5f : 1.0f;
}
constexpr EnemyWalk ENEMY_DROPPER_WALK = {
    .base = 60, .span = 90, .stand_chance = 90, .stand_beyond = 8.0f, .stand_base = 30, .stand_span = 90};
// The flat distance to the target, 10000 farther when the dropper hangs more than 6.6 above the
// floor it measures from or the target is more than 1.0 above it: out of its reach.
float enemy_dropper_reach(const GoActor& actor, float floor);
// Facing the target within pi/4: the attack, its stop for 60 ticks and a cooldown of 100-179.
void enemy_dropper_attack(GoActor& actor);
// While its attack's stop runs it holds its height; otherwise it climbs and sinks at its bases.
void enemy_dropper_hold_height(GoActor& actor, float rise, float sink);
// The heading of the point from the actor, on the horizontal plane.
float enemy_heading_to(const GoActor& actor, const D3DXVECTOR3& point);
// A point of a ring round the target at radius math_rand_range (min (d / 2, lo), max (d / 2, hi))
// for d the last measured distance (0 without a target), at an angle of a draw % 360 degrees.
D3DXVECTOR3 enemy_ring_offset(const GoActor& actor, float lo, float hi);
// Ends every live attacking particle of the homing bolts (effects 20 and 21) within the radius of
// the point.
void enemy_swat_bolts(const D3DXVECTOR3& point, float radius_sq);
// The vector turned about the vertical by the angle: (x cos r + z sin r, y, z cos r - x sin r).
D3DXVECTOR3 enemy_turned(const D3DXVECTOR3& v, float r);
// A detour of 20 thinks round what holds the actor up: the way it wants to go (the move vector,
// else its velocity) turned by enemy_turned, toward a point 30 units off in target mode 4.
void enemy_start_detour(GoActor& actor, float turn, std::uint32_t& count);
// One think of a detour: the count drops; target mode 4 while it lasts, the target's as it ends.
void enemy_follow_detour(GoActor& actor, std::uint32_t& count);
// The watch of a walker that wants to move and does not: on even detour counts with a walk mode,
// a horizontal move below 0.0005 (divided by the scale, the part of a tick since the last think,
// while 0 < scale < 1) counts up to 5; above 4, a detour 1.2 rad to the right at 30 in 100.
struct EnemyStuck {
    std::uint32_t detour_count; // thinks left of the detour
    std::uint32_t stuck_count;
    float last_x, last_z;
};
void enemy_stuck_detour(GoActor& actor, EnemyStuck& stuck, float scale);
// At the move timer's end a walk stands for 30-59 ticks at 70 in 1000, else runs on 30 more; a
// stand runs to the target for 30-59. Either way a cooldown of 5.
void enemy_rechoose_walk(GoActor& actor);
// On move-timer values divisible by 5, nearer than `within` to a hero on the ground who moves
// aslant of the world's axes, at 50 in 1000: a hop back from the target.
void enemy_back_hop(GoActor& actor, float within);

// The hero's current action; -1 without a hero.
std::int32_t enemy_hero_action();
// Turns toward the target vector at the factor times the turn rate.
void enemy_turn_to_target(GoActor& actor, float factor);
// At once: the move vector toward the hero, the facing and attack facing its heading. False
// without a hero.
bool enemy_face_hero(GoActor& actor);
// While scripts hold a locked fight the actor stays active and alert; only for the ends of AI
// states 0 and 1, as the alert ends any attack it finds.
void enemy_locked_fight(GoActor& actor);
// The position's z held within [lo, hi], its hit shape with it.
void enemy_clamp_z(GoActor& actor, float lo, float hi);

// The hero casts one of its bolts at range; false without a hero.
bool enemy_hero_casting();
// The hero faces the actor: its facing within `limit` of the heading from the hero to the actor
// (the target vector reversed); false without a hero.
bool enemy_hero_faces(const GoActor& actor, float limit);
// enemy_turn_to_target at once, whatever the turn delay; the delay is left as it was.
void enemy_snap_to_target(GoActor& actor, float factor);
// (x, 0, z) of the vector at unit length; the zero vector for a zero length.
D3DXVECTOR3 enemy_flat_unit(const D3DXVECTOR3& v);
// The point `reach` ahead of the actor along its facing.
D3DXVECTOR3 enemy_ahead(const GoActor& actor, float reach);
// A cast met with a swing: outside its attack, on the ground, the hero casting face to face (both
// facings within `limit`), the attack's action with the row's stop and cooldown, no cooldown
// asked, and a snap toward the hero at `snap` x the turn rate. True when it swung.
bool enemy_meet_cast(GoActor& actor, const EnemyMelee& melee, float limit, float snap);
// A jumper may decide on a jump: outside the surprise and its jump, on the ground. In the air a
// stop does not hold it: it runs on.
bool enemy_jump_open(GoActor& actor);
// What lies ahead of a jumper on the ground: ground, a gap with ground in reach beyond it (4.0
// straight on, or 2.5 on and 2.2 up), or a gap too wide to jump.
enum EnemyGap { ENEMY_GAP_NONE, ENEMY_GAP_CLEARABLE, ENEMY_GAP_TOO_WIDE };
EnemyGap enemy_gap_ahead(const GoActor& actor);
// Something to land on ahead, 1.0 to 2.5 up: a ledge to jump onto.
bool enemy_ledge_to_land(const GoActor& actor);

// An attack armed as the animation scripts' attack function arms it (the words w0-w12), keeping the
// actor's attack id of set-up, so the hero's hit-once hold spaces its hits.
struct EnemyAttackRecord {
    std::int32_t cylinder = 0;
    float radius = 0.0f;
    float orbit_radius = 0.0f;
    float orbit_angle = 0.0f; // degrees
    float orbit_height = 0.0f;
    float half_height = 0.0f;
    std::int32_t active_ticks = 0;
    std::int32_t hold = 0;
    std::int32_t ends_on_hit = 0;
    std::int32_t strength = 0;
    std::int32_t ailments = 0;
    float bonus = 0.0f;
    float factor = 0.0f;
};
void enemy_arm_record(GoActor& actor, const EnemyAttackRecord& record);

// The leap and volley of the hopping shooters.
// The walk remembered across attacks: with the cooldown 0 the remembered command returns; else,
// outside the attack and unless the command is 1, it stands. Then, with the command 0, both become
// a run to the target for 60, or at 500 in 1000 beyond 4.0 (else at 600 in 1000 beyond 7.5) a
// stand of 50.
void enemy_remembered_walk(GoActor& actor, std::int32_t& remembered);
// The leap's numbers for one difficulty: the back leap's ticks (the move timer and the lock) and
// cooldown, the forward leap's when the cooldown is 0 (then the attack is requested) and while it
// runs (0 and 0: nothing set); each cooldown + a draw % 30.
struct EnemyLeap {
    std::int32_t chance = 0; // per mille
    std::int32_t back_ticks = 0, back_cooldown = 0;
    std::int32_t forward_ticks = 0, forward_cooldown = 0;
    std::int32_t running_ticks = 0, running_cooldown = 0;
};
enum EnemyLeapResult { ENEMY_LEAP_NONE, ENEMY_LEAP_BACK, ENEMY_LEAP_FORWARD };
// Nearer than 5.5, at the chance, outside the attack, on the ground and with the lock below 30: a
// leap back when the way back is clear with floor 2 and 4 behind (9 times in 10), else forward.
EnemyLeapResult enemy_leap(GoActor& actor, const EnemyLeap& leap, std::int32_t& lock);
// While the attack plays, a homing shot from an arc above and beside the actor each time the mark
// reaches the follower + 1; outside it the follower is 0.
void enemy_arc_volley(GoActor& actor, std::int32_t& follower, std::int32_t homing_period, float turn_rate,
                      float motion_c);

// How an effect is started at an enemy: only what differs from the defaults is named.
struct EnemyEffect {
    std::optional<D3DXVECTOR3> point{}; // the actor's position when empty
    D3DXVECTOR3 rotation{0.0f, 0.0f, 0.0f};
    float scale = 1.0f;
    float power_a = 0.0f;
    float power_b = 1.0f;
    std::uint8_t strength = 0;
    std::int32_t in_water = -1;           // -1 by the actor's submerged byte; 0 or 1 chooses the row
    bool attach = false;                  // follows the actor's world matrix
    D3DXVECTOR3 offset{0.0f, 0.0f, 0.0f}; // of the attached base
    D3DXVECTOR3 turn{0.0f, 0.0f, 0.0f};
    float base_scale = 0.0f; // of the attached base; 0: none
    bool marks = true;       // an attached effect sets the attached-effect flag
};
// The effect on the enemies' side with the actor's status; null, and nothing set, when none was
// made.
GoEffect* enemy_start_effect(GoActor& actor, std::int32_t id, const EnemyEffect& how = {});
// A shot's values begun: the actor as owner, the motion and body effect, from its position; the
// caller sets the rest.
ShotSpawn enemy_shot(GoActor& actor, std::int32_t motion, std::int32_t body);
// The sound at the actor's position.
void enemy_sound_at(const GoActor& actor, std::int32_t id);

// ---- The vanish (enemy_vanish.cpp) ---------------------------------------------------------------
// A fighter that fades out after its attacks, travels unseen to a point on a ring round the hero
// and fades in there: one machine, each kind a row of numbers.
struct EnemyVanish {
    float ring_lo, ring_hi;                // of enemy_ring_offset
    std::int32_t attack_chance;            // per mille, beyond ENEMY_CLOSE_REACH
    std::int32_t blink_chance;             // per mille, after at least one attack
    std::int32_t attack_command;           // held while its attack plays
    std::int32_t attack_base, attack_span; // ticks of the attack's command
    bool faces_hero;                       // turns to the hero as its attack and its blink start
    float arrival_lift;                    // the arrival's sight line ends this far above the hero
};
void enemy_vanish_think(GoActor& actor, const EnemyVanish& vanish);

// ---- The retreat (enemy_retreat.cpp) -------------------------------------------------------------
// A fighter that backs away from a close hero and works its way out of places where it is stuck:
// one machine, each kind a row of numbers.
struct EnemyRetreatWords {
    std::uint32_t retreating;
    std::int32_t retreat_cooldown;
    std::uint32_t stuck_count;
    std::uint32_t detour_count;
    float base_turn_rate;
    float base_run_factor;
    D3DXVECTOR3 kept_point; // of the exit keep-out
    // The kept point as the previous think left it: the keep-out renews the kept point before the
    // stuck watch runs, so the watch measures the tick's move from here. Each think copies it
    // before its first keep-out.
    D3DXVECTOR3 last_kept_point;
};
struct EnemyRetreat {
    float within;               // a ready fighter nearer than this backs away
    std::int32_t timer_span;    // of the retreat's run, 15 + a draw % span ticks
    std::int32_t cooldown_span; // of the next retreat, 30 + a draw % span ticks
    float ends_beyond;
    bool discards_draw; // a draw made and dropped as a retreat ends
    std::uint32_t stuck_most;
};
// At AI state 0: the bases taken, the kept points at the position.
void enemy_retreat_bases(GoActor& actor, EnemyRetreatWords& words);
// Outside its attack: with the cooldown running it stands it out; ready, it backs away from a
// close hero, stands once far enough or when the retreat's time is up, and leaves a mode of
// running away it did not start. A retreat keeps running away unless it detours.
void enemy_retreat_step(GoActor& actor, const EnemyRetreat& row, EnemyRetreatWords& words);
// The retreat cooldown counts down while above 0.
void enemy_retreat_count(EnemyRetreatWords& words);
// Walking but not moving since the last think for `stuck most` thinks, it detours to the side of a
// coin; the detour runs on, and the kept point becomes the position.
void enemy_stuck_watch(GoActor& actor, const EnemyRetreat& row, EnemyRetreatWords& words);

// ---- The duel (enemy_duel.cpp) -------------------------------------------------------------------
// A duelist that turns to face the hero, leaps at it steering in the air, then circles it at a
// middle range and answers what the hero does: one step machine, each kind its row of numbers, its
// steering in the air and its answers.
enum EnemyDuelPhase : std::int32_t {
    ENEMY_DUEL_FACE = 0,
    ENEMY_DUEL_LEAP = 1,
    ENEMY_DUEL_CIRCLE = 2,
    ENEMY_DUEL_PASS = 100, // a change asked for: the phase after the previous one follows
};
struct EnemyDuelWords {
    std::int32_t phase;
    std::int32_t previous_phase;
    std::uint32_t phase_ticks; // from 0 at each change of phase
    float saved_move_factor;   // the walk's, as the kind's row gave it
};
struct EnemyDuel {
    float leap_push; // along the facing at the take-off
    // The cooldown set as the leap begins: base + a draw % span.
    std::int32_t pass_cooldown_base;
    std::int32_t pass_cooldown_span;
    std::span<const std::int32_t> range_gated_by; // actions during which the range is not kept
    float range_factor;                           // on the nudge that keeps the range
};
// A kind's own step of the machine: its steering in the air, its answers while it circles.
using EnemyDuelStep = void (*)(GoActor& actor);
// AI state 0, after the copy: the move factor the duel walks with, taken once, since the circle
// sets the move factor to 0 and an idle taken from there would keep it.
void enemy_duel_start(GoActor& actor, EnemyDuelWords& words);
// AI state 1: the idle, and the phase back to facing; a cast at it face to face alerts it, turned
// on the hero at once.
void enemy_duel_watch(GoActor& actor, EnemyDuelWords& words);
// AI state 2, one step of the machine: facing until within pi/4; the leap (action 3, the take-off
// at mark 1 on the ground, `steer` while the mark is below 2 in the air) for at least 11 ticks until
// it stands outside the jump; the circle, standing at a move factor of 0 and, with the cooldown
// run out, `answer`. A change asked for runs in the same think; the first leap waits on the row's
// cooldown.
void enemy_duel_pass(GoActor& actor, const EnemyDuel& duel, EnemyDuelWords& words, EnemyDuelStep steer,
                     EnemyDuelStep answer);
// The answers' first step, skipped while a gated action plays: nearer than 5.0 a nudge away from
// the hero (and with a wall close behind, back to facing), beyond 6.0 a nudge toward it, walking
// in place; the nudge goes to the bump velocity, which the motion step adds and lets decay.
void enemy_duel_keep_range(GoActor& actor, const EnemyDuel& duel, EnemyDuelWords& words);
// Back to facing the hero, the phase ticks from 0.
void enemy_duel_restart(EnemyDuelWords& words);
// A hop back from the hero's blow: 0.6 along the way away from it turned by up to half a radian
// either way, the jump at 0.17 and the hop's action 300; the kind sets its cooldown.
void enemy_duel_hop_back(GoActor& actor);
// The hero stands open to a strike: at rest, or in an action that hardly moves it.
bool enemy_duel_hero_open(std::int32_t hero_action);
// The hero casts its magic of type 2 or 0 (its bolts), plain or charged, that a duellist squares up
// to.
bool enemy_duel_hero_casts(std::int32_t hero_action);

// ---- The mid-boss machine (enemy_midboss.cpp) -----------------------------------------------------
// A mid-boss that guards every blow and hurts by touch while it attacks; after every third attack
// it either stands open to blows for a while or fades out, splits away and strikes, then fades out
// and comes back in at its home. One step machine, each kind a row of its differences.
// The steps of AI state 2.
enum MidbossStep : std::int32_t {
    MIDBOSS_FIGHT = 0,
    MIDBOSS_OPEN_PAUSE = 1,
    MIDBOSS_FADE_OUT = 2,
    MIDBOSS_FADE_IN_AT_HOME = 3,
    MIDBOSS_FADE_OUT_TO_SPLIT = 4,
    MIDBOSS_FADE_IN_SPLIT = 5,
    MIDBOSS_STRIKE = 6,
};
struct MidbossWords {
    std::int32_t step;          // a MidbossStep
    std::uint32_t attack_count; // of the running cycle
    std::uint32_t pause_countdown;
    std::int32_t fade_counter;
    std::uint32_t strike_counter;
    std::uint32_t hits; // damaging ticks in the open pause or the strike
    float last_shown_hp;
    ObjHandle<GoEffect> aura;
    std::uint8_t final_phase; // the final cast was made
};
struct MidbossRow {
    std::int32_t stats_type;         // of its level stats at the row's own level
    std::optional<D3DXVECTOR3> home; // set at the start; none: where it was placed
    bool footsteps_off;
    float fixed_order_above;       // a fraction of its HP above which attacks come in order
    float pause_above;             // above it a cycle ends in the open pause, else in the split
    std::int32_t timer_factor;     // an attack's command timer: factor x (1 at full HP, else 0) + 50
    std::uint32_t hits_to_end;     // of the open pause and the strike
    void (*split)(GoActor& actor); // where it goes as it fades out after a cycle
    bool strike_by_coin;           // the strike's action: 302 or 7 by a coin, else 7
    std::int32_t strike_ticks[3];  // by difficulty: the strike ends beyond them
    bool strike_burst;             // the strike's end shows the vanish burst
    // At or below this fraction a split cycle ends once with the final cast; later attacks take
    // the final timer and, on Nightmare, start the final effect at the hero. No final: a null cast.
    float final_at;
    void (*final_cast)(GoActor& actor);
    std::int32_t final_timer_factor, final_timer_base;
    std::int32_t final_effect;
    EnemyArena arena;
};
// The whole think of a mid-boss over its row: its start, its idle, its steps, its gauge.
void enemy_midboss_think(GoActor& actor, const MidbossRow& row);
// The aura: sound 232 and effect 104 on the actor's matrix, kept in the words' aura (null when the
// effect pool is full).
void actor_midboss_effect104(GoActor& actor);
// The vanish burst: sound 231 and effect 300 on the actor's matrix, not kept.
void actor_midboss_effect300(GoActor& actor);
// The position moved to the point on x and z, its previous position and hit shape with it; the
// home point stays.
void enemy_midboss_place(GoActor& actor, float x, float z);

// ---- The arena mid-boss (enemy_midboss.cpp) --------------------------------------------------------
// A person until the story opens the sealed fights.
bool actor_kind63_npc_gate(const GoActor& actor);
void actor_kind63_think(GoActor& actor);
// Its walls round the hero and itself while the battle runs, on every step.
void actor_kind63_after_steps(GoActor& actor);

// ---- The mirror sorcerer (enemy_sorcerer.cpp) ------------------------------------------------------
// An image's steps, in the step of its mid-boss words.
enum SorcererImageStep : std::int32_t {
    SORCERER_IMAGE_SET_UP = 0,
    SORCERER_IMAGE_FADE_IN = 1,
    SORCERER_IMAGE_STRIKE = 2,
    SORCERER_IMAGE_FADE_AWAY = 3,
};
// A person until the story opens the sealed fights; its images never are.
bool actor_kind71_npc_gate(const GoActor& actor);
void actor_kind71_think(GoActor& actor);
// Its ring's walls round the hero and itself while the battle runs, on every step.
void actor_kind71_after_steps(GoActor& actor);

// ---- The element-shifting brute (enemy_shifter.cpp) ---------------------------------------------
// Its words.
struct Kind67Words {
    std::int32_t phase; // 1 at or below three quarters of its HP
    float pressure;     // attacks since the last stamp
    float damage_since; // HP lost since the last stamp
    float last_hp;      // also the gauge's last shown
    float fan_cooldown;
    std::int32_t fan_fired;
    std::uint32_t element; // the next stamp's
    std::uint32_t leap_count, leap_cooldown;
    std::uint32_t ring_timer, quake_timer;
    float eruption_radius;
    float saved_facing, saved_x, saved_z;
};
void actor_kind67_think(GoActor& actor);
// It keeps to z -17 and beyond, on every step.
void actor_kind67_after_steps(GoActor& actor);

// ---- The barrage guardian (enemy_barrage.cpp) ---------------------------------------------------
// The sweep's count set at `tick`, its angle back at the start: a sweep begun `tick` passes ago.
void actor_kind68_set_sweep(GoActor& actor, std::uint32_t tick);
void actor_kind68_think(GoActor& actor);
// ---- The arena duellist (enemy_arena_duellist.cpp) --------------------------------------------------
// A person until the story opens the sealed fights.
bool actor_kind69_npc_gate(const GoActor& actor);
void actor_kind69_think(GoActor& actor);
// The fan of homing shots at the hero that opens a vanish; none without a hero.
void actor_kind69_fire_fan(GoActor& actor);
// Its arena's walls round the hero and itself while the battle runs, on every step.
void actor_kind69_after_steps(GoActor& actor);

// ---- The lane champion (enemy_champion.cpp) --------------------------------------------------------
// The champion, and in AI state 4 the runners it summons.
void actor_kind70_think(GoActor& actor);
// The first defeated tick removes every live runner, then the usual defeat.
void actor_kind70_defeat(GoActor& actor);
// Its lane's z, -8 at most, on every step.
void actor_kind70_after_steps(GoActor& actor);

// ---- The waking brute (enemy_brute.cpp) -------------------------------------------------------------
void actor_kind78_think(GoActor& actor);

// ---- The melee walkers (enemy_walkers.cpp) -------------------------------------------------------
void actor_kind03_think(GoActor& actor);
void actor_kind05_think(GoActor& actor);
void actor_kind05_before_steps(GoActor& actor);
void actor_kind10_think(GoActor& actor);
void actor_kind18_think(GoActor& actor);
void actor_kind21_think(GoActor& actor);

// ---- The skirmishers (enemy_skirmishers.cpp) -----------------------------------------------------
void actor_kind07_think(GoActor& actor);
void actor_kind09_think(GoActor& actor);
void actor_kind16_think(GoActor& actor);

// ---- The chargers (enemy_chargers.cpp) -----------------------------------------------------------
void actor_kind08_think(GoActor& actor);
void actor_kind12_think(GoActor& actor);
void actor_kind20_think(GoActor& actor);

// ---- The ceiling clingers and sky ambushers (enemy_ambushers.cpp) ---------------------------------
// Kind 4's own AI states, above the shared ones.
enum Kind04State : std::int32_t {
    KIND04_CLIMBING = 999,
    KIND04_CLINGING = 998,
    KIND04_STRIKING = 997,
};
void actor_kind04_think(GoActor& actor);
void actor_kind11_think(GoActor& actor);

// ---- The shooters (enemy_shooters.cpp) -----------------------------------------------------------
void actor_kind13_think(GoActor& actor);
// The flung fall of a defeat: thrown off at random for 180 ticks, flashing grey, then the usual one.
void actor_kind13_defeat(GoActor& actor);
void actor_kind15_think(GoActor& actor);
void actor_kind19_think(GoActor& actor);
void actor_kind22_think(GoActor& actor);
void actor_kind25_think(GoActor& actor);
// The egg's flight and hatch on whole ticks, whether the layer lives or not.
void actor_kind25_after_steps(GoActor& actor);
void actor_kind26_think(GoActor& actor);

// ---- The burrowers (enemy_burrowers.cpp) ----------------------------------------------------------
void actor_kind14_think(GoActor& actor);
void actor_kind23_think(GoActor& actor);
void actor_kind24_think(GoActor& actor);
void actor_kind24_defeat(GoActor& actor);

// ---- The blinker (enemy_blinker.cpp) --------------------------------------------------------------
void actor_kind54_think(GoActor& actor);

// ---- The hoverers (enemy_hoverers.cpp) ------------------------------------------------------------
void actor_kind27_think(GoActor& actor);
void actor_kind27_defeat(GoActor& actor);
void actor_kind31_think(GoActor& actor);
void actor_kind33_think(GoActor& actor);
void actor_kind55_think(GoActor& actor);

// ---- The circling flyers and dive bombers (enemy_flyers.cpp) --------------------------------------
void actor_kind06_think(GoActor& actor);
void actor_kind17_think(GoActor& actor);

// ---- The turrets and shooters (enemy_turrets.cpp) --------------------------------------------------
void actor_kind28_think(GoActor& actor);
void actor_kind40_think(GoActor& actor);
constexpr std::int32_t KIND53_ON_CLOCK = 4; // kind 53's own AI state, from its first think
void actor_kind53_think(GoActor& actor);
void actor_kind57_think(GoActor& actor);

// ---- The touch bodies (enemy_touchers.cpp) ---------------------------------------------------------
void actor_kind29_think(GoActor& actor);
void actor_kind49_think(GoActor& actor);
void actor_kind58_think(GoActor& actor);

// ---- The walking strikers (enemy_strikers.cpp) ------------------------------------------------------
void actor_kind30_think(GoActor& actor);
void actor_kind38_think(GoActor& actor);
void actor_kind39_think(GoActor& actor);
void actor_kind41_think(GoActor& actor);
void actor_kind45_think(GoActor& actor);
void actor_kind46_think(GoActor& actor);
// While a boss battle runs it keeps to z -2.75 and beyond, on every step.
void actor_kind46_after_steps(GoActor& actor);
void actor_kind47_think(GoActor& actor);
void actor_kind50_think(GoActor& actor);
void actor_kind52_think(GoActor& actor);

// ---- The fuse bombs and transforming walkers (enemy_transformers.cpp) -------------------------------
// The fuse bomb's words.
struct Kind32Words {
    std::uint32_t fuse;      // 0 unlit, else the ticks it has burnt
    std::uint32_t far_count; // ticks spent out of reach while it burns
};
void actor_kind32_think(GoActor& actor);
void actor_kind34_think(GoActor& actor);

// ---- The wall bouncer (enemy_bouncer.cpp) -----------------------------------------------------------
// Its words.
struct Kind48Words {
    std::int32_t turn_sign; // 1: it turns off to the right, else to the left
    std::uint32_t blocked;  // thinks it was knocked (4 each) or stood still (1 each)
    float wander_heading;   // the heading it turns toward
    D3DXVECTOR3 last_position;
};
void actor_kind48_think(GoActor& actor);

// ---- The posted guards (enemy_guards.cpp) -----------------------------------------------------------
void actor_kind51_think(GoActor& actor);

// ---- The reviving enemies (enemy_revivers.cpp) -------------------------------------------------------
void actor_kind43_think(GoActor& actor);
// Unless the hero wears the rewards ring at the blow, the corpse lies held for 600 ticks and rises.
void actor_kind43_defeat(GoActor& actor);
void actor_kind44_think(GoActor& actor);
void actor_kind44_defeat(GoActor& actor);

// ---- The guard and counter duelists (enemy_duelists.cpp) -----------------------------------------
void actor_kind35_think(GoActor& actor);
void actor_kind37_think(GoActor& actor);
// While a boss battle runs it keeps to z -4.0 to 7.325, on every step.
void actor_kind37_after_steps(GoActor& actor);
void actor_kind42_think(GoActor& actor);
// The defeat with the sparks of its last blow.
void actor_kind42_defeat(GoActor& actor);
void actor_kind59_think(GoActor& actor);

// ---- The leapers (enemy_leapers.cpp) ---------------------------------------------------------------
// The gap jumper's words.
struct Kind56Words {
    std::int32_t jump_mode; // 0 forward, 1 backward asked for, 2 backward under way
    std::uint32_t stuck;    // thinks running away without moving
    float saved_base_speed;
    float locked_facing; // the heading of its jump, held through the air
    float saved_turn_rate;
    float saved_run_factor;
    D3DXVECTOR3 kept_point; // of the exit keep-out
    // The kept point as the previous think left it, which the stuck count measures from.
    D3DXVECTOR3 last_kept_point;
};
void actor_kind36_think(GoActor& actor);
void actor_kind56_think(GoActor& actor);

// ---- The companion follower (enemy_follower.cpp) ---------------------------------------------------
// An ally cast stays a person while its follow flag is 0.
bool actor_kind72_npc_gate(const GoActor& actor);
void actor_kind72_think(GoActor& actor);

// ---- The standing strikers (enemy_standing_strikers.cpp) -------------------------------------------
void actor_kind79_think(GoActor& actor);
void actor_kind82_think(GoActor& actor);

// ---- The blink leapers (enemy_blink_leapers.cpp) ---------------------------------------------------
void actor_kind73_think(GoActor& actor);
void actor_kind81_think(GoActor& actor);

// ---- The action readers (enemy_readers.cpp) --------------------------------------------------------
void actor_kind74_think(GoActor& actor);
void actor_kind83_think(GoActor& actor);
// The ring of shots as it lands from its leap, and the yard's walls round it and the hero, on
// every step.
void actor_kind83_after_steps(GoActor& actor);

// ---- The two-mode swooper (enemy_swooper.cpp) ------------------------------------------------------
void actor_kind75_think(GoActor& actor);

// ---- The hazard caller (enemy_caller.cpp) ----------------------------------------------------------
void actor_kind76_think(GoActor& actor);
// The spell's falling hazards on whole ticks, defeated or not; a defeat waits for the spell's end.
void actor_kind76_after_steps(GoActor& actor);

// ---- The pouncing striker (enemy_pouncer.cpp) -------------------------------------------------------
void actor_kind77_think(GoActor& actor);

// ---- The thief (enemy_thief.cpp) -------------------------------------------------------------------
void actor_kind80_think(GoActor& actor);

// ---- The guarded sentinel (enemy_sentinel.cpp) ---------------------------------------------------
void actor_kind84_think(GoActor& actor);

// ---- The three-member group (enemy_trio.cpp) ---------------------------------------------------------
// The group's whole state in the decimal digits of GF_TRIO_COUNTER: pattern (value % 100), count
// (/ 100 % 1000), phase (/ 100000 % 10), choices (/ 1000000 % 10) and the higher digits, kept.
enum TrioPattern : std::int32_t {
    TRIO_NONE = 0,    // the lead chooses the next
    TRIO_TURNS_1 = 1, // the turns in an order: 1, 2 and 3 by who goes first
    TRIO_TURNS_2 = 2,
    TRIO_TURNS_3 = 3,
    TRIO_GATHER = 4,
    TRIO_JOINT = 5,
    TRIO_PAUSE = 6,
    TRIO_FREE = 7,
    TRIO_RING = 8,
    TRIO_DIVES = 9,
    TRIO_SOLO = 10,
};
enum TrioPhase : std::int32_t {
    TRIO_PHASE_NONE = 0,
    TRIO_PHASE_RINGS = 1, // started by the gathering's blast
    TRIO_PHASE_JOINT = 2,
    TRIO_PHASE_DIVES = 3,
};
struct TrioCounter {
    std::int32_t pattern; // a TrioPattern
    std::int32_t count;   // joint attacks or dives left, or ticks left of the ring phase
    std::int32_t phase;   // a TrioPhase
    std::int32_t choices; // patterns chosen since the last gathering, dives or solo; at most 9
    std::int32_t high;
};
// A value that is negative or names no pattern reads as 0, the fight not begun, so a damaged
// flag cannot hold the group still for ever.
TrioCounter trio_counter();
// Writes every field; a field out of its digits' range is brought into it.
void trio_counter_store(const TrioCounter& counter);
// The flag's value of the fields; high digits that would carry it past the flag's range are dropped.
std::int32_t trio_value(const TrioCounter& counter);
// A member's words; members read each other's through their links.
struct TrioWords {
    ObjHandle<GoActor> links[3]; // A, B, C; each member's include itself
    std::int32_t turn;           // turn number, sub-state or window by pattern
    std::int32_t second;         // the turns' coin, or a tick count or timer
    float saved_turn_rate, saved_hover_height, saved_sink_speed;
    float group_total; // the members' summed max HP, once counted
    float last_hp;     // at the last gauge update
    std::uint32_t heat;
    std::int32_t rise_start; // A: the tick its turn action's climb or fall began
    std::uint32_t spacing;   // B: it backs off on its next spacing
    ObjHandle<GoEffect> aura;
};
void actor_kind60_think(GoActor& actor);
void actor_kind61_think(GoActor& actor);
void actor_kind62_think(GoActor& actor);
// The group logic on whole ticks after AI state 0, before the defeat test.
void actor_trio_before_steps(GoActor& actor);
// The first defeated tick hands the fight on to the others, then the usual defeat.
void actor_trio_defeat(GoActor& actor);
// The arena's x range on every step.
void actor_trio_after_steps(GoActor& actor);
// The lead, while living, chooses the next pattern when none runs and drives the ring phase.
// `member` is 0 for A (kind 60), 1 for B, 2 for C.
void actor_trio_update_group(GoActor& actor, std::int32_t member);
// One think of the joint attacks, the alternating dives and the solo.
void actor_trio_sync_turn(GoActor& actor, std::int32_t member);
void actor_trio_member_step(GoActor& actor, std::int32_t member);
void actor_trio_member_attack(GoActor& actor, std::int32_t member);

// ---- The segmented burrower (enemy_segmented.cpp) ----------------------------------------------------
enum BurrowerStep : std::int32_t {
    BURROWER_ROAM = 0,
    BURROWER_DIVE = 1,
    BURROWER_BURROW = 2,
    BURROWER_SURFACE = 3,
    BURROWER_CHARGE = 4,
    BURROWER_CHOOSE_POINT = 5,
    BURROWER_TRAVEL = 6,
};
// The burrow phase in GF_BURROW_PHASE, which the animation scripts of head and segments show.
enum BurrowPhase : std::int32_t {
    BURROW_PHASE_NORMAL = 0,
    BURROW_PHASE_UNDER = 1, // diving in, or surfacing done
    BURROW_PHASE_RISING_HIGH = 2,
    BURROW_PHASE_RISING = 3,
    BURROW_PHASE_SINKING = 4,
    BURROW_PHASE_SUNK = 5,
};
// How far the head is through the breach plane under the floor on its way down and up again.
enum BurrowerBreach : std::int32_t {
    BURROWER_BREACH_NONE = 0,
    BURROWER_BREACH_DOWN = 1, // through it going down
    BURROWER_BREACH_UP = 2,   // through it again coming up
};
// The head's words.
struct Kind64Words {
    std::int32_t step;          // a BurrowerStep
    std::uint32_t attack_count; // since the last dive
    std::uint32_t step_ticks;   // in the current step
    std::int32_t breach;        // a BurrowerBreach
    std::uint32_t rage_timer;   // 0: calm
    float vertical_speed;       // of the dive or the rise
    float follow_factor;        // of the gap each segment closes a tick
    float saved_def;            // its own DEF, kept while it is shielded
    std::uint32_t stuck_count;  // of the travel to its point
    float extra_reach;
    D3DXVECTOR3 emergence_point; // where it last went down
    float last_shown_hp;
};
// A segment's words.
struct SegmentWords {
    std::int32_t vulnerable; // it carries the saved DEF
    std::int32_t step;       // 0 before its first think
};
constexpr std::size_t BURROWER_SEGMENTS = 9;
// The chain of the head that owns it (its reset took it last), slot 0 nearest the head; the first
// `g_burrower_count` slots are taken, and a taken slot whose actor is gone closes up.
extern std::array<ObjHandle<GoActor>, BURROWER_SEGMENTS> g_burrower_segments;
extern std::int32_t g_burrower_count;
extern ObjHandle<GoActor> g_burrower_head;
void actor_kind64_think(GoActor& actor);
void actor_kind65_think(GoActor& actor);
void actor_kind66_think(GoActor& actor);
