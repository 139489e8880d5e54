#!/usr/bin/env python3
"""Fails, naming each file, when a C++ file of source/ or tests/ compiles only beside the
neighbours of its unity batch: every file is checked alone (-fsyntax-only) with the flags of the
target that builds it, taken from the build's compile_commands.json, so a file that leans on
another file's includes is found before a new neighbour moves it to another batch.

  tools/check_standalone.py BUILD                 checks every file the build compiles
  tools/check_standalone.py BUILD FILE...         checks those files only
  tools/check_standalone.py BUILD --changed REF   checks what changed since the branch left REF
  tools/check_standalone.py BUILD --since-checked the same since the commit named in
                                                  tools/standalone_checked
  tools/check_standalone.py BUILD --mark          checks every file and, when all compile alone
                                                  and none is changed, names HEAD in that file

The whole tree takes some twenty minutes of a processor (800 files, a second and a half each), too
long beside the tests on every run. Every file compiled alone at the commit tools/standalone_checked
names, so a later change can only break what it touches, and --changed and --since-checked check
at most --limit files (100 by default: some two and a half minutes of a processor), chosen in this order:

  1. each changed .cpp file, alone: a file that lost an include it needs is itself changed;
  2. each changed header, alone: a file that includes only it, with the flags of a target that
     includes it, so a header that lost an include it needs is found as a .cpp file is;
  3. up to --includers files (3 by default) including each changed header, the direct includers
     first, taken a header at a time: a header that dropped an include its includers relied on
     breaks only those that used what came with it and had no neighbour to bring it again.

The changed files are taken newest first (the work tree's, then each commit's from HEAD back), and
in a set larger than the limit half the places go to the newest in that order, so the last commit's
files are checked whatever the distance to the checked commit. The other half, or the whole tree
when that commit is not here (a shallow clone), is sampled: a file's place is a hash of its path and
of HEAD, so a commit always checks the same files and the next commit others; each run says how
many it left. Step 3 is a sample too. An includer it
leaves out that used what a changed header dropped fails the unity build itself unless a neighbour
in its batch brings the include again; that rarer case waits for the next --mark, which checks
every file: run it after merging (and commit tools/standalone_checked) to keep the set small.
--root DIR checks the files under DIR/source and DIR/tests (the project's by default); --jobs N
runs N compilers at once (the processors this process may use by default)."""
import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PROJECT = os.path.dirname(HERE)
UNITY_INCLUDE = re.compile(r'^#include "([^"]+)"', re.M)
QUOTED_INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)


def alone(arguments, *inputs):
    """The compiler's arguments for a syntax-only pass over inputs alone: the output and the
    unity file dropped, the rest (defines, include folders, the precompiled header) kept."""
    result, skip = [], False
    for i, argument in enumerate(arguments):
        if skip:
            skip = False
        elif argument == "-o":
            skip = True
        elif argument == "-c" and i + 1 < len(arguments):
            skip = True
        else:
            result.append(argument)
    return result + ["-fsyntax-only", *inputs]


def checks(build, root):
    """[(source, directory, arguments)] for every C++ file of root's source/ and tests/."""
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    folders = tuple(os.path.join(root, folder) + os.sep for folder in ("source", "tests"))
    found = {}
    for entry in entries:
        directory = os.path.join(build, entry["directory"])
        unity = os.path.join(directory, entry["file"])
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        sources = [unity]
        if os.path.basename(unity).startswith("unity_"):
            with open(unity, encoding="utf-8") as f:
                sources = [os.path.join(os.path.dirname(unity), s) for s in UNITY_INCLUDE.findall(f.read())]
        for source in sources:
            source = os.path.normpath(source)
            if source.endswith(".cpp") and source.startswith(folders) and source not in found:
                found[source] = (source, directory, alone(arguments, source))
    return [found[s] for s in sorted(found)]


def header_alone(includer, header):
    """The check of header alone (a file that includes only it) with the flags of includer's."""
    _, directory, arguments = includer
    return header, directory, arguments[:-1] + ["-include", header, "-x", "c++", os.devnull]


def git(root, *arguments):
    """The lines git prints, or None when it fails (no such ref, no repository)."""
    run = subprocess.run(["git", "-C", root, *arguments], capture_output=True, text=True)
    return run.stdout.split("\n") if run.returncode == 0 else None


def changed_files(root, ref):
    """The files changed since HEAD left ref, newest first: those changed in the work tree (staged,
    or new), then those of each commit from HEAD back, each file once; None when ref is unknown."""
    base = git(root, "merge-base", ref, "HEAD")
    if not base:
        return None
    lines = []
    for listing in (("diff", "--name-only", "HEAD"), ("ls-files", "--others", "--exclude-standard"),
                    ("log", "--name-only", "--format=", f"{base[0]}..HEAD")):
        lines += git(root, *listing) or []
    return list(dict.fromkeys(os.path.join(root, line) for line in lines if line))


def includers(root):
    """{file: the files of root's source/ and tests/ that include it by a quoted include}."""
    files = []
    for folder in ("source", "tests"):
        for directory, _, names in os.walk(os.path.join(root, folder)):
            files += [os.path.join(directory, n) for n in names if n.endswith((".h", ".cpp"))]
    by_text = {}  # an include's text -> the files that have it
    for path in files:
        with open(path, encoding="utf-8", errors="replace") as f:
            for included in QUOTED_INCLUDE.findall(f.read()):
                by_text.setdefault(included, []).append(path)
    result = {}
    for path in files:
        for included, paths in by_text.items():
            if path.endswith("/" + included):
                result.setdefault(path, []).extend(paths)
    return result


