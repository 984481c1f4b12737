// The other side of a cross-process test: this test program run again as a helper process that
// runs one disabled test (its body reads its job from the environment), with its standard output
// dropped.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

// The helper's process, or -1 when it could not be started. `variables` come on top of this
// process's environment.
inline pid_t self_helper_start(const std::string& test,
                               std::initializer_list<std::pair<std::string, std::string>> variables)
{
    std::vector<std::string> texts;
    for (char** entry = environ; *entry; ++entry)
        texts.emplace_back(*entry);
    for (const auto& [name, value] : variables)
        texts.push_back(name + "=" + value);
    std::vector<char*> environment;
    for (std::string& text : texts)
        environment.push_back(text.data());
    environment.push_back(nullptr);

    std::string filter = "--gtest_filter=" + test;
    char self[] = "helper";
    char disabled[] = "--gtest_also_run_disabled_tests";
    char* argv[] = {self, filter.data(), disabled, nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int error = posix_spawn(&pid, "/proc/self/exe", &quiet, nullptr, argv, environment.data());
    posix_spawn_file_actions_destroy(&quiet);
    return error ? -1 : pid;
}

// Waits for the helper's end: its exit status, -1 when it did not exit by itself.
inline int self_helper_wait(pid_t pid)
{
    int status = -1;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A helper held at one point of its work while the test acts: the helper calls
// self_helper_hold_at there, which makes the marker file and waits until the test removes it (at
// most a minute, so a helper left alone never lingers); the test waits for that point with
// self_helper_reaches.
inline void self_helper_hold_at(const std::filesystem::path& marker)
{
    std::ofstream{marker};
    for (int waited = 0; std::filesystem::exists(marker) && waited < 60000; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// False when the helper ended, or did not come there within two minutes.
inline bool self_helper_reaches(pid_t pid, const std::filesystem::path& marker)
{
    for (int waited = 0; waited < 120000; waited += 10) {
        if (std::filesystem::exists(marker)) return true;
        if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
