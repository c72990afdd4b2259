// A window's frames put on the X server from shared memory, over a
// connection of our own. SDL's update of a window's surface waits for the
// server after every frame (a round trip a frame: most of what showing a
// small change costs); here nothing waits until the image is about to be
// written again, and by then the server has long read it.
#pragma once

#include "osWindow.h"

#include <cstdint>
#include <memory>

struct SDL_Window;

namespace plat::os::detail {

class X11Frames {
public:
    // nullptr where it cannot be used: not an X11 window, no shared memory
    // with the server (a remote display), or a visual whose pixels are not
    // 32-bit words of 8-bit red, green and blue in the host's byte order. SDL's surface is used instead.
    static std::unique_ptr<X11Frames> Open(SDL_Window* window);
    ~X11Frames();
    X11Frames(const X11Frames&) = delete;
    X11Frames& operator=(const X11Frames&) = delete;

    // Pixels as ARGB words (alpha ignored), rows pitch bytes apart.
    struct Image {
        uint32_t* pixels = nullptr;
        int32_t pitch = 0, width = 0, height = 0;
    };
    // The image to write the next frame into, width x height, once the
    // server has read the last frame out of it. fresh: made anew, it holds
    // no frame (the size changed). nullptr when it cannot be made.
    Image* Ready(int32_t width, int32_t height, bool& fresh);
    // Asks the server to show the rectangles (inside the image) of what the
    // image holds, all of it for nullptr. Nothing waits for the server.
    void Show(const OsRect* rects, int32_t count);
    // The image as last shown; nullptr before the first frame.
    const Image* Shown() const;

private:
    struct State;
    explicit X11Frames(std::unique_ptr<State> state);
    void Wait();
    void Drop();
    std::unique_ptr<State> s_;
};

}  // namespace plat::os::detail
