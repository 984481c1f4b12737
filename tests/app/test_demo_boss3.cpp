// "Quenhallo"'s arena on the running game: the colossus waiting frozen while its creature fights the
// first half, the phase change, the woken colossus's glide, facing turn and attacks, and its defeat.
#include "core/maths.h"
#include "game/g_game_flags.h"
#include "game/g_hud.h"
#include "game/g_play_state.h"
#include "game/g_region.h"
#include "game/g_scene.h"
#include "game/g_settings.h"
#include "lib/demo_bosses.h"
#include "lib/demo_effects.h"
#include "object/actor/go_actor.h"
#include "object/boss/go_boss.h"
#include "object/boss/go_boss3_local.h"
#include "object/go_mesh.h"
#include "platform/dinput.h"
#include "platform/impl/window_seams.h"

#include "demo_bosses_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr std::uint8_t k_boss3_class = 4;
constexpr int k_boss3_topic = 9;
constexpr std::int32_t k_creature_jump = 2;
constexpr std::int32_t k_creature_exit = 11, k_creature_gone = 12;
constexpr std::int32_t k_colossus_glide = 16, k_colossus_fan = 19, k_colossus_orbs = 20,
                       k_colossus_sweep = 21;
constexpr std::int32_t k_colossus_reach = 23, k_colossus_storm = 24;
constexpr int k_colossus_own_choice_ticks = 1200, k_colossus_attack_ticks = 6000;
constexpr std::int32_t k_colossus_charge = 8; // the range of its reaching fist's charge
constexpr float k_boss3_hp_left = 12.0f;
constexpr float k_statue_lift = 3.5f;
constexpr float k_boss3_creature_margin = 10.0f; // HP above half that a few blows take
constexpr float k_creature_sword_stand = 1.3f;   // south of it, the hero facing it
// The creature's place on the floor.
D3DXVECTOR3 creature_at(const GoBoss3& boss)
{
    return {boss.world_second._41, boss.world_second._42, boss.world_second._43};
}

constexpr std::int32_t k_creature_summon = 1, k_creature_stand = 3, k_creature_strike_front = 4;
constexpr std::int32_t k_colossus_defeat = 1, k_colossus_face = 26; // its defeat range; its facing state
constexpr std::int32_t k_guard_cast = 62;
constexpr std::int32_t k_quake_ring = 138;
constexpr int k_creature_own_choice_ticks = 1500, k_creature_watch_ticks = 4000;

// Quenhallo's arena through the hall's third gate, where the arena's script makes the colossus at
// the back and its creature bursts out of the floor under the hero.
class DemoQuenhallo : public DemoBosses {
protected:
    GoBoss3& colossus() { return *m_boss; }
    void enter_the_arena()
    {
        demo_road_be_the_hero_of(DEMO_BOSS3_ARENA_SCENE);
        ASSERT_NO_FATAL_FAILURE(walk_to_arena(DEMO_BOSS3_ARENA_SCENE));
        const DemoBossGate& quenhallos = demo_boss_gate(DEMO_BOSS3_ARENA_SCENE);
        EXPECT_NEAR(g_player->world._41, quenhallos.arrival[0], 0.5f);
        EXPECT_NEAR(g_player->world._43, quenhallos.arrival[2], 0.5f);
        m_boss = static_cast<GoBoss3*>(boss_first_live_of(k_boss3_class));
        for (int frame = 0; frame < 120 && !m_boss; ++frame)
            m_boss = static_cast<GoBoss3*>(boss_after_frame(k_boss3_class));
        ASSERT_NE(m_boss, nullptr) << "the arena's script makes the colossus";
        EXPECT_EQ(m_boss->status.max_hp, 2000.0f) << "from its status row";
        EXPECT_NEAR(m_boss->world._41, quenhallos.start[0], 1e-4f);
        EXPECT_NEAR(m_boss->world._43, quenhallos.start[2], 1e-4f);
    }
    // In the arena once the battle has begun, its creature cut down to half: the phase change's
    // timeline skipped to its end, the colossus wakes.
    void wake_the_colossus()
    {
        ASSERT_NO_FATAL_FAILURE(enter_the_arena());
        ASSERT_TRUE(run_unharmed_until([&] { return m_boss->control.mode == 0 && play_flag(GF_BATTLE) == 1; },
                                       DEMO_BOSS3_SCRIPTED_TICKS + 60));
        m_boss->status.hp = m_boss->status.max_hp / 2.0f;
        ASSERT_TRUE(run_unharmed_until([&] { return m_boss->state == BOSS3_STATE_PHASE; }, 10));
        m_boss->timer = 451.0f;
        ASSERT_TRUE(run_unharmed_until([&] { return m_boss->state > BOSS3_STATE_PHASE + 1; }, 10))
            << "it wakes";
    }

private:
    GoBoss3* m_boss = nullptr;
};

