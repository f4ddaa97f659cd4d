#!/usr/bin/env python3
"""Which folder includes which: one line per folder with the folders its sources include.

  scripts/include-graph.py            folders under platform/ (and who above uses them)
  scripts/include-graph.py --all      every folder of the tree
  scripts/include-graph.py --dot      Graphviz text instead of lines

A folder is the first two path parts (platform/render, game/mission, app). Includes are the
quoted ones that name a file of the tree; system headers are not counted.
"""
import argparse
import collections
import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCES = ("app", "game", "ads", "analytics", "platform", "tests", "bench", "fuzz")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder(path):
    parts = pathlib.PurePosixPath(path).parts
    if parts[0] in ("platform", "game", "tests"):
        return "/".join(parts[:2]) if len(parts) > 2 else parts[0]
    return parts[0]


def edges():
    found = collections.defaultdict(collections.Counter)
    for top in SOURCES:
        for src in sorted((ROOT / top).rglob("*")):
            if src.suffix not in (".h", ".cpp") or "build" in src.parts:
                continue
            rel = src.relative_to(ROOT).as_posix()
            for inc in INCLUDE.findall(src.read_text(errors="replace")):
                if not (ROOT / inc).is_file():
                    continue
                a, b = folder(rel), folder(inc)
                if a != b:
                    found[a][b] += 1
    return found


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--all", action="store_true", help="every folder, not only platform/")
    ap.add_argument("--dot", action="store_true", help="print Graphviz text")
    args = ap.parse_args()
    graph = edges()
    keep = sorted(a for a in graph if args.all or a.startswith("platform/"))
    if args.dot:
        print("digraph includes {")
        for a in keep:
            for b in sorted(graph[a]):
                print(f'  "{a}" -> "{b}" [label={graph[a][b]}];')
        print("}")
        return
    for a in keep:
        uses = " ".join(f"{b}({n})" for b, n in sorted(graph[a].items()))
        print(f"{a} -> {uses}")
    if not args.all:
        users = collections.defaultdict(set)
        for a, bs in graph.items():
            for b in bs:
                if b.startswith("platform/") and not a.startswith("platform/"):
                    users[b].add(a)
        print()
        for b in sorted(users):
            print(f"{b} <- used by {' '.join(sorted(users[b]))}")


if __name__ == "__main__":
    main()
