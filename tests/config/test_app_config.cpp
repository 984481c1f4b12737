// The settings program's model: "kro_win.ini" and "config.ini" read into the record and written
// back, the outfit rule, the graphics presets and the Graphics page's list positions, over a
// scripted adapter.
#include "config/app_config.h"

#include "config/cfg_keyfile.h"
#include "core/errors.h"
#include "core/text.h"
#include "platform/impl/d3d8_seams.h"
#include "platform/impl/steam_api_seams.h"
#include "platform/steam_api.h"

#include "config_fixture.h"
#include "d3d8_machines.h"
#include "lib/ini_writer.h"
#include "temp_folder.h"
#include "thrown_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Byte offset of the renderer member. The read-back test compares the record with memcmp only from
// this offset to its end, so any field placed before renderer is left out of that comparison.
constexpr std::size_t k_record_after_enumeration = offsetof(ConfigSettings, renderer);

// Each test starts from a record enumerated over one standard adapter. TearDown resets the d3d8
// seam, so a machine scripted by one test does not carry into the next.
class SettingsModelTest : public UserFolderTest {
protected:
    void SetUp() override
    {
        UserFolderTest::SetUp();
        d3d8_seam_reset();
        // Done in SetUp so that even tests that never call Enumerate themselves start with a
        // filled-in g_cfg_settings.
        Enumerate(machine_of({standard_adapter()}));
    }
    void TearDown() override
    {
        cfg_presets_free();
        d3d8_seam_reset();
        // The base teardown runs last, after the presets are freed and the seam is reset.
        UserFolderTest::TearDown();
    }

    // A fresh record over the machine, as the program starts: defaults, the enumeration and
    // the start-up defaults.
    static void Enumerate(const D3D8Machine& machine)
    {
        // The order matters: defaults first, then the scripted machine, then enumeration, and the
        // start-up defaults last so they can work from what was enumerated. With an empty machine
        // the width stays at 640, as the adapterless test shows.
        ConfigSettings& s = g_cfg_settings;
        cfg_settings_set_defaults(s);
        // The machine must be set before Direct3DCreate8, so that the created object enumerates
        // the scripted adapters.
        d3d8_seam_set_machine(machine);
        IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
        // Set just before enumerating, because d3d_enumerate_adapters fills this same enumeration
        // block.
        s.enumeration.min_depth_bits = 16;
        d3d_enumerate_adapters(*d3d, s.enumeration);
        d3d->Release();
        cfg_startup_defaults(s);
    }

    // The body after "IniVersion=0x103" as the user's "kro_win.ini", read into the record
    // through the object kept in m_ini.
    void Read(const IniWriter& body, const char* version = "0x103")
    {
        // A null version writes no IniVersion line, which gives the unversioned-file case. The
        // body is then appended after the header.
        IniWriter file;
        if (version) file.Entry("IniVersion", version);
        ASSERT_TRUE(file.Save(UserHost() / "kro_win.ini"));
        ASSERT_TRUE(Append(body));
        // A fresh IniFile replaces m_ini, so nothing loaded by an earlier Read in the same test
        // remains. Apply later writes through this object.
        m_ini = IniFile("kro_win.ini");
        ASSERT_EQ(ini_load_user(m_ini), S_OK);
        ASSERT_EQ(cfg_settings_read_ini(m_ini, g_cfg_settings), S_OK);
    }
    bool Append(const IniWriter& body)
    {
        // Joins the body onto the file as it is on disk. It can therefore also act as a later
        // writer that changes the file after the program has read it. It always returns true so
        // callers can wrap it in ASSERT_TRUE.
        std::string text = read_host_file(UserHost() / "kro_win.ini") + body.Text();
        write_host_file(UserHost() / "kro_win.ini", text);
        return true;
    }
    // Writes through m_ini, the object Read loaded. The tests below show that keys on disk which
    // the record does not model still survive.
    void Apply() { ASSERT_EQ(cfg_settings_write_ini(m_ini, g_cfg_settings), S_OK); }

