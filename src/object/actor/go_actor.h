// The actor: the player, companions, people and ordinary enemies, one class for all of them;
// its behaviour kind chooses what it does each step.
#pragma once

#include "core/maths.h"
#include "game/g_scn_data.h"
#include "gfx/ani_script.h"
#include "object/go_base.h"
#include "scenegraph/renderer_queue.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <type_traits>

class GoActor;
class GoEffect;
class GoEmotion;
class GoXx;
struct CastInfo;
struct EnemyInfo;

constexpr std::int32_t ACTOR_CAST_HERO = 13;
constexpr std::int32_t ACTOR_CAST_ENEMY_FIRST =
    14; // 14-83 and 166-176 are enemies; their types count from here
constexpr std::int32_t ACTOR_CAST_OWN_TRAIL = 80; // swings along its own sword-trail curve
constexpr std::int32_t ACTOR_KEY_PLAYER = 13;
constexpr std::int32_t ACTOR_KEY_FREE = 177; // keys from here up are free for new actors

// Cast-flag bits that the event scripts set or read.
constexpr std::uint32_t ACTOR_CAST_NO_SHADOW = 0x1;
constexpr std::uint32_t ACTOR_CAST_WANDERS = 0x10;
constexpr std::uint32_t ACTOR_CAST_RUNS_TO_TARGET = 0x20;
constexpr std::uint32_t ACTOR_CAST_NEUTRAL = 0x40;
constexpr std::uint32_t ACTOR_CAST_NO_ANIMATION = 0x80;   // set up without binding its animation
constexpr std::uint32_t ACTOR_CAST_NO_COLLISION = 0x1000; // the physics step moves it freely
constexpr std::uint32_t ACTOR_CAST_NO_CEILING_PROBE = 0x4000;
constexpr std::uint32_t ACTOR_CAST_ENEMY = 0x10000;
constexpr std::uint32_t ACTOR_CAST_FALL_GUARD = 0x20000;   // the hero's: never leaves the map's floor
constexpr std::uint32_t ACTOR_CAST_UNTARGETABLE = 0x80000; // never surprised, never a script target
constexpr std::uint32_t ACTOR_CAST_IGNORES_LEDGES = 0x100000;
constexpr std::uint32_t ACTOR_CAST_ALWAYS_ACTIVE = 0x1000000; // an idle enemy out of view still thinks
constexpr std::uint32_t ACTOR_CAST_IGNORES_BUMP = 0x2000000;
constexpr std::uint32_t ACTOR_CAST_NO_SLIDE = 0x20000000; // not pushed by slippery floors
constexpr std::uint32_t ACTOR_EXTRA_FIXED_VALUES = 0x400; // scripts fixed its values: levels leave them

constexpr std::uint8_t ACTOR_STATUS_EXEMPT = 0x80; // stopping all enemies leaves the actor be
constexpr std::uint32_t ACTOR_MOVE_RUNNING = 0x20;
// Per-tick event bits, cleared on every whole tick by the physics step.
constexpr std::uint32_t ACTOR_EVENT_LANDED = 0x1;
constexpr std::uint32_t ACTOR_EVENT_HIT_BURST = 0x2; // a hit's burst is due
constexpr std::uint32_t ACTOR_EVENT_WAS_HIT = 0x4;
constexpr std::uint32_t ACTOR_EVENT_BUMPED = 0x8;
constexpr std::uint32_t ACTOR_EVENT_DEFEATED = 0x10;
constexpr std::uint32_t ACTOR_EVENT_HIT_LANDED = 0x20;
constexpr std::uint32_t ACTOR_EVENT_SURPRISE_A = 0x2000; // the two surprise triggers
constexpr std::uint32_t ACTOR_EVENT_SURPRISE_B = 0x4000;
constexpr std::uint32_t ACTOR_WALK_STEPPED = 0x1;  // of the walk flags: a step or jump (dust)
constexpr std::int32_t ACTOR_CAST_ALLY_FIRST = 84; // 84-165: allies and people, on the player's side
constexpr std::int32_t ACTOR_CAST_ALLY_LAST = 165;
constexpr std::uint8_t ACTOR_SURFACE_LIQUID = 14; // the second liquid; floor surfaces run 0-14
constexpr std::uint8_t ACTOR_SURFACE_SLIPPERY = 10;
constexpr int ACTOR_HIT_ONCE_ENTRIES = 10;
constexpr int ACTOR_WAYPOINTS = 8;
constexpr int ACTOR_TALK_SCRIPT_SIZE = 80;
constexpr int ACTOR_PARAMS = 9;
constexpr int ACTOR_AURA_SLOTS = 4;   // per set: ailment or power-up bits 0x01, 0x08, 0x10, 0x20
constexpr int ACTOR_SPRITE_QUADS = 4; // main layer, second layer, darkened copy, water reflection

// How the actor chooses its heading.
enum ActorFaceMode : std::uint8_t {
    ACTOR_FACE_MOTION = 0,
    ACTOR_FACE_ACTOR = 1, // the face-target actor
    ACTOR_FACE_POINT = 2,
    ACTOR_FACE_ANGLE = 3,
};

// ---- Behaviour kinds and the AI block ------------------------------------------------------------
// What an actor does each step is chosen by its behaviour kind, the index of the kind table.
using ActorUpdateFn = void (*)(GoActor& actor);
constexpr std::int32_t ACTOR_KIND_PLAYER = 0;
constexpr std::int32_t ACTOR_KIND_DEFAULT = 1; // people and companions
constexpr std::int32_t ACTOR_KIND_INERT = 2;   // never updated, moved or drawn
constexpr std::int32_t ACTOR_KIND_ENEMY_FIRST = 3;
constexpr std::int32_t ACTOR_KIND_COUNT = 85;

// The AI states every kind shares; 4 and above belong to the kinds (4 is also a spawned child's).
constexpr std::int32_t ACTOR_AI_INIT = 0;
constexpr std::int32_t ACTOR_AI_IDLE = 1;
constexpr std::int32_t ACTOR_AI_ALERT = 2;
constexpr std::int32_t ACTOR_AI_SURPRISED = 3;
constexpr std::int32_t ACTOR_AI_CHILD = 4;

// The move commands of the AI block; the command timer says how long one runs.
constexpr std::int32_t ACTOR_CMD_HOLD = -1; // the awareness step leaves the kind to steer itself
constexpr std::int32_t ACTOR_CMD_NONE = 0;
constexpr std::int32_t ACTOR_CMD_STOP_TURN = 1; // stops, turning after a delay of 1
constexpr std::int32_t ACTOR_CMD_STOP = 2;
constexpr std::int32_t ACTOR_CMD_WALK_TO = 16; // walks, stopping within reach of the target
constexpr std::int32_t ACTOR_CMD_WALK = 32;
constexpr std::int32_t ACTOR_CMD_RUN_TO = 0x400;
constexpr std::int32_t ACTOR_CMD_RUN = 0x800;

// How the move vector aims (the AI block's target mode).
constexpr std::int32_t ACTOR_AIM_TARGET = 0; // toward the target, through the remembered points
constexpr std::int32_t ACTOR_AIM_AHEAD = 1;
constexpr std::int32_t ACTOR_AIM_AT_TARGET = 2;
constexpr std::int32_t ACTOR_AIM_AWAY = 3;
constexpr std::int32_t ACTOR_AIM_SET_POINT = 4;

