// The SDL back end of the window stand-in: SDL windows, SDL events turned
// into input, cursors, capture, display facts and message boxes.
//
// Sections, in order: keys and buttons (SDL's keys, modifiers and mouse
// buttons in the stand-in's terms); cursors; window flags and displays (the
// effective DPI, styles as SDL flags, the client origin); frames (a frame
// stretched into the window's surface); back end: windows (create, bounds,
// style, title, icon, limits, full screen, show, focus); back end: input,
// displays, frames and clipboard; back end: events (SDL's events turned into
// the stand-in's, drops, window events); message boxes; start and shutdown.
#include "osDesktop.h"
#include "osFileDialog.h"
#include "osKeys.h"
#include "osWindowBackEnd.h"
#include "osInputScript.h"
#include "osWindowX11Frames.h"
#include "osClock.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace plat::os::detail {
namespace {

SDL_Window* Native(const WindowRecord& r) { return static_cast<SDL_Window*>(r.native); }

// ---------------------------------------------------------------- keys and buttons
uint8_t KeyFromSdl(const SDL_Keysym& k)
{
    SDL_Keycode c = k.sym;
    if (c >= SDLK_a && c <= SDLK_z) return uint8_t(kVkA + (c - SDLK_a));
    if (c >= SDLK_0 && c <= SDLK_9) return uint8_t(kVk0 + (c - SDLK_0));
    SDL_Scancode s = k.scancode;
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return uint8_t(kVkF1 + (s - SDL_SCANCODE_F1));
    if (s >= SDL_SCANCODE_F13 && s <= SDL_SCANCODE_F24) return uint8_t(kVkF1 + 12 + (s - SDL_SCANCODE_F13));
    if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9) return uint8_t(kVkNumpad0 + 1 + (s - SDL_SCANCODE_KP_1));
    switch (s) {
    case SDL_SCANCODE_KP_0: return kVkNumpad0;
    case SDL_SCANCODE_KP_MULTIPLY: return kVkMultiply;
    case SDL_SCANCODE_KP_PLUS: return kVkAdd;
    case SDL_SCANCODE_KP_MINUS: return kVkSubtract;
    case SDL_SCANCODE_KP_PERIOD: return kVkDecimal;
    case SDL_SCANCODE_KP_DIVIDE: return kVkDivide;
    case SDL_SCANCODE_KP_ENTER: return kVkReturn;
    default: break;
    }
    switch (c) {
    case SDLK_BACKSPACE: return kVkBack;
    case SDLK_TAB: return kVkTab;
    case SDLK_RETURN: return kVkReturn;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return kVkShift;
    case SDLK_LCTRL: case SDLK_RCTRL: return kVkControl;
    case SDLK_LALT: case SDLK_RALT: return kVkMenu;
    case SDLK_PAUSE: return kVkPause;
    case SDLK_CAPSLOCK: return kVkCapital;
    case SDLK_ESCAPE: return kVkEscape;
    case SDLK_SPACE: return kVkSpace;
    case SDLK_PAGEUP: return kVkPrior;
    case SDLK_PAGEDOWN: return kVkNext;
    case SDLK_END: return kVkEnd;
    case SDLK_HOME: return kVkHome;
    case SDLK_LEFT: return kVkLeft;
    case SDLK_UP: return kVkUp;
    case SDLK_RIGHT: return kVkRight;
    case SDLK_DOWN: return kVkDown;
    case SDLK_PRINTSCREEN: return kVkSnapshot;
    case SDLK_INSERT: return kVkInsert;
    case SDLK_DELETE: return kVkDelete;
    case SDLK_LGUI: return kVkLeftWin;
    case SDLK_RGUI: return kVkRightWin;
    case SDLK_APPLICATION: return kVkApps;
    case SDLK_SLEEP: return kVkSleep;
    case SDLK_NUMLOCKCLEAR: return kVkNumLock;
    case SDLK_SCROLLLOCK: return kVkScroll;
    case SDLK_SEMICOLON: return kVkOem1;
    case SDLK_EQUALS: return kVkOemPlus;
    case SDLK_COMMA: return kVkOemComma;
    case SDLK_MINUS: return kVkOemMinus;
    case SDLK_PERIOD: return kVkOemPeriod;
    case SDLK_SLASH: return kVkOem2;
    case SDLK_BACKQUOTE: return kVkOem3;
    case SDLK_LEFTBRACKET: return kVkOem4;
    case SDLK_BACKSLASH: return kVkOem5;
    case SDLK_RIGHTBRACKET: return kVkOem6;
    case SDLK_QUOTE: return kVkOem7;
    default: return 0;
    }
}

