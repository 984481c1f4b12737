#include "player_cues.h"

#include "lib/demo_road.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <numbers>

namespace {

// A figure that glows this near where the unlit one stood is that one, flashing from a blow; with
// only its images in view, the bot heads this far toward the camera.
constexpr float k_same_place = 1.0f;
constexpr float k_step_back = 3.0f;
// Nearer a figure's feet than this, the hero stands on it.
constexpr float k_too_near = 0.6f;
// A look whose facing moved this far from its first has turned: a chain's head turns, its segments
// and its tail only trail.
constexpr float k_turned = 0.05f;
// A hero this far round from the way a foe faces (radians) stands at its back, past the reach of
// the shield it turns his way, with room for the foe turning on while the screen is late.
constexpr float k_behind = 2.2f;
// Going round, the bot heads for a point on a ring this far about the foe's feet and this far on
// round from where the hero stands: beyond a blade's reach of him, so that he walks, not swings.
constexpr float k_round = 2.2f;
constexpr float k_round_step = 0.9f;
// A flyer whose figure stands this far over the hero's feet at most is within a leaping blade's
// reach, when it is this near over the floor: one farther passes by before the hero gets there.
constexpr float k_low_pass = 6.0f;
constexpr float k_path_near = 12.0f;
// Behind its escorts the sentinel turns every blow: the first that shows no harm has the bot leave
// it be, and it is tried again a while later, or as soon as no escort shows, as it takes harm once
// the others have fallen (a blow that missed it as it ran shows no harm either).
constexpr PlayerPatience k_others_first = {
    .swings_to_plunge = 1, .plunges_to_leave = 0, .left_ticks = 480, .alone_struck = true};
// A guard turns some blows, but the duellist takes harm again once it drops it, and the mirror mage
// once it pauses: the bot swings on, by the foe when it opens.
constexpr PlayerPatience k_keep_at_it = {.swings_to_plunge = std::numeric_limits<int>::max()};
// The burrower's plates float this far over the hero's feet while the coil goes about; one seen
// higher, lifted as the coil rears to strike and its plates pile up behind its head, is leapt at.
constexpr float k_plate_float = 1.5f;
// Ticks from a swing's key to its blade's reach; the point a chain's segment is struck at lies
// beyond its tail by their distance: from half as far, the blade mostly found the tail and the
// segments that turn it rather than the one it was swung at, and the chain outlasted the pit's time.
constexpr int k_swing_lands = 8;
constexpr float k_beyond_tail = 1.0f;

struct CueRule {
    const char* cue;
    PlayerCueRule rule;
};

constexpr CueRule k_rules[] = {
    {DEMO_CUE_MIRROR, PlayerCueRule::strike_the_unlit},
    {DEMO_CUE_BURROWER, PlayerCueRule::before_the_tail},
    {DEMO_CUE_BASTION, PlayerCueRule::from_behind},
    {DEMO_CUE_BRIDGE, PlayerCueRule::under_its_path},
    {DEMO_CUE_CHAMPION, PlayerCueRule::cast_from_afar},
    {DEMO_CUE_SENTINEL, PlayerCueRule::others_first},
    {DEMO_CUE_DUELLIST, PlayerCueRule::keep_at_it},
};

// The figure of `among` nearest `to`, none when `among` is empty.
std::optional<SeenFigure> nearest_to(const std::vector<SeenFigure>& among, const SeenPoint& to)
{
    const auto nearer = [&](const SeenFigure& a, const SeenFigure& b) {
        return seen_flat_distance(a.place, to) < seen_flat_distance(b.place, to);
    };
    const auto it = std::min_element(among.begin(), among.end(), nearer);
    return it == among.end() ? std::nullopt : std::optional<SeenFigure>(*it);
}

} // namespace

bool player_foe_standing(const SeenFigure& figure)
{
    return figure.motion != SeenMotion::felled && (figure.colour >> 24) != 0;
}

PlayerCueRule player_cue_rule(const char* cue)
{
    if (!cue) return PlayerCueRule::nearest;
    for (const CueRule& rule : k_rules)
        if (std::strcmp(rule.cue, cue) == 0) return rule.rule;
    return PlayerCueRule::nearest;
}

PlayerCues::PlayerCues(const char* cue) : m_cue(cue ? cue : ""), m_rule(player_cue_rule(cue)) {}

