// Sections, in order: life (making the native window and its handle,
// freeing it); style; geometry (bounds, client size, size limits); showing
// (invalidation, show states, icon, mouse leave, window timers); closing
// (the close query, commands, paint); messages (the window procedure: size,
// mouse, drag and drop); pump (the frame's message loop); screen.
#include "qz7window.h"

#include <algorithm>

#include "qz7events.h"
#include "osDesktop.h"
#include "osFileDialog.h"
#include "osKeys.h"

namespace os = plat::os;

// Text that CloseQuery shows when Close(true) finds no confirmation text set.
const char* const QZ_CLOSE_CONFIRMATION = "Are you sure you want to close?";
// When true, each pump first waits up to 10 ms for a message.
bool WindowWaitForInput = true;
std::string ApplicationTitle = "QZ7Application";

namespace {
// TQZWindow objects that ran Create; when the last one is destroyed the frame handler is removed.
int32_t liveWindows = 0;
bool classRegistered = false;

constexpr uint32_t kCaptionStyle = 0xCA0000;  // border, dialog frame, system menu, minimise box
// Bits of the current native style that SetStyle carries over.
constexpr uint32_t kStyleKeepMask = 0xFF30FFFF;

void RegisterWindowClass()
{
    if (classRegistered) return;
    classRegistered = true;
    // Persistent, so the pump runs every frame until removed.
    AddHandler(QZEVENT_FRAME, &PumpWindowMessages, QZHANDLER_PERSISTENT);
}

void UnregisterWindowClass()
{
    if (!classRegistered) return;
    classRegistered = false;
    // The handler is removed only while the framework runs.
    if (FrameworkStarted()) RemoveHandler(QZEVENT_FRAME, &PumpWindowMessages);
}
}  // namespace

int32_t LiveWindowCount() { return liveWindows; }
bool WindowClassRegistered() { return classRegistered; }

// ---------------------------------------------------------------- life
void TQZWindow::Create(const std::string& title, uint32_t flags, int32_t width, int32_t height)
{
    RegisterWindowClass();
    // Counted once per object, even if Create runs again.
    if (!counted_) {
        ++liveWindows;
        counted_ = true;
    }
    title_ = title;
    // HIDDEN and NOHANDLE act only at creation and are not kept in flags_.
    flags_ = flags & ~(QZWS_HIDDEN | QZWS_NOHANDLE);
    // Stays closed unless CreateHandle succeeds.
    closed_ = true;
    showState_ = QZSHOW_NONE;
    // Default 40 by 40 minimum client size, applied through GetMinMaxInfo.
    minClient_ = {40, 40};
    // With the left edge at kUseDefault, the rect's right field holds the width, which GetStyle
    // and CreateHandle read that way.
    if (!(flags & QZWS_NOHANDLE)) CreateHandle(MakeRect(os::kUseDefault, 0, width, height), !(flags & QZWS_HIDDEN));
    if (os::IconHandle icon = os::LoadIconResource("APPICON")) SetIcon(icon);
    // The first window with a handle becomes the mouse's main window if none is set.
    if (SingletonExists(QZSLOT_MOUSE) && handle_) {
        TQZMouse* mouse = GetMouse();
        if (mouse && !mouse->MainWindow()) mouse->SetMainWindow(handle_);
    }
}

void TQZWindow::CreateHandle(TQZRect rect, bool show)
{
    if (HandleExists()) return;
    uint32_t style = 0, exStyle = 0;
    // May grow rect from client size to outer size.
    GetStyle(style, exStyle, rect);
    os::WindowCreation c;
    c.title = title_;
    c.style = style;
    c.exStyle = exStyle;
    bool defaultPlace = rect.left == os::kUseDefault;
    c.x = defaultPlace ? os::kUseDefault : rect.left;
    c.y = defaultPlace ? os::kUseDefault : rect.top;
    // Example: placed rect {100, 50, 740, 530} gives 640 by 480; with default placement right
    // already is the width.
    c.width = rect.right - (defaultPlace ? 0 : rect.left);
    c.height = rect.bottom - rect.top;
    c.show = show;
    // Marked open before the native call, so messages handled during creation see an open window;
    // undone below if no handle comes back.
    showState_ = QZSHOW_NORMAL;
    closed_ = false;
    // The procedure captures this, so the object must outlive the handle; the destructor destroys
    // it.
    handle_ = os::CreateNativeWindow(c, [this](const os::WindowMessage& m) {
        return WindowProc(m.window, m.message, m.wParam, m.lParam);
    });
    if (!handle_) {
        showState_ = QZSHOW_NONE;
        closed_ = true;
    }
}

