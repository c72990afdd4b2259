// Gives keysyms keys of their own, as a keyboard layout that has those
// letters does: each goes on a keycode no key uses. xdotool then types them
// with the keymap left as it is (it otherwise binds a key for each letter
// and takes it back at once, which a program may read after the change).
// x_keymap <keysym name>...; exit 0 when every one has a key.
#include <X11/Xlib.h>

#include <cstdio>

int main(int argc, char** argv)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    int low = 0, high = 0, per = 0;
    XDisplayKeycodes(display, &low, &high);
    KeySym* map = XGetKeyboardMapping(display, KeyCode(low), high - low + 1, &per);
    int next = high, failed = 0;
    for (int i = 1; i < argc; ++i) {
        const KeySym sym = XStringToKeysym(argv[i]);
        if (sym == NoSymbol) {
            std::fprintf(stderr, "no keysym %s\n", argv[i]);
            ++failed;
            continue;
        }
        if (XKeysymToKeycode(display, sym) != 0) continue;  // a key has it already
        // The highest keycode whose key has no symbol at all.
        bool empty = false;
        while (next >= low && !empty) {
            empty = true;
            for (int k = 0; k < per; ++k) empty = empty && map[(next - low) * per + k] == NoSymbol;
            if (!empty) --next;
        }
        if (next < low) {
            std::fprintf(stderr, "no free key for %s\n", argv[i]);
            ++failed;
            continue;
        }
        KeySym both[2] = {sym, sym};
        XChangeKeyboardMapping(display, next, 2, both, 1);
        map[(next - low) * per] = sym;
        --next;
    }
    XFree(map);
    XSync(display, False);
    XCloseDisplay(display);
    return failed ? 1 : 0;
}
