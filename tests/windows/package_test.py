#!/usr/bin/env python3
"""Tests of the two Windows packages under Wine, as a Windows user would meet them.

Usage: package_test.py --zip ZIP --setup SETUP --icon ICO --license LICENSE --version VERSION
                       --work DIR --shots DIR [--wine WINE]

- resources: the executable (and the installer) carry the program's icon, every size of it, and
  the executable a version record with the project's version;
- zip: one folder with exactly the five files; started in that folder, the program answers its
  start question, draws the torus, and Escape ends it with 27;
- installer: a silent install (/S) puts the files, the uninstaller, the Start-menu shortcut (its
  target, working folder and icon) and the uninstall registry entry (name, version, icon, size)
  in place; the program started from the shortcut's working folder draws the torus; the silent
  uninstaller removes all of it. The prefix's files and registry are compared with a snapshot
  taken before the install, once right after the uninstall (only the uninstaller's temporary copy
  may be there) and once after a restart of Windows (wineboot -r), when nothing may differ. Done
  twice: into the default folder, and into another one named with /D=.

WINEPREFIX must name a fresh, prepared prefix (scripts/test-package-windows makes one per run);
DIR is a scratch folder. Each check is printed; exit status 0 only when all passed.
"""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import smoke  # noqa: E402  (the cases that drive the executable on Xvfb)
from xsession import Failure  # noqa: E402

FILES = ["torus-viewer.exe", "BG.bmp", "Reflect.bmp", "README.txt", "LICENSE.txt"]
PRODUCT = "Torus Viewer"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\torus-viewer"
DEFAULT_DIR = "C:\\Program Files\\" + PRODUCT
OTHER_DIR = r"C:\Games\Torus viewer (test)"
SHORTCUT = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\" + PRODUCT + ".lnk"

failures = []


def check(condition, message):
    print(f"[package] {'ok' if condition else 'FAILED'}: {message}", flush=True)
    if not condition:
        failures.append(message)
    return condition


# Reading the files -------------------------------------------------------------------------------

def read(path):
    with open(path, "rb") as f:
        return f.read()


def ico_images(data):
    """The pictures of an .ico file as {side in pixels: image bytes} (a side of 0 means 256)."""
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 1:
        raise Failure("not an icon file")
    images = {}
    for i in range(count):
        width, _, _, _, _, _, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        images[width or 256] = data[offset:offset + size]
    return images


def exe_icon(path, scratch):
    """The first icon group of an executable, put together again as an .ico (wrestool)."""
    out = os.path.join(scratch, "extracted.ico")
    subprocess.run(["wrestool", "-x", "--type=14", "-o", out, path], check=True)
    return ico_images(read(out))


def utf16_string(data, pos):
    """A NUL-terminated UTF-16 string at pos."""
    end = pos
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[pos:end].decode("utf-16-le")


def version_node(data, pos):
    """One node of a version record: (key, value, children), and where the next one starts.
    Each is a length, a value length, a type (1: text), a UTF-16 key, the value and the
    children, each part aligned to 4 bytes."""
    def align(p):
        return (p + 3) & ~3
    length, value_length, kind = struct.unpack_from("<HHH", data, pos)
    end = pos + length
    key = utf16_string(data, pos + 6)
    p = align(pos + 6 + 2 * len(key) + 2)
    if kind == 1:
        value = data[p:p + 2 * value_length].decode("utf-16-le").rstrip("\0")
        p += 2 * value_length
    else:
        value = data[p:p + value_length]
        p += value_length
    children = []
    p = align(p)
    while p < end:
        child, p = version_node(data, p)
        children.append(child)
    return (key, value, children), align(end)


def version_record(path):
    """The executable's version record: (file version as four numbers, {string name: value})."""
    data = subprocess.run(["wrestool", "-x", "--type=16", "--raw", path], check=True,
                          capture_output=True).stdout
    if not data:
        raise Failure("no version record")
    (key, fixed, children), _ = version_node(data, 0)
    signature, _, ms, ls = struct.unpack_from("<IIII", fixed, 0)
    if key != "VS_VERSION_INFO" or signature != 0xFEEF04BD:
        raise Failure("the version record is malformed")
    strings = {}
    for name, _, tables in children:
        if name == "StringFileInfo":
            for _, _, entries in tables:
                strings.update((k, v) for k, v, _ in entries)
    return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF), strings


