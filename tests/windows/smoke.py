#!/usr/bin/env python3
"""Smoke test of torus-viewer.exe under Wine: the real Windows executable on its own Xvfb
server, its message boxes (which Wine draws as X windows) answered with real X key events,
and its frames looked at through screenshots.

Usage: smoke.py --exe PATH --data DIR --shots DIR [--wine WINE] [--launcher PATH] CASE...
Cases:
  started             No to the start question: the torus drawn in a window; Escape ends with
                      27. What a person sees first of a packaged copy (package_test.py).
  windowed            No to the start question: a 1024x768 window with the torus drawn and
                      animated; F1 re-opens it (the 640x480 fullscreen mode is refused on this
                      screen, Yes to the fallback gives a 640x480 window); Escape ends with 27.
  fullscreen_refused  Yes to the start question on a screen that has no 1024x768 mode: the
                      fallback question, No to it, "Program Will Now Close.", exit code 1 and
                      the cause on standard error.
  picture_directory   a folder named Reflect.bmp: "Initialization Failed." at once, exit code 1,
                      and standard error names the picture and why it was refused.
  fullscreen          Yes to the start question on a 1024x768 16-bit screen: the torus on the
                      whole screen; F1 re-opens a 640x480 window without a question; Escape.
  fullscreen_modes    Yes on a display with several modes (Xorg's dummy driver, desktop at
                      1280x1024): the display switches to 1024x768 and the window covers it;
                      Escape ends with 27 and the desktop's mode is back.
  options             --version and --help print to standard output and end with 0, an unknown
                      option ends with 2 and a line on standard error; no box, no window.
  option_window       --window: no start question, a 1024x768 window; Escape ends with 27.
  options_without_console
                      started as from Explorer (through --launcher: a GUI process without a
                      console, handing over no standard handles): --version and an unknown
                      option show their text in a message box.
  file_argument       a picture's path as the argument (a file dropped on the icon): the start
                      question as without it, and a line on standard error naming it.
WINEPREFIX must name a prepared prefix (scripts/test-windows makes one per run); the prefix's
wineserver is restarted so that Wine binds to this test's display. Exit status 0 when every
check of every case passed; each check is printed.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from xsession import Failure, Session, differing_fraction  # noqa: E402  (tests/xsession.py)

TITLE = "Project #3: Talvoren"
QUESTION = "Start FullScreen?"
FALLBACK = "Vexa GL"
TIMEOUT = 120.0  # seconds for any one thing to appear: Wine's start and llvmpipe are slow


class Run(Session):
    """One case: an Xvfb server, the viewer under Wine, and the screenshots taken of it."""

    def __init__(self, args, name, screen="1280x1024x24"):
        # "xorg": the display with several modes (Xorg's dummy driver, desktop at 1280x1024).
        super().__init__(name, args.shots, screen, timeout=TIMEOUT, poll=0.25,
                         env={"WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml="},
                         server="xorg" if screen == "xorg" else "xvfb")
        self.args = args

    def start(self, workdir=None, arguments=(), console=True):
        """Starts the program under Wine; without console, through the launcher, so that it has
        no standard handles and no console to join, as when Explorer or a shortcut starts it."""
        # A wineserver left from an earlier run keeps the display it started with: end it, so
        # that this prefix's desktop comes up on this test's screen.
        self.wineserver("-k")
        self.wineserver("-w")
        # Standard error goes to a file, which the program gets as its standard error handle.
        self.stderr_path = os.path.join(self.shots, "stderr.txt")
        self.stdout_path = os.path.join(self.shots, "stdout.txt")
        command = [self.args.wine, self.args.exe, *arguments]
        if not console:
            if not self.args.launcher:
                raise Failure("this case needs --launcher (start_from_desktop.exe)")
            command = [self.args.wine, self.args.launcher, self.args.exe, *arguments]
        with open(self.stderr_path, "wb") as stderr, open(self.stdout_path, "wb") as stdout:
            self.viewer = subprocess.Popen(command, cwd=workdir or self.args.data, env=self.env,
                                           stdout=stdout, stderr=stderr)

    def output(self):
        """The program's standard output, with Windows line ends as plain ones."""
        with open(self.stdout_path, "rb") as stdout:
            return stdout.read().decode("ascii", errors="replace").replace("\r\n", "\n")

    def cause_lines(self):
        """The program's own lines on standard error (Wine may add its own)."""
        with open(self.stderr_path, errors="replace") as stderr:
            return [line.rstrip("\r\n") for line in stderr
                    if line.startswith("torus-viewer:")]

    def stderr_text(self):
        """Everything on the program's standard error."""
        with open(self.stderr_path, errors="replace") as stderr:
            return stderr.read()

    def wineserver(self, flag):
        subprocess.run(["wineserver", flag], env=self.env, check=False)

    def close(self):
        self.stop_viewer()
        self.wineserver("-k")
        self.wineserver("-w")
        self.stop_display()

    def answer(self, caption, key):
        """Answers a message box: the pointer over it (there is no window manager to give it
        the focus), then one key. The key is sent again only if the box is still there long
        after: a second press that arrives while the box is closing would answer the next box."""
        box = self.window(caption)
        time.sleep(1.0)  # the box is mapped before its dialog takes keys
        self.shot(box, caption.lower().replace(" ", "-").replace("?", ""))
        self.pointer_over(box)
        for _ in range(3):
            self.x("xdotool", "key", key)
            deadline = time.monotonic() + 20.0
            while time.monotonic() < deadline:
                time.sleep(0.25)
                if all(w[0] != box[0] for w in self.windows()):
                    print(f'[{self.name}] answered "{caption}" with {key}', flush=True)
                    return box
        raise Failure(f'the box "{caption}" did not take {key}')

    def press(self, win, key):
        """A key held long enough for an idle iteration of the viewer's loop to see it."""
        self.pointer_over(win)
        self.x("xdotool", "keydown", key)
        time.sleep(0.2)
        self.x("xdotool", "keyup", key)


