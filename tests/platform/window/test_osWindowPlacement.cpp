// Placement records and full-screen modes, headless and on SDL's dummy video.
#include "osWindow.h"
#include "testutil.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace os = plat::os;

namespace {

// Lays out each value as four little-endian bytes, going through uint32_t so negatives shift with
// defined results: 44 gives 2C 00 00 00 and -1 gives four FF bytes.
std::vector<uint8_t> Record(std::initializer_list<int32_t> fields)
{
    std::vector<uint8_t> b;
    for (int32_t v : fields)
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    return b;
}

TEST(PlacementRecordTest, EncodesTheSystemsFieldOrder)
{
    os::WindowPlacement p;
    p.flags = 2;
    p.showCommand = os::kShowMaximized;
    p.minPosition = {-1, -1};
    p.maxPosition = {-8, -8};
    p.normalPosition = {100, 50, 1124, 818};
    std::vector<uint8_t> b = os::EncodePlacement(p);
    // Eleven 32-bit fields make the 44 bytes: the length itself first, then flags, the show
    // command (3 for maximised here), the minimised and maximised points, and the normal rectangle
    // as left, top, right, bottom.
    EXPECT_EQ(b, Record({44, 2, 3, -1, -1, -8, -8, 100, 50, 1124, 818}));
    os::WindowPlacement back;
    ASSERT_TRUE(os::DecodePlacement(b.data(), b.size(), back));
    EXPECT_EQ(back, p);
}

TEST(PlacementRecordTest, OnlyA44ByteRecordThatSaysSoIsRead)
{
    const std::vector<uint8_t> good = Record({44, 0, 1, -1, -1, -1, -1, 10, 10, 500, 400});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ok;
    };
    // One byte short of and one byte past the good 44-byte record.
    std::vector<uint8_t> shortRecord(good.begin(), good.end() - 1), longRecord = good;
    longRecord.push_back(0);
    // A record is read only when it is 44 bytes long and its first field says 44; either condition
    // alone, as in four bytes saying 44 or a 44-byte record saying 40, is refused.
    const Case cases[] = {
        {"the record", good, true},
        {"length field 40", Record({40, 0, 1, -1, -1, -1, -1, 10, 10, 500, 400}), false},
        {"length field 0", Record({0, 0, 1, -1, -1, -1, -1, 10, 10, 500, 400}), false},
        {"43 bytes", shortRecord, false},
        {"45 bytes", longRecord, false},
        {"empty", {}, false},
        {"four bytes saying 44", Record({44}), false},
    };
    for (const Case& c : cases) {
        os::WindowPlacement p;
        EXPECT_EQ(c.ok, os::DecodePlacement(c.bytes.data(), c.bytes.size(), p)) << c.name;
    }
}

// Two displays side by side: the first 1920 x 1080 with a work area 40 px shorter at its foot, the
// second from x 1920 to 3200 and 1024 high with no bar. The 640 x 480 window at 40,30 lies on the
// first.
class PlacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        os::SelectWindowBackEnd(os::WindowBackEnd::Headless);
        os::DisplayInfo one, two;
        one.bounds = {0, 0, 1920, 1080};
        one.workArea = {0, 0, 1920, 1040};
        two.bounds = {1920, 0, 3200, 1024};
        two.workArea = {1920, 0, 3200, 1024};
        os::SetHeadlessDisplays({one, two});
        os::WindowCreation c;
        c.title = "T";
        c.style = os::kStyleCaption | os::kStyleSizingFrame;
        c.x = 40;
        c.y = 30;
        c.width = 640;
        c.height = 480;
        window = os::CreateNativeWindow(c, [](const os::WindowMessage& m) { return os::DefaultWindowProcedure(m); });
        ASSERT_NE(window, 0u);
        // Messages from creation are dispatched before any test measures the window.
        Drain();
    }
    void TearDown() override { os::ResetWindowSystem(); }
    void Drain()
    {
        os::WindowMessage m;
        while (os::PeekWindowMessage(m)) os::DispatchWindowMessage(m);
    }
    os::OsRect Outer()
    {
        os::OsRect r;
        os::GetWindowRect(window, r);
        return r;
    }
    // Only the show command and the normal rectangle are set; the other placement fields keep
    // their defaults.
    os::WindowPlacement At(os::OsRect normal, uint32_t show = os::kShowNormal)
    {
        os::WindowPlacement p;
        p.showCommand = show;
        p.normalPosition = normal;
        return p;
    }
    os::WindowHandle window = 0;
};

