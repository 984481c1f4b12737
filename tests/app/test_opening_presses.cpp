// Presses in a window's first moments. A hand presses a key for 150 ms every 0.3 s, from 0.2 s
// after the key that opens a window, with the game at 15, 30 and 60 frames a second: the window
// is deaf for the ticks its own rules give while it opens, and each press polled after them moves
// its cursor once. At one tick a frame, a single press polled on a window's last deaf tick is
// lost and one polled on the tick after them is taken, so the counts are exact. The deaf ticks
// of each window, counted from the tick that polled the opening key:
// - the title's Load Game list, 14: the decided title menu fades out over 14 whole ticks and
//   clears the input record on each of them, before the camp-menu object runs;
// - the camp menu's command bar, 4: the menu ignores its first two ticks, then the bar waits for
//   its icons to slide in (two ticks) and takes steps from its next tick on;
// - a page chosen on the bar (the camp menu's Load list), 9: the focus highlight travels to the
//   new page for 8 ticks and every panel sees empty input until it is there;
// - the shop, 3: the keeper's script opens it on the tick after the key ended the greeting (the
//   scripts run before the windows), and it ignores its first two ticks;
// - the save screen, 2: the save point's script opens it on the key's own tick, and it ignores
//   its first two ticks;
// - the camp-menu key over the open camp menu, 2: the menu's first two ticks.
#include "game/g_play_state.h"
#include "game/g_save.h"
#include "game/g_settings.h"
#include "lib/demo_scenes.h"
#include "lib/save_writer.h"
#include "object/obj_pools.h"
#include "object/object_fixture.h"
#include "object/wnd/go_wndmain2.h"
#include "object/wnd/go_wndshop2.h"
#include "object/wnd/go_wndtext.h"
#include "object/xx/go_xx.h"
#include "platform/dinput.h"
#include "platform/impl/dinput_seams.h"

#include "demo_play_fixture.h"
#include "scene_road_fixture.h"
#include "self_helper.h"
#include "x_server.h"
#include "x_test_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr std::int64_t k_first_press = 12 * k_tick;  // 0.2 s after the opening key
constexpr std::int64_t k_press_period = 18 * k_tick; // 0.3 s
constexpr std::int64_t k_press_held = 9 * k_tick;    // 150 ms
constexpr int k_presses = 3;

// The deaf ticks of each window (see the head of this file).
constexpr std::int64_t k_title_load_deaf = 14;
constexpr std::int64_t k_command_bar_deaf = 4;
constexpr std::int64_t k_chosen_page_deaf = 9;
constexpr std::int64_t k_shop_deaf = 3;
constexpr std::int64_t k_save_screen_deaf = 2;
constexpr std::int64_t k_menu_key_deaf = 2;

const GoWndMain2* menu()
{
    return g_pool_wndmain2.count ? static_cast<const GoWndMain2*>(g_pool_wndmain2.active[0]) : nullptr;
}

// The presses a window deaf for `deaf` ticks takes: those whose first poll comes after its last
// deaf tick. A frame of `frame` counts polls once, at its start.
int presses_heard(std::int64_t deaf, std::int64_t frame, std::int64_t first, int presses)
{
    int heard = 0;
    for (int press = 0; press < presses; ++press) {
        const std::int64_t down = first + press * k_press_period;
        const std::int64_t polled = (down + frame - 1) / frame * frame;
        heard += polled >= deaf * k_tick;
    }
    return heard;
}

// A run of the hand: its frame rate, and where its presses start: 0.2 s after the opening key
// (`edge` 0), or one press alone polled on the window's last deaf tick (-1) or its first tick
// after them (+1), at one tick a frame.
struct HandRun {
    int fps;
    int edge;
};
constexpr HandRun k_rates[] = {{15, 0}, {30, 0}, {60, 0}};
constexpr HandRun k_edges[] = {{60, -1}, {60, 1}};

std::string run_name(const ::testing::TestParamInfo<HandRun>& info)
{
    const char* edge = info.param.edge < 0   ? "_last_deaf_tick"
                       : info.param.edge > 0 ? "_first_tick_after"
                                             : "";
    return std::to_string(info.param.fps) + "fps" + edge;
}