// In the first half the colossus waits frozen while its creature, burst out of the floor under the
// hero with a blow that knocks him down, jumps, stands, strikes and summons its guards. Cut to a few
// blows above half, the creature falls to the hero's sword: the phase change sends it fading into the
// floor, fells its guards and parks it far off, turns the camera to the colossus's fixed wide view,
// rings the colossus with its quake and wakes it.
TEST_F(DemoQuenhallo, TheCreatureFightsUntilItsBlowsTakeHalfAndThePhaseChangeWakesTheColossus)
{
    ASSERT_NO_FATAL_FAILURE(enter_the_arena());
    GoBoss3& boss = colossus();

    // The scripted jump: the creature rises under the hero, whom its landing knocks down.
    bool jumped = false, knocked = false, down = false;
    for (int frame = 0; boss.control.mode != 0 && frame < DEMO_BOSS3_SCRIPTED_TICKS + 60; ++frame) {
        run_frame(k_tick);
        ASSERT_EQ(boss_first_live_of(k_boss3_class), &boss);
        jumped = jumped || boss.state_second == k_creature_jump;
        knocked = knocked || hero().ai.words<PlayerControl>().hurt_timer > 0;
        down = down || hero().script.current_action == ACTOR_ACTION_DOWN;
        if (frame == 1) {
            EXPECT_LT(demo_flat_distance(creature_at(boss), actor_position(hero())), 2.5f)
                << "under the hero";
        }
    }
    ASSERT_EQ(boss.control.mode, 0) << "think mode after the scripted jump";
    EXPECT_TRUE(jumped);
    EXPECT_TRUE(knocked) << "the landing blow";
    EXPECT_TRUE(down) << "knocks the hero down";
    EXPECT_GE(creature_at(boss).y, -0.01f) << "on the floor";
    run_unharmed(2);
    EXPECT_EQ(play_flag(GF_BATTLE), 1);
    EXPECT_EQ(g_hud_gauges[HUD_GAUGE_ENEMY].owner, boss.object_id) << "its gauge shows";

    // The creature's first half: each of its moves comes of its own choices within a few cycles; one
    // not seen by then is made its next move once it has stood up.
    struct Move {
        const char* name;
        std::int32_t state;
    };
    constexpr Move k_moves[] = {{"jump", k_creature_jump},
                                {"stand", k_creature_stand},
                                {"strike", k_creature_strike_front},
                                {"summon", k_creature_summon}};
    std::set<std::string> seen;
    for (int frame = 0; frame < k_creature_watch_ticks && seen.size() < std::size(k_moves); ++frame) {
        const std::int32_t before = boss.state_second;
        run_unharmed();
        const std::pair<bool, const char*> shown[] = {
            {boss.state_second == k_creature_jump, "jump"},
            {boss.state_second == k_creature_stand, "stand"},
            {effect_shows(DEMO_EFFECT_SHOCK_AHEAD) || effect_shows(DEMO_EFFECT_SWEEP_BEHIND), "strike"},
            {count_of_cast(k_guard_cast) > 0, "summon"}};
        for (const auto& [shows, name] : shown)
            if (shows) seen.insert(name);
        if (frame < k_creature_own_choice_ticks || boss.state_second == before || before != k_creature_stand)
            continue;
        for (const Move& move : k_moves)
            if (!seen.count(move.name) && move.state != k_creature_jump && move.state != k_creature_stand) {
                boss.state_second = move.state;
                break;
            }
    }
    for (const Move& move : k_moves)
        EXPECT_TRUE(seen.count(move.name)) << move.name << " never seen";
    EXPECT_LT(boss.state, BOSS3_STATE_PHASE) << "the colossus waits";

    // Cut to a few blows above half, the creature falls to the sword swung at it on the floor.
    boss.status.hp = boss.status.max_hp / 2.0f + k_boss3_creature_margin;
    for (int swing = 0; swing < 200 && boss.state < BOSS3_STATE_PHASE; ++swing) {
        if (boss.second_on_floor == 0) {
            run_unharmed(4);
            continue;
        }
        actor_set_position(creature_at(boss) + D3DXVECTOR3(0.0f, 0.5f, -k_creature_sword_stand), hero(),
                           k_north);
        tap(DIK_Z);
    }
    ASSERT_EQ(boss.state, BOSS3_STATE_PHASE) << "the phase change after the creature's blows";
    EXPECT_EQ(boss.status.hp, boss.status.max_hp / 2.0f);
    EXPECT_EQ(boss.state_second, k_creature_exit) << "the creature leaves";
    const auto standing_guards = [] {
        const std::vector<GoActor*> actors = live_objects(g_pool_actor);
        return std::count_if(actors.begin(), actors.end(), [](const GoActor* actor) {
            return actor->cast == k_guard_cast && actor->status.hp >= 1.0f;
        });
    };
    EXPECT_GT(standing_guards(), 0) << "its guards about";

    // The phase change: the creature fades into the floor and is gone, its guards felled; the camera
    // turns to the colossus's fixed wide view, the quake rings it, the camera is released and the
    // colossus wakes.
    bool forced = false, rings = false;
    std::optional<CameraValues> wide;
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            forced = forced || g_region_camera.forced_index == DEMO_BOSS3_WIDE_REGION;
            if (g_region_camera.current == DEMO_BOSS3_WIDE_REGION && g_region_camera.t >= 1.0f)
                wide = g_region_camera.values;
            rings = rings || effect_shows(k_quake_ring);
            return boss.state > BOSS3_STATE_PHASE + 1;
        },
        600))
        << "the colossus wakes";
    EXPECT_TRUE(forced) << "the wide view of the colossus";
    ASSERT_TRUE(wide.has_value()) << "its blend ran its course";
    const auto apart = [](const D3DXVECTOR3& at, const MapVec& want) {
        const D3DXVECTOR3 off = at - D3DXVECTOR3(want[0], want[1], want[2]);
        return D3DXVec3Length(&off);
    };
    EXPECT_LT(apart(wide->eye, DEMO_BOSS3_WIDE_EYE), 1e-3f) << "its fixed eye";
    EXPECT_LT(apart(wide->target, DEMO_BOSS3_WIDE_TARGET), 1e-3f) << "and target";
    EXPECT_EQ(g_region_camera.forced_index, CAMERA_FORCE_RATE_ONLY) << "and released";
    EXPECT_TRUE(rings) << "the quake's rings";
    ASSERT_TRUE(run_unharmed_until([&] { return boss.state_second == k_creature_gone; }, 300));
    EXPECT_EQ(boss.alpha_second, 0.0f);
    run_unharmed(2);
    EXPECT_EQ(creature_at(boss).x, -20000.0f) << "parked far off";
    EXPECT_EQ(standing_guards(), 0) << "its guards felled";
}

