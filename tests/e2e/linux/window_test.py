#!/usr/bin/env python3
"""Drives the real tovirel window through XTest (xdotool) on the X display
it is given, clicking at the layout table's places scaled like the window:
start with no port, tuning with the clipboard and the primary selection,
Esc, double clicks, setup mode, typing a port, and the settings written at
close (by the window's close button, or by SIGTERM with the port list
dropped down). FLTK's ~/.fltk preferences folder is never made.

usage: window_test.py TOVIREL LAYOUT_POINTS CLOSE_WINDOW --dpi N --close button|sigterm"""
import argparse
import os
import pty
import signal
import subprocess
import sys
import tempfile
import time

from x_window import (BOX_TITLE, TITLE, Window, expect_copied, layout_points, menus, output, port_held, selection,
                      wait_for, windows)


def settings_values(path):
    values = {}
    with open(path, encoding="utf-8") as file:
        for line in file:
            key, sep, value = line.rstrip("\r\n").partition("=")
            if sep:
                values[key] = value
    return values


def expect_text_on_its_box(window, points):
    """The red "port not open" text ends on its grey box, not past it on the
    panel's lighter face: the columns after its last red one are still the
    box's colour, which its top-left pixel shows."""
    left, top, _, height = points["Label4"]
    panel_left, _, panel_width, _ = points["Panel5"]
    width = panel_left + panel_width - 2 - left
    rows = window.scaled(top + height) - window.scaled(top)
    pixels = window.area(left, top, width, height)
    columns = len(pixels) // 3 // rows
    at = lambda x, y: tuple(pixels[3 * (y * columns + x):3 * (y * columns + x) + 3])
    box = at(0, 0)
    red = [x for y in range(rows) for x in range(columns) if at(x, y)[0] - max(at(x, y)[1:]) > 60]
    assert red, "no red text"
    after = max(red) + 2
    assert after < columns, (max(red), columns)
    wrong = [y for y in range(rows) if at(after, y) != box]
    assert not wrong, f"the red text runs past its box at column {after}, rows {wrong}: {at(after, wrong[0])} not {box}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tovirel")
    parser.add_argument("layout_points")
    parser.add_argument("close_window")
    # A bare pseudo-terminal has no modem lines; the recorder stands in for them.
    parser.add_argument("--recorder", required=True)
    parser.add_argument("--dpi", type=int, default=96)
    parser.add_argument("--close", choices=["button", "sigterm"], default="button")
    args = parser.parse_args()

    points = layout_points(args.layout_points)
    # A client stays connected throughout, or the server resets when the
    # last one leaves and forgets the desktop's resources.
    watcher = subprocess.Popen(["xprop", "-root", "-spy", "RESOURCE_MANAGER"], stdout=subprocess.DEVNULL)
    def desktop_dpi_set():
        subprocess.run(["xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER",
                        f"Xft.dpi:\t{args.dpi}\n"], capture_output=True)
        read = subprocess.run(["xprop", "-root", "RESOURCE_MANAGER"], capture_output=True, text=True)
        return f"Xft.dpi:\\t{args.dpi}" in read.stdout or f"Xft.dpi:\t{args.dpi}" in read.stdout
    if args.dpi != 96:
        wait_for("the desktop's Xft.dpi", desktop_dpi_set)

    config = tempfile.mkdtemp(prefix="tovirel-window-")
    settings = os.path.join(config, "tovirel", "tovirel.ini")
    os.makedirs(os.path.dirname(settings))
    # No port chosen: the start opens the setup panel to choose one, with no
    # box and no port guessed. The captions in Russian whatever the
    # machine's language.
    with open(settings, "w", encoding="utf-8") as file:
        file.write("[setting]\nLanguage=ru\nItem=-1\n")
    master, slave = pty.openpty()
    port = os.ttyname(slave)

    home = tempfile.mkdtemp(prefix="tovirel-home-")
    program = subprocess.Popen([args.tovirel], env=dict(os.environ, XDG_CONFIG_HOME=config, HOME=home,
                                                        LD_PRELOAD=os.path.abspath(args.recorder),
                                                        TOVIREL_LINE_RECORD=os.path.join(home, "lines.record")))
    try:
        window = Window(wait_for("the window", lambda: windows(TITLE))[0], points, args.dpi)
        assert (window.width, window.height) == (window.scaled(492), window.scaled(136)), (window.width, window.height)
        assert (window.x, window.y) == (122, 103), (window.x, window.y)
        title = output("xdotool", "getwindowname", window.id).rstrip("\n")
        assert title == "Tovirel  v 1.4" + " " * 94 + "Kavud", repr(title)
        properties = output("xprop", "-id", window.id, "WM_CLASS", "_NET_WM_ICON")
        assert '"tovirel"' in properties and "Icon (32 x 32)" in properties, properties[:300]

        expect_copied(" 7.000000")
        assert not windows(BOX_TITLE), "no port was chosen: nothing to say it is missing"
        window.click("OkSet")
        expect_text_on_its_box(window, points)

        window.click("Button5")
        expect_copied(" 7.160000")
        # Tab follows the table's order and skips the greyed button; focus
        # leaves a button as it greys.
        window.keys("Tab", "space")
        expect_copied(" 7.240000")
        window.keys("shift+Tab", "shift+Tab", "space")
        expect_copied(" 7.160000")
        window.click("Button11")
        expect_copied("14.020000")

        # Neither the display nor a label is the panel's background: Esc
        # below only works if setup mode was not entered.
        window.click("Edit1", times=2)
        window.click("Label2", dx=5, dy=7, times=2)
        power = window.picture("Button14")
        window.keys("shift+Escape", "Escape")
        wait_for("Esc to switch the power", lambda: window.picture("Button14") != power)
        window.keys("Escape")
        wait_for("Esc to switch the power back", lambda: window.picture("Button14") == power)

        window.click("Panel5", dx=8, dy=62, times=2)
        window.click("EditF")
        # The box takes six characters: the seventh, and one more before them, are left out.
        window.keys("ctrl+a", "Q", "R", "P", "7", "8", "9", "0", "Home", "X")
        window.click("RadioGroup1", dx=20, dy=42)
        # A name typed key by key is tried only on Enter, once.
        window.click("ComBox", dx=10)
        window.keys("ctrl+a", "BackSpace", *"ttyUSB77")
        time.sleep(0.5)
        assert not windows(BOX_TITLE), "no box while typing"
        assert output("xdotool", "getwindowname", window.id).startswith("Tovirel"), "typing goes on in the window"
        window.keys("Return")
        box = wait_for("the missing-port message", lambda: windows(BOX_TITLE))
        time.sleep(0.5)
        assert len(windows(BOX_TITLE)) == 1, "one attempt, one box"
        output("xdotool", "windowfocus", "--sync", box[0], "key", "Return")
        wait_for("the message to close", lambda: not windows(BOX_TITLE))

        subprocess.run(["xclip", "-selection", "clipboard"], input=port, text=True, check=True)
        wait_for("the port path to paste", lambda: selection("clipboard") == port)
        window.click("ComBox", dx=10)
        window.keys("ctrl+a", "ctrl+v")
        time.sleep(0.3)
        assert not port_held(port), "a pasted name waits for Enter"
        window.keys("Return")
        wait_for("the typed port to open", lambda: port_held(port))
        window.click("OkSet")
        expect_copied("14,020000")
        window.click("Button3")
        expect_copied("14,100000")

        if args.close == "button":
            output(args.close_window, window.id)
        else:
            # The list's menu runs a loop of its own, which must end too.
            window.click("Panel5", dx=8, dy=62, times=2)
            window.click("ComBox", dx=60)
            wait_for("the port list to drop down", menus)
            program.send_signal(signal.SIGTERM)
        asked = time.monotonic()
        assert program.wait(timeout=15) == 0
        print(f"ended {time.monotonic() - asked:.3f} s after the close was asked for")
    finally:
        if program.poll() is None:
            program.kill()
        watcher.kill()
        os.close(master)
        os.close(slave)

    values = settings_values(settings)
    expected = {"Label": "QRP789", "Item2": "1", "iP": "14", "sB20": "51", "sB40": "37", "Item1": "0", "Port": port}
    wrong = {key: values.get(key) for key, value in expected.items() if values.get(key) != value}
    assert not wrong, f"settings file: {wrong} in {values}"
    with open(settings, "rb") as file:
        assert b"\r" not in file.read(), "a Linux settings file has LF line ends"
    assert not os.path.exists(os.path.join(home, ".fltk")), "FLTK's preferences folder was made"
    print(f"window at {args.dpi} DPI, closed by {args.close}: all steps passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
