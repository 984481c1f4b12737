#include "soak_run.h"

#include "app/app_entry.h"
#include "app/app_loop.h"
#include "app/app_window.h"
#include "core/ini.h"
#include "core/text.h"
#include "game/g_fade.h"
#include "game/g_game.h"
#include "game/g_game_flags.h"
#include "game/g_save.h"
#include "game/g_scene.h"
#include "game/g_scn_data.h"
#include "game/g_settings.h"
#include "game/save_loaded.h"
#include "gfx/go_popup.h"
#include "lowlv/audio/audio_mgr.h"
#include "lowlv/input/input_device.h"
#include "lowlv/input/input_settings.h"
#include "object/actor/go_actor.h"
#include "object/go_script.h"
#include "object/obj_pools.h"
#include "object/wnd/go_wnddemo.h"
#include "object/wnd/go_wndzzz.h"
#include "platform/dinput.h"
#include "platform/impl/d3d8_seams.h"
#include "platform/impl/dinput_seams.h"
#include "platform/impl/steam_api_seams.h"
#include "platform/impl/test_seams.h"
#include "platform/impl/win_window_sdl.h"
#include "platform/impl/window_seams.h"
#include "platform/steam_api.h"

#include "app/settings_window_fixture.h"
#include "lib/demo_time_attack.h"
#include "test_surroundings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <thread>

#ifdef KRO_ASAN
// The sanitizer allocator's count of the bytes in use; declared here because gcc ships no header
// for it, while both compilers' runtimes export it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// A quarantine of freed blocks small enough for the resident set to settle within the warm-up
// cycle; blocks freed in the last few frames are still caught when used.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=32";
}

namespace {

// Growth allowed over the level of the early cycles (see soak_expect_flat), at the same point of
// each cycle, the title's entry. The sanitizer allocator's count moves by the caches that the next
// scene change purges and, on the OpenGL backend, by the driver's cache of compiled shader variants
// (two levels some 6.5 MiB apart, with no trend); without that count the heap is the resident set.
// The resident set also moves by the allocator's free lists and, in a sanitised build, by its
// quarantine and the driver's code (some 25 MiB on OpenGL); the mappings by the driver's code
// pages. The driver's own blocks also come and go between titles (seen: 14 MiB more in some 4,000
// of them, with some 100 more anonymous mappings, at one title and gone at the next), so
// soak_expect_flat asks a growth to hold over two titles running. The descriptors stay as they were.
#ifdef KRO_ASAN
constexpr std::size_t k_heap_tolerance = 8u << 20;
constexpr std::size_t k_rss_tolerance = 32u << 20;
#else
constexpr std::size_t k_rss_tolerance = 16u << 20;
constexpr std::size_t k_heap_tolerance = k_rss_tolerance;
#endif
constexpr std::size_t k_fd_tolerance = 0;
constexpr std::size_t k_map_tolerance = 64;
// On OpenGL the driver's blocks also warm up over several cycles rather than one: seen rising by 15
// MiB (in the heap and so in the resident set) and 100 mappings over the first title's within three
// cycles, nearly all of it at one allocation site of the driver, then standing there with no trend.
constexpr std::size_t k_gl_block_allowance = 12u << 20;
constexpr std::size_t k_gl_map_allowance = 64;

// The audio thread runs one command every 16 ms of real time; a queue full for longer than this
// no longer drains.
constexpr auto k_audio_full_limit = std::chrono::seconds(2);

// Keys of the random player: Z (action and decide), X (cancel), the keys around them, the menu key,
// Space, Enter, Shift and the arrows.
constexpr BYTE k_keys[] = {DIK_Z,      DIK_X,      DIK_C,  DIK_V,    DIK_A,     DIK_S,
                           DIK_D,      DIK_Q,      DIK_W,  DIK_E,    DIK_SPACE, DIK_RETURN,
                           DIK_ESCAPE, DIK_LSHIFT, DIK_UP, DIK_LEFT, DIK_RIGHT, DIK_DOWN};

constexpr std::int32_t k_dash_class = 4; // the dash run and the lunge: moves, not attacks

bool g_settings_answer = true;

// The settings program: it takes the screenshot, and sets done unless it is the silent kind.
LRESULT settings_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message != GFX_MSG_SCREENSHOT) return DefWindowProcA(window, message, wparam, lparam);
    ShareJob job;
    if (job.open() && g_settings_answer) job.set_done();
    return 0;
}

