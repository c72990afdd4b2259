// A box as the windowed programs show it: through the box program, the
// program's frames going on beside it with its window's input held, and a
// termination request ending it at once with its escape answer.
#include "osDesktop.h"
#include "osWindow.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace os = plat::os;

namespace {

// Each test starts on the headless back end with one shown owner window; TearDown clears the wait
// hook and the box program before the reset, so no test's hook or script carries into the next.
class BoxByProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        os::SelectWindowBackEnd(os::WindowBackEnd::Headless);
        os::CreateNativeWindow(Creation(), os::DefaultWindowProcedure);
    }
    void TearDown() override
    {
        // The hook lambdas capture a test's locals by reference, so the hook is cleared before
        // those locals are gone.
        os::SetBoxWaitHook(nullptr);
        os::SetBoxProgram("");
        os::ResetWindowSystem();
    }
    static os::WindowCreation Creation()
    {
        os::WindowCreation c;
        c.title = "Owner";
        c.width = 300;
        c.height = 200;
        c.show = true;
        return c;
    }
    // A box program that answers with the file's line once it is there.
    std::string Program(const std::string& answerFile)
    {
        // The script reads a byte count on its first line and swallows that many bytes of request,
        // then checks for the answer file up to 3000 times 0.01 s apart (about 30 s) and prints
        // what it holds.
        const std::string path = dir.File("box.sh");
        vqtest::WriteFile(path, "#!/bin/bash\nread -r n; head -c \"$n\" >/dev/null\n"
                                "for i in $(seq 3000); do [ -e '" + answerFile + "' ] && break; sleep 0.01; done\n"
                                "cat '" + answerFile + "'\n");
        // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
        // void.
        EXPECT_EQ(0, ::chmod(path.c_str(), 0755));
        return path;
    }
    static os::MessageBoxRequest Question()
    {
        os::MessageBoxRequest r;
        r.caption = "Question";
        r.text = "Save?";
        r.buttons = os::BoxButtons::YesNoCancel;
        r.labels = {"Save", "Discard", "Cancel"};
        return r;
    }

    vqtest::TempDir dir;
};

TEST_F(BoxByProgramTest, FramesGoOnWithInputHeldAndTheButtonChosenIsTheAnswer)
{
    const std::string answer = dir.File("answer");
    os::SetBoxProgram(Program(answer));
    int32_t frames = 0;
    bool heldEveryFrame = true;
    os::SetBoxWaitHook([&] {
        heldEveryFrame = heldEveryFrame && os::InputHeld();
        // Writing the answer only at the third frame proves the box keeps running frames while it
        // waits; index 1 of the three labels is the second button, which the test expects back as
        // No.
        if (++frames == 3) vqtest::WriteFile(answer, os::EncodeBoxAnswer(1));
    });
    EXPECT_EQ(os::BoxAnswer::No, os::ShowBoxByProgram(Question()));
    // At least 3, not exactly: the script polls every 0.01 s, so more frames may pass before it
    // sees the file.
    EXPECT_GE(frames, 3);
    EXPECT_TRUE(heldEveryFrame);
    EXPECT_FALSE(os::InputHeld()) << "input is let through once the box is gone";
    EXPECT_FALSE(os::TerminationRequested());
}

TEST_F(BoxByProgramTest, ATerminationRequestEndsTheBoxWithItsEscapeAnswer)
{
    os::SetBoxProgram(Program(dir.File("never")));
    struct Case {
        os::BoxButtons buttons;
        os::BoxAnswer escape;
    };
    // Each button set has its escape answer: Ok alone gives Ok, YesNo gives No, YesNoCancel gives
    // Cancel.
    for (const Case& c : {Case{os::BoxButtons::Ok, os::BoxAnswer::Ok}, Case{os::BoxButtons::YesNo, os::BoxAnswer::No},
                          Case{os::BoxButtons::YesNoCancel, os::BoxAnswer::Cancel}}) {
        int32_t frames = 0;
        os::SetBoxWaitHook([&] {
            if (++frames == 2) os::RequestTermination();
        });
        os::MessageBoxRequest request = Question();
        request.buttons = c.buttons;
        EXPECT_EQ(c.escape, os::ShowBoxByProgram(request));
        EXPECT_EQ(2, frames) << "the box ended at the frame the request came";
        EXPECT_TRUE(os::TerminationRequested());
        // The shown window was asked to close, as its close button would.
        bool closeAsked = false;
        for (os::WindowMessage m; os::PeekWindowMessage(m);) closeAsked = closeAsked || m.message == os::kMsgClose;
        EXPECT_TRUE(closeAsked);
        // The reset drops the window as well as the request, so a fresh owner window is made for
        // the next case.
        os::ResetWindowSystem();
        EXPECT_FALSE(os::TerminationRequested()) << "a reset forgets the request";
        os::CreateNativeWindow(Creation(), os::DefaultWindowProcedure);
    }
}

TEST_F(BoxByProgramTest, WithoutABoxProgramTheDefaultButtonAnswers)
{
    // A program path that names no file, so no script runs at all.
    os::SetBoxProgram(dir.File("missing"));
    EXPECT_EQ(os::BoxAnswer::Yes, os::ShowBoxByProgram(Question()));
    EXPECT_FALSE(os::InputHeld());
}

}  // namespace