TQZWindow::~TQZWindow()
{
    if (HandleExists()) {
        // Posts a close without confirmation, then handles this handle's messages so the close
        // query runs before the object goes.
        Close(false);
        os::WindowMessage m;
        while (HandleExists() && os::PeekWindowMessage(m, handle_, true)) os::DispatchWindowMessage(m);
    }
    // False only for a window already gone: nothing left to change.
    for (uint32_t id : timers_) (void)os::KillWindowTimer(handle_, id);
    timers_.clear();
    // Ids returns a copy, because KillWindowTimer removes each entry from the list.
    for (uint32_t id : windowTimers_.Ids()) KillWindowTimer(id);
    // A window kept open by its close callbacks still goes with its object.
    // False only for a window already gone: nothing left to change.
    if (HandleExists()) (void)os::DestroyNativeWindow(handle_);
    // The last counted window removes the pump handler.
    if (counted_ && --liveWindows == 0) UnregisterWindowClass();
}

bool TQZWindow::HandleExists() const
{
    // A stored handle is not enough: the system must still know the window.
    return handle_ != 0 && os::WindowExists(handle_);
}

// ---------------------------------------------------------------- style
void TQZWindow::GetStyle(uint32_t& style, uint32_t& exStyle, TQZRect& rect) const
{
    // Popups get fixed styles and no frame adjustment; rect is untouched.
    if (flags_ & QZWS_POPUP) {
        style = os::kStylePopup;
        exStyle = os::kExStyleTopmost;
        return;
    }
    style = (flags_ & QZWS_NOCAPTION) ? 0 : kCaptionStyle;
    if (flags_ & QZWS_SIZING) style |= os::kStyleSizingFrame;
    if (flags_ & QZWS_MAXBOX) style |= os::kStyleMaximizeBox;
    if (flags_ & QZWS_MAXIMIZE) style |= os::kStyleMaximize;
    exStyle = os::kExStyleAppWindow;
    if (flags_ & QZWS_TOPMOST) exStyle |= os::kExStyleTopmost;
    // NOADJUST leaves rect as the client rect.
    if (flags_ & QZWS_NOADJUST) return;
    bool defaultPlace = rect.left == os::kUseDefault;
    // Under default placement, left becomes 0 and right already holds the width. Example: client
    // 640 by 480 adjusted to {-8, -31, 648, 488} gives {kUseDefault, -31, 656, 488}, which
    // CreateHandle reads as 656 by 519.
    os::OsRect r{defaultPlace ? 0 : rect.left, rect.top, rect.right, rect.bottom};
    os::OsRect g = os::AdjustForFrame(r, style, exStyle);
    if (defaultPlace) {
        // The position stays the system's choice; only the size grows.
        rect = {os::kUseDefault, g.top, g.right - g.left, g.bottom};
    } else {
        rect = {g.left, g.top, g.right, g.bottom};
    }
}

void TQZWindow::SetStyle(uint32_t flags)
{
    if (flags == flags_) return;
    // Read before flags_ changes, since only a switch into popup resizes.
    bool intoPopup = (flags & QZWS_POPUP) && !(flags_ & QZWS_POPUP);
    flags_ = flags;
    // Without a handle the flags wait for the next CreateHandle.
    if (!HandleExists()) return;
    uint32_t style = 0, exStyle = 0, old = 0, oldEx = 0;
    // A throwaway rect: only the style bits are wanted.
    TQZRect none = MakeRect(0, 0, 0, 0);
    GetStyle(style, exStyle, none);
    os::GetWindowStyle(handle_, old, oldEx);
    style |= old & kStyleKeepMask;
    // A window entering popup loses caption and sizing frame and covers the screen from the
    // origin.
    if (intoPopup) {
        TQZPoint screen = GetScreenSize();
        style &= ~(os::kStyleCaption | os::kStyleSizingFrame);
        // False only for a window already gone: nothing left to change.
        (void)os::SetWindowStyle(handle_, style, exStyle);
        (void)os::SetWindowBounds(handle_, 0, 0, screen.x, screen.y);
    } else {
        // False only for a window already gone: nothing left to change.
        (void)os::SetWindowStyle(handle_, style, exStyle);
    }
    // False only for a window already gone: nothing left to change.
    (void)os::ShowNativeWindow(handle_, os::ShowCommand::Show);
}