def torus_fraction(picture):
    """Share of the pixels that belong to the torus: its reflection map and lighting make it
    clearly blue, and nothing else in the scene is (black background, green and red markers)."""
    w, h, data = picture
    count = 0
    for i in range(0, w * h * 3, 3):
        r, g, b = data[i], data[i + 1], data[i + 2]
        if b > 60 and b > r + 25 and b > g + 10:
            count += 1
    return count / max(1, w * h)


def wait_for_torus(run, label, what, other_than=None):
    """The viewer's window, once a frame with the torus is on it: checks that it came (what
    says where it is drawn) and returns (window, picture)."""
    win = run.window(TITLE, other_than)
    deadline = time.monotonic() + TIMEOUT
    while True:
        picture = run.shot(win, label)
        if torus_fraction(picture) > 0.03 or time.monotonic() > deadline:
            break
        time.sleep(1.0)
    share = torus_fraction(picture)
    run.check(share > 0.03, f"the torus is drawn {what} ({share:.1%} of the pixels)")
    return win, picture


def started(run, answer, **start):
    """Starts the program (with start's arguments) and answers the start question with a key."""
    run.start(**start)
    run.answer(QUESTION, answer)


def escape_ends(run, win):
    """Escape over the window ends the program with exit code 27."""
    run.press(win, "Escape")
    code = run.exit_code()
    run.check(code == 27, f"Escape ends the program with exit code 27 (got {code})")


def wait_for_mode_back(run, layout, before):
    """Once the program has ended, the display's layout (as layout() reads it) is what it was
    before, within the case's deadline."""
    deadline = time.monotonic() + TIMEOUT
    while layout() != before and time.monotonic() < deadline:
        time.sleep(0.1)
    return layout() == before


# Cases -------------------------------------------------------------------------------------------

def case_started(run):
    started(run, "n")
    win, _ = wait_for_torus(run, "started", "in a window")
    escape_ends(run, win)


def case_windowed(run):
    started(run, "n")
    first, picture = wait_for_torus(run, "windowed", "in the window")
    run.check((first[2], first[3]) == (1024, 768),
              f"windowed client area is 1024x768 (got {first[2]}x{first[3]})")
    # Screenshots until one differs: the animation moves a step a frame.
    deadline = time.monotonic() + TIMEOUT
    while True:
        moved = differing_fraction(picture, run.shot(first, "windowed-later"))
        if moved > 0.002 or time.monotonic() > deadline:
            break
        time.sleep(0.5)
    run.check(moved > 0.002, f"frames keep coming: the picture changed ({moved:.2%} of the pixels)")

    # F1 closes the window and asks for 640x480 fullscreen. This screen has no such mode, so
    # the fallback question comes; Yes (its default button) gives a 640x480 window instead.
    run.press(first, "F1")
    run.answer(FALLBACK, "Return")
    second, _ = wait_for_torus(run, "reopened", "in the new context", other_than=first[0])
    run.check(all(w[0] != first[0] for w in run.windows()), "F1 destroyed the first window")
    run.check((second[2], second[3]) == (640, 480),
              f"re-opened client area is 640x480 (got {second[2]}x{second[3]})")
    escape_ends(run, second)
    # Nothing failed, so nothing is said: no line of a library's either (freeglut, left to itself,
    # takes Wine's DISPLAY for the name of a Windows display and warns at every start).
    said = run.stderr_text()
    run.check(said == "", f"standard error stays empty: {said!r}")


