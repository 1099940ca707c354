#!/usr/bin/env python3
"""A page asked for where its module cannot be loaded. The program is
copied into a tree of the test's own, laid out as installed (the module at
MODULE_FROM_PROGRAM from the program's folder), holding no module, a file
that is no library, or LIBRARY, a library for the program's machine that
is not the page's module. `tovirel serve --web` then ends with 8 and says
why, naming the module's path and the loader's reason; without a page the
same copy serves, and `tovirel web` prints the page's address, as neither
needs the module. With --window=WINDOW_MODULE (on the display in
DISPLAY), the tree holds the window's module beside the page's place, and
the window tells it in a box and works on: its frequency service answers
while the box is up, and the window ends as always. RUNNER runs the
program here (qemu-run aarch64).

usage: page_module_test.py [--window=WINDOW_MODULE] [--runner=COMMAND] TOVIREL MODULE_FROM_PROGRAM LIBRARY"""
import os
import subprocess
import sys

from net import free_port, listening, rigctl_line
from program_tree import ProgramTree, broken_modules, runner_of, running
from x_window import BOX_TITLE, TITLE, output, wait_for, windows

LIMIT = 120  # seconds: only stops a hang; an emulated start is slow
SERVE_CANNOT_LISTEN = 8


def serve_tells_it(runner, tree, reason):
    said = subprocess.run([*runner, tree.program, "serve", f"--rigctl={free_port()}", f"--web={free_port()}"],
                          env=tree.env(), capture_output=True, text=True, timeout=LIMIT)
    expected = f"tovirel serve: the page's module could not be loaded: {tree.module}: "
    told = [line for line in said.stderr.splitlines() if line.startswith(expected)]
    assert said.returncode == SERVE_CANNOT_LISTEN and told and reason in told[0], \
        (said.returncode, said.stderr, f"wanted a line starting {expected!r} and holding {reason!r}")
    return told[0]


def serves_without_a_page(runner, tree):
    rigctl = free_port()
    with running([*runner, tree.program, "serve", f"--rigctl={rigctl}"], tree.env(), LIMIT) as program:
        wait_for("the frequency service", lambda: program.poll() is None and listening(rigctl, limit=LIMIT), LIMIT)
        assert rigctl_line(rigctl, "f", limit=LIMIT) == "7000000\n"
    page = free_port()
    said = subprocess.run([*runner, tree.program, "web", f"--web={page}"], env=tree.env(), capture_output=True,
                          text=True, timeout=LIMIT)
    assert said.returncode == 0 and f"http://127.0.0.1:{page}/" in said.stdout, (said.returncode, said.stdout,
                                                                                said.stderr)


def window_tells_it_and_works_on(runner, tree):
    rigctl = free_port()
    with running([*runner, tree.program, f"--rigctl={rigctl}", f"--web={free_port()}"],
                 tree.env(window=True), LIMIT) as program:
        wait_for("the window", lambda: program.poll() is None and windows(TITLE), LIMIT)
        box = wait_for("the page's message", lambda: windows(BOX_TITLE), LIMIT)
        assert rigctl_line(rigctl, "f", limit=LIMIT) == "7000000\n", "the service answers while the box is up"
        output("xdotool", "windowfocus", "--sync", box[0], "key", "Return")
        wait_for("the message to close", lambda: not windows(BOX_TITLE), LIMIT)
        assert rigctl_line(rigctl, "F 7074000", limit=LIMIT) == "RPRT -6\n", "no port: the set is refused, as always"
        assert program.poll() is None and windows(TITLE), "the window works on"


def main():
    args = sys.argv[1:]
    window = None
    runner = runner_of(args)
    for arg in args:
        if arg.startswith("--window="):
            window = os.path.abspath(arg.split("=", 1)[1])
    args = [arg for arg in args if not arg.startswith("--")]
    if len(args) != 3:
        sys.exit(__doc__)
    tovirel, module_from_program, library = os.path.abspath(args[0]), args[1], args[2]
    with open(library, "rb") as file:
        other_library = file.read()

    if window:
        tree = ProgramTree(tovirel, module_from_program, None, [window] if window else [])
        window_tells_it_and_works_on(runner, tree)
        tree.cleanup()
        print("without the module the window told it in a box; its service answered while the box was up and after")
        return

    for name, module_bytes, reason in broken_modules(other_library, "tovirel_make_page_server"):
        tree = ProgramTree(tovirel, module_from_program, module_bytes)
        told = serve_tells_it(runner, tree, reason)
        if module_bytes is None:
            serves_without_a_page(runner, tree)
        tree.cleanup()
        print(f"{name}: status {SERVE_CANNOT_LISTEN}, {told!r}")
    print("without the module, serve served without a page and tovirel web printed the address")


if __name__ == "__main__":
    main()
