// GoBoss7's flame sequence, which tears six flame points loose from the main body's arms and
// sweeps them across the arena, and the frame events of its three bodies: what each animation
// does to the world at its frames. The effects, shots and nodes the final phase shares live here.
#include "object/boss/go_boss7_local.h"

#include "core/maths.h"
#include "core/timer.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_scene.h"
#include "game/g_screen_fx.h"
#include "game/g_sound.h"
#include "game/g_tick.h"
#include "gfx/go_effect.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/xx/go_xx.h"

#include <algorithm>
#include <numbers>

namespace {

// Volume passed to sound_play for the flame-lighting sound, which flames_lit plays without a
// position.
constexpr std::int32_t k_flat_volume = 1024;
// Model 0's flame nodes, k = 0-5.
constexpr std::string_view k_flame_nodes[BOSS7_FLAMES] = {"f_0046", "f_0048", "f_0050",
                                                          "f_0059", "f_0061", "f_0063"};
// Upper bound for the random starting spin that palm_flame gives each emitter.
constexpr float k_two_pi = 2.0f * std::numbers::pi_v<float>;

// The difficulty's numbers of the events (Normal, Hard, Nightmare).
struct EventDifficulty {
    float volley;       // the volleys' speed and acceleration factor
    float bolt_bonus;   // the heavy bolt's power bonus
    float charge_bonus; // the wrist charge's
    float pound_bonus;  // the pounding's ground bursts'
    float strike_bonus; // the strikes' ground hits'
    float burst_bonus;  // the slam's core burst and shock ring
};
// Rows are picked by scene_difficulty_index() through tier(), in the order Normal, Hard,
// Nightmare. For example, on Hard a volley shot gets speed 0.2 × 0.95 = 0.19 and the slam's burst
// gets a bonus of 12.
constexpr EventDifficulty k_event_difficulty[] = {
    {0.9f, 5.0f, 4.0f, 3.0f, 2.0f, 6.0f},
    {0.95f, 10.0f, 8.0f, 4.0f, 4.0f, 12.0f},
    {1.0f, 20.0f, 16.0f, 5.0f, 8.0f, 24.0f},
};

// There is no bounds check, so scene_difficulty_index() must return 0, 1 or 2, because the table
// has exactly three rows.
const EventDifficulty& tier()
{
    return k_event_difficulty[scene_difficulty_index()];
}

// Plays the sound at the node's current position in the body's model; if the node is not found,
// nothing is played.
void sound_at_node(std::int32_t sound, const BossBody& body, std::string_view node)
{
    if (const auto at = boss7_node_of(body.instance.model, node)) sound_play_at(sound, at->x, at->y, at->z);
}

// Wraps boss7_effect_on_node in a handle. Most callers drop the handle; the flames, vent glows and
// crest keep theirs so they can stop the effect later with boss_stop_effect.
ObjHandle<GoEffect> on_node(GoBoss& boss, const BossBody& body, std::int32_t id, std::string_view node,
                            float bonus, std::uint8_t strength, bool full_matrix = false)
{
    return ObjHandle<GoEffect>(boss7_effect_on_node(boss_as<GoBoss7>(boss), body.instance.model, node, id,
                                                    bonus, strength, full_matrix));
}

// A shot from the body's node toward the hero; nothing without either.
void fire_at_hero(GoBoss& boss, const BossBody& body, std::string_view node, ShotSpawn shot)
{
    const auto from = boss7_node_of(body.instance.model, node);
    if (!from || !g_player) return;
    // The shot comes in by value, so the caller's speed and motion fields stay as given and only
    // the start point and the direction toward the hero are filled in here.
    shot.pos = *from;
    shot.dir = boss7_unit_toward(*from, actor_position(*g_player));
    boss7_shot(boss_as<GoBoss7>(boss), shot);
}

// ---- The flame sequence ---------------------------------------------------------------------------

constexpr float k_line_y = 1.0f;
// Used both as each point's arrival radius and as the line-up speed. Because the two are equal, a
// point within one step of its target counts as arrived (at a frame step of 1).
constexpr float k_line_radius = 0.25f;
// The six points sit 5 apart from this start. For example, variant 0 gives x = -12.5, -7.5, -2.5,
// 2.5, 7.5, 12.5, and variant 2 gives 12.5 to 37.5.
constexpr float k_line_start[] = {-12.5f, -37.5f, 12.5f}; // x of point 0 by variant, 5 apart
constexpr float k_line_gap = 5.0f;
// Speed and arrival radius for the flight back to the arm-held positions.
constexpr float k_return_speed = 0.6f;

// Gives each point a target on a straight line at height 1, keeping the point's own z, and sets
// the state to RUNNING so boss7_move_flames starts moving the points.
void flame_points_line_up(GoBoss7& boss)
{
    Boss7Flames& f = boss.flame;
    for (std::size_t k = 0; k < BOSS7_FLAMES; ++k) {
        // On a fresh pass (keep is 0) each point starts from its arm node's current position. On a
        // repeated pass keep is 1, so the points continue from where the last sweep left them.
        if (!f.keep)
            if (const auto at = boss7_node_of(boss.body.instance.model, k_flame_nodes[k])) f.current[k] = *at;
        f.target[k] = {k_line_start[f.variant] + k_line_gap * static_cast<float>(k), k_line_y,
                       f.current[k].z};
        f.radius[k] = k_line_radius;
    }
    f.speed = k_line_radius;
    f.state = BOSS7_FLAMES_RUNNING;
}

// Starts effect 239 on every flame node and stores the handles in flame.flames, so flames_stop and
// boss7_recall_flames can stop them.
void flames_lit(GoBoss7& boss)
{
    for (std::size_t k = 0; k < BOSS7_FLAMES; ++k)
        boss.flame.flames[k] = on_node(boss, boss.body, 239, k_flame_nodes[k], 0.0f, 2);
    sound_play(213, k_flat_volume);
}

// The points jump to their line and the line starts its sweep: the two halves apart in the
// first pattern, the whole line across the arena in the others.
void flame_sweep(GoBoss7& boss)
{
    // Variant 0 splits the line; variants 1 and 2 move the whole line right or left by 48.
    Boss7Flames& f = boss.flame;
    const bool split = f.variant == 0;
    const float pace = split ? 0.0625f : 0.1875f;
    for (std::size_t k = 0; k < BOSS7_FLAMES; ++k) {
        // Points snap to the line instead of finishing their flight. The shifted target is then
        // added on top of the line position.
        f.current[k] = f.target[k];
        // Example for variant 0: point 0 goes from x -12.5 to 3.5 and point 5 from 12.5 to -3.5.
        // Both patterns cover their distance in 256 steps at a frame step of 1, since 16 / 0.0625
        // = 48 / 0.1875 = 256. That fits between tick 240 and tick 500.
        const float shift = split ? (k < 3 ? 16.0f : -16.0f) : (f.variant == 1 ? 48.0f : -48.0f);
        f.target[k].x += shift;
        // The arrival radius equals the pace, so a point parks once it is within one step of its
        // target.
        f.radius[k] = pace;
    }
    f.speed = pace;
}

void flames_stop(GoBoss7& boss)
{
    for (ObjHandle<GoEffect>& flame : boss.flame.flames)
        boss_stop_effect(flame);
}

// The points fly back to where the arms would hold them.
void flames_return(Boss7Flames& f)
{
    f.keep = 0;
    for (std::size_t k = 0; k < BOSS7_FLAMES; ++k) {
        f.target[k] = f.saved[k];
        f.radius[k] = k_return_speed;
    }
    f.speed = k_return_speed;
    f.state = BOSS7_FLAMES_RETURNING;
}

// Runs at tick 550. With repeat set, the timeline restarts at tick 0 with the next variant: the
// following ++tick reaches 1 and lines up again from the current positions, because keep is 1.
void flame_pass_ends(Boss7Flames& f)
{
    if (f.repeat) {
        f.variant = (f.variant + 1) % 3;
        f.state = BOSS7_FLAMES_RUNNING;
        f.tick = 0;
        f.keep = 1;
        return;
    }
    // Without a repeat, each point snaps to the end of its sweep before it flies home.
    for (std::size_t k = 0; k < BOSS7_FLAMES; ++k)
        f.current[k] = f.target[k];
    flames_return(f);
}

// The pass is over: the next one starts from a clean slate in the next pattern.
void flames_reset(Boss7Flames& f)
{
    // The variant is advanced here too, so a pass that ends without a repeat still leaves the next
    // pass on a new pattern.
    f.variant = (f.variant + 1) % 3;
    f.tick = 0;
    // OFF makes flame_timeline and boss7_move_flames do nothing until the state is changed again.
    f.state = BOSS7_FLAMES_OFF;
    for (std::size_t k = 0; k < BOSS7_FLAMES; ++k) {
        f.saved[k] = f.current[k] = f.target[k] = D3DXVECTOR3();
        f.radius[k] = 0.0f;
    }
    f.speed = 0.0f;
}

// Drives one pass from a tick counter that is incremented before the switch. So, once the state is
// not OFF, the first call runs case 1. The ticks that have no case do nothing.
void flame_timeline(GoBoss7& boss)
{
    Boss7Flames& f = boss.flame;
    if (f.state == BOSS7_FLAMES_OFF) return;
    // The schedule is: line up at 1, light at 160, sweep at 240, stop the effects at 500, end the
    // pass at 550, reset at 620. boss7_recall_flames jumps the counter to 551, which leaves only
    // the reset to come.
    switch (++f.tick) {
    case 1:
        flame_points_line_up(boss);
        break;
    case 160:
        flames_lit(boss);
        break;
    case 240:
        flame_sweep(boss);
        break;
    case 500:
        flames_stop(boss);
        break;
    case 550:
        flame_pass_ends(f);
        break;
    case 620:
        flames_reset(f);
        break;
    default:
        break;
    }
}

// ---- Body 0 -----------------------------------------------------------------------------------------

void core_burst(GoBoss& boss, BossBody& body)
{
    // The burst uses the difficulty's burst bonus, the same bonus that shock_ring uses 11 frames
    // later in the slam.
    on_node(boss, body, 346, BOSS7_BALL_NODE, tier().burst_bonus, 2);
    sound_at_node(215, body, BOSS7_BALL_NODE);
    camera_set_shake(20, 0.35f, 0.35f, 0.25f);
}

void shock_ring(GoBoss& boss, BossBody&)
{
    // Unlike core_burst, this effect is not tied to a node of the model.
    boss7_effect(boss_as<GoBoss7>(boss), 230, D3DXVECTOR3(), tier().burst_bonus, 2);
}

void vent_glows_stop(GoBoss& boss, BossBody&)
{
    // Stops the glows that vent_glows stored. It runs at ARMS frame 409, and the glows are started
    // again at VENTS frame 470.
    for (ObjHandle<GoEffect>& glow : boss_as<GoBoss7>(boss).flame.glows)
        boss_stop_effect(glow);
}

void vent_glows(GoBoss& boss, BossBody& body)
{
    GoBoss7& self = boss_as<GoBoss7>(boss);
    for (std::size_t k = 0; k < BOSS7_FLAMES; ++k)
        self.flame.glows[k] = on_node(boss, body, 339, k_flame_nodes[k], 0.0f, 2);
}

// Every whole tick on its frame in the final phase: the sword bites the core fully.
void weak_point_bared(GoBoss& boss, BossBody&)
{
    GoBoss7& self = boss_as<GoBoss7>(boss);
    // Runs through the each-tick rows on HOVER frame 180. Outside the final phase the call leaves
    // the resistances untouched.
    if (self.phase == BOSS7_PHASE_FINAL)
        boss7_set_resist(self, BOSS7_CORE_PART, BOSS7_CORE_PART, {1.0f, 1.0f, 1.0f, 0.0f});
}

void crest_renewed(GoBoss& boss, BossBody& body)
{
    ObjHandle<GoEffect>& crest = boss_as<GoBoss7>(boss).shared.effect_slots[BOSS7_CREST_SLOT];
    // The previous crest is stopped before its slot is overwritten, so the slot never holds more
    // than one live crest. Because this runs every tick on ARMS frame 435, the crest restarts for
    // as long as the animation stays on that frame.
    boss_stop_effect(crest);
    crest = on_node(boss, body, BOSS7_EFFECT_CREST_GLOW, "f_0031", 0.0f, 0, true);
}

// ---- The hands ---------------------------------------------------------------------------------------

void volley_shot(GoBoss& boss, BossBody& body)
{
    // d is 0 to 2, so motion_b runs from 5 down to 3 and motion_c from 19 up to 21. On Normal,
    // speed is 0.2 × 0.9 = 0.18 and accel is 0.014 × 0.9 = 0.0126.
    const auto d = static_cast<float>(scene_difficulty_index());
    const float pace = tier().volley;
    fire_at_hero(boss, body, "f_0006",
                 {.motion = 2,
                  .effect_id = 241,
                  .speed = 0.2f * pace,
                  .accel = 0.014f * pace,
                  .effect_speed = 1.0f,
                  .homing_period = 1,
                  .turn_rate = 0.10471976f,
                  .motion_b = 5.0f - d,
                  .motion_c = 19.0f + d});
    camera_set_shake(6, 0.095f, 0.095f, 0.095f);
    sound_at_node(200, body, "f_0006");
}

void throw_glow(GoBoss& boss, BossBody& body)
{
    on_node(boss, body, 242, "f_0022", 0.0f, 0);
    sound_at_node(201, body, "f_0022");
}

void heavy_bolt(GoBoss& boss, BossBody& body)
{
    // Only the effect time grows with difficulty (a bonus of 5, 10 or 20); the bolt's speed and
    // acceleration are the same on every tier.
    fire_at_hero(boss, body, "f_0022",
                 {.motion = 34,
                  .effect_id = 325,
                  .speed = 0.2f,
                  .accel = 0.05f,
                  .effect_time = tier().bolt_bonus,
                  .effect_speed = 3.0f,
                  .motion_c = 15.0f});
    sound_at_node(217, body, "f_0022");
}

void palm_sound_207(GoBoss&, BossBody& body)
{
    sound_at_node(207, body, "f_0006");
}

// The hand lines up with the hero across the arena before its next strike.
void strike_step(GoBoss& boss, BossBody&)
{
    // Runs 3 frames after each ground strike, so the next strike lands where the hero stood at
    // that moment.
    GoBoss7& self = boss_as<GoBoss7>(boss);
    if (g_player) {
        // The target keeps the hands' current y and z and takes only the hero's x.
        D3DXVECTOR3 target = self.side_position;
        target.x = actor_position(*g_player).x;
        self.side_mover = {.target = target,
                           .stop_radius = 1.25f,
                           .base_speed = 0.1f,
                           .max_speed = 2.5f,
                           .accel = 0.02f,
                           .extra_speed = 0.0f};
    }
    // Rerolled even when there is no hero; in that case the mover keeps its old target.
    self.extra_hold = math_rand_mod(20);
}

void ground_strike(GoBoss& boss, BossBody& body)
{
    // The effect is placed on the ground (y = 0) under the knuckle node. The sound and the shake
    // still happen when the knuckle is not found.
    if (const auto knuckle = boss7_node_of(body.instance.model, "f_0016"))
        boss7_effect(boss_as<GoBoss7>(boss), 326, {knuckle->x, 0.0f, knuckle->z}, tier().strike_bonus, 0);
    sound_at_node(208, body, "f_0006");
    camera_set_shake(20, 0.25f, 0.25f, 0.0f);
}

// The hands' frame drifts back toward the main body.
void frame_home(GoBoss& boss, BossBody&)
{
    GoBoss7& self = boss_as<GoBoss7>(boss);
    // This mover is much gentler than the strike mover (top speed 0.25 against 2.5, stop radius
    // 0.125), which makes the drift back slow.
    self.side_mover = {.target = boss7_position(self),
                       .stop_radius = 0.125f,
                       .base_speed = 0.01f,
                       .max_speed = 0.25f,
                       .accel = 0.002f,
                       .extra_speed = 0.0f};
}

void double_slam(GoBoss& boss, BossBody& body)
{
    constexpr std::string_view knuckles[] = {"f_0015", "f_0016", "f_0017", "f_0018", "f_0019", "f_0020"};
    // Effect 245 goes on every knuckle except the first; effect 397 goes on all six and uses the
    // node's full matrix.
    for (std::string_view node : std::span(knuckles).subspan(1))
        on_node(boss, body, 245, node, 10.0f, 2);
    for (std::string_view node : knuckles)
        on_node(boss, body, 397, node, 10.0f, 2, true);
    camera_set_shake(60, 0.1f, 0.1f, 0.0f);
}

void palm_sound_206(GoBoss&, BossBody& body)
{
    sound_at_node(206, body, "f_0006");
}

void fingertip_glows(GoBoss& boss, BossBody& body)
{
    on_node(boss, body, 330, "f_0010", 0.0f, 1);
    on_node(boss, body, 330, "f_0014", 0.0f, 1);
}

// Two ice bolts: at the hero while the fight is young, later onto two fixed spots of the arena.
void ice_bolts(GoBoss& boss, BossBody& body)
{
    struct Tip {
        std::string_view node;
        D3DXVECTOR3 spot;
    };
    const Tip tips[] = {{"f_0010", {-5.2f, 0.0f, 8.0f}}, {"f_0014", {5.2f, 0.0f, 2.1f}}};
    // Only the first phase aims at the hero; every later phase aims at the two fixed spots.
    const bool at_hero = boss_as<GoBoss7>(boss).phase == BOSS7_PHASE_FIRST;
    for (const Tip& tip : tips) {
        const auto from = boss7_node_of(body.instance.model, tip.node);
        // A tip is skipped if its node is missing, or if the bolt should aim at the hero and there
        // is none. The sound plays even when both tips are skipped.
        if (!from || (at_hero && !g_player)) continue;
        const D3DXVECTOR3 aim = at_hero ? actor_position(*g_player) : tip.spot;
        boss7_shot(boss_as<GoBoss7>(boss), boss7_ice_bolt(*from, boss7_unit_toward(*from, aim)));
    }
    sound_at_node(203, body, "f_0006");
}

void wrist_charge(GoBoss& boss, BossBody& body)
{
    on_node(boss, body, 331, "f_0022", tier().charge_bonus, 2);
    sound_at_node(212, body, "f_0022");
}

// A wisp from the hero homing on the palm of this hand's model (motion value a): the left
// hand's are slower.
void drain_wisp(GoBoss& boss, BossBody& body)
{
    // The hand is identified by address: sides[0] is the right hand, the same body that
    // boss7_frame_events pairs with the right-hand rows.
    const bool right = &body == &boss_as<GoBoss7>(boss).sides[0];
    boss7_drain_shot(
        boss_as<GoBoss7>(boss), body.instance.model, "f_0006",
        {.speed = right ? 0.05f : 0.03f, .accel = right ? 0.01f : 0.005f, .motion_a = right ? 1.0f : 2.0f});
}

void pound(GoBoss& boss, BossBody& body)
{
    // With no palm node, the pound makes neither its ground effect nor its sound.
    const auto palm = boss7_node_of(body.instance.model, "f_0006");
    if (!palm) return;
    boss7_effect(boss_as<GoBoss7>(boss), 350, {palm->x, 0.0f, palm->z}, tier().pound_bonus, 1);
    sound_play_at(214, palm->x, palm->y, palm->z);
}

// ---- The rows that fire every whole tick on their frames ------------------------------------------

// The strikes' main body follows the hero across the arena.
void main_follows_hero(GoBoss& boss, BossBody&, std::int32_t)
{
    // Only the x of the main mover's target changes, on every tick through the strike states.
    if (g_player) boss_as<GoBoss7>(boss).main_mover.target.x = actor_position(*g_player).x;
}

// A spinning flame flies out of the open palm, away from the main body's chest.
void palm_flame(GoBoss& boss, BossBody& body, std::int32_t frame, float side)
{
    // From frame 614 on, only odd ticks emit, which halves the stream over the last part of the
    // 604 to 624 range.
    if (frame >= 614 && boss.tick_count % 2 == 0) return;
    const auto palm = boss7_node_of(body.instance.model, "f_0006");
    const auto chest = boss7_node_of(boss.body.instance.model, "f_0013");
    if (!palm || !chest) return;
    GoXx* emitter = obj_create<GoXx>(g_pool_xx);
    // Pool exhaustion simply drops this tick's flame.
    if (!emitter) return;
    const D3DXVECTOR3 at = *palm + D3DXVECTOR3(side, 0.0f, 0.0f);
    // The heading points from the chest node out through the spawn point, plus a random 0 to 0.5,
    // so the flames fan outward and away from the body.
    const float heading = math_atan2f(at.z - chest->z, at.x - chest->x) + math_rand_range(0.0f, 0.5f);
    const float spin = math_rand_range(0.0f, k_two_pi);
    goxx_init_emitter({.position = at,
                       .heading = heading,
                       .speed = 0.3f,
                       .vertical_speed = -0.06f,
                       .spin = spin,
                       .spin_rate = frame % 4 == 0 ? 0.03f : -0.03f,
                       .radius = 1.25f,
                       .attack_id = boss.attack_id},
                      *emitter);
}

void right_palm_flame(GoBoss& boss, BossBody& body, std::int32_t frame)
{
    palm_flame(boss, body, frame, 1.1f);
}

void left_palm_flame(GoBoss& boss, BossBody& body, std::int32_t frame)
{
    palm_flame(boss, body, frame, -1.1f);
}

void weak_point_each_tick(GoBoss& boss, BossBody& body, std::int32_t)
{
    weak_point_bared(boss, body);
}

void crest_each_tick(GoBoss& boss, BossBody& body, std::int32_t)
{
    crest_renewed(boss, body);
}

// The state range is inclusive at both ends. A first value of -1 turns off the frame test, and
// last is then ignored.
struct EachTickRow {
    std::uint8_t body;
    std::int32_t state, last_state;
    std::int32_t first, last; // frames; -1 every frame of the ranges
    void (*action)(GoBoss& boss, BossBody& body, std::int32_t frame);
};

// The strikes' span, short for the rows.
constexpr std::int32_t k_strikes_first = BOSS7_HANDS_FIRST_STRIKE;
constexpr std::int32_t k_strikes_last = BOSS7_HANDS_LAST_STRIKE;

constexpr EachTickRow k_each_tick[] = {
    {.body = 0,
     .state = BOSS7_BODY_HOVER,
     .last_state = BOSS7_BODY_HOVER,
     .first = 180,
     .last = 180,
     .action = weak_point_each_tick},
    {.body = 0,
     .state = BOSS7_BODY_ARMS,
     .last_state = BOSS7_BODY_ARMS,
     .first = 435,
     .last = 435,
     .action = crest_each_tick},
    {.body = 1,
     .state = k_strikes_first,
     .last_state = k_strikes_last,
     .first = -1,
     .last = -1,
     .action = main_follows_hero},
    {.body = 1,
     .state = BOSS7_HANDS_OPEN_PALMS,
     .last_state = BOSS7_HANDS_OPEN_PALMS,
     .first = 604,
     .last = 624,
     .action = right_palm_flame},
    {.body = 2,
     .state = BOSS7_HANDS_OPEN_PALMS,
     .last_state = BOSS7_HANDS_OPEN_PALMS,
     .first = 604,
     .last = 624,
     .action = left_palm_flame},
};

// Unlike boss_fire_events, these rows fire on every call while the body's state and frame are
// inside the row's ranges. So an action repeats for as long as an animation holds or replays those
// frames.
void fire_each_tick(GoBoss7& boss)
{
    for (const EachTickRow& row : k_each_tick) {
        // Every row's body index must point at a live body; this is dereferenced without a check.
        BossBody& body = *boss.bodies[row.body];
        const std::int32_t frame = boss_frame_of(body);
        if (body.state < row.state || body.state > row.last_state) continue;
        if (row.first >= 0 && (frame < row.first || frame > row.last)) continue;
        row.action(boss, body, frame);
    }
}

// ---- The rows fired once a range start ---------------------------------------------------------------

constexpr BossFrameEvent k_boss7_main_events[] = {
    {.state = BOSS7_BODY_SLAM, .frame = 265, .action = core_burst},
    {.state = BOSS7_BODY_SLAM, .frame = 276, .action = shock_ring},
    {.state = BOSS7_BODY_ARMS, .frame = 409, .action = vent_glows_stop},
    {.state = BOSS7_BODY_VENTS, .frame = 470, .action = vent_glows},
};

// The right hand volleys every 13 frames from 57 to 122. In the strikes it steps 3 frames after
// each of the six ground strikes, which land 20 frames apart from 348 to 448.
constexpr BossFrameEvent k_boss7_right_events[] = {
    {.state = BOSS7_HANDS_VOLLEY, .frame = 57, .action = volley_shot},
    {.state = BOSS7_HANDS_VOLLEY, .frame = 70, .action = volley_shot},
    {.state = BOSS7_HANDS_VOLLEY, .frame = 83, .action = volley_shot},
    {.state = BOSS7_HANDS_VOLLEY, .frame = 96, .action = volley_shot},
    {.state = BOSS7_HANDS_VOLLEY, .frame = 109, .action = volley_shot},
    {.state = BOSS7_HANDS_VOLLEY, .frame = 122, .action = volley_shot},
    {.state = BOSS7_HANDS_THROW, .frame = 144, .action = throw_glow},
    {.state = BOSS7_HANDS_THROW, .frame = 210, .action = heavy_bolt},
    {.state = k_strikes_first, .last_state = k_strikes_last, .frame = 324, .action = palm_sound_207},
    {.state = k_strikes_first, .last_state = k_strikes_last, .frame = 331, .action = strike_step},
    {.state = k_strikes_first, .last_state = k_strikes_last, .frame = 348, .action = ground_strike},
    {.state = k_strikes_first, .last_state = k_strikes_last, .frame = 351, .action = strike_step},
    {.state = k_strikes_first, .last_state = k_strikes_last, .frame = 368, .action = ground_strike},
    {.state = k_strikes_first, .last_state = k_strikes_last, .frame = 371, .action = strike_step},
    {.state = k_strikes_first, .last_state = k_strikes_last, .frame = 388, .action = ground_strike},
    {.state = k_strikes_first, .last_state = k_strikes_last, .frame = 391, .action = strike_step},
    {.state = k_strikes_first, .last_state = k_strikes_last, .frame = 408, .action = ground_strike},
    {.state = k_strikes_first, .last_state = k_strikes_last, .frame = 411, .action = strike_step},
    {.state = k_strikes_first, .last_state = k_strikes_last, .frame = 428, .action = ground_strike},
    {.state = k_strikes_first, .last_state = k_strikes_last, .frame = 431, .action = strike_step},
    {.state = k_strikes_first, .last_state = k_strikes_last, .frame = 448, .action = ground_strike},
    {.state = BOSS7_HANDS_RETURN, .frame = 451, .action = frame_home},
    {.state = BOSS7_HANDS_RETURN, .frame = 464, .action = palm_sound_207},
    {.state = BOSS7_HANDS_DOUBLE_SLAM, .frame = 506, .action = double_slam, .sound = 209},
    {.state = BOSS7_HANDS_OPEN_PALMS, .frame = 605, .action = palm_sound_206},
    {.state = BOSS7_HANDS_POINT, .frame = 639, .action = fingertip_glows},
    {.state = BOSS7_HANDS_POINT, .frame = 659, .action = ice_bolts},
    {.state = BOSS7_HANDS_WRIST_CHARGE, .frame = 695, .action = wrist_charge},
    {.state = BOSS7_HANDS_PALMS_UP, .frame = 960, .action = drain_wisp},
    {.state = BOSS7_HANDS_PALMS_UP, .frame = 966, .action = drain_wisp},
    {.state = BOSS7_HANDS_PALMS_UP, .frame = 972, .action = drain_wisp},
    {.state = BOSS7_HANDS_PALMS_UP, .frame = 978, .action = drain_wisp},
    {.state = BOSS7_HANDS_PALMS_UP, .frame = 984, .action = drain_wisp},
    {.state = BOSS7_HANDS_POUNDING, .frame = 1048, .action = pound},
    {.state = BOSS7_HANDS_POUNDING, .frame = 1088, .action = pound},
    {.state = BOSS7_HANDS_POUNDING, .frame = 1124, .action = pound},
};

// The left hand keeps out of the throws, the strikes and the charge, and slams without a sound.
constexpr BossFrameEvent k_boss7_left_events[] = {
    {.state = BOSS7_HANDS_VOLLEY, .frame = 46, .action = volley_shot},
    {.state = BOSS7_HANDS_VOLLEY, .frame = 62, .action = volley_shot},
    {.state = BOSS7_HANDS_VOLLEY, .frame = 75, .action = volley_shot},
    {.state = BOSS7_HANDS_VOLLEY, .frame = 88, .action = volley_shot},
    {.state = BOSS7_HANDS_VOLLEY, .frame = 101, .action = volley_shot},
    {.state = BOSS7_HANDS_VOLLEY, .frame = 122, .action = volley_shot},
    {.state = BOSS7_HANDS_DOUBLE_SLAM, .frame = 506, .action = double_slam},
    {.state = BOSS7_HANDS_OPEN_PALMS, .frame = 605, .action = palm_sound_206},
    {.state = BOSS7_HANDS_POINT, .frame = 639, .action = fingertip_glows},
    {.state = BOSS7_HANDS_POINT, .frame = 659, .action = ice_bolts},
    {.state = BOSS7_HANDS_PALMS_UP, .frame = 963, .action = drain_wisp},
    {.state = BOSS7_HANDS_PALMS_UP, .frame = 969, .action = drain_wisp},
    {.state = BOSS7_HANDS_PALMS_UP, .frame = 975, .action = drain_wisp},
    {.state = BOSS7_HANDS_PALMS_UP, .frame = 981, .action = drain_wisp},
    {.state = BOSS7_HANDS_POUNDING, .frame = 1042, .action = pound},
    {.state = BOSS7_HANDS_POUNDING, .frame = 1077, .action = pound},
    {.state = BOSS7_HANDS_POUNDING, .frame = 1124, .action = pound},
};

} // namespace

