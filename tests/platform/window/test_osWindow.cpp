/*
 * Tests the headless window back end through its message queue: creation order, frame and client
 * sizes, injected input, default handling, timers, drops, work-area fitting, key characters, icons
 * and cursors, and presenting changed rectangles. OsWindowTest selects the headless back end and
 * makes windows whose procedure logs each message before the default handling. Drain peeks and
 * dispatches until the queue is empty. TearDown resets the window system and drops any fake clock,
 * so tests share neither windows nor a time source.
 */
#include "osClock.h"
#include "osKeys.h"
#include "osWindow.h"
#include "presentcheck.h"

#include <gtest/gtest.h>

namespace os = plat::os;

namespace {

class OsWindowTest : public ::testing::Test {
protected:
    void SetUp() override { os::SelectWindowBackEnd(os::WindowBackEnd::Headless); }
    void TearDown() override
    {
        os::ResetWindowSystem();
        // Drops any fake clock a test set with SetClockSource.
        os::SetClockSource(nullptr);
    }

    // A window whose procedure logs every message and leaves it to the
    // default handling.
    os::WindowHandle Make(uint32_t style = os::kStyleCaption | os::kStyleSizingFrame, bool show = true)
    {
        // The width and height given are the outer size, frame included.
        os::WindowCreation c;
        c.title = "T";
        c.style = style;
        c.width = 300;
        c.height = 200;
        c.show = show;
        // log records each message as the procedure receives it, before the default handling.
        return os::CreateNativeWindow(c, [this](const os::WindowMessage& m) {
            log.push_back(m);
            return os::DefaultWindowProcedure(m);
        });
    }
    std::vector<uint32_t> Drain()
    {
        std::vector<uint32_t> out;
        os::WindowMessage m;
        // Dispatching runs the logging procedure, so Drain also fills log.
        while (os::PeekWindowMessage(m)) {
            out.push_back(m.message);
            os::DispatchWindowMessage(m);
        }
        return out;
    }
    std::vector<os::WindowMessage> log;
};

TEST(OsWindowPacking, PointsAreSigned16Bit)
{
    // The extremes -32768 and 32767 come back unchanged, so each coordinate keeps 16 signed bits.
    const os::OsPoint points[] = {{0, 0}, {-1, -1}, {32767, -32768}, {1280, 800}};
    for (os::OsPoint p : points) {
        int64_t packed = os::PackPoint(p.x, p.y);
        EXPECT_EQ(os::PointX(packed), p.x);
        EXPECT_EQ(os::PointY(packed), p.y);
    }
}

TEST(OsWindowFrame, FrameByStyle)
{
    struct Case {
        uint32_t style;
        os::OsRect frame;
    };
    // These are the offsets added around a zero rectangle. A popup or no style adds none and a
    // border adds 1. Style 0xCA0000 adds 3 at the sides and bottom and 26 above, and adding a
    // sizing frame raises these to 8 and 31.
    const Case cases[] = {
        {os::kStylePopup, {0, 0, 0, 0}},
        {0, {0, 0, 0, 0}},
        {os::kStyleBorder, {-1, -1, 1, 1}},
        {0xCA0000, {-3, -26, 3, 3}},
        {0xCA0000 | os::kStyleSizingFrame, {-8, -31, 8, 8}},
        {os::kStylePopup | os::kStyleSizingFrame, {-8, -8, 8, 8}},
    };
    for (const Case& c : cases) EXPECT_EQ(os::AdjustForFrame({0, 0, 0, 0}, c.style, 0), c.frame) << std::hex << c.style;
}

TEST_F(OsWindowTest, CreationSizeMoveActivationThenPaint)
{
    os::WindowHandle w = Make();
    ASSERT_NE(w, 0u);
    ASSERT_FALSE(log.empty());
    // kMsgGetMinMaxInfo is sent during creation itself, before anything is queued.
    EXPECT_EQ(log[0].message, os::kMsgGetMinMaxInfo) << "limits are asked before anything is shown";
    // The queue then holds size, move, activate, focus, and the paint last.
    EXPECT_EQ(Drain(), (std::vector<uint32_t>{os::kMsgSize, os::kMsgMove, os::kMsgActivate, os::kMsgSetFocus,
                                              os::kMsgPaint}));
    os::OsRect client, outer;
    ASSERT_TRUE(os::GetClientRect(w, client));
    ASSERT_TRUE(os::GetWindowRect(w, outer));
    // 300 - 16 = 284 wide (8 on each side) and 200 - 39 = 161 tall (31 above, 8 below), the same
    // offsets as the sizing-frame case above.
    EXPECT_EQ(client, (os::OsRect{0, 0, 300 - 16, 200 - 39})) << "the size given is the outer size";
    EXPECT_EQ(outer.Width(), 300);
    // Once drained, nothing more is queued.
    EXPECT_TRUE(Drain().empty());
}

TEST_F(OsWindowTest, HiddenAndMinimisedWindowsAreNotPainted)
{
    // The window has style 0 and is not shown, so invalidating it yields no paint.
    os::WindowHandle w = Make(0, false);
    Drain();
    os::InvalidateWindow(w);
    EXPECT_TRUE(Drain().empty());
    (void)os::ShowNativeWindow(w, os::ShowCommand::Show);  // setup: what the test checks after it shows whether it took
    // Once shown, the last message drained is a paint.
    EXPECT_EQ(Drain().back(), os::kMsgPaint);
    // Setup: what the test checks after it shows whether it took.
    (void)os::ShowNativeWindow(w, os::ShowCommand::Minimize);
    os::InvalidateWindow(w);
    std::vector<uint32_t> got = Drain();
    // A minimised window gets no paint even after invalidation.
    EXPECT_EQ(std::count(got.begin(), got.end(), os::kMsgPaint), 0);
    EXPECT_TRUE(os::IsWindowMinimized(w));
}

TEST_F(OsWindowTest, KeysBecomeKeyOrSystemKeyMessages)
{
    os::WindowHandle w = Make();
    Drain();
    struct Case {
        uint8_t key;
        uint32_t modifiers;
        uint32_t message;
    };
    // Alt makes a key a system key, except together with Ctrl (AltGr). F10 and the Alt key itself
    // are system keys on their own, and Shift+F12 stays an ordinary key.
    const Case cases[] = {
        {os::kVkA, 0, os::kMsgKeyDown},
        {os::kVkA, os::kModAlt, os::kMsgSysKeyDown},
        {os::kVkA, os::kModAlt | os::kModCtrl, os::kMsgKeyDown},  // AltGr
        {os::kVkF10, 0, os::kMsgSysKeyDown},
        {os::kVkMenu, 0, os::kMsgSysKeyDown},
        {os::kVkF12, os::kModShift, os::kMsgKeyDown},
    };
    for (const Case& c : cases) {
        os::InjectInput(os::KeyInput(true, w, c.key, c.modifiers));
        os::WindowMessage m;
        ASSERT_TRUE(os::PeekWindowMessage(m));
        EXPECT_EQ(m.message, c.message) << int(c.key);
        EXPECT_EQ(m.wParam, c.key);
        // The key reads as down once its down message has been taken.
        EXPECT_TRUE(os::KeyStateDown(c.key));
        os::InjectInput(os::KeyInput(false, w, c.key, 0));
        ASSERT_TRUE(os::PeekWindowMessage(m));
        EXPECT_FALSE(os::KeyStateDown(c.key));
    }
}

TEST_F(OsWindowTest, KeyStateFollowsTheMessagesTakenNotTheKeyboardNow)
{
    os::WindowHandle w = Make();
    Drain();
    os::InjectInput(os::KeyInput(true, w, os::kVkShift, os::kModShift));
    os::InjectInput(os::KeyInput(false, w, os::kVkShift, 0));
    // Both press and release are queued before either is taken. AsyncKeyDown is already false,
    // while KeyStateDown follows only the messages peeked so far.
    EXPECT_FALSE(os::AsyncKeyDown(os::kVkShift));
    os::WindowMessage m;
    ASSERT_TRUE(os::PeekWindowMessage(m));
    EXPECT_TRUE(os::KeyStateDown(os::kVkShift));
    // Shift down also sets left Shift.
    EXPECT_TRUE(os::KeyStateDown(os::kVkLeftShift));
    ASSERT_TRUE(os::PeekWindowMessage(m));
    EXPECT_FALSE(os::KeyStateDown(os::kVkShift));
}

TEST_F(OsWindowTest, PointerMessagesAndTheirParameters)
{
    os::WindowHandle w = Make();
    Drain();
    os::InjectInput(os::MakeInput(os::InputKind::MouseMove, w, 10, -5));
    os::InjectInput(os::ButtonInput(true, w, 2, 10, 11, os::kModShift | os::kModCtrl));
    os::WindowMessage m;
    ASSERT_TRUE(os::PeekWindowMessage(m));
    // The cursor is asked for before the move message.
    EXPECT_EQ(m.message, os::kMsgSetCursor) << "the cursor is asked for before the move";
    // The low word of lParam carries the hit-test result.
    EXPECT_EQ(m.lParam & 0xFFFF, int64_t(os::kHitClient));
    ASSERT_TRUE(os::PeekWindowMessage(m));
    EXPECT_EQ(m.message, os::kMsgMouseMove);
    // y = -5 is read back as negative through PointY.
    EXPECT_EQ(os::PointY(m.lParam), -5);
    ASSERT_TRUE(os::PeekWindowMessage(m));
    EXPECT_EQ(m.message, os::kMsgRButtonDown);
    // Button 2 is the right button, and wParam combines its flag with the modifier flags.
    EXPECT_EQ(m.wParam, os::kMouseFlagRight | os::kMouseFlagShift | os::kMouseFlagControl);
}

TEST_F(OsWindowTest, WheelTurnsKeepTheirDirectionWhenFast)
{
    os::WindowHandle w = Make();
    Drain();
    // (steps, signed delta in the high word): a burst of many steps saturates
    // rather than wrapping round to the other direction.
    const std::pair<int32_t, int32_t> cases[] = {{1, 120}, {-2, -240}, {300, 32767}, {-300, -32768}};
    // Each step is 120. 300 steps would be 36000, beyond int16, so the delta saturates to 32767,
    // and -300 steps to -32768.
    for (auto [steps, delta] : cases) {
        os::InputEvent e = os::MakeInput(os::InputKind::Wheel, w, 5, 5);
        e.wheel = steps;
        os::InjectInput(e);
        os::WindowMessage m;
        ASSERT_TRUE(os::PeekWindowMessage(m));
        ASSERT_EQ(m.message, os::kMsgMouseWheel);
        // The delta is the signed high word of wParam.
        EXPECT_EQ(int16_t(uint16_t(m.wParam >> 16)), delta) << steps;
    }
}

TEST_F(OsWindowTest, DefaultHandlingClosesAndChangesShowState)
{
    os::WindowHandle w = Make();
    Drain();
    // Setup: what the test checks after it shows whether it took.
    (void)os::PostWindowMessage(w, os::kMsgSysCommand, os::kCommandMaximize, 0);
    Drain();
    EXPECT_TRUE(os::IsWindowMaximized(w));
    os::OsRect client;
    os::GetClientRect(w, client);
    // The maximised client width is 1920 less the 16 of the frame.
    EXPECT_EQ(client.Width(), 1920 - 16);
    // Setup: what the test checks after it shows whether it took.
    (void)os::PostWindowMessage(w, os::kMsgSysCommand, os::kCommandRestore, 0);
    Drain();
    os::GetClientRect(w, client);
    // Restore returns the client rectangle to its size before maximising.
    EXPECT_EQ(client, (os::OsRect{0, 0, 300 - 16, 200 - 39}));
    // Alt+F4 goes through the default handling and ends with kMsgDestroy.
    os::InjectInput(os::KeyInput(true, w, os::kVkF4, os::kModAlt));
    Drain();
    EXPECT_FALSE(os::WindowExists(w)) << "Alt+F4 closes through the default handling";
    EXPECT_EQ(log.back().message, os::kMsgDestroy);
}

TEST_F(OsWindowTest, MessagesOfAGoneWindowAreNeverDelivered)
{
    os::WindowHandle a = Make();
    os::WindowHandle b = Make();
    Drain();
    // Setup: what the test checks after it shows whether it took.
    (void)os::PostWindowMessage(a, os::kMsgUser, 1, 0);
    (void)os::PostWindowMessage(b, os::kMsgUser, 2, 0);
    (void)os::DestroyNativeWindow(a);
    // a is destroyed with a message still queued. Only b's message is delivered, and posting to a
    // afterwards fails.
    log.clear();
    Drain();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].window, b);
    EXPECT_FALSE(os::PostWindowMessage(a, os::kMsgUser, 0, 0));
}