uint32_t Modifiers(uint16_t mod)
{
    uint32_t m = 0;
    if (mod & KMOD_SHIFT) m |= kModShift;
    if (mod & KMOD_CTRL) m |= kModCtrl;
    if (mod & KMOD_ALT) m |= kModAlt;
    return m;
}

int32_t ButtonFromSdl(uint8_t b)
{
    switch (b) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 3;
    default: return 0;
    }
}

// ---------------------------------------------------------------- cursors
SDL_SystemCursor SdlCursor(CursorHandle c)
{
    switch (c) {
    case kCursorIBeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case kCursorWait: return SDL_SYSTEM_CURSOR_WAIT;
    case kCursorCross: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case kCursorSizeNWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case kCursorSizeNESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case kCursorSizeWE: return SDL_SYSTEM_CURSOR_SIZEWE;
    case kCursorSizeNS: return SDL_SYSTEM_CURSOR_SIZENS;
    case kCursorSizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
    case kCursorNo: return SDL_SYSTEM_CURSOR_NO;
    case kCursorHand: return SDL_SYSTEM_CURSOR_HAND;
    default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

std::map<CursorHandle, SDL_Cursor*>& Cursors()
{
    static std::map<CursorHandle, SDL_Cursor*> cursors;
    return cursors;
}

// ---------------------------------------------------------------- window flags and displays
// The desktop's scale as a DPI in quarter steps from 100 %: what the system
// would call the effective DPI. Physical DPI a display reports is only a hint.
uint32_t EffectiveDpi(float dpi)
{
    if (!(dpi > 0)) return 96;
    double steps = std::round(dpi / 96.0 * 4.0) / 4.0;
    if (steps < 1.0) steps = 1.0;
    if (steps > 4.0) steps = 4.0;
    return uint32_t(std::lround(steps * 96.0));
}

uint32_t WindowFlags(uint32_t style, uint32_t exStyle)
{
    uint32_t f = 0;
    if ((style & kStylePopup) || (style & kStyleCaption) != kStyleCaption) f |= SDL_WINDOW_BORDERLESS;
    if (style & kStyleSizingFrame) f |= SDL_WINDOW_RESIZABLE;
    if (exStyle & kExStyleTopmost) f |= SDL_WINDOW_ALWAYS_ON_TOP;
    return f;
}

void ClientOrigin(const WindowRecord& r, int32_t& x, int32_t& y)
{
    OsRect f = AdjustForFrame(OsRect{}, r.style, r.exStyle);
    x = r.outer.left - f.left;
    y = r.outer.top - f.top;
}

// ---------------------------------------------------------------- frames
// Where a frame of another size than the window lands: output position i
// of n shows source position m * (i + 0.5) / n, the nearest sample at the
// pixel's centre, as a stretched texture was drawn.
void NearestSamples(int32_t m, int32_t n, std::vector<int32_t>& out)
{
    out.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i) out[size_t(i)] = int32_t(int64_t(2 * i + 1) * m / (2 * int64_t(n)));
}

// Where a frame goes: the window's SDL surface, or our own shared image.
struct FrameTarget {
    uint8_t* pixels = nullptr;
    int32_t pitch = 0, w = 0, h = 0;
    uint32_t format = SDL_PIXELFORMAT_ARGB8888;
    int32_t bytesPerPixel = 4;
    bool Direct() const { return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888; }
};

FrameTarget TargetOf(SDL_Surface& s)
{
    return {static_cast<uint8_t*>(s.pixels), s.pitch, s.w, s.h, s.format->format, s.format->BytesPerPixel};
}

// The frame (ARGB, opaque) into the target, stretched to its size.
bool CopyFrame(const FrameTarget& to, const uint32_t* pixels, int32_t pitch, int32_t w, int32_t h,
               std::vector<int32_t>& columns)
{
    const int32_t ow = to.w, oh = to.h;
    const bool direct = to.Direct();
    if (ow == w && oh == h && direct) {
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(to.pixels + int64_t(y) * to.pitch, reinterpret_cast<const uint8_t*>(pixels) + int64_t(y) * pitch,
                        size_t(w) * 4);
        return true;
    }
    if (ow == w && oh == h)
        return SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, pixels, pitch, to.format, to.pixels, to.pitch) == 0;
    NearestSamples(w, ow, columns);
    std::vector<uint32_t> row(direct ? 0 : size_t(ow));
    for (int32_t y = 0; y < oh; ++y) {
        const int32_t sy = int32_t(int64_t(2 * y + 1) * h / (2 * int64_t(oh)));
        const auto* from = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) + int64_t(sy) * pitch);
        auto* out = direct ? reinterpret_cast<uint32_t*>(to.pixels + int64_t(y) * to.pitch) : row.data();
        for (int32_t x = 0; x < ow; ++x) out[x] = from[columns[size_t(x)]];
        if (!direct && SDL_ConvertPixels(ow, 1, SDL_PIXELFORMAT_ARGB8888, row.data(), ow * 4, to.format,
                                         to.pixels + int64_t(y) * to.pitch, to.pitch) != 0)
            return false;
    }
    return true;
}

