// The bosses on the road: each arena entered through its gate of the boss hall as a player enters
// it, its boss drawn in its own colours and the hero's first blow at it lowering its gauge, and
// Tormol's open arena showing its ground, abutments and bridge in front of its sky.
#include "game/g_game_flags.h"
#include "game/g_gameover.h"
#include "game/g_hud.h"
#include "game/g_play_state.h"
#include "lib/demo_bosses.h"
#include "object/boss/boss_local.h"
#include "object/boss/go_boss.h"
#include "object/xx/go_xx.h"
#include "platform/dinput.h"

#include "demo_bosses_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// A boss arena of the road: its scene and its boss's class; the boss's main colour, whose strongest
// channel (0 blue, 1 green, 2 red) its drawn pixels keep.
struct RoadBoss {
    int scene;
    std::uint8_t class_code;
    int strongest_channel;
};
constexpr int k_blue = 0, k_green = 1, k_red = 2;
constexpr RoadBoss k_brisanne{DEMO_BOSS1_ARENA_SCENE, 2, k_red};   // bronze
constexpr RoadBoss k_tormol{DEMO_BOSS2_ARENA_SCENE, 3, k_green};   // grey-green
constexpr RoadBoss k_quenhallo{DEMO_BOSS3_ARENA_SCENE, 4, k_blue}; // violet-grey stone
constexpr RoadBoss k_ormundy{DEMO_BOSS4_ARENA_SCENE, 5, k_blue};   // violet
constexpr RoadBoss k_vestrel{DEMO_BOSS5_ARENA_SCENE, 6, k_blue};   // grey-violet
constexpr RoadBoss k_morthane{DEMO_BOSS7_ARENA_SCENE, 7, k_blue};  // dark iron
constexpr float k_boss_stand = 10.0f;      // the hero's distance south of the boss it looks at
constexpr int k_view_frames = 30;          // for the camera to come round behind the hero
constexpr int k_least_boss_pixels = 6;     // of the patch's 225
constexpr int k_least_chroma = 6;          // a plain white or grey figure has none
constexpr float k_sword_stand = 1.3f;      // south of what the blow is aimed at
constexpr float k_core_sword_line = 11.3f; // the giant holds the hero south of this line
constexpr int k_sky_seen_pixels = 12;      // of the patch's 225: the hero's own motion at most

// The boss's body centre, where its model is drawn.
D3DXVECTOR3 body_centre(const GoBoss& boss)
{
    return matrix_position(boss.world) + model_bounds(*boss.models[0]).centre;
}

bool on_window(const D3DXVECTOR3& world)
{
    RECT client{};
    GetClientRect(g_hwnd, &client);
    D3DXVECTOR3 screen;
    D3DXVec3TransformCoord(&screen, &world, &g_camera_state.screen);
    return screen.x - k_patch_half >= 0 && screen.x + k_patch_half < client.right &&
           screen.y - k_patch_half >= 0 && screen.y + k_patch_half < client.bottom && screen.z < 1.0f;
}

// The pixels the boss's figure changes in the patch, and the channels they add up to.
struct FigurePixels {
    int count = 0;
    std::array<long, 3> sums{}; // blue, green, red
};

FigurePixels figure_pixels(const Patch& with, const Patch& without)
{
    FigurePixels figure;
    for (std::size_t i = 0; i < with.pixels.size(); ++i) {
        int largest = 0;
        for (int shift : {0, 8, 16})
            largest = std::max(largest,
                               std::abs(channel(with.pixels[i], shift) - channel(without.pixels[i], shift)));
        if (largest <= 24) continue;
        ++figure.count;
        for (int c = 0; c < 3; ++c)
            figure.sums[static_cast<std::size_t>(c)] += channel(with.pixels[i], 8 * c);
    }
    return figure;
}