TEST_F(PlacementTest, NormalAndMaximisedPlacementsComeBackAsSaved)
{
    ASSERT_TRUE(os::SetWindowPlacement(window, At({200, 100, 1224, 868})));
    Drain();
    // The normal rectangle places the outer frame, not the client area.
    EXPECT_EQ(Outer(), (os::OsRect{200, 100, 1224, 868}));
    EXPECT_FALSE(os::IsWindowMaximized(window));
    os::WindowPlacement got;
    ASSERT_TRUE(os::GetWindowPlacement(window, got));
    EXPECT_EQ(got.showCommand, os::kShowNormal);
    EXPECT_EQ(got.normalPosition, (os::OsRect{200, 100, 1224, 868}));

    // Maximised on the second display, the normal rectangle is kept as the one to restore to.
    ASSERT_TRUE(os::SetWindowPlacement(window, At({2000, 50, 2800, 650}, os::kShowMaximized)));
    Drain();
    EXPECT_TRUE(os::IsWindowMaximized(window));
    ASSERT_TRUE(os::GetWindowPlacement(window, got));
    EXPECT_EQ(got.showCommand, os::kShowMaximized);
    EXPECT_EQ(got.normalPosition, (os::OsRect{2000, 50, 2800, 650})) << "the rectangle to restore";

    // Back to a normal placement from the maximised one.
    ASSERT_TRUE(os::SetWindowPlacement(window, At({10, 10, 810, 610})));
    Drain();
    EXPECT_FALSE(os::IsWindowMaximized(window));
    EXPECT_EQ(Outer(), (os::OsRect{10, 10, 810, 610}));
}

TEST_F(PlacementTest, APlacementOffEveryDisplayOrWithoutASizeIsRefused)
{
    const os::OsRect before = Outer();
    const os::OsRect refused[] = {
        {-3000, 100, -2000, 700},   // left of every display
        {100, 1040, 900, 1600},     // below the first display's work area, beside none
        {3200, 0, 4000, 600},       // just right of the second display
        {500, 500, 500, 900},       // no width
        {500, 500, 900, 400},       // upside down
        {INT32_MAX - 1, 0, INT32_MIN + 5, 600},  // a width that wraps 32 bits
        {INT32_MIN, 0, INT32_MAX, 600},          // covers the display, but no screen is that wide
        {100, -40000, 900, 600},                 // beyond the 16-bit coordinates of window messages
    };
    // Each rectangle is refused on its own; the window's outer rectangle, read after draining,
    // must not have moved.
    for (const os::OsRect& r : refused)
        EXPECT_FALSE(os::SetWindowPlacement(window, At(r))) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    Drain();
    EXPECT_EQ(Outer(), before);
    // A rectangle that only partly overlaps the second display is fine.
    EXPECT_TRUE(os::SetWindowPlacement(window, At({3000, 900, 3800, 1500})));
}