// The hand on a steady clock: the opening key down on the first frame for 150 ms, then the
// presses of `key`, then half a second at rest. The frame that polls the opening key is the
// first.
template <typename Pass> class OpeningHand : public Pass, public ::testing::WithParamInterface<HandRun> {
protected:
    static std::int64_t frame_length() { return k_counts_per_second / GetParam().fps; }
    static std::int64_t first_press(std::int64_t deaf)
    {
        const int edge = GetParam().edge;
        return edge == 0 ? k_first_press : (edge < 0 ? deaf - 1 : deaf) * k_tick;
    }
    static int press_count(int presses) { return GetParam().edge == 0 ? presses : 1; }

    // The number of frames after which `seen` had changed; -1 from `seen` is no window yet. The
    // keyboard hands each change to the polls in turn, one a poll, as the platform's keyboard
    // does: a key let go and pressed again between two polls is up at one and down at the next.
    int open_and_press(BYTE opening, BYTE key, const std::function<std::int32_t()>& seen, std::int64_t deaf,
                       int presses = k_presses)
    {
        struct Change {
            std::int64_t at;
            BYTE key;
            bool down;
            bool handed = false;
        };
        std::vector<Change> changes = {{0, opening, true}, {k_press_held, opening, false}};
        for (int press = 0; press < press_count(presses); ++press) {
            const std::int64_t at = first_press(deaf) + press * k_press_period;
            changes.push_back({at, key, true});
            changes.push_back({at + k_press_held, key, false});
        }
        std::ranges::stable_sort(changes, {}, &Change::at);
        const std::int64_t frame = frame_length();
        const std::int64_t end = changes.back().at + 30 * k_tick;
        const std::vector<BYTE> codes =
            opening == key ? std::vector<BYTE>{key} : std::vector<BYTE>{opening, key};
        std::vector<BYTE> down;
        int changes_seen = 0;
        std::int32_t last = seen();
        for (std::int64_t at = 0; at < end; at += frame) {
            for (BYTE code : codes) {
                auto next = std::ranges::find_if(
                    changes, [&](const Change& c) { return c.key == code && !c.handed && c.at <= at; });
                if (next == changes.end()) continue;
                next->handed = true;
                std::erase(down, code);
                if (next->down) down.push_back(code);
            }
            dinput_seam_queue_keys(down);
            this->run_frame(frame);
            // What the opening key itself changed is no step.
            const std::int32_t now = seen();
            changes_seen += at > 0 && last >= 0 && now != last;
            last = now;
        }
        return changes_seen;
    }
    static int heard(std::int64_t deaf, int presses = k_presses)
    {
        return presses_heard(deaf, frame_length(), first_press(deaf), press_count(presses));
    }
};

// ---- The title's Load Game list ------------------------------------------------------------------

class TitleLoadList : public OpeningHand<SceneRoadPass> {
protected:
    // Every slot of the first page holds a game, the list opens on the first, and the title's
    // cursor rests on "Load Game".
    void SetUp() override
    {
        OpeningHand::SetUp();
        if (HasFatalFailure()) return;
        write_first_slot_page(m_game.user());
        g_save_file_no = 0;
        ASSERT_TRUE(run_until_scene(DEMO_TITLE_SCENE, 3));
        run_until_title_menu_takes_keys();
        ASSERT_NE(title_menu(), nullptr);
        key(DIK_DOWN);
        ASSERT_STREQ(title_menu()->items[title_menu()->cursor].label, "Load Game");
    }
};

TEST_P(TitleLoadList, EachDownPolledAfterTheMenusFadeMovesTheListOnce)
{
    const int steps = open_and_press(
        k_key_z, DIK_DOWN, [] { return menu() ? menu_cursors().slot : -1; }, k_title_load_deaf);
    ASSERT_NE(menu(), nullptr);
    ASSERT_EQ(menu()->page, 8);
    EXPECT_EQ(steps, heard(k_title_load_deaf));
    // The slot under the cursor is the one its question loads.
    key(k_key_z);
    key(k_key_z);
    EXPECT_EQ(g_save_file_no, heard(k_title_load_deaf));
}

INSTANTIATE_TEST_SUITE_P(Rates, TitleLoadList, ::testing::ValuesIn(k_rates), run_name);
INSTANTIATE_TEST_SUITE_P(Edges, TitleLoadList, ::testing::ValuesIn(k_edges), run_name);

// ---- The camp menu, a page of its bar, its key ---------------------------------------------------

class CampMenu : public OpeningHand<DemoPlayPass> {};

TEST_P(CampMenu, EachRightPolledAfterTheBarSettlesMovesItOnce)
{
    const int steps = open_and_press(
        DIK_ESCAPE, DIK_RIGHT, [] { return menu() ? menu_cursors().command : -1; }, k_command_bar_deaf);
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(steps, heard(k_command_bar_deaf));
    EXPECT_EQ(menu_cursors().command,
              (menu_cursors().opened_on + heard(k_command_bar_deaf)) % MENU_CHOOSABLE_COMMANDS);
}

