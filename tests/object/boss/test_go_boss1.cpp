/*
 * Exercises the first boss through the BossWorldTest fixture: its setup, its easy-mode cuts, the
 * stone form's pose and drawing, the head's aim, the think's choice of the next state, the attacks
 * fired from animation events, the battle's light and resistances, the defeat and the shadow blob.
 * SetUp enters the arena for GO_CLASS_BOSS1, keeps effects 107 to 109 lasting and stands the hero
 * 11 units in front of the home point. Each test makes a boss at k_home and then drives it with
 * command(), run(), direct range starts and rand_arrange(), which fixes the next random draws.
 * Shared flags are put back where a later step of the same test reads them.
 */
#include "core/errors.h"
#include "core/maths.h"
#include "doubles/boss_world.h"
#include "game/g_game_flags.h"
#include "game/g_tick.h"
#include "gfx/g_gfx.h"
#include "lowlv/d3d/d3d_core.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/boss/go_boss1_local.h"
#include "object/obj_manager.h"
#include "object/xx/go_xx.h"
#include "object/xx/xx_local.h"
#include "platform/impl/d3d8_seams.h"
#include "scenegraph/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The spawn point every boss is made at; shot, ribbon and light positions are checked as offsets
// from it.
const D3DXVECTOR3 k_home(0.0f, 0.0f, 5.0f);
constexpr float k_pi = std::numbers::pi_v<float>;

class GoBoss1Test : public BossWorldTest {
protected:
    void SetUp() override
    {
        BossWorldTest::SetUp();
        // A fatal failure in the base setup leaves no arena, so the boss-specific setup would work
        // on nothing.
        if (HasFatalFailure()) return;
        enter_arena(GO_CLASS_BOSS1);
        // These are the effect ids the three shot kinds carry, as EachShotHasItsValues checks.
        for (std::int32_t effect : {107, 108, 109})
            lasting_effect(effect);
        hero_pose({.position = {0.0f, 0.0f, -6.0f}});
    }

    // Makes the boss at k_home and views it as a GoBoss1; the reference lives as long as the
    // fixture keeps the boss.
    static GoBoss1& make() { return boss_as<GoBoss1>(made_boss(k_home)); }
    // The boss in the range, one step before its last frame, having come from `prev`.
    static void near_range_end(GoBoss1& boss, std::int32_t range, std::int32_t prev)
    {
        boss_start_range(boss, boss.body, range, false);
        boss.body.prev_state = prev;
        // Half a frame before stop_time, the next run(1) crosses the range's end, so the think
        // runs on exactly that step.
        model_anim_set_time(boss.body.instance, boss.body.instance.stop_time - 0.5f);
    }
    // The boss's rows of the frame, fired once on the range at the frame, as a whole tick would.
    static void fire_at(GoBoss1& boss, std::int32_t range, std::int32_t frame)
    {
        boss_start_range(boss, boss.body, range, false);
        model_anim_set_time(boss.body.instance, static_cast<float>(frame));
        // The events fire only on a whole tick, so the flag is raised just for this call and
        // lowered again so that later runs are not affected.
        g_whole_tick = 1;
        boss_fire_events(boss, boss.body, boss_class(GO_CLASS_BOSS1)->events);
        g_whole_tick = 0;
    }
};

// ---- Init ------------------------------------------------------------------------------------------
TEST_F(GoBoss1Test, InitTakesItsModelsShapesAndSixParts)
{
    GoBoss1& boss = make();
    for (Model* model : {boss.models[0], boss.models[1], boss.models[2]})
        EXPECT_NE(model, nullptr);
    EXPECT_EQ(boss.body.state, 0);
    EXPECT_EQ(boss.head_yaw, -k_pi / 2.0f);
    EXPECT_EQ(boss.head_target, -k_pi / 2.0f);
    EXPECT_EQ(boss.body.shapes.count, DEMO_BOSS1_POINTS);

    // One expected row for each of the six parts, in Parts() order; the third and fourth differ
    // from the rest in every column shown.
    const BossPartMade cases[] = {{0, 1, 0, false}, {0, 5, 0, false}, {0, 14, 1, true},
                                  {0, 14, 1, true}, {0, 4, 0, false}, {0, 4, 0, false}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        GoXx* part = boss.Parts()[i].get();
        ASSERT_NE(part, nullptr);
        expect_part(*part, cases[i]);
        // Each part's hit chain carries its own index, which is how damage is routed back to the
        // matching part.
        EXPECT_EQ(part->area<HitChain>().part_index, static_cast<std::int32_t>(i));
        for (float resist : part->status.resist)
            EXPECT_EQ(resist, 1.0f) << "every element whole until the battle";
    }
}

