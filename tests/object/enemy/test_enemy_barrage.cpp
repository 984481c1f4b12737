// The barrage guardian on the bench: unhittable for its first ticks, its guard against frontal
// swings, the counter after four damaging hits, its start by difficulty, its attacks by distance, HP
// and draws, the step back and the walk home, the script's ember bursts, the strike's slam, the
// meteors, the sweep's lines, the side shots and the cone. Its think is called by itself where a
// case rests on its inputs; the guard and the walk home run whole ticks.
#include "doubles/enemy_world.h"
#include "doubles/play_flags_scope.h"

#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "object/enemy/enemy_local.h"
#include "object/xx/go_xx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr float k_degree = k_pi / 180.0f;
constexpr std::int32_t k_guardian = 68;

constexpr const char* k_guardian_script = "action 300 3\ncall FUNCID_WAIT 400\n"
                                          "action 301 3\ncall FUNCID_WAIT 400\n"
                                          "action 302 3\ncall FUNCID_WAIT 400\n"
                                          "action 304 3\ncall FUNCID_WAIT 400\n";
constexpr std::int32_t k_guarded_sound = 233;
constexpr std::int32_t k_meteor_sound = 282;

// An attack choice while it stands: its HP, the hero's distance and facing off, the draws, and the
// attack it starts.
struct AttackChoice {
    const char* name;
    float hp, distance, facing_off;
    std::vector<EnemyWorldDraw> draws;
    std::int32_t action, command, ticks;
};

// The attacks in order while it stands: the strike only below 90 % of its HP (within 25, facing
// within pi/4, a plain stop), then the meteors and the side shots within 15, the sweep within 12 and
// the cone within 5, each on its own draw, stopping to turn.
const AttackChoice k_attack_choices[] = {
    {"no strike above 90 %", 95.0f, 20.0f, 0.0f, {}, ACTOR_ACTION_STAND, ACTOR_CMD_STOP, 1},
    {"the strike", 80.0f, 20.0f, 0.0f, {{1000, 0, 30}}, ACTOR_ACTION_ATTACK, ACTOR_CMD_STOP, 136},
    {"no strike facing away", 80.0f, 20.0f, 1.0f, {{1000, 0, 30}}, ACTOR_ACTION_STAND, ACTOR_CMD_STOP, 1},
    {"the meteors", 100.0f, 14.0f, 2.0f, {{1000, 0, 35}}, ACTOR_ACTION_ATTACK2, ACTOR_CMD_STOP_TURN, 110},
    {"the side shots", 100.0f, 14.0f, 2.0f, {{1000, 35, 1000}, {1000, 0, 38}}, 301, ACTOR_CMD_STOP_TURN, 146},
    {"the sweep",
     100.0f,
     11.0f,
     2.0f,
     {{1000, 35, 1000}, {1000, 38, 1000}, {1000, 0, 30}},
     300,
     ACTOR_CMD_STOP_TURN,
     270},
    {"the cone",
     100.0f,
     4.0f,
     2.0f,
     {{1000, 35, 1000}, {1000, 38, 1000}, {1000, 30, 1000}, {1000, 0, 80}},
     304,
     ACTOR_CMD_STOP_TURN,
     132},
    {"nothing within reach", 100.0f, 16.0f, 0.0f, {}, ACTOR_ACTION_STAND, ACTOR_CMD_STOP, 1},
};

