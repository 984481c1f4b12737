#include "player_route.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <optional>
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
// How far past a doorway's post a throw may cross its wall and still carry the hero out: the screen
// shows him and the foe a few ticks late, and the throw slides him along the wall it meets.
constexpr float k_slips_past_post = 1.5f;

// The heading from a doorway's mouth into the scene.
float inward_heading(const PlayerDoorway& doorway)
{
    return std::atan2(doorway.inside.z - doorway.mouth.z, doorway.inside.x - doorway.mouth.x);
}

// A point as the doorway sees it: how far in from its mouth's line, and how far across from its
// middle, to one side or the other by the sign.
struct FromMouth {
    float inward, across;
};
std::optional<FromMouth> from_mouth(const PlayerDoorway& doorway, const SeenPoint& at)
{
    const float in_x = doorway.inside.x - doorway.mouth.x, in_z = doorway.inside.z - doorway.mouth.z;
    const float length = std::hypot(in_x, in_z);
    if (length == 0.0f) return std::nullopt;
    const float from_x = at.x - doorway.mouth.x, from_z = at.z - doorway.mouth.z;
    return FromMouth{(from_x * in_x + from_z * in_z) / length, (from_x * in_z - from_z * in_x) / length};
}

// The hero stands within `margin` of the doorway's mouth, inside the doorway or beside it.
bool near_mouth(const PlayerDoorway& doorway, const SeenFigure& hero, float margin)
{
    const std::optional<FromMouth> from = from_mouth(doorway, hero.place);
    return from && from->inward < margin && std::fabs(from->across) < doorway.half_width + margin;
}

// A blow from the foe throws the hero so far, straight away from it, across the doorway's mouth.
bool thrown_out(const PlayerDoorway& doorway, const SeenPoint& hero, const SeenPoint& foe, float thrown_back)
{
    const float away = seen_flat_distance(hero, foe);
    if (away == 0.0f) return false;
    const SeenPoint landing{hero.x + (hero.x - foe.x) / away * thrown_back, hero.y,
                            hero.z + (hero.z - foe.z) / away * thrown_back};
    const std::optional<FromMouth> from = from_mouth(doorway, hero), to = from_mouth(doorway, landing);
    if (!from || to->inward >= 0.0f) return false;
    const float crossing = from->inward <= 0.0f ? from->across
                                                : from->across + (to->across - from->across) * from->inward /
                                                                     (from->inward - to->inward);
    return std::fabs(crossing) < doorway.half_width + k_slips_past_post;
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

std::vector<PlayerKey> player_keys_round(const std::vector<PlayerDoorway>& doorways, const SeenFigure& hero,
                                         const SeenPoint& foe, float thrown_back, float camera_heading)
{
    for (const PlayerDoorway& doorway : doorways) {
        if (!thrown_out(doorway, hero.place, foe, thrown_back)) continue;
        const float at_foe = std::atan2(foe.z - hero.place.z, foe.x - hero.place.x);
        const float inward = inward_heading(doorway);
        const float quarter = std::numbers::pi_v<float> / 2;
        const float round = std::cos(at_foe + quarter - inward) >= std::cos(at_foe - quarter - inward)
                                ? at_foe + quarter
                                : at_foe - quarter;
        return player_arrows_toward(round, camera_heading);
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
