// The two gap jumpers, kinds 9 and 56, on one table over both: their jump decision (across the gap
// to the far floor, up to the hero on the ledge, away from the hero's bolts within the kind's reach,
// up a step; never in the air, where a stop becomes a run, nor surprised) and their leap across the
// gap in the world.
#include "doubles/enemy_world.h"

#include "object/enemy/enemy_local.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

namespace {

// A facing of pi/2 turns the jumper toward +z, which is where the ledge lies from k_below_ledge.
constexpr float k_north = std::numbers::pi_v<float> / 2.0f;
// This is the default hero action, so no case sees a cast to dodge unless it sets one.
constexpr std::int32_t k_hero_busy = ACTOR_ACTION_HEAVY_HURT; // neither an attack, a cast nor open

const D3DXVECTOR3 k_edge{19.3f, 0.0f, 0.0f}; // 0.7 before the floor's edge, the far floor ahead
// The same x as k_edge but 10 along z, so the far floor is no longer straight ahead.
const D3DXVECTOR3 k_edge_aside{19.3f, 0.0f, 10.0f};
const D3DXVECTOR3 k_edge_off{19.3f, 0.0f, -5.5f}; // neither the far floor nor a strip ahead
// Placed 3 short of the ledge's near side along z, so a jumper facing k_north has the ledge
// straight ahead.
const D3DXVECTOR3 k_below_ledge{ENEMY_ARENA_LEDGE.x, 0.0f,
                                ENEMY_ARENA_LEDGE.z - ENEMY_ARENA_LEDGE_HALF - 3.0f};
// This spot is away from the edge, the ledge and the step, so only the hero's action and the rise
// can prompt a jump here.
const D3DXVECTOR3 k_open{0.0f, 0.0f, 10.0f};
// Placed 1.5 short of the step along x, so at the default facing of 0 the step is ahead.
const D3DXVECTOR3 k_before_step{ENEMY_ARENA_STEP.x - 1.5f, 0.0f, 0.0f};
// A rise equal to the ledge height puts the target level with the ledge's top.
constexpr float k_up = ENEMY_ARENA_LEDGE_HEIGHT;

// The defaults describe a grounded, alert jumper on open floor facing +x, with a busy hero level
// ahead; with these defaults it is expected not to jump.
struct JumpCase {
    std::int32_t kind;
    const char* name;
    D3DXVECTOR3 at = k_open;
    float facing = 0.0f;
    bool ledges_seen = false; // kind 56's cast ignores them as set up
    float distance = 0.0f;    // of the target, straight ahead
    float rise = 0.0f;
    std::int32_t hero_action = k_hero_busy;
    bool hero_on_ground = true;
    // An airborne case lifts the jumper off the ground and gives it a stop-turn command, to check
    // that the think turns the stop into a run.
    bool airborne = false;
    std::int32_t state = ACTOR_AI_ALERT;
    bool jumps = false;
};

// The cast rows bracket each kind's reach: kind 9 jumps at 6.9 but not at 7.1, and kind 56 jumps
// at 10.9 but not at 11.1. Idle still jumps for both kinds, while surprised never does.
const JumpCase k_jump_cases[] = {
    {.kind = 9, .name = "at the edge facing the far floor", .at = k_edge, .distance = 6.0f, .jumps = true},
    {.kind = 9, .name = "at the edge beside the far floor", .at = k_edge_aside, .distance = 6.0f},
    {.kind = 9, .name = "at the edge, the target below", .at = k_edge, .distance = 6.0f, .rise = -1.0f},
    {.kind = 9,
     .name = "before the ledge, the hero on it",
     .at = k_below_ledge,
     .facing = k_north,
     .distance = 5.0f,
     .rise = k_up,
     .jumps = true},
    {.kind = 9, .name = "the hero as high over open floor", .distance = 5.0f, .rise = k_up},
    {.kind = 9,
     .name = "a bolt cast at 6.9",
     .distance = 6.9f,
     .hero_action = PLAYER_ACTION_CAST_0,
     .jumps = true},
    {.kind = 9,
     .name = "a charged bolt cast at 6.9",
     .distance = 6.9f,
     .hero_action = PLAYER_ACTION_CHARGED_CAST_0,
     .jumps = true},
    {.kind = 9, .name = "a bolt cast at 7.1", .distance = 7.1f, .hero_action = PLAYER_ACTION_CAST_0},
    {.kind = 9,
     .name = "a bolt cast at it idle",
     .distance = 6.9f,
     .hero_action = PLAYER_ACTION_CAST_0,
     .state = ACTOR_AI_IDLE,
     .jumps = true},
    {.kind = 9, .name = "facing the step", .at = k_before_step, .distance = 8.0f, .jumps = true},
    {.kind = 9,
     .name = "in the air",
     .distance = 6.9f,
     .hero_action = PLAYER_ACTION_CAST_0,
     .airborne = true},
    {.kind = 9,
     .name = "surprised",
     .distance = 6.9f,
     .hero_action = PLAYER_ACTION_CAST_0,
     .state = ACTOR_AI_SURPRISED},

    {.kind = 56,
     .name = "at the edge facing the far floor",
     .at = k_edge,
     .ledges_seen = true,
     .distance = 9.0f,
     .jumps = true},
    {.kind = 56, .name = "at the edge, ledges ignored as set up", .at = k_edge, .distance = 9.0f},
    {.kind = 56,
     .name = "at the edge, the target 0.6 below",
     .at = k_edge,
     .ledges_seen = true,
     .distance = 9.0f,
     .rise = -0.6f},
    {.kind = 56,
     .name = "at the edge, the target 0.4 below",
     .at = k_edge,
     .ledges_seen = true,
     .distance = 9.0f,
     .rise = -0.4f,
     .jumps = true},
    {.kind = 56,
     .name = "at the edge, too wide a gap",
     .at = k_edge_off,
     .ledges_seen = true,
     .distance = 9.0f},
    {.kind = 56,
     .name = "at the edge facing the far floor, idle",
     .at = k_edge,
     .ledges_seen = true,
     .distance = 9.0f,
     .state = ACTOR_AI_IDLE},
    {.kind = 56,
     .name = "before the ledge, the hero on it",
     .at = k_below_ledge,
     .facing = k_north,
     .distance = 5.0f,
     .rise = k_up,
     .jumps = true},
    {.kind = 56,
     .name = "before the ledge, the hero in the air",
     .at = k_below_ledge,
     .facing = k_north,
     .distance = 5.0f,
     .rise = k_up,
     .hero_on_ground = false},
    {.kind = 56,
     .name = "the hero as high over open floor",
     .ledges_seen = true,
     .distance = 5.0f,
     .rise = k_up},
    {.kind = 56,
     .name = "a bolt cast at 10.9",
     .distance = 10.9f,
     .hero_action = PLAYER_ACTION_CAST_0,
     .jumps = true},
    {.kind = 56,
     .name = "a charged bolt cast at 10.9",
     .distance = 10.9f,
     .hero_action = PLAYER_ACTION_CHARGED_CAST_0,
     .jumps = true},
    {.kind = 56, .name = "a bolt cast at 11.1", .distance = 11.1f, .hero_action = PLAYER_ACTION_CAST_0},
    {.kind = 56,
     .name = "a bolt cast at it idle",
     .distance = 10.9f,
     .hero_action = PLAYER_ACTION_CAST_0,
     .state = ACTOR_AI_IDLE,
     .jumps = true},
    {.kind = 56,
     .name = "a bolt cast at it surprised",
     .distance = 10.9f,
     .hero_action = PLAYER_ACTION_CAST_0,
     .state = ACTOR_AI_SURPRISED},
    {.kind = 56, .name = "facing the step", .at = k_before_step, .distance = 9.0f, .jumps = true},
    {.kind = 56,
     .name = "in the air",
     .distance = 10.9f,
     .hero_action = PLAYER_ACTION_CAST_0,
     .airborne = true},
};

using EnemyJumperTest = EnemyWorldTest;

// Each case gets a fresh fighter and hero state set directly. One think then runs, and the test
// checks only whether the action became a jump.
TEST_F(EnemyJumperTest, GapJumpersDecideTheirJumps)
{
    use_script(ENEMY_WORLD_DUEL_SCRIPT);
    for (const JumpCase& c : k_jump_cases) {
        // The trace names the kind and the case, so a failure points to its row.
        SCOPED_TRACE("kind " + std::to_string(c.kind) + ": " + c.name);
        GoActor& jumper = fighter(c.kind, c.at, c.facing);
        // Clearing the flag lets the cast see ledges; kind 56 rows without ledges_seen keep the
        // flag as set up.
        if (c.ledges_seen) jumper.cast_flags &= ~ACTOR_CAST_IGNORES_LEDGES;
        hero().script.current_action = c.hero_action;
        hero().script.move_scale = 1.0f;
        // A hero in the air makes kind 56 refuse the jump up to the ledge.
        hero().on_ground = c.hero_on_ground ? 1 : 0;
        hero().vertical_speed = 0.0f;
        // The target sits at the case's distance straight ahead, raised by the rise. A negative
        // rise puts it below, as in the kind 56 rows at -0.4 and -0.6.
        target_ahead(jumper, c.distance, 0.0f, c.rise);
        jumper.ai.walk_mode = 1;
        jumper.ai.cooldown = 10; // no swing
        jumper.ai.state = c.state;
        if (c.airborne) {
            jumper.on_ground = 0;
            // The stop-turn has a timer of 10, so it is still in force when the think runs and
            // must be replaced by a run.
            enemy_set_move(jumper, ACTOR_CMD_STOP_TURN, 10);
        }
        think(jumper);
        // The bool comparison makes a jump count only when jumps is true, and any other action
        // count only when it is false.
        EXPECT_EQ(action(jumper) == ACTOR_ACTION_JUMP, c.jumps);
        if (c.airborne) {
            EXPECT_EQ(jumper.ai.move_command, ACTOR_CMD_RUN);
        }
        // Clearing the actors keeps each case from seeing the previous case's fighter.
        clear_actors();
    }
}

// In the world: chasing the hero across the gap it jumps at the edge and lands on the far floor.
TEST_F(EnemyJumperTest, GapJumpersLeapTheGapToTheHeroOnTheFarFloor)
{
    // Each row sets the action script, the hero's pose, whether ledges are seen, and a tick budget
    // for reaching the far floor.
    const struct {
        std::int32_t kind;
        const char* script;
        HeroPose hero;
        bool ledges_seen;
        int ticks;
    } cases[] = {
        {.kind = 9,
         .script =
             "action 3 2\ncall FUNCID_MARK 0\ncall FUNCID_WAIT 6\ncall FUNCID_MARK 1\ncall FUNCID_WAIT 2\n"
             "call FUNCID_MARK 2\ncall FUNCID_WAIT 60\n",
         .hero = {.position = {27.0f, 0.0f, 0.0f}},
         .ticks = 400},
        {.kind = 56,
         .script = ENEMY_WORLD_DUEL_SCRIPT,
         .hero = {.position = {29.5f, 0.0f, 0.0f}, .action = k_hero_busy},
         .ledges_seen = true,
         .ticks = 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        use_script(c.script);
        hero_pose(c.hero);
        // Both kinds start at x 16, short of the edge at 19.3, so they must cross the gap to reach
        // a hero standing at 27 or 29.5.
        GoActor& jumper = add_enemy(c.kind, {16.0f, 0.0f, 0.0f}, 90); // facing +x
        run();
        // The flag is cleared only after the first tick has run, and before the enemy is made
        // alert.
        if (c.ledges_seen) jumper.cast_flags &= ~ACTOR_CAST_IGNORES_LEDGES;
        // Alert makes it chase the hero, which leads it to the edge.
        actor_ai_set_alert(jumper);
        bool jumped = false, landed = false;
        // The loop stops as soon as the enemy lands, or when the tick budget runs out.
        for (int tick = 0; tick < c.ticks && !landed; ++tick) {
            run();
            jumped = jumped || action(jumper) == ACTOR_ACTION_JUMP;
            // A y below -1 means it dropped into the gap. The assert ends the case at that tick
            // instead of counting on to the budget.
            ASSERT_GT(position(jumper).y, -1.0f) << "fell into the gap at tick " << tick;
            // Landing needs both ground contact and an x past the far floor's start, so being on
            // the ground before the gap does not count.
            landed = jumper.on_ground && position(jumper).x > ENEMY_ARENA_FAR_FLOOR;
        }
        EXPECT_TRUE(jumped);
        EXPECT_TRUE(landed);
        clear_actors();
    }
}

} // namespace
