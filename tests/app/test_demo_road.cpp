// The demo's road's doors, which it seals until their stage is won, and the Nest Hall's diver within
// a blade's reach. The road played as a player plays it, from a new game on, is the road's
// campaign (test_demo_road_campaign.cpp).
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "lib/demo_enemies.h"
#include "lib/demo_halls.h"
#include "lib/demo_road.h"
#include "lib/demo_room.h"
#include "lib/demo_scenes.h"
#include "object/actor/go_actor.h"
#include "object/go_script.h"

#include "demo_play_fixture.h"
#include "demo_road_bot.h"
#include "demo_road_fixture.h"
#include "player_bot.h"
#include "scene_road_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The road walked from a new game, and its sealed doors.
class DemoRoadWalks : public DemoPlayPass {
protected:
    static bool won(int scene_id) { return play_flag(demo_road_won_flag(scene_id)) == 1; }
};

// A hall's east doorway is sealed, and says so, until every foe of the hall has fallen; then it
// opens onto the next hall.
TEST_F(DemoRoadWalks, AHallsEastDoorwayOpensOnceTheHallIsWon)
{
    const DemoHall& hall = demo_halls().front();
    const MapVec before_east = demo_hall_point(hall, {DEMO_ROOM_HALF - 1.0f, 0.5f, 0.0f});
    ASSERT_NO_FATAL_FAILURE(enter(hall.scene_id));
    EXPECT_NE(script_find_running("door"), nullptr);
    walk_at(before_east, SCENE_ROAD_EAST);
    EXPECT_EQ(g_play_state.requested_scene_id, 0) << "held by the seal";
    EXPECT_EQ(g_play_state.scene_id, hall.scene_id);
    EXPECT_FALSE(won(hall.scene_id));

    for (GoActor* actor : live_objects(g_pool_actor))
        if (actor->cast_flags & ACTOR_CAST_ENEMY) actor_kill(*actor);
    ASSERT_TRUE(run_unharmed_until([] { return won(demo_halls().front().scene_id); }, 120));
    ASSERT_NO_FATAL_FAILURE(walk_through({before_east[0], before_east[1], before_east[2]}, SCENE_ROAD_EAST,
                                         demo_halls()[1].scene_id));
}

// The Turret Hall's timed turret takes no blow: the hall is won once every foe a blow can fell has
// fallen, the turret standing on.
TEST_F(DemoRoadWalks, AHallIsWonRoundTheFoesNoBlowReaches)
{
    ASSERT_NO_FATAL_FAILURE(enter(DEMO_TURRET_HALL_SCENE));
    for (GoActor* actor : live_objects(g_pool_actor))
        if ((actor->cast_flags & ACTOR_CAST_ENEMY) && (actor->hit_shape.class_bits & HIT_ACTIVE))
            actor_kill(*actor);
    ASSERT_TRUE(run_unharmed_until([] { return won(DEMO_TURRET_HALL_SCENE); }, 120));
    EXPECT_EQ(play_flag(GF_LIVE_ENEMIES), demo_road_stage(DEMO_TURRET_HALL_SCENE)->standing);
    EXPECT_GT(play_flag(GF_LIVE_ENEMIES), 0) << "the turret stands on";
}

// Up held from the walk out through a room's north doorway, on through the other room's arrival
// and a second after the hero is free there, keeps the hero in the room it came to: the Forest
// Road from the Starting Room, and the Starting Room from the Forest Road.
TEST_F(DemoRoadWalks, UpHeldOnArrivingByTheNorthDoorwayDoesNotWalkBackOut)
{
    const auto hold_up = [this] {
        keep_hero_whole();
        dinput_seam_queue_keys({DIK_UP});
        run_frame(k_tick);
    };
    const auto free = [] { return g_player && !script_event_running() && g_player->on_ground; };
    ASSERT_NO_FATAL_FAILURE(enter_second_map());
    for (const std::int32_t room : {DEMO_FIRST_MAP_SCENE, DEMO_SECOND_MAP_SCENE}) {
        SCOPED_TRACE(room);
        actor_set_position(D3DXVECTOR3(0.0f, 0.5f, DEMO_ROOM_HALF - 1.0f), hero(), SCENE_ROAD_NORTH);
        for (int frame = 0; frame < 300 && g_play_state.scene_id != room; ++frame)
            hold_up();
        ASSERT_EQ(g_play_state.scene_id, room) << "out through the doorway";
        for (int frame = 0; frame < 300 && (g_scene_pending != 0 || !free()); ++frame)
            hold_up();
        ASSERT_TRUE(free());
        for (int frame = 0; frame < DEMO_ROAD_FRAMES_PER_SECOND; ++frame)
            hold_up();
        dinput_seam_queue_keys({});
        EXPECT_EQ(g_play_state.scene_id, room) << "walked back out";
        EXPECT_EQ(g_play_state.requested_scene_id, 0);
    }
}

