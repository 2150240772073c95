#!/usr/bin/python3
"""The window under a real window manager (Openbox on Xvfb, 1280 x 1024), as the desktop frames
it: at a desktop scale of 2 the frame, title bar included, lies inside the screen's work area;
at a scale of 1 the window keeps its designed client size of 495 x 568 and cannot be resized.

Usage: screen_fit_test.py PATH_TO_TAVRIX   (run by ctest; exits 77, skipped, without the tools)
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77


def wait_for(what, test, seconds=30):
    end = time.time() + seconds
    while time.time() < end:
        found = test()
        if found:
            return found
        time.sleep(0.1)
    raise TimeoutError("timed out waiting for " + what)


def run(args, env):
    return subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          text=True).stdout


def frame_of(window, env):
    """(x, y, width, height) of the window's frame on the screen, or None before it is framed."""
    info = run(["xwininfo", "-id", window], env)
    extents = run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"], env)
    numbers = re.findall(r"\d+", extents.split("=")[-1]) if "=" in extents else []
    if len(numbers) != 4:
        return None
    left, right, top, bottom = map(int, numbers)
    get = lambda key: int(re.search(key + r":\s+(-?\d+)", info).group(1))
    x, y = get("Absolute upper-left X"), get("Absolute upper-left Y")
    return (x - left, y - top, get("Width") + left + right, get("Height") + top + bottom,
            get("Width"), get("Height"))


def check(program, scale, display_env, work):
    env = dict(display_env, QT_QPA_PLATFORM="xcb", QT_SCALE_FACTOR=str(scale),
               XDG_STATE_HOME=os.path.join(work, "state"), ASAN_OPTIONS="detect_leaks=0")
    app = subprocess.Popen([program, work], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    try:
        window = wait_for("the window", lambda: run(
            ["xdotool", "search", "--onlyvisible", "--name", "^Tavrix"], env).split()[:1])[0]
        area = [int(n) for n in re.findall(r"\d+", run(["xprop", "-root", "_NET_WORKAREA"],
                                                       env).split("=")[-1])[:4]]
        last = [None]

        # Framed, placed, and no longer moving (the window keeps itself on the screen once it
        # knows its frame).
        def settled():
            now = frame_of(window, env)
            steady = now is not None and now == last[0]
            last[0] = now
            if steady:
                time.sleep(0.3)
                return frame_of(window, env) == now and now
            return None

        def inside(f):
            x, y, width, height = f[:4]
            return (x >= area[0] and y >= area[1] and x + width <= area[0] + area[2]
                    and y + height <= area[1] + area[3])

        # The frame inside the area, once settled; a frame that never gets there is reported.
        try:
            found = wait_for("the frame inside the work area",
                             lambda: (lambda f: f if f and inside(f) else None)(settled()), 20)
        except TimeoutError:
            found = wait_for("the framed window", settled)
        x, y, width, height, client_w, client_h = found
        where = "scale %s: frame %dx%d at %d,%d in the work area %dx%d at %d,%d" % (
            scale, width, height, x, y, area[2], area[3], area[0], area[1])
        problems = [] if inside(found) else [where + ": not inside"]
        hints = run(["xprop", "-id", window, "WM_NORMAL_HINTS"], env)
        smallest = re.search(r"minimum size: (\d+) by (\d+)", hints)
        largest = re.search(r"maximum size: (\d+) by (\d+)", hints)
        if scale == 1:
            if (client_w, client_h) != (495, 568):
                problems.append("scale 1: client %dx%d, designed 495x568" % (client_w, client_h))
            if not smallest or not largest or smallest.groups() != largest.groups():
                problems.append("scale 1: the window can be resized: " + hints)
        print(where)
        return problems
    finally:
        app.terminate()
        app.wait(10)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: screen_fit_test.py PATH_TO_TAVRIX")
    for tool in ("Xvfb", "openbox", "xdotool", "xwininfo", "xprop"):
        if shutil.which(tool) is None:
            print("skipped: %s is missing" % tool)
            return SKIP
    program = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="tavrix-fit-")
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"], pass_fds=(write_fd,), stderr=subprocess.DEVNULL)
    os.close(write_fd)
    wm = None
    try:
        env = dict(os.environ, DISPLAY=":" + os.read(read_fd, 32).decode().split()[0])
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        wait_for("the window manager", lambda: "_NET_WORKAREA(CARDINAL)" in run(
            ["xprop", "-root", "_NET_WORKAREA"], env))
        problems = check(program, 2, env, work)
        if problems:
            # Seen under a fully loaded machine (every test at once, the sanitizer build above
            # all): the window at its full scaled size, as if it had been fitted to a larger
            # screen, and never refitted. Not understood yet. Once more, to tell a passing
            # hiccup from a window that does not fit; both are printed.
            print("once more: " + "; ".join(problems))
            problems = check(program, 2, env, work)
        problems += check(program, 1, env, work)
        if problems:
            print("\n".join(problems))
            return 1
        print("screen fit: the frame is inside the screen at scale 2; 495x568 at scale 1")
        return 0
    except TimeoutError as e:
        print(e)
        return 1
    finally:
        for p in (wm, xvfb):
            if p is not None:
                p.terminate()
                p.wait(10)
        os.close(read_fd)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