def case_fullscreen_refused(run):
    started(run, "Return")  # Yes is the default button
    run.answer(FALLBACK, "n")
    run.answer("ERROR", "Return")
    run.check(not any(w[1] == TITLE for w in run.windows()), "no viewer window was opened")
    code = run.exit_code()
    run.check(code == 1, f"refusing the fallback ends the program with exit code 1 (got {code})")
    lines = run.cause_lines()
    run.check(lines == ["torus-viewer: no 1024x768 display mode, and the windowed mode was "
                        "declined"], f"the cause on standard error: {lines}")


def case_picture_directory(run):
    workdir = tempfile.mkdtemp(prefix="viewer-smoke-")
    try:
        shutil.copy(os.path.join(run.args.data, "BG.bmp"), workdir)
        os.mkdir(os.path.join(workdir, "Reflect.bmp"))
        started(run, "n", workdir=workdir)
        run.answer("ERROR", "Return")
        code = run.exit_code()
        run.check(code == 1, f"a refused picture ends the program with exit code 1 (got {code})")
        lines = run.cause_lines()
        run.check(lines == ["torus-viewer: Reflect.bmp: not a regular file (a directory)"],
                  f"the picture and the reason on standard error: {lines}")
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


def case_fullscreen(run):
    # The screen is 1024x768 at 16 bits, so the mode asked for at start is there to be had.
    started(run, "Return")  # Yes is the default button
    first, _ = wait_for_torus(run, "fullscreen", "fullscreen")
    run.check((first[2], first[3], first[4], first[5]) == (1024, 768, 0, 0),
              f"fullscreen window covers the screen at (0, 0) (got {first[2]}x{first[3]} "
              f"at ({first[4]}, {first[5]}))")

    # F1 from fullscreen re-opens windowed at 640x480: no mode change, no question.
    run.press(first, "F1")
    second, _ = wait_for_torus(run, "windowed", "in the new context", other_than=first[0])
    run.check((second[2], second[3]) == (640, 480),
              f"windowed client area after F1 is 640x480 (got {second[2]}x{second[3]})")
    run.check(not any(w[1] == FALLBACK for w in run.windows()), "no fallback question")
    escape_ends(run, second)


DESKTOP = ((1280, 1024), (1280, 1024))  # the output's mode and the screen's size


def case_fullscreen_modes(run):
    # A display with several modes: Yes really switches it to 1024x768, Escape puts the
    # desktop's 1280x1024 back.
    run.check(run.mode() == DESKTOP, f"the desktop starts at 1280x1024 ({run.mode()})")
    started(run, "Return")
    run.wait_for_mode((1024, 768))
    win, _ = wait_for_torus(run, "fullscreen", "fullscreen")
    run.check(run.mode()[0] == (1024, 768), f"the display at 1024x768 ({run.mode()})")
    run.check((win[2], win[3], win[4], win[5]) == (1024, 768, 0, 0),
              f"the window covers it (got {win[2]}x{win[3]} at ({win[4]}, {win[5]}))")
    escape_ends(run, win)
    run.check(wait_for_mode_back(run, run.mode, DESKTOP),
              f"the desktop's mode is back ({run.mode()})")


def case_primary_right(run):
    # Two monitors, the primary on the right (the other holds X's origin): Windows' screen is
    # the primary monitor, so Yes switches it alone and the window opens at its top-left,
    # (1280, 0) on the X screen; Escape puts it back. The Linux build is held to the same.
    run.x("xrandr", "--addmode", "DUMMY1", "1280x1024")
    run.x("xrandr", "--output", "DUMMY1", "--mode", "1280x1024", "--pos", "0x0",
          "--output", "DUMMY0", "--mode", "1280x1024", "--pos", "1280x0", "--primary")
    layout = lambda: [line for line in run.x("xrandr").splitlines() if " connected" in line]
    before = layout()
    print(f"[{run.name}] before: {before}", flush=True)
    started(run, "Return")
    win, _ = wait_for_torus(run, "fullscreen", "fullscreen")
    during = layout()
    print(f"[{run.name}] fullscreen: {during}", flush=True)
    run.check(any(line.startswith("DUMMY0 connected primary 1024x768+1280+0") for line in during)
              and any(line.startswith("DUMMY1 connected 1280x1024+0+0") for line in during),
              f"only the primary switched to 1024x768 ({during})")
    run.check((win[2], win[3], win[4], win[5]) == (1024, 768, 1280, 0),
              f"the window at the primary's top-left (got {win[2]}x{win[3]} at "
              f"({win[4]}, {win[5]}))")
    escape_ends(run, win)
    run.check(wait_for_mode_back(run, layout, before), f"both monitors as before ({layout()})")


