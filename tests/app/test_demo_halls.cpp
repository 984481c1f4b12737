#include "game/g_play_state.h"
#include "game/g_scene.h"
#include "lib/demo_enemies.h"
#include "lib/demo_halls.h"
#include "lib/demo_room.h"
#include "lib/demo_scenes.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/go_script.h"
#include "object/obj_pools.h"
#include "platform/dinput.h"

#include "frame_patch.h"
#include "scene_road_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

namespace {

float flat_distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

// The halls on the running game: the hero walks through their doorways, and meets their enemies.
class DemoHalls : public SceneRoadPass {
protected:
    void SetUp() override
    {
        SceneRoadPass::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(enter_first_map());
        ASSERT_NO_FATAL_FAILURE(wait_until_free());
    }

    static GoActor* first_of_cast(std::int32_t cast)
    {
        for (GoActor* actor : live_objects(g_pool_actor))
            if (actor->cast == cast) return actor;
        return nullptr;
    }
};

constexpr float k_east = SCENE_ROAD_EAST;
constexpr float k_west = SCENE_ROAD_WEST;

TEST_F(DemoHalls, TheHeroWalksFromTheSecondRoomIntoBothHallsAndBack)
{
    g_play_state.game_flags[DEMO_NEXT_MAP_FLAG] = 1;
    ASSERT_TRUE(run_until_scene(DEMO_SECOND_MAP_SCENE, 300));
    ASSERT_NO_FATAL_FAILURE(wait_until_free());

    const float inside = DEMO_ROOM_HALF - 1.0f;
    ASSERT_NO_FATAL_FAILURE(walk_through({inside, 0.5f, DEMO_EAST_DOOR_Z}, k_east, DEMO_LONG_HALL_SCENE));
    EXPECT_EQ(g_play_state.game_flags[DEMO_MAP_ENTERED_FLAG], DEMO_LONG_HALL_SCENE);
    EXPECT_NEAR(g_player->world._41, DEMO_HALL_WEST_ARRIVAL[0], 0.5f) << "in by the west doorway";
    for (const DemoHallPlacement& enemy : demo_halls()[0].placements)
        EXPECT_NE(first_of_cast(demo_cast_of(enemy.kind)), nullptr) << "kind " << enemy.kind;

    ASSERT_NO_FATAL_FAILURE(walk_through({inside, 0.5f, 0.0f}, k_east, DEMO_CANOPY_HALL_SCENE));
    EXPECT_EQ(g_play_state.game_flags[DEMO_MAP_ENTERED_FLAG], DEMO_CANOPY_HALL_SCENE);
    for (const DemoHallPlacement& enemy : demo_halls()[1].placements)
        EXPECT_NE(first_of_cast(demo_cast_of(enemy.kind)), nullptr) << "kind " << enemy.kind;

    ASSERT_NO_FATAL_FAILURE(walk_through({-inside, 0.5f, 0.0f}, k_west, DEMO_LONG_HALL_SCENE));
    EXPECT_EQ(g_play_state.game_flags[DEMO_MAP_ENTERED_FLAG], DEMO_LONG_HALL_SCENE);
    EXPECT_NEAR(g_player->world._41, DEMO_HALL_EAST_ARRIVAL[0], 0.5f) << "in by the east doorway";

    ASSERT_NO_FATAL_FAILURE(walk_through({-inside, 0.5f, 0.0f}, k_west, DEMO_SECOND_MAP_SCENE));
    EXPECT_EQ(g_play_state.game_flags[DEMO_MAP_ENTERED_FLAG], 2);
    EXPECT_NEAR(g_player->world._41, DEMO_EAST_DOOR_ARRIVAL[0], 0.5f) << "back inside the east doorway";
    EXPECT_NEAR(g_player->world._43, DEMO_EAST_DOOR_ARRIVAL[2], 0.5f);
}

// The Canopy Hall's east doorway is closed: walking into it leads nowhere.
TEST_F(DemoHalls, TheStoneGateClosesTheLastHallsEastDoorway)
{
    ASSERT_NO_FATAL_FAILURE(enter(DEMO_CANOPY_HALL_SCENE));
    actor_set_position(D3DXVECTOR3(DEMO_ROOM_HALF - 1.0f, 0.5f, 0.0f), *g_player, k_east);
    run_frame(k_tick);
    const BYTE key = key_toward(k_east);
    for (int frame = 0; frame < 90; ++frame) {
        keep_hero_whole();
        dinput_seam_queue_keys({key});
        run_frame(k_tick);
    }
    dinput_seam_queue_keys({});
    EXPECT_EQ(g_play_state.scene_id, DEMO_CANOPY_HALL_SCENE);
    EXPECT_EQ(g_play_state.requested_scene_id, 0);
    EXPECT_LT(g_player->world._41, DEMO_ROOM_HALF) << "held by the gate";
}

// ---- Each kind in its hall ------------------------------------------------------------------------
// One row per kind: the hero is put beside the kind's enemy in its hall and the row's check runs
// the game with the hero kept whole.

// A phantom or a blinker attacks, fades out and comes back visible within 7.5 of the hero.
void fades_out_after_an_attack_and_reappears_beside_the_hero(GoActor& enemy, const std::function<void()>& tick)
{
    bool attacked = false, faded = false;
    for (int frame = 0; frame < 3000; ++frame) {
        tick();
        attacked = attacked || enemy.script.current_action == ACTOR_ACTION_ATTACK;
        faded = faded || (attacked && enemy.alpha < 0.5f);
        if (faded && enemy.alpha == 1.0f) {
            EXPECT_LE(flat_distance(actor_position(enemy), actor_position(*g_player)), 7.5f);
            return;
        }
    }
    ADD_FAILURE() << "attacked " << attacked << ", faded " << faded << ", alpha " << enemy.alpha;
}

struct HallBehaviour {
    const char* what;
    int kind;
    void (*check)(GoActor& enemy, const std::function<void()>& tick); // `tick` runs one frame
};

const HallBehaviour k_hall_behaviours[] = {
    {"PhantomFadesOutAndReappearsBesideTheHero", 14, fades_out_after_an_attack_and_reappears_beside_the_hero},
    {"BlinkerFadesOutAndReappearsBesideTheHero", 54, fades_out_after_an_attack_and_reappears_beside_the_hero},
};

class DemoHallKinds : public DemoHalls, public ::testing::WithParamInterface<HallBehaviour> {
public:
    void run_kept_whole()
    {
        keep_hero_whole();
        run_frame(k_tick);
    }
};

int hall_of(int kind)
{
    for (const DemoHall& hall : demo_halls())
        for (const DemoHallPlacement& enemy : hall.placements)
            if (enemy.kind == kind) return hall.scene_id;
    return 0;
}

TEST_P(DemoHallKinds, BehavesInItsHall)
{
    const HallBehaviour& behaviour = GetParam();
    const int scene = hall_of(behaviour.kind);
    ASSERT_NE(scene, 0) << "kind " << behaviour.kind << " stands in no hall";
    ASSERT_NO_FATAL_FAILURE(enter(scene));
    GoActor* enemy = first_of_cast(demo_cast_of(behaviour.kind));
    ASSERT_NE(enemy, nullptr);
    const D3DXVECTOR3 at = actor_position(*enemy);
    actor_set_position(D3DXVECTOR3(at.x - 2.0f, 0.5f, at.z), *g_player, 0.0f);
    behaviour.check(*enemy, [this] { run_kept_whole(); });
}

INSTANTIATE_TEST_SUITE_P(Kinds, DemoHallKinds, ::testing::ValuesIn(k_hall_behaviours),
                         [](const ::testing::TestParamInfo<HallBehaviour>& info) { return info.param.what; });

} // namespace
