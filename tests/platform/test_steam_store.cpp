/*
 * Checks the store behind the Steam remote-storage, callback, leaderboard and friends interfaces,
 * using a temporary folder that holds files under remote, temporaries under tmp, a settings file,
 * stats files and one file per board under boards. SteamStore opens the store in SetUp and closes
 * it in TearDown, and tests refetch their interface pointers after each reopening. SteamBoards
 * adds the stats interface and helpers that issue a leaderboard call and read the record that
 * deliver returns. Results of calls and callbacks reach handlers only inside
 * SteamAPI_RunCallbacks, and shutdown drops undelivered results, handles and the seams. Child
 * processes started with self_helper_start stand in for another program writing to the same store.
 */
#include "lib/store_writer.h"
#include "platform/impl/steam_api_seams.h"
#include "platform/steam_api.h"
#include "platform/win_shell.h"

#include "platform/impl/test_seams.h"

#include "folder_sync_probe.h"
#include "planted_entry.h"
#include "self_helper.h"
#include "steam_delivery.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class SteamStore : public ::testing::Test {
protected:
    // The folder must be set before SteamAPI_Init, which creates it. Tests that shut down and
    // reopen fetch m_remote again, since this pointer belongs to the first session.
    void SetUp() override
    {
        seam_set_store_folder(m_temp.host("store"));
        ASSERT_TRUE(SteamAPI_Init());
        m_remote = SteamRemoteStorage();
        ASSERT_NE(m_remote, nullptr);
    }
    // Clears the folder after the shutdown, so a later test that sets none never reaches this
    // temporary store.
    void TearDown() override
    {
        SteamAPI_Shutdown();
        seam_set_store_folder("");
    }

    // Sizes the buffer from GetFileSize, then shrinks it to the count FileRead returned, so a
    // short read yields only the bytes actually read; a missing file gives size 0 and an empty
    // string.
    std::string Read(const char* name)
    {
        std::string text(static_cast<std::size_t>(m_remote->GetFileSize(name)), '\0');
        text.resize(
            static_cast<std::size_t>(m_remote->FileRead(name, text.data(), static_cast<int>(text.size()))));
        return text;
    }

    TempFolder m_temp;
    ISteamRemoteStorage* m_remote = nullptr;
};

// Runs without the fixture so it can look at the interface before any Init. A second Init while
// the store is open still returns true, and one Shutdown closes the store.
TEST(SteamStoreLife, InterfaceExistsOnlyWhileTheStoreIsOpen)
{
    TempFolder temp;
    seam_set_store_folder(temp.host("store"));
    EXPECT_EQ(SteamRemoteStorage(), nullptr);
    ASSERT_TRUE(SteamAPI_Init());
    EXPECT_NE(SteamRemoteStorage(), nullptr);
    EXPECT_TRUE(SteamAPI_Init()); // a second start changes nothing
    SteamAPI_Shutdown();
    EXPECT_EQ(SteamRemoteStorage(), nullptr);
    seam_set_store_folder("");
}

