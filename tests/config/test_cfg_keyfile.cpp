// Key presets: the built-in two and the key files below the user folder, found by a walk that
// skips what it cannot read and never leaves the folder it was asked for.
#include "config/app_config.h"
#include "config/cfg_keyfile.h"
#include "config/wnd_main.h"
#include "core/sys.h"
#include "platform/impl/window_seams.h"
#include "platform/win_commdlg.h"
#include "platform/win_user.h"

#include "config_fixture.h"
#include "lib/archive_writer.h"
#include "lib/key_file_writer.h"
#include "planted_entry.h"
#include "temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Slot i gets first + i. From a base of 100, the tests expect KEY_ACTION to read 100 and
// MOUSE_WALK to read 133.
std::array<std::int32_t, KEY_SLOT_COUNT> codes_from(std::int32_t first)
{
    std::array<std::int32_t, KEY_SLOT_COUNT> codes;
    for (int slot = 0; slot < KEY_SLOT_COUNT; ++slot)
        codes[slot] = first + slot;
    return codes;
}

// TearDown frees the preset lists before the user folder is torn down, so no preset built from one
// test's files reaches the next.
class KeyPresetTest : public UserFolderTest {
protected:
    void TearDown() override
    {
        cfg_presets_free();
        UserFolderTest::TearDown();
    }
    // Writes a key file of the given variant under the user folder. Because ASSERT only returns
    // from Put, a failed write records an error while the calling test goes on.
    void Put(const std::string& relative, KeyFileVariant variant = KeyFileVariant::Valid,
             std::int32_t first = 1)
    {
        ASSERT_TRUE(tools_write_file(UserHost() / relative, key_file_build(codes_from(first), variant)));
    }
};

// Index 5 lies past the two built-in presets and comes back as 1, the last one. Built-in presets
// have empty paths.
TEST_F(KeyPresetTest, WithoutKeyFilesTheTwoBuiltInPresetsRemain)
{
    EXPECT_EQ(cfg_presets_rebuild(5), 1u) << "an index past the list becomes the last preset";
    EXPECT_EQ(g_cfg_preset_names,
              (std::vector<std::string>{"Preset Type 1 [Arrows/ZXCV]", "Preset Type 2 [WASD/Mouse]"}));
    EXPECT_EQ(g_cfg_preset_paths, (std::vector<std::string>{"", ""}));
    ASSERT_EQ(g_cfg_presets.size(), 2u);
    const CfgPresetSlots& wasd = *g_cfg_presets[1];
    EXPECT_EQ(wasd[KEY_ACTION].code, 52);
    EXPECT_EQ(wasd[MOUSE_DIR].code, 262);
    EXPECT_EQ(wasd[MOUSE_WALK].code, 261);
    EXPECT_STREQ(wasd[KEY_UP].label, "Move Up") << "the labels of the first preset";
    EXPECT_EQ((*g_cfg_presets[0])[KEY_ACTION].code, 44);
}

// The listed names match a case-insensitive order of the relative paths: a, the m's, the n's,
// sub\e, X.KY. Wrong magic, a non-zero second word, a short file, names without ".ky", other
// extensions, a leading dot and a link back into the folder are all left out.
TEST_F(KeyPresetTest, TheWalkListsValidFilesInNameOrderAndSkipsTheRest)
{
    // The 48-character name shows in the list cut to 47 characters, while its path keeps the full
    // name.
    const std::string n47(47, 'm');
    const std::string n48(48, 'n');
    Put("a.ky", KeyFileVariant::Valid, 100);
    Put("b.ky", KeyFileVariant::WrongMagic);
    Put("c.ky", KeyFileVariant::NonZeroSecondWord);
    Put("d.ky", KeyFileVariant::Short);
    Put(n47 + ".ky");
    Put(n48 + ".ky");
    Put("noext");
    Put("sub/e.ky", KeyFileVariant::Valid, 200);
    Put("x.txt");
    Put("X.KY");
    Put(".hidden.ky");
    // The link points at the user folder itself; following it would list every file again and
    // never end.
    std::filesystem::create_directory_symlink(UserHost(), UserHost() / "loop");

    cfg_presets_rebuild(0);
    const std::string folder = UserFolder();
    EXPECT_EQ(g_cfg_preset_names,
              (std::vector<std::string>{"Preset Type 1 [Arrows/ZXCV]", "Preset Type 2 [WASD/Mouse]", "a", n47,
                                        std::string(47, 'n'), "e", "X"}));
    EXPECT_EQ(g_cfg_preset_paths,
              (std::vector<std::string>{"", "", folder + "a.ky", folder + n47 + ".ky", folder + n48 + ".ky",
                                        folder + "sub\\e.ky", folder + "X.KY"}));
    // Two built-in presets plus five files: a, m…, n…, e and X.
    ASSERT_EQ(g_cfg_presets.size(), 7u);
    EXPECT_EQ((*g_cfg_presets[2])[KEY_ACTION].code, 100);
    EXPECT_EQ((*g_cfg_presets[2])[MOUSE_WALK].code, 133);
    EXPECT_EQ((*g_cfg_presets[5])[KEY_JUMP].code, 201);
    EXPECT_STREQ((*g_cfg_presets[5])[KEY_JUMP].label, "Jump/Cancel");
}

