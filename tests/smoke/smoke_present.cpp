// What the X server shows of a window as frames come, read off the screen
// over a connection of its own as a screen grab would: a whole frame, only
// the rectangles a frame names, the last frame again once the window is
// uncovered (the program not drawing), a whole frame after that, and a
// frame after a resize. Then a window closed with a frame on its way.
// Exit codes: 0 all shown as they should be, 1 not, 77 no display.
#include "smoke_x11.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace os = plat::os;

namespace {
// A frame whose every pixel tells its position and the frame's mark.
std::vector<uint32_t> Frame(int32_t w, int32_t h, uint32_t mark)
{
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) px[size_t(y) * size_t(w) + size_t(x)] = 0xFF000000u | mark << 20 | uint32_t((y * 3 + x) & 0xFFFFF);
    return px;
}

class ScreenReader {
public:
    ScreenReader() : d_(XOpenDisplay(nullptr)) {}
    ~ScreenReader()
    {
        if (d_) XCloseDisplay(d_);
    }
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;
    Display* get() const { return d_; }

    // The screen's pixel at (x, y) of the window, -1 when it cannot be read.
    int64_t Pixel(Window w, int32_t x, int32_t y)
    {
        int rx = 0, ry = 0;
        Window child = None;
        if (!XTranslateCoordinates(d_, w, DefaultRootWindow(d_), x, y, &rx, &ry, &child)) return -1;
        XImage* image = XGetImage(d_, DefaultRootWindow(d_), rx, ry, 1, 1, AllPlanes, ZPixmap);
        if (!image) return -1;
        const int64_t p = int64_t(XGetPixel(image, 0, 0) & 0xFFFFFF);
        XDestroyImage(image);
        return p;
    }
    // The mark of the frame the screen shows at (x, y) of the window, -1 for none.
    int32_t Mark(Window w, int32_t x, int32_t y)
    {
        const int64_t p = Pixel(w, x, y);
        return p >= 0 && (p & 0xFFFFF) == ((y * 3 + x) & 0xFFFFF) ? int32_t(p >> 20) : -1;
    }

private:
    Display* d_;
};

using Clock = std::chrono::steady_clock;

void Drain(const std::function<void(const os::WindowMessage&)>& paint)
{
    os::WindowMessage m;
    while (os::PeekWindowMessage(m)) {
        if (m.message == os::kMsgPaint) paint(m);
        os::DispatchWindowMessage(m);
    }
}

// Pumps messages until the condition holds or ten seconds have gone (far
// beyond what a loaded machine takes).
bool Until(const std::function<bool()>& done, const std::function<void(const os::WindowMessage&)>& paint)
{
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < end) {
        Drain(paint);
        if (done()) return true;
        os::WaitForWindowMessages(5);
    }
    return done();
}

int failures = 0;
void Expect(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "FAIL: %s\n", what);
    ++failures;
}
}  // namespace

