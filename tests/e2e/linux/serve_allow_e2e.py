#!/usr/bin/env python3
"""The real `PROGRAM serve` beyond loopback, with its clients on another
machine: a network namespace the test makes, joined to this one by a veth
pair, the host's end with one address of each family and the other end with
two. A client from an address the allow-list lets in is served, one from the
other address is closed before it is answered and named on standard error,
and loopback is served whatever the list; without a list both are served and
the service warns as it starts. Needs root, for the namespace, which it
removes again.

usage: serve_allow_e2e.py PROGRAM [TEST…]"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

from net import free_port
from other_machine import OtherMachine
from settings_folder import write_settings

PROGRAM = None
LIMIT = 15  # seconds: only stops a hang
ANSWER = "7160000\n"  # the saved channel, 7.16 MHz

# 198.18.0.0/15 is for benchmarks, IPv6 fd00::/8 for local use: neither is
# routed anywhere. Each run takes a /24 and a /64 of its own.
SUBNET = os.getpid() % 256
HOST_V4, INSIDE_V4, OUTSIDE_V4 = (f"198.18.{SUBNET}.{k}" for k in (1, 2, 130))
HOST_V6, INSIDE_V6, OUTSIDE_V6 = (f"fd54:6f76:0:{SUBNET:x}::{k}" for k in ("1", "2", "8002"))

# What runs inside the namespace: one client from SOURCE, its first answer
# line, or "closed" when the service hangs up without one.
CLIENT = """
import socket, sys
source, host, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
family = socket.AF_INET6 if ":" in host else socket.AF_INET
with socket.socket(family) as client:
    client.settimeout(%d)
    client.bind((source, 0))
    client.connect((host, port))
    print(client.getsockname()[1])
    client.sendall(b"f\\n")
    answer = b""
    try:
        while not answer.endswith(b"\\n"):
            chunk = client.recv(64)
            if not chunk:
                break
            answer += chunk
    except ConnectionResetError:
        pass
    sys.stdout.write(answer.decode() if answer.endswith(b"\\n") else "closed")
""" % LIMIT


class Clients(OtherMachine):
    """The other machine, with one address of each family on the host's end
    and two on the far one."""

    def __init__(self):
        super().__init__("allow", [f"{HOST_V4}/24", f"{HOST_V6}/64"],
                         [f"{INSIDE_V4}/24", f"{OUTSIDE_V4}/24", f"{INSIDE_V6}/64", f"{OUTSIDE_V6}/64"])

    def ask(self, source, host, port):
        """(the client's port, its answer or "closed"), from SOURCE inside."""
        done = self.run_inside(sys.executable, "-c", CLIENT, source, host, str(port), text=True, timeout=2 * LIMIT)
        client_port, answer = done.stdout.split("\n", 1)
        return int(client_port), answer


def ask_on_loopback(port):
    done = subprocess.run([sys.executable, "-c", CLIENT, "127.0.0.1", "127.0.0.1", str(port)],
                          capture_output=True, text=True, timeout=2 * LIMIT, check=True)
    return done.stdout.split("\n", 1)[1]


@unittest.skipUnless(os.geteuid() == 0 and shutil.which("ip"), "needs root and ip to make a network namespace")
class ServeBeyondLoopback(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.machine = Clients().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.machine.__exit__()

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="tovirel-serve-allow-")
        self.port = free_port()
        self.program = None

    def tearDown(self):
        if self.program and self.program.poll() is None:
            self.program.kill()
            self.program.communicate()
        self.folder.cleanup()

    def start(self, keys, *args):
        """Serves with the saved channel 7.16 MHz and no port, in English."""
        write_settings(self.folder.name, f"[setting]\nLanguage=en\niP=7\nsB40=37\n{keys}")
        env = dict(os.environ, XDG_CONFIG_HOME=self.folder.name)
        env.pop("DISPLAY", None)
        self.program = subprocess.Popen([PROGRAM, "serve", *args], env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        first = self.program.stdout.readline()
        self.assertIn(f":{self.port} (Hamlib NET rigctl)", first, first or self.program.stderr.read())

    def stop(self):
        """What it printed on standard output and on standard error."""
        self.program.send_signal(signal.SIGTERM)
        out, err = self.program.communicate(timeout=LIMIT)
        self.assertEqual(self.program.returncode, 0, err)
        return out, err

    def check_served_and_kept_out(self, host, inside, outside, on_loopback=False):
        inside_port, answer = self.machine.ask(inside, host, self.port)
        self.assertEqual(answer, ANSWER, "let in")
        outside_port, answer = self.machine.ask(outside, host, self.port)
        self.assertEqual(answer, "closed", "kept out")
        if on_loopback:
            self.assertEqual(ask_on_loopback(self.port), ANSWER, "loopback, whatever the list")
        out, err = self.stop()
        inside_peer = f"[{inside}]:{inside_port}" if ":" in inside else f"{inside}:{inside_port}"
        outside_peer = f"[{outside}]:{outside_port}" if ":" in outside else f"{outside}:{outside_port}"
        self.assertIn(f"Client {inside_peer} connected.\n", out)
        self.assertIn(f"Client {outside_peer} kept out: its address is not on the RigctlAllow list.\n", err)
        self.assertNotIn(outside_peer + " connected", out)
        self.assertNotIn("Warning", err)

    def test_the_option_lets_in_a_range_on_every_ipv4_address(self):
        self.start("", f"--rigctl=0.0.0.0:{self.port}", f"--rigctl-allow=198.18.{SUBNET}.0/25")
        self.check_served_and_kept_out(HOST_V4, INSIDE_V4, OUTSIDE_V4, on_loopback=True)

    def test_the_key_lets_in_one_ipv6_address_on_the_hosts_own(self):
        self.start(f"Rigctl=[{HOST_V6}]:{self.port}\nRigctlAllow=10.0.0.0/8, {INSIDE_V6}\n")
        self.check_served_and_kept_out(HOST_V6, INSIDE_V6, OUTSIDE_V6)

    def test_without_a_list_anyone_is_served_and_the_start_says_so(self):
        self.start(f"Rigctl={HOST_V4}:{self.port}\n")
        for source in (INSIDE_V4, OUTSIDE_V4):
            self.assertEqual(self.machine.ask(source, HOST_V4, self.port)[1], ANSWER, source)
        out, err = self.stop()
        self.assertIn(f"Warning: anyone who reaches {HOST_V4}:{self.port} can tune the synthesizer", err)
        self.assertIn("RigctlAllow", err)
        self.assertNotIn("kept out", err)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PROGRAM = os.path.abspath(sys.argv[1])
    unittest.main(argv=sys.argv[:1] + sys.argv[2:], verbosity=2)
