// The soak: the whole game on the demo data, frame after frame on the fake clock, played by a
// restless player on a restless machine through the platform's seams. The test program runs a
// short soak under the sanitizers; bench/soak runs long ones by hand with the same code.
#pragma once

#include "app/scene_road_fixture.h"
#include "game/g_play_state.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

// What the process holds at one moment: the heap in use (the sanitizer allocator's count in a
// sanitised build, else the resident set), the resident set, open descriptors and mappings.
struct SoakUsage {
    std::size_t heap = 0;
    std::size_t rss = 0;
    std::size_t fds = 0;
    std::size_t maps = 0;
};
SoakUsage soak_usage();

// A place the soak's road leads to; an arena of the time attack is entered with its arrival, as
// the title's time attack enters it.
struct SoakPlace {
    std::int32_t scene = 0;
    bool time_attack = false;
};
// Every place of the demo's scene list but its placeholders, scene 0 and the title and the two
// maps that each cycle begins with: the halls, the boss hall, the bosses' scenes and the time
// attack's arenas among them, as the demo's own tables place them.
std::vector<SoakPlace> soak_places();
// The fixed half of the places that the short soak's seed visits: seed 1 every other place from
// the first, seed 2 the rest.
std::vector<SoakPlace> soak_half(std::uint32_t seed);

// The state a scene is entered in, as far as it decides what the entry's first tick makes: the
// scene, the companions following the hero into it, the camp menu standing, and the arrival that
// places the hero (an exit's, a retry's or a load's; none when the scene puts him): where he stands,
// a door's script may greet him at once.
struct SoakEntryState {
    std::int32_t scene = 0;
    std::uint32_t companions = 0;
    bool camp_menu = false;
    ArrivalRecord arrival{};
};

// What an entry's comparison found.
struct SoakEntryCheck {
    bool compared = false;  // the first entry in its state is only kept
    std::string difference; // empty while the pools are the first entry's
};

// The pools after each scene entry against those after the first entry made in the same state.
class SoakEntryBook {
public:
    SoakEntryCheck enter(const SoakEntryState& state, const std::vector<std::int32_t>& pools);

private:
    std::map<std::string, std::vector<std::int32_t>> m_first; // by the state's text
};

struct SoakFigures {
    std::uint32_t seed = 0;
    int frames = 0;
    double seconds = 0.0;
    SoakUsage start;
    SoakUsage peak; // each figure's own peak
    SoakUsage end;
    std::vector<SoakUsage> cycles; // at the title that begins each cycle through the scenes
    int scene_entries = 0;
    int saves = 0;
    int loads = 0;
    int screenshots = 0;
    int device_losses = 0;
    int mode_switches = 0;
    int deactivations = 0;
    int attacks = 0;          // swings, plunges and casts the hero started
    int entries_compared = 0; // with a first entry's pools, the camp menu closed
    int camp_menu_entries_compared = 0;
    std::size_t places = 0;         // of the run's list
    std::size_t places_visited = 0; // of them
};
// The figures as lines of text, the seed first, so a failing run can be run again.
std::string soak_report(const SoakFigures& figures);

class Soak : public SceneRoadPass {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs `frames` passes of the main loop from the title on through the places, checking as it
    // goes; the usage is compared across cycles by the caller with soak_expect_flat.
    SoakFigures run(int frames, std::uint32_t seed, std::vector<SoakPlace> places);
    // The checks at the end: the shutdown wrote "kro_win.ini" with the user's values kept.
    void shut_down_and_check_settings();

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool chance(int one_in) { return pick(1, one_in) == 1; }

    void change_input();
    void machine_event(SoakFigures& figures);
    void press_print_screen(SoakFigures& figures);
    void lose_activation(SoakFigures& figures);
    void plan_scene();
    void go_to(const SoakPlace& place);
    void save_or_load(SoakFigures& figures);
    void entered_scene(SoakFigures& figures, bool handed_over);
    void watch_audio_queue();
    void watch_hero(SoakFigures& figures);
    bool world_settled() const;
    void pass(std::int64_t counts);

    std::mt19937 m_random;
    int m_pad = 0;
    int m_input_frames_left = 0;
    HWND m_settings_window = nullptr;
    int m_frames_in_scene = 0;
    int m_scene_dwell = 0;
    std::int32_t m_hero_action = -1;
    std::vector<SoakPlace> m_places;
    std::set<std::int32_t> m_visited;     // this cycle
    std::set<std::int32_t> m_run_visited; // of the places, in the whole run
    SoakEntryBook m_entries;
    ArrivalRecord m_arrival{};        // of the entry under way
    std::map<int, PlayState> m_slots; // as each slot was saved
    std::int32_t m_stats_stored = -1;
    std::chrono::steady_clock::time_point m_audio_full_since{};
    bool m_audio_full = false;
};

// Heap, resident set, descriptors and mappings at the title of the later cycles stay within the
// soak's tolerances of the early ones' level, or come back within them by the next cycle's title;
// the first cycle ends the warm-up.
void soak_expect_flat(const SoakFigures& figures);
