#!/usr/bin/env python3
"""Debian's rigctld as the judge of how a line of commands is read: the same
lines go to `rigctld -m 1` (Hamlib's dummy rig, its PTT kept by the rig) and
to the real `PROGRAM serve` on a pseudo-terminal under the line recorder (so
that its sets reach a port), and their answers must match: how many lines
each command answers, where the RPRT lines fall, the extended frames and
separators, when the connection closes, and the values, once both were set
alike. The differences kept on purpose are listed below with their reasons.

usage: rigctld_reference_e2e.py RECORDER_LIBRARY PROGRAM [TEST…]"""
import os
import pty
import random
import signal
import socket
import subprocess
import sys
import tempfile
import unittest
from concurrent.futures import ThreadPoolExecutor

import decode_lines
from net import connect_when_listening, free_port
from process_lines import collect_lines
from settings_folder import write_settings

RECORDER = PROGRAM = None
LIMIT = 15  # seconds: only stops a hang
# How long a server that says nothing more is waited for, where silence is
# the answer.
QUIET = 0.5

WORD_708 = "000001000110100011001001"  # the channel of 7.074 MHz, crystal 7200 kHz

# Each server names itself in get_info; besides that and its state (below),
# nothing of an answer differs once both were set alike.
INFO = {"Tovirel shortwave synthesizer": "<info>", "Nothing much (dummy)": "<info>"}
# Ends each line's answers: gets whose answers together are never met among
# the lines compared (the state's ranges and keys are each server's own).
MARK = "\\dump_state _"

# Both answer RPRT 0 to each; afterwards every get reads the same on both.
# (The dummy's VFO is left alone: it reads VFOA until a client names it,
# then Main.)
ALIKE = ["F 7074000", "M LSB 2400", "S 0 VFOA", "T 0", "\\set_lock_mode 0", "\\set_powerstat 1"]

# Lines both must answer alike: the shapes a line of commands may take.
SHAPES = [
    "fmv", "ff", "fm", "fq", "f q f", "qf", "q", "Q", "+q", "F 7074000 q", "+fq",
    "F 7074000 f", "F 7074000 M USB 2400 f m", "F 7100000.000000 f", "F  7100000\tf", "F\t7100000 \t f",
    "\\set_freq 7110000 \\get_freq", "M CW 500 m", "M USB -1 m", "\\set_mode AM 3000 \\get_mode",
    "+fm", ";fm", "|fm", ",fm", "+f+m", "+f +m +v", ";f |v ,s", "+F 7100000 ;f |m ,v", "vv+v;v",
    "++f", "+;f", ";+f", "+ f", "; f", "+ +f", "+++f", ";++f",
    "\\get_freq f", "f\\get_freq", "f+\\get_vfo v", "\\chk_vfo\t\\get_powerstat", "\\chk_vfo f",
    "st", "tT 0 t", "S 0 VFOA s", "+S 0 VFOA", "+T 0", "+t", "+s", "+M USB 2400", "+V currVFO", "V currVFO v",
    "_f", "+_", "\\get_info", "\\dump_state f", "+\\dump_state",
    "#f", "#", "# a comment", "f#m", "F 7074000 # set", "  f  ", "", " \t ", "f\r",
    "\\set_powerstat 1 \\get_powerstat", "+\\set_powerstat 1", "\\set_lock_mode 0", "+\\set_lock_mode 0",
    "\\chk_vfo",
]

