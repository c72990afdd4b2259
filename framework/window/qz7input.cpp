/*
 * Turns window messages into keyboard and mouse input state that the widget tree reads each frame.
 * The keyboard is one lazily made object with a fixed queue of key codes and characters. The mouse
 * is a framework singleton with a capped event queue, button states, pointer positions per window
 * and a wheel total. Each queued key and button event takes a stamp from one shared counter, and
 * NextInputKind compares the oldest stamps of the two queues so a frame can take input in arrival
 * order. The window procedure feeds RecordKey, RecordCharacter, AddButtonEvent and the position
 * setters; readers use ReadKey, PopEventFor, TakeWheel and ReadMouseDelta.
 */
#include "qz7input.h"

#include "qz7events.h"
#include "osKeys.h"

#include <algorithm>

namespace os = plat::os;

// ---------------------------------------------------------------- keyboard
namespace {
// The shared keyboard: set by GetKeyboard and cleared by its destructor, so a freed keyboard is
// made anew on next use.
TQZKeyboard* keyboard = nullptr;

// Keys that Translate reports as giving no character, whatever modifiers are recorded with them.
constexpr uint8_t kVirtualOnly[] = {
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B,  // F1-F12
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,              // keypad 0-9
    os::kVkInsert, os::kVkUp, os::kVkDown, os::kVkLeft, os::kVkRight, os::kVkHome, os::kVkEnd,
    os::kVkPrior, os::kVkNext, os::kVkDelete, os::kVkSleep, os::kVkApps, os::kVkSnapshot,
};
static_assert(sizeof(kVirtualOnly) == 35);

// Shared stamp counter for keys and button events; it starts at 0, so the first stamp is 1 and 0
// means nothing has arrived yet.
uint64_t lastArrival = 0;
}  // namespace

uint64_t NextInputArrival()
{
    return ++lastArrival;
}

uint64_t LastInputArrival() { return lastArrival; }

// An empty queue counts as QZINPUT_NO_ARRIVAL, the largest value, so it never wins the comparison.
// Example: oldest key stamped 5 and oldest button event for the window stamped 7 gives Key.
TQZInputKind NextInputKind(TQZWindowHandle window)
{
    const TQZKeyboard* kb = keyboard;
    const TQZMouse* mouse = GetMouse();
    const uint64_t key = kb ? kb->OldestArrival() : QZINPUT_NO_ARRIVAL;
    const uint64_t button = mouse ? mouse->OldestArrivalFor(window) : QZINPUT_NO_ARRIVAL;
    if (key == QZINPUT_NO_ARRIVAL && button == QZINPUT_NO_ARRIVAL) return TQZInputKind::None;
    // Stamps are unique, so equal values happen only when both are empty, which returned above.
    return key < button ? TQZInputKind::Key : TQZInputKind::Button;
}

TQZKeyboard::~TQZKeyboard()
{
    // Only the shared keyboard clears the pointer; another instance leaves it alone.
    if (keyboard == this) keyboard = nullptr;
}

TQZKeyboard* GetKeyboard()
{
    if (!keyboard) {
        auto made = std::make_unique<TQZKeyboard>();
        keyboard = made.release();
        // Registered for freeing at framework stop; the destructor then resets the pointer.
        AddAutoFree(keyboard);
    }
    return keyboard;
}

void TQZKeyboard::RecordKey(uint8_t virtualKey)
{
    // Modifier bits come from the key state when the message is handled, not when the key is read.
    uint32_t code = virtualKey | QZKEY_VIRTUAL;
    if (os::KeyStateDown(os::kVkShift)) code |= QZKEY_SHIFT;
    if (os::KeyStateDown(os::kVkMenu)) code |= QZKEY_ALT;
    if (os::KeyStateDown(os::kVkControl)) code |= QZKEY_CTRL;
    // A lone Shift or Ctrl press matches these codes exactly and is dropped when its flag is off.
    if (code == QZKEY_BARE_SHIFT && !recordBareShift) return;
    if (code == QZKEY_BARE_CTRL && !recordBareCtrl) return;
    Enqueue(code);
    // Fires after the key is queued, and only for F12 with no modifier, since any modifier bit
    // makes the code differ.
    if (code == QZKEY_F12) EventManager()->Fire(QZEVENT_F12, nullptr);
}