// The action ids every actor's script set shares; a kind's own run from 300.
constexpr std::int32_t ACTOR_ACTION_WALK = 0;
constexpr std::int32_t ACTOR_ACTION_RUN = 1;
constexpr std::int32_t ACTOR_ACTION_STAND = 2;
constexpr std::int32_t ACTOR_ACTION_JUMP = 3;
constexpr std::int32_t ACTOR_ACTION_HURT = 4;
constexpr std::int32_t ACTOR_ACTION_DEFEAT = 5;
constexpr std::int32_t ACTOR_ACTION_GUARD = 6;
constexpr std::int32_t ACTOR_ACTION_ATTACK = 7;
constexpr std::int32_t ACTOR_ACTION_ATTACK2 = 8;
constexpr std::int32_t ACTOR_ACTION_DOWN = 9;
constexpr std::int32_t ACTOR_ACTION_HEAVY_HURT = 11;
constexpr std::int32_t ACTOR_ACTION_SURPRISE = 315;
// The action of each move mode: stand, walk, run, and the air's jump.
constexpr std::int32_t ACTOR_MOVE_ACTIONS[] = {ACTOR_ACTION_STAND, ACTOR_ACTION_WALK, ACTOR_ACTION_RUN,
                                               ACTOR_ACTION_JUMP};

// The hero's own actions, the ones its control starts (256-274), each of a class that
// player_action_class gives; below 256 the hero plays the shared ones above.
constexpr std::int32_t PLAYER_ACTION_FIRST = 256;
constexpr std::int32_t PLAYER_ACTION_SWING_FIRST = 256;     // 256-264: the combo swings
constexpr std::int32_t PLAYER_ACTION_AIR_COMBO_FIRST = 262; // 262-264: the swings of the air combo
constexpr std::int32_t PLAYER_ACTION_SWING_LAST = 264;
constexpr std::int32_t PLAYER_ACTION_AIR_SWING = 265;
constexpr std::int32_t PLAYER_ACTION_DASH_RUN = 266;
constexpr std::int32_t PLAYER_ACTION_PLUNGE = 267; // the down thrust after a jump
// The casts of the magic of each type, plain and charged (casts of type 1 hover in the air).
constexpr std::int32_t PLAYER_ACTION_CAST_2 = 268;
constexpr std::int32_t PLAYER_ACTION_CAST_1 = 269;
constexpr std::int32_t PLAYER_ACTION_CAST_0 = 270;
constexpr std::int32_t PLAYER_ACTION_CHARGED_CAST_2 = 271;
constexpr std::int32_t PLAYER_ACTION_CHARGED_CAST_1 = 272;
constexpr std::int32_t PLAYER_ACTION_CHARGED_CAST_0 = 273;
constexpr std::int32_t PLAYER_ACTION_LUNGE = 274;
constexpr std::int32_t PLAYER_ACTION_LAST = 274;
// Actions of the hero's scripts, never started by its control: a plunge, a swing and an air swing
// by their class.
constexpr std::int32_t PLAYER_ACTION_SCRIPT_PLUNGE = 276;
constexpr std::int32_t PLAYER_ACTION_SCRIPT_SWING = 280;
constexpr std::int32_t PLAYER_ACTION_SCRIPT_AIR_SWING = 282;
// The swings of the combo of the highest weapon level (a lower level plays fewer of them) and of the
// air combo, in the order they follow each other.
constexpr std::int32_t PLAYER_COMBO[] = {256, 259, 260, 257, 258, 261};
constexpr std::int32_t PLAYER_AIR_COMBO[] = {262, 263, 264};
// What each swing of the air combo adds to the hero's vertical speed: the third lifts him again.
constexpr float PLAYER_AIR_COMBO_RISE[] = {0.003f, 0.0375f, 0.22f};
static_assert(std::size(PLAYER_AIR_COMBO_RISE) == std::size(PLAYER_AIR_COMBO));
// The hero jumps in the air once his vertical speed has fallen to this.
constexpr float PLAYER_AIR_JUMP_AT_MOST = 0.15f;
// The hero's jump turns to its fall once his vertical speed has fallen to this: only then does the
// jump itself let him jump again.
constexpr float PLAYER_FALLING_AT_MOST = 0.01f;
// The casts by magic type (0-2), plain and charged.
constexpr std::int32_t PLAYER_CAST_ACTIONS[] = {PLAYER_ACTION_CAST_0, PLAYER_ACTION_CAST_1,
                                                PLAYER_ACTION_CAST_2};
constexpr std::int32_t PLAYER_CHARGED_CAST_ACTIONS[] = {
    PLAYER_ACTION_CHARGED_CAST_0, PLAYER_ACTION_CHARGED_CAST_1, PLAYER_ACTION_CHARGED_CAST_2};

// The sets of the hero's actions that the enemy kinds answer.
// An action the hero's control starts: a swing, its dash run, plunge, casts or lunge (256-274).
constexpr bool player_action_from_control(std::int32_t action)
{
    return action >= PLAYER_ACTION_FIRST && action <= PLAYER_ACTION_LAST;
}
// A cast, plain or charged, of the magic of `type` (0-2).
constexpr bool player_action_casts(std::int32_t action, std::int32_t type)
{
    return action == PLAYER_CAST_ACTIONS[type] || action == PLAYER_CHARGED_CAST_ACTIONS[type];
}
// The hero casts a bolt, its magic at range: a cast of type 0 (270, 273).
constexpr bool player_action_casts_bolt(std::int32_t action)
{
    return player_action_casts(action, 0);
}
// The hero's attacks: its swings, plunge, lunge and its casts of types 1 and 0 (256-264, 267, 269,
// 270 and 272-274).
constexpr bool player_action_attacks(std::int32_t action)
{
    const bool swing = action >= PLAYER_ACTION_SWING_FIRST && action <= PLAYER_ACTION_SWING_LAST;
    return swing || action == PLAYER_ACTION_PLUNGE || action == PLAYER_ACTION_LUNGE ||
           player_action_casts(action, 1) || player_action_casts_bolt(action);
}
// The hero's attacks in the air: the air combo, the air swing and its casts of type 1 (262-265,
// 269, 272).
constexpr bool player_action_attacks_in_air(std::int32_t action)
{
    const bool air_combo = action >= PLAYER_ACTION_AIR_COMBO_FIRST && action <= PLAYER_ACTION_SWING_LAST;
    return air_combo || action == PLAYER_ACTION_AIR_SWING || player_action_casts(action, 1);
}

// The movement block (EnemyMoveParams) and the hover block (EnemyHoverParams) a think copies from
// its enemy-table row are the table's own, described with it in game/g_scn_data.h.

// Room for the words of whichever kind owns the actor; the largest set needs about 100 bytes.
constexpr std::size_t ACTOR_AI_KIND_WORDS = 192;

// The words an actor's shots read and write through their owner; the kinds that fire them set them.
struct ActorShotWords {
    std::int32_t caught_weapons = 0;  // returning weapons caught: from 3 on none is caught
    std::uint8_t salvo = 0;           // non-zero: its salvo carriers may fire
    std::int32_t shot_stop = 0;       // non-zero: its salvo carriers stop
    std::int32_t drop_height = 0;     // positive: the height its meteors fall from
    std::int32_t landing_sounded = 0; // its meteors' landing sound was played
    float ring_angle = 0.0f;          // degrees, turned by its ring throwers
};