// The bar's "Load" chosen: its list of slots.
TEST_P(CampMenu, EachDownPolledAfterTheHighlightArrivesMovesTheChosenPageOnce)
{
    g_save_file_no = 0;
    constexpr std::int32_t k_load_command = 2;
    key(DIK_ESCAPE);
    for (int step = 0; step < MENU_CHOOSABLE_COMMANDS && menu_cursors().command != k_load_command; ++step)
        key(DIK_RIGHT);
    ASSERT_NE(menu(), nullptr);
    ASSERT_EQ(menu_cursors().command, k_load_command);
    const int steps = open_and_press(
        k_key_z, DIK_DOWN, [] { return menu_cursors().slot; }, k_chosen_page_deaf);
    ASSERT_EQ(menu()->page, 6);
    EXPECT_EQ(steps, heard(k_chosen_page_deaf));
    EXPECT_EQ(menu_cursors().slot, heard(k_chosen_page_deaf));
}

INSTANTIATE_TEST_SUITE_P(Rates, CampMenu, ::testing::ValuesIn(k_rates), run_name);
INSTANTIATE_TEST_SUITE_P(Edges, CampMenu, ::testing::ValuesIn(k_edges), run_name);

// The key over the open menu cannot be pressed anew before the menu's deaf ticks are over: its
// own press holds the first of them, and a new one needs a poll that sees it up.
class CampMenuKey : public OpeningHand<DemoPlayPass> {};

// Each press of the key opens the menu or closes it: the first opens it, the others toggle.
TEST_P(CampMenuKey, EachPressPolledAfterTheMenuOpensTogglesIt)
{
    constexpr int k_toggles = 4;
    const int toggles = open_and_press(
        DIK_ESCAPE, DIK_ESCAPE, [] { return menu() ? 1 : 0; }, k_menu_key_deaf, k_toggles);
    EXPECT_EQ(toggles, heard(k_menu_key_deaf, k_toggles));
    EXPECT_EQ(menu() != nullptr, heard(k_menu_key_deaf, k_toggles) % 2 == 0);
}

INSTANTIATE_TEST_SUITE_P(Rates, CampMenuKey, ::testing::ValuesIn(k_rates), run_name);

// ---- The shop and the save screen -------------------------------------------------------------------

class FieldWindows : public OpeningHand<DemoPlayPass> {
protected:
    static const GoWndText* greeting()
    {
        return g_pool_wndtext.count ? static_cast<const GoWndText*>(g_pool_wndtext.active[0]) : nullptr;
    }
    // The hero before the merchant, facing him, talks until the greeting's page waits for the key.
    void talk_to_the_merchant()
    {
        const GoActor* keeper = scene_find_actor(DEMO_MERCHANT_KEY);
        ASSERT_NE(keeper, nullptr);
        GoActor& hero = *g_player;
        constexpr float k_west = 3.14159265f;
        const D3DXVECTOR3 before = actor_position(*keeper) + D3DXVECTOR3(1.2f, 0.0f, 0.0f);
        actor_set_position(D3DXVECTOR3(before.x, actor_position(hero).y, before.z), hero, k_west);
        hero.attack_facing = k_west;
        for (int frame = 0; frame < 2000 && !(greeting() && greeting()->wait_ticks > 0); ++frame) {
            if (frame % 8 == 7 && !greeting()) {
                dinput_seam_queue_keys({k_key_z});
                dinput_seam_queue_keys({});
            }
            run_frame(k_tick);
        }
        ASSERT_NE(greeting(), nullptr);
        ASSERT_GT(greeting()->wait_ticks, 0) << "the greeting waits for the key";
    }
    // The hero on the room's save point until the point counts the visit.
    void stand_on_the_save_point()
    {
        const std::vector<GoXx*> points = xx_objects_of(GOXX_SAVE_POINT);
        ASSERT_EQ(points.size(), 1u);
        actor_set_position(D3DXVECTOR3(points[0]->world._41, 1.0f, points[0]->world._43), *g_player, 0.0f);
        for (int frame = 0; frame < 60 && play_flag(GF_ON_SAVE_POINT) == 0; ++frame)
            run_frame(k_tick);
        ASSERT_EQ(play_flag(GF_ON_SAVE_POINT), 1);
    }
};