// Woken, the colossus glides forward from the back of the arena dropping pods and turns to face the
// hero; the debug keys steer its choice only with their switch on.
TEST_F(DemoQuenhallo, TheWokenColossusGlidesFacesTheHeroAndHeedsTheDebugKeysOnlyWithTheirSwitch)
{
    ASSERT_NO_FATAL_FAILURE(wake_the_colossus());
    GoBoss3& boss = colossus();
    // Awake, it glides forward from the back of the arena, dropping pods from its vents, then turns
    // to face the hero.
    ASSERT_EQ(boss.state, k_colossus_glide);
    const float woke_z = boss.world._43;
    bool pods = false;
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            pods = pods || effect_shows(DEMO_EFFECT_STRIKING_POD);
            return boss.state != k_colossus_glide;
        },
        900))
        << "the glide ends";
    EXPECT_LT(boss.world._43, woke_z - 4.0f) << "forward from the back";
    EXPECT_TRUE(pods) << "dropping pods";
    ASSERT_EQ(boss.state, k_colossus_face);
    ASSERT_TRUE(run_unharmed_until([&] { return boss.state != k_colossus_face; }, 300));
    const float toward = boss3_heading_to(matrix_position(boss.world), actor_position(hero()));
    EXPECT_LT(std::fabs(math_angle_diff(toward, boss.yaw)), 0.15f) << "facing the hero";
    ASSERT_TRUE(run_unharmed_until([&] { return boss.state_second == k_creature_gone; }, 300));

    // The debug keys steer its choice only with their switch on: W held, every choice is the sweep.
    const auto host_w = [](bool down) {
        seam_host_key(g_hwnd, 'W', down);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
    };
    // The states it enters next while W is held, each after the one before has run its course.
    const auto entered_with_w_held = [&](std::uint8_t keys_on, int choices) {
        g_debug_boss_keys = keys_on;
        host_w(true);
        std::vector<std::int32_t> entered;
        for (int frame = 0; frame < 6000 && static_cast<int>(entered.size()) < choices; ++frame) {
            const std::int32_t before = boss.state;
            run_unharmed();
            if (boss.state != before) entered.push_back(boss.state);
        }
        host_w(false);
        g_debug_boss_keys = 0;
        return entered;
    };
    EXPECT_THAT(entered_with_w_held(0, 1), ::testing::ElementsAre(::testing::Ne(k_colossus_sweep)))
        << "the switch off";
    EXPECT_THAT(entered_with_w_held(1, 1), ::testing::ElementsAre(k_colossus_sweep)) << "the switch on";
}

