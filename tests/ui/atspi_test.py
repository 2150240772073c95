#!/usr/bin/python3
"""The window as a screen reader sees it, over the accessibility bus (AT-SPI).

Starts Xvfb, a private session bus with the accessibility bus, and the window in a folder of its
own; walks the window's accessible tree and fails on any control that takes the focus without a
name; then types both patterns, presses Execute and OK through the bus, as a screen reader user
would, and reads the result list back through its text interface.

Usage: atspi_test.py PATH_TO_TAVRIX   (run by ctest; exits 77, skipped, without pyatspi or Xvfb)
"""
import os
import sys

from atspi_session import run_check, settled, stop, walk, wait_for


def main():
    return run_check(__file__, check_window, "tavrix-atspi-")


def check_window(session, program, work):
    import pyatspi
    folder = os.path.join(work, "photos")
    os.makedirs(folder)
    for name in ("a.txt", "b.txt", "keep.doc"):
        open(os.path.join(folder, name), "w").close()
    env = dict(os.environ, XDG_STATE_HOME=os.path.join(work, "state"))
    app, accessible = session.start_window([os.path.abspath(program)], folder, os.path.join(work, "tavrix.log"),
                                           env)
    try:
        problems = settled("the window's accessible tree", lambda: nameless(accessible))
        if problems:
            print("\n".join(sorted(set(problems))))
            return 1

        session.rename(accessible, "*.txt", "{$1}.md")
        wait_for("the renames", lambda: sorted(os.listdir(folder)) == ["a.md", "b.md", "keep.doc"])

        def read_list():
            text = session.named(accessible, pyatspi.ROLE_TEXT, "File List").queryText()
            return sorted(text.getText(0, text.characterCount).split("\n"))

        expected = [os.path.join(folder, "a.txt"), os.path.join(folder, "b.txt")]
        # The list is filled as the run reports: it is read until it holds the run's lines.
        try:
            lines = wait_for("the result list's lines", lambda: read_list() == expected and expected, 60)
        except TimeoutError:
            lines = settled("the result list's text", read_list)
        if lines != expected:
            print("the result list reads %r, expected %r" % (lines, expected))
            return 1
        print("atspi: every focusable control has a name; the result list reads back its %d lines"
              % len(lines))
        return 0
    finally:
        stop(app)


def nameless(accessible):
    """The controls below accessible that take the focus without a name."""
    import pyatspi
    problems = []
    for node in walk(accessible):
        states = node.getState()
        if states.contains(pyatspi.STATE_FOCUSABLE) and not node.name.strip():
            chain = []
            parent = node.parent
            while parent is not None and len(chain) < 4:
                chain.append("%s '%s'" % (parent.getRoleName(), parent.name))
                parent = parent.parent
            problems.append("%s without a name, in %s" % (node.getRoleName(),
                                                         " in ".join(chain)))
    return problems


if __name__ == "__main__":
    sys.exit(main())
