#include "doubles/boss7_attacks_bench.h"
#include "game/g_fade.h"
#include "game/g_hud.h"
#include "game/g_region.h"
#include "game/g_rules.h"
#include "game/g_tick.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/boss/go_boss7_local.h"
#include "object/xx/go_xx.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t k_topic = 12;

class GoBoss7FinalTest : public GoBoss7AttacksTest {
protected:
    // The boss in its final phase's attacks with both movers at rest, the hero standing before it.
    GoBoss7& attacking(std::int32_t difficulty = 0)
    {
        GoBoss7& boss = make(difficulty);
        run(1); // the hero at its pose
        region_camera_force(CAMERA_FORCE_NONE, 0.0f);
        boss.phase = BOSS7_PHASE_FINAL;
        boss.sub_state = BOSS7_FINAL_ATTACKS;
        boss.hp_floor = 1;
        boss.main_mover.stop_radius = boss.side_mover.stop_radius = 0.0f;
        boss.SetPartAnimation(2, 0, 0);
        return boss;
    }
    // One whole tick of the final phase alone, the boss's tick counter counted as its frame does.
    static void final_tick(GoBoss7& boss)
    {
        g_whole_tick = 1;
        boss7_final_phase(boss);
        g_whole_tick = 0;
        ++boss.tick_count;
        obj_sweep_dead();
    }
    static void defeat_tick(GoBoss7& boss)
    {
        g_whole_tick = 1;
        boss7_defeat(boss);
        g_whole_tick = 0;
    }
    // A trap standing at the point.
    static void trap_at(GoBoss7& boss, const D3DXVECTOR3& at)
    {
        GoEffect* trap = eft_spawn(344, at, {}, {1.0f, 1.0f, 1.0f}, 0, COMBAT_SIDE_ENEMY, nullptr, 0.0f, 1.0f,
                                   0, 0, ATTACK_ELEMENT_NONE);
        ASSERT_NE(trap, nullptr);
        boss.shared.effect_slots[BOSS7_TRAP_SLOT] = ObjHandle<GoEffect>(trap);
    }
    // The hero posed at the point, on the ground or in the air, its push zeroed.
    void hero_at(const D3DXVECTOR3& at, bool on_ground)
    {
        hero_pose({.position = at, .on_ground = on_ground});
        run(1);
        hero().push_velocity = D3DXVECTOR3();
    }
    // The live shots of the body effect; a shot with a body of its own (the ball) names its body
    // as its owner, so every shot is looked at.
    static std::size_t shots_of(const GoBoss&, std::int32_t effect)
    {
        std::size_t n = 0;
        for (const EnemyWorldShot& shot : shots())
            n += shot.params->effect_id == effect ? 1 : 0;
        return n;
    }
};

// ---- Sub-states 0 and 1 -------------------------------------------------------------------------------

TEST_F(GoBoss7FinalTest, TheReturnHomeTakesSixtyTicks)
{
    GoBoss7& boss = attacking();
    boss.sub_state = BOSS7_FINAL_RETURN;
    boss.state_timer = 0;
    boss.drain = 50;
    for (int t = 0; t < 61; ++t)
        final_tick(boss);
    EXPECT_EQ(boss.sub_state, BOSS7_FINAL_RETURN);
    final_tick(boss);
    EXPECT_EQ(boss.sub_state, BOSS7_FINAL_ATTACKS);
    EXPECT_EQ(boss.state_timer, 1u);
    EXPECT_EQ(boss.drain, 0u);
    EXPECT_EQ(boss.main_mover.target, boss.main_points[0]);
    EXPECT_NE(boss.main_mover.stop_radius, 0.0f);
    EXPECT_EQ(boss.side_mover.target, boss.side_points[3]);
}

// The final phase's drain takes the hero's magic without counting the state timer, which paces
// the traps alone.
TEST_F(GoBoss7FinalTest, TheDrainLeavesTheTrapsPace)
{
    GoBoss7& boss = attacking(1);
    boss.second_timer = 1000;
    boss.drain = 110;
    boss.state_timer = 10;
    g_play_state.status.mp = 100.0f;
    final_tick(boss);
    EXPECT_EQ(boss.state_timer, 11u);
    EXPECT_LT(g_play_state.status.mp, 100.0f);
}

