#include "osWindowX11Frames.h"

#include "osWindowBackEnd.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <vector>

namespace plat::os::detail {

struct X11Frames::State {
    Display* display = nullptr;
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    int completion = 0;  // the event type of a finished shared-memory put
    XShmSegmentInfo segment{};
    XImage* image = nullptr;
    Image view;
    bool pending = false;  // a put the server may not have read yet
    bool shown = false;    // the image holds the frame last shown
    std::vector<XRectangle> parts;
};

std::unique_ptr<X11Frames> X11Frames::Open(SDL_Window* window)
{
    if constexpr (std::endian::native != std::endian::little) return nullptr;
    Display* sdlDisplay = X11DisplayOf(window);
    if (!sdlDisplay) return nullptr;
    auto s = std::make_unique<State>();
    s->display = OpenQuietDisplay(DisplayString(sdlDisplay));
    if (!s->display) return nullptr;
    s->window = X11WindowOf(window);
    XWindowAttributes a{};
    int major = 0, minor = 0;
    Bool pixmaps = False;
    const bool usable =
        XShmQueryVersion(s->display, &major, &minor, &pixmaps) && XGetWindowAttributes(s->display, s->window, &a) &&
        a.visual && (a.visual->c_class == TrueColor || a.visual->c_class == DirectColor) &&
        (a.depth == 24 || a.depth == 32) && a.visual->red_mask == 0xFF0000 && a.visual->green_mask == 0xFF00 &&
        a.visual->blue_mask == 0xFF && ImageByteOrder(s->display) == LSBFirst;
    if (!usable) {
        CloseQuietDisplay(s->display);
        return nullptr;
    }
    s->visual = a.visual;
    s->depth = a.depth;
    s->gc = XCreateGC(s->display, s->window, 0, nullptr);
    // Nothing is drawn over the window's other children, and no exposure
    // events come back for parts a put could not reach.
    XSetGraphicsExposures(s->display, s->gc, False);
    s->completion = XShmGetEventBase(s->display) + ShmCompletion;
    return std::unique_ptr<X11Frames>(new X11Frames(std::move(s)));
}

X11Frames::X11Frames(std::unique_ptr<State> state) : s_(std::move(state)) {}

X11Frames::~X11Frames()
{
    Drop();
    if (s_->gc) XFreeGC(s_->display, s_->gc);
    CloseQuietDisplay(s_->display);
}

// Until the server has read the last put, the image is its to read. The
// finished put's event is normally there already, and is the only one: a
// frame's puts end in one. A put that failed (the window went) sends none,
// and a round trip tells that it is over either way; its event, if it came,
// is taken then, so that none is left over for the next frame.
void X11Frames::Wait()
{
    if (!s_->pending) return;
    XEvent e;
    if (!XCheckTypedEvent(s_->display, s_->completion, &e)) {
        XSync(s_->display, False);
        while (XCheckTypedEvent(s_->display, s_->completion, &e)) {
        }
    }
    s_->pending = false;
}

void X11Frames::Drop()
{
    Wait();
    State& s = *s_;
    if (!s.image) return;
    XShmDetach(s.display, &s.segment);
    XSync(s.display, False);  // the server lets go before the memory does
    s.image->data = nullptr;  // not Xlib's to free
    XDestroyImage(s.image);
    s.image = nullptr;
    shmdt(s.segment.shmaddr);
    s.segment = {};
    s.view = {};
    s.shown = false;
}

X11Frames::Image* X11Frames::Ready(int32_t width, int32_t height, bool& fresh)
{
    State& s = *s_;
    fresh = false;
    if (s.image && s.view.width == width && s.view.height == height) {
        Wait();
        return &s.view;
    }
    Drop();
    if (width <= 0 || height <= 0) return nullptr;
    XImage* image = XShmCreateImage(s.display, s.visual, unsigned(s.depth), ZPixmap, nullptr, &s.segment, unsigned(width),
                                    unsigned(height));
    if (!image) return nullptr;
    if (image->bits_per_pixel != 32 || image->byte_order != LSBFirst) {
        XDestroyImage(image);
        return nullptr;
    }
    const size_t bytes = size_t(image->bytes_per_line) * size_t(height);
    s.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    void* memory = s.segment.shmid < 0 ? reinterpret_cast<void*>(-1) : shmat(s.segment.shmid, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        if (s.segment.shmid >= 0) shmctl(s.segment.shmid, IPC_RMID, nullptr);
        XDestroyImage(image);
        s.segment = {};
        return nullptr;
    }
    s.segment.shmaddr = image->data = static_cast<char*>(memory);
    s.segment.readOnly = False;
    const uint64_t errors = QuietDisplayErrors(s.display);
    const bool attached = XShmAttach(s.display, &s.segment) && (XSync(s.display, False), true) &&
                          QuietDisplayErrors(s.display) == errors;
    // Gone with the last of us to let go: no segment outlives the program,
    // however it ends.
    shmctl(s.segment.shmid, IPC_RMID, nullptr);
    if (!attached) {  // a server that cannot reach our memory
        image->data = nullptr;
        XDestroyImage(image);
        shmdt(memory);
        s.segment = {};
        return nullptr;
    }
    s.image = image;
    s.view = {reinterpret_cast<uint32_t*>(memory), image->bytes_per_line, width, height};
    fresh = true;
    return &s.view;
}

void X11Frames::Show(const OsRect* rects, int32_t count)
{
    State& s = *s_;
    if (!s.image) return;
    s.parts.clear();
    const OsRect all{0, 0, s.view.width, s.view.height};
    if (!rects) {
        rects = &all;
        count = 1;
    }
    for (int32_t i = 0; i < count; ++i) {
        const OsRect& r = rects[i];
        const int32_t left = std::max(r.left, 0), top = std::max(r.top, 0);
        const int32_t right = std::min(r.right, all.right), bottom = std::min(r.bottom, all.bottom);
        if (left < right && top < bottom)
            s.parts.push_back({short(left), short(top), static_cast<unsigned short>(right - left),
                               static_cast<unsigned short>(bottom - top)});
    }
    for (size_t i = 0; i < s.parts.size(); ++i) {
        const XRectangle& p = s.parts[i];
        // The last put's end is the one waited for: the server takes them in order.
        XShmPutImage(s.display, s.window, s.gc, s.image, p.x, p.y, p.x, p.y, p.width, p.height,
                     i + 1 == s.parts.size() ? True : False);
    }
    if (!s.parts.empty()) {
        s.pending = true;
        XFlush(s.display);
    }
    s.shown = true;
}

const X11Frames::Image* X11Frames::Shown() const { return s_->shown ? &s_->view : nullptr; }

}  // namespace plat::os::detail
