// The X connection under SDL's video. Xlib ends the process with exit()
// when the connection breaks, and the program's destructors would then run
// over a window system torn down halfway; the program leaves by its own way.
// Also what SDL does not pass on of a drag from another program (XDND): where
// the drag is while it moves, and what it offers; and the windows of a
// dialog program kept on the screen.
#include "osWindowBackEnd.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace plat::os::detail {
namespace {
XIOErrorHandler previous = nullptr;
XErrorHandler previousError = nullptr;
std::atomic<bool> watching{false};
// Connections of our own whose errors are expected (a window that went
// while it was looked at) and not the program's end; each with the count
// of its errors, for the few requests whose failure matters.
std::mutex quietLock;
std::vector<std::pair<Display*, uint64_t>> quiet;

auto FindQuiet(Display* d)
{
    return std::find_if(quiet.begin(), quiet.end(), [d](const auto& q) { return q.first == d; });
}

int OnConnectionLost(Display*) { DisplayLost(); }

int OnError(Display* d, XErrorEvent* e)
{
    {
        std::lock_guard<std::mutex> g(quietLock);
        if (auto q = FindQuiet(d); q != quiet.end()) {
            ++q->second;
            return 0;
        }
    }
    return previousError ? previousError(d, e) : 0;
}

// A connection of our own whose errors are ignored while it lives.
class QuietConnection {
public:
    QuietConnection() : d_(OpenQuietDisplay(nullptr)) {}
    ~QuietConnection() { CloseQuietDisplay(d_); }
    QuietConnection(const QuietConnection&) = delete;
    QuietConnection& operator=(const QuietConnection&) = delete;
    Display* get() const { return d_; }

private:
    Display* d_;
};

bool IsAtom(Display* d, Atom atom, const char* name)
{
    if (atom == None) return false;
    char* got = XGetAtomName(d, atom);
    const bool same = got && std::strcmp(got, name) == 0;
    if (got) XFree(got);
    return same;
}

// The types an XdndEnter offers: up to three in the message, or the source's
// XdndTypeList when it says it has more.
bool OffersUriList(Display* d, const XClientMessageEvent& m)
{
    const Atom uriList = XInternAtom(d, "text/uri-list", False);
    if ((m.data.l[1] & 1) == 0) {
        for (int i = 2; i <= 4; ++i)
            if (Atom(m.data.l[i]) == uriList) return true;
        return false;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(d, Window(m.data.l[0]), XInternAtom(d, "XdndTypeList", False), 0, 1024, False, XA_ATOM,
                           &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == uriList;
    }
    if (data) XFree(data);
    return found;
}
}  // namespace

void WatchX11Connection(bool on)
{
    if (on == watching) return;
    watching = on;
    if (on) {
        previous = XSetIOErrorHandler(&OnConnectionLost);
        previousError = XSetErrorHandler(&OnError);
    } else {
        XSetIOErrorHandler(previous);
        XSetErrorHandler(previousError);
    }
}

Display* OpenQuietDisplay(const char* name)
{
    Display* d = XOpenDisplay(name);
    if (!d) return nullptr;
    std::lock_guard<std::mutex> g(quietLock);
    quiet.emplace_back(d, 0);
    return d;
}

void CloseQuietDisplay(Display* d)
{
    if (!d) return;
    XSync(d, False);  // its last errors still come while it is quiet
    {
        std::lock_guard<std::mutex> g(quietLock);
        if (auto q = FindQuiet(d); q != quiet.end()) quiet.erase(q);
    }
    XCloseDisplay(d);
}

uint64_t QuietDisplayErrors(Display* d)
{
    std::lock_guard<std::mutex> g(quietLock);
    auto q = FindQuiet(d);
    return q == quiet.end() ? 0 : q->second;
}

namespace {
long Cardinal(Display* d, Window w, const char* name, int index, long fallback)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long value = fallback;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 16, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32 && count > unsigned(index))
        value = reinterpret_cast<const long*>(data)[index];
    if (data) XFree(data);
    return value;
}

// The top-level windows of the process (a window manager's frame holds the
// program's own window one level down).
void WindowsOf(Display* d, Window parent, long pid, int depth, std::vector<Window>& out)
{
    Window root = None, up = None, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, parent, &root, &up, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) {
        if (Cardinal(d, children[i], "_NET_WM_PID", 0, -1) == pid) out.push_back(children[i]);
        else if (depth > 0) WindowsOf(d, children[i], pid, depth - 1, out);
    }
    if (children) XFree(children);
}
}  // namespace

