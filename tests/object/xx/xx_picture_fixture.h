// Pictures on the tick's device: the resource manager started over an archive that holds the
// demo shaders and the test's pictures, and the object pools emptied after each test.
#pragma once

#include "game/tick_fixture.h"
#include "lib/dds_writer.h"
#include "object/xx/xx_local.h"
#include "scenegraph/resrc_mgr.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

class PictureArchiveTest : public TickTest {
protected:
    // One solid picture stored under each path.
    static void mount_pictures(std::initializer_list<std::string> paths, DdsFormat format,
                               const DdsPixels& picture)
    {
        std::vector<ArchiveSource> files;
        for (const std::string& path : paths)
            files.push_back({path, dds_build(format, std::span(&picture, 1))});
        mount_with_shaders(files);
    }

    void SetUp() override
    {
        TickTest::SetUp();
        ResrcMgr::Initialize(RESRC_RESERVE[0], RESRC_RESERVE[1]);
        rq_clear_rows();
    }

    void TearDown() override
    {
        obj_destroy_all();
        ResrcMgr::Shutdown();
        TickTest::TearDown();
        // Objects made here without a maker (a bare slot, a subtype set by hand) were never
        // counted but are counted off when deleted; with the pools gone none lives.
        std::fill(std::begin(g_goxx_live_count), std::end(g_goxx_live_count), 0);
    }
};
