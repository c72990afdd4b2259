/*
 * Tests for TQZWindow and the screen and file-dialog helpers, run against a headless window back
 * end that the tests drive by injecting input and display data. Each fixture test starts the
 * framework and then creates windows. Calling Pump delivers whatever is queued, so the tests can
 * check exactly which callbacks ran between two frames. The Owner and Probe helpers are bound to
 * window callbacks with MakeMethod and record what the window tells its owner. The file-dialog
 * tests use queued answers and read back the requests the dialog recorded.
 */
#include "qz7events.h"
#include "qz7window.h"
#include "osDesktop.h"
#include "osFileDialog.h"
#include "osKeys.h"

#include <gtest/gtest.h>

namespace os = plat::os;

namespace {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The headless back end is chosen before FrameworkStart so that every window created
        // afterwards belongs to it.
        os::SelectWindowBackEnd(os::WindowBackEnd::Headless);
        FrameworkStart("test");
    }
    void TearDown() override
    {
        // The message-box handler and default-procedure observer are cleared before the framework
        // stops, because test lambdas capture locals by reference and would otherwise outlive
        // them; ResetWindowSystem comes last so the next test starts with no windows left over.
        os::SetMessageBoxHandler(nullptr);
        os::SetDefaultProcedureObserver(nullptr);
        FrameworkStop();
        os::ResetWindowSystem();
    }
    // Runs one frame of the framework; callbacks only fire during a pump, which is why every test
    // pumps after creating windows or injecting input.
    static void Pump() { PumpFrame(); }
};

// Records what the window's owner hears, in order.
struct Owner {
    // Callbacks append one entry each, so a test can compare both the order and the count of what
    // arrived.
    std::vector<std::string> log;
    // Returned by Query; in the close table, 0 keeps the window and 1 lets the close go on.
    int32_t queryAnswer = 1;
    bool restoreFlagSeen = false;
    TQZWindow* window = nullptr;

    void Resize(int32_t w, int32_t h)
    {
        log.push_back("size " + std::to_string(w) + "x" + std::to_string(h));
        // The restore flag is read inside the resize callback because it is cleared again by the
        // time the pump returns.
        if (window) restoreFlagSeen = window->RestoreFlag();
    }
    bool PaintIt(TQZWindow*, int64_t)
    {
        log.push_back("paint");
        return false;
    }
    int32_t Query(TQZWindow*)
    {
        log.push_back("query");
        return queryAnswer;
    }
    void Closing(TQZWindow*) { log.push_back("close"); }
    bool Message(uint32_t m, uint64_t, int64_t)
    {
        log.push_back("user " + std::to_string(m));
        // Returning true marks the message as handled, so it does not reach default handling.
        return true;
    }
};

// No callback fires and the window is not active until the first pump; that pump gives one resize
// followed by one paint.
TEST_F(WindowTest, CreationDeliversSizeThenActivationThenPaint)
{
    Owner owner;
    TQZWindow w;
    owner.window = &w;
    w.onResize = MakeMethod<&Owner::Resize>(&owner);
    w.onPaint = MakeMethod<&Owner::PaintIt>(&owner);
    w.Create("Main", QZWS_SIZING | QZWS_MAXBOX, 640, 480);
    EXPECT_FALSE(w.Closed());
    EXPECT_EQ(w.ShowState(), QZSHOW_NORMAL);
    EXPECT_FALSE(w.Active());
    Pump();
    // The size given is the client size; the frame comes on top of it.
    ASSERT_EQ(owner.log, (std::vector<std::string>{"size 640x480", "paint"}));
    EXPECT_TRUE(w.Active());
    EXPECT_TRUE(w.Focused());
    EXPECT_EQ(w.GetClientSize(), (TQZPoint{640, 480}));
    // Nothing has been invalidated, so a second pump adds no entries to the log.
    Pump();
    EXPECT_EQ(owner.log.size(), 2u) << "nothing new: no second paint";
}

