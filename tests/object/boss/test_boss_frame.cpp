/*
 * Tests the shared boss frame through GoBoss8 on the boss test world. Each test copies the game's
 * class rows into m_rows and edits GoBoss8's row, and make() installs those rows through a
 * BossClassesScope before it creates the boss at k_home. Hooks that log their names into g_steps
 * check the order of the frame's steps. Other tests drive the boss with script commands and run(),
 * or call the frame's functions directly, then check its animation ranges, alpha, movement and
 * turning, parts and damage, frame events, shadows and blobs, render target, defeat and gauge,
 * death explosions, blows against the hero, cleanup and command routing.
 */
#include "core/errors.h"
#include "doubles/boss_world.h"
#include "game/g_decal.h"
#include "game/g_hud.h"
#include "game/g_settings.h"
#include "gfx/g_gfx.h"
#include "gfx/go_effect.h"
#include "lowlv/audio/audio_mgr.h"
#include "lowlv/d3d/d3d_shader.h"
#include "object/boss/go_boss8_local.h"
#include "object/obj_manager.h"
#include "object/xx/go_xx.h"
#include "platform/impl/d3d8_seams.h"
#include "platform/impl/d3d8_state.h"
#include "scenegraph/renderer.h"
#include "scenegraph/resrc_mgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The boss stands 4 along +z from the origin where the blow tests put the hero, so a push away
// from the boss points along -z.
const D3DXVECTOR3 k_home(0.0f, 0.0f, 4.0f);

// Filled by the logging hooks, and cleared in SetUp and again just before each measured step.
std::vector<std::string> g_steps;

// Every hook of a row noting its name, on a copy of GoBoss8's row with one part on shapes 0-2.
constexpr std::uint32_t k_part_shapes[] = {0, 1, 2};
// Part row on body 0 that tracks shapes 0, 1 and 2, for the tests that only need a single part to
// exist.
constexpr BossPartRow k_one_part[] = {{.body = 0, .shapes = k_part_shapes}};

void note_step(const std::string& name)
{
    g_steps.emplace_back(name);
}

// Each hook only appends its own name, so g_steps ends up as the order in which the frame called
// them and leaves out any hook it skipped.
BossHooks logging_hooks()
{
    return {
        .every_call = [](GoBoss&) { note_step("every_call"); },
        .advance = [](GoBoss&) { note_step("advance"); },
        .before_think = [](GoBoss&) { note_step("before_think"); },
        .think = [](GoBoss&) { note_step("think"); },
        .scripted = [](GoBoss&) { note_step("scripted"); },
        .after_think = [](GoBoss&) { note_step("after_think"); },
        .move = [](GoBoss&) { note_step("move"); },
        .turn = [](GoBoss&) { note_step("turn"); },
        .after_motion = [](GoBoss&) { note_step("after_motion"); },
        .after_pose = [](GoBoss&) { note_step("after_pose"); },
        .follow_points = [](GoBoss&) { note_step("follow_points"); },
        .part_step = [](GoBoss&, std::size_t, GoXx&, float) { note_step("part_step"); },
        .take_damage = [](GoBoss&, float) { note_step("take_damage"); },
        .after_damage = [](GoBoss&) { note_step("after_damage"); },
        .frame_events = [](GoBoss&) { note_step("frame_events"); },
        .death = [](GoBoss&) { note_step("death"); },
        .end_step = [](GoBoss&) { note_step("end_step"); },
        .queue_draw = [](GoBoss&) { note_step("queue_draw"); },
    };
}

// The test's rows: the game's, with GoBoss8's replaced by the case's.
class BossFrameTest : public BossWorldTest {
protected:
    void SetUp() override
    {
        BossWorldTest::SetUp();
        // Returns early on a fatal failure in the base SetUp rather than entering an arena in a
        // broken world.
        if (HasFatalFailure()) return;
        g_steps.clear();
        // A fresh copy for each test, so edits to a row never reach the game's own table.
        m_rows.assign(boss_game_classes().begin(), boss_game_classes().end());
        enter_arena(GO_CLASS_BOSS8);
    }

    // GoBoss8's row is taken to be the last of the copied rows.
    BossClass& row8() { return m_rows.back(); }
    // Installs the rows as they stand and makes the boss.
    GoBoss8& make()
    {
        // emplace destroys the previous scope before it builds the new one, so each call installs
        // the rows exactly as they stand now.
        m_scope.emplace(m_rows);
        GoBoss* boss = make_boss(k_home);
        // Throws, failing the test, instead of handing back a reference built from a null pointer.
        if (!boss) throw std::runtime_error("no GoBoss8 was made");
        return boss_as<GoBoss8>(*boss);
    }
    // The rows that make() installs; a test edits them before calling it.
    std::vector<BossClass> m_rows;
    // Empty until the first make(); a test may emplace again to install edited rows for a boss
    // that already exists.
    std::optional<BossClassesScope> m_scope;
};

// ---- The order of the steps ---------------------------------------------------------------------------
TEST_F(BossFrameTest, TheStepsRunInTheFramesOrderInEachSituation)
{
    // The motion steps that each unpaused step runs before the situation-dependent ones.
    const std::vector<std::string> motion = {"every_call", "advance",      "before_think",
                                             "think",      "after_think",  "move",
                                             "turn",       "after_motion", "after_pose"};
    // Takes the steps by value, so every case gets its own extended copy of motion.
    const auto with = [](std::vector<std::string> steps, std::initializer_list<const char*> more) {
        steps.insert(steps.end(), more.begin(), more.end());
        return steps;
    };
    std::vector<std::string> scripted = motion;
    // Index 3 is "think"; in script mode "scripted" runs in its place.
    scripted[3] = "scripted";
    enum class Step { whole, fraction, paused };
    struct Case {
        const char* name;
        std::int32_t mode;
        Step step;
        bool tracked;
        float hp;
        std::vector<std::string> expected;
    };
    // Compared with the first case, a fractional step keeps only death and end_step after the
    // motion, a body that is not tracked loses follow_points, part_step and take_damage, and a
    // boss below 1 HP loses frame_events.
    const Case cases[] = {
        {"a drawn whole tick in think mode", 0, Step::whole, true, BOSS_WORLD_HP,
         with(motion, {"follow_points", "part_step", "take_damage", "after_damage", "frame_events", "death",
                       "end_step", "queue_draw"})},
        {"a drawn whole tick in script mode", 1, Step::whole, true, BOSS_WORLD_HP,
         with(scripted, {"follow_points", "part_step", "take_damage", "after_damage", "frame_events", "death",
                         "end_step", "queue_draw"})},
        {"a fractional step", 0, Step::fraction, true, BOSS_WORLD_HP, with(motion, {"death", "end_step"})},
        {"a paused drawn step", 0, Step::paused, true, BOSS_WORLD_HP, {"every_call", "queue_draw"}},
        {"a body not tracked", 0, Step::whole, false, BOSS_WORLD_HP,
         with(motion, {"after_damage", "frame_events", "death", "end_step", "queue_draw"})},
        {"below 1 hit point", 0, Step::whole, true, 0.5f,
         with(motion, {"follow_points", "part_step", "take_damage", "after_damage", "death", "end_step",
                       "queue_draw"})},
    };
    row8().parts = k_one_part;
    row8().hooks = logging_hooks();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before make() so the installed row carries the case's tracking flag.
        row8().body_tracked = c.tracked;
        GoBoss8& boss = make();
        boss.control.mode = c.mode;
        boss.status.hp = c.hp;
        // Cleared after make() and the case's settings, so only the step itself is compared.
        g_steps.clear();
        // A whole tick, half a tick, or only the draw-queue step that a paused frame runs.
        switch (c.step) {
        case Step::whole:
            run(1);
            break;
        case Step::fraction:
            run_fraction(0.5f);
            break;
        case Step::paused:
            queue_step(boss);
            break;
        }
        EXPECT_EQ(g_steps, c.expected);
        remove_boss(boss);
    }
}

