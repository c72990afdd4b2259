/*
 * Tests the file helpers on a real temporary folder: splitting names, finding files whatever their
 * letter case or slash kind, listing with masks, handle reads and writes, and whole-file text
 * reads and writes. Writes go through a temporary file that replaces the target, so a failure
 * keeps the old content, leaves nothing behind and reports the system error, which WriteProblem
 * turns into a sentence. Faults and folder syncs are injected or observed through hooks in
 * plat::os.
 */
#include "qz7files.h"
#include "osFiles.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

TEST(FilesTest, NameParts)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* ext;
    };
    const Case cases[] = {
        {"Assets\\Misc\\Default.cfg", "Assets\\Misc\\", "Default.cfg", "CFG"},
        {"a/b.tar.gz", "a/", "b.tar.gz", "GZ"},
        {"README", "", "README", ""},
    };
    for (const auto& c : cases) {
        // The folder keeps its trailing separator of either kind; the extension is only the part
        // after the last dot, upper-cased, and empty when there is no dot.
        EXPECT_EQ(FolderOf(c.path), c.folder);
        EXPECT_EQ(FileNameOf(c.path), c.name);
        EXPECT_EQ(FileExtOf(FileNameOf(c.path)), c.ext);
    }
    EXPECT_EQ(AddTrailingBackslash("x"), "x/");
    EXPECT_EQ(AddTrailingBackslash("x\\"), "x\\");
}

TEST(FilesTest, BackslashesAndLetterCaseFindExistingFiles)
{
    vqtest::TempDir dir;
    ::mkdir((dir.Path() + "Assets").c_str(), 0755);
    ::mkdir((dir.Path() + "Assets/Misc").c_str(), 0755);
    vqtest::WriteFile(dir.Path() + "Assets/Misc/Default.cfg", "x=\"1\"");
    // The folders and file exist only in mixed case with forward slashes, so the lookup must fold
    // case and convert backslashes.
    std::string windows = dir.Path() + "ASSETS\\misc\\default.CFG";
    EXPECT_TRUE(IsFile(windows));
    EXPECT_TRUE(IsFolder(dir.Path() + "assets\\MISC\\"));
    EXPECT_EQ(FileSizeOf(windows), 5);
    EXPECT_EQ(ReadTextFile(windows), "x=\"1\"");
    EXPECT_FALSE(IsFile(dir.Path() + "Assets\\Misc\\Other.cfg"));
}

TEST(FilesTest, FoldersAndRemoval)
{
    vqtest::TempDir dir;
    EXPECT_EQ(CreateFolder(dir.File("sub")), QZRES_OK);
    EXPECT_EQ(CreateFolder(dir.File("sub")), QZRES_FOLDER_EXISTS);
    // Intermediate folders are not created, so a missing parent makes the call fail.
    EXPECT_EQ(CreateFolder(dir.File("no/such/deep")), QZRES_FAILED);
    EXPECT_EQ(RemoveFile(dir.File("nothing")), QZRES_NOFILE);
    vqtest::WriteFile(dir.File("f"), "1");
    EXPECT_EQ(RemoveFile(dir.File("f")), QZRES_OK);
    EXPECT_FALSE(IsFile(dir.File("f")));
    EXPECT_EQ(FileDate(dir.File("f")), -1);
    EXPECT_EQ(FileSizeOf(dir.File("f")), 0);
    // A named pipe is no file: not counted as one, nor removed as one.
    ASSERT_EQ(0, ::mkfifo(dir.File("pipe").c_str(), 0644));
    EXPECT_FALSE(IsFile(dir.File("pipe")));
    EXPECT_EQ(RemoveFile(dir.File("pipe")), QZRES_NOFILE);
    EXPECT_TRUE(std::filesystem::exists(dir.File("pipe")));
}

TEST(FilesTest, FileDateIsPackedDos)
{
    vqtest::TempDir dir;
    vqtest::WriteFile(dir.File("f"), "1");
    int32_t d = FileDate(dir.File("f"));
    ASSERT_NE(d, -1);
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    // The packed date holds the year less 1980 from bit 25 up and the month in bits 21 to 24.
    EXPECT_EQ((uint32_t(d) >> 25) + 1980, uint32_t(t.tm_year + 1900));
    EXPECT_EQ((uint32_t(d) >> 21) & 15, uint32_t(t.tm_mon + 1));
}

