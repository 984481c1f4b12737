// The hero's control driven through its real update by scripted input records on the physics
// world: walking and running, the camera's frame, the dash and step gestures, jumps, the
// direction latch, air and ice movement, pushes, the powerless mode, a move target, the talk and
// the simple control of a kind-1 hero.
#include "doubles/physics_world.h"
#include "doubles/play_flags_scope.h"

#include "actor_cases.h"
#include "core/text.h"
#include "game/g_gameover.h"
#include "game/g_play_state.h"
#include "game/g_play_status.h"
#include "game/g_pointer.h"
#include "game/g_scn_data.h"
#include "game/g_settings.h"
#include "game/g_tick.h"
#include "lib/script_assembler.h"
#include "lowlv/d3d/renderer_frame.h"
#include "lowlv/input/input_device.h"
#include "lowlv/input/input_state.h"
#include "object/actor/actor_local.h"
#include "object/go_script.h"
#include "object/obj_pools.h"
#include "platform/impl/steam_api_seams.h"
#include "platform/steam_api.h"
#include "scenegraph/renderer_fixture.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr float k_walk_speed = 0.05f; // the test record's
constexpr float k_run_factor = 1.6f;
constexpr float k_jump_speed = 0.2f;
constexpr float k_run_threshold = 0.8f;
constexpr std::int32_t k_take_off_frames = 4;
constexpr std::int32_t k_hero_set = 33;
constexpr std::int32_t k_person = 100;
constexpr const char* k_talk_script = "talk_here";
constexpr int k_local_swing_ends = 15; // the test's swings count their passes of mark 2

// Stand, walk and run let the hero attack, jump and turn; the jump turns, allows a second jump,
// waits its take-off frames before mark 2 and marks its landing; the dash run is a run.
std::string hero_script()
{
    std::string text = "images 20\n";
    for (int action : {ACTOR_ACTION_WALK, ACTOR_ACTION_RUN, ACTOR_ACTION_STAND, PLAYER_ACTION_DASH_RUN})
        text += "action " + std::to_string(action) +
                " 1\ncall FUNCID_MOVE_SCALE 1.0\ncall FUNCID_SWITCH01 1\ncall FUNCID_SWITCH3 1\n"
                "loop: call FUNCID_WAIT 9\nSCRIPT_OP_JUMP @loop\n";
    text += "action 3 2\ncall FUNCID_MOVE_SCALE 1.0\ncall FUNCID_SWITCH1 1\ncall FUNCID_SWITCH3 1\n"
            "call FUNCID_WAIT 4\ncall FUNCID_MARK 2\ncall FUNCID_WAIT 5\ncall FUNCID_MARK 3\n"
            "call FUNCID_WAIT 3\ncall FUNCID_GOTO_ACTION 2\n";
    // A swing (of the jump's priority, so it cuts a jump short) takes a press as a request at once,
    // lets the next swing start after 3 frames at mark 1 and ends after 6 at mark 2, counting its
    // passes there in local 15; its sphere of 0.9 stands 0.8 ahead for 6 ticks. Casts and the
    // lunge only play.
    for (int action = PLAYER_ACTION_SWING_FIRST; action <= PLAYER_ACTION_AIR_SWING; ++action)
        text += "action " + std::to_string(action) +
                " 2\ncall FUNCID_SWITCH4 1\ncall FUNCID_ATTACK 0 0.9 0.8 0 0.5 0.5 6 20 0 0 0 0.0 1.0\n"
                "call FUNCID_WAIT 3\ncall FUNCID_SWITCH2 1\ncall FUNCID_MARK 1\ncall FUNCID_WAIT 3\n"
                "call FUNCID_LOCAL_ADDINT " +
                std::to_string(k_local_swing_ends) + " 1\ncall FUNCID_MARK 2\ncall FUNCID_GOTO_ACTION 2\n";
    for (int action = PLAYER_ACTION_PLUNGE; action <= PLAYER_ACTION_LUNGE; ++action)
        text += "action " + std::to_string(action) + " 2\ncall FUNCID_WAIT 30\ncall FUNCID_GOTO_ACTION 2\n";
    return text;
}

// A record of the stick pushed toward the screen angle.
InputRecord stick(float angle, float magnitude = 1.0f, std::uint32_t held = 0, std::uint32_t pressed = 0)
{
    InputRecord record{};
    record.direction = INPUT_DIR_UP;
    record.angle = angle;
    record.magnitude = magnitude;
    record.held = held | pressed;
    record.pressed = pressed;
    return record;
}

InputRecord buttons(std::uint32_t held, std::uint32_t pressed = 0)
{
    InputRecord record{};
    record.held = held | pressed;
    record.pressed = pressed;
    return record;
}

class PlayerControlTest : public PhysicsWorldTest {
protected:
    void SetUp() override
    {
        PhysicsWorldTest::SetUp();
        add_file({actor_test_set_path(k_hero_set), packed_build(sasm_assemble_or_throw(hero_script()))});
        add_file({std::string("data\\map\\") + scn_data_scene(g_play_state.scene_id).path + k_talk_script +
                      ".xso.z",
                  packed_build(
                      sasm_assemble_or_throw("action 0\nidle: SCRIPT_OP_YIELD\nSCRIPT_OP_JUMP @idle\n"))});
        mount();
        m_saved_threshold = g_input_run_walk_threshold;
        g_input_run_walk_threshold = k_run_threshold;
        g_dash_control = 1;
        g_always_dash_ok = 0;
        g_camera_heading = 0.0f;
        g_input_ring = {};
        g_mouse_pointer.steering_hold = 0;
        seam_set_store_folder(m_store.host("store")); // a talk counts toward an achievement
        ASSERT_TRUE(SteamAPI_Init());
    }
    void TearDown() override
    {
        obj_destroy_all();
        for (std::int32_t& count : g_event_lock_count)
            count = 0;
        g_input_run_walk_threshold = m_saved_threshold;
        g_dash_control = g_always_dash_ok = 0;
        g_camera_heading = 0.0f;
        g_input_ring = {};
        SteamAPI_Shutdown();
        seam_set_store_folder("");
        PhysicsWorldTest::TearDown();
    }

    // The hero of kind 0 standing at the point, its attack facing 0.
    static GoActor& hero(const D3DXVECTOR3& at = {0.0f, 0.0f, 0.0f})
    {
        GoActor& actor = add_actor({.key = ACTOR_KEY_PLAYER,
                                    .cast = ACTOR_CAST_HERO,
                                    .position = at,
                                    .player = true,
                                    .script_set = k_hero_set});
        actor.kind = ACTOR_KIND_PLAYER;
        actor.flags = 0;
        actor.second_speed = k_run_factor;
        g_camera_focus = nullptr; // no regions follow it
        run_physics(actor, 3);
        tick(actor); // its script has set its switches
        return actor;
    }

