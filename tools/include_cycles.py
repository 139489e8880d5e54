#!/usr/bin/env python3
"""Lists the modules of source/windows/ (its folders) that sit in an include cycle: module A
counts when A includes a header of B and B, directly or through other modules, includes one of A.
For each such module it prints the includes that lead into the cycle.

  tools/include_cycles.py             prints the modules in cycles
  tools/include_cycles.py --limit N   also fails when more than N modules are in cycles

--root DIR reads DIR/source/windows/ instead of the project's."""
import argparse
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PROJECT = os.path.dirname(HERE)
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"/]+)/[^"]*"', re.M)


def include_graph(windows):
    """Module -> {included module -> ["path:line", ...]}, modules of `windows` only."""
    modules = sorted(d for d in os.listdir(windows) if os.path.isdir(os.path.join(windows, d)))
    graph = {m: {} for m in modules}
    for module in modules:
        for folder, _, names in os.walk(os.path.join(windows, module)):
            for name in sorted(names):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for match in INCLUDE.finditer(text):
                    target = match.group(1)
                    if target in graph and target != module:
                        line = text.count("\n", 0, match.start()) + 1
                        where = f"{os.path.relpath(path, windows)}:{line}"
                        graph[module].setdefault(target, []).append(where)
    return graph


def reachable(graph, start):
    """The modules `start` includes, directly or through others."""
    seen, todo = set(), [start]
    while todo:
        for target in graph[todo.pop()]:
            if target not in seen:
                seen.add(target)
                todo.append(target)
    return seen


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=PROJECT)
    parser.add_argument("--limit", type=int)
    args = parser.parse_args()
    graph = include_graph(os.path.join(args.root, "source", "windows"))
    reach = {m: reachable(graph, m) for m in graph}
    cycled = [m for m in graph if m in reach[m]]
    for module in cycled:
        print(f"{module}:")
        for target, wheres in sorted(graph[module].items()):
            if module in reach[target]:
                print(f"  -> {target}: {', '.join(wheres)}")
    print(f"{len(cycled)} windows modules in include cycles")
    if args.limit is not None and len(cycled) > args.limit:
        print(f"more than the {args.limit} allowed: make one side call through rows or hooks it registers")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
