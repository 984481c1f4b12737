/*
 * Tests the boss script command and its two waits, driven through the script harness. The rows
 * fixture installs boss classes whose updates log to g_boss_log, and sets the current scene to an
 * arena folder. A script built from call words then runs, and each test reads the resulting
 * bosses, their control blocks and the log. Both waits read the boss that boss_waited_on returns.
 * The tests show this follows class order, not the boss the commands reached, so the last-arena
 * test can leave the two apart.
 */
#include "doubles/boss_doubles.h"
#include "doubles/script_harness.h"
#include "game/g_game_flags.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/boss/go_boss1_local.h"
#include "object/boss/go_boss7_local.h"
#include "object/obj_pools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The first boss's arena folder, used by most tests; the class test shows this one makes
// GO_CLASS_BOSS1.
constexpr const char* k_boss1_arena = "s_20\\s_2099\\";
// The last arena: it makes GO_CLASS_BOSS7 while GF_BOSS7_DEFEATED is 0 and GO_CLASS_BOSS8 once the
// flag is set.
constexpr const char* k_last_arena = "s_62\\s_6298\\";
// A move target the standing stand-ins never reach: their frame would end a move at their feet.
constexpr D3DVECTOR k_far = {100.0f, 0.0f, 0.0f};

// Wraps the words of one boss command, with its code first, into a single script call.
std::string boss_call(const std::string& words)
{
    return script_call(149, words);
}

// A call word of the boss command with the count given, whatever words follow it.
std::string boss_call_counted(std::uint32_t count, const std::string& words)
{
    // ORs the count into the fixed call word, so a test can state a count that disagrees with the
    // words actually written after it.
    return "word " + std::to_string(0x02095000u | count) + " " + words + "\n";
}

// Collects the class code of every pooled row that currently has a boss, in pool order, so tests
// can check that exactly one class, or none, was made.
std::vector<std::uint8_t> classes_with_a_boss()
{
    std::vector<std::uint8_t> classes;
    for (const ObjPoolRow& row : boss_pool_rows())
        if (boss_of_class(row.class_code)) classes.push_back(row.class_code);
    return classes;
}

// Compares the translation of the world matrix exactly, since creation copies the given
// coordinates unchanged.
void expect_position(const GoBoss& boss, float x, float y, float z)
{
    const D3DXVECTOR3 at = matrix_position(boss.world);
    EXPECT_EQ(at.x, x);
    EXPECT_EQ(at.y, y);
    EXPECT_EQ(at.z, z);
}

// The field name is streamed into each failure so a mismatch says which vector differed.
void expect_vector(const D3DVECTOR& actual, const D3DVECTOR& expected, const char* field)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x) << field;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << field;
    EXPECT_FLOAT_EQ(actual.z, expected.z) << field;
}

// Checks every field of the control block, so a command that writes one field and also stirs
// another fails here.
void expect_block(const BossControl& actual, const BossControl& expected)
{
    EXPECT_EQ(actual.mode, expected.mode);
    EXPECT_EQ(actual.anim, expected.anim);
    EXPECT_EQ(actual.anim_blend, expected.anim_blend);
    EXPECT_EQ(actual.anim_first, expected.anim_first);
    EXPECT_EQ(actual.anim_last, expected.anim_last);
    EXPECT_FLOAT_EQ(actual.alpha_rate, expected.alpha_rate);
    EXPECT_FLOAT_EQ(actual.alpha_target, expected.alpha_target);
    expect_vector(actual.move_target, expected.move_target, "move_target");
    expect_vector(actual.move_velocity, expected.move_velocity, "move_velocity");
    EXPECT_FLOAT_EQ(actual.move_stop_radius, expected.move_stop_radius);
    EXPECT_FLOAT_EQ(actual.yaw_target, expected.yaw_target);
    EXPECT_FLOAT_EQ(actual.turn_speed, expected.turn_speed);
    EXPECT_FLOAT_EQ(actual.value_f, expected.value_f);
    EXPECT_EQ(actual.value_i, expected.value_i);
}

