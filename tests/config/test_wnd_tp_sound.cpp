// The Sound page: the device list and its EAX, the switches and volumes, the deletion of the
// time-attack records in the cloud or the user folder, and the hyperlinks.
#include "platform/impl/steam_api_seams.h"
#include "platform/steam_api.h"
#include "platform/win_user.h"

#include "gl_device_fixture.h"
#include "settings_dialog.h"

#include <gtest/gtest.h>

namespace {

using Texts = std::vector<std::string>;

// Each test opens the settings dialog from a game ini and works the sound page. Device
// enumeration, EAX and creation failures are injected through the DirectSound seams before `Open`,
// and the record-deletion cases run as parameterised tests that lay out cloud and local files,
// answer the confirmation box and check both the boxes shown and the files left. `SetUp` shuts
// down the store API that the program's start opened and points the store folder at this test's
// own temporary folder; `TearDown` shuts it down again after the base teardown. The hyperlink
// tests drive mouse motion and clicks, check the cursor and shell call, and read the presented
// pixels.
class SoundPage : public SettingsDialogTest {
protected:
    void SetUp() override
    {
        // The base setup runs first, since the comment below relies on the program having started
        // and opened its store.
        SettingsDialogTest::SetUp();
        // The store of this test's own, opened by the program's start.
        SteamAPI_Shutdown();
        seam_set_store_folder(m_store.host());
    }
    void TearDown() override
    {
        SettingsDialogTest::TearDown();
        SteamAPI_Shutdown();
        seam_set_store_folder("");
    }
    void Open(std::initializer_list<std::string_view> lines = {})
    {
        WriteGameIni(lines);
        OpenSettings();
        m_page = Page(CFG_PAGE_SOUND);
        ASSERT_NE(m_page, nullptr);
    }
    // The app-level switch is always on, so `on` alone decides whether the cloud is used.
    static void Cloud(bool on)
    {
        ASSERT_TRUE(seam_set_cloud_enabled_for_account(on));
        g_remote_storage->SetCloudEnabledForApp(true);
    }
    static void WriteLocal(const char* name)
    {
        // A six-byte file, the same content the cloud copies get.
        std::ofstream(UserHost() / name, std::ios::binary) << "record";
    }
    static bool LocalExists(const char* name) { return std::filesystem::exists(UserHost() / name); }

