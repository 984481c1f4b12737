/*
 * Builds, runs and ends projectile objects whose state is a ShotParams record kept in a GoXx's
 * data area. goxx_init_shot copies the record and may make a hittable body object, which then
 * becomes the shot's owner. For effects 20 and 21 it also picks a homing target, which it
 * allocates on the heap. It then sets the side and look, may add a point light, and starts the
 * body effect that the object's world matrix carries. On each unpaused tick goxx_update_shot ends
 * the shot once its body effect has no live particles; on a whole tick it rebuilds the matrix,
 * runs the motion routine from goxx_shot_motion, steers, accelerates, ages the shot, leaves trail
 * and dust, and turns the body. goxx_shot_die and goxx_release_shot free the target and clear its
 * pointer; only the die path kills the body and the light.
 */
#include "core/maths.h"
#include "game/g_decal.h"
#include "game/g_game_flags.h"
#include "game/g_hit.h"
#include "game/g_play_state.h"
#include "game/g_tick.h"
#include "gfx/go_effect.h"
#include "lowlv/d3d/renderer_frame.h"
#include "lowlv/input/input_state.h"
#include "object/actor/go_actor.h"
#include "object/obj_pools.h"
#include "object/xx/xx_local.h"
#include "scenegraph/renderer_camera.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>