// Nothing happens while a mover runs; once both rest the floor lets go and the core's glow is lit
// once, and never while the core is struck.
TEST_F(GoBoss7FinalTest, TheAttacksWaitForTheMoversThenLightTheCoreOnce)
{
    GoBoss7& boss = attacking();
    clear_world(boss);
    boss.side_mover.stop_radius = 0.5f;
    final_tick(boss);
    EXPECT_EQ(boss.hp_floor, 1);
    EXPECT_EQ(boss.second_timer, 0u);
    EXPECT_TRUE(effects_of(240).empty());
    boss.side_mover.stop_radius = 0.0f;
    final_tick(boss);
    final_tick(boss);
    EXPECT_EQ(boss.hp_floor, 0);
    const std::vector<GoEffect*> glows = effects_of(240);
    ASSERT_EQ(glows.size(), 1u);
    EXPECT_EQ(boss.shared.effect_slots[BOSS7_GLOW_SLOT].get(), glows[0]);
    EXPECT_EQ(glows[0]->parent_matrix, model_find_node_matrix(*boss.models[0], BOSS7_BALL_NODE));
    EXPECT_EQ(glows[0]->follow, EFFECT_FOLLOW_PARENT_POSITION);
    EXPECT_EQ(glows[0]->strength, 2);

    boss_stop_effect(boss.shared.effect_slots[BOSS7_GLOW_SLOT]);
    boss.SetPartAnimation(13, 0, 0);
    final_tick(boss);
    EXPECT_FALSE(boss.shared.effect_slots[BOSS7_GLOW_SLOT]);
}

// Between 30 and 180 the drain runs and wisps rise from the hero every 16 boss ticks; after 180
// one ball flies while none is out and the core is not struck.
TEST_F(GoBoss7FinalTest, TheWispsThenOneBall)
{
    GoBoss7& boss = attacking();
    clear_world(boss);
    boss.tick_count = 0;
    std::vector<std::uint32_t> wisps_at;
    for (int t = 0; t < 180; ++t) {
        const std::size_t before = shots_of(boss, 347);
        const std::uint32_t counter = boss.tick_count;
        final_tick(boss);
        if (shots_of(boss, 347) > before) wisps_at.push_back(counter);
        if (boss.second_timer == 31) {
            EXPECT_EQ(boss.drain, 110u);
            EXPECT_EQ(count(take_sounds(), BOSS7_SOUND_ONSLAUGHT), 1u);
        }
        if (boss.second_timer == 30) {
            EXPECT_LT(boss.drain, 110u);
        }
    }
    // Second timers 31-179 are the counters 30-178: the multiples of 16 among them.
    EXPECT_EQ(wisps_at, (std::vector<std::uint32_t>{32, 48, 64, 80, 96, 112, 128, 144, 160, 176}));
    EXPECT_EQ(shots_of(boss, 349), 0u);

    boss.SetPartAnimation(13, 0, 0);
    final_tick(boss); // 181, but the core is struck
    EXPECT_EQ(shots_of(boss, 349), 0u);
    boss.SetPartAnimation(2, 0, 0);
    take_sounds();
    final_tick(boss);
    EXPECT_EQ(shots_of(boss, 349), 1u);
    EXPECT_EQ(count(take_sounds(), 215), 1u);
    ASSERT_TRUE(boss.shared.effect_slots[BOSS7_BALL_SLOT]);
    final_tick(boss); // the ball's slot is taken at once: no second ball
    EXPECT_EQ(shots_of(boss, 349), 1u);
    for (const EnemyWorldShot& shot : shots()) {
        if (shot.params->effect_id != 349) continue;
        EXPECT_EQ(shot.params->motion, 36);
        EXPECT_FLOAT_EQ(shot.params->ShotSpawn::speed, 0.2f);
        EXPECT_FLOAT_EQ(shot.params->effect_time, 10.0f);
        EXPECT_FLOAT_EQ(shot.params->turn_rate, 0.01745329f);
        EXPECT_EQ(boss.shared.effect_slots[BOSS7_BALL_SLOT].get(), shot.params->body_effect.get());
    }
}

