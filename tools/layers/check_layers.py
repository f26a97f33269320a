#!/usr/bin/env python3
"""Fails when a client file includes a header of a higher layer.

The layers and the files in each are listed in layers.txt beside this
script. Every source file under client/ must be listed, so that a new file
is placed before it can go unchecked.
"""
import argparse
import os
import re
import sys

ORDER = ["support", "canvas", "model", "sound", "panels", "app"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SOURCE_EXTS = (".h", ".cpp", ".inc")


def read_table(path):
    layer_of, exceptions = {}, set()
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            words = line.split("#", 1)[0].split()
            if not words:
                continue
            if words[0] == "exception":
                if len(words) < 4:
                    sys.exit(f"{path}:{number}: an exception names a file, a header and a reason")
                exceptions.add((words[1], words[2]))
                continue
            if words[0] not in ORDER:
                sys.exit(f"{path}:{number}: unknown layer {words[0]!r}")
            for name in words[1:]:
                if name in layer_of:
                    sys.exit(f"{path}:{number}: {name} is listed twice")
                layer_of[name] = ORDER.index(words[0])
    return layer_of, exceptions


def stem(relative):
    """client/lib/random.cpp -> lib/random; images_png.inc -> images."""
    name = os.path.splitext(relative)[0]
    if name.endswith("_png"):
        name = name[: -len("_png")]
    return name


def client_files(root):
    client = os.path.join(root, "client")
    for folder, _, names in os.walk(client):
        for name in sorted(names):
            if name.endswith(SOURCE_EXTS):
                path = os.path.join(folder, name)
                yield os.path.relpath(path, client), path


def check(root, table):
    layer_of, exceptions = read_table(table)
    by_header = {}
    files = list(client_files(root))
    for relative, _ in files:
        by_header[os.path.basename(relative)] = stem(relative)
    problems = []
    for relative, path in files:
        own = stem(relative)
        if own not in layer_of:
            problems.append(f"client/{relative}: not listed in {os.path.relpath(table, root)}")
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for header in INCLUDE.findall(text):
            target = by_header.get(os.path.basename(header))
            if target is None or target not in layer_of:
                continue  # not a client file, or reported as unlisted above
            if layer_of[target] <= layer_of[own]:
                continue
            if (os.path.basename(relative), os.path.basename(header)) in exceptions:
                continue
            problems.append(
                f"client/{relative} ({ORDER[layer_of[own]]}) includes {header} ({ORDER[layer_of[target]]})")
    return problems


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(here)))
    parser.add_argument("--table", default=os.path.join(here, "layers.txt"))
    args = parser.parse_args()
    problems = check(args.root, args.table)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) against the layers")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