// A placement partly off the screen, or larger than the display, is made
// whole inside the work area of the display it lies most on.
TEST_F(PlacementTest, APlacementIsFittedIntoTheWorkAreaOfItsDisplay)
{
    // Worked cases: a 768-high window reaching 1068 moves up 28 to end at the work area's 1040;
    // the 800 x 600 rectangle at 3000,900 overlaps only the second display and is pushed left to
    // end at 3200 and up to end at 1024, giving 2400,424; a 1200-high one is cut to the 1040 work
    // area; a 1600-wide one at 1800 lies more on the second display, 1280 px against 120, and is
    // cut to its 1920 to 3200.
    const struct {
        const char* what;
        os::OsRect saved, fitted;
    } cases[] = {
        {"inside already", {200, 100, 1224, 868}, {200, 100, 1224, 868}},
        {"its bottom below the work area (the task bar)", {200, 300, 1224, 1068}, {200, 272, 1224, 1040}},
        {"off the left edge", {-100, 100, 700, 700}, {0, 100, 800, 700}},
        {"mostly on the second display, off its bottom", {3000, 900, 3800, 1500}, {2400, 424, 3200, 1024}},
        {"taller than the first display", {100, 0, 900, 1200}, {100, 0, 900, 1040}},
        {"wider than the second display, at its right end", {1800, 100, 3400, 700}, {1920, 100, 3200, 700}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // FitInWorkArea alone must give the same rectangle that setting the placement puts the
        // window at.
        EXPECT_EQ(os::FitInWorkArea(c.saved), c.fitted);
        ASSERT_TRUE(os::SetWindowPlacement(window, At(c.saved)));
        Drain();
        EXPECT_EQ(Outer(), c.fitted);
    }
}

// A window made without a position on a screen as small as the window (the
// game's 1024 x 768 on a 1024 x 768 screen) is whole on it, frame and all:
// at the work area's top left, its client made smaller. On a larger screen
// it stands at the top left at its size.
TEST_F(PlacementTest, AWindowPlacedByTheSystemIsWholeOnASmallScreen)
{
    // Adjusting an empty rectangle leaves only the frame's margins, so Width and Height are the
    // frame's total thickness.
    const os::OsRect frame = os::AdjustForFrame({}, os::kStyleCaption | os::kStyleSizingFrame, 0);
    for (const os::OsRect screen : {os::OsRect{0, 0, 1024, 768}, os::OsRect{0, 0, 1280, 1024}}) {
        SCOPED_TRACE(screen.right);
        os::DisplayInfo d;
        d.bounds = d.workArea = screen;
        os::SetHeadlessDisplays({d});
        os::WindowCreation c;
        c.title = "Game";
        c.style = os::kStyleCaption | os::kStyleSizingFrame;
        c.x = c.y = os::kUseDefault;
        // The outer size asked for is a 1024 x 768 client plus the frame.
        c.width = 1024 + frame.Width();
        c.height = 768 + frame.Height();
        const os::WindowHandle w =
            os::CreateNativeWindow(c, [](const os::WindowMessage& m) { return os::DefaultWindowProcedure(m); });
        ASSERT_NE(w, 0u);
        os::OsRect outer, client;
        ASSERT_TRUE(os::GetWindowRect(w, outer));
        ASSERT_TRUE(os::GetClientRect(w, client));
        EXPECT_EQ(outer.left, 0);
        EXPECT_EQ(outer.top, 0);
        EXPECT_LE(outer.right, screen.right);
        EXPECT_LE(outer.bottom, screen.bottom);
        // Only the 1024 x 768 screen is smaller than the window with its frame; there the outer
        // window is fitted to the screen, so the client loses the frame's width and height, while
        // on the 1280 x 1024 screen it keeps 1024 x 768.
        const bool small = screen.bottom < 768 + frame.Height();
        EXPECT_EQ(client.right, small ? 1024 - frame.Width() : 1024);
        EXPECT_EQ(client.bottom, small ? 768 - frame.Height() : 768);
        EXPECT_TRUE(os::DestroyNativeWindow(w));
    }
}

TEST_F(PlacementTest, FullScreenCoversTheWindowsDisplay)
{
    EXPECT_EQ(os::GetWindowFullScreen(window), os::FullScreenMode::Off);
    (void)os::SetWindowStyle(window, os::kStylePopup, 0);  // setup: what the test checks after it shows whether it took
    ASSERT_TRUE(os::SetWindowFullScreen(window, os::FullScreenMode::Desktop));
    EXPECT_EQ(os::GetWindowFullScreen(window), os::FullScreenMode::Desktop);
    // Desktop full screen covers the whole bounds of the first display, where the window lies,
    // including the 40 px the work area leaves out; the client fills it, so no frame remains.
    EXPECT_EQ(Outer(), (os::OsRect{0, 0, 1920, 1080}));
    os::OsRect client;
    os::GetClientRect(window, client);
    EXPECT_EQ(client, (os::OsRect{0, 0, 1920, 1080}));
    ASSERT_TRUE(os::SetWindowFullScreen(window, os::FullScreenMode::Exclusive));
    EXPECT_EQ(os::GetWindowFullScreen(window), os::FullScreenMode::Exclusive);
    ASSERT_TRUE(os::SetWindowFullScreen(window, os::FullScreenMode::Off));
    EXPECT_EQ(os::GetWindowFullScreen(window), os::FullScreenMode::Off);
    // Handle 0 names no window and is refused.
    EXPECT_FALSE(os::SetWindowFullScreen(0, os::FullScreenMode::Desktop));
}

// The ScopedEnv member is built before SetUp runs, so SDL already sees the dummy video driver when
// the back end is chosen; if the SDL back end cannot start, the tests are skipped. TearDown
// returns the back end to automatic choice.
class SdlPlacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        os::SelectWindowBackEnd(os::WindowBackEnd::Sdl);
        if (os::ActiveWindowBackEnd() != os::WindowBackEnd::Sdl) GTEST_SKIP() << "SDL's dummy video is missing";
        os::WindowCreation c;
        c.title = "T";
        c.style = os::kStyleCaption | os::kStyleSizingFrame;
        c.x = 40;
        c.y = 30;
        c.width = 400;
        c.height = 300;
        window = os::CreateNativeWindow(c, [](const os::WindowMessage& m) { return os::DefaultWindowProcedure(m); });
        ASSERT_NE(window, 0u);
    }
    void TearDown() override
    {
        os::ResetWindowSystem();
        os::SelectWindowBackEnd(os::WindowBackEnd::Automatic);
    }
    SDL_Window* Sdl() { return static_cast<SDL_Window*>(os::SdlWindowOf(window)); }

    vqtest::ScopedEnv driver{"SDL_VIDEODRIVER", "dummy"};
    os::WindowHandle window = 0;
};

