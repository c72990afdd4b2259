#include "coreGameDiagnostics.h"
#include "osDesktop.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Captured {
    std::vector<plat::os::MessageBoxRequest> boxes;
};

TEST(CoreGameTest, AdminBacklogIsReplayedToTheConsole)
{
    SetAdminConsole(nullptr);
    AdminLog("one");
    AdminLog("two");
    AdminLog("three");
    std::vector<std::string> got;
    SetAdminConsole([&](const std::string& t) { got.push_back(t); });
    AdminLog("four");
    EXPECT_EQ(got, (std::vector<std::string>{"Clearing 3 messages.", "one", "two", "three", "four"}));
    SetAdminConsole(nullptr);
}

TEST(CoreGameTest, DetachingDropsTheBacklog)
{
    SetAdminConsole(nullptr);
    AdminLog("lost");
    SetAdminConsole(nullptr);
    std::vector<std::string> got;
    SetAdminConsole([&](const std::string& t) { got.push_back(t); });
    EXPECT_EQ(got, std::vector<std::string>{"Clearing 0 messages."});
    SetAdminConsole(nullptr);
}

TEST(CoreGameTest, WarningShowsItsBoxAndLogs)
{
    vqtest::TempDir dir;
    SetLogFileForTesting(dir.File("log.txt"));
    Captured cap;
    plat::os::SetMessageBoxHandler([&](const plat::os::MessageBoxRequest& r) {
        cap.boxes.push_back(r);
        return plat::os::BoxAnswer::Ok;
    });
    ShowWarning("Disk full");
    AdminLog("hello");
    plat::os::SetMessageBoxHandler(nullptr);
    SetLogFileForTesting("");
    SetAdminConsole(nullptr);
    ASSERT_EQ(cap.boxes.size(), 1u);
    EXPECT_EQ(cap.boxes[0].caption, "Vantorel Qar - Warning");
    EXPECT_EQ(cap.boxes[0].text, "Disk full");
    EXPECT_EQ(cap.boxes[0].icon, plat::os::BoxIcon::Warning);
    EXPECT_EQ(vqtest::ReadFile(dir.File("log.txt")), "WARNING: Disk full\r\nADMIN: hello\r\n");
}

TEST(CoreGameTest, LogStartsANewFilePastItsLimitAndKeepsOnePrevious)
{
    vqtest::TempDir dir;
    std::string log = dir.File("log.txt"), previous = dir.File("log.1.txt");
    EXPECT_EQ(PreviousLogFile(log), previous);
    SetLogFileForTesting(log);
    auto size = [](const std::string& f) { return int64_t(vqtest::ReadFile(f).size()); };
    const std::string block(64 * 1024 - 2, 'a');  // 64 KiB with the line end
    for (int i = 0; i < 16; ++i) WriteLog(block);
    EXPECT_EQ(size(log), kLogFileLimit) << "a full file is not yet moved aside";
    EXPECT_FALSE(std::filesystem::exists(previous));
    WriteLog("first of the new file");
    EXPECT_EQ(vqtest::ReadFile(log), "first of the new file\r\n");
    EXPECT_EQ(size(previous), kLogFileLimit);
    // Megabytes more: still two files, each within the limit, the newest
    // lines in the current one and the full file before it kept.
    for (int i = 0; i < 40; ++i) WriteLog(std::string(64 * 1024 - 2, char('b' + i % 20)));
    WriteLog("last");
    SetLogFileForTesting("");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"log.1.txt", "log.txt"}));
    EXPECT_LE(size(log), kLogFileLimit);
    EXPECT_EQ(size(previous), kLogFileLimit);
    std::string current = vqtest::ReadFile(log);
    EXPECT_EQ(current.substr(current.size() - 6), "last\r\n");
}

