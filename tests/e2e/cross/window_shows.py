#!/usr/bin/env python3
"""Starts PROGRAM's window on the display in DISPLAY, photographs it into
SCREENSHOT once it is mapped and checks that the picture is the window
(its size, more than a few colours), then ends the program with SIGTERM,
which saves the settings.

usage: window_shows.py PROGRAM SCREENSHOT"""
import os
import signal
import subprocess
import sys
import tempfile
import unittest

from x_window import TITLE, output, wait_for, windows

PROGRAM = SCREENSHOT = None
LIMIT = 120  # seconds: only stops a hang; an emulated start is slow


class WindowShows(unittest.TestCase):
    def test_the_window_shows_and_a_signal_saves(self):
        with tempfile.TemporaryDirectory(prefix="tovirel-window-") as config:
            env = dict(os.environ, XDG_CONFIG_HOME=config)
            program = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            try:
                found = wait_for("the window", lambda: program.poll() is None and windows(TITLE), LIMIT)
                window = found[0]
                geometry = dict(line.split("=") for line in output("xdotool", "getwindowgeometry", "--shell",
                                                                    window).split())
                # A mapped window may not have drawn yet: photograph it until it has.
                def picture():
                    subprocess.run(["import", "-window", window, SCREENSHOT], check=True, timeout=LIMIT)
                    width, height, colours = output("convert", SCREENSHOT, "-format", "%w %h %k", "info:").split()
                    return (width, height, int(colours)) if int(colours) > 8 else None
                width, height, colours = wait_for("the window drawn", picture, LIMIT)
                self.assertEqual((width, height), (geometry["WIDTH"], geometry["HEIGHT"]))
                print(f"\n{SCREENSHOT}: {width}x{height}, {colours} colours", file=sys.stderr)
                program.send_signal(signal.SIGTERM)
                _, problems = program.communicate(timeout=LIMIT)
                self.assertEqual(program.returncode, 0, problems)
                with open(os.path.join(config, "tovirel", "tovirel.ini"), encoding="utf-8") as settings:
                    self.assertIn("iP=7", settings.read().split())
            finally:
                if program.poll() is None:
                    program.kill()
                    program.communicate()


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    PROGRAM, SCREENSHOT = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
