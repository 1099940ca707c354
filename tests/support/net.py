"""Network helpers for the frequency service's tests."""
import re
import socket
import subprocess


def free_port():
    """A TCP port on the loopback interface that nothing listens on now."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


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