// Below a quarter of its HP, with the hero kept close before it, each of the colossus's attacks
// comes: its own choices bring most within a few attacks; one that has not come by then is made its
// next choice (its wounds turn most fan walks into sweeps, so a fan could take thousands of ticks).
TEST_F(DemoQuenhallo, BelowAQuarterTheColossusShowsEachOfItsAttacks)
{
    ASSERT_NO_FATAL_FAILURE(wake_the_colossus());
    GoBoss3& boss = colossus();
    boss.status.hp = boss.status.max_hp / 4.0f - 1.0f;
    struct Attack {
        const char* name;
        std::int32_t state;
    };
    constexpr Attack k_attacks[] = {{"fan shots", k_colossus_fan},     {"sweep shots", k_colossus_sweep},
                                    {"orbs", k_colossus_orbs},         {"orb bursts", k_colossus_orbs},
                                    {"charge glow", k_colossus_reach}, {"charge blow", k_colossus_reach},
                                    {"storm rocks", k_colossus_storm}, {"rock dust", k_colossus_storm}};
    const auto is_attack = [&](std::int32_t state) {
        return std::ranges::any_of(k_attacks, [&](const Attack& attack) { return attack.state == state; });
    };
    std::set<std::string> seen;
    for (int frame = 0; frame < k_colossus_attack_ticks && seen.size() < std::size(k_attacks); ++frame) {
        if (frame % 30 == 0) {
            const D3DXVECTOR3 ahead(-std::sin(boss.yaw), 0.0f, -std::cos(boss.yaw));
            actor_set_position(matrix_position(boss.world) + ahead * 3.5f + D3DXVECTOR3(0.0f, 0.5f, 0.0f),
                               hero(), k_north);
        }
        const std::int32_t before = boss.state;
        run_unharmed();
        const bool bolts = effect_shows(DEMO_EFFECT_VIOLET_BOLT);
        const std::pair<bool, const char*> shown[] = {
            {bolts && boss.state != k_colossus_sweep, "fan shots"},
            {bolts && boss.state == k_colossus_sweep, "sweep shots"},
            {effect_shows(DEMO_EFFECT_HOMING_ORB), "orbs"},
            {effect_shows(DEMO_EFFECT_BURST_BOLT), "orb bursts"},
            {effect_shows(DEMO_EFFECT_CHARGE_GLOW), "charge glow"},
            {boss.body.state == k_colossus_charge && hero().ai.words<PlayerControl>().hurt_timer > 0,
             "charge blow"},
            {effect_shows(DEMO_EFFECT_STORM_ROCK), "storm rocks"},
            {effect_shows(DEMO_EFFECT_ROCK_DUST), "rock dust"}};
        for (const auto& [shows, name] : shown)
            if (shows) seen.insert(name);
        if (frame < k_colossus_own_choice_ticks || boss.state == before || !is_attack(boss.state)) continue;
        for (const Attack& attack : k_attacks)
            if (!seen.count(attack.name)) {
                boss.state = attack.state;
                break;
            }
    }
    for (const Attack& attack : k_attacks)
        EXPECT_TRUE(seen.count(attack.name)) << attack.name << " never seen";
}

