#!/usr/bin/python3
"""The page's door on a LAN, on the real `tovirel serve --web=0.0.0.0:PORT`:
requests from this machine and from another one (a network namespace
this test makes, joined by a veth pair), each refused or survived with
nothing tuned; the token taken once and its cookie; a renewed token; the
request deadline, the places at the caps and the streams' share. Then, on
loopback, a phone answered through a flood of slow clients and streams.

usage: web_security_e2e.py RECORDER_LIBRARY PROGRAM [TEST…]
       web_security_e2e.py --raw HOST PORT   (a request on stdin, the reply on stdout)"""
import os
import socket
import subprocess
import sys
import time
import unittest

from other_machine import OtherMachine
from page_flood import Flood
from page_service import LIMIT, WORDS, PageService, open_stream, rigctl

RECORDER = PROGRAM = None


def exchange(host, port, request, wait=LIMIT):
    """Sends the bytes and reads until the server closes or the head and
    its body are in; "closed" when it hung up without a word."""
    with socket.create_connection((host, port), timeout=wait) as client:
        try:
            client.sendall(request)
        except (BrokenPipeError, ConnectionResetError):
            return b"closed"
        reply = b""
        while True:
            try:
                chunk = client.recv(65536)
            except ConnectionResetError:
                break
            if not chunk:
                break
            reply += chunk
            head, _, body = reply.partition(b"\r\n\r\n")
            length = [line for line in head.split(b"\r\n") if line.lower().startswith(b"content-length:")]
            if length and len(body) >= int(length[0].split(b":")[1]):
                break
        return reply or b"closed"


def closed_after_answer(host, port, data):
    """(the reply, "closed" for none; whether the server then closed the
    connection by itself)."""
    with socket.create_connection((host, port), timeout=LIMIT) as client:
        client.sendall(data)
        reply = b""
        closed = True
        try:
            while chunk := client.recv(65536):
                reply += chunk
        except socket.timeout:
            closed = False
        except ConnectionResetError:
            pass
        return reply or b"closed", closed


def status_of(reply):
    return "closed" if reply == b"closed" else int(reply.split(b" ", 2)[1])


def header(reply, name):
    for line in reply.split(b"\r\n\r\n")[0].split(b"\r\n")[1:]:
        key, _, value = line.partition(b":")
        if key.strip().lower() == name.lower().encode():
            return value.strip().decode()
    return None


def request(method, path, host, headers=(), body=b"", close=True, length=True):
    lines = [f"{method} {path} HTTP/1.1", f"Host: {host}", *(["Connection: close"] if close else []), *headers]
    if method == "POST":
        lines += ["Content-Type: application/x-www-form-urlencoded", *([f"Content-Length: {len(body)}"] if length else [])]
    return ("\r\n".join(lines) + "\r\n\r\n").encode() + body


class Phones(OtherMachine):
    """The other machine, on a /24 of its own: `here` is the host's end."""

    def __init__(self):
        subnet = f"10.233.{os.getpid() % 250}"
        self.here, self.there = f"{subnet}.1", f"{subnet}.2"
        super().__init__("web", [f"{self.here}/24"], [f"{self.there}/24"])

    def exchange(self, port, data):
        return self.run_inside(sys.executable, os.path.abspath(__file__), "--raw", self.here, str(port), input=data,
                               timeout=LIMIT * 2).stdout