namespace {

// ---- The body of the ground-bound shots -----------------------------------------------------------
constexpr std::int32_t k_pod_atk_effect = 133;    // the body takes its owner's ATK
constexpr std::int32_t k_strong_pod_effect = 349; // the body takes its owner's ATK + 10
// Added to the owner's ATK when the effect is k_strong_pod_effect. For example, an owner with ATK
// 40 gives the body 50.
constexpr float k_strong_pod_atk_bonus = 10.0f;
// The same radius goes to goxx_init_hit_chain and to the hit shape, and body_follows in the motion
// file reapplies 0.5 on every tick.
constexpr float k_body_radius = 0.5f;
// The hit sphere sits this far above the shot's position, so a body resting on the floor is not
// centred on the ground plane.
constexpr float k_body_centre_lift = 0.3f;
constexpr float k_untouchable_def = 999.0f; // marks a shot's body among the boss parts

// A motion number outside the table gives no row, so such a shot never gets a body, a shadow or a
// body kill on death.
bool has_body(const ShotParams& shot)
{
    const ShotMotionRow* row = goxx_shot_motion(shot.motion);
    return row != nullptr && (row->flags & SHOT_ROW_BODY);
}

// Only the two pod effect ids give the body any attack; every other effect, and a missing owner,
// gives 0.
float body_atk(const ShotParams& shot, const GoBase* owner)
{
    if (owner == nullptr) return 0.0f;
    if (shot.effect_id == k_pod_atk_effect) return owner->status.atk;
    if (shot.effect_id == k_strong_pod_effect) return owner->status.atk + k_strong_pod_atk_bonus;
    return 0.0f;
}

// The hittable body the player can strike; it becomes the shot's owner. False when the pool is full.
bool make_body(ShotParams& shot)
{
    // Fails only when the object pool has no free slot; goxx_init_shot then kills the shot before
    // anything else is started.
    GoXx* chain = obj_create<GoXx>(g_pool_xx);
    if (chain == nullptr) return false;
    // A one-node chain owned by a shot, so the player's attacks can test against it like any other
    // hit object.
    goxx_init_hit_chain({.owner_kind = HIT_CHAIN_OWNER_SHOT,
                         .part_index = 0,
                         .radius = k_body_radius,
                         .notify = 1,
                         .node_count = 1},
                        *chain);
    chain->attack.attack_bonus = 1.0f;
    // consider_boss_parts looks for exactly this DEF, so homing magic never picks a shot's body as
    // its target.
    chain->status.def = k_untouchable_def;
    // Read before the owner handle is replaced on the next lines, while shot.owner still names the
    // firer whose ATK the body inherits.
    chain->status.atk = body_atk(shot, shot.owner.get());
    matrix_set_position(chain->world, shot.pos);
    chain->hit_shape.centre = shot.pos + D3DXVECTOR3(0.0f, k_body_centre_lift, 0.0f);
    chain->hit_shape.radius = k_body_radius;
    // From here on the shot's owner is the body. goxx_init_shot calls take_side and start_body
    // after this, so they read the body's class bits and status, not the firer's.
    shot.owner = ObjHandle<GoBase>(chain);
    return true;
}

// ---- The homing target ------------------------------------------------------------------------------
constexpr std::int32_t k_homing_magic = 20;
// Effects 20 and 21 are the only ones for which goxx_init_shot calls choose_target; 21 also gets
// the glow light.
constexpr std::int32_t k_glowing_magic = 21;
// A candidate needs the active bit and at least one of these two class bits.
constexpr std::uint32_t k_target_classes = HIT_ENEMY | HIT_ENEMY_ATTACK;
constexpr std::int32_t k_unseen_reach = 14400; // hundredths of squared units: 12 units
// A quarter turn, so in_front accepts headings up to 90 degrees to either side, boundary included.
constexpr float k_half_plane = 1.5707964f;
// Hit points below 1 count as dead, both here and in target_point's later check.
constexpr float k_alive_hp = 1.0f;

// FLT_MAX as the starting distance lets the first accepted candidate win outright.
struct Nearest {
    GoBase* object = nullptr;
    float distance_sq = FLT_MAX;
};

bool targetable(const GoBase& candidate)
{
    const std::uint32_t bits = candidate.hit_shape.class_bits;
    return (bits & HIT_ACTIVE) && (bits & k_target_classes);
}

// Only x and z are compared. For example, with dir (1,0,0) and a target straight along +z, the two
// headings are 0 and pi/2, a difference exactly at the limit, so the target counts as in front.
bool in_front(const D3DXVECTOR3& from, const D3DXVECTOR3& dir, const D3DXVECTOR3& to)
{
    const float heading = math_atan2f(to.z - from.z, to.x - from.x);
    return std::fabs(math_angle_diff(math_atan2f(dir.z, dir.x), heading)) <= k_half_plane;
}

// Treated as blocked whenever hit_segment_meshes_c reports a mesh crossing on the straight segment
// between the two points.
bool line_blocked(const D3DXVECTOR3& from, const D3DXVECTOR3& to)
{
    HitSegment segment;
    hit_segment_init_simple(from, to, segment);
    return hit_segment_meshes_c(segment);
}

// Goes through the live actor pool and keeps the nearest actor that is targetable, alive, in front
// and, if it would win, in clear line of sight.
void consider_actors(const ShotParams& shot, Nearest& best)
{
    for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
        auto& actor = *static_cast<GoActor*>(g_pool_actor.active[i]);
        // Actors created this tick or already dead are skipped before their hit classes are even
        // read.
        if ((actor.flags & (GO_FLAG_NEW | GO_FLAG_DEAD)) || !targetable(actor)) continue;
        const D3DXVECTOR3 at = matrix_position(actor.world);
        const float d2 = goxx_distance_sq(shot.pos, at);
        // An unseen actor at squared distance 150 gives 15000, which is at or past the reach, so
        // it is skipped. An actor in view has no distance cap.
        if (actor.out_of_view && math_float_to_int(d2 * 100.0f) >= k_unseen_reach) continue;
        if (!in_front(shot.pos, shot.dir, at) || actor.status.hp < k_alive_hp) continue;
        // The line of sight costs most: asked only of a candidate that would win.
        if (d2 >= best.distance_sq || line_blocked(shot.pos, at)) continue;
        best = {&actor, d2};
    }
}

// Bundles the two references so the capture-less lambda below can reach them through the
// callback's void pointer.
struct PartSearch {
    const ShotParams& shot;
    Nearest& best;
};

// Runs after consider_actors, so a part replaces the best actor only when it is strictly nearer.
// Parts get no view cap and no line-of-sight test.
void consider_boss_parts(const ShotParams& shot, Nearest& best)
{
    PartSearch search{shot, best};
    boss_visit_homing_parts(
        [](const GoBase& boss, GoXx& part, void* user) {
            // Unpacks the bundle into references, so writing best here updates choose_target's
            // result.
            auto& [shot, best] = *static_cast<PartSearch*>(user);
            // Skips every part of a boss below 1 HP, and any shot body, which carries the 999 DEF
            // marker.
            if (boss.status.hp < k_alive_hp || !targetable(part) || part.status.def == k_untouchable_def)
                return;
            const D3DXVECTOR3 at = matrix_position(part.world);
            const float d2 = goxx_distance_sq(shot.pos, at);
            if (d2 < best.distance_sq && in_front(shot.pos, shot.dir, at)) best = {&part, d2};
        },
        &search);
}

