// The bosses on the road: each arena entered through its gate of the boss hall as a player enters
// it, its boss drawn in its own colours and the hero's first blow at it lowering its gauge (Tormol's
// in its run), Tormol kept on the screen as it passes low over its bridge, and Tormol's open arena
// showing its ground, abutments and bridge in front of its sky. The road's campaign
// (test_demo_road_campaign.cpp) fights each boss from a new game's hero.
#include "game/g_game_flags.h"
#include "game/g_gameover.h"
#include "game/g_hud.h"
#include "game/g_play_state.h"
#include "lib/demo_bosses.h"
#include "lib/demo_road.h"
#include "object/boss/go_boss.h"
#include "object/boss/go_boss3_local.h"
#include "object/boss/go_boss5_local.h"
#include "object/boss/go_boss7_local.h"
#include "object/go_mesh.h"
#include "object/go_script.h"
#include "object/xx/go_xx.h"
#include "platform/dinput.h"

#include "demo_bosses_fixture.h"
#include "demo_road_bot.h"
#include "demo_road_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The titan: its legs' rim while they shield its weak point, then the weak point, from close by.
const DemoRoadBotRules k_titan_bot{.foes = demo_road_titans_legs, .reach = 0.8f};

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
// Its chest this high at most as it passes low: its legs, 1-3 under it, within a blade's reach.
constexpr float k_tormol_low_pass = DEMO_BOSS2_ABUTMENT_TOP + 3.0f;
constexpr int k_tormol_frames = 3600;    // for it to pass low over the bridge
constexpr int k_tormol_low_frames = 240; // low over the bridge, seen on the screen
constexpr int k_walk_frames = 60;
constexpr float k_least_walk = 2.0f;         // in a second of walking
constexpr float k_bridge_half_band = 1.325f; // the hero's z in Tormol's fight
constexpr int k_legs_tries = 20;             // swings at the legs, as a push lets them land
constexpr std::int32_t k_titans_roar = 7;    // no blow breaks its legs meanwhile
constexpr int k_weak_point_frames = 300;
constexpr float k_shielded_def = 999.0f; // a shielded weak point's
constexpr float k_faded_in = 0.99f;
constexpr int k_shade_frames = 600;         // for the scene to make the Shade and fade it in
constexpr float k_off_the_abutment = 36.0f; // 4 west of its west edge
constexpr int k_walk_off_frames = 240;
constexpr int k_jump_every = 30; // a standing jump, the key let go between
constexpr int k_climb_frames = 900;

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
            [&] { return boss->control.mode == 0 && boss->alpha == 1.0f && play_flag(GF_BATTLE) == 1; }, 900);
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
        expect_drawn_in_colour(*boss, road.strongest_channel);
    }

    void expect_drawn_in_colour(GoBoss& boss, int strongest_channel)
    {
        ASSERT_TRUE(look_at(boss)) << "the boss comes into view";
        const FigurePixels figure = figure_of(boss);
        ASSERT_GE(figure.count, k_least_boss_pixels) << "the boss is drawn";
        const auto [weakest, strongest] = std::minmax_element(figure.sums.begin(), figure.sums.end());
        EXPECT_EQ(strongest - figure.sums.begin(), strongest_channel)
            << "its own colour: blue " << figure.sums[0] << ", green " << figure.sums[1] << ", red "
            << figure.sums[2];
        EXPECT_GE((*strongest - *weakest) / figure.count, k_least_chroma) << "not plain white";
    }

    // The hero's first swing from `stand` facing north: the boss loses HP and its gauge shows the loss.
    void expect_first_blow_lowers_the_gauge(GoBoss& boss, const D3DXVECTOR3& stand)
    {
        put_messages_away(); // its cue
        const float whole = boss.status.hp;
        actor_set_position(stand, hero(), k_north);
        tap(DIK_Z);
        expect_the_gauge_lowered(boss, whole);
    }

    static void expect_the_gauge_lowered(const GoBoss& boss, float whole)
    {
        EXPECT_LT(boss.status.hp, whole) << "the blow takes HP";
        const HudGauge& gauge = g_hud_gauges[HUD_GAUGE_ENEMY];
        EXPECT_EQ(gauge.owner, boss.object_id) << "its gauge shows";
        EXPECT_LT(gauge.target, gauge.max) << "lowered";
    }
};

