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

class PlayerBlows {
public:
    // Looks at the numbers the frame shows by the foe struck last.
    void look(const SeenFrame& frame);
    // A blow of the kind was struck at the foe.
    void struck(const SeenFigure& foe, PlayerBlow blow);
    // The blow to strike the foe with.
    PlayerBlow blow_for(const SeenFigure& foe) const;
    // The figure stands where a foe that took no blow was left, not long ago.
    bool left_be(const SeenFigure& figure) const;

private:
    struct Left {
        std::string look;
        SeenPoint place;
        int until;
    };
    bool same_foe(const SeenFigure& foe) const;

    std::optional<SeenFigure> m_foe; // the foe struck last
    bool m_hurt = false;             // a number above 0 showed by it since the blow before
    int m_unhurt_swings = 0, m_unhurt_plunges = 0;
    std::vector<Left> m_left;
    int m_tick = 0;
};
