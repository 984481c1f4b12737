#include "player_route.h"

#include <cmath>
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

} // namespace

std::vector<PlayerKey> player_keys_clear_of(const std::vector<PlayerDoorway>& doorways,
                                            const SeenFigure& hero, float camera_heading)
{
    for (const PlayerDoorway& doorway : doorways) {
        const float in_x = doorway.inside.x - doorway.mouth.x, in_z = doorway.inside.z - doorway.mouth.z;
        const float length = std::hypot(in_x, in_z);
        if (length == 0.0f) continue;
        const float from_x = hero.place.x - doorway.mouth.x, from_z = hero.place.z - doorway.mouth.z;
        const float inward = (from_x * in_x + from_z * in_z) / length;
        const float across = std::fabs(from_x * in_z - from_z * in_x) / length;
        if (inward < k_clear_of_mouth && across < doorway.half_width + k_clear_of_mouth)
            return player_arrows_toward(std::atan2(in_z, in_x), camera_heading);
    }
    return {};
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
