// GoBoss1: the statue giant. A stone form that the script's fade turns to flesh, a head that
// follows the hero, two homing shots, a heavy shot, five ribbons and a light every 240 ticks.
#include "object/boss/go_boss1_local.h"

#include "core/maths.h"
#include "core/timer.h"
#include "game/g_play_state.h"
#include "game/g_scene.h"
#include "game/g_sound.h"
#include "game/g_tick.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/xx/go_xx.h"

#include <algorithm>
#include <cmath>
#include <numbers>

const char* const boss1_model_paths[3] = {"data\\enemy\\boss1\\boss1.qmo",
                                          "data\\enemy\\boss1\\l\\boss1_l.qmo",
                                          "data\\enemy\\boss1\\s\\boss1_s.qmo"};

namespace {

// Headings here are angles in the x-z plane as math_atan2f(z, x) gives them, so -pi/2 points along
// -z, the same way the shots are fired (dir 0, 0, -1).
constexpr float k_pi = std::numbers::pi_v<float>;
constexpr float k_face_front = -k_pi / 2.0f;
constexpr std::int32_t k_flat_volume = 1024;

// In each part list the first index comes first out of order (4, 2, 16, 30, 36, 40) and the rest
// follow ascending; the lists are read by the shared part code through boss1_parts.
constexpr std::uint32_t k_part0[] = {4};
constexpr std::uint32_t k_part1[] = {2, 0, 1, 3, 5};
constexpr std::uint32_t k_part2[] = {16, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19};
// Shape 12, not 21, carries the third node: the arms share it.
constexpr std::uint32_t k_part3[] = {30, 20, 12, 22, 23, 24, 25, 26, 27, 28, 29, 31, 32, 33};
constexpr std::uint32_t k_part4[] = {36, 34, 35, 37};
constexpr std::uint32_t k_part5[] = {40, 38, 39, 0};

// The parts' resistances once the battle runs; until then no element hurts them (1.0 takes all).
constexpr std::array<float, 4> k_battle_resist[] = {{1.0f, 0.5f, 1.0f, 0.0f},  {1.0f, 0.0f, 1.0f, 1.0f},
                                                    {1.0f, 1.0f, 1.0f, 1.0f},  {1.0f, 1.0f, 1.0f, 1.0f},
                                                    {1.0f, 0.75f, 1.0f, 1.0f}, {1.0f, 0.75f, 1.0f, 1.0f}};

// What the difficulty changes, by GF_DIFFICULTY.
struct Boss1Level {
    // Subtracted from k_heavy_chance, so the heavy shot is chosen 400, 450 or 500 times in 1000 at
    // indices 0, 1 and 2 once its other conditions hold.
    std::int32_t heavy_chance_cut; // of 500 in 1000
    std::int32_t heavy_cooldown;   // whole ticks
    // Negative cuts lengthen the homing: at index 0 the heavy shot steers until tick 220 - (-20) =
    // 240.
    std::int32_t heavy_homing_cut; // taken off the heavy shot's homing end
    float heavy_power;
    float factor_a; // the shots' acceleration
    float factor_b;
    float ribbon_power;
};
constexpr Boss1Level k_levels[SCENE_DIFFICULTY_COUNT] = {{.heavy_chance_cut = 100,
                                                          .heavy_cooldown = 300,
                                                          .heavy_homing_cut = -20,
                                                          .heavy_power = 2.0f,
                                                          .factor_a = 0.7f,
                                                          .factor_b = 0.8f,
                                                          .ribbon_power = 5.0f},
                                                         {.heavy_chance_cut = 50,
                                                          .heavy_cooldown = 150,
                                                          .heavy_homing_cut = -10,
                                                          .heavy_power = 6.0f,
                                                          .factor_a = 0.85f,
                                                          .factor_b = 0.9f,
                                                          .ribbon_power = 10.0f},
                                                         {.heavy_chance_cut = 0,
                                                          .heavy_cooldown = 0,
                                                          .heavy_homing_cut = 0,
                                                          .heavy_power = 10.0f,
                                                          .factor_a = 1.0f,
                                                          .factor_b = 1.0f,
                                                          .ribbon_power = 15.0f}};

// The head's aim by state: keep its target, follow the hero, or face the front.
enum class HeadMode { keep, follow, front };
// Indexed by body.state: states 2 to 4 (idle and the two shots) follow the hero, 5 to 10 (the
// ribbon run and the defeat) face the front, and 0, 1 and 11 (the heavy shot) keep the last
// target.
constexpr HeadMode k_head_modes[] = {HeadMode::keep,   HeadMode::keep,  HeadMode::follow, HeadMode::follow,
                                     HeadMode::follow, HeadMode::front, HeadMode::front,  HeadMode::front,
                                     HeadMode::front,  HeadMode::front, HeadMode::front,  HeadMode::keep};
// Radians per unit of g_frame_step; boss1_after_motion scales it by the frame step each call.
constexpr float k_head_turn = 0.01f;
constexpr const char* k_head_node = "f_0008";

// A homing shot; the draws widen its speed and acceleration, the extras only above Normal.
struct Boss1Shot {
    std::int32_t effect;
    D3DXVECTOR3 start; // from the boss's position
    float speed;
    float speed_extra; // [0, extra)
    float accel;
    float accel_jitter; // [jitter, 0)
    float accel_extra;  // [0, extra)
    float turn;
    std::int32_t homing_end; // the tick its steering stops
};
// About 3 degrees per homing step for both light shots; the heavy shot turns about 1 degree
// instead.
constexpr float k_shot_turn = 0.0523599f;
const Boss1Shot k_shot_a = {.effect = 107,
                            .start = {0.0f, 1.1f, 0.0f},
                            .speed = 0.3f,
                            .speed_extra = 0.1f,
                            .accel = 0.015f,
                            .accel_jitter = -0.005f,
                            .accel_extra = 0.015f,
                            .turn = k_shot_turn,
                            .homing_end = 16};
const Boss1Shot k_shot_b = {.effect = 108,
                            .start = {0.0f, 2.25f, 0.0f},
                            .speed = 0.3f,
                            .speed_extra = 0.15f,
                            .accel = 0.015f,
                            .accel_jitter = -0.005f,
                            .accel_extra = 0.01f,
                            .turn = k_shot_turn,
                            .homing_end = 20};
const Boss1Shot k_heavy_shot = {.effect = 109,
                                .start = {0.0f, 1.875f, -2.5f},
                                .speed = 0.003f,
                                .speed_extra = 0.0f,
                                .accel = 0.0007f,
                                .accel_jitter = 0.0f,
                                .accel_extra = 0.0f,
                                .turn = 0.0174533f,
                                .homing_end = 220};
constexpr std::int32_t k_shot_motion = 2;
constexpr float k_shot_knockback = 1.1f;
constexpr std::int32_t k_shot_trail = 39;

// Each volley spawns this many ribbon objects from one shared parameter block, only the lane
// changing between them.
constexpr std::int32_t k_ribbon_lanes = 5;
constexpr float k_ribbon_reach = 5.0f;
constexpr float k_ribbon_rise = 3.0f;
constexpr float k_ribbon_word_3 = 0.45f;
constexpr std::uint32_t k_ribbon_delay = 3;

constexpr std::uint32_t k_light_period = 240;
const LightParams k_light = {.colour = {{0.05f, 0.05f, 0.05f}, {0.2f, 0.2f, 0.225f}, {0.05f, 0.05f, 0.05f}},
                             .range = {10.0f, 11.0f, 10.0f},
                             .attenuation = {10.0f, 11.0f, 10.0f},
                             .phase_ticks = {120, 120},
                             .slot = 1,
                             .loop = 0};

// The think's choice after an attack or the idle.
constexpr std::int32_t k_idle = 2;
constexpr std::int32_t k_shot_a_state = 3;
constexpr std::int32_t k_shot_b_state = 4;
constexpr std::int32_t k_ribbon_start = 5;
constexpr std::int32_t k_heavy_state = 11;
constexpr float k_ribbon_hp_share = 0.4f;
constexpr std::int32_t k_ribbon_chance = 7500; // of 32768
// Bits 8 and 9 of the 15-bit draw, so shot B is picked whenever both are clear, one draw in four.
constexpr std::uint32_t k_shot_b_bits = 0x300; // none of them set: shot B
constexpr std::int32_t k_heavy_chance = 500;   // of 1000, less the level's cut

const Boss1Level& level()
{
    // Indexed by the scene's difficulty index; k_levels has SCENE_DIFFICULTY_COUNT rows, one per
    // index.
    return k_levels[scene_difficulty_index()];
}

bool flesh_shown()
{
    return play_flag(GF_BOSS1_FLESH) != 0;
}

// A fraction of the width in thousandths, drawn through the game's usual draw.
float draw_part(float lo, float hi)
{
    // A uniform draw between lo and hi in steps of a thousandth of the width: with a draw of 500,
    // draw_part(-0.005, 0) gives -0.0025.
    return lo + (hi - lo) * static_cast<float>(math_rand_mod(1000)) * 0.001f;
}

void fire_shot(GoBoss& boss, const Boss1Shot& shot, float factor, float power, std::int32_t homing_cut)
{
    // Index 0 skips the extra speed and acceleration draws; the jitter draw applies at every
    // difficulty.
    const bool harder = scene_difficulty_index() > 0;
    float speed = shot.speed;
    if (harder && shot.speed_extra > 0.0f) speed += draw_part(0.0f, shot.speed_extra);
    float accel = shot.accel;
    // The jitter is drawn before the factor is applied and the extra after, so only the extra
    // escapes the level's scaling. Shot A at index 1 with jitter -0.0025: (0.015 - 0.0025) * 0.85
    // = 0.010625, plus an extra draw up to 0.015.
    if (shot.accel_jitter < 0.0f) accel += draw_part(shot.accel_jitter, 0.0f);
    accel *= factor;
    if (harder && shot.accel_extra > 0.0f) accel += draw_part(0.0f, shot.accel_extra);
    // The start is an offset from the boss's world position without its rotation; effect_time
    // carries the power, 0 for the light shots.
    goxx_spawn_shot({.owner = ObjHandle<GoBase>(&boss),
                     .motion = k_shot_motion,
                     .effect_id = shot.effect,
                     .pos = matrix_position(boss.world) + shot.start,
                     .dir = D3DXVECTOR3(0.0f, 0.0f, -1.0f),
                     .speed = speed,
                     .accel = accel,
                     .drop = 0.0f,
                     .effect_time = power,
                     .effect_speed = k_shot_knockback,
                     .trail_effect_id = k_shot_trail,
                     .trail_period = 1,
                     .homing_period = 1,
                     .turn_rate = shot.turn,
                     .motion_a = 0.0f,
                     .motion_b = 0.0f,
                     .motion_c = static_cast<float>(shot.homing_end - homing_cut),
                     .motion_d = 0.0f});
}

void shot_a(GoBoss& boss, BossBody&)
{
    fire_shot(boss, k_shot_a, level().factor_a, 0.0f, 0);
}

void shot_b(GoBoss& boss, BossBody&)
{
    fire_shot(boss, k_shot_b, level().factor_b, 0.0f, 0);
}

void heavy_shot(GoBoss& boss, BossBody&)
{
    const Boss1Level& now = level();
    fire_shot(boss, k_heavy_shot, 1.0f, now.heavy_power, now.heavy_homing_cut);
    // Set at the shot, so choose_attack cannot pick the heavy shot again until boss1_think has
    // counted this down to zero: 300 whole ticks at index 0, none at index 2.
    boss.cooldown = now.heavy_cooldown;
}

// One attack id for the five lanes, so a volley strikes the hero once however many reach it.
void ribbons(GoBoss& boss, BossBody&)
{
    const D3DXVECTOR3 at = matrix_position(boss.world);
    RibbonAttackParams params{};
    // With the front heading the cosine is about 0 and the sine -1, so the spawn point is 5 units
    // along -z and 3 up from the boss.
    params.position = D3DXVECTOR3(at.x + k_ribbon_reach * std::cos(k_face_front), at.y + k_ribbon_rise,
                                  at.z + k_ribbon_reach * std::sin(k_face_front));
    params.unread_3 = k_ribbon_word_3;
    params.heading = k_face_front;
    params.attack_bonus = level().ribbon_power;
    params.attack_id = go_next_object_id(GO_CLASS_ACTOR);
    params.ribbon_count = 1;
    params.start_delay = k_ribbon_delay;
    for (std::int32_t lane = 0; lane < k_ribbon_lanes; ++lane) {
        GoXx* ribbon = obj_create<GoXx>(g_pool_xx);
        // A failed create only drops that lane; the other lanes still spawn with the shared attack
        // id.
        if (!ribbon) continue;
        params.lane = lane;
        goxx_init_script_attack_ribbons(*ribbon, params);
    }
}

// The head's aim for the state; without a hero to follow it keeps its target.
void aim_head(GoBoss1& boss, const D3DXVECTOR3& head)
{
    const std::int32_t state = boss.body.state;
    const HeadMode mode = state >= 0 && state < static_cast<std::int32_t>(std::size(k_head_modes))
                              ? k_head_modes[state]
                              : HeadMode::keep;
    if (mode == HeadMode::front) boss.head_target = k_face_front;
    // A front state sets the target and stops here; a keep state or a missing hero leaves
    // head_target as it was.
    if (mode != HeadMode::follow || !g_player) return;
    const D3DXVECTOR3 hero = actor_position(*g_player);
    // Measured from the head node's world position, not the boss's, so the head turns toward the
    // hero as seen from where it sits.
    boss.head_target = math_atan2f(hero.z - head.z, hero.x - head.x);
}

void turn_head_node(Model* model, const D3DXQUATERNION& turn)
{
    if (!model) return;
    // Only the named node is touched; a model without it is left unchanged.
    if (ModelNode* node = model_find_node(*model, k_head_node)) {
        node->extra_rotation = turn;
        node->extra_weight = 1.0f;
    }
}

// From an attack or the idle: the ribbons when worn down after an attack, else shot A, B or the
// heavy shot by the draws.
std::int32_t choose_attack(GoBoss& boss)
{
    const std::int32_t r = math_rand_mod(32768);
    const float hp = boss.status.hp;
    const float max_hp = boss.status.max_hp;
    const std::int32_t prev = boss.body.prev_state;
    // The ribbons need all three: the last range was shot A or B, hp at or under 40% of max, and a
    // draw under 7500 of 32768 (about 23%).
    if ((prev == k_shot_a_state || prev == k_shot_b_state) && hp <= max_hp * k_ribbon_hp_share &&
        r < k_ribbon_chance)
        return k_ribbon_start;
    if ((static_cast<std::uint32_t>(r) & k_shot_b_bits) == 0) return k_shot_b_state;
    // Above half health only shot A or B is chosen; the heavy shot is considered only below half.
    if (hp >= max_hp * 0.5f) return k_shot_a_state;
    if (boss.cooldown == 0 && math_rand_mod(1000) < k_heavy_chance - level().heavy_chance_cut)
        return k_heavy_state;
    return k_shot_a_state;
}

void next_state(GoBoss& boss)
{
    BossBody& body = boss.body;
    body.event_frame = 0;
    std::int32_t next = k_idle;
    // A chain step for the range just ended overrides the random choice; with none, attacks are
    // chosen only while the hero's hp is at least 1, else the boss idles.
    if (const BossChainStep* step = boss_chain_next(boss_class(boss.class_code)->chain, body.prev_state)) {
        next = step->next;
        if (step->sound >= 0) sound_play(step->sound, k_flat_volume);
    } else if (g_play_state.status.hp >= 1.0f) {
        next = choose_attack(boss);
    }
    boss_start_range(boss, body, next, false);
    // Recorded after the start, so the next call's chain lookup and choose_attack see the range
    // this call began.
    body.prev_state = body.state;
}

void start_battle(GoBoss& boss)
{
    boss.battle_started = 1;
    const std::span<ObjHandle<GoXx>> slots = boss.Parts();
    // Runs once per battle because boss1_think sets battle_started through here; a part that is
    // empty or dead at that moment keeps its earlier resistances.
    for (std::size_t i = 0; i < slots.size() && i < std::size(k_battle_resist); ++i) {
        GoXx* part = slots[i].get();
        if (!part || (part->flags & GO_FLAG_DEAD)) continue;
        std::copy(k_battle_resist[i].begin(), k_battle_resist[i].end(), part->status.resist);
    }
}

} // namespace

