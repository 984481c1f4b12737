#include "doubles/boss_world.h"
#include "game/g_fade.h"
#include "game/g_game_flags.h"
#include "game/g_hud.h"
#include "game/g_play_state.h"
#include "game/g_region.h"
#include "game/g_scene.h"
#include "game/g_settings.h"
#include "gfx/g_gfx.h"
#include "lib/demo_bosses.h"
#include "lib/demo_effects.h"
#include "lib/demo_room.h"
#include "lib/demo_scenes.h"
#include "object/actor/go_actor.h"
#include "object/boss/boss_local.h"
#include "object/boss/go_boss.h"
#include "object/go_mesh.h"
#include "object/xx/go_xx.h"
#include "platform/dinput.h"
#include "platform/impl/window_seams.h"

#include "demo_play_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr std::uint8_t k_boss1_class = 2;
constexpr std::uint8_t k_boss8_class = 8;
constexpr int k_prepass_row = 11;
constexpr int k_boss1_topic = 7;
constexpr float k_boss1_sword_stand = 1.3f; // south of her feet, the hero facing her
constexpr float k_boss1_hp_left = 12.0f;
constexpr float k_north = std::numbers::pi_v<float> / 2.0f;
constexpr std::uint8_t k_boss2_class = 3;
constexpr int k_boss2_topic = 8;
constexpr std::int32_t k_tiles = 32;
constexpr float k_tile_rest = 2.75f; // their tops at the abutments' height
constexpr float k_bridge_band = 1.325f;
constexpr std::int32_t k_volley_state = 2;
constexpr std::int32_t k_pick_up_state = 3;
constexpr std::int32_t k_throw_state = 7;
constexpr std::int32_t k_far_rock = 98, k_held_rock = 96, k_thrown_rock = 92;
constexpr float k_boss2_hp_left = 12.0f;
constexpr int k_blob_batch = 3;
constexpr std::int32_t k_first_bracelet = 72; // its cast is the homing bolt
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
constexpr std::uint8_t k_boss4_class = 5;
constexpr int k_boss4_topic = 10;
constexpr std::int32_t k_beast_reach = 11, k_beast_breath = 12, k_beast_defeat = 18;
constexpr std::int32_t k_burst_glow = 84, k_emergence_spray = 85, k_beast_burst = 66;
constexpr std::int32_t k_leg_swept = 1;
constexpr float k_beast_hp_left = 12.0f;
constexpr float k_beast_sword_stand = 1.3f; // south of its head, the hero facing it
constexpr std::int32_t k_beast_eruption = 16, k_beast_wait = 19, k_beast_swing = 23, k_beast_recovery = 17;
constexpr std::int32_t k_stone_slab = 283, k_rimmed_slab = 284, k_slab_burst = 285, k_recovery_ring = 71;
constexpr std::uint8_t k_boss5_class = 6;
constexpr int k_boss5_topic = 11;
constexpr std::int32_t k_titan_roar = 7, k_titan_stagger = 14, k_titan_collapse = 21, k_titan_lying = 22;
constexpr std::int32_t k_titan_idle_pattern = 6;
constexpr std::int32_t k_feet_ring = 276, k_legs_shatter = 278, k_dark_vortex = 282;
constexpr float k_titan_leg_stand = 7.0f; // the hero's ground distance from the titan, within its legs' reach
constexpr float k_titan_core_stand = 1.3f; // out from its core, the hero facing it
constexpr float k_titan_hero_hp = 2000.0f;
constexpr std::uint8_t k_boss7_class = 7;
constexpr int k_boss7_topic = 12;
constexpr std::size_t k_giant_core_part = 28;
constexpr std::int32_t k_giant_defeat = 11, k_giant_defeat_burst = 390, k_giant_fall_sound = 224;
constexpr float k_giant_sword_line = 11.3f; // the hero's farthest z, where the giant holds it
constexpr float k_giant_hp_left = 1.0f;

// The bench's view of a boss's draw items, read here on the running game.
struct BossDraw : BossWorldTest {
    using BossWorldTest::batch_vertices;
    using BossWorldTest::boss_items;
    using BossWorldTest::queue_step;
};

// The boss hall and the bosses' arenas on the running game: the hero walks in through the gates and
// watches the fights the arenas' scripts play.
class DemoBosses : public DemoPlayPass {
protected:
    // One frame with the hero kept whole; the arena's boss of the class as the frame leaves it
    // (none: null).
    GoBoss* boss_after_frame(std::uint8_t class_code = k_boss8_class)
    {
        run_unharmed();
        return boss_first_live_of(class_code);
    }
    // From the hall through the gate of the arena's scene, to the arena's arrival.
    void walk_to_arena(int arena_scene)
    {
        ASSERT_NO_FATAL_FAILURE(enter(DEMO_BOSS_HALL_SCENE));
        const DemoBossGate& gate =
            *std::find_if(std::begin(DEMO_BOSS_GATES), std::end(DEMO_BOSS_GATES),
                          [&](const DemoBossGate& g) { return g.arena_scene == arena_scene; });
        const bool west = gate.at[0] < 0.0f;
        ASSERT_NO_FATAL_FAILURE(walk_into({gate.at[0] + (west ? 2.0f : -2.0f), 0.5f, gate.at[2]},
                                          west ? SCENE_ROAD_WEST : SCENE_ROAD_EAST, arena_scene));
        EXPECT_EQ(g_play_state.game_flags[DEMO_MAP_ENTERED_FLAG], arena_scene);
    }
    // Through the gate of an arena already won: no boss of the class is made, and the hero is sent
    // back to the hall at once.
    void expect_sent_back_from_a_won_arena(int arena_scene, std::uint8_t class_code)
    {
        ASSERT_NO_FATAL_FAILURE(walk_to_arena(arena_scene));
        int frames = 0;
        for (; g_play_state.scene_id == arena_scene && frames < 200; ++frames) {
            run_unharmed();
            ASSERT_EQ(boss_first_live_of(class_code), nullptr) << "no boss in an arena won";
        }
        EXPECT_LT(frames, 200) << "sent back at once";
        ASSERT_TRUE(run_until_scene(DEMO_BOSS_HALL_SCENE, 300));
    }
    // Frames with the hero kept whole until the boss enters the state; whether it did.
    bool run_until_state(const GoBoss& boss, std::int32_t state, int frames)
    {
        return run_unharmed_until([&] { return boss.body.state == state; }, frames);
    }
    void expect_back_in_the_hall()
    {
        ASSERT_NO_FATAL_FAILURE(wait_until_free());
        EXPECT_EQ(g_play_state.game_flags[DEMO_MAP_ENTERED_FLAG], DEMO_BOSS_HALL_SCENE);
        EXPECT_NEAR(g_player->world._43, DEMO_ARRIVAL[2], 0.5f) << "at the hall's arrival";
    }
};

TEST_F(DemoBosses, TheLedgesGateLeadsToTheBossHallWhoseDoorwayLeadsBack)
{
    const D3DXVECTOR3 before_gate(DEMO_LEDGE_GATE_POSITION[0], DEMO_LEDGE_HEIGHT + 0.5f,
                                  DEMO_LEDGE_GATE_POSITION[2] + 2.0f);
    ASSERT_NO_FATAL_FAILURE(walk_through(before_gate, SCENE_ROAD_SOUTH, DEMO_BOSS_HALL_SCENE));
    EXPECT_EQ(g_play_state.game_flags[DEMO_MAP_ENTERED_FLAG], DEMO_BOSS_HALL_SCENE);
    EXPECT_NEAR(g_player->world._41, DEMO_ARRIVAL[0], 0.5f) << "at the hall's arrival";
    EXPECT_NEAR(g_player->world._43, DEMO_ARRIVAL[2], 0.5f);

    ASSERT_NO_FATAL_FAILURE(
        walk_through({0.0f, 0.5f, DEMO_ROOM_HALF - 1.0f}, SCENE_ROAD_NORTH, DEMO_FIRST_MAP_SCENE));
    EXPECT_EQ(g_play_state.game_flags[DEMO_MAP_ENTERED_FLAG], 1);
}

