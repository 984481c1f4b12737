// The enemy update on the bench: which steps each situation runs (through logging rows), the
// view test that lets idle enemies out of sight rest, the copy of the kinds' movement rows, and the
// helpers the thinks are written with.
#include "doubles/enemy_world.h"

#include "game/g_game_flags.h"
#include "game/g_tick.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/enemy/enemy_local.h"
#include "object/go_script.h"
#include "thrown_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t k_logged_kind = 3;

std::vector<std::string> g_steps; // what the logging row's functions saw, in order

void log_think(GoActor&)
{
    g_steps.push_back("think");
}
void log_before(GoActor&)
{
    g_steps.push_back(g_whole_tick ? "before" : "before fraction");
}
void log_after(GoActor&)
{
    g_steps.push_back(g_whole_tick ? "after" : "after fraction");
}
void log_defeat(GoActor&)
{
    g_steps.push_back("defeat");
}
bool g_gate_says = false;
bool log_gate(const GoActor&)
{
    g_steps.push_back("gate");
    return g_gate_says;
}

using Steps = std::vector<std::string>;

class EnemyUpdateTest : public EnemyWorldTest {
protected:
    void SetUp() override
    {
        EnemyWorldTest::SetUp();
        g_steps.clear();
        g_gate_says = false;
        m_rows = enemy_world_game_rows();
    }

    // Kind 3's row made a logging one: think and hooks note their calls.
    void install_logging(bool with_defeat = false, bool with_gate = false)
    {
        EnemyKind& row = m_rows[k_logged_kind];
        row.think = log_think;
        row.before_steps = log_before;
        row.after_steps = log_after;
        row.defeat = with_defeat ? log_defeat : nullptr;
        row.npc_gate = with_gate ? log_gate : nullptr;
        m_scope.emplace(m_rows);
    }

    std::array<EnemyKind, ACTOR_KIND_COUNT> m_rows{};
    std::optional<EnemyKindsScope> m_scope;
};

// ---- The template ---------------------------------------------------------------------------------

// A whole tick alive runs the think, then the awareness step (its tick counter) and the shared
// steps (the environment's tick counter); a fractional step runs physics alone (the enemy falls);
// the hooks run on both.
TEST_F(EnemyUpdateTest, AWholeTickThinksAndRunsTheSharedStepsAFractionalStepOnlyFalls)
{
    install_logging();
    GoActor& enemy = add_enemy(k_logged_kind, {0.0f, 2.0f, 4.0f});
    enemy.ai.state = ACTOR_AI_ALERT;
    run();
    EXPECT_EQ(g_steps, (Steps{"before", "think", "after"}));
    EXPECT_EQ(enemy.ai.tick_counter, 1);
    EXPECT_EQ(enemy.tick_counter, 1);

    g_steps.clear();
    const float height = position(enemy).y;
    run_fraction(0.5f);
    EXPECT_EQ(g_steps, (Steps{"before fraction", "after fraction"}));
    EXPECT_EQ(enemy.ai.tick_counter, 1);
    EXPECT_EQ(enemy.tick_counter, 1);
    EXPECT_LT(position(enemy).y, height);
}

// Under an event lock of mode 1 an enemy in the air stays there, thinks not, is still drawn and as
// the camera's focus still drives the camera.
TEST_F(EnemyUpdateTest, WhileTheAiIsPausedAnEnemyHangsStillYetIsDrawn)
{
    install_logging();
    GoActor& enemy = add_enemy(k_logged_kind, {0.0f, 2.0f, 4.0f});
    const float height = position(enemy).y;
    g_event_lock_count[EVENT_LOCK_EVENT_NO_AI] = 1;
    for (int tick = 0; tick < 30; ++tick) {
        enemy.out_of_view = 7; // the draw step writes 0 or 1
        run();
        ASSERT_NE(enemy.out_of_view, 7) << tick;
    }
    g_event_lock_count[EVENT_LOCK_EVENT_NO_AI] = 0;
    EXPECT_TRUE(g_steps.empty());
    EXPECT_EQ(position(enemy).y, height);
    EXPECT_EQ(enemy.ai.tick_counter, 0);
}