// The ShotTarget is heap-allocated. It must be deleted by goxx_shot_die or goxx_release_shot, and
// both do so and then set the pointer to null.
void choose_target(ShotParams& shot)
{
    Nearest best;
    consider_actors(shot, best);
    consider_boss_parts(shot, best);
    if (best.object != nullptr)
        shot.target = new ShotTarget{.target = ObjHandle<GoBase>(best.object),
                                     .position = matrix_position(best.object->world),
                                     .id = best.object->object_id,
                                     .unused = {0, 0}};
    // A held direction overrides the homing: the player aims by hand.
    if (best.object == nullptr || input_current_record().direction != 0) {
        // homing_period 0 makes steer return at once, so the shot flies straight. The target
        // record is kept anyway and freed only when the shot dies or is released.
        shot.motion_c = 0.0f;
        shot.homing_period = 0;
        shot.turn_rate = 0.0f;
    }
}

// ---- The body effect and its light ------------------------------------------------------------------
constexpr std::int32_t k_hard_variant_effect = 325;
constexpr std::int32_t k_ball_motion = 36;
constexpr std::uint8_t k_no_colour = 0xFF;

// Ball shots (motion 36) get variant 1 on normal difficulty and 2 otherwise. Effect 325 gets 2
// only on normal difficulty, and every other case gets 0; effect 325 on difficulty 1, for example,
// gives 0.
std::uint8_t body_variant(const ShotParams& shot)
{
    const bool normal = play_flag(GF_DIFFICULTY) == 0;
    if (shot.motion == k_ball_motion) return normal ? 1 : 2;
    return shot.effect_id == k_hard_variant_effect && normal ? 2 : 0;
}

// Spawned only for effect 21, by light_up.
constexpr LightParams k_glow_light = {
    .colour = {{0.0f, 0.0f, 0.0f}, {0.6f, 0.1f, 0.0f}, {0.0f, 0.0f, 0.0f}},
    .range = {4.0f, 5.0f, 4.0f},
    .attenuation = {4.0f, 5.0f, 4.0f},
    .phase_ticks = {10, 120},
    .slot = 0,
    .loop = 0,
};

void light_up(ShotParams& shot)
{
    // The handle is kept so motion_bolt can move the light with the shot and goxx_shot_die can
    // kill it.
    shot.light = ObjHandle<GoXx>(goxx_spawn_point_light(shot.pos, k_glow_light));
}

// The side, water and colour the body effect starts with; a player-side shot aims at its height.
struct BodyLook {
    // Copied from the player's submerged value and passed as the effect's water argument.
    std::int32_t water = 0;
    std::uint8_t colour = k_no_colour;
};

// Sets enemy_side from the owner's enemy bit. A shot that is not enemy-side records its launch
// height in aim_height, which target_point later uses as the height to aim at. The colour is set
// only when the player is the hero cast.
BodyLook take_side(ShotParams& shot)
{
    const GoBase* owner = shot.owner.get();
    shot.enemy_side = owner != nullptr && (owner->hit_shape.class_bits & HIT_ENEMY) ? 1 : 0;
    BodyLook look;
    if (shot.enemy_side) return look;
    shot.aim_height = shot.pos.y;
    if (g_player == nullptr) return look;
    look.water = g_player->submerged;
    if (g_player->cast == ACTOR_CAST_HERO)
        look.colour = static_cast<std::uint8_t>(player_attack_action_index());
    return look;
}

// Returns false when eft_spawn returns null, and goxx_init_shot then sends the shot through
// goxx_shot_die.
bool start_body(GoXx& object, ShotParams& shot, const BodyLook& look)
{
    const GoBase* owner = shot.owner.get();
    GoEffect* effect =
        eft_spawn(shot.effect_id, shot.pos, D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(1.0f, 1.0f, 1.0f),
                  look.water, shot.enemy_side, owner != nullptr ? &owner->status : nullptr, shot.effect_time,
                  shot.effect_speed, body_variant(shot), 0, look.colour);
    if (effect == nullptr) return false;
    // The effect follows the object's world matrix, so every later matrix update by the motion
    // routines moves and turns the visible body too.
    eft_attach(nullptr, nullptr, *effect, &object.world, nullptr, EFFECT_FOLLOW_PARENT);
    shot.body_effect = ObjHandle<GoEffect>(effect);
    constexpr Vec3 k_model_forward{0.0f, 0.0f, -1.0f};
    // Orients the world matrix so the model's -Z axis points along the flight direction.
    vec3_rotation_to_matrix(vec3_from_d3dx(shot.dir), Vec3{}, object.world, k_model_forward);
    // Writes the spawn point into the matrix after it has been oriented.
    matrix_set_position(object.world, shot.pos);
    return true;
}