// The AI block: state, timers, the move command and its target, and the kind's own words. A
// reference kept across ticks is a handle, so it reads null once its object is swept.
struct ActorAi {
    std::int32_t state = 0;          // 0 initialise, 1 idle, 2 alert, 3 surprised, 4 and above by kind
    std::int32_t previous_state = 0; // seen by the last awareness step
    std::int32_t walk_mode = 0;      // 0 stand, 1 walk, 2 run
    std::int32_t state_counter = 0;
    std::int32_t cooldown = 0; // counts down to 0; -1 holds
    std::int32_t turn_delay = 0;
    std::int32_t target_mode = 0; // 0-4: how the move vector aims
    std::int32_t idle_mode = 0;   // 0 wander, 1 stand, 2 stand with turn delay 1
    std::int32_t move_command = 0;
    std::int32_t command_timer = 0; // counts down; -1 holds
    std::int32_t second_timer = 0;  // counts down while the move command is -1; -1 holds
    std::uint8_t surprised = 0;     // the surprise reaction runs
    D3DXVECTOR3 target_vector;      // target position - own position
    float target_distance = 0.0f;
    float home_distance = 0.0f;
    D3DXVECTOR3 move_vector;
    float target_ground = 0.0f; // the target's ground while it last stood
    float hover_floor = 0.0f;   // the floor the last hover step kept its height above
    D3DXVECTOR3 remembered_points[4];
    std::uint32_t remembered_count = 0;
    float speed_limit = 0.0f; // 0: none
    D3DXVECTOR3 ai_home;
    EnemyMoveParams move_params{};
    EnemyHoverParams hover_params{};
    ObjHandle<GoActor> parent;      // the actor that made this one
    std::uint8_t surprise_mark = 0; // the surprise mark's effect is on the actor
    std::int32_t extra_gold = 0;    // paid at the defeat
    std::int32_t extra_dusca = 0;
    std::int32_t post_defeat_timer = 0;
    std::uint8_t spawned = 0; // made at run time; a reset keeps it
    std::int32_t tick_counter = 0;
    std::int32_t second_tick_counter = 0;
    std::int32_t alert_lock = 0;     // alerting does nothing while non-zero
    ObjHandle<GoActor> target_actor; // null: the hero
    ObjHandle<GoBase> linked_object; // an object the kind ties to the actor
    D3DXVECTOR3 set_point;           // aimed at in target mode 4
    ActorShotWords shot_words;
    alignas(8) std::byte kind_words[ACTOR_AI_KIND_WORDS] = {};

    // The owning kind's words, a plain struct of its own.
    template <typename Words> Words& words()
    {
        static_assert(sizeof(Words) <= ACTOR_AI_KIND_WORDS && alignof(Words) <= 8);
        static_assert(std::is_trivially_copyable_v<Words>);
        return *std::launder(reinterpret_cast<Words*>(kind_words));
    }
};

// The actor's steering input: the hero's comes from its pad record, the others' from their
// behaviour.
struct ActorControlInput {
    float stick_angle = 0.0f; // screen-relative
    std::uint32_t pressed = 0;
    std::uint32_t held = 0;
    std::uint8_t move_flag = 0;
    std::int32_t last_slot = 0; // the last control-input slot taken; -1 none
};

// A timed colour blend: from -> to by progress, which rises by rate a step; held `repeats`
// whole ticks at the end.
struct ActorColourBlend {
    float from[3];
    float to[3];
    float progress;
    float rate;
    std::int32_t repeats;
};
static_assert(sizeof(ActorColourBlend) == 36);

class GoActor : public GoBase {
public:
    GoActor();

    // Runs on every step, dead or alive: the update of its behaviour kind.
    void Update() override;

    std::int32_t kind = 0; // behaviour kind
    std::int32_t cast = 0; // cast number, the index of the cast record
    std::int32_t key = 0;  // the name by which scripts and sounds find the actor
    std::uint32_t cast_flags = 0;
    std::uint32_t extra_flags = 0;
    float view_radius = 0.0f; // of the draw step's visibility test
    float shadow_size = 0.0f;
    D3DCOLOR colour = 0;       // modulate colour of the sprite; its alpha is the fade
    D3DCOLOR added_colour = 0; // added to the sprite
    std::uint8_t status_bits = 0;
    std::uint8_t mute = 0;        // its sounds are not played
    std::uint8_t hidden = 0;      // its sword trail is not drawn
    std::uint8_t out_of_view = 0; // the draw step's visibility test failed: it makes no sound
    D3DXMATRIX billboard_matrix;  // model to world
    QuadVertex sprite_quads[ACTOR_SPRITE_QUADS][4] = {};
    float camera_height = 0.0f;      // eases toward the goal
    float camera_height_goal = 0.0f; // ground height plus foot offset
    float flash = 0.0f;              // the hit flash's strength
    float draw_height_offset = 0.0f; // the sprite's lift above the feet (hover bob)
    float draw_scale = 0.0f;
    std::int32_t script_set = 0; // the animation-script set of the cast
    std::uint8_t shadow_style = 0;
    ActorColourBlend colour_blend_a{}; // added to the sprite
    ActorColourBlend colour_blend_b{}; // replaces the modulate colour
    D3DCOLOR shadow_colour = 0;
    MaterialFlags material_flags = 0; // of the sprite
    float facing = 0.0f;              // radians
    float target_facing = 0.0f;
    float walk_speed = 0.0f;
    float attack_facing = 0.0f;
    float ground_height = 0.0f;
    float placement_ground = 0.0f; // the ground height where it was placed
    float water_height = 0.0f;     // of the water it wades in
    float foot_offset = 0.0f;      // height of the position above the feet
    float body_radius = 0.0f;
    float hit_shape_height = 0.0f; // height of the body's centre above the position
    float move_speed_x = 0.0f;
    float vertical_speed = 0.0f;
    float move_speed_z = 0.0f;
    D3DXVECTOR3 push_velocity;
    D3DXVECTOR3 bump_velocity;         // the push-out from other bodies
    float face_target_point[2] = {};   // x, z
    float turn_target_a_point[2] = {}; // x, z: the walk target
    float fixed_face_angle = 0.0f;
    float turn_target_a_radius_sq = 0.0f; // 0: no walk target
    float turn_target_speed_factor = 0.0f;
    float turn_factor = 0.0f; // multiplies the turn rate
    ObjHandle<GoActor> face_target_actor;
    D3DXVECTOR3 turn_target_b_point; // the 3-D move target
    float turn_target_b_radius_sq = 0.0f;
    float animation_speed = 0.0f; // factor of the animation's pace
    std::uint8_t on_ground = 0;
    std::uint8_t wading = 0;
    std::uint8_t submerged = 0; // in water: the vertical speed is held in -0.05..0.1
    std::uint8_t flying = 0;    // hovers without gravity
    ActorFaceMode face_mode = ACTOR_FACE_MOTION;
    std::uint8_t footprint_side = 0;
    std::int32_t jump_phase = 0;
    std::uint32_t movement_bits = 0;
    std::uint8_t run_switch = 0; // the player's run/walk toggle
    std::uint32_t event_bits = 0;
    std::uint32_t attack_id = 0;            // the current swing's: a target is hit once per swing
    std::int32_t invulnerability_ticks = 0; // the player's: enemy attacks pass it by while non-zero
    D3DXVECTOR3 previous_position;
    D3DXVECTOR3 last_safe_position;  // where it last stood on a found floor
    std::int32_t defeat_counter = 0; // 0 alive; ticks of the defeat or death
    float jump_speed = 0.0f;         // the cast's take-off speed
    float jump_start_speed = 0.0f;
    float base_walk_speed = 0.0f;
    float second_speed = 0.0f;
    float hover_height = 0.0f;
    std::int32_t wander_mode = 0; // 1: stands still
    std::uint32_t waypoint_count = 0;
    D3DXVECTOR3 wander_box[2]; // y ignored; all zero: 3 units round the home point
    D3DXVECTOR3 waypoints[ACTOR_WAYPOINTS];
    std::uint8_t current_waypoint = 0;
    std::uint8_t standing_surface = 0;        // floor surface type 0-14
    std::uint8_t footstep_sounds = 0;         // its steps make sounds
    std::uint8_t footstep_repeat_counter = 0; // ticks until the next footstep may sound
    std::uint8_t variation_counter = 0;       // picks among a surface's footstep sounds
    std::uint8_t fall_guard_counter = 0;
    float alpha = 0.0f;
    float alpha_target = 0.0f;
    float alpha_rate = 0.0f;
    D3DXVECTOR3 home_point;
    float home_facing = 0.0f;
    HitOnceEntry hit_once_entries[ACTOR_HIT_ONCE_ENTRIES] = {};
    char talk_script[ACTOR_TALK_SCRIPT_SIZE] = {};