// Once a ball was struck home (the shot starts range 13 through the public door, flips the mode,
// counts the return and frees its slot), the next ball waits for the core to recover and, on
// Normal too, the ring throwers take their turn.
TEST_F(GoBoss7FinalTest, AfterTheBallComesHomeTheThrowersTakeTheirTurn)
{
    GoBoss7& boss = attacking(0);
    clear_world(boss);
    boss.second_timer = 500;
    final_tick(boss);
    ASSERT_EQ(shots_of(boss, 349), 1u);
    EXPECT_EQ(g_region_camera.forced_index, CAMERA_FORCE_NONE) << "nothing before the first return";
    clear_world(boss);
    boss7_set_part_animation(13, 1, 0);
    boss.shared.effect_slots[BOSS7_BALL_SLOT] = {};
    boss.shared.ball_state[BOSS7_BALL_MODE] = 1;
    boss.shared.ball_state[BOSS7_BALL_RETURNED] = 1;
    final_tick(boss);
    EXPECT_EQ(boss.body.state, 13);
    EXPECT_EQ(shots_of(boss, 349), 0u) << "no ball while the core is struck";
    EXPECT_EQ(g_region_camera.forced_index, 10) << "the ring throwers' turn";
}

// The ball end to end with the shot's own motion: each time it comes to the hero, the hero's swing
// strikes it back; the giant returns it until the exchanges reach ten, and the next strike carries
// it home onto the core: range 13, the core's flash and the blow's damage, the mode flipped, returned-once
// set, the ball's slot and the core's glow let go.
TEST_F(GoBoss7FinalTest, TheBallStruckBackUntilTheTenthExchangeStrikesTheCoreHome)
{
    constexpr float k_swing_reach = 2.0f;
    play_flag(GF_WEAPON) = ITEM_STAR_BLADE; // the core can be hurt
    GoBoss7& boss = attacking();
    clear_world(boss);
    boss.shared.effect_slots[BOSS7_GLOW_SLOT] = {};
    boss.second_timer = 500;
    final_tick(boss);
    ASSERT_EQ(shots_of(boss, 349), 1u);
    const GoEffect* glow = boss.shared.effect_slots[BOSS7_GLOW_SLOT].get();
    ASSERT_NE(glow, nullptr) << "the core's glow lit with the ball";
    const std::uint32_t mode = boss.shared.ball_state[BOSS7_BALL_MODE];
    const float hp = boss.status.hp;

    int strikes = 0, returns = 0;
    std::uint32_t swing_id = 0x0100'0000;
    float last_d = 0.0f;
    for (int tick = 0; tick < 1200 && boss.body.state != BOSS7_BODY_BALL_STRUCK; ++tick) {
        const std::vector<EnemyWorldShot> live = shots();
        const auto ball = std::find_if(live.begin(), live.end(),
                                       [](const EnemyWorldShot& s) { return s.params->effect_id == 349; });
        ASSERT_NE(ball, live.end()) << "the ball flies on, tick " << tick << ", " << strikes << " strikes";
        const ShotParams& shot = *ball->params;
        returns += last_d == 1.0f && shot.motion_d == 0.0f ? 1 : 0;
        last_d = shot.motion_d;
        hero().attack.active_ticks = 0;
        const GoXx* body = static_cast<const GoXx*>(shot.owner.get());
        const D3DXVECTOR3 to_hero = shot.pos - BOSS7_HERO;
        if (shot.motion_d == 0.0f && body && D3DXVec3Length(&to_hero) < k_swing_reach) {
            combat_init_attack(hero(), 5, COMBAT_SIDE_PLAYER, 10, 0.0f, 1.0f, 1.0f, ++swing_id, 0, 0,
                               ATTACK_ELEMENT_PLAIN);
            hero().attack.shape.centre = body->hit_shape.centre;
            ++strikes;
        }
        run(1);
    }
    hero().attack.active_ticks = 0;
    ASSERT_EQ(boss.body.state, 13) << "the core struck, after " << strikes << " strikes";
    EXPECT_EQ(strikes, 6) << "the sixth strike carries the tenth exchange home";
    EXPECT_EQ(returns, 5);
    EXPECT_GT(boss.flash, 1.0f);
    EXPECT_EQ(boss.shared.ball_state[BOSS7_BALL_MODE], mode ^ 1u);
    EXPECT_EQ(boss.shared.ball_state[BOSS7_BALL_RETURNED], 1u);
    EXPECT_FALSE(boss.shared.effect_slots[BOSS7_BALL_SLOT]);
    EXPECT_FALSE(boss.shared.effect_slots[BOSS7_GLOW_SLOT]);
    run(1);
    EXPECT_EQ(shots_of(boss, 349), 0u) << "the ball is gone";
    EXPECT_LT(boss.status.hp, hp) << "the blow hurts the giant through its core";
}