// ---------------------------------------------------------------- geometry
void TQZWindow::SetBounds(const TQZRect& rect)
{
    if (!HandleExists()) return;
    // False only for a window already gone: nothing left to change.
    (void)os::SetWindowBounds(handle_, rect.left, rect.top, rect.Width(), rect.Height());
}

void TQZWindow::SetClientSize(int32_t width, int32_t height)
{
    if (!HandleExists()) return;
    // A popup has no frame, so its client size is its bounds.
    if (flags_ & QZWS_POPUP) {
        SetBounds(MakeRect(0, 0, width, height));
        return;
    }
    TQZPoint now = GetClientSize();
    if (now.x == width && now.y == height) return;
    os::OsRect outer;
    os::GetWindowRect(handle_, outer);
    uint32_t style = 0, exStyle = 0;
    TQZRect r = MakeRect(0, 0, width, height);
    // GetStyle grows r to the outer size for that client size; the outer top-left corner stays.
    GetStyle(style, exStyle, r);
    SetBounds(MakeRect(outer.left, outer.top, outer.left + r.Width(), outer.top + r.Height()));
}

TQZPoint TQZWindow::GetClientSize() const
{
    os::OsRect r;
    // A failed query, such as no handle, reads as 0 by 0.
    if (!os::GetClientRect(handle_, r)) return {0, 0};
    return {r.Width(), r.Height()};
}

void TQZWindow::GetMinMaxInfo(os::MinMaxInfo& info) const
{
    uint32_t style = 0, exStyle = 0;
    // A limit with a zero component is not applied; others become outer sizes.
    if (minClient_.x != 0 && minClient_.y != 0) {
        TQZRect r = MakeRect(0, 0, minClient_.x, minClient_.y);
        GetStyle(style, exStyle, r);
        info.minTrackSize = {r.Width(), r.Height()};
    }
    if (maxClient_.x != 0 && maxClient_.y != 0) {
        TQZRect r = MakeRect(0, 0, maxClient_.x, maxClient_.y);
        GetStyle(style, exStyle, r);
        info.maxTrackSize = {r.Width(), r.Height()};
    }
}

void TQZWindow::SetMinClientSize(int32_t width, int32_t height)
{
    minClient_ = {width, height};
    ApplyLimits();
}

void TQZWindow::SetMaxClientSize(int32_t width, int32_t height)
{
    maxClient_ = {width, height};
    ApplyLimits();
}

void TQZWindow::ApplyLimits()
{
    // Without a handle the limits are only stored; GetMinMaxInfo reads them whenever the system
    // asks.
    if (HandleExists()) os::RefreshSizeLimits(handle_);
}

// ---------------------------------------------------------------- showing
void TQZWindow::Invalidate()
{
    if (HandleExists()) os::InvalidateWindow(handle_);
}

void TQZWindow::Maximize()
{
    // False only for a window already gone: nothing left to change.
    if (HandleExists()) (void)os::ShowNativeWindow(handle_, os::ShowCommand::Maximize);
}

void TQZWindow::SetShowState(int32_t state)
{
    // Posted commands act later; showState_ changes when the size and activate messages come back.
    if (!HandleExists() || state == showState_) return;
    switch (state) {
    // Closing through the show state asks for confirmation.
    case QZSHOW_NONE: Close(true); break;
    // False only for a window already gone, which needs no message.
    case QZSHOW_NORMAL: (void)os::PostWindowMessage(handle_, os::kMsgSysCommand, os::kCommandRestore, 0); break;
    case QZSHOW_MINIMISED: (void)os::PostWindowMessage(handle_, os::kMsgSysCommand, os::kCommandMinimize, 0); break;
    case QZSHOW_MAXIMISED: (void)os::PostWindowMessage(handle_, os::kMsgSysCommand, os::kCommandMaximize, 0); break;
    default: break;
    }
}

void TQZWindow::ShowHide(bool hide)
{
    // False only for a window already gone: nothing left to change.
    if (HandleExists()) (void)os::ShowNativeWindow(handle_, hide ? os::ShowCommand::Hide : os::ShowCommand::Show);
}

