"""The rows of a part of the program's --help, as the tests that hold the help against the
manual page, README.md and the program itself read them (tests/e2e/e2e.py,
tests/package/manual_page.py, tests/product/readme_keys.py).

A part starts with its heading on a line of its own ("Keys:"); each row starts two columns in
with its tag, and its text follows after two or more spaces, or on the next lines when the tag
is too wide; the text goes on over lines indented further. Prose between the parts starts at
the first column and ends a part.
"""
import re


def help_rows(text, heading):
    """The (tag, text) of each row under the heading, the text's lines joined by one space."""
    rows, inside = [], False
    for line in text.splitlines():
        if not line.startswith(" "):
            inside = line == heading
            continue
        if not inside:
            continue
        row = re.match(r"^  (\S.*?)(?: {2,}(\S.*))?$", line)
        if row:
            rows.append([row.group(1), row.group(2) or ""])
        elif rows:
            rows[-1][1] = (rows[-1][1] + " " + line.strip()).strip()
    return [tuple(row) for row in rows]


def help_tags(text, heading):
    """The tags of the rows under the heading, in order."""
    return [tag for tag, _ in help_rows(text, heading)]