// With the AI frozen, alert or not, the passive road runs; an attack armed before still lands.
TEST_F(EnemyUpdateTest, FrozenAiRunsThePassiveRoadAndAnArmedAttackStillHurts)
{
    install_logging();
    for (const std::int32_t state : {1, 2}) {
        SCOPED_TRACE(state);
        g_steps.clear();
        const float hp = hero_hp();
        hero().invulnerability_ticks = 0;
        GoActor& enemy = add_enemy(k_logged_kind, {0.75f, 0.0f, 0.0f}, 270);
        run();
        enemy.ai.state = state;
        enemy.facing = enemy.attack_facing = std::numbers::pi_v<float>;
        actor_start_attack(enemy, 1, 20.0f, 0.0f, 1.0f, 0.6f, 0.4f, COMBAT_ORBIT_RADIUS, 0.0f);
        const std::int32_t awareness_ticks = enemy.ai.tick_counter;
        g_steps.clear();
        play_flag(GF_AI_FROZEN) = 1;
        run();
        play_flag(GF_AI_FROZEN) = 0;
        EXPECT_EQ(g_steps, (Steps{"before", "after"}));
        EXPECT_EQ(enemy.ai.tick_counter, awareness_ticks);
        EXPECT_LT(hero_hp(), hp) << "the armed attack landed";
        go_kill(enemy);
        obj_sweep_dead();
    }
}

// A defeated enemy runs its row's defeat, or the shared one, and still falls.
TEST_F(EnemyUpdateTest, ADefeatedEnemyRunsTheDefeatAndStillFalls)
{
    install_logging(true);
    GoActor& hooked = add_enemy(k_logged_kind, {0.0f, 2.0f, 4.0f});
    hooked.status.hp = 0.0f;
    const float height = position(hooked).y;
    run(3);
    EXPECT_EQ(g_steps,
              (Steps{"before", "defeat", "after", "before", "defeat", "after", "before", "defeat", "after"}));
    EXPECT_LT(position(hooked).y, height);

    m_scope.reset();
    GoActor& plain = add_enemy(k_logged_kind, {3.0f, 2.0f, 4.0f});
    plain.status.hp = 0.0f;
    run();
    EXPECT_NE(plain.defeat_counter, 0) << "the shared defeat counts its ticks";
    EXPECT_EQ(plain.ai.state, ACTOR_AI_INIT) << "no think";
}

// A gate saying yes, or a row without a think, gives the people's update alone: no hooks, no think.
TEST_F(EnemyUpdateTest, AGateSayingYesAndARowWithoutAThinkRunThePeoplesUpdate)
{
    install_logging(false, true);
    g_gate_says = true;
    GoActor& gated = add_enemy(k_logged_kind, {0.0f, 0.0f, 4.0f});
    gated.ai.state = ACTOR_AI_ALERT;
    run(3);
    EXPECT_EQ(g_steps, (Steps{"gate", "gate", "gate"}));
    EXPECT_EQ(gated.ai.tick_counter, 0);
    EXPECT_EQ(gated.tick_counter, 3) << "the people's environment step";

    g_gate_says = false;
    g_steps.clear();
    run();
    EXPECT_EQ(g_steps, (Steps{"gate", "before", "think", "after"}));

    m_rows[ENEMY_WORLD_THINKLESS_KIND].think = nullptr;
    GoActor& person_like = add_enemy(ENEMY_WORLD_THINKLESS_KIND, {2.0f, 0.0f, 2.0f});
    run(5);
    EXPECT_EQ(person_like.ai.state, ACTOR_AI_INIT);
    EXPECT_EQ(person_like.tick_counter, 5);
}

// ---- Culling ------------------------------------------------------------------------------------------

