#include "doubles/boss_world.h"
#include "game/g_fade.h"
#include "game/g_game_flags.h"
#include "game/g_hud.h"
#include "game/g_play_state.h"
#include "game/g_scene.h"
#include "gfx/g_gfx.h"
#include "lib/demo_bosses.h"
#include "lib/demo_room.h"
#include "lib/demo_scenes.h"
#include "object/actor/go_actor.h"
#include "object/boss/go_boss.h"
#include "object/boss/go_boss1_local.h"
#include "object/boss/go_boss2_local.h"
#include "object/boss/go_boss8_local.h"
#include "object/go_mesh.h"
#include "object/xx/go_xx.h"
#include "platform/dinput.h"

#include "demo_bosses_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <vector>

namespace {

constexpr std::uint8_t k_boss1_class = 2;
constexpr std::uint8_t k_boss8_class = 8;
constexpr int k_prepass_row = 11;
constexpr int k_boss1_topic = 7;
constexpr float k_boss1_sword_stand = 1.3f; // south of her feet, the hero facing her
constexpr float k_boss1_hp_left = 12.0f;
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

TEST_F(DemoBosses, TheLedgesGateLeadsToTheBossHallWhoseDoorwayLeadsBack)
{
    ASSERT_NO_FATAL_FAILURE(arrive_by_the_ledge_gate());
    EXPECT_EQ(play_flag(DEMO_MAP_ENTERED_FLAG), DEMO_BOSS_HALL_SCENE);
    EXPECT_NEAR(g_player->world._41, DEMO_ARRIVAL[0], 0.5f) << "at the hall's arrival";
    EXPECT_NEAR(g_player->world._43, DEMO_ARRIVAL[2], 0.5f);

    ASSERT_NO_FATAL_FAILURE(
        walk_through({0.0f, 0.5f, DEMO_ROOM_HALF - 1.0f}, SCENE_ROAD_NORTH, DEMO_FIRST_MAP_SCENE));
    EXPECT_EQ(play_flag(DEMO_MAP_ENTERED_FLAG), 1);
}

// The last arena from its gate once Morthane is won: the Shade fades in, plays its opening, stands
// its ground with its gauge shown and its items in the pre-pass row, fades out and is killed, and
// the hero is sent back.
TEST_F(DemoBosses, TheShadesArenaPlaysItsFightAndSendsTheHeroBackToTheHall)
{
    play_flag(demo_boss_gate(DEMO_BOSS7_ARENA_SCENE).story_flag) = 1;
    ASSERT_NO_FATAL_FAILURE(walk_to_arena(DEMO_BOSS8_ARENA_SCENE));
    EXPECT_NEAR(g_player->world._41, DEMO_BOSS7_ARRIVAL[0], 0.5f);
    EXPECT_NEAR(g_player->world._43, DEMO_BOSS7_ARRIVAL[2], 0.5f);

    GoBoss* boss = nullptr;
    for (int frame = 0; frame < 120 && !boss; ++frame)
        boss = boss_after_frame();
    ASSERT_NE(boss, nullptr) << "the arena's script makes the Shade";
    EXPECT_EQ(boss->status.max_hp, DEMO_BOSS8_HP) << "from its status row";
    EXPECT_NEAR(boss->world._43, demo_boss_gate(DEMO_BOSS8_ARENA_SCENE).start[2], 1e-4f);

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
    demo_road_be_the_hero_of(DEMO_BOSS1_ARENA_SCENE);
    ASSERT_NO_FATAL_FAILURE(walk_to_arena(DEMO_BOSS1_ARENA_SCENE));
    GoBoss* boss = boss_first_live_of(k_boss1_class);
    for (int frame = 0; frame < 120 && !boss; ++frame)
        boss = boss_after_frame(k_boss1_class);
    ASSERT_NE(boss, nullptr) << "the arena's script makes the statue";
    const DemoBossGate& brisannes = demo_boss_gate(DEMO_BOSS1_ARENA_SCENE);
    EXPECT_NEAR(boss->world._41, brisannes.start[0], 1e-4f);
    EXPECT_NEAR(boss->world._42, brisannes.start[1], 1e-4f);
    EXPECT_NEAR(boss->world._43, brisannes.start[2], 1e-4f);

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
    EXPECT_EQ(play_flag(GF_BATTLE), 1);
    EXPECT_NEAR(g_player->world._41, brisannes.arrival[0], 0.5f);
    EXPECT_NEAR(g_player->world._43, brisannes.arrival[2], 0.5f);
    EXPECT_NEAR(g_player->world._42, brisannes.lift, 0.5f) << "on the raised floor";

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
    ASSERT_TRUE(run_unharmed_until(
        [] { return play_flag(demo_boss_gate(DEMO_BOSS1_ARENA_SCENE).story_flag) != 0; }, 600))
        << "its defeat writes its story";
    EXPECT_EQ(g_play_state.topics[k_boss1_topic].known, 1);
    ASSERT_TRUE(run_until_scene(DEMO_BOSS_HALL_SCENE, 300)) << "back to the hall after the battle";
    EXPECT_EQ(play_flag(GF_BATTLE), 0);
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
    demo_road_be_the_hero_of(DEMO_BOSS2_ARENA_SCENE);
    ASSERT_NO_FATAL_FAILURE(walk_to_arena(DEMO_BOSS2_ARENA_SCENE));
    const DemoBossGate& tormols = demo_boss_gate(DEMO_BOSS2_ARENA_SCENE);
    EXPECT_NEAR(g_player->world._41, tormols.arrival[0], 0.5f);
    EXPECT_NEAR(g_player->world._43, tormols.arrival[2], 0.5f);
    auto* boss = static_cast<GoBoss2*>(boss_first_live_of(k_boss2_class));
    for (int frame = 0; frame < 120 && !boss; ++frame)
        boss = static_cast<GoBoss2*>(boss_after_frame(k_boss2_class));
    ASSERT_NE(boss, nullptr) << "the arena's script makes Tormol";
    EXPECT_EQ(boss->status.max_hp, 1800.0f) << "from its status row";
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
    EXPECT_EQ(play_flag(GF_BATTLE), 1);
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
    ASSERT_TRUE(run_unharmed_until(
        [] { return play_flag(demo_boss_gate(DEMO_BOSS2_ARENA_SCENE).story_flag) != 0; }, 600))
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
    EXPECT_EQ(play_flag(GF_BATTLE), 0);
    ASSERT_NO_FATAL_FAILURE(expect_back_in_the_hall());

    ASSERT_NO_FATAL_FAILURE(expect_sent_back_from_a_won_arena(DEMO_BOSS2_ARENA_SCENE, k_boss2_class));
}

} // namespace
