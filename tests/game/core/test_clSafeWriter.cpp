#include "clSafeWriter.h"
#include "coreGameDiagnostics.h"
#include "osFiles.h"
#include "qz7text.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

TSafeFile File(const std::string& path, const std::string& bytes, const std::string& kept = "")
{
    return {path, bytes, false, kept};
}

std::vector<std::string> Paths(const std::deque<TSafeFile>& queue)
{
    std::vector<std::string> paths;
    for (const TSafeFile& f : queue) paths.push_back(f.path + "=" + f.bytes);
    return paths;
}

// A file asked for again before its turn leaves its place: the newest bytes
// are written once, behind what was asked for meanwhile, and files asked for
// together keep their order.
TEST(SafeWriterTest, AFileQueuedAgainIsWrittenOnceWithTheNewestBytesBehindTheRest)
{
    std::deque<TSafeFile> queue;
    QueueSafeFiles(queue, {File("progress", "1"), File("statistics", "1")});
    QueueSafeFiles(queue, {File("game", "1")});
    EXPECT_EQ(Paths(queue), (std::vector<std::string>{"progress=1", "statistics=1", "game=1"}));
    QueueSafeFiles(queue, {File("progress", "2"), File("statistics", "2")});
    EXPECT_EQ(Paths(queue), (std::vector<std::string>{"game=1", "progress=2", "statistics=2"}));
    QueueSafeFiles(queue, {File("game", "2")});
    QueueSafeFiles(queue, {});
    EXPECT_EQ(Paths(queue), (std::vector<std::string>{"progress=2", "statistics=2", "game=2"}));
}

// Rounds of writes on the writer's thread: when Flush returns every file
// holds its last round whole, the log names each write once it is done and
// never an older round of a file after a newer one; a remove removes, and a
// write that cannot be done is counted and logged, the rest going on.
TEST(SafeWriterTest, WritesInTheOrderAskedAndFlushWaitsForThem)
{
    vqtest::TempDir dir;
    SetLogFileForTesting(dir.File("log.txt"));
    const std::string a = dir.File("a.txt"), b = dir.File("b.txt"), gone = dir.File("gone.txt"),
                      nowhere = dir.File("no/such/folder.txt");
    vqtest::WriteFile(gone, "over");
    {
        TSafeWriter writer;
        for (int round = 1; round <= 20; ++round) {
            const std::string n = std::to_string(round);
            writer.Submit({File(a, std::string(5000, 'a') + n, "kept a " + n), File(b, "b" + n, "kept b " + n)});
        }
        writer.Submit({{gone, "", true, "removed"}, File(nowhere, "x", "written nowhere")});
        writer.Flush();
        EXPECT_EQ(std::string(5000, 'a') + "20", vqtest::ReadFile(a));
        EXPECT_EQ("b20", vqtest::ReadFile(b));
        EXPECT_FALSE(std::filesystem::exists(gone));
        EXPECT_EQ(1, writer.Failed());
        EXPECT_GE(writer.Written(), 3);
        EXPECT_LE(writer.Written(), 41);
    }
    SetLogFileForTesting("");
    std::map<std::string, int> last;
    bool nowhereLogged = false;
    for (const std::string& line : SplitLines(vqtest::ReadFile(dir.File("log.txt")))) {
        if (line.rfind("kept ", 0) == 0 && line.size() > 7) {
            const std::string file = line.substr(5, 1);
            const int round = TextToIntDef(line.substr(7), 0);
            EXPECT_LT(last[file], round) << line;
            last[file] = round;
        }
        nowhereLogged = nowhereLogged || line.rfind("Unable to keep " + nowhere, 0) == 0;
    }
    EXPECT_EQ(20, last["a"]);
    EXPECT_EQ(20, last["b"]);
    EXPECT_TRUE(nowhereLogged);
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_FALSE(plat::os::IsTemporaryFileName(e.path().filename().string())) << e.path();
}

// Writes still queued when the writer goes are done first; without a writer
// a safe point writes at once.
TEST(SafeWriterTest, NothingQueuedIsLostWhenTheWriterStopsOrWithoutOne)
{
    vqtest::TempDir dir;
    {
        TSafeWriter writer;
        SetSafeWriter(&writer);
        KeepAtSafePoint({File(dir.File("one"), "1"), File(dir.File("two"), "2")});
        SetSafeWriter(nullptr);
    }
    EXPECT_EQ("1", vqtest::ReadFile(dir.File("one")));
    EXPECT_EQ("2", vqtest::ReadFile(dir.File("two")));
    KeepAtSafePoint({File(dir.File("three"), "3")});
    EXPECT_EQ("3", vqtest::ReadFile(dir.File("three")));
    FlushSafePoints();  // nothing to wait for
}

}  // namespace
