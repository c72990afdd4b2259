// The window stand-in's core: window records, geometry, the back-end
// choice, icons, frames, cursors, capture and display facts. Main thread
// only, like the windows it stands in for.
#include "osWindow.h"
#include "osMachine.h"

#include "osKeys.h"
#include "osWindowBackEnd.h"

#include <thread>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace plat::os {
using namespace detail;

namespace detail {
WindowSystem& S()
{
    // A function-local static gives one WindowSystem for the process, built on first use.
    // ResetWindowSystem assigns a fresh value to it instead of destroying it, so a reference taken
    // from S() stays valid across a reset.
    static WindowSystem s;
    return s;
}

std::vector<DisplayInfo> DefaultDisplays()
{
    // The single display used when the back end reports none: full bounds, with a work area 40
    // rows shorter at the bottom.
    DisplayInfo d;
    d.bounds = {0, 0, 1920, 1080};
    d.workArea = {0, 0, 1920, 1040};
    return {d};
}

OsRect FrameOf(uint32_t style, uint32_t exStyle)
{
    // Adjusting an empty client rectangle at the origin leaves only the frame: left and top become
    // negative, right and bottom positive, so Width() and Height() are the frame's total
    // thickness. For a sizing frame with a caption: {-8, -31, 8, 8}, width 16, height 39.
    return AdjustForFrame(OsRect{}, style, exStyle);
}

void SetClientFromOuter(WindowRecord& r)
{
    // The client size is the outer size less the frame, never below zero.
    detail::ClientFromOuter(r, r.outer, r.clientWidth, r.clientHeight);
}

void Post(WindowHandle w, uint32_t message, uint64_t wParam, int64_t lParam, uint32_t modifiers)
{
    // The message is only appended to the shared queue here; nothing is delivered.
    S().queue.push_back(WindowMessage{w, message, wParam, lParam, modifiers});
}

int64_t PackSize(int32_t w, int32_t h)
{
    // The width goes in the low 16 bits and the height in the next 16, each cut to 16 bits. 800 by
    // 600 gives 0x02580320; a width of -1 becomes 0xFFFF. The value is never negative.
    return int64_t(uint32_t(uint16_t(w)) | (uint32_t(uint16_t(h)) << 16));
}

void PostSize(WindowRecord& r, uint32_t kind)
{
    // A minimised window reports size 0 in lParam; every other kind carries the current client
    // size.
    Post(r.handle, kMsgSize, kind, kind == kSizeMinimized ? 0 : PackSize(r.clientWidth, r.clientHeight));
}

void PostMove(WindowRecord& r)
{
    // The move message carries the client origin on the screen. The frame's negative left and top
    // offsets are subtracted from the outer corner, so an outer left of 100 under an 8-pixel
    // border gives 108.
    OsRect f = FrameOf(r.style, r.exStyle);
    Post(r.handle, kMsgMove, 0, PackPoint(r.outer.left - f.left, r.outer.top - f.top));
}

void AskLimits(WindowRecord& r)
{
    MinMaxInfo info;
    // The procedure fills info through the pointer passed as lParam. It may destroy the window
    // while handling the message, so the record is looked up again before the answer is stored.
    SendWindowMessage(r.handle, kMsgGetMinMaxInfo, 0, int64_t(reinterpret_cast<intptr_t>(&info)));
    if (WindowRecord* still = detail::FindRecord(r.handle)) still->limits = info;
}

void ClampToLimits(const WindowRecord& r, int32_t& w, int32_t& h)
{
    // Limits are outer (track) sizes, so the frame is subtracted to compare them with a client
    // size; a zero limit means none. A minimum of 200 with a 16-pixel-wide frame keeps the client
    // at least 184 wide. The maxima are applied after the minima, so the maximum wins when the two
    // conflict.
    OsRect f = FrameOf(r.style, r.exStyle);
    int32_t fw = f.Width(), fh = f.Height();
    if (r.limits.minTrackSize.x > 0) w = std::max(w, r.limits.minTrackSize.x - fw);
    if (r.limits.minTrackSize.y > 0) h = std::max(h, r.limits.minTrackSize.y - fh);
    if (r.limits.maxTrackSize.x > 0) w = std::min(w, r.limits.maxTrackSize.x - fw);
    if (r.limits.maxTrackSize.y > 0) h = std::min(h, r.limits.maxTrackSize.y - fh);
    w = std::max(w, 0);
    h = std::max(h, 0);
}

void ResizeRecord(WindowRecord& r, int32_t w, int32_t h)
{
    // The top-left corner stays fixed. Only the record changes: no message is posted and the back
    // end is not told.
    OsRect f = FrameOf(r.style, r.exStyle);
    r.clientWidth = w;
    r.clientHeight = h;
    r.outer.right = r.outer.left + w + f.Width();
    r.outer.bottom = r.outer.top + h + f.Height();
}

void SetModifierKeys(bool* table, uint32_t modifiers)
{
    // Only the generic shift, control and menu slots are set. KeyStateDown maps the sided keys
    // onto these slots.
    table[kVkShift] = (modifiers & kModShift) != 0;
    table[kVkControl] = (modifiers & kModCtrl) != 0;
    table[kVkMenu] = (modifiers & kModAlt) != 0;
}

BackEnd& EnsureBackEnd()
{
    WindowSystem& s = S();
    // The back end is made once. Later calls return it until ResetWindowSystem drops it.
    if (s.backEnd) return *s.backEnd;
    WindowBackEnd want = s.chosen;
    bool paced = false;
    if (want == WindowBackEnd::Automatic) {
        // The test harness sets VQ_TEST: a test never opens a real window
        // unless it asks for SDL by name, and never waits.
        auto set = [](const char* name) {
            // A variable counts as set when it is present, not empty and not exactly "0".
            const char* v = std::getenv(name);
            return v && *v && std::string(v) != "0";
        };
        const bool test = set("VQ_TEST");
        // VQ_TEST overrides VANTOREL_HEADLESS. Both set gives headless, unpaced; only
        // VANTOREL_HEADLESS gives headless, paced; neither gives SDL. An explicit choice skips
        // this step and is never paced.
        paced = set("VANTOREL_HEADLESS") && !test;
        want = paced || test ? WindowBackEnd::Headless : WindowBackEnd::Sdl;
    }
    if (want == WindowBackEnd::Sdl) {
        std::string failure;
        // When SDL cannot start, a non-empty failure is recorded. CreateNativeWindow checks that
        // failure and refuses to make windows.
        s.backEnd = detail::MakeSdlBackEnd(failure);
        // The headless back end still answers questions about displays,
        // but no window is made: nobody would see it.
        if (!s.backEnd) s.failure = failure.empty() ? std::string("the window system did not start") : failure;
    }
    if (!s.backEnd) s.backEnd = MakeHeadlessBackEnd();
    // The windows' thread is the one that first needed the back end. ShowBoxByProgram compares the
    // current thread with it.
    s.thread = std::this_thread::get_id();
    SetMonitorDpiSource(MonitorDpi);
    if (paced) SetHeadlessPacing(true);
    return *s.backEnd;
}

std::shared_ptr<WindowRecord> Shared(WindowHandle w)
{
    auto it = S().windows.find(w);
    // The shared pointer keeps the record alive for the caller even after it is erased from the
    // map.
    return it == S().windows.end() ? nullptr : it->second;
}
}  // namespace detail


