// The rules a player's bot follows by the line a boss's or a mid-boss's fight opens with. Each rule
// is named by the cue it follows and serves every stage whose arena says that line; the bot takes it
// up once it has read the line in the message window, as a player who reads it does, and until then
// (or for a line with no rule here) it goes for the nearest foe on the screen.
#pragma once

#include "player_view.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

enum class PlayerCueRule {
    nearest,          // no rule: the nearest foe
    strike_the_unlit, // "its images take no blow": the figures that glow are images
    before_the_tail,  // "the segment before its tail": the chain's segment next to its tail
    from_behind,      // "go round and strike it from behind": round its side to its back
    under_its_path,   // "strike its legs as it passes": a flyer only when it comes low, else
                      // waiting where it last passed
    cast_from_afar,   // "cast your spell at it from afar": the spell at a foe out of a blade's reach
    others_first,     // "fell them, then the sentinel": a figure a blow showed "0" on is let be
                      // for a while, the others gone for meanwhile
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
    // With no foe to go for, the bot stands where it is rather than walking about: it waits under a
    // flyer's path for its next pass.
    bool waits() const { return following() && m_rule == PlayerCueRule::under_its_path; }
    // A foe out of a blade's reach is cast at rather than run after.
    bool casts_from_afar() const { return following() && m_rule == PlayerCueRule::cast_from_afar; }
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
    std::vector<SeenFigure> others_first(const SeenFrame& frame) const;
    void note_blows_for_nothing(const SeenFrame& frame);

    std::string m_cue;
    PlayerCueRule m_rule = PlayerCueRule::nearest;
    bool m_read = false;
    std::optional<SeenPoint> m_unlit;              // where the figure without the images' glow stood last
    std::string m_segment_look;                    // the look seen on several figures at once
    std::map<std::string, float> m_first_facing;   // each look's facing when first seen
    std::map<std::string, bool> m_turns;           // the look's figure has turned since
    std::map<std::string, SeenPoint> m_last_place; // each look's place on the screen before
    std::map<std::string, SeenPoint> m_motion;     // and how far it moved in a tick since
    std::map<std::string, int> m_struck_for_nothing; // each look's last "0" seen, by the screen's tick
};
