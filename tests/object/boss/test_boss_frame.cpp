#include "core/errors.h"
#include "doubles/boss_world.h"
#include "game/g_hud.h"
#include "object/obj_manager.h"
#include "object/xx/go_xx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const D3DXVECTOR3 k_home(0.0f, 0.0f, 4.0f);

std::vector<std::string> g_steps;

// Every hook of a row noting its name, on a copy of GoBoss8's row with one part on shapes 0-2.
constexpr std::uint32_t k_part_shapes[] = {0, 1, 2};
constexpr BossPartRow k_one_part[] = {{.body = 0, .shapes = k_part_shapes}};

void note_step(const std::string& name)
{
    g_steps.emplace_back(name);
}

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
        if (HasFatalFailure()) return;
        g_steps.clear();
        m_rows.assign(boss_game_classes().begin(), boss_game_classes().end());
        enter_arena(GO_CLASS_BOSS8);
    }

    BossClass& row8() { return m_rows.back(); }
    // Installs the rows as they stand and makes the boss.
    GoBoss8& make()
    {
        m_scope.emplace(m_rows);
        GoBoss* boss = make_boss(k_home);
        if (!boss) throw std::runtime_error("no GoBoss8 was made");
        return static_cast<GoBoss8&>(*boss);
    }
    static void remove(GoBoss& boss)
    {
        go_kill(boss);
        obj_sweep_dead();
    }

    std::vector<BossClass> m_rows;
    std::optional<BossClassesScope> m_scope;
};

// ---- The order of the steps ---------------------------------------------------------------------------
TEST_F(BossFrameTest, TheStepsRunInTheFramesOrderInEachSituation)
{
    const std::vector<std::string> motion = {"every_call", "advance",      "before_think",
                                             "think",      "after_think",  "move",
                                             "turn",       "after_motion", "after_pose"};
    const auto with = [](std::vector<std::string> steps, std::initializer_list<const char*> more) {
        steps.insert(steps.end(), more.begin(), more.end());
        return steps;
    };
    std::vector<std::string> scripted = motion;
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
        row8().body_tracked = c.tracked;
        GoBoss8& boss = make();
        boss.control.mode = c.mode;
        boss.status.hp = c.hp;
        g_steps.clear();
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
        remove(boss);
    }
}

// ---- The frame's defaults ----------------------------------------------------------------------------
TEST_F(BossFrameTest, TheScriptedStepsPlayTheRangeAndMoveTurnAndFadeTheBoss)
{
    GoBoss8& boss = make();
    command({BOSS_CMD_SCRIPT_MODE, 1});

    command({BOSS_CMD_ANIM, 2, 0});
    run(1);
    EXPECT_EQ(boss.body.state, 2);
    EXPECT_EQ(boss.body.instance.range, 2u);
    EXPECT_EQ(boss.body.instance.stop_time, 119.0f) << "three words: to the range's end";

    command({BOSS_CMD_ANIM, 1, 0, 5, 10});
    const std::uint32_t attack_id = boss.attack_id;
    run(1);
    EXPECT_EQ(boss.body.instance.range, 1u);
    EXPECT_EQ(boss.body.instance.stop_time, 50.0f);
    EXPECT_GE(boss.body.instance.time, 45.0f);
    EXPECT_EQ(boss.attack_id, attack_id) << "a scripted range renews nothing";

    command({BOSS_CMD_ALPHA, 1.0f, 0.3f});
    run(1);
    EXPECT_EQ(boss.alpha, 0.3f) << "a rate of 1 sets the alpha at once";
    command({BOSS_CMD_ALPHA, 0.01f, 1.0f});
    run(1);
    EXPECT_FLOAT_EQ(boss.alpha, 0.31f);

    command({BOSS_CMD_MOVE, 0.5f, 0.0f, 0.0f, 5.0f, 0.6f});
    run(1);
    EXPECT_EQ(matrix_position(boss.world), D3DXVECTOR3(0.0f, 0.0f, 4.5f));
    EXPECT_EQ(boss.control.move_stop_radius, 0.0f) << "arrived within the radius";
    run(1);
    EXPECT_EQ(matrix_position(boss.world), D3DXVECTOR3(0.0f, 0.0f, 4.5f));
    command({BOSS_CMD_MOVE, 0.5f, 0.0f, 0.0f, 9.0f, 0.0f});
    run(1);
    EXPECT_EQ(matrix_position(boss.world), D3DXVECTOR3(0.0f, 0.0f, 4.5f)) << "a radius of 0 moves nothing";

    boss.yaw = boss.control.yaw_target - 1.0f;
    boss.control.turn_speed = 0.25f;
    run(1);
    EXPECT_FLOAT_EQ(boss.yaw, boss.control.yaw_target - 0.75f);
    EXPECT_FLOAT_EQ(boss.rotation._11, std::cos(boss.yaw));

    boss.flash = 0.2f;
    run(2);
    EXPECT_FLOAT_EQ(boss.flash, 0.05f);
    run(1);
    EXPECT_EQ(boss.flash, 0.0f);
}

