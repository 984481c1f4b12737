// The three-member group on the bench's east floor: the counter's digits, the lead's choice of
// pattern and the ring phase it drives, each pattern, the hand-over at a defeat and the tail every
// member runs (its climb, its fan, the summed gauge, the hit heat and the arena's x range). A think
// or the group logic is called by itself where a case rests on its inputs; whole ticks run where the
// case is the fight in the world.
#include "doubles/enemy_world.h"
#include "doubles/play_flags_scope.h"

#include "core/maths.h"
#include "game/g_game_flags.h"
#include "game/g_hud.h"
#include "game/g_play_state.h"
#include "game/g_tick.h"
#include "gfx/go_effect.h"
#include "object/enemy/enemy_local.h"
#include "object/obj_manager.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr EnemyHoverParams k_row_hover{.hover_height = 3.0f, .rise_speed = 0.1f, .sink_speed = 0.1f};
constexpr float k_turn_rate = 0.1f;
const D3DXVECTOR3 k_points[3] = {{38.892f, 0.0f, 5.319f}, {32.123f, 0.0f, -5.208f}, {45.183f, 0.0f, -5.208f}};
const D3DXVECTOR3 k_centre{38.663f, 18.0f, -1.755f};
constexpr const char* k_names = "ABC";

// The members' actions: the turns' 300 (marks 1, 3 and 4) and 308, the climb 301 (marks 1 and 3),
// the ring 302 (mark 1), the dive 303 (marks 1 and 3), the volley 304 (mark 10) and the blast 305.
constexpr const char* k_trio_script =
    "action 300 3\ncall FUNCID_MARK 1\ncall FUNCID_WAIT 20\ncall FUNCID_MARK 3\ncall FUNCID_WAIT 20\n"
    "call FUNCID_MARK 4\ncall FUNCID_WAIT 40\n"
    "action 308 3\ncall FUNCID_WAIT 60\n"
    "action 301 3\ncall FUNCID_MARK 1\ncall FUNCID_WAIT 40\ncall FUNCID_MARK 3\ncall FUNCID_WAIT 20\n"
    "action 302 3\ncall FUNCID_WAIT 10\ncall FUNCID_MARK 1\ncall FUNCID_WAIT 20\n"
    "action 303 3\ncall FUNCID_WAIT 10\ncall FUNCID_MARK 1\ncall FUNCID_WAIT 30\ncall FUNCID_MARK 3\n"
    "call FUNCID_WAIT 30\n"
    "action 304 3\ncall FUNCID_WAIT 10\ncall FUNCID_MARK 10\ncall FUNCID_WAIT 20\n"
    "action 305 3\ncall FUNCID_WAIT 30\n";

using Group = std::array<GoActor*, 3>;

class EnemyTrioTest : public EnemyWorldTest {
protected:
    void SetUp() override
    {
        EnemyWorldTest::SetUp();
        if (HasFatalFailure()) return;
        use_script(k_trio_script);
        for (std::int32_t kind : {60, 61, 62}) {
            enemy_row(kind).hover = k_row_hover;
            enemy_row(kind).move.turn_rate = k_turn_rate;
        }
        for (std::int32_t id : {253, 171, 189, 188, 391, 83, 267})
            lasting_effect(id);
        hero_pose({.position = {38.663f, 0.0f, -1.755f}});
    }
    PlayFlagsScope m_flags;

    static TrioWords& words(GoActor& member) { return member.ai.words<TrioWords>(); }
    // The turn word and the second word by what each pattern makes of them: the turn number and the
    // coin of the single turns, the sub-state of the gathering, the joint attacks, the ring, the dives
    // and the solo, the wait counter of the pause, the window of the free attacks, the wait of the
    // joint attacks and the ring of shots.
    static std::int32_t& turn_number(GoActor& member) { return words(member).turn; }
    static std::int32_t& coin(GoActor& member) { return words(member).second; }
    static std::int32_t& sub_state(GoActor& member) { return words(member).turn; }
    static std::int32_t& wait_counter(GoActor& member) { return words(member).turn; }
    static std::int32_t& window(GoActor& member) { return words(member).turn; }
    static std::int32_t& wait(GoActor& member) { return words(member).second; }
    // A table's next case starts afresh: no actors, objects or effects (the shots' lasting bodies
    // would fill the effect pool).
    void next_case()
    {
        for (std::int32_t i = 0; i < g_pool_effect.count; ++i)
            go_kill(*static_cast<GoEffect*>(g_pool_effect.active[i]));
        for (std::int32_t i = 0; i < g_pool_particle.count; ++i)
            go_kill(*static_cast<GoParticle*>(g_pool_particle.active[i]));
        clear_actors_and_objects();
    }

    // The named members (0 A, 1 B, 2 C) made 3.0 above their gathering points, started by their
    // first think, ready and linked to each other as a choice links them; the others null.
    static Group members(std::initializer_list<int> which = {0, 1, 2})
    {
        Group made{};
        for (int m : which) {
            made[m] = &add_enemy(60 + m, k_points[m] + D3DXVECTOR3(0.0f, 3.0f, 0.0f));
            think(*made[m]);
            made[m]->ai.tick_counter = 30;
        }
        for (GoActor* member : made)
            if (member != nullptr) link(*member, made);
        return made;
    }
    static void link(GoActor& member, const Group& group)
    {
        for (int i = 0; i < 3; ++i)
            words(member).links[i] = ObjHandle<GoActor>(group[i]);
    }
    static void set_counter(const TrioCounter& counter) { trio_counter_store(counter); }
    static std::int32_t pattern() { return trio_counter().pattern; }
    // A and B made, B's defeat handing A the solo: A, or null when the solo did not start.
    static GoActor* left_alone()
    {
        const Group group = members({0, 1});
        set_counter({.pattern = TRIO_PAUSE, .choices = 5});
        group[1]->status.hp = 0.5f;
        actor_trio_defeat(*group[1]);
        return pattern() == TRIO_SOLO ? group[0] : nullptr;
    }
    // Every present member's move command cleared and its target straight ahead at the distance.
    static void facing_targets(const Group& group, float distance)
    {
        for (GoActor* member : group)
            if (member != nullptr) target_ahead(*member, distance);
    }
};

// ---- The counter ------------------------------------------------------------------------------------

// Each field written leaves the others and the higher digits; a negative value and a pattern no
// pattern names read as the fight not begun, and the next store writes a sound value.
TEST_F(EnemyTrioTest, CounterFieldsRoundTripThroughTheFlag)
{
    struct Case {
        const char* name;
        std::int32_t before;
        void (*change)(TrioCounter&);
        std::int32_t after;
    };
    const Case cases[] = {
        {"pattern", 123456705, [](TrioCounter& c) { c.pattern = 7; }, 123456707},
        {"count", 123456705, [](TrioCounter& c) { c.count = 8; }, 123400805},
        {"phase", 123456705, [](TrioCounter& c) { c.phase = 1; }, 123156705},
        {"choices", 123456705, [](TrioCounter& c) { c.choices = 9; }, 129456705},
        {"choices past 9", 123456705, [](TrioCounter& c) { c.choices = 12; }, 129456705},
        {"nothing, -5", -5, [](TrioCounter&) {}, 0},
        {"nothing, pattern 42", 1242, [](TrioCounter&) {}, 0},
        {"choices, pattern 42", 1242, [](TrioCounter& c) { c.choices = 1; }, 1000000},
        {"high digits that no longer fit", 2147456705, [](TrioCounter& c) { c.choices = 9; }, 9456705},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        play_flag(GF_TRIO_COUNTER) = c.before;
        TrioCounter counter = trio_counter();
        c.change(counter);
        trio_counter_store(counter);
        EXPECT_EQ(play_flag(GF_TRIO_COUNTER), c.after);
    }
    play_flag(GF_TRIO_COUNTER) = 123456705;
    const TrioCounter read = trio_counter();
    EXPECT_EQ(read.pattern, 5);
    EXPECT_EQ(read.count, 567);
    EXPECT_EQ(read.phase, 4);
    EXPECT_EQ(read.choices, 3);
    EXPECT_EQ(read.high, 12);
}

