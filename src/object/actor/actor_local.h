// The actor family's own header: the set-up, physics, motion, environment, draw and defeat
// internals that only the family's files call, and the cast table that combat and the defeat
// read. Only the family includes it.
#pragma once

#include "object/actor/go_actor.h"

#include <cstdint>

// ---- Set-up and colour blends (actor_setup.cpp, actor_color_blend.cpp) --------------------------
// A behaviour kind outside the kind table throws ERR_OVERFLOW naming the cast table; cast 123,
// whose kind set-up forces, is let through.
void actor_check_kind(std::int32_t kind, std::int32_t cast);
// Binds the actor's animation script, loads its image archive and preloads its cast's effects.
void actor_init_animation(GoActor& actor);
// One step of both colour blends: progress rises by rate x step to 1, where the blend holds for
// its count of whole ticks and then ends (rate and progress 0). An idle blend (rate 0) also has
// both colours 0.
void actor_color_blend_step(GoActor& actor, float step, bool whole_tick);

// ---- The kind table (actor_kinds.cpp) -------------------------------------------------------------
// The hero's update: while the world runs, its pad read and control on whole ticks while it has
// hit points, physics, with push-out and the environment step on whole ticks; the regions, and its
// drawing.
void player_update(GoActor& actor);
// One whole tick of the fallen hero: in the no-death mode it stands up at 1 HP at once; otherwise
// it plays its defeat, and 100 ticks after it fell the game-over screen opens once.
void player_death_update(GoActor& actor);
// The inert kind's: nothing.
void actor_kind02_update(GoActor& actor);
// The render-queue callback that draws a companion's HP bar at its gauge point; `actor` is the
// GoActor.
void actor_draw_hp_gauge(RenderQueueItem* item, void* actor);

// ---- The defeat (actor_defeat.cpp) -----------------------------------------------------------------
// The first tick of a defeat or death: counter 1, the input, the move speed and the flat velocity
// cleared.
void actor_begin_defeat(GoActor& actor);

// ---- The hero's control (player_control.cpp) -------------------------------------------------------
// The hero's input from the current input record (the previous one for the step gesture) into its
// control input: the player's outside events, everybody else's cleared with the facing for angle.
// Then the control.
void player_read_pad(GoActor& actor);
// One step of the hero's control: the dash, step and jump gestures, steering, the talk, the
// locomotion action, the jump's take-off and phases, the script, movement, pushes and the turn.
// `simple` leaves out the gestures of the dash and the step.
void player_control(GoActor& actor, float angle, std::int32_t wheel, bool mouse_mode, bool simple);
// The control of a kind-1 actor the player steers: its input copied (cleared during events), a
// flyer turned upright, then the simple control.
void player_control_simple(GoActor& actor);
// Starts the hero's attack with a new attack id: mode 1 (or a cast the script queued) casts the
// selected magic, charged at charge level 2; mode 0 lunges after a step, swings in the air or
// plunges, or goes on with the combo of the weapon level.
void player_start_attack(std::int32_t mode);
// The magic buttons and the wheel step the selection over the owned magic items 72-74; a choice
// other than the equipped item becomes the requested magic item.
void player_select_magic(std::uint32_t held, std::int32_t wheel, GoActor& actor);

// ---- Physics (actor_physics.cpp) ------------------------------------------------------------------
// Taken off the vertical speed on every step of a fall, in the air and under water.
constexpr float ACTOR_GRAVITY = 0.0168f;
constexpr float ACTOR_GRAVITY_SUBMERGED = 0.0118f;

// ---- The environment step and push-out (actor_environment.cpp, actor_pushout.cpp) ---------------
// The attacker whose attack just landed stands one frame: its attack (an endless one ends), its
// animation's wait and its first sword trail.
void actor_hit_pause(GoActor& actor);

