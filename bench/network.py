#!/usr/bin/env python3
"""Renames on a mount where every metadata operation is a round trip: tavrix-cli against bare
loops, on bench/latencyfs.c (a FUSE passthrough that waits MICROSECONDS in every look-up,
listing and rename; 1000 stands for a LAN, 5000 for a VPN).

For each delay, in turns, each on a fresh tree freshly mounted (no cache from the round before):
  nested  40 folders of 50 files, "*.txt" -> "{$1}.ini" with -r: tavrix-cli, and the bare loop
          that keeps 16 renames in flight, each in a different folder (bench/floor.c -t 16);
          also tavrix-cli -n (dry run) against the bare dry-run loop with 16 look-ups in flight
  flat    one folder of 1,000 files (400 at 5 ms): tavrix-cli against the one-thread loop
          (bench/floor.c -t 1), since renames in one folder wait for each other anyway
  sshfs-like  the flat folder on a mount that refuses RENAME_NOREPLACE (--refuse-flags, as
          sshfs does): tavrix-cli against mmv, which stats each target and then renames
Prints the median seconds of each and its ratio to its bare loop, with the range of the
per-round ratios; exits when a tool did not rename every file.

Usage: sudo bench/network.py [--rounds 5] [--delays 1000,5000] [--cli build/src/cli/tavrix-cli]
Needs: root (to mount), gcc, libfuse3-dev (Debian), the project built.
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
sys.path.insert(0, HERE)
from compare import count, make_tree  # noqa: E402


def build(work):
    fs = os.path.join(work, "latencyfs")
    loop = os.path.join(work, "floor")
    flags = subprocess.check_output(["pkg-config", "--cflags", "--libs", "fuse3"], text=True).split()
    subprocess.check_call(["gcc", "-O2", "-o", fs, os.path.join(HERE, "latencyfs.c")] + flags)
    subprocess.check_call(["gcc", "-O2", "-pthread", "-o", loop, os.path.join(HERE, "floor.c")])
    return fs, loop


def timed_on_mount(fs, delay, backing, mount, cmd, env=None, mount_args=()):
    """Mounts backing on mount, runs cmd (the mount appended, or put for "{}"), unmounts; the
    seconds it took."""
    os.makedirs(mount, exist_ok=True)
    subprocess.check_call([fs, backing, mount, str(delay), "-o", "max_threads=32"] + list(mount_args))
    try:
        start = time.perf_counter()
        subprocess.run(cmd + [mount] if "{}" not in cmd else [mount if a == "{}" else a for a in cmd],
                       check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       env=env)
        return time.perf_counter() - start
    finally:
        subprocess.check_call(["umount", mount])


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--delays", default="1000,5000")
    ap.add_argument("--cli", default=os.path.join(HERE, "..", "build", "src", "cli", "tavrix-cli"))
    args = ap.parse_args()
    if os.geteuid() != 0:
        sys.exit("network.py mounts FUSE file systems: run it as root")
    cli = os.path.abspath(args.cli)
    work = tempfile.mkdtemp(prefix="tavrix-network-")
    try:
        fs, loop = build(work)
        env = dict(os.environ, XDG_STATE_HOME=os.path.join(work, "state"))
        one_at_a_time = dict(env, TAVRIX_IN_FLIGHT="1")
        print("| delay | tree | tool | median s | ratio | range |")
        print("|---|---|---|---|---|---|")
        for delay in [int(d) for d in args.delays.split(",")]:
            flat_files = 1000 if delay <= 1000 else 400
            cases = [
                # (tree, tool, command, env, files, folders, dry, comparison)
                ("nested 40x50", "tavrix-cli -r", [cli, "-r", "-q", "{}", "*.txt", "{$1}.ini"], env, 2000, 40, False, "loop, 16 in flight"),
                ("nested 40x50", "loop, 16 in flight", [loop, "-t", "16"], None, 2000, 40, False, None),
                ("nested 40x50", "tavrix-cli -r -n", [cli, "-r", "-n", "{}", "*.txt", "{$1}.ini"], env, 2000, 40, True, "loop -n, 16 in flight"),
                ("nested 40x50", "loop -n, 16 in flight", [loop, "-n", "-t", "16"], None, 2000, 40, True, None),
                ("flat %d" % flat_files, "tavrix-cli", [cli, "-q", "{}", "*.txt", "{$1}.ini"], env, flat_files, 1, False, "loop, one thread"),
                ("flat %d" % flat_files, "loop, one thread", [loop, "-t", "1"], None, flat_files, 1, False, None),
            ]
            mmv = ["sh", "-c", 'cd "$0" && mmv "*.txt" "#1.ini"', "{}"]
            cases += [
                ("flat %d, flag refused" % flat_files, "tavrix-cli", [cli, "-q", "{}", "*.txt", "{$1}.ini"], env, flat_files, 1, False, "mmv"),
                ("flat %d, flag refused" % flat_files, "mmv", mmv, None, flat_files, 1, False, None),
            ]
            if delay <= 1000:
                cases.insert(1, ("nested 40x50", "tavrix-cli -r, one folder at a time",
                                 [cli, "-r", "-q", "{}", "*.txt", "{$1}.ini"], one_at_a_time, 2000, 40, False, "loop, 16 in flight"))
            times = {c[:2]: [] for c in cases}
            for _ in range(args.rounds):
                for tree, tool, cmd, tool_env, files, folders, dry, _cmp in cases:
                    backing = os.path.join(work, "tree")
                    shutil.rmtree(backing, ignore_errors=True)
                    make_tree(backing, files, folders)
                    refuse = ["--refuse-flags"] if "refused" in tree else []
                    seconds = timed_on_mount(fs, delay, backing, os.path.join(work, "mnt"), cmd, tool_env, refuse)
                    done = count(backing, ".ini")
                    if done != (0 if dry else files):
                        sys.exit("%s on %s renamed %d of %d files" % (tool, tree, done, files))
                    times[(tree, tool)].append(seconds)
            for tree, tool, _cmd, _env, _files, _folders, _dry, comparison in cases:
                t = times[(tree, tool)]
                if comparison is None:
                    print("| %d us | %s | %s | %.3f | | |" % (delay, tree, tool, statistics.median(t)))
                    continue
                base = times[(tree, comparison)]
                ratios = [a / b for a, b in zip(t, base)]
                print("| %d us | %s | %s | %.3f | %.2fx %s | %.2f-%.2f |" % (
                    delay, tree, tool, statistics.median(t),
                    statistics.median(t) / statistics.median(base), comparison,
                    min(ratios), max(ratios)))
            sys.stdout.flush()
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
