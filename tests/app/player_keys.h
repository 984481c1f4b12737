// A player's hands on the keyboard: the keys a bot asks for reach the game through the input seam
// once a tick, as fingers press them. A key once down stays down at least PLAYER_KEYS_HOLD ticks,
// and a key pressed PLAYER_KEYS_PRESSES times within PLAYER_KEYS_WINDOW ticks is not pressed again
// until the first of those presses is that long ago.
#pragma once

#include "object/actor/go_actor.h"

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

inline constexpr int PLAYER_KEYS_HOLD = 6;
inline constexpr int PLAYER_KEYS_PRESSES = 5;
inline constexpr int PLAYER_KEYS_WINDOW = 60;

// How fast the hands let a hero swing and jump in the air, his script's swing letting the next
// start after `swing_gap` ticks and lasting `swing_length`, his jump taking off `take_off` ticks
// after its press: a key is pressed anew once it has been held and let go, and no more often within
// a window than the hands allow.
inline AirPace player_keys_air_pace(std::int32_t swing_gap, std::int32_t swing_length, std::int32_t take_off)
{
    return {.gap = swing_gap,
            .length = swing_length,
            .take_off = take_off,
            .repeat = PLAYER_KEYS_HOLD + 1,
            .presses = PLAYER_KEYS_PRESSES,
            .window = PLAYER_KEYS_WINDOW};
}

// The keys of the default assignments a player uses on the road.
enum class PlayerKey { up, down, left, right, swing, leap, spell, count };

// The arrows that walk the hero along the heading (radians, x toward z): they steer by the screen,
// whose up looks along the camera's heading, and two held together walk between their ways.
std::vector<PlayerKey> player_arrows_toward(float heading, float camera_heading);

class PlayerKeys {
public:
    // The keys the bot wants down through the coming tick; the hands hold what they must, refuse
    // what they cannot press yet, and queue the keyboard's state for the tick's poll. Once a tick.
    void press(const std::vector<PlayerKey>& wanted);
    // The key is down through the coming tick.
    bool down(PlayerKey key) const;
    // Presses refused since the hands were made.
    int refused() const { return m_refused; }

private:
    struct Finger {
        bool down = false;
        std::int32_t since = 0;             // the tick it went down
        std::deque<std::int32_t> presses{}; // the ticks of its presses within the window
    };
    std::array<Finger, static_cast<std::size_t>(PlayerKey::count)> m_fingers{};
    std::int32_t m_tick = 0;
    int m_refused = 0;
};