class EnemyBarrageTest : public EnemyWorldTest {
protected:
    void SetUp() override
    {
        EnemyWorldTest::SetUp();
        if (HasFatalFailure()) return;
        use_script(k_guardian_script);
        add_sound(k_guarded_sound);
        for (const std::int32_t body : {370, 44, 35, 46})
            lasting_effect(body);
    }
    PlayFlagsScope m_flags;
    // One choice made: standing with no command, the case's HP, hero and draws, one think.
    static void choose(GoActor& made, const AttackChoice& c)
    {
        made.status.hp = c.hp;
        play(made, ACTOR_ACTION_STAND, 0);
        made.ai.move_command = ACTOR_CMD_NONE;
        made.ai.cooldown = 0;
        target_at(made, c.distance, c.facing_off);
        if (!c.draws.empty()) arrange_draws(c.draws);
        think(made);
    }
    // Standing with no command and ready, the hero out of every attack's reach: with a draw below
    // 200 and a step back due, it steps back.
    static void ready_out_of_reach(GoActor& made, std::int32_t draw_low, std::int32_t draw_high)
    {
        play(made, ACTOR_ACTION_STAND, 0);
        made.ai.move_command = ACTOR_CMD_NONE;
        made.ai.cooldown = 0;
        target_at(made, 30.0f);
        arrange_draws({{1000, draw_low, draw_high}});
    }
    // Started and alert on the ground at the point, facing +x, standing for a tick.
    GoActor& guardian(const D3DXVECTOR3& at = {0.0f, 0.0f, 10.0f})
    {
        GoActor& made = fighter(k_guardian, at);
        enemy_set_move(made, ACTOR_CMD_STOP, 1);
        made.ai.cooldown = 0;
        return made;
    }
    static void play(GoActor& made, std::int32_t id, std::int32_t timer)
    {
        made.script.ClearActionState();
        made.script.SetAction(id);
        made.ai.command_timer = timer;
    }
    static float flat_heading(const D3DXVECTOR3& v) { return std::atan2(v.z, v.x); }
    static float angle_off(float a, float b) { return std::fabs(std::remainder(a - b, 2.0f * k_pi)); }
};

// The body passes hits through while the AI tick counter is below 9; at 9 it is hittable again, and
// from 10 on the counter leaves the bit alone.
TEST_F(EnemyBarrageTest, ItCannotBeHitBeforeItsNinthTick)
{
    GoActor& made = guardian();
    const struct {
        std::int32_t tick;
        bool before, after;
    } cases[] = {{0, true, false}, {5, true, false},   {8, true, false},
                 {9, false, true}, {10, false, false}, {10, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tick);
        made.ai.tick_counter = c.tick;
        enemy_set_hittable(made, c.before);
        think(made);
        EXPECT_EQ((made.hit_shape.class_bits & HIT_ACTIVE) != 0, c.after);
        EXPECT_EQ(made.guard_byte, 1) << "its guard is up every pass";
    }
}

