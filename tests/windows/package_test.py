#!/usr/bin/env python3
"""Tests of the two Windows packages under Wine, as a Windows user would meet them.

Usage: package_test.py --zip ZIP --setup SETUP --icon ICO --license LICENSE --notices NOTICES
                       --version VERSION --work DIR --shots DIR [--wine WINE]

- resources: the executable (and the installer) carry the program's icon, every size of it, and
  the executable a version record with the project's version and an application manifest
  (resource type 24, id 1) with common controls 6, per-monitor DPI awareness with its
  fallbacks, Windows 7 to 11 and asInvoker;
- zip: one folder with exactly the six files (LICENSE.txt and THIRD-PARTY-NOTICES.txt as in
  the repository; README.txt with the Windows program's help, naming the notices); started in
  that folder, the program answers its start question, draws the torus, and Escape ends it
  with 27;
- installer, for all users (the default with administrator rights, as Wine gives them): two
  silent installs (/S) in a row leave one uninstall entry; the files, the uninstaller, the
  Start-menu shortcut (its target, working folder and icon) and the uninstall entry (name,
  version, publisher, icon, size) are in place; the program started from the shortcut's working
  folder draws the torus; while it runs, the installer replaces nothing and the silent
  uninstaller removes nothing and keeps the entry (both end with 2, the uninstaller when run in
  place), and the uninstaller run with its window asks to close the program; after Escape in
  the viewer and Retry it removes all of it. The
  prefix's files and registry are compared with a snapshot taken before the install, once right
  after the uninstall (only the uninstaller's temporary copy may be there) and once after a
  restart of Windows (wineboot -r), when nothing may differ;
- installer, into another folder: installed by default, then again with /D=: the first copy is
  gone, one entry names the new folder, and its uninstaller leaves nothing behind;
- installer, for the current user (/S /CurrentUser): the files under the user's local
  application data, the shortcut in the user's Start menu, the entry under HKCU and nothing
  under HKLM; the program runs from the shortcut's folder; the uninstaller leaves nothing.

WINEPREFIX must name a prepared prefix without the program installed (scripts/test-package-windows
makes one, or takes the one CI's Windows stages share);
DIR is a scratch folder. Each check is printed; exit status 0 only when all passed.
"""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import time
import xml.etree.ElementTree as ElementTree
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import smoke  # noqa: E402  (the cases that drive the executable on Xvfb)
from xsession import Failure  # noqa: E402

FILES = ["torus-viewer.exe", "BG.bmp", "Reflect.bmp", "README.txt", "LICENSE.txt",
         "THIRD-PARTY-NOTICES.txt"]
PRODUCT = "Torus Viewer"
UNINSTALL_PATH = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\torus-viewer"
MACHINE_KEY = "HKLM\\" + UNINSTALL_PATH
USER_KEY = "HKCU\\" + UNINSTALL_PATH
DEFAULT_DIR = "C:\\Program Files\\" + PRODUCT
OTHER_DIR = r"C:\Games\Torus viewer (test)"
START_MENU = "Microsoft\\Windows\\Start Menu\\Programs\\" + PRODUCT + ".lnk"
MACHINE_SHORTCUT = "C:\\ProgramData\\" + START_MENU
PUBLISHER = "The Torus Viewer authors"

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


MANIFEST_NS = {"asm1": "urn:schemas-microsoft-com:asm.v1",
               "asm3": "urn:schemas-microsoft-com:asm.v3",
               "compat": "urn:schemas-microsoft-com:compatibility.v1",
               "ws2005": "http://schemas.microsoft.com/SMI/2005/WindowsSettings",
               "ws2016": "http://schemas.microsoft.com/SMI/2016/WindowsSettings"}
SUPPORTED_OS = {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
                "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
                "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
                "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11"}


