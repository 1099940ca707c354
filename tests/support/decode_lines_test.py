#!/usr/bin/env python3
"""The word decoder against small records whose words and holds are known."""
import os
import tempfile
import unittest

from decode_lines import decode, words_since

US = 1000
DTR, RTS = 2, 4


def word_events(bits, hold_us=60, start=0, short_at=None):
    """The calls the port makes for a word, each state held hold_us."""
    calls = [("TIOCMBIS", RTS)]
    for bit in bits:
        calls += [("TIOCMBIS" if bit == "1" else "TIOCMBIC", DTR), ("TIOCSBRK", 0), ("TIOCCBRK", 0)]
    calls += [("TIOCMBIC", DTR), ("TIOCMBIC", RTS)]
    events, time = [], start
    for index, (request, mask) in enumerate(calls):
        events.append((time, request, mask, 0))
        held = 30 if index == short_at else hold_us
        time += held * US if index < len(calls) - 2 else 1 * US
    return events


class Decode(unittest.TestCase):
    def test_words_and_holds(self):
        idle = [(0, "TIOCMBIC", DTR, 0), (1 * US, "TIOCMBIC", RTS, 0)]
        cases = [
            ("one word", idle + word_events("101", start=10 * US), ["101"], 0),
            ("two words", word_events("1100") + word_events("0", start=10_000 * US), ["1100", "0"], 0),
            ("an empty word is the frame alone", word_events(""), [""], 0),
            ("a short clock", word_events("101", short_at=2), ["101"], 1),
            ("a short first data bit", word_events("101", short_at=1), ["101"], 1),
            ("a short last clock low", word_events("101", short_at=9), ["101"], 1),
            ("no frame, no word", idle, [], 0),
        ]
        for name, events, words, short_count in cases:
            with self.subTest(name):
                found, _, short = decode(events)
                self.assertEqual(found, words)
                self.assertEqual(len(short), short_count)

    def test_both_lines_set_at_once(self):
        events = [
            (0, "TIOCMSET", RTS, 0),
            (60 * US, "TIOCMSET", RTS | DTR, 0),
            (120 * US, "TIOCSBRK", 0, 0),
            (180 * US, "TIOCCBRK", 0, 0),
            (240 * US, "TIOCMSET", 0, 0),
        ]
        self.assertEqual(decode(events)[0], ["1"])


class WordsSince(unittest.TestCase):
    def test_the_words_of_the_calls_that_worked_from_an_event_on(self):
        first, second = word_events("10"), word_events("01", start=10_000 * US)
        refused = [(time, request, mask, -1) for time, request, mask, _ in word_events("11", start=20_000 * US)]
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "lines.record")
            self.assertEqual(words_since(path), [], "none before the record is there")
            with open(path, "w", encoding="ascii") as record:
                record.writelines(" ".join(map(str, event)) + "\n" for event in first + second + refused)
            # (from event, the words)
            cases = [(0, ["10", "01"]), (len(first), ["01"]), (len(first) + len(second), [])]
            for since, words in cases:
                with self.subTest(since=since):
                    self.assertEqual(words_since(path, since), words)


if __name__ == "__main__":
    unittest.main(verbosity=2)
