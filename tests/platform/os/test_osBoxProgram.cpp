// A message box shown by a program of its own: the request reaches it whole
// (every kind of buttons and their texts), its answer is read back, the
// asking side goes on with its frames meanwhile, and ending the box ends the
// box program with everything it started.
#include "osBoxProgram.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace os = plat::os;

namespace {

os::MessageBoxRequest Question()
{
    os::MessageBoxRequest r;
    r.caption = "Cardset Editor - Unsaved Changes";
    r.text = "Save the changes to\n\"My cards.cards\"?\n\n100% \t done";
    r.icon = os::BoxIcon::Question;
    r.buttons = os::BoxButtons::YesNoCancel;
    r.labels = {"Save", "Discard", "Cancel"};
    return r;
}

TEST(BoxRequestTest, EveryKindOfButtonsAndTheirTextsGoThroughWhole)
{
    const os::BoxOwner owner{-20, 30, 1024, 768, -1920, 0, 1920, 1080};
    for (os::BoxButtons kind : {os::BoxButtons::Ok, os::BoxButtons::OkCancel, os::BoxButtons::YesNo,
                                os::BoxButtons::YesNoCancel}) {
        for (const std::vector<std::string>& labels :
             {std::vector<std::string>{}, {"Keep"}, {"", "Throw away"}, {"Save", "Discard", "Cancel"}}) {
            os::MessageBoxRequest sent = Question();
            sent.buttons = kind;
            sent.labels = labels;
            os::MessageBoxRequest got;
            os::BoxOwner where;
            ASSERT_TRUE(os::DecodeBoxRequest(os::EncodeBoxRequest(sent, owner), got, where));
            EXPECT_EQ(sent.caption, got.caption);
            EXPECT_EQ(sent.text, got.text);
            EXPECT_EQ(sent.icon, got.icon);
            EXPECT_EQ(kind, got.buttons);
            EXPECT_EQ(owner, where);
            const size_t count = os::BoxAnswersOf(kind).size();
            for (size_t i = 0; i < count; ++i) EXPECT_EQ(os::BoxButtonText(sent, i), os::BoxButtonText(got, i)) << i;
        }
    }
    // The usual texts stand where no label is given.
    os::MessageBoxRequest plain;
    plain.buttons = os::BoxButtons::YesNoCancel;
    plain.labels = {"", "Discard"};
    EXPECT_EQ("Yes", os::BoxButtonText(plain, 0));
    EXPECT_EQ("Discard", os::BoxButtonText(plain, 1));
    EXPECT_EQ("Cancel", os::BoxButtonText(plain, 2));
    EXPECT_EQ("", os::BoxButtonText(plain, 3));
    EXPECT_EQ(os::BoxAnswersOf(os::BoxButtons::YesNoCancel),
              (std::vector<os::BoxAnswer>{os::BoxAnswer::Yes, os::BoxAnswer::No, os::BoxAnswer::Cancel}));
}

TEST(BoxRequestTest, ARequestCutShortOrAlteredIsRefused)
{
    const std::string whole = os::EncodeBoxRequest(Question(), {});
    os::MessageBoxRequest got;
    os::BoxOwner where;
    for (size_t cut = 0; cut < whole.size(); ++cut)
        EXPECT_FALSE(os::DecodeBoxRequest(whole.substr(0, cut), got, where)) << "cut at " << cut;
    EXPECT_FALSE(os::DecodeBoxRequest(whole + "x", got, where));
    // Buttons and icons beyond the last kind.
    std::string buttons = whole, icon = whole;
    buttons.replace(buttons.find("\n1\n3\n") + 3, 1, "4");
    icon.replace(icon.find("\n1\n4\n") + 3, 1, "5");
    EXPECT_FALSE(os::DecodeBoxRequest(buttons, got, where));
    EXPECT_FALSE(os::DecodeBoxRequest(icon, got, where));
}

TEST(BoxRequestTest, AnAnswerNamesOneOfTheButtons)
{
    EXPECT_EQ(0, os::DecodeBoxAnswer(os::EncodeBoxAnswer(0), 1));
    EXPECT_EQ(2, os::DecodeBoxAnswer(os::EncodeBoxAnswer(2), 3));
    EXPECT_EQ(-1, os::DecodeBoxAnswer(os::EncodeBoxAnswer(3), 3));
    EXPECT_EQ(-1, os::DecodeBoxAnswer(os::EncodeBoxAnswer(1), 1));
    for (const char* bad : {"", "answer \n", "answer 1", "answer 1\n\n", "answer -1\n", "answer 1x\n", "Answer 1\n"})
        EXPECT_EQ(-1, os::DecodeBoxAnswer(bad, 3)) << bad;
}

// A box program in a script: it keeps the request and its own facts, starts
// a helper that outlives nothing, and answers once a file appears.
class BoxProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = dir.File("box.sh");
        vqtest::WriteFile(program,
                          "#!/bin/bash\n"
                          "cd '" + dir.Path() + "'\n"
                          "read -r n; head -c \"$n\" > request.bin\n"
                          "sleep 1000 & echo $! > helper.pid\n"
                          "echo \"$1 $(ps -o pgid= -p $$ | tr -d ' ') $$\" > facts.txt\n"
                          "for i in $(seq 3000); do [ -e go ] && break; sleep 0.01; done\n"
                          "cat go\n");
        ASSERT_EQ(0, ::chmod(program.c_str(), 0755));
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(dir.File(name)); }
    // Gone, or a zombie no one has reaped yet, once the kill has landed (a
    // loaded machine may take a moment; the limit is far beyond it).
    static bool Ended(pid_t pid)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string line;
            if (!std::getline(stat, line)) return true;
            const size_t close = line.rfind(')');
            if (close != std::string::npos && line.compare(close + 2, 1, "Z") == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < limit);
        return false;
    }

    vqtest::TempDir dir;
    std::string program;
};