// Parts follow their shapes (the anchor's where the row names one), their damage is summed once,
// and a fall below 1 HP is 0 for the boss and, with the row's rule, its parts.
TEST_F(BossFrameTest, PartsFollowTheirShapesAndTheirDamageComesOffTheBoss)
{
    static constexpr std::uint32_t k_first[] = {1, 2};
    static constexpr std::uint32_t k_past[] = {3, 40};
    static constexpr BossPartRow k_parts[] = {
        {.body = 0, .shapes = k_first, .notify = 1, .def_999 = true, .resist = {0.5f, 0.25f, 0.0f, 1.0f}},
        {.body = 0, .shapes = k_past, .anchor = 5},
    };
    row8().parts = k_parts;
    row8().body_tracked = true;
    row8().zero_parts_at_death = true;
    row8().hooks.death = nullptr;
    GoBoss8& boss = make();
    ASSERT_EQ(boss.Parts().size(), 1u) << "GoBoss8 has one slot: the second row finds none";
    GoXx* part = boss.Parts()[0].get();
    ASSERT_NE(part, nullptr);
    const HitChain& chain = part->area<HitChain>();
    EXPECT_EQ(chain.owner_kind, 7);
    EXPECT_EQ(chain.notify, 1);
    EXPECT_EQ(chain.node_count, 2u);
    EXPECT_EQ(part->status.def, 999.0f);
    EXPECT_EQ(part->status.max_hp, 10.0f * BOSS_WORLD_HP);
    EXPECT_EQ(part->status.resist[1], 0.25f);
    EXPECT_EQ(part->ref_count, 1u);

    run(1);
    const HitShape& one = *boss.body.shapes.at(1);
    const HitShape& two = *boss.body.shapes.at(2);
    EXPECT_EQ(matrix_position(part->world), D3DXVECTOR3(one.centre));
    EXPECT_EQ(D3DXVECTOR3(part->hit_shape.centre), D3DXVECTOR3(one.centre));
    EXPECT_EQ(D3DXVECTOR3(part->attack.shape.centre), D3DXVECTOR3(one.centre));
    EXPECT_EQ(D3DXVECTOR3(chain.nodes[0].centre), D3DXVECTOR3(two.centre));

    part->area<HitChain>().damage_taken = 3000.0f;
    run(1);
    EXPECT_EQ(boss.status.hp, BOSS_WORLD_HP - 3000.0f);
    EXPECT_EQ(part->area<HitChain>().damage_taken, 0.0f);
    run(1);
    EXPECT_EQ(boss.status.hp, BOSS_WORLD_HP - 3000.0f) << "taken once";

    part->area<HitChain>().damage_taken = BOSS_WORLD_HP - 3000.0f - 0.5f;
    run(1);
    EXPECT_EQ(boss.status.hp, 0.0f) << "0.5 left is none";
    EXPECT_EQ(part->status.hp, 0.0f);

    remove(boss);
    EXPECT_NE(part->flags & GO_FLAG_DEAD, 0) << "the boss gives its part back";
    EXPECT_EQ(part->ref_count, 0u);
}

// A part the full GoXx pool could not make leaves its slot empty; the frame passes it by.
TEST_F(BossFrameTest, AFullPoolLeavesThePartSlotEmpty)
{
    row8().parts = k_one_part;
    while (obj_create<GoXx>(g_pool_xx) != nullptr) {
    }
    GoBoss8& boss = make();
    EXPECT_EQ(boss.Parts()[0].get(), nullptr);
    run(2);
    EXPECT_EQ(boss.status.hp, BOSS_WORLD_HP);
}

// ---- Frame events ----------------------------------------------------------------------------------
std::vector<std::pair<std::string, const BossBody*>> g_fired;

template <int N> void fired(GoBoss&, BossBody& body)
{
    g_fired.emplace_back(std::to_string(N), &body);
}