// Easy takes 5 from ATK and DEF, and 5 or 10 more from 20 or 50 retries outside a time attack.
TEST_F(GoBoss1Test, TheEasyCutFollowsTheRetries)
{
    // The first row, with no cut even at 50 retries, sets the baseline. The next three give -5,
    // -10 and -15 for 0, 20 and 50 retries. The last, with its third column set, stays at -5
    // despite 50 retries, as the time-attack exception says.
    const BossEasyCut cases[] = {{0, 0, 0, 50, 0.0f, 0.0f},
                                 {0, 1, 0, 0, -5.0f, -5.0f},
                                 {0, 1, 0, 20, -10.0f, -10.0f},
                                 {0, 1, 0, 50, -15.0f, -15.0f},
                                 {0, 1, 1, 50, -5.0f, -5.0f}};
    expect_easy_cuts(cases, make);
}

// ---- The stone form and the head -------------------------------------------------------------------
// Until flag 186 the stone model takes the flesh's pose and is drawn with it while the boss stands.
TEST_F(GoBoss1Test, TheStoneFormIsPosedAndDrawnWithTheFleshUntilFlag186)
{
    GoBoss1& boss = make();
    const auto draw = boss_class(GO_CLASS_BOSS1)->hooks.draw_models;
    // Counts the draw calls of one draw_models call. Switching logging off and on again around the
    // scene restarts the log, so the count covers only this draw.
    const auto draws = [&] {
        d3d8_seam_log_draws(false);
        d3d8_seam_log_draws(true);
        g_d3d_device->BeginScene();
        draw(boss, 0);
        g_d3d_device->EndScene();
        const std::size_t count = d3d8_seam_draws().size();
        d3d8_seam_log_draws(false);
        return count;
    };
    play_flag(GF_BOSS1_FLESH) = 1;
    boss.alpha = 1.0f;
    // With the flesh flag set, only the flesh is drawn. That count is the unit each case below
    // multiplies: 2 means stone and flesh, and 1 means one model.
    const std::size_t flesh = draws();
    ASSERT_GT(flesh, 0u);
    struct Case {
        const char* name;
        std::uint8_t flesh_flag;
        float hp;
        float alpha;
        std::size_t models;
    };
    const Case cases[] = {{"half faded: stone and flesh", 0, BOSS_WORLD_HP, 0.5f, 2},
                          {"wholly flesh: the stone at 0", 0, BOSS_WORLD_HP, 1.0f, 1},
                          {"flag 186", 1, BOSS_WORLD_HP, 0.5f, 1},
                          {"fallen", 0, 0.0f, 0.5f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        play_flag(GF_BOSS1_FLESH) = c.flesh_flag;
        boss.status.hp = c.hp;
        boss.alpha = c.alpha;
        EXPECT_EQ(draws(), c.models * flesh);
    }
    // Puts the flag, hp and alpha back so the pose check below runs on a standing, wholly opaque
    // boss.
    play_flag(GF_BOSS1_FLESH) = 0;
    boss.status.hp = BOSS_WORLD_HP;
    boss.alpha = 1.0f;

    // Script mode lets command() pick the animation; ten steps of state 3 move the arm far enough
    // for a pose difference to show.
    command({BOSS_CMD_SCRIPT_MODE, 1});
    command({BOSS_CMD_ANIM, 3, 0});
    run(10);
    // How far apart the right arms of the stone and the flesh stand.
    const auto arms_apart = [&] {
        const D3DXMATRIX& stone = *model_find_node_matrix(*boss.models[2], "arm_r");
        const D3DXMATRIX& flesh = *model_find_node_matrix(*boss.models[0], "arm_r");
        // Takes the largest absolute difference over all 16 matrix entries; i / 4 picks the row
        // and i % 4 the column.
        float most = 0.0f;
        for (int i = 0; i < 16; ++i)
            most = std::max(most, std::fabs(stone.m[i / 4][i % 4] - flesh.m[i / 4][i % 4]));
        return most;
    };
    EXPECT_LT(arms_apart(), 1e-5f) << "the stone takes the flesh's pose";
    // Once the flesh flag is set, the stone no longer copies the pose, so its arm stays behind
    // while the flesh moves.
    play_flag(GF_BOSS1_FLESH) = 1;
    run(10);
    EXPECT_GT(arms_apart(), 0.1f) << "flesh shown: the stone is left";
}

// The head aims by the state's mode and turns 0.01 a step at most, the short way; both models' head
// nodes take the same turn.
TEST_F(GoBoss1Test, TheHeadFollowsTheHeroByTheStatesMode)
{
    enum class Aim { keep, hero, front };
    struct Case {
        const char* name;
        std::int32_t state;
        D3DXVECTOR3 hero;
        float start_target;
        Aim aim;
    };
    const Case cases[] = {
        {"stone pose keeps its target", 0, {6.0f, 0.0f, 5.0f}, 0.3f, Aim::keep},
        {"shot A follows the hero", 3, {6.0f, 0.0f, 5.0f}, 0.3f, Aim::hero},
        {"shot B follows the hero", 4, {-6.0f, 0.0f, -2.0f}, 0.3f, Aim::hero},
        {"the ribbons face the front", 7, {6.0f, 0.0f, 5.0f}, 0.3f, Aim::front},
        {"the heavy shot keeps its target", 11, {6.0f, 0.0f, 5.0f}, -1.0f, Aim::keep},
        {"an unknown state keeps its target", 40, {6.0f, 0.0f, 5.0f}, 2.0f, Aim::keep},
    };
    GoBoss1& boss = make();
    command({BOSS_CMD_SCRIPT_MODE, 1});
    run(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hero_pose({.position = c.hero});
        command({BOSS_CMD_ANIM, c.state, 0});
        // The head node's world position is read before the step, because the aim is measured from
        // it: atan2 of the z and x offsets to the hero.
        const D3DXMATRIX node = *model_find_node_matrix(*boss.models[0], "f_0008");
        float wanted = c.start_target;
        if (c.aim == Aim::hero) wanted = std::atan2(c.hero.z - node._43, c.hero.x - node._41);
        if (c.aim == Aim::front) wanted = -k_pi / 2.0f;
        boss.head_target = c.start_target;
        // Starting 0.5 past the target means one step can only close 0.01 of the gap, so the yaw
        // must land at target + 0.49.
        boss.head_yaw = wanted + 0.5f;
        run(1);
        EXPECT_NEAR(boss.head_target, wanted, 1e-5f);
        EXPECT_NEAR(boss.head_yaw, wanted + 0.49f, 1e-5f) << "0.01 a step toward the target";

        // The expected node turn is derived from the yaw as w = wrap(pi - yaw + pi/2), applied as
        // both pitch and roll with no yaw.
        const float w = math_wrap_angle(k_pi - boss.head_yaw + k_pi / 2.0f);
        D3DXQUATERNION turn;
        D3DXQuaternionRotationYawPitchRoll(&turn, 0.0f, w, w);
        for (Model* model : {boss.models[0], boss.models[1]}) {
            const ModelNode* head = model_find_node(*model, "f_0008");
            ASSERT_NE(head, nullptr);
            EXPECT_EQ(head->extra_weight, 1.0f);
            EXPECT_NEAR(head->extra_rotation.x, turn.x, 1e-6f);
            EXPECT_NEAR(head->extra_rotation.y, turn.y, 1e-6f);
            EXPECT_NEAR(head->extra_rotation.z, turn.z, 1e-6f);
            EXPECT_NEAR(head->extra_rotation.w, turn.w, 1e-6f);
        }
    }
    // With g_player null there is no hero to aim at, so even state 3, which follows the hero, must
    // keep its target; the pointer is restored right after.
    GoActor* const hero = g_player;
    g_player = nullptr;
    boss.head_target = 0.7f;
    command({BOSS_CMD_ANIM, 3, 0});
    run(1);
    g_player = hero;
    EXPECT_EQ(boss.head_target, 0.7f) << "no hero: the head keeps its target";
}

// A model 0 without the head's node turns no head, not even the low model's.
TEST_F(GoBoss1Test, WithoutAHeadNodeNothingIsTurned)
{
    std::vector<DemoModelFile> files = boss_world_models(GO_CLASS_BOSS1, BossModelVariant::demo);
    QmoImage& image = files[0].image;
    // Renames the head node everywhere it is named or linked, so the model keeps its shape but has
    // no node with the head's name.
    for (QmoNode& node : image.nodes)
        for (std::string* name : {&node.name, &node.child, &node.sibling, &node.parent})
            if (*name == "f_0008") *name = "f_0009";
    // The tracks are renamed too, so every animation track still finds its node.
    for (QmoTrack& track : image.tracks)
        if (track.node == "f_0008") track.node = "f_0009";
    add_file(world_model_file("data\\enemy\\boss1\\headless.qmo", image));
    mount();
    static constexpr const char* k_paths[] = {"data\\enemy\\boss1\\headless.qmo",
                                              "data\\enemy\\boss1\\l\\boss1_l.qmo",
                                              "data\\enemy\\boss1\\s\\boss1_s.qmo"};
    // Copies the game's class rows and points only the first row's model 0 at the headless file;
    // the scope swaps these rows in while it lives.
    std::vector<BossClass> rows(boss_game_classes().begin(), boss_game_classes().end());
    rows.front().model_paths = k_paths;
    const BossClassesScope scope(rows);
    GoBoss1& boss = make();
    command({BOSS_CMD_SCRIPT_MODE, 1});
    command({BOSS_CMD_ANIM, 7, 0});
    run(3);
    // The yaw stays at its initial -pi/2 even in state 7, which faces the front, so the head logic
    // did not run at all.
    EXPECT_EQ(boss.head_yaw, -k_pi / 2.0f);
    // Model 1 still has its head node but gets no weight, so the missing node on model 0 stops the
    // turn for both models.
    EXPECT_EQ(model_find_node(*boss.models[1], "f_0008")->extra_weight, 0.0f);
}

// ---- The think -------------------------------------------------------------------------------------
// At a range's end the chain's next state, else idle and, with the hero standing, a drawn attack.
TEST_F(GoBoss1Test, TheThinkChoosesTheNextStateAtARangesEnd)
{
    struct Case {
        const char* name;
        std::int32_t prev;
        float hp_share;
        std::int32_t difficulty;
        std::int32_t cooldown;
        // A predicate over the two drawn values; rand_arrange makes the next two draws satisfy it,
        // which steers the think to the case's branch.
        std::function<bool(std::span<const std::int32_t>)> draws;
        std::int32_t next;
    };
    const auto any = [](std::span<const std::int32_t>) { return true; };
    const auto b_bits = [](std::span<const std::int32_t> v) { return (v[0] & 0x300) == 0; };
    const auto a_bits = [](std::span<const std::int32_t> v) { return (v[0] & 0x300) != 0 && v[0] >= 7500; };
    // r leaves B aside, and the heavy shot's draw falls in [lo, lo + 50).
    const auto heavy_from = [](std::span<const std::int32_t> v, std::int32_t lo) {
        // The first value must satisfy the same test as a_bits, and the heavy shot's window is
        // read from the second value modulo 1000.
        return (v[0] & 0x300) != 0 && v[0] >= 7500 && v[1] % 1000 >= lo && v[1] % 1000 < lo + 50;
    };
    const auto heavy_350 = [=](std::span<const std::int32_t> v) { return heavy_from(v, 350); };
    const auto heavy_400 = [=](std::span<const std::int32_t> v) { return heavy_from(v, 400); };
    const auto heavy_450 = [=](std::span<const std::int32_t> v) { return heavy_from(v, 450); };
    const auto heavy_500 = [=](std::span<const std::int32_t> v) { return heavy_from(v, 500); };
    const auto ribbon = [](std::span<const std::int32_t> v) {
        return v[0] < 7500 && (v[0] & 0x300) != 0 && v[1] % 1000 < 350;
    };
    // At 0.45 hp share, Normal takes the heavy shot when the second draw lands in [350, 400) and
    // falls back to A in [400, 450). Hard stretches the window to 450 and Nightmare to 500. A
    // cooldown of 1 blocks the heavy shot even inside the window.
    const Case cases[] = {
        {"opening to idle", 1, 1.0f, 0, 0, any, 2},
        {"ribbons 5 to 6", 5, 1.0f, 0, 0, any, 6},
        {"ribbons 6 to 7", 6, 1.0f, 0, 0, any, 7},
        {"ribbons 7 to 8", 7, 1.0f, 0, 0, any, 8},
        {"idle to B", 2, 1.0f, 0, 0, b_bits, 4},
        {"idle to A at half", 2, 0.5f, 0, 0, a_bits, 3},
        {"idle to heavy below half", 2, 0.45f, 0, 0, heavy_350, 11},
        {"Normal's limit", 2, 0.45f, 0, 0, heavy_400, 3},
        {"Hard below its limit", 2, 0.45f, 1, 0, heavy_400, 11},
        {"Hard's limit", 2, 0.45f, 1, 0, heavy_450, 3},
        {"Nightmare below its limit", 2, 0.45f, 2, 0, heavy_450, 11},
        {"Nightmare's limit", 2, 0.45f, 2, 0, heavy_500, 3},
        {"never within the cooldown", 2, 0.45f, 0, 1, heavy_350, 3},
        {"after A worn down: ribbons", 3, 0.4f, 0, 0, ribbon, 5},
        {"after B worn down: ribbons", 4, 0.4f, 0, 0, ribbon, 5},
        {"not worn down enough", 3, 0.41f, 0, 0, ribbon, 11},
        {"after the idle no ribbons", 2, 0.4f, 0, 0, ribbon, 11},
    };
    // Without the battle flag the think holds the range, as the next test shows, so every case
    // here needs it set.
    play_flag(GF_BATTLE) = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        play_flag(GF_DIFFICULTY) = static_cast<std::uint8_t>(c.difficulty);
        // A fresh boss for each case, removed at the end, so hp, cooldown and attack id never
        // carry over between cases.
        GoBoss1& boss = make();
        run(1);
        boss.status.hp = boss.status.max_hp * c.hp_share;
        boss.cooldown = c.cooldown;
        near_range_end(boss, c.prev, c.prev);
        take_sounds();
        rand_arrange(c.draws, 2);
        // Each new state must draw a new attack id, even on fixed chain steps such as 5 to 6.
        const std::uint32_t id = boss.attack_id;
        run(1);
        EXPECT_EQ(boss.body.state, c.next);
        EXPECT_EQ(boss.body.prev_state, c.next);
        EXPECT_NE(boss.attack_id, id);
        const std::vector<std::int32_t> sounds = take_sounds();
        // Sound 264 is heard only on the step out of state 6 and on no other transition in the
        // table.
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 264), c.prev == 6 ? 1 : 0);
        remove_boss(boss);
    }
}

