// What a player's bot learns from the numbers its blows raise. A foe that shows no number above
// "0" to its swings is struck from a leap's fall instead (a plunge reaches what a shell or a guard
// turns), and one that shows none to that either is left be while other foes stand, for a while:
// a timed turret, a shielded foe whose cue the stage has not given.
#pragma once

#include "player_view.h"

#include <optional>
#include <string>
#include <vector>

enum class PlayerBlow { swing, plunge };

// How long the bot goes on at a foe its blows do no harm to: the blows that show none before it
// plunges, then before it leaves the foe be, and how long it leaves it be; and whether a foe left
// be is gone at again once no other foe shows (one shielded only while others stand).
struct PlayerPatience {
    int swings_to_plunge = 6;
    int plunges_to_leave = 4;
    int left_ticks = 600;
    bool alone_struck = false;
};

class PlayerBlows {
public:
    // Goes on at a foe as long as the patience has it, from the next blow on.
    void be_patient(const PlayerPatience& patience) { m_patience = patience; }
    // Looks at the numbers the frame shows by the foe struck last.
    void look(const SeenFrame& frame);
    // A blow of the kind was struck at the foe.
    void struck(const SeenFigure& foe, PlayerBlow blow);
    // The blow to strike the foe with.
    PlayerBlow blow_for(const SeenFigure& foe) const;
    // The figure stands where a foe that took no blow was left, not long ago.
    bool left_be(const SeenFigure& figure) const;
    // A foe left be is gone at again once it stands alone.
    bool alone_struck() const { return m_patience.alone_struck; }

private:
    struct Left {
        std::string look;
        SeenPoint place;
        int until;
    };
    bool same_foe(const SeenFigure& foe) const;
    void no_harm(PlayerBlow blow);

    PlayerPatience m_patience;
    std::optional<SeenFigure> m_foe;        // the foe struck last
    std::optional<PlayerBlow> m_unanswered; // the blow struck last, while no number has answered it
    int m_struck_at = 0;
    int m_unhurt_swings = 0, m_unhurt_plunges = 0;
    std::vector<Left> m_left;
    int m_tick = 0;
};
