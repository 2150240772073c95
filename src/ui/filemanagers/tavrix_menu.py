"""'Rename files with Tavrix...' in the context menu of GNOME Files (nautilus-python) and of Caja
(caja-python), on a folder and on the background of the folder shown: opens Tavrix's window on
that folder. 'Rename with Tavrix...' on any other selection (one file, or several files and
folders): opens the window on exactly the entries chosen.

The same file is installed in both extension folders; where it was loaded from tells which file
manager runs it. Only local entries (with a path) are offered.
"""
import os

import gi

_CAJA = os.sep + "caja-python" + os.sep in os.path.abspath(__file__)
if _CAJA:
    gi.require_version("Caja", "2.0")
    from gi.repository import Caja as FileManager  # noqa: E402
else:
    try:
        gi.require_version("Nautilus", "4.0")
    except ValueError:
        gi.require_version("Nautilus", "3.0")
    from gi.repository import Nautilus as FileManager  # noqa: E402
from gi.repository import GLib, GObject  # noqa: E402

_LABELS = {
    "de": "Dateien mit Tavrix umbenennen...",
    "fr": "Renommer des fichiers avec Tavrix...",
}
_ENGLISH = "Rename files with Tavrix..."
# The item on a selection of entries.
_PICKED_LABELS = {
    "de": "Mit Tavrix umbenennen...",
    "fr": "Renommer avec Tavrix...",
}
_PICKED_ENGLISH = "Rename with Tavrix..."


def label(labels=None, english=_ENGLISH):
    """The menu item's text in the user's language, chosen as gettext chooses it: the locale is
    the first of $LC_ALL, $LC_MESSAGES and $LANG that is set; unless it is exactly C or POSIX,
    the list in $LANGUAGE comes first. English otherwise."""
    labels = _LABELS if labels is None else labels
    locale = next((os.environ[v] for v in ("LC_ALL", "LC_MESSAGES", "LANG")
                   if os.environ.get(v)), "C")
    if locale in ("C", "POSIX"):
        return english
    for value in os.environ.get("LANGUAGE", "").split(":") + [locale]:
        language = value.split(".")[0].split("@")[0].split("_")[0]
        if language in labels:
            return labels[language]
    return english


def local_folder(info):
    """The path of the file manager's item when it is a local folder, otherwise None."""
    if info is None or not info.is_directory():
        return None
    location = info.get_location()
    return location.get_path() if location is not None else None


def local_path(info):
    """The path of the file manager's item when it is local (a file or a folder), else None."""
    location = info.get_location() if info is not None else None
    return location.get_path() if location is not None else None


def names(paths):
    """The hint of the item on a selection: the first names chosen, and how many there are."""
    shown = ", ".join(os.path.basename(p) for p in paths[:3])
    return shown if len(paths) <= 3 else "%s, ... (%d)" % (shown, len(paths))


def open_window(_item, paths):
    """Starts Tavrix on paths (one folder, or the entries chosen): no shell, each path one
    argument, after "--"."""
    GLib.spawn_async(["tavrix", "--"] + list(paths), flags=GLib.SpawnFlags.SEARCH_PATH)


class TavrixMenu(GObject.GObject, FileManager.MenuProvider):
    def _items(self, name, info):
        folder = local_folder(info)
        if folder is None:
            return []
        item = FileManager.MenuItem(name="Tavrix::" + name, label=label(),
                                    tip=folder, icon="tavrix")
        item.connect("activate", open_window, [folder])
        return [item]

    def _picked_items(self, files):
        """The item on a selection that is not one folder alone: every chosen entry, or none
        when one of them is not local."""
        paths = [local_path(info) for info in files]
        if not paths or None in paths:
            return []
        item = FileManager.MenuItem(name="Tavrix::RenameSelection",
                                    label=label(_PICKED_LABELS, _PICKED_ENGLISH),
                                    tip=names(paths),
                                    icon="tavrix")
        item.connect("activate", open_window, paths)
        return [item]

    # Nautilus 43 and later pass (files); Caja and older Nautilus (window, files).
    def get_file_items(self, *args):
        files = args[-1]
        if len(files) == 1 and files[0].is_directory():
            return self._items("RenameFolder", files[0])
        return self._picked_items(files)

    # Nautilus 43 and later pass (folder); Caja and older Nautilus (window, folder).
    def get_background_items(self, *args):
        return self._items("RenameHere", args[-1])