TEST_F(SdlPlacementTest, ThePlacementReachesTheSdlWindow)
{
    os::WindowPlacement p;
    os::OsRect frame = os::AdjustForFrame({}, os::kStyleCaption | os::kStyleSizingFrame, 0);
    // The outer rectangle is a 500 x 350 client plus the frame; the SDL window is positioned and
    // sized by its client, so it gets the outer top-left less the frame's left and top offsets and
    // the 500 x 350 size.
    p.normalPosition = {100, 80, 100 + 500 + frame.Width(), 80 + 350 + frame.Height()};
    ASSERT_TRUE(os::SetWindowPlacement(window, p));
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(Sdl(), &x, &y);
    SDL_GetWindowSize(Sdl(), &w, &h);
    EXPECT_EQ(x, 100 - frame.left);
    EXPECT_EQ(y, 80 - frame.top);
    EXPECT_EQ(w, 500);
    EXPECT_EQ(h, 350);
}

TEST_F(SdlPlacementTest, FullScreenModesAreSdlsDesktopAndExclusiveModes)
{
    ASSERT_TRUE(os::SetWindowFullScreen(window, os::FullScreenMode::Desktop));
    // SDL_WINDOW_FULLSCREEN_DESKTOP includes the SDL_WINDOW_FULLSCREEN bit, so masking with it
    // tells the modes apart: both bits for desktop, only the plain full-screen bit for exclusive,
    // neither when off.
    EXPECT_EQ(SDL_GetWindowFlags(Sdl()) & SDL_WINDOW_FULLSCREEN_DESKTOP, uint32_t(SDL_WINDOW_FULLSCREEN_DESKTOP));
    ASSERT_TRUE(os::SetWindowFullScreen(window, os::FullScreenMode::Exclusive));
    EXPECT_EQ(SDL_GetWindowFlags(Sdl()) & SDL_WINDOW_FULLSCREEN_DESKTOP, uint32_t(SDL_WINDOW_FULLSCREEN));
    ASSERT_TRUE(os::SetWindowFullScreen(window, os::FullScreenMode::Off));
    EXPECT_EQ(SDL_GetWindowFlags(Sdl()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
}

}  // namespace
