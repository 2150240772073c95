#!/usr/bin/python3
""""Rename files with Tavrix..." in the file managers' context menus.

1. The files themselves: the KDE service menus (Dolphin) and the Nemo actions are key files with
   what their file managers need, in every language the program speaks: "Rename files with
   Tavrix..." on one folder and on a folder's background, "Rename with Tavrix..." on one file and
   on several entries of any kind (never on one folder alone, which has the first item), each
   passing every chosen entry (%F).
2. The Python extension for GNOME Files and Caja, loaded with the real Nautilus 4.0 and Caja 2.0
   bindings (python3-nautilus, python3-caja) as each file manager loads it: it offers the folder
   item for one local folder and on a folder's background, the selection item for one file and
   for several entries, nothing for a remote folder or a selection with a remote entry;
   activating an item starts "tavrix -- FOLDER" or "tavrix -- ENTRY..." without a shell (a
   stand-in tavrix records its arguments).
3. Each menu's command, expanded the way its file manager expands it for a folder whose name has
   blanks, an apostrophe, a "$" and a leading dash, opens the real window on that folder under
   Xvfb: a rename driven over the accessibility bus renames that folder's files. Each selection
   menu's command, expanded for two of three files of such a folder, renames those two alone.

Usage: filemanagers_test.py PATH_TO_TAVRIX MENUS_FOLDER   (skips, 77, a part it cannot run here)
"""
import configparser
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import types

from atspi_session import SKIP, Failed, Session, missing_tools, stop, wait_for

LABELS = {"": "Rename files with Tavrix...", "de": "Dateien mit Tavrix umbenennen...",
          "fr": "Renommer des fichiers avec Tavrix..."}
PICKED_LABELS = {"": "Rename with Tavrix...", "de": "Mit Tavrix umbenennen...",
                 "fr": "Renommer avec Tavrix..."}
# A folder name that a careless expansion would split, expand or take for an option.
AWKWARD = "-my photos's $HOME"


def load_extension(path, name):
    """The extension's module, run from path as its file manager runs it (it reads __file__)."""
    module = types.ModuleType(name)
    module.__file__ = path
    with open(path, encoding="utf-8") as f:
        exec(compile(f.read(), path, "exec"), module.__dict__)
    return module


def key_file(path):
    parser = configparser.ConfigParser(interpolation=None, delimiters=("=",))
    parser.optionxform = str  # keys are case-sensitive
    with open(path, encoding="utf-8") as f:
        parser.read_file(f)
    return parser


def check_files(menus):
    """Returns the commands to try: (what, argv for AWKWARD folder)."""
    problems = []
    commands = []

    def need(ok, what):
        if not ok:
            problems.append(what)

    # KIO offers a service menu when every chosen entry is of one of its MimeType (all/all:
    # anything, all/allfiles: any file, not a folder) and their number is within its bounds.
    # It replaces the argument %f by one path (one command for each entry), %F by every path,
    # each one argument.
    for name, kinds, fewest, most, labels, token in (
            ("tavrix-servicemenu.desktop", "inode/directory;", None, "1", LABELS, "%f"),
            ("tavrix-file-servicemenu.desktop", "all/allfiles;", None, "1", PICKED_LABELS, "%F"),
            ("tavrix-selection-servicemenu.desktop", "all/all;", "2", None, PICKED_LABELS,
             "%F")):
        entry = key_file(os.path.join(menus, name))
        main = entry["Desktop Entry"]
        need(main.get("Type") == "Service", "%s's Type is Service" % name)
        need(main.get("MimeType") == kinds, "%s is for MimeType=%s" % (name, kinds))
        need(main.get("X-KDE-MinNumberOfUrls") == fewest,
             "%s is for at least %s entries" % (name, fewest or 1))
        need(main.get("X-KDE-MaxNumberOfUrls") == most,
             "%s is for at most %s entries" % (name, most or "any number of"))
        need(token == "%f" or main.get("X-KDE-Protocols") == "file",
             "%s is for local entries" % name)
        actions = [a for a in main.get("Actions", "").split(";") if a]
        need(len(actions) == 1, "%s has one action" % name)
        action = entry["Desktop Action " + actions[0]] if actions else {}
        for language, label in labels.items():
            key = "Name[%s]" % language if language else "Name"
            need(action.get(key) == label, "%s's %s is %r" % (name, key, label))
        need(action.get("Icon") == "tavrix", "%s shows Tavrix's icon" % name)
        exec_line = shlex.split(action.get("Exec", ""))
        need(exec_line.count(token) == 1 and exec_line[-2:] == ["--", token],
             "%s passes %s after --" % (name, token))
        what = "Dolphin" if token == "%f" else "Dolphin " + name.split("-")[1]
        commands.append((what, token == "%F", lambda paths, line=exec_line, token=token:
                         [p for a in line for p in (paths if a == token else [a])]))

    for name, selection, extensions, token, labels in (
            ("tavrix.nemo_action", "s", "dir;", "%F", LABELS),
            ("tavrix-background.nemo_action", "none", "any;", "%P", LABELS),
            ("tavrix-file.nemo_action", "s", "nodirs;", "%F", PICKED_LABELS),
            ("tavrix-selection.nemo_action", "m", "any;", "%F", PICKED_LABELS)):
        nemo = key_file(os.path.join(menus, name))["Nemo Action"]
        for language, label in labels.items():
            key = "Name[%s]" % language if language else "Name"
            need(nemo.get(key) == label, "%s's %s is %r" % (name, key, label))
        need(nemo.get("Selection") == selection, "%s is for Selection=%s" % (name, selection))
        need(nemo.get("Extensions") == extensions, "%s is for Extensions=%s" % (name, extensions))
        need(nemo.get("Icon-Name") == "tavrix", "%s shows Tavrix's icon" % name)
        need(nemo.get("Dependencies") == "tavrix;", "%s hides itself without tavrix" % name)
        # Nemo puts the paths in the line, each quoted as Quote says, then splits the line as a
        # shell would (without expanding anything).
        quote = {"double": '"', "single": "'"}.get(nemo.get("Quote", ""), "")
        line = nemo.get("Exec", "")
        need(line.count(token) == 1 and line.endswith("-- " + token),
             "%s passes the entries (%s) after --" % (name, token))
        picked = labels is PICKED_LABELS
        what = {"tavrix.nemo_action": "Nemo folder", "tavrix-background.nemo_action":
                "Nemo background"}.get(name, "Nemo " + name.split("-")[-1].split(".")[0])
        commands.append((what, picked, lambda paths, line=line, token=token, quote=quote:
                         shlex.split(line.replace(
                             token, " ".join(quote + p + quote for p in paths)))))
    return problems, commands


