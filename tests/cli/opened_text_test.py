#!/usr/bin/env python3
"""tavrix-cli starts without PCRE2 and libunistring, which only the extended mode's regular
expressions and Unicode forms need: neither is among the libraries it is linked to, a plain run
works where their module (tavrix-text.so) cannot be found, and a pattern that needs them then
stops with the reason before anything is renamed. With the module, the same patterns work.

Usage: opened_text_test.py TAVRIX_CLI"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CLI = None


def run(cli, *args):
    return subprocess.run([cli, *args], capture_output=True, text=True, errors="replace",
                          env=dict(os.environ, LC_ALL="C.UTF-8", XDG_STATE_HOME=STATE))


class OpenedText(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="tavrix-opened-text-")
        self.folder = os.path.join(self.work, "photos")
        os.makedirs(self.folder)
        for name in ("IMG_0001.jpg", "IMG_0002.jpg", "Cafe\u0301.txt"):
            open(os.path.join(self.folder, name), "w").close()

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def names(self):
        return sorted(os.listdir(self.folder))

    def test_not_linked(self):
        dynamic = subprocess.run(["readelf", "-d", CLI], capture_output=True, text=True,
                                 check=True).stdout
        needed = [l.split("[")[1].rstrip("]") for l in dynamic.splitlines() if "(NEEDED)" in l]
        self.assertTrue(needed, dynamic)
        for library in ("libpcre2", "libunistring"):
            self.assertFalse([n for n in needed if n.startswith(library)], needed)

    def test_with_the_module(self):
        r = run(CLI, "-x", "--regex", self.folder, r"IMG_(\d+)\.jpg", "P{$1}.jpg")
        self.assertEqual(r.returncode, 0, r.stderr)
        r = run(CLI, "-x", self.folder, "Caf*.txt", "{$1:nfc}.txt")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(self.names(), ["P0001.jpg", "P0002.jpg", "\u00e9.txt"])

    def test_without_the_module(self):
        # A copy of the program where no module is found (no tavrix-build-tree above it, no
        # lib/tavrix/modules beside its bin/).
        bin_dir = os.path.join(self.work, "bin")
        os.makedirs(bin_dir)
        lone = os.path.join(bin_dir, "tavrix-cli")
        shutil.copy(CLI, lone)
        r = run(lone, self.folder, "IMG_*.jpg", "A_{$1}.jpg")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(self.names(), ["A_0001.jpg", "A_0002.jpg", "Cafe\u0301.txt"])
        # Names of Latin letters with accents are shown without the Unicode tables.
        r = run(lone, "-n", self.folder, "Caf*.txt", "Caf\u00e9{$1}.txt")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("Cafe\u0301.txt -> Caf\u00e9e\u0301.txt", r.stdout)
        for args in (["-x", "--regex", self.folder, r"A_(\d+)\.jpg", "B{$1}.jpg"],
                     ["-x", self.folder, "Caf*.txt", "{$1:nfc}.txt"]):
            r = run(lone, *args)
            self.assertEqual(r.returncode, 127, r.stdout + r.stderr)
            self.assertIn("tavrix-cli: cannot load its module tavrix-text.so", r.stderr)
            self.assertEqual(self.names(), ["A_0001.jpg", "A_0002.jpg", "Cafe\u0301.txt"],
                             "nothing renamed")


if __name__ == "__main__":
    CLI = os.path.abspath(sys.argv.pop(1))
    STATE = tempfile.mkdtemp(prefix="tavrix-opened-text-state-")
    try:
        unittest.main()
    finally:
        shutil.rmtree(STATE, ignore_errors=True)