    // One whole tick of the hero's update with the record as the poll left it.
    static void tick(GoActor& actor, const InputRecord& record = {})
    {
        g_input_ring.current ^= 1u;
        g_input_ring.records[g_input_ring.current] = record;
        g_whole_tick = 1;
        g_frame_step = 1.0f;
        g_draw_frame = 0;
        actor.Update();
    }
    // The control alone, without the physics and the environment after it.
    static void control_step(GoActor& actor, const InputRecord& record)
    {
        g_input_ring.current ^= 1u;
        g_input_ring.records[g_input_ring.current] = record;
        player_read_pad(actor);
    }
    static void ticks(GoActor& actor, int count, const InputRecord& record = {})
    {
        for (int i = 0; i < count; ++i)
            tick(actor, record);
    }

    static PlayerControl& control(GoActor& actor) { return player_control_state(actor); }
    // Ailments that last the whole case: their timers run in the control's upkeep.
    static void inflict(std::uint32_t bits)
    {
        g_play_state.ailment_bits = bits;
        for (std::int32_t& ticks : g_play_state.ailment_ticks)
            ticks = bits != 0 ? 9999 : 0;
    }
    static float flat_speed(const GoActor& actor)
    {
        const D3DXVECTOR3 v = velocity(actor);
        return std::hypot(v.x, v.z);
    }
    static float distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
    }
    static bool dashing(const GoActor& actor) { return actor.script.locals[PLAYER_LOCAL_DASHING] != 0; }

    GoActor& person(const GoActor& from, const D3DXVECTOR3& offset)
    {
        GoActor& actor = add_actor({.key = 400 + g_pool_actor.count,
                                    .cast = k_person,
                                    .position = actor_position(from) + offset,
                                    .spawn_type = ACTOR_SPAWN_NEUTRAL,
                                    // set 12 is the hero's looks, which its control rewrites
                                    .script_set = ACTOR_TEST_VARIANT_SCRIPT_SET});
        std::snprintf(actor.talk_script, sizeof actor.talk_script, "%s", k_talk_script);
        actor.flags = 0;
        return actor;
    }
    static bool talk_started()
    {
        for (std::int32_t i = 0; i < g_pool_script.count; ++i)
            if (sys_names_equal(static_cast<GoScript*>(g_pool_script.active[i])->name, k_talk_script))
                return true;
        return false;
    }

    // The actors and the scripts of a case go; the world's meshes stay.
    static void end_case()
    {
        for (std::int32_t i = 0; i < g_pool_script.count; ++i)
            go_kill(*static_cast<GoBase*>(g_pool_script.active[i]));
        remove_actors();
    }

private:
    float m_saved_threshold = 0.0f;
    TempFolder m_store;
};

// ---- Walking and running -----------------------------------------------------------------------------

