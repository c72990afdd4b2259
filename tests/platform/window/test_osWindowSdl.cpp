// The SDL back end on SDL's own dummy video driver: real SDL windows and
// events, no display needed.
#include "osKeys.h"
#include "osWindow.h"
#include "presentcheck.h"
#include "testutil.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace os = plat::os;

namespace {

// Each test has a real SDL window on the dummy driver whose procedure logs every message before
// the default handling; messages from creation are drained and the log emptied, so each test sees
// only what its own events cause.
class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        os::SelectWindowBackEnd(os::WindowBackEnd::Sdl);
        if (os::ActiveWindowBackEnd() != os::WindowBackEnd::Sdl) GTEST_SKIP() << "SDL's dummy video is missing";
        os::WindowCreation c;
        c.title = "T";
        c.style = os::kStyleCaption | os::kStyleSizingFrame;
        c.x = 100;
        c.y = 100;
        // 300 x 200 plus 16 and 39 for the frame; a later test relies on the client being exactly
        // 300 x 200.
        c.width = 300 + 16;
        c.height = 200 + 39;
        window = os::CreateNativeWindow(c, [this](const os::WindowMessage& m) {
            log.push_back(m);
            return os::DefaultWindowProcedure(m);
        });
        ASSERT_NE(window, 0u);
        Drain();
        log.clear();
    }
    void TearDown() override
    {
        os::ResetWindowSystem();
        os::SelectWindowBackEnd(os::WindowBackEnd::Automatic);
    }
    void Drain()
    {
        os::WindowMessage m;
        while (os::PeekWindowMessage(m)) os::DispatchWindowMessage(m);
    }
    // Pushed events name their target window by this SDL window ID.
    uint32_t SdlId() { return SDL_GetWindowID(static_cast<SDL_Window*>(os::SdlWindowOf(window))); }
    // The messages of one kind that reached the window.
    std::vector<os::WindowMessage> Of(uint32_t message)
    {
        std::vector<os::WindowMessage> out;
        for (const auto& m : log) {
            if (m.message == message) out.push_back(m);
        }
        return out;
    }
    void PushKey(SDL_Keycode sym, SDL_Scancode scan, uint16_t mod)
    {
        // Only the event type, window, state and key fields are filled; the rest stay zero.
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = SdlId();
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = scan;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }

    vqtest::ScopedEnv driver{"SDL_VIDEODRIVER", "dummy"};
    os::WindowHandle window = 0;
    std::vector<os::WindowMessage> log;
};

TEST_F(SdlWindowTest, SdlKeysBecomeVirtualKeys)
{
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode scan;
        uint16_t mod;
        uint8_t key;
        uint32_t modifiers;
    };
    // Letters and digits are offsets from kVkA and kVk0, so z is kVkA + 25; keypad Enter maps to
    // Return like the main one, and a shift key on its own gives both the shift key code and the
    // shift modifier.
    const Case cases[] = {
        {SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, os::kVkA, os::kModShift},
        {SDLK_z, SDL_SCANCODE_Z, KMOD_RCTRL, os::kVkA + 25, os::kModCtrl},
        {SDLK_7, SDL_SCANCODE_7, 0, os::kVk0 + 7, 0},
        {SDLK_F12, SDL_SCANCODE_F12, 0, os::kVkF12, 0},
        {SDLK_KP_3, SDL_SCANCODE_KP_3, 0, os::kVkNumpad0 + 3, 0},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0, os::kVkReturn, 0},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, os::kVkNext, 0},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, os::kVkShift, os::kModShift},
        {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 0, os::kVkOem7, 0},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, 0, os::kVkDelete, 0},
    };
    // All keys are pushed before a single drain, and the key-down messages come out in push order,
    // so message i is checked against case i.
    for (const Case& c : cases) PushKey(c.sym, c.scan, c.mod);
    Drain();
    std::vector<os::WindowMessage> keys = Of(os::kMsgKeyDown);
    ASSERT_EQ(keys.size(), std::size(cases));
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].wParam, cases[i].key) << i;
        EXPECT_EQ(keys[i].modifiers, cases[i].modifiers) << i;
    }
}

// SDL's text typed: only what no key gives comes on, as characters.
TEST_F(SdlWindowTest, TextTypedBeyondAsciiBecomesCharacters)
{
    // The plain letter already arrives through its key, so it gives no character message; only the
    // multi-byte text beyond ASCII does, as the single code 0xE9.
    for (const char* text : {"e", "\xC3\xA9"}) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = SdlId();
        // snprintf keeps the copy inside SDL's fixed text buffer and null-terminates it.
        std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
        SDL_PushEvent(&e);
    }
    Drain();
    ASSERT_EQ(1u, Of(os::kMsgChar).size());
    EXPECT_EQ(0xE9u, Of(os::kMsgChar)[0].wParam);
}

