// What the settings program's tests share: a user folder of each test's own, under a data home
// of its own, so the key presets and inis of one test never meet another's, even when the test
// programs' cases run side by side.
#pragma once

#include "core/userdir.h"
#include "platform/impl/host_path.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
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