// An empty handle or an effect with no live particles ends the shot, so a stop request on the body
// effect ends it only once the particles have died out.
bool body_gone(const ShotParams& shot)
{
    const GoEffect* effect = shot.body_effect.get();
    return effect == nullptr || effect->live_particles == 0;
}

// ---- The homing point --------------------------------------------------------------------------------
constexpr std::int32_t k_point_trail = 73;
// Effect 107 always homes on the player, whatever the row's homing rule.
constexpr std::int32_t k_player_seeker_effect = 107;
// Applied on every steer call while the target is valid, not only on turning ticks. For example,
// 0.999^693 is about 0.5, so the turn rate halves in roughly 693 ticks.
constexpr float k_target_turn_decay = 0.999f;

// The point packed into the fourth value's low bytes, sinking as the shot ages.
D3DXVECTOR3 packed_point(const ShotParams& shot)
{
    // The float's bit pattern is reused: bytes 2, 1 and 0 become x, y and z, each offset by -128.
    std::uint32_t bits = 0;
    static_assert(sizeof(bits) == sizeof(shot.motion_d));
    std::memcpy(&bits, &shot.motion_d, sizeof(bits));
    const auto byte = [bits](int n) { return static_cast<float>((bits >> (8 * n)) & 0xFF) - 128.0f; };
    // The cast to double comes before the multiply, so a large tick count does not wrap the way a
    // 32-bit integer product would. At 30 ticks the point has sunk 900 / 300 = 3 units.
    const float sink = static_cast<float>(static_cast<double>(shot.ticks) * shot.ticks / 300.0);
    // For example, bits 0x00908070 give x = 144 - 128 = 16, y = 128 - 128 - sink, and z = 112 -
    // 128 = -16.
    return {byte(2), byte(1) - sink, byte(0)};
}

// Returns nothing when there is no player, so steer skips the turn.
std::optional<D3DXVECTOR3> player_at_height(float height)
{
    std::optional<D3DXVECTOR3> point = goxx_player_point();
    if (point) point->y = height;
    return point;
}

// Clears all three so that steer exits early from the next tick on.
void stop_steering(ShotParams& shot)
{
    shot.motion_c = 0.0f;
    shot.turn_rate = 0.0f;
    shot.homing_period = 0;
}

// With no target, or an emptied handle, the shot homes on the player. A target that is gone,
// reused or dead is dropped and steering stops for good.
std::optional<D3DXVECTOR3> target_point(ShotParams& shot)
{
    if (shot.target == nullptr || !shot.target->target) return goxx_player_point();
    // The handle hides a swept or reused slot; the id and the hit points tell the rest.
    const GoBase* target = shot.target->target.get();
    if (target == nullptr || target->object_id != shot.target->id || target->status.hp < k_alive_hp) {
        shot.target->target = {};
        // Zeroing homing_period here is what steer's second period check guards against.
        stop_steering(shot);
        return std::nullopt;
    }
    shot.turn_rate *= k_target_turn_decay;
    // Aims at the position snapshot taken in choose_target, not at where the target is now, and at
    // the recorded aim height.
    return D3DXVECTOR3(shot.target->position.x, shot.aim_height, shot.target->position.z);
}