// ---- The frame's defaults ----------------------------------------------------------------------------
TEST_F(BossFrameTest, TheScriptedStepsPlayTheRangeAndMoveTurnAndFadeTheBoss)
{
    GoBoss8& boss = make();
    // Script mode, so the commands below drive the body in place of the think.
    command({BOSS_CMD_SCRIPT_MODE, 1});

    // Three words, so the range plays to its end, which the next checks put at 119.
    command({BOSS_CMD_ANIM, 2, 0});
    run(1);
    EXPECT_EQ(boss.body.state, 2);
    EXPECT_EQ(boss.body.instance.range, 2u);
    EXPECT_EQ(boss.body.instance.stop_time, 119.0f) << "three words: to the range's end";

    command({BOSS_CMD_ANIM, 1, 0, 5, 10});
    // Kept so the next check shows that starting a scripted range leaves the attack id as it was.
    const std::uint32_t attack_id = boss.attack_id;
    run(1);
    EXPECT_EQ(boss.body.instance.range, 1u);
    EXPECT_EQ(boss.body.instance.stop_time, 50.0f);
    EXPECT_GE(boss.body.instance.time, 45.0f);
    EXPECT_EQ(boss.attack_id, attack_id) << "a scripted range renews nothing";

    command({BOSS_CMD_ALPHA, 1.0f, 0.3f});
    run(1);
    EXPECT_EQ(boss.alpha, 0.3f) << "a rate of 1 sets the alpha at once";
    // At a rate of 0.01 toward 1.0 one tick moves the alpha from 0.3 to 0.31.
    command({BOSS_CMD_ALPHA, 0.01f, 1.0f});
    run(1);
    EXPECT_FLOAT_EQ(boss.alpha, 0.31f);

    command({BOSS_CMD_MOVE, 0.5f, 0.0f, 0.0f, 5.0f, 0.6f});
    run(1);
    EXPECT_EQ(matrix_position(boss.world), D3DXVECTOR3(0.0f, 0.0f, 4.5f));
    EXPECT_EQ(boss.control.move_stop_radius, 0.0f) << "arrived within the radius";
    // A second tick with the stop radius cleared leaves the boss at 4.5.
    run(1);
    EXPECT_EQ(matrix_position(boss.world), D3DXVECTOR3(0.0f, 0.0f, 4.5f));
    command({BOSS_CMD_MOVE, 0.5f, 0.0f, 0.0f, 9.0f, 0.0f});
    run(1);
    EXPECT_EQ(matrix_position(boss.world), D3DXVECTOR3(0.0f, 0.0f, 4.5f)) << "a radius of 0 moves nothing";

    // Starting 1.0 short of the target at 0.25 a tick, one tick leaves it 0.75 short; the rotation
    // matrix follows the new yaw.
    boss.yaw = boss.control.yaw_target - 1.0f;
    boss.control.turn_speed = 0.25f;
    run(1);
    EXPECT_FLOAT_EQ(boss.yaw, boss.control.yaw_target - 0.75f);
    EXPECT_FLOAT_EQ(boss.rotation._11, std::cos(boss.yaw));

    boss.flash = 0.2f;
    // Two ticks take the flash from 0.2 to 0.05, and the third brings it to exactly 0.
    run(2);
    EXPECT_FLOAT_EQ(boss.flash, 0.05f);
    run(1);
    EXPECT_EQ(boss.flash, 0.0f);
}

// Parts follow their shapes (the anchor's where the row names one), their damage is summed once,
// and a fall below 1 HP is 0 for the boss and, with the row's rule, its parts.
TEST_F(BossFrameTest, PartsFollowTheirShapesAndTheirDamageComesOffTheBoss)
{
    // The first row tracks shapes 1 and 2; the second names shape 40 and anchor 5 but has no slot
    // left to fill.
    static constexpr std::uint32_t k_first[] = {1, 2};
    static constexpr std::uint32_t k_past[] = {3, 40};
    static constexpr BossPartRow k_parts[] = {
        {.body = 0, .shapes = k_first, .notify = 1, .def_999 = true, .resist = {0.5f, 0.25f, 0.0f, 1.0f}},
        {.body = 0, .shapes = k_past, .anchor = 5},
    };
    row8().parts = k_parts;
    row8().body_tracked = true;
    // With this rule a boss below 1 HP sets its parts' HP to 0 as well; clearing the death hook
    // means no death hook of the row runs.
    row8().zero_parts_at_death = true;
    row8().hooks.death = nullptr;
    GoBoss8& boss = make();
    ASSERT_EQ(boss.Parts().size(), 1u) << "GoBoss8 has one slot: the second row finds none";
    GoXx* part = boss.Parts()[0].get();
    ASSERT_NE(part, nullptr);
    expect_part(*part, {.owner_kind = 7, .nodes = 2, .notify = 1, .def_999 = true});
    // The chain's nodes are expected to follow the part's second shape.
    const HitChain& chain = part->area<HitChain>();
    EXPECT_EQ(part->status.resist[1], 0.25f);
    EXPECT_EQ(part->ref_count, 1u);

    run(1);
    const HitShape& one = *boss.body.shapes.at(1);
    const HitShape& two = *boss.body.shapes.at(2);
    // The part's world, hit shape and attack shape sit on the first shape it tracks, shape 1; the
    // chain's first node sits on shape 2.
    EXPECT_EQ(matrix_position(part->world), D3DXVECTOR3(one.centre));
    EXPECT_EQ(D3DXVECTOR3(part->hit_shape.centre), D3DXVECTOR3(one.centre));
    EXPECT_EQ(D3DXVECTOR3(part->attack.shape.centre), D3DXVECTOR3(one.centre));
    EXPECT_EQ(D3DXVECTOR3(chain.nodes[0].centre), D3DXVECTOR3(two.centre));

    // 3000 damage on the part comes off the boss on the next tick, and the part's tally is reset
    // to 0 so a later tick does not take it again.
    part->area<HitChain>().damage_taken = 3000.0f;
    run(1);
    EXPECT_EQ(boss.status.hp, BOSS_WORLD_HP - 3000.0f);
    EXPECT_EQ(part->area<HitChain>().damage_taken, 0.0f);
    run(1);
    EXPECT_EQ(boss.status.hp, BOSS_WORLD_HP - 3000.0f) << "taken once";

    // Leaves 0.5 HP, which is below 1 and so becomes 0 for the boss and, under
    // zero_parts_at_death, for the part.
    part->area<HitChain>().damage_taken = BOSS_WORLD_HP - 3000.0f - 0.5f;
    run(1);
    EXPECT_EQ(boss.status.hp, 0.0f) << "0.5 left is none";
    EXPECT_EQ(part->status.hp, 0.0f);

    remove_boss(boss);
    EXPECT_NE(part->flags & GO_FLAG_DEAD, 0) << "the boss gives its part back";
    EXPECT_EQ(part->ref_count, 0u);
}