def read_shortcut(path):
    """A Windows shortcut (.lnk): its target, working folder and icon location. The header
    holds flags saying which parts follow: an item list, the link information (with the
    target's local path), then counted UTF-16 strings in a fixed order."""
    data = read(path)
    if struct.unpack_from("<I", data, 0)[0] != 0x4C:
        raise Failure("not a shortcut file")
    flags = struct.unpack_from("<I", data, 20)[0]
    icon_index = struct.unpack_from("<i", data, 56)[0]
    pos = 0x4C
    if flags & 0x01:  # an item list of the target
        pos += 2 + struct.unpack_from("<H", data, pos)[0]
    target = None
    if flags & 0x02:  # link information: the target's local path, in UTF-16 when given so
        size, header_size, info_flags, _, base_offset = struct.unpack_from("<IIIII", data, pos)
        if info_flags & 0x01:
            if header_size >= 0x24:
                target = utf16_string(data, pos + struct.unpack_from("<I", data, pos + 28)[0])
            else:
                end = data.index(b"\0", pos + base_offset)
                target = data[pos + base_offset:end].decode("latin-1")
        pos += size
    strings = {}
    for bit, name in ((0x04, "name"), (0x08, "relative"), (0x10, "working"), (0x20, "arguments"),
                      (0x40, "icon")):
        if flags & bit:
            count = struct.unpack_from("<H", data, pos)[0]
            width = 2 if flags & 0x80 else 1
            raw = data[pos + 2:pos + 2 + width * count]
            # Some writers count the terminating NUL too.
            strings[name] = raw.decode("utf-16-le" if width == 2 else "latin-1").rstrip("\0")
            pos += 2 + width * count
    return {"target": target, "working": strings.get("working"), "icon": strings.get("icon"),
            "icon_index": icon_index}


# Wine --------------------------------------------------------------------------------------------

class Wine:
    """Windows programs in the prefix, each waited for with its wineserver (a silent NSIS
    installer returns before its work is done; the uninstaller goes on in a copy of itself)."""

    def __init__(self, wine, scratch):
        self.wine = wine
        self.scratch = scratch
        self.prefix = os.environ["WINEPREFIX"]
        # No display: installing and querying open no window.
        self.env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}

    def run(self, *args, check=True):
        result = subprocess.run([self.wine, *args], env=self.env, capture_output=True, text=True)
        subprocess.run(["wineserver", "-w"], env=self.env, check=False)
        if check and result.returncode != 0:
            raise Failure(f"wine {' '.join(args)} ended with {result.returncode}: "
                          f"{result.stderr.strip()}")
        return result

    def unix_path(self, windows_path):
        """Where a C: path of the prefix is on this machine."""
        m = re.match(r"(?i)c:\\(.*)$", windows_path)
        if not m:
            raise Failure(f"not a path on drive C: {windows_path}")
        return os.path.join(self.prefix, "drive_c", *[p for p in m.group(1).split("\\") if p])

    def reg_query(self, key):
        """The values of a registry key as {name: (type, data)}, or None when there is no key."""
        result = self.run("reg", "query", key, check=False)
        if result.returncode != 0:
            return None
        values = {}
        for line in result.stdout.splitlines():
            m = re.match(r"^ {4}(.+?) {4}(REG_\w+) {4}(.*)$", line)
            if m:
                values[m.group(1)] = (m.group(2), m.group(3).strip())
        return values

    def snapshot(self):
        """The prefix's files under drive_c and its exported registry (machine software, user)."""
        drive = os.path.join(self.prefix, "drive_c")
        files = set()
        for root, dirs, names in os.walk(drive):
            for name in dirs + names:
                files.add(os.path.relpath(os.path.join(root, name), drive))
        registry = []
        for key in (r"HKEY_LOCAL_MACHINE\Software", "HKEY_CURRENT_USER"):
            out = os.path.join(self.scratch, "export.reg")
            self.run("regedit", "/E", "Z:" + out.replace("/", "\\"), key)
            registry.append(read(out).decode("utf-16"))
            os.remove(out)
        return files, registry


def compare(wine, before, allowed, when):
    """Checks that the prefix is as it was before the install, but for files matching allowed."""
    files, registry = wine.snapshot()
    added = sorted(f for f in files - before[0] if not (allowed and re.search(allowed, f)))
    removed = sorted(before[0] - files)
    check(not added and not removed,
          f"{when}: no file of the package is left and none is missing "
          f"(left: {added[:6] or 'none'}; missing: {removed[:6] or 'none'})")
    check(registry == before[1], f"{when}: the registry is as before the install")


