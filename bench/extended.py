#!/usr/bin/env python3
"""What the extended mode costs, against the default mode, with tavrix-cli in turns, pinned to
CPU 0, each run on a fresh copy of the tree:

1. 100,000 empty files "file000000.txt" ..., flat and in 500 folders of 200: the default mode's
   '*.txt' -> '{$1}.ini' against the extended mode's '*.txt' -> '{#:6}_{$1:upper}.ini' (a
   counter, which also orders every folder in natural order, and a case modifier).
   Then planning: a shift of every name by one (each new name another entry's present name: one
   chain per folder) against the same numbering into free names.
2. 1,000 JPEGs of 256 KiB with EXIF capture dates (bench/MakePhotos.cpp): listing and renaming
   them without dates ('*.jpg' -> '{$1}.jpeg') against numbering them in capture-date order with
   the date in the name (-x --sort date '*.jpg' -> '{date:%Y-%m-%d}_{#:4}.jpg').

Prints the median seconds of each, and the median of the rounds' ratios with their range.
Usage: bench/extended.py [--rounds N] [--files N] [--photos N] [--build DIR] [--dir DIR]
Needs: the project built with benchmarks (build/src/cli/tavrix-cli, build/bench/make_photos).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

from compare import count, make_tree
from peers import timed

HERE = os.path.dirname(os.path.abspath(__file__))


def compare(label, template, commands, rounds, work, check):
    """Runs each command (a function of the tree's path) on fresh copies in turns; prints
    medians and the ratio of each to the first."""
    names = list(commands)
    times = {n: [] for n in names}
    for r in range(rounds):
        for name in names[r % len(names):] + names[:r % len(names)]:
            tree = os.path.join(work, "t")
            subprocess.check_call(["cp", "-a", template, tree])
            subprocess.check_call(["sync"])
            with open(os.devnull, "wb") as out:
                times[name].append(timed(commands[name](tree), work, out))
            check(name, tree)
            shutil.rmtree(tree)
    base = names[0]
    for name in names:
        ratios = [a / b for a, b in zip(times[name], times[base])]
        print("| %s | %s | %.3f | %.2f [%.2f - %.2f] |" % (
            label, name, statistics.median(times[name]), statistics.median(ratios), min(ratios),
            max(ratios)))
    sys.stdout.flush()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--files", type=int, default=100_000)
    ap.add_argument("--photos", type=int, default=1000)
    ap.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    ap.add_argument("--dir", help="where the trees are made (default: a temporary folder)")
    args = ap.parse_args()
    cli = os.path.abspath(os.path.join(args.build, "src", "cli", "tavrix-cli"))
    photos = os.path.abspath(os.path.join(args.build, "bench", "make_photos"))
    for program in (cli, photos):
        if not os.access(program, os.X_OK):
            sys.exit("build it first: " + program)
    pin = ["taskset", "-c", "0"]
    work = tempfile.mkdtemp(prefix="tavrix-extended-", dir=args.dir)
    os.environ["XDG_STATE_HOME"] = os.path.join(work, "state")
    try:
        print("%d rounds, tools in turns on fresh copies; median seconds; ratio to the first row "
              "of its tree: median of the rounds [lowest - highest]" % args.rounds)
        print()
        print("| tree | run | median s | ratio |")
        print("|---|---|---|---|")
        for label, folders in (("%s files, flat" % format(args.files, ","), 1),
                               ("%s files, 500 folders" % format(args.files, ","), 500)):
            template = os.path.join(work, "template")
            make_tree(template, args.files, folders)
            nested = ["-r"] if folders > 1 else []

            def renamed_all(name, tree):
                n = count(tree, ".ini")
                if n != args.files:
                    sys.exit("%s renamed %d of %d" % (name, n, args.files))

            cases = {
                "default: '*.txt' '{$1}.ini'":
                    lambda t: pin + [cli] + nested + [t, "*.txt", "{$1}.ini"],
                "-x: '*.txt' '{#:6}_{$1:upper}.ini'":
                    lambda t: pin + [cli, "-x"] + nested + [t, "*.txt", "{#:6}_{$1:upper}.ini"],
            }
            compare(label, template, cases, args.rounds, work, renamed_all)

            # Planning: every new name is another entry's present name (one chain per folder,
            # file000000 -> file000001 -> ...), against the same numbering into free names.
            def shifted(name, tree):
                n = sum(1 for _, _, ns in os.walk(tree) for f in ns if f.startswith("file"))
                if n != args.files:
                    sys.exit("%s left %d of %d" % (name, n, args.files))

            compare(label, template, {
                "-x, free names: 'file*.txt' 'new{#:6}.txt'":
                    lambda t: pin + [cli, "-x"] + nested + [t, "file*.txt", "new{#:6}.txt"],
                "-x, chains: 'file*.txt' 'file{#:6}.txt' (each the next one's name)":
                    lambda t: pin + [cli, "-x", "--counter-per-folder"] + nested +
                    [t, "file*.txt", "file{#:6}.txt"],
            }, args.rounds, work,
                lambda name, tree: None if "free" in name else shifted(name, tree))
            shutil.rmtree(template)

        template = os.path.join(work, "photos")
        os.makedirs(template)
        subprocess.check_call([photos, template, str(args.photos), str(256 * 1024)])

        def photos_renamed(name, tree):
            left = [f for f in os.listdir(tree) if f.startswith("photo") and f.endswith(".jpg")]
            if left:
                sys.exit("%s left %d photos unrenamed" % (name, len(left)))

        compare("%s JPEGs of 256 KiB" % format(args.photos, ","), template, {
            "without dates: '*.jpg' '{$1}.jpeg'": lambda t: pin + [cli, t, "*.jpg", "{$1}.jpeg"],
            "capture dates: -x --sort date '{date:%Y-%m-%d}_{#:4}.jpg'":
                lambda t: pin + [cli, "-x", "--sort", "date", t, "*.jpg",
                                 "{date:%Y-%m-%d}_{#:4}.jpg"],
        }, args.rounds, work, photos_renamed)
        fs = subprocess.run(["stat", "-f", "-c", "%T", work], stdout=subprocess.PIPE,
                            text=True).stdout.strip()
        print()
        print("Trees on %s, warm page cache (each copy was just made); %s." % (
            fs, subprocess.run([cli, "--version"], stdout=subprocess.PIPE,
                               text=True).stdout.strip()))
        print("Command: bench/extended.py --rounds %d --files %d --photos %d" % (
            args.rounds, args.files, args.photos))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
