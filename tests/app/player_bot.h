// A bot that plays as a player does: it sees only the screen of PlayerView, twelve ticks late,
// and moves only its hands on the keys of PlayerKeys. Its loop: the nearest foe on the screen,
// faced with the camera-relative arrows, closed in on, struck with swings about 0.3 s apart and a
// leap now and then; a foe high up leapt at, one far over or under it out of any reach left be;
// hit (the HUD's HP fell) with a foe near him, it steps aside, and hit from afar, it presses on.
// What it saw it remembers: walking at a foe and coming no nearer, it stands against the foe's body
// and swings; with no foe on the screen it goes where it saw one last (unless that is out of reach
// now), or, having seen none, it walks about until one shows. Once it has read its stage's cue in
// the message window, it lets the line go with decide and goes for the foes as the cue's rule has
// it (player_cues.h).
#pragma once

#include "player_blows.h"
#include "player_cues.h"
#include "player_keys.h"
#include "player_route.h"
#include "player_view.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct PlayerBotRules {
    // How near a foe's feet it swings from.
    float reach = 1.3f;
    // A foe whose feet stand this far over the hero's is out of a blade's reach from the floor: the
    // bot leaps and swings under it.
    float high = 2.2f;
    // Ticks between two swings, and every how many swings it leaps first (0: never).
    int swing_ticks = 18;
    int leap_every = 4;
    // Hit, it steps aside for this many ticks, leaping as it starts.
    int evade_ticks = 18;
    // The line the stage's fight opens with, whose rule it follows once it has read it (none: none).
    const char* cue = nullptr;
    // The looks of the people it meets, which it leaves be.
    std::vector<std::string> people{};
    // Where it goes with no foe on the screen and none remembered (the keys of a route it follows);
    // none: it looks about.
    std::function<std::vector<PlayerKey>(const SeenFrame&, const SeenFigure& hero)> wander{};
    // The doorways that lead out of the stage before it is won: near one it walks no nearer its
    // mouth and leaps no more, at the mouth it steps back in, and a foe whose blow would throw it
    // out by one, as far as a blow has thrown it in the stage, it circles before it strikes.
    std::vector<PlayerDoorway> doorways{};
};

class PlayerBot {
public:
    explicit PlayerBot(PlayerBotRules rules = {});

    // Looks at the frame just run and presses the keys for the next; once a tick, after the frame.
    void play();
    // The foe it went for in the last play, as it saw it; none when it saw none.
    const std::optional<SeenFigure>& target() const { return m_target; }
    const PlayerKeys& keys() const { return m_keys; }
    const PlayerCues& cues() const { return m_cues; }

private:
    std::vector<PlayerKey> keys_at(const SeenFrame& frame, const SeenFigure& hero);
    std::vector<PlayerKey> keys_round_the_target(const SeenFigure& hero, float camera_heading) const;
    std::vector<PlayerKey> fight(const SeenFigure& hero, const SeenPoint& foe, float camera_heading);
    std::vector<PlayerKey> swing_keys(float heading, float camera_heading, bool high);
    std::vector<PlayerKey> cast_keys(float heading, float camera_heading);
    std::vector<PlayerKey> plunge_keys(const SeenFigure& hero, float heading, float camera_heading);
    std::vector<SeenFigure> not_left_be(std::vector<SeenFigure> foes) const;
    // Leaps have been punished: hit soon after, again and again.
    bool leaping_punished() const;
    void watch_hp(const SeenFrame& frame);
    void watch_throws(const SeenFigure& hero);
    // A foe stands within a few steps of the hero, on the screen.
    bool foe_near(const SeenFrame& frame) const;
    void let_the_line_go(const SeenFrame& frame, std::vector<PlayerKey>& keys);
    // Where the hero stands by now, as his motion on the screen carries him on.
    SeenFigure hero_by_now(const SeenFigure& hero);
    // The arrow that walks it about in search of a foe.
    PlayerKey search_key(const SeenFigure& hero);
    // The hero has stood where it stands for a while, walking or not.
    bool stuck(const SeenFigure& hero);

    PlayerBotRules m_rules;
    PlayerView m_view;
    PlayerKeys m_keys;
    PlayerCues m_cues;
    PlayerBlows m_blows;
    std::optional<SeenFigure> m_target;
    std::optional<SeenPoint> m_hero_before; // where the screen showed the hero a tick before
    std::optional<SeenPoint> m_last_seen;   // where a foe stood when one was last on the screen
    int m_unseen_ticks = 0;                 // since a foe to go for was last on the screen
    std::optional<float> m_last_hp;         // the HP gauge's fill last seen
    std::optional<SeenPoint> m_thrown_from; // where the hero stood as the blow he is hurt by struck
    float m_thrown_back = 0.0f;             // the farthest a blow has thrown him
    std::optional<SeenPoint> m_stuck_from;  // where the hero stood since m_stuck_since
    int m_stuck_since = 0;
    int m_tick = 0;
    int m_next_swing = 0;
    int m_next_decide = 0; // when it may next press decide at a line in the message window
    int m_swings = 0;
    int m_leap_swing = -1;              // the tick of the swing that follows a leap; -1: none due
    std::optional<float> m_plunge_peak; // in a plunge's leap, the highest the hero was seen
    int m_plunge_from = 0;              // and the tick it leapt
    float m_mp = 0.0f;                  // the MP gauge's fill last seen
    int m_last_leap = -1000;            // the tick of its last leap of its own choosing
    int m_leaps_punished = 0;           // hits taken soon after such a leap
    int m_next_cast = 0;
    int m_evading = 0;     // ticks of stepping aside still to go
    int m_side = 1;        // which side it steps to, turn about
    int m_search_leg = -1; // following a cue, the leg of its search walk (-1: none begun)
    int m_search_turn = 0; // and the tick that leg ends at the latest
};
