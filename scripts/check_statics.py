#!/usr/bin/env python3
"""The statics check: every mutable static of our libraries is named by a run-state reset.

It reads the symbol tables of the given static libraries (nm), keeps the objects that live in
writable memory (.data, .bss and their thread-local kinds; not .data.rel.ro, which is constant
after loading) and checks each against the names listed in the run-state resets: the lines

    // static: NAME      the reset beside the line returns it to how a run starts
    // constant: NAME    built once on first use and never changed (a lookup table)
    // kept: NAME -- REASON   lives for the whole process on purpose

in every src/**/*RunState.cpp. NAME is the demangled name with every parameter list emptied,
"const" after it and "[abi:cxx11]" left out, e.g. `BrisalIO::(anonymous namespace)::keyTable()::table`.

Usage: check_statics.py SOURCE_ROOT LIBRARY...
Exits 0 when every static is listed; else prints each unlisted one with how to list it, exits 1.
"""
import pathlib
import re
import subprocess
import sys

LISTED = re.compile(r"^\s*//\s*(static|constant|kept):\s*(.+?)(?:\s+--\s.*)?\s*$")
WRITABLE = re.compile(r"^\.(data|bss|tdata|tbss)(\.|$)")
NOT_OURS = ("guard variable for ", "vtable for ", "typeinfo for ", "typeinfo name for ", "VTT for ",
            "construction vtable for ", "DW.ref.", "std::", "__", ".", "_GLOBAL_", "nlohmann::",
            "glm::", "testing::", "tsl::", "utf8::")
ANONYMOUS = "(anonymous namespace)"


def normalise(name):
    name = name.replace("[abi:cxx11]", "").replace(ANONYMOUS, "\0")
    out, depth = [], 0
    for ch in name:
        if ch == "(":
            if depth == 0:
                out.append("(")
            depth += 1
        elif ch == ")":
            depth -= 1
            if depth == 0:
                out.append(")")
        elif depth == 0:
            out.append(ch)
    name = "".join(out).replace(") const", ")").replace("\0", ANONYMOUS)
    return name.strip()


def listed_names(root):
    names = set()
    for file in sorted(pathlib.Path(root).rglob("*RunState.cpp")):
        for line in file.read_text(encoding="utf-8").splitlines():
            m = LISTED.match(line)
            if m:
                names.add(m.group(2))
    return names


def statics_of(library):
    out = subprocess.run(["nm", "-f", "sysv", "-C", "--defined-only", library], check=True,
                         capture_output=True, text=True).stdout
    member = None
    for line in out.splitlines():
        m = re.match(r"^Symbols from .*\[(.*)\]:$", line)
        if m:
            member = m.group(1)
            continue
        cells = [c.strip() for c in line.split("|")]
        if len(cells) != 7 or cells[3] not in ("OBJECT", "TLS"):
            continue
        name, section = cells[0], cells[6]
        if not WRITABLE.match(section) or section.startswith(".data.rel.ro"):
            continue
        if name.startswith(NOT_OURS):
            continue
        yield normalise(name), member


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = argv[1]
    listed = listed_names(root)
    found, unlisted = set(), {}
    for library in argv[2:]:
        for name, member in statics_of(library):
            found.add(name)
            if name not in listed:
                unlisted.setdefault(name, f"{pathlib.Path(library).name}, {member}")
    for name, where in sorted(unlisted.items()):
        print(f"unlisted static: {name}  ({where})")
        print(f"  reset it in the run-state reset of its layer (src/<layer>/RunState.cpp) and list it "
              f"there as the line\n      // static: {name}\n  (or `// constant: {name}` for a table "
              f"built once and never changed, `// kept: {name} -- REASON` for state that lives on purpose)")
    stale = sorted(listed - found)
    if stale:
        print(f"note: {len(stale)} listed name(s) not in these libraries: " + ", ".join(stale))
    if unlisted:
        print(f"statics check failed: {len(unlisted)} mutable static(s) that no run-state reset names")
        return 1
    print(f"statics check passed: {len(found)} mutable statics, each named by a run-state reset")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