TEST_P(FieldWindows, EachDownPolledAfterTheShopOpensMovesItsListOnce)
{
    g_play_state.status.gold = 100000;
    ASSERT_NO_FATAL_FAILURE(talk_to_the_merchant());
    const int steps = open_and_press(
        k_key_z, DIK_DOWN, [] { return g_pool_wndshop2.count ? menu_cursors().shop_row : -1; }, k_shop_deaf);
    ASSERT_EQ(g_pool_wndshop2.count, 1);
    EXPECT_EQ(steps, heard(k_shop_deaf));
    EXPECT_EQ(menu_cursors().shop_row, heard(k_shop_deaf));
}

TEST_P(FieldWindows, EachDownPolledAfterTheSaveScreenOpensMovesItsListOnce)
{
    g_save_file_no = 0;
    ASSERT_NO_FATAL_FAILURE(stand_on_the_save_point());
    const int steps = open_and_press(
        k_key_z, DIK_DOWN, [] { return menu() ? menu_cursors().slot : -1; }, k_save_screen_deaf);
    ASSERT_NE(menu(), nullptr);
    ASSERT_EQ(menu()->mode, MAIN2_MODE_SAVE);
    EXPECT_EQ(steps, heard(k_save_screen_deaf));
    // An empty slot is written at once.
    key(k_key_z);
    EXPECT_EQ(g_save_file_no, heard(k_save_screen_deaf));
}

INSTANTIATE_TEST_SUITE_P(Rates, FieldWindows, ::testing::ValuesIn(k_rates), run_name);
INSTANTIATE_TEST_SUITE_P(Edges, FieldWindows, ::testing::ValuesIn(k_edges), run_name);

// ---- Through an X server ----------------------------------------------------------------------------

constexpr const char* k_x_helper = "KRO_OPENING_PRESSES_ON_X";
using Clock = std::chrono::steady_clock;

// A key of the X hand: pressed or let go at a time after the hand's start.
struct XKeyEvent {
    Clock::duration at;
    const char* key;
    bool down;
};

// The game's passes at a steady rate on its own clock, the X hand's keys sent as their time comes,
// and what each frame's poll saw: the ticks since the opening key was polled, and the polls that
// first saw each press.
class PacedGame {
public:
    PacedGame(XTestKeys& keys, int fps) : m_keys(keys), m_frame(std::chrono::microseconds(1000000 / fps)) {}

    // Passes for `length`, those in `stalled` (from, to) held back, as a frame the software
    // rasteriser takes long over. The hand keeps its own time meanwhile: a player's keys do not
    // wait for a slow frame, and the server stamps each with the time it came.
    void run(Clock::duration length, const std::vector<XKeyEvent>& hand = {},
             std::pair<Clock::duration, Clock::duration> stalled = {})
    {
        const Clock::time_point start = Clock::now();
        std::thread presses([&] {
            for (const XKeyEvent& event : hand) {
                std::this_thread::sleep_until(start + event.at);
                m_keys.key(event.key, event.down);
            }
        });
        for (Clock::time_point frame = start; frame - start < length; frame += m_frame) {
            std::this_thread::sleep_until(frame);
            const Clock::duration now = Clock::now() - start;
            if (now >= stalled.first && now < stalled.second) continue;
            pass();
        }
        presses.join();
    }
    // A key pressed for 150 ms and the frames run on for half a second.
    void tap(const char* key)
    {
        run(std::chrono::milliseconds(650), {{{}, key, true}, {std::chrono::milliseconds(150), key, false}});
    }

    // The ticks from the poll that first saw the decide key down to each poll that first saw the
    // Down key down after it.
    const std::vector<std::int64_t>& downs_after_decide() const { return m_downs; }
    void forget_polls()
    {
        m_decide_seen = false;
        m_downs.clear();
    }

private:
    void pass()
    {
        const std::uint32_t frames = g_frame_counter;
        const float accum = g_tick_accum;
        ASSERT_TRUE(app_run_pass());
        if (g_frame_counter == frames) return;
        // The frame's steps are whole ticks but its last, as the frame timer hands them out; the
        // accumulator passes 1.0 where the main loop finds a whole tick.
        std::int64_t whole = 0;
        float sum = accum;
        for (std::uint32_t step = 1; step <= g_tick_index; ++step) {
            sum += step < g_tick_index ? 1.0f : g_frame_step;
            if (sum >= 1.0f) {
                sum -= 1.0f;
                ++whole;
            }
        }
        if (whole == 0) return;
        const InputRecord& polled = input_current_record();
        const bool decide = polled.held & INPUT_DECIDE, down = polled.direction & INPUT_DIR_DOWN;
        if (decide && !m_decide_down && !m_decide_seen) {
            m_decide_seen = true;
            m_ticks = 0;
        }
        if (m_decide_seen && down && !m_down_down) m_downs.push_back(m_ticks);
        m_decide_down = decide;
        m_down_down = down;
        m_ticks += whole;
    }

