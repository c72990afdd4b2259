// File dialogs: scripted answers from the queue and from a file of answers,
// headless refusal to start anything, and a stand-in dialog program that
// shows the arguments arrive one by one, untouched by any shell.
#include "osFileDialog.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace os = plat::os;

namespace {

class FileDialogTest : public ::testing::Test {
protected:
    // Clears the shared state that tests change (queued answers, recorded requests, the dialog
    // program) so each test starts with none of it set.
    void TearDown() override
    {
        os::ClearFileDialogAnswers();
        os::TakeFileDialogRequests();
        os::SetDialogProgram(os::DialogProgram::None, "", false);
    }
    // An executable stand-in for the dialog program: writes each argument
    // on a line of args.txt, then prints the answer and exits with the code.
    std::string FakeProgram(const std::string& answer, int exitCode)
    {
        vqtest::WriteFile(dir.File("answer.txt"), answer);
        const std::string script = dir.File("fakedialog");
        // Each argument goes on a line of its own, so ArgsSeen reads back one entry per argument
        // as long as no argument holds a line break.
        vqtest::WriteFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                      dir.File("args.txt") + "'\ncat '" + dir.File("answer.txt") + "'\nexit " +
                                      std::to_string(exitCode) + "\n");
        // Replaces the file's permissions with read, write and run for the owner, which makes the
        // script runnable.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        return script;
    }
    std::vector<std::string> ArgsSeen()
    {
        std::ifstream in(dir.File("args.txt"));
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

    vqtest::TempDir dir;
};

TEST_F(FileDialogTest, QueuedAnswersComeFirstAndHaveNoLengthLimit)
{
    const std::string longPath = "/tmp/" + std::string(600, 'n') + "/deck one.cards";
    os::PushFileDialogAnswer(longPath);
    // Answers are used in the order pushed: the long path goes to the first dialog, and nullopt
    // makes the second one cancelled.
    os::PushFileDialogAnswer(std::nullopt);
    os::FileDialogRequest open{"Open Cardset", "Basic.cards", false};
    os::FileDialogRequest save{"", "", true};
    EXPECT_EQ(longPath, os::ShowFileDialog(open));
    EXPECT_EQ(std::nullopt, os::ShowFileDialog(save));
    // Each shown dialog is recorded with its request, in order, even when a queued answer served
    // it.
    EXPECT_EQ((std::vector<os::FileDialogRequest>{open, save}), os::TakeFileDialogRequests());
}

TEST_F(FileDialogTest, AnswersFileIsTakenLineByLine)
{
    // The first line ends in a carriage return that must not reach the answer; the empty second
    // line stands for a cancelled dialog.
    vqtest::WriteFile(dir.File("answers.txt"), "/a/first.cards\r\n\n/b/third deck.cards\n");
    vqtest::ScopedEnv answers(os::kDialogAnswersVariable, dir.File("answers.txt"));
    EXPECT_EQ("/a/first.cards", os::ShowFileDialog({}));
    EXPECT_EQ(std::nullopt, os::ShowFileDialog({})) << "an empty line cancels";
    EXPECT_EQ("/b/third deck.cards", os::ShowFileDialog({}));
    EXPECT_EQ(std::nullopt, os::ShowFileDialog({})) << "past the last line every dialog is cancelled";
}

TEST_F(FileDialogTest, HeadlessStartsNoProgram)
{
    vqtest::ScopedEnv headless("VQ_TEST", "1");
    // A program is set, yet with VQ_TEST the dialog is cancelled and args.txt is never written, so
    // nothing was started.
    os::SetDialogProgram(os::DialogProgram::Zenity, FakeProgram("/x.cards\n", 0), false);
    EXPECT_EQ(std::nullopt, os::ShowFileDialog({}));
    EXPECT_FALSE(std::filesystem::exists(dir.File("args.txt")));
}

TEST_F(FileDialogTest, ProgramGetsEachArgumentWholeAndItsAnswerIsTheName)
{
    // Passed through a shell, this title would run touch and make the file pwned; its absence
    // shows no shell saw it.
    const std::string tricky = "Save \"it\"; $(touch " + dir.File("pwned") + ") `id` *";
    const std::string answer = "/home/u/" + std::string(400, 'x') + "/my deck; 'quoted'.cards";
    os::SetDialogProgram(os::DialogProgram::Zenity, FakeProgram(answer + "\n", 0), true);
    os::FileDialogRequest r{tricky, "/home/u/start here.cards", true};
    EXPECT_EQ(answer, os::ShowFileDialog(r));
    // The lines written by the script match the built arguments one for one, so each arrived as a
    // single argument.
    EXPECT_EQ(os::DialogArguments(os::DialogProgram::Zenity, r), ArgsSeen());
    EXPECT_FALSE(std::filesystem::exists(dir.File("pwned")));

    // Empty output with exit code 1 is read as a cancelled dialog.
    os::SetDialogProgram(os::DialogProgram::KDialog, FakeProgram("", 1), true);
    EXPECT_EQ(std::nullopt, os::ShowFileDialog(r)) << "a cancelled dialog exits with 1";
    EXPECT_EQ(os::DialogArguments(os::DialogProgram::KDialog, r), ArgsSeen());

    // A program that cannot start gives a cancelled dialog.
    os::SetDialogProgram(os::DialogProgram::Zenity, dir.File("no-such-program"), true);
    EXPECT_EQ(std::nullopt, os::ShowFileDialog(r));
}

TEST_F(FileDialogTest, ArgumentsOfBothPrograms)
{
    os::FileDialogRequest open{"", "", false};
    os::FileDialogRequest save{"Save Cardset", "/d/x.cards", true};
    EXPECT_EQ((std::vector<std::string>{"--file-selection", "--title=Open", "--file-filter=All Files | *"}),
              os::DialogArguments(os::DialogProgram::Zenity, open));
    EXPECT_EQ((std::vector<std::string>{"--file-selection", "--title=Save Cardset", "--save", "--confirm-overwrite",
                                        "--filename=/d/x.cards", "--file-filter=All Files | *"}),
              os::DialogArguments(os::DialogProgram::Zenity, save));
    // With no title and no start name, KDialog gets the title Open and the current folder.
    EXPECT_EQ((std::vector<std::string>{"--title", "Open", "--getopenfilename", ".", "All Files (*)"}),
              os::DialogArguments(os::DialogProgram::KDialog, open));
    EXPECT_EQ((std::vector<std::string>{"--title", "Save Cardset", "--getsavefilename", "/d/x.cards", "All Files (*)"}),
              os::DialogArguments(os::DialogProgram::KDialog, save));
}

// While the program runs the watcher is called with its process id, on
// the waiting thread, until the program answers.
TEST_F(FileDialogTest, TheWatcherLooksAfterTheRunningProgram)
{
    const std::string go = dir.File("go");
    const std::string script = dir.File("slowdialog");
    vqtest::WriteFile(script, "#!/bin/sh\nwhile [ ! -e '" + go + "' ]; do sleep 0.02; done\necho /tmp/chosen.cards\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    os::SetDialogProgram(os::DialogProgram::Zenity, script, true);
    std::vector<std::string> seen;  // what each call found at the process id
    // The script waits for the file go, which only the watcher writes, so the answer cannot come
    // before the watcher has been called at least once.
    os::SetDialogWatcher([&](int pid) {
        // cmdline holds the running process's arguments, so the script's name in it shows the
        // watcher got the script's own process id.
        std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
        std::string text((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
        seen.push_back(text);
        vqtest::WriteFile(go, "");
    });
    EXPECT_EQ("/tmp/chosen.cards", os::ShowFileDialog({"Open", "", false}).value_or(""));
    // Removed so no later dialog calls this watcher, which refers to locals of this test.
    os::SetDialogWatcher(nullptr);
    ASSERT_FALSE(seen.empty()) << "the answer waited for the watcher";
    for (const std::string& s : seen) EXPECT_NE(std::string::npos, s.find("slowdialog")) << "the program itself";
}

// Several kinds of file, the first chosen, and a size that fits the screen.
TEST_F(FileDialogTest, KindsOfFileAndTheDialogsSize)
{
    // Two kinds of file, in order, and a size of 800 by 600.
    os::FileDialogRequest open{"Open", "", false, {{"Cardsets", "*.cards *.rkp"}, {"All Files", "*"}}, 800, 600};
    EXPECT_EQ((std::vector<std::string>{"--file-selection", "--title=Open", "--file-filter=Cardsets | *.cards *.rkp",
                                        "--file-filter=All Files | *", "--width=800", "--height=600"}),
              os::DialogArguments(os::DialogProgram::Zenity, open));
    EXPECT_EQ((std::vector<std::string>{"--title", "Open", "--geometry", "800x600", "--getopenfilename", ".",
                                        "Cardsets (*.cards *.rkp)\nAll Files (*)"}),
              os::DialogArguments(os::DialogProgram::KDialog, open));
    open.height = 0;  // half a size is none
    // The four left are the selection, the title and the two filters; neither size argument
    // remains.
    EXPECT_EQ(4u, os::DialogArguments(os::DialogProgram::Zenity, open).size());
}

}  // namespace
