#!/usr/bin/env python3
"""How tavrix-cli compares with the tools people would use instead: mmv, perl rename, the npm
package renamer, and the floor (bench/floor.c: a bare readdir + renameat2 loop; with -n a bare
dry-run loop of one fstatat of the new name and one printed line per entry).

Each tool renames every "*.txt" file of a tree to "*.ini": a flat folder of --files files and
500 folders of --files / 500, as a real run (on a fresh copy of the tree each time) and as a dry
run (output to a file). The tools run in turns, pinned to CPU 0, each round starting with another
tool; every real run must have renamed every file, every dry run none, listing each one. Prints,
as Markdown, each tool's median time, its ratio to the floor with the range of the per-round
ratios (the noise), and its ratio to tavrix-cli; then the machine and the versions.

With --fresh-dry, each dry run gets a fresh copy of the tree of its own, as a real run does;
otherwise one copy serves a round's dry runs, after an untimed dry run of the floor (every tool
then finds the new names already looked up once).

Usage: bench/peers.py [--rounds N] [--files N] [--build DIR] [--dir DIR] [--only real|dry]
                      [--fresh-dry]
Needs: the project built (build/src/cli/tavrix-cli); gcc, mmv, rename, taskset (Debian packages);
node and npm: renamer 5.0.3 is installed once into ~/.cache/tavrix-bench.
"""
import argparse
import os
import platform
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from compare import count, make_tree

HERE = os.path.dirname(os.path.abspath(__file__))
RENAMER_VERSION = "5.0.3"
FLOOR = "floor"
TAVRIX = "tavrix-cli"