// Leaves the store folder seam empty so that the default location is chosen. Each case writes
// probe.txt and finds it under the expected folder: an absolute XDG_DATA_HOME is used, while an
// unset or a relative one falls back to HOME/.local/share.
TEST(SteamStoreLife, StoreLivesUnderTheDataHome)
{
    TempFolder temp;
    struct Case {
        std::optional<std::string> xdg; // unset when empty
        const char* expected_folder;
    };
    const Case cases[] = {
        {temp.host("xdg"), "xdg/kro_store"},
        {std::nullopt, "home/.local/share/kro_store"},
        {"relative/ignored", "home/.local/share/kro_store"},
    };
    EnvOverride home("HOME", temp.host("home"));
    EnvOverride xdg("XDG_DATA_HOME", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected_folder);
        if (c.xdg) {
            setenv("XDG_DATA_HOME", c.xdg->c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        ASSERT_TRUE(SteamAPI_Init());
        ASSERT_TRUE(SteamRemoteStorage()->FileWrite("probe.txt", "x", 1));
        SteamAPI_Shutdown();
        EXPECT_EQ(read_host_file(temp.path() / c.expected_folder / "remote" / "probe.txt"), "x");
    }
}

TEST(SteamStoreLife, InitFailsWhenTheStoreFolderCannotBeMade)
{
    TempFolder temp;
    // A plain file stands where the folder "plain" would have to be, so making plain/store fails,
    // Init returns false, and no interface exists.
    write_host_file(temp.path() / "plain", "a file, not a folder");
    seam_set_store_folder(temp.host("plain/store"));
    EXPECT_FALSE(SteamAPI_Init());
    EXPECT_EQ(SteamRemoteStorage(), nullptr);
    seam_set_store_folder("");
}

TEST_F(SteamStore, FilesAreRealFilesInTheStoreFolder)
{
    // The CR LF must reach the host file byte for byte, so the store does no line-end translation.
    const std::string text = "IniVersion=0x103\r\n";
    ASSERT_TRUE(m_remote->FileWrite("kro_win.ini", text.data(), static_cast<int>(text.size())));
    EXPECT_EQ(read_host_file(m_temp.path() / "store/remote/kro_win.ini"), text);
    EXPECT_TRUE(m_remote->FileExists("kro_win.ini"));
    EXPECT_TRUE(m_remote->FileExists("KRO_WIN.INI")); // names compare without regard to case
    EXPECT_EQ(m_remote->GetFileSize("Kro_Win.ini"), static_cast<int>(text.size()));
    EXPECT_EQ(Read("kro_win.ini"), text);

    // Four zeroed bytes and a read of three leave a terminator in place for EXPECT_STREQ.
    char prefix[4] = {};
    EXPECT_EQ(m_remote->FileRead("kro_win.ini", prefix, 3), 3);
    EXPECT_STREQ(prefix, "Ini");

    EXPECT_TRUE(m_remote->FileDelete("kro_win.ini"));
    // Deleting a second time fails, and afterwards the file's size and a read both report 0, the
    // same as for a name that never existed.
    EXPECT_FALSE(m_remote->FileDelete("kro_win.ini"));
    EXPECT_FALSE(m_remote->FileExists("kro_win.ini"));
    EXPECT_EQ(m_remote->GetFileSize("kro_win.ini"), 0);
    EXPECT_EQ(m_remote->FileRead("kro_win.ini", prefix, 3), 0);
}

TEST_F(SteamStore, RewritingReplacesTheWholeFileAndLeavesNoTemporaries)
{
    std::string long_text(1000, 'a');
    ASSERT_TRUE(m_remote->FileWrite("save.dat", long_text.data(), static_cast<int>(long_text.size())));
    // A shorter rewrite must replace the 1000 bytes rather than overwrite their start.
    ASSERT_TRUE(m_remote->FileWrite("save.dat", "short", 5));
    EXPECT_EQ(Read("save.dat"), "short");
    // A zero-length write with a null buffer is accepted and leaves an empty file that still
    // exists.
    ASSERT_TRUE(m_remote->FileWrite("save.dat", nullptr, 0));
    EXPECT_TRUE(m_remote->FileExists("save.dat"));
    EXPECT_EQ(m_remote->GetFileSize("save.dat"), 0);
    EXPECT_TRUE(folder_names(m_temp.path() / "store/tmp").empty());
}

// A power cut must not bring an older file back: each kind of write syncs the folder the rename
// changed, once the new file stands there.
TEST_F(SteamStore, EachWriteSyncsItsFolderOnceTheNewFileStandsThere)
{
    // The cloud switch is written to the settings file by the same kind of write, so both must
    // pass the same check.
    const struct {
        const char* what;
        std::function<bool()> write;
        fs::path file;
    } cases[] = {
        {"a remote file", [this] { return m_remote->FileWrite("save.dat", "new", 3); },
         m_temp.path() / "store/remote/save.dat"},
        {"the cloud switch",
         [this] {
             m_remote->SetCloudEnabledForApp(true);
             return true;
         },
         m_temp.path() / "store/settings"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // FolderSyncProbe watches the folder of c.file; requiring the syncs counted after the new
        // file stood to equal all the syncs means no folder sync came before the rename.
        FolderSyncProbe probe(c.file);
        ASSERT_TRUE(c.write());
        EXPECT_EQ(probe.Syncs(), probe.AfterTheWrite());
    }
}

// A killed game's temporaries go when the store opens next: those of the store's own names last
// written before this program started, and links planted at such names. A write newer than the
// start, other names and what is no plain file stay, and nothing is opened (a FIFO would hang).
TEST_F(SteamStore, OpeningTheStoreRemovesTheTemporariesOfUnfinishedWrites)
{
    // Closed so the entries planted below are met by the sweep in the next Init.
    SteamAPI_Shutdown();
    const fs::path tmp = m_temp.path() / "store" / "tmp";
    // These four are dated an hour back, before this program started; of them, only the two whose
    // names have the form "write." plus six characters are the store's own, so "notes" and
    // "write.toolong1" stay.
    for (const char* name : {"write.a1B2c3", "write.Zz9Yy8", "notes", "write.toolong1"}) {
        write_host_file(tmp / name, "half");
        fs::last_write_time(tmp / name, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    // Fresh, so it counts as newer than the start and stays.
    write_host_file(tmp / "write.live00", "begun after the start");
    // A FIFO under a store name: the sweep must leave it without opening it.
    ASSERT_EQ(mkfifo((tmp / "write.fifo00").c_str(), 0600), 0);
    // A link is removed even though it is fresh and points at "notes", which itself stays.
    fs::create_symlink(tmp / "notes", tmp / "write.link00");
    ASSERT_TRUE(SteamAPI_Init());
    m_remote = SteamRemoteStorage();
    EXPECT_EQ(folder_names(tmp),
              (std::vector<std::string>{"notes", "write.fifo00", "write.live00", "write.toolong1"}));
    // The tmp folder itself survives the sweep, so the next write still works.
    ASSERT_TRUE(m_remote->FileWrite("save.dat", "whole", 5));
    EXPECT_EQ(Read("save.dat"), "whole");
}

// Another program's write to the store, held inside the sync of its temporary while the marker
// stands. Exit status 0 when the write was done and the store reads it back, 4 otherwise.
TEST(StoreHeldWriterHelper, DISABLED_Write)
{
    // Skips unless run as a child with these variables; the folder is the parent's store, so both
    // processes share one store.
    const char* folder = std::getenv("KRO_STORE_HELPER_FOLDER");
    if (!folder) GTEST_SKIP() << "run by the store's cross-process tests";
    const fs::path marker = std::getenv("KRO_STORE_HELPER_MARKER");
    seam_set_store_folder(folder);
    if (!SteamAPI_Init()) _exit(4);
    // Every file sync of this write blocks at the marker until the parent removes it, while the
    // write's temporary stands in tmp.
    seam_on_file_sync([&] { self_helper_hold_at(marker); });
    char back[8] = {};
    // Succeeds only if the write went through and reads back exactly three bytes; the eight zeroed
    // bytes of back end the string after them.
    bool done = SteamRemoteStorage()->FileWrite("kro_00.nacci", "new", 3) &&
                SteamRemoteStorage()->FileRead("kro_00.nacci", back, sizeof back) == 3;
    // _exit skips gtest's own reporting, so the exit status alone tells the parent what happened.
    _exit(done && std::string(back) == "new" ? 0 : 4);
}

// A store write slow to reach the disk is no leftover, however old its temporary looks: the store
// opened by another program meanwhile leaves it, and the write completes. Killed there, the writer
// leaves a temporary that the next opening removes, and the old file.
TEST_F(SteamStore, AWriteHeldInItsSyncOutlivesTheStoreOpenedElsewhere)
{
    const fs::path tmp = m_temp.path() / "store" / "tmp";
    TempFolder signals;
    const fs::path marker = signals.path() / "held";
    // The same steps run twice: once letting the held writer finish, and once killing it while it
    // is still held.
    for (bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed in its sync" : "let go");
        ASSERT_TRUE(m_remote->FileWrite("kro_00.nacci", "old", 3));
        pid_t writer = self_helper_start("StoreHeldWriterHelper.DISABLED_Write",
                                         {{"KRO_STORE_HELPER_FOLDER", m_temp.host("store")},
                                          {"KRO_STORE_HELPER_MARKER", marker.string()}});
        ASSERT_GT(writer, 0);
        // Goes on only once the writer is held inside its sync.
        ASSERT_TRUE(self_helper_reaches(writer, marker));
        const std::vector<std::string> temporaries = folder_names(tmp);
        ASSERT_EQ(temporaries.size(), 1u);
        // Ageing the single temporary by an hour makes it look like a leftover by its time alone,
        // so only the writer still being alive can keep it from the sweep.
        fs::last_write_time(tmp / temporaries[0], fs::file_time_type::clock::now() - std::chrono::hours(1));

        // Reopening here runs the sweep while the writer is still held.
        SteamAPI_Shutdown();
        ASSERT_TRUE(SteamAPI_Init());
        EXPECT_EQ(folder_names(tmp), temporaries) << "a live write's temporary was removed";
        // The kill comes before the marker goes, so a killed writer never gets past its sync;
        // removing the marker lets a live writer finish.
        if (killed) kill(writer, SIGKILL);
        fs::remove(marker);
        const int status = self_helper_wait(writer);
        // The writer has ended by now, so this reopening sweeps a killed writer's temporary, and
        // either way tmp ends empty. A killed writer's status is not checked, since it died by
        // signal.
        SteamAPI_Shutdown();
        ASSERT_TRUE(SteamAPI_Init());
        m_remote = SteamRemoteStorage();
        EXPECT_EQ(Read("kro_00.nacci"), killed ? "old" : "new");
        if (!killed) {
            EXPECT_EQ(status, 0);
        }
        EXPECT_TRUE(folder_names(tmp).empty());
    }
}

// The store's folder holds the player's files: one made earlier for everyone is narrowed to the
// player, and every file in it is the player's alone; what is no plain file is never read.
TEST_F(SteamStore, TheStoresFolderIsThePlayersAloneAndReadsOnlyPlainFiles)
{
    SteamAPI_Shutdown();
    const fs::path store = m_temp.path() / "store";
    // The folder is widened while the store is closed, so the next Init has something to narrow.
    fs::permissions(store, fs::perms(0755));
    ASSERT_TRUE(SteamAPI_Init());
    m_remote = SteamRemoteStorage();
    EXPECT_EQ(fs::status(store).permissions(), fs::perms(0700));
    ASSERT_TRUE(m_remote->FileWrite("kro_win.ini", "mine", 4));
    EXPECT_EQ(fs::status(store / "remote" / "kro_win.ini").permissions(), fs::perms(0600));

    // Each kind of entry in k_planted_kinds is planted at config.ini; both the read and the
    // existence check must refuse it, and must return within a minute, which an open blocking on a
    // FIFO would not.
    for (Planted kind : k_planted_kinds) {
        SCOPED_TRACE(planted_name(kind));
        const fs::path planted = store / "remote" / "config.ini";
        ASSERT_TRUE(plant(planted, kind));
        EXPECT_TRUE(finishes_within(
            [&] {
                char buffer[8];
                return m_remote->FileRead("config.ini", buffer, sizeof buffer) == 0 &&
                       !m_remote->FileExists("config.ini");
            },
            std::chrono::seconds(60)));
        // Removed before the next kind is planted at the same path.
        fs::remove(planted);
    }
}

TEST_F(SteamStore, ShiftJisNamesBecomeUtf8FileNames)
{
    // The trail byte of this character is '\', which must not count as a separator.
    const char name[] = "\x83\x5c.ini";
    ASSERT_TRUE(m_remote->FileWrite(name, "v", 1));
    // The host file carries the name converted to UTF-8, and FileExists finds it again by the
    // original Shift-JIS bytes.
    EXPECT_EQ(read_host_file(m_temp.path() / "store/remote" / "\xE3\x82\xBD.ini"), "v");
    EXPECT_TRUE(m_remote->FileExists(name));
}

TEST_F(SteamStore, RefusesBadNamesAndSizes)
{
    const std::string too_long(260, 'n');
    const std::string longest(255, 'n'); // the host's longest file name
    // Empty and dot names, either separator and 260 characters are all refused, and none of them
    // leaves a file behind.
    for (const char* name : {"", ".", "..", "a/b", "a\\b", "..\\up", too_long.c_str()}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(m_remote->FileWrite(name, "x", 1));
        EXPECT_FALSE(m_remote->FileExists(name));
    }
    EXPECT_FALSE(m_remote->FileWrite(nullptr, "x", 1));
    // 255 characters are accepted, so the limit is the host's and not a smaller one set by the
    // store.
    EXPECT_TRUE(m_remote->FileWrite(longest.c_str(), "x", 1));
    // Sizes are refused when negative, when the buffer is null for a positive length, or when one
    // past k_unMaxCloudFileChunkSize; none of these creates a.dat.
    EXPECT_FALSE(m_remote->FileWrite("a.dat", "x", -1));
    EXPECT_FALSE(m_remote->FileWrite("a.dat", nullptr, 1));
    EXPECT_FALSE(m_remote->FileWrite("a.dat", "x", k_unMaxCloudFileChunkSize + 1));
    EXPECT_FALSE(m_remote->FileExists("a.dat"));
    char buffer[1];
    // Reads of zero or negative length return 0, even of a file that exists.
    EXPECT_EQ(m_remote->FileRead(longest.c_str(), buffer, 0), 0);
    EXPECT_EQ(m_remote->FileRead(longest.c_str(), buffer, -5), 0);
}

TEST_F(SteamStore, CloudIsOffUntilSwitchedOnAndTheSwitchesPersist)
{
    // Both switches start off in a fresh store.
    EXPECT_FALSE(m_remote->IsCloudEnabledForAccount());
    EXPECT_FALSE(m_remote->IsCloudEnabledForApp());

    m_remote->SetCloudEnabledForApp(true);
    EXPECT_TRUE(m_remote->IsCloudEnabledForApp());
    EXPECT_FALSE(m_remote->IsCloudEnabledForAccount());
    // The account switch has no setter on the interface, only this seam, which works only while a
    // store is open.
    ASSERT_TRUE(seam_set_cloud_enabled_for_account(true));
    EXPECT_TRUE(m_remote->IsCloudEnabledForAccount());

    SteamAPI_Shutdown();
    EXPECT_FALSE(seam_set_cloud_enabled_for_account(false)); // no store open
    // After reopening, both switches read back as they were set, so both are kept on disk.
    ASSERT_TRUE(SteamAPI_Init());
    m_remote = SteamRemoteStorage();
    EXPECT_TRUE(m_remote->IsCloudEnabledForAccount());
    EXPECT_TRUE(m_remote->IsCloudEnabledForApp());

    // Switching the app off persists too, without touching the account switch.
    m_remote->SetCloudEnabledForApp(false);
    SteamAPI_Shutdown();
    ASSERT_TRUE(SteamAPI_Init());
    m_remote = SteamRemoteStorage();
    EXPECT_TRUE(m_remote->IsCloudEnabledForAccount());
    EXPECT_FALSE(m_remote->IsCloudEnabledForApp());
}

TEST_F(SteamStore, InjectedRemoteFailuresKeepTheFiles)
{
    ASSERT_TRUE(m_remote->FileWrite("kro_00.nacci", "old slot", 8));

    seam_set_store_writes_fail(true);
    // Failing writes keep the old content of kro_00.nacci, create no kro_01.nacci, and leave no
    // temporary in tmp.
    EXPECT_FALSE(m_remote->FileWrite("kro_00.nacci", "new", 3));
    EXPECT_FALSE(m_remote->FileWrite("kro_01.nacci", "new", 3));
    seam_set_store_writes_fail(false);
    EXPECT_EQ(Read("kro_00.nacci"), "old slot");
    EXPECT_FALSE(m_remote->FileExists("kro_01.nacci"));
    EXPECT_TRUE(folder_names(m_temp.path() / "store/tmp").empty());

    // A refused delete keeps the file.
    seam_set_remote_deletes_fail(true);
    EXPECT_FALSE(m_remote->FileDelete("kro_00.nacci"));
    EXPECT_TRUE(m_remote->FileExists("kro_00.nacci"));
    seam_set_remote_deletes_fail(false);

    // A short read: fewer bytes than the file has, though its size says more.
    seam_set_remote_read_limit(3);
    char buffer[9] = {};
    EXPECT_EQ(m_remote->GetFileSize("kro_00.nacci"), 8);
    // The limit cuts the read to 3 while the reported size stays 8; the tenth byte of the zeroed
    // buffer never being written lets EXPECT_STREQ see "old".
    EXPECT_EQ(m_remote->FileRead("kro_00.nacci", buffer, 8), 3);
    EXPECT_STREQ(buffer, "old");
    // A limit of 0 reads nothing at all.
    seam_set_remote_read_limit(0);
    EXPECT_EQ(m_remote->FileRead("kro_00.nacci", buffer, 8), 0);

    // Closing the store switches the seams off.
    seam_set_remote_deletes_fail(true);
    SteamAPI_Shutdown();
    ASSERT_TRUE(SteamAPI_Init());
    m_remote = SteamRemoteStorage();
    // The full content reads back and the delete works, so neither the read limit nor the failing
    // delete outlived the shutdown.
    EXPECT_EQ(Read("kro_00.nacci"), "old slot");
    EXPECT_TRUE(m_remote->FileDelete("kro_00.nacci"));
}

// Records what the dispatch hands over.
class RecordingHandler : public CCallbackBase {
public:
    // Sets the inherited m_iCallback, the id that the dispatch compares with each result's kind; a
    // handler of one id does not get results of another.
    explicit RecordingHandler(int callback_id) { m_iCallback = callback_id; }
    // Keeps the call handle, the failure flag and the first byte of the result, 0 when param is
    // null, then runs on_run if set, so a test can act from inside a delivery.
    void Run(void* param, bool io_failure, SteamAPICall_t call) override
    {
        const auto* bytes = static_cast<const std::uint8_t*>(param);
        runs.push_back({call, io_failure, bytes ? bytes[0] : std::uint8_t{0}});
        if (on_run) on_run();
    }

    struct RunRecord {
        SteamAPICall_t call;
        bool io_failure;
        std::uint8_t first_byte;
    };
    std::vector<RunRecord> runs;
    std::function<void()> on_run;
};

TEST_F(SteamStore, CallResultsReachTheirHandlerOnceThroughTheDispatch)
{
    const std::uint8_t result_a[] = {7, 0, 0, 0};
    const std::uint8_t result_b[] = {9};
    RecordingHandler lookups(1104);
    RecordingHandler uploads(1106);

    // Each finished result gets a handle of its own, never k_uAPICallInvalid; the bytes and
    // failure flag given here are what the handler receives.
    SteamAPICall_t first = store_finish_call(1104, result_a, false);
    SteamAPICall_t second = store_finish_call(1106, result_b, true);
    // unclaimed has no handler at the first dispatch, and wrong_kind's id 1105 differs from the
    // 1104 of lookups, so neither reaches lookups.
    SteamAPICall_t unclaimed = store_finish_call(1104, result_b, false);
    SteamAPICall_t wrong_kind = store_finish_call(1105, result_b, false);
    ASSERT_NE(first, k_uAPICallInvalid);
    ASSERT_NE(first, second);
    SteamAPI_RegisterCallResult(&lookups, first);
    SteamAPI_RegisterCallResult(&uploads, second);
    SteamAPI_RegisterCallResult(&lookups, wrong_kind); // a lookup handler takes no download result
    EXPECT_TRUE(lookups.runs.empty());                 // nothing is delivered outside the dispatch

    // One dispatch delivers both registered results, each to its own handler, with the bytes and
    // failure flags they were finished with.
    SteamAPI_RunCallbacks();
    ASSERT_EQ(lookups.runs.size(), 1u);
    EXPECT_EQ(lookups.runs[0].call, first);
    EXPECT_EQ(lookups.runs[0].first_byte, 7);
    EXPECT_FALSE(lookups.runs[0].io_failure);
    ASSERT_EQ(uploads.runs.size(), 1u);
    EXPECT_TRUE(uploads.runs[0].io_failure);

    // Registered after its result was dispatched: the result is gone.
    SteamAPI_RegisterCallResult(&lookups, unclaimed);
    SteamAPI_RunCallbacks();
    EXPECT_EQ(lookups.runs.size(), 1u);
    EXPECT_EQ(uploads.runs.size(), 1u);
}

TEST_F(SteamStore, UnregisteredAndLateResultsWaitOrVanish)
{
    const std::uint8_t result[] = {1};
    RecordingHandler handler(1105);
    // Registered and then unregistered before any dispatch, so handler stays empty through the
    // dispatches below.
    SteamAPICall_t dropped = store_finish_call(1105, result, false);
    SteamAPI_RegisterCallResult(&handler, dropped);
    SteamAPI_UnregisterCallResult(&handler, dropped);

    // A call issued from inside a handler is delivered by the next dispatch, not this one.
    RecordingHandler chained(1105);
    SteamAPICall_t first = store_finish_call(1105, result, false);
    SteamAPI_RegisterCallResult(&chained, first);
    // on_run clears itself first so that it issues and registers only one new call; that call
    // arrives in the next dispatch.
    chained.on_run = [&] {
        chained.on_run = nullptr;
        SteamAPI_RegisterCallResult(&chained, store_finish_call(1105, result, false));
    };
    SteamAPI_RunCallbacks();
    EXPECT_TRUE(handler.runs.empty());
    EXPECT_EQ(chained.runs.size(), 1u);
    SteamAPI_RunCallbacks();
    EXPECT_EQ(chained.runs.size(), 2u);

    // Shutting down drops what was not delivered; a closed store issues no calls.
    SteamAPI_RegisterCallResult(&handler, store_finish_call(1105, result, false));
    // The result registered just before this is dropped, so the dispatch after reopening gives
    // handler nothing.
    SteamAPI_Shutdown();
    EXPECT_EQ(store_finish_call(1105, result, false), k_uAPICallInvalid);
    SteamAPI_RunCallbacks();
    EXPECT_TRUE(handler.runs.empty());
}

} // namespace

// Works on the files directly: two empty files are made, ResetAllStats(false) deletes only the
// stats file, true also deletes the achievements file, and a reset with no files left still
// returns true.
TEST_F(SteamStore, ResetClearsStatsAndOnlyWhenAskedAchievements)
{
    ISteamUserStats* stats = SteamUserStats();
    ASSERT_NE(stats, nullptr);
    EXPECT_TRUE(stats->RequestCurrentStats());
    const std::string stats_file = m_temp.host("store/stats");
    const std::string achievements_file = m_temp.host("store/achievements");
    for (const std::string& file : {stats_file, achievements_file})
        std::fclose(std::fopen(file.c_str(), "w"));
    EXPECT_TRUE(stats->ResetAllStats(false));
    EXPECT_FALSE(std::filesystem::exists(stats_file));
    EXPECT_TRUE(std::filesystem::exists(achievements_file));
    EXPECT_TRUE(stats->ResetAllStats(true));
    EXPECT_FALSE(std::filesystem::exists(achievements_file));
    EXPECT_TRUE(stats->ResetAllStats(true)); // nothing left to clear is still a reset
}

namespace {

// Takes the stats callback as a game object would, keeping what each run brought.
class StatsListener : public CCallbackBase {
public:
    // Copies the UserStatsReceived_t out of param; a callback carries no failure and, answering no
    // call, the invalid call handle.
    void Run(void* param, bool io_failure, SteamAPICall_t call) override
    {
        received.push_back(*static_cast<const UserStatsReceived_t*>(param));
        EXPECT_FALSE(io_failure);
        EXPECT_EQ(call, k_uAPICallInvalid) << "a callback answers no call";
    }

    std::vector<UserStatsReceived_t> received;
};

} // namespace

TEST_F(SteamStore, CurrentStatsArriveByCallbackOnceAndOnlyThroughTheDispatch)
{
    ISteamUserStats* stats = SteamUserStats();
    ASSERT_NE(stats, nullptr);
    StatsListener listener;
    StatsListener second;
    StatsListener left;
    // Made with id 0; the registration as a callback sets its m_iCallback to the find-result id,
    // as the check below shows.
    RecordingHandler lookups(0);
    SteamAPI_RegisterCallback(&listener, UserStatsReceived_t::k_iCallback);
    SteamAPI_RegisterCallback(&second, UserStatsReceived_t::k_iCallback);
    SteamAPI_RegisterCallback(&left, UserStatsReceived_t::k_iCallback);
    // Unregistered again before anything is sent, so it must receive nothing.
    SteamAPI_UnregisterCallback(&left);
    SteamAPI_RegisterCallback(&lookups, LeaderboardFindResult_t::k_iCallback);
    EXPECT_EQ(lookups.m_iCallback, LeaderboardFindResult_t::k_iCallback);

    ASSERT_TRUE(stats->RequestCurrentStats());
    EXPECT_TRUE(listener.received.empty()) << "nothing is delivered outside the dispatch";
    SteamAPI_RunCallbacks();
    ASSERT_EQ(listener.received.size(), 1u);
    EXPECT_EQ(listener.received[0].m_nGameID, k_store_game_id);
    EXPECT_EQ(listener.received[0].m_eResult, k_EResultOK);
    EXPECT_NE(listener.received[0].m_steamIDUser.ConvertToUint64(), 0u);
    EXPECT_EQ(second.received.size(), 1u) << "every listener hears it";
    EXPECT_TRUE(left.received.empty());
    EXPECT_TRUE(lookups.runs.empty()) << "only listeners of its callback id";

    // A second dispatch delivers nothing new, so a callback is not repeated.
    SteamAPI_RunCallbacks();
    EXPECT_EQ(listener.received.size(), 1u) << "delivered once";

    // A closed store neither answers nor keeps its listeners.
    SteamAPI_Shutdown();
    EXPECT_FALSE(stats->RequestCurrentStats());
    ASSERT_TRUE(SteamAPI_Init());
    // The new session's request is delivered, yet listener hears nothing, so listeners registered
    // before Shutdown have to be registered again.
    ASSERT_TRUE(SteamUserStats()->RequestCurrentStats());
    SteamAPI_RunCallbacks();
    EXPECT_EQ(listener.received.size(), 1u);
}

namespace {

// Instance 0, so never the local user (instance 1).
constexpr std::uint64_t k_other_user = 0x0110000000000000ull;

// Adds the stats interface; tests that reopen the store must fetch m_stats again.
class SteamBoards : public SteamStore {
protected:
    void SetUp() override
    {
        SteamStore::SetUp();
        m_stats = SteamUserStats();
        ASSERT_NE(m_stats, nullptr);
    }

    // Requires exactly one delivery, no failure and a found board; since a missing board is made,
    // this also creates boards.
    SteamLeaderboard_t Find(const char* name)
    {
        Delivery<LeaderboardFindResult_t> found =
            deliver<LeaderboardFindResult_t>(m_stats->FindLeaderboard(name));
        EXPECT_EQ(found.runs, 1);
        EXPECT_FALSE(found.io_failure);
        EXPECT_EQ(found.record.m_bLeaderboardFound, 1);
        return found.record.m_hSteamLeaderboard;
    }
    // Uploads with keep-best and one zero detail, and returns the delivered record without
    // checking success, leaving that to the caller.
    LeaderboardScoreUploaded_t Upload(SteamLeaderboard_t board, std::int32_t score)
    {
        const std::int32_t detail = 0;
        return deliver<LeaderboardScoreUploaded_t>(
                   m_stats->UploadLeaderboardScore(board, k_ELeaderboardUploadScoreMethodKeepBest, score,
                                                   &detail, 1))
            .record;
    }
    // The ranks a download delivered, in order.
    std::vector<std::int32_t> Ranks(SteamLeaderboard_t board, ELeaderboardDataRequest request, int start,
                                    int end)
    {
        // Also checks that the download names the board it was asked for; each entry is then read
        // by index from the entries handle, and only its global rank is kept.
        auto downloaded = deliver<LeaderboardScoresDownloaded_t>(
            m_stats->DownloadLeaderboardEntries(board, request, start, end));
        EXPECT_EQ(downloaded.record.m_hSteamLeaderboard, board);
        std::vector<std::int32_t> ranks;
        for (int i = 0; i < downloaded.record.m_cEntryCount; ++i) {
            LeaderboardEntry_t entry{};
            EXPECT_TRUE(m_stats->GetDownloadedLeaderboardEntry(downloaded.record.m_hSteamLeaderboardEntries,
                                                               i, &entry, nullptr, 0));
            ranks.push_back(entry.m_nGlobalRank);
        }
        return ranks;
    }
    std::filesystem::path BoardsFolder() const { return m_temp.path() / "store/boards"; }

    ISteamUserStats* m_stats = nullptr;
};

TEST_F(SteamBoards, FindMakesEachBoardOnceAsAFileOfItsOwn)
{
    // The first Find makes the board and the second returns the same handle.
    SteamLeaderboard_t board = Find("Boss Rush - Hard");
    EXPECT_NE(board, 0u);
    EXPECT_EQ(Find("Boss Rush - Hard"), board);
    EXPECT_NE(Find("boss rush - hard"), board); // board names are exact
    const std::string longest(k_cchLeaderboardNameMax - 1, 'n');
    // Names with separators, dots, the two-byte name ending in a backslash, and the longest
    // allowed length each get a file of their own, so six distinct names make six files.
    for (const char* odd : {"a/b", "..", "\x83\x5c", longest.c_str()}) {
        SCOPED_TRACE(odd);
        EXPECT_NE(Find(odd), 0u);
    }
    EXPECT_EQ(folder_names(BoardsFolder()).size(), 6u);
    // No folder appears in the store beside boards, remote and tmp.
    EXPECT_EQ(folder_names(m_temp.path() / "store"), (std::vector<std::string>{"boards", "remote", "tmp"}));
    EXPECT_EQ(m_stats->GetLeaderboardEntryCount(board), 0);

    // A name that is empty or too long is a board the store cannot have.
    const std::string too_long(k_cchLeaderboardNameMax, 'n');
    for (const char* bad : {"", too_long.c_str()}) {
        auto found = deliver<LeaderboardFindResult_t>(m_stats->FindLeaderboard(bad));
        EXPECT_EQ(found.runs, 1);
        EXPECT_FALSE(found.io_failure);
        EXPECT_EQ(found.record.m_bLeaderboardFound, 0);
        EXPECT_EQ(found.record.m_hSteamLeaderboard, 0u);
    }

    // The board and its entries outlive the store's session.
    ASSERT_EQ(Upload(board, 5000).m_bSuccess, 1);
    SteamAPI_Shutdown();
    ASSERT_TRUE(SteamAPI_Init());
    m_stats = SteamUserStats();
    // The reopened store finds the same board again, holding the one entry of 5000.
    EXPECT_EQ(m_stats->GetLeaderboardEntryCount(Find("Boss Rush - Hard")), 1);
}

TEST_F(SteamBoards, UploadKeepsTheBestScoreInAscendingOrder)
{
    // Three other users score 1000, 2000 and 3000, and a lower score is the better one.
    for (std::int32_t score : {1000, 2000, 3000})
        ASSERT_TRUE(seam_put_leaderboard_entry("Story Mode - Normal", k_other_user + score, score, {}));
    SteamLeaderboard_t board = Find("Story Mode - Normal");
    struct Step {
        std::int32_t score;
        bool changed;
        std::int32_t rank;
        std::int32_t previous;
    };
    // 2500 enters third behind 1000 and 2000, with a previous rank of 0 for no entry; 2600 and
    // 2500 are not better, so nothing changes; 2000 ties the other user and ranks after them,
    // still third; 500 becomes first.
    const Step steps[] = {
        {2500, true, 3, 0},  // a first entry
        {2600, false, 3, 3}, // slower: kept
        {2500, false, 3, 3}, // as fast: kept
        {2000, true, 3, 3},  // ties rank after the earlier entry
        {500, true, 1, 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.score);
        LeaderboardScoreUploaded_t uploaded = Upload(board, step.score);
        EXPECT_EQ(uploaded.m_bSuccess, 1);
        EXPECT_EQ(uploaded.m_hSteamLeaderboard, board);
        EXPECT_EQ(uploaded.m_nScore, step.score);
        EXPECT_EQ(uploaded.m_bScoreChanged, step.changed);
        EXPECT_EQ(uploaded.m_nGlobalRankNew, step.rank);
        EXPECT_EQ(uploaded.m_nGlobalRankPrevious, step.previous);
    }
    // Three other users and the one own entry, because the user keeps a single entry.
    EXPECT_EQ(m_stats->GetLeaderboardEntryCount(board), 4);
}

TEST_F(SteamBoards, DownloadRangesFollowTheRequestKind)
{
    const char* name = "Time Attack - Hard - Gorgon";
    // Ten other users score 10 to 100; the user's 55 then ranks sixth.
    for (std::int32_t i = 1; i <= 10; ++i)
        ASSERT_TRUE(seam_put_leaderboard_entry(name, k_other_user + i, i * 10, {}));
    SteamLeaderboard_t board = Find(name);
    ASSERT_EQ(Upload(board, 55).m_nGlobalRankNew, 6);

    using RankList = std::vector<std::int32_t>;
    struct Case {
        ELeaderboardDataRequest request;
        int start;
        int end;
        RankList ranks;
    };
    // Global ranges are 1-based and inclusive, with a start of 0 read as 1, are cut at the 11
    // entries, and are empty when reversed. Around-user ranges are offsets from rank 6, and a
    // window running off either end keeps its width and is moved back inside the board. -8..1 is
    // ten wide, from -2 to 7, so it is moved to 1..10, and 3..7 is five wide, from 9 to 13, so it
    // is moved to 7..11. Friends gives only the user.
    const Case cases[] = {
        {k_ELeaderboardDataRequestGlobal, 1, 3, {1, 2, 3}},
        {k_ELeaderboardDataRequestGlobal, 0, 2, {1, 2}},
        {k_ELeaderboardDataRequestGlobal, 10, 20, {10, 11}},
        {k_ELeaderboardDataRequestGlobal, 5, 4, {}},
        {k_ELeaderboardDataRequestGlobalAroundUser, 0, 0, {6}},
        {k_ELeaderboardDataRequestGlobalAroundUser, -2, 2, {4, 5, 6, 7, 8}},
        {k_ELeaderboardDataRequestGlobalAroundUser, -8, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, // shifted down
        {k_ELeaderboardDataRequestGlobalAroundUser, 3, 7, {7, 8, 9, 10, 11}},                // shifted up
        {k_ELeaderboardDataRequestGlobalAroundUser, 1, 0, {}},
        {k_ELeaderboardDataRequestFriends, 1, 2, {6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.request << " " << c.start << ".." << c.end);
        EXPECT_EQ(Ranks(board, c.request, c.start, c.end), c.ranks);
    }

    // A user without an entry has nothing around them.
    SteamLeaderboard_t empty = Find("Time Attack - Hard - Wyrm");
    EXPECT_EQ(Ranks(empty, k_ELeaderboardDataRequestGlobalAroundUser, -2, 2), RankList{});
    EXPECT_EQ(Ranks(empty, k_ELeaderboardDataRequestFriends, 0, 0), RankList{});
}

TEST_F(SteamBoards, DownloadedEntriesHandOverUsersScoresAndDetails)
{
    const std::int32_t details[] = {7, 8, 9};
    ASSERT_TRUE(seam_put_leaderboard_entry("Boss Rush - Normal", k_other_user + 1, 4200, details));
    SteamLeaderboard_t board = Find("Boss Rush - Normal");
    auto downloaded = deliver<LeaderboardScoresDownloaded_t>(
        m_stats->DownloadLeaderboardEntries(board, k_ELeaderboardDataRequestGlobal, 1, 10));
    ASSERT_EQ(downloaded.record.m_cEntryCount, 1);
    const SteamLeaderboardEntries_t entries = downloaded.record.m_hSteamLeaderboardEntries;

    LeaderboardEntry_t entry{};
    std::int32_t out[3] = {-1, -1, -1};
    // Asking for two of the three details fills only two, so the third slot keeps its -1, while
    // m_cDetails still reports all three.
    ASSERT_TRUE(m_stats->GetDownloadedLeaderboardEntry(entries, 0, &entry, out, 2));
    EXPECT_EQ(entry.m_steamIDUser.ConvertToUint64(), k_other_user + 1);
    EXPECT_EQ(entry.m_nGlobalRank, 1);
    EXPECT_EQ(entry.m_nScore, 4200);
    EXPECT_EQ(entry.m_cDetails, 3);
    EXPECT_EQ(entry.m_hUGC, k_UGCHandleInvalid);
    EXPECT_EQ(std::vector<std::int32_t>(out, out + 3), (std::vector<std::int32_t>{7, 8, -1}));

    // Later changes to the board do not reach a download already made.
    ASSERT_TRUE(seam_put_leaderboard_entry("Boss Rush - Normal", k_other_user + 1, 100, {}));
    ASSERT_TRUE(m_stats->GetDownloadedLeaderboardEntry(entries, 0, &entry, nullptr, 0));
    EXPECT_EQ(entry.m_nScore, 4200);

    // An index past the end or below zero, a handle one past or zero, and a null entry all fail.
    EXPECT_FALSE(m_stats->GetDownloadedLeaderboardEntry(entries, 1, &entry, out, 3));
    EXPECT_FALSE(m_stats->GetDownloadedLeaderboardEntry(entries, -1, &entry, out, 3));
    EXPECT_FALSE(m_stats->GetDownloadedLeaderboardEntry(entries + 1, 0, &entry, out, 3));
    EXPECT_FALSE(m_stats->GetDownloadedLeaderboardEntry(0, 0, &entry, out, 3));
    EXPECT_FALSE(m_stats->GetDownloadedLeaderboardEntry(entries, 0, nullptr, out, 3));
}

TEST_F(SteamBoards, CallsThatCannotBeMadeGiveNoHandle)
{
    SteamLeaderboard_t board = Find("Story Mode - Hard");
    const std::int32_t details[k_cLeaderboardDetailsMax + 1] = {};
    const auto keep_best = k_ELeaderboardUploadScoreMethodKeepBest;
    // Each of these bad arguments gives no handle: a null name, an unknown or zero board, a detail
    // count below zero or above k_cLeaderboardDetailsMax, null details with a count, and a request
    // kind made from 3.
    EXPECT_EQ(m_stats->FindLeaderboard(nullptr), k_uAPICallInvalid);
    EXPECT_EQ(m_stats->UploadLeaderboardScore(board + 1, keep_best, 1, details, 1), k_uAPICallInvalid);
    EXPECT_EQ(m_stats->UploadLeaderboardScore(0, keep_best, 1, details, 1), k_uAPICallInvalid);
    EXPECT_EQ(m_stats->UploadLeaderboardScore(board, keep_best, 1, details, -1), k_uAPICallInvalid);
    EXPECT_EQ(m_stats->UploadLeaderboardScore(board, keep_best, 1, details, k_cLeaderboardDetailsMax + 1),
              k_uAPICallInvalid);
    EXPECT_EQ(m_stats->UploadLeaderboardScore(board, keep_best, 1, nullptr, 1), k_uAPICallInvalid);
    EXPECT_EQ(m_stats->DownloadLeaderboardEntries(board + 1, k_ELeaderboardDataRequestGlobal, 1, 2),
              k_uAPICallInvalid);
    EXPECT_EQ(m_stats->DownloadLeaderboardEntries(board, static_cast<ELeaderboardDataRequest>(3), 1, 2),
              k_uAPICallInvalid);
    EXPECT_EQ(m_stats->GetLeaderboardEntryCount(board + 1), 0);
    EXPECT_EQ(m_stats->GetLeaderboardEntryCount(board), 0); // none of the above reached the board
    EXPECT_EQ(Upload(board, 1).m_bSuccess, 1);              // the full detail count and none both go
    EXPECT_NE(m_stats->UploadLeaderboardScore(board, keep_best, 1, details, k_cLeaderboardDetailsMax),
              k_uAPICallInvalid);
    EXPECT_NE(m_stats->UploadLeaderboardScore(board, keep_best, 1, nullptr, 0), k_uAPICallInvalid);

    // Handles do not survive the store's session.
    SteamAPI_Shutdown();
    ASSERT_TRUE(SteamAPI_Init());
    m_stats = SteamUserStats();
    // The board handle from the closed session is unknown now, and the seam refuses an empty board
    // name.
    EXPECT_EQ(m_stats->UploadLeaderboardScore(board, keep_best, 1, details, 1), k_uAPICallInvalid);
    EXPECT_FALSE(seam_put_leaderboard_entry("", k_other_user, 1, {}));
}

TEST_F(SteamBoards, AnUnreadableBoardFailsItsCalls)
{
    const std::int32_t details[] = {1, 2};
    ASSERT_TRUE(seam_put_leaderboard_entry("Boss Rush - Hard", k_other_user, 900, details));
    ASSERT_EQ(folder_names(BoardsFolder()).size(), 1u);
    const std::filesystem::path file = BoardsFolder() / folder_names(BoardsFolder())[0];
    const std::string good = read_host_file(file);
    // The spoilt forms are: empty, only the four bytes "KRB1", the good bytes less their last, the
    // good bytes plus one, the good bytes with the first four replaced, a byte at index 4 set to
    // 3, and one byte set to one more than k_cLeaderboardDetailsMax.
    std::string bad_sort = good;
    bad_sort[4] = 3;
    std::string many_details = good;
    many_details[4 + 4 + 4 + 8 + 4] = k_cLeaderboardDetailsMax + 1;
    const std::string spoilt[] = {
        "",       "KRB1",      good.substr(0, good.size() - 1), good + "x", "XRB1" + good.substr(4),
        bad_sort, many_details};
    SteamLeaderboard_t board = Find("Boss Rush - Hard");
    // Each spoilt form is written over the board's file. Find, upload and download then all fail
    // with an io failure and the count reads 0, while the handle from before stays usable.
    for (const std::string& bytes : spoilt) {
        SCOPED_TRACE(bytes.size());
        write_host_file(file, bytes);
        auto found = deliver<LeaderboardFindResult_t>(m_stats->FindLeaderboard("Boss Rush - Hard"));
        EXPECT_TRUE(found.io_failure);
        EXPECT_EQ(found.record.m_bLeaderboardFound, 0);
        EXPECT_EQ(Upload(board, 100).m_bSuccess, 0);
        auto downloaded = deliver<LeaderboardScoresDownloaded_t>(
            m_stats->DownloadLeaderboardEntries(board, k_ELeaderboardDataRequestGlobal, 1, 10));
        EXPECT_TRUE(downloaded.io_failure);
        EXPECT_EQ(m_stats->GetLeaderboardEntryCount(board), 0);
        EXPECT_EQ(read_host_file(file), bytes); // a failed upload leaves the file alone
    }
    // Putting the good bytes back makes the same handle read the one entry again.
    write_host_file(file, good);
    EXPECT_EQ(m_stats->GetLeaderboardEntryCount(board), 1);
}

TEST_F(SteamBoards, FailingCallsOfEachKindChangeNothingAndReportAnIoFailure)
{
    const char* name = "Boss Rush - Normal";
    ASSERT_TRUE(seam_put_leaderboard_entry(name, k_other_user, 900, {}));
    SteamLeaderboard_t board = Find(name);
    ASSERT_EQ(Upload(board, 1200).m_bScoreChanged, 1);
    const std::string before = read_host_file(BoardsFolder() / folder_names(BoardsFolder())[0]);

    // Failing one kind of result at a time: a failed find makes no board and reports handle 0.
    seam_set_calls_fail(LeaderboardFindResult_t::k_iCallback, true);
    auto found = deliver<LeaderboardFindResult_t>(m_stats->FindLeaderboard("Story Mode - Hard"));
    EXPECT_EQ(found.runs, 1);
    EXPECT_TRUE(found.io_failure);
    EXPECT_EQ(found.record.m_bLeaderboardFound, 0);
    EXPECT_EQ(found.record.m_hSteamLeaderboard, 0u);
    EXPECT_EQ(folder_names(BoardsFolder()).size(), 1u) << "no board was made";
    seam_set_calls_fail(LeaderboardFindResult_t::k_iCallback, false);

    seam_set_calls_fail(LeaderboardScoreUploaded_t::k_iCallback, true);
    const std::int32_t detail = 0;
    auto uploaded = deliver<LeaderboardScoreUploaded_t>(
        m_stats->UploadLeaderboardScore(board, k_ELeaderboardUploadScoreMethodKeepBest, 100, &detail, 1));
    EXPECT_EQ(uploaded.runs, 1);
    EXPECT_TRUE(uploaded.io_failure);
    EXPECT_EQ(uploaded.record.m_bSuccess, 0);
    // A failed upload still names its board and leaves the file's bytes as they were.
    EXPECT_EQ(uploaded.record.m_hSteamLeaderboard, board);
    EXPECT_EQ(read_host_file(BoardsFolder() / folder_names(BoardsFolder())[0]), before);
    seam_set_calls_fail(LeaderboardScoreUploaded_t::k_iCallback, false);

    seam_set_calls_fail(LeaderboardScoresDownloaded_t::k_iCallback, true);
    auto downloaded = deliver<LeaderboardScoresDownloaded_t>(
        m_stats->DownloadLeaderboardEntries(board, k_ELeaderboardDataRequestGlobal, 1, 10));
    EXPECT_EQ(downloaded.runs, 1);
    EXPECT_TRUE(downloaded.io_failure);
    EXPECT_EQ(downloaded.record.m_hSteamLeaderboard, board);
    EXPECT_EQ(downloaded.record.m_cEntryCount, 0);
    // The download seam is still on here, yet a find succeeds, so the seam fails only its own
    // kind.
    EXPECT_NE(Find(name), 0u) << "another kind of call still goes";

    // Closing the store switches the seam off.
    SteamAPI_Shutdown();
    ASSERT_TRUE(SteamAPI_Init());
    m_stats = SteamUserStats();
    // After reopening, the download works: the other user's 900 ranks first and the user's 1200
    // second.
    EXPECT_EQ(Ranks(Find(name), k_ELeaderboardDataRequestGlobal, 1, 10), (std::vector<std::int32_t>{1, 2}));
}

TEST_F(SteamBoards, AFailingStoreWriteFailsTheUploadAndKeepsTheBoard)
{
    SteamLeaderboard_t board = Find("Story Mode - Easy");
    // Writes fail only from after this first upload.
    ASSERT_EQ(Upload(board, 9000).m_bSuccess, 1);
    seam_set_store_writes_fail(true);
    // 8000 is better, so it has to be written and fails; 9500 is worse, so nothing is written and
    // it succeeds without a change.
    LeaderboardScoreUploaded_t better = Upload(board, 8000);
    LeaderboardScoreUploaded_t worse = Upload(board, 9500);
    seam_set_store_writes_fail(false);
    EXPECT_EQ(better.m_bSuccess, 0);
    EXPECT_EQ(worse.m_bSuccess, 1) << "a time that is kept out writes nothing";
    EXPECT_EQ(worse.m_bScoreChanged, 0);
    auto downloaded = deliver<LeaderboardScoresDownloaded_t>(
        m_stats->DownloadLeaderboardEntries(board, k_ELeaderboardDataRequestGlobal, 1, 10));
    LeaderboardEntry_t entry{};
    ASSERT_TRUE(m_stats->GetDownloadedLeaderboardEntry(downloaded.record.m_hSteamLeaderboardEntries, 0,
                                                       &entry, nullptr, 0));
    // The board still holds 9000, and the failed write left no temporary behind.
    EXPECT_EQ(entry.m_nScore, 9000);
    EXPECT_TRUE(folder_names(m_temp.path() / "store/tmp").empty());
}

TEST_F(SteamBoards, HeldResultsPassTheirDispatchesByAndComeOnce)
{
    RecordingHandler first(LeaderboardFindResult_t::k_iCallback);
    RecordingHandler second(LeaderboardFindResult_t::k_iCallback);
    StatsListener listener;
    SteamAPI_RegisterCallback(&listener, UserStatsReceived_t::k_iCallback);

    // Holding two dispatches applies to both the find issued now and the stats callback; the find
    // issued after the hold is reset to 0 is delivered at the normal pace.
    seam_set_results_held(2);
    SteamAPICall_t held = m_stats->FindLeaderboard("Story Mode - Normal");
    ASSERT_TRUE(m_stats->RequestCurrentStats());
    seam_set_results_held(0);
    SteamAPICall_t prompt = m_stats->FindLeaderboard("Story Mode - Hard");
    SteamAPI_RegisterCallResult(&first, held);
    SteamAPI_RegisterCallResult(&second, prompt);

    SteamAPI_RunCallbacks();
    EXPECT_TRUE(first.runs.empty());
    EXPECT_TRUE(listener.received.empty());
    EXPECT_EQ(second.runs.size(), 1u) << "a later call at the normal pace goes first";
    SteamAPI_RunCallbacks();
    EXPECT_TRUE(first.runs.empty());
    EXPECT_TRUE(listener.received.empty());
    // The held results arrive on the third dispatch, after passing two, each exactly once.
    SteamAPI_RunCallbacks();
    ASSERT_EQ(first.runs.size(), 1u);
    EXPECT_EQ(first.runs[0].call, held);
    EXPECT_EQ(listener.received.size(), 1u);
    SteamAPI_RunCallbacks();
    EXPECT_EQ(first.runs.size(), 1u) << "delivered once";
    EXPECT_EQ(listener.received.size(), 1u);
    SteamAPI_UnregisterCallback(&listener);
}

TEST_F(SteamBoards, AScriptedRecordStandsInForTheNextResultOfItsKind)
{
    SteamLeaderboard_t board = Find("Boss Rush - Hard");
    // The next find-result record is replaced by one with handle 77 and found set.
    seam_script_next_result(LeaderboardFindResult_t{77, 1});
    // An upload in between uses its own record and still writes its entry, so the script waits for
    // a find.
    Delivery<LeaderboardScoreUploaded_t> upload = deliver<LeaderboardScoreUploaded_t>(
        m_stats->UploadLeaderboardScore(board, k_ELeaderboardUploadScoreMethodKeepBest, 40, nullptr, 0));
    EXPECT_EQ(upload.record.m_nScore, 40) << "another kind keeps its own record";
    EXPECT_EQ(m_stats->GetLeaderboardEntryCount(board), 1);

    auto scripted = deliver<LeaderboardFindResult_t>(m_stats->FindLeaderboard("Boss Rush - Hard"));
    EXPECT_EQ(scripted.record.m_hSteamLeaderboard, 77u);
    EXPECT_EQ(Find("Boss Rush - Hard"), board) << "only the next one";

    const std::uint8_t short_record[] = {9, 9, 9};
    // Three bytes do not match the size of a find record, so the next find is real.
    seam_script_result_bytes(LeaderboardFindResult_t::k_iCallback, short_record);
    EXPECT_EQ(Find("Boss Rush - Hard"), board) << "a record of another size cannot stand in";
}

TEST_F(SteamBoards, CallResultBindsOneCallAtATime)
{
    const LeaderboardFindResult_t first_record{1, 1};
    const LeaderboardFindResult_t second_record{2, 1};
    // Views a record as raw bytes, which is the form store_finish_call takes a result in.
    auto bytes = [](const LeaderboardFindResult_t& record) {
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(&record), sizeof record);
    };
    Delivery<LeaderboardFindResult_t> delivery;
    CCallResult<Delivery<LeaderboardFindResult_t>, LeaderboardFindResult_t> binding;
    // A binding takes its callback id from the result type and is inactive until Set.
    EXPECT_EQ(binding.m_iCallback, LeaderboardFindResult_t::k_iCallback);
    EXPECT_FALSE(binding.IsActive());

    SteamAPICall_t first = store_finish_call(1104, bytes(first_record), false);
    SteamAPICall_t second = store_finish_call(1104, bytes(second_record), false);
    binding.Set(first, &delivery, &Delivery<LeaderboardFindResult_t>::On);
    // Setting again replaces the first handle, so only the second record arrives and the first
    // reaches nobody.
    binding.Set(second, &delivery, &Delivery<LeaderboardFindResult_t>::On); // drops the first
    EXPECT_TRUE(binding.IsActive());
    SteamAPI_RunCallbacks();
    // A delivery leaves the binding inactive.
    EXPECT_FALSE(binding.IsActive());
    ASSERT_EQ(delivery.runs, 1);
    EXPECT_EQ(delivery.record.m_hSteamLeaderboard, 2u);

    // Setting the invalid handle leaves the binding inactive.
    binding.Set(k_uAPICallInvalid, &delivery, &Delivery<LeaderboardFindResult_t>::On);
    EXPECT_FALSE(binding.IsActive());

    // A binding that goes while its call waits takes nothing with it.
    {
        Delivery<LeaderboardFindResult_t> gone;
        CCallResult<Delivery<LeaderboardFindResult_t>, LeaderboardFindResult_t> short_lived;
        short_lived.Set(store_finish_call(1104, bytes(first_record), false), &gone,
                        &Delivery<LeaderboardFindResult_t>::On);
    }
    SteamAPI_RunCallbacks();
    // The short-lived binding's result found no receiver, so delivery still has one run.
    EXPECT_EQ(delivery.runs, 1);
}

// A name is the one kept with the user's entry on the boards read since the store opened, the
// latest read's winning; the store's own user has the host account's; anyone else is unknown. A
// name handed out stays readable while the store is open, and the store closed has no friends.
TEST_F(SteamBoards, FriendsNamesComeFromTheBoardsRead)
{
    // Two boards are written straight into the store, each with a name kept beside an entry, and
    // Ann's names differ between the boards.
    const std::uint64_t ann = store_other_user(1), bob = store_other_user(2);
    const fs::path store = m_temp.path() / "store";
    ASSERT_TRUE(
        store_write_board(store, {"Board A", false, {{ann, 100, {}, "Ann"}, {bob, 200, {}, "Bob#"}}}));
    ASSERT_TRUE(store_write_board(store, {"Board B", false, {{ann, 50, {}, "Annie"}}}));
    ISteamFriends* friends = SteamFriends();
    ASSERT_NE(friends, nullptr);
    EXPECT_STREQ(friends->GetFriendPersonaName(CSteamID(ann)), "[unknown]") << "no board read yet";

    const SteamLeaderboard_t board = Find("Board A");
    // This pointer is read again after Board B replaces the name, to show the earlier text still
    // holds.
    const char* first_name = friends->GetFriendPersonaName(CSteamID(ann));
    EXPECT_STREQ(first_name, "Ann");
    EXPECT_STREQ(friends->GetFriendPersonaName(CSteamID(bob)), "Bob#") << "kept as the board holds it";
    EXPECT_STREQ(friends->GetFriendPersonaName(CSteamID(store_other_user(3))), "[unknown]");
    Find("Board B");
    EXPECT_STREQ(friends->GetFriendPersonaName(CSteamID(ann)), "Annie");
    EXPECT_STREQ(first_name, "Ann") << "the earlier text stays valid";

    // Uploading 10 puts the user's own entry first, so the download of rank 1 alone is the user's.
    Upload(board, 10);
    auto downloaded = deliver<LeaderboardScoresDownloaded_t>(
        m_stats->DownloadLeaderboardEntries(board, k_ELeaderboardDataRequestGlobal, 1, 1));
    LeaderboardEntry_t own{};
    ASSERT_TRUE(m_stats->GetDownloadedLeaderboardEntry(downloaded.record.m_hSteamLeaderboardEntries, 0, &own,
                                                       nullptr, 0));
    char host[128];
    DWORD size = sizeof host;
    // The store's own user is named after the host account that GetUserNameA reports.
    ASSERT_TRUE(GetUserNameA(host, &size));
    EXPECT_STREQ(friends->GetFriendPersonaName(own.m_steamIDUser), host);

    // The overlay request is recorded with its dialog and user, and that record goes with the
    // shutdown, as does the friends interface.
    friends->ActivateGameOverlayToUser("steamid", CSteamID(bob));
    EXPECT_EQ(seam_overlay_calls(), (std::vector<StoreOverlayCall>{{"steamid", bob}}));
    SteamAPI_Shutdown();
    EXPECT_EQ(SteamFriends(), nullptr);
    EXPECT_TRUE(seam_overlay_calls().empty());
    // Reopened so the test ends with an open store, as it started.
    ASSERT_TRUE(SteamAPI_Init());
}

} // namespace