TEST_F(GoBoss1Test, WithoutTheBattleOrAStandingHeroItHoldsOrIdles)
{
    GoBoss1& boss = make();
    near_range_end(boss, 2, 2);
    run(3);
    EXPECT_EQ(boss.body.state, 2) << "no battle, the range holds";

    play_flag(GF_BATTLE) = 1;
    // A hero with hp 0 is not standing. The arranged draw would send a drawing think to B (state
    // 4), so ending at idle shows that no draw was made.
    g_play_state.status.hp = 0.0f;
    near_range_end(boss, 3, 3);
    rand_arrange(first_value([](std::int32_t v) { return (v & 0x300) == 0; }), 1);
    run(1);
    EXPECT_EQ(boss.body.state, 2) << "the hero is down: idle, nothing drawn";
}

// Each row fires once per range start, a scripted range's too, with its sound.
TEST_F(GoBoss1Test, EachAttackFiresOncePerRangeStart)
{
    struct Case {
        std::int32_t state;
        std::int32_t first_frame;
        std::int32_t last_event;
        std::int32_t sound;
        std::size_t shots;
        std::size_t ribbons;
    };
    // Columns: the state, the first and last event frames, the sound expected once, and how many
    // new shots and ribbons the range must make.
    const Case cases[] = {{3, 70, 84, 120, 1, 0},
                          {4, 100, 110, 115, 1, 0},
                          {8, 165, 170, 117, 0, 5},
                          {11, 215, 218, 118, 1, 0}};
    GoBoss1& boss = make();
    command({BOSS_CMD_SCRIPT_MODE, 1});
    std::set<std::uint32_t> shots_seen;
    std::set<std::uint32_t> ribbons_seen;
    // The shots and ribbons that lived at the end of some step of the run and not before it.
    const auto made_over = [&](int ticks) {
        // Ids already seen are skipped by the set, so a shot that lives for many steps counts only
        // once, in the step it first appears.
        std::size_t new_shots = 0, new_ribbons = 0;
        for (int tick = 0; tick < ticks; ++tick) {
            run(1);
            for (const EnemyWorldShot& shot : shots())
                new_shots += shots_seen.insert(shot.object->object_id).second ? 1 : 0;
            for (GoXx* ribbon : live_of(GOXX_SCRIPT_ATTACK_RIBBONS))
                new_ribbons += ribbons_seen.insert(ribbon->object_id).second ? 1 : 0;
        }
        return std::pair(new_shots, new_ribbons);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // The first pass starts the range by script command and the second starts it directly;
        // both must fire once, so firing is tied to each start and not to the first one.
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 0)
                command({BOSS_CMD_ANIM, c.state, 0});
            else
                boss_start_range(boss, boss.body, c.state, false); // started again, it fires again
            take_sounds();
            // The run covers the event span plus 30 steps, for example 84 - 70 + 30 = 44 steps for
            // state 3, so a second firing within the range would be seen.
            const auto [new_shots, new_ribbons] = made_over(c.last_event - c.first_frame + 30);
            EXPECT_EQ(new_shots, c.shots);
            EXPECT_EQ(new_ribbons, c.ribbons);
            const std::vector<std::int32_t> sounds = take_sounds();
            EXPECT_EQ(std::count(sounds.begin(), sounds.end(), c.sound), 1) << "once, the range holding";
            EXPECT_EQ(boss.body.state, c.state);
            // Shots flying on leave trails every tick: they go, so the effect pool keeps room.
            for (const EnemyWorldShot& shot : shots())
                go_kill(*shot.object);
            obj_sweep_dead();
        }
    }
}