# Answered otherwise on purpose: (lines, this program's answers, rigctld's,
# why). Each begins on fresh connections to servers set alike; "<closed>"
# ends the answers of a connection closed.
DIFFERENCES = [
    (["F 10100000"], "RPRT -1\n", "RPRT 0\n",
     "30 m lies outside every channel: the synthesizer cannot tune it, the dummy takes any frequency"),
    (["T 1"], "RPRT -11\n", "RPRT 0\n",
     "receiving is all the synthesizer does: a transmitter is keyed by VOX or its own PTT line"),
    (["V VFOB"], "RPRT -11\n", "RPRT 0\n", "the synthesizer is one VFO"),
    (["S 1 VFOA"], "RPRT -11\n", "RPRT 0\n", "there is no second VFO to split to"),
    (["\\set_lock_mode 1"], "RPRT -11\n", "RPRT 0\n", "there is no lock to turn on"),
    (["9"], "RPRT -11\n", "",
     "an unknown command is answered at once: silence makes clients wait for their time-out, "
     "and CQRLOG's queue stalls until it sees an RPRT line"),
    (["9 f", "\\nothing f"], "RPRT -11\nRPRT -11\n", "7074000\n7074000\n",
     "after an unknown command the rest of its line is not run: its arguments cannot be told apart "
     "from commands"),
    (["F7080000", "f"], "RPRT -1\n7074000\n", "RPRT 0\n80000\n",
     "an argument glued to its letter is refused, never guessed: rigctld swallows its first "
     "character and tunes 80 kHz"),
    (["F 7100000f", "f"], "RPRT -1\n7074000\n", "RPRT 0\n7100000\n",
     "an argument is the whole word: rigctld reads the number it starts with and drops the rest, "
     "here a word that is no number is refused"),
    (["F", "7080000", "f"], "RPRT -1\nRPRT -11\n7074000\n", "RPRT 0\n7080000\n",
     "a command's arguments are on its own line: a line is the unit of a reply, and no client "
     "sends an argument on a line of its own"),
    (["M USB", "2400 m"], "RPRT -1\nRPRT -11\n", "RPRT 0\nUSB\n2400\n",
     "the same: the passband on the next line is not awaited"),
    (["+", "f"], "7074000\n", "get_freq:\nFrequency: 7074000\nRPRT 0\n",
     "a prefix with no command after it on its line is dropped; rigctld keeps it for the next line"),
    (["+\\chk_vfo", "f"], "ChkVFO: 0\n7074000\n", "ChkVFO: 0\nget_freq:\nFrequency: 7074000\nRPRT 0\n",
     "a prefix belongs to its own command; rigctld never clears it after \\chk_vfo"),
    ([";\\get_powerstat"], "get_powerstat:;Power Status: 1;RPRT 0\n", "get_powerstat:;Power Status: 1\nRPRT 0\n",
     "the separator ends each item, the power state's too, as in Hamlib 4.6"),
    ([";\\chk_vfo", "f"], "ChkVFO: 0\n7074000\n", "ChkVFO: 0\n\nget_freq:;Frequency: 7074000;RPRT 0\n",
     "the same, and rigctld ends it with an empty line"),
    (["\\get_lock_mode"], "0\n", "0\nRPRT 0\n",
     "a get answers its value alone: rigctld adds a status line after this one (its table lacks the "
     "output flag), which a client reading one line per get takes for the next answer"),
    (["\\dump_caps"], "Can send Voice:\tN\n", "RPRT 0\n",
     "the same for the caps (their last line shown; the lines are each rig's own)"),
    (["\\quit"], "RPRT 0\n<closed>", "",
     "rigctld 4.5.4 has no long name for q and ignores it; here it quits, as its name says"),
]


class Server:
    """A running server and the answers it gives to MARK."""

    def __init__(self, name, port):
        self.name, self.port = name, port
        self.mark_answer = self.state_answer = None

    def connect(self):
        return Connection(self, connect_when_listening(self.port, limit=LIMIT))


class Connection:
    def __init__(self, server, sock):
        self.server, self.sock = server, sock
        self.closed = False

    def ask(self, line):
        """The answers to one line and whether the server closed after them."""
        if self.server.mark_answer is None:
            # As clients open: rigctld ends MARK's answer with its keys and
            # "done" only once it has been asked this.
            self.sock.sendall(f"\\chk_vfo\n{MARK}\n".encode())
            mark = self.read(lambda text: text.partition("\ndone\n")[2].endswith("\n")).removeprefix("0\n")
            self.server.mark_answer = mark
            self.server.state_answer = mark[:mark.index("\ndone\n") + len("\ndone\n")]
        self.sock.sendall(f"{line}\n{MARK}\n".encode())
        answer = self.read(lambda text: text.endswith(self.server.mark_answer))
        if self.closed:
            return answer, True
        return answer[:-len(self.server.mark_answer)], False

    def send(self, lines):
        self.sock.sendall("".join(line + "\n" for line in lines).encode())

    def said(self):
        """Everything the server said until it was quiet, and "<closed>" if
        it closed."""
        self.sock.settimeout(QUIET)
        try:
            answer = self.read(lambda text: False, quiet_ends=True)
        finally:
            self.sock.settimeout(LIMIT)
        return answer + ("<closed>" if self.closed else "")

    def read(self, complete, quiet_ends=False):
        data = b""
        while not complete(data.decode(errors="replace")):
            # Each server writes each command's answer on its own: a delayed
            # acknowledgement would hold the next one back for 40 ms.
            self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_QUICKACK, 1)
            try:
                chunk = self.sock.recv(65536)
            except ConnectionResetError:
                chunk = b""
            except socket.timeout:
                if quiet_ends:
                    break
                raise AssertionError(f"{self.server.name} never finished: {data!r}")
            if not chunk:
                self.closed = True
                break
            data += chunk
        return data.decode(errors="replace")

    def close(self):
        self.sock.close()


