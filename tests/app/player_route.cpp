#include "player_route.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <utility>

namespace {

// Within this of a point the hero stands at it.
constexpr float k_at_point = 0.8f;
// Walking, a hero that has come no further than this in so many ticks is held by something in the
// way: it steps aside at a right angle for a while.
constexpr float k_stuck_distance = 0.3f;
constexpr int k_stuck_ticks = 40;
constexpr int k_aside_ticks = 25;
// How near a doorway's mouth, inside or beside it, the hero comes before he steps back in: a blade's
// reach at a foe in the mouth still finds it from there.
constexpr float k_clear_of_mouth = 0.6f;
// How near a doorway's mouth the hero walks no nearer, and leaps no more: the turn about after a run
// carries him half a step on, and a leap's swings in the air, its landing and the dash after it
// three steps and more.
constexpr float k_walk_short_of_mouth = 2.0f;
constexpr float k_leap_short_of_mouth = 4.5f;

// The heading from a doorway's mouth into the scene.
float inward_heading(const PlayerDoorway& doorway)
{
    return std::atan2(doorway.inside.z - doorway.mouth.z, doorway.inside.x - doorway.mouth.x);
}

// The hero stands within `margin` of the doorway's mouth, inside the doorway or beside it.
bool near_mouth(const PlayerDoorway& doorway, const SeenFigure& hero, float margin)
{
    const float in_x = doorway.inside.x - doorway.mouth.x, in_z = doorway.inside.z - doorway.mouth.z;
    const float length = std::hypot(in_x, in_z);
    if (length == 0.0f) return false;
    const float from_x = hero.place.x - doorway.mouth.x, from_z = hero.place.z - doorway.mouth.z;
    const float inward = (from_x * in_x + from_z * in_z) / length;
    const float across = std::fabs(from_x * in_z - from_z * in_x) / length;
    return inward < margin && across < doorway.half_width + margin;
}

} // namespace

std::vector<PlayerKey> player_keys_clear_of(const std::vector<PlayerDoorway>& doorways,
                                            const SeenFigure& hero, float camera_heading)
{
    for (const PlayerDoorway& doorway : doorways)
        if (near_mouth(doorway, hero, k_clear_of_mouth))
            return player_arrows_toward(inward_heading(doorway), camera_heading);
    return {};
}

std::vector<PlayerKey> player_keys_short_of(const std::vector<PlayerDoorway>& doorways,
                                            const SeenFigure& hero, float camera_heading,
                                            std::vector<PlayerKey> keys)
{
    std::vector<PlayerKey> barred;
    for (const PlayerDoorway& doorway : doorways) {
        if (near_mouth(doorway, hero, k_leap_short_of_mouth)) barred.push_back(PlayerKey::leap);
        if (!near_mouth(doorway, hero, k_walk_short_of_mouth)) continue;
        const float outward = inward_heading(doorway) + std::numbers::pi_v<float>;
        std::ranges::copy(player_arrows_toward(outward, camera_heading), std::back_inserter(barred));
    }
    std::erase_if(keys, [&](PlayerKey key) { return std::ranges::find(barred, key) != barred.end(); });
    return keys;
}

PlayerRoute::PlayerRoute(std::vector<SeenPoint> points, bool patrol)
    : m_points(std::move(points)), m_patrol(patrol)
{
}

std::vector<PlayerKey> PlayerRoute::keys(const SeenFrame& frame, const SeenFigure& hero)
{
    if (m_points.empty() || done()) return {};
    const SeenPoint& point = m_points[m_next];
    if (seen_flat_distance(hero.place, point) <= k_at_point) {
        ++m_next;
        if (m_patrol && m_next == m_points.size()) m_next = 0;
        return {};
    }
    float heading = std::atan2(point.z - hero.place.z, point.x - hero.place.x);
    if (blocked(hero)) heading += static_cast<float>(m_side) * std::numbers::pi_v<float> / 2;
    return player_arrows_toward(heading, frame.camera_heading);
}

bool PlayerRoute::blocked(const SeenFigure& hero)
{
    if (m_aside > 0) {
        --m_aside;
        return true;
    }
    if (seen_flat_distance(m_stuck_from, hero.place) > k_stuck_distance) {
        m_stuck_from = hero.place;
        m_stuck_ticks = 0;
        return false;
    }
    if (++m_stuck_ticks < k_stuck_ticks) return false;
    m_stuck_ticks = 0;
    m_aside = k_aside_ticks;
    m_side = -m_side;
    return true;
}
