#!/usr/bin/env python3
"""The Windows program as a rigctld for Hamlib's own client: tovirel.exe runs
under wine64 with a Rigctl key in its settings (localhost: both loopbacks)
and a RigctlAllow key that lets in 127.0.0.1 alone (and ::1, always),
a pseudo-terminal linked as its port (scripts/with-pty-port names it in
TOVIREL_PTY_PORT) and the line recorder preloaded; Debian's rigctl and a
plain socket tune it over IPv4 and IPv6, and the words must reach the lines;
a client from 127.0.0.2 is closed unanswered.

usage: rigctl_wine_e2e.py RECORDER_LIBRARY WINE64_RUN TOVIREL_EXE"""
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import decode_lines
from net import free_port, keepalive_seconds

RECORDER = WINE64_RUN = TOVIREL = None
WORD_7_16 = "000001100110100011001001"
WORD_7_08 = "000001000110100011001001"
# Bounds on waiting, not goals: Wine may take long to start on a busy machine.
START_ROUNDS, ROUND_S = 600, 0.1
POLL_ANSWER = re.compile(r"get_freq:\nFrequency: (7074000|7160000)\nRPRT 0\nget_mode:\nMode: LSB\nPassband: 2400\n"
                         r"RPRT 0\nget_vfo:\nVFO: VFOA\nRPRT 0\n$")


