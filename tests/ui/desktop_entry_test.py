#!/usr/bin/python3
"""The window's desktop entry and its AppStream metainfo, as a desktop and a software centre read
them: the entry's file name is the metainfo's id (reverse-DNS) with ".desktop", the metainfo
launches that entry, the entry names Tavrix in every language the program speaks, and it claims
no MIME type, so that installing it never makes Tavrix the system's folder opener (the file
managers' menus offer it on folders). The metainfo's release is the changelog's newest entry, its
version and its date.

Usage: desktop_entry_test.py DESKTOP_ENTRY METAINFO CHANGELOG
"""
import configparser
import email.utils
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET


def main(entry_path, metainfo_path, changelog_path):
    problems = []

    def need(ok, what):
        if not ok:
            problems.append(what)

    parser = configparser.ConfigParser(interpolation=None, delimiters=("=",))
    parser.optionxform = str
    with open(entry_path, encoding="utf-8") as f:
        parser.read_file(f)
    entry = parser["Desktop Entry"]
    need("MimeType" not in entry, "the entry claims MIME types: %s" % entry.get("MimeType"))
    for language in ("de", "fr"):
        need(entry.get("Name[%s]" % language), "no Name[%s]" % language)
        need(entry.get("GenericName[%s]" % language), "no GenericName[%s]" % language)

    root = ET.parse(metainfo_path).getroot()
    component_id = root.findtext("id")
    need(re.fullmatch(r"[a-z0-9]+(\.[A-Za-z0-9_-]+){2,}", component_id or ""),
         "the id %r is not in reverse-DNS form" % component_id)
    need(os.path.basename(entry_path) == "%s.desktop" % component_id,
         "the entry %s is not named after the id %s" % (os.path.basename(entry_path), component_id))
    need(root.findtext("launchable") == "%s.desktop" % component_id,
         "the metainfo launches %r" % root.findtext("launchable"))

    # The changelog's newest entry: "tavrix (VERSION-REVISION) ...", then its trailer's date.
    with open(changelog_path, encoding="utf-8") as f:
        log = f.read()
    version = re.match(r"tavrix \(([^)-]+)(?:-[^)]*)?\)", log).group(1)
    date = email.utils.parsedate_to_datetime(re.search(r"^ -- .*?>  (.*)$", log, re.M).group(1))
    release = root.find("releases/release")
    need(release is not None and release.get("version") == version,
         "the metainfo's release is not %s" % version)
    need(release is not None and release.get("date") == date.strftime("%Y-%m-%d"),
         "the metainfo's release date %s is not the changelog's %s"
         % (release.get("date") if release is not None else None, date.strftime("%Y-%m-%d")))

    # Installed beside nothing else, the entry opens no folder by default.
    if shutil.which("update-desktop-database"):
        with tempfile.TemporaryDirectory() as data:
            applications = os.path.join(data, "applications")
            os.makedirs(applications)
            shutil.copy(entry_path, applications)
            subprocess.run(["update-desktop-database", applications], check=True)
            cache = os.path.join(applications, "mimeinfo.cache")
            text = open(cache, encoding="utf-8").read() if os.path.exists(cache) else ""
            need("inode/directory" not in text,
                 "the entry is a folder opener: %s" % text.strip())

    for p in problems:
        print("desktop_entry_test: " + p)
    if not problems:
        print("desktop_entry_test: %s and %s agree" % (os.path.basename(entry_path),
                                                      os.path.basename(metainfo_path)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