TEST_F(BoxProgramTest, TheProgramGetsTheRequestWholeAndItsAnswerIsReadWhileFramesGoOn)
{
    os::BoxProgramRun run;
    run.program = program;
    run.request = Question();
    run.owner = {10, 20, 800, 600, 0, 0, 1280, 800};
    int32_t frames = 0;
    run.waiting = [&] {
        // The answer comes only after frames went on beside the box.
        if (++frames == 5) vqtest::WriteFile(dir.File("go"), os::EncodeBoxAnswer(2));
    };
    EXPECT_EQ(2, os::RunBoxProgram(run));
    EXPECT_GE(frames, 5);
    EXPECT_EQ(os::EncodeBoxRequest(run.request, run.owner), vqtest::ReadFile(dir.File("request.bin")));
    // Started with this process's id, in a process group of its own.
    std::istringstream facts(vqtest::ReadFile(dir.File("facts.txt")));
    long asking = 0, group = 0, self = 0;
    facts >> asking >> group >> self;
    EXPECT_EQ(long(::getpid()), asking);
    EXPECT_EQ(self, group);
    // What the box program started does not outlive the box.
    EXPECT_TRUE(Ended(pid_t(std::stol(vqtest::ReadFile(dir.File("helper.pid"))))));
}

TEST_F(BoxProgramTest, EndingTheBoxEndsTheProgramAndWhatItStarted)
{
    os::BoxProgramRun run;
    run.program = program;
    run.request = Question();
    run.ending = [&] { return Exists("helper.pid") && Exists("facts.txt"); };
    EXPECT_EQ(os::kBoxEnded, os::RunBoxProgram(run));
    std::istringstream facts(vqtest::ReadFile(dir.File("facts.txt")));
    long asking = 0, group = 0, self = 0;
    facts >> asking >> group >> self;
    EXPECT_TRUE(Ended(pid_t(self)));
    EXPECT_TRUE(Ended(pid_t(std::stol(vqtest::ReadFile(dir.File("helper.pid")))))) << "the box's helper lives on";
}

TEST_F(BoxProgramTest, NoProgramOrNoAnswerIsNoBox)
{
    os::BoxProgramRun run;
    run.request = Question();
    run.program = dir.File("missing");
    EXPECT_EQ(os::kBoxNotShown, os::RunBoxProgram(run));
    run.program = "";
    EXPECT_EQ(os::kBoxNotShown, os::RunBoxProgram(run));
    const std::string silent = dir.File("silent.sh");
    vqtest::WriteFile(silent, "#!/bin/sh\nexit 2\n");
    ASSERT_EQ(0, ::chmod(silent.c_str(), 0755));
    run.program = silent;
    EXPECT_EQ(os::kBoxNotShown, os::RunBoxProgram(run));
    vqtest::WriteFile(dir.File("go"), "answer 3\n");  // no such button
    run.program = program;
    EXPECT_EQ(os::kBoxNotShown, os::RunBoxProgram(run));
    EXPECT_TRUE(Ended(pid_t(std::stol(vqtest::ReadFile(dir.File("helper.pid"))))));
}

}  // namespace