void PlayerCues::look(const SeenFrame& frame)
{
    if (!m_cue.empty() && frame.message.find(m_cue) != std::string::npos) m_read = true;
    for (const SeenFigure& figure : frame.figures) {
        if (const auto last = m_last_place.find(figure.look); last != m_last_place.end())
            m_motion[figure.look] = {figure.place.x - last->second.x, figure.place.y - last->second.y,
                                     figure.place.z - last->second.z};
        m_last_place[figure.look] = figure.place;
        const auto [first, seen_first] = m_first_facing.try_emplace(figure.look, figure.facing);
        if (!seen_first && std::fabs(std::remainder(figure.facing - first->second, 6.2831853f)) > k_turned)
            m_turns[figure.look] = true;
    }
    std::map<std::string, int> counts;
    for (const SeenFigure& figure : frame.figures)
        if (++counts[figure.look] > 1) m_segment_look = figure.look;
    if (m_rule == PlayerCueRule::strike_the_unlit) {
        const std::vector<SeenFigure> plain = unlit(frame);
        if (!plain.empty()) m_unlit = plain.front().place;
    }
    if (m_rule == PlayerCueRule::under_its_path) note_the_flyer(frame);
}

// Where the flyer is, and where it comes low: a player learns where its path dips.
void PlayerCues::note_the_flyer(const SeenFrame& frame)
{
    if (!frame.hero) return;
    for (const SeenFigure& figure : frame.figures) {
        m_flyer = figure.place;
        if (figure.place.y - frame.hero->place.y > k_low_pass) continue;
        m_low_sum = {m_low_sum.x + figure.place.x, 0.0f, m_low_sum.z + figure.place.z};
        ++m_low_seen;
    }
}

std::optional<SeenPoint> PlayerCues::wait_at() const
{
    if (m_low_seen == 0) return m_flyer;
    const auto seen = static_cast<float>(m_low_seen);
    return SeenPoint{m_low_sum.x / seen, 0.0f, m_low_sum.z / seen};
}

float PlayerCues::high(float usual) const
{
    return following() && m_rule == PlayerCueRule::before_the_tail ? k_plate_float : usual;
}

PlayerPatience PlayerCues::patience() const
{
    if (!following()) return {};
    if (m_rule == PlayerCueRule::others_first) return k_others_first;
    if (m_rule == PlayerCueRule::keep_at_it || m_rule == PlayerCueRule::strike_the_unlit) return k_keep_at_it;
    return {};
}

std::vector<SeenFigure> PlayerCues::foes(const SeenFrame& frame, const SeenFigure& hero) const
{
    if (!following()) return frame.figures;
    switch (m_rule) {
    case PlayerCueRule::strike_the_unlit:
        return strike_the_unlit(frame, hero);
    case PlayerCueRule::before_the_tail:
        return before_the_tail(frame);
    case PlayerCueRule::from_behind:
        return from_behind(frame, hero);
    case PlayerCueRule::under_its_path:
        return under_its_path(frame, hero);
    case PlayerCueRule::nearest:
    case PlayerCueRule::others_first:
    case PlayerCueRule::cast_from_afar:
    case PlayerCueRule::keep_at_it:
        break;
    }
    return frame.figures;
}

// The images carry a glow the figure they copy does not; the figure itself glows only in the flash
// of a blow, where it stood.
std::vector<SeenFigure> PlayerCues::unlit(const SeenFrame& frame) const
{
    std::vector<SeenFigure> plain;
    for (const SeenFigure& figure : frame.figures)
        if (figure.glow == 0 || (m_unlit && seen_flat_distance(figure.place, *m_unlit) < k_same_place))
            plain.push_back(figure);
    return plain;
}

// With its images in view and the figure they copy not, that figure stands on its ring behind the
// camera: the bot backs toward the camera, which brings the ring's near side into the view. Standing
// on the figure itself, no blade finds it: the bot steps back off it first.
std::vector<SeenFigure> PlayerCues::strike_the_unlit(const SeenFrame& frame, const SeenFigure& hero) const
{
    std::vector<SeenFigure> plain = unlit(frame);
    for (SeenFigure& figure : plain) {
        const float from = seen_flat_distance(figure.place, hero.place);
        if (from >= k_too_near || from == 0.0f) continue;
        figure.place.x = hero.place.x + (hero.place.x - figure.place.x) / from * k_step_back;
        figure.place.z = hero.place.z + (hero.place.z - figure.place.z) / from * k_step_back;
    }
    std::vector<SeenFigure> images;
    std::ranges::copy_if(frame.figures, std::back_inserter(images), [&](const SeenFigure& figure) {
        return player_foe_standing(figure) && std::ranges::none_of(plain, [&](const SeenFigure& unlit) {
                   return unlit.look == figure.look;
               });
    });
    if (images.empty()) return plain;
    SeenFigure back = images.front();
    back.place = {hero.place.x - k_step_back * std::sin(frame.camera_heading), hero.place.y,
                  hero.place.z - k_step_back * std::cos(frame.camera_heading)};
    return {back};
}