TEST_F(OsWindowTest, TimersComeWhenDueAfterPaint)
{
    uint64_t now = 1'000'000'000;
    // The fake clock counts nanoseconds, as the millisecond interval is multiplied by 1'000'000.
    os::SetClockSource([&] { return now; });
    os::WindowHandle w = Make();
    Drain();
    // An interval of 0 is raised to kMinimumTimerInterval, so nothing is due yet.
    os::SetWindowTimer(w, 5, 0);  // raised to the minimum interval
    EXPECT_TRUE(Drain().empty());
    now += uint64_t(os::kMinimumTimerInterval) * 1'000'000;
    os::InvalidateWindow(w);
    // With both due, the timer message comes after the paint.
    EXPECT_EQ(Drain(), (std::vector<uint32_t>{os::kMsgPaint, os::kMsgTimer}));
    EXPECT_EQ(log.back().wParam, 5u);
    EXPECT_TRUE(os::KillWindowTimer(w, 5));
    now += 1'000'000'000;
    // A killed timer stays silent even a second later.
    EXPECT_TRUE(Drain().empty());
}

TEST_F(OsWindowTest, DroppedFilesCarryNamesAndPoint)
{
    os::WindowHandle w = Make();
    Drain();
    os::InputEvent e = os::MakeInput(os::InputKind::DropFile, w, 7, 8);
    e.text = "/tmp/a.png\n/tmp/b c.jpg\n";
    os::InjectInput(e);
    os::WindowMessage m;
    ASSERT_TRUE(os::PeekWindowMessage(m));
    ASSERT_EQ(m.message, os::kMsgDropFiles);
    EXPECT_EQ(os::DroppedFiles(m.wParam), (std::vector<std::string>{"/tmp/a.png", "/tmp/b c.jpg"}));
    EXPECT_EQ(os::DropPoint(m.wParam), (os::OsPoint{7, 8}));
    // FinishDrop releases the drop's file list, so the names are gone afterwards.
    os::FinishDrop(m.wParam);
    EXPECT_TRUE(os::DroppedFiles(m.wParam).empty());
}

