// The enemy test bench: a small arena of the kinds' obstacles, enemies made by cast as the game
// makes them at run time, a hero whose pose the test writes (or the real control), the camera
// placed by hand, arranged random draws and observers of what the enemies did. Every enemy kind's
// tests run on it.
#pragma once

#include "doubles/enemy_kinds_scope.h"
#include "doubles/physics_world.h"
#include "gfx/go_particle.h"
#include "object/enemy/enemy.h"
#include "object/xx/go_xx.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

class GoXx;
struct ShotParams;

// The arena's map mesh, sets A and C: a floor at y 0 over x and z in -20..20, nothing beyond its
// edge at x = 20.
constexpr float ENEMY_ARENA_HALF = 20.0f;
// A step 0.5 high, 2 x 2, round (6, 0, 0).
inline const D3DXVECTOR3 ENEMY_ARENA_STEP{6.0f, 0.0f, 0.0f};
constexpr float ENEMY_ARENA_STEP_HEIGHT = 0.5f;
// A block 1.0 high, 2 x 2, round (-6, 0, 0).
inline const D3DXVECTOR3 ENEMY_ARENA_BLOCK{-6.0f, 0.0f, 0.0f};
constexpr float ENEMY_ARENA_BLOCK_HEIGHT = 1.0f;
constexpr float ENEMY_ARENA_OBSTACLE_HALF = 1.0f;
// A wall 3 high along z = -8 from x -4 to 4, both faces solid.
constexpr float ENEMY_ARENA_WALL_Z = -8.0f;
constexpr float ENEMY_ARENA_WALL_HALF = 4.0f;
constexpr float ENEMY_ARENA_WALL_HEIGHT = 3.0f;
// A ceiling: a slab facing down at y 4.0 over x -4..4, z 12..18.
constexpr float ENEMY_ARENA_CEILING = 4.0f;
constexpr float ENEMY_ARENA_CEILING_HALF_X = 4.0f;
constexpr float ENEMY_ARENA_CEILING_Z[2] = {12.0f, 18.0f};
// A far floor at y 0 over x 22.5..30, z -5..5, beyond a gap of 2.5 past the floor's edge.
constexpr float ENEMY_ARENA_FAR_FLOOR = 22.5f;
constexpr float ENEMY_ARENA_FAR_FLOOR_END = 30.0f;
constexpr float ENEMY_ARENA_FAR_FLOOR_HALF_Z = 5.0f;
// A ledge: a box 2.5 high, 4 x 4 round (-12, 0, 10).
inline const D3DXVECTOR3 ENEMY_ARENA_LEDGE{-12.0f, 0.0f, 10.0f};
constexpr float ENEMY_ARENA_LEDGE_HEIGHT = 2.5f;
constexpr float ENEMY_ARENA_LEDGE_HALF = 2.0f;
// A tall wall 6 high along x = -16 from z -4 to 4, both faces solid: the 3-high wall and the ledge
// are low enough to climb, this one is not.
constexpr float ENEMY_ARENA_TALL_WALL_X = -16.0f;
constexpr float ENEMY_ARENA_TALL_WALL_HALF = 4.0f;
constexpr float ENEMY_ARENA_TALL_WALL_HEIGHT = 6.0f;
// A steep face rising 4.0 over 0.8 along x (normal y about 0.2), 8 long in z, round (12, 0, -12).
inline const D3DXVECTOR3 ENEMY_ARENA_STEEP{12.0f, 0.0f, -12.0f};
constexpr float ENEMY_ARENA_STEEP_HEIGHT = 4.0f;
constexpr float ENEMY_ARENA_STEEP_RUN = 0.8f;
constexpr float ENEMY_ARENA_STEEP_HALF_Z = 4.0f;
// Two floor strips at y 0 beyond the floor's edge, x 20..36 and z 6..12 and -12..-6, so that the
// posted guards' far posts stand on a floor while the gap and the far floor at |z| < 5 stay.
struct EnemyArenaStrip {
    float x0, x1, z0, z1;
};
constexpr EnemyArenaStrip ENEMY_ARENA_POST_FLOORS[] = {{20.0f, 36.0f, 6.0f, 12.0f},
                                                       {20.0f, 36.0f, -12.0f, -6.0f}};