void TQZWindow::SetIcon(os::IconHandle icon)
{
    if (icon == icon_) return;
    icon_ = icon;
    // False only for a window already gone: nothing left to change.
    if (HandleExists()) (void)os::SetWindowIcon(handle_, icon);
}

void TQZWindow::TrackMouseLeave()
{
    // Set even without a handle; the leave message clears it and the next move re-arms tracking.
    leaveTracking_ = true;
    if (HandleExists()) os::TrackMouseLeave(handle_);
}

void TQZWindow::SetTimer(uint32_t id, uint32_t milliseconds)
{
    if (!HandleExists()) return;
    os::SetWindowTimer(handle_, id, milliseconds);
    // Recorded only so the destructor can kill it; WindowProc passes these ticks to the default
    // procedure.
    timers_.push_back(id);
}

uint32_t TQZWindow::SetWindowTimer(uint32_t milliseconds, TQZWindowTimerHandler handler)
{
    // 0 means no timer was made.
    if (!HandleExists()) return 0;
    uint32_t id = windowTimers_.Add(std::move(handler));
    os::SetWindowTimer(handle_, id, milliseconds);
    return id;
}

void TQZWindow::KillWindowTimer(uint32_t id)
{
    // An id not in the list is ignored.
    if (!windowTimers_.Remove(id)) return;
    if (handle_) (void)os::KillWindowTimer(handle_, id);  // false only for a window already gone: nothing left to change
}

uint32_t TQZWindowTimerList::Add(TQZWindowTimerHandler handler)
{
    // Picks the lowest free id from QZ_FIRST_WINDOW_TIMER and inserts it in order, which keeps the
    // list sorted. Example: ids F, F+1, F+3 give F+2, placed before F+3.
    uint32_t id = QZ_FIRST_WINDOW_TIMER;
    auto at = timers_.begin();
    while (at != timers_.end() && at->first == id) {
        ++id;
        ++at;
    }
    timers_.insert(at, {id, std::move(handler)});
    return id;
}

bool TQZWindowTimerList::Remove(uint32_t id)
{
    auto it = std::find_if(timers_.begin(), timers_.end(), [&](const auto& t) { return t.first == id; });
    if (it == timers_.end()) return false;
    timers_.erase(it);
    return true;
}

bool TQZWindowTimerList::Fire(uint32_t id) const
{
    auto it = std::find_if(timers_.begin(), timers_.end(), [&](const auto& t) { return t.first == id; });
    if (it == timers_.end()) return false;
    // The handler may kill its own timer: call a copy.
    TQZWindowTimerHandler handler = it->second;
    if (handler) handler(id);
    return true;
}

bool TQZWindowTimerList::Has(uint32_t id) const
{
    return std::any_of(timers_.begin(), timers_.end(), [&](const auto& t) { return t.first == id; });
}

std::vector<uint32_t> TQZWindowTimerList::Ids() const
{
    // A copy, so callers can remove timers while walking it.
    std::vector<uint32_t> ids;
    for (const auto& t : timers_) ids.push_back(t.first);
    return ids;
}

// ---------------------------------------------------------------- closing
void TQZWindow::Close(bool confirm)
{
    if (closed_) return;
    if (confirm) {
        // Close(true) keeps text the caller set and otherwise uses the default.
        if (confirmation.empty()) confirmation = QZ_CLOSE_CONFIRMATION;
    } else {
        // Close(false) clears any text, so no box appears.
        confirmation.clear();
    }
    // False only for a window already gone, which needs no message.
    (void)os::PostWindowMessage(handle_, os::kMsgClose, 0, 0);
}

// True means the close was handled here and the window stays; false lets the default procedure go
// on with it.
bool TQZWindow::CloseQuery(int64_t)
{
    // onCloseQuery must return 1 for closing to continue.
    if (onCloseQuery && onCloseQuery(this) != 1) return true;
    if (!confirmation.empty()) {
        os::MessageBoxRequest box;
        box.caption = "Close";
        box.text = confirmation;
        box.icon = os::BoxIcon::Question;
        box.buttons = os::BoxButtons::OkCancel;
        if (os::ShowMessageBox(box) == os::BoxAnswer::Cancel) return true;
    }
    // onClose takes over closing: the window stays open unless the callback closes it.
    if (onClose) {
        onClose(this);
        return true;
    }
    if (flags_ & QZWS_KEEPONCLOSE) return true;
    // Only this path marks the window closed.
    closed_ = true;
    return false;
}

