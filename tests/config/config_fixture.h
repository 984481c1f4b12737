// What the settings program's tests share: the user folder emptied before and after each test,
// so the key presets and inis of one test never meet another's.
#pragma once

#include "core/userdir.h"
#include "platform/impl/host_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class UserFolderTest : public ::testing::Test {
protected:
    void SetUp() override { Empty(); }
    void TearDown() override { Empty(); }

    // The user folder in the program's form ('\'-ended) and on the host.
    static std::string UserFolder()
    {
        char folder[MAX_PATH];
        sys_user_folder(folder);
        return folder;
    }
    static std::filesystem::path UserHost() { return host_path_from_windows(UserFolder()); }

private:
    static void Empty()
    {
        std::error_code ignored;
        std::filesystem::remove_all(UserHost(), ignored);
        std::filesystem::create_directories(UserHost(), ignored);
    }
};
