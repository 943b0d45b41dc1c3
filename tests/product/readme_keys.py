#!/usr/bin/env python3
"""README.md's key table says what packaging/texts.txt says: the same keys, in the same order,
with the same words. texts.txt is the one source of the keys that --help, the manual page,
README.txt and the AppStream metadata are made from; README.md is written by hand, so this
test keeps it in step.

Usage: readme_keys.py README.md packaging/texts.txt
"""
import sys


def texts_keys(path):
    rows, inside = [], False
    with open(path, encoding="utf-8") as texts:
        for line in texts.read().splitlines():
            if line.startswith("@"):
                inside = line == "@keys"
            elif inside and line.strip() and not line.startswith("#"):
                key, text = line.split(" | ", 1)
                rows.append((key.strip(), text.strip()))
    return rows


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
                    rows.append(tuple(cells))
    return rows


def main():
    readme, texts = readme_keys(sys.argv[1]), texts_keys(sys.argv[2])
    if not texts:
        print(f"FAILED: no keys in {sys.argv[2]}")
        return 1
    if readme == texts:
        print(f"ok: README.md's key table is the {len(texts)} keys of texts.txt")
        return 0
    print("FAILED: README.md's key table differs from texts.txt:")
    for i in range(max(len(readme), len(texts))):
        ours = readme[i] if i < len(readme) else None
        theirs = texts[i] if i < len(texts) else None
        if ours != theirs:
            print(f"  row {i + 1}: README.md {ours}, texts.txt {theirs}")
    return 1


if __name__ == "__main__":
    sys.exit(main())