// A part the full GoXx pool could not make leaves its slot empty; the frame passes it by.
TEST_F(BossFrameTest, AFullPoolLeavesThePartSlotEmpty)
{
    row8().parts = k_one_part;
    // Creates GoXx objects until obj_create returns null, so make() finds the pool full.
    while (obj_create<GoXx>(g_pool_xx) != nullptr) {
    }
    GoBoss8& boss = make();
    EXPECT_EQ(boss.Parts()[0].get(), nullptr);
    // Two ticks with an empty slot leave the HP untouched, so the part's damage step passes the
    // slot by.
    run(2);
    EXPECT_EQ(boss.status.hp, BOSS_WORLD_HP);
}

// ---- Frame events ----------------------------------------------------------------------------------
std::vector<std::pair<std::string, const BossBody*>> g_fired;

// One function per N, so every row has its own action to identify.
template <int N> void fired(GoBoss&, BossBody& body)
{
    g_fired.emplace_back(std::to_string(N), &body);
}

TEST_F(BossFrameTest, EventRowsFireOnceOnTheirFrameInRowOrder)
{
    // Rows 1 and 2 share state 1 and frame 42 to check row order; the expected list shows rows 3
    // and 4, both on frame 44, fire for this range only in row 3's case.
    static constexpr BossFrameEvent k_rows[] = {
        {.state = 1, .frame = 42, .action = fired<1>},
        {.state = 1, .frame = 42, .action = fired<2>},
        {.state = 0, .last_state = 1, .frame = 44, .action = fired<3>},
        {.state = 2, .last_state = 3, .frame = 44, .action = fired<4>},
    };
    row8().events = k_rows;
    GoBoss8& boss = make();
    command({BOSS_CMD_SCRIPT_MODE, 1});
    command({BOSS_CMD_ANIM, 1, 0});
    g_fired.clear();
    // Eight ticks of range 1 pass frames 42 and 44.
    run(8);
    const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& f : g_fired)
            out.push_back(f.first);
        return out;
    }();
    EXPECT_EQ(names, (std::vector<std::string>{"1", "2", "3"})) << "a scripted range fires its rows";
    for (const auto& f : g_fired)
        EXPECT_EQ(f.second, &boss.body);

    g_fired.clear();
    // Restarting range 1 with eight ticks already played; the three ticks reach frame 42 again, so
    // rows 1 and 2 fire again.
    boss_start_range(boss, boss.body, 1, false);
    run(3);
    EXPECT_EQ(g_fired.size(), 2u) << "a range started again fires again";

    g_fired.clear();
    boss_start_range(boss, boss.body, 1, false);
    // Setting the time to 44 right after the restart skips frames 42 and 44 before any tick runs.
    model_anim_set_time(boss.body.instance, 44.0f);
    run(1);
    EXPECT_TRUE(g_fired.empty()) << "frames 42 and 44 were stepped over";
}

TEST_F(BossFrameTest, OneActionServesEachBodyItFiresOn)
{
    static constexpr BossFrameEvent k_rows[] = {{.state = 0, .frame = 3, .action = fired<1>}};
    GoBoss8& boss = make();
    // A second body bound to the boss's first model; it lives outside the boss, so the test frees
    // its instance at the end.
    BossBody other;
    boss_bind_body(other, *boss.models[0], 0);
    model_anim_set_time(other.instance, 3.0f);
    model_anim_set_time(boss.body.instance, 3.0f);
    g_fired.clear();
    // Frame events are a whole-tick step, as the fractional case of the order test shows, so the
    // flag is raised around the direct calls and dropped afterwards.
    g_whole_tick = 1;
    boss_fire_events(boss, boss.body, k_rows);
    boss_fire_events(boss, other, k_rows);
    // A second call on the same body and frame adds nothing, so the action fires once on each
    // body.
    boss_fire_events(boss, other, k_rows);
    g_whole_tick = 0;
    ASSERT_EQ(g_fired.size(), 2u);
    EXPECT_EQ(g_fired[0].second, &boss.body);
    EXPECT_EQ(g_fired[1].second, &other);
    model_instance_free(other.instance);
}

TEST(BossChain, TheNextStepIsTheRowOfTheEndedState)
{
    // The row whose from matches the ended state gives the next step; 5 matches no row and yields
    // null.
    static constexpr BossChainStep k_chain[] = {{.from = 3, .next = 4}, {.from = 4, .next = 0, .sound = 116}};
    ASSERT_NE(boss_chain_next(k_chain, 4), nullptr);
    EXPECT_EQ(boss_chain_next(k_chain, 4)->sound, 116);
    EXPECT_EQ(boss_chain_next(k_chain, 3)->next, 4);
    EXPECT_EQ(boss_chain_next(k_chain, 5), nullptr);
}

// ---- Init ----------------------------------------------------------------------------------------------
TEST_F(BossFrameTest, TheBumpColourIsSetOnlyWithDp3Bump)
{
    for (std::uint8_t bump : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(bump));
        // Reset before each make(), so the check shows what creation wrote in that case.
        g_scene_lighting.ambient = D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
        g_dp3_bump = bump;
        GoBoss8& boss = make();
        EXPECT_EQ(g_scene_lighting.ambient, bump ? D3DXVECTOR4(1.0f, 0.7843137f, 0.7529412f, 1.0f)
                                                 : D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f));
        remove_boss(boss);
    }
    // Put back so later tests run without DP3 bump.
    g_dp3_bump = 0;
}

TEST_F(BossFrameTest, TheRowsSoundsArePreloadedOnlyWithPlayEffect)
{
    static constexpr std::int32_t k_sounds[] = {ENEMY_WORLD_SOUNDS[0]};
    row8().sounds = k_sounds;
    for (std::uint8_t play_effect : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(play_effect));
        g_play_effect = play_effect;
        GoBoss8& boss = make();
        const SoundGroup* group = audio_group(static_cast<std::uint32_t>(k_sounds[0]));
        ASSERT_NE(group, nullptr);
        // With the effect setting off, creation leaves the sound group without voices.
        EXPECT_EQ(group->voices != nullptr, play_effect != 0);
        remove_boss(boss);
    }
}

