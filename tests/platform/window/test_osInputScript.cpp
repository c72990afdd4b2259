/*
 * Tests the input script. ParseInputScript turns text lines into InputSteps, InputStepEvents turns
 * one step into input events, and PlayInputScript plays the script named by an environment
 * variable into a headless window. Parsing puts the number of the first unreadable line into its
 * last argument, and 0 there when every line reads. Playing is driven only by the times passed in,
 * one step per poll, with kStepGapMs between steps. SetInputHeld both delays the script and drops
 * gestures injected while held. The fixture selects the headless back end before each test and
 * resets the window system after it.
 */
#include "osInputScript.h"
#include "osKeys.h"
#include "osWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace os = plat::os;

namespace {

using Kind = os::InputStep::Kind;

TEST(OsInputScript, ReadsEveryStepAndSkipsCommentsAndBlanks)
{
    std::vector<os::InputStep> steps;
    int32_t bad = -1;
    // Nine lines, one a comment and one blank, give eleven steps because "type aB1 ." expands to
    // five key presses. The CRLF ending of "wait 500" is accepted. The steps are wait 0, move 1,
    // click 2, drop 3, key 4, type 5 to 9, close 10.
    ASSERT_TRUE(os::ParseInputScript("# a comment\n\nwait 500\r\nmove 3 4\nclick 10 20\n"
                                     "drop 5 6 /tmp/a b.png\nkey 0x0D\ntype aB1 .\nclose\n",
                                     steps, bad));
    // On success bad is set to 0, overwriting the -1 it started with.
    EXPECT_EQ(bad, 0);
    ASSERT_EQ(steps.size(), 11u);
    EXPECT_EQ(steps[0].kind, Kind::Wait);
    EXPECT_EQ(steps[0].value, 500u);
    EXPECT_EQ(steps[3].kind, Kind::Drop);
    EXPECT_EQ(steps[3].file, "/tmp/a b.png") << "a file name keeps its blanks";
    // 0x0D is read as hexadecimal.
    EXPECT_EQ(steps[4].value, os::kVkReturn);
    // "aB1 ." becomes five key presses, the capital one shifted.
    EXPECT_EQ(steps[5].value, os::kVkA);
    EXPECT_EQ(steps[5].modifiers, 0u);
    // 'B' is the key after kVkA with Shift set, and '1' is the key after kVk0.
    EXPECT_EQ(steps[6].value, uint32_t(os::kVkA + 1));
    EXPECT_EQ(steps[6].modifiers, os::kModShift);
    EXPECT_EQ(steps[7].value, uint32_t(os::kVk0 + 1));
    // The blank in "aB1 ." becomes kVkSpace, and step 9 is the '.'.
    EXPECT_EQ(steps[8].value, os::kVkSpace);
    EXPECT_EQ(steps[10].kind, Kind::Close);
}

TEST(OsInputScript, RefusesUnreadableLinesWithTheirNumber)
{
    // Each case follows a good "wait 1", so bad must be 2. The cases are an unknown word, a
    // missing or negative wait, too few coordinates, a drop without a file, the key codes 0 and
    // 300, a trailing non-digit, and a character that type refuses.
    const char* cases[] = {"jump 1 2", "wait", "wait -3", "click 1", "drop 1 2", "key 0", "key 300",
                           "key 12x", "type a*b"};
    for (const char* line : cases) {
        std::vector<os::InputStep> steps;
        int32_t bad = 0;
        EXPECT_FALSE(os::ParseInputScript(std::string("wait 1\n") + line + "\n", steps, bad)) << line;
        EXPECT_EQ(bad, 2) << line;
    }
}

class OsInputScriptPlay : public ::testing::Test {
protected:
    void SetUp() override { os::SelectWindowBackEnd(os::WindowBackEnd::Headless); }
    void TearDown() override { os::ResetWindowSystem(); }
    static os::WindowHandle ShownWindow(os::WindowProcedure procedure)
    {
        os::WindowCreation c;
        c.title = "T";
        c.width = 100;
        c.height = 100;
        c.show = true;
        // The window is 100 x 100 and shown, with the given procedure.
        return os::CreateNativeWindow(c, std::move(procedure));
    }
    // The messages waiting, each dispatched.
    static std::vector<uint32_t> messages()
    {
        std::vector<uint32_t> out;
        os::WindowMessage one;
        // The loop runs until no message waits, so messages posted while dispatching are drained
        // too.
        while (os::PeekWindowMessage(one)) {
            out.push_back(one.message);
            os::DispatchWindowMessage(one);
        }
        return out;
    }
};

TEST_F(OsInputScriptPlay, ADropBecomesEnterOverAndDropAtThePoint)
{
    os::InputStep drop;
    drop.kind = Kind::Drop;
    drop.x = 30;
    drop.y = 40;
    drop.file = "/tmp/card.png";
    // 7 becomes the window of every event. The drop yields three events at (30, 40), and the enter
    // carries the file name ending in a newline.
    const auto events = os::InputStepEvents(drop, 7);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, os::InputKind::DragEnter);
    EXPECT_EQ(events[0].text, "/tmp/card.png\n");
    EXPECT_EQ(events[2].kind, os::InputKind::DropFile);
    for (const auto& e : events) {
        EXPECT_EQ(e.window, 7u);
        EXPECT_EQ(e.x, 30);
        EXPECT_EQ(e.y, 40);
    }
}

