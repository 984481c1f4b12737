#include "player_blows.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// How near a foe's place a number or a figure is taken for that foe's.
constexpr float k_same_place = 2.0f;
// A blow no number has answered this long after it was struck did no harm.
constexpr int k_answer_ticks = 40;

} // namespace

// A number above 0 by the foe shows its blows hurt; a "0", or no number for a while, answers the
// blow struck last with no harm.
void PlayerBlows::look(const SeenFrame& frame)
{
    ++m_tick;
    if (!m_foe) return;
    if (m_unanswered && m_tick - m_struck_at >= k_answer_ticks) {
        no_harm(*m_unanswered);
        m_unanswered.reset();
    }
    bool zero = false;
    for (const SeenPopup& popup : frame.popups) {
        const std::optional<std::int32_t> number = player_blow_number(popup);
        if (!number || seen_flat_distance(popup.place, m_foe->place) > k_same_place) continue;
        if (*number > 0) {
            m_unhurt_swings = m_unhurt_plunges = 0;
            m_unanswered.reset();
            return;
        }
        zero = true;
    }
    if (zero && m_unanswered) {
        no_harm(*m_unanswered);
        m_unanswered.reset();
    }
}

bool PlayerBlows::same_foe(const SeenFigure& foe) const
{
    return m_foe && m_foe->look == foe.look && seen_flat_distance(m_foe->place, foe.place) <= k_same_place;
}

void PlayerBlows::no_harm(PlayerBlow blow)
{
    ++(blow == PlayerBlow::swing ? m_unhurt_swings : m_unhurt_plunges);
    if (m_unhurt_swings >= m_patience.swings_to_plunge && m_unhurt_plunges >= m_patience.plunges_to_leave) {
        m_left.push_back({m_foe->look, m_foe->place, m_tick + m_patience.left_ticks});
        m_unhurt_swings = m_unhurt_plunges = 0;
    }
}

void PlayerBlows::struck(const SeenFigure& foe, PlayerBlow blow)
{
    if (!same_foe(foe))
        m_unhurt_swings = m_unhurt_plunges = 0;
    else if (m_unanswered)
        no_harm(*m_unanswered);
    m_foe = foe;
    m_unanswered = blow;
    m_struck_at = m_tick;
}

PlayerBlow PlayerBlows::blow_for(const SeenFigure& foe) const
{
    return same_foe(foe) && m_unhurt_swings >= m_patience.swings_to_plunge ? PlayerBlow::plunge
                                                                           : PlayerBlow::swing;
}

bool PlayerBlows::left_be(const SeenFigure& figure) const
{
    return std::ranges::any_of(m_left, [&](const Left& left) {
        return left.until > m_tick && left.look == figure.look &&
               seen_flat_distance(left.place, figure.place) <= k_same_place;
    });
}
