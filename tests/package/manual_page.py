#!/usr/bin/env python3
"""The manual page that help2man made from the program's --help (cmake/manual_page.cmake):
- its date is the release's, whatever day it was built;
- the help's parts are sections of their own (OPTIONS, KEYS, PICTURES, EXIT STATUS), none left
  as a subsection with a colon, and the prose of PICTURES is plain paragraphs, not indented ones;
- every key and option the help lists is a tagged paragraph of its section;
- option names and the command's name keep their minus signs (\\-);
- sizes are written one way, as the help writes them (1024x768).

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

    check("\\fB\\-\\-fullscreen\\fR" in page and ".B torus\\-viewer" in page,
          "options and the command's name keep their minus signs")
    pictures = section(page, "PICTURES")
    paragraphs = re.findall(r"^\.(IP|PP|TP)$", pictures, re.M)
    check("BG.bmp" in pictures and not pictures.startswith(".") and "IP" not in paragraphs
          and "TP" not in paragraphs,
          f"PICTURES is plain paragraphs, none indented or tagged ({paragraphs})")
    sizes = re.findall(r"\b\d+ ?(?:x|×|\\\(mu) ?\d+\b", page)
    check("1024x768" in sizes and all(re.fullmatch(r"\d+x\d+", size) for size in sizes),
          f"every size is written as the help writes it, 1024x768 ({sorted(set(sizes))})")

    print(f"manual page: {len(failures)} check(s) failed" if failures else "manual page: ok")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