void TQZKeyboard::RecordCharacter(uint32_t codePoint)
{
    if (codePoint == 0 || codePoint >= QZKEY_SHIFT) return;  // not a code any key could be taken for
    // Code points up to 0xFF read back as themselves; larger ones have no one-byte translation, so
    // ReadKey returns the code point unchanged.
    Enqueue(codePoint);
}

// The oldest key goes when the queue is full.
void TQZKeyboard::Enqueue(uint32_t code)
{
    // Full queue: both arrays shift down together, so each stamp stays beside its key and the
    // oldest entry is dropped.
    if (count_ == QZKEY_QUEUE_SIZE) {
        std::copy(queue_ + 1, queue_ + QZKEY_QUEUE_SIZE, queue_);
        std::copy(arrivals_ + 1, arrivals_ + QZKEY_QUEUE_SIZE, arrivals_);
        --count_;
    }
    arrivals_[count_] = NextInputArrival();
    queue_[count_++] = code;
}

bool TQZKeyboard::IsVirtualOnlyKey(uint32_t key)
{
    // Only the low byte is compared, so modifier and marker bits do not matter.
    uint8_t k = uint8_t(key & 0xFF);
    return std::find(std::begin(kVirtualOnly), std::end(kVirtualOnly), k) != std::end(kVirtualOnly);
}

bool TQZKeyboard::IsKeyDown(uint32_t code)
{
    if (!(code & QZKEY_VIRTUAL)) {
        if (code > 0x60) return false;
        code += QZKEY_VIRTUAL;
    }
    // Polls the live key state, not the queue.
    return os::AsyncKeyDown(uint8_t(code & 0xFF));
}

bool TQZKeyboard::IsKeyUp(uint32_t code)
{
    return !IsKeyDown(code);
}

int32_t TQZKeyboard::QueryState()
{
    return 0;
}

// Keys are read oldest first: the widget tree takes one key a frame, so two
// keys typed within one frame must keep their order.
uint32_t TQZKeyboard::ReadKey()
{
    if (count_ == 0) return 0;
    uint32_t code = queue_[0];
    // Shifting keeps the oldest entry at index 0, which OldestArrival reads.
    std::copy(queue_ + 1, queue_ + count_, queue_);
    std::copy(arrivals_ + 1, arrivals_ + count_, arrivals_);
    --count_;
    // Ctrl combinations, and every key while translateKeys is off, come back as the raw code with
    // modifier bits.
    if (!translateKeys || (code & QZKEY_CTRL)) return code;
    uint8_t ch = Translate(code);
    if (ch == 0) return code;
    // Tab comes back as a masked code rather than its character, so readers see it as a key.
    if ((code & 0xFF) == os::kVkTab) return code & 0xF00FF;
    return ch;
}

// Translates with the modifiers recorded in the code: a key read a frame
// later must not take the shift state of that later moment.
uint8_t TQZKeyboard::Translate(uint32_t code) const
{
    if (!(code & QZKEY_VIRTUAL)) return code <= 0xFF ? uint8_t(code) : 0;  // a character is itself
    if (IsVirtualOnlyKey(code)) return 0;
    return os::VirtualKeyToChar(uint8_t(code & 0xFF), (code & QZKEY_SHIFT) != 0, (code & QZKEY_CTRL) != 0);
}

// ---------------------------------------------------------------- mouse
TQZMouse* GetMouse()
{
    // nullptr before the framework starts, so callers check the result.
    return FrameworkStarted() ? GetInstance<TQZMouse>(QZSLOT_MOUSE) : nullptr;
}