TEST_F(BossFrameTest, EventRowsFireOnceOnTheirFrameInRowOrder)
{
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
    boss_start_range(boss, boss.body, 1, false);
    run(3);
    EXPECT_EQ(g_fired.size(), 2u) << "a range started again fires again";

    g_fired.clear();
    boss_start_range(boss, boss.body, 1, false);
    model_anim_set_time(boss.body.instance, 44.0f);
    run(1);
    EXPECT_TRUE(g_fired.empty()) << "frames 42 and 44 were stepped over";
}

TEST_F(BossFrameTest, OneActionServesEachBodyItFiresOn)
{
    static constexpr BossFrameEvent k_rows[] = {{.state = 0, .frame = 3, .action = fired<1>}};
    GoBoss8& boss = make();
    BossBody other;
    boss_bind_body(other, *boss.models[0], 0);
    model_anim_set_time(other.instance, 3.0f);
    model_anim_set_time(boss.body.instance, 3.0f);
    g_fired.clear();
    g_whole_tick = 1;
    boss_fire_events(boss, boss.body, k_rows);
    boss_fire_events(boss, other, k_rows);
    boss_fire_events(boss, other, k_rows);
    g_whole_tick = 0;
    ASSERT_EQ(g_fired.size(), 2u);
    EXPECT_EQ(g_fired[0].second, &boss.body);
    EXPECT_EQ(g_fired[1].second, &other);
    model_instance_free(other.instance);
}

TEST(BossChain, TheNextStepIsTheRowOfTheEndedState)
{
    static constexpr BossChainStep k_chain[] = {{.from = 3, .next = 4}, {.from = 4, .next = 0, .sound = 116}};
    ASSERT_NE(boss_chain_next(k_chain, 4), nullptr);
    EXPECT_EQ(boss_chain_next(k_chain, 4)->sound, 116);
    EXPECT_EQ(boss_chain_next(k_chain, 3)->next, 4);
    EXPECT_EQ(boss_chain_next(k_chain, 5), nullptr);
}

// ---- Init ----------------------------------------------------------------------------------------------
TEST_F(BossFrameTest, AMissingModelNamesItsRowAndPathAndLeavesThePoolEmpty)
{
    static constexpr const char* k_paths[] = {"data\\enemy\\boss8\\boss8.qmo",
                                              "data\\enemy\\boss8\\l\\gone.qmo"};
    row8().model_paths = k_paths;
    m_scope.emplace(m_rows);
    try {
        make_boss(k_home);
        FAIL() << "the boss was made";
    } catch (const RuntimeError& error) {
        const std::string text = error.text;
        EXPECT_NE(text.find("gone.qmo"), std::string::npos) << text;
        EXPECT_NE(text.find("go_boss8(80)"), std::string::npos) << text;
    }
    EXPECT_EQ(g_pool_boss8.count, 0);
}

TEST_F(BossFrameTest, TheBumpColourIsSetOnlyWithDp3Bump)
{
    for (std::uint8_t bump : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(bump));
        g_scene_lighting.ambient = D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
        g_dp3_bump = bump;
        GoBoss8& boss = make();
        EXPECT_EQ(g_scene_lighting.ambient, bump ? D3DXVECTOR4(1.0f, 0.7843137f, 0.7529412f, 1.0f)
                                                 : D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f));
        remove(boss);
    }
    g_dp3_bump = 0;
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
    const Case cases[] = {{1.0f, 0, 1, 0}, {0.5f, 0, 0, 1}, {1.0f, 1, 0, 1}, {0.0f, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.alpha) + " " + std::to_string(c.prepass));
        boss.alpha = c.alpha;
        g_play_state.prepass_request = c.prepass;
        queue_step(boss);
        EXPECT_EQ(boss_items(boss, 6).size(), c.opaque);
        EXPECT_EQ(boss_items(boss, RQ_ROW_MESHES).size(), c.translucent);
    }
    view_from(D3DXVECTOR3(0.0f, 20.0f, 200.0f), D3DXVECTOR3(0.0f, 20.0f, 300.0f));
    boss.alpha = 1.0f;
    queue_step(boss);
    EXPECT_TRUE(boss_items(boss, 6).empty()) << "out of view";
}

