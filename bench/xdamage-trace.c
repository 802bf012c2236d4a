// Prints the monotonic time of each damage report of the top-level windows of a display, for
// timing another program's paints from outside: one line per report, "time x y w h".
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <stdio.h>
#include <time.h>
static int ignore(Display *d, XErrorEvent *e) { (void)d; (void)e; return 0; }
static void watch(Display *d, Window w)
{
    XDamageCreate(d, w, XDamageReportRawRectangles);
}
int main(int argc, char **argv)
{
    Display *d = XOpenDisplay(argc > 1 ? argv[1] : NULL);
    if (!d) return 1;
    int event, error;
    if (!XDamageQueryExtension(d, &event, &error)) return 2;
    XSetErrorHandler(ignore);
    Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    Window r, p, *children; unsigned n;
    if (XQueryTree(d, root, &r, &p, &children, &n)) {
        for (unsigned i = 0; i < n; ++i) watch(d, children[i]);
        XFree(children);
    }
    XSync(d, False);
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == MapNotify && e.xmap.event == root) {
            watch(d, e.xmap.window);
        } else if (e.type == event + XDamageNotify) {
            struct timespec t;
            clock_gettime(CLOCK_MONOTONIC, &t);
            XDamageNotifyEvent *m = (XDamageNotifyEvent *)&e;
            printf("%.6f %d %d %d %d\n", t.tv_sec + t.tv_nsec / 1e9, m->area.x, m->area.y, m->area.width, m->area.height);
            fflush(stdout);
        }
    }
}
