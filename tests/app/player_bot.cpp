#include "player_bot.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
// A leap's swing comes on its way up.
constexpr int k_leap_swing_ticks = 10;
// A plunge's swing comes once the hero is seen this far under the leap's top, or this long after the
// leap at the latest.
constexpr float k_falling = 0.1f;
constexpr int k_plunge_ticks = 40;
// Hit this soon after a leap so often, it leaps only where it must: a foe pounces on a leaper.
constexpr int k_leap_punished_ticks = 40;
constexpr int k_leaps_punished = 2;
// Casting from afar: within this distance, a spell so often, while the MP gauge is fuller than this.
constexpr float k_cast_range = 7.0f;
constexpr int k_cast_ticks = 30;
constexpr float k_cast_mp = 0.1f;
// Steps aside half across, half away from the foe.
constexpr float k_evade_turn = 0.75f * k_pi;
// Hurt with no foe nearer than this, the hero was struck from afar: a shot follows him wherever he
// steps, and a step aside only keeps him from the foe that loosed it.
constexpr float k_struck_near = 3.0f;
// A foe this near may strike the hero before he sees it lunge.
constexpr float k_blow_near = 2.0f;
// How much a foe's height counts against its distance in choosing the nearest.
constexpr float k_height_weight = 0.5f;
// Walking at a foe, a hero that has come no nearer than this in so many ticks stands against its
// body: it swings from there.
constexpr float k_stuck_distance = 0.2f;
constexpr int k_stuck_ticks = 20;
// How long the bot goes on for where it last saw a foe, seeing none, before it looks elsewhere.
constexpr int k_forget_ticks = 600;
// Held short of where it last saw a foe, seeing none, it swings so long before it looks elsewhere.
constexpr int k_held_ticks = 120;
// A foe this far over or under the hero is out of any reach: the hero carried up and let fall, the
// bot neither goes for a foe it sees far below nor for where it saw one, nor, come no nearer, for
// where it saw one high over it, rather than leap and swing at the empty air.
constexpr float k_out_of_reach = 20.0f;
// With no foe seen yet it looks about: back toward the camera first, which widens the view, then
// round the other ways, so long each.
constexpr PlayerKey k_search[] = {PlayerKey::down, PlayerKey::right, PlayerKey::up, PlayerKey::left};
constexpr int k_search_ticks = 45;
// Following a cue, it backs toward the camera until it can go no further, which brings the most of
// the floor into the view, then walks along that side one way and the other, so long at most each.
constexpr PlayerKey k_cue_search[] = {PlayerKey::down, PlayerKey::right, PlayerKey::left};
constexpr int k_cue_search_ticks = 240;

bool out_of_reach(const SeenFigure& hero, const SeenPoint& foe)
{
    return std::fabs(foe.y - hero.place.y) > k_out_of_reach;
}

float heading_to(const SeenPoint& from, const SeenPoint& to)
{
    return std::atan2(to.z - from.z, to.x - from.x);
}

bool person(const SeenFigure& figure, const std::vector<std::string>& people)
{
    return std::ranges::find(people, figure.look) != people.end();
}

// The figure stands to be fought and is none of the scene's people.
bool fightable(const SeenFigure& figure, const std::vector<std::string>& people)
{
    return player_foe_standing(figure) && !person(figure, people);
}

// The foe to go for: the nearest figure standing that is none of the scene's people, a boss's body
// only when none of its parts nor any other foe shows.
std::optional<SeenFigure> nearest_foe(const std::vector<SeenFigure>& figures, const SeenFigure& hero,
                                      const std::vector<std::string>& people)
{
    const auto body = [](const SeenFigure& figure) { return figure.model && !figure.part; };
    const bool others =
        std::ranges::any_of(figures, [&](const SeenFigure& f) { return fightable(f, people) && !body(f); });
    std::optional<SeenFigure> nearest;
    float best = std::numeric_limits<float>::max();
    for (const SeenFigure& figure : figures) {
        if (!fightable(figure, people) || (others && body(figure))) continue;
        const float d = seen_flat_distance(hero.place, figure.place) +
                        std::fabs(figure.place.y - hero.place.y) * k_height_weight;
        if (d < best) {
            best = d;
            nearest = figure;
        }
    }
    return nearest;
}

} // namespace

