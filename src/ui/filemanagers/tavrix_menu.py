"""'Rename files with Tavrix...' in the context menu of GNOME Files (nautilus-python) and of Caja
(caja-python), on a folder and on the background of the folder shown: opens Tavrix's window on
that folder.

The same file is installed in both extension folders; where it was loaded from tells which file
manager runs it. Only local folders (with a path) are offered.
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


def label():
    """The menu item's text in the user's language, chosen as gettext chooses it: the locale is
    the first of $LC_ALL, $LC_MESSAGES and $LANG that is set; unless it is exactly C or POSIX,
    the list in $LANGUAGE comes first. English otherwise."""
    locale = next((os.environ[v] for v in ("LC_ALL", "LC_MESSAGES", "LANG")
                   if os.environ.get(v)), "C")
    if locale in ("C", "POSIX"):
        return _ENGLISH
    for value in os.environ.get("LANGUAGE", "").split(":") + [locale]:
        language = value.split(".")[0].split("@")[0].split("_")[0]
        if language in _LABELS:
            return _LABELS[language]
    return _ENGLISH


def local_folder(info):
    """The path of the file manager's item when it is a local folder, otherwise None."""
    if info is None or not info.is_directory():
        return None
    location = info.get_location()
    return location.get_path() if location is not None else None


def open_window(_item, folder):
    """Starts Tavrix on folder: no shell, the path as one argument, after "--"."""
    GLib.spawn_async(["tavrix", "--", folder], flags=GLib.SpawnFlags.SEARCH_PATH)


class TavrixMenu(GObject.GObject, FileManager.MenuProvider):
    def _items(self, name, info):
        folder = local_folder(info)
        if folder is None:
            return []
        item = FileManager.MenuItem(name="Tavrix::" + name, label=label(),
                                    tip=folder, icon="tavrix")
        item.connect("activate", open_window, folder)
        return [item]

    # Nautilus 43 and later pass (files); Caja and older Nautilus (window, files).
    def get_file_items(self, *args):
        files = args[-1]
        return self._items("RenameFolder", files[0]) if len(files) == 1 else []

    # Nautilus 43 and later pass (folder); Caja and older Nautilus (window, folder).
    def get_background_items(self, *args):
        return self._items("RenameHere", args[-1])