TEST_F(OsWindowTest, InjectedDragsBecomeDragMessagesSharingTheDropsId)
{
    os::WindowHandle w = Make();
    Drain();
    os::InputEvent enter = os::MakeInput(os::InputKind::DragEnter, w, 3, 4);
    enter.text = "/tmp/a.png\n";
    os::InjectInput(enter);
    os::InjectInput(os::MakeInput(os::InputKind::DragOver, w, 5, 6));
    os::InjectInput(os::MakeInput(os::InputKind::DropFile, w, 7, 8));
    os::WindowMessage m[3];
    for (auto& one : m) ASSERT_TRUE(os::PeekWindowMessage(one));
    EXPECT_EQ(m[0].message, os::kMsgDragEnter);
    EXPECT_EQ(m[1].message, os::kMsgDragOver);
    EXPECT_EQ(m[2].message, os::kMsgDropFiles);
    EXPECT_EQ(os::PointX(m[1].lParam), 5);
    EXPECT_EQ(os::PointY(m[1].lParam), 6);
    // The enter and the drop carry the same drag id in wParam.
    EXPECT_EQ(m[0].wParam, m[2].wParam) << "the drop ends the drag it belongs to";
    EXPECT_EQ(os::DroppedFiles(m[2].wParam), (std::vector<std::string>{"/tmp/a.png"}));
    EXPECT_EQ(os::DropPoint(m[2].wParam), (os::OsPoint{7, 8}));
    for (auto& one : m) os::DispatchWindowMessage(one);
    // Dispatching the drop to the default handling finishes it.
    EXPECT_TRUE(os::DroppedFiles(m[2].wParam).empty()) << "the default handling finishes the drop";

    // Over and leave without a drag are not messages; a leave ends the drag.
    log.clear();
    // An over and a leave without an enter produce nothing. After an enter, the leave ends the
    // drag, so the following over produces nothing.
    os::InjectInput(os::MakeInput(os::InputKind::DragOver, w, 5, 6));
    os::InjectInput(os::MakeInput(os::InputKind::DragLeave, w, 0, 0));
    EXPECT_TRUE(Drain().empty());
    os::InjectInput(os::MakeInput(os::InputKind::DragEnter, w, 1, 1));
    os::InjectInput(os::MakeInput(os::InputKind::DragLeave, w, 0, 0));
    os::InjectInput(os::MakeInput(os::InputKind::DragOver, w, 5, 6));
    EXPECT_EQ(Drain(), (std::vector<uint32_t>{os::kMsgDragEnter, os::kMsgDragLeave}));
}

