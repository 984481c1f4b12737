// Whole-file writes across processes: writers that race each other, and writers killed in the
// middle of a write. The writers are this test program run again as helper processes
// (FileWriterHelper.DISABLED_Write); the test process reads and checks what is on the disk.
#include "core/file.h"

#include "platform/impl/test_seams.h"

#include "self_helper.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One write's whole file: its first line names the writer, the round and the size, and the rest
// follows from them, so a reader tells a whole file from a part of one or a mix of two.
std::string write_content(int writer, int round, std::size_t base_size)
{
    std::size_t size = base_size + static_cast<std::size_t>(round * 997 + writer * 131) % 4096;
    std::string text =
        "W" + std::to_string(writer) + ":" + std::to_string(round) + ":" + std::to_string(size) + "\n";
    while (text.size() < size)
        text += static_cast<char>('a' + (text.size() * 7 + writer * 3 + round) % 26);
    return text;
}

// The writer of a whole file, or -1 when the bytes are not one write's whole file.
int whole_write_of(const std::string& bytes)
{
    int writer = 0, round = 0;
    std::size_t size = 0;
    if (std::sscanf(bytes.c_str(), "W%d:%d:%zu\n", &writer, &round, &size) != 3) return -1;
    std::size_t base = size - static_cast<std::size_t>(round * 997 + writer * 131) % 4096;
    return bytes == write_content(writer, round, base) ? writer : -1;
}

std::string read_target(const TempFolder& folder)
{
    return read_host_file(folder.path() / "kro_00.nacci");
}

constexpr std::size_t k_race_size = 16 * 1024;
constexpr std::size_t k_kill_size = 128 * 1024;

// Writes the target `rounds` times (0: until killed), in pieces so that a kill can land between
// them. After each write reported done, the disk holds a whole file. Exit status: 0 when every
// write was done, 3 when a write reported done is not on the disk, 4 when a write failed.
pid_t start_writer(const TempFolder& folder, int writer, int rounds, std::size_t size)
{
    return self_helper_start("FileWriterHelper.DISABLED_Write",
                             {{"KRO_FILE_HELPER_TARGET", folder.windows("kro_00.nacci")},
                              {"KRO_FILE_HELPER_WRITER", std::to_string(writer)},
                              {"KRO_FILE_HELPER_ROUNDS", std::to_string(rounds)},
                              {"KRO_FILE_HELPER_SIZE", std::to_string(size)}});
}

bool write_in_pieces(File& file, const std::string& text)
{
    constexpr std::size_t k_piece = 4096;
    for (std::size_t at = 0; at < text.size(); at += k_piece) {
        DWORD count = static_cast<DWORD>(std::min(k_piece, text.size() - at));
        if (FAILED(file.Write(text.data() + at, count, nullptr))) return false;
    }
    return true;
}

// Polls without blocking: true once the process has ended, its exit status in `status`.
bool has_ended(pid_t pid, int& status)
{
    int raw = 0;
    if (waitpid(pid, &raw, WNOHANG) != pid) return false;
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return true;
}

} // namespace

TEST(FileWriterHelper, DISABLED_Write)
{
    const char* target = std::getenv("KRO_FILE_HELPER_TARGET");
    if (!target) GTEST_SKIP() << "run by the cross-process file tests";
    const int writer = std::atoi(std::getenv("KRO_FILE_HELPER_WRITER"));
    const int rounds = std::atoi(std::getenv("KRO_FILE_HELPER_ROUNDS"));
    const auto size = static_cast<std::size_t>(std::atoll(std::getenv("KRO_FILE_HELPER_SIZE")));
    bool failed = false;
    for (int round = 1; rounds == 0 || round <= rounds; ++round) {
        File file;
        bool done =
            SUCCEEDED(file.OpenWrite(target, 0)) && write_in_pieces(file, write_content(writer, round, size));
        done = SUCCEEDED(file.Close()) && done;
        if (!done) {
            failed = true;
            continue;
        }
        std::vector<std::uint8_t> bytes;
        if (FAILED(file_read_whole(target, bytes)) ||
            whole_write_of(std::string(bytes.begin(), bytes.end())) < 0)
            _exit(3);
    }
    _exit(failed ? 4 : 0);
}

// The next start of the program: it removes what the writes of its own file left.
TEST(FileLeftoversHelper, DISABLED_Clean)
{
    const char* folder = std::getenv("KRO_FILE_HELPER_FOLDER");
    if (!folder) GTEST_SKIP() << "run by the cross-process file tests";
    const char* own[] = {"kro_00.nacci"};
    file_remove_leftovers(folder, own);
    _exit(0);
}

// One whole-file write of the target, held inside the sync of its temporary while the marker
// stands. Exit status 0 when the write was done and the file holds it, 4 otherwise.
TEST(FileHeldWriterHelper, DISABLED_Write)
{
    const char* target = std::getenv("KRO_FILE_HELPER_TARGET");
    if (!target) GTEST_SKIP() << "run by the cross-process file tests";
    const fs::path marker = std::getenv("KRO_FILE_HELPER_MARKER");
    seam_on_file_sync([&] { self_helper_hold_at(marker); });
    const std::string text = write_content(1, 1, k_race_size);
    File file;
    bool done = SUCCEEDED(file.OpenWrite(target, 0)) && write_in_pieces(file, text);
    done = SUCCEEDED(file.Close()) && done;
    std::vector<std::uint8_t> bytes;
    done =
        done && SUCCEEDED(file_read_whole(target, bytes)) && std::string(bytes.begin(), bytes.end()) == text;
    _exit(done ? 0 : 4);
}