def manifest(path):
    """The application manifest of an executable (resource type 24, id 1) as an XML tree."""
    listing = subprocess.run(["wrestool", "-l", "--type=24", path], capture_output=True,
                             text=True, check=True).stdout.split("\n")
    names = [line.split()[1] for line in listing if line.startswith("--type=24")]
    if names != ["--name=1"]:
        raise Failure(f"expected one manifest, id 1; wrestool lists {names}")
    data = subprocess.run(["wrestool", "-x", "--type=24", "--name=1", "--raw", path],
                          capture_output=True, check=True).stdout
    return ElementTree.fromstring(data)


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

    def run(self, *args, check=True, wait=True):
        """Runs a program; with wait, also waits for every other program of the prefix, which
        cannot be done while the viewer runs."""
        result = subprocess.run([self.wine, *args], env=self.env, capture_output=True, text=True)
        if wait:
            subprocess.run(["wineserver", "-w"], env=self.env, check=False)
        if check and result.returncode != 0:
            raise Failure(f"wine {' '.join(args)} ended with {result.returncode}: "
                          f"{result.stderr.strip()}")
        return result

    def run_as_written(self, command_line, wait=True):
        """Runs a Windows command line exactly as written, through a batch file: wine would
        quote an argument that holds spaces, and NSIS takes /D= and _?= only unquoted, last.
        cmd waits for a program a batch file starts; the result is its exit code."""
        batch = os.path.join(self.scratch, "run.bat")
        with open(batch, "w", newline="\r\n") as f:
            f.write(f"@{command_line}\n@exit /b %errorlevel%\n")
        return self.run("cmd", "/c", "Z:" + batch.replace("/", "\\"), check=False,
                        wait=wait).returncode

    def unix_path(self, windows_path):
        """Where a C: path of the prefix is on this machine."""
        m = re.match(r"(?i)c:\\(.*)$", windows_path)
        if not m:
            raise Failure(f"not a path on drive C: {windows_path}")
        return os.path.join(self.prefix, "drive_c", *[p for p in m.group(1).split("\\") if p])

    def variable(self, name):
        """A Windows environment variable, as a program of the prefix sees it."""
        return self.run("cmd", "/c", f"echo %{name}%").stdout.strip()

    def reg_query(self, key, wait=True):
        """The values of a registry key as {name: (type, data)}, or None when there is no key."""
        result = self.run("reg", "query", key, check=False, wait=wait)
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
    changed = []
    for old, new in zip(before[1], registry):
        old_lines, new_lines = set(old.splitlines()), set(new.splitlines())
        changed += [f"-{line}" for line in old.splitlines() if line not in new_lines]
        changed += [f"+{line}" for line in new.splitlines() if line not in old_lines]
    check(registry == before[1], f"{when}: the registry is as before the install "
                                 f"(lines changed: {changed[:6] or 'none'})")


def entries_named(wine):
    """How many uninstall entries, for all users and for the current one, show the product."""
    _, registry = wine.snapshot()
    return sum(r.count(f'"DisplayName"="{PRODUCT}"') for r in registry)


def uninstall_and_compare(wine, where, before, label, uninstall=True):
    """The silent uninstaller of the copy in where (unless it has run already); then nothing
    of it may be left."""
    if uninstall:
        wine.run(wine.unix_path(where + "\\Uninstall.exe"), "/S")
    check(not os.path.exists(wine.unix_path(where)), f"{label}: the uninstaller removed {where}")
    # NSIS runs the uninstaller from a copy in the user's temporary folder; Windows deletes it at
    # the next restart.
    compare(wine, before, r"(^|/)Temp/~nsu[^/]*\.tmp(/Un\.exe)?$", f"{label}, after uninstall")
    wine.run("wineboot", "-r")
    compare(wine, before, None, f"{label}, after a restart")


def poll_until(predicate, timeout):
    """Whether predicate() comes true within timeout seconds (the viewer need not run)."""
    deadline = time.monotonic() + timeout
    while not predicate():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.5)
    return True


def start_viewer(args, exe, folder, label, while_running=None):
    """The smoke test's 'started' case: the executable run in folder, on an Xvfb of its own.
    while_running, when given, is called with the session and the viewer's window while the
    torus is on the screen, and ends the program itself."""
    run = smoke.Run(argparse.Namespace(exe=exe, data=folder, shots=args.shots, wine=args.wine),
                    label)
    try:
        if while_running is None:
            smoke.case_started(run)
        else:
            smoke.started(run, "n")
            win, _ = smoke.wait_for_torus(run, "started", "in a window")
            while_running(run, win)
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

    test_manifest(args, exe)