// ---- Motion (actor_motion.cpp) -------------------------------------------------------------------
// The shared steering step: control input and turn targets become move actions, a jump, the
// horizontal velocity with its acceleration and sliding, the decay of pushes and bumps, and the
// attack facing's turn toward the heading of the face mode.
void actor_motion_step(GoActor& actor);
// The phases of a running jump action: rising, it holds at mark 2 until `falling`; falling, it
// holds at mark 3 until it stands; otherwise it holds nowhere.
void actor_jump_phases(GoActor& actor, bool falling);
// The heading the attack facing turns to by the face mode: the facing, the face target's point or
// the fixed angle.
float actor_wanted_heading(GoActor& actor);
// With cast flag 0x10 and wander mode 0: walking and resting halves of 90-217 ticks, toward points
// between waypoints 0 and 1.
void actor_wander_patrol(GoActor& actor);
// Keeps a flyer that walks to a turn target near its hover height, and bobs its sprite.
void actor_hover_bob(GoActor& actor);
// One tick of a dying person: a burst, blood and debris on the first, then a fade over 42 ticks,
// and its removal.
void actor_death_fade(GoActor& actor);
// True when a jump could start now: near the last safe position (heights counted double), or
// falling with the feet within the landing margin of the ground.
bool actor_check_landing(const GoActor& actor);

// ---- The talk search (player_talk.cpp) -----------------------------------------------------------
class GoMesh;
// A person or a talkable map object in front of the hero, one of the two set.
struct TalkCandidate {
    float distance_sq; // from the probe point ahead of the hero
    GoActor* actor;
    GoMesh* mesh;
};
// Nearest first.
bool player_talk_sort_compare(const TalkCandidate& a, const TalkCandidate& b);
// Starts the talk script of the nearest person or object in front of the hero, unless an event,
// a message window or a dialog is up. True when a talk started.
bool player_try_talk(GoActor& player);

// ---- The behaviour toolkit (actor_ai.cpp) ---------------------------------------------------------
// Within the height, range and half angle of the actor's facing, with nothing of set C between.
bool actor_can_see(const GoActor& target, const GoActor& actor, float range_sq, float half_angle,
                   float height);
// Follows a target round corners through up to 4 remembered points; false when it is lost.
bool actor_ai_track_target(GoActor& actor, const GoActor& target, float height);
// Idle wandering in the wander box round the AI home.
void actor_ai_wander(GoActor& actor);
void actor_ai_apply_move(std::int32_t command, GoActor& actor);

// ---- Combat (actor_combat.cpp) -------------------------------------------------------------------
// Whether the attacker's attack lands on the target: never the attacker itself; a target with an
// active body and at least 1.0 HP; the overlap of the attack with the target's chain or, forced,
// the result built from the two centres without a test; an attack id that the target's hit-once
// list does not hold (the check records it). `result` says where the hit landed.
bool combat_attack_reaches(GoBase& target, GoBase& attacker, bool forced, HitResult& result);
// A player-side attack against one actor: combat_attack_reaches, then combat_hit_enemy.
bool combat_try_hit_enemy(GoActor& target, GoBase& attacker);
// Sets the hit-landed event bit on the actor behind the attacker: an actor itself, a sword trail's
// owner while it lives, a particle's effect's owner while it is a live actor; nothing for others.
void combat_mark_hit_landed(GoBase& attacker);
// The last step of a resolution that took a hit: an attack that ends on a hit is over, and an
// effect particle runs its impact (combat_particle_impact).
void combat_finish_hit(GoBase& attacker);
// An attacking effect particle runs its impact; one that the impact ends attacks no more.
// Any other attacker: nothing.
void combat_particle_impact(GoBase& attacker);

// ---- The enemy hit (combat_hit_enemy.cpp) ---------------------------------------------------------
// A melee hit landed: the boost gauge gains 300 while the hero swings (neither standing nor casting).
void combat_boost_for_swing();
// Five puffs on the target's surface toward the angle, in the colour.
void combat_hit_spark(const GoBase& target, float angle, D3DCOLOR colour);
// The text 0.75 above the object, in 0xFFAA00 at size 0.75.
void combat_popup_text(const GoBase& object, const char* text);

// ---- Damage and rewards (combat_damage.cpp) -------------------------------------------------------
// Experience v of an enemy of `enemy_level` for a player of `player_level`: divided per level below
// the player by the difficulty's base, multiplied per level above (at most three) by the bonus
// base of the game information. A factor that is not finite leaves v.
float combat_level_factor(float experience, std::int32_t player_level, std::int32_t enemy_level);

// ---- Respawn (actor_respawn.cpp) -----------------------------------------------------------------
// The rotation part of the actor's rotation matrix turned to the heading, from the 256-step
// cosine table; its translation row (the velocity) stays.
void actor_set_yaw_matrix(GoActor& actor, float angle);

