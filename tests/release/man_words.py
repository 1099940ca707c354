#!/usr/bin/env python3
"""Renders manual pages as man shows them and compares their words with the
words of their roff sources, in order. A space roff swallows (`.RB ( ru
gives Russian)` runs "gives" and "Russian" together) or a word it loses
fails here, while `man --warnings` says nothing of it.

The arguments of `.BR`, `.RB` and their kin are set side by side; the
source means them so only where one side of the seam is ASCII punctuation
or a quotation mark (`.BR rigctl (1),`, `.IR PORT | ADDRESS`,
`.RB \(lq "serial port" \(rq`). Two words or a dash side by side were
meant to stand apart.
usage: man_words.py PAGE[.gz]...   Prints what differs; status 1 if anything does."""
import difflib
import gzip
import os
import re
import shlex
import string
import subprocess
import sys

# Requests that print their arguments apart, side by side, or nothing.
SPACED_REQUESTS = {"SH", "SS", "B", "I"}
ALTERNATING_REQUESTS = {"BR", "RB", "IR", "RI", "BI", "IB"}
SILENT_REQUESTS = {"PP", "LP", "P", "TP", "br", "in", "EX", "EE", "nf", "fi", "sp", "RS", "RE", "ad", "na", "nh", "hy"}
GLYPHS = {"em": "\u2014", "en": "\u2013", "lq": "\u201c", "rq": "\u201d", "Fo": "\u00ab", "Fc": "\u00bb"}
# What may stand against a neighbouring word: ASCII punctuation and quotation marks.
SEAM_MARKS = string.punctuation + "".join(GLYPHS[name] for name in ("lq", "rq", "Fo", "Fc"))
# The escapes these pages use, as man shows them here.
ESCAPES = [
    (re.compile(r"\\\((em|en|lq|rq|Fo|Fc)"), lambda match: GLYPHS[match.group(1)]),
    (re.compile(r"\\f(\(..|\[[^\]]*\]|.)"), ""),
    (re.compile(r"\\[-e]"), "-"),
    (re.compile(r"\\[~ 0]"), " "),
    (re.compile(r"\\[&|^]"), ""),
]


class UnknownMarkup(Exception):
    pass


def plain(text):
    for pattern, replacement in ESCAPES:
        text = pattern.sub(replacement, text)
    if "\\" in text:
        raise UnknownMarkup(f"an escape this check does not know: {text!r}")
    return text


def request_arguments(line):
    """roff's argument split: blanks separate, double quotes group, "" is a quote."""
    lexer = shlex.shlex(line.replace('""', "\x00"), posix=True)
    lexer.whitespace_split = True
    lexer.escape = ""
    lexer.commenters = ""
    return [argument.replace("\x00", '"') for argument in lexer]


def side_by_side(arguments):
    """Alternating fonts' arguments as meant: apart unless punctuation meets."""
    text = ""
    for argument in arguments:
        seam = text[-1:] + argument[:1]
        meant_together = len(seam) < 2 or any(c in SEAM_MARKS or c.isspace() for c in seam)
        text += argument if meant_together else " " + argument
    return text


def source_text(source):
    """The page's text as its author spaced it, the title line (man's header
    and footer) left out."""
    pieces = []
    joined = False
    for line in source.splitlines():
        line = re.sub(r'\\".*', "", line)
        joins_next = line.endswith("\\c")
        if joins_next:
            line = line[:-2]
        if line.startswith((".", "'")):
            name, _, rest = line[1:].strip().partition(" ")
            if name in ("", "TH") or name in SILENT_REQUESTS:
                continue
            if name in SPACED_REQUESTS:
                line = " ".join(plain(argument) for argument in request_arguments(rest))
            elif name in ALTERNATING_REQUESTS:
                line = side_by_side([plain(argument) for argument in request_arguments(rest)])
            else:
                raise UnknownMarkup(f"a request this check does not know: {line!r}")
        else:
            line = plain(line)
        if joined and pieces:
            pieces[-1] += line
        else:
            pieces.append(line)
        joined = joins_next
    return "\n".join(pieces)


def rendered_text(page):
    """The page as man prints it, without hyphenation, header and footer."""
    env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80", MANROFFOPT="-rHY=0")
    shown = subprocess.run(["man", "-E", "UTF-8", "-l", page], env=env, capture_output=True,
                           text=True, check=True).stdout
    lines = shown.strip("\n").splitlines()
    return "\n".join(lines[1:-1])


def differences(page):
    opener = gzip.open if page.endswith(".gz") else open
    with opener(page, "rt", encoding="utf-8") as file:
        expected = source_text(file.read()).split()
    shown = rendered_text(page).split()
    found = []
    matcher = difflib.SequenceMatcher(a=expected, b=shown, autojunk=False)
    for kind, a_from, a_to, b_from, b_to in matcher.get_opcodes():
        if kind != "equal":
            found.append(f"{page}: the source has {' '.join(expected[a_from:a_to]) or 'nothing'!r}, "
                         f"man shows {' '.join(shown[b_from:b_to]) or 'nothing'!r}")
    return found


def main(pages):
    failed = False
    for page in pages:
        try:
            found = differences(page)
        except (UnknownMarkup, subprocess.CalledProcessError, OSError) as error:
            found = [f"{page}: {error}"]
        for line in found:
            print(line)
        failed = failed or bool(found)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