def test_manifest(args, exe):
    """What the executable tells Windows about itself (wrestool -x --type=24)."""
    root = manifest(exe)
    ns = MANIFEST_NS
    identity = root.find("asm1:assemblyIdentity", ns)
    check(identity is not None and identity.get("version") == args.version + ".0",
          f"manifest: the assembly's version is the project's "
          f"({identity.get('version') if identity is not None else None})")
    controls = [d.get("name") + " " + d.get("version") for d in
                root.findall("asm1:dependency/asm1:dependentAssembly/asm1:assemblyIdentity", ns)]
    check(controls == ["Microsoft.Windows.Common-Controls 6.0.0.0"],
          f"manifest: common controls 6, for themed message boxes ({controls})")
    levels = [e.get("level") for e in root.iter("{%s}requestedExecutionLevel" % ns["asm3"])]
    check(levels == ["asInvoker"], f"manifest: runs as its invoker, never elevated ({levels})")
    systems = [e.get("Id") for e in
               root.findall("compat:compatibility/compat:application/compat:supportedOS", ns)]
    check(sorted(systems) == sorted(SUPPORTED_OS),
          f"manifest: supports {', '.join(SUPPORTED_OS.get(i, i) for i in systems)} "
          f"(Windows 7 to 11 wanted; on 8 and later, fullscreen runs at the display's depth)")
    settings = root.find("asm3:application/asm3:windowsSettings", ns)
    aware = settings.findtext("ws2005:dpiAware", None, ns) if settings is not None else None
    awareness = settings.findtext("ws2016:dpiAwareness", None, ns) if settings is not None else None
    check(aware == "true/pm", f"manifest: dpiAware is true/pm (per-monitor on Windows 8.1, "
                              f"system-aware before) ({aware!r})")
    check(awareness is not None and [v.strip() for v in awareness.split(",")] ==
          ["PerMonitorV2", "PerMonitor"],
          f"manifest: dpiAwareness is per-monitor v2, then per-monitor ({awareness!r})")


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
    check(read(os.path.join(unpacked, "THIRD-PARTY-NOTICES.txt")) ==
          read(args.notices).replace(b"\n", b"\r\n"),
          "THIRD-PARTY-NOTICES.txt holds the licences of the libraries linked into the program, "
          "with Windows line ends")
    readme = read(os.path.join(unpacked, "README.txt")).decode("ascii")
    words = " ".join(readme.split())
    check(f"{PRODUCT} {args.version}" in readme and "\r\n" in readme,
          "README.txt is plain ASCII, names the version, with Windows line ends")
    check(all(part in readme for part in ("\r\nOptions:\r\n", "\r\nKeys:\r\n",
                                          "\r\nExit status:\r\n")),
          "README.txt holds the help: its options, keys and exit codes")
    check("torus-viewer.exe in its own folder" in words and "Escape does nothing there" in words,
          "README.txt holds the Windows program's help (its pictures' folder, the start "
          "question's keys)")
    check("THIRD-PARTY-NOTICES.txt" in readme, "README.txt names THIRD-PARTY-NOTICES.txt")
    check(start_viewer(args, os.path.join(unpacked, "torus-viewer.exe"), unpacked, "zip"),
          "the unpacked program, started in its folder, draws the torus; Escape gives 27")
    return unpacked


def check_installed(args, wine, unpacked, where, key, shortcut, label):
    """The files, the shortcut and the uninstall entry of a copy installed into where."""
    installed = wine.unix_path(where)
    present = sorted(os.listdir(installed)) if os.path.isdir(installed) else []
    check(present == sorted(FILES + ["Uninstall.exe"]),
          f"{label}: {where} holds the program, its pictures, README, license and uninstaller "
          f"(holds {present})")
    same = bool(present) and all(read(os.path.join(installed, n)) == read(os.path.join(unpacked, n))
                                 for n in FILES if n in present)
    check(same, f"{label}: the installed files are the zip's")

    shortcut_path = wine.unix_path(shortcut)
    if check(os.path.isfile(shortcut_path), f"{label}: the Start-menu shortcut {shortcut}"):
        link = read_shortcut(shortcut_path)
        exe = where + "\\torus-viewer.exe"
        check(link["target"] == exe, f"{label}: the shortcut starts {link['target']}")
        check(link["working"] == where, f"{label}: its working folder is {link['working']}")
        check(link["icon"] == exe and link["icon_index"] == 0,
              f"{label}: its icon is the program's ({link['icon']}, {link['icon_index']})")

    entry = wine.reg_query(key)
    if check(entry is not None, f"{label}: the uninstall entry {key} exists"):
        def value(name):
            return entry.get(name, (None, None))[1]
        check(value("DisplayName") == PRODUCT, f"{label}: DisplayName is {value('DisplayName')!r}")
        check(value("DisplayVersion") == args.version,
              f"{label}: DisplayVersion is {value('DisplayVersion')!r}")
        check(value("Publisher") == PUBLISHER, f"{label}: Publisher is {value('Publisher')!r}")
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
    check(entries_named(wine) == 1,
          f"{label}: one uninstall entry shows {PRODUCT} (there are {entries_named(wine)})")


