// A small X client for the tests: a window with the given title that writes
// every key event it receives to a file, one line each, at once:
//   press Control_L 0x0
//   release c 0x5
// Usage: keylog TITLE FILE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: keylog TITLE FILE\n");
        return 2;
    }
    ::Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "w");
    if (out == nullptr) {
        return 1;
    }
    ::Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 50, 50, 200, 100, 0, 0, 0xFFFFFF);
    XStoreName(d, w, argv[1]);
    unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    XSelectInput(d, w, KeyPressMask | KeyReleaseMask);
    XMapWindow(d, w);
    XFlush(d);
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == KeyPress || e.type == KeyRelease) {
            KeySym sym = XLookupKeysym(&e.xkey, 0);
            const char* name = XKeysymToString(sym);
            std::fprintf(out, "%s %s 0x%x\n", e.type == KeyPress ? "press" : "release", name ? name : "?",
                         e.xkey.state);
            std::fflush(out);
        }
    }
}
