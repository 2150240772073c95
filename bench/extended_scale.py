#!/usr/bin/env python3
"""The extended mode with a counter against the plain run, at several sizes of one flat folder,
in CPU time (user + system of tavrix-cli), pinned to one CPU, in turns:

  plain:   tavrix-cli DIR '*.txt' '{$1}.ini'
  -x:      tavrix-cli -x DIR '*.txt' '{#:7}_{$1}.ini'   (the counter: natural order, numbering)

for each build given (the first is the one the others are compared with). Each run starts from
the same tree of empty files "file0000000.txt" ... on DIR's file system (default /dev/shm); the
tree is put back between runs by a plain run that is not measured ('*.ini' -> '{$1}.txt', or
'*_*.ini' -> '{$2}.txt'), which costs less than a fresh copy of a million files.

Prints, per size and run, the median CPU seconds (user + system), the user part and its
microseconds a file, and the ratio of the CPU seconds to the plain run of the same build (median of the rounds' ratios, lowest - highest).
Usage: bench/extended_scale.py [--rounds N] [--sizes 100000,1000000] [--journal] CLI [CLI...]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile


def cpu_of(cmd, env):
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    _, status, usage = os.wait4(p.pid, 0)
    err = p.stderr.read()
    p.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: %s\n%s" % (cmd, err.decode()[-2000:]))
    return usage.ru_utime, usage.ru_stime


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--sizes", default="100000,1000000")
    ap.add_argument("--dir", default="/dev/shm")
    ap.add_argument("--journal", action="store_true", help="keep the journal on (default off)")
    ap.add_argument("--cpu", default="0", help="the CPU to pin to (taskset -c)")
    ap.add_argument("clis", nargs="+")
    args = ap.parse_args()
    clis = [os.path.abspath(c) for c in args.clis]
    work = tempfile.mkdtemp(prefix="tavrix-xscale-", dir=args.dir)
    env = dict(os.environ, XDG_STATE_HOME=os.path.join(work, "state"))
    pin = ["taskset", "-c", args.cpu]
    nojournal = [] if args.journal else ["--no-journal"]
    runs = {
        "plain": (["*.txt", "{$1}.ini"], ["*.ini", "{$1}.txt"]),
        "-x counter": (["-x", "*.txt", "{#:7}_{$1}.ini"], ["*_*.ini", "{$2}.txt"]),
    }
    try:
        print("| files | build | run | median CPU s | of it user s | user us a file | "
              "CPU ratio to plain [range] |")
        print("|---|---|---|---|---|---|---|")
        for size in (int(s) for s in args.sizes.split(",")):
            tree = os.path.join(work, "t")
            os.makedirs(tree)
            for i in range(size):
                os.close(os.open(os.path.join(tree, "file%07d.txt" % i),
                                 os.O_CREAT | os.O_WRONLY, 0o644))
            jobs = [(c, r) for c in clis for r in runs]
            times = {j: [] for j in jobs}
            for rnd in range(args.rounds):
                k = rnd % len(jobs)
                for cli, run in jobs[k:] + jobs[:k]:
                    forward, back = runs[run]
                    opts = [a for a in forward if a == "-x"]
                    pats = [a for a in forward if a != "-x"]
                    times[(cli, run)].append(
                        cpu_of(pin + [cli] + opts + nojournal + [tree] + pats, env))
                    cpu_of([clis[0], "--no-journal", tree] + back, env)
                    left = sum(1 for n in os.listdir(tree) if n.endswith(".txt"))
                    if left != size:
                        sys.exit("%s %s: the tree did not come back (%d of %d)" % (
                            cli, run, left, size))
            for cli in clis:
                for run in runs:
                    t = [u + s for u, s in times[(cli, run)]]
                    user = statistics.median(u for u, _ in times[(cli, run)])
                    plain = [u + s for u, s in times[(cli, "plain")]]
                    ratios = [a / b for a, b in zip(t, plain)]
                    print("| %s | %s | %s | %.3f | %.2f | %.2f | %.2f [%.2f - %.2f] |" % (
                        format(size, ","), cli, run, statistics.median(t), user,
                        user / size * 1e6, statistics.median(ratios), min(ratios), max(ratios)))
            sys.stdout.flush()
            shutil.rmtree(tree)
        fs = subprocess.run(["stat", "-f", "-c", "%T", work], stdout=subprocess.PIPE,
                            text=True).stdout.strip()
        print()
        print("%d rounds in turns on %s, pinned to CPU %s, journal %s; load average %s" % (
            args.rounds, fs, args.cpu, "on" if args.journal else "off",
            " ".join(open("/proc/loadavg").read().split()[:3])))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
