#include "core/maths.h"
#include "doubles/boss4_bench.h"
#include "game/g_fade.h"
#include "game/g_game_flags.h"
#include "game/g_play_status.h"
#include "game/g_region.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/boss/go_boss4_local.h"
#include "object/obj_manager.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;

std::size_t count(const std::vector<std::int32_t>& sounds, std::int32_t id)
{
    return static_cast<std::size_t>(std::count(sounds.begin(), sounds.end(), id));
}

class GoBoss4GrabTest : public GoBoss4Test {
protected:
    void SetUp() override
    {
        GoBoss4Test::SetUp();
        if (HasFatalFailure()) return;
        m_made_regions = !g_region_cameras.at(1);
        if (m_made_regions) region_cameras_alloc();
    }
    void TearDown() override
    {
        if (m_made_regions) region_cameras_free();
        GoBoss4Test::TearDown();
    }
    bool m_made_regions = false;
    // The beast in its second phase, where the grab belongs.
    GoBoss4& fighting()
    {
        GoBoss4& boss = make();
        run(1);
        boss.status.hp = 0.5f * boss.status.max_hp;
        return boss;
    }
    // The hero's position at the point: the posed feet lie below it by the foot height.
    void hero_at(const D3DXVECTOR3& at)
    {
        hero_pose({.position = at});
        run_fraction(0.01f);
        const D3DXVECTOR3 lift = hero_position() - at;
        hero_pose({.position = at - lift});
        run_fraction(0.01f);
        hero().invulnerability_ticks = 0;
        hero().script.switches[ANI_SWITCH_NO_HIT] = 0;
    }
    // Where the palm catches: its node and the swing's side.
    static D3DXVECTOR3 hand(const GoBoss4& boss)
    {
        const float side = boss.grab_count % 2 != 0 ? 1.0f : -1.0f;
        return matrix_position(model_find_node(*boss.models[0], "f_0037")->pose.world) +
               D3DXVECTOR3(side, 0.5f, 0.0f);
    }
    static D3DXVECTOR3 hero_position() { return matrix_position(g_player->world); }
    // Where a hero placed at the point stands: its position lies the foot height above it.
    static D3DXVECTOR3 placed(const D3DXVECTOR3& at)
    {
        return at + D3DXVECTOR3(0.0f, g_player->foot_offset, 0.0f);
    }
};

// The swing sweeps the palm along the floor from one side of the beast to the other, through its
// place at the swing's middle, where a hero it follows is caught.
TEST_F(GoBoss4GrabTest, TheSwingSweepsThePalmThroughTheBeastsPlace)
{
    GoBoss4& boss = fighting();
    boss.StartState(BOSS4_STATE_GRAB);
    const auto palm_at = [&](float frame) {
        model_anim_set_time(boss.body.instance, frame);
        pose(boss);
        return matrix_position(model_find_node(*boss.models[0], "f_0037")->pose.world) -
               matrix_position(boss.world);
    };
    const D3DXVECTOR3 first = palm_at(786.0f), middle = palm_at(808.0f), last = palm_at(830.0f);
    EXPECT_LT(std::hypot(middle.x, middle.z), 0.3f);
    EXPECT_NEAR(middle.y, 0.2f, 1e-3f) << "along the floor";
    EXPECT_LT(first.x * last.x, 0.0f) << "from one side to the other";
}

// In the swing the body follows the hero; a hero within the reach of the palm (squared 2.5) with HP
// is caught: held in the hand, its jumps cut, the camera fixed, the screen whitening, 163.
TEST_F(GoBoss4GrabTest, TheSwingCatchesAHeroWithinThePalmsReach)
{
    struct Case {
        float reach_sq;
        float hero_hp;
        bool caught;
    };
    for (const Case c : {Case{2.49f, 100.0f, true}, Case{2.51f, 100.0f, false}, Case{2.49f, 0.0f, false}}) {
        SCOPED_TRACE(std::to_string(c.reach_sq) + " " + std::to_string(c.hero_hp));
        GoBoss4& boss = fighting();
        const D3DXVECTOR3 h = hand(boss);
        hero_at(h + D3DXVECTOR3(0.0f, 0.0f, std::sqrt(c.reach_sq)));
        g_play_state.status.hp = c.hero_hp;
        PlayerControl& control = player_control_state(*g_player);
        control.double_jump = 1;
        control.take_off_countdown = 3;
        g_fade.value = 0.25f;
        boss.StartState(BOSS4_STATE_GRAB);
        take_sounds();
        hook(hooks().after_motion, boss);
        EXPECT_EQ(matrix_position(boss.world).x, h.x) << "the body follows the hero";
        EXPECT_EQ(matrix_position(boss.world).z, h.z + std::sqrt(c.reach_sq));
        EXPECT_EQ(boss.grab_phase, c.caught ? 1 : 0);
        EXPECT_EQ(count(take_sounds(), 163), c.caught ? 1u : 0u);
        if (c.caught) {
            EXPECT_EQ(control.double_jump, 0);
            EXPECT_EQ(control.take_off_countdown, 0);
            EXPECT_EQ(action(*g_player), 0);
            EXPECT_EQ(hero_position(), placed(h)) << "held in the hand";
            EXPECT_EQ(g_player->last_safe_position, placed(h));
            EXPECT_EQ(region_seen(1).target_mode, CAMERA_POINT_FIXED);
            EXPECT_EQ(g_fade.value, 0.25f);
            EXPECT_EQ(g_fade.target, 1.0f);
            EXPECT_EQ(g_fade.rate, 0.03f);
            EXPECT_EQ(g_fade.color, FADE_WHITE);
        }
        g_play_state.status.hp = 100.0f;
        remove_boss(boss);
    }
}