// ---- The choice ------------------------------------------------------------------------------------

// The lead's choice by the present members, the phase, the choices digit (as it stands after the
// choice's + 1) and the draws, with each pattern's set-up: the turns' pattern and coin in every
// member, the pause's windows (30-74 less 15 a missing member), the free attacks' (120-209), the
// joint attacks' and the dives' phase and count.
TEST_F(EnemyTrioTest, LeadChoosesByMembersPhaseAndChoices)
{
    struct Case {
        const char* name;
        std::initializer_list<int> present;
        TrioCounter before;
        std::vector<EnemyWorldDraw> draws;
        TrioCounter after;
        std::array<int, 2> turn{}; // the range of the present members' turn words
        std::array<int, 3> second{};
    };
    const Case cases[] = {
        {"three, choices 6: the gathering whatever the draw",
         {0, 1, 2},
         {.choices = 5},
         {{8, 0, 1}},
         {.pattern = TRIO_GATHER, .choices = 0}},
        {"three, choices 3: 1 drawn again, 2 the joint attacks",
         {0, 1, 2},
         {.choices = 2},
         {{8, 1, 2}, {8, 2, 3}},
         {.pattern = TRIO_JOINT, .count = 2, .phase = TRIO_PHASE_JOINT, .choices = 3}},
        {"three in the ring phase: 1 drawn again, 3 the pause",
         {0, 1, 2},
         {.count = 200, .phase = TRIO_PHASE_RINGS, .choices = 6},
         {{8, 1, 2}, {8, 3, 4}},
         {.pattern = TRIO_PAUSE, .count = 199, .phase = TRIO_PHASE_RINGS, .choices = 7},
         {30, 74}},
        {"three in the ring phase: 2 drawn again, 0 the turns",
         {0, 1, 2},
         {.count = 200, .phase = TRIO_PHASE_RINGS, .choices = 6},
         {{8, 2, 3}, {8, 0, 1}, {3, 0, 1}, {2, 0, 1}},
         {.pattern = TRIO_TURNS_1, .count = 199, .phase = TRIO_PHASE_RINGS, .choices = 7}},
        {"three in the ring phase: 7 drawn again, 6 the free attacks",
         {0, 1, 2},
         {.count = 200, .phase = TRIO_PHASE_RINGS, .choices = 6},
         {{8, 7, 8}, {8, 6, 7}},
         {.pattern = TRIO_FREE, .count = 199, .phase = TRIO_PHASE_RINGS, .choices = 7},
         {120, 209}},
        {"three, choices 9 stays 9: 4 the free attacks",
         {0, 1, 2},
         {.count = 100, .phase = TRIO_PHASE_RINGS, .choices = 9},
         {{8, 4, 5}},
         {.pattern = TRIO_FREE, .count = 99, .phase = TRIO_PHASE_RINGS, .choices = 9},
         {120, 209}},
        {"three, 0: the turns, pattern and coin drawn",
         {0, 1, 2},
         {.choices = 1},
         {{8, 0, 1}, {3, 2, 3}, {2, 1, 2}},
         {.pattern = TRIO_TURNS_3, .choices = 2},
         {0, 0},
         {1, 1, 1}},
        {"two, choices 7: the dives",
         {1, 2},
         {.choices = 6},
         {{6, 0, 1}},
         {.pattern = TRIO_DIVES, .count = 4, .phase = TRIO_PHASE_DIVES}},
        {"two, choices 3: 1 drawn again, 0 the ring",
         {1, 2},
         {.choices = 2},
         {{6, 1, 2}, {6, 0, 1}},
         {.pattern = TRIO_RING, .choices = 3}},
        {"two, 3: the pause less 15",
         {0, 2},
         {.choices = 4},
         {{6, 3, 4}},
         {.pattern = TRIO_PAUSE, .choices = 5},
         {15, 59}},
        {"one, choices 7: the solo", {2}, {.choices = 6}, {{6, 3, 4}}, {.pattern = TRIO_SOLO}},
        {"one, 3: the pause less 30",
         {0},
         {.choices = 5},
         {{6, 3, 4}},
         {.pattern = TRIO_PAUSE, .choices = 6},
         {0, 44}},
        {"one, choices 4: 0 drawn again, 2 the free attacks",
         {1},
         {.choices = 3},
         {{6, 0, 1}, {6, 2, 3}},
         {.pattern = TRIO_FREE, .choices = 4},
         {120, 209}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Group group = members(c.present);
        GoActor* lead = group[0] ? group[0] : group[1] ? group[1] : group[2];
        for (GoActor* member : group)
            if (member) member->ai.cooldown = 40;
        set_counter(c.before);
        arrange_draws(c.draws);
        actor_trio_update_group(*lead, static_cast<std::int32_t>(lead->kind - 60));
        const TrioCounter after = trio_counter();
        EXPECT_EQ(after.pattern, c.after.pattern);
        EXPECT_EQ(after.count, c.after.count);
        EXPECT_EQ(after.phase, c.after.phase);
        EXPECT_EQ(after.choices, c.after.choices);
        for (int m = 0; m < 3; ++m) {
            if (group[m] == nullptr) continue;
            EXPECT_EQ(group[m]->ai.cooldown, 0) << k_names[m];
            EXPECT_GE(words(*group[m]).turn, c.turn[0]) << k_names[m];
            EXPECT_LE(words(*group[m]).turn, c.turn[1]) << k_names[m];
            EXPECT_EQ(words(*group[m]).second, c.second[m]) << k_names[m];
        }
        next_case();
    }
}

// A member not ready (its tick counter at 29, a walk or move target pending) holds the choice back
// while the ring phase runs on; only the lead (A; B without A; C alone) chooses or runs the phase.
TEST_F(EnemyTrioTest, ChoiceWaitsForEveryMemberAndOnlyTheLeadRunsIt)
{
    struct Case {
        const char* name;
        std::initializer_list<int> present;
        int caller;
        void (*arrange)(const Group&);
        bool chooses, rings;
    };
    const Case cases[] = {
        {"all ready, A", {0, 1, 2}, 0, [](const Group&) {}, true, true},
        {"C at tick 29", {0, 1, 2}, 0, [](const Group& g) { g[2]->ai.tick_counter = 29; }, false, true},
        {"B with a walk target",
         {0, 1, 2},
         0,
         [](const Group& g) { g[1]->turn_target_a_radius_sq = 1.0f; },
         false,
         true},
        {"A with a move target",
         {0, 1, 2},
         0,
         [](const Group& g) { g[0]->turn_target_b_radius_sq = 1.0f; },
         false,
         true},
        {"B while A is present", {0, 1, 2}, 1, [](const Group&) {}, false, false},
        {"B without A", {1, 2}, 1, [](const Group&) {}, true, true},
        {"C while B is present", {1, 2}, 2, [](const Group&) {}, false, false},
        {"C alone", {2}, 2, [](const Group&) {}, true, true},
        {"A below 1 HP", {0, 1, 2}, 0, [](const Group& g) { g[0]->status.hp = 0.5f; }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Group group = members(c.present);
        c.arrange(group);
        set_counter({.count = 121, .phase = TRIO_PHASE_RINGS, .choices = 1});
        actor_trio_update_group(*group[c.caller], c.caller);
        EXPECT_EQ(pattern() != TRIO_NONE, c.chooses);
        EXPECT_EQ(trio_counter().count, c.rings ? 120 : 121);
        EXPECT_EQ(shots().size(), c.rings ? 45u : 0u);
        next_case();
    }
}

// AI state 0 goes on into the fight in the same think; an idle given back by the awareness step is
// alert again at the next think; before its first 30 ticks a member runs at the hero, and before
// the first choice it stands.
TEST_F(EnemyTrioTest, MembersAreAlwaysAlertAndWaitForTheFirstChoice)
{
    play_flag(GF_EASY) = 1;
    play_flag(GF_TRIO_COUNTER) = 5;
    GoActor& a = add_enemy(60, k_points[0] + D3DXVECTOR3(0.0f, 3.0f, 0.0f));
    const float def = a.status.def, atk = a.status.atk;
    think(a);
    EXPECT_EQ(a.ai.state, ACTOR_AI_ALERT);
    EXPECT_EQ(play_flag(GF_TRIO_COUNTER), 0) << "A's start zeroes the counter";
    EXPECT_NE(a.cast_flags & ACTOR_CAST_ALWAYS_ACTIVE, 0u);
    EXPECT_FLOAT_EQ(a.ai.hover_params.rise_speed, 0.3f);
    EXPECT_FLOAT_EQ(a.status.def, def - 7.5f);
    EXPECT_FLOAT_EQ(a.status.atk, atk - 4.5f);
    EXPECT_EQ(a.ai.move_command, ACTOR_CMD_RUN) << "not ready yet";
    GoActor& b = add_enemy(61, k_points[1]);
    think(b);
    EXPECT_FLOAT_EQ(b.ai.move_params.move_factor, 0.06f);

    a.ai.tick_counter = 30;
    actor_ai_set_idle(a);
    think(a);
    EXPECT_EQ(a.ai.state, ACTOR_AI_ALERT);
    EXPECT_EQ(a.ai.move_command, ACTOR_CMD_STOP) << "the fight has not begun";
}

// ---- The ring phase --------------------------------------------------------------------------------

// Started with count 300 it sends rings of 45 shots from above the arena's centre at counts 240,
// 180, 120, 60 and 0, owned by the lead, and none after.
TEST_F(EnemyTrioTest, RingPhaseSendsFiveRingsFromAboveTheCentre)
{
    const Group group = members();
    set_counter({.pattern = TRIO_PAUSE, .count = 300, .phase = TRIO_PHASE_RINGS, .choices = 1});
    std::vector<std::int32_t> ring_counts;
    std::size_t seen = 0;
    for (int tick = 0; tick < 320; ++tick) {
        actor_trio_update_group(*group[0], 0);
        const std::size_t now = shots().size();
        if (now != seen) {
            EXPECT_EQ(now - seen, 45u);
            ring_counts.push_back(trio_counter().count);
        }
        seen = now;
    }
    EXPECT_EQ(ring_counts, (std::vector<std::int32_t>{240, 180, 120, 60, 0}));
    EXPECT_EQ(trio_counter().phase, TRIO_PHASE_NONE);
    EXPECT_EQ(pattern(), TRIO_PAUSE);
    for (const EnemyWorldShot& shot : shots()) {
        EXPECT_EQ(shot.params->owner.get(), group[0]);
        EXPECT_EQ(shot.params->motion, 5);
        EXPECT_EQ(shot.params->effect_id, 253);
        EXPECT_NEAR(shot.params->pos.x, k_centre.x, 0.61f);
        EXPECT_NEAR(shot.params->pos.z, k_centre.z, 0.61f);
        EXPECT_GE(shot.params->pos.y, 18.5f);
        EXPECT_LE(shot.params->pos.y, 19.25f);
        EXPECT_FLOAT_EQ(shot.params->speed, 0.185f);
    }
}

// ---- The turns ----------------------------------------------------------------------------------

// The order of the turns by pattern and coin; each turn passes once the member's cooldown has run
// out, and the third ends the pattern.
TEST_F(EnemyTrioTest, TurnsGoInTheOrderOfPatternAndCoin)
{
    struct Case {
        std::int32_t pattern, coin;
        const char* order;
    };
    const Case cases[] = {{TRIO_TURNS_1, 0, "ABC"}, {TRIO_TURNS_1, 1, "ACB"}, {TRIO_TURNS_2, 0, "BAC"},
                          {TRIO_TURNS_2, 1, "BCA"}, {TRIO_TURNS_3, 0, "CAB"}, {TRIO_TURNS_3, 1, "CBA"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pattern) + " coin " + std::to_string(c.coin));
        const Group group = members();
        for (GoActor* member : group)
            coin(*member) = c.coin;
        set_counter({.pattern = c.pattern, .choices = 1});
        // Each member thinks in turn; one whose think took a turn rests at once and thinks again,
        // passing the turn on.
        std::string order;
        for (int pass = 0; pass < 6 && order.size() < 3; ++pass) {
            for (int m = 0; m < 3; ++m) {
                const std::int32_t before = turn_number(*group[m]);
                think(*group[m]);
                if (turn_number(*group[m]) != before + 3) continue;
                order += k_names[m];
                group[m]->ai.cooldown = 0;
                think(*group[m]);
            }
        }
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(pattern(), TRIO_NONE);
        next_case();
    }
}

// A turn: the member's action, its command for T (A 210 - 30 m, B 180 - 25 m, C 150 - 20 m) and a
// cooldown of T less its hand-over, the last turn (word 2) T itself. With a member missing the
// pattern ends when the command timer reads 1.
TEST_F(EnemyTrioTest, TurnTimesByMissingMembers)
{
    struct Case {
        int member;
        std::int32_t pattern, coin, turn; // the member's slot
        std::initializer_list<int> present;
        std::int32_t action, command, ticks, cooldown;
    };
    const Case cases[] = {
        {0, TRIO_TURNS_1, 0, 0, {0, 1, 2}, 300, ACTOR_CMD_STOP, 210, 80},
        {0, TRIO_TURNS_2, 1, 2, {0, 1, 2}, 300, ACTOR_CMD_STOP, 210, 210},
        {1, TRIO_TURNS_2, 0, 0, {0, 1}, 308, ACTOR_CMD_STOP_TURN, 155, 35},
        {2, TRIO_TURNS_3, 0, 0, {2}, ACTOR_ACTION_ATTACK2, ACTOR_CMD_STOP, 110, 10},
        {2, TRIO_TURNS_1, 0, 2, {1, 2}, ACTOR_ACTION_ATTACK2, ACTOR_CMD_STOP, 130, 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, k_names[c.member]) + " in pattern " + std::to_string(c.pattern));
        const Group group = members(c.present);
        GoActor& member = *group[c.member];
        turn_number(member) = c.turn;
        coin(member) = c.coin;
        set_counter({.pattern = c.pattern, .choices = 1});
        think(member);
        EXPECT_EQ(action(member), c.action);
        EXPECT_EQ(member.ai.move_command, c.command);
        EXPECT_EQ(member.ai.command_timer, c.ticks);
        EXPECT_EQ(member.ai.cooldown, c.cooldown);
        EXPECT_EQ(turn_number(member), c.turn + 3);
        EXPECT_EQ(pattern(), c.pattern);
        member.ai.command_timer = 1;
        think(member);
        EXPECT_EQ(pattern(), c.present.size() == 3 ? c.pattern : TRIO_NONE);
        next_case();
    }
}

