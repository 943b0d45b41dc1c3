#!/usr/bin/env python3
"""The manual page that help2man made from the program's --help (cmake/manual_page.cmake):
- its date is the release's, whatever day it was built;
- the help's parts are sections of their own (OPTIONS, KEYS, PICTURES, EXIT STATUS), none left
  as a subsection with a colon;
- every key and option the help lists is a tagged paragraph of its section;
- option names and the command's name keep their minus signs (\\-), and a hyphen inside a word
  ("re-opens", "40-byte") is a hyphen.

Usage: manual_page.py MANUAL PROGRAM DATE
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from help_rows import help_tags  # noqa: E402  (tests/help_rows.py)

failures = []


def check(condition, message):
    print(f"{'ok' if condition else 'FAILED'}: {message}")
    if not condition:
        failures.append(message)


def section(page, name):
    """The text of a section (.SH NAME or .SH "NAME") up to the next one."""
    m = re.search(r'^\.SH "?%s"?\n(.*?)(?=^\.SH |\Z)' % re.escape(name), page, re.M | re.S)
    return m.group(1) if m else ""


def main():
    manual, program, date = sys.argv[1:4]
    with open(manual, encoding="utf-8") as f:
        page = f.read()
    text = subprocess.run([program, "--help"], capture_output=True, text=True, check=True).stdout

    title = re.search(r"^\.TH .*$", page, re.M)
    check(title is not None and f'"{date}"' in title.group(0),
          f"the title line carries the release's date {date}: {title and title.group(0)}")
    headings = re.findall(r"^\.SH (.*)$", page, re.M)
    wanted = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "KEYS", "PICTURES", '"EXIT STATUS"',
              "FILES"]
    missing = [name for name in wanted if name not in headings]
    check(not missing, f"the page has the sections {wanted} (missing: {missing or 'none'})")
    left = re.findall(r'^\.SS ".*:"$', page, re.M)
    check(not left, f"no heading of the help is left as a subsection ({left})")

    for heading, name in (("Options:", "OPTIONS"), ("Keys:", "KEYS"),
                          ("Exit status:", "EXIT STATUS")):
        tags = help_tags(text, heading)
        body = section(page, name)
        tagged = re.findall(r"^\.TP\n(.*)$", body, re.M)
        plain = [re.sub(r"\\f[BRI]", "", t).replace("\\-", "-") for t in tagged]
        check(tags and plain == tags, f"{name}: the help's {len(tags)} rows, in order ({plain})")

    # The synopsis is written in roff by hand: it must name what the usage names.
    usage = set(re.findall(r"--[a-z]*", " ".join(text.splitlines()[:2])))
    synopsis = set(re.findall(r"--[a-z]*", section(page, "SYNOPSIS").replace("\\-", "-")))
    check(usage == synopsis, f"the synopsis names the options of the help's usage "
          f"({sorted(usage)}; synopsis {sorted(synopsis)})")

    minus_in_words = [m for m in re.findall(r"\S*[A-Za-z0-9]\\-[A-Za-z]\S*", page)
                      if "torus\\-viewer" not in m]
    check(not minus_in_words, f"no minus sign inside a word ({minus_in_words[:5]})")
    check("re-opens" in page and "40-byte" in page, "hyphens inside words are hyphens")
    check("\\fB\\-\\-fullscreen\\fR" in page and ".B torus\\-viewer" in page,
          "options and the command's name keep their minus signs")
    check("\\(mu" in page and "×" not in page, "the multiplication sign is roff's \\(mu")

    print(f"manual page: {len(failures)} check(s) failed" if failures else "manual page: ok")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
