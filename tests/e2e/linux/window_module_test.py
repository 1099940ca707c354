#!/usr/bin/env python3
"""The window where its module cannot be loaded. The program is copied into
a tree of the test's own, laid out as installed (the module at
MODULE_FROM_PROGRAM from the program's folder), holding no module, a file
that is no library, or LIBRARY, a library for the program's machine that
is not the window's module. The window, with or without its options, then
ends with 10 and says why on the error stream, naming the module's path and
the loader's reason; the commands without a window work from the same copy,
as none of them needs the module. With WINDOW_MODULE, the real module,
beside the copy, the copy's window loads it and goes on to look for a
display (none here: status 1), so the module is found from the program's
own place. RUNNER runs the program here (qemu-run aarch64).

usage: window_module_test.py [--runner=COMMAND] TOVIREL MODULE_FROM_PROGRAM WINDOW_MODULE LIBRARY"""
import os
import subprocess
import sys

from net import free_port, listening, rigctl_line
from program_tree import ProgramTree, broken_modules, runner_of, running
from x_window import wait_for

LIMIT = 120  # seconds: only stops a hang; an emulated start is slow
MODULE_NOT_LOADED = 10
NO_DISPLAY = 1


def run(tree, runner, *args):
    return subprocess.run([*runner, tree.program, *args], env=tree.env(), capture_output=True, text=True,
                          timeout=LIMIT)


def window_tells_it(runner, tree, reason, *args):
    said = run(tree, runner, *args)
    expected = f"tovirel: the window's module could not be loaded: {tree.module}: "
    told = [line for line in said.stderr.splitlines() if line.startswith(expected)]
    assert said.returncode == MODULE_NOT_LOADED and told and reason in told[0], \
        (args, said.returncode, said.stderr, f"wanted a line starting {expected!r} and holding {reason!r}")
    return told[0]


def commands_work_without_it(runner, tree):
    said = run(tree, runner, "--version")
    assert said.returncode == 0 and said.stdout.startswith("tovirel "), (said.returncode, said.stdout, said.stderr)
    said = run(tree, runner, "--help")
    assert said.returncode == 0 and "serve" in said.stdout, (said.returncode, said.stdout, said.stderr)
    said = run(tree, runner, "port")
    assert said.returncode == 0, (said.returncode, said.stdout, said.stderr)
    page = free_port()
    said = run(tree, runner, "web", f"--web={page}")
    assert said.returncode == 0 and f"http://127.0.0.1:{page}/" in said.stdout, (said.returncode, said.stdout,
                                                                                said.stderr)
    rigctl = free_port()
    with running([*runner, tree.program, "serve", f"--rigctl={rigctl}"], tree.env(), LIMIT) as program:
        wait_for("the frequency service", lambda: program.poll() is None and listening(rigctl, limit=LIMIT), LIMIT)
        assert rigctl_line(rigctl, "f", limit=LIMIT) == "7000000\n"


def main():
    args = sys.argv[1:]
    runner = runner_of(args)
    args = [arg for arg in args if not arg.startswith("--")]
    if len(args) != 4:
        sys.exit(__doc__)
    tovirel, module_from_program = os.path.abspath(args[0]), args[1]
    with open(args[2], "rb") as file:
        window_module = file.read()
    with open(args[3], "rb") as file:
        other_library = file.read()

    for name, module_bytes, reason in broken_modules(other_library, "tovirel_run_window"):
        tree = ProgramTree(tovirel, module_from_program, module_bytes)
        told = window_tells_it(runner, tree, reason)
        if module_bytes is None:
            window_tells_it(runner, tree, reason, f"--rigctl={free_port()}", f"--web={free_port()}")
            commands_work_without_it(runner, tree)
        tree.cleanup()
        print(f"{name}: status {MODULE_NOT_LOADED}, {told!r}")
    print("without the module, --version, --help, port, web and serve worked")

    tree = ProgramTree(tovirel, module_from_program, window_module)
    said = run(tree, runner)
    assert said.returncode == NO_DISPLAY and "no X display" in said.stderr, (said.returncode, said.stderr)
    tree.cleanup()
    print(f"the module beside the copy: loaded, status {NO_DISPLAY} for want of a display")


if __name__ == "__main__":
    main()