// An east floor at y 0 over x 30..62, z -12..12, joining the far floor's east end, so that fights
// set at their own coordinates stand on ground.
constexpr EnemyArenaStrip ENEMY_ARENA_EAST_FLOOR = {30.0f, 62.0f, -12.0f, 12.0f};
// A north floor at y 0 over x -12..12, z 54..82, beyond the floor's edge: the mirror sorcerer's ring
// round (0, 0, 68) stands on it.
constexpr EnemyArenaStrip ENEMY_ARENA_NORTH_FLOOR = {-12.0f, 12.0f, 54.0f, 82.0f};
// The east floor carried on to z 14, past the first duel arena's wall at z 13.062.
constexpr EnemyArenaStrip ENEMY_ARENA_EAST_STRIP = {30.0f, 62.0f, 12.0f, 14.0f};
// A court floor at y 0 over x -20..20, z 20..36, joining the floor's north edge: the second duel
// arena, whose walls stand at z 16.225 and 33.775.
constexpr EnemyArenaStrip ENEMY_ARENA_COURT_FLOOR = {-20.0f, 20.0f, 20.0f, 36.0f};
// The lane: two wings at y 0 beyond the floor's east and west edges, z -16..-6, which with the
// floor run from x -24 to 24 (the champion's runners start at 23.5, its flight turns at 22.5).
constexpr EnemyArenaStrip ENEMY_ARENA_LANE[] = {{20.0f, 24.0f, -16.0f, -6.0f},
                                                {-24.0f, -20.0f, -16.0f, -6.0f}};
// A high roof: a slab facing down at y 12.0 over x -20..-8, z -20..-8, above every other probe the
// kinds make.
constexpr float ENEMY_ARENA_ROOF = 12.0f;
constexpr EnemyArenaStrip ENEMY_ARENA_ROOF_AREA = {-20.0f, -8.0f, -20.0f, -8.0f};

// The burrower's pit: a floor at y -3.6 over x -48..-24, z -32..-8 (sets A and C), clear of every
// other floor, with the breach plane (set B) 0.5 below it over the same square, deeper than a body
// standing on the floor wades.
constexpr EnemyArenaStrip ENEMY_ARENA_PIT = {-48.0f, -24.0f, -32.0f, -8.0f};
constexpr float ENEMY_ARENA_PIT_FLOOR = -3.6f;
constexpr float ENEMY_ARENA_PIT_BREACH = ENEMY_ARENA_PIT_FLOOR - 0.5f;
// The hover heights of the burrower's rows (kinds 64, 65 and 66), so that all three are set up
// flying.
constexpr float ENEMY_WORLD_BURROWER_HOVER[] = {4.0f, 1.0f, 1.0f};

// The bench's script set: walk and run (1), stand (0; all three of move scale 1.0), jump (2, marks 2 and 3),
// hurt (5), defeat (9), attacks 7 and 8 (3: a wind-up of 6 ticks, a push of 0.05 and the bench's attack, mark
// 1, 24 ticks), the surprise 315 (4); priorities in brackets.
constexpr std::int32_t ENEMY_WORLD_SCRIPT_SET = 40;
constexpr std::int32_t ENEMY_WORLD_HERO_SCRIPT_SET = 41;
constexpr std::int32_t ENEMY_WORLD_ATTACK_TICKS = 24;
constexpr std::int32_t ENEMY_WORLD_ATTACK_WIND_UP = 6;
constexpr std::int32_t ENEMY_WORLD_ATTACK_HOLD = 20; // of the attack's hit-once entry
constexpr float ENEMY_WORLD_HP = 100.0f;
constexpr float ENEMY_WORLD_ATTACK = 20.0f;
constexpr float ENEMY_WORLD_HERO_HP = 500.0f;
// The level curve of the enemies' hit points, at level 1 and at the last level.
constexpr float ENEMY_WORLD_CURVE_HP[2] = {100.0f, 2000.0f};
// The sounds the kinds play.
constexpr std::int32_t ENEMY_WORLD_SOUNDS[] = {72,  109, 110, 116, 125, 145, 221, 231, 232, 245,
                                               248, 249, 264, 267, 277, 279, 282, 288, 291, 333,
                                               337, 339, 344, 362, 377, 396, 397, 402};