// ---------------------------------------------------------------- detail
namespace detail {
WindowRecord* FindRecord(WindowHandle window)
{
    auto it = S().windows.find(window);
    return it == S().windows.end() ? nullptr : it->second.get();
}

WindowRecord* FindRecordByNative(const void* native)
{
    for (auto& [h, r] : S().windows) {
        // This is a linear search over all windows; the first record whose native pointer matches
        // is returned.
        if (r->native == native) return r.get();
    }
    return nullptr;
}

bool WriteBmp(const std::string& path, const std::vector<uint32_t>& pixels, int32_t width, int32_t height)
{
    // Sizes that are not positive, and buffers that are not exactly width times height pixels, are
    // refused before any file is opened.
    if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height)) return false;
    std::string b;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(char((v >> (8 * i)) & 0xFF)); };
    auto u16 = [&](uint16_t v) { b.push_back(char(v & 0xFF)); b.push_back(char(v >> 8)); };
    // Each pixel takes four bytes. 54 is the 14-byte file header plus the 40-byte info header, so
    // the pixels start at offset 54.
    uint32_t dataBytes = uint32_t(pixels.size() * 4);
    b += "BM";
    u32(54 + dataBytes);
    u32(0);
    u32(54);
    u32(40);
    u32(uint32_t(width));
    // A negative height marks the rows as top-down, so the pixels are written in order with no row
    // flipping.
    u32(uint32_t(-height));  // top-down rows
    u16(1);
    u16(32);
    u32(0);  // no compression
    u32(dataBytes);
    // These are the resolution fields, followed by zero palette counts.
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    // Each pixel value is written low byte first, exactly as stored, with no reordering of
    // channels.
    for (uint32_t p : pixels) u32(p);
    std::ofstream f(path, std::ios::binary);
    f.write(b.data(), std::streamsize(b.size()));
    // True only when the file opened and the whole write succeeded.
    return bool(f);
}

