// The rules a player's bot follows by the line a boss's or a mid-boss's fight opens with. Each rule
// is named by the cue it follows and serves every stage whose arena says that line; the bot takes it
// up once it has read the line in the message window, as a player who reads it does, and until then
// (or for a line with no rule here) it goes for the nearest foe on the screen.
#pragma once

#include "player_blows.h"
#include "player_view.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

enum class PlayerCueRule {
    nearest,          // no rule: the nearest foe
    strike_the_unlit, // "its images take no blow": the figures that glow are images; the mage,
                      // guarded but as it pauses, is swung at on and never left be
    before_the_tail,  // "the segment before its tail": the chain's segment next to its tail
    from_behind,      // "go round and strike it from behind": round its side to its back
    under_its_path,   // "strike its legs as it passes": a flyer only when it comes low near the
                      // hero, else waiting where its path passes low
    cast_from_afar,   // "cast your spell at it from afar": the spell at a foe out of a blade's reach
    others_first,     // "fell them, then the sentinel": a figure a blow shows no harm on is let
                      // be at once, for a while, the others gone for meanwhile
    keep_at_it,       // "it vanishes and comes back: keep at it": blow on blow from the ground, with
                      // no leap to overshoot it, no step aside from a graze and no giving up on a
                      // blow it turns
};

// The figure stands to be fought: not felled, and not faded out.
bool player_foe_standing(const SeenFigure& figure);

// The rule that follows the cue (a fight's opening line); none names `nearest`.
PlayerCueRule player_cue_rule(const char* cue);

class PlayerCues {
public:
    explicit PlayerCues(const char* cue = nullptr);

    // Looks at the screen the bot sees: the cue is read once the message window shows it, and what
    // the rule needs of earlier screens is remembered.
    void look(const SeenFrame& frame);
    // The cue has been read and has a rule.
    bool following() const { return m_read && m_rule != PlayerCueRule::nearest; }
    // The stage's cue has stood in the message window.
    bool read() const { return m_read; }
    // With no foe to go for, the bot waits rather than walking about: under a flyer's path for its
    // next pass.
    bool waits() const { return following() && m_rule == PlayerCueRule::under_its_path; }
    // Where it waits: amid the places the flyer was seen low, or under the flyer until it has been;
    // none when it has seen no flyer.
    std::optional<SeenPoint> wait_at() const;
    // A leap's swing carries the hero on past the foe: not where he must stay at its back.
    bool leaps() const
    {
        return !following() || (m_rule != PlayerCueRule::from_behind && m_rule != PlayerCueRule::keep_at_it);
    }
    // Hurt, the hero steps aside: not from a foe he is to keep at, nor from the burrower's chain,
    // whose body burns at a touch as it coils past him: a step aside loses the segment he strikes.
    bool evades() const
    {
        return !following() ||
               (m_rule != PlayerCueRule::keep_at_it && m_rule != PlayerCueRule::before_the_tail);
    }
    // How far a foe's feet may stand over the hero's before a swing from the floor passes under it
    // and he leaps to strike (`usual` but by a rule that says otherwise): the burrower's plates float
    // at his waist, and the ones the coil lifts as it rears are out of a swing's reach from the floor.
    float high(float usual) const;
    // A foe out of a blade's reach is cast at rather than run after.
    bool casts_from_afar() const { return following() && m_rule == PlayerCueRule::cast_from_afar; }
    // How long the bot goes on at a foe its blows do no harm to, as the rule has it.
    PlayerPatience patience() const;
    // The foes on the screen as the rule has the bot go for them, each where it is to be struck from:
    // the figures it leaves out are the ones a blow is wasted on; once the cue is read.
    std::vector<SeenFigure> foes(const SeenFrame& frame, const SeenFigure& hero) const;

private:
    std::vector<SeenFigure> unlit(const SeenFrame& frame) const;
    std::vector<SeenFigure> strike_the_unlit(const SeenFrame& frame, const SeenFigure& hero) const;
    std::vector<SeenFigure> before_the_tail(const SeenFrame& frame) const;
    SeenFigure where_by_now(SeenFigure figure, const std::string& chain_look) const;
    std::vector<SeenFigure> from_behind(const SeenFrame& frame, const SeenFigure& hero) const;
    std::vector<SeenFigure> under_its_path(const SeenFrame& frame, const SeenFigure& hero) const;
    void note_the_flyer(const SeenFrame& frame);

    std::string m_cue;
    PlayerCueRule m_rule = PlayerCueRule::nearest;
    bool m_read = false;
    std::optional<SeenPoint> m_unlit;              // where the figure without the images' glow stood last
    std::string m_segment_look;                    // the look seen on several figures at once
    std::map<std::string, float> m_first_facing;   // each look's facing when first seen
    std::map<std::string, bool> m_turns;           // the look's figure has turned since
    std::map<std::string, SeenPoint> m_last_place; // each look's place on the screen before
    std::map<std::string, SeenPoint> m_motion;     // and how far it moved in a tick since
    std::optional<SeenPoint> m_flyer; // under_its_path: where the flyer was seen last, over the floor
    SeenPoint m_low_sum{};            // and the sum of the places it was seen low at, over the floor
    int m_low_seen = 0;               // and how many
};
