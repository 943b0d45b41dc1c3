#!/usr/bin/env python3
"""End-to-end tests of the viewer: the real executable, each case on its own Xvfb server,
answered and driven with real X key events (xdotool), looked at through screenshots.

Usage: e2e.py --exe PATH --data DIR --send-close PATH --shots DIR --version V [--seed N] CASE
Each case prints what it does, the seed of its random choices (E2E_SEED=N or --seed N repeats
them) and the folder that keeps its screenshots and the viewer's standard error (stderr.txt); the
exit status is 0 when every check passed, 77 (skipped, with a line saying why) when none failed
but what the case needs of the machine's timing did not hold, 1 otherwise.
"""
import argparse
import ctypes
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from help_rows import help_tags  # noqa: E402  (tests/help_rows.py)
from xsession import (SKIPPED, Failure, Session, Skipped,  # noqa: E402  (tests/xsession.py)
                      differing_fraction)
from xframes import (KEY_PRESS, KEY_RELEASE, Unseen, key_events, ping,  # noqa: E402
                     wait_frames)

TITLE = "Project #3: Talvoren"
TIMEOUT = 60.0  # seconds to wait for any one thing to appear; llvmpipe can be slow
# Frames to wait for before a screenshot: a key pressed before the wait is seen by the loop and
# drawn within two frames (the frame in progress may have begun before the key came); a window
# just shown has drawn its first pictures.
FRAMES_SHOWN = 3
# The pace of the viewer's frames (gl_error_check.c), as a display's refresh sets it where the
# swap waits for it (Xvfb has none): a viewer that drew as fast as it can would take the
# processor from the other cases running beside it, and from the tools that look at it. Every
# wait counts frames, never seconds. E2E_FRAME_RATE=0 lets the viewer draw unpaced.
FRAME_RATE = int(os.environ.get("E2E_FRAME_RATE", "20"))
# Frames between two screenshots that are compared: the animation moves the scene by a step per
# frame, and this many steps change it visibly; a still scene stays the same over as many.
FRAMES_APART = 12
# What "at once" allows: from the last answer to a refusal's cause line (the program's start,
# or its window and GL context, come first), from a signal to the end of the box's process. A
# program that waits instead (for a writer on a pipe, for a box nobody sees) waits for good, or
# for a deadline of its own (the dialog's 30 seconds to start). The sanitizers' build beside two
# CPU hogs took up to 1.5 s, which a bound of a second or two would have failed.
AT_ONCE = 10.0
PR_SET_CHILD_SUBREAPER = 36  # <linux/prctl.h>
# The GL check's line for a frame drawn into a window that another client has just destroyed:
# Mesa's software rasteriser cannot get that window's buffers and says GL_OUT_OF_MEMORY. The
# viewer cannot know of the destruction before the server's notice reaches it, so the cases that
# destroy the window from outside take this line for what it is.
LOST_WINDOW_GL_ERROR = "gl-error-check: GL error 0x0505"


def without_lost_window_errors(lines):
    """The lines of standard error other than the GL check's line for a destroyed window."""
    return [line for line in lines if not line.startswith(LOST_WINDOW_GL_ERROR)]