// The last arena from its gate once Morthane is won: the Shade fades in, plays its opening, stands
// its ground with its gauge shown and its items in the pre-pass row, fades out and is killed, and
// the hero is sent back.
TEST_F(DemoBosses, TheShadesArenaPlaysItsFightAndSendsTheHeroBackToTheHall)
{
    g_play_state.game_flags[DEMO_BOSS7_STORY_FLAG] = 1;
    ASSERT_NO_FATAL_FAILURE(walk_to_arena(DEMO_BOSS8_ARENA_SCENE));
    EXPECT_NEAR(g_player->world._41, DEMO_BOSS7_ARRIVAL[0], 0.5f);
    EXPECT_NEAR(g_player->world._43, DEMO_BOSS7_ARRIVAL[2], 0.5f);

    GoBoss* boss = nullptr;
    for (int frame = 0; frame < 120 && !boss; ++frame)
        boss = boss_after_frame();
    ASSERT_NE(boss, nullptr) << "the arena's script makes the Shade";
    EXPECT_EQ(boss->status.max_hp, DEMO_BOSS8_HP) << "from its status row";
    EXPECT_NEAR(boss->world._43, DEMO_BOSS8_START[2], 1e-4f);

    // The opening: fading in, it walks to the middle; then it stands its ground in think mode.
    float faintest = boss->alpha;
    int frames = 0;
    for (; boss->control.mode != 0 && frames < 600; ++frames) {
        ASSERT_EQ(boss_after_frame(), boss);
        faintest = std::min(faintest, boss->alpha);
    }
    ASSERT_EQ(boss->control.mode, 0) << "think mode within 600 frames";
    EXPECT_LT(faintest, 0.1f) << "unseen as it appears";
    EXPECT_EQ(boss->alpha, 1.0f);
    EXPECT_NEAR(boss->world._41, 0.0f, 0.15f);
    EXPECT_NEAR(boss->world._43, 0.0f, 0.15f) << "at the middle";
    for (int frame = 0; frame < 2; ++frame)
        ASSERT_EQ(boss_after_frame(), boss);
    EXPECT_EQ(g_hud_gauges[HUD_GAUGE_ENEMY].owner, boss->object_id) << "its gauge shows";
    EXPECT_EQ(g_play_state.prepass_request, 1);
    BossDraw::queue_step(*boss);
    EXPECT_EQ(BossDraw::boss_items(*boss, k_prepass_row).size(), 1u) << "drawn in the pre-pass row";

    // The fade-out, the kill, and the road back to the hall.
    for (frames = 0; boss->control.mode == 0 && frames < DEMO_BOSS8_THINK_TICKS + 60; ++frames)
        ASSERT_EQ(boss_after_frame(), boss);
    ASSERT_NE(boss->control.mode, 0) << "script mode again after its time";
    bool faded = false;
    for (frames = 0; frames < 300 && boss_after_frame() == boss; ++frames)
        faded = faded || boss->alpha == 0.0f;
    EXPECT_TRUE(faded) << "faded out before the kill";
    EXPECT_EQ(boss_first_live_of(k_boss8_class), nullptr) << "killed";
    ASSERT_TRUE(run_until_scene(DEMO_BOSS_HALL_SCENE, 120));
    expect_back_in_the_hall();
}

// GoBoss1's arena from the hall's first gate, on its raised floor: the statue stands in stone,
// turns to flesh, plays its opening and fights; struck down it fades, writes its story and topic,
// and the hero is sent back. Won, the arena sends the hero back at once.
TEST_F(DemoBosses, BrisannesArenaTurnsTheStatueToFleshFightsAndIsWonOnce)
{
    ASSERT_NO_FATAL_FAILURE(walk_to_arena(DEMO_BOSS1_ARENA_SCENE));
    GoBoss* boss = boss_first_live_of(k_boss1_class);
    for (int frame = 0; frame < 120 && !boss; ++frame)
        boss = boss_after_frame(k_boss1_class);
    ASSERT_NE(boss, nullptr) << "the arena's script makes the statue";
    EXPECT_NEAR(boss->world._41, DEMO_BOSS1_START[0], 1e-4f);
    EXPECT_NEAR(boss->world._42, DEMO_BOSS1_START[1], 1e-4f);
    EXPECT_NEAR(boss->world._43, DEMO_BOSS1_START[2], 1e-4f);

    // Stone first: the flesh fades in, the opening plays, then the battle and the think.
    float faintest = boss->alpha;
    bool opened = false;
    for (int frame = 0; boss->control.mode != 0 && frame < DEMO_BOSS1_FADE_TICKS + 200; ++frame) {
        ASSERT_EQ(boss_after_frame(k_boss1_class), boss);
        faintest = std::min(faintest, boss->alpha);
        opened = opened || boss->body.state == 1;
    }
    ASSERT_EQ(boss->control.mode, 0) << "think mode after the opening";
    EXPECT_LT(faintest, 0.1f) << "all stone as it appears";
    EXPECT_EQ(boss->alpha, 1.0f);
    EXPECT_TRUE(opened) << "range 1 played";
    EXPECT_EQ(g_play_state.game_flags[GF_BATTLE], 1);
    EXPECT_NEAR(g_player->world._41, DEMO_BOSS1_ARENA_ARRIVAL[0], 0.5f);
    EXPECT_NEAR(g_player->world._43, DEMO_BOSS1_ARENA_ARRIVAL[2], 0.5f);
    EXPECT_NEAR(g_player->world._42, DEMO_BOSS1_ARENA_LIFT, 0.5f) << "on the raised floor";

    // The hero's sword, swung from where a player stands before her, wears her down; her HP is
    // first cut to a few blows' worth. The defeat then plays out in the arena's own frames.
    const float whole = boss->status.hp;
    boss->status.hp = k_boss1_hp_left;
    for (int swing = 0; swing < 40 && boss->status.hp >= 1.0f; ++swing) {
        actor_set_position(matrix_position(boss->world) + D3DXVECTOR3(0.0f, 0.5f, -k_boss1_sword_stand),
                           hero(), k_north);
        dinput_seam_queue_keys({DIK_Z});
        run_unharmed();
        dinput_seam_queue_keys({});
        run_unharmed(11);
    }
    ASSERT_LT(boss->status.hp, 1.0f) << "struck down by the sword from " << whole;
    ASSERT_TRUE(run_unharmed_until([] { return g_play_state.game_flags[DEMO_BOSS1_STORY_FLAG] != 0; }, 600))
        << "its defeat writes its story";
    EXPECT_EQ(g_play_state.topics[k_boss1_topic].known, 1);
    ASSERT_TRUE(run_until_scene(DEMO_BOSS_HALL_SCENE, 300)) << "back to the hall after the battle";
    EXPECT_EQ(g_play_state.game_flags[GF_BATTLE], 0);
    ASSERT_NO_FATAL_FAILURE(expect_back_in_the_hall());

    ASSERT_NO_FATAL_FAILURE(expect_sent_back_from_a_won_arena(DEMO_BOSS1_ARENA_SCENE, k_boss1_class));
}

// The tiles of Tormol's bridge that still have their meshes.
std::vector<const GoMesh*> bridge_tiles(const GoBoss2& boss)
{
    std::vector<const GoMesh*> tiles;
    for (std::int32_t i = 0; i < boss.tile_count; ++i)
        if (const GoMesh* mesh = boss.tiles[i].mesh.get()) tiles.push_back(mesh);
    return tiles;
}

bool a_tile_is_lifted(const GoBoss2& boss)
{
    const std::vector<const GoMesh*> tiles = bridge_tiles(boss);
    return std::any_of(tiles.begin(), tiles.end(),
                       [](const GoMesh* tile) { return tile->world._42 > k_tile_rest; });
}

bool a_tile_is_turned(const GoBoss2& boss)
{
    return std::any_of(std::begin(boss.tiles), std::begin(boss.tiles) + boss.tile_count,
                       [](const Boss2Tile& tile) { return std::fabs(tile.angle) > 0.5f; });
}

