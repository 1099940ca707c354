#!/usr/bin/env python3
"""The window with the frequency service beside it (`tovirel --rigctl=PORT`)
on the X display it is given: a client tunes over loopback, the window's
display follows, the user's clipboard stays as it was, and the window still
answers a click, whose channel the client then reads. A taken address is
told once in a message box and the window works on. `--rigctl PORT` with
a space listens as `--rigctl=PORT` does. Beyond loopback `--rigctl-allow`
keeps out a client from another address, and without it the start warns;
a list the program cannot read is told in a box. A port pulled out or
missing at start is told in one box, and while it is up the service
answers and the port that comes back is opened and given the word on show.

usage: window_e2e.py RECORDER_LIBRARY TOVIREL LAYOUT_POINTS CLOSE_WINDOW"""
import os
import pty
import socket
import subprocess
import sys
import tempfile
import time

import decode_lines
from net import free_port, listening, rigctl_line
from page_service import fetch
from x_window import BOX_TITLE, TITLE, Window, expect_copied, layout_points as read_points, output, selection, wait_for, windows

WORD_700 = "000001111010100011001001"
WORD_708 = "000001000110100011001001"
WORD_716 = "000001100110100011001001"
LIMIT = 15


def ask(port, line):
    return rigctl_line(port, line, limit=LIMIT)


def start(tovirel, folder, record, recorder, port_path, *args, stderr=None):
    config = os.path.join(folder, "config")
    os.makedirs(os.path.join(config, "tovirel"), exist_ok=True)
    with open(os.path.join(config, "tovirel", "tovirel.ini"), "w", encoding="utf-8") as settings:
        settings.write(f"[setting]\nLanguage=ru\niP=7\nsB40=33\nItem1=0\nPort={port_path}\n")
    env = dict(os.environ, XDG_CONFIG_HOME=config, LD_PRELOAD=recorder, TOVIREL_LINE_RECORD=record)
    return subprocess.Popen([tovirel, *args], env=env, stderr=stderr, text=True)


def network_tunes_the_window(tovirel, points, close_window, folder, recorder, port_path):
    record = os.path.join(folder, "lines.record")
    service = free_port()
    program = start(tovirel, folder, record, recorder, port_path, f"--rigctl={service}")
    try:
        window = Window(wait_for("the window", lambda: windows(TITLE))[0], points, 96)
        expect_copied(" 7.000000")
        # The board is tuned to the channel on show at start, with no click.
        wait_for("the word on show at start", lambda: decode_lines.words_since(record) == [WORD_700])
        display_before = window.picture("Edit1")
        subprocess.run(["xclip", "-selection", "clipboard"], input="the user's text", text=True, check=True)
        wait_for("the user's clipboard", lambda: selection("clipboard") == "the user's text")

        assert wait_for("the service", lambda: ask(service, "F 7074000") if listening(service, limit=LIMIT) else "") == "RPRT 0\n"
        wait_for("the 7.08 word", lambda: decode_lines.decode(decode_lines.read_record(record))[0][-1] == WORD_708)
        wait_for("the display to follow", lambda: window.picture("Edit1") != display_before)
        assert selection("clipboard") == "the user's text", "a network change leaves the clipboard alone"

        window.click("Button5")
        expect_copied(" 7.160000")
        assert ask(service, "f") == "7160000\n", "the client reads the channel the user clicked"
        output(close_window, window.id)
        assert program.wait(timeout=LIMIT) == 0
    finally:
        if program.poll() is None:
            program.kill()


def events_until(stream, text):
    """Reads the page's event stream until `text` comes."""
    seen = b""
    while text.encode() not in seen:
        chunk = stream.recv(65536)
        assert chunk, "the stream ended: " + seen.decode()
        seen += chunk
    return seen.decode()


def the_page_beside_the_window(tovirel, points, close_window, folder, recorder, port_path):
    """A click in the window shows on an open page; a tap on the page tunes the window."""
    record = os.path.join(folder, "page.record")
    page = free_port()
    program = start(tovirel, folder, record, recorder, port_path, f"--web={page}", f"--rigctl={free_port()}")
    try:
        window = Window(wait_for("the window", lambda: windows(TITLE))[0], points, 96)
        expect_copied(" 7.000000")
        wait_for("the page", lambda: listening(page, limit=LIMIT))
        with socket.create_connection(("127.0.0.1", page), timeout=LIMIT) as stream:
            stream.sendall(f"GET /events HTTP/1.1\r\nHost: 127.0.0.1:{page}\r\n\r\n".encode())
            events_until(stream, '"frequency":"7.000000"')
            window.click("Button5")
            events_until(stream, '"frequency":"7.160000"')
            display_before = window.picture("Edit1")
            tap = fetch(f"http://127.0.0.1:{page}/tap?reply=text", "POST", "hz=7080000",
                        {"Origin": f"http://127.0.0.1:{page}"})
            assert tap.status == 200, ("the tap taken", tap.status, tap.body)
            events_until(stream, '"frequency":"7.080000"')
            wait_for("the window to follow the page", lambda: window.picture("Edit1") != display_before)
            wait_for("the 7.08 word", lambda: decode_lines.words_since(record)[-1:] == [WORD_708])
        output(close_window, window.id)
        assert program.wait(timeout=LIMIT) == 0
    finally:
        if program.poll() is None:
            program.kill()