void TQZMouse::Initialise()
{
    std::fill(std::begin(buttons_), std::end(buttons_), false);
    events_.clear();
    wheel_ = 0;
    position_ = {0, 0};
    previous_ = {0, 0};
    windows_.clear();
    // With no delta base, the next ReadMouseDelta returns (0, 0).
    deltaBase_ = QZ_NOWHERE;
    buttonRecords_.clear();
}

void TQZMouse::Capture(TQZWindowHandle window)
{
    os::SetMouseCapture(window);
    captured_ = true;
}

void TQZMouse::ReleaseCapture()
{
    os::ReleaseMouseCapture();
    captured_ = false;
}

void TQZMouse::ReleaseAllButtons()
{
    // The pointer goes nowhere first; each held button then gets a release event in the main
    // window, and the last release also ends capture.
    SetPosition(QZ_NOWHERE);
    for (int32_t b = 1; b <= 3; ++b) {
        if (buttons_[b - 1]) AddButtonEvent(b, false, mainWindow_, 0, QZ_NOWHERE);
    }
}

bool TQZMouse::HasEventFor(TQZWindowHandle window) const
{
    TQZWindowHandle w = Resolve(window);
    return std::any_of(events_.begin(), events_.end(), [&](const TQZMouseEvent& e) { return e.window == w; });
}

uint64_t TQZMouse::OldestArrivalFor(TQZWindowHandle window) const
{
    TQZWindowHandle w = Resolve(window);
    // Events are appended in arrival order, so the first match is the oldest.
    auto it = std::find_if(events_.begin(), events_.end(), [&](const TQZMouseEvent& e) { return e.window == w; });
    return it == events_.end() ? QZINPUT_NO_ARRIVAL : it->arrival;
}

TQZMouseEvent TQZMouse::PopEventFor(TQZWindowHandle window)
{
    TQZWindowHandle w = Resolve(window);
    auto it = std::find_if(events_.begin(), events_.end(), [&](const TQZMouseEvent& e) { return e.window == w; });
    // No event: a zero-button event at the current pointer position.
    if (it == events_.end()) {
        TQZMouseEvent none;
        none.x = position_.x;
        none.y = position_.y;
        return none;
    }
    TQZMouseEvent e = *it;
    events_.erase(it);
    return e;
}

void TQZMouse::AddButtonEvent(int32_t button, bool down, TQZWindowHandle window, uint32_t modifiers,
                              TQZPoint position)
{
    // A full queue drops its oldest event, whichever window it belongs to.
    if (events_.size() == QZMOUSE_QUEUE_SIZE) events_.erase(events_.begin());
    if (!mainWindow_) mainWindow_ = window;
    events_.push_back(TQZMouseEvent{button, down, position.x, position.y, modifiers, window, NextInputArrival()});
    // Button state changes before the capture check below, so the last release sees all three
    // buttons up.
    SetButton(button, down);
    SetPosition(position);
    // Keeps the latest press or release position per button, marked unread for ReadButtonPosition.
    if (const uint32_t code = ButtonKeyCode(button)) {
        ButtonRecord* record = FindButtonRecord(code);
        if (!record) record = &buttonRecords_.emplace_back(ButtonRecord{code});
        record->position = position;
        record->pending = true;
    }
    // Capture starts with a press while none is held and ends once no button is down; a second
    // press while captured keeps the first capture.
    if (down && !captured_) {
        Capture(window);
    } else if (captured_ && !IsButtonDown(1) && !IsButtonDown(2) && !IsButtonDown(3)) {
        ReleaseCapture();
    }
}

void TQZMouse::SetWindowPosition(TQZPoint position, TQZWindowHandle window)
{
    if (!mainWindow_) mainWindow_ = window;
    if (window == mainWindow_) {
        SetPosition(position);
        return;
    }
    // Only windows registered with AddWindow are updated; other handles are ignored.
    for (WindowPos& w : windows_) {
        if (w.window == window) {
            w.position = position;
            w.moved = true;
        }
    }
}

