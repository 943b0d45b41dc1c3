#!/usr/bin/env python3
"""The installed viewer, started as a person starts it: the menu entry's command from an empty
folder, its "In a Window" action, and the command typed in a folder of one's own pictures. Each
case runs on its own Xvfb server (the end-to-end tools of tests/e2e), answers the start question
with No (the action asks none), looks at the torus, and ends the viewer with Escape (exit code
27). The command typed in a folder that was deleted passes its options on and writes nothing of
its own.

Usage: installed_viewer.py --desktop-file PATH --shots DIR [--command PATH]
Without --command, the entry's Exec must find /usr/bin/torus-viewer (the package installed);
with it, that command stands in for the entry's (an install tree under another prefix).
Prints each check as ok or FAILED; the exit status is 0 when every check passed.
"""
import argparse
import configparser
import os
import re
import shlex
import subprocess
import shutil
import struct
import sys
import tempfile
import types

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import e2e  # noqa: E402  (tests/e2e/e2e.py: Run, the picture measures)
from xsession import Failure  # noqa: E402

RED = (230, 20, 20)
GREY = (90, 90, 90)


def write_bmp(path, colour, side=64):
    """A plain 24-bit BMP of one colour, with the 40-byte header the viewer reads."""
    row = bytes((colour[2], colour[1], colour[0])) * side  # 3 * 64 bytes: no padding needed
    pixels = row * side
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def torus_colour(picture):
    """(reddish, bluish) shares of the lit pixels in the middle of the window, where the torus is."""
    box = e2e.centre_box(picture, picture[0] // 5, picture[1] // 5)
    lit = [p for p in e2e.region(picture, *box) if max(p) > 40]
    reddish = sum(1 for p in lit if p[0] > p[2] + 30 and p[0] > p[1] + 30)
    bluish = sum(1 for p in lit if p[2] > p[0] + 30)
    return reddish / max(1, len(lit)), bluish / max(1, len(lit))


def read_desktop_entry(path):
    parser = configparser.ConfigParser(interpolation=None, strict=True)
    parser.optionxform = str
    parser.read(path, encoding="utf-8")
    return parser["Desktop Entry"]


def wm_class(run, window_id):
    """The instance and class names of WM_CLASS, as xprop reads them off the window."""
    line = run.x("xprop", "-id", window_id, "WM_CLASS").strip()
    # WM_CLASS(STRING) = "instance", "class"
    _, _, value = line.partition("=")
    return [part.strip().strip('"') for part in value.split(",")]


def read_desktop_action(path, action):
    parser = configparser.ConfigParser(interpolation=None, strict=True)
    parser.optionxform = str
    parser.read(path, encoding="utf-8")
    return parser[f"Desktop Action {action}"]


def run_case(name, command, workdir, args, expect, desktop=None, asks=True):
    """Starts command in workdir; expect is "blue" (the installed pictures) or "red" (the red
    Reflect.bmp of the folder). asks: the start question comes (answered No); otherwise the
    window must come without any box. The question is the GTK box. Returns the failed checks."""
    run = e2e.Run(types.SimpleNamespace(exe=None, shots=args.shots), "1280x1024", name, workdir)
    run.start = lambda: setattr(run, "viewer", subprocess.Popen(command, cwd=workdir, env=run.env))
    try:
        print(f"[{name}] {' '.join(command)} in {workdir} ({sorted(os.listdir(workdir)) or 'empty'})",
              flush=True)
        run.start()
        if asks:
            # Found by its title as tools find windows: the GTK box of the installed dialog
            # program, not SDL's box, which stands in when no dialog is found beside the program.
            run.titled("Start FullScreen?")
            run.answer("Start FullScreen?", "Escape")
        win = run.window(e2e.TITLE)
        if not asks:
            shown = [w[1] for w in run.windows()]
            run.check(shown == [e2e.TITLE], f"no question, only the window is shown ({shown})")
            run.check((win[2], win[3]) == (1024, 768), f"a window of {win[2]}x{win[3]}")
        run.focus(win)
        run.frames(win)
        picture = run.shot(win, "scene")
        run.check(e2e.shows_torus(picture), "the torus fills the centre of the window")
        reddish, bluish = torus_colour(picture)
        if expect == "red":
            run.check(reddish > 0.5 and bluish < 0.1,
                      f"the torus takes the red of the folder's Reflect.bmp ({reddish:.2f} red, {bluish:.2f} blue)")
        else:
            # The reflection's dark ground turns with the torus: over its whole tumble the
            # blue share of the lit middle goes down to about 0.2, never to the 0 of a red map.
            run.check(bluish > 0.1 and reddish < 0.1,
                      f"the torus shows the installed pictures: blue ({reddish:.2f} red, {bluish:.2f} blue)")
        if desktop is not None:
            names = wm_class(run, win[0])
            wanted = desktop.get("StartupWMClass")
            run.check(len(names) == 2 and names[1] == wanted,
                      f"xprop WM_CLASS {names} carries the menu entry's StartupWMClass {wanted!r}")
        run.press("Escape")
        code = run.exit_code()
        run.check(code == 27, f"Escape ends the installed viewer with exit code 27 (got {code})")
    except Failure as failure:
        run.failures.append(str(failure))
        print(f"[{name}] FAILED: {failure}", flush=True)
    finally:
        run.close()
    return run.failures


def deleted_folder(command):
    """The command started in a folder that no longer exists: it passes --version on to the
    program, which answers, and writes nothing else (a shell would complain about the folder).
    Returns the failed checks."""
    here = os.getcwd()
    gone = tempfile.mkdtemp(prefix="viewer-gone-")
    try:
        os.chdir(gone)
        os.rmdir(gone)
        result = subprocess.run(command + ["--version"], capture_output=True, timeout=60)
    finally:
        os.chdir(here)
    ok = (result.returncode == 0 and result.stderr == b""
          and re.fullmatch(rb"torus-viewer [0-9]+\.[0-9]+\.[0-9]+\n", result.stdout))
    print(f"{'ok' if ok else 'FAILED'}: {' '.join(command)} --version in a deleted folder: "
          f"exit code {result.returncode}, standard output {result.stdout!r}, "
          f"standard error {result.stderr!r}", flush=True)
    return [] if ok else ["the command in a deleted folder"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--desktop-file", required=True)
    parser.add_argument("--shots", required=True)
    parser.add_argument("--command")
    args = parser.parse_args()
    args.shots = os.path.abspath(args.shots)

    desktop = read_desktop_entry(args.desktop_file)
    # The entry's Exec holds no field codes: it is the command as typed.
    menu_command = shlex.split(desktop["Exec"])
    failures = []
    if args.command:
        if menu_command != [os.path.basename(args.command)]:
            failures.append(f"Exec {desktop['Exec']!r} is not the command {args.command}")
        menu_command = typed_command = [os.path.abspath(args.command)]
    else:
        typed_command = ["torus-viewer"]
        if shutil.which(menu_command[0]) != "/usr/bin/torus-viewer":
            failures.append(f"Exec {menu_command[0]!r} finds {shutil.which(menu_command[0])}, "
                            "not the installed command")
    # The entry's two actions answer the start question in advance.
    actions = {}
    entry_command = shlex.split(desktop["Exec"])[0]
    for action, name, option in (("window", "In a Window", "--window"),
                                 ("fullscreen", "Fullscreen", "--fullscreen")):
        entry = read_desktop_action(args.desktop_file, action)
        actions[action] = shlex.split(entry["Exec"])
        if actions[action] != [entry_command, option] or entry.get("Name") != name:
            failures.append(f"the action {dict(entry)} is not \"{name}\" with {option}")
    if desktop.get("Actions") != "fullscreen;window;":
        failures.append(f"Actions={desktop.get('Actions')} does not list the two actions")
    action_command = menu_command + actions["window"][1:]
    failures += deleted_folder(typed_command)
    for failure in failures:
        print(f"FAILED: {failure}", flush=True)

    folders = []
    try:
        empty = tempfile.mkdtemp(prefix="viewer-empty-")
        own = tempfile.mkdtemp(prefix="viewer-own-")
        half = tempfile.mkdtemp(prefix="viewer-half-")
        folders += [empty, own, half]
        write_bmp(os.path.join(own, "Reflect.bmp"), RED)
        write_bmp(os.path.join(own, "BG.bmp"), GREY)
        write_bmp(os.path.join(half, "Reflect.bmp"), RED)

        # The menu's command from an empty folder: the installed pictures.
        failures += run_case("menu_entry_empty_folder", menu_command, empty, args, "blue", desktop)
        # Typed in a folder holding both pictures: those are used.
        failures += run_case("typed_own_pictures", typed_command, own, args, "red")
        # A folder holding only one of them: the installed pair is used, not a mix.
        failures += run_case("typed_one_picture_only", typed_command, half, args, "blue")
        # The menu's "In a Window" action: no question, a window.
        failures += run_case("menu_action_in_a_window", action_command, empty, args, "blue",
                             asks=False)
    finally:
        for folder in folders:
            shutil.rmtree(folder, ignore_errors=True)

    if failures:
        print(f"installed viewer: {len(failures)} check(s) failed", flush=True)
        return 1
    print("installed viewer: every check passed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