    XTestKeys& m_keys;
    Clock::duration m_frame;
    bool m_decide_down = false, m_down_down = false, m_decide_seen = false;
    std::int64_t m_ticks = 0;
    std::vector<std::int64_t> m_downs;
};

// The helper's run on the X server: the title's Load Game list opened with the action key, four
// Downs from 0.2 s after it at 30 frames a second, and one frame held back for a quarter of a
// second while the second Down is let go and the third pressed. Each Down is polled on its own,
// the list takes those polled after its deaf ticks, and the slot loaded is the one they reach.
TEST(OpeningPressesOnX, DISABLED_TheTitlesLoadListTakesEachPressOnce)
{
    if (!std::getenv(k_x_helper)) GTEST_SKIP() << "run by OpeningPressesOnX.EachPressThroughTheServerCounts";
    setenv("SDL_VIDEODRIVER", "x11", 1);
    StartedGame game(game_ini_with_sound(false, false));
    write_first_slot_page(game.user());
    ASSERT_EQ(game.start(), S_OK) << g_error_text;
    app_restore_device_objects();
    frames_start_active();
    g_scene_pending = SCENE_PENDING_CLEAR | SCENE_PENDING_ENTER;
    input_reset();
    g_save_file_no = 0;
    XTestKeys keys(g_hwnd);
    ASSERT_TRUE(keys.ready()) << "no test extension on the server, or no window";

    PacedGame paced(keys, 30);
    const auto title_menu_ready = [] {
        for (std::int32_t i = 0; i < g_pool_wnddialog.count; ++i) {
            const auto* dialog =
                static_cast<const GoWndDialog*>(static_cast<const GoBase*>(g_pool_wnddialog.active[i]));
            if (!dialog->decided && dialog->title_shown && dialog->armed) return dialog;
        }
        return static_cast<const GoWndDialog*>(nullptr);
    };
    for (int wait = 0; wait < 60 && !title_menu_ready(); ++wait)
        paced.run(std::chrono::milliseconds(500));
    ASSERT_NE(title_menu_ready(), nullptr) << "the title's menu";
    paced.tap("Down");
    ASSERT_STREQ(title_menu_ready()->items[title_menu_ready()->cursor].label, "Load Game");

    using std::chrono::milliseconds;
    std::vector<XKeyEvent> hand = {{milliseconds(0), "z", true}, {milliseconds(150), "z", false}};
    constexpr int k_downs = 4;
    for (int press = 0; press < k_downs; ++press) {
        hand.push_back({milliseconds(200 + 300 * press), "Down", true});
        hand.push_back({milliseconds(350 + 300 * press), "Down", false});
    }
    paced.forget_polls();
    paced.run(milliseconds(1700), hand, {milliseconds(600), milliseconds(850)});
    ASSERT_NE(menu(), nullptr);
    ASSERT_EQ(menu()->page, 8);
    const std::vector<std::int64_t>& downs = paced.downs_after_decide();
    ASSERT_EQ(downs.size(), std::size_t{k_downs}) << "each Down polled on its own";
    int heard = 0;
    for (std::int64_t ticks : downs)
        heard += ticks >= k_title_load_deaf;
    EXPECT_EQ(menu_cursors().slot, heard);

    paced.tap("z");
    paced.tap("z");
    EXPECT_EQ(g_save_file_no, heard) << "the slot under the cursor loaded";
}

// The helper above, on an X server of its own.
TEST(OpeningPressesOnX, EachPressThroughTheServerCounts)
{
    XServer server;
    if (!server.installed()) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
    ASSERT_NE(server.display(), "") << "Xvfb did not start";
    const pid_t helper = self_helper_start("OpeningPressesOnX.DISABLED_TheTitlesLoadListTakesEachPressOnce",
                                           {{"DISPLAY", server.display()}, {k_x_helper, "1"}});
    ASSERT_GT(helper, 0);
    EXPECT_EQ(self_helper_wait(helper), 0) << "the run on the X server failed";
}

} // namespace