    // ---- Motion, floor and environment state of the shared steps -------------------------------
    float drawn_facing = 0.0f;      // the facing last handed to the animation script
    float gauge_point[2] = {};      // screen position of a companion's HP gauge
    std::uint8_t no_shade_copy = 0; // no darkened copy and no reflection
    std::uint8_t tint_phase = 0;    // +4 a tick while the status element byte is set
    std::uint8_t pulse_phase = 0;   // +4 a tick
    D3DXVECTOR3 floor_normal;       // of the floor under the actor
    float move_speed = 0.0f;        // of the last walk forward, read by the push-out
    std::uint8_t guard_byte = 0;    // hits from within the cast's guard arc are guarded
    std::uint8_t water_step_counter = 0;
    std::uint8_t footprint_timer = 0;
    std::uint16_t footprint_count = 0; // a slippery floor's runs to twice the play state's byte
    std::int32_t move_mode = 0;        // 0 stand, 1 walk, 2 run, 3 jump or air
    std::int32_t countdown = 0;        // -1 a tick while non-zero
    std::int32_t jump_delay = 0;
    std::int32_t guard_state = 0;
    float walk_timer = 0.0f;             // time spent walking
    std::uint32_t walk_flags = 0;        // 0x1: a step or jump happened
    D3DXVECTOR3 carry_velocity;          // of the moving floor last stood on
    std::uint8_t carry_flag = 0;         // the carry velocity counts until the next landing
    std::int32_t timed_push_counter = 0; // ticks of a push along the facing
    float hover_phase = 0.0f;
    float previous_vertical_speed = 0.0f; // of the previous step
    std::int32_t wander_toggle = 0;       // the walking or the resting half
    std::int32_t wander_timer = 0;        // ticks left of the half
    D3DXVECTOR3 wander_target;
    std::uint8_t probe_surface = 0;    // surface type of the floor the ground probe found
    std::int8_t floor_tint[3] = {};    // signed tint of the floor's corner colours
    std::uint8_t surface_override = 0; // a footstep surface in place of the floor's
    std::uint8_t dust_timer = 0;
    std::uint8_t splash_timer = 0;
    std::uint8_t ripple_timer = 0;
    std::uint8_t bubble_timer = 0;
    std::uint8_t breath_timer = 0;
    std::uint8_t keep_height = 0; // the wall sweep keeps the start height
    std::int32_t stun = 0;        // a landing clears it for a living actor
    std::int16_t tint_timer = 0;  // ticks of the timed status state
    std::uint8_t slide_timer = 0;
    std::int32_t tick_counter = 0; // +1 each environment step
    ActorControlInput control_input;

    std::uint8_t stick_hold = 0; // ignore a held stick turned away from the facing until released
    std::uint8_t talk_request = 0;
    std::int32_t talk_state = 0;
    std::uint8_t script_byte = 0;
    std::uint8_t disable_byte = 0;
    float tuning_value = 0.0f;
    std::int32_t params[ACTOR_PARAMS] = {};
    std::int32_t quick_save = 0;
    D3DXVECTOR3 quick_save_position;
    ActorAi ai;
    std::uint8_t ai_byte = 0;      // the byte of the AI block that animation scripts read
    std::uint8_t random_start = 0; // its animation starts a few ticks off, out of step with its kind
    // The hero's aura effects of its ailments and power-ups, by bit.
    ObjHandle<GoEffect> ailment_auras[ACTOR_AURA_SLOTS];
    ObjHandle<GoEffect> powerup_auras[ACTOR_AURA_SLOTS];
    AniScript script{}; // its animation: frames, waits and the functions that act on the actor

protected:
    ~GoActor() override;
};

// The hero's actor and the actor the camera follows, or null.
extern GoActor* g_player;
extern GoActor* g_camera_focus;

// The companions of ACTOR_ALLY_CASTS, in that order, or null.
constexpr int ACTOR_ALLY_COUNT = 3;
constexpr std::int32_t ACTOR_ALLY_CASTS[ACTOR_ALLY_COUNT] = {87, 86, 129};
extern GoActor* g_ally_actors[ACTOR_ALLY_COUNT];

// The spawn types of the cast records; any other value leaves the hit shape as constructed.
constexpr std::int32_t ACTOR_SPAWN_FRIEND = 2;
constexpr std::int32_t ACTOR_SPAWN_NEUTRAL = 4;
constexpr std::int32_t ACTOR_SPAWN_ENEMY = 16;

// Turns a constructed actor into a working character of its cast: key, body, hit shape, combat
// status, flags and, unless the cast has no animation, its animation and preloads.
void actor_setup(GoActor& actor, std::int32_t key, std::int32_t kind, std::int32_t spawn_type,
                 std::int32_t script_set, std::int32_t cast);
// actor_setup with the record's behaviour kind, spawn type, script set and cast number.
void actor_setup_from_cast(GoActor& actor, std::int32_t key, const CastInfo& record);
// The body sphere a cast's record gives its actors: its radius, and the height of its centre above
// the feet, which is also the highest edge it rides over as it walks.
struct ActorBody {
    float radius;
    float foot_offset;
};
ActorBody actor_body_of(const CastInfo& record);
// The actor becomes the hero: g_player and the camera's focus, with the play state's status and the
// HUD gauges brought up to date.
void actor_make_player(GoActor& actor);
// Puts the actor at the point with every facing set: position, previous position, hit-shape
// centre and home point, and the camera height of its ground.
void actor_set_position(const D3DXVECTOR3& position, GoActor& actor, float facing);
// The actor held (a boss carries it, a mover rides it) or let go: held, the physics step moves it
// freely through the world.
void player_set_held(GoActor& actor, bool held);
// Up to 8 patrol waypoints (a larger count becomes 8); the start point, when given, is appended
// while fewer than 7 are given.
void actor_set_waypoints(std::int32_t count, const D3DXVECTOR3* points, GoActor& actor,
                         const D3DXVECTOR3* start);
// A waypoint drawn at random other than the current one, made current; null without waypoints.
const D3DXVECTOR3* actor_pick_random_waypoint(GoActor& actor);
// Loads the sound effects the cast will play, once while at most one of it lives.
void actor_preload_cast(std::int32_t cast);

// The enemy-table row of an enemy cast: 14-83 read row cast - 14, 166-176 row cast - 96. Null for
// any other cast and for a row past the table.
const EnemyInfo* actor_enemy_row(std::int32_t cast);

// The point the camera follows for the actor: its x and z, and the height of its ground plus its
// foot offset, kept within 5 below and the foot offset above its own height.
void actor_camera_target(const GoActor& actor, D3DXVECTOR3& out);

// The translation row of its world matrix.
D3DXVECTOR3 actor_position(const GoActor& actor);
// The actor plays the hero's cast.
inline bool actor_is_hero(const GoActor& actor)
{
    return actor.cast == ACTOR_CAST_HERO;
}

