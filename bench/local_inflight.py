#!/usr/bin/env python3
"""tavrix-cli -r on a local tree of many folders: the default (folders in flight from the
processors, at most 8) against TAVRIX_IN_FLIGHT=1 (one folder at a time), in turns.

Each round makes two fresh identical trees of FOLDERS folders x FILES files under DIR (a tmpfs
by default: /dev/shm), then runs "*.txt" -> "{$1}.ini" -r -q with the journal on (XDG_STATE_HOME
on the same tmpfs), the two settings in alternating order. Prints the median wall time and CPU
(user+sys of the child) of each, their ratio, and the range of the per-round ratios; exits 1
when a run did not rename every file.

Usage: bench/local_inflight.py [--rounds 5] [--folders 500] [--files 200] [--dir /dev/shm]
                               [--cli build/src/cli/tavrix-cli]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def make_tree(root, folders, files):
    os.mkdir(root)
    for d in range(folders):
        folder = os.path.join(root, "d%04d" % d)
        os.mkdir(folder)
        for f in range(files):
            open(os.path.join(folder, "f%04d.txt" % f), "w").close()


def run(cli, root, state, setting):
    env = dict(os.environ, XDG_STATE_HOME=state)
    env.pop("TAVRIX_IN_FLIGHT", None)
    if setting is not None:
        env["TAVRIX_IN_FLIGHT"] = setting
    before = os.times()
    start = time.perf_counter()
    done = subprocess.run([cli, "-r", "-q", root, "*.txt", "{$1}.ini"], env=env,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    after = os.times()
    cpu = (after.children_user - before.children_user) + (after.children_system -
                                                          before.children_system)
    return done.returncode, wall, cpu


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--folders", type=int, default=500)
    parser.add_argument("--files", type=int, default=200)
    parser.add_argument("--dir", default="/dev/shm")
    parser.add_argument("--cli", default="build/src/cli/tavrix-cli")
    args = parser.parse_args()
    cli = os.path.abspath(args.cli)
    kinds = [("default", None), ("one at a time", "1")]
    results = {name: ([], []) for name, _ in kinds}
    ratios_wall, ratios_cpu = [], []
    print("processors: %d (affinity), %d (machine); %d x %d files in %s" %
          (len(os.sched_getaffinity(0)), os.cpu_count(), args.folders, args.files, args.dir))
    for r in range(args.rounds):
        order = kinds if r % 2 == 0 else list(reversed(kinds))
        seen = {}
        for name, setting in order:
            work = tempfile.mkdtemp(prefix="tavrix-local-", dir=args.dir)
            try:
                tree = os.path.join(work, "tree")
                make_tree(tree, args.folders, args.files)
                code, wall, cpu = run(cli, tree, os.path.join(work, "state"), setting)
                left = sum(1 for _, _, names in os.walk(tree) for n in names if n.endswith(".txt"))
                if code != 0 or left != 0:
                    print("%s: exit %d, %d files not renamed" % (name, code, left))
                    sys.exit(1)
                results[name][0].append(wall)
                results[name][1].append(cpu)
                seen[name] = (wall, cpu)
            finally:
                shutil.rmtree(work)
        ratios_wall.append(seen["default"][0] / seen["one at a time"][0])
        ratios_cpu.append(seen["default"][1] / seen["one at a time"][1])
    for name, _ in kinds:
        walls, cpus = results[name]
        print("%-14s wall %.3f s  cpu %.3f s  (median of %d)" %
              (name, statistics.median(walls), statistics.median(cpus), len(walls)))
    print("default / one at a time: wall %.2fx (%.2f-%.2f), cpu %.2fx (%.2f-%.2f)" %
          (statistics.median(ratios_wall), min(ratios_wall), max(ratios_wall),
           statistics.median(ratios_cpu), min(ratios_cpu), max(ratios_cpu)))


if __name__ == "__main__":
    main()
