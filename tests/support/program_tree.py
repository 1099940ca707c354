"""The program copied into a folder of the test's own, laid out as installed,
with what the test puts at one module's place (nothing, or the bytes it
gives), and other files copied beside that module. A test of a missing or
broken module never touches the build tree's modules."""
import contextlib
import os
import shlex
import shutil
import signal
import subprocess
import tempfile

from settings_folder import LANGUAGE_VARIABLES, write_settings


class ProgramTree:
    def __init__(self, tovirel, module_from_program, module_bytes, beside_module=()):
        self.folder = tempfile.TemporaryDirectory(prefix="tovirel-tree-")
        self.program = os.path.join(self.folder.name, "app", "tovirel")
        os.makedirs(os.path.dirname(self.program))
        shutil.copy2(tovirel, self.program)
        self.module = os.path.normpath(os.path.join(os.path.dirname(self.program), module_from_program))
        os.makedirs(os.path.dirname(self.module))
        if module_bytes is not None:
            with open(self.module, "wb") as module:
                module.write(module_bytes)
            os.chmod(self.module, 0o644)
        for other in beside_module:
            shutil.copy2(other, os.path.join(os.path.dirname(self.module), os.path.basename(other)))
        self.config = os.path.join(self.folder.name, "config")
        write_settings(self.config, "[setting]\nLanguage=en\n")

    def env(self, window=False):
        """English whatever the test's own language, the tree's settings, and
        a display only for a window."""
        env = {key: value for key, value in os.environ.items() if key not in LANGUAGE_VARIABLES}
        env["XDG_CONFIG_HOME"] = self.config
        if not window:
            env.pop("DISPLAY", None)
        return env

    def cleanup(self):
        self.folder.cleanup()


def broken_modules(other_library, entry):
    """What a test puts where a module belongs, and what the loader then says:
    nothing, a file that is no library, a library without the module's entry."""
    return [
        ("no module", None, "cannot open shared object file"),
        ("a file that is no library", b"#!/bin/sh\n" + b"# not an ELF file at all\n" * 8, "invalid ELF header"),
        ("a library without the module's entry", other_library, f"undefined symbol: {entry}"),
    ]


def runner_of(args):
    """What runs the program here, from the option --runner=COMMAND (under
    qemu-user: "scripts/qemu-run aarch64"); nothing runs a native one."""
    for arg in args:
        if arg.startswith("--runner="):
            return shlex.split(arg.split("=", 1)[1])
    return []


@contextlib.contextmanager
def running(command, env, limit):
    """The program for the block; after it, told to end (SIGTERM), it must
    end with status 0. Killed when the block fails."""
    program = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        yield program
        program.send_signal(signal.SIGTERM)
        _, problems = program.communicate(timeout=limit)
        assert program.returncode == 0, (program.returncode, problems)
    finally:
        if program.poll() is None:
            program.kill()
            program.communicate()