def taken_address_is_told_once(tovirel, points, close_window, folder, recorder, port_path):
    record = os.path.join(folder, "taken.record")
    with socket.socket() as holder:
        holder.bind(("127.0.0.1", 0))
        holder.listen()
        program = start(tovirel, folder, record, recorder, port_path, f"--rigctl={holder.getsockname()[1]}")
        try:
            window = Window(wait_for("the window", lambda: windows(TITLE))[0], points, 96)
            box = wait_for("the service's message", lambda: windows(BOX_TITLE))[0]
            output("xdotool", "windowfocus", "--sync", box, "key", "Return")
            wait_for("the message to close", lambda: not windows(BOX_TITLE))
            window.click("Button5")
            expect_copied(" 7.160000")
            assert not windows(BOX_TITLE), "told once"
            output(close_window, window.id)
            assert program.wait(timeout=LIMIT) == 0
        finally:
            if program.poll() is None:
                program.kill()


def option_value_after_a_space(tovirel, points, close_window, folder, recorder, port_path):
    record = os.path.join(folder, "spaced.record")
    service = free_port()
    program = start(tovirel, folder, record, recorder, port_path, "--rigctl", str(service))
    try:
        window = Window(wait_for("the window", lambda: windows(TITLE))[0], points, 96)
        assert wait_for("the service", lambda: ask(service, "f") if listening(service, limit=LIMIT) else "") == "7000000\n"
        assert not windows(BOX_TITLE), "no message about the option"
        output(close_window, window.id)
        assert program.wait(timeout=LIMIT) == 0
    finally:
        if program.poll() is None:
            program.kill()


def ask_from(source, port, line):
    """The answer to a client from SOURCE, another loopback address, or
    None when the service closes it unanswered."""
    with socket.socket() as client:
        client.settimeout(LIMIT)
        client.bind((source, 0))
        client.connect(("127.0.0.1", port))
        client.sendall(line.encode() + b"\n")
        try:
            answer = client.recv(4096)
        except ConnectionResetError:
            answer = b""
        return answer.decode() or None


def allow_list_keeps_out_and_a_bad_one_is_told(tovirel, points, close_window, folder, recorder, port_path):
    """Beyond loopback, 127.0.0.2 stands for another machine: kept out by a
    list of 127.0.0.1 alone, let in without a list, which the start warns
    of; a list the program cannot read keeps the service off, in a box."""
    record = os.path.join(folder, "allow.record")
    cases = [  # (the allow option, what 127.0.0.2 is answered, whether the start warns)
        (["--rigctl-allow=127.0.0.1/32"], None, False),
        ([], "7000000\n", True),
    ]
    for allow, answer, warned in cases:
        service = free_port()
        program = start(tovirel, folder, record, recorder, port_path, f"--rigctl=0.0.0.0:{service}", *allow,
                        stderr=subprocess.PIPE)
        try:
            window = Window(wait_for("the window", lambda: windows(TITLE))[0], points, 96)
            assert wait_for("the service", lambda: ask(service, "f") if listening(service, limit=LIMIT) else "") == "7000000\n"
            assert ask_from("127.0.0.2", service, "f") == answer, allow
            assert ask(service, "f") == "7000000\n", "127.0.0.1 is let in"
            output(close_window, window.id)
            assert program.wait(timeout=LIMIT) == 0
            said = program.stderr.read()
            assert (f"Внимание: любой, кто достучится до 0.0.0.0:{service}" in said) == warned, said
            assert ("RigctlAllow" in said) == warned, said
        finally:
            if program.poll() is None:
                program.kill()
    service = free_port()
    program = start(tovirel, folder, record, recorder, port_path, f"--rigctl={service}", "--rigctl-allow=127.0.0.2/8")
    try:
        window = Window(wait_for("the window", lambda: windows(TITLE))[0], points, 96)
        box = wait_for("the allow-list's message", lambda: windows(BOX_TITLE))[0]
        assert not listening(service, limit=LIMIT), "the service stays off"
        output("xdotool", "windowfocus", "--sync", box, "key", "Return")
        wait_for("the message to close", lambda: not windows(BOX_TITLE))
        output(close_window, window.id)
        assert program.wait(timeout=LIMIT) == 0
    finally:
        if program.poll() is None:
            program.kill()