def shown(answer, server):
    """What is compared: the answer with each server's own texts named."""
    for text, name in INFO.items():
        answer = answer.replace(text, name)
    if server.state_answer:
        answer = answer.replace(server.state_answer, "<dump_state>\n")
    return answer


class Pair:
    """A connection to each server, remade once either closes."""

    def __init__(self, servers):
        self.servers = servers
        self.connections = [server.connect() for server in servers]

    def ask(self, line):
        """(answer, closed) of each server, as compared."""
        answers = []
        for k, server in enumerate(self.servers):
            answer, closed = self.connections[k].ask(line)
            answers.append((shown(answer, server), closed))
        if any(closed for _, closed in answers):
            self.reconnect()
        return answers

    def make_alike(self, test, after=None):
        for line in ALIKE:
            test.assertEqual(self.ask(line), [("RPRT 0\n", False)] * 2, f"{line!r} after {after!r}")

    def reconnect(self):
        self.close()
        self.connections = [server.connect() for server in self.servers]

    def close(self):
        for connection in self.connections:
            connection.close()


# The generated lines: commands both take and answer alike, with all their
# arguments.
GETS = ["f", "m", "v", "s", "t", "_", "\\get_freq", "\\get_mode", "\\get_vfo", "\\get_split_vfo", "\\get_ptt",
        "\\get_powerstat", "\\get_info"]
MODES = ["USB", "LSB", "CW", "AM", "FM", "RTTY"]
PASSBANDS = ["2400", "500", "3000", "1800", "-1"]
# Within the channels of 80, 40 and 20 m.
BANDS = [(3_500_000, 3_800_000), (7_000_000, 7_300_000), (14_000_000, 14_350_000)]
PREFIXES = ["+", ";", "|", ",", "++", "+;", "+ ", "; ", ";+"]
BLANKS = [" ", "  ", "\t", " \t", "\t "]


def generated_command(rng):
    """(text, whether it ends in a word, so that the next needs a blank)."""
    frequency = rng.randrange(*rng.choice(BANDS))
    hertz = str(frequency) if rng.random() < 0.5 else f"{frequency}.000000"
    sets = [f"F {hertz}", f"\\set_freq {hertz}", f"M {rng.choice(MODES)} {rng.choice(PASSBANDS)}",
            f"\\set_mode {rng.choice(MODES)} {rng.choice(PASSBANDS)}", "V currVFO", "\\set_vfo currVFO", "S 0 VFOA",
            "\\set_split_vfo 0 VFOA", "T 0", "\\set_ptt 0", "\\set_powerstat 1", "\\set_lock_mode 0"]
    if rng.random() < 0.08:
        # Plain only: rigctld keeps a prefix on past it.
        return "\\chk_vfo", True
    command = rng.choice(GETS) if rng.random() < 0.6 else rng.choice(sets)
    # rigctld 4.5.4 ends the power state with a newline whatever the separator.
    prefixes = ["+", "+ "] if command == "\\get_powerstat" else PREFIXES
    prefix = rng.choice(prefixes) if rng.random() < 0.4 else ""
    for blank in ("\t", "  "):
        command = command.replace(" ", blank) if rng.random() < 0.1 else command
    return prefix + command, len(command) > 1


