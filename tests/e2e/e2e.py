#!/usr/bin/env python3
"""End-to-end tests of the viewer: the real executable, each case on its own Xvfb server,
answered and driven with real X key events (xdotool), looked at through screenshots.

Usage: e2e.py --exe PATH --data DIR --send-close PATH --shots DIR CASE
Each case prints what it does and the folder that keeps its screenshots; the exit status is 0
when every check passed.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

TITLE = "Project #3: Talvoren"
TIMEOUT = 60.0  # seconds to wait for any one thing to appear; llvmpipe can be slow


class Failure(Exception):
    pass


class Run:
    """One case: an Xvfb server, the viewer process and the screenshots taken of it."""

    def __init__(self, args, screen, name, workdir=None):
        self.args = args
        self.name = name
        self.shots = os.path.join(args.shots, name)
        shutil.rmtree(self.shots, ignore_errors=True)
        os.makedirs(self.shots)
        print(f"[{name}] screenshots in {self.shots}", flush=True)
        self.shot_count = 0
        self.failures = []
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{screen}x24", "-noreset",
             "-nolisten", "tcp"], pass_fds=[write_fd], stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise Failure("Xvfb did not start")
        self.env = dict(os.environ, DISPLAY=f":{number}", LIBGL_ALWAYS_SOFTWARE="1")
        self.env.pop("SDL_VIDEODRIVER", None)
        self.workdir = workdir or args.data
        self.viewer = None

    def start(self):
        self.viewer = subprocess.Popen([self.args.exe], cwd=self.workdir, env=self.env)

    def close(self):
        if self.viewer and self.viewer.poll() is None:
            self.viewer.kill()
            self.viewer.wait()
        self.xvfb.terminate()
        self.xvfb.wait()

    # X helpers -----------------------------------------------------------------------------

    def x(self, *command, check=True):
        result = subprocess.run(list(command), env=self.env, capture_output=True, text=True)
        if check and result.returncode != 0:
            raise Failure(f"{' '.join(command)} failed: {result.stderr.strip()}")
        return result.stdout

    def windows(self):
        """Top-level windows as (id, name, width, height, x, y), viewable ones only."""
        found = []
        for line in self.x("xwininfo", "-root", "-children").splitlines():
            m = re.match(r'\s+(0x[0-9a-f]+) "(.*)": .*?(\d+)x(\d+)\+(-?\d+)\+(-?\d+)', line)
            if not m:
                continue
            wid = m.group(1)
            info = self.x("xwininfo", "-id", wid, check=False)
            if "IsViewable" not in info:
                continue
            width = int(re.search(r"Width: (\d+)", info).group(1))
            height = int(re.search(r"Height: (\d+)", info).group(1))
            left = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
            top = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
            found.append((wid, m.group(2), width, height, left, top))
        return found

    def wait_for(self, what, predicate, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = predicate()
            if value:
                return value
            if self.viewer and self.viewer.poll() is not None:
                value = predicate()
                if value:
                    return value
                raise Failure(f"the viewer ended (code {self.viewer.returncode}) "
                              f"while waiting for {what}")
            time.sleep(0.2)
        raise Failure(f"timed out waiting for {what}")

    def window(self, name, timeout=TIMEOUT):
        def find():
            for w in self.windows():
                if w[1] == name:
                    return w
            return None
        return self.wait_for(f'a window named "{name}"', find, timeout)

    def answer(self, caption, key):
        """Answers a question box: the pointer over it (it takes keys only then), then a key."""
        box = self.window(caption)
        wid, _, width, height, left, top = box
        self.x("xdotool", "mousemove", "--sync", str(left + width // 2), str(top + height // 2))
        # Without a window manager nobody gives a new box the focus when the window that had it
        # is gone: do what a window manager would.
        self.x("xdotool", "windowfocus", wid, check=False)
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            self.x("xdotool", "key", key)
            time.sleep(0.5)
            # The next box may reuse the window id: gone means no box of this caption.
            if all(w[1] != caption for w in self.windows()):
                print(f'[{self.name}] answered "{caption}" with {key}', flush=True)
                return
        raise Failure(f'the box "{caption}" did not take {key}')

    def press(self, key, hold=0.25, window=None):
        """A real key press over the viewer's window, held long enough for an idle iteration
        to see it (a press whose release is handled first has no effect)."""
        target = ["--window", window] if window else []
        self.x("xdotool", "keydown", *target, key)
        time.sleep(hold)
        self.x("xdotool", "keyup", *target, key)
        time.sleep(0.3)

    def focus(self, win):
        """The pointer over the window and the keyboard focus on it, as a window manager gives
        a window that is mapped again."""
        wid, _, width, height, left, top = win
        self.x("xdotool", "mousemove", "--sync", str(left + width // 2), str(top + height // 2))
        self.x("xdotool", "windowfocus", wid, check=False)

    def exit_code(self, timeout=TIMEOUT):
        try:
            return self.viewer.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the viewer did not end")

    # Pictures ------------------------------------------------------------------------------

    def shot(self, win, label):
        """A screenshot of the window's client area, kept as PNG; returns (w, h, rgb bytes)."""
        wid, _, width, height, left, top = win
        self.shot_count += 1
        path = os.path.join(self.shots, f"{self.shot_count:02d}-{label}.png")
        self.x("import", "-window", "root", "-crop", f"{width}x{height}+{left}+{top}",
               "+repage", path)
        ppm = subprocess.run(["convert", path, "ppm:-"], capture_output=True, check=True).stdout
        m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
        w, h = int(m.group(1)), int(m.group(2))
        return (w, h, ppm[m.end():])

    def check(self, condition, message):
        status = "ok" if condition else "FAILED"
        print(f"[{self.name}] {status}: {message}", flush=True)
        if not condition:
            self.failures.append(message)


