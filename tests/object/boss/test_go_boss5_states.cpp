#include "core/maths.h"
#include "doubles/boss5_bench.h"
#include "game/g_fade.h"
#include "game/g_game_flags.h"
#include "game/g_hud.h"
#include "object/actor/go_actor.h"
#include "object/boss/go_boss5_local.h"

#include <algorithm>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;

class GoBoss5StatesTest : public GoBoss5Test {
protected:
    void SetUp() override
    {
        GoBoss5Test::SetUp();
        for (std::int32_t effect : {82, 233, 237, 238, 271, 272, 273})
            lasting_effect(effect);
    }
    // The state's range at the frame with the stage, its events run once.
    static void at_frame(GoBoss5& boss, std::int32_t state, float frame, std::uint32_t stage)
    {
        if (boss.body.state != state) boss5_start(boss, state, false);
        model_anim_set_time(boss.body.instance, frame);
        model_instance_update(boss.body.instance, boss.world, boss.rotation);
        boss.stage = stage;
        boss5_state_events(boss);
    }
};

} // namespace

// Each state's events fire at their frame for their stage, which moves on; another stage fires
// nothing.
TEST_F(GoBoss5StatesTest, EachStatesEventsFireAtTheirFrameOncePerPass)
{
    const struct {
        const char* name;
        std::int32_t state, frame;
        std::uint32_t stage;
        std::vector<std::int32_t> sounds;
        std::int32_t effect;
        std::size_t effects;
        float flash;
        std::uint32_t stage_after;
    } cases[] = {
        {"roar flash", 7, 113, 0, {}, -1, 0, 0.5f, 1},
        {"roar", 7, 115, 1, {186}, 276, 1, 0.0f, 2},
        {"roar, wrong stage", 7, 115, 2, {}, 276, 0, 0.0f, 2},
        {"wind-up", 10, 185, 0, {190}, 231, 1, 0.0f, 1},
        {"sky call", 11, 243, 0, {}, 233, 2, 0.0f, 1},
        {"sky call's cry", 11, 259, 1, {172}, -1, 0, 0.0f, 2},
        {"charge start", 12, 283, 0, {177}, -1, 0, 0.0f, 1},
        {"the run's start", 12, 310, 1, {171}, 238, 1, 0.0f, 2},
        {"leap trail", 13, 336, 0, {}, 237, 1, 0.0f, 1},
        {"stagger flash", 14, 382, 0, {}, -1, 0, 0.3f, 1},
        {"stagger burst", 14, 383, 1, {}, 271, 1, 0.0f, 2},
        {"stagger, wrong frame", 14, 384, 2, {}, 271, 0, 0.0f, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoBoss5& boss = make();
        boss.phase = BOSS5_PHASE_FIRST;
        boss.next_state = 21;
        boss.state_tick = 1;
        g_play_state.flash_strength = 0.0f;
        take_sounds();
        at_frame(boss, c.state, static_cast<float>(c.frame), c.stage);
        EXPECT_EQ(take_sounds(), c.sounds);
        if (c.effect >= 0) {
            EXPECT_EQ(effects_of(c.effect).size(), c.effects);
        }
        EXPECT_EQ(g_play_state.flash_strength, c.flash);
        EXPECT_EQ(boss.stage, c.stage_after);
        next_case(boss);
    }
}

// The roar in phase 1 brings the legs back and shoves the hero off; the run's start aims past the
// hero and freezes the range; the wind-up's arc rides the spine's root.
TEST_F(GoBoss5StatesTest, TheRoarTheRunAndTheArcSetWhatTheyHoldOn)
{
    GoBoss5& boss = make();
    boss.phase = BOSS5_PHASE_FIRST;
    boss.legs_active = 0;
    object(boss, BOSS5_LEG_0).world._42 = -1000.0f;
    hero_to({0.0f, 0.0f, -10.0f});
    at_frame(boss, 7, 115.0f, 1);
    EXPECT_EQ(boss.legs_active, 1);
    EXPECT_EQ(object(boss, BOSS5_LEG_0).world._42, 0.0f);
    EXPECT_EQ(boss.tick, 1u);
    EXPECT_EQ(boss.push, D3DXVECTOR3(0.0f, 0.0f, -0.9f));
    EXPECT_NE(boss5_effect(boss, BOSS5_GROUND, 276), nullptr);

    at_frame(boss, 12, 310.0f, 1);
    EXPECT_EQ(boss.anim_frozen, 1);
    EXPECT_EQ(boss.speed_factor, 0.0f);
    EXPECT_EQ(boss.control.move_stop_radius, 0.1f);
    EXPECT_EQ(D3DXVECTOR3(boss.control.move_target), D3DXVECTOR3(0.0f, 0.0f, -20.0f));

    at_frame(boss, 10, 185.0f, 0);
    GoEffect* arc = boss5_effect(boss, BOSS5_SWEEP, 231);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->parent_matrix, model_find_node_matrix(*boss.models[0], "f_0000"));
}