// The harness over a scene list whose current scene is an arena, the arena table's rows making
// the logging bosses.
class BossRowsTest : public ScriptHarnessTest {
protected:
    // Installs the logging classes and clears the log, so each test starts with only its own
    // entries.
    void SetUp() override
    {
        ScriptHarnessTest::SetUp();
        m_rows = boss_logging_classes();
        boss_install_classes(m_rows);
        g_boss_log.clear();
    }
    // Puts the game's classes back for other suites, and clears the log last so nothing written
    // during the base teardown carries over.
    void TearDown() override
    {
        boss_install_classes(boss_game_classes());
        ScriptHarnessTest::TearDown();
        g_boss_log.clear();
    }

    void enter(const char* folder)
    {
        // The first record is a plain scene; passing 1 makes the arena folder the current scene,
        // the one that picks the boss class.
        const SceneListRecord records[] = {{.path = "s_00\\s_0000\\"}, {.path = folder}};
        set_scenes(records, 1);
    }

    // The installed rows, which a test may edit and reinstall, as the routing test does with row
    // 1.
    std::vector<BossClass> m_rows;
};

// ---- Without a boss ---------------------------------------------------------------------------------
TEST_F(BossRowsTest, WithoutABossBothWaitsPassAndEveryCommandDoesNothing)
{
    // One call for each code 1-9 with plausible words, so every command meets the missing boss.
    std::string commands;
    for (const char* words :
         {"1", "2 1", "3 7 1", "4 0.5 1.0", "5 1.0 3.0 0.0 4.0 0.5", "6 90.0 0.1", "7 3", "8", "9 2.5"})
        commands += boss_call(words);
    const std::string waits = script_call(108) + script_call(109);
    enter(k_boss1_arena);
    // The waits follow the commands, so the script can only end if each command returned without a
    // boss and neither wait held.
    const ScriptState state = run_script(commands + waits);
    EXPECT_TRUE(state.ended) << "neither wait held the script";
    EXPECT_TRUE(classes_with_a_boss().empty());
    EXPECT_TRUE(g_boss_log.empty());
}

// ---- Creation ---------------------------------------------------------------------------------------
TEST_F(BossRowsTest, CreationRunsInitOnceAndASecondCreationOnlyMoves)
{
    // The integer value 42 is written right after creation, so it marks whether a second creation
    // reran Init and reset the block.
    enter(k_boss1_arena);
    run_script(boss_call("0 1.0 2.0 3.0") + boss_call("7 42"));
    GoBoss* boss = boss_of_class(GO_CLASS_BOSS1);
    ASSERT_NE(boss, nullptr);
    expect_position(*boss, 1.0f, 2.0f, 3.0f);
    const std::uint32_t id = boss->object_id;

    // A second code 0 in the same arena must reuse the same object and id and only move it to the
    // new coordinates.
    run_script(boss_call("0 -4.0 0.5 6.0"));
    ASSERT_EQ(boss_of_class(GO_CLASS_BOSS1), boss);
    EXPECT_EQ(boss->object_id, id);
    expect_position(*boss, -4.0f, 0.5f, 6.0f);
    EXPECT_EQ(boss->control.value_i, 42) << "Init did not run again";
    EXPECT_EQ(boss_log_of(GO_CLASS_BOSS1, BossEvent::init).size(), 1u);
    EXPECT_EQ(classes_with_a_boss(), std::vector<std::uint8_t>{GO_CLASS_BOSS1});
}