// Text typed: the characters beyond ASCII become character messages with
// their code points (ASCII comes as keys); a broken sequence is U+FFFD.
TEST_F(OsWindowTest, TypedTextBeyondAsciiBecomesCharacterMessages)
{
    os::WindowHandle w = Make();
    Drain();
    os::InputEvent typed = os::MakeInput(os::InputKind::Text, w);
    typed.text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x82\xA1\xC3z\xBF";  // a é € 🂡, a cut sequence, a stray byte
    os::InjectInput(typed);
    std::vector<uint64_t> chars;
    for (os::WindowMessage m; os::PeekWindowMessage(m);) {
        EXPECT_EQ(os::kMsgChar, m.message);
        chars.push_back(m.wParam);
        os::DispatchWindowMessage(m);
    }
    // 'a' and 'z' are ASCII and are not among these messages. The cut \xC3 before 'z' and the
    // stray \xBF each give U+FFFD.
    EXPECT_EQ((std::vector<uint64_t>{0xE9, 0x20AC, 0x1F0A1, 0xFFFD, 0xFFFD}), chars);
    // Held input takes no typing.
    os::SetInputHeld(true);
    // While input is held, the same text queues no message at all.
    os::InjectInput(typed);
    EXPECT_TRUE(Drain().empty());
    os::SetInputHeld(false);
}