def check_extension(menus, work):
    """Loads the extension as each file manager would; returns problems, or None to skip."""
    recorded = os.path.join(work, "args")
    bin_folder = os.path.join(work, "bin")
    os.makedirs(bin_folder)
    stand_in = os.path.join(bin_folder, "tavrix")
    with open(stand_in, "w") as f:
        f.write('#!/bin/sh\nfor a in "$@"; do printf "%%s\\0" "$a"; done > "%s"\n' % recorded)
    os.chmod(stand_in, 0o755)
    path = os.environ["PATH"]
    os.environ["PATH"] = bin_folder + os.pathsep + path
    try:
        return extension_offers_and_starts(menus, work, recorded)
    finally:
        os.environ["PATH"] = path


def extension_offers_and_starts(menus, work, recorded):
    import gi
    from gi.repository import Gio
    problems = []

    class Info:
        """What the extension reads of a file manager's item."""
        def __init__(self, location, folder=True):
            self.location, self.folder = location, folder

        def is_directory(self):
            return self.folder

        def get_location(self):
            return self.location

    folder = os.path.join(work, AWKWARD)
    os.makedirs(folder)
    local = Info(Gio.File.new_for_path(folder))
    a_file = Info(Gio.File.new_for_path(os.path.join(work, "-a file's $HOME.txt")),
                  folder=False)
    remote = Info(Gio.File.new_for_uri("sftp://example.org/photos"))
    ran = 0
    for manager, version, pass_window in (("Nautilus", "4.0", False), ("Caja", "2.0", True)):
        try:
            gi.require_version(manager, version)
        except ValueError:
            print("%s %s bindings are missing: its part is skipped" % (manager, version))
            continue
        home = os.path.join(work, manager.lower() + "-python", "extensions")
        os.makedirs(home)
        shutil.copy(os.path.join(menus, "tavrix_menu.py"), home)
        module = load_extension(os.path.join(home, "tavrix_menu.py"), "tavrix_menu_" + manager)
        if module.FileManager.__name__.split(".")[-1] != manager:
            problems.append("loaded from %s, the extension uses %s" %
                            (home, module.FileManager.__name__))
            continue
        provider = module.TavrixMenu()
        window = [object()] if pass_window else []

        def files(*infos):
            return provider.get_file_items(*(window + [list(infos)]))

        def background(info):
            return provider.get_background_items(*(window + [info]))

        # What is offered: the folder item (on one folder, on the background) or the
        # selection item, by its label in English.
        for what, items, expected in (("one folder", files(local), LABELS[""]),
                                      ("a file", files(a_file), PICKED_LABELS[""]),
                                      ("two folders", files(local, local), PICKED_LABELS[""]),
                                      ("a file and a folder", files(a_file, local),
                                       PICKED_LABELS[""]),
                                      ("a remote folder", files(remote), None),
                                      ("a file and a remote folder", files(a_file, remote), None),
                                      ("the background", background(local), LABELS[""]),
                                      ("a remote background", background(remote), None)):
            labels = [i.props.label for i in items]
            if labels != ([expected] if expected else []):
                problems.append("%s offers %r for %s, expected %r" %
                                (manager, labels, what, expected))
        for language in LABELS:
            os.environ["LANGUAGE"] = language + "_XX.UTF-8" if language else "C"
            for item, label in ((files(local)[0], LABELS[language]),
                                (files(a_file, local)[0], PICKED_LABELS[language])):
                if item.props.label != label:
                    problems.append("%s under %s: %r" % (manager, language or "C",
                                                         item.props.label))
        del os.environ["LANGUAGE"]
        a_path = os.fsencode(a_file.location.get_path())
        for item, expected in ((files(local)[0], [os.fsencode(folder)]),
                               (background(local)[0], [os.fsencode(folder)]),
                               (files(a_file)[0], [a_path]),
                               (files(a_file, local)[0], [a_path, os.fsencode(folder)])):
            if os.path.exists(recorded):
                os.remove(recorded)
            item.activate()
            wait_for("the stand-in tavrix", lambda: os.path.exists(recorded) and
                     open(recorded, "rb").read().endswith(b"\0"), 60)
            args = open(recorded, "rb").read().split(b"\0")[:-1]
            if args != [b"--"] + expected:
                problems.append("%s started tavrix with %r" % (manager, args))
        ran += 1
    return problems if ran else None


