#!/usr/bin/env python3
"""The page's library only when a page is asked for, read from
/proc/PID/maps of the real program: `tovirel serve`, or with --window the
window (on the display in DISPLAY), started once without a page and once
with `--web`. Without one, neither libmicrohttpd nor GnuTLS nor the page's
module is mapped; with one, all three are, the module being MODULE (the
build tree's for the build tree's program, the package's for the
package's). The program's libraries are those in its machine's folders,
named by TRIPLET: under qemu-user (RUNNER, such as "scripts/qemu-run
aarch64") the emulated program's libraries are mapped into the emulator's
process beside the emulator's own, GnuTLS among them, which do not count.

usage: page_maps_test.py [--window] [--runner=COMMAND] TOVIREL MODULE TRIPLET"""
import os
import shlex
import signal
import subprocess
import sys
import tempfile

from net import free_port, listening
from settings_folder import LANGUAGE_VARIABLES, write_settings
from x_window import TITLE, wait_for, windows

LIMIT = 120  # seconds: only stops a hang; an emulated start is slow
PAGE_LIBRARIES = ("libmicrohttpd.so", "libgnutls.so")


def mapped_files(pid):
    with open(f"/proc/{pid}/maps", encoding="utf-8") as maps:
        fields = (line.split(maxsplit=5) for line in maps)
        return {entry[5].strip() for entry in fields if len(entry) == 6}


class Program:
    """One run of the program with a settings folder of its own and no port."""

    def __init__(self, runner, tovirel, window, *args):
        self.folder = tempfile.TemporaryDirectory(prefix="tovirel-maps-")
        write_settings(self.folder.name, "[setting]\nLanguage=en\n")
        env = {key: value for key, value in os.environ.items() if key not in LANGUAGE_VARIABLES}
        env["XDG_CONFIG_HOME"] = self.folder.name
        if not window:
            env.pop("DISPLAY", None)
        command = [*runner, tovirel, *([] if window else ["serve"]), *args]
        self.process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)

    def end(self):
        self.process.send_signal(signal.SIGTERM)
        _, problems = self.process.communicate(timeout=LIMIT)
        assert self.process.returncode == 0, (self.process.returncode, problems)
        self.folder.cleanup()

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.communicate()
        self.folder.cleanup()


def maps_once_up(runner, tovirel, window, module, triplet, with_page):
    """The program's libraries and whether the module is mapped, once its
    services listen (the window's once it shows)."""
    rigctl, page = free_port(), free_port()
    args = [f"--rigctl={rigctl}", *([f"--web={page}"] if with_page else [])]
    program = Program(runner, tovirel, window, *args)
    try:
        if window:
            wait_for("the window", lambda: program.process.poll() is None and windows(TITLE), LIMIT)
        wait_for("the frequency service", lambda: program.process.poll() is None and listening(rigctl, limit=LIMIT), LIMIT)
        if with_page:
            wait_for("the page", lambda: listening(page, limit=LIMIT), LIMIT)
        files = mapped_files(program.process.pid)
        program.end()
    except BaseException:
        program.kill()
        raise
    ours = {os.path.basename(path) for path in files if f"/{triplet}/" in path}
    assert any(name.startswith("libstdc++.so") for name in ours), \
        f"the program's C++ runtime is not among its maps, so they are not its own: {sorted(files)}"
    page_libraries = {prefix: [name for name in ours if name.startswith(prefix)] for prefix in PAGE_LIBRARIES}
    return page_libraries, os.path.realpath(module) in files, ours


def main():
    args = sys.argv[1:]
    window = "--window" in args
    runner = []
    for arg in list(args):
        if arg.startswith("--runner="):
            runner = shlex.split(arg.split("=", 1)[1])
    args = [arg for arg in args if not arg.startswith("--")]
    if len(args) != 3:
        sys.exit(__doc__)
    tovirel, module, triplet = os.path.abspath(args[0]), os.path.abspath(args[1]), args[2]
    what = "the window" if window else "serve"

    page_libraries, module_mapped, ours = maps_once_up(runner, tovirel, window, module, triplet, with_page=False)
    found = [name for names in page_libraries.values() for name in names]
    assert not found and not module_mapped, f"{what} without a page maps {found}, module {module_mapped}"
    print(f"{what} without a page: {len(ours)} of its machine's files mapped, no libmicrohttpd, GnuTLS or module")

    page_libraries, module_mapped, ours = maps_once_up(runner, tovirel, window, module, triplet, with_page=True)
    missing = [prefix for prefix, names in page_libraries.items() if not names]
    assert not missing and module_mapped, f"{what} with a page lacks {missing}, module {module} mapped: {module_mapped}"
    found = sorted(name for names in page_libraries.values() for name in names)
    print(f"{what} with --web: {len(ours)} mapped, among them {', '.join(found)} and {module}")


if __name__ == "__main__":
    main()
