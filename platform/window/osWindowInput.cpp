// Input in back-end-neutral form turned into the messages a window gets.
#include "osWindow.h"

#include "osKeys.h"
#include "osWindowBackEnd.h"

#include <algorithm>
#include <cstdint>
#include <sstream>

namespace plat::os {
using namespace detail;

namespace {
// Turns input events from any back end into the messages a window's queue receives, keeping the
// shared key, button, focus and drag state in step. InjectInput is the single entry point: it
// drops gestures while input is held and broadcasts display changes. Otherwise it finds the target
// window and hands the event to the key, focus, resize or state translator, or posts the messages
// itself. Mouse flags join the buttons held, tracked from button events, with the event's Shift
// and Control.
uint32_t MouseFlags(uint32_t modifiers)
{
    uint32_t f = S().mouseButtons;
    if (modifiers & kModShift) f |= kMouseFlagShift;
    if (modifiers & kModCtrl) f |= kMouseFlagControl;
    return f;
}

uint32_t ButtonFlag(int32_t button)
{
    switch (button) {
    case 1: return kMouseFlagLeft;
    case 2: return kMouseFlagRight;
    case 3: return kMouseFlagMiddle;
    default: return 0;
    }
}

// Any other button gives 0, which makes InjectInput drop the event.
uint32_t ButtonMessage(int32_t button, bool down)
{
    switch (button) {
    case 1: return down ? kMsgLButtonDown : kMsgLButtonUp;
    case 2: return down ? kMsgRButtonDown : kMsgRButtonUp;
    case 3: return down ? kMsgMButtonDown : kMsgMButtonUp;
    default: return 0;
    }
}


void TranslateKey(WindowRecord& r, const InputEvent& e, bool down)
{
    WindowSystem& s = S();
    // A modifier key's own message already shows it held (or released).
    uint32_t mods = e.modifiers;
    // The key's own modifier is added on press and removed on release. A Shift press reported with
    // no modifiers posts with Shift held, and its release reported with Shift posts without it.
    uint32_t own = e.key == kVkShift ? kModShift : e.key == kVkControl ? kModCtrl : e.key == kVkMenu ? kModAlt : 0;
    mods = down ? (mods | own) : (mods & ~own);
    SetModifierKeys(s.keyAsync, mods);
    s.keyAsync[e.key] = down;
    // Keys typed with Alt (but not AltGr, which holds Ctrl too), Alt itself
    // and F10 are system keys.
    bool alt = (mods & kModAlt) && !(mods & kModCtrl);
    bool system = alt || e.key == kVkF10 || e.key == kVkMenu;
    uint32_t message = down ? (system ? kMsgSysKeyDown : kMsgKeyDown) : (system ? kMsgSysKeyUp : kMsgKeyUp);
    int64_t lParam = 1;
    // Bit 29 marks Alt held, bit 30 a key already down (a repeat or any release) and bit 31 a
    // release, over a count of 1. A first Alt+F press carries 1 | 1<<29.
    if (alt) lParam |= int64_t(1) << 29;
    if (e.repeat || !down) lParam |= int64_t(1) << 30;
    if (!down) lParam |= int64_t(1) << 31;
    Post(r.handle, message, e.key, lParam, mods);
}

void TranslateFocus(WindowRecord& r, bool gained)
{
    WindowSystem& s = S();
    if (gained) {
        if (s.focused == r.handle) return;
        // Gaining focus first takes it from the window that had it, which gets its deactivate and
        // kill-focus messages before this window is activated.
        if (WindowRecord* old = detail::FindRecord(s.focused)) TranslateFocus(*old, false);
        s.focused = r.handle;
        uint64_t w = kActivateActive | (r.minimized ? 0x10000u : 0u);
        Post(r.handle, kMsgActivate, w, 0);
        Post(r.handle, kMsgSetFocus, 0, 0);
    } else {
        if (s.focused != r.handle) return;
        s.focused = 0;
        Post(r.handle, kMsgActivate, kActivateInactive, 0);
        Post(r.handle, kMsgKillFocus, 0, 0);
    }
}

void TranslateResize(WindowRecord& r, int32_t w, int32_t h)
{
    // The user sizes within the limits the window gives at that moment.
    AskLimits(r);
    int32_t cw = w, ch = h;
    ClampToLimits(r, cw, ch);
    // A size clamped by the limits is pushed back to the back end so it matches the record. With a
    // minimum width of 200, a drag to 150 sizes the record to 200 and applies those bounds.
    bool pushBack = cw != w || ch != h;
    if (cw == r.clientWidth && ch == r.clientHeight && !pushBack) return;
    ResizeRecord(r, cw, ch);
    if (pushBack && S().backEnd) S().backEnd->ApplyBounds(r);
    PostSize(r, r.maximized ? kSizeMaximized : kSizeRestored);
    r.invalid = true;
}

void TranslateState(WindowRecord& r, const InputEvent& e)
{
    switch (e.kind) {
    case InputKind::Minimized:
        if (r.minimized) return;
        // Minimizing a maximized window keeps the rectangle saved before maximizing, so restoring
        // returns to the normal size.
        if (!r.maximized) r.restoreOuter = r.outer;
        r.minimized = true;
        Post(r.handle, kMsgSize, kSizeMinimized, 0);
        break;
    case InputKind::Maximized:
        if (!r.maximized && !r.minimized) r.restoreOuter = r.outer;
        r.minimized = false;
        r.maximized = true;
        // A width or height of zero or less keeps the current size.
        if (e.x > 0 && e.y > 0) ResizeRecord(r, e.x, e.y);
        PostSize(r, kSizeMaximized);
        r.invalid = true;
        break;
    default:  // Restored
        if (!r.minimized && !r.maximized) return;
        r.minimized = false;
        r.maximized = false;
        if (e.x > 0 && e.y > 0) ResizeRecord(r, e.x, e.y);
        PostSize(r, kSizeRestored);
        r.invalid = true;
        r.wholeNext = true;  // a window shown again shows nothing of before
        break;
    }
}

// What a person does to a window, as opposed to what happens to it.
bool IsGesture(InputKind kind)
{
    // Key and button releases and drag leaving are not gestures, so they still arrive while input
    // is held.
    switch (kind) {
    case InputKind::KeyDown:
    case InputKind::MouseMove:
    case InputKind::ButtonDown:
    case InputKind::Wheel:
    case InputKind::DragEnter:
    case InputKind::DragOver:
    case InputKind::DropFile:
    case InputKind::Text: return true;
    default: return false;
    }
}

// The code points of UTF-8 text beyond ASCII; a broken sequence is one
// U+FFFD for its first byte.
std::vector<uint32_t> CodePointsBeyondAscii(const std::string& text)
{
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        const auto b = uint8_t(text[i]);
        // Lead bytes from 0xC0, 0xE0 and 0xF0 to 0xF7 announce 1, 2 and 3 continuation bytes. A
        // stray continuation byte (0x80 to 0xBF) announces none and becomes U+FFFD.
        const int more = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        if (b < 0x80) {
            ++i;
            continue;
        }
        // Only the lead byte's payload bits are kept. For é (C3 A9), C3 & 0x1F is 3, and adding
        // A9's low six bits 0x29 gives 3<<6 | 0x29 = 0xE9.
        uint32_t cp = more == 0 ? 0xFFFD : uint32_t(b & (0x3F >> more));
        size_t n = 1;
        for (; more > 0 && n <= size_t(more); ++n) {
            if (i + n >= text.size() || (uint8_t(text[i + n]) & 0xC0) != 0x80) break;
            cp = cp << 6 | (uint8_t(text[i + n]) & 0x3F);
        }
        // A sequence cut short by the end of the text or by a byte that is not a continuation
        // gives one U+FFFD and advances one byte, so the bytes after it are read again.
        if (more > 0 && n != size_t(more) + 1) {
            cp = 0xFFFD;
            n = 1;
        }
        out.push_back(cp);
        i += n;
    }
    return out;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    // Empty lines are dropped: "a\n\nb\n" gives a and b, and empty text gives no lines.
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) out.push_back(line);
    }
    return out;
}
}  // namespace