    HWND m_page = nullptr;
    // Lives for the whole test, since `SetUp` hands its path to the store seam.
    TempFolder m_store;
};

TEST_F(SoundPage, ListsTheFirstFiveDevicesThatCanBeCreated)
{
    dsound_seam_set_output_devices({"Card A", "Card B", "Card C", "Card D", "Card E", "Card F"});
    // Failing the first creation removes "Card A"; "Card F" is dropped because the list stops at
    // five entries.
    dsound_seam_fail("DirectSoundCreate8", DSERR_NODRIVER, 1, 1); // "Card A"
    Open();
    EXPECT_EQ(ComboTexts(m_page, CFG_SND_DEVICE),
              (Texts{"Primary Sound Driver", "Card B", "Card C", "Card D", "Card E"}));
    ASSERT_EQ(g_sound_devices.size(), 5u);
    // The first entry, "Primary Sound Driver", carries no GUID, unlike the enumerated cards.
    EXPECT_FALSE(g_sound_devices[0].has_guid);
    EXPECT_TRUE(g_sound_devices[1].has_guid);
    EXPECT_STREQ(g_sound_devices[1].module, "openal");
    Choose(m_page, CFG_SND_DEVICE, 2);
    // The record stores the list index; choosing it is an edit, so Apply becomes enabled.
    EXPECT_EQ(g_cfg_settings.audio_device, 2u);
    EXPECT_TRUE(ApplyEnabled());
}

TEST_F(SoundPage, WithoutDevicesTheListSaysNoneAndEaxIsOff)
{
    dsound_seam_fail("DirectSoundCreate8", DSERR_NODRIVER, 100);
    Open({"[audio]", "Reverb=1"});
    // With no device created, the list holds only "none" at index 0, and Reverb=1 from the ini is
    // dropped because EAX is unavailable.
    EXPECT_EQ(ComboTexts(m_page, CFG_SND_DEVICE), Texts{"none"});
    EXPECT_EQ(Selected(m_page, CFG_SND_DEVICE), 0);
    EXPECT_EQ(g_cfg_settings.eax_available, 0);
    EXPECT_EQ(g_cfg_settings.reverb, 0);
    EXPECT_FALSE(Enabled(m_page, CFG_SND_EAX));
}

TEST_F(SoundPage, EaxFollowsTheChosenDevice)
{
    dsound_seam_set_output_devices({"Card A"});
    dsound_seam_set_eax(2);
    Open({"[audio]", "Reverb=1", "ForceSoftwareSoundBuffer=1"});
    EXPECT_EQ(g_cfg_settings.eax_available, 1);
    EXPECT_TRUE(Enabled(m_page, CFG_SND_EAX));
    EXPECT_TRUE(Checked(m_page, CFG_SND_EAX));
    // With reverb on, the software-buffer request from the ini is cleared and its switch disabled.
    EXPECT_EQ(g_cfg_settings.force_software_sound_buffer, 0) << "the reverb keeps the buffers in hardware";
    EXPECT_FALSE(Enabled(m_page, CFG_SND_SOFTWARE_BUFFERS));

    dsound_seam_set_eax(0);
    // Choosing the device again probes it with the new EAX answer; index 1 is "Card A", after the
    // primary driver.
    Choose(m_page, CFG_SND_DEVICE, 1);
    EXPECT_EQ(g_cfg_settings.eax_available, 0);
    EXPECT_EQ(g_cfg_settings.reverb, 0);
    EXPECT_FALSE(Enabled(m_page, CFG_SND_EAX));
    EXPECT_FALSE(Checked(m_page, CFG_SND_EAX));
    EXPECT_TRUE(Enabled(m_page, CFG_SND_SOFTWARE_BUFFERS));
}

TEST_F(SoundPage, ReverbClearsAndLocksTheSoftwareBuffers)
{
    dsound_seam_set_eax(2);
    Open({"[audio]", "Reverb=0", "ForceSoftwareSoundBuffer=0"});
    // The switch is set first so that turning reverb on has something to clear.
    Click(m_page, CFG_SND_SOFTWARE_BUFFERS);
    EXPECT_EQ(g_cfg_settings.force_software_sound_buffer, 1);
    Click(m_page, CFG_SND_EAX);
    EXPECT_EQ(g_cfg_settings.reverb, 1);
    EXPECT_EQ(g_cfg_settings.force_software_sound_buffer, 0);
    EXPECT_FALSE(Checked(m_page, CFG_SND_SOFTWARE_BUFFERS));
    EXPECT_FALSE(Enabled(m_page, CFG_SND_SOFTWARE_BUFFERS));
    Click(m_page, CFG_SND_EAX);
    EXPECT_EQ(g_cfg_settings.reverb, 0);
    // Turning reverb off re-enables the switch but leaves it unchecked.
    EXPECT_TRUE(Enabled(m_page, CFG_SND_SOFTWARE_BUFFERS));
}

TEST_F(SoundPage, SwitchesAndVolumes)
{
    Open({"[audio]", "BgmVolume=512", "EffectVolume=1024", "PlayBgm=1", "PlayEffect=0"});
    // The trackbar runs to 10000 for an ini value of 1024, so 512 reads 5000.
    EXPECT_EQ(SendDlgItemMessageA(m_page, CFG_SND_BGM_VOLUME, TBM_GETPOS, 0, 0), 5000);
    EXPECT_EQ(SendDlgItemMessageA(m_page, CFG_SND_SFX_VOLUME, TBM_GETPOS, 0, 0), 10000);
    EXPECT_TRUE(Checked(m_page, CFG_SND_PLAY_BGM));
    EXPECT_FALSE(Checked(m_page, CFG_SND_PLAY_SFX));
    Slide(m_page, CFG_SND_BGM_VOLUME, 2500);
    Slide(m_page, CFG_SND_SFX_VOLUME, 7500);
    Click(m_page, CFG_SND_PLAY_BGM);
    Click(m_page, CFG_SND_PLAY_SFX);
    EXPECT_EQ(g_cfg_settings.bgm_volume, 2500u);
    EXPECT_EQ(g_cfg_settings.effect_volume, 7500u);
    EXPECT_EQ(g_cfg_settings.play_bgm, 0);
    EXPECT_EQ(g_cfg_settings.play_effect, 1);
    EXPECT_FALSE(Checked(m_page, CFG_SND_PLAY_BGM));
    EXPECT_TRUE(Checked(m_page, CFG_SND_PLAY_SFX));
    // Sent as a command straight to the dialog rather than through `Click`.
    SendMessageA(Dialog(), WM_COMMAND, CFG_OPTION_APPLY, 0);
    // Writing back converts 2500 to 2500 * 1024 / 10000 = 256.
    EXPECT_EQ(GameIniValue("audio", "BgmVolume"), "256");
}

// `nowhere` has no files, `cloud_and_local` a cloud copy plus a local file of each record,
// `local_folder` a local folder standing in each record's path.
enum class RecordsWhere { nowhere, cloud_and_local, local_folder };

struct RecordDeletionCase {
    const char* what;
    RecordsWhere where;
    // Whether the account's cloud switch is on.
    bool cloud;
    bool cloud_deletes_fail;
    // The button that the confirmation box answers with.
    int answer;
    // Whether the cloud copy and the local file still exist afterwards.
    bool cloud_left, local_left;
    const char* said; // null: nothing after the question
};

// Gives test output the case's name instead of its raw bytes.
void PrintTo(const RecordDeletionCase& c, std::ostream* out)
{
    *out << c.what;
}

const RecordDeletionCase k_record_deletions[] = {
    {"cloud_copy", RecordsWhere::cloud_and_local, true, false, IDYES, false, true, "Deleted."},
    {"cloud_off", RecordsWhere::cloud_and_local, false, false, IDYES, true, false, "Deleted."},
    {"missing", RecordsWhere::nowhere, true, false, IDYES, false, false, "Deleted."},
    {"cloud_fails", RecordsWhere::cloud_and_local, true, true, IDYES, true, true,
     "Could not delete the file."},
    {"a_folder", RecordsWhere::local_folder, false, false, IDYES, false, true, "Could not delete the file."},
    {"no", RecordsWhere::cloud_and_local, true, false, IDNO, true, true, nullptr},
};

// Each case opens the whole program, so each is a test of its own.
class SoundPageRecords : public SoundPage, public testing::WithParamInterface<RecordDeletionCase> {
protected:
    void TearDown() override
    {
        // Cleared before the base teardown, so the failure cannot carry into the next test.
        seam_set_remote_deletes_fail(false);
        SoundPage::TearDown();
    }
};

TEST_P(SoundPageRecords, DeletionTakesTheCloudCopyFirstAndSaysHowItWent)
{
    const RecordDeletionCase& c = GetParam();
    Open();
    Cloud(c.cloud);
    for (const char* name : {"record.ta", "record.ta2"}) {
        if (c.where == RecordsWhere::cloud_and_local) {
            // The six bytes of "record", matching the local file.
            ASSERT_TRUE(g_remote_storage->FileWrite(name, "record", 6));
            WriteLocal(name);
        }
        if (c.where == RecordsWhere::local_folder)
            std::filesystem::create_directories(UserHost() / name / "inside");
    }
    // Set only after the files are arranged, so just the page's deletions see it.
    seam_set_remote_deletes_fail(c.cloud_deletes_fail);
    // The first pass clears record.ta with the plain button, the second record.ta2 with the story
    // button; each pass clears the box log and queues the answer.
    for (bool story : {false, true}) {
        const char* name = story ? "record.ta2" : "record.ta";
        seam_message_boxes_clear();
        seam_message_box_answer(c.answer);
        Click(m_page, story ? CFG_SND_CLEAR_STORY_RECORDS : CFG_SND_CLEAR_RECORDS);
        auto boxes = seam_message_boxes();
        // Only the question when nothing is said after it, otherwise the question and the result.
        ASSERT_EQ(boxes.size(), c.said ? 2u : 1u) << name;
        EXPECT_EQ(boxes[0].text, story ? "Deleting Time Attack data for story mode.\r\nContinue?"
                                       : "Deleting Time Attack data.\r\nContinue?");
        EXPECT_EQ(boxes[0].type, UINT(MB_YESNO | MB_ICONQUESTION));
        EXPECT_EQ(boxes[0].caption, "Kro Settings");
        if (c.said) {
            EXPECT_EQ(boxes[1].text, c.said) << name;
            // Masking with 0xF0 keeps the icon bits of the box type.
            EXPECT_EQ(boxes[1].type & 0xF0,
                      std::string(c.said) == "Deleted." ? MB_ICONINFORMATION : MB_ICONERROR);
        }
        EXPECT_EQ(g_remote_storage->FileExists(name), c.cloud_left) << name;
        EXPECT_EQ(LocalExists(name), c.local_left) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundPageRecords, testing::ValuesIn(k_record_deletions),
                         [](const testing::TestParamInfo<RecordDeletionCase>& info) {
                             // Each instance is named by `what`, which is why the names use only
                             // letters and underscores.
                             return info.param.what;
                         });

TEST_F(SoundPage, HyperlinksOpenTheirAddressWithAHandOverThem)
{
    Open();
    ChooseTab(CFG_PAGE_SOUND);
    const RECT link = ClientRectIn(Dialog(), GetDlgItem(m_page, CFG_SND_SUPPORT_LINK));
    // Four pixels in from the left edge, at mid-height, lies over the link text.
    const int x = link.left + 4, y = (link.top + link.bottom) / 2;
    seam_host_mouse_motion(Dialog(), x, y);
    cfg_pump_pending();
    // `SetCursor` returns the cursor set before it, so this shows the hover set the hand cursor.
    EXPECT_EQ(SetCursor(nullptr), LoadCursorA(nullptr, IDC_HAND));
    // A left-button press and release at the same point make one click.
    seam_host_mouse_button(Dialog(), 1, true, x, y);
    seam_host_mouse_button(Dialog(), 1, false, x, y);
    cfg_pump_pending();
    auto calls = seam_shell_executes();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].file, "https://kro.example.org/support");
    EXPECT_EQ(calls[0].verb, "");
    EXPECT_EQ(calls[0].show, SW_SHOWNORMAL);
}