// ---- What the final phase shares -------------------------------------------------------------------

D3DXVECTOR3 boss7_unit_toward(const D3DXVECTOR3& from, const D3DXVECTOR3& to)
{
    // Used for every aim in this file. from and to must differ, because the length of d is divided
    // out.
    const D3DXVECTOR3 d = to - from;
    D3DXVECTOR3 unit;
    D3DXVec3Normalize(&unit, &d);
    return unit;
}

// Builds the spec for a homing ice bolt that also leaves a trail effect. Callers fill in only the
// start point and direction; ice_bolts is one of them.
ShotSpawn boss7_ice_bolt(const D3DXVECTOR3& from, const D3DXVECTOR3& dir)
{
    return {.motion = 34,
            .effect_id = 336,
            .pos = from,
            .dir = dir,
            .speed = 0.5f,
            .accel = 0.05f,
            .effect_time = 5.0f,
            .effect_speed = 1.5f,
            .trail_effect_id = 343,
            .trail_period = 3,
            .homing_period = 6,
            .turn_rate = 0.01745329f,
            .motion_b = 3.0f,
            .motion_c = 6.0f};
}

GoXx* boss7_shot(GoBoss7& boss, ShotSpawn shot)
{
    // Every shot fired from this file goes out with the boss as its owner. The result of
    // goxx_spawn_shot is passed back unchanged.
    shot.owner = ObjHandle<GoBase>(&boss);
    return goxx_spawn_shot(shot);
}