// A swing from in front within its guard arc is guarded (no damage, the guard's sound); one from
// behind hurts.
TEST_F(EnemyBarrageTest, AFrontalSwingIsGuardedAndOneFromBehindHurts)
{
    const struct {
        const char* name;
        float hero_x, hero_facing;
        bool hurts;
    } cases[] = {{"in front", 1.0f, k_pi, false}, {"behind", -1.0f, 0.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& made = guardian();
        made.facing = made.attack_facing = 0.0f;
        made.ai.tick_counter = 100;
        enemy_set_hittable(made, true);
        think(made);
        take_sounds();
        hero_pose({.position = {c.hero_x, 0.0f, 10.0f}, .facing = c.hero_facing});
        run();
        combat_init_attack(hero(), -1, COMBAT_SIDE_PLAYER, 0, 0.0f, 1.0f, 1.5f,
                           go_next_object_id(GO_CLASS_ACTOR), 1, 0, ATTACK_ELEMENT_NONE);
        const D3DXVECTOR3 at = position(hero());
        const float hp = made.status.hp;
        combat_apply_attack(&at, COMBAT_SIDE_PLAYER, hero(), c.hero_facing);
        hero().attack = {};
        EXPECT_EQ(made.status.hp < hp, c.hurts);
        const std::vector<std::int32_t> sounds = take_sounds();
        EXPECT_EQ(std::ranges::find(sounds, k_guarded_sound) != sounds.end(), !c.hurts);
        clear_actors();
    }
}

// Each pass with a damaging hit counts; beyond three, once it is ready and not already in it, the
// counter: action 302 stopping to turn for 132 ticks, a cooldown of 132-156, the count from 0.
// Guarded hits (no damage bit) never count.
TEST_F(EnemyBarrageTest, TheFourthDamagingHitBringsTheCounterOnceReady)
{
    const struct {
        const char* name;
        int hits;
        std::uint32_t bits;
        std::int32_t cooldown;
        bool counters;
    } cases[] = {
        {"three hits", 3, ACTOR_EVENT_HIT_BURST, 0, false},
        {"four hits", 4, ACTOR_EVENT_HIT_BURST, 0, true},
        {"four guarded", 4, ACTOR_EVENT_WAS_HIT, 0, false},
        {"four hits cooling", 4, ACTOR_EVENT_HIT_BURST, 50, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& made = guardian();
        made.ai.tick_counter = 100;
        for (int i = 0; i < c.hits; ++i) {
            made.ai.cooldown = i + 1 < c.hits ? 5 : c.cooldown;
            made.event_bits = c.bits;
            enemy_set_move(made, ACTOR_CMD_RUN_TO, 10); // no attack choice
            think(made);
        }
        EXPECT_EQ(action(made) == 302, c.counters);
        if (c.counters) {
            EXPECT_EQ(made.ai.move_command, ACTOR_CMD_STOP_TURN);
            EXPECT_EQ(made.ai.command_timer, 132);
            EXPECT_GE(made.ai.cooldown, 132);
            EXPECT_LE(made.ai.cooldown, 156);
            // The count from 0: one more damaging hit, ready and out of the counter, brings none.
            play(made, ACTOR_ACTION_STAND, 0);
            made.ai.cooldown = 0;
            made.event_bits = ACTOR_EVENT_HIT_BURST;
            enemy_set_move(made, ACTOR_CMD_RUN_TO, 10);
            think(made);
            EXPECT_NE(action(made), 302) << "the count began again";
        }
        clear_actors();
    }
}

// The start scales the row's turn rate and walk factor by difficulty, keeps the scaled turn rate,
// takes its position as home and turns alert at once.
TEST_F(EnemyBarrageTest, ItsStartScalesItsPaceByDifficulty)
{
    const float turn_scale[] = {0.9f, 0.95f, 1.0f}, walk_scale[] = {0.8f, 0.9f, 1.0f};
    EnemyInfo& row = enemy_row(k_guardian);
    for (std::int32_t d = 0; d < 3; ++d) {
        SCOPED_TRACE(d);
        play_flag(GF_DIFFICULTY) = d;
        GoActor& made = add_enemy(k_guardian, {2.0f, 0.0f, 6.0f});
        think(made);
        EXPECT_EQ(made.ai.state, ACTOR_AI_ALERT);
        EXPECT_FLOAT_EQ(made.ai.move_params.turn_rate, row.move.turn_rate * turn_scale[d]);
        EXPECT_FLOAT_EQ(made.ai.move_params.walk_speed, row.move.walk_speed * walk_scale[d]);
        EXPECT_EQ(made.home_point.x, position(made).x);
        EXPECT_EQ(made.home_point.z, position(made).z);
        EXPECT_EQ(made.ai.idle_mode, 2);
        clear_actors();
    }
}

TEST_F(EnemyBarrageTest, ItChoosesItsAttackByDistanceHpAndDraws)
{
    for (const AttackChoice& c : k_attack_choices) {
        SCOPED_TRACE(c.name);
        GoActor& made = guardian();
        choose(made, c);
        EXPECT_EQ(action(made), c.action);
        EXPECT_EQ(made.ai.move_command, c.command);
        EXPECT_EQ(made.ai.command_timer, c.ticks);
        if (c.action != ACTOR_ACTION_STAND) {
            EXPECT_GE(made.ai.cooldown, c.ticks);
            EXPECT_LT(made.ai.cooldown, c.ticks + 25);
        }
        clear_actors();
    }
}

// After six attacks or a loss above a fifth of its HP, out of reach of every attack, a draw below
// 200 steps it back: action 302 walking to the target for 100 ticks, a cooldown of 100, then the
// walk home. Every attack it starts counts, and the step back starts both counts from 0.
TEST_F(EnemyBarrageTest, SixAttacksOrAFifthOfItsHpLostStepItBack)
{
    const struct {
        const char* name;
        std::size_t attacks; // each kind of attack in turn
        float lost;
        std::int32_t draw_low, draw_high;
        bool steps_back;
    } cases[] = {
        {"six attacks", 6, 0.0f, 0, 200, true},       {"five attacks", 5, 0.0f, 0, 200, false},
        {"21 lost", 0, 21.0f, 0, 200, true},          {"20 lost", 0, 20.0f, 0, 200, false},
        {"a draw of 200", 6, 0.0f, 200, 1000, false},
    };
    std::vector<const AttackChoice*> starting;
    for (const AttackChoice& c : k_attack_choices)
        if (c.action != ACTOR_ACTION_STAND) starting.push_back(&c);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& made = guardian();
        const float turn_rate = made.ai.move_params.turn_rate;
        const D3DXVECTOR3 home = made.home_point;
        enemy_midboss_place(made, home.x + 4.0f, home.z + 3.0f);
        for (std::size_t i = 0; i < c.attacks; ++i) {
            const AttackChoice& attack = *starting[i % starting.size()];
            choose(made, attack);
            ASSERT_EQ(action(made), attack.action) << attack.name;
        }
        made.status.hp = 100.0f - c.lost;
        enemy_set_move(made, ACTOR_CMD_RUN_TO, 10); // the loss counted, no choice made
        think(made);
        ready_out_of_reach(made, c.draw_low, c.draw_high);
        think(made);
        EXPECT_EQ(action(made) == 302, c.steps_back);
        if (!c.steps_back) {
            clear_actors();
            continue;
        }
        EXPECT_EQ(made.ai.move_command, ACTOR_CMD_WALK_TO);
        EXPECT_EQ(made.ai.command_timer, 100);
        EXPECT_EQ(made.ai.cooldown, 100);
        made.ai.move_command = ACTOR_CMD_NONE; // the step back over
        think(made);
        EXPECT_EQ(made.ai.target_mode, ACTOR_AIM_SET_POINT) << "it walks home";
        ASSERT_LT(run_while([&] { return made.ai.move_params.turn_rate != turn_rate; }, 1200), 1200)
            << "home";
        ready_out_of_reach(made, 0, 200);
        think(made);
        EXPECT_NE(action(made), 302) << "both counts began again";
        clear_actors();
    }
}

// A fresh guardian counts no loss on its first pass, only what it loses after: 21 % of its HP lost
// at once, after the next ready pass with a draw below 200, with nothing else in reach, it steps
// back.
TEST_F(EnemyBarrageTest, AFreshGuardianCountsOnlyWhatItLost)
{
    GoActor& made = add_enemy(k_guardian, {0.0f, 0.0f, 10.0f});
    think(made);
    made.on_ground = 1;
    ready_out_of_reach(made, 0, 200);
    think(made);
    EXPECT_NE(action(made), 302) << "its whole HP is no loss";
    made.status.hp -= 21.0f;
    enemy_set_move(made, ACTOR_CMD_RUN_TO, 10);
    think(made);
    ready_out_of_reach(made, 0, 200);
    think(made);
    EXPECT_EQ(action(made), 302);
}

// The walk home after a step back runs at four times its turn rate toward its home point; on the
// bench's floor its position stands above the floor by its foot offset, and it still arrives within
// 0.25 measured flat: the turn rate comes back and it attacks again.
TEST_F(EnemyBarrageTest, ItWalksHomeAndArrivesMeasuredFlat)
{
    GoActor& made = guardian({0.0f, 0.0f, 6.0f});
    const float turn_rate = made.ai.move_params.turn_rate;
    const D3DXVECTOR3 home = made.home_point;
    enemy_midboss_place(made, home.x + 4.0f, home.z + 3.0f);
    ASSERT_GT(position(made).y, 0.25f);
    made.status.hp -= 21.0f;
    think(made);
    ready_out_of_reach(made, 0, 200);
    think(made);
    ASSERT_EQ(action(made), 302) << "stepped back";
    made.ai.move_command = ACTOR_CMD_NONE;
    think(made);
    EXPECT_EQ(made.ai.target_mode, ACTOR_AIM_SET_POINT);
    EXPECT_EQ(made.ai.move_command, ACTOR_CMD_RUN_TO);
    EXPECT_FLOAT_EQ(made.ai.move_params.turn_rate, 4.0f * turn_rate);
    const int ticks = run_while([&] { return made.ai.move_params.turn_rate != turn_rate; }, 1200);
    EXPECT_LT(ticks, 1200) << "it arrives";
    const float dx = position(made).x - home.x, dz = position(made).z - home.z;
    EXPECT_LE(dx * dx + dz * dz, 0.0625f);
    EXPECT_EQ(made.ai.move_params.turn_rate, turn_rate);
}

// Each signal the script sets is served once and cleared in the same pass, in the order 8, 9, 10:
// embers (3, 370) from 2.25 behind and 1.7 below, each pointing down, 2 d + 6 for signals 8 and 9
// with a shake of 22, 2 d + 24 for signal 10 with a shake of 28.
TEST_F(EnemyBarrageTest, AScriptSignalFiresItsBurstOnce)
{
    const struct {
        std::int32_t local;
        std::int32_t count[3];
        std::int32_t shake;
        float amplitude;
    } cases[] = {{8, {6, 8, 10}, 22, 0.2f}, {9, {6, 8, 10}, 22, 0.2f}, {10, {24, 26, 28}, 28, 0.225f}};
    for (const auto& c : cases) {
        for (std::int32_t d = 0; d < 3; ++d) {
            SCOPED_TRACE(testing::Message() << "local " << c.local << ", difficulty " << d);
            play_flag(GF_DIFFICULTY) = d;
            GoActor& made = guardian();
            made.ai.move_command = ACTOR_CMD_RUN_TO;
            made.attack_facing = 0.5f;
            made.script.locals[c.local] = 1;
            think(made);
            EXPECT_EQ(made.script.locals[c.local], 0);
            const std::vector<EnemyWorldShot> fired = shots();
            ASSERT_EQ(fired.size(), static_cast<std::size_t>(c.count[d]));
            const D3DXVECTOR3 at = position(made);
            for (const EnemyWorldShot& shot : fired) {
                EXPECT_EQ(shot.params->motion, 3);
                EXPECT_EQ(shot.params->effect_id, 370);
                EXPECT_NEAR(shot.params->pos.x, at.x - 2.25f * std::cos(0.5f), 1e-4f);
                EXPECT_NEAR(shot.params->pos.y, at.y - 1.7f, 1e-4f);
                EXPECT_NEAR(shot.params->pos.z, at.z - 2.25f * std::sin(0.5f), 1e-4f);
                EXPECT_LT(shot.params->dir.y, 0.0f);
                EXPECT_NEAR(shot.params->drop, 0.023333333f, 1e-7f);
            }
            EXPECT_EQ(shake().ticks, c.shake);
            EXPECT_EQ(shake().amplitude[0], c.amplitude);
            think(made);
            EXPECT_EQ(shots().size(), fired.size()) << "served once";
            clear_actors_and_objects();
        }
    }
}

// The strike turns at its difficulty's factor of the saved rate while it plays (the saved rate
// otherwise) and slams at its command timer 120: a shake of 40 and the zoom blur at 0.5 fading by
// 0.01 a tick.
TEST_F(EnemyBarrageTest, TheStrikeTurnsSlowlyAndSlamsAtItsTimer)
{
    const float factor[] = {0.28f, 0.29f, 0.30f};
    for (std::int32_t d = 0; d < 3; ++d) {
        SCOPED_TRACE(d);
        play_flag(GF_DIFFICULTY) = d;
        GoActor& made = guardian();
        g_play_state.zoom_blur_alpha = g_play_state.zoom_blur_rate = 0.0f;
        const float saved = made.ai.move_params.turn_rate; // as its start scaled it
        play(made, ACTOR_ACTION_ATTACK, 121);
        think(made);
        EXPECT_FLOAT_EQ(made.ai.move_params.turn_rate, saved * factor[d]);
        EXPECT_EQ(zoom_blur().alpha, 0.0f);
        made.ai.command_timer = 120;
        think(made);
        EXPECT_EQ(zoom_blur().alpha, 0.5f);
        EXPECT_EQ(zoom_blur().rate, -0.01f);
        EXPECT_EQ(shake().ticks, 40);
        play(made, ACTOR_ACTION_STAND, 5);
        think(made);
        EXPECT_EQ(made.ai.move_params.turn_rate, saved);
        clear_actors();
    }
}

// The meteors at the action's timer 30: sound 282 and 3 d + 12 shots (32, 44) from 30 above,
// straight down at 0.3; their acceleration 0.01 on Normal, one shared draw in 0.01-0.05 harder.
TEST_F(EnemyBarrageTest, TheMeteorsFallFromHighAboveWithOneAcceleration)
{
    for (std::int32_t d = 0; d < 3; ++d) {
        SCOPED_TRACE(d);
        play_flag(GF_DIFFICULTY) = d;
        GoActor& made = guardian();
        made.ai.move_command = ACTOR_CMD_RUN_TO;
        play(made, ACTOR_ACTION_ATTACK2, 31);
        think(made);
        EXPECT_TRUE(shots().empty());
        take_sounds();
        made.ai.command_timer = 30;
        think(made);
        const std::vector<EnemyWorldShot> fired = shots();
        ASSERT_EQ(fired.size(), static_cast<std::size_t>(12 + 3 * d));
        const float accel = fired[0].params->accel;
        if (d == 0) {
            EXPECT_EQ(accel, 0.01f);
        }
        EXPECT_GE(accel, 0.01f);
        EXPECT_LE(accel, 0.05f);
        for (const EnemyWorldShot& shot : fired) {
            EXPECT_EQ(shot.params->motion, 32);
            EXPECT_EQ(shot.params->effect_id, 44);
            EXPECT_NEAR(shot.params->pos.y, position(made).y + 30.0f, 1e-4f);
            EXPECT_EQ(shot.params->dir.y, -1.0f);
            EXPECT_EQ(shot.params->speed, 0.3f);
            EXPECT_EQ(shot.params->accel, accel);
        }
        const std::vector<std::int32_t> sounds = take_sounds();
        EXPECT_NE(std::ranges::find(sounds, k_meteor_sound), sounds.end());
        clear_actors_and_objects();
    }
}

// The sweep counts its ticks while it plays; from tick 90, every sixth tick, a line of d + 3 standing
// eruptions (0, 35) at height 0.5 from the hero's distance - 1.5 outward, 20 degrees further round
// each time, while the angle has not passed -340 degrees.
TEST_F(EnemyBarrageTest, TheSweepWalksItsLinesRoundAtTheHerosDistance)
{
    for (std::int32_t d = 0; d < 3; d += 2) {
        SCOPED_TRACE(d);
        play_flag(GF_DIFFICULTY) = d;
        GoActor& made = guardian();
        hero_pose({.position = {6.0f, 0.0f, 10.0f}});
        run();
        made.ai.move_command = ACTOR_CMD_RUN_TO;
        made.attack_facing = 0.0f;
        play(made, 300, 260);
        std::vector<std::uint32_t> line_ticks;
        std::vector<float> headings;
        for (std::uint32_t tick = 1; tick <= 260; ++tick) {
            const std::size_t before = shots().size();
            think(made);
            if (shots().size() == before) continue;
            line_ticks.push_back(tick);
            const std::vector<EnemyWorldShot> fired = shots();
            ASSERT_EQ(fired.size() - before, static_cast<std::size_t>(3 + d));
            const EnemyWorldShot& first = fired[before];
            EXPECT_EQ(first.params->effect_id, 35);
            EXPECT_EQ(first.params->speed, 0.0f);
            EXPECT_EQ(first.params->pos.y, 0.5f);
            const D3DXVECTOR3 out = first.params->pos - position(made);
            const D3DXVECTOR3 to_hero = position(hero()) - position(made);
            const float hero_distance = D3DXVec3Length(&to_hero);
            EXPECT_NEAR(std::hypot(out.x, out.z), hero_distance - 1.5f, 1e-3f);
            headings.push_back(flat_heading(out));
            EXPECT_EQ(shake().ticks, 46);
        }
        ASSERT_FALSE(line_ticks.empty());
        EXPECT_EQ(line_ticks.front(), 90u);
        for (std::size_t i = 1; i < line_ticks.size(); ++i)
            EXPECT_EQ(line_ticks[i] - line_ticks[i - 1], 6u);
        // The test of -340 degrees comes before the step: the last line stands at -360, a full circle.
        ASSERT_EQ(headings.size(), 18u);
        for (std::size_t i = 0; i < headings.size(); ++i)
            EXPECT_NEAR(angle_off(headings[i], -20.0f * k_degree * static_cast<float>(i + 1)), 0.0f, 1e-3f)
                << "line " << i + 1;
        clear_actors_and_objects();
    }
}

// Each sweep it chooses starts its count and its angle over, the choosing pass its first tick: a
// second sweep after a whole one walks its lines round again from tick 90.
TEST_F(EnemyBarrageTest, EachSweepStartsItsLinesOver)
{
    const AttackChoice& sweep =
        *std::ranges::find_if(k_attack_choices, [](const AttackChoice& c) { return c.action == 300; });
    GoActor& made = guardian();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        choose(made, sweep);
        ASSERT_EQ(action(made), 300);
        std::vector<std::uint32_t> line_ticks;
        for (std::uint32_t tick = 2; tick <= 260; ++tick) {
            const std::size_t before = shots().size();
            think(made);
            if (shots().size() != before) line_ticks.push_back(tick);
        }
        ASSERT_EQ(line_ticks.size(), 18u);
        EXPECT_EQ(line_ticks.front(), 90u);
        for (std::int32_t i = 0; i < g_pool_xx.count; ++i)
            go_kill(*static_cast<GoXx*>(g_pool_xx.active[i]));
        obj_sweep_dead();
    }
}

