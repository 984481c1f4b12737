// The boss hall and the arenas its gates lead to, played in process on the demo data: the fixture
// every boss's headless runs share.
#pragma once

#include "doubles/boss_world.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "lib/demo_bosses.h"
#include "lib/demo_road.h"
#include "lib/demo_room.h"
#include "lib/demo_scenes.h"
#include "object/boss/go_boss.h"
#include "platform/dinput.h"
#include "platform/impl/dinput_seams.h"

#include "demo_play_fixture.h"
#include "demo_road_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <numbers>
#include <optional>

// The bench's view of a boss's draw items, read here on the running game.
struct BossDraw : BossWorldTest {
    using BossWorldTest::batch_vertices;
    using BossWorldTest::boss_items;
    using BossWorldTest::grey_bytes;
    using BossWorldTest::queue_step;
};

// The boss hall and the bosses' arenas on the running game: the hero walks in through the gates and
// watches the fights the arenas' scripts play.
class DemoBosses : public DemoPlayPass {
protected:
    static constexpr float k_north = std::numbers::pi_v<float> / 2.0f; // the hero's facing toward +z

    // One frame with the hero kept whole; the arena's boss of the class as the frame leaves it
    // (none: null).
    GoBoss* boss_after_frame(std::uint8_t class_code = GO_CLASS_BOSS8)
    {
        run_unharmed();
        return boss_first_live_of(class_code);
    }
    // Along the whole road, then up the first room's ledge and through its gate, as a player comes
    // to the hall: the gate's seal lifts at the room's entry once the road is won.
    void arrive_by_the_ledge_gate()
    {
        win_the_road();
        ASSERT_NO_FATAL_FAILURE(enter(DEMO_FIRST_MAP_SCENE));
        const D3DXVECTOR3 before_gate(DEMO_LEDGE_GATE_POSITION[0], DEMO_LEDGE_HEIGHT + 0.5f,
                                      DEMO_LEDGE_GATE_POSITION[2] + 2.0f);
        ASSERT_NO_FATAL_FAILURE(walk_through(before_gate, SCENE_ROAD_SOUTH, DEMO_BOSS_HALL_SCENE));
    }
    // From the hall through the gate of the arena's scene, to the arena's arrival, the boss before
    // it on the road won, so that its gate is open.
    void walk_to_arena(int arena_scene)
    {
        if (const std::optional<int> waits_for = demo_road_gate_waits_for(arena_scene))
            play_flag(demo_road_won_flag(*waits_for)) = 1;
        ASSERT_NO_FATAL_FAILURE(enter(DEMO_BOSS_HALL_SCENE));
        const DemoBossGate& gate =
            *std::find_if(std::begin(DEMO_BOSS_GATES), std::end(DEMO_BOSS_GATES),
                          [&](const DemoBossGate& g) { return g.arena_scene == arena_scene; });
        const bool west = gate.at[0] < 0.0f;
        ASSERT_NO_FATAL_FAILURE(walk_into({gate.at[0] + (west ? 2.0f : -2.0f), 0.5f, gate.at[2]},
                                          west ? SCENE_ROAD_WEST : SCENE_ROAD_EAST, arena_scene));
        EXPECT_EQ(play_flag(DEMO_MAP_ENTERED_FLAG), arena_scene);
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
    // The key down for one poll, then ten frames.
    void tap(BYTE key)
    {
        dinput_seam_queue_keys({key});
        run_unharmed();
        dinput_seam_queue_keys({});
        run_unharmed(10);
    }
    // Frames with the hero kept whole until the boss enters the state; whether it did.
    bool run_until_state(const GoBoss& boss, std::int32_t state, int frames)
    {
        return run_unharmed_until([&] { return boss.body.state == state; }, frames);
    }
    void expect_back_in_the_hall()
    {
        ASSERT_NO_FATAL_FAILURE(wait_until_free());
        EXPECT_EQ(play_flag(DEMO_MAP_ENTERED_FLAG), DEMO_BOSS_HALL_SCENE);
        EXPECT_NEAR(g_player->world._43, DEMO_ARRIVAL[2], 0.5f) << "at the hall's arrival";
    }
};
