/*
 * Tests of the video manager and its drawing helpers. Pure functions (ComputeCardSize,
 * DisplayModeOfName and TVideoDraw's static helpers) are checked against tables of worked cases.
 * Manager tests start the whole media fixture, drive the headless window through injected input
 * and PumpFrame, and read window state back through the os layer. Saved window placements are fed
 * in as hex-encoded settings built by Hex and Record. The frame-drawing tests install a render
 * callback that clears to grey 0xFF808080, draws and presents, then read the software back buffer
 * pixel by pixel; grey marks anything left undrawn.
 */
#include "backdropfixture.h"
#include "clAnimBackdrop.h"
#include "clCardGraphics.h"
#include "clVideoDraw.h"
#include "coreGameDiagnostics.h"
#include "osClock.h"
#include "qz7memory.h"
#include "qz7video.h"
#include "qz7videochoice.h"
#include "runtimefixture.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace os = plat::os;

namespace {

TEST(CardSizeTest, FollowsTheClientAreaAndTheCardsetsProportions)
{
    struct Case {
        TQZPoint client, card;
        bool force;
        TQZPoint size;
    };
    // Each case gives client size, native card size, force flag and expected size. Every expected
    // width is even.
    const Case cases[] = {
        {{1024, 768}, {71, 96}, false, {118, 159}},   // B wins: (118, 159) against (158, 214)
        {{1920, 1080}, {71, 96}, false, {196, 263}},  // H' 263, W' 213: B (194.5 -> 195, made even 196)
        {{800, 600}, {71, 96}, false, {76, 103}},     // H' 103, W' 83
        {{400, 300}, {71, 96}, false, {72, 96}},      // both at their lower bounds; 71 made even
        {{1024, 768}, {71, 96}, true, {72, 96}},      // forced down to the native size
        {{1024, 768}, {0, 96}, false, {118, 159}},    // no width: the 71 x 96 fallback
        {{1024, 768}, {0, 0}, false, {118, 159}},
        {{1024, 768}, {200, 100}, false, {158, 79}},  // a wide card: A wins
        {{0, 0}, {71, 96}, false, {72, 96}},          // a client of nothing: lower bounds
        {{1024, 768}, {10, 10}, false, {72, 71}},     // bounds cross (96 > 30, 71 > 30): the lower wins
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.size, ComputeCardSize(c.client, c.card, c.force))
            << c.client.x << "x" << c.client.y << " card " << c.card.x << "x" << c.card.y;
}

TEST(DisplayModeTest, NamesAreComparedExactly)
{
    // Only exact names match. A different case or an empty name falls back to DISPLAY_WINDOWED.
    EXPECT_EQ(DISPLAY_FULLSCREEN, DisplayModeOfName("Fullscreen"));
    EXPECT_EQ(DISPLAY_FULLSCREEN_WINDOW, DisplayModeOfName("Fullscreen Window"));
    EXPECT_EQ(DISPLAY_WINDOWED, DisplayModeOfName("Windowed"));
    EXPECT_EQ(DISPLAY_WINDOWED, DisplayModeOfName("fullscreen"));
    EXPECT_EQ(DISPLAY_WINDOWED, DisplayModeOfName(""));
    // The name table is indexed by mode, with index 1 the full-screen window.
    EXPECT_STREQ("Fullscreen Window", kDisplayModeNames[1]);
}

// Writes "0x" and then two upper-case hex digits per byte, so {0x2C, 0x00} gives "0x2C00". This is
// the form the tests give Window.Position in.
std::string Hex(const std::vector<uint8_t>& bytes)
{
    std::string s = "0x";
    char b[3];
    for (uint8_t v : bytes) {
        // Three bytes hold the two digits plus the terminator snprintf writes.
        std::snprintf(b, sizeof b, "%02X", v);
        s += b;
    }
    return s;
}

// Each field is written as four bytes, low byte first: 44 gives 2C 00 00 00 and -1 gives FF FF FF
// FF. Eleven fields make 44 bytes.
std::vector<uint8_t> Record(std::initializer_list<int32_t> fields)
{
    std::vector<uint8_t> b;
    for (int32_t v : fields)
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    return b;
}

class VideoManagerTest : public mediatest::MediaFixture {
protected:
    os::WindowHandle Handle() { return Video->Window()->Handle(); }
    // Outer window rectangle, frame included, in screen coordinates.
    os::OsRect Outer()
    {
        os::OsRect r;
        os::GetWindowRect(Handle(), r);
        return r;
    }
    void Pump()
    {
        // Four frames run before a test reads window state.
        for (int i = 0; i < 4; ++i) PumpFrame();
    }
};

TEST_F(VideoManagerTest, StartsWindowedAt1024x768WithItsTitleLimitsAndIcon)
{
    runtime.Everything();
    plat::imaging::Image icon;
    (void)icon.Allocate(256, 256, 0xFF336699);  // setup: what the test checks after it shows whether it took
    std::vector<uint8_t> png;
    // Setup: what the test checks after it shows whether it took.
    (void)plat::imaging::EncodeImage(icon, plat::imaging::EncodeFormat::Png, png);
    runtime.Write("Assets/Misc/Icon.png", png);
    Start();
    ASSERT_NE(nullptr, Video);
    EXPECT_EQ(ManagerDescription(MGR_VIDEO), "Video Engine");
    EXPECT_TRUE(Video->Initialised());
    EXPECT_EQ(DISPLAY_WINDOWED, Video->DisplayMode());
    EXPECT_EQ((TQZRect{0, 0, 1024, 768}), Video->ClientRect());
    EXPECT_EQ("Vantorel Qar", os::GetWindowTitle(Handle()));
    EXPECT_TRUE(os::IsWindowShown(Handle()));
    EXPECT_EQ(os::FullScreenMode::Off, os::GetWindowFullScreen(Handle()));
    // The window starts at 1024x768 with a minimum client of 900x700.
    EXPECT_EQ((TQZPoint{900, 700}), Video->Window()->MinClientSize());
    EXPECT_FALSE(WindowWaitForInput);
    EXPECT_EQ(0, GetVideo()->repaintMode);
    ASSERT_NE(0u, os::GetWindowIcon(Handle()));
    // The window icon is the "JACKICON" resource, although an Icon.png was written before Start.
    EXPECT_EQ(os::LoadIconResource("JACKICON"), os::GetWindowIcon(Handle()));
    // The user cannot make it smaller than the minimum.
    os::InjectInput(os::MakeInput(os::InputKind::Resized, Handle(), 500, 400));
    Pump();
    // An injected resize to 500x400 is clamped to the 900x700 minimum.
    EXPECT_EQ((TQZRect{0, 0, 900, 700}), Video->ClientRect());
}

// Windowed on a screen no larger than the window (1024 x 768): the window
// is whole on the screen, frame and all, its client as large as that allows;
// on a larger screen it is 1024 x 768.
TEST_F(VideoManagerTest, TheWindowIsWholeOnAScreenNoLargerThanIt)
{
    runtime.Everything();
    // The size the caption and sizing frame add around an empty client.
    const os::OsRect frame = os::AdjustForFrame({}, os::kStyleCaption | os::kStyleSizingFrame, 0);
    for (const os::OsRect screen : {os::OsRect{0, 0, 1024, 768}, os::OsRect{0, 0, 1280, 1024}}) {
        SCOPED_TRACE(screen.right);
        os::DisplayInfo d;
        d.bounds = d.workArea = screen;
        // On the 1024x768 screen the client shrinks by the frame's width and height so the whole
        // window fits. On 1280x1024 the client is the full 1024x768.
        os::SetHeadlessDisplays({d});
        Start();
        Pump();
        const os::OsRect outer = Outer();
        EXPECT_GE(outer.left, 0);
        EXPECT_GE(outer.top, 0);
        EXPECT_LE(outer.right, screen.right);
        EXPECT_LE(outer.bottom, screen.bottom);
        const bool small = screen.right == 1024;
        EXPECT_EQ((TQZRect{0, 0, small ? 1024 - frame.Width() : 1024, small ? 768 - frame.Height() : 768}),
                  Video->ClientRect());
        EXPECT_EQ(Video->ClientRect().right, WindowedSize().x);
        // Lets the next loop pass's Start() build fresh managers.
        ResetManagerRegistry();
    }
    // Restores the default displays for later tests.
    os::SetHeadlessDisplays({});
}

TEST_F(VideoManagerTest, FullScreenModesComeFromTheSetting)
{
    struct Case {
        const char* name;
        int32_t mode;
        os::FullScreenMode fullScreen;
    } cases[] = {{"Fullscreen Window", DISPLAY_FULLSCREEN_WINDOW, os::FullScreenMode::Desktop},
                 {"Fullscreen", DISPLAY_FULLSCREEN, os::FullScreenMode::Exclusive},
                 {"fullscreen", DISPLAY_WINDOWED, os::FullScreenMode::Off}};
    runtime.Everything();
    for (const Case& c : cases) {
        runtime.Defaults(std::string("Video.DisplayMode=\"") + c.name + "\"\r\n");
        Start();
        EXPECT_EQ(c.mode, Video->DisplayMode()) << c.name;
        EXPECT_EQ(c.fullScreen, os::GetWindowFullScreen(Handle())) << c.name;
        if (c.mode != DISPLAY_WINDOWED) {
            TQZPoint screen = GetScreenSize();
            // Both full-screen modes make the client cover the whole screen size.
            EXPECT_EQ((TQZRect{0, 0, screen.x, screen.y}), Video->ClientRect()) << c.name;
        }
        ResetManagerRegistry();
    }
}

// A saved placement and where the window ends up: only a whole record that
// says it is one and that lands on a display is applied.
TEST_F(VideoManagerTest, TheSavedPlacementIsAppliedOnlyWhenItIsWholeAndOnADisplay)
{
    const os::OsRect normal{120, 80, 1160, 886};
    // In Record's fields, 44 is the length and the third field is 1 for the plain case and 3 for
    // the maximised one. The last four are the normal rectangle.
    std::vector<uint8_t> good = Record({44, 0, 1, -1, -1, -1, -1, 120, 80, 1160, 886});
    // One byte short of and one byte past the 44 the record must have.
    std::vector<uint8_t> shortRecord(good.begin(), good.end() - 1), longRecord = good;
    longRecord.push_back(0);
    struct Case {
        const char* name;
        std::string value;  // empty: no such setting
        bool applied;
        bool maximised;
    } cases[] = {
        {"absent", "", false, false},
        {"the record", Hex(good), true, false},
        {"maximised", Hex(Record({44, 0, 3, -1, -1, -1, -1, 120, 80, 1160, 886})), true, true},
        {"length field 40", Hex(Record({40, 0, 1, -1, -1, -1, -1, 120, 80, 1160, 886})), false, false},
        {"43 bytes", Hex(shortRecord), false, false},
        {"45 bytes", Hex(longRecord), false, false},
        {"off every display", Hex(Record({44, 0, 1, -1, -1, -1, -1, 5000, 80, 6040, 886})), false, false},
        {"no size", Hex(Record({44, 0, 1, -1, -1, -1, -1, 120, 80, 120, 886})), false, false},
        {"not bytes", "hello", false, false},
    };
    runtime.Everything();
    for (const Case& c : cases) {
        // An empty value writes no defaults, so the setting is absent.
        runtime.Defaults(c.value.empty() ? std::string() : "Window.Position=\"" + c.value + "\"\r\n");
        Start();
        Pump();
        EXPECT_TRUE(os::IsWindowShown(Handle())) << c.name;
        EXPECT_EQ(c.maximised, os::IsWindowMaximized(Handle())) << c.name;
        os::WindowPlacement p;
        ASSERT_TRUE(os::GetWindowPlacement(Handle(), p));
        // A placement counts as applied only when the window's normal position is exactly the
        // saved rectangle. Otherwise the client keeps the default 1024 width. "Off every display"
        // starts at x 5000, and "no size" has right equal to left.
        EXPECT_EQ(c.applied, p.normalPosition == normal) << c.name;
        if (!c.applied) {
            EXPECT_EQ(1024, Video->ClientRect().Width()) << c.name;
        }
        ResetManagerRegistry();
    }
}

TEST_F(VideoManagerTest, LeavingAndReturningToWindowedModeKeepsThePlacement)
{
    runtime.Everything();
    Start();
    os::WindowPlacement p;
    p.normalPosition = {200, 150, 1240, 956};
    ASSERT_TRUE(os::SetWindowPlacement(Handle(), p));
    Pump();
    // Leaving windowed mode saves the current placement to Window.Position first.
    Video->SetDisplayMode(DISPLAY_FULLSCREEN_WINDOW);
    Pump();
    EXPECT_EQ(os::FullScreenMode::Desktop, os::GetWindowFullScreen(Handle()));
    std::unique_ptr<TQZMemory> saved = Settings->GetBytes("Window.Position");
    ASSERT_NE(nullptr, saved);
    // The saved bytes are exactly EncodePlacement of the placement set above.
    EXPECT_EQ(os::EncodePlacement(p), std::vector<uint8_t>(saved->Data(), saved->Data() + saved->Size()));
    Video->SaveWindowPlacement();  // not windowed: nothing is saved
    Video->SetDisplayMode(DISPLAY_FULLSCREEN_WINDOW);  // the same mode: nothing
    Video->SetDisplayMode(DISPLAY_WINDOWED);
    Pump();
    EXPECT_EQ(os::FullScreenMode::Off, os::GetWindowFullScreen(Handle()));
    // Returning to windowed mode puts the outer window back at the saved rectangle.
    EXPECT_EQ((os::OsRect{200, 150, 1240, 956}), Outer());
}

struct Receiver : TResizeReceiver {
    std::vector<TQZRect> seen;
    // Keeps every client rectangle it is told of, in order.
    void ClientResized(const TQZRect& client) override { seen.push_back(client); }
};

TEST_F(VideoManagerTest, TheResizeReceiverHearsOfTheClientAreaNowAndOnEveryResize)
{
    runtime.Everything();
    Start();
    Receiver receiver;
    Video->SetResizeReceiver(&receiver);
    // Setting a receiver reports the current client once, right away.
    ASSERT_EQ(1u, receiver.seen.size());
    EXPECT_EQ((TQZRect{0, 0, 1024, 768}), receiver.seen[0]);
    os::InjectInput(os::MakeInput(os::InputKind::Resized, Handle(), 1100, 800));
    Pump();
    ASSERT_FALSE(receiver.seen.empty());
    EXPECT_EQ((TQZRect{0, 0, 1100, 800}), receiver.seen.back());
    // The receiver is a local, so it is detached before it goes out of scope.
    Video->SetResizeReceiver(nullptr);
}

TEST_F(VideoManagerTest, FramesArePaintedByTheRenderCallbackAndTimed)
{
    runtime.Everything();
    // Adding 16 × 1,000,000 clock ticks below reads as a FrameTime of 16.
    uint64_t now = 5000ull * 1000000ull;
    os::SetClockSource([&] { return now; });
    Start();
    int painted = 0;
    Video->renderCallback = [&] { ++painted; };
    Video->Redraw();
    Pump();
    EXPECT_EQ(1, painted);
    // The paint leaves the window no longer invalidated.
    EXPECT_FALSE(os::IsWindowInvalidated(Handle()));
    now += 16ull * 1000000ull;
    Video->Redraw();
    Pump();
    EXPECT_EQ(2, painted);
    EXPECT_EQ(16, Video->FrameTime());
    Video->Redraw();  // no time passed
    Pump();
    EXPECT_EQ(3, painted);
    // With no time elapsed, FrameTime reports 1, not 0.
    EXPECT_EQ(1, Video->FrameTime());
    Video->renderCallback = nullptr;
    // Restores the clock source so later tests use the real clock.
    os::SetClockSource(nullptr);
}

TEST_F(VideoManagerTest, CardsAreSizedByTheCurrentCardsetOrTheFallback)
{
    runtime.Everything();
    runtime.Write("Cardsets/Basic.cards", mediatest::TwoCardset("Basic", 0xFF204080, 71, 96));
    Start();
    // A 71x96 card at the default 1024x768 client gives 118x159, as in the ComputeCardSize table.
    EXPECT_EQ((TQZPoint{118, 159}), Video->CardSize());
    SetSetting("Cards.ForceSize", "true");
    // Forcing gives the native size with its width made even: 71 becomes 72.
    EXPECT_EQ((TQZPoint{72, 96}), Video->CardSize());
}

using VideoManagerDeathTest = VideoManagerTest;

TEST_F(VideoManagerDeathTest, NoDeviceIsFatal)
{
    vqtest::ScopedEnv logToStderr(kLogToStderrVariable, "1");
    runtime.Everything();
    // Makes video start-up fail; the flag is cleared after the check for the tests that follow.
    SetDirect3DMissing(true);
    EXPECT_EXIT(Start(), ::testing::ExitedWithCode(kFatalExitCode),
                "Unable to initialise video\\. Vantorel Qar requires a Direct3D9-compatible video card\\.");
    SetDirect3DMissing(false);
}

// ---------------------------------------------------------------- drawing

TEST(VideoDrawTest, PulseRisesFrom40To90AndBackEveryTwoSeconds)
{
    // The alpha rises 1 every 20 clock units from 40 at 0 to 90 at 1000, then falls back. 1500
    // gives 140 - 1500/20 = 65 and 1999 gives 41. The period is 2000, so the largest clock value
    // reads as its remainder: 1295 gives 76.
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 40},     {19, 40},  {20, 41},   {1000, 90},
                                                   {1019, 90},  {1500, 65}, {1999, 41}, {2000, 40},
                                                   {0xFFFFFFFF, 40 + 100 - (0xFFFFFFFFu % 2000) / 20}};
    for (auto [clock, alpha] : cases) EXPECT_EQ(alpha, TVideoDraw::PulseAlpha(clock)) << clock;
}