TEST_F(WindowTest, PaintComesAfterEverythingElseQueued)
{
    TQZWindow w("Main", 0, 320, 200);
    // This pump completes the first paint before the probe is attached, so the probe only sees the
    // paint caused by Invalidate.
    Pump();
    struct Probe {
        int32_t keysAtPaint = -1;
        TQZPoint mouseAtPaint;
        bool PaintIt(TQZWindow*, int64_t)
        {
            keysAtPaint = GetKeyboard()->KeyCount();
            mouseAtPaint = GetMouse()->GetPosition();
            return true;
        }
    } probe;
    w.onPaint = MakeMethod<&Probe::PaintIt>(&probe);
    // Invalidate comes before the key and move are injected, yet the paint sees both, which means
    // painting waits until all queued input has been handled.
    w.Invalidate();
    os::InjectInput(os::KeyInput(true, w.Handle(), os::kVkA));
    os::InjectInput(os::MakeInput(os::InputKind::MouseMove, w.Handle(), 12, 34));
    Pump();
    EXPECT_EQ(probe.keysAtPaint, 1);
    EXPECT_EQ(probe.mouseAtPaint, (TQZPoint{12, 34}));
}

// Close(true) asks through the message box with the default caption and text. Cancel leaves the
// window and its handle in place.
TEST_F(WindowTest, CloseConfirmationCancelKeepsTheWindowOkClosesIt)
{
    std::vector<os::MessageBoxRequest> shown;
    os::BoxAnswer answer = os::BoxAnswer::Cancel;
    TQZWindow w("Main", 0, 320, 200);
    Pump();
    os::SetMessageBoxHandler([&](const os::MessageBoxRequest& r) {
        shown.push_back(r);
        return answer;
    });
    w.Close(true);
    Pump();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Close");
    EXPECT_EQ(shown[0].text, "Are you sure you want to close?");
    EXPECT_EQ(shown[0].buttons, os::BoxButtons::OkCancel);
    EXPECT_EQ(shown[0].icon, os::BoxIcon::Question);
    EXPECT_FALSE(w.Closed());
    EXPECT_TRUE(w.HandleExists());

    // The user closing the window asks the same question.
    answer = os::BoxAnswer::Ok;
    // A close request from the back end goes through the same confirmation, and answering Ok
    // destroys the handle.
    os::InjectInput(os::MakeInput(os::InputKind::CloseRequest, w.Handle()));
    Pump();
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_TRUE(w.Closed());
    EXPECT_FALSE(w.HandleExists());
}

// Close(false) shows no box even when a confirmation text is set, and it empties that text.
TEST_F(WindowTest, CloseWithoutConfirmationAsksNothing)
{
    int boxes = 0;
    TQZWindow w("Main", 0, 320, 200);
    w.confirmation = "Quit?";
    os::SetMessageBoxHandler([&](const os::MessageBoxRequest&) {
        ++boxes;
        return os::BoxAnswer::Cancel;
    });
    w.Close(false);
    Pump();
    EXPECT_EQ(boxes, 0);
    EXPECT_TRUE(w.Closed());
    EXPECT_TRUE(w.confirmation.empty());
}

