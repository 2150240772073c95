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

   With --against DIR, the same dated run of the tavrix-cli built in DIR (an earlier build) is
   timed in the same turns; --photo-size sets the photos' size.

Prints the median seconds of each (processor time with TAVRIX_BENCH_CLOCK=cpu), and the median
of the rounds' ratios with their range. --only photos runs the photos alone.
Usage: bench/extended.py [--rounds N] [--files N] [--photos N] [--photo-size BYTES]
                         [--only all|photos] [--against DIR] [--build DIR] [--dir DIR]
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
    ap.add_argument("--photo-size", type=int, default=256 * 1024)
    ap.add_argument("--only", choices=("all", "photos"), default="all")
    ap.add_argument("--against", help="a build folder whose tavrix-cli dates the photos too")
    args = ap.parse_args()
    cli = os.path.abspath(os.path.join(args.build, "src", "cli", "tavrix-cli"))
    photos = os.path.abspath(os.path.join(args.build, "bench", "make_photos"))
    against = None
    if args.against:
        against = os.path.abspath(os.path.join(args.against, "src", "cli", "tavrix-cli"))
    for program in (cli, photos) + ((against,) if against else ()):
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
        trees = (("%s files, flat" % format(args.files, ","), 1),
                 ("%s files, 500 folders" % format(args.files, ","), 500))
        for label, folders in trees if args.only == "all" else ():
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
        subprocess.check_call([photos, template, str(args.photos), str(args.photo_size)])

        def photos_renamed(name, tree):
            left = [f for f in os.listdir(tree) if f.startswith("photo") and f.endswith(".jpg")]
            if left:
                sys.exit("%s left %d photos unrenamed" % (name, len(left)))

        dated = ["-x", "--sort", "date", "*.jpg", "{date:%Y-%m-%d}_{#:4}.jpg"]
        runs = {
            "without dates: '*.jpg' '{$1}.jpeg'": lambda t: pin + [cli, t, "*.jpg", "{$1}.jpeg"],
            "capture dates: -x --sort date '{date:%Y-%m-%d}_{#:4}.jpg'":
                lambda t: pin + [cli] + dated[:3] + [t] + dated[3:],
        }
        if against:
            runs["capture dates, the build in " + args.against] = \
                lambda t: pin + [against] + dated[:3] + [t] + dated[3:]
        size = args.photo_size
        compare("%s JPEGs of %s" % (format(args.photos, ","), "%d KiB" % (size // 1024)
                                     if size >= 1024 else "%d bytes" % size),
                template, runs, args.rounds, work, photos_renamed)
        fs = subprocess.run(["stat", "-f", "-c", "%T", work], stdout=subprocess.PIPE,
                            text=True).stdout.strip()
        print()
        print("Trees on %s, warm page cache (each copy was just made); %s." % (
            fs, subprocess.run([cli, "--version"], stdout=subprocess.PIPE,
                               text=True).stdout.splitlines()[0]))
        print("Command: %sbench/extended.py --rounds %d --files %d --photos %d --photo-size %d "
              "--only %s%s" % ("TAVRIX_BENCH_CLOCK=cpu " if os.environ.get("TAVRIX_BENCH_CLOCK")
                               == "cpu" else "", args.rounds, args.files, args.photos,
                               args.photo_size, args.only,
                               " --against " + args.against if args.against else ""))
        print("Load average: %.1f %.1f %.1f; %d processors." % (os.getloadavg() +
                                                                 (os.cpu_count(),)))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