bool TQZWindow::DoCommand(uint64_t wParam, int64_t lParam)
{
    if (!onCommand) return false;
    // The command's low and high words come apart from wParam; lParam passes through.
    onCommand(LoWord(uint32_t(wParam)), HiWord(uint32_t(wParam)), lParam);
    return true;
}

bool TQZWindow::Paint(int64_t argument)
{
    return onPaint ? onPaint(this, argument) : false;
}

// ---------------------------------------------------------------- messages

int64_t TQZWindow::Default(TQZWindowHandle handle, uint32_t message, uint64_t wParam, int64_t lParam)
{
    return os::DefaultWindowProcedure(os::WindowMessage{handle, message, wParam, lParam, 0});
}

bool TQZWindow::SizeMessage(uint64_t kind, int64_t lParam)
{
    // Width in the low word, height in the high word.
    int32_t w = LoWord(uint32_t(lParam)), h = HiWord(uint32_t(lParam));
    switch (kind) {
    case os::kSizeRestored:
        // True during onResize only when the window was already normal, and false when it comes
        // back from minimised or maximised.
        restoreFlag_ = showState_ == QZSHOW_NORMAL;
        showState_ = QZSHOW_NORMAL;
        if (onResize) onResize(w, h);
        restoreFlag_ = false;
        Invalidate();
        return true;
    // Minimising calls no resize callback.
    case os::kSizeMinimized: showState_ = QZSHOW_MINIMISED; return true;
    case os::kSizeMaximized:
        showState_ = QZSHOW_MAXIMISED;
        Invalidate();
        if (onResize) onResize(w, h);
        return true;
    default: return false;
    }
}

bool TQZWindow::MouseMessage(TQZWindowHandle handle, uint32_t message, uint64_t wParam, int64_t lParam)
{
    TQZPoint p = SplitMessageParam(lParam);
    switch (message) {
    case os::kMsgMouseMove:
        // GetMouse is nullptr before the framework starts, so these cases check first.
        if (!FrameworkStarted()) return false;
        GetMouse()->SetWindowPosition(p, handle);
        if (!leaveTracking_) TrackMouseLeave();
        return true;
    case os::kMsgMouseWheel:
        if (!FrameworkStarted()) return false;
        // The high word is signed: 0xFF88 becomes -120.
        GetMouse()->AddWheel(int16_t(HiWord(uint32_t(wParam))), handle);
        return true;
    case os::kMsgMouseLeave:
        if (!FrameworkStarted()) return false;
        leaveTracking_ = false;
        GetMouse()->SetWindowPosition(QZ_NOWHERE, handle);
        return true;
    default: break;
    }
    TQZMouse* mouse = GetMouse();
    if (!mouse) return false;
    int32_t button = 0;
    bool down = false;
    switch (message) {
    case os::kMsgLButtonDown: button = 1; down = true; break;
    case os::kMsgLButtonUp: button = 1; break;
    case os::kMsgRButtonDown: button = 2; down = true; break;
    case os::kMsgRButtonUp: button = 2; break;
    case os::kMsgMButtonDown: button = 3; down = true; break;
    case os::kMsgMButtonUp: button = 3; break;
    default: return false;
    }
    // Modifiers come from the message's flags, not the live key state.
    uint32_t modifiers = 0;
    if (wParam & os::kMouseFlagShift) modifiers |= QZKEY_SHIFT;
    if (wParam & os::kMouseFlagControl) modifiers |= QZKEY_CTRL;
    mouse->AddButtonEvent(button, down, handle, modifiers, p);
    return true;
}

bool TQZWindow::RegisterDragDrop(TQZWindowDropTarget* target)
{
    // Refuses to replace one target with another; nullptr unregisters.
    if (dropTarget_ && target) return false;
    dropTarget_ = target;
    return true;
}