class HamlibClientOnTheWindowsProgram(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="tovirel-rigctl-wine-")
        cls.record = os.path.join(cls.folder.name, "lines.record")
        program = os.path.join(cls.folder.name, "tovirel.exe")
        shutil.copy(TOVIREL, program)
        com = os.environ["TOVIREL_PTY_PORT"]
        cls.port = free_port()
        with open(os.path.join(cls.folder.name, "tovirel.INI"), "wb") as settings:
            settings.write(("[setting]\r\nsB40=33\r\nsB80=17\r\nsB20=49\r\nItem=%d\r\niP=7\r\nLabel=F\r\n"
                            "Item1=0\r\nItem2=0\r\nRigctl=localhost:%d\r\nRigctlAllow=127.0.0.1/32\r\n"
                            % (int(com[3:]) - 1, cls.port)).encode("ascii"))
        env = dict(os.environ, LD_PRELOAD=RECORDER, TOVIREL_LINE_RECORD=cls.record)
        cls.program = subprocess.Popen([WINE64_RUN, program], env=env, cwd=cls.folder.name)
        for _ in range(START_ROUNDS):
            if cls.program.poll() is not None:
                break
            try:
                socket.create_connection(("127.0.0.1", cls.port), timeout=1).close()
                return
            except OSError:
                time.sleep(ROUND_S)
        cls.tearDownClass()
        raise AssertionError("tovirel.exe never listened on 127.0.0.1:%d" % cls.port)

    @classmethod
    def tearDownClass(cls):
        if cls.program.poll() is None:
            cls.program.terminate()
            cls.program.wait(timeout=30)
        cls.folder.cleanup()

    def rigctl(self, *commands, host="127.0.0.1"):
        result = subprocess.run(["rigctl", "-m", "2", "-r", "%s:%d" % (host, self.port), *commands],
                                capture_output=True, text=True, timeout=60)
        # rigctl prints its errors on stdout and exits 0 whatever happened.
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout

    def words(self):
        if not os.path.exists(self.record):
            return []
        return decode_lines.decode(decode_lines.read_record(self.record))[0]

    def connect(self, host="127.0.0.1"):
        return socket.create_connection((host, self.port), timeout=30)

    def ask(self, line):
        with self.connect() as client:
            client.sendall(line.encode("ascii") + b"\n")
            return client.recv(4096).decode("ascii")

    @staticmethod
    def exchange(client, line, ending):
        client.sendall(line)
        answer = b""
        while not answer.endswith(ending):
            piece = client.recv(4096)
            if not piece:
                break
            answer += piece
        return answer.decode("ascii", "replace")

    def test_1_tunes_a_channel_and_reads_it_back(self):
        printed = self.rigctl("f", "F", "7160000", "F", "7074000", "f")
        self.assertEqual(printed, "7000000\n7074000\n")
        self.assertEqual(self.words()[-2:], [WORD_7_16, WORD_7_08])
        self.assertEqual(self.rigctl("f", "m"), "7074000\nLSB\n2400\n", "read back from the program")

    def test_2_a_frequency_outside_the_bands_is_refused_and_nothing_sent(self):
        before = self.words()
        printed = self.rigctl("F", "10100000")
        self.assertIn("set_freq", printed)
        self.assertIn("Invalid", printed)
        self.assertEqual(self.words(), before)
        self.assertEqual(self.rigctl("f"), "7074000\n")

    def test_3_power_off_over_a_plain_socket_clears_position_17(self):
        self.assertEqual(self.ask("\\set_powerstat 0"), "RPRT 0\n")
        word = self.words()[-1]
        self.assertEqual(word[16], "0", word)
        self.assertEqual(word[:16] + word[17:], WORD_7_08[:16] + WORD_7_08[17:], "only the power bit changes")
        self.assertEqual(self.ask("\\get_powerstat"), "0\n")

    def test_4_fifteen_pollers_and_a_tuner_at_once(self):
        self.assertEqual(self.ask("\\set_powerstat 1"), "RPRT 0\n")
        words_before = len(self.words())
        bad, polls, tunes = [], [0], [0]
        stop = threading.Event()

        def poll():
            with self.connect() as client:
                while not stop.is_set():
                    answer = self.exchange(client, b"+f +m +v\n", b"VFOA\nRPRT 0\n")
                    if not POLL_ANSWER.match(answer):
                        bad.append(answer)
                        return
                    polls[0] += 1
                    time.sleep(0.01)

        def tune():
            with self.connect() as client:
                while not stop.is_set():
                    for frequency in (b"7160000", b"7074000"):
                        answer = self.exchange(client, b"F " + frequency + b"\n", b"\n")
                        if answer != "RPRT 0\n":
                            bad.append(answer)
                            return
                        tunes[0] += 1

        workers = [threading.Thread(target=poll) for _ in range(15)] + [threading.Thread(target=tune)]
        for worker in workers:
            worker.start()
        time.sleep(3)
        stop.set()
        for worker in workers:
            worker.join(timeout=60)
        print("\n%d polls by 15 clients and %d tunes in 3 s" % (polls[0], tunes[0]), file=sys.stderr)
        self.assertEqual(bad, [])
        self.assertGreater(tunes[0], 0)
        sent = self.words()[words_before:]
        self.assertEqual(len(sent), tunes[0])
        self.assertEqual(set(sent), {WORD_7_16, WORD_7_08}, "whole words only")

    def test_5_bad_input_leaves_the_others_served(self):
        with self.connect() as neighbour:
            with self.connect() as flooder:
                try:
                    flooder.sendall(b"f" * (1 << 20) + b"\n")
                    self.assertEqual(flooder.recv(4096), b"RPRT -8\n")
                except ConnectionResetError:
                    pass  # let go while its megabyte was still arriving
            with self.connect() as binary:
                answer = self.exchange(binary, bytes(range(256)).replace(b"\n", b"") + b"\n", b"\n")
                self.assertRegex(answer, r"^RPRT -\d+\n$")
            for _ in range(1000):
                with self.connect() as brief:
                    brief.sendall(b"\\get_pow")
            self.assertEqual(self.exchange(neighbour, b"f\n", b"\n"), "7074000\n")
        self.assertEqual(self.rigctl("f"), "7074000\n")

    def test_5b_a_newcomer_after_a_burst_of_clients_is_answered(self):
        # Wine told late of clients already taken, and then of no more.
        for _ in range(10):
            for _ in range(200):
                with self.connect() as brief:
                    brief.sendall(b"\\get_pow")
            for _ in range(3):
                self.assertEqual(self.ask("f"), "7074000\n")

    def test_6_hamlib_client_sets_the_mode_and_reads_the_sidebands_it_may_set(self):
        caps = self.rigctl("1")
        self.assertIn("Mode list: USB LSB", caps, "from the masks \\dump_state announces")
        self.assertNotIn("CW", caps.split("Mode list:")[1].split("\n")[0])
        words_before = self.words()
        self.assertEqual(self.rigctl("M", "USB", "2400"), "", "set without a complaint")
        self.assertEqual(self.rigctl("m"), "USB\n2400\n")
        with self.connect() as client:
            self.assertEqual(self.exchange(client, b"m\n", b"2400\n"), "USB\n2400\n",
                             "the program holds the mode itself")
            self.assertEqual(self.exchange(client, b"\\get_lock_mode\n", b"\n"), "0\n")
            self.assertEqual(self.exchange(client, b"\\set_lock_mode 1\n", b"\n"), "RPRT -11\n")
        self.assertEqual(self.words(), words_before, "a mode sends no word")

    def test_7_ipv6_clients_are_served_beside_ipv4_ones(self):
        self.assertEqual(self.rigctl("F", "7160000", "f", host="[::1]"), "7160000\n")
        self.assertEqual(self.words()[-1], WORD_7_16)
        with self.connect("::1") as client:
            self.assertEqual(self.exchange(client, b"F 7074000\n", b"\n"), "RPRT 0\n")
            self.assertEqual(self.exchange(client, b"T 0\n", b"\n"), "RPRT 0\n", "PTT off is what it always is")
        self.assertEqual(self.rigctl("f", host="localhost"), "7074000\n")

    def test_8_clients_are_kept_alive_by_tcp(self):
        with self.connect() as client:
            self.assertEqual(self.exchange(client, b"t\n", b"\n"), "0\n")
            seconds, sockets = keepalive_seconds(self.port, limit=30)
        self.assertIsNotNone(seconds, sockets)
        self.assertTrue(50 <= seconds <= 60, "probed after a minute idle: " + sockets)

    def test_9_a_client_outside_the_allow_list_is_closed_unanswered(self):
        with socket.socket() as outsider:
            outsider.settimeout(30)
            outsider.bind(("127.0.0.2", 0))
            outsider.connect(("127.0.0.1", self.port))
            outsider.sendall(b"F 14020000\n")
            try:
                self.assertEqual(outsider.recv(4096), b"", "closed with no answer")
            except ConnectionResetError:
                pass  # closed with what it sent unread
        self.assertEqual(self.rigctl("f"), "7074000\n", "nothing it sent was done; 127.0.0.1 is let in")
        self.assertEqual(self.rigctl("f", host="[::1]"), "7074000\n", "and ::1, whatever the list")


def main():
    global RECORDER, WINE64_RUN, TOVIREL
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    RECORDER, WINE64_RUN, TOVIREL = (os.path.abspath(a) for a in sys.argv[1:4])
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[4:]])


if __name__ == "__main__":
    main()
