"""Helpers for driving the real Linux window on an X display: finding
windows, clicking and typing through XTest (xdotool), reading the
clipboard and the primary selection, and a pseudo-terminal's lock."""
import fcntl
import os
import subprocess
import time

TITLE = "^Tovirel  v 1.4"
BOX_TITLE = "^tovirel$"


def output(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def wait_for(what, probe, limit=15):
    """Polls until probe gives a true value; the limit only stops a hang."""
    deadline = time.monotonic() + limit
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"never saw {what}")
        time.sleep(0.05)


def windows(name):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], capture_output=True, text=True)
    return found.stdout.split()


def menus():
    """The drop-down menus on show: FLTK's menu windows have neither name nor class, only their type."""
    found = []
    for window in windows(""):
        kind = subprocess.run(["xprop", "-id", window, "_NET_WM_WINDOW_TYPE"], capture_output=True, text=True)
        if "_NET_WM_WINDOW_TYPE_MENU" in kind.stdout:
            found.append(window)
    return found


def selection(which):
    read = subprocess.run(["xclip", "-o", "-selection", which], capture_output=True, text=True, timeout=5)
    return read.stdout if read.returncode == 0 else None


def port_held(path):
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        fcntl.flock(fd, fcntl.LOCK_UN)
        return False
    except BlockingIOError:
        return True
    finally:
        os.close(fd)


class Window:
    def __init__(self, window_id, points, dpi):
        self.id = window_id
        self.points = points
        self.dpi = dpi
        geometry = dict(line.split("=") for line in output("xdotool", "getwindowgeometry", "--shell", window_id).split())
        self.x, self.y = int(geometry["X"]), int(geometry["Y"])
        self.width, self.height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])

    def scaled(self, pixels):
        return (pixels * self.dpi + 48) // 96

    def at(self, name, dx=None, dy=None):
        """A point of a control, by default its centre, in layout pixels from its corner."""
        left, top, width, height = self.points[name]
        dx = width // 2 if dx is None else dx
        dy = height // 2 if dy is None else dy
        return self.x + self.scaled(left + dx), self.y + self.scaled(top + dy)

    def click(self, name, dx=None, dy=None, times=1):
        x, y = self.at(name, dx, dy)
        output("xdotool", "mousemove", "--sync", str(x), str(y), "click", "--repeat", str(times), "--delay", "80", "1")

    def keys(self, *keys):
        output("xdotool", "windowfocus", "--sync", self.id, "key", "--delay", "30", *keys)

    def picture(self, name):
        return self.area(*self.points[name])

    def area(self, left, top, width, height):
        """The screen's RGB bytes over a part of the window, in layout pixels."""
        size = f"{self.scaled(left + width) - self.scaled(left)}x{self.scaled(top + height) - self.scaled(top)}"
        place = f"+{self.x + self.scaled(left)}+{self.y + self.scaled(top)}"
        return subprocess.run(["import", "-window", "root", "-crop", size + place, "-depth", "8", "rgb:-"],
                              check=True, capture_output=True).stdout


def expect_copied(text):
    wait_for(f"{text!r} on the clipboard", lambda: selection("clipboard") == text)
    wait_for(f"{text!r} as the primary selection", lambda: selection("primary") == text)


def layout_points(program):
    """The controls' places as the layout_points helper prints them."""
    points = {}
    for line in output(program).splitlines():
        name, *place = line.split()
        points[name] = tuple(int(n) for n in place)
    return points