// The side shots come at the action's timers 76 (always), 56 (Hard and harder) and 36 (Nightmare):
// a homing pair (31, 46) each time, the side +1's acceleration 0.75 of the other's.
TEST_F(EnemyBarrageTest, TheSideShotsComeOnceTwiceOrThriceByDifficulty)
{
    for (std::int32_t d = 0; d < 3; ++d) {
        SCOPED_TRACE(d);
        play_flag(GF_DIFFICULTY) = d;
        GoActor& made = guardian();
        made.ai.move_command = ACTOR_CMD_RUN_TO;
        play(made, 301, 146);
        for (std::int32_t timer = 146; timer > 0; --timer) {
            made.ai.command_timer = timer;
            think(made);
        }
        const std::vector<EnemyWorldShot> fired = shots();
        ASSERT_EQ(fired.size(), static_cast<std::size_t>(2 * (d + 1)));
        for (std::size_t i = 0; i < fired.size(); i += 2) {
            EXPECT_EQ(fired[i].params->motion, 31);
            EXPECT_EQ(fired[i].params->effect_id, 46);
            EXPECT_EQ(fired[i].params->homing_period, 2);
            EXPECT_FLOAT_EQ(fired[i].params->accel, 0.75f * fired[i + 1].params->accel);
        }
        clear_actors_and_objects();
    }
}