class DemoRoad : public DemoBosses {
protected:
    // Through the arena's gate, its boss made by its script and thinking in its battle (null, the
    // test failed, when it does not come to).
    GoBoss* fighting_boss(const RoadBoss& road)
    {
        walk_to_arena(road.scene);
        if (HasFatalFailure()) return nullptr;
        GoBoss* boss = boss_first_live_of(road.class_code);
        for (int frame = 0; frame < 120 && !boss; ++frame)
            boss = boss_after_frame(road.class_code);
        if (!boss) {
            ADD_FAILURE() << "the arena's script makes its boss";
            return nullptr;
        }
        const bool fights = run_unharmed_until(
            [&] {
                return boss->control.mode == 0 && boss->alpha == 1.0f &&
                       g_play_state.game_flags[GF_BATTLE] == 1;
            },
            900);
        EXPECT_TRUE(fights) << "in its battle, thinking";
        return fights ? boss : nullptr;
    }

    // The hero stood south of the boss, a few steps back, until the camera behind it sees the
    // boss's body (a flying boss moves on meanwhile); whether it does.
    bool look_at(GoBoss& boss)
    {
        for (float back = k_boss_stand; back < 4.0f * k_boss_stand; back += k_boss_stand / 2.0f) {
            const D3DXVECTOR3 centre = body_centre(boss);
            actor_set_position({centre.x, hero().world._42, centre.z - back}, hero(), k_north);
            if (run_unharmed_until([&] { return on_window(body_centre(boss)); }, k_view_frames)) return true;
        }
        return false;
    }

    // The boss's figure in the presented frame: the patch at its body drawn and with the boss unseen
    // for a frame, the world held still meanwhile, so that a flying boss stays where it was read.
    FigurePixels figure_of(GoBoss& boss)
    {
        g_world_frozen = 1;
        run_unharmed();
        const D3DXVECTOR3 centre = body_centre(boss);
        Patch with{"the boss", {centre.x, centre.y, centre.z}};
        read_patch(with);
        boss.alpha = 0.0f;
        run_unharmed();
        Patch without = with;
        read_patch(without);
        boss.alpha = 1.0f;
        g_world_frozen = 0;
        return figure_pixels(with, without);
    }

    void expect_drawn_in_its_colours(const RoadBoss& road)
    {
        GoBoss* boss = fighting_boss(road);
        ASSERT_NE(boss, nullptr);
        ASSERT_TRUE(look_at(*boss)) << "the boss comes into view";
        const FigurePixels figure = figure_of(*boss);
        ASSERT_GE(figure.count, k_least_boss_pixels) << "the boss is drawn";
        const auto [weakest, strongest] = std::minmax_element(figure.sums.begin(), figure.sums.end());
        EXPECT_EQ(strongest - figure.sums.begin(), road.strongest_channel)
            << "its own colour: blue " << figure.sums[0] << ", green " << figure.sums[1] << ", red "
            << figure.sums[2];
        EXPECT_GE((*strongest - *weakest) / figure.count, k_least_chroma) << "not plain white";
    }

    // The hero's first swing from `stand` facing north: the boss loses HP and its gauge shows the loss.
    void expect_first_blow_lowers_the_gauge(GoBoss& boss, const D3DXVECTOR3& stand)
    {
        const float whole = boss.status.hp;
        actor_set_position(stand, hero(), k_north);
        tap(DIK_Z);
        EXPECT_LT(boss.status.hp, whole) << "the blow takes HP";
        const HudGauge& gauge = g_hud_gauges[HUD_GAUGE_ENEMY];
        EXPECT_EQ(gauge.owner, boss.object_id) << "its gauge shows";
        EXPECT_LT(gauge.target, gauge.max) << "lowered";
    }
};

TEST_F(DemoRoad, BrisanneIsDrawnBronze)
{
    expect_drawn_in_its_colours(k_brisanne);
}

TEST_F(DemoRoad, TormolIsDrawnGreyGreen)
{
    expect_drawn_in_its_colours(k_tormol);
}

TEST_F(DemoRoad, QuenhalloIsDrawnInItsStone)
{
    expect_drawn_in_its_colours(k_quenhallo);
}

TEST_F(DemoRoad, OrmundyIsDrawnViolet)
{
    expect_drawn_in_its_colours(k_ormundy);
}

TEST_F(DemoRoad, VestrelIsDrawnGreyViolet)
{
    expect_drawn_in_its_colours(k_vestrel);
}