// A FIFO, socket, folder or device named like a key file is skipped as a link is: the walk
// neither waits on it nor lists it.
TEST_F(KeyPresetTest, TheWalkSkipsWhatIsNoPlainFileWithoutWaiting)
{
    // Every planted entry is named like a key file; once the rebuild has run, only the built-in
    // presets and "a" may be listed, which makes three names.
    Put("a.ky", KeyFileVariant::Valid, 100);
    for (Planted kind : k_planted_kinds)
        ASSERT_TRUE(plant(UserHost() / (std::string(planted_name(kind)) + ".ky"), kind))
            << planted_name(kind);
    EXPECT_TRUE(finishes_within(
        [] {
            cfg_presets_rebuild(0);
            return g_cfg_preset_names.size() == 3 && g_cfg_preset_names[2] == "a";
        },
        std::chrono::seconds(60)));
}

// Rebuilding with the old index returns where that preset now stands. Here [1, 2, b, c] becomes
// [1, 2, a, b, c], so c moves from 3 to 4; when its file is removed, the result falls back to 0.
TEST_F(KeyPresetTest, TheSelectedPresetIsFollowedAcrossARebuild)
{
    Put("b.ky");
    Put("c.ky");
    cfg_presets_rebuild(0);
    ASSERT_EQ(g_cfg_preset_names.size(), 4u);
    Put("a.ky");
    EXPECT_EQ(cfg_presets_rebuild(3), 4u) << "c moves behind the new a";
    EXPECT_EQ(g_cfg_preset_names[4], "c");
    EXPECT_EQ(cfg_presets_rebuild(1), 1u) << "a built-in preset keeps its place";
    std::filesystem::remove(UserHost() / "c.ky");
    EXPECT_EQ(cfg_presets_rebuild(4), 0u) << "the selected file is gone";
}

// The walk callbacks are captureless lambdas, so they count through this global.
int g_walked = 0;

// k.ky is written at depths 0 to 18, one per folder; the walk returns its count and must reach
// only depths 0 to 16.
TEST_F(KeyPresetTest, TheWalkKeepsTheCurrentFolderAndStopsAtDepthSixteen)
{
    std::string nested;
    for (int depth = 0; depth <= 18; ++depth) {
        Put(nested + "k.ky");
        nested += "d/";
    }
    WorkingDirectoryGuard back;
    const std::filesystem::path before = std::filesystem::current_path();
    g_walked = 0;
    EXPECT_EQ(dir_walk(UserFolder().c_str(), [](const char*) { return ++g_walked, 0; }), 17);
    EXPECT_EQ(g_walked, 17) << "the folder and 16 levels below it";
    EXPECT_EQ(std::filesystem::current_path(), before);

    Put("a.ky");
    Put("b.ky");
    g_walked = 0;
    // A negative answer ends the folder it was given in; its sub-folders after it are not walked.
    EXPECT_EQ(dir_walk(UserFolder().c_str(), [](const char*) { return ++g_walked, -1; }), 1);
    // A folder that does not exist yields a count of 0, not an error.
    EXPECT_EQ(dir_walk((UserFolder() + "missing").c_str(), [](const char*) { return 0; }), 0);
}

// The name is used as given, spaces included, with ".ky" appended in the user folder.
TEST_F(KeyPresetTest, KeyFilePathIsInTheUserFolder)
{
    EXPECT_EQ(cfg_keyfile_path("Demo Keys"), UserFolder() + "Demo Keys.ky");
}