PlayerBot::PlayerBot(PlayerBotRules rules) : m_rules(rules), m_cues(rules.cue) {}

void PlayerBot::play()
{
    m_view.look();
    ++m_tick;
    const SeenFrame& frame = m_view.seen();
    m_target.reset();
    if (!frame.hero) {
        m_keys.press({});
        return;
    }
    watch_hp(frame);
    watch_throws(*frame.hero);
    m_cues.look(frame);
    m_blows.be_patient(m_cues.patience());
    m_blows.look(frame);
    if (frame.hero_mp.shown) m_mp = frame.hero_mp.fill;
    const SeenFigure hero_now = hero_by_now(*frame.hero);
    std::vector<PlayerKey> keys = keys_at(frame, *frame.hero);
    if (std::vector<PlayerKey> round = keys_round_the_target(hero_now, frame.camera_heading); !round.empty())
        keys = std::move(round);
    keys = player_keys_short_of(m_rules.doorways, hero_now, frame.camera_heading, std::move(keys));
    if (std::vector<PlayerKey> back = player_keys_clear_of(m_rules.doorways, hero_now, frame.camera_heading);
        !back.empty())
        keys = std::move(back);
    let_the_line_go(frame, keys);
    m_keys.press(keys);
}

// A foe that comes within a blow of the hero, a doorway within a throw behind him, is fought from its
// other side.
std::vector<PlayerKey> PlayerBot::keys_round_the_target(const SeenFigure& hero, float camera_heading) const
{
    if (!m_target || seen_flat_distance(hero.place, m_target->place) >= k_blow_near) return {};
    return player_keys_round(m_rules.doorways, hero, m_target->place, m_thrown_back, camera_heading);
}

// A blow that throws the hero shows him hurt while he flies: the farthest he went so is how far a
// blow throws him in the stage.
void PlayerBot::watch_throws(const SeenFigure& hero)
{
    if (hero.motion != SeenMotion::hurt) {
        m_thrown_from.reset();
        return;
    }
    if (!m_thrown_from) m_thrown_from = hero.place;
    m_thrown_back = std::max(m_thrown_back, seen_flat_distance(*m_thrown_from, hero.place));
}

// The screen is a few ticks behind the hands: a player who runs or is carried through the air knows
// he has gone on as far again as the screen last showed him going.
SeenFigure PlayerBot::hero_by_now(const SeenFigure& hero)
{
    SeenFigure now = hero;
    if (m_hero_before) {
        now.place.x += (hero.place.x - m_hero_before->x) * PLAYER_VIEW_DELAY;
        now.place.z += (hero.place.z - m_hero_before->z) * PLAYER_VIEW_DELAY;
    }
    m_hero_before = hero.place;
    return now;
}

// The cue's line, read, is let go with decide, the swing's key.
void PlayerBot::let_the_line_go(const SeenFrame& frame, std::vector<PlayerKey>& keys)
{
    if (!m_cues.following() || frame.message.empty() || m_tick < m_next_decide) return;
    if (std::find(keys.begin(), keys.end(), PlayerKey::swing) == keys.end()) keys.push_back(PlayerKey::swing);
    m_next_decide = m_tick + m_rules.swing_ticks;
}

void PlayerBot::watch_hp(const SeenFrame& frame)
{
    if (!frame.hero_hp.shown) return;
    const float hp = frame.hero_hp.fill;
    if (m_last_hp && hp < *m_last_hp && m_tick - m_last_leap < k_leap_punished_ticks) ++m_leaps_punished;
    if (m_last_hp && hp < *m_last_hp && m_evading == 0 && m_cues.evades() && foe_near(frame)) {
        m_evading = m_rules.evade_ticks;
        m_side = -m_side;
    }
    m_last_hp = hp;
}

