#!/usr/bin/env python3
"""The manual pages' word check on small pages whose faults are known."""
import gzip
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from man_words import differences  # noqa: E402

TITLE = '.TH T 1 2026-12-15 "t 1.0" "User Commands"\n.SH NAME\nt \\- a test\n.SH DESCRIPTION\n'


class ManWords(unittest.TestCase):
    def check(self, body, compressed=False):
        with tempfile.TemporaryDirectory() as folder:
            page = os.path.join(folder, "t.1.gz" if compressed else "t.1")
            with (gzip.open if compressed else open)(page, "wt", encoding="utf-8") as file:
                file.write(TITLE + body)
            return differences(page)

    def test_spaces_roff_swallows_are_found(self):
        cases = [
            ("unquoted words in .RB", ".RB ( ru \\&... gives Russian, anything else English).\n",
             "givesRussian"),
            ("a dash run into a word", ".RB ( ru \\&... \\(em русский, иначе английский).\n", "—русский"),
            ("two words in .BR", ".BR tovirel serve\n", "tovirelserve"),
        ]
        for name, body, shown in cases:
            with self.subTest(name):
                found = self.check(body)
                self.assertEqual(len(found), 1, found)
                self.assertIn(shown, found[0])

    def test_pages_set_as_meant_pass(self):
        cases = [
            ("quoted words in .RB", '.RB ( ru "\\&... gives Russian, anything else English)."\n'),
            ("punctuation side by side", ".BR rigctl (1),\n.IR PORT | ADDRESS : PORT ]]\n.BR \\-h \", \" \\-\\-help\n"),
            ("a line joined by \\c", ".BR \\-\\-rigctl = \\c\n.I PORT\nruns 127.0.0.1:\\c\n.I PORT\n"),
            ("spaces, dashes and an example", "80\\~m \\(en 20\\~m\n.PP\n.in +4n\n.EX\nsystemctl \\-\\-user\n.EE\n.in\n"),
        ]
        for name, body in cases:
            with self.subTest(name):
                self.assertEqual(self.check(body), [])

    def test_a_compressed_page_is_read(self):
        self.assertEqual(len(self.check(".BR tovirel serve\n", compressed=True)), 1)


if __name__ == "__main__":
    unittest.main()