// Tormol's think steered: its facing phase ends on the next whole tick with the boss at the point,
// where the phase table chooses its attack by the boss's place (the rock or the volley over the
// bridge's middle far from it, else the throw from afar).
void end_the_facing_at(GoBoss2& boss, const D3DXVECTOR3& at)
{
    matrix_set_position(boss.world, at);
    boss.control.move_stop_radius = 0.0f;
    boss.phase = 1;
    boss.phase_timer = 0;
}

// GoBoss2's arena from the hall's second gate: the boss lays its bridge between the abutments,
// flies its scripted think and fires its volley, then fights: the throw from afar lands a rock whose wave
// bounces the tiles, the rock picked up over its mark is thrown and its wave flips them, and the hero is kept
// on the bridge's band. Cut to a few blows, it falls to the hero's homing bolts on its body; it fades, its
// bridge collapses, its story is written, the statue is set where it fell and sinks, and the hero is sent
// back. Won, the arena sends the hero back at once.
TEST_F(DemoBosses, TormolsBridgeBouncesAndFlipsUnderItsRocksAndIsWonOnce)
{
    ASSERT_NO_FATAL_FAILURE(walk_to_arena(DEMO_BOSS2_ARENA_SCENE));
    EXPECT_NEAR(g_player->world._41, DEMO_BOSS2_ARENA_ARRIVAL[0], 0.5f);
    EXPECT_NEAR(g_player->world._43, DEMO_BOSS2_ARENA_ARRIVAL[2], 0.5f);
    auto* boss = static_cast<GoBoss2*>(boss_first_live_of(k_boss2_class));
    for (int frame = 0; frame < 120 && !boss; ++frame)
        boss = static_cast<GoBoss2*>(boss_after_frame(k_boss2_class));
    ASSERT_NE(boss, nullptr) << "the arena's script makes Tormol";
    EXPECT_EQ(boss->status.max_hp, 3000.0f) << "from its status row";
    ASSERT_EQ(bridge_tiles(*boss).size(), static_cast<std::size_t>(k_tiles)) << "its bridge laid";
    EXPECT_NEAR(g_player->world._42, DEMO_BOSS2_ABUTMENT_TOP, 0.1f) << "the hero on the west abutment";

    // The scripted think: the flight to its first point, where it was set down, and a volley along
    // its head; then the battle and its own think. The tiles rest level with the abutments.
    bool volley = false;
    for (int frame = 0; boss->control.mode != 0 && frame < DEMO_BOSS2_SCRIPTED_TICKS + 200; ++frame) {
        ASSERT_EQ(boss_after_frame(k_boss2_class), boss);
        volley = volley || (boss->body.state == k_volley_state && g_goxx_live_count[GOXX_SHOT] > 0);
    }
    ASSERT_EQ(boss->control.mode, 0) << "think mode after its scripted flight";
    EXPECT_EQ(boss->mode2, 1);
    EXPECT_TRUE(volley) << "its shots flew";
    EXPECT_EQ(g_play_state.game_flags[GF_BATTLE], 1);
    for (const GoMesh* tile : bridge_tiles(*boss))
        EXPECT_EQ(tile->world._42, k_tile_rest);

    // The hero kept on the band while it thinks.
    actor_set_position({52.0f, 3.5f, 1.9f}, hero(), k_north);
    run_unharmed();
    EXPECT_LE(std::fabs(g_player->world._43), k_bridge_band) << "kept on the bridge";

    // Its shadow lies on the bridge's top under it: the decal at 0x60 in think mode and 0x80 in
    // script mode, not scaled by its alpha; without its render target, the blob at 0xC0.
    run_unharmed(30); // the camera follows the hero onto the bridge
    matrix_set_position(boss->world, {g_player->world._41 + 2.0f, 6.0f, 0.5f});
    boss->alpha = 0.5f;
    const auto shadow_bytes = [&](int batch) {
        BossDraw::queue_step(*boss);
        std::set<std::uint32_t> bytes;
        for (const BatchVertex& vertex : BossDraw::batch_vertices(batch))
            if (std::fabs(vertex.y - DEMO_BOSS2_ABUTMENT_TOP) < 1e-3f) bytes.insert(vertex.diffuse & 0xFFu);
        return bytes;
    };
    ASSERT_NE(boss->render_texture.surface, nullptr);
    EXPECT_EQ(shadow_bytes(GFX_RENDER_TEXTURE_BATCH), std::set<std::uint32_t>{0x60});
    boss->control.mode = 1;
    EXPECT_EQ(shadow_bytes(GFX_RENDER_TEXTURE_BATCH), std::set<std::uint32_t>{0x80});
    boss->control.mode = 0;
    gfx_release_device_objects();
    EXPECT_EQ(shadow_bytes(k_blob_batch), std::set<std::uint32_t>{0xC0});
    gfx_restore_device_objects();
    boss->alpha = 1.0f;

    // Away from the bridge's middle it throws from afar: a rock toward the hero whose wave bounces
    // the tiles.
    end_the_facing_at(*boss, {50.0f, 7.0f, 6.0f});
    ASSERT_TRUE(run_until_state(*boss, k_throw_state, 60)) << "the throw from afar";
    EXPECT_EQ(boss->phase, 6);
    ASSERT_TRUE(run_unharmed_until([] { return effect_shows(k_far_rock); }, 120)) << "its rock thrown";
    ASSERT_TRUE(run_unharmed_until([&] { return a_tile_is_lifted(*boss); }, 120))
        << "a wave bounces the tiles";
    EXPECT_FALSE(a_tile_is_turned(*boss)) << "the far rock's wave flips none";

    // Over the bridge's middle, far from it, it picks a rock up over its mark (or fires a volley,
    // the phase ended again at once) and throws it; that wave flips the tiles.
    const std::int32_t marks = g_goxx_live_count[GOXX_GROUND_DECAL];
    for (int attempt = 0; attempt < 30 && boss->body.state != k_pick_up_state; ++attempt) {
        end_the_facing_at(*boss, {60.0f, 7.0f, 10.0f});
        run_unharmed(2);
    }
    ASSERT_EQ(boss->body.state, k_pick_up_state) << "the rock's phase chosen";
    ASSERT_TRUE(run_unharmed_until([&] { return boss->attack_step == 1; }, 120)) << "the rock picked up";
    EXPECT_TRUE(effect_shows(k_held_rock));
    EXPECT_GT(g_goxx_live_count[GOXX_GROUND_DECAL], marks) << "its mark by the hero";
    EXPECT_EQ(boss->aim_locked, 1);
    ASSERT_TRUE(run_until_state(*boss, k_throw_state, 120)) << "then thrown";
    ASSERT_TRUE(run_unharmed_until([&] { return boss->attack_step == 2; }, 120));
    EXPECT_TRUE(effect_shows(k_thrown_rock));
    EXPECT_TRUE(run_unharmed_until([] { return !effect_shows(k_held_rock); }, 20)) << "the held rock let go";
    ASSERT_TRUE(run_unharmed_until([&] { return a_tile_is_turned(*boss); }, 240))
        << "its wave flips the tiles";

    // Cut to a few blows, it falls to the hero's homing bolts (the magic key tapped with the first
    // bracelet), which find its body standing over the bridge.
    tap(DIK_1);
    ASSERT_EQ(g_play_state.selected_magic, k_first_bracelet);
    boss->status.hp = k_boss2_hp_left;
    for (int cast = 0; cast < 30 && boss->status.hp >= 1.0f; ++cast) {
        end_the_facing_at(*boss, {62.0f, 5.0f, 0.0f});
        boss->phase_timer = 1000;
        actor_set_position({56.0f, 3.5f, 0.0f}, hero(), 0.0f);
        g_play_state.status.mp = g_play_state.status.max_mp;
        tap(DIK_C);
        run_unharmed(30);
    }
    ASSERT_LT(boss->status.hp, 1.0f) << "struck down by the bolts";

    // The defeat: the fade, the bridge's collapse, the story, the statue set where it fell and sunk.
    ASSERT_TRUE(run_unharmed_until([] { return g_play_state.game_flags[DEMO_BOSS2_STORY_FLAG] != 0; }, 600))
        << "its defeat writes its story";
    EXPECT_EQ(g_play_state.topics[k_boss2_topic].known, 1);
    const D3DXVECTOR3 fell = matrix_position(boss->world);
    const GoMesh* statue = scene_find_mesh(DEMO_BOSS2_STATUE);
    ASSERT_NE(statue, nullptr);
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            return std::fabs(statue->world._41 - fell.x) < 1e-3f &&
                   std::fabs(statue->world._43 - fell.z) < 1e-3f;
        },
        60))
        << "the statue set where it fell";
    const float placed = statue->world._42;
    float lowest = placed;
    for (int frame = 0; frame < DEMO_BOSS2_SINK_TICKS - 20; ++frame) {
        run_unharmed();
        lowest = std::min(lowest, statue->world._42);
    }
    EXPECT_LT(lowest, placed - 1.0f) << "and sinks";
    EXPECT_TRUE(bridge_tiles(*boss).empty()) << "the bridge collapsed";
    ASSERT_TRUE(run_until_scene(DEMO_BOSS_HALL_SCENE, DEMO_BOSS2_SINK_TICKS + 300)) << "back to the hall";
    EXPECT_EQ(g_play_state.game_flags[GF_BATTLE], 0);
    ASSERT_NO_FATAL_FAILURE(expect_back_in_the_hall());

    ASSERT_NO_FATAL_FAILURE(expect_sent_back_from_a_won_arena(DEMO_BOSS2_ARENA_SCENE, k_boss2_class));
}