TEST(VideoDrawTest, TheCardShadowIsFourPiecesAroundTheCard)
{
    // Texture 100x80, card at (10, 20), card size 118x159.
    auto pieces = TVideoDraw::ShadowPieces({100, 80}, {10, 20}, {118, 159});
    ASSERT_EQ(4u, pieces.size());
    // dx = round(17 / 200 * 118) = 10, dy = round(15 / 200 * 159) = 12
    EXPECT_EQ((TQZRect{0, 0, 83, 65}), pieces[0].source);
    EXPECT_EQ((TQZRect{10, 20, 127, 178}), pieces[0].dest);
    EXPECT_EQ((TQZRect{83, 0, 100, 65}), pieces[1].source);
    EXPECT_EQ((TQZRect{127, 20, 138, 179}), pieces[1].dest);
    EXPECT_EQ((TQZRect{0, 65, 83, 80}), pieces[2].source);
    EXPECT_EQ((TQZRect{10, 178, 128, 191}), pieces[2].dest);
    EXPECT_EQ((TQZRect{83, 65, 100, 80}), pieces[3].source);
    EXPECT_EQ((TQZRect{128, 179, 138, 191}), pieces[3].dest);
}

TEST(VideoDrawTest, TheBackdropCoversTheRectangleKeepingItsProportions)
{
    // A 200x100 texture into a square keeps a centred 100x100 slice: 50 to 150. A 100x200 texture
    // into a 2:1 rectangle keeps 100x50 centred at rows 75 to 125.
    EXPECT_EQ((TQZRect{50, 0, 150, 100}), TVideoDraw::CoverSource({200, 100}, {0, 0, 100, 100}));
    EXPECT_EQ((TQZRect{0, 75, 100, 125}), TVideoDraw::CoverSource({100, 200}, {0, 0, 200, 100}));
    // Same proportions, or an empty rectangle, use the whole texture.
    EXPECT_EQ((TQZRect{0, 0, 64, 32}), TVideoDraw::CoverSource({64, 32}, {0, 0, 128, 64}));
    EXPECT_EQ((TQZRect{0, 0, 64, 32}), TVideoDraw::CoverSource({64, 32}, {0, 0, 0, 50})) << "an empty rectangle";
}

