#!/usr/bin/env python3
"""Runs the real `PROGRAM serve` on a pseudo-terminal under the line
recorder and talks to it over loopback: Debian's `rigctl` as loggers link
it, plain sockets for what that client keeps to itself, many clients at
once, bad input, IPv6; then checks the words on the lines, the journal and
the saved settings.

usage: serve_e2e.py RECORDER_LIBRARY PROGRAM [TEST…]"""
import os
import pty
import random
import re
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import decode_lines
from net import free_port, keepalive_seconds
from process_lines import collect_lines
from settings_folder import settings_folder

RECORDER = PROGRAM = None
LIMIT = 15  # seconds: only stops a hang

# Crystal 7200 kHz; the channels a client reaches through their segments.
WORD_716 = "000001100110100011001001"
WORD_708 = "000001000110100011001001"
CHANNEL_WORDS = {
    7000000: "000001111010100011001001",
    7074000: WORD_708,
    7160000: WORD_716,
    14020000: "000101111010100010101001",
}


class Client:
    """A plain rigctld client that reads whole answers."""

    def __init__(self, port, host="127.0.0.1"):
        self.sock = socket.create_connection((host, port), timeout=LIMIT)
        self.pending = b""

    def address(self):
        """Its own address as the journal names it."""
        host, port = self.sock.getsockname()[:2]
        return f"[{host}]:{port}" if ":" in host else f"{host}:{port}"

    def closed_by_server(self):
        try:
            return self.sock.recv(1) == b""
        except ConnectionResetError:
            return True

    def ask(self, line, ending=b"\n"):
        self.sock.sendall(line.encode() + b"\n")
        return self.read_until(ending)

    def read_until(self, ending):
        while not self.pending.endswith(ending):
            chunk = self.sock.recv(65536)
            if not chunk:
                break
            self.pending += chunk
        text, self.pending = self.pending.decode(), b""
        return text

    def close(self):
        self.sock.close()