// The shots' values by difficulty: speed and acceleration in their drawn ranges.
TEST_F(GoBoss1Test, EachShotHasItsValues)
{
    struct Range {
        float lo, hi;
    };
    struct Case {
        const char* name;
        std::int32_t state;
        std::int32_t frame;
        std::int32_t difficulty;
        std::int32_t effect;
        D3DXVECTOR3 start;
        Range speed, accel;
        float power;
        float turn;
        float homing_end;
        std::int32_t cooldown;
    };
    const D3DXVECTOR3 a(0.0f, 1.1f, 0.0f), b(0.0f, 2.25f, 0.0f), h(0.0f, 1.875f, -2.5f);
    constexpr float turn = 0.0523599f, slow = 0.0174533f;
    constexpr Range still = {0.003f, 0.003f}, gain = {0.0007f, 0.0007f};
    const Case cases[] = {
        {"A Normal", 3, 84, 0, 107, a, {0.3f, 0.3f}, {0.010f * 0.7f, 0.015f * 0.7f}, 0.0f, turn, 16.0f, 0},
        {"A Hard", 3, 84, 1, 107, a, {0.3f, 0.4f}, {0.0085f, 0.01275f + 0.015f}, 0.0f, turn, 16.0f, 0},
        {"B Normal", 4, 110, 0, 108, b, {0.3f, 0.3f}, {0.010f * 0.8f, 0.015f * 0.8f}, 0.0f, turn, 20.0f, 0},
        {"B Nightmare", 4, 110, 2, 108, b, {0.3f, 0.45f}, {0.010f, 0.025f}, 0.0f, turn, 20.0f, 0},
        {"heavy Normal", 11, 218, 0, 109, h, still, gain, 2.0f, slow, 240.0f, 300},
        {"heavy Hard", 11, 218, 1, 109, h, still, gain, 6.0f, slow, 230.0f, 150},
        {"heavy Nightmare", 11, 218, 2, 109, h, still, gain, 10.0f, slow, 220.0f, 0},
    };
    GoBoss1& boss = make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        play_flag(GF_DIFFICULTY) = static_cast<std::uint8_t>(c.difficulty);
        // A cooldown of 7 marks an unchanged value: A and B must leave it, and only the heavy shot
        // overwrites it, with 300, 150 or 0 by difficulty.
        boss.cooldown = 7;
        const std::size_t before = shots().size();
        fire_at(boss, c.state, c.frame);
        const std::vector<EnemyWorldShot> now = shots();
        // Exactly one new shot per fire; the newest is taken from the back of the list.
        ASSERT_EQ(now.size(), before + 1);
        const ShotParams& shot = *now.back().params;
        EXPECT_EQ(shot.owner.get(), static_cast<GoBase*>(&boss));
        EXPECT_EQ(shot.motion, 2);
        EXPECT_EQ(shot.effect_id, c.effect);
        EXPECT_EQ(shot.pos, k_home + c.start);
        EXPECT_EQ(shot.dir, D3DXVECTOR3(0.0f, 0.0f, -1.0f));
        EXPECT_GE(shot.speed, c.speed.lo);
        EXPECT_LE(shot.speed, c.speed.hi);
        // The 1e-7 slack covers float rounding in products such as 0.015 * 0.7, whose ends are not
        // exact in float.
        EXPECT_GE(shot.accel, c.accel.lo - 1e-7f);
        EXPECT_LE(shot.accel, c.accel.hi + 1e-7f);
        EXPECT_EQ(shot.drop, 0.0f);
        EXPECT_EQ(shot.effect_time, c.power);
        EXPECT_EQ(shot.effect_speed, 1.1f);
        EXPECT_EQ(shot.trail_effect_id, 39);
        EXPECT_EQ(shot.trail_period, 1);
        EXPECT_EQ(shot.homing_period, 1);
        EXPECT_EQ(shot.turn_rate, c.turn);
        EXPECT_EQ(shot.motion_b, 0.0f);
        EXPECT_EQ(shot.motion_c, c.homing_end);
        EXPECT_EQ(boss.cooldown, c.state == 11 ? c.cooldown : 7);
    }
}