TEST(VideoDrawTest, BidIcons)
{
    EXPECT_EQ(6, TVideoDraw::BidIcon(MakeBid(SUIT_SPADES, 1)));
    EXPECT_EQ(7, TVideoDraw::BidIcon(BID_NOT_YET));
    EXPECT_EQ(2, TVideoDraw::BidIcon(MakeBid(SUIT_DIAMONDS, 7)));
    EXPECT_EQ(4, TVideoDraw::BidIcon(MakeBid(SUIT_NOTRUMPS, 8)));
}

class VideoDrawFrameTest : public VideoManagerTest {
protected:
    // Reads the software device's back buffer 0 after a frame has been presented.
    static uint32_t BackPixel(int32_t x, int32_t y)
    {
        std::shared_ptr<plat::softgpu::Surface> back;
        Direct3DDevice()->Device()->GetBackBuffer(0, 0, back);
        return back->PixelAt(x, y);
    }
    // One frame drawn with the function through the video manager's window.
    void Frame(std::function<void()> draw)
    {
        // The draw function is captured by value, so the callback stays valid after Frame returns.
        // If BeginFrame fails, nothing is cleared or drawn.
        Video->renderCallback = [draw] {
            TQZVideo* v = GetVideo();
            if (v->BeginFrame() != QZRES_OK) return;
            v->Clear(0xFF808080);
            draw();
            (void)v->EndFrame();  // the presented frame the test reads shows whether it was drawn
            (void)v->Present();  // setup: what the test checks after it shows whether it took
        };
        Video->Redraw();
        for (int i = 0; i < 4; ++i) PumpFrame();
        // Removed so later pumps do not repaint with this test's drawing.
        Video->renderCallback = nullptr;
    }
};