// The script set's text with a later kind's actions appended (assembler text); a base action the
// extra text defines (an `action N` line) is left out, so a kind may redefine it.
std::string enemy_world_script(const std::string& extra = {});
// The cast of a kind: kind + 11 for 3-72, kind + 93 for 73-83, 123 for 84.
std::int32_t enemy_world_cast(std::int32_t kind);
// The game's kind rows, for a test to change and lend the update through EnemyKindsScope.
std::array<EnemyKind, ACTOR_KIND_COUNT> enemy_world_game_rows();
// The kind whose think a test takes away from its lent rows, for an enemy without one (the people's
// road).
inline constexpr std::int32_t ENEMY_WORLD_THINKLESS_KIND = 4;
// Sets the cast's record up as add_enemy sets up its own (behaviour kind, spawn type, the bench's
// script set, hit points) without making an actor, so that an actor of another cast made at run
// time (a child, a hatchling, a transformed actor) lives and thinks on the bench.
void enemy_world_record(std::int32_t cast, std::int32_t kind, std::int32_t spawn_type = ACTOR_SPAWN_ENEMY);

// The duellists' actions: the leap (crouched, the take-off mark for two ticks, then the landing
// mark) and the hop back.
inline constexpr const char* ENEMY_WORLD_DUEL_SCRIPT =
    "action 3 2\ncall FUNCID_MARK 0\ncall FUNCID_WAIT 6\ncall FUNCID_MARK 1\ncall FUNCID_WAIT 2\n"
    "call FUNCID_MARK 2\ncall FUNCID_WAIT 30\n"
    "action 300 3\ncall FUNCID_WAIT 20\n";

// A draw arranged for a case: its value modulo the span lies in [low, high).
struct EnemyWorldDraw {
    std::int32_t span, low, high;
};

// A live shot and its record.
struct EnemyWorldShot {
    GoXx* object;
    ShotParams* params;
};

// The play state's screen shake.
struct EnemyWorldShake {
    std::int32_t ticks;
    float amplitude[3];
};

// The HUD's enemy gauge: whose HP it shows, the value it moves to and its maximum.
struct EnemyWorldGauge {
    std::uint32_t owner;
    float target;
    float max;
};

// The script-forced camera region (CAMERA_FORCE_NONE when none) and its blend rate.
struct EnemyWorldForcedCamera {
    std::int32_t index;
    float rate;
};

// The play state's zoom blur: its strength and the rate it changes by each tick.
struct EnemyWorldZoomBlur {
    float alpha;
    float rate;
};

// A live event task and the point it was given.
struct EnemyWorldTask {
    GoXx* object;
    D3DXVECTOR3 point;
};

// A live point light, where it stands and its record.
struct EnemyWorldLight {
    GoXx* object;
    D3DXVECTOR3 position;
    LightParams params;
};

// A live item drop: what it gives and where it is.
struct EnemyWorldDrop {
    std::int32_t item;
    D3DXVECTOR3 position;
};

// What the scripted hero is at a step: where it stands and moves, and optionally its action, HP,
// vertical speed and script move scale. On the ground its ground height is its feet's y.
struct HeroPose {
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f}; // of its feet
    D3DXVECTOR3 velocity{0.0f, 0.0f, 0.0f}; // x and z
    bool on_ground = true;
    float facing = 0.0f; // also the attack facing
    std::optional<std::int32_t> action{};
    std::optional<float> hp{};
    std::optional<float> vertical_speed{};
    std::optional<float> move_scale{};
};