// The rectangles of a frame as large as the target into it; parts gets them
// as SDL's surface update takes them. Nothing given: nothing to copy.
bool CopyParts(const FrameTarget& to, const uint32_t* pixels, int32_t pitch, const OsRect* rects, int32_t count,
               std::vector<SDL_Rect>& parts)
{
    parts.clear();
    for (int32_t i = 0; i < count; ++i) {
        const OsRect& r = rects[i];
        const auto* from = reinterpret_cast<const uint8_t*>(pixels) + int64_t(r.top) * pitch + int64_t(r.left) * 4;
        auto* into = to.pixels + int64_t(r.top) * to.pitch + int64_t(r.left) * to.bytesPerPixel;
        if (to.Direct()) {
            for (int32_t y = 0; y < r.Height(); ++y)
                std::memcpy(into + int64_t(y) * to.pitch, from + int64_t(y) * pitch, size_t(r.Width()) * 4);
        } else if (SDL_ConvertPixels(r.Width(), r.Height(), SDL_PIXELFORMAT_ARGB8888, from, pitch, to.format, into,
                                     to.pitch) != 0) {
            return false;
        }
        parts.push_back({r.left, r.top, r.Width(), r.Height()});
    }
    return true;
}

// ---------------------------------------------------------------- back end: windows
class SdlBackEnd final : public BackEnd {
public:
    explicit SdlBackEnd(bool x11) : x11_(x11) {}
    WindowBackEnd Kind() const override { return WindowBackEnd::Sdl; }

    bool Create(WindowRecord& r) override
    {
        int32_t x = 0, y = 0;
        ClientOrigin(r, x, y);
        uint32_t flags = SDL_WINDOW_HIDDEN | WindowFlags(r.style, r.exStyle);
        SDL_Window* w = SDL_CreateWindow(r.title.c_str(), x, y, std::max(1, r.clientWidth),
                                         std::max(1, r.clientHeight), flags);
        if (!w) return false;
        r.native = w;
        if (!display_) display_ = X11DisplayOf(w);  // SDL's one connection, for as long as its video runs
        return true;
    }

    void Destroy(WindowRecord& r) override
    {
        shownSize_.erase(r.handle);
        shownSurface_.erase(r.handle);
        frames_.erase(r.handle);  // its puts go before the window does
        if (r.native) SDL_DestroyWindow(Native(r));
        r.native = nullptr;
    }

    void ApplyBounds(WindowRecord& r) override
    {
        int32_t x = 0, y = 0;
        ClientOrigin(r, x, y);
        SDL_SetWindowPosition(Native(r), x, y);
        SDL_SetWindowSize(Native(r), std::max(1, r.clientWidth), std::max(1, r.clientHeight));
    }