// ---- Ailment and power-up auras (actor_auras.cpp) -------------------------------------------------
// One aura of a set by its slot (0-3: bits 0x01, 0x08, 0x10, 0x20) on the hero: starting makes it
// unless it runs or the slot has no aura, stopping asks its effect to stop and empties the slot.
// Nothing without a player.
enum PlayerAuraSet : std::uint8_t { PLAYER_AURAS_AILMENT, PLAYER_AURAS_POWERUP };
void player_aura_start(PlayerAuraSet set, int slot);
void player_aura_stop(PlayerAuraSet set, int slot);

// ---- The hero's control words, ailments and power-ups (player_status.cpp) -------------------------
// The hero fights without its powers: GF_POWERLESS set or no weapon worn.
bool player_powerless();
// Inflicts the ailment bits on the hero, less those its equipment prevents: each restarts its
// timer, and a bit not yet set whose aura is not running starts its aura and sound. Nothing while
// the hero stands on a save point or without a hero.
void player_apply_ailments(std::uint32_t bits);
// The hero's ailments for one control step outside events: equipment that cures or curses, the
// timers with poison's bite, the burning floor; a change of HP brings the status and gauges up to
// date, and a hero left below 1 HP that no revive saves falls (action 5).
void player_status_update();
// With the revive accessory worn the hero comes back at full HP: the accessory is used up (its
// slots emptied, one fewer in stock). True when it did.
bool player_auto_revive();
// Fills the boost gauge toward PLAYER_BOOST_FULL; reaching it flashes the hero and sounds. Nothing
// in the powerless mode, during events, while boosting, without a hero or once full.
void player_boost_gauge_add(float amount);

// ---- The hero's gauges (player_gauges.cpp) ---------------------------------------------------------
// An effect attached to the hero at the offset, a white flash and the chime: a gauge reached a mark.
void player_announce(GoActor& hero, std::int32_t effect, const D3DXVECTOR3& offset);
// One control step of the hero's gauges outside events: the boost income, MP after the trail, the
// HP accessory and the powerless heal, the combo timer and the clear bonus; the reverb of where the
// hero is, in events too.
void player_gauges_step(GoActor& hero);

// ---- The cast table (cast_traits.cpp) -------------------------------------------------------------
// What the first tick of a defeat does beyond the plain defeat.
enum CastDefeatStyle : std::uint8_t {
    CAST_DEFEAT_PLAIN,
    CAST_DEFEAT_GROUP_GAUGE, // the gauge shows the whole group's hit points
    CAST_DEFEAT_STAYS,       // stands at 1 HP in its defeat action, the battle over
    CAST_DEFEAT_STAYS_LIT,   // the same, fully opaque, in its heavy hurt action
    CAST_DEFEAT_ENDS_BATTLE,
    CAST_DEFEAT_GAUGE_ONLY, // shows its gauge and lets it go
    CAST_DEFEAT_LINKED,     // falls only while its linked object lives
};
enum CastBlood : std::uint8_t {
    CAST_BLOOD_PLAIN,
    CAST_BLOOD_PALE,
    CAST_BLOOD_NO_DECALS_BELOW_2, // no marks on the ground below bloody level 2
};
// The achievement a defeat counts.
enum CastKillCount : std::uint8_t {
    CAST_COUNT_SHOWOFF,
    CAST_COUNT_EXTERMINATOR,
    CAST_COUNT_SHOWOFF_AND_MAIDS,
};

// The casts that combat and the defeat treat apart, one row per range of casts; a column left out
// of a row reads as every other cast has it.
struct CastTraits {
    std::int32_t first_cast = 0;
    std::int32_t last_cast = -1;
    float guard_degrees[3] = {150.0f, 150.0f, 150.0f}; // of the guard arc, by scene_difficulty_index ()
    bool guard_always = false;                         // the guard also stops heavy attacks
    bool sealed = false;                               // no damage while GF_SEALED_FOES_OPEN is 0
    bool pays_gold = true;
    bool gives_exp = true;
    bool needs_ring = false; // rewards, drops and the kill count wait on PLAYER_EQUIP_REWARDS_RING
    bool drops = true;
    bool companion = false; // goes down to the game over
    CastDefeatStyle defeat_style = CAST_DEFEAT_PLAIN;
    CastBlood blood = CAST_BLOOD_PLAIN;
    CastKillCount kill_count = CAST_COUNT_SHOWOFF;
};
// The row whose range holds the cast, else the default row.
const CastTraits& cast_traits(std::int32_t cast);
