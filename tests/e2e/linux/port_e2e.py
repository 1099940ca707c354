#!/usr/bin/env python3
"""`PROGRAM port` on the real program: the list of the serial ports from a
small sysfs and /dev of the test's own, what each is and which is chosen;
a port checked as the program opens one (on a pseudo-terminal under the
line recorder) and saved as the window's; what keeps one from being saved.
The holders of the settings it refuses are tried beside the window
(single_window_test.py) and the service (serve_e2e.py).

usage: port_e2e.py RECORDER_LIBRARY PROGRAM"""
import fcntl
import os
import pty
import subprocess
import sys
import tempfile
import unittest

import decode_lines
from fake_machine import FakeMachine
from settings_folder import settings_bytes, settings_path, write_settings

RECORDER = PROGRAM = None
LIMIT = 30  # seconds: only stops a hang
SERIAL = "A50285BI"
BY_ID = f"usb-FTDI_FT232R_USB_UART_{SERIAL}-if00-port0"


def fake_machine(root):
    """An FTDI adapter with its stable name, a UART, an Arduino without one."""
    machine = FakeMachine(root)
    machine.ftdi_adapter("1-1", "ttyUSB0", SERIAL)
    machine.write(machine.device("devices/pci0/usb1/1-2"), "idVendor", "2341")
    machine.tty("ttyACM0", machine.device("devices/pci0/usb1/1-2/1-2:1.0", "usb", "cdc_acm"))
    uart = machine.tty("ttyS0", machine.device("devices/platform/serial8250", "platform", "serial8250"))
    machine.write(uart, "type", "4")
    return machine


class PortCommand(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="tovirel-port-")
        self.config = os.path.join(self.folder.name, "config")
        self.record = os.path.join(self.folder.name, "lines.record")
        self.machine = fake_machine(os.path.join(self.folder.name, "machine"))
        self.master, slave = pty.openpty()
        self.pty = os.ttyname(slave)
        os.close(slave)

    def tearDown(self):
        os.close(self.master)
        self.folder.cleanup()

    def port(self, *args, settings):
        write_settings(self.config, settings)
        env = dict(os.environ, XDG_CONFIG_HOME=self.config, LD_PRELOAD=RECORDER, TOVIREL_LINE_RECORD=self.record,
                   **self.machine.env())
        env.pop("DISPLAY", None)
        return subprocess.run([PROGRAM, "port", *args], env=env, capture_output=True, text=True, timeout=LIMIT)

    def test_lists_stable_names_first_with_what_each_port_is_and_marks_the_chosen_one(self):
        by_id = os.path.join(self.machine.dev, "serial/by-id", BY_ID)
        dev = self.machine.dev
        lines = [f"{by_id}  FT232R USB UART (FTDI)\n", f"{dev}/ttyS0  serial8250\n", f"{dev}/ttyACM0  cdc_acm\n"]
        # (the settings' port lines, the marked line or None, what follows the list)
        cases = [
            (f"Port={by_id}\n", 0, ""),
            (f"Port={dev}/ttyUSB0\n", 0, ""),
            (f"Port={dev}/ttyACM0\nItem=0\n", 2, ""),
            ("Item=1\n", None, ""),  # the Windows program's list place chooses nothing here
            (f"Port={self.pty}\n", None, f"Выбран порт {self.pty}, но его сейчас нет.\n"),
        ]
        for port, marked, after in cases:
            with self.subTest(port=port):
                settings = f"[setting]\nLanguage=ru\n{port}"
                run = self.port(settings=settings)
                listed = "".join(("* " if k == marked else "  ") + line for k, line in enumerate(lines))
                self.assertEqual((run.returncode, run.stdout, run.stderr), (0, listed + after, ""))
                self.assertEqual(settings_bytes(self.config), settings.encode(), "a list writes nothing")
        self.assertFalse(os.path.exists(self.record), "nor opens a port")

    def test_a_machine_without_serial_ports_says_so(self):
        self.machine.tty_class = os.path.join(self.folder.name, "nowhere")
        run = self.port(settings="[setting]\nLanguage=en\n")
        self.assertEqual((run.returncode, run.stdout, run.stderr), (0, "No serial ports are present.\n", ""))

    def test_a_serial_port_is_opened_as_the_window_would_and_becomes_the_windows_port(self):
        before = "; mine\n[setting]\nLanguage=ru\niP=14\nsB20=50\nLabel=R1\nPort=/dev/ttyS0\n[other]\nkeep=1\n"
        run = self.port(self.pty, settings=before)
        self.assertEqual((run.returncode, run.stderr), (0, ""))
        self.assertEqual(run.stdout, f"Порт {self.pty} сохранён в {settings_path(self.config)}.\n")
        events = decode_lines.read_record(self.record)
        self.assertEqual([(e[1], e[2]) for e in events], [("TIOCMBIC", 2), ("TIOCMBIC", 4)],
                         "both lines idle, as at every open, and no word")
        saved = settings_bytes(self.config).decode()
        self.assertTrue(saved.startswith("; mine\n[setting]\nLanguage=ru\niP=14\nsB20=50\nLabel=R1\n"), saved)
        self.assertIn(f"\nPort={self.pty}\n", saved)
        self.assertNotIn("/dev/ttyS0", saved)
        self.assertTrue(saved.endswith("[other]\nkeep=1\n"), saved)

    def test_what_is_no_free_serial_port_is_told_and_nothing_is_saved(self):
        holder = os.open(self.pty, os.O_RDWR | os.O_NOCTTY)
        fcntl.flock(holder, fcntl.LOCK_EX | fcntl.LOCK_NB)
        # (arguments, exit status, what stderr says)
        cases = [
            ([self.pty], 4, f"Порт {self.pty} отсутствует, или занят!\n"),
            (["/etc/passwd"], 4, "/etc/passwd - не последовательный порт!"),
            ([os.path.join(self.folder.name, "ttyUSB0")], 4, "ttyUSB0 отсутствует, или занят!\n"),
            (["/dev/ttyUSB0", "/dev/ttyUSB1"], 2, "Использование: tovirel port [ПУТЬ]\n"),
            (["--list"], 2, "Использование: tovirel port [ПУТЬ]\n"),
        ]
        try:
            for args, status, said in cases:
                with self.subTest(args=args):
                    settings = "[setting]\nLanguage=ru\nPort=/dev/ttyS0\n"
                    run = self.port(*args, settings=settings)
                    self.assertEqual((run.returncode, run.stdout), (status, ""))
                    self.assertIn(said, run.stderr)
                    self.assertEqual(settings_bytes(self.config), settings.encode())
        finally:
            os.close(holder)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    RECORDER, PROGRAM = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