// On Normal the diver never dives, and it does not climb out of a blade's reach either: for half a
// minute after the Nest Hall is entered its body stays within the plain bot's reach of the floor.
TEST_F(DemoRoadWalks, TheNestHallsDiverStaysWithinABladesReach)
{
    const float k_blade_reach = DemoRoadBotRules{}.high;
    constexpr int k_half_a_minute = 30 * DEMO_ROAD_FRAMES_PER_SECOND;
    ASSERT_NO_FATAL_FAILURE(enter(DEMO_NEST_HALL_SCENE));
    GoActor* diver = nullptr;
    for (GoActor* actor : live_objects(g_pool_actor))
        if (actor->cast == demo_cast_of(33)) diver = actor;
    ASSERT_NE(diver, nullptr);
    const float floor = diver->placement_ground;
    float highest = 0.0f;
    bool dived = false;
    for (int frame = 0; frame < k_half_a_minute; ++frame) {
        run_unharmed();
        highest = std::max(highest, actor_position(*diver).y + diver->hit_shape_height - floor);
        const std::int32_t action = diver->script.current_action;
        dived = dived || action == 300 || action == ACTOR_ACTION_ATTACK;
    }
    EXPECT_LE(highest, k_blade_reach);
    EXPECT_FALSE(dived) << "a dive, or the strike that only a dive starts";
}

// How high a flyer holds itself in its hall's fight at the lowest, over the floor: its row's hover
// height, but the nester's think holds it at 7.0 whatever its row, and the diver's at 5.5 once its
// row lets it rise at all; a roofed hall's flyers no higher than the roof's underside.
float flight_height(const DemoHall& hall, int kind)
{
    constexpr int k_nester = 25, k_diver = 33;
    constexpr float k_nester_height = 7.0f, k_diver_height = 5.5f;
    const EnemyHoverRecord& hover = demo_enemy_kind(kind).hover;
    float height = hover.hover_height;
    if (kind == k_nester) height = k_nester_height;
    if (kind == k_diver && hover.rise_speed > 0.0f) height = k_diver_height;
    return hall.roofed ? std::min(height, hall.wall_height) : height;
}

// The top of a hall's usual view over the floor, `ahead` beyond the hero on the floor whom its eye
// follows from behind and above.
float view_top(const MapCameraDesc& camera, float ahead)
{
    const float pitch = camera.eye.orbit_pitch, distance = camera.eye.orbit_distance;
    const float across = distance * std::cos(pitch) + ahead;
    return distance * std::sin(pitch) + across * std::tan(camera.view_angle / 2.0f - pitch);
}

// Every foe of every hall comes into the view of a hero who walks up to it on the floor: at the
// height it holds in its fight, it stands below the top of the hall's usual view where the hero,
// a blade's reach before it, strikes at it. The Sky Arena's trio, made by its challenge, fly in
// the arena's own far view.
TEST(DemoRoadSight, EveryHallsFoesFlyWithinTheViewOfAHeroStrikingAtThem)
{
    const float reach = PlayerBotRules{}.reach;
    for (const DemoHall& hall : demo_halls()) {
        const MapCameraDesc camera = hall.cameras.empty() ? demo_room_camera() : hall.cameras.front();
        std::vector<int> kinds;
        for (const DemoHallPlacement& foe : hall.placements)
            kinds.push_back(foe.kind);
        if (hall.scene_id == DEMO_SKY_ARENA_SCENE) kinds.insert(kinds.end(), {60, 61, 62});
        for (const int kind : kinds)
            EXPECT_LE(flight_height(hall, kind), view_top(camera, reach))
                << hall.title << ": kind " << kind << " flies over the view";
    }
}

// The ledge's gate to the boss hall stays sealed while the road's last hall is not won.
TEST_F(DemoRoadWalks, TheLedgesGateStaysSealedUntilTheLastHallIsWon)
{
    EXPECT_NE(script_find_running("door"), nullptr);
    walk_at({DEMO_LEDGE_GATE_POSITION[0], DEMO_LEDGE_HEIGHT + 0.5f, DEMO_LEDGE_GATE_POSITION[2] + 2.0f},
            SCENE_ROAD_SOUTH);
    EXPECT_EQ(g_play_state.requested_scene_id, 0);
    EXPECT_EQ(g_play_state.scene_id, DEMO_FIRST_MAP_SCENE);
}

} // namespace