void FitProcessWindowsOnScreen(int processId)
{
    // Only while our handler is in place: its errors must not end the program.
    if (!watching) return;
    const QuietConnection connection;
    Display* d = connection.get();
    if (!d) return;
    const Window root = DefaultRootWindow(d);
    const OsRect screen{0, 0, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))};
    // The desktop's work area when a window manager says it, else the screen.
    const long wx = Cardinal(d, root, "_NET_WORKAREA", 0, 0), wy = Cardinal(d, root, "_NET_WORKAREA", 1, 0);
    const OsRect work{int32_t(wx), int32_t(wy), int32_t(wx + Cardinal(d, root, "_NET_WORKAREA", 2, screen.right)),
                      int32_t(wy + Cardinal(d, root, "_NET_WORKAREA", 3, screen.bottom))};
    std::vector<Window> windows;
    WindowsOf(d, root, processId, 1, windows);
    for (Window w : windows) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) continue;
        int x = 0, y = 0;
        Window child = None;
        XTranslateCoordinates(d, w, root, 0, 0, &x, &y, &child);
        // The frame a window manager puts round it, left, right, top, bottom.
        const int32_t fl = int32_t(Cardinal(d, w, "_NET_FRAME_EXTENTS", 0, 0)), fr = int32_t(Cardinal(d, w, "_NET_FRAME_EXTENTS", 1, 0));
        const int32_t ft = int32_t(Cardinal(d, w, "_NET_FRAME_EXTENTS", 2, 0)), fb = int32_t(Cardinal(d, w, "_NET_FRAME_EXTENTS", 3, 0));
        const OsRect outer{x - fl, y - ft, x + a.width + fr, y + a.height + fb};
        const OsRect fitted = FitOnWorkArea(outer, work);
        if (fitted == outer) continue;
        XMoveResizeWindow(d, w, fitted.left + fl, fitted.top + ft, unsigned(std::max(1, fitted.Width() - fl - fr)),
                          unsigned(std::max(1, fitted.Height() - ft - fb)));
    }
}

XDragStep ReadXDragStep(const SDL_SysWMmsg& msg)
{
    XDragStep step;
    if (msg.subsystem != SDL_SYSWM_X11) return step;
    const XEvent& e = msg.msg.x11.event;
    if (e.type != ClientMessage || e.xclient.format != 32) return step;
    const XClientMessageEvent& m = e.xclient;
    Display* d = m.display;
    step.xwindow = m.window;
    if (IsAtom(d, m.message_type, "XdndEnter")) {
        step.kind = XDragStep::Kind::Enter;
        step.offersFiles = OffersUriList(d, m);
    } else if (IsAtom(d, m.message_type, "XdndPosition")) {
        step.kind = XDragStep::Kind::Position;
        const unsigned long packed = static_cast<unsigned long>(m.data.l[2]);
        step.root = {int32_t(int16_t((packed >> 16) & 0xFFFF)), int32_t(int16_t(packed & 0xFFFF))};
    } else if (IsAtom(d, m.message_type, "XdndLeave")) {
        step.kind = XDragStep::Kind::Leave;
    } else if (IsAtom(d, m.message_type, "XdndDrop")) {
        step.kind = XDragStep::Kind::Drop;
    }
    return step;
}

namespace {
// What SDL tells of the window's place on X11; false off X11.
bool X11InfoOf(SDL_Window* window, SDL_SysWMinfo& info)
{
    SDL_VERSION(&info.version);
    return window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}
}  // namespace

unsigned long X11WindowOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    return X11InfoOf(window, info) ? info.info.x11.window : 0;
}

Display* X11DisplayOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    return X11InfoOf(window, info) ? info.info.x11.display : nullptr;
}

bool WaitOnX11Display(Display* display, uint32_t milliseconds)
{
    XFlush(display);  // this also takes in what already came
    if (XEventsQueued(display, QueuedAlready) > 0) return true;
    pollfd p{ConnectionNumber(display), POLLIN, 0};
    // A signal ends the wait early (nothing to read); the next pump sees what it left.
    return poll(&p, 1, int(std::min<uint32_t>(milliseconds, INT32_MAX))) > 0;
}

bool RootToClient(SDL_Window* window, OsPoint root, OsPoint& client)
{
    SDL_SysWMinfo info;
    if (!X11InfoOf(window, info)) return false;
    Display* d = info.info.x11.display;
    int x = 0, y = 0;
    Window child = None;
    if (!XTranslateCoordinates(d, DefaultRootWindow(d), info.info.x11.window, root.x, root.y, &x, &y, &child))
        return false;
    client = {x, y};
    return true;
}
}  // namespace plat::os::detail

namespace plat::os {
OsRect FitOnWorkArea(const OsRect& outer, const OsRect& work)
{
    const int32_t w = std::max(1, std::min(outer.Width(), work.Width())), h = std::max(1, std::min(outer.Height(), work.Height()));
    const int32_t left = std::clamp(outer.left, work.left, std::max(work.left, work.right - w));
    const int32_t top = std::clamp(outer.top, work.top, std::max(work.top, work.bottom - h));
    return {left, top, left + w, top + h};
}
}  // namespace plat::os