// Without a head the object's shape is the first of body 0's chain; with one it stands on no
// point, alone, and the chain lives wholly in its own buffer for the class to link behind it.
TEST_F(BossFrameTest, AHeadRowKeepsTheObjectsShapeOutOfTheBodysChain)
{
    const D3DXVECTOR3 head_centre(0.0f, 9.0f, 0.0f);
    for (bool head : {false, true}) {
        SCOPED_TRACE(head ? "a head" : "no head");
        row8().shape_head = head;
        row8().body_tracked = true;
        row8().hooks.death = nullptr;
        GoBoss8& boss = make();
        // Set after creation; a head shape that follows no point keeps this centre through the
        // tick.
        boss.hit_shape.centre = head_centre;
        run(1);
        const BossShapes& shapes = boss.body.shapes;
        ASSERT_EQ(shapes.count, DEMO_BOSS8_POINTS);
        // Without a head, the object's own hit_shape heads body 0's chain; with one, the chain
        // starts in the body's own buffer.
        EXPECT_EQ(shapes.first == &boss.hit_shape, !head);
        EXPECT_EQ(boss.hit_shape.class_bits, 0x88u);
        EXPECT_EQ(boss.hit_shape.target_mask, 3u);
        const HitShape* shape = shapes.first;
        // Walks the chain through next, checking that every link is the shape at its index and
        // sits on its model point.
        for (std::uint32_t i = 0; i < shapes.count; ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(shape, shapes.at(i));
            EXPECT_EQ(shape->class_bits, 0x88u);
            EXPECT_EQ(shape->radius, 0.5f);
            EXPECT_EQ(D3DXVECTOR3(shape->centre), boss.models[0]->points[i].position) << "on its point";
            shape = shape->next;
        }
        EXPECT_EQ(shape, nullptr);
        if (head) {
            EXPECT_EQ(boss.hit_shape.next, nullptr) << "the class links the chains";
            EXPECT_EQ(D3DXVECTOR3(boss.hit_shape.centre), head_centre) << "on no point";
        }
        remove_boss(boss);
    }
}

// ---- Drawing ---------------------------------------------------------------------------------------------
TEST_F(BossFrameTest, TheItemsRowFollowsTheAlphaAndThePrePass)
{
    GoBoss8& boss = make();
    struct Case {
        float alpha;
        std::uint8_t prepass;
        std::size_t opaque, translucent;
    };
    // Opaque draws go to row 6 and translucent ones to RQ_ROW_MESHES: alpha 1 is opaque, alpha 0.5
    // or a pre-pass request makes the item translucent, and alpha 0 queues nothing.
    const Case cases[] = {{1.0f, 0, 1, 0}, {0.5f, 0, 0, 1}, {1.0f, 1, 0, 1}, {0.0f, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.alpha) + " " + std::to_string(c.prepass));
        boss.alpha = c.alpha;
        g_play_state.prepass_request = c.prepass;
        queue_step(boss);
        EXPECT_EQ(boss_items(boss, 6).size(), c.opaque);
        EXPECT_EQ(boss_items(boss, RQ_ROW_MESHES).size(), c.translucent);
    }
    // Moves the camera so that it looks away from the boss, at a position from which the boss is
    // out of view.
    view_from(D3DXVECTOR3(0.0f, 20.0f, 200.0f), D3DXVECTOR3(0.0f, 20.0f, 300.0f));
    boss.alpha = 1.0f;
    queue_step(boss);
    EXPECT_TRUE(boss_items(boss, 6).empty()) << "out of view";
}

TEST_F(BossFrameTest, AnItemTakesTheGivenDepthKeyOrTheEyeDistance)
{
    GoBoss8& boss = make();
    // Empties the rows first, so the two items queued here are the only ones in row 6.
    rq_clear_rows();
    boss_queue_item(boss, boss_draw, D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0f, 77);
    boss_queue_item(boss, boss_draw, D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0f);
    const auto items = boss_items(boss, 6);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->header.key1, 77);
    const D3DXVECTOR3 eye(g_camera_state.eye);
    // Without a key, the item at the origin takes its key from the eye's squared distance to the
    // origin.
    EXPECT_EQ(items[1]->header.key1, rq_depth_key(D3DXVec3LengthSq(&eye)));
    EXPECT_EQ(items[0]->callback, boss_draw);
}

// The draw sets constant 23 from the flash, then from the override (which wins), and clears it
// after the draw only when it set it.
std::array<float, 4> g_c23_in_draw;

std::array<float, 4> c23_now()
{
    // Reads the glow constant from the D3D8 seam's device state rather than through the device.
    const auto& value = d3d8_device_state(*g_d3d_device).vs_constants[VSC_GLOW];
    return {value[0], value[1], value[2], value[3]};
}

TEST_F(BossFrameTest, TheDrawSetsConstant23ForTheFlashAndTheOverrideAndClearsItAfter)
{
    row8().hooks.draw_models = [](GoBoss&, std::uint32_t) { g_c23_in_draw = c23_now(); };
    GoBoss8& boss = make();
    // A preset of 7 in every lane shows whether the draw wrote the constant or cleared it.
    constexpr float k_before = 7.0f;
    const std::array<float, 4> untouched = {k_before, k_before, k_before, k_before};
    const std::array<float, 4> cleared = {};
    struct Case {
        const char* name;
        float flash, override_value;
        std::array<float, 4> in_draw, after;
    };
    const Case cases[] = {
        {"neither", 0.0f, 0.0f, untouched, untouched},
        {"the flash",
         0.5f,
         0.0f,
         {0.20980392f * 0.5f, 0.10784314f * 0.5f, 0.037254903f * 0.5f, 0.25f},
         cleared},
        {"the override", 0.0f, 0.3f, {0.3f, 0.3f, 0.3f, 0.3f}, cleared},
        {"both: the override last", 0.5f, 0.3f, {0.3f, 0.3f, 0.3f, 0.3f}, cleared},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer_set_vs_constant23_uniform(k_before);
        boss.flash = c.flash;
        boss.c23_override = c.override_value;
        // Called directly, without a queue item, so the constant is read before and after exactly
        // one draw.
        boss_draw(nullptr, &boss);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(g_c23_in_draw[i], c.in_draw[i]) << i;
            EXPECT_FLOAT_EQ(c23_now()[i], c.after[i]) << i;
        }
    }
}