// Five ribbons on lanes 0-4, 5 ahead and 3 above the boss, sharing one attack id; a full pool
// skips a ribbon.
TEST_F(GoBoss1Test, TheRibbonsTakeFiveLanesAndOneAttackId)
{
    play_flag(GF_DIFFICULTY) = 1;
    GoBoss1& boss = make();
    fire_at(boss, 8, 170);
    std::vector<GoXx*> ribbons = live_of(GOXX_SCRIPT_ATTACK_RIBBONS);
    ASSERT_EQ(ribbons.size(), 5u);
    std::set<std::int32_t> lanes;
    for (GoXx* ribbon : ribbons) {
        const RibbonAttackParams& params = ribbon->area<RibbonAttack>().params;
        lanes.insert(params.lane);
        EXPECT_EQ(params.attack_id, ribbons.front()->area<RibbonAttack>().params.attack_id);
        // The attack id's top byte holds GO_CLASS_ACTOR.
        EXPECT_EQ(params.attack_id >> 24, GO_CLASS_ACTOR);
        EXPECT_NEAR(params.position.x, k_home.x, 1e-5f);
        EXPECT_EQ(params.position.y, k_home.y + 3.0f);
        // Five ahead of the boss means z - 5, toward the hero, who stands at z = -6.
        EXPECT_NEAR(params.position.z, k_home.z - 5.0f, 1e-5f);
        EXPECT_EQ(params.heading, -k_pi / 2.0f);
        EXPECT_EQ(params.attack_bonus, 10.0f);
        EXPECT_EQ(params.unread_3, 0.45f);
        EXPECT_EQ(params.ribbon_count, 1);
        EXPECT_EQ(params.start_delay, 3u);
        EXPECT_EQ(params.ground, 0);
    }
    EXPECT_EQ(lanes, (std::set<std::int32_t>{0, 1, 2, 3, 4}));

    // The first volley's ribbons are still alive, so a second volley makes the live ids exactly
    // two distinct values.
    fire_at(boss, 8, 170);
    std::set<std::uint32_t> ids;
    for (GoXx* ribbon : live_of(GOXX_SCRIPT_ATTACK_RIBBONS))
        ids.insert(ribbon->area<RibbonAttack>().params.attack_id);
    EXPECT_EQ(ids.size(), 2u) << "each volley draws its own";
}

