#!/usr/bin/env python3
"""Every text of the window that goes through the translation system (scripts/messages.py ui)
has a finished translation in every catalogue (translations/tavrix_*.ts), and no catalogue holds
a text the window no longer has. A translation keeps the source's %1, %2, %n and its one '&'
(a keyboard letter)."""
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def main():
    import json
    out = subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "messages.py"), "ui"],
                         check=True, stdout=subprocess.PIPE, text=True).stdout
    sources = [json.loads(line) for line in out.splitlines()]
    folder = os.path.join(ROOT, "translations")
    problems = []
    catalogues = sorted(f for f in os.listdir(folder) if f.endswith(".ts"))
    if not catalogues:
        problems.append("no catalogues")
    for name in catalogues:
        messages = {}
        for message in ET.parse(os.path.join(folder, name)).getroot().iter("message"):
            source = message.findtext("source")
            translation = message.find("translation")
            forms = [f.text or "" for f in translation.findall("numerusform")] or [
                translation.text or ""]
            if translation.get("type") in ("unfinished", "obsolete") or not all(forms):
                problems.append("%s: unfinished: %r" % (name, source))
            messages[source] = forms
        for s in sources:
            if s not in messages:
                problems.append("%s: missing: %r" % (name, s))
                continue
            for form in messages[s]:
                for mark in sorted(set(re.findall(r"%[0-9n]", s))):
                    if mark not in form:
                        problems.append("%s: %r lacks %s: %r" % (name, s, mark, form))
                if s.count("&") != form.count("&"):
                    problems.append("%s: %r: the keyboard letter: %r" % (name, s, form))
        for s in messages:
            if s not in sources:
                problems.append("%s: no longer in the window: %r" % (name, s))
    if problems:
        print("\n".join(problems))
        return 1
    print("translations: %d texts, complete in %s" % (len(sources), ", ".join(catalogues)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