// The creature's place on the floor.
D3DXVECTOR3 creature_at(const GoBoss3& boss)
{
    return {boss.world_second._41, boss.world_second._42, boss.world_second._43};
}

// GoBoss3's arena from the hall's third gate: the colossus is made at the back, where it waits frozen
// while its creature bursts out of the floor under the hero, knocking the hero down, and fights. Cut
// to a few blows above half, the creature falls to the hero's sword; the phase change sends it away
// into the floor, turns the camera to the colossus and wakes it. The sword struck at its opened
// shins brings it down: it fades, its story is written, the statue is set where it fell and sinks,
// and the hero is sent back. Won, the arena sends the hero back at once.
TEST_F(DemoBosses, QuenhallosCreatureAndColossusFallToTheSwordAndTheArenaIsWonOnce)
{
    ASSERT_NO_FATAL_FAILURE(walk_to_arena(DEMO_BOSS3_ARENA_SCENE));
    EXPECT_NEAR(g_player->world._41, DEMO_BOSS3_ARENA_ARRIVAL[0], 0.5f);
    EXPECT_NEAR(g_player->world._43, DEMO_BOSS3_ARENA_ARRIVAL[2], 0.5f);
    auto* boss = static_cast<GoBoss3*>(boss_first_live_of(k_boss3_class));
    for (int frame = 0; frame < 120 && !boss; ++frame)
        boss = static_cast<GoBoss3*>(boss_after_frame(k_boss3_class));
    ASSERT_NE(boss, nullptr) << "the arena's script makes the colossus";
    EXPECT_EQ(boss->status.max_hp, 3000.0f) << "from its status row";
    EXPECT_NEAR(boss->world._41, DEMO_BOSS3_START[0], 1e-4f);
    EXPECT_NEAR(boss->world._43, DEMO_BOSS3_START[2], 1e-4f);

    // The scripted jump: the creature rises under the hero, whom its landing knocks down.
    bool jumped = false, knocked = false;
    for (int frame = 0; boss->control.mode != 0 && frame < DEMO_BOSS3_SCRIPTED_TICKS + 60; ++frame) {
        run_frame(k_tick);
        ASSERT_EQ(boss_first_live_of(k_boss3_class), boss);
        jumped = jumped || boss->state_second == k_creature_jump;
        knocked = knocked || hero().ai.words<PlayerControl>().hurt_timer > 0;
        if (frame == 1)
            EXPECT_LT(demo_flat_distance(creature_at(*boss), actor_position(hero())), 2.5f)
                << "under the hero";
    }
    ASSERT_EQ(boss->control.mode, 0) << "think mode after the scripted jump";
    EXPECT_TRUE(jumped);
    EXPECT_TRUE(knocked) << "the landing blow";
    EXPECT_GE(creature_at(*boss).y, -0.01f) << "on the floor";
    run_unharmed(2);
    EXPECT_EQ(g_play_state.game_flags[GF_BATTLE], 1);
    EXPECT_EQ(g_hud_gauges[HUD_GAUGE_ENEMY].owner, boss->object_id) << "its gauge shows";
    EXPECT_LT(boss->state, BOSS3_STATE_PHASE) << "the colossus waits";

    // Cut to a few blows above half, the creature falls to the sword swung at it on the floor.
    boss->status.hp = boss->status.max_hp / 2.0f + k_boss3_creature_margin;
    for (int swing = 0; swing < 200 && boss->state < BOSS3_STATE_PHASE; ++swing) {
        if (boss->second_on_floor == 0) {
            run_unharmed(4);
            continue;
        }
        actor_set_position(creature_at(*boss) + D3DXVECTOR3(0.0f, 0.5f, -k_boss1_sword_stand), hero(),
                           k_north);
        tap(DIK_Z);
    }
    ASSERT_EQ(boss->state, BOSS3_STATE_PHASE) << "the phase change after the creature's blows";
    EXPECT_EQ(boss->status.hp, boss->status.max_hp / 2.0f);
    EXPECT_EQ(boss->state_second, k_creature_exit) << "the creature leaves";

    // The phase change: the creature fades into the floor and is gone, the camera turns to the
    // colossus's fixed wide view, then releases, and the colossus wakes.
    bool forced = false;
    std::optional<CameraValues> wide;
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            forced = forced || g_region_camera.forced_index == DEMO_BOSS3_WIDE_REGION;
            if (g_region_camera.current == DEMO_BOSS3_WIDE_REGION && g_region_camera.t >= 1.0f)
                wide = g_region_camera.values;
            return boss->state > BOSS3_STATE_PHASE + 1;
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

    // Awake, it glides forward from the back of the arena, dropping pods from its vents.
    ASSERT_EQ(boss->state, k_colossus_glide);
    const float woke_z = boss->world._43;
    bool pods = false;
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            pods = pods || effect_shows(DEMO_EFFECT_STRIKING_POD);
            return boss->state != k_colossus_glide;
        },
        900))
        << "the glide ends";
    EXPECT_LT(boss->world._43, woke_z - 4.0f) << "forward from the back";
    EXPECT_TRUE(pods) << "dropping pods";
    ASSERT_TRUE(run_unharmed_until([&] { return boss->state_second == k_creature_gone; }, 300));
    EXPECT_EQ(boss->alpha_second, 0.0f);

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
            const std::int32_t before = boss->state;
            run_unharmed();
            if (boss->state != before) entered.push_back(boss->state);
        }
        host_w(false);
        g_debug_boss_keys = 0;
        return entered;
    };
    EXPECT_THAT(entered_with_w_held(0, 1), ::testing::ElementsAre(::testing::Ne(k_colossus_sweep)))
        << "the switch off";
    EXPECT_THAT(entered_with_w_held(1, 1), ::testing::ElementsAre(k_colossus_sweep)) << "the switch on";

    // Below a quarter of its HP, with the hero kept close before it, each of its attacks comes: its
    // own choices bring most within a few attacks; one that has not come by then is made its next
    // choice (its wounds turn most fan walks into sweeps, so a fan could take thousands of ticks).
    boss->status.hp = boss->status.max_hp / 4.0f - 1.0f;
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
            const D3DXVECTOR3 ahead(-std::sin(boss->yaw), 0.0f, -std::cos(boss->yaw));
            actor_set_position(matrix_position(boss->world) + ahead * 3.5f + D3DXVECTOR3(0.0f, 0.5f, 0.0f),
                               hero(), k_north);
        }
        const std::int32_t before = boss->state;
        run_unharmed();
        const bool bolts = effect_shows(DEMO_EFFECT_VIOLET_BOLT);
        const std::pair<bool, const char*> shown[] = {
            {bolts && boss->state != k_colossus_sweep, "fan shots"},
            {bolts && boss->state == k_colossus_sweep, "sweep shots"},
            {effect_shows(DEMO_EFFECT_HOMING_ORB), "orbs"},
            {effect_shows(DEMO_EFFECT_BURST_BOLT), "orb bursts"},
            {effect_shows(DEMO_EFFECT_CHARGE_GLOW), "charge glow"},
            {boss->body.state == k_colossus_charge && hero().ai.words<PlayerControl>().hurt_timer > 0,
             "charge blow"},
            {effect_shows(DEMO_EFFECT_STORM_ROCK), "storm rocks"},
            {effect_shows(DEMO_EFFECT_ROCK_DUST), "rock dust"}};
        for (const auto& [shows, name] : shown)
            if (shows) seen.insert(name);
        if (frame < k_colossus_own_choice_ticks || boss->state == before || !is_attack(boss->state)) continue;
        for (const Attack& attack : k_attacks)
            if (!seen.count(attack.name)) {
                boss->state = attack.state;
                break;
            }
    }
    for (const Attack& attack : k_attacks)
        EXPECT_TRUE(seen.count(attack.name)) << attack.name << " never seen";

    // Cut to a few blows, it falls to the sword struck at its shins from before it.
    boss->status.hp = k_boss3_hp_left;
    for (int swing = 0; swing < 40 && boss->status.hp >= 1.0f; ++swing) {
        const D3DXVECTOR3 feet = matrix_position(boss->world);
        actor_set_position(feet + D3DXVECTOR3(1.2f, 0.5f, -1.9f), hero(), k_north);
        tap(DIK_Z);
    }
    ASSERT_LT(boss->status.hp, 1.0f) << "struck down by the sword";

    // The defeat: the fade, the story, the statue set where it fell and sunk, the road back.
    ASSERT_TRUE(run_unharmed_until([] { return g_play_state.game_flags[DEMO_BOSS3_STORY_FLAG] != 0; }, 600))
        << "its defeat writes its story";
    EXPECT_EQ(g_play_state.topics[k_boss3_topic].known, 1);
    EXPECT_EQ(boss->state, BOSS3_STATE_DEFEAT);
    const D3DXVECTOR3 fell = matrix_position(boss->world);
    const GoMesh* statue = scene_find_mesh(DEMO_BOSS3_STATUE);
    ASSERT_NE(statue, nullptr);
    ASSERT_TRUE(run_unharmed_until(
        [&] {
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
        lowest = std::min(lowest, statue->world._42);
    }
    EXPECT_LT(lowest, placed - 1.0f) << "and sinks";
    ASSERT_TRUE(run_until_scene(DEMO_BOSS_HALL_SCENE, DEMO_BOSS3_SINK_TICKS + 300)) << "back to the hall";
    EXPECT_EQ(g_play_state.game_flags[GF_BATTLE], 0);
    ASSERT_NO_FATAL_FAILURE(expect_back_in_the_hall());

    ASSERT_NO_FATAL_FAILURE(expect_sent_back_from_a_won_arena(DEMO_BOSS3_ARENA_SCENE, k_boss3_class));
}

// The beast's live legs.
std::vector<const Boss4Leg*> beast_legs(const GoBoss4& boss)
{
    std::vector<const Boss4Leg*> legs;
    for (const Boss4Leg& leg : boss.legs)
        if (leg.mesh.get()) legs.push_back(&leg);
    return legs;
}

// Where the beast's head is, between its eyes.
D3DXVECTOR3 beast_head(GoBoss4& boss)
{
    return matrix_position(model_find_node(*boss.models[0], "f_0015")->pose.world);
}

// GoBoss4's arena from the hall's fourth gate: the beast is made under the floor, where its burst
// raises a ring of legs under its glow; it emerges, fading in, and roars: its breath raises legs at
// its five fixed points, sweeps legs that slide off the floor and blows back a hero standing level
// with it. In think mode the sword swung at its head takes HP and makes it flinch. Cut to a few
// blows, it falls to the sword on its head: it whitens and bursts, writes its story and topic, lets
// its gauge go and fades as the hero is sent back. Won, the arena sends the hero back at once.
TEST_F(DemoBosses, OrmundyRisesAmongItsLegsFallsToTheSwordOnItsHeadAndTheArenaIsWonOnce)
{
    ASSERT_NO_FATAL_FAILURE(walk_to_arena(DEMO_BOSS4_ARENA_SCENE));
    EXPECT_NEAR(g_player->world._41, DEMO_BOSS4_ARENA_ARRIVAL[0], 0.5f);
    EXPECT_NEAR(g_player->world._42, DEMO_BOSS4_FLOOR_Y, 0.6f) << "on the raised floor";
    EXPECT_NEAR(g_player->world._43, DEMO_BOSS4_ARENA_ARRIVAL[2], 0.5f);
    auto* boss = static_cast<GoBoss4*>(boss_first_live_of(k_boss4_class));
    for (int frame = 0; frame < 120 && !boss; ++frame)
        boss = static_cast<GoBoss4*>(boss_after_frame(k_boss4_class));
    ASSERT_NE(boss, nullptr) << "the arena's script makes the beast";
    EXPECT_EQ(boss->status.max_hp, 3600.0f) << "from its status row";
    EXPECT_NEAR(boss->world._41, DEMO_BOSS4_START[0], 1e-4f);
    EXPECT_NEAR(boss->world._43, DEMO_BOSS4_START[2], 1e-4f);

    // The burst: a ring of legs round its place under its glow, the beast unseen.
    run_unharmed(2);
    const std::vector<const Boss4Leg*> ring = beast_legs(*boss);
    EXPECT_GT(ring.size(), 10u);
    for (const Boss4Leg* leg : ring)
        EXPECT_LT(demo_flat_distance(matrix_position(leg->base), matrix_position(boss->world)), 12.0f);
    EXPECT_TRUE(effect_shows(k_burst_glow));
    EXPECT_EQ(boss->rise, 0.0f);

    // The emergence and the roar, a hero standing level with the beast west of it.
    bool sprayed = false;
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            sprayed = sprayed || effect_shows(k_emergence_spray);
            return boss->body.state == k_beast_breath;
        },
        DEMO_BOSS4_BURST_TICKS + 300))
        << "it emerges and roars";
    EXPECT_EQ(boss->rise, 1.0f) << "faded in";
    EXPECT_TRUE(sprayed || effect_shows(k_emergence_spray));
    actor_set_position(matrix_position(boss->world) + D3DXVECTOR3(-4.0f, 0.5f, 0.0f), hero(), k_north);
    run_unharmed();
    const float level = g_player->world._43;
    std::size_t fixed = 0;
    bool swept = false;
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            std::size_t now = 0;
            for (const Boss4Leg* leg : beast_legs(*boss)) {
                now += leg->fixed;
                swept = swept || leg->state == k_leg_swept;
            }
            fixed = std::max(fixed, now);
            return boss->control.mode == 0;
        },
        400))
        << "think mode after the roar";
    EXPECT_GT(fixed, 5u) << "legs at its fixed points";
    EXPECT_TRUE(swept) << "legs swept";
    EXPECT_LT(g_player->world._43, level - 0.3f) << "the hero blown back";
    EXPECT_FALSE(effect_shows(k_burst_glow)) << "the burst's glow stopped";
    run_unharmed(2);
    EXPECT_EQ(g_play_state.game_flags[GF_BATTLE], 1);
    EXPECT_EQ(g_hud_gauges[HUD_GAUGE_ENEMY].owner, boss->object_id) << "its gauge shows";

    // The sword swung at its head from before it takes HP, and the beast flinches.
    const float whole = boss->status.hp;
    bool flinched = false;
    for (int swing = 0; swing < 40 && !flinched; ++swing) {
        const D3DXVECTOR3 head = beast_head(*boss);
        actor_set_position({head.x, DEMO_BOSS4_FLOOR_Y + 0.5f, head.z - k_beast_sword_stand}, hero(),
                           k_north);
        tap(DIK_Z);
        flinched = boss->body.state == k_beast_reach && boss->body.prev_state != k_beast_reach;
    }
    EXPECT_LT(boss->status.hp, whole) << "its head hurt";
    EXPECT_TRUE(flinched) << "range 11 begun by the blow";

    // Cut to a few blows, it falls to the sword on its head.
    boss->status.hp = k_beast_hp_left;
    for (int swing = 0; swing < 60 && boss->status.hp >= 1.0f; ++swing) {
        const D3DXVECTOR3 head = beast_head(*boss);
        actor_set_position({head.x, DEMO_BOSS4_FLOOR_Y + 0.5f, head.z - k_beast_sword_stand}, hero(),
                           k_north);
        tap(DIK_Z);
    }
    ASSERT_LT(boss->status.hp, 1.0f) << "struck down by the sword";

    // The defeat: its range, the whitening and the bursts, the story, the gauge let go and the fade.
    bool burst = false;
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            burst = burst || effect_shows(k_beast_burst);
            return g_play_state.game_flags[DEMO_BOSS4_STORY_FLAG] != 0;
        },
        600))
        << "its defeat writes its story";
    EXPECT_EQ(boss->body.state, k_beast_defeat);
    EXPECT_GT(boss->c23_override, 0.0f) << "whitening";
    EXPECT_TRUE(burst) << "bursting";
    EXPECT_EQ(g_play_state.topics[k_boss4_topic].known, 1);
    EXPECT_NE(g_hud_gauges[HUD_GAUGE_ENEMY].owner, boss->object_id) << "its gauge let go";
    float faintest = boss->alpha;
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            if (boss_first_live_of(k_boss4_class) == boss) faintest = std::min(faintest, boss->alpha);
            return g_play_state.scene_id == DEMO_BOSS_HALL_SCENE && g_scene_pending == 0;
        },
        400))
        << "back to the hall";
    EXPECT_LT(faintest, 0.9f) << "fading out as it goes";
    EXPECT_EQ(g_play_state.game_flags[GF_BATTLE], 0);
    ASSERT_NO_FATAL_FAILURE(expect_back_in_the_hall());

    ASSERT_NO_FATAL_FAILURE(expect_sent_back_from_a_won_arena(DEMO_BOSS4_ARENA_SCENE, k_boss4_class));
}

