// The other side of a cross-process test: this test program run again as a helper process that
// runs one disabled test (its body reads its job from the environment), with its standard output
// dropped.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>
#include <string>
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