// The hero of the bench: in pose mode each step writes the pose and on whole ticks ages its
// hit-once list and invulnerability; live, it runs the real hero update. Of the size of an actor,
// it keeps its script in the bench.
class ScriptedHero : public GoActor {
public:
    void Update() override;
};
static_assert(sizeof(ScriptedHero) == sizeof(GoActor));

class EnemyWorldTest : public ScriptWorldTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // ---- The arena -------------------------------------------------------------------------------
    // An exit's entry region over the box (centre and half sizes), loaded as the scene loads exits.
    void place_exit(const D3DXVECTOR3& centre, const D3DXVECTOR3& half);

    // ---- Enemies ---------------------------------------------------------------------------------
    // The enemies' script set with the extra actions (enemy_world_script) in place of the bench's;
    // before the first enemy is made.
    void use_script(const std::string& extra);
    // Every kind's own actions as the demo writes them (enemy_world_script over the bench's
    // images), mounted at the kind's demo set number, and every kind's cast record set up by
    // enemy_world_record with that set, so that each think meets the marks, frames and action
    // lengths it is written for, and so do the casts it makes at run time; a kind the demo has no
    // row for keeps the bench's set. Before the first enemy is made.
    void use_demo_scripts();
    // The enemy-table row whose movement block the kind copies.
    static EnemyInfo& enemy_row(std::int32_t kind);
    // An actor of the cast and kind made at run time at the point, facing the compass angle, its
    // record set up as enemy_world_record sets it up, its HP and attack the bench's.
    static GoActor& add_actor(std::int32_t cast, std::int32_t kind, const D3DXVECTOR3& at,
                              std::int32_t compass = 90, std::int32_t spawn_type = ACTOR_SPAWN_ENEMY,
                              std::int32_t level = 1);
    // An enemy of the kind's cast made at run time (add_actor); a cast of the people's range (the
    // sentinel's) with spawn type 0, as the game's record has it.
    static GoActor& add_enemy(std::int32_t kind, const D3DXVECTOR3& at, std::int32_t compass = 90,
                              std::int32_t level = 1);
    // The enemy made and started: its first think ran (state 1), then the hero seen (state 2).
    GoActor& alert_enemy(std::int32_t kind, const D3DXVECTOR3& at, std::int32_t compass = 90);
    // An alert enemy of the kind on the ground at the point, started by its first thinks, facing
    // the angle; the hero stands far away, walking (no cast to answer), and a walk runs on (so
    // that the walk choice draws nothing): the case sets the target vector itself.
    GoActor& fighter(std::int32_t kind, const D3DXVECTOR3& at = {0.0f, 0.0f, 10.0f}, float facing = 0.0f);
    // The same for a kind that flies from its set-up.
    GoActor& flyer(std::int32_t kind, const D3DXVECTOR3& at = {0.0f, 0.0f, 10.0f}, float facing = 0.0f);
    // The target straight along +x at the distance, the enemy facing `offset` off it.
    static void target_at(GoActor& enemy, float distance, float offset = 0.0f);
    // The target along the enemy's facing + `offset` at the flat distance, `rise` up.
    static void target_ahead(GoActor& enemy, float distance, float offset = 0.0f, float rise = 0.0f);
    // The kind's think by itself.
    static void think(GoActor& enemy);

    // ---- The hero --------------------------------------------------------------------------------
    ScriptedHero& hero() { return *m_hero; }
    void hero_pose(const HeroPose& pose);
    void hero_path(std::function<HeroPose(std::int32_t tick)> path);
    // The real hero update from now on.
    void hero_live();
    // A companion of the slot's cast (ACTOR_ALLY_CASTS) made at run time at the point,
    // so that it takes its slot of g_ally_actors.
    static GoActor& add_companion(std::int32_t slot, const D3DXVECTOR3& at);
    float hero_hp() const;
    // The rewards ring on the hero or off it (the equipment's bit; the fixture resets the play
    // state).
    static void wear_ring(bool worn);
    std::int32_t hero_hurt_timer() const;

    // ---- Draws, camera and time ------------------------------------------------------------------
    // Re-seeds the generator and skips the first k draws for the first k in 0-1023 whose next
    // `count` values (draw >> 17) satisfy `wanted`; fails the test when no k does.
    static void rand_arrange(const std::function<bool(std::span<const std::int32_t>)>& wanted, int count);
    // rand_arrange for the next draws, in order.
    static void arrange_draws(const std::vector<EnemyWorldDraw>& draws);
    static void view_from(const D3DXVECTOR3& eye, const D3DXVECTOR3& target);
    // Whole ticks as the frame runs them, each drawn.
    void run(int ticks = 1);
    // Whole ticks while `going` holds before each, at most `most`; the ticks run.
    int run_while(const std::function<bool()>& going, int most);
    // One fractional step of the length, not drawn.
    void run_fraction(float length);
    // For rand_arrange: the first draw's value satisfies the test.
    static std::function<bool(std::span<const std::int32_t>)> first_value(bool (*test)(std::int32_t));

    // ---- Observers -------------------------------------------------------------------------------
    static D3DXVECTOR3 position(const GoActor& actor) { return actor_position(actor); }
    static std::int32_t action(const GoActor& actor) { return actor.script.current_action; }
    // The sound ids posted since the last call, in order.
    std::vector<std::int32_t> take_sounds();
    // The live shots (subtype 17), oldest first.
    static std::vector<EnemyWorldShot> shots();
    // The live effects of the id, oldest first.
    static std::vector<GoEffect*> effects_of(std::int32_t id);
    // The heading of an effect's yaw and its uniform scale.
    static float yaw_of(const GoEffect& effect);
    static float scale_of(const GoEffect& effect);
    // The live eggs of the layers (effect 195), oldest first.
    static std::vector<GoEffect*> eggs() { return effects_of(195); }
    static EnemyWorldShake shake();
    static EnemyWorldGauge gauge();
    static EnemyWorldForcedCamera forced_camera();
    static EnemyWorldZoomBlur zoom_blur();
    // The live event tasks of the sub-kind, oldest first.
    static std::vector<EnemyWorldTask> tasks(std::int32_t sub_kind);
    // The live point lights, oldest first.
    static std::vector<EnemyWorldLight> lights();
    // The live actors of the cast in pool order.
    static std::vector<GoActor*> actors_of_cast(std::int32_t cast);
    // The live item drops, oldest first.
    static std::vector<EnemyWorldDrop> drops();
    // The live ground decals (blood and slime pools).
    static std::int32_t decals();

    // The sound plays as the bench's one tone, so that take_sounds hears it.
    static void add_sound(std::int32_t id);

    // ---- Props -----------------------------------------------------------------------------------
    // Inert actors (kind 2) out of the way until the pool counts `count` live actors.
    static void fill_actors(std::int32_t count);
    // Every actor but the hero removed and swept, so that a table's next case starts afresh.
    void clear_actors();
    // The same with every multi-purpose object (shots, item drops) removed too.
    void clear_actors_and_objects();
    // An effect of one particle living 1000 ticks at the id, so that a shot whose body it is
    // flies on.
    static void lasting_effect(std::int32_t id);
    // A live particle of the effect at the point, past its first tick, attacking for the hero's
    // side unless `attacks` is false: effect 20 is a homing bolt.
    static GoParticle& add_bolt(const D3DXVECTOR3& at, std::int32_t effect = 20, bool attacks = true);

private:
    // An enemy of the kind made, started and alerted, the far hero walking and a run going on.
    GoActor& alerted(std::int32_t kind, const D3DXVECTOR3& at, float facing);

    ScriptedHero* m_hero = nullptr;
    std::uint8_t m_saved_play_effect = 0;
    std::size_t m_sounds_seen = 0;
};
