// A player's walking near a doorway of the hall he fights in: come up to its mouth, inside the
// doorway or beside it, he steps back in toward the hall; near it, he walks no nearer and leaps no
// more; clear of it, walking is his own.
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

} // namespace