bool PlayerBot::foe_near(const SeenFrame& frame) const
{
    return std::ranges::any_of(frame.figures, [&](const SeenFigure& figure) {
        return fightable(figure, m_rules.people) &&
               seen_flat_distance(figure.place, frame.hero->place) < k_struck_near;
    });
}

std::vector<PlayerKey> PlayerBot::keys_at(const SeenFrame& frame, const SeenFigure& hero)
{
    // The cue's rule reads the figures the bot may fight: a herald by the doorway, who never turns,
    // is no chain's tail.
    SeenFrame without_people = frame;
    std::erase_if(without_people.figures,
                  [&](const SeenFigure& figure) { return person(figure, m_rules.people); });
    m_target = nearest_foe(not_left_be(m_cues.foes(without_people, hero)), hero, m_rules.people);
    if (m_target && out_of_reach(hero, m_target->place)) m_target.reset();
    if (m_target) m_last_seen = m_target->place;
    m_unseen_ticks = m_target ? 0 : m_unseen_ticks + 1;
    if (!m_target && m_cues.waits()) {
        const std::optional<SeenPoint> at = m_cues.wait_at();
        if (!at || seen_flat_distance(hero.place, *at) <= m_rules.reach) return {};
        return player_arrows_toward(heading_to(hero.place, *at), frame.camera_heading);
    }
    if (m_target) m_search_leg = -1;
    if (!m_last_seen && m_rules.wander) return m_rules.wander(frame, hero);
    if (!m_last_seen) return {search_key(hero)};
    const SeenPoint foe = *m_last_seen;
    if (m_evading > 0) {
        std::vector<PlayerKey> keys = player_arrows_toward(
            heading_to(hero.place, foe) + static_cast<float>(m_side) * k_evade_turn, frame.camera_heading);
        if (m_evading == m_rules.evade_ticks && !leaping_punished()) keys.push_back(PlayerKey::leap);
        --m_evading;
        return keys;
    }
    // Nothing where it was seen last, nothing to reach there, or the hero held short of the place
    // (a block a foe fell from, a wall, a prop in the way) at once for a place high over him and
    // after a few swings for any other, where an unseen foe could stand against him; or nothing seen
    // for long: it looks elsewhere.
    if (!m_target &&
        (seen_flat_distance(hero.place, foe) <= m_rules.reach || out_of_reach(hero, foe) ||
         (stuck(hero) && (foe.y - hero.place.y > m_rules.high || m_unseen_ticks >= k_held_ticks)) ||
         m_unseen_ticks >= k_forget_ticks)) {
        m_last_seen.reset();
        return {};
    }
    return fight(hero, foe, frame.camera_heading);
}

std::vector<PlayerKey> PlayerBot::fight(const SeenFigure& hero, const SeenPoint& foe, float camera_heading)
{
    const float heading = heading_to(hero.place, foe);
    const float distance = seen_flat_distance(hero.place, foe);
    if (m_cues.casts_from_afar() && distance > m_rules.reach && distance < k_cast_range && m_mp > k_cast_mp)
        return cast_keys(heading, camera_heading);
    if (m_leap_swing < 0 && distance > m_rules.reach && !stuck(hero))
        return player_arrows_toward(heading, camera_heading);
    if (m_plunge_peak ||
        (m_target && m_blows.blow_for(*m_target) == PlayerBlow::plunge && m_tick >= m_next_swing))
        return plunge_keys(hero, heading, camera_heading);
    if (m_leap_swing >= 0 || m_tick >= m_next_swing) {
        const bool high = foe.y - hero.place.y > m_cues.high(m_rules.high);
        return swing_keys(heading, camera_heading, high);
    }
    return {};
}

bool PlayerBot::leaping_punished() const
{
    return m_leaps_punished >= k_leaps_punished;
}