    // The value of a key in the saved "kro_win.ini", "<missing>" when it has none.
    static std::string Written(const char* section, const char* key)
    {
        // Each call loads the file from disk into its own IniFile, independent of m_ini. An empty
        // section name reaches IniVersion, which comes before any section.
        IniFile saved("kro_win.ini");
        if (FAILED(ini_load_user(saved)) || !saved.FindSection(section)) return "<missing>";
        // FindKey takes no section argument. It is called only after FindSection has succeeded.
        const IniEntry* entry = saved.FindKey(key);
        return entry ? entry->value : "<missing>";
    }
    // The keys of a section of the saved file, in order.
    static std::vector<std::string> WrittenKeys(const char* section)
    {
        IniFile saved("kro_win.ini");
        std::vector<std::string> keys;
        // FindSection serves only as an existence check here.
        if (FAILED(ini_load_user(saved)) || !saved.FindSection(section)) return keys;
        // Walks every section whose name matches, so a section that appears twice gives the keys
        // of both, in file order.
        for (const IniSection& s : saved.Sections())
            if (sys_names_equal(s.name.c_str(), section))
                for (const IniEntry& entry : s.entries)
                    keys.push_back(entry.key);
        return keys;
    }

    WorkingDirectoryGuard m_folder; // the input defaults make the program's folder current
    // The object loaded from "kro_win.ini" that Apply writes back through. Read and the tests that
    // reload the file replace it.
    IniFile m_ini{"kro_win.ini"};
};

// One key's round trip: the key read into the record, the record's field widened to int64 so byte,
// slider and mask fields compare alike, then the text Apply writes for that key.
struct ReadCase {
    const char* what;
    const char* section;
    const char* key;
    const char* value; // null: the key is missing
    std::int64_t (*field)(const ConfigSettings&);
    std::int64_t expected;
    const char* written;
};

TEST_F(SettingsModelTest, ReadTableConvertsAndWritesBack)
{
    // The lambdas capture nothing, so they convert to ReadCase's plain function pointer.
    const auto gamma_slider = [](const ConfigSettings& s) -> std::int64_t { return s.gamma_slider; };
    const auto bgm_slider = [](const ConfigSettings& s) -> std::int64_t { return s.bgm_volume; };
    const auto dead_zone = [](const ConfigSettings& s) -> std::int64_t { return s.dead_zone; };
    const auto anisotropy = [](const ConfigSettings& s) -> std::int64_t { return s.renderer.anisotropy; };
    const auto bloody = [](const ConfigSettings& s) -> std::int64_t { return s.bloody_effect_level; };
    const auto windowed = [](const ConfigSettings& s) -> std::int64_t { return s.renderer.windowed; };
    const auto file_index = [](const ConfigSettings& s) -> std::int64_t { return s.file_index; };
    const auto affinity = [](const ConfigSettings& s) -> std::int64_t { return s.process_affinity_mask; };
    // Worked values: gamma clamps to 0.5..2.0, and 1.3 in the upper half gives 5000 + 0.3 × 5000 =
    // 6500. BgmVolume 0..1024 maps to 0..10000, so 100 gives 977 and 520 gives 5078. DeadZone is
    // multiplied by 10000 after clamping to 0..0.9. Windowed 0x1FF keeps its low byte, 255.
    const ReadCase cases[] = {
        {"gamma above the range", "renderer", "GammaValue", "3.0", gamma_slider, 10000, "2.00000000"},
        {"gamma below the range", "renderer", "GammaValue", "0.1", gamma_slider, 0, "0.50000000"},
        {"gamma in the upper half", "renderer", "GammaValue", "1.3", gamma_slider, 6500, "1.30000000"},
        {"gamma missing", "renderer", "GammaValue", nullptr, gamma_slider, 5000, "1.00000000"},
        {"volume half", "audio", "BgmVolume", "512", bgm_slider, 5000, "512"},
        {"volume full", "audio", "BgmVolume", "1024", bgm_slider, 10000, "1024"},
        {"volume 100", "audio", "BgmVolume", "100", bgm_slider, 977, "100"},
        {"volume of the game's slider", "audio", "BgmVolume", "520", bgm_slider, 5078, "520"},
        {"volume beyond the file's range", "audio", "BgmVolume", "5000", bgm_slider, 10000, "1024"},
        {"volume below it", "audio", "BgmVolume", "-8", bgm_slider, 0, "0"},
        {"dead zone above 0.9", "input", "DeadZone", "1.5", dead_zone, 9000, "0.90000000"},
        {"dead zone 0.35", "input", "DeadZone", "0.35", dead_zone, 3500, "0.35000000"},
        {"dead zone below 0", "input", "DeadZone", "-1", dead_zone, 0, "0.00000000"},
        {"dead zone 0.9", "input", "DeadZone", "0.9", dead_zone, 9000, "0.90000000"},
        {"dead zone missing", "input", "DeadZone", nullptr, dead_zone, 3500, "0.35000000"},
        {"anisotropy 0", "renderer", "Anisotropy", "0", anisotropy, 1, "1"},
        {"blood level 7", "game", "BloodyEffectLevel", "7", bloody, 2, "2"},
        {"a byte key keeps its low byte", "renderer", "Windowed", "0x1FF", windowed, 255, "255"},
        {"file index past the presets", "input", "FileIndex", "5", file_index, 1, "1"},
        {"negative file index", "input", "FileIndex", "-1", file_index, 1, "1"},
        {"a mask", "kernel", "ProcessAffinityMask", "0x0F", affinity, 15, "0xf"},
        {"a negative mask reads as the game reads its hex", "kernel", "ProcessAffinityMask", "-5", affinity,
         0x7FFFFFFF, "0x7fffffff"},
    };
    // Enumerate runs again for every case so the previous case's read and write leave nothing in
    // the record.
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        Enumerate(machine_of({standard_adapter()}));
        IniWriter body;
        // The section is written even when the key is not, so a null value tests a key missing
        // from a present section.
        body.Section(c.section);
        if (c.value) body.Entry(c.key, c.value);
        Read(body);
        EXPECT_EQ(c.field(g_cfg_settings), c.expected);
        Apply();
        EXPECT_EQ(Written(c.section, c.key), c.written);
    }
}