// Removes the actor from play once: its cast's live count and, for an enemy, GF_LIVE_ENEMIES
// drop by 1; it is dead and not hittable. An actor already dead is left as it is.
void actor_kill(GoActor& actor);

// Starts a timed colour blend from colour P to colour Q: A is added to the sprite, B replaces its
// modulate colour. The actor's physics step advances it.
void actor_set_color_blend_a(GoActor& actor, const Vec3& q, const Vec3& p, float rate, std::int32_t hold);
void actor_set_color_blend_b(GoActor& actor, const Vec3& q, const Vec3& p, float rate, std::int32_t hold);

// Moves the actor through the world for one logic step: colour blends and flash, gravity with
// air drag, moving, turning and slippery floors, walls and ceilings by the swept sphere, the
// hero's rise limits and fall guard, the floor with its surface and tint, landing and falls.
void actor_physics_step(GoActor& actor);
// How high a take-off at the speed lifts the feet above the ground it leaves, by the physics
// step's own air drag and gravity: what a standing jump climbs.
float actor_jump_rise(float take_off_speed);
// How the hero's swings and air jump may follow each other in the air, in ticks. His script lets the
// air combo's next swing start after `gap`, and a swing lasts `length`, all the while keeping him
// from jumping; his air jump takes off `take_off` after its press. The hands press the swing key
// again no sooner than `repeat` after the last press, and at most `presses` times within any
// `window`.
struct AirPace {
    std::int32_t gap, length, take_off, repeat, presses, window;
};
// The highest the hero's feet climb over the floor he leaves in a fight, where nothing caps his
// rise: a jump and a jump in the air, taken off at the speed, with the air combo's swings as fast as
// the pace lets them come, each adding its lift to his speed. The combo begins while he rises, and
// a swing high enough over the floor to start a fall gives way to it, so the next press begins the
// combo anew; he jumps again once he falls, or after his swings once his speed lets him, and the
// combo begins anew after it. The best of every count of swings before the air jump and every
// timing.
float actor_highest_rise(float take_off_speed, const AirPace& pace);
// The priority of the script's current action in its set; 0 when unbound or not in the set.
std::uint32_t actor_current_action_priority(const AniScript& script);

// ---- The kind table (actor_kinds.cpp) -------------------------------------------------------------
// Entry k is the update of kind k: the hero's, the people's, the inert kind's empty one, and the
// one update of the enemy kinds 3-84.
extern const std::array<ActorUpdateFn, ACTOR_KIND_COUNT> g_actor_kind_update_table;

// The update of people and companions: on a whole tick a dying actor fades and its script steps,
// the hero runs the simple control and any other its passive update; physics on every step while the world
// runs, push-out and the environment step after it on whole ticks; then the regions, then its drawing. It
// never attacks.
void actor_kind01_update(GoActor& actor);
// The regions that follow the camera focus while the world runs: entries and fog on whole ticks,
// the camera on every step. Any other actor drives none.
void actor_region_step(const GoActor& actor);
// The drawn frame's part of the update: the sprite turned to the camera with its darkened copy and
// water reflection, its view test (an actor out of view is silent), its ground shadow, the hero's
// place for the mouse pointer and the HP gauges of the two following companions.
void actor_draw(GoActor& actor);

// ---- Actors made at run time (actor_spawn.cpp) ----------------------------------------------------
// A complete actor of the cast at the point, facing the compass angle, with the level's stats,
// wandering 3 units round its place, its AI to start afresh and marked as made at run time. A cast
// outside the table or without a level row is fatal before anything is made; null when the pool
// is full.
GoActor* actor_spawn_by_cast(std::int32_t cast, const D3DXVECTOR3& position, std::int32_t compass_angle,
                             std::int32_t level);
// An actor of the cast at the parent's position + offset with its facing and wander data, the
// parent kept in its AI; AI state 0 with `keep_state` non-zero, else 4. Fatal and null as above.
GoActor* actor_spawn_child(GoActor& parent, std::int32_t cast, const D3DXVECTOR3& offset, std::int32_t level,
                           std::int32_t keep_state);

// An emotion icon over the actor, `height` above its usual place: the owner's earlier icons end
// at once. Null when the icon pool is full.
GoEmotion* actor_spawn_emotion(GoActor& owner, std::int32_t icon, float height);

// ---- The defeat (actor_defeat.cpp) -----------------------------------------------------------------
// The enemy-table row of the defeat: cast - 14 for casts 14-97, else cast - 96 (companions 86 and 87
// read rows 72 and 73); null below cast 14 and past the loaded table.
const EnemyInfo* actor_defeat_row(std::int32_t cast);
// The burst of a hit (effect 151 and marks in the row's blood colour) or of a defeat (effects, the
// burst particles, the drop list, the rare extras outside boss battles, blood, the extra gold and
// dusca), one unit toward the eye, scaled at random between the two scales.
void actor_defeat_drops(GoActor& actor, float scale_min, float scale_max);
// One whole tick of a defeat: the first pays and bursts and counts the kill, later ones fade the
// actor out and remove it; companions go down to the game over and mid-bosses stay at 1 HP.
void actor_defeat_update(GoActor& actor);

// ---- The hero's control (player_control.cpp) -------------------------------------------------------
// The hero's control state, kept in its AI block's kind words (`ai.words<PlayerControl>()`).
struct PlayerControl {
    std::uint8_t running = 0;          // the stick is pushed past the run threshold
    std::int32_t double_jump = 0;      // 0 none, 1 made, 2 after the landing's bookkeeping
    std::int32_t hurt_timer = 0;       // 120 after every hit taken; counts down
    std::int32_t hp_regen_counter = 0; // steps the HP-regeneration accessory has waited
    std::int32_t floor_counter = 0;    // ticks on a burning floor
    std::int32_t dash_state =
        0; // the double flick: 0 wait release, 1 wait push, 2 pushed, 3 released, 4 dash
    std::int32_t dash_ticks = 0;
    float flick_angle = 0.0f;    // stick angle of the first flick
    std::int32_t step_flag = 0;  // a step is open: the next attack lunges
    std::int32_t step_state = 0; // 0 wait push, 1 pushed, 2 released, 4 a double click's
    float step_angle = 0.0f;     // world heading of the step
    std::int32_t step_ticks = 0;
    std::int32_t double_jump_delay = 0;
    std::int32_t lunge_ticks = 0;        // halves the push friction while it runs
    float run_time = 0.0f;               // ticks of movement
    std::int32_t take_off_countdown = 0; // ticks until a jump leaves the ground; 0 none
    std::uint8_t finisher = 0;           // the last swing was a plunge or an air finisher
    std::int32_t air_combo = 0;          // 1: the combo runs in the air
    std::int32_t requested_magic = 0;    // a magic item to equip (72-74) or 77 to unequip; else none
    std::int32_t magic_switch_delay = 0; // ticks the wheel is ignored after a wheel step
    std::int8_t magic_switch_direction = 0;
    std::int32_t combo_step = 0;         // the next swing's index in the combo table
    std::uint8_t attack_request = 0;     // a swing or cast waits for the script to allow it
    std::uint8_t press_kept = 0;         // a press the script keeps for later
    std::int32_t forward_push_ticks = 0; // a swing pushes the hero forward when this reaches 0
    float forward_push_speed = 0.0f;
    std::int32_t magic_cost = 0;  // MP of the selected magic
    std::int32_t charge_hold = 0; // the cast was started by holding the magic button
    float magnitude = 0.0f;       // of the stick
    std::int32_t wheel = 0;       // the mouse wheel's delta of the poll
};
inline PlayerControl& player_control_state(GoActor& actor)
{
    return actor.ai.words<PlayerControl>();
}