TEST_F(SoundPage, HyperlinksAreDrawnUnderlinedInBlue)
{
    if (!gl_test_video()) GTEST_SKIP() << "the video driver draws nothing";
    Open();
    ChooseTab(CFG_PAGE_SOUND);
    seam_watch_window(Dialog(), true);
    WindowImage image = Presented(Dialog());
    ASSERT_GT(image.width, 0);
    for (int id : {CFG_SND_LINK, CFG_SND_SUPPORT_LINK}) {
        const RECT link = ClientRectIn(Dialog(), GetDlgItem(m_page, id));
        int blue = 0, longest_run = 0;
        for (LONG y = link.top; y < link.bottom; ++y) {
            // The run restarts on each row, so `longest_run` is the longest horizontal stretch of
            // blue in the link.
            int run = 0;
            for (LONG x = link.left; x < link.right; ++x) {
                // Only this exact blue counts; anti-aliased edges of the letters do not.
                bool is_blue = (image.argb[std::size_t(y) * image.width + x] & 0xFFFFFF) == 0x0000EB;
                blue += is_blue;
                run = is_blue ? run + 1 : 0;
                longest_run = std::max(longest_run, run);
            }
        }
        EXPECT_GT(blue, 50) << id;
        // More than 50 blue pixels show text in blue; a single run over 60 pixels can only be the
        // underline.
        EXPECT_GT(longest_run, 60) << id << ": the underline runs under the whole address";
    }
}

} // namespace
