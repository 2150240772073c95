#!/usr/bin/python3
"""The window as a screen reader sees it, over the accessibility bus (AT-SPI).

Starts Xvfb, a private session bus with the accessibility bus, and the window in a folder of its
own; walks the window's accessible tree and fails on any control that takes the focus without a
name; then types both patterns, presses Execute and OK through the bus, as a screen reader user
would, and reads the result list back through its text interface.

Usage: atspi_test.py PATH_TO_TAVRIX   (run by ctest; exits 77, skipped, without pyatspi or Xvfb)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: atspi_test.py PATH_TO_TAVRIX")
    if os.environ.get("TAVRIX_ATSPI_INNER") != "1":
        for tool in ("Xvfb", "dbus-run-session", "dbus-send"):
            if shutil.which(tool) is None:
                print("skipped: %s is missing" % tool)
                return SKIP
        try:
            import pyatspi  # noqa: F401
        except ImportError:
            print("skipped: python3-pyatspi is missing")
            return SKIP
        env = dict(os.environ, TAVRIX_ATSPI_INNER="1")
        return subprocess.call(["dbus-run-session", "--", sys.executable, __file__, sys.argv[1]],
                               env=env)
    try:
        return run_inside(sys.argv[1])
    except TimeoutError as e:
        print(e)
        return 1


def wait_for(what, test, seconds=90):
    end = time.time() + seconds
    while time.time() < end:
        found = test()
        if found:
            return found
        time.sleep(0.1)
    raise TimeoutError("timed out waiting for " + what)


def walk(node, depth=0):
    yield node
    if depth > 40:
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def run_inside(program):
    work = tempfile.mkdtemp(prefix="tavrix-atspi-")
    xvfb = bus = app = None
    read_fd = None
    try:
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                                 "1024x768x24", "-nolisten", "tcp"], pass_fds=(write_fd,),
                                stderr=subprocess.DEVNULL)
        os.close(write_fd)
        # The pipe stays open while Xvfb runs: it may write to it again, and a closed pipe ends it.
        display = ":" + os.read(read_fd, 32).decode().split()[0]
        os.environ["DISPLAY"] = display
        bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                               stderr=subprocess.DEVNULL)

        def bus_ready():
            return subprocess.run(["dbus-send", "--session", "--dest=org.a11y.Bus",
                                   "--print-reply", "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                                  stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL).returncode == 0

        # The window looks for the accessibility bus once, when it starts: the bus and its
        # registry are up first.
        wait_for("the accessibility bus", bus_ready)
        import pyatspi
        pyatspi.Registry.getDesktop(0)

        folder = os.path.join(work, "photos")
        os.makedirs(folder)
        for name in ("a.txt", "b.txt", "keep.doc"):
            open(os.path.join(folder, name), "w").close()
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                   XDG_STATE_HOME=os.path.join(work, "state"), QT_QPA_PLATFORM="xcb")
        log = open(os.path.join(work, "tavrix.log"), "w")
        app = subprocess.Popen([program], cwd=folder, env=env, stderr=log, stdout=log)

        desktop = pyatspi.Registry.getDesktop(0)

        def find_app():
            for i in range(desktop.childCount):
                a = desktop.getChildAtIndex(i)
                if a is not None and a.name in ("tavrix", "Tavrix"):
                    return a
            return None

        try:
            accessible = wait_for("the window on the accessibility bus", find_app)
        except TimeoutError as e:
            log.flush()
            with open(os.path.join(work, "tavrix.log")) as f:
                print("%s; the window said:\n%s" % (e, f.read()[-3000:]))
            print("its process %s" % ("runs" if app.poll() is None else
                                      "ended with %s" % app.returncode))
            return 1
        wait_for("the window's controls",
                 lambda: any(n.getRole() == pyatspi.ROLE_PUSH_BUTTON for n in walk(accessible)))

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
        if problems:
            print("\n".join(sorted(set(problems))))
            return 1

        def named(role, name):
            def look():
                for n in walk(accessible):
                    if n.getRole() == role and n.name == name:
                        return n
                return None
            return wait_for("%s '%s'" % (role, name), look)

        named(pyatspi.ROLE_TEXT, "Old Filename Pattern").queryEditableText().setTextContents(
            "*.txt")
        named(pyatspi.ROLE_TEXT, "New Filename Pattern").queryEditableText().setTextContents(
            "{$1}.md")
        named(pyatspi.ROLE_PUSH_BUTTON, "Execute").queryAction().doAction(0)

        def ok_button():
            for i in range(desktop.childCount):
                a = desktop.getChildAtIndex(i)
                if a is None or a.name not in ("tavrix", "Tavrix"):
                    continue
                for n in walk(a):
                    if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name in ("OK", "&OK"):
                        return n
            return None

        wait_for("the finished box's OK", ok_button).queryAction().doAction(0)
        wait_for("the renames", lambda: sorted(os.listdir(folder)) == ["a.md", "b.md", "keep.doc"])
        text = named(pyatspi.ROLE_TEXT, "File List").queryText()
        lines = sorted(text.getText(0, text.characterCount).split("\n"))
        expected = [os.path.join(folder, "a.txt"), os.path.join(folder, "b.txt")]
        if lines != expected:
            print("the result list reads %r, expected %r" % (lines, expected))
            return 1
        print("atspi: every focusable control has a name; the result list reads back its %d lines"
              % len(lines))
        return 0
    finally:
        if read_fd is not None:
            os.close(read_fd)
        for p in (app, bus, xvfb):
            if p is not None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