void ClientFromOuter(const WindowRecord& r, const OsRect& outer, int32_t& width, int32_t& height)
{
    OsRect f = FrameOf(r.style, r.exStyle);
    // The frame can be larger than the rectangle given; the result is then clamped to zero.
    width = std::max(0, outer.Width() - f.Width());
    height = std::max(0, outer.Height() - f.Height());
}
}  // namespace detail

// ---------------------------------------------------------------- frame
OsRect AdjustForFrame(const OsRect& client, uint32_t style, uint32_t)
{
    int32_t border = 0;
    // Only the first matching style counts, in the order sizing, dialog, plain border. The caption
    // adds height at the top only, and only when all of kStyleCaption's bits are set. The extended
    // style is ignored.
    if (style & kStyleSizingFrame) border = 8;
    else if (style & kStyleDialogFrame) border = 3;
    else if (style & kStyleBorder) border = 1;
    int32_t caption = (style & kStyleCaption) == kStyleCaption ? 23 : 0;
    return {client.left - border, client.top - border - caption, client.right + border, client.bottom + border};
}

// ---------------------------------------------------------------- back end
void SelectWindowBackEnd(WindowBackEnd backEnd)
{
    // Every window and the current back end are torn down. The new choice takes effect when
    // EnsureBackEnd next runs.
    ResetWindowSystem();
    S().chosen = backEnd;
}

WindowBackEnd ActiveWindowBackEnd()
{
    // Asking for the kind may start the back end.
    return EnsureBackEnd().Kind();
}

std::string WindowSystemFailure()
{
    // A failure is known only after a start has been tried, so one is tried first.
    EnsureBackEnd();
    return S().failure;
}

void ResetWindowSystem()
{
    SetHeadlessPacing(false);
    WindowSystem& s = S();
    // Each window is destroyed natively while the back end still exists. Destroy messages are not
    // sent to the procedures here.
    for (auto& [h, r] : s.windows) {
        if (s.backEnd) s.backEnd->Destroy(*r);
    }
    s.windows.clear();
    // The kind is read before the back end is released, because SDL's process-wide video is shut
    // down only after it is gone.
    bool hadSdl = s.backEnd && s.backEnd->Kind() == WindowBackEnd::Sdl;
    s.backEnd.reset();
    if (hadSdl) detail::ShutdownSdlVideo();
    WindowBackEnd chosen = s.chosen;
    ForgetTerminationRequest();
    // Every field restarts from its default: queue, timers, icons, key tables, and nextHandle back
    // at 1. Only the chosen back end survives.
    s = WindowSystem();
    s.chosen = chosen;
}