TEST_F(DemoRoad, MorthaneIsDrawnInDarkIron)
{
    expect_drawn_in_its_colours(k_morthane);
}

TEST_F(DemoRoad, TheFirstBlowAtBrisannesFeetLowersHerGauge)
{
    GoBoss* boss = fighting_boss(k_brisanne);
    ASSERT_NE(boss, nullptr);
    expect_first_blow_lowers_the_gauge(*boss, matrix_position(boss->world) +
                                                  D3DXVECTOR3(0.0f, 0.5f, -k_sword_stand));
}

// The beast's breath blows back a hero standing level with it, so the blow comes as its think
// begins, before the breath.
TEST_F(DemoRoad, TheFirstBlowAtOrmundysHeadLowersItsGauge)
{
    ASSERT_NO_FATAL_FAILURE(walk_to_arena(k_ormundy.scene));
    GoBoss* boss = boss_first_live_of(k_ormundy.class_code);
    for (int frame = 0; frame < 120 && !boss; ++frame)
        boss = boss_after_frame(k_ormundy.class_code);
    ASSERT_NE(boss, nullptr);
    ASSERT_TRUE(run_unharmed_until([&] { return boss->control.mode == 0; }, 900)) << "it rises and thinks";
    const D3DXVECTOR3 head = matrix_position(model_find_node(*boss->models[0], "f_0015")->pose.world);
    expect_first_blow_lowers_the_gauge(*boss, {head.x, DEMO_BOSS4_FLOOR_Y + 0.5f, head.z - k_sword_stand});
}

// The colossus waits while its creature hunts: the blow lands on the creature once it stands on the
// floor, and their shared gauge falls.
TEST_F(DemoRoad, TheFirstBlowAtQuenhallosCreatureLowersItsGauge)
{
    auto* boss = static_cast<GoBoss3*>(fighting_boss(k_quenhallo));
    ASSERT_NE(boss, nullptr);
    ASSERT_TRUE(run_unharmed_until([&] { return boss->second_on_floor != 0; }, 600)) << "the creature lands";
    const D3DXVECTOR3 creature = matrix_position(boss->world_second);
    expect_first_blow_lowers_the_gauge(*boss, creature + D3DXVECTOR3(0.0f, 0.5f, -k_sword_stand));
}

TEST_F(DemoRoad, TheFirstBlowAtMorthanesCoreLowersItsGauge)
{
    auto* boss = static_cast<GoBoss7*>(fighting_boss(k_morthane));
    ASSERT_NE(boss, nullptr);
    const GoXx* core = boss->part_slots[BOSS7_CORE_PART].get();
    ASSERT_NE(core, nullptr);
    expect_first_blow_lowers_the_gauge(*boss, {core->world._41, 0.5f, k_core_sword_line});
}

// Tormol's arena is open ground under its sky: the abutment under the hero and the ground beside it
// stand in front of the sky, which shows only where they do not.
TEST_F(DemoRoad, TormolsArenaShowsItsAbutmentAndGroundInFrontOfItsSky)
{
    ASSERT_NE(fighting_boss(k_tormol), nullptr);
    const MapVec& arrival = DEMO_BOSS2_ARENA_ARRIVAL;
    actor_set_position({arrival[0], arrival[1], arrival[2]}, hero(), k_north);
    run_unharmed(20);
    const MapVec abutment_face{arrival[0], 1.0f, arrival[2] - 2.0f};
    const MapVec ground{arrival[0] - 4.0f, 0.0f, arrival[2] + 5.0f};
    for (const MapVec& at : {abutment_face, ground}) {
        Patch with_sky{"the scenery", at};
        ASSERT_NO_FATAL_FAILURE(read_patch(with_sky));
        g_play_state.game_flags[GF_SKY_HIDDEN] = 1;
        run_unharmed();
        Patch without_sky = with_sky;
        ASSERT_NO_FATAL_FAILURE(read_patch(without_sky));
        g_play_state.game_flags[GF_SKY_HIDDEN] = 0;
        run_unharmed();
        EXPECT_LT(change_between(with_sky, without_sky).changed, k_sky_seen_pixels)
            << "the sky hides none of it";
    }
}

} // namespace