// Each arena's class is made by command 0 and gets the other commands on its first block; the
// folder compares without regard to case.
TEST_F(BossRowsTest, TheArenaOfTheCurrentSceneChoosesTheClass)
{
    // Each row sets the arena folder and the defeated flag for one run, with the class that
    // command 0 must then make.
    struct Case {
        const char* folder;
        std::int32_t boss7_defeated;
        std::uint8_t expected; // 0: none
    };
    // Two arenas map to GO_CLASS_BOSS5, an upper-case folder still matches, a near-miss folder
    // makes nothing, and the flag only changes the 6298 folder, not 6299.
    const Case cases[] = {
        {"s_20\\s_2099\\", 0, GO_CLASS_BOSS1},
        {"s_36\\s_3699\\", 0, GO_CLASS_BOSS2},
        {"s_25\\s_2599\\", 0, GO_CLASS_BOSS3},
        {"s_45\\s_4599\\", 0, GO_CLASS_BOSS4},
        {"s_55\\s_5699\\", 0, GO_CLASS_BOSS5},
        {"s_61\\s_6199\\", 0, GO_CLASS_BOSS5},
        {"s_62\\s_6299\\", 0, GO_CLASS_BOSS7},
        {"s_62\\s_6298\\", 0, GO_CLASS_BOSS7},
        {"s_62\\s_6298\\", 1, GO_CLASS_BOSS8},
        {"S_20\\S_2099\\", 0, GO_CLASS_BOSS1},
        {"s_20\\s_2098\\", 0, 0},
        {"s_62\\s_6299\\", 1, GO_CLASS_BOSS7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " with the flag " + std::to_string(c.boss7_defeated));
        // Every case starts from an empty pool, so a boss left by the previous case cannot satisfy
        // it.
        obj_destroy_all();
        enter(c.folder);
        play_flag(GF_BOSS7_DEFEATED) = c.boss7_defeated;
        // The value 5 checks that the other commands reach the class that was just made.
        run_script(boss_call("0 1.0 2.0 3.0") + boss_call("7 5"));
        const std::vector<std::uint8_t> expected =
            c.expected ? std::vector<std::uint8_t>{c.expected} : std::vector<std::uint8_t>{};
        ASSERT_EQ(classes_with_a_boss(), expected);
        if (!c.expected) continue;
        EXPECT_EQ(boss_of_class(c.expected)->control.value_i, 5);
        expect_position(*boss_of_class(c.expected), 1.0f, 2.0f, 3.0f);
    }
}

TEST_F(BossRowsTest, OnceGoBoss7IsDefeatedTheLastArenaCommandsGoBoss8WhileTheWaitsWatchGoBoss7)
{
    enter(k_last_arena);
    // Makes GoBoss7 before the flag is set; it stays in the pool for the rest of the test.
    run_script(boss_call("0 1.0 0.0 1.0"));
    GoBoss* boss7 = boss_of_class(GO_CLASS_BOSS7);
    ASSERT_NE(boss7, nullptr);

    play_flag(GF_BOSS7_DEFEATED) = 1;
    // With the flag set, creation, the value and the kill all reach a new GoBoss8, while GoBoss7
    // keeps its block, its position and its life.
    run_script(boss_call("0 5.0 0.0 5.0") + boss_call("7 9") + boss_call("1"));
    GoBoss* boss8 = boss_of_class(GO_CLASS_BOSS8);
    ASSERT_NE(boss8, nullptr);
    EXPECT_EQ(boss8->control.value_i, 9);
    EXPECT_NE(boss8->flags & GO_FLAG_DEAD, 0);
    EXPECT_EQ(boss7->control.value_i, 0);
    EXPECT_EQ(boss7->flags & GO_FLAG_DEAD, 0) << "the script cannot reach GoBoss7 any more";
    expect_position(*boss7, 1.0f, 0.0f, 1.0f);

    // Only GoBoss7 has a non-zero stop radius here, so the move wait holding shows it watches
    // GoBoss7.
    boss7->control.move_stop_radius = 1.0f;
    EXPECT_TRUE(run_script(script_call(109), 3).waits);
    boss7->control.move_stop_radius = 0.0f;
    // Swapping the radii lets the wait pass even though GoBoss8 is still moving, since only the
    // first boss in class order is watched.
    boss8->control.move_stop_radius = 1.0f;
    EXPECT_TRUE(run_script(script_call(109)).ended);
}

// ---- Codes 1-9 --------------------------------------------------------------------------------------
struct ControlCase {
    const char* name;
    std::string words;
    // Sets the fields the command should write on a zeroed block; leaving it all zero means the
    // boss must log no change at all.
    std::function<void(BossControl&)> expected; // applied to the block the boss had
    // What the boss's own frame then makes of the block on its next tick; null: nothing.
    std::function<void(BossControl&)> settled = nullptr;
};