// The script locals the hero's control writes for its animation scripts.
constexpr int PLAYER_LOCAL_DASHING = 9;
constexpr int PLAYER_LOCAL_DOUBLE_JUMP = 10;
constexpr int PLAYER_LOCAL_JUMPED = 13;
constexpr int PLAYER_LOCAL_DASH_JUMP = 14;
constexpr int PLAYER_LOCAL_CAST_QUEUED = 8;
constexpr int PLAYER_LOCAL_ENOUGH_MP = 11;
constexpr int PLAYER_LOCAL_CAST_LEVEL = 12;
constexpr std::int32_t PLAYER_NO_MAGIC_REQUEST = -1;

// The hero's dash forgotten: its double-flick detector back to waiting and no dash running. The
// play state's carried dash is the caller's; no hero, nothing to do.
void player_dash_reset(GoActor* actor);

// The hero's image archive by its equipment set (GF_EQUIP_SET 0-5), or the powerless look without
// a weapon or with GF_POWERLESS: written into the hero's script set, and into its running script
// while a plain action (below 256) runs. A set outside 0-5 changes nothing.
void player_select_image_set(GoActor& hero);

// Plays a sound effect at the actor, unless it is muted or out of view: pulled toward the player
// by a tenth of the distance per step of GF_ACTOR_SOUND_PULL (clamped to 0-10 in the flag).
void actor_play_sound(GoActor& actor, std::int32_t id);
// The footstep of the actor's surface (`override` 0: the one it stands on) on the ground and out
// of deep water; then the ticks until its next footstep.
void actor_play_footstep(std::int32_t override, GoActor& actor);

// ---- The environment step and push-out (actor_environment.cpp, actor_pushout.cpp) ---------------
// On whole ticks after the physics step and the push-out: the hit-once list ages; the water by
// the scene's water mode with splashes, bubbles and ripples; footsteps; the slippery floor and
// footprints; the alpha fade; the timed push; dust after a step or jump; the countdown, phases and
// tick counter; the tint timer.
void actor_environment_step(GoActor& actor);
// Once a whole tick after the physics step: the first body the actor's overlaps (another actor,
// a solid map mesh, a boss) bumps it apart, and another actor is bumped back by the side rules.
// Nothing moves here: the bump and push velocities carry it.
void actor_resolve_body_collisions(GoActor& actor);

// ---- Motion (actor_motion.cpp) -------------------------------------------------------------------
// The update of a person, and of an enemy that does not think this tick: patrol, hover bob,
// walking pace and the motion step.
void actor_update_passive(GoActor& actor);

// ---- The behaviour toolkit (actor_ai.cpp) ---------------------------------------------------------
// The AI block afresh (its parent and spawned flag kept): idle, the attack ended, home here,
// wandering 3 units round the world origin.
void actor_ai_reset(GoActor& actor);
void actor_ai_set_idle(GoActor& actor);
// Does nothing while the alert lock runs.
void actor_ai_set_alert(GoActor& actor);
// The target actor, else the hero; null when there is neither.
const GoActor* actor_ai_target(const GoActor& actor);
// The move vector by target mode: 0 the oldest remembered corner (else as 2), 1 ahead, 2 at the
// target, 3 away from it, 4 toward the set point.
void actor_ai_target_point(GoActor& actor, std::int32_t mode);
// True when a step up lies ahead: blocked `height` above the ground, clear `extra` higher.
bool actor_probe_step_ahead(const GoActor& actor, float height, float extra);
// The facing turns toward the vector by at most the rate, once the turn delay has run out.
void actor_turn_toward(const D3DXVECTOR3& v, GoActor& actor, float rate);
// Climbs or sinks a flyer toward its hover height over its ground (or its target's) and bobs it.
void actor_ai_hover(GoActor& actor);
// FUNCID_JUMP's take-off at the speed (0: the cast's), with the walk flag's step for dust.
void actor_jump(GoActor& actor, float speed);
// True when no ground lies within 7.5 below a point ahead; only on probe ticks of the state counter.
bool actor_ledge_ahead(const GoActor& actor, const D3DXVECTOR3& point);
void actor_ai_stop(GoActor& actor, std::int32_t delay);
// Walks (or runs) along the facing at the move block's speed, ramped toward the speed limit;
// stops at a ledge, and with `use_distance` within 0.75 of the target.
void actor_walk_forward(GoActor& actor, bool walk, bool use_distance);
// An enemy-side melee attack of 2 ticks with a new attack id.
void actor_start_attack(GoActor& actor, std::uint8_t strength, float hold, float bonus, float factor,
                        float radius, float height, float orbit_radius, float orbit_angle);
// The walk mode as control input, then the motion step.
void actor_apply_walk_mode(GoActor& actor);
void actor_ai_idle(GoActor& actor);
// The shared step after every think: target and home, noticing, the chase, the surprise, counters.
void actor_ai_awareness(GoActor& actor);

// ---- Combat (actor_combat.cpp) -------------------------------------------------------------------
constexpr std::int32_t COMBAT_SIDE_PLAYER = 0;
constexpr std::int32_t COMBAT_SIDE_ENEMY = 1;
constexpr float COMBAT_ORBIT_RADIUS = 0.75f;

// Arms the object's attack: an attack sphere of `radius` at the object's position, for
// `active_ticks` applications (-1 endless). The damage minimum and the next link stay as they are.
void combat_init_attack(GoBase& object, std::int32_t active_ticks, std::int32_t side, std::int32_t hold,
                        float attack_bonus, float attack_factor, float radius, std::uint32_t attack_id,
                        std::uint8_t strength, std::uint8_t ailments, std::uint8_t element);
// Every entry of the object's hit-once list with frames left counts down by one.
void combat_tick_hit_once_list(GoBase& object);

// Where two hit-shape chains first overlap.
struct HitResult {
    float distance; // squared, between two spheres; 0 when a cylinder takes part; FLT_MAX: no overlap
    float angle;    // heading from the first chain's overlapping shape to the second's: atan2(dz, dx)
    const HitShape* first;
    const HitShape* second;
};
// Tests every link of the first chain against every link of the second, in order, and stops at
// the first pair that overlaps. Reads neither class nor mask bits.
bool combat_test_hit_shapes(HitResult& result, const HitShape& first, const HitShape& second);
// True when a live entry of the target's hit-once list holds the attack's id. Otherwise the id
// takes the first free entry for the attack's hold (a full list records nothing) and the result
// is false.
bool combat_hit_once_check(GoBase& target, const HitShape& attack);
// Applies the attacker's armed attack once: counts its active ticks down (unless endless), places
// the sphere round the position by the orbit offsets (null: it stays where it is) and hands every
// target it reaches, once per attack id, to the resolution of its kind. Enemy side: the player and
// the companions. Player side, in order: the actors whose class is in the attack's mask (never the
// attacker), the parts of the first live boss of each class 1, 2, 3, 4, 5, 7 and 8, and the meshes
// with an active body whose class is in the mask. Every candidate is tried; true when any was hit.
bool combat_apply_attack(const D3DXVECTOR3* position, std::int32_t side, GoBase& attacker, float facing);
// The actor whose hit it is: an attacking actor itself, a sword trail's owner (both melee); any
// other attacker is the player's, not melee. Null when there is none.
GoActor* combat_attack_owner(GoBase& attacker, bool& melee);