// The swing's end with the hero held: the carry far above the arena, MP up by half, the camera
// following up the shaft, the screen clearing from white; a step later the hero hangs at the top.
TEST_F(GoBoss4GrabTest, TheCarryLiftsTheHeroAboveTheArena)
{
    GoBoss4& boss = fighting();
    g_play_state.status.max_mp = 3000.0f;
    g_play_state.status.mp = 2000.0f;
    g_play_state.magic_charge = 5.0f;
    g_play_state.charge_level = 2;
    boss.grab_phase = 1;
    ended(boss, 23);
    think(boss);
    EXPECT_EQ(matrix_position(boss.world), D3DXVECTOR3(35.0f, 490.0f, 35.0f));
    EXPECT_FLOAT_EQ(boss.yaw, 1.4137167f);
    EXPECT_EQ(boss.body.state, BOSS4_STATE_GRAB);
    EXPECT_EQ(boss.grab_phase, 2);
    EXPECT_EQ(boss.grab_count, 1);
    EXPECT_EQ(hero_position(), placed({35.0f, 500.0f, 34.0f}));
    EXPECT_EQ(g_play_state.status.mp, 3000.0f) << "capped";
    EXPECT_EQ(g_play_state.magic_charge, 0.0f);
    EXPECT_EQ(g_play_state.charge_level, 0);
    EXPECT_EQ(region_seen(1).target_mode, CAMERA_POINT_FOLLOW);
    EXPECT_EQ(region_seen(1).offset_y, -6.9f);
    EXPECT_EQ(region_seen(1).eye_distance, 22.0f);
    EXPECT_EQ(region_seen(1).clamp_top, 700.0f);
    EXPECT_EQ(g_fade.value, 1.0f);
    EXPECT_EQ(g_fade.target, 0.0f);
    EXPECT_EQ(g_fade.rate, 0.006f);
    hook(hooks().after_motion, boss, 1.0f, false);
    EXPECT_EQ(boss.grab_phase, 3);
    EXPECT_EQ(hero_position(), placed({35.0f, 500.0f, 35.0f}));
    ended(boss, 23);
    think(boss);
    EXPECT_EQ(boss.body.state, BOSS4_STATE_WAIT) << "home to wait";
    EXPECT_EQ(matrix_position(boss.world), D3DXVECTOR3(35.0f, 10.0f, 34.0f));
}

// Without a catch the beast swings again, turned the other way, two, four or six times by the
// difficulty, then recovers.
TEST_F(GoBoss4GrabTest, MissedSwingsRepeatByTheDifficulty)
{
    GoBoss4& boss = fighting();
    hero_at({35.0f, 10.0f, 12.0f});
    for (const std::int32_t difficulty : {0, 1, 2}) {
        SCOPED_TRACE(difficulty);
        boss.difficulty = difficulty;
        boss4_start_grab(boss);
        int swings = 1;
        while (boss.body.state == BOSS4_STATE_GRAB && swings < 10) {
            ended(boss, 23);
            think(boss);
            if (boss.body.state == BOSS4_STATE_GRAB) {
                ++swings;
                EXPECT_FLOAT_EQ(boss.yaw, boss.grab_count % 2 != 0 ? 2.7488937f : k_pi / 8.0f);
            }
        }
        EXPECT_EQ(swings, 2 * difficulty + 2);
        EXPECT_EQ(boss.body.state, BOSS4_STATE_RECOVERY);
    }
}

