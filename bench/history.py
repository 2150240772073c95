#!/usr/bin/env python3
"""tavrix-cli --runs and --undo among big older journals, and the peak memory of an undo, for
two builds in turns.

1. Each build gets a state folder of its own on tmpfs (/dev/shm). In it, real runs of --files
   files (renamed back and forth, '*.txt' -> '{$1}.ini' and back) until the journals hold
   --journal-mb megabytes, then a small run of --small files in another folder. Then, in turns
   (the builds' order alternating each round): `tavrix-cli --runs`, and `tavrix-cli --undo` of
   the small run (made again before each round, not timed). Prints the median wall time and CPU
   time (user + system) of each.
2. With --memory N: a tree of N empty files on tmpfs, renamed by each build, then undone, each
   under /usr/bin/time -f %M: the peak resident size of the undo, in bytes an entry, and that of
   the run; the undo must bring every file back.

Usage: bench/history.py [--rounds N] [--files N] [--journal-mb N] [--small N]
                        [--build DIR] [--against DIR] [--memory N]
Needs: two builds (DIR/src/cli/tavrix-cli), /usr/bin/time (Debian package time).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def make_files(root, files, suffix=".txt"):
    os.makedirs(root)
    for i in range(files):
        os.close(os.open(os.path.join(root, "file%07d%s" % (i, suffix)), os.O_CREAT | os.O_WRONLY,
                         0o644))


def run(cli, state, args, check=True):
    env = dict(os.environ, XDG_STATE_HOME=state, LC_ALL="C")
    p = subprocess.run([cli] + args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if check and p.returncode != 0:
        sys.exit("failed (%d): %s %s\n%s" % (p.returncode, cli, args, p.stderr.decode()[-2000:]))
    return p.returncode


def measured(cli, state, args):
    """Wall and CPU seconds of one run of cli."""
    env = dict(os.environ, XDG_STATE_HOME=state, LC_ALL="C")
    start = time.perf_counter()
    p = subprocess.Popen([cli] + args, env=env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: %s %s" % (cli, args))
    return wall, usage.ru_utime + usage.ru_stime


def journal_bytes(state):
    runs = os.path.join(state, "tavrix", "runs")
    return sum(os.path.getsize(os.path.join(runs, n)) for n in os.listdir(runs)
               if n.endswith(".journal"))


def prepare(cli, work, files, megabytes, small):
    """A state folder with megabytes of journals of real runs, and a small run's folder."""
    state = os.path.join(work, "state")
    big = os.path.join(work, "big")
    make_files(big, files)
    os.makedirs(state)
    forth = True
    while (not os.path.isdir(os.path.join(state, "tavrix"))
           or journal_bytes(state) < megabytes * 1_000_000):
        run(cli, state, ["-q", big, "*.txt", "{$1}.ini"] if forth
            else ["-q", big, "*.ini", "{$1}.txt"])
        forth = not forth
    shutil.rmtree(big)
    smalldir = os.path.join(work, "small")
    make_files(smalldir, small)
    return state, smalldir


def history(args):
    builds = {"this build": os.path.join(args.build, "src/cli/tavrix-cli"),
              "against": os.path.join(args.against, "src/cli/tavrix-cli")}
    work = tempfile.mkdtemp(prefix="tavrix-history-", dir="/dev/shm")
    try:
        places = {}
        for name, cli in builds.items():
            places[name] = prepare(cli, os.path.join(work, name.replace(" ", "-")), args.files,
                                   args.journal_mb, args.small)
            print("%s: %.1f MB of journals" % (name, journal_bytes(places[name][0]) / 1e6))
        results = {(n, what): [] for n in builds for what in ("--runs", "--undo")}
        names = list(builds)
        for r in range(args.rounds):
            order = names if r % 2 == 0 else names[::-1]
            for name in order:
                cli = builds[name]
                state, smalldir = places[name]
                results[(name, "--runs")].append(measured(cli, state, ["--runs"]))
            for name in order:
                cli = builds[name]
                state, smalldir = places[name]
                run(cli, state, ["-q", smalldir, "*.txt", "{$1}.ini"])
            for name in order:
                cli = builds[name]
                state, smalldir = places[name]
                results[(name, "--undo")].append(measured(cli, state, ["-q", "--undo"]))
        print("| build | command | wall (median) | CPU (median) | wall range |")
        print("|---|---|---|---|---|")
        for (name, what), values in results.items():
            walls = [w for w, _ in values]
            cpus = [c for _, c in values]
            print("| %s | %s | %.1f ms | %.1f ms | %.1f - %.1f ms |" % (
                name, what, 1000 * statistics.median(walls), 1000 * statistics.median(cpus),
                1000 * min(walls), 1000 * max(walls)))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def memory(args):
    builds = {"this build": os.path.join(args.build, "src/cli/tavrix-cli"),
              "against": os.path.join(args.against, "src/cli/tavrix-cli")}
    work = tempfile.mkdtemp(prefix="tavrix-undo-memory-", dir="/dev/shm")
    try:
        template = os.path.join(work, "template")
        make_files(template, args.memory)
        print("| build | entries | undo peak resident | bytes an entry | the run's peak |")
        print("|---|---|---|---|---|")
        for r in range(args.rounds):
            for name in (list(builds) if r % 2 == 0 else list(builds)[::-1]):
                cli = builds[name]
                tree = os.path.join(work, "tree")
                state = os.path.join(work, "state")
                subprocess.check_call(["cp", "-a", template, tree])
                os.makedirs(state)
                env = dict(os.environ, XDG_STATE_HOME=state, LC_ALL="C")

                def peak(command):
                    p = subprocess.run(["/usr/bin/time", "-f", "%M", cli, "-q"] + command,
                                       env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                       check=True)
                    return int(p.stderr.decode().strip().splitlines()[-1])

                ran = peak([tree, "*.txt", "{$1}.ini"])
                kib = peak(["--undo"])
                back = sum(1 for n in os.listdir(tree) if n.endswith(".txt"))
                if back != args.memory:
                    sys.exit("%s: the undo brought back %d of %d" % (name, back, args.memory))
                print("| %s | %s | %.1f MiB | %.0f | %.1f MiB |" % (
                    name, format(args.memory, ","), kib / 1024, kib * 1024 / args.memory,
                    ran / 1024))
                shutil.rmtree(tree)
                shutil.rmtree(state)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--files", type=int, default=100_000)
    parser.add_argument("--journal-mb", type=int, default=68)
    parser.add_argument("--small", type=int, default=1234)
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    parser.add_argument("--against", default="/work/baseline/build")
    parser.add_argument("--memory", type=int, default=0)
    args = parser.parse_args()
    print("processors: %d" % len(os.sched_getaffinity(0)))
    if args.memory:
        memory(args)
    else:
        history(args)


if __name__ == "__main__":
    main()
