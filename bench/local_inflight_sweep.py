#!/usr/bin/env python3
"""TAVRIX_IN_FLIGHT settings against each other, in turns, on 500 x 200 files in /dev/shm (the trees
and runs of bench/local_inflight.py). Usage: bench/local_inflight_sweep.py 1,2,3,4,6,8 ROUNDS
(ratios are to the setting 1, which must be listed)."""
import sys, os, tempfile, shutil, statistics
import runpy
import types
li = types.SimpleNamespace(**runpy.run_path(os.path.join(os.path.dirname(__file__), "local_inflight.py")))
cli = os.path.abspath("build/src/cli/tavrix-cli")
settings = sys.argv[1].split(",")
rounds = int(sys.argv[2])
res = {s: ([], []) for s in settings}
for r in range(rounds):
    order = settings if r % 2 == 0 else list(reversed(settings))
    for s in order:
        work = tempfile.mkdtemp(prefix="tavrix-local-", dir="/dev/shm")
        try:
            tree = os.path.join(work, "tree"); li.make_tree(tree, 500, 200)
            code, wall, cpu = li.run([cli, "-r", "-q"], tree, os.path.join(work, "state"), s)
            assert code == 0
            res[s][0].append(wall); res[s][1].append(cpu)
        finally:
            shutil.rmtree(work)
b = res["1"]
for s in settings:
    w, c = statistics.median(res[s][0]), statistics.median(res[s][1])
    print("IN_FLIGHT=%s wall %.3f cpu %.3f  wall %.2fx cpu %.2fx" % (s, w, c, w/statistics.median(b[0]), c/statistics.median(b[1])))
