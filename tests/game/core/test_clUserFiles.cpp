/*
 * Tests of how per-user files are read and how damaged or strange entries are kept aside under
 * timestamped names. The fixture gives each test its own folder, a clock fixed to one second so
 * every kept name gets the same suffix, and a log file whose notes the tests search. Reads are
 * checked against a size limit, then moving and copying aside, the numbered names used when a
 * second already has a kept entry, the reuse of an earlier entry whose contents match, and
 * clearing a path of anything that is not a file.
 */
#include "clAsideNames.h"
#include "clUserFiles.h"
#include "coreGameDiagnostics.h"
#include "osFiles.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A folder of its own, a fixed clock for the names and the log in a file.
class UserFilesTest : public ::testing::Test {
protected:
    vqtest::TempDir dir;
    // 2024-05-12 10:15:00 local time.
    std::time_t now = [] {
        // std::tm counts years from 1900 and months from 0; tm_isdst = -1 lets mktime choose
        // daylight saving itself, so the suffix matches local time in any season.
        std::tm t{};
        t.tm_year = 124, t.tm_mon = 4, t.tm_mday = 12, t.tm_hour = 10, t.tm_min = 15, t.tm_isdst = -1;
        return std::mktime(&t);
    }();
    void SetUp() override
    {
        // Every name kept aside during one test takes this same second, so the -2, -3 and -4
        // suffixes below can be predicted.
        SetKeepAsideClock([this] { return now; });
        SetLogFileForTesting(dir.File("log.txt"));
    }
    void TearDown() override
    {
        // Both hooks are reset so later tests get the default clock and no longer log into this
        // test's folder, which goes when the fixture goes.
        SetKeepAsideClock(nullptr);
        SetLogFileForTesting("");
    }
    // The whole log is read again on each call, so a search sees every note written up to that
    // point.
    std::string Log() { return vqtest::ReadFile(dir.File("log.txt")); }
    // symlink_status reports a link as a link rather than as its target, which the checks on what
    // was moved need.
    fs::file_type TypeOf(const std::string& name) { return fs::symlink_status(dir.File(name)).type(); }
};

TEST_F(UserFilesTest, OnlyARegularFileWithinTheLimitIsReadTheRestIsMovedAsideWhole)
{
    // The limit passed below is 100 bytes: exactly 100 is read and 101 is refused.
    vqtest::WriteFile(dir.File("small"), "abc");
    vqtest::WriteFile(dir.File("limit"), std::string(100, 'x'));
    vqtest::WriteFile(dir.File("large"), std::string(101, 'y'));
    fs::create_directory(dir.File("folder"));
    vqtest::WriteFile(dir.File("folder/inside"), "kept");
    ASSERT_EQ(0, ::mkfifo(dir.File("pipe").c_str(), 0644));
    const struct {
        const char* name;
        TUserFileState state;
        const char* bytes;
        const char* keptAs;
        fs::file_type kept;
    } cases[] = {
        {"missing", TUserFileState::Absent, "", "", fs::file_type::not_found},
        {"small", TUserFileState::Read, "abc", "", fs::file_type::regular},
        {"limit", TUserFileState::Read, nullptr, "", fs::file_type::regular},
        {"large", TUserFileState::Refused, "", "large.too-large-2024-05-12-101500", fs::file_type::regular},
        {"folder", TUserFileState::Refused, "", "folder.not-a-file-2024-05-12-101500", fs::file_type::directory},
        {"pipe", TUserFileState::Refused, "", "pipe.not-a-file-2024-05-12-101500", fs::file_type::fifo},
    };
    for (const auto& c : cases) {
        const TUserFile f = ReadUserFile(dir.File(c.name), 100);
        EXPECT_EQ(c.state, f.state) << c.name;
        if (c.bytes) {
            EXPECT_EQ(c.bytes, f.bytes) << c.name;
        }
        // A refused entry must be moved whole, leaving its name free, and logged with its path,
        // its problem and its new name.
        if (*c.keptAs) {
            EXPECT_EQ(dir.File(c.keptAs), f.keptAs) << c.name;
            EXPECT_EQ(c.kept, TypeOf(c.keptAs)) << c.name;
            EXPECT_EQ(fs::file_type::not_found, TypeOf(c.name)) << c.name << " is still in its place";
            EXPECT_NE(std::string::npos, Log().find(dir.File(c.name) + ": " + f.problem + "; not read, moved aside to " +
                                                    dir.File(c.keptAs)))
                << Log();
        } else {
            EXPECT_EQ("", f.keptAs) << c.name;
            EXPECT_EQ(c.kept, TypeOf(c.name)) << c.name;
        }
    }
    // The file at the limit stayed in place, so reading it again returns all 100 bytes.
    EXPECT_EQ(std::string(100, 'x'), ReadUserFile(dir.File("limit"), 100).bytes);
    EXPECT_EQ(std::string(101, 'y'), vqtest::ReadFile(dir.File("large.too-large-2024-05-12-101500")));
    // A folder is moved with everything inside it.
    EXPECT_EQ("kept", vqtest::ReadFile(dir.File("folder.not-a-file-2024-05-12-101500/inside")));
    EXPECT_NE(std::string::npos, Log().find("it is a named pipe, not a file"));
    EXPECT_NE(std::string::npos, Log().find("it is a folder, not a file"));
}

