// The X connection under SDL's video. Xlib ends the process with exit()
// when the connection breaks, and the program's destructors would then run
// over a window system torn down halfway; the program leaves by its own way.
// Also what SDL does not pass on of a drag from another program (XDND): where
// the drag is while it moves, and what it offers.
#include "osWindowBackEnd.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

namespace plat::os::detail {
namespace {
XIOErrorHandler previous = nullptr;
bool watching = false;

int OnConnectionLost(Display*) { DisplayLost(); }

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
    if (on) previous = XSetIOErrorHandler(&OnConnectionLost);
    else XSetIOErrorHandler(previous);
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

unsigned long X11WindowOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

bool RootToClient(SDL_Window* window, OsPoint root, OsPoint& client)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* d = info.info.x11.display;
    int x = 0, y = 0;
    Window child = None;
    if (!XTranslateCoordinates(d, DefaultRootWindow(d), info.info.x11.window, root.x, root.y, &x, &y, &child))
        return false;
    client = {x, y};
    return true;
}
}  // namespace plat::os::detail
