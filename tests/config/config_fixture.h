// What the settings program's tests share: a user folder of each test's own, under a data home
// of its own, so the key presets and inis of one test never meet another's, even when the test
// programs' cases run side by side.
#pragma once

#include "core/userdir.h"
#include "doubles/file_size_limit.h"
#include "doubles/read_only_folder.h"
#include "platform/impl/host_path.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class UserFolderTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(UserHost()); }

    // The user folder in the program's form ('\'-ended) and on the host.
    static std::string UserFolder()
    {
        char folder[MAX_PATH];
        sys_user_folder(folder);
        return folder;
    }
    static std::filesystem::path UserHost() { return host_path_from_windows(UserFolder()); }

private:
    TempFolder m_data_home;
    EnvOverride m_data{"XDG_DATA_HOME", m_data_home.host("")};
};

// A way the program's write of a file fails: made by `make` for the file's host path, in force
// until the guard it returns ends.
struct WriteFault {
    const char* what;
    std::function<std::shared_ptr<void>(const std::filesystem::path& file)> make;
};
inline const WriteFault k_write_faults[] = {
    {"a folder in the file's place",
     [](const std::filesystem::path& file) {
         std::filesystem::remove(file);
         std::filesystem::create_directory(file);
         return std::shared_ptr<void>(nullptr, [file](void*) { std::filesystem::remove(file); });
     }},
    {"a read-only folder",
     [](const std::filesystem::path& file) {
         auto shut = std::make_shared<ReadOnlyFolder>(file.parent_path());
         EXPECT_TRUE(shut->Holds());
         return shut;
     }},
    {"a full disk", [](const std::filesystem::path&) { return std::make_shared<FileSizeLimit>(64); }},
};
