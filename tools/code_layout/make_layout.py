#!/usr/bin/env python3
"""Writes the app's code layout (a GNU ld script) from callgrind profiles.

usage: make_layout.py PROGRAM_NAME OUT.ld USE.callgrind... -- START.callgrind...

The functions of the program (the object whose path ends in PROGRAM_NAME) that
ran in the USE profiles come first, then those that ran only in the START
profiles; each group sorted by name so a new run changes few lines. A
constructor's or destructor's other variants (C2/D2, C4/D4) are listed beside
the one the profile names, as GCC may emit any of them. Names the linker does
not find are simply not placed, so a stale list never breaks the build.
"""
import re
import sys

HEADER = """\
/* The app's functions laid out by use: the functions a session of use runs,
   then those only the start runs, placed before the rest of the program's
   code so the pages of code a running app keeps resident hold code it runs.
   Made by tools/code_layout (see its README); regenerate with
     tools/code_layout/record_use.py
   A function listed here that the program no longer has is not placed and
   breaks nothing; a new function not listed goes with the rest of the code. */
"""


def functions_run(path, program):
    """Names of the program's functions with a cost in one callgrind profile."""
    names = {"ob": {}, "fn": {}}  # callgrind's numbers for objects and functions
    current = {"ob": None, "fn": None}
    used = set()
    with open(path, errors="replace") as profile:
        for line in profile:
            match = re.match(r"(c?)(ob|fn)=\((\d+)\)(?: (.*))?", line.strip())
            if match:
                called, kind, number, name = match.groups()
                if name:
                    names[kind][number] = name
                if not called:
                    current[kind] = names[kind].get(number)
            elif (line[:1].isdigit() or line[:1] in "+-*") and current["ob"] and current["fn"]:
                if current["ob"].endswith(program):
                    used.add(current["fn"])
    return used


def placeable(name):
    # A mangled name the script can spell as a section name; the cold parts
    # GCC splits off stay with the rest of the code.
    return re.fullmatch(r"[A-Za-z0-9_.$]+", name) is not None and ".cold" not in name


def variants(name):
    out = [name]
    for listed, other in (("C1E", "C2E"), ("D1E", "D2E"), ("C1E", "C4E"), ("D1E", "D4E")):
        if listed in name:
            out.append(name.replace(listed, other))
    return out


def main(argv):
    if len(argv) < 5 or "--" not in argv:
        sys.exit(__doc__)
    program, out = argv[1], argv[2]
    split = argv.index("--")
    use = set().union(*(functions_run(p, program) for p in argv[3:split]))
    start = set().union(*(functions_run(p, program) for p in argv[split + 1:])) - use
    if not use:
        sys.exit(f"no function of {program} in the use profiles")
    lines, seen = [], set()
    for group in (use, start):
        for name in sorted(n for n in group if placeable(n)):
            for section in variants(name):
                if section not in seen:
                    seen.add(section)
                    lines.append(f"    *(.text.{section})")
    with open(out, "w") as script:
        script.write(HEADER + "SECTIONS\n{\n  .text.used :\n  {\n" + "\n".join(lines)
                     + "\n  }\n}\nINSERT BEFORE .text;\n")
    print(f"{out}: {len(use)} functions of use, {len(start)} of the start only, {len(lines)} sections")


if __name__ == "__main__":
    main(sys.argv)
