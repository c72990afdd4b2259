/*
 * Tests the os layer's file and clock helpers against a real scratch folder built with POSIX
 * calls: path case correction, creating, committing and cleaning up temporary files, file kind
 * detection and non-blocking opens, no-replace rename and link, and the injectable clock. Each
 * helper's answer is checked against what the filesystem then holds. The folder sync observer and
 * the clock source are reset with nullptr within the test that installs them.
 */
#include "osClock.h"
#include "osFiles.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

namespace {

// Only path components that exist on disk get their case corrected, backslashes become forward
// slashes, and components that do not exist keep the spelling they were given.
TEST(NativePathTest, CorrectsCaseOfExistingComponentsOnly)
{
    vqtest::TempDir dir;
    ::mkdir((dir.Path() + "Cardsets").c_str(), 0755);
    vqtest::WriteFile(dir.Path() + "Cardsets/Basic.cards", "x");
    EXPECT_EQ(plat::os::NativePath(dir.Path() + "cardsets\\BASIC.cards"), dir.Path() + "Cardsets/Basic.cards");
    // The folder's case is fixed even though the file under it does not exist, so the lookup works
    // component by component.
    EXPECT_EQ(plat::os::NativePath(dir.Path() + "CARDSETS\\New.cards"), dir.Path() + "Cardsets/New.cards");
    EXPECT_EQ(plat::os::NativePath(dir.Path() + "none\\New.cards"), dir.Path() + "none/New.cards");
    EXPECT_EQ(plat::os::NativePath("a\\b"), "a/b");
}

// A folder where writes died half-way: their temporary files go, and nothing
// else does, not even files that only look alike.
TEST(TemporaryFilesTest, OnlyStaleFilesOfOurOwnNamingAreRemoved)
{
    vqtest::TempDir dir;
    // Writes a one-byte file and, when old is true, backdates both its access and modification
    // times by an hour so the cleanup sees it as stale.
    auto file = [&](const std::string& name, bool old) {
        vqtest::WriteFile(dir.File(name), "x");
        if (old) {
            struct timeval times[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
            ::utimes(dir.File(name).c_str(), times);
        }
    };
    std::string made;
    ASSERT_TRUE(plat::os::CreateTempBeside(dir.File("Savedgame.txt"), made).Valid());
    // The helper's own temporary file is backdated as well, so it must be among the files removed.
    struct timeval times[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ::utimes(made.c_str(), times);
    const std::string removed[] = {"Settings.txt.tmp.Ab3xYz", "Tables.ice.tmp.000000"};
    for (const auto& n : removed) file(n, true);
    // Each name here differs from the removed pattern: no .tmp. tail, a five or seven character
    // tail, an empty base, a dash, upper-case TMP, or text after the tail. Settings.txt.tmp.Fresh1
    // has the right shape but is left new.
    const std::string kept[] = {
        "Settings.txt",         "Settings.txt.tmp.Fresh1",  // may still be written
        "notes.tmp",            "x.tmp.abcde",     "x.tmp.abcdefg", ".tmp.abcdef",
        "x.tmp.ab-def",         "x.TMP.abcdef",    "x.tmp.abcdef.txt",
    };
    for (const auto& n : kept) file(n, n != "Settings.txt.tmp.Fresh1");
    ::mkdir(dir.File("Folder.tmp.abcdef").c_str(), 0755);
    ::symlink(dir.File("Settings.txt").c_str(), dir.File("Link.tmp.abcdef").c_str());

    // The name CreateTempBeside generates, taken as its last path component only, must itself be
    // recognised as temporary.
    EXPECT_TRUE(plat::os::IsTemporaryFileName(made.substr(made.rfind('/') + 1)));
    // Three removals: the backdated generated file plus the two stale names. The folder and the
    // symlink with matching names are skipped.
    EXPECT_EQ(plat::os::RemoveStaleTemporaryFiles(dir.Path()), 3);
    EXPECT_FALSE(std::filesystem::exists(made));
    for (const auto& n : removed) EXPECT_FALSE(std::filesystem::exists(dir.File(n))) << n;
    for (const auto& n : kept) EXPECT_TRUE(std::filesystem::exists(dir.File(n))) << n;
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("Folder.tmp.abcdef")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("Link.tmp.abcdef")));
    // A folder that does not exist yields zero removals rather than an error.
    EXPECT_EQ(plat::os::RemoveStaleTemporaryFiles(dir.File("missing")), 0);
}

// The new name is made durable: the folder is synced after the rename.
TEST(TemporaryFilesTest, CommittingSyncsTheFolderAfterTheRename)
{
    vqtest::TempDir dir;
    std::string target = dir.File("Settings.txt"), temp;
    vqtest::WriteFile(target, "old");
    plat::os::FileHandle h = plat::os::CreateTempBeside(target, temp);
    ASSERT_TRUE(h.Valid());
    ASSERT_EQ(h.Write("new", 3), 3);
    (void)h.Close();  // the write was checked; the close only ends the handle before the rename
    std::vector<std::string> synced;
    // At each folder sync the observer records whether the target already holds the new content,
    // so a sync made before the rename would show up as before.
    plat::os::SetFolderSyncObserver([&](const std::string& folder) {
        synced.push_back(folder + (vqtest::ReadFile(target) == "new" ? " after" : " before"));
    });
    EXPECT_TRUE(plat::os::CommitTempFile(temp, target));
    // The first commit renamed the temporary file away, so committing it again fails.
    EXPECT_FALSE(plat::os::CommitTempFile(temp, target)) << "the temporary file is gone";
    // Unhooked before the checks, so the lambda holding references to this test's locals is never
    // called later.
    plat::os::SetFolderSyncObserver(nullptr);
    EXPECT_EQ(synced, std::vector<std::string>{dir.Path() + " after"});
    EXPECT_EQ(vqtest::ReadFile(target), "new");
}

// What stands where a file is expected: a folder, a named pipe or a device
// is named as such and never opened, and opening a pipe does not wait for a
// writer (it would stall the program until one came).
TEST(FileKindTest, OnlyRegularFilesOpenAndAPipeNeverBlocks)
{
    vqtest::TempDir dir;
    vqtest::WriteFile(dir.File("file"), "x");
    ::mkdir(dir.File("folder").c_str(), 0755);
    ASSERT_EQ(0, ::mkfifo(dir.File("pipe").c_str(), 0644));
    ::symlink(dir.File("file").c_str(), dir.File("link").c_str());
    const struct {
        std::string path;
        plat::os::FileKind kind;
        const char* text;
    } cases[] = {
        {dir.File("file"), plat::os::FileKind::Regular, "a file"},
        {dir.File("link"), plat::os::FileKind::Regular, "a file"},
        {dir.File("folder"), plat::os::FileKind::Folder, "a folder"},
        {dir.File("pipe"), plat::os::FileKind::Pipe, "a named pipe"},
        {"/dev/null", plat::os::FileKind::Device, "a device"},
        {dir.File("missing"), plat::os::FileKind::None, "nothing"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.kind, plat::os::Facts(c.path).kind) << c.path;
        EXPECT_STREQ(c.text, plat::os::FileKindText(plat::os::Facts(c.path).kind)) << c.path;
        // Each open runs on a worker thread, so an open that blocks shows up as a timeout instead
        // of hanging the test.
        for (auto mode : {plat::os::OpenMode::Read, plat::os::OpenMode::Write}) {
            auto opened = std::async(std::launch::async, [&] { return plat::os::OpenFile(c.path, mode).Valid(); });
            if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
                ADD_FAILURE() << c.path << " blocked the open";
                // Let the open waiting for the pipe's other end finish.
                int other = ::open(c.path.c_str(), (mode == plat::os::OpenMode::Read ? O_WRONLY : O_RDONLY) | O_NONBLOCK);
                opened.wait();
                if (other >= 0) ::close(other);
                continue;
            }
            // Only regular files, the symlink to one included, give a valid handle.
            EXPECT_EQ(c.kind == plat::os::FileKind::Regular, opened.get()) << c.path;
        }
    }
}

