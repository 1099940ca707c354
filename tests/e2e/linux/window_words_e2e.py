#!/usr/bin/env python3
"""The words the real window clocks out, as the kernel sees them: tovirel
runs under the line recorder on an X display with no port chosen, so it
opens its setup panel at start; its port box is given a pseudo-terminal,
and a few clicks and Esc each must put their channel's word on the lines
with every state held.

usage: window_words_e2e.py RECORDER_LIBRARY TOVIREL LAYOUT_POINTS CLOSE_WINDOW"""
import os
import pty
import subprocess
import sys
import tempfile

import decode_lines
from x_window import (BOX_TITLE, TITLE, Window, expect_copied, layout_points as read_points, output, port_held,
                      selection, wait_for, windows)

# Each action and the word it must clock out (crystal 7200 kHz).
ACTIONS = [
    ("OK in setup (40 m, 7.00)", "000001111010100011001001"),
    ("channel 7.16", "000001100110100011001001"),
    ("band 20 m (14.02)", "000101111010100010101001"),
    ("Esc: power off", "000101111010100000101001"),
]


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    recorder, tovirel, layout_points, close_window = (os.path.abspath(a) for a in sys.argv[1:])
    points = read_points(layout_points)

    folder = tempfile.TemporaryDirectory(prefix="tovirel-words-")
    record = os.path.join(folder.name, "lines.record")
    config = os.path.join(folder.name, "config")
    os.makedirs(os.path.join(config, "tovirel"))
    with open(os.path.join(config, "tovirel", "tovirel.ini"), "w", encoding="utf-8") as settings:
        settings.write("[setting]\nLanguage=ru\nItem=-1\nItem1=0\n")
    master, slave = pty.openpty()
    port = os.ttyname(slave)
    os.close(slave)
    watcher = subprocess.Popen(["xprop", "-root", "-spy", "RESOURCE_MANAGER"], stdout=subprocess.DEVNULL)
    env = dict(os.environ, XDG_CONFIG_HOME=config, LD_PRELOAD=recorder, TOVIREL_LINE_RECORD=record)
    program = subprocess.Popen([tovirel], env=env)
    try:
        window = Window(wait_for("the window", lambda: windows(TITLE))[0], points, 96)
        expect_copied(" 7.000000")
        assert not windows(BOX_TITLE), "no port was chosen: nothing to say it is missing"

        subprocess.run(["xclip", "-selection", "clipboard"], input=port, text=True, check=True)
        wait_for("the port path to paste", lambda: selection("clipboard") == port)
        window.click("ComBox", dx=10)
        window.keys("ctrl+a", "ctrl+v", "Return")
        wait_for("the typed port to open", lambda: port_held(port))
        before = len(decode_lines.read_record(record))

        window.click("OkSet")
        expect_copied(" 7.000000")
        window.click("Button5")
        expect_copied(" 7.160000")
        window.click("Button11")
        expect_copied("14.020000")
        words_so_far = len(decode_lines.decode(decode_lines.read_record(record))[0])
        window.keys("Escape")
        wait_for("the power word", lambda: len(decode_lines.decode(decode_lines.read_record(record))[0]) > words_so_far)
        output(close_window, window.id)
        assert program.wait(timeout=15) == 0
    finally:
        if program.poll() is None:
            program.kill()
        watcher.kill()
        os.close(master)

    events = decode_lines.read_record(record)
    idle = [(e[1], e[2]) for e in events[:2]]
    assert idle == [("TIOCMBIC", 2), ("TIOCMBIC", 4)], f"lines after open: {idle}"
    assert before == 2, f"{before} line calls before the first action; only the idle lines were expected"
    words, shortest, short = decode_lines.decode(events)
    expected = [word for _, word in ACTIONS]
    assert words == expected, f"words {words}, expected {expected}"
    assert not short, f"states held under 50 us: {short}"
    print(f"{len(words)} words from the window, shortest hold {shortest / 1000:.1f} us")
    folder.cleanup()
    return 0


if __name__ == "__main__":
    sys.exit(main())