TEST_F(VideoDrawFrameTest, CardsDrawTheirFaceOrTheBackAtTheCardSize)
{
    runtime.Everything();
    runtime.Write("Cardsets/Basic.cards", mediatest::TwoCardset("Basic", 0xFFC00000, 71, 96));
    Start();
    TQZPoint size = Video->CardSize();
    ASSERT_EQ((TQZPoint{118, 159}), size);
    Frame([] {
        // The last argument true draws the face and false draws the back; card 0 draws nothing.
        Video->Draw()->DrawCard({10, 10}, 12, 0xFFFFFFFF, true);
        Video->Draw()->DrawCard({300, 10}, 12, 0xFFFFFFFF, false);
        Video->Draw()->DrawCard({600, 10}, 0, 0xFFFFFFFF, true);
    });
    EXPECT_EQ(0xFFC00000u, BackPixel(10, 10));
    // The far corner at size - 1 is still the card, and one pixel past it is grey, so the card
    // covers exactly the card size.
    EXPECT_EQ(0xFFC00000u, BackPixel(10 + size.x - 1, 10 + size.y - 1));
    EXPECT_EQ(0xFF808080u, BackPixel(10 + size.x, 10));
    EXPECT_EQ(0xFF0000C0u, BackPixel(300, 10));
    EXPECT_EQ(0xFF0000C0u, BackPixel(300 + size.x - 1, 10 + size.y - 1));
    EXPECT_EQ(0xFF808080u, BackPixel(600, 10)) << "card 0 is no card";
}

