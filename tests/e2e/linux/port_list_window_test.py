#!/usr/bin/env python3
"""The real window's port list over a small sysfs and /dev of the test's
own with two FTDI adapters alike, each a pseudo-terminal behind its stable
name: the list drops down, a choice from it opens that adapter's path, and
the settings keep the path. --picture leaves a picture of the list dropped
down.

usage: port_list_window_test.py TOVIREL CLOSE_WINDOW LAYOUT_POINTS --recorder LIB [--picture PNG]"""
import argparse
import os
import pty
import subprocess
import sys
import tempfile

from fake_machine import FakeMachine
from x_window import TITLE, Window, layout_points, menus, output, port_held, wait_for, windows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tovirel")
    parser.add_argument("close_window")
    parser.add_argument("layout_points")
    # A bare pseudo-terminal has no modem lines; the recorder stands in for them.
    parser.add_argument("--recorder", required=True)
    parser.add_argument("--picture")
    args = parser.parse_args()

    folder = tempfile.TemporaryDirectory(prefix="tovirel-port-list-")
    terminals = [pty.openpty() for _ in range(2)]
    nodes = [os.ttyname(slave) for _, slave in terminals]
    machine = FakeMachine(os.path.join(folder.name, "machine"))
    stable = [machine.ftdi_adapter("1-1", "ttyUSB0", "A50285BI", nodes[0]),
              machine.ftdi_adapter("1-2", "ttyUSB1", "A9K2L1XQ", nodes[1])]
    settings = os.path.join(folder.name, "config", "tovirel", "tovirel.ini")
    os.makedirs(os.path.dirname(settings))
    # No port chosen: the window starts in its setup panel.
    with open(settings, "w", encoding="utf-8") as file:
        file.write("[setting]\nLanguage=en\n")
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(folder.name, "config"), HOME=folder.name,
               LD_PRELOAD=os.path.abspath(args.recorder), TOVIREL_LINE_RECORD=os.path.join(folder.name, "lines.record"),
               **machine.env())
    program = subprocess.Popen([args.tovirel], env=env)
    try:
        window = Window(wait_for("the window", lambda: windows(TITLE))[0], layout_points(args.layout_points), 96)
        window.click("ComBox", dx=60)
        menu = wait_for("the port list to drop down", menus)[0]
        if args.picture:
            subprocess.run(["import", "-window", "root", "-crop", "700x320+0+0", args.picture], check=True)
        geometry = dict(line.split("=") for line in output("xdotool", "getwindowgeometry", "--shell", menu).split())
        top, height = int(geometry["Y"]), int(geometry["HEIGHT"])
        # Two entries, one under the other: the second one's middle.
        output("xdotool", "mousemove", "--sync", str(int(geometry["X"]) + 20), str(top + height * 3 // 4), "click", "1")
        wait_for("the second adapter to open", lambda: port_held(nodes[1]))
        assert not port_held(nodes[0]), "the first one stays closed"
        window.click("OkSet")
        output(args.close_window, window.id)
        assert program.wait(timeout=15) == 0
    finally:
        if program.poll() is None:
            program.kill()
        for master, slave in terminals:
            os.close(master)
            os.close(slave)
    with open(settings, encoding="utf-8") as file:
        saved = file.read()
    assert f"\nPort={stable[1]}\n" in saved, saved
    folder.cleanup()
    print("the port chosen from the list opened and was kept by its path")
    return 0


if __name__ == "__main__":
    sys.exit(main())
