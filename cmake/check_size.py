#!/usr/bin/env python3
"""Fails when the shipped executable, stripped, is larger than its limit:
its size is a promise to whoever downloads it, kept by the build.

check_size.py EXE LIMIT
"""
import os
import sys


def main(exe, limit):
    size = os.path.getsize(exe)
    if size > int(limit):
        sys.exit(f"{exe}: {size} bytes, over its limit of {limit} by {size - int(limit)}")
    print(f"{exe}: {size} bytes, within its limit of {limit}")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
