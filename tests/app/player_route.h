// A way through a scene as a player who read the README knows it: points of the world walked to in
// turn (before a doorway, through it, a hall's middle), by the arrows, from where the screen shows
// the hero and by the camera's heading. A patrol walks its points round and round, as a player
// walks a hall until every foe has shown itself; a way ends at its last point. A hero who walks
// and comes no nearer for a while (a prop in the way) steps aside, to either side by turns, and
// walks on. It sees the game only as the player's bot does.
#pragma once

#include "player_keys.h"
#include "player_view.h"

#include <cstddef>
#include <vector>

// A doorway out of the scene the hero fights in: the middle of its mouth on the wall's line, a point
// inside the scene, and how far the mouth reaches either side of its middle.
struct PlayerDoorway {
    SeenPoint mouth, inside;
    float half_width;
};

// The arrows that walk the hero back in from the mouth of a doorway he has come up to, as a player
// who knows that a doorway leads out steps back from it rather than strike on into it at a foe that
// stands in its mouth; none while he stands clear of every one.
std::vector<PlayerKey> player_keys_clear_of(const std::vector<PlayerDoorway>& doorways,
                                            const SeenFigure& hero, float camera_heading);

// The keys with what would carry the hero out by a doorway he has come near taken out: the arrows
// that walk him toward its mouth, and the leap, whose flight and the swings in it carry him on
// where the arrows no longer steer. A player who knows that a foe is left keeps inside the scene
// he fights in, and a foe that stands beyond a doorway he waits for; clear of every doorway, the
// keys are left as they are.
std::vector<PlayerKey> player_keys_short_of(const std::vector<PlayerDoorway>& doorways,
                                            const SeenFigure& hero, float camera_heading,
                                            std::vector<PlayerKey> keys);

// The arrows that walk the hero round a foe near him, as a player who has seen how far a blow throws
// him back (`thrown_back`) keeps an open doorway out of its line: where a blow from where the foe
// stands would throw him so far out by a doorway's mouth, he circles the foe toward the scene's
// inside, to strike it from there with the scene behind him; none where its blow leaves him inside.
std::vector<PlayerKey> player_keys_round(const std::vector<PlayerDoorway>& doorways, const SeenFigure& hero,
                                         const SeenPoint& foe, float thrown_back, float camera_heading);

class PlayerRoute {
public:
    PlayerRoute(std::vector<SeenPoint> points, bool patrol);

    // The arrows toward the point next on the way from the hero's place; none once a way's last
    // point is reached.
    std::vector<PlayerKey> keys(const SeenFrame& frame, const SeenFigure& hero);
    // A way's last point reached (a patrol never is).
    bool done() const { return !m_patrol && m_next >= m_points.size(); }

private:
    bool blocked(const SeenFigure& hero);

    std::vector<SeenPoint> m_points;
    bool m_patrol;
    std::size_t m_next = 0;
    SeenPoint m_stuck_from{};
    int m_stuck_ticks = 0;
    int m_aside = 0; // ticks of stepping aside still to go
    int m_side = 1;  // which side it steps to, turn about
};
