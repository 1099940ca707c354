#!/usr/bin/env python3
"""Runs `PROGRAM tune …` on a pseudo-terminal under the line recorder and
checks the words on the lines, their holds, the exit status and the saved
settings.

usage: tune_e2e.py RECORDER_LIBRARY PROGRAM"""
import fcntl
import os
import pty
import shutil
import subprocess
import sys
import tempfile
import unittest

import decode_lines
from settings_folder import settings_bytes, settings_path, write_settings

RECORDER = PROGRAM = None
# The Russian texts below whatever the machine's language.
SETTINGS = "[setting]\nLanguage=ru\n"


class TuneOnTheLines(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="tovirel-e2e-")
        self.record = os.path.join(self.folder.name, "lines.record")
        self.master, self.slave = pty.openpty()
        self.port = os.ttyname(self.slave)
        # The program opens the port for itself; keep only the master.
        os.close(self.slave)
        write_settings(self.config(), SETTINGS)

    def tearDown(self):
        os.close(self.master)
        self.folder.cleanup()

    def config(self):
        return os.path.join(self.folder.name, "config")

    def settings_path(self):
        return settings_path(self.config())

    def tune(self, *args, refuse_break=False, as_nobody=False, bare=False):
        env = dict(os.environ, XDG_CONFIG_HOME=self.config())
        if not bare:
            env.update(LD_PRELOAD=RECORDER, TOVIREL_LINE_RECORD=self.record)
        env.pop("DISPLAY", None)
        if refuse_break:
            env["TOVIREL_LINE_REFUSE_BREAK"] = "1"
        command = [PROGRAM, "tune", *args]
        if as_nobody:
            os.chmod(self.folder.name, 0o777)
            command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", *command]
        return subprocess.run(command, env=env, capture_output=True, text=True, timeout=60)

    def recorded(self):
        if not os.path.exists(self.record):
            return []
        return decode_lines.read_record(self.record)

    def test_channel_word_reaches_the_lines_with_every_state_held(self):
        cases = [
            ("7.16", "000001100110100011001001", "iP=7", "sB40=37"),
            ("14,38", "000111100110100010101001", "iP=14", "sB20=58"),
            ("3.8", "000000111110100011101001", "iP=3", "sB80=26"),
            ("7.074", "000001000110100011001001", "iP=7", "sB40=35"),
        ]
        for frequency, word, band, channel in cases:
            with self.subTest(frequency=frequency):
                if os.path.exists(self.record):
                    os.unlink(self.record)
                result = self.tune(frequency, "--port", self.port)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn(word, result.stdout)
                self.assertIn(self.port, result.stdout)
                events = self.recorded()
                self.assertEqual([(e[1], e[2]) for e in events[:2]], [("TIOCMBIC", 2), ("TIOCMBIC", 4)],
                                 "both lines idle right after open")
                words, shortest, short = decode_lines.decode(events)
                self.assertEqual(words, [word])
                self.assertEqual(short, [])
                self.assertGreaterEqual(shortest, decode_lines.MIN_HOLD_NS)
                with open(self.settings_path(), encoding="utf-8") as settings:
                    saved = settings.read().split()
                self.assertIn(band, saved)
                self.assertIn(channel, saved)

    def test_no_frequency_no_channel_no_port_and_no_break_fail_with_their_status(self):
        cases = [
            (("9.99", "--port", None), {}, 3, "9.99", False),
            (("7.16", "--port", os.path.join("/nonexistent", "ttyUSB0")), {}, 4, "отсутствует, или занят!", False),
            (("7.16", "--port", None), {"refuse_break": True}, 6, "не может удерживать сигнал break", True),
            (("abc", "--port", None), {}, 2, "«abc» - не частота в МГц", False),
            (("7074000", "--port", None), {}, 2, "7074000: частота задаётся в МГц; может быть, 7.074?", False),
            # No port saved: none is guessed from the ports present.
            (("7.16",), {}, 4, "Порт не выбран: укажите --port ПУТЬ", False),
            # A bare pseudo-terminal has no modem lines: the word is not sent
            # whole, so it is not reported as sent; no unplug either.
            (("7.16", "--port", None), {"bare": True}, 4, "TIOCMBIC: ошибка 25", False),
        ]
        for args, options, status, message, lines_move in cases:
            with self.subTest(args=args, options=options):
                self.expect_failure(args, options, status, message, lines_move)

    def test_a_port_held_by_another_program_is_busy(self):
        holder = os.open(self.port, os.O_RDWR | os.O_NOCTTY)
        try:
            fcntl.flock(holder, fcntl.LOCK_EX | fcntl.LOCK_NB)
            self.expect_failure(("7.16", "--port", None), {}, 4, "отсутствует, или занят!", False)
        finally:
            os.close(holder)

    @unittest.skipUnless(os.geteuid() == 0 and shutil.which("setpriv"), "needs root to run as another user")
    def test_a_port_the_user_may_not_open_names_the_dialout_group(self):
        self.expect_failure(("7.16", "--port", None), {"as_nobody": True}, 4, "sudo adduser $USER dialout", False)

    def expect_failure(self, args, options, status, message, lines_move):
        if os.path.exists(self.record):
            os.unlink(self.record)
        result = self.tune(*[self.port if a is None else a for a in args], **options)
        self.assertEqual(result.returncode, status, result.stderr)
        self.assertIn(message, result.stderr)
        self.assertEqual(result.stdout, "")
        self.assertEqual(bool(decode_lines.decode(self.recorded())[0]), lines_move)
        self.assertEqual(settings_bytes(self.config()), SETTINGS.encode(), "nothing saved")

if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    RECORDER, PROGRAM = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
