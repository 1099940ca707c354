#!/usr/bin/env python3
"""The real tovirel.exe under wine64 with its port watcher: a COM port whose
pseudo-terminal is pulled out and put back (run by scripts/with-pty-port
with --link and --hand-over, which lead the port through a link this test
points elsewhere and give it the only copy of the terminal's master), and
a COM port with nothing behind it, which Wine opens and then refuses to set
up, until a terminal is put behind it. The frequency service is asked to
tune before, while and after, with the message box up.

usage: lost_port_wine_e2e.py RECORDER_LIBRARY WINE64_RUN TOVIREL_EXE"""
import os
import pty
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import decode_lines
from net import free_port, rigctl_line
from x_window import wait_for

RECORDER = WINE64_RUN = TOVIREL = None
WORD_7_00 = "000001111010100011001001"
WORD_7_16 = "000001100110100011001001"
START_LIMIT_S = 60
WAIT_S = 30  # a bound on waiting: Wine is slow on a busy machine


def ask(service, line):
    return rigctl_line(service, line, limit=WAIT_S)


def message_boxes():
    found = subprocess.run(["xdotool", "search", "--name", "^tovirel$"], capture_output=True, text=True)
    return found.stdout.split()


def recorded(record):
    return len(decode_lines.read_record(record)) if os.path.exists(record) else 0


class ThePortWatcher(unittest.TestCase):
    def start(self, port):
        """tovirel.exe with the frequency service on that COM port (typed in), 40 m channel 1."""
        folder = tempfile.TemporaryDirectory(prefix="tovirel-lost-")
        self.addCleanup(folder.cleanup)
        self.record = os.path.join(folder.name, "lines.record")
        program_path = os.path.join(folder.name, "tovirel.exe")
        shutil.copy(TOVIREL, program_path)
        self.service = free_port()
        with open(os.path.join(folder.name, "tovirel.INI"), "wb") as settings:
            settings.write(("[setting]\r\niP=7\r\nsB40=33\r\nItem=-1\r\nPort=%s\r\nItem1=0\r\nRigctl=%d\r\n"
                            % (port, self.service)).encode("ascii"))
        env = dict(os.environ, LD_PRELOAD=RECORDER, TOVIREL_LINE_RECORD=self.record)
        program = subprocess.Popen([WINE64_RUN, program_path], env=env, cwd=folder.name)
        self.addCleanup(lambda: program.poll() is None and (program.terminate(), program.wait(timeout=30)))

        def answered():
            try:
                return ask(self.service, "f")
            except OSError:
                return None
        return wait_for("tovirel.exe listening", answered, START_LIMIT_S)

    def test_the_loss_is_told_with_nobody_writing_and_the_return_gets_the_word_on_show(self):
        com = os.environ["TOVIREL_PTY_PORT"]
        link = os.environ["TOVIREL_PTY_LINK"]
        master = int(os.environ["TOVIREL_PTY_MASTER_FD"])
        self.start(com)
        self.assertEqual(ask(self.service, "F 7160000"), "RPRT 0\n", "the port is open at the start")

        os.close(master)
        box = wait_for("the loss told in a box, with nobody writing", message_boxes, WAIT_S)
        self.assertEqual(len(box), 1)
        self.assertEqual(ask(self.service, "F 7074000"), "RPRT -6\n", "answered while the box is up")
        self.assertEqual(ask(self.service, "f"), "7160000\n", "a refused set changes nothing clients read")

        master, slave = pty.openpty()
        self.addCleanup(os.close, master)
        before = recorded(self.record)
        os.symlink(os.ttyname(slave), link + ".new")
        os.close(slave)
        os.rename(link + ".new", link)
        returned = time.monotonic()
        words = wait_for("the word on show, on the port that came back",
                         lambda: decode_lines.words_since(self.record, before), WAIT_S)
        self.assertEqual(words[:1], [WORD_7_16])
        print(f"\nthe port that came back got the word on show after {time.monotonic() - returned:.2f} s",
              file=sys.stderr)
        self.assertEqual(ask(self.service, "F 7074000"), "RPRT 0\n", "with the box still up")
        self.assertEqual(message_boxes(), box, "no box for the return")
        subprocess.run(["xdotool", "windowfocus", "--sync", box[0], "key", "Return"], check=True)

    # Wine opens a COM port that leads to no terminal (here /dev/null), and
    # then refuses its setup: that port is not open, and is looked for until
    # it sets up.
    def test_a_port_that_opens_but_refuses_its_setup_is_looked_for_until_it_sets_up(self):
        com = "COM14"
        dosdevices = os.path.join(os.environ["WINEPREFIX"], "dosdevices")
        device = os.path.join(dosdevices, com.lower())
        if os.path.lexists(device):
            os.unlink(device)
        os.symlink("/dev/null", device)
        self.addCleanup(lambda: os.path.lexists(device) and os.unlink(device))
        self.start(com)
        box = wait_for("the refused setup told in a box", message_boxes, WAIT_S)
        self.assertEqual(ask(self.service, "F 7160000"), "RPRT -6\n", "the port is not open")
        self.assertEqual(ask(self.service, "f"), "7000000\n")

        master, slave = pty.openpty()
        self.addCleanup(os.close, master)
        os.symlink(os.ttyname(slave), device + ".new")
        os.rename(device + ".new", device)
        os.close(slave)
        words = wait_for("the word on show once the port sets up", lambda: decode_lines.words_since(self.record),
                         WAIT_S)
        self.assertEqual(words[:1], [WORD_7_00])
        self.assertEqual(ask(self.service, "F 7160000"), "RPRT 0\n")
        self.assertEqual(message_boxes(), box, "one box, none for the retries")
        subprocess.run(["xdotool", "windowfocus", "--sync", box[0], "key", "Return"], check=True)


def main():
    global RECORDER, WINE64_RUN, TOVIREL
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    RECORDER, WINE64_RUN, TOVIREL = (os.path.abspath(a) for a in sys.argv[1:4])
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[4:]])


if __name__ == "__main__":
    main()
