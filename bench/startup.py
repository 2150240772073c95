#!/usr/bin/env python3
"""Start-up: the CPU time (user + system, from the kernel's accounting of the child) of a
tavrix-cli run that renames the one file of a folder, journaled and with --no-journal, against
a program that only starts (`tavrix-cli --version`) and against a program that prints one
line (built with g++ from <cstdio> alone, so only libc is loaded: the least any program costs).
Runs alternate between the kinds, each renaming the file to and fro; the state folder holds 50
journals, as a user's does after a while (pruning included).

Usage: python3 bench/startup.py [--runs 300] [--cli build/src/cli/tavrix-cli] [--dir /tmp]
Needs: g++. Each run is pinned to CPU 0.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def cpu_ms(cmd, env):
    """Runs cmd, returns the child's user + system CPU time in milliseconds. posix_spawn (a
    vfork in glibc) keeps the time before the exec out of the figure, which a fork of this
    Python process would add."""
    devnull = os.open(os.devnull, os.O_WRONLY)
    try:
        pid = os.posix_spawnp(cmd[0], cmd, env, file_actions=[
            (os.POSIX_SPAWN_DUP2, devnull, 1), (os.POSIX_SPAWN_DUP2, devnull, 2)])
    finally:
        os.close(devnull)
    _, status, usage = os.wait4(pid, 0)
    if os.waitstatus_to_exitcode(status) not in (0, 1):
        sys.exit("failed: %s" % " ".join(cmd))
    return (usage.ru_utime + usage.ru_stime) * 1000


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--runs", type=int, default=300)
    ap.add_argument("--cli", default=os.path.join(HERE, "..", "build", "src", "cli", "tavrix-cli"))
    ap.add_argument("--dir", default=None)
    ap.add_argument("--against", help="a second tavrix-cli, measured in the same turns")
    args = ap.parse_args()
    cli = os.path.abspath(args.cli)
    os.sched_setaffinity(0, {0})  # the children inherit it
    work = tempfile.mkdtemp(prefix="tavrix-startup-", dir=args.dir)
    try:
        hello = os.path.join(work, "hello")
        src = os.path.join(work, "hello.cpp")
        with open(src, "w") as f:
            f.write('#include <cstdio>\nint main() { std::puts("x"); }\n')
        subprocess.check_call(["g++", "-O2", "-o", hello, src])
        folder = os.path.join(work, "one")
        os.makedirs(folder)
        open(os.path.join(folder, "a.txt"), "w").close()
        env = dict(os.environ, XDG_STATE_HOME=os.path.join(work, "state"))
        # 50 journals in the state folder, as after a while of use.
        for i in range(50):
            old, new = ("*.txt", "{$1}.ini") if i % 2 == 0 else ("*.ini", "{$1}.txt")
            subprocess.check_call([cli, "-q", folder, old, new], env=env, stdout=subprocess.DEVNULL)
        kinds = {
            "hello, libc only (the least)": lambda i: [hello],
            "tavrix-cli --version": lambda i: [cli, "--version"],
            "tavrix-cli, one file, --no-journal": None,
            "tavrix-cli, one file, journaled": None,
        }
        if args.against:
            kinds["--against, one file, journaled"] = None
        times = {k: [] for k in kinds}
        state = [".txt"]  # the file's present extension

        def rename(journal, program=cli):
            frm, to = state[0], ".ini" if state[0] == ".txt" else ".txt"
            state[0] = to
            return [program, "-q"] + ([] if journal else ["--no-journal"]) + [folder, "*" + frm, "{$1}" + to]

        for i in range(args.runs):
            for k in kinds:
                if k.startswith("--against"):
                    cmd = rename(True, os.path.abspath(args.against))
                elif k.endswith("--no-journal"):
                    cmd = rename(False)
                elif k.endswith("journaled"):
                    cmd = rename(True)
                else:
                    cmd = kinds[k](i)
                times[k].append(cpu_ms(cmd, env))
        print("| program | median CPU ms | mean CPU ms |")
        print("|---|---|---|")
        for k, t in times.items():
            print("| %s | %.2f | %.2f |" % (k, statistics.median(t), statistics.mean(t)))
        print()
        print("%d runs each, in turns, pinned to CPU 0; state folder with 50 journals" % args.runs)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