// The one test that plays the script named by the environment (it is read
// once per process): steps come one per poll, spaced, and waits hold back.
TEST_F(OsInputScriptPlay, PlaysTheNamedScriptIntoTheShownWindowInTime)
{
    // The file name holds the process id so that parallel runs don't share a file.
    const std::string path = ::testing::TempDir() + "input_script_" + std::to_string(getpid()) + ".txt";
    std::ofstream(path) << "click 10 20\nwait 1000\ndrop 1 2 /tmp/x.png\nkey 0x41\n";
    // The variable is set before anything reads the script, because it is read only once per
    // process.
    setenv(os::kInputScriptVariable, path.c_str(), 1);
    const os::WindowHandle w = ShownWindow(os::DefaultWindowProcedure);
    (void)messages();
    os::PlayInputScript(1000);  // the first step is due a gap later
    EXPECT_TRUE(messages().empty());
    // The click step arrives as a left button down and up.
    os::PlayInputScript(1000 + os::kStepGapMs);
    auto got = messages();
    EXPECT_NE(std::find(got.begin(), got.end(), os::kMsgLButtonDown), got.end());
    EXPECT_NE(std::find(got.begin(), got.end(), os::kMsgLButtonUp), got.end());
    // The wait step taken at 1100 holds the next step for 1000 ms, so 1200 gives nothing and the
    // drop comes at 2200.
    os::PlayInputScript(1100);  // the wait step
    os::PlayInputScript(1200);  // held back by the wait
    EXPECT_TRUE(messages().empty());
    os::PlayInputScript(2200);
    got = messages();
    EXPECT_NE(std::find(got.begin(), got.end(), os::kMsgDropFiles), got.end());
    // While input is held the next step waits, and comes a gap after the hold.
    os::SetInputHeld(true);
    os::PlayInputScript(2300);
    os::PlayInputScript(5000);
    EXPECT_TRUE(messages().empty());
    os::SetInputHeld(false);
    // Held from 2300 to 5000, the key step waits. After the release it comes kStepGapMs after the
    // last held poll at 5000, and not one millisecond sooner.
    os::PlayInputScript(5000 + os::kStepGapMs - 1);
    EXPECT_TRUE(messages().empty());
    os::PlayInputScript(5000 + os::kStepGapMs);
    got = messages();
    EXPECT_NE(std::find(got.begin(), got.end(), os::kMsgKeyDown), got.end());
    (void)w;
    unsetenv(os::kInputScriptVariable);
    std::remove(path.c_str());
}

// While input is held, what a person does to the window is dropped; what
// happens to it (releases, a close request, exposure) still arrives.
TEST_F(OsInputScriptPlay, HeldInputDropsGesturesAndKeepsTheRest)
{
    // The close request is only seen: the window stays.
    const os::WindowHandle w = ShownWindow([](const os::WindowMessage& m) -> int64_t {
        // Returning 0 for kMsgClose keeps the default handling from acting on the close, so the
        // window stays to take later messages.
        return m.message == os::kMsgClose ? 0 : os::DefaultWindowProcedure(m);
    });
    (void)messages();
    // These are the gestures the hold must drop: key down, move, button down, wheel, drag enter
    // and drop.
    auto gestures = [w] {
        os::InjectInput(os::KeyInput(true, w, os::kVkA));
        os::InjectInput(os::MakeInput(os::InputKind::MouseMove, w, 5, 5));
        os::InjectInput(os::ButtonInput(true, w, 1, 5, 5));
        os::InputEvent wheel = os::MakeInput(os::InputKind::Wheel, w, 5, 5);
        wheel.wheel = 1;
        os::InjectInput(wheel);
        os::InputEvent enter = os::MakeInput(os::InputKind::DragEnter, w, 5, 5);
        enter.text = "/tmp/a.png\n";
        os::InjectInput(enter);
        os::InjectInput(os::MakeInput(os::InputKind::DropFile, w, 5, 5));
    };
    const uint32_t dropped[] = {os::kMsgKeyDown, os::kMsgMouseMove, os::kMsgLButtonDown, os::kMsgMouseWheel,
                                os::kMsgDragEnter, os::kMsgDropFiles};
    os::SetInputHeld(true);
    EXPECT_TRUE(os::InputHeld());
    gestures();
    std::vector<uint32_t> got = messages();
    for (uint32_t m : dropped) EXPECT_EQ(std::find(got.begin(), got.end(), m), got.end()) << std::hex << m;
    // The window is validated first so that the paint checked later can come only from the Exposed
    // event.
    os::ValidateWindow(w);
    // Releases still arrive while held, so a release is not lost even when its press came before
    // the hold.
    os::InjectInput(os::KeyInput(false, w, os::kVkA));
    os::InjectInput(os::ButtonInput(false, w, 1, 5, 5));
    os::InjectInput(os::MakeInput(os::InputKind::CloseRequest, w));
    os::InjectInput(os::MakeInput(os::InputKind::Exposed, w));
    got = messages();
    // Exposed, the window is painted again.
    for (uint32_t m : {os::kMsgKeyUp, os::kMsgLButtonUp, os::kMsgClose, os::kMsgPaint})
        EXPECT_NE(std::find(got.begin(), got.end(), m), got.end()) << std::hex << m;
    os::SetInputHeld(false);
    // After the hold ends, the same gestures all arrive.
    gestures();
    got = messages();
    for (uint32_t m : dropped) EXPECT_NE(std::find(got.begin(), got.end(), m), got.end()) << std::hex << m;
}

}  // namespace