// ---------------------------------------------------------------- input
void SetInputHeld(bool held) { S().inputHeld = held; }
bool InputHeld() { return S().inputHeld; }

void InjectInput(const InputEvent& e)
{
    WindowSystem& s = S();
    if (s.inputHeld && IsGesture(e.kind)) return;
    if (e.kind == InputKind::DisplayChanged) {
        OsRect b = GetDisplayInfo(0).bounds;
        // Every window receives 32 and the bounds size of display 0, packed into lParam.
        for (auto& [h, r] : s.windows) Post(h, kMsgDisplayChange, 32, PackSize(b.Width(), b.Height()));
        return;
    }
    // The shared reference keeps the record alive through the whole translation. An event for a
    // window that no longer exists is dropped.
    std::shared_ptr<WindowRecord> keep = Shared(e.window);
    if (!keep) return;
    WindowRecord& r = *keep;
    switch (e.kind) {
    case InputKind::KeyDown: TranslateKey(r, e, true); break;
    case InputKind::KeyUp: TranslateKey(r, e, false); break;
    case InputKind::MouseMove:
        SetModifierKeys(s.keyAsync, e.modifiers);
        // A cursor query is posted ahead of the move, with the client hit code in the low word and
        // the mouse-move message in the high word.
        Post(r.handle, kMsgSetCursor, r.handle, int64_t(kHitClient | (kMsgMouseMove << 16)), e.modifiers);
        Post(r.handle, kMsgMouseMove, MouseFlags(e.modifiers), PackPoint(e.x, e.y), e.modifiers);
        break;
    case InputKind::ButtonDown:
    case InputKind::ButtonUp: {
        bool down = e.kind == InputKind::ButtonDown;
        uint32_t message = ButtonMessage(e.button, down);
        if (!message) return;
        // The held buttons change before posting, so a press's flags include its own button and a
        // release's flags do not.
        if (down) s.mouseButtons |= ButtonFlag(e.button);
        else s.mouseButtons &= ~ButtonFlag(e.button);
        Post(r.handle, message, MouseFlags(e.modifiers), PackPoint(e.x, e.y), e.modifiers);
        break;
    }
    case InputKind::Wheel: {
        OsRect f = FrameOf(r.style, r.exStyle);
        // The delta is a signed 16-bit word: a fast burst saturates instead
        // of wrapping round to the opposite direction.
        int64_t delta = std::clamp<int64_t>(int64_t(e.wheel) * kWheelStep, INT16_MIN, INT16_MAX);
        uint64_t w = (uint64_t(uint16_t(int16_t(delta))) << 16) | MouseFlags(e.modifiers);
        // The wheel position is in screen coordinates: the client point plus the outer corner,
        // less the frame's left and top offsets.
        int32_t sx = r.outer.left - f.left + e.x, sy = r.outer.top - f.top + e.y;
        Post(r.handle, kMsgMouseWheel, w, PackPoint(sx, sy), e.modifiers);
        break;
    }
    case InputKind::MouseLeave: Post(r.handle, kMsgMouseLeave, 0, 0); break;
    case InputKind::Resized: TranslateResize(r, e.x, e.y); break;
    case InputKind::Minimized:
    case InputKind::Maximized:
    case InputKind::Restored: TranslateState(r, e); break;
    case InputKind::Moved: {
        OsRect f = FrameOf(r.style, r.exStyle);
        int32_t x = e.x + f.left, y = e.y + f.top;  // outer corner of the new client origin
        // A move that leaves the outer corner in place posts nothing. The outer size is kept.
        if (x == r.outer.left && y == r.outer.top) return;
        r.outer = {x, y, x + r.outer.Width(), y + r.outer.Height()};
        PostMove(r);
        break;
    }
    case InputKind::FocusGained: TranslateFocus(r, true); break;
    case InputKind::FocusLost: TranslateFocus(r, false); break;
    case InputKind::CloseRequest: Post(r.handle, kMsgClose, 0, 0); break;
    case InputKind::Exposed:
        r.invalid = true;
        r.wholeNext = true;
        if (s.backEnd) s.backEnd->Exposed(r);
        break;
    case InputKind::DragEnter: {
        if (r.drag) Post(r.handle, kMsgDragLeave, r.drag, 0);  // a new drag ends one left hanging
        // Each drag takes a fresh id from the counter. Its record stays until FinishDrop, which
        // the default procedure calls for drop and drag-leave messages.
        r.drag = s.nextDrop++;
        s.drops[r.drag] = Drop{SplitLines(e.text), OsPoint{e.x, e.y}, e.offersFiles};
        Post(r.handle, kMsgDragEnter, r.drag, PackPoint(e.x, e.y));
        break;
    }
    case InputKind::DragOver:
        if (!r.drag) return;
        s.drops[r.drag].point = OsPoint{e.x, e.y};
        Post(r.handle, kMsgDragOver, r.drag, PackPoint(e.x, e.y));
        break;
    case InputKind::DragLeave:
        if (!r.drag) return;
        Post(r.handle, kMsgDragLeave, r.drag, 0);
        r.drag = 0;
        break;
    case InputKind::DropFile: {
        // The drop ends the drag in progress, if any, under the same id.
        uint64_t id = r.drag ? r.drag : s.nextDrop++;
        r.drag = 0;
        Drop& d = s.drops[id];
        // Text on the drop replaces the file list. Empty text keeps the files the drag already
        // offered.
        if (!e.text.empty() || d.files.empty()) d.files = SplitLines(e.text);
        d.point = OsPoint{e.x, e.y};
        Post(r.handle, kMsgDropFiles, id, PackPoint(e.x, e.y));
        break;
    }
    case InputKind::Text:
        // Each character beyond ASCII is posted as one character message carrying its code point.
        for (uint32_t cp : CodePointsBeyondAscii(e.text)) Post(r.handle, kMsgChar, cp, 0, e.modifiers);
        break;
    case InputKind::SizeMoveStart: Post(r.handle, kMsgEnterSizeMove, 0, 0); break;
    case InputKind::SizeMoveEnd: Post(r.handle, kMsgExitSizeMove, 0, 0); break;
    case InputKind::DisplayChanged: break;
    }
}

}  // namespace plat::os
