#!/usr/bin/env python3
"""The X connection lost (the session ended, the server died, an ssh -X
tunnel dropped) with a client's channel on show: the real tovirel on an
Xvfb of this test's own, under the line recorder, is tuned over its
frequency service, then the server is killed; the program ends and the
settings file holds the band and channel the client chose.

usage: display_lost_test.py LINE_RECORDER TOVIREL"""
import os
import pty
import signal
import subprocess
import sys
import tempfile

from net import free_port, rigctl_line
from settings_folder import settings_path, write_settings
from x_window import wait_for

LIMIT = 15


def start_xvfb():
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                              pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as said:
        number = said.readline().strip()
    return server, f":{number}"


def answers(port):
    try:
        return rigctl_line(port, "f", limit=LIMIT)
    except OSError:
        return None


def main():
    recorder, tovirel = (os.path.abspath(a) for a in sys.argv[1:3])
    folder = tempfile.TemporaryDirectory(prefix="tovirel-display-lost-")
    master, slave = pty.openpty()
    write_settings(folder.name, f"[setting]\nLanguage=ru\niP=7\nsB40=33\nPort={os.ttyname(slave)}\n")
    server, display = start_xvfb()
    service = free_port()
    env = dict(os.environ, DISPLAY=display, XDG_CONFIG_HOME=folder.name, LD_PRELOAD=recorder,
               TOVIREL_LINE_RECORD=os.path.join(folder.name, "lines.record"))
    program = subprocess.Popen([tovirel, f"--rigctl={service}"], env=env, stderr=subprocess.PIPE, text=True)
    try:
        wait_for("the service", lambda: answers(service))
        assert rigctl_line(service, "F 14074000", limit=LIMIT) == "RPRT 0\n"
        server.send_signal(signal.SIGKILL)
        server.wait(timeout=LIMIT)
        _, said = program.communicate(timeout=LIMIT)
        assert program.returncode == 1, (program.returncode, said)
    finally:
        if program.poll() is None:
            program.kill()
        if server.poll() is None:
            server.kill()
        os.close(master)
        os.close(slave)
    with open(settings_path(folder.name), encoding="utf-8") as file:
        saved = dict(line.strip().split("=", 1) for line in file if "=" in line)
    assert (saved.get("iP"), saved.get("sB20")) == ("14", "50"), f"the client's 14.06 kept: {saved}"
    folder.cleanup()
    print("the X server gone: the program ended with status 1 and kept the channel a client chose")
    return 0


if __name__ == "__main__":
    sys.exit(main())