TEST(FilesTest, ListingWithMasksFoldersAndHidden)
{
    vqtest::TempDir dir;
    vqtest::WriteFile(dir.File("b.PNG"), "");
    vqtest::WriteFile(dir.File("a.png"), "");
    vqtest::WriteFile(dir.File("c.txt"), "");
    vqtest::WriteFile(dir.File("noext"), "");
    vqtest::WriteFile(dir.File(".hidden.png"), "");
    ::mkdir(dir.File("Sub").c_str(), 0755);
    // Arguments ask for files, folders and hidden names; names starting with a dot count as
    // hidden, and folders come back with a trailing slash.
    EXPECT_EQ(ListFiles(dir.Path(), true, false, false),
              (std::vector<std::string>{"a.png", "b.PNG", "c.txt", "noext"}));
    EXPECT_EQ(ListFiles(dir.Path() + "*.png", true, false, false), (std::vector<std::string>{"a.png", "b.PNG"}));
    EXPECT_EQ(ListFiles(dir.Path() + "*.png", true, false, true),
              (std::vector<std::string>{".hidden.png", "a.png", "b.PNG"}));
    EXPECT_EQ(ListFiles(dir.Path(), false, true, false), std::vector<std::string>{"Sub/"});
    // Results follow the order of the masks, the txt match first; the mask match ignores case, so
    // b.PNG fits ?.png.
    EXPECT_EQ(ListFilesByMasks(dir.Path(), {"*.txt", "?.png"}, true, false, false),
              (std::vector<std::string>{"c.txt", "a.png", "b.PNG"}));
    EXPECT_TRUE(ListFiles(dir.File("missing/"), true, true, true).empty());
}

TEST(FilesTest, HandleReadsAndErrors)
{
    vqtest::TempDir dir;
    TQZFileHandle h;
    EXPECT_EQ(CreateFileHandle("", h), QZRES_BADARG);
    ASSERT_EQ(CreateFileHandle(dir.File("h.bin"), h), QZRES_OK);
    EXPECT_EQ(WriteFileHandle(h, "12345", 5), QZRES_OK);
    EXPECT_EQ(WriteFileHandle(h, "1", 0), QZRES_BADARG);
    EXPECT_EQ(QZRES_OK, CloseFileHandle(h));
    // Opening for neither reading nor writing is refused as a bad argument.
    EXPECT_EQ(OpenFileHandle(dir.File("h.bin"), false, false, h), QZRES_BADARG);
    EXPECT_EQ(OpenFileHandle(dir.File("none"), true, false, h), QZRES_NOFILE);
    ASSERT_EQ(OpenFileHandle(dir.File("h.bin"), true, false, h), QZRES_OK);
    char buf[16];
    // Asking for 8 bytes from a 5-byte file reports a read error, yet the 5 bytes that were there
    // are in the buffer.
    EXPECT_EQ(ReadFileHandle(h, buf, 8), QZRES_FILE_READ);
    EXPECT_EQ(std::string(buf, 5), "12345");
    EXPECT_EQ(ReadFileHandle(h, buf, 0), QZRES_BADARG);
}

TEST(FilesTest, ReadTextJoinsLinesWithCrLf)
{
    vqtest::TempDir dir;
    vqtest::WriteFile(dir.File("t.txt"), "a\nb\r\nc\rd");
    // Each of LF, CRLF and a lone CR becomes CRLF.
    EXPECT_EQ(ReadTextFile(dir.File("t.txt")), "a\r\nb\r\nc\r\nd");
    EXPECT_EQ(ReadTextFile(dir.File("missing")), "");
}

TEST(FilesTest, WriteTextReplacesWholeOrNotAtAll)
{
    vqtest::TempDir dir;
    std::string path = dir.File("Settings.txt");
    ASSERT_EQ(WriteTextFile(path, "old"), QZRES_OK);
    ASSERT_EQ(WriteTextFile(path, "new text"), QZRES_OK);
    EXPECT_EQ(vqtest::ReadFile(path), "new text");
    // No temporary file is left behind.
    EXPECT_EQ(ListFiles(dir.Path(), true, false, true), std::vector<std::string>{"Settings.txt"});
    // A folder that cannot be written keeps the old file and reports failure.
    if (::geteuid() != 0) {
        ::chmod(dir.Path().c_str(), 0555);
        // Only run for a non-root user, since root writes into a mode 0555 folder all the same.
        EXPECT_EQ(WriteTextFile(path, "lost?"), QZRES_FILE_WRITE);
        ::chmod(dir.Path().c_str(), 0755);
        EXPECT_EQ(vqtest::ReadFile(path), "new text");
    }
    EXPECT_EQ(WriteTextFile(dir.File("no/folder/x"), "x"), QZRES_FILE_WRITE);
}