def start_viewer(args, exe, folder, label):
    """The smoke test's 'started' case: the executable run in folder, on an Xvfb of its own."""
    run = smoke.Run(argparse.Namespace(exe=exe, data=folder, shots=args.shots, wine=args.wine),
                    label)
    try:
        smoke.case_started(run)
    except (Failure, subprocess.CalledProcessError, OSError) as error:
        run.failures.append(str(error))
        print(f"[{label}] FAILED: {error}", flush=True)
    finally:
        run.close()
    for message in run.failures:
        failures.append(f"{label}: {message}")
    return not run.failures


# The tests ---------------------------------------------------------------------------------------

def test_resources(args, exe):
    icon = ico_images(read(args.icon))
    check(sorted(icon) == [16, 32, 48, 256],
          f"the program's icon has 16, 32, 48 and 256 pixels (has {sorted(icon)})")
    for label, path in (("torus-viewer.exe", exe), ("the installer", args.setup)):
        listing = subprocess.run(["wrestool", "-l", path], capture_output=True, text=True,
                                 check=True).stdout
        check("type=group_icon" in listing and "type=version" in listing,
              f"{label} has an icon group and a version record (wrestool -l)")
        carried = exe_icon(path, args.work)
        check(carried == icon, f"{label} carries the program's icon, every size "
                               f"(sizes {sorted(carried)}, same pictures: {carried == icon})")

    numbers, strings = version_record(exe)
    wanted = tuple(int(n) for n in args.version.split(".")) + (0,)
    check(numbers == wanted[:4], f"file version {numbers} is the project's {args.version}")
    for name, value in (("FileVersion", args.version), ("ProductVersion", args.version),
                        ("ProductName", PRODUCT), ("OriginalFilename", "torus-viewer.exe")):
        check(strings.get(name) == value, f"version record: {name} is {strings.get(name)!r}")
    check("MIT License" in strings.get("LegalCopyright", ""),
          f"version record: LegalCopyright names the license ({strings.get('LegalCopyright')!r})")


def test_zip(args, wine):
    """Unpacks the zip; returns the unpacked folder."""
    folder = f"torus-viewer-{args.version}-win64"
    with zipfile.ZipFile(args.zip) as archive:
        names = sorted(n for n in archive.namelist() if not n.endswith("/"))
        check(names == sorted(f"{folder}/{n}" for n in FILES),
              f"the zip holds one folder {folder}/ with {', '.join(FILES)} (holds {names})")
        archive.extractall(os.path.join(args.work, "unzipped"))
    unpacked = os.path.join(args.work, "unzipped", folder)
    check(read(os.path.join(unpacked, "LICENSE.txt")) == read(args.license).replace(b"\n", b"\r\n"),
          "LICENSE.txt is the project's license, with Windows line ends")
    readme = read(os.path.join(unpacked, "README.txt")).decode("ascii")
    check(f"{PRODUCT} {args.version}" in readme and "Exit codes" in readme and "\r\n" in readme,
          "README.txt names the version and the exit codes, with Windows line ends")
    check(start_viewer(args, os.path.join(unpacked, "torus-viewer.exe"), unpacked, "zip"),
          "the unpacked program, started in its folder, draws the torus; Escape gives 27")
    return unpacked