// The decal's strength: the mode's factor scaled by the alpha (or the class's own scaling), or
// the factor itself on a row that does not scale; at alpha 0 the pass still draws, fully faint.
TEST_F(BossFrameTest, TheShadowDecalsStrengthFollowsTheModeTheAlphaAndTheRow)
{
    enum class Rule { scaled, unscaled, hook };
    struct Case {
        const char* name;
        Rule rule;
        std::int32_t mode;
        float alpha;
        std::uint32_t grey;
    };
    // Scaled rows multiply the mode's grey by the alpha: 144 at half alpha gives 72. Unscaled rows
    // keep 0x60 or 0x80 whatever the alpha. The class hook divides the factor by 4, so think's 144
    // gives 36.
    const Case cases[] = {
        {"think, opaque", Rule::scaled, 0, 1.0f, 144},
        {"script, opaque", Rule::scaled, 1, 1.0f, 160},
        {"think, half", Rule::scaled, 0, 0.5f, 72},
        {"script, half", Rule::scaled, 1, 0.5f, 80},
        {"think, gone", Rule::scaled, 0, 0.0f, 0},
        {"not scaled, think", Rule::unscaled, 0, 0.5f, 0x60},
        {"not scaled, script", Rule::unscaled, 1, 0.5f, 0x80},
        {"the class's scaling", Rule::hook, 0, 1.0f, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores GoBoss8's own shadow row each case, because the unscaled case edits it.
        row8().shadow = boss_game_classes().back().shadow;
        row8().hooks.shadow_alpha = nullptr;
        if (c.rule == Rule::unscaled) {
            row8().shadow.alpha_think = 0x60;
            row8().shadow.alpha_script = 0x80;
            row8().shadow.alpha_scaled = false;
        }
        if (c.rule == Rule::hook)
            row8().hooks.shadow_alpha = [](GoBoss&, float factor) { return factor / 4.0f; };
        GoBoss8& boss = make();
        ASSERT_NE(boss.render_texture.surface, nullptr);
        boss.control.mode = c.mode;
        boss.alpha = c.alpha;
        queue_step(boss);
        EXPECT_GT(draws_into(boss.render_texture.surface), 0u) << "the shadow model drawn into the target";
        EXPECT_GT(batch_vertices(GFX_RENDER_TEXTURE_BATCH).size(), 0u);
        EXPECT_EQ(grey_bytes(batch_vertices(GFX_RENDER_TEXTURE_BATCH), 0.0f),
                  std::set<std::uint32_t>{c.grey});
        // Batch 3 holds the blob, so it stays empty while the decal is drawn.
        EXPECT_TRUE(batch_vertices(3).empty()) << "no blob beside the decal";
        remove_boss(boss);
    }
}

// Both casters are drawn into the one target, which is laid as one decal; a full batch takes no
// decal and nothing is written past it.
TEST_F(BossFrameTest, TwoCastersShareOneTargetAndOneDecal)
{
    GoBoss8& boss = make();
    const BossShadowRow& shadow = row8().shadow;
    const BossCaster low{boss.models[1], &boss.body, &boss.world, &boss.rotation};
    const BossCaster drawn{boss.models[0], &boss.body, &boss.world, &boss.rotation};
    const BossCaster both[] = {low, drawn};
    const D3DXVECTOR3 centre = matrix_position(boss.world);
    const auto pass = [&](std::span<const BossCaster> casters) {
        // Each pass starts from an empty batch with draw logging on, so the counts it returns
        // belong to that pass alone.
        g_tri_batches[GFX_RENDER_TEXTURE_BATCH].count = 0;
        d3d8_seam_log_draws(true);
        g_d3d_device->BeginScene();
        boss_shadow_pass(boss, boss.render_texture, casters, centre, shadow, 1.0f, GFX_RENDER_TEXTURE_BATCH);
        g_d3d_device->EndScene();
        return std::pair{draws_into(boss.render_texture.surface),
                         batch_vertices(GFX_RENDER_TEXTURE_BATCH).size()};
    };
    const auto [low_draws, low_decal] = pass({&low, 1});
    const auto [drawn_draws, drawn_decal] = pass({&drawn, 1});
    const auto [both_draws, both_decal] = pass(both);
    ASSERT_GT(low_draws, 0u);
    ASSERT_GT(drawn_draws, 0u);
    // Drawing both casters costs the sum of their separate draws, while the decal's vertex count
    // stays that of a single pass.
    EXPECT_EQ(both_draws, low_draws + drawn_draws);
    EXPECT_EQ(both_decal, low_decal) << "one decal for both";
    EXPECT_EQ(target_selections(), (std::vector<const IDirect3DSurface8*>{boss.render_texture.surface}));

    TriangleBatch& batch = g_tri_batches[GFX_RENDER_TEXTURE_BATCH];
    // Marks the batch full; the pass must leave the count at capacity and write nothing past it.
    batch.count = batch.capacity;
    boss_shadow_pass(boss, boss.render_texture, {&low, 1}, centre, shadow, 1.0f, GFX_RENDER_TEXTURE_BATCH);
    EXPECT_EQ(batch.count, batch.capacity) << "a full batch takes no decal";
    // Emptied again so the batch is not left full.
    batch.count = 0;
}

// Without a render target ("RenderShadow" off) the blob lies in batch 3 at 192: projected on the
// ground first for GoBoss8, as the flat quad on a quad-only row, nowhere on a row without one.
TEST_F(BossFrameTest, WithoutARenderTargetTheBlobFallsAsTheRowSays)
{
    const std::uint32_t blob = 192;
    struct Case {
        const char* name;
        float size;
        bool quad_only;
        // The expected height of every blob vertex.
        std::optional<float> vertex_y; // empty: no blob
    };
    const Case cases[] = {
        {"projected first", 2.1f, false, 0.0f},
        {"the quad only", 2.1f, true, DECAL_QUAD_LIFT},
        {"no blob", 0.0f, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        row8().shadow.blob_size = c.size;
        row8().shadow.blob_quad_only = c.quad_only;
        // Set before make(), so the boss is created with no render target.
        g_render_texture_options.render_shadow = false;
        GoBoss8& boss = make();
        ASSERT_EQ(boss.render_texture.surface, nullptr);
        queue_step(boss);
        EXPECT_TRUE(batch_vertices(GFX_RENDER_TEXTURE_BATCH).empty());
        const std::span<const BatchVertex> vertices = batch_vertices(3);
        if (!c.vertex_y) {
            EXPECT_TRUE(vertices.empty());
        } else {
            ASSERT_FALSE(vertices.empty());
            EXPECT_EQ(grey_bytes(vertices, *c.vertex_y), std::set<std::uint32_t>{blob});
            for (const BatchVertex& vertex : vertices)
                EXPECT_FLOAT_EQ(vertex.y, *c.vertex_y);
            if (c.quad_only) {
                // The quad-only blob is two triangles of three vertices each, at DECAL_QUAD_LIFT.
                EXPECT_EQ(vertices.size(), 6u) << "two triangles";
            }
        }
        remove_boss(boss);
    }
}

// "RenderShadow" off gives no target (the blob then), "LowResoShadow" a half-sized one; a target
// made is batch 4's texture, and after a device reset it is made again, published and drawn into.
TEST_F(BossFrameTest, TheRenderTargetFollowsTheOptionsAndComesBackAfterAReset)
{
    struct Case {
        RenderTextureOptions options;
        UINT size; // 0: none
    };
    // The options are the RenderShadow and LowResoShadow flags; 512 halves to 256, and with
    // RenderShadow off there is no target.
    for (const Case& c : {Case{{true, false}, 512}, Case{{true, true}, 256}, Case{{false, false}, 0}}) {
        SCOPED_TRACE(c.size);
        g_render_texture_options = c.options;
        // Cleared so the check below shows that make() published the target's texture.
        g_tri_batches[GFX_RENDER_TEXTURE_BATCH].texture = nullptr;
        GoBoss8& boss = make();
        const RenderTexture& target = boss.render_texture;
        EXPECT_EQ(g_tri_batches[GFX_RENDER_TEXTURE_BATCH].texture, target.texture);
        if (c.size == 0) {
            EXPECT_EQ(target.surface, nullptr);
        } else {
            ASSERT_NE(target.surface, nullptr);
            EXPECT_EQ(d3d8_surface_desc(*target.surface).Width, c.size);
        }
        remove_boss(boss);
    }

    g_render_texture_options = {true, false};
    GoBoss8& boss = make();
    // Releasing the device objects drops the surface; restoring them must make it again and
    // publish the new texture.
    gfx_release_device_objects();
    EXPECT_EQ(boss.render_texture.surface, nullptr);
    gfx_restore_device_objects();
    ASSERT_NE(boss.render_texture.surface, nullptr);
    EXPECT_EQ(g_tri_batches[GFX_RENDER_TEXTURE_BATCH].texture, boss.render_texture.texture);
    queue_step(boss);
    EXPECT_GT(draws_into(boss.render_texture.surface), 0u);
    EXPECT_FALSE(batch_vertices(GFX_RENDER_TEXTURE_BATCH).empty());
}

// ---- The end of a fight ----------------------------------------------------------------------------------
TEST(BossRetryCut, TheCutFollowsTheRetriesOutsideATimeAttack)
{
    struct Case {
        std::uint8_t time_attack, retries;
        float cut;
    };
    // 20 retries cut 5 and 50 cut 10; a time-attack flag of 2 cuts nothing even at 50.
    for (const Case& c : {Case{0, 0, 0.0f}, Case{0, 20, 5.0f}, Case{0, 50, 10.0f}, Case{2, 50, 0.0f}}) {
        play_flag(GF_TIME_ATTACK) = c.time_attack;
        play_flag(GF_RETRY_COUNT) = c.retries;
        EXPECT_EQ(boss_retry_cut(), c.cut);
    }
    // Clears the flags these cases wrote.
    g_play_state = {};
}

constexpr std::int32_t k_story_flag = 240;
constexpr std::int32_t k_topic = 12;
constexpr std::int32_t k_defeat_range = 2;

void defeat_death(GoBoss& boss)
{
    // Used as the death hook, so a boss below 1 HP starts the defeat on range 2.
    boss_defeat_sequence(boss, k_defeat_range, {});
}

// The defeat range plays, then the boss fades 0.0065 a whole tick: at 0.2 the battle ends, at 0
// the gauge goes.
TEST_F(BossFrameTest, TheDefeatFadesAndEndsTheBattleOnce)
{
    row8().story_flag = k_story_flag;
    row8().topic = k_topic;
    row8().hooks.death = defeat_death;
    GoBoss8& boss = make();
    run(1);
    ASSERT_EQ(g_hud_gauges[HUD_GAUGE_ENEMY].owner, boss.object_id);
    // Raised so the check after the death tick shows the defeat lowers it.
    play_flag(GF_TA_CLOCK_STARTED) = 1;
    boss.status.hp = 0.0f;
    run(1);
    EXPECT_EQ(boss.body.state, k_defeat_range);
    EXPECT_EQ(play_flag(GF_TA_CLOCK_STARTED), 0);
    // Plays the defeat range to its end, after which the fade has begun.
    run(static_cast<int>(DEMO_BOSS8_RANGE_LENGTH));
    ASSERT_EQ(boss.defeat_fading, 1);
    const float start = boss.alpha;

    int ticks = 0;
    // The 400-tick bound stops a fade that never reaches 0.2; the 1e-4 allows for float drift in
    // the steps of 0.0065.
    while (boss.alpha > 0.2f + 1e-4f && ticks < 400) {
        g_play_state.status.hp = 0.0f; // the hero is down as the fade passes 0.2 ...
        run(1);
        ++ticks;
    }
    // Each tick takes 0.0065, so a start of 1.0, for one, would reach 0.2 in about 123 ticks.
    EXPECT_NEAR(static_cast<float>(ticks), (start - 0.2f) / 0.0065f, 1.5f);
    run(2);
    EXPECT_EQ(play_flag(k_story_flag), 0) << "nothing written while the hero is down";
    g_play_state.status.hp = 1.0f; // ... and up again
    run(1);
    EXPECT_EQ(play_flag(k_story_flag), 1);
    EXPECT_EQ(g_play_state.topics[k_topic].known, 1);
    // Reset by hand so a second write would show up on the next tick.
    play_flag(k_story_flag) = 0;
    run(1);
    EXPECT_EQ(play_flag(k_story_flag), 0) << "written once";

    // 0.2 at 0.0065 a tick takes about 31 ticks, so 60 ticks reach 0 and release the gauge.
    run(60);
    EXPECT_EQ(boss.alpha, 0.0f);
    EXPECT_EQ(g_hud_gauges[HUD_GAUGE_ENEMY].owner, 0u);
}

TEST_F(BossFrameTest, ATimeAttackDefeatEndsTheBattleAndWritesNoStory)
{
    row8().story_flag = k_story_flag;
    GoBoss8& boss = make();
    play_flag(GF_TIME_ATTACK) = 1;
    play_flag(GF_BATTLE) = 1;
    g_play_state.status.hp = 100.0f;
    // Called directly, outside any fade, with the hero alive.
    boss_end_battle(boss);
    EXPECT_EQ(play_flag(GF_BATTLE), 0);
    EXPECT_EQ(play_flag(k_story_flag), 0);
    EXPECT_EQ(boss.defeat_done, 0);
}

TEST_F(BossFrameTest, TheGaugeIsReleasedOnlyWhileTheBossOwnsIt)
{
    GoBoss8& boss = make();
    run(1);
    // Gives the gauge to another owner id, whose ownership the release must leave alone.
    hud_gauge_set(0x12345, HUD_GAUGE_ENEMY, 10.0f, 20.0f);
    boss_release_gauge(boss);
    EXPECT_EQ(g_hud_gauges[HUD_GAUGE_ENEMY].owner, 0x12345u);
}

// The frame keeps the enemy gauge with the boss's HP, so a class's think need not: while the boss
// thinks, and otherwise only where the class's row says so.
TEST_F(BossFrameTest, TheFrameKeepsTheGaugeWithTheHpWhereTheRowShowsIt)
{
    // An empty think, so any update of the gauge can only come from the frame itself.
    row8().hooks.think = [](GoBoss&) {};
    GoBoss8& boss = make();
    const HudGauge& gauge = g_hud_gauges[HUD_GAUGE_ENEMY];
    boss.status.hp = boss.status.max_hp / 2.0f;
    run(1);
    ASSERT_EQ(gauge.owner, boss.object_id) << "a think that never names the gauge";
    EXPECT_EQ(gauge.target, boss.status.hp);

    boss.control.mode = 1;
    boss.status.hp = boss.status.max_hp / 4.0f;
    run(1);
    EXPECT_NE(gauge.target, boss.status.hp) << "scripted, the gauge waits";
    // Edits the same row that row8() returns, then emplaces the scope again so the live boss runs
    // under the edited rows.
    m_rows.back().hooks.shows_gauge = [](const GoBoss&) { return true; };
    m_scope.emplace(m_rows);
    run(1);
    EXPECT_EQ(gauge.target, boss.status.hp) << "the row shows it while scripted too";
}

// ---- Death explosions ---------------------------------------------------------------------------------
constexpr BossExplosions k_default_style = {.effect = 64};
// A chance, a limit of 90 and a cap of 3 bursts per index.
constexpr BossExplosions k_bursts_style = {.effect = 64, .chance = 50, .limit = 90, .cap = 3};
// No ring and a scale base of 0.5, with effect 66.
constexpr BossExplosions k_no_ring_style = {.effect = 66, .limit = 90, .ring = false, .scale_base = 0.5f};

// With every chance taken, the bursts stop at the style's cap on each index below its limit; the
// counts are the caller's.
TEST_F(BossFrameTest, BurstsStopAtTheStylesCapBelowItsLimit)
{
    lasting_effect(64);
    lasting_effect(66);
    struct Case {
        const char* name;
        BossExplosions style;
        std::uint8_t each; // bursts of each index below the limit
    };
    // A chance of 1 makes every roll pass, since any value modulo 1 is 0; the limit is also
    // replaced per case.
    const auto always = [](BossExplosions style, std::uint32_t limit) {
        style.chance = 1;
        style.limit = limit;
        return style;
    };
    const Case cases[] = {
        {"the default, once each", always(k_default_style, 36), 1},
        {"a cap of 3", always(k_bursts_style, 90), 3},
        {"below a limit of 5", always(k_default_style, 5), 1},
        {"no ring", always(k_no_ring_style, 90), 1},
    };
    GoBoss8& boss = make();
    const std::uint32_t shapes = boss.body.shapes.count;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counts belong to the caller and start at zero for each case, so five calls show
        // where the cap stops them: with a cap of 3, the five calls leave each index at 3.
        std::array<std::uint8_t, BOSS_EXPLODE_SLOTS> counts{};
        const std::size_t effects_before = effects_of(c.style.effect).size();
        for (int call = 0; call < 5; ++call)
            boss_death_explosions(boss, c.style, counts);
        // Only indices below both the shape count and the limit burst.
        const std::uint32_t bursting = std::min(shapes, c.style.limit);
        for (std::uint32_t i = 0; i < counts.size(); ++i)
            EXPECT_EQ(counts[i], i < bursting ? c.each : 0) << i;
        if (!c.style.ring) {
            const std::vector<GoEffect*> made = effects_of(c.style.effect);
            ASSERT_EQ(made.size() - effects_before, bursting) << "every burst an effect";
            for (const GoEffect* effect : made)
                for (float axis : {effect->world._11, effect->world._22, effect->world._33}) {
                    EXPECT_GE(axis, 0.5f);
                    // Each scale is the base plus up to 49 hundredths, so with a base of 0.5 it
                    // lies between 0.5 and 0.99.
                    EXPECT_LE(axis, 0.99f + 1e-5f);
                }
        }
    }
}

// One burst's draws in order: its chance, the ring's 1 in 8 where the style has one, then the
// effect's scale for z, y and x.
TEST_F(BossFrameTest, ABurstDrawsItsChanceItsRingThenItsScalesForZYAndX)
{
    lasting_effect(64);
    lasting_effect(66);
    struct Case {
        const char* name;
        BossExplosions style;
        bool ring_drawn;
    };
    const Case cases[] = {
        {"the default", k_default_style, false},
        {"the default's ring", k_default_style, true},
        {"a cap of 3 below 90", k_bursts_style, false},
        {"no ring, base 0.5", k_no_ring_style, false},
    };
    GoBoss8& boss = make();
    const HitShape& first = *boss.body.shapes.at(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The chance comes first and the ring's roll second when the style has a ring, so the
        // scales start at draw 2 with a ring and at draw 1 without.
        const std::size_t scales_at = c.style.ring ? 2 : 1;
        std::vector<std::int32_t> drawn;
        rand_arrange(
            [&](std::span<const std::int32_t> values) {
                if (values[0] % static_cast<std::int32_t>(c.style.chance) != 0) return false;
                if (c.style.ring && (values[1] % 8 == 0) != c.ring_drawn) return false;
                if (c.ring_drawn) return true;
                const std::int32_t z = values[scales_at] % 50, y = values[scales_at + 1] % 50,
                                   x = values[scales_at + 2] % 50;
                if (x == y || y == z || x == z) return false;
                drawn.assign(values.begin(), values.end());
                return true;
            },
            static_cast<int>(c.ring_drawn ? 2 : scales_at + 3));
        const std::size_t effects_before = effects_of(c.style.effect).size();
        const std::int32_t xx_before = g_pool_xx.count;
        std::array<std::uint8_t, BOSS_EXPLODE_SLOTS> counts{};
        boss_death_explosions(boss, c.style, counts);
        EXPECT_EQ(counts[0], 1);
        const std::vector<GoEffect*> made = effects_of(c.style.effect);
        if (c.ring_drawn) {
            // A drawn ring makes a dust-ring GoXx rather than the scaled effect.
            EXPECT_GT(g_pool_xx.count, xx_before) << "a dust ring";
            continue;
        }
        ASSERT_GT(made.size(), effects_before);
        const GoEffect& burst = *made[effects_before];
        const auto scale_of = [&](std::size_t at) {
            // For example, a draw of 37 on base 0.5 gives 0.5 + 37 × 0.01 = 0.87.
            return c.style.scale_base + static_cast<float>(drawn[at] % 50) * 0.01f;
        };
        EXPECT_FLOAT_EQ(burst.world._33, scale_of(scales_at)) << "z";
        EXPECT_FLOAT_EQ(burst.world._22, scale_of(scales_at + 1)) << "y";
        EXPECT_FLOAT_EQ(burst.world._11, scale_of(scales_at + 2)) << "x";
        EXPECT_EQ(matrix_position(burst.world), D3DXVECTOR3(first.centre));
    }
}

// ---- The boss's own blow --------------------------------------------------------------------------------
// The hero at the origin (its shape too, which the posed hero does not move), open to a hit.
void ready_for_a_blow(GoActor& hero)
{
    // The posed hero does not move its shape, so the shape is put at the origin by hand, and every
    // guard that would block a hit is cleared.
    hero.hit_shape.centre = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    hero.invulnerability_ticks = 0;
    hero.script.switches[ANI_SWITCH_NO_HIT] = 0;
    hero.push_velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

// A blow lands once per attack id, the boss's attack and ATK as they were after it; a new range
// brings a new id. Without a hero nothing is struck.
TEST_F(BossFrameTest, TheBossesBlowLandsOncePerAttackAndPutsItsAttackBack)
{
    GoBoss8& boss = make();
    hero_pose({.position = {0.0f, 0.0f, 0.0f}});
    run(1);
    // Starting a range gives the boss a new attack id for the first blow.
    boss_start_range(boss, boss.body, 0, false);
    ready_for_a_blow(hero());
    // A copy of the boss's attack and ATK, for checking that the blow puts them back.
    const AttackDesc attack = boss.attack;
    const float atk = boss.status.atk;
    const float hp = hero_hp();
    const BossBlow blow{.raise = 25.0f, .bonus = 3.0f, .factor = 2.0f, .strength = 1, .hold = 30};
    EXPECT_TRUE(boss_strike_player(boss, blow));
    EXPECT_LT(hero_hp(), hp);
    EXPECT_EQ(boss.status.atk, atk);
    EXPECT_EQ(D3DXVECTOR3(boss.attack.shape.centre), D3DXVECTOR3(attack.shape.centre));
    EXPECT_EQ(boss.attack.shape.hold, attack.shape.hold);
    EXPECT_EQ(boss.attack.attack_bonus, attack.attack_bonus);
    EXPECT_EQ(boss.attack.attack_factor, attack.attack_factor);
    EXPECT_EQ(boss.attack.strength, attack.strength);
    EXPECT_EQ(boss.attack.element, attack.element);

    ready_for_a_blow(hero());
    // The same attack id strikes only once, whatever the hero's guards.
    EXPECT_FALSE(boss_strike_player(boss, blow)) << "the same attack id";
    boss_start_range(boss, boss.body, 0, false);
    ready_for_a_blow(hero());
    EXPECT_TRUE(boss_strike_player(boss, blow)) << "a new range's";

    boss_start_range(boss, boss.body, 0, false);
    ready_for_a_blow(hero());
    GoActor* player = g_player;
    // With no hero set, the blow reports no hit; g_player is restored straight after.
    g_player = nullptr;
    EXPECT_FALSE(boss_strike_player(boss, blow));
    g_player = player;
    EXPECT_EQ(hero().push_velocity.z, 0.0f) << "nothing struck";
}

// The hit's angle, and so the push, is taken from the blow's centre, the boss's position by
// default.
TEST_F(BossFrameTest, TheBlowPushesTheHeroAwayFromItsCentre)
{
    GoBoss8& boss = make(); // at z 4
    hero_pose({.position = {0.0f, 0.0f, 0.0f}});
    run(1);
    struct Case {
        const char* name;
        std::optional<D3DXVECTOR3> centre;
        float push_sign;
    };
    const Case cases[] = {
        {"from the boss", std::nullopt, -1.0f},
        {"from a fist behind the hero", D3DXVECTOR3(0.0f, 0.0f, -3.0f), 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boss_start_range(boss, boss.body, 0, false);
        ready_for_a_blow(hero());
        ASSERT_TRUE(boss_strike_player(boss, {.centre = c.centre}));
        EXPECT_GT(hero().push_velocity.z * c.push_sign, 0.0f);
        EXPECT_NEAR(hero().push_velocity.x, 0.0f, 1e-5f);
    }
}

// Effects following the boss's world, a model's transform or a node's pose lose them with the
// boss: the models stay cached, but nothing moves them any more.
TEST_F(BossFrameTest, KilledAndSweptTheBossLeavesNoEffectOnItsMatricesAndNoReference)
{
    constexpr std::int32_t k_follower = 64;
    lasting_effect(k_follower);
    row8().parts = k_one_part;
    GoBoss8& boss = make();
    run(1);
    GoXx* part = boss.Parts()[0].get();
    ASSERT_NE(part, nullptr);
    Model& low = *boss.models[1];
    // A copy of the boss's world at another address, which must keep its follower after the kill.
    const D3DXMATRIX elsewhere = boss.world;
    // The boss's world, the first model's transform and the last node pose of the second model,
    // each lent to an effect.
    const D3DXMATRIX* lent[] = {&boss.world, &boss.models[0]->transform, &low.nodes.back().pose.world};
    std::vector<GoEffect*> followers;
    for (const D3DXMATRIX* matrix : lent)
        followers.push_back(eft_start_attached(k_follower, *matrix, eft_row_for(false)));
    GoEffect* other = eft_start_attached(k_follower, elsewhere, eft_row_for(false));
    ASSERT_NE(other, nullptr);
    // Loading each model adds a reference, which is read and then released, so the two readings
    // differ only by the boss's own reference.
    const auto references = [] {
        std::vector<std::int32_t> counts;
        for (const char* path : boss8_model_paths) {
            const ResourceHandle handle = ResrcMgr::Load(path, {}, RESRC_POOL_MODEL, RESRC_KEEP_CACHED);
            counts.push_back(ResrcMgr::Get(handle) ? ResrcMgr::Get(handle)->refcount : -1);
            if (ResrcMgr::Get(handle)) ResrcMgr::Release(RESRC_POOL_MODEL, ResrcMgr::Get(handle)->object);
        }
        return counts;
    };
    const std::vector<std::int32_t> with_boss = references();

    // Killed by script command and swept, as the game would remove it.
    command({BOSS_CMD_KILL});
    obj_sweep_dead();
    EXPECT_EQ(g_pool_boss8.count, 0);
    for (const GoEffect* effect : followers) {
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->parent_matrix, nullptr);
        EXPECT_EQ(effect->follow, EFFECT_FOLLOW_NONE);
        EXPECT_EQ(effect->stop_request, 1);
    }
    EXPECT_EQ(other->parent_matrix, &elsewhere) << "another matrix is kept";
    EXPECT_EQ(other->stop_request, 0);
    EXPECT_NE(part->flags & GO_FLAG_DEAD, 0);
    EXPECT_EQ(part->ref_count, 0u);
    const std::vector<std::int32_t> without = references();
    ASSERT_EQ(without.size(), with_boss.size());
    for (std::size_t i = 0; i < without.size(); ++i)
        EXPECT_EQ(without[i], with_boss[i] - 1)
            << "the boss's reference to its model " << i << " is given back";
    run(3); // the released effects run on without their matrices
    // Releases the local matrix so that no effect keeps its address past the test.
    eft_release_matrix(&elsewhere);
}

// ---- The bench ---------------------------------------------------------------------------------------
TEST_F(BossFrameTest, TheBenchSeesOnlyTheBossesOwnShotsOldestFirst)
{
    constexpr std::int32_t k_body = 91;
    lasting_effect(k_body);
    GoBoss8& boss = make();
    // Every shot uses the same lasting effect id and differs only in owner and position.
    const auto fire = [](GoBase& owner, float x) {
        ShotSpawn spawn{};
        spawn.owner = ObjHandle<GoBase>(&owner);
        spawn.effect_id = k_body;
        spawn.pos = D3DXVECTOR3(x, 1.0f, 0.0f);
        spawn.dir = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
        return goxx_spawn_shot(spawn);
    };
    GoXx* first = fire(boss, 1.0f);
    // A hero's shot between the two, which boss_shots must skip.
    ASSERT_NE(fire(hero(), 2.0f), nullptr);
    GoXx* second = fire(boss, 3.0f);
    const std::vector<EnemyWorldShot> mine = boss_shots(boss);
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0].object, first);
    EXPECT_EQ(mine[1].object, second);
    EXPECT_EQ(mine[1].params->pos.x, 3.0f);
}