def sampler(root):
    """The order of a sample: a hash of a file's path and of HEAD, the same for one commit."""
    head = (git(root, "rev-parse", "HEAD") or [""])[0]
    return lambda path: hashlib.sha1(f"{head} {os.path.relpath(path, root)}".encode()).hexdigest()


def reaching(graph, header, order):
    """The files including header, directly or through other headers: nearest first, those at
    one distance in the order given."""
    result, seen, layer = [], {header}, [header]
    while layer:
        layer = sorted({i for h in layer for i in graph.get(h, []) if i not in seen}, key=order)
        seen.update(layer)
        result += layer
    return result


def bounded(root, todo, changed, limit, per_header):
    """At most limit checks for the changed files (newest first): each changed .cpp and each changed
    header alone, then up to per_header includers of each changed header, a header at a time. Half
    the places go to the newest changes in their order, so the last commit is always checked
    whatever the distance to the checked one; the rest sample the older changes."""
    order = sampler(root)
    by_source = {c[0]: c for c in todo}
    graph = includers(root)
    first, sampled, touched = [], [], set()
    for path in changed:
        reached = [by_source[i] for i in reaching(graph, path, order) if i in by_source]
        touched.update(c[0] for c in reached)
        if path in by_source:
            first.append((by_source[path], []))
        elif path.endswith(".h") and reached:
            first.append((header_alone(reached[0], path), reached[:per_header]))
    newest = max(1, limit // 2)
    first = first[:newest] + sorted(first[newest:], key=lambda check: order(check[0][0]))
    touched.update(c[0][0] for c in first)
    chosen = [c[0] for c in first[:limit]]
    sampled = [some for _, some in first if some]
    taken = {c[0] for c in chosen}
    for rank in range(per_header):
        for some in sampled:
            if len(chosen) < limit and rank < len(some) and some[rank][0] not in taken:
                chosen.append(some[rank])
                taken.add(some[rank][0])
    if len(taken) < len(touched):
        print(f"{len(touched) - len(taken)} of the {len(touched)} files the changes touch are left to the next --mark")
    return chosen


def compile_alone(check):
    """(source, the compiler's complaint or None)."""
    source, directory, arguments = check
    run = subprocess.run(arguments, cwd=directory, capture_output=True, text=True)
    return source, (run.stdout + run.stderr if run.returncode else None)


def checked_path(root):
    return os.path.join(root, "tools", "standalone_checked")


def checked_commit(root):
    """The commit named in root's tools/standalone_checked (its first word)."""
    with open(checked_path(root), encoding="utf-8") as f:
        return f.read().split()[0]


def mark(root):
    """Names HEAD in tools/standalone_checked; False when source/ or tests/ differ from HEAD, whose
    files then were not the ones checked."""
    if git(root, "status", "--porcelain", "--", "source", "tests") != [""]:
        print("source/ or tests/ has changes not committed: the commit is left as it was")
        return False
    head = git(root, "rev-parse", "HEAD")[0]
    with open(checked_path(root), "w", encoding="utf-8") as f:
        f.write(f"{head}\nEvery file of source/ and tests/ compiled alone here (tools/check_standalone.py --mark).\n")
    print(f"tools/standalone_checked names {head}: commit it")
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("files", nargs="*")
    parser.add_argument("--root", default=PROJECT)
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    parser.add_argument("--limit", type=int, default=100)
    parser.add_argument("--includers", type=int, default=3)
    since = parser.add_mutually_exclusive_group()
    since.add_argument("--changed", metavar="REF")
    since.add_argument("--since-checked", action="store_true")
    since.add_argument("--mark", action="store_true")
    args = parser.parse_intermixed_args()
    root = os.path.abspath(args.root)
    todo = checks(os.path.abspath(args.build), root)
    if args.files:
        wanted = {os.path.normpath(os.path.join(root, f)) for f in args.files}
        todo = [c for c in todo if c[0] in wanted]
    elif args.changed or args.since_checked:
        ref = args.changed or checked_commit(root)
        changed = changed_files(root, ref)
        if changed is None and args.changed:
            # The whole tree is twenty minutes of a processor: too long to start unasked.
            print(f"{ref} is not known here: nothing is checked (name the files, or none to check all)")
            todo = []
        elif changed is None:
            print(f"{ref}, the commit last checked whole, is not here (a shallow clone?): a sample of the tree is checked")
            left, order = max(0, len(todo) - args.limit), sampler(root)
            todo = sorted(todo, key=lambda c: order(c[0]))[: args.limit]
            if left:
                print(f"{left} of the {len(todo) + left} files are left to the next --mark")
        else:
            todo = bounded(root, todo, changed, args.limit, args.includers)
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for source, complaint in pool.map(compile_alone, todo):
            if complaint:
                failed.append(os.path.relpath(source, root))
                print(complaint, end="")
    for source in failed:
        print(f"{source}: does not compile on its own; include what it uses")
    print(f"{len(todo)} files checked, {len(failed)} do not compile on their own")
    if failed or not (todo or args.changed or args.since_checked):
        return 1
    return 0 if not args.mark or mark(root) else 1


if __name__ == "__main__":
    sys.exit(main())
