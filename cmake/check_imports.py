#!/usr/bin/env python3
"""Fails when a Windows executable imports a DLL function that is not in
the list of those known to exist on the oldest Windows the program
declares: a missing one stops the program at load time, before any of
its own code could say why.

check_imports.py LLVM_READOBJ LIST EXE

LIST holds one "dll function" pair a line ("dll @n" for an import by
ordinal, as in a .def file); lines starting with "#" are comments.
"""
import re
import subprocess
import sys


def allowed_imports(list_path):
    with open(list_path, encoding="utf-8") as listed:
        pairs = (line.split() for line in listed if line.strip() and not line.lstrip().startswith("#"))
        return {(dll.lower(), function) for dll, function in pairs}


def imports(readobj_output):
    """(dll, function) of every import, the DLL's name in lower case, the
    function by name or as @ordinal."""
    found = set()
    for block in re.findall(r"(?:Delay)?Import \{(.*?)\n\s*\}", readobj_output, re.S):
        dll = re.search(r"Name: (\S+)", block)[1].lower()
        for name, number in re.findall(r"Symbol: (\S*) \((\d+)\)", block):
            found.add((dll, name or f"@{number}"))
    return found


def main(readobj, list_path, exe):
    found = imports(subprocess.run([readobj, "--coff-imports", exe], capture_output=True, text=True,
                                   check=True).stdout)
    if not found:
        sys.exit(f"{exe} imports nothing: not a Windows program linked against system DLLs")
    unlisted = sorted(found - allowed_imports(list_path))
    if unlisted:
        sys.exit(f"{exe} imports functions missing from {list_path}; add each there once its documented "
                 "minimum Windows version is at most the one the PE header declares:\n  "
                 + "\n  ".join(f"{dll} {function}" for dll, function in unlisted))
    print(f"{exe}: all {len(found)} imported functions are listed")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