TEST_F(SdlWindowTest, PointerEventsBecomePointerMessages)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SdlId();
    e.motion.x = 40;
    e.motion.y = 50;
    SDL_PushEvent(&e);
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SdlId();
    e.button.button = SDL_BUTTON_MIDDLE;
    e.button.x = 41;
    e.button.y = 51;
    SDL_PushEvent(&e);
    Drain();
    ASSERT_EQ(Of(os::kMsgMouseMove).size(), 1u);
    // PointX and PointY unpack the coordinates carried in lParam; the middle button's flag is set
    // in wParam.
    EXPECT_EQ(os::PointX(Of(os::kMsgMouseMove)[0].lParam), 40);
    ASSERT_EQ(Of(os::kMsgMButtonDown).size(), 1u);
    EXPECT_EQ(os::PointY(Of(os::kMsgMButtonDown)[0].lParam), 51);
    EXPECT_EQ(Of(os::kMsgMButtonDown)[0].wParam & os::kMouseFlagMiddle, os::kMouseFlagMiddle);
}

TEST_F(SdlWindowTest, DropsBecomeWholeDragsAtTheDropPoint)
{
    auto push = [this](uint32_t type, const char* text) {
        SDL_Event e{};
        e.type = type;
        e.drop.windowID = SdlId();
        // SDL drop events hold a heap string that their receiver frees with SDL_free, so the text
        // is copied with SDL_strdup rather than pointing at a literal.
        e.drop.file = text ? SDL_strdup(text) : nullptr;
        SDL_PushEvent(&e);
    };
    push(SDL_DROPBEGIN, nullptr);
    push(SDL_DROPFILE, "/tmp/one.png");
    push(SDL_DROPFILE, "/tmp/two.png");
    push(SDL_DROPCOMPLETE, nullptr);
    std::vector<uint64_t> ids;
    std::vector<std::vector<std::string>> files;
    std::vector<uint32_t> order;
    auto watch = [&](uint32_t message) {
        return message == os::kMsgDragEnter || message == os::kMsgDragOver || message == os::kMsgDragLeave ||
               message == os::kMsgDropFiles;
    };
    os::WindowMessage m;
    // Messages are read one at a time instead of through Drain, so each watched message's drag ID
    // and file list are recorded before it is dispatched.
    while (os::PeekWindowMessage(m)) {
        if (watch(m.message)) {
            order.push_back(m.message);
            ids.push_back(m.wParam);
            files.push_back(os::DroppedFiles(m.wParam));
        }
        os::DispatchWindowMessage(m);
    }
    ASSERT_EQ(order, (std::vector<uint32_t>{os::kMsgDragEnter, os::kMsgDragOver, os::kMsgDropFiles}));
    // Enter and drop carry the same drag ID, and the drop lists both files in the order they were
    // pushed.
    EXPECT_EQ(ids[0], ids[2]);
    EXPECT_EQ(files[2], (std::vector<std::string>{"/tmp/one.png", "/tmp/two.png"}));

    // Text carries no files: the drag enters with none and leaves.
    push(SDL_DROPBEGIN, nullptr);
    push(SDL_DROPTEXT, "some words");
    push(SDL_DROPCOMPLETE, nullptr);
    order.clear();
    files.clear();
    while (os::PeekWindowMessage(m)) {
        if (watch(m.message)) {
            order.push_back(m.message);
            files.push_back(os::DroppedFiles(m.wParam));
        }
        os::DispatchWindowMessage(m);
    }
    // A drop of text alone ends with a leave instead of a drop, and the drag entered with an empty
    // file list.
    ASSERT_EQ(order, (std::vector<uint32_t>{os::kMsgDragEnter, os::kMsgDragOver, os::kMsgDragLeave}));
    EXPECT_TRUE(files[0].empty());
}

TEST_F(SdlWindowTest, CloseButtonBecomesCloseAndDefaultDestroys)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SdlId();
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);
    Drain();
    EXPECT_EQ(Of(os::kMsgClose).size(), 1u);
    // The default procedure's handling of close destroys the window.
    EXPECT_FALSE(os::WindowExists(window));
}

