// A save slot loaded into the running game: the game starts once per process on the demo data,
// headless on the fake clock, and waits at the title. The first byte chooses: bit 0 set, the rest
// is the slot as stored; bit 0 clear, the rest is the play state, cut or padded with zeros to
// its size, which the target writes as the game writes a slot (header, summary, both parts
// scrambled with seeds taken from the first byte, both CRCs), so mutations reach the values.
// The slot "kro_02.nacci" is loaded as the load menu loads it, then the frames run until its
// scene has been entered and for a while after. A corrupt but checksum-valid slot never stops
// the game: no fatal error, no crash, no fade that covers the screen for ever. Each input ends back at the
// title with the title's play state, so a finding reproduces from its input alone.
#include "app/app_entry.h"
#include "app/app_loop.h"
#include "app/app_window.h"
#include "app/frame_start.h"
#include "core/maths.h"
#include "core/sys.h"
#include "core/timer.h"
#include "core/userdir.h"
#include "fuzz_common.h"
#include "game/g_fade.h"
#include "game/g_game.h"
#include "game/g_gameover.h"
#include "game/g_play_state.h"
#include "game/g_pointer.h"
#include "game/g_save.h"
#include "game/g_scene.h"
#include "lib/archive_writer.h"
#include "lib/demo_scenes.h"
#include "lib/demo_writer.h"
#include "lib/ini_writer.h"
#include "lib/save_writer.h"
#include "lowlv/d3d/d3d_shader.h"
#include "lowlv/input/input_poll.h"
#include "lowlv/input/input_state.h"
#include "object/actor/go_actor.h"
#include "platform/impl/dinput_seams.h"
#include "platform/impl/host_path.h"
#include "platform/impl/test_seams.h"
#include "platform/win_crt.h"
#include "platform/win_window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* k_slot = "kro_02.nacci";
constexpr std::int64_t k_counts_per_second = 60000;
constexpr std::int64_t k_tick = 1000; // one tick of the fake clock
constexpr int k_entry_frames = 120;   // a scene entry is done long before
constexpr int k_played_frames = 16;

std::int64_t g_counter = 3600 * k_counts_per_second;
PlayState g_title_state;
std::filesystem::path g_game_directory; // the working folder the game set, the data folder

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz target: %s %s\n", what, g_error_text);
    std::abort();
}

// What held the scene change up.
[[noreturn]] void fail_entry()
{
    const PlayState& ps = g_play_state;
    std::fprintf(
        stderr,
        "scene %d requested %d pending %u busy %u fade %g->%g scene %d hp %g player %g game over %u\n",
        ps.scene_id, ps.requested_scene_id, g_scene_pending, g_scene_change_busy, g_fade.value, g_fade.target,
        g_fade.pending_scene, ps.status.hp, g_player ? g_player->status.hp : -1.0f, g_game_over);
    fail("the slot's scene was not entered");
}

void write_text(const std::filesystem::path& path, const std::string& text)
{
    if (!tools_write_file(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}))
        fail("cannot write");
}

// The game's install beside this process's files: its own runtime folder, the demo data, a
// program folder whose "common.ini" points at it, and a windowed, silent "kro_win.ini" in the
// user folder.
void install_game()
{
    const char* data_home = std::getenv("XDG_DATA_HOME");
    if (!data_home) fail("no data home");
    const std::filesystem::path home = std::filesystem::path(data_home) / "kro_game";
    // A runtime folder of this process: processes side by side would each find the other's game
    // window and instance mutex and refuse to start.
    std::filesystem::create_directories(home / "run");
    std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
    if (!demo_write_data(home / "data", shader_file_names())) fail("cannot write the demo data");
    write_text(home / "program" / "common.ini", demo_common_ini(home / "data"));
    seam_set_module_path((home / "program" / "kro_win").string());
    IniWriter ini;
    ini.Hex("IniVersion", 0x103);
    ini.Section("renderer").Int("Windowed", 1);
    ini.Section("audio").Int("PlayBgm", 0).Int("PlayEffect", 0);
    write_text(host_path_from_windows(sys_user_file_path("kro_win.ini")), ini.Text("\r\n"));
}

void run_frame()
{
    g_counter += k_tick;
    try {
        if (app_run_frame() != S_OK) fail("a frame failed");
    } catch (const RuntimeError& error) {
        fuzz_check_error(error);
        fail(error.text);
    }
}

