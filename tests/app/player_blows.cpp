#include "player_blows.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Blows without a number before the bot tries the other blow, and before it leaves the foe be.
constexpr int k_swings_to_plunge = 6;
constexpr int k_plunges_to_leave = 4;
// How long a foe is left be, and how near its place a figure is taken for it.
constexpr int k_left_ticks = 600;
constexpr float k_same_place = 2.0f;

} // namespace

void PlayerBlows::look(const SeenFrame& frame)
{
    ++m_tick;
    if (!m_foe) return;
    for (const SeenPopup& popup : frame.popups)
        if (player_blow_number(popup).value_or(0) > 0 &&
            seen_flat_distance(popup.place, m_foe->place) <= k_same_place)
            m_hurt = true;
}

bool PlayerBlows::same_foe(const SeenFigure& foe) const
{
    return m_foe && m_foe->look == foe.look && seen_flat_distance(m_foe->place, foe.place) <= k_same_place;
}

void PlayerBlows::struck(const SeenFigure& foe, PlayerBlow blow)
{
    if (!same_foe(foe)) {
        m_unhurt_swings = m_unhurt_plunges = 0;
    } else if (m_hurt) {
        m_unhurt_swings = m_unhurt_plunges = 0;
    } else {
        ++(blow == PlayerBlow::swing ? m_unhurt_swings : m_unhurt_plunges);
        if (m_unhurt_plunges >= k_plunges_to_leave) {
            m_left.push_back({foe.look, foe.place, m_tick + k_left_ticks});
            m_unhurt_swings = m_unhurt_plunges = 0;
        }
    }
    m_foe = foe;
    m_hurt = false;
}

PlayerBlow PlayerBlows::blow_for(const SeenFigure& foe) const
{
    return same_foe(foe) && m_unhurt_swings >= k_swings_to_plunge ? PlayerBlow::plunge : PlayerBlow::swing;
}

bool PlayerBlows::left_be(const SeenFigure& figure) const
{
    return std::ranges::any_of(m_left, [&](const Left& left) {
        return left.until > m_tick && left.look == figure.look &&
               seen_flat_distance(left.place, figure.place) <= k_same_place;
    });
}
