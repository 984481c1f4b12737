/*
 * Runs the demo room's fade and flag event scripts on the real tick, against an archive built for
 * each test. SetUp writes the shader and event files into a temporary archive and mounts it, so
 * each start() loads its script from there. TearDown mounts the shared folder again. The test
 * starts both scripts, then steps ticks with run_until and checks the fade, the event lock and the
 * flags at each stage.
 */
#include "core/sys.h"
#include "demo_files.h"
#include "doubles/work_block_scope.h"
#include "game/g_fade.h"
#include "game/g_game_flags.h"
#include "lib/demo_sprites.h"
#include "object/go_script.h"
#include "tick_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// The demo room's two event scripts on the real tick: the fade script takes its lock and fades
// to dusk, waits for the flag that the other script sets after 45 ticks, fades back and ends.
class DemoEvents : public TickTest {
protected:
    void SetUp() override
    {
        TickTest::SetUp();
        m_work_block.emplace(m_block);
        std::vector<ArchiveSource> files = cached_demo_shader_files();
        for (ArchiveSource& file : demo_event_files())
            files.push_back(std::move(file));
        // Open archives are closed before the new one is written and mounted, so lookups find only
        // these files.
        vfs_close_all();
        ASSERT_TRUE(archive_write_set(m_data.path(), files, {}));
        vfs::Startup((m_data.windows() + "\\").c_str());
        script_install_commands();
        fade_reset();
        // Value and target both start uncovered, so the target read right after start comes from
        // the fade script.
        g_fade.value = g_fade.target = 0.0f;
        g_play_state.status.hp = 1.0f;
    }
    void TearDown() override
    {
        vfs_close_all();
        // Mounts the shared folder again, which other tests load their files from.
        vfs::Startup((s_folder->windows() + "\\").c_str());
        m_work_block.reset();
        TickTest::TearDown();
    }

    static GoScript* start(const char* name)
    {
        GoScript* script = obj_create<GoScript>(g_pool_script);
        const std::string path = std::string("data\\map\\") + name + ".xso";
        script->Load(path.c_str(), name, {});
        // The test reads the lock and fade target as soon as this returns, so the script's first
        // steps have run by then.
        script->Run();
        return script;
    }
    // Whole ticks until the condition holds; false when it did not within the limit.
    bool run_until(const std::function<bool()>& done, int limit)
    {
        for (int tick = 0; tick < limit && !done(); ++tick)
            step();
        // Checked again after the loop, so a condition met on the last allowed step still counts;
        // with a limit of 0 the condition is only tested.
        return done();
    }

    std::vector<std::uint8_t> m_block = std::vector<std::uint8_t>(1 << 20);
    std::optional<WorkBlockScope> m_work_block;
    TempFolder m_data;
};

TEST_F(DemoEvents, TheFadeScriptWaitsForTheFlagScriptAndReleasesItsLock)
{
    GoScript* fade = start("demo\\fade");
    start("demo\\flag");
    EXPECT_EQ(g_event_lock_count[EVENT_LOCK_EVENT], 1);
    EXPECT_EQ(play_flag(GF_EVENT_RUNNING), 1);
    EXPECT_EQ(g_fade.target, 1.0f);
    EXPECT_EQ(g_fade.color, 0x203060u);

    ASSERT_TRUE(run_until([] { return g_fade.value == 1.0f; }, 30)) << "covered in 20 ticks";
    EXPECT_EQ(play_flag(DEMO_EVENT_FLAG), 0) << "the flag comes later";
    EXPECT_EQ(g_fade.target, 1.0f) << "the fade script waits for the flag";

    ASSERT_TRUE(run_until([&] { return play_flag(DEMO_EVENT_FLAG) == 1; }, 40));
    ASSERT_TRUE(run_until([] { return g_fade.value == 0.0f; }, 30)) << "uncovered again";
    // The lock count and the running flag are checked only once the script is dead.
    ASSERT_TRUE(run_until([&] { return (fade->flags & GO_FLAG_DEAD) != 0; }, 3));
    EXPECT_EQ(g_event_lock_count[EVENT_LOCK_EVENT], 0);
    EXPECT_EQ(play_flag(GF_EVENT_RUNNING), 0);
}

} // namespace
