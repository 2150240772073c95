#!/usr/bin/env python3
"""Prints, one a line as JSON strings, the texts that go to a translation catalogue, with C's
adjacent string literals joined and their escapes read (the sources are ASCII):
  messages.py ui    the window's: each Tr("...") and QT_TRANSLATE_NOOP("Tavrix", "...") in src/ui
                    (Qt's catalogues, translations/tavrix_LANG.ts);
  messages.py cli   the command line's and the engine's: each _("...") and N_("...") in src/
                    outside src/ui (gettext's catalogues, po/LANG.po)."""
import json
import os
import re
import sys

SRC = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
LITERAL = r'"(?:[^"\\]|\\.)*"'
CALLS = {
    "ui": re.compile(r'(?:\bTr\(|QT_TRANSLATE_NOOP\(\s*"Tavrix"\s*,)\s*((?:' + LITERAL +
                     r'\s*)+)[,)]'),
    "cli": re.compile(r'(?<![\w])N?_\(\s*((?:' + LITERAL + r'\s*)+)\)'),
}


def texts(kind):
    found = []
    for folder, dirs, names in sorted(os.walk(SRC)):
        dirs[:] = sorted(d for d in dirs if d != "testing")
        inside_ui = os.path.basename(folder) == "ui"
        if (kind == "ui") != inside_ui:
            continue
        for name in sorted(names):
            if not name.endswith((".cpp", ".h")):
                continue
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                for m in CALLS[kind].finditer(f.read()):
                    s = "".join(lit[1:-1].encode("ascii").decode("unicode_escape")
                                for lit in re.findall(LITERAL, m.group(1)))
                    if s not in found:
                        found.append(s)
    return found


if __name__ == "__main__":
    if len(sys.argv) != 2 or sys.argv[1] not in CALLS:
        sys.exit("usage: messages.py ui|cli")
    for s in texts(sys.argv[1]):
        print(json.dumps(s, ensure_ascii=False))