class Serve(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="tovirel-serve-")
        self.record = os.path.join(self.folder.name, "lines.record")
        self.master, slave = pty.openpty()
        self.port_path = os.ttyname(slave)
        os.close(slave)
        self.write_settings(f"[setting]\nLanguage=ru\niP=7\nsB40=37\nItem1=0\nPort={self.port_path}\n")
        self.program = None
        self.readers = []

    def tearDown(self):
        if self.program and self.program.poll() is None:
            self.program.kill()
        if self.program and self.readers:
            self.program.wait()
            for reader in self.readers:
                reader.join(LIMIT)
        elif self.program:
            self.program.communicate()
        if self.master is not None:
            os.close(self.master)
        self.folder.cleanup()

    def settings_path(self):
        return os.path.join(self.folder.name, "config", "tovirel", "tovirel.ini")

    def write_settings(self, text):
        os.makedirs(os.path.dirname(self.settings_path()), exist_ok=True)
        with open(self.settings_path(), "w", encoding="utf-8") as settings:
            settings.write(text)

    def saved(self):
        with open(self.settings_path(), encoding="utf-8") as settings:
            return settings.read().split()

    def start(self, *args, spaced=False, host=None):
        env = dict(os.environ, LD_PRELOAD=RECORDER, TOVIREL_LINE_RECORD=self.record,
                   XDG_CONFIG_HOME=os.path.join(self.folder.name, "config"))
        env.pop("DISPLAY", None)
        self.service_port = free_port()
        value = str(self.service_port) if host is None else f"{host}:{self.service_port}"
        option = ["--rigctl", value] if spaced else [f"--rigctl={value}"]
        self.program = subprocess.Popen([PROGRAM, "serve", *option, *args], env=env,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        first = self.program.stdout.readline()
        self.assertIn(f"{host or '127.0.0.1'}:{self.service_port}", first,
                      self.program.stderr.read() if not first else first)
        self.out_lines, self.err_lines = [], []
        self.err_taken = 0
        self.readers = collect_lines(self.program, self.out_lines, self.err_lines)
        return first

    def stop(self):
        self.program.send_signal(signal.SIGTERM)
        self.program.wait(timeout=LIMIT)
        for reader in self.readers:
            reader.join(LIMIT)
        self.printed, self.problems = "".join(self.out_lines), "".join(self.err_lines[self.err_taken:])
        self.assertEqual(self.program.returncode, 0, self.problems)

    def wait_for_journal(self, line):
        """Waits until the journal has printed the line."""
        deadline = time.monotonic() + LIMIT
        while time.monotonic() < deadline:
            if line + "\n" in self.out_lines:
                return
            time.sleep(0.01)
        self.fail(f"never printed: {line}\n{''.join(self.out_lines)}")

    def words(self):
        words, _, short = decode_lines.decode(decode_lines.read_record(self.record))
        self.assertEqual(short, [], "every state held")
        return words

    def rigctl(self, *commands):
        return self.rigctl_at("127.0.0.1", *commands)

    def rigctl_at(self, host, *commands):
        run = subprocess.run(["rigctl", "-m", "2", "-r", f"{host}:{self.service_port}", *commands],
                             capture_output=True, text=True, timeout=LIMIT)
        self.assertEqual(run.returncode, 0, run.stderr)
        return run.stdout

    def test_hamlib_client_reads_tunes_and_is_refused_outside_the_channels(self):
        self.assertIn(self.port_path, self.start())
        self.assertEqual(self.words(), [WORD_716], "the saved channel goes out at start")
        self.assertEqual(self.rigctl("f", "F", "7160000", "F", "7074000", "f"), "7160000\n7074000\n")
        self.assertEqual(self.words()[-1], WORD_708)
        sent = len(self.words())
        refused = self.rigctl("F", "10100000")
        self.assertIn("Invalid", refused)
        self.assertEqual(len(self.words()), sent, "nothing sent for a refused frequency")
        self.assertEqual(self.rigctl("m"), "LSB\n2400\n")
        self.stop()
        self.assertIn("sB40=35", self.saved(), "SIGTERM saves the channel the client chose")

    def test_hamlib_client_sets_the_mode_and_reads_the_sidebands_it_may_set(self):
        self.start()
        caps = self.rigctl("1")
        self.assertIn("Mode list: USB LSB", caps, "from the masks \\dump_state announces")
        self.assertNotIn("CW", caps.split("Mode list:")[1].split("\n")[0])
        sent = len(self.words())
        self.assertEqual(self.rigctl("M", "USB", "2400"), "", "set without a complaint")
        self.assertEqual(self.rigctl("m"), "USB\n2400\n")
        client = Client(self.service_port)
        self.assertEqual(client.ask("m", b"2400\n"), "USB\n2400\n", "the program holds the mode itself")
        self.assertEqual(client.ask("\\get_lock_mode"), "0\n")
        self.assertEqual(client.ask("\\set_lock_mode 1"), "RPRT -11\n")
        client.close()
        self.assertEqual(len(self.words()), sent, "a mode sends no word")
        self.stop()

    def test_the_journal_tells_each_client_and_each_channel_change(self):
        self.start()
        self.rigctl("F", "7074000", "F", "7075000", "F", "14020000")
        self.stop()
        lines = self.printed.splitlines()
        self.assertEqual(lines[0], f"Порт {self.port_path} открыт.", "the port opened at start has a line of its own")
        clients = [line for line in lines if line.startswith("Клиент 127.0.0.1:") and line.endswith(" подключился.")]
        self.assertEqual(len(clients), 1, self.printed)
        client = clients[0].removeprefix("Клиент ").removesuffix(" подключился.")
        channels = [line for line in lines if line.startswith("Канал ")]
        self.assertEqual(channels, [f"Канал 7.080000 МГц, клиент {client}.", f"Канал 14.020000 МГц, клиент {client}."],
                         "one line per change, naming the client; a frequency in the same channel changes nothing")

    def test_sixteen_idle_clients_and_a_seventeenth_is_answered_in_the_place_of_the_first(self):
        self.start()
        idle = [Client(self.service_port) for _ in range(16)]
        for client in idle:
            self.wait_for_journal(f"Клиент {client.address()} подключился.")
        newcomer = Client(self.service_port)
        self.assertEqual(newcomer.ask("f"), "7160000\n")
        self.assertTrue(idle[0].closed_by_server(), "silent longest: the first comer, who never spoke")
        self.wait_for_journal(f"Клиент {idle[0].address()} отключился.")
        for client in idle[1:]:
            self.assertEqual(client.ask("t"), "0\n")
        for client in idle + [newcomer]:
            client.close()
        self.stop()

    def test_the_journal_tells_who_left_and_what_was_refused(self):
        self.start()
        client = Client(self.service_port)
        address = client.address()
        self.assertEqual(client.ask("F 1"), "RPRT -1\n")
        self.assertEqual(client.ask("T 0"), "RPRT 0\n", "PTT off is what it always is")
        self.assertEqual(client.ask("+T 1", b"RPRT -11\n"), "set_ptt: 1\nRPRT -11\n")
        client.close()
        self.wait_for_journal(f"Клиент {address} отключился.")
        self.stop()
        self.assertIn(f"Клиент {address} подключился.", self.printed.splitlines())
        refused = [line for line in self.problems.splitlines() if line.startswith("Клиент ")]
        self.assertEqual(refused, [f"Клиент {address}: запрос «F 1» отклонён (RPRT -1).",
                                   f"Клиент {address}: запрос «+T 1» отклонён (RPRT -11)."])

    def check_listening(self, host, reached, unreached):
        """Starts on HOST and tunes through every place it REACHED with
        Debian's rigctl, then over IPv6; the places UNREACHED are refused."""
        self.start(host=host)
        for place in unreached:
            with self.assertRaises(ConnectionRefusedError, msg=place):
                socket.create_connection((place, self.service_port), timeout=LIMIT)
        for place in reached:
            self.assertEqual(self.rigctl_at(place, "f"), "7160000\n", place)
        client = Client(self.service_port, "::1")
        address = client.address()
        self.assertEqual(client.ask("F 7074000"), "RPRT 0\n")
        client.close()
        self.wait_for_journal(f"Клиент {address} отключился.")
        self.stop()
        self.assertEqual(self.words()[-1], WORD_708)

    def test_an_ipv6_address_is_listened_on_alone(self):
        self.check_listening("[::1]", reached=["[::1]"], unreached=["127.0.0.1"])

    def test_localhost_is_both_loopbacks(self):
        self.check_listening("localhost", reached=["localhost", "[::1]", "127.0.0.1"], unreached=[])

    def test_clients_are_kept_alive_by_tcp(self):
        self.start()
        client = Client(self.service_port)
        self.assertEqual(client.ask("t"), "0\n")
        seconds, sockets = keepalive_seconds(self.service_port)
        self.assertIsNotNone(seconds, sockets)
        self.assertTrue(50 <= seconds <= 60, "probed after a minute idle: " + sockets)
        client.close()
        self.stop()

    def test_power_commands_reach_the_word(self):
        self.start()
        client = Client(self.service_port)
        cases = [("\\set_powerstat 0", "0"), ("\\set_powerstat 1", "1"), ("\\set_powerstat 0", "0")]
        for command, bit in cases:
            with self.subTest(command=command):
                self.assertEqual(client.ask(command), "RPRT 0\n")
                self.assertEqual(client.ask("\\get_powerstat"), bit + "\n")
                self.assertEqual(self.words()[-1][16], bit, "position 17 is the power bit")
        address = client.address()
        client.close()
        self.stop()
        powers = [line for line in self.printed.splitlines() if line.startswith("Синтезатор ")]
        self.assertEqual(powers, [f"Синтезатор выключен, клиент {address}.", f"Синтезатор включён, клиент {address}.",
                                  f"Синтезатор выключен, клиент {address}."], "the journal names who switched it")

    def test_port_missing_keeps_serving_and_a_taken_address_ends_the_command(self):
        self.start("--port", os.path.join(self.folder.name, "ttyUSB9"))
        self.assertEqual(self.rigctl("f"), "7160000\n")
        taken = self.service_port
        # Settings of its own: the same ones would be refused before the address.
        env = dict(os.environ, XDG_CONFIG_HOME=settings_folder("tovirel-serve-other-", "[setting]\nLanguage=ru\n"))
        second = subprocess.run([PROGRAM, "serve", f"--rigctl={taken}"], env=env, capture_output=True, text=True,
                                timeout=LIMIT)
        self.assertEqual(second.returncode, 8)
        self.assertIn(f"127.0.0.1:{taken}", second.stderr)
        self.stop()
        self.assertIn("ttyUSB9", self.problems)
        self.assertNotIn("открыт.", self.printed, "a missing port is not said to be open")

    def test_no_port_chosen_is_told_and_the_service_answers_that_the_word_reached_no_board(self):
        # Item is the Windows program's place in its list; the Nth port present here could be the console.
        self.write_settings("[setting]\nLanguage=ru\niP=7\nsB40=37\nItem=0\n")
        self.assertIn("порт -", self.start())
        client = Client(self.service_port)
        self.assertEqual(client.ask("F 7074000"), "RPRT -6\n")
        self.assertEqual(client.ask("f"), "7160000\n", "a refused set changes nothing clients read")
        client.close()
        self.stop()
        self.assertIn("Порт не выбран: укажите --port ПУТЬ", self.problems)
        self.assertFalse(os.path.exists(self.record), "no port was opened")
        self.assertIn("Item=0", self.saved())
        self.assertIn("sB40=37", self.saved())

    def test_while_it_holds_the_settings_a_second_service_tune_and_port_are_told_who_holds_them(self):
        self.start()
        pid = self.program.pid
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(self.folder.name, "config"))
        env.pop("DISPLAY", None)
        master, slave = pty.openpty()
        other_port = os.ttyname(slave)
        os.close(slave)
        held = (f"Настройки {self.settings_path()} заняты службой tovirel serve (процесс {pid}). "
                f"Сначала остановите её: systemctl --user stop tovirel-serve (или kill {pid}).\n")
        port_held = (f"Порт {self.port_path} занят службой tovirel serve (процесс {pid}): "
                     "выберите канал через службу (rigctl -m 2 … F) или остановите её.\n")
        with open(self.settings_path(), "rb") as settings:
            before = settings.read()
        # (arguments, exit status, what stderr says)
        cases = [
            (["serve", f"--rigctl={free_port()}"], 9, held),
            (["serve", f"--rigctl={free_port()}", "--port", other_port], 9, held),
            (["tune", "7.074"], 4, port_held),
            (["tune", "7.074", "--port", self.port_path], 4, port_held),
            (["port", other_port], 4, held),
        ]
        try:
            for args, status, said in cases:
                with self.subTest(args=args):
                    run = subprocess.run([PROGRAM, *args], env=env, capture_output=True, text=True, timeout=LIMIT)
                    self.assertEqual((run.returncode, run.stderr, run.stdout), (status, said, ""))
                    with open(self.settings_path(), "rb") as settings:
                        self.assertEqual(settings.read(), before, "the settings untouched")
            self.assertEqual(self.rigctl("F", "7074000", "f"), "7074000\n", "the service serves on")
            self.assertEqual(self.words()[-1], WORD_708, "on its own port")
            # Another port is none of the service's business; a bare
            # pseudo-terminal has no modem lines, the recorder stands in.
            elsewhere = dict(env, LD_PRELOAD=RECORDER,
                             TOVIREL_LINE_RECORD=os.path.join(self.folder.name, "elsewhere.record"))
            run = subprocess.run([PROGRAM, "tune", "7.16", "--port", other_port], env=elsewhere, capture_output=True,
                                 text=True, timeout=LIMIT)
            self.assertEqual(run.returncode, 0, run.stderr)
        finally:
            os.close(master)
        self.stop()

    def test_bad_command_lines_and_settings_are_refused(self):
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(self.folder.name, "config"))
        # (arguments, the settings' service keys, what the message starts with)
        cases = [(["--rigctl=nonsense"], None, "--rigctl=nonsense: "),
                 (["--rigctl=::1:4532"], "Rigctl=4532", "--rigctl=::1:4532: "),
                 (["--rigctl", "nonsense", "--port", self.port_path], None, "--rigctl nonsense: "),
                 ([], "Rigctl=nonsense", "Rigctl=nonsense: "),
                 (["--port", self.port_path], "Rigctl=[::1]", "Rigctl=[::1]: "),
                 (["--port", self.port_path], "Rigctl=localhost.example:4532", "Rigctl=localhost.example:4532: "),
                 ([], "RigctlAllow=192.168.1.7/24", "RigctlAllow=192.168.1.7/24: «192.168.1.7/24» называет диапазон"),
                 ([], "Rigctl=0.0.0.0:4532\nRigctlAllow=10.0.0.0/8;fd00::/8", "RigctlAllow=10.0.0.0/8;fd00::/8: "),
                 (["--rigctl-allow=::1, 300.0.0.0/8"], "RigctlAllow=::1", "--rigctl-allow=::1, 300.0.0.0/8: «300.0.0.0/8»"),
                 (["--frequency"], None, "Использование: tovirel serve"),
                 (["--rigctl", "--frequency"], None, "Использование: tovirel serve")]
        for args, keys, message in cases:
            with self.subTest(args=args, keys=keys):
                service_keys = "" if keys is None else f"{keys}\n"
                # Russian whatever the machine's language, for the usage's words.
                self.write_settings(f"[setting]\nLanguage=ru\niP=7\nsB40=37\nItem1=0\nPort={self.port_path}\n"
                                    + service_keys)
                run = subprocess.run([PROGRAM, "serve", *args], env=env, capture_output=True, text=True,
                                     timeout=LIMIT)
                self.assertEqual(run.returncode, 2)
                self.assertTrue(run.stderr.startswith(message), run.stderr)

    def test_the_option_takes_its_value_after_a_space(self):
        first = self.start("--port", self.port_path, spaced=True)
        self.assertIn(self.port_path, first)
        self.assertEqual(self.rigctl("F", "7074000", "f"), "7074000\n")
        self.stop()
        self.assertEqual(self.words()[-1], WORD_708)

    def test_fifteen_pollers_while_a_sixteenth_client_changes_channels(self):
        self.start()
        reply = re.compile(r"get_freq:\nFrequency: (\d+)\nRPRT 0\nget_mode:\nMode: (LSB|USB)\nPassband: 2400\n"
                           r"RPRT 0\nget_vfo:\nVFO: VFOA\nRPRT 0\n")
        stop = threading.Event()
        faults, polls = [], [0]

        def poll():
            client = Client(self.service_port)
            try:
                while not stop.is_set():
                    text = client.ask("+f +m +v", b"VFO: VFOA\nRPRT 0\n")
                    match = reply.fullmatch(text)
                    if not match or (int(match[1]) < 10_000_000) != (match[2] == "LSB"):
                        faults.append(text)
                        return
                    polls[0] += 1
                    time.sleep(0.01)
            except OSError as error:
                faults.append(repr(error))
            finally:
                client.close()

        pollers = [threading.Thread(target=poll) for _ in range(15)]
        for thread in pollers:
            thread.start()
        changer = Client(self.service_port)
        changes = 0
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline and not faults:
            for hz in CHANNEL_WORDS:
                self.assertEqual(changer.ask(f"F {hz}.000000"), "RPRT 0\n")
                changes += 1
        stop.set()
        for thread in pollers:
            thread.join(LIMIT)
        changer.close()
        self.assertEqual(faults, [])
        words = self.words()
        self.assertTrue(set(words) <= set(CHANNEL_WORDS.values()), "every word whole")
        self.assertEqual(len(words), changes + 1)
        print(f"\n{polls[0]} polls by 15 clients, {changes} channel changes, {len(words)} whole words",
              file=sys.stderr)
        self.stop()

    def problem_line(self):
        """The next line serve prints on standard error, within LIMIT; the
        problems told at the end are those after it. Under qemu-user the
        host's loader says once that it cannot preload the Pi's recorder
        into the launcher: that line is none of serve's."""
        deadline = time.monotonic() + LIMIT
        while True:
            while len(self.err_lines) <= self.err_taken and time.monotonic() < deadline:
                time.sleep(0.01)
            self.assertGreater(len(self.err_lines), self.err_taken, "nothing on standard error")
            self.err_taken += 1
            line = self.err_lines[self.err_taken - 1].rstrip("\n")
            if not line.startswith("ERROR: ld.so:"):
                return line

    def recorded(self):
        """The line calls so far; none before the first."""
        return decode_lines.read_record(self.record) if os.path.exists(self.record) else []

    def word_on_the_port_within(self, before, limit):
        """The words clocked out whole after event `before`, once there are any."""
        started = time.monotonic()
        while time.monotonic() - started < limit:
            words = decode_lines.words_since(self.record, before)
            if words:
                return words, time.monotonic() - started
            time.sleep(0.05)
        return [], limit

    def test_an_adapter_pulled_out_is_told_refused_and_taken_back_when_it_returns(self):
        link = os.path.join(self.folder.name, "ttyUSB-stable")
        os.symlink(self.port_path, link)
        self.write_settings(f"[setting]\nLanguage=ru\niP=7\nsB40=37\nItem1=0\nPort={link}\n")
        self.start()
        client = Client(self.service_port)
        self.assertEqual(client.ask("F 7160000"), "RPRT 0\n")

        os.close(self.master)
        self.master = None
        self.assertEqual(self.problem_line(), f"Порт {link} отключён или не отвечает.", "told with nobody writing")
        self.assertEqual(client.ask("f"), "7160000\n")
        self.assertEqual(client.ask("F 7074000"), "RPRT -6\n", "the word would reach no board")
        self.assertEqual(client.ask("F 7000000"), "RPRT -6\n")
        self.assertEqual(client.ask("\\set_powerstat 0"), "RPRT -6\n")
        self.assertEqual(client.ask("f"), "7160000\n", "a refused set changes nothing clients read")
        self.assertEqual(client.ask("\\get_powerstat"), "1\n")

        self.master, slave = pty.openpty()
        new_port = os.ttyname(slave)
        os.close(slave)
        before = len(decode_lines.read_record(self.record))
        os.symlink(new_port, link + ".new")
        os.rename(link + ".new", link)
        words, waited = self.word_on_the_port_within(before, LIMIT)
        self.assertEqual(words, [WORD_716], "the word on show, on the new port")
        print(f"\nthe returned port got the word on show {waited:.2f} s after it came back", file=sys.stderr)
        self.assertEqual(client.ask("F 7074000"), "RPRT 0\n")
        client.close()
        self.stop()
        self.assertIn(f"Порт {link} снова открыт.", self.printed.splitlines())
        self.assertNotIn("отключён или не отвечает", self.problems, "told once")
        self.assertNotIn("break", self.problems)

    # Started before the USB adapter enumerates, as a unit at boot may be.
    def test_a_chosen_port_missing_at_start_is_opened_when_it_appears(self):
        link = os.path.join(self.folder.name, "ttyUSB-later")
        self.write_settings(f"[setting]\nLanguage=ru\niP=7\nsB40=37\nItem1=0\nPort={link}\n")
        self.start()
        client = Client(self.service_port)
        self.assertEqual(client.ask("F 7074000"), "RPRT -6\n")
        self.assertEqual(client.ask("f"), "7160000\n", "the saved channel, unchanged by the refused set")

        before = len(self.recorded())
        os.symlink(self.port_path, link)
        words, waited = self.word_on_the_port_within(before, LIMIT)
        self.assertEqual(words, [WORD_716], "the word on show once the port is there")
        print(f"\nthe port that came after the start got the word on show {waited:.2f} s after it appeared",
              file=sys.stderr)
        self.assertEqual(client.ask("F 7074000"), "RPRT 0\n")
        client.close()
        self.stop()
        self.assertIn(f"Порт {link} открыт.", self.printed.splitlines())
        self.assertEqual(self.words(), [WORD_716, WORD_708])

    def test_bad_input_leaves_the_others_served(self):
        self.start()
        steady = Client(self.service_port)
        rng = random.Random(4532)

        def overlong():
            client = Client(self.service_port)
            try:
                client.sock.sendall(b"f" * (1 << 20) + b"\n")
                self.assertIn("RPRT -8", client.read_until(b"\n"))
            except (ConnectionResetError, BrokenPipeError):
                pass
            client.close()

        def binary():
            client = Client(self.service_port)
            client.sock.sendall(bytes(rng.randrange(256) for _ in range(4096)) + b"\n")
            client.close()

        def half_lines():
            client = Client(self.service_port)
            client.sock.sendall(b"\\dump_sta")
            client.close()

        def cycles():
            for _ in range(1000):
                socket.create_connection(("127.0.0.1", self.service_port), timeout=LIMIT).close()

        for name, abuse in [("1 MiB line", overlong), ("binary bytes", binary), ("half line", half_lines),
                            ("1000 connect/close", cycles)]:
            with self.subTest(name):
                abuse()
                self.assertEqual(steady.ask("f"), "7160000\n")
                self.assertIsNone(self.program.poll())
        steady.close()
        self.stop()


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    RECORDER, PROGRAM = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)