// Two failures in the same second: the second never replaces the first,
// whether moved or copied; the same bytes again are not kept twice.
TEST_F(UserFilesTest, KeptFilesNeverReplaceOneAnother)
{
    vqtest::WriteFile(dir.File("Savedgame.txt"), "first");
    EXPECT_EQ(dir.File("Savedgame.txt.failed-to-load-2024-05-12-101500"),
              KeepAside(dir.File("Savedgame.txt"), kAsideFailedToLoad));
    vqtest::WriteFile(dir.File("Savedgame.txt"), "second");
    // The first name for this second is taken, so the second failure gets -2 and the first is left
    // alone.
    EXPECT_EQ(dir.File("Savedgame.txt.failed-to-load-2024-05-12-101500-2"),
              KeepAside(dir.File("Savedgame.txt"), kAsideFailedToLoad));
    EXPECT_EQ("first", vqtest::ReadFile(dir.File("Savedgame.txt.failed-to-load-2024-05-12-101500")));
    EXPECT_EQ("second", vqtest::ReadFile(dir.File("Savedgame.txt.failed-to-load-2024-05-12-101500-2")));
    EXPECT_FALSE(fs::exists(dir.File("Savedgame.txt")));
    // The file was moved away, so there is nothing left to keep and the result is empty.
    EXPECT_EQ("", KeepAside(dir.File("Savedgame.txt"), kAsideFailedToLoad)) << "nothing to move";
    vqtest::WriteFile(dir.File("Savedgame.txt"), "first");
    // These bytes match the first kept copy, so its name comes back and the file is removed
    // without a -3 being made.
    EXPECT_EQ(dir.File("Savedgame.txt.failed-to-load-2024-05-12-101500"),
              KeepAside(dir.File("Savedgame.txt"), kAsideFailedToLoad))
        << "the same bytes again name the copy kept before";
    EXPECT_FALSE(fs::exists(dir.File("Savedgame.txt")));
    EXPECT_FALSE(fs::exists(dir.File("Savedgame.txt.failed-to-load-2024-05-12-101500-3")));

    vqtest::WriteFile(dir.File("Settings.txt"), "damaged");
    EXPECT_EQ(dir.File("Settings.txt.damaged-2024-05-12-101500"), KeepCopyAside(dir.File("Settings.txt"), kAsideDamaged));
    // The file is unchanged, so a second copy is not made and the same name is returned.
    EXPECT_EQ(dir.File("Settings.txt.damaged-2024-05-12-101500"), KeepCopyAside(dir.File("Settings.txt"), kAsideDamaged));
    EXPECT_FALSE(fs::exists(dir.File("Settings.txt.damaged-2024-05-12-101500-2")));
    // Replaced as the program replaces it: the copy kept is a link to the old file.
    vqtest::WriteFile(dir.File("new"), "damaged again");
    // rename swaps the directory entry for a new file, so the copy made earlier keeps the old
    // bytes.
    ASSERT_EQ(0, ::rename(dir.File("new").c_str(), dir.File("Settings.txt").c_str()));
    EXPECT_EQ(dir.File("Settings.txt.damaged-2024-05-12-101500-2"),
              KeepCopyAside(dir.File("Settings.txt"), kAsideDamaged));
    EXPECT_EQ("damaged again", vqtest::ReadFile(dir.File("Settings.txt")));
    // The copies stay as they were when the file is then replaced.
    vqtest::WriteFile(dir.File("new"), "whole");
    ASSERT_EQ(0, ::rename(dir.File("new").c_str(), dir.File("Settings.txt").c_str()));
    EXPECT_EQ("damaged", vqtest::ReadFile(dir.File("Settings.txt.damaged-2024-05-12-101500")));
    EXPECT_EQ("damaged again", vqtest::ReadFile(dir.File("Settings.txt.damaged-2024-05-12-101500-2")));
}