TEST_F(SettingsModelTest, DeviceIdentifierIsTakenOnlyWhenWhole)
{
    // The identifier set by enumeration and start-up. A shortened "<0123>" must leave it
    // unchanged, and only the complete form replaces it.
    const GUID before = g_cfg_settings.renderer.device_identifier;
    Read(IniWriter().Section("renderer").String("DeviceIdentifier", "<0123>"));
    EXPECT_TRUE(IsEqualGUID(g_cfg_settings.renderer.device_identifier, before));
    Read(
        IniWriter().Section("renderer").String("DeviceIdentifier", "<01234567-89AB-CDEF-0123-456789ABCDEF>"));
    EXPECT_EQ(g_cfg_settings.renderer.device_identifier.Data1, 0x01234567u);
    Apply();
    // The identifier is written back quoted, in the same form it was read.
    EXPECT_EQ(Written("renderer", "DeviceIdentifier"), "\"<01234567-89AB-CDEF-0123-456789ABCDEF>\"");
}

TEST_F(SettingsModelTest, AnOldOrUnversionedFileIsWrittenWholeFromTheDefaults)
{
    // Key codes set before Read: an old or unversioned file is not read, so these values reach the
    // writer. PageDown is written by its name, while code 300 with no name and INPUT_CODE_NONE are
    // both written as an empty quoted string.
    std::int32_t page_down = 0;
    ASSERT_TRUE(input_key_code_from_name("PageDown", page_down));
    g_cfg_settings.keys.codes[KEY_MENU] = page_down;
    g_cfg_settings.keys.codes[KEY_WALK] = 300; // a code without a name
    g_cfg_settings.keys.codes[KEY_USE] = INPUT_CODE_NONE;
    // The cast makes the braced list deduce const char*, so nullptr can stand for the missing
    // version.
    for (const char* version : {"0x102", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(version ? version : "missing");
        std::filesystem::remove(UserHost() / "kro_win.ini");
        Read(IniWriter().Section("game").Int("GameClearFlag", 3), version);
        // The body's GameClearFlag=3 is ignored because the version is not 0x103.
        EXPECT_EQ(g_cfg_settings.game_clear_flag, 0) << "nothing is read";

        // The rewritten file carries the current version before any section.
        EXPECT_EQ(Written("", "IniVersion"), "0x103");
        // The whole file is rebuilt from the record, each section's keys in this fixed order.
        EXPECT_EQ(WrittenKeys("kernel"),
                  (std::vector<std::string>{
                      "SSTPEnable", "ClampInternalFrameRateMin", "ClampInternalFrameRateMax",
                      "ProcessPriorityClass", "ProcessAffinityMask", "ThreadAffinityMask_Main",
                      "ThreadAffinityMask_BGM", "AccessArchiveViaMemoryMappedFile", "HighResoText"}));
        EXPECT_EQ(WrittenKeys("game"), (std::vector<std::string>{"GameClearFlag", "BloodyEffectLevel"}));
        EXPECT_EQ(WrittenKeys("renderer"), (std::vector<std::string>{"DeviceIdentifier",
                                                                     "Device",
                                                                     "Adapter",
                                                                     "BackBufferWidth",
                                                                     "BackBufferHeight",
                                                                     "BackBufferFormat32",
                                                                     "RefreshRate",
                                                                     "MultiSampleType",
                                                                     "TextureFilter",
                                                                     "Anisotropy",
                                                                     "Windowed",
                                                                     "ForceMultiThreaded",
                                                                     "WaitVSync",
                                                                     "ForceSoftwareVP",
                                                                     "TripleBuffer",
                                                                     "LowResoTexture",
                                                                     "CompressedTexture",
                                                                     "SortAlphaTexture",
                                                                     "ShowFPS",
                                                                     "LowResoShadow",
                                                                     "RenderShadow",
                                                                     "WindVS",
                                                                     "WaterVS",
                                                                     "CloudVS",
                                                                     "PointLightVS",
                                                                     "FireBlur",
                                                                     "Mipmap",
                                                                     "GammaEnable",
                                                                     "GammaValue",
                                                                     "DP3Bump"}));
        EXPECT_EQ(WrittenKeys("audio"),
                  (std::vector<std::string>{"Device", "PlayBgm", "PlayEffect", "Reverb", "UseWuVorbis",
                                            "ForceSoftwareSoundBuffer", "BgmVolume", "EffectVolume"}));
        std::vector<std::string> input = {"MouseButtonAlwaysOkCancel",
                                          "PadAnalog",
                                          "DashControl",
                                          "AtkBtnMagic",
                                          "AlwaysDashOK",
                                          "ForceFeedback",
                                          "GamePad",
                                          "FileIndex"};
        // Assign{...} keys follow g_key_slot_table's order, between FileIndex and DeadZone.
        for (const KeySlotName& slot : g_key_slot_table)
            input.push_back(std::string("Assign{") + slot.name + "}");
        input.insert(input.end(), {"DeadZone", "RunWalkThreshold", "MouseSensitivity", "DoubleClickFrame"});
        EXPECT_EQ(WrittenKeys("input"), input);

        // Default values. BgmVolume 512 is the half-way slider value 5000 from the read table, and
        // DeadZone 0.35 is the missing-key value from that table.
        EXPECT_EQ(Written("kernel", "ProcessPriorityClass"), "0x0");
        EXPECT_EQ(Written("kernel", "ClampInternalFrameRateMin"), "5");
        EXPECT_EQ(Written("renderer", "GammaValue"), "1.00000000");
        EXPECT_EQ(Written("audio", "BgmVolume"), "512");
        EXPECT_EQ(Written("input", "DeadZone"), "0.35000000");
        EXPECT_EQ(Written("input", "RunWalkThreshold"), "0.50000000");
        EXPECT_EQ(Written("input", "Assign{KEY_ACTION}"), "\"Z\"");
        EXPECT_EQ(Written("input", "Assign{KEY_MENU}"), "\"PageDown\"");
        EXPECT_EQ(Written("input", "Assign{KEY_WALK}"), "\"\"");
        EXPECT_EQ(Written("input", "Assign{KEY_USE}"), "\"\"");
    }
}

TEST_F(SettingsModelTest, AWrittenFileReadsBackAsTheSameRecord)
{
    // The values lie off the round points. For example, volume 100 becomes slider 977, and writing
    // must still give back "100", so a drift in either conversion would show.
    Read(IniWriter()
             .Section("audio")
             .Int("BgmVolume", 100)
             .Int("EffectVolume", 520)
             .Section("renderer")
             .Entry("GammaValue", "1.3")
             .Section("input")
             .Entry("MouseSensitivity", "0.1")
             .Entry("DeadZone", "0.27"));
    // Snapshot of the record right after the first read, which each later reread must match.
    auto record = std::make_unique<ConfigSettings>(g_cfg_settings);
    // Three apply-and-reread passes, so an error that grows with each pass would show.
    for (int apply = 1; apply <= 3; ++apply) {
        SCOPED_TRACE(apply);
        Apply();
        EXPECT_EQ(Written("audio", "BgmVolume"), "100");
        EXPECT_EQ(Written("audio", "EffectVolume"), "520");
        EXPECT_EQ(Written("renderer", "GammaValue"), "1.30000000");
        // Reloads from disk so the next Apply writes what was just read back, not the first read.
        m_ini = IniFile("kro_win.ini");
        ASSERT_EQ(ini_load_user(m_ini), S_OK);
        ASSERT_EQ(cfg_settings_read_ini(m_ini, g_cfg_settings), S_OK);
        EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(record.get()) + k_record_after_enumeration,
                              reinterpret_cast<const char*>(&g_cfg_settings) + k_record_after_enumeration,
                              sizeof(ConfigSettings) - k_record_after_enumeration),
                  0);
    }
}

