// What showing a frame costs the program on a real display, through our
// shared image and through SDL's window surface (VANTOREL_SDL_SURFACE=1):
// a frame of the screen's size in which one card moves (its old and new
// places change), and a frame that changes whole. Frames come 16 ms apart,
// as at the table, so the X server has read one before the next. The
// figures are the presenting thread's processor time a frame and the time
// a present took, waits for the server included. Prints them; needs DISPLAY:
//   scripts/with-xvfb.sh -s "-screen 0 1366x768x24" build/bench/bench_present [frames]
#include "osWindow.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace os = plat::os;

namespace {
double ThreadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void Drain()
{
    os::WindowMessage m;
    while (os::PeekWindowMessage(m)) os::DispatchWindowMessage(m);
}

struct Figures {
    double cardMs = 0, wholeMs = 0;        // the thread's processor time
    double cardWallMs = 0, wholeWallMs = 0;  // ... and the time it took, waits included
    bool ok = false;
};

double WallMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Median milliseconds of thread time a present takes, frames of each kind.
Figures Measure(bool sdlSurface, int32_t w, int32_t h, int frames)
{
    setenv("VANTOREL_SDL_SURFACE", sdlSurface ? "1" : "0", 1);
    os::SelectWindowBackEnd(os::WindowBackEnd::Sdl);
    Figures f;
    if (os::ActiveWindowBackEnd() != os::WindowBackEnd::Sdl) return f;
    os::WindowCreation c;
    c.title = "bench_present";
    c.style = os::kStylePopup;
    c.width = w;
    c.height = h;
    const os::WindowHandle window = os::CreateNativeWindow(c, os::DefaultWindowProcedure);
    if (!window || !os::ShowNativeWindow(window, os::ShowCommand::Show)) return f;
    std::vector<uint32_t> a(size_t(w) * size_t(h), 0xFF1E5A32u), b(a.size(), 0xFF204060u);
    for (size_t i = 0; i < a.size(); i += 7) b[i] = 0xFFFFFFFFu;
    for (int i = 0; i < 10; ++i) {
        Drain();
        (void)os::PresentPixels(window, a.data(), w * 4, w, h);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    std::vector<double> card, whole, cardWall, wholeWall;
    for (int i = 0; i < frames; ++i) {
        Drain();
        const std::vector<uint32_t>& px = i % 2 ? b : a;
        // A card 128 x 170 moving 9 pixels a frame: its old and new places.
        const int32_t x = (i * 9) % std::max(1, w - 160), y = h / 3;
        const os::OsRect moved{x, y, x + 128 + 9, y + 170};
        const bool all = i % 4 == 3;
        const double t0 = ThreadMs(), w0 = WallMs();
        const bool shown = all ? os::PresentPixels(window, px.data(), w * 4, w, h)
                               : os::PresentChangedPixels(window, px.data(), w * 4, w, h, &moved, 1);
        const double spent = ThreadMs() - t0, took = WallMs() - w0;
        if (!shown) return f;
        (all ? whole : card).push_back(spent);
        (all ? wholeWall : cardWall).push_back(took);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    (void)os::DestroyNativeWindow(window);
    os::ResetWindowSystem();
    auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    f.cardMs = median(card);
    f.wholeMs = median(whole);
    f.cardWallMs = median(cardWall);
    f.wholeWallMs = median(wholeWall);
    f.ok = true;
    return f;
}
}  // namespace

int main(int argc, char** argv)
{
    const int frames = std::max(8, argc > 1 ? std::atoi(argv[1]) : 400);
    int32_t w = 1280, h = 800;
    {
        // The screen's size: the game fills it.
        os::SelectWindowBackEnd(os::WindowBackEnd::Sdl);
        if (os::ActiveWindowBackEnd() != os::WindowBackEnd::Sdl) {
            std::fprintf(stderr, "no display: nothing measured\n");
            return 77;
        }
        const os::DisplayInfo display = os::GetDisplayInfo(0);
        if (display.bounds.Width() > 0 && display.bounds.Height() > 0) {
            w = display.bounds.Width();
            h = display.bounds.Height();
        }
        os::ResetWindowSystem();
    }
    std::printf("present, %d x %d, %d frames 16 ms apart, medians a frame in ms (processor / elapsed):\n", w, h, frames);
    // In turns, twice each, so that a drift of the machine shows.
    for (int round = 0; round < 2; ++round) {
        for (const bool sdl : {false, true}) {
            const Figures f = Measure(sdl, w, h, frames);
            if (!f.ok) {
                std::fprintf(stderr, "the window could not be shown\n");
                return 1;
            }
            std::printf("  %-22s one card moves %.4f / %.4f  whole frame %.4f / %.4f\n",
                        sdl ? "SDL's window surface" : "our shared image", f.cardMs, f.cardWallMs, f.wholeMs, f.wholeWallMs);
        }
    }
    return 0;
}