// ---- The battle's light and resistances ----------------------------------------------------------
TEST_F(GoBoss1Test, TheLightRisesOnTheFirstBattleTickAndEvery240)
{
    GoBoss1& boss = make();
    command({BOSS_CMD_SCRIPT_MODE, 1});
    run(10);
    EXPECT_TRUE(live_of(GOXX_POINT_LIGHT).empty()) << "no battle, no light";
    play_flag(GF_BATTLE) = 1;
    std::vector<int> lit_at;
    std::set<std::uint32_t> seen;
    // Battle ticks are counted from 1; lights appear at ticks 1, 241 and 481, that is, on the
    // first battle tick and 240 ticks apart after it.
    for (int tick = 1; tick <= 481; ++tick) {
        run(1);
        for (GoXx* light : live_of(GOXX_POINT_LIGHT))
            if (seen.insert(light->object_id).second) lit_at.push_back(tick);
    }
    EXPECT_EQ(lit_at, (std::vector<int>{1, 241, 481}));
    EXPECT_EQ(boss.tick_count, 481u);
    ASSERT_FALSE(live_of(GOXX_POINT_LIGHT).empty());
    // The newest light is taken from the front of the live list, and it is the one checked for its
    // place and parameters.
    const GoXx& newest = *live_of(GOXX_POINT_LIGHT).front();
    EXPECT_EQ(matrix_position(newest.world), k_home);
    const PointLightState& light = newest.area<PointLightState>();
    EXPECT_EQ(light.params.slot, 1);
    EXPECT_EQ(light.params.phase_ticks[0], 120);
    EXPECT_EQ(light.params.colour[1][2], 0.225f);
}