    void ApplyStyle(WindowRecord& r) override
    {
        uint32_t f = WindowFlags(r.style, r.exStyle);
        SDL_SetWindowBordered(Native(r), (f & SDL_WINDOW_BORDERLESS) ? SDL_FALSE : SDL_TRUE);
        SDL_SetWindowResizable(Native(r), (f & SDL_WINDOW_RESIZABLE) ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowAlwaysOnTop(Native(r), (f & SDL_WINDOW_ALWAYS_ON_TOP) ? SDL_TRUE : SDL_FALSE);
    }

    void ApplyTitle(WindowRecord& r) override { SDL_SetWindowTitle(Native(r), r.title.c_str()); }

    void ApplyIcon(WindowRecord& r) override
    {
        int32_t w = 0, h = 0;
        const std::vector<uint32_t>* px = IconPixels(r.icon, w, h);
        if (!px) return;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(px->data()), w, h, 32, w * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
        if (!s) return;
        SDL_SetWindowIcon(Native(r), s);
        SDL_FreeSurface(s);
    }

    void ApplyLimits(WindowRecord& r) override
    {
        OsRect f = AdjustForFrame(OsRect{}, r.style, r.exStyle);
        int32_t minW = std::max(1, r.limits.minTrackSize.x - f.Width());
        int32_t minH = std::max(1, r.limits.minTrackSize.y - f.Height());
        SDL_SetWindowMinimumSize(Native(r), minW, minH);
        int32_t maxW = r.limits.maxTrackSize.x > 0 ? r.limits.maxTrackSize.x - f.Width() : 16384;
        int32_t maxH = r.limits.maxTrackSize.y > 0 ? r.limits.maxTrackSize.y - f.Height() : 16384;
        SDL_SetWindowMaximumSize(Native(r), std::max(minW, maxW), std::max(minH, maxH));
    }

    void ApplyFullScreen(WindowRecord& r) override
    {
        SDL_Window* w = Native(r);
        if (r.fullScreen == FullScreenMode::Exclusive) {
            // The display mode nearest the window's size; SDL keeps the
            // desktop's when there is none.
            SDL_DisplayMode want{}, got{};
            want.w = std::max(1, r.clientWidth);
            want.h = std::max(1, r.clientHeight);
            int display = SDL_GetWindowDisplayIndex(w);
            if (SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &want, &got)) SDL_SetWindowDisplayMode(w, &got);
        }
        uint32_t flag = r.fullScreen == FullScreenMode::Desktop    ? SDL_WINDOW_FULLSCREEN_DESKTOP
                        : r.fullScreen == FullScreenMode::Exclusive ? SDL_WINDOW_FULLSCREEN
                                                                    : 0;
        SDL_SetWindowFullscreen(w, flag);
    }

    void Show(WindowRecord& r, ShowCommand command) override
    {
        switch (command) {
        case ShowCommand::Hide: SDL_HideWindow(Native(r)); r.shown = false; break;
        case ShowCommand::Show:
            SDL_ShowWindow(Native(r));
            r.shown = true;
            r.invalid = true;
            break;
        case ShowCommand::Minimize: SDL_MinimizeWindow(Native(r)); break;
        case ShowCommand::Maximize:
            SDL_ShowWindow(Native(r));
            r.shown = true;
            SDL_MaximizeWindow(Native(r));
            break;
        case ShowCommand::Restore:
            SDL_ShowWindow(Native(r));
            r.shown = true;
            SDL_RestoreWindow(Native(r));
            break;
        }
    }

    void Focus(WindowRecord& r) override
    {
        SDL_RaiseWindow(Native(r));
        SDL_SetWindowInputFocus(Native(r));
    }

    // ------------------------------------------------------------ back end: input, displays, frames and clipboard
    void Poll() override
    {
        // A pump reads the X connection several times over, and a frame
        // polls twice, before its paint and after: the second finds nothing
        // new. So SDL pumps at most every kPumpGap, or when a wait saw the
        // connection stir; what it took in before is handed out every time.
        const auto now = std::chrono::steady_clock::now();
        if (pumpDue_ || now - lastPump_ >= kPumpGap) {
            SDL_PumpEvents();
            lastPump_ = now;
            pumpDue_ = false;
        }
        SDL_Event e;
        while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Translate(e);
        PlayInputScript(TickMilliseconds());
    }

    void Wait(uint32_t milliseconds) override
    {
        // SDL's own wait pumps twice and reads the X connection a dozen
        // times, which the frame's pumping has just done; on X11 one look at
        // the connection does. Only events another thread puts in SDL's
        // queue (we put none) would wait for the next frame's pump.
        if (display_ && SDL_WasInit(SDL_INIT_VIDEO) && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
            pumpDue_ = WaitOnX11Display(display_, milliseconds) || pumpDue_;
        else
            SDL_WaitEventTimeout(nullptr, int(milliseconds));
    }

    void SetCursor(CursorHandle c) override
    {
        if (c == 0) {
            SDL_ShowCursor(SDL_DISABLE);
            return;
        }
        SDL_Cursor*& cursor = Cursors()[c];
        if (!cursor) cursor = SDL_CreateSystemCursor(SdlCursor(c));
        if (cursor) SDL_SetCursor(cursor);
        SDL_ShowCursor(SDL_ENABLE);
    }

    void Capture(WindowHandle, bool on) override { SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE); }

