#!/usr/bin/env python3
"""tavrix-cli -r on a local tree of many folders: the default (folders in flight from the
processors, at most 8) against TAVRIX_IN_FLIGHT=1 (one folder at a time), and both against the
bare loops (bench/floor.c: one thread, and -t THREADS taking folders from a queue), in turns.

Each round makes a fresh tree of FOLDERS folders x FILES files under DIR (a tmpfs by default:
/dev/shm) for each tool, then runs "*.txt" -> "{$1}.ini" -r -q with the journal on
(XDG_STATE_HOME on the same file system), the tools in an order that turns round every round.
Prints the median wall time and CPU (user+sys of the child) of each, and the median of the
per-round ratios to the one-thread bare loop with their range; exits 1 when a run did not rename
every file. --against CLI adds another build's default run (say, the build before a change).

Usage: bench/local_inflight.py [--rounds 5] [--folders 500] [--files 200] [--dir /dev/shm]
                               [--cli build/src/cli/tavrix-cli] [--against CLI] [--threads 8]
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


def run(cmd, root, state, setting):
    env = dict(os.environ, XDG_STATE_HOME=state)
    env.pop("TAVRIX_IN_FLIGHT", None)
    if setting is not None:
        env["TAVRIX_IN_FLIGHT"] = setting
    before = os.times()
    start = time.perf_counter()
    done = subprocess.run(cmd + [root] + (["*.txt", "{$1}.ini"] if "-r" in cmd else []), env=env,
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
    parser.add_argument("--against", help="another tavrix-cli, run with its default")
    parser.add_argument("--threads", type=int, default=8, help="threads of the bare loop")
    args = parser.parse_args()
    cli = os.path.abspath(args.cli)
    build = tempfile.mkdtemp(prefix="tavrix-floor-")
    floor = os.path.join(build, "floor")
    subprocess.check_call(["gcc", "-O2", "-pthread", "-o", floor,
                           os.path.join(os.path.dirname(os.path.abspath(__file__)), "floor.c")])
    base = "floor, one thread"
    kinds = [("default", [cli, "-r", "-q"], None), ("one at a time", [cli, "-r", "-q"], "1"),
             (base, [floor], None),
             ("floor, %d threads" % args.threads, [floor, "-t", str(args.threads)], None)]
    if args.against:
        kinds.append(("against, default", [os.path.abspath(args.against), "-r", "-q"], None))
    results = {name: ([], []) for name, _, _ in kinds}
    ratios = {name: ([], []) for name, _, _ in kinds}
    print("processors: %d (affinity), %d (machine); %d x %d files in %s" %
          (len(os.sched_getaffinity(0)), os.cpu_count(), args.folders, args.files, args.dir))
    for r in range(args.rounds):
        order = kinds if r % 2 == 0 else list(reversed(kinds))
        seen = {}
        for name, cmd, setting in order:
            work = tempfile.mkdtemp(prefix="tavrix-local-", dir=args.dir)
            try:
                tree = os.path.join(work, "tree")
                make_tree(tree, args.folders, args.files)
                code, wall, cpu = run(cmd, tree, os.path.join(work, "state"), setting)
                left = sum(1 for _, _, names in os.walk(tree) for n in names if n.endswith(".txt"))
                if code != 0 or left != 0:
                    print("%s: exit %d, %d files not renamed" % (name, code, left))
                    sys.exit(1)
                results[name][0].append(wall)
                results[name][1].append(cpu)
                seen[name] = (wall, cpu)
            finally:
                shutil.rmtree(work)
        for name, _, _ in kinds:
            ratios[name][0].append(seen[name][0] / seen[base][0])
            ratios[name][1].append(seen[name][1] / seen[base][1])
    shutil.rmtree(build)
    print("| tool | wall s | CPU s | wall / floor | CPU / floor |")
    print("|---|---|---|---|---|")
    for name, _, _ in kinds:
        walls, cpus = results[name]
        rw, rc = ratios[name]
        print("| %s | %.3f | %.3f | %.2fx (%.2f-%.2f) | %.2fx (%.2f-%.2f) |" %
              (name, statistics.median(walls), statistics.median(cpus), statistics.median(rw),
               min(rw), max(rw), statistics.median(rc), min(rc), max(rc)))


if __name__ == "__main__":
    main()