// In phase 2 the roar grows the vortex under the arena up to 7, then leads into the fade-in.
TEST_F(GoBoss5StatesTest, TheSecondRoarGrowsTheVortexThenFadesIn)
{
    GoBoss5& boss = make();
    boss.phase = BOSS5_PHASE_SECOND;
    at_frame(boss, 7, 115.0f, 1);
    GoEffect* vortex = boss5_effect(boss, BOSS5_VORTEX, 282);
    ASSERT_NE(vortex, nullptr);
    EXPECT_FLOAT_EQ(boss.effect_scale, 1.09f);
    EXPECT_EQ(matrix_position(vortex->world), D3DXVECTOR3(0.0f, -15.0f, 0.0f));
    boss.effect_scale = 6.95f;
    at_frame(boss, 7, 131.0f, 2);
    EXPECT_EQ(boss.body.state, 9);
    EXPECT_EQ(boss.pattern, 6);
}

// The slams: at F the alpha and the jump to F + 10; at F + 15 the blow, the hero's action 11 and
// facing, the white flash; at F + 25 the end values and the next slam queued. The last one hands
// the hold over to pattern 19.
TEST_F(GoBoss5StatesTest, TheSlamsStrikeTheHeldHeroAndChainToTheLast)
{
    GoBoss5& boss = make({0.0f, 1000.0f, 0.0f});
    hero_to({0.0f, 1000.0f, 0.0f});
    at_frame(boss, 15, 434.0f, 0);
    EXPECT_EQ(boss.body.instance.time, 444.0f);
    EXPECT_EQ(boss.alpha, 1.0f);
    EXPECT_EQ(boss.control.alpha_target, 0.9f);
    take_sounds();
    at_frame(boss, 15, 449.0f, 1);
    EXPECT_EQ(take_sounds(), (std::vector<std::int32_t>{178}));
    EXPECT_EQ(effects_of(82).size(), 1u);
    EXPECT_EQ(action(*g_player), 11);
    EXPECT_FLOAT_EQ(g_player->facing, k_pi / 2.0f);
    EXPECT_EQ(shake().ticks, 20);
    EXPECT_EQ(g_fade.value, 1.0f);
    EXPECT_EQ(g_fade.target, 0.0f);
    at_frame(boss, 15, 459.0f, 2);
    EXPECT_EQ(boss.stage, 0u);
    EXPECT_EQ(boss.alpha, 0.0f);
    EXPECT_EQ(boss.next_state, 16);
    boss.body.instance.state |= MODEL_STATE_ENDED;
    hook(hooks().think, boss);
    EXPECT_EQ(boss.body.state, 16);

    at_frame(boss, 19, 573.0f, 1);
    EXPECT_EQ(take_sounds(), (std::vector<std::int32_t>{178, 192}));
    EXPECT_EQ(g_fade.target, 1.0f);
    at_frame(boss, 19, 583.0f, 2);
    EXPECT_EQ(boss.stage, 3u);
    EXPECT_EQ(boss.anim_frozen, 1);
    EXPECT_EQ(boss.alpha, 1.0f);
    EXPECT_EQ(boss.pattern, 19);
    EXPECT_EQ(boss.next_pattern, 19);
    EXPECT_EQ(boss.wait_loops, 10u);
}

// A script playing range 15 gets the slam at frame 449 with nobody held.
TEST_F(GoBoss5StatesTest, AScriptsSlamStrikesWithNobodyHeld)
{
    GoBoss5& boss = make();
    boss.control.mode = 1;
    at_frame(boss, 15, 449.0f, 1);
    EXPECT_EQ(effects_of(82).size(), 1u);
    EXPECT_EQ(action(*g_player), 11);
}

// A script's range 14 freezes at 433, then on the 279th tick collapses into range 21.
TEST_F(GoBoss5StatesTest, AScriptsDefeatFreezesThenCollapses)
{
    GoBoss5& boss = make();
    boss.next_state = BOSS5_NONE;
    at_frame(boss, 14, 433.0f, 3);
    EXPECT_EQ(boss.anim_frozen, 1);
    boss.state_tick = 279;
    at_frame(boss, 14, 433.0f, 4);
    EXPECT_EQ(boss.body.state, 21);
    EXPECT_EQ(boss.anim_frozen, 0);
    EXPECT_EQ(boss.stage, 5u);
    EXPECT_EQ(boss.body.instance.time, 591.0f) << "advanced by one tick";
}