    std::vector<DisplayInfo> Displays() override
    {
        std::vector<DisplayInfo> out;
        int n = SDL_GetNumVideoDisplays();
        for (int i = 0; i < n; ++i) {
            SDL_Rect b{}, u{};
            if (SDL_GetDisplayBounds(i, &b) != 0) continue;
            if (SDL_GetDisplayUsableBounds(i, &u) != 0) u = b;
            DisplayInfo d;
            d.bounds = {b.x, b.y, b.x + b.w, b.y + b.h};
            d.workArea = {u.x, u.y, u.x + u.w, u.y + u.h};
            float ddpi = 0, hdpi = 0, vdpi = 0;
            if (SDL_GetDisplayDPI(i, &ddpi, &hdpi, &vdpi) == 0) {
                d.dpiX = EffectiveDpi(hdpi);
                d.dpiY = EffectiveDpi(vdpi);
            }
            out.push_back(d);
        }
        return out;
    }

    int32_t DisplayOf(const WindowRecord& r) override
    {
        int i = SDL_GetWindowDisplayIndex(Native(r));
        return i < 0 ? 0 : i;
    }

    bool Present(WindowRecord& r, const uint32_t* pixels, int32_t pitch, int32_t w, int32_t h, const OsRect* rects,
                 int32_t rectCount) override
    {
        if (w <= 0 || h <= 0) return false;
        if (X11Frames* frames = FramesOf(r)) {
            int ww = 0, wh = 0;
            SDL_GetWindowSize(Native(r), &ww, &wh);
            bool fresh = false;
            if (X11Frames::Image* image = frames->Ready(ww, wh, fresh)) {
                if (fresh || image->width != w || image->height != h) rects = nullptr;
                const FrameTarget to{reinterpret_cast<uint8_t*>(image->pixels), image->pitch, image->width, image->height};
                if (!(rects ? CopyParts(to, pixels, pitch, rects, rectCount, parts_)
                            : CopyFrame(to, pixels, pitch, w, h, columns_)))
                    return false;
                frames->Show(rects, rectCount);
                return true;
            }
            // No image to be had (shared memory ran out): SDL's surface from now on.
            frames_[r.handle].reset();
        }
        SDL_Surface* surface = SDL_GetWindowSurface(Native(r));
        if (!surface) return false;
        // Parts go into the surface that holds the frame before, one to one.
        auto shown = shownSize_.find(r.handle);
        if (shown == shownSize_.end() || shown->second != std::pair{surface->w, surface->h} ||
            shownSurface_[r.handle] != surface || surface->w != w || surface->h != h)
            rects = nullptr;
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
        const FrameTarget to = TargetOf(*surface);
        const bool copied = rects ? CopyParts(to, pixels, pitch, rects, rectCount, parts_)
                                  : CopyFrame(to, pixels, pitch, w, h, columns_);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        if (!copied) return false;
        // Nothing changed: the window system is not asked to do anything.
        if (rects ? !parts_.empty() && SDL_UpdateWindowSurfaceRects(Native(r), parts_.data(), int(parts_.size())) != 0
                  : SDL_UpdateWindowSurface(Native(r)) != 0)
            return false;
        shownSize_[r.handle] = {surface->w, surface->h};
        shownSurface_[r.handle] = surface;
        return true;
    }

    // Our own shared image for the window's frames on X11; nullptr where
    // SDL's surface shows them. Tried once a window.
    X11Frames* FramesOf(const WindowRecord& r)
    {
        auto [it, added] = frames_.try_emplace(r.handle);
        if (added && x11_) it->second = X11Frames::Open(Native(r));
        return it->second.get();
    }

    // The window's surface while it holds the last frame presented: until
    // the window's size changes. nullptr before a frame or after a change.
    SDL_Surface* LastFrameSurface(WindowRecord& r)
    {
        auto shown = shownSize_.find(r.handle);
        SDL_Surface* surface = shown == shownSize_.end() ? nullptr : SDL_GetWindowSurface(Native(r));
        return surface && std::pair{surface->w, surface->h} == shown->second ? surface : nullptr;
    }

    // The last frame shown again, as it was (the window was uncovered).
    void ShowAgain(WindowRecord& r)
    {
        if (X11Frames* frames = FramesOf(r)) {
            if (frames->Shown()) frames->Show(nullptr, 0);
        } else if (LastFrameSurface(r)) {
            (void)SDL_UpdateWindowSurface(Native(r));
        }
    }