TEST_F(SettingsModelTest, KeysTheGameWroteMeanwhileSurviveAnApply)
{
    // These keys have no field in the record, so they survive only if Apply keeps keys it does not
    // model.
    Read(IniWriter()
             .Section("kernel")
             .Int("WindowPosX", 33)
             .Section("game")
             .Int("SaveFileNo", 5)
             .String("PlayerName", "Bram Valdrick"));
    // The game ends after the settings program started and writes its clear flag.
    ASSERT_TRUE(Append(IniWriter().Section("game").Int("GameClearFlag", 2)));
    // The GameClearFlag=2 appended after Read is what gets written, so Apply works from the file
    // as it is on disk at that moment.
    Apply();
    EXPECT_EQ(Written("kernel", "WindowPosX"), "33");
    EXPECT_EQ(Written("game", "SaveFileNo"), "5");
    EXPECT_EQ(Written("game", "PlayerName"), "\"Bram Valdrick\"");
    EXPECT_EQ(Written("game", "GameClearFlag"), "2");

    // Without a file to load, what was read at start is written.
    std::filesystem::remove(UserHost() / "kro_win.ini");
    // With no file on disk, Apply writes what m_ini holds. After the first Apply that already
    // includes the appended flag and the unknown keys.
    Apply();
    EXPECT_EQ(Written("game", "GameClearFlag"), "2");
    EXPECT_EQ(Written("kernel", "WindowPosX"), "33");
}

