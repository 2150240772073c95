#!/usr/bin/env python3
"""Every message of the command line and the engine (scripts/messages.py cli) has a translation
in every catalogue (po/*.po), no catalogue holds a message the program no longer has, and each
translation keeps the message's printf conversions in their order (msgfmt --check also checks
them, when the catalogues are built)."""
import json
import os
import re
import subprocess
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def unquote(lines):
    text = "".join(re.match(r'\s*"(.*)"\s*$', l).group(1) for l in lines)
    return re.sub(r'\\(.)', lambda m: {"n": "\n", "t": "\t"}.get(m.group(1), m.group(1)), text)


def read_po(path):
    entries = {}
    key = None
    current = None
    msgid, msgstr = [], []
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines() + [""]:
            if line.startswith("msgid "):
                if msgid or msgstr:
                    entries[unquote(msgid)] = unquote(msgstr)
                msgid, msgstr, current = [line[6:]], [], "id"
            elif line.startswith("msgstr "):
                msgstr, current = [line[7:]], "str"
            elif line.startswith('"'):
                (msgid if current == "id" else msgstr).append(line)
    if msgid or msgstr:
        entries[unquote(msgid)] = unquote(msgstr)
    entries.pop("", None)  # the header
    return entries


def main():
    out = subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "messages.py"), "cli"],
                         check=True, stdout=subprocess.PIPE, text=True).stdout
    messages = [json.loads(line) for line in out.splitlines()]
    folder = os.path.join(ROOT, "po")
    problems = []
    catalogues = sorted(f for f in os.listdir(folder) if f.endswith(".po"))
    if not catalogues:
        problems.append("no catalogues")
    conversion = re.compile(r"%(?:%|l{0,2}[ds])")
    for name in catalogues:
        entries = read_po(os.path.join(folder, name))
        for m in messages:
            if not entries.get(m):
                problems.append("%s: missing: %r" % (name, m))
            elif conversion.findall(m) != conversion.findall(entries[m]):
                problems.append("%s: %r changes its conversions: %r" % (name, m, entries[m]))
        for m in entries:
            if m not in messages:
                problems.append("%s: no longer in the program: %r" % (name, m))
    if problems:
        print("\n".join(problems))
        return 1
    print("messages: %d, complete in %s" % (len(messages), ", ".join(catalogues)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