TEST_F(GoBoss1Test, TheBattleResistancesAreGivenOnceOnTheFirstBattleTick)
{
    GoBoss1& boss = make();
    // Two steps without the battle leave every resistance at 1, so the table below can only come
    // from the battle's first tick.
    run(2);
    EXPECT_EQ(boss.Parts()[0].get()->status.resist[1], 1.0f);
    play_flag(GF_BATTLE) = 1;
    run(1);
    const float wanted[6][4] = {{1.0f, 0.5f, 1.0f, 0.0f},  {1.0f, 0.0f, 1.0f, 1.0f},
                                {1.0f, 1.0f, 1.0f, 1.0f},  {1.0f, 1.0f, 1.0f, 1.0f},
                                {1.0f, 0.75f, 1.0f, 1.0f}, {1.0f, 0.75f, 1.0f, 1.0f}};
    for (std::size_t i = 0; i < 6; ++i)
        for (std::size_t e = 0; e < 4; ++e)
            EXPECT_EQ(boss.Parts()[i].get()->status.resist[e], wanted[i][e]) << i << " " << e;
    // Overwriting one value and running on shows the table is written once and not every battle
    // tick.
    boss.Parts()[0].get()->status.resist[1] = 0.25f;
    run(2);
    EXPECT_EQ(boss.Parts()[0].get()->status.resist[1], 0.25f) << "given once";
}

