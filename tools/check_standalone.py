#!/usr/bin/env python3
"""Fails, naming each file, when a C++ file of source/ or tests/ compiles only beside the
neighbours of its unity batch: every file is checked alone (-fsyntax-only) with the flags of the
target that builds it, taken from the build's compile_commands.json, so a file that leans on
another file's includes is found before a new neighbour moves it to another batch.

  tools/check_standalone.py BUILD                 checks every file the build compiles
  tools/check_standalone.py BUILD FILE...         checks those files only
  tools/check_standalone.py BUILD --changed REF   checks the files changed since the branch left
                                                  REF, and those including a changed header
  tools/check_standalone.py BUILD --since-checked the same since the commit named in
                                                  tools/standalone_checked (the whole tree when
                                                  that commit is not here)
  tools/check_standalone.py BUILD --mark          checks every file and, when all compile alone
                                                  and none is changed, names HEAD in that file

The whole tree takes some twenty minutes of a processor (800 files, a second and a half each), too
long beside the tests on every run. Every file compiled alone at the commit tools/standalone_checked
names, so a later change can only break the files it touches or those including what it touches:
the ctest entry checks those (--since-checked), and --mark moves the commit on after a whole check.
--root DIR checks the files under DIR/source and DIR/tests (the project's by default); --jobs N
runs N compilers at once (the processors there are by default)."""
import argparse
import concurrent.futures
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


def alone(arguments, source):
    """The compiler's arguments for a syntax-only pass over source alone: the output and the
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
    return result + ["-fsyntax-only", source]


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


def git(root, *arguments):
    """The lines git prints, or None when it fails (no such ref, no repository)."""
    run = subprocess.run(["git", "-C", root, *arguments], capture_output=True, text=True)
    return run.stdout.split("\n") if run.returncode == 0 else None


def changed_files(root, ref):
    """The files changed since HEAD left ref (committed, staged, in the worktree or new), and every
    file that includes one of them, directly or through other headers; None when ref is unknown."""
    base = git(root, "merge-base", ref, "HEAD")
    if not base:
        return None
    changed = set()
    for lines in (git(root, "diff", "--name-only", base[0]), git(root, "ls-files", "--others", "--exclude-standard")):
        changed.update(os.path.join(root, line) for line in lines or [] if line)
    files = []
    for folder in ("source", "tests"):
        for directory, _, names in os.walk(os.path.join(root, folder)):
            files += [os.path.join(directory, n) for n in names if n.endswith((".h", ".cpp"))]
    includers = {}  # an include's text -> the files that have it
    for path in files:
        with open(path, encoding="utf-8", errors="replace") as f:
            for included in QUOTED_INCLUDE.findall(f.read()):
                includers.setdefault(included, []).append(path)
    todo, seen = [c for c in changed if c.endswith(".h")], set(changed)
    while todo:
        header = todo.pop()
        for included, paths in includers.items():
            if header.endswith("/" + included):
                for path in paths:
                    if path not in seen:
                        seen.add(path)
                        todo.append(path)
    return seen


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
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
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
        wanted = changed_files(root, ref)
        if wanted is None and args.changed:
            # The whole tree is twenty minutes of a processor: too long to start unasked.
            print(f"{ref} is not known here: nothing is checked (name the files, or none to check all)")
            todo = []
        elif wanted is None:
            print(f"{ref}, the commit last checked whole, is not here (a shallow clone?): every file is checked")
        else:
            todo = [c for c in todo if c[0] in wanted]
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