const BossPartRow boss1_parts[6] = {
    {.shapes = k_part0},
    {.shapes = k_part1},
    {.shapes = k_part2, .notify = 1, .def_999 = true},
    {.shapes = k_part3, .notify = 1, .def_999 = true},
    {.shapes = k_part4},
    {.shapes = k_part5},
};

const BossFrameEvent boss1_events[5] = {
    {.state = k_shot_a_state, .frame = 84, .action = shot_a, .sound = 120},
    {.state = k_shot_b_state, .frame = 110, .action = shot_b, .sound = 115},
    {.state = 8, .frame = 170, .action = ribbons, .sound = 117},
    {.state = k_heavy_state, .frame = 217, .sound = 118},
    {.state = k_heavy_state, .frame = 218, .action = heavy_shot, .sound = 115},
};

const BossFrameEvent boss1_defeat_sounds[3] = {
    {.state = BOSS1_STATE_DEFEAT, .frame = 195, .sound = 292},
    {.state = BOSS1_STATE_DEFEAT, .frame = 195, .sound = 114},
    {.state = BOSS1_STATE_DEFEAT, .frame = 198, .sound = 113},
};

void boss1_adjust_status(GoBoss& boss)
{
    // Only with the Easy flag set: atk and def both drop by 5 plus boss_retry_cut().
    if (play_flag(GF_EASY) == 0) return;
    const float cut = 5.0f + boss_retry_cut();
    boss.status.atk -= cut;
    boss.status.def -= cut;
}

