#!/usr/bin/env python3
"""Prints, one a line as JSON strings, every text of the window that goes through Qt's
translation system: each Tr("...") and QT_TRANSLATE_NOOP("Tavrix", "...") in src/ui, with C's
adjacent string literals joined and its escapes read."""
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
LITERAL = r'"(?:[^"\\]|\\.)*"'
CALL = re.compile(r'(?:\bTr\(|QT_TRANSLATE_NOOP\(\s*"Tavrix"\s*,)\s*((?:' + LITERAL + r'\s*)+)[,)]')


def unescape(literals):
    text = ""
    for lit in re.findall(LITERAL, literals):
        text += lit[1:-1].encode("ascii").decode("unicode_escape")  # the sources are ASCII
    return text


def strings(root):
    found = []
    for name in sorted(os.listdir(root)):
        if not name.endswith((".cpp", ".h")):
            continue
        with open(os.path.join(root, name), encoding="utf-8") as f:
            for m in CALL.finditer(f.read()):
                s = unescape(m.group(1))
                if s not in found:
                    found.append(s)
    return found


if __name__ == "__main__":
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "src", "ui")
    for s in strings(root):
        print(json.dumps(s, ensure_ascii=False))