// A write that fails gives the system's reason for the step that failed,
// and the reason reads as a cause a person can act on; nothing is left
// behind.
TEST(FilesTest, AFailedWriteSaysWhy)
{
    vqtest::TempDir dir;
    vqtest::WriteFile(dir.File("plain"), "x");
    ASSERT_EQ(CreateFolder(dir.File("sub")), QZRES_OK);
    ASSERT_EQ(0, ::mkfifo(dir.File("pipe").c_str(), 0600));
    struct Case {
        const char* name;
        std::string path;
        int fault, error;
        std::string why;
    } cases[] = {
        {"no such folder", dir.File("no/x.cards"), 0, ENOENT, "the folder " + dir.File("no/") + " does not exist"},
        {"a file in place of the folder", dir.File("plain/x.cards"), 0, ENOTDIR,
         "a part of the path " + dir.File("plain/") + " is not a folder"},
        {"a folder in place of the file", dir.File("sub"), 0, EISDIR, dir.File("sub") + " is a folder"},
        {"a pipe in place of the file", dir.File("pipe"), 0, EEXIST,
         dir.File("pipe") + " is not a file (a pipe or device stands there)"},
        {"disk full", dir.File("x.cards"), ENOSPC, ENOSPC, "the disk is full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The injected fault makes writes fail with that errno; 0 injects nothing, leaving the
        // other cases to meet their errors from the path itself.
        plat::os::SetWriteFault(c.fault);
        int error = -1;
        EXPECT_EQ(QZRES_FILE_WRITE, WriteFileAtomic(c.path, "abc", 3, &error));
        plat::os::SetWriteFault(0);
        EXPECT_EQ(c.error, error) << std::strerror(error);
        EXPECT_EQ(c.why, WriteProblem(c.path, error));
    }
    // Hidden names are listed too, so no temporary file from the failed writes remains.
    EXPECT_EQ((std::vector<std::string>{"pipe", "plain", "sub/"}), ListFiles(dir.Path(), true, true, true));
    int error = -1;
    EXPECT_EQ(QZRES_OK, WriteFileAtomic(dir.File("x.cards"), "abc", 3, &error));
    EXPECT_EQ(0, error);
    // Refusals a privileged test user never meets, by their numbers.
    EXPECT_EQ("the folder /cards/ is read-only: there is no permission to write in it",
              WriteProblem("/cards/x.cards", EACCES));
    EXPECT_EQ("the folder /cards/ is read-only: it is on a read-only file system", WriteProblem("/cards/x.cards", EROFS));
    // With no folder in the path the message names ./ as the folder.
    EXPECT_EQ("the folder ./ is read-only: there is no permission to write in it", WriteProblem("x.cards", EPERM));
}

TEST(FilesTest, WriteTextSyncsTheFolderOnceTheNewFileIsInPlace)
{
    vqtest::TempDir dir;
    std::string path = dir.File("Settings.txt");
    std::vector<std::string> synced;
    plat::os::SetFolderSyncObserver([&](const std::string& folder) {
        // The observer reads the target at sync time, so seeing new proves the one folder sync
        // came after the new file replaced the old.
        synced.push_back(folder + ":" + vqtest::ReadFile(path));
    });
    EXPECT_EQ(WriteTextFile(path, "new"), QZRES_OK);
    plat::os::SetFolderSyncObserver(nullptr);
    EXPECT_EQ(synced, std::vector<std::string>{dir.Path() + ":new"});
}

TEST(FilesTest, WriteTextKeepsTheExistingNameWhenCaseDiffers)
{
    vqtest::TempDir dir;
    ASSERT_EQ(WriteTextFile(dir.File("Savedgame.txt"), "1"), QZRES_OK);
    // The write lands on the existing file under its old spelling rather than adding a second
    // name.
    ASSERT_EQ(WriteTextFile(dir.File("SAVEDGAME.TXT"), "2"), QZRES_OK);
    EXPECT_EQ(ListFiles(dir.Path(), true, false, true), std::vector<std::string>{"Savedgame.txt"});
    EXPECT_EQ(vqtest::ReadFile(dir.File("Savedgame.txt")), "2");
}

TEST(FilesTest, AppDataFolderFollowsTheEnvironment)
{
    vqtest::ScopedEnv env("VANTOREL_DATA_HOME", "/tmp/somewhere");
    int32_t r = 1;
    // The folder from the environment comes back with a trailing slash added and the result set to
    // QZRES_OK.
    EXPECT_EQ(AppDataFolder(&r), "/tmp/somewhere/");
    EXPECT_EQ(r, QZRES_OK);
    EXPECT_EQ(ProgramFolder().back(), '/');
}

}  // namespace
