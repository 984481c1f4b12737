// GoBoss3's own header: its class, records, hooks and tables. Its files, the registry and its
// tests include it.
#pragma once

#include "object/boss/boss_local.h"

// ---- GoBoss3 (go_boss3.cpp, go_boss3_move.cpp) ----------------------------------------------------
// The colossus and the creature: body 0 stands frozen at the back of the arena through the first
// half while the second body fights; at half HP the second leaves and the colossus wakes.
// The second body's states, the creature's.
enum Boss3Second : std::int32_t {
    BOSS3_SECOND_SURFACE_WAIT = 0,
    BOSS3_SECOND_SUMMON = 1,
    BOSS3_SECOND_JUMP = 2,
    BOSS3_SECOND_STAND = 3,
    BOSS3_SECOND_STRIKE_FRONT = 4,
    BOSS3_SECOND_STRIKE_BEHIND = 5,
    BOSS3_SECOND_DIVE = 6,
    BOSS3_SECOND_UNDERGROUND = 7,
    BOSS3_SECOND_HIDING = 8,
    BOSS3_SECOND_IDLE = 9,
    BOSS3_SECOND_GLIDE = 10,
    BOSS3_SECOND_EXIT = 11,
    BOSS3_SECOND_GONE = 12,
};

class GoBoss3 : public GoBoss {
public:
    GoBoss3() : GoBoss(GO_CLASS_BOSS3, part_slots)
    {
        bodies[1] = &second;
        body_count = 2;
    }
    ~GoBoss3() override;
    // Exposed: the trunk is open to the hero's blows and the arm's plates are not.
    void SetArmExposed(bool exposed);
    // The second body's heading lies within about 75 degrees of the way to the hero.
    bool SecondFacesPlayer() const;

    BossControl second_control{}; // the second body's
    ObjHandle<GoXx> part_slots[6];
    // The seeker ribbons in flight toward actors; it only feeds their choice of target.
    std::int32_t seeker_tally = 0;
    BossBody second;
    HitShape second_head{}; // the second body's chain starts on it
    float tick_step = 0.0f; // the steps gathered into the last whole tick
    float step_accum = 0.0f;
    float alpha_second = 0.0f;
    float glow_main = 0.0f;
    float glow_second = 0.0f;
    float yaw_second = 0.0f;
    std::int32_t anim_started_second = 0; // the range the second body's think started last
    std::int32_t state = 0;               // body 0's think state
    std::int32_t resume_state = 0;
    float timer = 0.0f;
    std::int32_t count = 0;
    std::int32_t count2 = 0;
    std::int32_t stage = 0;
    // Body 0's movement.
    float speed = 0.0f;
    float turn_gain = 0.0f;
    float turn_gain_step = 0.0f;
    float turn_gain_max = 0.0f;
    float turn_rate = 0.0f;
    float brake = 0.0f; // braking only strictly between 0 and 1
    std::int32_t brake_ticks = 0;
    float speed_max = 0.0f;
    float speed_step = 0.0f;
    std::uint8_t frozen_once = 0; // body 0's one advance of the first half is done
    D3DXVECTOR3 heading_main{};   // its smoothed direction
    // The second body's think.
    std::int32_t state_second = 0; // a Boss3Second
    float timer_second = 0.0f;
    std::int32_t landed = 0;
    std::int32_t prev_state_second = 0;
    std::int32_t mark = 0;
    std::int32_t second_on_floor = 0;
    // The second body's movement.
    float lerp_second = 0.0f;
    float speed_second = 0.0f;
    float speed_max_second = 0.0f;
    float speed_step_second = 0.0f;
    float brake_second = 0.0f;
    std::int32_t brake_ticks_second = 0;
    D3DXMATRIX world_second{};
    D3DXMATRIX rot_second{};
    std::int32_t attack_count = 0;
    float rage = 0.0f; // 1 in the first half, up to 2 as HP falls in the second
    ObjHandle<GoEffect> charge_effect;
    ObjHandle<GoEffect> second_effect;
    // The homing orbs and the thrown rocks in flight; a slot is free while its timer lies in
    // [-0.01, 0].
    ObjHandle<GoEffect> orbs[10];
    float orb_timer[10] = {};
    D3DXVECTOR3 orb_velocity[10] = {};
    D3DXVECTOR3 rock_pos[90] = {};
    float rock_timer[90] = {};
    D3DXVECTOR3 rock_velocity[90] = {};
};