// ---- The gathering ------------------------------------------------------------------------------

// The gathering in whole ticks: each climbs on its action 301, flies to its point, and once all three
// hover within 0.8 of theirs at 8.0 they sink together and blast: action 305, the bits that keep
// pushes off, effect 188 over the centre at the 65th tick and the ring phase.
TEST_F(EnemyTrioTest, GatheringMeetsAtThePointsAndBlastsTheCentre)
{
    const Group group = members();
    set_counter({.pattern = TRIO_GATHER, .choices = 0});
    for (GoActor* member : group) {
        member->ai.move_command = ACTOR_CMD_NONE;
        member->ai.command_timer = 0;
    }
    const auto all_in = [&](std::int32_t sub) {
        for (GoActor* member : group)
            if (sub_state(*member) < sub) return false;
        return true;
    };
    run_while([&] { return !all_in(3); }, 900);
    ASSERT_TRUE(all_in(3));
    for (int m = 0; m < 3; ++m) {
        const D3DXVECTOR3 at = position(*group[m]);
        EXPECT_LT(std::hypot(at.x - k_points[m].x, at.z - k_points[m].z), 0.8f) << k_names[m];
        EXPECT_GT(at.y, 7.0f) << k_names[m];
    }
    std::array<bool, 3> blasting{};
    for (int tick = 0; tick < 600 && !all_in(5); ++tick) {
        run();
        for (int m = 0; m < 3; ++m) {
            if (sub_state(*group[m]) >= 3) {
                EXPECT_EQ(group[m]->cast_flags & 0x2000040u, 0x2000040u) << k_names[m];
            }
            if (sub_state(*group[m]) == 5 && !blasting[m]) {
                blasting[m] = true;
                EXPECT_EQ(action(*group[m]), 305) << k_names[m];
            }
        }
    }
    ASSERT_TRUE(all_in(5));
    // Each member blasts at its own 65th tick in the blast.
    for (int tick = 0; tick < 100; ++tick) {
        std::size_t blasted = 0;
        for (GoActor* member : group)
            if (words(*member).second >= 65) ++blasted;
        ASSERT_EQ(effects_of(188).size(), blasted);
        EXPECT_EQ(trio_counter().phase, blasted != 0 ? TRIO_PHASE_RINGS : TRIO_PHASE_NONE);
        run();
    }
    ASSERT_EQ(effects_of(188).size(), 3u);
    const D3DXVECTOR3 blast = matrix_position(effects_of(188).front()->world);
    EXPECT_NEAR(blast.x, k_centre.x, 0.01f);
    EXPECT_NEAR(blast.y, k_centre.y, 0.01f);
    EXPECT_NEAR(blast.z, k_centre.z, 0.01f);
    EXPECT_EQ(pattern(), TRIO_GATHER);
}