def timed(cmd, cwd, out):
    """Runs cmd (a list, or a string for the shell) in cwd with stdout to out; its wall time, or
    with TAVRIX_BENCH_CLOCK=cpu the processor time (user + system) it and its children took,
    which a machine busy with other work disturbs less."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    result = subprocess.run(cmd, cwd=cwd, stdout=out, stderr=subprocess.PIPE,
                            shell=isinstance(cmd, str))
    seconds = time.perf_counter() - start
    if os.environ.get("TAVRIX_BENCH_CLOCK") == "cpu":
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        seconds = (after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
    if result.returncode != 0:
        sys.exit("failed (%d): %s\n%s" % (result.returncode, cmd, result.stderr.decode()[-2000:]))
    return seconds


def renamer_program():
    cache = os.path.expanduser("~/.cache/tavrix-bench")
    program = os.path.join(cache, "node_modules", ".bin", "renamer")
    if not os.access(program, os.X_OK):
        os.makedirs(cache, exist_ok=True)
        subprocess.check_call(["npm", "install", "--prefix", cache, "--no-audit", "--no-fund",
                               "renamer@" + RENAMER_VERSION], stdout=subprocess.DEVNULL)
    return program


def tools(floor, cli, renamer, pin):
    """name -> (real command, dry command), each a function of the nesting."""
    p = " ".join(pin)

    def tavrix(dry):
        return lambda nested: pin + [cli] + (["-n"] if dry else []) + (["-r"] if nested else []) + \
            [".", "*.txt", "{$1}.ini"]

    def mmv(dry):
        n = " -n" if dry else ""
        return lambda nested: p + " mmv" + n + (" ';*.txt' '#1#2.ini'" if nested
                                                else " '*.txt' '#1.ini'")

    def perl(dry):
        n = " -n" if dry else ""
        return lambda nested: ("find . -name '*.txt' -print0 | " + p + " rename -0" + n +
                               " 's/\\.txt$/.ini/'")

    def npm(dry):
        d = " -d" if dry else ""
        return lambda nested: (p + " " + renamer + d + " --find '/\\.txt$/' --replace .ini " +
                               ("'**/*.txt'" if nested else "'*.txt'"))

    return {
        FLOOR: (lambda nested: pin + [floor, "."], lambda nested: pin + [floor, "-n", "."]),
        TAVRIX: (tavrix(False), tavrix(True)),
        "mmv": (mmv(False), mmv(True)),
        "perl rename": (perl(False), perl(True)),
        "renamer (npm)": (npm(False), npm(True)),
    }


def version_of(cmd):
    try:
        out = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                             shell=isinstance(cmd, str)).stdout.strip().splitlines()
        return out[0] if out else "?"
    except OSError:
        return "?"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--files", type=int, default=100_000)
    ap.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    ap.add_argument("--dir", help="where the trees are made (default: a temporary folder)")
    ap.add_argument("--only", choices=("real", "dry"))
    ap.add_argument("--fresh-dry", action="store_true",
                    help="each dry run on a fresh copy of the tree, no run before it: a first "
                         "preview of a folder, whose new names no one has looked up yet")
    ap.add_argument("--without-npm", action="store_true",
                    help="leave out the npm renamer (minutes a round on 100,000 files)")
    args = ap.parse_args()

    cli = os.path.abspath(os.path.join(args.build, "src", "cli", "tavrix-cli"))
    if not os.access(cli, os.X_OK):
        sys.exit("build tavrix-cli first: " + cli)
    for tool in ("mmv", "rename", "gcc", "taskset") + (() if args.without_npm else ("node", "npm")):
        if shutil.which(tool) is None:
            sys.exit("missing: %s (apt-get install mmv rename gcc util-linux nodejs npm)" % tool)

    work = tempfile.mkdtemp(prefix="tavrix-peers-", dir=args.dir)
    try:
        floor = os.path.join(work, "floor")
        subprocess.check_call(["gcc", "-O2", "-o", floor, os.path.join(HERE, "floor.c")])
        pin = ["taskset", "-c", "0"]
        # The journals of tavrix-cli's real runs stay beside the trees, on the same file system.
        os.environ["XDG_STATE_HOME"] = os.path.join(work, "state")
        table = tools(floor, cli, None if args.without_npm else renamer_program(), pin)
        if args.without_npm:
            table.pop("renamer (npm)")
        names = list(table)
        modes = [m for m in ("real", "dry") if args.only in (None, m)]
        trees = [("flat, 1 folder of %s" % format(args.files, ","), 1),
                 ("nested, 500 folders of %d" % (args.files // 500), 500)]
        fs = subprocess.run(["stat", "-f", "-c", "%T", work], stdout=subprocess.PIPE,
                            text=True).stdout.strip()
        print("%s files, %d rounds, trees on %s; median seconds; x floor: median of the rounds' "
              "ratios [lowest - highest]" % (format(args.files, ","), args.rounds, fs))
        print()
        print("| tree | run | tool | median s | x floor [range] | x tavrix-cli |")
        print("|---|---|---|---|---|---|")
        for label, folders in trees:
            template = os.path.join(work, "template")
            make_tree(template, args.files, folders)
            for mode in modes:
                times = {name: [] for name in names}
                for r in range(args.rounds):
                    order = names[r % len(names):] + names[:r % len(names)]
                    tree = os.path.join(work, "t")
                    if mode == "dry" and not args.fresh_dry:
                        # A dry run changes nothing: one copy serves the round.
                        subprocess.check_call(["cp", "-a", template, tree])
                        # Untimed, once: the folders read into the cache, so that the round's
                        # first tool does not pay for all of them.
                        subprocess.check_call([floor, "-n", tree], stdout=subprocess.DEVNULL)
                    for name in order:
                        if mode == "real" or args.fresh_dry:
                            if os.path.exists(tree):
                                shutil.rmtree(tree)
                            subprocess.check_call(["cp", "-a", template, tree])
                        subprocess.check_call(["sync"])
                        command = table[name][0 if mode == "real" else 1](folders > 1)
                        listing = os.path.join(work, "listing")
                        with open(listing, "wb") as out:
                            times[name].append(timed(command, tree, out))
                        if mode == "real":
                            done = count(tree, ".ini")
                            if done != args.files or count(tree, ".txt") != 0:
                                sys.exit("%s renamed %d of %d files" % (name, done, args.files))
                            shutil.rmtree(tree)
                        else:
                            with open(listing, "rb") as f:
                                listed = sum(1 for line in f if b".ini" in line)
                            if count(tree, ".txt") != args.files or listed != args.files:
                                sys.exit("%s's dry run listed %d of %d files" %
                                         (name, listed, args.files))
                    if mode == "dry":
                        shutil.rmtree(tree)
                floor_median = statistics.median(times[FLOOR])
                tavrix_median = statistics.median(times[TAVRIX])
                for name in names:
                    ratios = [a / b for a, b in zip(times[name], times[FLOOR])]
                    m = statistics.median(times[name])
                    print("| %s | %s | %s | %.3f | %.2f [%.2f - %.2f] | %.2f |" % (
                        label, mode, name + (" -n" if mode == "dry" and name == FLOOR else ""),
                        m, statistics.median(ratios), min(ratios), max(ratios),
                        m / tavrix_median))
                sys.stdout.flush()
            shutil.rmtree(template)
        print()
        cpu = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo")
                    if line.startswith("model name")), platform.processor())
        print("Machine: %s, %d CPUs, Linux %s; trees on %s." % (cpu, os.cpu_count(),
                                                              platform.release(), fs))
        print("Versions: %s; %s; %s; renamer %s (node %s)." % (
            version_of([cli, "--version"]), version_of("dpkg-query -W -f '${Package} ${Version}' mmv"),
            version_of("dpkg-query -W -f '${Package} ${Version}' rename"), RENAMER_VERSION,
            version_of(["node", "--version"])))
        print("Command: bench/peers.py --rounds %d --files %d%s%s" % (
            args.rounds, args.files, " --only " + args.only if args.only else "",
            " --fresh-dry" if args.fresh_dry else ""))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