// Saving and deleting key files through the save dialog's and the message box's seams.
class KeyFileWriteTest : public KeyPresetTest {
protected:
    // Every key slot gets 7 + slot, so a saved file must equal key_file_build(codes_from(7)). The
    // presets are rebuilt so the list starts from the two built-in ones.
    void SetUp() override
    {
        KeyPresetTest::SetUp();
        seam_save_dialogs_clear();
        seam_message_boxes_clear();
        // Generation 11 gives the full OPENFILENAMEA and OFN_EX_NOPLACESBAR. The cancel test sets
        // 10 and expects OPENFILENAME_SIZE_VERSION_400A with no extended flags.
        g_os_generation = 11;
        const auto codes = codes_from(7);
        std::copy(codes.begin(), codes.end(), m_settings->keys.codes);
        cfg_presets_rebuild(0);
    }
    void TearDown() override
    {
        g_os_generation = m_os_generation;
        seam_save_dialogs_clear();
        seam_message_boxes_clear();
        KeyPresetTest::TearDown();
    }
    // Scripts the dialog's answer, where nullopt means cancel, and saves with no owner window.
    bool Save(std::optional<std::string> answer)
    {
        seam_save_dialog_answer(std::move(answer));
        return cfg_keyfile_save(*m_settings, nullptr);
    }
    static std::vector<std::uint8_t> Bytes(const std::filesystem::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }

    std::unique_ptr<ConfigSettings> m_settings = std::make_unique<ConfigSettings>();
    // Read at construction, before SetUp overwrites the global, so TearDown can put back the value
    // the process had.
    int m_os_generation = g_os_generation;
};

// "mine" is chosen without an extension and written as mine.ky. The list gains it at index 2, and
// the selection moves there from 1.
TEST_F(KeyFileWriteTest, SaveWritesTheKeyTableAndSelectsTheNewFile)
{
    m_settings->file_index = 1;
    ASSERT_TRUE(Save(UserFolder() + "mine"));
    EXPECT_EQ(Bytes(UserHost() / "mine.ky"), key_file_build(codes_from(7)));
    EXPECT_EQ(g_cfg_preset_names, (std::vector<std::string>{"Preset Type 1 [Arrows/ZXCV]",
                                                            "Preset Type 2 [WASD/Mouse]", "mine"}));
    EXPECT_EQ(m_settings->file_index, 2u);
    auto calls = seam_save_dialogs();
    ASSERT_EQ(calls.size(), 1u);
    const SaveDialogCall& call = calls[0];
    EXPECT_EQ(call.struct_size, sizeof(OPENFILENAMEA)) << "the extended structure";
    EXPECT_EQ(call.flags_ex, OFN_EX_NOPLACESBAR);
    EXPECT_EQ(call.filter, (std::vector<std::string>{"Key Config File (*.ky)", "*.ky"}));
    EXPECT_EQ(call.filter_index, 1u);
    // key_00.ky is proposed because no key file exists yet; the next test shows it stepping to
    // key_01 once key_00 is taken.
    EXPECT_EQ(call.proposed, "key_00.ky");
    EXPECT_EQ(call.initial_folder, UserFolder());
    EXPECT_EQ(call.title, "Save Key Config");
    EXPECT_EQ(call.flags, OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_NOTESTFILECREATE |
                              OFN_NONETWORKBUTTON | OFN_LONGNAMES | OFN_ENABLESIZING);
}

// Cancelling returns false and leaves the selection and the folder alone; the only entry is the
// key_00.ky that Put wrote.
TEST_F(KeyFileWriteTest, SaveProposesTheNextFreeNameAndCancelChangesNothing)
{
    Put("key_00.ky");
    g_os_generation = 10;
    m_settings->file_index = 1;
    EXPECT_FALSE(Save(std::nullopt));
    auto calls = seam_save_dialogs();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].proposed, "key_01.ky");
    EXPECT_EQ(calls[0].struct_size, OPENFILENAME_SIZE_VERSION_400A);
    EXPECT_EQ(calls[0].flags_ex, 0u);
    EXPECT_EQ(m_settings->file_index, 1u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(UserHost()), {}), 1) << "nothing written";
}