// ---- The joint attacks, the pause and the free attacks ------------------------------------------

// Two joint attacks: all wait until each faces its target within 22.5 degrees, then all request
// action 7 on one tick; waits of 45 after the first and 120 after the second; the lead then clears
// the phase and the pattern, keeping the count and the choices.
TEST_F(EnemyTrioTest, JointAttacksStrikeTogetherTwice)
{
    const Group group = members();
    set_counter({.pattern = TRIO_JOINT, .count = 2, .phase = TRIO_PHASE_JOINT, .choices = 3});
    facing_targets(group, 6.0f);
    group[2]->facing += 0.4f;
    for (GoActor* member : group)
        think(*member);
    for (GoActor* member : group)
        EXPECT_EQ(sub_state(*member), 0) << "C faces 0.4 off its target";
    group[2]->facing -= 0.4f;
    for (std::int32_t waited : {45, 120}) {
        for (GoActor* member : group)
            think(*member);
        for (GoActor* member : group)
            think(*member);
        for (int m = 0; m < 3; ++m) {
            EXPECT_EQ(action(*group[m]), ACTOR_ACTION_ATTACK) << k_names[m];
            EXPECT_EQ(wait(*group[m]), waited) << k_names[m];
            wait(*group[m]) = 1;
        }
        for (GoActor* member : group)
            think(*member);
    }
    EXPECT_EQ(pattern(), TRIO_NONE);
    EXPECT_EQ(trio_counter().phase, TRIO_PHASE_NONE);
    EXPECT_EQ(trio_counter().choices, 3);
}

// The pause: the window counts down and its end ends the pattern.
TEST_F(EnemyTrioTest, PauseEndsWithItsWindow)
{
    const Group group = members({0});
    set_counter({.pattern = TRIO_PAUSE, .choices = 1});
    wait_counter(*group[0]) = 2;
    think(*group[0]);
    EXPECT_EQ(wait_counter(*group[0]), 1);
    EXPECT_EQ(pattern(), TRIO_PAUSE);
    EXPECT_EQ(group[0]->ai.move_command, ACTOR_CMD_STOP);
    think(*group[0]);
    EXPECT_EQ(pattern(), TRIO_NONE);
}

