// The halls' doorways against the road: the halls stand on the road one after another, in its order,
// and each doorway leads to the stage beside it there.
#include "lib/demo_halls.h"
#include "lib/demo_road.h"
#include "lib/demo_scenes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <span>
#include <string>

namespace {

// The folder of the scene the stage is played in, as the scene list holds it.
std::string scene_path(const SceneSet& scenes, const DemoRoadStage& stage)
{
    return scenes.scenes.at(static_cast<std::size_t>(stage.scene_id)).path;
}

TEST(DemoHallLinks, EachHallStandsOnTheRoadInItsOrderAndLeadsToTheStagesBesideIt)
{
    const SceneSet scenes = demo_scene_set();
    const std::span<const DemoRoadStage> road = demo_road();
    const std::span<const DemoHall> halls = demo_halls();
    ASSERT_FALSE(halls.empty());
    const DemoRoadStage* first = demo_road_stage(halls.front().scene_id);
    ASSERT_NE(first, nullptr) << halls.front().title;
    ASSERT_GT(first, road.data()) << "a stage before the first hall, which its west doorway leads to";
    for (std::size_t i = 0; i < halls.size(); ++i) {
        const DemoHall& hall = halls[i];
        const DemoRoadStage* stage = first + i;
        ASSERT_LT(stage, road.data() + road.size()) << hall.title << " is past the road's end";
        ASSERT_EQ(stage->scene_id, hall.scene_id)
            << hall.title << " stands where the road has " << stage->name;
        ASSERT_NE(hall.west, nullptr) << hall.title;
        EXPECT_EQ(hall.west, scene_path(scenes, stage[-1])) << hall.title << "'s west doorway";
        if (i + 1 < halls.size()) {
            ASSERT_NE(hall.east, nullptr) << hall.title;
            EXPECT_EQ(hall.east, scene_path(scenes, stage[1])) << hall.title << "'s east doorway";
        }
    }
    EXPECT_EQ(halls.back().east, nullptr) << "the last hall's east doorway leads nowhere";
}

} // namespace
