#!/usr/bin/env python3
"""The window's pauses measured from outside: bench/WindowBench.cpp on a real X server (Xvfb),
pinged every 2 ms by bench/ping_probe.c (_NET_WM_PING, answered by the window's event loop),
through choose, preview, run, undo, Execute right after the undo with "Stop" ticked 100 ms in,
the undo of that stopped run, and a run closed 100 ms in. Two builds in turns (--against: the
build before a change), on fresh copies of one tree: --files files in the folder plus 200
folders of 250 ("Include Sub Folders" on).

Usage: bench/window_ping.py [--rounds N] [--files N] [--build DIR] [--against DIR] [--dir DIR]
Prints, for each step and build, the longest ping answer (worst round, median of rounds) and
the in-process meter's longest pause (worst round)."""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

STEPS = ["choose", "preview", "run", "undo", "stop", "unstop", "close"]


def make_tree(root, files, folders, per_folder):
    os.makedirs(root)
    for i in range(files):
        os.close(os.open(os.path.join(root, "f%07d.txt" % i), os.O_CREAT | os.O_WRONLY, 0o644))
    for f in range(folders):
        d = os.path.join(root, "d%03d" % f)
        os.makedirs(d)
        for i in range(per_folder):
            os.close(os.open(os.path.join(d, "sub%06d.txt" % i), os.O_CREAT | os.O_WRONLY, 0o644))


def run_once(build, tree, display, home):
    harness = os.path.join(build, "bench", "window_bench")
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", HOME=home,
               XDG_STATE_HOME=os.path.join(home, "state"),
               TAVRIX_PING_PROBE=os.path.join(build, "bench", "ping_probe"))
    out = subprocess.run([harness, tree, "*.txt", "{$1}.ini", "--subfolders"], env=env,
                         check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         text=True, timeout=1800).stdout
    values = {}
    for line in out.splitlines():
        key, _, value = line.rpartition(" ")
        try:
            values[key] = float(value)
        except ValueError:
            pass
    return out, values


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--files", type=int, default=250000)
    ap.add_argument("--build", default="build")
    ap.add_argument("--against", required=True, help="the build before the change")
    ap.add_argument("--dir", default="/dev/shm", help="where the trees go (tmpfs by default)")
    args = ap.parse_args()
    builds = {"after": os.path.abspath(args.build), "before": os.path.abspath(args.against)}
    work = tempfile.mkdtemp(prefix="window_ping.", dir=args.dir)
    display = ":%d" % (200 + os.getpid() % 500)
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)
    try:
        template = os.path.join(work, "template")
        make_tree(template, args.files, 200, 250)
        total = args.files + 200 * 250
        ping = {b: {k: [] for k in STEPS} for b in builds}
        pause = {b: {k: [] for k in STEPS} for b in builds}
        for r in range(args.rounds):
            for name in (["before", "after"] if r % 2 == 0 else ["after", "before"]):
                tree = os.path.join(work, "t")
                home = os.path.join(work, "home")
                subprocess.check_call(["cp", "-a", template, tree])
                os.makedirs(home)
                out, values = run_once(builds[name], tree, display, home)
                if ("box: Finished! Found and Renamed %d files." % total) not in out:
                    sys.exit("the window did not rename everything:\n" + out)
                for k in STEPS:
                    ping[name][k].append(values[k + " longest ping ms"])
                    pause[name][k].append(values[k + " longest pause ms"])
                shutil.rmtree(tree)
                shutil.rmtree(home)
        print("%d entries (%d files plus 200 folders of 250), %d rounds in turns, %d processors"
              % (total, args.files, args.rounds, os.cpu_count()))
        print()
        print("| step | before: longest ping, worst (median) | after: longest ping, worst "
              "(median) | in-process pause, worst: before / after |")
        print("|---|---|---|---|")
        for k in STEPS:
            print("| %s | %.1f ms (%.1f) | %.1f ms (%.1f) | %.1f / %.1f ms |" % (
                k, max(ping["before"][k]), statistics.median(ping["before"][k]),
                max(ping["after"][k]), statistics.median(ping["after"][k]),
                max(pause["before"][k]), max(pause["after"][k])))
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