@unittest.skipUnless(os.geteuid() == 0, "network namespaces need root")
class Door(unittest.TestCase):
    def setUp(self):
        self.other = Phones().__enter__()
        self.addCleanup(self.other.__exit__)
        self.service = PageService(PROGRAM, RECORDER, web_host="0.0.0.0").start()
        self.port = self.service.web_port
        self.local_host = f"127.0.0.1:{self.port}"
        self.far_host = f"{self.other.here}:{self.port}"
        self.token = self.service.page_addresses()[0].split("?token=")[1]

    def tearDown(self):
        self.service.close()

    def send(self, where, data):
        if where == "here":
            return exchange("127.0.0.1", self.port, data)
        return self.other.exchange(self.port, data)

    def assert_nothing_tuned(self, words_before):
        self.assertEqual(self.service.words(), words_before, "no word sent")
        self.assertEqual(rigctl(self.service.rigctl_port, "f"), "7160000\n")
        self.assertEqual(status_of(exchange("127.0.0.1", self.port, request("GET", "/", self.local_host))), 200,
                         "the page still answers")

    def test_each_request_that_is_no_phone_of_ours_is_refused_and_tunes_nothing(self):
        here, far = self.local_host, self.far_host
        origin = f"Origin: http://{here}"
        far_origin = f"Origin: http://{far}"
        tap = b"hz=7080000"
        # (what, from where, the request, the status it gets)
        cases = [
            ("foreign Host (DNS rebinding)", "here", request("GET", "/", f"tovirel.attacker.example:{self.port}"), 421),
            ("foreign Host on a tap", "here",
             request("POST", "/tap", f"attacker.example:{self.port}", [f"Origin: http://attacker.example:{self.port}"],
                     tap), 421),
            ("our address on another port", "here", request("GET", "/", f"127.0.0.1:{self.port + 1}"), 421),
            ("cross-site form post", "here", request("POST", "/tap", here, ["Origin: http://attacker.example"], tap),
             403),
            ("a post without Origin", "here", request("POST", "/tap", here, [], tap), 403),
            ("Origin null", "here", request("POST", "/tap", here, ["Origin: null"], tap), 403),
            ("a GET changes nothing", "here", request("GET", "/tap?hz=7080000", here), 405),
            ("not a tap", "here", request("POST", "/tap", here, [origin], b"hz=99"), 400),
            ("body beyond its limit", "here", request("POST", "/tap", here, [origin], b"hz=7080000&" + b"x" * 300),
             413),
            ("body declared huge", "here",
             f"POST /tap HTTP/1.1\r\nHost: {here}\r\n{origin}\r\nContent-Length: 100000000\r\n\r\n".encode(), 413),
            ("headers beyond their limit", "here",
             request("GET", "/", here, [f"X-Padding: {'x' * 20000}"]), {413, 431, "closed"}),
            ("no token from afar", "far", request("GET", "/", far), 403),
            ("a wrong token from afar", "far", request("GET", f"/?token={'A' * 32}", far), 403),
            ("a token's prefix from afar", "far", request("GET", f"/?token={self.token[:-1]}", far), 403),
            ("a tap from afar without the cookie", "far", request("POST", "/tap", far, [far_origin], tap), 403),
            ("a wrong cookie from afar", "far",
             request("POST", "/tap", far, [far_origin, f"Cookie: tovirel={'A' * 32}"], tap), 403),
            ("foreign Host from afar", "far", request("GET", f"/?token={self.token}", f"evil.example:{self.port}"),
             421),
            ("the events from afar without the cookie", "far", request("GET", "/events", far), 403),
            ("two Host lines, ours and another", "here",
             request("POST", "/tap", here, [f"Host: attacker.example:{self.port}", origin], tap), 400),
            ("two Host lines, both ours", "here", request("GET", "/", here, [f"Host: {here}"]), 400),
            ("an invalid Host", "here", request("POST", "/tap", f"{here} x", [origin], tap), 400),
            ("an invalid Host from afar", "far", request("GET", f"/?token={self.token}", f"{far}@x"), 400),
            ("an absolute-form target of another host", "here",
             request("POST", f"http://attacker.example:{self.port}/tap", here, [origin], tap), 421),
            ("an absolute-form target of another host with its Origin", "here",
             request("POST", f"http://attacker.example:{self.port}/tap", here,
                     [f"Origin: http://attacker.example:{self.port}"], tap), 421),
        ]
        # Refused, and the connection closed though the client keeps it.
        framing = [
            ("two Content-Length lines, unequal", ["Content-Length: 10", "Content-Length: 11"], tap),
            ("two Content-Length lines, equal", ["Content-Length: 10", "Content-Length: 10"], tap),
            ("Transfer-Encoding: chunked", ["Transfer-Encoding: chunked"], b"a\r\nhz=7080000\r\n0\r\n\r\n"),
            ("Transfer-Encoding beside Content-Length", ["Transfer-Encoding: chunked", "Content-Length: 10"],
             b"a\r\nhz=7080000\r\n0\r\n\r\n"),
            ("Transfer-Encoding of another coding", ["Transfer-Encoding: gzip", "Content-Length: 10"], tap),
        ]
        before = self.service.words()
        for what, where, data, expected in cases:
            with self.subTest(what):
                got = status_of(self.send(where, data))
                self.assertIn(got, expected if isinstance(expected, set) else {expected})
        for what, lines, body in framing:
            with self.subTest(what):
                data = request("POST", "/tap", here, [origin, *lines], body, close=False, length=False)
                reply, closed = closed_after_answer("127.0.0.1", self.port, data)
                self.assertEqual((status_of(reply), closed), (400, True))
        self.assert_nothing_tuned(before)

    def test_an_absolute_form_target_of_the_page_is_served_as_its_path(self):
        here = self.local_host
        page = exchange("127.0.0.1", self.port, request("GET", f"http://{here}/", "elsewhere.example"))
        self.assertEqual(status_of(page), 200, "its host, not the Host line's, is the one judged")
        tapped = exchange("127.0.0.1", self.port,
                          request("POST", f"http://{here}/tap?reply=text", here, [f"Origin: http://{here}"],
                                  b"hz=7080000"))
        self.assertEqual(status_of(tapped), 200)
        self.service.wait_for(lambda: self.service.words()[-1:] == [WORDS["7.08"]], "the tap's word")

    def test_a_phone_presents_the_token_once_then_its_cookie_until_the_token_is_renewed(self):
        taken = self.other.exchange(self.port, request("GET", f"/?token={self.token}", self.far_host))
        self.assertEqual((status_of(taken), header(taken, "Location")), (303, "/"), "the address bar drops the token")
        cookie = header(taken, "Set-Cookie")
        self.assertIn("HttpOnly", cookie)
        self.assertIn("SameSite=Strict", cookie)
        self.assertIsNone(header(taken, "Access-Control-Allow-Origin"), "no CORS")
        pair = cookie.split(";")[0]
        page = self.other.exchange(self.port, request("GET", "/", self.far_host, [f"Cookie: {pair}"]))
        self.assertEqual(status_of(page), 200)
        tapped = self.other.exchange(self.port, request("POST", "/tap", self.far_host,
                                                        [f"Cookie: {pair}", f"Origin: http://{self.far_host}"],
                                                        b"hz=7080000"))
        self.assertEqual(status_of(tapped), 303)
        self.service.wait_for(lambda: self.service.words()[-1:] == [WORDS["7.08"]], "the tap's word")
        self.service.wait_for(lambda: f"client {self.other.there}:" in self.service.journal(), "the journal")
        self.assertRegex(self.service.journal(),
                         rf"Channel 7\.080000 MHz, client {self.other.there}:\d+ \(page\)\.")
        env = dict(os.environ, XDG_CONFIG_HOME=self.service.config)
        renewed = subprocess.run([PROGRAM, "web", "--renew", f"--web=0.0.0.0:{self.port}"], env=env,
                                 capture_output=True, text=True, timeout=LIMIT)
        self.assertEqual(renewed.returncode, 0, renewed.stderr)
        self.assertNotIn(self.token, renewed.stdout)
        shut_out = self.other.exchange(self.port, request("GET", "/", self.far_host, [f"Cookie: {pair}"]))
        self.assertEqual(status_of(shut_out), 403, "the old cookie no longer opens the page")
        token_file = os.path.join(self.service.config, "tovirel", "web-token")
        self.assertEqual(os.stat(token_file).st_mode & 0o777, 0o600)

    def test_a_connection_without_a_whole_request_is_cut_off_at_the_deadline(self):
        before = self.service.words()
        started = time.monotonic()
        slow = socket.create_connection(("127.0.0.1", self.port), timeout=0.5)
        slow.sendall(f"GET / HTTP/1.1\r\nHost: {self.local_host}\r\nX-Slow: ".encode())
        kept = socket.create_connection(("127.0.0.1", self.port), timeout=LIMIT, source_address=("127.0.0.2", 0))
        kept.sendall(request("GET", "/", self.local_host, close=False))
        answer = b""
        while b"</html>" not in answer:
            answer += kept.recv(65536)
        answered = time.monotonic()
        while time.monotonic() < started + LIMIT:
            try:
                if slow.recv(1) == b"":
                    break
            except socket.timeout:
                slow.sendall(b"a")
            except ConnectionResetError:
                break
        cut = time.monotonic() - started
        self.assertLess(cut, LIMIT, "a byte every half second keeps no place")
        self.assertEqual(kept.recv(1), b"", "nor does a connection that asks nothing after its answer")
        print(f"slow client cut off after {cut:.1f} s; a kept connection "
              f"{time.monotonic() - answered:.1f} s after its answer", file=sys.stderr)
        self.assertGreaterEqual(cut, 4.5, "not before the deadline")
        slow.close()
        kept.close()
        self.assert_nothing_tuned(before)

    def test_at_the_cap_a_newcomer_takes_the_place_of_the_one_waiting_longest(self):
        before = self.service.words()
        crowd = []
        for _ in range(100):
            client = socket.create_connection(("127.0.0.1", self.port), timeout=LIMIT)
            client.sendall(request("POST", "/tap", self.local_host, ["Origin: http://attacker.example"],
                                   b"hz=7080000")[:40])
            crowd.append(client)
        answered = exchange("127.0.0.1", self.port, request("GET", "/", self.local_host))
        self.assertEqual(status_of(answered), 200, "sixteen from one address, the newest answered")
        self.assertEqual(crowd[0].recv(1), b"", "the one waiting longest gave up its place")
        for client in crowd:
            client.close()
        self.assert_nothing_tuned(before)

    def test_streams_leave_room_and_free_their_places_when_their_clients_go(self):
        streams = [open_stream(self.port) for _ in range(4)]
        self.assertEqual([status_of(seen) for _, seen in streams], [200] * 4)
        _, refused = open_stream(self.port)
        self.assertEqual(status_of(refused), 503, "four streams from one address at most")
        retry = header(refused, "Retry-After")
        page = exchange("127.0.0.1", self.port, request("GET", "/", self.local_host))
        self.assertEqual(status_of(page), 200, "the page itself is answered beside them")
        self.assertIn(f'"retryAfterSeconds":{retry}', page.decode(), "the page's script waits as long")
        for source in range(2, 13):
            streams += [open_stream(self.port, f"127.0.0.{source}") for _ in range(4)]
        self.assertEqual([status_of(seen) for _, seen in streams], [200] * 48)
        self.assertEqual(status_of(open_stream(self.port, "127.0.0.13")[1]), 503, "forty-eight streams at most")
        self.assertEqual(status_of(exchange("127.0.0.1", self.port, request("GET", "/", self.local_host))), 200)
        streams.pop(0)[0].close()
        self.service.wait_for(lambda: status_of(open_stream(self.port)[1]) == 200,
                              "the place of the stream whose client went", limit=5)
        for client, _ in streams:
            client.close()


