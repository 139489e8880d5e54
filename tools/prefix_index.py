#!/usr/bin/env python3
"""Writes docs/prefixes.md: every function prefix (a name's letters up to its first underscore,
`dn_` of dn_dance_windows_update) and the headers under source/ that declare functions with it.

  tools/prefix_index.py            prints the index
  tools/prefix_index.py --write    writes docs/prefixes.md
  tools/prefix_index.py --check    fails, saying how to remake it, when docs/prefixes.md differs

--root DIR reads DIR/source/ instead of the project's; --check FILE compares with FILE.
Only functions of the global namespace count: members of classes and structs, and functions of
named namespaces, carry no prefix of their own."""
import argparse
import difflib
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PROJECT = os.path.dirname(HERE)
INDEX = os.path.join("docs", "prefixes.md")

# Comments, string and character literals, and preprocessor lines (with their continuations).
NOISE = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|^[ \t]*#(?:[^\n]*\\\n)*[^\n]*',
                   re.S | re.M)
CALL = re.compile(r"\b([A-Za-z_]\w*)\s*\(")
# Words followed by a parenthesis that are not the declared name.
NOT_NAMES = {"__attribute__", "alignas", "decltype", "noexcept", "requires", "sizeof", "alignof", "operator"}
NOT_DECLARATIONS = re.compile(r"^(?:using|typedef|static_assert|friend|class|struct|union|enum|namespace|return)\b")
TEMPLATE_HEAD = re.compile(r"^template\s*<")
PREFIXED = re.compile(r"^([a-z][a-z0-9]*_)\w")


def blank(match):
    """A literal becomes an empty one; a comment or a preprocessor line a space."""
    return '""' if match.group(0)[0] in "\"'" else " "


def strip_template_head(statement):
    """The statement without a leading template<...> head (angle brackets may nest)."""
    while TEMPLATE_HEAD.match(statement):
        depth = 0
        for i, c in enumerate(statement):
            if c == "<":
                depth += 1
            elif c == ">":
                depth -= 1
                if depth == 0:
                    statement = statement[i + 1:].lstrip()
                    break
        else:
            return ""
    return statement


def declared_function(statement):
    """The name of the function the statement declares or defines, or None."""
    statement = strip_template_head(" ".join(statement.split()))
    if not statement or NOT_DECLARATIONS.match(statement):
        return None
    for match in CALL.finditer(statement):
        name = match.group(1)
        if name in NOT_NAMES:
            continue
        rest = statement[match.end():].lstrip()
        before = statement[:match.start()]
        # void (*hook)(...) is a pointer to a function; `= x(` an initial value; a name alone a call.
        if rest.startswith(("*", "&")) or "=" in before or not before.strip():
            return None
        return name
    return None


def functions_of(text):
    """The names of the functions a header declares in the global namespace."""
    text = NOISE.sub(blank, text)
    names = []
    scopes = []  # per open brace: whether what it holds is still the global namespace
    start = 0
    for brace in re.finditer(r"[{};]", text):
        statement = text[start:brace.start()]
        start = brace.end()
        mark = brace.group(0)
        if mark == "}":
            if scopes:
                scopes.pop()
            continue
        if all(scopes):
            name = declared_function(statement)
            if name:
                names.append(name)
        if mark == "{":
            # extern "C" { and namespace { keep the global namespace; every other brace leaves it.
            scopes.append(bool(re.fullmatch(r'\s*(?:extern\s*""|namespace)\s*', statement)))
    return names


def index(root):
    """{prefix: sorted header paths relative to root/source}."""
    source = os.path.join(root, "source")
    prefixes = {}
    for folder, dirs, files in os.walk(source):
        dirs.sort()
        for file in sorted(files):
            if not file.endswith(".h"):
                continue
            path = os.path.join(folder, file)
            with open(path, encoding="utf-8", errors="replace") as f:
                names = functions_of(f.read())
            header = os.path.relpath(path, source).replace(os.sep, "/")
            for name in names:
                match = PREFIXED.match(name)
                if match:
                    prefixes.setdefault(match.group(1), set()).add(header)
    return {prefix: sorted(headers) for prefix, headers in prefixes.items()}


def render(prefixes):
    lines = [
        "# Function prefixes and their headers",
        "",
        "Made by `tools/prefix_index.py --write` from the headers under `source/`; do not edit it by",
        "hand. The `prefix_index` test fails when it no longer matches the headers. A prefix is a",
        "function name's letters up to its first underscore; each row lists, relative to `source/`,",
        "every header that declares a function with it (class members and functions of named",
        "namespaces carry none). See [ARCHITECTURE.md](ARCHITECTURE.md) for how names are formed.",
        "",
        "| Prefix | Headers |",
        "|---|---|",
    ]
    for prefix in sorted(prefixes):
        lines.append(f"| `{prefix}` | {', '.join(prefixes[prefix])} |")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=PROJECT, help="the folder holding source/ (default: the project)")
    action = parser.add_mutually_exclusive_group()
    action.add_argument("--write", action="store_true", help="write docs/prefixes.md under the root")
    action.add_argument("--check", nargs="?", const="", metavar="FILE",
                        help="compare with FILE (default: docs/prefixes.md under the root)")
    args = parser.parse_args()
    made = render(index(args.root))
    if args.write:
        os.makedirs(os.path.join(args.root, os.path.dirname(INDEX)), exist_ok=True)
        with open(os.path.join(args.root, INDEX), "w", encoding="utf-8") as f:
            f.write(made)
    elif args.check is not None:
        committed_path = args.check or os.path.join(args.root, INDEX)
        try:
            with open(committed_path, encoding="utf-8") as f:
                committed = f.read()
        except OSError as error:
            committed = ""
            print(f"{committed_path}: {error.strerror}", file=sys.stderr)
        if committed != made:
            diff = list(difflib.unified_diff(committed.splitlines(), made.splitlines(), "committed", "made now",
                                             lineterm="", n=0))
            print(f"{committed_path} is out of date with the headers under {os.path.join(args.root, 'source')}.",
                  file=sys.stderr)
            remake = "tools/prefix_index.py --write"
            if os.path.realpath(args.root) != PROJECT:
                remake += f" --root {args.root}"
            print(f"Remake it with: {remake}   (then commit it)", file=sys.stderr)
            print("\n".join(diff[:40] + (["..."] if len(diff) > 40 else [])), file=sys.stderr)
            return 1
    else:
        sys.stdout.write(made)
    return 0


if __name__ == "__main__":
    sys.exit(main())