// A window larger than the work area, or off it, is moved onto it and made
// no larger than it; one that fits stays as it is.
TEST(OsWindowFit, WindowsAreKeptOnTheWorkArea)
{
    // The work area is 1280 wide and 776 tall (24 to 800).
    const os::OsRect work{0, 24, 1280, 800};
    struct Case {
        os::OsRect outer, fitted;
    } cases[] = {
        {{100, 100, 500, 400}, {100, 100, 500, 400}},
        {{0, 24, 1280, 800}, {0, 24, 1280, 800}},
        {{0, 0, 1096, 822}, {0, 24, 1096, 800}},       // a file chooser too tall for the screen
        {{300, 200, 1396, 1022}, {184, 24, 1280, 800}},
        {{-50, 700, 150, 900}, {0, 600, 200, 800}},    // moved in, size kept
        {{0, 0, 2000, 2000}, {0, 24, 1280, 800}},
        {{10, 30, 10, 30}, {10, 30, 11, 31}},          // never below one pixel
    };
    // For example, (300, 200, 1396, 1022) is 1096 wide, which fits, so it is moved left until its
    // right edge is 1280, giving left 184. Its height of 822 exceeds 776, so it becomes 24 to 800.
    // An empty rectangle grows to 1 x 1.
    for (const Case& c : cases) EXPECT_EQ(c.fitted, os::FitOnWorkArea(c.outer, work));
}

