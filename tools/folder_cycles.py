#!/usr/bin/env python3
# Folders of src/ that include each other. Reads every `#include "..."` of the
# sources under src/ (paths from src/, as the code writes them; an include that
# names no file of src/, a moc file say, is left out), takes each file's folder
# as a node and prints every group of folders that reach each other through
# includes (strongly connected components of two or more), each with the
# include lines that tie it together. It looks at two levels: every folder on
# its own (src/ui/core and src/ui/core/widgets are two nodes) and the top
# folders src/<a>/<b> (src/ui/core/widgets counts as src/ui/core). Exit
# status 1 when there is a cycle, 0 when there is none; --allow-within 'ui/*'
# still lists, but lets pass, a cycle of folders that all lie in one top
# folder matching the pattern (a feature's screen and its widgets/ sharing the
# feature's texts). Plain Python 3; the test suite runs it (pyrello_folder_cycles).
#
#   tools/folder_cycles.py [--root SRC_DIR] [--examples N] [--allow-within PATTERN]...

import argparse
import fnmatch
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SOURCE_SUFFIXES = (".h", ".cpp")


def read_includes(root):
    """(including file, included file) pairs, paths relative to root."""
    files = []
    for folder, _, names in os.walk(root):
        for name in names:
            if name.endswith(SOURCE_SUFFIXES):
                files.append(os.path.relpath(os.path.join(folder, name), root))
    known = set(files)
    pairs = []
    for path in sorted(files):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            text = source.read()
        for included in INCLUDE.findall(text):
            if included in known:
                pairs.append((path, included))
    return pairs


def folder_of(path):
    return os.path.dirname(path) or "."


def top_of_folder(folder):
    return "/".join(folder.split("/")[:2])


def top_folder_of(path):
    return top_of_folder(folder_of(path))


def components(edges):
    """Strongly connected components (Tarjan, without recursion)."""
    nodes = sorted(set(edges) | {n for targets in edges.values() for n in targets})
    index = {}
    low = {}
    stack = []
    on_stack = set()
    found = []
    counter = 0
    for start in nodes:
        if start in index:
            continue
        work = [(start, iter(sorted(edges.get(start, ()))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, targets = work[-1]
            advanced = False
            for target in targets:
                if target not in index:
                    index[target] = low[target] = counter
                    counter += 1
                    stack.append(target)
                    on_stack.add(target)
                    work.append((target, iter(sorted(edges.get(target, ())))))
                    advanced = True
                    break
                if target in on_stack:
                    low[node] = min(low[node], index[target])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                found.append(sorted(group))
    return found


def report(title, pairs, node_of, examples, allowed, out):
    """Prints the cycles of the graph `node_of` makes of `pairs`; returns how
    many of them `allowed` (a cycle's folders -> bool) does not let pass."""
    edges = {}
    lines = {}
    for source, target in pairs:
        a, b = node_of(source), node_of(target)
        if a == b:
            continue
        edges.setdefault(a, set()).add(b)
        lines.setdefault((a, b), []).append((source, target))
    cycles = sorted(group for group in components(edges) if len(group) > 1)
    failing = 0
    for group in cycles:
        members = set(group)
        passes = allowed(group)
        failing += 0 if passes else 1
        out.write(f"{title}: {' <-> '.join(group)}{' (allowed)' if passes else ''}\n")
        for a in group:
            for b in sorted(edges.get(a, ()) & members):
                found = lines[(a, b)]
                out.write(f"  {a} -> {b} ({len(found)} include{'s' if len(found) != 1 else ''})\n")
                for source, target in found[:examples]:
                    out.write(f"    {source}: {target}\n")
    return failing


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Folders of src/ that include each other.")
    parser.add_argument("--root", default=os.path.join(here, "..", "src"), help="the source folder (src/)")
    parser.add_argument("--examples", type=int, default=3, help="include lines shown per tie")
    parser.add_argument("--allow-within", action="append", default=[], metavar="PATTERN",
                        help="let pass a cycle of folders inside one top folder matching PATTERN (fnmatch)")
    args = parser.parse_args()

    def inside_allowed_top_folder(group):
        tops = {top_of_folder(folder) for folder in group}
        if len(tops) != 1:
            return False
        top = next(iter(tops))
        return any(fnmatch.fnmatch(top, pattern) for pattern in args.allow_within)

    pairs = read_includes(os.path.normpath(args.root))
    count = report("folders", pairs, folder_of, args.examples, inside_allowed_top_folder, sys.stdout)
    count += report("top folders", pairs, top_folder_of, args.examples, lambda group: False, sys.stdout)
    if count == 0:
        print("no folder includes one that includes it back, but for the cycles allowed above"
              if args.allow_within else "no folder includes one that includes it back")
    return 1 if count else 0


if __name__ == "__main__":
    sys.exit(main())