// The dot in "sets.d" does not count as an extension, so ".ky" is added; "Two.Ky" already has one
// in another case and is kept as given. A file outside the user folder is written but not listed.
TEST_F(KeyFileWriteTest, SaveAddsTheExtensionByTheFileNameAloneAndListsOnlyTheUserFolder)
{
    TempFolder outside;
    std::filesystem::create_directories(UserHost() / "sets.d");
    struct Case {
        std::string chosen;
        std::filesystem::path written;
        std::string listed_as; // the list's path; empty for a file left out
    } cases[] = {
        {UserFolder() + "sets.d\\dash", UserHost() / "sets.d" / "dash.ky", UserFolder() + "sets.d\\dash.ky"},
        {UserFolder() + "Two.Ky", UserHost() / "Two.Ky", UserFolder() + "Two.Ky"},
        {outside.windows("away"), outside.path() / "away.ky", ""},
    };
    for (const Case& c : cases) {
        m_settings->file_index = 1;
        ASSERT_TRUE(Save(c.chosen)) << c.chosen;
        EXPECT_EQ(Bytes(c.written), key_file_build(codes_from(7))) << c.chosen;
        // In the outside case the selection stays at 1, a built-in preset whose path is empty,
        // which is why an empty listed_as also passes here.
        EXPECT_EQ(g_cfg_preset_paths[m_settings->file_index], c.listed_as) << c.chosen;
        if (c.listed_as.empty()) {
            EXPECT_EQ(m_settings->file_index, 1u) << "the selection stays";
        }
    }
}

// Each way the write fails, over an older file of the chosen name: the box over the save's owner
// names the file and the failure; the folder, the list and the selection stay as they were.
TEST_F(KeyFileWriteTest, ASaveThatCannotWriteIsToldAndChangesNothing)
{
    // Each fault is built over an existing mine.ky that is selected at index 1, and it lasts until
    // kept leaves the inner scope.
    for (const WriteFault& fault : k_write_faults) {
        SCOPED_TRACE(fault.what);
        Put("mine.ky", KeyFileVariant::Valid, 100);
        m_settings->file_index = cfg_presets_rebuild(1);
        const std::vector<std::string> listed = g_cfg_preset_paths;
        {
            auto kept = fault.make(UserHost() / "mine.ky");
            const auto contents = folder_contents(UserHost());
            seam_message_boxes_clear();
            seam_message_box_answer(IDOK);
            // Any non-null value will do here: it is only compared with the owner the message box
            // recorded.
            HWND owner = reinterpret_cast<HWND>(std::uintptr_t{0x1234});
            seam_save_dialog_answer(UserFolder() + "mine");
            EXPECT_FALSE(cfg_keyfile_save(*m_settings, owner));
            auto boxes = seam_message_boxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_THAT(boxes[0].text,
                        testing::StartsWith((UserHost() / "mine.ky").string() + ": not written: "));
            EXPECT_EQ(boxes[0].caption, CFG_TITLE);
            EXPECT_EQ(boxes[0].owner, owner);
            EXPECT_EQ(folder_contents(UserHost()), contents);
        }
        EXPECT_EQ(g_cfg_preset_paths, listed);
        EXPECT_EQ(m_settings->file_index, 1u);
        // remove_all also clears a folder at that name, so the next fault starts from an empty
        // name.
        std::filesystem::remove_all(UserHost() / "mine.ky");
    }
}

// Only sub/x.ky is valid, so the list is [1, 2, x], and x's path is sub\x.ky. A built-in preset is
// neither asked about nor deleted. Cancel keeps the file; OK deletes it and moves the selection to
// 0.
TEST_F(KeyFileWriteTest, DeleteRemovesTheSelectedPresetsOwnFileAfterOk)
{
    Put("sub/x.ky");
    Put("x.ky", KeyFileVariant::WrongMagic); // a same-named file of the user folder stays
    struct Case {
        std::uint32_t file_index;
        int answer;
        bool deleted;
        bool asked;
    } cases[] = {{1, IDOK, false, false}, {2, IDCANCEL, false, true}, {2, IDOK, true, true}};
    for (const Case& c : cases) {
        seam_message_boxes_clear();
        m_settings->file_index = cfg_presets_rebuild(c.file_index);
        seam_message_box_answer(c.answer);
        EXPECT_EQ(cfg_keyfile_delete(*m_settings, nullptr), c.deleted) << c.file_index << " " << c.answer;
        EXPECT_EQ(std::filesystem::exists(UserHost() / "sub" / "x.ky"), !c.deleted);
        EXPECT_TRUE(std::filesystem::exists(UserHost() / "x.ky"));
        EXPECT_EQ(m_settings->file_index, c.deleted ? 0u : c.file_index);
        auto boxes = seam_message_boxes();
        ASSERT_EQ(boxes.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(boxes[0].text, "Delete x?");
            EXPECT_EQ(boxes[0].caption, CFG_TITLE);
            EXPECT_EQ(boxes[0].type, UINT(MB_OKCANCEL | MB_ICONINFORMATION));
        }
    }
}

} // namespace
