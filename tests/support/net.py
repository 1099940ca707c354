"""Network helpers for the frequency service's tests."""
import re
import socket
import subprocess
import time


def free_port():
    """A TCP port on the loopback interface that nothing listens on now."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def listening(port, host="127.0.0.1", limit=15):
    """Whether a server listens on the port now."""
    try:
        socket.create_connection((host, port), timeout=limit).close()
        return True
    except ConnectionRefusedError:
        return False


def connect_when_listening(port, host="127.0.0.1", limit=15):
    """A connection to the port once a server listens on it, tried for
    `limit` seconds."""
    deadline = time.monotonic() + limit
    while True:
        try:
            return socket.create_connection((host, port), timeout=limit)
        except ConnectionRefusedError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.05)


def rigctl_line(port, line, host="127.0.0.1", limit=15):
    """One rigctld command over a plain socket; its one-line answer."""
    with socket.create_connection((host, port), timeout=limit) as client:
        client.sendall(line.encode() + b"\n")
        answer = b""
        while not answer.endswith(b"\n"):
            chunk = client.recv(4096)
            if not chunk:
                break
            answer += chunk
        return answer.decode()


def keepalive_seconds(port, limit=15):
    """(seconds until the keepalive probe of the connection served on the
    local port, or None; what ss said of it)."""
    said = subprocess.run(["ss", "-tnoH", "state", "established", f"( sport = :{port} )"],
                          capture_output=True, text=True, timeout=limit).stdout
    # ss writes the time left as 59sec, or as 1min when a whole minute is left.
    timer = re.search(r"timer:\(keepalive,(\d+)(sec|min),0\)", said)
    if timer is None:
        return None, said
    return int(timer[1]) * (60 if timer[2] == "min" else 1), said
