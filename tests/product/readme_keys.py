#!/usr/bin/env python3
"""README.md's key table says what the program's --help says: the same keys, in the same order,
with the same words. The help prints the program's own key table (src/controls/key_help.cpp),
which a unit test holds against the keys the program really handles; README.md is written by
hand, so this test keeps it in step. A size is written "640 × 480" in README.md and "640x480"
in the help (plain ASCII).

Usage: readme_keys.py README.md PROGRAM
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from help_rows import help_rows  # noqa: E402  (tests/help_rows.py)


def help_keys(program):
    """The rows of the help's "Keys:" part, as (keys, text)."""
    text = subprocess.run([program, "--help"], capture_output=True, text=True, check=True).stdout
    return help_rows(text, "Keys:")


def readme_keys(path):
    """The rows of the table under the heading "## Keys"."""
    rows, inside = [], False
    with open(path, encoding="utf-8") as readme:
        for line in readme.read().splitlines():
            if line.startswith("## "):
                inside = line == "## Keys"
            elif inside and line.startswith("|"):
                cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
                if cells[0] not in ("Key", "---"):
                    rows.append(tuple(re.sub(r"(\d) × (\d)", r"\1x\2", cell) for cell in cells))
    return rows


def main():
    readme, program = readme_keys(sys.argv[1]), help_keys(sys.argv[2])
    if not program:
        print(f"FAILED: no keys in the help of {sys.argv[2]}")
        return 1
    if readme == program:
        print(f"ok: README.md's key table is the {len(program)} keys of --help")
        return 0
    print("FAILED: README.md's key table differs from the program's --help:")
    for i in range(max(len(readme), len(program))):
        ours = readme[i] if i < len(readme) else None
        theirs = program[i] if i < len(program) else None
        if ours != theirs:
            print(f"  row {i + 1}: README.md {ours}, --help {theirs}")
    return 1


if __name__ == "__main__":
    sys.exit(main())
