"""A crowd at the page's door, for its tests and figures: clients that send
their headers a byte a second and clients that hold event streams, spread
over loopback source addresses (127.0.0.2 and on, bound here), each back
soon after the page lets it go, as a crowd that wants the places would."""
import selectors
import socket
import threading
import time


class Flood:
    def __init__(self, port, slow=150, streams=120, sources=20, back_after=0.1):
        self.port, self.back_after = port, back_after
        self.sources = [f"127.0.0.{2 + k}" for k in range(sources)]
        self.clients = [Client(self, "slow", self.sources[k % sources]) for k in range(slow)] + \
                       [Client(self, "stream", self.sources[k % sources]) for k in range(streams)]
        self.cut_off = self.refused = self.streams_open = self.most_streams = 0
        self.selector = selectors.DefaultSelector()
        self.lock = threading.Lock()
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join()
        for client in self.clients:
            client.drop()
        self.selector.close()

    def in_force(self):
        """Every stream place the page gives is held, and the slow ones are
        being let go and coming back."""
        with self.lock:
            return self.streams_open >= 48 and self.cut_off > 0 and self.refused > 0

    def _run(self):
        for client in self.clients:
            client.connect()
        while not self._stop.is_set():
            now = time.monotonic()
            for key, events in self.selector.select(timeout=0.05):
                key.data.ready(events)
            for client in self.clients:
                client.tick(now)


class Client:
    def __init__(self, flood, kind, source):
        self.flood, self.kind, self.source = flood, kind, source
        self.sock = None
        self.back_at = 0
        self.next_byte = 0
        self.sent = 0
        self.streaming = False
        self.reply = b""
        host = f"127.0.0.1:{flood.port}"
        if kind == "slow":
            self.request = f"GET / HTTP/1.1\r\nHost: {host}\r\nX-Slow: ".encode()
        else:
            self.request = f"GET /events HTTP/1.1\r\nHost: {host}\r\n\r\n".encode()

    def connect(self):
        self.sock = socket.socket()
        self.sock.setblocking(False)
        self.sock.bind((self.source, 0))
        self.sock.connect_ex(("127.0.0.1", self.flood.port))
        self.sent, self.reply, self.streaming = 0, b"", False
        self.next_byte = time.monotonic()
        self.flood.selector.register(self.sock, selectors.EVENT_READ | selectors.EVENT_WRITE, self)

    def drop(self):
        if self.sock is None:
            return
        if self.streaming:
            with self.flood.lock:
                self.flood.streams_open -= 1
        self.flood.selector.unregister(self.sock)
        self.sock.close()
        self.sock = None

    def gone(self):
        """Let go by the page: back after a while."""
        if self.kind == "slow":
            with self.flood.lock:
                self.flood.cut_off += 1
        self.drop()
        self.back_at = time.monotonic() + self.flood.back_after

    def send(self, data):
        try:
            self.sent += self.sock.send(data)
        except (BlockingIOError, InterruptedError):
            pass
        except OSError:
            self.gone()

    def ready(self, events):
        if events & selectors.EVENT_WRITE:
            self.flood.selector.modify(self.sock, selectors.EVENT_READ, self)
            if self.kind == "stream":
                self.send(self.request)
            if self.sock is None:
                return
        if events & selectors.EVENT_READ:
            try:
                chunk = self.sock.recv(65536)
            except (BlockingIOError, InterruptedError):
                return
            except OSError:
                chunk = b""
            if not chunk:
                self.gone()
                return
            self.heard(chunk)

    def heard(self, chunk):
        if self.kind == "slow" or self.streaming:
            return
        self.reply += chunk
        if b"\r\n" not in self.reply:
            return
        if self.reply.startswith(b"HTTP/1.1 200"):
            self.streaming = True
            with self.flood.lock:
                self.flood.streams_open += 1
                self.flood.most_streams = max(self.flood.most_streams, self.flood.streams_open)
            return
        with self.flood.lock:
            self.flood.refused += 1
        self.gone()

    def tick(self, now):
        if self.sock is None:
            if now >= self.back_at:
                self.connect()
            return
        if self.kind == "slow" and now >= self.next_byte:
            self.next_byte = now + 1
            position = min(self.sent, len(self.request))
            self.send(self.request[position:position + 1] if position < len(self.request) else b"a")
