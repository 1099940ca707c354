"""The real `tovirel serve --web` for the page's tests: a pseudo-terminal
port under the line recorder, a settings folder of the test's own, the
journal read as it is written; a plain rigctl client and a plain event
stream."""
import http.client
import os
import pty
import signal
import socket
import subprocess
import tempfile
import time
import urllib.parse

import decode_lines
from net import free_port, rigctl_line
from process_lines import collect_lines
from settings_folder import LANGUAGE_VARIABLES, settings_path, write_settings

LIMIT = 15  # seconds: only stops a hang

# Crystal 7200 kHz.
WORDS = {
    "7.16": "000001100110100011001001",
    "7.08": "000001000110100011001001",
    "14.02": "000101111010100010101001",
    "14.18": "000101000110100010101001",
}


class PageService:
    """One settings folder and port; start() and stop() may run it again
    on the same addresses, as a restarted service."""

    def __init__(self, program, recorder, settings="[setting]\nLanguage=en\niP=7\nsB40=37\nItem1=0\n",
                 with_port=True, web_host=None):
        self.program, self.recorder = program, recorder
        self.folder = tempfile.TemporaryDirectory(prefix="tovirel-web-")
        self.config = os.path.join(self.folder.name, "config")
        self.record = os.path.join(self.folder.name, "lines.record")
        self.master = None
        if with_port:
            self.master, slave = pty.openpty()
            self.port_path = os.ttyname(slave)
            os.close(slave)
            settings += f"Port={self.port_path}\n"
        write_settings(self.config, settings)
        self.rigctl_port, self.web_port = free_port(), free_port()
        self.web_host = web_host
        self.process = None

    def web_option(self):
        place = str(self.web_port) if self.web_host is None else f"{self.web_host}:{self.web_port}"
        return f"--web={place}"

    def start(self, *args):
        env = {key: value for key, value in os.environ.items() if key not in LANGUAGE_VARIABLES}
        env.update(LD_PRELOAD=self.recorder, TOVIREL_LINE_RECORD=self.record, XDG_CONFIG_HOME=self.config)
        env.pop("DISPLAY", None)
        self.process = subprocess.Popen([self.program, "serve", f"--rigctl={self.rigctl_port}", self.web_option(),
                                         *args], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.out_lines, self.err_lines = [], []
        first = self.process.stdout.readline()
        if not first:
            raise AssertionError("serve did not start: " + self.process.stderr.read())
        self.out_lines.append(first)
        self.readers = collect_lines(self.process, self.out_lines, self.err_lines)
        self.wait_for(lambda: any("http://" in line for line in self.out_lines), "the page's address")
        return self

    def page_addresses(self):
        return [line.split(": ", 1)[1].strip() for line in self.out_lines if ": http://" in line]

    def url(self, path="/"):
        return f"http://127.0.0.1:{self.web_port}{path}"

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        self.process.wait(timeout=LIMIT)
        for reader in self.readers:
            reader.join(LIMIT)
        self.process.stdout.close()
        self.process.stderr.close()
        status, self.process = self.process.returncode, None
        return status

    def close(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
            self.process.stdout.close()
            self.process.stderr.close()
        if self.master is not None:
            os.close(self.master)
        self.folder.cleanup()

    def journal(self):
        return "".join(self.out_lines)

    def words(self):
        if not os.path.exists(self.record):
            return []
        return decode_lines.decode(decode_lines.read_record(self.record))[0]

    def word_times(self):
        """The monotonic time (ns) at which each word's frame ended."""
        if not os.path.exists(self.record):
            return []
        ends, rts = [], False
        for stamp, request, bits, _ in decode_lines.read_record(self.record):
            now = rts
            if request == "TIOCMSET":
                now = bool(bits & decode_lines.RTS)
            elif request in ("TIOCMBIS", "TIOCMBIC") and bits & decode_lines.RTS:
                now = request == "TIOCMBIS"
            if rts and not now:
                ends.append(stamp)
            rts = now
        return ends

    def settings(self):
        with open(settings_path(self.config), encoding="utf-8") as file:
            return file.read()

    @staticmethod
    def wait_for(condition, what, limit=LIMIT):
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.01)
        raise AssertionError(f"never came: {what}")


def rigctl(port, line, host="127.0.0.1"):
    """One rigctld command over a plain socket; its one-line answer."""
    return rigctl_line(port, line, host, LIMIT)


def open_stream(port, source="127.0.0.1"):
    """An event stream opened from the source address: its socket and its
    answer up to the first event, or whole when it is refused."""
    client = socket.create_connection(("127.0.0.1", port), timeout=LIMIT, source_address=(source, 0))
    client.sendall(f"GET /events HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n\r\n".encode())
    seen = b""
    while b"\r\n\r\n" not in seen or (seen.startswith(b"HTTP/1.1 200") and b"data: " not in seen):
        chunk = client.recv(65536)
        if not chunk:
            break
        seen += chunk
    return client, seen


class Reply:
    def __init__(self, status, headers, body):
        self.status, self.headers, self.body = status, headers, body


def fetch(url, method="GET", body=None, headers=None):
    """One request without following redirects; its status, headers and text."""
    parts = urllib.parse.urlsplit(url)
    connection = http.client.HTTPConnection(parts.hostname, parts.port, timeout=LIMIT)
    try:
        sent = dict(headers or {})
        if body is not None:
            sent.setdefault("Content-Type", "application/x-www-form-urlencoded")
        connection.request(method, parts.path + (f"?{parts.query}" if parts.query else ""), body=body, headers=sent)
        reply = connection.getresponse()
        return Reply(reply.status, reply.headers, reply.read().decode())
    finally:
        connection.close()