// Prints only the case name, so each parameterised test is labelled by it.
void PrintTo(const ControlCase& c, std::ostream* out)
{
    *out << c.name;
}

class BossControlTest : public BossRowsTest, public ::testing::WithParamInterface<ControlCase> {};

// The boss stands at (1, 0, 1) with an active hit shape; its update logs the block it finds.
TEST_P(BossControlTest, CommandWritesTheBlockTheBossReads)
{
    const ControlCase& c = GetParam();
    enter(k_boss1_arena);
    // Made directly rather than by command 0, so its block starts zeroed and only the command
    // under test writes to it.
    GoBoss* boss = boss_make_logging(GO_CLASS_BOSS1);
    ASSERT_NE(boss, nullptr);
    matrix_set_position(boss->world, {1.0f, 0.0f, 1.0f});
    // The boss is given an active hit shape, so a case can check whether the command leaves that
    // shape alone.
    boss->hit_shape.class_bits = HIT_OBJECT | HIT_ACTIVE;
    BossControl expected{};
    c.expected(expected);

    EXPECT_TRUE(run_script(boss_call(c.words)).ended);
    // One more tick lets the boss's update see the block; the command alone logs nothing.
    step(); // the boss's next tick
    const std::vector<BossLogEntry> seen = boss_log_of(GO_CLASS_BOSS1, BossEvent::control);
    const BossControl untouched{};
    // A wholly zero expectation means the code must be ignored, so any logged change at all fails.
    if (std::memcmp(&expected, &untouched, sizeof expected) == 0) {
        EXPECT_TRUE(seen.empty()) << "nothing written, nothing for the boss to find";
        return;
    }
    BossControl settled = expected;
    if (c.settled) c.settled(settled);
    // A case with a settle step needs two log entries: the block as the command wrote it, then as
    // the boss's own frame left it.
    const std::size_t finds = c.settled ? 2u : 1u;
    ASSERT_EQ(seen.size(), finds) << "the boss's update found the block changed";
    expect_block(seen.front().control, expected);
    expect_block(seen.back().control, settled);
    expect_block(boss->control, settled);
}

// The words start with the command code; the rest are read in order as the fields below.
const ControlCase k_control_cases[] = {
    {"script mode", "2 3", [](BossControl& b) { b.mode = 3; }},
    {"animation with three words", "3 7 1",
     [](BossControl& b) {
         b.anim = 7;
         b.anim_blend = 1;
         // With only three words the last frame reads -1, unlike a counted call whose missing
         // words read 0.
         b.anim_last = -1;
     }},
    {"animation with four words", "3 7 0 5",
     [](BossControl& b) {
         b.anim = 7;
         b.anim_first = 5;
         b.anim_last = -1;
     }},
    {"animation with five words", "3 7 1 10 20",
     [](BossControl& b) {
         b.anim = 7;
         b.anim_blend = 1;
         b.anim_first = 10;
         b.anim_last = 20;
     }},
    {"alpha", "4 0.5 0.25",
     [](BossControl& b) {
         b.alpha_rate = 0.5f;
         b.alpha_target = 0.25f;
     }},
    {"move: the velocity points from the boss to the target", "5 2.0 4.0 0.0 5.0 0.5",
     [](BossControl& b) {
         b.move_target = {4.0f, 0.0f, 5.0f};
         // From (1, 0, 1) to (4, 0, 5) is (3, 0, 4), of length 5; scaled to speed 2 that gives
         // (1.2, 0, 1.6).
         b.move_velocity = {1.2f, 0.0f, 1.6f};
         b.move_stop_radius = 0.5f;
     }},
    {"move onto the boss's own position", "5 2.0 1.0 0.0 1.0 0.5",
     [](BossControl& b) {
         // A target at the boss's own spot leaves the velocity zero; on the next tick the boss's
         // frame ends the move by zeroing the stop radius.
         b.move_target = {1.0f, 0.0f, 1.0f};
         b.move_stop_radius = 0.5f;
     },
     [](BossControl& b) { b.move_stop_radius = 0.0f; }},
    {"turn 270 degrees: -90 less a half turn", "6 270.0 0.1",
     [](BossControl& b) {
         // 270 degrees folds to -90, less a half turn gives -270 degrees, which is -4.712389
         // radians.
         b.yaw_target = -4.712389f;
         b.turn_speed = 0.1f;
     }},
    {"turn -270 degrees: not folded", "6 -270.0 0.1",
     [](BossControl& b) {
         // -270 is not folded, so less a half turn gives -450 degrees, which is -7.853982 radians.
         b.yaw_target = -7.853982f;
         b.turn_speed = 0.1f;
     }},
    {"integer value", "7 -12", [](BossControl& b) { b.value_i = -12; }},
    {"code 8 does nothing", "8 5", [](BossControl&) {}},
    {"float value", "9 2.5", [](BossControl& b) { b.value_f = 2.5f; }},
    {"code 10 is ignored", "10 5", [](BossControl&) {}},
    {"code 125 of another class is ignored", "125", [](BossControl&) {}},
    {"a negative code is ignored", "-1 5", [](BossControl&) {}},
};

