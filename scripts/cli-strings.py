#!/usr/bin/env python3
"""Prints, one a line as JSON strings, every message of the command line and the engine that goes
through the catalogue (platform/Messages.h): each _("...") and N_("...") in src/ outside src/ui
(the window has Qt's own system), with C's adjacent string literals joined and its escapes read."""
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
LITERAL = r'"(?:[^"\\]|\\.)*"'
CALL = re.compile(r'(?<![\w])N?_\(\s*((?:' + LITERAL + r'\s*)+)\)')


def unescape(literals):
    return "".join(lit[1:-1].encode("ascii").decode("unicode_escape")  # the sources are ASCII
                   for lit in re.findall(LITERAL, literals))


def strings(root):
    found = []
    for folder, dirs, names in sorted(os.walk(root)):
        dirs[:] = sorted(d for d in dirs if d not in ("ui", "testing"))
        for name in sorted(names):
            if not name.endswith((".cpp", ".h")):
                continue
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                for m in CALL.finditer(f.read()):
                    s = unescape(m.group(1))
                    if s not in found:
                        found.append(s)
    return found


if __name__ == "__main__":
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "src")
    for s in strings(root):
        print(json.dumps(s, ensure_ascii=False))