TEST_F(SdlWindowTest, PresentedFrameIsWhatTheWindowShows)
{
    os::OsRect client;
    ASSERT_TRUE(os::GetClientRect(window, client));
    ASSERT_EQ(client, (os::OsRect{0, 0, 300, 200}));
    // A frame with a pitch wider than its rows.
    const int32_t pitchPixels = 320;
    // Rows are 320 pixels apart but only 300 belong to the frame; the 20 spare pixels per row stay
    // opaque black.
    std::vector<uint32_t> px(size_t(pitchPixels) * 200, 0xFF000000);
    for (int32_t y = 0; y < 200; ++y) {
        // Each pixel holds x from bit 16 up and y in the low bits, so (77, 33) is 0xFF4D0021.
        for (int32_t x = 0; x < 300; ++x) px[size_t(y) * pitchPixels + size_t(x)] = 0xFF000000u | uint32_t(x << 16) | uint32_t(y);
    }
    // The pitch is given in bytes: 320 x 4 = 1280.
    ASSERT_TRUE(os::PresentPixels(window, px.data(), pitchPixels * 4, 300, 200));
    std::vector<uint32_t> shown;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(os::ReadPresentedFrame(window, shown, w, h));
    ASSERT_EQ(w, 300);
    ASSERT_EQ(h, 200);
    for (auto [x, y] : {std::pair{0, 0}, {299, 0}, {150, 199}, {77, 33}}) {
        // Only the low 24 colour bits are compared, leaving out the alpha byte.
        EXPECT_EQ(shown[size_t(y) * 300 + size_t(x)] & 0xFFFFFF, px[size_t(y) * pitchPixels + size_t(x)] & 0xFFFFFF)
            << x << "," << y;
    }
    vqtest::TempDir dir;
    ASSERT_TRUE(os::SavePresentedFrame(window, dir.File("f.bmp")));
    std::string bmp = vqtest::ReadFile(dir.File("f.bmp"));
    // A 54-byte header followed by 300 x 200 pixels of 4 bytes each: 240054 bytes.
    EXPECT_EQ(bmp.size(), 54u + 300u * 200u * 4u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
}

// The rectangles a frame names are what reaches the window's surface; an
// exposed window is shown whole again.
TEST_F(SdlWindowTest, FramesShowTheirChangedRectanglesAndWholeOnceUncovered)
{
    // The callback uncovers the window by pushing an exposed event and draining, after which the
    // whole frame should be shown again.
    presentcheck::CheckChangedRectangles(window, 300, 200, [this] {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SdlId();
        e.window.event = SDL_WINDOWEVENT_EXPOSED;
        SDL_PushEvent(&e);
        Drain();
    });
}

// Frames reach the window through its surface: no renderer is made for it,
// and SDL is told not to back the surface with a GL texture on displays
// where it would (a software GL costs more than drawing the frame).
TEST_F(SdlWindowTest, FramesGoThroughTheWindowSurface)
{
    std::vector<uint32_t> px(size_t(300) * 200, 0xFF102030);
    ASSERT_TRUE(os::PresentPixels(window, px.data(), 300 * 4, 300, 200));
    EXPECT_EQ(nullptr, SDL_GetRenderer(static_cast<SDL_Window*>(os::SdlWindowOf(window))));
    // The hint reads as the string 0 when frame-buffer acceleration is turned off; an unset hint
    // is compared as an empty string.
    const char* hint = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    EXPECT_STREQ("0", hint ? hint : "");
}

// A frame of another size than the window (a resize not yet followed by the
// device) fills the window, each pixel showing the frame's pixel under its
// centre.
TEST_F(SdlWindowTest, AFrameOfAnotherSizeIsStretchedToTheWindow)
{
    const int32_t fw = 200, fh = 120;
    std::vector<uint32_t> px(size_t(fw) * fh);
    for (int32_t y = 0; y < fh; ++y) {
        // Each pixel holds x from bit 8 up and y in the low byte, both under 256, so every frame
        // pixel is distinct and the comparisons below can use whole values.
        for (int32_t x = 0; x < fw; ++x) px[size_t(y) * fw + size_t(x)] = 0xFF000000u | uint32_t(x << 8) | uint32_t(y);
    }
    ASSERT_TRUE(os::PresentPixels(window, px.data(), fw * 4, fw, fh));
    std::vector<uint32_t> shown;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(os::ReadPresentedFrame(window, shown, w, h));
    ASSERT_EQ(std::pair(w, h), std::pair(300, 200));
    // Each window pixel shows the frame pixel under its centre: fx = floor((x + 0.5) * 200 / 300)
    // and fy = floor((y + 0.5) * 120 / 200). For (2, 2) that gives floor(1.67) = 1 and floor(1.5)
    // = 1; for (4, 4) it gives 3 and floor(2.7) = 2.
    struct {
        int32_t x, y, fx, fy;
    } cases[] = {{0, 0, 0, 0}, {1, 1, 1, 0}, {2, 2, 1, 1}, {3, 3, 2, 2}, {4, 4, 3, 2}, {299, 199, 199, 119}, {150, 100, 100, 60}};
    for (const auto& c : cases) {
        EXPECT_EQ(shown[size_t(c.y) * 300 + size_t(c.x)], px[size_t(c.fy) * fw + size_t(c.fx)]) << c.x << "," << c.y;
    }
}

TEST_F(SdlWindowTest, DisplaysComeFromSdl)
{
    // At least one display, with a real width, comes from SDL's dummy driver.
    EXPECT_GE(os::DisplayCount(), 1);
    os::DisplayInfo d = os::GetDisplayInfo(0);
    EXPECT_GT(d.bounds.Width(), 0);
    EXPECT_GE(d.dpiX, 96u) << "unknown or small physical DPI counts as 100 %";
    uint32_t x = 0, y = 0;
    // Setup: what the test checks after it shows whether it took.
    (void)os::MonitorDpi(os::DisplayOfWindow(window), x, y);
    EXPECT_EQ(x % 24, 0u) << "quarter steps of 96";
}

}  // namespace