// The waits at the top: a hero below 100 is lifted back; past 100 boss ticks a hero between 250
// and 200 starts the fade to white, and from then a hero below 150 is brought back to the arena.
TEST_F(GoBoss4GrabTest, TheWaitEndsBringTheFallingHeroBack)
{
    GoBoss4& boss = fighting();
    struct Case {
        std::int32_t phase;
        std::uint32_t waited;
        float hero_y;
        std::int32_t phase_after;
        std::int32_t state;
        float hero_y_after;
    };
    const Case cases[] = {
        {3, 50, 90.0f, 3, BOSS4_STATE_WAIT, 500.0f},      {3, 100, 220.0f, 3, BOSS4_STATE_WAIT, 220.0f},
        {3, 101, 220.0f, 4, BOSS4_STATE_WAIT, 220.0f},    {3, 101, 260.0f, 3, BOSS4_STATE_WAIT, 260.0f},
        {4, 101, 149.0f, 0, BOSS4_STATE_RECOVERY, 30.0f}, {4, 101, 60.0f, 0, BOSS4_STATE_RECOVERY, 30.0f},
        {4, 100, 149.0f, 4, BOSS4_STATE_WAIT, 149.0f},    {4, 101, 151.0f, 4, BOSS4_STATE_WAIT, 151.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.phase) + " " + std::to_string(c.waited) + " " +
                     std::to_string(c.hero_y));
        boss.grab_phase = 0;
        hero_at({35.0f, c.hero_y, 28.0f});
        boss.grab_phase = c.phase;
        boss.grab_tick = 7;
        boss.boss_tick = 7 + c.waited;
        g_fade = {};
        ended(boss, 19);
        think(boss);
        EXPECT_EQ(boss.grab_phase, c.phase_after);
        EXPECT_EQ(boss.body.state, c.state);
        const bool moved = c.hero_y_after != c.hero_y;
        EXPECT_EQ(hero_position().y, c.hero_y_after + (moved ? g_player->foot_offset : 0.0f));
        if (c.phase_after == 4 && c.phase == 3) {
            EXPECT_EQ(g_fade.rate, 0.01f);
        }
        if (c.state == BOSS4_STATE_RECOVERY) {
            EXPECT_EQ(hero_position(), placed({35.0f, 30.0f, 20.0f}));
            EXPECT_EQ(g_fade.value, 1.0f);
            EXPECT_EQ(g_fade.target, 0.0f);
            EXPECT_EQ(g_fade.rate, 0.005f);
            EXPECT_EQ(region_seen(1).offset_y, 1.5f);
            EXPECT_EQ(region_seen(1).eye_distance, 18.0f);
            EXPECT_EQ(matrix_position(boss.world), D3DXVECTOR3(35.0f, 10.0f, 34.0f));
        }
    }
}

// The fall: one level a call below the hero, grey slabs at levels 0, 1, 7, 8 and 9 and red ones
// recorded (at most 12); a red slab strikes a hero crossing its top on its side, once; the hero
// is kept in the shaft.
TEST_F(GoBoss4GrabTest, TheFallPassesPlatformsThatStrikeOnTheirSide)
{
    GoBoss4& boss = fighting();
    boss.StartState(BOSS4_STATE_WAIT);
    hero_at({50.0f, 480.0f, 35.0f});
    boss.grab_phase = 3;
    think(boss);
    EXPECT_EQ(boss.fall_level, 1);
    EXPECT_EQ(hero_position().x, 42.0f);
    EXPECT_EQ(hero_position().z, 28.0f);
    EXPECT_EQ(g_player->last_safe_position.x, 42.0f);
    EXPECT_EQ(g_player->last_safe_position.z, 28.0f);
    EXPECT_EQ(effects_of(283).size(), 1u);
    think(boss);
    think(boss);
    EXPECT_EQ(boss.fall_level, 3) << "one level a call, as the hero stands below it";
    EXPECT_EQ(effects_of(284).size(), 1u);
    ASSERT_EQ(boss.platform_count, 1);
    EXPECT_EQ(boss.platforms[0].level, 2);
    EXPECT_EQ(boss.platforms[0].top, 430.0f);

    // The hero crossing the level-2 slab's top: struck only on its side.
    const std::int32_t side = boss.platforms[0].side;
    const float wrong_x = side % 2 == 0 ? 41.0f : 29.0f;
    const float right_x = side % 2 == 0 ? 29.0f : 41.0f;
    boss.grab_phase = 0; // no fall steps while the hero is placed
    hero_at({wrong_x, 428.0f, 28.0f});
    boss.grab_phase = 3;
    const float hp = hero_hp();
    take_sounds();
    boss.fall_level = 20;
    think(boss);
    EXPECT_EQ(hero_hp(), hp);
    boss.grab_phase = 0;
    hero_at({right_x, 428.0f, 28.0f});
    boss.grab_phase = 3;
    GoEffect* slab = boss.platforms[0].effect.get();
    ASSERT_NE(slab, nullptr);
    think(boss);
    EXPECT_LT(hero_hp(), hp);
    EXPECT_EQ(count(take_sounds(), 164), 1u);
    EXPECT_EQ(effects_of(285).size(), 1u);
    EXPECT_EQ(slab->stop_request, 1);
    EXPECT_EQ(slab->world._42, 1000.0f);
    EXPECT_EQ(boss.platforms[0].effect.get(), nullptr);

    // Past twelve records a red slab starts unrecorded.
    boss.platform_count = 12;
    boss.grab_phase = 0;
    hero_at({35.0f, 10.0f, 28.0f});
    boss.grab_phase = 3;
    boss.fall_level = 5;
    think(boss);
    EXPECT_EQ(boss.platform_count, 12);
    EXPECT_EQ(boss.fall_level, 6);
}

} // namespace