// The grab in Ormundy's arena: below a quarter of its HP, enraged through its eruption, the beast
// swings its palm along the floor and catches the hero standing before it (the screen whitening),
// carries it up the shaft with its MP raised and waits at home while the hero falls past the
// platforms, one striking it; the first fade comes on the way down, and near the floor the hero is
// set back on the arena, where the beast recovers.
TEST_F(DemoBosses, OrmundysGrabCarriesTheHeroUpTheShaftAndItsFallBringsItBack)
{
    ASSERT_NO_FATAL_FAILURE(walk_to_arena(DEMO_BOSS4_ARENA_SCENE));
    auto* boss = static_cast<GoBoss4*>(boss_first_live_of(k_boss4_class));
    for (int frame = 0; frame < 120 && !boss; ++frame)
        boss = static_cast<GoBoss4*>(boss_after_frame(k_boss4_class));
    ASSERT_NE(boss, nullptr);
    ASSERT_TRUE(run_unharmed_until([&] { return boss->control.mode == 0; }, DEMO_BOSS4_BURST_TICKS + 700))
        << "think mode after the roar";

    // Enraged in its eruption below a quarter of its HP, it ends the range in its grab.
    boss->status.hp = boss->status.max_hp / 5.0f;
    actor_set_position({35.0f, DEMO_BOSS4_FLOOR_Y + 0.5f, 26.0f}, hero(), k_north);
    boss->StartState(k_beast_eruption);
    boss->control.anim = k_beast_eruption;
    boss->rage = 1;
    ASSERT_TRUE(run_until_state(*boss, k_beast_swing, 200)) << "the grab's swing";
    g_play_state.status.mp = 0.0f;
    ASSERT_TRUE(run_unharmed_until([&] { return boss->grab_phase == 1; }, 120))
        << "the palm catches the hero";
    EXPECT_EQ(g_fade.target, 1.0f) << "the screen whitening";

    // The carry up the shaft, the MP raised, the beast home waiting.
    ASSERT_TRUE(run_unharmed_until([&] { return boss->grab_phase == 3; }, 200)) << "carried up";
    EXPECT_NEAR(g_player->world._41, 35.0f, 0.5f);
    EXPECT_GT(g_player->world._42, 490.0f);
    EXPECT_GT(g_play_state.status.mp, 0.0f) << "its MP raised";
    ASSERT_TRUE(run_until_state(*boss, k_beast_wait, 200)) << "the beast waits at home";
    EXPECT_NEAR(boss->world._41, 35.0f, 1e-3f);
    EXPECT_NEAR(boss->world._42, 10.0f, 1e-3f);
    EXPECT_NEAR(boss->world._43, 34.0f, 1e-3f);

    // The fall past the platforms, held in the shaft at x 35, one of them striking; the first fade
    // on the way down, the return near the floor and the recovery.
    bool slabs = false, struck = false;
    float whitened_at = 0.0f;
    const float hp = g_play_state.status.hp;
    for (int frame = 0; frame < 3000 && boss->grab_phase != 0; ++frame) {
        run_frame(k_tick);
        slabs = slabs || (effect_shows(k_stone_slab) && effect_shows(k_rimmed_slab));
        struck = struck || effect_shows(k_slab_burst);
        if (boss->grab_phase == 4 && whitened_at == 0.0f) {
            whitened_at = g_player->world._42;
            EXPECT_NEAR(g_player->world._43, 28.0f, 0.1f) << "held in the shaft";
        }
    }
    ASSERT_EQ(boss->grab_phase, 0) << "set back on the arena";
    EXPECT_TRUE(slabs) << "platforms on the way down";
    EXPECT_TRUE(struck) << "a platform struck";
    EXPECT_LT(g_play_state.status.hp, hp);
    EXPECT_GT(whitened_at, 200.0f);
    EXPECT_LT(whitened_at, 250.0f) << "the first fade";
    EXPECT_NEAR(g_player->world._41, 35.0f, 0.5f);
    EXPECT_NEAR(g_player->world._43, 20.0f, 0.5f);
    EXPECT_EQ(boss->body.state, k_beast_recovery);
    EXPECT_TRUE(run_unharmed_until([] { return effect_shows(k_recovery_ring); }, 120)) << "its recovery";
}