// The free attacks within the window: the first within 12.0 at 200 in 1000, the second within the
// member's reach at 60 + 80 m, each facing the target within pi/4 with its command, its time and a
// cooldown of that time + a draw % 25.
TEST_F(EnemyTrioTest, FreeAttacksByReachAndChance)
{
    struct Case {
        const char* name;
        int member;
        std::initializer_list<int> present;
        float distance, off;
        std::vector<EnemyWorldDraw> draws;
        std::optional<std::int32_t> action;
        std::int32_t command, ticks;
    };
    // The first chance passing (below 200), or failing and the second's draw in [low, low + 10).
    const std::vector<EnemyWorldDraw> first{{1000, 190, 200}};
    const auto second = [](std::int32_t low) {
        return std::vector<EnemyWorldDraw>{{1000, 200, 1000}, {1000, low, low + 10}};
    };
    const Case cases[] = {
        {"A at 11, 190-199", 0, {0, 1, 2}, 11.0f, 0.0f, first, ACTOR_ACTION_ATTACK, ACTOR_CMD_STOP_TURN, 90},
        {"A at 11 facing off by 0.8", 0, {0, 1, 2}, 11.0f, 0.8f, first, std::nullopt, 0, 0},
        {"A at 12", 0, {0, 1, 2}, 12.0f, 0.0f, first, std::nullopt, 0, 0},
        {"A at 9, then 50-59", 0, {0, 1, 2}, 9.0f, 0.0f, second(50), 300, ACTOR_CMD_STOP, 210},
        {"A at 9, then 60-69", 0, {0, 1, 2}, 9.0f, 0.0f, second(60), std::nullopt, 0, 0},
        {"A at 9 without C, then 130-139", 0, {0, 1}, 9.0f, 0.0f, second(130), 300, ACTOR_CMD_STOP, 180},
        {"A at 9 without C, then 140-149", 0, {0, 1}, 9.0f, 0.0f, second(140), std::nullopt, 0, 0},
        {"B at 11 without A and C, 190-199",
         1,
         {1},
         11.0f,
         0.0f,
         first,
         ACTOR_ACTION_ATTACK,
         ACTOR_CMD_STOP_TURN,
         50},
        {"B at 13, 50-59", 1, {0, 1, 2}, 13.0f, 0.0f, {{1000, 50, 60}}, 308, ACTOR_CMD_STOP_TURN, 180},
        {"C at 11, 190-199", 2, {0, 1, 2}, 11.0f, 0.0f, first, ACTOR_ACTION_ATTACK2, ACTOR_CMD_STOP, 150},
        {"C at 4, then 50-59",
         2,
         {0, 1, 2},
         4.0f,
         0.0f,
         second(50),
         ACTOR_ACTION_ATTACK2,
         ACTOR_CMD_STOP,
         150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Group group = members(c.present);
        GoActor& member = *group[c.member];
        set_counter({.pattern = TRIO_FREE, .choices = 1});
        window(member) = 50;
        member.ai.cooldown = 0;
        member.ai.move_command = ACTOR_CMD_STOP;
        member.ai.command_timer = 40;
        target_ahead(member, c.distance, c.off);
        const std::int32_t before = action(member);
        arrange_draws(c.draws);
        think(member);
        EXPECT_EQ(window(member), 49);
        if (c.action) {
            EXPECT_EQ(action(member), *c.action);
            EXPECT_EQ(member.ai.move_command, c.command);
            EXPECT_EQ(member.ai.command_timer, c.ticks);
            EXPECT_GE(member.ai.cooldown, c.ticks);
            EXPECT_LT(member.ai.cooldown, c.ticks + 25);
        } else {
            EXPECT_EQ(action(member), before);
            EXPECT_EQ(member.ai.cooldown, 0);
        }
        next_case();
    }
}

// At the window's end the lead ends the pattern once every present member's cooldown has run out.
TEST_F(EnemyTrioTest, FreeAttacksEndWhenAllHaveRested)
{
    const Group group = members({0, 1});
    set_counter({.pattern = TRIO_FREE, .choices = 1});
    for (GoActor* member : {group[0], group[1]}) {
        window(*member) = 0;
        member->ai.move_command = ACTOR_CMD_STOP;
        member->ai.command_timer = 40;
    }
    group[1]->ai.cooldown = 5;
    think(*group[0]);
    EXPECT_EQ(pattern(), TRIO_FREE) << "B still resting";
    group[1]->ai.cooldown = 0;
    think(*group[1]);
    EXPECT_EQ(pattern(), TRIO_FREE) << "B does not lead";
    think(*group[0]);
    EXPECT_EQ(pattern(), TRIO_NONE);
}

// ---- The ring -----------------------------------------------------------------------------------

// At mark 1 of its action 302 a member throws a ring of 30 shots a little below itself at its first
// ring speed, with a second shot at its second speed along each direction once the gauge has fallen
// below a third of the group's total.
TEST_F(EnemyTrioTest, RingOfShotsDoublesBelowAThirdOfTheTotal)
{
    struct Case {
        int member;
        float gauge;
        std::vector<float> speeds;
    };
    const Case cases[] = {
        {0, 100.0f, {0.1375f}},     {0, 99.0f, {0.1375f, 0.175f}}, {1, 250.0f, {0.175f}},
        {1, 50.0f, {0.175f, 0.1f}}, {2, 99.0f, {0.1f, 0.1375f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, k_names[c.member]) + " at gauge " + std::to_string(c.gauge));
        const Group group = members();
        GoActor& member = *group[c.member];
        set_counter({.pattern = TRIO_RING, .choices = 1});
        think(member);
        EXPECT_EQ(action(member), 302);
        EXPECT_GE(wait(member), 90);
        EXPECT_LT(wait(member), 120);
        EXPECT_TRUE(shots().empty());
        g_hud_gauges[HUD_GAUGE_ENEMY].target = c.gauge;
        member.script.mark = 1;
        think(member);
        EXPECT_EQ(member.script.mark, 2);
        EXPECT_EQ(sub_state(member), 1);
        const std::vector<EnemyWorldShot> ring = shots();
        ASSERT_EQ(ring.size(), 30 * c.speeds.size());
        const D3DXVECTOR3 at = position(member);
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const ShotParams& shot = *ring[i].params;
            EXPECT_FLOAT_EQ(shot.speed, c.speeds[i % c.speeds.size()]);
            EXPECT_EQ(shot.effect_id, 253);
            EXPECT_NEAR(shot.pos.x, at.x, 0.31f);
            EXPECT_GE(shot.pos.y, at.y - 1.0f);
            EXPECT_LE(shot.pos.y, at.y - 0.25f);
            if (i % c.speeds.size() != 0) {
                EXPECT_EQ(shot.pos, ring[i - 1].params->pos) << "the same point";
            }
        }
        next_case();
    }
}