    bool ReadFrame(WindowRecord& r, std::vector<uint32_t>& pixels, int32_t& w, int32_t& h) override
    {
        if (X11Frames* frames = FramesOf(r)) {
            const X11Frames::Image* image = frames->Shown();
            if (!image) return false;
            w = image->width;
            h = image->height;
            pixels.resize(size_t(w) * size_t(h));
            for (int32_t y = 0; y < h; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(image->pixels) +
                                                                    int64_t(y) * image->pitch);
                for (int32_t x = 0; x < w; ++x) pixels[size_t(y) * size_t(w) + size_t(x)] = row[x] | 0xFF000000u;
            }
            return true;
        }
        SDL_Surface* surface = LastFrameSurface(r);
        if (!surface) return false;
        w = surface->w;
        h = surface->h;
        pixels.assign(size_t(w) * size_t(h), 0);
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
        const bool read = SDL_ConvertPixels(w, h, surface->format->format, surface->pixels, surface->pitch,
                                            SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) == 0;
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        for (uint32_t& p : pixels) p |= 0xFF000000u;  // the window has no alpha
        return read;
    }

    bool SetClipboard(const std::string& utf8) override { return SDL_SetClipboardText(utf8.c_str()) == 0; }
    bool GetClipboard(std::string& utf8) override
    {
        if (!SDL_HasClipboardText()) return false;
        char* text = SDL_GetClipboardText();
        if (!text) return false;
        utf8 = text;
        SDL_free(text);
        return true;
    }
    bool HasClipboard() override { return SDL_HasClipboardText() == SDL_TRUE; }

    // ------------------------------------------------------------ back end: events
