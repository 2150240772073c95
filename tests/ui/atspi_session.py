"""A desktop session for tests that talk to the window over the accessibility bus (AT-SPI):
Xvfb, a private session bus (the caller runs inside dbus-run-session, see reexec_in_session) and
the accessibility bus; then the window started as a user would, found on the bus, and driven as
a screen reader user would drive it."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77


class Failed(Exception):
    """A step of the session did not happen; the message says which."""


def missing_tools():
    """Why the session cannot be had here, or None."""
    for tool in ("Xvfb", "dbus-run-session", "dbus-send"):
        if shutil.which(tool) is None:
            return "%s is missing" % tool
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        return "python3-pyatspi is missing"
    return None


def reexec_in_session(script, args):
    """Runs script with args again inside a private session bus; returns its exit status, or
    SKIP with a message when the tools are missing. Inside, returns None."""
    if os.environ.get("TAVRIX_ATSPI_INNER") == "1":
        return None
    why = missing_tools()
    if why is not None:
        print("skipped: " + why)
        return SKIP
    env = dict(os.environ, TAVRIX_ATSPI_INNER="1")
    return subprocess.call(["dbus-run-session", "--", sys.executable, script] + args, env=env)


def bus_errors():
    """What the accessibility bus raises for an object that is not (or no longer) there: a window
    that is still exporting its tree, or one on its way out, answers "No such object path" for a
    while. Such an answer means "not yet", never "no"."""
    try:
        from gi.repository import GLib
        return (GLib.Error,)
    except ImportError:
        return ()


def wait_for(what, test, seconds=180):
    """Asks test() until it answers something true, and returns that. A busy machine may take
    long to show anything, so the bound is generous; the wait ends as soon as the answer is
    there. An answer the bus refuses is asked again."""
    end = time.monotonic() + seconds
    refused = None
    while True:
        try:
            found = test()
            if found:
                return found
        except bus_errors() as e:
            refused = e
        if time.monotonic() >= end:
            break
        time.sleep(0.1)
    raise TimeoutError("timed out waiting for " + what +
                       ("" if refused is None else " (the bus last said: %s)" % refused))


def settled(what, step, seconds=180):
    """Runs step() until the bus lets it finish (see wait_for); returns what it returned."""
    return wait_for(what, lambda: (step(),), seconds)[0]


def walk(node, depth=0):
    yield node
    if depth > 40:
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


class Session:
    """Xvfb and the accessibility bus, up for the life of the object (use it with `with`)."""

    def __init__(self):
        self._processes = []
        self._read_fd = None

    def __enter__(self):
        read_fd, write_fd = os.pipe()
        self._read_fd = read_fd
        self._processes.append(subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24", "-nolisten",
             "tcp"], pass_fds=(write_fd,), stderr=subprocess.DEVNULL))
        os.close(write_fd)
        # The pipe stays open while Xvfb runs: it may write to it again, and a closed pipe ends it.
        os.environ["DISPLAY"] = ":" + os.read(read_fd, 32).decode().split()[0]
        self._processes.append(subprocess.Popen(
            ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
            stderr=subprocess.DEVNULL))

        def bus_ready():
            return subprocess.run(["dbus-send", "--session", "--dest=org.a11y.Bus",
                                   "--print-reply", "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                                  stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL).returncode == 0

        # The window looks for the accessibility bus once, when it starts: the bus and its
        # registry are up first.
        wait_for("the accessibility bus", bus_ready)
        import pyatspi
        self.desktop = pyatspi.Registry.getDesktop(0)
        return self

    def __exit__(self, *exc):
        for p in reversed(self._processes):
            stop(p)
        if self._read_fd is not None:
            os.close(self._read_fd)
        return False

    def applications(self):
        for i in range(self.desktop.childCount):
            a = self.desktop.getChildAtIndex(i)
            if a is not None and a.name in ("tavrix", "Tavrix"):
                yield a

    def display_accepts(self):
        """Whether the X server's socket takes a connection now."""
        import socket
        number = os.environ["DISPLAY"].lstrip(":").split(".")[0]
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            try:
                s.connect("/tmp/.X11-unix/X" + number)
                return True
            except OSError:
                return False

    def start_window(self, argv, cwd, log_path, env=None):
        """Starts the window with argv, as a desktop would; returns (process, its accessible
        application). A window that ends before it shows up (on a busy machine, the display may
        refuse it for a moment) is started again, twice at most, once the display takes a
        connection. Raises Failed with what the window said when it does not show up."""
        env = dict(env or os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                   QT_QPA_PLATFORM="xcb")
        import pyatspi
        said = ""
        for attempt in range(3):
            log = open(log_path, "w")
            app = subprocess.Popen(argv, cwd=cwd, env=env, stderr=log, stdout=log)
            try:
                found = wait_for("the window on the accessibility bus",
                                 lambda: next(self.applications(), None) or
                                 (app.poll() is not None and "ended"))
                if found == "ended":
                    log.close()
                    with open(log_path) as f:
                        said += "attempt %d: %s\n" % (attempt + 1, f.read()[-1000:])
                    wait_for("the display", self.display_accepts, 60)
                    continue
                accessible = found
                wait_for("the window's controls",
                         lambda: any(n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                     for n in walk(accessible)))
            except TimeoutError as e:
                log.flush()
                with open(log_path) as f:
                    said += f.read()[-3000:]
                state = "runs" if app.poll() is None else "ended with %s" % app.returncode
                stop(app)
                raise Failed("%s; the window said:\n%s\nits process %s" % (e, said, state))
            return app, accessible
        raise Failed("the window ended three times before it showed up; it said:\n" + said)

    def named(self, accessible, role, name):
        def look():
            for n in walk(accessible):
                if n.getRole() == role and n.name == name:
                    return n
            return None
        return wait_for("%s '%s'" % (role, name), look)

    def rename(self, accessible, old_pattern, new_pattern):
        """Types both patterns, presses Execute, then OK in the finished box, through the bus."""
        import pyatspi
        for name, text in (("Old Filename Pattern", old_pattern),
                           ("New Filename Pattern", new_pattern)):
            settled("typing into '%s'" % name,
                    lambda: self.named(accessible, pyatspi.ROLE_TEXT,
                                       name).queryEditableText().setTextContents(text))
        self.press_execute(accessible)

    def press_execute(self, accessible):
        """Presses Execute, then OK in the finished box, through the bus."""
        import pyatspi
        settled("pressing Execute",
                lambda: self.named(accessible, pyatspi.ROLE_PUSH_BUTTON,
                                   "Execute").queryAction().doAction(0))

        def ok_button():
            for a in self.applications():
                for n in walk(a):
                    if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name in ("OK", "&OK"):
                        return n
            return None

        settled("pressing the finished box's OK",
                lambda: wait_for("the finished box's OK", ok_button).queryAction().doAction(0))


def stop(process):
    process.terminate()
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def run_check(script, check, prefix):
    """A test's main: with the window's path as the one argument, runs check(session, tavrix,
    work) in a session of its own (reexec_in_session) and a fresh work folder named prefix...;
    its exit status (1 when the bus timed out or a check failed)."""
    if len(sys.argv) != 2:
        sys.exit("usage: %s PATH_TO_TAVRIX" % os.path.basename(script))
    outer = reexec_in_session(script, sys.argv[1:])
    if outer is not None:
        return outer
    work = tempfile.mkdtemp(prefix=prefix)
    try:
        with Session() as session:
            return check(session, sys.argv[1], work)
    except (TimeoutError, Failed) as e:
        print(e)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