class Run(Session):
    """One case: an Xvfb server, the viewer process and the screenshots taken of it."""

    def __init__(self, args, screen, name, workdir=None, xvfb_args=(), window_manager=False):
        # "xorg": the display with several modes (Xorg's dummy driver, desktop at 1280x1024).
        # "weston:WxH": weston with XWayland, its output of that size.
        server = "xorg" if screen == "xorg" else "weston" if screen.startswith("weston:") else "xvfb"
        if server == "weston":
            screen = screen.split(":", 1)[1]
        super().__init__(name, args.shots, f"{screen}x24", timeout=TIMEOUT, poll=0.2,
                         xvfb_args=xvfb_args, server=server)
        self.env.pop("SDL_VIDEODRIVER", None)
        if getattr(args, "gl_check", None):
            # SDL loads GL from this library, which checks glGetError at every buffer swap, and
            # paces the swaps as a display's refresh does (FRAME_RATE).
            self.env["SDL_OPENGL_LIBRARY"] = args.gl_check
            self.env.setdefault("GL_CHECK_FRAME_RATE", str(FRAME_RATE))
        self.args = args
        # Set by a case that destroys the viewer's window from outside (LOST_WINDOW_GL_ERROR).
        self.window_destroyed_outside = False
        self.workdir = workdir or args.data
        self.stderr_path = os.path.join(self.shots, "stderr.txt")
        self.window_manager = None
        if window_manager:
            # A small window manager, as on a desktop: it frames windows and gives a new one
            # the focus.
            self.window_manager = subprocess.Popen(["openbox"], env=self.env,
                                                   stdout=subprocess.DEVNULL,
                                                   stderr=subprocess.DEVNULL)
            self.wait_for("the window manager", lambda: "window id" in self.x(
                "xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False))

    def close(self):
        self.stop_viewer()
        if self.window_manager:
            self.window_manager.terminate()
            self.window_manager.wait()
        self.stop_display()

    def start(self, without_display=False, arguments=(), driver=None, output=None, wrapper=()):
        """Starts the viewer, its standard output and error going to files (a pipe would also
        wait for the box processes, which inherit them); driver names SDL's video driver, if
        one is chosen. output "full" sends standard output to /dev/full, "closed" closes it;
        wrapper is a command that runs the viewer (a tracer)."""
        env = dict(self.env)
        if without_display:
            env.pop("DISPLAY")
        if driver:
            env["SDL_VIDEODRIVER"] = driver
        # In a process group of its own, as a terminal's foreground job: a signal sent to the
        # group reaches every process of the program that stayed in it.
        self.stdout_path = os.path.join(self.shots, "stdout.txt")
        command = [*wrapper, self.args.exe, *arguments]
        if output == "closed":
            command = ["sh", "-c", 'exec "$0" "$@" >&-', *command]
        with open(self.stderr_path, "wb") as stderr, \
                open("/dev/full" if output == "full" else self.stdout_path, "wb") as stdout:
            self.viewer = subprocess.Popen(command, cwd=self.workdir,
                                           env=env, stdout=stdout, stderr=stderr,
                                           process_group=0)

    def frames(self, win, count=FRAMES_SHOWN):
        """Waits until the viewer has drawn `count` more frames into the window (as the X
        server's damage of it shows), within the case's deadline; fails when they do not come or
        the viewer ends first. Returns how long it took."""
        try:
            return wait_frames(self.env["DISPLAY"], win[0], count, self.timeout,
                               alive=lambda: self.viewer is None or self.viewer.poll() is None)
        except Unseen as why:
            raise Failure(f"waiting for {count} frames in the window {win[0]}: {why}")

    def ping(self, win):
        """Waits until the viewer answers a ping of its window (xframes.ping): it has read every
        event the X server sent it before. Fails when no answer comes or the viewer ends."""
        try:
            return ping(self.env["DISPLAY"], win[0], self.timeout,
                        alive=lambda: self.viewer is None or self.viewer.poll() is None)
        except Unseen as why:
            raise Failure(f"waiting for the window {win[0]} to answer a ping: {why}")

    def stderr(self):
        with open(self.stderr_path, errors="replace") as stderr:
            return stderr.read()

    def stdout(self):
        if not os.path.exists(self.stdout_path):
            return ""
        with open(self.stdout_path, errors="replace") as stdout:
            return stdout.read()

    def answer(self, caption, key):
        """Answers a question box with a key, the box given the focus and the pointer, as a
        window manager would (none runs here). Returns the time (time.time()) of the key press
        the box took."""
        box = self.window(caption)
        self.pointer_over(box)
        # Without a window manager nobody gives a new box the focus when the window that had it
        # is gone: do what a window manager would.
        self.x("xdotool", "windowfocus", box[0], check=False)
        # The next box may reuse the window id: gone means no box of this caption.
        gone = lambda: all(w[1] != caption for w in self.windows())
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            pressed = time.time()
            self.x("xdotool", "key", key)
            # The key again only when the box is still there a while later: a box mapped before
            # it took keys lets the first one pass. (Pressed again too soon, the key would reach
            # whatever comes after the box.)
            answered = time.monotonic() + 2.0
            while time.monotonic() < answered:
                if gone():
                    print(f'[{self.name}] answered "{caption}" with {key}', flush=True)
                    return pressed
                time.sleep(0.05)
        raise Failure(f'the box "{caption}" did not take {key}')

    def escape_ends(self):
        """Escape over the focused window ends the viewer with exit code 27."""
        self.press("Escape")
        code = self.exit_code()
        self.check(code == 27, f"Escape ends with exit code 27 (got {code})")

    def press(self, key, hold=0.25, window=None):
        """A real key press over the viewer's window, held a while as a person holds a key (a
        press whose release comes in the same iteration counts too: the layer keeps it down
        for that iteration). Returns once the release is sent: what looks at the effect waits
        for frames drawn after it (frames(), still_shots, a screenshot taken until it shows)."""
        target = ["--window", window] if window else []
        # One xdotool run for press, hold and release: a second run started for the release
        # could come late on a loaded machine, after the server's auto-repeat has begun, and a
        # repeat presses a one-shot key again.
        self.x("xdotool", "keydown", *target, key, "sleep", str(hold), "keyup", *target, key)

    def titled(self, title, timeout=None):
        """Waits for a viewable window with exactly that title, found as tools find windows
        (`xdotool search --name`), and returns it as windows() gives them (the client window,
        with its position on the screen)."""
        pattern = "^" + re.escape(title) + "$"

        def find():
            found = self.x("xdotool", "search", "--onlyvisible", "--name", pattern, check=False)
            return found.split()[0] if found.split() else None
        wid = self.wait_for(f'a window titled "{title}"', find, timeout)
        info = self.x("xwininfo", "-id", wid)
        field = lambda name: int(re.search(name + r":\s+(-?\d+)", info).group(1))
        return (hex(int(wid)), title, field("Width"), field("Height"),
                field("Absolute upper-left X"), field("Absolute upper-left Y"))

    def hold(self, win, key, frames):
        """Holds the key down while the viewer draws `frames` frames into the window: a held
        command acts once a frame, so it goes as far however fast the machine draws."""
        self.x("xdotool", "keydown", key)
        try:
            self.frames(win, frames)
        finally:
            self.x("xdotool", "keyup", key)

    def tap(self, key, window=None):
        """A quick tap: press and release in one go, as a short press looks to a program whose
        frames are slow."""
        target = ["--window", window] if window else []
        self.x("xdotool", "keydown", *target, key, "keyup", *target, key)

    def focus(self, win):
        """The pointer over the window and the keyboard focus on it, as a window manager gives
        a window that is mapped again."""
        self.pointer_over(win)
        self.x("xdotool", "windowfocus", win[0], check=False)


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


def background_shown(picture):
    """Whether the background panel fills a band above the torus. The band is lit almost
    everywhere when the panel is there (about 92 %); without it a passing light sphere lights
    at most a few per cent of it, so the measure is a lit fraction, not a mean brightness (a
    sphere in the band raised the mean above what the panel gives)."""
    return lit_fraction(picture, (300, 60, 724, 120)) > 0.6


def count_colour(picture, test):
    return sum(1 for p in region(picture, 0, 0, picture[0], picture[1]) if test(p))


def centre_box(picture, half_width, half_height):
    w, h = picture[0], picture[1]
    return (w // 2 - half_width, h // 2 - half_height, w // 2 + half_width, h // 2 + half_height)


def shows_torus(picture):
    """The torus is at the centre: much of the middle third is lit (its hole may face us)."""
    w, h = picture[0], picture[1]
    return lit_fraction(picture, centre_box(picture, w // 6, h // 6)) > 0.3


def shows_drawing(win, picture):
    """The window shows the torus: at its centre, or where a window larger than the screen is
    cut off (the fallback's 1024x768 window on a smaller screen), lit in a good part of what
    is seen."""
    if (picture[0], picture[1]) == (win[2], win[3]):
        return shows_torus(picture)
    return lit_fraction(picture, (0, 0, picture[0], picture[1])) > 0.1


def is_green(p):
    return p[1] > 120 and p[1] > p[0] + 60 and p[1] > p[2] + 60


def is_red(p):
    return p[0] > 150 and p[0] > p[1] + 80 and p[0] > p[2] + 80


def still_shots(run, win, label):
    """Two screenshots FRAMES_APART frames apart, and whether they are the same picture; the
    first once the keys pressed before have been drawn."""
    run.frames(win, FRAMES_SHOWN)
    first = run.shot(win, label + "-a")
    run.frames(win, FRAMES_APART)
    second = run.shot(win, label + "-b")
    return first, second, differing_fraction(first, second) < 0.002


def marker_pixels(run, win, label, is_colour, enough=30, tries=40):
    """Pixels of a light's marker colour, from screenshots FRAMES_SHOWN frames apart until one
    shows at least `enough` of them: the marker orbits the torus, so in a given frame it may be
    hidden behind it or be outside the view at the sides of its orbit. Returns the most
    seen."""
    most = 0
    for i in range(tries):
        picture = run.shot(win, f"{label}-{i}")
        most = max(most, count_colour(picture, is_colour))
        if most >= enough:
            break
        run.frames(win, FRAMES_SHOWN)
    return most


# Cases ---------------------------------------------------------------------------------------

def case_windowed_keys(run):
    """Answered No: a 1024x768 window showing the torus; the command keys change the picture."""
    run.start()
    run.answer("Start FullScreen?", "Escape")
    win = run.window(TITLE)
    run.check((win[2], win[3]) == (1024, 768), f"client area {win[2]}x{win[3]} is 1024x768")
    run.focus(win)
    run.frames(win)
    first = run.shot(win, "default")
    run.check(shows_torus(first), "the torus fills the centre")
    run.check(lit_fraction(first, (0, 0, 60, 60)) < 0.05, "the corner is black")
    run.frames(win, FRAMES_APART)
    later = run.shot(win, "default-later")
    run.check(differing_fraction(first, later) > 0.01, "the scene is animated")

    # R stops the torus; 1 and 2 switch the orbiting lights off: a still picture.
    for key in ("r", "1", "2"):
        run.press(key)
    run.frames(win)
    base, _, still = still_shots(run, win, "still")
    run.check(still, "R, 1 and 2 give a still picture")

    # 1 (2) brings the green (red) light back with its marker; pressed again, it switches the
    # light off: still again.
    for key, light, colour, is_colour in (("1", 0, "green", is_green), ("2", 1, "red", is_red)):
        run.press(key)
        seen = marker_pixels(run, win, f"light{light}", is_colour)
        run.check(seen >= 30, f"light {light} on: a {colour} marker ({seen} {colour} pixels)")
        run.press(key)
        base, _, still = still_shots(run, win, f"light{light}-off")
        run.check(still, f"light {light} off again: still")

    # Z and M held: the coarsest strip, 3 turns of 3 steps, a twisted triangular tube (from
    # 50 turns of 100 steps, one less a frame).
    run.hold(win, "z", 60)
    run.hold(win, "m", 110)
    run.frames(win)
    coarse, _, still = still_shots(run, win, "coarse")
    run.check(still, "the coarse torus is still")
    run.check(differing_fraction(base, coarse) > 0.02, "Z and M make the strip coarse")
    base = coarse

    # Toggles that return to the same picture: F (flat shading), 3 (lighting).
    for key, label in (("f", "flat"), ("3", "unlit")):
        run.press(key)
        run.frames(win)
        changed = run.shot(win, label)
        run.check(differing_fraction(base, changed) > 0.01, f"{key.upper()} changes the picture")
        run.press(key)
        run.frames(win)
        back = run.shot(win, label + "-back")
        run.check(differing_fraction(base, back) < 0.002, f"{key.upper()} again restores it")

    # B: the background panel fills the space around the torus (reflective mode).
    run.check(not background_shown(base), "no background at first")
    run.press("b")
    run.frames(win)
    background = run.shot(win, "background")
    run.check(background_shown(background), "B shows the background panel")
    run.press("b")

    # W and N: a finer strip changes the torus.
    run.frames(win)
    before = run.shot(win, "before-w")
    run.press("w")
    run.frames(win)
    after_w = run.shot(win, "after-w")
    run.check(differing_fraction(before, after_w) > 0.005, "W changes the strip")
    run.press("n")
    run.frames(win)
    after_n = run.shot(win, "after-n")
    run.check(differing_fraction(after_w, after_n) > 0.005, "N changes the strip")

    # E then P: plain wireframe, with gaps between the windings.
    torus_box = centre_box(after_n, 150, 30)
    filled = 1 - lit_fraction(after_n, torus_box)
    run.press("e")
    run.press("p")
    run.frames(win)
    wire = run.shot(win, "wireframe")
    gaps = 1 - lit_fraction(wire, torus_box)
    run.check(gaps > filled + 0.2, f"wireframe shows gaps ({gaps:.2f} dark vs {filled:.2f} filled)")

    run.escape_ends()


def case_fullscreen_fallback_yes(run):
    """Fullscreen on a screen smaller than 1024x768: the fallback question; Yes gives a window."""
    run.start()
    run.answer("Start FullScreen?", "Return")
    run.answer("Vexa GL", "Return")
    win = run.window(TITLE)
    run.check((win[2], win[3]) == (1024, 768), f"window of {win[2]}x{win[3]}")
    run.focus(win)
    run.frames(win)
    picture = run.shot(win, "fallback-window")
    run.check(shows_drawing(win, picture), "the torus is drawn")
    run.escape_ends()


def case_fullscreen_and_toggle(run):
    """On a 1024x768 screen Yes gives a fullscreen window; F1 re-opens at 640x480 and back."""
    run.start()
    run.answer("Start FullScreen?", "Return")
    win = run.window(TITLE)
    run.check((win[2], win[3], win[4], win[5]) == (1024, 768, 0, 0),
              f"fullscreen window {win[2]}x{win[3]}+{win[4]}+{win[5]} covers the screen")
    run.focus(win)
    run.frames(win)
    picture = run.shot(win, "fullscreen")
    run.check(shows_torus(picture), "the torus is drawn")

    run.press("F1")
    small = run.wait_for("a 640x480 window",
                         lambda: next((w for w in run.windows()
                                       if w[1] == TITLE and (w[2], w[3]) == (640, 480)), None))
    run.focus(small)
    run.frames(small)
    first = run.shot(small, "toggled")
    run.frames(small, FRAMES_APART)
    second = run.shot(small, "toggled-later")
    run.check(shows_torus(first), "the torus is drawn after F1")
    run.check(differing_fraction(first, second) > 0.01, "the animation continues after F1")

    # Back to fullscreen: 640x480 is emulated, scaled onto the whole screen.
    run.press("F1")
    again = run.wait_for("the fullscreen window again",
                         lambda: next((w for w in run.windows()
                                       if w[1] == TITLE and w[2:] == (1024, 768, 0, 0)), None))
    run.focus(again)
    run.frames(again)
    picture = run.shot(again, "toggled-back")
    run.check(shows_torus(picture), "the torus is drawn")
    run.escape_ends()


def case_minimise(run):
    """Unmapping the window (minimising without a window manager) stops drawing, keys still
    take effect, and mapping it again continues the animation."""
    run.start()
    run.answer("Start FullScreen?", "Escape")
    win = run.window(TITLE)
    run.focus(win)
    run.frames(win)
    before = run.shot(win, "before")
    run.check(not background_shown(before), "no background at first")
    run.x("xdotool", "windowunmap", win[0])
    run.wait_for("the window to be unmapped", lambda: all(w[0] != win[0] for w in run.windows()))
    run.press("b", window=win[0])
    # The viewer has read the key while it was still minimised: it answers a ping sent after.
    run.ping(win)
    run.x("xdotool", "windowmap", win[0])
    win = run.window(TITLE)
    run.focus(win)
    run.frames(win)
    after = run.shot(win, "after")
    run.check(background_shown(after), "B pressed while minimised took effect")
    run.frames(win, FRAMES_APART)
    later = run.shot(win, "later")
    run.check(differing_fraction(after, later) > 0.01, "the animation continues")
    run.escape_ends()


def case_close(run):
    """The window manager's close request ends the program with exit code 0."""
    run.start()
    run.answer("Start FullScreen?", "Escape")
    win = run.window(TITLE)
    run.frames(win)
    run.x(run.args.send_close, win[0])
    code = run.exit_code()
    run.check(code == 0, f"closing ends with exit code 0 (got {code})")


# The start question as a desktop shows it, and the keyboard on the viewer. -----------------

ICONS = "/usr/share/icons/Adwaita/48x48/legacy"  # the theme GTK draws the boxes' icons from


def icon_distance(picture, name, size=48):
    """How far the best placed copy of the theme's icon is from the picture: the mean channel
    difference, 0 to 255, over all its pixels, laid over the picture's most common colour (the
    box's background). The search runs over the left half, where a box keeps its icon."""
    w, h, data = picture
    counts = {}
    for i in range(0, len(data), 3):
        counts[data[i:i + 3]] = counts.get(data[i:i + 3], 0) + 1
    background = max(counts, key=counts.get)
    rgba = subprocess.run(["convert", os.path.join(ICONS, name + ".png"), "-depth", "8",
                           "rgba:-"], capture_output=True, check=True).stdout
    icon = []
    for i in range(size * size):
        r, g, b, a = rgba[4 * i:4 * i + 4]
        icon.append(tuple((c * a + background[k] * (255 - a)) // 255
                          for k, c in enumerate((r, g, b))))

    def distance(left, top, points):
        total = 0
        for x, y in points:
            i = ((top + y) * w + left + x) * 3
            p = icon[y * size + x]
            total += abs(data[i] - p[0]) + abs(data[i + 1] - p[1]) + abs(data[i + 2] - p[2])
        return total / (3 * len(points))
    # A coarse look at every place first, then every pixel at the best one.
    sample = [(x, y) for y in range(2, size, 5) for x in range(2, size, 5)]
    _, left, top = min((distance(x, y, sample), x, y)
                       for y in range(h - size + 1) for x in range(min(w // 2, w - size + 1)))
    return distance(left, top, [(x, y) for y in range(size) for x in range(size)])


def box_icon_distance(run, box, name, label):
    """icon_distance of a box's screenshot; a box just mapped may not be painted yet, so
    screenshots are taken until one shows the icon, or the case's deadline has passed."""
    deadline = time.monotonic() + TIMEOUT
    attempt = 0
    while True:
        distance = icon_distance(run.shot(box, f"{label}-{attempt}"), name)
        if distance < 3 or time.monotonic() > deadline:
            return distance
        attempt += 1
        time.sleep(0.5)


def case_question_with_window_manager(run):
    """With a window manager, as on a desktop: the start question is a box found by its title,
    shows the question icon, has the focus, and Tab then Return answers No: a 1024x768 window,
    with no fallback question."""
    run.start()
    box = run.titled("Start FullScreen?")
    run.wait_for("the box to have the focus",
                 lambda: run.x("xdotool", "getactivewindow", check=False).strip() ==
                 str(int(box[0], 16)))
    box_icon_distance(run, box, "dialog-question", "question")
    picture = run.shot(box, "question")
    distances = {name: icon_distance(picture, name) for name in
                 ("dialog-question", "dialog-warning", "dialog-information", "dialog-error")}
    print(f"[{run.name}] icon distances: {distances}", flush=True)
    run.check(distances["dialog-question"] < 3, "the box shows the question icon")
    run.check(all(d > 3 * max(1.0, distances["dialog-question"])
                  for name, d in distances.items() if name != "dialog-question"),
              "and no other kind's icon")
    run.x("xdotool", "key", "Tab")
    run.x("xdotool", "key", "Return")
    win = run.titled(TITLE)
    run.check((win[2], win[3]) == (1024, 768), f"client area {win[2]}x{win[3]} is 1024x768")
    run.wait_for("the window to have the focus",
                 lambda: run.x("xdotool", "getactivewindow", check=False).strip() ==
                 str(int(win[0], 16)))
    # Frames drawn: the program is in its loop, past every question it could ask.
    run.frames(win)
    others = run.x("xdotool", "search", "--onlyvisible", "--name", "Vexa GL|Start FullScreen",
                   check=False).split()
    run.check(not others, f"no other box ({others})")
    run.check(shows_torus(run.shot(win, "window")), "the torus is drawn")
    run.escape_ends()
    run.check(run.stderr() == "", f"nothing on standard error ({run.stderr()[:200]!r})")


def case_question_without_core_fonts(run):
    """A server with an empty font path, as a desktop without xfonts-base: the start question
    still appears, and N answers No."""
    # The font that SDL's box asks for; the server has only its built-in fixed font.
    fonts = run.x("xlsfonts", "-fn", "-*-*-medium-r-normal--*-120-*-*-*-*-*-*", check=False)
    run.check(not fonts.split(), f"the server has no font for SDL's box ({fonts[:80]!r})")
    run.start()
    box = run.titled("Start FullScreen?")
    distance = box_icon_distance(run, box, "dialog-question", "question")
    run.check(distance < 3, f"with its question icon ({distance:.1f})")
    run.x("xdotool", "windowfocus", "--sync", box[0])
    run.x("xdotool", "key", "n")
    win = run.titled(TITLE)
    run.check((win[2], win[3]) == (1024, 768), f"N answered No: a {win[2]}x{win[3]} window")
    run.focus(win)
    run.escape_ends()


def case_second_screen(run):
    """DISPLAY naming the second screen of a server whose screens differ in size: the question,
    the fullscreen window (covering that screen) and the window after F1 all come up on that
    screen; nothing of the viewer on the first."""
    first = run.env["DISPLAY"]
    run.env["DISPLAY"] = first + ".1"

    def on_first():
        tree = run.x("xwininfo", "-display", first + ".0", "-root", "-children")
        return [line.strip() for line in tree.splitlines() if '"' in line]
    run.start()
    run.answer("Start FullScreen?", "Return")
    win = run.window(TITLE)
    run.check(win[2:] == (1600, 1200, 0, 0), f"fullscreen covers screen 1, 1600x1200 ({win[2:]})")
    run.focus(win)
    run.frames(win)
    run.check(shows_torus(run.shot(win, "fullscreen")), "the torus is drawn on screen 1")
    run.check(not on_first(), f"nothing on screen 0 ({on_first()})")
    run.press("F1")
    run.wait_for("the 640x480 window", lambda: any(
        w[1] == TITLE and w[2:4] == (640, 480) for w in run.windows()))
    small = next(w for w in run.windows() if w[1] == TITLE)
    run.focus(small)
    run.frames(small)
    run.check(not on_first(), f"nothing on screen 0 after F1 ({on_first()})")
    run.escape_ends()


def frame_interval(run, win, frames=6):
    """The time between two frames of the scene, as the screen shows it: how long the next
    `frames` frames take to reach the window (the X server's damage of it), a share each. A
    frame already under way when the count starts comes early, so the measure never comes out
    too long."""
    return run.frames(win, frames) / frames


def tap_gap(run, win, key):
    """Taps the key twice, a few frames apart, and returns the longer time between a press and
    its release, as the server stamped the events (listening on the window too, from before the
    first tap); None when they were not seen. Each tap acts once, so a toggle is back where it
    was (two taps within one frame would act once: the key was down in that frame)."""
    def gaps(events):
        # Each press and the release that follows it (xdotool may release the key once first).
        return [after[1] - before[1] for before, after in zip(events, events[1:])
                if before[0] == KEY_PRESS and after[0] == KEY_RELEASE]
    events = key_events(run.env["DISPLAY"], win[0],
                        lambda: (run.tap(key), run.frames(win), run.tap(key), run.frames(win)),
                        lambda events: len(gaps(events)) == 2, TIMEOUT)
    found = gaps(events)
    return max(found) / 1000 if len(found) == 2 else None


QUICK_TAPS_FINER = 30  # frames with W held: steps to a finer strip
QUICK_TAPS_FRAME_RATE = 5  # frames a second


def case_quick_taps(run):
    """A quick tap of P (press and release together) toggles wireframe every time."""
    # Frames paced slower than for the other cases: a tap's press and release, some 20 ms
    # apart, then arrive within one frame however quick the machine is.
    run.env["GL_CHECK_FRAME_RATE"] = str(QUICK_TAPS_FRAME_RATE)
    run.start()
    run.answer("Start FullScreen?", "Escape")
    win = run.window(TITLE)
    run.focus(win)
    # Without reflection (E) P only switches the outlines. W held for a while makes the strip
    # finer and the frames slower still, so that press and release arrive within one frame
    # (with fast frames a tap looks held): the premise of the case, measured while the scene
    # still moves.
    # Held for a number of frames, not of seconds: W acts once a frame, so the strip comes out
    # the same however fast the machine draws (its outlines must still show gaps below).
    run.press("e")
    run.hold(win, "w", QUICK_TAPS_FINER)
    frame = frame_interval(run, win)
    tap = tap_gap(run, win, "p")
    if tap is None:
        raise Failure("the window did not get both taps of P")
    # Twice as long: most taps fall within one frame. Where the machine draws that strip
    # quickly, or is so busy that xdotool's press and release come apart, a tap looks held to
    # the program and the case shows nothing.
    premise = (f"frames take {frame * 1000:.0f} ms; a tap's release follows its press after "
               f"{tap * 1000:.0f} ms")
    if frame <= 2 * tap:
        raise Skipped(f"frames are not slower than twice a tap: {premise}")
    print(f"[{run.name}] {premise}", flush=True)
    # A still scene (R, and both orbiting lights off).
    for key in ("r", "1", "2"):
        run.press(key)
    filled, _, still = still_shots(run, win, "filled")
    run.check(still, "the scene is still")
    band = centre_box(filled, 150, 30)
    wire = None
    for tap in range(1, 9):
        run.tap("p")
        run.frames(win)
        picture = run.shot(win, f"tap-{tap}")
        if tap % 2 == 0:
            run.check(differing_fraction(picture, filled) < 0.002, f"tap {tap}: filled again")
            continue
        if wire is None:
            wire = picture
            gaps, solid = 1 - lit_fraction(wire, band), 1 - lit_fraction(filled, band)
            run.check(gaps > solid + 0.1, f"tap 1: outlines ({gaps:.2f} dark vs {solid:.2f})")
        else:
            run.check(differing_fraction(picture, wire) < 0.002, f"tap {tap}: outlines again")
    run.tap("Escape")
    code = run.exit_code()
    run.check(code == 27, f"a tapped Escape ends with exit code 27 (got {code})")


def large_pictures(workdir, data):
    """Two 8192x4096 pictures, which take the program seconds to load."""
    width, height = 8192, 4096
    row = bytes(range(256)) * (width * 3 // 256)
    header = (b"BM" + (54 + len(row) * height).to_bytes(4, "little") + bytes(4) +
              (54).to_bytes(4, "little") + (40).to_bytes(4, "little") +
              width.to_bytes(4, "little") + height.to_bytes(4, "little") +
              (1).to_bytes(2, "little") + (24).to_bytes(2, "little") + bytes(24))
    for name in ("BG.bmp", "Reflect.bmp"):
        with open(os.path.join(workdir, name), "wb") as picture:
            picture.write(header)
            for _ in range(height):
                picture.write(row)


def case_escape_while_loading(run):
    """Escape tapped while the window is up but the pictures still load ends the program once
    they are loaded, instead of being lost. The viewer is held (SIGSTOP) as soon as its window
    shows, so that the tap comes while it loads however fast the machine reads (two 8192x4096
    pictures take it seconds); the window, still empty while it is held, shows that the loop
    had not drawn yet. Where it had, the tap would test nothing: skipped."""
    run.start()
    run.answer("Start FullScreen?", "Escape")
    win = run.window(TITLE)
    run.focus(win)
    os.kill(run.viewer.pid, signal.SIGSTOP)
    try:
        held = run.shot(win, "held")
        if lit_fraction(held, (0, 0, held[0], held[1])) > 0.05:
            raise Skipped("the viewer had loaded its pictures and drawn before it was held")
        run.tap("Escape", window=win[0])
    finally:
        os.kill(run.viewer.pid, signal.SIGCONT)
    code = run.exit_code()
    run.check(code == 27, f"ended by Escape, exit code 27 (got {code})")
    run.check(not run.windows(), "no window is left")


# Failures: each ends after an "ERROR" box (or, without a display, its text on standard error)
# with exit code 1 and one line on standard error that names the cause. ------------------------

def answer_no(run):
    return run.answer("Start FullScreen?", "Escape")


def decline_fallback(run):
    run.answer("Start FullScreen?", "Return")
    return run.answer("Vexa GL", "Escape")


def toggle_without_picture(run):
    """The window opens; then Reflect.bmp goes, and F1 re-opens the window, which reads the
    pictures again."""
    answer_no(run)
    win = run.window(TITLE)
    run.focus(win)
    run.frames(win)
    os.remove(os.path.join(run.workdir, "Reflect.bmp"))
    run.press("F1")


def reopen_without_picture(run):
    """F1 without Reflect.bmp: the 640x480 fullscreen re-opening fails."""
    toggle_without_picture(run)
    return time.time()


def no_box(run):
    return time.time()


# SDL's drivers that show nothing to a person: the program ends as it does without a display.
def offscreen_driver(run):
    return time.time()


def dummy_driver(run):
    return time.time()


DRIVERS = {offscreen_driver: "offscreen", dummy_driver: "dummy"}


def pictures(reflect=None):
    """Prepares a working directory: BG.bmp, and Reflect.bmp made by reflect(path, data), or
    copied when reflect is None."""
    def prepare(workdir, data):
        shutil.copy(os.path.join(data, "BG.bmp"), workdir)
        path = os.path.join(workdir, "Reflect.bmp")
        if reflect is None:
            shutil.copy(os.path.join(data, "Reflect.bmp"), path)
        else:
            reflect(path, data)
    return prepare


def newer_header(path, data):
    """What a plain `convert picture.png picture.bmp` writes: a 124-byte information header."""
    png = path + ".png"
    subprocess.run(["convert", os.path.join(data, "Reflect.bmp"), png], check=True)
    subprocess.run(["convert", png, path], check=True)
    os.remove(png)


def nothing(path, data):
    pass


# name: (screen, working directory, Xvfb arguments, how the run gets to the failure, the cause
#        line, whether the failure must come at once: within AT_ONCE of the last answer)
FAILURES = {
    "missing_picture": ("1280x1024", pictures(nothing), (), answer_no,
                        "torus-viewer: Reflect.bmp: No such file or directory", False),
    "picture_header_124": ("1280x1024", pictures(newer_header), (), answer_no,
                           "torus-viewer: Reflect.bmp: information header of 124 bytes; "
                           "only 40 and 12 are read", False),
    # Anything but a regular file is refused at once: reading a named pipe would wait for a
    # writer (none comes here) before the loop ever ran, and /dev/zero never ends.
    "picture_fifo": ("1280x1024", pictures(lambda path, data: os.mkfifo(path)), (), answer_no,
                     "torus-viewer: Reflect.bmp: not a regular file (a named pipe)", True),
    "picture_directory": ("1280x1024", pictures(lambda path, data: os.mkdir(path)), (),
                          answer_no,
                          "torus-viewer: Reflect.bmp: not a regular file (a directory)", True),
    "picture_dev_zero": ("1280x1024", pictures(lambda path, data: os.symlink("/dev/zero", path)),
                         (), answer_no,
                         "torus-viewer: Reflect.bmp: not a regular file (a character device)",
                         True),
    "no_display": ("1280x1024", None, (), no_box,
                   "torus-viewer: CreateWindowExA failed: no display: DISPLAY is not set "
                   "(SDL: x11 not available)", False),
    "offscreen_driver": ("1280x1024", None, (), offscreen_driver,
                         "torus-viewer: CreateWindowExA failed: SDL's video driver \"offscreen\" "
                         "shows no window to a person", True),
    "dummy_driver": ("1280x1024", None, (), dummy_driver,
                     "torus-viewer: CreateWindowExA failed: SDL's video driver \"dummy\" shows "
                     "no window to a person", True),
    "no_glx": ("1280x1024", None, ("-extension", "GLX"), answer_no,
               "torus-viewer: CreateWindowExA failed: no window with a double-buffered RGBA "
               "OpenGL visual: GLX is not supported", False),
    # The user declined the only way to run: the program could not do what was asked of it.
    "fallback_declined": ("640x480", None, (), decline_fallback,
                          "torus-viewer: no 1024x768 display mode: the primary monitor, 640x480, "
                          "cannot hold 1024x768, and the windowed mode was declined", False),
    "reopening_fails": ("1280x1024", pictures(), (), reopen_without_picture,
                        "torus-viewer: Reflect.bmp: No such file or directory", False),
    # Indirect GL, which remote-X guides recommend, on a server that has none (Xvfb's default,
    # as current Xorg's): the server refuses every GL context.
    "gl_context_refused": ("1280x1024", None, (), answer_no,
                           "torus-viewer: wglCreateContext failed: no OpenGL context for the "
                           "window: ", False),
}
# The environment a failure needs, and the text of the "ERROR" box that says it.
FAILURE_ENVIRONMENTS = {"gl_context_refused": {"LIBGL_ALWAYS_INDIRECT": "1"}}
FAILURE_TEXTS = {"gl_context_refused": "Can't Create A GL Rendering Context."}


def box_texts(run):
    """The texts of the boxes the viewer's dialog programs show now (their arguments)."""
    texts = []
    for pid in box_processes(run.viewer.pid):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                texts += cmdline.read().decode(errors="replace").split("\0")
        except OSError:
            pass
    return texts


def case_failure(run, name):
    _, _, _, drive, cause, at_once = FAILURES[name]
    driver = DRIVERS.get(drive)
    without_display = drive is no_box or driver is not None
    run.env.update(FAILURE_ENVIRONMENTS.get(name, {}))
    run.start(without_display=drive is no_box, driver=driver)
    answered = drive(run)
    run.wait_for("the cause on standard error", lambda: cause in run.stderr())
    # A cause that ends in ": " is followed by the words of a library (SDL's, GL's).
    if cause.endswith(": "):
        cause = next(line for line in run.stderr().splitlines() if line.startswith(cause))
    if name in FAILURE_TEXTS:
        run.window("ERROR")
        text = FAILURE_TEXTS[name]
        run.check(text in box_texts(run), f'the "ERROR" box says "{text}" ({box_texts(run)})')
    if at_once:
        # When the line was written: the file's own time, as nothing follows it until the box
        # is answered. Opening the window and its GL context comes first, after the answer;
        # the refusal itself takes no time.
        elapsed = os.stat(run.stderr_path).st_mtime - answered
        run.check(elapsed < AT_ONCE, f"the failure comes at once ({elapsed:.2f} s)")
    if without_display:
        run.check("ERROR: Window Creation Error." in run.stderr(),
                  "without a display the box's text goes to standard error")
    else:
        # "Program Will Now Close." carries the stop icon, every other "ERROR" box the
        # exclamation mark.
        icon = "dialog-error" if name == "fallback_declined" else "dialog-warning"
        distance = box_icon_distance(run, run.window("ERROR"), icon, "error-box")
        run.check(distance < 3, f"the box shows the {icon} icon ({distance:.1f})")
        run.answer("ERROR", "Return")
    code = run.exit_code()
    run.check(code == 1, f"exit code 1 (got {code})")
    lines = [line for line in run.stderr().splitlines() if line.startswith("torus-viewer:")]
    run.check(lines == [cause], f"one line names the cause: {lines}")
    run.check("X Error" not in run.stderr(), "no X error on standard error")
    run.check(all(w[1] != TITLE for w in run.windows()), "no window is left")


# Ending the program while a box is up takes the box with it, whatever the signal. ------------

def box_processes(pid):
    """The processes whose parent is pid: each box is shown by a helper process of the
    program."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit() and parent_of(int(entry)) == pid:
            found.append(int(entry))
    return found


def parent_of(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
    except (OSError, IndexError):
        return None
    return int(fields[1])


def running(pid):
    """The process exists and is not a zombie (one that ended but was not yet reaped)."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (OSError, IndexError):
        return False


# name: (the signal, the caption of the box that is up, the working directory)
KILLS = {
    "kill_term_at_question": (signal.SIGTERM, "Start FullScreen?", None),
    "kill_kill_at_question": (signal.SIGKILL, "Start FullScreen?", None),
    "kill_hup_at_question": (signal.SIGHUP, "Start FullScreen?", None),
    "kill_int_at_error_box": (signal.SIGINT, "ERROR", pictures(nothing)),
}


def case_kill(run, name):
    number, caption, _ = KILLS[name]
    run.start()
    if caption == "ERROR":
        answer_no(run)
    run.window(caption)
    boxes = box_processes(run.viewer.pid)
    run.check(len(boxes) >= 1, f"the box runs in a process of its own ({boxes})")
    run.viewer.send_signal(number)
    killed = time.monotonic()
    while time.monotonic() < killed + AT_ONCE:
        left = [pid for pid in boxes if running(pid)]
        shown = [w for w in run.windows() if w[1] == caption]
        if run.viewer.poll() is not None and not left and not shown:
            break
        time.sleep(0.1)
    run.check(run.viewer.poll() == -number,
              f"the viewer ended by {number.name} (status {run.viewer.poll()})")
    left = [pid for pid in boxes if running(pid)]
    run.check(not left, f"no box process is left {time.monotonic() - killed:.1f} s later "
                        f"({left})")
    shown = [w[1] for w in run.windows()]
    run.check(not shown, f"no window is left on the screen ({shown})")


# Another X client destroys the window: a close, exit code 0, no X error. -------------------

# name: whether the window is minimised (unmapped) first
DESTRUCTIONS = {
    "window_destroyed": False,
    "window_destroyed_while_minimised": True,
}


def case_destroyed(run, name):
    run.start()
    answer_no(run)
    win = run.window(TITLE)
    run.focus(win)
    run.frames(win)
    if DESTRUCTIONS[name]:
        run.x("xdotool", "windowunmap", win[0])
        run.wait_for("the window to be unmapped",
                     lambda: all(w[0] != win[0] for w in run.windows()))
        # The viewer's answer to a ping sent after the unmap: it has read the unmap, and its
        # pump hands the window procedure the minimise before the next frame.
        run.ping(win)
    run.window_destroyed_outside = True
    run.x("xdotool", "windowclose", win[0])
    code = run.exit_code()
    run.check(code == 0, f"ends as closed, with exit code 0 (got {code})")
    errors = without_lost_window_errors(line for line in run.stderr().splitlines() if line.strip())
    run.check(not errors, f"nothing on standard error, no X error ({errors[:3]})")
    run.check(not run.windows(), "no window is left")


# The X server goes away: one line says so, exit code 1. ------------------------------------

def server_lost_with_window(run):
    run.start(arguments=["--window"])
    win = run.window(TITLE)
    run.focus(win)
    run.frames(win)


def server_lost_at_question(run):
    run.start()
    run.titled("Start FullScreen?")


# name: how the program gets to the moment the server goes
SERVER_LOST = {
    "x_server_lost": server_lost_with_window,
    "x_server_lost_at_question": server_lost_at_question,
}


def case_server_lost(run, name):
    SERVER_LOST[name](run)
    display = run.env["DISPLAY"]
    run.stop_display()
    code = run.exit_code()
    run.check(code == 1, f"exit code 1 (got {code})")
    lines = [line for line in run.stderr().splitlines() if line.strip()]
    wanted = f"torus-viewer: the connection to the X server {display} was lost"
    run.check(lines == [wanted], f"one line says so: {lines}")


def case_apitrace(run):
    """Under a GL call tracer that preloads its library (apitrace), on a fresh server: the
    GTK start question appears, the window shows the torus, Escape ends the program, and the
    trace holds the torus's display list, built and then replayed frame after frame."""
    trace = os.path.join(run.shots, "viewer.trace")
    run.start(wrapper=("apitrace", "trace", "--output", trace))
    # Found by its title as tools find windows: the GTK dialog, not SDL's box.
    run.titled("Start FullScreen?")
    run.answer("Start FullScreen?", "Escape")
    win = run.window(TITLE)
    run.focus(win)
    run.frames(win)
    run.check(shows_torus(run.shot(win, "traced")), "the torus is drawn")
    run.escape_ends()
    causes = [line for line in run.stderr().splitlines() if line.startswith("torus-viewer:")]
    run.check(not causes, f"no line of the program on standard error ({causes})")
    dump = subprocess.run(["apitrace", "dump", trace], capture_output=True, text=True)
    run.check(dump.returncode == 0, f"apitrace dump reads the trace ({dump.stderr.strip()[:200]})")
    built = re.findall(r"glNewList\(list = (\d+), mode = GL_COMPILE\)", dump.stdout)
    replayed = re.findall(r"glCallList\(list = (\d+)\)", dump.stdout)
    run.check(len(built) >= 1, f"the trace builds a display list ({built})")
    run.check(bool(built) and replayed.count(built[-1]) >= 2,
              f"and replays it in every frame ({len(replayed)} glCallList calls)")
    name = re.search(r"process\.name = \"([^\"]*)\"", dump.stdout)
    run.check(bool(name) and name.group(1) == run.args.exe,
              f"the trace is the program's ({name.group(1) if name else None})")


# The command line: options that print and end, and options that answer the start question. -----

def printed(run):
    """The program ends at once, having shown no box and no window: (standard output, error)."""
    try:
        run.exit_code(timeout=20)
    finally:
        run.check(not run.windows(), "no window or box is on the screen")
    return run.stdout(), run.stderr()


def check_help(run):
    out, err = printed(run)
    run.check(out.startswith("Usage: torus-viewer [--fullscreen | --window] [--]\n"
                             "  or:  torus-viewer --help | --version\n"),
              f"the help starts with the usage: {out.splitlines()[:2]}")
    for heading in ("Options:", "Keys:", "Pictures:", "Exit status:"):
        run.check(f"\n{heading}\n" in out, f"the help has its part {heading!r}")
    run.check("BG.bmp" in out and "Reflect.bmp" in out and "working directory" in out,
              "the help names the pictures and where they are read from")
    options = help_tags(out, "Options:")
    run.check(options == ["--fullscreen", "--window", "--help", "--version", "--"],
              f"the help lists the options: {options}")
    keys = help_tags(out, "Keys:")
    run.check(len(keys) > 15 and keys[0] == "Esc" and "F1" in keys,
              f"the help lists the keys, Esc first: {keys}")
    codes = help_tags(out, "Exit status:")
    run.check(codes == ["0", "1", "2", "27"], f"the help lists the exit codes: {codes}")
    run.check("Escape answers No" in " ".join(out.split()),
              "the help says which keys answer the start question on Linux")
    run.check(all(len(line) <= 79 for line in out.splitlines()), "no line of it is over 79 columns")
    run.check(out.isascii(), "the help is plain ASCII")
    run.check(err == "", f"nothing on standard error ({err!r})")


def check_version(run):
    out, err = printed(run)
    run.check(out == f"torus-viewer {run.args.version}\n", f"standard output is {out!r}")
    run.check(err == "", f"nothing on standard error ({err!r})")


def refusal(argument):
    def check(run):
        out, err = printed(run)
        wanted = f"torus-viewer: unknown option '{argument}'; see 'torus-viewer --help'\n"
        run.check(err == wanted, f"one line on standard error names it: {err!r}")
        run.check(out == "", f"nothing on standard output ({out!r})")
    return check


def write_error(reason):
    """--help or --version could not write: one line on standard error says why."""
    def check(run):
        _, err = printed(run)
        wanted = f"torus-viewer: write error: {reason}\n"
        run.check(err == wanted, f"one line on standard error says so: {err!r}")
    return check


def asked(ignored):
    """The program starts as without the arguments: the start question comes, No opens the
    window, and one line on standard error names what was ignored. Ends with Escape."""
    def check(run):
        run.answer("Start FullScreen?", "Escape")
        win = run.window(TITLE)
        run.focus(win)
        run.frames(win)
        run.check(shows_torus(run.shot(win, "started")), "the torus is drawn")
        run.press("Escape")
        run.exit_code()
        wanted = f"torus-viewer: ignored {ignored} (not an option)\n"
        run.check(run.stderr() == wanted, f"one line on standard error: {run.stderr()!r}")
    return check


def started(after_start, geometry):
    """The start question is not asked; what follows is as after the answer. after_start
    brings the viewer's window; geometry is (width, height, left, top), None where any will do.
    Ends with Escape."""
    def check(run):
        # The start question would come before anything else: watch until a window is up.
        seen = set()

        def window_or_question():
            shown = run.windows()
            seen.update(w[1] for w in shown)
            return "Start FullScreen?" in seen or any(w[1] in (TITLE, "Vexa GL") for w in shown)

        run.wait_for("the first box or window", window_or_question)
        run.check("Start FullScreen?" not in seen, f"no start question ({sorted(seen)})")
        win = after_start(run)
        got = (win[2], win[3], win[4], win[5])
        run.check(all(w is None or w == g for w, g in zip(geometry, got)),
                  f"the window is {win[2]}x{win[3]}+{win[4]}+{win[5]}")
        run.focus(win)
        run.frames(win)
        run.check(shows_drawing(win, run.shot(win, "started")), "the torus is drawn")
        run.press("Escape")
    return check


def window_without_question(run):
    return run.window(TITLE)


def window_after_fallback(run):
    run.answer("Vexa GL", "Return")
    return run.window(TITLE)


# name: (screen, arguments, exit code, what the run must show[, standard output])
OPTIONS = {
    "option_help": ("1280x1024", ["--help"], 0, check_help),
    "option_version": ("1280x1024", ["--version"], 0, check_version),
    # Read in order: --help acts before the unknown option after it is read.
    "option_help_first": ("1280x1024", ["--help", "--bogus"], 0, check_help),
    "option_unknown": ("1280x1024", ["--bogus"], 2, refusal("--bogus")),
    "option_unknown_before_help": ("1280x1024", ["-x", "--help"], 2, refusal("-x")),
    # Output that cannot be written: a full disk, a closed standard output.
    "option_version_full": ("1280x1024", ["--version"], 1,
                            write_error("No space left on device"), "full"),
    "option_help_closed": ("1280x1024", ["--help"], 1,
                           write_error("Bad file descriptor"), "closed"),
    # Arguments that are not options (a file dropped on the program) change nothing.
    "option_argument": ("1280x1024", ["Reflect.bmp"], 27, asked("'Reflect.bmp'")),
    "option_arguments_and_dashes": ("1280x1024", ["a.bmp", "-", "--", "--help", "b"], 27,
                                    asked("'a.bmp', '-', '--help', 'b'")),
    # Of --fullscreen and --window the last counts.
    "option_last_window": ("1024x768", ["--fullscreen", "--window"], 27,
                           started(window_without_question, (1024, 768, None, None))),
    "option_last_fullscreen": ("1024x768", ["--window", "--fullscreen"], 27,
                               started(window_without_question, (1024, 768, 0, 0))),
    "option_window": ("1280x1024", ["--window"], 27,
                      started(window_without_question, (1024, 768, None, None))),
    "option_fullscreen": ("1024x768", ["--fullscreen"], 27,
                          started(window_without_question, (1024, 768, 0, 0))),
    # A screen smaller than 1024x768: the fallback question comes, as after Yes.
    "option_fullscreen_fallback": ("640x480", ["--fullscreen"], 27,
                                   started(window_after_fallback, (1024, 768, None, None))),
}


def case_option(run, name):
    _, arguments, wanted, check, *output = OPTIONS[name]
    run.start(arguments=arguments, output=output[0] if output else None)
    check(run)
    code = run.exit_code()
    run.check(code == wanted, f"{' '.join(arguments)}: exit code {wanted} (got {code})")


# name: (screen, working directory or None for data/, Xvfb arguments, the case's function)
CASES = {
    "windowed_keys": ("1280x1024", None, (), case_windowed_keys),
    "fullscreen_fallback_yes": ("640x480", None, (), case_fullscreen_fallback_yes),
    "fullscreen_and_toggle": ("1024x768", None, (), case_fullscreen_and_toggle),
    "minimise": ("1280x1024", None, (), case_minimise),
    "close": ("1280x1024", None, (), case_close),
    "question_without_core_fonts": ("1280x1024", None, ("-fp", "EMPTY"),
                                    case_question_without_core_fonts),
    "quick_taps": ("1280x1024", None, (), case_quick_taps),
    "escape_while_loading": ("1280x1024", large_pictures, (), case_escape_while_loading),
    "second_screen": ("1280x1024", None, ("-screen", "1", "1600x1200x24"), case_second_screen),
}
# Cases run with a window manager.
WITH_WINDOW_MANAGER = {
    "question_with_window_manager": ("1280x1024", None, (), case_question_with_window_manager),
}
CASES.update(WITH_WINDOW_MANAGER)
for _name, (_screen, _workdir, _xvfb, *_rest) in FAILURES.items():
    CASES[_name] = (_screen, _workdir, _xvfb, lambda run, n=_name: case_failure(run, n))
for _name, (_signal, _caption, _workdir) in KILLS.items():
    CASES[_name] = ("1280x1024", _workdir, (), lambda run, n=_name: case_kill(run, n))
for _name in DESTRUCTIONS:
    CASES[_name] = ("1280x1024", None, (), lambda run, n=_name: case_destroyed(run, n))
CASES["apitrace"] = ("1280x1024", None, (), case_apitrace)
for _name in SERVER_LOST:
    CASES[_name] = ("1280x1024", None, (), lambda run, n=_name: case_server_lost(run, n))
for _name, (_screen, *_rest) in OPTIONS.items():
    CASES[_name] = (_screen, None, (), lambda run, n=_name: case_option(run, n))


def case_arguments(cases):
    """The command line of a script of cases (this one, fullscreen.py, dialog.py): the
    executable, the pictures, the close tool, the screenshots' folder, the version and the case.
    Seeds the case's random choices and prints the seed, so that a failed run can be replayed.
    Makes this script the reaper of the viewer's orphans: a helper process of a viewer that was
    killed comes here, and that it ended is seen, whatever the machine's init does with it."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--send-close", required=True)
    parser.add_argument("--shots", required=True)
    parser.add_argument("--version", required=True, help="the version --version prints")
    parser.add_argument("--gl-check", help="the GL library that reports GL errors at each swap")
    parser.add_argument("--msaa-visual", help="the program that names a multisampled visual")
    parser.add_argument("--seed", type=int,
                        help="seed of the case's random choices (default: $E2E_SEED, else a new "
                             "one); printed, so that a failed run can be replayed")
    parser.add_argument("case", choices=sorted(cases))
    args = parser.parse_args()
    seed = args.seed
    if seed is None:
        seed = int(os.environ.get("E2E_SEED") or random.SystemRandom().randrange(1, 2**31))
    random.seed(seed)
    print(f"[{args.case}] random seed {seed} (replay: E2E_SEED={seed} ctest -R {args.case})",
          flush=True)
    for name in ("exe", "data", "send_close", "shots", "gl_check", "msaa_visual"):
        if getattr(args, name):
            setattr(args, name, os.path.abspath(getattr(args, name)))
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    return args


def run_case(run, function, cleanup=None):
    """Runs one case to its end, its servers and programs ended afterwards, and says how it
    went. Returns the script's exit status: 1 when a check failed, SKIPPED when none did and
    the case's premise did not hold."""
    skipped = None
    try:
        function(run)
    except Failure as failure:
        run.failures.append(str(failure))
        print(f"[{run.name}] FAILED: {failure}", flush=True)
    except Skipped as why:
        skipped = str(why)
    finally:
        run.close()
        if cleanup is not None:
            cleanup()
    # A GL error in any frame of any viewer the case started fails it (--gl-check's lines).
    for log in sorted(os.listdir(run.shots)):
        if log.startswith("stderr") and log.endswith(".txt"):
            with open(os.path.join(run.shots, log), errors="replace") as lines:
                errors = [line.strip() for line in lines if line.startswith("gl-error-check:")]
            if getattr(run, "window_destroyed_outside", False):
                errors = without_lost_window_errors(errors)
            if errors:
                run.failures.append(f"{log}: {errors[:3]}")
                print(f"[{run.name}] FAILED: {log}: {errors[:3]}", flush=True)
    print(f"[{run.name}] screenshots kept in {run.shots}")
    if run.failures:
        print(f"[{run.name}] {len(run.failures)} check(s) failed", flush=True)
        return 1
    if skipped is not None:
        print(f"[{run.name}] SKIPPED: {skipped}", flush=True)
        return SKIPPED
    return 0


def main():
    args = case_arguments(CASES)
    screen, prepare, xvfb_args, function = CASES[args.case]
    workdir = None
    if prepare is not None:
        workdir = tempfile.mkdtemp(prefix="viewer-e2e-")
        prepare(workdir, args.data)
    # EMPTY stands for an empty folder, made for the case (a font path without fonts).
    empty = tempfile.mkdtemp(prefix="viewer-e2e-empty-")
    xvfb_args = tuple(empty if a == "EMPTY" else a for a in xvfb_args)
    run = Run(args, screen, args.case, workdir, xvfb_args,
              window_manager=args.case in WITH_WINDOW_MANAGER)

    def cleanup():
        if workdir:
            shutil.rmtree(workdir, ignore_errors=True)
        os.rmdir(empty)
    return run_case(run, function, cleanup)


if __name__ == "__main__":
    sys.exit(main())