// The store with its cloud switched for the account; everything put back at the end.
class StoreCloud {
public:
    // Points the store at a temporary folder, starts it and keeps its remote storage in the
    // global. Cloud for the app is always switched on, so only the account setting differs between
    // cases.
    explicit StoreCloud(bool on)
    {
        seam_set_store_folder(m_store.host());
        EXPECT_TRUE(SteamAPI_Init());
        g_remote_storage = SteamRemoteStorage();
        EXPECT_TRUE(seam_set_cloud_enabled_for_account(on));
        g_remote_storage->SetCloudEnabledForApp(true);
    }
    ~StoreCloud()
    {
        // The global is cleared before shutdown so it never outlives the storage it points at.
        g_remote_storage = nullptr;
        SteamAPI_Shutdown();
        seam_set_store_folder("");
    }
    StoreCloud(const StoreCloud&) = delete;
    StoreCloud& operator=(const StoreCloud&) = delete;

private:
    // As a member it is destroyed after the destructor body, so the folder stays until the store
    // has been pointed away from it.
    TempFolder m_store;
};

TEST_F(SettingsModelTest, TheGameIniGoesToTheCloudWhenItIsOnElseToTheUserFolder)
{
    for (bool cloud : {true, false}) {
        SCOPED_TRACE(cloud);
        // Removed each pass so the existence checks reflect only this pass's Apply.
        std::filesystem::remove(UserHost() / "kro_win.ini");
        StoreCloud store(cloud);
        Apply();
        EXPECT_EQ(g_remote_storage->FileExists("kro_win.ini"), cloud);
        EXPECT_EQ(std::filesystem::exists(UserHost() / "kro_win.ini"), !cloud);
        // Both cases read back the version, so the load finds the file in whichever place the
        // write chose.
        EXPECT_EQ(Written("", "IniVersion"), "0x103");
    }
}

