#include "doubles/boss_world.h"
#include "game/g_hud.h"
#include "game/g_play_state.h"
#include "game/g_scene.h"
#include "lib/demo_bosses.h"
#include "lib/demo_room.h"
#include "lib/demo_scenes.h"
#include "object/actor/go_actor.h"
#include "object/boss/go_boss.h"

#include "demo_play_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr std::uint8_t k_boss8_class = 8;
constexpr int k_prepass_row = 11;

// The bench's view of a boss's draw items, read here on the running game.
struct BossDraw : BossWorldTest {
    using BossWorldTest::boss_items;
    using BossWorldTest::queue_step;
};

// The boss hall and the bosses' arenas on the running game: the hero walks in through the gates and
// watches the fights the arenas' scripts play.
class DemoBosses : public DemoPlayPass {
protected:
    // One frame with the hero kept whole; the arena's boss as the frame leaves it (none: null).
    GoBoss* boss_after_frame()
    {
        run_unharmed();
        return boss_first_live_of(k_boss8_class);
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
    ASSERT_NO_FATAL_FAILURE(enter(DEMO_BOSS_HALL_SCENE));
    const DemoBossGate& gate = *std::find_if(std::begin(DEMO_BOSS_GATES), std::end(DEMO_BOSS_GATES),
                                             [](const DemoBossGate& g) { return g.arena_scene != 0; });
    ASSERT_EQ(gate.arena_scene, DEMO_BOSS8_ARENA_SCENE);
    ASSERT_NO_FATAL_FAILURE(walk_into({gate.at[0] - 2.0f, 0.5f, gate.at[2]}, SCENE_ROAD_EAST, DEMO_BOSS8_ARENA_SCENE));
    EXPECT_EQ(g_play_state.game_flags[DEMO_MAP_ENTERED_FLAG], DEMO_BOSS8_ARENA_SCENE);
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
    ASSERT_NO_FATAL_FAILURE(wait_until_free());
    EXPECT_EQ(g_play_state.game_flags[DEMO_MAP_ENTERED_FLAG], DEMO_BOSS_HALL_SCENE);
    EXPECT_NEAR(g_player->world._43, DEMO_ARRIVAL[2], 0.5f) << "at the hall's arrival";
}

} // namespace
