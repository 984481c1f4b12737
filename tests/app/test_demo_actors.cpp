#include "game/g_scene.h"
#include "game/g_scene_map.h"
#include "lib/demo_game_data.h"
#include "lib/demo_room.h"
#include "object/actor/go_actor.h"
#include "object/go_mesh.h"

#include "scene_road_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint8_t k_floor_surface = 1;

// The first map's people on the running game: the hero and the elder stand on the room's floor,
// and the villager on the platform rides it up and back down through the show.
class DemoActors : public SceneRoadPass {
protected:
    static float feet(const GoActor& actor) { return actor.world._42 - actor.foot_offset; }

    static void expect_standing_on_the_floor(const GoActor* actor)
    {
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(actor->on_ground, 1);
        EXPECT_NEAR(feet(*actor), 0.0f, 0.01f);
        EXPECT_EQ(actor->standing_surface, k_floor_surface);
    }
};

TEST_F(DemoActors, TheHeroAndTheElderStandAndTheVillagerRidesThePlatform)
{
    ASSERT_NO_FATAL_FAILURE(enter_first_map());
    for (int frame = 0; frame < 60; ++frame)
        run_frame(k_tick);
    {
        SCOPED_TRACE("the hero");
        expect_standing_on_the_floor(g_player);
    }
    {
        SCOPED_TRACE("the elder");
        expect_standing_on_the_floor(scene_find_actor(DEMO_SPEAKER_CAST)); // keyed by its cast
    }

    const GoActor* rider = scene_find_actor(DEMO_RIDER_KEY);
    const GoMesh* platform = scene_find_mesh("platform");
    ASSERT_NE(rider, nullptr);
    ASSERT_NE(platform, nullptr);
    const float low = platform->world._42;
    float highest = low;
    // The show waits for the elder's event, whose pages the action key turns; it ends by asking
    // for the second map.
    int first_off = -1; // the first frame that finds the rider's feet off the platform's top
    run_until_scene_request(3000, [&](int frame) {
        highest = std::max(highest, platform->world._42);
        const float off = feet(*rider) - (platform->world._42 + DEMO_PLATFORM_TOP);
        if (std::fabs(off) > 0.05f && first_off < 0) first_off = frame;
    });
    EXPECT_EQ(first_off, -1);
    EXPECT_NEAR(highest, low + DEMO_PLATFORM_RISE, 0.25f) << "the platform rose";
    EXPECT_NEAR(platform->world._42, low, 0.25f) << "and came back down";
}

} // namespace