// ---------------------------------------------------------------- windows
WindowHandle CreateNativeWindow(const WindowCreation& c, WindowProcedure procedure)
{
    WindowSystem& s = S();
    BackEnd& be = EnsureBackEnd();
    // A failed SDL start leaves the failure set, and window creation then returns 0 for every
    // request.
    if (!s.failure.empty()) return 0;
    auto r = std::make_shared<WindowRecord>();
    // Handles count up from 1, and 0 means no window. After a reset, numbering starts again at 1.
    r->handle = s.nextHandle++;
    r->procedure = std::move(procedure);
    r->title = c.title;
    r->style = c.style;
    r->exStyle = c.exStyle;
    OsRect work = GetDisplayInfo(0).workArea;
    // A default coordinate takes the primary display's work-area corner. Only a default x fits the
    // rectangle into the work area.
    int32_t x = c.x == kUseDefault ? work.left : c.x;
    int32_t y = c.y == kUseDefault ? work.top : c.y;
    r->outer = {x, y, x + std::max(0, c.width), y + std::max(0, c.height)};
    // Placed by the system: whole within the screen's work area, frame and
    // all (a window as tall as the screen would lose its bottom rows).
    if (c.x == kUseDefault) r->outer = FitInWorkArea(r->outer);
    r->restoreOuter = r->outer;
    SetClientFromOuter(*r);
    // The record is in the map before Create, so a lookup by handle during creation finds it. It
    // is removed again when Create fails.
    s.windows[r->handle] = r;
    if (!be.Create(*r)) {
        s.windows.erase(r->handle);
        return 0;
    }
    WindowHandle h = r->handle;
    // r is a shared pointer and keeps the record alive even if the procedure destroys the window
    // while answering, so the size and move posts below still read a valid record.
    AskLimits(*r);
    if (WindowRecord* live = detail::FindRecord(h)) be.ApplyLimits(*live);
    // A window's first queued messages are its size and then its move.
    PostSize(*r, kSizeRestored);
    PostMove(*r);
    // False only for a window already gone: nothing left to change.
    if (c.show) (void)ShowNativeWindow(h, (c.style & kStyleMaximize) ? ShowCommand::Maximize : ShowCommand::Show);
    return h;
}

bool DestroyNativeWindow(WindowHandle window)
{
    WindowSystem& s = S();
    // This copy keeps the record alive through the destroy message, whose handler may call back
    // into these functions.
    std::shared_ptr<WindowRecord> r = Shared(window);
    if (!r) return false;
    // The procedure hears of the destruction while its record still exists and before capture,
    // focus, timers and queued messages are cleared.
    SendWindowMessage(window, kMsgDestroy, 0, 0);
    if (s.capture == window) ReleaseMouseCapture();
    if (s.focused == window) s.focused = 0;
    std::erase_if(s.timers, [&](const Timer& t) { return t.window == window; });
    // Messages still queued for the handle are dropped, so none reaches a window that no longer
    // exists.
    std::erase_if(s.queue, [&](const WindowMessage& m) { return m.window == window; });
    if (s.backEnd) s.backEnd->Destroy(*r);
    s.windows.erase(window);
    return true;
}

bool WindowExists(WindowHandle window) { return detail::FindRecord(window) != nullptr; }
size_t WindowCount() { return S().windows.size(); }

bool GetWindowRect(WindowHandle window, OsRect& outer)
{
    WindowRecord* r = detail::FindRecord(window);
    if (!r) return false;
    outer = r->outer;
    return true;
}

bool GetClientRect(WindowHandle window, OsRect& client)
{
    WindowRecord* r = detail::FindRecord(window);
    if (!r) return false;
    client = {0, 0, r->clientWidth, r->clientHeight};
    return true;
}