// ---- The command --------------------------------------------------------------------------------------
TEST_F(BossFrameTest, CreationRunsPlacedEachTimeAndCommandsGoToTheClasssOwnCommand)
{
    // Creation runs placed once at make() and again at the create command, so placed appears
    // twice.
    row8().hooks.placed = [](GoBoss&) { note_step("placed"); };
    row8().hooks.script_command = [](GoBoss&, std::uint32_t count, std::span<const ScriptWord> words) {
        // The hook is given the word count and the words; "command 4 126" shows all four words
        // arrive, with the command's code first.
        note_step("command " + std::to_string(count) + " " + std::to_string(words[0]));
    };
    GoBoss8& boss = make();
    command({BOSS_CMD_CREATE, 1.0f, 0.0f, 2.0f});
    EXPECT_EQ(matrix_position(boss.world), D3DXVECTOR3(1.0f, 0.0f, 2.0f));
    EXPECT_EQ(g_pool_boss8.count, 1);
    command({BOSS_CMD_STATUE_MOVE, 1, 2, 3});
    EXPECT_EQ(g_steps, (std::vector<std::string>{"placed", "placed", "command 4 126"}));
}

TEST_F(BossFrameTest, WithoutItsOwnCommandTheClassIgnoresTheStatueCodes)
{
    GoBoss8& boss = make();
    const BossControl before = boss.control;
    for (int code : {BOSS_CMD_MODE2, BOSS_CMD_STATUE_MOVE, BOSS_CMD_STATUE_PLACE})
        command({code, 1, 2, 3});
    // Compared byte for byte, so no field of control changes under any of the three codes.
    EXPECT_EQ(std::memcmp(&before, &boss.control, sizeof before), 0);
}

} // namespace