// The titan's legs, while they stand in play at its feet.
bool titan_legs_in_play(const GoBoss5& boss)
{
    const GoMesh* leg = boss5_object(boss, BOSS5_LEG_0);
    return leg && leg->world._42 != BOSS5_OUT_OF_PLAY;
}

// The hero facing the point from `distance` out along the line from the titan's middle through it,
// on the floor under it.
void face_titan_at(const GoBoss5& boss, const D3DXVECTOR3& point, float distance, float floor)
{
    const D3DXVECTOR3 middle = matrix_position(boss.world);
    float dx = point.x - middle.x, dz = point.z - middle.z;
    const float length = std::hypot(dx, dz);
    if (length > 1e-3f) {
        dx /= length;
        dz /= length;
    } else {
        dz = -1.0f;
        dx = 0.0f;
    }
    const D3DXVECTOR3 at(point.x + dx * distance, floor + 0.5f, point.z + dz * distance);
    actor_set_position(at, DemoPlayPass::hero(), std::atan2(point.z - at.z, point.x - at.x));
}

// Where the titan's core stands: its weak point, or its middle while it has none.
D3DXVECTOR3 titan_core(const GoBoss5& boss)
{
    const GoXx* core = boss.part_slots[0].get();
    return matrix_position(core ? core->world : boss.world);
}

// What opens or shields the titan's core, and where the hero and the core stand, for a failure's
// message.
std::string titan_guard(const GoBoss5& boss)
{
    const D3DXVECTOR3 core = titan_core(boss), at = matrix_position(g_player->world);
    return "state " + std::to_string(boss.body.state) + ", alpha " + std::to_string(boss.alpha) + ", legs " +
           std::to_string(boss.legs_active) + ", core DEF " +
           (boss.part_slots[0].get() ? std::to_string(boss.part_slots[0].get()->status.def) : "none") +
           ", core (" + std::to_string(core.x) + ", " + std::to_string(core.y) + ", " +
           std::to_string(core.z) + "), hero (" + std::to_string(at.x) + ", " + std::to_string(at.y) + ", " +
           std::to_string(at.z) + "), action " + std::to_string(g_player->script.current_action);
}

