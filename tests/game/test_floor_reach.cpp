// The floor check on a small walled floor: a square of floor inside four walls, both faces of each
// solid, and no floor beyond them, so that a jump over a wall leaves the hero on nothing.
#include "doubles/physics_world.h"
#include "floor_reach.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <vector>

namespace {

constexpr float k_half = 4.0f;
constexpr ActorBody k_body{.radius = 0.3f, .foot_offset = 0.1f};
const D3DXVECTOR3 k_arrival{0.25f, 0.5f, 0.25f};

std::vector<QcoTriangle> walled_floor(float wall, std::optional<float> roof)
{
    std::vector<QcoTriangle> triangles = physics_level(0.0f, 0.0f, 0.0f, k_half);
    const auto add = [&](const std::vector<QcoTriangle>& more) {
        triangles.insert(triangles.end(), more.begin(), more.end());
    };
    const QcoVec corners[] = {
        {-k_half, 0.0f, -k_half}, {k_half, 0.0f, -k_half}, {k_half, 0.0f, k_half}, {-k_half, 0.0f, k_half}};
    for (std::size_t i = 0; i < std::size(corners); ++i) {
        const QcoVec p = corners[i], q = corners[(i + 1) % std::size(corners)];
        const QcoVec p_top{p.x, wall, p.z}, q_top{q.x, wall, q.z};
        add(qco_quad(p, p_top, q_top, q));
        add(qco_quad(q, q_top, p_top, p));
    }
    if (roof)
        add(qco_quad({-k_half, *roof, -k_half}, {k_half, *roof, -k_half}, {k_half, *roof, k_half},
                     {-k_half, *roof, k_half}));
    return triangles;
}

class FloorReachTest : public PhysicsWorldTest {};

// A jump that clears a wall strands the hero past it; a lower jump, a taller wall or a roof that
// cuts the jump short keeps him in.
TEST_F(FloorReachTest, AJumpOverAWallOntoNoFloorStrandsTheHero)
{
    const struct {
        const char* name;
        float wall, rise;
        std::optional<float> roof;
        bool stranded;
    } cases[] = {
        {"a jump below the wall's top", 3.0f, 2.3f, std::nullopt, false},
        {"a jump above the wall's top", 3.0f, 4.6f, std::nullopt, true},
        {"a wall above the jump's top", 6.0f, 4.6f, std::nullopt, false},
        {"a roof on the walls", 3.0f, 4.6f, 3.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PhysicsMesh level[] = {{"level", walled_floor(c.wall, c.roof)}};
        place_collision(level);
        FloorReach reach({.body = k_body, .jump_rise = c.rise});
        const std::vector<FloorSpot> stuck = reach.dead_ends(k_arrival);
        EXPECT_EQ(!stuck.empty(), c.stranded);
        for (const FloorSpot& spot : stuck)
            EXPECT_GT(std::max(std::abs(spot.x), std::abs(spot.z)), k_half) << "past a wall";
    }
}

} // namespace