bool SetWindowBounds(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height)
{
    WindowRecord* r = detail::FindRecord(window);
    if (!r) return false;
    OsRect old = r->outer;
    int32_t oldW = r->clientWidth, oldH = r->clientHeight;
    r->outer = {x, y, x + std::max(0, width), y + std::max(0, height)};
    SetClientFromOuter(*r);
    // An unchanged outer rectangle posts nothing and does not reach the back end.
    if (r->outer == old) return true;
    EnsureBackEnd().ApplyBounds(*r);
    // A move is posted only when the origin changed, and a size message only when the client size
    // changed. A new width at the same position posts only a size message and marks the window for
    // repainting.
    if (old.left != x || old.top != y) PostMove(*r);
    if (oldW != r->clientWidth || oldH != r->clientHeight) {
        PostSize(*r, r->maximized ? kSizeMaximized : kSizeRestored);
        r->invalid = true;
    }
    return true;
}

bool SetWindowStyle(WindowHandle window, uint32_t style, uint32_t exStyle)
{
    WindowRecord* r = detail::FindRecord(window);
    if (!r) return false;
    int32_t oldW = r->clientWidth, oldH = r->clientHeight;
    r->style = style;
    r->exStyle = exStyle;
    // The outer rectangle is kept, so a thicker frame shrinks the client area. Adding a caption
    // lowers the client height by 23.
    SetClientFromOuter(*r);
    EnsureBackEnd().ApplyStyle(*r);
    if (oldW != r->clientWidth || oldH != r->clientHeight) {
        PostSize(*r, r->maximized ? kSizeMaximized : kSizeRestored);
        r->invalid = true;
    }
    return true;
}

bool GetWindowStyle(WindowHandle window, uint32_t& style, uint32_t& exStyle)
{
    WindowRecord* r = detail::FindRecord(window);
    if (!r) return false;
    style = r->style;
    exStyle = r->exStyle;
    return true;
}

bool SetWindowTitle(WindowHandle window, const std::string& title)
{
    WindowRecord* r = detail::FindRecord(window);
    if (!r) return false;
    r->title = title;
    EnsureBackEnd().ApplyTitle(*r);
    return true;
}

std::string GetWindowTitle(WindowHandle window)
{
    WindowRecord* r = detail::FindRecord(window);
    return r ? r->title : std::string();
}

bool ShowNativeWindow(WindowHandle window, ShowCommand command)
{
    WindowRecord* r = detail::FindRecord(window);
    if (!r) return false;
    // The shown, minimised and maximised flags are left for the back end to change.
    EnsureBackEnd().Show(*r, command);
    return true;
}

bool IsWindowShown(WindowHandle window)
{
    WindowRecord* r = detail::FindRecord(window);
    return r && r->shown;
}
bool IsWindowMinimized(WindowHandle window)
{
    WindowRecord* r = detail::FindRecord(window);
    return r && r->minimized;
}
bool IsWindowMaximized(WindowHandle window)
{
    WindowRecord* r = detail::FindRecord(window);
    return r && r->maximized;
}

void InvalidateWindow(WindowHandle window)
{
    if (WindowRecord* r = detail::FindRecord(window)) r->invalid = true;
}
void ValidateWindow(WindowHandle window)
{
    if (WindowRecord* r = detail::FindRecord(window)) r->invalid = false;
}
bool IsWindowInvalidated(WindowHandle window)
{
    WindowRecord* r = detail::FindRecord(window);
    return r && r->invalid;
}

void FocusWindow(WindowHandle window)
{
    if (WindowRecord* r = detail::FindRecord(window)) EnsureBackEnd().Focus(*r);
}
WindowHandle FocusedWindow() { return S().focused; }

void RefreshSizeLimits(WindowHandle window)
{
    WindowRecord* r = detail::FindRecord(window);
    if (!r) return;
    AskLimits(*r);
    // The record is looked up again because answering the limits request may have destroyed the
    // window.
    if ((r = detail::FindRecord(window))) EnsureBackEnd().ApplyLimits(*r);
}

void TrackMouseLeave(WindowHandle window)
{
    if (WindowRecord* r = detail::FindRecord(window)) r->trackLeave = true;
}