extern const char* const boss3_model_paths[4];
extern const BossPartRow boss3_parts[6];
void boss3_adjust_status(GoBoss& boss);
void boss3_init(GoBoss& boss);
void boss3_script_command(GoBoss& boss, std::uint32_t count, std::span<const ScriptWord> words);
void boss3_advance(GoBoss& boss);
void boss3_before_think(GoBoss& boss);
void boss3_scripted(GoBoss& boss);
void boss3_after_motion(GoBoss& boss);
void boss3_after_pose(GoBoss& boss);
void boss3_follow_points(GoBoss& boss);
void boss3_part_step(GoBoss& boss, std::size_t index, GoXx& part, float damage);
void boss3_take_damage(GoBoss& boss, float total);
void boss3_after_damage(GoBoss& boss);
void boss3_queue_draw(GoBoss& boss);
void boss3_draw_models(GoBoss& boss, std::uint32_t flags);
void boss3_defeat_extras(GoBoss& boss);
// Its seeker ribbons' tally, the boss family's door to it (boss_seekers).
std::int32_t* boss3_seeker_tally(GoBoss& boss);
// One of the creature's nodes "f_0003"-"f_0009" drawn at random; none when its model lacks it.
std::optional<D3DXVECTOR3> boss3_second_node(const GoBoss3& boss);
// Body 0 walks toward its move target inside the arena box and the second body glides to its own;
// both turn toward their headings.
void boss3_move(GoBoss& boss);
void boss3_turn(GoBoss& boss);

// ---- GoBoss3's think (go_boss3_think.cpp) ----------------------------------------------------------
// Body 0's states.
constexpr std::int32_t BOSS3_STATE_WAIT = 0;
constexpr std::int32_t BOSS3_STATE_SEEKERS = 13;
constexpr std::int32_t BOSS3_STATE_PHASE = 14; // the phase change; the second half from here on
constexpr std::int32_t BOSS3_STATE_DESCEND = 15;
constexpr std::int32_t BOSS3_STATE_REPOSITION = 16; // the first of the attacks
constexpr std::int32_t BOSS3_STATE_WATCH = 17;
constexpr std::int32_t BOSS3_STATE_FAN_WALK = 19;
constexpr std::int32_t BOSS3_STATE_ORBS = 20;
constexpr std::int32_t BOSS3_STATE_SWEEP_WALK = 21;
constexpr std::int32_t BOSS3_STATE_TURN_IN = 22;
constexpr std::int32_t BOSS3_STATE_ARM_CHARGE = 23;
constexpr std::int32_t BOSS3_STATE_ROCK_STORM = 24;
constexpr std::int32_t BOSS3_STATE_DEFEAT = 25;
constexpr std::int32_t BOSS3_STATE_FACE = 26; // turns to face the hero
// What an effect of the boss changes of the usual: its status, the enemy's side, no turn, unit
// scale, no power, knockback 1, no strength.
struct Boss3Effect {
    D3DXVECTOR3 scale{1.0f, 1.0f, 1.0f};
    D3DXVECTOR3 rotation{};
    bool enemy_side = true;
    float power = 0.0f;
    float knockback = 1.0f;
    std::uint8_t strength = 0;
};
GoEffect* boss3_effect(GoBoss3& boss, std::int32_t id, const D3DXVECTOR3& at, const Boss3Effect& with = {});
// The difficulty's turn gain, speed and stop radius the states start from.
struct Boss3Bases {
    float turn;
    float speed;
    float stop;
};
Boss3Bases boss3_bases();
// Body 0 turns toward the hero at its gain; without one nothing changes.
void boss3_face_player(GoBoss3& boss);
// The facing turn's and the watch's set-up: the stand range, the turn gain rising from 0.
void boss3_face_set_up(GoBoss3& boss);
// Body 0 plays the range from its start.
void boss3_play(GoBoss3& boss, std::int32_t range, bool blend);
void boss3_play_unless_playing(GoBoss3& boss, std::int32_t range, bool blend);
// Where a named node of the model stands and the flat way its third axis points; none without it.
struct Boss3Node {
    D3DXVECTOR3 at;
    D3DXVECTOR3 forward;
};
std::optional<Boss3Node> boss3_node(Model* model, std::string_view name);
// On whole ticks: the defeat, or body 0's state, the timers and the choice of the next state.
void boss3_think(GoBoss& boss);
// The gauge follows the boss only while it thinks in a battle.
bool boss3_shows_gauge(const GoBoss& boss);

