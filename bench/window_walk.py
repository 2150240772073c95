#!/usr/bin/env python3
"""The real window walked as a user walks it, measured from outside: the `tavrix` binary on a
real X server (Xvfb), driven with xdotool, pinged every 2 ms by bench/ping_probe.c
(_NET_WM_PING, answered by the window's event loop), its peak memory (VmHWM) read at the end.

The walk, on a fresh copy of one tree (--files files plus --folders folders of --per-folder
files, "Include Sub Folders" on; with --folders 0 a flat folder, the box left off):
  choose    Ctrl+L, the folder's path typed into the box, Enter; until the window is idle
  preview   both patterns typed, "Include Sub Folders" ticked; until the window is idle
  run       Alt+E ("&Execute"); until the finished box is there, then Enter on it
  undo      the Result page, Alt+U ("&Undo"), Alt+Y on the question; until its finished box,
            then Enter on it
  again     Alt+E at once on the File page (Execute right after the undo); until its box,
            then Enter on it
A step ends when its box has come (or, without a box, when the window's process has used
less than 5 % of a processor for --quiet seconds); the longest answer to a ping sent during a
step is that step's pause. Several builds in turns (--against: the build before a change).

Usage: bench/window_walk.py [--files N] [--folders N] [--per-folder N] [--rounds N]
                            [--build DIR] [--against DIR] [--dir DIR] [--shots DIR]
                            [--log FILE]
DIR: build folders holding src/ui/tavrix and bench/ping_probe. Prints, per step and build, the
longest ping answer (worst round and the range of rounds), the peak memory, the load average."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_ping import make_tree  # noqa: E402

STEPS = ["choose", "preview", "run", "undo", "again"]
TICKS = os.sysconf("SC_CLK_TCK")


class Walk:
    def __init__(self, build, display, home, work, shots, log):
        self.display = display
        self.shots = shots
        self.env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", HOME=home,
                        XDG_STATE_HOME=os.path.join(home, "state"),
                        XDG_CONFIG_HOME=os.path.join(home, "config"),
                        XDG_DATA_HOME=os.path.join(home, "data"),
                        XDG_CACHE_HOME=os.path.join(home, "cache"),
                        LANG="C.UTF-8", LANGUAGE="", LC_ALL="C.UTF-8")
        self.env.pop("QT_ACCESSIBILITY", None)
        self.log = open(log, "ab") if log else subprocess.DEVNULL
        self.window = subprocess.Popen([os.path.join(build, "src", "ui", "tavrix")], cwd=work,
                                       env=self.env, stdout=subprocess.DEVNULL,
                                       stderr=self.log)
        self.pid = self.window.pid
        self.main = self.wait_windows(1)[0]
        self.pings = os.path.join(home, "pings")
        self.probe = subprocess.Popen(
            [os.path.join(build, "bench", "ping_probe"), str(self.main), "2", self.pings],
            env=self.env, stdout=subprocess.PIPE, text=True)
        if self.probe.stdout.readline().strip() != "ready":
            sys.exit("the ping probe got no answer")
        self.spans = []
        self.shot = 0

    def xdotool(self, *args):
        return subprocess.run(["xdotool"] + list(args), env=self.env, check=True,
                              stdout=subprocess.PIPE, text=True).stdout

    def windows(self):
        """The window's visible top-level windows, the main one first."""
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.pid)],
                             env=self.env, stdout=subprocess.PIPE, text=True).stdout
        return [int(w) for w in out.split()]

    def wait_windows(self, count, timeout=1800):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if self.window.poll() is not None:
                sys.exit("the window ended")
            found = self.windows()
            if len(found) >= count:
                return found
            time.sleep(0.01)
        sys.exit("no window came")

    def cpu(self):
        with open("/proc/%d/stat" % self.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICKS

    def wait_idle(self, quiet, timeout=1800):
        """Until the process used under 5 % of a processor for quiet seconds."""
        end = time.monotonic() + timeout
        last, since = self.cpu(), time.monotonic()
        while time.monotonic() < end:
            time.sleep(0.05)
            now = self.cpu()
            if now - last > 0.05 * (time.monotonic() - since) + 0.011:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return
        sys.exit("the window never came to rest")

    def keys(self, window, *keys):
        self.xdotool("windowfocus", "--sync", str(window))
        self.xdotool("key", "--clearmodifiers", "--delay", "30", *keys)

    def type(self, window, text):
        self.xdotool("windowfocus", "--sync", str(window))
        self.xdotool("type", "--delay", "20", text)

    def screenshot(self, name):
        if not self.shots:
            return
        self.shot += 1
        path = os.path.join(self.shots, "%02d-%s.png" % (self.shot, name))
        subprocess.run(["import", "-display", self.display, "-window", "root", path],
                       env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def box_step(self, name, start_keys, quiet, answer=None):
        """Keys on the main window; waits for a box (answered with answer keys first, when the
        first box is a question), then Enter on the finished box; until the window is idle."""
        start = time.monotonic_ns()
        self.keys(self.main, *start_keys)
        if answer:
            question = [w for w in self.wait_windows(2) if w != self.main][0]
            self.screenshot(name + "-question")
            self.keys(question, *answer)
            self.wait_gone(question)
        box = [w for w in self.wait_windows(2) if w != self.main][0]
        self.screenshot(name + "-box")
        self.keys(box, "Return")
        self.wait_gone(box)
        self.wait_idle(quiet)
        self.mark(name, start)
        self.screenshot(name)

    def mark(self, name, start):
        """The step name went from start to now (and the log says so)."""
        self.spans.append((name, start, time.monotonic_ns()))
        if self.log != subprocess.DEVNULL:
            self.log.write(b"step %s %d %d\n" % (name.encode(), start, self.spans[-1][2]))
            self.log.flush()

    def wait_gone(self, window, timeout=60):
        end = time.monotonic() + timeout
        while window in self.windows():
            if time.monotonic() > end:
                sys.exit("a box stayed")
            time.sleep(0.01)

    def walk(self, tree, quiet, subfolders):
        self.wait_idle(quiet)
        # choose: Ctrl+L, the path, Enter
        start = time.monotonic_ns()
        self.keys(self.main, "ctrl+l")
        box = [w for w in self.wait_windows(2) if w != self.main][0]
        self.keys(box, "ctrl+a", "BackSpace")
        self.type(box, tree)
        self.keys(box, "Return")
        self.wait_gone(box)
        self.wait_idle(quiet)
        self.mark("choose", start)
        self.screenshot("choose")
        # preview: the focus is in the old pattern; Tab goes on to the new one; the box
        # "Include Sub Folders" is ticked with the mouse-free way: Shift+Tab back to it
        start = time.monotonic_ns()
        self.type(self.main, "*.txt")
        self.keys(self.main, "Tab")
        self.type(self.main, "{$1}.ini")
        if subfolders:
            self.keys(self.main, *SUBFOLDERS_KEYS)
        self.wait_idle(quiet)
        self.mark("preview", start)
        self.screenshot("preview")
        self.box_step("run", ["alt+e"], quiet)
        self.box_step("undo", ["ctrl+Tab", "alt+u"], quiet, answer=["alt+y"])
        self.box_step("again", ["ctrl+shift+Tab", "alt+e"], quiet)

    def peak_kib(self):
        with open("/proc/%d/status" % self.pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return 0

    def finish(self):
        peak = self.peak_kib()
        self.probe.terminate()
        self.probe.wait(10)
        self.window.terminate()
        try:
            self.window.wait(30)
        except subprocess.TimeoutExpired:
            self.window.kill()
            self.window.wait()
        longest = {name: 0 for name, _, _ in self.spans}
        with open(self.pings) as f:
            for line in f:
                sent, answered = (int(v) for v in line.split())
                for name, start, end in self.spans:
                    if start <= sent <= end:
                        longest[name] = max(longest[name], answered - sent)
        return {k: v / 1e6 for k, v in longest.items()}, peak


# Back from the new pattern to "Include Sub Folders" and a space on it (the tab order of the
# page: the file list, the box, the old pattern, the new pattern).
SUBFOLDERS_KEYS = ["shift+Tab", "shift+Tab", "space"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--files", type=int, default=250000)
    ap.add_argument("--folders", type=int, default=200)
    ap.add_argument("--per-folder", type=int, default=250)
    ap.add_argument("--build", default="build")
    ap.add_argument("--against", action="append", default=[],
                    help="another build, walked in turns (may be given more than once)")
    ap.add_argument("--dir", default="/tmp", help="where the trees go")
    ap.add_argument("--quiet", type=float, default=0.5,
                    help="seconds of rest that end a step without a box")
    ap.add_argument("--shots", help="a folder for a screenshot after each step")
    ap.add_argument("--log", help="a file that gets what the windows write on stderr")
    args = ap.parse_args()
    builds = [os.path.abspath(args.build)] + [os.path.abspath(b) for b in args.against]
    total = args.files + args.folders * args.per_folder
    work = tempfile.mkdtemp(prefix="window_walk.", dir=args.dir)
    display = ":%d" % (700 + os.getpid() % 250)
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)
    results = {b: {"ping": {k: [] for k in STEPS}, "peak": []} for b in builds}
    loads = [os.getloadavg()[0]]
    try:
        template = os.path.join(work, "template")
        make_tree(template, args.files, args.folders, args.per_folder)
        for r in range(args.rounds):
            order = builds if r % 2 == 0 else list(reversed(builds))
            for build in order:
                tree = os.path.join(work, "tree")
                home = os.path.join(work, "home")
                subprocess.check_call(["cp", "-a", template, tree])
                os.makedirs(home)
                if args.shots:
                    os.makedirs(args.shots, exist_ok=True)
                walk = Walk(build, display, home, work, args.shots, args.log)
                try:
                    walk.walk(tree, args.quiet, args.folders > 0)
                finally:
                    longest, peak = walk.finish()
                left = sum(len(fs) for _, _, fs in os.walk(tree))
                renamed = sum(1 for _, _, fs in os.walk(tree) for f in fs if f.endswith(".ini"))
                if renamed != total or left != total:
                    sys.exit("%s: the walk did not end with every file renamed again (%d of %d)"
                             % (build, renamed, total))
                for k in STEPS:
                    results[build]["ping"][k].append(longest[k])
                results[build]["peak"].append(peak / 1024)
                print("round %d %s: %s, peak %.0f MiB, load %.1f" % (
                    r + 1, build, ", ".join("%s %.1f ms" % (k, longest[k]) for k in STEPS),
                    peak / 1024, os.getloadavg()[0]), flush=True)
                loads.append(os.getloadavg()[0])
                shutil.rmtree(tree)
                shutil.rmtree(home)
        print()
        print("%d entries (%d files plus %d folders of %d), %d rounds in turns, %d processors, "
              "load average %.1f-%.1f" % (total, args.files, args.folders, args.per_folder,
                                          args.rounds, os.cpu_count(), min(loads), max(loads)))
        print()
        print("| step | " + " | ".join("%s: longest ping, worst (range)" % b for b in builds) +
              " |")
        print("|---|" + "---|" * len(builds))
        for k in STEPS + ["peak"]:
            cells = []
            for b in builds:
                v = results[b]["peak"] if k == "peak" else results[b]["ping"][k]
                unit = "MiB" if k == "peak" else "ms"
                cells.append("%.1f %s (%.1f-%.1f)" % (max(v), unit, min(v), max(v)))
            print("| %s | %s |" % ("peak memory (VmHWM)" if k == "peak" else k,
                                   " | ".join(cells)))
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
