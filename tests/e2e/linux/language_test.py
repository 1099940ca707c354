#!/usr/bin/env python3
"""The real tovirel speaks the settings file's Language key when it has
one, else the system's language from LANGUAGE, LC_ALL, LC_MESSAGES and LANG,
read from their names alone: no locale needs to be installed. Each case
runs with a settings folder of its own and no X display.

usage: language_test.py TOVIREL"""
import os
import shutil
import signal
import subprocess
import sys

from net import free_port
from settings_folder import LANGUAGE_VARIABLES, settings_folder

LIMIT = 30  # seconds: only stops a hang

# What a command must say, by language: (arguments, exit status, stream, {language: text}).
SAID = {
    "help": (["--help"], 0, "stdout", {
        "ru": "Использование:\n  tovirel [--rigctl[=ПОРТ]] [--rigctl-allow=СПИСОК] [--web[=ПОРТ]]\n",
        "en": "Usage:\n  tovirel [--rigctl[=PORT]] [--rigctl-allow=LIST] [--web[=PORT]]\n",
    }),
    "unknown option": (["--colour"], 2, "stderr", {
        "ru": "tovirel: неизвестный параметр «--colour»\nСправка: tovirel --help\n",
        "en": 'tovirel: unknown option "--colour"\nHelp: tovirel --help\n',
    }),
    "tune's usage": (["tune", "7.16", "7.20"], 2, "stderr", {
        "ru": "Использование: tovirel tune ЧАСТОТА [--port ПУТЬ]\n",
        "en": "Usage: tovirel tune FREQ [--port PATH]\n",
    }),
    "tune outside the channels": (["tune", "9.99"], 3, "stderr", {
        "ru": "9.99: такого канала нет.",
        "en": "9.99: no such channel.",
    }),
}

# The start line and the missing port's message of `serve`, by language.
SERVE_STARTED = {
    "ru": ("rigctld: {address} (Hamlib NET rigctl), порт {port}\n", "Служба работает без синтезатора."),
    "en": ("rigctld: {address} (Hamlib NET rigctl), port {port}\n", "The service runs without the synthesizer."),
}

# (the system's language variables, the settings' Language key or None for
# no settings file at all, what is asked, the language of the answers)
CASES = [
    ({"LANG": "en_US.UTF-8"}, None, ["help", "tune outside the channels", "serve"], "en"),
    ({"LANG": "ru_RU.UTF-8"}, None, ["help", "tune outside the channels", "serve"], "ru"),
    ({"LANGUAGE": "en", "LANG": "ru_RU.UTF-8"}, None, ["help", "tune outside the channels", "serve"], "en"),
    ({"LC_MESSAGES": "ru_RU.UTF-8", "LANG": "en_US.UTF-8"}, None, ["help"], "ru"),
    ({"LANG": "en_US.UTF-8"}, "ru", ["help", "unknown option", "tune's usage", "tune outside the channels", "serve"],
     "ru"),
    ({"LANG": "ru_RU.UTF-8"}, "en", ["help", "unknown option", "tune's usage", "tune outside the channels", "serve"],
     "en"),
    # A key naming no catalog leaves the system's language.
    ({"LANG": "ru_RU.UTF-8"}, "de", ["help"], "ru"),
]


def environment(variables, config):
    env = {key: value for key, value in os.environ.items() if key not in LANGUAGE_VARIABLES and key != "DISPLAY"}
    return dict(env, HOME=config, XDG_CONFIG_HOME=config, **variables)


def refusal_problems(tovirel, env, asked, language):
    args, status, stream, texts = SAID[asked]
    run = subprocess.run([tovirel, *args], env=env, capture_output=True, text=True, timeout=LIMIT)
    said = run.stdout if stream == "stdout" else run.stderr
    if run.returncode == status and texts[language] in said:
        return []
    return [f"{args}: status {run.returncode}, stdout {run.stdout!r}, stderr {run.stderr!r}"]


def serve_problems(tovirel, env, config, language):
    port_path = os.path.join(config, "ttyUSB9")
    service = free_port()
    program = subprocess.Popen([tovirel, "serve", f"--rigctl={service}", "--port", port_path], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        first = program.stdout.readline()
        program.send_signal(signal.SIGTERM)
        rest, problems = program.communicate(timeout=LIMIT)
    finally:
        if program.poll() is None:
            program.kill()
    started, without = SERVE_STARTED[language]
    if first == started.format(address=f"127.0.0.1:{service}", port=port_path) and without in problems:
        return []
    return [f"serve: status {program.returncode}, stdout {first + rest!r}, stderr {problems!r}"]


def main():
    tovirel = sys.argv[1]
    failures = []
    for variables, key, asked, language in CASES:
        config = settings_folder("tovirel-language-", None if key is None else f"[setting]\nLanguage={key}\n")
        env = environment(variables, config)
        for what in asked:
            problems = serve_problems(tovirel, env, config, language) if what == "serve" else \
                refusal_problems(tovirel, env, what, language)
            failures += [f"{variables}, Language={key}: expected {language}: {p}" for p in problems]
        shutil.rmtree(config)
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main())