// The cone at action 304's timer 102: 2 d + 24 embers without a shake, each flying away from the
// facing's side within 70 degrees of straight back (exactly so for a facing along an axis, the two
// heading draws giving x and z apart).
TEST_F(EnemyBarrageTest, TheConeThrowsItsEmbersWithinSeventyDegrees)
{
    for (std::int32_t d = 0; d < 3; ++d) {
        SCOPED_TRACE(d);
        play_flag(GF_DIFFICULTY) = d;
        GoActor& made = guardian();
        made.ai.move_command = ACTOR_CMD_RUN_TO;
        made.facing = made.attack_facing = k_pi / 2.0f;
        play(made, 304, 102);
        think(made);
        const std::vector<EnemyWorldShot> fired = shots();
        ASSERT_EQ(fired.size(), static_cast<std::size_t>(24 + 2 * d));
        for (const EnemyWorldShot& shot : fired) {
            const D3DXVECTOR3 back = -shot.params->dir;
            EXPECT_LE(angle_off(flat_heading(back), k_pi / 2.0f), 70.0f * k_pi / 180.0f + 1e-3f);
        }
        EXPECT_EQ(shake().ticks, 0);
        clear_actors_and_objects();
    }
}

// Its HP goes to the boss gauge whenever it changes.
TEST_F(EnemyBarrageTest, ItShowsItsHpOnTheGauge)
{
    GoActor& made = guardian();
    made.status.hp = 70.0f;
    think(made);
    EXPECT_EQ(gauge().owner, made.object_id);
    EXPECT_EQ(gauge().target, 70.0f);
    EXPECT_EQ(gauge().max, made.status.max_hp);
}

} // namespace