// GoBoss5 in one of its arenas: through the hall's gate, the Star Blade worn, the titan made on the
// floor and faded in, until its battle begins with its camera in region 0.
class DemoTitan : public DemoBosses {
protected:
    GoBoss5* enter_titan_arena(int arena_scene)
    {
        walk_to_arena(arena_scene);
        if (HasFatalFailure()) return nullptr;
        // The legs' blast fells the demo's young hero within one frame, which keeping it whole
        // between frames cannot undo: a hero of the titan's own level stands it.
        g_play_state.status.max_hp = g_player->status.max_hp = k_titan_hero_hp;
        auto* boss = static_cast<GoBoss5*>(boss_first_live_of(k_boss5_class));
        for (int frame = 0; frame < 120 && !boss; ++frame)
            boss = static_cast<GoBoss5*>(boss_after_frame(k_boss5_class));
        EXPECT_EQ(g_play_state.game_flags[GF_WEAPON], 5) << "the Star Blade worn";
        if (!boss) return nullptr;
        const float first_alpha = boss->alpha;
        EXPECT_TRUE(run_unharmed_until([] { return g_play_state.game_flags[GF_BATTLE] == 1; },
                                       DEMO_BOSS5_FADE_IN_TICKS + 60))
            << "the battle begins";
        EXPECT_LT(first_alpha, 0.5f);
        EXPECT_GT(boss->alpha, first_alpha) << "fading in";
        return boss;
    }
    // Swings from `distance` before the titan's legs until they break, the hero put back before each.
    void break_titan_legs(GoBoss5& boss, float floor)
    {
        bool shattered = false;
        for (int swing = 0; swing < 30 && titan_legs_in_play(boss); ++swing) {
            const D3DXVECTOR3 middle = matrix_position(boss.world);
            actor_set_position({middle.x, floor + 0.5f, middle.z - k_titan_leg_stand}, hero(), k_north);
            tap(DIK_Z);
            shattered = shattered || effect_shows(k_legs_shatter);
        }
        EXPECT_FALSE(titan_legs_in_play(boss)) << "the Star Blade breaks its legs";
        EXPECT_EQ(boss.legs_active, 0);
        EXPECT_TRUE(shattered || effect_shows(k_legs_shatter));
    }
    // Swings at the titan's core until its HP falls below `below` (below 1: until its defeat begins,
    // which holds its HP at 1); whether it did.
    bool strike_core_below(GoBoss5& boss, float below, float floor, int swings)
    {
        const auto struck = [&] { return below <= 1.0f ? boss.defeat_begun != 0 : boss.status.hp < below; };
        for (int swing = 0; swing < swings && !struck(); ++swing) {
            face_titan_at(boss, titan_core(boss), k_titan_core_stand, floor);
            tap(DIK_Z);
        }
        return struck();
    }
    // The titan held idle in its first range, its pattern replayed, so that its core stays open.
    static void hold_titan_idle(GoBoss5& boss)
    {
        boss.next_pattern = boss.next_state = BOSS5_NONE;
        boss.pattern = k_titan_idle_pattern;
        boss.wait_loops = 100;
        boss5_start(boss, 0, false);
    }
};

// "Vestrel"'s wide arena from the hall's sixth gate: the Star Blade worn, the titan fading in and the
// battle begun with region 0 taking its camera; its roar flashes the screen and rings its feet; the
// sword breaks its legs, lowers HP on its core and opens its second phase above its vortex; a last
// blow fells it: it staggers, collapses and lies still while the screen whitens and the wall pieces
// burst where it fell, writes its story and topic, lets its gauge go and the hero is sent back.
TEST_F(DemoTitan, VestrelFallsToTheStarBladeThroughItsTwoPhasesAndTheArenaIsWonOnce)
{
    GoBoss5* boss = enter_titan_arena(DEMO_BOSS5_ARENA_SCENE);
    ASSERT_NE(boss, nullptr) << "the arena's script makes the titan";
    EXPECT_EQ(boss->status.max_hp, 4000.0f) << "from its status row";
    EXPECT_EQ(boss->small_arena, 0);
    run_unharmed(2);
    EXPECT_EQ(g_region_camera.current, 0);
    EXPECT_NEAR(g_region_cameras.at(0)->block.eye.orbit_distance, boss->camera.distance, 0.1f)
        << "its camera";

    bool flashed = false, ringed = false;
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            flashed = flashed || g_play_state.flash_strength > 0.0f;
            ringed = ringed || effect_shows(k_feet_ring);
            return boss->phase == 1 && boss->body.state != k_titan_roar;
        },
        400))
        << "the roar opens its first phase";
    EXPECT_TRUE(flashed) << "the screen flash";
    EXPECT_TRUE(ringed) << "the ring at its feet";

    ASSERT_NO_FATAL_FAILURE(break_titan_legs(*boss, 0.0f));
    hold_titan_idle(*boss);
    const float whole = boss->status.hp;
    ASSERT_TRUE(strike_core_below(*boss, whole, 0.0f, 20))
        << "its core takes the sword: " << titan_guard(*boss);
    const float blow = whole - boss->status.hp;

    boss->status.hp = boss->status.max_hp / 2.0f + blow / 2.0f;
    hold_titan_idle(*boss);
    ASSERT_TRUE(strike_core_below(*boss, boss->status.max_hp / 2.0f, 0.0f, 40))
        << "below half: " << titan_guard(*boss);
    ASSERT_TRUE(
        run_unharmed_until([&] { return boss5_effect(*boss, BOSS5_VORTEX, k_dark_vortex) != nullptr; }, 120))
        << "its vortex";
    EXPECT_EQ(boss->phase, 2);

    boss->status.hp = std::max(1.0f, blow / 2.0f);
    hold_titan_idle(*boss);
    run_unharmed(2);
    ASSERT_TRUE(strike_core_below(*boss, 1.0f, 0.0f, 40))
        << "struck down by the sword: " << titan_guard(*boss);
    EXPECT_EQ(boss->body.state, k_titan_stagger) << "it staggers";
    ASSERT_TRUE(run_until_state(*boss, k_titan_collapse, 200)) << "it collapses";
    ASSERT_TRUE(run_until_state(*boss, k_titan_lying, 200)) << "and lies still";
    ASSERT_TRUE(run_unharmed_until([] { return g_play_state.game_flags[DEMO_BOSS5_STORY_FLAG] != 0; }, 300))
        << "its defeat writes its story";
    EXPECT_EQ(g_fade.target, 1.0f) << "the screen whitening";
    for (const std::size_t slot : {BOSS5_WALL_1, BOSS5_WALL_2}) {
        const GoMesh* wall = boss5_object(*boss, slot);
        ASSERT_NE(wall, nullptr);
        EXPECT_LT(demo_flat_distance(matrix_position(wall->world), matrix_position(boss->world)), 1e-3f)
            << "bursting where it fell";
    }
    EXPECT_EQ(g_play_state.topics[k_boss5_topic].known, 1);
    EXPECT_NE(g_hud_gauges[HUD_GAUGE_ENEMY].owner, boss->object_id) << "its gauge let go";
    ASSERT_TRUE(run_until_scene(DEMO_BOSS_HALL_SCENE, 400)) << "back to the hall";
    EXPECT_EQ(g_play_state.game_flags[GF_BATTLE], 0);
    ASSERT_NO_FATAL_FAILURE(expect_back_in_the_hall());

    ASSERT_NO_FATAL_FAILURE(expect_sent_back_from_a_won_arena(DEMO_BOSS5_ARENA_SCENE, k_boss5_class));
}