private:
    WindowHandle HandleOf(uint32_t windowId)
    {
        SDL_Window* w = SDL_GetWindowFromID(windowId);
        WindowRecord* r = w ? FindRecordByNative(w) : nullptr;
        return r ? r->handle : 0;
    }

    void Translate(const SDL_Event& e)
    {
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            uint8_t key = KeyFromSdl(e.key.keysym);
            if (!key) return;
            InputEvent in = KeyInput(e.type == SDL_KEYDOWN, HandleOf(e.key.windowID), key, Modifiers(e.key.keysym.mod));
            in.repeat = e.key.repeat != 0;
            InjectInput(in);
            return;
        }
        case SDL_TEXTINPUT: {
            // ASCII comes as its keys; only what no key gives is passed on.
            const std::string text = e.text.text;
            if (std::any_of(text.begin(), text.end(), [](char c) { return uint8_t(c) >= 0x80; })) {
                InputEvent in = MakeInput(InputKind::Text, HandleOf(e.text.windowID));
                in.text = text;
                InjectInput(in);
            }
            return;
        }
        case SDL_MOUSEMOTION: {
            InputEvent in = MakeInput(InputKind::MouseMove, HandleOf(e.motion.windowID), e.motion.x, e.motion.y);
            in.modifiers = Modifiers(SDL_GetModState());
            InjectInput(in);
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            InjectInput(ButtonInput(e.type == SDL_MOUSEBUTTONDOWN, HandleOf(e.button.windowID), ButtonFromSdl(e.button.button),
                                    e.button.x, e.button.y, Modifiers(SDL_GetModState())));
            return;
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            InputEvent in = MakeInput(InputKind::Wheel, HandleOf(e.wheel.windowID), x, y);
            in.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            in.modifiers = Modifiers(SDL_GetModState());
            InjectInput(in);
            return;
        }
        case SDL_DROPBEGIN:
            dropped_.clear();
            droppedText_ = false;
            dropWindow_ = HandleOf(e.drop.windowID);
            return;
        case SDL_DROPFILE:
        case SDL_DROPTEXT:
            if (e.drop.file) {
                if (e.type == SDL_DROPFILE) dropped_ += std::string(e.drop.file) + "\n";
                else droppedText_ = true;
                if (!dropWindow_) dropWindow_ = HandleOf(e.drop.windowID);
                SDL_free(e.drop.file);
            }
            return;
        case SDL_DROPCOMPLETE: FinishDrag(e.drop.windowID); return;
        case SDL_SYSWMEVENT:
            if (e.syswm.msg) TrackXDrag(ReadXDragStep(*e.syswm.msg));
            return;
        case SDL_DISPLAYEVENT: InjectInput(MakeInput(InputKind::DisplayChanged, 0)); return;
        case SDL_WINDOWEVENT: TranslateWindow(e.window); return;
        case SDL_QUIT:
            // A termination signal (or the session ending).
            RequestTermination();
            return;
        default: return;
        }
    }

    // SDL tells only of the drop itself. On X11 the drag's own messages say
    // where it is while it moves (the program dragging holds the pointer, so
    // the window sees no moves of it) and where it was dropped. Elsewhere the
    // drag's enter and move are made up at the pointer, so a drop target
    // sees a whole drag. A drag of text carries no files and ends with a
    // leave instead of a drop.
    void FinishDrag(uint32_t windowId)
    {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        WindowHandle w = dropWindow_ ? dropWindow_ : HandleOf(windowId);
        const bool tracked = xdrag_.dropped && xdrag_.entered && (!w || w == xdrag_.window);
        if (tracked) {
            w = xdrag_.window;
            x = xdrag_.point.x;
            y = xdrag_.point.y;
        }
        if (w && (!dropped_.empty() || droppedText_)) {
            if (!tracked) {
                InputEvent enter = MakeInput(InputKind::DragEnter, w, x, y);
                enter.text = dropped_;
                InjectInput(enter);
                InjectInput(MakeInput(InputKind::DragOver, w, x, y));
            }
            InputEvent end = MakeInput(dropped_.empty() ? InputKind::DragLeave : InputKind::DropFile, w, x, y);
            end.text = dropped_;
            InjectInput(end);
        } else if (tracked) {
            InjectInput(MakeInput(InputKind::DragLeave, w));
        }
        dropped_.clear();
        droppedText_ = false;
        dropWindow_ = 0;
        xdrag_ = {};
    }

    // An X11 drag over one of our windows: entered at its first position,
    // moved, left, or dropped (the names follow from SDL).
    void TrackXDrag(const XDragStep& step)
    {
        switch (step.kind) {
        case XDragStep::Kind::Enter:
            EndXDrag();
            xdrag_.window = WindowOfX11(step.xwindow);
            xdrag_.offersFiles = step.offersFiles;
            return;
        case XDragStep::Kind::Position: {
            WindowRecord* r = FindRecord(xdrag_.window);
            OsPoint p;
            if (!r || !RootToClient(Native(*r), step.root, p)) return;
            xdrag_.point = p;
            if (!xdrag_.entered) {
                xdrag_.entered = true;
                InputEvent enter = MakeInput(InputKind::DragEnter, xdrag_.window, p.x, p.y);
                enter.offersFiles = xdrag_.offersFiles;
                InjectInput(enter);
            }
            InjectInput(MakeInput(InputKind::DragOver, xdrag_.window, p.x, p.y));
            return;
        }
        case XDragStep::Kind::Leave: EndXDrag(); return;
        case XDragStep::Kind::Drop:
            // Without files SDL may hand over text or nothing at all: the
            // drag ends here, and what SDL drops later finds no drag.
            if (!xdrag_.offersFiles) {
                EndXDrag();
                return;
            }
            xdrag_.dropped = true;
            return;
        case XDragStep::Kind::None: return;
        }
    }

    void EndXDrag()
    {
        if (xdrag_.entered) InjectInput(MakeInput(InputKind::DragLeave, xdrag_.window));
        xdrag_ = {};
    }

    WindowHandle WindowOfX11(unsigned long xwindow)
    {
        for (const auto& [handle, record] : S().windows)
            if (record && record->native && X11WindowOf(Native(*record)) == xwindow) return handle;
        return 0;
    }

    void TranslateWindow(const SDL_WindowEvent& e)
    {
        WindowHandle h = HandleOf(e.windowID);
        WindowRecord* r = FindRecord(h);
        if (!r) return;
        int w = 0, hh = 0;
        SDL_GetWindowSize(Native(*r), &w, &hh);
        switch (e.event) {
        case SDL_WINDOWEVENT_SHOWN:
            r->shown = true;
            r->invalid = true;
            r->wholeNext = true;
            return;
        case SDL_WINDOWEVENT_HIDDEN: r->shown = false; return;
        case SDL_WINDOWEVENT_EXPOSED:
            // The last frame is shown again at once: a window uncovered while
            // its program waits (a box is up) keeps its picture.
            ShowAgain(*r);
            InjectInput(MakeInput(InputKind::Exposed, h));
            return;
        case SDL_WINDOWEVENT_MOVED: InjectInput(MakeInput(InputKind::Moved, h, e.data1, e.data2)); return;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // A size change of a maximised window is its maximising: the
            // rectangle before it is the one to restore.
            if ((SDL_GetWindowFlags(Native(*r)) & SDL_WINDOW_MAXIMIZED) && !r->maximized)
                InjectInput(MakeInput(InputKind::Maximized, h, e.data1, e.data2));
            else
                InjectInput(MakeInput(InputKind::Resized, h, e.data1, e.data2));
            return;
        case SDL_WINDOWEVENT_MINIMIZED: InjectInput(MakeInput(InputKind::Minimized, h)); return;
        case SDL_WINDOWEVENT_MAXIMIZED: InjectInput(MakeInput(InputKind::Maximized, h, w, hh)); return;
        case SDL_WINDOWEVENT_RESTORED: InjectInput(MakeInput(InputKind::Restored, h, w, hh)); return;
        case SDL_WINDOWEVENT_LEAVE: InjectInput(MakeInput(InputKind::MouseLeave, h)); return;
        case SDL_WINDOWEVENT_FOCUS_GAINED: InjectInput(MakeInput(InputKind::FocusGained, h)); return;
        case SDL_WINDOWEVENT_FOCUS_LOST: InjectInput(MakeInput(InputKind::FocusLost, h)); return;
        case SDL_WINDOWEVENT_CLOSE: InjectInput(MakeInput(InputKind::CloseRequest, h)); return;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: InjectInput(MakeInput(InputKind::DisplayChanged, 0)); return;
        default: return;
        }
    }

    // The X11 drag over a window: where it was last, and how far it went.
    struct XDrag {
        WindowHandle window = 0;
        bool offersFiles = false, entered = false, dropped = false;
        OsPoint point;
    };
    XDrag xdrag_;
    std::string dropped_;
    bool droppedText_ = false;
    WindowHandle dropWindow_ = 0;
    // The surface size each window's last frame was shown at, and the surface.
    std::map<WindowHandle, std::pair<int32_t, int32_t>> shownSize_;
    std::map<WindowHandle, const SDL_Surface*> shownSurface_;
    std::map<WindowHandle, std::unique_ptr<X11Frames>> frames_;
    bool x11_ = false;  // SDL's video is X11: frames go through our own shared image
    _XDisplay* display_ = nullptr;  // SDL's X connection, once a window is made on X11
    static constexpr std::chrono::milliseconds kPumpGap{2};
    std::chrono::steady_clock::time_point lastPump_{};
    bool pumpDue_ = true;
    std::vector<int32_t> columns_;  // kept between frames: no allocation a frame
    std::vector<SDL_Rect> parts_;
};

}  // namespace

