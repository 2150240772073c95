#!/usr/bin/env python3
"""CPU time (user + system, from the kernel's accounting of the child) of a few commands, run in
turns, each pinned to one processor; prints the median and the mean of each, and the load average.
Commands are parted by ';;' (arguments by spaces, no quoting). Output goes to /dev/null.

Usage: python3 bench/cpu_turns.py RUNS CPU -- 'CMD1 ARGS ;; CMD2 ARGS ;; ...'
Example: python3 bench/cpu_turns.py 200 1 -- 'build/src/cli/tavrix-cli -n one *.txt {$1}.ini ;;
         /work/base51/build/src/cli/tavrix-cli -n one *.txt {$1}.ini'
"""
import os
import statistics
import sys


def cpu_ms(cmd):
    """posix_spawn (a vfork in glibc) keeps the time before the exec out of the figure."""
    devnull = os.open(os.devnull, os.O_WRONLY)
    try:
        pid = os.posix_spawnp(cmd[0], cmd, os.environ, file_actions=[
            (os.POSIX_SPAWN_DUP2, devnull, 1), (os.POSIX_SPAWN_DUP2, devnull, 2)])
    finally:
        os.close(devnull)
    _, _, usage = os.wait4(pid, 0)
    return (usage.ru_utime + usage.ru_stime) * 1000


def main():
    if len(sys.argv) < 5 or sys.argv[3] != "--":
        sys.exit(__doc__)
    runs, cpu = int(sys.argv[1]), int(sys.argv[2])
    commands = [c.split() for c in " ".join(sys.argv[4:]).split(";;")]
    os.sched_setaffinity(0, {cpu})  # the children inherit it
    times = [[] for _ in commands]
    for _ in range(runs):
        for i, command in enumerate(commands):
            times[i].append(cpu_ms(command))
    for command, t in zip(commands, times):
        print("%.3f %.3f  %s" % (statistics.median(t), statistics.mean(t), " ".join(command)))
    with open("/proc/loadavg") as f:
        print("load average", f.read().strip())


if __name__ == "__main__":
    main()