TEST_F(VideoDrawFrameTest, WithoutABackdropTheTableIsBlack)
{
    runtime.Everything();
    // The default table file is not a picture, so no backdrop loads. The rectangle is filled black
    // and the area outside it stays grey.
    runtime.Write("Tables/Green.jpg", std::string("not a picture"));
    Start();
    Frame([] { Video->Draw()->DrawBackdrop(0xFFFFFFFF, {0, 0, 100, 100}); });
    EXPECT_EQ(0xFF000000u, BackPixel(50, 50));
    EXPECT_EQ(0xFF808080u, BackPixel(150, 50));
    // Discards the backdrop warning box.
    TakeBoxes();
}

TEST_F(VideoDrawFrameTest, TheBackdropIsStretchedOrTiledBySetting)
{
    runtime.Everything();
    plat::imaging::Image img;
    (void)img.Allocate(64, 32, 0xFF00A000);  // setup: what the test checks after it shows whether it took
    // A one-pixel red column at x 0. Stretched from 64 to 128 it covers columns 0 and 1, and
    // column 2 is green.
    for (int32_t y = 0; y < 32; ++y) img.SetPixel(0, y, 0xFFFF0000);  // a red left column
    std::vector<uint8_t> png;
    // Setup: what the test checks after it shows whether it took.
    (void)plat::imaging::EncodeImage(img, plat::imaging::EncodeFormat::Png, png);
    runtime.Write("Tables/Green.jpg", png);
    Start();
    Frame([] { Video->Draw()->DrawBackdrop(0xFFFFFFFF, {0, 0, 128, 64}); });
    EXPECT_EQ(0xFFFF0000u, BackPixel(1, 10)) << "stretched twice: two red columns";
    EXPECT_EQ(0xFF00A000u, BackPixel(2, 10));
    EXPECT_EQ(0xFF00A000u, BackPixel(127, 63));
    // With TileBelowSize 64, the 64-wide picture is tiled at its own size. Red appears at x 0 and
    // again at x 64, where the second tile starts.
    SetSetting("Video.Table.TileBelowSize", "64");
    Frame([] { Video->Draw()->DrawBackdrop(0xFFFFFFFF, {0, 0, 128, 64}); });
    EXPECT_EQ(0xFFFF0000u, BackPixel(0, 40));
    EXPECT_EQ(0xFF00A000u, BackPixel(1, 10));
    EXPECT_EQ(0xFFFF0000u, BackPixel(64, 10)) << "the second tile";
}

