#!/usr/bin/env python3
"""Folders in flight against each other, in turns: tavrix-cli -r with TAVRIX_IN_FLIGHT at each
of SETTINGS, and the bare loop (bench/floor.c -t N) at each of THREADS, on FOLDERS x FILES trees
under DIR (the trees and runs of bench/local_inflight.py, journal on). Prints, for each, the
median wall time and CPU (user+sys) and the medians of the per-round ratios to the one-thread
bare loop, with their range.

Usage: bench/local_inflight_sweep.py [--settings 1,2,3,4,6,8] [--threads 1,2,3,4,6,8]
                                     [--rounds 3] [--dir /dev/shm] [--cli build/src/cli/tavrix-cli]
                                     [--against CLI] [--folders 500] [--files 200]
--against adds another build's default run (no TAVRIX_IN_FLIGHT), say the build before a change.
"""
import argparse
import os
import runpy
import shutil
import statistics
import subprocess
import sys
import tempfile
import types

here = os.path.dirname(os.path.abspath(__file__))
li = types.SimpleNamespace(**runpy.run_path(os.path.join(here, "local_inflight.py")))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--settings", default="1,2,3,4,6,8")
    parser.add_argument("--threads", default="1,2,3,4,6,8")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--dir", default="/dev/shm")
    parser.add_argument("--cli", default="build/src/cli/tavrix-cli")
    parser.add_argument("--against")
    parser.add_argument("--folders", type=int, default=500)
    parser.add_argument("--files", type=int, default=200)
    args = parser.parse_args()
    cli = os.path.abspath(args.cli)
    build = tempfile.mkdtemp(prefix="tavrix-floor-")
    floor = os.path.join(build, "floor")
    subprocess.check_call(["gcc", "-O2", "-pthread", "-o", floor, os.path.join(here, "floor.c")])
    base = "floor -t 1"
    kinds = [(base, [floor, "-t", "1"], None)]
    kinds += [("floor -t %s" % t, [floor, "-t", t], None)
              for t in args.threads.split(",") if t and t != "1"]
    kinds += [("TAVRIX_IN_FLIGHT=%s" % s, [cli, "-r", "-q"], s) for s in args.settings.split(",") if s]
    kinds.append(("default", [cli, "-r", "-q"], None))
    if args.against:
        kinds.append(("against, default", [os.path.abspath(args.against), "-r", "-q"], None))
    walls = {k[0]: [] for k in kinds}
    cpus = {k[0]: [] for k in kinds}
    ratios = {k[0]: ([], []) for k in kinds}
    print("processors: %d (affinity), %d (machine); %d x %d files in %s; load average %s" %
          (len(os.sched_getaffinity(0)), os.cpu_count(), args.folders, args.files, args.dir,
           " ".join("%.1f" % x for x in os.getloadavg())))
    for r in range(args.rounds):
        order = kinds if r % 2 == 0 else list(reversed(kinds))
        seen = {}
        for name, cmd, setting in order:
            work = tempfile.mkdtemp(prefix="tavrix-local-", dir=args.dir)
            try:
                tree = os.path.join(work, "tree")
                li.make_tree(tree, args.folders, args.files)
                code, wall, cpu = li.run(cmd, tree, os.path.join(work, "state"), setting)
                if code != 0:
                    print("%s: exit %d" % (name, code))
                    sys.exit(1)
                walls[name].append(wall)
                cpus[name].append(cpu)
                seen[name] = (wall, cpu)
            finally:
                shutil.rmtree(work)
        for name, _, _ in kinds:
            ratios[name][0].append(seen[name][0] / seen[base][0])
            ratios[name][1].append(seen[name][1] / seen[base][1])
    shutil.rmtree(build)
    print("load average after: %s" % " ".join("%.1f" % x for x in os.getloadavg()))
    print("| run | wall s | CPU s | wall / floor -t 1 | CPU / floor -t 1 |")
    print("|---|---|---|---|---|")
    for name, _, _ in kinds:
        rw, rc = ratios[name]
        print("| %s | %.3f | %.3f | %.2fx (%.2f-%.2f) | %.2fx (%.2f-%.2f) |" %
              (name, statistics.median(walls[name]), statistics.median(cpus[name]),
               statistics.median(rw), min(rw), max(rw), statistics.median(rc), min(rc), max(rc)))


if __name__ == "__main__":
    main()
