#!/usr/bin/env python3
"""The program's modules, and the libraries they bring, only when asked
for, read from /proc/PID/maps of the real program: `tovirel serve`, or with
--window the window (on the display in DISPLAY), started once without a
page and once with `--web`. The page's module (PAGE_MODULE) with
libmicrohttpd and GnuTLS is mapped with a page and only then; the window's
(WINDOW_MODULE, which carries FLTK) with the X11, Xft and fontconfig
libraries in the window and only there. The modules are the build tree's
for the build tree's program, the package's for the package's. Without
--window, the commands that end at once (`--version`, `--help`, `port`,
`tune`, `web`) are also seen to load neither module nor their libraries,
from the loader's own account of what it loads (LD_DEBUG=files, which a
RUNNER hands to the emulated program's loader).

The program's libraries are those in its machine's folders, named by
TRIPLET: under qemu-user (RUNNER, such as "scripts/qemu-run aarch64") the
emulated program's libraries are mapped into the emulator's process beside
the emulator's own, GnuTLS among them, which do not count.

usage: module_maps_test.py [--window] [--runner=COMMAND] TOVIREL PAGE_MODULE WINDOW_MODULE TRIPLET"""
import os
import re
import signal
import subprocess
import sys
import tempfile

from net import free_port, listening
from program_tree import runner_of
from settings_folder import LANGUAGE_VARIABLES, write_settings
from x_window import TITLE, wait_for, windows

LIMIT = 120  # seconds: only stops a hang; an emulated start is slow
PAGE_LIBRARIES = ("libmicrohttpd.so", "libgnutls.so")
WINDOW_LIBRARIES = ("libX11.so", "libXft.so", "libfontconfig.so")
# FLTK is the window module's own, never a library of the system's.
NEVER = ("libfltk",)


def mapped_files(pid):
    with open(f"/proc/{pid}/maps", encoding="utf-8") as maps:
        fields = (line.split(maxsplit=5) for line in maps)
        return {entry[5].strip() for entry in fields if len(entry) == 6}


def settings_env(folder, window):
    write_settings(folder, "[setting]\nLanguage=en\n")
    env = {key: value for key, value in os.environ.items() if key not in LANGUAGE_VARIABLES}
    env["XDG_CONFIG_HOME"] = folder
    if not window:
        env.pop("DISPLAY", None)
    return env


class Program:
    """One run of the program with a settings folder of its own and no port."""

    def __init__(self, runner, tovirel, window, *args):
        self.folder = tempfile.TemporaryDirectory(prefix="tovirel-maps-")
        command = [*runner, tovirel, *([] if window else ["serve"]), *args]
        self.process = subprocess.Popen(command, env=settings_env(self.folder.name, window),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)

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


class Loaded:
    """What one process has mapped: its machine's libraries by name, and
    whether each module is among them."""

    def __init__(self, names, page_module, window_module):
        self.names, self.page_module, self.window_module = names, page_module, window_module

    def libraries(self, prefixes):
        return sorted(name for name in self.names if name.startswith(prefixes))

    def problems(self, page, window):
        """What is mapped that should not be, or missing that should be."""
        said = []
        for wanted, module, prefixes, what in ((page, self.page_module, PAGE_LIBRARIES, "the page's"),
                                               (window, self.window_module, WINDOW_LIBRARIES, "the window's")):
            found = self.libraries(prefixes)
            missing = [prefix for prefix in prefixes if not any(name.startswith(prefix) for name in found)]
            if wanted and (not module or missing):
                said.append(f"{what} module mapped: {module}, its libraries missing: {missing}")
            if not wanted and (module or found):
                said.append(f"{what} module mapped: {module}, its libraries mapped: {found}")
        if self.libraries(NEVER):
            said.append(f"FLTK as a library: {self.libraries(NEVER)}")
        return said


def maps_once_up(runner, tovirel, window, modules, triplet, with_page):
    """What the program maps once its services listen (the window's once it shows)."""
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
    page_module, window_module = (os.path.realpath(module) in files for module in modules)
    return Loaded(ours, page_module, window_module)


def loaded_by_command(runner, tovirel, modules, args):
    """What the loader loads for a command that ends at once, as it tells it:
    every object it opens, by the name it was asked for (the modules by
    their paths). Under qemu-user the runner asks the emulated program's
    loader alone, so the emulator's own libraries are not told."""
    with tempfile.TemporaryDirectory(prefix="tovirel-maps-") as folder:
        env = settings_env(folder, window=False)
        env["LD_DEBUG"] = "files"
        said = subprocess.run([*runner, tovirel, *args], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                              text=True, timeout=LIMIT)
    opened = set(re.findall(r"\bfile=(\S+) \[\d+\];", said.stderr))
    assert any(os.path.basename(name).startswith("libstdc++.so") for name in opened), \
        f"{args}: the loader told nothing of the program's libraries: {said.stderr[:2000]}"
    page_module, window_module = (os.path.realpath(module) in {os.path.realpath(name) for name in opened}
                                  for module in modules)
    return Loaded({os.path.basename(name) for name in opened}, page_module, window_module)


def main():
    args = sys.argv[1:]
    window = "--window" in args
    runner = runner_of(args)
    args = [arg for arg in args if not arg.startswith("--")]
    if len(args) != 4:
        sys.exit(__doc__)
    tovirel, triplet = os.path.abspath(args[0]), args[3]
    modules = (os.path.abspath(args[1]), os.path.abspath(args[2]))
    what = "the window" if window else "serve"

    for with_page in (False, True):
        loaded = maps_once_up(runner, tovirel, window, modules, triplet, with_page)
        problems = loaded.problems(page=with_page, window=window)
        how = "with --web" if with_page else "without a page"
        assert not problems, f"{what} {how}: " + "; ".join(problems)
        print(f"{what} {how}: {len(loaded.names)} of its machine's files mapped, among them "
              f"{loaded.libraries(PAGE_LIBRARIES + WINDOW_LIBRARIES) or 'no page or window library'}; "
              f"the page's module {'mapped' if loaded.page_module else 'not mapped'}, "
              f"the window's {'mapped' if loaded.window_module else 'not mapped'}")
    if window:
        return
    for command in (["--version"], ["--help"], ["port"], ["tune", "7074000"], ["web"]):
        loaded = loaded_by_command(runner, tovirel, modules, command)
        problems = loaded.problems(page=False, window=False)
        assert not problems, f"tovirel {' '.join(command)}: " + "; ".join(problems)
        print(f"tovirel {' '.join(command)}: {len(loaded.names)} objects loaded, neither module nor their libraries")


if __name__ == "__main__":
    main()