TEST_F(SettingsModelTest, OutfitsUnlockAtTheirConditions)
{
    struct Case {
        const char* key; // null: no [game] key
        std::int32_t value;
        std::vector<std::uint8_t> unlocked;
    };
    // outfit_unlocked has six entries. GameClearFlagEasy unlocks entry 0, GameClearFlag n unlocks
    // entries 1..n (3 gives 1, 2 and 3), GameClearFlagNightMare entry 4, and GubbLove entry 5 from
    // 48213 on but not at 48212.
    const Case cases[] = {
        {nullptr, 0, {0, 0, 0, 0, 0, 0}},         {"GameClearFlagEasy", 1, {1, 0, 0, 0, 0, 0}},
        {"GameClearFlag", 1, {0, 1, 0, 0, 0, 0}}, {"GameClearFlag", 2, {0, 1, 1, 0, 0, 0}},
        {"GameClearFlag", 3, {0, 1, 1, 1, 0, 0}}, {"GameClearFlagNightMare", 1, {0, 0, 0, 0, 1, 0}},
        {"GubbLove", 48212, {0, 0, 0, 0, 0, 0}},  {"GubbLove", 48213, {0, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.key ? c.key : "none") << " " << c.value);
        Enumerate(machine_of({standard_adapter()}));
        IniWriter game;
        game.Section("game");
        if (c.key) game.Int(c.key, c.value);
        Read(game);
        EXPECT_EQ(std::vector<std::uint8_t>(std::begin(g_cfg_settings.outfit_unlocked),
                                            std::end(g_cfg_settings.outfit_unlocked)),
                  c.unlocked);
    }
}

TEST_F(SettingsModelTest, ALockedOutfitIsRefusedAndSavedAsNormal)
{
    // For each outfit other than 0: config.ini's Cos is taken as it is, but reading a kro_win.ini
    // with no unlocking keys then throws.
    for (int cos = 1; cos < CFG_OUTFITS; ++cos) {
        SCOPED_TRACE(cos);
        Enumerate(machine_of({standard_adapter()}));
        IniFile config("config.ini");
        config.SetInt("Cos", cos, 10);
        cfg_config_ini_read(config, g_cfg_settings);
        ASSERT_EQ(g_cfg_settings.cos, cos);
        // A minimal current-version file with no [game] keys, so no outfit is unlocked.
        write_host_file(UserHost() / "kro_win.ini", "IniVersion=0x103\r\n");
        m_ini = IniFile("kro_win.ini");
        ASSERT_EQ(ini_load_user(m_ini), S_OK);
        const std::string text = thrown_text([&] { cfg_settings_read_ini(m_ini, g_cfg_settings); });
        // The expected place in app_config moves by 8 per outfit: cos 1 gives 701, and cos 3 gives
        // 701 + 16 = 717.
        EXPECT_EQ(text, "Broken data.(80ff0006h)\r\n->INI file is corrupted.\napp_config(" +
                            std::to_string(701 + 8 * (cos - 1)) + ")\n");
        cfg_config_ini_write(config, g_cfg_settings);
        EXPECT_EQ(config.FindKey("Cos")->value, "0") << "the next start runs";
    }
    // GubbLove 48213 unlocks only entry 5, and cos 6 then passes, so Cos n is checked against
    // outfit_unlocked[n - 1].
    Read(IniWriter().Section("game").Int("GubbLove", 48213));
    g_cfg_settings.cos = 6;
    // The expected text is the one thrown_text gives when nothing is thrown.
    EXPECT_EQ(thrown_text([&] { cfg_outfit_unlock(g_cfg_settings); }), "no error");
    EXPECT_EQ(g_cfg_settings.cos, 6);
}

TEST_F(SettingsModelTest, ConfigIniValuesOutsideTheirTablesBecomeZero)
{
    struct Case {
        std::int32_t cos, side;
        std::int32_t cos_after, side_after;
    };
    // Worked cases: Cos 9 and BalloonSide 2 both become 0. Cos -1 becomes 0 while side 1 stays.
    // BalloonSide 0x101 reads as 1. Cos 6 and 3 are kept. ShellPosX passes through each time.
    for (const Case& c : {Case{9, 2, 0, 0}, Case{-1, 1, 0, 1}, Case{6, 0x101, 6, 1}, Case{3, 0, 3, 0}}) {
        SCOPED_TRACE(testing::Message() << c.cos << " " << c.side);
        IniFile config("config.ini");
        config.SetInt("Cos", c.cos, 10);
        config.SetInt("BalloonSide", c.side, 10);
        config.SetInt("ShellPosX", 300, 10);
        cfg_config_ini_read(config, g_cfg_settings);
        EXPECT_EQ(g_cfg_settings.cos, c.cos_after);
        EXPECT_EQ(g_cfg_settings.balloon_side, c.side_after);
        EXPECT_EQ(g_cfg_settings.shell_pos_x, 300);
    }
    // Written after the last case, so it carries Cos 3 and side 0. Keys never read get the values
    // shown, CurrentPage 0 and EnvPosX/EnvPosY -1, in this order in the file's first section.
    IniFile written("config.ini");
    cfg_config_ini_write(written, g_cfg_settings);
    std::vector<std::string> keys;
    for (const IniEntry& entry : written.Sections()[0].entries)
        keys.push_back(entry.key + "=" + entry.value);
    EXPECT_EQ(keys, (std::vector<std::string>{"CurrentPage=0", "ShellPosX=300", "ShellTopMost=0",
                                              "BalloonSide=0", "EnvPosX=-1", "EnvPosY=-1", "Cos=3"}));
}

