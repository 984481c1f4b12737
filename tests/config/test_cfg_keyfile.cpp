// Key presets: the built-in two and the key files below the user folder, found by a walk that
// skips what it cannot read and never leaves the folder it was asked for.
#include "config/cfg_keyfile.h"

#include "config_fixture.h"
#include "lib/archive_writer.h"
#include "lib/key_file_writer.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::array<std::int32_t, KEY_SLOT_COUNT> codes_from(std::int32_t first)
{
    std::array<std::int32_t, KEY_SLOT_COUNT> codes;
    for (int slot = 0; slot < KEY_SLOT_COUNT; ++slot)
        codes[slot] = first + slot;
    return codes;
}

class KeyPresetTest : public UserFolderTest {
protected:
    void TearDown() override
    {
        cfg_presets_free();
        UserFolderTest::TearDown();
    }
    void Put(const std::string& relative, KeyFileVariant variant = KeyFileVariant::Valid,
             std::int32_t first = 1)
    {
        ASSERT_TRUE(tools_write_file(UserHost() / relative, key_file_build(codes_from(first), variant)));
    }
};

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

TEST_F(KeyPresetTest, TheWalkListsValidFilesInNameOrderAndSkipsTheRest)
{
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
    std::filesystem::create_directory_symlink(UserHost(), UserHost() / "loop");

    cfg_presets_rebuild(0);
    const std::string folder = UserFolder();
    EXPECT_EQ(g_cfg_preset_names,
              (std::vector<std::string>{"Preset Type 1 [Arrows/ZXCV]", "Preset Type 2 [WASD/Mouse]", "a", n47,
                                        std::string(47, 'n'), "e", "X"}));
    EXPECT_EQ(g_cfg_preset_paths,
              (std::vector<std::string>{"", "", folder + "a.ky", folder + n47 + ".ky", folder + n48 + ".ky",
                                        folder + "sub\\e.ky", folder + "X.KY"}));
    ASSERT_EQ(g_cfg_presets.size(), 7u);
    EXPECT_EQ((*g_cfg_presets[2])[KEY_ACTION].code, 100);
    EXPECT_EQ((*g_cfg_presets[2])[MOUSE_WALK].code, 133);
    EXPECT_EQ((*g_cfg_presets[5])[KEY_JUMP].code, 201);
    EXPECT_STREQ((*g_cfg_presets[5])[KEY_JUMP].label, "Jump/Cancel");
}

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

int g_walked = 0;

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
    EXPECT_EQ(dir_walk((UserFolder() + "missing").c_str(), [](const char*) { return 0; }), 0);
}

TEST_F(KeyPresetTest, KeyFilePathIsInTheUserFolder)
{
    EXPECT_EQ(cfg_keyfile_path("Demo Keys"), UserFolder() + "Demo Keys.ky");
}

} // namespace
