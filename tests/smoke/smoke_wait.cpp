// The idle wait of the window system on a real X server: with nothing
// coming it lasts its time (an idle program sleeps), input ends it at once,
// and the next look at the messages hands that input out without waiting.
// The input is a real pointer move, made by the server for a warp from a
// connection of our own. Exit codes: 0 as it should be, 1 not, 77 no display.
#include "smoke_x11.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace os = plat::os;

namespace {
using Clock = std::chrono::steady_clock;

int failures = 0;
void Expect(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "FAIL: %s\n", what);
    ++failures;
}

// Every message there is now, none waited for.
template <class Seen> void Drain(Seen seen)
{
    os::WindowMessage m;
    while (os::PeekWindowMessage(m)) {
        seen(m);
        os::DispatchWindowMessage(m);
    }
}

double WaitedMs(uint32_t milliseconds)
{
    const auto start = Clock::now();
    os::WaitForWindowMessages(milliseconds);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}
}  // namespace

int main(int argc, char** argv)
{
    const char* out = argc > 1 ? argv[1] : "smoke-wait.bmp";
    os::SelectWindowBackEnd(os::WindowBackEnd::Sdl);
    Display* d = XOpenDisplay(nullptr);
    if (os::ActiveWindowBackEnd() != os::WindowBackEnd::Sdl || !d) {
        std::fprintf(stderr, "no display: smoke skipped\n");
        return 77;
    }
    Window xw = None;
    const os::WindowHandle window = ShowX11Popup("wait", 40, 30, 200, 150, xw);
    if (!window) return 1;
    auto ignore = [](const os::WindowMessage&) {};
    // Shown and settled: ten seconds is far beyond what a loaded machine takes.
    const auto end = Clock::now() + std::chrono::seconds(10);
    XWindowAttributes a{};
    while (Clock::now() < end && !(XGetWindowAttributes(d, xw, &a) && a.map_state == IsViewable)) {
        Drain(ignore);
        os::WaitForWindowMessages(5);
    }
    Expect(a.map_state == IsViewable, "the window is on the screen");
    const std::vector<uint32_t> black(size_t(200) * 150, 0xFF000000u);
    Expect(os::PresentPixels(window, black.data(), 200 * 4, 200, 150), "a frame is shown");

    // Nothing comes: the wait lasts its time. What mapping the window sent
    // may still come in, so of a few waits one must last.
    bool slept = false;
    for (int i = 0; i < 5 && !slept; ++i) {
        Drain(ignore);
        slept = WaitedMs(300) >= 290;
    }
    Expect(slept, "with nothing coming, the wait lasts its time");

    // The pointer moves into the window: the wait ends at once, not after
    // its twenty seconds, and the move is there to take straight after.
    Drain(ignore);
    XWarpPointer(d, None, xw, 0, 0, 0, 0, 50, 40);
    XFlush(d);
    Expect(WaitedMs(20000) < 10000, "input ends the wait");
    bool moved = false;
    Drain([&](const os::WindowMessage& m) {
        moved = moved || (m.message == os::kMsgMouseMove && m.window == window && m.lParam == os::PackPoint(50, 40));
    });
    Expect(moved, "the move is handed out at the first look after the wait");

    Expect(os::SavePresentedFrame(window, out), "the last frame is saved");
    Expect(os::DestroyNativeWindow(window), "the window closes");
    Drain(ignore);
    os::ResetWindowSystem();
    XCloseDisplay(d);
    if (failures == 0) std::printf("smoke wait: idle waits last, input ends them and is handed out\n");
    return failures == 0 ? 0 : 1;
}