IconHandle RegisterIcon(const std::string& name, int32_t width, int32_t height, std::vector<uint32_t> pixels)
{
    // An icon's handle is its 1-based position in the list, and 0 means refused. Names may repeat.
    if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height)) return 0;
    auto& icons = S().icons;
    icons.push_back(Icon{name, width, height, std::move(pixels)});
    return IconHandle(icons.size());
}

IconHandle LoadIconResource(const std::string& name)
{
    auto& icons = S().icons;
    // The search runs backwards, so the icon registered last under a name wins.
    for (size_t i = icons.size(); i > 0; --i) {
        if (icons[i - 1].name == name) return IconHandle(i);
    }
    return 0;
}

bool SetWindowIcon(WindowHandle window, IconHandle icon)
{
    WindowRecord* r = detail::FindRecord(window);
    if (!r) return false;
    r->icon = icon;
    EnsureBackEnd().ApplyIcon(*r);
    return true;
}

IconHandle GetWindowIcon(WindowHandle window)
{
    WindowRecord* r = detail::FindRecord(window);
    return r ? r->icon : 0;
}

namespace detail {
// The pixels of a registered icon, for the back end (nullptr when unknown).
const std::vector<uint32_t>* IconPixels(IconHandle icon, int32_t& width, int32_t& height)
{
    auto& icons = S().icons;
    // Handle 0, or one beyond the registered count, gives nullptr and leaves width and height
    // unchanged.
    if (icon == 0 || icon > icons.size()) return nullptr;
    width = icons[icon - 1].width;
    height = icons[icon - 1].height;
    return &icons[icon - 1].pixels;
}
}  // namespace detail

// ---------------------------------------------------------------- frames
bool PresentPixels(WindowHandle window, const uint32_t* pixels, int32_t pitchBytes, int32_t width, int32_t height)
{
    return PresentChangedPixels(window, pixels, pitchBytes, width, height, nullptr, 0);
}

bool PresentChangedPixels(WindowHandle window, const uint32_t* pixels, int32_t pitchBytes, int32_t width,
                          int32_t height, const OsRect* changed, int32_t changedCount)
{
    WindowRecord* r = detail::FindRecord(window);
    if (!r || !pixels || width <= 0 || height <= 0 || pitchBytes < width * 4) return false;
    // The whole frame is sent when no list is given, when wholeNext is set, or when the size
    // differs from the last frame presented. The first present always sends the whole frame
    // because frameWidth starts at 0.
    const bool whole = !changed || r->wholeNext || width != r->frameWidth || height != r->frameHeight;
    std::vector<OsRect> rects;
    if (!whole) {
        // Inside the frame, as the back ends read them.
        const OsRect frame{0, 0, width, height};
        for (int32_t i = 0; i < changedCount; ++i) {
            const OsRect& c = changed[i];
            // Each rectangle is clipped to the frame, and empty results are dropped. On a 100 by
            // 40 frame, {-10, 5, 20, 50} becomes {0, 5, 20, 40}.
            OsRect in{std::max(c.left, frame.left), std::max(c.top, frame.top), std::min(c.right, frame.right),
                      std::min(c.bottom, frame.bottom)};
            if (in.left < in.right && in.top < in.bottom) rects.push_back(in);
        }
    }
    static const OsRect none{};  // no rectangle changed: still not the whole frame
    // When every rectangle was dropped, a non-null pointer with a count of zero tells the back end
    // that nothing changed, instead of nullptr, which would mean the whole frame.
    const OsRect* parts = whole ? nullptr : rects.empty() ? &none : rects.data();
    const bool shown = EnsureBackEnd().Present(*r, pixels, pitchBytes, width, height, parts, int32_t(rects.size()));
    // The bookkeeping is updated only on success, so after a failed present the next one still
    // sends the whole frame.
    if (shown) {
        r->wholeNext = false;
        r->frameWidth = width;
        r->frameHeight = height;
    }
    return shown;
}

bool ReadPresentedFrame(WindowHandle window, std::vector<uint32_t>& pixels, int32_t& width, int32_t& height)
{
    WindowRecord* r = detail::FindRecord(window);
    return r && EnsureBackEnd().ReadFrame(*r, pixels, width, height);
}