def check_commands(program, commands, work):
    """Each command opens the real window on the folder: a rename through the bus renames its
    files. The window starts in another folder, so only the argument can lead it there."""
    problems = []
    bin_folder = os.path.join(work, "real-bin")
    os.makedirs(bin_folder)
    os.symlink(os.path.abspath(program), os.path.join(bin_folder, "tavrix"))
    elsewhere = os.path.join(work, "elsewhere")
    os.makedirs(elsewhere)
    open(os.path.join(elsewhere, "z.txt"), "w").close()
    with Session() as session:
        env = dict(os.environ, PATH=bin_folder + os.pathsep + os.environ["PATH"],
                   XDG_STATE_HOME=os.path.join(work, "state"))
        for what, picked, command in commands:
            parent = os.path.join(work, what.replace(" ", "-"))
            folder = os.path.join(parent, AWKWARD)
            os.makedirs(folder)
            for name in ("a.txt", "b.txt", "c.txt"):
                open(os.path.join(folder, name), "w").close()
            # A folder's files all; of the chosen entries, those alone: one file for the menus
            # on one file, two of the three for those on several.
            chosen = ["a.txt", "b.txt"] if what.endswith("selection") else ["a.txt"]
            paths = [os.path.join(folder, n) for n in chosen] if picked else [folder]
            expected = sorted(n[:-4] + ".md" if n in chosen or not picked else n
                              for n in ("a.txt", "b.txt", "c.txt"))
            try:
                argv = command(paths)
            except ValueError as e:  # shlex: the file manager could not split the line either
                problems.append("%s: the command for %r does not split: %s" % (what, paths, e))
                continue
            app, accessible = session.start_window(argv, elsewhere,
                                                   os.path.join(work, what + ".log"), env)
            try:
                session.rename(accessible, "*.txt", "{$1}.md")
                wait_for("%s: the renames in the folder" % what,
                         lambda: sorted(os.listdir(folder)) == expected, 120)
            except TimeoutError:
                problems.append("%s: %r left %s renamed nothing there (%s)" %
                                (what, argv, sorted(os.listdir(folder)),
                                 sorted(os.listdir(elsewhere))))
            finally:
                stop(app)
                wait_for("the window to go", lambda: next(session.applications(), None) is None)
    return problems


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: filemanagers_test.py PATH_TO_TAVRIX MENUS_FOLDER")
    program, menus = sys.argv[1:]
    if os.environ.get("TAVRIX_ATSPI_INNER") != "1" and missing_tools() is None:
        env = dict(os.environ, TAVRIX_ATSPI_INNER="1")
        return subprocess.call(["dbus-run-session", "--", sys.executable, __file__] + sys.argv[1:],
                               env=env)
    work = tempfile.mkdtemp(prefix="tavrix-menus-")
    try:
        problems, commands = check_files(menus)
        for p in problems:
            print("menu file: " + p)
        skipped = []
        try:
            found = check_extension(menus, work)
        except ImportError as e:
            found = None
            skipped.append("the Python extension (%s)" % e)
        if found is None:
            skipped.append("the Python extension (no Nautilus or Caja bindings)")
        else:
            problems += found
            for p in found:
                print("extension: " + p)
        if os.environ.get("TAVRIX_ATSPI_INNER") == "1":
            try:
                found = check_commands(program, commands, work)
            except (TimeoutError, Failed) as e:
                found = [str(e)]
            problems += found
            for p in found:
                print("command: " + p)
        else:
            skipped.append("the commands in a window (%s)" % missing_tools())
        for s in skipped:
            print("skipped: " + s)
        if problems:
            return 1
        print("file managers: the menu files are whole, the extension offers and starts Tavrix, "
              "and %d commands open the window on the folder" % len(commands))
        return SKIP if skipped else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