// An enemy behind the camera rests in state 0 until the camera turns to it.
TEST_F(EnemyUpdateTest, AnEnemyBehindTheCameraRestsUntilTheCameraTurnsToIt)
{
    install_logging();
    view_from({0.0f, 5.0f, 10.0f}, {0.0f, 0.0f, 20.0f});
    GoActor& enemy = add_enemy(k_logged_kind, {0.0f, 0.0f, -10.0f});
    enemy.out_of_view = 1;
    run(20);
    EXPECT_TRUE(g_steps.empty() || std::ranges::find(g_steps, "think") == g_steps.end());
    EXPECT_EQ(enemy.ai.state, ACTOR_AI_INIT);

    view_from({0.0f, 5.0f, 10.0f}, {0.0f, 0.0f, -10.0f});
    g_steps.clear();
    run();
    EXPECT_NE(std::ranges::find(g_steps, "think"), g_steps.end());
}

// Alert, always active or near the eye: thought for even out of view.
TEST_F(EnemyUpdateTest, AlertAlwaysActiveAndNearTheEyeAreNeverCulled)
{
    install_logging();
    struct Case {
        const char* name;
        D3DXVECTOR3 at;
        std::int32_t state;
        std::uint32_t cast_flags;
    };
    const Case cases[] = {
        {"alert", {0.0f, 0.0f, -10.0f}, 2, 0},
        {"always active", {0.0f, 0.0f, -10.0f}, 1, ACTOR_CAST_ALWAYS_ACTIVE},
        {"within 5 of the eye", {0.0f, 2.0f, 13.0f}, 1, 0},
    };
    view_from({0.0f, 5.0f, 10.0f}, {0.0f, 0.0f, 20.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& enemy = add_enemy(k_logged_kind, c.at);
        run();
        enemy.ai.state = c.state;
        enemy.cast_flags |= c.cast_flags;
        enemy.out_of_view = 1;
        g_steps.clear();
        enemy_update(enemy);
        EXPECT_NE(std::ranges::find(g_steps, "think"), g_steps.end());
        go_kill(enemy);
    }
}

TEST_F(EnemyUpdateTest, TheViewTestTakesTheConeWidenedByTheRadius)
{
    constexpr float h = 0.48871717f;
    const D3DXVECTOR3 eye(1.0f, 2.0f, 3.0f);
    const D3DXVECTOR3 axis(0.3f, 0.4f, 0.5f);
    const auto aside = [&](float angle, float distance) {
        // In the plane of the axis and the vertical; the axis is not vertical.
        D3DXVECTOR3 unit;
        D3DXVec3Normalize(&unit, &axis);
        D3DXVECTOR3 side;
        const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        D3DXVec3Cross(&side, &unit, &up);
        D3DXVec3Normalize(&side, &side);
        return eye + distance * (std::cos(angle) * unit + std::sin(angle) * side);
    };
    struct Case {
        const char* name;
        D3DXVECTOR3 at;
        float radius;
        bool seen;
    };
    const Case cases[] = {
        {"behind, inside the radius", eye - 3.0f * axis, 5.0f, true},
        {"on the axis far away", eye + 731.3f * axis, 0.0f, true},
        {"behind the eye", eye - 50.0f * axis, 1.0f, false},
        {"just inside the cone", aside(h - 0.01f, 40.0f), 0.0f, true},
        {"just outside the cone", aside(h + 0.01f, 40.0f), 0.0f, false},
        {"outside the cone, widened by the radius", aside(h + 0.05f, 40.0f), 4.0f, true},
        {"the eye itself, radius 0", eye, 0.0f, true},
    };
    g_camera_state.eye = eye;
    g_camera_state.target = eye + axis;
    g_camera_state.second_angle = h;
    for (const Case& c : cases)
        EXPECT_EQ(actor_is_in_view(c.at, c.radius), c.seen) << c.name;
    g_camera_state.target = eye;
    EXPECT_TRUE(actor_is_in_view(eye - 50.0f * axis, 0.0f)) << "a camera without a direction sees all";
}

// ---- The rows -------------------------------------------------------------------------------------------

// Each walker copies its own row's movement block (and hover block where its row says so).
TEST_F(EnemyUpdateTest, EachWalkerCopiesItsOwnMovementRow)
{
    const std::int32_t kinds[] = {3, 5, 10, 18, 21};
    for (const std::int32_t kind : kinds) {
        EnemyInfo& row = enemy_row(kind);
        int i = 0;
        row.move = scn_data_map_floats(row.move, [kind, &i](float) {
            return static_cast<float>(kind) * 0.01f + static_cast<float>(i++) * 0.001f;
        });
        row.hover.hover_height = static_cast<float>(kind) * 0.1f;
    }
    for (const std::int32_t kind : kinds) {
        SCOPED_TRACE(kind);
        GoActor& enemy = add_enemy(kind, {0.0f, 0.0f, -12.0f});
        enemy_update(enemy); // the drawn frame's flags of the last run stand
        g_whole_tick = 1;
        enemy.ai.state = ACTOR_AI_INIT;
        enemy_kind(kind).think(enemy);
        EXPECT_FLOAT_EQ(enemy.ai.move_params.turn_rate, static_cast<float>(kind) * 0.01f);
        EXPECT_FLOAT_EQ(enemy.ai.move_params.trim_down, static_cast<float>(kind) * 0.01f + 0.007f);
        EXPECT_FLOAT_EQ(enemy.ai.hover_params.hover_height,
                        kind == 5 ? 0.0f : static_cast<float>(kind) * 0.1f);
        go_kill(enemy);
    }
}

// A row past the loaded table is the table's error at the first think.
TEST_F(EnemyUpdateTest, AMovementRowPastTheTableNamesTheEnemyTable)
{
    m_rows[k_logged_kind].enemy_row = 200;
    m_scope.emplace(m_rows);
    GoActor& enemy = add_enemy(k_logged_kind, {0.0f, 0.0f, 4.0f});
    EXPECT_NE(thrown_text([&] { enemy_ai_start(enemy); }).find("enemyinfo.dat.z"), std::string::npos);
}

// Values that are not finite are copied as 0, and the enemy still walks up to the hero.
TEST_F(EnemyUpdateTest, NonFiniteBlocksReadBackAsZeroAndTheEnemyWalks)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    EnemyInfo& row = enemy_row(3);
    row.move.turn_rate = std::numeric_limits<float>::quiet_NaN();
    row.move.run_speed = inf;
    row.hover.hover_height = -inf;
    row.hover.bob_step_deg = std::numeric_limits<float>::quiet_NaN();
    hero_pose({.position = {0.0f, 0.0f, 0.0f}});
    GoActor& enemy = add_enemy(3, {0.0f, 0.0f, 5.0f}, 180);
    run();
    EXPECT_EQ(enemy.ai.move_params.turn_rate, 0.0f);
    EXPECT_EQ(enemy.ai.move_params.run_speed, 0.0f);
    EXPECT_EQ(enemy.ai.move_params.move_factor, 0.05f);
    EXPECT_EQ(enemy.ai.hover_params.hover_height, 0.0f);
    EXPECT_EQ(enemy.ai.hover_params.bob_step_deg, 0.0f);
    actor_ai_set_alert(enemy);
    enemy_set_move(enemy, 0x20, 40); // walk along its facing, straight at the hero
    run(40);
    const D3DXVECTOR3 at = position(enemy);
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
    EXPECT_LT(at.z, 4.5f);
}

