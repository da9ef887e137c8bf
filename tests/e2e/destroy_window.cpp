// Destroys a window of another client, as a faulty window manager might:
// destroy_window ID.  For hostile_desktop.sh.
#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    Display *d = argc == 2 ? XOpenDisplay(NULL) : NULL;
    if (!d) {
        fprintf(stderr, "usage: destroy_window ID, with a display\n");
        return 2;
    }
    XDestroyWindow(d, strtoul(argv[1], NULL, 0));
    XSync(d, False);
    XCloseDisplay(d);
    return 0;
}
