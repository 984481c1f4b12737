// A built program started headless as a real process with arguments (in this process's
// environment); its output, standard error included, is collected when it ends.
#pragma once

#include "platform/win_window.h"

#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

class ProgramProcess {
public:
    ProgramProcess(const std::filesystem::path& program, const std::string& arguments)
        : m_pipe(popen((program.string() + " " + arguments + " 2>&1").c_str(), "r"))
    {
    }
    ~ProgramProcess()
    {
        if (m_pipe) finish();
    }
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    // Asks until the answer is true or the patience runs out; the last answer.
    template <typename Answer> static bool wait_until(Answer answer, std::chrono::seconds patience)
    {
        auto until = std::chrono::steady_clock::now() + patience;
        while (!answer()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    // Waits until a top-level window of the class exists; null when it did not come within the time,
    // which allows for a sanitised program starting on a loaded machine.
    static HWND wait_for_window(const char* window_class,
                                std::chrono::seconds patience = std::chrono::seconds(30))
    {
        HWND window = nullptr;
        wait_until([&] { return (window = FindWindowA(window_class, nullptr)) != nullptr; }, patience);
        return window;
    }

    // Waits for the end; the exit code, -1 when it did not exit normally.
    int finish()
    {
        std::array<char, 256> chunk;
        while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), m_pipe))
            m_output.append(chunk.data(), n);
        int status = pclose(m_pipe);
        m_pipe = nullptr;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string& output() const { return m_output; }

private:
    FILE* m_pipe;
    std::string m_output;
};
