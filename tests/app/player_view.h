// What a player sees of the running game, and nothing more: the figures drawn on the screen, the
// HUD's numbers and gauges, the popups, the windows and their cursors, the camera's heading and the
// ground in view. Each field stands for a thing on the screen. What the screen never shows (hit
// shapes, defence, a foe's HP without a gauge, AI states, timers, phases, flags) is not here.
//
// The view looks at the game once a tick and hands its reader the screen as it was
// PLAYER_VIEW_DELAY ticks before: no reaction to what is seen can come sooner than a player's.
// It is the only place of the tests that knows what "seen" means; a player's bot includes no game
// header but this one and the keys'.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr int PLAYER_VIEW_DELAY = 12;

// A point of the world, as the picture places it.
struct SeenPoint {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// How far apart two points stand over the floor, their heights left out.
inline float seen_flat_distance(const SeenPoint& a, const SeenPoint& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

// A rectangle of the screen in pixels: left, top, right, bottom.
struct SeenBox {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
};

// What a figure's animation shows it doing.
enum class SeenMotion { standing, walking, running, leaping, hurt, felled, guarding, striking, other };

// A figure drawn this frame inside the camera's view: a character's sprite, a boss's model, or a
// boss's part drawn on its own.
struct SeenFigure {
    std::string look{};       // the picture drawn: the sprite set or the model, by its name
    bool model = false;       // drawn as a 3-D model (a boss and its parts), not a flat sprite
    bool part = false;        // a piece drawn on its own beside a boss's body
    std::uint32_t colour = 0; // the tint it is drawn in, ARGB; a fading figure's alpha falls
    std::uint32_t glow = 0;   // the colour added over it (a flash, a status glow), RGB
    SeenPoint place{};        // where it stands: a character's feet, a model's origin
    float facing = 0.0f;      // the way it looks, radians from x toward z
    SeenBox box{};            // its picture's box on the screen
    SeenMotion motion = SeenMotion::other;
    std::int32_t animation = 0; // the animation it plays, as its sprite set numbers them
};

// A gauge of the HUD as drawn: the share of its bar filled, and the numbers beside it when shown.
struct SeenGauge {
    bool shown = false;
    float fill = 0.0f; // 0 empty .. 1 full
    std::optional<std::int32_t> value{}, max{};
};

// A text floating in the world (a damage number, "Level Up", an item's name).
struct SeenPopup {
    std::string text;
    std::uint32_t colour = 0; // RGB
    SeenPoint place;          // where it floats
    float screen_x = 0.0f, screen_y = 0.0f;
};

// The harm a blow of the hero's did, as the white number floating up from the figure struck shows
// it; none for any other popup (the hero's own hurts float up in red).
std::optional<std::int32_t> player_blow_number(const SeenPopup& popup);

// An open window with choices: its title line, its rows and the row under its cursor. A list whose
// rows the title screen draws for it (the time attack's) shows only its cursor's row.
struct SeenWindow {
    std::string title{};
    std::vector<std::string> rows{};
    std::int32_t cursor = -1; // the row under the cursor mark; -1: no cursor shown
};

// A triangle of the ground or a wall within the camera's view.
struct SeenSurface {
    std::array<SeenPoint, 3> corners;
    bool floor = false; // faces up enough to stand on; else a wall
};

struct SeenFrame {
    std::int32_t tick = 0;             // the tick this screen was drawn at, counted by the view
    std::optional<SeenFigure> hero{};  // the figure the player steers, which the camera follows
    std::vector<SeenFigure> figures{}; // everyone else in view
    SeenGauge hero_hp{}, hero_mp{};    // the status gauges at the bottom left, HP and MP
    SeenGauge foe{};                   // the gauge of the boss or the foe last struck, bottom right
    std::vector<SeenPopup> popups{};
    std::vector<SeenWindow> windows{}; // the choice windows open, the newest last
    std::string message{};             // the message or talk window's text, empty when none is open
    float camera_heading = 0.0f;       // radians; the arrows steer by it
    std::vector<SeenSurface> ground{}; // the floor and walls in view, to a view that looks at them
};

class GoActor;

// The look a character is seen by (SeenFigure::look): what its sprite draws.
std::string player_view_look(const GoActor& actor);

// Whether a look takes in the floor and walls in view (SeenFrame::ground): a reader that walks by
// them asks for it, as every triangle within reach is the costliest part of a look.
enum class PlayerSight { without_ground, with_ground };

class PlayerView {
public:
    explicit PlayerView(PlayerSight sight = PlayerSight::without_ground) : m_sight(sight) {}
    // Looks at the frame just drawn; once a tick, after the frame ran.
    void look();
    // The screen as it was PLAYER_VIEW_DELAY looks before the last one; an empty screen until
    // that many have been taken.
    const SeenFrame& seen() const;

private:
    PlayerSight m_sight;
    std::array<SeenFrame, PLAYER_VIEW_DELAY + 1> m_frames{};
    std::int32_t m_looks = 0;
};
