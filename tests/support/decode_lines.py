#!/usr/bin/env python3
"""Rebuilds the control words from a line record (see line_recorder.c) and
checks that every line state inside a word is held long enough.

A word is framed by RTS; each rising clock (break on) takes DTR as its bit.
Inside a frame every state is held until the next call, except the final
DTR clear, which RTS follows at once."""
import os
import sys

DTR, RTS = 0x002, 0x004  # TIOCM_DTR, TIOCM_RTS
MIN_HOLD_NS = 50_000


def read_record(path):
    events = []
    with open(path) as record:
        for line in record:
            time, request, bits, result = line.split()
            events.append((int(time), request, int(bits), int(result)))
    return events


def decode(events):
    """Returns (words, shortest hold in ns or None, short holds)."""
    dtr = rts = False
    words, holds, short = [], [], []
    frame = None
    for event in events:
        time, request, bits, _ = event
        if request == "TIOCMSET":
            dtr, rts_now = bool(bits & DTR), bool(bits & RTS)
        else:
            rts_now = rts
            if request in ("TIOCMBIS", "TIOCMBIC"):
                level = request == "TIOCMBIS"
                if bits & DTR:
                    dtr = level
                if bits & RTS:
                    rts_now = level
        if rts_now and not rts:
            frame = {"bits": "", "times": []}
        if frame is not None:
            frame["times"].append(time)
            if request == "TIOCSBRK":
                frame["bits"] += "1" if dtr else "0"
        if rts and not rts_now and frame is not None:
            times = frame["times"]
            for start, end in zip(times[:-2], times[1:-1]):
                holds.append(end - start)
                if end - start < MIN_HOLD_NS:
                    short.append((start, end - start))
            words.append(frame["bits"])
            frame = None
        rts = rts_now
    return words, (min(holds) if holds else None), short


def words_since(path, since=0):
    """The words of the line calls that worked, from event `since` on; none
    before the record is there."""
    if not os.path.exists(path):
        return []
    return decode([event for event in read_record(path)[since:] if event[3] == 0])[0]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: decode_lines.py RECORD")
    words, shortest, short = decode(read_record(sys.argv[1]))
    for word in words:
        print(word)
    if shortest is not None:
        print(f"shortest hold: {shortest / 1000:.1f} us")
    for start, length in short:
        print(f"state at {start} held only {length / 1000:.1f} us", file=sys.stderr)
    return 1 if short else 0


if __name__ == "__main__":
    sys.exit(main())