TEST_F(BossFrameTest, AnItemTakesTheGivenDepthKeyOrTheEyeDistance)
{
    GoBoss8& boss = make();
    rq_clear_rows();
    boss_queue_item(boss, boss_draw, D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0f, 77);
    boss_queue_item(boss, boss_draw, D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0f);
    const auto items = boss_items(boss, 6);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->header.key1, 77);
    const D3DXVECTOR3 eye(g_camera_state.eye);
    EXPECT_EQ(items[1]->header.key1, rq_depth_key(D3DXVec3LengthSq(&eye)));
    EXPECT_EQ(items[0]->callback, boss_draw);
}

// ---- The end of a fight ----------------------------------------------------------------------------------
TEST(BossRetryCut, TheCutFollowsTheRetriesOutsideATimeAttack)
{
    struct Case {
        std::uint8_t time_attack, retries;
        float cut;
    };
    for (const Case& c : {Case{0, 0, 0.0f}, Case{0, 20, 5.0f}, Case{0, 50, 10.0f}, Case{2, 50, 0.0f}}) {
        g_play_state.game_flags[GF_TIME_ATTACK] = c.time_attack;
        g_play_state.game_flags[GF_RETRY_COUNT] = c.retries;
        EXPECT_EQ(boss_retry_cut(), c.cut);
    }
    g_play_state = {};
}

constexpr std::int32_t k_story_flag = 240;
constexpr std::int32_t k_topic = 12;
constexpr std::int32_t k_defeat_range = 2;

void defeat_death(GoBoss& boss)
{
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
    g_play_state.game_flags[GF_TA_CLOCK_STARTED] = 1;
    boss.status.hp = 0.0f;
    run(1);
    EXPECT_EQ(boss.body.state, k_defeat_range);
    EXPECT_EQ(g_play_state.game_flags[GF_TA_CLOCK_STARTED], 0);
    run(static_cast<int>(DEMO_BOSS8_RANGE_LENGTH));
    ASSERT_EQ(boss.defeat_fading, 1);
    const float start = boss.alpha;

    int ticks = 0;
    while (boss.alpha > 0.2f + 1e-4f && ticks < 400) {
        g_play_state.status.hp = 0.0f; // the hero is down as the fade passes 0.2 ...
        run(1);
        ++ticks;
    }
    EXPECT_NEAR(static_cast<float>(ticks), (start - 0.2f) / 0.0065f, 1.5f);
    run(2);
    EXPECT_EQ(g_play_state.game_flags[k_story_flag], 0) << "nothing written while the hero is down";
    g_play_state.status.hp = 1.0f; // ... and up again
    run(1);
    EXPECT_EQ(g_play_state.game_flags[k_story_flag], 1);
    EXPECT_EQ(g_play_state.topics[k_topic].known, 1);
    g_play_state.game_flags[k_story_flag] = 0;
    run(1);
    EXPECT_EQ(g_play_state.game_flags[k_story_flag], 0) << "written once";

    run(60);
    EXPECT_EQ(boss.alpha, 0.0f);
    EXPECT_EQ(g_hud_gauges[HUD_GAUGE_ENEMY].owner, 0u);
}

TEST_F(BossFrameTest, ATimeAttackDefeatEndsTheBattleAndWritesNoStory)
{
    row8().story_flag = k_story_flag;
    GoBoss8& boss = make();
    g_play_state.game_flags[GF_TIME_ATTACK] = 1;
    g_play_state.game_flags[GF_BATTLE] = 1;
    g_play_state.status.hp = 100.0f;
    boss_end_battle(boss);
    EXPECT_EQ(g_play_state.game_flags[GF_BATTLE], 0);
    EXPECT_EQ(g_play_state.game_flags[k_story_flag], 0);
    EXPECT_EQ(boss.defeat_done, 0);
}

TEST_F(BossFrameTest, TheGaugeIsReleasedOnlyWhileTheBossOwnsIt)
{
    GoBoss8& boss = make();
    run(1);
    hud_gauge_set(0x12345, HUD_GAUGE_ENEMY, 10.0f, 20.0f);
    boss_release_gauge(boss);
    EXPECT_EQ(g_hud_gauges[HUD_GAUGE_ENEMY].owner, 0x12345u);
}

// ---- The command --------------------------------------------------------------------------------------
TEST_F(BossFrameTest, CreationRunsPlacedEachTimeAndCommandsGoToTheClasssOwnCommand)
{
    row8().hooks.placed = [](GoBoss&) { note_step("placed"); };
    row8().hooks.script_command = [](GoBoss&, std::uint32_t count, std::span<const ScriptWord> words) {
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
    EXPECT_EQ(std::memcmp(&before, &boss.control, sizeof before), 0);
}

} // namespace
