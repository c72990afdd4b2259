// A drag of files from another program, as a file manager makes it: the
// pointer is held (grabbed) by this program for the whole drag, so the
// window under it sees no pointer moves; the drag speaks the X drag-and-drop
// protocol (XDND) to the window under the pointer, and hands the file names
// over as text/uri-list when the window asks for them after the drop.
//
// xdnd_drag [--hold <file>] [--end-at <x,y>] <file to drag>... -- <x,y>...
// The pointer moves along the screen points given; at each the drag tells
// the window under it where it is and waits for its answer. With --hold it
// stays at the last point, having printed "holding", until the hold file
// exists; then it drops there. With --end-at the pointer, still held, moves
// on to that point once the window has finished with the drop, and is let
// go there: the window never sees the pointer where the drop was. Exit 0
// when the window took the drop and said it was finished with it; 1 with
// the reason otherwise.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

constexpr long kVersion = 5;
// Long enough for a loaded machine; a window that never answers fails here.
constexpr auto kPatience = std::chrono::seconds(120);

struct Atoms {
    Atom aware, enter, position, status, leave, drop, finished, selection, typeList, actionCopy, uriList;
    explicit Atoms(Display* d)
        : aware(XInternAtom(d, "XdndAware", False)),
          enter(XInternAtom(d, "XdndEnter", False)),
          position(XInternAtom(d, "XdndPosition", False)),
          status(XInternAtom(d, "XdndStatus", False)),
          leave(XInternAtom(d, "XdndLeave", False)),
          drop(XInternAtom(d, "XdndDrop", False)),
          finished(XInternAtom(d, "XdndFinished", False)),
          selection(XInternAtom(d, "XdndSelection", False)),
          typeList(XInternAtom(d, "XdndTypeList", False)),
          actionCopy(XInternAtom(d, "XdndActionCopy", False)),
          uriList(XInternAtom(d, "text/uri-list", False))
    {
    }
};

int Fail(const std::string& why)
{
    std::fprintf(stderr, "xdnd_drag: %s\n", why.c_str());
    return 1;
}

// file:// addresses with everything but unreserved characters and '/'
// percent-encoded, one a line (CR LF), as file managers write them.
std::string UriList(const std::vector<std::string>& files)
{
    std::string out;
    for (const std::string& f : files) {
        out += "file://";
        for (unsigned char c : f) {
            if (std::isalnum(c) || std::strchr("/-._~", c)) {
                out += char(c);
            } else {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", c);
                out += hex;
            }
        }
        out += "\r\n";
    }
    return out;
}

bool HasAware(Display* d, const Atoms& a, Window w)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool aware = XGetWindowProperty(d, w, a.aware, 0, 1, False, AnyPropertyType, &type, &format, &count,
                                          &after, &data) == Success &&
                       type != None && count > 0;
    if (data) XFree(data);
    return aware;
}

// The window under the point that takes drags: the top-level window there,
// or the first window below it (towards the point) that says it does.
Window TargetAt(Display* d, const Atoms& a, int x, int y)
{
    const Window root = DefaultRootWindow(d);
    Window w = root;
    for (;;) {
        int cx = 0, cy = 0;
        Window child = None;
        if (!XTranslateCoordinates(d, root, w, x, y, &cx, &cy, &child) || child == None) return None;
        if (HasAware(d, a, child)) return child;
        w = child;
    }
}

void Send(Display* d, Window to, Atom type, long l0, long l1, long l2, long l3, long l4)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = d;
    e.xclient.window = to;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(d, to, False, NoEventMask, &e);
    XFlush(d);
}

struct Drag {
    Display* d;
    Atoms a;
    Window source;
    std::string uris;
    Window target = None;
    bool accepted = false;
    bool finished = false;
    bool finishedAccepted = false;
    int requests = 0;

    Drag(Display* display, Window src, std::string list) : d(display), a(display), source(src), uris(std::move(list)) {}

    // Answers a request for the dragged data: text/uri-list, or refused.
    void Answer(const XSelectionRequestEvent& r)
    {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = d;
        reply.xselection.requestor = r.requestor;
        reply.xselection.selection = r.selection;
        reply.xselection.target = r.target;
        reply.xselection.time = r.time;
        reply.xselection.property = None;
        if (r.selection == a.selection && r.target == a.uriList && r.property != None) {
            XChangeProperty(d, r.requestor, r.property, a.uriList, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(uris.data()), int(uris.size()));
            reply.xselection.property = r.property;
            ++requests;
        }
        XSendEvent(d, r.requestor, False, NoEventMask, &reply);
        XFlush(d);
    }