// Drags go to the registered target; a drop or a leave ends the window
// system's record of the drag.
bool TQZWindow::DragMessage(uint32_t message, uint64_t wParam, int64_t lParam, int64_t& answer)
{
    if (!dropTarget_) return false;
    switch (message) {
    case os::kMsgDragEnter:
        answer = dropTarget_->DragEnter(os::DroppedFiles(wParam), os::DragOffersFiles(wParam), SplitMessageParam(lParam));
        break;
    case os::kMsgDragOver: answer = dropTarget_->DragOver(SplitMessageParam(lParam)); break;
    case os::kMsgDragLeave:
        dropTarget_->DragLeave();
        os::FinishDrop(wParam);
        break;
    default: {
        // Point and file names are read before FinishDrop ends the drag, and the target gets them
        // afterwards.
        const os::OsPoint p = os::DropPoint(wParam);
        const std::vector<std::string> files = os::DroppedFiles(wParam);
        os::FinishDrop(wParam);
        answer = dropTarget_->Drop(files, {p.x, p.y});
        break;
    }
    }
    return true;
}

int64_t TQZWindow::WindowProc(TQZWindowHandle handle, uint32_t message, uint64_t wParam, int64_t lParam)
{
    switch (message) {
    case os::kMsgSize:
        if (SizeMessage(wParam, lParam)) return 0;
        break;
    case os::kMsgActivate:
        if (LoWord(uint32_t(wParam)) != os::kActivateInactive) {
            // A nonzero high word marks activation while minimised.
            if (HiWord(uint32_t(wParam))) {
                showState_ = QZSHOW_MINIMISED;
            } else {
                active_ = true;
                showState_ = QZSHOW_NORMAL;
                os::FocusWindow(handle);
            }
        } else {
            active_ = false;
            // Releases for any buttons still held, so none stays down after the window loses
            // activation.
            if (TQZMouse* mouse = GetMouse()) mouse->ReleaseAllButtons();
        }
        Invalidate();
        return 0;
    case os::kMsgMove: return 0;
    case os::kMsgSetFocus:
    case os::kMsgKillFocus:
        // Falls through to the default procedure.
        focused_ = message == os::kMsgSetFocus;
        break;
    case os::kMsgPaint:
        if (Paint(0)) return 0;
        break;
    case os::kMsgClose:
        if (CloseQuery(0)) return 0;
        break;
    // Always agrees to end the session.
    case os::kMsgQueryEndSession: return 1;
    case os::kMsgEraseBackground:
        // Reporting the erase as done leaves the background unpainted.
        if (eraseBackground) return 1;
        break;
    case os::kMsgSetCursor:
        // A hidden cursor sets shape 0; a visible custom cursor sets it; otherwise the default
        // procedure decides.
        if (!cursorVisible || cursor) {
            os::SetCursorShape(cursorVisible ? cursor : 0);
            EventManager()->Fire(QZEVENT_CURSOR, this);
            return 1;
        }
        break;
    case os::kMsgGetMinMaxInfo:
        // lParam carries a pointer to the size-limit record.
        if (lParam) GetMinMaxInfo(*reinterpret_cast<os::MinMaxInfo*>(intptr_t(lParam)));
        return 0;
    case os::kMsgDisplayChange:
        if (DisplayChanged()) return 0;
        break;
    case os::kMsgSysKeyDown:
        // Of the system keys only F10 is recorded; the rest go to the default procedure.
        if (wParam != os::kVkF10) break;
        [[fallthrough]];
    case os::kMsgKeyDown:
        GetKeyboard()->RecordKey(uint8_t(wParam));
        return 0;
    case os::kMsgChar:
        GetKeyboard()->RecordCharacter(uint32_t(wParam));
        return 0;
    case os::kMsgCommand:
        if (DoCommand(wParam, lParam)) return 0;
        break;
    case os::kMsgTimer:
        // Only timers made by SetWindowTimer fire here; others go to the default procedure.
        if (windowTimers_.Fire(uint32_t(wParam))) return 0;
        break;
    case os::kMsgEnterSizeMove:
    case os::kMsgExitSizeMove:
        inSizeMove_ = message == os::kMsgEnterSizeMove;
        return 0;
    case os::kMsgDragEnter:
    case os::kMsgDragOver:
    case os::kMsgDragLeave:
    case os::kMsgDropFiles: {
        int64_t answer = 0;
        // The target's answer becomes the message result.
        if (DragMessage(message, wParam, lParam, answer)) return answer;
        break;
    }
    default:
        // Mouse messages first, then messages in the user range to onMessage.
        if (MouseMessage(handle, message, wParam, lParam)) return 0;
        if (message >= os::kMsgUser && message <= os::kMsgUserLast && onMessage) {
            if (onMessage(message, wParam, lParam)) return 0;
        }
        break;
    }
    return Default(handle, message, wParam, lParam);
}