// WriteLog on a thread of its own, waited for a while: false when it did not
// come back (it waits on a pipe), after a reader of the pipe let it go.
bool WritesWithoutWaiting(const std::string& log, const std::string& line)
{
    auto written = std::async(std::launch::async, [&] { return WriteLog(line); });
    if (written.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return true;
    const int reader = ::open(log.c_str(), O_RDONLY | O_NONBLOCK);
    written.wait();
    if (reader >= 0) ::close(reader);
    return false;
}

// Anything but a file where the log goes is moved aside as the other
// per-user files are, and the log goes on in a new file, opened once: a link
// is not followed (its target, there or not, stays as it was), a pipe is
// never waited for nor written to, whether or not something reads it.
TEST(CoreGameTest, SomethingNotAFileAtTheLogIsMovedAsideAndTheLogGoesOnInANewFile)
{
    struct Case {
        const char* name;
        const char* kind;  // what the note names
    } cases[] = {
        {"link", "a symbolic link to "},
        {"dangling link", "a symbolic link to "},
        {"folder", "a folder"},
        {"pipe", "a named pipe"},
        {"pipe with a reader", "a named pipe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vqtest::TempDir dir;
        const std::string log = dir.File("log.txt"), target = dir.File("outside"), gone = dir.File("nowhere");
        vqtest::WriteFile(target, "root:x:0:0\n");
        const std::string name = c.name;
        int reader = -1;
        bool made = false;
        if (name == "link") made = ::symlink(target.c_str(), log.c_str()) == 0;
        if (name == "dangling link") made = ::symlink(gone.c_str(), log.c_str()) == 0;
        if (name == "folder") made = vqtest::MakeStrangeFile(log, "folder");
        if (name.rfind("pipe", 0) == 0) made = vqtest::MakeStrangeFile(log, "pipe");
        ASSERT_TRUE(made);
        if (name == "pipe with a reader") reader = ::open(log.c_str(), O_RDONLY | O_NONBLOCK);
        SetLogFileForTesting(log);
        EXPECT_TRUE(WritesWithoutWaiting(log, "a line"));
        EXPECT_TRUE(WritesWithoutWaiting(log, "the next line"));
        SetLogFileForTesting("");
        if (reader >= 0) {
            char byte;
            EXPECT_GT(1, ::read(reader, &byte, 1)) << "a line went into the pipe";
            ::close(reader);
        }
        EXPECT_EQ("root:x:0:0\n", vqtest::ReadFile(target));
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(gone)));
        ASSERT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(log)));
        const std::string kept = vqtest::KeptBeside(log);
        ASSERT_NE("", kept);
        EXPECT_NE(std::string::npos, kept.find("log.txt.not-a-file-"));
        const std::string text = vqtest::ReadFile(log);
        EXPECT_EQ(0u, text.find(log + ": " + c.kind)) << text;
        EXPECT_NE(std::string::npos, text.find("moved aside to " + kept)) << text;
        EXPECT_EQ(text.size() - std::string("a line\r\nthe next line\r\n").size(), text.find("a line\r\nthe next line\r\n"))
            << text;
    }
}

// A pipe put in the log's place again and again is kept aside once: the
// same damage at every start leaves one copy, not one a start.
TEST(CoreGameTest, APipeAtTheLogAgainIsNotKeptTwice)
{
    vqtest::TempDir dir;
    const std::string log = dir.File("log.txt");
    SetLogFileForTesting(log);
    for (int start = 0; start < 5; ++start) {
        std::filesystem::remove(log);
        ASSERT_TRUE(vqtest::MakeStrangeFile(log, "pipe"));
        EXPECT_TRUE(WritesWithoutWaiting(log, "start " + std::to_string(start)));
    }
    SetLogFileForTesting("");
    int pipes = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        pipes += std::filesystem::is_fifo(e.symlink_status()) ? 1 : 0;
    EXPECT_EQ(1, pipes);
    EXPECT_NE(std::string::npos, vqtest::ReadFile(log).find("the same as " + vqtest::KeptBeside(log) + " kept before; removed"));
}

// A folder in the previous log's place does not stop the rotation: it is
// moved aside, the full log becomes the previous one and the log stays
// within its limit.
TEST(CoreGameTest, AFolderInThePreviousLogsPlaceDoesNotStopTheRotation)
{
    vqtest::TempDir dir;
    const std::string log = dir.File("log.txt"), previous = dir.File("log.1.txt");
    ASSERT_TRUE(vqtest::MakeStrangeFile(previous, "folder"));
    SetLogFileForTesting(log);
    const std::string block(64 * 1024 - 2, 'a');
    for (int i = 0; i < 16; ++i) WriteLog(block);
    WriteLog("first of the new file");
    SetLogFileForTesting("");
    EXPECT_EQ(kLogFileLimit, int64_t(vqtest::ReadFile(previous).size()));
    const std::string kept = vqtest::KeptBeside(previous);
    ASSERT_NE("", kept);
    EXPECT_EQ("mine", vqtest::ReadFile(kept + "/inside"));
    const std::string text = vqtest::ReadFile(log);
    EXPECT_LT(int64_t(text.size()), 1024);
    EXPECT_NE(std::string::npos, text.find(previous + ": a folder stood in the log's place; moved aside to " + kept)) << text;
    EXPECT_EQ(text.size() - 23, text.find("first of the new file\r\n"));
}

TEST(CoreGameDeathTest, FatalErrorExitsNonZeroAfterItsBox)
{
    EXPECT_EXIT(FatalError("Unable to go on"), ::testing::ExitedWithCode(kFatalExitCode),
                "Vantorel Qar - Fatal Error\\] Unable to go on");
}

}  // namespace

namespace {

TEST(CoreGameTest, ConsoleMayDetachItselfWhilePrinting)
{
    SetAdminConsole(nullptr);
    // The console owns state that dies with the callback; it closes on "bye".
    auto lines = std::make_shared<std::vector<std::string>>();
    SetAdminConsole([lines](const std::string& t) {
        if (t == "bye") SetAdminConsole(nullptr);
        lines->push_back(t);  // still alive after detaching
    });
    AdminLog("hello");
    AdminLog("bye");
    AdminLog("after");
    EXPECT_EQ(*lines, (std::vector<std::string>{"Clearing 0 messages.", "hello", "bye"}));
    std::vector<std::string> got;
    SetAdminConsole([&](const std::string& t) { got.push_back(t); });
    EXPECT_EQ(got, (std::vector<std::string>{"Clearing 1 messages.", "after"}));
    SetAdminConsole(nullptr);
}

}  // namespace
