"""Another machine for a test's network clients: a network namespace joined
to this one by a veth pair. Needs root; the namespace goes on leaving."""
import os
import subprocess

LIMIT = 15  # seconds: only stops a hang


def run(*command, **options):
    """The command's run; a failure is told with what it said."""
    done = subprocess.run(command, capture_output=True, timeout=options.pop("timeout", LIMIT), **options)
    if done.returncode != 0:
        said = done.stderr if isinstance(done.stderr, str) else done.stderr.decode(errors="replace")
        raise AssertionError(f"{' '.join(command)[:100]} ended with status {done.returncode}: {said}")
    return done


class OtherMachine:
    """`with OtherMachine("web", ["10.0.0.1/24"], ["10.0.0.2/24"]) as other:`
    the host's end of the pair gets the first addresses, the far end (and
    its loopback, up) the second; IPv6 addresses skip duplicate detection."""

    def __init__(self, tag, host_addresses, far_addresses):
        number = os.getpid() % 100000
        self.namespace = f"tovirel-{tag}-{number}"
        # Interface names have at most 15 characters.
        self.host_end, self.far_end = f"tv{tag[0]}{number}h", f"tv{tag[0]}{number}n"
        self.host_addresses, self.far_addresses = host_addresses, far_addresses

    def __enter__(self):
        run("ip", "netns", "add", self.namespace)
        try:
            run("ip", "link", "add", self.host_end, "type", "veth", "peer", "name", self.far_end)
            run("ip", "link", "set", self.far_end, "netns", self.namespace)
            for address in self.host_addresses:
                run("ip", *address_command(address, self.host_end))
            run("ip", "link", "set", self.host_end, "up")
            for address in self.far_addresses:
                self.run_inside("ip", *address_command(address, self.far_end))
            self.run_inside("ip", "link", "set", self.far_end, "up")
            self.run_inside("ip", "link", "set", "lo", "up")
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *_):
        # The pair goes with the namespace; the host's end alone, if the move failed.
        subprocess.run(["ip", "netns", "del", self.namespace], capture_output=True, timeout=LIMIT)
        subprocess.run(["ip", "link", "del", self.host_end], capture_output=True, timeout=LIMIT)

    def run_inside(self, *command, **options):
        """The command run inside (subprocess.run's options, output captured)."""
        return run("ip", "netns", "exec", self.namespace, *command, **options)


def address_command(address, device):
    if ":" in address:
        return ["-6", "addr", "add", address, "dev", device, "nodad"]
    return ["addr", "add", address, "dev", device]