// Checked in priority order. Trail 73 takes the packed point, effect 107 takes the player (at the
// shot's own height on normal difficulty), and only then does the row's rule apply.
std::optional<D3DXVECTOR3> homing_point(ShotParams& shot, ShotHoming rule)
{
    if (shot.trail_effect_id == k_point_trail) return packed_point(shot);
    if (shot.effect_id == k_player_seeker_effect) {
        std::optional<D3DXVECTOR3> player = goxx_player_point();
        if (player && play_flag(GF_DIFFICULTY) == 0) player->y = shot.pos.y;
        return player;
    }
    switch (rule) {
    case ShotHoming::owner:
        if (const GoBase* owner = shot.owner.get()) return matrix_position(owner->world);
        return std::nullopt;
    case ShotHoming::player_level:
        return player_at_height(shot.pos.y);
    case ShotHoming::player_ground:
        return player_at_height(0.0f);
    case ShotHoming::boss_node:
        // motion_a, rounded to an integer, selects the boss node.
        return boss7_node(math_float_to_int(shot.motion_a), BOSS7_SEEKER_NODE);
    case ShotHoming::ball:
        // While motion_d is 0 the ball is heading for the player. After a player strike it heads
        // for the boss's ball node.
        if (shot.motion_d == 0.0f) return goxx_player_point();
        return boss7_node(0, BOSS7_BALL_NODE);
    case ShotHoming::target:
        break;
    }
    return target_point(shot);
}

// Turns the direction toward the homing point once every homing_period ticks, limited by
// turn_rate. For example, period 3 turns on ticks 0, 3, 6 and so on, and ticks are counted before
// whole_tick increments them.
void steer(ShotParams& shot, ShotHoming rule)
{
    if (shot.homing_period == 0) return;
    const std::optional<D3DXVECTOR3> point = homing_point(shot, rule);
    // Checked again because homing_point can reach target_point, which may zero the period.
    // Without this check the modulo below would divide by zero.
    if (!point || shot.homing_period == 0) return;
    if (static_cast<std::int64_t>(shot.ticks) % shot.homing_period != 0) return;
    Vec3 dir = vec3_from_d3dx(shot.dir);
    vec3_turn_toward(vec3_from_d3dx(*point), vec3_from_d3dx(shot.pos), dir, dir, shot.turn_rate);
    shot.dir = vec3_to_d3dx(dir);
}

// ---- Trail, dust and the turned body -------------------------------------------------------------------
constexpr float k_half_pi = 1.5707964f;

// Spawns the trail effect at the body's matrix position, yawed so it lies along the horizontal
// heading.
void leave_trail(const GoXx& object, const ShotParams& shot)
{
    const D3DXVECTOR3& d = shot.dir;
    // A heading of 0 (along +x) gives a yaw of -pi/2.
    D3DXVECTOR3 rotation(0.0f, -k_half_pi - math_atan2f(d.z, d.x), 0.0f);
    if (shot.trail_effect_id == k_point_trail)
        rotation.x = k_half_pi - math_atan2f(std::hypot(d.x, d.z), d.y);
    const GoBase* owner = shot.owner.get();
    eft_spawn(shot.trail_effect_id, matrix_position(object.world), rotation, D3DXVECTOR3(1.0f, 1.0f, 1.0f), 0,
              shot.enemy_side, owner != nullptr ? &owner->status : nullptr, 0.0f, 0.0f, 0, 0, k_no_colour);
}

// Once the body effect has a stop request, speed is zeroed, so the next whole tick's acceleration
// starts from rest and no marks are left.
void leave_marks(const GoXx& object, ShotParams& shot)
{
    const GoEffect* body = shot.body_effect.get();
    if (body != nullptr && body->stop_request) {
        shot.speed = 0.0f;
        return;
    }
    // A trail period of 0 means no trail and also avoids the modulo by zero.
    if (shot.trail_period != 0 && static_cast<std::int64_t>(shot.ticks) % shot.trail_period == 0)
        leave_trail(object, shot);
    // motion_d is nonzero for some motions, such as a landed meteor, and then dust rings are left
    // every second tick.
    if (shot.motion_d != 0.0f && shot.ticks % 2 == 0)
        goxx_spawn_dust_ring(7, 0xC0FFFFFF, false, matrix_position(object.world), 0.35f, 0.32f, 0.012f, 0.0f,
                             false);
}

void turn_body(GoXx& object, const ShotParams& shot)
{
    constexpr Vec3 k_model_forward{0.0f, 0.0f, -1.0f};
    D3DXMATRIX turn;
    vec3_rotation_to_matrix(vec3_from_d3dx(shot.dir), Vec3{}, turn, k_model_forward);
    // The turn is the left factor. It therefore acts in model space before any scale or tumble the
    // motion routine has put into the matrix, and the translation stays last.
    D3DXMatrixMultiply(&object.world, &turn, &object.world);
}

