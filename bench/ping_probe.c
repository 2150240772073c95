/* Measures from outside how long a window's event loop does not answer: sends the window
 * manager's ping (_NET_WM_PING, which the toolkit answers from its event loop) to a window every
 * few milliseconds, one at a time, and records when each ping went out and when its answer came
 * back (CLOCK_MONOTONIC, nanoseconds).
 *
 * Usage: ping_probe WINDOW_ID INTERVAL_MS OUTPUT
 * Prints "ready" once the first answer came; on SIGTERM writes "SENT_NS ANSWERED_NS" lines to
 * OUTPUT (a ping still unanswered gets the time of the signal) and ends. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static volatile sig_atomic_t stopped = 0;

static void OnTerm(int Signal) {
    (void)Signal;
    stopped = 1;
}

static long long Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: ping_probe WINDOW_ID INTERVAL_MS OUTPUT\n");
        return 2;
    }
    const Window window = (Window)strtoul(argv[1], NULL, 0);
    const long long interval = atoll(argv[2]) * 1000000LL;
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "ping_probe: cannot open the display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    /* The answer goes to the root window, to those who listen to its structure (Qt) or to its
     * substructure (other toolkits). */
    XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);
    struct sigaction term;
    memset(&term, 0, sizeof term);
    term.sa_handler = OnTerm;
    sigaction(SIGTERM, &term, NULL);

    size_t count = 0, room = 1 << 16;
    long long* sent = malloc(room * sizeof *sent);
    long long* answered = malloc(room * sizeof *answered);
    if (sent == NULL || answered == NULL) return 1;
    long serial = 0;
    int waiting = 0, ready = 0;
    long long last = 0;
    while (!stopped) {
        const long long now = Now();
        if (!waiting && now - last >= interval) {
            XEvent e;
            memset(&e, 0, sizeof e);
            e.xclient.type = ClientMessage;
            e.xclient.window = window;
            e.xclient.message_type = protocols;
            e.xclient.format = 32;
            e.xclient.data.l[0] = (long)ping;
            e.xclient.data.l[1] = ++serial; /* stands for the time stamp; sent back unchanged */
            e.xclient.data.l[2] = (long)window;
            XSendEvent(display, window, False, NoEventMask, &e);
            XFlush(display);
            if (count == room) {
                room *= 2;
                sent = realloc(sent, room * sizeof *sent);
                answered = realloc(answered, room * sizeof *answered);
                if (sent == NULL || answered == NULL) return 1;
            }
            sent[count] = now;
            answered[count] = -1;
            waiting = 1;
            last = now;
        }
        while (XPending(display) > 0) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == ClientMessage && e.xclient.message_type == protocols &&
                (Atom)e.xclient.data.l[0] == ping && e.xclient.data.l[1] == serial && waiting) {
                answered[count++] = Now();
                waiting = 0;
                if (!ready) {
                    ready = 1;
                    printf("ready\n");
                    fflush(stdout);
                }
            }
        }
        struct pollfd p = {ConnectionNumber(display), POLLIN, 0};
        long long wait = waiting ? 1000000LL : interval - (Now() - last);
        if (wait < 0) wait = 0;
        poll(&p, 1, (int)(wait / 1000000LL) + (wait % 1000000LL != 0));
    }
    if (waiting) answered[count++] = Now();
    FILE* out = fopen(argv[3], "w");
    if (out == NULL) return 1;
    for (size_t i = 0; i < count; ++i) fprintf(out, "%lld %lld\n", sent[i], answered[i]);
    fclose(out);
    XCloseDisplay(display);
    return 0;
}