std::size_t count_lines(const char* path)
{
    std::ifstream file(path);
    return static_cast<std::size_t>(std::count(std::istreambuf_iterator<char>(file), {}, '\n'));
}

std::size_t resident_bytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

std::size_t open_descriptors()
{
    const auto entries = std::filesystem::directory_iterator("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

std::vector<std::int32_t> pool_counts()
{
    std::vector<std::int32_t> counts;
    for (const ObjPoolRow& row : obj_pool_rows())
        counts.push_back(row.pool->count);
    return counts;
}

// What the hero carries into a scene that can make objects on its first tick: its hit points, its
// ailments with their timers, and the floor it stands on.
std::string hero_told()
{
    const PlayState& ps = g_play_state;
    std::string text = "hero hp " + std::to_string(ps.status.hp) + " of " + std::to_string(ps.status.max_hp) +
                       ", ailments " + std::to_string(ps.ailment_bits) + ", their ticks";
    for (const std::int32_t ticks : ps.ailment_ticks)
        text += " " + std::to_string(ticks);
    if (g_player) {
        const D3DXVECTOR3 at = actor_position(*g_player);
        text += ", floor surface " + std::to_string(g_player->standing_surface) + ", at " +
                std::to_string(at.x) + " " + std::to_string(at.y) + " " + std::to_string(at.z);
    }
    return text + "\n";
}

// An object by its class and role; a popup also by its text, colour and age in ticks.
std::string object_told(const GoBase& object)
{
    std::string text =
        "class " + std::to_string(object.GetClassCode()) + " role " + std::to_string(object.role);
    if (object.GetClassCode() == GO_CLASS_POPUP) {
        const auto& popup = static_cast<const GoPopup&>(object);
        char colour[16];
        std::snprintf(colour, sizeof colour, "%06X", static_cast<unsigned>(popup.colour & 0xFFFFFF));
        text += " \"" + std::string(popup.text) + "\" colour " + colour + " ticks " +
                std::to_string(popup.tick_counter);
    }
    return text;
}

// Each pool whose count differs from the first entry's, with the objects it holds now.
std::string pools_told(const std::vector<std::int32_t>& first, const std::vector<std::int32_t>& now)
{
    std::string text = hero_told();
    const std::span<const ObjPoolRow> rows = obj_pool_rows();
    for (std::size_t n = 0; n < rows.size() && n < first.size() && n < now.size(); ++n) {
        if (first[n] == now[n]) continue;
        text += "pool " + std::to_string(n) + " (class " + std::to_string(rows[n].class_code) +
                "): " + std::to_string(first[n]) + " at the first entry, " + std::to_string(now[n]) +
                " now\n";
        if (rows[n].class_code == 0) continue;
        for (std::int32_t i = 0; i < rows[n].pool->count; ++i)
            text += "  " + object_told(*static_cast<const GoBase*>(rows[n].pool->active[i])) + "\n";
    }
    return text;
}

// The state as text, its arrival's place bit for bit.
std::string entry_state_told(const SoakEntryState& state)
{
    char text[256];
    const ArrivalRecord& arrival = state.arrival;
    std::snprintf(
        text, sizeof text,
        "scene %d, companions %#x, camp menu %d, arrival \"%.80s\" at %a %a %a facing %a, entry value %d\n",
        state.scene, state.companions, state.camp_menu, arrival.tag, arrival.position[0], arrival.position[1],
        arrival.position[2], arrival.facing, arrival.entry_value);
    return text;
}

// A cycle's places with the title: the title's start leads to the first map, and the cycle goes on
// to the second, the rooms where the player saves and loads; then places drawn at random from the
// run's list, those not seen yet in the run first, so that the short soak's few cycles go through
// the whole of its list. A fixed length keeps each cycle within the short soak's frames.
constexpr std::size_t k_places_per_cycle = 11;

bool fixed_start(std::int32_t scene)
{
    return scene == DEMO_TITLE_SCENE || scene == DEMO_FIRST_MAP_SCENE || scene == DEMO_SECOND_MAP_SCENE;
}

// The scene's stage in the time attack's arena list, as its window enters it.
std::int32_t time_attack_stage(std::int32_t scene)
{
    for (std::int32_t stage = 1; stage < TIMEATTACK_ARENA_COUNT; ++stage)
        if (timeattack_arena_scene(stage) == scene) return stage;
    return -1;
}

// Out of the time attack, back in the story: the arrival's state taken back.
void leave_time_attack()
{
    g_time_attack_mode = 0;
    g_title_time_attack_index = 0;
    play_flag(GF_TIME_ATTACK) = 0;
    play_flag(GF_TA_STAGE) = 0;
}

void keep_peak(std::size_t& peak, std::size_t value)
{
    peak = std::max(peak, value);
}

} // namespace

SoakUsage soak_usage()
{
    SoakUsage usage;
    usage.rss = resident_bytes();
#ifdef KRO_ASAN
    usage.heap = __sanitizer_get_current_allocated_bytes();
#else
    usage.heap = usage.rss;
#endif
    usage.fds = open_descriptors();
    usage.maps = count_lines("/proc/self/maps");
    return usage;
}

std::string soak_report(const SoakFigures& f)
{
    const auto mib = [](std::size_t bytes) { return static_cast<double>(bytes) / (1 << 20); };
    char text[1024];
    std::snprintf(text, sizeof text,
                  "seed %u: %d frames in %.1f s, %.0f frames/s\n"
                  "heap MiB start %.1f peak %.1f end %.1f; RSS MiB start %.1f peak %.1f end %.1f\n"
                  "descriptors start %zu peak %zu end %zu; mappings start %zu peak %zu end %zu\n"
                  "%zu cycles, %d scene entries, %d saves, %d loads, %d screenshots, %d device losses, "
                  "%d mode switches, %d deactivations, %d attacks\n",
                  f.seed, f.frames, f.seconds, f.seconds > 0 ? f.frames / f.seconds : 0.0, mib(f.start.heap),
                  mib(f.peak.heap), mib(f.end.heap), mib(f.start.rss), mib(f.peak.rss), mib(f.end.rss),
                  f.start.fds, f.peak.fds, f.end.fds, f.start.maps, f.peak.maps, f.end.maps, f.cycles.size(),
                  f.scene_entries, f.saves, f.loads, f.screenshots, f.device_losses, f.mode_switches,
                  f.deactivations, f.attacks);
    std::string report = text;
    std::snprintf(text, sizeof text,
                  "%zu of the run's %zu places visited; the pools compared at %d entries, %d of them under "
                  "the camp menu\n",
                  f.places_visited, f.places, f.entries_compared + f.camp_menu_entries_compared,
                  f.camp_menu_entries_compared);
    report += text;
    if (f.cycles.empty()) return report;
    const auto [low, high] = std::ranges::minmax_element(f.cycles, {}, &SoakUsage::heap);
    const auto [low_rss, high_rss] = std::ranges::minmax_element(f.cycles, {}, &SoakUsage::rss);
    std::snprintf(text, sizeof text,
                  "at the title of each cycle: heap MiB first %.2f min %.2f max %.2f last %.2f; "
                  "RSS MiB first %.1f min %.1f max %.1f last %.1f\n",
                  mib(f.cycles.front().heap), mib(low->heap), mib(high->heap), mib(f.cycles.back().heap),
                  mib(f.cycles.front().rss), mib(low_rss->rss), mib(high_rss->rss), mib(f.cycles.back().rss));
    report += text;
    return report;
}

SoakEntryCheck SoakEntryBook::enter(const SoakEntryState& state, const std::vector<std::int32_t>& pools)
{
    const std::string told = entry_state_told(state);
    const auto [first, inserted] = m_first.try_emplace(told, pools);
    if (inserted) return {};
    SoakEntryCheck check{.compared = true};
    if (first->second != pools) check.difference = told + pools_told(first->second, pools);
    return check;
}

// Each figure of a cycle, or of the next one where that stands lower: a cache that empties by the
// next title has not grown, and a leak stays.
SoakUsage lower_of(const SoakUsage& usage, const SoakUsage& next)
{
    return {std::min(usage.heap, next.heap), std::min(usage.rss, next.rss), std::min(usage.fds, next.fds),
            std::min(usage.maps, next.maps)};
}

// The early cycles give the level: the highest of each figure over the first quarter of them (the
// first alone in a short run), so caches that fill and empty from cycle to cycle are in it. No later
// cycle may stand above it by more than the tolerance, unless the next one comes back within it; the
// last cycle stands alone.
void soak_expect_flat(const SoakFigures& figures)
{
    const std::vector<SoakUsage>& cycles = figures.cycles;
    ASSERT_GE(cycles.size(), 2u) << "a warm-up cycle and at least one more to compare";
    const std::size_t early = std::max<std::size_t>(1, cycles.size() / 4);
    SoakUsage level;
    for (std::size_t n = 0; n < early; ++n) {
        keep_peak(level.heap, cycles[n].heap);
        keep_peak(level.rss, cycles[n].rss);
        keep_peak(level.fds, cycles[n].fds);
        keep_peak(level.maps, cycles[n].maps);
    }
    const bool gl = video_has_gl();
    for (std::size_t n = early; n < cycles.size(); ++n) {
        SCOPED_TRACE("cycle " + std::to_string(n) + ", seed " + std::to_string(figures.seed));
        const SoakUsage held = n + 1 < cycles.size() ? lower_of(cycles[n], cycles[n + 1]) : cycles[n];
        EXPECT_LE(held.heap, level.heap + k_heap_tolerance + (gl ? k_gl_block_allowance : 0));
        EXPECT_LE(held.rss, level.rss + k_rss_tolerance + (gl ? k_gl_block_allowance : 0));
        EXPECT_LE(held.fds, level.fds + k_fd_tolerance);
        EXPECT_LE(held.maps, level.maps + k_map_tolerance + (gl ? k_gl_map_allowance : 0));
    }
}

void Soak::SetUp()
{
    // The player's own settings, with sound, so the audio thread and its queue run too.
    IniWriter ini;
    ini.Hex("IniVersion", 0x103);
    ini.Section("renderer").Int("Windowed", 1);
    ini.Section("audio").Int("PlayBgm", 1).Int("PlayEffect", 1);
    ini.Section("game")
        .Int("BloodyEffectLevel", 2)
        .Int("GameClearFlag", 2)
        .String("PlayerName", "Soak Tester");
    GameInstall::write_text(m_game.user().user_folder() / "kro_win.ini", ini.Text("\r\n"));
    SceneRoadPass::SetUp();
    if (HasFatalFailure()) return;
    // A pad with force feedback, there from the start as the game finds it at start-up.
    m_pad = dinput_seam_attach_pad({.force_feedback = true});
    input_create_devices(INPUT_DEVICE_GAME_CONTROLLER, g_hwnd, {DISCL_FOREGROUND, g_input_force_table});
    ASSERT_NE(g_input_controller, nullptr);
    m_settings_window = create_config_window(settings_window_proc);
    ASSERT_NE(m_settings_window, nullptr);
    // A settings program that never answers is waited for in sleeps of the main thread; they
    // pass on the fake clock. The audio thread sleeps in real time.
    const std::thread::id main_thread = std::this_thread::get_id();
    seam_set_sleep([this, main_thread](DWORD milliseconds) {
        if (std::this_thread::get_id() == main_thread)
            m_counter += std::int64_t{milliseconds} * k_counts_per_second / 1000;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    });
}

void Soak::TearDown()
{
    seam_set_sleep(nullptr);
    if (m_settings_window) DestroyWindow(m_settings_window);
    UnregisterClassA(k_config_class, GetModuleHandleA(nullptr));
    SceneRoadPass::TearDown();
}

void Soak::pass(std::int64_t counts)
{
    m_counter += counts;
    ASSERT_TRUE(app_run_pass()) << "the main loop ended: " << g_error_text;
}

std::vector<SoakPlace> soak_places()
{
    const SceneSet set = demo_scene_set();
    std::vector<SoakPlace> places;
    for (std::int32_t id = 1; id < static_cast<std::int32_t>(set.scenes.size()); ++id) {
        if (fixed_start(id) ||
            set.scenes[static_cast<std::size_t>(id)].path.starts_with(DEMO_UNUSED_SCENE_FOLDER))
            continue;
        places.push_back({.scene = id, .time_attack = demo_time_attack_stage(id) != nullptr});
    }
    return places;
}

std::vector<SoakPlace> soak_half(std::uint32_t seed)
{
    std::vector<SoakPlace> half;
    const std::vector<SoakPlace> places = soak_places();
    for (std::size_t n = (seed + 1) % 2; n < places.size(); n += 2)
        half.push_back(places[n]);
    return half;
}

SoakFigures Soak::run(int frames, std::uint32_t seed, std::vector<SoakPlace> places)
{
    SoakFigures figures;
    figures.seed = seed;
    m_places = std::move(places);
    figures.places = m_places.size();
    m_random.seed(seed);
    figures.start = figures.peak = soak_usage();
    const auto began = std::chrono::steady_clock::now();
    bool handed_over = false; // the scene entered last went on at once to the next
    for (int frame = 0; frame < frames && !HasFatalFailure(); ++frame) {
        if (--m_input_frames_left <= 0) change_input();
        machine_event(figures);
        plan_scene();
        save_or_load(figures);
        if (HasFatalFailure()) break;
        // A scene that hands over at its entry (a movie that cannot play) leaves the next entry
        // pending at the end of the frame that entered it.
        const bool entering = (g_scene_pending & SCENE_PENDING_ENTER) != 0;
        const std::int32_t scene_before = g_play_state.scene_id;
        if (entering) m_arrival = g_play_state.arrival;
        pass(chance(10) ? pick(1, 5) * k_tick / 2 : k_tick);
        if (entering && (!(g_scene_pending & SCENE_PENDING_ENTER) || g_play_state.scene_id != scene_before)) {
            entered_scene(figures, handed_over);
            handed_over = (g_scene_pending & SCENE_PENDING_ENTER) != 0;
        }
        watch_audio_queue();
        watch_hero(figures);
        ++figures.frames;
        if (frame % 64 == 0) {
            const SoakUsage now = soak_usage();
            keep_peak(figures.peak.heap, now.heap);
            keep_peak(figures.peak.rss, now.rss);
            keep_peak(figures.peak.fds, now.fds);
            keep_peak(figures.peak.maps, now.maps);
        }
    }
    figures.places_visited = m_run_visited.size();
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    figures.end = soak_usage();
    EXPECT_STREQ(g_error_text, "");
    return figures;
}

// A new state of the keyboard, the mouse and the pad, each read until the next one. While the
// title's window stands everything is let go: its menu's "Exit" would end the game, and the run
// leaves the title by its own choice of entry. The window counts, not the scene id: the title's
// menu can stand while the scene id still reads no scene.
void Soak::change_input()
{
    m_input_frames_left = pick(2, 8);
    if (g_play_state.scene_id == DEMO_TITLE_SCENE || g_pool_wnddemo.count > 0) {
        dinput_seam_queue_keys({});
        dinput_seam_queue_mouse(DIMOUSESTATE{});
        DIJOYSTATE pad{};
        for (DWORD& pov : pad.rgdwPOV)
            pov = 0xFFFFFFFF;
        dinput_seam_queue_pad(m_pad, pad);
        return;
    }
    std::vector<BYTE> keys;
    for (int n = pick(0, 3); n > 0; --n)
        keys.push_back(k_keys[pick(0, static_cast<int>(std::size(k_keys)) - 1)]);
    dinput_seam_queue_keys(keys);
    DIMOUSESTATE mouse{pick(-40, 40), pick(-40, 40), chance(8) ? pick(-2, 2) * 120 : 0, {}};
    for (BYTE& button : mouse.rgbButtons)
        button = chance(6) ? 0x80 : 0;
    dinput_seam_queue_mouse(mouse);
    DIJOYSTATE pad{};
    pad.lX = chance(3) ? 0 : pick(-1000, 1000);
    pad.lY = chance(3) ? 0 : pick(-1000, 1000);
    pad.rgdwPOV[0] = chance(2) ? 0xFFFFFFFF : static_cast<DWORD>(pick(0, 7) * 4500);
    for (int n = 1; n < 4; ++n)
        pad.rgdwPOV[n] = 0xFFFFFFFF;
    for (int button = 0; button < 12; ++button)
        pad.rgbButtons[button] = chance(8) ? 0x80 : 0;
    dinput_seam_queue_pad(m_pad, pad);
}

// Now and then the machine does something to the game: Alt+Enter, Shift+F1, Print Screen, a lost
// device, or another program taking the foreground.
void Soak::machine_event(SoakFigures& figures)
{
    switch (pick(0, 499)) {
    case 0:
        PostMessageA(g_hwnd, WM_SYSKEYDOWN, VK_RETURN, 0);
        ++figures.mode_switches;
        break;
    case 1:
        d3d8_seam_script_cooperative(std::vector<HRESULT>(pick(1, 6), D3DERR_DEVICELOST));
        ++figures.device_losses;
        break;
    case 2:
        press_print_screen(figures);
        break;
    case 3:
        lose_activation(figures);
        break;
    case 4:
    case 5:
        seam_host_key(g_hwnd, VK_SHIFT, true);
        seam_host_key(g_hwnd, VK_F1, true);
        seam_host_key(g_hwnd, VK_F1, false);
        seam_host_key(g_hwnd, VK_SHIFT, false);
        break;
    default:
        break;
    }
}

// The key goes down and up; one time in four the settings program never answers, and the game
// waits out its bound.
void Soak::press_print_screen(SoakFigures& figures)
{
    g_settings_answer = !chance(4);
    PostMessageA(g_hwnd, WM_KEYDOWN, VK_SNAPSHOT, 0);
    PostMessageA(g_hwnd, WM_KEYUP, VK_SNAPSHOT, 0);
    ++figures.screenshots;
}

// The main loop would wait for the next message while inactive; the messages are handled here
// instead, and the clock runs on until the game is given the foreground again.
void Soak::lose_activation(SoakFigures& figures)
{
    seam_host_window_event(g_hwnd, HostWindowEvent::focus_lost);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    EXPECT_EQ(g_app_active, 0);
    m_counter += pick(1, 600) * k_tick;
    seam_host_window_event(g_hwnd, HostWindowEvent::focus_gained);
    ++figures.deactivations;
}

bool Soak::world_settled() const
{
    return g_scene_pending == 0 && g_play_state.requested_scene_id == 0 && g_fade.pending_scene == 0 &&
           !g_scene_change_busy;
}

// After a while in a scene the player moves on: from the title by its "Normal" entry, elsewhere
// to a place of the run's list not seen yet in this cycle, or back to the title once the cycle's
// were.
void Soak::plan_scene()
{
    if (++m_frames_in_scene < m_scene_dwell || !world_settled()) return;
    const std::int32_t scene = g_play_state.scene_id;
    m_frames_in_scene = 0;
    m_scene_dwell = INT_MAX; // until the next entry
    leave_time_attack();
    if (scene == DEMO_TITLE_SCENE) {
        title_start_game();
        return;
    }
    const bool cycle_open = m_visited.size() < k_places_per_cycle;
    if (cycle_open && scene != DEMO_SECOND_MAP_SCENE && !m_visited.contains(DEMO_SECOND_MAP_SCENE)) {
        go_to({.scene = DEMO_SECOND_MAP_SCENE});
        return;
    }
    std::vector<const SoakPlace*> unseen, fresh;
    if (cycle_open)
        for (const SoakPlace& place : m_places)
            if (place.scene != scene && !m_visited.contains(place.scene)) {
                unseen.push_back(&place);
                if (!m_run_visited.contains(place.scene)) fresh.push_back(&place);
            }
    const std::vector<const SoakPlace*>& choice = fresh.empty() ? unseen : fresh;
    if (!choice.empty())
        go_to(*choice[pick(0, static_cast<int>(choice.size()) - 1)]);
    else
        go_to({.scene = DEMO_TITLE_SCENE});
}

// A place of the time attack is entered as the title's time attack enters its stage: its mode in
// force, the stage's flags and the arrival's tag.
void Soak::go_to(const SoakPlace& place)
{
    EXPECT_EQ(scene_request_change(place.scene, false), 0) << place.scene;
    if (!place.time_attack) return;
    const std::int32_t stage = time_attack_stage(place.scene);
    EXPECT_GT(stage, 0) << "the arena of scene " << place.scene << " is a stage";
    g_time_attack_mode = 1;
    g_title_time_attack_index = static_cast<std::uint8_t>(stage);
    play_flag(GF_TIME_ATTACK) = 1;
    play_flag(GF_TA_STAGE) = stage;
    sys_copy_string(g_play_state.arrival.tag, "timeattack_init", sizeof g_play_state.arrival.tag);
}

// Between frames, where the camp menu could be open, the player saves to a slot or loads one
// saved before; what a load brings back is what was saved. Once a slot is saved the next turn loads
// one, so that a run whose road keeps it in the rooms only a few times still loads.
void Soak::save_or_load(SoakFigures& figures)
{
    const std::int32_t scene = g_play_state.scene_id;
    if ((scene != DEMO_FIRST_MAP_SCENE && scene != DEMO_SECOND_MAP_SCENE) || !world_settled() ||
        script_event_running() || g_fade.value != 0.0f || !g_player || !chance(120))
        return;
    int slot = pick(0, 3);
    if (figures.loads == 0 && !m_slots.empty()) slot = m_slots.begin()->first;
    char name[SAVE_FILE_NAME_SIZE];
    save_file_name(slot, name);
    const auto saved = m_slots.find(slot);
    if (saved == m_slots.end() || (figures.loads > 0 && chance(2))) {
        ASSERT_EQ(save_write(name), 0) << name;
        m_slots[slot] = g_play_state;
        ++figures.saves;
        return;
    }
    SCOPED_TRACE(name);
    SaveSummary summary;
    ASSERT_EQ(save_read_header(name, summary), 1) << summary.location;
    EXPECT_EQ(summary.level, saved->second.status.level);
    EXPECT_EQ(summary.gold, saved->second.status.gold);
    EXPECT_EQ(summary.play_ticks, saved->second.game_flags[GF_PLAY_FRAMES]);
    ASSERT_EQ(save_load(name), 0);
    EXPECT_TRUE(same_body(g_play_state, as_loaded(saved->second)));
    ++figures.loads;
}

// A scene was entered: the pools hold what its first entry left them holding, the store's stats
// were written by the request that changed the scene (a scene that goes on at its entry makes no
// request), and at the title after a full cycle the usage is taken.
// The random keys fight too: each swing, plunge or cast the hero starts is counted.
void Soak::watch_hero(SoakFigures& figures)
{
    const std::int32_t action = g_player ? g_player->script.current_action : -1;
    if (action != m_hero_action && action >= 0 && player_action_class(action) != 0 &&
        player_action_class(action) != k_dash_class)
        ++figures.attacks;
    m_hero_action = action;
}

// The companions who follow the hero come with it into every scene: a scene entered with others
// following (one joined, or a load went back to before it joined) has other pools.
namespace {
std::uint32_t following_companions()
{
    std::uint32_t bits = 0;
    for (int i = 0; i < ACTOR_ALLY_COUNT; ++i)
        if (play_flag(GF_ALLY_FOLLOWS + i) != 0) bits |= 1u << i;
    return bits;
}
} // namespace

void Soak::entered_scene(SoakFigures& figures, bool handed_over)
{
    ++figures.scene_entries;
    const std::int32_t scene = g_play_state.scene_id;
    SCOPED_TRACE("scene " + std::to_string(scene));
    m_frames_in_scene = 0;
    m_scene_dwell = pick(10, 150);

    // The hero's first step may already swing, cast or charge its magic with keys held over the
    // change (the charge is the play state's, and goes on in the new scene): its trail, sparks and
    // charge effects are its own doing, not what the entry left, so such an entry is not compared.
    // A menu key held over the change opens the camp menu on the entry's first tick, before the
    // world's: the menu's window is one more object, and the paused world has not taken the step
    // whose sparks and effects an entry without the menu holds. Such an entry is compared with the
    // scene's other entries under the menu.
    const PlayState& ps = g_play_state;
    const bool hero_acts = g_player && (player_action_class(g_player->script.current_action) != 0 ||
                                        ps.magic_charge > 0.0f || ps.charge_level > 0);
    if (!hero_acts) {
        const bool camp_menu = g_pool_wndmain2.count > 0;
        const SoakEntryCheck check = m_entries.enter({.scene = scene,
                                                      .companions = following_companions(),
                                                      .camp_menu = camp_menu,
                                                      .arrival = m_arrival},
                                                     pool_counts());
        EXPECT_EQ(check.difference, "") << "the pools after the scene's entry, at frame " << figures.frames
                                        << " of cycle " << figures.cycles.size();
        if (check.compared) ++(camp_menu ? figures.camp_menu_entries_compared : figures.entries_compared);
    }

    if (SteamUserStats()) {
        const std::int32_t stored = seam_stats_stored_count();
        if (m_stats_stored >= 0 && !handed_over) {
            EXPECT_GT(stored, m_stats_stored) << "the request stores the stats";
        }
        m_stats_stored = stored;
    }

    const bool cycle_done = m_visited.size() >= std::min(k_places_per_cycle, m_places.size());
    if (scene == DEMO_TITLE_SCENE && cycle_done) {
        figures.cycles.push_back(soak_usage());
        m_visited.clear();
    }
    m_visited.insert(scene);
    if (std::ranges::any_of(m_places, [&](const SoakPlace& place) { return place.scene == scene; }))
        m_run_visited.insert(scene);
}

// The queue may fill for a moment; it may not stay full.
void Soak::watch_audio_queue()
{
    if (!audio_thread_running() || audio_free_commands() > 0) {
        m_audio_full = false;
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!m_audio_full) {
        m_audio_full = true;
        m_audio_full_since = now;
    }
    EXPECT_LT(now - m_audio_full_since, k_audio_full_limit) << "the audio command queue stays full";
}

void Soak::shut_down_and_check_settings()
{
    g_game_ran = true; // the loop ended normally, as app_main marks it
    m_game.shut_down();
    IniFile ini("kro_win.ini");
    ASSERT_EQ(ini.LoadFile((m_game.user().user_folder().string() + "/").c_str()), S_OK);
    const std::pair<const char*, const char*> kept[] = {
        {"BloodyEffectLevel", "2"}, {"GameClearFlag", "2"}, {"PlayerName", "Soak Tester"}};
    ASSERT_NE(ini.FindSection("game"), nullptr);
    for (const auto& [key, value] : kept) {
        const IniEntry* entry = ini.FindKey(key);
        ASSERT_NE(entry, nullptr) << key;
        EXPECT_EQ(entry->value, value) << key;
    }
    ASSERT_NE(ini.FindSection("audio"), nullptr);
    for (const char* key : {"PlayBgm", "PlayEffect"}) {
        const IniEntry* entry = ini.FindKey(key);
        ASSERT_NE(entry, nullptr) << key;
        EXPECT_EQ(entry->value, "1") << key;
    }
}
