#!/usr/bin/env python3
"""The command line of the real tovirel before any window: each case runs
with no X display at all, so an answer that tried to open one would fail.

usage: command_line_test.py TOVIREL VERSION"""
import os
import shutil
import stat
import subprocess
import sys
import tempfile

from settings_folder import settings_bytes, settings_folder


def main():
    tovirel, version = sys.argv[1], sys.argv[2]
    # The Russian texts below whatever the machine's language, by the
    # settings' Language key; a case that asserts English says so.
    settings = {language: f"[setting]\nLanguage={language}\n" for language in ("ru", "en")}
    folders = {language: settings_folder(f"tovirel-command-line-{language}-", text)
               for language, text in settings.items()}
    config = folders["ru"]
    env = {key: value for key, value in os.environ.items() if key != "DISPLAY"}
    things = tempfile.mkdtemp(prefix="tovirel-not-ports-")
    fifo = os.path.join(things, "fifo")
    os.mkfifo(fifo)
    not_serial = "- не последовательный порт!"
    # (arguments, exit status, text that must be on stdout, on stderr[, the Language key])
    cases = [
        (["--version"], 0, f"tovirel {version}\n", None),
        (["--help"], 0, "tovirel tune", None),
        (["-h"], 0, f"{config}/tovirel/tovirel.ini", None),
        (["--colour"], 2, "", "«--colour»"),
        (["tune"], 2, "", None),
        (["tune", "9.99"], 3, "", "9.99: такого канала нет."),
        (["tune", "7.38"], 3, "", "6.98…7.38"),
        (["tune", "abc"], 2, "", "«abc» - не частота в МГц"),
        (["tune", "7074000"], 2, "", "может быть, 7.074?"),
        (["tune", "7.16"], 4, "", "Порт не выбран"),
        # Past the frequency, to the port: the segment rule, not the centres.
        (["tune", "7.074", "--port", "/nonexistent/ttyUSB0"], 4, "", "/nonexistent/ttyUSB0 отсутствует"),
        (["tune", "7,17", "--port=/nonexistent/ttyUSB0"], 4, "", "/nonexistent/ttyUSB0 отсутствует"),
        # A path with something at it that is no serial port says so.
        (["tune", "7.16", "--port", "/etc/passwd"], 4, "", f"/etc/passwd {not_serial}"),
        (["tune", "7.16", "--port", things], 4, "", f"{things} {not_serial}"),
        (["tune", "7.16", "--port", fifo], 4, "", f"{fifo} {not_serial}"),
        (["tune", "7.16", "--port", "/dev/null"], 4, "", f"/dev/null {not_serial}"),
        (["tune", "7.16", "--port", "null"], 4, "", f"/dev/null {not_serial}"),
        (["tune", "7.16", "--port", os.path.join(things, "ttyUSB0")], 4, "", "ttyUSB0 отсутствует, или занят!"),
        ([], 1, "", "DISPLAY="),
        (["--rigctl", "45557"], 1, "", "DISPLAY="),
        (["--rigctl=45557"], 1, "", "DISPLAY="),
        (["--rigctl"], 1, "", "DISPLAY="),
        (["--rigctl", "45557", "extra"], 2, "", "«extra»"),
        (["--rigctl", "--colour"], 2, "", "«--colour»"),
        (["serve", "--rigctl=abc"], 2, "", "--rigctl=abc: expected a port number", "en"),
        (["serve", "--rigctl", "abc"], 2, "", "--rigctl abc: expected a port number", "en"),
        (["serve", "--port", "/nonexistent/ttyUSB0", "--rigctl", "1.2.3:4"], 2, "", "--rigctl 1.2.3:4: expected", "en"),
        (["serve", "--rigctl", "--colour"], 2, "", "Использование: tovirel serve"),
        # Who may connect: read when the window's service starts, after the display.
        (["--rigctl-allow=10.0.0.0/8"], 1, "", "DISPLAY="),
        (["--rigctl=45557", "--rigctl-allow", "10.0.0.0/8, ::1"], 1, "", "DISPLAY="),
        (["--rigctl-allow", "10.0.0.0/8", "--rigctl=45557"], 1, "", "DISPLAY="),
        (["--rigctl-allow"], 2, "", "«--rigctl-allow»"),
        (["--rigctl", "--rigctl-allow"], 2, "", "«--rigctl-allow»"),
        (["--rigctl-allow=10.0.0.0/8", "tune", "7.16"], 2, "", "«tune»"),
        (["serve", "--rigctl-allow=10.0.0.7/8"], 2, "",
         '--rigctl-allow=10.0.0.7/8: "10.0.0.7/8" names a range by an address inside it; '
         "a range is written from its first address: 10.0.0.0/8", "en"),
        (["serve", "--rigctl-allow", "10.0.0.0/8 bogus"], 2, "",
         "--rigctl-allow 10.0.0.0/8 bogus: «bogus» - не адрес и не диапазон адресов"),
        (["serve", "--rigctl-allow"], 2, "", "Использование: tovirel serve [--rigctl[=ПОРТ]] [--rigctl-allow=СПИСОК]"),
    ]
    failures = []
    for args, status, out, err, *language in cases:
        folder = folders[language[0] if language else "ru"]
        run = subprocess.run([tovirel, *args], env=dict(env, XDG_CONFIG_HOME=folder), capture_output=True, text=True,
                             timeout=30)
        wrong = run.returncode != status or (out == "" and run.stdout != "") or (out and out not in run.stdout)
        wrong = wrong or (err is not None and err not in run.stderr)
        if wrong:
            failures.append(f"{args}: status {run.returncode}, stdout {run.stdout!r}, stderr {run.stderr!r}")
    if os.listdir(things) != ["fifo"] or not stat.S_ISFIFO(os.stat(fifo).st_mode):
        failures.append(f"a path that is no port was changed: {os.listdir(things)}")
    shutil.rmtree(things)
    for language, folder in folders.items():
        if os.listdir(folder) != ["tovirel"] or os.listdir(os.path.join(folder, "tovirel")) != ["tovirel.ini"]:
            failures.append(f"the command line wrote into the settings folder: {os.listdir(folder)}")
        elif settings_bytes(folder) != settings[language].encode():
            failures.append(f"the command line changed the settings: {settings_bytes(folder)!r}")
        shutil.rmtree(folder)
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