bool SavePresentedFrame(WindowHandle window, const std::string& path)
{
    std::vector<uint32_t> px;
    int32_t w = 0, h = 0;
    if (!ReadPresentedFrame(window, px, w, h)) return false;
    return detail::WriteBmp(path, px, w, h);
}

// ---------------------------------------------------------------- keyboard
bool KeyStateDown(uint8_t key)
{
    switch (key) {
    // Sided keys read the generic slot, the only one SetModifierKeys fills for these modifiers.
    case kVkLeftShift: case kVkRightShift: key = kVkShift; break;
    case kVkLeftControl: case kVkRightControl: key = kVkControl; break;
    case kVkLeftMenu: case kVkRightMenu: key = kVkMenu; break;
    default: break;
    }
    return S().keyRetrieved[key];
}

bool AsyncKeyDown(uint8_t key)
{
    // Polling first folds pending native events into the async table; the retrieved table is not
    // refreshed here.
    EnsureBackEnd().Poll();
    return S().keyAsync[key];
}

// ---------------------------------------------------------------- mouse
void SetMouseCapture(WindowHandle window)
{
    if (!WindowExists(window)) return;
    WindowSystem& s = S();
    // The previous capture is released on the back end before the new one is taken. Capturing the
    // same window again repeats Capture(true).
    if (s.capture && s.capture != window) EnsureBackEnd().Capture(s.capture, false);
    s.capture = window;
    EnsureBackEnd().Capture(window, true);
}

void ReleaseMouseCapture()
{
    WindowSystem& s = S();
    if (!s.capture) return;
    // The capture is cleared even when no back end exists any more.
    if (s.backEnd) s.backEnd->Capture(s.capture, false);
    s.capture = 0;
}

WindowHandle CaptureWindow() { return S().capture; }

CursorHandle LoadSystemCursor(uint32_t id)
{
    switch (id) {
    case kCursorArrow: case kCursorIBeam: case kCursorWait: case kCursorCross:
    case kCursorSizeNWSE: case kCursorSizeNESW: case kCursorSizeWE: case kCursorSizeNS:
    // A system cursor's handle is its own id; unknown ids give 0.
    case kCursorSizeAll: case kCursorNo: case kCursorHand: return id;
    default: return 0;
    }
}

void SetCursorShape(CursorHandle cursor)
{
    S().cursor = cursor;
    // The shape is remembered even before any back end exists.
    if (S().backEnd) S().backEnd->SetCursor(cursor);
}

CursorHandle CurrentCursor() { return S().cursor; }

// ---------------------------------------------------------------- displays
int32_t DisplayCount()
{
    // At least one display is reported, in line with GetDisplayInfo's fallback to DefaultDisplays.
    return int32_t(std::max<size_t>(1, EnsureBackEnd().Displays().size()));
}

DisplayInfo GetDisplayInfo(int32_t display)
{
    std::vector<DisplayInfo> all = EnsureBackEnd().Displays();
    if (all.empty()) all = DefaultDisplays();
    // An index out of range falls back to display 0.
    if (display < 0 || size_t(display) >= all.size()) display = 0;
    return all[size_t(display)];
}

int32_t DisplayOfWindow(WindowHandle window)
{
    WindowRecord* r = detail::FindRecord(window);
    return r ? EnsureBackEnd().DisplayOf(*r) : 0;
}

bool MonitorDpi(int32_t display, uint32_t& dpiX, uint32_t& dpiY)
{
    DisplayInfo d = GetDisplayInfo(display);
    // A display reporting no DPI gets 96. The result is false when either value fell back.
    dpiX = d.dpiX ? d.dpiX : 96;
    dpiY = d.dpiY ? d.dpiY : 96;
    return d.dpiX != 0 && d.dpiY != 0;
}

bool EnableDpiAwareness()
{
    // Only the SDL back end reports true. The question may itself start the back end.
    return ActiveWindowBackEnd() == WindowBackEnd::Sdl;
}

}  // namespace plat::os