int main(int argc, char** argv)
{
    const char* out = argc > 1 ? argv[1] : "smoke-present.bmp";
    os::SelectWindowBackEnd(os::WindowBackEnd::Sdl);
    ScreenReader screen;
    if (os::ActiveWindowBackEnd() != os::WindowBackEnd::Sdl || !screen.get()) {
        std::fprintf(stderr, "no display: smoke skipped\n");
        return 77;
    }
    Display* d = screen.get();
    int32_t w = 300, h = 200;
    Window xw = None;
    const os::WindowHandle window = ShowX11Popup("present", 40, 30, w, h, xw);
    if (!window) return 1;
    auto ignore = [](const os::WindowMessage&) {};
    auto viewable = [&] {
        XWindowAttributes a{};
        return XGetWindowAttributes(d, xw, &a) && a.map_state == IsViewable;
    };
    Expect(Until(viewable, ignore), "the window is on the screen");

    const auto a = Frame(w, h, 1), b = Frame(w, h, 2), f3 = Frame(w, h, 3);
    auto shows = [&](int32_t x, int32_t y, int32_t mark) { return [&, x, y, mark] { return screen.Mark(xw, x, y) == mark; }; };

    // The first frame comes whole, whatever it names.
    const os::OsRect changed[] = {{10, 20, 74, 84}, {w - 30, h - 10, w + 40, h + 40}};
    Expect(os::PresentChangedPixels(window, a.data(), w * 4, w, h, changed, 2), "the first frame is presented");
    Expect(Until(shows(0, 0, 1), ignore) && Until(shows(w - 1, h - 1, 1), ignore), "the first frame is shown whole");

    // Then only what a frame names: inside, its corners; outside, what was there.
    Expect(os::PresentChangedPixels(window, b.data(), w * 4, w, h, changed, 2), "the second frame is presented");
    Expect(Until(shows(10, 20, 2), ignore) && Until(shows(w - 1, h - 1, 2), ignore), "the named rectangles are shown");
    struct {
        int32_t x, y, mark;
    } points[] = {{73, 83, 2}, {w - 30, h - 10, 2}, {9, 20, 1}, {74, 50, 1}, {40, 84, 1}, {w - 31, h - 1, 1}, {0, 0, 1}};
    for (const auto& p : points) {
        char what[64];
        std::snprintf(what, sizeof what, "after the rectangles, (%d, %d) shows frame %d", p.x, p.y, p.mark);
        Expect(screen.Mark(xw, p.x, p.y) == p.mark, what);
    }

    // Covered by another window, then uncovered while the program draws
    // nothing: the window shows its last frame again by itself.
    XSetWindowAttributes over{};
    over.override_redirect = True;
    over.background_pixel = 0xFF00FF;
    int rx = 0, ry = 0;
    Window child = None;
    XTranslateCoordinates(d, xw, DefaultRootWindow(d), 0, 0, &rx, &ry, &child);
    const Window cover = XCreateWindow(d, DefaultRootWindow(d), rx, ry, 120, 120, 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWOverrideRedirect | CWBackPixel, &over);
    XMapRaised(d, cover);
    XSync(d, False);
    Expect(Until([&] { return screen.Pixel(xw, 50, 50) == 0xFF00FF; }, ignore), "the cover is on the screen");
    XDestroyWindow(d, cover);
    XSync(d, False);
    Expect(Until(shows(50, 50, 2), ignore) && Until(shows(0, 0, 1), ignore), "uncovered, the last frame is shown again");

    // The frame after that comes whole, though it names nothing.
    const os::OsRect none{};
    auto paint3 = [&](const os::WindowMessage&) { (void)os::PresentChangedPixels(window, f3.data(), w * 4, w, h, &none, 0); };
    os::InvalidateWindow(window);
    Expect(Until(shows(0, 0, 3), paint3) && Until(shows(w - 1, h - 1, 3), paint3), "after uncovering, a frame is whole");

    // Resized: the frame of the new size, whole.
    Expect(os::SetWindowBounds(window, 40, 30, 360, 240), "the window is resized");
    Expect(Until(
               [&] {
                   XWindowAttributes at{};
                   return XGetWindowAttributes(d, xw, &at) && at.width == 360 && at.height == 240;
               },
               ignore),
           "the window has its new size");
    w = 360;
    h = 240;
    const auto f4 = Frame(w, h, 4);
    const os::OsRect some{0, 0, 10, 10};
    auto paint4 = [&](const os::WindowMessage&) { (void)os::PresentChangedPixels(window, f4.data(), w * 4, w, h, &some, 1); };
    os::InvalidateWindow(window);
    Expect(Until(shows(w - 1, h - 1, 4), paint4) && Until(shows(w / 2, h / 2, 4), paint4), "resized, the frame is whole");

    Expect(os::SavePresentedFrame(window, out), "the last frame is saved");

    // A window closed just after a frame went to the server: no wait, no error.
    Expect(os::PresentPixels(window, f4.data(), w * 4, w, h), "a last frame is presented");
    Expect(os::DestroyNativeWindow(window), "the window closes");
    Drain(ignore);
    os::ResetWindowSystem();
    if (failures == 0) std::printf("smoke present: every frame shown as presented\n");
    return failures == 0 ? 0 : 1;
}