// A new name is taken only when free: what has it already stays as it is.
TEST(NewNameTest, RenameAndLinkNeverReplaceWhatHasTheName)
{
    vqtest::TempDir dir;
    vqtest::WriteFile(dir.File("a"), "first");
    vqtest::WriteFile(dir.File("b"), "second");
    EXPECT_EQ(plat::os::NewNameResult::Taken, plat::os::RenameNoReplace(dir.File("a"), dir.File("b")));
    EXPECT_EQ(plat::os::NewNameResult::Taken, plat::os::LinkNoReplace(dir.File("a"), dir.File("b")));
    EXPECT_EQ("first", vqtest::ReadFile(dir.File("a")));
    EXPECT_EQ("second", vqtest::ReadFile(dir.File("b")));
    // Linking to a free name adds a second name for the same contents, and the original keeps its
    // name.
    EXPECT_EQ(plat::os::NewNameResult::Done, plat::os::LinkNoReplace(dir.File("a"), dir.File("c")));
    EXPECT_EQ("first", vqtest::ReadFile(dir.File("a")));
    EXPECT_EQ("first", vqtest::ReadFile(dir.File("c")));
    ::mkfifo(dir.File("pipe").c_str(), 0644);
    EXPECT_EQ(plat::os::NewNameResult::Done, plat::os::RenameNoReplace(dir.File("pipe"), dir.File("pipe.aside")));
    EXPECT_EQ(plat::os::FileKind::Pipe, plat::os::Facts(dir.File("pipe.aside")).kind);
    EXPECT_FALSE(plat::os::Facts(dir.File("pipe")).exists);
    // A missing source gives Failed, which is distinct from Taken.
    EXPECT_EQ(plat::os::NewNameResult::Failed, plat::os::RenameNoReplace(dir.File("gone"), dir.File("d")));
}