// The preset's fields that differ between presets.
std::vector<std::pair<const char*, std::int64_t>> preset_fields(const ConfigSettings& s)
{
    // The names label failure messages. The four vertex-shader flags are summed, so that entry
    // counts 0..4.
    const RendererSettings& r = s.renderer;
    return {{"width", r.back_buffer_width},
            {"height", r.back_buffer_height},
            {"32-bit", r.back_buffer_32bit},
            {"filter", r.texture_filter},
            {"anisotropy", r.anisotropy},
            {"samples", r.multisample_type},
            {"sort alpha", r.sort_alpha_texture},
            {"low-res textures", r.low_reso_texture},
            {"shader effects", r.water_vs + r.wind_vs + r.cloud_vs + r.point_light_vs},
            {"compressed", r.compressed_texture},
            {"mipmap", r.mipmap},
            {"fire blur", r.fire_blur},
            {"gamma", r.gamma_enable},
            {"low-res shadow", s.low_reso_shadow},
            {"shadow", s.render_shadow},
            {"high-res text", s.high_reso_text},
            {"bump", s.dp3_bump}};
}

TEST_F(SettingsModelTest, PresetsOverTwoMachines)
{
    // The small adapter lists only 640x480 and 800x600. It lacks the linear-mip filter cap and
    // full-screen gamma, and its only multisample type is 4, windowed or full screen.
    D3D8AdapterProfile small = scripted_adapter({display_mode(640, 480, 60), display_mode(800, 600, 60)});
    small.hal->caps.TextureFilterCaps &= ~D3DPTFILTERCAPS_MIPFLINEAR;
    small.hal->caps.Caps2 &= ~D3DCAPS2_FULLSCREENGAMMA;
    small.hal->multisample_fullscreen = small.hal->multisample_windowed = {D3DMULTISAMPLE_4_SAMPLES};
    struct Case {
        const char* what;
        D3D8AdapterProfile adapter;
        void (*preset)(ConfigSettings&);
        std::vector<std::int64_t> fields;
    };
    // width, height, 32-bit, filter, anisotropy, samples, sort alpha, low-res textures, shader
    // effects, compressed, mipmap, fire blur, gamma, low-res shadow, shadow, high-res text, bump
    const Case cases[] = {
        {"lightest",
         standard_adapter(),
         cfg_preset_lightest,
         {640, 480, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, 0}},
        {"light",
         standard_adapter(),
         cfg_preset_light,
         {640, 480, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 1, 1, 1, 0, 0}},
        {"normal",
         standard_adapter(),
         cfg_preset_normal,
         {640, 480, 1, 2, 4, 0, 1, 0, 4, 1, 1, 0, 1, 0, 1, 1, 0}},
        {"high definition",
         standard_adapter(),
         cfg_preset_high_definition,
         {1024, 768, 1, 2, 4, 2, 1, 0, 4, 0, 1, 1, 1, 0, 1, 1, 1}},
        {"high definition, small machine",
         small,
         cfg_preset_high_definition,
         {640, 480, 1, 1, 4, 4, 1, 0, 4, 0, 1, 1, 0, 0, 1, 1, 1}},
        {"normal, small machine",
         small,
         cfg_preset_normal,
         {640, 480, 1, 1, 4, 0, 1, 0, 4, 1, 1, 0, 0, 0, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Enumerate(machine_of({c.adapter}));
        c.preset(g_cfg_settings);
        const auto fields = preset_fields(g_cfg_settings);
        ASSERT_EQ(fields.size(), c.fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i)
            EXPECT_EQ(fields[i].second, c.fields[i]) << fields[i].first;
        // The standard adapter's 1024x768 lies at list position 2 and 640x480 at 0, so the mode
        // position must follow the width the preset chose.
        EXPECT_EQ(g_cfg_settings.mode_position, static_cast<std::uint32_t>(c.fields[0] == 1024 ? 2 : 0))
            << "the positions follow";
    }
}

TEST_F(SettingsModelTest, ListPositionsFollowTheRendererSettings)
{
    D3D8AdapterProfile adapter = standard_adapter();
    // Different multisample lists for windowed and full screen show that the sample position is
    // taken from the list that matches the windowed flag.
    adapter.hal->multisample_windowed = {D3DMULTISAMPLE_2_SAMPLES};
    adapter.hal->multisample_fullscreen = {D3DMULTISAMPLE_2_SAMPLES, D3DMULTISAMPLE_3_SAMPLES,
                                           D3DMULTISAMPLE_4_SAMPLES};
    struct Case {
        const char* what;
        std::uint32_t width, height, rate, samples;
        std::uint8_t windowed;
        std::int32_t device;
        std::uint32_t mode, refresh, sample;
    };
    // Worked positions: for 640x480, rate 60 is position 1, 75 is position 2, and an unlisted 85
    // gives 0. Four samples full screen gives 3 and three samples gives 2, while windowed four
    // gives 0 and windowed two gives 1. An unlisted size falls back to mode 0 and that mode's
    // rates.
    const Case cases[] = {
        {"640x480 at 75", 640, 480, 75, 0, 0, 0, 0, 2, 0},
        {"640x480 at 60", 640, 480, 60, 0, 0, 0, 0, 1, 0},
        {"a rate not listed", 640, 480, 85, 0, 0, 0, 0, 0, 0},
        {"800x600", 800, 600, 0, 0, 0, 0, 1, 0, 0},
        {"a size not listed: the default mode's rates", 1000, 1000, 60, 0, 0, 0, 0, 1, 0},
        {"four samples full screen", 1024, 768, 0, 4, 0, 0, 2, 0, 3},
        {"three samples full screen", 1024, 768, 0, 3, 0, 0, 2, 0, 2},
        {"four samples windowed", 1024, 768, 0, 4, 1, 0, 2, 0, 0},
        {"two samples windowed", 1024, 768, 0, 2, 1, 0, 2, 0, 1},
        {"32 samples", 1024, 768, 0, 32, 0, 0, 2, 0, 0},
        {"a negative device", 800, 600, 60, 0, 0, -1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh record per case, so positions left by the previous case cannot pass for this
        // one's result.
        Enumerate(machine_of({adapter}));
        RendererSettings& r = g_cfg_settings.renderer;
        r.back_buffer_width = c.width;
        r.back_buffer_height = c.height;
        r.refresh_rate = c.rate;
        r.multisample_type = c.samples;
        r.windowed = c.windowed;
        r.device_type = c.device;
        // Filter, anisotropy and a zeroed identifier are the same in every case. Positions 1 and 0
        // and the identifier being filled in must come from the match itself.
        r.texture_filter = 1;
        r.anisotropy = 0;
        r.device_identifier = GUID{};
        cfg_settings_match_enumeration(g_cfg_settings);
        EXPECT_EQ(g_cfg_settings.mode_position, c.mode);
        EXPECT_EQ(g_cfg_settings.refresh_position, c.refresh);
        EXPECT_EQ(g_cfg_settings.sample_position, c.sample);
        EXPECT_EQ(g_cfg_settings.filter_position, 1u);
        EXPECT_EQ(g_cfg_settings.anisotropy_position, 0u);
        // A negative device type is reset to 0, and the zeroed identifier is replaced with adapter
        // 0's.
        EXPECT_EQ(r.device_type, 0);
        EXPECT_TRUE(IsEqualGUID(r.device_identifier,
                                g_cfg_settings.enumeration.adapters[0].identifier.DeviceIdentifier));
    }
}

TEST_F(SettingsModelTest, WithoutAnAdapterOnlyTheSettingsPositionsAreSet)
{
    // An empty machine: no adapters, so the start-up defaults leave the width at 640.
    Enumerate(D3D8Machine{});
    EXPECT_EQ(g_cfg_settings.renderer.back_buffer_width, 640u) << "nothing to derive";
    g_cfg_settings.renderer.anisotropy = 4;
    // With no adapter the preset still sets the settings that need none, such as DP3 bump, while
    // every list position stays 0.
    cfg_preset_high_definition(g_cfg_settings);
    EXPECT_EQ(g_cfg_settings.mode_position, 0u);
    EXPECT_EQ(g_cfg_settings.refresh_position, 0u);
    EXPECT_EQ(g_cfg_settings.dp3_bump, 1);
}

} // namespace
