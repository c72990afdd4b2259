// The headless back end of the window stand-in: no native windows; showing
// and sizing are played as input, the displays are what tests set.
#include "osWindow.h"

#include "osClock.h"
#include "osWindowBackEnd.h"

#include <algorithm>

namespace plat::os {
using namespace detail;

namespace {
// Plays a window back end with no native windows. Creating, sizing, styling and titling do
// nothing, while focus, showing, minimizing, maximizing and restoring become input events passed
// through InjectInput, so the same translation as real input updates the records and posts the
// messages. Presented pixels are kept in each record's frame for tests to read back, and the
// clipboard lives in the shared window system. The paced flag switches between test mode, where
// waiting returns at once, and paced mode, where Wait sleeps and a caught termination signal
// closes the shown windows.
bool paced = false;
// What an uncovered window shows before it is drawn again.
constexpr uint32_t kLostPixel = 0xFFFF00FFu;

class HeadlessBackEnd final : public BackEnd {
public:
    WindowBackEnd Kind() const override { return WindowBackEnd::Headless; }
    bool Create(WindowRecord&) override { return true; }
    void Destroy(WindowRecord&) override {}
    void ApplyBounds(WindowRecord&) override {}
    void ApplyStyle(WindowRecord&) override {}
    void ApplyTitle(WindowRecord&) override {}
    void ApplyIcon(WindowRecord&) override {}
    void ApplyLimits(WindowRecord&) override {}
    void ApplyFullScreen(WindowRecord&) override {}
    void Focus(WindowRecord& r) override { InjectInput(MakeInput(InputKind::FocusGained, r.handle)); }
    void Poll() override
    {
        if (!paced) return;
        // A termination signal closes the shown windows, as the SDL back
        // end does with its quit event; it waits for one to be shown.
        bool any = false;
        for (const auto& [handle, record] : S().windows) any = any || (record && record->shown);
        // The request is taken only once some window is shown. Until then the short circuit leaves
        // it pending, so a signal caught during start-up closes the windows when the first one
        // appears.
        if (!any || !TakeTerminationRequest()) return;
        RequestTermination();
    }
    // Unpaced (tests) it never waits.
    void Wait(uint32_t milliseconds) override
    {
        if (paced) SleepMilliseconds(milliseconds);
    }
    void SetCursor(CursorHandle) override {}
    void Capture(WindowHandle, bool) override {}
    std::vector<DisplayInfo> Displays() override
    {
        // An empty list set by tests means the default displays, so setting no displays restores
        // them.
        return S().headlessDisplays.empty() ? DefaultDisplays() : S().headlessDisplays;
    }
    int32_t DisplayOf(const WindowRecord&) override { return 0; }

    bool Present(WindowRecord& r, const uint32_t* pixels, int32_t pitch, int32_t w, int32_t h, const OsRect* rects,
                 int32_t rectCount) override
    {
        const OsRect all{0, 0, w, h};
        // Only a whole present (null rects) resizes the frame, to w*h pixels. A list of rectangles
        // writes into the frame left by an earlier whole present, with row y starting at y*w.
        if (!rects) {
            r.frame.resize(size_t(w) * size_t(h));
            rects = &all;
            rectCount = 1;
        }
        for (int32_t i = 0; i < rectCount; ++i)
            for (int32_t y = rects[i].top; y < rects[i].bottom; ++y) {
                // The pitch counts bytes. With w 256 and pitch 1024, row 3 begins 3072 bytes past
                // pixels.
                const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                                    size_t(y) * size_t(pitch));
                std::copy(row + rects[i].left, row + rects[i].right, r.frame.begin() + ptrdiff_t(y) * w + rects[i].left);
            }
        return true;
    }

    // What a covered window showed is gone until the next frame is shown whole.
    void Exposed(WindowRecord& r) override { std::fill(r.frame.begin(), r.frame.end(), kLostPixel); }

    bool ReadFrame(WindowRecord& r, std::vector<uint32_t>& pixels, int32_t& w, int32_t& h) override
    {
        // Nothing is reported until a whole present has given the frame pixels.
        if (r.frame.empty()) return false;
        pixels = r.frame;
        w = r.frameWidth;
        h = r.frameHeight;
        return true;
    }

    bool SetClipboard(const std::string& utf8) override
    {
        S().headlessClipboard = utf8;
        S().headlessClipboardSet = true;
        return true;
    }
    bool GetClipboard(std::string& utf8) override
    {
        if (!S().headlessClipboardSet) return false;
        utf8 = S().headlessClipboard;
        return true;
    }
    // A clipboard set to an empty string still answers GetClipboard, but HasClipboard reports
    // nothing.
    bool HasClipboard() override { return S().headlessClipboardSet && !S().headlessClipboard.empty(); }

    void Show(WindowRecord& r, ShowCommand command) override
    {
        WindowHandle h = r.handle;
        switch (command) {
        case ShowCommand::Hide:
            r.shown = false;
            InjectInput(MakeInput(InputKind::FocusLost, h));
            break;
        case ShowCommand::Show:
            // Showing a window that is already shown does nothing, so it does not take the focus
            // again.
            if (r.shown) return;
            r.shown = true;
            r.invalid = true;
            InjectInput(MakeInput(InputKind::FocusGained, h));
            break;
        case ShowCommand::Minimize:
            r.shown = true;
            InjectInput(MakeInput(InputKind::FocusLost, h));
            InjectInput(MakeInput(InputKind::Minimized, h));
            break;
        case ShowCommand::Maximize: {
            r.shown = true;
            // Maximizing fills the work area of display 0, and the Maximized input carries the
            // client size worked out from that outer rectangle.
            OsRect work = GetDisplayInfo(0).workArea;
            int32_t w = 0, hh = 0;
            detail::ClientFromOuter(r, work, w, hh);
            InjectInput(MakeInput(InputKind::Maximized, h, w, hh));
            InjectInput(MakeInput(InputKind::FocusGained, h));
            break;
        }
        case ShowCommand::Restore: {
            r.shown = true;
            int32_t w = 0, hh = 0;
            // Restoring goes back to the client size of the outer rectangle that the state
            // translation saved in restoreOuter.
            detail::ClientFromOuter(r, r.restoreOuter, w, hh);
            InjectInput(MakeInput(InputKind::Restored, h, w, hh));
            InjectInput(MakeInput(InputKind::FocusGained, h));
            break;
        }
        }
    }
};
}  // namespace

namespace detail {
std::unique_ptr<BackEnd> MakeHeadlessBackEnd()
{
    return std::make_unique<HeadlessBackEnd>();
}
}  // namespace detail

void SetHeadlessPacing(bool on)
{
    // Setting the same value again returns early, so signal catching changes only when the flag
    // does.
    if (on == paced) return;
    paced = on;
    CatchTerminationSignals(on);
}

bool HeadlessPacing() { return paced; }

void SetHeadlessDisplays(std::vector<DisplayInfo> displays)
{
    S().headlessDisplays = std::move(displays);
}

}  // namespace plat::os
