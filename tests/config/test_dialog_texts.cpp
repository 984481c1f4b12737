// Every text of the Environment Settings dialog and of the System Information report shows whole:
// each control of each page (and the report's columns) measured with the font the dialogs are
// drawn in, against the box the control has, at 96 and 144 dots per inch.
#include "settings_dialog.h"

#include "config/cfg_resource.h"
#include "platform/impl/window_seams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The notes the Graphics page may show under its buttons, the longest first.
constexpr const char* k_graphics_notes[] = {
    "Cannot find Hardware Vertex Shader (v1.1). Speed is not optimized.\r\nDriver update recommended.\r\n",
    "Cannot find Hardware Vertex Shader (v1.1). Speed is not optimized.\r\n",
    ("Anti-alias and filter settings are being overridden\nby current screen properties and/or video "
     "card settings."),
};

void expect_whole(const std::vector<TextRoom>& rooms)
{
    for (const TextRoom& room : rooms) {
        SCOPED_TRACE(room.text);
        EXPECT_LE(room.needed_width, room.width) << "cut at the right";
        EXPECT_LE(room.needed_height, room.height) << "cut at the bottom";
    }
}

class DialogTexts : public SettingsDialogTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        SettingsDialogTest::SetUp();
        seam_set_display_dpi(GetParam());
    }
};

TEST_P(DialogTexts, EveryLabelOfEveryPageIsWhole)
{
    WriteGameIni();
    OpenSettings();
    const std::vector<TextRoom> rooms = seam_text_rooms(Dialog());
    ASSERT_GT(rooms.size(), 100u) << "the pages' controls are measured";
    expect_whole(rooms);
    for (const char* notes : k_graphics_notes) {
        SetDlgItemTextA(Page(CFG_PAGE_GRAPHICS), CFG_GFX_NOTES, notes);
        expect_whole(seam_text_rooms(GetDlgItem(Page(CFG_PAGE_GRAPHICS), CFG_GFX_NOTES)));
    }
}

TEST_P(DialogTexts, TheSystemReportsColumnsShowEveryItemAndValueWhole)
{
    WriteGameIni();
    OpenSettings();
    std::vector<TextRoom> columns;
    ModalProbe probe("#32770", "System Information", [&](HWND report) {
        columns = seam_text_rooms(GetDlgItem(report, CFG_SYSINFO_LIST));
        expect_whole(seam_text_rooms(report));
        SendMessageA(report, WM_COMMAND, CFG_SYSINFO_EXIT, 0);
    });
    Click(Page(CFG_PAGE_GRAPHICS), CFG_GFX_SYSTEM_INFO);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].text, "Item");
    EXPECT_GE(columns[0].width, 160) << "never narrower than the report's own widths";
    EXPECT_GE(columns[1].width, 360);
}

INSTANTIATE_TEST_SUITE_P(AtTwoDensities, DialogTexts, testing::Values(96, 144),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "dpi";
                         });

} // namespace