void TQZMouse::SetPosition(TQZPoint position)
{
    // An unchanged position fires nothing.
    if (position == position_) return;
    position_ = position;
    EventManager()->Fire(QZEVENT_MOUSEMOVED, &position_);
}

void TQZMouse::AddWheel(int32_t delta, TQZWindowHandle window)
{
    // Wheel turns count only for the main window.
    if (window == mainWindow_) wheel_ += delta;
}

bool TQZMouse::HasMoved(TQZWindowHandle window) const
{
    // The main window's movement is measured against the position last stored with
    // SetPreviousPosition.
    if (window == 0 || window == mainWindow_) return !(position_ == previous_);
    for (const WindowPos& w : windows_) {
        if (w.window == window) return w.moved;
    }
    return false;
}

int32_t TQZMouse::TakeWheel()
{
    int32_t w = wheel_;
    wheel_ = 0;
    return w;
}

bool TQZMouse::IsButtonDown(int32_t button) const
{
    return button >= 1 && button <= 3 && buttons_[button - 1];
}

void TQZMouse::SetButton(int32_t button, bool down)
{
    if (button >= 1 && button <= 3) buttons_[button - 1] = down;
}

void TQZMouse::AddWindow(TQZWindowHandle window)
{
    if (std::none_of(windows_.begin(), windows_.end(), [&](const WindowPos& w) { return w.window == window; })) {
        windows_.push_back(WindowPos{window, QZ_NOWHERE, false});
    }
}

TQZPoint TQZMouse::WindowPosition(TQZWindowHandle window) const
{
    if (window == 0 || window == mainWindow_) return position_;
    for (const WindowPos& w : windows_) {
        if (w.window == window) return w.position;
    }
    return QZ_NOWHERE;
}

void TQZMouse::ClearMoved(TQZWindowHandle window)
{
    for (WindowPos& w : windows_) {
        if (w.window == window) w.moved = false;
    }
}

TQZPoint TQZMouse::ReadMouseDelta()
{
    // A pointer outside every window clears the base, so coming back in reports no jump.
    if (position_ == QZ_NOWHERE) {
        deltaBase_ = QZ_NOWHERE;
        return {0, 0};
    }
    TQZPoint delta{0, 0};
    // Example: base (10, 10) and pointer (15, 8) give (5, -2), and the base moves to (15, 8).
    if (!(deltaBase_ == QZ_NOWHERE)) delta = {position_.x - deltaBase_.x, position_.y - deltaBase_.y};
    deltaBase_ = position_;
    return delta;
}

uint32_t TQZMouse::ButtonKeyCode(int32_t button)
{
    switch (button) {
    case 1: return QZKEY_LBUTTON;
    case 2: return QZKEY_RBUTTON;
    case 3: return QZKEY_MBUTTON;
    default: return 0;
    }
}

TQZMouse::ButtonRecord* TQZMouse::FindButtonRecord(uint32_t code)
{
    auto it = std::find_if(buttonRecords_.begin(), buttonRecords_.end(),
                           [code](const ButtonRecord& r) { return r.code == code; });
    return it == buttonRecords_.end() ? nullptr : &*it;
}

TQZPoint TQZMouse::ReadButtonPosition(uint32_t code)
{
    ButtonRecord* record = FindButtonRecord(code);
    // The pending flag clears even for the primary button, whose stored position is not returned.
    if (record) record->pending = false;
    if (code == 0 || code == QZKEY_LBUTTON) return position_;
    return record ? record->position : QZ_NOWHERE;
}

bool TQZMouse::IsButtonPositionPending(uint32_t code) const
{
    return std::any_of(buttonRecords_.begin(), buttonRecords_.end(),
                       [code](const ButtonRecord& r) { return r.code == code && r.pending; });
}