// ---- The enemy hit (combat_hit_enemy.cpp) ---------------------------------------------------------
// A player-side hit on an enemy actor, after the overlap and hit-once tests: damage with guard,
// knockback, launch and juggle, the combo, the magic bonus and on the killing blow the rewards,
// the bestiary entry and the defeat; effects, sparks, sounds and the white number. False when the
// target's animation forbids hits or the attack has no owner. Script ribbons call it directly.
bool combat_hit_enemy(GoActor& target, GoBase& attacker, const HitResult& result);
// The magic of an attack's element (0-2, charged 4-6): the target's event bits, its effect, the
// game flag of its level and the effect's element argument.
struct CombatMagic {
    std::uint32_t event_bits;
    std::int32_t effect;
    int level_flag;
    std::uint8_t emitter;
};
// Null for the plain weapon and for no element.
const CombatMagic* combat_magic_of(std::uint8_t element);
// The damage x (1 + the magic's level x 0.1), floored.
std::int32_t combat_magic_damage(const CombatMagic& magic, std::int32_t damage);
// The number 0.5 above the point (0 for a number of 0 or below), size 1.0.
void combat_popup_number(const D3DXVECTOR3& point, std::int32_t number, D3DCOLOR colour);

// ---- The object hit (combat_hit_object.cpp) -------------------------------------------------------
// A player-side attack against a boss part (a hit chain), a hittable mesh or another hittable
// object: the reach of combat_attack_reaches, damage with the magic bonus, the part's owner boss
// flashing and bleeding, the player pushed back, the spark, the sound and the white number. No
// rewards and no actions: the boss reads its parts' damage. True when the hit was taken.
bool combat_hit_object(GoBase& target, GoBase& attacker, bool forced);
// The attack index of the player's current action (its magic colour), 3 for a plain action; -1
// without a player.
std::int32_t player_attack_action_index();

// Event bits of a hit, beside the ones every actor shares.
constexpr std::uint32_t ACTOR_EVENT_GUARDED = 0x40;     // on an attacking actor: its hit was guarded
constexpr std::uint32_t ACTOR_EVENT_MAGIC_FIRST = 0x80; // hit by magic element 0; 0x100, 0x200 by 1, 2
constexpr std::uint32_t ACTOR_EVENT_CHARGED_MAGIC = 0x400;
// Cast-flag bits the enemy hit reads.
constexpr std::uint32_t ACTOR_CAST_NO_LAUNCH = 0x100;         // a dazed enemy is not thrown up
constexpr std::uint32_t ACTOR_CAST_BATTLE_TENTH = 0x4000000;  // a tenth of its experience in a boss battle
constexpr std::uint32_t ACTOR_CAST_NO_HIT_PAUSE = 0x10000000; // a swing that hits it does not stand

// ---- The bosses as combat and the push-out meet them ----------------------------------------------
// The boss family stands above the actors: it answers these (go_boss.cpp), since only it sees the
// classes, and the actors reach the bosses through nothing else.
// Called once for each shape of a boss that the actors cannot walk through.
using BossShapeVisit = void (*)(const HitShape& shape, void* user);
// Every shape that the live bosses (the first of each class, in class order) keep the actors out of.
void boss_visit_solid_shapes(BossShapeVisit visit, void* user);
// Every part in the slots of the first live boss of each class, in class order; an empty slot or a
// swept chain is passed by.
void boss_visit_parts(void (*visit)(GoBase& part, void* user), void* user);
// A hit on a part whose chain has the owner kind: false when no boss class owns such chains. A
// damaging hit makes the live boss of that class flash and raise its class's hit flag, and bleed
// where the settings show blood.
bool boss_part_struck(const GoBase& part, std::int32_t owner_kind, std::int32_t damage);

// ---- The effects as the actors make them ---------------------------------------------------------
// The effects family stands above the actors (its shots, drops and floors hit, heal and carry them):
// it answers these (go_xx.cpp and its subtypes' files), since only it sees the subtypes, and the
// actors reach the effects through nothing else. The rest of the effects is in object/xx/go_xx.h.

// The camera's forward unit vector (eye toward target); adding a negative multiple of it moves
// toward the camera.
D3DXVECTOR3 goxx_view_forward();
// `count` puffs thrown outward from a ring of `radius` round the point at its height, 0, 2, 4 ...
// ticks apart, each living 24 or 25 ticks; additive draws them lighter, `row9` in the under-water
// row. A full pool ends the run.
void goxx_spawn_dust_ring(std::int32_t count, D3DCOLOR colour, bool additive, const D3DXVECTOR3& point,
                          float size, float radius, float speed, float damping, bool row9);
// The defeat burst: 18 puffs fanned over 30-149 degrees from the base heading, one step ahead of
// the point, 0, 2, 4 ... ticks apart, each living 30 ticks. A full pool ends the run.
void goxx_spawn_burst_particles(const D3DXVECTOR3& point, float heading, float size, float speed,
                                float damping);
// The interval [min, max) a value is drawn from.
struct RandomRange {
    float min;
    float max;
};
// Three sparks from one hit, 0, 1 and 2 ticks apart, living 35-55 ticks, their horizontal and
// vertical speeds and headings (radians) drawn from the ranges. A full pool shortens the run.
void goxx_spawn_streak_sparks(float width, const D3DXVECTOR3& point, RandomRange horizontal_speed,
                              RandomRange vertical_speed, RandomRange heading);
// One pick-up of the item thrown from the point as a defeat throws it (DROP_PICKUP_THROW).
void goxx_throw_pickup(std::int32_t item, const D3DXVECTOR3& point);
// Debris pieces that leave decals of the colour on their bounces.
void goxx_drop_items_short(std::uint32_t decal_colour, const D3DXVECTOR3& point,
                           std::span<const std::int32_t> list, std::int32_t count, bool spin, bool no_expiry,
                           bool at_rest);
// Pick-ups with the long lifetime.
void goxx_drop_items_long(const D3DXVECTOR3& point, std::int32_t count, std::span<const std::int32_t> list,
                          bool spin, bool no_expiry, bool at_rest);
// `count` pools scattered within the radius, 0, 2, 4 ... ticks apart; a full pool ends the run.
void goxx_spawn_blood_pools(std::int32_t count, D3DCOLOR colour, std::int32_t lifetime_spread, float size_min,
                            float size_max, const D3DXVECTOR3& point, float radius, bool no_expiry,
                            bool slime);
// A footprint of foot 0 or 1 on the ground under the point, turned to the heading, for 250 ticks;
// the colour's alpha byte is its strength. Nothing when the pool is full.
void goxx_spawn_footprint(const D3DXVECTOR3& point, std::int32_t foot, D3DCOLOR colour, float size,
                          float heading);
// The trail that follows the hero's plunge under the strength power-up; nothing when the pool is full.
void goxx_spawn_air_trail(GoActor& hero);
// A piece of scripted game logic of the sub-kind, run in the world's tick; nothing when the pool is
// full.
void goxx_spawn_event_task(std::int32_t sub_kind, const D3DXVECTOR3& parameters);
// The heading toward its waypoint of a script attack's ribbons, which knock their target along it;
// none for another attacker.
std::optional<float> goxx_ribbon_heading(const GoBase& attacker);
// What combat shows of a hit on a hit chain (a boss's part or a shot's body).
struct ChainHit {
    std::int32_t owner_kind; // the chain's owner, a boss class's or a shot's
    bool shows_number;       // the hit's white number shows, and the magic bonus counts
    bool silenced;           // a shot's body: the hit makes no sound
};
// A hit chain adds the hit's damage to its record, which its owner reads; none for an object that
// is no chain.
std::optional<ChainHit> goxx_chain_take_hit(GoBase& target, std::int32_t damage);

