#!/usr/bin/python3
"""New names typed in the preview's table over the accessibility bus (AT-SPI), as a screen
reader user or a test tool would: the window on a folder of a.txt, b.txt and c.txt, a pattern
adding "x" to each name; then the "New name" cells of a.txt and b.txt set through their
editable text (a swap), that of c.txt typed with the keyboard after the cell took the focus
through the bus; Execute and the finished box's OK pressed through the bus. The folder must then
hold the swap and the typed name, and the cells must have read "edited by hand" before.

Usage: atspi_cell_test.py PATH_TO_TAVRIX   (run by ctest; exits 77, skipped, without pyatspi or Xvfb)
"""
import os
import subprocess
import sys

from atspi_session import run_check, settled, stop, wait_for


def main():
    return run_check(__file__, check_cells, "tavrix-atspi-cell-")


def files(folder):
    """The folder as "name:content", sorted."""
    out = []
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name)) as f:
            out.append(name + ":" + f.read())
    return out


def check_cells(session, program, work):
    import pyatspi
    folder = os.path.join(work, "photos")
    os.makedirs(folder)
    for name in ("a", "b", "c"):
        with open(os.path.join(folder, name + ".txt"), "w") as f:
            f.write(name)
    env = dict(os.environ, XDG_STATE_HOME=os.path.join(work, "state"))
    app, accessible = session.start_window([os.path.abspath(program), folder], folder,
                                           os.path.join(work, "tavrix.log"), env)
    try:
        for name, text in (("Old Filename Pattern", "*.txt"),
                           ("New Filename Pattern", "{$1}x.txt")):
            settled("typing into '%s'" % name,
                    lambda: session.named(accessible, pyatspi.ROLE_TEXT,
                                          name).queryEditableText().setTextContents(text))
        grid = session.named(accessible, pyatspi.ROLE_TABLE, "Preview")

        def rows():
            """Each entry's row and what its cells read, once the preview shows the pattern."""
            table = grid.queryTable()
            shown = {}
            for r in range(table.nRows):
                cells = [table.getAccessibleAt(r, c).name for c in range(table.nColumns)]
                shown[cells[0]] = (r, cells)
            return len(shown) == 3 and shown["a.txt"][1][1] == "ax.txt" and shown

        shown = wait_for("the preview of the pattern", rows)
        table = grid.queryTable()

        def cell(entry, column):
            return table.getAccessibleAt(shown[entry][0], column)

        # Through the cells' editable text: the swap.
        for entry, typed in (("a.txt", "b.txt"), ("b.txt", "a.txt")):
            settled("setting the new name of " + entry,
                    lambda: cell(entry, 1).queryEditableText().setTextContents(typed))
        wait_for("the typed names in their cells",
                 lambda: cell("a.txt", 1).name == "b.txt" and cell("b.txt", 1).name == "a.txt")
        outcomes = [cell(e, 2).name for e in ("a.txt", "b.txt")]
        if outcomes != ["edited by hand"] * 2:
            print("the edited rows read %r" % outcomes)
            return 1
        text = cell("a.txt", 1).queryText()
        if text.getText(0, -1) != "b.txt":
            print("the cell's text reads %r" % text.getText(0, -1))
            return 1

        # With the keyboard, once the cell has the focus (F2, the name, Enter): on the Preview
        # page, chosen through the bus.
        settled("choosing the page Preview",
                lambda: session.named(accessible, pyatspi.ROLE_PAGE_TAB,
                                      "Preview").queryAction().doAction(0))
        settled("the focus on the cell of c.txt", lambda: cell("c.txt", 1).queryComponent().grabFocus())
        wait_for("the cell of c.txt focused",
                 lambda: cell("c.txt", 1).getState().contains(pyatspi.STATE_FOCUSED))
        subprocess.run(["xdotool", "key", "F2", "ctrl+a"], check=True)
        subprocess.run(["xdotool", "type", "--delay", "20", "new.txt"], check=True)
        subprocess.run(["xdotool", "key", "Return"], check=True)
        wait_for("the name typed for c.txt", lambda: cell("c.txt", 1).name == "new.txt")

        if os.environ.get("TAVRIX_SCREENSHOT"):
            subprocess.run(["xwd", "-root", "-silent", "-out", os.environ["TAVRIX_SCREENSHOT"]])

        session.press_execute(accessible)
        expected = ["a.txt:b", "b.txt:a", "new.txt:c"]
        wait_for("the renames", lambda: files(folder) == expected)
        print("atspi: the swap set through the cells' text and the name typed into a cell "
              "were renamed: %s" % ", ".join(files(folder)))
        return 0
    finally:
        stop(app)


if __name__ == "__main__":
    sys.exit(main())