class Crowd(unittest.TestCase):
    """The page on loopback, where the crowd's addresses are."""

    def test_a_phone_is_answered_through_a_flood_of_slow_clients_and_streams(self):
        service = PageService(PROGRAM, RECORDER).start()
        self.addCleanup(service.close)
        host = f"127.0.0.1:{service.web_port}"
        with Flood(service.web_port) as flood:
            service.wait_for(flood.in_force, "the flood holding every stream place")
            started = time.monotonic()
            page = exchange("127.0.0.1", service.web_port, request("GET", "/", host), wait=2)
            took = time.monotonic() - started
            _, own_stream = open_stream(service.web_port)
            self.assertEqual(rigctl(service.rigctl_port, "f"), "7160000\n")
        self.assertEqual(status_of(page), 200)
        self.assertLess(took, 2, "answered within two seconds")
        self.assertEqual((status_of(own_stream), header(own_stream, "Retry-After")), (503, "5"),
                         "the page's own stream is told when to try again")
        self.assertLessEqual(flood.most_streams, 48, "streams leave room")
        print(f"GET / through the flood: {took * 1000:.0f} ms; {flood.cut_off} slow clients cut off, "
              f"{flood.refused} streams refused", file=sys.stderr)


def raw_exchange(host, port):
    sys.stdout.buffer.write(exchange(host, int(port), sys.stdin.buffer.read()))


if __name__ == "__main__":
    if sys.argv[1:2] == ["--raw"]:
        raw_exchange(*sys.argv[2:4])
        sys.exit(0)
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    RECORDER, PROGRAM = sys.argv[1:3]
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[3:]])