// The small arena from the hall's fifth gate: the titan on the raised floor, the hero arriving out
// of its push's reach, the Star Blade breaking its legs and a blow landing on its core.
TEST_F(DemoTitan, TheSmallArenasTitanStandsOnItsRaisedFloorAndItsCoreTakesTheSword)
{
    GoBoss5* boss = enter_titan_arena(DEMO_BOSS5_SMALL_ARENA_SCENE);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->small_arena, 1);
    EXPECT_NEAR(boss->world._42, DEMO_BOSS5_SMALL_FLOOR_Y, 1e-4f) << "on the raised floor";
    const D3DXVECTOR3 arrived = matrix_position(g_player->world);
    EXPECT_NEAR(arrived.y, DEMO_BOSS5_SMALL_FLOOR_Y, 0.6f);
    run_unharmed(30);
    EXPECT_LT(demo_flat_distance(matrix_position(g_player->world), arrived), 0.1f)
        << "no push at the arrival";
    ASSERT_TRUE(
        run_unharmed_until([&] { return boss->phase == 1 && boss->body.state != k_titan_roar; }, 400));

    ASSERT_NO_FATAL_FAILURE(break_titan_legs(*boss, DEMO_BOSS5_SMALL_FLOOR_Y));
    hold_titan_idle(*boss);
    const float whole = boss->status.hp;
    EXPECT_TRUE(strike_core_below(*boss, whole, DEMO_BOSS5_SMALL_FLOOR_Y, 20))
        << "its core takes the sword: " << titan_guard(*boss);
}

// GoBoss7 in one of its arenas: through the hall's gate, the Star Blade worn, the giant made at its
// home, faded in and its battle begun.
class DemoGiant : public DemoBosses {
protected:
    GoBoss7* enter_giant_arena(int arena_scene)
    {
        walk_to_arena(arena_scene);
        if (HasFatalFailure()) return nullptr;
        auto* boss = static_cast<GoBoss7*>(boss_first_live_of(k_boss7_class));
        for (int frame = 0; frame < 120 && !boss; ++frame)
            boss = static_cast<GoBoss7*>(boss_after_frame(k_boss7_class));
        EXPECT_EQ(g_play_state.game_flags[GF_WEAPON], 5) << "the Star Blade worn";
        if (!boss) return nullptr;
        EXPECT_EQ(boss->home, D3DXVECTOR3(DEMO_BOSS7_HOME[0], DEMO_BOSS7_HOME[1], DEMO_BOSS7_HOME[2]));
        const float first_alpha = boss->alpha;
        EXPECT_TRUE(run_unharmed_until([] { return g_play_state.game_flags[GF_BATTLE] == 1; },
                                       DEMO_BOSS7_FADE_IN_TICKS + 60))
            << "the battle begins";
        EXPECT_LT(first_alpha, 0.5f);
        EXPECT_EQ(boss->alpha, 1.0f) << "faded in";
        EXPECT_EQ(boss->control.mode, 0) << "thinking";
        return boss;
    }
    // Its HP and maximum lowered to what one blow takes, so that the blow's tick finds it below 1
    // before its first phase's two-thirds rule would withdraw it.
    static void lower_giant_hp(GoBoss7& boss) { boss.status.hp = boss.status.max_hp = k_giant_hp_left; }
    // Swings at the giant's core from the line where its think holds the hero, until its defeat has
    // begun (its HP below 1); whether it did.
    bool strike_giant_core_down(GoBoss7& boss, int swings)
    {
        for (int swing = 0; swing < swings && boss.status.hp >= 1.0f; ++swing) {
            const GoXx* core = boss.part_slots[k_giant_core_part].get();
            const float x = core ? core->world._41 : boss.world._41;
            actor_set_position({x, 0.5f, k_giant_sword_line}, hero(), k_north);
            tap(DIK_Z);
        }
        return boss.status.hp < 1.0f;
    }
    // Its defeat begun: the defeat range, its burst, the battle's hands kept.
    void expect_giant_felled(const GoBoss7& boss)
    {
        EXPECT_TRUE(run_unharmed_until([&] { return boss.body.state == k_giant_defeat; }, 30)) << "it sags";
        EXPECT_TRUE(effect_shows(k_giant_defeat_burst) ||
                    run_unharmed_until([] { return effect_shows(k_giant_defeat_burst); }, 10))
            << "its burst";
    }
};

// "Morthane"'s arena from the hall's seventh gate: the giant faded in at its home; struck down on its
// core by the Star Blade from where its think holds the hero, it sags, writes its story and topic
// and the hero is sent back; won, the arena sends the hero back at once.
TEST_F(DemoGiant, MorthaneFallsToTheStarBladeOnItsCoreAndTheArenaIsWonOnce)
{
    GoBoss7* boss = enter_giant_arena(DEMO_BOSS7_ARENA_SCENE);
    ASSERT_NE(boss, nullptr) << "the arena's script makes the giant";
    EXPECT_EQ(boss->status.max_hp, 3000.0f) << "from its status row";
    EXPECT_EQ(boss->second_arena, 0);
    EXPECT_EQ(boss->phase, 0u);

    lower_giant_hp(*boss);
    // The in-process game runs with effects off; here the fall is heard.
    ASSERT_FALSE(sound_played(k_giant_fall_sound));
    g_play_effect = 1;
    ASSERT_TRUE(strike_giant_core_down(*boss, 30)) << "its core takes the sword, HP " << boss->status.hp;
    ASSERT_NO_FATAL_FAILURE(expect_giant_felled(*boss));
    ASSERT_TRUE(run_unharmed_until([] { return g_play_state.game_flags[DEMO_BOSS7_STORY_FLAG] != 0; }, 60))
        << "its defeat writes its story";
    EXPECT_TRUE(sound_played(k_giant_fall_sound));
    g_play_effect = 0;
    EXPECT_EQ(g_play_state.topics[k_boss7_topic].known, 1);
    ASSERT_TRUE(run_until_scene(DEMO_BOSS_HALL_SCENE, DEMO_BOSS7_WON_TICKS + 200)) << "back to the hall";
    EXPECT_EQ(g_play_state.game_flags[GF_BATTLE], 0);
    ASSERT_NO_FATAL_FAILURE(expect_back_in_the_hall());

    ASSERT_NO_FATAL_FAILURE(expect_sent_back_from_a_won_arena(DEMO_BOSS7_ARENA_SCENE, k_boss7_class));
}

// The last arena from the hall's eighth gate before Morthane is won: the giant in its second-arena
// form (its hands out of reach), struck down on its core; then the Shade is made beside it, and
// once its scene is over the hero is sent back.
TEST_F(DemoGiant, TheLastArenaFightsMorthaneInItsSecondFormThenHandsOverToTheShade)
{
    GoBoss7* boss = enter_giant_arena(DEMO_BOSS8_ARENA_SCENE);
    ASSERT_NE(boss, nullptr) << "the arena's script makes the giant first";
    EXPECT_EQ(boss->second_arena, 1);
    EXPECT_EQ(boss_first_live_of(k_boss8_class), nullptr);
    for (const BossBody& hand : boss->sides) {
        ASSERT_GT(hand.shapes.count, 0u);
        for (std::uint32_t i = 0; i < hand.shapes.count; ++i)
            EXPECT_EQ(hand.shapes.at(i)->centre.x, 99999.0f) << "its hands parked out of reach";
    }

    lower_giant_hp(*boss);
    ASSERT_TRUE(strike_giant_core_down(*boss, 30)) << "its core takes the sword, HP " << boss->status.hp;
    ASSERT_NO_FATAL_FAILURE(expect_giant_felled(*boss));
    ASSERT_TRUE(run_unharmed_until([] { return g_play_state.game_flags[DEMO_BOSS7_STORY_FLAG] != 0; }, 60));
    GoBoss* shade = nullptr;
    ASSERT_TRUE(run_unharmed_until([&] { return (shade = boss_first_live_of(k_boss8_class)) != nullptr; },
                                   DEMO_BOSS7_WON_TICKS + 60))
        << "the Shade is made";
    EXPECT_EQ(boss_first_live_of(k_boss7_class), boss) << "beside the fallen giant";
    EXPECT_NEAR(shade->world._43, DEMO_BOSS8_START[2], 1e-4f);
    ASSERT_TRUE(run_until_scene(DEMO_BOSS_HALL_SCENE, 1200)) << "its scene over, back to the hall";
    ASSERT_NO_FATAL_FAILURE(expect_back_in_the_hall());
}

} // namespace