namespace {

// The temporaries beside the target, made to look as old as a killed program's.
std::vector<fs::path> age_temporaries(const TempFolder& folder)
{
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.path())) {
        if (entry.path().filename() == "kro_00.nacci") continue;
        fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
        found.push_back(entry.path());
    }
    return found;
}

void start_of_another_program(const TempFolder& folder)
{
    EXPECT_EQ(self_helper_wait(self_helper_start("FileLeftoversHelper.DISABLED_Clean",
                                                 {{"KRO_FILE_HELPER_FOLDER", folder.windows() + "\\"}})),
              0);
}

} // namespace

// A write slow to reach the disk is no leftover, however old its temporary looks: another program
// that starts and cleans the folder while the writer is held inside its sync leaves it, and the
// write completes with its new contents. Killed there, the writer leaves a temporary that the next
// start removes, and the old file.
TEST(FileAcrossProcesses, AWriteHeldInItsSyncOutlivesAnotherProgramsStart)
{
    TempFolder folder;
    TempFolder signals;
    const fs::path marker = signals.path() / "held";
    for (bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed in its sync" : "let go");
        write_host_file(folder.path() / "kro_00.nacci", "old");
        pid_t writer = self_helper_start("FileHeldWriterHelper.DISABLED_Write",
                                         {{"KRO_FILE_HELPER_TARGET", folder.windows("kro_00.nacci")},
                                          {"KRO_FILE_HELPER_MARKER", marker.string()}});
        ASSERT_GT(writer, 0);
        ASSERT_TRUE(self_helper_reaches(writer, marker));
        const std::vector<fs::path> temporaries = age_temporaries(folder);
        ASSERT_EQ(temporaries.size(), 1u);

        start_of_another_program(folder);
        EXPECT_TRUE(fs::exists(temporaries[0])) << "a live write's temporary was removed";
        if (killed) kill(writer, SIGKILL);
        fs::remove(marker);
        const int status = self_helper_wait(writer);
        if (killed) {
            start_of_another_program(folder);
            EXPECT_EQ(read_target(folder), "old");
        } else {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(read_target(folder), write_content(1, 1, k_race_size));
        }
        EXPECT_EQ(folder_names(folder.path()), std::vector<std::string>{"kro_00.nacci"});
    }
}

// Each writer's every write is done and whole; a reader in between never finds less than a
// whole file, and nothing is left beside it.
TEST(FileAcrossProcesses, TwoWritersOfOneFileLeaveWholeFilesWhileAReaderReads)
{
    TempFolder folder;
    write_host_file(folder.path() / "kro_00.nacci", write_content(0, 0, k_race_size));
    const pid_t writers[] = {start_writer(folder, 1, 500, k_race_size),
                             start_writer(folder, 2, 500, k_race_size)};
    ASSERT_GT(writers[0], 0);
    ASSERT_GT(writers[1], 0);
    int status[2] = {-1, -1};
    bool ended[2] = {false, false};
    int broken_reads = 0;
    while (!ended[0] || !ended[1]) {
        if (whole_write_of(read_target(folder)) < 0) ++broken_reads;
        for (int i = 0; i < 2; ++i)
            ended[i] = ended[i] || has_ended(writers[i], status[i]);
    }
    EXPECT_EQ(broken_reads, 0);
    EXPECT_EQ(status[0], 0);
    EXPECT_EQ(status[1], 0);
    EXPECT_GT(whole_write_of(read_target(folder)), 0);
    EXPECT_EQ(folder_names(folder.path()), std::vector<std::string>{"kro_00.nacci"});
}

// A writer killed at any point leaves the old or a new whole file; its temporary is gone once
// the program has started again.
TEST(FileAcrossProcesses, AWriterKilledInMidWriteLeavesAWholeFileAndNoTemporaryAfterTheNextStart)
{
    TempFolder folder;
    write_host_file(folder.path() / "kro_00.nacci", write_content(0, 0, k_kill_size));
    std::mt19937 random(38);
    int rounds_with_leftovers = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        pid_t writer = start_writer(folder, round + 1, 0, k_kill_size);
        ASSERT_GT(writer, 0);
        // From its first finished write on, the writer is killed after a random while.
        int status = 0;
        while (whole_write_of(read_target(folder)) != round + 1 && !has_ended(writer, status))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        kill(writer, SIGKILL);
        self_helper_wait(writer);

        EXPECT_GE(whole_write_of(read_target(folder)), 0);
        if (folder_names(folder.path()).size() > 1) ++rounds_with_leftovers;
        self_helper_wait(self_helper_start("FileLeftoversHelper.DISABLED_Clean",
                                           {{"KRO_FILE_HELPER_FOLDER", folder.windows() + "\\"}}));
        EXPECT_EQ(folder_names(folder.path()), std::vector<std::string>{"kro_00.nacci"});
    }
    EXPECT_GT(rounds_with_leftovers, 0) << "no kill landed inside a write";
}