def test_installer(args, wine, unpacked, folder, label):
    """Installs (into folder, or the default one when folder is None), runs, uninstalls."""
    where = folder or DEFAULT_DIR
    before = wine.snapshot()
    if folder:
        # /D= must come last and unquoted, spaces and all; wine would quote an argument with
        # spaces, so the command line goes through cmd, which runs it as written.
        setup = os.path.join(args.work, "setup.exe")
        shutil.copyfile(args.setup, setup)
        windows_setup = "Z:" + setup.replace("/", "\\")
        wine.run("cmd", "/c", f"{windows_setup} /S /D={folder}")
    else:
        wine.run(args.setup, "/S")

    installed = wine.unix_path(where)
    present = sorted(os.listdir(installed)) if os.path.isdir(installed) else []
    check(present == sorted(FILES + ["Uninstall.exe"]),
          f"{label}: {where} holds the program, its pictures, README, license and uninstaller "
          f"(holds {present})")
    same = bool(present) and all(read(os.path.join(installed, n)) == read(os.path.join(unpacked, n))
                                 for n in FILES if n in present)
    check(same, f"{label}: the installed files are the zip's")

    shortcut_path = wine.unix_path(SHORTCUT)
    if check(os.path.isfile(shortcut_path), f"{label}: the Start-menu shortcut {SHORTCUT}"):
        link = read_shortcut(shortcut_path)
        exe = where + "\\torus-viewer.exe"
        check(link["target"] == exe, f"{label}: the shortcut starts {link['target']}")
        check(link["working"] == where, f"{label}: its working folder is {link['working']}")
        check(link["icon"] == exe and link["icon_index"] == 0,
              f"{label}: its icon is the program's ({link['icon']}, {link['icon_index']})")

    entry = wine.reg_query(UNINSTALL_KEY)
    if check(entry is not None, f"{label}: the uninstall entry {UNINSTALL_KEY} exists"):
        def value(name):
            return entry.get(name, (None, None))[1]
        check(value("DisplayName") == PRODUCT, f"{label}: DisplayName is {value('DisplayName')!r}")
        check(value("DisplayVersion") == args.version,
              f"{label}: DisplayVersion is {value('DisplayVersion')!r}")
        check(value("DisplayIcon") == where + "\\torus-viewer.exe,0",
              f"{label}: DisplayIcon is {value('DisplayIcon')!r}")
        check(value("InstallLocation") == where,
              f"{label}: InstallLocation is {value('InstallLocation')!r}")
        check(value("UninstallString") == f'"{where}\\Uninstall.exe"',
              f"{label}: UninstallString is {value('UninstallString')!r}")
        total = sum(os.path.getsize(os.path.join(installed, n)) for n in present) / 1024
        size = int(value("EstimatedSize") or "0", 16)
        check(abs(size - total) < 8,
              f"{label}: EstimatedSize is {size} KiB (the files take {total:.0f} KiB)")

    if folder is None:
        # The program as the shortcut starts it: its target, in its working folder.
        link = read_shortcut(shortcut_path) if os.path.isfile(shortcut_path) else None
        if link and link["target"] and link["working"]:
            installed_exe = wine.unix_path(link["target"])
            carried = exe_icon(installed_exe, args.work)
            check(carried == ico_images(read(args.icon)),
                  f"{label}: the installed program has its icon")
            check(start_viewer(args, installed_exe, wine.unix_path(link["working"]), "installed"),
                  f"{label}: started from the shortcut's working folder it draws the torus; "
                  f"Escape gives 27")

    wine.run(wine.unix_path(where + "\\Uninstall.exe"), "/S")
    check(not os.path.exists(installed), f"{label}: the uninstaller removed {where}")
    check(not os.path.exists(shortcut_path), f"{label}: the uninstaller removed the shortcut")
    check(wine.reg_query(UNINSTALL_KEY) is None, f"{label}: the uninstaller removed the entry")
    # NSIS runs the uninstaller from a copy in the user's temporary folder; Windows deletes it at
    # the next restart.
    compare(wine, before, r"(^|/)Temp/~nsu[^/]*\.tmp(/Un\.exe)?$", f"{label}, after uninstall")
    wine.run("wineboot", "-r")
    compare(wine, before, None, f"{label}, after a restart")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("--zip", "--setup", "--icon", "--license", "--version", "--work", "--shots"):
        parser.add_argument(name, required=True)
    parser.add_argument("--wine", default=shutil.which("wine") or "wine64")
    args = parser.parse_args()
    if not os.environ.get("WINEPREFIX"):
        sys.exit("package_test.py: set WINEPREFIX to a fresh, prepared Wine prefix")
    args.zip, args.setup = os.path.abspath(args.zip), os.path.abspath(args.setup)
    wine = Wine(args.wine, args.work)

    try:
        unpacked = test_zip(args, wine)
    except (Failure, subprocess.CalledProcessError, OSError, KeyError) as error:
        check(False, f"the zip: {error}")
        return 1
    exe = os.path.join(unpacked, "torus-viewer.exe")
    steps = (("resources", lambda: test_resources(args, exe)),
             ("default install", lambda: test_installer(args, wine, unpacked, None, "default")),
             ("install with /D=", lambda: test_installer(args, wine, unpacked, OTHER_DIR, "/D=")))
    for name, step in steps:
        try:
            step()
        except (Failure, subprocess.CalledProcessError, OSError, ValueError) as error:
            check(False, f"{name}: {error}")
    print(f"package: {len(failures)} checks failed" if failures else "package: all checks passed",
          flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