// ---- Damage and rewards (combat_damage.cpp) -------------------------------------------------------
// The hero's ailment that weakens its attack and defence by 5.
constexpr std::uint32_t PLAYER_AILMENT_WEAK = 0x20;

// Damage comes from the base formula A^0.66 x (A - 0.98 D + 10 + bonus) / 22.92 (an ATK below 0
// counts as 0 in the power) and is rounded up by chance: with k = floor(100 x fraction), one draw
// q = (math_rand_u32() >> 17) x 100 / 32767 is taken when there is a fraction, and k > q adds 1.
// Every result is a whole number, converted with saturation.
//
// A player-side hit on an actor, boss part or object, by the attack's element (0xFF none, 4-7 the
// charged 0-3). Not below 0 and not below the minimum (unless the target has its no-minimum byte);
// at least 1 unless the target's DEF is 999 or more, it fully resists the element or it has the
// no-minimum byte.
std::int32_t combat_damage_to_enemy(const GoBase& attacker, const GoBase& target, std::uint8_t element,
                                    float attack_bonus, float damage_minimum);
// An enemy hit on the hero against the play state's DEF: two soft floors, at least 0.5 (exactly
// 0.5 while the hero's timed element state runs), then the difficulty's factor + 1 above Normal,
// halved on Easy and x 1.5 on Inferno.
std::int32_t combat_damage_to_player(const GoBase& attacker, float attack_bonus);
// An enemy hit on a companion: not below 0 nor the minimum, the difficulty's factor + 1 above Normal.
std::int32_t combat_damage_to_ally(const GoBase& attacker, const GoBase& target, float attack_bonus,
                                   float damage_minimum);
// The experience a defeat gives: by level, the equipment's rate and Easy (x 1.1) or Very Easy
// (x 2.0), floored, at least 1.
float combat_scaled_exp(float experience, std::int32_t enemy_level, std::int32_t player_level);
// The gold a defeat gives: by the equipment's rate and Easy (x 1.2) or Very Easy (x 2.0), floored.
std::int32_t combat_scaled_gold(std::int32_t gold);
// The experience (with its level-up at once) and then the gold of a defeated boss or object; none
// in time attack.
void combat_grant_rewards(const StatusBlock& status);

// Adds to the player's hit points in the play state, clamped to 0..maximum, and mirrors them
// into the player object; a loss marks GF_DAMAGE_TAKEN. True when the hit points changed.
bool player_add_hp(float delta);

// Adds to the player's gold in the play state, clamped to 0..999999, and mirrors it into the
// player object. True when the gold changed.
bool player_add_gold(std::int32_t delta);
// Adds to the second currency (GF_DUSCA), clamped to 0..9999. True when it changed.
bool player_add_dusca(std::int32_t delta);

// ---- Respawn (actor_respawn.cpp) -----------------------------------------------------------------
// Brings the actor back to life: hittable, defeat counter 0, the hero fully healed, the drawing
// state opaque and untinted; with `return_home` it also stands at its home point facing the home
// facing, at rest.
void actor_respawn_reset(GoActor& actor, bool return_home);

// ---- Ailment and power-up auras (actor_auras.cpp) -------------------------------------------------
// The auras of the set ailment and power-up bits of the play state, on the player: detaching stops
// them (events), attaching makes the missing ones (the end of an event, scene entry). Nothing
// without a player.
void player_ailment_auras_detach();
void player_ailment_auras_attach();
void player_powerup_auras_detach();
void player_powerup_auras_attach();
// An effect started at the actor and moved by its position (follow mode 2) at the offset; null
// when the effect pool is full.
GoEffect* actor_attach_effect(GoActor& actor, std::int32_t id, const D3DXVECTOR3& offset);

// ---- The hero's control words, ailments and power-ups (player_status.cpp) -------------------------
// The hero's control fields, the hero's kind words in its AI block (ai.words<PlayerControl>()).
// The hero's ailment bits (PlayState::ailment_bits) and power-up bits (PlayState::powerup_bits).
constexpr std::uint32_t PLAYER_AILMENT_POISON = 0x01;
constexpr std::uint32_t PLAYER_AILMENT_HEAVY = 0x08;    // no running, lower jumps
constexpr std::uint32_t PLAYER_AILMENT_CONFUSED = 0x10; // the stick turned round
constexpr std::uint32_t PLAYER_POWERUP_STRENGTH = 0x01;
constexpr std::uint32_t PLAYER_POWERUP_DEFENCE = 0x08;
constexpr std::uint32_t PLAYER_POWERUP_MAGIC = 0x10;
constexpr std::uint32_t PLAYER_POWERUP_BOOST = 0x20; // halves the damage taken while the gauge drains
constexpr float PLAYER_BOOST_FULL = 30000.0f;
// Bits of the equipment's effect word (EquipBonus::accessory_bits) that the hero's combat reads.
constexpr std::uint32_t PLAYER_EQUIP_GUARD = 0x200;         // cancels one hit in five
constexpr std::uint32_t PLAYER_EQUIP_REWARDS_RING = 0x8000; // opens the rewards of the futile casts
constexpr std::uint32_t PLAYER_EQUIP_REVIVE = 0x1000;       // saves the hero from one killing blow
constexpr std::uint32_t PLAYER_EQUIP_FIREPROOF = 0x2000;    // burning floors do not hurt on ground

// The class of a hero action: 0 plain (below 256 and unlisted ids), 1 combo swing, 2 plunge,
// 3 air swing, 4 dash run and lunge, 5 magic cast.
std::int32_t player_action_class(std::int32_t action);

// Grants power-ups of `amount` (normally 1.0): each bit's timer and value, a new aura for a bit
// not yet set, boost's start; then the status is recomputed. Nothing without a hero.
void player_powerup_grant(std::uint32_t bits, float amount);
// One tick of the power-up timers and the boost gauge's drain, with a hero, outside events unless
// `forced`.
void player_powerup_tick(bool forced);
// The boost gauge, the three power-up timers and the mirror charges to 0.
void player_powerups_clear();

// ---- The hero's gauges (player_gauges.cpp) ---------------------------------------------------------
// The level (0-3) of the selected magic's type; 0 without magic.
std::int32_t player_magic_level();
// Adds to the magic charge (times the equipment's charge rate with `scale`); a negative amount
// starts over at level 0. Passing a threshold of the normal or the `quick` table raises the charge
// level with its effect; a magic of level 0 stops at charge level 1. Nothing in the powerless mode,
// during events or without magic. Returns the charge level after the call.
std::int32_t player_magic_charge_add(float amount, bool scale, bool quick);

// ---- The player-side hit (combat_hit_player.cpp) --------------------------------------------------
// An enemy attack against the hero or a companion: passed by while the target's animation forbids
// hits or the hero's invulnerability runs; then combat_attack_reaches (forced: without the overlap
// test) and combat_hit_player_side. True when the hit was taken.
bool combat_try_hit_player_side(GoActor& target, GoBase& attacker, bool forced);
// The hit taken: the hero's boost halving, mirror charges, guard ring and magic poses; the hit
// points with the attack's ailments passed on unless it kills; the reaction by the weight of the
// hit (a companion only flinches), the revive ring on a killing blow, the boost gauge, sparks and
// blood, the knockback, the hurt timer and the red number. Always true.
bool combat_hit_player_side(GoBase& attacker, GoActor& target, const HitResult& result);
// The heavy reaction's knock-down without its push: the hero's invulnerability, the force
// feedback, both facings turned to `facing` and the down action.
void combat_knock_down(GoActor& hero, float facing);