TEST_F(VideoDrawFrameTest, AnAnimatedTableMovesFromFrameToFrame)
{
    runtime.Everything();
    // The ice archive gives an animated backdrop, so Still() is false.
    runtime.Write("Tables/Ripples.ice", vqbackdrop::Archive(mediatest::PngOf(16, 16, 0xFF808080)));
    runtime.Defaults("Video.Table=\"Ripples.ice\"\r\n");
    Start();
    ASSERT_NE(nullptr, Resources->GetBackdrop(1));
    EXPECT_FALSE(Resources->GetBackdrop(1)->Still());
    // Static, so the captureless clock lambda can read it.
    static uint32_t now = 1000;
    Video->Draw()->clock = [] { return now; };
    Frame([] { Video->Draw()->DrawBackdrop(0xFFFFFFFF, {0, 0, 200, 100}); });
    const uint32_t early = BackPixel(100, 50);
    EXPECT_EQ(0xFF808080u, BackPixel(250, 50)) << "only the rectangle";
    now = 4000;
    Frame([] { Video->Draw()->DrawBackdrop(0xFFFFFFFF, {0, 0, 200, 100}); });
    EXPECT_NE(early, BackPixel(100, 50));
    // The green channel exceeds the red one.
    EXPECT_GT((BackPixel(100, 50) >> 8) & 0xFF, (BackPixel(100, 50) >> 16) & 0xFF) << "a green cloth";
    // The clock value 4000 is stored as 4.0 seconds.
    EXPECT_DOUBLE_EQ(4.0, Resources->GetBackdrop(1)->lastSeconds);
}

}  // namespace