def lost_port_is_told_and_taken_back(tovirel, points, close_window, folder, recorder):
    """An adapter pulled out with nobody writing, then put back."""
    record = os.path.join(folder, "lost.record")
    master, slave = pty.openpty()
    link = os.path.join(folder, "ttyUSB-stable")
    os.symlink(os.ttyname(slave), link)
    os.close(slave)
    service = free_port()
    program = start(tovirel, folder, record, recorder, link, f"--rigctl={service}")
    try:
        window = Window(wait_for("the window", lambda: windows(TITLE))[0], points, 96)
        expect_copied(" 7.000000")
        port_shown_open = window.picture("Label4")
        assert wait_for("the service", lambda: ask(service, "F 7160000") if listening(service, limit=LIMIT) else "") == "RPRT 0\n"

        os.close(master)
        box = wait_for("the lost-port message, with nobody writing", lambda: windows(BOX_TITLE))
        assert len(box) == 1
        wait_for("the port shown as not open", lambda: window.picture("Label4") != port_shown_open)
        assert ask(service, "F 7074000") == "RPRT -6\n", "answered while the box is up"
        assert ask(service, "f") == "7160000\n", "a refused set changes nothing clients read"

        master, slave = pty.openpty()
        os.symlink(os.ttyname(slave), link + ".new")
        os.close(slave)
        before = len(decode_lines.read_record(record))
        os.rename(link + ".new", link)
        wait_for("the word on show on the new port, the box still up",
                 lambda: decode_lines.words_since(record, before) == [WORD_716])
        assert windows(BOX_TITLE) == box, "no second box"
        assert ask(service, "F 7074000") == "RPRT 0\n"
        output("xdotool", "windowfocus", "--sync", box[0], "key", "Return")
        wait_for("the message to close", lambda: not windows(BOX_TITLE))
        wait_for("the port shown open again", lambda: window.picture("Label4") == port_shown_open)
        assert not windows(BOX_TITLE), "no box for the return"
        output(close_window, window.id)
        assert program.wait(timeout=LIMIT) == 0
    finally:
        if program.poll() is None:
            program.kill()
        try:
            os.close(master)
        except OSError:
            pass


def missing_port_box_holds_nothing(tovirel, points, close_window, folder, recorder):
    """The port chosen is missing at start: while its box is up, the service
    answers, and the port that appears is opened and tuned."""
    record = os.path.join(folder, "missing.record")
    link = os.path.join(folder, "ttyUSB-later")
    service = free_port()
    program = start(tovirel, folder, record, recorder, link, f"--rigctl={service}")
    master = None
    try:
        wait_for("the window", lambda: windows(TITLE))
        box = wait_for("the missing-port message", lambda: windows(BOX_TITLE))
        asked = time.monotonic()
        assert wait_for("the service", lambda: ask(service, "f") if listening(service, limit=LIMIT) else "") == "7000000\n"
        print(f"with the start's box up, f answered {time.monotonic() - asked:.3f} s after the box showed")
        assert ask(service, "F 7160000") == "RPRT -6\n", "no port yet"

        master, slave = pty.openpty()
        os.symlink(os.ttyname(slave), link)
        os.close(slave)
        wait_for("the word on show on the port that appeared",
                 lambda: decode_lines.words_since(record) == [WORD_700])
        assert ask(service, "F 7160000") == "RPRT 0\n", "the box up holds neither the service nor the watcher"
        assert windows(BOX_TITLE) == box, "one box"
        output("xdotool", "windowfocus", "--sync", box[0], "key", "Return")
        wait_for("the message to close", lambda: not windows(BOX_TITLE))
        window = Window(windows(TITLE)[0], points, 96)
        output(close_window, window.id)
        assert program.wait(timeout=LIMIT) == 0
    finally:
        if program.poll() is None:
            program.kill()
        if master is not None:
            os.close(master)


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    recorder, tovirel, layout_points, close_window = (os.path.abspath(a) for a in sys.argv[1:])
    points = read_points(layout_points)
    master, slave = pty.openpty()
    port_path = os.ttyname(slave)
    os.close(slave)
    watcher = subprocess.Popen(["xprop", "-root", "-spy", "RESOURCE_MANAGER"], stdout=subprocess.DEVNULL)
    try:
        with tempfile.TemporaryDirectory(prefix="tovirel-rigctl-window-") as folder:
            network_tunes_the_window(tovirel, points, close_window, folder, recorder, port_path)
            taken_address_is_told_once(tovirel, points, close_window, folder, recorder, port_path)
            option_value_after_a_space(tovirel, points, close_window, folder, recorder, port_path)
            allow_list_keeps_out_and_a_bad_one_is_told(tovirel, points, close_window, folder, recorder, port_path)
            lost_port_is_told_and_taken_back(tovirel, points, close_window, folder, recorder)
            missing_port_box_holds_nothing(tovirel, points, close_window, folder, recorder)
            the_page_beside_the_window(tovirel, points, close_window, folder, recorder, port_path)
    finally:
        watcher.kill()
        os.close(master)
    print("network tuning followed by the window; clipboard kept; a taken address told once; --rigctl PORT; "
          "the allow-list kept 127.0.0.2 out, no list let it in with a warning, a bad list was told in a box; "
          "a lost port told once and taken back; the start's box holds neither the service nor the watcher; "
          "the page beside the window follows it and tunes it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