// The damage step comes before the events and the light: a tick that fells the boss fires neither.
TEST_F(GoBoss1Test, ATickThatFellsItFiresNoEventAndLightsNothing)
{
    play_flag(GF_BATTLE) = 1;
    GoBoss1& boss = make();
    command({BOSS_CMD_SCRIPT_MODE, 1});
    command({BOSS_CMD_ANIM, 3, 0});
    run(1);
    for (GoXx* light : live_of(GOXX_POINT_LIGHT))
        go_kill(*light);
    // A tick count of 240 makes the coming tick one that would light, and frame 83 makes it one
    // that passes A's shot frame 84; both must be skipped.
    boss.tick_count = 240;
    model_anim_set_time(boss.body.instance, 83.0f);
    // Damage greater than the remaining hp fells the boss in the damage step of this same tick.
    boss.Parts()[0].get()->area<HitChain>().damage_taken = boss.status.hp + 1.0f;
    const std::size_t before = shots().size();
    run(1);
    EXPECT_EQ(boss.status.hp, 0.0f);
    EXPECT_EQ(shots().size(), before) << "frame 84 passed without its shot";
    EXPECT_TRUE(live_of(GOXX_POINT_LIGHT).empty());
    // The tick count did not advance either, so the felled tick stops before the light's counter
    // is updated.
    EXPECT_EQ(boss.tick_count, 240u);
}

// ---- The defeat --------------------------------------------------------------------------------------
TEST_F(GoBoss1Test, TheDefeatPlaysItsSoundsFadesAndWritesItsStoryOnce)
{
    play_flag(GF_BATTLE) = 1;
    GoBoss1& boss = make();
    run(1);
    take_sounds();
    boss.status.hp = 0.0f;
    run(1);
    EXPECT_EQ(boss.body.state, BOSS1_STATE_DEFEAT);
    std::vector<std::int32_t> heard;
    // The defeat range plays its three sounds before the fade begins; at most 100 steps are
    // allowed, and other sounds are ignored.
    for (int tick = 0; !boss.defeat_fading && tick < 100; ++tick) {
        run(1);
        for (std::int32_t id : take_sounds())
            if (id == 292 || id == 114 || id == 113) heard.push_back(id);
    }
    EXPECT_EQ(heard, (std::vector<std::int32_t>{292, 114, 113}));
    int ticks = 1; // the range's end fades it at once
    while (boss.alpha > 0.2f && ticks < 400) {
        EXPECT_EQ(play_flag(GF_BOSS1_DEFEATED), 0);
        run(1);
        ++ticks;
    }
    // After k fading steps alpha is 1 - 0.0065k, and 123 steps leave 0.2005, still above 0.2, so
    // the 124th step is the first at or below it.
    EXPECT_EQ(ticks, 124) << "0.0065 a whole tick from 1.0";
    EXPECT_EQ(play_flag(GF_BOSS1_DEFEATED), 1);
    EXPECT_EQ(g_play_state.topics[7].known, 1);
    EXPECT_EQ(play_flag(GF_BATTLE), 1) << "the story leaves the battle to the script";
    // Clearing the flag by hand and running on shows the defeat writes its story a single time.
    play_flag(GF_BOSS1_DEFEATED) = 0;
    run(5);
    EXPECT_EQ(play_flag(GF_BOSS1_DEFEATED), 0) << "written once";
}

TEST_F(GoBoss1Test, ATimeAttackDefeatOnlyEndsTheBattle)
{
    play_flag(GF_BATTLE) = 1;
    play_flag(GF_TIME_ATTACK) = 1;
    GoBoss1& boss = make();
    run(1);
    boss.status.hp = 0.0f;
    // 300 steps are more than enough for the defeat range and the 124-step fade to finish.
    run(300);
    EXPECT_EQ(play_flag(GF_BATTLE), 0);
    EXPECT_EQ(play_flag(GF_BOSS1_DEFEATED), 0);
    EXPECT_EQ(g_play_state.topics[7].known, 0);
}

// Without a render target the blob is a quad of 2.2 laid at the shadow's height 2.
TEST_F(GoBoss1Test, WithoutARenderTargetItsBlobIsAQuadAtHeightTwo)
{
    GoBoss1& boss = make();
    // Batch 3 is emptied first, so its count afterwards is just what this pass adds.
    TriangleBatch& batch = g_tri_batches[3];
    batch.count = 0;
    // An empty RenderTexture means no render target, which is the case that lays the plain blob
    // quad.
    boss_shadow_pass(boss, RenderTexture{}, {}, k_home, boss_class(GO_CLASS_BOSS1)->shadow, 1.0f,
                     GFX_RENDER_TEXTURE_BATCH);
    // Two triangles, six vertices, make the quad; the checks below read all six.
    ASSERT_EQ(batch.count, 2u);
    float low_x = 1e9f, high_x = -1e9f;
    for (std::uint32_t v = 0; v < 6; ++v) {
        const BatchVertex& vertex = batch.vertices[v];
        EXPECT_NEAR(vertex.y, 2.0f, 0.05f);
        low_x = std::min(low_x, vertex.x);
        high_x = std::max(high_x, vertex.x);
    }
    EXPECT_NEAR(low_x, k_home.x - 2.2f, 1e-4f);
    EXPECT_NEAR(high_x, k_home.x + 2.2f, 1e-4f);
}

} // namespace