// Every gate of the hall but the first boss's stands sealed, and says so, while the boss before it
// on the road is not won: walking at Tormol's gate leaves the hero in the hall. Once Brisanne is won,
// its seal is lifted as the hall is entered and the gate leads into Tormol's arena.
TEST_F(DemoRoad, EachGateOfTheHallIsSealedUntilTheBossBeforeItIsWon)
{
    ASSERT_NO_FATAL_FAILURE(enter(DEMO_BOSS_HALL_SCENE));
    for (std::size_t slot = 0; slot < std::size(DEMO_BOSS_GATES); ++slot) {
        const DemoBossGate& gate = DEMO_BOSS_GATES[slot];
        if (gate.arena_scene == 0) continue;
        const std::string number = "_0" + std::to_string(slot + 1);
        const bool sealed = demo_road_gate_waits_for(gate.arena_scene).has_value();
        SCOPED_TRACE(gate.arena_scene);
        EXPECT_EQ(scene_find_mesh((DEMO_ROAD_SEAL + number).c_str()) != nullptr, sealed);
        EXPECT_EQ(script_find_running(("door" + number).c_str()) != nullptr, sealed);
    }
    const DemoBossGate& tormols = DEMO_BOSS_GATES[1];
    ASSERT_EQ(tormols.arena_scene, k_tormol.scene);
    walk_at({tormols.at[0] + 2.0f, 0.5f, tormols.at[2]}, SCENE_ROAD_WEST);
    EXPECT_EQ(g_play_state.requested_scene_id, 0) << "held by the seal";
    EXPECT_EQ(g_play_state.scene_id, DEMO_BOSS_HALL_SCENE);

    ASSERT_NO_FATAL_FAILURE(walk_to_arena(k_tormol.scene)) << "Brisanne won, the gate is open";
    EXPECT_EQ(play_flag(demo_boss_gate(DEMO_BOSS1_ARENA_SCENE).story_flag), 1);
}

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

// The Shade, the last arena's figure once Morthane has fallen there, takes no blow (it has no hit
// parts: the script ends it), but it stands drawn in its own dark violet.
TEST_F(DemoRoad, TheShadeIsDrawnDarkViolet)
{
    play_flag(demo_boss_gate(DEMO_BOSS7_ARENA_SCENE).story_flag) = 1;
    ASSERT_NO_FATAL_FAILURE(walk_to_arena(DEMO_BOSS8_ARENA_SCENE));
    GoBoss* shade = nullptr;
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            shade = boss_first_live_of(GO_CLASS_BOSS8);
            return shade && shade->alpha >= k_faded_in;
        },
        k_shade_frames))
        << "the Shade comes and fades in";
    expect_drawn_in_colour(*shade, k_blue);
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
    demo_road_be_the_hero_of(DEMO_BOSS3_ARENA_SCENE);
    auto* boss = static_cast<GoBoss3*>(fighting_boss(k_quenhallo));
    ASSERT_NE(boss, nullptr);
    ASSERT_TRUE(run_unharmed_until([&] { return boss->second_on_floor != 0; }, 600)) << "the creature lands";
    const D3DXVECTOR3 creature = matrix_position(boss->world_second);
    expect_first_blow_lowers_the_gauge(*boss, creature + D3DXVECTOR3(0.0f, 0.5f, -k_sword_stand));
}

// The winged giant's cue: the camera holds the bridge while the battle lasts, so that whenever the
// giant passes low over the bridge it is on the screen, wherever the hero stands. (The player's bot,
// which sees only the screen, strikes its legs as it passes: the story's and the time attack's runs.)
TEST_F(DemoRoad, TormolsLowPassesOverItsBridgeStayInView)
{
    GoBoss* boss = fighting_boss(k_tormol);
    ASSERT_NE(boss, nullptr);
    int low_passes = 0;
    for (int frame = 0; frame < k_tormol_frames && low_passes < k_tormol_low_frames; ++frame) {
        run_unharmed();
        const D3DXVECTOR3 chest = matrix_position(boss->world);
        if (chest.y > k_tormol_low_pass || std::fabs(chest.z) > k_bridge_half_band + k_sword_stand) continue;
        ++low_passes;
        ASSERT_TRUE(on_window(body_centre(*boss)))
            << "off the screen low over the bridge at " << chest.x << ", " << chest.y << ", " << chest.z;
    }
    EXPECT_EQ(low_passes, k_tormol_low_frames) << "it passed low over the bridge";
}

// In Tormol's fight the hero walks the bridge's length by the arrows, whichever way the camera looks,
// and across it only to the edge of the band its think holds him on: the one axis the fight leaves.
TEST_F(DemoRoad, TormolsFightLetsTheHeroWalkItsBridgeAndHoldsHimOnItsBand)
{
    demo_road_be_the_hero_of(DEMO_BOSS2_ARENA_SCENE);
    ASSERT_NE(fighting_boss(k_tormol), nullptr);
    const D3DXVECTOR3 start(50.0f, DEMO_BOSS2_ABUTMENT_TOP + 0.5f, 0.0f);
    for (const float way : {SCENE_ROAD_EAST, SCENE_ROAD_NORTH, SCENE_ROAD_SOUTH}) {
        SCOPED_TRACE(way);
        actor_set_position(start, hero(), way);
        run_unharmed(k_view_frames);
        const BYTE arrow = key_toward(way);
        for (int frame = 0; frame < k_walk_frames; ++frame) {
            dinput_seam_queue_keys({arrow});
            run_unharmed();
        }
        dinput_seam_queue_keys({});
        const D3DXVECTOR3 walked = matrix_position(hero().world) - start;
        if (way == SCENE_ROAD_EAST) {
            EXPECT_GT(walked.x, k_least_walk) << "along the bridge";
            continue;
        }
        EXPECT_GT(std::fabs(walked.z), k_bridge_half_band / 2.0f) << "across, to the band's edge";
        EXPECT_LE(std::fabs(hero().world._43), k_bridge_half_band + 1e-3f) << "held on the band";
    }
}

