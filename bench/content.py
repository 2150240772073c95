#!/usr/bin/env python3
"""What names from inside the files cost, with tavrix-cli in turns, pinned to CPU 0, each run on
a fresh copy of the tree:

1. 1,000 MP3s (ID3v2.3 tags, 100 frames of silence, ~42 KiB each): listing and renaming them
   without tokens ('*.mp3' -> '{$1}.mpeg') against naming them by their tags
   (-x '*.mp3' -> '{tag:track:4} {tag:artist} - {tag:title}.mp3').
2. 200 PDFs of 3 pages with a title: '*.pdf' -> '{$1}.pdfx' against -x '{pdf:title}.pdf'.
3. A hash bounded by reading the file: one file of --megabytes MiB (warm cache), a dry run with
   {hash:sha256}, {hash:md5} and {hash:xxh64} against sha256sum and md5sum on the same file:
   MB/s of each (file size / wall time), the median of the rounds.

Prints medians and the median of the rounds' ratios with their range.
Usage: bench/content.py [--rounds N] [--songs N] [--documents N] [--megabytes N] [--build DIR]
       [--dir DIR]
Needs: the project built (build/src/cli/tavrix-cli and its modules).
"""
import argparse
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

from extended import compare

HERE = os.path.dirname(os.path.abspath(__file__))


def id3_frame(name, text):
    data = b"\x03" + text.encode()
    return name.encode() + struct.pack(">I", len(data)) + b"\x00\x00" + data


def song(track):
    frames = (id3_frame("TPE1", "Artist %d" % (track % 37)) + id3_frame("TIT2", "Song %d" % track)
              + id3_frame("TALB", "Album") + id3_frame("TRCK", str(track)))
    n = len(frames)
    size = bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])
    return b"ID3\x03\x00\x00" + size + frames + (b"\xff\xfb\x90\x00" + b"\x00" * 413) * 100


def document(title, pages=3):
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [%s] /Count %d >>" % (
                   b" ".join(b"%d 0 R" % (4 + i) for i in range(pages)), pages),
               b"<< /Title (%s) /Author (Bench) >>" % title.encode()]
    objects += [b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"] * pages
    out = b"%PDF-1.4\n"
    offsets = []
    for i, o in enumerate(objects):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (i + 1, o)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R /Info 3 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, xref)
    return out


def wall(cmd):
    start = time.perf_counter()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rounds", type=int, default=7)
    ap.add_argument("--songs", type=int, default=1000)
    ap.add_argument("--documents", type=int, default=200)
    ap.add_argument("--megabytes", type=int, default=512)
    ap.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    ap.add_argument("--dir", help="where the trees are made (default: a temporary folder)")
    args = ap.parse_args()
    cli = os.path.abspath(os.path.join(args.build, "src", "cli", "tavrix-cli"))
    if not os.access(cli, os.X_OK):
        sys.exit("build it first: " + cli)
    pin = ["taskset", "-c", "0"]
    work = tempfile.mkdtemp(prefix="tavrix-content-", dir=args.dir)
    os.environ["XDG_STATE_HOME"] = os.path.join(work, "state")
    try:
        print("%d rounds, in turns on fresh copies; median seconds; ratio to the first row of its "
              "tree: median of the rounds [lowest - highest]" % args.rounds)
        print()
        print("| tree | run | median s | ratio |")
        print("|---|---|---|---|")
        songs = os.path.join(work, "songs")
        os.makedirs(songs)
        for i in range(args.songs):
            with open(os.path.join(songs, "track%04d.mp3" % i), "wb") as f:
                f.write(song(i + 1))

        def all_renamed(left_if, count):
            """A check that every entry was renamed: none is left that left_if(name) holds for."""
            def check(name, tree):
                entries = os.listdir(tree)
                left = [f for f in entries if left_if(f)]
                if len(entries) != count or left:
                    sys.exit("%s: %d entries not renamed" % (name, len(left)))
            return check

        compare("%s MP3s" % format(args.songs, ","), songs, {
            "without tokens: '*.mp3' '{$1}.mpeg'": lambda t: pin + [cli, t, "*.mp3", "{$1}.mpeg"],
            "tags: -x '{tag:track:4} {tag:artist} - {tag:title}.mp3'":
                lambda t: pin + [cli, "-x", t, "*.mp3", "{tag:track:4} {tag:artist} - {tag:title}.mp3"],
        }, args.rounds, work, lambda name, tree: all_renamed(
            (lambda f: f.endswith(".mp3")) if "without" in name else
            (lambda f: f.startswith("track")), args.songs)(name, tree))

        documents = os.path.join(work, "documents")
        os.makedirs(documents)
        for i in range(args.documents):
            with open(os.path.join(documents, "doc%04d.pdf" % i), "wb") as f:
                f.write(document("Report %d" % i))
        compare("%s PDFs" % format(args.documents, ","), documents, {
            "without tokens: '*.pdf' '{$1}.pdfx'": lambda t: pin + [cli, t, "*.pdf", "{$1}.pdfx"],
            "titles: -x '{pdf:title}.pdf'": lambda t: pin + [cli, "-x", t, "*.pdf", "{pdf:title}.pdf"],
        }, args.rounds, work, lambda name, tree: all_renamed(
            (lambda f: f.endswith(".pdf")) if "without" in name else
            (lambda f: f.startswith("doc")), args.documents)(name, tree))

        big = os.path.join(work, "big")
        os.makedirs(big)
        path = os.path.join(big, "data.bin")
        block = os.urandom(1 << 20)
        with open(path, "wb") as f:
            for _ in range(args.megabytes):
                f.write(block)
        size_mb = args.megabytes * (1 << 20) / 1e6
        runs = {
            "sha256sum": ["sha256sum", path],
            "tavrix-cli -n -x {hash:sha256}": [cli, "-n", "-x", big, "data.bin", "{hash:sha256}"],
            "md5sum": ["md5sum", path],
            "tavrix-cli -n -x {hash:md5}": [cli, "-n", "-x", big, "data.bin", "{hash:md5}"],
            "tavrix-cli -n -x {hash:xxh64}": [cli, "-n", "-x", big, "data.bin", "{hash:xxh64}"],
        }
        wall(["cat", path])  # into the page cache
        times = {k: [] for k in runs}
        names = list(runs)
        for r in range(args.rounds):
            for k in names[r % len(names):] + names[:r % len(names)]:
                times[k].append(wall(pin + runs[k]))
        print()
        print("| %d MiB, warm cache | median s | MB/s | ratio to its tool |" % args.megabytes)
        print("|---|---|---|---|")
        for k in names:
            tool = "sha256sum" if "sha256" in k else "md5sum"
            ratios = [t / b for t, b in zip(times[k], times[tool])]
            print("| %s | %.3f | %.0f | %.2f [%.2f - %.2f] |" % (
                k, statistics.median(times[k]), size_mb / statistics.median(times[k]),
                statistics.median(ratios), min(ratios), max(ratios)))
        fs = subprocess.run(["stat", "-f", "-c", "%T", work], stdout=subprocess.PIPE,
                            text=True).stdout.strip()
        print()
        print("Trees on %s, warm page cache; %s." % (
            fs, subprocess.run([cli, "--version"], stdout=subprocess.PIPE,
                               text=True).stdout.strip()))
        print("Command: bench/content.py --rounds %d --songs %d --documents %d --megabytes %d" % (
            args.rounds, args.songs, args.documents, args.megabytes))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
