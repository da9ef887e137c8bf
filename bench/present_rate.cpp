// How many pictures a second reach a window, as the X server sees them:
// each drawing request on the window is one damage report.
//   present_rate WINDOW SECONDS   (WINDOW as xwininfo gives it, 0x...)
// Prints the reports a second.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <time.h>

static double now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: present_rate WINDOW SECONDS\n");
        return 2;
    }
    Display *d = XOpenDisplay(NULL);
    int event, error;
    if (!d || !XDamageQueryExtension(d, &event, &error)) {
        fprintf(stderr, "present_rate: no display with the DAMAGE extension\n");
        return 1;
    }
    Window w = strtoul(argv[1], NULL, 0);
    double seconds = atof(argv[2]);
    XDamageCreate(d, w, XDamageReportRawRectangles);
    XSync(d, False);
    long reports = 0;
    double end = now() + seconds;
    while (now() < end) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            // One request may damage several rectangles: counted at its last.
            if (e.type == event + XDamageNotify && !reinterpret_cast<XDamageNotifyEvent &>(e).more)
                reports++;
        }
        pollfd p = {ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, 10);
    }
    printf("%.1f\n", reports / seconds);
    return 0;
}