// The ring's wait ends the pattern: the lead (A; B once A is defeated) at its own wait's end; a
// member that does not lead once the first living member before it is no longer waiting.
TEST_F(EnemyTrioTest, RingOfShotsEndsByTheLeadOrTheFirstLiving)
{
    struct Case {
        const char* name;
        std::initializer_list<int> present;
        int member;
        std::int32_t first_sub; // of the first present member before it
        bool ends;
    };
    const Case cases[] = {
        {"A at its wait's end", {0, 1, 2}, 0, 1, true},
        {"B while A waits", {0, 1, 2}, 1, 1, false},
        {"B once A has thrown again", {0, 1, 2}, 1, 0, true},
        {"C while A waits", {0, 1, 2}, 2, 1, false},
        {"B without A, the lead", {1, 2}, 1, 1, true},
        {"C without A while B waits", {1, 2}, 2, 1, false},
        {"C alone", {2}, 2, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Group group = members(c.present);
        set_counter({.pattern = TRIO_RING, .choices = 1});
        for (GoActor* member : group)
            if (member) sub_state(*member) = 1;
        for (GoActor* member : group)
            if (member && member != group[c.member]) {
                sub_state(*member) = c.first_sub;
                break;
            }
        GoActor& member = *group[c.member];
        wait(member) = 2;
        think(member);
        EXPECT_EQ(pattern(), TRIO_RING) << "one tick of the wait left";
        think(member);
        EXPECT_EQ(pattern(), c.ends ? TRIO_NONE : TRIO_RING);
        next_case();
    }
}

// ---- The dives ----------------------------------------------------------------------------------

// Two members dive in turn, the first on even counts and the other on odd ones: four dives, each
// landing with a shake, effect 391 on the ground and a bounce back; the pattern ends 180 ticks after
// the last dive's mark 3.
TEST_F(EnemyTrioTest, DivesAlternateBetweenTheTwoLeft)
{
    const Group group = members({1, 2});
    set_counter({.pattern = TRIO_DIVES, .count = 4, .phase = TRIO_PHASE_DIVES});
    std::string divers;
    std::array<std::int32_t, 3> sub{0, 0, 0};
    int last_dive = -1, ended = -1;
    std::size_t impacts = 0;
    for (int tick = 0; tick < 1500 && ended < 0; ++tick) {
        run();
        for (int m : {1, 2}) {
            const std::int32_t now = sub_state(*group[m]);
            if (now == 1 && sub[m] == 0) {
                divers += k_names[m];
                last_dive = tick;
                EXPECT_EQ(trio_counter().count, 4 - static_cast<std::int32_t>(divers.size()));
            }
            sub[m] = now;
        }
        if (effects_of(391).size() != impacts) {
            impacts = effects_of(391).size();
            const EnemyWorldShake shaken = shake();
            EXPECT_GT(shaken.ticks, 0);
            EXPECT_FLOAT_EQ(shaken.amplitude[0], 0.2f);
            EXPECT_FLOAT_EQ(shaken.amplitude[1], 0.2f);
            EXPECT_FLOAT_EQ(shaken.amplitude[2], 0.0f);
            const GoEffect& impact = *effects_of(391).back();
            EXPECT_NEAR(scale_of(impact), 0.5f, 1e-5f);
            EXPECT_NEAR(impact.world._42, 0.05f, 1e-4f);
        }
        if (pattern() == TRIO_NONE) ended = tick;
    }
    EXPECT_EQ(divers, "BCBC");
    EXPECT_EQ(impacts, 4u);
    EXPECT_EQ(ended - last_dive, 179) << "180 ticks, the last dive's own counted";
    EXPECT_EQ(trio_counter().phase, TRIO_PHASE_NONE);
}

// ---- The solo -----------------------------------------------------------------------------------

// The second-last defeat hands the last member the solo at once: its aura, no flinching, the climb
// to 15.0 and the drop onto the arena's centre with a shake of 0.4 and effect 83, three triple
// rings, A's three volleys of three, then the aura put out and the pattern over 150 ticks later.
TEST_F(EnemyTrioTest, LastMemberPlaysTheSolo)
{
    GoActor* alone = left_alone();
    ASSERT_NE(alone, nullptr);
    GoActor& a = *alone;
    a.ai.move_command = ACTOR_CMD_NONE;
    a.ai.command_timer = 0;
    float highest = 0.0f;
    std::set<std::uint32_t> seen; // the shots' object ids
    std::vector<std::size_t> volleys;
    bool aura_seen = false, dived = false;
    int entered_end = -1, ended = -1;
    for (int tick = 0; tick < 2000 && ended < 0; ++tick) {
        run();
        const std::int32_t sub = sub_state(a);
        if (sub < 8 && sub > 0) {
            EXPECT_EQ(a.script.switches[ANI_SWITCH_NO_REACTION], 1) << "sub-state " << sub;
        }
        if (GoEffect* aura = words(a).aura.get()) {
            aura_seen = true;
            EXPECT_EQ(aura->parent_matrix, &a.world);
            EXPECT_EQ(aura->effect_id, 267);
        }
        highest = std::max(highest, a.ai.hover_params.hover_height);
        if (!dived && !effects_of(83).empty()) {
            dived = true;
            EXPECT_NEAR(position(a).x, k_centre.x, 1.0f);
            EXPECT_NEAR(position(a).z, k_centre.z, 1.0f);
            EXPECT_FLOAT_EQ(shake().amplitude[0], 0.4f);
            EXPECT_FLOAT_EQ(shake().amplitude[1], 0.4f);
            EXPECT_NEAR(scale_of(*effects_of(83).front()), 0.75f, 1e-5f);
        }
        // Counted and taken away, so that the three rings' bodies fit the effect pool.
        std::size_t fresh = 0;
        for (const EnemyWorldShot& shot : shots()) {
            if (seen.insert(shot.object->object_id).second) ++fresh;
            go_kill(*shot.object);
        }
        for (std::int32_t i = 0; i < g_pool_particle.count; ++i) {
            auto& particle = *static_cast<GoParticle*>(g_pool_particle.active[i]);
            const GoEffect* body = particle.effect.get();
            if (body != nullptr && body->effect_id == 253) go_kill(particle);
        }
        for (GoEffect* body : effects_of(253))
            go_kill(*body);
        obj_sweep_dead();
        if (fresh != 0) volleys.push_back(fresh);
        if (sub == 8 && entered_end < 0) {
            entered_end = tick;
            EXPECT_EQ(words(a).aura.get(), nullptr);
            EXPECT_EQ(a.script.switches[ANI_SWITCH_NO_REACTION], 0);
            for (const GoEffect* aura : effects_of(267))
                EXPECT_EQ(aura->stop_request, 1);
        }
        if (pattern() == TRIO_NONE) ended = tick;
    }
    EXPECT_TRUE(aura_seen);
    EXPECT_FLOAT_EQ(highest, 15.0f);
    EXPECT_TRUE(dived);
    EXPECT_EQ(volleys, (std::vector<std::size_t>{90, 90, 90, 3, 3, 3}));
    EXPECT_EQ(ended - entered_end, 150);
}

// A climb held to its top takes the last member 15 above a hero on the floor, further below it than
// a member sees: it dives all the same, comes down to land with its shake and impact, and goes on to
// its rings.
TEST_F(EnemyTrioTest, SoloDivesFromTheTopOfAFullClimb)
{
    std::string full_climb = k_trio_script;
    const std::string climb = "action 301 3\ncall FUNCID_MARK 1\ncall FUNCID_WAIT 40\n";
    full_climb.replace(full_climb.find(climb), climb.size(),
                       "action 301 3\ncall FUNCID_MARK 1\ncall FUNCID_WAIT 90\n");
    use_script(full_climb);
    hero_pose({.position = {38.663f, 0.0f, 6.0f}});
    GoActor* alone = left_alone();
    ASSERT_NE(alone, nullptr);
    GoActor& a = *alone;
    float highest = 0.0f;
    const int ticks = run_while(
        [&] {
            highest = std::max(highest, position(a).y);
            return effects_of(83).empty();
        },
        600);
    EXPECT_GT(highest, 14.5f) << "the climb's top";
    ASSERT_LT(ticks, 600) << "it never landed; sub-state " << sub_state(a) << ", AI state " << a.ai.state;
    EXPECT_LT(position(a).y, 1.0f) << "its impact came in the air";
    EXPECT_FLOAT_EQ(shake().amplitude[0], 0.4f);
    EXPECT_TRUE(run_while([&] { return sub_state(a) == 3; }, 120) < 120) << "on to its rings";
}

// The last volleys at mark 10 of action 304: A three shots at -20, 0 and +20 degrees off its facing,
// B a fan of eight homing shots, C one turn toward its target of at most 30 times its turn rate.
TEST_F(EnemyTrioTest, SoloVolleysByMember)
{
    for (int m = 0; m < 3; ++m) {
        SCOPED_TRACE(std::string(1, k_names[m]));
        const Group group = members({m});
        GoActor& member = *group[m];
        set_counter({.pattern = TRIO_SOLO});
        member.facing = member.attack_facing = 0.0f;
        words(member).saved_turn_rate = 0.02f;
        target_ahead(member, 6.0f, 3.0f);
        sub_state(member) = 5 + m;
        member.script.SetAction(304);
        member.script.mark = 10;
        think(member);
        EXPECT_EQ(member.script.mark, 11);
        const std::vector<EnemyWorldShot> fired = shots();
        switch (m) {
        case 0:
            ASSERT_EQ(fired.size(), 3u);
            for (int i = 0; i < 3; ++i) {
                const float f = static_cast<float>(i - 1) * 20.0f * k_pi / 180.0f;
                EXPECT_NEAR(fired[i].params->dir.x, std::cos(f), 1e-5f);
                EXPECT_NEAR(fired[i].params->dir.z, std::sin(f), 1e-5f);
                EXPECT_EQ(fired[i].params->effect_id, 189);
                EXPECT_FLOAT_EQ(fired[i].params->speed, 0.225f);
            }
            break;
        case 1:
            ASSERT_EQ(fired.size(), 8u);
            for (const EnemyWorldShot& shot : fired) {
                EXPECT_EQ(shot.params->effect_id, 171);
                EXPECT_EQ(shot.params->homing_period, 4);
                EXPECT_FLOAT_EQ(shot.params->accel, 0.003f);
                EXPECT_GE(shot.params->turn_rate, 15.0f * k_pi / 180.0f - 1e-6f);
                EXPECT_LT(shot.params->turn_rate, 25.0f * k_pi / 180.0f);
                EXPECT_GT(shot.params->dir.y, 0.7f) << "the up vector added";
            }
            break;
        default:
            EXPECT_TRUE(fired.empty());
            EXPECT_NEAR(member.facing, 30.0f * 0.02f, 1e-5f) << "toward 3.0 by at most 0.6";
            break;
        }
        next_case();
    }
}

// ---- The defeat -----------------------------------------------------------------------------------

// The first defeated tick: the pattern and phase cleared unless the ring phase runs, the pattern is
// the free attacks or the ring, or turns still move; with one other member left it gets the solo, its words
// and cooldown from 0; the others forget the defeated one, and its aura is put out.
TEST_F(EnemyTrioTest, DefeatHandsTheFightOn)
{
    struct Case {
        const char* name;
        std::initializer_list<int> present;
        TrioCounter before;
        std::int32_t timer; // of the others' commands
        TrioCounter after;
    };
    const Case cases[] = {
        {"the ring phase",
         {0, 1, 2},
         {.pattern = TRIO_PAUSE, .count = 100, .phase = TRIO_PHASE_RINGS, .choices = 3},
         0,
         {.pattern = TRIO_PAUSE, .count = 100, .phase = TRIO_PHASE_RINGS, .choices = 3}},
        {"the free attacks",
         {0, 1, 2},
         {.pattern = TRIO_FREE, .choices = 3},
         0,
         {.pattern = TRIO_FREE, .choices = 3}},
        {"the ring",
         {0, 1, 2},
         {.pattern = TRIO_RING, .choices = 3},
         0,
         {.pattern = TRIO_RING, .choices = 3}},
        {"turns still moving",
         {0, 1, 2},
         {.pattern = TRIO_TURNS_2, .choices = 3},
         40,
         {.pattern = TRIO_TURNS_2, .choices = 3}},
        {"turns at rest", {0, 1, 2}, {.pattern = TRIO_TURNS_2, .choices = 3}, 0, {.choices = 3}},
        {"the joint attacks",
         {0, 1, 2},
         {.pattern = TRIO_JOINT, .count = 1, .phase = TRIO_PHASE_JOINT, .choices = 3},
         0,
         {.count = 1, .choices = 3}},
        {"one other left",
         {0, 2},
         {.pattern = TRIO_GATHER, .count = 1, .phase = TRIO_PHASE_RINGS, .choices = 3},
         0,
         {.pattern = TRIO_SOLO, .count = 1, .phase = TRIO_PHASE_RINGS}},
        {"one other left in the dives",
         {0, 2},
         {.pattern = TRIO_DIVES, .count = 2, .phase = TRIO_PHASE_DIVES, .choices = 3},
         0,
         {.pattern = TRIO_SOLO, .count = 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Group group = members(c.present);
        GoActor& fallen = *group[0];
        for (GoActor* member : group) {
            if (member == nullptr) continue;
            member->ai.command_timer = c.timer;
            words(*member).turn = words(*member).second = 2;
            member->ai.cooldown = 30;
        }
        words(fallen).aura = ObjHandle<GoEffect>(enemy_start_effect(fallen, 267, {.attach = true}));
        GoEffect* aura = words(fallen).aura.get();
        ASSERT_NE(aura, nullptr);
        set_counter(c.before);
        fallen.status.hp = 0.5f;
        actor_trio_defeat(fallen);
        const TrioCounter after = trio_counter();
        EXPECT_EQ(after.pattern, c.after.pattern);
        EXPECT_EQ(after.count, c.after.count);
        EXPECT_EQ(after.phase, c.after.phase);
        EXPECT_EQ(after.choices, c.after.choices);
        EXPECT_EQ(aura->stop_request, 1);
        EXPECT_EQ(words(fallen).aura.get(), nullptr);
        for (GoActor* member : group) {
            if (member == nullptr || member == &fallen) continue;
            EXPECT_EQ(words(*member).links[0].get(), nullptr);
            const bool handed = c.present.size() == 2;
            EXPECT_EQ(words(*member).turn, handed ? 0 : 2);
            EXPECT_EQ(member->ai.cooldown, handed ? 0 : 30);
        }
        next_case();
    }
}

// ---- The tail -------------------------------------------------------------------------------------

// A's action 300: it climbs to 7.0 by mark 3 on the eased curve, a mark 2 held past the climb stays
// at the top, and after mark 4 it falls back to its own height over 30 ticks, sinking fast.
TEST_F(EnemyTrioTest, MemberAClimbsAndFallsOnItsTurnAction)
{
    const Group group = members();
    GoActor& a = *group[0];
    set_counter({.pattern = TRIO_FREE, .choices = 1});
    group[1]->ai.cooldown = 50; // the window's end waits on it
    a.script.SetAction(300);
    a.ai.move_command = ACTOR_CMD_STOP;
    a.ai.command_timer = 100;
    const auto height_at = [&](std::int32_t mark, std::int32_t ticks) {
        a.script.SetAction(300);
        a.script.mark = mark;
        a.ai.tick_counter = 1000 + ticks;
        think(a);
        return a.ai.hover_params.hover_height;
    };
    height_at(1, 0);
    EXPECT_EQ(a.script.mark, 2);
    EXPECT_EQ(words(a).rise_start, 1000);
    struct Case {
        std::int32_t mark, ticks;
        float height;
    };
    const Case cases[] = {
        {2, 10, 3.5f},  {2, 20, 5.0f}, {2, 30, 6.5f},
        {2, 40, 7.0f},  {2, 60, 7.0f}, // held past the climb
        {3, 70, 7.0f},                 // the fall starts at 70
        {4, 70, 7.0f},  {4, 85, 4.0f}, {4, 99, 3.0f + 4.0f / 900.0f},
        {4, 100, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mark " + std::to_string(c.mark) + " at " + std::to_string(c.ticks));
        EXPECT_NEAR(height_at(c.mark, c.ticks), c.height, 1e-4f);
    }
    EXPECT_FLOAT_EQ(a.ai.hover_params.sink_speed, 0.1f * 1000.0f);
    EXPECT_FLOAT_EQ(a.ai.move_params.turn_rate, k_turn_rate * 0.2f) << "turning slowly in action 300";
    a.ai.command_timer = 90;
    height_at(2, 10);
    EXPECT_EQ(a.ai.move_command, ACTOR_CMD_STOP_TURN) << "at 90 - 30 m";
}

// B's action 308 throws its fan of eight homing shots when the command timer reads 170 - 25 m.
TEST_F(EnemyTrioTest, MemberBFansOnItsTurnAction)
{
    struct Case {
        std::initializer_list<int> present;
        std::int32_t timer;
        std::size_t shots;
    };
    const Case cases[] = {{{0, 1, 2}, 170, 8}, {{0, 1, 2}, 169, 0}, {{0, 1}, 145, 8}, {{0, 1}, 170, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        const Group group = members(c.present);
        GoActor& b = *group[1];
        set_counter({.pattern = TRIO_FREE, .choices = 1});
        b.script.SetAction(308);
        b.ai.move_command = ACTOR_CMD_STOP;
        b.ai.command_timer = c.timer;
        think(b);
        ASSERT_EQ(shots().size(), c.shots);
        for (const EnemyWorldShot& shot : shots()) {
            EXPECT_EQ(shot.params->effect_id, 171);
            EXPECT_EQ(shot.params->trail_effect_id, 40);
            EXPECT_EQ(shot.params->trail_period, 6);
            EXPECT_FLOAT_EQ(shot.params->accel, 0.0025f);
        }
        next_case();
    }
}

// The gauge shows the living members' summed HP over the group's total, set by a member only when
// its own HP has changed; a member not ready skips it and the hit heat.
TEST_F(EnemyTrioTest, GaugeSumsTheLivingMembers)
{
    const Group group = members();
    set_counter({.pattern = TRIO_FREE, .choices = 1});
    for (GoActor* member : group) {
        member->ai.cooldown = 50;
        member->ai.move_command = ACTOR_CMD_STOP;
        member->ai.command_timer = 100;
    }
    think(*group[0]);
    EXPECT_EQ(gauge().owner, group[0]->object_id);
    EXPECT_FLOAT_EQ(gauge().target, 300.0f);
    EXPECT_FLOAT_EQ(gauge().max, 300.0f);
    group[1]->status.hp = 40.0f;
    group[2]->status.hp = 0.5f;
    think(*group[0]);
    EXPECT_FLOAT_EQ(gauge().target, 300.0f) << "A's own HP did not change";
    think(*group[1]);
    EXPECT_EQ(gauge().owner, group[1]->object_id);
    EXPECT_FLOAT_EQ(gauge().target, 140.0f) << "C below 1 HP is not counted";
    group[0]->status.hp = 70.0f;
    group[0]->ai.tick_counter = 29;
    group[0]->event_bits |= ACTOR_EVENT_HIT_BURST;
    think(*group[0]);
    EXPECT_EQ(gauge().owner, group[1]->object_id) << "not ready";
    EXPECT_EQ(words(*group[0]).heat, 0u);
    EXPECT_NE(group[0]->event_bits & ACTOR_EVENT_HIT_BURST, 0u);
}

// The herald's watch ends the group's fight once no enemy lives: no defeat of the group takes their
// shared gauge down, so it still shows the last member's 0 of the total until the watch's event task
// 9 takes it off the HUD.
TEST_F(EnemyTrioTest, LastDefeatLeavesTheGaugeForTheWatchToTakeOff)
{
    const Group group = members();
    set_counter({.pattern = TRIO_PAUSE, .choices = 1});
    run();
    const std::uint32_t last = group[2]->object_id;
    for (GoActor* member : group) {
        member->status.hp = 0.0f; // as a killing blow leaves it
        run(5);
    }
    run_while([] { return play_flag(GF_LIVE_ENEMIES) > 0; }, 600);
    ASSERT_EQ(play_flag(GF_LIVE_ENEMIES), 0) << "the watch waits for this";
    EXPECT_EQ(gauge().owner, last);
    EXPECT_FLOAT_EQ(gauge().target, 0.0f);
    EXPECT_FLOAT_EQ(gauge().max, 300.0f);

    GoXx* task = obj_create<GoXx>(g_pool_xx);
    ASSERT_NE(task, nullptr);
    goxx_init_event_task(*task, 9, {});
    run();
    EXPECT_EQ(gauge().owner, 0u) << "off the HUD";
}

// The hit heat: 30 a damaging tick, with one burst and one sound 72 each; above 150 the member is
// thrown 1.5 along its push (or back from its facing) turned within the heat's range, facing back
// along the throw; it cools by 1 a tick except while hurt.
TEST_F(EnemyTrioTest, HitHeatThrowsTheMemberOff)
{
    const Group group = members({2});
    GoActor& c = *group[2];
    set_counter({.pattern = TRIO_FREE, .choices = 1});
    c.ai.cooldown = 50;
    const auto tick = [&](bool hit, bool hurt) {
        c.ai.move_command = ACTOR_CMD_STOP;
        c.ai.command_timer = 100;
        c.script.SetAction(hurt ? ACTOR_ACTION_HURT : ACTOR_ACTION_STAND);
        if (hit) c.event_bits |= ACTOR_EVENT_HIT_BURST;
        think(c);
    };
    take_sounds();
    c.facing = 0.5f;
    for (int hit = 1; hit <= 5; ++hit) {
        tick(true, true);
        EXPECT_EQ(words(c).heat, static_cast<std::uint32_t>(30 * hit));
        EXPECT_EQ(c.event_bits & ACTOR_EVENT_HIT_BURST, 0u);
        EXPECT_EQ(take_sounds(), std::vector<std::int32_t>{72});
    }
    EXPECT_EQ(c.push_velocity, D3DXVECTOR3(0.0f, 0.0f, 0.0f)) << "150 is not above 150";
    tick(true, true);
    EXPECT_EQ(words(c).heat, 180u);
    EXPECT_EQ(take_sounds(), std::vector<std::int32_t>{72});
    const D3DXVECTOR3 p = c.push_velocity;
    EXPECT_NEAR(std::hypot(p.x, p.z), 1.5f, 1e-4f);
    // The turn b about the vertical from the step back (-cos 0.5, 0, -sin 0.5): x' = x cos b + z sin b.
    const float x = -std::cos(0.5f), z = -std::sin(0.5f);
    const float b = std::atan2(-(x * p.z - z * p.x), x * p.x + z * p.z);
    EXPECT_GE(b, -180.0f / 150.0f - 1e-4f);
    EXPECT_LT(b, 180.0f / 90.0f + 1e-4f);
    EXPECT_NEAR(c.facing, std::atan2(-p.z, -p.x), 1e-5f);
    tick(false, true);
    EXPECT_EQ(words(c).heat, 180u) << "no cooling while hurt";
    tick(false, false);
    EXPECT_EQ(words(c).heat, 179u);
    EXPECT_TRUE(take_sounds().empty());
}

// The arena's x range on whole and fractional steps alike, and not while the AI is paused.
TEST_F(EnemyTrioTest, MembersKeepToTheArenaRange)
{
    const Group group = members({0});
    GoActor& a = *group[0];
    a.world._41 = 60.0f;
    run_fraction(0.5f);
    EXPECT_FLOAT_EQ(position(a).x, 53.0f);
    a.world._41 = 20.0f;
    run();
    EXPECT_FLOAT_EQ(position(a).x, 24.5f);
    a.world._41 = 60.0f;
    g_ai_paused = 1;
    enemy_update(a);
    g_ai_paused = 0;
    EXPECT_FLOAT_EQ(position(a).x, 60.0f);
}

} // namespace