def generated_line(rng):
    line = rng.choice(["", "", "", " ", "\t"])
    needs_blank = False
    for _ in range(rng.randint(1, 6)):
        command, ends_in_word = generated_command(rng)
        if needs_blank or rng.random() < 0.4:
            line += rng.choice(BLANKS)
        line += command
        needs_blank = ends_in_word
    roll = rng.random()
    if roll < 0.06:
        line += (" " if needs_blank else "") + rng.choice("qQ")
    elif roll < 0.15:
        line += " # polled"
    elif roll < 0.2:
        line += rng.choice(BLANKS)
    return line + ("\r" if rng.random() < 0.1 else "")


def start_rigctld():
    """Debian's rigctld on the dummy rig, PTT kept by the rig: (process, server)."""
    port = free_port()
    process = subprocess.Popen(["rigctld", "-m", "1", "-P", "RIG", "-T", "127.0.0.1", "-t", str(port)],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return process, Server("rigctld", port)


def stop(process):
    process.terminate()
    process.wait(LIMIT)


class BesideRigctld(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="tovirel-reference-")
        cls.record = os.path.join(cls.folder.name, "lines.record")
        cls.master, slave = pty.openpty()
        port_path = os.ttyname(slave)
        os.close(slave)
        config = os.path.join(cls.folder.name, "config")
        write_settings(config, f"[setting]\nLanguage=en\niP=7\nsB40=37\nItem1=0\nPort={port_path}\n")

        cls.reference, reference = start_rigctld()
        env = dict(os.environ, LD_PRELOAD=RECORDER, TOVIREL_LINE_RECORD=cls.record, XDG_CONFIG_HOME=config)
        env.pop("DISPLAY", None)
        ours_port = free_port()
        cls.ours = subprocess.Popen([PROGRAM, "serve", f"--rigctl={ours_port}"], env=env,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        cls.out_lines, cls.err_lines = [], []
        cls.readers = collect_lines(cls.ours, cls.out_lines, cls.err_lines)
        cls.servers = [Server("tovirel serve", ours_port), reference]

    @classmethod
    def tearDownClass(cls):
        stop(cls.reference)
        cls.ours.send_signal(signal.SIGTERM)
        cls.ours.wait(LIMIT)
        for reader in cls.readers:
            reader.join(LIMIT)
        os.close(cls.master)
        cls.folder.cleanup()

    def setUp(self):
        self.pair = Pair(self.servers)
        self.pair.make_alike(self)

    def tearDown(self):
        self.pair.close()

    def check_alike(self, lines, each_alike=False):
        """Each line answered alike; the mismatches, told at once."""
        mismatches = []
        for line in lines:
            ours, reference = self.pair.ask(line)
            if ours != reference:
                mismatches.append(f"{line!r}:\n  tovirel serve {ours!r}\n  rigctld       {reference!r}")
            if each_alike:
                self.pair.make_alike(self, after=line)
        self.assertEqual(mismatches[:5], [], f"{len(mismatches)} of {len(lines)} lines answered otherwise")

    def test_each_shape_of_a_line_is_answered_as_rigctld_answers_it(self):
        self.check_alike(SHAPES, each_alike=True)
        self.assertEqual(decode_lines.decode(decode_lines.read_record(self.record))[0][-1], WORD_708,
                         "the sets reached the port")

    def test_generated_lines_are_answered_as_rigctld_answers_them(self):
        rng = random.Random(25)
        self.check_alike([generated_line(rng) for _ in range(400)])

    def test_the_differences_kept_on_purpose(self):
        # A rigctld of their own: some leave its state (its VFO, its
        # separator, shared by all its clients) otherwise for good.
        process, reference = start_rigctld()
        self.addCleanup(stop, process)
        for lines, ours, reference_answer, why in DIFFERENCES:
            with self.subTest(lines=lines, why=why):
                pair = Pair([self.servers[0], reference])
                pair.make_alike(self)
                for connection in pair.connections:
                    connection.send(lines)
                with ThreadPoolExecutor() as both:
                    answers = list(both.map(Connection.said, pair.connections))
                pair.close()
                if lines == ["\\dump_caps"]:
                    answers = [answer.splitlines(keepends=True)[-1] for answer in answers]
                self.assertEqual(answers, [ours, reference_answer])


if __name__ == "__main__":
    RECORDER, PROGRAM = sys.argv[1:3]
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]])
