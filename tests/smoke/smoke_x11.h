// A popup window of the real window system, shown on X11, for the smoke
// checks that read what the X server does with it.
#pragma once

#include "osWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>

// The window at (x, y) of the size given, shown, and its X window; 0 (with
// the reason told) when it could not be made on X11.
inline plat::os::WindowHandle ShowX11Popup(const char* title, int32_t x, int32_t y, int32_t width, int32_t height,
                                           Window& xwindow)
{
    namespace os = plat::os;
    os::WindowCreation c;
    c.title = title;
    c.style = os::kStylePopup;
    c.x = x;
    c.y = y;
    c.width = width;
    c.height = height;
    const os::WindowHandle window = os::CreateNativeWindow(c, os::DefaultWindowProcedure);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(os::SdlWindowOf(window)), &info) ||
        info.subsystem != SDL_SYSWM_X11 || !os::ShowNativeWindow(window, os::ShowCommand::Show)) {
        std::fprintf(stderr, "no X11 window could be made\n");
        return 0;
    }
    xwindow = info.info.x11.window;
    return window;
}