// The titan's leg cylinders shield its weak point: a blow at their rim with the Star Blade the arena
// gives breaks them (once its opening roar is over), and once the weak point is open the blows at it
// lower the gauge.
TEST_F(DemoRoad, TheStarBladeBreaksVestrelsLegsAndItsBlowsAtTheWeakPointLowerItsGauge)
{
    demo_road_be_the_hero_of(DEMO_BOSS5_ARENA_SCENE);
    auto* boss = static_cast<GoBoss5*>(fighting_boss(k_vestrel));
    ASSERT_NE(boss, nullptr);
    const GoMesh* leg = boss->objects[BOSS5_LEG_0].get();
    const GoXx* weak_point = boss->part_slots[0].get();
    ASSERT_NE(leg, nullptr);
    ASSERT_NE(weak_point, nullptr);
    ASSERT_EQ(boss->legs_active, 1);
    const D3DXVECTOR3 legs = matrix_position(leg->world);
    ASSERT_TRUE(run_unharmed_until([&] { return boss->body.state != k_titans_roar; }, 600))
        << "its roar ends";
    put_messages_away(); // its cue
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            actor_set_position({legs.x, 0.5f, legs.z - leg->hit_shape.radius - k_sword_stand / 2.0f}, hero(),
                               k_north);
            tap(DIK_Z);
            return boss->legs_active == 0;
        },
        k_legs_tries))
        << "the Star Blade breaks its legs; its state " << boss->body.state << ", the hero "
        << demo_flat_distance(matrix_position(hero().world), legs) << " from their middle";
    EXPECT_EQ(boss->status.hp, boss->status.max_hp) << "the legs take no HP";
    ASSERT_TRUE(run_unharmed_until([&] { return weak_point->status.def < k_shielded_def; }, 600))
        << "the weak point opens";
    // Then the road's bot, going for the open weak point, lowers the gauge within a few swings.
    const float whole = boss->status.hp;
    DemoRoadBot bot(k_titan_bot);
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            bot.play();
            return boss->status.hp < whole;
        },
        k_weak_point_frames))
        << "its weak point takes the blows";
    run_unharmed(); // its think shows the loss on its next tick
    expect_the_gauge_lowered(*boss, whole);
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
    const MapVec& arrival = demo_boss_gate(DEMO_BOSS2_ARENA_SCENE).arrival;
    actor_set_position({arrival[0], arrival[1], arrival[2]}, hero(), k_north);
    run_unharmed(20);
    const MapVec abutment_face{arrival[0], 1.0f, arrival[2] - 2.0f};
    const MapVec ground{arrival[0] - 4.0f, 0.0f, arrival[2] + 5.0f};
    for (const MapVec& at : {abutment_face, ground}) {
        Patch with_sky{"the scenery", at};
        ASSERT_NO_FATAL_FAILURE(read_patch(with_sky));
        play_flag(GF_SKY_HIDDEN) = 1;
        run_unharmed();
        Patch without_sky = with_sky;
        ASSERT_NO_FATAL_FAILURE(read_patch(without_sky));
        play_flag(GF_SKY_HIDDEN) = 0;
        run_unharmed();
        EXPECT_LT(change_between(with_sky, without_sky).changed, k_sky_seen_pixels)
            << "the sky hides none of it";
    }
}

// A hero who walks off the west edge of the abutment in Tormol's fight, by the arrows, comes down
// to the ground beside it and gets back up to the fight by the arrows and standing jumps alone: the
// fight holds him to the bridge's band, where the camp menu cannot help.
TEST_F(DemoRoad, AHeroWhoWalksOffTormolsAbutmentGetsBackUpByKeys)
{
    ASSERT_NE(fighting_boss(k_tormol), nullptr);
    const BYTE west = key_toward(SCENE_ROAD_WEST);
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            dinput_seam_queue_keys({west});
            return hero().world._41 < k_off_the_abutment && hero().on_ground;
        },
        k_walk_off_frames))
        << "walked off the west edge; the hero at " << hero().world._41 << ", " << hero().world._42;
    EXPECT_LT(hero().world._42, DEMO_BOSS2_ABUTMENT_TOP - 1.0f) << "down below the abutment";
    int frame = 0;
    const bool back = run_unharmed_until(
        [&] {
            const BYTE east = key_toward(SCENE_ROAD_EAST);
            if (++frame % k_jump_every == 0)
                dinput_seam_queue_keys({east, DIK_X});
            else
                dinput_seam_queue_keys({east});
            return hero().world._42 > DEMO_BOSS2_ABUTMENT_TOP && hero().on_ground;
        },
        k_climb_frames);
    dinput_seam_queue_keys({});
    EXPECT_TRUE(back) << "back up on the abutment or the bridge; the hero at " << hero().world._41 << ", "
                      << hero().world._42 << ", " << hero().world._43;
}

} // namespace