// A leap, and the swing once the hero is seen falling: the thrust down from the fall.
std::vector<PlayerKey> PlayerBot::plunge_keys(const SeenFigure& hero, float heading, float camera_heading)
{
    if (!m_plunge_peak) {
        m_plunge_peak = hero.place.y;
        m_plunge_from = m_tick;
        return {PlayerKey::leap};
    }
    m_plunge_peak = std::max(*m_plunge_peak, hero.place.y);
    const bool falling = hero.place.y < *m_plunge_peak - k_falling;
    if (!falling && m_tick - m_plunge_from < k_plunge_ticks) return {};
    m_plunge_peak.reset();
    m_next_swing = m_tick + m_rules.swing_ticks;
    if (m_target) m_blows.struck(*m_target, PlayerBlow::plunge);
    std::vector<PlayerKey> keys = player_arrows_toward(heading, camera_heading);
    keys.push_back(PlayerKey::swing);
    return keys;
}

// Facing the foe, the spell now and then.
std::vector<PlayerKey> PlayerBot::cast_keys(float heading, float camera_heading)
{
    std::vector<PlayerKey> keys = player_arrows_toward(heading, camera_heading);
    if (m_tick >= m_next_cast) {
        keys.push_back(PlayerKey::spell);
        m_next_cast = m_tick + k_cast_ticks;
    }
    return keys;
}

// The foes but those it leaves be for now. Where it leaves every one it sees be, it walks its way
// on to look for the others if it has one (a hall's round: what its blows cannot hurt may be
// the hall's own device, not what holds its doors), and goes on at them if it has none, or if its
// cue has it strike the last foe standing.
std::vector<SeenFigure> PlayerBot::not_left_be(std::vector<SeenFigure> foes) const
{
    std::vector<SeenFigure> struck_at;
    std::ranges::copy_if(foes, std::back_inserter(struck_at), [&](const SeenFigure& f) {
        return fightable(f, m_rules.people) && !m_blows.left_be(f);
    });
    return struck_at.empty() && (!m_rules.wander || m_blows.alone_struck()) ? foes : struck_at;
}

PlayerKey PlayerBot::search_key(const SeenFigure& hero)
{
    if (!m_cues.following())
        return k_search[static_cast<std::size_t>(m_tick / k_search_ticks) % std::size(k_search)];
    if (m_search_leg < 0 || stuck(hero) || m_tick >= m_search_turn) {
        ++m_search_leg;
        m_search_turn = m_tick + k_cue_search_ticks;
        m_stuck_from.reset();
    }
    const int leg = m_search_leg == 0 ? 0 : 1 + (m_search_leg - 1) % 2;
    return k_cue_search[static_cast<std::size_t>(leg)];
}

bool PlayerBot::stuck(const SeenFigure& hero)
{
    if (!m_stuck_from || seen_flat_distance(*m_stuck_from, hero.place) > k_stuck_distance) {
        m_stuck_from = hero.place;
        m_stuck_since = m_tick;
    }
    return m_tick - m_stuck_since >= k_stuck_ticks;
}

std::vector<PlayerKey> PlayerBot::swing_keys(float heading, float camera_heading, bool high)
{
    std::vector<PlayerKey> keys = player_arrows_toward(heading, camera_heading);
    keys.push_back(PlayerKey::swing);
    if (m_leap_swing >= 0) {
        if (m_tick < m_leap_swing) return {};
        m_leap_swing = -1;
        return keys;
    }
    m_next_swing = m_tick + m_rules.swing_ticks;
    ++m_swings;
    if (m_target) m_blows.struck(*m_target, PlayerBlow::swing);
    if (high || (m_rules.leap_every > 0 && m_swings % m_rules.leap_every == 0 && m_cues.leaps() &&
                 !leaping_punished())) {
        m_last_leap = m_tick;
        m_leap_swing = m_tick + k_leap_swing_ticks;
        return {PlayerKey::leap};
    }
    return keys;
}