INSTANTIATE_TEST_SUITE_P(Codes, BossControlTest, ::testing::ValuesIn(k_control_cases));

// A class with its own command gets every command but creation, its block untouched; a class
// without one has them on its block, where the class codes 125-127 change nothing.
std::vector<std::string> g_routed;

TEST_F(BossRowsTest, ClassCommandsGoToTheClasssOwnCommandElseToItsBlock)
{
    // Only row 1 gets a hook; the other rows keep their block handling.
    m_rows[1].hooks.script_command = [](GoBoss& boss, std::uint32_t count,
                                        std::span<const ScriptWord> words) {
        g_routed.push_back(std::to_string(boss.class_code) + ": " + std::to_string(words[0]) + " of " +
                           std::to_string(count));
    };
    boss_install_classes(m_rows);
    // The count includes the code word, so "126 1 2 3" is a call of 4, while "125 1", "127 4" and
    // "7 42" are calls of 2.
    const std::string commands = boss_call("0 1.0 2.0 3.0") + boss_call("125 1") + boss_call("126 1 2 3") +
                                 boss_call("127 4") + boss_call("7 42");
    struct Case {
        const char* folder;
        std::uint8_t class_code;
        std::vector<std::string> routed;
        std::int32_t value_i;
    };
    // The hooked class gets everything but creation, with its block still zero; the unhooked
    // GoBoss1 ignores 125-127 and stores only 42.
    const Case cases[] = {
        {"s_36\\s_3699\\", GO_CLASS_BOSS2, {"3: 125 of 2", "3: 126 of 4", "3: 127 of 2", "3: 7 of 2"}, 0},
        {k_boss1_arena, GO_CLASS_BOSS1, {}, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        g_routed.clear();
        enter(c.folder);
        run_script(commands);
        const GoBoss* boss = boss_of_class(c.class_code);
        ASSERT_NE(boss, nullptr);
        expect_position(*boss, 1.0f, 2.0f, 3.0f);
        EXPECT_EQ(g_routed, c.routed);
        BossControl expected{};
        expected.value_i = c.value_i;
        expect_block(boss->control, expected);
    }
}

// A kill flags the boss dead and clears HIT_ACTIVE, but leaves it in the pool for a later sweep.
TEST_F(BossRowsTest, KillMarksTheBossDeadAndOutOfTheHitTests)
{
    enter(k_boss1_arena);
    GoBoss* boss = boss_make_logging(GO_CLASS_BOSS1);
    ASSERT_NE(boss, nullptr);
    boss->hit_shape.class_bits = HIT_OBJECT | HIT_ACTIVE;
    run_script(boss_call("1"));
    EXPECT_NE(boss->flags & GO_FLAG_DEAD, 0);
    EXPECT_EQ(boss->hit_shape.class_bits, HIT_OBJECT);
    EXPECT_EQ(boss_of_class(GO_CLASS_BOSS1), boss) << "the sweep deletes it, not the command";
}

// ---- Argument counts --------------------------------------------------------------------------------
// The count of the call word rules: words it does not reach are 0 even when the code holds them,
// and words it reaches past the end of the code are 0 too.
TEST_F(BossRowsTest, WordsTheCallDoesNotHoldReadAsZero)
{
    // The position is checked whenever the boss exists; the expected block, if given, holds the
    // only fields that should be non-zero.
    struct Case {
        const char* name;
        std::string body;
        bool created;
        D3DXVECTOR3 position;
        std::function<void(BossControl&)> expected;
    };
    // A count of 0 skips the command; a count of 1 creates at the origin; a count of 4 with only
    // "0 1.5" reads y and z as 0.
    const Case cases[] = {
        {"a count of 0 is ignored", boss_call_counted(0, "0"), false, {}, nullptr},
        {"count 1: creation at the origin", boss_call_counted(1, "0"), true, {0.0f, 0.0f, 0.0f}, nullptr},
        {"count 4 with two words left in the code",
         boss_call_counted(4, "0 1.5"),
         true,
         {1.5f, 0.0f, 0.0f},
         nullptr},
        {"count 2 leaves the next instruction unread",
         boss_call_counted(2, "0 1.5") + "SCRIPT_OP_YIELD\n",
         true,
         {1.5f, 0.0f, 0.0f},
         nullptr},
        {"animation: count 5 with three words left in the code",
         boss_call("0 1.0 2.0 3.0") + boss_call_counted(5, "3 7 1"),
         true,
         {1.0f, 2.0f, 3.0f},
         [](BossControl& b) {
             b.anim = 7;
             b.anim_blend = 1;
         }},
        {"move with four words: z and the stop radius are 0",
         boss_call("0 0.0 0.0 0.0") + boss_call("5 2.0 3.0 4.0"),
         true,
         {0.0f, 0.0f, 0.0f},
         [](BossControl& b) {
             b.move_target = {3.0f, 4.0f, 0.0f};
             b.move_velocity = {1.2f, 1.6f, 0.0f};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        obj_destroy_all();
        enter(k_boss1_arena);
        run_script(c.body, 2);
        GoBoss* boss = boss_of_class(GO_CLASS_BOSS1);
        ASSERT_EQ(boss != nullptr, c.created);
        if (!boss) continue;
        expect_position(*boss, c.position.x, c.position.y, c.position.z);
        BossControl expected{};
        if (c.expected) c.expected(expected);
        expect_block(boss->control, expected);
    }
}

// ---- The waits --------------------------------------------------------------------------------------
TEST_F(BossRowsTest, AnimationWaitNeedsTheAskedRangeAndItsEnd)
{
    struct Case {
        const char* name;
        std::uint32_t range;
        std::uint32_t state;
        bool waits;
    };
    // The wait passes only when the playing range matches control.anim and the ended bit is set;
    // the blending bit changes nothing either way.
    const Case cases[] = {
        {"another range, long ended", 4, MODEL_STATE_ENDED, true},
        {"another range, blending and ended", 4, MODEL_STATE_ENDED | MODEL_STATE_BLENDING, true},
        {"the asked range, still playing", 3, 0, true},
        {"the asked range, blending in", 3, MODEL_STATE_BLENDING, true},
        {"the asked range, ended", 3, MODEL_STATE_ENDED, false},
    };
    GoBoss* boss = boss_make_logging(GO_CLASS_BOSS4);
    ASSERT_NE(boss, nullptr);
    boss->control.anim = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boss->body.instance.range = c.range;
        boss->body.instance.state = c.state;
        const ScriptState state = run_script(script_call(108), 30);
        EXPECT_EQ(state.waits, c.waits);
        EXPECT_EQ(state.ended, !c.waits);
        if (c.waits) {
            // A held wait leaves the program counter on the call, so it is tested again on the
            // next run.
            EXPECT_EQ(state.pc, 0u) << "the wait stands on its call word";
        }
    }
}

TEST_F(BossRowsTest, AWaitingScriptGoesOnOnceTheBossGetsThere)
{
    // The boss's range starts as 5 against the asked 6 and its move target is far off, so both
    // waits hold until the test changes them.
    GoBoss* boss = boss_make_logging(GO_CLASS_BOSS4); // the frame's own steps: no think ends the move
    ASSERT_NE(boss, nullptr);
    boss->control.anim = 6;
    boss->body.instance.range = 5;
    boss->body.instance.state = MODEL_STATE_ENDED;
    boss->control.move_target = k_far; // a move that does not arrive by itself
    boss->control.move_stop_radius = 0.25f;
    load_script(script_call(108) + script_call(109));
    EXPECT_TRUE(run_ticks(3).waits);
    // Matching the range passes the animation wait, and the script moves on to hold at the move
    // wait.
    boss->body.instance.range = 6;
    const ScriptState on_move = run_ticks(3);
    EXPECT_TRUE(on_move.waits);
    EXPECT_EQ(on_move.pc, 1u) << "past the animation wait, standing on the move wait";
    // A zero stop radius is what lets the move wait pass, even though the boss has not reached its
    // target.
    boss->control.move_stop_radius = 0.0f;
    EXPECT_TRUE(run_ticks(1).ended);
}

TEST_F(BossRowsTest, MoveWaitPassesOnlyAtAStopRadiusOfExactlyZero)
{
    struct Case {
        float radius;
        bool waits;
    };
    // The wait compares with exact zero, so -0.0 passes like 0.0 while 1e-7 of either sign still
    // holds.
    const Case cases[] = {{0.0f, false}, {-0.0f, false}, {1e-7f, true}, {-1e-7f, true}, {2.0f, true}};
    GoBoss* boss = boss_make_logging(GO_CLASS_BOSS5);
    ASSERT_NE(boss, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        // The target is set again in each case, so a case cannot pass by the boss having already
        // reached it.
        boss->control.move_target = k_far;
        boss->control.move_stop_radius = c.radius;
        const ScriptState state = run_script(script_call(109), 5);
        EXPECT_EQ(state.waits, c.waits);
        EXPECT_EQ(state.ended, !c.waits);
    }
}

// The first live boss in the class order 1, 2, 3, 4, 5, 7, 8, dead or not.
TEST_F(BossRowsTest, TheWaitsWatchTheFirstBossInClassOrder)
{
    struct Case {
        std::vector<std::uint8_t> present;
        std::uint8_t watched;
        bool watched_dead;
    };
    // Creation order differs from class order in several rows; the last row kills the watched
    // GoBoss2, which is still chosen over GoBoss4.
    const Case cases[] = {
        {{GO_CLASS_BOSS8, GO_CLASS_BOSS7}, GO_CLASS_BOSS7, false},
        {{GO_CLASS_BOSS5, GO_CLASS_BOSS3}, GO_CLASS_BOSS3, false},
        {{GO_CLASS_BOSS2, GO_CLASS_BOSS1, GO_CLASS_BOSS4}, GO_CLASS_BOSS1, false},
        {{GO_CLASS_BOSS8}, GO_CLASS_BOSS8, false},
        {{GO_CLASS_BOSS4, GO_CLASS_BOSS2}, GO_CLASS_BOSS2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.watched));
        obj_destroy_all();
        for (std::uint8_t code : c.present) {
            GoBoss* boss = boss_make_logging(code);
            ASSERT_NE(boss, nullptr);
            boss->control.move_target = k_far;
            // Only the boss expected to be watched gets a non-zero radius, so the move wait holds
            // only if the wait reads that boss.
            boss->control.move_stop_radius = code == c.watched ? 1.0f : 0.0f;
            if (code == c.watched && c.watched_dead) go_kill(*boss);
        }
        ASSERT_NE(boss_waited_on(), nullptr);
        EXPECT_EQ(boss_waited_on()->class_code, c.watched);
        EXPECT_TRUE(run_script(script_call(109), 3).waits);
    }
}

} // namespace