def run_from_shortcut(args, wine, shortcut, label, while_running=None):
    """The installed program as its shortcut starts it: its target, in its working folder."""
    shortcut_path = wine.unix_path(shortcut)
    link = read_shortcut(shortcut_path) if os.path.isfile(shortcut_path) else None
    if not (link and link["target"] and link["working"]):
        check(False, f"{label}: no shortcut to start the program from")
        return
    installed_exe = wine.unix_path(link["target"])
    carried = exe_icon(installed_exe, args.work)
    check(carried == ico_images(read(args.icon)), f"{label}: the installed program has its icon")
    check(start_viewer(args, installed_exe, wine.unix_path(link["working"]), label, while_running),
          f"{label}: started from the shortcut's working folder it draws the torus; "
          f"Escape gives 27")


def test_all_users(args, wine, unpacked):
    """Installed twice for all users, run, uninstalled while running, then uninstalled."""
    label = "all users"
    before = wine.snapshot()
    wine.run(args.setup, "/S")
    check(entries_named(wine) == 1, f"{label}: after the first install, one uninstall entry")
    # The same version again, over it: replaced in place, still one entry.
    wine.run(args.setup, "/S")
    check_installed(args, wine, unpacked, DEFAULT_DIR, MACHINE_KEY, MACHINE_SHORTCUT,
                    f"{label}, installed twice")
    check(wine.reg_query(USER_KEY) is None, f"{label}: no entry under HKCU")

    installed = wine.unix_path(DEFAULT_DIR)
    uninstaller = DEFAULT_DIR + "\\Uninstall.exe"
    # A copy of the installer at a path without spaces, for a command line run as written.
    setup = os.path.join(args.work, "setup.exe")
    shutil.copyfile(args.setup, setup)

    def uninstall_while_running(run, win):
        # The installer over the running copy: its program's file cannot be replaced, so it
        # changes nothing and ends with 2.
        code = wine.run_as_written(f"Z:{setup.replace('/', chr(92))} /S", wait=False)
        check(code == 2, f"{label}: installed again while the program runs, the installer ends "
                         f"with 2 (got {code})")
        # The usual way: the uninstaller copies itself away and returns at once, so the copy is
        # given time; whatever it removes, it has removed long before Escape is pressed.
        wine.run(wine.unix_path(uninstaller), "/S", wait=False)
        time.sleep(15)
        # In place (_?=), the uninstaller's exit code is the outcome: 2, nothing removed.
        code = wine.run_as_written(f'"{uninstaller}" /S _?={DEFAULT_DIR}', wait=False)
        check(code == 2, f"{label}: run in place while the program runs, the uninstaller "
                         f"ends with 2 (got {code})")
        present = sorted(os.listdir(installed)) if os.path.isdir(installed) else []
        check(present == sorted(FILES + ["Uninstall.exe"]) and
              all(read(os.path.join(installed, n)) == read(os.path.join(unpacked, n))
                  for n in FILES),
              f"{label}: while the program runs, the uninstallers removed no file and the "
              f"installer replaced none ({present})")
        check(wine.reg_query(MACHINE_KEY, wait=False) is not None and
              os.path.isfile(wine.unix_path(MACHINE_SHORTCUT)),
              f"{label}: while the program runs, the entry and the shortcut stay")

        # As a person runs it: the uninstaller asks to close the program, and goes on after
        # Retry. Its window's title ends in a space; its question box has the same title
        # without it.
        caption = f"{PRODUCT} {args.version} Uninstall"
        subprocess.Popen([args.wine, wine.unix_path(uninstaller)], env=run.env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        page = run.window(caption + " ")
        time.sleep(1.0)  # mapped before it takes keys
        run.shot(page, "uninstaller")
        run.pointer_over(page)
        run.x("xdotool", "key", "Return")  # its first page's default button: Uninstall
        box = run.window(caption)
        run.shot(box, "close-it")
        present = sorted(os.listdir(installed)) if os.path.isdir(installed) else []
        check(present == sorted(FILES + ["Uninstall.exe"]) and
              wine.reg_query(MACHINE_KEY, wait=False) is not None,
              f"{label}: the uninstaller asks to close the program, having removed nothing "
              f"({present})")
        # The uninstaller's box is the active window now, and the viewer takes no keys. A click
        # in a corner of the viewer's window that the uninstaller's windows leave free makes it
        # the active one again.
        _, _, _, _, left, top = win
        run.x("xdotool", "mousemove", "--sync", str(left + 20), str(top + 20))
        run.x("xdotool", "click", "1")
        time.sleep(1.0)
        run.x("xdotool", "keydown", "Escape")
        time.sleep(0.2)
        run.x("xdotool", "keyup", "Escape")
        code = run.exit_code()
        run.check(code == 27, f"Escape ends the program with exit code 27 (got {code})")
        run.answer(caption, "Return")  # Retry, the default button
        check(poll_until(lambda: not os.path.exists(installed), 120),
              f"{label}: after the program ended and Retry, the uninstaller removed the files")
        # Done: its last page's default button is Close.
        run.pointer_over(page)
        run.x("xdotool", "key", "Return")
        check(poll_until(lambda: all(w[1] != caption + " " for w in run.windows()), 60),
              f"{label}: Close ends the uninstaller")

    run_from_shortcut(args, wine, MACHINE_SHORTCUT, f"{label}, running", uninstall_while_running)
    check(wine.reg_query(MACHINE_KEY) is None and not os.path.exists(installed),
          f"{label}: after the program ended and Retry, the uninstaller removed the copy and "
          f"its entry")
    uninstall_and_compare(wine, DEFAULT_DIR, before, label, uninstall=False)


def test_other_folder(args, wine, unpacked):
    """Installed into the default folder, then with /D= into another: one copy, one entry."""
    label = "/D="
    before = wine.snapshot()
    wine.run(args.setup, "/S")
    # /D= must come last and unquoted, spaces and all.
    setup = os.path.join(args.work, "setup.exe")
    shutil.copyfile(args.setup, setup)
    code = wine.run_as_written(f"Z:{setup.replace('/', chr(92))} /S /D={OTHER_DIR}")
    check(code == 0, f"{label}: the second install ends with 0 (got {code})")
    check(not os.path.exists(wine.unix_path(DEFAULT_DIR)),
          f"{label}: the first copy, in {DEFAULT_DIR}, is gone")
    check_installed(args, wine, unpacked, OTHER_DIR, MACHINE_KEY, MACHINE_SHORTCUT, label)
    uninstall_and_compare(wine, OTHER_DIR, before, label)


def test_current_user(args, wine, unpacked):
    """/S /CurrentUser: everything in the user's own folders and registry."""
    label = "current user"
    local = wine.variable("LOCALAPPDATA")
    roaming = wine.variable("APPDATA")
    where = local + "\\Programs\\" + PRODUCT
    shortcut = roaming + "\\" + START_MENU
    before = wine.snapshot()
    wine.run(args.setup, "/S", "/CurrentUser")
    check_installed(args, wine, unpacked, where, USER_KEY, shortcut, label)
    check(wine.reg_query(MACHINE_KEY) is None, f"{label}: no entry under HKLM")
    check(not os.path.exists(wine.unix_path(DEFAULT_DIR)) and
          not os.path.exists(wine.unix_path(MACHINE_SHORTCUT)),
          f"{label}: nothing in Program Files or the Start menu of all users")
    run_from_shortcut(args, wine, shortcut, label)
    uninstall_and_compare(wine, where, before, label)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("--zip", "--setup", "--icon", "--license", "--notices", "--version", "--work",
                 "--shots"):
        parser.add_argument(name, required=True)
    parser.add_argument("--wine", default=shutil.which("wine") or "wine64")
    args = parser.parse_args()
    if not os.environ.get("WINEPREFIX"):
        sys.exit("package_test.py: set WINEPREFIX to a prepared Wine prefix")
    args.zip, args.setup = os.path.abspath(args.zip), os.path.abspath(args.setup)
    wine = Wine(args.wine, args.work)

    try:
        unpacked = test_zip(args, wine)
    except (Failure, subprocess.CalledProcessError, OSError, KeyError) as error:
        check(False, f"the zip: {error}")
        return 1
    exe = os.path.join(unpacked, "torus-viewer.exe")
    steps = (("resources", lambda: test_resources(args, exe)),
             ("install for all users", lambda: test_all_users(args, wine, unpacked)),
             ("install into another folder", lambda: test_other_folder(args, wine, unpacked)),
             ("install for the current user", lambda: test_current_user(args, wine, unpacked)))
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