// The stick's magnitude past the threshold runs at the run factor, WALK or the walk-forcing cast
// flag walk, and the heavy ailment never runs.
TEST_F(PlayerControlTest, TheRunThresholdWalkAndTheHeavyAilmentChooseWalkOrRun)
{
    struct Case {
        const char* name;
        float magnitude;
        std::uint32_t held;
        std::uint32_t cast_flags;
        std::uint32_t ailments;
        std::int32_t action;
        float speed;
    };
    const Case cases[] = {
        {"a full push runs", 1.0f, 0, 0, 0, 1, k_walk_speed * k_run_factor},
        {"at the threshold walks", k_run_threshold, 0, 0, 0, 0, k_walk_speed * k_run_threshold},
        {"a half push walks", 0.5f, 0, 0, 0, 0, k_walk_speed * 0.5f},
        {"WALK held walks", 1.0f, INPUT_WALK, 0, 0, 0, k_walk_speed},
        {"the cast flag forces WALK", 1.0f, 0, 0x40000, 0, 0, k_walk_speed},
        {"the heavy ailment walks", 1.0f, 0, 0, 0x08, 0, k_walk_speed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remove_actors();
        inflict(c.ailments);
        GoActor& actor = hero();
        actor.cast_flags |= c.cast_flags;
        actor.facing = actor.attack_facing = k_pi / 2.0f; // no turn on the spot
        ticks(actor, 2, stick(k_pi / 2.0f, c.magnitude, c.held));
        EXPECT_EQ(actor.script.current_action, c.action);
        EXPECT_EQ(control(actor).running, c.action == 1 ? 1 : 0);
        EXPECT_NEAR(flat_speed(actor), c.speed, 1e-5f);
        tick(actor);
        EXPECT_EQ(actor.script.current_action, 2) << "let go, it stands";
        EXPECT_EQ(flat_speed(actor), 0.0f);
    }
    g_play_state.ailment_bits = 0;
}

// Whatever way the camera looks, "up" walks away from the eye; the facing is the world heading
// and the attack facing turns toward it by 0.18 a tick walking, 0.35 running.
TEST_F(PlayerControlTest, UpWalksAwayFromTheEyeAndTheAttackFacingFollowsAtItsRate)
{
    struct Case {
        float camera_heading;
        float magnitude;
        float turn;
    };
    const Case cases[] = {{0.0f, 0.5f, 0.18f}, {1.2f, 0.5f, 0.18f}, {1.2f, 1.0f, 0.35f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.camera_heading << " " << c.magnitude);
        remove_actors();
        GoActor& actor = hero();
        const float look = k_pi / 2.0f - c.camera_heading; // the eye's look along x and z
        const D3DXVECTOR3 at = actor_position(actor);
        renderer_set_camera(at - D3DXVECTOR3(std::cos(look), -0.5f, std::sin(look)) * 6.0f, at);
        renderer_update_camera();
        ASSERT_NEAR(g_camera_heading, c.camera_heading, 1e-4f);
        actor.attack_facing = look + 1.0f;
        tick(actor, stick(k_pi / 2.0f, c.magnitude));
        EXPECT_NEAR(math_angle_diff(actor.facing, look), 0.0f, 1e-5f);
        EXPECT_NEAR(math_angle_diff(actor.attack_facing, look + 1.0f - c.turn), 0.0f, 2e-3f);
        const D3DXVECTOR3 eye = g_camera_state.eye;
        const float before = distance(actor_position(actor), eye);
        ticks(actor, 8, stick(k_pi / 2.0f, c.magnitude));
        EXPECT_GT(distance(actor_position(actor), eye), before + 0.15f);
        const D3DXVECTOR3 v = velocity(actor);
        EXPECT_NEAR(math_angle_diff(math_atan2f(v.z, v.x), look), 0.0f, 1e-4f);
    }
}

// ---- The dash ------------------------------------------------------------------------------------------

// Flick, release and flick again within 12 ticks each, the second within 2.243995 rad of the
// first, and the hero dashes: the dash run while it moves, carried over in the play state.
TEST_F(PlayerControlTest, ADoubleFlickDashesOnlyInTimeInLineWithTheAbilityAndTheSetting)
{
    struct Case {
        const char* name;
        int walk_before; // ticks of a push let go before the gesture
        int release_ticks;
        float second_angle;
        int dash_ability;
        std::uint8_t dash_control;
        bool dashes;
    };
    const Case cases[] = {
        {"a quick double flick", 0, 3, 0.3f, 1, 1, true},
        {"the second flick 2.2 rad off", 0, 3, 2.2f, 1, 1, true},
        {"after a long walk", 30, 3, 0.3f, 1, 1, true},
        {"the opposite direction", 0, 3, k_pi, 1, 1, false},
        {"a slow second flick", 0, 14, 0.0f, 1, 1, false},
        {"DashControl off", 0, 3, 0.0f, 1, 0, false},
        {"without the ability", 0, 3, 0.0f, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remove_actors();
        g_play_state.dash_carried = 0;
        play_flag(GF_DASH) = c.dash_ability;
        g_dash_control = c.dash_control;
        GoActor& actor = hero();
        tick(actor);
        if (c.walk_before > 0) {
            ticks(actor, c.walk_before, stick(0.0f));
            tick(actor);
        }
        ticks(actor, 2, stick(0.0f));
        ticks(actor, c.release_ticks);
        ticks(actor, 3, stick(c.second_angle));
        EXPECT_EQ(dashing(actor), c.dashes);
        EXPECT_EQ(g_play_state.dash_carried, c.dashes ? 1 : 0);
        EXPECT_EQ(actor.script.current_action, c.dashes ? PLAYER_ACTION_DASH_RUN : 1);
        tick(actor);
        EXPECT_FALSE(dashing(actor)) << "let go, the dash ends";
        EXPECT_EQ(g_play_state.dash_carried, 0);
    }
}

// "AlwaysDashOK" dashes at once with the ability; a dash carried over from the last scene resumes
// on the new hero's first step.
TEST_F(PlayerControlTest, AlwaysDashOkAndACarriedDashDashAtOnce)
{
    struct Case {
        const char* name;
        int ability;
        std::uint8_t always;
        std::uint8_t carried;
        bool dashes;
    };
    const Case cases[] = {
        {"AlwaysDashOK with the ability", 1, 1, 0, true},
        {"AlwaysDashOK without it", 0, 1, 0, false},
        {"a dash carried into the scene", 1, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remove_actors();
        play_flag(GF_DASH) = c.ability;
        g_always_dash_ok = c.always;
        g_play_state.dash_carried = 0;
        GoActor& actor = hero();
        g_play_state.dash_carried = c.carried; // as the scene's first step finds it
        tick(actor, stick(0.0f));
        EXPECT_EQ(dashing(actor), c.dashes);
        EXPECT_EQ(actor.script.current_action, c.dashes ? PLAYER_ACTION_DASH_RUN : 1);
        if (c.dashes) {
            EXPECT_NEAR(flat_speed(actor), k_walk_speed * k_run_factor * 1.275f, 1e-5f);
        }
    }
}

// A reset in the middle of a double flick or of a dash leaves the hero waiting for a new flick and
// not dashing; without a hero it does nothing.
TEST_F(PlayerControlTest, TheDashResetForgetsTheFlickAndTheDash)
{
    play_flag(GF_DASH) = 1;
    g_dash_control = 1;
    g_always_dash_ok = 0;
    GoActor& actor = hero();
    tick(actor);
    ticks(actor, 2, stick(0.0f));
    ticks(actor, 3);
    ticks(actor, 3, stick(0.0f));
    ASSERT_TRUE(dashing(actor));
    player_dash_reset(&actor);
    const PlayerControl& control = player_control_state(actor);
    EXPECT_EQ(control.dash_state, 0);
    EXPECT_EQ(control.dash_ticks, 0);
    EXPECT_FALSE(dashing(actor));
    player_dash_reset(nullptr);
}

// ---- The step gesture ------------------------------------------------------------------------------

// A new push toward the facing and its release open the step along the stick's world heading; a
// push away from the facing, a held push or a push again do not leave it open. A double click in
// the mouse steering opens it toward the pointer for 12 ticks.
TEST_F(PlayerControlTest, TheStepOpensOnATapTowardTheFacingOrADoubleClick)
{
    struct Case {
        const char* name;
        std::vector<InputRecord> records;
        bool mouse;
        bool open;
        float angle; // the step's world heading, camera heading 0.5
    };
    InputRecord click{};
    click.pressed = INPUT_DOUBLE_CLICK;
    click.angle = 2.0f;
    const Case cases[] = {
        {"a tap forward", {stick(0.5f, 0.5f), {}}, false, true, 0.0f},
        {"a tap to the side", {stick(0.5f + 2.0f, 0.5f), {}}, false, true, 2.0f},
        {"a tap backward", {stick(0.5f + k_pi, 0.5f), {}}, false, false, 0.0f},
        {"a push held past 10 ticks", std::vector<InputRecord>(12, stick(0.5f, 0.5f)), false, false, 0.0f},
        {"a tap and a push again", {stick(0.5f, 0.5f), {}, stick(0.5f, 0.5f)}, false, false, 0.0f},
        {"a double click", {click}, true, true, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remove_actors();
        GoActor& actor = hero();
        g_camera_heading = 0.5f;
        g_mouse_pointer.steering_hold = c.mouse ? 5 : 0;
        tick(actor);
        for (const InputRecord& record : c.records)
            tick(actor, record);
        tick(actor);
        EXPECT_EQ(control(actor).step_flag, c.open ? 1 : 0);
        if (c.open) {
            EXPECT_NEAR(control(actor).step_angle, c.angle, 1e-5f);
        }
    }
    g_mouse_pointer.steering_hold = 0;
    g_camera_heading = 0.0f;

    GoActor& actor = hero();
    tick(actor, stick(0.0f, 0.5f));
    tick(actor);
    tick(actor);
    EXPECT_EQ(control(actor).step_flag, 1);
    ticks(actor, 11);
    EXPECT_EQ(control(actor).step_flag, 0) << "it closes after 12 ticks";
}

// ---- Jumps ---------------------------------------------------------------------------------------------

// A ground jump takes off after the script's take-off frames and one tick more; a late jump within
// the landing margin and a swim stroke take off at once.
TEST_F(PlayerControlTest, AGroundJumpWaitsItsTakeOffALateJumpAndAStrokeGoAtOnce)
{
    const InputRecord jump = buttons(INPUT_JUMP, INPUT_JUMP);
    // The heavy ailment takes off at two thirds of the speed.
    for (const auto& [ailments, speed] :
         {std::pair{0u, k_jump_speed}, std::pair{0x08u, k_jump_speed * 0.6666666f}}) {
        SCOPED_TRACE(ailments);
        remove_actors();
        inflict(ailments);
        GoActor& actor = hero();
        ASSERT_EQ(actor.script.EvalDuration(), k_take_off_frames);
        tick(actor, jump);
        EXPECT_EQ(actor.script.current_action, 3);
        EXPECT_EQ(actor.script.locals[PLAYER_LOCAL_JUMPED], 1);
        for (int i = 1; i <= k_take_off_frames; ++i) {
            EXPECT_TRUE(actor.on_ground) << i;
            tick(actor);
        }
        EXPECT_FALSE(actor.on_ground);
        EXPECT_EQ(actor.jump_phase, 1);
        EXPECT_EQ(actor.move_mode, 3);
        EXPECT_FLOAT_EQ(actor.previous_vertical_speed, speed) << "the speed of the take-off";
    }
    g_play_state.ailment_bits = 0;

    struct Case {
        const char* name;
        float lift; // of the feet above the ground
        float vertical_speed;
        std::uint8_t submerged;
        bool takes_off;
    };
    const Case cases[] = {
        {"falling within the margin", 0.3f, -0.05f, 0, true},
        {"falling above the margin", 1.5f, -0.05f, 0, false},
        {"a stroke sinking", 1.5f, -0.02f, 1, true},
        {"a stroke while rising", 1.5f, 0.06f, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remove_actors();
        GoActor& air = hero();
        air.world._42 = air.ground_height + air.foot_offset + c.lift;
        air.last_safe_position.x += 5.0f; // no landing spot there
        air.on_ground = 0;
        air.move_mode = 3;
        air.vertical_speed = c.vertical_speed;
        air.submerged = c.submerged;
        tick(air, jump);
        EXPECT_EQ(air.jump_phase == 1 && air.vertical_speed > 0.05f, c.takes_off);
    }
}

// With the ability a second jump starts in the air once the rise has slowed to 0.15, once an
// airtime, its delay 6 ticks; it counts its take-off frames like a ground jump.
TEST_F(PlayerControlTest, TheDoubleJumpComesOnceAtTheTopOfTheRise)
{
    const PlayFlagsScope kept_flags;
    struct Case {
        const char* name;
        int ability;
        float vertical_speed;
        bool jumps;
    };
    const Case cases[] = {
        {"at 0.15", 1, 0.15f, true},
        {"falling", 1, -0.1f, true},
        {"rising faster", 1, 0.16f, false},
        {"without the ability", 0, 0.1f, false},
    };
    const InputRecord jump = buttons(INPUT_JUMP, INPUT_JUMP);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remove_actors();
        play_flag(GF_DOUBLE_JUMP) = c.ability;
        GoActor& actor = hero();
        actor.world._42 += 3.0f;
        actor.on_ground = 0;
        actor.move_mode = 3;
        actor.vertical_speed = c.vertical_speed;
        actor.script.RequestAction(3, false);
        actor.script.switches[1] = 1;
        actor.last_safe_position.x += 5.0f; // no landing spot: no late jump
        tick(actor, jump);
        EXPECT_EQ(control(actor).double_jump, c.jumps ? 1 : 0);
        if (!c.jumps) continue;
        EXPECT_EQ(control(actor).double_jump_delay, 5) << "6, less the tick's count";
        EXPECT_EQ(actor.script.locals[PLAYER_LOCAL_DOUBLE_JUMP], 1);
        ticks(actor, k_take_off_frames);
        EXPECT_NEAR(actor.vertical_speed, k_jump_speed, 0.02f) << "taken off";
        ticks(actor, 8);
        actor.script.switches[1] = 1;
        actor.last_safe_position.x += 5.0f;
        const float speed = actor.vertical_speed;
        tick(actor, jump);
        EXPECT_LT(actor.vertical_speed, speed) << "no second double jump in one airtime";
    }
}

// ---- The direction latch -----------------------------------------------------------------------------

// Set at the arrival, the latch ignores a stick turned more than 4 pi / 7 from the facing (in the
// stick's frame) until it is let go or turned toward the facing.
TEST_F(PlayerControlTest, TheDirectionLatchHoldsAStickTurnedAwayUntilReleased)
{
    struct Case {
        const char* name;
        float angle; // from the facing, in the stick's frame
        bool moves;
    };
    const Case cases[] = {{"turned away", 2.0f, false}, {"within 4 pi / 7", 1.7f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remove_actors();
        GoActor& actor = hero();
        g_camera_heading = 0.7f;
        actor.facing = actor.attack_facing = 0.3f;
        actor.stick_hold = 1;
        tick(actor, stick(0.3f + 0.7f + c.angle));
        EXPECT_EQ(actor.stick_hold, c.moves ? 0 : 1);
        EXPECT_EQ(flat_speed(actor) > 0.0f, c.moves);
        tick(actor);
        tick(actor, stick(0.3f + 0.7f + c.angle));
        EXPECT_EQ(actor.stick_hold, 0) << "released once, the latch is gone";
        EXPECT_GT(flat_speed(actor), 0.0f);
    }
    g_camera_heading = 0.0f;
}

// ---- Movement ------------------------------------------------------------------------------------------

// In the air the move velocity eases 12 percent a tick toward the wanted one, and 5 percent
// toward 0 without a direction, snapping to 0 below 0.005; the confused ailment turns the stick.
TEST_F(PlayerControlTest, TheAirBlendEasesTheVelocityAndConfusionTurnsTheStick)
{
    GoActor& actor = hero();
    actor.world._42 += 4.0f;
    actor.on_ground = 0;
    actor.move_mode = 3;
    actor.script.RequestAction(3, false);
    actor.move_speed_x = 0.04f;
    actor.move_speed_z = 0.0f;
    tick(actor, stick(k_pi / 2.0f, 0.5f));
    const float wanted = k_walk_speed * 0.5f * 0.6f; // attacks locked in the air
    EXPECT_NEAR(actor.move_speed_x, 0.04f * 0.88f, 1e-6f);
    EXPECT_NEAR(actor.move_speed_z, wanted * 0.12f, 1e-6f);
    const float x = actor.move_speed_x;
    tick(actor);
    EXPECT_NEAR(actor.move_speed_x, x * 0.95f, 1e-6f);
    actor.move_speed_x = 0.0052f;
    actor.move_speed_z = 0.0f;
    tick(actor);
    EXPECT_EQ(actor.move_speed_x, 0.0f) << "below 0.005 it stops";

    remove_actors();
    inflict(0x10);
    GoActor& confused = hero();
    tick(confused, stick(0.0f, 0.5f));
    EXPECT_NEAR(confused.move_speed_x, -k_walk_speed * 0.5f, 1e-6f);
    g_play_state.ailment_bits = 0;
}

// On a slippery floor (its surface, or every floor while the scene says so) the velocity eases
// 35 percent toward the wanted one and keeps 95 percent of the last, for 60 ticks after too;
// the no-slide equipment bit walks as on any floor, but not in an event.
TEST_F(PlayerControlTest, ASlipperyFloorEasesTheVelocityUnlessTheEquipmentHoldsIt)
{
    struct Case {
        const char* name;
        std::uint8_t scene_slippery;
        std::uint32_t accessory;
        bool event;
        bool slides;
    };
    const Case cases[] = {
        {"a slippery scene", 1, 0, false, true},
        {"the no-slide equipment", 1, 0x4000, false, false},
        {"the equipment in an event", 1, 0x4000, true, true},
        {"a plain floor", 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remove_actors();
        g_play_state.slippery_floor = 0;
        GoActor& actor = hero();
        g_play_state.slippery_floor = c.scene_slippery;
        g_play_state.equip_bonus.accessory_bits = c.accessory;
        g_event_lock_count[EVENT_LOCK_EVENT_NO_AI] = c.event ? 1 : 0;
        actor.move_speed_x = 0.0f;
        set_velocity(actor, {0.0f, 0.0f, 0.0f});
        const float wanted = k_walk_speed * 0.5f;
        actor.turn_target_a_radius_sq = 0.0f;
        if (c.event) {
            // The event clears the stick: a move target walks the hero instead.
            actor.turn_target_a_point[0] = 50.0f;
            actor.turn_target_a_point[1] = 0.0f;
            actor.turn_target_a_radius_sq = 0.01f;
        }
        control_step(actor, stick(0.0f, 0.5f));
        const float target_speed = c.event ? k_walk_speed : wanted;
        const float eased = c.slides ? 0.35f * target_speed : target_speed;
        EXPECT_NEAR(actor.move_speed_x, eased, 1e-6f);
        EXPECT_NEAR(velocity(actor).x, c.slides ? 0.05f * eased : eased, 1e-6f) << "95 percent carried";
        EXPECT_EQ(actor.slide_timer, c.slides ? 60 : 0);
        g_event_lock_count[EVENT_LOCK_EVENT_NO_AI] = 0;
    }
    g_play_state.slippery_floor = 0;
    g_play_state.equip_bonus.accessory_bits = 0;

    GoActor& actor = hero();
    actor.slide_timer = 60;
    control_step(actor, stick(0.0f, 0.5f));
    EXPECT_EQ(actor.slide_timer, 59) << "off the ice it slides on for 60 ticks";
    EXPECT_NEAR(velocity(actor).x, 0.05f * (0.35f * k_walk_speed * 0.5f), 1e-6f);
}

// Pushes decay by the friction (halved while a lunge runs, x 0.3 in the air), the second push
// five times as fast; their sum joins the velocity at most 0.36 long and rests below 0.015.
TEST_F(PlayerControlTest, PushesDecayAndTheirSumIsClampedTo036)
{
    struct Case {
        const char* name;
        D3DXVECTOR3 push;
        D3DXVECTOR3 bump;
        std::int32_t lunge_ticks;
        float push_after;
        float velocity_x;
    };
    const Case cases[] = {
        {"a plain push", {0.2f, 0, 0}, {0, 0, 0}, 0, 0.2f * 0.865f, 0.2f * 0.865f},
        {"a lunge's push", {0.2f, 0, 0}, {0, 0, 0}, 13, 0.2f * (1.0f - 0.0675f), 0.2f * (1.0f - 0.0675f)},
        {"a push and a bump over the limit", {0.5f, 0, 0}, {0.5f, 0, 0}, 0, 0.5f * 0.865f, 0.36f},
        {"a push at rest", {0.014f, 0, 0}, {0, 0, 0}, 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remove_actors();
        GoActor& actor = hero();
        actor.push_velocity = c.push;
        actor.bump_velocity = c.bump;
        control(actor).lunge_ticks = c.lunge_ticks;
        player_read_pad(actor);
        EXPECT_NEAR(actor.push_velocity.x, c.push_after, 1e-6f);
        EXPECT_NEAR(actor.bump_velocity.x, c.bump.x * (1.0f - 5.0f * 0.135f), 1e-6f);
        EXPECT_NEAR(velocity(actor).x, c.velocity_x, 1e-5f);
    }
}

// The powerless mode zeroes the boost gauge, the power-up timers, the mirror charges and the
// magic charge on every step.
TEST_F(PlayerControlTest, ThePowerlessModeZeroesTheGaugesEveryStep)
{
    for (const auto& [flag, value] : {std::pair{GF_POWERLESS, 1}, std::pair{GF_WEAPON, -1}}) {
        SCOPED_TRACE(flag);
        GoActor& actor = hero();
        play_flag(flag) = value;
        for (int i = 0; i < 2; ++i) {
            g_play_state.boost_gauge = 500.0f;
            g_play_state.powerup_ticks[1] = 40;
            g_play_state.mirror_charges = 3;
            g_play_state.magic_charge = 120.0f;
            g_play_state.charge_level = 1;
            tick(actor);
            EXPECT_EQ(g_play_state.boost_gauge, 0.0f);
            EXPECT_EQ(g_play_state.powerup_ticks[1], 0);
            EXPECT_EQ(g_play_state.mirror_charges, 0);
            EXPECT_EQ(g_play_state.magic_charge, 0.0f);
            EXPECT_EQ(g_play_state.charge_level, 0);
        }
        play_flag(flag) = 0;
        remove_actors();
    }
}

// The exit's walk-out is a move target: the hero walks toward it (runs with its run switch, which
// sets the running bit) while the exit's event clears the stick, and faces on when it arrives.
TEST_F(PlayerControlTest, TheExitsWalkOutFollowsTheMoveTargetWalkingOrRunning)
{
    for (bool run : {false, true}) {
        SCOPED_TRACE(run ? "running" : "walking");
        remove_actors();
        GoActor& actor = hero();
        actor.turn_target_a_point[0] = 0.0f;
        actor.turn_target_a_point[1] = 2.0f;
        actor.turn_target_a_radius_sq = 0.1225f;
        actor.turn_target_speed_factor = 1.0f;
        actor.movement_bits = run ? ACTOR_MOVE_RUNNING : 0;
        g_event_lock_count[EVENT_LOCK_EVENT] = 1;
        ticks(actor, 2, stick(k_pi));
        EXPECT_NEAR(actor.facing, k_pi / 2.0f, 1e-5f);
        EXPECT_EQ(actor.script.current_action, run ? 1 : 0);
        EXPECT_NEAR(velocity(actor).z, run ? k_walk_speed * k_run_factor : k_walk_speed, 1e-5f);
        for (int i = 0; i < 200 && actor.turn_target_a_radius_sq != 0.0f; ++i)
            tick(actor);
        EXPECT_EQ(actor.turn_target_a_radius_sq, 0.0f);
        EXPECT_NEAR(actor_position(actor).z, 2.0f, 0.35f + 0.1f);
        g_event_lock_count[EVENT_LOCK_EVENT] = 0;
    }
}

// ---- The talk ------------------------------------------------------------------------------------------

// The attack key before a neutral person within reach starts its talk and takes the press; behind
// it, out of reach or in an event nothing starts; the talk request talks once.
TEST_F(PlayerControlTest, TheAttackKeyTalksToThePersonInFrontAndTheRequestTalksOnce)
{
    struct Case {
        const char* name;
        D3DXVECTOR3 offset;
        bool event;
        bool talks;
    };
    const Case cases[] = {
        {"in front", {1.5f, 0, 0}, false, true},
        {"behind", {-1.5f, 0, 0}, false, false},
        {"out of reach", {3.0f, 0, 0}, false, false},
        {"in an event", {1.5f, 0, 0}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        end_case();
        GoActor& actor = hero();
        actor.facing = actor.attack_facing = 0.0f;
        person(actor, c.offset);
        tick(actor);
        g_event_lock_count[EVENT_LOCK_EVENT_NO_AI] = c.event ? 1 : 0;
        tick(actor, buttons(INPUT_ACTION, INPUT_ACTION));
        EXPECT_EQ(talk_started(), c.talks);
        if (!c.event) {
            EXPECT_EQ((actor.control_input.pressed & INPUT_ACTION) == 0, c.talks) << "a talk takes the press";
        }
        g_event_lock_count[EVENT_LOCK_EVENT_NO_AI] = 0;
    }

    end_case();
    GoActor& actor = hero();
    person(actor, {1.5f, 0, 0});
    actor.talk_request = 1;
    tick(actor);
    EXPECT_TRUE(talk_started());
    EXPECT_EQ(actor.talk_request, 0);
}

// ---- The simple control ------------------------------------------------------------------------------

// A kind-1 actor that is the hero is driven by the simple control in the people's update: it walks
// with the stick but makes no dash; a flyer is turned upright first; an event clears its input.
TEST_F(PlayerControlTest, AKindOneHeroRunsTheSimpleControl)
{
    const PlayFlagsScope kept_flags;
    play_flag(GF_DASH) = 1;
    GoActor& actor = hero();
    actor.kind = ACTOR_KIND_DEFAULT;
    tick(actor);
    ticks(actor, 2, stick(0.0f));
    tick(actor);
    ticks(actor, 2, stick(0.0f));
    EXPECT_EQ(actor.script.current_action, 1);
    EXPECT_FALSE(dashing(actor)) << "no dash gesture";
    EXPECT_NEAR(velocity(actor).x, k_walk_speed * k_run_factor, 1e-5f);

    g_event_lock_count[EVENT_LOCK_EVENT] = 1;
    tick(actor, stick(0.0f));
    EXPECT_EQ(actor.control_input.move_flag, 0);
    EXPECT_EQ(velocity(actor).x, 0.0f);
    g_event_lock_count[EVENT_LOCK_EVENT] = 0;

    actor.flying = 1;
    actor.attack_facing = 1.0f;
    actor.rotation._12 = 0.5f; // tilted
    tick(actor);
    EXPECT_NEAR(actor.rotation._12, 0.0f, 1e-6f);
}

} // namespace

// ---- Attacks and magic -------------------------------------------------------------------------------

// Each press while the swing asks for one goes on with the weapon level's combo, every swing with a
// new attack id; after the last swing the combo starts over.
TEST_F(PlayerControlTest, TheComboOfTheWeaponLevelSwingsInTurnEachWithANewAttackId)
{
    const PlayFlagsScope kept_flags;
    // The level's swings of the combo, then its first again.
    const struct {
        std::int32_t level;
        std::size_t swings;
    } cases[] = {{0, 3}, {1, 4}, {3, std::size(PLAYER_COMBO)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        std::vector<std::int32_t> swings(std::begin(PLAYER_COMBO), std::begin(PLAYER_COMBO) + c.swings);
        swings.push_back(PLAYER_COMBO[0]);
        remove_actors();
        play_flag(GF_WEAPON_LEVEL) = c.level;
        GoActor& actor = hero();
        std::vector<std::int32_t> seen;
        std::vector<std::uint32_t> ids;
        for (std::size_t i = 0; i < swings.size(); ++i) {
            const std::int32_t before = actor.script.current_action;
            tick(actor, buttons(INPUT_ACTION, INPUT_ACTION));
            for (int t = 0; t < 10 && actor.script.current_action == before; ++t)
                tick(actor);
            seen.push_back(actor.script.current_action);
            ids.push_back(actor.attack_id);
        }
        EXPECT_EQ(seen, swings);
        for (std::size_t i = 1; i < ids.size(); ++i)
            EXPECT_NE(ids[i], ids[i - 1]);
    }
}

// Going on with the combo plays the running swing on to its next mark before the next swing
// starts; a request kept past the swing (cut short by a hurt) goes on from the stand, which has
// no mark to run to.
TEST_F(PlayerControlTest, GoingOnWithTheComboRunsTheSwingToItsNextMarkFirst)
{
    GoActor& actor = hero();
    std::int32_t& swing_ends = actor.script.locals[k_local_swing_ends];
    tick(actor, buttons(INPUT_ACTION, INPUT_ACTION));
    ASSERT_EQ(actor.script.current_action, PLAYER_COMBO[0]);
    swing_ends = 0;
    tick(actor, buttons(INPUT_ACTION, INPUT_ACTION));
    for (int t = 0; t < 10 && actor.script.current_action == PLAYER_COMBO[0]; ++t)
        tick(actor);
    EXPECT_EQ(actor.script.current_action, PLAYER_COMBO[1]);
    EXPECT_EQ(swing_ends, 1) << "the first swing ran on to its mark 2 at once";

    tick(actor, buttons(INPUT_ACTION, INPUT_ACTION));
    ASSERT_EQ(control(actor).attack_request, 1);
    actor.script.SetAction(ACTOR_ACTION_STAND);
    actor.script.Step(&actor);
    swing_ends = 0;
    tick(actor);
    EXPECT_EQ(actor.script.current_action, PLAYER_COMBO[2]) << "the combo goes on";
    EXPECT_EQ(swing_ends, 0);
}

// In the air a rising hero swings the air swing, or the air combo with the stick; a falling one
// plunges and marks the swing as a finisher; an open step lunges on the ground.
TEST_F(PlayerControlTest, AirSwingsPlungesAndTheLungeByWhereTheHeroIs)
{
    struct Case {
        const char* name;
        bool airborne;
        std::int32_t phase;
        bool stick_held;
        bool step_open;
        std::int32_t action;
        std::uint8_t finisher;
    };
    const Case cases[] = {
        {"rising without the stick", true, 1, false, false, PLAYER_ACTION_AIR_SWING, 0},
        {"rising with the stick", true, 1, true, false, PLAYER_ACTION_AIR_COMBO_FIRST, 0},
        {"falling in the jump", true, 2, false, false, PLAYER_ACTION_PLUNGE, 1},
        {"a step open on the ground", false, 0, false, true, PLAYER_ACTION_LUNGE, 0},
        {"on the ground", false, 0, false, false, PLAYER_ACTION_SWING_FIRST, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remove_actors();
        GoActor& actor = hero();
        PlayerControl& state = control(actor);
        if (c.airborne) {
            actor.on_ground = 0;
            actor.jump_phase = c.phase;
            actor.script.RequestAction(3, false);
        }
        state.step_flag = c.step_open ? 1 : 0;
        actor.control_input.move_flag = c.stick_held ? 1 : 0;
        state.attack_request = 1;
        player_start_attack(0);
        EXPECT_EQ(actor.script.current_action, c.action);
        EXPECT_EQ(state.finisher, c.finisher);
        if (c.action == PLAYER_ACTION_LUNGE) {
            EXPECT_EQ(state.run_time, 60.0f);
            EXPECT_EQ(state.lunge_ticks, 13);
            EXPECT_NEAR(D3DXVec3Length(&actor.push_velocity), 0.1f, 1e-5f);
        }
    }
}

// The second and third air swings without the stick are the weapon level's finisher: levels 0
// and 1 plunge, levels 2 and 3 take the air swing.
TEST_F(PlayerControlTest, TheAirFinisherOfEachWeaponLevel)
{
    const PlayFlagsScope kept_flags;
    const std::int32_t finishers[] = {PLAYER_ACTION_PLUNGE, PLAYER_ACTION_PLUNGE, PLAYER_ACTION_AIR_SWING,
                                      PLAYER_ACTION_AIR_SWING};
    for (std::int32_t level = 0; level < 4; ++level) {
        SCOPED_TRACE(level);
        remove_actors();
        play_flag(GF_WEAPON_LEVEL) = level;
        GoActor& actor = hero();
        actor.on_ground = 0;
        PlayerControl& state = control(actor);
        state.air_combo = 1;
        state.combo_step = 1;
        player_start_attack(0);
        EXPECT_EQ(actor.script.current_action, finishers[level]);
        EXPECT_EQ(state.finisher, 1);
    }
}

// The hero's own update applies its swing: an enemy in front loses HP, one behind keeps it.
TEST_F(PlayerControlTest, TheHerosSwingDamagesTheEnemyBeforeItThroughItsUpdate)
{
    GoActor& actor = hero();
    actor.status.atk = 100.0f;
    GoActor& before =
        add_actor({.key = 401, .cast = 20, .position = {1.0f, 0.0f, 0.0f}, .spawn_type = ACTOR_SPAWN_ENEMY});
    GoActor& behind =
        add_actor({.key = 402, .cast = 20, .position = {-1.5f, 0.0f, 0.0f}, .spawn_type = ACTOR_SPAWN_ENEMY});
    for (GoActor* enemy : {&before, &behind}) {
        enemy->status.hp = enemy->status.max_hp = 1000.0f;
        enemy->status.def = 0.0f;
        enemy->flags = 0;
    }
    tick(actor, buttons(INPUT_ACTION, INPUT_ACTION));
    ticks(actor, 3);
    EXPECT_LT(before.status.hp, 1000.0f);
    EXPECT_EQ(behind.status.hp, 1000.0f);
}

// Holding SHOT with the type-0 bracelet charges on the quick table; letting go casts the charge
// level's cast for its MP with the force effect; too little MP neither charges nor casts.
TEST_F(PlayerControlTest, HoldingShotChargesAndLettingGoCasts)
{
    const PlayFlagsScope kept_flags;
    struct Case {
        const char* name;
        float mp;
        int held_ticks;
        std::int32_t level;
        std::int32_t cast;
    };
    const Case cases[] = {
        {"one tick: level 1", 1000.0f, 1, 1, PLAYER_ACTION_CAST_0},
        {"120 ticks: still level 1", 1000.0f, 120, 1, PLAYER_ACTION_CAST_0},
        {"121 ticks: level 2", 1000.0f, 121, 2, PLAYER_ACTION_CHARGED_CAST_0},
        {"held on at level 2", 1000.0f, 200, 2, PLAYER_ACTION_CHARGED_CAST_0},
        {"too little MP", 299.0f, 121, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remove_actors();
        play_flag(GF_ITEM_COUNT + 72) = 1;
        play_flag(GF_MAGIC_LEVEL_0) = 1;
        g_play_state.selected_magic = 72;
        g_play_state.magic_charge = 0.0f;
        g_play_state.charge_level = 0;
        GoActor& actor = hero();
        g_play_state.equip_bonus.charge_rate = 1.0f;
        g_play_state.status.mp = g_play_state.mp_trail = g_play_state.status.max_mp = c.mp; // no regeneration
        g_input_last_force = -1;
        for (int t = 0; t < c.held_ticks; ++t)
            control_step(actor, buttons(INPUT_SHOT, t == 0 ? INPUT_SHOT : 0));
        EXPECT_EQ(g_play_state.charge_level, c.level);
        const float mp = g_play_state.status.mp;
        control_step(actor, InputRecord{});
        EXPECT_EQ(actor.script.current_action, c.cast);
        EXPECT_EQ(g_play_state.charge_level, 0);
        EXPECT_EQ(g_play_state.status.mp, c.level > 0 ? mp - 300.0f : mp);
        EXPECT_EQ(g_input_last_force, c.level > 0 ? 1 : -1);
    }
    g_play_state.selected_magic = PLAY_NO_MAGIC;
}

// The wheel and the sword keys step over the owned bracelets; the choice is applied with the chime
// only when the script lets the hero act, and a wheel step leaves the wheel deaf for 15 ticks.
TEST_F(PlayerControlTest, MagicIsChosenByTheWheelAndTheSwordKeysSkippingWhatIsNotOwned)
{
    const PlayFlagsScope kept_flags;
    GoActor& actor = hero();
    play_flag(GF_ITEM_COUNT + 72) = play_flag(GF_ITEM_COUNT + 74) = 1;
    play_flag(GF_ITEM_COUNT + 73) = 0;
    g_play_state.selected_magic = 72;
    InputRecord wheel{};
    wheel.wheel = 120;
    // The choice is a request, applied on the next step while the stand allows attacks.
    const auto select = [&](const InputRecord& record) {
        tick(actor, record);
        const std::int32_t requested = control(actor).requested_magic;
        tick(actor);
        return requested;
    };
    EXPECT_EQ(select(wheel), 74) << "73 is not owned";
    EXPECT_EQ(g_play_state.selected_magic, 74);
    EXPECT_EQ(control(actor).requested_magic, PLAYER_NO_MAGIC_REQUEST);
    for (int t = 0; t < 14; ++t)
        tick(actor, wheel);
    EXPECT_EQ(g_play_state.selected_magic, 74) << "deaf for 15 ticks";
    EXPECT_EQ(select(wheel), 72) << "the wheel wraps round";
    EXPECT_EQ(select(buttons(INPUT_SWORD_REVU, INPUT_SWORD_REVU)), 74);
    tick(actor, buttons(INPUT_SWORD1, INPUT_SWORD1));
    EXPECT_EQ(control(actor).requested_magic, PLAYER_NO_MAGIC_REQUEST) << "SWORD1 picks 73, not owned";
    EXPECT_EQ(select(buttons(INPUT_SWORD0, INPUT_SWORD0)), 72);
    EXPECT_EQ(g_play_state.selected_magic, 72);
    // During a swing (switch 0 off) the request waits for the stand.
    tick(actor, buttons(INPUT_ACTION, INPUT_ACTION));
    ASSERT_EQ(actor.script.current_action, PLAYER_ACTION_SWING_FIRST);
    tick(actor, buttons(INPUT_SWORD2, INPUT_SWORD2));
    tick(actor);
    EXPECT_EQ(g_play_state.selected_magic, 72);
    EXPECT_EQ(control(actor).requested_magic, 74);
    ticks(actor, 8);
    EXPECT_EQ(g_play_state.selected_magic, 74);
    EXPECT_EQ(control(actor).requested_magic, PLAYER_NO_MAGIC_REQUEST);
    g_play_state.selected_magic = PLAY_NO_MAGIC;
}

// USE releases the boost only with the gauge full (the step's income comes before the release).
TEST_F(PlayerControlTest, TheBoostIsReleasedOnlyWithAFullGauge)
{
    const PlayFlagsScope kept_flags;
    for (const float gauge : {20000.0f, 30000.0f}) {
        SCOPED_TRACE(gauge);
        remove_actors();
        play_flag(GF_BOOST_RUNNING) = 0;
        g_play_state.powerup_bits = 0;
        GoActor& actor = hero();
        g_play_state.boost_gauge = gauge;
        control_step(actor, buttons(INPUT_USE, INPUT_USE));
        EXPECT_EQ(play_flag(GF_BOOST_RUNNING) != 0, gauge == 30000.0f);
    }
    player_powerups_clear();
    g_play_state.powerup_bits = 0;
}

// ---- The hero's update -------------------------------------------------------------------------------

// The fallen hero opens the game over on exactly its 100th whole tick, once; in the no-death mode
// it stands up at 1 HP on the next tick with the battle over.
TEST_F(PlayerControlTest, TheFallenHerosGameOverComesOnTheHundredthTickUnlessItCannotDie)
{
    GoActor& actor = hero();
    fill_dialog_pool();
    const LevelCurve saved_curve = g_gameinfo.player_hp;
    g_gameinfo.player_hp = {100.0f, 100.0f}; // the recomputed maximum stays what it was
    g_play_state.base_max_hp = g_play_state.status.max_hp = 100.0f;
    const std::int32_t saved_level = g_play_state.status.level;
    g_play_state.status.level = PLAY_LEVEL_MAX; // no level-up heals the hero on the recompute
    play_flag(GF_NO_DEATH) = 1;
    play_flag(GF_BATTLE) = 1;
    actor.status.hp = g_play_state.status.hp = 0.0f;
    tick(actor);
    EXPECT_EQ(actor.status.hp, 1.0f);
    EXPECT_EQ(g_play_state.status.hp, 1.0f);
    EXPECT_EQ(play_flag(GF_BATTLE), 0);
    EXPECT_EQ(actor.defeat_counter, 0);

    play_flag(GF_NO_DEATH) = 0;
    actor.status.hp = g_play_state.status.hp = 0.0f;
    g_game_over = 0;
    int opened_at = 0;
    for (int t = 1; t <= 120; ++t) {
        tick(actor);
        if (g_game_over && !opened_at) opened_at = t;
    }
    EXPECT_EQ(opened_at, 100);
    EXPECT_EQ(actor.defeat_counter, 100);
    EXPECT_EQ(actor.hit_shape.class_bits & HIT_ACTIVE, 0u);
    g_game_over = 0;
    g_gameinfo.player_hp = saved_curve;
    g_play_state.status.level = saved_level;
}

// A plunge lands with its wave 0.6 ahead at the ground + 0.2 (effect 9 after a double jump, 12
// otherwise); a plain landing makes none and toggles the landing-dust bit; either way the double
// jump starts over with its delay.
TEST_F(PlayerControlTest, APlungeLandsWithItsWaveAndAPlainLandingWithDust)
{
    struct Case {
        const char* name;
        std::uint8_t finisher;
        std::int32_t action;
        std::int32_t double_jump;
        std::int32_t wave;
    };
    const Case cases[] = {
        {"a plunge", 1, PLAYER_ACTION_PLUNGE, 0, 12},
        {"a plunge after a double jump", 1, PLAYER_ACTION_PLUNGE, 1, 9},
        {"a plain landing", 0, 2, 1, -1},
        {"a finisher that is no plunge", 1, PLAYER_ACTION_AIR_SWING, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remove_actors();
        GoActor& actor = hero();
        PlayerControl& state = control(actor);
        actor.script.RequestAction(c.action, false);
        state.finisher = c.finisher;
        state.double_jump = c.double_jump;
        actor.attack_facing = 0.0f;
        const std::uint32_t dust = actor.walk_flags & ACTOR_WALK_STEPPED;
        actor.event_bits |= ACTOR_EVENT_LANDED;
        g_whole_tick = 0; // the physics alone, then the landing
        g_draw_frame = 0;
        actor.Update();
        const GoEffect* wave = nullptr;
        for (std::int32_t i = 0; i < g_pool_effect.count; ++i) {
            const auto* effect = static_cast<const GoEffect*>(g_pool_effect.active[i]);
            if (effect->effect_id == 12 || effect->effect_id == 9) wave = effect;
        }
        if (c.wave < 0) {
            EXPECT_EQ(wave, nullptr);
            EXPECT_NE(actor.walk_flags & ACTOR_WALK_STEPPED, dust);
        } else {
            ASSERT_NE(wave, nullptr);
            EXPECT_EQ(wave->effect_id, c.wave);
        }
        EXPECT_EQ(state.double_jump, 0);
        EXPECT_EQ(state.double_jump_delay, 6);
        EXPECT_EQ(state.finisher, 0);
        EXPECT_EQ(actor.event_bits, 0u);
    }
}

// With the scene's bounds on a push toward the edge leaves the hero on it; bounds read the wrong
// way round still give one place.
TEST_F(PlayerControlTest, TheScenesBoundsHoldTheHero)
{
    const PlayFlagsScope kept_flags;
    struct Case {
        const char* name;
        float min_x, max_x;
        float x;
    };
    const Case cases[] = {
        {"the edge holds", -5.0f, 0.5f, 0.5f},
        {"reversed bounds: the smaller wins", 0.5f, -5.0f, -5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remove_actors();
        GoActor& actor = hero();
        play_flag(GF_SCENE_BOUNDS) = 1;
        g_play_state.area_min_x = c.min_x;
        g_play_state.area_max_x = c.max_x;
        g_play_state.area_min_z = -5.0f;
        g_play_state.area_max_z = 5.0f;
        actor.push_velocity = D3DXVECTOR3(0.3f, 0.0f, 0.0f);
        ticks(actor, 10);
        EXPECT_NEAR(actor_position(actor).x, c.x, 1e-5f);
        EXPECT_NEAR(actor.hit_shape.centre.x, c.x, 1e-5f);
    }
}

// ---- Gauges ---------------------------------------------------------------------------------------------

// The boost gauge grows by 1 a step at full HP and by about 50.5 at 1 HP of 100, never in events;
// MP waits for its trail after a cast, then comes back by R + 5 a step, never past its maximum.
TEST_F(PlayerControlTest, TheBoostIncomeAndMpRegenerationFollowTheHero)
{
    const PlayFlagsScope kept_flags;
    GoActor& actor = hero();
    StatusBlock& status = g_play_state.status;
    const auto step = [&] { player_gauges_step(actor); };
    struct Case {
        float hp;
        float income;
    };
    for (const Case& c : {Case{100.0f, 1.0f}, Case{1.0f, 50.5f}}) {
        status.max_hp = 100.0f;
        status.hp = c.hp;
        g_play_state.boost_gauge = 0.0f;
        step();
        EXPECT_NEAR(g_play_state.boost_gauge, c.income, 1e-4f);
    }
    g_event_lock_count[EVENT_LOCK_EVENT] = 1;
    g_play_state.boost_gauge = 0.0f;
    step();
    EXPECT_EQ(g_play_state.boost_gauge, 0.0f);
    g_event_lock_count[EVENT_LOCK_EVENT] = 0;

    g_play_state.selected_magic = 72;
    play_flag(GF_MAGIC_LEVEL_0) = 1; // R = 4
    status.max_mp = 1000.0f;
    status.mp = 700.0f;
    g_play_state.mp_trail = 1000.0f; // a cast of 300 just now
    int still = 0;
    while (g_play_state.mp_trail > status.mp && still < 100) {
        step();
        EXPECT_EQ(status.mp, 700.0f);
        ++still;
    }
    EXPECT_EQ(still, 25) << "the trail falls by R + 8";
    step();
    EXPECT_EQ(status.mp, 709.0f);
    status.mp = g_play_state.mp_trail = 995.0f;
    step();
    EXPECT_EQ(status.mp, 1000.0f);
    g_play_state.selected_magic = PLAY_NO_MAGIC;
    g_play_state.boost_gauge = 0.0f;
}