// Where the file system has no links the copy is written. Earlier copies
// keep their names and bytes, and the file itself never moves: one too large
// to copy gets no copy and stays where it is.
TEST_F(UserFilesTest, CopiesWrittenWithoutLinksLeaveTheFileInPlace)
{
    // Every link attempt fails with EPERM for the rest of the test; the destructor clears the
    // fault even when an ASSERT returns early.
    struct LinkFault {
        LinkFault() { plat::os::SetLinkFault(EPERM); }
        ~LinkFault() { plat::os::SetLinkFault(0); }
    } noLinks;
    const std::string kept = "Settings.txt.damaged-2024-05-12-101500";
    vqtest::WriteFile(dir.File("Settings.txt"), "damaged");
    vqtest::WriteFile(dir.File(kept), "one");
    vqtest::WriteFile(dir.File(kept + "-2"), "two");
    vqtest::WriteFile(dir.File(kept + "-3"), "three");
    // The names up to -3 are taken and none of them holds "damaged", so the copy is written as -4.
    EXPECT_EQ(dir.File(kept + "-4"), KeepCopyAside(dir.File("Settings.txt"), kAsideDamaged));
    EXPECT_EQ("damaged", vqtest::ReadFile(dir.File(kept + "-4")));
    EXPECT_EQ("damaged", vqtest::ReadFile(dir.File("Settings.txt")));
    EXPECT_EQ("one", vqtest::ReadFile(dir.File(kept)));
    EXPECT_EQ("three", vqtest::ReadFile(dir.File(kept + "-3")));

    // Sparse: the size is what counts, and it is refused before any read.
    const std::string large = dir.File("Achievements.dat");
    vqtest::WriteFile(large, "");
    // resize_file makes a sparse file one byte over the limit without writing its bytes.
    fs::resize_file(large, uint64_t(kUserDataFileLimit) + 1);
    vqtest::WriteFile(large + ".damaged-2024-05-12-101500", "earlier");
    // Refused on size alone: no copy is made and the result is empty.
    EXPECT_EQ("", KeepCopyAside(large, kAsideDamaged));
    ASSERT_EQ(fs::file_type::regular, TypeOf("Achievements.dat"));
    EXPECT_EQ(uint64_t(kUserDataFileLimit) + 1, fs::file_size(large));
    EXPECT_EQ("earlier", vqtest::ReadFile(large + ".damaged-2024-05-12-101500"));
    size_t names = 0;
    for (const auto& entry : fs::directory_iterator(dir.File(""))) {
        (void)entry;
        ++names;
    }
    // The eight names are Settings.txt, its four kept copies, Achievements.dat, its earlier copy
    // and log.txt.
    EXPECT_EQ(8u, names) << "nothing moved aside or left half written";
    EXPECT_NE(std::string::npos, Log().find("Unable to keep a copy of " + large)) << Log();
}