// ---------------------------------------------------------------- pump
int32_t PumpWindowMessages(void*)
{
    // With no live windows the frame skips the pump.
    if (LiveWindowCount() == 0) return 0;
    if (WindowWaitForInput) os::WaitForWindowMessages(10);
    os::WindowMessage m;
    while (os::PeekWindowMessage(m)) os::DispatchWindowMessage(m);
    return 0;
}

// ---------------------------------------------------------------- screen
std::unique_ptr<TQZWindow> CreateVideoWindow(int32_t width, int32_t height, int32_t kind, uint32_t modeFlags)
{
    // Kind 0 is a hidden, sizable framed window; any other kind a popup. One mode bit adds
    // topmost, another removes sizing.
    uint32_t flags = kind == 0 ? (QZWS_HIDDEN | QZWS_SIZING | QZWS_MAXBOX) : QZWS_POPUP;
    if (modeFlags & 0x0008) flags |= QZWS_TOPMOST;
    if (modeFlags & 0x0004) flags &= ~QZWS_SIZING;
    return std::make_unique<TQZWindow>(ApplicationTitle, flags, width, height);
}

TQZPoint GetScreenSize()
{
    os::OsRect b = os::GetDisplayInfo(0).bounds;
    return {b.Width(), b.Height()};
}

TQZRect GetWorkArea()
{
    os::OsRect w = os::GetDisplayInfo(0).workArea;
    return {w.left, w.top, w.right, w.bottom};
}

TQZPoint GetMaxClientSize(uint32_t flags)
{
    // A probe window with no handle: SetStyle only stores the flags.
    TQZWindow probe;
    probe.SetStyle(flags);
    uint32_t style = 0, exStyle = 0;
    TQZRect r = MakeRect(0, 0, 200, 200);
    probe.GetStyle(style, exStyle, r);
    TQZRect work = GetWorkArea();
    // 200 by 200 client grown by the frame, e.g. to 216 by 239, leaves the work area less 16 and
    // 39.
    return {work.Width() - (r.Width() - 200), work.Height() - (r.Height() - 200)};
}

float GetMonitorScale(const TQZWindow* window)
{
    int32_t display = window ? os::DisplayOfWindow(window->Handle()) : 0;
    uint32_t x = 0, y = 0;
    // A failed query or zero DPI gives scale 1.
    if (!os::MonitorDpi(display, x, y) || x == 0 || y == 0) return 1.0f;
    // Uses the smaller axis: 144 and 144 give 1.5.
    return float(MinOf(int32_t(x), int32_t(y))) / 96.0f;
}

bool SetDpiAwareness()
{
    return os::EnableDpiAwareness();
}

TQZPoint FileDialogSize(const TQZRect& workArea)
{
    // Room is left for the dialog's frame and title bar.
    constexpr int32_t kWidth = 900, kHeight = 640, kFrame = 48;
    // Example: work area 1920 by 1040 gives 900 by 640; 800 by 600 gives 752 by 504. The floor of
    // 1 keeps both positive.
    return {MaxOf(1, MinOf(kWidth, workArea.Width() - kFrame)), MaxOf(1, MinOf(kHeight, workArea.Height() - 2 * kFrame))};
}

std::string ShowFileDialog(TQZWindow* owner, const std::string& title, const std::string& initialName, bool save,
                           const std::vector<TQZFileFilter>& filters)
{
    os::FileDialogRequest request;
    request.title = title;
    request.initialName = initialName;
    request.save = save;
    if (!filters.empty()) {
        // Only given filters replace the request's own.
        request.filters.clear();
        for (const TQZFileFilter& f : filters) request.filters.push_back({f.name, f.patterns});
    }
    // Sized for the owner's display, or display 0 with no owner.
    const int32_t display = owner ? os::DisplayOfWindow(owner->Handle()) : 0;
    const os::OsRect work = os::GetDisplayInfo(display).workArea;
    const TQZPoint size = FileDialogSize({work.left, work.top, work.right, work.bottom});
    request.width = size.x;
    request.height = size.y;
    // A dialog that returns no name gives an empty string.
    return os::ShowFileDialog(request).value_or(std::string());
}

TQZPoint SplitMessageParam(int64_t lParam)
{
    return {os::PointX(lParam), os::PointY(lParam)};
}
