#!/usr/bin/env python3
"""tavrix-cli -r on one flat folder of FILES files (no subfolders: the walk side by side has one
folder to work on) against another build, in turns: the median CPU (user+sys) and its range.

Usage: bench/local_inflight_flat.py [--rounds 5] [--files 100000] [--dir /dev/shm]
                                    [--cli build/src/cli/tavrix-cli] --against CLI
"""
import argparse
import os
import runpy
import shutil
import statistics
import tempfile
import types

here = os.path.dirname(os.path.abspath(__file__))
li = types.SimpleNamespace(**runpy.run_path(os.path.join(here, "local_inflight.py")))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--files", type=int, default=100000)
    parser.add_argument("--dir", default="/dev/shm")
    parser.add_argument("--cli", default="build/src/cli/tavrix-cli")
    parser.add_argument("--against", required=True)
    args = parser.parse_args()
    clis = [os.path.abspath(args.cli), os.path.abspath(args.against)]
    cpus = {c: [] for c in clis}
    print("load average %s" % " ".join("%.1f" % x for x in os.getloadavg()))
    for r in range(args.rounds):
        for cli in clis if r % 2 == 0 else clis[::-1]:
            work = tempfile.mkdtemp(prefix="tavrix-flat-", dir=args.dir)
            try:
                tree = os.path.join(work, "tree")
                os.mkdir(tree)
                for f in range(args.files):
                    open(os.path.join(tree, "f%06d.txt" % f), "w").close()
                code, _, cpu = li.run([cli, "-r", "-q"], tree, os.path.join(work, "state"), None)
                assert code == 0, cli
                cpus[cli].append(cpu)
            finally:
                shutil.rmtree(work)
    for cli in clis:
        c = cpus[cli]
        print("%s: CPU %.3f s (%.3f-%.3f)" % (cli, statistics.median(c), min(c), max(c)))


if __name__ == "__main__":
    main()