// A file or a missing name is left as it is; only the pipe is moved aside, and all three clear the
// way.
TEST_F(UserFilesTest, WayIsClearedOnlyOfWhatIsNotAFile)
{
    vqtest::WriteFile(dir.File("file"), "mine");
    ASSERT_EQ(0, ::mkfifo(dir.File("pipe").c_str(), 0644));
    EXPECT_TRUE(ClearWayFor(dir.File("file")));
    EXPECT_TRUE(ClearWayFor(dir.File("missing")));
    EXPECT_TRUE(ClearWayFor(dir.File("pipe")));
    EXPECT_EQ("mine", vqtest::ReadFile(dir.File("file")));
    EXPECT_EQ(fs::file_type::not_found, TypeOf("pipe"));
    EXPECT_EQ(fs::file_type::fifo, TypeOf("pipe.not-a-file-2024-05-12-101500"));
    EXPECT_NE(std::string::npos, Log().find(dir.File("pipe") + ": a named pipe stood in the file's place"));
}

// What stands at a name again is taken for an entry kept before only when
// it keeps the same thing: the same bytes (to the last one, past the first
// block read), the same link, a pipe as a pipe. Anything else is kept anew
// beside the earlier one, which stays as it was.
TEST_F(UserFilesTest, OnlyWhatEqualsAnEntryKeptBeforeIsNotKeptAgain)
{
    // A block of 64 KiB puts the byte that differs at offset 65536, past the first block read.
    const std::string block(64 * 1024, 'x');
    struct Case {
        const char* name;
        std::string kept, now;  // "file:<bytes>", "link:<target>", "pipe", "folder"
        bool same;
    } cases[] = {
        {"same bytes", "file:damaged", "file:damaged", true},
        {"same size, last byte differs", "file:damaged", "file:damagee", false},
        {"one byte longer", "file:damaged", "file:damaged!", false},
        {"empty and empty", "file:", "file:", true},
        {"differs past the first block", "file:" + block + "a", "file:" + block + "b", false},
        {"same past the first block", "file:" + block + "a", "file:" + block + "a", true},
        {"same link", "link:/etc/passwd", "link:/etc/passwd", true},
        {"another link", "link:/etc/passwd", "link:/etc/group", false},
        {"a link and a file of its text", "file:/etc/passwd", "link:/etc/passwd", false},
        {"pipe and pipe", "pipe", "pipe", true},
        {"folder and folder", "folder", "folder", false},
    };
    auto make = [](const std::string& path, const std::string& what) {
        if (what.rfind("file:", 0) == 0) vqtest::WriteFile(path, what.substr(5));
        else if (what.rfind("link:", 0) == 0) ASSERT_EQ(0, ::symlink(what.substr(5).c_str(), path.c_str()));
        else ASSERT_TRUE(vqtest::MakeStrangeFile(path, what));
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh name for each case keeps the entries kept by earlier cases out of the way.
        const std::string path = dir.File("entry" + std::to_string(++n));
        // The earlier entry sits at the first name MoveAside would choose, so it looks like one
        // kept before.
        const std::string earlier = path + ".not-a-file-2024-05-12-101500";
        make(earlier, c.kept);
        make(path, c.now);
        const TAside aside = MoveAside(path, kAsideNotAFile);
        // Whatever the outcome, the name itself is cleared.
        EXPECT_EQ(fs::file_type::not_found, fs::symlink_status(path).type());
        if (c.same) {
            // A match reuses the earlier name and makes no -2; folders never count as the same, so
            // a second folder is kept anew.
            EXPECT_EQ(TAsideResult::AlreadyKept, aside.result);
            EXPECT_EQ(earlier, aside.keptAs);
            EXPECT_FALSE(fs::exists(fs::symlink_status(earlier + "-2")));
        } else {
            EXPECT_EQ(TAsideResult::Kept, aside.result);
            EXPECT_EQ(earlier + "-2", aside.keptAs);
        }
        // The earlier entry's bytes must survive either outcome.
        if (c.kept.rfind("file:", 0) == 0) {
            EXPECT_EQ(c.kept.substr(5), vqtest::ReadFile(earlier));
        }
        // A new file that differs keeps its own bytes under the -2 name.
        if (!c.same && c.now.rfind("file:", 0) == 0) {
            EXPECT_EQ(c.now.substr(5), vqtest::ReadFile(earlier + "-2"));
        }
    }
}

}  // namespace
