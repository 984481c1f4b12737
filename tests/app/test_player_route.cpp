// A player's walking near a doorway of the hall he fights in: come up to its mouth, inside the
// doorway or beside it, he steps back in toward the hall; near it, he walks no nearer and leaps no
// more, and a foe whose blow would throw him out by it he circles toward the hall's inside; clear
// of it, walking is his own.
#include "player_route.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace {

TEST(PlayerRouteTest, AtADoorwaysMouthTheHeroStepsBackIntoTheHall)
{
    const std::vector<PlayerDoorway> doorways = {
        {.mouth = {-12.0f, 0.0f, 0.0f}, .inside = {0.0f, 0.0f, 0.0f}, .half_width = 1.5f}};
    const float camera_heading = std::numbers::pi_v<float> / 2;
    const std::vector<PlayerKey> back_in = player_arrows_toward(0.0f, camera_heading);
    const struct {
        SeenPoint hero;
        bool steps_back;
    } cases[] = {
        {{-11.9f, 0.0f, 0.0f}, true},  // at the mouth
        {{-12.5f, 0.0f, 1.0f}, true},  // in the doorway
        {{-11.5f, 0.0f, -1.9f}, true}, // beside its post
        {{-11.9f, 0.0f, 2.5f}, false}, // along the wall, past the post
        {{-11.0f, 0.0f, 0.0f}, false}, // a blade's reach in from a foe in the mouth
        {{0.0f, 0.0f, 0.0f}, false},   // the hall's middle
    };
    for (const auto& c : cases) {
        const SeenFigure hero{.look = "hero", .place = c.hero};
        EXPECT_EQ(player_keys_clear_of(doorways, hero, camera_heading),
                  c.steps_back ? back_in : std::vector<PlayerKey>{})
            << c.hero.x << ", " << c.hero.z;
    }
}

// The west doorway; by the camera's heading, left walks toward its mouth and up along its wall.
TEST(PlayerRouteTest, NearADoorwaysMouthTheHeroWalksNoNearerAndLeapsNoMore)
{
    const std::vector<PlayerDoorway> doorways = {
        {.mouth = {-12.0f, 0.0f, 0.0f}, .inside = {0.0f, 0.0f, 0.0f}, .half_width = 1.5f}};
    const float camera_heading = 0.0f;
    using enum PlayerKey;
    const std::vector<PlayerKey> wanted = {up, left, swing, leap};
    const struct {
        SeenPoint hero;
        std::vector<PlayerKey> kept;
    } cases[] = {
        {{-10.5f, 0.0f, 0.0f}, {up, swing}},      // a run's step from the mouth
        {{-10.5f, 0.0f, 3.0f}, {up, swing}},      // as near beside its post
        {{-8.5f, 0.0f, 0.0f}, {up, left, swing}}, // a leap's flight from it
        {{-7.0f, 0.0f, 0.0f}, wanted},            // clear of it
        {{-10.5f, 0.0f, 7.0f}, wanted},           // along the wall, far past the post
    };
    for (const auto& c : cases) {
        const SeenFigure hero{.look = "hero", .place = c.hero};
        EXPECT_EQ(player_keys_short_of(doorways, hero, camera_heading, wanted), c.kept)
            << c.hero.x << ", " << c.hero.z;
    }
    EXPECT_EQ(player_keys_short_of({}, SeenFigure{.place = {-12.0f, 0.0f, 0.0f}}, camera_heading, wanted),
              wanted)
        << "a scene without a doorway that leads out";
}

// The west doorway, its mouth 3 wide; by the camera's heading, right walks in, and up and down along
// the wall.
TEST(PlayerRouteTest, AFoeWhoseBlowThrowsTheHeroOutByADoorwayHeCirclesTowardTheInside)
{
    const std::vector<PlayerDoorway> doorways = {
        {.mouth = {-12.0f, 0.0f, 0.0f}, .inside = {0.0f, 0.0f, 0.0f}, .half_width = 1.5f}};
    const float camera_heading = 0.0f, thrown_back = 4.5f;
    using enum PlayerKey;
    const struct {
        SeenPoint hero, foe;
        std::vector<PlayerKey> round;
        const char* why;
    } cases[] = {
        {{-9.7f, 0.0f, 0.0f}, {-9.0f, 0.0f, -0.7f}, {up, right}, "the foe inward, the mouth behind him"},
        {{-9.5f, 0.0f, 0.0f}, {-9.0f, 0.0f, 0.5f}, {down, right}, "round the other side"},
        {{-9.5f, 0.0f, 2.8f}, {-9.0f, 0.0f, 3.3f}, {down, right}, "beside the post, thrown slantwise out"},
        {{-10.0f, 0.0f, 0.0f}, {-11.0f, 0.0f, 0.0f}, {}, "the foe in the mouth throws him in"},
        {{-10.0f, 0.0f, 5.0f}, {-9.0f, 0.0f, 5.0f}, {}, "beside the doorway, thrown against its wall"},
        {{-5.0f, 0.0f, 0.0f}, {-4.0f, 0.0f, 0.0f}, {}, "the throw falls short of the mouth"},
        {{-9.5f, 0.0f, 0.0f}, {-9.5f, 0.0f, 0.0f}, {}, "no way to be thrown"},
    };
    for (const auto& c : cases) {
        const SeenFigure hero{.look = "hero", .place = c.hero};
        EXPECT_EQ(player_keys_round(doorways, hero, c.foe, thrown_back, camera_heading), c.round) << c.why;
    }
    const SeenFigure before_the_mouth{.place = {-10.0f, 0.0f, 0.0f}};
    const SeenPoint foe_inward{-9.0f, 0.0f, 0.0f};
    EXPECT_TRUE(player_keys_round({}, before_the_mouth, foe_inward, thrown_back, camera_heading).empty())
        << "a scene without a doorway that leads out";
    EXPECT_TRUE(player_keys_round(doorways, before_the_mouth, foe_inward, 1.5f, camera_heading).empty())
        << "thrown no farther than a step, he stays in";
}

} // namespace