// The traps and the ring throwers: held back on Normal until the ball came home once; each after
// its interval with its chance by difficulty, the mode's camera region forced.
TEST_F(GoBoss7FinalTest, TrapsAndThrowersByDifficulty)
{
    struct Case {
        std::int32_t difficulty;
        std::uint32_t interval;
        std::int32_t chance; // per cent, trap; the thrower's is 2 more
    };
    const Case cases[] = {{0, 390, 4}, {1, 360, 5}, {2, 300, 6}};
    for (const Case& c : cases) {
        for (const std::uint32_t mode : {0u, 1u}) {
            SCOPED_TRACE("difficulty " + std::to_string(c.difficulty) + " mode " + std::to_string(mode));
            GoBoss7& boss = attacking(c.difficulty);
            clear_world(boss);
            boss.second_timer = 1000; // past the wisps
            boss.shared.ball_state[BOSS7_BALL_MODE] = mode;
            const std::int32_t effect = mode == 0 ? 344 : 246;
            const std::int32_t chance = c.chance + 2 * static_cast<std::int32_t>(mode);
            std::uint32_t& timer = mode == 0 ? boss.state_timer : boss.trap_timer;
            const std::uint32_t wait = mode == 0 ? c.interval : c.interval - 100;
            if (c.difficulty == 0) {
                timer = wait + 5;
                final_tick(boss);
                EXPECT_EQ(timer, wait + 5); // nothing counts before the first return
                boss.shared.ball_state[BOSS7_BALL_RETURNED] = 1;
            }
            timer = wait - 1;
            final_tick(boss); // the wait reached, not passed: no draw
            EXPECT_EQ(g_region_camera.forced_index, mode == 0 ? 1 : 10);
            arrange_draws({{100, chance, 100}});
            final_tick(boss); // passed, the chance missed
            EXPECT_EQ(mode == 0 ? effects_of(effect).size() : shots_of(boss, effect), 0u);
            arrange_draws({{100, chance - 1, chance}});
            take_sounds();
            final_tick(boss);
            EXPECT_EQ(mode == 0 ? effects_of(effect).size() : shots_of(boss, effect), 1u);
            EXPECT_EQ(boss.state_timer, 0u);
            EXPECT_EQ(boss.trap_timer, 0u);
            EXPECT_EQ(count(take_sounds(), 221), 1u);
            if (mode == 0) {
                const D3DXVECTOR3 at = matrix_position(effects_of(344)[0]->world);
                EXPECT_EQ(at, D3DXVECTOR3(BOSS7_HERO.x, 0.25f, BOSS7_HERO.z));
                EXPECT_TRUE(boss.shared.effect_slots[BOSS7_TRAP_SLOT]);
            } else {
                for (const EnemyWorldShot& shot : boss_shots(boss)) {
                    if (shot.params->effect_id != 246) continue;
                    EXPECT_EQ(shot.params->motion, 37);
                    EXPECT_EQ(shot.params->ShotSpawn::dir, D3DXVECTOR3(0.0f, 0.0f, -1.0f));
                    EXPECT_LE(std::abs(shot.params->ShotSpawn::pos.x), 6.0f);
                    EXPECT_LE(std::abs(shot.params->ShotSpawn::pos.z - 5.0f), 6.0f);
                }
            }
            remove_boss(boss);
        }
    }
}

// ---- The trap's pull and the grab ------------------------------------------------------------------------