// ---- GoBoss3's attacks (go_boss3_attacks.cpp) -------------------------------------------------------
// Body 0's attack states' ticks; true when the state finished.
bool boss3_reposition(GoBoss3& boss);
bool boss3_watch(GoBoss3& boss);
bool boss3_fan_walk(GoBoss3& boss);
bool boss3_sweep_walk(GoBoss3& boss);
bool boss3_orbs(GoBoss3& boss);
bool boss3_arm_charge(GoBoss3& boss);
bool boss3_rock_storm(GoBoss3& boss);
// The arm's stages, the charge's and the rock storm's: the wind-up, the reach out and, for the
// charge, the withdraw.
enum Boss3ReachStage : std::int32_t {
    BOSS3_REACH_WIND_UP = 0,
    BOSS3_REACH_OUT = 1,
    BOSS3_CHARGE_WITHDRAWING = 2,
};
// The rock storm's stages after its reach: one a volley from the first, while body 0 holds its arm
// out, then the volleys done and the withdraw.
enum Boss3StormStage : std::int32_t {
    BOSS3_STORM_FIRST_VOLLEY = 2,
    BOSS3_STORM_VOLLEYS_DONE = 8,
    BOSS3_STORM_WITHDRAWING = 9,
};
constexpr std::int32_t BOSS3_RANGE_ARM_HELD = 10; // body 0's range with the arm held out
// What follows body 0's ended range: the next range and, for the arm's reach, the charge's glow.
void boss3_follow_up(GoBoss3& boss);
// A fan from each vent: two shots turned toward the hero, the vents' flashes and the fan's sound.
void boss3_fire_fans(GoBoss3& boss);
// An orb from each vent into the first free slots, with the vents' flashes and the volley's sound.
void boss3_orb_volley(GoBoss3& boss);
// Rocks thrown from the ring on the back, spread round it from a drawn start, each toward the
// floor about `reach` from the body, while rock slots are free.
void boss3_throw_rocks(GoBoss3& boss, std::int32_t rocks, float reach);
// On whole ticks: the shots bound to body 0's ranges.
void boss3_frame_events(GoBoss& boss);
// Every step: the orbs and the rocks in flight.
void boss3_end_step(GoBoss& boss);

// ---- GoBoss3's second body (go_boss3_second.cpp) ---------------------------------------------------
// Its state's tick; true when the state finished.
bool boss3_second_step(GoBoss3& boss);
// What follows its ended range, then its next state when the state finished or timed out.
void boss3_second_choose(GoBoss3& boss, bool done);
// Script mode 2 on a whole tick: the creature bursts out of the floor under the hero.
void boss3_scripted_jump(GoBoss3& boss);
// The blow of its landing: the hero knocked down away from the colossus, its magic charged.
void boss3_landing_blow(GoBoss3& boss);
// The heading from one point toward another.
float boss3_heading_to(const D3DXVECTOR3& from, const D3DXVECTOR3& to);
// The squared flat distance from the point to the hero; without one the hero is far.
float boss3_hero_distance_sq(const D3DXVECTOR3& from);
// A draw of k in 100.
bool boss3_chance(std::int32_t in_100);
std::int32_t boss3_live_enemies();
void boss3_sound_at(std::int32_t sound, const D3DXVECTOR3& at);
// A state's first whole tick reads its timer below 1; its set-up leaves the timer about 1.01
// after the tick's timer step.
bool boss3_first_tick(float timer);
void boss3_set_up_done(const GoBoss3& boss, float& timer);
// Half HP reached in the first half: the creature leaves, the colossus wakes, the weak point opens.
void boss3_phase_change(GoBoss3& boss);

extern MemPool<GoBoss3> g_pool_boss3;