# Picture measures (pure Python over raw RGB) ---------------------------------------------------

def region(picture, x0, y0, x1, y1):
    w, h, data = picture
    for y in range(max(0, y0), min(h, y1)):
        row = y * w * 3
        for x in range(max(0, x0), min(w, x1)):
            i = row + x * 3
            yield data[i], data[i + 1], data[i + 2]


def lit_fraction(picture, box):
    pixels = list(region(picture, *box))
    return sum(1 for p in pixels if max(p) > 12) / max(1, len(pixels))


def mean_level(picture, box):
    pixels = list(region(picture, *box))
    return sum(sum(p) for p in pixels) / (3 * max(1, len(pixels)))


def differing_fraction(a, b):
    if a[0] != b[0] or a[1] != b[1]:
        return 1.0
    da, db = a[2], b[2]
    count = sum(1 for i in range(0, len(da), 3)
                if abs(da[i] - db[i]) + abs(da[i + 1] - db[i + 1]) + abs(da[i + 2] - db[i + 2]) > 24)
    return count / (a[0] * a[1])


def count_colour(picture, test):
    return sum(1 for p in region(picture, 0, 0, picture[0], picture[1]) if test(p))


def centre_box(picture, half_width, half_height):
    w, h = picture[0], picture[1]
    return (w // 2 - half_width, h // 2 - half_height, w // 2 + half_width, h // 2 + half_height)


def shows_torus(picture):
    """The torus is at the centre: much of the middle third is lit (its hole may face us)."""
    w, h = picture[0], picture[1]
    return lit_fraction(picture, centre_box(picture, w // 6, h // 6)) > 0.3


def is_green(p):
    return p[1] > 120 and p[1] > p[0] + 60 and p[1] > p[2] + 60


def is_red(p):
    return p[0] > 150 and p[0] > p[1] + 80 and p[0] > p[2] + 80


def settle():
    time.sleep(1.0)  # a few frames on llvmpipe


def still_shots(run, win, label):
    """Two screenshots a few frames apart, and whether they are the same picture."""
    first = run.shot(win, label + "-a")
    settle()
    second = run.shot(win, label + "-b")
    return first, second, differing_fraction(first, second) < 0.002


# Cases ---------------------------------------------------------------------------------------

def case_windowed_keys(run):
    """Answered No: a 1024x768 window showing the torus; the command keys change the picture."""
    run.start()
    run.answer("Start FullScreen?", "Escape")
    win = run.window(TITLE)
    run.check((win[2], win[3]) == (1024, 768), f"client area {win[2]}x{win[3]} is 1024x768")
    run.focus(win)
    settle()
    first = run.shot(win, "default")
    run.check(shows_torus(first), "the torus fills the centre")
    run.check(lit_fraction(first, (0, 0, 60, 60)) < 0.05, "the corner is black")
    settle()
    later = run.shot(win, "default-later")
    run.check(differing_fraction(first, later) > 0.01, "the scene is animated")

    # R stops the torus; 1 and 2 switch the orbiting lights off: a still picture.
    for key in ("r", "1", "2"):
        run.press(key)
    settle()
    base, _, still = still_shots(run, win, "still")
    run.check(still, "R, 1 and 2 give a still picture")

    # 1 brings the green light back: its marker moves, the picture moves; 1 again stops it.
    run.press("1")
    green = 0
    for i in range(4):
        picture = run.shot(win, f"light0-{i}")
        green = max(green, count_colour(picture, is_green))
        time.sleep(0.4)
    run.check(green > 30, f"light 0 on: a green marker ({green} green pixels)")
    _, _, still = still_shots(run, win, "light0-on")
    run.check(not still, "light 0 on: the picture moves")
    run.press("1")
    _, _, still = still_shots(run, win, "light0-off")
    run.check(still, "light 0 off again: still")

    run.press("2")
    red = 0
    for i in range(4):
        picture = run.shot(win, f"light1-{i}")
        red = max(red, count_colour(picture, is_red))
        time.sleep(0.4)
    run.check(red > 30, f"light 1 on: a red marker ({red} red pixels)")
    run.press("2")
    base, _, still = still_shots(run, win, "light1-off")
    run.check(still, "light 1 off again: still")

    # Z and M held: the coarsest strip, 3 turns of 3 steps, a twisted triangular tube.
    run.press("z", hold=1.5)
    run.press("m", hold=1.5)
    settle()
    coarse, _, still = still_shots(run, win, "coarse")
    run.check(still, "the coarse torus is still")
    run.check(differing_fraction(base, coarse) > 0.02, "Z and M make the strip coarse")
    base = coarse

    # Toggles that return to the same picture: F (flat shading), 3 (lighting).
    for key, label in (("f", "flat"), ("3", "unlit")):
        run.press(key)
        settle()
        changed = run.shot(win, label)
        run.check(differing_fraction(base, changed) > 0.01, f"{key.upper()} changes the picture")
        run.press(key)
        settle()
        back = run.shot(win, label + "-back")
        run.check(differing_fraction(base, back) < 0.002, f"{key.upper()} again restores it")

    # B: the background panel fills the space around the torus (reflective mode).
    top_band = (300, 60, 724, 120)
    run.check(mean_level(base, top_band) < 2, "no background at first")
    run.press("b")
    settle()
    background = run.shot(win, "background")
    run.check(mean_level(background, top_band) > 4, "B shows the background panel")
    run.press("b")

    # W and N: a finer strip changes the torus.
    settle()
    before = run.shot(win, "before-w")
    run.press("w")
    settle()
    after_w = run.shot(win, "after-w")
    run.check(differing_fraction(before, after_w) > 0.005, "W changes the strip")
    run.press("n")
    settle()
    after_n = run.shot(win, "after-n")
    run.check(differing_fraction(after_w, after_n) > 0.005, "N changes the strip")

    # E then P: plain wireframe, with gaps between the windings.
    torus_box = centre_box(after_n, 150, 30)
    filled = 1 - lit_fraction(after_n, torus_box)
    run.press("e")
    run.press("p")
    settle()
    wire = run.shot(win, "wireframe")
    gaps = 1 - lit_fraction(wire, torus_box)
    run.check(gaps > filled + 0.2, f"wireframe shows gaps ({gaps:.2f} dark vs {filled:.2f} filled)")

    run.press("Escape")
    code = run.exit_code()
    run.check(code == 27, f"Escape ends with exit code 27 (got {code})")


def case_fullscreen_fallback_yes(run):
    """Fullscreen on a screen without 1024x768: the fallback question; Yes gives a window."""
    run.start()
    run.answer("Start FullScreen?", "Return")
    run.answer("Vexa GL", "Return")
    win = run.window(TITLE)
    run.check((win[2], win[3]) == (1024, 768), f"window of {win[2]}x{win[3]}")
    run.focus(win)
    settle()
    picture = run.shot(win, "fallback-window")
    run.check(shows_torus(picture), "the torus is drawn")
    run.press("Escape")
    code = run.exit_code()
    run.check(code == 27, f"Escape ends with exit code 27 (got {code})")


def case_fullscreen_fallback_no(run):
    """Fallback question answered No: "Program Will Now Close." and exit code 0."""
    run.start()
    run.answer("Start FullScreen?", "Return")
    run.answer("Vexa GL", "Escape")
    run.answer("ERROR", "Return")
    code = run.exit_code()
    run.check(code == 0, f"exit code 0 (got {code})")


def case_fullscreen_and_toggle(run):
    """On a 1024x768 screen Yes gives a fullscreen window; F1 re-opens at 640x480 and back."""
    run.start()
    run.answer("Start FullScreen?", "Return")
    win = run.window(TITLE)
    run.check((win[2], win[3], win[4], win[5]) == (1024, 768, 0, 0),
              f"fullscreen window {win[2]}x{win[3]}+{win[4]}+{win[5]} covers the screen")
    run.focus(win)
    settle()
    picture = run.shot(win, "fullscreen")
    run.check(shows_torus(picture), "the torus is drawn")

    run.press("F1")
    small = run.wait_for("a 640x480 window",
                         lambda: next((w for w in run.windows()
                                       if w[1] == TITLE and (w[2], w[3]) == (640, 480)), None))
    run.focus(small)
    settle()
    first = run.shot(small, "toggled")
    settle()
    second = run.shot(small, "toggled-later")
    run.check(shows_torus(first), "the torus is drawn after F1")
    run.check(differing_fraction(first, second) > 0.01, "the animation continues after F1")

    # Back to fullscreen: 640x480 is not a mode of this screen, so the fallback question comes.
    run.press("F1")
    run.answer("Vexa GL", "Return")
    again = run.wait_for("the window again",
                         lambda: next((w for w in run.windows()
                                       if w[1] == TITLE and (w[2], w[3]) == (640, 480)), None))
    run.focus(again)
    settle()
    picture = run.shot(again, "toggled-back")
    run.check(shows_torus(picture), "the torus is drawn")
    run.press("Escape")
    code = run.exit_code()
    run.check(code == 27, f"Escape ends with exit code 27 (got {code})")


def case_minimise(run):
    """Unmapping the window (minimising without a window manager) stops drawing, keys still
    take effect, and mapping it again continues the animation."""
    run.start()
    run.answer("Start FullScreen?", "Escape")
    win = run.window(TITLE)
    run.focus(win)
    settle()
    before = run.shot(win, "before")
    top_band = (300, 60, 724, 120)
    run.check(mean_level(before, top_band) < 2, "no background at first")
    run.x("xdotool", "windowunmap", win[0])
    run.wait_for("the window to be unmapped", lambda: all(w[0] != win[0] for w in run.windows()))
    run.press("b", window=win[0])
    run.x("xdotool", "windowmap", win[0])
    win = run.window(TITLE)
    run.focus(win)
    settle()
    after = run.shot(win, "after")
    run.check(mean_level(after, top_band) > 4, "B pressed while minimised took effect")
    settle()
    later = run.shot(win, "later")
    run.check(differing_fraction(after, later) > 0.01, "the animation continues")
    run.press("Escape")
    run.check(run.exit_code() == 27, "Escape ends with exit code 27")


def case_close(run):
    """The window manager's close request ends the program with exit code 0."""
    run.start()
    run.answer("Start FullScreen?", "Escape")
    win = run.window(TITLE)
    settle()
    run.x(run.args.send_close, win[0])
    code = run.exit_code()
    run.check(code == 0, f"closing ends with exit code 0 (got {code})")


def case_missing_picture(run):
    """Without Reflect.bmp in the working directory: "Initialization Failed." and exit code 0."""
    run.start()
    run.answer("Start FullScreen?", "Escape")
    run.answer("ERROR", "Return")
    code = run.exit_code()
    run.check(code == 0, f"exit code 0 (got {code})")
    run.check(all(w[1] != TITLE for w in run.windows()), "no window is left")


CASES = {
    "windowed_keys": ("1280x1024", case_windowed_keys),
    "fullscreen_fallback_yes": ("1280x1024", case_fullscreen_fallback_yes),
    "fullscreen_fallback_no": ("1280x1024", case_fullscreen_fallback_no),
    "fullscreen_and_toggle": ("1024x768", case_fullscreen_and_toggle),
    "minimise": ("1280x1024", case_minimise),
    "close": ("1280x1024", case_close),
    "missing_picture": ("1280x1024", case_missing_picture),
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--send-close", required=True)
    parser.add_argument("--shots", required=True)
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    for name in ("exe", "data", "send_close", "shots"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    screen, function = CASES[args.case]

    workdir = None
    if args.case == "missing_picture":
        workdir = tempfile.mkdtemp(prefix="viewer-missing-")
        shutil.copy(os.path.join(args.data, "BG.bmp"), workdir)
    run = Run(args, screen, args.case, workdir)
    try:
        function(run)
    except Failure as failure:
        run.failures.append(str(failure))
        print(f"[{args.case}] FAILED: {failure}", flush=True)
    finally:
        run.close()
        if workdir:
            shutil.rmtree(workdir, ignore_errors=True)
    print(f"[{args.case}] screenshots kept in {run.shots}")
    if run.failures:
        print(f"[{args.case}] {len(run.failures)} check(s) failed", flush=True)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
