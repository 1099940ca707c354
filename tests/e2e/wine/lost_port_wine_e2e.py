#!/usr/bin/env python3
"""The real tovirel.exe under wine64 on a COM port whose pseudo-terminal is
pulled out and put back: run by scripts/with-pty-port with --link and
--hand-over, which lead the port through a link this test points elsewhere
and give it the only copy of the terminal's master, then the frequency
service is asked to tune before, while and after the port is gone.

usage: lost_port_wine_e2e.py RECORDER_LIBRARY WINE64_RUN TOVIREL_EXE"""
import os
import pty
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

import decode_lines
from net import free_port

RECORDER = WINE64_RUN = TOVIREL = None
WORD_7_08 = "000001000110100011001001"
START_LIMIT_S = 60


def ask(service, line):
    with socket.create_connection(("127.0.0.1", service), timeout=30) as client:
        client.sendall(line.encode("ascii") + b"\n")
        return client.recv(4096).decode("ascii")


def message_boxes():
    found = subprocess.run(["xdotool", "search", "--name", "^tovirel$"], capture_output=True, text=True)
    return found.stdout.split()


class AnAdapterPulledOutAndPutBack(unittest.TestCase):
    def test_the_loss_is_refused_and_told_and_the_return_gets_the_word_on_show(self):
        folder = tempfile.TemporaryDirectory(prefix="tovirel-lost-")
        self.addCleanup(folder.cleanup)
        record = os.path.join(folder.name, "lines.record")
        com = os.environ["TOVIREL_PTY_PORT"]
        link = os.environ["TOVIREL_PTY_LINK"]
        master = int(os.environ["TOVIREL_PTY_MASTER_FD"])
        program_path = os.path.join(folder.name, "tovirel.exe")
        shutil.copy(TOVIREL, program_path)
        service = free_port()
        with open(os.path.join(folder.name, "tovirel.INI"), "wb") as settings:
            settings.write(("[setting]\r\niP=7\r\nsB40=33\r\nItem=%d\r\nItem1=0\r\nRigctl=%d\r\n"
                            % (int(com[3:]) - 1, service)).encode("ascii"))
        env = dict(os.environ, LD_PRELOAD=RECORDER, TOVIREL_LINE_RECORD=record)
        program = subprocess.Popen([WINE64_RUN, program_path], env=env, cwd=folder.name)
        self.addCleanup(lambda: program.poll() is None and (program.terminate(), program.wait(timeout=30)))

        deadline = time.monotonic() + START_LIMIT_S
        while True:
            try:
                answer = ask(service, "F 7160000")
                break
            except OSError:
                self.assertLess(time.monotonic(), deadline, "tovirel.exe never listened")
                time.sleep(0.1)
        self.assertEqual(answer, "RPRT 0\n", "the port is open at the start")

        os.close(master)
        self.assertEqual(ask(service, "F 7074000"), "RPRT -6\n", "the word that reached no board")
        box = []
        while not box and time.monotonic() < deadline + 10:
            box = message_boxes()
            time.sleep(0.1)
        self.assertEqual(len(box), 1, "the loss is told in one box")
        subprocess.run(["xdotool", "windowfocus", "--sync", box[0], "key", "Return"], check=True)
        self.assertEqual(ask(service, "F 7074000"), "RPRT -6\n")
        self.assertEqual(message_boxes(), [], "told once")

        master, slave = pty.openpty()
        self.addCleanup(os.close, master)
        before = len(decode_lines.read_record(record))
        os.symlink(os.ttyname(slave), link + ".new")
        os.close(slave)
        os.rename(link + ".new", link)
        returned = time.monotonic()
        words = []
        while not words and time.monotonic() - returned < 30:
            events = [event for event in decode_lines.read_record(record)[before:] if event[3] == 0]
            words = decode_lines.decode(events)[0]
            time.sleep(0.05)
        self.assertEqual(words[:1], [WORD_7_08], "the word on show, on the port that came back")
        self.assertLess(time.monotonic() - returned, 2.0, "back within two seconds")
        self.assertEqual(ask(service, "F 7160000"), "RPRT 0\n")
        self.assertEqual(message_boxes(), [], "no box for the return")


def main():
    global RECORDER, WINE64_RUN, TOVIREL
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    RECORDER, WINE64_RUN, TOVIREL = (os.path.abspath(a) for a in sys.argv[1:4])
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[4:]])


if __name__ == "__main__":
    main()