void whole_tick(GoXx& object, ShotParams& shot)
{
    // The matrix is rebuilt from identity every whole tick, so the scale and tumble factors set by
    // the motion routines do not pile up across ticks.
    D3DXMatrixIdentity(&object.world);
    matrix_set_position(object.world, shot.pos);
    const ShotMotionRow* row = goxx_shot_motion(shot.motion);
    // done means the routine has already ended the shot, so nothing more may touch it this tick.
    if (row != nullptr && row->run(object, shot) == ShotStep::done) return;
    // A motion outside the table still steers, using the target rule.
    steer(shot, row != nullptr ? row->homing : ShotHoming::target);
    shot.speed += shot.accel;
    // Ticks advance only after the motion routine and steering, so on the first whole tick both
    // see ticks == 0, which motion_meteor relies on.
    ++shot.ticks;
    leave_marks(object, shot);
    // Rows without the T flag, and so without this turn, keep the orientation their routine built.
    if (row == nullptr || (row->flags & SHOT_ROW_TURNED)) turn_body(object, shot);
}

void draw_shadow(const ShotParams& shot)
{
    // A dark ground decal under the shot's position, drawn only on draw frames.
    decal_draw(shot.pos, 0, 3, 0xA0000000, 0.4f, 0.1f, D3DXVECTOR3(0.0f, 1.0f, 0.0f), true);
}

} // namespace

void goxx_init_shot(GoXx& object, const ShotParams& values)
{
    // The data area must be tagged as a shot before it is read as a ShotParams.
    goxx_set_subtype(object, GOXX_SHOT);
    ShotParams& shot = object.area<ShotParams>();
    shot = values;
    D3DXMatrixIdentity(&object.world);
    matrix_set_position(object.world, shot.pos);
    // Nothing has been allocated or started yet, so a plain kill is enough when the pool has no
    // room for the body.
    if (has_body(shot) && !make_body(shot)) {
        go_kill(object);
        return;
    }
    // Both magic effects pick a target; only 21 also gets the light.
    if (shot.effect_id == k_homing_magic || shot.effect_id == k_glowing_magic) choose_target(shot);
    const BodyLook look = take_side(shot);
    // The light is created before the body effect, so a failed start below still kills it through
    // goxx_shot_die.
    if (shot.effect_id == k_glowing_magic) light_up(shot);
    // goxx_shot_die frees the target chosen above and kills the body and the light.
    if (!start_body(object, shot, look)) goxx_shot_die(object, shot);
}

// Returns null only when the pool is full. Otherwise the pointer is returned whether or not
// goxx_init_shot went on to kill the object.
GoXx* goxx_spawn_shot(const ShotSpawn& values)
{
    GoXx* object = obj_create<GoXx>(g_pool_xx);
    if (object == nullptr) return nullptr;
    // Zero-initialised, so every ShotParams field beyond the spawn values starts at 0.
    ShotParams record{};
    // Assigns only the ShotSpawn base part of the record.
    static_cast<ShotSpawn&>(record) = values;
    goxx_init_shot(*object, record);
    return object;
}

void goxx_update_shot(GoXx& object)
{
    ShotParams& shot = object.area<ShotParams>();
    // While paused the shot can neither die nor move, though its shadow is still drawn.
    if (!g_paused && body_gone(shot)) {
        goxx_shot_die(object, shot);
        return;
    }
    // Motion runs only on whole ticks; draw frames in between only draw the shadow.
    if (!g_paused && g_whole_tick) whole_tick(object, shot);
    if (g_draw_frame && !(object.flags & GO_FLAG_DEAD) && has_body(shot)) draw_shadow(shot);
}

void goxx_shot_die(GoXx& object, ShotParams& shot)
{
    // The pointer is set to null after the delete, so a later goxx_release_shot cannot delete it
    // twice.
    delete shot.target;
    shot.target = nullptr;
    // Only body shots kill their owner; for other shots the owner is the firer and is left alone.
    if (has_body(shot)) {
        if (GoBase* body = shot.owner.get()) go_kill(*body);
        shot.owner = {};
    }
    GoXx* light = shot.light.get();
    // The light is killed only if it is not already dead.
    if (light != nullptr && !(light->flags & GO_FLAG_DEAD)) go_kill(*light);
    go_kill(object);
}

void goxx_release_shot(GoXx& object)
{
    ShotParams& shot = object.area<ShotParams>();
    // Frees the target without killing the body or the light.
    delete shot.target;
    shot.target = nullptr;
}
