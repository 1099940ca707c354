#!/usr/bin/env python3
"""One program per settings file, on the real tovirel under Xvfb without a
window manager: a second start with the same settings file raises the
first window (mapped again if unmapped, as a minimized one would be) and
ends at once without touching the port or the settings, even while a
stray peer sits silent on the window's lock; one with other settings opens
a window of its own; `tovirel tune` names the window as the holder of its
port, `tovirel serve` and `tovirel port` the window as the holder of the
settings; a window started while `tovirel serve` holds its settings says so
and ends with status 9; a lock another user's program holds is not obeyed.

usage: single_window_test.py LINE_RECORDER TOVIREL CLOSE_WINDOW"""
import os
import pty
import shutil
import signal
import socket
import subprocess
import sys
import tempfile

from net import free_port
from settings_lock import lock_address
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
        """Under the line recorder: a bare pseudo-terminal has no modem lines."""
        lines = dict(LD_PRELOAD=RECORDER, TOVIREL_LINE_RECORD=os.path.join(self.config, "lines.record"))
        return dict(os.environ, XDG_CONFIG_HOME=self.config, **dict(lines, **more))

    def untouched(self):
        with open(self.settings, "rb") as file:
            return file.read(), os.stat(self.settings).st_mtime_ns


def still_waiting(peer):
    """True while the holder keeps the peer's connection open."""
    try:
        return peer.recv(1, socket.MSG_DONTWAIT) != b""
    except BlockingIOError:
        return True


def window_beside_service(tovirel, seen):
    """`tovirel serve` holds the settings: a window start says so on its
    error stream and in a box, and ends with status 9."""
    station = Station("served")
    service = subprocess.Popen([tovirel, "serve", f"--rigctl={free_port()}"], env=station.env(),
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        assert "rigctld:" in service.stdout.readline()
        window = subprocess.Popen([tovirel], env=station.env(), stderr=subprocess.PIPE, text=True)
        box = wait_for("the message box", lambda: windows(BOX_TITLE))
        assert sorted(windows(TITLE)) == sorted(seen), "no window of its own"
        output("xdotool", "windowfocus", "--sync", box[0], "key", "Return")
        _, said = window.communicate(timeout=15)
        assert window.returncode == 9, (window.returncode, said)
        assert said == (f"Настройки {station.settings} заняты службой tovirel serve (процесс {service.pid}). "
                        f"Сначала остановите её: systemctl --user stop tovirel-serve (или kill {service.pid}).\n"), said
        assert port_held(station.port), "the service keeps its port"
    finally:
        service.send_signal(signal.SIGTERM)
        service.communicate(timeout=15)
    assert service.returncode == 0


# Takes the lock's name as another user and logs whatever a peer sends it.
SQUATTER = """
import select, socket, sys
lock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
lock.bind("\\0" + sys.argv[1])
lock.listen(8)
print("ready", flush=True)
peers = []
while True:
    for ready in select.select([lock, *peers], [], [])[0]:
        if ready is lock:
            peers.append(lock.accept()[0])
            continue
        heard = ready.recv(4096)
        if heard:
            print(repr(heard), flush=True)
        else:
            peers.remove(ready)
            ready.close()
"""


def window_beside_a_strangers_lock(tovirel, seen, close_window):
    """Another user's program on the lock's name is neither asked nor
    believed: the window starts on its own and says so once."""
    station = Station("stranger")
    squatter = subprocess.Popen(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", sys.executable,
                                 "-c", SQUATTER, lock_address(station.settings)[1:]],
                                stdout=subprocess.PIPE, text=True)
    try:
        assert squatter.stdout.readline() == "ready\n"
        program = subprocess.Popen([tovirel], env=station.env(), stderr=subprocess.PIPE, text=True)
        found = wait_for("a window of its own", lambda: [w for w in windows(TITLE) if w not in seen])
        wait_for("its port to open", lambda: port_held(station.port))
        output(close_window, found[0])
        _, said = program.communicate(timeout=15)
        assert program.returncode == 0, (program.returncode, said)
        assert said == (f"Имя блокировки настроек {station.settings} заняла программа другого пользователя; "
                        "Tovirel работает без блокировки, и другой запуск с этими настройками его не найдёт.\n"), said
    finally:
        squatter.kill()
    heard, _ = squatter.communicate(timeout=15)
    assert heard == "", f"the stranger was told: {heard!r}"


def start_window(tovirel, station, seen):
    program = subprocess.Popen([tovirel], env=station.env())
    found = wait_for("a new window", lambda: [w for w in windows(TITLE) if w not in seen])
    wait_for("its port to open", lambda: port_held(station.port))
    return program, found[0]


RECORDER = None


def main():
    global RECORDER
    RECORDER, tovirel, close_window = (os.path.abspath(a) for a in sys.argv[1:])
    first, other = Station("first"), Station("other")
    record = os.path.join(first.config, "second.record")
    programs = []
    try:
        program, first_window = start_window(tovirel, first, [])
        programs.append(program)
        before = first.untouched()
        holder = lock_holder(first.port)
        assert holder == program.pid, (holder, program.pid)

        # Other settings: a window of its own, placed where the first is, over it.
        program, other_window = start_window(tovirel, other, [first_window])
        programs.append(program)
        wait_for("the other window over the first", lambda: above(other_window, first_window))

        # A peer that connects and says nothing holds up no later start.
        silent = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        silent.connect(lock_address(first.settings))
        # A record of its own, so any line call on a port would show.
        second = subprocess.run([tovirel], env=first.env(TOVIREL_LINE_RECORD=record),
                                capture_output=True, text=True, timeout=15)
        assert still_waiting(silent), "answered while the silent peer still waited"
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
        silent.settimeout(15)
        assert silent.recv(1) == b"", "the silent peer was dropped in time"
        silent.close()

        # The service and the port command beside the window: told, and the window stays where it is.
        output("xdotool", "windowraise", other_window)
        wait_for("the other window over the first", lambda: above(other_window, first_window))
        pid = programs[0].pid
        cases = [
            (["serve", f"--rigctl={free_port()}"], 9,
             f"Настройки {first.settings} заняты окном Tovirel (процесс {pid}). Служба частоты работает и рядом"
             " с окном: tovirel --rigctl или ключ Rigctl.\n"),
            (["port", other.port], 4,
             f"Настройки {first.settings} заняты окном Tovirel (процесс {pid}): выберите порт в окне"
             " (кнопка настройки) или закройте его.\n"),
        ]
        for args, status, said in cases:
            run = subprocess.run([tovirel, *args], env=first.env(), capture_output=True, text=True, timeout=15)
            assert (run.returncode, run.stderr, run.stdout) == (status, said, ""), (args, run)
        assert above(other_window, first_window), "the service brought no window forward"
        assert first.untouched() == before
        assert lock_holder(first.port) == programs[0].pid

        window_beside_service(tovirel, [first_window, other_window])
        if os.geteuid() == 0 and shutil.which("setpriv"):
            window_beside_a_strangers_lock(tovirel, [first_window, other_window], close_window)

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
