#!/usr/bin/env python3
"""The window's peak memory and its preview and run against the command line, at a million
entries: bench/WindowBench.cpp (offscreen) through choose, preview, Execute, Undo, a stopped run
and its undo, and a run closed mid-way, under /usr/bin/time (peak resident size of the whole
process); on a fresh copy of the same tree, tavrix-cli -n (the dry run, output to /dev/null),
tavrix-cli -r and tavrix-cli --undo (CPU: user + system, whole process). Builds in turns
(--against: the build before a change), rounds in alternating order.

Tree: --files files in the folder plus 200 folders of 250 ("Include Sub Folders" on), made
once under --dir (ext4 /tmp by default: a million inodes would crowd a shared /dev/shm).

Usage: bench/window_memory.py [--rounds N] [--files N] [--build DIR] [--against DIR] [--dir DIR]
Prints a table: peak resident MiB, the preview's wall and CPU against tavrix-cli -n's, the run's
CPU against tavrix-cli -r's, for each build (median of rounds; worst peak)."""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_ping import make_tree  # noqa: E402


def cpu_of_children():
    u = resource.getrusage(resource.RUSAGE_CHILDREN)
    return u.ru_utime + u.ru_stime


def timed(cmd, env, stdout=subprocess.DEVNULL):
    """Wall and CPU seconds of cmd (a child process, waited for)."""
    before = cpu_of_children()
    start = time.monotonic()
    out = subprocess.run(cmd, env=env, check=True, stdout=stdout, stderr=subprocess.DEVNULL,
                         text=True, timeout=3600).stdout
    return time.monotonic() - start, cpu_of_children() - before, out


def parse(out):
    values = {}
    for line in out.splitlines():
        key, _, value = line.rpartition(" ")
        try:
            values[key] = float(value)
        except ValueError:
            pass
    return values


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--files", type=int, default=950000)
    ap.add_argument("--build", default="build")
    ap.add_argument("--against", required=True, help="the build before the change")
    ap.add_argument("--dir", default="/tmp")
    args = ap.parse_args()
    builds = {"after": os.path.abspath(args.build), "before": os.path.abspath(args.against)}
    work = tempfile.mkdtemp(prefix="window_memory.", dir=args.dir)
    try:
        template = os.path.join(work, "template")
        make_tree(template, args.files, 200, 250)
        total = args.files + 200 * 250
        tree = os.path.join(work, "t")
        home = os.path.join(work, "home")
        rows = {b: {k: [] for k in ("peak", "preview s", "preview cpu", "run cpu", "cli -n s",
                                    "cli -n cpu", "cli -r cpu")} for b in builds}
        for r in range(args.rounds):
            for name in (["before", "after"] if r % 2 == 0 else ["after", "before"]):
                build = builds[name]
                env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=home,
                           XDG_STATE_HOME=os.path.join(home, "state"))
                cli = os.path.join(build, "src", "cli", "tavrix-cli")
                # The command line first: -n, then -r and --undo, on a fresh copy.
                for d in (tree, home):
                    shutil.rmtree(d, ignore_errors=True)
                subprocess.check_call(["cp", "-a", template, tree])
                os.makedirs(home)
                wall, cpu, _ = timed([cli, "-n", "-r", tree, "*.txt", "{$1}.ini"], env)
                rows[name]["cli -n s"].append(wall)
                rows[name]["cli -n cpu"].append(cpu)
                _, cpu, _ = timed([cli, "-r", tree, "*.txt", "{$1}.ini"], env)
                rows[name]["cli -r cpu"].append(cpu)
                timed([cli, "--undo"], env)
                # The window, on a fresh copy.
                for d in (tree, home):
                    shutil.rmtree(d, ignore_errors=True)
                subprocess.check_call(["cp", "-a", template, tree])
                os.makedirs(home)
                harness = os.path.join(build, "bench", "window_bench")
                peak = os.path.join(work, "peak")
                _, _, out = timed(["/usr/bin/time", "-o", peak, "-f", "%M", harness, tree,
                                   "*.txt", "{$1}.ini", "--subfolders"], env,
                                  stdout=subprocess.PIPE)
                with open(peak) as f:
                    peak_kib = float(f.read().split()[-1])
                if ("box: Finished! Found and Renamed %d files." % total) not in out:
                    sys.exit("the window did not rename everything:\n" + out)
                values = parse(out)
                rows[name]["preview s"].append(values["preview seconds"])
                rows[name]["preview cpu"].append(values["preview cpu seconds"])
                rows[name]["run cpu"].append(values["run cpu seconds"])
                rows[name]["peak"].append(peak_kib / 1024)
        print("%d entries (%d files plus 200 folders of 250), %d rounds in turns, %d processors, "
              "load average %.1f at the end" % (total, args.files, args.rounds, os.cpu_count(),
                                                os.getloadavg()[0]))
        print()
        print("| build | window peak resident, worst (median) | preview s (CPU s) | tavrix-cli -n s "
              "(CPU s) | preview / -n, wall (CPU) | window run CPU s | tavrix-cli -r CPU s | "
              "run / -r CPU |")
        print("|---|---|---|---|---|---|---|---|")
        m = statistics.median
        for name in ("before", "after"):
            x = rows[name]
            print("| %s | %.0f MiB (%.0f) | %.2f (%.2f) | %.2f (%.2f) | %.2fx (%.2fx) | %.2f | %.2f "
                  "| %.2fx |" % (
                      name, max(x["peak"]), m(x["peak"]), m(x["preview s"]), m(x["preview cpu"]),
                      m(x["cli -n s"]), m(x["cli -n cpu"]),
                      m([a / b for a, b in zip(x["preview s"], x["cli -n s"])]),
                      m([a / b for a, b in zip(x["preview cpu"], x["cli -n cpu"])]),
                      m(x["run cpu"]), m(x["cli -r cpu"]),
                      m([a / b for a, b in zip(x["run cpu"], x["cli -r cpu"])])))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