GoXx* boss7_drain_shot(GoBoss7& boss, const Model* model, std::string_view node, ShotSpawn shot)
{
    // The wisp starts at the hero and heads for the node, jittered by up to 2.5 on each axis.
    // Without the node or a hero it returns nullptr and fires nothing.
    const auto toward = boss7_node_of(model, node);
    if (!toward || !g_player) return nullptr;
    D3DXVECTOR3 aim = *toward;
    aim.x += math_rand_range(-2.5f, 2.5f);
    aim.y += math_rand_range(-2.5f, 2.5f);
    aim.z += math_rand_range(-2.5f, 2.5f);
    // Motion, effect and homing fields are overwritten here; the caller supplies only speed, accel
    // and motion_a.
    shot.motion = 35;
    shot.effect_id = 347;
    shot.pos = actor_position(*g_player);
    shot.dir = boss7_unit_toward(shot.pos, aim);
    shot.homing_period = 1;
    shot.turn_rate = 6.2831855f;
    shot.motion_b = 30.0f;
    shot.motion_c = 9999.0f;
    return boss7_shot(boss_as<GoBoss7>(boss), shot);
}

// ---- The flames and the events in the frame ------------------------------------------------------------

void boss7_move_flames(GoBoss7& boss)
{
    Boss7Flames& f = boss.flame;
    // Only a running or returning sequence moves points. A point whose radius is 0 is parked and
    // stays where it is.
    if (f.state != BOSS7_FLAMES_RUNNING && f.state != BOSS7_FLAMES_RETURNING) return;
    for (std::size_t k = 0; k < BOSS7_FLAMES; ++k) {
        if (f.radius[k] == 0.0f) continue;
        const D3DXVECTOR3 to = f.target[k] - f.current[k];
        // Arrival is judged on the distance before the step, so a point takes one last full step
        // and then parks.
        const bool arrives = D3DXVec3LengthSq(&to) <= f.radius[k] * f.radius[k];
        f.current[k] += boss7_unit_toward(f.current[k], f.target[k]) * (f.speed * g_frame_step);
        if (arrives) f.radius[k] = 0.0f;
    }
    if (!boss.models[0]) return;
    for (std::size_t k = 0; k < BOSS7_FLAMES; ++k) {
        ModelNode* node = model_find_node(*boss.models[0], k_flame_nodes[k]);
        if (!node) continue;
        // saved is read before the override, so it holds the node's pose from the arms this frame.
        // flames_return flies the points back to that pose.
        f.saved[k] = matrix_position(node->pose.world);
        // While returning, points that have already arrived stop overriding their node, which
        // hands it back to the arm animation.
        if (f.state == BOSS7_FLAMES_RETURNING && f.radius[k] == 0.0f) continue;
        matrix_set_position(node->pose.world, f.current[k]);
    }
}

void boss7_recall_flames(GoBoss7& boss)
{
    Boss7Flames& f = boss.flame;
    f.repeat = 0;
    flames_stop(boss);
    // This skips past the tick-550 pass end, so the only event still ahead is the tick-620 reset.
    // With repeat cleared, no new pass loops in.
    f.tick = 551;
    flames_return(f);
}

void boss7_frame_events(GoBoss& boss)
{
    GoBoss7& self = boss_as<GoBoss7>(boss);
    // The flame timeline advances first. Then the once-per-frame events run for the main body, the
    // right hand (sides[0]) and the left hand (sides[1]), and the every-tick rows run last.
    flame_timeline(self);
    boss_fire_events(boss, self.body, k_boss7_main_events);
    boss_fire_events(boss, self.sides[0], k_boss7_right_events);
    boss_fire_events(boss, self.sides[1], k_boss7_left_events);
    fire_each_tick(self);
}