// The pull runs inside the trap's window by difficulty with its strength, toward the trap.
TEST_F(GoBoss7FinalTest, TheTrapPullsInsideItsWindow)
{
    struct Case {
        std::int32_t difficulty;
        std::uint32_t first, last; // state timers of the pull
        float strength;
    };
    const Case cases[] = {{0, 73, 133, 0.025f}, {1, 67, 136, 0.02675f}, {2, 61, 139, 0.03f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        GoBoss7& boss = attacking(c.difficulty);
        boss.second_timer = 1000;
        boss.shared.ball_state[BOSS7_BALL_RETURNED] = 1;
        hero_at(BOSS7_HERO, false);
        trap_at(boss, BOSS7_HERO + D3DXVECTOR3(2.0f, 0.25f, 0.0f));
        for (std::uint32_t t = c.first - 1; t <= c.last + 1; ++t) {
            boss.state_timer = t - 1; // the tick counts it up first
            hero().push_velocity = D3DXVECTOR3();
            final_tick(boss);
            const bool inside = t >= c.first && t <= c.last;
            EXPECT_NEAR(hero().push_velocity.x, inside ? c.strength : 0.0f, 1e-6f) << "t " << t;
            EXPECT_EQ(hero().push_velocity.z, 0.0f);
        }
        EXPECT_EQ(boss.sub_state, BOSS7_FINAL_ATTACKS);
        remove_boss(boss);
    }
}

// Only a hero standing on the ground within 0.2 (squared, across the floor) is grabbed; a jumping
// one crosses; a trap with no grab is dropped at 140.
TEST_F(GoBoss7FinalTest, TheGrabTakesOnlyAGroundedHeroOnTheTrap)
{
    struct Case {
        float dx;
        bool on_ground;
        bool grabbed;
    };
    const Case cases[] = {{0.4f, true, true}, {0.5f, true, false}, {0.1f, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + (c.on_ground ? " ground" : " air"));
        GoBoss7& boss = attacking(2);
        clear_world(boss);
        boss.second_timer = 1000;
        boss.drain = 110;
        hero_at(BOSS7_HERO, c.on_ground);
        trap_at(boss, BOSS7_HERO + D3DXVECTOR3(c.dx, 5.0f, 0.0f));
        boss.state_timer = 99;
        final_tick(boss);
        EXPECT_EQ(boss.sub_state, c.grabbed ? BOSS7_FINAL_HELD : BOSS7_FINAL_ATTACKS);
        EXPECT_EQ(static_cast<bool>(boss.shared.effect_slots[BOSS7_TRAP_SLOT]), !c.grabbed);
        if (c.grabbed) {
            EXPECT_EQ(boss.damage_ignored, 1);
            EXPECT_EQ(boss.grab_position, actor_position(hero()));
            EXPECT_EQ(boss.drain, 0u);
            EXPECT_EQ(g_region_camera.forced_index, 4);
            EXPECT_EQ(g_fade.color, FADE_WHITE);
            EXPECT_EQ(g_fade.target, 0.0f);
        } else {
            boss.state_timer = 139;
            final_tick(boss);
            EXPECT_FALSE(boss.shared.effect_slots[BOSS7_TRAP_SLOT]);
        }
        remove_boss(boss);
    }
}

// The grab: the dark, the lift, the pulses, the release and the return, at their second-timer
// values; the hero pinned to the grab point on every tick but the release's.
TEST_F(GoBoss7FinalTest, TheGrabRunsItsTimeline)
{
    GoBoss7& boss = attacking();
    clear_world(boss);
    hero_at(BOSS7_HERO, true);
    boss.sub_state = BOSS7_FINAL_HELD;
    boss.state_timer = 150;
    boss.second_timer = 0;
    boss.damage_ignored = 1;
    boss.grab_position = BOSS7_HERO;
    final_tick(boss); // state timer 150: the dark, the second timer starts and counts
    EXPECT_EQ(g_fade.color, 0u);
    EXPECT_EQ(boss.second_timer, 2u);
    const float hp = g_play_state.status.hp;
    while (boss.second_timer < 10)
        final_tick(boss);
    EXPECT_NE(hero().cast_flags & ACTOR_CAST_NO_COLLISION, 0u);
    EXPECT_EQ(boss.grab_position.y, 100.0f);
    EXPECT_EQ(hero().last_safe_position.y, 500.0f);
    EXPECT_EQ(effects_of(348).size(), 1u);
    EXPECT_EQ(g_region_camera.forced_index, 9);
    EXPECT_EQ(count(take_sounds(), 222), 1u);
    EXPECT_EQ(actor_position(hero()), boss.grab_position);
    while (boss.second_timer < 180)
        final_tick(boss);
    EXPECT_EQ(g_region_camera.forced_index, 5);
    while (boss.second_timer < 479)
        final_tick(boss);
    EXPECT_EQ(g_play_state.status.hp, hp); // no pulse yet
    EXPECT_EQ(boss.grab_position.y, 100.0f);
    final_tick(boss); // 480: the rise and the first pulse
    EXPECT_EQ(count(take_sounds(), 223), 1u);
    EXPECT_FLOAT_EQ(boss.grab_position.y, 100.0075f);
    EXPECT_FLOAT_EQ(boss.rise_speed, 0.0075f * 1.03f);
    EXPECT_LT(g_play_state.status.hp, hp);
    while (boss.second_timer < 649)
        final_tick(boss);
    EXPECT_EQ(actor_position(hero()), boss.grab_position);
    const D3DXVECTOR3 lifted = actor_position(hero());
    final_tick(boss); // 650: the white screen and the release, the hero left where it was
    EXPECT_EQ(hero().cast_flags & ACTOR_CAST_NO_COLLISION, 0u);
    EXPECT_EQ(boss.grab_position.y, 0.0f);
    EXPECT_EQ(actor_position(hero()), lifted);
    EXPECT_EQ(g_region_camera.forced_index, 1);
    EXPECT_EQ(g_fade.target, 1.0f);
    final_tick(boss); // 651: back at the grab point, on the ground
    EXPECT_EQ(actor_position(hero()), boss.grab_position);
    while (boss.second_timer < 670 && boss.sub_state == BOSS7_FINAL_HELD)
        final_tick(boss);
    EXPECT_EQ(boss.sub_state, BOSS7_FINAL_ATTACKS);
    EXPECT_EQ(boss.state_timer, 0u);
    EXPECT_EQ(boss.second_timer, 0u);
    EXPECT_EQ(boss.damage_ignored, 0);
    EXPECT_EQ(g_fade.target, 0.0f);
    EXPECT_EQ(boss.grab_position.y, 0.0f);
}

// The think runs the final phase while the battle lasts and the defeat once HP is gone.
TEST_F(GoBoss7FinalTest, TheThinkRunsTheFinalPhaseThenTheDefeat)
{
    GoBoss7& boss = attacking();
    clear_world(boss);
    boss.sub_state = BOSS7_FINAL_RETURN;
    boss.state_timer = 0;
    boss.hp_floor = 0;
    play_flag(GF_BATTLE) = 1;
    run(1);
    EXPECT_EQ(boss.state_timer, 1u);
    boss.status.hp = 0.0f;
    run(1);
    EXPECT_EQ(boss.body.state, 11);
    EXPECT_EQ(effects_of(390).size(), 1u);
    EXPECT_EQ(boss.defeat_ticks, 1u);
}

// ---- The defeat ------------------------------------------------------------------------------------------

struct DefeatCase {
    const char* name;
    std::uint8_t time_attack;
    std::uint8_t flag_before;
    float hero_hp;
    bool rewarded; // sound 224, the flag, the topic
    std::uint8_t battle_after;
};

TEST_F(GoBoss7FinalTest, TheDefeatRecordsTheStoryOnceOrEndsTheStage)
{
    const DefeatCase cases[] = {
        {"story", 0, 0, 500.0f, true, 1},
        {"story, the hero down", 0, 0, 0.5f, false, 1},
        {"story, already won", 0, 1, 500.0f, false, 1},
        {"time attack", 1, 0, 500.0f, false, 0},
    };
    for (const DefeatCase& c : cases) {
        SCOPED_TRACE(c.name);
        GoBoss7& boss = make();
        play_flag(GF_TIME_ATTACK) = c.time_attack;
        play_flag(GF_BOSS7_DEFEATED) = c.flag_before;
        play_flag(GF_BATTLE) = 1;
        play_flag(GF_TA_CLOCK_STARTED) = 1;
        g_play_state.topics[k_topic].known = 0;
        g_play_state.boost_gauge = 50.0f;
        g_play_state.status.hp = c.hero_hp;
        boss.status.hp = 0.0f;
        take_sounds();
        defeat_tick(boss);
        defeat_tick(boss);
        const std::vector<std::int32_t> sounds = take_sounds();
        EXPECT_EQ(count(sounds, 224), c.rewarded ? 1u : 0u);
        EXPECT_EQ(play_flag(GF_BOSS7_DEFEATED), c.rewarded ? 1 : c.flag_before);
        EXPECT_EQ(g_play_state.topics[k_topic].known, c.rewarded ? 1 : 0);
        EXPECT_EQ(g_play_state.boost_gauge, c.rewarded ? 0.0f : 50.0f);
        EXPECT_EQ(play_flag(GF_BATTLE), c.battle_after);
        EXPECT_EQ(play_flag(GF_TA_CLOCK_STARTED), 0);
        if (c.hero_hp < 1.0f) { // the rewards wait for the hero to stand again
            g_play_state.status.hp = 10.0f;
            defeat_tick(boss);
            EXPECT_EQ(count(take_sounds(), 224), 1u);
            EXPECT_EQ(play_flag(GF_BOSS7_DEFEATED), 1);
        }
        play_flag(GF_TIME_ATTACK) = 0;
        remove_boss(boss);
    }
}

// The fall: range 11 and the hands sinking once, the camera eased to region 1 unless it holds it,
// the flames out, the burst once, the explosions and the ice's end once 11 is over, the gauge let
// go after 180 ticks; the alphas left as they are.
TEST_F(GoBoss7FinalTest, TheDefeatSagsTheGiantOnce)
{
    for (const bool region_held : {false, true}) {
        SCOPED_TRACE(region_held);
        GoBoss7& boss = make();
        clear_world(boss);
        play_flag(GF_BOSS7_DEFEATED) = 1;
        region_camera_force(region_held ? 1 : CAMERA_FORCE_NONE, 0.3f);
        GoEffect* flame = eft_spawn(239, BOSS7_HOME, {}, {1.0f, 1.0f, 1.0f}, 0, COMBAT_SIDE_ENEMY, nullptr,
                                    0.0f, 1.0f, 0, 0, ATTACK_ELEMENT_NONE);
        ASSERT_NE(flame, nullptr);
        boss.flame.flames[2] = ObjHandle<GoEffect>(flame);
        hud_gauge_set(boss.object_id, HUD_GAUGE_ENEMY, boss.status.hp, boss.status.max_hp);
        boss.side_alpha = 0.5f;
        boss.status.hp = 0.0f;
        defeat_tick(boss);
        EXPECT_EQ(boss.body.state, 11);
        EXPECT_EQ(boss.sides[0].state, 18);
        EXPECT_EQ(boss.sides[1].state, 18);
        EXPECT_EQ(g_region_camera.forced_index, 1);
        EXPECT_FLOAT_EQ(g_region_camera.forced_rate, region_held ? 0.3f : 0.05f);
        EXPECT_EQ(flame->stop_request, 1);
        EXPECT_EQ(effects_of(390).size(), 1u);
        const std::uint32_t attack = boss.attack_id;
        defeat_tick(boss);
        EXPECT_EQ(boss.attack_id, attack); // nothing started again
        EXPECT_EQ(effects_of(390).size(), 1u);
        EXPECT_EQ(boss.defeat_fading, 0);
        boss.body.instance.state |= MODEL_STATE_ENDED;
        defeat_tick(boss);
        EXPECT_EQ(boss.defeat_fading, 1);
        EXPECT_NE(boss.shared.state_bits & BOSS7_ICE_RELEASE, 0);
        while (boss.defeat_ticks < 180) {
            EXPECT_EQ(gauge().owner, boss.object_id);
            defeat_tick(boss);
        }
        defeat_tick(boss);
        EXPECT_EQ(gauge().owner, 0u);
        EXPECT_EQ(boss.alpha, 1.0f);
        EXPECT_EQ(boss.side_alpha, 0.5f);
        remove_boss(boss);
    }
}

} // namespace
