#!/usr/bin/env python3
"""One window program per settings file, on the real tovirel under Xvfb
without a window manager: a second start with the same settings file
raises the first window (mapped again if unmapped, as a minimized one
would be) and ends at once without touching the port or the
settings; one with other settings opens a window of its own; `tovirel tune`
names the window as the holder of its port.

usage: single_window_test.py LINE_RECORDER TOVIREL CLOSE_WINDOW"""
import os
import pty
import subprocess
import sys
import tempfile

from x_window import BOX_TITLE, TITLE, output, port_held, wait_for, windows


def stacking():
    """Top-level windows, bottom first, as the X server stacks them (xwininfo lists the top first)."""
    ids = []
    for line in output("xwininfo", "-root", "-children").splitlines():
        words = line.split()
        if words and words[0].startswith("0x"):
            ids.append(str(int(words[0], 16)))
    return ids[::-1]


def above(upper, lower):
    order = stacking()
    return upper in order and lower in order and order.index(upper) > order.index(lower)


def lock_holder(path):
    """The process holding the pseudo-terminal's lock, from /proc/locks."""
    inode = os.stat(path).st_ino
    with open("/proc/locks", encoding="ascii") as locks:
        for line in locks:
            words = line.split()
            if words[1] == "FLOCK" and int(words[5].split(":")[2]) == inode:
                return int(words[4])
    return None


class Station:
    """A settings folder whose file names a pseudo-terminal of its own."""

    def __init__(self, name):
        self.config = tempfile.mkdtemp(prefix=f"tovirel-single-{name}-")
        self.settings = os.path.join(self.config, "tovirel", "tovirel.ini")
        os.makedirs(os.path.dirname(self.settings))
        self.master, self.slave = pty.openpty()
        self.port = os.ttyname(self.slave)
        with open(self.settings, "w", encoding="utf-8") as file:
            # Russian whatever the machine's language, for tune's words below.
            file.write(f"[setting]\nLanguage=ru\nPort={self.port}\n")

    def env(self, **more):
        return dict(os.environ, XDG_CONFIG_HOME=self.config, **more)

    def untouched(self):
        with open(self.settings, "rb") as file:
            return file.read(), os.stat(self.settings).st_mtime_ns


def start_window(tovirel, station, seen, recorder):
    """A window under the line recorder: a bare pseudo-terminal has no modem lines."""
    record = os.path.join(station.config, "window.record")
    program = subprocess.Popen([tovirel], env=station.env(LD_PRELOAD=recorder, TOVIREL_LINE_RECORD=record))
    found = wait_for("a new window", lambda: [w for w in windows(TITLE) if w not in seen])
    wait_for("its port to open", lambda: port_held(station.port))
    return program, found[0]


def main():
    recorder, tovirel, close_window = (os.path.abspath(a) for a in sys.argv[1:])
    first, other = Station("first"), Station("other")
    record = os.path.join(first.config, "second.record")
    programs = []
    try:
        program, first_window = start_window(tovirel, first, [], recorder)
        programs.append(program)
        before = first.untouched()
        holder = lock_holder(first.port)
        assert holder == program.pid, (holder, program.pid)

        # Other settings: a window of its own, placed where the first is, over it.
        program, other_window = start_window(tovirel, other, [first_window], recorder)
        programs.append(program)
        wait_for("the other window over the first", lambda: above(other_window, first_window))

        # Under the line recorder, so any line call on a port would show.
        second = subprocess.run([tovirel], env=first.env(LD_PRELOAD=recorder, TOVIREL_LINE_RECORD=record),
                                capture_output=True, text=True, timeout=15)
        assert second.returncode == 0, (second.returncode, second.stderr)
        assert second.stdout == "" and second.stderr == "", (second.stdout, second.stderr)
        wait_for("the first window raised", lambda: above(first_window, other_window))
        assert sorted(windows(TITLE)) == sorted([first_window, other_window]), windows(TITLE)
        assert not windows(BOX_TITLE), "no message box"
        assert not os.path.exists(record) or os.path.getsize(record) == 0, "no line call"
        assert lock_holder(first.port) == programs[0].pid, "the port stays with the first"
        assert first.untouched() == before, "the settings file is untouched"
        assert all(p.poll() is None for p in programs), "both windows run on"

        # Without a window manager, an unmapped window stands for a minimized one.
        output("xdotool", "windowunmap", "--sync", first_window)
        assert first_window not in windows(TITLE)
        again = subprocess.run([tovirel], env=first.env(), capture_output=True, text=True, timeout=15)
        assert again.returncode == 0, (again.returncode, again.stderr)
        wait_for("the first window back", lambda: first_window in windows(TITLE))
        wait_for("the first window on top", lambda: above(first_window, other_window))
        assert first.untouched() == before

        # (port, settings folder, exit status, what stderr says)
        def held(port):
            return f"Порт {port} занят окном Tovirel: выберите канал в окне или закройте его.\n"
        link = os.path.join(first.config, "ttyUSB-link")
        os.symlink(first.port, link)
        cases = [
            (first.port, first, 4, held(first.port)),
            # The same device under another name.
            (link, first, 4, held(link)),
            # Another program's lock, as far as this settings file's window knows.
            (other.port, first, 4, f"Порт {other.port} отсутствует, или занят!\n"),
        ]
        for port, station, status, said in cases:
            tune = subprocess.run([tovirel, "tune", "7.16", "--port", port], env=station.env(),
                                  capture_output=True, text=True, timeout=15)
            assert tune.returncode == status, (port, tune.returncode, tune.stderr)
            assert tune.stderr == said, (port, tune.stderr)
        assert first.untouched() == before, "tune left the settings alone"
        assert lock_holder(first.port) == programs[0].pid

        for window in (first_window, other_window):
            output(close_window, window)
        for program in programs:
            assert program.wait(timeout=15) == 0
    finally:
        for program in programs:
            if program.poll() is None:
                program.kill()
    return 0


if __name__ == "__main__":
    sys.exit(main())