// ---- The helpers --------------------------------------------------------------------------------------

TEST_F(EnemyUpdateTest, TheKeepOutHoldsTheEnemyOutOfTheExits)
{
    place_exit({0.0f, 0.0f, 5.0f}, {2.0f, 2.0f, 2.0f});
    struct Case {
        const char* name;
        D3DXVECTOR3 kept;
        D3DXVECTOR3 moved_to;
        D3DXVECTOR3 placed;
    };
    const Case cases[] = {
        {"outside", {0.0f, 0.5f, 8.0f}, {0.5f, 0.5f, 7.5f}, {0.5f, 0.5f, 7.5f}},
        {"its new x kept", {0.0f, 0.5f, 8.0f}, {1.0f, 0.5f, 6.0f}, {1.0f, 0.5f, 8.0f}},
        {"its new z kept", {3.0f, 0.5f, 5.0f}, {1.0f, 0.5f, 4.0f}, {3.0f, 0.5f, 4.0f}},
        {"back to the kept point", {0.0f, 0.5f, 5.0f}, {1.0f, 0.5f, 5.0f}, {0.0f, 0.5f, 5.0f}},
    };
    GoActor& enemy = add_enemy(5, {0.0f, 0.0f, 10.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enemy.world._41 = c.moved_to.x;
        enemy.world._42 = c.moved_to.y;
        enemy.world._43 = c.moved_to.z;
        D3DXVECTOR3 kept = c.kept;
        enemy_keep_out(enemy, kept);
        EXPECT_EQ(position(enemy), c.placed);
        EXPECT_EQ(kept, c.placed) << "the kept point follows";
    }
}

// Kind 5 keeps the place it started at as its kept point: steered into an exit, it stays out.
TEST_F(EnemyUpdateTest, AWolfSteeredIntoAnExitStaysOut)
{
    place_exit({0.0f, 0.0f, 5.0f}, {2.0f, 2.0f, 2.0f});
    hero_pose({.position = {0.0f, 0.0f, 10.0f}});
    GoActor& enemy = add_enemy(5, {0.0f, 0.0f, 2.0f}, 90);
    run(2);
    actor_ai_set_alert(enemy);
    // The keep-out runs at the think: a tick's run may carry it over the edge, never deeper.
    for (int tick = 0; tick < 60; ++tick) {
        enemy.stun = 0;
        enemy_set_move(enemy, 0x800, 10);
        run();
        ASSERT_LT(position(enemy).z, 3.0f + 0.2f) << tick;
    }
    EXPECT_GT(position(enemy).z, 2.7f) << "it pressed on to the edge";
}

TEST_F(EnemyUpdateTest, AHopLeavesTheGroundAtOnce)
{
    GoActor& enemy = add_enemy(3, {0.0f, 0.0f, 4.0f});
    run(3);
    ASSERT_TRUE(enemy.on_ground);
    const float height = position(enemy).y;
    enemy_hop(enemy, 0.3f);
    EXPECT_FALSE(enemy.on_ground);
    EXPECT_EQ(enemy.vertical_speed, 0.3f);
    EXPECT_FLOAT_EQ(position(enemy).y, height + 0.3f);
    EXPECT_EQ(enemy.script.switches[ANI_SWITCH_JUMPED], 1);
}

// A request refused for its priority (the hurt action plays) still sets the stop and the cooldown.
TEST_F(EnemyUpdateTest, AnAttackStartRefusedByTheScriptStillStopsAndCoolsDown)
{
    GoActor& enemy = add_enemy(3, {0.0f, 0.0f, 4.0f});
    run();
    enemy.script.RequestAction(4, false);
    enemy_start_attack(enemy, 7, 75, 60);
    EXPECT_EQ(action(enemy), 4);
    EXPECT_EQ(enemy.ai.move_command, 1);
    EXPECT_EQ(enemy.ai.command_timer, 75);
    EXPECT_GE(enemy.ai.cooldown, 75);
    EXPECT_LT(enemy.ai.cooldown, 135);
}

TEST_F(EnemyUpdateTest, WithoutATargetTheDistanceIsInfinite)
{
    GoActor& enemy = add_enemy(3, {0.0f, 0.0f, 4.0f});
    run();
    actor_ai_awareness(enemy);
    EXPECT_LT(enemy_distance(enemy), 5.0f);
    g_player = nullptr;
    EXPECT_EQ(enemy_distance(enemy), std::numeric_limits<float>::infinity());
    g_player = &hero();
}

} // namespace