bool run_until_scene(std::int32_t scene_id, int frames)
{
    for (int i = 0; i < frames; ++i) {
        run_frame();
        if (g_play_state.scene_id == scene_id && g_scene_pending == 0) return true;
    }
    return false;
}

// The slot's scene, or one its start script went on to, is entered and the fade let go. A
// player the slot's values leave without hit points in the scene is refused every exit, the
// screen staying covered, as any dead player is until the game over takes over: no fault of the load.
bool run_until_entered(int frames)
{
    for (int i = 0; i < frames; ++i) {
        run_frame();
        if (g_scene_pending != 0 || g_play_state.requested_scene_id != 0) continue;
        if (g_scene_change_busy == 0 || !(g_play_state.status.hp >= 1.0f)) return true;
    }
    return false;
}

// The start-up chain as the program body runs it, then the frames up to the title.
void start_game()
{
    seam_set_counter([] { return g_counter; }, k_counts_per_second);
    install_game();
    char name[] = "kro_win";
    char* arguments[] = {name};
    crt_set_arguments(1, arguments);
    g_hinstance = nullptr;
    hud_pointer_init();
    sys_startup(APP_WORK_BLOCK_SIZE);
    if (app_startup(g_error_text) != S_OK) fail("the game did not start");
    app_restore_device_objects();
    frames_start_active();
    frames_input_at_rest();
    g_scene_pending = SCENE_PENDING_CLEAR | SCENE_PENDING_ENTER;
    if (!run_until_scene(DEMO_TITLE_SCENE, 10)) fail("the title did not come");
    g_title_state = g_play_state;
    g_game_directory = std::filesystem::current_path();
    // The shutdown chain before the process's own objects go, as the program body ends.
    std::atexit([] {
        app_shutdown();
        seam_set_counter(nullptr, 0);
    });
}

std::vector<std::uint8_t> slot_bytes(std::uint8_t choice, FuzzBytes bytes)
{
    if (choice & 1) return {bytes.begin(), bytes.end()};
    std::vector<std::uint8_t> image(bytes.begin(), bytes.begin() + std::min(bytes.size(), PLAY_STATE_SIZE));
    image.resize(PLAY_STATE_SIZE);
    const std::uint32_t seed = choice >> 1;
    return save_slot_bytes(image, {.location = "Fuzz"}, {seed * 0x9E3779B9u, seed * 0x85EBCA6Bu});
}

// Back at the title with the title's play state and nothing of the slot's scene left.
void return_to_title()
{
    g_play_state = g_title_state;
    if (scene_request_change(DEMO_TITLE_SCENE, true) != 0) fail("the title cannot be asked for");
    if (!run_until_scene(DEMO_TITLE_SCENE, k_entry_frames)) fail("the title did not come back");
}

// The game is started before the first input; libFuzzer goes on in the folder it was started in.
const FuzzSetUp k_set_up{[] {
    const std::filesystem::path outside = std::filesystem::current_path();
    start_game();
    std::filesystem::current_path(outside);
}};

} // namespace

// The game works in the data folder; libFuzzer in the folder it was started in.
class GameDirectory {
public:
    GameDirectory() { std::filesystem::current_path(g_game_directory); }
    ~GameDirectory() { std::filesystem::current_path(m_outside); }
    GameDirectory(const GameDirectory&) = delete;
    GameDirectory& operator=(const GameDirectory&) = delete;

private:
    std::filesystem::path m_outside = std::filesystem::current_path();
};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const GameDirectory directory;
    math_rand_seed();
    const std::vector<std::uint8_t> slot = slot_bytes(data[0], FuzzBytes(data + 1, size - 1));
    if (!tools_write_file(host_path_from_windows(sys_user_file_path(k_slot)), slot)) std::abort();
    const PlayState before = g_play_state;
    const HRESULT loaded = save_load(k_slot);
    if (FAILED(loaded)) {
        fuzz_check_failure(loaded);
        if (std::memcmp(&g_play_state, &before, sizeof before) != 0)
            fail("a failed load changed the play state");
    } else {
        if (!run_until_entered(k_entry_frames)) fail_entry();
        for (int i = 0; i < k_played_frames; ++i)
            run_frame();
    }
    return_to_title();
    return 0;
}
