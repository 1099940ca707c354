#!/usr/bin/env python3
"""Fails when a function of a linked, unstripped Windows executable has no
unwind entry: an exception thrown inside such a function, or passing
through it, ends the program instead of reaching its handler.

check_unwind.py LLVM_READOBJ LLVM_DWARFDUMP EXE

The 64-bit unwind entries are .pdata's; the 32-bit ones are the FDEs of
.eh_frame, which ld.lld names .eh_fram there (GNU objdump does not read it
under that name; LLVM's tools do). Functions are the symbols the compiler
typed as such, which leaves out import thunks and ___chkstk_ms. Left out
too: the this-adjusting thunks of virtual calls, which only jump on, and
the type_info classes' catch matchers, which the personality routine
calls while it looks for a handler; no exception starts in either or
passes through them.
"""
import bisect
import re
import subprocess
import sys

# Mangled names; the 32-bit ones have one more leading underscore.
NEED_NO_UNWIND = re.compile(r"_?_ZT[hv]|_?_ZNK10__cxxabiv1\d+__\w+_type_info\d+__(?:do|pointer)_catch")


def run(*command):
    return subprocess.run(command, capture_output=True, text=True, check=True).stdout


def functions(readobj_output):
    """(address, name) of every function symbol."""
    image_base = int(re.search(r"ImageBase: 0x([0-9A-F]+)", readobj_output)[1], 16)
    section_addresses = {
        int(number): int(address, 16)
        for number, address in re.findall(r"Section \{\s*Number: (\d+)\s*Name: .*?VirtualAddress: 0x([0-9A-F]+)",
                                          readobj_output, re.S)
    }
    symbol = re.compile(r"Symbol \{\s*Name: (.*)\n\s*Value: (\d+)\n\s*Section: .* \((\d+)\)\n"
                        r"\s*BaseType: .*\n\s*ComplexType: Function ")
    return sorted({(image_base + section_addresses[int(section)] + int(value), name)
                   for name, value, section in symbol.findall(readobj_output)})


def unwind_ranges(readobj_unwind, dwarfdump_eh_frame):
    """Sorted [start, end) address ranges that have unwind data."""
    ranges = [(int(start, 16), int(end, 16)) for start, end in re.findall(
        r"StartAddress: .*?\(0x([0-9A-Fa-f]+)\)\s*EndAddress: .*?\(0x([0-9A-Fa-f]+)\)", readobj_unwind)]
    # Only .eh_frame's FDEs: .debug_frame, listed beside it, is for debuggers.
    eh_frame = dwarfdump_eh_frame.partition(".eh_frame contents:")[2]
    ranges += [(int(start, 16), int(end, 16))
               for start, end in re.findall(r"FDE cie=\S+ pc=([0-9a-f]+)\.\.\.([0-9a-f]+)", eh_frame)]
    return sorted(ranges)


def without_unwind(function_list, ranges):
    starts = [start for start, _ in ranges]
    missing = []
    for address, name in function_list:
        at = bisect.bisect_right(starts, address) - 1
        if at < 0 or address >= ranges[at][1]:
            missing.append(name)
    return missing


def main(readobj, dwarfdump, exe):
    listed = run(readobj, "--file-headers", "--sections", "--symbols", exe)
    function_list = [(address, name) for address, name in functions(listed) if not NEED_NO_UNWIND.match(name)]
    if not function_list:
        sys.exit(f"{exe} has no function symbols: the check needs the executable before stripping")
    ranges = unwind_ranges(run(readobj, "--unwind", exe), run(dwarfdump, "--eh-frame", exe))
    missing = without_unwind(function_list, ranges)
    if missing:
        sys.exit(f"{exe}: {len(missing)} of {len(function_list)} functions have no unwind data, so an exception "
                 "there ends the program; library functions among them can be compiled into the program in "
                 "win32/library_instances.cpp (c++filt names them):\n  " + "\n  ".join(missing))
    print(f"{exe}: all {len(function_list)} functions have unwind data")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