// ---------------------------------------------------------------- start and shutdown
std::unique_ptr<BackEnd> MakeSdlBackEnd(std::string& failure)
{
    // A window's close button is reported once, as that window's close
    // event; SDL_QUIT is left for a signal or the session ending.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Frames are drawn by our own rasterizer: the window's surface goes to
    // the X server as it is (shared memory), never through a GL texture,
    // which on a software GL costs more than drawing the frame.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool noDisplay = (!display || !*display) && (!wayland || !*wayland);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        failure = std::string("the window system did not start (") + SDL_GetError() + ")" +
                  (noDisplay ? "; DISPLAY is empty" : "");
        return nullptr;
    }
    // Without a display SDL falls back to drivers that show nothing; they
    // count only when asked for by name (tests run SDL on its dummy driver).
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* named = std::getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(named && std::string(named).find(driver) != std::string::npos)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        failure = noDisplay ? std::string("no display is available (DISPLAY is empty)")
                            : "no display could be opened (SDL found only its " + driver + " driver)";
        return nullptr;
    }
    if (driver == "x11") {
        WatchX11Connection(true);
        // X's own events reach us too: the drag messages SDL keeps to itself.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        SetDialogWatcher(FitProcessWindowsOnScreen);
    }
    UseWindowedMessageBoxes();
    // VANTOREL_SDL_SURFACE=1 shows frames through SDL's window surface on
    // X11 too (to compare the two, and to check SDL's way on a display).
    const char* sdlSurface = std::getenv("VANTOREL_SDL_SURFACE");
    return std::make_unique<SdlBackEnd>(driver == "x11" && !(sdlSurface && std::string(sdlSurface) == "1"));
}

void ShutdownSdlVideo()
{
    SetMessageBoxHandler(nullptr);  // boxes go back to the headless answer
    SetDialogWatcher(nullptr);
    for (auto& [id, c] : Cursors()) SDL_FreeCursor(c);
    Cursors().clear();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    WatchX11Connection(false);  // after the display is closed: that may still fail
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();  // SDL's own globals go with the last part
}

}  // namespace plat::os::detail

namespace plat::os {
void* SdlWindowOf(WindowHandle window)
{
    detail::WindowRecord* r = detail::FindRecord(window);
    return r ? r->native : nullptr;
}
}  // namespace plat::os
