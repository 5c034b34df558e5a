#!/usr/bin/env python3
"""The layer check: every `#include "folder/..."` under a source tree must point in a direction
that the layer table allows.

The table is the one in docs/ARCHITECTURE.md, between the lines `<!-- layer table begin -->`
and `<!-- layer table end -->`: one row per folder (or file), then the folders and files it may
include. A file takes the row of the longest folder or file path that contains it.

Usage: check_layers.py TABLE_FILE SOURCE_ROOT
Exits 0 when every include is allowed; else prints each offending include as FILE:LINE and
exits 1. An include of a path outside the tree's top folders (a system or library header) is
not checked.
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".inl"}


def read_table(path):
    text = pathlib.Path(path).read_text(encoding="utf-8")
    begin = text.find("<!-- layer table begin -->")
    end = text.find("<!-- layer table end -->")
    if begin < 0 or end < begin:
        raise SystemExit(f"{path}: no layer table (the begin and end markers are missing)")
    rows = {}
    for line in text[begin:end].splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 2 or not cells[0].startswith("`"):
            continue  # the heading, its rule line and the markers
        source = cells[0].strip("`")
        targets = [t.strip().strip("`") for t in cells[1].split(",") if t.strip()]
        if source in rows:
            raise SystemExit(f"{path}: the layer table has two rows for {source}")
        rows[source] = targets
    if not rows:
        raise SystemExit(f"{path}: the layer table has no rows")
    return rows


def covers(prefix, path):
    return path == prefix or path.startswith(prefix + "/")


def row_for(rows, path):
    best = None
    for source in rows:
        if covers(source, path) and (best is None or len(source) > len(best)):
            best = source
    return best


def check(rows, root):
    root = pathlib.Path(root)
    top = {p.name for p in root.iterdir() if p.is_dir()}
    faults = []
    for file in sorted(root.rglob("*")):
        if file.suffix not in SOURCE_SUFFIXES or not file.is_file():
            continue
        rel = file.relative_to(root).as_posix()
        source = row_for(rows, rel)
        lines = file.read_text(encoding="utf-8", errors="replace").splitlines()
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if not m or "/" not in m.group(1) or m.group(1).split("/")[0] not in top:
                continue
            target = m.group(1)
            if source is None:
                faults.append(f"{root / rel}:{number}: {rel} has no row in the layer table")
                break
            if not any(covers(allowed, target) for allowed in rows[source]):
                faults.append(f"{root / rel}:{number}: {source} may not include {target}")
    return faults


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    rows = read_table(argv[1])
    faults = check(rows, argv[2])
    for fault in faults:
        print(fault)
    if faults:
        print(f"layer check failed: {len(faults)} include(s) against the layer table in {argv[1]}")
        return 1
    print(f"layer check passed: {argv[2]} follows the layer table in {argv[1]}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