// Struck at its opened shins the colossus falls: its defeat range, sparks and fade, its story, the
// statue set where it fell and sunk, and the hero sent back. Won, the arena sends the hero back at
// once.
TEST_F(DemoQuenhallo, StruckAtItsShinsTheColossusFallsAndTheArenaIsWonOnce)
{
    ASSERT_NO_FATAL_FAILURE(wake_the_colossus());
    GoBoss3& boss = colossus();
    // Cut to a few blows, it falls to the sword struck at its shins from before it.
    boss.status.hp = k_boss3_hp_left;
    for (int swing = 0; swing < 40 && boss.status.hp >= 1.0f; ++swing) {
        const D3DXVECTOR3 feet = matrix_position(boss.world);
        actor_set_position(feet + D3DXVECTOR3(1.2f, 0.5f, -1.9f), hero(), k_north);
        tap(DIK_Z);
    }
    ASSERT_LT(boss.status.hp, 1.0f) << "struck down by the sword";

    // The defeat: its range, the sparks and the fade, the story, the statue set where it fell in its
    // flash and sunk, the road back.
    bool sparks = false;
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            sparks = sparks || effect_shows(DEMO_EFFECT_DEFEAT_SPARK);
            return play_flag(demo_boss_gate(DEMO_BOSS3_ARENA_SCENE).story_flag) != 0;
        },
        600))
        << "its defeat writes its story";
    EXPECT_EQ(boss.body.state, k_colossus_defeat) << "its defeat range";
    EXPECT_TRUE(sparks) << "its sparks";
    EXPECT_LT(boss.alpha, 1.0f) << "fading";
    EXPECT_EQ(g_play_state.topics[k_boss3_topic].known, 1);
    EXPECT_EQ(boss.state, BOSS3_STATE_DEFEAT);
    const D3DXVECTOR3 fell = matrix_position(boss.world);
    const GoMesh* statue = scene_find_mesh(DEMO_BOSS3_STATUE);
    ASSERT_NE(statue, nullptr);
    bool flash = false;
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            flash = flash || effect_shows(DEMO_EFFECT_BOSS3_STATUE_FLASH);
            return std::fabs(statue->world._41 - fell.x) < 1e-3f &&
                   std::fabs(statue->world._43 - fell.z) < 1e-3f;
        },
        60))
        << "the statue set where it fell";
    const float placed = statue->world._42;
    EXPECT_NEAR(placed, fell.y + k_statue_lift, 0.1f) << "above where it fell, and sinking";
    float lowest = placed;
    for (int frame = 0; frame < DEMO_BOSS3_SINK_TICKS - 20; ++frame) {
        run_unharmed();
        flash = flash || effect_shows(DEMO_EFFECT_BOSS3_STATUE_FLASH);
        lowest = std::min(lowest, statue->world._42);
    }
    EXPECT_TRUE(flash) << "in its flash";
    EXPECT_LT(lowest, placed - 1.0f) << "and sinks";
    EXPECT_EQ(boss.alpha, 0.0f) << "faded out";
    EXPECT_NE(g_hud_gauges[HUD_GAUGE_ENEMY].owner, boss.object_id) << "its gauge released";
    ASSERT_TRUE(run_until_scene(DEMO_BOSS_HALL_SCENE, DEMO_BOSS3_SINK_TICKS + 300)) << "back to the hall";
    EXPECT_EQ(play_flag(GF_BATTLE), 0);
    ASSERT_NO_FATAL_FAILURE(expect_back_in_the_hall());

    ASSERT_NO_FATAL_FAILURE(expect_sent_back_from_a_won_arena(DEMO_BOSS3_ARENA_SCENE, k_boss3_class));
}

} // namespace