// The segments are the figures of the look seen several at once; the tail is a figure of a look of
// its own that has never turned (the head turns to look about), the nearest to a segment.
std::vector<SeenFigure> PlayerCues::before_the_tail(const SeenFrame& frame) const
{
    std::vector<SeenFigure> standing;
    std::ranges::copy_if(frame.figures, std::back_inserter(standing), player_foe_standing);
    std::vector<SeenFigure> segments, ends;
    for (const SeenFigure& figure : standing) {
        if (figure.look == m_segment_look)
            segments.push_back(figure);
        else if (!m_turns.contains(figure.look))
            ends.push_back(figure);
    }
    std::optional<SeenFigure> tail;
    float best = std::numeric_limits<float>::max();
    for (const SeenFigure& end : ends) {
        const std::optional<SeenFigure> next = nearest_to(segments, end.place);
        const float d = next ? seen_flat_distance(next->place, end.place) : 0.0f;
        if (d < best) {
            best = d;
            tail = end;
        }
    }
    if (!tail) return frame.figures;
    // With its segments felled, the tail is struck, from beyond it, clear of the head.
    std::vector<SeenFigure> others;
    std::ranges::copy_if(standing, std::back_inserter(others),
                         [&](const SeenFigure& figure) { return figure.look != tail->look; });
    const std::optional<SeenFigure> before = nearest_to(segments.empty() ? others : segments, tail->place);
    if (!before) return {*tail};
    // Struck from the tail's side, a blade that reaches the segment does not reach the one before it.
    SeenFigure from_the_tail = segments.empty() ? *tail : *before;
    from_the_tail.place.x = tail->place.x + (tail->place.x - before->place.x) * k_beyond_tail;
    from_the_tail.place.z = tail->place.z + (tail->place.z - before->place.z) * k_beyond_tail;
    return {where_by_now(from_the_tail, tail->look)};
}

// Where a figure of a chain is by the time a blow lands: the screen is late, and the chain keeps the
// way its tail, whose look is its own, was seen going.
SeenFigure PlayerCues::where_by_now(SeenFigure figure, const std::string& chain_look) const
{
    if (const auto motion = m_motion.find(chain_look); motion != m_motion.end()) {
        constexpr auto k_late = static_cast<float>(PLAYER_VIEW_DELAY + k_swing_lands);
        figure.place.x += motion->second.x * k_late;
        figure.place.z += motion->second.z * k_late;
    }
    return figure;
}

// While the hero is before the foe or beside it, the foe is gone for at a point on a ring round its
// body, on round the nearer way to its back; from behind it, at the foe itself.
std::vector<SeenFigure> PlayerCues::from_behind(const SeenFrame& frame, const SeenFigure& hero) const
{
    std::vector<SeenFigure> foes = frame.figures;
    for (SeenFigure& foe : foes) {
        const float bearing = std::atan2(hero.place.z - foe.place.z, hero.place.x - foe.place.x);
        const float round = std::remainder(bearing - foe.facing, 2.0f * std::numbers::pi_v<float>);
        if (std::fabs(round) > k_behind) continue;
        const float on = bearing + std::copysign(k_round_step, round);
        foe.place.x += k_round * std::cos(on);
        foe.place.z += k_round * std::sin(on);
    }
    return foes;
}

// A flyer high over the hero, or low but far off, is let be: the bot waits where its path passes
// low, and goes for it when it comes low near him.
std::vector<SeenFigure> PlayerCues::under_its_path(const SeenFrame& frame, const SeenFigure& hero) const
{
    std::vector<SeenFigure> low;
    for (SeenFigure figure : frame.figures) {
        // Where it is by now: the screen is late, and a flyer keeps its way.
        if (const auto motion = m_motion.find(figure.look); motion != m_motion.end()) {
            constexpr auto k_late = static_cast<float>(PLAYER_VIEW_DELAY);
            figure.place = {figure.place.x + motion->second.x * k_late,
                            figure.place.y + motion->second.y * k_late,
                            figure.place.z + motion->second.z * k_late};
        }
        if (figure.place.y - hero.place.y <= k_low_pass &&
            seen_flat_distance(figure.place, hero.place) <= k_path_near)
            low.push_back(figure);
    }
    return low;
}
