"""Network helpers for the frequency service's tests."""
import socket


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