def case_options(run):
    # name: (arguments, exit code, what standard output holds, the program's line on standard error)
    table = [
        (["--version"], 0, "torus-viewer ", None),
        (["--help"], 0, "Usage: torus-viewer [--fullscreen | --window]", None),
        (["--bogus"], 2, "", "torus-viewer: unknown option '--bogus'; see 'torus-viewer --help'"),
    ]
    for arguments, wanted, output, line in table:
        run.start(arguments=arguments)
        code = run.exit_code()
        out = run.output()
        run.check(code == wanted, f"{arguments[0]}: exit code {wanted} (got {code})")
        run.check(out.startswith(output) if output else out == "",
                  f"{arguments[0]}: standard output starts {output!r} ({out[:60]!r})")
        run.check(run.cause_lines() == ([line] if line else []),
                  f"{arguments[0]}: standard error {run.cause_lines()}")
        run.check(not run.windows(), f"{arguments[0]}: no box, no window")
    run.start(arguments=["--help"])
    run.exit_code()
    out = run.output()
    run.check("Keys:" in out and "Exit status:" in out and "Page Up / Page Down" in out,
              "the help lists the keys and the exit codes")
    run.check("Escape does nothing there" in " ".join(out.split()),
              "the help gives the Windows box's keys for the start question")


def case_options_without_console(run):
    """Started without a console (from Explorer or a shortcut), the program shows what it would
    print in a message box: the version, and an unknown option's line."""
    for arguments, wanted in ((["--version"], 0), (["--bogus"], 2)):
        run.start(arguments=arguments, console=False)
        run.window("torus-viewer")
        run.check(run.viewer.poll() is None,
                  f"{arguments[0]}: a box titled torus-viewer shows the text, and the program "
                  "waits for it")
        run.answer("torus-viewer", "Return")
        code = run.exit_code()
        run.check(code == wanted, f"{arguments[0]}: exit code {wanted} after OK (got {code})")


def case_file_argument(run):
    """A picture dropped on the program's icon comes as its path: the program starts as
    without it, and names it on standard error."""
    path = "Z:" + os.path.join(run.args.data, "Reflect.bmp").replace("/", "\\")
    started(run, "n", arguments=[path])
    win, _ = wait_for_torus(run, "file-argument", "in a window")
    escape_ends(run, win)
    wanted = [f"torus-viewer: ignored '{path}' (not an option)"]
    run.check(run.cause_lines() == wanted, f"standard error names it: {run.cause_lines()}")


def case_option_window(run):
    run.start(arguments=["--window"])
    win, _ = wait_for_torus(run, "option-window", "in a window")
    shown = [w[1] for w in run.windows()]
    run.check(QUESTION not in shown, f"no start question ({shown})")
    run.check((win[2], win[3]) == (1024, 768), f"a 1024x768 window (got {win[2]}x{win[3]})")
    escape_ends(run, win)


CASES = {
    "started": (case_started, "1280x1024x24"),
    "windowed": (case_windowed, "1280x1024x24"),
    "fullscreen_refused": (case_fullscreen_refused, "1280x1024x24"),
    "picture_directory": (case_picture_directory, "1280x1024x24"),
    "fullscreen": (case_fullscreen, "1024x768x16"),
    "fullscreen_modes": (case_fullscreen_modes, "xorg"),
    "primary_right": (case_primary_right, "xorg"),
    "options": (case_options, "1280x1024x24"),
    "option_window": (case_option_window, "1280x1024x24"),
    "options_without_console": (case_options_without_console, "1280x1024x24"),
    "file_argument": (case_file_argument, "1280x1024x24"),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--shots", required=True)
    parser.add_argument("--wine", default=shutil.which("wine") or "wine64")
    parser.add_argument("--launcher", help="start_from_desktop.exe, for options_without_console")
    parser.add_argument("cases", nargs="+", choices=sorted(CASES))
    args = parser.parse_args()
    if not os.environ.get("WINEPREFIX"):
        sys.exit("smoke.py: set WINEPREFIX to a prepared Wine prefix (wineboot -i)")
    args.exe = os.path.abspath(args.exe)
    if args.launcher:
        args.launcher = os.path.abspath(args.launcher)

    failed = []
    for name in args.cases:
        case, screen = CASES[name]
        run = Run(args, name, screen)
        try:
            case(run)
        except (Failure, subprocess.CalledProcessError, OSError) as error:
            run.failures.append(str(error))
            print(f"[{name}] FAILED: {error}", flush=True)
        finally:
            run.close()
        if run.failures:
            failed.append(name)
    passed = len(args.cases) - len(failed)
    print(f"smoke: {passed} passed, {len(failed)} failed", flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
