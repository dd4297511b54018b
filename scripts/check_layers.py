#!/usr/bin/env python3
"""Holds the program's folders to scripts/layers.txt.

Fails, naming the file and line, on an #include of a folder the including folder may not
use, on a platform header other than the three interface headers included from above
platform/, on a circle in the table, and on a circle between the files of one folder
(a .cpp and its .h count as one file). Usage: check_layers.py [ROOT]
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
PLATFORM_INTERFACES = {"platform/terminal.h", "platform/files.h", "platform/machine.h"}


def read_table(path):
    uses = {}
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            folder, _, below = line.partition(":")
            folder = folder.strip()
            if not folder or folder in uses:
                sys.exit(f"{path}:{number}: '{line}' is no new 'folder: folders' line")
            uses[folder] = below.split()
    return uses


def table_circles(uses):
    problems, state = [], {}

    def visit(folder, trail):
        state[folder] = "open"
        for used in uses.get(folder, []):
            if used not in uses:
                problems.append(f"layers.txt: {folder} uses {used}, which the table does not list")
            elif state.get(used) == "open":
                problems.append("layers.txt: circle " + " -> ".join(trail[trail.index(used):] + [used]))
            elif used not in state:
                visit(used, trail + [used])
        state[folder] = "done"

    for folder in uses:
        if folder not in state:
            visit(folder, [folder])
    return problems


def reachable(uses, folder):
    seen, todo = set(), list(uses.get(folder, []))
    while todo:
        f = todo.pop()
        if f not in seen:
            seen.add(f)
            todo.extend(uses.get(f, []))
    return seen


def sources(root, folder):
    for directory, _, names in os.walk(os.path.join(root, folder)):
        for name in sorted(names):
            if name.endswith((".cpp", ".h")):
                path = os.path.join(directory, name)
                yield os.path.relpath(path, root).replace(os.sep, "/")


def includes(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1)


def unit(path):
    return os.path.splitext(path)[0]


def file_circles(edges):
    problems, state = [], {}

    def visit(node, trail):
        state[node] = "open"
        for (target, where) in sorted(edges.get(node, {}).items()):
            if state.get(target) == "open":
                circle = trail[trail.index(target):] + [target]
                problems.append(f"{where}: circle between files " + " -> ".join(circle))
            elif target not in state:
                visit(target, trail + [target])
        state[node] = "done"

    for node in sorted(edges):
        if node not in state:
            visit(node, [node])
    return problems


def check(root):
    uses = read_table(os.path.join(root, "scripts", "layers.txt"))
    problems = table_circles(uses)
    for folder in uses:
        allowed = reachable(uses, folder) | {folder}
        edges = {}
        for path in sources(root, folder):
            for number, included in includes(root, path):
                top = included.split("/", 1)[0]
                if top not in uses:
                    continue  # a system or third-party header
                where = f"{path}:{number}"
                if top not in allowed:
                    problems.append(f"{where}: {folder}/ may not include {included} "
                                    f"({folder} uses {', '.join(uses[folder]) or 'nothing'})")
                elif top == "platform" and folder != "platform" and included not in PLATFORM_INTERFACES:
                    problems.append(f"{where}: {included} is inside platform/; include "
                                    + " or ".join(sorted(PLATFORM_INTERFACES)))
                if top == folder and unit(included) != unit(path):
                    edges.setdefault(unit(path), {}).setdefault(unit(included), where)
        problems += file_circles(edges)
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    problems = check(os.path.abspath(root))
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"layering: {len(problems)} problem(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