// Each case builds a fresh window and owner. A query callback returning 0 keeps the window, an
// installed close callback keeps it even when the query allows, and QZWS_KEEPONCLOSE keeps it
// without calling anything.
TEST_F(WindowTest, CloseCallbacksAndKeepFlagDecide)
{
    struct Case {
        const char* name;
        uint32_t flags;
        int32_t queryAnswer;  // -1: no query callback
        bool closeCallback;
        bool closes;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"nothing set", 0, -1, false, true, {}},
        {"query refuses", 0, 0, true, false, {"query"}},
        {"query allows, close callback decides", 0, 1, true, false, {"query", "close"}},
        {"keep flag", QZWS_KEEPONCLOSE, -1, false, false, {}},
        {"query allows", 0, 1, false, true, {"query"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Owner owner;
        owner.queryAnswer = c.queryAnswer;
        TQZWindow w("Main", c.flags, 100, 100);
        // A queryAnswer of -1 means no query callback is installed at all.
        if (c.queryAnswer >= 0) w.onCloseQuery = MakeMethod<&Owner::Query>(&owner);
        if (c.closeCallback) w.onClose = MakeMethod<&Owner::Closing>(&owner);
        os::InjectInput(os::MakeInput(os::InputKind::CloseRequest, w.Handle()));
        Pump();
        EXPECT_EQ(w.Closed(), c.closes);
        // A window that is not closed still has its handle, and a closed one has none.
        EXPECT_EQ(w.HandleExists(), !c.closes);
        EXPECT_EQ(owner.log, c.heard);
    }
}

TEST_F(WindowTest, MinimumAndMaximumClientSizeLimitUserSizing)
{
    Owner owner;
    TQZWindow w("Main", QZWS_SIZING | QZWS_MAXBOX, 1024, 768);
    owner.window = &w;
    w.onResize = MakeMethod<&Owner::Resize>(&owner);
    w.SetMinClientSize(900, 700);
    w.SetMaxClientSize(1200, 1000);

    os::MinMaxInfo info;
    w.GetMinMaxInfo(info);
    // The frame is measured by growing an empty rect with caption and sizing-frame styles. The
    // track limits are the client limits plus this frame; for example, the minimum width is 900
    // plus the frame width.
    os::OsRect frame = os::AdjustForFrame({0, 0, 0, 0}, os::kStyleCaption | os::kStyleSizingFrame, 0);
    ASSERT_GT(frame.Width(), 0);
    EXPECT_EQ(info.minTrackSize, (os::OsPoint{900 + frame.Width(), 700 + frame.Height()}));
    EXPECT_EQ(info.maxTrackSize, (os::OsPoint{1200 + frame.Width(), 1000 + frame.Height()}));
    Pump();

    struct Drag {
        int32_t w, h;
        TQZPoint expected;
    };
    // Each axis is clamped on its own: 500x400 becomes 900x700, 950x300 becomes 950x700, 1100x900
    // passes unchanged, and 3000x3000 becomes 1200x1000.
    const Drag drags[] = {
        {500, 400, {900, 700}},    // below the minimum on both sides
        {950, 300, {950, 700}},    // one side only
        {1100, 900, {1100, 900}},  // inside
        {3000, 3000, {1200, 1000}},
    };
    for (const Drag& d : drags) {
        owner.log.clear();
        os::InjectInput(os::MakeInput(os::InputKind::Resized, w.Handle(), d.w, d.h));
        Pump();
        EXPECT_EQ(w.GetClientSize(), d.expected) << d.w << "x" << d.h;
        ASSERT_FALSE(owner.log.empty());
        // The resize callback receives the clamped size, not the size that was injected.
        EXPECT_EQ(owner.log[0], "size " + std::to_string(d.expected.x) + "x" + std::to_string(d.expected.y));
    }
}

TEST_F(WindowTest, LimitsNeedBothPartsAndFollowTheFrameFlags)
{
    // With QZWS_NOADJUST the track size equals the client limit, with no frame added.
    TQZWindow plain("A", QZWS_NOADJUST | QZWS_SIZING, 300, 300);
    plain.SetMinClientSize(900, 700);
    os::MinMaxInfo info;
    plain.GetMinMaxInfo(info);
    EXPECT_EQ(info.minTrackSize, (os::OsPoint{900, 700})) << "no frame added";

    TQZWindow half("B", QZWS_SIZING, 300, 300);
    // A limit that has a zero part sets neither track size, so both stay at zero.
    half.SetMinClientSize(900, 0);
    os::MinMaxInfo none;
    half.GetMinMaxInfo(none);
    EXPECT_EQ(none.minTrackSize, (os::OsPoint{0, 0}));
    EXPECT_EQ(none.maxTrackSize, (os::OsPoint{0, 0}));
}

// Maximising gives the client size from GetMaxClientSize for the same flags, and restoring brings
// back 640x480. The restore flag is false during the resize that follows a restore from maximised,
// and true during a plain resize of a normal window.
TEST_F(WindowTest, ShowStatesFollowSizeMessagesAndRestoreFlag)
{
    Owner owner;
    TQZWindow w("Main", QZWS_SIZING | QZWS_MAXBOX, 640, 480);
    owner.window = &w;
    w.onResize = MakeMethod<&Owner::Resize>(&owner);
    Pump();
    w.SetShowState(QZSHOW_MAXIMISED);
    Pump();
    EXPECT_EQ(w.ShowState(), QZSHOW_MAXIMISED);
    TQZPoint max = GetMaxClientSize(QZWS_SIZING | QZWS_MAXBOX);
    EXPECT_EQ(w.GetClientSize(), max);
    w.SetShowState(QZSHOW_NORMAL);
    Pump();
    EXPECT_EQ(w.ShowState(), QZSHOW_NORMAL);
    EXPECT_FALSE(owner.restoreFlagSeen) << "restored from maximised";
    EXPECT_EQ(w.GetClientSize(), (TQZPoint{640, 480}));
    os::InjectInput(os::MakeInput(os::InputKind::Resized, w.Handle(), 700, 500));
    Pump();
    EXPECT_TRUE(owner.restoreFlagSeen) << "a plain resize of a normal window";
    EXPECT_FALSE(w.RestoreFlag());
    w.SetShowState(QZSHOW_MINIMISED);
    Pump();
    EXPECT_EQ(w.ShowState(), QZSHOW_MINIMISED);
    // Minimising also leaves the window inactive.
    EXPECT_FALSE(w.Active());
}

TEST_F(WindowTest, SystemKeysReachTheKeyboardOnlyForF10)
{
    TQZWindow w("Main", 0, 100, 100);
    Pump();
    TQZKeyboard* kb = GetKeyboard();
    // translateKeys is turned off so the raw key value can be compared.
    kb->translateKeys = false;
    // Adding the letter's offset from A to kVkA gives the X key, which is pressed with Alt held as
    // a system key and must not reach the keyboard.
    os::InjectInput(os::KeyInput(true, w.Handle(), os::kVkA + ('X' - 'A'), os::kModAlt));
    os::InjectInput(os::KeyInput(true, w.Handle(), os::kVkF10));
    Pump();
    ASSERT_EQ(kb->KeyCount(), 1);
    // Only the F10 press reaches the keyboard, and its stored value is compared as a whole.
    EXPECT_EQ(kb->ReadKey(), 0x01000079u);
}

TEST_F(WindowTest, UserMessagesGoToTheCallbackOthersToDefaultHandling)
{
    Owner owner;
    std::vector<uint32_t> defaults;  // outlives the window, which closes at the end
    TQZWindow w("Main", 0, 100, 100);
    w.onMessage = MakeMethod<&Owner::Message>(&owner);
    Pump();
    // The observer is installed after the first pump so that messages from window creation are not
    // recorded. Only the two posted messages below matter.
    os::SetDefaultProcedureObserver([&](const os::WindowMessage& m) { defaults.push_back(m.message); });
    // Setup: what the test checks after it shows whether it took.
    (void)os::PostWindowMessage(w.Handle(), 0x0401, 0, 0);
    (void)os::PostWindowMessage(w.Handle(), 0x0300, 0, 0);
    Pump();
    // 0x0401 reaches the callback and is logged in decimal as 1025; 0x0300 bypasses the callback
    // and reaches default handling.
    EXPECT_EQ(owner.log, (std::vector<std::string>{"user 1025"}));
    EXPECT_EQ(defaults, (std::vector<uint32_t>{0x0300}));
}

TEST_F(WindowTest, LastWindowGoneUnregistersClassAndPump)
{
    // The class registration and the frame handler are shared: the first window adds one frame
    // handler, the second adds none, and both are removed only when the last window is destroyed.
    int32_t before = EventManager()->HandlerCount(QZEVENT_FRAME);
    auto a = std::make_unique<TQZWindow>("A", 0, 100, 100);
    auto b = std::make_unique<TQZWindow>("B", 0, 100, 100);
    EXPECT_TRUE(WindowClassRegistered());
    EXPECT_EQ(EventManager()->HandlerCount(QZEVENT_FRAME), before + 1);
    a.reset();
    EXPECT_TRUE(WindowClassRegistered());
    b.reset();
    EXPECT_FALSE(WindowClassRegistered());
    EXPECT_EQ(EventManager()->HandlerCount(QZEVENT_FRAME), before);
    EXPECT_EQ(os::WindowCount(), 0u);
}

// QZWS_KEEPONCLOSE stops a close request, but destroying the object still destroys the handle and
// its timers.
TEST_F(WindowTest, WindowKeptByItsCallbacksStillGoesWithItsObject)
{
    auto w = std::make_unique<TQZWindow>("A", QZWS_KEEPONCLOSE, 100, 100);
    os::WindowHandle h = w->Handle();
    w->SetTimer(7, 50);
    w.reset();
    EXPECT_FALSE(os::WindowExists(h));
    // KillWindowTimer returns false because timer 7 no longer exists.
    EXPECT_FALSE(os::KillWindowTimer(h, 7)) << "the timer went with the window";
}

// The mouse is captured on the first button press and stays captured while any button is down; it
// is released when the last button goes up.
TEST_F(WindowTest, MouseButtonsCaptureAndCarryModifiers)
{
    TQZWindow w("Main", 0, 300, 300);
    Pump();
    os::InjectInput(os::ButtonInput(true, w.Handle(), 1, 10, 20, os::kModShift));
    Pump();
    TQZMouse* mouse = GetMouse();
    EXPECT_EQ(os::CaptureWindow(), w.Handle());
    EXPECT_TRUE(mouse->IsButtonDown(1));
    os::InjectInput(os::ButtonInput(true, w.Handle(), 2, 11, 21));
    os::InjectInput(os::ButtonInput(false, w.Handle(), 1, 12, 22, os::kModCtrl));
    Pump();
    EXPECT_EQ(os::CaptureWindow(), w.Handle()) << "right button still down";
    os::InjectInput(os::ButtonInput(false, w.Handle(), 2, 13, 23));
    Pump();
    EXPECT_EQ(os::CaptureWindow(), 0u);

    // Events come out in the order they happened. The modifier bits from the back end become
    // QZKEY_SHIFT and QZKEY_CTRL.
    TQZMouseEvent e = mouse->PopEventFor(0);
    EXPECT_EQ(e.button, 1);
    EXPECT_TRUE(e.down);
    EXPECT_EQ(e.modifiers, QZKEY_SHIFT);
    EXPECT_EQ((TQZPoint{e.x, e.y}), (TQZPoint{10, 20}));
    // This discards the right-button press so that the next event popped is the left-button
    // release.
    mouse->PopEventFor(0);
    e = mouse->PopEventFor(0);
    EXPECT_EQ(e.button, 1);
    EXPECT_FALSE(e.down);
    EXPECT_EQ(e.modifiers, QZKEY_CTRL);
}

TEST_F(WindowTest, DeactivationReleasesHeldButtonsAtNowhere)
{
    TQZWindow w("Main", 0, 300, 300);
    Pump();
    os::InjectInput(os::ButtonInput(true, w.Handle(), 3, 5, 5));
    Pump();
    // The press is popped first, so the next event can only come from the focus loss.
    GetMouse()->PopEventFor(0);
    os::InjectInput(os::MakeInput(os::InputKind::FocusLost, w.Handle()));
    Pump();
    EXPECT_FALSE(w.Active());
    // Losing focus sends an up event for each held button at QZ_NOWHERE and clears the mouse
    // position.
    TQZMouseEvent e = GetMouse()->PopEventFor(0);
    EXPECT_EQ(e.button, 3);
    EXPECT_FALSE(e.down);
    EXPECT_EQ((TQZPoint{e.x, e.y}), QZ_NOWHERE);
    EXPECT_FALSE(GetMouse()->HasPosition());
}

TEST_F(WindowTest, WheelMovesAndLeavingTheWindow)
{
    TQZWindow w("Main", 0, 300, 300);
    Pump();
    os::InjectInput(os::MakeInput(os::InputKind::MouseMove, w.Handle(), -3, 40));
    os::InputEvent wheel = os::MakeInput(os::InputKind::Wheel, w.Handle(), 5, 5);
    // A wheel value of -2 is read back as -240 from TakeWheel.
    wheel.wheel = -2;
    os::InjectInput(wheel);
    Pump();
    EXPECT_EQ(GetMouse()->TakeWheel(), -240);
    EXPECT_EQ(GetMouse()->GetPosition(), (TQZPoint{-3, 40})) << "signed 16-bit positions";
    os::InjectInput(os::MakeInput(os::InputKind::MouseLeave, w.Handle()));
    Pump();
    // Leaving the window sets the position to QZ_NOWHERE.
    EXPECT_EQ(GetMouse()->GetPosition(), QZ_NOWHERE);
    // Leaving again without a move in between tells nothing new.
    os::InjectInput(os::MakeInput(os::InputKind::MouseMove, w.Handle(), 1, 1));
    os::InjectInput(os::MakeInput(os::InputKind::MouseLeave, w.Handle()));
    os::InjectInput(os::MakeInput(os::InputKind::MouseLeave, w.Handle()));
    Pump();
    EXPECT_EQ(GetMouse()->GetPosition(), QZ_NOWHERE);
}

TEST_F(WindowTest, CursorRequestsSetOrHideThePointerAndFireTheEvent)
{
    // The handler lambda captures nothing, so the counter it updates is static and is reset here
    // on each run.
    static int fired = 0;
    fired = 0;
    AddHandler(QZEVENT_CURSOR, [](void*) -> int32_t { ++fired; return 0; }, QZHANDLER_PERSISTENT);
    TQZWindow w("Main", 0, 300, 300);
    Pump();
    os::InjectInput(os::MakeInput(os::InputKind::MouseMove, w.Handle(), 1, 1));
    Pump();
    // With no cursor set on the window, the class cursor shows and the cursor event does not fire.
    EXPECT_EQ(os::CurrentCursor(), os::kCursorArrow) << "nothing set: the class cursor";
    EXPECT_EQ(fired, 0);
    w.cursor = os::LoadSystemCursor(os::kCursorHand);
    os::InjectInput(os::MakeInput(os::InputKind::MouseMove, w.Handle(), 2, 2));
    Pump();
    EXPECT_EQ(os::CurrentCursor(), os::kCursorHand);
    w.cursorVisible = false;
    os::InjectInput(os::MakeInput(os::InputKind::MouseMove, w.Handle(), 3, 3));
    Pump();
    // When cursorVisible is false the pointer is hidden and the current cursor reads 0. The event
    // fired once for the hand cursor and once for the hidden pointer, which gives 2.
    EXPECT_EQ(os::CurrentCursor(), 0u);
    EXPECT_EQ(fired, 2);
}

TEST_F(WindowTest, ScreenRoutinesUseTheDisplay)
{
    os::DisplayInfo d;
    d.bounds = {0, 0, 2560, 1440};
    d.workArea = {0, 0, 2560, 1400};
    d.dpiX = 144;
    d.dpiY = 120;
    // The screen routines read from the headless display: 2560x1440 bounds with a 2560x1400 work
    // area.
    os::SetHeadlessDisplays({d});
    EXPECT_EQ(GetScreenSize(), (TQZPoint{2560, 1440}));
    EXPECT_EQ(GetWorkArea(), (TQZRect{0, 0, 2560, 1400}));
    os::OsRect f = os::AdjustForFrame({0, 0, 0, 0}, 0xCA0000 | os::kStyleSizingFrame, 0);
    // A sizing window's maximum client size is the work area minus the frame; a popup gets the
    // whole work area.
    EXPECT_EQ(GetMaxClientSize(QZWS_SIZING), (TQZPoint{2560 - f.Width(), 1400 - f.Height()}));
    EXPECT_EQ(GetMaxClientSize(QZWS_POPUP), (TQZPoint{2560, 1400}));
    EXPECT_FLOAT_EQ(GetMonitorScale(nullptr), 1.25f);
    // With both dpi values set the scale is 1.25; a horizontal dpi of zero makes it 1.0.
    d.dpiX = 0;
    os::SetHeadlessDisplays({d});
    EXPECT_FLOAT_EQ(GetMonitorScale(nullptr), 1.0f);
}

TEST_F(WindowTest, VideoWindowStylesByKind)
{
    struct Case {
        int32_t kind;
        uint32_t mode;
        uint32_t flags;
        bool shown;
    };
    // Kind 0 is framed and hidden. Mode 0x0008 adds QZWS_TOPMOST and mode 0x0004 drops
    // QZWS_SIZING. Kinds 1 and 2 are popups that are shown on creation.
    const Case cases[] = {
        {0, 0, QZWS_SIZING | QZWS_MAXBOX, false},
        {0, 0x0008, QZWS_SIZING | QZWS_MAXBOX | QZWS_TOPMOST, false},
        {0, 0x0004, QZWS_MAXBOX, false},
        {1, 0, QZWS_POPUP, true},
        {2, 0x0008, QZWS_POPUP | QZWS_TOPMOST, true},
    };
    for (const Case& c : cases) {
        auto w = CreateVideoWindow(800, 600, c.kind, c.mode);
        EXPECT_EQ(w->Flags(), c.flags) << c.kind << "/" << c.mode;
        EXPECT_EQ(os::IsWindowShown(w->Handle()), c.shown);
        EXPECT_EQ(w->Title(), "QZ7Application");
    }
}

TEST_F(WindowTest, ClientSizeIsSetThroughTheFrame)
{
    TQZWindow framed("A", QZWS_SIZING, 640, 480);
    framed.SetClientSize(800, 600);
    EXPECT_EQ(framed.GetClientSize(), (TQZPoint{800, 600}));
    os::OsRect outer;
    os::GetWindowRect(framed.Handle(), outer);
    // The outer rect of a framed window is wider than its client area, while a popup's outer rect
    // equals its client area at the origin.
    EXPECT_GT(outer.Width(), 800);

    TQZWindow popup("B", QZWS_POPUP, 640, 480);
    popup.SetClientSize(320, 200);
    os::GetWindowRect(popup.Handle(), outer);
    EXPECT_EQ(outer, (os::OsRect{0, 0, 320, 200}));

    // QZWS_NOHANDLE creates no handle, so SetClientSize does nothing, the size reads as zero, and
    // the window counts as closed.
    TQZWindow unmade("C", QZWS_NOHANDLE, 640, 480);
    unmade.SetClientSize(10, 10);  // no window: nothing happens
    EXPECT_EQ(unmade.GetClientSize(), (TQZPoint{0, 0}));
    EXPECT_TRUE(unmade.Closed());
}

TEST_F(WindowTest, SwitchingIntoPopupCoversTheScreen)
{
    TQZWindow w("Main", QZWS_SIZING | QZWS_MAXBOX, 640, 480);
    // After switching to a popup, the pump leaves the client area covering the screen, with
    // caption and sizing bits removed from the style.
    w.SetStyle(QZWS_POPUP);
    Pump();
    EXPECT_EQ(w.GetClientSize(), GetScreenSize());
    uint32_t style = 0, ex = 0;
    os::GetWindowStyle(w.Handle(), style, ex);
    EXPECT_EQ(style & (os::kStyleCaption | os::kStyleSizingFrame), 0u);
    EXPECT_NE(style & os::kStylePopup, 0u);
}

}  // namespace