// The collapse raises its pillars every 30 ticks, taller with time, and pulls the hero in.
TEST_F(GoBoss5StatesTest, TheCollapseRaisesPillarsAndPullsTheHero)
{
    GoBoss5& boss = make();
    boss.next_state = 22;
    hero_to({0.0f, 0.0f, -10.0f});
    boss.state_tick = 30;
    at_frame(boss, 21, 600.0f, 0);
    const std::vector<GoEffect*> pillars = effects_of(272);
    ASSERT_EQ(pillars.size(), 1u);
    EXPECT_FLOAT_EQ(pillars[0]->world._22, 0.6f);
    EXPECT_EQ(shake().ticks, 20);
    EXPECT_EQ(g_play_state.flash_strength, 0.3f);
    EXPECT_NEAR(g_player->push_velocity.z, 0.024f, 1e-6f) << "toward the boss";
    at_frame(boss, 21, 670.0f, 0);
    EXPECT_EQ(boss.next_state, 22);
    EXPECT_EQ(boss.next_pattern, 6);
}

// The last range: the burst, the white fade, the wall pieces bursting at the boss, the ring, then
// the rewards and the story's flag and topic once.
TEST_F(GoBoss5StatesTest, TheLastRangeEndsTheStoryOnce)
{
    GoBoss5& boss = make({4.0f, 0.0f, 2.0f});
    hero_to({4.0f, 0.0f, -30.0f});
    boss5_start(boss, 22, false);
    hud_gauge_set(boss.object_id, HUD_GAUGE_ENEMY, boss.status.hp, boss.status.max_hp);
    for (std::uint32_t t = 0; t <= 150; ++t) {
        boss.state_tick = t;
        boss5_state_events(boss);
        if (t == 20) {
            EXPECT_EQ(effects_of(273).size(), 1u);
        }
        if (t == 50) {
            EXPECT_EQ(g_fade.target, 1.0f);
        }
        if (t == 70) {
            EXPECT_EQ(boss.alpha, 0.0f);
            for (const std::size_t slot : {BOSS5_WALL_1, BOSS5_WALL_2}) {
                const GoMesh& wall = object(boss, slot);
                EXPECT_EQ(matrix_position(wall.world), D3DXVECTOR3(4.0f, 0.0f, 2.0f));
                EXPECT_EQ(wall.anim_instance.range, 1u);
                EXPECT_EQ(wall.alpha, 1.0f);
                EXPECT_EQ(wall.alpha_target, 0.0f);
            }
        }
        if (t == 119) {
            EXPECT_EQ(gauge().owner, boss.object_id);
        }
        if (t == 120) {
            EXPECT_EQ(gauge().owner, 0u);
        }
    }
    EXPECT_EQ(boss.next_state, 22);
    EXPECT_EQ(play_flag(GF_BOSS5_DEFEATED), 1);
    EXPECT_EQ(g_play_state.topics[11].known, 1);
    EXPECT_EQ(boss.defeat_done, 1);
    play_flag(GF_BOSS5_DEFEATED) = 0;
    boss5_state_events(boss);
    EXPECT_EQ(play_flag(GF_BOSS5_DEFEATED), 0) << "written once";
}

// A hero struck down by the ring turns the fade back and gets neither rewards nor the flag; a time
// attack only ends its battle.
TEST_F(GoBoss5StatesTest, TheRingsVictimGetsNothingAndATimeAttackOnlyEndsTheBattle)
{
    GoBoss5& boss = make();
    boss5_start(boss, 22, false);
    hero_to({0.0f, 0.0f, -2.0f});
    g_play_state.status.hp = g_player->status.hp = 10.0f;
    g_fade.target = 1.0f;
    boss.state_tick = 60;
    boss5_state_events(boss);
    EXPECT_LT(hero_hp(), 1.0f);
    EXPECT_EQ(g_fade.target, 0.0f);
    boss.state_tick = 150;
    boss5_state_events(boss);
    EXPECT_EQ(play_flag(GF_BOSS5_DEFEATED), 0);

    g_play_state.status.hp = g_player->status.hp = 100.0f;
    play_flag(GF_TIME_ATTACK) = 1;
    play_flag(GF_BATTLE) = 1;
    boss5_state_events(boss);
    EXPECT_EQ(play_flag(GF_BATTLE), 0);
    EXPECT_EQ(play_flag(GF_BOSS5_DEFEATED), 0);
}

// The stagger's beat: sound 193 while its frame is below 417, whenever its tick is 5 past a
// multiple of 40.
TEST_F(GoBoss5StatesTest, TheStaggerBeatsEvery40TicksUntilFrame417)
{
    const struct {
        std::uint32_t tick;
        float frame;
        bool beats;
    } cases[] = {
        {5, 380.0f, true}, {45, 400.0f, true}, {6, 380.0f, false}, {44, 400.0f, false}, {85, 417.0f, false}};
    GoBoss5& boss = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.tick) + " at " + std::to_string(c.frame));
        boss.state_tick = c.tick;
        take_sounds();
        at_frame(boss, 14, c.frame, 5);
        const std::vector<std::int32_t> sounds = take_sounds();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 193), c.beats ? 1 : 0);
    }
}