// A new file never takes the place of a folder, a pipe or a device.
TEST(TemporaryFilesTest, CommittingNeverReplacesWhatIsNotAFile)
{
    vqtest::TempDir dir;
    ::mkfifo(dir.File("pipe").c_str(), 0644);
    ::mkdir(dir.File("folder").c_str(), 0755);
    for (const std::string& target : {dir.File("pipe"), dir.File("folder")}) {
        std::string temp;
        plat::os::FileHandle h = plat::os::CreateTempBeside(target, temp);
        ASSERT_TRUE(h.Valid());
        (void)h.Close();
        EXPECT_FALSE(plat::os::CommitTempFile(temp, target)) << target;
        EXPECT_NE(plat::os::FileKind::Regular, plat::os::Facts(target).kind) << target;
        // The refused commit leaves the temporary file in place, so removing it succeeds.
        EXPECT_TRUE(plat::os::RemoveFile(temp));
    }
}

TEST(ClockTest, InjectedSourceDrivesBothCounters)
{
    // The source gives nanoseconds: (0xFFFFFFFF + 5) * 1000000 ns is 2^32 + 4 ms, which truncated
    // to 32 bits reads 4, while the nanosecond counter returns the value unchanged.
    uint64_t now = (uint64_t(0xFFFFFFFF) + 5) * 1000000ull;
    plat::os::SetClockSource([&] { return now; });
    EXPECT_EQ(plat::os::TickMilliseconds(), 4u);  // truncated to 32 bits
    EXPECT_EQ(plat::os::MonotonicNanoseconds(), now);
    plat::os::SetClockSource(nullptr);
    EXPECT_NE(plat::os::MonotonicNanoseconds(), now);
}

}  // namespace