namespace {

TEST(WindowFileDialog, TheChosenNameOrEmptyWhenCancelled)
{
    // The chosen path is over 300 characters long, and it must come back at full length.
    const std::string chosen = "/home/u/" + std::string(300, 'd') + "/Basic deck.cards";
    os::PushFileDialogAnswer(chosen);
    // Answers are used in the order they were pushed: the first dialog gets the name, and the
    // second gets no answer, which ShowFileDialog returns as an empty string.
    os::PushFileDialogAnswer(std::nullopt);
    EXPECT_EQ(chosen, ShowFileDialog(nullptr, "Open Cardset", "Basic.cards", false));
    EXPECT_EQ("", ShowFileDialog(nullptr, "", "", true));
    const std::vector<os::FileDialogRequest> shown = os::TakeFileDialogRequests();
    ASSERT_EQ(2u, shown.size());
    EXPECT_EQ("Open Cardset", shown[0].title);
    EXPECT_EQ("Basic.cards", shown[0].initialName);
    EXPECT_FALSE(shown[0].save);
    EXPECT_TRUE(shown[1].save);
    // A save dialog given no filters is offered a single "All Files" filter.
    ASSERT_EQ(1u, shown[1].filters.size());
    EXPECT_EQ("All Files", shown[1].filters[0].name);
}

TEST(WindowFileDialog, OffersTheKindsGivenAndFitsTheWorkArea)
{
    os::PushFileDialogAnswer(std::nullopt);
    EXPECT_EQ("", ShowFileDialog(nullptr, "Save image as", "", true, {{"PNG pictures", "*.png *.PNG"}}));
    const std::vector<os::FileDialogRequest> shown = os::TakeFileDialogRequests();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ((std::vector<os::FileFilter>{{"PNG pictures", "*.png *.PNG"}}), shown[0].filters);
    const os::OsRect work = os::GetDisplayInfo(0).workArea;
    EXPECT_GT(shown[0].width, 0);
    // The dialog leaves a margin of 48 across and 96 down within the work area.
    EXPECT_LE(shown[0].width + 48, work.Width());
    EXPECT_LE(shown[0].height + 96, work.Height());
    // A roomy screen gets the program's own size; a 1280 x 800 one (less a
    // panel) a dialog whose buttons stay on it; a tiny one what there is.
    EXPECT_EQ((TQZPoint{900, 640}), FileDialogSize({0, 0, 1920, 1080}));
    EXPECT_EQ((TQZPoint{900, 640}), FileDialogSize({0, 0, 1280, 736}));
    // With height 735, subtracting the 96 margin gives 639, one short of 640. For 600x472,
    // subtracting 48 and 96 gives 552x376. A 10x10 area falls to the floor of 1x1.
    EXPECT_EQ((TQZPoint{900, 639}), FileDialogSize({0, 0, 1280, 735}));
    EXPECT_EQ((TQZPoint{552, 376}), FileDialogSize({0, 0, 600, 472}));
    EXPECT_EQ((TQZPoint{1, 1}), FileDialogSize({0, 0, 10, 10}));
}

}  // namespace
