#include "doubles/boss_world.h"
#include "game/g_game_flags.h"
#include "game/g_hud.h"
#include "game/g_play_state.h"
#include "game/g_scene.h"
#include "lib/demo_bosses.h"
#include "lib/demo_room.h"
#include "lib/demo_scenes.h"
#include "object/actor/go_actor.h"
#include "object/boss/go_boss.h"
#include "object/xx/go_xx.h"
#include "platform/dinput.h"

#include "demo_play_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

namespace {

constexpr std::uint8_t k_boss1_class = 2;
constexpr std::uint8_t k_boss8_class = 8;
constexpr int k_prepass_row = 11;
constexpr int k_boss1_topic = 7;
constexpr float k_boss1_sword_stand = 1.3f; // south of her feet, the hero facing her
constexpr float k_boss1_hp_left = 12.0f;
constexpr float k_north = std::numbers::pi_v<float> / 2.0f;

// The bench's view of a boss's draw items, read here on the running game.
struct BossDraw : BossWorldTest {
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

// GoBoss8's arena from its gate: the Shade fades in, plays its opening, stands its ground with its
// gauge shown and its items in the pre-pass row, fades out and is killed, and the hero is sent back.
TEST_F(DemoBosses, TheShadesArenaPlaysItsFightAndSendsTheHeroBackToTheHall)
{
    ASSERT_NO_FATAL_FAILURE(walk_to_arena(DEMO_BOSS8_ARENA_SCENE));
    EXPECT_NEAR(g_player->world._41, DEMO_BOSS8_ARENA_ARRIVAL[0], 0.5f);
    EXPECT_NEAR(g_player->world._43, DEMO_BOSS8_ARENA_ARRIVAL[2], 0.5f);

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
        actor_set_position(matrix_position(boss->world) + D3DXVECTOR3(0.0f, 0.5f, -k_boss1_sword_stand), hero(),
                           k_north);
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

    ASSERT_NO_FATAL_FAILURE(walk_to_arena(DEMO_BOSS1_ARENA_SCENE));
    int frames = 0;
    for (; g_play_state.scene_id == DEMO_BOSS1_ARENA_SCENE && frames < 200; ++frames) {
        run_unharmed();
        ASSERT_EQ(boss_first_live_of(k_boss1_class), nullptr) << "no statue in an arena won";
    }
    EXPECT_LT(frames, 200) << "sent back at once";
    ASSERT_TRUE(run_until_scene(DEMO_BOSS_HALL_SCENE, 300));
}

} // namespace
