#!/usr/bin/env python3
"""What several rules, the :ascii transform and the filters cost, with tavrix-cli in turns,
pinned to CPU 0, each run on a fresh copy of the tree (bench/extended.py's compare):

1. 100,000 empty files "file000000.txt", flat: one rule ('*.txt' -> '{$1}.ini') against three
   in a row ('*.txt' -> '{$1}.ini', 'file*' -> 'f{$1}', '*.ini' -> '{$1:upper}.ini').
2. 100,000 empty files with names that are not ASCII ("Crème Brûlée Łódź 000000.txt"): the
   plain extended run ('*.txt' -> '{$1}.ini') against '{$1:ascii}.ini'.
3. 100,000 files in 500 folders of 200, the default mode '*.txt' -> '{$1}.ini' with -r: the
   build given with --against (the program before the filters) against this one, no filter
   given: what the filters cost when they are not used.

Usage: bench/rules.py [--rounds N] [--files N] [--build DIR] [--against DIR] [--dir DIR]
"""
import argparse
import os
import shutil
import sys
import tempfile

from compare import count, make_tree
from extended import compare

HERE = os.path.dirname(os.path.abspath(__file__))


def make_named_tree(root, files, stem):
    os.makedirs(root)
    for i in range(files):
        name = "%s %06d.txt" % (stem, i)
        os.close(os.open(os.path.join(root, name), os.O_CREAT | os.O_WRONLY, 0o644))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rounds", type=int, default=7)
    ap.add_argument("--files", type=int, default=100_000)
    ap.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    ap.add_argument("--against", help="a build without the filters, for the third comparison")
    ap.add_argument("--dir", help="where the trees are made (default: a temporary folder)")
    args = ap.parse_args()
    cli = os.path.abspath(os.path.join(args.build, "src", "cli", "tavrix-cli"))
    if not os.access(cli, os.X_OK):
        sys.exit("build it first: " + cli)
    pin = ["taskset", "-c", "0"]
    work = tempfile.mkdtemp(prefix="tavrix-rules-", dir=args.dir)
    os.environ["XDG_STATE_HOME"] = os.path.join(work, "state")
    try:
        print("%d rounds, in turns on fresh copies; median seconds; ratio to the first row of "
              "its tree: median of the rounds [lowest - highest]" % args.rounds)
        print()
        print("| tree | run | median s | ratio |")
        print("|---|---|---|---|")
        template = os.path.join(work, "template")
        make_tree(template, args.files, 1)

        def all_renamed(suffix):
            def check(name, tree):
                n = count(tree, suffix)
                if n != args.files:
                    sys.exit("%s renamed %d of %d" % (name, n, args.files))
            return check

        compare("%s files, flat" % format(args.files, ","), template, {
            "-x, one rule": lambda t: pin + [cli, "-x", t, "*.txt", "{$1}.ini"],
            "-x, three rules": lambda t: pin + [cli, "-x", t, "*.txt", "{$1}.ini", "file*",
                                                "f{$1}", "*.ini", "{$1:upper}.ini"],
        }, args.rounds, work, all_renamed(".ini"))
        shutil.rmtree(template)

        make_named_tree(template, args.files, "Cr\u00e8me Br\u00fbl\u00e9e \u0141\u00f3d\u017a")
        compare("%s files, names not ASCII" % format(args.files, ","), template, {
            "-x '{$1}.ini'": lambda t: pin + [cli, "-x", t, "*.txt", "{$1}.ini"],
            "-x '{$1:ascii}.ini'": lambda t: pin + [cli, "-x", t, "*.txt", "{$1:ascii}.ini"],
        }, args.rounds, work, all_renamed(".ini"))
        shutil.rmtree(template)

        if args.against:
            before = os.path.abspath(os.path.join(args.against, "src", "cli", "tavrix-cli"))
            make_tree(template, args.files, 500)
            compare("%s files, 500 folders" % format(args.files, ","), template, {
                "before the filters": lambda t: pin + [before, "-r", t, "*.txt", "{$1}.ini"],
                "with them, none given": lambda t: pin + [cli, "-r", t, "*.txt", "{$1}.ini"],
            }, args.rounds, work, all_renamed(".ini"))
        fs = os.popen("stat -f -c %%T '%s'" % work).read().strip()
        print()
        print("File system of the trees: %s" % fs)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