void boss1_init(GoBoss& boss)
{
    // Both start at the front heading, so the first boss1_after_motion computes no head turn.
    boss_as<GoBoss1>(boss).head_target = k_face_front;
    boss_as<GoBoss1>(boss).head_yaw = k_face_front;
}

void boss1_before_think(GoBoss& boss)
{
    // While the flesh flag is clear the stone model copies the animated body's pose every step, so
    // the two stay aligned as the flesh fades in over it.
    if (!flesh_shown() && boss.models[2])
        boss_pose_like(*boss.models[2], boss.body, boss.world, boss.rotation);
}

void boss1_think(GoBoss& boss)
{
    // Everything here, including the cooldown count, advances once per whole tick, not per frame.
    if (!g_whole_tick) return;
    if (boss.status.hp >= 1.0f && play_flag(GF_BATTLE) != 0) {
        if (!boss.battle_started) start_battle(boss);
        if (boss_range_ended(boss.body)) next_state(boss);
    }
    // Called outside the health and battle check, so the defeat sequence is reached once hp falls
    // below 1.
    boss_defeat_sequence(boss, BOSS1_STATE_DEFEAT, boss1_defeat_sounds);
    boss.cooldown = std::max(boss.cooldown - 1, 0);
}

void boss1_after_motion(GoBoss& boss)
{
    GoBoss1& self = boss_as<GoBoss1>(boss);
    if (!boss.models[0]) return;
    const D3DXMATRIX* head = model_find_node_matrix(*boss.models[0], k_head_node);
    if (!head) return;
    // The head's position comes from model 0's node; if model 0 or the node is missing no turn is
    // applied to either model.
    aim_head(self, D3DXVECTOR3(head->_41, head->_42, head->_43));
    self.head_yaw = math_turn_toward(k_head_turn * g_frame_step, self.head_yaw, self.head_target);
    // At the front heading -pi/2 this is pi + pi/2 + pi/2 = 2pi, which wraps to no turn; the same
    // angle is used for pitch and roll of the node's extra rotation.
    const float w = math_wrap_angle(k_pi - self.head_yaw + k_pi / 2.0f);
    D3DXQUATERNION turn;
    D3DXQuaternionRotationYawPitchRoll(&turn, 0.0f, w, w);
    turn_head_node(boss.models[0], turn);
    // Model 1 gets the same turn so its head matches model 0's.
    turn_head_node(boss.models[1], turn);
}

// The light rises on the first battle tick and every 240 after, each fading as the next starts.
void boss1_after_damage(GoBoss& boss)
{
    if (boss.status.hp < 1.0f || play_flag(GF_BATTLE) == 0) return;
    // Tested before the increment, so the light spawns at counts 0, 240, 480 and so on; counting
    // stops while hp is under 1 or the battle flag is clear.
    const bool light = boss.tick_count % k_light_period == 0;
    ++boss.tick_count;
    if (light) goxx_spawn_point_light(matrix_position(boss.world), k_light);
}

void boss1_draw_models(GoBoss& boss, std::uint32_t flags)
{
    // The stone's alpha is the complement of the flesh's: at alpha 0.25 the stone draws at 0.75,
    // and std::max holds it at 0 once alpha reaches 1 or more.
    if (boss.status.hp >= 1.0f && !flesh_shown() && boss.models[2])
        boss_draw_model(*boss.models[2], std::max(0.0f, 1.0f - boss.alpha), flags);
    if (boss.models[0]) boss_draw_model(*boss.models[0], boss.alpha, flags);
}