    // Takes events until the predicate holds; false past the patience.
    template <typename Done>
    bool Pump(Done done)
    {
        const auto end = std::chrono::steady_clock::now() + kPatience;
        while (!done()) {
            while (XPending(d) > 0) {
                XEvent e;
                XNextEvent(d, &e);
                if (e.type == SelectionRequest) {
                    Answer(e.xselectionrequest);
                } else if (e.type == ClientMessage && e.xclient.message_type == a.status &&
                           Window(e.xclient.data.l[0]) == target) {
                    accepted = (e.xclient.data.l[1] & 1) != 0;
                    statusSeen = true;
                } else if (e.type == ClientMessage && e.xclient.message_type == a.finished &&
                           Window(e.xclient.data.l[0]) == target) {
                    finished = true;
                    finishedAccepted = (e.xclient.data.l[1] & 1) != 0;
                }
            }
            if (done()) break;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    bool statusSeen = false;

    // The pointer at a screen point: the windows left and entered are told,
    // the one under it is told where the drag is and answers.
    bool MoveTo(int x, int y)
    {
        XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, x, y);
        XSync(d, False);
        const Window under = TargetAt(d, a, x, y);
        if (under != target) {
            if (target != None) Send(d, target, a.leave, long(source), 0, 0, 0, 0);
            target = under;
            accepted = false;
            if (target != None) Send(d, target, a.enter, long(source), kVersion << 24, long(a.uriList), 0, 0);
        }
        if (target == None) return true;
        statusSeen = false;
        Send(d, target, a.position, long(source), 0, (long(x) << 16) | (long(y) & 0xFFFF), CurrentTime,
             long(a.actionCopy));
        return Pump([this] { return statusSeen; });
    }
};

bool Exists(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string hold;
    bool endAt = false;
    int endX = 0, endY = 0;
    std::vector<std::string> files;
    std::vector<std::pair<int, int>> points;
    bool inPoints = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!inPoints && arg == "--hold" && i + 1 < argc) {
            hold = argv[++i];
        } else if (!inPoints && arg == "--end-at" && i + 1 < argc) {
            endAt = std::sscanf(argv[++i], "%d,%d", &endX, &endY) == 2;
            if (!endAt) return Fail(std::string("not a point: ") + argv[i]);
        } else if (!inPoints && arg == "--") {
            inPoints = true;
        } else if (inPoints) {
            int x = 0, y = 0;
            if (std::sscanf(arg.c_str(), "%d,%d", &x, &y) != 2) return Fail("not a point: " + arg);
            points.emplace_back(x, y);
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty() || points.empty())
        return Fail("usage: xdnd_drag [--hold <file>] [--end-at <x,y>] <file>... -- <x,y>...");
    Display* d = XOpenDisplay(nullptr);
    if (!d) return Fail("no X display");
    const Window root = DefaultRootWindow(d);
    // The drag's own window: it owns the dragged data and gets the answers.
    const Window source = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
    Drag drag(d, source, UriList(files));
    XChangeProperty(d, source, drag.a.typeList, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&drag.a.uriList), 1);
    XSetSelectionOwner(d, drag.a.selection, source, CurrentTime);
    if (XGetSelectionOwner(d, drag.a.selection) != source) return Fail("the drag's data could not be owned");
    // The pointer is ours from here to the drop: no other window sees it move.
    XWarpPointer(d, None, root, 0, 0, 0, 0, points.front().first, points.front().second);
    if (XGrabPointer(d, root, False, ButtonReleaseMask | PointerMotionMask, GrabModeAsync, GrabModeAsync, None, None,
                     CurrentTime) != GrabSuccess)
        return Fail("the pointer could not be held");
    for (const auto& [x, y] : points) {
        if (!drag.MoveTo(x, y)) return Fail("no answer to the drag's position " + std::to_string(x) + "," + std::to_string(y));
    }
    if (!hold.empty()) {
        std::printf("holding\n");
        std::fflush(stdout);
        // Positions go on being answered while the drag waits.
        if (!drag.Pump([&] { return Exists(hold); })) return Fail("the hold file never came");
    }
    if (drag.target == None) return Fail("no window takes drags under the last point");
    if (!drag.accepted) {
        Send(d, drag.target, drag.a.leave, long(source), 0, 0, 0, 0);
        return Fail("the window under the last point refused the drag");
    }
    Send(d, drag.target, drag.a.drop, long(source), 0, CurrentTime, 0, 0);
    if (!drag.Pump([&] { return drag.finished; })) return Fail("the window never finished the drop");
    if (endAt) {
        XWarpPointer(d, None, root, 0, 0, 0, 0, endX, endY);
        XSync(d, False);
    }
    XUngrabPointer(d, CurrentTime);
    XDestroyWindow(d, source);
    XCloseDisplay(d);
    if (!drag.finishedAccepted) return Fail("the window finished the drop without taking it");
    if (drag.requests == 0) return Fail("the window never asked for the file names");
    std::printf("dropped\n");
    return 0;
}