TEST(OsKeys, CharactersOfKeys)
{
    struct Case {
        uint8_t key;
        bool shift, ctrl;
        uint8_t ch;
    };
    // Ctrl+A gives 1 and Ctrl+2 gives 0. Shift+2 gives '@', and F1 gives no character. Escape
    // gives 27 and Back gives 8.
    const Case cases[] = {
        {os::kVkA, false, false, 'a'},  {os::kVkA, true, false, 'A'},     {os::kVkA, false, true, 1},
        {os::kVk0 + 2, true, false, '@'}, {os::kVk0 + 2, false, true, 0}, {os::kVkOem7, true, false, '"'},
        {os::kVkSpace, false, false, ' '}, {os::kVkF1, false, false, 0},  {os::kVkDivide, true, false, '/'},
        {os::kVkEscape, false, false, 27}, {os::kVkBack, false, false, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(os::VirtualKeyToChar(c.key, c.shift, c.ctrl), c.ch) << int(c.key) << c.shift << c.ctrl;
    }
}

TEST_F(OsWindowTest, IconsByNameAndCursorsByNumber)
{
    // An icon name is unknown until it is registered.
    EXPECT_EQ(os::LoadIconResource("APPICON"), 0u);
    // 2 x 2 needs four pixels, and three are given.
    EXPECT_EQ(os::RegisterIcon("bad", 2, 2, {1, 2, 3}), 0u) << "pixel count must match";
    os::IconHandle icon = os::RegisterIcon("APPICON", 1, 1, {0xFF00FF00});
    EXPECT_EQ(os::LoadIconResource("APPICON"), icon);
    os::WindowHandle w = Make();
    EXPECT_TRUE(os::SetWindowIcon(w, icon));
    EXPECT_EQ(os::GetWindowIcon(w), icon);
    EXPECT_EQ(os::LoadSystemCursor(os::kCursorIBeam), os::kCursorIBeam);
    // A known system cursor's number is its handle, and an unknown number gives 0.
    EXPECT_EQ(os::LoadSystemCursor(12345), 0u);
}

}  // namespace

TEST_F(OsWindowTest, FramesShowTheirChangedRectanglesAndWholeOnceUncovered)
{
    const os::WindowHandle w = Make();
    Drain();
    // The Exposed input tells the window it was uncovered, so the next frame is shown whole.
    presentcheck::CheckChangedRectangles(w, 300, 200, [w] {
        os::InjectInput(os::MakeInput(os::InputKind::Exposed, w));
    });
    // A frame of another size than the last is shown whole.
    const std::vector<uint32_t> small = presentcheck::Frame(120, 90, 4);
    const os::OsRect one{0, 0, 8, 8};
    // Only the 8 x 8 rectangle is named, yet the far corner (119, 89) shows mark 4 because the
    // size changed from 300 x 200.
    ASSERT_TRUE(os::PresentChangedPixels(w, small.data(), 120 * 4, 120, 90, &one, 1));
    EXPECT_EQ(4, presentcheck::ShownMark(w, 119, 89));
}
